// The DTC and DTC-DOP selections: the connector's layers, one sub-folder per DTC-DOP in a layer,
// one folder for a multiple-ECU-job spec, DTCs already referenced left out.
#include "hub/DbManager.h"
#include "panels/PanelSelectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/resources/resource.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/EnvDataSelections.h"
#include "platform/orvadb/layers.h"
#include "refselect_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Plays the user through the DTC, DTC-DOP and environment data selections with scripted dialogs
// over a small test database. A test fills the data dictionaries of the layers BV and EV or of a
// job spec, queues a step in a PromptScript and calls a selection. The step runs while that call
// is inside its dialog, where it reads the tree, picks an item and presses OK or cancels. The
// checks after the call compare the captured tree with the target and text handed back. Two tests
// go through the shared panel selectors and therefore save and restore them.
struct Dtcs : LayerDb {
    TestApp app;
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), ev = layer(c, 49, u"EV");

    // Every object gets an ID made from its short name, so D1 becomes D1.ID. Using the same DTC
    // name for two layers, as the first test does, gives two distinct objects that agree in both
    // short name and ID.
    OmxDtcDopPtr dtcDop(ODBObject* dds, const char16_t* name, std::initializer_list<const char16_t*> dtcs) {
        OmxDtcDopPtr dop = OmxDiagDataDictionarySpecPtr(dds)->appendDtcDops();
        dop.object()->setShortName(name);
        orvadb::setText(dop.object(), dop.object()->getClassMeta()->odxId, MString(name) + u".ID");
        // With an empty list the body never runs, so getOrCreateDtcs is not called and the DTC-DOP
        // is left without DTCs.
        for (const char16_t* d : dtcs) {
            OmxDtcPtr dtc = dop->getOrCreateDtcs()->appendDtcs();
            dtc.object()->setShortName(d);
            orvadb::setText(dtc.object(), dtc.object()->getClassMeta()->odxId, MString(d) + u".ID");
        }
        return dop;
    }
    ODBObject* dds(const OmxDiagLayerPtr& l) { return l->getOrCreateDiagDataDictionarySpec().object(); }
    // A DTC connector of a function node's component connector naming BV and EV.
    ODBObjectPtr connector() {
        // Each call builds a new chain of function dictionary, node and component connector. The
        // layers are named on the component connector and not on the DTC connector handed back, so
        // a selection has to get from its context to the component connector to find them.
        OmxFunctionNodePtr node = root->appendFunctionDictionaries()->appendFunctionNodes();
        OmxComponentConnectorPtr component = OmxBaseFunctionNodePtr(node.object())->appendComponentConnectors();
        component->setBaseVariantRefTarget(bv.object());
        component->addEcuVariantRefs(ev.object());
        return ODBObjectPtr(component->getOrCreateDiagObjectConnector()->appendDtcConnectors());
    }
};

}  // namespace

// D1 exists in both layers, so the name alone does not say which one is meant. For a connector the
// DTC selection answers with the short name only and leaves the target null, even though EV's D1
// was picked. The DTC-DOP selection on the same connector does the opposite: it hands back the
// object and empties the text.
TEST_F(Dtcs, AConnectorChoosesADtcByShortNameFromItsLayers) {
    dtcDop(dds(bv), u"BV_DOP", {u"D1", u"D2"});
    dtcDop(dds(bv), u"EMPTY", {});
    OmxDtcDopPtr evDop = dtcDop(dds(ev), u"EV_DOP", {u"D1"});
    ODBObjectPtr context = connector();
    std::string tree, text;
    ODBObject* preselected = nullptr;
    PromptScript script;
    // The step is only queued here and runs inside selectDtc, so the variables it captures by
    // reference have to outlive that call and hold nothing useful before it.
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        tree = treeLines(asSelect(d).tree());
        preselected = asSelect(d).selectedObject.get();
        CString caption;
        d.GetWindowText(caption);
        text = u8(caption);
        // The path repeats the item texts, including the bracketed part after the short name. It
        // leads to EV's D1 and not to the preselected one in BV, so OK has to follow a changed
        // selection.
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/EV_DOP/D1 (0)"));
        clickButton(d, IDOK);
        // The OK button has already been pressed at this point, so the step returns -1 and no
        // command id. A step that presses nothing returns IDCANCEL instead.
        return -1;
    });
    OmxDtcPtr target;
    CString refText = u"D1";
    ASSERT_TRUE(selectDtc(context, target, refText, nullptr));
    // The earlier layer's D1 is preselected; DTC-DOPs without DTCs get no folder.
    EXPECT_EQ(tree, "BV\n  BV_DOP\n    D1 (0)\n    D2 (0)\nEV\n  EV_DOP\n    D1 (0)\n");
    // A DTC's parent is the DTC collection and the parent of that is the DTC-DOP, so two steps up
    // tell the two D1 objects apart.
    EXPECT_EQ(u8(preselected->getParent()->getParent()->getShortName()), "BV_DOP");
    EXPECT_EQ(text, "Select DTC SnRef");
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(refText), "D1");

    // The DTC-DOP of a connector: the layers' DTC-DOPs below their layer.
    std::string dopTree;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        dopTree = treeLines(asSelect(d).tree());
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/EV_DOP"));
        clickButton(d, IDOK);
        return -1;
    });
    OmxDtcDopPtr dop;
    // The old text goes in to show that choosing a DTC-DOP empties it.
    CString dopText = u"old";
    ASSERT_TRUE(selectDtcDop(context, dop, dopText, nullptr));
    // EMPTY is listed here although the DTC tree left it out, because now the DTC-DOP is itself
    // the thing to choose.
    EXPECT_EQ(dopTree, "BV\n  BV_DOP\n  EMPTY\nEV\n  EV_DOP\n");
    EXPECT_EQ(dop.object(), evDop.object());
    EXPECT_EQ(u8(dopText), "");
}

// SELF owns OWN and references A1, so both drop out. That leaves A2 from A and B1 from B, which
// stand side by side under SPEC without a folder for their DTC-DOP.
TEST_F(Dtcs, ADtcDopOfASpecGetsTheOtherDopsDtcsItDoesNotReferenceInOneFolder) {
    OmxMultipleEcuJobSpecPtr spec = root->appendMultipleEcuJobSpecs();
    spec.object()->setShortName(u"SPEC");
    ODBObject* specDds = spec->getOrCreateDiagDataDictionarySpec().object();
    OmxDtcDopPtr self = dtcDop(specDds, u"SELF", {u"OWN"});
    OmxDtcDopPtr a = dtcDop(specDds, u"A", {u"A1", u"A2"});
    dtcDop(specDds, u"B", {u"B1"});
    // Index 0 is the first name given to dtcDop, so SELF now references A1 while A2 stays free to
    // be offered.
    self->getOrCreateDtcs()->addDtcRefs(a->getDtcs()->getDtcs(0).object());
    std::string tree;
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        tree = treeLines(asSelect(d).tree());
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "SPEC/B1 (0)"));
        clickButton(d, IDOK);
        return -1;
    });
    OmxDtcPtr target;
    CString refText = u"old";
    // The context is a DTC-DOP and not a connector, so the chosen DTC comes back as an object and
    // the old text is emptied.
    ASSERT_TRUE(selectDtc(ODBObjectPtr(self), target, refText, nullptr));
    EXPECT_EQ(tree, "SPEC\n  A2 (0)\n  B1 (0)\n");
    EXPECT_EQ(u8(target.object()->getShortName()), "B1");
    EXPECT_EQ(u8(refText), "");

    // A DTC-DOP outside the database tree: no dialog, nothing written.
    OmxDtcDopPtr loose(orvadb::createDetached(db, eOmxClass_DtcDop));
    EXPECT_FALSE(selectDtc(ODBObjectPtr(loose), target, refText, nullptr));
}

TEST_F(Dtcs, ThePanelsReachTheRealSelection) {
    // The panel selectors are shared with other tests, so a copy is kept and put back at the end.
    // The EXPECT checks in between do not leave the test early, so the restore is reached.
    PanelSelectors saved = panelSelectors();
    installReferenceSelection();
    dtcDop(dds(bv), u"BV_DOP", {u"D1"});
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, IDCANCEL);
    OmxDtcPtr target;
    CString text;
    // The temporary pointer from connector() lives until the whole expression ends, so the raw
    // pointer taken from it stays valid during the call.
    EXPECT_FALSE(callSelectDtc(connector().get(), target, text, nullptr));
    // Cancel makes the call answer false, which says little by itself. No step being left over
    // shows that the dialog really opened.
    EXPECT_EQ(script.remaining(), 0u);
    panelSelectors() = saved;
}

// The New of the ENV-DATA-DESC page reaches the real ENV-DATA selection.
TEST_F(Dtcs, TheEnvDataDescPageReachesTheRealSelection) {
    PanelSelectors saved = panelSelectors();
    installReferenceSelection();
    OmxEnvDataDescPtr desc = OmxDiagDataDictionarySpecPtr(dds(bv))->appendEnvDataDescs();
    std::string title;
    PromptScript script;
    // The step only reads the title and cancels, which is why the call below answers false.
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        CString t;
        d.GetWindowText(t);
        title = u8(t);
        return IDCANCEL;
    });
    OmxEnvDataPtr target;
    CString text;
    EXPECT_FALSE(callSelectEnvData(desc.object(), target, text, nullptr));
    // Without a DbManager no layer is current: the dialog says there is nothing to pick.
    EXPECT_EQ(title.rfind("Select EnvData", 0), 0u) << title;
    EXPECT_EQ(script.remaining(), 0u);
    panelSelectors() = saved;
}

// For an ENV-DATA-DESC the environment data of the current layer and of what it inherits are
// offered in the tree alone; OK hands back the chosen one itself, with no text.
TEST_F(Dtcs, AnEnvDataDescTakesTheChosenEnvironmentDataByIdentity) {
    // EV inherits from BV and is made the current layer, so E1 is offered by inheritance and E2 as
    // EV's own. The description itself sits in BV, so offering E2 shows that the current layer
    // counts and not the owner of the context.
    parentRef(ev, bv);
    DbManager manager{nullptr};
    manager.setCurrentDiagLayer(ev);
    OmxEnvDataPtr e1 = OmxDiagDataDictionarySpecPtr(dds(bv))->appendEnvDatas();
    e1.object()->setShortName(u"E1");
    OmxEnvDataPtr e2 = OmxDiagDataDictionarySpecPtr(dds(ev))->appendEnvDatas();
    e2.object()->setShortName(u"E2");
    ODBObjectPtr desc(OmxDiagDataDictionarySpecPtr(dds(bv))->appendEnvDataDescs());
    std::string tree;
    int mode = -1;
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        tree = treeLines(asSelect(d).tree());
        mode = asSelect(d).mode;
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/E2"));
        clickButton(d, IDOK);
        return -1;
    });
    OmxEnvDataPtr target;
    CString refText = u"E1";
    ASSERT_TRUE(selectEnvData(desc, target, refText, &manager));
    // The two leading blanks are the indent of one level, so each entry has to sit below another
    // item. The order and the other items are left open.
    EXPECT_NE(tree.find("  E1\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  E2\n"), std::string::npos) << tree;
    EXPECT_EQ(mode, SelectReferenceDlg::kModeOdxLink);
    EXPECT_EQ(target.object(), e2.object());
    EXPECT_TRUE(refText.IsEmpty());
    // The chosen one is preselected the next time; Cancel keeps it.
    ODBObject* preselected = nullptr;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        preselected = asSelect(d).selectedObject.get();
        return IDCANCEL;
    });
    // The target still holds E2 from the first call while the text is empty by now, so the
    // preselection can only come from the object.
    EXPECT_FALSE(selectEnvData(desc, target, refText, &manager));
    EXPECT_EQ(preselected, e2.object());
    EXPECT_EQ(target.object(), e2.object());
}

TEST_F(Dtcs, EnvironmentDataOfTheConnectorsLayers) {
    // Both layers get environment data named E1, which makes the name ambiguous between them,
    // while the descriptions differ as DESC_BV and DESC_EV.
    for (const OmxDiagLayerPtr& l : {bv, ev}) {
        OmxDiagDataDictionarySpecPtr d(dds(l));
        d->appendEnvDatas().object()->setShortName(u"E1");
        OmxEnvDataDescPtr desc = d->appendEnvDataDescs();
        desc.object()->setShortName(MString(u"DESC_") + l.object()->getShortName());
        orvadb::setText(desc.object(), desc.object()->getClassMeta()->odxId, desc.object()->getShortName() + u".ID");
    }
    // The chain is the same as in connector(), but it has to end in an ENV-DATA connector, so it
    // is built here.
    OmxFunctionNodePtr node = root->appendFunctionDictionaries()->appendFunctionNodes();
    OmxComponentConnectorPtr component = OmxBaseFunctionNodePtr(node.object())->appendComponentConnectors();
    component->setBaseVariantRefTarget(bv.object());
    component->addEcuVariantRefs(ev.object());
    ODBObjectPtr context(component->getOrCreateDiagObjectConnector()->appendEnvDataConnectors());
    std::string tree, title;
    ODBObject* preselected = nullptr;
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        tree = treeLines(asSelect(d).tree());
        preselected = asSelect(d).selectedObject.get();
        CString t;
        d.GetWindowText(t);
        title = u8(t);
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/E1"));
        clickButton(d, IDOK);
        return -1;
    });
    OmxEnvDataPtr target;
    CString refText = u"E1";
    ASSERT_TRUE(selectEnvData(context, target, refText, nullptr));
    EXPECT_EQ(tree, "BV\n  E1\nEV\n  E1\n");
    EXPECT_EQ(title, "Select EnvData");
    // This check has to stop the test on null, because the next line uses the pointer to look up
    // its layer.
    ASSERT_TRUE(preselected);
    // Both candidates are called E1, so only the owning layer shows that the one from BV, the
    // first layer, was preselected.
    EXPECT_EQ(u8(orvadb::owningLayer(preselected)->getShortName()), "BV");
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(refText), "E1");

    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        tree = treeLines(asSelect(d).tree());
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/DESC_EV"));
        clickButton(d, IDOK);
        return -1;
    });
    OmxEnvDataDescPtr desc;
    CString descText = u"old";
    // The same connector that answered with a name for environment data answers with the object
    // for a description, and the old text is emptied.
    ASSERT_TRUE(selectEnvDataDesc(context, desc, descText, nullptr));
    EXPECT_EQ(tree, "BV\n  DESC_BV\nEV\n  DESC_EV\n");
    EXPECT_EQ(u8(desc.object()->getShortName()), "DESC_EV");
    EXPECT_EQ(u8(descText), "");
}
