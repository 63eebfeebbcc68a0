// GDI constants and calls that few callers need, kept out of the widely included afxgdi.h.
#pragma once

#include "platform/win32/windef.h"

constexpr BYTE OUT_STRING_PRECIS = 1, CLIP_STROKE_PRECIS = 2;
constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4;
// GetGuiResources: the GDI objects the process holds.
constexpr DWORD GR_GDIOBJECTS = 0;
// GR_GDIOBJECTS: the live pens, brushes, fonts, bitmaps, regions and icons of the process
// (stock objects included); the process handle is not looked at.
DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags);
