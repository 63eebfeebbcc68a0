#include "navigators/FramedFormView.h"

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
    retired.swap(m_retired);
    for (CDialog* page : retired) delete page;
}

bool CFramedFormView::isPageBusy(CDialog*) const { return false; }

void CFramedFormView::retirePage(CDialog* page) {
    if (!page) return;
    if (!isPageBusy(page) || !GetSafeHwnd()) {
        delete page;
        return;
    }
    if (page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
    if (auto* view = dynamic_cast<DbView*>(page)) view->destroyView();
    m_retired.push_back(page);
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

int CFramedFormView::OnCreate(LPCREATESTRUCT cs) { return CFormView::OnCreate(cs) == -1 ? -1 : 0; }

void CFramedFormView::OnContextMenu(CWnd*, CPoint) {}
