// What the two pages of a COMPARAM-REF share: the names of the referenced comparam across the
// top, the protocol and protocol-stack references, the help topic.
#pragma once

#include "editors/reference/RefFamilies.h"
#include "panels/ElementPage.h"

class CComparamRefPage : public CElementPage {
    DECLARE_DYNAMIC(CComparamRefPage)
public:
    CSubDlgFrame m_namingFrame;
    CProtocolRefRefCtrl<OmxComparamRef> m_protocolRef;
    CProtStackRefRefCtrl<OmxComparamRef> m_protStackRef;

protected:
    explicit CComparamRefPage(const PropertyPageArgs& args);
    // The naming panel in its frame, then the two references bound.
    void bindReferenceFields();
    // Read-only pages disable the references besides binding them read-only.
    void enableReferenceFields();
    DECLARE_MESSAGE_MAP()
};
