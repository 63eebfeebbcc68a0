// The Data Navigator: the content of the current location by category, own and inherited
// elements marked by layer state. It follows every database notification.
#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "hub/DbView.h"
#include "hub/NavigatorTrees.h"
#include "navigators/NodeKinds.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdocview.h"

class CChildFrame;
class CItemInfo;

class CItemTree : public CTreeView, public DbView, public ItemTreeOps {
    DECLARE_DYNCREATE(CItemTree)
public:
    CItemTree();
    ~CItemTree() override;

    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/3E120C559B25F247B453AD452192FADC.html";
    static constexpr int kFirstCategory = navkind::EcuMems, kLastCategory = navkind::MultipleEcuJobs;

    // ---- the tree (node records, categories, texts, images)
    bool initTreeStyleAndImages();
    void fillTree(ODBObject* location);
    void fillForLocation(ODBObject* location);
    void clearTree(bool all);
    void deleteChildItems(HTREEITEM item, bool all);
    HTREEITEM insertCategoryNode(int kind);
    HTREEITEM insertCategoryItem(int kind, HTREEITEM parent, HTREEITEM after, bool isNew, bool notDeletable,
                                 uint32_t extraFlags, LPCTSTR caption, DbObjectClass childClass, int image);
    void insertFunctionParamFolders(HTREEITEM parent, ODBObject* functionNode);
    void formatNodeText(CString& text, ODBObject* element);
    void updateItem(HTREEITEM item);
    HTREEITEM parentItemForObject(CItemInfo* record);
    void matchRememberedPath(ODBObject* element, HTREEITEM& toSelect, HTREEITEM item);
    HTREEITEM findItemByObjectId(uint32_t id, HTREEITEM start = TVI_ROOT, int kind = 1);
    HTREEITEM findItemByName(LPCTSTR shortName, DbObjectClass cls, HTREEITEM start = TVI_ROOT);
    HTREEITEM findItemByPath(LPCTSTR path, HTREEITEM start = TVI_ROOT, int kind = 1);
    HTREEITEM findItemByText(LPCTSTR text, HTREEITEM start = TVI_ROOT);
    HTREEITEM findItemForPathPrefix(const CString& path) override;
    int selectByPath(LPCTSTR path) override;
    bool showObjectAtPath(LPCTSTR shortName, DbObjectClass cls) override;
    void setItemObject(HTREEITEM item, ODBObject* element);
    void removeSameNamedSiblings(HTREEITEM item, ODBObject* element);
    void collectServicesOfRequest(ODBObject* request, std::vector<ODBObjectPtr>& services);
    static int stateImageIndex(int state);
    static int classImageIndex(DbObjectClass cls);
    void saveTreeState();
    void restoreTreeState();
    // The node of an element, or null.
    HTREEITEM itemOfObject(ODBObject* element) const;

    // ---- fills by location and layer content
    void insertLayerCategories(ODBObject* layer);
    void fillDiagLayer(ODBObject* layer);
    void refillLayerItems(ODBObject* layer);
    void refillDataDictionaryNode(ODBObject* layer);
    HTREEITEM insertLayerElement(CItemInfo* node, ODBObject* layer, int iconId, bool forceShow);
    HTREEITEM insertSortedObjectNode(CItemInfo* node, ODBObject* location);
    HTREEITEM insertObjectNode(CItemInfo* node, ODBObject* location);
    // The end of a fill: select the remembered node, enable the tree.
    void endFill(HTREEITEM toSelect);

    // ---- the location subtrees
    void fillFlash(ODBObject* flash);
    HTREEITEM insertFlashElement(CItemInfo* node, ODBObject* flash);
    void insertEcuMemFolders(HTREEITEM ecuMemItem, ODBObject* ecuMem);
    void fillEcuMem(ODBObject* ecuMem);
    void fillEcuConfig(ODBObject* ecuConfig);
    void fillConfigDataDictionary(ODBObject* ecuConfig);
    void insertConfigRecords(ODBObject* configData);
    HTREEITEM insertEcuConfigElement(CItemInfo* node, ODBObject* ecuConfig);
    void fillVehicleInfoSpec(ODBObject* vehicleInfoSpec);
    HTREEITEM insertVehicleInfoElement(CItemInfo* node, ODBObject* spec);
    void insertVehicleInfoFolders(HTREEITEM item, ODBObject* info);
    void fillVehicleInformation(ODBObject* info, HTREEITEM& toSelect);
    void fillComparamSpec(ODBObject* comparamSpec);
    void fillComparamSubset(ODBObject* subset);
    void fillPdx(ODBObject* catalog);
    void fillMultipleEcuJobSpec(ODBObject* jobSpec);
    void fillFunctionDictionary(ODBObject* dictionary);
    HTREEITEM insertFunctionDictionaryElement(CItemInfo* node, ODBObject* dictionary);
    void insertFunctionNodeSubtree(ODBObject* node, HTREEITEM& selected);
    void insertFunctionNodeParams(ODBObject* node);
    HTREEITEM insertNodeForNewObject(ODBObject* element, bool select);
    HTREEITEM insertNewUnitSpecElement(ODBObject* element, bool select);
    // The elements that are visible again when an overriding one goes; false for a kind without
    // a rule of its own.
    bool collectReexposedElements(ODBObject* element, const CString& caption, std::vector<ODBObjectPtr>& set);

    // ---- interaction
    void launchWizard();
    // The enabling of "Edit with Wizard" and "Delete data" for the selected node.
    bool canEditWithWizard();
    bool canDeleteData();
    // Ctrl+V: pastes when the database may be changed from here.
    bool pasteFromClipboard();

    // ---- ItemTreeOps
    bool hasWindow() const override { return GetSafeHwnd() != nullptr; }
    CItemInfo* getItemInfo(HTREEITEM item) const override;
    HTREEITEM getParentItem(HTREEITEM item) const override;
    void focusAndSelect(HTREEITEM item) override;
    CItemInfo* getSelectedRecord() const override;
    HTREEITEM getCaretItem() const override;
    void expandSelectedAndFirstChild() override;

    // ---- DbView
    void onLocationChanged(ODBObject* location) override;
    void onLocationChanging(ODBObject* oldLocation, ODBObject* newLocation) override;
    void onElementSelected(ODBObject* element) override;
    void onObjectChanged(ODBObject* object) override;
    void onObjectMoved(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;
    void onDatabaseClosing() override;
    // The open folders and selections: kept when this tree's frame goes, and taken by the next
    // tree over the same open database (a view switch shows again what the last frame showed).
    void keepTreeStateForNextFrame();
    void takeTreeStateOfLastFrame();

    // The document's hide-inherited-data flag, read by every fill of a tree over a document.
    bool hideInherited = false;
    // Browser mode of the document: the document is open read-only.
    bool browserMode = false;

    HTREEITEM categoryItems[kLastCategory - kFirstCategory + 1] = {};
    std::map<ODBObject*, HTREEITEM> objectToItem;
    CItemInfo* currentRecord = nullptr;
    CMapStringToPtr expandedByLocation;
    CMapStringToString selectedByLocation;
    CChildFrame* parentFrame = nullptr;
    CString lastSelectedText;
    // The element whose caption selectedByLocation holds: of several with that caption, the one
    // the author had selected is selected again. Only compared with the elements the tree shows.
    std::map<CString, const ODBObject*> selectedObjectByLocation;
    // Set while the tree holds what the last frame showed and has not been filled since.
    bool tookStateOfLastFrame = false;

protected:
    afx_msg void OnSelchanging(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSelchanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemExpanded(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDblclk(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSetFocusNotify(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnEditWithWizard();
    afx_msg void OnUpdateEditWithWizard(CCmdUI* ui);
    afx_msg void OnUpdateDeleteData(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM& category(int kind);
    HTREEITEM insertItem(CItemInfo* node, HTREEITEM parent, HTREEITEM after, const CString& text, int image);
    HTREEITEM findDepthFirst(HTREEITEM start, const std::function<bool(CItemInfo*)>& match);
    HTREEITEM folderBelow(ODBObject* owner, DbObjectClass cls, int skipFolders = 0);
    // Inserts a plain object node (sorted, icon 201) for each element under its folder.
    void insertIntoFolders(const std::vector<ODBObject*>& elements, HTREEITEM& toSelect, bool setNew = true);
    // A builder's loop: a node per element with the New bit through the inserter.
    void insertEach(const std::vector<ODBObject*>& elements, HTREEITEM& toSelect,
                    const std::function<HTREEITEM(CItemInfo*)>& inserter);
    void selectAsCaret(HTREEITEM item);
    // The element the pane shows for a selected node (an element, or the element of a folder
    // that has one); null for a category node.
    static ODBObject* shownElementOf(const CItemInfo* info);
    // Deletes a node with its children, its map entry and its record.
    void removeNode(HTREEITEM item);
    CString locationName() const;
    void refreshServiceIdUsers(ODBObject* parameterOwner);
    // Whether a node shows an element of another layer with the element's kind and short name.
    bool showsNameFromElsewhere(ODBObject* element, ODBObject* layer) const;
    // Layer states of the elements a fill is inserting, asked of the database once per kind.
    std::unordered_map<ODBObject*, int> m_stateCache;
    // While a reload refills the tree, its selection changes announce nothing: the element shown
    // stays shown where it still exists.
    bool m_reloading = false;
    // While the tree follows an element selected elsewhere, its selection change selects nothing
    // again: the element is being selected already, and two windows of one database would hand
    // a selection back and forth without end.
    bool m_following = false;
};

// The icon of a layer state (201 own ... 203 not visible, 102 any other).
int navStateIcon(int state);
// The short name of a named element, empty otherwise.
CString navShortName(ODBObject* object);
// "  [" + the short name of the layer that owns the element + "]", empty without one.
CString navOwnerSuffix(ODBObject* element);
// The class the navigators treat an object as: a kind (xsi:type) counts as its element's class.
DbObjectClass navClassOf(const ODBObject* object);
// The children of an object that are of class cls, in the order of its lists.
std::vector<ODBObject*> childrenOfClass(ODBObject* owner, DbObjectClass cls);
// The single child of class cls, or null.
ODBObject* childOfClass(ODBObject* owner, DbObjectClass cls);
