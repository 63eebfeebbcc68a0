// A report list that shows a tree in its first column and editable values in the others. The
// control keeps the tree itself and inserts rows only for shown items: expanding an item adds
// its children's rows below it, collapsing removes the rows of its subtree.
#pragma once

#include "hub/ItemInfo.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxgdi.h"

// The tree list's in-place text edit: deletes itself with its window and reports the end of
// editing to its list's parent as LVN_ENDLABELEDIT (null text when Escape was pressed).
class CListEditCtrl : public CEdit {
    DECLARE_DYNAMIC(CListEditCtrl)
public:
    CListEditCtrl(int row, int column, const CString& text);
    BOOL PreTranslateMessage(MSG* msg) override;
    int getRow() const { return m_row; }
    int getColumn() const { return m_column; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnKillFocus(CWnd* newWindow);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    void PostNcDestroy() override { delete this; }

    int m_row;
    int m_column;
    CString m_startText;
    bool m_escape = false;

    DECLARE_MESSAGE_MAP()
};

class CEditableTreeCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CEditableTreeCtrl)
public:
    class CTreeItem : public CObject {
    public:
        ~CTreeItem() override;
        CObList children;
        CTreeItem* parent = nullptr;
        CItemInfo* record = nullptr;
        int collapsed = 0;
        int unused = -1;
        int row = -1;
        int level = 1;
        int childHint = -1;
        bool hasChildren() const { return !children.IsEmpty() || childHint != -1; }
    };

    static constexpr UINT kCaptionEditId = 4659;
    static constexpr UINT kCellEditId = 4660;

    CEditableTreeCtrl();
    ~CEditableTreeCtrl() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // ---- the tree
    CTreeItem* insertRootItem(CItemInfo* record);
    CTreeItem* insertItem(CTreeItem* parent, CItemInfo* record, bool show);
    void deleteItem(CTreeItem* item, int row);
    void deleteAllItems();
    void expandAll(CTreeItem* item, int& lastRow);
    int selectItem(CTreeItem* item);
    int getItemRow(CTreeItem* item) const;
    CTreeItem* getRootItem(int index) const;
    bool isRootItem(const CTreeItem* item) const;
    CTreeItem* getParentItem(const CTreeItem* item) const { return item ? item->parent : nullptr; }
    POSITION getFirstChildPosition(CTreeItem* item) const { return item->children.GetHeadPosition(); }
    CTreeItem* getNextChild(CTreeItem* item, POSITION& pos) const;
    CTreeItem* getChildAt(CTreeItem* item, POSITION pos) const;
    int getChildCount(const CTreeItem* item) const { return static_cast<int>(item->children.GetCount()); }
    CItemInfo* getItemData(const CTreeItem* item) const { return item->record; }
    void setItemData(CTreeItem* item, CItemInfo* record) { item->record = record; }
    int countItems() const;
    int getSelectedRow() const;
    CTreeItem* getRowItem(int row) const;
    int getRowMark() const { return m_rowMark; }
    void setRowMark(int mark) { m_rowMark = mark; }
    int getCurrentColumn() const { return m_currentColumn; }
    void setIconSize(int width, int height) {
        m_iconWidth = width;
        m_iconHeight = height;
    }

    // Expands or collapses one item at its row; the last row inserted.
    int expandItem(CTreeItem* item, int row);
    void collapseItem(CTreeItem* item);
    void ensureColumnVisible(int column);
    // The column shown at a display position (the header's order), -1 outside the columns.
    int columnAtPosition(int position) const;
    void editSubItem(int row, int column);
    // The rectangle of the item's expand button, in client coordinates.
    CRect buttonRect(const CTreeItem* item, const CRect& rowBounds) const;
    // The text cut from the end, with "...", so that it fits the width with the margin.
    CString makeShortString(CDC* dc, const CString& text, int width, int margin) const;

    // ---- hooks
    virtual bool hookQuery() { return false; }
    virtual int getItemImage(CTreeItem* item) { return 0; }
    virtual void setCellText(CTreeItem* item, LVITEM* listItem);
    virtual void beginCellEdit(UINT flags, CPoint point, const LVHITTESTINFO& hit);
    virtual bool canExpand(CTreeItem* item, int row) { return true; }
    virtual void onExpanded(CTreeItem* item, int row) {}
    virtual bool canCollapse(CTreeItem* item) { return true; }
    virtual void onCollapsed(CTreeItem* item) {}
    virtual bool canExpandAll(CTreeItem* item, int row) { return true; }
    virtual bool canCollapseByKey(CTreeItem* item, int row) { return true; }
    virtual bool canExpandByKey(CTreeItem* item, int row) { return true; }
    virtual bool isReadOnly() { return false; }
    virtual bool acceptHit(const LVHITTESTINFO& hit) { return true; }
    virtual void onEndLabelEdit(NMHDR* notify, LRESULT* result);
    virtual void onItemChanged(NMHDR* notify, LRESULT* result) { *result = 0; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void MeasureItem(LPMEASUREITEMSTRUCT measure);
    afx_msg void onDblClick(NMHDR* notify, LRESULT* result);
    afx_msg void onKeyDown(NMHDR* notify, LRESULT* result);
    afx_msg void onEndLabelEditNotify(NMHDR* notify, LRESULT* result) { onEndLabelEdit(notify, result); }
    afx_msg void onItemChangedNotify(NMHDR* notify, LRESULT* result) { onItemChanged(notify, result); }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    // The last column takes the room the others leave, never less than it was set up with.
    afx_msg void OnSize(UINT type, int cx, int cy);

    // 0 when the click expanded or collapsed, else 1.
    int handleTreeClick(CPoint point, const LVHITTESTINFO& hit);
    int toggleByButton(CTreeItem* item, int row);
    void insertRow(int row, CTreeItem* item);
    void renumber();
    void drawTreeLines(CDC* dc, CTreeItem* item, const CRect& bounds);
    int column0Width() const { return GetColumnWidth(0); }
    int columnCount() const;

    int m_iconWidth = 0;
    int m_iconHeight = 0;
    CPtrList m_roots;
    int m_currentColumn = 0;
    CPen m_linePen;
    CPen m_boxPen;
    CPen m_signPen;
    CBrush m_boxBrush;
    CImageList* m_imageList = nullptr;
    int m_rowMark = 0;
    int m_lastColumnSetUp = -1;

    DECLARE_MESSAGE_MAP()
};
