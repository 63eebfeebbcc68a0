// The Category Navigator: the top-level containers, diagnostic layers and PDX catalogs of the
// database under fixed category nodes. Selecting a node makes its object the current location.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "hub/DbView.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxdocview.h"

class CLocationTree : public CTreeView, public DbView, public LocationTreeOps {
    DECLARE_DYNCREATE(CLocationTree)
public:
    CLocationTree();
    ~CLocationTree() override;

    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/62C7611FF1C1364183EA4D0AD705D52F.html";

    void buildRootItems() override;
    // Deselects and removes the items; with all also the fixed nodes.
    void clearTree(bool all = true) override;
    void clearSubtree(HTREEITEM item);
    HTREEITEM findItemByObject(ODBObject* object, HTREEITEM start);
    HTREEITEM findItemByPath(LPCTSTR path, HTREEITEM start);
    HTREEITEM findItemByShortName(LPCTSTR text, HTREEITEM start = nullptr) override;
    bool selectByPath(LPCTSTR path, bool edit) override;
    void updateItem(HTREEITEM item);
    LPCTSTR getSelectedLayerContainer();
    CItemInfo* getItemInfo(HTREEITEM item) const override;
    CItemInfo* getSelectedRecord() const override;

    HTREEITEM insertComparamSpecNode(ODBObject* object, bool select);
    HTREEITEM insertComparamSubsetNode(ODBObject* object, bool select);
    HTREEITEM insertEcuConfigNode(ODBObject* object, bool select);
    HTREEITEM insertFunctionDictionaryNode(ODBObject* object, bool select);
    HTREEITEM insertVehicleInfoSpecNode(ODBObject* object, bool select);
    HTREEITEM insertFlashNode(ODBObject* object, bool select);
    HTREEITEM insertMultipleEcuJobSpecNode(ODBObject* object, bool select);
    HTREEITEM insertPdxNode(ODBObject* object, bool select);
    HTREEITEM insertLayerContainer(ODBObject* container, bool wantContainerItem);
    HTREEITEM insertLayerNode(ODBObject* layer, HTREEITEM parent, bool select);
    HTREEITEM findSortedInsertPosition(ODBObject* object, HTREEITEM parent, const DbObjectClass* order,
                                       int orderCount);
    HTREEITEM findLayerGroupItem(ODBObject* layer);
    void updateChildrenFlag(HTREEITEM item);
    // The open nodes, each by the captions from the top down; a tree built anew opens again those
    // it still has.
    using CaptionPath = std::vector<CString>;
    std::vector<CaptionPath> openNodes();
    void reopenNodes(const std::vector<CaptionPath>& nodes);
    // The selected node by its captions; a tree built anew that selected nothing selects it again.
    CaptionPath selectedNode();
    void reselectNode(const CaptionPath& path);
    // The node a caption path leads to, null when the tree has none.
    HTREEITEM itemOfCaptions(const CaptionPath& path);
    // Runs rebuild, which builds the tree anew, and opens again the nodes that were open and
    // selects again the node that was selected, or the nearest node above it that still stands,
    // unless the rebuild selected one. follow, when given, moves each caption path to where the
    // rebuilt tree has it.
    void rebuildKeepingPlace(const std::function<void()>& rebuild, const std::function<void(CaptionPath&)>& follow = {});
    // Built anew with the container nodes hidden or shown; described, when given, is selected
    // again.
    void rebuildHidingContainers(bool hide, ODBObject* described);

    // DbView
    void onLocationChanging(ODBObject* oldDiagLayer, ODBObject* location) override;
    void onLocationSelected(ODBObject* location) override;
    void onObjectChanged(ODBObject* object) override;
    // The database reports a new short name as a relabel: the node follows it as a change.
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    void onObjectMoved(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onDatabaseOpened() override;
    void onDatabaseClosing() override;

    bool hideDLCs = false;
    std::map<ODBObject*, HTREEITEM> itemByObject;
    // The fixed nodes (the Category Navigator kinds of navkind).
    HTREEITEM m_odxItem = nullptr, m_pdxItem = nullptr, m_flashItem = nullptr, m_comparamSpecItem = nullptr,
              m_comparamSubsetItem = nullptr, m_vehicleInfoItem = nullptr, m_layerRootItem = nullptr,
              m_multipleEcuJobItem = nullptr, m_ecuConfigItem = nullptr, m_functionDictionaryItem = nullptr;

protected:
    afx_msg void OnSelchanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemExpanded(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDblclk(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSetFocusNotify(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnUpdateDeleteData(CCmdUI* ui);
    afx_msg LRESULT OnApplyChosenLocation(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM insertFixed(int kind, UINT stringId, HTREEITEM parent, HTREEITEM after);
    HTREEITEM insertSingle(ODBObject* object, HTREEITEM parent, int icon, bool select);
    HTREEITEM insertObjectItem(ODBObject* object, HTREEITEM parent, HTREEITEM after, int icon);
    HTREEITEM findDepthFirst(HTREEITEM start, const std::function<bool(CItemInfo*)>& match);
    void selectIfNotSelected(HTREEITEM item);
    bool holdsItem(HTREEITEM item, HTREEITEM start);
    bool isManagersLocation(ODBObject* location);
    CString m_containerName;
    // A node chosen while a location change was still running, applied once it has returned.
    HTREEITEM m_chosenLater = nullptr;
    bool m_followingManager = false;  // the caret moves to the manager's new location: no change of its own
    void followManager(ODBObject* location);
};

// Follows a record's expansion with icon 100 / 101 when its flags hold 0x4.
void updateFolderIcon(CTreeCtrl& tree, HTREEITEM item, bool expanded);
// Both navigators hand F4 to the output area of their DbManager.
bool forwardF4ToOutput(DbManager* manager, UINT nChar, UINT nRepCnt, UINT nFlags);
// The application's help shows a topic.
void showNavigatorHelp(const char16_t* topic);
