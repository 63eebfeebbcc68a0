// The page of a COMPARAM-REF to a COMPARAM: the names of the comparam, the value the reference
// sets, its protocol and protocol-stack restrictions and, read-only, the comparam's DOP.
#pragma once

#include "dialogs/services/ElementPage.h"
#include "editors/reference/RefFamilies.h"
#include "editors/typed/TypedValue.h"

class CComparamValueDialog : public CElementPage {
    DECLARE_DYNAMIC(CComparamValueDialog)
public:
    explicit CComparamValueDialog(const PropertyPageArgs& args);
    ~CComparamValueDialog() override;

    CSubDlgFrame m_namingFrame;
    CValueAnyValueEdit<OmxComparamRef> m_value;
    CProtocolRefRefCtrl<OmxComparamRef> m_protocolRef;
    CProtStackRefRefCtrl<OmxComparamRef> m_protStackRef;
    CSubDlgFrame m_dopFrame;

protected:
    void initPage() override;
    DECLARE_MESSAGE_MAP()
};
