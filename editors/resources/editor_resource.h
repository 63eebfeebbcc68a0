// Command and resource ids of the field editors.
#pragma once

#include "platform/win32/windef.h"

namespace kelmot::editors {

// Menu 311 holds the context menus; the reference fields take sub-menu 6, the text-table child
// of the typed values sub-menu 15.
constexpr UINT IDR_EDITOR_CONTEXT_MENUS = 311;
constexpr int kRefEditSubMenu = 6;
constexpr int kTextTableSubMenu = 15;
constexpr UINT ID_REF_SELECT = 33263, ID_REF_CLEAR = 33264, ID_REF_GO_TO_ORIGIN = 32821, ID_REF_GO_TO = 33499;
constexpr UINT ID_TEXTTABLE_CLEAR = 57632;

}  // namespace kelmot::editors
