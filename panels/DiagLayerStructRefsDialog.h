// The three references that place a LOGICAL-LINK in the layer structure: its protocol, its
// functional group and its base variant.
#pragma once

#include "editors/DialogBases.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"

class CDiagLayerStructRefsDialog : public CSubDialog {
public:
    // object of another class than LOGICAL-LINK leaves the fields unbound.
    CDiagLayerStructRefsDialog(ODBObject* object, bool readOnly);
    ~CDiagLayerStructRefsDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    ODBObject* link() const { return m_link.get(); }

    CBaseVariantRefRefCtrl<OmxLogicalLink> m_baseVariantRef;
    CFunctionalGroupRefRefCtrl<OmxLogicalLink> m_functionalGroupRef;
    CProtocolRefRefCtrlHandMade<OmxLogicalLink> m_protocolRef;

private:
    ODBObjectPtr m_link;
};
