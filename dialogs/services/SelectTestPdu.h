// The interpretation-test window: a request and a response PDU, typed or picked from the ones
// used before, interpreted against the element selected in the document's navigators.
#pragma once

#include "dialogs/services/InterpretationTest.h"
#include "hub/DbView.h"
#include "platform/mfc/afxwin.h"

class CSelectTestPdu : public CDialog, public DbView {
 public:
  CSelectTestPdu(DbManager* manager, CWnd* parent);
  ~CSelectTestPdu() override;

  BOOL createModeless();
  // Enables the lists and "&Interpret" by the class of the element under test.
  void updateControls();
  void onInterpret();
  ODBObject* elementUnderTest() const { return m_element.get(); }
  CComboBox& requestList() { return m_request; }
  CComboBox& responseList() { return m_response; }

  void onElementSelected(ODBObject* element) override;
  void onEcuViewElementSelected(CItemInfo* item) override;
  // Asks the parent to close the window (command 101) and leaves the manager.
  void onDatabaseClosing() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnDestroy();
  afx_msg void OnInterpret() { onInterpret(); }
  afx_msg void OnCloseButton() { OnOK(); }
  afx_msg void OnListFocus();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void loadList(CComboBox& list, const char16_t* keyFormat, int chosen);
  // Stores the list's entries and the index of the shown one (-1 when it is no entry).
  int storeList(CComboBox& list, const char16_t* keyFormat);
  CComboBox m_request;
  CComboBox m_response;
  ODBObjectPtr m_element;
  CWnd* m_parent;
  InterpretationTest m_test;
};
