// The PDX catalog of all data: names, paths and the A-blocks of real ODX files, and its export.
#include "expertview/PdxCatalogOfAllData.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using kelmot::test::utf8;

namespace {

// Goes through CString because utf8 takes that type; the expectations then compare plain UTF-8
// std::string values.
std::string u8(const MString& s) { return utf8(CString(s)); }
// The path is decoded as UTF-8 and rebuilt as an MString, the form in which the import and export
// calls take file names.
MString ms(const fs::path& p) { return MString(CString::FromUtf8(p.string()).GetString()); }

// A fresh database per test, created without a file path. The order of the members matters: root
// is initialised from db, so db has to be declared first.
struct Db : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    // The body of a destructor runs before the members are destroyed. Without the reset, root
    // would still hold its reference into the database when db is released.
    ~Db() override {
        root = nullptr;
        db->release();
    }
    // Appends a catalog as it is, with no check of the name, so a test can set up any mix of names
    // before it asks for the next free one.
    OmxCatalogPtr catalog(const char16_t* name) {
        OmxCatalogPtr c = root->appendCatalogs();
        c->setShortName(name);
        return c;
    }
};

// An A-block of an external file, as the catalog lists it.
void addExternal(const OmxCatalogPtr& catalog, const CString& name, const char16_t* path) {
    // Builds the entry by hand: an A-block with one FILE in the external state whose stored path
    // is the given one. uniqueAblockName has to recognise that path when the same file comes
    // again.
    OmxAblockPtr a = catalog->appendAblocks();
    // The view covers the characters of the CString without copying them; name outlives the call,
    // so the view stays valid for it.
    a->setShortName(std::u16string_view(name.GetString(), name.GetLength()));
    OmxFilePtr f = a->appendFiles();
    f->setProxyState(eOmxFileLink_External);
    f->setStoredPath(path);
}

}  // namespace

// Pins how a file text from the data becomes a path. A relative text starts at the folder of the
// database file, not at the working directory, while an absolute one stays as written.
TEST(PdxPaths, RelativeFileTextsResolveAgainstTheDatabaseFolder) {
    struct Case { const char16_t* database; const char16_t* text; const char* resolved; };
    // The folder of the first database is /home/u/proj/db. One ".." drops db, which gives
    // /home/u/proj/java/Job.jar. Six of them are more than its four folders, and the surplus stops
    // at the root: /x.jar. In "x..y" the dots are part of a name and drop nothing. A text with a
    // drive letter keeps its backslashes, but a relative one resolved against a drive path comes
    // out with "/".
    const Case cases[] = {
        {u"/home/u/proj/db/x.qyd", u"a.jar", "/home/u/proj/db/a.jar"},
        {u"/home/u/proj/db/x.qyd", u"./a.jar", "/home/u/proj/db/a.jar"},
        {u"/home/u/proj/db/x.qyd", u"../java/Job.jar", "/home/u/proj/java/Job.jar"},
        {u"/home/u/proj/db/x.qyd", u"../../lib/./a.jar", "/home/u/lib/a.jar"},
        {u"/home/u/proj/db/x.qyd", u"/opt/jobs/a.jar", "/opt/jobs/a.jar"},
        {u"/home/u/proj/db/x.qyd", u"C:\\jobs\\a.jar", "C:\\jobs\\a.jar"},
        {u"/home/u/proj/db/x.qyd", u"sub/../b.jar", "/home/u/proj/db/b.jar"},
        {u"/home/u/proj/db/x.qyd", u"sub/x..y/c.jar", "/home/u/proj/db/sub/x..y/c.jar"},
        {u"/home/u/proj/db/x.qyd", u"..\\java\\my job.jar", "/home/u/proj/java/my job.jar"},
        {u"/home/u/proj/db/x.qyd", u"../../../../../../x.jar", "/x.jar"},
        {u"C:\\proj\\db\\x.qyd", u"..\\jobs\\a.jar", "C:/proj/jobs/a.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(CString(c.text)));
        EXPECT_EQ(utf8(resolveDatabaseRelativePath(c.database, c.text)), c.resolved);
    }
}

// The name is the file name with "." turned into "_", plus a number when another file has taken it
// already. What counts as the same file is the path, not the name: a path listed before gives an
// empty name, which tells the caller to add nothing.
TEST_F(Db, AblockNamesAreNumberedPerFileAndAFileIsListedOnce) {
    OmxCatalogPtr cat = catalog(u"CAT");
    struct Case { const char16_t* path; const char* name; };
    // Three files called Job.jar in different folders give Job_jar, Job_jar_1 and Job_jar_2. The
    // last two rows repeat the paths of the first and second.
    const Case cases[] = {
        {u"/p/a/Job.jar", "Job_jar"},
        {u"/p/b/Job.jar", "Job_jar_1"},
        {u"/p/c/Job.jar", "Job_jar_2"},
        {u"/p/a/Job.jar", ""},
        {u"/p/b/Job.jar", ""},
    };
    // The cases build on one another: a name that is returned is added to the catalog at once, so
    // the next call sees it as taken. Reordering the rows changes the expected numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(CString(c.path)));
        const CString name = uniqueAblockName(cat, u"Job.jar", c.path);
        EXPECT_EQ(utf8(name), c.name);
        if (!name.IsEmpty()) addExternal(cat, name, c.path);
    }
}

// The next number is one above the highest in use, not the first gap: with 1 and 7 taken the
// result is 8, not 2. Names that do not fit the pattern are passed over, such as a suffix that is
// no number or a prefix in lower case, so pdxcatalog_9 does not lead to 10.
TEST_F(Db, NewCatalogTakesTheNextFreeNumber) {
    EXPECT_EQ(utf8(nextPdxCatalogName(root)), "PDXCatalog_1");
    catalog(u"Other");
    catalog(u"PDXCatalog_x");
    EXPECT_EQ(utf8(nextPdxCatalogName(root)), "PDXCatalog_1");
    catalog(u"PDXCatalog_1");
    catalog(u"PDXCatalog_7");
    catalog(u"pdxcatalog_9");
    EXPECT_EQ(utf8(nextPdxCatalogName(root)), "PDXCatalog_8");
    OmxCatalogPtr made = appendPdxCatalogOfAllData(root);
    ASSERT_TRUE(made);
    EXPECT_EQ(u8(made->getShortName()), "PDXCatalog_8");
    // Five catalogs were added by hand and one by appendPdxCatalogOfAllData.
    EXPECT_EQ(root->getCatalogsCount(), 6u);
    // A null root gives a null catalog back.
    EXPECT_FALSE(appendPdxCatalogOfAllData(OmxKelmotDbPtr()));
}

// Feeds the catalog with code files and flash data that must be left out, next to ones that must
// be listed, and checks names, contents and resolved paths together. None of the files named here
// is created by the test: listing them works on their texts alone.
TEST_F(Db, CodeAndDataFilesWithoutTextOrLateBoundGiveNoAblock) {
    OmxDiagLayerContainerPtr dlc = root->appendDiagLayerContainers();
    dlc->setShortName(u"DLC");
    OmxBaseVariantPtr base = dlc->appendBaseVariants();
    OmxSingleEcuJobPtr job(base->appendDiagComms(eOmxClass_SingleEcuJob).object());
    job->setShortName(u"J");
    // An empty code file gives no A-block; the second program code of the same job does.
    job->appendProgCodes()->setCodeFile(u"");
    job->appendProgCodes()->setCodeFile(u"../java/Job.jar");
    // A library's code file is listed as a job's is; one a job lists already is not listed again.
    for (const char16_t* file : {u"libs/Lib.jar", u"../java/Job.jar", u""}) {
        // Three libraries with one short name: the first brings a new file, the second names the
        // job's file again and the third has no file. Only Lib.jar adds an A-block.
        OmxLibraryPtr library = base->appendLibrarys();
        library->setShortName(u"LIB");
        library->setCodeFile(file);
    }
    OmxFlashPtr flash = root->appendFlashs();
    flash->setShortName(u"FL");
    OmxMemPtr mem = flash->appendEcuMems()->getOrCreateMem();
    // Adds external flash data to the one memory. The short name may repeat, because the A-block
    // name is made unique when the catalog is filled.
    auto flashdata = [&](const char16_t* name, const char16_t* file, bool lateBound) {
        OmxFlashdataPtr d = mem->appendFlashdatas(eOmxClass_ExternFlashdata);
        d->setShortName(name);
        OmxDatafilePtr f = d->getOrCreateDatafile();
        f->setContent(file);
        f->setLateboundDatafile(lateBound);
    };
    // A late-bound data file is left out even though it has a name.
    flashdata(u"LATE", u"late.hex", true);
    flashdata(u"EMPTY", u"", false);
    flashdata(u"FD", u"a/blob.hex", false);
    flashdata(u"FD", u"b/blob.hex", false);   // same name, another file
    // "./a/blob.hex" and "a/blob.hex" both resolve to /w/db/a/blob.hex, so this entry adds
    // nothing, while b/blob.hex above becomes FD_1.
    flashdata(u"FD", u"./a/blob.hex", false);   // the first file again
    OmxCatalogPtr cat = appendPdxCatalogOfAllData(root);
    // The database path serves as the base for relative texts: with /w/db/x.qyd, "../java/Job.jar"
    // is stored as /w/java/Job.jar.
    fillPdxCatalogOfAllData(u"/w/db/x.qyd", cat, root);
    std::vector<std::string> names, contents, paths;
    for (uint32_t i = 0; i < cat->getAblocksCount(); ++i) {
        OmxAblockPtr a = cat->getAblocks(i);
        names.push_back(u8(a->getShortName()));
        OmxFilePtr f = a->getFiles(0);
        contents.push_back(u8(f->getContent()));
        // Only an external file has a stored path worth comparing; a document of the database
        // itself is marked by a fixed word instead.
        paths.push_back(isExternalFile(*f) ? u8(f->getStoredPath()) : "internal");
    }
    // The order is part of the expectation: a container comes first, then the files it names, the
    // job's code before the library's. Flash A-blocks take the name of their flash data, code
    // files a name made from the file name.
    EXPECT_EQ(names, (std::vector<std::string>{"DLC", "Job_jar", "Lib_jar", "FL", "FD", "FD_1"}));
    // Each FILE names its file as a package holds it and the documents name it: folders with "/".
    EXPECT_EQ(contents, (std::vector<std::string>{"DLC.odx-d", "../java/Job.jar", "libs/Lib.jar", "FL.odx-f", "a/blob.hex",
                                                  "b/blob.hex"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"internal", "/w/java/Job.jar", "/w/db/libs/Lib.jar", "internal",
                                               "/w/db/a/blob.hex", "/w/db/b/blob.hex"}));
    // The long name tells which object brought the file in. Job_jar carries the job's name, not
    // that of the library which names the same file later.
    EXPECT_EQ(u8(cat->getAblocks(1)->getLongName()->getContent()), "J");
    EXPECT_EQ(u8(cat->getAblocks(2)->getLongName()->getContent()), "LIB");
}

// ---------------------------------------------------------------- over the real files

namespace {

// A database on disk, filled from a real package and five single documents. The folder "my db" has
// a space in its name, so the paths under test contain one too.
struct RealFiles : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pdx_all." + std::to_string(::getpid()));
    fs::path file = dir / "my db" / "all.qyd";
    ODB* db = nullptr;
    void SetUp() override {
        const fs::path data = kelmot::test::testdataDir();
        // GTEST_SKIP returns from SetUp, so db stays null; TearDown still runs and has to cope
        // with that.
        if (data.empty() || !fs::exists(data / "odxtools" / "somersault.pdx")) GTEST_SKIP() << "no test data";
        fs::create_directories(file.parent_path());
        db = createKelmotDb(ms(file).c_str());
        ASSERT_TRUE(db);
        ASSERT_NE(importPDXToDatabase(db, ms(data / "odxtools" / "somersault.pdx").c_str(), nullptr),
                  kPdxImportFailed);
        std::vector<MString> files;
        for (const char* name : {"flash.odx-f", "multiple_ecu_jobs.odx-m", "ecu_config.odx-e",
                                 "vehicle_info_spec.odx-v", "function_dictionary.odx-fd"})
            files.push_back(ms(data / "odxtools" / "from-tests" / name));
        ImportSettings settings;
        ASSERT_TRUE(importODXToDatabase(db, files, nullptr, settings, nullptr));
        db->commit(true);
        // The external files the data names, beside the database.
        std::ofstream(file.parent_path() / "jobs.py") << "print('jobs')\n";
        // The data names these files by relative texts, so they must lie in the database's own
        // folder to be found.
        std::ofstream(file.parent_path() / "my_funny_blob.hex") << ":00000001FF\n";
    }
    void TearDown() override {
        // The database is released before its folder is deleted.
        if (db) db->release();
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

TEST_F(RealFiles, ListsEveryContainerAndEachExternalFileOnceAndExportsThem) {
    // Being local, root and the other pointers are gone before TearDown releases the database.
    OmxKelmotDbPtr root = db->getRoot();
    OmxCatalogPtr cat = appendPdxCatalogOfAllData(root);
    ASSERT_TRUE(cat);
    EXPECT_EQ(u8(cat->getShortName()), "PDXCatalog_1");
    fillPdxCatalogOfAllData(CString(db->getFilePath()), cat, root);
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < cat->getAblocksCount(); ++i) {
        OmxAblockPtr a = cat->getAblocks(i);
        OmxFilePtr f = a->getFilesCount() ? a->getFiles(0) : OmxFilePtr();
        // One text per A-block, so that a difference shows the whole entry: short name, long name,
        // UPD, category, then content, proxy state and target of its file.
        std::string row = u8(a->getShortName()) + " | " + (a->getLongName() ? u8(a->getLongName()->getContent()) : "-") +
                          " | " + std::to_string(a->getUpd()) + " | " + (a->hasCategory() ? "category" : "-");
        if (f) {
            row += " | " + u8(f->getContent()) + " | " + std::to_string(f->getProxyState()) + " | ";
            // Taken relative to the test folder, the path no longer depends on the process id and
            // can stand in the fixed list, as in "my db/jobs.py".
            if (isExternalFile(*f)) row += fs::relative(u8(f->getStoredPath()), dir).string();
            else row += f->getDocumentRefTarget() ? u8(f->getDocumentRefTarget()->getPath()) : "none";
        }
        rows.push_back(row);
    }
    // jobs.py of the multiple-ECU job is the single-ECU job's file: listed once. The internal
    // flash data has no A-block; the data records hold their data inline.
    const std::vector<std::string> expected = {
        "somersault | somersault | 1 | - | somersault.odx-d | 1 | <DiagLayerContainer::somersault>",
        "jobs_py | compulsory_program | 1 | - | jobs.py | 2 | my db/jobs.py",
        "ISO_15765_3_on_ISO_15765_2 | ISO_15765_3_on_ISO_15765_2 | 1 | - | ISO_15765_3_on_ISO_15765_2.odx-c | 1 | "
        "<ComparamSpec::ISO_15765_3_on_ISO_15765_2>",
        "ISO_11898_2_DWCAN | ISO_11898_2_DWCAN | 1 | - | ISO_11898_2_DWCAN.odx-cs | 1 | <ComparamSubset::ISO_11898_2_DWCAN>",
        "ISO_11898_3_DWFTCAN | ISO_11898_3_DWFTCAN | 1 | - | ISO_11898_3_DWFTCAN.odx-cs | 1 | "
        "<ComparamSubset::ISO_11898_3_DWFTCAN>",
        "ISO_15765_2 | ISO_15765_2 | 1 | - | ISO_15765_2.odx-cs | 1 | <ComparamSubset::ISO_15765_2>",
        "ISO_15765_3 | ISO_15765_3 | 1 | - | ISO_15765_3.odx-cs | 1 | <ComparamSubset::ISO_15765_3>",
        "SAE_J2411_SWCAN | SAE_J2411_SWCAN | 1 | - | SAE_J2411_SWCAN.odx-cs | 1 | <ComparamSubset::SAE_J2411_SWCAN>",
        "flashtest | flashtest | 1 | - | flashtest.odx-f | 1 | <Flash::flashtest>",
        "shrabb | shrabb | 1 | - | my_funny_blob.hex | 2 | my db/my_funny_blob.hex",
        "vehicle_info_test | vehicle_info_test | 1 | - | vehicle_info_test.odx-v | 1 | <VehicleInfoSpec::vehicle_info_test>",
        "mecuj_test | mecuj_test | 1 | - | mecuj_test.odx-m | 1 | <MultipleEcuJobSpec::mecuj_test>",
        "ecu_config_test | ecu_config_test | 1 | - | ecu_config_test.odx-e | 1 | <EcuConfig::ecu_config_test>",
        "fd_test | fd_test | 1 | - | fd_test.odx-fd | 1 | <FunctionDictionary::fd_test>",
    };
    EXPECT_EQ(rows, expected);

    // The export packs the containers and the two external files under their FILE names.
    const fs::path pdx = dir / "out.pdx";
    // The catalog to pack is passed by its short name, not as an object.
    ASSERT_TRUE(writePDXPackage(db, cat->getShortName(), ms(pdx), nullptr));
    int err = 0;
    zip_t* zip = zip_open(pdx.c_str(), ZIP_RDONLY, &err);
    ASSERT_TRUE(zip);
    std::set<std::string> entries;
    // The name belongs to the open archive; the set keeps its own copy, which is needed after
    // zip_close.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) entries.insert(zip_get_name(zip, i, 0));
    zip_close(zip);
    EXPECT_TRUE(entries.count("index.xml"));
    EXPECT_TRUE(entries.count("jobs.py"));
    EXPECT_TRUE(entries.count("my_funny_blob.hex"));
    // Each document under the name its A-block lists, though some were read from files of other names.
    std::string unpacked;
    // Collects the missing names instead of stopping at the first, so a failure lists them
    // together. External files have no document target and are checked by name above.
    for (uint32_t i = 0; i < cat->getAblocksCount(); ++i)
        if (OmxFilePtr f = cat->getAblocks(i)->getFiles(0); f->getDocumentRefTarget() && !entries.count(u8(f->getContent())))
            unpacked += u8(f->getContent()) + " ";
    EXPECT_EQ(unpacked, "");
}

namespace {

// The members of a package, by name.
std::map<std::string, std::string> packageMembers(const fs::path& pdx) {
    // A package that cannot be opened gives an empty map, which the callers notice by their count
    // checks.
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* zip = zip_open(pdx.c_str(), ZIP_RDONLY, &err);
    if (!zip) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, i, 0, &st);
        // st.size is the uncompressed size, so the buffer fits the whole member and one read is
        // enough.
        std::string bytes(st.size, '\0');
        if (zip_file_t* f = zip_fopen_index(zip, i, 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        out[st.name] = bytes;
    }
    zip_close(zip);
    return out;
}

}  // namespace

// The job code that an imported package brought along stays with that package's catalog; the
// package of all data, which lists it, holds it too, though no file of it lies beside the database.
TEST_F(RealFiles, ThePackageOfAllDataHoldsTheJobCodeAnImportedPackageBroughtAlong) {
    // SetUp put this file beside the database. With it gone, the code can only come from what the
    // import of somersault.pdx kept.
    fs::remove(file.parent_path() / "jobs.py");
    OmxKelmotDbPtr root = db->getRoot();
    OmxCatalogPtr cat = appendPdxCatalogOfAllData(root);
    ASSERT_TRUE(cat);
    fillPdxCatalogOfAllData(CString(db->getFilePath()), cat, root);
    const fs::path pdx = dir / "out.pdx";
    ASSERT_TRUE(writePDXPackage(db, cat->getShortName(), ms(pdx), nullptr));
    const auto brought = packageMembers(kelmot::test::testdataDir() / "odxtools" / "somersault.pdx");
    const auto written = packageMembers(pdx);
    // at() throws for a missing key, so both presence checks must stop the test first.
    ASSERT_TRUE(brought.count("jobs.py"));
    ASSERT_TRUE(written.count("jobs.py"));
    // The contents are compared byte for byte; an entry of the right name with other contents
    // would not do.
    EXPECT_EQ(written.at("jobs.py"), brought.at("jobs.py"));
}

// A document read from a file of another name than its short name: the package of all data holds
// it under the name its A-block lists.
TEST_F(Db, AnImportedDocumentIsPackedUnderTheNameItsAblockLists) {
    const fs::path data = kelmot::test::testdataDir();
    const fs::path subset = data / "odxtools" / "data" / "SAE_J2411_SWCAN_CPSS.odx-cs";
    // The fixture has its database already, and its destructor releases it after a skip as well.
    if (data.empty() || !fs::exists(subset)) GTEST_SKIP() << "no test data";
    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(db, {ms(subset)}, nullptr, settings, nullptr));
    db->commit(true);
    OmxCatalogPtr cat = appendPdxCatalogOfAllData(root);
    fillPdxCatalogOfAllData(CString(db->getFilePath()), cat, root);
    // Exactly one A-block, so index 0 below is the imported subset.
    ASSERT_EQ(cat->getAblocksCount(), 1u);
    const std::string listed = u8(cat->getAblocks(0)->getFiles(0)->getContent());
    // The listed name is the short name plus the extension of the document's kind; the "_CPSS" of
    // the file that was read is gone.
    EXPECT_EQ(listed, "SAE_J2411_SWCAN.odx-cs");
    const fs::path dir = fs::temp_directory_path() / ("pdx_named." + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(writePDXPackage(db, cat->getShortName(), ms(dir / "out.pdx"), nullptr));
    const auto written = packageMembers(dir / "out.pdx");
    // The members are in memory by now, so the folder can go before the last checks, and a failure
    // there leaves nothing behind.
    fs::remove_all(dir);
    ASSERT_TRUE(written.count(listed));
    // The entry must also hold the right document, which its SHORT-NAME element shows.
    EXPECT_NE(written.at(listed).find("<SHORT-NAME>SAE_J2411_SWCAN</SHORT-NAME>"), std::string::npos);
}
