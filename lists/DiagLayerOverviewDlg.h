// "Database overview": the layer diagram of one document's database, zoomable, rebuilt from
// the database on every resize and zoom step.
#pragma once

#include "lists/LayerDiagramCtrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"

class DbManager;

class CDiagLayerOverviewDlg : public CDialog {
    DECLARE_DYNAMIC(CDiagLayerOverviewDlg)
public:
    explicit CDiagLayerOverviewDlg(DbManager* manager, CWnd* parent = nullptr);
    ~CDiagLayerOverviewDlg() override;

    BOOL OnInitDialog() override;
    CLayerDiagramCtrl& getDiagram() { return m_diagram; }
    // The dialog's title for a database file: "Database overview - <name without folder and extension>".
    static CString titleFor(const CString& path);

    static constexpr int kMinWidth = 750;
    static constexpr int kMinHeight = 400;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    CRect diagramRect();
    // Places the items and, once initialised, builds the diagram again over its area.
    void rebuildDiagram();

    DbManager* m_manager;
    OmxKelmotDbPtr m_root;
    CDlgAlign m_layout;
    CLayerDiagramCtrl m_diagram;
    int m_initialised = 0;
    int m_lastSizeType = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;

    DECLARE_MESSAGE_MAP()
};

// Runs the dialog for the manager's database (the document's "Database overview..." command).
void showDatabaseOverview(DbManager* manager);
