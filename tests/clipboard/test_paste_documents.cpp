// Copy and paste as a user does them: a list's rows copied by the document's Copy, pasted into
// another document's layer by Paste all, over an import of real data; the result exported as
// ODX and read again.
#include "tests/clipboard/clipboard_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/lists/list_fixture.h"
#include "tests/support/import_testdata.h"
#include "tests/support/testdata.h"

using namespace cliptest;

namespace pastedocuments {

// Every reference below o that is set but does not resolve, as "holder: text".
std::vector<std::string> unresolvedBelow(ODBObject* o) {
    std::vector<std::string> out;
    std::vector<ODBObject*> stack{o};
    while (!stack.empty()) {
        ODBObject* x = stack.back();
        stack.pop_back();
        for (const ODBReferencePtr& r : orvadb::ownReferences(x))
            if (r->getState() == ODBReference::Unresolved) out.push_back(path(x) + ": " + hubtest::u8(r->getTargetText()));
        for (uint32_t l = 0; l < x->getListCount(); ++l)
            for (uint32_t i = 0; i < x->getChildCount(l); ++i) stack.push_back(x->getChild(l, i));
    }
    return out;
}

// The names of a dictionary's data objects that occur more than once.
std::vector<std::string> duplicateNames(ODBObject* dictionary) {
    std::vector<std::string> seen, twice;
    for (const orvadb::MemberMeta* m : dictionary->getClassMeta()->objectMembers)
        for (uint32_t i = 0, n = orvadb::getItemCount(dictionary, m); i < n; ++i) {
            const std::string nm = name(orvadb::getItem(dictionary, m, i));
            if (std::find(seen.begin(), seen.end(), nm) != seen.end()) twice.push_back(nm);
            seen.push_back(nm);
        }
    return twice;
}

struct Documents {
    hubtest::TempDir dir;
    ObjectClipboard clipboard;
    std::unique_ptr<CKelEdiXDoc> source, target;
    bool ready = false;
    // With sameContent the target is a second import of the same data, else one empty layer.
    explicit Documents(bool sameContent = false) {
        for (const char* file : {"source.qyd", "target.qyd"}) {
            if (!sameContent && std::string(file) == "target.qyd") break;
            DbManager maker(nullptr);
            EXPECT_TRUE(maker.openDatabase(dir.file(file), false));
            if (!kelmot::test::importTestFile(maker.getDatabase(), "odxtools/somersault.pdx")) return;
            maker.closeDatabase(true, true);
        }
        if (!sameContent) {
            DbManager maker(nullptr);
            EXPECT_TRUE(maker.openDatabase(dir.file("target.qyd"), false));
            ODBObjectPtr container =
                add(maker.getDatabaseRoot().get(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"TARGET");
            ODBObjectPtr layer = add(container.get(), "BaseVariants", eOmxClass_BaseVariant, u"TB");
            child(child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec).get(), "UnitSpec",
                  eOmxClass_UnitSpec);
            maker.getDatabase()->commit(true);
            maker.closeDatabase(true, true);
        }
        dbHubServices().clipboard = [this]() -> DbClipboard* { return &clipboard; };
        for (auto [doc, file] : {std::pair{&source, "source.qyd"}, std::pair{&target, "target.qyd"}}) {
            *doc = std::make_unique<CKelEdiXDoc>();
            (*doc)->m_bAutoDelete = FALSE;
            EXPECT_TRUE((*doc)->OnOpenDocument(dir.file(file)));
        }
        ready = true;
    }
    ~Documents() {
        for (auto* doc : {&source, &target})
            if (*doc) (*doc)->closeDatabase(true, false);
        source.reset();
        target.reset();
        dbHubServices().clipboard = nullptr;
    }
    DbManager& from() { return *source->getDbManager(); }
    DbManager& to() { return *target->getDbManager(); }
};

// The base variant's first service whose request has parameters that refer to DOPs.
ODBObjectPtr serviceWithDops(ODBObject* root) {
    ODBObject* container = orvadb::getItem(root, memberOf(root, "DiagLayerContainers"), 0);
    ODBObject* base = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    const orvadb::MemberMeta* comms = memberOf(base, "DiagComms");
    for (uint32_t i = 0, n = orvadb::getItemCount(base, comms); i < n; ++i) {
        ODBObject* s = orvadb::getItem(base, comms, i);
        if (s->getClassId() != eOmxClass_DiagService) continue;
        ODBObjectPtr request(ref(s, "RequestRef")->getTarget(), false);
        if (!request) continue;
        const orvadb::MemberMeta* params = memberOf(request.get(), "Params");
        for (uint32_t p = 0, np = orvadb::getItemCount(request.get(), params); p < np; ++p)
            if (ODBObjectPtr dop{ref(orvadb::getItem(request.get(), params, p), "DopRef")->getTarget(), false})
                return ODBObjectPtr(s);
    }
    return {};
}

}  // namespace pastedocuments

TEST(PasteDocuments, AServiceCopiedFromAListIsPastedAllIntoAnotherDocumentAndExportsResolved) {
    liststest::TestApp app;
    pastedocuments::Documents d;
    if (!d.ready) GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    ODBObjectPtr service = pastedocuments::serviceWithDops(d.from().getDatabaseRoot().get());
    ASSERT_TRUE(service);

    // Copy: the service's row in a list of the source document has the focus.
    liststest::ListHost<CEditListControl> h;
    liststest::clearLayout(u"TEST_CLIPBOARD_COPY");
    h.list.init(&d.from(), u"TEST_CLIPBOARD_COPY", eOmxClass_DiagService);
    h.list.addColumn(liststest::column(1, kColAscii, u"Name"));
    h.list.finishColumnSetup();
    h.list.setRowForObject(service.get(), 1);
    h.list.setCurrentRow(0);
    kelmot::test::showActive(&h.host);
    h.list.SetFocus();
    h.list.selectAllRows();
    d.source->OnEditCopy();
    ASSERT_GT(d.clipboard.getCount(), 1) << "the service with what it refers to";
    EXPECT_EQ(d.clipboard.getItem(0)->getShortName(), service->getShortName());

    // The source closes before the paste: the clipboard holds copies of its own.
    d.source->closeDatabase(true, false);
    h.list.deleteAllRows();

    // Paste all into the target's layer, the focus on a window that is no list or edit.
    ODBObject* root = d.to().getDatabaseRoot().get();
    ODBObject* container = orvadb::getItem(root, memberOf(root, "DiagLayerContainers"), 0);
    ODBObject* layer = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    d.to().setCurrentDiagLayer(OmxDiagLayerPtr(layer));
    NamedRecorder spy;
    d.to().registerView(&spy);
    h.host.SetFocus();
    d.target->OnEditPasteAll();
    d.to().unregisterView(&spy);
    EXPECT_EQ(d.to().pasteAllMode, 0);

    ODBObject* pasted = orvadb::findItem(layer, memberOf(layer, "DiagComms"), service->getShortName());
    ASSERT_TRUE(pasted);
    ODBObject* dictionary = orvadb::getChildObject(layer, memberOf(layer, "DiagDataDictionarySpec"));
    EXPECT_GT(orvadb::getItemCount(dictionary, memberOf(dictionary, "DataObjectProps")), 0u);
    EXPECT_EQ(pastedocuments::duplicateNames(dictionary), std::vector<std::string>{});
    EXPECT_EQ(pastedocuments::unresolvedBelow(container), std::vector<std::string>{});
    ASSERT_FALSE(spy.log.empty());
    EXPECT_EQ(spy.log.back(), "inserted(" + name(pasted) + ")") << "the first pass's object announced last";

    // Exported as ODX and read again: every reference of the pasted content still resolves.
    ExportData job;
    job.entries.emplace_back(container, d.dir.file("target.odx-d").GetString());
    job.quiet = true;
    ASSERT_TRUE(startODXExport(d.to().getDatabase(), job, nullptr));
    ODB* again = createKelmotDb(nullptr);
    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(again, {MString(d.dir.file("target.odx-d").GetString())}, nullptr, settings, nullptr));
    ODBObject* reread = orvadb::getItem(again->getRoot().get(), memberOf(again->getRoot().get(), "DiagLayerContainers"), 0);
    ASSERT_TRUE(reread);
    EXPECT_EQ(pastedocuments::unresolvedBelow(reread), std::vector<std::string>{});
    again->release();
}

TEST(PasteDocuments, PasteIntoADatabaseHoldingTheSameObjectsRelinksToThem) {
    liststest::TestApp app;
    pastedocuments::Documents d(true);
    if (!d.ready) GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    ODBObjectPtr service = pastedocuments::serviceWithDops(d.from().getDatabaseRoot().get());
    ASSERT_TRUE(service);
    ASSERT_TRUE(d.clipboard.copy(service.get(), false));
    d.source->closeDatabase(true, false);

    ODBObject* root = d.to().getDatabaseRoot().get();
    ODBObject* container = orvadb::getItem(root, memberOf(root, "DiagLayerContainers"), 0);
    ODBObject* layer = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    ODBObject* dictionary = orvadb::getChildObject(layer, memberOf(layer, "DiagDataDictionarySpec"));
    // Other IDs for the same objects: the pasted references cannot resolve by ID, only by path text.
    for (std::vector<ODBObject*> stack{container}; !stack.empty();) {
        ODBObject* o = stack.back();
        stack.pop_back();
        if (const orvadb::MemberMeta* id = o->getClassMeta()->odxId)
            if (const MString text = orvadb::getText(o, id); !text.empty()) orvadb::setText(o, id, u"OTHER." + text);
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i) stack.push_back(o->getChild(l, i));
    }
    d.to().getDatabase()->commit(true);
    const auto count = [](ODBObject* o, const char* list) { return orvadb::getItemCount(o, memberOf(o, list)); };
    const uint32_t comms = count(layer, "DiagComms"), requests = count(layer, "Requests"),
                   dops = count(dictionary, "DataObjectProps");
    const std::vector<std::string> openBefore = pastedocuments::unresolvedBelow(container);
    d.to().setCurrentDiagLayer(OmxDiagLayerPtr(layer));
    d.to().paste();

    // The service comes again, under the first free name of its list; what it refers to is the
    // target's own, found by its path text.
    EXPECT_EQ(count(layer, "DiagComms"), comms + 1);
    EXPECT_EQ(count(layer, "Requests"), requests);
    EXPECT_EQ(count(dictionary, "DataObjectProps"), dops);
    ODBObject* pasted = orvadb::getItem(layer, memberOf(layer, "DiagComms"), comms);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->getShortName(), service->getShortName() + u"_1");
    ODBObjectPtr request(ref(pasted, "RequestRef")->getTarget(), false);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getDatabase(), d.to().getDatabase());
    EXPECT_EQ(request->getParent(), layer);
    EXPECT_EQ(pastedocuments::unresolvedBelow(container), openBefore);
}

TEST(PasteDocuments, TheDocumentsCutOfAUnitSpecRemovesNothing) {
    liststest::TestApp app;
    pastedocuments::Documents d;
    if (!d.ready) GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    ODBObject* root = d.from().getDatabaseRoot().get();
    ODBObject* container = orvadb::getItem(root, memberOf(root, "DiagLayerContainers"), 0);
    ODBObject* base = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    ODBObjectPtr dictionary = child(base, "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    ODBObjectPtr units = child(dictionary.get(), "UnitSpec", eOmxClass_UnitSpec);
    ASSERT_TRUE(d.clipboard.copy(orvadb::getItem(dictionary.get(), memberOf(dictionary.get(), "DataObjectProps"), 0), false));
    const int before = d.clipboard.getCount();
    liststest::ListHost<CEditListControl> h;
    liststest::clearLayout(u"TEST_CLIPBOARD_CUT");
    h.list.init(&d.from(), u"TEST_CLIPBOARD_CUT", eOmxClass_UnitSpec);
    h.list.addColumn(liststest::column(1, kColAscii, u"Name"));
    h.list.finishColumnSetup();
    h.list.setRowForObject(units.get(), 1);
    h.list.setCurrentRow(0);
    kelmot::test::showActive(&h.host);
    h.list.SetFocus();
    h.list.selectAllRows();
    d.from().selectElement(units.get());
    d.source->cutElement();
    EXPECT_EQ(orvadb::getChildObject(dictionary.get(), memberOf(dictionary.get(), "UnitSpec")), units.get());
    EXPECT_EQ(d.clipboard.getCount(), before) << "the clipboard keeps what it held";
    EXPECT_FALSE(d.clipboard.copy(units.get(), false));
    EXPECT_EQ(d.clipboard.getCount(), before);
    h.list.deleteAllRows();
}

TEST(PasteDocuments, EachKindOfOdxFileIsCopiedAndPastedWhole) {
    // Each file's first category, copied and pasted into an empty database: it arrives under its
    // own name, becomes the current location of its kind, and its references resolve as well as
    // they did in the source.
    struct Case {
        const char* file;
        const char* list;   // the root's list that holds the category
    };
    const Case cases[] = {
        {"odxtools/somersault.pdx", "DiagLayerContainers"},
        {"odxtools/from-tests/flash.odx-f", "Flashs"},
        {"odxtools/from-tests/vehicle_info_spec.odx-v", "VehicleInfoSpecs"},
        {"odxtools/from-tests/ecu_config.odx-e", "EcuConfigs"},
        {"odxtools/from-tests/function_dictionary.odx-fd", "FunctionDictionaries"},
        {"odxtools/from-tests/multiple_ecu_jobs.odx-m", "MultipleEcuJobSpecs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ObjectClipboard clipboard;
        Target source(&clipboard, "source.qyd");
        if (!kelmot::test::importTestFile(source.db(), c.file)) {
            std::printf("skipped: %s is not in the test data\n", c.file);
            continue;
        }
        ODBObject* category = orvadb::getItem(source.root(), memberOf(source.root(), c.list), 0);
        ASSERT_TRUE(category);
        const size_t openBefore = pastedocuments::unresolvedBelow(category).size();
        ASSERT_TRUE(clipboard.copy(category, false));
        Target target(&clipboard);
        target.manager.pasteAllMode = 1;
        clipboard.paste(target.manager);
        ODBObject* pasted = orvadb::getItem(target.root(), memberOf(target.root(), c.list), 0);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->getShortName(), category->getShortName());
        EXPECT_LE(pastedocuments::unresolvedBelow(pasted).size(), openBefore);
        EXPECT_EQ(orvadb::getItemCount(target.root(), memberOf(target.root(), c.list)), 1u) << "pasted once";
    }
}

TEST(PasteDocuments, AListsPasteIntoADatabaseThatCannotChangePastesNothing) {
    liststest::TestApp app;
    pastedocuments::Documents d;
    if (!d.ready) GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    ODBObject* root = d.from().getDatabaseRoot().object();
    ODBObject* container = orvadb::getItem(root, memberOf(root, "DiagLayerContainers"), 0);
    ODBObject* base = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    ODBObjectPtr dictionary = child(base, "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    ASSERT_TRUE(d.clipboard.copy(orvadb::getItem(dictionary.get(), memberOf(dictionary.get(), "DataObjectProps"), 0), false));
    // Edit-blocked first: read-only stays for the rest of the document's life.
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "edit-blocked" : "read-only");
        d.to().setEditBlocked(false);
        ODBObject* target = d.to().getDatabaseRoot().object();
        ODBObject* layer = orvadb::getItem(orvadb::getItem(target, memberOf(target, "DiagLayerContainers"), 0),
                                           memberOf(orvadb::getItem(target, memberOf(target, "DiagLayerContainers"), 0), "BaseVariants"), 0);
        d.to().setCurrentDiagLayer(OmxDiagLayerPtr(layer));
        if (blocked) d.to().setEditBlocked(true);
        else d.to().setReadOnly();
        liststest::ListHost<CEditListControl> h;
        liststest::clearLayout(u"TEST_CLIPBOARD_LOCKED");
        h.list.init(&d.to(), u"TEST_CLIPBOARD_LOCKED", eOmxClass_DataObjectProp);
        h.list.addColumn(liststest::column(1, kColAscii, u"Name"));
        h.list.finishColumnSetup();
        kelmot::test::showActive(&h.host);
        h.list.SetFocus();
        const uint32_t steps = d.to().getDatabase()->getUndoCount();
        h.list.OnEditPaste();
        d.to().getDatabase()->commit(true);
        EXPECT_EQ(d.to().getDatabase()->getUndoCount(), steps);
        ODBObject* target_dictionary = orvadb::getChildObject(layer, memberOf(layer, "DiagDataDictionarySpec"));
        EXPECT_EQ(orvadb::getItemCount(target_dictionary, memberOf(target_dictionary, "DataObjectProps")), 0u);
    }
}

namespace pastedocuments {

// The links of an exported ODX file that a strict reader cannot resolve: an ID-REF without
// DOCREF to an ID that the file does not hold, as "ELEMENT ID".
std::vector<std::string> linksOutOfTheirFile(const std::string& xml) {
    std::set<std::string> ids;
    const std::regex id(R"(\sID="([^"]+)\")"), tag(R"(<([A-Z][A-Z0-9-]*)\s[^>]*>)"), idRef(R"(\sID-REF="([^"]+)\")");
    for (std::sregex_iterator it(xml.begin(), xml.end(), id), end; it != end; ++it) ids.insert((*it)[1]);
    std::vector<std::string> out;
    for (std::sregex_iterator it(xml.begin(), xml.end(), tag), end; it != end; ++it) {
        const std::string t = (*it)[0];
        std::smatch ref;
        if (t.find(" DOCREF=") != std::string::npos || !std::regex_search(t, ref, idRef)) continue;
        if (!ids.count(ref[1])) out.push_back(std::string((*it)[1]) + " " + std::string(ref[1]));
    }
    return out;
}

// A database file made of imports of the test data; false when a file is not there.
bool madeOf(const CString& file, const std::vector<const char*>& files) {
    DbManager maker(nullptr);
    EXPECT_TRUE(maker.openDatabase(file, false));
    bool present = true;
    for (const char* f : files) present = present && kelmot::test::importTestFile(maker.getDatabase(), f);
    maker.closeDatabase(true, true);
    return present;
}

// A document over that file with an output area, the clipboard the program's (installed before
// the document takes it).
struct OpenDocument {
    struct Installed {
        explicit Installed(ObjectClipboard& clipboard) {
            dbHubServices().clipboard = [&clipboard]() -> DbClipboard* { return &clipboard; };
        }
    } installed;
    CKelEdiXDoc doc;
    COutputView output;
    OpenDocument(ObjectClipboard& clipboard, const CString& file) : installed(clipboard) {
        doc.m_bAutoDelete = FALSE;
        EXPECT_TRUE(doc.OnOpenDocument(file));
        if (DbManager* m = doc.getDbManager()) m->setOutputView(&output);
    }
    ~OpenDocument() {
        if (DbManager* m = doc.getDbManager()) m->setOutputView(nullptr);
        doc.closeDatabase(true, false);
        dbHubServices().clipboard = nullptr;
    }
};

// The DOCREF texts of an exported file's links, as "ELEMENT DOCREF".
std::vector<std::string> docRefsIn(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex docRef(R"(<([A-Z][A-Z0-9-]*)\s[^>]*DOCREF="([^"]+)\")");
    for (std::sregex_iterator it(xml.begin(), xml.end(), docRef), end; it != end; ++it)
        out.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]));
    return out;
}

std::string exported(ODB* db, ODBObject* document, const CString& file) {
    ExportData job;
    job.entries.emplace_back(document, file.GetString());
    job.quiet = true;
    EXPECT_TRUE(startODXExport(db, job, nullptr));
    std::ifstream in(hubtest::u8(file), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The ODXLINK lines of a check of the database.
std::vector<std::string> checkedLinks(CKelEdiXDoc& doc, COutputView& output) {
    doc.OnCheckDatabase();
    output.flush();
    std::vector<std::string> links;
    if (COutputLineList* lines = output.getChannelLines(kOutputConsistency))
        for (COutputLine* line : *lines)
            if (hubtest::u8(line->m_text).find("ODXLINK") != std::string::npos) links.push_back(hubtest::u8(line->m_text));
    return links;
}

ODBObject* subsetNamed(ODBObject* root, const char* name) {
    return orvadb::findItem(root, memberOf(root, "ComparamSubsets"), orvadb::fromUtf8(name));
}

}  // namespace pastedocuments

// A link without DOCREF means its own document: copied from one comparam subset and pasted into
// another, an element's link to what stays behind in its source names that document, or the
// paste brings the element along, so F7 has nothing to say and the exported file resolves as
// it is written. The author's road: the element's row copied from a list, the subset made the
// current location, Paste, F7, the export.
TEST(PasteDocuments, ALinkPastedIntoAnotherDocumentStillResolvesAsItIsWritten) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* source;   // subset, and its element copied
        const char* list;
        const char* element;
        const char* target;
        const char* expected;   // what the export of the target then holds
    };
    const Case cases[] = {
        {"a DOP whose unit stays in its subset",
         {"eclipse-opensovd-classic-diagnostic-adapter/DMC_DoIP.odx-d",
          "eclipse-opensovd-classic-diagnostic-adapter/ISO_13400_2.odx-cs",
          "eclipse-opensovd-classic-diagnostic-adapter/ISO_14229_5.odx-cs",
          "eclipse-opensovd-classic-diagnostic-adapter/ISO_14229_5_on_ISO_13400_2.odx-c"},
         "ISO_14229_5", "DataObjectProps", "IDENTICAL_A_UINT32_MicroSeconds", "ISO_13400_2",
         "<UNIT-REF ID-REF=\"MicroSecond\" DOCREF=\"ISO_14229_5\" DOCTYPE=\"COMPARAM-SUBSET\"/>"},
        {"a comparam whose DOP comes along",
         {"odxtools/data/ISO_15765_2.odx-cs", "odxtools/data/ISO_11898_2_DWCAN.odx-cs"},
         "ISO_15765_2", "Comparams", "CP_SendRemoteFrame", "ISO_11898_2_DWCAN",
         "<SHORT-NAME>DOP_SendRemoteFrame</SHORT-NAME>"},
    };
    liststest::TestApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hubtest::TempDir dir;
        ObjectClipboard clipboard;
        if (!pastedocuments::madeOf(dir.file("data.qyd"), c.files)) {
            std::printf("skipped: %s is not in the test data\n", c.files[0]);
            continue;
        }
        pastedocuments::OpenDocument opened(clipboard, dir.file("data.qyd"));
        CKelEdiXDoc& doc = opened.doc;
        COutputView& output = opened.output;
        DbManager& m = *doc.getDbManager();
        ODBObject* root = m.getDatabaseRoot().get();
        ODBObject* source = pastedocuments::subsetNamed(root, c.source);
        ODBObject* target = pastedocuments::subsetNamed(root, c.target);
        ASSERT_TRUE(source && target);
        ODBObject* element = orvadb::findItem(source, memberOf(source, c.list), orvadb::fromUtf8(c.element));
        ASSERT_TRUE(element);

        liststest::ListHost<CEditListControl> h;
        liststest::clearLayout(u"TEST_CLIPBOARD_LINKS");
        h.list.init(&m, u"TEST_CLIPBOARD_LINKS", element->getClassId());
        h.list.addColumn(liststest::column(1, kColAscii, u"Name"));
        h.list.finishColumnSetup();
        h.list.setRowForObject(element, 1);
        h.list.setCurrentRow(0);
        kelmot::test::showActive(&h.host);
        h.list.SetFocus();
        h.list.selectAllRows();
        doc.OnEditCopy();
        ASSERT_GT(clipboard.getCount(), 1) << "the element with what it refers to";
        h.list.deleteAllRows();

        m.setCurrentLocation(target);
        h.host.SetFocus();
        doc.OnEditPaste();
        ODBObject* pasted = orvadb::findItem(target, memberOf(target, c.list), orvadb::fromUtf8(c.element));
        ASSERT_TRUE(pasted);

        EXPECT_EQ(pastedocuments::checkedLinks(doc, output), std::vector<std::string>{});
        const std::string xml = pastedocuments::exported(m.getDatabase(), target, dir.file("target.odx-cs"));
        EXPECT_EQ(pastedocuments::linksOutOfTheirFile(xml), std::vector<std::string>{});
        EXPECT_NE(xml.find(c.expected), std::string::npos);
    }
}

// A copy of a comparam subset pasted beside it takes a free name of its own and the IDs it had:
// the links of the other documents keep naming the original, in the model, in the export, and
// after the paste is undone.
TEST(PasteDocuments, ACopyOfASubsetPastedBesideItTakesNoLinksOfOtherDocuments) {
    liststest::TestApp app;
    hubtest::TempDir dir;
    ObjectClipboard clipboard;
    if (!pastedocuments::madeOf(dir.file("data.qyd"), {"odxtools/somersault.pdx"}))
        GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    pastedocuments::OpenDocument opened(clipboard, dir.file("data.qyd"));
    CKelEdiXDoc& doc = opened.doc;
    COutputView& output = opened.output;
    DbManager& m = *doc.getDbManager();
    ODBObject* root = m.getDatabaseRoot().get();
    ODBObject* subset = pastedocuments::subsetNamed(root, "SAE_J2411_SWCAN");
    ODBObject* comparamSpec = orvadb::findItem(root, memberOf(root, "ComparamSpecs"), u"ISO_15765_3_on_ISO_15765_2");
    ASSERT_TRUE(subset && comparamSpec);
    const std::string before = pastedocuments::exported(m.getDatabase(), comparamSpec, dir.file("before.odx-c"));
    const std::vector<std::string> docRefs = pastedocuments::docRefsIn(before);
    ASSERT_NE(std::find(docRefs.begin(), docRefs.end(), "COMPARAM-SUBSET-REF SAE_J2411_SWCAN"), docRefs.end());
    ASSERT_EQ(pastedocuments::checkedLinks(doc, output), std::vector<std::string>{});

    ASSERT_TRUE(clipboard.copy(subset, false));
    m.setCurrentComparamSubset(OmxComparamSubsetPtr(subset));
    liststest::Host host;
    kelmot::test::showActive(&host);
    host.SetFocus();
    doc.OnEditPaste();
    ODBObject* copy = pastedocuments::subsetNamed(root, "SAE_J2411_SWCAN_1");
    ASSERT_TRUE(copy) << "the copy beside the original takes a free name";
    EXPECT_EQ(pastedocuments::docRefsIn(pastedocuments::exported(m.getDatabase(), comparamSpec, dir.file("after.odx-c"))),
              docRefs);
    EXPECT_EQ(pastedocuments::checkedLinks(doc, output), std::vector<std::string>{});

    doc.OnEditUndo();
    EXPECT_FALSE(pastedocuments::subsetNamed(root, "SAE_J2411_SWCAN_1"));
    EXPECT_EQ(pastedocuments::checkedLinks(doc, output), std::vector<std::string>{});
    EXPECT_EQ(pastedocuments::docRefsIn(pastedocuments::exported(m.getDatabase(), comparamSpec, dir.file("undone.odx-c"))),
              docRefs);
}

// A container pasted into a database that holds documents of the names its links give (a
// database made from the UDS_on_CAN template, whose ISO_15765_2 and ISO_15765_3 hold a few of the
// comparams somersault's hold): the pasted documents stand beside the target's under free names,
// the pasted links follow them, and the target's own links keep naming its own. F7 finds no
// unresolved link.
TEST(PasteDocuments, AContainerPastedWhereItsDocumentsNamesAreTakenBringsItsOwnAndItsLinksFollow) {
    liststest::TestApp app;
    hubtest::TempDir dir;
    ObjectClipboard clipboard;
    const std::filesystem::path templates = kelmot::test::binaryDir() / "bin" / "templates" / "odx" / "UDS_on_CAN";
    if (!std::filesystem::exists(templates)) GTEST_SKIP() << "no protocol templates at " << templates;
    if (!pastedocuments::madeOf(dir.file("source.qyd"), {"odxtools/somersault.pdx"}))
        GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    {
        DbManager maker(nullptr);
        ASSERT_TRUE(maker.openDatabase(dir.file("target.qyd"), false));
        std::vector<MString> files;
        for (const auto& f : std::filesystem::directory_iterator(templates)) files.push_back(orvadb::fromUtf8(f.path().string()));
        ImportSettings settings;
        ASSERT_TRUE(importODXToDatabase(maker.getDatabase(), files, nullptr, settings, nullptr));
        maker.getDatabase()->commit(true);
        maker.closeDatabase(true, true);
    }
    pastedocuments::OpenDocument target(clipboard, dir.file("target.qyd"));
    DbManager& m = *target.doc.getDbManager();
    ODBObject* root = m.getDatabaseRoot().get();
    ODBObject* templateSubset = pastedocuments::subsetNamed(root, "ISO_15765_2");
    ASSERT_TRUE(templateSubset);
    const uint32_t templateComparams = orvadb::getItemCount(templateSubset, memberOf(templateSubset, "Comparams"));
    ASSERT_EQ(pastedocuments::checkedLinks(target.doc, target.output), std::vector<std::string>{});
    std::vector<std::string> openBefore;   // what somersault itself leaves unresolved
    {
        // Copied in the source database, which closes before the paste.
        DbManager source(&clipboard);
        ASSERT_TRUE(source.openDatabase(dir.file("source.qyd"), false));
        ODBObject* sourceRoot = source.getDatabaseRoot().get();
        ODBObject* container = orvadb::findItem(sourceRoot, memberOf(sourceRoot, "DiagLayerContainers"), u"somersault");
        ASSERT_TRUE(container);
        openBefore = pastedocuments::unresolvedBelow(container);
        ASSERT_TRUE(clipboard.copy(container, false));
        source.closeDatabase(true, true);
    }
    liststest::Host host;
    kelmot::test::showActive(&host);
    host.SetFocus();
    target.doc.OnEditPaste();
    ODBObject* pasted = orvadb::findItem(root, memberOf(root, "DiagLayerContainers"), u"somersault");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pastedocuments::unresolvedBelow(pasted), openBefore);
    EXPECT_EQ(pastedocuments::checkedLinks(target.doc, target.output), std::vector<std::string>{});
    // The template's subset is as it was; somersault's stands beside it under a free name.
    EXPECT_EQ(orvadb::getItemCount(templateSubset, memberOf(templateSubset, "Comparams")), templateComparams);
    ODBObject* brought = pastedocuments::subsetNamed(root, "ISO_15765_2_1");
    ASSERT_TRUE(brought);
    EXPECT_GT(orvadb::getItemCount(brought, memberOf(brought, "Comparams")), templateComparams);
    const std::string xml = pastedocuments::exported(m.getDatabase(), pasted, dir.file("somersault.odx-d"));
    const std::vector<std::string> docRefs = pastedocuments::docRefsIn(xml);
    EXPECT_NE(std::find(docRefs.begin(), docRefs.end(), "COMPARAM-REF ISO_15765_2_1"), docRefs.end());
    EXPECT_EQ(std::find(docRefs.begin(), docRefs.end(), "COMPARAM-REF ISO_15765_2"), docRefs.end());
    // The export writes each document to a file of its own.
    {
        const std::filesystem::path folder = hubtest::u8(dir.file("all"));
        std::filesystem::create_directories(folder);
        ExportData job;
        job.quiet = true;
        job.exportFolder = orvadb::fromUtf8(folder.string());
        for (const char* list : {"ComparamSubsets", "ComparamSpecs", "DiagLayerContainers"})
            for (uint32_t i = 0, n = orvadb::getItemCount(root, memberOf(root, list)); i < n; ++i)
                job.entries.emplace_back(orvadb::getItem(root, memberOf(root, list), i));
        ASSERT_TRUE(startODXExport(m.getDatabase(), job, nullptr));
        auto shortNameIn = [&](const char* file) {
            std::ifstream in(folder / file);
            const std::string xml{std::istreambuf_iterator<char>(in), {}};
            const size_t at = xml.find("<SHORT-NAME>");
            return at == std::string::npos ? std::string() : xml.substr(at + 12, xml.find('<', at + 12) - at - 12);
        };
        EXPECT_EQ(shortNameIn("ISO_15765_2.odx-cs"), "ISO_15765_2");
        EXPECT_EQ(shortNameIn("ISO_15765_2_1.odx-cs"), "ISO_15765_2_1");
    }
    // The template's protocol still names the template's subset.
    ODBObject* uds = orvadb::findItem(root, memberOf(root, "DiagLayerContainers"), u"UDS_on_CAN");
    ASSERT_TRUE(uds);
    const std::vector<std::string> own =
        pastedocuments::docRefsIn(pastedocuments::exported(m.getDatabase(), uds, dir.file("UDS_on_CAN.odx-d")));
    EXPECT_NE(std::find(own.begin(), own.end(), "COMPARAM-REF ISO_15765_2"), own.end());
    EXPECT_EQ(std::find(own.begin(), own.end(), "COMPARAM-REF ISO_15765_2_1"), own.end());
}
