// The page of a LOGICAL-LINK: names, type, semantic, vehicle link and protocol stack, its layer
// references, and on four tabs its gateway links, its references to simple and to complex
// comparams (with the value tree of the current complex one) and its ECU proxies.
#pragma once

#include "editors/choice/TypeCombos.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CBaseValueDialog;

// The cells of a LINK-COMPARAM-REF row: 0 the comparam, 1 and 2 its LONG-NAME, 3 the reference's
// DESC (made on the first input), others the reference; any other row is its own cell.
ODBObjectPtr linkComparamRefCell(ODBObject* row, int column, bool create);
// The columns of the simple (with the value cell) or complex link comparam reference grid.
void addLinkComparamRefColumns(CEditListControl& list, bool complex, bool readOnly, DbManager* manager);

using CLinkComparamRefsGrid = CPartCellsGrid<CLoLiComparamRefsControl, linkComparamRefCell>;
using CLinkComplexComparamRefsGrid = CPartCellsGrid<CLoLiComplexComparamRefsControl, linkComparamRefCell>;
using CLinkGatewayRefsGrid = CPartCellsGrid<CGatewayRefsControl, namedParamCell>;
using CLinkEcuProxyRefsGrid = CPartCellsGrid<CECUProxyRefControl, namedParamCell>;

class CLogicalLinkDialog : public CElementPage {
    DECLARE_DYNAMIC(CLogicalLinkDialog)
public:
    explicit CLogicalLinkDialog(const PropertyPageArgs& args);
    ~CLogicalLinkDialog() override;

    void onObjectChanged(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onListSelection(ODBObject* object) override;
    void onReload() override;

    // The Semantic field and its group are enabled for a gateway link only.
    void updateSemanticEnable();
    CBaseValueDialog* valuePanel() const;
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
    void afterDelete(CEditListControl& list) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    CSubDlgFrame* rowPanelFrame() override { return &m_valueFrame; }
    CEditListControl* rowPanelList() override { return &m_complexList; }
    bool isPanelRow(ODBObject* object) override;
    CSubDialog* makeRowPanel(ODBObject* object) override;
    UINT rowPanelTemplate() const override;
    DECLARE_MESSAGE_MAP()

private:
    void setupComparamRefsList(CEditListControl& list, const char16_t* name, bool complex);
    void setupReferenceList(CEditListControl& list, const char16_t* name, DbObjectClass rowClass, bool gateway);
    void newSimpleReference();
    void newComplexReference();
    // The value frame empties; the shown tab's list takes the focus.
    void emptyValueFrame();
    // The structure frame ends 16 below the layer-reference panel's protocol group.
    void fitStructureFrame();
};
