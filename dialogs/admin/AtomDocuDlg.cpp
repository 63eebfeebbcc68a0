/*
 * Runs a modeless window that shows the documentation of one element on tabs. New announcements,
 * reloads, a change of database and the making of admin data all end in updateForElement, which
 * collects the element's data, makes or rebinds the pages, rebuilds the tab strip and lays the
 * window out again. The text of a tab is the key that leads to its frame and to the remembered
 * selection. Closing goes through OnClose to the owner's callback, and m_ownerDeletes and
 * m_created tell PostNcDestroy whether the object is left to someone else. Code that runs after a
 * close request must not touch members, since the object may be gone.
 */
#include "dialogs/admin/AtomDocuDlg.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QIcon>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "appconfig/settings.h"
#include "dialogs/admin/AdminDataDialog.h"
#include "dialogs/admin/CompanyDataDialog.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "platform/orvadb/layers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/content.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvicons.h"
#include "platform/pavlet/stdboxes.h"

namespace {

constexpr const char16_t* kSpacerTab = u"                              ";  // 30 blanks
constexpr const char16_t* kPlacementKey = u"AtomDocu";

// These texts are also keys: frameOfTab and makeShownAdminData compare against the same wording,
// so a change here has to be made there too. A null answer makes fillTabs skip the entry.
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
  // The blank spacer tab ends here as well; showSelectedTab then hides the four frames and shows
  // the no-properties text.
  return 0;
}

constexpr int kFrames[] = {IDC_ATOM_ADMIN_FRAME, IDC_ATOM_COMPANY_FRAME, IDC_ATOM_SDG_FRAME, IDC_ATOM_PROJECT_FRAME};
// In toolbar order: entry b belongs to button b and to m_buttonImages[b].
constexpr UINT kButtons[] = {IDC_ATOM_PIN, IDC_ATOM_HELP, IDC_ATOM_NEW, IDC_ATOM_DELETE};
// The position in this list is the image index used elsewhere: 0 and 1 are the unpinned and pinned
// states of the Pin button, and 2, 3 and 4 start on Help, New and Delete.
constexpr int kToolbarIcons[] = {1818, 1819, 1815, 908, 1809};
constexpr UINT kToolbarId = 59392;
constexpr int kMinWidth = 400, kMinHeight = 300;
// The size change the minimum causes itself is not handled again.
bool g_sizing = false;

// Whether a window is this one or hangs below it: by parent and owner, then by Qt's parent and
// transient-parent chain (a modal dialog opened from a page has the page's window as parent).
bool ownedBy(CWnd* window, CWnd* self) {
  // The owner goes before the parent at each step, because a popup hangs on the window that opened
  // it. A null window skips both loops and gives false.
  for (CWnd* w = window; w; w = w->GetOwner() ? w->GetOwner() : w->GetParent())
    if (w == self) return true;
  const QWidget* target = self->GetQWidget();
  const QWidget* w = window ? window->GetQWidget() : nullptr;
  while (w && target) {
    if (w == target || target->isAncestorOf(w)) return true;
    const QWidget* next = w->parentWidget();
    // A top-level widget without a Qt parent can still be tied to another window through its
    // QWindow. That QWindow is mapped back to its widget here so that the walk can go on; with no
    // match the walk ends.
    if (!next && w->windowHandle() && w->windowHandle()->transientParent()) {
      const QWindow* parent = w->windowHandle()->transientParent();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == parent) next = top;
    }
    w = next;
  }
  return false;
}

// The window of a widget that has one (the widget itself or one of its parents).
CWnd* windowOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (CWnd* wnd = CWnd::FromQWidget(w)) return wnd;
  return nullptr;
}

// Tells the window when it loses activation, once the new active window is known.
class DeactivationWatch : public QObject {
 public:
  // The watched widget is also the QObject parent, so Qt deletes the filter together with it.
  DeactivationWatch(CAtomDocuDlg* dialog, QWidget* widget) : QObject(widget), m_dialog(dialog), m_widget(widget) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == m_widget && event->type() == QEvent::WindowDeactivate) {
      QPointer<QWidget> guard(m_widget);
      CAtomDocuDlg* dialog = m_dialog;
      // During the event the next active window is not known yet, so the question waits for the
      // next turn of the event loop. With the widget as context the call is dropped if the widget
      // is destroyed first.
      QTimer::singleShot(0, m_widget, [guard, dialog] {
        // Activation may have come back in the meantime; then there is nothing to report.
        if (!guard || guard->isActiveWindow()) return;
        dialog->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                            reinterpret_cast<LPARAM>(windowOf(QApplication::activeWindow())
                                                         ? windowOf(QApplication::activeWindow())->GetSafeHwnd()
                                                         : nullptr));
      });
    }
    // False lets the event go on to the widget, which still has to handle it.
    return false;
  }

 private:
  CAtomDocuDlg* m_dialog;
  QWidget* m_widget;
};

}  // namespace

BEGIN_MESSAGE_MAP(CAtomDocuDlg, CDialog)
  ON_WM_ACTIVATE()
  ON_WM_CLOSE()
  ON_WM_CREATE()
  ON_WM_HELPINFO()
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, IDC_ATOM_TABS, OnTabSelChange)
  ON_COMMAND(IDC_ATOM_PIN, OnPin)
  ON_COMMAND(IDC_ATOM_HELP, OnHelp)
  ON_COMMAND(IDC_ATOM_NEW, OnNew)
  ON_COMMAND(IDC_ATOM_DELETE, OnDelete)
END_MESSAGE_MAP()

CAtomDocuDlg::CAtomDocuDlg(DbManager* manager, ODBObject* element, CWnd* owner, int, void*)
    : CDialog(IDD_ATOM_DOCU, owner), m_ownManager(manager), m_element(element), m_owner(owner) {
  linkAdminDialogResources();
  // A first value from the database alone; updateForElement replaces it with one that also looks
  // at the element's layer.
  m_readOnlyPages = manager && (manager->isReadOnly() || manager->isEditBlocked());
}

CAtomDocuDlg::~CAtomDocuDlg() { destroyView(); }

void CAtomDocuDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ATOM_TABS, m_tabs);
}

void CAtomDocuDlg::unregister() {
  if (m_manager) m_manager->unregisterView(this);
}

CString CAtomDocuDlg::toolTipText(UINT id) {
  LPCTSTR text = id ? AfxFindStringResource(id) : nullptr;
  return text ? CString(text).Left(79) : CString();
}

bool CAtomDocuDlg::createToolbar() {
  if (!m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1)) return false;
  for (int icon : kToolbarIcons) m_images.Add(LoadJqvIcon(icon));
  if (!m_grayImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1)) return false;
  // The gray copies are added in the same order, so one index means the same icon in both lists.
  // Extracted icons belong to the caller and are destroyed in each pass once the list has its
  // copy.
  for (int i = 0; i < m_images.GetImageCount(); ++i) {
    HICON normal = m_images.ExtractIcon(i);
    HICON gray = CButtonST::CreateGrayscaleIcon(normal);
    m_grayImages.Add(gray);
    DestroyIcon(gray);
    DestroyIcon(normal);
  }
  if (!m_toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                          CRect(0, 0, 0, 0), kToolbarId))
    return false;
  // the toolbar resource gives the four buttons over bitmap 131
  CBitmap strip;
  if (!strip.LoadBitmap(IDB_ATOM_TOOLBAR) || !m_toolbar.LoadToolBar(IDB_ATOM_TOOLBAR)) return false;
  m_toolbar.SetImageList(&m_images, FALSE);
  m_toolbar.SetImageList(&m_grayImages, TRUE);
  for (int b = 0; b < 4; ++b) {
    // An image chosen before the toolbar existed was only stored by setButtonImage; it reaches the
    // button here.
    setButtonImage(b, m_buttonImages[b]);
    if (QAction* action = m_toolbar.GetButtonAction(b)) action->setToolTip(QString::fromUtf16(toolTipText(kButtons[b]).GetString()));
  }
  // Placed once, over the spacer tab; resizing moves only the laid-out controls.
  m_toolbar.ShowWindow(SW_SHOW);
  if (QWidget* bar = m_toolbar.GetQWidget()) {
    const QSize size = bar->sizeHint();
    m_toolbar.MoveWindow(0, 0, size.width(), size.height());
  }
  return true;
}

void CAtomDocuDlg::setButtonImage(int button, int image) {
  if (button < 0 || button >= 4) return;
  // Stored before the toolbar is looked at, so that setPinned also works on a window not yet
  // created.
  m_buttonImages[button] = image;
  if (!m_toolbar.GetSafeHwnd() || image < 0 || image >= m_images.GetImageCount()) return;
  QAction* action = m_toolbar.GetButtonAction(button);
  if (!action) return;
  HICON icon = m_images.ExtractIcon(image);
  action->setIcon(QIcon(AfxPixmapFromIcon(icon)));
  DestroyIcon(icon);
}

int CAtomDocuDlg::OnCreate(LPCREATESTRUCT create) {
  if (CDialog::OnCreate(create) == -1) return -1;
  if (!createToolbar()) return -1;
  return 0;
}

// Without its toolbar the window is not made (WM_CREATE answers -1).
BOOL CAtomDocuDlg::createModeless() {
  if (!Create(IDD_ATOM_DOCU, m_owner)) return FALSE;
  // Set only after success: if the window is destroyed during a failed Create, PostNcDestroy must
  // leave the object to its creator.
  m_created = true;
  return TRUE;
}

void CAtomDocuDlg::collectTabItems(ODBObject* element, TabItemList& items) {
  // overwritten from the start: entries behind the final -1 are never read
  if (items.GetSize() < 2) items.SetSize(2);
  items[0] = kTabNone;
  items[1] = static_cast<eTabItem>(-1);
  if (!element) return;
  // The order of this table, not that of the element's lists, decides the order of the tabs. An
  // element with lists of class 154 and then 5 gives {1, 3, -1}: admin data first, SDG second. The
  // break keeps a second list of the same class from adding a second tab.
  const std::pair<DbObjectClass, eTabItem> kinds[] = {
      {5, kTabAdminData}, {68, kTabCompany}, {154, kTabSdg}, {125, kTabProjectInfo}};
  int at = 0;
  const uint32_t lists = element->getListCount();
  for (const auto& [cls, kind] : kinds) {
    for (uint32_t l = 0; l < lists; ++l) {
      if (element->getListClass(l) != cls) continue;
      // Keeps a slot behind the new entry for the closing -1. In a list of size 2 the second kind
      // finds at + 1 = 2 and makes it grow to 3.
      if (at + 1 >= items.GetSize()) items.Add(static_cast<eTabItem>(-1));
      items[at++] = kind;
      break;
    }
  }
  // With nothing found, the {0, -1} written at the start stands.
  if (at > 0) items[at] = static_cast<eTabItem>(-1);
}

BOOL CAtomDocuDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Has to come before updateForElement, which makes no page while m_manager is null.
  if (m_ownManager) DbView::setDbManager(m_ownManager);
  CRect saved = getDialogPosRect(kPlacementKey);
  // A single edge of -1 is enough to count as no stored placement.
  if (saved.left != -1 && saved.top != -1 && saved.right != -1 && saved.bottom != -1) {
    MoveWindow(saved.left, saved.top, saved.Width(), saved.Height());
  } else {
    // The template's size leaves the pages' grids a column each: a first window is twice as wide.
    CRect made;
    GetWindowRect(&made);
    // A template window of 300 by 240 opens at 600 by 400.
    MoveWindow(made.left, made.top, made.Width() * 2, made.Height() * 5 / 3);
  }
  m_sdgPage = nullptr;
  m_adminPage = nullptr;
  m_companyPage = nullptr;
  setupLayout();
  // The frames need their windows before updateForElement runs, because it makes a page only in a
  // frame that has a handle.
  m_adminFrame.SubclassDlgItem(IDC_ATOM_ADMIN_FRAME, this);
  m_companyFrame.SubclassDlgItem(IDC_ATOM_COMPANY_FRAME, this);
  m_sdgFrame.SubclassDlgItem(IDC_ATOM_SDG_FRAME, this);
  // The watch turns Qt's loss of activation into the WM_ACTIVATE on which OnActivate closes an
  // unpinned window.
  if (QWidget* widget = GetQWidget()) widget->installEventFilter(new DeactivationWatch(this, widget));
  updateForElement(m_element.get());
  applyLayout();
  return TRUE;
}

bool CAtomDocuDlg::isElementReadOnly(ODBObject* element) const {
  if (m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked())) return true;
  // For null and for objects that are no layer element there is no layer to compare with, so only
  // the state of the database counts.
  if (!element || !element->isA(eOmxClass_LayerElement)) return false;
  ODBObject* layer = m_manager ? m_manager->getCurrentDiagLayer().object() : nullptr;
  if (!layer) return false;
  const int state = orvadb::getLayerState(element, layer);
  // An element with no layer state stays editable too, besides the own and the overriding one.
  return !(state == orvadb::kLayerStateOwn || state == orvadb::kLayerStateOverriding ||
           state == orvadb::kLayerStateNone);
}

void CAtomDocuDlg::updateForElement(ODBObject* element) {
  m_element = element;
  if (GetSafeHwnd()) Invalidate(TRUE);
  // Worked out before the pages are touched, since they all receive the same value, and kept for
  // isReadOnly().
  const bool readOnly = m_readOnlyPages = isElementReadOnly(element);
  collectDocumentationItems(element, m_adminData, m_companyDatas, m_sdgs, m_projectInfos);
  // the pages are made once and rebound for every element after
  if (m_adminData && m_adminFrame.GetSafeHwnd() && m_manager) {
    if (!m_adminPage) {
      // The frame takes the page over. m_adminPage is a second pointer to it, which
      // detachDbManager has to clear along with the frame's.
      m_adminPage = new CAdminDataDialog(m_adminData, m_manager, readOnly);
      m_adminFrame.createSubDialog(m_adminPage, IDD_ADMIN_DATA, readOnly);
    } else {
      m_adminPage->setAdminData(m_adminData.object(), readOnly);
    }
    m_adminPage->Invalidate();
  }
  // An element without admin data shows no other element's admin data.
  if (m_adminPage && m_adminPage->GetSafeHwnd()) m_adminPage->ShowWindow(m_adminData ? SW_SHOW : SW_HIDE);
  // Unlike the admin page, this page and the SDG page are made without any content: they are given
  // the address of this window's array, empty or not.
  if (m_companyFrame.GetSafeHwnd() && m_manager) {
    if (!m_companyPage) {
      m_companyPage = new CCompanyDataDialog(&m_companyDatas, m_manager, readOnly);
      m_companyFrame.createSubDialog(m_companyPage, IDD_COMPANY_DATA, readOnly);
    } else {
      m_companyPage->setCompanyDatas(&m_companyDatas, readOnly);
    }
    m_companyPage->Invalidate();
  }
  if (m_sdgFrame.GetSafeHwnd() && m_manager) {
    if (!m_sdgPage) {
      m_sdgPage = new CSDGDialog(&m_sdgs, m_manager, readOnly, element);
      m_sdgFrame.createSubDialog(m_sdgPage, IDD_SDG_PAGE, readOnly);
    } else {
      m_sdgPage->reload(&m_sdgs, readOnly, element);
    }
    m_sdgPage->Invalidate();
  }
  if (m_manager) m_manager->suspendNotifications(false);
  TabItemList items;
  // The tabs follow the classes of the element's lists, not the data collected above. So an
  // element without admin data can still offer the "Admin Data" tab, where New makes it.
  collectTabItems(element, items);
  fillTabs(items);
  if (m_manager) m_manager->suspendNotifications(true);
  setupLayout();
  applyLayout();
}

void CAtomDocuDlg::fillTabs(const TabItemList& items) {
  if (!m_tabs.GetSafeHwnd()) return;
  m_tabs.DeleteAllItems();
  m_tabs.InsertItem(0, kSpacerTab);
  coverSpacerTab();
  m_tabs.SetCurSel(0);
  // Covers kTabNone as well as a list that starts with its end mark; the spacer stays selected and
  // brings up the no-properties text.
  if (items.GetSize() == 0 || items[0] <= 0) {
    showSelectedTab(false);
    return;
  }
  // Position 0 is the spacer, so real tabs count from 1. With {1, 3, -1} and "SDG" remembered,
  // "Admin Data" goes to 1, "SDG" to 2, and 2 is selected; a remembered text that is not offered
  // leaves the first real tab selected.
  int select = 1, next = 1;
  for (int i = 0; i < items.GetSize() && items[i] >= 0; ++i) {
    const char16_t* text = tabText(items[i]);
    if (!text) continue;
    if (m_rememberedTab == text) select = next;
    m_tabs.InsertItem(next++, text);
  }
  m_tabs.SetCurSel(select);
  // Not remembered, because this choice is the window's own: the tab the user picked comes back
  // with the next element that offers it.
  showSelectedTab(false);
  updateTitle(m_element.get());
}

// The spacer's blanks are the toolbar's room: the toolbar covers the whole tab, so no bare part
// of it is left to be clicked (the label font may make the tab wider than the buttons).
void CAtomDocuDlg::coverSpacerTab() {
  CRect tab, strip, bar;
  if (!m_toolbar.GetSafeHwnd() || !m_tabs.GetItemRect(0, &tab)) return;
  m_tabs.GetWindowRect(&strip);
  ScreenToClient(&strip);
  // The item rectangle is relative to the strip, while the toolbar is a child of the dialog; both
  // must be in dialog coordinates to be compared.
  tab.OffsetRect(strip.left, strip.top);
  m_toolbar.GetWindowRect(&bar);
  ScreenToClient(&bar);
  if (bar.right >= tab.right && bar.bottom >= tab.bottom) return;
  // The toolbar only grows: one that starts at 0 and ends at 92 over a tab ending at 120 becomes
  // 120 wide, while a side that already reaches far enough keeps its size.
  m_toolbar.MoveWindow(bar.left, bar.top, std::max(bar.right, tab.right) - bar.left,
                       std::max(bar.bottom, tab.bottom) - bar.top);
  // Without a background of its own the enlarged toolbar would let the tab show through.
  if (QWidget* widget = m_toolbar.GetQWidget()) widget->setAutoFillBackground(true);
}

void CAtomDocuDlg::showSelectedTab(bool remember) {
  if (!m_tabs.GetSafeHwnd()) return;
  if (CWnd* none = GetDlgItem(IDC_ATOM_NO_PROPERTIES)) none->ShowWindow(SW_HIDE);
  // Every tab has a text (the spacer's is blanks): an empty one could not be read.
  const CString text = selectedTabText();
  if (text.IsEmpty()) return;
  if (remember) m_rememberedTab = text;
  const int shown = frameOfTab(text);
  // For the spacer shown is 0, which equals no frame id, so this loop hides them all.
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
  // A path /A/B of a class named X gives "Element properties of  /A/B < X >".
  const CString name(getClassName(element->getClassId()));
  // a named element without content of its own shows its path alone
  const bool suffix = !element->isA(eOmxClass_NamedObject) || orvadb::hasContent(element, false);
  if (suffix && !name.IsEmpty()) {
    CString suffix;
    suffix.Format(u" < %s >", name.GetString());
    title += suffix;
  }
  SetWindowText(title);
}

// Every frame takes the area below the tab strip; the no-properties text sits in its middle.
void CAtomDocuDlg::setupLayout() {
  // The rules are set again for each element, so the old ones must go or they would pile up. They
  // form a chain: the strip follows the dialog, the admin frame follows the strip, and the other
  // three copy the admin frame. A change to the admin frame's rules therefore moves all four.
  m_layout.DeleteAllItems();
  m_layout.AddItem(IDC_ATOM_TABS, 0, AlignKind::LeftAtLeft, 0);
  m_layout.AddItem(IDC_ATOM_TABS, 0, AlignKind::RightAtRight, 0);
  m_layout.AddItem(IDC_ATOM_ADMIN_FRAME, IDC_ATOM_TABS, AlignKind::LeftAtLeft, 0);
  m_layout.AddItem(IDC_ATOM_ADMIN_FRAME, IDC_ATOM_TABS, AlignKind::RightAtRight, 0);
  m_layout.AddItem(IDC_ATOM_ADMIN_FRAME, IDC_ATOM_TABS, AlignKind::TopAtBottom, 0);
  m_layout.AddItem(IDC_ATOM_ADMIN_FRAME, 0, AlignKind::BottomAtBottom, -20);
  for (int id : {IDC_ATOM_COMPANY_FRAME, IDC_ATOM_SDG_FRAME, IDC_ATOM_PROJECT_FRAME}) {
    m_layout.AddItem(id, IDC_ATOM_ADMIN_FRAME, AlignKind::LeftAtLeft, 0);
    m_layout.AddItem(id, IDC_ATOM_ADMIN_FRAME, AlignKind::TopAtTop, 0);
    m_layout.AddItem(id, IDC_ATOM_ADMIN_FRAME, AlignKind::WidthOf, 0);
    m_layout.AddItem(id, IDC_ATOM_ADMIN_FRAME, AlignKind::HeightOf, 0);
  }
}

void CAtomDocuDlg::applyLayout() {
  // A size message can arrive while the window is still being created, before the tab strip is
  // attached.
  if (!GetSafeHwnd() || !m_tabs.GetSafeHwnd()) return;
  m_layout.AlignItems(this);
  CRect area;
  if (CWnd* admin = GetDlgItem(IDC_ATOM_ADMIN_FRAME)) {
    admin->GetWindowRect(&area);
    ScreenToClient(&area);
  }
  if (CWnd* none = GetDlgItem(IDC_ATOM_NO_PROPERTIES)) {
    CRect r;
    none->GetWindowRect(&r);
    // Measured after the alignment, so the area is the new one. The text sits 50 left of the exact
    // middle: in an area from 0 to 600 a text 200 wide starts at 300 - 100 - 50 = 150. In a narrow
    // area the result can fall below 0 and is then held at 0.
    const int x = area.CenterPoint().x - r.Width() / 2 - 50, y = area.CenterPoint().y - r.Height() / 2;
    none->MoveWindow(std::max(0, x), y, r.Width(), r.Height());
  }
}

void CAtomDocuDlg::onDescriptionObject(DbManager* manager, ODBObject* object) {
  // A repeat of the same object is dropped, which spares a rebuild of the tabs. Null is not
  // treated as a repeat and always clears the window.
  if (object && m_lastAnnounced.get() == object) return;
  if (manager) m_ownManager = m_manager = manager;
  m_lastAnnounced = object;
  updateForElement(object);
  // fillTabs returns before it sets the title when the element offers no tab, so the title is set
  // here in any case.
  updateTitle(object);
}

void CAtomDocuDlg::onReload() {
  // A reference of its own holds the object while updateForElement assigns m_element again.
  ODBObjectPtr current = m_element;
  if (current) updateForElement(current.get());
}

void CAtomDocuDlg::onDatabaseClosing() {
  m_element = nullptr;
  // Posted, not sent: OnClose may delete this object, and the caller is still inside this method.
  if (GetSafeHwnd()) PostMessage(WM_CLOSE);
}

void CAtomDocuDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
  if (m_pinned || state != WA_INACTIVE || !GetSafeHwnd()) return;
  // A dialog opened from one of the pages takes the activation too, but must not close the window
  // under it. A null window counts as elsewhere and closes.
  if (other && ownedBy(other, this)) return;
  OnClose();
}

// Every way of closing: the rectangle is saved, the registration ends, the owner deletes us.
void CAtomDocuDlg::OnClose() {
  if (AfxGetApp()) {
    CRect r;
    GetWindowRect(&r);
    setDialogPosRect(kPlacementKey, r);
  }
  CDialog::OnClose();
  unregister();
  // Without an owner's callback the object is not deleted here; the window has only been closed
  // and unregistered.
  if (!closeRequested) return;
  // Set before the callback, because deleting the object can destroy the window, and PostNcDestroy
  // would then ask the owner a second time.
  m_ownerDeletes = true;
  requestClose();
}

void CAtomDocuDlg::requestClose() {
  // a copy: the call may delete this object with its member
  std::function<void()> close = closeRequested;
  close();
}

BOOL CAtomDocuDlg::DestroyWindow() {
  // Set before the base call, since PostNcDestroy runs inside it and reads the flag.
  m_ownerDeletes = true;
  return CDialog::DestroyWindow();
}

void CAtomDocuDlg::PostNcDestroy() {
  // a window whose creation failed is deleted by its creator
  if (m_ownerDeletes || !m_created) return;
  if (closeRequested) {
    requestClose();
    // The callback may have deleted this object, so the delete below must not be reached.
    return;
  }
  delete this;
}

void CAtomDocuDlg::OnSize(UINT type, int cx, int cy) {
  if (g_sizing) return;
  CRect r;
  GetWindowRect(&r);
  if (type != SIZE_MINIMIZED && (r.Width() < kMinWidth || r.Height() < kMinHeight)) {
    g_sizing = true;
    // The move brings a nested size message, which returns at the top through g_sizing; the layout
    // follows once, below. A window of 350 by 500 becomes 400 by 500.
    MoveWindow(r.left, r.top, std::max<int>(r.Width(), kMinWidth), std::max<int>(r.Height(), kMinHeight));
    g_sizing = false;
  }
  CDialog::OnSize(type, cx, cy);
  applyLayout();
}

void CAtomDocuDlg::OnTabSelChange(NMHDR*, LRESULT* result) {
  showSelectedTab(true);
  if (result) *result = 0;
}

BOOL CAtomDocuDlg::OnHelpInfo(HELPINFO* info) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return CDialog::OnHelpInfo(info);
}

void CAtomDocuDlg::OnHelp() {
  if (AfxGetApp() && dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
}

void CAtomDocuDlg::OnPin() { setPinned(!m_pinned); }

// The view whose list or tree has the focus acts; the window itself only makes the absent
// admin data of the "Admin Data" tab, whose page has no list to act on before.
void CAtomDocuDlg::OnNew() {
  if (!m_manager) return;
  // The result is not needed: the command goes on to the views whether or not admin data was made.
  makeShownAdminData();
  if (m_manager) m_manager->notifyNewCommand();
}

CString CAtomDocuDlg::selectedTabText() {
  // One character more than cchTextMax and zeroed, so the text is terminated even at full length.
  // Tab texts have to stay under 40 characters, because they are compared whole.
  char16_t buffer[41] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 40;
  const int selected = m_tabs.GetSafeHwnd() ? m_tabs.GetCurSel() : -1;
  if (selected < 0 || !m_tabs.GetItem(selected, &item)) return CString();
  return CString(buffer);
}

bool CAtomDocuDlg::makeShownAdminData() {
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  // Existing admin data ends it here, so New then goes to the views alone.
  if (!db || m_adminData || !m_element || isElementReadOnly(m_element.get()) || selectedTabText() != u"Admin Data")
    return false;
  // One undo step of its own.
  if (db->hasPendingChanges()) db->commit(true);
  // Held locally because updateForElement below assigns m_element while it still works with the
  // object.
  ODBObjectPtr element = m_element;
  if (!makeAdminData(element.get())) return false;
  db->commit(true);
  updateForElement(element.get());
  return true;
}

void CAtomDocuDlg::OnDelete() {
  if (m_manager) m_manager->notifyDeleteCommand();
}

void CAtomDocuDlg::setDbManager(DbManager* manager) {
  if (!manager || manager == m_manager) return;
  // Must run while m_manager is still the old one, since unregister acts on that pointer.
  unregister();
  m_ownManager = manager;
  // Lets go of the old database's element before the new database is taken up.
  m_element = nullptr;
  DbView::setDbManager(manager);
  ODBObjectPtr described = manager->getDescriptionObject();
  updateForElement(described.get());
}

// The tabs, the caption, the element and the holders stay; the pages go with the registration.
void CAtomDocuDlg::detachDbManager() {
  unregister();
  m_manager = nullptr;
  m_ownManager = nullptr;
  for (CSubDlgFrame* frame : {&m_adminFrame, &m_companyFrame, &m_sdgFrame}) {
    CSubDialog* page = frame->subDialog;
    // Cleared before the page is destroyed, so the frame holds no pointer to a page that is going
    // away. The window goes first, then the object.
    frame->subDialog = nullptr;
    if (!page) continue;
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
  // Null here makes updateForElement build new pages once a manager is set again; otherwise it
  // would rebind deleted ones.
  m_sdgPage = nullptr;
  m_adminPage = nullptr;
  m_companyPage = nullptr;
}

void CAtomDocuDlg::setPinned(bool pinned) {
  m_pinned = pinned;
  setButtonImage(0, pinned ? 1 : 0);
}
