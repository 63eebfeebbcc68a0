/*
 * Shows an audience in three parts that work on the same object: the flag check boxes, the combo
 * that says which reference list is meant, and the grid of the additional audiences in it. New and
 * Delete pass from the grid to the combo, which changes the references; the panel then adjusts its
 * rows and commits. The second class is a plain page that hosts the naming panel for one
 * additional audience.
 */
#include "panels/AudienceDialog.h"

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/audience_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CAudienceDialog, CSubDialog)
IMPLEMENT_DYNAMIC(CAdditionalAudienceDialog, CElementPage)

BEGIN_MESSAGE_MAP(CAudienceDialog, CSubDialog)
  ON_CBN_SELCHANGE(IDC_AUDIENCE_KIND, OnSelchangeMode)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {
// The order is the order on screen: OnInitDialog hangs each flag under the one before it.
constexpr int kFlagIds[] = {IDC_AUDIENCE_SUPPLIER, IDC_AUDIENCE_DEVELOPMENT, IDC_AUDIENCE_MANUFACTURING,
                            IDC_AUDIENCE_AFTERSALES, IDC_AUDIENCE_AFTERMARKET};
}

// An object of another class is stored as null, which makes isWritable false for good. The
// parameter hides the member of the same name, hence the this-> below.
CAudienceDialog::CAudienceDialog(ODBObject* audience, bool readOnly)
    : m_audience(OmxAudiencePtr(audience) ? audience : nullptr) {
  linkAudienceResources();
  this->readOnly = readOnly;
}

// The manager is attached first because the grid, its description editor and the combo are all
// given it. The controls are subclassed before they are bound, and the layout runs last, over the
// finished set.
BOOL CAudienceDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  if (!getDbManager()) attachToDbManager(this);
  DbManager* manager = getDbManager();

  layout.AddItem(IDC_AUDIENCE_GROUP, 0, AlignKind::TopAtTop, 0, 0);
  layout.AddItem(IDC_AUDIENCE_GROUP, 0, AlignKind::LeftAtLeft, 0, 0);
  layout.AddItem(IDC_AUDIENCE_SUPPLIER, IDC_AUDIENCE_GROUP, AlignKind::TopAtTop, 16, 0);
  layout.AddItem(IDC_AUDIENCE_SUPPLIER, IDC_AUDIENCE_GROUP, AlignKind::LeftAtLeft, 8, 0);
  // Starts at 1 because the supplier box is anchored to the group above. Development then sits 2
  // below Supplier, Manufacturing 2 below Development, and so on, so moving the first box moves
  // them all.
  for (size_t i = 1; i < std::size(kFlagIds); ++i) {
    layout.AddItem(kFlagIds[i], kFlagIds[i - 1], AlignKind::TopAtBottom, 2, 0);
    layout.AddItem(kFlagIds[i], kFlagIds[i - 1], AlignKind::LeftAtLeft, 0, 0);
  }
  layout.AddItem(IDC_AUDIENCE_KIND, IDC_AUDIENCE_GROUP, AlignKind::TopAtBottom, 8, 0);
  layout.AddItem(IDC_AUDIENCE_KIND, IDC_AUDIENCE_GROUP, AlignKind::LeftAtLeft, 0, 0);
  layout.AddItem(IDC_AUDIENCE_KIND, IDC_AUDIENCE_GROUP, AlignKind::RightAtRight, 0, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCES, 0, AlignKind::TopAtTop, 8, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCES, IDC_AUDIENCE_GROUP, AlignKind::LeftAtRight, 8, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCES, 0, AlignKind::RightAtRight, 0, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCES, 0, AlignKind::BottomAtBottom, 0, 0);

  auto* audience = omxCast<OmxAudience>(m_audience);
  m_supplier.SubclassDlgItem(IDC_AUDIENCE_SUPPLIER, this);
  m_supplier.bindTyped(audience, nullptr, readOnly);
  m_development.SubclassDlgItem(IDC_AUDIENCE_DEVELOPMENT, this);
  m_development.bindTyped(audience, nullptr, readOnly);
  m_manufacturing.SubclassDlgItem(IDC_AUDIENCE_MANUFACTURING, this);
  m_manufacturing.bindTyped(audience, nullptr, readOnly);
  m_aftersales.SubclassDlgItem(IDC_AUDIENCE_AFTERSALES, this);
  m_aftersales.bindTyped(audience, nullptr, readOnly);
  m_aftermarket.SubclassDlgItem(IDC_AUDIENCE_AFTERMARKET, this);
  m_aftermarket.bindTyped(audience, nullptr, readOnly);

  // Grey cells: the rows are the additional audiences' own, edited here only by name.
  m_audiences.SubclassDlgItem(IDC_ADDITIONAL_AUDIENCES, this);
  m_audiences.init(manager, u"IDC_ADDITIONAL_AUDIENCES_LIST", eOmxClass_AdditionalAudience);
  addEditorColumn(m_audiences, u"ShortName", new CShortNameStringEdit<OmxAdditionalAudience>, kColSupplied, false,
                  false, kReferenceListBack);
  addEditorColumn(m_audiences, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, false, false,
                  kReferenceListBack);
  addEditorColumn(m_audiences, u"TI", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet(),
                  kReferenceListBack);
  // The 3 equals this column's own position (ShortName 0, LongName 1, TI 2), so it has to change
  // when a column is put in before it.
  addEditorColumn(m_audiences, u"Description", new CDescriptionEditDlg(&m_audiences, 3, readOnly, manager),
                  kColSupplied, false, false, kReferenceListBack);
  m_audiences.finishColumnSetup();
  // Index 2 is the TI column, counted in the order of the calls above. It is hidden rather than
  // left out, so the description stays at index 3 under either rule set.
  if (isRavelleRuleSet()) m_audiences.setColumnHidden(2, true);
  m_audiences.fillFromParent(OmxAudiencePtr(m_audience));
  m_audiences.setReadOnly(readOnly);

  m_mode.SubclassDlgItem(IDC_AUDIENCE_KIND, this);
  m_mode.bindAudience(m_audience, readOnly, manager);
  // Without an audience the panel opens on "Enable Audience" like an empty one.
  if (m_mode.kind() < 0) m_mode.SetCurSel(0);

  layout.InitItems(this);
  layout.AlignItems(this);
  return TRUE;
}

// Needs the dialog's window, since the controls are looked up by id. The hidden combo keeps its
// selection, and New and Delete still act on the kind it holds.
void CAudienceDialog::showAdditionalAudiencesOnly() {
  for (int id : kFlagIds)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  for (int id : {IDC_AUDIENCE_KIND, IDC_AUDIENCE_GROUP})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
}

// The same test as the combo's own isWritable, so both refuse together. A missing manager does not
// block by itself; a missing audience does.
bool CAudienceDialog::isWritable() {
  DbManager* manager = getDbManager();
  return m_audience && !readOnly && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

void CAudienceDialog::commitStep() {
  if (ODB* db = getDbManager() ? getDbManager()->getDatabase() : nullptr) db->commit(true);
}

// The combo has to move the references first: the grid is refilled from the audience, and filled
// earlier it would show the state before the move.
void CAudienceDialog::OnSelchangeMode() {
  m_mode.onSelchangeAudienceKind();
  // The same audiences, now from the other reference list.
  grid::removeAllRows(m_audiences);
  m_audiences.fillFromParent(OmxAudiencePtr(m_audience));
}

// Acts only when the list has the focus. An open cell edit is finished before the selection dialog
// comes up. The row is added only once the reference is in the model, and the commit closes both;
// a cancelled selection or a refused reference leaves the list as it was.
void CAudienceDialog::onNewCommand() {
  if (!isWritable() || !m_audiences.GetSafeHwnd() || !listHasFocus(m_audiences)) return;
  m_audiences.endEdit(true);
  OmxAdditionalAudiencePtr chosen;
  if (!callSelectAdditionalAudiences(m_audience, chosen, getDbManager()) || !chosen) return;
  if (!m_mode.addToChosenKind(chosen.object())) return;
  m_audiences.setRowForObject(chosen.object(), 1);
  commitStep();
}

// Works through the selected objects and not their row numbers, because each deleted row shifts
// the ones below it. The current row of an object is therefore looked up again just before it
// goes.
void CAudienceDialog::onDeleteCommand() {
  if (!isWritable() || !m_audiences.GetSafeHwnd() || !listHasFocus(m_audiences)) return;
  m_audiences.endEdit(true);
  // Only the references go; the additional audiences stay in their layers.
  for (const ODBObjectPtr& object : selectedRowObjects(m_audiences)) {
    // A reference that was not removed keeps its row, so the list goes on matching the model.
    if (!m_mode.removeFromChosenKind(object.get())) continue;
    for (int row = 0; row < m_audiences.GetItemCount(); ++row)
      if (m_audiences.getRowObject(row).get() == object.get()) {
        m_audiences.deleteRow(row, true);
        break;
      }
  }
  // One commit after the loop, so that deleting several rows is closed as one step.
  commitStep();
}

BOOL CAudienceDialog::OnHelpInfo(HELPINFO*) {
  showPageHelp(kHelpTopic);
  return TRUE;
}

// ---- the additional audience page

CAdditionalAudienceDialog::CAdditionalAudienceDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_AdditionalAudience, args.manager, args.readOnly, args.doc, nullptr, kHelpTopic) {
  linkAudienceResources();
}

// Null when the frame holds no panel of this class, so callers have to test the result.
CSnLnDescSubDlg* CAdditionalAudienceDialog::namePanel() const {
  return dynamic_cast<CSnLnDescSubDlg*>(m_nameFrame.getSubDialog());
}

// The frame follows the page's width but keeps the height namingFrameHeight gives; it has no
// bottom anchor, so a taller pane leaves the rest empty.
void CAdditionalAudienceDialog::initPage() {
  layout.AddItem(IDC_ADDITIONAL_AUDIENCE_NAME_FRAME, 0, AlignKind::LeftAtLeft, 0, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCE_NAME_FRAME, 0, AlignKind::TopAtTop, 0, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCE_NAME_FRAME, 0, AlignKind::RightAtRight, 0, 0);
  layout.AddItem(IDC_ADDITIONAL_AUDIENCE_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
  hostPanel(m_nameFrame, IDC_ADDITIONAL_AUDIENCE_NAME_FRAME,
            new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), false, false, false), IDD_SNLNDESC_SUBDLG);
}
