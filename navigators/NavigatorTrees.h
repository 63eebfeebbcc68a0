// What the hub calls of the two navigator trees of the Expert-View and of its child frame,
// and of the ECU view's frame and tree.
// The trees and the frame are built on the tree view and MDI child classes of the window
// layer; these are the operations they keep.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/win32/windef.h"
#include "platform/orvadb/types.h"

class CItemInfo;

// The Category Navigator.
class CLocationTree {
public:
    virtual ~CLocationTree() = default;
    // 1 when the location named by the path's first segment was selected.
    virtual int selectByPath(const CString& path, bool edit) = 0;
    // First item in tree order whose record's object has that short name; null: the root.
    virtual HTREEITEM findItemByShortName(const CString& text, HTREEITEM start = nullptr) = 0;
    virtual CItemInfo* getItemInfo(HTREEITEM item) const = 0;
    // Empties the tree (with true also its root items) and inserts the root and category nodes.
    virtual void clearTree(bool all) {}
    virtual void buildRootItems() {}
};

// The Data Navigator.
class CItemTree {
public:
    virtual ~CItemTree() = default;
    // 1 when an item was selected, 0 when nothing is left to try.
    virtual int selectByPath(const CString& path) = 0;
    virtual bool showObjectAtPath(const CString& path, DbObjectClass cls) = 0;
    virtual bool hasWindow() const = 0;
    virtual CItemInfo* getItemInfo(HTREEITEM item) const = 0;
    virtual HTREEITEM getParentItem(HTREEITEM item) const = 0;
    // The node whose element path best matches the text, or null.
    virtual HTREEITEM findItemForPathPrefix(const CString& path) = 0;
    // Takes the keyboard focus and selects the item as the caret (TVM_SELECTITEM, TVGN_CARET).
    virtual void focusAndSelect(HTREEITEM item) = 0;
};

// The Expert-View child frame.
class CChildFrame {
public:
    virtual ~CChildFrame() = default;
    virtual CItemTree* getItemTree() = 0;
    virtual CLocationTree* getLocationTree() = 0;
    virtual void selectInPropertyPage(const CString& path) = 0;
    // Activates the frame as MDI child, keeping a maximised state.
    virtual void bringToFront() = 0;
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
    // Inserts the root items of a base variant and builds its categories.
    virtual void buildEcuRootItems(ODBObject* baseVariant) {}
};

// The ECU-view frame.
class CECUViewFrame {
public:
    virtual ~CECUViewFrame() = default;
    virtual CECUViewTree* getTree() = 0;
    // The object the frame shows (a base or ECU variant), or null.
    virtual ODBObject* getShownObject() { return nullptr; }
};
