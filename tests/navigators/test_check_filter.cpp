// The consistency filter: its dialog over the checker rules, what it remembers in the
// profile, and the filter it applies to the Consistency channel.
#include <gtest/gtest.h>

#include <QtWidgets>

#include "appconfig/settings.h"
#include "hub/OutputCheckFilter.h"
#include "hub/OutputView.h"
#include "hub/resources/resource.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxprompt.h"
#include "tests/support/kelmot_test_support.h"

namespace {

using kelmot::test::u8;
constexpr LPCTSTR kDialog = u"OutputErrorFilters";

// Makes a rule as the checker reports it, with high bits set above the plain number: 7 becomes
// 0x30000007. The texts expected below show the plain number, so the code under test has to strip
// those bits.
CheckerRuleInfo rule(uint32_t number, int kind, int severity, uint32_t count) {
    return {number | 0x30000000u, kind, severity, count};
}

struct CheckFilter : ::testing::Test {
    CWinApp app{u"JQV Kelmot"};
    void SetUp() override {
        app.SetRegistryKey(u"Corvane\\JQV9");
        // The stored choice is the rule numbers as the list shows them, each followed by a blank.
        // Rule 7 is stored as "0007" because its kind pads the number to four digits.
        setDialogString(kDialog, u"ErrorFilters", u"15 0007 ");
        // The profile can hold a window place from an earlier run or test, so each test starts
        // with none saved.
        setDialogInt(kDialog, u"SaveWindowPosition", 0);
        // Rule 12 found nothing and is not listed; stored "15 " must not tick rule 5.
        checkerRuleSource() = [] {
            // The order matters to the tests: with rule 12 left out, the unsorted rows are 0 for
            // rule 7, 1 for rule 15 and 2 for rule 5.
            return std::vector<CheckerRuleInfo>{rule(7, 3, 3, 2), rule(12, 1, 1, 0), rule(15, 1, 2, 1), rule(5, 5, 1, 4)};
        };
    }
    // The rule source is global, so it is cleared to keep these rules out of other tests in the
    // same process.
    void TearDown() override { checkerRuleSource() = nullptr; }
    // Reads one column from top to bottom in the current row order, so the same helper checks both
    // contents and sorting.
    static std::vector<std::string> column(CListCtrl& list, int sub) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(u8(list.GetItemText(i, sub)));
        return out;
    }
    static std::vector<bool> checks(CListCtrl& list) {
        std::vector<bool> out;
        for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetCheck(i) != FALSE);
        return out;
    }
    // Sends the dialog the notification that a click on a column header causes, so the sorting
    // runs through the message map. SendMessage returns after the handling, so the structure can
    // live on the stack.
    static void columnClick(CDialog& dlg, int column) {
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = dlg.GetDlgItem(IDC_OUTPUT_CHECK_FILTER_LIST)->GetSafeHwnd();
        nm.hdr.idFrom = IDC_OUTPUT_CHECK_FILTER_LIST;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = column;
        dlg.SendMessage(WM_NOTIFY, IDC_OUTPUT_CHECK_FILTER_LIST, reinterpret_cast<LPARAM>(&nm));
    }
};

}  // namespace

TEST(CheckFilterTexts, NumbersKindsAndPatterns) {
    // The pattern has to match the start of a checker message exactly. Severity 1 gives "Warning"
    // with no level, 2 gives "Error" with (E1), and 3 gives "Error" with (E2). Kind 3 adds "QNT."
    // and pads the number, kind 5 adds "ODX-RS-GE-", and the other kinds put two blanks before the
    // number. Severity 0 has no word, so rule 9 becomes just "  9:".
    const struct { CheckerRuleInfo r; const char* number; const char* kind; const char* pattern; } cases[] = {
        {rule(7, 3, 3, 1), "0007", "Pellow", "Error QNT.0007 (E2):"},
        {rule(40, 5, 2, 1), "40", "ODX RS", "Error ODX-RS-GE-40 (E1):"},
        {rule(12, 1, 1, 1), "12", "ASAM", "Warning  12:"},
        {rule(3, 4, 2, 1), "3", "Corvane", "Error  3 (E1):"},
        {rule(9, 0, 0, 1), "9", "ODX-Schema", "  9:"},
        {rule(8, 2, 3, 1), "8", "", "Error  8 (E2):"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(u8(COutputCheckFilter::ruleNumberText(k.r)), k.number);
        EXPECT_EQ(u8(COutputCheckFilter::ruleKindText(k.r.kind)), k.kind);
        EXPECT_EQ(u8(COutputCheckFilter::patternOf(k.r)), k.pattern);
    }
}

TEST_F(CheckFilter, ListsTheRulesThatFoundSomethingAndKeepsTheChoice) {
    kelmot::test::PromptScript script;
    // The handler is queued here and runs inside the next DoModal, so each script.dialog call has
    // to come before the dialog it drives.
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
        auto& dlg = static_cast<COutputCheckFilter&>(d);
        CListCtrl& list = dlg.m_list;
        EXPECT_EQ(column(list, 1), (std::vector<std::string>{"0007", "15", "5"}));
        EXPECT_EQ(column(list, 2), (std::vector<std::string>{"Pellow", "ASAM", "ODX RS"}));
        EXPECT_EQ(column(list, 3), (std::vector<std::string>{"Error (E2)", "Error (E1)", "Warning"}));
        EXPECT_EQ(column(list, 4), (std::vector<std::string>{"2", "1", "4"}));
        EXPECT_EQ(checks(list), (std::vector<bool>{true, true, false}));
        // Swaps the choice: rule 7 goes and rule 5 comes, while rule 15 keeps the tick it got from
        // the profile.
        list.SetCheck(0, FALSE);
        list.SetCheck(2, TRUE);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;   // not reached: OK ended the dialog
    });
    COutputCheckFilter dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The patterns follow the rows, not the order in which the ticks were set: row 1 gives rule 15
    // and row 2 gives rule 5.
    ASSERT_EQ(dlg.m_patterns.GetSize(), 2);
    EXPECT_EQ(u8(dlg.m_patterns[0]), "Error  15 (E1):");
    EXPECT_EQ(u8(dlg.m_patterns[1]), "Warning ODX-RS-GE-5:");
    EXPECT_EQ(u8(getDialogString(kDialog, u"ErrorFilters")), "15 5 ");

    // Cancel changes nothing; nothing ticked stores the empty choice.
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
        auto& dlg = static_cast<COutputCheckFilter&>(d);
        EXPECT_EQ(checks(dlg.m_list), (std::vector<bool>{false, true, true}));
        // Changes the ticks before cancelling, so the unchanged profile text below proves that
        // Cancel drops an actual change.
        dlg.checkAll(false);
        return IDCANCEL;
    });
    COutputCheckFilter cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(u8(getDialogString(kDialog, u"ErrorFilters")), "15 5 ");
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
        static_cast<COutputCheckFilter&>(d).checkAll(false);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    COutputCheckFilter none;
    EXPECT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.m_patterns.GetSize(), 0);
    EXPECT_EQ(u8(getDialogString(kDialog, u"ErrorFilters")), "");
}

TEST_F(CheckFilter, TicksFollowTheSelectionSortingAndTheMenu) {
    kelmot::test::PromptScript script;
    std::vector<std::string> menuTexts;
    // Stands in for the user at the popup menu: it notes the texts offered and picks the first
    // command. It is global and captures a local by reference, so it has to be reset before this
    // test ends.
    AfxSetPopupMenuChooser([&](CMenu* menu) -> UINT {
        for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString t;
            menu->GetMenuString(i, t, MF_BYPOSITION);
            menuTexts.push_back(u8(t));
        }
        return ID_CHECK_FILTER_CHECK_ALL;
    });
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [&](CDialog& d) {
        auto& dlg = static_cast<COutputCheckFilter&>(d);
        CListCtrl& list = dlg.m_list;
        dlg.checkAll(false);
        // A tick on one of the selected rows ticks them all; the others stay.
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        // Row 0 gets its tick through the shared selection, while row 1 is not selected and stays
        // clear. Unticking row 0 next clears row 2 in the same way.
        list.SetCheck(2, TRUE);
        EXPECT_EQ(checks(list), (std::vector<bool>{true, false, true}));
        list.SetCheck(0, FALSE);
        EXPECT_EQ(checks(list), (std::vector<bool>{false, false, false}));

        // Count ascending, then descending; the rule number as a number, not as text.
        columnClick(dlg, 4);
        // The counts are 2 for rule 7, 1 for rule 15 and 4 for rule 5, so ascending order gives
        // 15, 7, 5.
        EXPECT_EQ(column(list, 1), (std::vector<std::string>{"15", "0007", "5"}));
        columnClick(dlg, 4);
        EXPECT_EQ(column(list, 1), (std::vector<std::string>{"5", "0007", "15"}));
        // A click on another column starts ascending again, although the last sort was descending.
        // Sorted as text the numbers would come out as 0007, 15, 5.
        columnClick(dlg, 1);
        EXPECT_EQ(column(list, 1), (std::vector<std::string>{"5", "0007", "15"}));
        // The kind column sorts by its text. By kind number, Pellow (3) would come before ODX RS
        // (5).
        columnClick(dlg, 2);
        EXPECT_EQ(column(list, 2), (std::vector<std::string>{"ASAM", "ODX RS", "Pellow"}));

        // The right click's menu.
        CRect r;
        list.GetItemRect(0, &r, LVIR_BOUNDS);
        kelmot::test::click(&list, r.left + 30, r.top + 3, true);
        EXPECT_EQ(checks(list), (std::vector<bool>{true, true, true}));
        // Moved before it closes: the place is kept for the next time.
        CRect w;
        dlg.GetWindowRect(&w);
        dlg.MoveWindow(40, 50, w.Width(), w.Height());
        return IDCANCEL;
    });
    COutputCheckFilter dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    AfxSetPopupMenuChooser(nullptr);
    EXPECT_EQ(menuTexts, (std::vector<std::string>{"CheckAll", "UncheckAll"}));
    // The place is saved although the dialog was cancelled: Cancel drops the ticks, not the window
    // position.
    EXPECT_EQ(getDialogInt(kDialog, u"SaveWindowPosition"), 1);
    const CRect saved = getDialogPosRect(kDialog);
    EXPECT_EQ(saved.TopLeft(), CPoint(40, 50));
    EXPECT_GT(saved.Width(), 0);

    // Opened again, it comes up where it was, modal or modeless.
    CRect shown;
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [&](CDialog& d) {
        d.GetWindowRect(&shown);
        return IDCANCEL;
    });
    COutputCheckFilter modal;
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_NEAR(shown.left, 40, 3);   // the frame the platform adds once the window shows
    EXPECT_NEAR(shown.top, 50, 3);
    // A modeless dialog takes its place from the profile too. Its position is read through the
    // window placement and compared exactly, without the tolerance used above.
    COutputCheckFilter again;
    ASSERT_TRUE(again.Create(IDD_OUTPUT_CHECK_FILTER, nullptr));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    again.GetWindowPlacement(&wp);
    EXPECT_EQ(CRect(wp.rcNormalPosition).TopLeft(), CPoint(40, 50));
    again.DestroyWindow();
}

TEST_F(CheckFilter, TheSeverityCellIsColouredBySeverity) {
    kelmot::test::PromptScript script;
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
        CListCtrl& list = static_cast<COutputCheckFilter&>(d).m_list;
        EXPECT_FALSE(kelmot::test::captureWindow(&d, "check_filter_colours.png").empty());
        const QImage img = list.GetQWidget()->grab().toImage();
        // Counts the pixels of one cell that satisfy pred. The cell's rectangle is clipped to the
        // grabbed image, since a column can reach past the visible part of the list.
        auto count = [&](int row, int sub, auto pred) {
            CRect r;
            list.GetSubItemRect(row, sub, LVIR_BOUNDS, r);
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && pred(img.pixelColor(x, y))) ++n;
            return n;
        };
        // The limits leave room for the blended pixels at the edges of letters, and no colour can
        // pass as both red and green.
        auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
        auto green = [](QColor c) { return c.green() > 140 && c.red() < 90 && c.blue() < 90; };
        // Black text: every channel low (a dark red pixel of a coloured text is no black).
        auto dark = [](QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
        // Rows: 0007 severity 3, 15 severity 2, 5 severity 1.
        const struct { int row; bool red, green; } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}};
        for (const auto& c : cases) {
            // More than five pixels are needed before a cell counts as coloured, so a few stray
            // ones do not decide the result.
            EXPECT_EQ(count(c.row, 3, red) > 5, c.red) << "row " << c.row;
            EXPECT_EQ(count(c.row, 3, green) > 5, c.green) << "row " << c.row;
            EXPECT_EQ(count(c.row, 3, dark), 0) << "row " << c.row;
            // The other cells stay black on white.
            EXPECT_EQ(count(c.row, 2, red) + count(c.row, 2, green), 0) << "row " << c.row;
            // Also shows that the dark test does find black text, which gives the zero expected in
            // the severity cell its meaning.
            EXPECT_GT(count(c.row, 2, dark), 5) << "row " << c.row;
        }
        return IDCANCEL;
    });
    COutputCheckFilter dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(CheckFilter, ApplyShowsOnlyTheTickedRulesMessages) {
    COutputView v;
    COutputLineList saved;
    std::vector<std::unique_ptr<COutputLine>> owned;
    for (const char16_t* t : {u"/db/path.qyd", u"Error QNT.0007 (E2): <C::D><BaseVariant::BV> first",
                              u"    detail of 7", u"Warning ODX-RS-GE-5: <C::D> second", u"    detail of 5",
                              u"Error  15 (E1): third", u"    detail of 15", u"3 messages", u"Check done"}) {
        // saved holds plain pointers to lines that owned keeps alive. When owned grows it moves
        // the unique_ptrs, not the lines, so the pointers stay valid.
        owned.push_back(std::make_unique<COutputLine>(t, kOutputConsistency));
        saved.push_back(owned.back().get());
        v.addLine(t, kOutputConsistency);
    }
    v.setConsistencyLines(saved);
    v.flush();
    kelmot::test::PromptScript script;
    script.dialog(IDD_OUTPUT_CHECK_FILTER, IDCANCEL);
    // Cancelling the dialog must leave the channel unfiltered, with its nine lines.
    v.applyCheckFilter();
    EXPECT_FALSE(v.isFiltered());
    EXPECT_EQ(v.getLineCount(kOutputConsistency), 9);

    script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
        auto& dlg = static_cast<COutputCheckFilter&>(d);
        dlg.m_list.SetCheck(0, TRUE);   // 0007
        dlg.m_list.SetCheck(1, FALSE);  // 15
        dlg.m_list.SetCheck(2, TRUE);   // 5
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    v.applyCheckFilter();
    v.flush();
    EXPECT_TRUE(v.isFiltered());
    std::vector<std::string> shown;
    for (COutputLine* l : *v.getChannelLines(kOutputConsistency)) shown.push_back(u8(l->m_text));
    // An indented detail line shares the fate of the finding above it. The path at the top and the
    // two closing lines belong to no ticked rule, so they go as well.
    EXPECT_EQ(shown, (std::vector<std::string>{"Error QNT.0007 (E2): <C::D><BaseVariant::BV> first", "    detail of 7",
                                               "Warning ODX-RS-GE-5: <C::D> second", "    detail of 5"}));
    // Resetting brings back the lines the filter hid, the path and the closing lines included.
    v.resetCheckFilter();
    v.flush();
    EXPECT_EQ(v.getLineCount(kOutputConsistency), 9);
}
