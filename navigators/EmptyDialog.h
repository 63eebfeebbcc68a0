// The property pane: the page of the element the DbManager reports as selected (or of some
// Data Navigator categories), read-only where the layer state or the database demands it.
#pragma once

#include "hub/DbView.h"
#include "navigators/FramedFormView.h"

struct PropertyPageRow;

class CEmptyDialog : public CFramedFormView, public DbView {
    DECLARE_DYNCREATE(CEmptyDialog)
public:
    CEmptyDialog();
    ~CEmptyDialog() override;

    static constexpr int kMinWidth = 750, kMinHeight = 400;

    void onElementSelected(ODBObject* element) override;
    bool selectSubElementByPath(LPCTSTR path);
    // The page shown, or null, and the dialog class it was made as.
    CDialog* getCurrentDialog() const { return currentDialog; }
    const char* getCurrentDialogClass() const { return m_dialogClass; }
    // Whether the element's page would be read-only now.
    bool isReadOnlyFor(ODBObject* element) const;

    CDialog* currentDialog = nullptr;
    int minPageWidth = kMinWidth;
    int minPageHeight = kMinHeight;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()
    bool isPageBusy(CDialog* page) const override;

private:
    void showCategoryPage();
    void deletePage();
    void createPage(const PropertyPageRow& row, ODBObject* element, bool readOnly);
    const char* m_dialogClass = nullptr;
};
