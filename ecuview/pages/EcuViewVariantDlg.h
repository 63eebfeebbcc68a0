// "ECU-Information": the names of a base or ECU variant, its protocols, busses and variant
// patterns for information, and its communication parameters.
#pragma once

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"
#include "editors/list/ListEdit.h"
#include "editors/text/NameFamilies.h"

class CEcuViewVariantDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewVariantDlg)
public:
    CEcuViewVariantDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewVariantDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    CEcuViewComParameterControl& comparamList() { return m_comparams; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    // Creates or deletes a comparam reference through the base or ECU variant.
    ODBObjectPtr appendReference();
    void removeReference(ODBObject* reference);
    OmxDiagLayerPtr m_layer;
    CContentStringEdit<OmxText> m_longName;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CEcuProtocolsEdit<OmxDiagLayer> m_protocols;
    CBussesEdit<OmxDiagLayer> m_busses;
    CEcuVariantPatternEdit m_pattern;
    CEcuViewComParameterControl m_comparams;
};
