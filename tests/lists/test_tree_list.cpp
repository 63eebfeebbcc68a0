// The editable tree list: rows only for shown items, expansion by the button, double click and
// the keypad, the in-place edit's end notification, and the picture.
#include <QtTest/QtTest>
#include <QtWidgets>

#include "list_fixture.h"
#include "lists/EditableTreeCtrl.h"
#include "navigators/ElementImages.h"

using namespace liststest;
using Item = CEditableTreeCtrl::CTreeItem;

namespace {

class TestTree : public CEditableTreeCtrl {
public:
    bool editOnClick = true;
    std::vector<std::string> hooks;
    void beginCellEdit(UINT flags, CPoint point, const LVHITTESTINFO& hit) override {
        if (editOnClick) CEditableTreeCtrl::beginCellEdit(flags, point, hit);
    }
    void onExpanded(Item* item, int) override { hooks.push_back("expanded " + u8(item->record->getText())); }
    void onCollapsed(Item* item) override { hooks.push_back("collapsed " + u8(item->record->getText())); }
    int getItemImage(Item* item) override { return item->level == 1 ? 0 : 1; }
};

CItemInfo* record(const char16_t* caption, const char16_t* value = nullptr) {
    auto* r = new CItemInfo;
    r->setText(caption);
    if (value) r->addSubItemText(value);
    return r;
}

struct TreeFixture {
    TestApp app;
    Host host;
    TestTree tree;
    Item* root = nullptr;
    Item* a = nullptr;
    Item* b = nullptr;
    Item* c = nullptr;
    Item* a1 = nullptr;
    TreeFixture() {
        tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                    CRect(0, 0, 600, 360), &host, 77);
        tree.SetImageList(getElementImageList(), LVSIL_SMALL);
        tree.setIconSize(16, 16);
        tree.InsertColumn(0, u"Name", LVCFMT_LEFT, 220);
        tree.InsertColumn(1, u"Value", LVCFMT_LEFT, 200);
        root = tree.insertRootItem(record(u"Root", u"r"));
        a = tree.insertItem(root, record(u"A", u"1"), false);
        b = tree.insertItem(root, record(u"B", u"2"), false);
        c = tree.insertItem(root, record(u"C", u"3"), false);
        a1 = tree.insertItem(a, record(u"A1", u"11"), false);
        kelmot::test::showActive(&host);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 0; r < tree.GetItemCount(); ++r) out.push_back(u8(tree.GetItemText(r, 0)));
        return out;
    }
    CPoint buttonCentre(Item* item) {
        CRect bounds;
        tree.GetItemRect(tree.getItemRow(item), &bounds, LVIR_BOUNDS);
        return tree.buttonRect(item, bounds).CenterPoint();
    }
    void sendKey(WORD key) {
        NMLVKEYDOWN nm{};
        nm.hdr.hwndFrom = tree.GetSafeHwnd();
        nm.hdr.idFrom = 77;
        nm.hdr.code = LVN_KEYDOWN;
        nm.wVKey = key;
        host.SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&nm));
    }
};

}  // namespace

TEST(EditableTree, RowsFollowExpansionByButtonDoubleClickAndKeypad) {
    TreeFixture f;
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(f.tree.countItems(), 5);
    f.tree.editOnClick = false;

    // The button of the collapsed root shows its three children; A has a child, so A stays collapsed.
    CPoint p = f.buttonCentre(f.root);
    kelmot::test::click(&f.tree, p.x, p.y);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "B", "C"}));
    EXPECT_EQ(f.tree.GetItemText(2, 1), CString(u"2"));
    EXPECT_EQ(f.a->row, 1);
    EXPECT_EQ(f.tree.getItemRow(f.a1), -1);

    p = f.buttonCentre(f.a);
    kelmot::test::click(&f.tree, p.x, p.y);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "A1", "B", "C"}));

    // Collapsing the root collapses the whole subtree; expanding again shows only the children.
    p = f.buttonCentre(f.root);
    kelmot::test::click(&f.tree, p.x, p.y);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root"}));
    kelmot::test::click(&f.tree, p.x, p.y);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "B", "C"}));
    EXPECT_EQ(f.tree.hooks, (std::vector<std::string>{"expanded Root", "expanded A", "collapsed Root", "expanded Root"}));

    // A double click beside the button toggles the selected row.
    CRect label;
    f.tree.GetItemRect(1, &label, LVIR_LABEL);
    kelmot::test::doubleClick(&f.tree, label.left + 30, label.CenterPoint().y);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "A1", "B", "C"}));

    // Keypad: '-' collapses, '+' expands, '*' expands everything below.
    f.tree.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    f.sendKey(VK_SUBTRACT);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root"}));
    f.sendKey(VK_ADD);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "B", "C"}));
    f.sendKey(VK_SUBTRACT);
    f.sendKey(VK_MULTIPLY);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "A", "A1", "B", "C"}));

    f.tree.deleteItem(f.a, f.tree.getItemRow(f.a));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Root", "B", "C"}));
    EXPECT_EQ(f.tree.countItems(), 3);
    EXPECT_EQ(f.c->row, 2);
}

TEST(EditableTree, CellEditEndsThroughTheEndLabelNotification) {
    TreeFixture f;
    f.tree.expandItem(f.root, 0);
    f.tree.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    // Committed: the typed text reaches the record and the cell.
    f.tree.editSubItem(2, 1);
    CWnd* edit = f.tree.GetDlgItem(CEditableTreeCtrl::kCellEditId);
    ASSERT_TRUE(edit);
    edit->SetWindowText(u"");
    kelmot::test::typeText(edit, "42");
    f.tree.SetFocus();   // leaving the edit ends it
    kelmot::test::pump();
    EXPECT_FALSE(f.tree.GetDlgItem(CEditableTreeCtrl::kCellEditId));
    CString value;
    f.b->record->getSubItemText(value, 0);
    EXPECT_EQ(value, CString(u"42"));
    EXPECT_EQ(f.tree.GetItemText(2, 1), CString(u"42"));

    // Cancelled: Escape sends no text and nothing changes.
    f.tree.editSubItem(2, 1);
    edit = f.tree.GetDlgItem(CEditableTreeCtrl::kCellEditId);
    ASSERT_TRUE(edit);
    kelmot::test::typeText(edit, "99");
    edit->SendMessage(WM_CHAR, VK_ESCAPE, 0);
    kelmot::test::pump();
    EXPECT_FALSE(f.tree.GetDlgItem(CEditableTreeCtrl::kCellEditId));
    f.b->record->getSubItemText(value, 0);
    EXPECT_EQ(value, CString(u"42"));

    // Enter on column 0 is not taken; on the value column it opens the edit.
    f.tree.SetFocus();
    auto keyDown = [&](WPARAM key) {
        MSG m{};
        m.hwnd = f.tree.GetSafeHwnd();
        m.message = WM_KEYDOWN;
        m.wParam = key;
        return m;
    };
    MSG msg = keyDown(VK_RETURN);
    MSG left = keyDown(VK_LEFT);
    while (f.tree.getCurrentColumn() > 0) f.tree.PreTranslateMessage(&left);
    EXPECT_TRUE(f.tree.PreTranslateMessage(&left));   // consumed at column 0
    EXPECT_FALSE(f.tree.PreTranslateMessage(&msg));
    MSG right = keyDown(VK_RIGHT);
    EXPECT_TRUE(f.tree.PreTranslateMessage(&right));
    EXPECT_TRUE(f.tree.PreTranslateMessage(&right));   // the last column: consumed, unchanged
    EXPECT_EQ(f.tree.getCurrentColumn(), 1);
    EXPECT_TRUE(f.tree.PreTranslateMessage(&msg));
    EXPECT_TRUE(f.tree.GetDlgItem(CEditableTreeCtrl::kCellEditId));
    f.tree.SetFocus();
    kelmot::test::pump();
}

TEST(EditableTree, CaptionsAreShortenedAndThePictureShowsTheTree) {
    TreeFixture f;
    f.tree.expandItem(f.root, 0);
    f.tree.expandItem(f.a, 1);
    f.tree.setRowMark(2);
    CClientDC dc(&f.tree);
    const CString longText(u"A caption far too long for a narrow column of the tree");
    const CString shortened = f.tree.makeShortString(&dc, longText, 60, 4);
    EXPECT_TRUE(shortened.GetLength() > 3 && shortened.Right(3) == u"...");
    EXPECT_LT(dc.GetTextExtent(shortened).cx + 4, 60 + dc.GetTextExtent(CString(u"...")).cx);
    EXPECT_EQ(f.tree.makeShortString(&dc, CString(u"W"), 2, 4), CString(u"W..."));
    EXPECT_EQ(f.tree.makeShortString(&dc, CString(u"ok"), 200, 4), CString(u"ok"));
    f.tree.Invalidate();
    kelmot::test::pump();
    const std::string png = kelmot::test::captureWindow(&f.host, "editable_tree.png");
    ASSERT_FALSE(png.empty());
    QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull());
}

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }
QRgb pixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
template <class Pred>
bool anyPixelIn(const QImage& image, const CRect& r, Pred pred) {
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x)
            if (pred(pixelAt(image, x, y))) return true;
    return false;
}

}  // namespace

// The drawing rules, read from the picture: the row mark's shading, the red caption of an item
// whose image is 0, the connector lines, the buttons with minus and plus, the line below an
// expanded icon, and the markers in the cells of the selected row.
TEST(EditableTree, ThePictureFollowsTheDrawingRules) {
    TreeFixture f;
    f.tree.expandItem(f.root, 0);
    f.tree.expandItem(f.a, 1);   // rows: Root, A, A1, B, C
    f.tree.setRowMark(2);
    f.b->record->controlTypes.SetAt(0, 1);   // B's value cell: a drop-down marker
    f.c->record->controlTypes.SetAt(0, 2);   // C's: up and down arrows
    auto capture = [&](const char* name) {
        f.tree.Invalidate();
        kelmot::test::pump();
        const std::string png = kelmot::test::captureWindow(&f.tree, name);
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    };
    auto bounds = [&](int row) {
        CRect b;
        f.tree.GetItemRect(row, &b, LVIR_BOUNDS);
        return b;
    };
    auto middle = [&](int row) { return bounds(row).top + (bounds(row).Height() - 16) / 2 + 8; };
    auto columnX = [&](int row, int level) { return bounds(row).left + level * 16 - 8; };
    const int width0 = f.tree.GetColumnWidth(0), width1 = f.tree.GetColumnWidth(1);
    const QRgb window = rgbOf(GetSysColor(COLOR_WINDOW)), highlight = rgbOf(GetSysColor(COLOR_HIGHLIGHT));
    const QRgb grey = 0xD3D3D3, line = 0xC0C0C0, boxBorder = 0xC6C6C6, white = 0xFFFFFF, black = 0x000000;
    QImage image = capture("editable_tree_rules.png");
    ASSERT_FALSE(image.isNull());

    // Row mark 2: rows 1 and 2 plain, 3 and 4 shaded; row 0 never.
    const QRgb backs[] = {window, window, window, grey, grey};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(pixelAt(image, bounds(row).left + width0 + width1 - 3, bounds(row).CenterPoint().y), backs[row]) << row;

    // The root's image is 0: its caption is red; A's is drawn in the text colour.
    auto caption = [&](int row, int level) {
        const CRect b = bounds(row);
        return CRect(b.left + (level + 1) * 16 + 2, b.top, width0 - 2, b.bottom);
    };
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    auto dark = [](QRgb p) { return qGray(p) < 100; };
    EXPECT_TRUE(anyPixelIn(image, caption(0, 1), red));
    EXPECT_FALSE(anyPixelIn(image, caption(1, 2), red));
    EXPECT_TRUE(anyPixelIn(image, caption(1, 2), dark));

    // Connector lines: B, a middle child, has a line through its whole row and one to its icon;
    // C, the last child, a line from the top to its middle only; A1 also carries the root's line
    // on to C; the root has none of its own.
    const int x2 = columnX(3, 2);
    EXPECT_EQ(pixelAt(image, x2, bounds(3).top), line);
    EXPECT_EQ(pixelAt(image, x2, bounds(3).bottom - 1), line);
    EXPECT_EQ(pixelAt(image, x2 + 4, middle(3)), line);
    EXPECT_EQ(pixelAt(image, x2, bounds(4).top), line);
    EXPECT_EQ(pixelAt(image, x2, middle(4) - 1), line);
    EXPECT_EQ(pixelAt(image, x2, bounds(4).bottom - 1), window);
    EXPECT_EQ(pixelAt(image, x2 + 4, middle(4)), line);
    EXPECT_EQ(pixelAt(image, x2, bounds(2).bottom - 1), line);
    EXPECT_EQ(pixelAt(image, columnX(2, 3), bounds(2).top), line);
    EXPECT_EQ(pixelAt(image, columnX(0, 1), bounds(0).top), window);

    // The expanded root's button: white face, grey border, a black minus without the upright
    // stroke; a line runs from below its icon to the row's bottom.
    const CRect rootBox = f.tree.buttonRect(f.root, bounds(0));
    const int x1 = columnX(0, 1);
    EXPECT_EQ(pixelAt(image, rootBox.left, rootBox.CenterPoint().y), boxBorder);
    EXPECT_EQ(pixelAt(image, rootBox.left + 1, rootBox.top + 1), white);
    EXPECT_EQ(pixelAt(image, x1, middle(0)), black);
    EXPECT_EQ(pixelAt(image, x1 - 2, middle(0)), black);
    EXPECT_EQ(pixelAt(image, x1, middle(0) - 2), white);
    EXPECT_EQ(pixelAt(image, columnX(0, 2), bounds(0).bottom - 1), line);
    // Items without children have no button.
    EXPECT_FALSE(anyPixelIn(image, f.tree.buttonRect(f.b, bounds(3)), [&](QRgb p) { return p == boxBorder; }));

    // Not selected: no markers.
    const int cellRight = bounds(3).left + width0 + width1, scroll = GetSystemMetrics(SM_CXVSCROLL);
    auto marker = [&](int row) { return CRect(cellRight - scroll, bounds(row).top, cellRight, bounds(row).bottom); };
    EXPECT_FALSE(anyPixelIn(image, marker(3), [&](QRgb p) { return p != grey; }));
    EXPECT_FALSE(anyPixelIn(image, marker(4), [&](QRgb p) { return p != grey; }));

    // A collapsed: its button shows a plus, the line below its icon is gone; B selected shows its
    // drop-down marker on the highlight.
    f.tree.collapseItem(f.a);   // rows: Root, A, B, C
    f.tree.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    image = capture("editable_tree_rules_collapsed.png");
    ASSERT_FALSE(image.isNull());
    const int xa = columnX(1, 2);
    EXPECT_EQ(pixelAt(image, xa, middle(1)), black);
    EXPECT_EQ(pixelAt(image, xa, middle(1) - 2), black);
    EXPECT_EQ(pixelAt(image, xa, middle(1) + 2), black);
    EXPECT_EQ(pixelAt(image, columnX(1, 3), bounds(1).bottom - 1), window);
    EXPECT_EQ(pixelAt(image, bounds(2).left + width0 + 8, bounds(2).top + 1), highlight);
    EXPECT_TRUE(anyPixelIn(image, marker(2), [&](QRgb p) { return p != highlight; }));
    // C selected instead: both halves of its cell's end carry an arrow button.
    f.tree.SetItemState(2, 0, LVIS_SELECTED | LVIS_FOCUSED);
    f.tree.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    image = capture("editable_tree_rules_spin.png");
    ASSERT_FALSE(image.isNull());
    const CRect spin = marker(3);
    const CRect upper(spin.left, spin.top, spin.right, spin.top + spin.Height() / 2);
    const CRect lower(spin.left, upper.bottom, spin.right, spin.bottom);
    EXPECT_TRUE(anyPixelIn(image, upper, [&](QRgb p) { return p != highlight; }));
    EXPECT_TRUE(anyPixelIn(image, lower, [&](QRgb p) { return p != highlight; }));
    EXPECT_FALSE(anyPixelIn(image, marker(2), [&](QRgb p) { return p != window; }));
}

