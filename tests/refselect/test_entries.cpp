// The "..." entry functions over recording selections: what each shape reads from the holder,
// hands to its selection and writes back, and the installation behind the reference fields.
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/resources/resource.h"
#include "refselect_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// How a reference reads: "kind:text" (128 with the target's short name).
std::string state(ODBReference* r) { return referenceState(r); }

// Puts recording lambdas in place of six selections, so the entry functions run for real while the
// user's choice is canned. A test sets the answer fields, calls an entry, then compares given with
// what the selection received and the reference with what was written back. The selectors are
// shared state, filled in SetUp and emptied in the destructor, so a test that installs others has
// to call SetUp again to get the recordings back.
struct Entries : LayerDb {
    TestApp app;
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), fg1 = layer(c, 48, u"FG1"), fg2 = layer(c, 48, u"FG2"),
                    pr = layer(c, 45, u"PR");
    OmxLogicalLinkPtr link = root->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    // What the selection was given, and what it answers.
    std::string given;
    // False plays a cancelled dialog: reply then returns before it touches its out parameters.
    bool answer = true;
    ODBObjectPtr answerTarget;
    CString answerText, answerPath;

    // The lambdas capture this, so they must not stay in the shared selectors once the fixture is
    // gone.
    ~Entries() override { refSelectors() = RefSelectors(); }
    // Writes the input as name|text|path. A null target named by C1 and A.V2 reads null|C1|A.V2. A
    // selection that has no text or path leaves that part empty, so FG1|| looks the same whether
    // the text was empty or not passed.
    template <class P>
    void record(const P& target, const CString* text = nullptr, const CString* path = nullptr) {
        given = (target ? u8(target.object()->getShortName()) : std::string("null")) + "|" + (text ? u8(*text) : "") + "|" +
                (path ? u8(*path) : "");
    }
    // On a confirmed choice every out parameter that was passed is overwritten, even with a null
    // target or an empty text. The answer fields keep their values between calls, so a test has to
    // set the ones that should differ.
    template <class P>
    bool reply(P& target, CString* text = nullptr, CString* path = nullptr) {
        if (!answer) return false;
        target = P(answerTarget);
        if (text) *text = answerText;
        if (path) *path = answerPath;
        return true;
    }
    // Only these six selectors are assigned and the rest keep what they hold, which matters when a
    // test calls this again after an installation.
    void SetUp() override {
        RefSelectors& s = refSelectors();
        // The order inside each lambda counts: record has to run first, because reply overwrites
        // the same target and text that record shows.
        s.selectFunctionalGroup = [this](ODBObjectPtr, OmxFunctionalGroupPtr& t, DbManager*) { record(t); return reply(t); };
        s.selectUnit = [this](ODBObjectPtr, OmxUnitPtr& t, DbManager*) { record(t); return reply(t); };
        s.selectStructure = [this](ODBObjectPtr, OmxStructurePtr& t, CString& text, DbManager*) {
            record(t, &text);
            return reply(t, &text);
        };
        s.selectProtStack = [this](ODBObjectPtr, OmxProtStackPtr& t, CString& text, DbManager*) {
            record(t, &text);
            return reply(t, &text);
        };
        // Here the text comes after the DbManager, unlike in the other selections that take one.
        s.selectProtocol = [this](ODBObjectPtr, OmxProtocolPtr& t, DbManager*, CString& text) {
            record(t, &text);
            return reply(t, &text);
        };
        s.selectParam = [this](ODBObjectPtr, OmxParamPtr& t, CString& text, CString& path, DbManager*) {
            record(t, &text, &path);
            return reply(t, &text, &path);
        };
    }
};

}  // namespace

// Each row prepares a reference, runs an entry function by its name with a canned answer and
// checks the input, the result and the final state. In the states 128 is a link, 32 an SNREF and 0
// an empty reference.
TEST_F(Entries, EachShapeWritesTheChoiceItsWay) {
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
    ODBObjectPtr s1(dds->appendStructures()), s2(dds->appendStructures()), unit(dds->getOrCreateUnitSpec()->appendUnits());
    s1->setShortName(u"S1");
    s2->setShortName(u"S2");
    unit->setShortName(u"U1");
    // An ODX link names its target by ID, so the objects that the rows link to get one here, S1
    // becoming S1.ID.
    for (ODBObject* o : {s1.get(), s2.get(), unit.get()}) orvadb::setText(o, o->getClassMeta()->odxId, o->getShortName() + u".ID");
    OmxCasePtr muxCase = dds->appendMuxs()->appendCases();
    OmxComparamRefPtr comparamRef(orvadb::createObject(pr.object(), pr.object()->getClassMeta()->member("ComparamRefs"), eOmxClass_ComparamRef));
    OmxDataObjectPropPtr dop = dds->appendDataObjectProps();

    // The holder is a function, so the reference is fetched only when its row runs. The context
    // and target are raw pointers, so the local variables around the table have to keep those
    // objects alive.
    struct Case {
        const char* what;
        const char16_t* entry;
        std::function<ODBReferencePtr()> holder;
        ODBObject* context;
        std::function<void(ODBReference*)> before;
        bool answer;
        ODBObject* target;
        const char16_t* text;
        std::string given, after;
        bool result;
    };
    // This and linkTo return a second lambda that keeps its argument by value, so a row can carry
    // the preparation and run it later in the loop.
    auto snref = [](const char16_t* t) { return [t](ODBReference* r) { r->setSnRef(t); }; };
    auto linkTo = [](ODBObject* o) { return [o](ODBReference* r) { r->setTarget(o); }; };
    auto none = [](ODBReference*) {};
    auto fgRef = [&] { return link->getFunctionalGroupRef(); };
    auto structureRef = [&] { return muxCase->getStructureRef(); };
    auto unitRef = [&] { return dop->getUnitRef(); };
    auto stackRef = [&] { return comparamRef->getProtStackRef(); };
    auto protocolOfLink = [&] { return link->getProtocolRef(); };
    auto protocolOfComparam = [&] { return comparamRef->getProtocolRef(); };
    ODBObject* linkObject = link.object();
    ODBObject* comparamObject = comparamRef.object();
    // In the first row the SNREF S1 is the starting state. The selection receives S1|S1|, so the
    // name was resolved to its target and also passed as text. The canned answer is S2 with an
    // empty text, and the reference ends as 128:S2.
    const Case cases[] = {
        // A selection with a text: a target replaces, a text without target makes an SNREF.
        {"text, link chosen", u"editStructureRef", structureRef, muxCase.object(), snref(u"S1"), true, s2.get(), u"",
         "S1|S1|", "128:S2", true},
        {"text, SNREF typed", u"editStructureRef", structureRef, muxCase.object(), linkTo(s1.get()), true, nullptr, u"NEW",
         "S1||", "32:NEW", true},
        {"text, cancelled", u"editStructureRef", structureRef, muxCase.object(), snref(u"S1"), false, nullptr, u"",
         "S1|S1|", "32:S1", false},
        // Pass-through: the new target is not turned back into the old SNREF; the current target
        // of an SNREF confirmed again stays as it was; Clear clears without a text.
        {"pass-through, other target", u"editFunctionalGroupRef", fgRef, linkObject, linkTo(fg1.object()), true,
         fg2.object(), u"", "FG1||", "128:FG2", true},
        {"pass-through, after Clear", u"editFunctionalGroupRef", fgRef, linkObject, linkTo(fg1.object()), true, nullptr,
         u"", "FG1||", "0:", true},
        {"target only, cleared", u"editUnitRef", unitRef, dop.object(), linkTo(unit.get()), true, nullptr, u"", "U1||",
         "0:", true},
        // Short names only: a text makes the SNREF, an empty one clears.
        {"stack, typed", u"editProtStackRef", stackRef, comparamObject, snref(u"OLD"), true, nullptr, u"PS", "null|OLD|",
         "32:PS", true},
        {"stack, emptied", u"editProtStackRef", stackRef, comparamObject, snref(u"OLD"), true, nullptr, u"", "null|OLD|",
         "0:", true},
        // A logical link's protocol is a link; a comparam ref's a short name.
        {"protocol of a link", u"editProtocolRef", protocolOfLink, linkObject, none, true, pr.object(), u"PR", "null||",
         "128:PR", true},
        {"protocol of a comparam ref", u"editProtocolRef", protocolOfComparam, comparamObject, none, true, pr.object(),
         u"PR", "null||", "32:PR", true},
        {"protocol of a comparam ref, emptied", u"editProtocolRef", protocolOfComparam, comparamObject, snref(u"PR"), true,
         nullptr, u"", "PR|PR|", "0:", true},
        // Names without an entry function write nothing.
        {"no such entry", u"editNothingRef", fgRef, linkObject, linkTo(fg1.object()), true, fg2.object(), u"", "", "128:FG1",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ODBReferencePtr holder = k.holder();
        // Several rows share one reference, so each starts from an empty one. Without this the FG2
        // link of one row would still be there for the next.
        holder->reset();
        k.before(holder.get());
        // Clearing this lets a row whose selection is never called, such as editNothingRef,
        // compare with an empty string and not with the record of the row before.
        given.clear();
        answer = k.answer;
        answerTarget = ODBObjectPtr(k.target);
        answerText = k.text;
        // The result says whether a choice was confirmed, not whether a value is left: clearing
        // the unit gives true with 0:, while the cancelled row gives false and keeps 32:S1.
        EXPECT_EQ(editReferenceByName(k.entry, ODBObjectPtr(k.context), holder.get(), nullptr, u"Key"), k.result);
        EXPECT_EQ(given, k.given);
        EXPECT_EQ(state(holder.get()), k.after);
    }
    // Without a holder nothing is asked.
    given.clear();
    // The answer is still true from the last row, so false comes from the null holder and not from
    // a cancelled selection.
    EXPECT_FALSE(editReferenceByName(u"editProtocolRef", ODBObjectPtr(linkObject), nullptr, nullptr, u"ProtocolRef"));
    EXPECT_FALSE(editReferenceByName(u"editUnitRef", ODBObjectPtr(dop), nullptr, nullptr, u"UnitRef"));
    EXPECT_EQ(given, "");
}

TEST_F(Entries, ThePassThroughMendKeepsTheSnRefOfAConfirmedTarget) {
    // A pass-through selection confirmed on the target an SNREF resolves to leaves the SNREF.
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
    OmxStructurePtr s1 = dds->appendStructures();
    s1.object()->setShortName(u"S1");
    OmxCasePtr muxCase = dds->appendMuxs()->appendCases();
    ODBReferencePtr holder = muxCase->getStructureRef();
    holder->setSnRef(u"S1");
    ODBObjectPtr resolved(holder->getTarget(), false);
    // If the name finds no object there is no target to confirm, so the case cannot be set up and
    // the test is skipped.
    if (!resolved) GTEST_SKIP() << "the SNREF does not resolve in this model";
    // Returning true with the target and text untouched plays a user who presses OK without
    // choosing anything new. The recording version would not do, as its reply overwrites both with
    // the stored answers.
    refSelectors().selectStructure = [&](ODBObjectPtr, OmxStructurePtr& t, CString&, DbManager*) { return true; };
    EXPECT_TRUE(editStructureRef(ODBObjectPtr(muxCase), nullptr, holder.get(), nullptr, u"StructureRef"));
    // Had the confirmed target been written as a link, this would read 128:S1.
    EXPECT_EQ(state(holder.get()), "32:S1");
}

TEST_F(Entries, ParameterReferencesByElementName) {
    // The four references of a POS-RESPONSE-SUPPRESSABLE: all cleared, the chosen parameter's
    // type takes the text.
    OmxDiagServicePtr service(bv->appendDiagComms(eOmxClass_DiagService));
    OmxPosResponseSuppressablePtr suppressable = service->getOrCreatePosResponseSuppressable();
    ODBObjectPtr request(bv->appendRequests());
    // The class of the chosen parameter decides which of the four references takes the answer, so
    // this one leads to the PhysConstRef.
    OmxParamPtr phys(orvadb::createObject(request.get(), request->getClassMeta()->member("Params"), eOmxClass_ParamPhysConst));
    phys.object()->setShortName(u"P4");
    // Two of the four references are filled, one with a short name and one with a path. The
    // selection therefore receives C1 as text and A.V2 as path, each from a different reference.
    suppressable->getCodedConstRef()->setSnRef(u"C1");
    suppressable->getValueRef()->setSnPathRef(u"A.V2");
    answerTarget = ODBObjectPtr(phys);
    answerText = u"";
    // With an empty text and a filled path the result is a path reference, which reads 16:R.P4.
    answerPath = u"R.P4";
    // No holder is passed, because under this element name the entry works on the references of
    // the suppressable itself.
    EXPECT_TRUE(editParamRef(ODBObjectPtr(suppressable), nullptr, nullptr, nullptr, u"SuppressableParamRef"));
    EXPECT_EQ(given, "null|C1|A.V2");
    EXPECT_EQ(state(suppressable->getCodedConstRef().get()), "0:");
    EXPECT_EQ(state(suppressable->getValueRef().get()), "0:");
    EXPECT_EQ(state(suppressable->getPhysConstRef().get()), "16:R.P4");
    EXPECT_EQ(state(suppressable->getTableKeyRef().get()), "0:");
    // Without a chosen parameter nothing is written.
    answerTarget = ODBObjectPtr();
    // The entry still answers true, since the selection was confirmed, even though there is no
    // parameter whose type could pick a reference.
    EXPECT_TRUE(editParamRef(ODBObjectPtr(suppressable), nullptr, nullptr, nullptr, u"SuppressableParamRef"));
    EXPECT_EQ(state(suppressable->getPhysConstRef().get()), "16:R.P4");

    // "ParamRef": both texts read and written back.
    OmxEnvDataDescPtr desc = bv->getOrCreateDiagDataDictionarySpec()->appendEnvDataDescs();
    ODBReferencePtr paramRef = desc->getParamRef();
    paramRef->setSnPathRef(u"OLD.PATH");
    // The reverse of the case before: a text without a path replaces the old path with the SNREF
    // P4. The target is still null, so for this element the texts alone decide what is written.
    answerText = u"P4";
    answerPath = u"";
    EXPECT_TRUE(editParamRef(ODBObjectPtr(desc), nullptr, paramRef.get(), nullptr, u"ParamRef"));
    EXPECT_EQ(given, "null||OLD.PATH");
    EXPECT_EQ(state(paramRef.get()), "32:P4");
    // The stored answer would confirm, so false comes from the element name, which the entry does
    // not handle.
    EXPECT_FALSE(editParamRef(ODBObjectPtr(desc), nullptr, paramRef.get(), nullptr, u"UnknownRef"));
    EXPECT_EQ(state(paramRef.get()), "32:P4");
}

TEST_F(Entries, TheFieldsReachTheSelectionOnceInstalled) {
    // Before the installation the fields' entry answers false; after it the length-key and the
    // diag-comm-or-job fields open the selection dialog, and a common entry reaches its selection.
    RefSelection saved = refSelection();
    // The table behind the fields is shared and may already be filled by another test, so it is
    // emptied to get the state before an installation.
    refSelection() = RefSelection();
    EXPECT_FALSE(editReferenceEntry(u"editFunctionalGroupRef", link.object(), link->getFunctionalGroupRef().get(), nullptr,
                                    u"FunctionalGroupRef"));
    installReferenceSelection();
    SetUp();   // the recording selections stand in for the installed ones again
    answerTarget = ODBObjectPtr(fg2.object());
    // The same call as before the installation, which now gets through to the recording selection
    // and writes the link.
    EXPECT_TRUE(editReferenceEntry(u"editFunctionalGroupRef", link.object(), link->getFunctionalGroupRef().get(), nullptr,
                                   u"FunctionalGroupRef"));
    EXPECT_EQ(state(link->getFunctionalGroupRef().get()), "128:FG2");

    ODBObjectPtr request(bv->appendRequests());
    request->setShortName(u"REQ");
    OmxParamPtr key(orvadb::createObject(request.get(), request->getClassMeta()->member("Params"), eOmxClass_ParamLengthKey));
    key.object()->setShortName(u"LEN");
    // This parameter only supplies the coded type from which the selection starts. It sits in the
    // same request as LEN but is no length key, so the tree below lists LEN alone.
    OmxParamPtr value(orvadb::createObject(request.get(), request->getClassMeta()->member("Params"), eOmxClass_ParamValue));
    ODBObjectPtr codedType(value->getOrCreateDiagCodedType());
    {
        std::string tree;
        // Each dialog has its script in a block of its own, so the first script is gone before the
        // next one is made.
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
            tree = treeLines(asSelect(d).tree());
            EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/REQ/LEN"));
            clickButton(d, IDOK);
            return -1;
        });
        ODBObjectPtr chosen;
        // The fixture has no recording for this selection, so the real dialog opens and the chosen
        // parameter comes back as the object itself.
        ASSERT_TRUE(refSelection().editLengthKeyRef(codedType.get(), chosen, nullptr));
        EXPECT_EQ(chosen.get(), key.object());
        EXPECT_EQ(tree, "BV\n  REQ\n    LEN\n");
    }
    {
        PromptScript script;
        // No item is picked here: the cancelled dialog has to come back through the installed
        // function as false.
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, IDCANCEL);
        ODBObjectPtr comm, job;
        EXPECT_FALSE(refSelection().editDiagCommOrMultipleEcuJobRef(link.object(), comm, job, nullptr));
    }
    // Only the table behind the fields has to be put back by hand, as the fixture's destructor
    // empties the selectors.
    refSelection() = saved;
}
