// "New DiagLayer": the choice of the kind and the receiving container before a new diagnostic
// layer is made. The dialog makes no layer; "New..." makes and names a container at once.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"

class DbManager;

class CPreselectLocationDlg : public CDialog {
 public:
  // A kind of 0 leaves the choice to the author; a container name preselects the first container
  // whose short name begins with it (ignoring case).
  CPreselectLocationDlg(DbManager* manager, DbObjectClass layerType, LPCTSTR containerName, CWnd* parent);

  CComboBox m_typeCombo;
  CComboBox m_containerCombo;
  // After IDOK: one of 45 to 49, and the chosen container.
  DbObjectClass m_layerType;
  OmxDiagLayerContainerPtr m_container;
  CString m_containerName;
  DbManager* m_dbManager;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnNewContainer();
  afx_msg void OnSelchangeContainer();
  afx_msg void OnSelchangeLayerType();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void fillContainers();
  void selectContainerByPrefix(const CString& name);
  void applyOkRule();
};
