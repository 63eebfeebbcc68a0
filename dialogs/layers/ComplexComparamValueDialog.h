// The page of a COMPARAM-REF to a COMPLEX-COMPARAM: the names of the comparam, the value tree of
// the reference's value and its protocol and protocol-stack restrictions.
#pragma once

#include "dialogs/services/ElementPage.h"
#include "editors/reference/RefFamilies.h"

class CComplexComparamValueDialog : public CElementPage {
    DECLARE_DYNAMIC(CComplexComparamValueDialog)
public:
    explicit CComplexComparamValueDialog(const PropertyPageArgs& args);
    ~CComplexComparamValueDialog() override;

    CSubDlgFrame m_namingFrame;
    CSubDlgFrame m_valueFrame;
    CProtocolRefRefCtrl<OmxComparamRef> m_protocolRef;
    CProtStackRefRefCtrl<OmxComparamRef> m_protStackRef;

protected:
    void initPage() override;
    DECLARE_MESSAGE_MAP()
};
