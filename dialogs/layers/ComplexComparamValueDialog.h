// The page of a COMPARAM-REF to a COMPLEX-COMPARAM: the names of the comparam, the value tree of
// the reference's value and its protocol and protocol-stack restrictions.
#pragma once

#include "dialogs/layers/ComparamRefPage.h"

class CComplexComparamValueDialog : public CComparamRefPage {
    DECLARE_DYNAMIC(CComplexComparamValueDialog)
public:
    explicit CComplexComparamValueDialog(const PropertyPageArgs& args) : CComparamRefPage(args) {}

    CSubDlgFrame m_valueFrame;

protected:
    void initPage() override;
};
