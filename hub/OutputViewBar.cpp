/*
 * Builds the output view as a child of the docking bar and passes clicks and key-downs on to it
 * before normal handling continues. The view pointer stays null until creation succeeds, so the
 * handlers test it first.
 */
#include "hub/OutputViewBar.h"

#include "hub/OutputView.h"

BEGIN_MESSAGE_MAP(COutputViewBar, CSizingControlBarG)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

COutputViewBar::COutputViewBar() = default;

COutputViewBar::~COutputViewBar() {
    // The view's window goes before the bar's.
    if (m_pView) m_pView->DestroyWindow();
}

int COutputViewBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CSizingControlBarG::OnCreate(lpCreateStruct) == -1) return -1;
    SetSCBStyle(GetSCBStyle() | SCBS_SHOWEDGES | SCBS_SIZECHILD);
    auto view = std::make_unique<COutputView>();
    // On failure the local pointer frees the view, and -1 makes the bar's own creation fail.
    if (!view->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kViewId)) return -1;
    view->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_pView = std::move(view);
    m_pView->OnInitialUpdate();
    return 0;
}

void COutputViewBar::OnDestroy() {
    // Saved before the base handles the destruction, while the bar's window still exists.
    SaveState(kProfileName);
    CSizingControlBarG::OnDestroy();
}

void COutputViewBar::releaseFrame(CChildFrame* frame) {
    // The setter also clears the ECU view frame, so it runs only on a match; otherwise closing
    // another frame would drop the current target.
    if (m_pView && m_pView->getActiveChildFrame() == frame) m_pView->setActiveChildFrame(nullptr);
    SaveState(kProfileName);
}

void COutputViewBar::showDocked() {
    // A floating output area is easily lost behind the frame or under another window.
    if (!m_pDockSite) return;
    if (IsFloating()) m_pDockSite->DockControlBar(this, m_nMRUDockID);
    // Also reached when already docked, so a hidden bar reappears.
    m_pDockSite->ShowControlBar(this, TRUE, FALSE);
}

void COutputViewBar::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_pView) m_pView->OnLButtonDown(nFlags, point);
    CSizingControlBarG::OnLButtonDown(nFlags, point);
}

void COutputViewBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (m_pView) m_pView->OnLButtonDblClk(nFlags, point);
    CSizingControlBarG::OnLButtonDblClk(nFlags, point);
}

BOOL COutputViewBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        // Handed over and not consumed: the window it is bound for still gets it.
        if (m_pView && m_pView->GetSafeHwnd()) m_pView->takeKeyFromBar(*pMsg);
        // Key-downs skip the base's pre-translation; FALSE lets normal dispatch continue.
        return FALSE;
    }
    return CSizingControlBarG::PreTranslateMessage(pMsg);
}
