#include "navigators/FramedFormView.h"

IMPLEMENT_DYNCREATE(CFramedFormView, CFormView)

BEGIN_MESSAGE_MAP(CFramedFormView, CFormView)
    ON_WM_CREATE()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CFramedFormView::CFramedFormView(UINT templateId) : CFormView(templateId) {}

int CFramedFormView::OnCreate(LPCREATESTRUCT cs) { return CFormView::OnCreate(cs) == -1 ? -1 : 0; }

void CFramedFormView::OnContextMenu(CWnd*, CPoint) {}

void CFramedFormView::SetScrollSizes(int, SIZE total, const SIZE&, const SIZE&) {
    m_total = CSize(total.cx, total.cy);
    SetScrollRange(SB_HORZ, 0, total.cx, FALSE);
    SetScrollRange(SB_VERT, 0, total.cy, FALSE);
}

void CFramedFormView::ScrollToPosition(POINT pt) {
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
}
