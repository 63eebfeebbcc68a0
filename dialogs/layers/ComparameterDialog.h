// The page of one COMPARAM: names, default value, DATA-OBJECT-PROP and the four classification
// fields; also the right-hand panel of a COMPARAM in the complex comparam structure tree.
#pragma once

#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/typed/TypedValue.h"

class CComparameterDialog : public CSubDialog {
    DECLARE_DYNAMIC(CComparameterDialog)
public:
    CComparameterDialog(ODBObject* comparam, ODBObject* subset, DbManager* manager, bool readOnly);
    ~CComparameterDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    // Hides the groups and fields before the structure tree destroys the panel.
    void hideFields();

    ODBObject* comparam() const { return m_comparam.object(); }

    CSubDlgFrame m_namingFrame;
    CSubDlgFrame m_dopFrame;
    CValueAnyValueEdit<OmxComparam> m_defaultValue;
    CParamClassStringEdit<OmxComparam> m_paramClass;
    COmxUsageCpusageCombo<OmxComparam> m_usage;
    COmxStandardisationLevelCptypeCombo<OmxComparam> m_standardisation;
    CDisplayLevelUnsignedEditV<OmxComparam> m_displayLevel;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    OmxComparamSubsetPtr m_subset;
    OmxComparamPtr m_comparam;
    DbManager* m_pageManager = nullptr;
};
