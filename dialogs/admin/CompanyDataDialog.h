// The company data page: the COMPANY-DATAs collected for the documented element, the TEAM-MEMBERs
// of the current one and the RELATED-DOCs of its company-specific info.
#pragma once

#include "dialogs/admin/DocumentationCollector.h"
#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "platform/orvadb/omx.h"

// The company datas of the window's array (not of one parent), refilled from it after undo.
class CompanyDataListControl : public CEditListControl {
 public:
  void fillFromCompanyDatas(const CompanyDataArray* companyDatas);
  void onReload() override;
  ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
  bool refillOff = false;

 private:
  const CompanyDataArray* m_companyDatas = nullptr;
};

// Columns 1 to 3 edit the team member's long name and description.
class CCompanyTeamMemberList : public CTeamMemberControl {
 public:
  ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};
// Column 0 edits the related doc's description, the others its XDOC.
class CCompanyRelatedDocList : public CRelatedDocControl {
 public:
  ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override;
};

class CCompanyDataDialog : public CSubDialog {
  DECLARE_DYNAMIC(CCompanyDataDialog)
 public:
  static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/2DAC94D83482954296AF099F49D36A5F.html";
  static constexpr int kHomepageColumn = 12;

  CCompanyDataDialog(const CompanyDataArray* companyDatas, DbManager* manager, bool readOnly);
  ~CCompanyDataDialog() override;

  BOOL OnInitDialog() override;
  void enableControls(int) override {}
  void setCompanyDatas(const CompanyDataArray* companyDatas, bool readOnly);
  // The owner chain of the documented element decides the arrangement.
  bool setupLayout(ODBObject* element);

  void onListSelection(ODBObject* object) override;
  void onNewCommand() override;
  void onDeleteCommand() override;

  int documentMode() const { return m_documentMode; }
  bool isSetUp() const { return m_setUp; }
  CompanyDataListControl& companyList() { return m_companies; }
  CCompanyTeamMemberList& teamMemberList() { return m_teamMembers; }
  CCompanyRelatedDocList& relatedDocList() { return m_relatedDocs; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void addArrangement();
  void setUpLists();
  void fillLowerLists();
  void emptyLowerLists();
  void endEdits();
  void setListsReadOnly();
  OmxCompanyDataPtr currentCompany() const;
  int focusedList();

  const CompanyDataArray* m_companyDatas;
  CompanyDataListControl m_companies;
  CCompanyTeamMemberList m_teamMembers;
  CCompanyRelatedDocList m_relatedDocs;
  int m_documentMode = -1;
  DbManager* m_docManager;
  bool m_setUp = false;
};

// The owner a new company data goes to for a documented element; null when it owns none.
ODBObject* companyDataOwner(ODBObject* element);
// A new company data or team member pre-filled from the user information, when it is asked for.
void prefillCompanyData(const OmxCompanyDataPtr& company);
void prefillTeamMember(const OmxTeamMemberPtr& member);
