// The saved layout of a list: the profile texts, reading garbage, and a save-rebuild round trip.
#include <QHeaderView>
#include <QTreeView>

#include "appconfig/settings.h"
#include "list_fixture.h"
#include "lists/ListLayout.h"

using namespace liststest;

namespace {
// Renders each record as width, h or v for hidden or visible, text colour, comma, back colour,
// then a or d for the direction, so a whole array compares as one string. Width 10, visible,
// colours 1 and 2, ascending gives "10v1,2a;".
std::string show(const CArray<ColumnRegistryData>& records) {
    std::string s;
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const ColumnRegistryData& r = records[i];
        s += std::to_string(r.width) + (r.hidden ? "h" : "v") + std::to_string(r.textColour) + "," +
             std::to_string(r.backColour) + (r.ascending ? "a" : "d") + ";";
    }
    return s;
}
}  // namespace

TEST(ListLayoutTexts, ColumInfoPieces) {
    struct Case { const char16_t* text; const char* records; };
    // A piece holds width, hidden flag, text colour, back colour and ascending flag, and counts
    // once its "/" is reached. Widths are held to 10..1000: 1200 becomes 1000, while 4 and -3
    // become 10. In the last case 9 and 7 count as set flags, colour -1 becomes 0 and 99999999
    // becomes 16777215. Fields missing from a later piece come from the piece before it, direction
    // included, so "200/" after "100 0 5 6 1/" is also ascending.
    const Case cases[] = {
        {u"", ""},
        {u"120 0 0 16777215 1/", "120v0,16777215a;"},
        {u"1200 1 255 0 0/4 0 1 2 1/", "1000h255,0d;10v1,2a;"},
        {u"100 0 5 6 1/200/", "100v5,6a;200v5,6a;"},            // missing fields carried over
        {u"90/", "90v0,16777215d;"},                                // first piece's colours
        {u"100 0 0 0 0/trailing 1 2", "100v0,0d;"},                 // text after the last "/"
        {u"x/50 1/", "85v0,16777215d;50h0,16777215d;"},             // no readable width: default
        {u"-3 9 -1 99999999 7/", "10h0,16777215a;"},                // clamped
    };
    for (const Case& c : cases) {
        CArray<ColumnRegistryData> records;
        parseColumInfo(c.text, records);
        EXPECT_EQ(show(records), c.records) << u8(c.text);
    }
}

TEST(ListLayoutTexts, OrderArrayAndFontInfo) {
    struct Case { const char16_t* text; std::vector<int32_t> order; };
    // A number counts only with the space after it, so "2 0 1" loses its 1. An unreadable entry
    // becomes -1 instead of being skipped, which keeps the later entries at their positions.
    const Case cases[] = {
        {u"", {}}, {u"2 0 1 ", {2, 0, 1}}, {u"2 0 1", {2, 0}}, {u"0 x 1 ", {0, -1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseOrderArray(c.text), c.order) << u8(c.text);
    EXPECT_EQ(u8(formatOrderArray({1, 0, 2})), "1 0 2 ");
    CArray<int32_t> order;
    // 1 1 0 has the right length and range but repeats 1 and lacks 2. With 1 2 0 each of the three
    // columns occurs once, and the same array is too short for four columns.
    for (int i : {1, 1, 0}) order.Add(i);
    EXPECT_FALSE(isColumnPermutation(order, 3));
    order[1] = 2;
    EXPECT_TRUE(isColumnPermutation(order, 3));
    EXPECT_FALSE(isColumnPermutation(order, 4));

    LOGFONT f{};
    // The thirteen numbers follow the order of the LOGFONT fields, from lfHeight to
    // lfPitchAndFamily. The face name is not among them; it has its own profile value.
    ASSERT_TRUE(parseFontInfo(u"-13 0 0 0 700 1 0 0 0 3 2 1 34 ", f));
    EXPECT_EQ(u8(formatFontInfo(f)), "-13 0 0 0 700 1 0 0 0 3 2 1 34 ");
    // Out-of-range numbers are pulled in rather than refused: height -99999 ends at -200, weight
    // 5000 at 1000 and charset 300 at 255. Any non-zero style flag, here 7 and -1, becomes 1.
    ASSERT_TRUE(parseFontInfo(u"-99999 5 0 0 5000 7 9 -1 300 0 0 0 0 ", f));
    EXPECT_EQ(f.lfHeight, -200);
    EXPECT_EQ(f.lfWeight, 1000);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfStrikeOut, 1);
    EXPECT_EQ(f.lfCharSet, 255);
    EXPECT_FALSE(parseFontInfo(u"garbage", f));
}

namespace {
// Leaves the saved layout alone, so a caller can build a second list on what the first one saved;
// a test that needs defaults must clear it first. The text colour of "Second" is the 255 in the
// middle piece of the saved texts.
void setUpThree(CEditListControl& list, DbManager* manager, const char16_t* name) {
    list.init(manager, name, 3);
    list.addColumn(column(1, kColAscii, u"First"));
    ColumnDescriptor fixed = column(2, kColAscii, u"Second");
    fixed.textColour = 0x0000FF;
    list.addColumn(fixed);
    list.addColumn(column(3, kColAscii, u"Third"));
    list.finishColumnSetup();
}
}  // namespace

TEST(ListLayoutProfile, SavedLayoutComesBackInTheNextList) {
    Model m;
    const char16_t* name = u"TEST_LAYOUT_ROUND_TRIP";
    clearLayout(name);
    {
        // This list lives only in the inner block, so the checks after the block read what the
        // profile holds once the list is gone.
        ListHost<> h;
        setUpThree(h.list, &m.manager, name);
        // A list without saved values saves its layout at once.
        EXPECT_EQ(u8(getListColumInfo(name)), "85 0 0 16777215 1/85 0 255 16777215 1/85 0 0 16777215 1/");
        EXPECT_EQ(u8(getListOrderArray(name)), "0 1 2 ");
        EXPECT_FALSE(getListFontInfo(name).IsEmpty());
        // Both widths lie outside the limits of the parser. 1200 is saved as 1000, while 4 is
        // saved as it is but with the hidden flag set.
        h.list.SetColumnWidth(0, 1200);
        h.list.SetColumnWidth(1, 4);
        // Written straight into the column data, with no call that tells the list; the values must
        // still reach the profile, 0x00FF00 as 65280 and the direction as 0.
        h.list.getColumnData(2)->backColour = 0x00FF00;
        h.list.getColumnData(2)->ascending = false;
        CStringArray texts;
        texts.Add(u"b");
        h.list.addTextRow(nullptr, 1, texts, true);
        texts[0] = u"a";
        h.list.addTextRow(nullptr, 1, texts, true);
        h.list.sortByColumn(2, false);
    }
    EXPECT_EQ(u8(getListColumInfo(name)), "1000 0 0 16777215 1/4 1 255 16777215 1/85 0 0 65280 0/");
    EXPECT_EQ(getListLastSortCol(name), 2);
    // The saved order is applied to the next list of the name; cell texts move with the columns.
    setListOrderArray(name, u"2 0 1 ");
    ListHost<> h;
    setUpThree(h.list, &m.manager, name);
    EXPECT_EQ(h.list.getSortColumn(), 2);
    // Entry i of the order names the column shown at position i: 2 0 1 puts "Third" first, then
    // "First", then "Second".
    EXPECT_EQ(u8(h.list.getColumnData(0)->title), "Third");
    EXPECT_EQ(u8(h.list.getColumnData(1)->title), "First");
    // Widths, visibility and colours are kept per position.
    EXPECT_EQ(h.list.getColumnData(0)->width, 1000);
    EXPECT_EQ(h.list.getColumnData(0)->backColour, 0xFFFFFFu);
    EXPECT_TRUE(h.list.getColumnData(1)->hidden);
    EXPECT_EQ(h.list.GetColumnWidth(1), 0);
    EXPECT_EQ(h.list.getColumnData(2)->backColour, 0x00FF00u);
    EXPECT_FALSE(h.list.getColumnData(2)->ascending);   // turned by the author, kept
    EXPECT_EQ(h.list.getColumnOrder().GetSize(), 3);   // read, not appended
    // The saved width was 4, too narrow to use, so showing the column again gives it 50.
    h.list.setColumnHidden(1, false);
    EXPECT_EQ(h.list.GetColumnWidth(1), 50);
}

namespace {
// A hidden column adds 0, because the list reports no width for it.
int widthSum(CEditListControl& list) {
    int sum = 0;
    for (int i = 0; i < list.GetHeaderCtrl()->GetItemCount(); ++i) sum += list.GetColumnWidth(i);
    return sum;
}
}  // namespace

// The columns share the list's width, the widest text whole; a column the author dragged keeps its
// width through a resize, and only that width is saved as the author's.
TEST(ListLayoutProfile, ColumnsShareTheListsWidthAndKeepADraggedOne) {
    Model m;
    const char16_t* name = u"TEST_LAYOUT_SHARED_WIDTH";
    clearLayout(name);
    const CString longText = u"ComponentConnector_01_of_the_vehicle";
    {
        ListHost<> h;
        h.host.ShowWindow(SW_SHOW);
        setUpThree(h.list, &m.manager, name);
        CStringArray texts;
        texts.Add(longText);
        texts.Add(u"x");
        texts.Add(u"y");
        h.list.addTextRow(nullptr, 1, texts, true);
        kelmot::test::pump(5);
        CRect client;
        h.list.GetClientRect(&client);
        // The sum may differ from the client width by up to 2 pixels.
        EXPECT_NEAR(widthSum(h.list), client.Width(), 2);
        // The 6 is room beyond the bare text width, without which the longest text would be cut
        // off.
        EXPECT_GE(h.list.GetColumnWidth(0), h.list.GetStringWidth(longText) + 6);
        // The short text "x" needs far less than the default 85, so a larger width shows that
        // spare space is shared out.
        EXPECT_GT(h.list.GetColumnWidth(1), 85);

        auto* view = qobject_cast<QTreeView*>(h.list.GetQWidget());
        ASSERT_TRUE(view);
        // Goes through the Qt header rather than SetColumnWidth, so the list has to notice the
        // change from the header itself.
        view->header()->resizeSection(2, 150);   // as a dragged divider
        h.list.MoveWindow(0, 0, 500, 300);
        kelmot::test::pump(5);
        h.list.GetClientRect(&client);
        EXPECT_EQ(h.list.GetColumnWidth(2), 150);
        EXPECT_NEAR(widthSum(h.list), client.Width(), 2);
        EXPECT_GE(h.list.GetColumnWidth(0), h.list.GetStringWidth(longText) + 6);
    }
    // The first two columns were shown wider than 85, yet 85 is what is saved: widths worked out
    // from the list's size never replace the stored ones.
    EXPECT_EQ(u8(getListColumInfo(name)), "85 0 0 16777215 1/85 0 255 16777215 1/150 0 0 16777215 1/");
}

TEST(ListLayoutProfile, GarbageGivesDefaults) {
    Model m;
    const char16_t* name = u"TEST_LAYOUT_GARBAGE";
    // Each value is bad in its own way: empty and unreadable pieces, numbers that are no
    // permutation of three columns, a font text without numbers, and a face name longer than the
    // 31 characters a LOGFONT can hold.
    setListColumInfo(name, u"//x y z/\x01\x02/");
    setListOrderArray(name, u"9 9 9 ");
    setListFontInfo(name, u"not a font");
    setListFontFace(name, u"An extremely long face name that goes on and on beyond thirty-one");
    ListHost<> h;
    setUpThree(h.list, &m.manager, name);
    EXPECT_EQ(u8(h.list.getColumnData(0)->title), "First");
    EXPECT_EQ(h.list.getColumnData(0)->width, 85);
    ASSERT_TRUE(h.list.getListFont());
}

// ---- "Column properties"

#include "lists/EditLCtrlPropertiesDlg.h"
#include "lists/resources/resource.h"

namespace {
using kelmot::test::PromptScript;

// Starts from a cleared profile, unlike setUpThree. Each cell holds the first letter of its
// column's title in lower case, so a moved column can be recognised by its cell text.
void setUpFour(CEditListControl& list, DbManager* manager, const char16_t* name) {
    clearLayout(name);
    list.init(manager, name, 3);
    list.addColumn(column(1, kColAscii, u"A"));
    ColumnDescriptor fixed = column(2, kColAscii, u"Fixed", true);
    fixed.movable = false;
    fixed.canHide = false;
    list.addColumn(fixed);
    list.addColumn(column(3, kColAscii, u"C"));
    list.addColumn(column(4, kColAscii, u"D"));
    list.finishColumnSetup();
    CStringArray texts;
    for (auto* t : {u"a", u"f", u"c", u"d"}) texts.Add(t);
    list.addTextRow(nullptr, 1, texts, true);
}

std::vector<std::string> titles(CEditListControl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.getColumnCount(); ++i) out.push_back(u8(list.getColumnData(i)->title));
    return out;
}

// As a click would: one selected item.
void select(CListCtrl& list, int item) {
    // The other items are cleared first, because selecting one item does not unselect the rest in
    // a list that allows several.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The cast is unchecked, so id must name a button of the dialog.
CButton* button(CDialog& d, UINT id) { return static_cast<CButton*>(d.GetDlgItem(static_cast<int>(id))); }
}  // namespace

TEST(ListPropertiesDialog, MovesJumpOverFixedColumnsAndOkApplies) {
    Model m;
    ListHost<> h;
    setUpFour(h.list, &m.manager, u"TEST_PROPS_OK");
    kelmot::test::showActive(&h.host);
    PromptScript script;
    const COLORREF green = RGB(0, 160, 0);
    // The handler runs while openPropertiesDialog waits for the dialog, so it and the colour
    // answer have to be registered before that call.
    script.dialog(IDD_EDITLIST_PROPERTIES, [&](CDialog& d) {
        auto& dlg = static_cast<CEditLCtrlPropertiesDlg&>(d);
        CListCtrl& list = dlg.columnList();
        EXPECT_EQ(u8(list.GetItemText(1, 1)), "/ Hide not possible  / Fixed position  / Disabled  ");
        // "A" moves down past the fixed column to position 2.
        select(list, 0);
        // "A" changes places with "C", the next movable column, and "Fixed" stays at position 1.
        button(d, IDC_PROPERTIES_DOWN)->Click();
        EXPECT_EQ(u8(list.GetItemText(2, 0)), "A");
        EXPECT_EQ(u8(list.GetItemText(0, 0)), "C");
        // The fixed column cannot be unticked, nor moved.
        list.SetCheck(1, FALSE);
        EXPECT_TRUE(list.GetCheck(1));
        select(list, 1);
        EXPECT_FALSE(button(d, IDC_PROPERTIES_UP)->IsWindowEnabled());
        // "D" is hidden, "A" gets a green background.
        list.SetCheck(3, FALSE);
        // Item 2 is "A" after the move, so the green background is expected at position 2 of the
        // list and nowhere else.
        select(list, 2);
        button(d, IDC_PROPERTIES_BACK_COLOR)->Click();
        kelmot::test::captureWindow(&d, "lists_column_properties.png");
        button(d, IDC_PROPERTIES_OK)->Click();
        return IDOK;
    });
    script.color(&green);   // asked inside the dialog
    EXPECT_EQ(h.list.openPropertiesDialog(), IDOK);
    EXPECT_EQ(titles(h.list), (std::vector<std::string>{"C", "Fixed", "A", "D"}));
    EXPECT_EQ(columnTexts(h.list, 0), std::vector<std::string>{"c"});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.list.getColumnData(i)->backColour, i == 2 ? green : 0xFFFFFFu) << i;
    EXPECT_TRUE(h.list.getColumnData(3)->hidden);
}

TEST(ListPropertiesDialog, CancelChangesNothing) {
    Model m;
    ListHost<> h;
    setUpFour(h.list, &m.manager, u"TEST_PROPS_CANCEL");
    h.list.sortByColumn(2, true);
    // The profile holds another order and sort column than the list now shows.
    setListOrderArray(u"TEST_PROPS_CANCEL", u"3 1 2 0 ");
    setListLastSortCol(u"TEST_PROPS_CANCEL", 0);
    LOGFONT before{};
    h.list.getListFont()->GetLogFont(&before);
    PromptScript script;
    const COLORREF red = RGB(255, 0, 0);
    LOGFONT big = before;
    big.lfHeight = -30;
    script.dialog(IDD_EDITLIST_PROPERTIES, [&](CDialog& d) {
        auto& dlg = static_cast<CEditLCtrlPropertiesDlg&>(d);
        // One change of each kind is made before cancelling: colour, font, order and visibility.
        // "A" moves to position 2, so item 3 is still "D" when it is unticked.
        select(dlg.columnList(), 0);
        button(d, IDC_PROPERTIES_TEXT_COLOR)->Click();
        button(d, IDC_PROPERTIES_FONT)->Click();
        button(d, IDC_PROPERTIES_DOWN)->Click();
        dlg.columnList().SetCheck(3, FALSE);
        return IDCANCEL;
    });
    script.color(&red).font(&big);
    EXPECT_EQ(h.list.openPropertiesDialog(), IDCANCEL);
    EXPECT_EQ(titles(h.list), (std::vector<std::string>{"A", "Fixed", "C", "D"}));
    // Copies four entries from the raw data, which relies on the order holding one entry for each
    // of the four columns.
    std::vector<int32_t> order(h.list.getColumnOrder().GetData(), h.list.getColumnOrder().GetData() + 4);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(h.list.getSortColumn(), 2);
    EXPECT_EQ(h.list.getColumnData(0)->textColour, 0u);
    EXPECT_FALSE(h.list.getColumnData(3)->hidden);
    LOGFONT after{};
    h.list.getListFont()->GetLogFont(&after);
    EXPECT_EQ(after.lfHeight, before.lfHeight);
}
