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

namespace kelmot::editors {

// The choice between a table row's STRUCTURE and DATA-OBJECT-PROP.
constexpr UINT IDD_STRUCTURE_OR_DOP = 399;
// The radios stand in the group box; the box's id lies between theirs.
constexpr UINT IDC_SOD_STRUCTURE = 2808, IDC_SOD_DOP = 2809, IDC_SOD_GROUP = 2810, IDC_SOD_NONE = 2811;

// Keeps the editors' dialog templates in the program.
void linkEditorResources();

}  // namespace kelmot::editors
