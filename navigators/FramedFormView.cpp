#include "navigators/FramedFormView.h"

IMPLEMENT_DYNCREATE(CFramedFormView, CFormView)

BEGIN_MESSAGE_MAP(CFramedFormView, CFormView)
    ON_WM_CREATE()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CFramedFormView::CFramedFormView(UINT templateId) : CFormView(templateId) {}

int CFramedFormView::OnCreate(LPCREATESTRUCT cs) { return CFormView::OnCreate(cs) == -1 ? -1 : 0; }

void CFramedFormView::OnContextMenu(CWnd*, CPoint) {}
