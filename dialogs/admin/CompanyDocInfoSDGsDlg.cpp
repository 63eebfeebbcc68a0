/*
 * Runs a modal dialog that hosts the SDG page for one company doc info. OnInitDialog copies the
 * doc info's SDGs into an array and builds the page over it inside a frame. New and Delete don't
 * change the model directly: they make the doc info the manager's described object for a moment,
 * send the manager's usual command, and then put the former object back. The model step is closed
 * once the dialog has ended.
 */
#include "dialogs/admin/CompanyDocInfoSDGsDlg.h"

#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"

BEGIN_MESSAGE_MAP(CCompanyDocInfoSDGsDlg, CDialog)
  ON_BN_CLICKED(IDC_DOC_INFO_SDG_NEW, OnNew)
  ON_BN_CLICKED(IDC_DOC_INFO_SDG_DELETE, OnDelete)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCompanyDocInfoSDGsDlg::CCompanyDocInfoSDGsDlg(OmxCompanyDocInfoPtr docInfo, DbManager* manager, CWnd* parent,
                                               bool readOnly)
    : CDialog(IDD_DOC_INFO_SDGS, parent),
      m_docInfo(std::move(docInfo)),
      m_manager(manager),
      m_readOnly(readOnly || (manager && (manager->isReadOnly() || manager->isEditBlocked()))) {
  // Read-only is settled once, at construction: a manager that becomes read-only or blocked later
  // doesn't change m_readOnly.
  linkAdminDialogResources();
}

CCompanyDocInfoSDGsDlg::~CCompanyDocInfoSDGsDlg() {
  m_sdgs.RemoveAll();
  m_docInfo = OmxCompanyDocInfoPtr();
}

BOOL CCompanyDocInfoSDGsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_layout.AddItem(IDC_DOC_INFO_SDG_FRAME, 0, AlignKind::LeftAtLeft, 8);
  m_layout.AddItem(IDC_DOC_INFO_SDG_FRAME, 0, AlignKind::TopAtTop, 8);
  m_layout.AddItem(IDC_DOC_INFO_SDG_FRAME, 0, AlignKind::RightAtRight, -8);
  m_layout.AddItem(IDC_DOC_INFO_SDG_FRAME, 0, AlignKind::BottomAtBottom, -56);
  m_layout.AddItem(IDOK, IDC_DOC_INFO_SDG_FRAME, AlignKind::TopAtBottom, 8);
  m_layout.AddItem(IDOK, IDC_DOC_INFO_SDG_FRAME, AlignKind::LeftAtLeft, 8);
  m_layout.AddItem(IDC_DOC_INFO_SDG_NEW, IDOK, AlignKind::TopAtTop, 0);
  m_layout.AddItem(IDC_DOC_INFO_SDG_NEW, IDOK, AlignKind::LeftAtRight, 96);
  m_layout.AddItem(IDC_DOC_INFO_SDG_DELETE, IDC_DOC_INFO_SDG_NEW, AlignKind::TopAtTop, 0);
  m_layout.AddItem(IDC_DOC_INFO_SDG_DELETE, IDC_DOC_INFO_SDG_NEW, AlignKind::LeftAtRight, 16);
  m_layout.AlignItems(this);
  // A null doc info leaves the array empty, and the page still opens.
  if (m_docInfo)
    for (uint32_t i = 0; i < m_docInfo->getSdgsCount(); ++i) m_sdgs.Add(m_docInfo->getSdgs(i));
  // The page gets the address of m_sdgs, so the array must stay in place while the page is in use.
  // The frame owns the page; it must not be deleted here.
  m_panel = new CSDGDialog(&m_sdgs, m_manager, m_readOnly, m_docInfo.object());
  m_frame.SubclassDlgItem(IDC_DOC_INFO_SDG_FRAME, this);
  m_frame.createSubDialog(m_panel, IDD_SDG_PAGE, m_readOnly);
  if (m_readOnly)
    for (int id : {IDC_DOC_INFO_SDG_NEW, IDC_DOC_INFO_SDG_DELETE})
      if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
  return TRUE;
}

void CCompanyDocInfoSDGsDlg::runOnDocInfo(bool isNew) {
  if (!m_manager || !m_docInfo || m_readOnly) return;
  // Held in a smart pointer so that the former object can be restored after the command. Any
  // return added before the restore would leave the doc info as the described object.
  ODBObjectPtr described = m_manager->getDescriptionObject();
  m_manager->setDescriptionObjectQuietly(m_docInfo.object());
  // The focus is on the clicked button at this point, so it is moved to the page's tree before the
  // command goes out.
  if (m_panel) m_panel->tree().SetFocus();
  if (isNew) m_manager->notifyNewCommand();
  else m_manager->notifyDeleteCommand();
  m_manager->setDescriptionObjectQuietly(described.get());
  // Sent after the restore, so listeners find the usual described object when they hear of the
  // change.
  m_manager->objectChanged(m_docInfo.object());
}

void CCompanyDocInfoSDGsDlg::OnNew() { runOnDocInfo(true); }
void CCompanyDocInfoSDGsDlg::OnDelete() { runOnDocInfo(false); }
void CCompanyDocInfoSDGsDlg::OnClose() { OnOK(); }

void CCompanyDocInfoSDGsDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Sizing can start before OnInitDialog has added the rules; the count is 0 then.
  if (m_layout.GetItemCount()) m_layout.AlignItems(this);
}

BOOL CCompanyDocInfoSDGsDlg::OnHelpInfo(HELPINFO* info) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return CDialog::OnHelpInfo(info);
}

void editCompanyDocInfoSdgsModal(ODBObject* docInfo, DbManager* manager, bool readOnly) {
  CCompanyDocInfoSDGsDlg dialog(OmxCompanyDocInfoPtr(ODBObjectPtr(docInfo)), manager, nullptr, readOnly);
  dialog.DoModal();
  closeModelStep(manager);
}
