#include "expertview/FramePlacement.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "platform/mfc/afxdocview.h"

bool restoreFramePlacement(CMDIChildWnd* frame, LPCTSTR name, int& nCmdShow, bool storedShowCmd) {
    const int top = getDialogPosTop(name), bottom = getDialogPosBottom(name);
    const int left = getDialogPosLeft(name), right = getDialogPosRight(name);
    if (top == -1 || bottom == -1 || left == -1 || right == -1 || right <= left || bottom <= top) return false;
    BOOL maximized = FALSE;
    CMDIFrameWnd* main = frame->GetMDIFrame();
    CMDIChildWnd* active = main ? main->MDIGetActive(&maximized) : nullptr;
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    wp.flags = static_cast<UINT>(getDialogFlags(name));
    wp.showCmd = static_cast<UINT>(getDialogShowCmd(name));
    CRect candidate(left, top, right, bottom);
    const bool otherActive = active && active != frame;
    if (otherActive) wp.showCmd = maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // A rectangle off the MDI area moves onto it, keeping its size.
    if (main && main->m_hWndMDIClient)
        if (CWnd* client = CWnd::FromHandle(main->m_hWndMDIClient)) {
            CRect area;
            client->GetClientRect(&area);
            CRect overlap;
            if (!area.IsRectEmpty() && !overlap.IntersectRect(&candidate, &area)) {
                const int l = std::clamp<int>(candidate.left, area.left, std::max<int>(area.left, area.right - candidate.Width()));
                const int t = std::clamp<int>(candidate.top, area.top, std::max<int>(area.top, area.bottom - candidate.Height()));
                candidate.OffsetRect(l - candidate.left, t - candidate.top);
            }
        }
    // One pass in template and document order: a frame exactly under it moves it on.
    if (CWinApp* app = AfxGetApp())
        for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
            CDocTemplate* tmpl = app->GetNextDocTemplate(tp);
            for (POSITION dp = tmpl->GetFirstDocPosition(); dp;) {
                CDocument* doc = tmpl->GetNextDoc(dp);
                POSITION vp = doc->GetFirstViewPosition();
                CView* view = vp ? doc->GetNextView(vp) : nullptr;
                CFrameWnd* other = view ? view->GetParentFrame() : nullptr;
                if (!other || other == frame) continue;
                WINDOWPLACEMENT owp{};
                owp.length = 44;
                if (!other->GetWindowPlacement(&owp)) continue;
                if (owp.rcNormalPosition.left == candidate.left && owp.rcNormalPosition.top == candidate.top)
                    candidate.OffsetRect(kFrameCascadeOffset, kFrameCascadeOffset);
            }
        }
    wp.rcNormalPosition = candidate;
    frame->SetWindowPlacement(&wp);
    if (otherActive || storedShowCmd) nCmdShow = static_cast<int>(wp.showCmd);
    return true;
}

void storeFramePlacement(CMDIChildWnd* frame, LPCTSTR name) {
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    if (!frame->GetWindowPlacement(&wp)) return;
    setDialogPosTop(name, wp.rcNormalPosition.top);
    setDialogPosBottom(name, wp.rcNormalPosition.bottom);
    setDialogPosLeft(name, wp.rcNormalPosition.left);
    setDialogPosRight(name, wp.rcNormalPosition.right);
    setDialogFlags(name, frame->IsZoomed() ? static_cast<int>(WPF_RESTORETOMAXIMIZED) : 0);
    setDialogShowCmd(name, static_cast<int>(wp.showCmd));
}
