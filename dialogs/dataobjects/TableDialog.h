// The page of a TABLE: its names, key DOP, semantic and labels, and on three tabs its own rows,
// the rows it refers to and its diag-comm connectors; beside the row grids the panel of the row
// last selected.
#pragma once

#include "editors/choice/ChoiceFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CTableRowPropsDialog;

// Cells of a referenced row: as an own row's, and column 8 the TABLE that owns the row.
ODBObjectPtr tableRowRefCell(ODBObject* row, int column, bool create);

class CTableDialog : public CElementPage {
    DECLARE_DYNAMIC(CTableDialog)
public:
    explicit CTableDialog(const PropertyPageArgs& args);

    bool selectSubElementByPath(LPCTSTR path) override;
    void onListSelection(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;

    // BASE-DATA-TYPE of the key DOP's PHYSICAL-TYPE; 0 without one.
    int getKeyDopPhysicalDataType() const;
    void showTabPage() { showCurrentTab(); }
    CTableRowPropsDialog* rowPropsPanel() const;
    bool isReferencedRow() const { return m_referencedRow; }

    CSubDlgFrame m_nameFrame;
    CPartCellsGrid<CTablerowControl, namedParamCell> m_rows;
    CPartCellsGrid<CTablerowRefControl, tableRowRefCell> m_rowRefs;
    CTableDiagcommConnectorControl m_connectors;
    CSemanticStringEditCombo<OmxTable> m_semantic;
    CKeyLabelStringEdit<OmxTable> m_keyLabel;
    CStructLabelStringEdit<OmxTable> m_structLabel;
    CKeyDopRefRefCtrl<OmxTable> m_keyDop;
    CSubDlgFrame m_rowFrame;

protected:
    void initPage() override;
    void setupTableRowGrid();
    void setupTableRowRefGrid();
    void setupDiagCommConnectorGrid();

    std::vector<CEditListControl*> pageLists() override { return {&m_rows, &m_rowRefs, &m_connectors}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void showTabControls(int index) override;
    UINT tabId() const override;

    CEditListControl* rowPanelList() override;
    CSubDlgFrame* rowPanelFrame() override { return &m_rowFrame; }
    bool isPanelRow(ODBObject* object) override;
    void afterAlign() override;
    CSubDialog* makeRowPanel(ODBObject* object) override;
    UINT rowPanelTemplate() const override;
    void beforePanelDropped(CSubDialog* panel) override;

    // The panel dropped, the page aligned and repainted.
    void dropPanelAndAlign();
    afx_msg void onTabSelChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    OmxTablePtr m_table;
    bool m_referencedRow = false;
};
