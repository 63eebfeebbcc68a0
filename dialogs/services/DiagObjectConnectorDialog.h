// The panel of one DIAG-OBJECT-CONNECTOR: its names and, on four tabs, its DTC, environment-data,
// table-row and function diag-comm connectors.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"
#include "platform/mfc/afxcmn.h"

class CDiagObjectConnectorDialog : public CSubDialog {
    DECLARE_DYNAMIC(CDiagObjectConnectorDialog)
public:
    // The manager is the nearest ancestor view's.
    CDiagObjectConnectorDialog(ODBObject* element, bool readOnly);
    ~CDiagObjectConnectorDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onNewCommand() override;
    void onDeleteCommand() override;
    void showCurrentTab();

    ODBObject* element() const { return m_element.get(); }
    int currentTab() const { return m_currentTab; }

    CTabCtrl m_tabs;
    CSubDlgFrame m_nameFrame;
    CPartCellsGrid<CDtcConnectorDiagObjConnControl, namedParamCell> m_dtcConnectors;
    CPartCellsGrid<CEnvDataConnectorDiagObjConnControl, namedParamCell> m_envDataConnectors;
    CPartCellsGrid<CTableRowConnectorDiagObjConnControl, namedParamCell> m_tableRowConnectors;
    CFunctionDiagCommConnectorDiagObjConnControl m_functionConnectors;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnSelchangeTab(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    bool writable() const;
    // The focused list, in the order the commands look: DTC, env data, table row, function.
    CEditListControl* focusedList();

    OmxDiagObjectConnectorPtr m_element;
    int m_currentTab = 0;
};
