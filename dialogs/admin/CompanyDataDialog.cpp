/*
 * Shows a documented element's company datas in one list and, for one of them, its team members
 * and related docs in two lower lists. The lists are set up in OnInitDialog, or in setCompanyDatas
 * if no element was there earlier, and m_setUp keeps the commands off them until then. The
 * companies come from an array held by pointer; the lower lists are filled from the first or
 * current company row. New and Delete act on whichever list has the focus, after open edits are
 * ended and the read-only state is checked. Each list maps a cell's column to the object that its
 * editor works on.
 */
#include "dialogs/admin/CompanyDataDialog.h"

#include "appconfig/settings.h"
#include "dialogs/admin/DocumentationPages.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/ShortName.h"
#include "editors/list/ListEdit.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "panels/PanelListColumns.h"
#include "platform/orvadb/meta.h"

namespace {

// The kinds that own company datas, in the order they are tested: layers first.
constexpr DbObjectClass kCompanyOwners[] = {eOmxClass_DiagLayer, eOmxClass_ComparamSpec, eOmxClass_Flash, eOmxClass_VehicleInfoSpec, eOmxClass_MultipleEcuJobSpec, eOmxClass_Catalog, eOmxClass_DiagLayerContainer, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary, eOmxClass_ComparamSubset, eOmxClass_BaseVariant, eOmxClass_EcuSharedData, eOmxClass_EcuVariant, eOmxClass_FunctionalGroup, eOmxClass_Protocol, eOmxClass_OdxCategory};

// Diag layers match through isA, so classes derived from them count too; the other kinds must
// match by exact class id. A null element owns nothing, which lets callers pass a parent or a
// described object unchecked.
bool ownsCompanyDatas(const ODBObject* element) {
  if (!element) return false;
  if (element->isA(eOmxClass_DiagLayer)) return true;
  for (DbObjectClass c : kCompanyOwners)
    if (element->getClassId() == c) return true;
  return false;
}

// Finds the member by its item class rather than by name, and only accepts a list, so the result
// can be used to create a further entry. The element must not be null; the result is null when its
// class has no such list.
const orvadb::MemberMeta* companyDataMember(const ODBObject* element) {
  const orvadb::ClassMeta* company = orvadb::classMeta(eOmxClass_CompanyData);
  for (const orvadb::MemberMeta* m : element->getClassMeta()->objectMembers)
    if (m->itemClass == company && m->kind == orvadb::MemberKind::List) return m;
  return nullptr;
}

// A named element's long name (columns 1, 2) and description (column 3).
ODBObjectPtr namedCell(ODBObject* rowObject, int column) {
  // Columns 1 and 2 both lead to the long name because one edits its content and the other its TI.
  // Column 0 and those from 4 on edit the row object itself, which is also the answer for an
  // object that isn't a named one.
  auto* named = omxCast<OmxNamedObject>(rowObject);
  if (!named) return ODBObjectPtr(rowObject);
  if (column == 1 || column == 2) return named->getLongName();
  if (column == 3) return named->getDescription();
  return ODBObjectPtr(rowObject);
}

}  // namespace

ODBObject* companyDataOwner(ODBObject* element) { return ownsCompanyDatas(element) ? element : nullptr; }

// Does nothing unless the user setting is exactly 1, so a new company data otherwise stays as it
// was created. A null company is accepted, which covers a creation that gave no object.
void prefillCompanyData(const OmxCompanyDataPtr& company) {
  if (!company || getUserInfoCompanyAsDefault() != 1) return;
  CString configured = getUserInfoCompanyShortName(), valid;
  CJQVShortname checker;
  // The configured short name goes through the checker first, and its result is what gets stored;
  // the long name is taken over as configured.
  company->setShortName(checker.makeValidShortName(valid, configured).GetString());
  company->getOrCreateLongName()->setContent(getUserInfoCompanyName().GetString());
}

// Copies the user's own details under the same setting as the company prefill. The null test lets
// onNewCommand hand over the result of appendTeamMembers directly.
void prefillTeamMember(const OmxTeamMemberPtr& member) {
  if (!member || getUserInfoCompanyAsDefault() != 1) return;
  member->setShortName(getUserInfoUserShortName().GetString());
  member->getOrCreateLongName()->setContent(getUserInfoUserName().GetString());
  member->setDepartment(getUserInfoDepartment().GetString());
  member->setAddress(getUserInfoAddress().GetString());
  member->setZip(getUserInfoZip().GetString());
  member->setCity(getUserInfoCity().GetString());
  member->setPhone(getUserInfoPhone().GetString());
  member->setFax(getUserInfoFax().GetString());
  member->setEmail(getUserInfoEmail().GetString());
  member->setHomepage(getUserInfoHomepage().GetString());
}

// ---- lists

void CompanyDataListControl::fillFromCompanyDatas(const CompanyDataArray* companyDatas) {
  if (!companyDatas) return;
  // Only the pointer is kept, and onReload reads the array again through it, so the array must
  // live until another one is set or the list is gone.
  m_companyDatas = companyDatas;
  grid::removeAllRows(*this);
  for (INT_PTR i = 0; i < companyDatas->GetSize(); ++i) setRowForObject((*companyDatas)[i].object(), 1, nullptr, true);
}

// Rebuilds the rows from the array instead of from a parent object, since the company datas shown
// need not share one. While refillOff is set the rows stay as they are; without an array the list
// ends up empty.
void CompanyDataListControl::onReload() {
  if (refillOff) return;
  grid::removeAllRows(*this);
  if (m_companyDatas) fillFromCompanyDatas(m_companyDatas);
}

ODBObjectPtr CompanyDataListControl::getCellObject(ODBObject* rowObject, int column) { return namedCell(rowObject, column); }

ODBObjectPtr CCompanyTeamMemberList::getCellObject(ODBObject* rowObject, int column) { return namedCell(rowObject, column); }

// Follows the column order of setUpLists: 0 is the doc's own description, 2 and 3 the XDOC's long
// name for text and TI, 4 its description, and 1 and 5 to 10 the XDOC itself. Without an XDOC
// those columns get an empty pointer, so there is nothing for them to edit.
ODBObjectPtr CCompanyRelatedDocList::getCellObject(ODBObject* rowObject, int column) {
  OmxRelatedDocPtr doc{ODBObjectPtr(rowObject)};
  if (!doc) return ODBObjectPtr(rowObject);
  if (column == 0) return doc->getDescription();
  OmxXdocPtr xdoc = doc->getXdoc();
  if (!xdoc) return {};
  if (column == 2 || column == 3) return xdoc->getLongName();
  if (column == 4) return xdoc->getDescription();
  return xdoc;
}

// ---- the page

IMPLEMENT_DYNAMIC(CCompanyDataDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CCompanyDataDialog, CSubDialog)
  ON_WM_SIZE()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCompanyDataDialog::CCompanyDataDialog(const CompanyDataArray* companyDatas, DbManager* manager, bool readOnly)
    : m_companyDatas(companyDatas), m_docManager(manager) {
  linkAdminDialogResources();
  // The parameter hides the inherited member of the same name, so this-> is needed to reach the
  // member.
  this->readOnly = readOnly;
}

CCompanyDataDialog::~CCompanyDataDialog() {
  // m_manager is the inherited pointer, separate from the constructor's m_docManager, and may be
  // null if the page was never attached to a manager.
  if (m_manager) m_manager->unregisterView(this);
}

// Returns true only when an arrangement was made, and callers align the controls only then. The
// mode starts at -1 and becomes 1 for an element inside an ODX document; OnSize reads it later to
// decide whether there is anything to arrange.
bool CCompanyDataDialog::setupLayout(ODBObject* element) {
  if (liesInOdxDocument(element)) m_documentMode = 1;
  if (m_documentMode == -1) return false;
  addArrangement();
  for (int id : {IDC_RELATED_DOC_GROUP, IDC_RELATED_DOC_LIST})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
  return true;
}

void CCompanyDataDialog::addArrangement() {
  // The rules are rebuilt on each call, so the old ones must go first or they would pile up with
  // every resize. Without a window there is no client area to measure, and the layout stays empty.
  layout.DeleteAllItems();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  layout.AddItem(IDC_COMPANY_GROUP, 0, AlignKind::LeftAtLeft, 8);
  layout.AddItem(IDC_COMPANY_GROUP, 0, AlignKind::TopAtTop, 8);
  // The 35 and 65 percent widths together take the full client width, so the offsets -16 and -8
  // give back the 24 used by the left margin, the gap between the groups and the right margin, 8
  // each.
  layout.AddItem(IDC_COMPANY_GROUP, 0, AlignKind::WidthPercent, 35, -16);
  layout.AddItem(IDC_COMPANY_GROUP, 0, AlignKind::BottomAtBottom, -8);
  layout.AddItem(IDC_TEAM_MEMBER_GROUP, IDC_COMPANY_GROUP, AlignKind::LeftAtRight, 8);
  layout.AddItem(IDC_TEAM_MEMBER_GROUP, IDC_COMPANY_GROUP, AlignKind::TopAtTop, 0);
  layout.AddItem(IDC_TEAM_MEMBER_GROUP, 0, AlignKind::WidthPercent, 65, -8);
  // This height is a number worked out from the present client area, not a rule that follows it: a
  // client 600 high gives 292. That is why OnSize has to build the arrangement again and not just
  // realign it.
  layout.AddItem(IDC_TEAM_MEMBER_GROUP, 0, AlignKind::HeightFixed, 0, client.Height() / 2 - 8);
  layout.AddItem(IDC_RELATED_DOC_GROUP, IDC_TEAM_MEMBER_GROUP, AlignKind::LeftAtLeft, 0);
  layout.AddItem(IDC_RELATED_DOC_GROUP, IDC_TEAM_MEMBER_GROUP, AlignKind::TopAtBottom, 8);
  layout.AddItem(IDC_RELATED_DOC_GROUP, IDC_TEAM_MEMBER_GROUP, AlignKind::WidthOf, 0);
  layout.AddItem(IDC_RELATED_DOC_GROUP, 0, AlignKind::BottomAtBottom, -8);
  const std::pair<int, int> inside[] = {{IDC_COMPANY_LIST, IDC_COMPANY_GROUP},
                                        {IDC_TEAM_MEMBER_LIST, IDC_TEAM_MEMBER_GROUP},
                                        {IDC_RELATED_DOC_LIST, IDC_RELATED_DOC_GROUP}};
  for (const auto& [item, group] : inside) addFillGroupRules(layout, item, group);
}

// Must run once per page, since it attaches the list objects to the dialog's controls; callers
// test m_setUp for that. For each list the order is attach, init, add columns, finish. The order
// of the columns is a contract: the getCellObject methods, the column numbers given to the
// description editors and kHomepageColumn all count them from 0.
void CCompanyDataDialog::setUpLists() {
  m_setUp = true;
  DbManager* manager = m_docManager;
  const bool ravelle = isRavelleRuleSet();
  m_companies.SubclassDlgItem(IDC_COMPANY_LIST, this);
  m_companies.init(manager, u"IDX_COMPANYDATA_CTRL_1", eOmxClass_CompanyData);
  addEditorColumn(m_companies, u"ShortName", new CShortNameStringEdit<OmxCompanyData>);
  addEditorColumn(m_companies, u"LongName", new CContentStringEdit<OmxText>);
  addEditorColumn(m_companies, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, false, ravelle);
  // The 3 is this column's own index and must move with it, as must the 3 in namedCell.
  addEditorColumn(m_companies, u"Description", new CDescriptionEditDlg(&m_companies, 3, readOnly, manager));
  addEditorColumn(m_companies, u"Roles", new CCompanyRolesStringEdit<OmxCompanyData>);
  m_companies.finishColumnSetup();
  m_teamMembers.SubclassDlgItem(IDC_TEAM_MEMBER_LIST, this);
  m_teamMembers.init(manager, u"IDX_TEAMMEMBER_CTRL", eOmxClass_TeamMember);
  addEditorColumn(m_teamMembers, u"ShortName", new CShortNameStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"LongName", new CContentStringEdit<OmxText>);
  addEditorColumn(m_teamMembers, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, false, ravelle);
  addEditorColumn(m_teamMembers, u"Description", new CDescriptionEditDlg(&m_teamMembers, 3, readOnly, manager));
  addEditorColumn(m_teamMembers, u"Roles", new CRolesStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Department", new CDepartmentStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Address", new CAddressStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Zip", new CZipStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"City", new CCityStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Phone", new CPhoneStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Fax", new CFaxStringEdit<OmxTeamMember>);
  addEditorColumn(m_teamMembers, u"Email", new CEmailStringEdit<OmxTeamMember>);
  // Thirteenth column, so index 12, the value of kHomepageColumn; a column added before it means
  // changing that constant.
  addEditorColumn(m_teamMembers, u"Homepage", new CHomepageStringEdit<OmxTeamMember>);
  m_teamMembers.finishColumnSetup();
  m_relatedDocs.SubclassDlgItem(IDC_RELATED_DOC_LIST, this);
  m_relatedDocs.init(manager, u"IDX_RELATEDDOC_CTRL", eOmxClass_RelatedDoc);
  // Description comes first in this list, so its editor gets column 0 and not 3 as in the other
  // two.
  addEditorColumn(m_relatedDocs, u"Description", new CDescriptionEditDlg(&m_relatedDocs, 0, readOnly, manager));
  addEditorColumn(m_relatedDocs, u"X-Doc ShortName", new CShortNameStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc LongName", new CContentStringEdit<OmxText>);
  addEditorColumn(m_relatedDocs, u"X-Doc TI", new CTiStringEdit<OmxText>);
  addEditorColumn(m_relatedDocs, u"X-Doc Desc", new CContentStringEdit<OmxDescription>);
  addEditorColumn(m_relatedDocs, u"X-Doc Number", new CNumberStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc State", new CStateStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc Date", new CDateStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc Publisher", new CPublisherStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc Url", new CUrlStringEdit<OmxXdoc>);
  addEditorColumn(m_relatedDocs, u"X-Doc Position", new CPositionStringEdit<OmxXdoc>);
  m_relatedDocs.finishColumnSetup();
}

OmxCompanyDataPtr CCompanyDataDialog::currentCompany() const {
  const int row = m_companies.getCurrentRow();
  return row >= 0 ? OmxCompanyDataPtr(m_companies.getRowObject(row)) : OmxCompanyDataPtr();
}

// The first row's company data at a fill, the current row's afterwards.
void CCompanyDataDialog::fillLowerLists() {
  // Right after a fill there may be no current row (-1), and row 0 then stands in. With an empty
  // company list, 0 > 0 fails, the company is null and the method returns without touching the
  // lower lists, so callers that replace rows must empty those lists beforehand.
  const int row = m_companies.getCurrentRow() >= 0 ? m_companies.getCurrentRow() : 0;
  OmxCompanyDataPtr company = m_companies.GetItemCount() > row ? OmxCompanyDataPtr(m_companies.getRowObject(row))
                                                                 : OmxCompanyDataPtr();
  if (!company) return;
  m_teamMembers.fillFromParent(company);
  // A company without specific info leaves the related docs list as it was, which again relies on
  // it having been emptied.
  if (OmxCompanySpecificInfoPtr info = company->getCompanySpecificInfo()) m_relatedDocs.fillFromParent(info);
}

// Ends the edits in a list before its rows go, so no cell editor is left open on a removed row.
// The company list's edit is ended as well, though its rows stay.
void CCompanyDataDialog::emptyLowerLists() {
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_teamMembers), static_cast<CEditListControl*>(&m_relatedDocs)}) {
    list->endEdit(true);
    m_companies.endEdit(true);
    grid::removeAllRows(*list);
  }
}

void CCompanyDataDialog::endEdits() {
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_teamMembers), static_cast<CEditListControl*>(&m_companies),
                                 static_cast<CEditListControl*>(&m_relatedDocs)})
    list->endEdit(true);
}

void CCompanyDataDialog::setListsReadOnly() {
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_teamMembers), static_cast<CEditListControl*>(&m_companies),
                                 static_cast<CEditListControl*>(&m_relatedDocs)})
    list->setReadOnly(readOnly);
}

BOOL CCompanyDataDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  if (m_docManager) setDbManager(m_docManager);
  ODBObjectPtr element = m_docManager ? m_docManager->getDescriptionObject() : ODBObjectPtr();
  // The described object comes first; the item of the ECU view is the fallback. With neither, the
  // page stays without lists and setCompanyDatas sets them up when an element arrives.
  if (!element && m_docManager)
    if (CItemInfo* item = m_docManager->getEcuViewItem()) element = ODBObjectPtr(item->getObject());
  if (!element) return FALSE;
  if (setupLayout(element.get())) layout.AlignItems(this);
  // Set-up and first fill run between the two suspendNotifications calls. The early return above
  // comes before the pair; a return added between them would skip the second call.
  if (m_docManager) m_docManager->suspendNotifications(false);
  setUpLists();
  m_companies.fillFromCompanyDatas(m_companyDatas);
  fillLowerLists();
  setListsReadOnly();
  if (m_documentMode == 1) m_teamMembers.setColumnHidden(kHomepageColumn, true);
  if (m_docManager) m_docManager->suspendNotifications(true);
  return TRUE;
}

void CCompanyDataDialog::setCompanyDatas(const CompanyDataArray* companyDatas, bool readOnly) {
  this->readOnly = readOnly;
  // Open edits belong to the old rows and are ended before anything is replaced. Before set-up the
  // list objects have no controls yet, hence the test.
  if (m_setUp) endEdits();
  ODBObjectPtr element = m_manager ? m_manager->getDescriptionObject() : ODBObjectPtr();
  if (!element) return;
  if (setupLayout(element.get())) layout.AlignItems(this);
  // a page made while nothing was documented sets up its lists now
  if (!m_setUp) setUpLists();
  if (m_documentMode == 1) m_teamMembers.setColumnHidden(kHomepageColumn, true);
  // Has to come before fillLowerLists, which clears nothing itself: a new array without companies
  // would otherwise leave the former company's members on show.
  emptyLowerLists();
  m_companyDatas = companyDatas;
  m_companies.fillFromCompanyDatas(companyDatas);
  fillLowerLists();
  setListsReadOnly();
}

void CCompanyDataDialog::onListSelection(ODBObject* object) {
  // The class test lets only company selections through, so picking a team member or related doc
  // doesn't refill the very list it was picked in. The object serves just for this test; the
  // company shown is that of the current row.
  if (!m_setUp || !object || object->getClassId() != eOmxClass_CompanyData) return;
  grid::removeAllRows(m_teamMembers);
  OmxCompanyDataPtr company = currentCompany();
  if (company) m_teamMembers.fillFromParent(company);
  grid::removeAllRows(m_relatedDocs);
  if (company)
    if (OmxCompanySpecificInfoPtr info = company->getCompanySpecificInfo()) m_relatedDocs.fillFromParent(info);
}

// Gives the numbers that the New and Delete switches use: 0 team members, 1 related docs, 2
// companies, and -1 for no focus in them, which makes both commands do nothing.
int CCompanyDataDialog::focusedList() {
  if (!m_setUp) return -1;
  if (listHasFocus(m_teamMembers)) return 0;
  if (listHasFocus(m_relatedDocs)) return 1;
  if (listHasFocus(m_companies)) return 2;
  return -1;
}

void CCompanyDataDialog::onNewCommand() {
  if (!m_setUp) return;
  // Edits are ended before the read-only test and before the model changes, so this happens even
  // when the command then does nothing.
  endEdits();
  if (readOnly || isReadOnlyView()) return;
  switch (focusedList()) {
    case 0:
      if (OmxCompanyDataPtr company = currentCompany()) prefillTeamMember(company->appendTeamMembers());
      break;
    case 1:
      // A related doc hangs on the company's specific info, not on the company. Without that info
      // nothing is added, and none is created here.
      if (OmxCompanyDataPtr company = currentCompany())
        if (OmxCompanySpecificInfoPtr info = company->getCompanySpecificInfo()) info->appendRelatedDocs();
      break;
    case 2: {
      // The lower lists still show the previous company's entries, so they are cleared before the
      // new one is created. The owner is the documented element itself, and nothing is created if
      // it isn't an owning kind or has no list member for company datas.
      emptyLowerLists();
      ODBObjectPtr element = m_manager ? m_manager->getDescriptionObject() : ODBObjectPtr();
      ODBObject* owner = companyDataOwner(element.get());
      const orvadb::MemberMeta* member = owner ? companyDataMember(owner) : nullptr;
      if (!member) break;
      prefillCompanyData(OmxCompanyDataPtr(orvadb::createObject(owner, member, eOmxClass_CompanyData)));
      break;
    }
    default:
      break;
  }
}

void CCompanyDataDialog::onDeleteCommand() {
  if (!m_setUp) return;
  endEdits();
  if (readOnly || isReadOnlyView()) return;
  switch (focusedList()) {
    case 0:
      // The selection is gathered as a separate collection before the first removal, so rows that
      // vanish meanwhile don't disturb the loop. Each object is removed through its own parent,
      // not through the current company.
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_teamMembers))
        if (OmxCompanyDataPtr owner{ODBObjectPtr(o->getParent())}) owner->removeTeamMembers(o.get());
      break;
    case 1:
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_relatedDocs))
        if (OmxCompanySpecificInfoPtr owner{ODBObjectPtr(o->getParent())}) owner->removeRelatedDocs(o.get());
      break;
    case 2: {
      // Taken before the lower lists are emptied and held by smart pointers, so the selected
      // objects stay reachable while the loop removes them. Each one's class and its parent's kind
      // are tested again before removal.
      const std::vector<ODBObjectPtr> companies = selectedObjectsAscending(m_companies);
      emptyLowerLists();
      for (const ODBObjectPtr& o : companies)
        if (o->getClassId() == eOmxClass_CompanyData && ownsCompanyDatas(o->getParent())) orvadb::removeObject(o.get());
      // a removed row's successor refilled the lists; with none left they would show removed members
      if (m_companies.GetItemCount() == 0) emptyLowerLists();
      break;
    }
    default:
      break;
  }
}

void CCompanyDataDialog::OnSize(UINT type, int cx, int cy) {
  CSubDialog::OnSize(type, cx, cy);
  // Size messages can arrive before OnInitDialog has chosen an arrangement; the mode is still -1
  // then and there is nothing to align.
  if (m_documentMode != 1) return;
  addArrangement();
  layout.AlignItems(this);
}

BOOL CCompanyDataDialog::OnHelpInfo(HELPINFO*) {
  // The help service is an optional hook, so it is tested before the call. The message counts as
  // handled either way and isn't passed to the base class.
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return TRUE;
}
