// The in-place editors of the editable list: one per column, laid over the current cell.
#include "editors/DbControl.h"
#include "editors/typed/TypedValue.h"
#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"
#include "platform/pavlet/jqvedit.h"

namespace {

// No WS_VISIBLE: an editor starts hidden with an empty rectangle, and startCellEdit places and
// shows it when a cell is opened.
constexpr DWORD kEditStyle = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL;

// The range also takes in type 7, which has no editor. Callers therefore still cast the editor to
// CJQVEdit and treat a null result as "no text editor".
bool isTextKind(int kind) { return kind >= 2 && kind <= 10; }

// The presentation of an unsigned editor; -1 for every other editor.
int presentationOf(CWnd* editor) {
    // The cast of a null editor yields null too, so a column without an editor gives -1 like any
    // other that is not unsigned.
    auto* radix = dynamic_cast<CJQVEditUNumRadix*>(editor);
    return radix ? radix->GetValuePresentation() : -1;
}

// The presentation an edit may switch, whose cells then follow it: a typed value's is that of
// its unsigned child.
int editPresentationOf(CWnd* editor) {
    if (auto* typed = dynamic_cast<CTypedValueEdit*>(editor)) return typed->unsignedChild.GetValuePresentation();
    return presentationOf(editor);
}

// 99 lies above both bases in use, so a caller's single test "value >= base" rejects non-digits as
// well: 'F' gives 15, which passes for base 16 and fails for base 2, while a space fails for both.
int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 99;
}

// Null for a type that is not text is part of the contract: createColumnEditor then goes on to its
// button, combo and list branches.
CJQVEdit* makeTextEditor(int type) {
    switch (type) {
    case kColUNum: return new CJQVEditUNumRadix;
    case kColSNum: return new CJQVEditSNum;
    case kColFloat: return new CJQVEditFloat;
    case kColPdu: return new CJQVEditPdu;
    case kColAscii: return new CJQVEditAscii;
    case kColShortName: return new CJQVEditShortname;
    case kColLongName: return new CJQVEditLongname;
    case kColDescription: return new CJQVEditDescription;
    default: return nullptr;
    }
}

}  // namespace

// A supplied editor wins over the one the column type would choose. Types without a branch here
// and without a supplied editor, such as 7, leave column->editor null, and startCellEdit refuses
// to open such a cell.
void CEditListControl::createColumnEditor(CColumnItemData* column, CWnd* supplied) {
    const CRect none(0, 0, 0, 0);
    CWnd* editor = supplied;
    if (supplied) {
        // A supplied editor that already has a window is taken as it is. Otherwise its class
        // decides how it is created, with the style and id of its kind, since a plain CWnd::Create
        // would not make an edit or a combo box.
        if (!supplied->GetSafeHwnd()) {
            if (auto* edit = dynamic_cast<CEdit*>(supplied))
                edit->Create(kEditStyle, none, this, kEditorIdSuppliedEdit);
            else if (auto* combo = dynamic_cast<CComboBox*>(supplied))
                combo->Create(WS_CHILD | WS_VSCROLL | CBS_AUTOHSCROLL | (column->type == kColDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST),
                              none, this, column->type == kColDropDown ? kEditorIdDropDown : kEditorIdDropList);
            else
                supplied->Create(nullptr, nullptr, WS_CHILD, none, this, kEditorIdSuppliedOther);
        }
    } else if (CJQVEdit* edit = makeTextEditor(column->type)) {
        // Type 7 has no editor: the ids of 8 to 10 follow on from 6.
        const int slot = column->type <= kColAscii ? column->type - 2 : column->type - 3;
        // Type 2 has slot 0 and so id 999901. Type 6 has slot 4, and type 10 has slot 7 and id
        // 999908, the last one before kEditorIdDropList.
        edit->Create(kEditStyle, none, this, kEditorIdFirstEdit + static_cast<UINT>(slot));
        editor = edit;
    } else if (column->type == kColButton) {
        auto* button = new CButton;
        button->Create(column->caption, WS_CHILD | BS_PUSHBUTTON, none, this, kEditorIdButton);
        editor = button;
    } else if (column->type == kColDropList || column->type == kColDropDown) {
        auto* combo = new CComboBox;
        // CBS_DROPDOWN lets the user type a value that is not in the list, CBS_DROPDOWNLIST only
        // choose one. The two kinds also have ids of their own, so their notifications can be told
        // apart.
        combo->Create(WS_CHILD | WS_VSCROLL | CBS_AUTOHSCROLL | (column->type == kColDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST),
                      none, this, column->type == kColDropDown ? kEditorIdDropDown : kEditorIdDropList);
        editor = combo;
    } else if (column->type == kColListBox) {
        auto* box = new CListBox;
        box->Create(WS_CHILD | WS_VSCROLL | LBS_SORT | LBS_MULTIPLESEL | LBS_HASSTRINGS, none, this, kEditorIdListBox);
        editor = box;
    } else if (column->type == kColCheckList) {
        auto* checks = new CListCtrl;
        checks->Create(WS_CHILD | WS_BORDER | LVS_LIST | LVS_SORTASCENDING | LVS_SHOWSELALWAYS, none, this, kEditorIdCheckList);
        // The extended styles are set by a message to the control, so the window has to exist
        // before this call.
        checks->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_ONECLICKACTIVATE);
        editor = checks;
    }
    column->editor = editor;
    if (editor && editor->GetSafeHwnd()) {
        editor->ShowWindow(SW_HIDE);
        if (m_listFont) editor->SetFont(m_listFont, FALSE);
        // The editor and its direct children are entered here; deeper descendants are not. A child
        // added to a composite editor after this point is missing from the map.
        m_editorWindows[editor] = editor;
        // A composite editor's own children take the focus too.
        for (CWnd* child = editor->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            m_editorWindows[child] = child;
    }
    // The browse button is independent of the editor: any column type may have one, and it stays
    // hidden until startCellEdit puts it at the left of the cell.
    if (column->hasBrowseButton) {
        column->browseButton = new CButton;
        column->browseButton->Create(u"...", WS_CHILD | BS_PUSHBUTTON, none, this, kEditorIdBrowse);
        if (m_listFont) column->browseButton->SetFont(m_listFont, FALSE);
        column->browseButton->ShowWindow(SW_HIDE);
    }
}

// The sources are tried in order: a data-bound editor gives its display text, a text editor of the
// list its string, and for the rest the text already in the cell of that row is the value.
CString CEditListControl::editorValueText(CColumnItemData* column, int row) {
    CString text;
    if (DbView* view = dbViewOf(column->editor)) {
        view->getDisplayText(text);
        return text;
    }
    if (isTextKind(column->type))
        if (auto* edit = dynamic_cast<CJQVEdit*>(column->editor)) return edit->GetString();
    for (INT_PTR position = 0; position < m_columns.GetSize(); ++position)
        if (m_columns[position] == column) return GetItemText(row, static_cast<int>(position));
    // Reached when the column is not in m_columns.
    return CString();
}

// Data-bound editors format their cell's element (empty when the row has none); the text editors
// of the list bind nothing.
bool CEditListControl::formatBoundValue(CColumnItemData* column, ODBObject* object, CString& text) {
    // False means that the column has no data-bound editor, and text is then left untouched. True
    // with an empty text means that the row has no element for this column, so the caller should
    // clear the cell.
    auto* control = dynamic_cast<CDbControl*>(column->editor);
    if (!control) return false;
    text.Empty();
    ODBObjectPtr cell = getCellObject(object, column->columnId);
    if (!cell) return true;
    if (auto* typed = dynamic_cast<CTypedValueEdit*>(column->editor))
        typed->formatCellText(cell.get(), text);
    else
        control->formatValue(cell.get(), text);
    return true;
}

// The result is in client coordinates of the list and depends on m_editKind, which must be set
// before the call. It is empty when the current row or column has no rectangle.
void CEditListControl::getEditorRect(RECT& out, bool withDropDown, bool inflate) {
    CRect rect(0, 0, 0, 0);
    CRect row;
    CRect item;
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!header || !GetItemRect(m_currentRow, &row, LVIR_BOUNDS) || !header->GetItemRect(m_currentColumn, &item)) {
        out = rect;
        return;
    }
    // The row gives the vertical extent, the header item the horizontal one. Header rectangles do
    // not count the list's scrolling, so it is subtracted: an item from 200 to 285 with a scroll
    // of 50 gives 151 to 234, one pixel inside the grid on both sides.
    const int scroll = GetScrollPos(SB_HORZ);
    rect = CRect(item.left + 1 - scroll, row.top + 1, item.right - 1 - scroll, row.bottom);
    const CColumnItemData* column = getColumnData(m_currentColumn);
    const int kind = m_editKind;
    if (kind == kColButton) {
        rect.left += 1;
        rect.right -= 1;
        rect.top = row.top;
        rect.bottom += 1;
    }
    if (kind == kColDropList || kind == kColListBox || kind == kColDropDown ||
        (column && dynamic_cast<CComboBox*>(column->editor))) {
        // The height given to a combo box includes its opened list, so without this extra room the
        // list could not drop down.
        rect.bottom += 1000;
    } else if (kind == kColCheckList && withDropDown) {
        rect.top -= 1;
        rect.bottom += 150;
    }
    if (inflate) rect.InflateRect(1, 1);
    out = rect;
}

// The editor must exist and have a window. The return value is the window that was given the
// focus, which for a composite editor is its first child.
CWnd* CEditListControl::focusEditor(CColumnItemData* column) {
    CWnd* editor = column->editor;
    // A composite editor passes the focus to its current child.
    CWnd* target = editor;
    // Combo boxes and list controls may have child windows too (an edit, a header), but these are
    // parts of the control, which has to receive the focus itself.
    if (CWnd* child = editor->GetWindow(GW_CHILD))
        if (!dynamic_cast<CComboBox*>(editor) && !dynamic_cast<CListCtrl*>(editor)) target = child;
    target->SetFocus();
    // Only a child edit is selected as a whole here; for a plain editor the selection or caret
    // position set by startCellEdit stays.
    if (auto* edit = dynamic_cast<CEdit*>(target); edit && target != editor) edit->SetSel(0, -1);
    return target;
}

// Opens the current cell in steps that build on each other: refuse cells that cannot be edited,
// place and show the editor, bind it or fill in its text, focus it, and only then mark the edit as
// open.
void CEditListControl::startCellEdit() {
    if (m_readOnly) {
        Invalidate();
        return;
    }
    // Done before any measuring, because the editor's rectangle is taken from where the row stands
    // after scrolling.
    refreshCurrentCell(false, true, true);
    CColumnItemData* column = getColumnData(m_currentColumn);
    CLineItemData* line = getLineData(m_currentRow);
    if (!column || !line || !column->editor || !column->editor->GetSafeHwnd() || column->readOnly || column->hidden) return;
    // A locked cell does not open at all, whereas a locked line still opens its editor further
    // down, but disabled.
    if (isCellLocked(column->columnId, line)) return;
    // A reference to nothing has nothing to edit in its cells: the click stays the list's, so
    // that a second one makes the double click that chooses the target again.
    if (line->unresolved && !getCellObject(line->object.get(), column->columnId)) return;
    // getEditorRect reads this kind, so it has to be set before the first call.
    m_editKind = column->type;
    CWnd* editor = column->editor;
    CRect rect;
    if (dynamic_cast<CComboBox*>(editor)) {
        getEditorRect(rect, true, true);
        // A combo box needs more room than the cell: a cell from 151 to 234 with its top at 41 is
        // first inflated to 150, 235 and 40, then ends up with its right side at 237 and its top
        // at 38.
        rect.top -= 2;
        rect.right += 2;
    } else {
        getEditorRect(rect, true, false);
        rect.top -= 1;
        rect.bottom -= 1;
        rect.right += 1;
    }
    if (column->hasBrowseButton && column->browseButton) {
        // Comes before the button is shown, because endEdit hides the browse button. It also
        // commits an edit that is still open.
        endEdit(true);
        SetItemText(m_currentRow, m_currentColumn, u"");
        CRect cell;
        getEditorRect(cell, false, false);
        // The button takes 30 pixels from the third one on, and the editor starts at 36, which
        // leaves a gap of 3: with the cell's left at 151 the button covers 154 to 184 and the
        // editor begins at 187.
        column->browseButton->MoveWindow(cell.left + 3, cell.top + 1, 30, cell.Height() - 2);
        column->browseButton->ShowWindow(SW_SHOW);
        rect.left = cell.left + 36;
    }
    editor->MoveWindow(&rect);
    editor->ShowWindow(SW_SHOW);
    editor->EnableWindow(TRUE);
    auto* control = dynamic_cast<CDbControl*>(editor);
    if (control) {
        // What the edit writes from here on is its own: Escape takes back the steps after the mark.
        DbManager* manager = getDbManager();
        if (ODB* db = manager ? manager->getDatabase() : nullptr) {
            // Changes still pending are closed into a step of their own first, so that they lie
            // below the mark and Escape cannot take them back. With 7 steps counted here, a later
            // restoreEditorText discards whatever came after the seventh.
            if (db->hasPendingChanges()) db->commit(true);
            m_editUndoMark = db->getUndoCount();
        }
        // The bound editor edits the cell's element and shows its value itself; a list that is a
        // creator makes an absent element on the first input.
        control->bind(getCellObject(line->object.get(), column->columnId).get(), dynamic_cast<CVDlgCtrlParent*>(this));
        // What the author types replaces the value.
        if (auto* edit = dynamic_cast<CEdit*>(editor)) edit->SetSel(0, -1);
    }
    // Read after the binding, so that a difference found in endEdit comes from a switch during the
    // edit. It is -1 for editors without a presentation.
    m_editPresentation = editPresentationOf(editor);
    // The callback's text takes precedence, for a bound editor as well, and goes into both the
    // cell and the editor. The record made for the call belongs to this method, which deletes it.
    if (column->editTextCallback) {
        if (CCallBackInfos* infos = makeCallBackInfos(m_currentRow, m_currentColumn)) {
            const CString text = column->editTextCallback(infos);
            delete infos;
            SetItemText(m_currentRow, m_currentColumn, text);
            editor->SetWindowText(text);
            if (auto* edit = dynamic_cast<CEdit*>(editor)) edit->SetSel(0, -1);
        }
    } else if (!control && isTextKind(column->type)) {
        if (auto* edit = dynamic_cast<CJQVEdit*>(editor)) {
            edit->SetString(GetItemText(m_currentRow, m_currentColumn));
            // The caret goes behind the text with nothing selected, so typing here extends the
            // value, unlike in a bound edit, where it replaces it.
            const int end = edit->GetWindowTextLength();
            edit->SetSel(end, end);
        }
    }
    refreshCurrentCell(true, false, false);
    focusEditor(column);
    // Set only after the focus has moved: an endEdit that runs during the steps above finds no
    // open edit and commits nothing.
    m_editing = true;
    if (column->type == kColDropList || column->type == kColCheckList || column->type == kColDropDown) {
        m_dropDownShown = true;
        editor->RedrawWindow();
    }
    // The author can see the value of a locked line in its editor but not change it;
    // commitCellEdit refuses such a line as well.
    if (line->locked) editor->EnableWindow(FALSE);
}

bool CEditListControl::saysRefusal() {
    if (!m_editing) return false;
    // The focused window is asked, not the column's editor, so that the edit inside a composite
    // editor counts too.
    auto* edit = dynamic_cast<CJQVEdit*>(CWnd::GetFocus());
    return edit && isEditorWindow(edit) && edit->SayRefusal();
}

// Closes the open edit, with or without taking its value into the cell. It may be called when
// nothing is open: it then hides the browse button, clears the drop-down flag and returns.
void CEditListControl::endEdit(bool commit) {
    CColumnItemData* column = getColumnData(m_currentColumn);
    if (column && column->browseButton && column->browseButton->IsWindowVisible()) column->browseButton->ShowWindow(SW_HIDE);
    if (m_readOnly) return;
    m_dropDownShown = false;
    if (!m_editing || !column || !getLineData(m_currentRow) || !column->editor || column->readOnly || column->hidden) return;
    // The commit runs while m_editing is still true and the editor still holds its input. A button
    // has no value to take over.
    if (commit && column->type != kColButton) commitCellEdit();
    if (column->editor->GetSafeHwnd()) {
        // Asked before hiding, since hiding a window can move the focus. The list takes the focus
        // back only if the editor had it, so a click into another window keeps it there.
        const bool hadFocus = CWnd::GetFocus() && isEditorWindow(CWnd::GetFocus());
        column->editor->ShowWindow(SW_HIDE);
        if (hadFocus) SetFocus();
    }
    m_editing = false;
    // The user switched the editor's presentation: the column's cells follow it.
    if (m_editPresentation >= 0 && editPresentationOf(column->editor) != m_editPresentation) refreshColumnTexts(column);
    // Back to "none", so that the next endEdit does not compare with the presentation of an edit
    // already closed.
    m_editPresentation = -1;
    refreshCurrentCell(false, false, false);
}

// Brings the cell's text in line with the editor. A bound editor has already written to the model,
// so for it only the display is left to do; a column with a cell callback hands the whole task to
// that callback.
void CEditListControl::commitCellEdit() {
    CColumnItemData* column = getColumnData(m_currentColumn);
    if (!column) return;
    if (column->readOnly || column->hidden) {
        if (column->editor && column->editor->GetSafeHwnd()) column->editor->EnableWindow(FALSE);
        return;
    }
    CLineItemData* line = getLineData(m_currentRow);
    if (!line || line->locked || isCellLocked(column->columnId, line)) return;
    if (column->cellCallback) {
        applyCellCallback(m_currentRow, m_currentColumn, true);
        return;
    }
    CString text;
    if (DbView* view = dbViewOf(column->editor)) {
        // A data-bound column of this type leaves its cell text as it is here.
        if (column->type == kColDropDown) return;
        // A typed value shows in its cell as the list shows it, not as its editor gives it back.
        if (dynamic_cast<CTypedValueEdit*>(column->editor)) {
            if (!formatBoundValue(column, line->object.get(), text)) return;
        } else {
            // The cell shows what the editor keeps (a number in its canonical form).
            if (auto* control = dynamic_cast<CDbControl*>(column->editor)) control->endInput();
            view->getDisplayText(text);
        }
    } else if (!column->editor) {
        return;
    } else if (isTextKind(column->type)) {
        auto* edit = dynamic_cast<CJQVEdit*>(column->editor);
        if (!edit) return;
        text = edit->GetString();
    } else {
        // Buttons, lists and combo boxes that are not data-bound have no text to take over:
        // without a cell callback their cell keeps what it shows.
        return;
    }
    SetItemText(m_currentRow, m_currentColumn, text);
}

void CEditListControl::refreshCellFromBrowse() {
    CColumnItemData* column = getColumnData(m_currentColumn);
    if (!column || !column->browseCallback) return;
    CCallBackInfos* infos = makeCallBackInfos(m_currentRow, m_currentColumn);
    if (!infos) return;
    const CString text = column->browseCallback(infos);
    delete infos;
    // An empty result changes nothing, so a browse callback cannot clear a cell by returning an
    // empty text.
    if (!text.IsEmpty()) SetItemText(m_currentRow, m_currentColumn, text);
}

// The list's own text editors write nothing before the commit; a data-bound editor has written
// every keystroke, so its writes are taken back, and the editor then shows the value again.
bool CEditListControl::restoreEditorText(CWnd*) {
    // The window passed in is not used; the editor of the current column counts. Both the open
    // edit and the data-bound editor are required, because m_editUndoMark is set only for that
    // pair and would otherwise come from an earlier edit.
    CColumnItemData* column = getColumnData(m_currentColumn);
    if (!m_editing || !column || !dynamic_cast<CDbControl*>(column->editor)) return false;
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db) return false;
    // Cancelled, not undone: nothing of the edit is left to redo.
    return orvadb::discardStepsAfter(db, m_editUndoMark) > 0;
}

// endEdit calls this after the presentation was switched, even when the edit was not committed,
// since the switch concerns how the whole column is shown and not the value of one cell.
void CEditListControl::refreshColumnTexts(CColumnItemData* column) {
    INT_PTR position = 0;
    while (position < m_columns.GetSize() && m_columns[position] != column) ++position;
    if (position == m_columns.GetSize()) return;
    for (int row = 0; row < GetItemCount(); ++row) {
        CLineItemData* line = getLineData(row);
        CString text;
        // A row whose element is absent gets an empty text. In a column without a data-bound
        // editor nothing is rewritten.
        if (line && formatBoundValue(column, line->object.get(), text)) SetItemText(row, static_cast<int>(position), text);
    }
    Invalidate();
}

CString CEditListControl::cellMark(const CColumnItemData* column, const CString& text) {
    const int presentation = column ? presentationOf(column->editor) : -1;
    const CString mark = JQVPresentationMark(presentation);
    // A presentation without a mark ends here, so the base below has to tell only hexadecimal from
    // binary.
    if (mark.IsEmpty() || text.IsEmpty()) return CString();
    // One character that is no digit of the base suppresses the mark: "1F" in hexadecimal passes
    // with 1 and 15, "12" in binary fails at the 2, and a text with a space or a minus sign fails
    // in both.
    const int base = presentation == e_JQVHex ? 16 : 2;
    for (int i = 0; i < text.GetLength(); ++i)
        if (digitValue(text[i]) >= base) return CString();
    return mark;
}
