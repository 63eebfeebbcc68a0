/*
 * Describes the application and document interfaces in one type library and writes it to disk. The
 * descriptions come from the classes' own dispatch tables, so a member added there appears here
 * without an edit.
 */
#include "app/KelmotTypeLib.h"

#include "appconfig/AutomationIds.h"
#include "app/KelmotODXAppProxy.h"
#include "document/KelEdiXDoc.h"
#include "platform/ole/typelib.h"
#include "platform/zebcom/zebcom.h"

namespace kelmot::automation {

std::shared_ptr<ole::TypeLibDesc> kelmotTypeLib() {
  auto lib = std::make_shared<ole::TypeLibDesc>();
  lib->libid = kTypeLibId;
  lib->major = kTypeLibMajor;
  lib->minor = kTypeLibMinor;
  lib->name = u"Kelmot";
  lib->doc = u"Kelmot 8.0 Type Library";
  lib->types.push_back(CKelmotODXAppProxy::dispatchTable().typeDesc());
  lib->types.push_back(DocumentDispatch::dispatchTable().typeDesc());
  return lib;
}

HRESULT writeKelmotTypeLib(std::u16string_view path) { return ole::writeTypeLib(*kelmotTypeLib(), path); }

HRESULT writeTypeLibs(std::u16string_view folder) {
  const std::u16string base(folder);
  HRESULT hr = writeKelmotTypeLib(base + u"/" + kTypeLibFile);
  // ZebCom's library is written only once Kelmot's has succeeded; if this second step fails, the
  // first file stays.
  return FAILED(hr) ? hr : ole::writeTypeLib(*zebcom::getTypeLibDesc(), base + u"/ZebCom.tlb");
}

}  // namespace kelmot::automation
