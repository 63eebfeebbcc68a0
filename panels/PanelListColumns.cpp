#include "panels/PanelListColumns.h"

#include <algorithm>

void addEditorColumn(CEditListControl& list, const char16_t* caption, CWnd* editor, int type, bool readOnly,
                     bool hidden, COLORREF back) {
    ColumnDescriptor d;
    d.columnId = list.getColumnCount();
    d.type = type;
    d.caption = caption;
    d.title = caption;
    d.editor = editor;
    d.readOnly = readOnly;
    d.hidden = hidden;
    d.backColour = back;
    list.addColumn(d);
}

bool listHasFocus(CEditListControl& list) {
    if (!list.GetSafeHwnd() || !list.IsWindowVisible()) return false;
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == &list || focus->m_hWnd == list.m_hWnd || list.isEditorWindow(focus));
}

std::vector<int> rowsFromLastToFirst(CEditListControl& list) {
    CArray<int> selected;
    list.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    if (rows.empty() && list.getCurrentRow() >= 0) rows.push_back(list.getCurrentRow());
    std::sort(rows.rbegin(), rows.rend());
    return rows;
}
