/*
 * Converts between stored window edges and the live placement of MDI child frames. Restoring reads
 * the edges, fits them into the visible MDI area, shifts the result off frames of other documents
 * and applies it; storing writes the present placement back under the same name. While the main
 * window is hidden the area counts as empty and no fitting takes place, so keepFrameInMdiArea can
 * make up for it later.
 */
#include "expertview/FramePlacement.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "platform/mfc/afxdocview.h"

namespace {

// The MDI area has its size only once the main window shows; empty before.
CRect shownMdiArea(CMDIFrameWnd* main) {
    CRect area;
    if (main && main->m_hWndMDIClient && main->IsWindowVisible())
        if (CWnd* client = CWnd::FromHandle(main->m_hWndMDIClient)) client->GetClientRect(&area);
    return area;
}

// A rectangle of a larger screen, or one reaching past the area's edges, moves into the area and
// gives up what the area cannot hold.
CRect fitIntoArea(const CRect& r, const CRect& area) {
    // The size is cut first, so that the upper bound given to clamp never falls below the lower
    // one. In an area from 0 to 1000, a frame from 900 to 1300 keeps its width of 400 and moves to
    // 600 through 1000.
    const int w = std::min(r.Width(), area.Width()), h = std::min(r.Height(), area.Height());
    const int l = std::clamp<int>(r.left, area.left, area.right - w);
    const int t = std::clamp<int>(r.top, area.top, area.bottom - h);
    return CRect(l, t, l + w, t + h);
}

}  // namespace

void keepFrameInMdiArea(CMDIChildWnd* frame) {
    const CRect area = shownMdiArea(frame ? frame->GetMDIFrame() : nullptr);
    WINDOWPLACEMENT wp{};
    // Win32 wants the structure's size in length before the placement is read or set.
    wp.length = 44;
    // A null frame also gives an empty area, so this first test has to stay ahead of the calls on
    // the frame.
    if (area.IsRectEmpty() || frame->IsZoomed() || frame->IsIconic() || !frame->GetWindowPlacement(&wp)) return;
    const CRect normal(wp.rcNormalPosition), fitted = fitIntoArea(normal, area);
    if (fitted == normal) return;
    wp.rcNormalPosition = fitted;
    frame->SetWindowPlacement(&wp);
}

bool restoreFramePlacement(CMDIChildWnd* frame, LPCTSTR name, int& nCmdShow, bool storedShowCmd) {
    const int top = getDialogPosTop(name), bottom = getDialogPosBottom(name);
    const int left = getDialogPosLeft(name), right = getDialogPosRight(name);
    // A position of -1 stands for a missing entry. A rectangle without width or height is refused
    // as well, before anything is changed.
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
    // The state of the active frame overrides the stored show command, so a new frame opens
    // maximized next to a maximized one.
    if (otherActive) wp.showCmd = maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    const CRect area = shownMdiArea(main);
    if (!area.IsRectEmpty()) candidate = fitIntoArea(candidate, area);
    // One pass in template and document order: a frame exactly under it moves it on.
    if (CWinApp* app = AfxGetApp())
        for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
            CDocTemplate* tmpl = app->GetNextDocTemplate(tp);
            for (POSITION dp = tmpl->GetFirstDocPosition(); dp;) {
                CDocument* doc = tmpl->GetNextDoc(dp);
                // Only the first view of each document is looked at, so one frame stands for the
                // document.
                POSITION vp = doc->GetFirstViewPosition();
                CView* view = vp ? doc->GetNextView(vp) : nullptr;
                CFrameWnd* other = view ? view->GetParentFrame() : nullptr;
                if (!other || other == frame) continue;
                WINDOWPLACEMENT owp{};
                owp.length = 44;
                if (!other->GetWindowPlacement(&owp)) continue;
                // Only the top left corner counts, not the size. A candidate at 30, 30 that meets
                // frames at 30, 30 and then 60, 60 ends at 90, 90.
                if (owp.rcNormalPosition.left == candidate.left && owp.rcNormalPosition.top == candidate.top)
                    candidate.OffsetRect(kFrameCascadeOffset, kFrameCascadeOffset);
            }
        }
    // A frame moved on over another stops at the area's edges.
    if (!area.IsRectEmpty()) {
        // The position stays and the size gives way: 630 to 1030 in an area ending at 1000 becomes
        // 630 to 1000.
        candidate.right = std::min(candidate.right, area.right);
        candidate.bottom = std::min(candidate.bottom, area.bottom);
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
    // The normal position is the restored rectangle even while the frame is maximized, so the
    // maximized size is not what gets stored.
    setDialogPosTop(name, wp.rcNormalPosition.top);
    setDialogPosBottom(name, wp.rcNormalPosition.bottom);
    setDialogPosLeft(name, wp.rcNormalPosition.left);
    setDialogPosRight(name, wp.rcNormalPosition.right);
    setDialogFlags(name, frame->IsZoomed() ? static_cast<int>(WPF_RESTORETOMAXIMIZED) : 0);
    setDialogShowCmd(name, static_cast<int>(wp.showCmd));
}
