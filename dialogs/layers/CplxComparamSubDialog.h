// The right-hand panel of a nested COMPLEX-COMPARAM in the structure tree: names, the complex
// comparam field set and the value tree of its complex physical default value.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"

class CCplxComparamSubDialog : public CSubDialog {
    DECLARE_DYNAMIC(CCplxComparamSubDialog)
public:
    CCplxComparamSubDialog(ODBObject* complexComparam, DbManager* manager, bool readOnly);
    ~CCplxComparamSubDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void hideFields();

    ODBObject* complexComparam() const { return m_complex.object(); }

    CDlgAlign m_rules;
    CSubDlgFrame m_namingFrame;
    CParamClassStringEdit<OmxComplexComparam> m_paramClass;
    COmxUsageCpusageCombo<OmxComplexComparam> m_usage;
    COmxStandardisationLevelCptypeCombo<OmxComplexComparam> m_standardisation;
    CDisplayLevelUnsignedEditV<OmxComplexComparam> m_displayLevel;
    CAllowMultipleValuesCheckBox<OmxComplexComparam> m_allowMultiple;
    CSubDlgFrame m_valueFrame;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    OmxComplexComparamPtr m_complex;
    DbManager* m_pageManager = nullptr;
};

// The field set of a complex comparam on a page: subclassed and bound in their order.
void bindComplexComparamFields(CWnd* page, OmxComplexComparam* complex, bool readOnly,
                               CParamClassStringEdit<OmxComplexComparam>& paramClass,
                               COmxStandardisationLevelCptypeCombo<OmxComplexComparam>& standardisation,
                               CDisplayLevelUnsignedEditV<OmxComplexComparam>& displayLevel,
                               COmxUsageCpusageCombo<OmxComplexComparam>& usage,
                               CAllowMultipleValuesCheckBox<OmxComplexComparam>& allowMultiple);
