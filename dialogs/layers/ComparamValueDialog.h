// The page of a COMPARAM-REF to a COMPARAM: the names of the comparam, the value the reference
// sets, its protocol and protocol-stack restrictions and, read-only, the comparam's DOP.
#pragma once

#include "dialogs/layers/ComparamRefPage.h"
#include "editors/typed/TypedValue.h"

class CComparamValueDialog : public CComparamRefPage {
    DECLARE_DYNAMIC(CComparamValueDialog)
public:
    explicit CComparamValueDialog(const PropertyPageArgs& args) : CComparamRefPage(args) {}

    CValueAnyValueEdit<OmxComparamRef> m_value;
    CSubDlgFrame m_dopFrame;

protected:
    void initPage() override;
};
