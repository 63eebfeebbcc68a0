// The modal editor of the ROLES of a team member or a company data: one row per role, an edit
// for the selected one. Every change is written at once; closing only ends the dialog.
#pragma once

#include "hub/DbView.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"

class CEditListRolesDlg : public CDialog, public DbView {
 public:
  // Read-only (the manager's state or the opening field's) shows the roles and changes nothing.
  CEditListRolesDlg(ODBObject* element, DbManager* manager, CWnd* parent, bool readOnly = false);
  ~CEditListRolesDlg() override;

  void onNewCommand() override;
  CString title;
  CListCtrl& roleList() { return m_list; }
  CEdit& roleEdit() { return m_edit; }
  bool isReadOnly() const { return m_readOnly; }
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/Kelmot.html";

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnNew();
  afx_msg void OnDelete();
  afx_msg void OnEditChange();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void fill();
  void addRow(ODBObject* role, const CString& text);
  void showSelection();
  int selectedRow() const;
  void selectRow(int row);
  void freeRecords();
  CEdit m_edit;
  CButton m_delete;
  CButton m_new;
  CListCtrl m_list;
  OmxTeamMemberPtr m_teamMember;
  OmxCompanyDataPtr m_companyData;
  bool m_readOnly;
  bool m_showing = false;   // the program fills the edit: its change writes nothing
};

// Runs the role editor over a team member or company data; true when it ended with "&Close".
bool editRolesListModal(ODBObject* element, DbManager* manager, bool readOnly);
