// The service's messages (request, positive and negative responses) of the layers visible from
// the current layer, a prog-code's library, and the panels reaching them once installed.
#include "panels/PanelSelectors.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/select/LibraryProtocolSelections.h"
#include "refselect/select/MessageSelections.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Checks the selections of requests, responses and libraries on a chain of layers, first by
// calling them directly and then through the callSelect functions used by the panels. The fixture
// gives BV, EV and OTHER one message of each kind, named after the layer, so a result such as
// RQ_BV tells which layer it came from. The manager's current layer decides which layers are
// offered, except for a multiple-ECU job's prog-code, which brings its own. A PromptScript must be
// in place and answered before each selection that opens a dialog.
struct Messages : SelectorDb {
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr pr, bv, ev, other;
    ODBObjectPtr service;
    void SetUp() override {
        SelectorDb::SetUp();
        c = chain(pr, bv, ev);
        // OTHER stays outside the chain, so its messages must not turn up when EV is current; the
        // library test reaches it through a job's layer references.
        other = layer(c, eOmxClass_BaseVariant, u"OTHER");
        // PR is left out of this loop on purpose: it is visible from EV but has no messages.
        for (const OmxDiagLayerPtr& l : {bv, ev, other}) {
            const MString n = l.object()->getShortName();
            OmxDiagLayerPtr(l)->appendRequests()->setShortName(u"RQ_" + n);
            OmxDiagLayerPtr(l)->appendPosResponses()->setShortName(u"PR_" + n);
            OmxDiagLayerPtr(l)->appendNegResponses()->setShortName(u"NR_" + n);
        }
        service = ODBObjectPtr(ev->appendDiagComms(eOmxClass_DiagService));
    }
    // Lets go of the fixture's object handles before the base class tears down the database they
    // point into.
    void TearDown() override {
        c = OmxDiagLayerContainerPtr();
        pr = bv = ev = other = OmxDiagLayerPtr();
        service = ODBObjectPtr();
        SelectorDb::TearDown();
    }
};

}  // namespace

TEST_F(Messages, EachVisibleLayersOwnMessagesInAFolderOfItsOwn) {
    using Run = std::function<bool(ODBObject*& chosen, bool withCurrent)>;
    // The three selection functions take different pointer types. This wraps each in one common
    // signature so that they fit a single table, and hands the result back as a plain object.
    auto run = [&](auto select, auto ptr) -> Run {
        return [this, select, ptr](ODBObject*& chosen, bool withCurrent) mutable {
            // Works on a copy, so what one call writes does not become the current target of the
            // next.
            auto target = ptr;
            if (!withCurrent) target = decltype(ptr)();
            const bool ok = select(service, target, &manager);
            chosen = target.object();
            return ok;
        };
    };
    // An empty pick means confirming without touching the tree, so chosen must then equal the
    // preselected entry, as NR_EV does for the negative response. Trailing spaces in the titles
    // are part of the expected text.
    struct Case {
        const char* name;
        Run select;
        const char* title;
        const char* pick;
        const char* chosen;
        const char* preselected;
    };
    OmxDiagLayerPtr evl = ev;
    const Case cases[] = {
        {"request", run(selectRequest, evl->getRequests(0)), "Select Request", "BV/RQ_BV", "RQ_BV", "EV/RQ_EV"},
        {"positive response", run(selectPosResponse, evl->getPosResponses(0)), "Select positive response ", "EV/PR_EV",
         "PR_EV", "EV/PR_EV"},
        {"negative response", run(selectNegResponse, evl->getNegResponses(0)), "Select negative response ", "",
         "NR_EV", "EV/NR_EV"},
    };
    manager.setCurrentDiagLayer(ev);
    for (const Case& k : cases) {
        // OK: the pick (none: the current target as preselected) is written.
        {
            PromptScript script;
            Shown seen;
            answer(script, seen, [&](CDialog& d) {
                if (*k.pick) EXPECT_TRUE(selectItem(asSelect(d).tree(), k.pick));
            });
            ODBObject* chosen = nullptr;
            ASSERT_TRUE(k.select(chosen, true)) << k.name;
            EXPECT_EQ(seen.title, k.title) << k.name;
            // The current layer comes first, followed by its ancestors; PR keeps a folder although
            // it has nothing to offer.
            EXPECT_EQ(seen.folders, "EV,BV,PR") << k.name;
            EXPECT_EQ(seen.selected, k.preselected) << k.name;
            EXPECT_EQ(seen.radio, -1) << k.name;
            ASSERT_TRUE(chosen) << k.name;
            EXPECT_EQ(u8(chosen->getShortName()), k.chosen) << k.name;
        }
        // Cancel after clicking around writes nothing.
        {
            PromptScript script;
            Shown seen;
            answer(script, seen, [&](CDialog& d) { selectItem(asSelect(d).tree(), "BV"); }, false);
            ODBObject* chosen = nullptr;
            EXPECT_FALSE(k.select(chosen, true)) << k.name;
            // Cutting the three-character prefix turns RQ_EV, PR_EV or NR_EV into EV, so one check
            // covers all three kinds: the target is still EV's message even though BV's folder was
            // clicked.
            EXPECT_EQ(u8(chosen->getShortName()).substr(3), "EV") << k.name;
        }
    }
    // No current layer: an empty tree, the no-objects suffix; OK gives nothing.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    PromptScript script;
    Shown seen;
    answer(script, seen);
    OmxRequestPtr request;
    // True reports that the dialog was confirmed, not that something was chosen; callers have to
    // test the target too.
    ASSERT_TRUE(selectRequest(service, request, &manager));
    EXPECT_EQ(seen.title, "Select Request  -> No objects available ! ");
    EXPECT_EQ(seen.tree, "");
    EXPECT_FALSE(request);
}

TEST_F(Messages, TheLibraryOfAProgCodeOfAJobOrOfTheCurrentLayer) {
    for (const OmxDiagLayerPtr& l : {bv, ev, other})
        OmxDiagLayerPtr(l)->appendLibrarys()->setShortName(u"LIB_" + l.object()->getShortName());
    OmxMultipleEcuJobSpecPtr spec = root->appendMultipleEcuJobSpecs();
    OmxMultipleEcuJobPtr job = spec->appendMultipleEcuJobs();
    // The references are added in neither chain nor alphabetical order, and the folders must
    // appear in this same order: OTHER, PR, BV. PR has no library and is listed all the same.
    job->addDiagLayerRefs(other.object());
    job->addDiagLayerRefs(pr.object());
    job->addDiagLayerRefs(bv.object());
    ODBObjectPtr jobCode(job->appendProgCodes());
    ODBObjectPtr singleJob(ev->appendDiagComms(eOmxClass_SingleEcuJob));
    // Created through the class metadata because singleJob is held as a general object pointer.
    ODBObjectPtr ownCode(orvadb::createObject(singleJob.get(), singleJob->getClassMeta()->member("ProgCodes"),
                                              eOmxClass_ProgCode));
    // A null prog-code would turn the cases using it into the refusal checked at the end of this
    // test.
    ASSERT_TRUE(ownCode);
    manager.setCurrentDiagLayer(ev);
    // text serves as the expected short name and as the expected name of the library object, with
    // an empty string standing for no library. For ownCode just EV is offered: BV is visible from
    // EV and has LIB_BV, but parent layers are not searched for libraries.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        const char* folders;
        const char* pick;
        const char* text;
    } cases[] = {
        {"a multiple-ECU job's prog-code: the job's layers", jobCode, "OTHER,PR,BV", "OTHER/LIB_OTHER", "LIB_OTHER"},
        {"any other prog-code: the current layer", ownCode, "EV", "EV/LIB_EV", "LIB_EV"},
        {"confirmed on a folder: nothing", ownCode, "EV", "EV", ""},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        answer(script, seen, [&](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), k.pick)); });
        OmxLibraryPtr library;
        // Starts non-empty to prove that confirming replaces the text: it becomes LIB_EV for a
        // library and is emptied for a folder.
        CString text = u"typed before";
        ASSERT_TRUE(selectLibrary(k.context, library, text, &manager)) << k.name;
        EXPECT_EQ(seen.title, "Select Library Ref") << k.name;
        EXPECT_EQ(seen.folders, k.folders) << k.name;
        EXPECT_EQ(u8(text), k.text) << k.name;
        EXPECT_EQ(library ? u8(library.object()->getShortName()) : "", k.text) << k.name;
    }
    // Refused before any dialog: no prog-code, a prog-code without parent.
    PromptScript none;
    OmxLibraryPtr library;
    CString text = u"kept";
    // A diag service is not a prog-code, so this call and the one with a null object must return
    // false and leave text alone.
    EXPECT_FALSE(selectLibrary(service, library, text, &manager));
    EXPECT_FALSE(selectLibrary(ODBObjectPtr(), library, text, &manager));
    EXPECT_EQ(u8(text), "kept");
    EXPECT_TRUE(none.log().empty());
}

TEST_F(Messages, ThePanelsReachTheRealSelectionsOnceInstalled) {
    // Has to stay in scope for the whole test, since the callSelect functions reach the real
    // dialogs only while the selections are installed.
    InstalledSelections installed;
    manager.setCurrentDiagLayer(ev);
    ev->appendLibrarys()->setShortName(u"LIB_EV");
    ODBObjectPtr singleJob(ev->appendDiagComms(eOmxClass_SingleEcuJob));
    ODBObjectPtr code(orvadb::createObject(singleJob.get(), singleJob->getClassMeta()->member("ProgCodes"),
                                           eOmxClass_ProgCode));
    // Each call starts with an empty target and succeeds only if the selection returns true and
    // has also set that target, so an OK that chose nothing would fail the row.
    const struct {
        const char* title;
        const char* pick;
        std::function<bool()> call;
    } rows[] = {
        {"Select Request", "EV/RQ_EV", [&] { OmxRequestPtr t; return callSelectRequest(service.get(), t, &manager) && t; }},
        {"Select positive response ", "BV/PR_BV",
         [&] { OmxPosResponsePtr t; return callSelectPosResponse(service.get(), t, &manager) && t; }},
        {"Select negative response ", "BV/NR_BV",
         [&] { OmxNegResponsePtr t; return callSelectNegResponse(service.get(), t, &manager) && t; }},
        {"Select Library Ref", "EV/LIB_EV",
         [&] { OmxLibraryPtr t; return callSelectLibrary(code.get(), t, CString(), &manager) && t; }},
    };
    for (const auto& row : rows) {
        PromptScript script;
        Shown seen;
        // Two picks lie in BV while EV is current, so the panel route must offer inherited layers
        // just as the direct calls do.
        answer(script, seen, [&](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), row.pick)); });
        EXPECT_TRUE(row.call()) << row.title;
        EXPECT_EQ(seen.title, row.title);
    }
}
