// Frames: CFrameWnd over a QMainWindow, the MDI frame over a QMdiArea, MDI children, static
// splitters over QSplitter; command routing in the framework's order.
#pragma once

#include "platform/mfc/afxdocview.h"

class CControlBar;
class CMDIFrameWnd;
class CDockState;

constexpr UINT FWS_ADDTOTITLE = 0x00008000, FWS_PREFIXTITLE = 0x00040000, FWS_SNAPTOBARS = 0x00080000;
constexpr DWORD WPF_SETMINPOSITION = 0x0001, WPF_RESTORETOMAXIMIZED = 0x0002;
constexpr UINT MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002;
// The message bar's text: wParam a string id (its text before the first '\n'), or lParam the text.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
// The prompt of the window list's items in the Window menu.
constexpr UINT AFX_IDS_MDICHILD = 0xEF1F;

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);

// Shows the menu as the frame's menu bar; each pop-up is filled when it opens, after
// WM_INITMENUPOPUP to the frame has run the update handlers.
void AfxBuildMenuBar(CFrameWnd* pFrame, CMenu* pMenu);

// Dropped files: the HDROP of WM_DROPFILES.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, POINT* ppt);
void DragFinish(HDROP hDrop);
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// What a drop of these files onto the window does (the layer's drop handler calls it).
void AfxDropFiles(CWnd* pWnd, const CStringArray& paths, POINT pt);

#define ON_WM_MDIACTIVATE()                                                                  \
  AFX_MSG_ENTRY(WM_MDIACTIVATE,                                                              \
                p->OnMDIActivate(reinterpret_cast<HWND>(c.lParam) == p->m_hWnd,              \
                                 CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)),         \
                                 CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)));        \
                return TRUE;)

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Tells whether the frame was deleted while it was being created. Watches nest: an inner one
  // reads the outermost's answer.
  class DeletionWatch {
   public:
    explicit DeletionWatch(CFrameWnd* frame) : m_frame(frame), m_outer(frame->m_pbDeleted) {
      if (!m_outer) frame->m_pbDeleted = &m_gone;
    }
    ~DeletionWatch() { release(); }
    DeletionWatch(const DeletionWatch&) = delete;
    DeletionWatch& operator=(const DeletionWatch&) = delete;
    bool deleted() const { return m_outer ? *m_outer : m_gone; }
    // Stops watching a frame that still exists.
    void release() {
      if (m_frame && !m_outer && !m_gone) m_frame->m_pbDeleted = nullptr;
      m_frame = nullptr;
    }

   private:
    CFrameWnd* m_frame;
    bool* m_outer;
    bool m_gone = false;
  };

  static const RECT rectDefault;
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
              LPCTSTR lpszMenuName = nullptr, DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // The title is the first field of string nIDResource; the menu, icon and accelerators share the id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  // Puts the view pane (or splitter), toolbars and status bar in place.
  virtual void RecalcLayout(BOOL bNotify = TRUE);

  virtual CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CMDIFrameWnd* GetMDIFrame();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // A menu or accelerator command whose update handler disables it is not carried out.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

  // Docking.
  void EnableDocking(DWORD dwDockStyle);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  CControlBar* GetControlBar(UINT nID);
  void LoadBarState(LPCTSTR lpszProfileName);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  // Every command state of the frame's bars from the update handlers (on idle).
  virtual void OnUpdateCmdUIBars(BOOL bDisableIfNoHndler = TRUE);
  void OnInitMenuPopupUpdate(CMenu* pMenu);

  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
  void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  // The prompt of the highlighted menu item goes to the message bar once the menu is idle.
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  // The status bar (child AFX_IDW_STATUS_BAR), or null.
  virtual CWnd* GetMessageBar();
  virtual void GetMessageString(UINT nID, CString& rMessage) const;
  void SetMessageText(LPCTSTR lpszText);
  void SetMessageText(UINT nID);

  BOOL m_bAutoMenuEnable = TRUE;
  UINT m_nIDHelp = 0;
  CString m_strTitle;
  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;
  DWORD m_dwDockStyle = 0;
  CPtrList m_listControlBars;
  CMenu m_menu;
  // Which of the document's windows this is (":n" in the title); 0 when it is the only one.
  int m_nWindow = -1;
  UINT m_nIDTracking = 0;     // the prompt to show next
  UINT m_nIDLastMessage = 0;  // the prompt shown
  // Set to true when the frame is deleted. A frame whose creation fails destroys and deletes itself
  // inside CreateEx, so whoever creates one watches through this before touching it again.
  bool* m_pbDeleted = nullptr;

 protected:
  CView* m_pViewActive = nullptr;
  CCreateContext* m_pCreateContext = nullptr;

  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNAMIC(CMDIFrameWnd)
 public:
  CMDIFrameWnd();
  HWND m_hWndMDIClient = nullptr;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  CFrameWnd* GetActiveFrame() override;
  CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
  void MDIActivate(CWnd* pWndActivate);
  void MDIMaximize(CWnd* pWnd);
  void MDIRestore(CWnd* pWnd);
  void MDINext();
  void MDIPrev();
  void MDICascade();
  // MDITILE_HORIZONTAL: one above the other; MDITILE_VERTICAL: side by side.
  void MDITile(int nType = MDITILE_VERTICAL);
  void MDIIconArrange() {}
  // The pop-up of the menu bar that holds the window commands; the open children are listed
  // at its end (AFX_IDM_FIRST_MDICHILD on), the active one checked.
  virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);
  void UpdateWindowMenu();
  // The menu bar is the active child's shared menu (its template's), else the frame's own;
  // the window list moves with it.
  void OnUpdateFrameMenu(HMENU hMenuAlt = nullptr);
  // The children in stacking order (the active one first is not promised).
  int GetMDIChildCount() const;
  CMDIChildWnd* GetMDIChild(int index) const;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg BOOL OnMDIWindowCmd(UINT nID);
  afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
  afx_msg void OnWindowNew();
  afx_msg void OnWindowNext() { MDINext(); }

 protected:
  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  CMDIChildWnd();
  ~CMDIChildWnd() override;
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                      CCreateContext* pContext = nullptr);
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
  HMENU m_hMenuShared = nullptr;  // the template's menu, shown while this child is active
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void MDIRestore();
  BOOL IsZoomed() const;
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // The child's accelerators work against the MDI frame, which has the menu.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  BOOL DestroyWindow() override;
  // The window the MDI area shows (its frame with the caption).
  QWidget* GetSubWindowWidget() const;

 protected:
  CMDIFrameWnd* m_pMDIFrame = nullptr;

  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------- static splitters
class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                          CCreateContext* pContext);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  virtual void RecalcLayout();
  // The width of the bar between two panes (the gap the panes' sizes leave between them).
  int GetSplitterBarWidth() const;
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  // Puts a pane window (a view, or a nested splitter with the pane's id) into its cell.
  void PlacePane(CWnd* pWnd, int row, int col);

 protected:
  int m_nRows = 0;
  int m_nCols = 0;
  std::vector<int> m_colIdeal, m_colMin, m_rowIdeal, m_rowMin;
};

namespace afx {
// Window classes of the frames, made on first use.
void registerFrameClasses();
}
