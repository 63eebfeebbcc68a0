// The page of a DTC-DOP: on "Common" its naming, compu category, visibility, physical and coded
// type; its compu method and its DTCs on tabs of their own.
#pragma once

#include "dialogs/dataobjects/CompuCategoryPage.h"
#include "editors/DbCheckBox.h"

class CDtcsDialog;

class CDtcDopDialog : public CCompuCategoryPage {
    DECLARE_DYNAMIC(CDtcDopDialog)
public:
    explicit CDtcDopDialog(const PropertyPageArgs& args);

    OmxDtcDop* dtcDop() const { return omxCast<OmxDtcDop>(m_element.get()); }
    OmxCompuMethodPtr compuMethod() const override;
    CDtcsDialog* dtcsPanel() const;
    // The process-wide last tab of the DTC-DOP pages.
    static int& lastTab();

    // Enables the category choice and the tabs by the COMPU-METHOD, then shows the tab.
    void updateForCompuCategory();
    void showTabPage();
    bool selectSubElementByPath(LPCTSTR path) override;
    // The DTCs panel's first New on an editable page: the DTCS, made with both base data types
    // set to A_UINT32; nothing for other controls or a read-only page.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

    CSubDlgFrame m_nameFrame, m_physFrame, m_codedFrame, m_dtcsFrame;
    CIsVisibleCheckBoxV<OmxDtcDop> m_visible;

protected:
    bool typePicked() const override { return picksTypes(m_codedFrame, m_physFrame); }
    void initPage() override;
    UINT tabId() const override;
    void onReload() override;
    afx_msg void OnSelchangingTab(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSelchangeDtcDopTab(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
