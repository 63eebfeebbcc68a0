// Current cell, selection, drawing, focus highlight, sorting and the keys of the editable list.
#include <cstdlib>

#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "lists/ListSort.h"
#include "platform/mfc/afxgdi.h"
#include "platform/pavlet/jqvedit.h"

namespace {
bool isTextKind(int kind) { return kind >= 2 && kind <= 10; }
bool isDropDownKind(int kind) { return kind == 12 || kind == 14 || kind == 16; }
// GetKeyState reports the key as it was when the current message was queued. The high bit means
// held down, while the low bit is just a toggle state.
bool keyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

// ---- the current cell

bool CEditListControl::selectFirstEditableCell() {
    // The column is chosen first and the row second: the leftmost column that is neither read-only
    // nor hidden, then the topmost row whose cell there is not locked. If either search fails, the
    // current cell stays untouched and the result is false.
    int first = -1;
    for (INT_PTR c = 0; c < m_columns.GetSize() && first < 0; ++c)
        if (!m_columns[c]->readOnly && !m_columns[c]->hidden) first = static_cast<int>(c);
    if (first < 0) return false;
    const int id = m_columns[first]->columnId;
    for (int r = 0; r < GetItemCount(); ++r) {
        CLineItemData* line = getLineData(r);
        if (line && !line->locked && !isCellLocked(id, line)) {
            m_currentColumn = first;
            m_currentRow = r;
            // m_editKind has to follow the current column, so whoever moves m_currentColumn
            // refreshes it as well, as selectCellAt and the end of PreTranslateMessage do.
            m_editKind = m_columns[first]->type;
            return true;
        }
    }
    return false;
}

// Walks sideways from the current column, running round the ends, until a column can be edited in
// the current row. The row itself is not moved: wrapped tells the caller to do that. It is set
// here but not cleared, so callers pass it in as false.
bool CEditListControl::moveToEditableColumn(bool forward, bool& wrapped) {
    const int n = static_cast<int>(m_columns.GetSize());
    if (n == 0) return false;
    CLineItemData* line = getLineData(m_currentRow);
    const int lastRow = GetItemCount() - 1;
    int c = m_currentColumn;
    bool wrappedOnce = false;
    // The bound ends the search in a row without an editable cell. The current column then stays
    // as it was and the result is false.
    for (int step = 0; step < m_headerCount + 1; ++step) {
        c += forward ? 1 : -1;
        if (c >= n) {
            c = 0;
            // The last row starts again in the same row.
            if (!wrappedOnce && m_currentRow != lastRow) wrapped = true;
            wrappedOnce = true;
        } else if (c < 0) {
            c = n - 1;
            // The mirror case: going backwards from the first row starts again at the right end of
            // that same row, so no row change is asked for.
            if (!wrappedOnce && m_currentRow != 0) wrapped = true;
            wrappedOnce = true;
        }
        const CColumnItemData* column = m_columns[c];
        if (!column->readOnly && !column->hidden && !isCellLocked(column->columnId, line)) {
            m_currentColumn = c;
            return true;
        }
    }
    return false;
}

// Moves to the nearest row whose cell in the current column is not locked. The key decides about
// locked rows: Page Up, Page Down and the up and down arrows may land on one, while another value,
// such as the 0 passed after a column wrap, skips them. The result is true even if no row was
// found and the current one stays.
bool CEditListControl::moveToEditableRow(bool down, int key) {
    const bool keepLocked = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    const CColumnItemData* column = getColumnData(m_currentColumn);
    for (int r = m_currentRow + (down ? 1 : -1); r >= 0 && r < GetItemCount(); r += down ? 1 : -1) {
        CLineItemData* line = getLineData(r);
        if (!line || (column && isCellLocked(column->columnId, line))) continue;
        if (line->locked && !keepLocked) continue;
        m_currentRow = r;
        if (m_notifySelection)
            if (DbManager* manager = getDbManager()) manager->notifyListSelection(line->object.get());
        break;
    }
    return true;
}

// Moves by the number of rows that fit the window, at least one, and stops at the ends. With 50
// rows and a page of 20, Page Down goes from row 40 to row 49. Locked rows are not skipped here.
void CEditListControl::pageMove(bool down) {
    const int page = std::max(1, GetCountPerPage());
    const int last = GetItemCount() - 1;
    m_currentRow = down ? std::min(last, m_currentRow + page) : std::max(0, m_currentRow - page);
}

// Takes y in client coordinates and searches down from the first visible row. A row owns its top
// edge but not its bottom edge, so neighbouring rows do not both match. The space below the last
// row gives -1.
int CEditListControl::rowAtPoint(int y) const {
    const int top = GetTopIndex();
    for (int r = std::max(0, top); r < GetItemCount(); ++r) {
        CRect rect;
        GetItemRect(r, &rect, LVIR_BOUNDS);
        if (y >= rect.top && y < rect.bottom) return r;
        // Rows follow one another downwards, so once one starts below the point, the later ones
        // cannot hold it.
        if (rect.top > y) break;
    }
    return -1;
}

// Makes the cell under the point current. False means that no row was hit and nothing changed. A
// locked row becomes current too, but it keeps the former column and sends no selection notice.
bool CEditListControl::selectCellAt(POINT point) {
    const int row = rowAtPoint(point.y);
    CLineItemData* line = getLineData(row);
    if (!line) return false;
    m_currentRow = row;
    if (line->locked) return true;
    int hit = -1;
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        // The header's rectangles do not include the horizontal scroll, so the scroll position is
        // added to the click. With the list scrolled by 200, a click at x 50 belongs to the column
        // that covers 250.
        const int x = point.x + GetScrollPos(SB_HORZ);
        for (int i = 0; i < header->GetItemCount() && hit < 0; ++i) {
            CRect rect;
            header->GetItemRect(i, &rect);
            if (x >= rect.left && x < rect.right) hit = i;
        }
    }
    CColumnItemData* column = getColumnData(hit);
    // A click on a read-only column, or to the right of the last column, chooses the row but
    // leaves the current column where it was.
    if (!column || !column->readOnly) {
        if (column) m_currentColumn = hit;
        if (CColumnItemData* current = getColumnData(m_currentColumn)) m_editKind = current->type;
    }
    if (m_notifySelection)
        if (DbManager* manager = getDbManager()) manager->notifyListSelection(line->object.get());
    return true;
}

// Brings the column's left edge to the left side of the window unless the whole column is already
// in sight. With a window 350 wide and no scroll, a column from 300 to 400 scrolls the list by
// 300. m_suppressColumnScroll turns this off while a mouse click opens a cell.
void CEditListControl::ensureColumnVisible(int column) {
    if (m_suppressColumnScroll || column < 0 || column >= m_headerCount) return;
    int left = 0;
    for (int i = 0; i < column; ++i) left += GetColumnWidth(i);
    const int right = left + GetColumnWidth(column);
    CRect client;
    GetClientRect(&client);
    const int scroll = GetScrollPos(SB_HORZ);
    if (left >= scroll && right <= scroll + client.Width()) return;
    Scroll(CSize(left - scroll, 0));
}

void CEditListControl::refreshCurrentCell(bool withDropDown, bool ensureVisible, bool scrollRow) {
    if (m_readOnly || !GetSafeHwnd()) return;
    CColumnItemData* column = getColumnData(m_currentColumn);
    CLineItemData* line = getLineData(m_currentRow);
    if (!column || !line) return;
    // A hidden column cannot show a current cell, so the nearest editable one to the right, or
    // failing that to the left, takes its place. The wrap result is ignored because the row must
    // stay.
    if (column->hidden) {
        bool wrapped = false;
        if (!moveToEditableColumn(true, wrapped) && !moveToEditableColumn(false, wrapped)) return;
        column = getColumnData(m_currentColumn);
    }
    // For a combo box editor the whole list is repainted, and the remembered rectangles below stay
    // as they were.
    if (dynamic_cast<CComboBox*>(column->editor)) {
        if (ensureVisible) ensureColumnVisible(m_currentColumn);
        Invalidate();
        return;
    }
    // The former row and cell are invalidated before their rectangles are overwritten. Otherwise
    // the old highlight would stay on the screen.
    InvalidateRect(&m_lastRowRect);
    InvalidateRect(&m_lastCellRect);
    // Scrolling must come before GetItemRect, since the row's rectangle depends on the scroll
    // position.
    if (scrollRow) EnsureVisible(m_currentRow, FALSE);
    CRect rowRect;
    GetItemRect(m_currentRow, &rowRect, LVIR_BOUNDS);
    rowRect.InflateRect(1, 1);
    m_lastRowRect = rowRect;
    // In a locked row the editor is disabled and the cell rectangle is not renewed, but the row's
    // rectangle already is, so the next move still repaints this row.
    if (line->locked) {
        if (column->editor && column->editor->GetSafeHwnd()) column->editor->EnableWindow(FALSE);
        return;
    }
    if (ensureVisible) ensureColumnVisible(m_currentColumn);
    CRect cell;
    getEditorRect(cell, withDropDown, false);
    cell.left -= 1;
    cell.top -= 2;
    cell.right += 2;
    m_lastCellRect = cell;
}

// ---- the multi-row selection

void CEditListControl::toggleRowSelection(int row) {
    if (m_rowSelection.count(row))
        m_rowSelection.erase(row);
    else
        m_rowSelection.insert(row);
}

// Adds the current row and the rows between anchor and end, whichever of the two is higher, to
// those already chosen. Locked rows inside the range are left out. A range that is unset or
// reaches past the last row adds nothing more.
void CEditListControl::extendRowSelection() {
    if (m_currentRow >= 0) m_rowSelection.insert(m_currentRow);
    const int low = std::min(m_rangeAnchor, m_rangeEnd);
    const int high = std::max(m_rangeAnchor, m_rangeEnd);
    if (low < 0 || high >= GetItemCount()) return;
    for (int r = low; r <= high; ++r) {
        CLineItemData* line = getLineData(r);
        if (line && !line->locked) m_rowSelection.insert(r);
    }
    Invalidate();
}

// In an empty list the end becomes -1, which extendRowSelection rejects as a range.
void CEditListControl::selectAllRows() {
    m_rangeAnchor = 0;
    m_rangeEnd = GetItemCount() - 1;
    extendRowSelection();
}

// ---- drawing

void CEditListControl::cellColours(int row, int position, COLORREF& back, COLORREF& text) const {
    // The order of the cases is the order of precedence: a locked row or read-only list, then a
    // chosen or current row, then a cell locked by its column, and last the column's own colours.
    // A locked row that is current therefore shows dark grey, not the selection colour.
    const CLineItemData* line = getLineData(row);
    const CColumnItemData* column = position >= 0 && position < m_columns.GetSize() ? m_columns[position] : nullptr;
    if (!line || line->locked || m_readOnly) {
        const bool current = row == m_currentRow;
        back = current ? 0x808080 : 0xE0E0E0;
        text = current ? 0xFFFFFF : 0;
    } else if (m_rowSelection.count(row) || row == m_currentRow) {
        back = m_selectionColour;
        text = m_selectionTextColour;
    } else if (column && line->lockedColumns.count(column->columnId)) {
        back = 0xE0E0E0;
        text = 0;
    } else {
        back = column ? column->backColour : 0xFFFFFF;
        text = column ? column->textColour : 0;
    }
}

void CEditListControl::DrawItem(LPDRAWITEMSTRUCT d) {
    // Just requests to draw the entire item are served. Changes of focus or selection reach the
    // screen through the invalidations elsewhere in this class, so code that changes a row's look
    // must invalidate it.
    if (m_destroying || m_propertiesOpen || !(d->itemAction & ODA_DRAWENTIRE) || m_columns.GetSize() == 0) return;
    CDC* dc = CDC::FromHandle(d->hDC);
    if (!dc) return;
    const int row = static_cast<int>(d->itemID);
    CFont* oldFont = m_listFont ? dc->SelectObject(m_listFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    CHeaderCtrl* header = GetHeaderCtrl();
    const int scroll = GetScrollPos(SB_HORZ);
    const CLineItemData* line = getLineData(row);
    for (INT_PTR position = 0; position < m_columns.GetSize(); ++position) {
        const CColumnItemData* column = m_columns[position];
        if (column->hidden) continue;
        // The row gives the height and the header gives the left and right edges, shifted by the
        // scroll, so cells stay under their titles while a column is dragged or the list is
        // scrolled.
        CRect cell(d->rcItem);
        if (header) {
            CRect item;
            header->GetItemRect(static_cast<int>(position), &item);
            cell.left = item.left - scroll;
            cell.right = item.right - scroll;
        }
        COLORREF back = 0, text = 0;
        cellColours(row, static_cast<int>(position), back, text);
        dc->FillSolidRect(&cell, back);
        dc->SetTextColor(text);
        CRect textRect = cell;
        textRect.DeflateRect(3, 0, 3, 0);
        if (column->showStateIcon) {
            const int side = cell.Height() - 2;
            if (HICON icon = getStateIcon(line)) {
                DrawIconEx(d->hDC, textRect.left, cell.top + 1, icon, side, side, 0, nullptr, DI_NORMAL);
                // The icon is destroyed after each drawing, so getStateIcon has to hand over a
                // handle that this code may own.
                DestroyIcon(icon);
            }
            // The text moves right even if there is no icon, which keeps the column's texts
            // aligned. In a cell 18 high the icon is 16 wide and the text starts 21 further right.
            // cellWidth reserves similar room.
            textRect.left += cell.Height() + 3;
        }
        const CString value = GetItemText(row, static_cast<int>(position));
        // A number of a hexadecimal or binary column carries its presentation's mark, half-tone.
        if (const CString mark = cellMark(column, value); !mark.IsEmpty()) {
            // Each colour channel is the mean of text and background: black on white gives 127.
            // The mark thus stays paler than the value on a selected row as well.
            dc->SetTextColor(RGB((GetRValue(text) + GetRValue(back)) / 2, (GetGValue(text) + GetGValue(back)) / 2,
                                 (GetBValue(text) + GetBValue(back)) / 2));
            dc->DrawText(mark, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
            // The value starts where the mark ends, and the text colour is set back for it.
            // DT_NOPREFIX keeps an ampersand in either text from being taken as an underline sign.
            textRect.left += dc->GetTextExtent(mark).cx;
            dc->SetTextColor(text);
        }
        dc->DrawText(value, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        // A text that an edit or a refresh made wider than its column widens the column.
        if (column->fitted >= 0 && column->fitted < std::min(m_fitTextLimit, cellWidth(*column, row, static_cast<int>(position))))
            requestColumnFit();
    }
    if (oldFont) dc->SelectObject(oldFont);
}

void CEditListControl::MeasureItem(LPMEASUREITEMSTRUCT m) {
    LOGFONT lf{};
    // A font height may be negative, which means character height, so its absolute value counts:
    // -13 gives a row of 20. A height of 0 asks for a default size and says nothing about the real
    // one, so the font is measured below instead.
    if (m_listFont && m_listFont->GetLogFont(&lf) && lf.lfHeight != 0) {
        m->itemHeight = static_cast<UINT>(std::abs(lf.lfHeight) + 7);
        return;
    }
    TEXTMETRIC tm{};
    CClientDC dc(this);
    if (m_listFont) dc.SelectObject(m_listFont);
    dc.GetTextMetrics(&tm);
    m->itemHeight = static_cast<UINT>(std::abs(tm.tmHeight) + 7);
}

// The early return matters because the focus timer calls this again and again: work is done just
// on a change. Losing the highlight also ends an open edit, with the same argument that Tab uses
// and not the one of Escape.
void CEditListControl::setFocusHighlight(bool on) {
    if (m_focusHighlighted == on) return;
    m_focusHighlighted = on;
    m_selectionColour = on ? kFocusedSelection : kUnfocusedSelection;
    if (!on) endEdit(true);
    if (m_currentRow >= 0) RedrawItems(m_currentRow, m_currentRow);
    Invalidate();
}

bool CEditListControl::isEditorWindow(CWnd* window) const {
    return window && m_editorWindows.count(window) != 0;
}

void CEditListControl::OnTimer(UINT_PTR id) {
    if (id != kFocusTimerId) {
        CListCtrl::OnTimer(id);
        return;
    }
    // A read-only or invisible list keeps the highlight it has.
    if (m_readOnly || !IsWindowVisible()) return;
    CWnd* focus = CWnd::GetFocus();
    // The focus in one of the list's own editors counts as the list's. Without this, opening an
    // editor would switch the highlight off and so end the edit at the next tick.
    setFocusHighlight(focus && (focus == this || isEditorWindow(focus)));
}

// ---- sorting

void CEditListControl::sortByColumn(int column, bool toggle) {
    const int rows = GetItemCount();
    // Sorting is skipped for an empty list and while the current row lies beyond the last one.
    if (rows == 0 || m_currentRow >= rows || m_sortDisabled) return;
    CColumnItemData* data = getColumnData(column);
    if (!data) return;
    // Sorting moves the rows, so the current one is remembered by its data and not by its number.
    // It is looked up again afterwards and scrolled into view.
    CLineItemData* current = getLineData(m_currentRow);
    // The direction is flipped before it is copied into the sort data. It is kept in the column,
    // so showSortImage and saveLayout see the same value.
    if (toggle) data->ascending = !data->ascending;
    SortInfo info{this, column, data->ascending, 1};
    if (auto* radix = dynamic_cast<CJQVEditUNum*>(data->editor)) info.radix = radix->GetValuePresentation();
    // Text order is the fallback. The check for a position editor comes before the column type, so
    // it wins over the numeric comparison for a column that meets both.
    PFNLVCOMPARE compare = compareCellTexts;
    if (isPduPositionEditor(data->editor))
        compare = compareCellPduPositions;
    else if (data->type >= 2 && data->type <= 4)
        compare = compareCellNumbers;
    else if (data->type == 5)
        compare = compareCellHex;
    // Each text is read once, not once per comparison.
    std::vector<CString> texts(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) texts[static_cast<size_t>(r)] = GetItemText(r, column);
    info.texts = &texts;
    // SortItemsEx gives the comparison row numbers instead of item data, which is what an array of
    // texts by row needs. The sort finishes within the call, so passing the address of local data
    // is enough.
    SortItemsEx(compare, reinterpret_cast<DWORD_PTR>(&info));
    if (current)
        for (int r = 0; r < rows; ++r)
            if (getLineData(r) == current) {
                m_currentRow = r;
                EnsureVisible(r, FALSE);
                break;
            }
    m_sortColumn = column;
    showSortImage();
}

void CEditListControl::showSortImage() {
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!header) return;
    for (int i = 0; i < header->GetItemCount(); ++i) {
        HDITEM item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        // The present format is read first so that the bits for alignment and text survive. Just
        // the image bits are changed, and the columns that are not sorted lose theirs, so one
        // arrow remains at most.
        header->GetItem(i, &item);
        if (i == m_sortColumn) {
            CColumnItemData* column = getColumnData(i);
            CBitmap* image = column && column->ascending ? m_sortAscendingImage : m_sortDescendingImage;
            item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
            item.hbm = image ? static_cast<HBITMAP>(*image) : nullptr;
        } else {
            item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
            item.hbm = nullptr;
        }
        header->SetItem(i, &item);
    }
}

// ---- keys and mouse

BOOL CEditListControl::PreTranslateMessage(MSG* msg) {
    // Sees the messages before the list and its editors do. Returning TRUE consumes a message,
    // while the base call lets it go on. Clicks and keys with Ctrl or Shift are mostly settled
    // first; the rest goes to the switch, and the cases that set navigate open a cell at the end.
    if (!GetSafeHwnd()) return TRUE;
    // A double click on a reference that resolves to nothing chooses its target again.
    if (msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd) {
        const int row = rowAtPoint(static_cast<short>(HIWORD(msg->lParam)));
        if (unresolvedOf(row)) {
            chooseUnresolvedAgain(row);
            return TRUE;
        }
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_LBUTTONDOWN) return CListCtrl::PreTranslateMessage(msg);
    const bool ctrl = keyDown(VK_CONTROL);
    const bool shift = keyDown(VK_SHIFT);
    int key = static_cast<int>(msg->wParam);
    // The deferred Escape of a dragged-open column.
    const bool postedEscape = msg->message == WM_LBUTTONDOWN && msg->hwnd == m_hWnd && msg->wParam == 27;
    // The signed casts keep coordinates left of or above the window negative. For a key message
    // this point has no meaning, and the key cases do not use it.
    CPoint point(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
    if (postedEscape) {
        key = VK_ESCAPE;
    } else if (msg->message == WM_LBUTTONDOWN) {
        if (msg->hwnd != m_hWnd) {
            // A click into an editor: the editor's own.
            CWnd* target = CWnd::FromHandle(msg->hwnd);
            CColumnItemData* current = getColumnData(m_currentColumn);
            if (m_editing && current && current->type == kColButton && target == current->editor) {
                commitCellEdit();   // the button's action
                return TRUE;
            }
            if (m_editing && current && current->browseButton && target == current->browseButton &&
                current->browseCallback)
                refreshCellFromBrowse();
            return CListCtrl::PreTranslateMessage(msg);
        }
        if (ctrl) {
            endEdit(true);
            if (m_singleSelection) return TRUE;
            setFocusHighlight(true);
            const int row = rowAtPoint(point.y);
            if (row < 0) return TRUE;
            // The current row joins the chosen rows before the clicked one is toggled. With row 3
            // current, Ctrl and a click on row 5 choose 3 and 5. A further one on row 3 drops it
            // again and leaves no current row.
            if (m_currentRow >= 0) {
                if (row == m_currentRow)
                    m_currentRow = -1;
                else
                    m_rowSelection.insert(m_currentRow);
            }
            toggleRowSelection(row);
            Invalidate();
            SetFocus();
            return TRUE;
        }
        if (shift) {
            setFocusHighlight(true);
            endEdit(true);
            if (m_singleSelection) return CListCtrl::PreTranslateMessage(msg);
            // The anchor must be taken before selectCellAt moves the current row. With row 2
            // current, Shift and a click on row 6 give the range 2 to 6, and a later Shift click
            // keeps the anchor at 2.
            if (m_rangeAnchor < 0) m_rangeAnchor = m_currentRow;
            if (!selectCellAt(point)) return CListCtrl::PreTranslateMessage(msg);
            m_rangeEnd = m_currentRow;
            extendRowSelection();
            return TRUE;
        }
        clearCellSelection();
        // For a click wParam holds button flags, not a key, so the value 1 replaces it and leads
        // to the plain click case of the switch.
        key = 1;
    } else {
        if (ctrl) {
            CWnd* focus = CWnd::GetFocus();
            const bool focusIsEdit = focus && focus->IsKindOf(RUNTIME_CLASS(CEdit));
            if (key == 'A') {
                // In an open cell editor it selects the editor's text, and what is typed next
                // replaces it: ending the edit there would drop those keys.
                if (m_editing && focusIsEdit) {
                    focus->SendMessage(EM_SETSEL, 0, -1);
                    return TRUE;
                }
                endEdit(true);
                selectAllRows();
                return TRUE;
            }
            if (key == VK_TAB) {
                // Plain Tab moves between cells, so Ctrl with Tab is the way to leave the list for
                // the next control of the dialog.
                if (CWnd* next = GetNextDlgTabItem(this)) next->SetFocus();
                return CListCtrl::PreTranslateMessage(msg);
            }
            if (key == 'C') {
                // The ban on copying concerns rows: while an edit control has the focus, the key
                // is not refused. Cut below follows the same rule.
                if (!m_allowCopy && !focusIsEdit) return TRUE;
                if (m_editing && focusIsEdit)
                    focus->SendMessage(WM_COPY, 0, 0);
                else
                    copyRows();
                return TRUE;
            }
            if (key == 'V') {
                pasteFromClipboard(true);
                return TRUE;
            }
            if (key == 'X') {
                if (!m_allowCut && !focusIsEdit) return TRUE;
                if (focusIsEdit) {
                    focus->SendMessage(WM_CUT, 0, 0);
                    return TRUE;
                }
                return CListCtrl::PreTranslateMessage(msg);
            }
        }
        // Shift and Enter in an open editor do what a click on its browse button does.
        if (shift && key == VK_RETURN && m_editing) {
            CColumnItemData* column = getColumnData(m_currentColumn);
            if (column && column->hasBrowseButton) {
                refreshCellFromBrowse();
                return TRUE;
            }
        }
        // Delete is left out because its case clears the selection itself, after the rows have
        // been deleted.
        if (!ctrl && !shift && key != VK_DELETE) clearCellSelection();
    }
    CColumnItemData* column = getColumnData(m_currentColumn);
    const int type = column ? column->type : 0;
    bool navigate = false;
    switch (key) {
    case 1:
        // While a drop-down list is open, the click is passed on without ending the edit or
        // choosing another cell, except for type 16.
        if (m_dropDownShown && type != 16) return CListCtrl::PreTranslateMessage(msg);
        if (column && column->editor) endEdit(true);
        if (selectCellAt(point)) {
            // The flag keeps the columns from scrolling sideways under the pointer while the
            // clicked cell opens.
            m_suppressColumnScroll = true;
            startCellEdit();
            m_suppressColumnScroll = false;
        }
        // If no editor opened, as in a locked row, the list takes the focus itself so that the
        // next keys reach it.
        if (!m_editing) SetFocus();
        return CListCtrl::PreTranslateMessage(msg);
    case VK_TAB:
        if (saysRefusal()) return TRUE;
        endEdit(true);
        navigate = true;
        break;
    case VK_RETURN:
        if (saysRefusal()) return TRUE;
        if (m_editing && type == 16) {
            endEdit(true);
            SetFocus();
            return CListCtrl::PreTranslateMessage(msg);
        }
        if (m_editing && type == 11) {
            commitCellEdit();
            refreshCurrentCell(false, false, false);
            return TRUE;
        }
        if (m_editing && type == 15 && dynamic_cast<CComboBox*>(column->editor)) return CListCtrl::PreTranslateMessage(msg);
        {
            // The state is read before endEdit can change it. Enter in an open editor thus just
            // closes it and stays on the cell, and the next Enter goes on to open the cell again.
            const bool wasEditing = m_editing;
            endEdit(true);
            if (wasEditing) {
                SetFocus();
                return TRUE;
            }
        }
        // Enter on a reference that resolves to nothing chooses its target again, as a click
        // into a reference field does.
        if (!ctrl && !shift && unresolvedOf(m_currentRow)) {
            chooseUnresolvedAgain(m_currentRow);
            return TRUE;
        }
        navigate = true;
        break;
    case VK_ESCAPE: {
        const bool typeSixteen = m_editing && type == 16;
        // The editor's old text must be back before the edit ends, and the type is noted above
        // because ending the edit may change the state.
        if (column && column->editor) restoreEditorText(CWnd::GetFocus());
        endEdit(false);
        if (typeSixteen || postedEscape) SetFocus();
        // A posted Escape is really a mouse message, so it stops here: passed on, it would act as
        // a click.
        if (postedEscape) return TRUE;
        return CListCtrl::PreTranslateMessage(msg);
    }
    case VK_SPACE:
        if (m_editing || m_dropDownShown) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        navigate = true;
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_dropDownShown) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        pageMove(key == VK_NEXT);
        navigate = true;
        break;
    case VK_END:
    case VK_HOME:
        // Without Ctrl, Home and End are left to the editor or the list.
        if (!ctrl) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        if (key == VK_HOME) {
            selectFirstEditableCell();
        } else {
            // The mirror of selectFirstEditableCell: the rightmost editable column, then the
            // lowest row whose cell there is not locked. The column is changed even if no such row
            // exists.
            int last = -1;
            for (INT_PTR c = m_columns.GetSize() - 1; c >= 0 && last < 0; --c)
                if (!m_columns[c]->readOnly && !m_columns[c]->hidden) last = static_cast<int>(c);
            if (last >= 0) {
                m_currentColumn = last;
                for (int r = GetItemCount() - 1; r >= 0; --r) {
                    CLineItemData* line = getLineData(r);
                    if (line && !line->locked && !isCellLocked(m_columns[last]->columnId, line)) {
                        m_currentRow = r;
                        break;
                    }
                }
            }
        }
        navigate = true;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // In an open editor the arrows move the caret. With Ctrl they end the edit and go to the
        // neighbouring cell.
        if (m_editing && !ctrl) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        navigate = true;
        break;
    case VK_UP:
    case VK_DOWN:
        if (shift) {
            endEdit(true);
            // The range starts at the current row, which itself does not move; just the end does.
            // From row 4, pressing Shift and Down twice moves the end to 5 and then 6, so rows 4
            // to 6 are chosen. The clamp holds the end inside the list.
            if (m_rangeAnchor < 0) m_rangeAnchor = m_currentRow;
            if (m_rangeEnd < 0) m_rangeEnd = m_currentRow;
            m_rangeEnd = std::clamp(m_rangeEnd + (key == VK_DOWN ? 1 : -1), 0, std::max(0, GetItemCount() - 1));
            extendRowSelection();
            return TRUE;
        }
        // A plain arrow opens the same column in the neighbouring row. An open editor of type 16
        // keeps its arrows, and so does the base list if the current row is among the chosen ones
        // or setCurrentRow refuses the target.
        if (!ctrl && !m_rowSelection.count(m_currentRow) && !(m_editing && type == 16)) {
            const int target = m_currentRow + (key == VK_DOWN ? 1 : -1);
            if (setCurrentRow(target)) {
                if (m_notifySelection)
                    if (DbManager* manager = getDbManager()) manager->notifyListSelection(getCurrentObject().get());
                startCellEdit();
                return TRUE;
            }
        }
        return CListCtrl::PreTranslateMessage(msg);
    case VK_INSERT:
        if (!m_allowNew || ctrl || shift) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        if (m_insertCallback)
            if (CCallBackInfos* infos = makeCallBackInfos(m_currentRow, m_currentColumn)) {
                // The record belongs to this method and is deleted right after the call, so a
                // callback must not keep the pointer.
                m_insertCallback(infos);
                delete infos;
            }
        if (DbManager* manager = getDbManager()) manager->notifyNewCommand();
        navigate = true;
        break;
    case VK_DELETE:
        // While an editor or drop-down list is open, Delete belongs to it and must not remove
        // rows.
        if (!m_allowDelete || m_editing || m_dropDownShown) return CListCtrl::PreTranslateMessage(msg);
        endEdit(true);
        if (m_deleteCallback)
            if (CCallBackInfos* infos = makeCallBackInfos(m_currentRow, m_currentColumn)) {
                // The callback runs before the rows go, while the row numbers it receives still
                // fit the list.
                m_deleteCallback(infos);
                delete infos;
            }
        deleteChosenRows();
        clearCellSelection();
        Invalidate();
        return CListCtrl::PreTranslateMessage(msg);
    default:
        return CListCtrl::PreTranslateMessage(msg);
    }
    // A callback or a finished edit may have destroyed the window or emptied the list, so both are
    // checked again before a cell is opened.
    if (!navigate || !GetSafeHwnd() || GetItemCount() == 0) return CListCtrl::PreTranslateMessage(msg);
    if (key == VK_TAB || key == VK_RIGHT || key == VK_LEFT) {
        const bool forward = key == VK_RIGHT || (key == VK_TAB && !shift);
        bool wrapped = false;
        if (!moveToEditableColumn(forward, wrapped)) {
            startCellEdit();
            return TRUE;
        }
        // The column is settled first because moveToEditableRow tests the lock of the new column's
        // cell. With three editable columns, Tab in row 4, column 2 leads to row 5, column 0. In
        // the last row it leads to column 0 of that same row.
        if (wrapped) moveToEditableRow(forward, 0);
    }
    // Keys that do not move sideways arrive here directly: Enter and Space open the present cell,
    // and the paging keys open the one they moved to.
    if (CColumnItemData* current = getColumnData(m_currentColumn)) m_editKind = current->type;
    startCellEdit();
    return TRUE;
}
