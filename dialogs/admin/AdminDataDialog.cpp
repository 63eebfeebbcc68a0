/*
 * Shows and edits the admin data of an element: its language, company doc infos and revisions,
 * with the modifications and company infos of one revision in two lower lists. The fields are set
 * up once, and only after an admin data inside an ODX document has been seen; until then the
 * commands do nothing. Selecting a revision refills the lower lists, and giving the dialog another
 * admin data empties and refills everything. New and delete act on the list that has the focus and
 * change the database objects rather than the rows.
 */
#include "dialogs/admin/AdminDataDialog.h"

#include <ctime>

#include "dialogs/admin/DocumentationPages.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "platform/bramkit/Version.h"


IMPLEMENT_DYNAMIC(CAdminDataDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CAdminDataDialog, CSubDialog)
  ON_WM_SIZE()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CAdminDataDialog::CAdminDataDialog(OmxAdminDataPtr adminData, DbManager* manager, bool readOnly)
    : m_adminData(std::move(adminData)), m_docManager(manager) {
  linkAdminDialogResources();
  // The parameter hides the member of the same name, hence the explicit this.
  this->readOnly = readOnly;
}

CAdminDataDialog::~CAdminDataDialog() {
  // Done first, so that the manager no longer knows this view while its lists are being emptied.
  if (m_manager) m_manager->unregisterView(this);
  // The lists have a window only if setUpFields ran, so each is checked before it is touched.
  if (m_revisions.GetSafeHwnd()) {
    m_revisions.endEdit(true);
    grid::removeAllRows(m_revisions);
  }
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_modifications), static_cast<CEditListControl*>(&m_revisionInfos)})
    if (list->GetSafeHwnd()) grid::removeAllRows(*list);
  m_language.store(nullptr);
}

CString CAdminDataDialog::newRevisionTool() {
  return CString(u"JQV Kelmot ") + CString(Bramkit::Version::getJqvVersionString().c_str());
}

// Returns false while no admin data inside an ODX document has been met. Once m_documentMode is 1
// it is not reset here, so later calls arrange the page whatever they are given.
bool CAdminDataDialog::setupLayout(ODBObject* adminData) {
  if (adminData && liesInOdxDocument(adminData->getParent())) m_documentMode = 1;
  if (m_documentMode == -1) return false;
  addArrangement();
  for (int id : {IDC_LANGUAGE_GROUP, IDC_LANGUAGE_EDIT, IDC_DOC_INFO_GROUP, IDC_DOC_INFO_LIST})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
  return true;
}

// The revisions top left, their two lists below side by side, the language and the doc infos on
// the right; every list fills its group. Heights follow the page, so the rules follow its size.
void CAdminDataDialog::addArrangement() {
  // OnSize comes here for each new size, so the old rules must go before the new ones are added.
  layout.DeleteAllItems();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  layout.AddItem(IDC_DOC_REVISION_GROUP, 0, AlignKind::LeftAtLeft, 8);
  layout.AddItem(IDC_DOC_REVISION_GROUP, 0, AlignKind::TopAtTop, 8);
  // With a width of 1000 this group gets 600 - 8 = 592 and spans 8 to 600; the language group then
  // starts at 608 and gets 400 - 16 = 384, ending at 992.
  layout.AddItem(IDC_DOC_REVISION_GROUP, 0, AlignKind::WidthPercent, 60, -8);
  // A fixed height worked out from the present client area, which is why the rules are rebuilt on
  // resizing. For a height of 600 it is 292: the group ends at 300 and the lower ones run from 308
  // to 592.
  layout.AddItem(IDC_DOC_REVISION_GROUP, 0, AlignKind::HeightFixed, 0, client.Height() / 2 - 8);
  layout.AddItem(IDC_MODIFICATION_GROUP, IDC_DOC_REVISION_GROUP, AlignKind::LeftAtLeft, 0);
  layout.AddItem(IDC_MODIFICATION_GROUP, IDC_DOC_REVISION_GROUP, AlignKind::TopAtBottom, 8);
  layout.AddItem(IDC_MODIFICATION_GROUP, IDC_DOC_REVISION_GROUP, AlignKind::WidthPercent, 50, 0);
  layout.AddItem(IDC_MODIFICATION_GROUP, 0, AlignKind::BottomAtBottom, -8);
  layout.AddItem(IDC_REVISION_INFO_GROUP, IDC_MODIFICATION_GROUP, AlignKind::LeftAtRight, 8);
  layout.AddItem(IDC_REVISION_INFO_GROUP, IDC_MODIFICATION_GROUP, AlignKind::TopAtTop, 0);
  // The lower pair shares the width of the revision group. Of 592, the modifications take 296 and
  // end at 304; this group starts at 312 and takes 296 - 8 = 288, ending at 600, flush with the
  // group above.
  layout.AddItem(IDC_REVISION_INFO_GROUP, IDC_DOC_REVISION_GROUP, AlignKind::WidthPercent, 50, -8);
  layout.AddItem(IDC_REVISION_INFO_GROUP, 0, AlignKind::BottomAtBottom, -8);
  layout.AddItem(IDC_LANGUAGE_GROUP, IDC_DOC_REVISION_GROUP, AlignKind::LeftAtRight, 8);
  layout.AddItem(IDC_LANGUAGE_GROUP, 0, AlignKind::TopAtTop, 8);
  layout.AddItem(IDC_LANGUAGE_GROUP, 0, AlignKind::WidthPercent, 40, -16);
  layout.AddItem(IDC_LANGUAGE_GROUP, 0, AlignKind::HeightFixed, 0, 52);
  layout.AddItem(IDC_DOC_INFO_GROUP, IDC_LANGUAGE_GROUP, AlignKind::LeftAtLeft, 0);
  layout.AddItem(IDC_DOC_INFO_GROUP, IDC_LANGUAGE_GROUP, AlignKind::TopAtBottom, 8);
  layout.AddItem(IDC_DOC_INFO_GROUP, IDC_LANGUAGE_GROUP, AlignKind::WidthOf, 0);
  layout.AddItem(IDC_DOC_INFO_GROUP, 0, AlignKind::BottomAtBottom, -8);
  const std::pair<int, int> inside[] = {{IDC_LANGUAGE_EDIT, IDC_LANGUAGE_GROUP},
                                        {IDC_DOC_INFO_LIST, IDC_DOC_INFO_GROUP},
                                        {IDC_DOC_REVISION_LIST, IDC_DOC_REVISION_GROUP},
                                        {IDC_MODIFICATION_LIST, IDC_MODIFICATION_GROUP},
                                        {IDC_REVISION_INFO_LIST, IDC_REVISION_INFO_GROUP}};
  for (const auto& [item, group] : inside) addFillGroupRules(layout, item, group);
}

// Runs once per dialog, since a control must not be subclassed a second time. The other methods
// use m_setUp to tell whether the lists may be touched.
void CAdminDataDialog::setUpFields() {
  if (m_setUp) return;
  m_setUp = true;
  m_language.SubclassDlgItem(IDC_LANGUAGE_EDIT, this);
  m_language.bindTyped(m_adminData.get(), nullptr, readOnly);
  DbManager* manager = m_docManager;
  m_docInfos.SubclassDlgItem(IDC_DOC_INFO_LIST, this);
  m_docInfos.init(manager, u"IDX_COMPANYDOCINFO_CTRL", eOmxClass_CompanyDocInfo);
  addEditorColumn(m_docInfos, u"DocLabel", new CDocLabelStringEdit<OmxCompanyDocInfo>);
  addEditorColumn(m_docInfos, u"CompanyData-Ref", new CCompanyDataRefRefCtrl<OmxCompanyDocInfo>);
  addEditorColumn(m_docInfos, u"TeamMember-Ref", new CTeamMemberRefRefCtrl<OmxCompanyDocInfo>);
  addEditorColumn(m_docInfos, u"SDGs", new CCompanyDocInfoSDGs<OmxCompanyDocInfo>);
  m_docInfos.finishColumnSetup();
  m_revisions.SubclassDlgItem(IDC_DOC_REVISION_LIST, this);
  m_revisions.init(manager, u"IDX_DOCREVISION_CTRL", eOmxClass_DocRevision);
  addEditorColumn(m_revisions, u"RevisionLabel", new CRevisionLabelStringEdit<OmxDocRevision>);
  addEditorColumn(m_revisions, u"State", new CStateStringEdit<OmxDocRevision>);
  addEditorColumn(m_revisions, u"Date", new CDateStringEdit<OmxDocRevision>);
  addEditorColumn(m_revisions, u"Tool", new CToolStringEdit<OmxDocRevision>);
  addEditorColumn(m_revisions, u"TeamMember-Ref", new CTeamMemberRefRefCtrl<OmxDocRevision>);
  m_revisions.finishColumnSetup();
  m_modifications.SubclassDlgItem(IDC_MODIFICATION_LIST, this);
  m_modifications.init(manager, u"IDX_MODIFICATION_CTRL", eOmxClass_Modification);
  addEditorColumn(m_modifications, u"Change", new CChangeStringEdit<OmxModification>);
  addEditorColumn(m_modifications, u"Reason", new CReasonStringEdit<OmxModification>);
  m_modifications.finishColumnSetup();
  m_revisionInfos.SubclassDlgItem(IDC_REVISION_INFO_LIST, this);
  m_revisionInfos.init(manager, u"IDX_COMPANYREVISIONINFO_CTRL", eOmxClass_CompanyRevisionInfo);
  addEditorColumn(m_revisionInfos, u"RevisionLabel", new CRevisionLabelStringEdit<OmxCompanyRevisionInfo>);
  addEditorColumn(m_revisionInfos, u"State", new CStateStringEdit<OmxCompanyRevisionInfo>);
  addEditorColumn(m_revisionInfos, u"CompanyData-Ref", new CCompanyDataRefRefCtrl<OmxCompanyRevisionInfo>);
  m_revisionInfos.finishColumnSetup();
}

// Gives an empty pointer for a negative row, such as when nothing is current, and before the list
// has a window.
OmxDocRevisionPtr CAdminDataDialog::revisionOfRow(int row) const {
  if (row < 0 || !m_revisions.GetSafeHwnd()) return {};
  return OmxDocRevisionPtr(m_revisions.getRowObject(row));
}

// An empty revision leaves the lists as they are. Callers that switch revisions must call
// emptyLowerLists first, or the old rows would remain.
void CAdminDataDialog::fillLowerLists(const OmxDocRevisionPtr& revision) {
  if (!m_setUp) return;
  if (revision) {
    m_modifications.fillFromParent(revision);
    m_revisionInfos.fillFromParent(revision);
  }
}

void CAdminDataDialog::emptyLowerLists() {
  if (!m_setUp) return;
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_modifications), static_cast<CEditListControl*>(&m_revisionInfos)}) {
    // The edit is ended before the rows go, so no cell editor is left open on a row that has been
    // removed.
    list->endEdit(true);
    grid::removeAllRows(*list);
  }
}

void CAdminDataDialog::fillLists() {
  m_docInfos.fillFromParent(m_adminData);
  m_revisions.fillFromParent(m_adminData);
  // The lower lists start with the revision in the first row, without waiting for a selection.
  fillLowerLists(revisionOfRow(0));
  setListsReadOnly();
}

void CAdminDataDialog::setListsReadOnly() {
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_docInfos), static_cast<CEditListControl*>(&m_revisions),
                                 static_cast<CEditListControl*>(&m_modifications),
                                 static_cast<CEditListControl*>(&m_revisionInfos)})
    list->setReadOnly(readOnly);
}

// Harmless before the set-up, so setAdminData can call it unconditionally.
void CAdminDataDialog::endEdits() {
  if (!m_setUp) return;
  for (CEditListControl* list : {static_cast<CEditListControl*>(&m_docInfos), static_cast<CEditListControl*>(&m_revisions),
                                 static_cast<CEditListControl*>(&m_modifications),
                                 static_cast<CEditListControl*>(&m_revisionInfos)})
    list->endEdit(true);
}

BOOL CAdminDataDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  if (m_docManager) setDbManager(m_docManager);
  // Leaving here keeps m_setUp false; setAdminData makes up for the set-up when it is given an
  // admin data that lies in a document.
  if (!setupLayout(m_adminData.object())) return FALSE;
  layout.AlignItems(this);
  // Setting up and filling are enclosed by this call and its counterpart with true. Nothing
  // between them may return early, or the second call would be missed.
  if (m_docManager) m_docManager->suspendNotifications(false);
  setUpFields();
  fillLists();
  if (m_docManager) m_docManager->suspendNotifications(true);
  return TRUE;
}

void CAdminDataDialog::setAdminData(ODBObject* object, bool readOnly) {
  this->readOnly = readOnly;
  // Open edits belong to the admin data shown so far, so they are ended before m_adminData
  // changes.
  endEdits();
  OmxAdminDataPtr adminData{ODBObjectPtr(object)};
  // Anything that is not an admin data leaves the present one on display, though the read-only
  // flag has been taken over by then.
  if (!adminData) return;
  const bool arranged = setupLayout(adminData.object());
  if (arranged) layout.AlignItems(this);
  if (m_setUp) {
    m_revisions.endEdit(true);
    // From the last row to the first, so the indices of the rows still to be deleted do not shift.
    for (int row = m_revisions.GetItemCount() - 1; row >= 0; --row) m_revisions.deleteRow(row, false);
    grid::removeAllRows(m_revisions);
    // Needed because fillLists does not clear them when the new admin data has no revision.
    emptyLowerLists();
  }
  m_adminData = adminData;
  // a page whose first admin data lay outside every document sets up its fields now
  if (!m_setUp) {
    if (!arranged) return;
    setUpFields();
  } else {
    // Takes back the read-only state left by the previous admin data before the field is bound
    // with the new one.
    m_language.SendMessage(EM_SETREADONLY, FALSE);
    m_language.bindTyped(m_adminData.get(), nullptr, readOnly);
  }
  // The other three lists were emptied above, before the admin data was exchanged.
  grid::removeAllRows(m_docInfos);
  fillLists();
}

// The object serves only to recognise the selection of a revision; the one displayed is read from
// the current row of the revision list.
void CAdminDataDialog::onListSelection(ODBObject* object) {
  if (!object || object->getClassId() != eOmxClass_DocRevision || !m_setUp) return;
  emptyLowerLists();
  fillLowerLists(revisionOfRow(m_revisions.getCurrentRow()));
}

// The index is the position in this array, and the switches in onNewCommand and onDeleteCommand
// depend on that order. -1 means no list has the focus and leads to their default branch.
int CAdminDataDialog::focusedList() {
  if (!m_setUp) return -1;
  CEditListControl* lists[] = {&m_docInfos, &m_revisions, &m_modifications, &m_revisionInfos};
  for (int i = 0; i < 4; ++i)
    if (listHasFocus(*lists[i])) return i;
  return -1;
}

void CAdminDataDialog::onNewCommand() {
  if (!m_setUp) return;
  m_docInfos.endEdit(true);
  m_revisions.endEdit(true);
  if (readOnly || isReadOnlyView() || !m_adminData) return;
  switch (focusedList()) {
    case 0:
      m_adminData->appendCompanyDocInfos();
      break;
    case 1: {
      OmxDocRevisionPtr revision = m_adminData->appendDocRevisions();
      // The database may refuse the revision (read-only, closed): then there is none to fill.
      if (!revision) break;
      revision->setTool(newRevisionTool());
      // An empty time stamp is not stored; the revision then keeps no date from here.
      const CString date = localTimeStamp();
      if (!date.IsEmpty()) revision->setDate(date);
      break;
    }
    // Modifications and company revision infos hang on the revision in the current row of the
    // upper list; without a current row nothing is added.
    case 2:
      if (OmxDocRevisionPtr revision = revisionOfRow(m_revisions.getCurrentRow())) revision->appendModifications();
      break;
    case 3:
      if (OmxDocRevisionPtr revision = revisionOfRow(m_revisions.getCurrentRow())) revision->appendCompanyRevisionInfos();
      break;
    default:
      break;
  }
}

void CAdminDataDialog::onDeleteCommand() {
  if (!m_setUp) return;
  m_docInfos.endEdit(true);
  m_revisions.endEdit(true);
  if (readOnly || isReadOnlyView() || !m_adminData) return;
  switch (focusedList()) {
    case 0:
      // The selection is gathered into a list of pointers before the loop starts, so rows
      // vanishing during the removal do not disturb it.
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_docInfos)) m_adminData->removeCompanyDocInfos(o.get());
      break;
    case 1:
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_revisions)) {
        // The lower lists may show children of the revision about to go, so they are emptied
        // first.
        emptyLowerLists();
        m_adminData->removeDocRevisions(o.get());
      }
      break;
    case 2:
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_modifications))
        if (OmxDocRevisionPtr owner{ODBObjectPtr(o->getParent())}) owner->removeModifications(o.get());
      break;
    case 3:
      for (const ODBObjectPtr& o : selectedObjectsAscending(m_revisionInfos))
        if (OmxDocRevisionPtr owner{ODBObjectPtr(o->getParent())}) owner->removeCompanyRevisionInfos(o.get());
      break;
    default:
      break;
  }
}

void CAdminDataDialog::OnSize(UINT type, int cx, int cy) {
  CSubDialog::OnSize(type, cx, cy);
  // Sizes also arrive before the page has been arranged; there is nothing to align until
  // setupLayout has succeeded.
  if (m_documentMode != 1) return;
  addArrangement();
  layout.AlignItems(this);
}

BOOL CAdminDataDialog::OnHelpInfo(HELPINFO*) {
  // The help service may be unset; the request counts as handled either way.
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return TRUE;
}
