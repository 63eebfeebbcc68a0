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
  };
  std::vector<Item> items;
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
  if (!(flags & MF_SEPARATOR) && text && !(flags & MF_BITMAP)) it.text = qs(text);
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
  MenuData::Item* it = findItem(md(m_hMenu), pos, flags);
  if (!it) return FALSE;
  it->unchecked = un ? static_cast<HBITMAP>(*un) : nullptr;
  it->checked = ch ? static_cast<HBITMAP>(*ch) : nullptr;
  return TRUE;
}
BOOL CMenu::SetDefaultItem(UINT, BOOL) { return TRUE; }

static void fillQMenu(QMenu* qm, MenuData* d, std::map<QAction*, UINT>& ids) {
  for (auto& it : d->items) {
    if (it.flags & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    if (it.sub) {
      QMenu* sub = qm->addMenu(it.text);
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      fillQMenu(sub, it.sub, ids);
      continue;
    }
    QAction* a = qm->addAction(it.text);
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    HBITMAP bmp = (it.flags & MF_CHECKED) ? it.checked : it.unchecked;
    if (GdiData* g = gdi(reinterpret_cast<HGDIOBJ>(bmp))) a->setIcon(QIcon(g->pixmap));
    ids[a] = it.id;
  }
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT) {
  MenuData* d = md(m_hMenu);
  if (!d) return FALSE;
  HWND owner = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (owner) ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), MAKELPARAM(0, FALSE));
  if (!(d = md(m_hMenu))) return FALSE;
  QMenu qm(wnd ? wnd->GetQWidget() : nullptr);
  std::map<QAction*, UINT> ids;
  fillQMenu(&qm, d, ids);
  UINT chosen = 0;
  if (g_popupChooser) {
    // The menu really opens (its focus effects included); the test picks while it is up.
    QTimer::singleShot(0, &qm, [&]() {
      chosen = g_popupChooser(this);
      qm.close();
    });
    qm.exec(QPoint(x, y));
  } else {
    QAction* a = qm.exec(QPoint(x, y));
    auto it = ids.find(a);
    if (it != ids.end()) chosen = it->second;
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner && IsWindow(owner)) ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen != 0;
}

// ---- accelerators ----
namespace {
struct AccelTable {
  std::vector<ACCEL> entries;
};
}  // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const std::vector<ACCEL>* t = findAccelerators(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (!t) return nullptr;
  // Tables loaded from resources live as long as the program, as Windows' do.
  static std::map<const void*, AccelTable*> loaded;
  AccelTable*& a = loaded[t];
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
    if (virt && (((e.fVirt & FCONTROL) != 0) != ctrl || ((e.fVirt & FSHIFT) != 0) != shift || ((e.fVirt & FALT) != 0) != alt)) continue;
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}
