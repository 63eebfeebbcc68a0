// The data-object selections: a field's basic structure (the enclosing spec's dictionary by link,
// else the visible layers by link or name), the data object properties of configuration items,
// tables and comparams, and a parameter's DOP narrowed by its type and by a request above it.
#include "refselect/entry/EntryFunctions.h"
#include "refselect/resources/resource.h"
#include "refselect/select/DopSelections.h"
#include "selection_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;
using namespace kelmot::refselect;

namespace {

// BV has a dictionary with the kinds of element the selections tell apart, EV below it has the
// single property DV, and the multiple-ECU-job spec MS has a dictionary of its own. EV is the
// current layer at the start; no spec is made current, so a test that needs MS sets it.
struct Dops : SelectionDb {
    OmxDiagLayerPtr bv, ev;
    OmxDiagDataDictionarySpecPtr dds;
    ODBObjectPtr d1, d2, d3, s1, e1, f1, ep, t1, tb, dv;
    OmxMultipleEcuJobSpecPtr spec;
    ODBObjectPtr specStructure, specDesc, specDop, specField;

    void SetUp() override {
        SelectionDb::SetUp();
        OmxDiagLayerContainerPtr c = container(u"C");
        bv = layer(c, eOmxClass_BaseVariant, u"BV");
        ev = layer(c, eOmxClass_EcuVariant, u"EV");
        parentRef(ev, bv);
        dds = bv->getOrCreateDiagDataDictionarySpec();
        d1 = named(dds->appendDataObjectProps(), u"D1");
        d2 = named(dds->appendDataObjectProps(), u"D2");
        d3 = named(dds->appendDataObjectProps(), u"D3");
        // D1 is unsigned, D2 a float and D3 gets no physical type. The length key cases depend on
        // this difference.
        OmxDataObjectPropPtr(d1)->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        OmxDataObjectPropPtr(d2)->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AFloat64);
        s1 = named(dds->appendStructures(), u"S1");
        e1 = named(dds->appendEnvDataDescs(), u"E1");
        f1 = named(dds->appendStaticFields(), u"F1");
        ep = named(dds->appendEndOfPduFields(), u"EP");
        t1 = named(dds->appendDtcDops(), u"T1");
        tb = named(dds->appendTables(), u"TB");
        dv = named(ev->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps(), u"DV");
        spec = root->appendMultipleEcuJobSpecs();
        name(spec.object(), u"MS");
        OmxDiagDataDictionarySpecPtr sdds = spec->getOrCreateDiagDataDictionarySpec();
        specStructure = named(sdds->appendStructures(), u"SS");
        specDesc = named(sdds->appendEnvDataDescs(), u"ED");
        specDop = named(sdds->appendDataObjectProps(), u"DD");
        specField = named(sdds->appendStaticFields(), u"SF");
        manager.setCurrentDiagLayer(ev);
    }
    // The manager's current layer, spec and subset are cleared here, also when a test has set
    // them, so the tests of this fixture need not undo it.
    void TearDown() override {
        manager.setCurrentDiagLayer(OmxDiagLayerPtr());
        manager.setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr());
        manager.setCurrentComparamSubset(OmxComparamSubsetPtr());
        bv = ev = OmxDiagLayerPtr();
        dds = OmxDiagDataDictionarySpecPtr();
        d1 = d2 = d3 = s1 = e1 = f1 = ep = t1 = tb = dv = ODBObjectPtr();
        specStructure = specDesc = specDop = specField = ODBObjectPtr();
        spec = OmxMultipleEcuJobSpecPtr();
        SelectionDb::TearDown();
    }
};

// One run of a selection with a text: what it showed and wrote.
struct Outcome {
    Opened shown;
    bool result = false;
    std::string target, text;
};

// P is the typed handle the selection writes to and has to be named by the caller; F is deduced
// from the lambda, which brings the different selection functions to one shape. A dialog is
// scripted for each run, so this helper does not suit calls that refuse before opening one.
template <class P, class F>
Outcome runWithText(SelectionDb& db, const UserAct& act, ODBObject* current, const char16_t* text, F select) {
    Outcome run;
    PromptScript script;
    db.expect(script, run.shown, act);
    P target{ODBObjectPtr(current)};
    CString refText = text;
    run.result = select(target, refText);
    run.target = target ? u8(target.object()->getShortName()) : "null";
    run.text = u8(refText);
    return run;
}

}  // namespace

TEST_F(Dops, StructureOfAFieldByLinkOrName) {
    // current and text are what the reference holds before the call, chosen is what the dialog
    // preselects, and target and written are what the reference holds after OK.
    struct Case {
        const char* what;
        ODBObject* context;
        ODBObject* current;
        const char16_t* text;
        UserAct act;
        std::string tree, title;
        int mode, kind;
        std::string chosen, target, written;
    };
    // Starting from the link to S1, a click on the short name radio turns the selected item into
    // the text: target null, text S1. In the second case OLD matches no candidate, nothing is
    // selected and OK writes an empty text. The spec case is link only and leaves the text as it
    // was.
    const Case cases[] = {
        {"link preset, switched to SnRef", f1.get(), s1.get(), u"", {"", IDC_REF_SNREF}, "BV\n  E1\n  S1\nEV\n",
         "Select BasicStructure or EnvDataDesc", 160, 128, "S1", "null", "S1"},
        {"no target: SnRef, nothing chosen", f1.get(), nullptr, u"OLD", {}, "BV\n  E1\n  S1\nEV\n",
         "Select BasicStructure or EnvDataDesc", 160, 32, "", "null", ""},
        {"link chosen", f1.get(), nullptr, u"OLD", {"BV/E1", IDC_REF_ODXLINK}, "BV\n  E1\n  S1\nEV\n",
         "Select BasicStructure or EnvDataDesc", 160, 32, "", "E1", ""},
        // Inside a multiple-ECU-job spec: basic structures and descriptions of the current spec.
        {"in a spec", specField.get(), nullptr, u"OLD", {"MS/SS"}, "MS\n  ED\n  SS\n", "Select Structure DOP", 128, 0,
         "", "SS", "OLD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // MS is current in the layer cases too. They still list BV and EV, so the place of the
        // field decides where to look, and the current spec matters for a field inside a spec.
        manager.setCurrentMultipleEcuJobSpec(spec);
        const Outcome run = runWithText<OmxComplexDopPtr>(*this, k.act, k.current, k.text, [&](OmxComplexDopPtr& t, CString& s) {
            return selectStructureOrComplexDop(ODBObjectPtr(k.context), t, s, &manager);
        });
        EXPECT_TRUE(run.result);
        expectOpened(run.shown, k.tree, k.title, k.mode, k.kind);
        EXPECT_EQ(run.shown.chosen, k.chosen);
        EXPECT_EQ(run.target, k.target);
        EXPECT_EQ(run.text, k.written);
    }
    // No current spec: an empty tree.
    manager.setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr());
    const Outcome none = runWithText<OmxComplexDopPtr>(*this, {}, nullptr, u"", [&](OmxComplexDopPtr& t, CString& s) {
        return selectStructureOrComplexDop(ODBObjectPtr(specField), t, s, &manager);
    });
    EXPECT_EQ(none.shown.title, "Select Structure DOP  -> No objects available ! ");
}

TEST_F(Dops, DataObjectPropertiesByWhereTheContextLives) {
    OmxTableRowPtr row = OmxTablePtr(tb)->appendTableRows();
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    name(subset.object(), u"SUB");
    name(ODBObjectPtr(subset->appendDataObjectProps()).get(), u"SD");
    ODBObjectPtr comparam(subset->appendComparams());
    ODBObjectPtr specTable(spec->getDiagDataDictionarySpec()->appendTables());
    const std::string layers = "BV\n  D1\n  D2\n  D3\nEV\n  DV\n";
    // subsetCurrent and layerCurrent say which of the two sources the manager has for the case.
    // The mode depends on the context: table, comparam and spec take a link, a table row a link or
    // a name.
    struct Case {
        const char* what;
        ODBObject* context;
        bool subsetCurrent, layerCurrent;
        ODBObject* current;
        const char16_t* text;
        UserAct act;
        std::string tree;
        int mode, kind;
        std::string chosen, target, written;
    };
    // With mode 128 the opening kind may read 32, as it reflects the missing target; OK stores a
    // link all the same, and BV/D2 becomes the target. Where target D1 and text D2 disagree, the
    // target is preselected and OK empties the text. Inside a spec the text is left alone, so KEEP
    // survives.
    const Case cases[] = {
        {"table key: link only", tb.get(), false, true, nullptr, u"", {"BV/D2"}, layers, 128, 32, "", "D2", ""},
        {"table row: link or name", row.object(), false, true, nullptr, u"", {"EV/DV"}, layers, 160, 32, "", "null",
         "DV"},
        {"name match chosen", row.object(), false, true, nullptr, u"D2", {}, layers, 160, 32, "D2", "null", "D2"},
        {"target over name", row.object(), false, true, d1.get(), u"D2", {}, layers, 160, 128, "D1", "D1", ""},
        {"subset after the layers", row.object(), true, true, nullptr, u"", {}, layers + "SUB\n  SD\n", 160, 32, "",
         "null", ""},
        {"subset alone", comparam.get(), true, false, nullptr, u"", {"SUB/SD"}, "SUB\n  SD\n", 128, 32, "", "SD", ""},
        {"inside a spec", specTable.get(), false, true, nullptr, u"KEEP", {"MS/DD"}, "MS\n  DD\n", 128, 0, "", "DD",
         "KEEP"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The manager keeps its current elements from one case to the next, so both are set or
        // cleared for every case.
        manager.setCurrentComparamSubset(k.subsetCurrent ? subset : OmxComparamSubsetPtr());
        manager.setCurrentDiagLayer(k.layerCurrent ? ev : OmxDiagLayerPtr());
        const Outcome run =
            runWithText<OmxDataObjectPropPtr>(*this, k.act, k.current, k.text, [&](OmxDataObjectPropPtr& t, CString& s) {
                return selectDataObjectProp(ODBObjectPtr(k.context), t, s, &manager);
            });
        EXPECT_TRUE(run.result);
        expectOpened(run.shown, k.tree, "Select DataObjectProperty", k.mode, k.kind);
        EXPECT_EQ(run.shown.chosen, k.chosen);
        EXPECT_EQ(run.target, k.target);
        EXPECT_EQ(run.text, k.written);
    }
    // The comparam's own DOP field: link only, the same places.
    manager.setCurrentComparamSubset(subset);
    PromptScript script;
    Opened shown;
    expect(script, shown, {"", 0, nullptr, false});
    // D3 is preselected, and since the dialog is cancelled it must still be the target afterwards.
    OmxDataObjectPropPtr target(d3);
    EXPECT_FALSE(selectComparamDataObjectProp(comparam, target, &manager));
    EXPECT_EQ(shown.tree, layers + "SUB\n  SD\n");
    EXPECT_EQ(shown.mode, 128);
    EXPECT_EQ(shown.chosen, "D3");
    EXPECT_EQ(target.object(), d3.get());
}

TEST_F(SelectionDb, DataObjectPropertiesOfARealEcuConfiguration) {
    if (!importReal("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    ASSERT_GT(root->getEcuConfigsCount(), 0u);
    ODBObjectPtr item = firstOfClass(root->getEcuConfigs(0).object(), eOmxClass_SystemItem);
    ASSERT_TRUE(item);
    ODBObjectPtr wroom = firstOfClass(root->getEcuConfigs(0)->getConfigDataDictionarySpec().object(), eOmxClass_DataObjectProp);
    // Three ways to open the same dialog: a target gives kind 128, a matching name kind 32 with
    // the object chosen. WROOM finds nothing, so names are compared with regard to case.
    struct Case {
        ODBObject* current;
        const char16_t* text;
        int kind;
        std::string chosen;
    };
    for (const Case& k : {Case{wroom.get(), u"", 128, "wroom"}, Case{nullptr, u"wroom", 32, "wroom"},
                          Case{nullptr, u"WROOM", 32, ""}}) {
        const Outcome run = runWithText<OmxDataObjectPropPtr>(*this, {"", 0, nullptr, false}, k.current, k.text,
                                                          [&](OmxDataObjectPropPtr& t, CString& s) {
                                                              return selectDataObjectProp(item, t, s, &manager);
                                                          });
        EXPECT_FALSE(run.result);
        // The candidates come from the configuration's own dictionary, under one folder; the test
        // sets no current layer for this.
        EXPECT_EQ(run.shown.tree, "ecu_config_test\n  wroom\n");
        EXPECT_EQ(run.shown.title, "Select DataObjectProperty Ref or SnRef");
        EXPECT_EQ(run.shown.mode, 160);
        EXPECT_EQ(run.shown.kind, k.kind);
        EXPECT_EQ(run.shown.chosen, k.chosen);
    }
}

TEST_F(Dops, DopOfAParameterByItsTypeAndPlace) {
    // One parameter per rule: values in a request and in a response, a coded constant, a length
    // key and the input of a job.
    OmxRequestPtr request = bv->appendRequests();
    OmxPosResponsePtr response = bv->appendPosResponses();
    ODBObjectPtr requestValue(request->appendParams(eOmxClass_ParamValue));
    ODBObjectPtr responseValue(response->appendParams(eOmxClass_ParamValue));
    ODBObjectPtr codedConst(response->appendParams(eOmxClass_ParamCodedConst));
    ODBObjectPtr lengthKey(request->appendParams(eOmxClass_ParamLengthKey));
    OmxSingleEcuJobPtr job(ODBObjectPtr(bv->appendDiagComms(eOmxClass_SingleEcuJob)));
    ODBObjectPtr input(job->appendInputParams());
    // A table is no DOP-BASE: it is offered nowhere.
    const std::string all = "BV\n  D1\n  D2\n  D3\n  E1\n  EP\n  F1\n  S1\n  T1\nEV\n  DV\n";
    struct Case {
        const char* what;
        ODBObject* context;
        const char16_t* text;
        std::string tree, title;
        int mode;
        std::string chosen;
    };
    // The request leaves out E1 and F1, which the response offers. The length key keeps D1
    // (unsigned), D3 and DV (no type set) and drops the float D2, in the tree as well as by name.
    // A coded constant lists properties, yet the name S1 still finds the structure, so for it the
    // name search reaches further than the tree. TB is found neither way.
    const Case cases[] = {
        {"value in a response: broad", responseValue.get(), u"", all, "Select DopBase", 160, ""},
        {"value in a request: the request's kinds", requestValue.get(), u"", "BV\n  D1\n  D2\n  D3\n  EP\n  S1\n  T1\nEV\n  DV\n",
         "Select DopBase", 160, ""},
        {"other type: properties only", codedConst.get(), u"", "BV\n  D1\n  D2\n  D3\nEV\n  DV\n",
         "Select DataObjectProperty", 160, ""},
        {"length key: unsigned or untyped", lengthKey.get(), u"", "BV\n  D1\n  D3\nEV\n  DV\n",
         "Select DataObjectProperty", 160, ""},
        {"length key: a float not even by name", lengthKey.get(), u"D2", "BV\n  D1\n  D3\nEV\n  DV\n",
         "Select DataObjectProperty", 160, ""},
        {"name of an element not shown", codedConst.get(), u"S1", "BV\n  D1\n  D2\n  D3\nEV\n  DV\n",
         "Select DataObjectProperty", 160, "S1"},
        {"job input: link only", input.get(), u"", all, "Select DopBase", 128, ""},
        {"a table's name chooses nothing", responseValue.get(), u"TB", all, "Select DopBase", 160, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Outcome run = runWithText<OmxDopBasePtr>(*this, {"", 0, nullptr, false}, nullptr, k.text,
                                                   [&](OmxDopBasePtr& t, CString& s) {
                                                       return selectDopBase(ODBObjectPtr(k.context), t, s, &manager);
                                                   });
        EXPECT_FALSE(run.result);
        EXPECT_EQ(run.shown.tree, k.tree);
        EXPECT_EQ(run.shown.title, k.title);
        EXPECT_EQ(run.shown.mode, k.mode);
        EXPECT_EQ(run.shown.chosen, k.chosen);
        // Cancelled runs have to leave the text as it was, also when the name was found.
        EXPECT_EQ(run.text, u8(CString(k.text)));
    }
    // Written by kind: a link empties the text, a name leaves no target.
    const Outcome byLink = runWithText<OmxDopBasePtr>(*this, {"BV/S1", IDC_REF_ODXLINK}, nullptr, u"OLD",
                                                  [&](OmxDopBasePtr& t, CString& s) {
                                                      return selectDopBase(requestValue, t, s, &manager);
                                                  });
    // No target was given, so the dialog opens with kind 32; the click on the link radio decides
    // that S1 is stored as target and OLD is removed.
    EXPECT_EQ(byLink.shown.kind, 32);
    EXPECT_EQ(byLink.target, "S1");
    EXPECT_EQ(byLink.text, "");
    const Outcome byName = runWithText<OmxDopBasePtr>(*this, {"BV/D1"}, s1.get(), u"", [&](OmxDopBasePtr& t, CString& s) {
        return selectDopBase(responseValue, t, s, &manager);
    });
    // S1 as target opens the dialog with kind 128 and no radio is clicked, so the pick of D1 is
    // stored as a link and replaces S1.
    EXPECT_EQ(byName.shown.kind, 128);
    EXPECT_EQ(byName.shown.chosen, "S1");
    EXPECT_EQ(byName.target, "D1");
}

// A structure or environment data that held itself through a parameter would have no end: the
// DOP selection of its parameter leaves out its owner and whatever holds the owner through what
// it holds (S1 holds S2 through a parameter, F1 holds S2 as its structure), and every other
// DOP-BASE in.
TEST_F(Dops, TheParameterOfAStructureOrEnvironmentDataIsNotOfferedItsOwner) {
    ODBObjectPtr ed = named(dds->appendEnvDatas(), u"ED");
    ODBObjectPtr s2 = named(dds->appendStructures(), u"S2");
    // S1 and F1 both lead to S2, one by a parameter and one by its basic structure. The parameters
    // made after these lines are the contexts and have no DOP yet.
    OmxStructurePtr(s1)->appendParams(eOmxClass_ParamValue)->setDopRefTarget(s2.get());
    OmxStaticFieldPtr(f1)->setBasicStructureRefTarget(s2.get());
    ODBObjectPtr inStructure(OmxStructurePtr(s1)->appendParams(eOmxClass_ParamValue));
    ODBObjectPtr inEnvData(OmxEnvDataPtr(ed)->appendParams(eOmxClass_ParamValue));
    ODBObjectPtr inHeld(OmxStructurePtr(s2)->appendParams(eOmxClass_ParamValue));
    // For a parameter of S1 only S1 is missing: S2 does not lead back to it. For one of S2 three
    // entries go: S2 as owner, S1 and F1 as its holders. ED is held by nothing, so its parameter
    // loses ED alone.
    const struct {
        const char* what;
        ODBObject* context;
        std::string tree;
    } cases[] = {
        {"a structure's parameter", inStructure.get(),
         "BV\n  D1\n  D2\n  D3\n  E1\n  ED\n  EP\n  F1\n  S2\n  T1\nEV\n  DV\n"},
        {"an environment data's parameter", inEnvData.get(),
         "BV\n  D1\n  D2\n  D3\n  E1\n  EP\n  F1\n  S1\n  S2\n  T1\nEV\n  DV\n"},
        {"the parameter of a structure that others hold", inHeld.get(),
         "BV\n  D1\n  D2\n  D3\n  E1\n  ED\n  EP\n  T1\nEV\n  DV\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Outcome run = runWithText<OmxDopBasePtr>(*this, {"", 0, nullptr, false}, nullptr, u"",
                                                   [&](OmxDopBasePtr& t, CString& s) {
                                                       return selectDopBase(ODBObjectPtr(k.context), t, s, &manager);
                                                   });
        EXPECT_EQ(run.shown.tree, k.tree);
    }
}

// The kind the author chooses is the kind written: "OdxLink" writes the DOP-REF with the DOP's
// ID, also for a DOP that has none (as a file may leave it): it takes one; a typed name writes the
// DOP-SNREF.
TEST_F(Dops, TheReferenceKindChosenIsTheKindWritten) {
    OmxParamPtr value = bv->appendRequests()->appendParams(eOmxClass_ParamValue);
    ODBObjectPtr bare = named(dds->appendDataObjectProps(), u"BARE");
    // BARE is stripped of its ID, the state in which a link has nothing to point to until one is
    // made.
    orvadb::setText(bare.get(), bare->getClassMeta()->odxId, u"");
    manager.setCurrentDiagLayer(bv);
    // Writes a reference as kind and value, for example 32 D2 for a short name; a link shows the
    // ID it refers to.
    auto written = [](const ODBReferencePtr& r) {
        const bool link = r->getKind() == ODBReference::OdxLink;
        return std::to_string(r->getKind()) + " " + u8(link ? r->getIdRef() : r->getSnRef());
    };
    // chosen is null for the typed name, which is then compared as text instead of by object.
    struct Case {
        const char* what;
        UserAct act;
        ODBObject* chosen;
    } cases[] = {
        {"link to a DOP with an ID", {"BV/D1", IDC_REF_ODXLINK}, d1.get()},
        {"link to a DOP without one", {"BV/BARE", IDC_REF_ODXLINK}, bare.get()},
        {"name typed", {"", IDC_REF_SNREF, "D2"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three cases share one parameter, so its reference is emptied before each run.
        ODBReferencePtr holder = value->getDopRef();
        holder->reset();
        Opened shown;
        PromptScript script;
        expect(script, shown, c.act);
        EXPECT_TRUE(editDopBaseRef(ODBObjectPtr(value), nullptr, holder.get(), &manager, u"DopRef"));
        if (c.chosen) {
            // The ID is read after the edit, because BARE has none before. It then has to match
            // what the reference stores, and the reference has to resolve to the same object.
            const MString id = orvadb::getText(c.chosen, c.chosen->getClassMeta()->odxId);
            EXPECT_FALSE(id.empty());
            EXPECT_EQ(written(holder), "128 " + u8(id));
            EXPECT_EQ(ODBObjectPtr(holder->getTarget(), false).get(), c.chosen);
        } else {
            EXPECT_EQ(written(holder), "32 D2");
        }
    }
    // The new ID consists of the class name, an underscore and the object's getId() value.
    EXPECT_EQ(u8(orvadb::getText(bare.get(), bare->getClassMeta()->odxId)), "DataObjectProp_" + std::to_string(bare->getId()));
}

TEST_F(SelectionDb, DopOfAParameterInARealMultipleEcuJobSpec) {
    if (!importReal("odxtools/from-tests/multiple_ecu_jobs.odx-m")) GTEST_SKIP() << "no multiple_ecu_jobs.odx-m";
    ASSERT_GT(root->getMultipleEcuJobSpecsCount(), 0u);
    OmxMultipleEcuJobSpecPtr spec = root->getMultipleEcuJobSpecs(0);
    // Either kind of job parameter will do, as the rule under test is the place inside the spec.
    ODBObjectPtr param = firstOfClass(spec.object(), eOmxClass_InputParam);
    if (!param) param = firstOfClass(spec.object(), eOmxClass_OutputParam);
    ASSERT_TRUE(param);
    // Its dictionary holds no data object: the spec's folder alone.
    const Outcome run = runWithText<OmxDopBasePtr>(*this, {}, nullptr, u"", [&](OmxDopBasePtr& t, CString& s) {
        return selectDopBase(param, t, s, &manager);
    });
    // OK in a dialog without candidates still counts as confirmed; the title tells that there was
    // nothing to choose.
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.shown.tree, u8(spec.object()->getShortName()) + "\n");
    EXPECT_EQ(run.shown.title, "Select DopBase  -> No objects available ! ");
    EXPECT_EQ(run.shown.mode, 128);
}

TEST_F(Dops, DiagnosticVariablesOfSharedDatasThenVariants) {
    // The new layer goes into the container that already holds BV, reached through the parent
    // since the fixture keeps no handle to it.
    OmxDiagLayerContainerPtr c = OmxDiagLayerContainerPtr(ODBObjectPtr(bv.object()->getParent()));
    OmxDiagLayerPtr shared = layer(c, eOmxClass_EcuSharedData, u"ES");
    name(ODBObjectPtr(OmxEcuSharedDataPtr(ODBObjectPtr(shared))->getOrCreateDiagVariables()->appendDiagVariables()).get(),
         u"V_ES");
    name(ODBObjectPtr(OmxEcuVariantPtr(ODBObjectPtr(ev))->getOrCreateDiagVariables()->appendDiagVariables()).get(), u"V_EV");
    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
    variants.Add(OmxEcuVariantPtr(ODBObjectPtr(ev)));
    // A null entry in the list is passed over and adds no folder.
    variants.Add(OmxEcuVariantPtr());
    CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr> shareds;
    shareds.Add(OmxEcuSharedDataPtr(ODBObjectPtr(shared)));
    PromptScript script;
    Opened shown;
    expect(script, shown, {"EV/V_EV"});
    OmxDiagVariablePtr target;
    ASSERT_TRUE(selectDiagVariable(ODBObjectPtr(), target, variants, shareds));
    EXPECT_EQ(shown.tree, "ES\n  V_ES\nEV\n  V_EV\n");
    EXPECT_EQ(shown.title, "Select Diagnostic Variable reference ");
    EXPECT_EQ(u8(target.object()->getShortName()), "V_EV");
    // With both lists empty the dialog opens without entries. It is cancelled, so the V_EV from
    // the first run has to remain in target.
    variants.RemoveAll();
    shareds.RemoveAll();
    PromptScript empty;
    Opened none;
    expect(empty, none, {"", 0, nullptr, false});
    EXPECT_FALSE(selectDiagVariable(ODBObjectPtr(), target, variants, shareds));
    EXPECT_EQ(none.title, "Select Diagnostic Variable reference   -> No objects available ! ");
    EXPECT_EQ(u8(target.object()->getShortName()), "V_EV");
}
