// The docking bar around the description area.
#pragma once

#include <memory>

#include "platform/sizingbar/sizecbar.h"

class CDescriptionView;

class CDescriptionBar : public CSizingControlBarG {
public:
    static constexpr const char16_t* kProfileName = u"CDescriptionViewBar";
    static constexpr const char16_t* kTitle = u"Description Area";
    static constexpr UINT kBarId = 374;
    static constexpr UINT kViewId = 374;

    CDescriptionBar();
    ~CDescriptionBar() override;

    CDescriptionView* getDescriptionView() const { return m_view.get(); }
    // Hiding the bar commits a pending edit first; shown again, the view checks what it kept.
    void ShowWindowCommitting(int show);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CDescriptionView> m_view;
};
