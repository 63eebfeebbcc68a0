// The fixed identifiers of Kelmot's automation interfaces and of its type library.
#pragma once

#include "platform/ole/guid.h"

namespace kelmot::automation {

// {5E2C9A41-7B3D-4F0E-9C58-1A6D2B4E7F10}: the application object's dispatch interface.
inline constexpr GUID kAppDispatchId{0x5E2C9A41, 0x7B3D, 0x4F0E, {0x9C, 0x58, 0x1A, 0x6D, 0x2B, 0x4E, 0x7F, 0x10}};
// {5E2C9A42-7B3D-4F0E-9C58-1A6D2B4E7F10}: the document's dispatch interface.
inline constexpr GUID kDocumentDispatchId{0x5E2C9A42, 0x7B3D, 0x4F0E, {0x9C, 0x58, 0x1A, 0x6D, 0x2B, 0x4E, 0x7F, 0x10}};
// {5E2C9A43-7B3D-4F0E-9C58-1A6D2B4E7F10}: the document's class (the template server's).
inline constexpr GUID kDocumentClassId{0x5E2C9A43, 0x7B3D, 0x4F0E, {0x9C, 0x58, 0x1A, 0x6D, 0x2B, 0x4E, 0x7F, 0x10}};
// {5E2C9A40-7B3D-4F0E-9C58-1A6D2B4E7F10}: the type library "Kelmot.tlb", version 8.0.
inline constexpr GUID kTypeLibId{0x5E2C9A40, 0x7B3D, 0x4F0E, {0x9C, 0x58, 0x1A, 0x6D, 0x2B, 0x4E, 0x7F, 0x10}};
inline constexpr unsigned short kTypeLibMajor = 8;
inline constexpr unsigned short kTypeLibMinor = 0;
inline constexpr const char16_t* kTypeLibFile = u"Kelmot.tlb";

}  // namespace kelmot::automation
