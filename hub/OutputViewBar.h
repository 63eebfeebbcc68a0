// The docking bar around the output area. It creates the view, keeps its sizes in the profile
// and hands the key-downs and clicks that pass through it to the view.
#pragma once

#include <memory>

#include "platform/sizingbar/sizecbar.h"

class CChildFrame;
class COutputView;

class COutputViewBar : public CSizingControlBarG {
public:
    static constexpr const char16_t* kProfileName = u"COutputViewBar";
    static constexpr UINT kViewId = 375;

    COutputViewBar();
    ~COutputViewBar() override;

    // Null before the bar was created.
    COutputView* getView() const { return m_pView.get(); }
    // The view forgets the frame when it is its target; the sizes are saved. Called before a
    // document's frame goes away.
    void releaseFrame(CChildFrame* frame);
    // Shows the bar; a floating one docks first where it was docked last.
    void showDocked();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<COutputView> m_pView;
};
