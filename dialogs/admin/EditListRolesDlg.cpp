/*
 * Lists the roles of one owner and writes each edit straight to the role object. Every row's item
 * data holds a heap CItemInfo that leads back to its role, and the selected row decides what the
 * edit shows and what typing changes. New is handed to the manager when there is one, while Delete
 * and typing act directly. The rows own their records, so these must be freed while the list
 * window still exists.
 */
#include "dialogs/admin/EditListRolesDlg.h"

#include "dialogs/admin/resources/resource.h"
#include "editors/DbControl.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "hub/ModelOperation.h"

BEGIN_MESSAGE_MAP(CEditListRolesDlg, CDialog)
  ON_BN_CLICKED(IDC_ROLE_NEW, OnNew)
  ON_BN_CLICKED(IDC_ROLE_DELETE, OnDelete)
  ON_EN_CHANGE(IDC_ROLE_EDIT, OnEditChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_ROLES_LIST, OnItemChanged)
  ON_WM_HELPINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEditListRolesDlg::CEditListRolesDlg(ODBObject* element, DbManager* manager, CWnd* parent, bool readOnly)
    : CDialog(IDD_EDIT_ROLES, parent),
      m_teamMember(ODBObjectPtr(element)),
      m_companyData(ODBObjectPtr(element)),
      m_readOnly(readOnly || (manager && (manager->isReadOnly() || manager->isEditBlocked()))) {
  linkAdminDialogResources();
  m_manager = manager;
}

CEditListRolesDlg::~CEditListRolesDlg() {
  // Unregistering comes first, so the manager keeps no pointer to a dialog that is being torn
  // down.
  if (m_manager) m_manager->unregisterView(this);
  m_manager = nullptr;
  freeRecords();
}

void CEditListRolesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ROLE_EDIT, m_edit);
  DDX_Control(dx, IDC_ROLE_DELETE, m_delete);
  DDX_Control(dx, IDC_ROLE_NEW, m_new);
  DDX_Control(dx, IDC_ROLES_LIST, m_list);
}

BOOL CEditListRolesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call has already run DoDataExchange, so the list and the edit are attached before the
  // manager can reach this view or fill() touches them.
  if (m_manager) m_manager->registerView(this);
  attachToDbManager();
  fill();
  m_edit.EnableWindow(FALSE);
  if (m_readOnly) {
    m_new.EnableWindow(FALSE);
    m_delete.EnableWindow(FALSE);
  }
  SetWindowText(title);
  return TRUE;
}

void CEditListRolesDlg::addRow(ODBObject* role, const CString& text) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), text);
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(new CItemInfo(role)));
}

void CEditListRolesDlg::fill() {
  m_list.InsertColumn(0, u"Roles ");
  m_list.SetColumnWidth(0, 450);
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  auto add = [&](const auto& owner) {
    for (uint32_t i = 0; i < owner->getRolesCount(); ++i) {
      OmxRolePtr role = owner->getRoles(i);
      addRow(role.object(), CString(role->getContent()));
    }
  };
  // Both pointers were built from the same element, and the one whose class fits is set. With
  // neither set the list stays empty.
  if (m_teamMember) add(m_teamMember);
  else if (m_companyData) add(m_companyData);
}

int CEditListRolesDlg::selectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

// One row selected at a time, whatever the list did before.
void CEditListRolesDlg::selectRow(int row) {
  for (int i = 0; i < m_list.GetItemCount(); ++i)
    if (i != row && m_list.GetItemState(i, LVIS_SELECTED)) m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // A state change makes the list send LVN_ITEMCHANGED, so showSelection may already run from
  // here, ahead of the caller's own call.
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CEditListRolesDlg::showSelection() {
  // Filling an edit raises EN_CHANGE; without the guard OnEditChange would write the shown text
  // back into the role.
  CFlagGuard guard(m_showing);
  const int row = selectedRow();
  if (row < 0) {
    m_edit.SetWindowText(u"");
    m_edit.EnableWindow(FALSE);
    return;
  }
  m_edit.EnableWindow(!m_readOnly);
  auto* info = reinterpret_cast<CItemInfo*>(m_list.GetItemData(row));
  OmxRolePtr role(ODBObjectPtr(info ? info->getObject() : nullptr));
  m_edit.SetWindowText(role ? CString(role->getContent()) : CString());
  if (m_readOnly) return;
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
}

void CEditListRolesDlg::onNewCommand() {
  if (m_readOnly) return;
  CWnd* focus = GetFocus();
  // New is acted on only while the list or the New button has the focus; with the caret in the
  // edit nothing is added.
  if (focus != &m_list && focus != &m_new) return;
  OmxRolePtr role;
  CString text;
  if (m_teamMember) {
    role = m_teamMember->appendRoles();
    text = u"<New Teammember role>";
  } else if (m_companyData) {
    role = m_companyData->appendRoles();
    text = u"<New CompanyData role>";
  }
  // Null when neither owner is set or the append failed. No row is added then, so rows and roles
  // stay paired.
  if (!role) return;
  role->setContent(text);
  addRow(role.object(), text);
  const int row = m_list.GetItemCount() - 1;
  selectRow(row);
  m_list.EnsureVisible(row, FALSE);
  showSelection();
}

void CEditListRolesDlg::OnNew() {
  if (m_manager) m_manager->notifyNewCommand();
  else onNewCommand();
}

void CEditListRolesDlg::OnDelete() {
  const int row = selectedRow();
  if (m_readOnly || row < 0) return;
  auto* info = reinterpret_cast<CItemInfo*>(m_list.GetItemData(row));
  ODBObject* role = info ? info->getObject() : nullptr;
  const bool removed = m_teamMember ? m_teamMember->removeRoles(role)
                                    : m_companyData && m_companyData->removeRoles(role);
  // The row goes only after the owner has let go of the role. Its item data is cleared before the
  // record is deleted, so nothing raised by DeleteItem can meet a freed pointer.
  if (removed) {
    m_list.SetItemData(row, 0);
    delete info;
    m_list.DeleteItem(row);
  }
  const int count = m_list.GetItemCount();
  // The row that moved into the gap is selected, or else the new last one. With rows 0 to 2,
  // deleting row 1 selects the new row 1; deleting row 2 leaves a count of 2 and also selects row
  // 1.
  if (count > 0) {
    selectRow(row < count ? row : count - 1);
  }
  showSelection();
}

void CEditListRolesDlg::OnEditChange() {
  const int row = selectedRow();
  if (m_showing || m_readOnly || row < 0) return;
  auto* info = reinterpret_cast<CItemInfo*>(m_list.GetItemData(row));
  OmxRolePtr role(ODBObjectPtr(info ? info->getObject() : nullptr));
  if (!role) return;
  CString text;
  m_edit.GetWindowText(text);
  role->setContent(text);
  m_list.SetItemText(row, 0, text);
}

void CEditListRolesDlg::OnItemChanged(NMHDR* header, LRESULT* result) {
  auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  // The XOR keeps only the bits that changed. With LVIS_FOCUSED as 1 and LVIS_SELECTED as 2, going
  // from 2 to 3 gives 1 and is ignored, while going from 1 to 3 gives 2 and refills the edit.
  if (change->uChanged & LVIF_STATE && (change->uNewState ^ change->uOldState) & LVIS_SELECTED) showSelection();
  *result = 0;
}

void CEditListRolesDlg::freeRecords() {
  // Several closing paths call this one after another. Zeroed item data makes a repeat harmless,
  // and without a list window there is nothing to read.
  if (!m_list.GetSafeHwnd()) return;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    delete reinterpret_cast<CItemInfo*>(m_list.GetItemData(i));
    m_list.SetItemData(i, 0);
  }
}

// However the dialog ends (Cancel too), the records go while the list still holds them.
void CEditListRolesDlg::OnDestroy() {
  freeRecords();
  CDialog::OnDestroy();
}

void CEditListRolesDlg::OnOK() {
  freeRecords();
  EndDialog(IDOK);
}

void CEditListRolesDlg::OnCancel() {
  freeRecords();
  EndDialog(IDCANCEL);
}

BOOL CEditListRolesDlg::OnHelpInfo(HELPINFO* info) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return CDialog::OnHelpInfo(info);
}

bool editRolesListModal(ODBObject* element, DbManager* manager, bool readOnly) {
  CEditListRolesDlg dialog(element, manager, nullptr, readOnly);
  dialog.title = u"Edit Roles ...";
  const bool ok = dialog.DoModal() == IDOK;
  // Runs after Cancel too, because the edits are already written whichever button ended the
  // dialog.
  closeModelStep(manager);
  return ok;
}
