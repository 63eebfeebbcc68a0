// The page of a SUB-COMPONENT: semantic, and on five tabs its patterns, its parameter connectors
// with the interface references of the current one, its DTC, environment-data and table-row
// connectors.
#pragma once

#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "lists/ReferenceLists.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The columns of the DTC, environment-data and table-row connector lists, the same wherever a
// connector list is shown: name, long name, TI, description and the connector's two references.
void addDtcConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager);
void addEnvDataConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager);
void addTableRowConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager);

class CSubComponentDialog : public CElementPage {
    DECLARE_DYNAMIC(CSubComponentDialog)
public:
    explicit CSubComponentDialog(const PropertyPageArgs& args);
    ~CSubComponentDialog() override;

    void onNewCommand() override;
    void onDeleteCommand() override;
    void onListSelection(ODBObject* object) override;
    void onObjectChanged(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;

    OmxSubComponent* subComponent() const { return omxCast<OmxSubComponent>(m_element.get()); }
    // The parameter connector of the connector list's current row, or null.
    OmxSubComponentParamConnectorPtr currentConnector() const;
    // Both reference lists anew from the current connector.
    void refillReferenceLists();

    CPartCellsGrid<CParamConnectorsControl, namedParamCell> m_paramConnectors;
    CPartCellsGrid<CDtcConnectorSubCompControl, namedParamCell> m_dtcConnectors;
    CPartCellsGrid<CEnvDataConnectorSubCompControl, namedParamCell> m_envDataConnectors;
    CPartCellsGrid<CTableRowConnectorSubCompControl, namedParamCell> m_tableRowConnectors;
    COutParamIfRefsControl m_outRefs;
    CInParamIfRefsControl m_inRefs;
    CSubDlgFrame m_nameFrame, m_patternFrame;
    CSemanticStringEdit<OmxSubComponent> m_semantic;

protected:
    void initPage() override;
    // In the order the commands look for the focus.
    std::vector<CEditListControl*> pageLists() override {
        return {&m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors, &m_paramConnectors, &m_inRefs, &m_outRefs};
    }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    DECLARE_MESSAGE_MAP()

private:
    void refillReferenceList(CReferenceListControl& list, bool input);
    // Whether the object is the current connector (its reference lists are part of it).
    bool touchesCurrentConnector(ODBObject* object) const;
    void newReference(CReferenceListControl& list, bool input);
    void deleteReferences(CReferenceListControl& list, bool input);
    bool m_deletingReferences = false;
};
