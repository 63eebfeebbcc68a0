// The page of a LOGICAL-LINK: names, type, semantic, vehicle link and protocol stack, its layer
// references, and on four tabs its gateway links, its references to simple and to complex
// comparams (with the value tree of the current complex one) and its ECU proxies.
#pragma once

#include "editors/choice/TypeCombos.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "dialogs/layers/LinkComparamRefsPage.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

using CLinkComparamRefsGrid = CPartCellsGrid<CLoLiComparamRefsControl, linkComparamRefCell>;
using CLinkComplexComparamRefsGrid = CPartCellsGrid<CLoLiComplexComparamRefsControl, linkComparamRefCell>;
using CLinkGatewayRefsGrid = CPartCellsGrid<CGatewayRefsControl, namedParamCell>;
using CLinkEcuProxyRefsGrid = CPartCellsGrid<CECUProxyRefControl, namedParamCell>;

class CLogicalLinkDialog : public CLinkComparamRefsPage {
    DECLARE_DYNAMIC(CLogicalLinkDialog)
public:
    explicit CLogicalLinkDialog(const PropertyPageArgs& args);
    ~CLogicalLinkDialog() override;

    void onObjectChanged(ODBObject* object) override;
    void onReload() override;

    // The Semantic field and its group are enabled for a gateway link only.
    void updateSemanticEnable();
    OmxLogicalLink* link() const { return omxCast<OmxLogicalLink>(m_element.get()); }

    CLinkComplexComparamRefsGrid m_complexList;
    CLinkComparamRefsGrid m_comparamList;
    CSubDlgFrame m_namingFrame;
    CSubDlgFrame m_structureFrame;
    COmxLogicalLinkTypeCombo m_type;
    CPhysicalVehicleLinkRefRefCtrl<OmxLogicalLink> m_vehicleLinkRef;
    CSemanticStringEdit<OmxLogicalLink> m_semantic;
    CLinkEcuProxyRefsGrid m_ecuProxyList;
    CLinkGatewayRefsGrid m_gatewayList;
    CProtStackRefRefCtrl<OmxLogicalLink> m_protStackRef;
    CSubDlgFrame m_valueFrame;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override {
        return {&m_ecuProxyList, &m_gatewayList, &m_comparamList, &m_complexList};
    }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    CSubDlgFrame* rowPanelFrame() override { return &m_valueFrame; }
    CEditListControl& simpleRefsList() override { return m_comparamList; }
    CEditListControl& complexRefsList() override { return m_complexList; }
    OmxLinkComparamRefPtr appendLinkComparamRef() override;
    void removeLinkComparamRef(ODBObject* reference) override;
    DECLARE_MESSAGE_MAP()

private:
    void setupReferenceList(CEditListControl& list, const char16_t* name, DbObjectClass rowClass, bool gateway);
    // The structure frame ends 16 below the layer-reference panel's protocol group.
    void fitStructureFrame();
};
