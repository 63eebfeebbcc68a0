// What the task pages' lists hold: rows and states by side, the cells' objects, the SD check's
// icons and the table rows by identity.
#include <algorithm>

#include "appconfig/settings.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "ecuview/pages/EcuViewVariantDlg.h"
#include "editors/special/SpecialTexts.h"
#include "editors/typed/TypedValue.h"
#include "page_fixture.h"
#include "refselect/resources/resource.h"

namespace ecupagetest {
namespace listfills {

using Rows = std::multiset<std::string>;

// Holds the elements the tests refer to by name. The fields starting with bv live in the base
// variant's dictionary and those starting with ev in the ECU variant's, which decides the state a
// row shows.
struct Model {
    OmxFunctClassPtr body, engine;
    OmxDiagServicePtr readBody, writeBody, start;
    OmxDtcDopPtr bvDtcs, evDtcs;
    OmxDtcPtr d1, d2, b1;
    OmxEnvDataDescPtr bvDesc, evDesc, evDesc2;
    OmxEnvDataPtr e1, e2;
};

// Fills two layers with related elements so that each list has own and inherited rows, matches and
// near misses. The tests then show pages on this one model and compare their lists.
struct ListFills : EcuPages {
    Model m;
    void SetUp() override {
        EcuPages::SetUp();
        m.body = addUnit(bv.object(), "Body");
        m.engine = addUnit(ev.object(), "Engine");
        m.readBody = addService(bv.object(), "ReadBody");
        m.readBody->addFunctClassRefs(m.body.object());
        m.readBody->addFunctClassRefs(m.body.object());   // twice: one row
        m.writeBody = addService(ev.object(), "WriteBody");
        m.writeBody->addFunctClassRefs(m.body.object());
        m.start = addService(ev.object(), "Start");
        m.start->addFunctClassRefs(m.engine.object());
        OmxRequestPtr request = ev->appendRequests();
        name(request.object(), "WriteReq");
        // The service's first cell is found through this link: service, request, then the
        // parameter with semantic SERVICE-ID. Its coded value 46 is decimal and appears as 2E,
        // since 2 * 16 + 14 = 46.
        m.writeBody->setRequestRefTarget(request.object());
        auto sid = request->appendParams(eOmxClass_ParamCodedConst);
        sid->setSemantic(u"SERVICE-ID");
        sid->setCodedValue(u"46");

        m.bvDtcs = bvDict->appendDtcDops();
        name(m.bvDtcs.object(), "BvDtcs");
        m.b1 = m.bvDtcs->getOrCreateDtcs()->appendDtcs();
        name(m.b1.object(), "B1");
        m.evDtcs = evDict->appendDtcDops();
        name(m.evDtcs.object(), "EvDtcs");
        m.d1 = m.evDtcs->getOrCreateDtcs()->appendDtcs();
        name(m.d1.object(), "D1");
        // The trouble codes tie DTCs to environment data. D1's 0x100 equals E1's DTC value, while
        // D2's 0x200 equals neither E1's 0x100 nor E2's 0x300, so D2 stays without environment
        // data.
        m.d1->setTroubleCode(0x100);
        m.d1->getOrCreateText()->setContent(u"Overheat");
        m.d2 = m.evDtcs->getDtcs()->appendDtcs();
        name(m.d2.object(), "D2");
        m.d2->setTroubleCode(0x200);
        // B1 belongs to BvDtcs and is only referenced here, so it must appear in EvDtcs's list of
        // references and not among its own DTCs.
        m.evDtcs->getDtcs()->addDtcRefs(m.b1.object());

        m.bvDesc = bvDict->appendEnvDataDescs();
        name(m.bvDesc.object(), "BvDesc");
        m.evDesc = evDict->appendEnvDataDescs();
        name(m.evDesc.object(), "EvDesc");
        m.e1 = m.evDesc->getOrCreateEnvDatas()->appendEnvDatas();
        name(m.e1.object(), "E1");
        m.e1->appendDtcValues()->setContent(0x100);
        // Both parameters are appended first and then named by index, so P1 and P2 depend on the
        // order of appending.
        m.e1->appendParams();
        m.e1->appendParams();
        name(m.e1->getParams(0).object(), "P1");
        name(m.e1->getParams(1).object(), "P2");
        m.e2 = m.evDesc->getEnvDatas()->appendEnvDatas();
        name(m.e2.object(), "E2");
        m.e2->appendDtcValues()->setContent(0x300);
        m.evDesc2 = evDict->appendEnvDataDescs();
        name(m.evDesc2.object(), "EvDesc2");
        m.evDesc2->addEnvDataRefs(m.e1.object());   // E1 in two descriptions
        // These two lie directly in the dictionaries, outside any description. The page of
        // environment data objects lists them and leaves out E1 and E2, which belong to EvDesc.
        name(bvDict->appendEnvDatas().object(), "BvLoose");
        name(evDict->appendEnvDatas().object(), "EvLoose");

        ev->appendComparamRefs()->getTarget()->setOdxLink(u"NOWHERE");   // unresolved
        ev->appendComparamRefs();                                          // no target at all
        db()->commit(true);
    }
    // The model's pointers refer to objects of the test's database, so they are released before
    // the base fixture takes that down.
    void TearDown() override {
        m = Model();
        EcuPages::TearDown();
    }
};

// One list of one page: how the page is shown, which list, the rows expected.
struct FillCase {
    const char* what;
    // Shows the page and returns its list, or null if the expected page did not appear. The list
    // belongs to the page, so the pointer is good only until the next page is shown.
    std::function<CEditListControl*(ListFills&)> list;
    // Each entry is the row's name and state, 1 for own and 2 for inherited. A multiset ignores
    // the order of rows but still counts a row listed twice.
    Rows rows;
};

// Each case shows its page, compares the rows, reloads and compares again, so a reload that
// appended to the old rows instead of replacing them would be caught as duplicates.
TEST_F(ListFills, EveryListHoldsItsSidesRowsWithOwnAndInheritedStates) {
    const FillCase cases[] = {
        {"units of EV", [](ListFills& f) -> CEditListControl* {
             auto* p = f.showCategory<CEcuViewFunctionalUnitsDlg>(kFunctionalUnits);
             return p ? &p->unitList() : nullptr;
         }, {"Body:2", "Engine:1"}},
        {"services of Body, one row for the service naming it twice", [](ListFills& f) -> CEditListControl* {
             // Body belongs to the base variant but is used from both layers: ReadBody comes in as
             // inherited, WriteBody as the variant's own. The state is the service's, not the
             // unit's.
             auto* p = f.show<CEcuViewFunctionalUnitDialog>(f.m.body.object());
             return p ? &p->serviceList() : nullptr;
         }, {"ReadBody:2", "WriteBody:1"}},
        {"services of Engine", [](ListFills& f) -> CEditListControl* {
             auto* p = f.show<CEcuViewFunctionalUnitDialog>(f.m.engine.object());
             return p ? &p->serviceList() : nullptr;
         }, {"Start:1"}},
        {"sets of DTCs", [](ListFills& f) -> CEditListControl* {
             auto* p = f.showCategory<CEcuViewSetOfDTCsDlg>(kSetsOfDtcs);
             return p ? &p->dtcSetList() : nullptr;
         }, {"BvDtcs:2", "EvDtcs:1"}},
        {"error memory's descriptions", [](ListFills& f) -> CEditListControl* {
             auto* p = f.showCategory<CEcuViewErrorMemoryDlg>(kErrorMemory);
             return p ? &p->descriptionList() : nullptr;
         }, {"BvDesc:2", "EvDesc:1", "EvDesc2:1"}},
        {"environment data objects", [](ListFills& f) -> CEditListControl* {
             auto* p = f.showCategory<CEcuViewEnvdataObjectsDlg>(kEnvDataObjects);
             return p ? &p->envDataList() : nullptr;
         }, {"BvLoose:2", "EvLoose:1"}},
        {"DTCs of EvDtcs", [](ListFills& f) -> CEditListControl* {
             auto* p = f.show<CEcuViewDtcGroupDlg>(f.m.evDtcs.object());
             return p ? &p->dtcList() : nullptr;
         }, {"D1:1", "D2:1"}},
        {"DTCs EvDtcs references", [](ListFills& f) -> CEditListControl* {
             auto* p = f.show<CEcuViewDtcGroupDlg>(f.m.evDtcs.object());
             return p ? &p->dtcRefList() : nullptr;
         }, {"B1:1"}},
        {"environment data of D1, once per description", [](ListFills& f) -> CEditListControl* {
             // E1 matches D1's code and is reached through EvDesc, which contains it, and through
             // EvDesc2, which references it. The expected rows therefore hold "E1:1" twice.
             auto* p = f.show<CEcuViewDtcDialog>(f.m.d1.object());
             return p ? &p->envDataList() : nullptr;
         }, {"E1:1", "E1:1"}},
        {"parameters of D1's first environment data", [](ListFills& f) -> CEditListControl* {
             // No row is selected by the test, so the parameters of the first environment data
             // must already be listed when the page appears.
             auto* p = f.show<CEcuViewDtcDialog>(f.m.d1.object());
             return p ? &p->paramList() : nullptr;
         }, {"P1:1", "P2:1"}},
        {"environment data of D2: none", [](ListFills& f) -> CEditListControl* {
             // The list checked here is the parameter list: without matching environment data
             // there is nothing to take parameters from, and it must be empty.
             auto* p = f.show<CEcuViewDtcDialog>(f.m.d2.object());
             return p ? &p->paramList() : nullptr;
         }, {}},
        {"environment data of EvDesc", [](ListFills& f) -> CEditListControl* {
             auto* p = f.show<CEcuViewEnvDataDescDlg>(f.m.evDesc.object());
             return p ? &p->envDataList() : nullptr;
         }, {"E1:1", "E2:1"}},
        {"environment data EvDesc2 references", [](ListFills& f) -> CEditListControl* {
             // E1 is not contained in EvDesc2, yet its row has state 1, because it belongs to the
             // same layer.
             auto* p = f.show<CEcuViewEnvDataDescDlg>(f.m.evDesc2.object());
             return p ? &p->envDataList() : nullptr;
         }, {"E1:1"}},
        {"parameters of E1", [](ListFills& f) -> CEditListControl* {
             auto* p = f.show<CEcuViewEnvDataDlg>(f.m.e1.object());
             return p ? &p->paramList() : nullptr;
         }, {"P1:1", "P2:1"}},
    };
    for (const FillCase& c : cases) {
        CEditListControl* list = c.list(*this);
        // A missing page ends the test here, since the list is dereferenced next.
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(rowsOf(*list), c.rows) << c.what;
        // A reload (after undo or redo) shows what a fresh fill shows.
        list->onReload();
        EXPECT_EQ(rowsOf(*list), c.rows) << c.what << " after reload";
    }
}

TEST_F(ListFills, CellsShowTheRelatedObjectsAndFallBackToTheRow) {
    auto* units = show<CEcuViewFunctionalUnitDialog>(m.body.object());
    ASSERT_TRUE(units);
    CEditListControl& services = units->serviceList();
    // Rows are looked up by name, as the test does not rely on their order. The lookup gives a
    // negative number when there is no such row.
    const int write = services.findRowByName(u"WriteBody");
    ASSERT_GE(write, 0);
    EXPECT_EQ(u8(services.GetItemText(write, 0)), "2E");   // the request's SID
    EXPECT_EQ(u8(services.GetItemText(write, 1)), "WriteBody (SN!)");
    const int read = services.findRowByName(u"ReadBody");
    EXPECT_EQ(u8(services.GetItemText(read, 0)), "");   // no request: empty
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means that the cell begins with "[BASE]".
    EXPECT_EQ(u8(services.GetItemText(read, 2)).rfind("[BASE]", 0), 0u) << u8(services.GetItemText(read, 2));

    // showKind returns a general page, so the cast also checks that this kind brings up the
    // variant's page.
    auto* variant = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), ev.object()));
    ASSERT_TRUE(variant);
    CEditListControl& comparams = variant->comparamList();
    // Both references of the variant are listed, the one with a link to nowhere and the one
    // without a link. The fixed count also keeps the loop below within the rows.
    ASSERT_EQ(comparams.GetItemCount(), 2);
    std::multiset<std::string> names;
    for (int r = 0; r < 2; ++r) {
        names.insert(u8(comparams.GetItemText(r, 0)));   // no target: the reference itself, no name
        EXPECT_EQ(u8(comparams.GetItemText(r, 2)), "") << r;
        EXPECT_EQ(u8(comparams.GetItemText(r, 4)), "") << r;   // "Bus" stays empty
    }
    // One that leads nowhere shows empty cells too: its row is there to choose again or delete.
    EXPECT_EQ(names, (std::multiset<std::string>{"", ""}));

    auto* group = show<CEcuViewDtcGroupDlg>(m.evDtcs.object());
    ASSERT_TRUE(group);
    const int d1 = group->dtcList().findRowByName(u"D1");
    ASSERT_GE(d1, 0);
    EXPECT_EQ(u8(group->dtcList().GetItemText(d1, 2)), "Overheat");   // the DTC's TEXT
    // Column 4 has no object of its own for a DTC and falls back to the row's object, the DTC
    // itself.
    EXPECT_EQ(group->dtcList().getCellObject(m.d1.object(), 4).get(), m.d1.object());
    // D1 is not a row of the reference list, which holds B1. The cell's object is worked out from
    // the object passed in, here D1's TEXT.
    EXPECT_EQ(group->dtcRefList().getCellObject(m.d1.object(), 1).get(), m.d1->getText().object());
}

// A reference that resolves shows its comparam's name and the unit of the comparam's DOP; a
// comparam without DOP, or a DOP without unit, leaves the unit empty.
TEST_F(ListFills, ResolvedComparamReferencesShowNameAndUnit) {
    // The comparams live in a subset outside the layers, and the base variant only refers to them.
    // The unit is reached in three steps: reference to comparam, comparam to DOP, DOP to unit.
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    name(subset.object(), "SUB");
    OmxUnitPtr ms = subset->getOrCreateUnitSpec()->appendUnits();
    name(ms.object(), "ms");
    ms->getOrCreateLongName()->setContent(u"Milliseconds");
    OmxDataObjectPropPtr withUnit = subset->appendDataObjectProps();
    name(withUnit.object(), "DOP_MS");
    withUnit->setUnitRefTarget(ms.object());
    OmxDataObjectPropPtr noUnit = subset->appendDataObjectProps();
    name(noUnit.object(), "DOP_RAW");
    struct Made { const char* comparam; const char* longName; OmxDataObjectPropPtr dop; };
    // One entry for each way the unit can come out: a DOP with a unit, a DOP without one and no
    // DOP at all. Only the first has a long name, so the others also show the marked short name.
    const Made made[] = {{"CP_TIMEOUT", "Timeout", withUnit}, {"CP_RAW", nullptr, noUnit}, {"CP_NODOP", nullptr, {}}};
    for (const Made& k : made) {
        OmxComparamPtr cp = subset->appendComparams();
        name(cp.object(), k.comparam);
        if (k.longName) cp->getOrCreateLongName()->setContent(orvadb::fromUtf8(k.longName));
        if (k.dop) cp->setDataObjectPropRefTarget(k.dop.object());
        // The base variant has no comparam references until now, which is why exactly the three
        // made here are expected when its page is shown.
        bv->appendComparamRefs()->setTargetTarget(cp.object());
    }
    db()->commit(true);
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));
    auto* variant = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), bv.object()));
    ASSERT_TRUE(variant);
    CEditListControl& comparams = variant->comparamList();
    std::multiset<std::string> shown;
    // Joins the name and unit columns into one text, so that a unit shown in the wrong row fails
    // the comparison. An empty unit leaves the text ending after the separator, as in "CP_RAW
    // (SN!) | ".
    for (int r = 0; r < comparams.GetItemCount(); ++r)
        shown.insert(u8(comparams.GetItemText(r, 0)) + " | " + u8(comparams.GetItemText(r, 2)));
    EXPECT_EQ(shown, (std::multiset<std::string>{"Timeout | Milliseconds", "CP_RAW (SN!) | ", "CP_NODOP (SN!) | "}));
    // The cells are bound to the comparam and its unit themselves.
    for (int r = 0; r < comparams.GetItemCount(); ++r) {
        if (u8(comparams.GetItemText(r, 0)) != "Timeout") continue;
        ODBObjectPtr row = comparams.getRowObject(r);
        // Comparing addresses shows that the cell leads to the very unit element, not merely to
        // one with the same text.
        EXPECT_EQ(comparams.getCellObject(row.get(), 2).get(), ms.object());
        EXPECT_EQ(OmxComparamPtr(comparams.getCellObject(row.get(), 0))->getShortName(), u"CP_TIMEOUT");
    }
}

// The service list takes its services from the current layer as the page was shown: without one
// it stays empty, and a reload fills it again from the layer it kept.
TEST_F(ListFills, TheServiceListNeedsACurrentLayerAndKeepsIt) {
    // Body has matching services in the model, so an empty list here can only come from the
    // missing layer.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    auto* none = show<CEcuViewFunctionalUnitDialog>(m.body.object());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->serviceList().GetItemCount(), 0);
    // The page was shown without a layer, and reloading does not supply one.
    none->serviceList().onReload();
    EXPECT_EQ(none->serviceList().GetItemCount(), 0);
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(ev.object()));
    auto* page = show<CEcuViewFunctionalUnitDialog>(m.body.object());
    ASSERT_TRUE(page);
    const Rows shown = rowsOf(page->serviceList());
    EXPECT_EQ(shown, (Rows{"ReadBody:2", "WriteBody:1"}));
    // The manager's layer is taken away while the page stays open. The reload must still find both
    // services, which works only if the list uses the layer it had when shown.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    page->serviceList().onReload();
    EXPECT_EQ(rowsOf(page->serviceList()), shown);
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(ev.object()));
}

TEST_F(ListFills, ADeletedEnvDatasTakesItsAdjacentRowsAndADeletedEnvironmentDataItsRow) {
    auto* page = show<CEcuViewEnvDataDescDlg>(m.evDesc.object());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->envDataList().GetItemCount(), 2);
    // Removing the container takes E1 and E2 with it. The list must drop both rows by itself, as
    // there is no reload between the removal and the count.
    m.evDesc->removeEnvDatas();   // the ENV-DATAS (class 116) with both rows' data
    EXPECT_EQ(page->envDataList().GetItemCount(), 0);

    auto* other = show<CEcuViewEnvDataDescDlg>(m.evDesc2.object());
    ASSERT_TRUE(other);
    // E1 went with the ENV-DATAS above: its reference leads nowhere now, and its row says so.
    ASSERT_EQ(rowsOf(other->envDataList()), Rows({"?:1"}));
    // The dead reference goes first, so that E3's row is the only one expected after the reload.
    m.evDesc2->removeEnvDataRefs(0);
    // A deleted row object leaves no row either.
    name(evDict->appendEnvDatas().object(), "E3");
    // The new environment data is the last in the dictionary, hence count - 1; index 0 would be
    // EvLoose from the fixture.
    OmxEnvDataPtr e3 = evDict->getEnvDatas(evDict->getEnvDatasCount() - 1);
    m.evDesc2->addEnvDataRefs(e3.object());
    other->envDataList().onReload();
    ASSERT_EQ(rowsOf(other->envDataList()), Rows({"E3:1"}));
    // Removes the element while EvDesc2 still references it. The open list must drop the row on
    // its own, again without a reload.
    evDict->removeEnvDatas(e3.object());
    EXPECT_EQ(other->envDataList().GetItemCount(), 0);
}

// The Value cell of an unsigned comparam says the hexadecimal its editor starts in, so that the
// letters typed there are the digits the cell shows; a text value shows as it is.
TEST_F(ListFills, AnUnsignedComparamValueCellShowsTheRadixItIsEditedIn) {
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    name(subset.object(), "SUB");
    OmxDataObjectPropPtr dop = subset->appendDataObjectProps();
    name(dop.object(), "DOP_U");
    // The unsigned physical type is what makes the value show, and be edited, in hexadecimal. The
    // reference without a DOP has no such type and stays text.
    dop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
    // Makes a comparam in the subset and a reference to it in the base variant carrying a simple
    // value. A null typedBy leaves the comparam without a DOP and so without a numeric type.
    auto addRef = [&](const char* comparam, ODBObject* typedBy, const char16_t* value) {
        OmxComparamPtr cp = subset->appendComparams();
        name(cp.object(), comparam);
        if (typedBy) cp->setDataObjectPropRefTarget(typedBy);
        OmxComparamRefPtr ref = bv->appendComparamRefs();
        ref->setTargetTarget(cp.object());
        OmxSimpleValuePtr(ref->getOrCreateValue(OmxSimpleValuePtr::classId))->setContent(value);
        return ref;
    };
    // The stored text is decimal: "10" must show as 0xA, not as 0x10.
    OmxComparamRefPtr number = addRef("CP_U", dop.object(), u"10");
    OmxComparamRefPtr text = addRef("CP_T", nullptr, u"abc");
    db()->commit(true);
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));
    auto* variant = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), bv.object()));
    ASSERT_TRUE(variant);
    CEditListControl& list = variant->comparamList();
    // Finds the row by the reference's identity rather than its text, and gives -1 if the
    // reference is not listed.
    auto rowOf = [&](const OmxComparamRefPtr& ref) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.getRowObject(r).get() == ref.object()) return r;
        return -1;
    };
    const int row = rowOf(number);
    ASSERT_GE(row, 0);
    ASSERT_GE(rowOf(text), 0);
    EXPECT_EQ(u8(list.GetItemText(row, 1)), "0xA");
    EXPECT_EQ(u8(list.GetItemText(rowOf(text), 1)), "abc");
    kelmot::test::showActive(&list);
    list.SetFocus();
    list.setCurrentRow(row);
    // Moves right until the Value column is current. The limit of three presses ends the loop even
    // if the column is not reached, and the check below then reports it.
    for (int i = 0; i < 3 && list.getCurrentColumn() != 1; ++i) kelmot::test::pressKey(&list, Qt::Key_Right);
    ASSERT_EQ(list.getCurrentColumn(), 1);
    kelmot::test::pressKey(&list, Qt::Key_Return);
    ASSERT_TRUE(list.isEditing());
    auto* value = dynamic_cast<CValueAnyValueEdit<OmxComparamRef>*>(list.getColumnData(1)->editor);
    ASSERT_TRUE(value);
    // The editor holds several child fields and activates one to suit the value. The keys must go
    // to the unsigned field, which reads its input as hexadecimal.
    ASSERT_EQ(value->activeWindow, &value->unsignedChild);
    // Selects the whole text, so that typing replaces the old digits instead of adding to them.
    value->unsignedChild.SetSel(0, -1);
    kelmot::test::typeText(&value->unsignedChild, "abc");
    kelmot::test::pressKey(&value->unsignedChild, Qt::Key_Return);
    db()->commit(true);
    // The typed digits are read as 0xABC, that is 10 * 256 + 11 * 16 + 12 = 2748. The element
    // keeps the decimal text while the cell goes on showing hexadecimal.
    EXPECT_EQ(u8(OmxSimpleValuePtr(number->getValue())->getContent()), "2748");
    EXPECT_EQ(u8(list.GetItemText(row, 1)), "0xABC");
}

}  // namespace listfills

// ---- the SD check

namespace sdchecks {

struct SdSpec {
    const char16_t* caption;   // null: an SDG without caption
    const char16_t* si;        // null: a nested SDG instead of an SD
    const char16_t* value;
};

// One DTC with its special data, the records to check it against, and the icon expected for the
// DTC alone and for the DTC-DOP containing it.
struct SdCase {
    const char* what;
    // In the cases below a record is a flag, 1 for required and 0 for optional, then a path of
    // captions each ended by a backslash, then the name of the SD.
    std::vector<SdAttribs> records;
    // Per SDG of the DTC, its SDs (an entry with si null opens a nested SDG holding the next entry).
    std::vector<std::vector<SdSpec>> sdgs;
    int dtcIcon;
    int dopIcon;
};

struct SdCheck : EcuPages {};

// Adds the entries in order below sdg. A nested start moves current one level down and nothing
// moves it back up, so later entries land in the deepest SDG. An SD entry's caption is ignored
// here, as the caller has already used it.
void buildSdg(OmxSdg* sdg, const std::vector<SdSpec>& entries) {
    // The helper is a free function outside the fixture, so it takes the fixture's static naming
    // function by address.
    auto name = EcuPages::name;
    OmxSdg* current = sdg;
    for (const SdSpec& e : entries) {
        if (!e.si) {
            OmxSdgPtr nested{current->appendSpecialDatas(eOmxClass_Sdg)};
            if (e.caption) name(nested->getOrCreateSdgCaption().object(), orvadb::toUtf8(e.caption).c_str());
            // current is a plain pointer that is used after nested goes out of scope, so it relies
            // on the parent SDG holding the new element.
            current = nested.get();
            continue;
        }
        OmxSdPtr sd{current->appendSpecialDatas(eOmxClass_Sd)};
        sd->setSi(e.si);
        sd->setContent(e.value);
    }
}

// For a DTC the result of its last SDG counts, while the DTC-DOP takes the result with the highest
// priority. The two icons therefore differ only where a DTC has several SDGs with different
// results.
TEST_F(SdCheck, TheLastSdgDecidesTheDtcAndPriorityTheDtcDop) {
    const SdAttribs required{1, u"INFO\\", u"Owner"}, optional{0, u"INFO\\", u"Note"};
    // Captions and names match without regard to case, as "info" and "owner" do here. In the row
    // with two SDGs, the first has an empty value and gives 360, the second has a value and gives
    // 361: the DTC shows 361 as the last, the DTC-DOP 360 by priority.
    const SdCase cases[] = {
        {"a required SD without value: 358 whatever else", {required, optional},
         {{{u"INFO", u"owner", u""}, {u"INFO", u"Note", u"x"}}}, 358, 358},
        {"a required SD with value", {required}, {{{u"info", u"Owner", u"me"}}}, 359, 359},
        {"no record, value: 361", {}, {{{u"INFO", u"Other", u"v"}}}, 361, 361},
        {"no record, no value: 360", {required}, {{{u"INFO", u"Other", u""}}}, 360, 360},
        {"the path must match: another caption is no record", {required}, {{{u"MISC", u"Owner", u""}}}, 360, 360},
        {"an SDG without caption is <SDG>", {{1, u"<SDG>\\", u"Owner"}}, {{{nullptr, u"Owner", u""}}}, 358, 358},
        {"nested SDGs extend the path", {{1, u"INFO\\SUB\\", u"Owner"}},
         {{{u"INFO", nullptr, nullptr}, {u"SUB", nullptr, nullptr}, {nullptr, u"Owner", u"x"}}}, 359, 359},
        {"last SDG 4 against priority 3", {optional}, {{{u"INFO", u"Note", u""}}, {{u"INFO", u"Note", u"v"}}}, 361, 360},
        {"no SD at all", {required}, {{}}, 102, 102},
    };
    for (const SdCase& c : cases) {
        // Each case gets a fresh DTC-DOP, removed again at the end of the loop, so the DTC-DOP's
        // result depends on this case's DTC alone.
        OmxDtcDopPtr dop = evDict->appendDtcDops();
        OmxDtcPtr dtc = dop->getOrCreateDtcs()->appendDtcs();
        for (const std::vector<SdSpec>& entries : c.sdgs) {
            OmxSdgPtr sdg = dtc->appendSdgs();
            const SdSpec& first = entries.empty() ? SdSpec{u"INFO", nullptr, nullptr} : entries.front();
            if (first.caption && first.si) name(sdg->getOrCreateSdgCaption().object(), orvadb::toUtf8(first.caption).c_str());
            std::vector<SdSpec> rest = entries;
            // The first entry's caption names the top SDG; a nested start names the top too.
            if (!rest.empty() && !rest.front().si) {
                if (rest.front().caption) name(sdg->getOrCreateSdgCaption().object(), orvadb::toUtf8(rest.front().caption).c_str());
                rest.erase(rest.begin());
            }
            buildSdg(sdg.get(), rest);
        }
        // Neither list is created as a window; the checks work on the records in m_sdInfo and the
        // object passed in. Both lists need the same records for their icons to be comparable.
        CEcuViewDtcControl dtcList;
        CEcuViewDtcSetControl dopList;
        for (const SdAttribs& r : c.records) {
            dtcList.m_sdInfo.Add(r);
            dopList.m_sdInfo.Add(r);
        }
        EXPECT_EQ(sdcheck::iconForResult(dtcList.dtcResult(dtc.object())), c.dtcIcon) << c.what;
        EXPECT_EQ(sdcheck::iconForResult(dopList.checkDtcDop(dop.object())), c.dopIcon) << c.what;
        evDict->removeDtcDops(dop.object());
    }
}

}  // namespace sdchecks

// ---- table rows

namespace tablerows {

// Helpers that build tables in the ECU variant's dictionary and read a row list back as text.
struct TableRows : EcuPages {
    // Null as semantic leaves it unset. The summary page gathers tables by this text, so tables
    // meant for one summary need the same semantic.
    OmxTablePtr addTable(const char* shortName, const char16_t* semantic) {
        OmxTablePtr table = evDict->appendTables();
        name(table.object(), shortName);
        if (semantic) table->setSemantic(semantic);
        return table;
    }
    // Key, short name and long name are the three parts that identify a row. A null long name
    // creates no long name element, and its cell then stays empty.
    static OmxTableRowPtr addRow(OmxTable* table, const char16_t* key, const char* shortName, const char16_t* longName) {
        OmxTableRowPtr row = table->appendTableRows();
        name(row.object(), shortName);
        row->setKey(key);
        if (longName) row->getOrCreateLongName()->setContent(longName);
        return row;
    }
    // Gives "key|short name|long name" for each row. Column 1, the coded key, is left out, and the
    // multiset makes a duplicate line visible whatever the order.
    static std::multiset<std::string> keys(CEditListControl& list) {
        std::multiset<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.insert(u8(list.GetItemText(r, 0)) + "|" + u8(list.GetItemText(r, 2)) + "|" + u8(list.GetItemText(r, 3)));
        return out;
    }
};

// Two rows count as one only if key, short name and long name are each equal, case included.
// Comparing a joined text instead would merge the first two rows, as both join to 1_A_B_Same.
TEST_F(TableRows, RowsAreOneLinePerIdentityComparedPartByPart) {
    OmxTablePtr table = addTable("T1", u"DETAILS");
    addRow(table.get(), u"1", "A_B", u"Same");
    addRow(table.get(), u"1_A", "B", u"Same");   // joins to the same text, another identity
    addRow(table.get(), u"2", "Twin", u"Twin");
    addRow(table.get(), u"2", "Twin", u"Twin");  // a copy: listed once
    addRow(table.get(), u"3", "Case", u"x");
    addRow(table.get(), u"3", "Case", u"X");     // differs in case: listed apart
    OmxTablePtr other = addTable("T2", u"DETAILS");
    OmxTableRowPtr referenced = addRow(other.get(), u"2", "Twin", u"Twin");
    table->appendTableRowRefs()->setTargetTarget(referenced.object());   // equal to an own row: not listed
    // Its identity occurs in no row of T1, so this reference adds a line, unlike the one to Twin.
    // It has no long name, hence "9|Extra|" with nothing at the end.
    OmxTableRowPtr extra = addRow(other.get(), u"9", "Extra", nullptr);
    table->appendTableRowRefs()->setTargetTarget(extra.object());
    db()->commit(true);

    auto* page = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(page);
    // The table has six own rows; the copied Twin drops out and leaves five. Of the two references
    // only Extra adds a line, which gives six.
    EXPECT_EQ(keys(page->rowList()), (std::multiset<std::string>{"1|A_B|Same", "1_A|B|Same", "2|Twin|Twin", "3|Case|x",
                                                                  "3|Case|X", "9|Extra|"}));
    const int twin = page->rowList().findRowByName(u"Twin");
    ASSERT_GE(twin, 0);
    EXPECT_EQ(page->rowList().getRowObject(twin).get(), table->getTableRows(2).object());   // the first met

    // The summary puts the rows of both DETAILS tables into one list and builds its title from the
    // record's caption.
    auto* summary = dynamic_cast<CEcuViewTGSDlg*>(showKind(kTableGroup, u"DETAILS", evDict.object()));
    ASSERT_TRUE(summary);
    EXPECT_EQ(u8(summary->getPageTitle()), "DETAILS Summary");
    CEditListControl& list = summary->rowList();
    // Four columns describe the row itself, and each table adds one after them: T1 at index 4 and
    // T2 at index 5.
    ASSERT_EQ(list.getColumnCount(), 6);
    EXPECT_EQ(u8(list.getColumnData(4)->title), "T1");
    EXPECT_EQ(u8(list.getColumnData(5)->title), "T2");
    // T2's column binds each line to T2's own row of that identity, or to nothing.
    for (int r = 0; r < list.GetItemCount(); ++r) {
        ODBObjectPtr row = list.getRowObject(r);
        const std::string key = u8m(OmxTableRowPtr(row)->getKey());
        // The line for key 2 may stand on T1's row, yet column 5 must give T2's equal one. For
        // keys that T2 lacks the cell has no object, rather than falling back to the row.
        ODBObjectPtr inT2 = list.getCellObject(row.get(), 5);
        if (key == "2") EXPECT_EQ(inT2.get(), referenced.object());
        else if (key == "9") EXPECT_EQ(inT2.get(), extra.object());
        else EXPECT_FALSE(inT2) << key;
    }
}

TEST_F(TableRows, CodedKeysAsHexadecimalAndThroughATextTableKeyDop) {
    // The number is padded to at least four digits and grows beyond that when needed: 255 gives
    // 00FF, 70000 gives 11170. Reading stops at the first character that is no digit, so " 12abc"
    // is 12 or 000C; text without a number counts as 0, and values too large stay at FFFFFFFF.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"255", "00FF"}, {u"4096", "1000"}, {u"70000", "11170"}, {u"", "0000"},
        {u" 12abc", "000C"}, {u"abc", "0000"}, {u"4294967295", "FFFFFFFF"}, {u"4294967296", "FFFFFFFF"},
    };
    for (const auto& [text, hex] : cases) EXPECT_EQ(u8(formatDecimalTextAsHex4(text)), hex) << u8(CString(text));

    OmxTablePtr table = addTable("Keyed", nullptr);
    OmxDataObjectPropPtr dop = evDict->appendDataObjectProps();
    name(dop.object(), "KeyDop");
    OmxCompuMethodPtr compu = dop->getOrCreateCompuMethod();
    compu->setCategory(eOmxCompuCategory_Texttable);
    OmxCompuScalePtr scale = compu->getOrCreateCompuInternalToPhys()->appendCompuScales();
    // The scale maps the internal value 300 to the text Warm. The coded key is found by going
    // backwards, from the row's text to the lower limit.
    scale->getOrCreateLowerLimit()->setContent(u"300");
    scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"Warm");
    table->setKeyDopRefTarget(dop.object());
    addRow(table.get(), u"Warm", "W", nullptr);
    addRow(table.get(), u"Cold", "C", nullptr);
    db()->commit(true);
    auto* page = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(page);
    CEditListControl& list = page->rowList();
    // Warm leads to 300, which is 0x12C and is padded to 012C. Cold matches no scale, so the cell
    // names the missing key instead of showing a number.
    EXPECT_EQ(u8(list.GetItemText(list.findRowByName(u"W"), 1)), "012C");
    EXPECT_EQ(u8(list.GetItemText(list.findRowByName(u"C"), 1)), "Key not found: Cold");
}

}  // namespace tablerows
}  // namespace ecupagetest


namespace ecupagetest {
namespace listfills {

// Every ECU-view list of references lists a reference that resolves to nothing, the lists of DTC and
// environment data references as a reference field shows it, the comparam list with the empty cells
// of its row; Del removes it and Enter chooses its target again through the page's New, each one
// step; a cancelled choice changes nothing.
TEST_F(ListFills, UnresolvedReferencesAreListedAndCanBeDeletedOrChosenAgain) {
    const std::string gone = "->   GONE.id (unresolved)";
    offerComparam("CP_X");
    // A DTC of another set, which the set of DTCs may reference.
    OmxDtcDopPtr other = evDict->appendDtcDops();
    name(other.object(), "Other");
    name(other->getOrCreateDtcs()->appendDtcs().object(), "T1");
    db()->commit(true);
    // "name" of each entry of a list of references, "?" where it leads nowhere, "-" where empty.
    auto entryText = [](const ODBReferencePtr& holder) {
        ODBObjectPtr target(holder ? holder->getTarget() : nullptr, false);
        if (target) return u8m(target->getShortName());
        // Tells a link that leads nowhere from a missing one: "?" needs a holder in the Unresolved
        // state, while "-" covers both an empty reference and no holder.
        return std::string(holder && holder->getState() == ODBReference::Unresolved ? "?" : "-");
    };
    // Reads the references through the class's member description, so one helper serves both
    // DtcRefs and EnvDataRefs. The result is joined by commas in stored order, such as "B1,?".
    auto refList = [entryText](ODBObject* owner, const char* member) {
        const orvadb::MemberMeta* m = owner->getClassMeta()->member(member);
        std::string out;
        for (uint32_t i = 0; i < orvadb::getReferenceCount(owner, m); ++i)
            out += (out.empty() ? "" : ",") + entryText(orvadb::getReferenceAt(owner, m, i));
        return out;
    };
    // Here each entry is an element of its own with the reference inside it, so the holder is
    // fetched from the entry's Target member.
    auto comparams = [this, entryText] {
        std::string out;
        for (uint32_t i = 0; i < ev->getComparamRefsCount(); ++i) {
            ODBObject* ref = ev->getComparamRefs(i).object();
            out += (out.empty() ? "" : ",") + entryText(orvadb::getReference(ref, ref->getClassMeta()->member("Target")));
        }
        return out;
    };
    // One kind of reference list: how to put an unresolved entry into it, how to show it, and how
    // to read the entries straight from the model, independent of what the list displays.
    struct Road {
        const char* name;
        std::function<void()> make;   // the unresolved entry, GONE.id
        std::function<CEditListControl*()> list;
        std::function<std::string()> entries;
        // The entries expected once the unresolved one is in place, and after it has been deleted.
        // Undoing a deletion or a choice must lead back to the first.
        std::string withGone, deleted;
    };
    const Road roads[] = {
        {"DTC-REFS of a set of DTCs",
         [&] {
             // Adds a valid reference and then turns its link to an id that does not exist. B1
             // already holds index 0, so the new entry is index 1.
             OmxDtcsPtr dtcs = m.evDtcs->getDtcs();
             dtcs->addDtcRefs(m.d1.object());
             orvadb::getReferenceAt(dtcs.object(), dtcs->getClassMeta()->member("DtcRefs"), 1)->setOdxLink(u"GONE.id");
         },
         [&]() -> CEditListControl* {
             auto* p = show<CEcuViewDtcGroupDlg>(m.evDtcs.object());
             return p ? &p->dtcRefList() : nullptr;
         },
         [&] { return refList(m.evDtcs->getDtcs().object(), "DtcRefs"); }, "B1,?", "B1"},
        {"ENV-DATA-REFS of an environment data description",
         [&] {
             // The same detour as for the DTCs: E2 is added behind E1 and then its link is
             // changed, so index 1 is the one that leads nowhere.
             m.evDesc2->addEnvDataRefs(m.e2.object());
             orvadb::getReferenceAt(m.evDesc2.object(), m.evDesc2->getClassMeta()->member("EnvDataRefs"), 1)->setOdxLink(u"GONE.id");
         },
         [&]() -> CEditListControl* {
             auto* p = show<CEcuViewEnvDataDescDlg>(m.evDesc2.object());
             return p ? &p->envDataList() : nullptr;
         },
         [&] { return refList(m.evDesc2.object(), "EnvDataRefs"); }, "E1,?", "E1"},
        {"COMPARAM-REFS of a variant",
         [&] { ev->getComparamRefs(0)->getTarget()->setOdxLink(u"GONE.id"); },
         [&]() -> CEditListControl* {
             // The fixture gave this variant two references. The first has had its link changed
             // and the second has no link, so the model reads "?,-" and deleting the first leaves
             // "-".
             auto* p = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), ev.object()));
             return p ? &p->comparamList() : nullptr;
         },
         comparams, "?,-", "-"},
    };
    // Returns the first row that stands for an unresolved reference, or -1, and checks its text on
    // the way. It is called afresh before each key press, because deleting, undoing and reloading
    // may move the row.
    auto goneRow = [&](CEditListControl& list) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (ODBReferencePtr holder = list.unresolvedOf(r)) {
                // A comparam reference's row stands for the reference element; its cells find nothing.
                EXPECT_EQ(u8(list.GetItemText(r, 0)), list.getRowObject(r) ? "" : gone);
                return r;
            }
        return -1;
    };
    // Takes back the last step and broadcasts a reload, so that the open list is rebuilt from the
    // restored model. Each part of the test thereby starts from the same entries.
    auto undoAndReload = [&](const Road& road, CEditListControl& list) {
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(road.entries(), road.withGone);
        EXPECT_GE(goneRow(list), 0);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.make();
        // Closes the setup as a step of its own; otherwise the undo after Del could take the
        // unresolved entry back as well.
        db()->commit(true);
        ASSERT_EQ(road.entries(), road.withGone);
        CEditListControl* list = road.list();
        ASSERT_TRUE(list);
        // Records the failure and goes on with the next kind of list, whereas an ASSERT would end
        // the whole test.
        if (goneRow(*list) < 0) {
            ADD_FAILURE() << "not listed";
            continue;
        }

        // Del: the reference goes, in one step that Ctrl+Z takes back.
        uint32_t before = undoCount();
        // The key acts on the focused list's selection, so the unresolved row has to be selected
        // before Del is pressed.
        focusRows(*list, {goneRow(*list)});
        kelmot::test::pressKey(list, Qt::Key_Delete);
        db()->commit(true);
        EXPECT_EQ(road.entries(), road.deleted);
        EXPECT_LT(goneRow(*list), 0);
        // Exactly one more step means that a single Ctrl+Z restores the reference.
        EXPECT_EQ(undoCount(), before + 1);
        undoAndReload(road, *list);

        // Enter with the choice cancelled: nothing changes.
        before = undoCount();
        {
            // The script has to be in place before the key is pressed, because the selection
            // dialog opens and is answered while pressKey is still running. The block ends the
            // script before the results are checked.
            kelmot::test::PromptScript script;
            script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, IDCANCEL);
            focusRows(*list, {goneRow(*list)});
            kelmot::test::pressKey(list, Qt::Key_Return);
        }
        db()->commit(true);
        EXPECT_EQ(road.entries(), road.withGone);
        // The commit above found nothing to record, so a cancelled choice leaves no empty step for
        // the user to undo.
        EXPECT_EQ(undoCount(), before);

        // Enter with a target chosen: it takes the entry's place, in one step.
        std::string title;
        {
            kelmot::test::PromptScript script;
            pickInSelection(script, "", title);
            focusRows(*list, {goneRow(*list)});
            kelmot::test::pressKey(list, Qt::Key_Return);
        }
        db()->commit(true);
        // The new target's name is not fixed here. What counts is that no "?" is left and that the
        // number of commas is unchanged: "B1,?" must become two resolved entries, not one or
        // three.
        const std::string after = road.entries();
        EXPECT_EQ(after.find('?'), std::string::npos) << after;
        EXPECT_EQ(std::count(after.begin(), after.end(), ','), std::count(road.withGone.begin(), road.withGone.end(), ','));
        EXPECT_LT(goneRow(*list), 0);
        // The count from before the cancelled choice still applies, as that choice added no step.
        // Replacing the target must add one, not a deletion and an insertion apart.
        EXPECT_EQ(undoCount(), before + 1);
        undoAndReload(road, *list);
    }
}

}  // namespace listfills
}  // namespace ecupagetest
