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
    // A changed reference may need another share of the width.
    void onObjectChanged(ODBObject* object) override;

    CBaseVariantRefRefCtrl<OmxLogicalLink> m_baseVariantRef;
    CFunctionalGroupRefRefCtrl<OmxLogicalLink> m_functionalGroupRef;
    CProtocolRefRefCtrlHandMade<OmxLogicalLink> m_protocolRef;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // Places the three groups side by side across the width, each as wide as its reference's text
    // needs where the width allows (shares in that ratio where it does not), the third reaching
    // the right edge.
    void shareWidth();
    ODBObjectPtr m_link;
};
