// Real files: each location of an imported file selected in the Category Navigator, and the
// Data Navigator's outline compared with what the file holds.
#include <cstdlib>
#include <QtTest>
#include <QtWidgets>

#include "nav_fixture.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace navtest;

namespace {

// An empty path stands for a missing file. Nothing is skipped here: each test checks for it and
// decides whether to pass over one case or end the whole test.
std::filesystem::path fileOrSkip(const char* relative) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    // The empty directory is tested first because an empty path joined with relative gives just
    // relative, which would then be looked up in the working directory.
    if (dir.empty() || !std::filesystem::exists(dir / relative)) return {};
    return dir / relative;
}

// The first object node of the Category Navigator whose object is of class cls.
ODBObject* firstLocation(CLocationTree* tree, DbObjectClass cls) {
    // With several matching objects, the one returned depends on the iteration order of
    // itemByObject. No match gives null, which callers have to check.
    for (auto& [object, item] : tree->itemByObject)
        if (object->isA(cls)) return object;
    return nullptr;
}

}  // namespace

// Adds importing and reading back to the Navigators fixture. The tests import first, then call
// opened(), and only then look up a location.
struct RealData : Navigators {
    bool importOdx(const std::filesystem::path& file) {
        ImportSettings settings;
        return importODXToDatabase(db(), {orvadb::fromUtf8(file.string())}, nullptr, settings, nullptr);
    }
    // Selects the first location of class cls and returns the Data Navigator's tree as text. The
    // text is a copy, so it stays usable after a later call selects another location.
    std::string show(DbObjectClass cls) {
        ODBObject* location = firstLocation(frame->locations, cls);
        // A missing location comes back as a message instead of an outline, so the caller's
        // comparison fails and prints the reason.
        if (!location) return "no location of class " + std::to_string(cls);
        // EXPECT rather than ASSERT, since the fatal form returns without a value and can't be
        // used in a function that returns a string.
        EXPECT_TRUE(go(location));
        std::string text = outline(frame->items->GetTreeCtrl(), "i");
        // Setting NAV_DUMP to any value prints each outline as it is read, which gives the actual
        // text when an expected one has to be updated.
        if (std::getenv("NAV_DUMP")) printf("---- %d\n%s", cls, text.c_str());
        return text;
    }
};

// All cases run in one fixture instance, one import after the other. Each has a class number of
// its own, by which show() finds its location.
TEST_F(RealData, EachLocationOfTheFilesShowsItsContent) {
    // The expected text is the entire outline: two spaces of indent per level, the label, then #
    // and a number. In the flash case "Sessions" has six spaces, so it lies three levels down,
    // under "Mems", "my_ecu_mem" and "ECU Mems". Order and empty groups count too.
    struct Case { const char* file; DbObjectClass cls; const char* expected; };
    const Case cases[] = {
        {"odxtools/from-tests/flash.odx-f", 50,
         "Additional Audiences #365\n"
         "  hacker #201\n"
         "ECU Mems #603\n"
         "  my_ecu_mem #201\n"
         "    Mems #605\n"
         "      Sessions #602\n"
         "        my_session #201\n"
         "      DataBlocks #601\n"
         "        shrubb #201\n"
         "      FlashData #600\n"
         "        shrabb #201\n"
         "        shrobb #201\n"
         "    Phys Mem #712\n"
         "      my_phys_mem #201\n"
         "ECU Mem Connectors #604\n"
         "  my_ecu_mem_connector #201\n"},
        {"odxtools/from-tests/ecu_config.odx-e", 362,
         "Additional Audiences #365\n"
         "  my_homies #201\n"
         "ConfigDatas #514\n"
         "  ect_config_data0 #201\n"
         "    ConfigRecords #515\n"
         "      my_config_record #201\n"
         "Data dictionary specification #1110\n"
         "  Diagnostic trouble codes #321\n"
         "  Environment data descriptions #322\n"
         "  Data object properties #312\n"
         "    wroom #201\n"
         "  Structures #323\n"
         "  Static fields #324\n"
         "  Dynamic length fields #325\n"
         "  Dynamic end marker fields #326\n"
         "  End of PDU fields #327\n"
         "  Multiplexer #328\n"
         "  Environment data #330\n"
         "  Tables #331\n"
         "  Unit specification #100\n"
         "    Unit groups #335\n"
         "    Units #705\n"
         "      pop #201\n"
         "    Physical dimensions #333\n"},
        {"odxtools/from-tests/function_dictionary.odx-fd", 380,
         "Additional Audiences #365\n"
         "FunctionNodes #517\n"
         "  function_node0 #201\n"
         "    FunctionOutParams #518\n"
         "      function_out_param0 #201\n"
         "    FunctionInParams #519\n"
         "      function_in_param0 #201\n"
         "  function_node_group0 #201\n"
         "    function_node_group_nested #201\n"
         "      FunctionOutParams #518\n"
         "        function_node_group_nested_out_param0 #201\n"
         "      FunctionInParams #519\n"
         "        function_node_group_nested_in_param0 #201\n"
         "    FunctionOutParams #518\n"
         "      function_node_group_out_param0 #201\n"
         "    FunctionInParams #519\n"
         "      function_node_group_in_param0 #201\n"},
        {"odxtools/from-tests/multiple_ecu_jobs.odx-m", 167,
         "Additional Audiences #365\n"
         "  wizards #201\n"
         "Functional classes #316\n"
         "  party #201\n"
         "Data dictionary specification #1110\n"
         "  Diagnostic trouble codes #321\n"
         "  Environment data descriptions #322\n"
         "  Data object properties #312\n"
         "  Structures #323\n"
         "  Static fields #324\n"
         "  Dynamic length fields #325\n"
         "  Dynamic end marker fields #326\n"
         "  End of PDU fields #327\n"
         "  Multiplexer #328\n"
         "  Environment data #330\n"
         "  Tables #331\n"
         "  Unit specification #100\n"
         "    Unit groups #335\n"
         "    Units #705\n"
         "    Physical dimensions #333\n"
         "Multiple ECU Jobs #320\n"
         "  paloma #201\n"
         "Import-Refs #334\n"},
        {"odxtools/from-tests/vehicle_info_spec.odx-v", 34,
         "Information Components #707\n"
         "  1842 #201\n"
         "  grand_limousine #201\n"
         "  Hansom #201\n"
         "  horse_proxy #201\n"
         "Vehicle Informations #708\n"
         "  coach_info #201\n"
         "    Vehicle Connectors #709\n"
         "      seat_connector #201\n"
         "    Physical Vehicle Links #710\n"
         "      my_phys_vehicle_link #201\n"
         "    Logical Links #700\n"
         "      gateway #201\n"
         "      member #201\n"
         "    ECU Groups #711\n"
         "      my_ecu_group #201\n"},
        {"odxtools/data/UDSOnCAN_CPS.odx-c", 12,
         "ProtStacks #306\n"
         "  PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN #201\n"
         "  PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_3_DWFTCAN #201\n"
         "  PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN #201\n"},
        {"odxtools/data/ISO_11898_2_DWCAN.odx-cs", 331,
         "CommunicationParameters #306\n"
         "  CP_Baudrate [500000 baud] #201\n"
         "  CP_BitSamplePoint [80] #201\n"
         "  CP_CanBaudrateRecord [0007A1200003D090] #201\n"
         "  CP_ListenOnly [Disabled] #201\n"
         "  CP_SamplesPerBit [1-Sample] #201\n"
         "  CP_SyncJumpWidth [15] #201\n"
         "  CP_TerminationType [No termination] #201\n"
         "Complex CommunicationParameters #362\n"
         "Data Object Properties #312\n"
         "  DOP_Baudrate #201\n"
         "  DOP_IDENTICAL_LongField_4_48_EndOfPdu #201\n"
         "  DOP_Identical_Range_0_100 #201\n"
         "  DOP_Texttable_0_1Sample__1_3Sample #201\n"
         "  DOP_Texttable_0_Disabled__1_Enabled #201\n"
         "  DOP_Texttable_Range_0_4__TerminationType #201\n"
         "Unit specification #100\n"
         "  Unit groups #335\n"
         "  Units #705\n"
         "    baud #201\n"
         "    us #201\n"
         "  Physical dimensions #333\n"
         "    TIME #201\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        std::filesystem::path file = fileOrSkip(k.file);
        // A missing file drops only its own case. GTEST_SKIP would return from the test body and
        // leave out the cases after it.
        if (file.empty()) {
            std::printf("skipped: %s is not in the test data\n", k.file);
            continue;
        }
        // A failed import ends the test, because the steps below need the file's objects.
        ASSERT_TRUE(importOdx(file));
        opened();
        // Not fatal, so one differing outline still lets the remaining files be compared. The
        // std::string on the left makes this a comparison of content, not of pointers.
        EXPECT_EQ(show(k.cls), k.expected);
        // The tree is emptied before its root items are built again, so the next import starts
        // from fresh roots instead of the nodes of this case.
        frame->locations->clearTree();
        frame->locations->buildRootItems();
    }
}

// Works on one PDX holding several layers and compares chosen fragments, not whole outlines. Each
// show() replaces what the Data Navigator displays, so checks on the live tree must stay next to
// the show() they belong to.
TEST_F(RealData, SomersaultLayersShowOwnAndInheritedServices) {
    std::filesystem::path pdx = fileOrSkip("odxtools/somersault.pdx");
    if (pdx.empty()) GTEST_SKIP() << "somersault.pdx is not in the test data";
    // The PDX import reports a result code, not a bool: any value other than kPdxImportFailed
    // counts as success.
    ASSERT_NE(importPDXToDatabase(db(), orvadb::fromUtf8(pdx.string()).c_str(), nullptr), kPdxImportFailed);
    opened();
    const std::string base = show(47);
    // Every service shows its request's identifier, which these requests hold in a parameter
    // without the SERVICE-ID semantic; a request without one shows its name alone.
    for (const char* part : {"Diagnostic services #315\n    [00] schroedinger #201\n    [10] session_start #201\n"
                             "    [10] session_stop #201\n    [22] report_status #201\n    [3E] tester_present #201\n"
                             "    [BA] do_forward_flips #201\n    [BB] do_backward_flips #201\n"
                             "    [BD] set_operation_params #201\n",
                             "Requests #339\n  [10] start_session #201\n  [10] stop_session #201\n"
                             "  [22] report_status #201\n  [3E] tester_present #201\n  [BA] do_forward_flips #201\n"
                             "  [BB] do_backward_flips #201\n  [BD] set_operation_params #201\n"
                             "  schroedinger_request #201\n",
                             "Parent-Refs #347\n  somersault_protocol #347\nImport-Refs #334\n",
                             "  Unit specification #100\n    Unit groups #335\n      european_duration #335\n"})
        EXPECT_NE(base.find(part), std::string::npos) << part << base;
    // The ECU variant: inherited elements marked with their owner, its own overriding one.
    const std::string variant = show(49);
    // The fragments aren't anchored at a line start, so the leading spaces set only a minimum
    // depth, while the closing newline fixes the rest of the line. An inherited element also ends
    // in another number: do_backward_flips has #201 in the base variant's outline and #202 here.
    for (const char* part : {"    boolean  [somersault_base_variant] #204\n",
                             "    schroedinger_dop  [somersault_lazy] #206\n",
                             "    [BB] do_backward_flips  [somersault_base_variant] #202\n",
                             "  CP_Baudrate [500000 baud] [ISO_11898_2_DWCAN] #343\n"})
        EXPECT_NE(variant.find(part), std::string::npos) << part << variant;
    // Reads the live tree, which still shows the variant at this point. It has to come before the
    // next show(), which moves on to the protocol.
    EXPECT_EQ(frame->items->findItemByText(u"<Unnamed Object>"), nullptr);
    // Every communication parameter reference shows: the protocol's eleven (one comparam set
    // twice), which the variant inherits through its base variant.
    auto references = [](const std::string& outline) {
        // Only the lines below this heading are counted, up to the first line that doesn't start
        // with a space. The heading followed by "  A\n  B\nNext\n" gives 2.
        const std::string head = "Communication parameter references #343\n";
        size_t at = outline.find(head), n = 0;
        // Without the heading, at starts at the end of the text and the count is 0. Each step
        // jumps to the character after the next newline, so the outline must end in a newline:
        // npos + 1 is 0, and the walk would begin again at the top.
        for (at = at == std::string::npos ? outline.size() : at + head.size(); at < outline.size() && outline[at] == ' ';
             at = outline.find('\n', at) + 1)
            ++n;
        return n;
    };
    // The same count as for the protocol below, so inheriting through the base variant neither
    // loses nor adds a reference.
    EXPECT_EQ(references(variant), 11u) << variant;
    // Both lines are searched as one string, so the two equal references must stand directly one
    // after the other. Merging duplicates would break this check as well as the count.
    EXPECT_NE(variant.find("  CP_TesterPresentReqRsp [Response expected] [ISO_15765_3] #343\n"
                           "  CP_TesterPresentReqRsp [Response expected] [ISO_15765_3] #343\n"),
              std::string::npos) << variant;
    EXPECT_EQ(references(show(45)), 11u);
    const std::string comparams = show(331);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: the
    // result is 0 or npos.
    EXPECT_EQ(comparams.rfind("CommunicationParameters #306\n  CP_Baudrate [500000 baud] #201\n", 0), 0u) << comparams;
    // The picture shows the location selected last, the one of class 331.
    EXPECT_FALSE(kelmot::test::captureWindow(frame, "navigators_somersault.png").empty());
}

namespace {

// The left button as the window system gives it, through the frame's window, on an item's label.
void mouseOnItem(CTreeCtrl& tree, QEvent::Type type, HTREEITEM item) {
    // The rectangle is fetched anew for each event, so scrolling between two calls does no harm.
    CRect r;
    // TRUE asks for the label's rectangle instead of the full row. The call fails for an item that
    // isn't visible, hence the EnsureVisible calls in the tests. A failure here returns only from
    // this helper; the calling test goes on with the failure recorded.
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    QWidget* q = tree.GetQWidget();
    QWindow* window = q->window()->windowHandle();
    // Four pixels inside the label's left edge, at half its height: a label from x 40, y 20 to y
    // 36 is hit at (44, 28). The point goes from the tree's coordinates through global ones to the
    // window's, since the window receives the event.
    const QPoint p = window->mapFromGlobal(q->mapToGlobal(QPoint(r.left + 4, r.CenterPoint().y)));
    // A type other than press or release is sent as a move, so a drag is a press, one or more
    // moves and a release, in that order.
    if (type == QEvent::MouseButtonPress) QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
    else if (type == QEvent::MouseButtonRelease) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
    else QTest::mouseMove(window, p);
    // Pumping after each event lets the caller check the outcome, such as the selected item, as
    // soon as the call returns.
    kelmot::test::pump();
}

}  // namespace

// A press on one element, a drag to another and the release there: the element the tree
// highlights is the one the page, Delete and typing act on (the one pressed).
TEST_F(RealData, ADragFromOneElementToAnotherLeavesTheHighlightOnTheCurrentElement) {
    // The labels from and to must be plain short names, because the test compares the item's text
    // with getShortName(). An element shown with a prefix, like "[10] session_start", would not
    // match.
    struct Case { const char* file; DbObjectClass cls; const char16_t* from; const char16_t* to; bool fromCurrent; };
    const Case cases[] = {
        {"odxtools/from-tests/flash.odx-f", 50, u"shrubb", u"my_session", false},
        {"odxtools/from-tests/ecu_config.odx-e", 362, u"my_config_record", u"wroom", false},
        // The press on the element already current, with its page.
        {"odxtools/from-tests/flash.odx-f", 50, u"shrubb", u"my_session", true},
    };
    for (const Case& c : cases) {
        // The flash file occurs in two cases, so the trace also tells which kind of drag failed.
        SCOPED_TRACE(std::string(c.file) + (c.fromCurrent ? ", from the current element" : ""));
        std::filesystem::path file = fileOrSkip(c.file);
        // Unlike the continue in the first test, this ends the whole test at the first missing
        // file.
        if (file.empty()) GTEST_SKIP() << c.file << " is not in the test data";
        // The third case imports the flash file a second time in the same fixture, and that import
        // must succeed too.
        ASSERT_TRUE(importOdx(file));
        opened();
        ODBObject* location = firstLocation(frame->locations, c.cls);
        ASSERT_NE(location, nullptr);
        ASSERT_TRUE(go(location));
        CTreeCtrl& tree = frame->items->GetTreeCtrl();
        HTREEITEM from = frame->items->findItemByText(c.from);
        HTREEITEM to = frame->items->findItemByText(c.to);
        ASSERT_TRUE(from && to);
        // Both rows must be on screen together, because the drag itself does no scrolling.
        tree.EnsureVisible(from);
        tree.EnsureVisible(to);
        kelmot::test::pump();
        // Here a full click makes the element current first, and the assertion confirms it. The
        // second press then falls on an element already selected, so the move is sent after the
        // press and not from the selection callback.
        if (c.fromCurrent) {
            mouseOnItem(tree, QEvent::MouseButtonPress, from);
            mouseOnItem(tree, QEvent::MouseButtonRelease, from);
            ASSERT_EQ(tree.GetSelectedItem(), from);
            mouseOnItem(tree, QEvent::MouseButtonPress, from);
            mouseOnItem(tree, QEvent::MouseMove, to);
        } else {
            // The drag comes while the navigator still handles the press's selection.
            frame->whileSelecting = [&]() {
                // The callback has to be in place before the press that sets off the selection.
                // The first move stays on the pressed item and the second goes to the other one,
                // both while that press is still being handled.
                mouseOnItem(tree, QEvent::MouseMove, from);
                mouseOnItem(tree, QEvent::MouseMove, to);
            };
            mouseOnItem(tree, QEvent::MouseButtonPress, from);
        }
        mouseOnItem(tree, QEvent::MouseButtonRelease, to);
        // The lambda refers to this pass's local variables, so it must not outlive them.
        frame->whileSelecting = nullptr;
        HTREEITEM caret = tree.GetSelectedItem();
        ASSERT_NE(caret, nullptr);
        // The highlight is read from Qt's selection model, apart from the caret that
        // GetSelectedItem reports, so a difference between the two shows up. The cast is unchecked
        // and relies on the tree's widget being a QTreeView.
        auto* view = static_cast<QTreeView*>(tree.GetQWidget());
        const QModelIndexList lit = view->selectionModel()->selectedIndexes();
        // Exactly one index means one highlighted cell; a second highlighted item left by the drag
        // would make it two.
        ASSERT_EQ(lit.size(), 1);
        EXPECT_EQ(lit[0].data().toString().toStdString(), u8(tree.GetItemText(caret)));
        ODBObjectPtr current(manager.getCurrentElement(), false);
        ASSERT_TRUE(current);
        EXPECT_EQ(u8(current->getShortName()), u8(tree.GetItemText(caret)));
        // Ties the chain together: highlight, caret and the manager's current element agree above,
        // and this makes the element they agree on the pressed one.
        EXPECT_EQ(u8(tree.GetItemText(caret)), u8(CString(c.from)));
        frame->locations->clearTree();
        frame->locations->buildRootItems();
    }
}

namespace {

// Logs each location change as "[name" at its start and "]" at its end.
struct LocationChanges : DbView {
    std::string log;
    void onLocationChanging(ODBObject*, ODBObject* location) override {
        // A null location, or one that isn't a named object, is logged as "-".
        ODBObject* named = location ? location->cast(eOmxClass_NamedObject) : nullptr;
        log += "[" + (named ? u8(CString(named->getShortName().c_str())) : std::string("-"));
    }
    void onLocationSelected(ODBObject*) override { log += "]"; }
};

void clickOn(CTreeCtrl& tree, HTREEITEM item) {
    mouseOnItem(tree, QEvent::MouseButtonPress, item);
    mouseOnItem(tree, QEvent::MouseButtonRelease, item);
}

}  // namespace

// A location clicked in the Category Navigator while the Data Navigator is still being filled for
// the one before (its remembered element being selected) waits for that fill: the two changes come
// one after the other, and the navigators, the page and the manager end on the second.
TEST_F(RealData, ALocationChosenWhileTheDataNavigatorFillsFollowsThatFill) {
    std::filesystem::path flash = fileOrSkip("odxtools/from-tests/flash.odx-f"),
                          config = fileOrSkip("odxtools/from-tests/ecu_config.odx-e");
    if (flash.empty() || config.empty()) GTEST_SKIP() << "flash.odx-f or ecu_config.odx-e is not in the test data";
    // Both files are imported before opened(), so both locations are in the tree at once and can
    // be clicked in turn.
    ASSERT_TRUE(importOdx(flash));
    ASSERT_TRUE(importOdx(config));
    opened();
    ODBObject* flashLocation = firstLocation(frame->locations, 50);
    ODBObject* configLocation = firstLocation(frame->locations, 362);
    ASSERT_TRUE(flashLocation && configLocation);
    CTreeCtrl& locations = frame->locations->GetTreeCtrl();
    CTreeCtrl& items = frame->items->GetTreeCtrl();
    HTREEITEM flashNode = frame->locations->findItemByObject(flashLocation, TVI_ROOT);
    HTREEITEM configNode = frame->locations->findItemByObject(configLocation, TVI_ROOT);
    ASSERT_TRUE(flashNode && configNode);
    // Both nodes are brought into view now, since the click inside the callback further down can't
    // scroll first.
    locations.EnsureVisible(flashNode);
    locations.EnsureVisible(configNode);
    // The flash location with its datablock chosen, then the configuration.
    clickOn(locations, flashNode);
    HTREEITEM shrubb = frame->items->findItemByText(u"shrubb");
    ASSERT_NE(shrubb, nullptr);
    items.EnsureVisible(shrubb);
    clickOn(items, shrubb);
    clickOn(locations, configNode);
    // Confirms that the configuration is really on display before the recorded part starts;
    // otherwise the next click on the flash location might not be a change at all.
    ASSERT_NE(frame->items->findItemByText(u"my_config_record"), nullptr);

    // Attached only now, so the clicks that set up the scene leave no entries in the log.
    LocationChanges changes;
    changes.setDbManager(&manager);
    // Back to the flash location; as its fill selects shrubb again, the configuration is clicked.
    frame->whileSelecting = [&]() { clickOn(locations, configNode); };
    clickOn(locations, flashNode);
    frame->whileSelecting = nullptr;
    // Gives a change that was put off during the fill the chance to run before the log is read.
    kelmot::test::pump();
    // The brackets show the nesting: a second change started inside the first would read
    // "[flashtest[ecu_config_test]]".
    EXPECT_EQ(changes.log, "[flashtest][ecu_config_test]") << "one location change after the other";
    // The view is a local object, so it is taken down before it goes out of scope.
    changes.destroyView();
    EXPECT_EQ(locations.GetSelectedItem(), configNode);
    EXPECT_EQ(u8(manager.getLocationPath()), u8(CString(configLocation->getPath())));
    EXPECT_NE(frame->items->findItemByText(u"my_config_record"), nullptr) << outline(items);
    // Finding the configuration's record isn't enough: the flash element must also be gone, or the
    // tree would hold a mixture of both fills.
    EXPECT_EQ(frame->items->findItemByText(u"shrubb"), nullptr);
    EXPECT_EQ(manager.getDescriptionObject().get(), configLocation);
}
