// The protocol of a reference (by link, or by short name for a comparam reference), the prot
// stacks of the protocols' comparam specs, the protocol of a new PROTOCOL-SNREF, and the file of
// an A-block chosen in the selection dialog as the file field's "..." runs it.
#include "editors/reference/OdxFileRef.h"
#include "platform/orvadb/file_proxy.h"
#include "refselect/resources/resource.h"
#include "refselect/select/LibraryProtocolSelections.h"
#include "refselect/select/ProtStackSelections.h"
#include "selector_fixture.h"

using namespace rstest;
using namespace kelmot::refselect;
using kelmot::test::PromptScript;

namespace {

// Drives the selection dialogs for protocols, prot stacks and an A-block's file through scripted
// answers, and checks what was shown and what was written back. A test queues an answer in a
// PromptScript, calls the selection function, then examines the Shown record, the target and the
// text. The answer has to be queued first because the dialog runs inside the call. One fixture
// builds three protocols with two comparam specs and a base variant; the other builds two
// documents and a file that editOdxFileRef links to a document, to an external path or to nothing.
struct Protocols : SelectorDb {
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr p1, p2, p3, bv;
    OmxComparamSpecPtr shared, own;
    ODBObjectPtr comparamRef, service;
    void SetUp() override {
        SelectorDb::SetUp();
        c = root->appendDiagLayerContainers();
        c.object()->setShortName(u"C");
        p1 = layer(c, eOmxClass_Protocol, u"P1");
        p2 = layer(c, eOmxClass_Protocol, u"P2");
        p3 = layer(c, eOmxClass_Protocol, u"P3");
        bv = layer(c, eOmxClass_BaseVariant, u"BV");
        // BV gets P1 and P2 as parents but not P3. A context inside BV therefore offers two
        // protocols where a logical link offers three, so the tests can tell the two ways of
        // collecting apart.
        parentRef(bv, p1);
        parentRef(bv, p2);
        shared = root->appendComparamSpecs();
        own = root->appendComparamSpecs();
        for (auto [spec, name] : {std::pair{shared, u"CPS"}, std::pair{own, u"OWN"}}) {
            OmxComparamSpecPtr(spec).object()->setShortName(name);
            // The ID is the short name plus ".ID", so the specs become "CPS.ID" and "OWN.ID" and
            // stay distinct.
            orvadb::setText(spec.object(), spec.object()->getClassMeta()->odxId, MString(name) + u".ID");
        }
        // PS_A is created in both specs on purpose: a stack's short name alone does not identify
        // it, and the tests below depend on that ambiguity.
        shared->appendProtStacks()->setShortName(u"PS_A");
        shared->appendProtStacks()->setShortName(u"PS_B");
        own->appendProtStacks()->setShortName(u"PS_A");
        // P1 and P2 point to the same spec, so a walk over the protocols reaches its stacks twice.
        // The expected trees still show them once.
        for (const OmxDiagLayerPtr& p : {p1, p2}) OmxProtocolPtr(p.object())->setComparamSpecRefTarget(shared.object());
        OmxProtocolPtr(p3.object())->setComparamSpecRefTarget(own.object());
        // The reference is created as a child of BV through the ComparamRefs member. Its place
        // under BV is what leads a selection from this context to BV's parent protocols.
        comparamRef = orvadb::createObject(bv.object(), bv.object()->getClassMeta()->member("ComparamRefs"),
                                           eOmxClass_ComparamRef);
        service = ODBObjectPtr(bv->appendDiagComms(eOmxClass_DiagService));
        manager.setCurrentDiagLayer(bv);
    }
    // The fixture lets go of its own object pointers before the base class tears down, so none of
    // these members still holds a database object at that point. A new pointer member has to be
    // reset here too.
    void TearDown() override {
        c = OmxDiagLayerContainerPtr();
        p1 = p2 = p3 = bv = OmxDiagLayerPtr();
        shared = own = OmxComparamSpecPtr();
        comparamRef = service = ODBObjectPtr();
        SelectorDb::TearDown();
    }
};

// A missing object becomes the string "null", so the case tables can state "nothing chosen" as an
// ordinary expected value.
std::string nameOf(const ODBObject* o) { return o ? u8(o->getShortName()) : "null"; }

}  // namespace

// Each case gives the incoming target and name, then the expected preselection and the values
// after OK. The logical link expects mode 128, the comparam reference cases mode 32. A null act
// confirms the dialog as it opened, so the preselected protocol is also the chosen one.
TEST_F(Protocols, ProtocolsByLinkOrByShortName) {
    OmxLogicalLinkPtr link = root->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    struct Case {
        const char* name;
        ODBObjectPtr context;
        ODBObject* current;
        const char16_t* text;
        std::function<void(CDialog&)> act;
        const char* tree;
        int mode;
        const char* preselected;
        const char* chosen;
        const char* textOut;
    } cases[] = {
        {"a logical link: every protocol", ODBObjectPtr(link), nullptr, u"P3", nullptr,
         "->\n  P1\n  P2\n  P3\n", 128, "->/P3", "P3", "P3"},
        {"a comparam ref: the layer's parent protocols, text edit", comparamRef, nullptr, u"", nullptr,
         "->\n  P1\n  P2\n", 32, "", "null", ""},
        {"a target wins over the name", comparamRef, p1.object(), u"P2", nullptr, nullptr, 32, "->/P1", "P1", "P1"},
        {"a name that matches nothing", comparamRef, nullptr, u"NONE", nullptr, nullptr, 32, "", "null", ""},
        {"typed, nothing chosen", comparamRef, nullptr, u"", [](CDialog& d) { typeReference(d, u"TYPED"); }, nullptr,
         32, "", "null", "TYPED"},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        answer(script, seen, k.act);
        // Target and text are both input and output. With P1 as target and "P2" as text, the
        // dialog opens on P1 and the text comes back as "P1"; the name counts only when no target
        // is given.
        OmxProtocolPtr target(k.current);
        CString text = k.text;
        // A fatal assertion, because the checks after it read values that are only meaningful once
        // the selection was confirmed.
        ASSERT_TRUE(selectProtocol(k.context, target, &manager, text)) << k.name;
        EXPECT_EQ(seen.title, "Select Protocol ") << k.name;
        // A null tree skips this check for cases that are about the preselection or the text and
        // would only repeat a tree already tested.
        if (k.tree) EXPECT_EQ(seen.tree, k.tree) << k.name;
        EXPECT_EQ(seen.mode, k.mode) << k.name;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.chosen) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
    // Without a context the function refuses before any dialog: the script has no answer queued,
    // its log stays empty and the text keeps its value.
    OmxProtocolPtr target;
    CString text = u"kept";
    PromptScript none;
    EXPECT_FALSE(selectProtocol(ODBObjectPtr(), target, &manager, text));
    EXPECT_EQ(u8(text), "kept");
    EXPECT_TRUE(none.log().empty());
}

// From the logical link the walk meets PS_A and PS_B of CPS by way of P1, the same two by way of
// P2, and PS_A of OWN by way of P3. Dropping repeats by object leaves three rows. Dropping them by
// name would leave two and lose a stack the user may want.
TEST_F(Protocols, ProtStacksOnceEachTheLastOfTheNamePreselected) {
    OmxLogicalLinkPtr link = root->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    struct Case {
        const char* name;
        ODBObjectPtr context;
        const char16_t* text;
        std::function<void(CDialog&)> act;
        const char* tree;
        const char* preselected;
        // The text the dialog opens with is kept apart from the text handed back. An incoming
        // "NONE" matches no stack, so the field opens empty and OK returns an empty text in its
        // place.
        const char* shownText;
        const char* chosen;
        const char* textOut;
    } cases[] = {
        // Two protocols share a spec: its stacks once; the last PS_A is P3's own spec's.
        {"a logical link: every protocol", ODBObjectPtr(link), u"PS_A", nullptr, "->\n  PS_A\n  PS_A\n  PS_B\n", "->/PS_A",
         "PS_A", "PS_A", "PS_A"},
        {"a comparam ref: the parent protocols' stacks", comparamRef, u"PS_B", nullptr, "->\n  PS_A\n  PS_B\n", "->/PS_B",
         "PS_B", "PS_B", "PS_B"},
        {"the incoming text is not copied", comparamRef, u"NONE", nullptr, nullptr, "", "", "null", ""},
        {"typed text handed back", comparamRef, u"", [](CDialog& d) { typeReference(d, u"TYPED"); }, nullptr, "", "",
         "null", "TYPED"},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        answer(script, seen, k.act);
        // The target starts empty in every case, so the incoming text alone decides which stack is
        // preselected.
        OmxProtStackPtr target;
        CString text = k.text;
        ASSERT_TRUE(selectProtStack(k.context, target, text, &manager)) << k.name;
        EXPECT_EQ(seen.title, "Select ProtStack ") << k.name;
        EXPECT_EQ(seen.mode, 32) << k.name;
        if (k.tree) EXPECT_EQ(seen.tree, k.tree) << k.name;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        EXPECT_EQ(seen.text, k.shownText) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.chosen) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
    // The last PS_A is the own spec's.
    {
        PromptScript script;
        Shown seen;
        answer(script, seen);
        OmxProtStackPtr target;
        CString text = u"PS_A";
        ASSERT_TRUE(selectProtStack(ODBObjectPtr(link), target, text, &manager));
        // Both candidates are called PS_A, so comparing names would prove nothing. The parent
        // tells them apart: it has to be the spec of P3.
        EXPECT_EQ(target.object()->getParent(), own.object());
    }
    // Cancel writes nothing; a null context is refused.
    PromptScript script;
    Shown seen;
    // Text is typed before the dialog is cancelled, so a function that copied the field back
    // regardless of the result would change "PS_B" to "X" and fail here.
    answer(script, seen, [](CDialog& d) { typeReference(d, u"X"); }, false);
    OmxProtStackPtr target;
    CString text = u"PS_B";
    EXPECT_FALSE(selectProtStack(comparamRef, target, text, &manager));
    EXPECT_EQ(u8(text), "PS_B");
    EXPECT_FALSE(selectProtStack(ODBObjectPtr(), target, text, &manager));
}

// The context is P1 in every case; what varies is the manager's current layer and the list of
// specs. The first list names own twice, yet its PS_A must appear once: one stack from own and two
// from shared give three rows.
TEST_F(Protocols, TheStacksOfTheTickedSpecsOfAProtocol) {
    struct Case {
        const char* name;
        OmxDiagLayerPtr current;
        std::vector<OmxComparamSpecPtr> specs;
        const char* tree;
    } cases[] = {
        {"a layer inheriting protocols: the specs' stacks", bv, {own, shared, own}, "->\n  PS_A\n  PS_A\n  PS_B\n"},
        {"no spec ticked", bv, {}, ""},
        {"a layer without protocols above", layer(c, eOmxClass_EcuSharedData, u"SD"), {own}, "->\n"},
    };
    for (const Case& k : cases) {
        // The current layer has to be set before the call, since it decides whether any stacks are
        // offered. The shared data layer SD has no protocol above it and gets a bare root although
        // a spec is passed.
        manager.setCurrentDiagLayer(k.current);
        PromptScript script;
        Shown seen;
        answer(script, seen);
        OmxProtStackPtr target;
        CString text;
        ASSERT_TRUE(selectProtStackOfProtocol(ODBObjectPtr(p1), target, text, &manager, k.specs)) << k.name;
        if (*k.tree) EXPECT_EQ(seen.tree, k.tree) << k.name;
        // Both sides must agree: the title says "No objects" exactly when the expected tree names
        // no stack. The first case contains "PS", so its title must not say it; the other two
        // must. An empty expected tree is judged by this check alone.
        EXPECT_EQ(seen.title.find("No objects") != std::string::npos, std::string(k.tree).find("PS") == std::string::npos)
            << k.name;
    }
    OmxProtStackPtr target;
    CString text;
    // A spec is passed here, so the refusal can only come from the null context.
    EXPECT_FALSE(selectProtStackOfProtocol(ODBObjectPtr(), target, text, &manager, {shared}));
}

TEST_F(Protocols, AProtocolNotNamedYetForAServiceOrJob) {
    // The service already names P2, so of BV's two parents only P1 is left to offer.
    OmxDiagCommPtr(service)->addProtocolRefsSnRef(u"P2");
    {
        PromptScript script;
        Shown seen;
        answer(script, seen, [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/P1")); });
        // The target goes in as P1 so that the later check proves it is cleared. The result of
        // this selection is the short name only, even though the user picks an object in the tree.
        OmxProtocolPtr target(p1.object());
        CString text = u"P1";
        ASSERT_TRUE(selectProtocolSnRef(service, target, text, &manager));
        EXPECT_EQ(seen.title, "Select protocol SnRef");
        EXPECT_EQ(seen.tree, "BV\n  P1\n");
        // Nothing is preselected although both target and text already say P1.
        EXPECT_EQ(seen.selected, "");
        EXPECT_FALSE(target);
        EXPECT_EQ(u8(text), "P1");
    }
    // The current layer is never offered, also when it is a protocol.
    manager.setCurrentDiagLayer(p3);
    {
        PromptScript script;
        Shown seen;
        answer(script, seen);
        OmxProtocolPtr target;
        CString text;
        // The job belongs to P3, which is also the current layer. It appears only as the root of
        // the tree with no protocol below it, and OK without a choice still returns true.
        ASSERT_TRUE(selectProtocolSnRef(ODBObjectPtr(p3->appendDiagComms(eOmxClass_SingleEcuJob)), target, text, &manager));
        EXPECT_EQ(seen.tree, "P3\n");
    }
    PromptScript none;
    OmxProtocolPtr target;
    CString text;
    // A comparam reference is neither a service nor a job, so the call is refused without opening
    // a dialog.
    EXPECT_FALSE(selectProtocolSnRef(comparamRef, target, text, &manager));
    EXPECT_TRUE(none.log().empty());
}

namespace {

// The A-block's file over the installed selection, as its field's "..." runs it.
struct FileChoice : SelectorDb {
    OmxDiagLayerContainerPtr container;
    OmxComparamSpecPtr comparams;
    OmxFilePtr file;
    void SetUp() override {
        SelectorDb::SetUp();
        container = root->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        container->setOdxId(u"ID.DLC");
        comparams = root->appendComparamSpecs();
        comparams->setShortName(u"CPS");
        comparams->setOdxId(u"ID.CPS");
        // The catalog hangs under the same root as the two documents, but the expected tree leaves
        // it out: only CPS and DLC are offered as targets.
        OmxCatalogPtr catalog = root->appendCatalogs();
        catalog->setShortName(u"PDX");
        file = catalog->appendAblocks()->appendFiles();
        file->setContent(u"DLC.odx-d");
    }
    void TearDown() override {
        container = OmxDiagLayerContainerPtr();
        comparams = OmxComparamSpecPtr();
        file = OmxFilePtr();
        SelectorDb::TearDown();
    }
    // The field's entry function with the dialog answered by act.
    void choose(std::function<void(CDialog&)> act, bool ok = true, Shown* seenOut = nullptr) {
        // The installation is declared first, so it is in place for the whole edit and is
        // destroyed after the script.
        InstalledSelections installed;
        PromptScript script;
        Shown seen;
        answer(script, seen, act, ok);
        editOdxFileRef(file.object(), nullptr, file->getDocumentRef().get(), &manager);
        // The entry's return value is not looked at. An empty script shows instead that the dialog
        // really opened and used up its answer, without which the checks inside act would never
        // run.
        EXPECT_EQ(script.remaining(), 0u);
        if (seenOut) *seenOut = seen;
    }
};

}  // namespace

// The steps build on each other: each dialog opens on what the previous one left in the file, so
// their order matters.
TEST_F(FileChoice, ADocumentAPathOrNothing) {
    // Internal: the documents of the database, the chosen one linked.
    Shown seen;
    choose([](CDialog& d) {
        // While Internal is chosen the path field is locked, and the tree is the only input.
        EXPECT_FALSE(enabled(d, IDC_REF_TEXT));
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "->/CPS"));
    }, true, &seen);
    EXPECT_EQ(seen.title, "Select Reference . . .");
    EXPECT_EQ(seen.mode, 130);
    EXPECT_EQ(seen.radio, 0);
    EXPECT_EQ(seen.tree, "->\n  CPS\n  DLC\n");
    EXPECT_EQ(file->getDocumentRefTarget().get(), comparams.object());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_Internal);
    EXPECT_EQ(u8(file->getStoredPath()), "");

    // External: a document selected before does not count; the typed path does.
    choose([](CDialog& d) {
        EXPECT_EQ(selectedPath(asSelect(d).tree()), "->/CPS");
        // Switching to External disables the tree but leaves CPS selected in it. On OK the radio
        // button decides which input counts, so the old link has to be gone afterwards.
        clickButton(d, IDC_REF_SNREF);
        EXPECT_FALSE(asSelect(d).tree().IsWindowEnabled());
        EXPECT_TRUE(enabled(d, IDC_REF_BROWSE));
        typeReference(d, u"/proj/java/Job.jar");
    });
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_TRUE(isExternalFile(*file));
    EXPECT_EQ(u8(file->getStoredPath()), "/proj/java/Job.jar");

    // A stored external path opens on External with the path; Cancel writes nothing.
    file->setStoredPath(u"/proj/java/Other.jar");
    // The path is emptied and then cancelled, so the stored path survives only if Cancel really
    // skips the write.
    choose([](CDialog& d) { typeReference(d, u""); }, false, &seen);
    EXPECT_EQ(seen.radio, 1);
    EXPECT_EQ(seen.text, "/proj/java/Other.jar");
    EXPECT_EQ(u8(file->getStoredPath()), "/proj/java/Other.jar");

    // Confirmed with Internal and a document: the document and no path.
    choose([](CDialog& d) {
        clickButton(d, IDC_REF_ODXLINK);
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "->/DLC"));
    });
    EXPECT_EQ(file->getDocumentRefTarget().get(), container.object());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_Internal);

    // External with an empty path: the file is linked nowhere.
    choose([](CDialog& d) {
        clickButton(d, IDC_REF_SNREF);
        typeReference(d, u"");
    });
    // An empty path gives the state None rather than an External link to nowhere, and the DLC link
    // from the step before is removed as well.
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
    EXPECT_FALSE(file->getDocumentRefTarget());
}

TEST_F(FileChoice, BrowseFillsThePathAndClearEmptiesTheChoice) {
    {
        // The steps of choose are repeated here because this case needs a second answer in the
        // script, for the file prompt.
        InstalledSelections installed;
        PromptScript script;
        Shown seen;
        answer(script, seen, [](CDialog& d) {
            clickButton(d, IDC_REF_SNREF);
            clickButton(d, IDC_REF_BROWSE);
            EXPECT_EQ(itemText(d, IDC_REF_TEXT), "/data/flash.bin");
        });
        // The file prompt opens from inside the dialog's act, so its answer must be queued before
        // the edit starts, after the dialog's own.
        script.file(AfxPromptKind::FileOpen, {CString(u"/data/flash.bin")});
        editOdxFileRef(file.object(), nullptr, file->getDocumentRef().get(), &manager);
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(u8(file->getStoredPath()), "/data/flash.bin");

    // Clear: Internal without a document unlinks the file.
    file->setDocumentRefTarget(container.object());
    file->setProxyState(eOmxFileLink_Internal);
    choose([](CDialog& d) {
        EXPECT_EQ(selectedPath(asSelect(d).tree()), "->/DLC");
        clickButton(d, IDC_REF_CLEAR);
        // Clear leaves the dialog open. The file is changed only by the OK that follows, not by
        // the button itself.
        EXPECT_TRUE(d.GetSafeHwnd());
    });
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
}

// Takes a picture of the dialog opened on an external path and cancels it. The only check is that
// the capture returned something, so a changed layout does not fail this test.
TEST_F(FileChoice, TheSelectionAsTheAuthorSeesIt) {
    file->setProxyState(eOmxFileLink_External);
    file->setStoredPath(u"C:\\proj\\java\\Job.jar");
    choose([](CDialog& d) {
        kelmot::test::showActive(&d);
        EXPECT_FALSE(kelmot::test::captureWindow(&d, "select_odx_file_ref.png").empty());
    }, false);
}
