// The Find dialog: what it hands the search, the history it keeps and the options it stores.
#include "appconfig/settings.h"
#include "expertview/FindDialog.h"
#include "platform/mfc/afxapp.h"
#include "platform/pavlet/jqvvalue.h"
#include "tests/support/geometry_check.h"
#include "tests/support/kelmot_test_support.h"

#include <QApplication>
#include <QWidget>
#include <QClipboard>
#include <QStyle>
#include <gtest/gtest.h>

using kelmot::test::PromptScript;
using kelmot::test::utf8;

namespace {

// Setting a registry key decides where an MFC application keeps its profile values. The fixture
// holds one of these as a member, so it is constructed before SetUp touches any setting.
struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// Builds the profile entry name of one history slot: key(0) gives "String0", key(20) gives
// "String20". Some tests write the same names out literally, so the format has to match them.
CString key(int n) {
    CString k;
    k.Format(u"String%d", n);
    return k;
}

// Every test starts from an empty history and all three options at 0, and then stores only what it
// needs before opening the dialog.
struct Find : ::testing::Test {
    TestApp app;
    void SetUp() override {
        // The bound is inclusive because the dialog can write one key more than kHistorySize.
        // Stopping earlier would leave that last entry behind for the next test.
        for (int n = 0; n <= FindDialog::kHistorySize; ++n) setRecentSearchString(key(n), u"");
        setSearchMatchCase(0);
        setSearchMatchWholeWord(0);
        setSearchInWholeDB(0);
    }
    // Runs the dialog; act works inside it and gives the result.
    CString run(std::function<int(FindDialog&)> act, INT_PTR* result = nullptr) {
        // Constructed only here, after the test has stored its settings, because the constructor
        // already reads the options. It outlives DoModal so that searchText can still be read once
        // the window is closed.
        FindDialog dlg;
        // The script has to be in place before DoModal, which does not return until the dialog has
        // ended.
        PromptScript script;
        script.dialog(IDD_FIND_DIALOG, [&](CDialog& d) { return act(static_cast<FindDialog&>(d)); });
        const INT_PTR r = dlg.DoModal();
        if (result) *result = r;
        return dlg.searchText;
    }
    // Reads the stored entries rather than the combo box, including the one key past kHistorySize.
    // Empty slots are skipped, so a gap between entries would not show in the result.
    std::vector<std::string> history() {
        std::vector<std::string> h;
        for (int n = 0; n <= FindDialog::kHistorySize; ++n) {
            const CString s = getRecentSearchString(key(n));
            if (!s.IsEmpty()) h.push_back(utf8(s));
        }
        return h;
    }
};

TEST_F(Find, ShowsAtItsRealSize) {
    setRecentSearchString(u"String0", u"Engine");
    run([](FindDialog& d) {
        CString shown;
        d.stringCombo.GetWindowText(shown);
        EXPECT_EQ(utf8(shown), "Engine");
        EXPECT_FALSE(kelmot::test::captureWindow(&d, "find_dialog_329.png").empty());
        // Joining the names into one string makes a failure print every control that is cut off,
        // not just a count.
        std::string cut;
        for (const std::string& f : kelmot::test::cutControls(&d)) cut += f + "\n";
        EXPECT_EQ(cut, "");
        CRect ok, cancel;
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(ok.right, cancel.left - 16);
        return IDCANCEL;
    });
}

// At its smallest (400 x 200 pixels) every label, check box and button shows its whole text.
TEST_F(Find, EveryTextFitsItsControlAtTheSmallestSize) {
    run([](FindDialog& d) -> int {
        // Asks for far less than the minimum, so the dialog stops at its smallest size; the pump
        // then lets the layout settle before anything is measured.
        d.MoveWindow(0, 0, 100, 50);
        kelmot::test::pump();
        QStyle* style = QApplication::style();
        // A check box draws its text after the indicator and a gap, so both widths are added to
        // what the text itself needs.
        const int box = style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        const struct { UINT id; int extra; } controls[] = {
            {IDC_FIND_STRING_LABEL, 0}, {IDC_FIND_VALUE_LABEL, 0}, {IDC_FIND_MATCH_CASE, box},
            {IDC_FIND_WHOLE_WORD, box}, {IDC_FIND_WHOLE_DATABASE, box}, {IDOK, 8}, {IDCANCEL, 8}};
        for (const auto& c : controls) {
            CWnd* control = d.GetDlgItem(static_cast<int>(c.id));
            if (!control) {
                // ASSERT macros expand to a plain return, which a lambda returning int cannot
                // contain; the failure is recorded by hand and the remaining controls are still
                // checked.
                ADD_FAILURE() << "no control " << c.id;
                continue;
            }
            CString text;
            control->GetWindowText(text);
            // The mnemonic marker is not drawn as a character, so counting it would overstate the
            // width needed.
            text.Remove(u'&');
            CRect r;
            control->GetWindowRect(&r);
            const int need = control->GetQWidget()->fontMetrics().horizontalAdvance(QString::fromUtf16(text.GetString())) + c.extra;
            EXPECT_LE(need, r.Width()) << utf8(text);
        }
        return IDCANCEL;
    });
}

TEST_F(Find, ValueFieldGivesTheDecimalTextToSearch) {
    struct Case { int presentation; const char16_t* typed; const char* searched; };
    // Hex 1A is 16 + 10 = 26 and binary 11010 is 16 + 8 + 2 = 26. FFFFFFFF is the largest 32-bit
    // value, and the longer 1FFFFFFFF is held at that same maximum. Decimal input keeps its
    // leading zeros, and an empty field gives an empty text.
    const Case cases[] = {
        {e_JQVHex, u"1A", "26"},       {e_JQVBin, u"11010", "26"}, {e_JQVHex, u"FFFFFFFF", "4294967295"},
        {e_JQVDec, u"0026", "0026"},   {e_JQVHex, u"", ""},        {e_JQVHex, u"1FFFFFFFF", "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(CString(c.typed)));
        const CString searched = run([&](FindDialog& d) {
            // With the text field empty, the search text can only come from the value field.
            d.stringCombo.SetWindowText(u"");
            d.valueEdit.SetValuePresentation(c.presentation);
            d.valueEdit.SetWindowText(c.typed);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDOK;
        });
        EXPECT_EQ(utf8(searched), c.searched);
        // A value search is not recorded, so the history stays empty from one case to the next.
        EXPECT_TRUE(history().empty());
    }
}

TEST_F(Find, HistoryPutsTheTextSearchedFirstOnceAndIsWrittenOnCancelToo) {
    setRecentSearchString(u"String0", u"bar");
    setRecentSearchString(u"String1", u"foo");
    run([](FindDialog& d) {
        EXPECT_EQ(d.stringCombo.GetCount(), 2);
        // "foo" is already stored in second place: it moves to the front instead of being added
        // again, turning bar, foo into foo, bar.
        d.stringCombo.SetWindowText(u"foo");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    EXPECT_EQ(history(), (std::vector<std::string>{"foo", "bar"}));
    // Cancel with a text still records it; the options stay as they were.
    setSearchMatchCase(0);
    const CString searched = run([](FindDialog& d) {
        d.stringCombo.SetWindowText(u"Foo");
        d.CheckDlgButton(IDC_FIND_MATCH_CASE, BST_CHECKED);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(utf8(searched), "Foo");
    // Entries are compared with case, so "Foo" is added in front and "foo" keeps its own place.
    EXPECT_EQ(history(), (std::vector<std::string>{"Foo", "foo", "bar"}));
    EXPECT_EQ(getSearchMatchCase(), 0);
}

TEST_F(Find, TwentyEntriesAndANewOneWriteTwentyOneKeysAndReadBackTwenty) {
    // Fills String0 to String19 with s0 to s19. Searching "new" then shifts each entry down by
    // one, which puts s19 into String20.
    for (int n = 0; n < 20; ++n) {
        CString s;
        s.Format(u"s%d", n);
        setRecentSearchString(key(n), s);
    }
    run([](FindDialog& d) {
        EXPECT_EQ(d.stringCombo.GetCount(), 20);
        d.stringCombo.SetWindowText(u"new");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    EXPECT_EQ(utf8(getRecentSearchString(u"String0")), "new");
    EXPECT_EQ(utf8(getRecentSearchString(u"String20")), "s19");
    run([](FindDialog& d) {
        // String20 is still stored, but the list takes only the first twenty, so it now ends with
        // s18.
        EXPECT_EQ(d.stringCombo.GetCount(), 20);
        return IDCANCEL;
    });
}

TEST_F(Find, OptionsAreReadAndWrittenOnOkOnly) {
    setSearchMatchWholeWord(1);
    {
        // No window is opened here: the members already hold the stored options after
        // construction.
        FindDialog d;
        EXPECT_FALSE(d.matchCase);
        EXPECT_TRUE(d.matchWholeWord);
        EXPECT_FALSE(d.searchWholeDatabase);
    }
    INT_PTR result = 0;
    run(
        [](FindDialog& d) {
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_FIND_WHOLE_WORD), BST_CHECKED);
            // Each box is set to the opposite of its stored value (0, 1, 0 becomes 1, 0, 1), so an
            // option that is not written back shows up.
            d.CheckDlgButton(IDC_FIND_MATCH_CASE, BST_CHECKED);
            d.CheckDlgButton(IDC_FIND_WHOLE_WORD, BST_UNCHECKED);
            d.CheckDlgButton(IDC_FIND_WHOLE_DATABASE, BST_CHECKED);
            d.stringCombo.SetWindowText(u"x");
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDOK;
        },
        &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(getSearchMatchCase(), 1);
    EXPECT_EQ(getSearchMatchWholeWord(), 0);
    EXPECT_EQ(getSearchInWholeDB(), 1);
}

TEST_F(Find, FieldsEmptyEachOtherOnFocus) {
    run([](FindDialog& d) {
        d.valueEdit.SetWindowText(u"1A");
        d.stringCombo.SetFocus();
        // Sends the notification a combo box gives its parent, with the control ID in the low word
        // and the code in the high word.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_STRING, CBN_SETFOCUS), reinterpret_cast<LPARAM>(d.stringCombo.m_hWnd));
        CString value;
        d.valueEdit.GetWindowText(value);
        EXPECT_TRUE(value.IsEmpty());
        d.stringCombo.SetWindowText(u"abc");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_VALUE, EN_SETFOCUS), reinterpret_cast<LPARAM>(d.valueEdit.m_hWnd));
        CString text;
        d.stringCombo.GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty());
        return IDCANCEL;
    });
}

// Reopened, the field shows the last text selected: what the author types replaces it.
TEST_F(Find, TheLastTextIsSelectedSoTypingReplacesIt) {
    setRecentSearchString(u"String0", u"Engine");
    const CString searched = run([](FindDialog& d) {
        kelmot::test::showActive(&d);
        CWnd* focus = CWnd::GetFocus();
        // The focus may be on the combo box itself or on the edit field inside it, so both are
        // accepted.
        EXPECT_TRUE(focus && (focus == &d.stringCombo || focus->GetParent() == &d.stringCombo));
        kelmot::test::typeText(focus, "Gear");
        return IDOK;
    });
    EXPECT_EQ(utf8(searched), "Gear");
}

TEST_F(Find, CannotBeMadeSmallerThan400By200) {
    run([](FindDialog& d) {
        CRect r;
        d.GetWindowRect(&r);
        d.MoveWindow(r.left, r.top, 120, 80);
        kelmot::test::pump();
        d.GetWindowRect(&r);
        EXPECT_GE(r.Width(), 400);
        EXPECT_GE(r.Height(), 200);
        // Cancel keeps to the bottom right corner, OK 16 pixels left of it.
        d.MoveWindow(r.left, r.top, 700, 300);
        kelmot::test::pump();
        CRect client, ok, cancel;
        d.GetClientRect(&client);
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
        // GetWindowRect gives screen coordinates while the client rectangle starts at 0,0, so the
        // buttons are converted before the margins are compared.
        d.ScreenToClient(&ok);
        d.ScreenToClient(&cancel);
        EXPECT_EQ(cancel.right, client.right - 8);
        EXPECT_EQ(cancel.bottom, client.bottom - 8);
        EXPECT_EQ(ok.right, cancel.left - 16);
        EXPECT_EQ(ok.top, cancel.top);
        return IDCANCEL;
    });
}

TEST_F(Find, CtrlCInTheComboBoxCopiesItsText) {
    run([](FindDialog& d) {
        kelmot::test::showActive(&d);
        d.stringCombo.SetWindowText(u"copied text");
        d.stringCombo.SetFocus();
        // Selects the whole text, since a copy takes only the selection.
        d.stringCombo.SetEditSel(0, -1);
        // Seeds the clipboard with a different text, so leftover content cannot make the check
        // pass.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Ctrl held: the dialog hands the copy to the field with the focus.
        kelmot::test::pressKey(&d.stringCombo, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "copied text");
        return IDCANCEL;
    });
}

}  // namespace
