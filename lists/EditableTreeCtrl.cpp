/*
 * Shows a tree of records as rows of an owner-drawn report list and lets the user edit cells in
 * place. The tree items are the full data, and the list holds a row just for items whose ancestors
 * are expanded, each row carrying its item pointer. Expanding and collapsing insert and delete
 * rows, after which the row numbers stored in the items are refreshed for line drawing. Clicks and
 * keys either toggle a branch or open a small edit over a cell. Losing focus makes that edit send
 * its text as an end-label-edit notification, from which the record and the row are updated.
 */
#include "lists/EditableTreeCtrl.h"

#include <algorithm>

#include "platform/mfc/afxmsg.h"

// ---------------------------------------------------------------- the in-place edit

IMPLEMENT_DYNAMIC(CListEditCtrl, CEdit)

BEGIN_MESSAGE_MAP(CListEditCtrl, CEdit)
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CListEditCtrl::CListEditCtrl(int row, int column, const CString& text) : m_row(row), m_column(column), m_startText(text) {}

int CListEditCtrl::OnCreate(LPCREATESTRUCT create) {
    if (CEdit::OnCreate(create) == -1) return -1;
    if (CWnd* list = GetParent()) SetFont(list->GetFont());
    SetWindowText(m_startText);
    SetFocus();
    // Puts the caret at the start with nothing selected, so the first key typed inserts text and
    // does not replace the old value.
    SetSel(0, 0);
    return 0;
}

// Enter, Escape, Delete and keys pressed with Ctrl go straight to the edit. Returning TRUE ends
// the pre-translation there, so neither the list's own Enter handling nor a dialog's default and
// cancel buttons get the key first.
BOOL CListEditCtrl::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_DELETE || GetKeyState(VK_CONTROL) < 0)) {
        ::TranslateMessage(msg);
        ::DispatchMessage(msg);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

void CListEditCtrl::OnChar(UINT character, UINT repeat, UINT flags) {
    if (character == VK_ESCAPE || character == VK_RETURN) {
        if (character == VK_ESCAPE) m_escape = true;
        // Giving the focus to the list is what ends the edit: it runs OnKillFocus, which sends the
        // result and destroys this window. So m_escape has to be set before, and nothing may use
        // the window afterwards.
        if (CWnd* list = GetParent()) list->SetFocus();
        return;
    }
    // The base class inserts the character first, so the text measured below already contains it.
    CEdit::OnChar(character, repeat, flags);
    CWnd* list = GetParent();
    if (!list) return;
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(list->GetFont());
    // Five pixels are added to the text width as slack. With text 95 wide the edit needs 100; an
    // edit 80 wide grows to 100, or up to the list's right client edge if that comes first. It
    // grows but does not shrink when text is removed.
    const int width = dc.GetTextExtent(text).cx + 5;
    dc.SelectObject(old);
    CRect rect, listClient;
    GetWindowRect(&rect);
    // MoveWindow takes a child's position in the parent's client coordinates, while GetWindowRect
    // delivers screen coordinates.
    list->ScreenToClient(&rect);
    list->GetClientRect(&listClient);
    if (rect.Width() < width) {
        rect.right = std::min(rect.left + width, listClient.right);
        MoveWindow(&rect);
    }
}

// Ends the edit on any loss of focus, be it Enter, Escape or a click elsewhere. The result goes to
// the list's parent in the form the list itself would use, with the list as sender, so that MFC
// can reflect it back to the list's LVN_ENDLABELEDIT entry.
void CListEditCtrl::OnKillFocus(CWnd* newWindow) {
    CEdit::OnKillFocus(newWindow);
    CString text;
    GetWindowText(text);
    CWnd* list = GetParent();
    CWnd* owner = list ? list->GetParent() : nullptr;
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = list ? list->GetSafeHwnd() : nullptr;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_row;
    info.item.iSubItem = m_column;
    // A null text means the edit was cancelled, and onEndLabelEdit then leaves the cell as it was.
    // An empty but non-null text is a real value and clears the cell.
    info.item.pszText = m_escape ? nullptr : const_cast<LPTSTR>(text.GetString());
    info.item.cchTextMax = m_escape ? 0 : text.GetLength();
    // The handle is kept in a local because handling the notification may already destroy the
    // window; the check below then works without touching the object.
    const HWND self = GetSafeHwnd();
    if (owner) owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    if (::IsWindow(self)) DestroyWindow();
}

// ---------------------------------------------------------------- the tree items

IMPLEMENT_DYNAMIC(CEditableTreeCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CEditableTreeCtrl, CListCtrl)
    ON_WM_MEASUREITEM_REFLECT()
    ON_NOTIFY_REFLECT(NM_DBLCLK, onDblClick)
    ON_NOTIFY_REFLECT(LVN_KEYDOWN, onKeyDown)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, onEndLabelEditNotify)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, onItemChangedNotify)
    ON_WM_LBUTTONDOWN()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
END_MESSAGE_MAP()

void CEditableTreeCtrl::OnSize(UINT type, int cx, int cy) {
    // Stretches the last column over the space the others leave, but not below the width it had
    // when first seen here. With others totalling 300 and a first width of 80, a client width of
    // 500 gives 200, and one of 350 gives 80, not 50. With fewer than two columns nothing is
    // changed.
    CListCtrl::OnSize(type, cx, cy);
    const int last = columnCount() - 1;
    if (last < 1) return;
    if (m_lastColumnSetUp < 0) m_lastColumnSetUp = GetColumnWidth(last);
    CRect client;
    GetClientRect(&client);
    int others = 0;
    for (int i = 0; i < last; ++i) others += GetColumnWidth(i);
    SetColumnWidth(last, std::max(m_lastColumnSetUp, static_cast<int>(client.Width()) - others));
}

// Frees the whole subtree: each child's record goes first, then the child, whose own destructor
// does the same one level down. The item's own record is not freed here, so whoever deletes an
// item must delete its record too.
CEditableTreeCtrl::CTreeItem::~CTreeItem() {
    for (POSITION p = children.GetHeadPosition(); p;) {
        auto* child = static_cast<CTreeItem*>(children.GetNext(p));
        delete child->record;
        child->record = nullptr;
        delete child;
    }
    children.RemoveAll();
}

CEditableTreeCtrl::CEditableTreeCtrl() {
    // The pens and the brush are created once and live as long as the control, since drawTreeLines
    // needs them for row after row.
    m_linePen.CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    m_boxPen.CreatePen(PS_SOLID, 1, RGB(0xC6, 0xC6, 0xC6));
    m_signPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_boxBrush.CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
}

// Frees the tree alone and does not touch list rows. Only the roots' records need deleting here;
// the item destructor takes care of those below.
CEditableTreeCtrl::~CEditableTreeCtrl() {
    for (POSITION p = m_roots.GetHeadPosition(); p;) {
        auto* root = static_cast<CTreeItem*>(m_roots.GetNext(p));
        delete root->record;
        delete root;
    }
    m_roots.RemoveAll();
}

BOOL CEditableTreeCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // Single selection lets getSelectedRow stand for the one selected row. Fixed owner drawing
    // routes painting to DrawItem, and shared image lists are not destroyed along with the
    // control.
    cs.style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
    return CListCtrl::PreCreateWindow(cs);
}

int CEditableTreeCtrl::columnCount() const {
    CHeaderCtrl* header = GetHeaderCtrl();
    return header ? header->GetItemCount() : 1;
}

// Adds the list row for an item that is already in the tree. It does not renumber, so callers that
// insert several rows do that once at the end.
void CEditableTreeCtrl::insertRow(int row, CTreeItem* item) {
    LVITEM lv{};
    lv.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT;
    lv.iItem = row;
    lv.pszText = const_cast<LPTSTR>(item->record->getText().GetString());
    // This pointer is how getRowItem gets from a row back to its item, so a row must be deleted
    // before its item is freed.
    lv.lParam = reinterpret_cast<LPARAM>(item);
    lv.iIndent = item->level;
    const int inserted = InsertItem(&lv);
    for (int i = 0; i < item->record->getSubItemCount(); ++i) {
        CString text;
        item->record->getSubItemText(text, i);
        // Column 0 shows the record's main text, which shifts the rest by one: the record's
        // sub-item 0 stands in list column 1.
        SetItemText(inserted, i + 1, text);
    }
}

// Item row numbers are right only for shown items; a hidden item keeps its old one. Call this
// after any insertion or deletion of rows, because drawTreeLines compares these numbers to find
// out which branches go on below a row.
void CEditableTreeCtrl::renumber() {
    const int rows = GetItemCount();
    for (int r = 0; r < rows; ++r)
        if (CTreeItem* item = getRowItem(r)) item->row = r;
}

// The control takes ownership of the record and deletes it with the item; a null record is
// replaced by a default one. Roots have level 1, which leaves one icon width to the left for the
// expand button.
CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::insertRootItem(CItemInfo* record) {
    auto* item = new CTreeItem;
    item->record = record ? record : new CItemInfo;
    item->level = 1;
    m_roots.AddTail(item);
    insertRow(GetItemCount(), item);
    renumber();
    return item;
}

// Appends a child as the parent's last one and takes over its record. A row appears only if the
// parent itself has a row and is expanded; otherwise just the tree changes, and expandItem creates
// the row later.
CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::insertItem(CTreeItem* parent, CItemInfo* record, bool show) {
    if (!parent) return nullptr;
    auto* item = new CTreeItem;
    item->record = record ? record : new CItemInfo;
    item->parent = parent;
    item->level = parent->level + 1;
    parent->children.AddTail(item);
    if (!show) {
        // Marking the parent collapsed makes its button show a plus and lets expandItem insert the
        // children when asked.
        parent->collapsed = 1;
        return item;
    }
    const int parentRow = getItemRow(parent);
    if (parentRow >= 0 && !parent->collapsed) {
        // Below the parent's shown subtree, which ends before the next row of its level or higher.
        int row = parentRow + 1;
        // With the parent in row 2 at level 1 and rows 3, 4 and 5 at levels 2, 3 and 1, the loop
        // stops at 5 and the new row goes there.
        const int rows = GetItemCount();
        while (row < rows && getRowItem(row) && getRowItem(row)->level > parent->level) ++row;
        insertRow(row, item);
        renumber();
    }
    return item;
}

// Finds the row by walking the tree in display order and counting the shown items before the one
// sought, without relying on the stored row number. The result is -1 for null, for an item not in
// the tree and for one under a collapsed ancestor.
int CEditableTreeCtrl::getItemRow(CTreeItem* item) const {
    if (!item) return -1;
    int row = 0;
    bool found = false;
    auto walk = [&](auto&& self, CTreeItem* node) -> void {
        if (found) return;
        if (node == item) {
            found = true;
            return;
        }
        // Counted only after the comparison, so a match leaves the number of items before it,
        // which is the zero-based row.
        ++row;
        if (node->collapsed) return;
        for (POSITION p = node->children.GetHeadPosition(); p && !found;)
            self(self, static_cast<CTreeItem*>(node->children.GetNext(p)));
    };
    for (POSITION p = m_roots.GetHeadPosition(); p && !found;) walk(walk, static_cast<CTreeItem*>(m_roots.GetNext(p)));
    if (!found) return -1;
    // Hidden: an ancestor is collapsed.
    for (CTreeItem* a = item->parent; a; a = a->parent)
        if (a->collapsed) return -1;
    return row;
}

// Shows one level of children below the given row, which must be the item's current row. It
// returns the row of the last child inserted: an item in row 3 with two children fills rows 4 and
// 5 and yields 5. Without children, or if already expanded, it returns the row unchanged.
int CEditableTreeCtrl::expandItem(CTreeItem* item, int row) {
    if (!item->hasChildren() || !item->collapsed) {
        renumber();
        return row;
    }
    LVITEM lv{};
    lv.mask = LVIF_INDENT;
    lv.iItem = row;
    lv.iIndent = item->level;
    SetItem(&lv);
    item->collapsed = 0;
    int last = row;
    for (POSITION p = item->children.GetHeadPosition(); p;) {
        // The flag has to match the list: the child's own children get no rows here, so the child
        // must count as collapsed.
        auto* child = static_cast<CTreeItem*>(item->children.GetNext(p));
        // Grandchildren stay hidden.
        if (child->hasChildren()) child->collapsed = 1;
        insertRow(++last, child);
    }
    renumber();
    return last;
}

// Removes the rows of all shown descendants and marks every removed branch as collapsed, so that
// expanding again shows just one level. The items themselves stay in the tree.
void CEditableTreeCtrl::collapseItem(CTreeItem* item) {
    if (!item->hasChildren()) return;
    SetRedraw(FALSE);
    const int row = getItemRow(item);
    if (!item->collapsed && row >= 0) {
        // Each child in turn stands right below its parent's row once the ones before it are gone.
        auto removeShown = [&](auto&& self, CTreeItem* node, int nodeRow) -> void {
            for (POSITION p = node->children.GetHeadPosition(); p;) {
                auto* child = static_cast<CTreeItem*>(node->children.GetNext(p));
                // The child's own rows go first, while its flag still says they are shown. Take an
                // item in row 3 with A in 4, A1 in 5 and B in 6: the recursion deletes row 5, then
                // row 4 goes, B moves up to 4 and is deleted in the next turn.
                if (!child->collapsed) self(self, child, nodeRow + 1);
                if (child->hasChildren()) child->collapsed = 1;
                DeleteItem(nodeRow + 1);
            }
        };
        removeShown(removeShown, item, row);
    }
    item->collapsed = 1;
    renumber();
    SetRedraw(TRUE);
}

// Works from the top down, because a child gets a row, and with it a valid getItemRow, only once
// its parent is expanded. lastRow goes in with a starting row and comes out as the largest row any
// expandItem call returned.
void CEditableTreeCtrl::expandAll(CTreeItem* item, int& lastRow) {
    if (item->hasChildren()) {
        const int row = getItemRow(item);
        if (row >= 0) lastRow = std::max(lastRow, expandItem(item, row));
    }
    for (POSITION p = item->children.GetHeadPosition(); p;) expandAll(static_cast<CTreeItem*>(item->children.GetNext(p)), lastRow);
}

int CEditableTreeCtrl::selectItem(CTreeItem* item) {
    if (!item) return -1;
    if (isRootItem(item)) {
        SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return 0;
    }
    CWaitCursor wait;
    SetRedraw(FALSE);
    std::vector<CTreeItem*> ancestors;
    for (CTreeItem* a = item->parent; a; a = a->parent) ancestors.push_back(a);
    // The ancestors were collected from the parent upwards but must be expanded from the root
    // down, as each one gets its row only when the one above it opens.
    std::reverse(ancestors.begin(), ancestors.end());
    for (CTreeItem* a : ancestors) {
        const int row = getItemRow(a);
        if (row >= 0 && a->collapsed) expandItem(a, row);
    }
    // Looked up only now, since the expansions above have moved rows and may just have created
    // this one.
    const int row = getItemRow(item);
    if (row >= 0) SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetRedraw(TRUE);
    if (row >= 0) EnsureVisible(row, FALSE);
    return row;
}

// Removes an item with its whole subtree and frees the records. For a shown item the row must be
// its current one, because list rows are deleted only when row and item match; for a hidden item
// pass -1. The pointer is invalid afterwards.
void CEditableTreeCtrl::deleteItem(CTreeItem* item, int row) {
    if (!item) return;
    SetRedraw(FALSE);
    if (row >= 0 && row < GetItemCount() && getRowItem(row) == item) {
        DeleteItem(row);
        while (row < GetItemCount() && getRowItem(row) && getRowItem(row)->level > item->level) DeleteItem(row);
    }
    // The item is unlinked before it is freed, so neither the parent's child list nor the root
    // list is left with a dangling pointer.
    if (item->parent) {
        if (POSITION p = item->parent->children.Find(item)) item->parent->children.RemoveAt(p);
    } else if (POSITION p = m_roots.Find(item)) {
        m_roots.RemoveAt(p);
    }
    // The item destructor frees the descendants and their records but not this record, so it is
    // deleted here.
    delete item->record;
    delete item;
    renumber();
    SetRedraw(TRUE);
    Invalidate();
}

// Always deletes the first root with row 0, which is its row because the list starts with it; once
// its subtree is gone, the next root has moved up to row 0.
void CEditableTreeCtrl::deleteAllItems() {
    while (!m_roots.IsEmpty()) deleteItem(static_cast<CTreeItem*>(m_roots.GetHead()), 0);
    DeleteAllItems();
}

// Returns null when the index is outside the root list.
CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::getRootItem(int index) const {
    POSITION p = m_roots.FindIndex(index);
    return p ? static_cast<CTreeItem*>(m_roots.GetAt(p)) : nullptr;
}

bool CEditableTreeCtrl::isRootItem(const CTreeItem* item) const {
    return m_roots.Find(const_cast<CTreeItem*>(item)) != nullptr;
}

// Returns the child at pos and moves pos on to the next, or to null after the last one. pos must
// not be null on entry.
CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::getNextChild(CTreeItem* item, POSITION& pos) const {
    return static_cast<CTreeItem*>(item->children.GetNext(pos));
}

CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::getChildAt(CTreeItem* item, POSITION pos) const {
    return static_cast<CTreeItem*>(item->children.GetAt(pos));
}

// Counts every item in the tree, hidden ones included, so the result can exceed the number of list
// rows.
int CEditableTreeCtrl::countItems() const {
    auto count = [](auto&& self, const CTreeItem* node) -> int {
        int n = 1;
        for (POSITION p = node->children.GetHeadPosition(); p;)
            n += self(self, static_cast<const CTreeItem*>(node->children.GetNext(p)));
        return n;
    };
    int total = 0;
    for (POSITION p = m_roots.GetHeadPosition(); p;) total += count(count, static_cast<CTreeItem*>(m_roots.GetNext(p)));
    return total;
}

int CEditableTreeCtrl::getSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }

// Returns null for a row out of range. Callers use this to pass on the -1 that getSelectedRow
// gives when nothing is selected.
CEditableTreeCtrl::CTreeItem* CEditableTreeCtrl::getRowItem(int row) const {
    if (row < 0 || row >= GetItemCount()) return nullptr;
    return reinterpret_cast<CTreeItem*>(GetItemData(row));
}

// ---------------------------------------------------------------- drawing

CString CEditableTreeCtrl::makeShortString(CDC* dc, const CString& text, int width, int margin) const {
    if (text.IsEmpty() || dc->GetTextExtent(text).cx + margin < width) return text;
    const int dots = dc->GetTextExtent(CString(u"...")).cx;
    int length = text.GetLength() - 1;
    while (length > 1 && dc->GetTextExtent(text.Left(length)).cx + dots + margin >= width) --length;
    return text.Left(std::max(length, 1)) + u"...";
}

// Used both for drawing the button and for testing clicks, so the two agree. With 16 by 16 icons,
// level 1 and a row 20 high at the origin, the centre is (8, 10) and the box is 11 by 11, from (3,
// 5) to (14, 16).
CRect CEditableTreeCtrl::buttonRect(const CTreeItem* item, const CRect& b) const {
    const int half = m_iconWidth / 2;
    const int x = b.left + item->level * m_iconWidth - half;
    const int y = b.top + (b.Height() - m_iconHeight) / 2 + half;
    const int w = half + 3, h = m_iconHeight / 2 + 3;
    return CRect(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h);
}

void CEditableTreeCtrl::drawTreeLines(CDC* dc, CTreeItem* item, const CRect& b) {
    const int w = m_iconWidth, h = m_iconHeight, level = item->level, half = w / 2;
    auto columnX = [&](int l) { return b.left + l * w - half; };
    const int middle = b.top + (b.Height() - h) / 2 + half;
    const int limit = column0Width();
    CPen* old = dc->SelectObject(&m_linePen);
    if (CTreeItem* parent = item->parent) {
        auto* last = static_cast<CTreeItem*>(parent->children.GetTail());
        const int x = columnX(level);
        // The last child gets a corner that ends at mid-height; a child with siblings below gets a
        // vertical line through the whole row, so it joins the next row's line.
        if (last == item) {
            dc->MoveTo(x, b.top);
            dc->LineTo(x, middle);
            dc->LineTo(std::min(x + half, limit), middle);
        } else if (last->row > item->row) {
            dc->MoveTo(x, middle);
            dc->LineTo(std::min(x + half, limit), middle);
            dc->MoveTo(x, b.top);
            dc->LineTo(x, b.bottom);
        }
        // Draws the lines of higher levels that pass through this row. An ancestor's column gets
        // one only if that ancestor's last sibling stands further down; otherwise its branch has
        // already ended.
        for (CTreeItem* a = parent; a->parent; a = a->parent) {
            auto* lastOfHigher = static_cast<CTreeItem*>(a->parent->children.GetTail());
            if (lastOfHigher->row > item->row) {
                const int ax = columnX(lastOfHigher->level);
                dc->MoveTo(ax, b.top);
                dc->LineTo(ax, b.bottom);
            }
        }
    }
    if (item->hasChildren()) {
        const CRect box = buttonRect(item, b);
        const int x = columnX(level);
        dc->FillRect(&box, &m_boxBrush);
        CBrush frame;
        frame.CreateSolidBrush(RGB(0xC6, 0xC6, 0xC6));
        dc->FrameRect(&box, &frame);
        dc->SelectObject(&m_signPen);
        dc->MoveTo(x - 2, middle);
        // LineTo leaves out its end point, so going from x - 2 to x + 3 paints five pixels centred
        // on x. The vertical stroke below turns the minus into a plus.
        dc->LineTo(x + 3, middle);
        if (item->collapsed) {
            dc->MoveTo(x, middle - 2);
            dc->LineTo(x, middle + 3);
        } else {
            dc->SelectObject(&m_linePen);
            const int below = columnX(level + 1);
            dc->MoveTo(below, b.top + (b.Height() - h) / 2 + h);
            dc->LineTo(below, b.bottom);
        }
    }
    dc->SelectObject(old);
}

void CEditableTreeCtrl::DrawItem(LPDRAWITEMSTRUCT d) {
    // Requests that only report a change of focus or selection are skipped; a full draw, or an
    // action of 0, goes on.
    if (!(d->itemAction & ODA_DRAWENTIRE) && d->itemAction != 0) return;
    if (!m_imageList) m_imageList = GetImageList(LVSIL_SMALL);
    if (!m_imageList) return;
    CDC* dc = CDC::FromHandle(d->hDC);
    const int row = static_cast<int>(d->itemID);
    CTreeItem* item = getRowItem(row);
    if (!item) return;
    CRect clip;
    dc->GetClipBox(&clip);
    const bool selected = GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED;
    // Shades rows in alternating bands and leaves row 0 out of the count. With m_rowMark 3, rows 1
    // to 3 are plain, 4 to 6 shaded and 7 to 9 plain again. A mark of 0 turns this off and is
    // tested first, so there is no division by zero.
    const bool shaded = m_rowMark != 0 && row > 0 && ((row - 1) / m_rowMark) % 2 == 1;
    const COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : shaded ? RGB(0xD3, 0xD3, 0xD3) : GetSysColor(COLOR_WINDOW);
    const COLORREF textColour = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = row;
    GetItem(&lv);
    const int image = getItemImage(item);
    // The list is written to only when the image really differs, so an ordinary repaint does not
    // change the row it is painting. With -1 the stored image stays.
    if (image != -1 && image != lv.iImage) {
        lv.iImage = image;
        SetItem(&lv);
    }
    CRect b;
    GetItemRect(row, &b, LVIR_BOUNDS);
    const int w = m_iconWidth, h = m_iconHeight, level = item->level;
    const int width0 = column0Width();
    const int iconX = b.left + level * w;
    const int iconY = b.bottom - (b.Height() - h) / 2 - h;
    const int left = std::min(b.left + (level + 1) * w + 2, width0);
    CRect fill(left, b.top, b.right, b.bottom);
    CBrush backBrush;
    backBrush.CreateSolidBrush(back);
    dc->FillRect(&fill, &backBrush);
    // The part under the tree lines and the icon keeps the window colour, so selection and shading
    // begin only to the right of the icon.
    CRect left0(b.left, b.top, left, b.bottom);
    CBrush windowBrush;
    windowBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    dc->FillRect(&left0, &windowBrush);
    // An icon that fits in column 0 is drawn whole, one that fits in part is clipped, and one that
    // starts beyond the edge is left out. At b.left 0, level 1 and icon width 16 it spans 16 to
    // 32: a column of 100 shows it all, one of 30 shows 12 pixels, one of 18 none.
    if (b.left + (level + 1) * w <= width0 - 2) {
        m_imageList->Draw(dc, lv.iImage, CPoint(iconX, iconY), ILD_TRANSPARENT);
        drawTreeLines(dc, item, b);
    } else if (iconX < width0 - 2) {
        CRgn region;
        region.CreateRectRgn(iconX, iconY, width0 - 2, iconY + h);
        dc->SelectClipRgn(&region);
        m_imageList->Draw(dc, lv.iImage, CPoint(iconX, iconY), ILD_TRANSPARENT);
        drawTreeLines(dc, item, b);
        // Without removing the clip region, the text drawn next would be cut to the icon's area.
        dc->SelectClipRgn(nullptr);
    }
    dc->SetBkMode(TRANSPARENT);
    CRect label;
    GetItemRect(row, &label, LVIR_LABEL);
    label.left = std::max<int>(label.left, left) + 2;
    label.right = width0 - 2;
    const UINT flags = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    dc->SetTextColor(image == 0 ? RGB(0xFF, 0, 0) : textColour);
    dc->DrawText(makeShortString(dc, item->record->getText(), label.Width(), 4), &label, flags);
    dc->SetTextColor(textColour);
    int x = b.left + width0;
    const int columns = columnCount();
    for (int c = 1; c < columns; ++c) {
        const int cw = GetColumnWidth(c);
        CRect cell(x, b.top, x + cw, b.bottom);
        x += cw;
        if (cell.right < clip.left || cell.left > clip.right) continue;
        const CString text = GetItemText(row, c);
        const CString shortText = makeShortString(dc, text, cw, 12);
        LVCOLUMN column{};
        column.mask = LVCF_FMT;
        GetColumn(c, &column);
        UINT align = DT_LEFT;
        // Only text that fits follows the column's alignment; shortened text stays at the left so
        // that its beginning is seen.
        if (shortText == text) {
            if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
            if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
        }
        CRect textRect(cell.left + 6, cell.top, cell.right - 6, cell.bottom);
        dc->DrawText(shortText, &textRect, (flags & ~DT_LEFT) | align);
        if (!selected) continue;
        if (c == m_currentColumn) dc->DrawFocusRect(&cell);
        CItemInfo::CONTROLTYPE type = 0;
        // Type 1 paints a drop-down arrow and type 2 a pair of up and down arrows at the cell's
        // right edge. These are only painted marks, shown in the selected row.
        if (item->record->getControlType(c - 1, type) && (type == 1 || type == 2)) {
            const int sw = GetSystemMetrics(SM_CXVSCROLL);
            CRect marker(cell.right - sw, cell.top, cell.right, cell.bottom);
            if (type == 1) {
                dc->DrawFrameControl(&marker, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
            } else {
                CRect up(marker.left, marker.top, marker.right, marker.top + marker.Height() / 2);
                CRect down(marker.left, up.bottom, marker.right, marker.bottom);
                dc->DrawFrameControl(&up, DFC_SCROLL, DFCS_SCROLLUP);
                dc->DrawFrameControl(&down, DFC_SCROLL, DFCS_SCROLLDOWN);
            }
        }
    }
}

void CEditableTreeCtrl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    // The row height follows the list's font plus 4 pixels of room: a font height of 13 with no
    // external leading gives 17.
    measure->itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading + 4);
}

// ---------------------------------------------------------------- mouse and keys

int CEditableTreeCtrl::toggleByButton(CTreeItem* item, int row) {
    SetRedraw(FALSE);
    bool done = false;
    int last = 0;
    if (item->collapsed) {
        if (canExpand(item, row)) {
            last = expandItem(item, row);
            onExpanded(item, row);
            done = true;
        }
    } else if (canCollapse(item)) {
        collapseItem(item);
        onCollapsed(item);
        done = true;
    }
    SetRedraw(TRUE);
    if (!done) return 1;
    Update(row);
    EnsureVisible(last, FALSE);
    return 0;
}

// Returns 0 only when the click toggled a branch, which tells the mouse handlers to stop there.
// Any other result is 1, even if a check box was switched, and normal click handling goes on.
int CEditableTreeCtrl::handleTreeClick(CPoint point, const LVHITTESTINFO& hit) {
    const int row = hit.iItem;
    if (row < 0) return 1;
    CTreeItem* item = getRowItem(row);
    if (!item) return 1;
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES) {
        CRect icon, label;
        GetItemRect(row, &icon, LVIR_ICON);
        GetItemRect(row, &label, LVIR_LABEL);
        if ((hit.flags & LVHT_ONITEMSTATEICON) || ((hit.flags & LVHT_ONITEM) && point.x >= icon.left && point.x < label.left))
            SetCheck(row, !GetCheck(row));
    }
    if (!item->hasChildren()) return 1;
    CRect b;
    GetItemRect(row, &b, LVIR_BOUNDS);
    if (!buttonRect(item, b).PtInRect(point)) return 1;
    return toggleByButton(item, row);
}

void CEditableTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
    // Taking the focus closes an open cell edit and sends its text before the click can select
    // another row or toggle a branch.
    SetFocus();
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (!acceptHit(hit)) return;
    if (hit.iItem < 0 || handleTreeClick(point, hit) == 0) return;
    int position = -1;
    const int columns = columnCount();
    std::vector<int> order(static_cast<size_t>(columns));
    GetColumnOrderArray(order.data(), columns);
    for (int i = 0; i < columns; ++i)
        if (order[static_cast<size_t>(i)] == hit.iSubItem) position = i;
    // The current column is kept as a display position, not as a column index. If the display
    // order is 0, 2, 1, a click in column 2 stores 1; columnAtPosition converts it back when Enter
    // opens an edit.
    m_currentColumn = position;
    if (position >= 0) ensureColumnVisible(position);
    // The base class handles the click, including the selection, before the edit opens, so that
    // the edit is not disturbed by it.
    CListCtrl::OnLButtonDown(flags, point);
    beginCellEdit(flags, point, hit);
    Update(hit.iItem);
}

void CEditableTreeCtrl::onDblClick(NMHDR*, LRESULT* result) {
    *result = 0;
    SetFocus();
    // The message position is in screen coordinates, while the hit test expects client
    // coordinates.
    CPoint point(GetMessagePos());
    ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (!acceptHit(hit)) return;
    if (hit.iItem >= 0 && handleTreeClick(point, hit) == 0) return;
    const int row = getSelectedRow();
    CTreeItem* item = getRowItem(row);
    if (item && item->hasChildren()) toggleByButton(item, row);
}

void CEditableTreeCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    // Ends an open edit before the rows move, as it would otherwise stay where it is while its
    // cell scrolls away; the vertical handler does the same.
    SetFocus();
    CListCtrl::OnHScroll(code, position, bar);
}

void CEditableTreeCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
    SetFocus();
    CListCtrl::OnVScroll(code, position, bar);
}

// Takes a display position and adds up the widths of the columns shown before it. With widths 100,
// 150 and 120, no scrolling and a client width of 300, position 2 runs from 250 to 370, so the
// list is asked to scroll by 250 to bring its left edge into view.
void CEditableTreeCtrl::ensureColumnVisible(int column) {
    const int columns = columnCount();
    if (column < 0 || column >= columns) return;
    std::vector<int> order(static_cast<size_t>(columns));
    GetColumnOrderArray(order.data(), columns);
    int offset = 0;
    for (int i = 0; i < column; ++i) offset += GetColumnWidth(order[static_cast<size_t>(i)]);
    const int width = GetColumnWidth(order[static_cast<size_t>(column)]);
    CRect client;
    GetClientRect(&client);
    const int left = offset - GetScrollPos(SB_HORZ);
    if (left < 0 || left + width > client.Width()) {
        Scroll(CSize(left, 0));
        Invalidate();
    }
}

int CEditableTreeCtrl::columnAtPosition(int position) const {
    const int columns = columnCount();
    if (position < 0 || position >= columns) return -1;
    std::vector<int> order(static_cast<size_t>(columns));
    const_cast<CEditableTreeCtrl*>(this)->GetColumnOrderArray(order.data(), columns);
    return order[static_cast<size_t>(position)];
}

BOOL CEditableTreeCtrl::PreTranslateMessage(MSG* msg) {
    // Keys are handled here only while the list itself has the focus, so arrows and Enter typed
    // into an open edit are left to it.
    if (msg->message != WM_KEYDOWN || CWnd::GetFocus() != this) return CListCtrl::PreTranslateMessage(msg);
    const int row = getSelectedRow();
    switch (msg->wParam) {
    case VK_RETURN:
        if (!isReadOnly() && row >= 0 && m_currentColumn > 0) {
            if (const int column = columnAtPosition(m_currentColumn); column >= 0) editSubItem(row, column);
            return TRUE;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = m_currentColumn + (msg->wParam == VK_LEFT ? -1 : 1);
        // The key is swallowed at either end too, so the list does not use the arrow for its own
        // horizontal scrolling.
        if (next < 0 || next >= columnCount()) return TRUE;
        m_currentColumn = next;
        ensureColumnVisible(next);
        if (row >= 0) Update(row);
        return TRUE;
    }
    default:
        break;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

void CEditableTreeCtrl::onKeyDown(NMHDR* notify, LRESULT* result) {
    *result = 0;
    const WORD key = reinterpret_cast<NMLVKEYDOWN*>(notify)->wVKey;
    const int row = getSelectedRow();
    CTreeItem* item = getRowItem(row);
    // Without a selected row there is no item, and the numeric keypad's plus, minus and multiply
    // keys do nothing.
    if (!item) return;
    if (key == VK_ADD) {
        CWaitCursor wait;
        int last = 0;
        if (canExpandByKey(item, row)) last = expandItem(item, row);
        Update(row);
        EnsureVisible(last, FALSE);
    } else if (key == VK_SUBTRACT) {
        CWaitCursor wait;
        if (canCollapseByKey(item, row)) collapseItem(item);
        Update(row);
    } else if (key == VK_MULTIPLY) {
        CWaitCursor wait;
        if (canExpandAll(item, row) && item->hasChildren()) {
            // Redrawing is off while the branch may gain many rows, then the affected range is
            // repainted at once.
            SetRedraw(FALSE);
            int last = row;
            expandAll(item, last);
            SetRedraw(TRUE);
            RedrawItems(row, last);
            EnsureVisible(last, FALSE);
        }
    }
}

// ---------------------------------------------------------------- editing

void CEditableTreeCtrl::setCellText(CTreeItem* item, LVITEM* listItem) {
    const CString text = listItem->pszText ? CString(listItem->pszText) : CString();
    if (listItem->iSubItem == 0)
        item->record->setText(text);
    else
        item->record->setSubItemText(listItem->iSubItem - 1, text);
    SetItemText(listItem->iItem, listItem->iSubItem, text);
}

// Column 0 gets its edit over the label alone, leaving the tree lines and the icon visible; the
// other columns go through editSubItem.
void CEditableTreeCtrl::beginCellEdit(UINT, CPoint, const LVHITTESTINFO& hit) {
    if (hit.iItem < 0 || hit.iSubItem < 0) return;
    if (hit.iSubItem == 0) {
        CTreeItem* item = getRowItem(hit.iItem);
        if (!item) return;
        CRect label;
        GetItemRect(hit.iItem, &label, LVIR_LABEL);
        auto* edit = new CListEditCtrl(hit.iItem, 0, item->record->getText());
        if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, this, kCaptionEditId)) delete edit;
    } else {
        editSubItem(hit.iItem, hit.iSubItem);
    }
}

void CEditableTreeCtrl::editSubItem(int row, int column) {
    if (!EnsureVisible(row, TRUE)) return;
    CRect cell;
    GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    CRect client;
    GetClientRect(&client);
    if (cell.left < client.left || cell.left > client.right) {
        Scroll(CSize(cell.left - client.left, 0));
        // Scrolling has moved the cell, so its rectangle must be read again before the edit is
        // placed.
        GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    }
    // The edit covers one column but stops at the client edge: a cell at 200 with width 150 in a
    // client area ending at 300 gets an edit from 200 to 300.
    cell.right = std::min<LONG>(cell.left + GetColumnWidth(column), client.right);
    LVCOLUMN lvc{};
    lvc.mask = LVCF_FMT;
    GetColumn(column, &lvc);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) style |= ES_RIGHT;
    if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) style |= ES_CENTER;
    auto* edit = new CListEditCtrl(row, column, GetItemText(row, column));
    if (!edit->Create(style, cell, this, kCellEditId)) delete edit;
}

void CEditableTreeCtrl::onEndLabelEdit(NMHDR* notify, LRESULT* result) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(notify);
    // A null text comes from an edit ended with Escape, so the old value stays in both record and
    // row.
    if (!info->item.pszText || info->item.iItem < 0) return;
    if (CTreeItem* item = getRowItem(info->item.iItem)) setCellText(item, &info->item);
    *result = 0;
}
