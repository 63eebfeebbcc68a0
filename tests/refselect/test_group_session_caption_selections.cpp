// Variable groups and state transitions of the visible layers, sessions of the flash above a
// session description (by short name), and the captions of the SDG tree a new SDG may refer to.
#include "refselect/select/GroupSessionSelections.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/resources/resource.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Runs the selection functions for variable groups, state transitions, flash sessions and SDG
// captions against small object trees built by hand or imported from files. Groups::run scripts
// the dialog, calls the selection and returns what was shown, so a test can compare title,
// folders, tree and preselection before looking at the target or text the call left behind.
// Targets are passed by reference and often carried from one run into the next, so the order of
// the runs within a test matters. Calls that must be refused are made under an unanswered
// PromptScript whose log has to stay empty.
std::string nameOf(const ODBObject* o) { return o ? u8(o->getShortName()) : "null"; }

struct Groups : SelectorDb {
    // Queues the answer before calling select, because the dialog is handled while select is still
    // running. act works on the open dialog, ok tells whether it is then confirmed or cancelled,
    // and expected is the return value demanded of select. The two flags are separate because a
    // confirmed dialog can still yield false, as the caption tests show.
    template <class F>
    Shown run(F select, std::function<void(CDialog&)> act = {}, bool expected = true, bool ok = true) {
        PromptScript script;
        Shown seen;
        answer(script, seen, act, ok);
        EXPECT_EQ(select(), expected);
        return seen;
    }
};

}  // namespace

TEST_F(Groups, VariableGroupsAndTransitionsOfTheVisibleLayers) {
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c.object()->setShortName(u"C");
    OmxDiagLayerPtr pr = layer(c, eOmxClass_Protocol, u"PR"), sd = layer(c, eOmxClass_EcuSharedData, u"SD"),
                    bv = layer(c, eOmxClass_BaseVariant, u"BV");
    // These parent references make PR and SD visible once BV becomes the current layer; without
    // them only BV's own content could be expected.
    parentRef(bv, pr);
    parentRef(bv, sd);
    OmxBaseVariantPtr(bv.object())->appendVariableGroups()->setShortName(u"VG_BV");
    OmxEcuSharedDataPtr(sd.object())->appendVariableGroups()->setShortName(u"VG_SD");
    OmxStateChartPtr chart = bv->appendStateCharts();
    chart.object()->setShortName(u"CH");
    chart->appendStateTransitions()->setShortName(u"T1");
    // A chart with no transitions, there to show that a chart's folder does not depend on its
    // content.
    sd->appendStateCharts()->setShortName(u"EMPTY");
    manager.setCurrentDiagLayer(bv);
    OmxVariableGroupPtr group;
    Shown seen = run([&] { return selectVariableGroup(ODBObjectPtr(), group, &manager); },
                     [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "SD/VG_SD")); });
    EXPECT_EQ(seen.title, "Select VariableGroup ");
    // PR owns no variable group and still gets a folder, unlike in the state transition tree
    // further down.
    EXPECT_EQ(seen.folders, "BV,PR,SD");
    EXPECT_EQ(seen.tree, "BV\n  VG_BV\nPR\nSD\n  VG_SD\n");
    EXPECT_EQ(nameOf(group.object()), "VG_SD");
    // Cancelled on purpose: group still holds VG_SD from the first run, so that entry must come up
    // preselected and survive the cancel.
    seen = run([&] { return selectVariableGroup(ODBObjectPtr(), group, &manager); }, {}, false, false);
    EXPECT_EQ(seen.selected, "SD/VG_SD");
    EXPECT_EQ(nameOf(group.object()), "VG_SD");

    OmxStateTransitionPtr transition;
    seen = run([&] { return selectStateTransition(ODBObjectPtr(), transition, &manager); },
               [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/CH/T1")); });
    EXPECT_EQ(seen.title, "Select StateTransition ");
    // A layer without charts has no folder; an empty chart keeps its own.
    EXPECT_EQ(seen.tree, "BV\n  CH\n    T1\nSD\n  EMPTY\n");
    EXPECT_EQ(nameOf(transition.object()), "T1");
    // With no current layer no transition can be offered, yet the dialog still opens and
    // confirming it returns true.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    seen = run([&] { return selectStateTransition(ODBObjectPtr(), transition, &manager); });
    EXPECT_EQ(seen.title, "Select StateTransition   -> No objects available ! ");
    EXPECT_EQ(nameOf(transition.object()), "T1") << "OK without touching the tree keeps the target";
}

TEST_F(Groups, SessionsOfTheFlashAboveTheDescription) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "no flash.odx-f";
    OmxFlashPtr flash = root->getFlashs(0);
    OmxEcuMemPtr second = flash->appendEcuMems();
    second.object()->setShortName(u"second_mem");
    // late_session takes index 0 of the second memory and my_session index 1; the case with a
    // current target relies on this order.
    second->getOrCreateMem()->appendSessions()->setShortName(u"late_session");
    // Repeats a session name the imported file already uses in my_ecu_mem, so a lookup by name has
    // two candidates.
    second->getMem()->appendSessions()->setShortName(u"my_session");
    ODBObjectPtr desc(flash->getEcuMemConnectors(0)->getSessionDescs(0));
    // current is the target passed in, text the short name passed in, and textOut the name
    // expected back. A null act confirms the dialog as it opened, so the preselected session is
    // the one returned. With text my_session and no target, the match in my_ecu_mem is found
    // first; with session 1 of the second memory as target, second_mem/my_session is preselected
    // instead.
    struct Case {
        const char* name;
        const char16_t* text;
        ODBObject* current;
        std::function<void(CDialog&)> act;
        const char* preselected;
        const char* textOut;
    } cases[] = {
        {"a name in the second memory", u"late_session", nullptr, nullptr, "second_mem/late_session", "late_session"},
        {"the first of a repeated name", u"my_session", nullptr, nullptr, "my_ecu_mem/my_session", "my_session"},
        {"a target wins", u"my_session", second->getMem()->getSessions(1).object(), nullptr, "second_mem/my_session",
         "my_session"},
        {"a name no session bears", u"nobody", nullptr, nullptr, "", ""},
        {"Clear", u"my_session", nullptr, [](CDialog& d) { clickButton(d, kelmot::refselect::IDC_REF_CLEAR); },
         "my_ecu_mem/my_session", ""},
    };
    for (const Case& k : cases) {
        // Target and text are rebuilt for each case since the selection writes to both.
        OmxSessionPtr target(k.current);
        CString text = k.text;
        const Shown seen = run([&] { return selectSession(desc, target, text, &manager); }, k.act);
        EXPECT_EQ(seen.title, "Select session SnRef") << k.name;
        EXPECT_EQ(seen.mode, 32) << k.name;
        EXPECT_EQ(seen.folders, "my_ecu_mem,second_mem") << k.name;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        // Even the case that starts with a target ends with an empty one: the choice is handed
        // back through text alone.
        EXPECT_FALSE(target) << k.name << ": always a short name";
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
    OmxSessionPtr target;
    CString text = u"kept";
    // The typed x must be dropped on cancel, leaving text as it was.
    run([&] { return selectSession(desc, target, text, &manager); }, [](CDialog& d) { typeReference(d, u"x"); }, false,
        false);
    EXPECT_EQ(u8(text), "kept");
    PromptScript none;
    // Neither a comparam spec nor a null object lies below a flash, so the call returns false
    // without opening a dialog.
    EXPECT_FALSE(selectSession(ODBObjectPtr(root->appendComparamSpecs()), target, text, &manager));
    EXPECT_FALSE(selectSession(ODBObjectPtr(), target, text, &manager));
    EXPECT_TRUE(none.log().empty());
}

TEST_F(Groups, TheCaptionTreeOfTheOutermostSdg) {
    // SDG "top" (caption TOP) holds A (caption A, holding A1 with caption A1), B (caption B),
    // R (caption reference: nothing, nor what is inside it: R1).
    OmxFlashPtr flash = root->appendFlashs();
    OmxSdgPtr top = flash->appendSdgs();
    // Creates an SDG nested in parent. A null caption leaves the new SDG without one, which the
    // reference case and the captionless levels need.
    auto sub = [](OmxSdgPtr parent, const char16_t* caption) {
        OmxSdgPtr s(orvadb::createObject(parent.object(), parent.object()->getClassMeta()->member("SpecialDatas"),
                                         eOmxClass_Sdg));
        if (caption) s->getOrCreateSdgCaption()->setShortName(caption);
        return s;
    };
    top->getOrCreateSdgCaption()->setShortName(u"TOP");
    OmxSdgPtr a = sub(top, u"A"), a1 = sub(a, u"A1"), b = sub(top, u"B"), r = sub(top, nullptr);
    // R borrows B's caption by reference instead of owning one, so B must be listed once, and R1
    // is left out although it has a caption of its own.
    r->setSdgCaptionRefTarget(b->getSdgCaption().object());
    sub(r, u"R1");
    // Two captionless levels below A1. Starting from the innermost, the selection has to climb
    // through A1 and A up to TOP to build the tree.
    OmxSdgPtr deep = sub(sub(a1, nullptr), nullptr);
    OmxSdgCaptionPtr caption;
    Shown seen = run([&] { return selectSdgCaption(ODBObjectPtr(deep), caption, &manager); },
                     [](CDialog& d) {
                         EXPECT_TRUE(selectItem(asSelect(d).tree(), "TOP/A/A1"));
                         kelmot::test::showActive(&d);
                         EXPECT_FALSE(kelmot::test::captureWindow(&d, "select_sdg_caption.png").empty());
                     });
    EXPECT_EQ(seen.title, "Select SdgCaption ");
    EXPECT_EQ(seen.tree, "TOP\n  A\n    A1\n  B\n");
    EXPECT_EQ(seen.selected, "");
    // The caption of an SDG that encloses the starting one may be chosen.
    EXPECT_EQ(nameOf(caption.object()), "A1");
    // A folder chosen, or nothing: false.
    seen = run([&] { return selectSdgCaption(ODBObjectPtr(b), caption, &manager); },
               [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "TOP/A")); }, false);
    EXPECT_FALSE(caption);
    // An outermost SDG without a caption stands for the root folder itself.
    top->removeSdgCaption();
    seen = run([&] { return selectSdgCaption(ODBObjectPtr(a), caption, &manager); },
               [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "<SDG>/B")); });
    EXPECT_EQ(seen.tree, "<SDG>\n  A\n    A1\n  B\n");
    EXPECT_EQ(nameOf(caption.object()), "B");
    PromptScript none;
    // A flash is not an SDG, so the call is refused before any dialog.
    EXPECT_FALSE(selectSdgCaption(ODBObjectPtr(flash), caption, &manager));
    EXPECT_TRUE(none.log().empty());
}

TEST_F(Groups, CaptionsOfARealFile) {
    if (!importTestFile("odxtools/from-tests/multiple_ecu_jobs.odx-m")) GTEST_SKIP() << "no multiple_ecu_jobs.odx-m";
    OmxSdgPtr sdg(findFirst(root.object(), eOmxClass_Sdg));
    ASSERT_TRUE(sdg);
    OmxSdgCaptionPtr caption;
    // Confirming the empty tree gives false here, whereas selectStateTransition returns true in
    // the same situation.
    const Shown seen = run([&] { return selectSdgCaption(ODBObjectPtr(sdg), caption, &manager); }, {}, false);
    // The file's SDGs hold no nested SDGs: nothing to offer below the outermost one's caption.
    EXPECT_EQ(seen.tree, "");
    EXPECT_EQ(seen.title, "Select SdgCaption   -> No objects available ! ");
    EXPECT_FALSE(caption);
}
