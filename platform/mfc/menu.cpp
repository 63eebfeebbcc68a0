// Menus from the menu tables, pop-up tracking over QMenu, accelerator tables.
#include <QtWidgets>
#include <functional>

#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxres.h"

using namespace afx;

namespace afx {
const std::vector<ACCEL>* findAccelerators(UINT id);

struct MenuData {
  struct Item {
    UINT id = 0;
    UINT flags = 0;
    QString text;
    MenuData* sub = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP bitmap = nullptr;  // the item's own picture; HBMMENU_CALLBACK: the owner draws it
    ULONG_PTR data = 0;
  };
  std::vector<Item> items;
  DWORD style = 0;  // MNS_
  ULONG_PTR menuData = 0;
  CMenu* owner = nullptr;
  CMenu* temp = nullptr;
  ~MenuData() {
    for (auto& i : items) delete i.sub;
    if (temp) {
      temp->m_hMenu = nullptr;
      delete temp;
    }
  }
};

// Tests pick the command of a pop-up while it is open; null lets the user choose.
std::function<UINT(CMenu*)> g_popupChooser;
}  // namespace afx

void AfxSetPopupMenuChooser(std::function<UINT(CMenu*)> chooser) { g_popupChooser = std::move(chooser); }

namespace {
unsigned g_popupLoops = 0;
// Loops of TrackPopupMenu whose menu has closed, and the input that came meanwhile.
int g_endingLoops = 0;
std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QEvent>>> g_heldInput;

void releaseHeldInput() {
  if (g_endingLoops) return;
  // Posted, they come once the code that ran the menu has returned to its message loop.
  for (auto& [target, e] : std::exchange(g_heldInput, {}))
    if (target) QCoreApplication::postEvent(target, e.release());
}
}  // namespace
unsigned afx::popupMenuLoops() { return g_popupLoops; }

bool afx::holdForEndingMenuLoop(QWidget* target, QEvent* e) {
  if (!g_endingLoops || !target) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
      break;
    default:
      return false;
  }
  g_heldInput.emplace_back(target, e->clone());
  e->accept();
  return true;
}

static MenuData* md(HMENU h) { return reinterpret_cast<MenuData*>(h); }

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu() {
  if (m_hMenu && md(m_hMenu)->owner == this) DestroyMenu();
}
CMenu* CMenu::FromHandle(HMENU h) {
  MenuData* d = md(h);
  if (!d) return nullptr;
  if (d->owner) return d->owner;
  if (!d->temp) {
    d->temp = new CMenu;
    d->temp->m_hMenu = h;
  }
  return d->temp;
}
BOOL CMenu::Attach(HMENU h) {
  if (m_hMenu || !h) return FALSE;
  m_hMenu = h;
  md(h)->owner = this;
  return TRUE;
}
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h && md(h)->owner == this) md(h)->owner = nullptr;
  m_hMenu = nullptr;
  return h;
}
BOOL CMenu::CreateMenu() {
  if (m_hMenu) return FALSE;
  auto* d = new MenuData;
  d->owner = this;
  m_hMenu = reinterpret_cast<HMENU>(d);
  return TRUE;
}
BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::LoadMenu(UINT id) {
  int n = 0;
  const AFX_MENUITEM* items = findMenu(id, &n);
  if (!items || m_hMenu) return FALSE;
  CreateMenu();
  std::vector<MenuData*> stack{md(m_hMenu)};
  for (int i = 0; i < n; ++i) {
    const AFX_MENUITEM& it = items[i];
    size_t level = static_cast<size_t>(std::max(0, it.level));
    while (stack.size() > level + 1) stack.pop_back();
    if (stack.size() < level + 1) continue;  // a level skipped: malformed table, item ignored
    MenuData::Item item;
    item.id = it.id;
    item.flags = it.flags;
    item.text = qs(it.text);
    if (it.flags & MF_POPUP) item.sub = new MenuData;
    stack.back()->items.push_back(item);
    if (item.sub) stack.push_back(item.sub);
  }
  return TRUE;
}
BOOL CMenu::LoadMenu(LPCTSTR name) {
  return IS_INTRESOURCE(name) ? LoadMenu(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name))) : FALSE;
}
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  MenuData* d = md(m_hMenu);
  m_hMenu = nullptr;
  if (d->temp == this) return FALSE;
  d->owner = nullptr;
  delete d;
  return TRUE;
}
BOOL DestroyMenu(HMENU h) {
  MenuData* d = md(h);
  if (!d) return FALSE;
  if (d->owner) d->owner->m_hMenu = nullptr;
  delete d;
  return TRUE;
}

// The item by command (searching sub-menus) or by position.
static MenuData::Item* findItem(MenuData* d, UINT pos, UINT flags, MenuData** in = nullptr, size_t* at = nullptr) {
  if (!d) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (pos >= d->items.size()) return nullptr;
    if (in) *in = d;
    if (at) *at = pos;
    return &d->items[pos];
  }
  for (size_t i = 0; i < d->items.size(); ++i) {
    MenuData::Item& it = d->items[i];
    if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == pos) {
      if (in) *in = d;
      if (at) *at = i;
      return &it;
    }
    if (it.sub) {
      if (MenuData::Item* r = findItem(it.sub, pos, flags, in, at)) return r;
    }
  }
  return nullptr;
}

UINT CMenu::GetMenuItemCount() const { return m_hMenu ? static_cast<UINT>(md(m_hMenu)->items.size()) : static_cast<UINT>(-1); }
UINT CMenu::GetMenuItemID(int pos) const {
  MenuData* d = md(m_hMenu);
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return static_cast<UINT>(-1);
  const auto& it = d->items[static_cast<size_t>(pos)];
  if (it.sub) return static_cast<UINT>(-1);
  return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const {
  MenuData::Item* it = findItem(md(m_hMenu), id, flags);
  if (!it) return 0xFFFFFFFF;
  UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  if (it->sub) s |= static_cast<UINT>(it->sub->items.size()) << 8;
  return s;
}
int CMenu::GetMenuString(UINT id, LPTSTR buf, int max, UINT flags) const {
  MenuData::Item* it = findItem(md(m_hMenu), id, flags);
  if (!it) return 0;
  return copyText(it->text, buf, max);
}
int CMenu::GetMenuString(UINT id, CString& s, UINT flags) const {
  MenuData::Item* it = findItem(md(m_hMenu), id, flags);
  s = it ? cs(it->text) : CString();
  return s.GetLength();
}
CMenu* CMenu::GetSubMenu(int pos) const {
  MenuData* d = md(m_hMenu);
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return nullptr;
  MenuData* sub = d->items[static_cast<size_t>(pos)].sub;
  return sub ? CMenu::FromHandle(reinterpret_cast<HMENU>(sub)) : nullptr;
}
static MenuData::Item makeItem(UINT flags, UINT_PTR id, LPCTSTR text) {
  MenuData::Item it;
  it.flags = flags & ~(MF_BYPOSITION);
  if (flags & MF_POPUP) {
    it.sub = md(reinterpret_cast<HMENU>(id));
    if (it.sub && it.sub->owner) it.sub->owner->m_hMenu = nullptr, it.sub->owner = nullptr;
  } else {
    it.id = static_cast<UINT>(id);
  }
  // An owner-drawn item carries the pointer as its data, a bitmap item its picture.
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPTSTR>(text));
  else if (!(flags & MF_SEPARATOR) && text) it.text = qs(text);
  return it;
}
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text) {
  MenuData* d = md(m_hMenu);
  if (!d) return FALSE;
  d->items.push_back(makeItem(flags, id, text));
  return TRUE;
}
BOOL CMenu::InsertMenu(UINT pos, UINT flags, UINT_PTR id, LPCTSTR text) {
  MenuData* d = md(m_hMenu);
  if (!d) return FALSE;
  MenuData* in = d;
  size_t at = d->items.size();
  if (pos != static_cast<UINT>(-1)) {
    if (!findItem(d, pos, flags, &in, &at)) {
      in = d;
      at = d->items.size();
    }
  }
  in->items.insert(in->items.begin() + static_cast<long>(at), makeItem(flags, id, text));
  return TRUE;
}
BOOL CMenu::ModifyMenu(UINT pos, UINT flags, UINT_PTR id, LPCTSTR text) {
  MenuData::Item* it = findItem(md(m_hMenu), pos, flags);
  if (!it) return FALSE;
  MenuData* keepSub = it->sub;
  MenuData::Item n = makeItem(flags, id, text);
  if (!(flags & MF_POPUP)) {
    delete keepSub;
    n.sub = nullptr;
  }
  n.unchecked = it->unchecked;
  n.checked = it->checked;
  if (!(flags & (MF_OWNERDRAW | MF_BITMAP))) {
    n.bitmap = it->bitmap;
    n.data = it->data;
  }
  *it = n;
  return TRUE;
}
BOOL CMenu::RemoveMenu(UINT pos, UINT flags) {
  MenuData* in = nullptr;
  size_t at = 0;
  if (!findItem(md(m_hMenu), pos, flags, &in, &at)) return FALSE;
  in->items.erase(in->items.begin() + static_cast<long>(at));
  return TRUE;
}
BOOL CMenu::DeleteMenu(UINT pos, UINT flags) {
  MenuData* in = nullptr;
  size_t at = 0;
  if (!findItem(md(m_hMenu), pos, flags, &in, &at)) return FALSE;
  delete in->items[at].sub;
  in->items.erase(in->items.begin() + static_cast<long>(at));
  return TRUE;
}
UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
  MenuData::Item* it = findItem(md(m_hMenu), id, enable & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}
UINT CMenu::CheckMenuItem(UINT id, UINT check) {
  MenuData::Item* it = findItem(md(m_hMenu), id, check & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT id, UINT flags) {
  for (UINT i = first; i <= last; ++i) CheckMenuItem(i, (flags & MF_BYPOSITION) | (i == id ? MF_CHECKED : MF_UNCHECKED));
  return TRUE;
}
BOOL CMenu::SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* un, const CBitmap* ch) {
  return ::SetMenuItemBitmaps(m_hMenu, pos, flags, un ? static_cast<HBITMAP>(*un) : nullptr,
                              ch ? static_cast<HBITMAP>(*ch) : nullptr);
}
BOOL CMenu::SetDefaultItem(UINT, BOOL) { return TRUE; }
BOOL CMenu::SetMenuInfo(LPCMENUINFO mi) { return ::SetMenuInfo(m_hMenu, mi); }
BOOL CMenu::GetMenuInfo(LPMENUINFO mi) const { return ::GetMenuInfo(m_hMenu, mi); }
BOOL CMenu::SetMenuItemInfo(UINT item, LPCMENUITEMINFO mii, BOOL byPos) {
  return ::SetMenuItemInfo(m_hMenu, item, byPos, mii);
}
BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO mii, BOOL byPos) const {
  return ::GetMenuItemInfo(m_hMenu, item, byPos, mii);
}

BOOL SetMenuItemBitmaps(HMENU h, UINT pos, UINT flags, HBITMAP un, HBITMAP ch) {
  MenuData::Item* it = findItem(md(h), pos, flags);
  if (!it) return FALSE;
  it->unchecked = un;
  it->checked = ch;
  return TRUE;
}
BOOL SetMenuInfo(HMENU h, LPCMENUINFO mi) {
  MenuData* d = md(h);
  if (!d || !mi) return FALSE;
  std::function<void(MenuData*)> apply = [&](MenuData* m) {
    if (mi->fMask & MIM_STYLE) m->style = mi->dwStyle;
    if (mi->fMask & MIM_MENUDATA) m->menuData = mi->dwMenuData;
    if (mi->fMask & MIM_APPLYTOSUBMENUS)
      for (auto& i : m->items)
        if (i.sub) apply(i.sub);
  };
  apply(d);
  return TRUE;
}
BOOL GetMenuInfo(HMENU h, LPMENUINFO mi) {
  MenuData* d = md(h);
  if (!d || !mi) return FALSE;
  if (mi->fMask & MIM_STYLE) mi->dwStyle = d->style;
  if (mi->fMask & MIM_MENUDATA) mi->dwMenuData = d->menuData;
  return TRUE;
}
BOOL SetMenuItemInfo(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFO mii) {
  MenuData::Item* it = findItem(md(h), item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !mii) return FALSE;
  UINT m = mii->fMask;
  if (m & (MIIM_FTYPE | MIIM_TYPE)) {
    it->flags = (it->flags & ~(MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP)) |
                (mii->fType & (MFT_OWNERDRAW | MFT_SEPARATOR | ((m & MIIM_TYPE) ? MFT_BITMAP : 0)));
    if ((m & MIIM_TYPE) && (mii->fType & MFT_BITMAP)) it->bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
    else if ((m & MIIM_TYPE) && !(mii->fType & (MFT_OWNERDRAW | MFT_SEPARATOR)) && mii->dwTypeData) it->text = qs(mii->dwTypeData);
  }
  if (m & MIIM_STATE) it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) |
                                  (mii->fState & (MFS_GRAYED | MF_CHECKED | MF_DEFAULT));
  if (m & MIIM_ID) it->id = mii->wID;
  if (m & MIIM_STRING) it->text = qs(mii->dwTypeData);
  if (m & MIIM_BITMAP) it->bitmap = mii->hbmpItem;
  if (m & MIIM_DATA) it->data = mii->dwItemData;
  if (m & MIIM_CHECKMARKS) {
    it->checked = mii->hbmpChecked;
    it->unchecked = mii->hbmpUnchecked;
  }
  return TRUE;
}
BOOL GetMenuItemInfo(HMENU h, UINT item, BOOL byPos, LPMENUITEMINFO mii) {
  MenuData::Item* it = findItem(md(h), item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !mii) return FALSE;
  UINT m = mii->fMask;
  if (m & (MIIM_FTYPE | MIIM_TYPE)) mii->fType = it->flags & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP);
  if (m & MIIM_STATE) mii->fState = it->flags & (MFS_GRAYED | MF_CHECKED | MF_DEFAULT);
  if (m & MIIM_ID) mii->wID = it->id;
  if (m & MIIM_SUBMENU) mii->hSubMenu = reinterpret_cast<HMENU>(it->sub);
  if (m & MIIM_BITMAP) mii->hbmpItem = it->bitmap;
  if (m & MIIM_DATA) mii->dwItemData = it->data;
  if (m & MIIM_CHECKMARKS) {
    mii->hbmpChecked = it->checked;
    mii->hbmpUnchecked = it->unchecked;
  }
  if (m & MIIM_STRING) {
    if (mii->dwTypeData && mii->cch > 0) copyText(it->text, mii->dwTypeData, static_cast<int>(mii->cch));
    mii->cch = static_cast<UINT>(it->text.size());
  }
  return TRUE;
}

// ---- showing menus ----
namespace {
// Grayed items can be selected (by mouse and keys) as in Windows; menus whose pictures the
// owner draws get an icon column of the measured size (0: the style's own).
class MenuIconStyle : public QProxyStyle {
 public:
  MenuIconStyle(const QString& base, int px) : QProxyStyle(base), m_px(px) {}
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    if (m == PM_SmallIconSize && m_px > 0) return m_px;
    return QProxyStyle::pixelMetric(m, o, w);
  }
  int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
    if (h == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(h, o, w, r);
  }
  // A selected grayed item shows what its owner drew for that state (the icon's Selected picture).
  void drawControl(ControlElement el, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
    auto* mi = el == CE_MenuItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(o) : nullptr;
    if (mi && (mi->state & State_Selected) && !(mi->state & State_Enabled) &&
        !mi->icon.availableSizes(QIcon::Selected).isEmpty()) {
      QStyleOptionMenuItem c(*mi);
      QIcon icon;
      icon.addPixmap(mi->icon.pixmap(mi->icon.availableSizes(QIcon::Selected).first(), QIcon::Selected), QIcon::Disabled);
      c.icon = icon;
      return QProxyStyle::drawControl(el, &c, p, w);
    }
    QProxyStyle::drawControl(el, o, p, w);
  }

 private:
  int m_px;
};

// Keys in an open menu go to the application's message filter first, as in Windows' menu loop.
class MenuKeys : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    HWND owner = reinterpret_cast<HWND>(o->property("afxMenuOwner").value<quintptr>());
    auto* k = static_cast<QKeyEvent*>(e);
    if (offerMessageFilter(MSGF_MENU, owner, k)) return true;
    // Enter on a grayed item ends the menu without a command, as in Windows.
    auto* qm = qobject_cast<QMenu*>(o);
    QAction* a = qm ? qm->activeAction() : nullptr;
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && a && !a->isEnabled() && !a->menu()) {
      for (QWidget* w = qm; w; w = w->parentWidget())
        if (auto* m = qobject_cast<QMenu*>(w)) m->hide();
      return true;
    }
    return false;
  }
};
MenuKeys* menuKeys() {
  static MenuKeys* k = new MenuKeys;
  return k;
}

// The ODS_ bits of an item's MF_ state.
UINT drawState(UINT flags) {
  return (flags & MF_CHECKED ? ODS_CHECKED : 0) | (flags & MF_GRAYED ? ODS_GRAYED : 0) |
         (flags & MF_DISABLED ? ODS_DISABLED : 0);
}

// The menu loop's notifications to the owner; a loop of TrackPopupMenu with TPM_NONOTIFY has none.
bool notifies(const QObject* qm) { return !qm->property("afxNoNotify").toBool(); }
void notify(const QObject* qm, HWND owner, UINT msg, WPARAM wp, LPARAM lp) {
  if (owner && IsWindow(owner) && notifies(qm)) ::SendMessage(owner, msg, wp, lp);
}

// WM_MENUSELECT for the item at pos as it becomes the highlighted one: a pop-up by its position.
void menuSelect(QMenu* qm, HWND owner, HMENU h, size_t pos) {
  MenuData* d = md(h);
  if (!d || pos >= d->items.size()) return;
  if (qm->property("afxSelected").toLongLong() == static_cast<qlonglong>(pos)) return;
  qm->setProperty("afxSelected", static_cast<qlonglong>(pos));
  const MenuData::Item& it = d->items[pos];
  UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_OWNERDRAW | MF_BITMAP)) |
               (it.sub ? MF_POPUP : 0) | MF_HILITE;
  UINT item = it.sub ? static_cast<UINT>(pos) : it.id;
  notify(qm, owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(h));
  // Once the loop has nothing more to do it says so (frames show the item's prompt then).
  if (qm->property("afxIdlePending").toBool()) return;
  qm->setProperty("afxIdlePending", true);
  QTimer::singleShot(0, qm, [qm, owner]() {
    qm->setProperty("afxIdlePending", false);
    if (qm->isVisible()) notify(qm, owner, WM_ENTERIDLE, MSGF_MENU, 0);
  });
}
// The loop's end: nothing is selected any more, then the loop is left (popup: TrackPopupMenu's).
void endMenuLoop(const QObject* qm, HWND owner, BOOL popup) {
  notify(qm, owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  notify(qm, owner, WM_EXITMENULOOP, popup, 0);
}

bool ownerDrawn(const MenuData::Item& it) { return (it.flags & MF_OWNERDRAW) || it.bitmap == HBMMENU_CALLBACK; }

// What the owner draws for an item in one state, on a cell of its own.
QPixmap drawByOwner(HWND owner, HMENU h, const MenuData::Item& it, QSize cell, UINT state) {
  auto* g = new GdiData;
  g->type = GdiData::Bitmap;
  g->pixmap = QPixmap(cell);
  g->pixmap.fill(Qt::transparent);
  HGDIOBJ bmp = newGdi(g);
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(bmp);
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(h), dc.m_hDC,
                       CRect(0, 0, cell.width(), cell.height()), it.data};
    ::SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  }
  QPixmap out = g->pixmap;
  deleteGdi(bmp);
  return out;
}

bool blankPixmap(const QPixmap& p) {
  const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0) return false;
  return true;
}

// A whole item the owner draws (MF_OWNERDRAW): drawn at each paint, selected while hovered.
class OwnerItem : public QWidget {
 public:
  OwnerItem(QMenu* menu, QWidgetAction* action, HWND owner, HMENU h, const MenuData::Item& it, QSize size)
      : QWidget(menu), m_menu(menu), m_action(action), m_owner(owner), m_h(h), m_id(it.id), m_flags(it.flags),
        m_data(it.data), m_size(size) {
    setMouseTracking(true);
    QObject::connect(menu, &QMenu::hovered, this, [this]() { update(); });
  }
  QSize sizeHint() const override { return m_size; }
  QSize minimumSizeHint() const override { return m_size; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!IsWindow(m_owner)) return;
    QPainter p(this);
    UINT state = drawState(m_flags);
    // A grayed item is selected too (the menu's style allows it), as in Windows.
    if (m_menu->activeAction() == m_action) state |= ODS_SELECTED;
    CDC dc;
    adoptDc(&dc, newDcState(&p, false, this, nullptr));
    DRAWITEMSTRUCT dis{ODT_MENU, 0, m_id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(m_h), dc.m_hDC,
                       CRect(0, 0, width(), height()), m_data};
    ::SendMessage(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  }
  void enterEvent(QEnterEvent*) override {
    m_menu->setActiveAction(m_action);
    update();
  }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!m_action->isEnabled() || !rect().contains(e->position().toPoint())) return;
    m_action->trigger();
    for (QWidget* w = m_menu; w; w = w->parentWidget())
      if (auto* m = qobject_cast<QMenu*>(w)) m->hide();
  }

 private:
  QMenu* m_menu;
  QWidgetAction* m_action;
  HWND m_owner;
  HMENU m_h;
  UINT m_id, m_flags;
  ULONG_PTR m_data;
  QSize m_size;
};

QPixmap bitmapPixmap(HBITMAP b) {
  GdiData* g = gdi(reinterpret_cast<HGDIOBJ>(b));
  return g ? g->pixmap : QPixmap();
}
}  // namespace

namespace afx {
// One code path builds the pop-ups of menu bars and of TrackPopupMenu: just before a pop-up
// shows, its owner gets WM_INITMENUPOPUP, then WM_MEASUREITEM for what it draws; the pictures
// are drawn by WM_DRAWITEM each time the pop-up opens.
void fillQMenu(QMenu* qm, HMENU h, HWND owner, const std::function<void(UINT)>& choose) {
  qm->clear();
  qm->setProperty("afxMenuOwner", QVariant::fromValue(reinterpret_cast<quintptr>(owner)));
  qm->removeEventFilter(menuKeys());
  qm->installEventFilter(menuKeys());
  qm->setProperty("afxSelected", -1);
  MenuData* d = md(h);
  if (!d) return;
  std::vector<QSize> cells(d->items.size());
  int iconPx = 0;
  int proposed = QFontMetrics(qm->font()).height();
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuData::Item& it = d->items[i];
    if (!ownerDrawn(it) || !owner) continue;
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, static_cast<UINT>(proposed), it.data};
    ::SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    cells[i] = QSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
    if (!(it.flags & MF_OWNERDRAW)) iconPx = std::max({iconPx, cells[i].width(), cells[i].height()});
  }
  auto* old = qm->findChild<MenuIconStyle*>(QString(), Qt::FindDirectChildrenOnly);
  if (iconPx > QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize)) {
    auto* st = new MenuIconStyle(QApplication::style()->name(), iconPx);
    st->setParent(qm);
    qm->setStyle(st);
  } else {
    // Kept for the program's life: menus may outlive the application object.
    static MenuIconStyle* plain = new MenuIconStyle(QApplication::style()->name(), 0);
    qm->setStyle(plain);
  }
  delete old;
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuData::Item& it = d->items[i];
    if (it.flags & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    bool grayed = it.flags & (MF_GRAYED | MF_DISABLED);
    if ((it.flags & MF_OWNERDRAW) && !it.sub && owner && !cells[i].isEmpty()) {
      auto* wa = new QWidgetAction(qm);
      wa->setDefaultWidget(new OwnerItem(qm, wa, owner, h, it, cells[i]));
      wa->setEnabled(!grayed);
      wa->setData(it.id);
      UINT id = it.id;
      QObject::connect(wa, &QAction::triggered, wa, [choose, id]() { choose(id); });
      QObject::connect(wa, &QAction::hovered, wa, [qm, owner, h, i]() { menuSelect(qm, owner, h, i); });
      qm->addAction(wa);
      continue;
    }
    QIcon icon;
    // A checked item shows its check mark (or its own check-mark bitmap) in place of its picture,
    // as Windows does where both share a column (MNS_CHECKORBMP): a Qt item has only that one
    // column, and a checked picture is drawn pressed, without a tick. What an owner draws stays
    // its picture unless it drew nothing.
    const bool checkedItem = (it.flags & MF_CHECKED) && !it.sub;
    const bool byOwner = ownerDrawn(it) && owner && !cells[i].isEmpty();
    if (byOwner) {
      UINT base = drawState(it.flags);
      QPixmap normal = drawByOwner(owner, h, it, cells[i], base);
      if (!checkedItem || !blankPixmap(normal)) {
        icon.addPixmap(normal, grayed ? QIcon::Disabled : QIcon::Normal);
        icon.addPixmap(drawByOwner(owner, h, it, cells[i], base | ODS_SELECTED), grayed ? QIcon::Selected : QIcon::Active);
      }
    }
    if (checkedItem && icon.isNull()) {
      if (it.checked) icon = QIcon(bitmapPixmap(it.checked));
    } else if (!byOwner) {
      if (it.bitmap)
        icon = QIcon(bitmapPixmap(it.bitmap));
      else if (HBITMAP b = (it.flags & MF_CHECKED) ? it.checked : it.unchecked)
        icon = QIcon(bitmapPixmap(b));
    }
    if (it.sub) {
      QMenu* sub = qm->addMenu(icon, it.text);
      sub->setEnabled(!grayed);
      sub->setProperty("afxNoNotify", qm->property("afxNoNotify"));
      HMENU sh = reinterpret_cast<HMENU>(it.sub);
      UINT pos = static_cast<UINT>(i);
      QObject::connect(sub->menuAction(), &QAction::hovered, sub, [qm, owner, h, i]() { menuSelect(qm, owner, h, i); });
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, sh, pos, owner, choose]() {
        notify(sub, owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sh), MAKELPARAM(pos, FALSE));
        fillQMenu(sub, sh, owner, choose);
      });
      QObject::connect(sub, &QMenu::aboutToHide, sub, [sub, sh, owner]() {
        notify(sub, owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(sh), 0);
      });
      continue;
    }
    QAction* a = qm->addAction(icon, it.text);
    a->setEnabled(!grayed);
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    a->setData(it.id);
    UINT id = it.id;
    QObject::connect(a, &QAction::triggered, a, [choose, id]() { choose(id); });
    QObject::connect(a, &QAction::hovered, a, [qm, owner, h, i]() { menuSelect(qm, owner, h, i); });
  }
}

void fillMenuBar(QMenuBar* bar, HMENU h, HWND frame) {
  // The pop-ups of the menu shown so far go with it (later, as one may be open right now).
  for (QAction* a : bar->actions())
    if (QMenu* m = a->menu(); m && m->parent() == bar) m->deleteLater();
  bar->clear();
  MenuData* d = md(h);
  if (!d) return;
  // WM_INITMENU once as the bar's menu loop starts, before the first WM_INITMENUPOPUP.
  auto looping = std::make_shared<bool>(false);
  // As in Windows the loop has ended before the chosen command comes (the frame's prompt is
  // back to the idle text while the command runs).
  auto command = [frame, looping, bar](UINT id) {
    if (std::exchange(*looping, false) && IsWindow(frame)) endMenuLoop(bar, frame, FALSE);
    if (IsWindow(frame)) ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  };
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuData::Item& it = d->items[i];
    if (!it.sub) {
      if (it.flags & MF_SEPARATOR) continue;
      UINT id = it.id;
      QAction* a = bar->addAction(it.text);
      QObject::connect(a, &QAction::triggered, a, [command, id]() { command(id); });
      continue;
    }
    QMenu* qm = bar->addMenu(it.text);
    HMENU sh = reinterpret_cast<HMENU>(it.sub);
    UINT pos = static_cast<UINT>(i);
    UINT popupFlags = (it.flags & (MF_GRAYED | MF_DISABLED)) | MF_POPUP | MF_HILITE;
    QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, h, sh, pos, popupFlags, frame, command, looping]() {
      if (!*looping) {
        *looping = true;
        ::SendMessage(frame, WM_ENTERMENULOOP, FALSE, 0);
        if (!IsWindow(frame)) return;
        ::SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(h), 0);
      }
      notify(qm, frame, WM_MENUSELECT, MAKEWPARAM(pos, popupFlags), reinterpret_cast<LPARAM>(h));
      ::SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sh), MAKELPARAM(pos, FALSE));
      fillQMenu(qm, sh, frame, command);
      // The pop-up is up with nothing in it highlighted: the frame's prompt follows at once.
      notify(qm, frame, WM_ENTERIDLE, MSGF_MENU, 0);
    });
    QObject::connect(qm, &QMenu::aboutToHide, qm, [qm, sh, frame, looping]() {
      notify(qm, frame, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(sh), 0);
      // Another pop-up of the bar may open in its place: the loop ends once none is open.
      QTimer::singleShot(0, qm, [qm, frame, looping]() {
        if (QApplication::activePopupWidget() || !*looping) return;
        *looping = false;
        endMenuLoop(qm, frame, FALSE);
      });
    });
  }
}
}  // namespace afx

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT) {
  MenuData* d = md(m_hMenu);
  if (!d) return FALSE;
  HWND owner = wnd ? wnd->GetSafeHwnd() : nullptr;
  HMENU h = m_hMenu;
  bool notifying = !(flags & TPM_NONOTIFY);
  if (owner && notifying) {
    ::SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    if (IsWindow(owner) && m_hMenu) ::SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(h), 0);
    if (IsWindow(owner) && m_hMenu) ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), MAKELPARAM(0, FALSE));
  }
  if (!m_hMenu) {
    if (owner && notifying && IsWindow(owner)) ::SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    return FALSE;
  }
  QMenu qm(wnd ? wnd->GetQWidget() : nullptr);
  qm.setProperty("afxNoNotify", !notifying);
  UINT chosen = 0;
  fillQMenu(&qm, h, owner, [&chosen](UINT id) { chosen = id; });
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  QPointer<QWidget> activeBefore = QApplication::activeWindow();
  {
    // The menu only borrowed the focus: give it back without a focus change of the window.
    struct Restore {
      QPointer<QWidget>& f;
      QPointer<QWidget>& a;
      ~Restore() {
        if (a && QApplication::activeWindow() != a) QApplication::setActiveWindow(a);
        if (f && QApplication::focusWidget() != f) f->setFocus(Qt::PopupFocusReason);
      }
    } r{focusBefore, activeBefore};
    if (g_popupChooser) {
      // The menu really opens (its focus effects included); the test picks while it is up.
      QTimer::singleShot(0, &qm, [&]() {
        UINT c = g_popupChooser(this);
        if (c) chosen = c;
        qm.close();
      });
    }
    ++g_popupLoops;
    // Once the menu is gone the loop only returns: what the user does from then on is for after it.
    bool ending = false;
    QObject::connect(&qm, &QMenu::aboutToHide, &qm, [&ending]() {
      if (!std::exchange(ending, true)) ++g_endingLoops;
    });
    qm.exec(QPoint(x, y));
    QObject::disconnect(&qm, &QMenu::aboutToHide, nullptr, nullptr);
    if (ending) --g_endingLoops;
  }
  releaseHeldInput();
  // As in Windows the command comes after the loop has ended.
  notify(&qm, owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
  endMenuLoop(&qm, owner, TRUE);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner && IsWindow(owner)) ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen != 0;
}

// ---- accelerators ----
namespace {
struct AccelTable {
  std::vector<ACCEL> entries;
};
// Tables loaded from resources live as long as the program, as Windows' do.
// Never destroyed, so that nothing is freed under a late user at exit.
std::map<const void*, AccelTable*>& loadedTables() {
  static auto& loaded = *new std::map<const void*, AccelTable*>;
  return loaded;
}
bool matches(const ACCEL& e, UINT vk, bool ctrl, bool shift, bool alt) {
  return (e.fVirt & FVIRTKEY) && e.key == static_cast<WORD>(vk) && ((e.fVirt & FCONTROL) != 0) == ctrl &&
         ((e.fVirt & FSHIFT) != 0) == shift && ((e.fVirt & FALT) != 0) == alt;
}
}  // namespace

bool afx::isLoadedAccelerator(UINT vk, bool ctrl, bool shift, bool alt) {
  for (const auto& [resource, table] : loadedTables())
    for (const ACCEL& e : table->entries)
      if (matches(e, vk, ctrl, shift, alt)) return true;
  return false;
}

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const std::vector<ACCEL>* t = findAccelerators(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (!t) return nullptr;
  AccelTable*& a = loadedTables()[t];
  if (!a) a = new AccelTable{*t};
  return reinterpret_cast<HACCEL>(a);
}
HACCEL CreateAcceleratorTable(LPACCEL p, int n) {
  auto* a = new AccelTable;
  a->entries.assign(p, p + n);
  return reinterpret_cast<HACCEL>(a);
}
BOOL DestroyAcceleratorTable(HACCEL h) {
  delete reinterpret_cast<AccelTable*>(h);
  return TRUE;
}
int TranslateAccelerator(HWND h, HACCEL t, LPMSG m) {
  auto* a = reinterpret_cast<AccelTable*>(t);
  if (!a || !m) return 0;
  bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  bool chr = m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& e : a->entries) {
    bool virt = e.fVirt & FVIRTKEY;
    if (virt != key) continue;
    if (e.key != static_cast<WORD>(m->wParam)) continue;
    if (virt && !matches(e, static_cast<UINT>(m->wParam), ctrl, shift, alt)) continue;
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}
