/*
 * Shows a tree of SDGs and, beside it, an editor panel for the selected entry. The tree reports
 * its selection to the manager, and onSdgSelected destroys the old panel and builds the one that
 * fits, CSdgContentDialog for an SDG or CSDDialog for an SD. At most one of the two frames holds a
 * panel, and m_currentSdg or m_currentSd names the entry it shows. The tree must be filled before
 * a selection is announced, because an object without an item gets no panel.
 */
#include "dialogs/admin/SDGDialog.h"

#include "appconfig/settings.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/omx.h"

namespace {

void showItem(CWnd* panel, UINT id, bool show) {
  if (CWnd* w = panel->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The panel a frame holds goes with its window.
void deletePanel(CSubDlgFrame& frame) {
  CSubDialog* panel = frame.subDialog;
  // The frame drops its pointer first, so code that runs during DestroyWindow finds no panel
  // there. The window goes before the object, while the derived class is still whole.
  frame.subDialog = nullptr;
  if (!panel) return;
  if (panel->GetSafeHwnd()) panel->DestroyWindow();
  delete panel;
}

// Editor and dialog item are switched together.
void enableEditor(CWnd* panel, CWnd& editor, UINT id, bool enable) {
  // An editor that is not subclassed yet has no window, and then only the dialog item is switched.
  if (editor.GetSafeHwnd()) editor.EnableWindow(enable);
  if (CWnd* w = panel->GetDlgItem(id)) w->EnableWindow(enable);
}

}  // namespace

// ---- CSDGDialog

IMPLEMENT_DYNAMIC(CSDGDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CSDGDialog, CSubDialog)
  ON_WM_SIZE()
  ON_WM_HELPINFO()
  ON_NOTIFY(UDN_DELTAPOS, IDC_SDG_SPIN, OnDeltaposSpin)
END_MESSAGE_MAP()

CSDGDialog::CSDGDialog(const SdgArray* sdgs, DbManager* manager, bool readOnly, ODBObject* owner)
    : m_docManager(manager), m_sdgs(sdgs), m_ownerId(owner ? owner->getId() : 0) {
  linkAdminDialogResources();
  this->readOnly = readOnly;
}

CSDGDialog::~CSDGDialog() {
  // The tree is emptied while its window lives, since its records hang on the items. If the window
  // is already gone, the tree's own OnDestroy has freed them.
  if (m_tree.GetSafeHwnd()) {
    m_tree.SetRedraw(FALSE);
    m_tree.clearAll();
    m_tree.SetRedraw(TRUE);
  }
  // Unregistered before the panels go, so no late selection can build a new one.
  if (m_manager) m_manager->unregisterView(this);
  deleteContentPanels();
}

void CSDGDialog::DoDataExchange(CDataExchange* dx) {
  CSubDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SDG_SPIN, m_spin);
}

CSubDialog* CSDGDialog::contentPanel() const {
  if (m_sdgFrame.subDialog) return m_sdgFrame.subDialog;
  return m_sdFrame.subDialog;
}

BOOL CSDGDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  // Must precede initTree: prepareTree hands m_manager to the tree, and notifySelection sends
  // through it.
  if (m_docManager) setDbManager(m_docManager);
  m_sdgFrame.SubclassDlgItem(IDC_SDG_FRAME, this);
  m_sdFrame.SubclassDlgItem(IDC_SD_FRAME, this);
  layout.AddItem(IDC_SDG_SPIN, 0, AlignKind::LeftAtLeft, 2);
  layout.AddItem(IDC_SDG_TREE, IDC_SDG_SPIN, AlignKind::LeftAtRight, 2);
  layout.AddItem(IDC_SDG_TREE, 0, AlignKind::StretchKeepBottom, 0);
  layout.AddItem(IDC_SDG_FRAME, IDC_SDG_TREE, AlignKind::LeftAtRight, 4);
  layout.AddItem(IDC_SDG_FRAME, 0, AlignKind::StretchKeepRight, 0);
  layout.AddItem(IDC_SDG_FRAME, 0, AlignKind::StretchKeepBottom, 0);
  // The SD frame copies place and size from the SDG frame, so both kinds of panel appear in the
  // same area.
  layout.AddItem(IDC_SD_FRAME, IDC_SDG_FRAME, AlignKind::LeftAtLeft, 0);
  layout.AddItem(IDC_SD_FRAME, IDC_SDG_FRAME, AlignKind::TopAtTop, 0);
  layout.AddItem(IDC_SD_FRAME, IDC_SDG_FRAME, AlignKind::WidthOf, 0);
  layout.AddItem(IDC_SD_FRAME, IDC_SDG_FRAME, AlignKind::HeightOf, 0);
  // the first distances are the template's
  layout.InitItems(this);
  initTree();
  return TRUE;
}

// Shared by the first fill and by reload. Read-only state, manager and owner id are set before any
// item goes in, because filling selects the first entry and that selection is reported at once.
// The Root must exist before the entries that hang under it.
void CSDGDialog::prepareTree() {
  m_tree.setReadOnly(readOnly);
  m_tree.setPanel(this);
  m_tree.setManager(m_manager);
  m_tree.setRootElementId(m_ownerId);
  m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
  m_tree.insertRootItem();
  m_tree.fillFromSdgArray(m_sdgs);
}

void CSDGDialog::notifySelection() {
  if (!m_manager) return;
  // The Root has no object, so selecting it sends null, which onSdgSelected takes as nothing to
  // show. With no item selected nothing is sent.
  if (HTREEITEM item = m_tree.GetSelectedItem()) m_manager->notifySdgSelected(m_tree.objectOf(item));
}

void CSDGDialog::initTree() {
  m_tree.SubclassDlgItem(IDC_SDG_TREE, this);
  m_tree.SetRedraw(FALSE);
  prepareTree();
  m_tree.SetRedraw(TRUE);
  m_tree.Invalidate();
  m_tree.UpdateWindow();
  // Filling may already have selected an entry and built its panel. Dropping that panel and
  // announcing the selection again leaves the one that matches the finished tree.
  deleteContentPanels();
  notifySelection();
  layout.AlignItems(this);
}

void CSDGDialog::reload(const SdgArray* sdgs, bool newReadOnly, ODBObject* owner) {
  readOnly = newReadOnly;
  m_ownerId = owner ? owner->getId() : 0;
  // Passing false starts holding notifications back and true ends it. Selection changes made while
  // the tree is emptied and refilled therefore build no panels, and notifySelection announces just
  // the final one.
  if (m_manager) m_manager->suspendNotifications(false);
  m_tree.SetRedraw(FALSE);
  m_tree.clearAll();
  m_sdgs = sdgs;
  prepareTree();
  m_tree.SetRedraw(TRUE);
  m_tree.Invalidate();
  m_tree.UpdateWindow();
  deleteContentPanels();
  layout.AlignItems(this);
  if (m_manager) m_manager->suspendNotifications(true);
  notifySelection();
}

ODBObjectPtr CSDGDialog::getCurrentObject() const {
  if (m_currentSdg) return ODBObjectPtr(m_currentSdg.object());
  if (m_currentSd) return ODBObjectPtr(m_currentSd.object());
  return {};
}

void CSDGDialog::deleteContentPanels() {
  deletePanel(m_sdgFrame);
  m_currentSdg = OmxSdgPtr();
  deletePanel(m_sdFrame);
  m_currentSd = OmxSdPtr();
}

void CSDGDialog::onSdgSelected(ODBObject* object) {
  if (!GetSafeHwnd()) return;
  // Building a panel can move the focus, so it is put back at the end and keyboard travel through
  // the tree goes on. A handle is kept, not the CWnd, because the focused window may lie in the
  // panel destroyed next; IsWindow then tells.
  HWND focus = CWnd::GetFocus() ? CWnd::GetFocus()->GetSafeHwnd() : nullptr;
  deleteContentPanels();
  Invalidate();
  UpdateWindow();
  // Null, or an object this tree does not show, leaves the page without a panel and the spin
  // disabled.
  if (!object || !m_tree.itemOf(object)) {
    m_spin.EnableWindow(FALSE);
    return;
  }
  ODBObject* parent = object->getParent();
  // Moves work inside an SDG only. The owner of a top-level SDG has no item of its own, so the
  // spin stays off for it.
  m_spin.EnableWindow(parent && m_tree.itemOf(parent) ? TRUE : FALSE);
  if (OmxSdPtr sd{object}) {
    m_currentSd = sd;
    auto* panel = new CSDDialog(sd, readOnly);
    // The frame holds the panel from here on, and deletePanel deletes it.
    m_sdFrame.createSubDialog(panel, IDD_SD_PANEL, readOnly);
    panel->enableControls(1);
  } else if (OmxSdgPtr sdg{object}) {
    m_currentSdg = sdg;
    auto* panel = new CSdgContentDialog(sdg, readOnly, m_manager);
    m_sdgFrame.createSubDialog(panel, IDD_SDG_CONTENT, readOnly);
    panel->enableControls(1);
  }
  layout.AlignItems(this);
  if (focus && ::IsWindow(focus)) CWnd::FromHandle(focus)->SetFocus();
}

void CSDGDialog::OnSize(UINT type, int cx, int cy) {
  CSubDialog::OnSize(type, cx, cy);
  layout.AlignItems(this);
}

BOOL CSDGDialog::OnHelpInfo(HELPINFO*) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return TRUE;
}

void CSDGDialog::OnDeltaposSpin(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (readOnly) return;
  auto* updown = reinterpret_cast<NMUPDOWN*>(header);
  if (updown->iDelta == 1)
    m_tree.moveSelectedDown();
  else
    m_tree.moveSelectedUp();
}

// ---- CSdgContentDialog

IMPLEMENT_DYNAMIC(CSdgContentDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CSdgContentDialog, CSubDialog)
END_MESSAGE_MAP()

CSdgContentDialog::CSdgContentDialog(OmxSdgPtr sdg, bool readOnly, DbManager* manager)
    : m_sdg(std::move(sdg)), m_docManager(manager) {
  linkAdminDialogResources();
  this->readOnly = readOnly;
  if (m_sdg) {
    // A caption reference that resolves takes precedence over the SDG's own caption. The caption
    // shown then belongs elsewhere, and editing it here would change it for everyone who refers to
    // it.
    if (OmxSdgCaptionPtr referenced{m_sdg->getSdgCaptionRefTarget()}) {
      m_caption = referenced;
      m_withReference = true;
    } else {
      // showing writes nothing: an SDG without caption shows an empty caption panel
      m_caption = m_sdg->getSdgCaption();
    }
  }
  // Locks the caption alone; the SI editor is bound with readOnly, so it stays editable beside a
  // referenced caption.
  m_captionReadOnly = readOnly || m_withReference;
}

CSdgContentDialog::~CSdgContentDialog() = default;

void CSdgContentDialog::DoDataExchange(CDataExchange* dx) {
  CSubDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SDG_ORIGIN, m_origin);
}

BOOL CSdgContentDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  // The frame height comes from the naming panel, so the SI group placed below it starts under the
  // whole caption.
  const int captionHeight = namingFrameHeight(*this, true);
  layout.AddItem(IDC_SDG_ORIGIN, 0, AlignKind::LeftAtLeft, 4);
  layout.AddItem(IDC_SDG_ORIGIN, 0, AlignKind::TopAtTop, 4);
  layout.AddItem(IDC_SDG_ORIGIN, 0, AlignKind::StretchKeepRight, 0);
  layout.AddItem(IDC_SDG_CAPTION_FRAME, IDC_SDG_ORIGIN, AlignKind::TopAtBottom, 2);
  layout.AddItem(IDC_SDG_CAPTION_FRAME, 0, AlignKind::HeightFixed, 0, captionHeight);
  layout.AddItem(IDC_SDG_CAPTION_FRAME, 0, AlignKind::StretchKeepRight, 0);
  layout.AddItem(IDC_SI_GROUP, IDC_SDG_CAPTION_FRAME, AlignKind::TopAtBottom, 4);
  layout.AddItem(IDC_SI_GROUP, 0, AlignKind::StretchKeepRight, 0);
  layout.AddItem(IDC_SI_EDIT, IDC_SI_GROUP, AlignKind::TopAtTop, 12);
  layout.AddItem(IDC_SI_EDIT, 0, AlignKind::StretchKeepRight, 0);
  layout.InitItems(this);
  m_si.SubclassDlgItem(IDC_SI_EDIT, this);
  m_si.bindTyped(m_sdg.get(), nullptr, readOnly);
  m_origin.SetWindowText(m_withReference ? u"Created with a reference to a SdgCaption" : u"Created with a SdgCaption");
  m_captionFrame.SubclassDlgItem(IDC_SDG_CAPTION_FRAME, this);
  auto* names = new CSnLnDescSubDlg(m_caption.object(), m_captionReadOnly, m_docManager, false, m_captionReadOnly, true);
  // The naming panel has no object to write to yet, so it needs a creator before its window comes
  // up.
  if (!m_caption) names->setCreator(this);
  m_captionFrame.createSubDialog(names, IDD_SNLNDESC_SUBDLG, m_captionReadOnly);
  layout.AlignItems(this);
  return TRUE;
}

ODBObjectPtr& CSdgContentDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
  // Emptied first, so a refusal leaves null in the caller's pointer. A caption made here is kept
  // in m_caption, and later calls return the same one.
  out = ODBObjectPtr();
  if (m_captionReadOnly || !m_sdg) return out;
  if (!m_caption) m_caption = m_sdg->getOrCreateSdgCaption();
  if (m_caption) out = ODBObjectPtr(m_caption.object());
  return out;
}

void CSdgContentDialog::enableControls(int enable) {
  // Only the value 1 shows and enables; any other value hides and disables. The caption panel is
  // left as it is.
  showItem(this, IDC_SI_GROUP, enable == 1);
  enableEditor(this, m_si, IDC_SI_EDIT, enable == 1);
}

// ---- CSDDialog

IMPLEMENT_DYNAMIC(CSDDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CSDDialog, CSubDialog)
END_MESSAGE_MAP()

CSDDialog::CSDDialog(OmxSdPtr sd, bool readOnly) : m_sd(std::move(sd)) {
  linkAdminDialogResources();
  this->readOnly = readOnly;
}

CSDDialog::~CSDDialog() = default;

BOOL CSDDialog::OnInitDialog() {
  CSubDialog::OnInitDialog();
  const std::pair<int, int> rows[] = {{IDC_SI_GROUP, IDC_SI_EDIT}, {IDC_CONTENT_GROUP, IDC_CONTENT_EDIT},
                                      {IDC_TI_GROUP, IDC_TI_EDIT}};
  // The group placed last, 0 while there is none. The first group sits 4 below the top and each
  // further one 4 below its predecessor; at a height of 52 the tops come to 4, 60 and 116.
  int above = 0;
  for (const auto& [group, edit] : rows) {
    if (above)
      layout.AddItem(group, above, AlignKind::TopAtBottom, 4);
    else
      layout.AddItem(group, 0, AlignKind::TopAtTop, 4);
    layout.AddItem(group, 0, AlignKind::HeightFixed, 0, 52);
    layout.AddItem(group, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(edit, group, AlignKind::TopAtTop, 12);
    layout.AddItem(edit, 0, AlignKind::StretchKeepRight, 0);
    above = group;
  }
  layout.InitItems(this);
  m_si.SubclassDlgItem(IDC_SI_EDIT, this);
  // All three editors are bound to the same SD; the editor's type decides which of its texts is
  // edited.
  m_si.bindTyped(m_sd.get(), nullptr, readOnly);
  m_value.SubclassDlgItem(IDC_CONTENT_EDIT, this);
  m_value.bindTyped(m_sd.get(), nullptr, readOnly);
  m_ti.SubclassDlgItem(IDC_TI_EDIT, this);
  m_ti.bindTyped(m_sd.get(), nullptr, readOnly);
  layout.AlignItems(this);
  return TRUE;
}

void CSDDialog::enableControls(int enable) {
  const bool on = enable == 1;
  for (UINT id : {IDC_SI_GROUP, IDC_CONTENT_GROUP, IDC_TI_GROUP}) showItem(this, id, on);
  enableEditor(this, m_si, IDC_SI_EDIT, on);
  enableEditor(this, m_value, IDC_CONTENT_EDIT, on);
  enableEditor(this, m_ti, IDC_TI_EDIT, on);
}
