/*
 * Hosts the description view as a child window of a docking bar and owns it. The view is created
 * with the bar, and a pending edit is committed before the bar is hidden.
 */
#include "navigators/DescriptionBar.h"

#include "navigators/DescriptionView.h"
#include "platform/bramkit/Bramkit.h"

BEGIN_MESSAGE_MAP(CDescriptionBar, CSizingControlBarG)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDescriptionBar::CDescriptionBar() = default;

CDescriptionBar::~CDescriptionBar() {
    // The view's PostNcDestroy is empty, so destroying the window does not delete the object; the
    // unique_ptr does that afterwards.
    if (m_view && m_view->GetSafeHwnd()) m_view->DestroyWindow();
}

int CDescriptionBar::OnCreate(LPCREATESTRUCT cs) {
    Bramkit::FileTool::copyFileIfMissing(Bramkit::SystemInformation::getConfigPath() + "/xhtml2rtf.xsl",
                                Bramkit::SystemInformation::getDefaultConfigPath() + "/xhtml2rtf.xsl");
    if (CSizingControlBarG::OnCreate(cs) == -1) return -1;
    SetSCBStyle(GetSCBStyle() | SCBS_SHOWEDGES | SCBS_SIZECHILD);
    auto view = std::make_unique<CDescriptionView>();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kViewId)) return -1;
    view->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_view = std::move(view);
    // The bar is no frame window that would send the initial update, so the view is set up by
    // hand.
    m_view->OnInitialUpdate();
    return 0;
}

void CDescriptionBar::OnDestroy() {
    SaveState(kProfileName);
    CSizingControlBarG::OnDestroy();
}

void CDescriptionBar::OnShowWindow(BOOL show, UINT status) {
    if (!show && m_view) m_view->commitPendingEdit();
    CSizingControlBarG::OnShowWindow(show, status);
}

void CDescriptionBar::ShowWindowCommitting(int show) {
    if (!show && m_view) m_view->commitPendingEdit();
    ShowWindow(show);
    // Has to follow ShowWindow, because the view shows nothing new while its bar is invisible.
    if (show && m_view) m_view->checkShownAgain();
}
