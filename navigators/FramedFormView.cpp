/*
 * Hosts a child page in a scrolling form and puts off the deletion of pages still in use. An old
 * page is deleted at once or, while busy, hidden, queued and left to a message the form posts to
 * itself; the handler of that message deletes what has become idle and posts again for the rest.
 */
#include "navigators/FramedFormView.h"

#include <algorithm>

#include "hub/DbView.h"

namespace {
constexpr UINT WM_DELETE_RETIRED_PAGES = WM_USER + 0x341;
}

IMPLEMENT_DYNCREATE(CFramedFormView, CFormView)

BEGIN_MESSAGE_MAP(CFramedFormView, CFormView)
    ON_WM_CREATE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_DELETE_RETIRED_PAGES, OnDeleteRetired)
END_MESSAGE_MAP()

CFramedFormView::CFramedFormView(UINT templateId) : CFormView(templateId) {}

CFramedFormView::~CFramedFormView() { deleteRetiredPages(); }

void CFramedFormView::deleteRetiredPages() {
    std::vector<CDialog*> retired;
    // The swap empties the queue first, so a page whose destruction retires another one does not
    // change the vector being walked.
    retired.swap(m_retired);
    for (CDialog* page : retired) delete page;
}

bool CFramedFormView::isPageBusy(CDialog*) const { return false; }

void CFramedFormView::retirePage(CDialog* page) {
    if (!page) return;
    // Without a window no message can be posted, so even a busy page is deleted now.
    if (!isPageBusy(page) || !GetSafeHwnd()) {
        delete page;
        return;
    }
    if (page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
    if (auto* view = dynamic_cast<DbView*>(page)) view->destroyView();
    m_retired.push_back(page);
    // The first page queued posts the message; later ones are served by the one already under way.
    if (m_retired.size() == 1) PostMessage(WM_DELETE_RETIRED_PAGES);
}

LRESULT CFramedFormView::OnDeleteRetired(WPARAM, LPARAM) {
    // A page still busy (a nested loop of its own) waits for the next turn.
    std::vector<CDialog*> busy, retired;
    retired.swap(m_retired);
    for (CDialog* page : retired) {
        if (isPageBusy(page)) busy.push_back(page);
        else delete page;
    }
    m_retired.insert(m_retired.end(), busy.begin(), busy.end());
    if (!m_retired.empty()) PostMessage(WM_DELETE_RETIRED_PAGES);
    return 0;
}

void CFramedFormView::placePage(CWnd* page, UINT type, int cx, int cy, int minWidth, int minHeight) {
    int w = std::max(cx, minWidth), h = std::max(cy, minHeight);
    SetScrollSizes(MM_TEXT, SIZE{w, h});
    ScrollToPosition(POINT{0, 0});
    CFormView::OnSize(type, w, h);
    CRect window;
    GetWindowRect(&window);
    w = std::max(w, window.Width());
    h = std::max(h, window.Height());
    // Room for the one scroll bar that shows.
    if (cx >= minWidth && cy < minHeight) w -= GetSystemMetrics(SM_CXVSCROLL);
    // A pane of 600 by 500 against a minimum of 750 by 400 shows the horizontal bar alone, so that
    // bar's height comes off h. Where both sides are too small, neither is reduced.
    if (cy >= minHeight && cx < minWidth) h -= GetSystemMetrics(SM_CYHSCROLL);
    if (page && page->GetSafeHwnd()) page->MoveWindow(0, 0, w, h, TRUE);
}

int CFramedFormView::OnCreate(LPCREATESTRUCT cs) { return CFormView::OnCreate(cs) == -1 ? -1 : 0; }

void CFramedFormView::OnContextMenu(CWnd*, CPoint) {}
