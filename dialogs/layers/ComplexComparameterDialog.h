// The page of one COMPLEX-COMPARAM: names and the complex comparam field set above, and on two
// tabs its structure (tree and panel of the selection) and the value tree of its default values.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "platform/mfc/afxcmn.h"

class CComplexComparameterDialog : public CSubDialog {
    DECLARE_DYNAMIC(CComplexComparameterDialog)
public:
    CComplexComparameterDialog(ODBObject* complexComparam, ODBObject* subset, DbManager* manager, bool readOnly);
    // Remembers the tab for the next complex comparam page.
    ~CComplexComparameterDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    // Shows the selected tab's panel (none selected: the first) and remembers the index.
    void showTabPanel();
    int currentTab() const { return m_currentTab; }

    CTabCtrl m_tab;
    CSubDlgFrame m_namingFrame;
    CParamClassStringEdit<OmxComplexComparam> m_paramClass;
    COmxUsageCpusageCombo<OmxComplexComparam> m_usage;
    COmxStandardisationLevelCptypeCombo<OmxComplexComparam> m_standardisation;
    CDisplayLevelUnsignedEditV<OmxComplexComparam> m_displayLevel;
    CAllowMultipleValuesCheckBox<OmxComplexComparam> m_allowMultiple;
    CSubDlgFrame m_valueFrame;
    CSubDlgFrame m_structureFrame;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void onTabChange(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    OmxComparamSubsetPtr m_subset;
    OmxComplexComparamPtr m_complex;
    DbManager* m_pageManager = nullptr;
    int m_currentTab = 0;
};
