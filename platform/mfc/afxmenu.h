// Menus from the layer's menu tables, pop-up tracking, accelerator tables. Included by afxwin.h.
#pragma once

namespace afx {
struct MenuData;
}

class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
 public:
  HMENU m_hMenu = nullptr;
  CMenu() = default;
  ~CMenu() override;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const {
    const CMenu* self = AfxLaunder(this);
    return self ? self->m_hMenu : nullptr;
  }
  static CMenu* FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // From a menu table registered under that id (afxres.h).
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL DestroyMenu();

  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  // MF_ flags of the item, or 0xFFFFFFFF when there is none.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
  // MIM_STYLE (MNS_CHECKORBMP ...) and MIM_MENUDATA.
  BOOL SetMenuInfo(LPCMENUINFO lpcmi);
  BOOL GetMenuInfo(LPMENUINFO lpcmi) const;
  // An item bitmap HBMMENU_CALLBACK is drawn by the owner on WM_MEASUREITEM / WM_DRAWITEM.
  BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) const;
  // Runs the pop-up; the chosen command goes to pWnd as WM_COMMAND (or is returned with
  // TPM_RETURNCMD). The focus stays where it was: no WM_KILLFOCUS for the menu. pWnd hears
  // of the loop (WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT ..., WM_EXITMENULOOP) unless
  // TPM_NONOTIFY.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};

BOOL DestroyMenu(HMENU hMenu);
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked);
BOOL SetMenuInfo(HMENU hMenu, LPCMENUINFO lpcmi);
BOOL GetMenuInfo(HMENU hMenu, LPMENUINFO lpcmi);
BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii);
BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii);
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// Turns a key message into WM_COMMAND for hWnd when the table has it; TRUE when it did.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
