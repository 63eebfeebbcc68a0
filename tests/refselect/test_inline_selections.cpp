// The two fields that select inline: a matching component's diag comm or multiple ECU job, and a
// coded type's length key, each from its field on a host page through the real selection dialog.
#include "editors/reference/SpecialRefs.h"
#include "platform/mfc/afxres.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

constexpr UINT kHostDialog = 29871, kField = 1001;

AFX_RESOURCES(inline_selection_resources) {
    static const AFX_DLGITEM items[] = {RcEditText(kField, 7, 7, 160, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)};
    AfxRegisterDialogTemplate({kHostDialog, u"Host", 0, 0, 200, 40, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

class HostPage : public CDialog, public DbView {
public:
    ~HostPage() override { destroyView(); }
};

struct InlineSelections : SelectorDb {
    InstalledSelections installed;
    HostPage host;
    OmxDiagLayerContainerPtr c;

    void SetUp() override {
        SelectorDb::SetUp();
        ASSERT_TRUE(host.Create(kHostDialog, nullptr));
        host.setDbManager(&manager);
        c = root->appendDiagLayerContainers();
        c->setShortName(u"C");
    }
    void TearDown() override {
        if (host.GetSafeHwnd()) host.DestroyWindow();
        c = OmxDiagLayerContainerPtr();
        SelectorDb::TearDown();
    }
    static ODBObjectPtr comm(const OmxDiagLayerPtr& l, const char16_t* name, DbObjectClass cls = eOmxClass_DiagService) {
        ODBObjectPtr s(l->appendDiagComms(cls));
        s->setShortName(name);
        orvadb::setText(s.get(), s->getClassMeta()->odxId, MString(l.object()->getShortName()) + u"." + name);
        return s;
    }
    static ODBObjectPtr param(ODBObject* holder, const char16_t* name, DbObjectClass cls) {
        ODBObjectPtr p(orvadb::createObject(holder, holder->getClassMeta()->member("Params"), cls));
        p->setShortName(name);
        return p;
    }
    std::string fieldText() {
        CString t;
        host.GetDlgItemText(kField, t);
        return u8(t);
    }
};

}  // namespace

TEST_F(InlineSelections, DiagCommOrJobOffersEveryLayersCommsAndTheJobsAndWritesTheChoice) {
    OmxDiagLayerPtr ev = layer(c, eOmxClass_EcuVariant, u"EV"), bv = layer(c, eOmxClass_BaseVariant, u"BV"),
                    es = layer(c, eOmxClass_EcuSharedData, u"ES"), pr = layer(c, eOmxClass_Protocol, u"PR");
    layer(c, eOmxClass_FunctionalGroup, u"FG");   // no diag comms: an empty folder
    comm(pr, u"PR_S");
    comm(bv, u"BV_S");
    ODBObjectPtr bvJob = comm(bv, u"BV_J", eOmxClass_SingleEcuJob);
    comm(ev, u"EV_S");
    ev->addDiagCommRefs(comm(es, u"ES_S").get());   // taken in by reference: listed after the layer's own
    OmxMultipleEcuJobSpecPtr jobSpec = root->appendMultipleEcuJobSpecs();
    jobSpec->setShortName(u"MJS");
    OmxMultipleEcuJobPtr job = jobSpec->appendMultipleEcuJobs();
    job->setShortName(u"MJ");
    job->setOdxId(u"MJS.MJ");
    OmxMatchingComponentPtr mc = root->appendVehicleInfoSpecs()->appendInfoComponents(442)->appendMatchingComponents();
    mc->setMultipleEcuJobRefTarget(job.object());
    root.object()->getDatabase()->commit(true);

    CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent> field;
    ASSERT_TRUE(field.SubclassDlgItem(kField, &host));
    field.bindTyped(mc.get(), nullptr, false);
    EXPECT_EQ(fieldText(), "->   MJ");

    // The current job is preselected; the layers are added by type (protocol, functional group,
    // base, ECU variant, shared data), then the MULTIPLE-ECU-JOB-SPECs; the tree shows them sorted.
    Shown seen = runPicking([&] { field.selectReference(); return true; }, "BV/BV_J");
    EXPECT_EQ(seen.title, "Select DiagComm or Multiple ECU Job");
    EXPECT_EQ(seen.selected, "MJS/MJ");
    EXPECT_EQ(seen.tree, "BV\n  BV_J\n  BV_S\nES\n  ES_S\nEV\n  ES_S\n  EV_S\nFG\nMJS\n  MJ\nPR\n  PR_S\n");
    EXPECT_EQ(seen.folders, "PR,FG,BV,EV,ES,MJS");
    // A diag comm chosen (a single-ECU job is one) replaces the job.
    EXPECT_EQ(mc->getDiagCommRefTarget().get(), bvJob.get());
    EXPECT_FALSE(mc->getMultipleEcuJobRefTarget());
    EXPECT_EQ(fieldText(), "->   BV_J");

    // The current diag comm is preselected; a job chosen replaces it.
    seen = runPicking([&] { field.selectReference(); return true; }, "MJS/MJ");
    EXPECT_EQ(seen.selected, "BV/BV_J");
    EXPECT_FALSE(mc->getDiagCommRefTarget());
    EXPECT_EQ(mc->getMultipleEcuJobRefTarget().get(), job.object());

    // Cancel keeps both.
    runPicking([&] { field.selectReference(); return true; }, "PR/PR_S", true, false);
    EXPECT_EQ(mc->getMultipleEcuJobRefTarget().get(), job.object());

    // OK on a folder clears both references, their short-name texts as well.
    mc->getDiagCommRef()->setSnRef(u"STALE");
    for (const char* folder : {"MJS", "BV"}) {
        mc->setMultipleEcuJobRefTarget(job.object());
        runPicking([&] { field.selectReference(); return true; }, folder);
        EXPECT_FALSE(mc->getDiagCommRefTarget()) << folder;
        EXPECT_FALSE(mc->getMultipleEcuJobRefTarget()) << folder;
        EXPECT_EQ(referenceState(mc->getDiagCommRef().get()), referenceState(mc->getMultipleEcuJobRef().get())) << folder;
        EXPECT_EQ(mc->getDiagCommRef()->getSnRef(), u"") << folder;
        EXPECT_EQ(fieldText(), "") << folder;
    }
}

TEST_F(InlineSelections, LengthKeyOffersTheKeysOfRequestsResponsesAndStructuresOfItsLayer) {
    OmxDiagLayerPtr bv = layer(c, eOmxClass_BaseVariant, u"BV");
    OmxRequestPtr request = bv->appendRequests();
    request->setShortName(u"RQ");
    param(request.get(), u"RQ_LEN", eOmxClass_ParamLengthKey);
    OmxRequestPtr plain = bv->appendRequests();
    plain->setShortName(u"RQ_PLAIN");
    param(plain.get(), u"V", eOmxClass_ParamValue);
    OmxPosResponsePtr pos = bv->appendPosResponses();
    pos->setShortName(u"PR");
    ODBObjectPtr posKey = param(pos.get(), u"PR_LEN", eOmxClass_ParamLengthKey);
    OmxNegResponsePtr neg = bv->appendNegResponses();
    neg->setShortName(u"NR");
    param(neg.get(), u"NR_LEN", eOmxClass_ParamLengthKey);
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
    OmxStructurePtr structure = dds->appendStructures();
    structure->setShortName(u"ST");
    param(structure.get(), u"ST_A", eOmxClass_ParamLengthKey);
    ODBObjectPtr other = param(structure.get(), u"ST_V", eOmxClass_ParamValue);
    ODBObjectPtr structKey = param(structure.get(), u"ST_B", eOmxClass_ParamLengthKey);
    // The coded type whose length key is chosen: that of the structure's value parameter.
    OmxDiagCodedTypePtr codedType = OmxParamPtr(other)->getOrCreateDiagCodedType();
    codedType->setLengthKeyRefTarget(posKey.get());
    root.object()->getDatabase()->commit(true);

    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(kField, &host));
    field.bindTyped(codedType.get(), nullptr, false);
    EXPECT_EQ(fieldText(), "->   PR_LEN");

    Shown seen = runPicking([&] { field.selectReference(); return true; }, "BV//ST/ST_B");
    EXPECT_EQ(seen.title, "Select a length key parameter ");
    EXPECT_EQ(seen.selected, "BV/PR/PR_LEN");
    // The request without a length key gets no folder; both keys of the structure show, below
    // the data dictionary (a folder without a short name has no text).
    EXPECT_EQ(seen.tree, "BV\n  \n    ST\n      ST_A\n      ST_B\n  NR\n    NR_LEN\n  PR\n    PR_LEN\n  RQ\n    RQ_LEN\n");
    EXPECT_EQ(codedType->getLengthKeyRefTarget().get(), structKey.get());
    EXPECT_EQ(fieldText(), "->   ST_B");
    // Cancel keeps it.
    runPicking([&] { field.selectReference(); return true; }, "BV/RQ/RQ_LEN", true, false);
    EXPECT_EQ(codedType->getLengthKeyRefTarget().get(), structKey.get());
}

TEST_F(InlineSelections, ALengthKeyOutsideEveryLayerOpensNoDialog) {
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    OmxDataObjectPropPtr dop = subset->appendDataObjectProps();
    OmxDiagCodedTypePtr codedType = dop->getOrCreateDiagCodedType();
    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(kField, &host));
    field.bindTyped(codedType.get(), nullptr, false);
    PromptScript none;
    field.selectReference();
    EXPECT_TRUE(none.log().empty());
    EXPECT_FALSE(codedType->getLengthKeyRefTarget());
}
