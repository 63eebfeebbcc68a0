// The parameter selections: per owning element where the parameters come from, under which
// folders, which one the SNREF or SNPATHREF text preselects, which radio opens, and that the
// choice comes back as a text with a null target.
#include <filesystem>
#include <functional>

#include <QApplication>

#include "hub/DbManager.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odx/odx_import.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/select/ParamSelections.h"
#include "selection_capture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Sets the short name and, where the class has an odxId member, an id built from the name and the
// object's own number. An object named P1 with number 17 gets P1.ID.17, so the two parameters
// called P1 still carry different ids. It returns the pointer it was given, so an append call can
// be wrapped directly.
ODBObjectPtr named(ODBObjectPtr o, const char16_t* name) {
    o->setShortName(name);
    if (const orvadb::MemberMeta* id = o->getClassMeta()->odxId)
        orvadb::setText(o.get(), id, MString(name) + u".ID." + orvadb::fromUtf8(std::to_string(o->getId())));
    return o;
}

// One layer BV with a service SVC (request REQ: P1 leading to structure ST with A and B, P2, a
// second P1; responses RESP with O1 leading to ST and O2, RESP2 with O1 again) and a job JOB
// (inputs I1 twice, output J1); EV inherits from BV.
struct Params : LayerDb {
    TestApp app;
    DbManager manager{nullptr};
    // Member initialisers run in declaration order, so the container has to stand above the two
    // layers created in it.
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), ev = layer(c, 49, u"EV");
    ODBObjectPtr svc, job, req, resp, resp2, st, p1, p2, p1b, a, o1, o2, o1b, i1, i1b;

    // Picks the append call by trying the holder as a structure, then as a request. Whatever is
    // left is taken for a response without a check, so the holder must be one of these three.
    ODBObjectPtr param(ODBObjectPtr holder, DbObjectClass cls, const char16_t* name) {
        OmxBasicStructurePtr s(holder);
        ODBObjectPtr p;
        if (s) p = ODBObjectPtr(s->appendParams(cls));
        else if (OmxRequestPtr r{holder}) p = ODBObjectPtr(r->appendParams(cls));
        else p = ODBObjectPtr(OmxResponsePtr(holder)->appendParams(cls));
        return named(p, name);
    }
    // Builds from the leaves up: the structure before the parameters that point to it, the request
    // and responses before the service that references them. Every test in this fixture starts
    // from this graph and adds only its own referring element.
    void SetUp() override {
        // EV owns no communications itself. Through this parent reference the tests reach SVC and
        // JOB from EV.
        parentRef(ev, bv);
        OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
        st = named(ODBObjectPtr(dds->appendStructures()), u"ST");
        a = param(st, eOmxClass_ParamCodedConst, u"A");
        param(st, eOmxClass_ParamCodedConst, u"B");
        req = named(ODBObjectPtr(bv->appendRequests()), u"REQ");
        p1 = param(req, eOmxClass_ParamValue, u"P1");
        // This reference to ST makes the nested entries P1.A and P1.B appear beside P1. P2 has
        // none and gives a single entry.
        OmxParamPtr(p1)->setDopRefTarget(st.get());
        p2 = param(req, eOmxClass_ParamCodedConst, u"P2");
        // A second P1 of another class. Selections that offer texts list the name once, those that
        // offer objects list both.
        p1b = param(req, eOmxClass_ParamPhysConst, u"P1");
        // The only reserved parameter. It appears in the ordinary request trees but must drop out
        // of the POS-RESPONSE-SUPPRESSABLE list.
        param(req, eOmxClass_ParamReserved, u"P3");
        resp = named(ODBObjectPtr(bv->appendPosResponses()), u"RESP");
        o1 = param(resp, eOmxClass_ParamValue, u"O1");
        OmxParamPtr(o1)->setDopRefTarget(st.get());
        o2 = param(resp, eOmxClass_ParamCodedConst, u"O2");
        resp2 = named(ODBObjectPtr(bv->appendPosResponses()), u"RESP2");
        // Repeats the name from RESP but leads to no structure. It is the sole parameter of RESP2,
        // so RESP2 stays an empty folder wherever repeated names are offered once.
        o1b = param(resp2, eOmxClass_ParamCodedConst, u"O1");
        OmxDiagServicePtr service(bv->appendDiagComms(eOmxClass_DiagService));
        svc = named(ODBObjectPtr(service), u"SVC");
        service->setRequestRefTarget(req.get());
        service->addPosResponseRefs(resp.get());
        service->addPosResponseRefs(resp2.get());
        OmxSingleEcuJobPtr j(bv->appendDiagComms(eOmxClass_SingleEcuJob));
        job = named(ODBObjectPtr(j), u"JOB");
        i1 = named(ODBObjectPtr(j->appendInputParams()), u"I1");
        i1b = named(ODBObjectPtr(j->appendInputParams()), u"I1");
        named(ODBObjectPtr(j->appendOutputParams()), u"J1");
        // The selections that look a service up by short name depend on this current layer. Tests
        // that clear it do so to reach the branches without a layer.
        manager.setCurrentDiagLayer(bv);
    }

    // One preset and what the dialog shows for it. The field preselected holds the owning element
    // and the object, not the folder path: the nested A reads ST/A although it hangs below REQ. A
    // dash means that nothing is selected.
    struct Row {
        const char16_t* snRef;
        const char16_t* snPathRef;
        std::string preselected, radio, text;
    };
    // Opens the selection once per row: the preset it shows; Cancel leaves the texts alone.
    template <class Select>
    void expectPresets(const Select& select, std::initializer_list<Row> rows) {
        // Each row gets its own script, capture and copies of the texts, so nothing carries over
        // from one row to the next.
        for (const Row& r : rows) {
            SCOPED_TRACE(u8(CString(r.snRef)) + "|" + u8(CString(r.snPathRef)));
            PromptScript script;
            CapturedRun seen;
            expectSelection(script, seen, "", IDCANCEL);
            CString snRef = r.snRef, snPathRef = r.snPathRef;
            // Cancel must give false and leave both texts as they were, even when the dialog
            // showed something else. For the path X.B of a table row the dialog shows ST.B, yet
            // the caller keeps X.B.
            EXPECT_FALSE(select(snRef, snPathRef));
            EXPECT_EQ(seen.preselected, r.preselected);
            EXPECT_EQ(seen.radio, r.radio);
            EXPECT_EQ(seen.text, r.text);
            EXPECT_EQ(u8(snRef), u8(CString(r.snRef)));
            EXPECT_EQ(u8(snPathRef), u8(CString(r.snPathRef)));
        }
    }
    // One confirmed run: the tree, and the texts after OK with pick chosen.
    template <class Select>
    CapturedRun confirm(const Select& select, const std::string& pick, CString& snRef, CString& snPathRef,
                  const std::string& png = "") {
        // The two texts go in as the preset and come out as the result. An empty pick confirms
        // whatever the dialog preselected, so a caller can test that a preset survives OK.
        PromptScript script;
        CapturedRun seen;
        expectSelection(script, seen, pick, IDOK, png);
        EXPECT_TRUE(select(snRef, snPathRef));
        return seen;
    }
};

// Each line is the object's name with the offered text in brackets, in name order rather than
// append order. That is why A[P1.A] stands above P1[P1]. The six spaces are the depth below layer,
// service and request, so the constant only fits trees with these three folders.
const std::string kReqTree = "      A[P1.A]\n      B[P1.B]\n      P1[P1]\n      P2[P2]\n      P3[P3]\n";

}  // namespace

// The relation points to its service by object. The tree and the paths nevertheless start at the
// layer, so a full path reads BV.SVC.REQ.P2 while a short name is just P2.
TEST_F(Params, ACommRelationOffersItsCommunicationsRequestOnce) {
    OmxCommRelationPtr relation = OmxBaseVariantPtr(bv)->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations();
    relation->setDiagCommRefTarget(svc.get());
    OmxInputParamPtr target;
    // Fixes the context, target and manager so that only the two texts vary, which is the call
    // shape both helpers expect. The target is held by reference and can be inspected after a run.
    auto in = [&](CString& s, CString& p) { return selectInParamIf(ODBObjectPtr(relation), target, s, p, &manager); };
    // A short name also finds nested parameters: A alone lands on the A of ST. The nested path
    // goes straight from P1 to A without naming ST. A text that matches nothing stays in the
    // dialog, and a path, matching or not, opens the path radio.
    expectPresets(in, {
        {u"P2", u"", "REQ/P2", "SnRef", "P2"},
        {u"", u"BV.SVC.REQ.P2", "REQ/P2", "SnPathRef", "BV.SVC.REQ.P2"},
        {u"", u"BV.SVC.REQ.P1.A", "ST/A", "SnPathRef", "BV.SVC.REQ.P1.A"},
        {u"A", u"", "ST/A", "SnRef", "A"},
        {u"NONE", u"", "-", "SnRef", "NONE"},
        {u"", u"BV.SVC.NONE", "-", "SnPathRef", "BV.SVC.NONE"},
        {u"", u"", "-", "SnRef", ""},
    });
    // The preset P2 opens the short name radio, and picking another entry does not change that.
    // The entry A[P1.A] therefore comes back as the short name A and not as the path P1.A.
    CString snRef = u"P2", snPathRef;
    const CapturedRun seen = confirm(in, "BV/SVC/REQ/A[P1.A]", snRef, snPathRef, "refselect_param_path.png");
    // The second P1 is not offered again, nor its nested texts.
    EXPECT_EQ(seen.tree, "BV\n  SVC\n    REQ\n" + kReqTree);
    EXPECT_EQ(seen.title, "Select InputParam-If-SnRef");
    EXPECT_EQ(seen.mode, SelectReferenceDlg::kModeSnRefOrPath);
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(snRef), "A");
    EXPECT_EQ(u8(snPathRef), "");

    // The out twin lists the responses (each below a folder chain of its own); a name offered for
    // RESP is not offered for RESP2.
    OmxOutputParamPtr out;
    // The path is confirmed unchanged, so it must come back whole in the path text while the short
    // name text stays empty.
    CString s = u"", p = u"BV.SVC.RESP.O2";
    PromptScript script;
    CapturedRun shown;
    expectSelection(script, shown, "", IDOK);
    ASSERT_TRUE(selectOutParamIf(ODBObjectPtr(relation), out, s, p, &manager));
    // The only parameter of RESP2 is O1, and RESP has already offered that text, so the second
    // chain ends in an empty folder.
    EXPECT_EQ(shown.tree, "BV\n  SVC\n    RESP\n      A[O1.A]\n      B[O1.B]\n      O1[O1]\n      O2[O2]\n  SVC\n    RESP2\n");
    EXPECT_EQ(shown.preselected, "RESP/O2");
    EXPECT_EQ(shown.radio, "SnPathRef");
    EXPECT_EQ(u8(p), "BV.SVC.RESP.O2");
    EXPECT_EQ(u8(s), "");

    // No DIAG-COMM: the message and no dialog.
    relation->setDiagCommRefTarget(nullptr);
    // The expected message is registered before the call that raises it. The script has no dialog
    // left at this point.
    script.messageBox(u"Please select a DiagComm first!");
    EXPECT_FALSE(selectInParamIf(ODBObjectPtr(relation), target, s, p, &manager));
    // By short name without a current layer: silent.
    relation->getDiagCommRef()->setSnRef(u"SVC");
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    EXPECT_FALSE(selectOutParamIf(ODBObjectPtr(relation), out, s, p, &manager));
}

// The selections of a COMM-RELATION and of a connector, input and output alike, keep the wait
// cursor up while their dialog is open; a matching parameter shows it only while it gathers.
TEST_F(Params, TheWaitCursorOfACommRelationLastsUntilItsDialogHasClosed) {
    OmxCommRelationPtr relation = OmxBaseVariantPtr(bv)->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations();
    relation->setDiagCommRefTarget(svc.get());
    OmxMatchingParameterPtr matching = OmxEcuVariantPtr(ev)->appendEcuVariantPatterns()->appendMatchingParameters();
    // The pattern refers to SVC by short name, whereas the relation and the write connector hold
    // object references to it.
    matching->getDiagCommRef()->setSnRef(u"SVC");
    OmxWriteDiagCommConnectorPtr write = root->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords()
                                             ->appendDiagCommDataConnectors()->getOrCreateWriteDiagCommConnector();
    write->setWriteDiagCommRefTarget(svc.get());
    struct Case {
        const char* what;
        ODBObjectPtr context;
        bool input;
        bool cursorOverDialog;
    } cases[] = {{"output of a COMM-RELATION", ODBObjectPtr(relation), false, true},
                 {"output of a MATCHING-PARAMETER", ODBObjectPtr(matching), false, false},
                 {"input of a COMM-RELATION", ODBObjectPtr(relation), true, true},
                 {"input of a write connector", ODBObjectPtr(write), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag starts as the opposite of the expected value, so a run in which the dialog
        // never opens cannot pass by accident.
        bool shown = false, cursor = !c.cursorOverDialog;
        PromptScript script;
        // The callback runs while the dialog is open, the only moment at which the two kinds of
        // selection differ. Returning IDCANCEL ends the dialog without a choice, hence the false
        // expected below.
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog&) {
            shown = true;
            // Qt returns a null pointer here when no override cursor is set, so this records
            // whether the wait cursor is still up.
            cursor = QApplication::overrideCursor() != nullptr;
            return IDCANCEL;
        });
        OmxOutputParamPtr out;
        OmxInputParamPtr in;
        CString s, p;
        EXPECT_FALSE(c.input ? selectInParamIf(c.context, in, s, p, &manager) : selectOutParamIf(c.context, out, s, p, &manager));
        EXPECT_TRUE(shown);
        EXPECT_EQ(cursor, c.cursorOverDialog);
        // After the call no override cursor may remain, also after Cancel. One left behind would
        // make the next case see a cursor that it did not set.
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

// Both contexts offer the parameters as plain objects. The tree lines therefore carry no bracketed
// text, and repeated names are kept.
TEST_F(Params, AnInterfaceLinkAndAnIdentDescListParametersAsObjects) {
    OmxFunctionInParamPtr inParam = OmxBaseFunctionNodePtr(root->appendFunctionDictionaries()->appendFunctionNodes().object())
                                        ->appendFunctionInParams();
    inParam->getOrCreateFunctionDiagCommConnector()->setDiagCommRefTarget(job.get());
    // With two parameters called I1 the preset is ambiguous. The empty pick below confirms the
    // preselected one, and only its name comes back.
    OmxInputParamPtr target;
    CString snRef = u"I1", snPathRef;
    CapturedRun seen = confirm([&](CString& s, CString& p) { return selectInParamIf(ODBObjectPtr(inParam), target, s, p, &manager); },
                         "", snRef, snPathRef);
    // Both I1 are offered; the last one is preselected.
    EXPECT_EQ(seen.tree, "JOB\n  I1\n  I1\n");
    EXPECT_EQ(seen.title, "Select InParam-If-SnRef");
    // This selection offers a short name only, whereas the one for a COMM-RELATION also accepts a
    // path.
    EXPECT_EQ(seen.mode, SelectReferenceDlg::kModeSnRef);
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(snRef), "I1");

    // An IDENT-DESC: the connector's layers and what they inherit, each layer once.
    OmxEcuMemConnectorPtr connector = root->appendFlashs()->appendEcuMemConnectors();
    // BV is reached twice, once as the parent of EV and once through its own reference on the next
    // line. The tree must still show it a single time.
    connector->addLayerRefs(ev.object());
    connector->addLayerRefs(bv.object());
    ODBObjectPtr ident(connector->appendIdentDescs());
    // No communication is named yet, so this P1 is searched across all those of the layers. JOB
    // has only I1, which leaves the request of SVC.
    snRef = u"P1";
    PromptScript script;
    expectSelection(script, seen, "", IDCANCEL);
    EXPECT_FALSE(selectInParamIf(ident, target, snRef, snPathRef, &manager));
    // EV owns no communication and so shows no folder.
    EXPECT_EQ(seen.tree, "BV\n  JOB\n    I1\n    I1\n  SVC\n    REQ\n      P1\n      P1\n      P2\n      P3\n");
    EXPECT_EQ(seen.preselected, "REQ/P1");
    EXPECT_EQ(seen.title, "Select InputParam-If-SnRef");

    // The out twin names its service and lists it in full under every layer that offers it.
    OmxIdentDescPtr(ident)->getDiagCommRef()->setSnRef(u"SVC");
    OmxOutputParamPtr out;
    // The path names the O1 of RESP2, which the tree below does not list. Nothing is preselected,
    // yet the path radio opens because the path text is not empty.
    CString s, p = u"EV.SVC.RESP2.O1";
    expectSelection(script, seen, "", IDCANCEL);
    EXPECT_FALSE(selectOutParamIf(ident, out, s, p, &manager));
    const std::string offered = "  SVC\n    RESP\n      A[O1.A]\n      B[O1.B]\n      O1[O1]\n      O2[O2]\n  SVC\n    RESP2\n";
    // The same names come up under BV and again under EV, so the check for repeats starts afresh
    // with each layer. Inside one layer it still leaves RESP2 empty.
    EXPECT_EQ(seen.tree, "BV\n" + offered + "EV\n" + offered);
    EXPECT_EQ(seen.radio, "SnPathRef");
    EXPECT_EQ(seen.preselected, "-");
    // Both texts empty: the SnRef radio.
    s = p = CString();
    expectSelection(script, seen, "", IDCANCEL);
    EXPECT_FALSE(selectOutParamIf(ident, out, s, p, &manager));
    EXPECT_EQ(seen.radio, "SnRef");
    // Not below an ECU-MEM-CONNECTOR: refused.
    EXPECT_FALSE(selectOutParamIf(ODBObjectPtr(root->appendFlashs()->appendEcuMemConnectors()->appendFlashClasss()), out,
                                  s, p, &manager));
}

// The start of the path depends on the owner. For a state reference of a service it is the
// request, for one of a job the job, for one of a table row the structure, and for a write
// connector the communication.
TEST_F(Params, StateReferencesAndConnectorsMatchByNameOrPath) {
    // The reference lives inside SVC, so no communication has to be named. Paths begin at the
    // request: REQ.P2 is found, while SVC.REQ.P2 with the service in front matches nothing.
    ODBObjectPtr state(OmxDiagCommPtr(svc)->appendPreConditionStateRefs());
    OmxInputParamPtr target;
    auto byState = [&](CString& s, CString& p) { return selectInParamIf(state, target, s, p, &manager); };
    expectPresets(byState, {
        {u"P2", u"", "REQ/P2", "SnRef", "P2"},
        {u"", u"REQ.P2", "REQ/P2", "SnPathRef", "REQ.P2"},
        {u"", u"REQ.P1.B", "ST/B", "SnPathRef", "REQ.P1.B"},
        {u"", u"SVC.REQ.P2", "-", "SnPathRef", "SVC.REQ.P2"},
    });
    // A path as preset opens the path radio, so the picked P2 comes back as REQ.P2 and the short
    // name text stays empty.
    CString snRef, snPathRef = u"REQ.P2";
    CapturedRun seen = confirm(byState, "REQ/P2[P2]", snRef, snPathRef);
    EXPECT_EQ(seen.tree, "REQ\n  A[P1.A]\n  B[P1.B]\n  P1[P1]\n  P2[P2]\n  P3[P3]\n");
    EXPECT_EQ(seen.title, "Select Param");
    EXPECT_EQ(u8(snRef), "");
    EXPECT_EQ(u8(snPathRef), "REQ.P2");

    // A job's: its input parameters, each name once, by name or by the path from the job.
    ODBObjectPtr jobState(OmxDiagCommPtr(job)->appendStateTransitionRefs());
    auto byJobState = [&](CString& s, CString& p) { return selectInParamIf(jobState, target, s, p, &manager); };
    // I1 exists twice in the job, but the texts are offered once each, so the short name and the
    // path JOB.I1 both lead to the single entry.
    expectPresets(byJobState, {
        {u"I1", u"", "JOB/I1", "SnRef", "I1"},
        {u"", u"JOB.I1", "JOB/I1", "SnPathRef", "JOB.I1"},
        {u"", u"JOB.NONE", "-", "SnPathRef", "JOB.NONE"},
    });
    // Both texts are shared by the sections of this test. They are set again here so that REQ.P2
    // from the run above does not serve as the preset for the job.
    snRef = CString();
    snPathRef = u"JOB.I1";
    seen = confirm(byJobState, "JOB/I1[I1]", snRef, snPathRef);
    EXPECT_EQ(seen.tree, "JOB\n  I1[I1]\n");
    EXPECT_EQ(u8(snPathRef), "JOB.I1");
    EXPECT_FALSE(target);

    // A row's structure: the path's last part names the parameter.
    OmxTablePtr table = bv->getDiagDataDictionarySpec()->appendTables();
    OmxTableRowPtr row = table->appendTableRows();
    row->setStructureRefTarget(st.get());
    ODBObjectPtr rowState(row->appendPreConditionStateRefs());
    // The part ahead of the dot is not compared: X.B finds B although nothing is called X, and the
    // dialog then shows the path ST.B. With nothing ahead of the dot, .B finds no parameter and
    // stays as typed.
    expectPresets([&](CString& s, CString& p) { return selectInParamIf(rowState, target, s, p, &manager); },
                  {{u"", u"X.B", "ST/B", "SnPathRef", "ST.B"}, {u"", u".B", "-", "SnPathRef", ".B"}});
    // A context of another class: refused without a dialog.
    EXPECT_FALSE(selectInParamIf(ODBObjectPtr(bv), target, snRef, snPathRef, &manager));

    // A write connector: the path from the communication, compared without a leading dot.
    OmxWriteDiagCommConnectorPtr write = root->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords()
                                             ->appendDiagCommDataConnectors()->getOrCreateWriteDiagCommConnector();
    write->setWriteDiagCommRefTarget(svc.get());
    // The value is a child of the connector, and the service reference sits on the connector, so
    // the selection has to look at the parent.
    ODBObjectPtr value(write->appendWriteParamValues());
    auto byValue = [&](CString& s, CString& p) { return selectInParamIf(value, target, s, p, &manager); };
    expectPresets(byValue, {{u"", u"SVC.REQ.P2", "REQ/P2", "SnPathRef", "SVC.REQ.P2"},
                            {u"", u"SVC.REQ.NONE", "-", "SnPathRef", "SVC.REQ.NONE"}});
    // With both texts empty the short name radio is the default, so the picked entry comes back as
    // P1 and not as a path.
    snPathRef = CString();
    seen = confirm(byValue, "SVC/REQ/P1[P1]", snRef, snPathRef);
    EXPECT_EQ(seen.tree, "SVC\n  REQ\n    A[P1.A]\n    B[P1.B]\n    P1[P1]\n    P2[P2]\n    P3[P3]\n");
    EXPECT_EQ(seen.title, "Select InParam-If");
    EXPECT_EQ(u8(snRef), "P1");
    // Nothing to resolve: the message.
    write->setWriteDiagCommRefTarget(nullptr);
    PromptScript script;
    script.messageBox(u"Please select a DiagComm first!");
    EXPECT_FALSE(selectInParamIf(value, target, snRef, snPathRef, &manager));
}

// These elements look for their service in different layers, although BV supplies it each time.
// SVC is also reachable when the pattern belongs to EV, which has no service of its own.
TEST_F(Params, MatchingElementsFindTheirServiceInTheirLayers) {
    OmxOutputParamPtr target;
    // An ECU-variant pattern: the base variants the ECU variant inherits from.
    OmxMatchingParameterPtr matching = OmxEcuVariantPtr(ev)->appendEcuVariantPatterns()->appendMatchingParameters();
    matching->getDiagCommRef()->setSnRef(u"SVC");
    auto byPattern = [&](CString& s, CString& p) { return selectOutParamIf(ODBObjectPtr(matching), target, s, p, &manager); };
    // The paths start with BV, the layer that owns the service, even though the pattern itself
    // lies in EV.
    expectPresets(byPattern, {{u"O2", u"", "RESP/O2", "SnRef", "O2"},
                              {u"", u"BV.SVC.RESP.O1.B", "ST/B", "SnPathRef", "BV.SVC.RESP.O1.B"}});
    CString s, p;
    CapturedRun seen = confirm(byPattern, "BV/SVC/RESP/O2[O2]", s, p);
    EXPECT_EQ(seen.tree, "BV\n  SVC\n    RESP\n      A[O1.A]\n      B[O1.B]\n      O1[O1]\n      O2[O2]\n  SVC\n    RESP2\n");
    EXPECT_EQ(seen.title, "Select OutParam-If");
    EXPECT_EQ(u8(s), "O2");

    // A base-variant pattern: the base variant above it.
    OmxMatchingBaseVariantParameterPtr bvParam =
        OmxBaseVariantPtr(bv)->getOrCreateBaseVariantPattern()->appendMatchingBaseVariantParameters();
    bvParam->getDiagCommRef()->setSnRef(u"JOB");
    // The short name O2 is still set from the run above and matches nothing in JOB. The pick
    // replaces it with J1.
    seen = confirm([&](CString& a, CString& b) { return selectOutParamIf(ODBObjectPtr(bvParam), target, a, b, &manager); },
                   "BV/JOB/J1[J1]", s, p);
    EXPECT_EQ(seen.tree, "BV\n  JOB\n    J1[J1]\n");
    EXPECT_EQ(u8(s), "J1");

    // A matching component: its communication's own layer; nothing designated, the message.
    OmxMatchingComponentPtr component =
        root->appendVehicleInfoSpecs()->appendInfoComponents()->appendMatchingComponents();
    // Nothing has been designated on the component at this point, so the refusal with its message
    // must come before any dialog. The wording differs from the other selections because a
    // multiple ECU job is accepted here too.
    PromptScript script;
    script.messageBox(u"Please select a DiagComm or a multiple ECU-Job first!");
    EXPECT_FALSE(selectOutParamIf(ODBObjectPtr(component), target, s, p, &manager));
    component->setDiagCommRefTarget(svc.get());
    // Both responses have an O1, and the preselection settles on the one in RESP. A function
    // out-parameter, tested further down, settles on the one in RESP2.
    s = u"O1";
    seen = confirm([&](CString& a, CString& b) { return selectOutParamIf(ODBObjectPtr(component), target, a, b, &manager); },
                   "", s, p);
    EXPECT_EQ(seen.preselected, "RESP/O1");
    EXPECT_EQ(u8(s), "O1");
}

// The class of the context decides what is gathered: response parameters for an ENV-DATA-DESC,
// request parameters for a POS-RESPONSE-SUPPRESSABLE, and the sibling key parameters for a
// table-struct parameter.
TEST_F(Params, ParameterReferencesOfResponsesSuppressionAndTableKeys) {
    OmxParamPtr target;
    // ENV-DATA-DESC: every service's positive responses of the current layer.
    ODBObjectPtr desc(bv->getDiagDataDictionarySpec()->appendEnvDataDescs());
    auto byDesc = [&](CString& s, CString& p) { return selectParam(desc, target, s, p, &manager); };
    // The last row preselects the O1 of RESP2 although the tree below shows RESP2 empty. A path is
    // thus matched even for a parameter whose text is not offered a second time.
    expectPresets(byDesc, {{u"O2", u"", "RESP/O2", "SnRef", "O2"},
                           {u"", u"BV.SVC.RESP.O1.A", "ST/A", "SnPathRef", "BV.SVC.RESP.O1.A"},
                           {u"", u"BV.SVC.RESP2.O1", "RESP2/O1", "SnPathRef", "BV.SVC.RESP2.O1"}});
    CString s, p;
    CapturedRun seen = confirm(byDesc, "BV/SVC/RESP/B[O1.B]", s, p);
    EXPECT_EQ(seen.title, "Select Response Param");
    EXPECT_EQ(seen.tree, "BV\n  SVC\n    RESP\n      A[O1.A]\n      B[O1.B]\n      O1[O1]\n      O2[O2]\n  SVC\n    RESP2\n");
    EXPECT_EQ(u8(s), "B");
    // No layer, no spec: an untitled empty dialog.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    // OK on the empty dialog still counts as confirmed, since the helper expects true. The title
    // is only the suffix for an empty list, with no heading in front of it.
    seen = confirm(byDesc, "", s, p);
    EXPECT_EQ(seen.title, "  -> No objects available ! ");
    // No layer but a MULTIPLE-ECU-JOB-SPEC: every job's output parameters under it and their job, a
    // job without any with its folders; nothing preselected; the choice comes back as a short name.
    OmxMultipleEcuJobSpecPtr jobSpec = root->appendMultipleEcuJobSpecs();
    jobSpec.object()->setShortName(u"SPEC");
    OmxMultipleEcuJobPtr j1 = jobSpec->appendMultipleEcuJobs(), j2 = jobSpec->appendMultipleEcuJobs();
    j1.object()->setShortName(u"J1");
    j2.object()->setShortName(u"J2");
    named(ODBObjectPtr(j1->appendOutputParams()), u"M1");
    named(ODBObjectPtr(j1->appendOutputParams()), u"M2");
    // The job spec takes effect here because the current layer was cleared above.
    manager.setCurrentMultipleEcuJobSpec(jobSpec);
    // M2 exists in the job, yet it is not preselected. The run shows that the picked M1 replaces
    // it.
    s = u"M2";
    p = CString();
    seen = confirm(byDesc, "SPEC/J1/M1", s, p);
    EXPECT_EQ(seen.title, "Select Output Param");
    EXPECT_EQ(seen.tree, "SPEC\n  J1\n    M1\n    M2\n  J2\n");
    EXPECT_EQ(seen.preselected, "-");
    EXPECT_EQ(u8(s), "M1");
    EXPECT_EQ(u8(p), "");
    EXPECT_FALSE(target);
    // Restores the state the fixture set up, with BV as current layer and no job spec, for the
    // sections that follow.
    manager.setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr());
    manager.setCurrentDiagLayer(bv);

    // POS-RESPONSE-SUPPRESSABLE: only coded-const, value, phys-const and table-key parameters.
    ODBObjectPtr suppressable(OmxDiagServicePtr(svc)->getOrCreatePosResponseSuppressable());
    auto bySuppressable = [&](CString& a, CString& b) { return selectParam(suppressable, target, a, b, &manager); };
    expectPresets(bySuppressable, {{u"P1", u"", "REQ/P1", "SnRef", "P1"}, {u"", u"REQ.P2", "REQ/P2", "SnPathRef", "REQ.P2"}});
    s = p = CString();
    seen = confirm(bySuppressable, "REQ/P2[P2]", s, p);
    EXPECT_EQ(seen.tree, "REQ\n  A[P1.A]\n  B[P1.B]\n  P1[P1]\n  P2[P2]\n");
    // Here the choice also comes back as an object: the target is P2 itself, where the other text
    // selections leave it null.
    EXPECT_EQ(target, OmxParamPtr(p2));

    // A table key of a table-struct parameter: the parent's key parameters as objects.
    ODBObjectPtr key1 = param(st, eOmxClass_ParamTableKey, u"K1");
    ODBObjectPtr tableStruct = param(st, eOmxClass_ParamTableStruct, u"TS");
    // The previous section left P2 in the target. It is emptied because a target that is set opens
    // the object link radio, as the last run of this test shows.
    target = OmxParamPtr();
    s = u"K1";
    // Only K1 is listed: A, B and the table-struct parameter itself share the same parent but are
    // not key parameters. The empty pick confirms K1, which was preselected from its name.
    seen = confirm([&](CString& a, CString& b) { return selectParam(tableStruct, target, a, b, &manager); }, "", s, p);
    EXPECT_EQ(seen.title, "Select TableKey ");
    EXPECT_EQ(seen.tree, "ST\n  K1\n");
    EXPECT_EQ(seen.radio, "SnRef");
    EXPECT_EQ(u8(s), "K1");
    EXPECT_FALSE(target);
    // With a target set, the dialog opens on the object link, and confirming keeps that target.
    // The short name K1 is cleared, while the path text is passed through untouched.
    target = OmxParamPtr(key1);
    p = u"kept";
    PromptScript script;
    expectSelection(script, seen);
    ASSERT_TRUE(selectParam(tableStruct, target, s, p, &manager));
    EXPECT_EQ(seen.radio, "OdxLink");
    EXPECT_EQ(target, OmxParamPtr(key1));
    EXPECT_EQ(u8(s), "");
    EXPECT_EQ(u8(p), "kept");
}

// The connector is passed as the context itself, not through a child element. It holds both an
// input and an output list, so the extra argument tells which of the two is meant.
TEST_F(Params, ASubComponentConnectorsInterfaceListsReadTheConnectorItself) {
    OmxSubComponentParamConnectorPtr connector = bv->appendSubComponents()->appendSubComponentParamConnectors();
    connector->getDiagCommRef()->setSnRef(u"SVC");
    OmxParamPtr target;
    CString s, p = u"BV.SVC.REQ.P2";
    CapturedRun seen = confirm(
        [&](CString& a, CString& b) { return selectParam(ODBObjectPtr(connector), target, a, b, &manager, kInParamIfRefList); },
        "", s, p);
    EXPECT_EQ(seen.title, "Select InParamIf");
    EXPECT_EQ(seen.tree, "BV\n  SVC\n    REQ\n" + kReqTree);
    EXPECT_EQ(seen.preselected, "REQ/P2");
    EXPECT_EQ(u8(p), "BV.SVC.REQ.P2");
    // Same connector and service, but the other list kind: the search moves from the request to
    // the responses, where O2 is found by short name.
    s = u"O2";
    p = CString();
    seen = confirm(
        [&](CString& a, CString& b) { return selectParam(ODBObjectPtr(connector), target, a, b, &manager, kOutParamIfRefList); },
        "", s, p);
    EXPECT_EQ(seen.title, "Select OutParamIf");
    EXPECT_EQ(seen.preselected, "RESP/O2");
    // Without a list kind the connector is no context of its own.
    EXPECT_FALSE(selectParam(ODBObjectPtr(connector), target, s, p, &manager));
}

TEST_F(Params, TheParamEntryDispatchesByElementName) {
    // Registers the selectors that editParamRef relies on. They are held in a global object, which
    // the last line of the test resets so that other tests do not find them installed.
    installReferenceSelection();
    OmxCommRelationPtr relation = OmxBaseVariantPtr(bv)->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations();
    relation->setDiagCommRefTarget(svc.get());
    // Both cases share one owner, so only the element name can lead to the right selection. The
    // holder is the reference that the edit must fill in.
    struct Case {
        const char16_t* element;
        ODBReferencePtr holder;
        std::string pick, title, after;
    };
    const Case cases[] = {
        {u"InParamIfRef", relation->getInParamIfRef(), "BV/SVC/REQ/P2[P2]", "Select InputParam-If-SnRef", "P2"},
        {u"OutParamIfRef", relation->getOutParamIfRef(), "BV/SVC/RESP/O2[O2]", "Select OutputParam-If-SnRef", "O2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(CString(k.element)));
        PromptScript script;
        CapturedRun seen;
        expectSelection(script, seen, k.pick);
        ASSERT_TRUE(editParamRef(ODBObjectPtr(relation), nullptr, k.holder.get(), &manager, k.element));
        EXPECT_EQ(seen.title, k.title);
        // The edit writes the choice into the reference itself, which must now be of the short
        // name kind.
        EXPECT_EQ(k.holder->getKind(), ODBReference::SnRef);
        EXPECT_EQ(u8(k.holder->getSnRef()), k.after);
    }
    // ParamRef of an ENV-DATA-DESC, by path.
    OmxEnvDataDescPtr desc = bv->getDiagDataDictionarySpec()->appendEnvDataDescs();
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [](CDialog& d) {
        // The radio is switched before the entry is picked. The new reference is empty and would
        // otherwise open on the short name, giving A instead of the full path.
        clickButton(d, kelmot::refselect::IDC_REF_SNPATHREF);
        EXPECT_TRUE(selectItem(asSelect(d).tree(), "BV/SVC/RESP/A[O1.A]"));
        clickButton(d, IDOK);
        return -1;
    });
    ASSERT_TRUE(editParamRef(ODBObjectPtr(desc), nullptr, desc->getParamRef().get(), &manager, u"ParamRef"));
    EXPECT_EQ(desc->getParamRef()->getKind(), ODBReference::SnPathRef);
    // The stored path joins layer, service and response with the offered text O1.A, and so gives
    // BV.SVC.RESP.O1.A.
    EXPECT_EQ(u8(desc->getParamRef()->getSnPathRef()), "BV.SVC.RESP.O1.A");
    refSelectors() = RefSelectors();
}

TEST(OfferedTexts, ClearingEmptiesTheSetForTheNextWalk) {
    WideStringMap seen;
    // Clearing a map that holds nothing must work too, since a first walk starts with one.
    clearWideStringMap(seen);
    EXPECT_TRUE(seen.empty());
    // Asking for the entry is enough to create it, so the returned value can be ignored.
    wideStringMapAt(seen, u"P1");
    wideStringMapAt(seen, u"P1.A");
    clearWideStringMap(seen);
    EXPECT_TRUE(seen.empty());
    // A P1 left over from an earlier walk would count as already offered, and the next walk would
    // leave it out of the tree.
    EXPECT_FALSE(lookupWideStringMap(seen, u"P1"));
    wideStringMapAt(seen, u"P1");
    EXPECT_TRUE(lookupWideStringMap(seen, u"P1"));
}

TEST_F(Params, AFunctionOutParamPreselectsTheLastResponsesMatch) {
    OmxFunctionOutParamPtr outParam =
        OmxBaseFunctionNodePtr(root->appendFunctionDictionaries()->appendFunctionNodes().object())->appendFunctionOutParams();
    outParam->getOrCreateFunctionDiagCommConnector()->setDiagCommRefTarget(svc.get());
    OmxOutputParamPtr target;
    auto byOut = [&](CString& s, CString& p) { return selectOutParamIf(ODBObjectPtr(outParam), target, s, p, &manager); };
    // Objects below service and response, both O1 offered; a name that matches nothing stays typed.
    expectPresets(byOut, {{u"O1", u"", "RESP2/O1", "", "O1"}, {u"NONE", u"", "-", "", "NONE"}});
    // This selection works with the short name alone, so the path text has to survive the
    // confirmed run unchanged.
    CString s = u"O1", p = u"kept";
    const CapturedRun seen = confirm(byOut, "SVC/RESP/O2", s, p);
    EXPECT_EQ(seen.title, "Select OutParam-If-SnRef");
    EXPECT_EQ(seen.tree, "SVC\n  RESP\n    O1\n    O2\n  RESP2\n    O1\n");
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(s), "O2");
    EXPECT_EQ(u8(p), "kept");
}

// The real data: the ECU configuration's read and write connectors and the function
// dictionary's interface parameters over the somersault services.
TEST_F(LayerDb, TheRealConnectorsAndFunctionParamsOfferTheirServicesParameters) {
    // Tells absent test data, which skips the test, from an import that went wrong, which fails it
    // with the returned message.
    bool present = false;
    const std::string failed = importSomersault(db, {"ecu_config.odx-e", "function_dictionary.odx-fd"}, present);
    if (!present) GTEST_SKIP() << "no odxtools/somersault.pdx in the test data";
    ASSERT_EQ(failed, "");
    TestApp app;
    // No current layer is set on this manager, so the services must be found from the connectors
    // and function parameters themselves.
    DbManager manager{nullptr};
    OmxDiagCommDataConnectorPtr data0 =
        root->getEcuConfigs(0)->getConfigDatas(0)->getConfigRecords(0)->getDiagCommDataConnectors(0);
    ASSERT_TRUE(data0);
    // The field preselected holds the bare parameter name, text is what the dialog shows, and
    // treeStart is only the beginning of the tree, so the rest of the imported service is not
    // pinned down.
    struct Case {
        const char* what;
        std::function<bool(CString&, CString&)> select;
        const char16_t* snRef;
        std::string title, preselected, text, treeStart;
    };
    OmxInputParamPtr in;
    OmxOutputParamPtr out;
    ODBObjectPtr read(data0->getReadDiagCommConnector()), write(data0->getWriteDiagCommConnector());
    OmxFunctionNodePtr node = root->getFunctionDictionaries(0)->getFunctionNodes(0);
    ODBObjectPtr fin(OmxBaseFunctionNodePtr(node.object())->getFunctionInParams(0));
    ODBObjectPtr fout(OmxBaseFunctionNodePtr(node.object())->getFunctionOutParams(0));
    // The two function parameters carry names that match nothing, and the dialog treats them
    // differently: the text of the in-parameter is emptied, that of the out-parameter stays as
    // typed.
    const Case cases[] = {
        {"read connector", [&](CString& s, CString& p) { return selectOutParamIf(read, out, s, p, &manager); },
         u"happiness_level", "Select OutParam-If", "happiness_level", "happiness_level", "report_status\n"},
        {"write connector", [&](CString& s, CString& p) { return selectInParamIf(write, in, s, p, &manager); },
         u"use_fire_ring", "Select InParam-If", "use_fire_ring", "use_fire_ring", "set_operation_params\n"},
        {"function in-param", [&](CString& s, CString& p) { return selectInParamIf(fin, in, s, p, &manager); },
         u"some_param_name", "Select InParam-If-SnRef", "-", "", "session_start\n"},
        {"function out-param", [&](CString& s, CString& p) { return selectOutParamIf(fout, out, s, p, &manager); },
         // The job has no output parameters: its folder alone.
         u"some_out_param_name", "Select OutParam-If-SnRef  -> No objects available ! ", "-", "some_out_param_name",
         "compulsory_program\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PromptScript script;
        CapturedRun seen;
        expectSelection(script, seen, "", IDCANCEL);
        CString s = k.snRef, p;
        EXPECT_FALSE(k.select(s, p));
        EXPECT_EQ(seen.title, k.title);
        EXPECT_EQ(seen.tree.substr(0, k.treeStart.size()), k.treeStart) << seen.tree;
        const std::string pre = seen.preselected;
        // Cuts off the owning element up to the last slash, so REQ/P1 would become P1. The dash
        // for no selection has no slash and is compared whole.
        EXPECT_EQ(pre.substr(pre.rfind('/') == std::string::npos ? 0 : pre.rfind('/') + 1), k.preselected);
        EXPECT_EQ(seen.text, k.text);
        // The text of the caller survives Cancel in every case, also for the function
        // in-parameter, whose dialog showed an empty text.
        EXPECT_EQ(u8(s), u8(CString(k.snRef)));
    }
}
