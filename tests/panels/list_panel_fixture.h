// Helpers of the list panels' tests: the rule set for a scope, cell texts, the current cell and
// the focus of a list.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "panel_fixture.h"

namespace panelstest {

// The authoring rule set for the scope of the object.
struct AuthoringRuleSet {
    int saved = getAuthoring();
    explicit AuthoringRuleSet(int n) { setAuthoring(n); }
    ~AuthoringRuleSet() { setAuthoring(saved); }
};

inline std::vector<std::string> columnTexts(CEditListControl& list, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(u8(list.GetItemText(r, column)));
    return out;
}

inline std::vector<std::string> headers(CEditListControl& list) {
    std::vector<std::string> out;
    for (int c = 0; c < list.getColumnCount(); ++c) out.push_back(u8(list.getColumnData(c)->title));
    return out;
}

// The list's saved layout is forgotten: the next list of that name starts from its set-up.
inline void forgetLayout(const char16_t* name) {
    setListColumInfo(name, u"");
    setListOrderArray(name, u"");
    setListFontInfo(name, u"");
    setListFontFace(name, u"");
    setListLastSortCol(name, 0);
}

// Destroys the panel the frame holds, so that the next one is the only one.
inline void closePanel(CSubDlgFrame& frame) {
    CSubDialog* panel = frame.subDialog;
    frame.subDialog = nullptr;
    if (!panel) return;
    if (panel->GetSafeHwnd()) panel->DestroyWindow();
    delete panel;
}

// Makes the cell at row and column current (the column by its position).
inline bool placeCell(CEditListControl& list, int row, int column) {
    if (!list.setCurrentRow(row)) return false;
    CRect rowRect, item;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS) || !list.GetHeaderCtrl()->GetItemRect(column, &item)) return false;
    return list.selectCellAt(CPoint(item.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) &&
           list.getCurrentColumn() == column;
}

// Types text into the in-place editor of a cell, as the author does.
inline bool typeIntoCell(CEditListControl& list, int row, int column, const char16_t* text) {
    if (!placeCell(list, row, column)) return false;
    list.startCellEdit();
    if (!list.isEditing()) return false;
    list.getColumnData(column)->editor->SetWindowText(text);
    list.endEdit(true);
    return true;
}

// Right-clicks the row as the author does and chooses the context-menu item of that text; false
// when the menu holds no such item or shows it grey.
inline bool chooseFromRowMenu(CEditListControl& list, int row, const char* item) {
    CRect rowRect;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS)) return false;
    kelmot::res::registerContextMenus();
    bool chosen = false;
    AfxSetPopupMenuChooser([&](CMenu* menu) -> UINT {
        for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(i, text, MF_BYPOSITION);
            if (u8(text) != item || (menu->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED)) continue;
            chosen = true;
            return menu->GetMenuItemID(i);
        }
        return 0u;
    });
    kelmot::test::systemClick(&list, rowRect.left + 8, rowRect.top + 2, true);
    AfxSetPopupMenuChooser(nullptr);
    return chosen;
}

// Selects the list's first three rows and runs its menu's "Export CSV..." into path; what the file
// holds. The command reaches the list as the menu's choice does (a right click would take the
// selection down to the clicked row).
inline std::string exportFirstRowsAsCsv(CEditListControl& list, const CString& path) {
    list.setCurrentRow(0);
    list.toggleRowSelection(1);
    list.toggleRowSelection(2);
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileSave, {path});
        list.SendMessage(WM_COMMAND, ID_LIST_EXPORT_CSV);
    }
    std::ifstream in(u8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace panelstest
