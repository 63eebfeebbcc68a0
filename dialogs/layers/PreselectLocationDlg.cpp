/*
 * Lets the user choose a layer kind and a receiving container and leaves the result in m_layerType
 * and m_container for the caller. OnInitDialog fills both combos and applies the preset values;
 * after that the selection handlers keep the two members in step with the combos and end in
 * applyOkRule, which allows OK only while both are set. OnNewContainer appends, names and commits
 * a container straight away, then selects it through the same path as a click. Cancelling the
 * naming rolls the database back to a mark taken before the container was appended.
 */
#include "dialogs/layers/PreselectLocationDlg.h"

#include <string_view>

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "navigators/LocationDialogs.h"
#include "panels/PanelFunctions.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"
#include "refselect/resources/resource.h"

namespace {

struct LayerKind {
  const char16_t* text;
  DbObjectClass cls;
};
// The class travels as the entry's item data, so the order of the entries in the combo does not
// matter. A kind missing from this table is turned down as a preset by OnInitDialog.
constexpr LayerKind kKinds[] = {
    {u"Protocol", eOmxClass_Protocol}, {u"FunctionalGroup", eOmxClass_FunctionalGroup}, {u"EcuSharedData", eOmxClass_EcuSharedData}, {u"BaseVariant", eOmxClass_BaseVariant}, {u"EcuVariant", eOmxClass_EcuVariant},
};

bool nameTakenByAnother(OmxKelmotDb& root, ODBObject* created) {
  // The new container is already in the root's list when this runs, so it is left out by identity;
  // otherwise it would always clash with its own name.
  const MString name = created->getShortName();
  for (uint32_t i = 0; i < root.getDiagLayerContainersCount(); ++i)
    if (OmxDiagLayerContainerPtr c = root.getDiagLayerContainers(i); c && c.get() != created && c->getShortName() == name)
      return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPreselectLocationDlg, CDialog)
  ON_BN_CLICKED(IDC_PRESELECT_NEW_CONTAINER, OnNewContainer)
  ON_CBN_SELCHANGE(IDC_PRESELECT_CONTAINER, OnSelchangeContainer)
  ON_CBN_SELCHANGE(IDC_PRESELECT_LAYER_TYPE, OnSelchangeLayerType)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CPreselectLocationDlg::CPreselectLocationDlg(DbManager* manager, DbObjectClass layerType, LPCTSTR containerName,
                                             CWnd* parent)
    : CDialog(IDD_PRESELECT_LOCATION, parent),
      m_layerType(layerType),
      m_containerName(containerName ? containerName : u""),
      m_dbManager(manager) {
  linkLayerResources();
}

void CPreselectLocationDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRESELECT_LAYER_TYPE, m_typeCombo);
  DDX_Control(dx, IDC_PRESELECT_CONTAINER, m_containerCombo);
}

BOOL CPreselectLocationDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the combos. They cannot be filled before it.
  CDialog::OnInitDialog();
  // AddString returns the place the entry really got, so text and class stay together even in a
  // sorted combo.
  for (const LayerKind& kind : kKinds) m_typeCombo.SetItemData(m_typeCombo.AddString(kind.text), kind.cls);
  fillContainers();
  OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
  // With a single container there is nothing to choose, so it is preset. Setting the selection by
  // code sends no message, hence m_container is set by hand as well.
  if (root && root->getDiagLayerContainersCount() == 1) {
    m_container = root->getDiagLayerContainers(0);
    m_containerCombo.SetCurSel(0);
  }
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kelmot::refselect::IDI_PROGRAM))) SetIcon(icon, FALSE);
  applyOkRule();
  if (m_layerType) {
    int at = -1;
    for (int i = 0; i < m_typeCombo.GetCount() && at < 0; ++i)
      if (m_typeCombo.GetItemData(i) == m_layerType) at = i;
    if (at >= 0) {
      // A kind handed over by the caller is fixed: the combo shows it but cannot be changed.
      m_typeCombo.SetCurSel(at);
      m_typeCombo.EnableWindow(FALSE);
    } else {
      // A kind the list does not offer is no choice: OK waits for one of the five.
      m_layerType = 0;
      applyOkRule();
    }
    if (!m_containerName.IsEmpty()) selectContainerByPrefix(m_containerName);
  }
  return TRUE;
}

void CPreselectLocationDlg::fillContainers() {
  // This also clears the combo's selection but leaves m_container alone, so a caller has to select
  // an entry again afterwards.
  m_containerCombo.ResetContent();
  OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root) return;
  for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
    if (OmxDiagLayerContainerPtr c = root->getDiagLayerContainers(i))
      m_containerCombo.AddString(CString(c->getShortName()));
}

void CPreselectLocationDlg::selectContainerByPrefix(const CString& name) {
  // FindString compares beginnings, ignores case and, from -1, searches from the top. For "Body",
  // an entry "BodyControl" listed before "Body" is the one found.
  const int at = m_containerCombo.FindString(-1, name);
  if (at < 0) return;
  m_containerCombo.SetCurSel(at);
  // SetCurSel does not send CBN_SELCHANGE, so the handler is called directly to update m_container
  // and the OK button.
  OnSelchangeContainer();
}

void CPreselectLocationDlg::applyOkRule() {
  // A kind of 0 stands for none chosen, so a container alone does not enable OK.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_layerType != 0 && m_container ? TRUE : FALSE);
}

void CPreselectLocationDlg::OnSelchangeLayerType() {
  const int at = m_typeCombo.GetCurSel();
  if (at >= 0) m_layerType = static_cast<DbObjectClass>(m_typeCombo.GetItemData(at));
  applyOkRule();
}

void CPreselectLocationDlg::OnSelchangeContainer() {
  // The container is found by its name, not by the combo index, since fillContainers skips null
  // entries: for A, null, B, combo entry 1 is B, but index 1 of the root is null. With nothing
  // selected the text stays empty, m_container becomes null and OK is disabled.
  CString text;
  if (const int at = m_containerCombo.GetCurSel(); at >= 0) m_containerCombo.GetLBText(at, text);
  OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
  m_container = !text.IsEmpty() && root
                    ? root->findDiagLayerContainers(std::u16string_view(text.GetString(), text.GetLength()))
                    : OmxDiagLayerContainerPtr();
  applyOkRule();
}

void CPreselectLocationDlg::OnNewContainer() {
  OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
  // The naming dialog (CSnLnDescDlg) as the navigators install it.
  auto& edit = locationDialogs().editSnLnDesc;
  if (!root || !edit) return;
  ODB* db = m_dbManager->getDatabase();
  // Cancel of the naming takes the container out as if it had never been: nothing to undo or redo.
  orvadb::HistoryMark before(db);
  // The naming dialog edits an existing object, so the container is appended first. The history
  // mark has to be taken before this, or going back would not remove it.
  OmxDiagLayerContainerPtr created = root->appendDiagLayerContainers();
  if (!created) return;
  if (created->getShortName().empty()) created->setShortName(MString(makeNewElementName(eOmxClass_DiagLayerContainer).GetString()));
  // Ends in one of two ways: cancelling rolls back and returns, a free name breaks out. A name in
  // use brings the dialog up again on the same object, so what was entered so far is kept.
  for (;;) {
    if (edit(created.get(), u"New DiagLayerContainer", 0, m_dbManager, nullptr) != IDOK) {
      before.goBack();
      return;
    }
    if (!nameTakenByAnother(*root, created.get())) break;
    AfxMessageBox(u"ShortName already in use!", MB_OK);
  }
  // The named container stays, one step of its own, whatever this dialog's end.
  if (db) db->commit(true);
  // The combo does not hold the new name yet, so it is refilled before the search.
  fillContainers();
  // The new container itself, also where another one's name differs from its only in case.
  const CString name(created->getShortName());
  for (int i = 0; i < m_containerCombo.GetCount(); ++i) {
    CString text;
    m_containerCombo.GetLBText(i, text);
    if (text == name) {
      m_containerCombo.SetCurSel(i);
      OnSelchangeContainer();
      return;
    }
  }
  // Reached only when no entry has exactly this text; the looser search by beginning is then the
  // last try.
  selectContainerByPrefix(name);
}

BOOL CPreselectLocationDlg::OnHelpInfo(HELPINFO* info) {
  showHelp(u"Kelmot.chm::/Html/Kelmot.html");
  return CDialog::OnHelpInfo(info);
}
