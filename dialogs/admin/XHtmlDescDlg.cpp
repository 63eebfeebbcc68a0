/*
 * Runs a modal editor for the formatted text of one description, with an optional TI field. The
 * constructor keeps a copy of the content; OnInitDialog sets up the layout rules first and then
 * the editor, which is laid over a placeholder control. OnOK compares the edited text with that
 * copy and writes to the model only when they differ. Each later resize aligns the controls again
 * and moves the editor after its placeholder.
 */
#include "dialogs/admin/XHtmlDescDlg.h"

#include "appconfig/settings.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "platform/pavlet/jqvicons.h"

BEGIN_MESSAGE_MAP(CXHtmlDescDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CXHtmlDescDlg::CXHtmlDescDlg(ODBObject* description, bool readOnly, DbManager* manager, CWnd* parent, bool showTi)
    : CDialog(IDD_XHTML_DESC, parent),
      m_manager(manager),
      m_description(ODBObjectPtr(description)),
      m_readOnly(readOnly),
      m_showTi(showTi) {
  linkAdminDialogResources();
  if (m_description) m_xhtml = CString(m_description->getContent());
}

CXHtmlDescDlg::~CXHtmlDescDlg() {
  m_ti.store(nullptr);
  m_description = OmxDescriptionPtr();
}

// Each rule refers to a control whose own rules were added before it, so keep this order when
// adding controls. The group's bottom offset leaves room for the row beneath it: 64 with the TI
// field, 52 with the buttons alone.
void CXHtmlDescDlg::addLayoutRules(bool withTi) {
  m_layout.AddItem(IDC_XHTML_GROUP, 0, AlignKind::LeftAtLeft, 8);
  m_layout.AddItem(IDC_XHTML_GROUP, 0, AlignKind::TopAtTop, 0);
  m_layout.AddItem(IDC_XHTML_GROUP, 0, AlignKind::RightAtRight, -8);
  m_layout.AddItem(IDC_XHTML_GROUP, 0, AlignKind::BottomAtBottom, withTi ? -64 : -52);
  m_layout.AddItem(IDC_XHTML_PLACE, IDC_XHTML_GROUP, AlignKind::LeftAtLeft, 8);
  m_layout.AddItem(IDC_XHTML_PLACE, IDC_XHTML_GROUP, AlignKind::TopAtTop, 20);
  m_layout.AddItem(IDC_XHTML_PLACE, IDC_XHTML_GROUP, AlignKind::RightAtRight, -8);
  m_layout.AddItem(IDC_XHTML_PLACE, IDC_XHTML_GROUP, AlignKind::BottomAtBottom, -10);
  if (withTi) {
    m_layout.AddItem(IDC_XHTML_TI_LABEL, IDC_XHTML_GROUP, AlignKind::TopAtBottom, 16);
    m_layout.AddItem(IDC_XHTML_TI_LABEL, IDC_XHTML_GROUP, AlignKind::LeftAtLeft, 0);
    m_layout.AddItem(IDC_XHTML_TI, IDC_XHTML_TI_LABEL, AlignKind::LeftAtRight, 0);
    m_layout.AddItem(IDC_XHTML_TI, IDC_XHTML_TI_LABEL, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDC_XHTML_TI, 0, AlignKind::WidthPercent, 57);
    m_layout.AddItem(IDOK, IDC_XHTML_TI, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDOK, IDC_XHTML_TI, AlignKind::LeftAtRight, 16);
    m_layout.AddItem(IDCANCEL, IDOK, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDCANCEL, IDOK, AlignKind::LeftAtRight, 8);
    return;
  }
  auto width = [&](int id) {
    CRect r;
    if (CWnd* w = GetDlgItem(id)) w->GetWindowRect(&r);
    return r.Width();
  };
  m_layout.AddItem(IDCANCEL, IDC_XHTML_GROUP, AlignKind::TopAtBottom, 16);
  // The left edge is set back from the right border by the button's width plus 16: a button 75
  // wide starts 91 before the border and ends 16 short of it. The width is measured from the live
  // control, so the rules can be added only once the dialog's controls exist.
  m_layout.AddItem(IDCANCEL, 0, AlignKind::LeftAtRight, -width(IDCANCEL) - 16);
  m_layout.AddItem(IDOK, IDCANCEL, AlignKind::TopAtTop, 0);
  m_layout.AddItem(IDOK, IDCANCEL, AlignKind::LeftAtLeft, -width(IDOK) - 16);
}

// The editor stands where its placeholder is placed.
static void followPlaceholder(CWnd* dialog, CDescEditCtrl& editor) {
  CWnd* place = dialog->GetDlgItem(IDC_XHTML_PLACE);
  if (!place || !editor.GetSafeHwnd()) return;
  CRect r;
  place->GetWindowRect(&r);
  // GetWindowRect answers in screen coordinates, while MoveWindow on a child window expects the
  // client coordinates of its parent.
  dialog->ScreenToClient(&r);
  editor.MoveWindow(&r);
}

BOOL CXHtmlDescDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(LoadJqvIcon(913), FALSE);
  // Ravelle documents carry no TI: it is never offered there.
  const bool withTi = m_showTi && !isRavelleRuleSet();
  // Layout follows m_showTi rather than withTi: the buttons are placed relative to the TI field,
  // which therefore keeps its position even when it is hidden below.
  addLayoutRules(m_showTi);
  if (m_showTi) {
    m_ti.SubclassDlgItem(IDC_XHTML_TI, this);
    m_ti.bindTyped(m_description.get(), nullptr, m_readOnly);
  }
  for (int id : {IDC_XHTML_TI_LABEL, IDC_XHTML_TI})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(withTi ? SW_SHOW : SW_HIDE);
  m_layout.AlignItems(this);
  if (m_description) {
    m_editor.init(this, IDC_XHTML_PLACE, m_xhtml, FALSE, m_readOnly ? 2 : 1);
  } else {
    m_editor.init(this, IDC_XHTML_PLACE, u"", FALSE, 2);
    m_editor.EnableWindow(!m_readOnly);
  }
  followPlaceholder(this, m_editor);
  return TRUE;
}

void CXHtmlDescDlg::OnOK() {
  CString text;
  if (!m_editor.getXHTML(text)) {
    AfxMessageBox(m_editor.getErrorText(), MB_OK);
    return;
  }
  // The text is one step of its own; refused, the dialog stays open with the reason shown.
  if (m_description && text != m_xhtml && !runModelOperation(m_manager, [&] { m_description->setContent(text); }))
    return;
  // Without a description nothing was written to the model, and the edited text is held only in
  // this member.
  m_xhtml = text;
  EndDialog(IDOK);
}

void CXHtmlDescDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can arrive while the window is still being created, before OnInitDialog has
  // added any rules.
  if (!m_layout.GetItemCount()) return;
  m_layout.AlignItems(this);
  followPlaceholder(this, m_editor);
}

void CXHtmlDescDlg::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE) {
    OnCancel();
    return;
  }
  CDialog::OnKeyDown(key, repeat, flags);
}

BOOL CXHtmlDescDlg::OnHelpInfo(HELPINFO* info) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return CDialog::OnHelpInfo(info);
}

void editDescriptionModal(ODBObject* description, bool readOnly, DbManager* manager) {
  CXHtmlDescDlg dialog(description, readOnly, manager, nullptr, true);
  dialog.DoModal();
  // Reached after OK and Cancel alike, since DoModal returns only when the dialog has closed.
  closeModelStep(manager);
}
