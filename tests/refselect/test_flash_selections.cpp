// The flash and configuration selections: a config record's default data record by name, a
// session's datablocks not referenced yet, the message services of a dynamic definition by
// diagnostic class, the ECU memories of the current flash, the ECU variants of a valid base
// variant by name and the idents of an ident description.
#include "refselect/resources/resource.h"
#include "refselect/select/FlashSelections.h"
#include "selection_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;
using namespace kelmot::refselect;

namespace {

// Runs each selection function against a scripted reference dialog and compares what the dialog
// showed on opening with the data behind it, then the target and text that come back. The order is
// the same throughout: expect queues the answer and ties it to an Opened, the selection call opens
// the dialog, and the checks on Opened follow. Tests on RealFlash share an imported flash that
// SetUp makes the manager's current one, while tests on SelectionDb import or build their own
// data. The manager's current flash, layer or selected element steers what a tree holds, so tests
// set it before the call and clear it afterwards.
struct RealFlash : SelectionDb {
    OmxFlashPtr flash;
    void SetUp() override {
        SelectionDb::SetUp();
        // GTEST_SKIP returns from SetUp, so flash stays empty and the manager gets no current
        // flash when the import fails.
        if (!importReal("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "no flash.odx-f in the test data";
        ASSERT_GT(root->getFlashsCount(), 0u);
        flash = root->getFlashs(0);
        manager.setCurrentFlash(flash);
    }
    void TearDown() override {
        // The manager and the fixture let go of the flash before the base class tears down. This
        // also runs after a skipped SetUp, when flash is still empty.
        manager.setCurrentFlash(OmxFlashPtr());
        flash = OmxFlashPtr();
        SelectionDb::TearDown();
    }
};

}  // namespace

TEST_F(RealFlash, DatablocksNotReferencedByTheSession) {
    // The memory's one datablock "shrubb" is referenced by its session "my_session".
    ODBObjectPtr session = firstOfClass(flash.object(), eOmxClass_Session);
    // A second session in the same memory that references no datablock, so nothing may be left out
    // for it.
    ODBObjectPtr other(OmxMemPtr(ODBObjectPtr(session->getParent()))->appendSessions());
    struct Case {
        ODBObject* context;
        // pick is the path of the tree item to confirm, folder and item joined by a slash. The
        // chosen value "null" stands for an empty target.
        std::string tree, pick, chosen;
    };
    // For my_session the only datablock, shrubb, is left out, so just the folder remains to be
    // picked. The new session and a null context both keep shrubb.
    for (const Case& k : {Case{session.get(), "my_ecu_mem\n", "my_ecu_mem", "null"},
                          Case{other.get(), "my_ecu_mem\n  shrubb\n", "my_ecu_mem/shrubb", "shrubb"},
                          Case{nullptr, "my_ecu_mem\n  shrubb\n", "my_ecu_mem/shrubb", "shrubb"}}) {
        PromptScript script;
        Opened shown;
        expect(script, shown, {k.pick});
        OmxDatablockPtr target;
        // Confirming a folder still counts as OK: the call returns true in the first case too,
        // with an empty target.
        ASSERT_TRUE(selectDatablock(ODBObjectPtr(k.context), target, &manager));
        EXPECT_EQ(shown.tree, k.tree);
        // The title's suffix depends on candidates, not folders: it appears in the first case
        // although my_ecu_mem is still shown.
        EXPECT_EQ(shown.title, k.chosen == "null" ? "Select Datablock  -> No objects available ! " : "Select Datablock");
        EXPECT_EQ(shown.mode, 128);
        EXPECT_EQ(target ? u8(target.object()->getShortName()) : "null", k.chosen);
    }
    // A memory without datablocks keeps its folder; no current flash, no folders.
    OmxEcuMemPtr empty = flash->appendEcuMems();
    name(empty.object(), u"empty_mem");
    PromptScript script;
    Opened shown;
    // The last field, false, leaves the dialog without OK, which is why the selection below
    // returns false.
    expect(script, shown, {"", 0, nullptr, false});
    OmxDatablockPtr target;
    EXPECT_FALSE(selectDatablock(other, target, &manager));
    // empty_mem was appended after my_ecu_mem but is listed first, as the captured tree is in name
    // order.
    EXPECT_EQ(shown.tree, "empty_mem\nmy_ecu_mem\n  shrubb\n");
    manager.setCurrentFlash(OmxFlashPtr());
    PromptScript none;
    Opened nothing;
    expect(none, nothing, {});
    // Having no current flash is not refused: the call returns true, and with nothing to pick the
    // target is empty.
    ASSERT_TRUE(selectDatablock(session, target, &manager));
    EXPECT_EQ(nothing.tree, "");
    EXPECT_FALSE(target);
}

TEST_F(RealFlash, EcuMemoriesOfTheCurrentFlash) {
    ODBObjectPtr connector = firstOfClass(flash.object(), eOmxClass_EcuMemConnector);
    OmxEcuMemPtr mem = flash->getEcuMems(0);
    PromptScript script;
    Opened shown;
    expect(script, shown, {"flashtest", 0, nullptr, true});
    // The target starts at the memory, so the dialog opens with my_ecu_mem preselected. The script
    // then picks the folder flashtest instead, which must replace that preselection and empty the
    // target.
    OmxEcuMemPtr target(mem);
    ASSERT_TRUE(selectEcuMem(connector, target, &manager));
    EXPECT_EQ(shown.tree, "flashtest\n  my_ecu_mem\n");
    EXPECT_EQ(shown.title, "Select EcuMem");
    EXPECT_EQ(shown.chosen, "my_ecu_mem");
    EXPECT_FALSE(target);  // a folder confirmed
}

TEST_F(RealFlash, IdentsExpectedBySessionsAndOwnedByDatablocks) {
    ODBObjectPtr desc = firstOfClass(flash.object(), eOmxClass_IdentDesc);
    OmxSessionDescPtr sessionDesc(firstOfClass(flash.object(), eOmxClass_SessionDesc));
    ASSERT_TRUE(desc && sessionDesc);
    struct Case {
        const char* what;
        // The short name set on the session description before the run; nullptr leaves the
        // reference as it was read.
        const char16_t* sessionName;
        const char16_t* text;
        std::string tree, chosen;
    };
    // The text passed in is looked up among the idents shown. In the first case "foo" is not in
    // the tree, so nothing is preselected and the text comes back empty; once the session is
    // named, my_session_desc brings "foo" in and it is found. "holla" is found under the memory
    // even though a session's ident is listed as well.
    const Case cases[] = {
        // The real description names no session of the flash: own idents only.
        {"as read", nullptr, u"foo", "my_ecu_mem\n  holla\n", ""},
        {"session named", u"my_session", u"foo", "my_ecu_mem\n  holla\nmy_session_desc\n  foo\n", "foo"},
        {"own ident over expected", u"my_session", u"holla", "my_ecu_mem\n  holla\nmy_session_desc\n  foo\n", "holla"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The reference stays set for later rounds, so the case that needs the description as read
        // has to run first.
        if (k.sessionName) sessionDesc->getSessionRef()->setSnRef(k.sessionName);
        PromptScript script;
        Opened shown;
        expect(script, shown, {});
        OmxExpectedIdentPtr target;
        // The path starts non-empty to prove that OK clears it, whichever ident is chosen.
        CString text = k.text, path = u"a.b";
        ASSERT_TRUE(selectIdent(desc, target, text, path, &manager));
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.title, "Select ExpectedIdent-SnRef or OwnIdent-SnRef ");
        EXPECT_EQ(shown.mode, 32);
        EXPECT_EQ(shown.chosen, k.chosen);
        EXPECT_EQ(u8(text), k.chosen);
        EXPECT_EQ(u8(path), "");
    }
    // Not an ident description of a memory connector: refused without a dialog.
    OmxExpectedIdentPtr target;
    // Both strings are filled so that the check after the refusal can show they were left alone.
    CString text = u"x", path = u"y";
    PromptScript script;
    EXPECT_FALSE(selectIdent(ODBObjectPtr(sessionDesc), target, text, path, &manager));
    EXPECT_TRUE(script.log().empty());
    EXPECT_EQ(u8(text) + u8(path), "xy");
}

TEST_F(SelectionDb, DataRecordOfTheCurrentConfigRecord) {
    if (!importReal("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    OmxConfigRecordPtr record(firstOfClass(root.object(), eOmxClass_ConfigRecord));
    ASSERT_TRUE(record);
    // A second record with a name the file already uses, appended behind the first, to make the
    // lookup by name ambiguous.
    OmxDataRecordPtr twin = record->appendDataRecords();
    name(twin.object(), u"my_data_record");
    const std::string tree = "->\n  my_binary_data_record\n  my_data_record\n  my_data_record\n"
                             "  my_moto_s_data_record\n";
    struct Case {
        const char* what;
        // The element made current in the manager. The context passed to the selection is the same
        // record in each case, so the empty tree of the last case comes from this element alone.
        ODBObject* element;
        const char16_t* text;
        const char* typed;
        std::string tree, written;
        bool firstChosen;
    };
    const Case cases[] = {
        {"first of two names", record.object(), u"my_data_record", nullptr, tree, "my_data_record", true},
        {"typed name", record.object(), u"", "dang", tree, "dang", false},
        {"not a config record", root.object(), u"", "x", "", "x", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        manager.selectElement(k.element, false);
        PromptScript script;
        Opened shown;
        // A null typed name leaves the text field as the dialog opened it; otherwise the name is
        // entered before OK.
        expect(script, shown, {"", 0, k.typed});
        OmxDataRecordPtr target;
        CString text = k.text;
        ASSERT_TRUE(selectDataRecord(ODBObjectPtr(record), target, text, &manager));
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.candidatesAsFolders, "") << "records show an icon of their own";
        EXPECT_EQ(shown.title, k.tree.empty() ? "Select a DataRecord  -> No objects available ! " : "Select a DataRecord");
        EXPECT_EQ(shown.mode, 32);
        // Both twins show the same label, so only the object pointer can tell that the first one
        // was preselected.
        if (k.firstChosen) {
            EXPECT_EQ(shown.chosenObject, record->getDataRecords(0).object());
        }
        // The result is a reference by name: OK writes the text and leaves the target empty, even
        // when a record was preselected. A typed name needs no matching record, as "dang" and "x"
        // show.
        EXPECT_FALSE(target);
        EXPECT_EQ(u8(text), k.written);
    }
    manager.selectElement(nullptr, false);
}

TEST_F(SelectionDb, MessageServicesAndEcuVariantsByName) {
    OmxDiagLayerContainerPtr c = container(u"C");
    // Two base variants share the name BV, which matters for the lookup by name at the end of the
    // test.
    OmxDiagLayerPtr bv = layer(c, eOmxClass_BaseVariant, u"BV"), other = layer(c, eOmxClass_BaseVariant, u"BV");
    OmxDiagLayerPtr ev1 = layer(c, eOmxClass_EcuVariant, u"EV1"), ev2 = layer(c, eOmxClass_EcuVariant, u"EV2"),
                    ev3 = layer(c, eOmxClass_EcuVariant, u"EV3");
    // EV1 has one parent, EV2 has both base variants and EV3 has none, so EV3 must not turn up in
    // either tree below.
    parentRef(ev1, bv);
    parentRef(ev2, bv);
    parentRef(ev2, other);
    // Adds a service to bv with the given name and diagnostic class, and returns it so that a case
    // can use it as the current target.
    auto service = [&](const char16_t* n, int cls) {
        ODBObjectPtr s(bv->appendDiagComms(eOmxClass_DiagService));
        name(s.get(), n);
        OmxDiagCommPtr(s)->setDiagnosticClass(cls);
        return s;
    };
    ODBObjectPtr read = service(u"READ", eOmxDiagClassType_ReadDynDefmessage);
    service(u"DEFINE", eOmxDiagClassType_DynDefMessage);
    service(u"CLEAR", eOmxDiagClassType_ClearDynDefMessage);
    manager.setCurrentDiagLayer(ev1);  // EV2 shares its parent: a visible sibling
    struct Case {
        const char16_t* element;
        ODBObject* current;
        const char16_t* text;
        std::string tree;
        int kind;
        std::string shownText;
    };
    // The element name decides which diagnostic class is listed, and the comparison is
    // case-sensitive: with a small c in the last case no class applies and all three services
    // appear. In the third case the current target READ is not among the services listed, so the
    // text field stays empty. EV1 and EV2 own no services but keep their folders.
    const Case cases[] = {
        {u"ReadDynDefMessageRef", nullptr, u"", "BV\n  READ\nEV1\nEV2\n", 128, ""},
        {u"DynDefMessageRef", nullptr, u"DEFINE", "BV\n  DEFINE\nEV1\nEV2\n", 32, "DEFINE"},
        {u"ClearDynDefMessageRef", read.get(), u"", "BV\n  CLEAR\nEV1\nEV2\n", 128, ""},
        {u"clearDynDefMessageRef", nullptr, u"", "BV\n  CLEAR\n  DEFINE\n  READ\nEV1\nEV2\n", 128, ""},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"", 0, nullptr, false});
        OmxDiagServicePtr target{ODBObjectPtr(k.current)};
        CString text = k.text;
        EXPECT_FALSE(selectDynDefMessageService(ODBObjectPtr(), target, text, &manager, k.element));
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.title, "Select a DiagService");
        EXPECT_EQ(shown.mode, 160);
        EXPECT_EQ(shown.kind, k.kind);
        EXPECT_EQ(shown.text, k.shownText);
    }
    // Clears the current layer; the ECU variants below are found from the valid base variant's
    // name instead.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());

    // ECU variants whose parent is a base variant of the valid base variant's name, once per parent.
    OmxValidBaseVariantPtr valid = root->appendEcuConfigs()->appendConfigDatas()->appendValidBaseVariants();
    OmxEcuVariantPtr target;
    CString text = u"T";
    {
        PromptScript script;
        EXPECT_FALSE(selectEcuVariantSnRef(ODBObjectPtr(valid), target, text, &manager));  // no base-variant name
        EXPECT_TRUE(script.log().empty());
    }
    // The name matches both base variants. EV1 is found through bv, EV2 through bv and again
    // through other, hence its two lines under a single folder BV.
    valid->getBaseVariantRef()->setSnRef(u"BV");
    PromptScript script;
    Opened shown;
    expect(script, shown, {"", 0, "TYPED"});
    ASSERT_TRUE(selectEcuVariantSnRef(ODBObjectPtr(valid), target, text, &manager));
    EXPECT_EQ(shown.tree, "BV\n  EV1\n  EV2\n  EV2\n");
    EXPECT_EQ(shown.title, "Select EcuVariant SnRef");
    EXPECT_EQ(shown.mode, 32);
    // "T" names no variant in the tree, so the field opens empty instead of showing the old text.
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(u8(text), "TYPED");
}
