// The wizards: what each makes and edits, and the bracket that lets Cancel take everything back.
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"
#include "tests/support/geometry_check.h"
#include "tests/support/kelmot_test_support.h"
#include "tests/support/odx_walk.h"
#include "tests/support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using kelmot::test::PromptScript;

namespace {

// Turns a database string into UTF-8, so that it can be compared with plain literals and is
// readable in a failure message.
std::string u8(const MString& s) { return kelmot::test::utf8(CString(s)); }

// Names the element on the page and finishes (one step), or cancels after naming it.
std::function<int(CDialog&)> nameAnd(const char16_t* shortName, int result) {
    // Both values are captured by copy, as the script runs the function later, inside DoModal. The
    // name is only a pointer, so callers pass literals.
    return [shortName, result](CDialog& d) {
        d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, shortName);
        // For a cancelled run the command sent is ID_WIZNEXT, never Finish; the IDCANCEL returned
        // below is what ends the wizard.
        d.SendMessage(WM_COMMAND, result == IDCANCEL ? ID_WIZNEXT : ID_WIZFINISH, 0);
        return result;
    };
}

struct Wizards : ::testing::Test {
    // The database is created anew for each test, so undo counts and elements of one test cannot
    // reach another. Members are initialised in the order written, and root needs db.
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    ~Wizards() override { db->release(); }

    // A container without layers, then one with two protocols and a base variant.
    OmxDiagLayerContainerPtr empty, dlc;
    OmxProtocolPtr protocol;
    OmxBaseVariantPtr base;
    void layers() {
        // The container without layers comes first on purpose: a wizard that simply took the first
        // container would end up here and fail the tests.
        empty = root->appendDiagLayerContainers();
        empty->setShortName(u"EMPTY");
        dlc = root->appendDiagLayerContainers();
        dlc->setShortName(u"DLC");
        protocol = dlc->appendProtocols();
        protocol->setShortName(u"UDS");
        protocol->setOdxId(u"DLC.UDS");
        // A second protocol, after UDS, shows that the wizards refer to the first one.
        dlc->appendProtocols()->setShortName(u"KWP");
        base = dlc->appendBaseVariants();
        base->setShortName(u"BV");
        base->setOdxId(u"DLC.BV");
        // The base variant refers to UDS as its parent, the way the wizards are expected to link
        // what they make.
        base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.object());
        // Closes the preparation as a step of its own, so undoing a wizard later does not take the
        // layers with it.
        db->commit(true);
    }
};

TEST_F(Wizards, ElementWizardsTakeTheirArgumentsAndEditTheirElement) {
    layers();
    OmxDiagServicePtr service(base->appendDiagComms(eOmxClass_DiagService).object());
    OmxRequestPtr request = base->appendRequests();
    OmxUnitPtr unit = base->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits();
    OmxDtcDopPtr dtcDop = base->getDiagDataDictionarySpec()->appendDtcDops();
    db->commit(true);
    CWizardService s(u"Service Wizard", nullptr, base.get(), service.get(), 1, nullptr, 0, nullptr, nullptr, nullptr);
    CWizardMessage m(u"Request Wizard", nullptr, base.get(), request.get(), nullptr, 0, nullptr, nullptr, nullptr);
    CWizardUnit u(u"Unit Wizard", nullptr, base.get(), nullptr, unit.get(), 0, nullptr, nullptr, nullptr);
    CWizardDTC t(u"Dtc-Dop Wizard", base.get(), dtcDop.get(), nullptr, 0, nullptr, nullptr, nullptr);
    // The wizards have different constructors but share one base class, through which the loop
    // checks element, layer, title and renaming alike.
    struct Case { CPellacorWizard* wizard; ODBObject* element; const char* title; };
    for (const Case& c : {Case{&s, service.object(), "Service Wizard"}, Case{&m, request.object(), "Request Wizard"},
                          Case{&u, unit.object(), "Unit Wizard"}, Case{&t, dtcDop.object(), "Dtc-Dop Wizard"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.wizard->getElement(), c.element);
        EXPECT_EQ(c.wizard->getLayer(), base.object());
        PromptScript script;
        // The title can be read only while the dialog is open, so it is checked inside the script
        // before the page is named and finished.
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            CString title;
            d.GetWindowText(title);
            EXPECT_EQ(kelmot::test::utf8(title), c.title);
            return nameAnd(u"NAMED", static_cast<int>(ID_WIZFINISH))(d);
        });
        EXPECT_EQ(c.wizard->DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
        EXPECT_EQ(u8(c.element->getShortName()), "NAMED");
    }
}

TEST_F(Wizards, DopWizardWithoutObjectMakesADopInTheLayerThatCancelTakesBack) {
    layers();
    // Finish runs first and Cancel second, in the same database. The cancelled pass therefore has
    // to find exactly one DOP, the one the first pass left.
    for (int result : {static_cast<int>(ID_WIZFINISH), IDCANCEL}) {
        SCOPED_TRACE(result);
        // Made before the wizard, so the undo count it remembers lies before anything the wizard
        // does.
        CWizardBracket bracket(db);
        CWizardDOP wizard(u"Dop Wizard", nullptr, base.get(), nullptr, 0, nullptr, nullptr, nullptr);
        // Without an object the constructor makes nothing yet; the new DOP is there only once the
        // wizard runs.
        EXPECT_EQ(wizard.getElement(), nullptr);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, nameAnd(u"DOP_NEW", result));
        EXPECT_EQ(bracket.run(wizard), result != IDCANCEL);
        OmxDiagDataDictionarySpecPtr dictionary = base->getDiagDataDictionarySpec();
        if (result == IDCANCEL) {
            // Back to the count from before the wizard: no step of the cancelled run may stay on
            // the undo list.
            EXPECT_EQ(db->getUndoCount(), bracket.undoCountBefore());
            EXPECT_EQ(dictionary ? dictionary->getDataObjectPropsCount() : 0u, 1u);   // the finished one
        } else {
            ASSERT_TRUE(dictionary);
            ASSERT_EQ(dictionary->getDataObjectPropsCount(), 1u);
            EXPECT_EQ(dictionary->getDataObjectProps(0).object(), wizard.getElement());
            EXPECT_EQ(u8(dictionary->getDataObjectProps(0)->getShortName()), "DOP_NEW");
        }
    }
}

TEST_F(Wizards, VariantWizardsPlaceTheirVariantBesideTheFirstLayerOfTheKind) {
    layers();
    {
        // No layer or container is passed, so the wizard has to search from the root. It passes
        // over EMPTY and settles on DLC, which has a protocol.
        CWizardBaseVariant wizard(root.get(), nullptr, nullptr, nullptr, nullptr, u"Variant Wizard", nullptr, 0);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, nameAnd(u"BV_NEW", static_cast<int>(ID_WIZFINISH)));
        wizard.DoModal();
        EXPECT_EQ(wizard.GetDiagLayerContainer(), dlc);
        OmxBaseVariantPtr made = wizard.GetBaseVariant();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getParent(), dlc.object());
        EXPECT_EQ(u8(made->getShortName()), "BV_NEW");
        ASSERT_EQ(made->getParentRefsCount(), 1u);
        EXPECT_EQ(made->getParentRefs(0)->getClassId(), eOmxClass_ProtocolParentRef);
        // The parent is UDS, the first of the two protocols in the container.
        EXPECT_EQ(made->getParentRefs(0)->getTargetTarget().get(), protocol.object());
    }
    OmxEcuVariantPtr first;
    {
        // By now DLC holds two base variants, BV and BV_NEW. The new ECU variant has to take the
        // first as its parent.
        CWizardEcuVariant wizard(root.get(), nullptr, nullptr, nullptr, nullptr, nullptr, u"Variant Wizard", nullptr, 0);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, nameAnd(u"EV_ONE", static_cast<int>(ID_WIZFINISH)));
        wizard.DoModal();
        first = wizard.GetEcuVariant();
        ASSERT_TRUE(first);
        EXPECT_EQ(wizard.GetDiagLayerContainer(), dlc);
        ASSERT_EQ(first->getParentRefsCount(), 1u);
        EXPECT_EQ(first->getParentRefs(0)->getClassId(), eOmxClass_BaseVariantParentRef);
        EXPECT_EQ(first->getParentRefs(0)->getTargetTarget().get(), base.object());
    }
    // From an existing variant: its container and its parents, whatever else the database holds.
    OmxDiagLayerContainerPtr other = root->appendDiagLayerContainers();
    // Nothing in this container would be chosen by a search from the root, which stops at DLC.
    // Finding the new variant here proves that the existing one decided the place.
    OmxBaseVariantPtr otherBase = other->appendBaseVariants();
    otherBase->setOdxId(u"OTHER.BV");
    OmxEcuVariantPtr existing = other->appendEcuVariants();
    // Two references of different classes, one of them into another container: the checks below
    // expect both on the new variant, with the same classes, targets and order.
    existing->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(otherBase.object());
    existing->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.object());
    db->commit(true);
    CWizardEcuVariantFromExisting wizard(root.get(), nullptr, nullptr, existing.get(), nullptr, nullptr, nullptr,
                                         u"Variant Wizard", nullptr, 0);
    PromptScript script;
    script.dialog(IDD_PELLACOR_WIZARD, nameAnd(u"EV_TWO", static_cast<int>(ID_WIZFINISH)));
    wizard.DoModal();
    OmxEcuVariantPtr made = wizard.GetEcuVariant();
    ASSERT_TRUE(made);
    // A variant of its own, not the existing one renamed.
    EXPECT_NE(made, existing);
    EXPECT_EQ(wizard.GetDiagLayerContainer(), other);
    EXPECT_EQ(made->getParent(), other.object());
    ASSERT_EQ(made->getParentRefsCount(), 2u);
    EXPECT_EQ(made->getParentRefs(0)->getTargetTarget().get(), otherBase.object());
    EXPECT_EQ(made->getParentRefs(1)->getClassId(), eOmxClass_ProtocolParentRef);
    EXPECT_EQ(made->getParentRefs(1)->getTargetTarget().get(), protocol.object());
}

TEST_F(Wizards, VariantWizardWithoutAFittingContainerMakesNothing) {
    // A new base variant needs a protocol as its parent, so a container holding only a base
    // variant does not fit.
    root->appendDiagLayerContainers()->appendBaseVariants();   // a base variant, no protocol
    db->commit(true);
    const uint32_t before = db->getUndoCount();
    CWizardBaseVariant wizard(root.get(), nullptr, nullptr, nullptr, nullptr, u"Variant Wizard", nullptr, 0);
    PromptScript script;
    script.dialog(IDD_PELLACOR_WIZARD, nameAnd(u"X", static_cast<int>(ID_WIZFINISH)));
    wizard.DoModal();
    EXPECT_FALSE(wizard.GetDiagLayerContainer());
    EXPECT_FALSE(wizard.GetBaseVariant());
    // Making nothing includes leaving no empty step behind for the author to undo.
    EXPECT_EQ(db->getUndoCount(), before);
}

TEST_F(Wizards, PdxWizardNamesTheCatalogAndAddsAndRemovesAblocks) {
    OmxCatalogPtr catalog = root->appendCatalogs();
    catalog->setShortName(u"CAT");
    // Two ablocks, so the checks can tell which one the removal took and where the added one went.
    catalog->appendAblocks()->setShortName(u"KEEP");
    catalog->appendAblocks()->setShortName(u"GONE");
    db->commit(true);
    CWizardPDX wizard(u"", nullptr, 0, catalog.get(), nullptr, nullptr, nullptr);
    PromptScript script;
    script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(kelmot::test::utf8(title), "PDX Wizard");
        // No entry is selected first. The ablock that goes is GONE, the last of the two, and KEEP
        // stays at index 0.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PELLACOR_REMOVE_ABLOCK, BN_CLICKED), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PELLACOR_ADD_ABLOCK, BN_CLICKED), 0);
        d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"CAT_NEW");
        d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    });
    wizard.DoModal();
    EXPECT_EQ(wizard.getStepCount(), 3);
    EXPECT_EQ(u8(catalog->getShortName()), "CAT_NEW");
    // Two less the one removed plus the one added. The added one comes last, and its update status
    // starts as unchanged.
    ASSERT_EQ(catalog->getAblocksCount(), 2u);
    EXPECT_EQ(u8(catalog->getAblocks(0)->getShortName()), "KEEP");
    EXPECT_EQ(catalog->getAblocks(1)->getUpd(), eOmxUpdStatus_Unchanged);
}

// Every wizard has one page: nothing to go back or on to, so only Finish and Cancel are offered.
TEST_F(Wizards, TheOnePageOffersFinishAndCancelOnly) {
    layers();
    OmxCatalogPtr catalog = root->appendCatalogs();
    db->commit(true);
    CWizardService service(u"Service Wizard", nullptr, base.get(), nullptr, 1, nullptr, 0, nullptr, nullptr, nullptr);
    CWizardBaseVariant variant(root.get(), nullptr, nullptr, nullptr, nullptr, u"Base Variant Wizard", nullptr, 0);
    CWizardPDX pdx(u"", nullptr, 0, catalog.get(), nullptr, nullptr, nullptr);
    // The PDX wizard has a template of its own. The script has to name the template that opens, so
    // each case carries it.
    struct Case { CDialog* wizard; UINT templateId; } cases[] = {
        {&service, IDD_PELLACOR_WIZARD}, {&variant, IDD_PELLACOR_WIZARD}, {&pdx, IDD_PELLACOR_PDX_WIZARD}};
    for (const Case& c : cases) {
        std::string enabled;
        PromptScript script;
        script.dialog(c.templateId, [&](CDialog& d) {
            // One digit per button in the order Back, Next, Finish, Cancel: "0011" means the first
            // two are disabled and the last two enabled.
            for (UINT id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, static_cast<UINT>(IDCANCEL)})
                enabled += d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() ? "1" : "0";
            return IDCANCEL;
        });
        c.wizard->DoModal();
        EXPECT_EQ(enabled, "0011") << c.templateId;
    }
}

TEST_F(Wizards, BracketUndoesEveryStepOfACancelledCommandAndKeepsAFinishedOne) {
    OmxCatalogPtr catalog = root->appendCatalogs();
    catalog->setShortName(u"CAT");
    db->commit(true);
    // One way for a command to end: the result of the dialog, whether the bracket commits the
    // earlier changes before or after the wizard runs, and whether the changes are to stay.
    struct Case { const char* name; int result; CWizardBracket::SecondCommit when; bool kept; };
    const Case cases[] = {
        {"finished", static_cast<int>(ID_WIZFINISH), CWizardBracket::SecondCommit::AfterWizard, true},
        {"cancelled", IDCANCEL, CWizardBracket::SecondCommit::AfterWizard, false},
        {"cancelled, committed before", IDCANCEL, CWizardBracket::SecondCommit::BeforeWizard, false},
        {"failed to open", -1, CWizardBracket::SecondCommit::AfterWizard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A step the author undid: a cancelled command leaves it to redo, and nothing of its own.
        catalog->setShortName(u"UNDONE");
        // Committed and then undone, this change leaves one step to redo, and the catalog is
        // called CAT again.
        db->commit(true);
        db->undo();
        // Counted in each pass, because the ablocks of the finished case stay: the later cases
        // start with four, not none.
        const uint32_t ablocks = catalog->getAblocksCount();
        CWizardBracket bracket(db);
        const uint32_t before = db->getUndoCount();
        EXPECT_EQ(bracket.undoCountBefore(), before);
        // Not committed here. The bracket has to take this change back as well, although it was
        // made outside the wizard.
        catalog->appendAblocks()->setShortName(u"MADE_BEFORE");   // what the command makes first
        CWizardPDX wizard(u"", nullptr, 0, catalog.get(), nullptr, nullptr, nullptr);
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [&](CDialog& d) {
            // Three additions give a cancelled run several changes to take back, not just one.
            for (int i = 0; i < 3; ++i) d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PELLACOR_ADD_ABLOCK, BN_CLICKED), 0);
            return c.result;
        });
        // Only ID_WIZFINISH among these results keeps the changes. A result of -1, a dialog that
        // did not open, is handled like Cancel.
        EXPECT_EQ(bracket.run(wizard, c.when), c.kept);
        EXPECT_EQ(bracket.result(), c.result);
        if (c.kept) {
            // One ablock made before the wizard and three added in it.
            EXPECT_EQ(catalog->getAblocksCount(), ablocks + 4);
            EXPECT_GT(db->getUndoCount(), before);
        } else {
            EXPECT_EQ(catalog->getAblocksCount(), ablocks);
            EXPECT_EQ(db->getUndoCount(), before);
            // Exactly the author's own undone step. A higher count would mean the cancelled
            // command could be brought back with redo.
            ASSERT_EQ(db->getRedoCount(), 1u);
            // Redoing it proves that the step left is the author's. The name is then set back to
            // CAT and committed, so the next pass starts as this one did.
            db->redo();
            EXPECT_EQ(u8(catalog->getShortName()), "UNDONE");
            catalog->setShortName(u"CAT");
            db->commit(true);
        }
    }
}

// The author's pick of that value in a combo of the DOP wizard.
void choose(CWizardDOP& w, CComboBox& combo, UINT id, int value) {
    // Entries are found by their item data, not by position or text, since the list of physical
    // types changes with the category. If no entry has the value, the selection stays as it was.
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value) combo.SetCurSel(i);
    // SetCurSel sends no notification, so the page would not learn of the pick. The message a
    // user's choice would cause is sent by hand.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

// The DOP wizard asks for the category, the physical type and the bit length: the physical type
// follows the category until the author chooses one, a bit length the coded type cannot have is
// refused with a message, and Finish writes the page as one step.
TEST_F(Wizards, DopWizardAsksForTheTyping) {
    layers();
    // Gives the value of the selected entry, or 0 when nothing is selected.
    auto shown = [](const CComboBox& combo) {
        const int i = combo.GetCurSel();
        return i < 0 ? 0 : static_cast<int>(combo.GetItemData(i));
    };
    // One way through the page, with what it shows and what Finish writes. Where no bit length is
    // typed, the expected 8 is the one the DOP starts with.
    const struct {
        const char* what;
        int given;          // the category of the DOP given, 0: the wizard makes it
        int category;       // chosen on the page, 0: none
        int physical;       // chosen before the category, 0: none
        const char16_t* bits;
        int shownPhysical;  // what the page shows before Finish
        uint32_t bitLength;
    } cases[] = {
        {"New DOP, TEXTTABLE chosen", 0, eOmxCompuCategory_Texttable, 0, u"16", eOmxPhysicalDataType_AUnicode2string, 16},
        {"a TEXTTABLE DOP given", eOmxCompuCategory_Texttable, 0, 0, nullptr, eOmxPhysicalDataType_AUnicode2string, 8},
        {"A_INT32 chosen, then LINEAR", 0, eOmxCompuCategory_Linear, eOmxPhysicalDataType_AInt32, nullptr,
         eOmxPhysicalDataType_AInt32, 8},
        {"TEXTTABLE, then IDENTICAL again", 0, eOmxCompuCategory_Identical, 0, u"32", eOmxPhysicalDataType_AUint32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OmxDataObjectPropPtr given;
        if (c.given) {
            given = base->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
            given->getCompuMethod()->setCategory(c.given);
            // Committed before the bracket is made, so the given DOP does not count towards the
            // single step checked at the end.
            db->commit(true);
        }
        CWizardBracket bracket(db);
        CWizardDOP wizard(u"Dop Wizard", nullptr, base.get(), given.get(), 0, nullptr, nullptr, nullptr);
        int shownPhysical = -1;
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            // The cast gives access to the wizard's own controls. Being a cast to a reference, it
            // throws if another dialog has opened.
            auto& w = dynamic_cast<CWizardDOP&>(d);
            w.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"DOP_TYPED");
            // The physical type is chosen before the category, to show that a type the author
            // picked survives the change: A_INT32 stays when LINEAR follows.
            if (c.physical) choose(w, w.m_physicalType, IDC_PELLACOR_PHYSICAL_TYPE, c.physical);
            // Goes to TEXTTABLE first, so that choosing IDENTICAL is a real change. The physical
            // type has to come back from A_UNICODE2STRING to A_UINT32.
            if (c.category == eOmxCompuCategory_Identical)
                choose(w, w.m_category, IDC_PELLACOR_CATEGORY, eOmxCompuCategory_Texttable);
            if (c.category) choose(w, w.m_category, IDC_PELLACOR_CATEGORY, c.category);
            if (c.bits) w.m_bitLength.SetWindowText(c.bits);
            // Read before Finish, as the controls are the wizard's and the check is about what the
            // author sees.
            shownPhysical = shown(w.m_physicalType);
            // The page shows its choices whole, the longest data type among them.
            kelmot::test::pump();
            std::string cut;
            // The names are gathered into one string, so a failure lists every control that is cut
            // off.
            for (const std::string& f : kelmot::test::cutControls(&w)) cut += f + "\n";
            EXPECT_EQ(cut, "");
            if (shownPhysical == eOmxPhysicalDataType_AUnicode2string) kelmot::test::captureWindow(&w, "dop_wizard_unicode.png");
            w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        ASSERT_TRUE(bracket.run(wizard));
        EXPECT_EQ(shownPhysical, c.shownPhysical);
        OmxDataObjectPropPtr dop(wizard.getElement());
        ASSERT_TRUE(dop);
        EXPECT_EQ(u8(dop->getShortName()), "DOP_TYPED");
        // Where nothing was chosen on the page, the category of the given DOP must have stayed.
        EXPECT_EQ(static_cast<int>(dop->getCompuMethod()->getCategory()), c.category ? c.category : c.given);
        EXPECT_EQ(static_cast<int>(dop->getPhysicalType()->getBaseDataType()), c.shownPhysical);
        EXPECT_EQ(dop->getDiagCodedType()->getBitLength(), c.bitLength);
        // Name, types and bit length are written together, so one undo takes back the whole page.
        EXPECT_EQ(db->getUndoCount(), bracket.undoCountBefore() + 1) << "the page is one step";
    }

    // 1844674407 bits of an A_UINT32 are refused and the wizard stays open; 12 then finish.
    CWizardBracket bracket(db);
    CWizardDOP wizard(u"Dop Wizard", nullptr, base.get(), nullptr, 0, nullptr, nullptr, nullptr);
    PromptScript script;
    // Turns false only when the script gets past the refused Finish, which shows that the page was
    // still running then.
    bool ended = true;
    script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
        auto& w = dynamic_cast<CWizardDOP&>(d);
        w.m_bitLength.SetWindowText(u"1844674407");
        w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        ended = false;
        OmxDataObjectPropPtr dop(w.getElement());
        // The refused length was not written: the DOP still has its 8 bits.
        EXPECT_EQ(dop->getDiagCodedType()->getBitLength(), 8u);
        w.m_bitLength.SetWindowText(u"12");
        w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    });
    // The message appears while the dialog's script is running. With nothing remaining afterwards,
    // it is certain that it was shown.
    script.messageBox(u"The bit length of A_UINT32 must be 1 to 32.", IDOK);
    ASSERT_TRUE(bracket.run(wizard));
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_FALSE(ended);
    EXPECT_EQ(OmxDataObjectPropPtr(wizard.getElement())->getDiagCodedType()->getBitLength(), 12u);
}

// The physical types the DOP wizard offers are those the category chosen takes, and Finish leaves
// a pair of types the category allows: IDENTICAL on a byte field makes the coded type one too.
TEST_F(Wizards, DopWizardOffersWhatTheCategoryTakes) {
    layers();
    // Joins the texts of the list with blanks, so one comparison covers the entries, their number
    // and their order.
    auto offered = [](const CComboBox& combo) {
        std::string s;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString t;
            combo.GetLBText(i, t);
            s += (s.empty() ? "" : " ") + u8(MString(t.GetString()));
        }
        return s;
    };
    const std::string all = "A_INT32 A_UINT32 A_FLOAT32 A_FLOAT64 A_UNICODE2STRING A_BYTEFIELD";
    const std::string numeric = "A_INT32 A_UINT32 A_FLOAT32 A_FLOAT64";
    const struct {
        int category;
        std::string offered;
    } cases[] = {
        {eOmxCompuCategory_Identical, all},       {eOmxCompuCategory_Linear, numeric},
        {eOmxCompuCategory_ScaleLinear, numeric}, {eOmxCompuCategory_Texttable, "A_UNICODE2STRING"},
        {eOmxCompuCategory_Compucode, all},       {eOmxCompuCategory_TabIntp, numeric},
        {eOmxCompuCategory_RatFunc, numeric},     {eOmxCompuCategory_ScaleRatFunc, numeric},
    };
    CWizardBracket bracket(db);
    CWizardDOP wizard(u"Dop Wizard", nullptr, base.get(), nullptr, 0, nullptr, nullptr, nullptr);
    PromptScript script;
    script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
        auto& w = dynamic_cast<CWizardDOP&>(d);
        // All categories are chosen in turn on one open page, so each list has to be filled anew:
        // TEXTTABLE leaves one entry, and COMPUCODE after it needs all six again.
        for (const auto& c : cases) {
            choose(w, w.m_category, IDC_PELLACOR_CATEGORY, c.category);
            EXPECT_EQ(offered(w.m_physicalType), c.offered) << c.category;
            // Refilling the list must not leave it without a selection, even when the type shown
            // before is no longer offered.
            EXPECT_GE(w.m_physicalType.GetCurSel(), 0) << c.category;
        }
        // The last category tried offers numeric types only. Without going back to IDENTICAL there
        // would be no A_BYTEFIELD to choose.
        choose(w, w.m_category, IDC_PELLACOR_CATEGORY, eOmxCompuCategory_Identical);
        choose(w, w.m_physicalType, IDC_PELLACOR_PHYSICAL_TYPE, eOmxPhysicalDataType_ABytefield);
        w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
        return static_cast<int>(ID_WIZFINISH);
    });
    ASSERT_TRUE(bracket.run(wizard));
    OmxDataObjectPropPtr dop(wizard.getElement());
    ASSERT_TRUE(dop);
    EXPECT_EQ(static_cast<int>(dop->getPhysicalType()->getBaseDataType()), eOmxPhysicalDataType_ABytefield);
    // Only the physical type was chosen on the page; the coded type has to follow it.
    EXPECT_EQ(static_cast<int>(dop->getDiagCodedType()->getBaseDataType()), eOmxDataType_ABytefield);
    EXPECT_EQ(db->getUndoCount(), bracket.undoCountBefore() + 1) << "the page is one step";
}

// Lines of the check that are errors.
struct Errors : OdbEventCallback {
    std::string lines;
    void message(int kind, const MString& text) override {
        // Searching backwards from position 0 can match only there, so this asks whether the text
        // begins with "Error". Other messages of the same kind are dropped.
        if (kind == 2 && text.rfind(u"Error", 0) == 0) lines += u8(text) + "\n";
    }
};

// The DOP wizard with nothing but a name and a category chosen, Finish: a DOP that F7 finds
// whole, its export writing the conversion its category needs (a LINEAR one scale of offset 0
// and factor 1, a TEXTTABLE one entry, a TAB-INTP two points), never a bare CATEGORY. A
// COMPUCODE's program is the author's to name: F7 asks for it.
TEST_F(Wizards, DopWizardOfEachCategoryMakesWhatTheCategoryRequires) {
    layers();
    const struct {
        int category;
        const char* name;
        const char* conversion;   // what the export holds of the DOP's COMPU-METHOD, "" none
    } cases[] = {
        {eOmxCompuCategory_Identical, "DOP_IDENTICAL", ""},
        {eOmxCompuCategory_Linear, "DOP_LINEAR",
         "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR></COMPU-RATIONAL-COEFFS>"},
        {eOmxCompuCategory_ScaleLinear, "DOP_SCALE_LINEAR",
         "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR></COMPU-RATIONAL-COEFFS>"},
        {eOmxCompuCategory_Texttable, "DOP_TEXTTABLE", "<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><COMPU-CONST><VT"},
        {eOmxCompuCategory_Compucode, "DOP_COMPUCODE", "<COMPU-INTERNAL-TO-PHYS"},
        {eOmxCompuCategory_TabIntp, "DOP_TAB_INTP",
         "<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><COMPU-CONST><V>0</V></COMPU-CONST></COMPU-SCALE>"
         "<COMPU-SCALE><LOWER-LIMIT>255</LOWER-LIMIT><COMPU-CONST><V>255</V></COMPU-CONST></COMPU-SCALE>"},
        {eOmxCompuCategory_RatFunc, "DOP_RAT_FUNC",
         "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR><COMPU-DENOMINATOR><V>1</V>"},
        {eOmxCompuCategory_ScaleRatFunc, "DOP_SCALE_RAT_FUNC",
         "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR><COMPU-DENOMINATOR><V>1</V>"},
    };
    // Each pass leaves its DOP in the same dictionary, so one check and one export afterwards
    // cover all eight.
    for (const auto& c : cases) {
        CWizardBracket bracket(db);
        CWizardDOP wizard(u"Dop Wizard", nullptr, base.get(), nullptr, 0, nullptr, nullptr, nullptr);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            auto& w = dynamic_cast<CWizardDOP&>(d);
            w.SetDlgItemText(IDC_PELLACOR_SHORTNAME, CString(orvadb::fromUtf8(c.name)));
            choose(w, w.m_category, IDC_PELLACOR_CATEGORY, c.category);
            w.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        ASSERT_TRUE(bracket.run(wizard)) << c.name;
    }
    Errors errors;
    db->setEventCallback(&errors);
    int state = 0;
    checkObject(base->getDiagDataDictionarySpec().object(), true, state, 0, 0, false, false);
    // The callback is an object on this test's stack, so it is taken away as soon as the check is
    // done and before the object ends.
    db->setEventCallback(nullptr);
    // The whole text is compared, so any further error, on any of the other DOPs, fails the test
    // too.
    EXPECT_EQ(errors.lines,
              "Error  106 (E2): Missing required element PROG-CODE <DiagLayerContainer::DLC><BaseVariant::BV>"
              "<DiagDataDictionarySpec::1><DataObjectProp::DOP_COMPUCODE><CompuMethod::1><CompuInternalToPhys::1>\n");

    odxtest::ScratchDir dir;
    odxtest::RequiredWalk walk;
    // An empty answer means that export and walk found nothing to report; otherwise the text
    // appears in the failure.
    ASSERT_EQ(odxtest::exportAndWalk(db, dir.path(), walk), "");
    std::ifstream in(dir / "DLC.odx-d");
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(xml.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks for the complete SHORT-NAME element, so the same name used elsewhere in the export
        // is not taken for the DOP.
        const size_t at = xml.find(std::string("<SHORT-NAME>") + c.name + "</SHORT-NAME>");
        ASSERT_NE(at, std::string::npos);
        // Both searches start at the DOP's name, so they find the first COMPU-METHOD after it,
        // which is its own.
        const size_t from = xml.find("<COMPU-METHOD>", at), to = xml.find("</COMPU-METHOD>", at);
        ASSERT_LT(from, to);
        std::string method = xml.substr(from, to - from);
        // Blanks and line breaks go, so the comparison does not depend on how the export indents.
        // Blanks inside tags go as well, which is why the expected text for TEXTTABLE stops at
        // "<VT", before any attribute.
        method.erase(std::remove_if(method.begin(), method.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
                     method.end());
        if (!*c.conversion) EXPECT_EQ(method.find("COMPU-INTERNAL-TO-PHYS"), std::string::npos) << method;
        else EXPECT_NE(method.find(c.conversion), std::string::npos) << method;
    }
}

}  // namespace
