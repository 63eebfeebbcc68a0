// The comparam selections: the protocols that apply to the context lead through their comparam
// spec to prot stacks, whose subsets' comparams are offered one folder per prot stack; protocols
// sharing a spec and a prot-stack name offer once; the subsets of the database by themselves.
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect/select/ComparamSelections.h"
#include "selection_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Checks which comparams are offered for a context and what is written back. SetUp builds the spec
// CS with the stacks PA (subset SUB) and PB (subset SUB2), and CS2 with PC (again SUB); BV
// inherits from P1, P2 and P3, which point to these specs. A test scripts the dialog with expect,
// calls a selection with a context object and compares the tree. For contexts inside a layer the
// manager's current layer matters too, so it is set before the call and cleared at the end.
struct Comparams : SelectionDb {
    OmxComparamSpecPtr spec, other;
    OmxDiagLayerPtr p1, p2, p3, bv;
    OmxLogicalLinkPtr link;
    OmxPhysicalVehicleLinkPtr vehicleLink;
    ODBObjectPtr c1, c2, x1;

    ODBObjectPtr stack(const OmxComparamSpecPtr& s, const char16_t* n, const OmxComparamSubsetPtr& subset) {
        OmxProtStackPtr ps = s->appendProtStacks();
        name(ps.object(), n);
        if (subset) ps->addComparamSubsetRefs(subset.object());
        return ODBObjectPtr(ps);
    }
    OmxComparamSubsetPtr subset(const char16_t* n) {
        OmxComparamSubsetPtr s = root->appendComparamSubsets();
        name(s.object(), n);
        return s;
    }
    void SetUp() override {
        SelectionDb::SetUp();
        OmxComparamSubsetPtr sub = subset(u"SUB"), sub2 = subset(u"SUB2");
        // SUB gets one simple and one complex comparam, SUB2 only a simple one; a selection of
        // complex comparams therefore finds nothing under PB.
        c1 = ODBObjectPtr(sub->appendComparams());
        x1 = ODBObjectPtr(sub->appendComplexComparams());
        c2 = ODBObjectPtr(sub2->appendComparams());
        name(c1.get(), u"C1");
        name(x1.get(), u"X1");
        name(c2.get(), u"C2");
        spec = root->appendComparamSpecs();
        name(spec.object(), u"CS");
        stack(spec, u"PA", sub);
        stack(spec, u"PB", sub2);
        other = root->appendComparamSpecs();
        name(other.object(), u"CS2");
        stack(other, u"PC", sub);
        OmxDiagLayerContainerPtr c = container(u"C");
        p1 = layer(c, eOmxClass_Protocol, u"P1");
        p2 = layer(c, eOmxClass_Protocol, u"P2");
        p3 = layer(c, eOmxClass_Protocol, u"P3");
        bv = layer(c, eOmxClass_BaseVariant, u"BV");
        // P1 names no prot stack, P2 shares its spec and names PB, and P3 names a stack that CS2
        // does not have, so PC must not be offered.
        OmxProtocolPtr(ODBObjectPtr(p1))->setComparamSpecRefTarget(spec.object());
        OmxProtocolPtr(ODBObjectPtr(p2))->setComparamSpecRefTarget(spec.object());
        OmxProtocolPtr(ODBObjectPtr(p2))->getProtStackRef()->setSnRef(u"PB");
        OmxProtocolPtr(ODBObjectPtr(p3))->setComparamSpecRefTarget(other.object());
        OmxProtocolPtr(ODBObjectPtr(p3))->getProtStackRef()->setSnRef(u"NONE");
        parentRef(bv, p1);
        parentRef(bv, p2);
        parentRef(bv, p3);
        OmxVehicleInformationPtr info = root->appendVehicleInfoSpecs()->appendVehicleInformations();
        link = info->appendLogicalLinks();
        vehicleLink = info->appendPhysicalVehicleLinks();
    }
    void TearDown() override {
        // Members outlive this call, so the handles are emptied before the base TearDown runs.
        spec = other = OmxComparamSpecPtr();
        p1 = p2 = p3 = bv = OmxDiagLayerPtr();
        link = OmxLogicalLinkPtr();
        vehicleLink = OmxPhysicalVehicleLinkPtr();
        c1 = c2 = x1 = ODBObjectPtr();
        SelectionDb::TearDown();
    }
};

}  // namespace

TEST_F(Comparams, ProtocolsLeadToTheirProtStacksOnce) {
    OmxDiagServicePtr service(ODBObjectPtr(bv->appendDiagComms(eOmxClass_DiagService)));
    link->setBaseVariantRefTarget(bv.object());
    link->getProtStackRef()->setSnRef(u"PB");
    // The second link goes into the same vehicle information but points to P2 itself, without a
    // base variant, so P2's own stack name PB decides.
    OmxLogicalLinkPtr toProtocol = OmxVehicleInformationPtr(link.object()->getParent())->appendLogicalLinks();
    toProtocol->setProtocolRefTarget(p2.object());
    enum Which { kSimple, kComplex, kAny };
    struct Case {
        const char* what;
        Which which;
        ODBObject* context;
        bool current;
        std::string tree;
    };
    // Through P1, CS gives PA and PB, and PA's subset holds C1 and X1: a simple selection lists
    // C1, a complex one X1, and the one for new data both. A folder stays even when empty, as PB
    // does for complex comparams. For new data the link's stack name PB does not narrow the list,
    // so PA appears again.
    const Case cases[] = {
        // The first protocol names no stack: all of its spec; the second shares the spec: skipped.
        {"layer element", kSimple, service.object(), true, "PA\n  C1\nPB\n  C2\n"},
        {"complex ones only", kComplex, service.object(), true, "PA\n  X1\nPB\n"},
        {"no current layer", kSimple, service.object(), false, ""},
        // The link's own stack name stands in for the empty one of the protocol.
        {"logical link", kSimple, link.object(), false, "PB\n  C2\n"},
        {"logical link, new data", kAny, link.object(), false, "PA\n  C1\n  X1\nPB\n  C2\n"},
        {"link to a protocol", kSimple, toProtocol.object(), false, "PB\n  C2\n"},
        // Every protocol of the database; a stack name its spec lacks gives no folder.
        {"physical vehicle link", kSimple, vehicleLink.object(), false, "PA\n  C1\nPB\n  C2\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Set in each round, so that no case inherits the layer of the one before.
        manager.setCurrentDiagLayer(k.current ? bv : OmxDiagLayerPtr());
        PromptScript script;
        Opened shown;
        expect(script, shown, {});
        bool ok = false;
        if (k.which == kSimple) {
            OmxComparamPtr target;
            ok = selectComparam(ODBObjectPtr(k.context), target, &manager);
        } else if (k.which == kComplex) {
            OmxComplexComparamPtr target;
            ok = selectComplexComparam(ODBObjectPtr(k.context), target, &manager);
        } else {
            OmxBaseComparamPtr target;
            ok = selectComparamForNewData(ODBObjectPtr(k.context), target, &manager);
        }
        // An empty tree still opens the dialog, and OK returns true; the title tells that there is
        // nothing to choose.
        EXPECT_TRUE(ok);
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.mode, SelectReferenceDlg::kModeOdxLink);
        EXPECT_EQ(shown.title, std::string(k.which == kComplex ? "Select Complex Comparam" : "Select Comparam") +
                                   (k.tree.empty() ? "  -> No objects available ! " : ""));
    }
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
}

TEST_F(Comparams, ChoiceWrittenOnOkOnly) {
    manager.setCurrentDiagLayer(bv);
    // The blocks share this target and build on one another: it starts as C2, survives Cancel,
    // becomes C1 and ends empty.
    OmxComparamPtr target(c2);
    {
        PromptScript script;
        Opened shown;
        // The false at the end closes the dialog with Cancel, although C1 was picked before.
        expect(script, shown, {"PA/C1", 0, nullptr, false});
        EXPECT_FALSE(selectComparam(ODBObjectPtr(bv), target, &manager));
        // The item found chosen is C2, not the later pick: the dialog opens on the target passed
        // in.
        EXPECT_EQ(shown.chosen, "C2");
        EXPECT_EQ(target.object(), c2.get());
    }
    {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"PA/C1"});
        ASSERT_TRUE(selectComparam(ODBObjectPtr(bv), target, &manager));
        EXPECT_EQ(target.object(), c1.get());
    }
    {
        // A folder confirmed clears the target.
        PromptScript script;
        Opened shown;
        expect(script, shown, {"PA"});
        ASSERT_TRUE(selectComparam(ODBObjectPtr(bv), target, &manager));
        EXPECT_FALSE(target);
    }
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
}

TEST_F(Comparams, SubsetsOfTheDatabaseWithoutPreselection) {
    // SUB2 is passed in, yet nothing is chosen when the dialog opens.
    OmxComparamSubsetPtr target(root->getComparamSubsets(1));
    {
        PromptScript script;
        // Without a context the selection gives up before opening a dialog, which the empty log
        // confirms.
        EXPECT_FALSE(selectComparamSubset(ODBObjectPtr(), target, &manager));
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_TRUE(script.log().empty());
    }
    PromptScript script;
    Opened shown;
    expect(script, shown, {"->/SUB"});
    ASSERT_TRUE(selectComparamSubset(ODBObjectPtr(p1), target, &manager));
    EXPECT_EQ(shown.tree, "->\n  SUB\n  SUB2\n");
    EXPECT_EQ(shown.title, "Select ComparamSubset");
    EXPECT_EQ(shown.chosen, "");
    EXPECT_EQ(u8(target.object()->getShortName()), "SUB");
}

TEST_F(SelectionDb, ComparamsOfTheRealProtocolStacks) {
    if (!importReal("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx in the test data";
    OmxDiagLayerPtr lazy = findLayer(eOmxClass_EcuVariant, "somersault_lazy");
    ASSERT_TRUE(lazy);
    manager.setCurrentDiagLayer(lazy);
    const std::string stacks = "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN\n"
                               "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_3_DWFTCAN\n"
                               "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN\n";
    {
        PromptScript script;
        Opened shown;
        // The same comparam name can stand under several prot stacks, so the path has to name the
        // folder too.
        expect(script, shown, {"PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN/CP_BlockSize"});
        OmxComparamPtr target;
        ASSERT_TRUE(selectComparam(ODBObjectPtr(lazy), target, &manager));
        // Only the folders are compared for the simple comparams; topLevel leaves out the lines
        // below them.
        EXPECT_EQ(topLevel(shown.tree), stacks);
        ASSERT_TRUE(target);
        EXPECT_EQ(u8(target.object()->getShortName()), "CP_BlockSize");
    }
    {
        PromptScript script;
        Opened shown;
        expect(script, shown, {});
        OmxComplexComparamPtr target;
        ASSERT_TRUE(selectComplexComparam(ODBObjectPtr(lazy), target, &manager));
        // The same two complex comparams are expected under each of the three prot stacks: equal
        // names are not merged across folders.
        const std::string inEach = "  CP_SessionTimingOverride\n  CP_UniqueRespIdTable\n";
        EXPECT_EQ(shown.tree, "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN\n" + inEach +
                                  "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_3_DWFTCAN\n" + inEach +
                                  "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN\n" + inEach);
    }
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
}
