// The ECU-View frame: the tree of one ECU beside the page of its selected item. It chooses the
// ECU when it is made (and is not made without one), keeps its placement and carries the
// ECU-View's commands and wizard launchers.
#pragma once

#include <utility>
#include <vector>

#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"

class CKelEdiXDoc;
class CEcuViewTreeView;
class CECUViewEmptyDlg;
class CItemInfo;
class DbManager;

// Its run-time class is named "CECUViewFrame", by which the second view's template knows it.
class CEcuViewChildFrame : public CMDIChildWnd, public CECUViewFrame {
    DECLARE_DYNCREATE(CEcuViewChildFrame)
public:
    static constexpr int kDefaultTreeSize = 200, kMinPaneSize = 50;

    CEcuViewChildFrame();
    ~CEcuViewChildFrame() override;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void ActivateFrame(int nCmdShow = -1) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    CECUViewTree* getTree() override;
    CEcuViewTreeView* tree() const;
    CECUViewEmptyDlg* pageHost() const;
    ODBObject* getShownObject() override { return m_chosenEcu.get(); }
    CKelEdiXDoc* getDocument() const { return m_document; }
    DbManager* getDbManager() const;
    OmxBaseVariantPtr getChosenEcu() const { return m_chosenEcu; }

    // ---- the wizard launchers (each between two commits; a cancelled run is undone)
    void runServiceWizard(OmxDiagLayerPtr layer, ODBObject* object);
    void runDtcDopWizard(OmxDiagLayerPtr layer);
    void runEnvDataDescWizard(OmxDiagLayerPtr layer);
    void runEnvDataWizard(OmxDiagLayerPtr layer, ODBObject* object);
    void runDtcEditor(ODBObject* dtcDop);
    void runVariantWizard(OmxEcuVariantPtr ecuVariant, OmxBaseVariantPtr baseVariant);

    // ---- the context menu: popup of "9) EcuViewTree" chosen for a screen point
    struct TreeMenuChoice {
        int group = -1;   // 0 folder menus, 1 item menus, 2 the generic menu
        int index = -1;
    };
    TreeMenuChoice chooseTreeContextMenu(POINT screenPoint);
    void showContextMenu(POINT point);

    // ---- the commands
    afx_msg void OnNewData();
    afx_msg void OnUpdateNewData(CCmdUI* cmdUI);
    afx_msg void OnCreateEmptyService();
    afx_msg void OnNewDtcObject();
    afx_msg void OnNewEnvDataDesc();
    afx_msg void OnUpdateNeedsLayer(CCmdUI* cmdUI);
    afx_msg void OnInsertEcuVariant();
    afx_msg void OnUpdateWritable(CCmdUI* cmdUI);
    afx_msg void OnCopyServiceAndRequest();
    afx_msg void OnUpdateCopyServiceAndRequest(CCmdUI* cmdUI);
    afx_msg void OnPropertiesWindow();
    afx_msg void OnEditFind();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    afx_msg void OnUpdateAlwaysDisabled(CCmdUI* cmdUI);

protected:
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void forgetDocument();
    void savePlacement();
    bool canEdit() const;
    bool hasLayer() const;
    // The tree keeps its width as the frame changes size (the page takes the change), and the
    // width the user gives it by moving the split.
    void layoutPanes();

    CSplitterWnd m_splitter;
    int m_treeWidth = kDefaultTreeSize;
    // No width stored or set by the author yet: each layout gives the tree a share of a wide frame.
    bool m_treeWidthStored = true;
    std::pair<int, int> m_placedColumns{-1, -1};
    bool m_panesLaidOut = false;
    CKelEdiXDoc* m_document = nullptr;
    OmxBaseVariantPtr m_chosenEcu;
    friend OmxBaseVariant* selectEcuForView(CEcuViewChildFrame* frame);
};

// Chooses the base variant the frame shows (held by the frame); null when none was chosen.
OmxBaseVariant* selectEcuForView(CEcuViewChildFrame* frame);
