#include "dialogs/admin/AtomDocuDlg.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "platform/orvadb/layers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/stdboxes.h"

namespace {

constexpr const char16_t* kSpacerTab = u"                              ";  // 30 blanks
constexpr const char16_t* kPlacementKey = u"AtomDocu";

const char16_t* tabText(eTabItem kind) {
  switch (kind) {
    case kTabAdminData: return u"Admin Data";
    case kTabCompany: return u"Company";
    case kTabSdg: return u"SDG";
    case kTabProjectInfo: return u"ProjectInfo";
    default: return nullptr;
  }
}

// The frame each tab text shows.
int frameOfTab(const CString& text) {
  if (text == u"Admin Data") return IDC_ATOM_ADMIN_FRAME;
  if (text == u"Company") return IDC_ATOM_COMPANY_FRAME;
  if (text == u"SDG") return IDC_ATOM_SDG_FRAME;
  if (text == u"ProjectInfo") return IDC_ATOM_PROJECT_FRAME;
  return 0;
}

constexpr int kFrames[] = {IDC_ATOM_ADMIN_FRAME, IDC_ATOM_COMPANY_FRAME, IDC_ATOM_SDG_FRAME, IDC_ATOM_PROJECT_FRAME};

}  // namespace

BEGIN_MESSAGE_MAP(CAtomDocuDlg, CDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_HELPINFO()
  ON_NOTIFY(TCN_SELCHANGE, IDC_ATOM_TABS, OnTabSelChange)
END_MESSAGE_MAP()

CAtomDocuDlg::CAtomDocuDlg(DbManager* manager, ODBObject* element, CWnd* owner, int, void*)
    : CDialog(IDD_ATOM_DOCU, owner), m_ownManager(manager), m_element(element), m_owner(owner) {
  linkAdminDialogResources();
}

CAtomDocuDlg::~CAtomDocuDlg() { destroyView(); }

BOOL CAtomDocuDlg::createModeless() { return Create(IDD_ATOM_DOCU, m_owner); }

void CAtomDocuDlg::collectTabItems(ODBObject* element, TabItemList& items) {
  // overwritten from the start: entries behind the final -1 are never read
  if (items.GetSize() < 2) items.SetSize(2);
  items[0] = kTabNone;
  items[1] = static_cast<eTabItem>(-1);
  if (!element) return;
  const std::pair<DbObjectClass, eTabItem> kinds[] = {
      {5, kTabAdminData}, {68, kTabCompany}, {154, kTabSdg}, {125, kTabProjectInfo}};
  int at = 0;
  const uint32_t lists = element->getListCount();
  for (const auto& [cls, kind] : kinds) {
    for (uint32_t l = 0; l < lists; ++l) {
      if (element->getListClass(l) != cls) continue;
      if (at + 1 >= items.GetSize()) items.Add(static_cast<eTabItem>(-1));
      items[at++] = kind;
      break;
    }
  }
  if (at > 0) items[at] = static_cast<eTabItem>(-1);
}

BOOL CAtomDocuDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_ATOM_TABS, this);
  m_sdgFrame.SubclassDlgItem(IDC_ATOM_SDG_FRAME, this);
  if (m_ownManager) DbView::setDbManager(m_ownManager);
  CRect saved = getDialogPosRect(kPlacementKey);
  if (saved.left != -1 && saved.top != -1 && saved.right != -1 && saved.bottom != -1)
    MoveWindow(saved.left, saved.top, saved.Width(), saved.Height());
  updateForElement(m_element.get());
  return TRUE;
}

bool CAtomDocuDlg::isElementReadOnly(ODBObject* element) const {
  if (m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked())) return true;
  if (!element || !element->isA(4)) return false;
  ODBObject* layer = m_manager ? m_manager->getCurrentDiagLayer().object() : nullptr;
  if (!layer) return false;
  const int state = orvadb::getLayerState(element, layer);
  return !(state == orvadb::kLayerStateOwn || state == orvadb::kLayerStateOverriding ||
           state == orvadb::kLayerStateNone);
}

void CAtomDocuDlg::updateForElement(ODBObject* element) {
  m_element = element;
  const bool readOnly = isElementReadOnly(element);
  collectDocumentationItems(element, m_adminData, m_companyDatas, m_sdgs, m_projectInfos);
  TabItemList items;
  collectTabItems(element, items);
  if (m_manager) m_manager->suspendNotifications(false);
  fillTabs(items);
  if (m_manager) m_manager->suspendNotifications(true);
  // the SDG page is made once and rebound for every element after
  if (m_sdgFrame.GetSafeHwnd() && m_manager) {
    if (!m_sdgPage) {
      m_sdgPage = new CSDGDialog(&m_sdgs, m_manager, readOnly, element);
      m_sdgFrame.createSubDialog(m_sdgPage, IDD_SDG_PAGE, readOnly);
    } else {
      m_sdgPage->reload(&m_sdgs, readOnly, element);
    }
  }
  layout();
}

void CAtomDocuDlg::fillTabs(const TabItemList& items) {
  if (!m_tabs.GetSafeHwnd()) return;
  m_tabs.DeleteAllItems();
  m_tabs.InsertItem(0, kSpacerTab);
  m_tabs.SetCurSel(0);
  if (items.GetSize() == 0 || items[0] <= 0) {
    showSelectedTab(false);
    return;
  }
  int select = 1, next = 1;
  for (int i = 0; i < items.GetSize() && items[i] >= 0; ++i) {
    const char16_t* text = tabText(items[i]);
    if (!text) continue;
    if (m_rememberedTab == text) select = next;
    m_tabs.InsertItem(next++, text);
  }
  m_tabs.SetCurSel(select);
  showSelectedTab(false);
  updateTitle(m_element.get());
}

void CAtomDocuDlg::showSelectedTab(bool remember) {
  if (!m_tabs.GetSafeHwnd()) return;
  if (CWnd* none = GetDlgItem(IDC_ATOM_NO_PROPERTIES)) none->ShowWindow(SW_HIDE);
  char16_t buffer[41] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 40;
  const int selected = m_tabs.GetCurSel();
  if (selected < 0 || !m_tabs.GetItem(selected, &item)) return;
  const CString text(buffer);
  if (remember) m_rememberedTab = text;
  const int shown = frameOfTab(text);
  for (int id : kFrames)
    if (CWnd* frame = GetDlgItem(id)) frame->ShowWindow(id == shown ? SW_SHOW : SW_HIDE);
  if (!shown)
    if (CWnd* none = GetDlgItem(IDC_ATOM_NO_PROPERTIES)) none->ShowWindow(SW_SHOW);
}

void CAtomDocuDlg::updateTitle(ODBObject* element) {
  if (!element) {
    SetWindowText(u"Element properties");
    return;
  }
  CString title = u"Element properties of  ";
  title += CString(element->getPath());
  CString name(getClassName(element->getClassId()));
  if (name.Left(3) == u"Omx") name = name.Mid(3);
  if (!name.IsEmpty()) {
    CString suffix;
    suffix.Format(u" < %s >", name.GetString());
    title += suffix;
  }
  SetWindowText(title);
}

// Every frame takes the area below the tab strip; the no-properties text sits in its middle.
void CAtomDocuDlg::layout() {
  if (!GetSafeHwnd() || !m_tabs.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect strip;
  m_tabs.GetWindowRect(&strip);
  ScreenToClient(&strip);
  m_tabs.MoveWindow(0, strip.top, client.Width(), strip.Height());
  CRect area(0, strip.bottom, client.Width(), std::max<int>(strip.bottom, client.bottom - 20));
  for (int id : kFrames)
    if (CWnd* frame = GetDlgItem(id)) frame->MoveWindow(&area);
  if (CWnd* none = GetDlgItem(IDC_ATOM_NO_PROPERTIES)) {
    CRect r;
    none->GetWindowRect(&r);
    const int x = area.CenterPoint().x - r.Width() / 2 - 50, y = area.CenterPoint().y - r.Height() / 2;
    none->MoveWindow(std::max(0, x), y, r.Width(), r.Height());
  }
}

void CAtomDocuDlg::onDescriptionObject(DbManager*, ODBObject* object) {
  if (object && m_lastAnnounced.get() == object) return;
  m_lastAnnounced = object;
  updateForElement(object);
}

void CAtomDocuDlg::onReload() {
  ODBObjectPtr current = m_element;
  updateForElement(current.get());
}

void CAtomDocuDlg::onDatabaseClosing() {
  m_element = nullptr;
  if (GetSafeHwnd()) PostMessage(WM_CLOSE);
}

void CAtomDocuDlg::OnClose() {
  if (closeRequested) closeRequested();
}

void CAtomDocuDlg::OnDestroy() {
  CRect r;
  GetWindowRect(&r);
  setDialogPosRect(kPlacementKey, r);
  destroyView();
  CDialog::OnDestroy();
}

void CAtomDocuDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  layout();
}

void CAtomDocuDlg::OnTabSelChange(NMHDR*, LRESULT* result) {
  showSelectedTab(true);
  if (result) *result = 0;
}

BOOL CAtomDocuDlg::OnHelpInfo(HELPINFO*) {
  showHelp(kHelpTopic, false);
  return TRUE;
}

void CAtomDocuDlg::setDbManager(DbManager* manager) {
  if (manager == m_manager) return;
  destroyView();
  m_ownManager = manager;
  m_element = nullptr;
  DbView::setDbManager(manager);
  ODBObjectPtr described = manager ? manager->getDescriptionObject() : ODBObjectPtr();
  updateForElement(described.get());
}

void CAtomDocuDlg::detachDbManager() {
  destroyView();
  DbView::setDbManager(nullptr);
  m_ownManager = nullptr;
  m_element = nullptr;
  TabItemList none;
  collectTabItems(nullptr, none);
  fillTabs(none);
}

void CAtomDocuDlg::setPinned(bool pinned) {
  m_pinned = pinned;
  if (!GetSafeHwnd()) return;
  if (auto* pin = dynamic_cast<CButton*>(GetDlgItem(IDC_ATOM_PIN))) pin->SetCheck(pinned ? BST_CHECKED : BST_UNCHECKED);
}
