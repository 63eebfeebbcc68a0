/*
 * Builds list columns with their cell editors and answers questions about a list's focus and
 * selection. addEditorColumn takes each ID from the current column count, so the order of the
 * calls fixes the IDs. addNameColumns therefore needs a list without columns to get 0 to 3, the
 * IDs by which namedParamCell finds the long name and description.
 */
#include "panels/PanelListColumns.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"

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
    // The focus may be wrapped in another CWnd object for the same window, so the handles are
    // compared as well.
    return focus && (focus == &list || focus->m_hWnd == list.m_hWnd || list.isEditorWindow(focus));
}

std::vector<int> rowsFromLastToFirst(CEditListControl& list) {
    CArray<int> selected;
    list.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    if (rows.empty() && list.getCurrentRow() >= 0) rows.push_back(list.getCurrentRow());
    // Sorting through reverse iterators gives descending order: 2, 5, 3 becomes 5, 3, 2. Deleting
    // in that order leaves the indexes still to come unchanged.
    std::sort(rows.rbegin(), rows.rend());
    return rows;
}

void addNameColumns(CEditListControl& list, CWnd* shortName, bool readOnly, DbManager* manager, bool reference) {
    const COLORREF back = reference ? kReferenceListBack : 0xFFFFFF;
    addEditorColumn(list, u"ShortName", shortName, kColSupplied, reference, false, back);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, reference, false, back);
    // When hidden, this column still takes ID 2, so the description keeps ID 3 under either rule
    // set.
    addEditorColumn(list, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, reference, isRavelleRuleSet(), back);
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, readOnly || reference, manager), kColSupplied,
                    reference, false, back);
}

