// Control bars: toolbars over QToolBar, the status bar over QStatusBar, the dock state kept in
// the profile.
#pragma once

#include "platform/mfc/afxframe.h"

class QAction;
class QEvent;
class QObject;

constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000, CBRS_BORDER_LEFT = 0x0100,
                CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
                CBRS_BORDER_ANY = 0x0F00, CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020,
                CBRS_FLOAT_MULTI = 0x0080, CBRS_SIZE_DYNAMIC = 0x0040, CBRS_SIZE_FIXED = 0x0002,
                CBRS_HIDE_INPLACE = 0x0008, CBRS_FLOATING = 0x0001, CBRS_GRIPPER = 0x00400000,
                CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM,
                CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT, CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD TBSTYLE_BUTTON = 0x0000, TBSTYLE_SEP = 0x0001, TBSTYLE_CHECK = 0x0002,
                TBSTYLE_GROUP = 0x0004, TBSTYLE_DROPDOWN = 0x0008, TBSTYLE_AUTOSIZE = 0x0010,
                TBSTYLE_TOOLTIPS = 0x0100, TBSTYLE_WRAPABLE = 0x0200, TBSTYLE_FLAT = 0x0800,
                TBSTYLE_LIST = 0x1000, TBSTYLE_TRANSPARENT = 0x8000, TBSTYLE_EX_DRAWDDARROWS = 0x1;
constexpr UINT TBBS_BUTTON = 0, TBBS_SEPARATOR = 1, TBBS_CHECKBOX = 2, TBBS_CHECKED = 0x0100,
               TBBS_DISABLED = 0x0400, TBBS_INDETERMINATE = 0x0800;
constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04,
               TBSTATE_HIDDEN = 0x08, TBSTATE_INDETERMINATE = 0x10, TBSTATE_WRAP = 0x20;
constexpr UINT TBN_FIRST = 0u - 700u, TBN_DROPDOWN = TBN_FIRST - 10;
// What the owner answers to TBN_DROPDOWN; TBDDRET_TREATPRESSED makes it a press of the button.
constexpr LRESULT TBDDRET_DEFAULT = 0, TBDDRET_NODEFAULT = 1, TBDDRET_TREATPRESSED = 2;
constexpr UINT SBPS_NORMAL = 0, SBPS_NOBORDERS = 0x0100, SBPS_POPOUT = 0x0200,
               SBPS_OWNERDRAW = 0x1000, SBPS_DISABLED = 0x04000000, SBPS_STRETCH = 0x08000000;

struct NMTOOLBAR {
  NMHDR hdr;
  int iItem;
  RECT rcButton;
};

// Toolbars as resources: the command ids in order (ID_SEPARATOR for a gap) and the bitmap
// whose 16-pixel-wide cells are the buttons' images.
void AfxRegisterToolBar(UINT nID, const UINT* ids, int count, UINT nBitmapID = 0);

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;
  void EnableDocking(DWORD dwDockStyle);
  // With CBRS_FLOATING while it floats, and the alignment of where it is now: the side it is
  // docked at, CBRS_ALIGN_TOP or CBRS_ALIGN_LEFT for a floating bar lying or standing.
  DWORD GetBarStyle() const;
  void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
  BOOL IsFloating() const;
  BOOL IsVisible() const;
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  // The side it is docked at (AFX_IDW_DOCKBAR_*), AFX_IDW_DOCKBAR_FLOAT when floating.
  UINT GetDockBarID() const;
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {}
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // The frame takes the bar into its layout (the layer's own step of docking).
  virtual void AttachToFrame(CFrameWnd* pFrame, UINT nDockBarID);
  virtual void SetFloating(BOOL bFloat);
  // Qt also moves a bar when the user drags it; the layer follows what Qt did. Returns TRUE when
  // the bar came to another side or floated or docked.
  BOOL syncDocking(bool resized = false);

  CFrameWnd* m_pDockSite = nullptr;
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  // The side it was docked at last; a floating bar docks back there.
  UINT m_nMRUDockID = AFX_IDW_DOCKBAR_TOP;
  BOOL m_bAutoDelete = FALSE;
  void PostNcDestroy() override;

 protected:
  // Watches the bar's widget for Qt's own floating and docking.
  void followDocking();
  // The bar has left the place `from` (0 before its first) for `to`.
  virtual void dockingChanged(UINT from, UINT to) {}
  // Resized where it is.
  virtual void barResized() {}
  UINT m_nPlacedAt = 0;  // where the layer last saw the bar
  bool m_bSyncing = false;
};

class CToolBarCtrl;

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
  BOOL LoadToolBar(UINT nIDResource);
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  int GetCount() const;
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void SetButtonText(int nIndex, LPCTSTR lpszText);
  CString GetButtonText(int nIndex) const;
  CToolBarCtrl& GetToolBarCtrl() const;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // The button's action (the layer's tests press it).
  QAction* GetButtonAction(int nIndex) const;
  // TBSTATE_ bits of the button.
  BYTE GetButtonState(int nIndex) const;
  void SetButtonState(int nIndex, BYTE state);
  void SetImageList(class CImageList* pList, BOOL bDisabled);

 protected:
  friend class CToolBarCtrl;
  struct Button;
  std::vector<Button*> m_buttons;
  CToolBarCtrl* m_pCtrl = nullptr;
  void rebuild();
  // Drop-down buttons: with TBSTYLE_EX_DRAWDDARROWS a separate arrow sends TBN_DROPDOWN,
  // otherwise the whole button does.
  void updateDropDowns();

 public:
  // The layer's steps of a press: the command (or the drop-down) and TBN_DROPDOWN to the owner.
  void pressButton(UINT nID);
  LRESULT sendDropDown(int nIndex);
  // The mouse over the bar and its buttons: the fly-by prompt, and whether a tip may show.
  bool buttonEvent(QObject* pWidget, QEvent* pEvent);

 protected:
  // The bar has put a button's prompt into its frame's message bar.
  bool m_bStatusSet = false;
  void setFlyByStatus(UINT nID);
};

// The toolbar's control side: the same window seen through the common-control interface.
class CToolBarCtrl {
 public:
  explicit CToolBarCtrl(CToolBar* bar) : m_bar(bar) {}
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* SetDisabledImageList(CImageList* pImageList);
  DWORD SetExtendedStyle(DWORD dwExStyle);
  DWORD GetExtendedStyle() const { return m_exStyle; }
  int GetButtonCount() const { return m_bar->GetCount(); }
  BOOL EnableButton(int nID, BOOL bEnable = TRUE);
  BOOL CheckButton(int nID, BOOL bCheck = TRUE);
  BOOL IsButtonEnabled(int nID) const;
  BOOL IsButtonChecked(int nID) const;
  int GetState(int nID) const;
  BOOL SetState(int nID, UINT nState);
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  HWND GetSafeHwnd() const { return m_bar->GetSafeHwnd(); }

 private:
  CToolBar* m_bar;
  DWORD m_exStyle = 0;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR) { return Create(pParentWnd, dwStyle, nID); }
  // Each indicator's text is its string resource (empty for ID_SEPARATOR).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void GetItemRect(int nIndex, LPRECT lpRect) const;

 protected:
  struct Pane;
  std::vector<Pane*> m_panes;
};

// The saved docking state: one entry per bar of the frame.
struct CControlBarInfo {
  UINT m_nBarID = 0;
  BOOL m_bVisible = TRUE;
  BOOL m_bFloating = FALSE;
  UINT m_nDockBarID = 0;  // AFX_IDW_DOCKBAR_*; for a floating bar the side it docks back at
  BOOL m_bHorz = TRUE;    // a floating toolbar lies horizontally
  // Floating: the floating window's top-left on the screen; docked: the bar's top-left in the frame.
  CPoint m_pointPos;
};

class CDockState : public CObject {
 public:
  ~CDockState() override { Clear(); }
  // "%s-Summary" holds "Bars" (the count) and the frame's layout; "%s-Bar%d" one bar each.
  void SaveState(LPCTSTR lpszProfileName) const;
  void LoadState(LPCTSTR lpszProfileName);
  void Clear();
  CPtrArray m_arrBarInfo;  // CControlBarInfo*
  CByteArray m_layout;     // the frame's own arrangement of its bars
};
