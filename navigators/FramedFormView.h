// The form view that hosts the element pages (the property pane and the ECU view's page host):
// its context menu is swallowed, and it keeps scroll sizes for the page it shows.
#pragma once

#include "platform/mfc/afxdocview.h"
#include "platform/pavlet/dlgalign.h"

class CFramedFormView : public CFormView {
    DECLARE_DYNCREATE(CFramedFormView)
public:
    explicit CFramedFormView(UINT templateId = 0);

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = SIZE{0, 0}, const SIZE& line = SIZE{0, 0});
    CSize GetTotalSize() const { return m_total; }
    void ScrollToPosition(POINT pt);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()

    CDlgAlign m_align;
    CSize m_total;
};
