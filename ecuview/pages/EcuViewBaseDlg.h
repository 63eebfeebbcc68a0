// The base of every task page of the ECU view: a title band across the top (the page title in
// white on blue, the active rule set's image at the right end) above the page's own controls.
// A page sets its title, then calls the base's OnInitDialog; its WM_SIZE handler calls the
// base's OnSize first. Each page attaches its DbView part itself.
#pragma once

#include "hub/DbView.h"
#include "platform/mfc/afxwin.h"

class CEcuViewBaseDlg : public CDialog, public DbView {
    DECLARE_DYNAMIC(CEcuViewBaseDlg)
public:
    static constexpr int kBandHeight = 40;
    static constexpr int kImageWidth = 160;
    static constexpr COLORREF kBandColour = RGB(122, 157, 173);
    static constexpr const char16_t* kDefaultTitle = u"TITEL IS NOT SET AT THE OnInitDialog OF THE DIALOG!";
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/F581A33A64F4034EA85B8526185C4730.html";

    explicit CEcuViewBaseDlg(UINT templateId, CWnd* parent = nullptr);
    ~CEcuViewBaseDlg() override;

    BOOL OnInitDialog() override;
    // A page lives in its pane until another element is chosen: Enter and Escape do not end it.
    void OnOK() override {}
    void OnCancel() override {}
    // Repaints the whole band across the new width (not routed by the base's map).
    void OnSize(UINT type, int cx, int cy);

    // True while a message of the page is being handled: the host does not delete it then.
    bool isHandlingMessage() const { return m_messageDepth > 0; }

    const CString& getPageTitle() const { return m_pageTitle; }
    // The next erase shows it.
    void setPageTitle(const CString& title) { m_pageTitle = title; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    CString m_pageTitle;
    CFont m_titleFont;

private:
    int m_messageDepth = 0;
};
