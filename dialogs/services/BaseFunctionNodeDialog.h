// The page of a FUNCTION-NODE or FUNCTION-NODE-GROUP: its component connectors with their ECU
// variants and diagnostic object connector, its parameters, its multiple-ECU-job references, its
// audience and, for a group, its function-node references.
#pragma once

#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CDiagObjectConnectorDialog;

// The component connectors of a node, labelled by their position: the object model names them
// by it, so every fill of the list, also after undo, redo or an insert elsewhere, relabels.
class CLabelledConnectorControl : public CComponentConnectorControl {
public:
    void relabel();
    void onReload() override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
};

class CBaseFunctionNodeDialog : public CElementPage {
    DECLARE_DYNAMIC(CBaseFunctionNodeDialog)
public:
    explicit CBaseFunctionNodeDialog(const PropertyPageArgs& args);
    ~CBaseFunctionNodeDialog() override;

    void onNewCommand() override;
    void onDeleteCommand() override;
    void onListSelection(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;

    OmxBaseFunctionNode* node() const { return omxCast<OmxBaseFunctionNode>(m_element.get()); }
    bool isGroup() const { return m_element && m_element->isA(eOmxClass_FunctionNodeGroup); }
    // The panel frame 416 shows (null: none).
    CDiagObjectConnectorDialog* connectorPanel() const;
    // The connector rows anew, labelled by position, with the ECU variants of the current one.
    void fillComponentConnectorList();
    void refreshEcuVariantRefList();
    // The sixth tab only for a group.
    void updateGroupTab();

    CLabelledConnectorControl m_connectors;
    CPartCellsGrid<CEcuVariantRefControl, namedParamCell> m_ecuVariants;
    CPartCellsGrid<CFunctionOutParamControl, namedParamCell> m_outParams;
    CPartCellsGrid<CFunctionInParamControl, namedParamCell> m_inParams;
    CPartCellsGrid<CMultipleEcuJobRefControl, namedParamCell> m_multipleEcuJobs;
    CPartCellsGrid<CFunctionNodeRefControl, namedParamCell> m_functionNodes;
    CSubDlgFrame m_nameFrame, m_connectorFrame, m_audienceFrame;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override {
        return {&m_connectors, &m_ecuVariants, &m_outParams, &m_inParams, &m_multipleEcuJobs, &m_functionNodes};
    }
    void showTabControls(int index) override;
    UINT tabId() const override;
    DECLARE_MESSAGE_MAP()

private:
    void dropConnectorPanel();
    void showConnectorPanel(ODBObject* componentConnector);
    void newComponentConnector();
    void deleteComponentConnectors();
};
