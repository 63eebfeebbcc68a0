// The "..." entries of data-object, diag-comm, flash and configuration references over their real
// selections: what each shape writes into its holder after OK, nothing after Cancel or without a
// holder, and the installation behind the fields and the panels.
#include "platform/mfc/afxstr.h"
#include "editors/reference/RefSelection.h"
#include "panels/PanelSelectors.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/resources/resource.h"
#include "selection_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;
using namespace kelmot::refselect;

namespace {

// Runs the reference entries through their real selections and checks what ends up in the
// reference holder. The fixture builds one base variant with data objects, a service and a field,
// an ECU variant that inherits it, and a flash with a memory and a connector. A test prepares the
// holder, scripts the user's action, calls the entry and compares the holder's state as a string.
// The last test goes through the installed function tables instead and checks only that a dialog
// opens.
struct SelectionEntries : SelectionDb {
    OmxDiagLayerPtr bv;
    ODBObjectPtr d1, d2, s1, e1, param, service, field, info, row;
    OmxFlashPtr flash;
    OmxEcuMemPtr mem;
    ODBObjectPtr connector;

    void SetUp() override {
        SelectionDb::SetUp();
        bv = layer(container(u"C"), eOmxClass_BaseVariant, u"BV");
        // EV is placed in BV's container, reached through BV's parent, and inherits BV. With EV as
        // the current layer, objects are still found under "BV/..." in the trees.
        OmxDiagLayerPtr ev = layer(OmxDiagLayerContainerPtr(ODBObjectPtr(bv.object()->getParent())), eOmxClass_EcuVariant, u"EV");
        parentRef(ev, bv);
        OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
        d1 = named(dds->appendDataObjectProps(), u"D1");
        d2 = named(dds->appendDataObjectProps(), u"D2");
        s1 = named(dds->appendStructures(), u"S1");
        e1 = named(dds->appendEnvDataDescs(), u"E1");
        field = named(dds->appendStaticFields(), u"F");
        row = named(dds->appendTables()->appendTableRows(), u"R");
        param = named(bv->appendPosResponses()->appendParams(eOmxClass_ParamValue), u"P");
        service = named(bv->appendDiagComms(eOmxClass_DiagService), u"SV");
        // The diagnostic class decides which element may offer this service: it appears for
        // DynDefMessageRef and not for ReadDynDefMessageRef.
        OmxDiagCommPtr(service)->setDiagnosticClass(eOmxDiagClassType_DynDefMessage);
        info = ODBObjectPtr(OmxEcuVariantPtr(ODBObjectPtr(ev))->getOrCreateDynDefinedSpec()->appendDynIdDefModeInfos());
        flash = root->appendFlashs();
        name(flash.object(), u"FL");
        mem = flash->appendEcuMems();
        name(mem.object(), u"MEM");
        connector = named(flash->appendEcuMemConnectors(), u"CON");
        // Layer and flash are set last, once their contents exist. They are the starting points
        // for selections whose context does not lead to the objects by itself.
        manager.setCurrentDiagLayer(ev);
        manager.setCurrentFlash(flash);
    }
    void TearDown() override {
        // The manager gives up its current layer and flash before the fixture drops its own
        // pointers.
        manager.setCurrentDiagLayer(OmxDiagLayerPtr());
        manager.setCurrentFlash(OmxFlashPtr());
        bv = OmxDiagLayerPtr();
        d1 = d2 = s1 = e1 = param = service = field = info = row = connector = ODBObjectPtr();
        flash = OmxFlashPtr();
        mem = OmxEcuMemPtr();
        // These tables outlive a test. Assigning empty ones removes what installReferenceSelection
        // put in, so the next test does not start with it.
        refSelection() = RefSelection();
        panelSelectors() = PanelSelectors();
        SelectionDb::TearDown();
    }
};

}  // namespace

TEST_F(SelectionEntries, EachEntryWritesItsHolder) {
    using Holder = std::function<ODBReferencePtr()>;
    using Before = std::function<void(ODBReference*)>;
    auto snref = [](const char16_t* t) -> Before { return [t](ODBReference* r) { r->setSnRef(t); }; };
    auto linkTo = [](ODBObject* o) -> Before { return [o](ODBReference* r) { r->setTarget(o); }; };
    const Before none = [](ODBReference*) {};
    // Returns a function instead of the reference itself, so the holder is looked up only when its
    // case runs. The object pointer is captured by copy and stays valid after ref returns.
    auto ref = [](ODBObjectPtr o, const char* member) -> Holder {
        return [o, member] { return orvadb::getReference(o.get(), o->getClassMeta()->member(member)); };
    };
    // The expected state is written as kind and name: "128:D2" is a link to D2, "32:NEW" the short
    // name NEW, and "0:" an empty reference. The result is stored separately because Cancel must
    // return false and also leave the earlier state.
    struct Case {
        const char* what;
        const char16_t* entry;
        ODBObject* context;
        Holder holder;
        const char16_t* element;
        Before before;
        UserAct act;
        bool result;
        std::string after;
    };
    // Confirming a link with only the layer "BV" selected clears the reference, because a layer is
    // no data object. An action without a path confirms what the dialog opened with.
    const Case cases[] = {
        // A new target replaces an SNREF: no old text after it.
        {"link over a name", u"editDopBaseRef", param.get(), ref(param, "DopRef"), u"DopRef", snref(u"D1"),
         {"BV/D2", IDC_REF_ODXLINK}, true, "128:D2"},
        {"name typed over a link", u"editDopBaseRef", param.get(), ref(param, "DopRef"), u"DopRef", linkTo(d1.get()),
         {"", IDC_REF_SNREF, "NEW"}, true, "32:NEW"},
        {"SNREF confirmed as it was", u"editDopBaseRef", param.get(), ref(param, "DopRef"), u"DopRef", snref(u"D1"),
         {}, true, "32:D1"},
        {"cancelled", u"editDopBaseRef", param.get(), ref(param, "DopRef"), u"DopRef", snref(u"D1"),
         {"BV/D2", IDC_REF_ODXLINK, nullptr, false}, false, "32:D1"},
        {"link cleared", u"editDataObjectPropRef", row.get(), ref(row, "DataObjectPropRef"), u"DataObjectPropRef",
         linkTo(d1.get()), {"BV", IDC_REF_ODXLINK}, true, "0:"},
        {"structure by name", u"editBasicStructureOrEnvDataDescRef", field.get(), ref(field, "BasicStructureRef"),
         u"BaseStructureRef", none, {"BV/S1", IDC_REF_SNREF}, true, "32:S1"},
        {"pass-through keeps the link", u"editEcuMemRef", connector.get(), ref(connector, "EcuMemRef"), u"EcuMemRef",
         none, {"FL/MEM"}, true, "128:MEM"},
        // The element name picks the services of its diagnostic class.
        {"message service by element", u"editDynDefMessageRef", info.get(), ref(info, "DynDefMessageRef"),
         u"DynDefMessageRef", none, {"BV/SV", IDC_REF_ODXLINK}, true, "128:SV"},
        {"other element: none offered", u"editDynDefMessageRef", info.get(), ref(info, "ReadDynDefMessageRef"),
         u"ReadDynDefMessageRef", none, {"", 0, nullptr, false}, false, "0:"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ODBReferencePtr holder = k.holder();
        // Several cases use the same DopRef of the one parameter. Emptying it first keeps the
        // result of one case from becoming the start of the next; only then does before set the
        // wanted state.
        holder->setTarget(nullptr);
        k.before(holder.get());
        PromptScript script;
        Opened shown;
        expect(script, shown, k.act);
        EXPECT_EQ(editReferenceByName(k.entry, ODBObjectPtr(k.context), holder.get(), &manager, k.element), k.result);
        EXPECT_EQ(referenceState(holder.get()), k.after);
    }
    // A field names a structure or a description: the chosen one goes to the reference of its
    // kind, the other is cleared.
    OmxFieldPtr f(field);
    // The field starts with a link to S1, so the first round has something to clear when E1 is
    // chosen.
    f->getBasicStructureRef()->setTarget(s1.get());
    for (const char* pick : {"BV/E1", "BV/S1"}) {
        PromptScript script;
        Opened shown;
        expect(script, shown, {pick, IDC_REF_ODXLINK});
        // The holder passed in is whichever reference is in use. Round one passes the structure
        // reference and picks E1. That empties it, so round two finds kind 0, passes the
        // description reference and picks S1, which moves the link back.
        ODBReferencePtr holder = f->getBasicStructureRef()->getKind() ? f->getBasicStructureRef() : f->getEnvDataDescRef();
        ASSERT_TRUE(editReferenceByName(u"editBasicStructureOrEnvDataDescRef", field, holder.get(), &manager,
                                        u"BaseStructureRef"));
        const bool desc = std::string(pick) == "BV/E1";
        EXPECT_EQ(referenceState(f->getBasicStructureRef().get()), desc ? "0:" : "128:S1");
        EXPECT_EQ(referenceState(f->getEnvDataDescRef().get()), desc ? "128:E1" : "0:");
    }
    // Without a holder nothing opens.
    PromptScript script;
    // No answer is queued, so a dialog opened by any of these entries would show up in the log.
    for (const char16_t* entry : {u"editBasicStructureOrEnvDataDescRef", u"editDataObjectPropRef", u"editDataRecordRef",
                                  u"editDiagCommRef", u"editDynDefMessageRef", u"editDopBaseRef", u"editEcuMemRef",
                                  u"editIdentRef"})
        EXPECT_FALSE(editReferenceByName(entry, param, nullptr, &manager, u"X"));
    EXPECT_TRUE(script.log().empty());
}

TEST_F(SelectionEntries, IdentAndDataRecordEntriesWriteShortNames) {
    OmxEcuMemConnectorPtr con(connector);
    OmxIdentDescPtr desc = con->appendIdentDescs();
    OmxDatablockPtr block = mem->getOrCreateMem()->appendDatablocks();
    name(ODBObjectPtr(block->appendOwnIdents()).get(), u"OWN");
    ODBReferencePtr identRef = desc->getIdentIfRef();
    // The reference starts with a name that matches no ident, so "32:OWN" proves that the choice
    // replaced it.
    identRef->setSnRef(u"old");
    {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"MEM/OWN"});
        ASSERT_TRUE(editIdentRef(ODBObjectPtr(desc), nullptr, identRef.get(), &manager, u"IdentIfRef"));
        EXPECT_EQ(shown.tree, "MEM\n  OWN\n");
        EXPECT_EQ(referenceState(identRef.get()), "32:OWN");
    }
    OmxConfigRecordPtr record = root->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords();
    name(ODBObjectPtr(record->appendDataRecords()).get(), u"DR");
    // The record is made the manager's selected element before the entry runs, and deselected at
    // the end so that the manager does not keep it beyond this test.
    manager.selectElement(record.object(), false);
    ODBReferencePtr recordRef = record->getDefaultDataRecordRef();
    PromptScript script;
    Opened shown;
    // DR exists but is not picked. Typed text alone is enough and is stored as a short name,
    // without having to match a record.
    expect(script, shown, {"", 0, "typed"});
    ASSERT_TRUE(editDataRecordRef(ODBObjectPtr(record), nullptr, recordRef.get(), &manager, u"DefaultDataRecordRef"));
    EXPECT_EQ(referenceState(recordRef.get()), "32:typed");
    manager.selectElement(nullptr, false);
}

TEST_F(SelectionEntries, InstalledBehindTheFieldsAndThePanels) {
    installReferenceSelection();
    ODBReferencePtr dopRef = OmxParamPtr(param)->getDopRef();
    // Combines two checks: the call must return false because the dialog is cancelled, and the
    // returned flag tells whether the dialog opened at all. Without the flag, a table entry that
    // was never installed could pass as a cancelled one.
    auto opens = [&](const std::function<bool()>& call) {
        PromptScript script;
        bool opened = false;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog&) {
            opened = true;
            return IDCANCEL;
        });
        EXPECT_FALSE(call());
        return opened;
    };
    EXPECT_TRUE(opens([&] { return editReferenceEntry(u"editDopBaseRef", param.get(), dopRef.get(), &manager, u"DopRef"); }));
    {
        // A diag comm needs a holder's element of its kinds: refused without a dialog.
        PromptScript script;
        EXPECT_FALSE(editReferenceEntry(u"editDiagCommRef", nullptr, dopRef.get(), &manager, u"DiagCommRef"));
        EXPECT_TRUE(script.log().empty());
    }
    // The comparam sits in a new subset, giving the selection a context of its own kind; this call
    // goes through the fields' table, the callSelect functions below through the panels'.
    ODBObjectPtr comparam(root->appendComparamSubsets()->appendComparams());
    EXPECT_TRUE(opens([&] {
        ODBObjectPtr dop;
        return refSelection().selectComparamDataObjectProp(comparam.get(), dop, &manager);
    }));
    ODBObjectPtr session(mem->getOrCreateMem()->appendSessions());
    EXPECT_TRUE(opens([&] {
        ODBObjectPtr block;
        return callSelectDatablock(session.get(), block, &manager);
    }));
    EXPECT_TRUE(opens([&] {
        // A null context is no reason to refuse here: the panel's selection for new data still
        // opens its dialog.
        OmxBaseComparamPtr target;
        return callSelectComparamForNewData(ODBObjectPtr(), target, &manager);
    }));
    // The arrays stay empty. The two selections that take them must open a dialog even with no
    // variants or layers to offer.
    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
    CArray<OmxDiagLayerPtr, OmxDiagLayerPtr> layers;
    CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr> shareds;
    EXPECT_TRUE(opens([&] {
        OmxDiagCommPtr target;
        return callSelectSingleEcuJobOrDiagService(ODBObjectPtr(), target, variants, layers, true);
    }));
    EXPECT_TRUE(opens([&] {
        OmxDiagVariablePtr target;
        return callSelectDiagVariable(ODBObjectPtr(), target, variants, shareds);
    }));
    // The logical link page's gateway and ECU-proxy selections.
    EXPECT_TRUE(opens([&] {
        OmxLogicalLinkPtr target;
        return callSelectLogicalLink(nullptr, target, &manager);
    }));
    EXPECT_TRUE(opens([&] {
        OmxInfoComponentPtr target;
        return callSelectInfoComponent(nullptr, target, &manager);
    }));
}
