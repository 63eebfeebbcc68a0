/*
 * Edits list cells in place with two child controls, a drop-down list and a text edit, each
 * created at its first use and afterwards only hidden and shown again. Clicks, F2 and outside
 * callers meet in editCell, which asks the listener for the kind of editor; Enter, Escape, lost
 * focus, scrolling and a new press meet in endEdit, which offers the text back. The item and
 * subitem indexes are the state of the edit, with item -1 meaning that none is open.
 */
#include "platform/pavlet/listctrledit.h"

#include <utility>

namespace {

constexpr UINT kChoiceEditorId = 1, kTextEditorId = 2;

}  // namespace

IMPLEMENT_DYNAMIC(ListCtrlEdit, CListCtrl)

BEGIN_MESSAGE_MAP(ListCtrlEdit, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClick)
  ON_NOTIFY_REFLECT_EX(NM_DBLCLK, OnDoubleClick)
  ON_NOTIFY_REFLECT_EX(LVN_KEYDOWN, OnKeyDown)
  ON_CBN_CLOSEUP(kChoiceEditorId, OnChoiceMade)
  ON_CBN_KILLFOCUS(kChoiceEditorId, OnChoiceKillFocus)
  ON_EN_KILLFOCUS(kTextEditorId, OnTextKillFocus)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

ListCtrlEdit::~ListCtrlEdit() { m_listener = nullptr; }

bool ListCtrlEdit::keyEndsEdit(UINT key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  // The edit must end before the focus moves: with SetFocus first, the kill-focus handler would
  // run endEdit(true) and Escape would accept the text.
  endEdit(key == VK_RETURN);
  SetFocus();
  return true;
}

bool ListCtrlEdit::editCell(int item, int subItem) {
  // Both editors and the index pair serve one cell at a time, so an open edit is committed first,
  // even if the new cell is then refused.
  endEdit(true);
  if (!m_listener || !GetSafeHwnd() || item < 0 || item >= GetItemCount()) return false;
  CRect cell;
  if (!GetSubItemRect(item, subItem, LVIR_LABEL, cell)) return false;
  CStringArray choices;
  const auto kind = m_listener->onBeginCellEdit(this, item, subItem, choices);
  if (kind == ListCtrlEditEventListener::CellEditor::None) return false;
  // Scrolling the row into view can move it, so the rectangle read above only proves that the cell
  // exists and is read again for placing the editor.
  EnsureVisible(item, FALSE);
  GetSubItemRect(item, subItem, LVIR_LABEL, cell);
  const CString text = GetItemText(item, subItem);
  m_usesChoices = kind == ListCtrlEditEventListener::CellEditor::DropDownList;
  CWnd* editor = nullptr;
  if (m_usesChoices) {
    if (!m_choices.GetSafeHwnd()) {
      m_choices.owner = this;
      m_choices.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 0, 0), this, kChoiceEditorId);
      m_choices.SetFont(GetFont(), FALSE);
    }
    m_choices.ResetContent();
    for (INT_PTR i = 0; i < choices.GetSize(); ++i) m_choices.AddString(choices[i]);
    // A cell text that is not among the choices gives -1 here, which leaves nothing selected;
    // endEdit then drops the edit unless the user picks something.
    m_choices.SetCurSel(m_choices.FindStringExact(-1, text));
    // The height holds the drop-down part, as a combo box's window rectangle does.
    m_choices.MoveWindow(cell.left, cell.top, cell.Width(), cell.Height() + 200);
    editor = &m_choices;
  } else {
    if (!m_text.GetSafeHwnd()) {
      m_text.owner = this;
      m_text.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, kTextEditorId);
      m_text.SetFont(GetFont(), FALSE);
    }
    m_text.SetWindowText(text);
    m_text.SetSel(0, -1);
    m_text.MoveWindow(&cell);
    editor = &m_text;
  }
  // Set once the editor is filled and placed; from here on a loss of focus commits the edit.
  m_editItem = item;
  m_editSubItem = subItem;
  editor->ShowWindow(SW_SHOW);
  editor->SetFocus();
  if (m_usesChoices) m_choices.ShowDropDown(TRUE);
  return true;
}

void ListCtrlEdit::endEdit(bool accept) {
  if (!isEditing()) return;
  const int item = m_editItem, subItem = m_editSubItem;
  // Cleared first: hiding the editor moves the focus, which ends the edit once more.
  m_editItem = m_editSubItem = -1;
  CString text;
  if (m_usesChoices) {
    m_choices.ShowDropDown(FALSE);
    const int sel = m_choices.GetCurSel();
    if (sel >= 0) m_choices.GetLBText(sel, text);
    else accept = false;
    m_choices.ShowWindow(SW_HIDE);
  } else {
    m_text.GetWindowText(text);
    m_text.ShowWindow(SW_HIDE);
  }
  // The listener is asked only about a changed text in a row that still exists, and the cell is
  // written only after it agrees. A cell "5" left at "5" asks nothing.
  if (accept && m_listener && item < GetItemCount() && text != GetItemText(item, subItem) &&
      m_listener->onEndCellEdit(this, item, subItem, text))
    SetItemText(item, subItem, text);
  RedrawItems(item, item);
}

bool ListCtrlEdit::startFromNotify(NMHDR* header, bool selectedOnly) {
  const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
  if (activate->iItem < 0) return false;
  // The exchange uses up the mark of the press, so one press starts at most one edit. A press on
  // selected row 3 stores 3; the click on row 3 reads it, leaves -1 and edits.
  if (selectedOnly && activate->iItem != std::exchange(m_pressedSelectedItem, -1)) return false;
  return editCell(activate->iItem, activate->iSubItem);
}

void ListCtrlEdit::OnLButtonDown(UINT flags, CPoint point) {
  endEdit(true);
  const int item = HitTest(point);
  // Read before the base class handles the press, which may select the row and make every click
  // look like one on a selected row.
  m_pressedSelectedItem = item >= 0 && (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) ? item : -1;
  CListCtrl::OnLButtonDown(flags, point);
}

// The click that selects a row only selects it; a click on a selected row's cell edits.
BOOL ListCtrlEdit::OnClick(NMHDR* header, LRESULT*) {
  startFromNotify(header, true);
  return FALSE;
}

BOOL ListCtrlEdit::OnDoubleClick(NMHDR* header, LRESULT*) {
  startFromNotify(header, false);
  return FALSE;
}

// F2 edits the first cell of the focused row that the listener lets edit.
BOOL ListCtrlEdit::OnKeyDown(NMHDR* header, LRESULT*) {
  const auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
  if (key->wVKey != VK_F2) return FALSE;
  const int item = GetNextItem(-1, LVNI_FOCUSED);
  const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 1;
  // Without a focused row item is -1 and the loop does not run.
  for (int sub = 0; item >= 0 && sub < columns; ++sub)
    if (editCell(item, sub)) break;
  return FALSE;
}

// Closing the drop-down list takes its choice; moving through it with the keys does not yet.
void ListCtrlEdit::OnChoiceMade() {
  endEdit(true);
  SetFocus();
}

// The editor of an edit that has ended may lose the focus only after the next edit began.
void ListCtrlEdit::OnChoiceKillFocus() {
  // A child window of the combo box counts as the combo box itself, so moving the focus into it
  // does not end the edit.
  CWnd* focus = CWnd::GetFocus();
  if (m_usesChoices && focus != &m_choices && !(focus && m_choices.IsChild(focus))) endEdit(true);
}
void ListCtrlEdit::OnTextKillFocus() {
  if (!m_usesChoices && CWnd::GetFocus() != &m_text) endEdit(true);
}

void ListCtrlEdit::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The editor lies at fixed coordinates over its cell and would stay behind when the rows scroll
  // away beneath it.
  endEdit(true);
  CListCtrl::OnVScroll(code, pos, bar);
}

void ListCtrlEdit::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  endEdit(true);
  CListCtrl::OnHScroll(code, pos, bar);
}
