// A report list whose cells are edited in place. A click on a cell of the selected row, a
// double click or F2 asks the listener whether the cell may be edited; the editor laid over
// the cell is a drop-down list of the listener's choices (shown dropped down) or a text edit.
// Closing the drop-down, Enter or leaving the editor hands the text to the listener, which
// takes or refuses it; Escape drops the edit.
#pragma once

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"

class ListCtrlEdit;

class ListCtrlEditEventListener {
 public:
  enum class CellEditor { None, Text, DropDownList };
  virtual ~ListCtrlEditEventListener() = default;
  // The editor a cell gets (None: the cell is not editable); a drop-down list offers choices.
  virtual CellEditor onBeginCellEdit(ListCtrlEdit* list, int item, int subItem, CStringArray& choices) = 0;
  // The text the user gave; true takes it into the cell, false keeps the cell as it was.
  virtual bool onEndCellEdit(ListCtrlEdit* list, int item, int subItem, const CString& text) = 0;
};

class ListCtrlEdit : public CListCtrl {
  DECLARE_DYNAMIC(ListCtrlEdit)
 public:
  ListCtrlEdit() = default;
  ~ListCtrlEdit() override;

  void setEventListener(ListCtrlEditEventListener* listener) { m_listener = listener; }
  // Opens the editor over a cell; false when there is no such cell or the listener refuses.
  bool editCell(int item, int subItem);
  // Ends an open edit; with accept the editor's text goes to the listener.
  void endEdit(bool accept);
  bool isEditing() const { return m_editItem >= 0; }
  int editItem() const { return m_editItem; }
  int editSubItem() const { return m_editSubItem; }
  // The open editor (null when none): the drop-down list or the text edit.
  CComboBox* choiceEditor() { return isEditing() && m_usesChoices ? &m_choices : nullptr; }
  CEdit* textEditor() { return isEditing() && !m_usesChoices ? &m_text : nullptr; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnClick(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnChoiceMade();
  afx_msg void OnChoiceKillFocus();
  afx_msg void OnTextKillFocus();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  // The editors keep Enter and Escape from the dialog around the list.
  template <class Base>
  class Editor : public Base {
   public:
    ListCtrlEdit* owner = nullptr;
   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_GETDLGCODE) return Base::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
      if (message == WM_KEYDOWN && owner && owner->keyEndsEdit(static_cast<UINT>(wParam))) return 0;
      return Base::WindowProc(message, wParam, lParam);
    }
  };
  bool keyEndsEdit(UINT key);
  bool startFromNotify(NMHDR* header, bool selectedOnly);
  int m_pressedSelectedItem = -1;  // the row under the last press, when it was selected already

  ListCtrlEditEventListener* m_listener = nullptr;
  Editor<CComboBox> m_choices;
  Editor<CEdit> m_text;
  bool m_usesChoices = false;
  int m_editItem = -1;
  int m_editSubItem = -1;
};
