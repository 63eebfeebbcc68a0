// The modal dialog of a company doc info's own SDGs: the SDG page over a snapshot of them, with
// New and Delete acting on the doc info rather than on the documented element.
#pragma once

#include "dialogs/admin/DocumentationCollector.h"
#include "editors/DialogBases.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/dlgalign.h"

class CSDGDialog;
class DbManager;

class CCompanyDocInfoSDGsDlg : public CDialog {
 public:
  // Read-only (the opening cell's mark) shows the SDGs and changes nothing; a read-only or
  // edit-blocked DbManager counts as well.
  CCompanyDocInfoSDGsDlg(OmxCompanyDocInfoPtr docInfo, DbManager* manager, CWnd* parent, bool readOnly = false);
  ~CCompanyDocInfoSDGsDlg() override;

  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/CAB1009A68DA614DA46326F907E488AB.html";
  CSDGDialog* panel() const { return m_panel; }
  bool isReadOnly() const { return m_readOnly; }
  const SdgArray& sdgs() const { return m_sdgs; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnNew();
  afx_msg void OnDelete();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  // The command runs on the doc info as the described object, announced to nobody.
  void runOnDocInfo(bool isNew);
  OmxCompanyDocInfoPtr m_docInfo;
  CDlgAlign m_layout;
  SdgArray m_sdgs;
  DbManager* m_manager;
  bool m_readOnly;
  CSubDlgFrame m_frame;
  CSDGDialog* m_panel = nullptr;   // owned by the frame
};

// The opening from a doc info's "SDGs" cell.
void editCompanyDocInfoSdgsModal(ODBObject* docInfo, DbManager* manager, bool readOnly);
