// The DTC panel: the DTC-DOP's own and referenced DTCs, New and Delete in each list, the
// references following their DTCs, navigation by path, and the rule set's hidden columns.
#include "list_panel_fixture.h"
#include "panels/DtcsDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/list_panel_resource.h"

#include <QtCore/Qt>

#include <fstream>
#include <functional>
#include <sstream>

#include "hub/OutputView.h"

using namespace panelstest;

namespace {

// Runs the DTC panel on a small model and compares what its two lists show with what the model
// holds. SetUp gives one DTC-DOP two DTCs of its own and three references to DTCs of a second
// DTC-DOP, open() shows the dialog on it, and the tests then act through typed keys, the row menu
// or the manager's commands. New and Delete go to the list that has the focus, so the tests set
// the focus before they send them. The handles to the model are shared by the helpers and the
// tests and are let go before the base class tears down.
struct Dtcs : PanelHost {
    OmxDtcDopPtr dtcDop, other;
    OmxDtcsPtr dtcs;
    CDtcsDialog* panel = nullptr;

    // Works on the model alone and leaves the commit to the caller. The ID is derived from the
    // name, so A becomes DTC.A, which the CSV tests look for in the first column. Without a text
    // argument no TEXT is made, which leaves X, Y and Z without one.
    OmxDtcPtr dtc(OmxDtcs* owner, const char16_t* name, uint32_t code, const char16_t* text = nullptr) {
        OmxDtcPtr d = owner->appendDtcs();
        d->setShortName(name);
        d->setTroubleCode(code);
        d->setOdxId(u"DTC." + std::u16string(name));
        if (text) d->getOrCreateText()->setContent(text);
        return d;
    }
    void SetUp() override {
        PanelHost::SetUp();
        forgetLayout(u"IDX_DTCS_CTRL");
        forgetLayout(u"IDX_DTC_REFS_CTRL");
        dtcDop = dds->appendDtcDops();
        dtcDop->setShortName(u"DOP");
        // 0xFFFF, the largest code typed in the hexadecimal test, just fills these 16 bits.
        dtcDop->getDiagCodedType()->setBitLength(16);   // codes of two bytes
        dtcs = dtcDop->getOrCreateDtcs();
        // B goes in before A on purpose: the stored order differs from the sorted one, so a list
        // that merely copied the model's order would be noticed.
        dtc(dtcs.get(), u"B", 0x200, u"Second");
        dtc(dtcs.get(), u"A", 0x100, u"First");
        other = dds->appendDtcDops();
        other->setShortName(u"Other");
        OmxDtcsPtr otherDtcs = other->getOrCreateDtcs();
        // The three targets share the code 0x900, so only their names tell them apart. They belong
        // to the other DTC-DOP; this one holds just the references.
        for (const char16_t* n : {u"X", u"Y", u"Z"}) dtcs->addDtcRefs(dtc(otherDtcs.get(), n, 0x900).object());
        db()->commit(true);
    }
    void TearDown() override {
        // Tests store lambdas here that capture their local variables by reference. Resetting the
        // selectors keeps a later test from calling into a stack frame that is gone.
        panelSelectors() = PanelSelectors{};
        dtcDop = other = OmxDtcDopPtr();
        dtcs = OmxDtcsPtr();
        PanelHost::TearDown();
    }
    void open(bool readOnly = false, ODBObject* object = nullptr) {
        // A test may open the panel several times; the old one is closed first, and the member
        // then points to the new dialog. Pointers to the previous panel's lists must not be used
        // after this.
        closePanel(host.frame);
        panel = show(new CDtcsDialog(object ? object : dtcDop.object(), &manager, nullptr, readOnly), IDD_DTCS, readOnly);
        kelmot::test::showActive(&host);
    }
    // Reads the references in the model's order, not in the sorted order of the rows, and keeps
    // duplicates: after a second reference to Y the result is X, Y, Z, Y.
    std::vector<std::string> refNames() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < dtcs->getDtcRefsCount(); ++i) out.push_back(u8(dtcs->getDtcRefsTarget(i)->getShortName()));
        return out;
    }
    using Names = std::vector<std::string>;
    Names sorted(Names n) {
        std::sort(n.begin(), n.end());
        return n;
    }
};

}  // namespace

TEST_F(Dtcs, BothListsShowTheirDtcsAndRuleSet2HidesTiAndLevel) {
    for (int ruleSet : {1, 2}) {
        SCOPED_TRACE(ruleSet);
        // Stands before open() so that the panel is built under this rule set, and lives for one
        // round of the loop.
        AuthoringRuleSet rules(ruleSet);
        forgetLayout(u"IDX_DTCS_CTRL");   // the lists of the first round kept theirs
        forgetLayout(u"IDX_DTC_REFS_CTRL");
        open();
        // The casts give both members the same pointer type, which the braced list needs to be
        // iterated.
        for (CEditListControl* list : {static_cast<CEditListControl*>(&panel->m_dtcList), static_cast<CEditListControl*>(&panel->m_refList)}) {
            ASSERT_EQ(list->getColumnCount(), 6);
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(list->getColumnData(c)->hidden, ruleSet == 2 && (c == 4 || c == 5)) << c;
            EXPECT_EQ(list->getColumnData(4)->columnId, 4);   // hidden columns keep their places
        }
        EXPECT_EQ(headers(panel->m_dtcList),
                  (Names{"ShortName", "TroubleCode - HEX", "DisplayTroubleCode", "Text", "TI (Text)", "Level"}));
        EXPECT_EQ(headers(panel->m_refList)[1], "TroubleCode");
        EXPECT_EQ(sorted(columnTexts(panel->m_dtcList, 0)), (Names{"A", "B"}));
        EXPECT_EQ(sorted(columnTexts(panel->m_dtcList, 3)), (Names{"First", "Second"}));
        EXPECT_EQ(sorted(columnTexts(panel->m_refList, 0)), (Names{"X", "Y", "Z"}));
        // CSV only on the own DTCs; the references offer neither copy nor paste
        EXPECT_FALSE(panel->m_dtcList.m_csvHidden);
        EXPECT_TRUE(panel->m_refList.m_csvHidden);
        EXPECT_FALSE(panel->m_refList.m_allowCopy);
        EXPECT_FALSE(panel->m_refList.m_allowPaste);
        EXPECT_TRUE(panel->m_dtcList.m_allowCopy);
        for (int c = 0; c < 6; ++c) EXPECT_TRUE(panel->m_refList.getColumnData(c)->readOnly);
        // The picture is taken in the round where the TI and Level columns are visible too.
        if (ruleSet == 1) EXPECT_FALSE(kelmot::test::captureWindow(&host, "dtcs_1957.png").empty());
        closePanel(host.frame);
    }
}

// Both lists open sorted ascending by short name, whatever order the DTC-DOP holds them in.
TEST_F(Dtcs, BothListsOpenSortedAscending) {
    // The stored order becomes B, A, Dtc_2, Dtc_1, and W is added behind X, Y and Z below. Neither
    // list can therefore pass by showing the DTCs as they are stored.
    for (const char16_t* n : {u"Dtc_2", u"Dtc_1"}) dtc(dtcs.get(), n, 0x300);
    OmxDtcsPtr otherDtcs = other->getOrCreateDtcs();
    dtcs->addDtcRefs(dtc(otherDtcs.get(), u"W", 0x901).object());
    db()->commit(true);
    open();
    EXPECT_EQ(columnTexts(panel->m_dtcList, 0), (Names{"A", "B", "Dtc_1", "Dtc_2"}));
    EXPECT_EQ(columnTexts(panel->m_refList, 0), (Names{"W", "X", "Y", "Z"}));
}

TEST_F(Dtcs, TypingEditsTheDtcAndItsTextButNotAReference) {
    open();
    const int a = panel->m_dtcList.findRowByName(u"A");
    ASSERT_GE(a, 0);
    ASSERT_TRUE(typeIntoCell(panel->m_dtcList, a, 2, u"P0100"));
    OmxDtcPtr dtcA = dtcs->findDtcs(u"A");
    EXPECT_EQ(u8(dtcA->getDisplayTroubleCode()), "P0100");
    ASSERT_TRUE(typeIntoCell(panel->m_dtcList, a, 3, u"Renamed text"));
    EXPECT_EQ(u8(dtcA->getText()->getContent()), "Renamed text");
    EXPECT_EQ(u8(panel->m_dtcList.GetItemText(a, 3)), "Renamed text");
    // a DTC without TEXT gets one on the first input
    OmxDtcPtr bare = dtc(dtcs.get(), u"C", 0x300);
    // This DTC was appended while the panel was open and no reload was sent, so finding its row
    // relies on the list following the model by itself.
    const int c = panel->m_dtcList.findRowByName(u"C");
    ASSERT_TRUE(typeIntoCell(panel->m_dtcList, c, 3, u"Third"));
    ASSERT_TRUE(bare->getText());
    EXPECT_EQ(u8(bare->getText()->getContent()), "Third");
    // the references' cells open no editor
    EXPECT_FALSE(typeIntoCell(panel->m_refList, 0, 0, u"changed"));
    EXPECT_EQ(refNames(), (Names{"X", "Y", "Z"}));
}

TEST_F(Dtcs, TroubleCodeIsTypedInHexadecimalAndACellWithoutNumberKeepsIt) {
    open();
    CEditListControl& list = panel->m_dtcList;
    const int a = list.findRowByName(u"A");
    OmxDtcPtr dtcA = dtcs->findDtcs(u"A");
    // The cell shows 0x100 as plain hexadecimal digits, without a prefix or leading zeros.
    EXPECT_EQ(u8(list.GetItemText(a, 1)), "100");
    EXPECT_EQ(u8(panel->m_refList.GetItemText(panel->m_refList.findRowByName(u"X"), 1)), "900");
    // the author's keys, over the selected old code
    struct Step {
        const char* keys;   // nullptr: the cell emptied
        uint32_t code;
        const char* cell;
    } steps[] = {{"FFFF", 0xFFFF, "FFFF"}, {nullptr, 0xFFFF, "FFFF"}, {"5a0", 0x5A0, "5A0"}};
    // The steps build on one another in the same cell: the emptied one expects FFFF because the
    // step before it stored that code. The last one types lower case and expects upper case back.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys ? step.keys : "emptied");
        ASSERT_TRUE(placeCell(list, a, 1));
        list.SetFocus();
        // The first Return opens the cell's editor, the second one below closes it and hands over
        // the input.
        kelmot::test::pressKey(&list, Qt::Key_Return);
        ASSERT_TRUE(list.isEditing());
        auto* editor = static_cast<CEdit*>(CWnd::GetFocus());
        ASSERT_EQ(editor, list.getColumnData(1)->editor);
        // Selecting the whole old code lets the typed keys replace it, and lets a single Backspace
        // empty the cell. Without this the new digits could join the old ones.
        editor->SetSel(0, -1);
        if (step.keys) kelmot::test::typeText(editor, step.keys);
        else kelmot::test::pressKey(editor, Qt::Key_Backspace);
        kelmot::test::pressKey(editor, Qt::Key_Return);
        EXPECT_FALSE(list.isEditing());
        EXPECT_EQ(dtcA->getTroubleCode(), step.code);
        EXPECT_EQ(u8(list.GetItemText(a, 1)), step.cell);
    }
}

// The CSV exchange from the DTC list's context menu: a round trip changes no DTC and makes no
// empty TI, a code that reads as 0 only because it holds no number is named with its line, and a
// number the DTC cannot hold refuses its line.
TEST_F(Dtcs, CsvRoundTripKeepsAnAbsentLevelAndNamesACodeWithoutNumber) {
    COutputView output;
    manager.setOutputView(&output);
    // Flushes the view before reading it, and returns an empty vector when the import channel has
    // no line list.
    auto importLines = [&] {
        output.flush();
        std::vector<std::string> out;
        if (COutputLineList* l = output.getChannelLines(kOutputImport))
            for (COutputLine* line : *l) out.push_back(u8(line->m_text));
        return out;
    };
    OmxDtcPtr a = dtcs->findDtcs(u"A"), b = dtcs->findDtcs(u"B");
    // B gets a level while A stays without one, so the imports below can show both an absent level
    // staying absent and a present one being removed.
    b->setLevel(7);
    db()->commit(true);
    manager.selectElement(dtcDop.object(), true);
    open();
    CEditListControl& list = panel->m_dtcList;
    list.SetFocus();
    list.setCurrentRow(list.findRowByName(u"A"));
    const CString path = tmp.file("dtcs.csv");
    {
        // The script has to exist before the menu command runs, because it answers the file prompt
        // which that command opens. Its block ends here so that each import below can set up its
        // own.
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileSave, {path});
        ASSERT_TRUE(chooseFromRowMenu(list, list.findRowByName(u"A"), "Export CSV..."));
    }
    // Binary mode keeps the \r\n line ends as they were written; the search below includes them.
    std::ifstream in(u8(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The code is written in decimal, 0x100 as 256. The missing OID and level leave bare empty
    // cells, while the missing display code and TI appear as empty quotes.
    EXPECT_NE(bytes.find("DTC.A;;A;256;\"\";\"First\";\"\";\r\n"), std::string::npos) << bytes;
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> messages;   // after the start lines
        std::function<void()> check;
    } cases[] = {
        {"the exported file", bytes.substr(bytes.find("\r\n") + 2), {"1 of 1 Dtc(s) imported. 0 new, 1 changed.", "Import finished."},
         [&] {
             EXPECT_FALSE(a->hasLevel());
             EXPECT_EQ(a->getTroubleCode(), 0x100u);
             EXPECT_FALSE(a->getText()->hasTi()) << "an empty TEXT-TI cell makes no TI";
         }},
        {"numbers that do not fit",
         "DTC.A;;A;99999999999999999999;\"\";\"\";\"\";\r\nDTC.A;;A;-1;\"\";\"\";\"\";\r\n"
         "DTC.B;;B;9;\"\";\"\";\"\";300\r\nDTC.B;;B;9;\"\";\"\";\"\";-1\r\nDTC.B;;B;4294967295;\"\";\"\";\"TI\";255\r\n",
         {"Error in line 2 at column 4 \"TROUBLE-CODE\" holds 99999999999999999999, which does not fit into a trouble "
          "code (0 to 4294967295).",
          "    DTC.A;;A;99999999999999999999;\"\";\"\";\"\";",
          "Error in line 3 at column 4 \"TROUBLE-CODE\" holds -1, which does not fit into a trouble code (0 to 4294967295).",
          "    DTC.A;;A;-1;\"\";\"\";\"\";",
          "Error in line 4 at column 8 \"LEVEL\" holds 300, which does not fit into a level (0 to 255).",
          "    DTC.B;;B;9;\"\";\"\";\"\";300",
          "Error in line 5 at column 8 \"LEVEL\" holds -1, which does not fit into a level (0 to 255).",
          "    DTC.B;;B;9;\"\";\"\";\"\";-1",
          "1 of 5 Dtc(s) imported. 0 new, 1 changed.", "Import finished."},
         [&] {
             EXPECT_EQ(a->getTroubleCode(), 0x100u);   // as before the refused lines
             // The last row is the one accepted of five: 4294967295 and 255 are the upper bounds
             // themselves and still count as fitting. The four refused rows report a reason each,
             // followed by the row itself.
             EXPECT_EQ(b->getTroubleCode(), 4294967295u);
             EXPECT_EQ(b->getLevel(), 255u);
             EXPECT_EQ(u8(CString(b->getText()->getTi())), "TI");
         }},
        {"cells that are no whole decimal number",
         "DTC.B;;B;P0100;\"\";\"\";\"\";\r\nDTC.A;;A;;\"\";\"\";\"\";3\r\nDTC.B;;B;12a;\"\";\"\";\"\";\r\n"
         "DTC.A;;A;0x200;\"\";\"\";\"\";3\r\nDTC.B;;B; 42 ;\"\";\"\";\"\";\r\n",
         {"Warning in line 2: column 4 \"TROUBLE-CODE\" holds no whole decimal number (\"P0100\"): the trouble code is 0.",
          "Warning in line 3: column 4 \"TROUBLE-CODE\" holds no whole decimal number (\"\"): the trouble code is 0.",
          "Warning in line 4: column 4 \"TROUBLE-CODE\" holds no whole decimal number (\"12a\"): the trouble code is 12.",
          "Warning in line 5: column 4 \"TROUBLE-CODE\" holds no whole decimal number (\"0x200\"): the trouble code is 0.",
          "5 of 5 Dtc(s) imported. 0 new, 5 changed.", "Import finished."},
         [&] {
             // B had level 255 from the case before, so the empty cell has to remove a level that
             // was there.
             EXPECT_FALSE(b->hasLevel());   // the file's empty cell
             // B is written three times, in file order: P0100 gives 0, 12a gives 12 from its
             // leading digits, and the last row gives 42. The blanks around 42 raise no warning,
             // hence four warnings for five rows.
             EXPECT_EQ(b->getTroubleCode(), 42u);
             EXPECT_EQ(a->getLevel(), 3u);
             EXPECT_EQ(a->getTroubleCode(), 0u);   // hexadecimal is no number of this file
         }},
    };
    // The cases share the two DTCs and are not rolled back in between, so their order matters to
    // what the checks expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(u8(path), std::ios::binary) << "ID;OID;SHORT-NAME;TROUBLE-CODE;DISPLAY-TROUBLE-CODE;TEXT;TEXT-TI;LEVEL\r\n" + c.lines;
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        ASSERT_TRUE(chooseFromRowMenu(list, 0, "Import CSV..."));
        const std::vector<std::string> out = importLines();
        ASSERT_GE(out.size(), 2u);
        // The two start lines are skipped, and the size check above makes that offset valid.
        // Comparing the whole rest also requires that nothing of an earlier import is left in the
        // channel.
        EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()), c.messages);
        c.check();
    }
    // The view is a local variable; the manager must drop its pointer before the view goes out of
    // scope.
    manager.setOutputView(nullptr);
}

TEST_F(Dtcs, ExportedDtcsKeepTheOrderOfTheList) {
    COutputView output;
    manager.setOutputView(&output);
    // Three orders now differ: stored is B, A, C, by code it is A, C, B, and by name A, B, C. The
    // export has to match the rows, so neither of the first two would pass.
    dtc(dtcs.get(), u"C", 0x150);
    db()->commit(true);
    manager.selectElement(dtcDop.object(), true);
    open();
    CEditListControl& list = panel->m_dtcList;
    list.SetFocus();
    ASSERT_EQ(list.GetItemCount(), 3);
    std::vector<std::string> shown;
    for (int row = 0; row < list.GetItemCount(); ++row) shown.push_back("DTC." + u8(list.GetItemText(row, 0)));
    std::istringstream in(exportFirstRowsAsCsv(list, tmp.file("dtcs.csv")));
    std::vector<std::string> written;
    std::string line;
    // Drops the header, so that what remains is one ID per exported row.
    std::getline(in, line);
    while (std::getline(in, line)) written.push_back(line.substr(0, line.find(';')));
    EXPECT_EQ(written, shown);
    manager.setOutputView(nullptr);
}

TEST_F(Dtcs, NewAddsToTheFocusedListOnly) {
    std::vector<ODBObject*> contexts;
    OmxDtcPtr chosen = other->getDtcs()->findDtcs(u"Y");
    bool answer = false;
    // Stands in for the selection dialog: it records the context it is asked for, and the answer
    // flag, captured by reference, plays Cancel first and OK later.
    panelSelectors().selectDtc = [&](ODBObject* context, OmxDtcPtr& target, CString&, DbManager*) {
        contexts.push_back(context);
        if (answer) target = chosen;
        return answer;
    };
    open();
    panel->m_dtcList.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(dtcs->getDtcsCount(), 3u);
    EXPECT_EQ(panel->m_dtcList.GetItemCount(), 3);
    EXPECT_EQ(dtcs->getDtcRefsCount(), 3u);
    EXPECT_TRUE(contexts.empty());
    // the reference list asks the selection for the DTC-DOP's parent; Cancel adds nothing
    panel->m_refList.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(contexts, std::vector<ODBObject*>{dds.object()});
    EXPECT_EQ(dtcs->getDtcRefsCount(), 3u);
    answer = true;
    manager.notifyNewCommand();
    // Y was referenced already; the second reference is accepted and goes to the end.
    EXPECT_EQ(refNames(), (Names{"X", "Y", "Z", "Y"}));
    EXPECT_EQ(panel->m_refList.GetItemCount(), 4);
    EXPECT_EQ(dtcs->getDtcsCount(), 3u);
    // with the focus elsewhere nothing happens
    host.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(dtcs->getDtcsCount(), 3u);
    EXPECT_EQ(dtcs->getDtcRefsCount(), 4u);
}

TEST_F(Dtcs, DeleteRemovesExactlyTheSelectedDtcsOrReferences) {
    open();
    // two of three references: the rows and the references go, the DTCs stay
    const int x = panel->m_refList.findRowByName(u"X"), z = panel->m_refList.findRowByName(u"Z");
    panel->m_refList.setCurrentRow(x);
    // Adds Z to the selection that already holds X, leaving Y unselected between them, so a
    // deletion of the whole range would show.
    panel->m_refList.toggleRowSelection(z);
    panel->m_refList.SetFocus();
    manager.notifyDeleteCommand();
    // The commit closes the deletion as an undo step of its own, which the undo below takes back
    // without touching the setup.
    db()->commit(true);
    EXPECT_EQ(refNames(), Names{"Y"});
    EXPECT_EQ(columnTexts(panel->m_refList, 0), Names{"Y"});
    EXPECT_TRUE(other->getDtcs()->findDtcs(u"X"));
    EXPECT_EQ(dtcs->getDtcsCount(), 2u);
    // undo brings the references back
    db()->undo();
    // Has the panel read the model again, so that the rows can be compared after the undo.
    manager.notifyReload();
    EXPECT_EQ(refNames(), (Names{"X", "Y", "Z"}));
    EXPECT_EQ(panel->m_refList.GetItemCount(), 3);
    // an own DTC
    panel->m_dtcList.setCurrentRow(panel->m_dtcList.findRowByName(u"B"));
    panel->m_dtcList.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(columnTexts(panel->m_dtcList, 0), Names{"A"});
    EXPECT_FALSE(dtcs->findDtcs(u"B"));
    EXPECT_EQ(dtcs->getDtcRefsCount(), 3u);
}

TEST_F(Dtcs, ReferenceRowsFollowARenameElsewhere) {
    open();
    // Neither a commit nor a reload follows: the reference row has to pick up the change of the
    // foreign DTC by itself.
    other->getDtcs()->findDtcs(u"Y")->setShortName(u"Y_renamed");
    EXPECT_EQ(sorted(columnTexts(panel->m_refList, 0)), (Names{"X", "Y_renamed", "Z"}));
    other->getDtcs()->findDtcs(u"X")->getOrCreateText()->setContent(u"Shown");
    EXPECT_EQ(panel->m_refList.GetItemText(panel->m_refList.findRowByName(u"X"), 3), CString(u"Shown"));
}

TEST_F(Dtcs, SelectByPathFindsOwnDtcsFirstThenReferences) {
    open();
    // The name is what stands between the marker and the closing bracket: the first path skips its
    // DTC-DOP part and yields B.
    struct Case {
        const char16_t* path;
        bool found;
        bool inRefs;
        const char* name;
    } cases[] = {
        {u"<DtcDop::DOP><Dtc::B>", true, false, "B"},
        {u"<Dtc::Y>", true, true, "Y"},
        {u"<A>", true, false, "A"},          // no marker: the name starts after the first character
        {u"<Dtc::A", false, false, ""},      // no ">"
        {u"<Dtc::Unknown>", false, false, ""},
        {nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? u8(CString(c.path)) : "null");
        // Moves the focus away before each path, so that the focus check at the end proves that
        // selectByPath set it.
        host.SetFocus();
        EXPECT_EQ(panel->selectByPath(c.path), c.found);
        if (!c.found) continue;
        CEditListControl& list = c.inRefs ? static_cast<CEditListControl&>(panel->m_refList) : panel->m_dtcList;
        EXPECT_EQ(u8(list.getRowObject(list.getCurrentRow())->getShortName()), c.name);
        EXPECT_EQ(CWnd::GetFocus(), &list);
    }
}

TEST_F(Dtcs, ReadOnlyOrWithoutDtcsNothingChanges) {
    int asked = 0;
    // The comma expression counts the call and then answers like Cancel; the count must stay 0,
    // since a read-only panel may not even ask.
    panelSelectors().selectDtc = [&](ODBObject*, OmxDtcPtr&, CString&, DbManager*) { return ++asked, false; };
    open(true);
    for (CEditListControl* list : {static_cast<CEditListControl*>(&panel->m_dtcList), static_cast<CEditListControl*>(&panel->m_refList)}) {
        EXPECT_TRUE(list->isReadOnly());
        // Gives Delete a row to act on; with no current row the unchanged counts would prove
        // little.
        list->setCurrentRow(0);
        list->SetFocus();
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(dtcs->getDtcsCount(), 2u);
    EXPECT_EQ(dtcs->getDtcRefsCount(), 3u);
    // a DTC-DOP without DTCS shows two empty lists and makes none
    OmxDtcDopPtr empty = dds->appendDtcDops();
    db()->commit(true);
    open(false, empty.object());
    EXPECT_EQ(panel->m_dtcList.GetItemCount(), 0);
    EXPECT_EQ(panel->m_refList.GetItemCount(), 0);
    panel->m_dtcList.SetFocus();
    manager.notifyNewCommand();
    // New had the focused list but no DTCS to add to, and it must not create one in the model.
    EXPECT_FALSE(empty->getDtcs());
    // another class binds nothing
    open(false, variant.object());
    EXPECT_EQ(panel->m_dtcList.GetItemCount(), 0);
    EXPECT_FALSE(panel->dtcs());
}

TEST_F(Dtcs, HelpShowsTheDtcTopic) {
    std::vector<std::string> topics;
    // The help service is shared beyond this test and the replacement captures a local vector, so
    // the old function is kept and put back at the end.
    auto saved = dbHubServices().showHelpTopic;
    dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
    open();
    HELPINFO info{};
    panel->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/85F8B74323721F419658285242E7AD16.html"});
    dbHubServices().showHelpTopic = saved;
}
