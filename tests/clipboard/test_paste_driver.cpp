// The paste of the clipboard into a database: both passes, the search for what a reference
// names, what the views hear, the current locations, and the paste's state afterwards.
#include "tests/clipboard/clipboard_fixture.h"

#include <stdexcept>

#include "document/DocumentIoDatabases.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/odb.h"

using namespace cliptest;

namespace pastedriver {

// The short names in a member of an object, in order.
std::string names(const ODBObject* o, const char* member) {
    // An empty list gives an empty string and two objects give "X X_1", so one comparison checks
    // count, order and names together.
    std::string out;
    const orvadb::MemberMeta* m = memberOf(o, member);
    for (uint32_t i = 0, n = orvadb::getItemCount(o, m); i < n; ++i)
        out += (out.empty() ? "" : " ") + name(orvadb::getItem(o, m, i));
    return out;
}

// A null reference gives a null object, the same result as a reference that finds nothing, so the
// tests check both with one test of the pointer.
ODBObjectPtr target(const ODBReferencePtr& r) { return ODBObjectPtr(r ? r->getTarget() : nullptr, false); }

// A source database with SmallSource, and a target database with a layer "B" in container "D",
// its dictionary and unit spec empty, the layer current; the spy registered with the target.
struct World {
    // Both targets are given this clipboard's address, so it has to be declared before them: it is
    // then built first and destroyed last.
    ObjectClipboard clipboard;
    Target source{&clipboard, "source.qyd"};
    SmallSource s{source.root()};
    Target target{&clipboard};
    ODBObjectPtr container, layer, dictionary;
    NamedRecorder spy;
    explicit World(bool sameContent = false) {
        if (sameContent) {
            // The same builder that fills the source fills the target, so the two databases hold
            // equally named but distinct objects. The three pointers are kept because the twin
            // itself goes at the end of the block.
            SmallSource twin(target.root());
            container = twin.container;
            layer = twin.layer;
            dictionary = twin.dictionary;
        } else {
            container = add(target.root(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"D");
            layer = add(container.get(), "BaseVariants", eOmxClass_BaseVariant, u"B");
            dictionary = child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
            child(dictionary.get(), "UnitSpec", eOmxClass_UnitSpec);
        }
        // Ends the step that holds the set-up, so that an undo in a test takes back the paste and
        // leaves the container, layer and dictionary in place.
        target.db()->commit(true);
        // The layer is made current before the spy is registered, so the log starts empty whatever
        // the set-up announces.
        m().setCurrentDiagLayer(OmxDiagLayerPtr(layer.get()));
        m().registerView(&spy);
    }
    // The body of the destructor runs before the members are destroyed, so the manager and the spy
    // are both still alive when the spy is taken out.
    ~World() { m().unregisterView(&spy); }
    DbManager& m() { return target.manager; }
    // Data objects are looked for in the dictionary, other members in the layer. The index counts
    // from the front of the list, so the default of 0 gives a pasted object where the list was
    // empty before the paste.
    ODBObjectPtr pasted(const char* member, uint32_t i = 0) const {
        ODBObject* owner = std::string(member) == "DataObjectProps" ? dictionary.get() : layer.get();
        return ODBObjectPtr(orvadb::getItem(owner, memberOf(owner, member), i));
    }
};

}  // namespace pastedriver

TEST(PasteDriver, PasteRelinksToWhatTheTargetHasAndPasteAllPastesEachTargetOnce) {
    struct Case {
        const char* what;
        bool pasteAll;
        bool sameContent;
        const char* requests;
        const char* dops;
    };
    // The expected lists are alike in the three cases although the ways there differ: the first
    // finds RQ and X in place, the other two have to bring them in. A needless second copy would
    // show as "RQ RQ_1".
    const Case cases[] = {
        {"Paste into a database holding the same objects", false, true, "RQ", "X"},
        {"Paste all into an empty layer", true, false, "RQ", "X"},
        {"Paste into an empty layer pastes what the references name", false, false, "RQ", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pastedriver::World w(c.sameContent);
        ASSERT_TRUE(w.clipboard.copy(w.s.service.get(), false));
        w.m().pasteAllMode = c.pasteAll ? 1 : 0;
        w.clipboard.paste(w.m());
        w.m().pasteAllMode = 0;
        ODBObjectPtr service = w.pasted("DiagComms");
        ASSERT_TRUE(service);
        EXPECT_EQ(pastedriver::names(w.layer.get(), "Requests"), c.requests);
        EXPECT_EQ(pastedriver::names(w.dictionary.get(), "DataObjectProps"), c.dops);
        // From here the chain is followed link by link: service to request, request to its first
        // parameter, parameter to data object, data object to unit. Each step starts from the
        // object the previous reference gave, so a link that still led to the source would be
        // noticed.
        ODBObjectPtr request = pastedriver::target(ref(service.get(), "RequestRef"));
        if (*c.requests) {
            ASSERT_TRUE(request);
            EXPECT_EQ(request, w.pasted("Requests"));
            ODBObject* p = orvadb::getItem(request.get(), memberOf(request.get(), "Params"), 0);
            ODBObjectPtr dop = pastedriver::target(ref(p, "DopRef"));
            EXPECT_EQ(dop, w.pasted("DataObjectProps"));
            ODBObjectPtr unit = pastedriver::target(ref(dop.get(), "UnitRef"));
            ASSERT_TRUE(unit);
            // The name alone would not tell the units apart, since the source's unit is called U
            // as well. The database shows that the reference ends in the target.
            EXPECT_EQ(unit->getDatabase(), w.target.db());
            EXPECT_EQ(name(unit.get()), "U");
        } else {
            EXPECT_FALSE(request);
        }
        // What the paste remembers while it runs must be gone afterwards, or the next paste would
        // start with the copies of this one.
        EXPECT_TRUE(w.m().pastedCopies.empty());
        EXPECT_FALSE(w.m().lastPastedObject);
    }
}

TEST(PasteDriver, TheViewsHearTheSecondPassFirstEachOnceAndNothingWhileSuspended) {
    pastedriver::World w;
    ASSERT_TRUE(w.clipboard.copy(w.s.service.get(), false));
    // Writing first makes the database unmodified, so the flag checked after the paste comes from
    // the paste, and the undo further down has a saved state to return to.
    ASSERT_TRUE(w.target.db()->write());
    const int suspended = w.m().getSuspensionCount();
    w.m().pasteAllMode = 1;
    w.clipboard.paste(w.m());
    w.m().pasteAllMode = 0;
    // The service that was copied is heard last. The objects brought in for its references come
    // before it, in the order of the chain: the request, its data object X, then the unit of X.
    EXPECT_EQ(w.spy.joined(), "inserted(RQ) inserted(X) inserted(U) inserted(S)");
    EXPECT_EQ(w.m().getSuspensionCount(), suspended);
    EXPECT_TRUE(w.m().areNotificationsEnabled());
    EXPECT_TRUE(w.target.db()->isModified());
    // One step: the whole paste goes with one undo.
    w.target.db()->commit(true);
    // The commit has to come first, as it closes the step that undo takes back. The service lies
    // in the layer and X in the dictionary; with both gone after one undo, neither pass made a
    // step of its own.
    w.target.db()->undo();
    EXPECT_EQ(pastedriver::names(w.layer.get(), "DiagComms"), "");
    EXPECT_EQ(pastedriver::names(w.dictionary.get(), "DataObjectProps"), "");
    EXPECT_FALSE(w.target.db()->isModified()) << "undone, the database is its file again";

    // An outer suspension stays: the insertions reach no view.
    w.spy.log.clear();
    w.m().suspendNotifications(false);
    w.clipboard.paste(w.m());
    w.m().suspendNotifications(true);
    // The log is read after the second call too, so the insertions are not merely held back and
    // delivered once the outer suspension ends.
    EXPECT_EQ(w.spy.joined(), "");
    // Suspension silences the views but does not stop the paste. The name is S and not S_1 because
    // the undo above removed the first copy and freed its name.
    EXPECT_EQ(pastedriver::names(w.layer.get(), "DiagComms"), "S");
}

TEST(PasteDriver, AnEmptyClipboardBroadcastsNothingAndPastingTwicePastesTwice) {
    pastedriver::World w;
    // Nothing has been copied yet, so this paste runs on an empty clipboard.
    w.clipboard.paste(w.m());
    EXPECT_EQ(w.spy.joined(), "");
    ASSERT_TRUE(w.clipboard.copy(w.s.dop.get(), false));
    w.clipboard.paste(w.m());
    w.clipboard.paste(w.m());
    // The first copy finds the name X free and keeps it; the second finds it taken and becomes
    // X_1.
    EXPECT_EQ(pastedriver::names(w.dictionary.get(), "DataObjectProps"), "X X_1");
    // Two pastes make three messages: the first inserts the unit and the data object, the second
    // finds U in the target and inserts the data object alone.
    EXPECT_EQ(w.spy.joined(), "inserted(U) inserted(X) inserted(X_1)") << "the second paste reuses the unit it pasted";
    // The two entries are X and the unit U that its reference names.
    EXPECT_EQ(w.clipboard.getCount(), 2) << "the paste leaves the clipboard as it was";
    // The first copy keeps its source's ID, free in this document; the second takes its own.
    const orvadb::MemberMeta* dops = memberOf(w.dictionary.get(), "DataObjectProps");
    const auto idOf = [](ODBObject* o) { return orvadb::getText(o, o->getClassMeta()->odxId); };
    ODBObject* first = orvadb::getItem(w.dictionary.get(), dops, 0);
    ODBObject* second = orvadb::getItem(w.dictionary.get(), dops, 1);
    // Guards the comparison below, which two empty IDs would pass as well.
    ASSERT_FALSE(idOf(w.s.dop.get()).empty());
    EXPECT_EQ(idOf(first), idOf(w.s.dop.get()));
    EXPECT_NE(idOf(second), idOf(first));
    // The new ID must also be known to the database's lookup, or a reference by ID could not reach
    // the second copy.
    EXPECT_EQ(orvadb::findByOdxId(w.target.db(), idOf(second)), second);
}

TEST(PasteDriver, ACopyWhoseNameItsListHasTakesTheFirstFreeNumberAndItsShortNameReferencesFollow) {
    pastedriver::World w(true);
    // A structure whose parameter names the structure itself by short name, and one that names
    // another data object of the structure's name in another list.
    ODBObjectPtr structure = add(w.s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST");
    ODBObjectPtr self = add(structure.get(), "Params", eOmxClass_ParamValue, u"SELF");
    // The parameter refers to its own structure by name, so a copy that is renamed without this
    // text would point at the structure that already had the name.
    ref(self.get(), "DopRef")->setSnRef(u"ST");
    ODBObjectPtr other = add(w.s.dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"ST2");
    ODBObjectPtr beside = add(structure.get(), "Params", eOmxClass_ParamValue, u"BESIDE");
    ref(beside.get(), "DopRef")->setSnRef(u"ST2");
    // In the target, the names ST, ST_1 and ST_3 are taken already.
    for (const char16_t* taken : {u"ST", u"ST_1", u"ST_3"}) add(w.dictionary.get(), "Structures", eOmxClass_Structure, taken);
    // The name stands in another list than the structures, so it must neither count as taken there
    // nor change when a structure is renamed.
    add(w.dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"ST2");
    w.target.db()->commit(true);
    ASSERT_TRUE(w.clipboard.copy(structure.get(), false));
    w.clipboard.paste(w.m());
    w.clipboard.paste(w.m());
    // The first paste passes over ST and ST_1 and takes ST_2. The second then finds ST_2 and ST_3
    // taken as well and takes ST_4. New copies go to the end of the list, whatever their number.
    EXPECT_EQ(pastedriver::names(w.dictionary.get(), "Structures"), "ST ST_1 ST_3 ST_2 ST_4");
    const orvadb::MemberMeta* structures = memberOf(w.dictionary.get(), "Structures");
    // The three names taken beforehand fill the places 0 to 2, so the copies are at 3 and 4.
    for (uint32_t i : {3u, 4u}) {
        ODBObject* copy = orvadb::getItem(w.dictionary.get(), structures, i);
        SCOPED_TRACE(name(copy));
        ODBObject* copySelf = orvadb::findItem(copy, memberOf(copy, "Params"), u"SELF");
        ODBObject* copyBeside = orvadb::findItem(copy, memberOf(copy, "Params"), u"BESIDE");
        ASSERT_TRUE(copySelf && copyBeside);
        // In the first copy the text must now read ST_2, in the second ST_4.
        EXPECT_EQ(hubtest::u8(ref(copySelf, "DopRef")->getSnRef()), name(copy));
        // The text could be right and still lead elsewhere, so the object it resolves to is
        // compared too: the copy itself, not the older ST.
        EXPECT_EQ(pastedriver::target(ref(copySelf, "DopRef")).get(), copy);
        EXPECT_EQ(hubtest::u8(ref(copyBeside, "DopRef")->getSnRef()), "ST2");
    }
    // Names free in their list stay: the same copy into a dictionary that has no ST.
    pastedriver::World fresh;
    ASSERT_TRUE(fresh.clipboard.copy(structure.get(), false));
    fresh.clipboard.paste(fresh.m());
    EXPECT_EQ(pastedriver::names(fresh.dictionary.get(), "Structures"), "ST");
}

TEST(PasteDriver, APastedContainerBecomesTheCurrentLocationQuietly) {
    pastedriver::World w;
    ASSERT_TRUE(w.clipboard.copy(w.s.container.get(), false));
    w.clipboard.paste(w.m());
    // Beside the target's own "D": the first free name.
    EXPECT_EQ(name(w.m().getCurrentDiagLayerContainer().get()), "D_1");
    // The target has a container of its own, so the pointers are compared as well as the names.
    EXPECT_NE(w.m().getCurrentDiagLayerContainer().get(), w.container.get()) << "the pasted one";
    EXPECT_EQ(w.spy.joined(), "inserted(D_1)") << "no location broadcast";
    // The layer stays the one inside the target's own D, although the current container is now
    // D_1: the two locations are not brought into line with each other.
    EXPECT_EQ(name(w.m().getCurrentDiagLayer().get()), "B") << "the other locations stay";
}

TEST(PasteDriver, TwoDocumentsShareTheClipboardAndTheSourceMayCloseFirst) {
    pastedriver::World w;
    ASSERT_EQ(w.source.manager.getClipboard(), w.target.manager.getClipboard());
    ASSERT_TRUE(w.clipboard.copy(w.s.dop.get(), false));
    // The source goes before the paste, so the paste has to live on what the clipboard holds and
    // must not reach back for the object that was copied.
    w.source.manager.closeDatabase(true, false);
    w.clipboard.paste(w.m());
    EXPECT_EQ(pastedriver::names(w.dictionary.get(), "DataObjectProps"), "X");
}

TEST(PasteDriver, AReadOnlyOrEditBlockedDatabaseReceivesNothing) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "edit-blocked" : "read-only");
        pastedriver::World w;
        ASSERT_TRUE(w.clipboard.copy(w.s.dop.get(), false));
        ASSERT_TRUE(w.target.db()->write());
        // Counted before the paste, to be compared after the commit below.
        const uint32_t steps = w.target.db()->getUndoCount();
        if (blocked) w.m().setEditBlocked(true);
        else w.m().setReadOnly();
        w.clipboard.paste(w.m());
        EXPECT_EQ(pastedriver::names(w.dictionary.get(), "DataObjectProps"), "");
        EXPECT_FALSE(w.target.db()->isModified());
        // A change left open by the paste would become a step here and raise the count. The commit
        // thus brings to light what the empty list and the flag might not show.
        w.target.db()->commit(true);
        EXPECT_EQ(w.target.db()->getUndoCount(), steps);
        EXPECT_EQ(w.spy.joined(), "");
    }
}

TEST(PasteDriver, AnExceptionInsideThePasteLeavesTheManagerAsBefore) {
    pastedriver::World w;
    // The service goes in; the row that follows asks its question, and the answer throws.
    ODBObjectPtr table = add(w.s.dictionary.get(), "Tables", eOmxClass_Table, u"T");
    ODBObjectPtr row = add(table.get(), "TableRows", eOmxClass_TableRow, u"R");
    ODBObjectPtr targetTable = add(w.dictionary.get(), "Tables", eOmxClass_Table, u"TT");
    ASSERT_TRUE(w.clipboard.copy(w.s.dop.get(), false));
    // The second argument adds the row to the clipboard and keeps the data object before it, so
    // the paste has inserted X by the time it comes to the row.
    ASSERT_TRUE(w.clipboard.copy(row.get(), true));
    w.m().selectElement(targetTable.get());
    w.m().pasteAsReference = 1;
    w.m().pasteAllMode = 1;
    // Cleared after the selection, so that the log compared below holds what the paste announced
    // and nothing from the set-up.
    w.spy.log.clear();
    AfxSetUnexpectedPromptHandler([](const AfxPromptRequest&) { throw std::runtime_error("the model failed"); });
    EXPECT_THROW(w.clipboard.paste(w.m()), std::runtime_error);
    // The handler is set for the whole process, so the throwing one has to be replaced before
    // other code asks a question. Its replacement reports a question as a test failure.
    AfxSetUnexpectedPromptHandler(
        [](const AfxPromptRequest& r) { ADD_FAILURE() << "unexpected prompt: " << hubtest::u8(r.text); });
    EXPECT_EQ(w.m().getSuspensionCount(), 0);
    EXPECT_TRUE(w.m().areNotificationsEnabled());
    EXPECT_TRUE(w.m().pastedCopies.empty());
    EXPECT_FALSE(w.m().lastPastedObject);
    // The unit U is not heard: the throw came in the first pass, before the second could bring in
    // what X refers to.
    EXPECT_EQ(w.spy.joined(), "inserted(X)") << "what was inserted is announced";
    // The transaction ended: a later change and commit make a step of their own.
    w.target.db()->commit(true);
    // Counted after a commit, so what the paste left behind is already in a step and the change
    // below has to add exactly one.
    const uint32_t steps = w.target.db()->getUndoCount();
    add(w.dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"LATER");
    w.target.db()->commit(true);
    EXPECT_EQ(w.target.db()->getUndoCount(), steps + 1);
}

TEST(PasteDriver, ReferencesThatNeverResolveDoNotGrowTheDatabaseWithoutEnd) {
    // A structure's parameter names the table by a text that a DOP reference cannot resolve
    // to: each round would paste another table for it.
    pastedriver::World w;
    ODBObjectPtr table = add(w.s.dictionary.get(), "Tables", eOmxClass_Table, u"T");
    ODBObjectPtr structure = add(w.s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST");
    // This reference puts the table on the clipboard beside the structure. Without it the second
    // pass would have no entry to paste for the text in P2.
    ref(add(structure.get(), "Params", eOmxClass_ParamValue, u"P1").get(), "TableRef")->setTarget(table.get());
    ref(add(structure.get(), "Params", eOmxClass_ParamValue, u"P2").get(), "DopRef")->setSnRef(u"<Table::T>");
    ASSERT_TRUE(w.clipboard.copy(structure.get(), false));
    // The star marks the object that was copied itself; T came along because P1 refers to it.
    ASSERT_EQ(entriesOf(w.clipboard), "ST* T");
    ODBObjectPtr spec = add(w.target.root(), "MultipleEcuJobSpecs", eOmxClass_MultipleEcuJobSpec, u"MEJS");
    ODBObjectPtr dictionary = child(spec.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    // The current layer is cleared and the job spec set in its place, so the structure and its
    // tables go into the dictionary of the job spec, where they are counted below.
    w.m().setCurrentDiagLayer(OmxDiagLayerPtr());
    w.m().setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr(spec.get()));
    w.clipboard.paste(w.m());
    const uint32_t tables = orvadb::getItemCount(dictionary.get(), memberOf(dictionary.get(), "Tables"));
    EXPECT_GE(tables, 1u);
    // With two entries on the clipboard the bound is 2 * 2 + 1 = 5 tables. The exact number is
    // left open; what matters is that the rounds come to an end.
    EXPECT_LE(tables, static_cast<uint32_t>(w.clipboard.getCount()) * 2 + 1);
}

TEST(PasteDriver, AMergedDictionaryIsNeverAPastedObjectButItsContentIsAnnouncedAndRelinked) {
    pastedriver::World w;
    ASSERT_TRUE(w.clipboard.copy(w.s.dictionary.get(), false));
    // With the dictionary itself selected, the copied one is merged into it instead of being added
    // as an object.
    w.m().selectElement(w.dictionary.get());
    w.m().pasteAllMode = 1;
    w.spy.log.clear();
    w.clipboard.paste(w.m());
    w.m().pasteAllMode = 0;
    ODBObjectPtr dop = w.pasted("DataObjectProps");
    ASSERT_TRUE(dop);
    ODBObjectPtr unit = pastedriver::target(ref(dop.get(), "UnitRef"));
    ASSERT_TRUE(unit) << "the merged DOP's reference repaired";
    EXPECT_EQ(unit->getDatabase(), w.target.db());
    // The dictionary has no message of its own. Its content is heard once each, although U can be
    // reached both as part of the dictionary and through the reference of X.
    EXPECT_EQ(w.spy.joined(), "inserted(X) inserted(U)");
    // One unit, not "U U_1": the repaired reference uses the unit that the merge brought in.
    EXPECT_EQ(pastedriver::names(child(w.dictionary.get(), "UnitSpec").get(), "Units"), "U");
    EXPECT_EQ(name(w.m().getCurrentDiagLayer().get()), "B");
}

TEST(PasteDriver, AnObjectReferredBackToIsPastedOnceAndReferredToAsItsCopy) {
    pastedriver::World w;
    ODBObjectPtr first = add(w.s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST1");
    ODBObjectPtr second = add(w.s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST2");
    ref(add(first.get(), "Params", eOmxClass_ParamValue, u"P").get(), "DopRef")->setTarget(second.get());
    // Closes the ring: ST1 refers to ST2 and ST2 back to ST1.
    ref(add(second.get(), "Params", eOmxClass_ParamValue, u"P").get(), "DopRef")->setTarget(first.get());
    ASSERT_TRUE(w.clipboard.copy(first.get(), false));
    w.m().pasteAllMode = 1;
    w.clipboard.paste(w.m());
    w.m().pasteAllMode = 0;
    // Pasting ST2 for the sake of ST1 meets a reference to ST1 again. If its copy were not
    // recognised, the list would go on with ST1_1.
    EXPECT_EQ(pastedriver::names(w.dictionary.get(), "Structures"), "ST1 ST2");
    ODBObject* st1 = orvadb::getItem(w.dictionary.get(), memberOf(w.dictionary.get(), "Structures"), 0);
    ODBObject* st2 = orvadb::getItem(w.dictionary.get(), memberOf(w.dictionary.get(), "Structures"), 1);
    // Both directions are checked, since the reference back can be settled only with the copy that
    // was made first.
    EXPECT_EQ(pastedriver::target(ref(orvadb::getItem(st2, memberOf(st2, "Params"), 0), "DopRef")).get(), st1);
    EXPECT_EQ(pastedriver::target(ref(orvadb::getItem(st1, memberOf(st1, "Params"), 0), "DopRef")).get(), st2);
}

TEST(PasteDriver, AnAddedRowReferenceTheTableCannotFindGivesNoResult) {
    // A row without an ID: the TABLE-ROW-REF cannot name it, so the table's lookup finds nothing.
    Target db(nullptr);
    SmallSource s(db.root());
    ODBObjectPtr tableA = add(s.dictionary.get(), "Tables", eOmxClass_Table, u"A");
    ODBObjectPtr row = add(tableA.get(), "TableRows", eOmxClass_TableRow, u"R1");
    // The ID is removed before the row is copied, so the clipboard's row lacks it too.
    orvadb::removeValue(row.get(), row->getClassMeta()->odxId);
    ODBObjectPtr tableB = add(s.dictionary.get(), "Tables", eOmxClass_Table, u"B");
    ObjectClipboard clipboard;
    ASSERT_TRUE(clipboard.copy(row.get(), false));
    db.manager.setCurrentDiagLayer(OmxDiagLayerPtr(s.layer.get()));
    db.manager.selectElement(tableB.get());
    db.manager.pasteAsReference = 1;
    std::vector<ODBObjectPtr> newObjects;
    // The manager was built without a clipboard, so the item and the ID of its source parent are
    // handed to the function directly. This also gives access to the result and the list of new
    // objects, which a paste through the clipboard does not return.
    ODBObjectPtr result = pasteObject(db.manager, ODBObjectPtr(clipboard.getItem(0)), {}, newObjects,
                                      clipboard.getEntry(0)->getSourceParentId(), false);
    EXPECT_FALSE(result);
    EXPECT_TRUE(newObjects.empty());
    // No result does not mean no change: the reference stays in the table although the call gives
    // null and reports no new object. A caller must not take null as proof that the database is
    // untouched.
    EXPECT_EQ(orvadb::getItemCount(tableB.get(), memberOf(tableB.get(), "TableRowRefs")), 1u) << "the reference was added";
}

TEST(PasteScopeSearch, BelowABaseALevelsChildrenComeBeforeTheirDescendantsAndTheBaseIsNeverAHit) {
    // C: L1 (request Q with parameters W1 and Y1) and W2 (request Y2).
    Target db(nullptr);
    ODBObjectPtr c = add(db.root(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"C");
    ODBObjectPtr l1 = add(c.get(), "BaseVariants", eOmxClass_BaseVariant, u"L1");
    ODBObjectPtr q = add(l1.get(), "Requests", eOmxClass_Request, u"Q");
    ODBObjectPtr w1 = add(q.get(), "Params", eOmxClass_ParamValue, u"W1");
    add(q.get(), "Params", eOmxClass_ParamValue, u"Y1");
    add(add(c.get(), "BaseVariants", eOmxClass_BaseVariant, u"W2").get(), "Requests", eOmxClass_Request, u"Y2");
    struct Case {
        const char* what;
        ODBObject* base;
        const char16_t* text;
        const char* descendant;   // findDescendantByPathText
        const char* object;       // findObjectByPathText, which may answer the base
    };
    // Below C, "::W" is tried on L1 and W2 before anything beneath L1, so W2 wins over W1. "::Y"
    // fits neither child, so the subtree of L1 is searched first and gives Y1, ahead of Y2 under
    // W2. The text for C itself is part of the path of everything below it, so the first child L1
    // already fits.
    const Case cases[] = {
        {"a direct child", l1.get(), u"::Q>", "Q", "Q"},
        {"a child's level before an earlier child's descendants", c.get(), u"::W", "W2", "W2"},
        {"the first child's subtree before the next child's", c.get(), u"::Y", "Y1", "Y1"},
        {"a text of the base's own path: its first child", c.get(), u"<DiagLayerContainer::C>", "L1", "C"},
        {"a leaf base whose path holds the text", w1.get(), u"::W1", "null", "W1"},
        {"a text held nowhere", c.get(), u"::NONE", "null", "null"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both functions run on the same base and text. They differ in two cases, where the base's
        // own path holds the text: there one answers the base, the other the first child, or null
        // for a leaf.
        EXPECT_EQ(name(findDescendantByPathText(k.base, k.text)), k.descendant);
        EXPECT_EQ(name(findObjectByPathText(k.base, k.text)), k.object);
    }
}

TEST(PasteScopeSearch, ATargetTextWithoutGtIsSoughtInTheHoldersContainerThenInTheWholeScope) {
    struct Case {
        const char* what;
        bool pasteAll;
        bool intoOther;        // the request pasted into OTHER's layer, else into D's
        bool inD, inOther;     // whose layer has a DOP ZQ7
        const char* found;     // the container of the DOP the reference ends at
    };
    // In the fourth case D comes first in the database and has a ZQ7 too. A search of the whole
    // scope from the start would end there, so the answer OTHER proves that the holder's container
    // is tried first.
    const Case cases[] = {
        {"in the holder's container", false, false, true, false, "D"},
        {"only in another container: the whole scope", false, false, false, true, "OTHER"},
        {"only in another container, by Paste all", true, false, false, true, "OTHER"},
        {"in both: the holder's container, although it comes later", false, true, true, true, "OTHER"},
        {"nowhere: the reference stays unresolved", false, false, false, false, "unresolved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pastedriver::World w;
        // The copied request's parameter names its DOP by an ID that nothing has.
        ref(w.s.param.get(), "DopRef")->setOdxLink(u"ZQ7");
        ASSERT_TRUE(w.clipboard.copy(w.s.request.get(), false));
        // The reference resolves to nothing in the source, so no data object is copied along with
        // the request. What the reference ends at after the paste must therefore have been in the
        // target before.
        ASSERT_EQ(entriesOf(w.clipboard), "RQ*");
        ODBObjectPtr other = add(w.target.root(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"OTHER");
        ODBObjectPtr otherLayer = add(other.get(), "BaseVariants", eOmxClass_BaseVariant, u"OB");
        ODBObjectPtr otherDictionary = child(otherLayer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
        // The search text is the ID, but these objects carry it as their short name, so they are
        // found through the text of their path.
        if (c.inD) add(w.dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"ZQ7");
        if (c.inOther) add(otherDictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"ZQ7");
        ODBObjectPtr into = c.intoOther ? otherLayer : w.layer;
        w.m().setCurrentDiagLayer(OmxDiagLayerPtr(into.get()));
        w.m().pasteAllMode = c.pasteAll ? 1 : 0;
        w.clipboard.paste(w.m());
        w.m().pasteAllMode = 0;
        ODBObject* request = orvadb::getItem(into.get(), memberOf(into.get(), "Requests"), 0);
        ASSERT_TRUE(request);
        ODBObjectPtr dop = pastedriver::target(ref(orvadb::getItem(request, memberOf(request, "Params"), 0), "DopRef"));
        // Three steps up from the data object: its dictionary, the layer, then the container.
        ODBObject* container = dop ? dop->getParent()->getParent()->getParent() : nullptr;
        EXPECT_EQ(dop ? name(container) : std::string("unresolved"), c.found);
        if (dop) EXPECT_EQ(name(dop.get()), "ZQ7");
    }
}
