// The form view that hosts the element pages (the property pane and the ECU view's page host):
// its context menu is swallowed; the page it shows scrolls with the form.
#pragma once

#include "platform/mfc/afxdocview.h"
#include "platform/pavlet/dlgalign.h"

class CFramedFormView : public CFormView {
    DECLARE_DYNCREATE(CFramedFormView)
public:
    explicit CFramedFormView(UINT templateId = 0);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()

    CDlgAlign m_align;
};
