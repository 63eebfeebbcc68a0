// The modal editor of one description (DESC): its XHTML in the description editor and,
// when offered, its TI. The TI is written while it is typed; the XHTML only on a valid OK.
#pragma once

#include "editors/text/NameFamilies.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/desceditctrl.h"
#include "platform/pavlet/dlgalign.h"

class DbManager;

class CXHtmlDescDlg : public CDialog {
 public:
  // The manager is not used; the description may be null (the editor then starts empty and
  // read-only, and OK stores nothing).
  CXHtmlDescDlg(ODBObject* description, bool readOnly, DbManager* manager, CWnd* parent, bool showTi);
  ~CXHtmlDescDlg() override;

  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/77D28B03B359AE46B1D92EF5D09B316F.html";
  CDescEditCtrl& editor() { return m_editor; }
  CEdit& tiField() { return m_ti; }
  const CString& xhtml() const { return m_xhtml; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void addLayoutRules(bool withTi);
  CString m_xhtml;
  DbManager* m_manager = nullptr;
  CDescEditCtrl m_editor;
  OmxDescriptionPtr m_description;
  bool m_readOnly;
  CDlgAlign m_layout;
  CTiStringEdit<OmxDescription> m_ti;
  bool m_showTi;
};

// The opening of a description from a field or panel: the dialog with the TI offered.
void editDescriptionModal(ODBObject* description, bool readOnly, DbManager* manager);
