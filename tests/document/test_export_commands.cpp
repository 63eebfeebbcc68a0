// The document's ODX and PDX exports: file names and their questions, the gates, the jobs, the
// packages, and what a failure leaves.
#include <sys/mount.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>

#include "appconfig/settings.h"
#include "docio_support.h"
#include "streamed_zip.h"
#include "document/ExportNames.h"
#include "platform/bramkit/Unzipper.h"
#include "platform/ole/bstr.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/pavlet/jqvdialogs.h"

using namespace docio;

namespace {

void setFileName(ODBObject* container, const char16_t* name) {
    orvadb::setText(container, container->getClassMeta()->member("FileName"), name);
}

struct Export : DocIo {
    fs::path out() const { return file("out"); }
    // A consistent database with two layer containers (the second named by its ODX file name)
    // and a flash spec.
    void openThree(const char16_t* secondFile = u"Second.odx-d") {
        open([secondFile](ODB*, OmxKelmotDbPtr root) {
            root->getDiagLayerContainers(0).object()->setShortName(u"First");
            OmxDiagLayerContainerPtr second = root->appendDiagLayerContainers();
            second->setShortName(u"Two");
            setFileName(second.object(), secondFile);
            root->appendFlashs()->setShortName(u"Flash");
            root->setConsistencyState(0);
        });
        fs::create_directories(out());
    }
    // The containers the files hold, read back into a new database.
    std::vector<std::string> reimport(const std::vector<fs::path>& files) {
        ODB* fresh = createKelmotDb(nullptr);
        std::vector<MString> paths;
        for (const auto& f : files) paths.push_back(orvadb::fromUtf8(f.string()));
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        EXPECT_TRUE(importODXToDatabase(fresh, paths, nullptr, s, nullptr));
        auto names = containerNames(fresh->getRoot().object());
        fresh->release();
        return names;
    }
    std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(Export, DefaultNamesIntoOneFolder) {
    // The second container proposes the first one's name: it gets a dialog of its own.
    openThree(u"../elsewhere/First.odx-d");
    {
        PromptScript script;
        script.messageBox(u"Do you want to take over the default file names automatically?", IDYES);
        script.file(AfxPromptKind::Folder, {cs(out())});
        script.file(AfxPromptKind::FileSave, {cs(out() / "First.odx-d")});   // the other one's: refused
        script.messageBox(u"You already selected the name");
        script.file(AfxPromptKind::FileSave, {cs(out() / "Second.odx-d")});
        doc->OnExportAsOdx();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_NE(kelmot::test::utf8(script.log()[2]).find("Enter new file name for DiagLayerContainer \"Two\""), std::string::npos);
    }
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"First.odx-d", "Flash.odx-f", "Second.odx-d"}));
    EXPECT_EQ(reimport({out() / "First.odx-d", out() / "Second.odx-d", out() / "Flash.odx-f"}),
              (std::vector<std::string>{"First", "Two", "Flash"}));
    EXPECT_EQ(getLastOdxExportWithDefaultPath(), cs(out()) + u"/");
    const auto l = lines(kOutputExport);
    EXPECT_EQ(l.back(), "**** EXPORT FINISHED ****");
    EXPECT_EQ(indexOf(l, "Error"), std::string::npos);
    EXPECT_FALSE(doc->m_exportRunning);
}

// The dialog for a container whose default name another one has opens in the export folder and
// proposes a free name with the container's extension: OK with it exports without a second word.
TEST_F(Export, ACollidingDefaultNameIsAskedForInTheExportFolderWithAFreeName) {
    openThree(u"../elsewhere/First.odx-d");
    fs::create_directories(out());
    writeFile(out() / "First_1.odx-d", "taken");   // a file of that name is there already
    AfxPromptRequest asked;
    AfxSetUnexpectedPromptHandler([&](const AfxPromptRequest& r) { asked = r; });
    {
        PromptScript script;
        script.messageBox(u"Do you want to take over the default file names automatically?", IDYES);
        script.file(AfxPromptKind::Folder, {cs(out())});
        doc->OnExportAsOdx();   // the unexpected file dialog is cancelled
    }
    AfxSetUnexpectedPromptHandler(nullptr);
    EXPECT_EQ(asked.kind, AfxPromptKind::FileSave);
    EXPECT_NE(kelmot::test::utf8(asked.text + asked.caption).find("Enter new file name for DiagLayerContainer \"Two\""), std::string::npos);
    EXPECT_EQ(kelmot::test::utf8(asked.initialDir), out().string());
    EXPECT_EQ(kelmot::test::utf8(asked.fileName), "First_2.odx-d");
    EXPECT_EQ(kelmot::test::utf8(asked.defExt), ".odx-d");
    {
        PromptScript script;
        script.messageBox(u"Do you want to take over the default file names automatically?", IDYES);
        script.file(AfxPromptKind::Folder, {cs(out())});
        script.file(AfxPromptKind::FileSave, {cs(out() / "First_2.odx-d")});
        doc->OnExportAsOdx();
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"First.odx-d", "First_1.odx-d", "First_2.odx-d", "Flash.odx-f"}));
    EXPECT_EQ(reimport({out() / "First_2.odx-d"}), std::vector<std::string>{"Two"});
}

// Containers that propose one file name (a pasted copy keeps its original's) go into distinct files
// on the automation's road too, which says which it renamed; the library never writes two
// documents to one path.
TEST_F(Export, ExportOdxDatabaseWritesEveryDocumentIntoAFileOfItsOwn) {
    openThree(u"First.odx-d");
    BSTR text = SysAllocString(cs(out()).GetString());
    EXPECT_EQ(doc->ExportODXDatabase(text), 1);
    SysFreeString(text);
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"First.odx-d", "First_1.odx-d", "Flash.odx-f"}));
    EXPECT_EQ(reimport({out() / "First.odx-d"}), std::vector<std::string>{"First"});
    EXPECT_EQ(reimport({out() / "First_1.odx-d"}), std::vector<std::string>{"Two"});
    const auto l = lines(kOutputExport);
    EXPECT_NE(indexOf(l, "Warning: the DiagLayerContainer \"Two\" has the file name First.odx-d of the DiagLayerContainer "
                         "\"First\"; it is written to First_1.odx-d"),
              std::string::npos)
        << ::testing::PrintToString(l);

    ExportData data;
    data.exportFolder = orvadb::fromUtf8(file("library").string());
    fs::create_directories(file("library"));
    data.entries.emplace_back(root()->getDiagLayerContainers(0).object());
    data.entries.emplace_back(root()->getDiagLayerContainers(1).object());
    std::vector<std::string> said;
    static std::vector<std::string>* sink = nullptr;
    sink = &said;
    EXPECT_FALSE(startODXExport(db(), data, [](const char16_t* m, long, long) -> long {
        if (m) sink->push_back(kelmot::test::utf8(m));
        return 0;
    }));
    EXPECT_EQ(filesIn(file("library")), std::vector<std::string>{"First.odx-d"});
    EXPECT_EQ(reimport({file("library") / "First.odx-d"}), std::vector<std::string>{"First"});
    EXPECT_NE(indexOf(said, "is also the file of the DIAG-LAYER-CONTAINER \"First\"; the DIAG-LAYER-CONTAINER \"Two\" is not written"), std::string::npos)
        << ::testing::PrintToString(said);
}

// With less memory than the writing needs, as on a smaller machine: ExportODXDatabase ends with
// its message and result, leaves no file behind, and Kelmot goes on. A child process gets the limit.
TEST_F(Export, AnExportBeyondTheMemoryAtHandFailsAndKelmotGoesOn) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator ends the process where memory runs out, instead of failing the allocation";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exportUnderALowLimit = [this] {
        open();
        importDirect({fixture("Large.odx-d", containerOdx("Large", "<LONG-NAME>" + std::string(size_t(96) << 20, 'x') +
                                                                       "</LONG-NAME>"))});
        root()->setConsistencyState(0);
        db()->commit(true);
        fs::create_directories(out());
        BSTR folder = SysAllocString(cs(out()).GetString());
        rlimit before{};
        getrlimit(RLIMIT_AS, &before);
        if (!limitAddressSpaceTo(uint64_t(64) << 20)) std::_Exit(3);
        const int32_t result = doc->ExportODXDatabase(folder);
        setrlimit(RLIMIT_AS, &before);
        const auto l = lines(kOutputExport);
        const bool said = indexOf(l, "not enough memory") != std::string::npos;
        bool leftOver = false;
        // the other container's file is written whole; of this one's, nothing stays
        for (const auto& e : fs::directory_iterator(out())) leftOver = leftOver || e.path().filename().string() != "C.odx-d";
        // and the next export, with the memory it needs, writes
        const int32_t again = doc->ExportODXDatabase(folder);
        std::fprintf(stderr, "result %d, said %d, left over %d, again %d\n", result, said, leftOver, again);
        std::fflush(stderr);
        std::_Exit(0);
    };
    EXPECT_EXIT(exportUnderALowLimit(), ::testing::ExitedWithCode(0), "result 0, said 1, left over 0, again 1");
}

// The document's road writes what the library writes: real containers of several kinds exported
// by default names are byte for byte the files of a bare startODXExport of the same database.
TEST_F(Export, DefaultNamesWriteTheBareExportsBytes) {
    SKIP_WITHOUT_TESTDATA();
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); });
    importDirect({realData("eclipse-opensovd-classic-diagnostic-adapter/ISO_13400_2.odx-cs"),
                  realData("eclipse-opensovd-classic-diagnostic-adapter/UDS_Ethernet_DoIP.odx-d"),
                  realData("odxtools/from-tests/flash.odx-f")});
    root()->setConsistencyState(0);
    db()->commit(true);
    fs::create_directories(out());
    {
        PromptScript script;
        script.messageBox(u"Do you want to take over the default file names automatically?", IDYES);
        script.file(AfxPromptKind::Folder, {cs(out())});
        doc->OnExportAsOdx();
        EXPECT_EQ(script.remaining(), 0u);
    }
    const fs::path bare = file("bare");
    fs::create_directories(bare);
    ExportData data;
    data.exportFolder = orvadb::fromUtf8(bare.string());
    assignExportFileNames(root().object(), data);
    ASSERT_TRUE(startODXExport(db(), data, nullptr));
    const auto names = filesIn(out());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names, filesIn(bare));
    for (const std::string& n : names) EXPECT_EQ(readFile(out() / n), readFile(bare / n)) << n;
}

// The automation member reports what the library's export did: 1 written, 0 failed (with the
// failure line).
TEST_F(Export, ExportOdxDatabaseReportsAFailedWrite) {
    openThree();
    auto exportInto = [&](const fs::path& folder) {
        BSTR text = SysAllocString(cs(folder).GetString());
        const int32_t result = doc->ExportODXDatabase(text);
        SysFreeString(text);
        return result;
    };
    EXPECT_EQ(exportInto(file("vanished/folder")), 0);
    auto l = lines(kOutputExport);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3], "Error: The export folder " + file("vanished/folder").string() + " does not exist.");
    EXPECT_EQ(l[l.size() - 2], "Error: Export failed!");
    EXPECT_FALSE(fs::exists(file("vanished")));
    EXPECT_EQ(exportInto(out()), 1);
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"First.odx-d", "Flash.odx-f", "Second.odx-d"}));
    l = lines(kOutputExport);
    EXPECT_EQ(l.back(), "**** EXPORT FINISHED ****");
    EXPECT_EQ(indexOf(l, "Error"), std::string::npos);
}

TEST_F(Export, PerFileNamingInContainerOrder) {
    openThree();
    {
        PromptScript script;
        script.messageBox(u"Do you want to take over", IDNO);
        script.file(AfxPromptKind::FileSave, {cs(out() / "a.odx-d")});
        script.file(AfxPromptKind::FileSave, {cs(out() / "a.odx-d")});
        script.messageBox(u"You already selected the name");
        script.file(AfxPromptKind::FileSave, {cs(out() / "b.odx-d")});
        script.file(AfxPromptKind::FileSave, {cs(out() / "c.odx-f")});
        doc->OnExportAsOdx();
        const auto& log = script.log();
        EXPECT_NE(kelmot::test::utf8(log[1]).find("Export of DiagLayerContainer \"First\""), std::string::npos);
        EXPECT_NE(kelmot::test::utf8(log[2]).find("Export of DiagLayerContainer \"Two\""), std::string::npos);
        EXPECT_NE(kelmot::test::utf8(log.back()).find("Export of Flash \"Flash\""), std::string::npos);
    }
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"a.odx-d", "b.odx-d", "c.odx-f"}));
    EXPECT_EQ(reimport({out() / "a.odx-d"}), std::vector<std::string>{"First"});
    EXPECT_EQ(reimport({out() / "b.odx-d"}), std::vector<std::string>{"Two"});
}

TEST_F(Export, OverwriteAnswers) {
    struct Case {
        const char* name;
        int answer;
        std::function<void(PromptScript&, const fs::path&)> more;
        std::vector<std::string> files;   // written into out()
    };
    const Case cases[] = {
        // Yes to all: the later containers go into the first file's folder without dialogs.
        {"yes to all", IDYESTOALL, {}, {"First.odx-d", "Flash.odx-f", "Second.odx-d"}},
        // No to all: a new name with the new title, then the next ones as usual.
        {"no to all", IDNOTOALL,
         [](PromptScript& s, const fs::path& o) {
             s.file(AfxPromptKind::FileSave, {cs(o / "New.odx-d")});
             s.file(AfxPromptKind::FileSave, {cs(o / "Second.odx-d")});
             s.file(AfxPromptKind::FileSave, {cs(o / "Flash.odx-f")});
         },
         {"First.odx-d", "Flash.odx-f", "New.odx-d", "Second.odx-d"}},
        // Cancel: nothing is written.
        {"cancel", IDCANCEL, {}, {"First.odx-d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (doc) doc->closeDatabase(true, false);
        fs::remove_all(out());
        openThree();
        writeFile(out() / "First.odx-d", "old");
        {
            PromptScript script;
            script.messageBox(u"Do you want to take over", IDNO);
            script.file(AfxPromptKind::FileSave, {cs(out() / "First.odx-d")});
            script.dialog(IDD_JQV_YESNOTOALL, c.answer);
            if (c.more) c.more(script, out());
            doc->OnExportAsOdx();
            EXPECT_EQ(script.remaining(), 0u);
        }
        EXPECT_EQ(filesIn(out()), c.files);
        EXPECT_EQ(readFile(out() / "First.odx-d") == "old", c.answer == IDCANCEL || c.answer == IDNOTOALL);
    }
}

TEST_F(Export, CancelInTheSecondDialogExportsNothing) {
    openThree();
    PromptScript script;
    script.messageBox(u"Do you want to take over", IDNO);
    script.file(AfxPromptKind::FileSave, {cs(out() / "a.odx-d")});
    script.file(AfxPromptKind::FileSave, {});
    doc->OnExportAsOdx();
    EXPECT_TRUE(filesIn(out()).empty());
}

TEST_F(Export, ExportAsamOntoAReadOnlyFileAndIntoADirectory) {
    SKIP_WITHOUT_TESTDATA();
    LenientChecker lenient;
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); });
    importDirect({realData("eclipse-opensovd-classic-diagnostic-adapter/ISO_13400_2.odx-cs")});
    OmxComparamSubsetPtr subset = root()->getComparamSubsets(0);
    setFileName(subset.object(), u"");
    root()->setConsistencyState(0);
    doc->getDbManager()->setCurrentComparamSubset(subset);
    const std::string name = orvadb::toUtf8(subset.object()->getShortName());
    const fs::path target = file((name + ".odx-cs").c_str());
    writeFile(target, "old");
    ::chmod(target.c_str(), 0444);
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(target)});
        script.messageBox(u"already exists! Overwrite?", IDYES);
        doc->OnExportAsam();
    }
    EXPECT_NE(readFile(target), "old");
    EXPECT_EQ(reimport({target}), std::vector<std::string>{name});
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(lines(kOutputExport).back(), "**** EXPORT FINISHED ****");
    // A target that cannot be written (a folder stands there): the failure line, the folder stays.
    const fs::path blocked = file("Blocked.odx-cs");
    fs::create_directories(blocked / "inside");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(blocked)});
        script.messageBox(u"already exists! Overwrite?", IDYES);
        doc->OnExportAsam();
    }
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    const auto l = lines(kOutputExport);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "Error: Export failed!");
    EXPECT_NE(doc->m_exportResult, 0);
}

TEST_F(Export, ExportLayerOfAnInconsistentLayerEndsSilently) {
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); });
    importDirect({fixture("Bad.odx-d", containerOdx("Bad", "<DIAG-COMMS><DIAG-SERVICE ID=\"S\"><SHORT-NAME>S</SHORT-NAME>"
                                                           "<REQUEST-REF ID-REF=\"NOPE\"/></DIAG-SERVICE></DIAG-COMMS>"))});
    OmxDiagLayerContainerPtr bad = root()->findDiagLayerContainers(u"Bad");
    ODBObject* layer = bad.object()->getChild(0, 0);
    for (uint32_t l = 0; l < bad.object()->getListCount() && !(layer && layer->isA(1)); ++l)
        layer = bad.object()->getChildCount(l) ? bad.object()->getChild(l, 0) : nullptr;
    ASSERT_TRUE(layer && layer->isA(1));
    doc->getDbManager()->setCurrentDiagLayer(OmxDiagLayerPtr(layer));
    PromptScript script;   // no dialog at all
    doc->OnExportLayer();
    EXPECT_GT(doc->m_checkResult, 2);
    EXPECT_NE(indexOf(lines(kOutputConsistency), "Error"), std::string::npos);
}

TEST_F(Export, ExportPdxGates) {
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(0); });
    {
        PromptScript script;
        script.messageBox(u"No PDX catalog exists!\n\nPlease create a PDX catalog with all necessary data first!");
        doc->OnExportAsPdx();
    }
    root()->appendCatalogs()->setShortName(u"Demo");
    db()->commit(true);
    root()->setConsistencyState(0);
    {
        PromptScript script;
        script.messageBox(u"No valid PDX catalog selected!\n\nPlease select a PDX catalog and try again!");
        doc->OnExportAsPdx();
    }
    // The catalog's name proposed, and a package that already exists replaced after Yes.
    doc->getDbManager()->setCurrentCatalog(root()->getCatalogs(0));
    writeFile(file("Demo.pdx"), "old");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(file("Demo.pdx"))});
        script.messageBox(u"Pdx file already exists! Overwrite?", IDNO);
        script.file(AfxPromptKind::FileSave, {});
        doc->OnExportAsPdx();
        EXPECT_NE(kelmot::test::utf8(script.log()[0]).find("Zip PDX to..."), std::string::npos);
    }
    EXPECT_EQ(readFile(file("Demo.pdx")), "old");
    EXPECT_FALSE(doc->m_exportRunning);
}

TEST_F(Export, PdxPackageHoldsExactlyTheExportedFilesAndReimports) {
    SKIP_WITHOUT_TESTDATA();
    open();
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(realData("odxtools/somersault.pdx").string()).c_str(), nullptr), 1);
    root()->setConsistencyState(0);
    db()->commit(true);
    ASSERT_GT(root()->getCatalogsCount(), 0u);
    doc->getDbManager()->setCurrentCatalog(root()->getCatalogs(0));
    const fs::path target = file("out.pdx");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(target)});
        doc->OnExportAsPdx();
    }
    const auto l = lines(kOutputExport);
    EXPECT_EQ(l.front(), "Export of ASAM MCD-2D (ODX) 2.2.0 data as PDX !");
    EXPECT_NE(indexOf(l, "data as PDX into file " + target.string() + " was successful!"), std::string::npos);
    EXPECT_EQ(l.back(), "***** EXPORT FINISHED *****");
    // A valid zip whose entries stand at its top level, index.xml among them.
    int error = 0;
    zip_t* z = zip_open(target.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(z);
    std::vector<std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) entries.push_back(zip_get_name(z, i, 0));
    zip_close(z);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "index.xml"), entries.end());
    for (const auto& e : entries) EXPECT_EQ(e.find('/'), std::string::npos) << e;
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "out.pdx"), entries.end());
    // The temporary folder is gone.
    for (const auto& e : fs::directory_iterator(file("temp")))
        EXPECT_EQ(e.path().filename().string().rfind("pdxExport", 0), std::string::npos) << e.path();
    ODB* fresh = createKelmotDb(nullptr);
    EXPECT_LE(importPDXToDatabase(fresh, orvadb::fromUtf8(target.string()).c_str(), nullptr), 1);
    // All but the container "C" the catalog does not name.
    EXPECT_EQ(fresh->getRoot()->getDiagLayerContainersCount() + 1, root()->getDiagLayerContainersCount());
    fresh->release();

    // The automation variant: false means the package did not fail; an unknown catalog fails.
    const fs::path second = file("second.pdx");
    EXPECT_FALSE(doc->exportPdxPackage(cs(second), CString(root()->getCatalogs(0).object()->getShortName())));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(doc->exportPdxPackage(cs(file("none.pdx")), u"NoSuchCatalog"));
    EXPECT_FALSE(fs::exists(file("none.pdx")));
    for (const auto& e : fs::directory_iterator(file("temp")))
        EXPECT_EQ(e.path().filename().string().rfind("pdxExport", 0), std::string::npos) << e.path();
}

// A catalog whose document refers to one the catalog lacks (the comparam spec of its protocol)
// gives no package on either road, said as failed, with the lacking document named; once the
// catalog holds it too, the package is written.
TEST_F(Export, APackageThatLacksADocumentItsDocumentsNeedIsToldAsFailedAndNotWritten) {
    open([](ODB*, OmxKelmotDbPtr root) {
        OmxComparamSpecPtr spec = root->appendComparamSpecs();
        spec->setShortName(u"CPS");
        OmxProtocolPtr protocol = root->getDiagLayerContainers(0)->appendProtocols();
        protocol->setShortName(u"P");
        protocol->setComparamSpecRefTarget(spec.object());
        OmxCatalogPtr catalog = root->appendCatalogs();
        catalog->setShortName(u"Demo");
        OmxAblockPtr ablock = catalog->appendAblocks();
        ablock->setShortName(u"A");
        ablock->appendFiles()->setContent(u"C.odx-d");
        // checked before the catalog was made so
        root->setConsistencyState(0);
    });
    doc->getDbManager()->setCurrentCatalog(root()->getCatalogs(0));
    const fs::path target = file("Demo.pdx");
    auto exportInteractively = [&] {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(target)});
        doc->OnExportAsPdx();
        EXPECT_EQ(script.remaining(), 0u);
        return lines(kOutputExport);
    };
    const std::string lacking = "Error: missing required document \"CPS\" (file \"CPS.odx-c\") in catalog \"Demo\"";
    {
        const auto l = exportInteractively();
        EXPECT_NE(indexOf(l, "data as PDX into file " + target.string() + " failed!"), std::string::npos);
        EXPECT_EQ(indexOf(l, "was successful!"), std::string::npos);
        bool named = false;
        for (const std::string& line : l) named = named || line.rfind(lacking, 0) == 0;
        EXPECT_TRUE(named);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(doc->exportPdxPackage(cs(target), u"Demo")) << "the automation's package failed";
        EXPECT_FALSE(fs::exists(target));
    }
    root()->getCatalogs(0)->getAblocks(0)->appendFiles()->setContent(u"CPS.odx-c");
    db()->commit(true);
    root()->setConsistencyState(0);
    const auto l = exportInteractively();
    EXPECT_NE(indexOf(l, "data as PDX into file " + target.string() + " was successful!"), std::string::npos);
    EXPECT_TRUE(fs::exists(target));
}

// The ODX export carries the files its documents name as the package did: the folder can be read
// back by another tool. A named file the database does not hold is named in the Export channel.
TEST_F(Export, OdxExportWritesTheFilesTheDocumentsNameBesideThem) {
    SKIP_WITHOUT_TESTDATA();
    open();
    const fs::path package = realData("odxtools/somersault.pdx");
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(package.string()).c_str(), nullptr), 1);
    db()->commit(true);
    auto exportInto = [&](const fs::path& folder) {
        fs::create_directories(folder);
        root()->setConsistencyState(0);
        PromptScript script;
        script.messageBox(u"Do you want to take over the default file names automatically?", IDYES);
        script.file(AfxPromptKind::Folder, {cs(folder)});
        doc->OnExportAsOdx();
        EXPECT_EQ(script.remaining(), 0u);
    };
    exportInto(out());
    ASSERT_TRUE(fs::exists(out() / "somersault.odx-d"));
    ASSERT_TRUE(fs::exists(out() / "jobs.py"));
    std::string packed, error;
    {
        odx::PdxArchive zip;
        ASSERT_TRUE(zip.open(package.string(), odx::getPdxExtractLimit(), error)) << error;
        ASSERT_TRUE(zip.read("jobs.py", packed, error)) << error;
    }
    EXPECT_EQ(readFile(out() / "jobs.py"), packed);
    EXPECT_EQ(indexOf(lines(kOutputExport), "Warning"), std::string::npos);

    // A job's code file that no catalog holds: the documents are written, the file is named.
    OmxSingleEcuJobPtr job;
    std::vector<ODBObject*> stack{root().object()};
    while (!stack.empty() && !job) {
        ODBObject* o = stack.back();
        stack.pop_back();
        job = OmxSingleEcuJobPtr(ODBObjectPtr(o));
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i) stack.push_back(o->getChild(l, i));
    }
    ASSERT_TRUE(job);
    job->appendProgCodes()->setCodeFile(u"absent.py");
    db()->commit(true);
    exportInto(file("again"));
    EXPECT_TRUE(fs::exists(file("again") / "jobs.py"));
    EXPECT_FALSE(fs::exists(file("again") / "absent.py"));
    const auto l = lines(kOutputExport);
    EXPECT_NE(indexOf(l, "Warning: the file \"absent.py\""), std::string::npos);
    EXPECT_EQ(l.back(), "**** EXPORT FINISHED ****");
}

// Whether the rights of the folder stop this process (they do not stop root).
bool rightsHold(const fs::path& folder) {
    const fs::path probe = folder / ".probe";
    const bool written = ::access(folder.c_str(), W_OK) == 0;
    fs::remove(probe);
    return !written;
}

// Targets the export may not or cannot replace: the old file stays, the failure is told, and
// no temporary folder or file is left.
TEST_F(Export, WriteProtectedAndUnwritableTargetsKeepTheOldFile) {
    SKIP_WITHOUT_TESTDATA();
    open();
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(realData("odxtools/somersault.pdx").string()).c_str(), nullptr), 1);
    root()->setConsistencyState(0);
    db()->commit(true);
    doc->getDbManager()->setCurrentCatalog(root()->getCatalogs(0));
    const CString catalog(root()->getCatalogs(0).object()->getShortName());
    auto noTemporaryFolder = [&] {
        for (const auto& e : fs::directory_iterator(file("temp")))
            EXPECT_EQ(e.path().filename().string().rfind("pdxExport", 0), std::string::npos) << e.path();
    };
    // A package in a folder that vanished: the package failed, nothing is left behind.
    EXPECT_TRUE(doc->exportPdxPackage(cs(file("vanished/folder/x.pdx")), catalog));
    EXPECT_FALSE(fs::exists(file("vanished")));
    EXPECT_NE(indexOf(lines(kOutputExport), "failed!"), std::string::npos);
    noTemporaryFolder();

    const fs::path locked = file("locked");
    fs::create_directories(locked);
    const fs::path package = locked / "Demo.pdx", odx = locked / "Old.odx-d";
    writeFile(package, "old package");
    writeFile(odx, "old odx");
    ::chmod(package.c_str(), 0444);
    ::chmod(locked.c_str(), 0555);
    if (!rightsHold(locked)) {
        ::chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "file rights do not hold for this user";
    }
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(package)});
        script.messageBox(u"Pdx file already exists and is write protected !");
        doc->OnExportAsPdx();
    }
    EXPECT_EQ(readFile(package), "old package");
    // The container's file in a folder without write rights: Yes to the question, the old
    // file stays, the failure line stands before the last one.
    OmxDiagLayerContainerPtr container = root()->getDiagLayerContainers(1);
    doc->getDbManager()->setCurrentLocation(container.object());
    {
        LenientChecker lenient;
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(odx)});
        script.messageBox(u"already exists! Overwrite?", IDYES);
        doc->OnExportAsam();
    }
    EXPECT_EQ(readFile(odx), "old odx");
    const auto l = lines(kOutputExport);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "Error: Export failed!");
    ::chmod(locked.c_str(), 0755);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(locked)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Demo.pdx", "Old.odx-d"}));
    noTemporaryFolder();
}

// A temporary folder on a disk that fills while the package is made: the documents are written
// once, then the ODX step finds no room for the copy that replaces the largest of them. That step
// and the package are told as failed, and the temporary folder goes.
TEST_F(Export, APackageWhoseOdxStepCannotWriteIsToldAsFailed) {
    SKIP_WITHOUT_TESTDATA();
    open();
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(realData("odxtools/somersault.pdx").string()).c_str(), nullptr), 1);
    root()->setConsistencyState(0);
    db()->commit(true);
    const CString catalog(root()->getCatalogs(0).object()->getShortName());
    // The pages the package's files take on the small disk, and the largest ODX document's.
    const fs::path whole = file("whole.pdx");
    ASSERT_FALSE(doc->exportPdxPackage(cs(whole), catalog));
    constexpr zip_uint64_t kPage = 4096;
    zip_uint64_t pages = 0, largest = 0;
    {
        int error = 0;
        zip_t* z = zip_open(whole.c_str(), ZIP_RDONLY, &error);
        ASSERT_TRUE(z);
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st), 0);
            const zip_uint64_t n = (st.size + kPage - 1) / kPage;
            pages += n;
            if (std::string_view(st.name).find(".odx") != std::string_view::npos) largest = std::max(largest, n);
        }
        zip_close(z);
    }
    ASSERT_GE(largest, 4u);
    // Room for every file once and for half the largest document's copy.
    const fs::path disk = file("disk");
    fs::create_directories(disk);
    const std::string size = "size=" + std::to_string((pages + largest / 2) * kPage / 1024) + "k";
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "a small disk cannot be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    setenv("TEMP", disk.c_str(), 1);
    const fs::path target = file("Demo.pdx");
    const bool failed = doc->exportPdxPackage(cs(target), catalog);
    setenv("TEMP", file("temp").c_str(), 1);
    EXPECT_TRUE(failed);
    const auto l = lines(kOutputExport);
    const size_t step = indexOf(l, "Export of ODX data...");
    ASSERT_NE(step, std::string::npos);
    EXPECT_NE(indexOf(l, "cannot be written"), std::string::npos);
    const size_t told = std::find_if(l.begin() + static_cast<long>(step) + 1, l.end(),
                                     [](const std::string& x) { return x.rfind("...", 0) == 0; }) - l.begin();
    ASSERT_LT(told, l.size());
    EXPECT_EQ(l[told], "...failed !");
    EXPECT_NE(indexOf(l, "data as PDX into file " + target.string() + " failed!"), std::string::npos);
    EXPECT_EQ(l.back(), "***** EXPORT FINISHED *****");
    EXPECT_TRUE(fs::is_empty(disk));
}

namespace {

// A zip of these members in this order.
void writePackage(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    for (const auto& [name, bytes] : members)
        ASSERT_GE(zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0), 0) << name;
    ASSERT_EQ(zip_close(z), 0);
}

const char* kSubset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><COMPARAM-SUBSET ID=\"Sub\" "
    "CATEGORY=\"TRANSPORT\"><SHORT-NAME>Sub</SHORT-NAME></COMPARAM-SUBSET></ODX>\n";
const char* kIndex =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>Pkg</SHORT-NAME>"
    "<ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>data</SHORT-NAME><FILES><FILE>Sub.odx-cs</FILE>"
    "<FILE MIME-TYPE=\"text/plain\">notes.txt</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>\n";

std::string packageComment(const fs::path& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return "(no package)";
    int length = 0;
    const char* c = zip_get_archive_comment(z, &length, ZIP_FL_ENC_RAW);
    std::string comment = c ? std::string(c, static_cast<size_t>(length)) : std::string();
    zip_close(z);
    return comment;
}

std::vector<std::string> packageMembers(const fs::path& path) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return names;
}

}  // namespace

// The interactive export, the automation's and the object database's own write a package's
// members in one order: that of the package the catalog came from, else index.xml first and the
// catalog's files in its order.
TEST_F(Export, EveryRoadWritesAPackagesMembersInOneOrder) {
    open();
    const std::string subset = kSubset;
    const std::string index = kIndex;
    // neither sorted by name nor in the index's order
    const std::vector<std::string> own{"notes.txt", "Sub.odx-cs", "index.xml"};
    writePackage(file("in.pdx"), {{"notes.txt", "n\n"}, {"Sub.odx-cs", subset}, {"index.xml", index}});
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8(file("in.pdx").string()).c_str(), nullptr), 1);
    // a catalog made here, of the same document
    OmxCatalogPtr made = root()->appendCatalogs();
    made->setShortName(u"Made");
    OmxAblockPtr block = made->appendAblocks();
    block->setShortName(u"AB");
    block->appendFiles()->setContent(u"Sub.odx-cs");
    root()->setConsistencyState(0);
    db()->commit(true);
    ASSERT_EQ(root()->getCatalogsCount(), 2u);

    for (const auto& [catalog, expected] : {std::pair<OmxCatalogPtr, std::vector<std::string>>{root()->getCatalogs(0), own},
                                            {made, {"index.xml", "Sub.odx-cs"}}}) {
        const CString name(catalog->getShortName());
        SCOPED_TRACE(kelmot::test::utf8(name));
        doc->getDbManager()->setCurrentCatalog(catalog);
        const fs::path interactive = file((kelmot::test::utf8(name) + "_interactive.pdx").c_str());
        {
            PromptScript script;
            script.file(AfxPromptKind::FileSave, {cs(interactive)});
            doc->OnExportAsPdx();
        }
        EXPECT_EQ(packageMembers(interactive), expected);
        const fs::path automation = file((kelmot::test::utf8(name) + "_automation.pdx").c_str());
        BSTR target = SysAllocString(cs(automation).GetString());
        BSTR catalogName = SysAllocString(name.GetString());
        EXPECT_EQ(doc->ExportPDX(target, catalogName), 1);   // written
        SysFreeString(target);
        SysFreeString(catalogName);
        EXPECT_EQ(packageMembers(automation), expected);
        const fs::path library = file((kelmot::test::utf8(name) + "_library.pdx").c_str());
        ASSERT_TRUE(writePDXPackage(db(), catalog->getShortName(), orvadb::fromUtf8(library.string()), nullptr));
        EXPECT_EQ(packageMembers(library), expected);
    }
}

TEST_F(Export, ExportByAudienceWritesItsInfoLine) {
    open([](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(3); });
    {
        PromptScript script;
        script.messageBox(u"The database is not consistent! Export is not possible!");
        doc->OnExportByAudience();
    }
    EXPECT_TRUE(lines(kOutputInfo).empty());
}

// The packages of the current catalog that the interactive export, the automation's and the
// object database's own write, and whether each was written.
struct PackageRoads : Export {
    std::vector<fs::path> exportOnEveryRoad(const char* stem) {
        const CString catalog(doc->getDbManager()->getCurrentCatalog()->getShortName());
        const fs::path interactive = file((std::string(stem) + "_interactive.pdx").c_str());
        {
            PromptScript script;
            script.file(AfxPromptKind::FileSave, {cs(interactive)});
            doc->OnExportAsPdx();
        }
        EXPECT_NE(indexOf(lines(kOutputExport), "into file " + interactive.string() + " was successful!"), std::string::npos);
        const fs::path automation = file((std::string(stem) + "_automation.pdx").c_str());
        BSTR target = SysAllocString(cs(automation).GetString());
        BSTR name = SysAllocString(catalog.GetString());
        EXPECT_EQ(doc->ExportPDX(target, name), 1);
        SysFreeString(target);
        SysFreeString(name);
        const fs::path library = file((std::string(stem) + "_library.pdx").c_str());
        EXPECT_TRUE(writePDXPackage(db(), catalog.GetString(), orvadb::fromUtf8(library.string()), nullptr));
        return {interactive, automation, library};
    }
    void importByMenu(const fs::path& package) {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(package)});
        doc->OnImportPdx();
    }
    void exportable() {
        root()->setConsistencyState(0);
        db()->commit(true);
        ASSERT_EQ(root()->getCatalogsCount(), 1u);
        doc->getDbManager()->setCurrentCatalog(root()->getCatalogs(0));
    }
};

// A package from a streaming writer comes back whole on every road: its folder entries, an empty
// one among them, the files in folders and its comment.
TEST_F(PackageRoads, KeepFoldersFilesInFoldersAndTheComment) {
    open();
    const std::vector<std::string> own{"index.xml", "empty-dir/", "Sub.odx-cs", "docs/", "docs/notes.txt", "notes.txt"};
    writeStreamedZip(file("in.pdx"),
                     {{"index.xml", kIndex}, {"empty-dir/", ""}, {"Sub.odx-cs", kSubset}, {"docs/", ""},
                      {"docs/notes.txt", "in a folder\n"}, {"notes.txt", "n\n"}},
                     "made by a pipe");
    importByMenu(file("in.pdx"));
    ASSERT_LE(doc->m_importResult, 1) << ::testing::PrintToString(lines(kOutputImport));
    exportable();
    for (const fs::path& package : exportOnEveryRoad("whole")) {
        SCOPED_TRACE(package.filename().string());
        EXPECT_EQ(packageMembers(package), own);
        EXPECT_EQ(packageComment(package), "made by a pipe");
        Bramkit::CUnzipper unzip;
        ASSERT_TRUE(unzip.OpenZip(package.string()));
        ASSERT_TRUE(unzip.SetOutputFolder(file("unpacked").string()));
        ASSERT_TRUE(unzip.UnzipFile(4));
        EXPECT_EQ(readFile(unzip.GetLastFilePath()), "in a folder\n");
    }
}

// A member no folder can hold as the package has it (a link, a file where another member needs a
// folder of its name) is left out by the import, which names it; what it keeps, every road writes.
TEST_F(PackageRoads, WriteWhatTheImportKeptAndTheImportNamesWhatItLeftOut) {
    struct Case {
        const char* stem;
        std::vector<StreamedMember> members;
        std::string warning;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"link",
         {{"index.xml", kIndex}, {"Sub.odx-cs", kSubset}, {"notes.txt", "n\n"}, {"lnk", "Sub.odx-cs", true}, {"lnk/x", "x\n"}},
         "Warning: link.pdx: the member \"lnk\" is a symbolic link; it is left out",
         {"index.xml", "Sub.odx-cs", "notes.txt", "lnk/x"}},
        {"clash",
         {{"index.xml", kIndex}, {"Sub.odx-cs", kSubset}, {"notes.txt", "n\n"}, {"a", "file"}, {"a/x", "x\n"}},
         "Warning: clash.pdx: the member \"a/x\" lies in \"a\", which is a file of the package; it is left out",
         {"index.xml", "Sub.odx-cs", "notes.txt", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        open({}, (std::string(c.stem) + ".qyd").c_str());
        const fs::path in = file((std::string(c.stem) + ".pdx").c_str());
        writeStreamedZip(in, c.members);
        importByMenu(in);
        EXPECT_EQ(doc->m_importResult, 1);
        EXPECT_NE(indexOf(lines(kOutputImport), c.warning), std::string::npos) << ::testing::PrintToString(lines(kOutputImport));
        exportable();
        for (const fs::path& package : exportOnEveryRoad(c.stem)) EXPECT_EQ(packageMembers(package), c.written) << package;
    }
}

// ODX documents that stand in a folder of their package are found under that path by every road
// and written there; a package read back holds them all.
TEST_F(PackageRoads, WriteOdxDocumentsInFoldersWhereTheyStood) {
    open();
    // its job's code file stands at the top of the package, as the catalog lists it
    const std::string layer = containerOdx(
        "Main", "<DIAG-COMMS><SINGLE-ECU-JOB ID=\"J\"><SHORT-NAME>J</SHORT-NAME><PROG-CODES><PROG-CODE>"
                "<CODE-FILE>notes.txt</CODE-FILE><SYNTAX>JAR</SYNTAX><ENTRYPOINT>a</ENTRYPOINT></PROG-CODE></PROG-CODES>"
                "</SINGLE-ECU-JOB></DIAG-COMMS>");
    const std::string index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>Pkg</SHORT-NAME>"
        "<ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>data</SHORT-NAME><FILES><FILE>data/odx/Main.odx-d</FILE>"
        "<FILE>data/odx/Sub.odx-cs</FILE><FILE MIME-TYPE=\"text/plain\">notes.txt</FILE></FILES></ABLOCK></ABLOCKS>"
        "</CATALOG>\n";
    const std::vector<std::string> own{"index.xml", "data/odx/Main.odx-d", "data/odx/Sub.odx-cs", "notes.txt"};
    writePackage(file("in.pdx"), {{"index.xml", index}, {"data/odx/Main.odx-d", layer}, {"data/odx/Sub.odx-cs", kSubset},
                                  {"notes.txt", "n\n"}});
    importByMenu(file("in.pdx"));
    ASSERT_LE(doc->m_importResult, 1) << ::testing::PrintToString(lines(kOutputImport));
    exportable();
    for (const fs::path& package : exportOnEveryRoad("folders")) {
        SCOPED_TRACE(package.filename().string());
        EXPECT_EQ(packageMembers(package), own);
        ODB* fresh = createKelmotDb(nullptr);
        EXPECT_EQ(importPDXToDatabase(fresh, orvadb::fromUtf8(package.string()).c_str(), nullptr), 0);
        EXPECT_EQ(containerNames(fresh->getRoot().object()), (std::vector<std::string>{"Main", "Sub", "Pkg"}));
        fresh->release();
    }
}
