// The admin data page: the LANGUAGE and the four lists of an ADMIN-DATA (company doc infos,
// doc revisions and, for the current revision, its modifications and company revision infos).
#pragma once

#include "editors/DialogBases.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "platform/orvadb/omx.h"

class CAdminDataDialog : public CSubDialog {
  DECLARE_DYNAMIC(CAdminDataDialog)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/99E032123AC21249A5C9F2106CE6CD04.html";

  CAdminDataDialog(OmxAdminDataPtr adminData, DbManager* manager, bool readOnly);
  ~CAdminDataDialog() override;

  BOOL OnInitDialog() override;
  void enableControls(int) override {}
  // Shows another admin data; anything else leaves the page as it is.
  void setAdminData(ODBObject* object, bool readOnly);
  // The owner chain decides the arrangement; false while no owner is an ODX document.
  bool setupLayout(ODBObject* adminData);

  void onListSelection(ODBObject* object) override;
  void onNewCommand() override;
  void onDeleteCommand() override;

  int documentMode() const { return m_documentMode; }
  bool isSetUp() const { return m_setUp; }
  const OmxAdminDataPtr& adminData() const { return m_adminData; }
  CCompanyDocInfoControl& docInfoList() { return m_docInfos; }
  CDocRevisionControl& revisionList() { return m_revisions; }
  CModificationControl& modificationList() { return m_modifications; }
  CCompanyRevisionInfoControl& revisionInfoList() { return m_revisionInfos; }
  CEdit& languageField() { return m_language; }
  // The TOOL of a new revision.
  static CString newRevisionTool();

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  // The Language binding and the four lists with their columns, once.
  void setUpFields();
  void addArrangement();
  void fillLists();
  // The revision the two lower lists follow: the revision list's row.
  OmxDocRevisionPtr revisionOfRow(int row) const;
  void fillLowerLists(const OmxDocRevisionPtr& revision);
  void emptyLowerLists();
  void endEdits();
  void setListsReadOnly();
  // The list among the four that has the keyboard focus; -1 for none.
  int focusedList();

  OmxAdminDataPtr m_adminData;
  CLanguageStringEdit<OmxAdminData> m_language;
  CCompanyDocInfoControl m_docInfos;
  CDocRevisionControl m_revisions;
  CModificationControl m_modifications;
  CCompanyRevisionInfoControl m_revisionInfos;
  int m_documentMode = -1;
  DbManager* m_docManager;
  bool m_setUp = false;
};
