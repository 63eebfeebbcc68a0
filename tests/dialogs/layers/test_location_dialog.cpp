// The layer properties dialog on a database built in the test: candidates, the parent rules,
// the write-back on OK, Cancel, the read-only dialog, the PROT-STACK chooser and the layout.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "dialogs/layers/LocationDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "editors/reference/RefEdit.h"
#include "editors/reference/RefSelection.h"
#include "layer_fixture.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/kinds.h"
#include "tests/support/geometry_check.h"

using namespace layertest;
using kelmot::test::PromptScript;

namespace {

// The check lists of the dialog, with those that are hidden for the layer at hand. The rules test
// walks them to clear what the dialog ticked from the layer's own references, so that a case's
// ticks are the whole state OK sees. A list left out here would carry its old ticks into the
// cases.
constexpr UINT kLists[] = {IDC_LOCATION_SPECS, IDC_LOCATION_PROTOCOLS, IDC_LOCATION_FUNCTIONAL_GROUPS,
                           IDC_LOCATION_BASE_VARIANTS, IDC_LOCATION_SHARED_PARENTS, IDC_LOCATION_IMPORTS};

// Reads column 0 in row order, so a comparison with a literal vector checks the order and the
// number of rows as well as the names.
std::vector<std::string> itemTexts(CListCtrl& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(u8(list.GetItemText(i, 0)));
    return texts;
}
// Asks for the check state and not for visibility, so it also reports ticks in a list that is
// hidden for the layer, such as the protocol list of an ECU variant.
std::vector<std::string> checkedTexts(CListCtrl& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetCheck(i)) texts.push_back(u8(list.GetItemText(i, 0)));
    return texts;
}
// Finds rows by text, not by object. Two rows with the same text would both be set, and a name
// that is not in the list changes nothing and raises no failure here, so a mistyped name shows up
// only in the expectations that follow.
void tick(CListCtrl& list, const char* name, bool on = true) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (u8(list.GetItemText(i, 0)) == name) list.SetCheck(i, on);
}

// Fixture with two specs, each with its own PROT-STACK, and one container holding two layers of
// each kind that can be a parent, plus one ECU variant. The pairs let a test swap one candidate
// for the other, and the ECU variant is the layer whose rule asks for exactly one base variant. No
// layer has a parent, import or spec reference until a test adds it.
struct LocationDialog : LayerFixture {
    // Keyed by the name given in SetUp, not by the current one: after a test renames PR to P, the
    // key "PR" still finds the layer. Looking up an unknown key inserts a null entry, so the names
    // passed to the helpers must be among those added in SetUp.
    std::map<std::string, ODBObjectPtr> layers;
    OmxComparamSpecPtr specA, specB;
    OmxDiagLayerContainerPtr container;

    void SetUp() override {
        LayerFixture::SetUp();
        OmxKelmotDbPtr r = root();
        specA = r->appendComparamSpecs();
        specA->setShortName(u"CS_A");
        specA->setOdxId(u"CS_A");
        specA->appendProtStacks()->setShortName(u"PS_A");
        specB = r->appendComparamSpecs();
        specB->setShortName(u"CS_B");
        specB->setOdxId(u"CS_B");
        specB->appendProtStacks()->setShortName(u"PS_B");
        container = r->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        // Uses one name as short name, ODX id and map key. The short name is what the lists show
        // and what tick() searches for, so the names must differ within the fixture.
        auto add = [&](ODBObjectPtr layer, const char16_t* name) {
            layer->setShortName(name);
            omxCast<OmxIdentifiedObject>(layer.get())->setOdxId(name);
            layers[orvadb::toUtf8(name)] = layer;
        };
        add(container->appendProtocols(), u"PR");
        add(container->appendProtocols(), u"PR2");
        add(container->appendEcuSharedDatas(), u"ESD1");
        add(container->appendEcuSharedDatas(), u"ESD2");
        add(container->appendFunctionalGroups(), u"FG");
        add(container->appendFunctionalGroups(), u"FG2");
        add(container->appendBaseVariants(), u"BV");
        add(container->appendBaseVariants(), u"BV2");
        add(container->appendEcuVariants(), u"EV");
        // Commits the built database, so that undo counts and pending changes measured later
        // belong to the test's own steps.
        db()->commit(true);
    }

    // Opens the dialog of that layer through the installed opener; act runs inside its loop.
    INT_PTR open(const char* layer, std::function<int(CLocationDialog&)> act, bool readOnly = false) {
        PromptScript script;
        // The value that act returns closes the dialog if it is still open. After an OnOK that
        // passed, the dialog has already ended with IDOK and a returned IDCANCEL no longer changes
        // the result, so the tests can return IDCANCEL in both cases. The cast to a reference
        // throws if a different dialog class turns up under this id.
        script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& d) { return act(dynamic_cast<CLocationDialog&>(d)); });
        return locationDialogs().editLayer(layers[layer].get(), &manager, readOnly, nullptr);
    }
    // "name:kind" of the layer's PARENT-REFS in order.
    std::string parentRefs(const char* layer) {
        // Tries the four classes that have PARENT-REFS; a cast that does not fit gives null and is
        // skipped. Shared data fits none of them and yields an empty string. Example: a base
        // variant with shared data ESD1, protocol PR and functional group FG gives
        // "ESD1:3,PR:1,FG:2". A base variant as parent has kind 4.
        std::string out;
        ODBObject* l = layers[layer].get();
        // A generic lambda, so that one body serves four typed pointers, which all offer
        // getParentRefsCount and getParentRefs.
        auto each = [&](auto* typed) {
            if (!typed) return;
            for (uint32_t i = 0; i < typed->getParentRefsCount(); ++i) {
                OmxParentRefPtr ref = typed->getParentRefs(i);
                ODBObjectPtr target = ref->getTargetTarget();
                if (!out.empty()) out += ",";
                // A reference without a resolvable target is written as "?", so it still takes its
                // place in the string: "PR:1,?:1" means a second reference that leads nowhere.
                out += (target ? u8(target->getShortName()) : std::string("?")) + ":" +
                       std::to_string(orvadb::getKindValue(ref.object(), "ParentRef"));
            }
        };
        each(omxCast<OmxProtocol>(l));
        each(omxCast<OmxBaseVariant>(l));
        each(omxCast<OmxFunctionalGroup>(l));
        each(omxCast<OmxEcuVariant>(l));
        return out;
    }
    // Appends one reference without looking for an existing one, so calling it twice with the same
    // parent makes a duplicate, which one test relies on. The kind is not derived from the parent:
    // the caller must pass the one that fits, 1 for a protocol, 2 for a functional group, 3 for
    // shared data, 4 for a base variant. The layer must be of one of the four classes below, or
    // ref stays null.
    void addParent(const char* layer, const char* parent, int kind) {
        ODBObject* l = layers[layer].get();
        OmxParentRefPtr ref;
        if (auto* p = omxCast<OmxProtocol>(l)) ref = p->appendParentRefs();
        if (auto* p = omxCast<OmxBaseVariant>(l)) ref = p->appendParentRefs();
        if (auto* p = omxCast<OmxFunctionalGroup>(l)) ref = p->appendParentRefs();
        if (auto* p = omxCast<OmxEcuVariant>(l)) ref = p->appendParentRefs();
        ref->setTargetTarget(layers[parent].get());
        orvadb::setKindValue(ref.object(), "ParentRef", kind);
    }
};

// The message box text is this head followed by the lines of the broken rules. The tests compare
// the whole text, so the spaces and line ends of these strings count: the base-variant and
// functional-group lines end without a line break, the others with one.
const std::string kRulesHead = "The following references or parents are not correct: \r\n\r\n";
const std::string kSpecLine = " - A protocol must have exactly one Comparam Spec reference !\r\n";
const std::string kConflict = " - It's not allowed to use the same ECUSharedData as a parent and as a reference !\r\n";
const std::string kBaseLine = " - A BaseVariant must have protocols or functional groups as parents !";
const std::string kGroupLine = " - A FunctionalGroup must have one or more protocols as parents !";
const std::string kEcuLine = " - An EcuVariant must have exactly one BaseVariant ! \r\n";

}  // namespace

TEST_F(LocationDialog, ListsHoldTheCandidatesOfTheRootAndItsContainersButNeverTheLayerOrEcuVariants) {
    // A second container with a layer of the same name, and a layer nested deeper (not found).
    OmxDiagLayerContainerPtr other = root()->appendDiagLayerContainers();
    other->setShortName(u"DLC2");
    // Carries the same short name as the layer the dialog is opened on. It must be listed while
    // the layer itself is left out, which fails if candidates are excluded by name instead of by
    // object.
    other->appendProtocols()->setShortName(u"PR");
    // ECU variants are parents of nothing, so EV2 and the fixture's EV must be missing from the
    // lists compared below.
    other->appendEcuVariants()->setShortName(u"EV2");
    open("PR", [&](CLocationDialog& d) {
        EXPECT_EQ(itemTexts(d.m_specs), (std::vector<std::string>{"CS_A", "CS_B"}));
        EXPECT_EQ(itemTexts(d.m_protocols), (std::vector<std::string>{"PR", "PR2"}));   // the other PR only
        EXPECT_EQ(itemTexts(d.m_sharedParents), (std::vector<std::string>{"ESD1", "ESD2"}));
        EXPECT_EQ(itemTexts(d.m_imports), (std::vector<std::string>{"ESD1", "ESD2"}));
        EXPECT_EQ(itemTexts(d.m_baseVariants), (std::vector<std::string>{"BV", "BV2"}));
        EXPECT_EQ(itemTexts(d.m_functionalGroups), (std::vector<std::string>{"FG", "FG2"}));
        // The row "PR" found above could be either protocol of that name. The search by object
        // settles that the layer itself is not offered as its own parent.
        EXPECT_EQ(d.findItem(d.m_protocols, layers["PR"].get()), -1);
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(u8(caption), "Protocol Properties");
        // The protocol shows its spec, shared data and import groups and the PROT-STACK field.
        for (UINT id : {IDC_LOCATION_SPECS, IDC_LOCATION_SHARED_PARENTS, IDC_LOCATION_IMPORTS, IDC_LOCATION_PROT_STACK})
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        // These lists were filled a few lines above although the protocol does not show them.
        // Hidden therefore does not mean empty, and code that walks the lists has to decide itself
        // whether a hidden one counts.
        for (UINT id : {IDC_LOCATION_PROTOCOLS, IDC_LOCATION_FUNCTIONAL_GROUPS, IDC_LOCATION_BASE_VARIANTS})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        return IDCANCEL;
    });
    // The protocol's caption was checked above; the table covers the remaining four kinds of
    // layer.
    const struct {
        const char* layer;
        const char* caption;
    } captions[] = {{"ESD1", "EcuSharedData Properties"}, {"BV", "BaseVariant Properties"},
                    {"FG", "FunctionalGroup Properties"}, {"EV", "EcuVariant Properties"}};
    for (const auto& c : captions) {
        open(c.layer, [&](CLocationDialog& d) {
            CString caption;
            d.GetWindowText(caption);
            EXPECT_EQ(u8(caption), c.caption);
            return IDCANCEL;
        });
    }
}

// Runs each row of the table against the same starting state: clear the ticks, set those of the
// row, press OK, compare either the message or the written parents, then undo. Rows therefore do
// not depend on one another and can be reordered.
TEST_F(LocationDialog, ParentRulesAndWriteBackFollowTheTicks) {
    // Every case starts from the fixture: EV has BV as parent, PR refers to CS_A.
    struct Case {
        const char* layer;
        std::vector<std::pair<UINT, const char*>> ticks;   // after clearing every list
        std::string message;                                // "" when OK passes
        std::string parents;                                // after a passing OK
    };
    // Two orders are fixed here. Written parents come as shared data, protocols, functional groups
    // whatever the order of ticking: BV ticked as FG, PR, ESD1 gives "ESD1:3,PR:1,FG:2". In the
    // message the spec line and the ECU-variant line stand before the conflict line, while the
    // base-variant line stands after it.
    const Case cases[] = {
        {"PR", {}, kRulesHead + kSpecLine, ""},
        {"PR", {{IDC_LOCATION_SPECS, "CS_A"}, {IDC_LOCATION_SPECS, "CS_B"}}, kRulesHead + kSpecLine, ""},
        {"PR", {{IDC_LOCATION_SHARED_PARENTS, "ESD1"}, {IDC_LOCATION_IMPORTS, "ESD1"}}, kRulesHead + kSpecLine + kConflict, ""},
        {"PR", {{IDC_LOCATION_SPECS, "CS_B"}, {IDC_LOCATION_SHARED_PARENTS, "ESD2"}}, "", "ESD2:3"},
        {"ESD1", {{IDC_LOCATION_IMPORTS, "ESD2"}}, "", ""},
        {"BV", {{IDC_LOCATION_SHARED_PARENTS, "ESD1"}}, kRulesHead + kBaseLine, ""},
        {"BV", {{IDC_LOCATION_FUNCTIONAL_GROUPS, "FG"}}, "", "FG:2"},
        {"BV",
         {{IDC_LOCATION_FUNCTIONAL_GROUPS, "FG"}, {IDC_LOCATION_PROTOCOLS, "PR"}, {IDC_LOCATION_SHARED_PARENTS, "ESD1"}},
         "",
         "ESD1:3,PR:1,FG:2"},
        // Two shared data in both lists still give one conflict line, before the base-variant line.
        {"BV",
         {{IDC_LOCATION_SHARED_PARENTS, "ESD1"}, {IDC_LOCATION_IMPORTS, "ESD1"}, {IDC_LOCATION_SHARED_PARENTS, "ESD2"},
          {IDC_LOCATION_IMPORTS, "ESD2"}},
         kRulesHead + kConflict + kBaseLine,
         ""},
        // The functional group's own (hidden) functional-group list does not count.
        {"FG", {{IDC_LOCATION_FUNCTIONAL_GROUPS, "FG2"}}, kRulesHead + kGroupLine, ""},
        {"FG", {{IDC_LOCATION_PROTOCOLS, "PR2"}}, "", "PR2:1"},
        {"EV", {}, kRulesHead + kEcuLine, ""},
        {"EV", {{IDC_LOCATION_BASE_VARIANTS, "BV"}, {IDC_LOCATION_BASE_VARIANTS, "BV2"}}, kRulesHead + kEcuLine, ""},
        {"EV", {{IDC_LOCATION_SHARED_PARENTS, "ESD2"}, {IDC_LOCATION_IMPORTS, "ESD2"}}, kRulesHead + kEcuLine + kConflict, ""},
        {"EV", {{IDC_LOCATION_BASE_VARIANTS, "BV2"}}, "", "BV2:4"},
    };
    // Gives EV a parent to lose. The refused EV cases must leave "BV:4" in place, and the passing
    // one must replace it by "BV2:4" instead of adding to it.
    addParent("EV", "BV", 4);
    db()->commit(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " -> " + c.parents + " / " + c.message);
        const std::string before = parentRefs(c.layer);
        std::vector<CString> log;
        // Taken before the dialog opens; comparing it after the commit tells whether the case
        // recorded a step that has to be undone.
        const uint32_t undo = db()->getUndoCount();
        // Begun before the dialog and ended after it on both the passing and the refused path, so
        // the pair stays balanced before the commit that follows.
        db()->beginTransaction();
        {
            PromptScript script;
            // Has to be noted inside the handler: once the handler returns IDCANCEL the dialog
            // ends, and a refused OK could no longer be told from one that closed it.
            bool stayedOpen = false;
            script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& dialog) {
                auto& d = dynamic_cast<CLocationDialog&>(dialog);
                for (UINT id : kLists)
                    for (int i = 0; i < d.list(id)->GetItemCount(); ++i) d.list(id)->SetCheck(i, FALSE);
                // Ticks by list id as well as by name, because one name can stand in two lists:
                // ESD1 is both a possible parent and a possible import, and ticking it in both is
                // the conflict being tested.
                for (const auto& [id, name] : c.ticks) tick(*d.list(id), name);
                if (!c.message.empty()) {
                    // A script of its own for the time of OnOK, so that its log holds just the box
                    // raised by the rules. The log is copied out before this script goes out of
                    // scope, and the text is compared after the dialog has closed.
                    PromptScript inner;
                    inner.messageBox(nullptr, IDOK);
                    d.OnOK();
                    log = inner.log();
                    stayedOpen = d.m_pLoop && !d.m_bEnded;
                    return IDCANCEL;
                }
                d.OnOK();
                return IDCANCEL;
            });
            const INT_PTR result = locationDialogs().editLayer(layers[c.layer].get(), &manager, false, nullptr);
            // A passing case reports IDOK although the handler returned IDCANCEL afterwards,
            // because OnOK had already ended the dialog.
            EXPECT_EQ(result, c.message.empty() ? IDOK : IDCANCEL);
            if (!c.message.empty()) EXPECT_TRUE(stayedOpen);
        }
        db()->endTransaction();
        if (c.message.empty()) {
            EXPECT_EQ(parentRefs(c.layer), c.parents);
        } else {
            // One box must carry the broken rules together. The check is fatal because the next
            // line reads the first log entry.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(u8(log[0]), "message box: " + c.message);
            EXPECT_EQ(parentRefs(c.layer), before);
        }
        db()->commit(true);
        // Undoes only when the case recorded a step. A refused OK records none, and an undo then
        // would take back the parent added before the loop.
        if (db()->getUndoCount() != undo) db()->undo();
        // Fatal on purpose: the rows after this one assume the starting state and would fail for
        // the wrong reason.
        ASSERT_EQ(parentRefs(c.layer), before);
    }
}

// Two halves: an ECU variant whose protocol parent sits in a hidden list, then the spec reference
// of a protocol, which OK sets from the ticked spec.
TEST_F(LocationDialog, OkKeepsParentsOfHiddenListsAndRewritesTheComparamSpec) {
    // An ECU variant with a protocol parent: ticked in its hidden protocol list, left alone.
    addParent("EV", "PR", 1);
    addParent("EV", "BV", 4);
    omxCast<OmxProtocol>(layers["PR"].get())->setComparamSpecRefTarget(specA.object());
    db()->commit(true);
    EXPECT_EQ(open("EV", [&](CLocationDialog& d) {
                  EXPECT_EQ(checkedTexts(d.m_protocols), std::vector<std::string>{"PR"});
                  EXPECT_FALSE(d.m_protocols.IsWindowVisible());
                  tick(d.m_baseVariants, "BV", false);
                  tick(d.m_baseVariants, "BV2");
                  tick(d.m_imports, "ESD1");
                  d.OnOK();
                  return IDCANCEL;
              }),
              IDOK);
    // PR keeps its first place because its tick was not touched, BV is removed, and BV2 is
    // appended at the end. The rule of one base variant is met, since BV was unticked before BV2
    // was ticked, and the protocol parent does not count against it.
    EXPECT_EQ(parentRefs("EV"), "PR:1,BV2:4");
    auto* ev = omxCast<OmxEcuVariant>(layers["EV"].get());
    ASSERT_EQ(ev->getImportRefsCount(), 1u);
    EXPECT_EQ(ev->getImportRefsTarget(0).get(), layers["ESD1"].get());
    // Two specs ticked, then one again: the lower in the list wins, then the one left.
    open("PR", [&](CLocationDialog& d) {
        EXPECT_EQ(checkedTexts(d.m_specs), std::vector<std::string>{"CS_A"});
        tick(d.m_specs, "CS_B");
        // With both specs ticked the first OnOK is refused and the dialog stays open, which is
        // what makes the second OnOK in the same run possible. A part of the message is enough for
        // the script to recognise the box.
        PromptScript inner;
        inner.messageBox(u"exactly one Comparam Spec", IDOK);
        d.OnOK();
        tick(d.m_specs, "CS_A", false);
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(omxCast<OmxProtocol>(layers["PR"].get())->getComparamSpecRefTarget().get(), specB.object());
    // Unchanged, the reference is still written again (one step with changes).
    db()->commit(true);
    // Counted after a commit, so the changes of the dialog before are closed off and the
    // difference belongs to the OK that follows.
    const uint32_t undo = db()->getUndoCount();
    open("PR", [&](CLocationDialog& d) {
        d.OnOK();
        return IDCANCEL;
    });
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), undo + 1);
    EXPECT_EQ(omxCast<OmxProtocol>(layers["PR"].get())->getComparamSpecRefTarget().get(), specB.object());
}

TEST_F(LocationDialog, UncheckedParentLosesItsNotInheritedListsAndComesBackFresh) {
    addParent("BV", "PR", 1);
    auto* bv = omxCast<OmxBaseVariant>(layers["BV"].get());
    // Marks this very reference object. A count of 1 later means the reference survived, a count
    // of 0 that a new one was made in its place, which the names in parentRefs() alone could not
    // tell.
    bv->getParentRefs(0)->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"S");
    db()->commit(true);
    // Unticking and ticking again within one run changes nothing.
    open("BV", [&](CLocationDialog& d) {
        tick(d.m_protocols, "PR", false);
        tick(d.m_protocols, "PR");
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(bv->getParentRefs(0)->getNotInheritedDiagCommsCount(), 1u);
    // Here the untick is final when OK is pressed, so the PR reference goes together with its
    // not-inherited list and one for PR2 takes its place.
    open("BV", [&](CLocationDialog& d) {
        tick(d.m_protocols, "PR", false);
        tick(d.m_protocols, "PR2");
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(parentRefs("BV"), "PR2:1");
    open("BV", [&](CLocationDialog& d) {
        tick(d.m_protocols, "PR");
        d.OnOK();
        return IDCANCEL;
    });
    // The returning parent is appended behind PR2, so its reference now has index 1, and its empty
    // list shows that nothing of the deleted reference was kept.
    EXPECT_EQ(parentRefs("BV"), "PR2:1,PR:1");
    EXPECT_EQ(bv->getParentRefs(1)->getNotInheritedDiagCommsCount(), 0u);
}

// The references run PR, PR2, PR. With PR2 between the two that must go, a removal that skipped an
// entry or took a wrong index would leave something other than "PR2:1".
TEST_F(LocationDialog, UntickingAParentReferencedTwiceRemovesBothReferencesAndNoOther) {
    addParent("BV", "PR", 1);
    addParent("BV", "PR2", 1);
    addParent("BV", "PR", 1);
    db()->commit(true);
    open("BV", [&](CLocationDialog& d) {
        tick(d.m_protocols, "PR", false);
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(parentRefs("BV"), "PR2:1");
}

// The dialog must open with both base variants ticked, dropping neither, and raise the warning
// without OK being pressed. The handler cancels, so the two references stay as they are.
TEST_F(LocationDialog, EcuVariantWithTwoBaseVariantsWarnsAtOpening) {
    addParent("EV", "BV", 4);
    addParent("EV", "BV2", 4);
    PromptScript script;
    // Declared outside the handler, because the list can be read only while the dialog exists.
    std::vector<std::string> checked;
    script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& d) {
        checked = checkedTexts(dynamic_cast<CLocationDialog&>(d).m_baseVariants);
        return IDCANCEL;
    });
    script.messageBox(u"ECUariant must have one parent location with type BaseVariant !", IDOK);
    locationDialogs().editLayer(layers["EV"].get(), &manager, false, nullptr);
    EXPECT_EQ(checked, (std::vector<std::string>{"BV", "BV2"}));
}

TEST_F(LocationDialog, ProtStackChooserIsOfferedTheSpecsTickedNow) {
    // The hook set below captures local variables by reference, so the saved selection must be put
    // back before the test ends; otherwise a later call would reach variables that are gone.
    const RefSelection saved = refSelection();
    std::vector<ODBObject*> offered;
    int calls = 0;
    refSelection().editProtStackRefHandMade = [&](ODBObject*, ODBReference*, DbManager*, const char16_t* key,
                                                  const std::vector<ODBObjectPtr>& specs) {
        ++calls;
        EXPECT_EQ(u8(MString(key)), "ProtStackRef");
        offered.clear();
        for (const ODBObjectPtr& s : specs) offered.push_back(s.get());
        // Reports that nothing was chosen. The test looks at what is offered and how often, not at
        // the result.
        return false;
    };
    omxCast<OmxProtocol>(layers["PR"].get())->setComparamSpecRefTarget(specA.object());
    open("PR", [&](CLocationDialog& d) {
        // Three calls with changing ticks: CS_A, then CS_B, then none. The stored reference points
        // to CS_A throughout, so a chooser fed from the database instead of the ticks would offer
        // CS_A each time. With no spec ticked it is still called, with an empty list.
        d.m_protStack.selectReference();
        EXPECT_EQ(offered, std::vector<ODBObject*>{specA.object()});
        tick(d.m_specs, "CS_A", false);
        tick(d.m_specs, "CS_B");
        d.m_protStack.selectReference();
        EXPECT_EQ(offered, std::vector<ODBObject*>{specB.object()});
        tick(d.m_specs, "CS_B", false);
        d.m_protStack.selectReference();
        EXPECT_TRUE(offered.empty());
        return IDCANCEL;
    });
    EXPECT_EQ(calls, 3);
    // Read-only, the chooser does not open.
    open(
        "PR",
        [&](CLocationDialog& d) {
            d.m_protStack.selectReference();
            return IDCANCEL;
        },
        true);
    EXPECT_EQ(calls, 3);
    refSelection() = saved;
}

// Three parts on one protocol: Cancel after edits, OK with an empty name, and the read-only dialog
// left by either button.
TEST_F(LocationDialog, CancelRestoresTheTextsAndReadOnlyWritesNothing) {
    auto* pr = omxCast<OmxNamedObject>(layers["PR"].get());
    pr->getOrCreateLongName()->setContent(u"Long");
    db()->commit(true);
    open("PR", [&](CLocationDialog& d) {
        CSnLnDescSubDlg* panel = d.namingPanel();
        EXPECT_NE(panel, nullptr);
        panel->m_shortName.SetWindowText(u"RENAMED");
        panel->m_longName.SetWindowText(u"Other");
        // The naming fields write into the object while the dialog is open, so the name has
        // changed before OK. Cancel therefore has to put the old texts back; merely closing would
        // leave RENAMED in the database.
        EXPECT_EQ(u8(pr->getShortName()), "RENAMED");
        d.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(u8(pr->getShortName()), "PR");
    EXPECT_EQ(u8(pr->getLongName()->getContent()), "Long");
    // An empty short name keeps the dialog open.
    open("PR", [&](CLocationDialog& d) {
        d.namingPanel()->m_shortName.SetWindowText(u"");
        PromptScript inner;
        inner.messageBox(u"Please complete the following items:\r\n\r\n - Shortname must not be empty! \r\n", IDOK);
        d.OnOK();
        EXPECT_FALSE(d.m_bEnded);
        // The empty name was refused but may already stand in the object, so this Cancel again has
        // to bring back "PR".
        d.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(u8(pr->getShortName()), "PR");
    // Read-only: lists disabled, checks shown; OK and Cancel write nothing.
    omxCast<OmxProtocol>(layers["PR"].get())->setComparamSpecRefTarget(specA.object());
    db()->commit(true);
    for (bool ok : {true, false}) {
        const uint32_t undo = db()->getUndoCount();
        open(
            "PR",
            [&](CLocationDialog& d) {
                EXPECT_FALSE(d.m_specs.IsWindowEnabled());
                EXPECT_EQ(checkedTexts(d.m_specs), std::vector<std::string>{"CS_A"});
                if (ok)
                    d.OnOK();
                else
                    d.OnCancel();
                return IDCANCEL;
            },
            true);
        EXPECT_FALSE(db()->hasPendingChanges()) << ok;
        // Committing and counting once more catches a write that the pending-changes check would
        // not show: the count must stay the same for OK and for Cancel.
        db()->commit(true);
        EXPECT_EQ(db()->getUndoCount(), undo) << ok;
    }
}

// A layer renamed in its short-name field takes along the links of other documents that name it
// as their DOCREF: F7 still resolves them, and Undo takes back the name with the links. The links
// that name another document keep their DOCREF.
TEST_F(LocationDialog, ARenamedLayerKeepsTheLinksThatNameItsDocument) {
    // Collects only messages of kind 2, one per line, so that the failure output below shows what
    // the check reported.
    struct Findings : OdbEventCallback {
        std::string lines;
        void message(int kind, const MString& text) override {
            if (kind == 2) lines += orvadb::toUtf8(text) + "\n";
        }
    } findings;
    // The protocol needs exactly one spec, or OK would be refused and the new name would not be
    // accepted.
    OmxProtocolPtr(layers["PR"].get())->setComparamSpecRefTarget(specA.object());
    OmxBaseVariantPtr base(layers["BV"].get());
    OmxEcuVariantPtr variant(layers["EV"].get());
    // Builds two links: BV to PR, whose DOCREF must follow the rename, and EV to BV, whose DOCREF
    // names another layer and must stay.
    OmxParentRefPtr toProtocol = base->appendParentRefs(eOmxClass_ProtocolParentRef);
    ASSERT_TRUE(toProtocol->setTargetTarget(layers["PR"].get()));
    OmxParentRefPtr toBase = variant->appendParentRefs(eOmxClass_BaseVariantParentRef);
    ASSERT_TRUE(toBase->setTargetTarget(base.object()));
    db()->commit(true);
    ASSERT_EQ(u8(toProtocol->getTarget()->getDocRef()), "PR");
    // The undo loop at the end goes back to this count, so the test does not depend on how many
    // steps the typing and the OK are recorded in.
    const uint32_t before = db()->getUndoCount();
    // The name typed over, or the field emptied first and the name typed anew.
    for (bool emptiedFirst : {false, true}) {
        SCOPED_TRACE(emptiedFirst ? "emptied first" : "typed over");
        open("PR", [&](CLocationDialog& d) {
            CEdit& field = d.namingPanel()->m_shortName;
            field.SetFocus();
            // Selects the whole text, so that typing replaces PR by P and Backspace empties the
            // field at once.
            field.SetSel(0, -1);
            // On this road the layer passes through an empty short name. The link has to find its
            // way from PR over the empty name to P, so it cannot rely on matching the old name at
            // the last keystroke.
            if (emptiedFirst) {
                kelmot::test::pressKey(&field, Qt::Key_Backspace);
                EXPECT_EQ(u8(layers["PR"]->getShortName()), "");
            }
            kelmot::test::typeText(&field, "P");
            d.OnOK();
            return IDOK;
        });
        db()->commit(true);
        ASSERT_EQ(u8(layers["PR"]->getShortName()), "P");
        EXPECT_EQ(u8(toProtocol->getTarget()->getDocRef()), "P");
        EXPECT_EQ(toProtocol->getTargetTarget().get(), layers["PR"].get());
        EXPECT_EQ(u8(toBase->getTarget()->getDocRef()), "BV");
        findings.lines.clear();
        // The check reports through the database's callback. The previous one is put back at once,
        // because findings is a local of this test.
        OdbEventCallback* was = db()->getEventCallback();
        db()->setEventCallback(&findings);
        checkDatabase(root().get(), false, false);
        db()->setEventCallback(was);
        EXPECT_EQ(findings.lines.find("Unresolved ODXLINK"), std::string::npos) << findings.lines;

        while (db()->getUndoCount() > before) db()->undo();
        EXPECT_EQ(u8(layers["PR"]->getShortName()), "PR");
        EXPECT_EQ(u8(toProtocol->getTarget()->getDocRef()), "PR");
        EXPECT_EQ(toProtocol->getTargetTarget().get(), layers["PR"].get());
    }
}

// For each kind of layer the visible groups are listed from left to right, and the expected
// position of each is computed from the one before it.
TEST_F(LocationDialog, GroupsShareTheWidthInEqualColumnsAfterAResize) {
    struct Case {
        const char* layer;
        std::vector<UINT> groups;
    };
    const Case cases[] = {
        {"ESD1", {IDC_LOCATION_IMPORTS_GROUP}},
        {"EV", {IDC_LOCATION_BASE_VARIANTS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP, IDC_LOCATION_IMPORTS_GROUP}},
        {"BV",
         {IDC_LOCATION_PROTOCOLS_GROUP, IDC_LOCATION_FUNCTIONAL_GROUPS_GROUP, IDC_LOCATION_SHARED_PARENTS_GROUP,
          IDC_LOCATION_IMPORTS_GROUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        open(c.layer, [&](CLocationDialog& d) {
            d.SetWindowPos(nullptr, 0, 0, 1100, 640, SWP_NOMOVE | SWP_NOZORDER);
            // Lets the pending resize work run, so that the rectangles below are those of the new
            // size.
            kelmot::test::pump();
            CRect client;
            d.GetClientRect(&client);
            const int n = static_cast<int>(c.groups.size());
            int left = 8;
            for (int i = 0; i < n; ++i) {
                CRect r;
                d.GetDlgItem(c.groups[i])->GetWindowRect(&r);
                d.ScreenToClient(&r);
                EXPECT_EQ(r.left, left) << i;
                // The percentage and the correction are both cut to whole numbers. With a client
                // width of 1000 and three groups, 100 / 3 is 33, so the width is 330 - 12 = 318
                // and the groups start at 8, 334 and 660. The last one takes what is left up to
                // 992, which is 332. With one group this branch is not entered, so there is no
                // division by n - 1 = 0.
                if (i + 1 < n)
                    EXPECT_EQ(r.Width(), client.Width() * (100 / n) / 100 + (-8 * n) / (n - 1)) << i;
                else
                    EXPECT_EQ(r.right, client.right - 8);
                left = r.right + 8;
                // the list fills its group
                CRect l;
                d.GetDlgItem(c.groups[i] == IDC_LOCATION_IMPORTS_GROUP ? IDC_LOCATION_IMPORTS
                             : c.groups[i] == IDC_LOCATION_SHARED_PARENTS_GROUP ? IDC_LOCATION_SHARED_PARENTS
                             : c.groups[i] == IDC_LOCATION_BASE_VARIANTS_GROUP ? IDC_LOCATION_BASE_VARIANTS
                             : c.groups[i] == IDC_LOCATION_PROTOCOLS_GROUP ? IDC_LOCATION_PROTOCOLS
                                                                          : IDC_LOCATION_FUNCTIONAL_GROUPS)
                    ->GetWindowRect(&l);
                d.ScreenToClient(&l);
                // The list keeps 8 to the left, right and bottom of its group and 20 at the top,
                // where the group's title stands.
                EXPECT_EQ(l.left, r.left + 8);
                EXPECT_EQ(l.right, r.right - 8);
                EXPECT_EQ(l.top, r.top + 20);
                EXPECT_EQ(l.bottom, r.bottom - 8);
            }
            return IDCANCEL;
        });
    }
}

TEST_F(LocationDialog, PicturesOfAProtocolAndABaseVariant) {
    // Gives the base variant a ticked protocol to show in its picture.
    addParent("BV", "PR", 1);
    for (const char* layer : {"PR", "BV"}) {
        open(layer, [&](CLocationDialog& d) {
            kelmot::test::pump();
            EXPECT_FALSE(kelmot::test::captureWindow(&d, std::string("layer_dialog_") + layer + ".png").empty());
            // Every group's title whole, every list inside it.
            std::string faults;
            // Joins the reported controls into one text, so that a failure names them together
            // instead of stopping at the first.
            for (const std::string& f : kelmot::test::cutControls(&d)) faults += f + "\n";
            EXPECT_EQ(faults, "") << layer;
            return IDCANCEL;
        });
    }
}

// A PARENT-REF, an IMPORT-REF or the COMPARAM-SPEC-REF whose target is missing stands ticked in
// its list, shown as a reference field shows it: kept, unticked (deleted) or replaced by another tick.
TEST_F(LocationDialog, AReferenceThatResolvesToNothingIsShownTickedAndCanBeDroppedOrChosenAnew) {
    // The row text of the missing reference. tick() searches by text, so this must match what the
    // list shows letter by letter.
    const char* gone = "->   GONE.id (unresolved)";
    // Points the reference at an id that no object of the fixture has, which makes it a reference
    // with a link but without a target.
    auto setGone = [](const ODBReferencePtr& holder) { holder->setOdxLink(u"GONE.id"); };
    auto imports = [this](const char* layer) {
        auto* l = omxCast<OmxDiagLayer>(layers[layer].get());
        std::string out;
        for (uint32_t i = 0; i < l->getImportRefsCount(); ++i) {
            ODBObjectPtr target = l->getImportRefsTarget(i);
            out += (out.empty() ? "" : ",") + (target ? u8(target->getShortName()) : std::string("?"));
        }
        return out;
    };
    // One thing done to the list before OK, and what state() must return afterwards.
    struct Step {
        const char* name;
        std::function<void(CListCtrl&)> act;
        std::string after;
    };
    // Kept as it is, unticked, or unticked with another ticked instead.
    auto keptUntickedChosen = [gone](std::string kept, std::string unticked, std::string other, std::string chosen) {
        return std::vector<Step>{{"kept", [](CListCtrl&) {}, kept},
                                 {"unticked", [gone](CListCtrl& l) { tick(l, gone, false); }, unticked},
                                 {"chosen anew", [gone, other](CListCtrl& l) {
                                      tick(l, gone, false);
                                      tick(l, other.c_str());
                                  }, chosen}};
    };
    // One kind of reference with its way through the dialog. make() builds the start before each
    // step, state() reads the result from the database, and the list is given as a pointer to
    // member because the dialog does not exist yet when the table is built.
    struct Road {
        const char* name;
        const char* layer;
        CListCtrl CLocationDialog::*list;
        std::vector<std::string> shown;   // sorted, the reference first
        std::function<void()> make;
        std::function<std::string()> state;
        std::vector<Step> steps;
    };
    const Road roads[] = {
        {"PARENT-REF", "BV", &CLocationDialog::m_protocols, {gone, "PR", "PR2"},
         [&] {
             // Starts from no parents, since make() runs again before each step and would
             // otherwise add to what is there. The result is "PR:1,?:1"; kind 1 is what places the
             // missing reference in the protocol list.
             OmxBaseVariantPtr bv(layers["BV"]);
             while (bv->getParentRefsCount() > 0) bv->removeParentRefs(bv->getParentRefs(0).object());
             addParent("BV", "PR", 1);
             OmxParentRefPtr missing = bv->appendParentRefs();
             setGone(orvadb::getReference(missing.object(), missing.object()->getClassMeta()->member("Target")));
             orvadb::setKindValue(missing.object(), "ParentRef", 1);
         },
         [&] { return parentRefs("BV"); },
         keptUntickedChosen("PR:1,?:1", "PR:1", "PR2", "PR:1,PR2:1")},
        {"IMPORT-REF", "BV", &CLocationDialog::m_imports, {gone, "ESD1", "ESD2"},
         [&] {
             // Without a protocol or functional group as parent a base variant is refused on OK,
             // and the import could not be tested.
             if (parentRefs("BV").empty()) addParent("BV", "PR", 1);
             auto* bv = omxCast<OmxDiagLayer>(layers["BV"].get());
             while (bv->getImportRefsCount() > 0) bv->removeImportRefs(0);
             // Adds ESD1 twice and then overwrites the link of the second entry, index 1, so the
             // imports read "ESD1,?".
             bv->addImportRefs(layers["ESD1"].get());
             bv->addImportRefs(layers["ESD1"].get());
             const orvadb::MemberMeta* m = bv->getClassMeta()->member("ImportRefs");
             setGone(orvadb::getReferenceAt(bv, m, 1));
         },
         [&] { return imports("BV"); },
         keptUntickedChosen("ESD1,?", "ESD1", "ESD2", "ESD1,ESD2")},
        {"COMPARAM-SPEC-REF", "PR", &CLocationDialog::m_specs, {gone, "CS_A", "CS_B"},
         [&] {
             auto* pr = omxCast<OmxProtocol>(layers["PR"].get());
             setGone(orvadb::getReference(pr, pr->getClassMeta()->member("ComparamSpecRef")));
         },
         [&] {
             // Falls back to the text a reference field would show when the spec does not resolve,
             // so the kept case compares with the same text as the row.
             auto* pr = omxCast<OmxProtocol>(layers["PR"].get());
             ODBObjectPtr spec = pr->getComparamSpecRefTarget();
             return spec ? u8(spec->getShortName()) : u8(CRefEdit::fieldText(orvadb::getReference(pr, pr->getClassMeta()->member("ComparamSpecRef")).get()));
         },
         // The rule of exactly one spec leaves no unticking alone.
         {{"kept", [](CListCtrl&) {}, gone},
          {"chosen anew", [&](CListCtrl& l) {
               // The missing reference counts as a ticked spec, so it has to be unticked before
               // CS_B is ticked, or the rule of exactly one would refuse the OK.
               tick(l, gone, false);
               tick(l, "CS_B");
           }, "CS_B"}}},
    };
    for (const Road& road : roads)
        for (const Step& step : road.steps) {
            SCOPED_TRACE(std::string(road.name) + ", " + step.name);
            road.make();
            db()->commit(true);
            const std::string before = road.state();
            const uint32_t undo = db()->getUndoCount();
            open(road.layer, [&](CLocationDialog& d) {
                CListCtrl& list = d.*road.list;
                EXPECT_EQ(itemTexts(list), road.shown);
                // The row texts were just compared with shown, so an index found there is also the
                // row in the list; with the reference sorted first it is row 0.
                EXPECT_TRUE(list.GetCheck(static_cast<int>(std::find(road.shown.begin(), road.shown.end(), gone) - road.shown.begin())));
                step.act(list);
                d.OnOK();
                return IDOK;
            });
            EXPECT_EQ(road.state(), step.after);
            db()->commit(true);
            // The kept step makes no claim about the undo count, since an OK without a changed
            // tick can still record a step, as a protocol's rewritten spec reference does.
            if (before != step.after) {
                // One step, and its undo brings the reference back.
                EXPECT_EQ(db()->getUndoCount(), undo + 1);
                db()->undo();
                EXPECT_EQ(road.state(), before);
            }
        }
}
