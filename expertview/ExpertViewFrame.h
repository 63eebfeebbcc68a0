// The Expert-View child frame: the Category Navigator above the Data Navigator, the property
// pane beside them; the command target of the authoring commands and keeper of the history.
#pragma once

#include <functional>
#include <utility>

#include "expertview/NavigationHistory.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"

class CKelEdiXDoc;
class CLocationTree;
class CItemTree;
class DbManager;

// Its run-time class is named "CChildFrame", as other windows test for it.
class CExpertViewFrame : public CMDIChildWnd, public CChildFrame {
    DECLARE_DYNCREATE(CExpertViewFrame)
public:
    CExpertViewFrame();
    ~CExpertViewFrame() override;

    // Pane sizes of a new frame and their minimum.
    static constexpr int kDefaultPaneSize = 200, kMinPaneSize = 50;
    // A frame that would open exactly over another moves by this much.
    static constexpr int kCascadeOffset = 30;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // Fills the navigators once the document holds its database.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // Restores the saved placement, then activates.
    void ActivateFrame(int nCmdShow = -1) override;

    ItemTreeOps* getItemTree() override;
    LocationTreeOps* getLocationTree() override;
    bool selectInPropertyPage(const CString& path) override;
    void bringToFront() override;
    void recordNavigationHistory(bool byText) override;

    CLocationTree* locationTree() const { return m_locations; }
    CItemTree* itemTree() const { return m_items; }
    CWnd* propertyPane() const { return m_pane; }
    CKelEdiXDoc* getDocument() const { return m_document; }
    DbManager* getDbManager() const;
    const NavigationHistory& history() const { return m_history; }
    bool getHideDLCs() const { return m_hideDLCs; }

    afx_msg void OnGoBack();
    afx_msg void OnGoForward();
    afx_msg void OnUpdateGoBack(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGoForward(CCmdUI* pCmdUI);
    afx_msg void OnGoToReferencedItem();
    afx_msg void OnGoToOriginReferencedItem();
    afx_msg void OnUpdateGoToReferencedItem(CCmdUI* pCmdUI);
    afx_msg void OnActivateCategoryNavigator();
    afx_msg void OnActivateDataNavigator();
    afx_msg void OnActivatePropertiesWindow();
    afx_msg void OnActivateOutputArea();
    // F4: the output area's next error or warning line.
    afx_msg void OnNextErrorLine();

    // Answers the update of its own table's commands before the view and the document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void enableIfEditable(CCmdUI* cmdUI) override;
    void cutSelection() override;
    // The removals (no question asked here) and the properties of the current location.
    void removeSelectedLayerContainer();
    void removeSelectedContainer();
    void editSelectedContainer();

    // Which popup of the context menus (311) a right click at a screen point opens: top index,
    // and for the navigators' menus the group (0 folder, 1 item) and the index in it. Choosing
    // selects (and in the Category Navigator expands) the node clicked.
    struct ContextMenuChoice {
        int top = -1, group = -1, index = -1;
        bool appendInterpretation = false;
    };
    ContextMenuChoice chooseContextMenu(POINT screenPoint);
    void showContextMenu(POINT point) override;

    // The eight new-container commands and the six new-layer commands, each from its table.
    afx_msg BOOL OnNewContainer(UINT id);
    afx_msg BOOL OnNewLayerCommand(UINT id);
    // A layer of the kind in the container, named by default, then its properties; taken out
    // again unless they end with OK.
    void createNewLayer(DbObjectClass kind, ODBObject* container);

    // Find: the dialog, then the search into the output area's "Find" channel.
    afx_msg void OnEditFind();
    // Commands that are always offered.
    afx_msg void enableCommandUI(CCmdUI* cmdUI);
    // The PDX catalogs: one of all data, a new one named or made in the wizard, renamed, edited
    // (their enabling is in the command-rule table).
    afx_msg void OnCreatePdxOfAllData();
    afx_msg void OnNewPdxCatalog();
    afx_msg void OnNewPdxCatalogWithWizard();
    afx_msg void OnChangePdxCatalogName();
    afx_msg void OnEditPdxWithWizard();
    // Selects and refreshes the Category Navigator's item of the object; false when it has none.
    bool selectLocationItem(ODBObject* object);
    // Object compare in the external tool. A left side taken out of its database counts as none.
    bool hasCompareLeftSide() const override;
    afx_msg void OnSelectLeftSideToCompare();
    void OnSelectObjectToCompareTo() override;
    afx_msg void OnUpdateSelectLeftSideToCompare(CCmdUI* cmdUI);
    afx_msg void OnUpdateSelectObjectToCompareTo(CCmdUI* cmdUI);
    // The twenty wizard commands, each from its row of one table.
    afx_msg BOOL OnWizardCommand(UINT id);

    // Toggle elimination: the selected inherited element kept out of (or let back into) the
    // current layer through the not-inherited entries of its PARENT-REFs.
    bool canToggleElimination() const;
    void toggleEliminationOfData(OmxDiagLayerPtr layer, ODBObject* element, int state);
    void toggleEliminationOfVariable(OmxDiagLayerPtr layer, OmxDiagVariablePtr variable, int state);
    void toggleNotInheritedEntry(OmxParentRefPtr parent, ODBObject* element, int state);
    afx_msg void OnToggleElimination();
    afx_msg void OnUpdateToggleElimination(CCmdUI* pCmdUI);
    // The Category Navigator with or without the container level; the profile is not written.
    void hideDiagLayerContainers();
    afx_msg void OnHideDiagLayerContainers();
    afx_msg void OnUpdateHideDiagLayerContainers(CCmdUI* pCmdUI);

    // New data: an element of the selected node's class where the current location and the
    // node's ancestors put it; with a source (overwrite), a local copy of that inherited element
    // in the current layer, shown in the given tree item. The result holds one reference.
    afx_msg void OnCreateNewData();
    afx_msg void OnUpdateCreateNewData(CCmdUI* pCmdUI);
    ODBObjectPtr createNewDataElement(ODBObjectPtr source, HTREEITEM item);
    OmxBaseFunctionNodePtr getAncestorFunctionNode() const;
    OmxConfigDataPtr getAncestorConfigData() const;
    OmxEcuMemPtr getAncestorEcuMem() const;
    OmxVehicleInformationPtr getAncestorVehicleInformation() const;
    // The ECU variants that share a base-variant parent with the given one: of its own container,
    // or of the whole database; each once, in database order. True when any was found.
    bool collectSiblingEcuVariants(bool wholeDatabase, OmxEcuVariantPtr ecuVariant,
                                   CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& result);
    // Overwrite data: a local copy of the selected inherited element; null when none was made.
    ODBObjectPtr overwriteSelectedData();
    bool canOverwriteSelectedData() const;
    afx_msg void OnOverwriteData();
    afx_msg void OnUpdateOverwriteData(CCmdUI* pCmdUI);

    afx_msg void OnNew();
    afx_msg void OnDelete();
    afx_msg void OnEditCut();
    afx_msg void OnRemoveDiagLayerContainer();
    afx_msg void OnRemoveContainer();
    afx_msg void OnEditDiagLayerContainer();
    afx_msg void OnEditDiagLayer();
    afx_msg void OnEditVehicleInfoSpec();
    afx_msg void OnEditFlashSpec();
    afx_msg void OnEditEcuConfig();
    afx_msg void OnEditFunctionDictionary();
    afx_msg void OnEditMultipleEcuJobSpec();
    afx_msg void OnAddComplexValueStructure();
    afx_msg void OnSetComplexDefaultValue();

protected:
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    DECLARE_MESSAGE_MAP()

private:
    void forgetDocument();
    void savePlacement();
    // The navigators keep their width and the two navigators their shares of the column's height
    // as the frame changes size (each pane at least its minimum), and come back to them when it
    // grows again; the property pane takes the rest.
    void layoutPanes();
    void goToReference(bool origin);
    // The naming dialog for a container, when it exists.
    void editNames(ODBObject* container, const CString& title);
    // The properties dialog inside a transaction; changes of a cancelled dialog are undone.
    void editInTransaction(ODBObject* container);
    CSplitterWnd m_outer, m_navigators;
    CKelEdiXDoc* m_document = nullptr;
    NavigationHistory m_history;
    bool m_hideDLCs;
    // The navigators' width and the Category Navigator's share of their column: from the
    // profile, then as the user moves the splitters; and the pane sizes the last layout placed.
    int m_leftWidth = kDefaultPaneSize;
    // No width stored or set by the author yet: each layout gives the navigators a share of a
    // wide frame.
    bool m_leftWidthStored = true;
    // The width is the one read from the profile, not one the author dragged in this frame.
    bool m_leftWidthOfProfile = false;
    double m_locationShare = 0.5;
    std::pair<int, int> m_placedColumns{-1, -1}, m_placedRows{-1, -1};
    bool m_panesLaidOut = false;
    CLocationTree* m_locations = nullptr;
    CItemTree* m_items = nullptr;
    CWnd* m_pane = nullptr;
};

// The close of a view frame, shared with the ECU-View frame: the interpretation test goes, the
// frame closes, and the start page shows once no Expert-View document is left.
void closeViewFrame(const std::function<void()>& baseClose);
// Set while the context menu of either view's frame is tracked: the menu loop is not entered
// twice.
extern bool g_contextMenuOpen;
