// The form view that hosts the element pages (the property pane and the ECU view's page host):
// its context menu is swallowed; the page it shows scrolls with the form.
#pragma once

#include <vector>

#include "platform/mfc/afxdocview.h"
#include "platform/pavlet/dlgalign.h"

class CFramedFormView : public CFormView {
    DECLARE_DYNCREATE(CFramedFormView)
public:
    explicit CFramedFormView(UINT templateId = 0);
    ~CFramedFormView() override;

    // Pages replaced while busy, deleted at the next turn of the message loop.
    size_t pendingDeletions() const { return m_retired.size(); }

protected:
    // Deletes a page no longer shown. A busy one (a handler of its own, or of a window in it, is
    // still on the stack) is hidden and taken out of the broadcasts now, and deleted once control
    // is back in the message loop.
    void retirePage(CDialog* page);
    virtual bool isPageBusy(CDialog* page) const;
    void deleteRetiredPages();
    // Places page at the form's top left over the form's new size cx by cy, never smaller than
    // minWidth by minHeight: a smaller form scrolls rather than cut the page's controls.
    void placePage(CWnd* page, UINT type, int cx, int cy, int minWidth, int minHeight);

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg LRESULT OnDeleteRetired(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CDlgAlign m_align;

private:
    std::vector<CDialog*> m_retired;
};
