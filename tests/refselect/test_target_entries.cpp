// The reference fields' entry functions over the installed selections, one row per shape:
// pass-through, short-name text out, the kind chosen by radio, the protocol's stack from the
// ticked comparam specs; and the wait cursor of a long gathering, gone before the dialog runs.
#include <QApplication>

#include "editors/reference/RefSelection.h"
#include "refselect/resources/resource.h"
#include "refselect/select/SelectionRun.h"
#include "selector_fixture.h"

using namespace rstest;
using namespace kelmot::refselect;
using kelmot::test::PromptScript;

namespace {

// Folds a reference into one string, the kind's number, a colon and the name, so that one
// comparison checks both kind and target. A link to FG2 reads "128:FG2" and a short name SES reads
// "32:SES". A link whose target is not there reads "128:?", and a reference of neither kind "0:".
std::string state(ODBReference* r) {
    switch (r->getKind()) {
    case ODBReference::OdxLink: {
        ODBObjectPtr t(r->getTarget(), false);
        return "128:" + (t ? u8(t->getShortName()) : std::string("?"));
    }
    case ODBReference::SnRef: return "32:" + u8(r->getSnRef());
    default: return "0:";
    }
}

}  // namespace

// The rows run in order over one database and build on each other: both radio rows edit the same
// StructureRef, so the second starts from the "32:S1" the first one left and has to turn it into
// "128:S2".
TEST_F(SelectorDb, EachEntryShapeOverTheInstalledSelections) {
    InstalledSelections installed;
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c.object()->setShortName(u"C");
    OmxDiagLayerPtr pr = layer(c, eOmxClass_Protocol, u"PR"), bv = layer(c, eOmxClass_BaseVariant, u"BV");
    layer(c, eOmxClass_FunctionalGroup, u"FG1");
    // With a second group in the list, picking FG2 shows that the chosen item is written and not
    // simply the first one.
    layer(c, eOmxClass_FunctionalGroup, u"FG2");
    parentRef(bv, pr);
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
    ODBObjectPtr s1(dds->appendStructures());
    s1->setShortName(u"S1");
    orvadb::setText(s1.get(), s1->getClassMeta()->odxId, u"S1.ID");
    ODBObjectPtr s2(dds->appendStructures());
    s2->setShortName(u"S2");
    orvadb::setText(s2.get(), s2->getClassMeta()->odxId, u"S2.ID");
    OmxCasePtr muxCase = dds->appendMuxs()->appendCases();
    OmxLogicalLinkPtr link = root->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    OmxFlashPtr flash = root->appendFlashs();
    OmxEcuMemPtr mem = flash->appendEcuMems();
    mem.object()->setShortName(u"MEM");
    mem->getOrCreateMem()->appendSessions()->setShortName(u"SES");
    OmxSessionDescPtr desc = flash->appendEcuMemConnectors()->appendSessionDescs();
    OmxComparamSpecPtr spec = root->appendComparamSpecs();
    spec->appendProtStacks()->setShortName(u"PS");
    manager.setCurrentDiagLayer(bv);

    // One entry function per row: call opens it, act works its dialog, and after is the state()
    // text expected once it is confirmed. holder is a function because the reference is fetched
    // anew after each call. The lambdas capture the locals above by reference, so those must
    // outlive the loop.
    struct Row {
        const char* shape;
        std::function<bool()> call;
        std::function<void(CDialog&)> act;
        std::function<ODBReferencePtr()> holder;
        const char* after;
    } rows[] = {
        {"pass-through", [&] {
             return refSelection().editReference(u"editFunctionalGroupRef", link.object(),
                                                 link->getFunctionalGroupRef().get(), &manager, u"FunctionalGroupRef");
         }, [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "->/FG2")); },
         [&] { return link->getFunctionalGroupRef(); }, "128:FG2"},
        {"text out", [&] {
             return refSelection().editReference(u"editSessionRef", desc.object(), desc->getSessionRef().get(), &manager,
                                                 u"SessionRef");
         }, [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "MEM/SES")); },
         [&] { return desc->getSessionRef(); }, "32:SES"},
        {"radio kind: SnRef", [&] {
             return refSelection().editReference(u"editStructureRef", muxCase.object(), muxCase->getStructureRef().get(),
                                                 &manager, u"StructureRef");
         }, [](CDialog& d) {
             // The radio decides how the picked structure is stored: SnRef writes the name S1 and
             // gives "32:S1", while the OdxLink button in the next row gives "128:S2" from the
             // same kind of tree pick.
             clickButton(d, IDC_REF_SNREF);
             EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/S1"));
         }, [&] { return muxCase->getStructureRef(); }, "32:S1"},
        {"radio kind: OdxLink", [&] {
             return refSelection().editReference(u"editStructureRef", muxCase.object(), muxCase->getStructureRef().get(),
                                                 &manager, u"StructureRef");
         }, [](CDialog& d) {
             clickButton(d, IDC_REF_ODXLINK);
             EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/S2"));
         }, [&] { return muxCase->getStructureRef(); }, "128:S2"},
        {"the protocol's stack from the ticked specs (other rows skipped)", [&] {
             // The list holds a layer, an empty pointer and one comparam spec. The first two must
             // be passed over without ending the search, or PS from the last would not be there to
             // pick.
             return refSelection().editProtStackRefHandMade(pr.object(), OmxProtocolPtr(pr.object())->getProtStackRef().get(),
                                                            &manager, u"ProtStackRef",
                                                            {ODBObjectPtr(bv), ODBObjectPtr(), ODBObjectPtr(spec)});
         }, [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "->/PS")); },
         [&] { return OmxProtocolPtr(pr.object())->getProtStackRef(); }, "32:PS"},
    };
    for (const Row& row : rows) {
        PromptScript script;
        Shown seen;
        // The answer has to be in place before the call, because the call returns its result only
        // when the dialog has closed.
        answer(script, seen, row.act);
        EXPECT_TRUE(row.call()) << row.shape;
        // Guards against a call that returns true without showing its dialog, in which case act
        // would never have run.
        EXPECT_TRUE(seen.opened) << row.shape;
        EXPECT_EQ(state(row.holder().get()), row.after) << row.shape;
        // Cancel changes nothing.
        PromptScript cancel;
        Shown again;
        // Clear gives Cancel a pending change to drop. The call must then return false and the
        // reference still read as after the confirmed run, "128:FG2" in the first row.
        answer(cancel, again, [](CDialog& d) { clickButton(d, IDC_REF_CLEAR); }, false);
        EXPECT_FALSE(row.call()) << row.shape;
        EXPECT_EQ(state(row.holder().get()), row.after) << row.shape;
    }
}

TEST_F(SelectorDb, TheGatheringWaitCursorEndsBeforeTheDialogRuns) {
    SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeOdxLink);
    GatheringWaitCursor cursor;
    EXPECT_TRUE(QApplication::overrideCursor());
    // Starts as true so that the check below also fails if the dialog, and with it the callback,
    // never runs.
    bool cursorOverDialog = true;
    PromptScript script;
    script.dialog(IDD_SELECT_REFERENCE, [&](CDialog&) {
        cursorOverDialog = QApplication::overrideCursor() != nullptr;
        return IDCANCEL;
    });
    EXPECT_FALSE(runAfterGathering(dlg, cursor));
    EXPECT_FALSE(cursorOverDialog);
    // The cursor has already ended inside runAfterGathering. Ending it again must do no harm and
    // leave no entry on Qt's stack of override cursors.
    cursor.end();
    EXPECT_FALSE(QApplication::overrideCursor());
}
