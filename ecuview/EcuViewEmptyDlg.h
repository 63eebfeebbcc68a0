// The right pane of the ECU-View frame: the task page of the record the tree selects, replaced
// at every selection (DbView::onEcuViewElementSelected).
#pragma once

#include "hub/DbView.h"
#include "navigators/FramedFormView.h"

class CEcuViewBaseDlg;
struct EcuViewPageRow;

class CECUViewEmptyDlg : public CFramedFormView, public DbView {
    DECLARE_DYNCREATE(CECUViewEmptyDlg)
public:
    CECUViewEmptyDlg();
    ~CECUViewEmptyDlg() override;

    // The page of the record (none for a null record, a kind without page or an unnamed element).
    void ShowPage(CItemInfo* record);
    void onEcuViewElementSelected(CItemInfo* record) override { ShowPage(record); }

    // Whether the record's page would be read-only now.
    bool isReadOnlyFor(const CItemInfo& record) const;

    CEcuViewBaseDlg* getPage() const { return m_page; }
    // The page class of the page shown, or null.
    const char* getPageClass() const { return m_pageClass; }
protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()
    bool isPageBusy(CDialog* page) const override;

private:
    void deletePage();
    CEcuViewBaseDlg* makePage(const EcuViewPageRow& row, const CItemInfo& record, bool readOnly);
    CEcuViewBaseDlg* m_page = nullptr;
    const char* m_pageClass = nullptr;
    // The page's size as its template made it.
    CSize m_pageSize;
};
