// The grids over a parent's children: the common fill, reload after undo, held notifications,
// and the fills of the named grid classes that differ from it.
#include "list_fixture.h"
#include "lists/GridInstances.h"
#include "platform/orvadb/meta.h"

using namespace liststest;

namespace {

using DtcGrid = CDbGridCtrl<OmxDtcsPtr, OmxDtcPtr>;

struct SelectionView : DbView {
    std::vector<ODBObject*> selections;
    std::function<void()> onSelection;
    void onListSelection(ODBObject* o) override {
        selections.push_back(o);
        if (onSelection) onSelection();
    }
};

void setUpGrid(CEditListControl& grid, DbManager* manager, DbObjectClass rowClass = 100, const char16_t* name = u"TEST_GRID") {
    clearLayout(name);
    grid.init(manager, name, rowClass);
    grid.addColumn(column(1, kColShortName, u"Name"));
    grid.finishColumnSetup();
}

std::vector<std::string> rowNames(CEditListControl& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(orvadb::toUtf8(list.getRowObject(r)->getShortName()));
    return out;
}

// A new element in owner's member `name` (a list or a single child), with a short name when given.
ODBObjectPtr make(ODBObject* owner, const char* member, const char16_t* shortName = nullptr, DbObjectClass cls = 0) {
    ODBObjectPtr o = orvadb::createObject(owner, owner->getClassMeta()->member(member), cls);
    if (o && shortName) o->setShortName(shortName);
    return o;
}

// A reference of owner's reference list `member` to target.
void refer(ODBObject* owner, const char* member, ODBObject* target) {
    orvadb::insertReference(owner, owner->getClassMeta()->member(member))->setTarget(target);
}

void setId(ODBObject* o, const char16_t* id) { orvadb::setText(o, o->getClassMeta()->member("OdxId"), id); }

}  // namespace

TEST(DbGrid, FillsOneRowPerChildAndReloadsAfterUndo) {
    Model m;
    m.addDtc(u"B", 2);
    m.addDtc(u"A", 1);
    m.manager.getDatabase()->commit(true);
    ListHost<DtcGrid> h;
    setUpGrid(h.list, &m.manager);
    h.list.fillFromParent(m.dtcDop->getDtcs());
    EXPECT_EQ(rowNames(h.list), (std::vector<std::string>{"B", "A"}));   // sort column 0 holds no texts
    EXPECT_TRUE(h.list.getParentElement());

    // An undo takes the third DTC back; the grid refills from its parent.
    m.addDtc(u"C", 3);
    m.manager.getDatabase()->commit(true);
    EXPECT_EQ(h.list.GetItemCount(), 3);
    m.manager.getDatabase()->undo();
    h.list.onReload();
    EXPECT_EQ(rowNames(h.list), (std::vector<std::string>{"B", "A"}));

    // An empty handle leaves the rows and holds nothing; a reload then empties the grid.
    h.list.fillFromParent(OmxDtcsPtr());
    EXPECT_EQ(h.list.GetItemCount(), 2);
    EXPECT_FALSE(h.list.getParentElement());
    h.list.onReload();
    EXPECT_EQ(h.list.GetItemCount(), 0);
}

TEST(DbGrid, HeldNotificationsPairAlsoForAnEmptyParent) {
    Model m;
    ListHost<DtcControl> h;
    setUpGrid(h.list, &m.manager);
    h.list.fillFromParent(m.dtcDop->getDtcs());
    EXPECT_EQ(h.list.GetItemCount(), 0);
    EXPECT_TRUE(h.list.getParentElement());
    h.list.fillFromParent(OmxDtcsPtr());
    EXPECT_EQ(m.manager.getSuspensionCount(), 0);
    EXPECT_TRUE(m.manager.areNotificationsEnabled());
}

// The collections that are not the parent's plain list of the child class.
TEST(DbGrid, CollectionsOfTheNamedGridClasses) {
    Model m;
    ODBObject* root = m.manager.getDatabaseRoot().object();
    ODBObjectPtr flash = make(root, "Flashs", u"Flash");
    ODBObjectPtr ecuMem = make(flash.get(), "EcuMems", u"EcuMem");

    // An ECU-MEM without MEM or PHYS-MEM: empty grids.
    ListHost<CDatablocksControl> blocks;
    setUpGrid(blocks.list, &m.manager, 112, u"TEST_BLOCKS");
    ListHost<CPhysicalMemsControl> phys;
    setUpGrid(phys.list, &m.manager, 127, u"TEST_PHYS");
    blocks.list.fillFromParent(OmxEcuMemPtr(ecuMem));
    phys.list.fillFromParent(OmxEcuMemPtr(ecuMem));
    EXPECT_EQ(blocks.list.GetItemCount(), 0);
    EXPECT_EQ(phys.list.GetItemCount(), 0);

    // With them: the MEM's DATABLOCKs and the one PHYS-MEM.
    ODBObjectPtr mem = make(ecuMem.get(), "Mem");
    make(mem.get(), "Datablocks", u"D2");
    make(mem.get(), "Datablocks", u"D1");
    make(ecuMem.get(), "PhysMem", u"P");
    blocks.list.onReload();
    phys.list.onReload();
    EXPECT_EQ(rowNames(blocks.list), (std::vector<std::string>{"D2", "D1"}));
    EXPECT_EQ(rowNames(phys.list), (std::vector<std::string>{"P"}));

    // A MUX's DEFAULT-CASE: at most one row, none for an empty handle.
    ODBObjectPtr mux = make(m.layer->getDiagDataDictionarySpec().object(), "Muxs", u"Mux");
    ListHost<MuxDefaultCaseControl> cases;
    setUpGrid(cases.list, &m.manager, 88, u"TEST_CASES");
    cases.list.fillFromParent(OmxMuxPtr());
    EXPECT_EQ(cases.list.GetItemCount(), 0);
    cases.list.fillFromParent(OmxMuxPtr(mux));
    EXPECT_EQ(cases.list.GetItemCount(), 0);
    make(mux.get(), "DefaultCase", u"Default");   // the list's own insert handling adds it
    cases.list.onReload();
    EXPECT_EQ(rowNames(cases.list), (std::vector<std::string>{"Default"}));

    // An AUDIENCE lists its enabled audiences, or else its disabled ones.
    ODBObjectPtr enabled = make(m.layer.object(), "AdditionalAudiences", u"Enabled");
    ODBObjectPtr disabled = make(m.layer.object(), "AdditionalAudiences", u"Disabled");
    setId(enabled.get(), u"AA.E");
    setId(disabled.get(), u"AA.D");
    ODBObjectPtr configs = make(root, "EcuConfigs", u"Config");
    ODBObjectPtr configData = make(configs.get(), "ConfigDatas", u"CD");
    ASSERT_TRUE(configData);
    ODBObjectPtr audience = make(configData.get(), "Audience");
    refer(audience.get(), "DisabledAudienceRefs", disabled.get());
    ListHost<CAdditionalAudienceListControl> audiences;
    setUpGrid(audiences.list, &m.manager, 322, u"TEST_AUDIENCES");
    audiences.list.fillFromParent(OmxAudiencePtr(audience));
    EXPECT_EQ(rowNames(audiences.list), (std::vector<std::string>{"Disabled"}));
    refer(audience.get(), "EnabledAudienceRefs", enabled.get());
    audiences.list.onReload();
    EXPECT_EQ(rowNames(audiences.list), (std::vector<std::string>{"Enabled"}));
}

TEST(DbGrid, CoefficientGridsShowTheirHalfWithIndexTexts) {
    Model m;
    OmxCompuMethodPtr method = m.textTable->getOrCreateCompuMethod();
    ODBObjectPtr i2p = make(method.object(), "CompuInternalToPhys");
    ODBObjectPtr coeffs = make(i2p.get(), "CompuScales");
    coeffs = make(coeffs.get(), "CompuRationalCoeffs");
    ASSERT_TRUE(coeffs);
    for (int i = 0; i < 3; ++i) make(coeffs.get(), "Numerators");
    make(coeffs.get(), "Denominators");
    m.manager.getDatabase()->commit(true);
    ListHost<NumeratorList> num;
    setUpGrid(num.list, &m.manager, 69, u"TEST_NUM");
    ListHost<DenumeratorList> den(CRect(0, 0, 300, 200));
    setUpGrid(den.list, &m.manager, 69, u"TEST_DEN");
    num.list.fillFromParent(OmxCompuRationalCoeffsPtr(coeffs), false);   // the grid shows its own half
    den.list.fillFromParent(OmxCompuRationalCoeffsPtr(coeffs), true);
    // The index text of each row is the position of its V in the collection, however sorted.
    const orvadb::MemberMeta* numerators = coeffs->getClassMeta()->member("Numerators");
    auto indexTexts = [&](CEditListControl& list) {
        std::vector<std::string> out(list.GetItemCount());
        for (int r = 0; r < list.GetItemCount(); ++r) {
            const int at = list.getRowObject(r)->getIndexInOwner();
            if (at >= 0 && at < static_cast<int>(out.size())) out[at] = u8(list.GetItemText(r, 0));
        }
        return out;
    };
    EXPECT_EQ(indexTexts(num.list), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(num.list.getRowObject(0)->getOwnerMember(), numerators);
    EXPECT_EQ(indexTexts(den.list), (std::vector<std::string>{"0"}));
    EXPECT_NE(den.list.getRowObject(0)->getOwnerMember(), numerators);

    // An inserted V refills both with their own halves, also after an undo.
    make(coeffs.get(), "Numerators");
    EXPECT_EQ(indexTexts(num.list), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(den.list.GetItemCount(), 1);
    m.manager.getDatabase()->commit(true);
    m.manager.getDatabase()->undo();
    num.list.onReload();
    EXPECT_EQ(indexTexts(num.list), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(num.list.getRowObject(0)->getOwnerMember(), numerators);
}

TEST(DbGrid, ComparamRefsSplitByTargetAndThePlainGridBroadcasts) {
    Model m;
    ODBObject* root = m.manager.getDatabaseRoot().object();
    ODBObjectPtr subset = make(root, "ComparamSubsets", u"Subset");
    ODBObjectPtr plain = make(subset.get(), "Comparams", u"P");
    ODBObjectPtr complex = make(subset.get(), "ComplexComparams", u"C");
    setId(plain.get(), u"CP.P");
    setId(complex.get(), u"CP.C");
    ODBObjectPtr service = make(m.layer.object(), "DiagComms", u"Service", 14);
    auto addRef = [&](ODBObject* target, const char16_t* missing) {
        ODBObjectPtr ref = make(service.get(), "ComparamRefs");
        ODBReferencePtr holder = orvadb::getReference(ref.get(), ref->getClassMeta()->member("Target"));
        if (target) holder->setTarget(target); else holder->setOdxLink(missing);
        return ref;
    };
    ODBObjectPtr toPlain = addRef(plain.get(), nullptr);
    ODBObjectPtr toComplex = addRef(complex.get(), nullptr);
    addRef(nullptr, u"CP.MISSING");

    SelectionView view;
    m.manager.registerView(&view);
    ListHost<DiagServiceCommParamRefList> p;
    setUpGrid(p.list, &m.manager, 35, u"TEST_CP");
    ListHost<DiagServiceComplexCommParamRefList> c(CRect(0, 0, 300, 200));
    setUpGrid(c.list, &m.manager, 35, u"TEST_CCP");
    // A host that refills the plain grid from its broadcast: the nested fill is ignored.
    view.onSelection = [&] { p.list.fillFromParent(OmxDiagServicePtr(service)); };
    p.list.fillFromParent(OmxDiagServicePtr(service));
    c.list.fillFromParent(OmxDiagServicePtr(service));
    // The one to nothing in the plain grid, marked, to be chosen again or deleted.
    ASSERT_EQ(p.list.GetItemCount(), 2);
    ASSERT_EQ(c.list.GetItemCount(), 1);
    EXPECT_EQ(p.list.getRowObject(0), toPlain);      // the reference itself, not its target
    EXPECT_EQ(u8(p.list.GetItemText(1, 0)), "->   CP.MISSING (unresolved)");
    EXPECT_EQ(c.list.getRowObject(0), toComplex);
    ASSERT_EQ(view.selections.size(), 1u);           // only the plain grid broadcasts
    EXPECT_EQ(view.selections[0], p.list.getRowObject(p.list.getCurrentRow()).get());
    view.onSelection = nullptr;
    p.list.fillFromParent(OmxDiagServicePtr());
    EXPECT_EQ(view.selections.size(), 2u);           // also after a fill with an empty handle
    m.manager.unregisterView(&view);
}

TEST(DbGrid, DefinedAndReferencedRowsAreNeverListedTwice) {
    Model m;
    OmxDtcPtr own = m.addDtc(u"Own", 1);
    OmxDtcDopPtr other = m.layer->getDiagDataDictionarySpec()->appendDtcDops();
    other->setShortName(u"Other");
    OmxDtcPtr foreign = other->getOrCreateDtcs()->appendDtcs();
    foreign->setShortName(u"Foreign");
    setId(foreign.object(), u"DTC.F");
    refer(m.dtcDop->getDtcs().object(), "DtcRefs", foreign.object());
    ListHost<DtcControl> defined;
    setUpGrid(defined.list, &m.manager, 100, u"TEST_DTCS");
    ListHost<DtcRefControl> refs(CRect(0, 0, 300, 200));
    setUpGrid(refs.list, &m.manager, 117, u"TEST_DTCREFS");
    defined.list.fillFromParent(m.dtcDop->getDtcs());
    refs.list.fillFromParent(m.dtcDop->getDtcs());
    EXPECT_EQ(rowNames(defined.list), (std::vector<std::string>{"Own"}));
    EXPECT_EQ(rowNames(refs.list), (std::vector<std::string>{"Foreign"}));

    // The reference grid refills on an inserted DTC and ignores other inserted elements.
    m.addDtc(u"New", 2);
    EXPECT_EQ(rowNames(refs.list), (std::vector<std::string>{"Foreign"}));
    EXPECT_EQ(defined.list.GetItemCount(), 2);
    refs.list.InsertItem(refs.list.GetItemCount(), u"stray");   // a refill removes every item
    m.layer->getDiagDataDictionarySpec()->appendDataObjectProps();
    EXPECT_EQ(refs.list.GetItemCount(), 2);
    m.addDtc(u"Newer", 3);
    EXPECT_EQ(refs.list.GetItemCount(), 1);
}

TEST(DbGrid, KeptOrderAndClearsFirst) {
    Model m;
    ODBObjectPtr container = make(m.layer->getParent(), "EcuVariants", u"Ecu");
    ODBObjectPtr pattern = make(container.get(), "EcuVariantPatterns");
    ASSERT_TRUE(pattern);
    for (const char16_t* n : {u"b", u"c", u"a"}) {
        ODBObjectPtr p = make(pattern.get(), "MatchingParameters");
        orvadb::setText(p.get(), p->getClassMeta()->member("ExpectedValue"), n);
    }
    ListHost<CECUMatchingParametersControl> kept;
    setUpGrid(kept.list, &m.manager, 11, u"TEST_KEPT");
    kept.list.fillFromParent(OmxEcuVariantPatternPtr(pattern));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(kept.list.getRowObject(r).get(), orvadb::getItem(pattern.get(), pattern->getClassMeta()->member("MatchingParameters"), r));

    // A grid that clears first adds nothing while it has no window.
    ODBObjectPtr admin = make(m.layer.object(), "AdminData");
    make(admin.get(), "DocRevisions");
    CDocRevisionControl windowless;
    windowless.init(&m.manager, u"TEST_REVS", 121);
    windowless.fillFromParent(OmxAdminDataPtr(admin));
    EXPECT_TRUE(windowless.getParentElement());
    ListHost<CDocRevisionControl> revisions;
    setUpGrid(revisions.list, &m.manager, 121, u"TEST_REVS");
    revisions.list.fillFromParent(OmxAdminDataPtr(admin));
    revisions.list.fillFromParent(OmxAdminDataPtr(admin));
    EXPECT_EQ(revisions.list.GetItemCount(), 1);
}

// Every grid class builds and, with an empty handle, holds nothing and adds nothing.
TEST(DbGrid, EveryNamedGridClassFillsFromAnEmptyHandle) {
    Model m;
#define GRID_CLASS(Name, Parent, Child, ...)                         \
    {                                                                \
        ListHost<Name> h;                                            \
        setUpGrid(h.list, &m.manager, Omx##Child##Ptr::classId, u"TEST_ANY"); \
        h.list.fillFromParent(Omx##Parent##Ptr());                   \
        EXPECT_EQ(h.list.GetItemCount(), 0) << #Name;                \
        EXPECT_FALSE(h.list.getParentElement()) << #Name;            \
    }
#include "lists/GridClasses.def"
#undef GRID_CLASS
    EXPECT_EQ(m.manager.getSuspensionCount(), 0);
}
