// What the hub and the panes call of the two navigator trees of the Expert-View and of its
// child frame, and of the ECU view's frame and tree. The views (CLocationTree, CItemTree)
// implement these operations; the hub and its tests know only these.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"
#include "platform/orvadb/types.h"

class CCmdUI;
class CItemInfo;

// The Category Navigator's operations.
class LocationTreeOps {
public:
    virtual ~LocationTreeOps() = default;
    // True when the location the path names was selected (false for null or no ">").
    virtual bool selectByPath(LPCTSTR path, bool edit) = 0;
    // First object node in tree order whose object has that short name; null start: the root.
    virtual HTREEITEM findItemByShortName(LPCTSTR text, HTREEITEM start = nullptr) = 0;
    virtual CItemInfo* getItemInfo(HTREEITEM item) const = 0;
    // Empties the tree (with true also its root items) and inserts the root and category nodes.
    virtual void clearTree(bool all) {}
    virtual void buildRootItems() {}
    // The record of the selected item, or null.
    virtual CItemInfo* getSelectedRecord() const { return nullptr; }
};

// The Data Navigator's operations.
class ItemTreeOps {
public:
    virtual ~ItemTreeOps() = default;
    // 1 when an item was selected, 0 when nothing is left to try.
    virtual int selectByPath(LPCTSTR path) = 0;
    virtual bool showObjectAtPath(LPCTSTR path, DbObjectClass cls) = 0;
    virtual bool hasWindow() const = 0;
    virtual CItemInfo* getItemInfo(HTREEITEM item) const = 0;
    virtual HTREEITEM getParentItem(HTREEITEM item) const = 0;
    // The node whose element path best matches the text, or null.
    virtual HTREEITEM findItemForPathPrefix(const CString& path) = 0;
    // Takes the keyboard focus and selects the item as the caret (TVM_SELECTITEM, TVGN_CARET).
    virtual void focusAndSelect(HTREEITEM item) = 0;
    // The record of the selected item, or null.
    virtual CItemInfo* getSelectedRecord() const { return nullptr; }
    // The selected item (the caret), or null.
    virtual HTREEITEM getCaretItem() const { return nullptr; }
    // After a paste into a data dictionary: its child items go (with all, category nodes too)
    // and the layer's data dictionary content is inserted again.
    virtual void deleteChildItems(HTREEITEM item, bool all) {}
    virtual void refillDataDictionaryNode(ODBObject* layer) {}
    virtual void refillLayerItems(ODBObject* layer) {}
    // Opens the selected item and its first child (New on a page whose new rows the tree shows).
    virtual void expandSelectedAndFirstChild() {}
};

// The Expert-View child frame (built on the MDI child frame of the window layer).
class CChildFrame {
public:
    // Every output view forgets the frame as it goes.
    virtual ~CChildFrame();
    virtual ItemTreeOps* getItemTree() = 0;
    virtual LocationTreeOps* getLocationTree() = 0;
    // Whether the page shown in the property pane took the path (it can select sub-elements).
    virtual bool selectInPropertyPage(const CString& path) = 0;
    // Activates the frame as MDI child, keeping a maximised state.
    virtual void bringToFront() = 0;
    // Adds a back/forward history entry: by the Data Navigator's caption or by the element.
    virtual void recordNavigationHistory(bool byCaption) {}
    // The frame's context menu of the focused pane at a screen point.
    virtual void showContextMenu(POINT point) {}
    // The frame's Cut for the focused pane (for a list: copy, then delete).
    virtual void cutSelection() {}
    // Enables the command only while the database is writable and not in browser mode.
    virtual void enableIfEditable(CCmdUI* cmdUI) {}
    // The left side of a comparison, set by a list's "Select left side to compare".
    virtual bool hasCompareLeftSide() const { return static_cast<bool>(m_compareLeftSide); }
    virtual void setCompareLeftSide(ODBObject* object) { m_compareLeftSide = object; }
    ODBObjectPtr getCompareLeftSide() const { return m_compareLeftSide; }
    // Compares the stored left side with the selected element through the external compare tool.
    virtual void OnSelectObjectToCompareTo() {}

protected:
    ODBObjectPtr m_compareLeftSide;
};

// The navigation tree of the ECU view.
class CECUViewTree {
public:
    virtual ~CECUViewTree() = default;
    // True when the item named by a path starting with "<EcuVariant" or "<BaseVariant" was
    // selected; false also for a null path.
    virtual bool selectByPath(LPCTSTR path) = 0;
    virtual void takeFocus() = 0;
    // The texts of the items from the root to the current one, joined with "<::>".
    virtual CString getItemPathText() { return CString(); }
    virtual void clearTree(bool all) {}
    // Inserts the root items of a base variant; buildTree then fills the categories of it and
    // its ECU variants, selecting the item of the ECU-view path.
    virtual void buildEcuRootItems(ODBObject* baseVariant) {}
    virtual void buildTree(ODBObject* baseVariant) {}
};

// The ECU-view frame.
class CECUViewFrame {
public:
    // Every output view forgets the frame as it goes.
    virtual ~CECUViewFrame();
    virtual CECUViewTree* getTree() = 0;
    // The object the frame shows (a base or ECU variant), or null.
    virtual ODBObject* getShownObject() { return nullptr; }
    // Whether the page pane already shows the element a path names. No page keeps such a
    // binding, so the answer is false and the output area's navigation goes on.
    virtual bool isPageShowing(const CString& path) const { return false; }
};
