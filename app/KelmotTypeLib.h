// Kelmot's type library: the dispatch interfaces of the application and the document objects.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ole/typeinfo.h"

namespace kelmot::automation {

std::shared_ptr<ole::TypeLibDesc> kelmotTypeLib();
// Writes "Kelmot.tlb" (or any path); the result of ole::writeTypeLib.
HRESULT writeKelmotTypeLib(std::u16string_view path);
// Writes both "Kelmot.tlb" and "ZebCom.tlb" into the folder.
HRESULT writeTypeLibs(std::u16string_view folder);

}  // namespace kelmot::automation
