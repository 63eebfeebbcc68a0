// The tree of the ECU view: one base variant and the ECU variants derived from it, each as its
// task categories (functional units with their services, error memory, diagnostic data). It
// owns the records of its items and finds the items of an object through its index.
#pragma once

#include <unordered_map>
#include <vector>

#include "ecuview/EcuViewKinds.h"
#include "hub/DbView.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxdocview.h"
#include "platform/orvadb/omx.h"

class CKelEdiXDoc;

// The category items of one variant.
struct structVariantTreeItem {
    HTREEITEM functionalUnits = nullptr;
    HTREEITEM errorMemory = nullptr;
    HTREEITEM localDtcs = nullptr;   // only under the rule set that has DTC_MUX
    HTREEITEM dtcSets = nullptr;
    HTREEITEM envDataDescs = nullptr;
    HTREEITEM envDataObjects = nullptr;
    HTREEITEM diagnosticData = nullptr;
    HTREEITEM unused1 = nullptr, unused2 = nullptr;
    HTREEITEM unassigned = nullptr;
    HTREEITEM summary = nullptr;
};

class CEcuViewTreeView : public CTreeView, public DbView, public CECUViewTree {
    DECLARE_DYNCREATE(CEcuViewTreeView)
public:
    CEcuViewTreeView();
    ~CEcuViewTreeView() override;

    // ---- building
    bool initTreeStyleAndImages();
    void buildEcuRootItems(ODBObject* baseVariant) override;
    void buildTree(ODBObject* baseVariant) override;
    void insertVariantCategoryItems(HTREEITEM parent, ODBObject* variant);
    void insertEcuVariantItems(HTREEITEM variantsItem, OmxBaseVariantPtr baseVariant);
    void fillVariantItems(OmxDiagLayerPtr variant);
    void fillDtcMuxItems(OmxMuxPtr mux, const structVariantTreeItem& items, OmxDiagLayerPtr variant);
    void insertMuxCaseDtcDops(ODBObject* muxCase, const structVariantTreeItem& items, OmxDiagLayerPtr variant);
    void insertTablesBySid(HTREEITEM group, std::vector<OmxTablePtr>& tables, OmxDiagLayerPtr variant);
    // Inserts one element item (the tree takes the record; freed when nothing is inserted).
    HTREEITEM insertTreeItem(CItemInfo* record, ODBObject* layer, HTREEITEM parent, int iconId, bool force);
    static int getClassIconId(DbObjectClass cls);
    static int getStateIconId(int state);
    // Removes the ECU variants of "Variants" with their variant-map entries and inserts and
    // fills those of the tree's own base variant again.
    void reinsertEcuVariants();
    // Shows a new element under its parent items; with select, the last item inserted is selected.
    void insertObjectItems(ODBObject* object, bool select);

    // ---- removal
    void clearTree(bool all = true) override;
    void deleteChildItems(HTREEITEM item);

    // ---- index and paths
    void addObjectItem(ODBObject* object, HTREEITEM item);
    const std::vector<HTREEITEM>* objectItems(ODBObject* object) const;
    void removeObjectItems(ODBObject* object);
    void removeObjectItem(ODBObject* object, HTREEITEM item);
    CString getItemPathText(HTREEITEM item) const;
    CString getItemPathText() override { return getItemPathText(GetTreeCtrl().GetSelectedItem()); }
    void matchSavedPath(HTREEITEM& match, HTREEITEM item) const;
    void collectParentItems(ODBObject* object, std::vector<HTREEITEM>& items) const;

    // ---- accessors
    OmxBaseVariant* getBaseVariant() const;
    OmxEcuVariantPtr getEcuVariantAt(int index) const;
    size_t getEcuVariantCount() const { return m_ecuVariants.size(); }
    CItemInfo* getItemInfo(HTREEITEM item) const;
    CItemInfo* getSelectionRecord() const { return m_selectionRecord; }
    HTREEITEM getRootItem() const { return m_rootItem; }
    HTREEITEM getVariantsItem() const { return m_variantsItem; }
    const structVariantTreeItem* variantItems(ODBObject* variant) const;
    CKelEdiXDoc* getDocument() const;

    // ---- selection, paths and wizards
    bool selectByPath(LPCTSTR path) override;
    bool selectVariantByPath(LPCTSTR path);
    HTREEITEM findItemByPathText(const CString& text, HTREEITEM start) const;
    HTREEITEM findVariantItem(const CString& shortName) const;
    HTREEITEM findItemByKind(HTREEITEM start, uint32_t kind) const;
    void setLocationFromItem(CItemInfo* record, HTREEITEM item);
    void takeFocus() override;
    void launchWizardForSelection();
    // Whether the record may be edited in its wizard: its flag, or an inherited service of one
    // of the identifiers the rule set lets the service wizard open.
    static bool qualifiesForWizard(const CItemInfo& record);
    bool m_doubleClick = false;

    // ---- change events
    void refreshItem(HTREEITEM item);
    void rebuildKeepingPlace();
    void onLocationChanged(ODBObject* location) override;
    void onObjectChanged(ODBObject* object) override;
    // A new short name: the object's items show it as a change does.
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    void onObjectMoved(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;
    void onDatabaseClosing() override;

protected:
    afx_msg void OnSelChanged(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnSelChanging(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemExpanded(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnItemDoubleClick(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnEditWithWizard();
    afx_msg void OnUpdateEditWithWizard(CCmdUI* cmdUI);
    afx_msg void OnUpdateDeleteData(CCmdUI* cmdUI);
    afx_msg void OnHideInheritedData();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM insertItem(CItemInfo* record, const CString& text, int iconId, HTREEITEM parent, HTREEITEM after);
    HTREEITEM insertCategory(HTREEITEM parent, HTREEITEM after, uint32_t kind, DbObjectClass childClass,
                             ODBObject* object, uint32_t flags, const CString& text, int iconId, HTREEITEM& match);
    // The object of the nearest item from item upwards that is a diag layer, or null.
    ODBObject* layerOfItem(HTREEITEM item) const;
    void rebuildEnvDataDescChildren(ODBObject* description);
    // Whether the table's SEMANTIC or names now file it elsewhere than its items stand (an item
    // missing where a group should show it counts).
    bool tableMisplaced(ODBObject* table) const;
    void selectMatch(HTREEITEM match);
    bool isHideInherited() const;

    std::unordered_map<ODBObject*, std::vector<HTREEITEM>> m_objectItems;
    std::unordered_map<ODBObject*, structVariantTreeItem> m_variantMap;
    std::vector<OmxEcuVariantPtr> m_ecuVariants;
    HTREEITEM m_rootItem = nullptr;
    HTREEITEM m_variantsItem = nullptr;
    HTREEITEM m_selectedItem = nullptr;
    CItemInfo* m_selectionRecord = nullptr;
    bool m_clearing = false;   // items go: their selection announces nothing
};

// Environment data that an environment data description lists: its own, then its references.
std::vector<ODBObjectPtr> listedEnvDatas(ODBObject* description);
