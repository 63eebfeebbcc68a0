// "Delete data": what is removed for each kind of current element and current location, the
// Info channel, the location announced again, and one Undo that brings everything back.
#include <fstream>
#include <sstream>

#include "doc_support.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/odx/odx_export.h"

using namespace doctest;
using hubtest::u8;

namespace {

// Gives every test here one small database in which each kind of deletable element has a known
// owner. SetUp builds and commits it, the tests fetch elements from `objects` by name, and
// TearDown lets go of all pointers before the database closes.
struct Deletes : DocFixture {
    std::unique_ptr<CKelEdiXDoc> doc;
    Recorder recorder;
    OmxDiagLayerContainerPtr container;
    OmxProtocolPtr protocol;
    OmxBaseVariantPtr bv;
    OmxEcuVariantPtr ev;
    OmxComparamSubsetPtr subset;
    OmxFunctionDictionaryPtr dictionary;
    std::map<std::string, ODBObjectPtr> objects;

    DbManager& m() { return *doc->getDbManager(); }
    ODB* db() { return m().getDatabase(); }
    // Files the object in `objects` under the short name it has just given it, then returns the
    // pointer so that calls can be nested around an append. The names must differ: a second object
    // with the same name would take over the entry.
    template <class P> P named(const char* name, P p) {
        p->setShortName(CString::FromUtf8(name).GetString());
        objects[name] = ODBObjectPtr(p.object());
        return p;
    }
    // The member is looked up in the layer's own class metadata, so the same helper serves the
    // base variant and the ECU variant.
    void parentRef(ODBObject* layer, ODBObject* parent) {
        ODBObjectPtr ref = orvadb::createObject(layer, layer->getClassMeta()->member("ParentRefs"), 93);
        ASSERT_TRUE(OmxParentRefPtr(ref)->setTargetTarget(parent));
    }

    void SetUp() override {
        DocFixture::SetUp();
        const fs::path path = file("Delete.qyd");
        makeDatabase(path);
        doc = newDocument();
        ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
        doc->SetPathName(cs(path), FALSE);
        OmxKelmotDbPtr root = m().getDatabaseRoot();
        container = root->getDiagLayerContainers(0);
        protocol = named("P", container->appendProtocols());
        bv = named("BV", container->appendBaseVariants());
        ev = named("EV", container->appendEcuVariants());
        // Each layer's ID is derived from its short name, so EV becomes "EV.ID".
        for (ODBObject* l : {protocol.object(), bv.object(), ev.object()})
            orvadb::setText(l, l->getClassMeta()->odxId, l->getShortName() + u".ID");
        // The chain is EV to BV to P, which is what makes the services of BV inherited ones when
        // EV is the current location.
        parentRef(bv.object(), protocol.object());
        parentRef(ev.object(), bv.object());
        OmxDiagLayerPtr evLayer(ev.object()), bvLayer(bv.object());
        // Three services tell the cases apart as seen from EV: Own lies in EV itself, Shared lies
        // in BV and EV holds a reference to it, Inherited lies in BV without such a reference.
        named("Own", OmxDiagServicePtr(evLayer->appendDiagComms(14)));
        OmxDiagServicePtr shared = named("Shared", OmxDiagServicePtr(bvLayer->appendDiagComms(14)));
        orvadb::setText(shared.object(), shared.object()->getClassMeta()->odxId, u"Shared.ID");
        evLayer->addDiagCommRefs(shared.object());
        named("Inherited", OmxDiagServicePtr(bvLayer->appendDiagComms(14)));
        named("Neg", evLayer->appendNegResponses());
        named("GNeg", evLayer->appendGlobalNegResponses());
        // The pattern is given no short name, so it is filed by hand instead of through named().
        objects["Pattern"] = ODBObjectPtr(ev->appendEcuVariantPatterns().object());
        named("U1", evLayer->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits());
        subset = named("CS", root->appendComparamSubsets());
        named("U2", subset->getOrCreateUnitSpec()->appendUnits());
        OmxTablePtr table = named("T", bvLayer->getOrCreateDiagDataDictionarySpec()->appendTables());
        // named() files the row as "R"; the second entry, "Row", is the key that kDeleteCases
        // uses.
        objects["Row"] = ODBObjectPtr(named("R", table->appendTableRows()).object());
        dictionary = named("FD", root->appendFunctionDictionaries());
        OmxFunctionNodeGroupPtr group = named("G", dictionary->appendFunctionNodeGroups());
        named("In", group->appendFunctionInParams());
        // The commit separates the building from what a test does, so one Undo takes back the
        // deletion and not the model. The recorder is registered afterwards and so hears nothing
        // of the building.
        db()->commit(true);
        m().registerView(&recorder);
    }
    // The map and the members hold pointers into the database, so they are cleared before
    // closeDatabase, and the document goes before the base fixture is torn down.
    void TearDown() override {
        m().unregisterView(&recorder);
        objects.clear();
        container = nullptr;
        protocol = nullptr;
        bv = nullptr;
        ev = nullptr;
        subset = nullptr;
        dictionary = nullptr;
        doc->closeDatabase(true, false);
        doc.reset();
        DocFixture::TearDown();
    }
    // The whole model as ODX text: what Undo must give back exactly.
    std::string modelText() {
        std::string all;
        int n = 0;
        // These three categories hold everything SetUp built. Each is exported to a file of its
        // own, model0.odx to model2.odx, and the texts are joined in this fixed order, so two
        // results can be compared as strings.
        for (ODBObject* category : {static_cast<ODBObject*>(container.object()), static_cast<ODBObject*>(subset.object()),
                                    static_cast<ODBObject*>(dictionary.object())}) {
            const fs::path out = dir() / ("model" + std::to_string(n++) + ".odx");
            ExportData data;
            data.entries.emplace_back(category, std::u16string_view(cs(out).GetString()));
            EXPECT_TRUE(startODXExport(db(), data, nullptr));
            std::ifstream in(out);
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }
    // The pointer in `objects` outlives a removal, so holding it proves nothing. An object counts
    // as present only if its chain of parents reaches the database root; a row whose table was
    // detached is therefore gone as well.
    bool present(const char* name) {
        ODBObject* o = objects.at(name).get();
        for (ODBObject* x = o; x; x = x->getParent())
            if (x == m().getDatabaseRoot().object()) return true;
        return false;
    }
    int announcements(const std::string& layer) {
        int n = 0;
        for (const auto& l : recorder.log) n += l == "changed(" + layer + ")";
        return n;
    }
};

// One row of the deletion table. `location`, `element`, `removed` and `kept` are keys of
// `objects`, and an unknown key makes at() throw. `name` also becomes the test's name.
struct DeleteCase {
    const char* name;
    const char* location;   // short name of the current location
    const char* element;
    std::vector<const char*> removed;
    std::vector<const char*> kept;
    bool announced;         // the current layer is made the current location again
};

class DeleteRows : public Deletes, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRows, RemovesFromTheOwnerAndOneUndoRestores) {
    const DeleteCase& c = GetParam();
    const std::string before = modelText();
    m().setCurrentLocation(objects.at(c.location).get());
    m().selectElement(objects.at(c.element).get());
    // A line is planted in the Info channel while Export is in front. Afterwards Info must be
    // empty and Export still in front, also for rows that remove nothing.
    output.selectChannel(kOutputExport);
    output.addLine(u"References to the element", kOutputInfo);
    // Cleared only now, so that announcements caused by the two calls that set up the location and
    // the element are not counted.
    recorder.log.clear();
    // The step count, not the `removed` list, decides about the Undo: for Shared that list is
    // empty, yet EV loses its reference.
    const uint32_t stepsBefore = db()->getUndoCount();
    doc->OnDeleteData();
    for (const char* name : c.removed) EXPECT_FALSE(present(name)) << name;
    for (const char* name : c.kept) EXPECT_TRUE(present(name)) << name;
    EXPECT_EQ(announcements(c.location) > 0, c.announced) << recorder.joined();
    EXPECT_EQ(output.getCurrentChannel(), kOutputExport);
    EXPECT_EQ(output.getLineCount(kOutputInfo), 0);
    EXPECT_FALSE(db()->hasPendingChanges());
    if (!c.removed.empty()) {
        // Nothing works on the removed element any more.
        EXPECT_FALSE(m().hasCurrentElement());
    }
    // A delete that changed nothing leaves no step to take back.
    if (db()->getUndoCount() > stepsBefore) doc->OnEditUndo();
    EXPECT_EQ(modelText(), before);
}

// Deletion depends on the pair of location and element: U2 goes while its subset CS is current and
// stays while EV is. Some rows expect an announcement although nothing is removed; the pattern
// rows and those with CS or FD current expect none.
const DeleteCase kDeleteCases[] = {
    {"service of the current layer", "EV", "Own", {"Own"}, {"Shared", "Inherited"}, true},
    {"service the layer references", "EV", "Shared", {}, {"Shared", "Own"}, true},
    {"inherited service", "EV", "Inherited", {}, {"Inherited"}, true},
    {"service of another layer than the current", "BV", "Own", {}, {"Own"}, true},
    {"negative response", "EV", "Neg", {"Neg"}, {"GNeg"}, true},
    {"global negative response", "EV", "GNeg", {"GNeg"}, {"Neg"}, true},
    {"pattern with the ECU variant current", "EV", "Pattern", {"Pattern"}, {}, false},
    {"pattern with the base variant current", "BV", "Pattern", {}, {"Pattern"}, false},
    {"unit of the layer", "EV", "U1", {"U1"}, {"U2"}, true},
    {"unit of the subset", "CS", "U2", {"U2"}, {"U1"}, false},
    {"unit of the subset while a layer is current", "EV", "U2", {}, {"U2"}, true},
    {"table row selected removes its table", "BV", "Row", {"T", "Row"}, {}, true},
    {"function parameter of a node group", "FD", "In", {"In"}, {"G"}, false},
};

// GoogleTest accepts only letters, digits and underscores here, so "unit of the layer" becomes
// "unit_of_the_layer". The names must stay distinct after this replacement.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteRows, ::testing::ValuesIn(kDeleteCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST_F(Deletes, TheReferenceOfTheCurrentLayerGoesAndTheServiceStays) {
    m().setCurrentLocation(ev.object());
    m().selectElement(objects.at("Shared").get());
    ASSERT_TRUE(CKelEdiXDoc::isDiagCommReferenced(OmxDiagLayerPtr(ev.object()), OmxDiagCommPtr(objects.at("Shared").get())));
    EXPECT_FALSE(CKelEdiXDoc::isDiagCommReferenced(OmxDiagLayerPtr(ev.object()), OmxDiagCommPtr(objects.at("Own").get())));
    doc->OnDeleteData();
    // Shared was the only reference SetUp gave EV, so the count falls from 1 to 0.
    EXPECT_EQ(OmxDiagLayerPtr(ev.object())->getDiagCommRefsCount(), 0u);
    EXPECT_FALSE(CKelEdiXDoc::isDiagCommReferenced(OmxDiagLayerPtr(ev.object()), OmxDiagCommPtr(objects.at("Shared").get())));
}

TEST_F(Deletes, ARefusedRemovalBringsTheInfoChannelForward) {
    // Neg is an element that can be deleted from EV, so the refusal comes from the database alone.
    // The flag is set on the implementation because setReadOnly() on the manager would stop the
    // command beforehand.
    m().setCurrentLocation(ev.object());
    m().selectElement(objects.at("Neg").get());
    output.selectChannel(kOutputExport);
    // The object database refuses every change from now on.
    db()->impl()->readOnly = true;
    doc->OnDeleteData();
    db()->impl()->readOnly = false;
    EXPECT_TRUE(present("Neg"));
    EXPECT_EQ(output.getCurrentChannel(), kOutputInfo);
}

TEST_F(Deletes, WithoutCurrentElementTheViewsAreAskedAndNothingIsCommitted) {
    struct DeleteListener : DbView {
        int requests = 0;
        void onDeleteCommand() override { ++requests; }
    } listener;
    m().registerView(&listener);
    // An uncommitted change serves as the probe: if the command committed anything,
    // hasPendingChanges() would be false afterwards.
    OmxDiagLayerPtr(ev.object())->appendRequests();   // pending
    m().selectElement(nullptr);
    doc->OnDeleteData();
    EXPECT_EQ(listener.requests, 1);
    EXPECT_TRUE(db()->hasPendingChanges());
    // The listener is a local object, so it has to be unregistered before the test's scope ends.
    m().unregisterView(&listener);
}

TEST_F(Deletes, NothingHappensInBrowserModeReadOnlyOrEditBlockedAlsoThroughCut) {
    // EV with Own is the pair that the first row of kDeleteCases does delete, so only the state
    // set in each round can keep Own in place.
    m().setCurrentLocation(ev.object());
    const std::function<void()> states[] = {
        [this] { doc->m_browserMode = true; },
        [this] { m().setReadOnly(); },
        [this] { m().setEditBlocked(true); },
    };
    for (const auto& state : states) {
        state();
        // Selected anew in each round, because without a current element the command would go to
        // the views instead.
        m().selectElement(objects.at("Own").get());
        doc->OnDeleteData();
        doc->cutElement();
        EXPECT_TRUE(present("Own"));
        doc->m_browserMode = false;
        m().setEditBlocked(false);
    }
}

}  // namespace
