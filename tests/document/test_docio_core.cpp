// The database-wide pieces of the import, export and check commands: file lists, default export
// names, missing XML ids, the jobs archive's checksum.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "document/DatabaseChecks.h"
#include "document/ExportNames.h"
#include "document/ImportLists.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "tests/support/kelmot_test_support.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder that lives as long as the object. The process id and a counter form its name,
// so two test processes, or two objects within one, do not share files.
struct Scratch {
    fs::path dir;
    Scratch() {
        static int n = 0;
        dir = fs::temp_directory_path() / ("docio_core." + std::to_string(::getpid()) + "." + std::to_string(n++));
        // A process that was killed may have left a folder under the same process id. Its files
        // would otherwise show up in this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        // With an error code the removal reports a failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path write(const std::string& name, const std::string& bytes) const {
        // The name may hold folders, as "db/sub/ZQ_Jobs.jar" does, and a stream does not create
        // them.
        fs::create_directories((dir / name).parent_path());
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file is closed before a caller reads it. Writing the same name again replaces
        // the old content.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

// Owns a newly created database and gives it back through release(). The tests declare it after
// Scratch, so it goes before the folder with its files does.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    ~Db() { db->release(); }
    OmxKelmotDbPtr root() const { return db->getRoot(); }
    bool import(const std::vector<fs::path>& files) {
        std::vector<MString> paths;
        for (const auto& f : files) paths.push_back(orvadb::fromUtf8(f.string()));
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        return importODXToDatabase(db, paths, nullptr, s, nullptr);
    }
};

// Builds a document with one layer container whose ID and short name are both the given name. The
// extra text goes in unescaped after the short name, so it must be well-formed XML that may stand
// there.
std::string layerFile(const char* name, const char* extra = "") {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID=")") +
           name + "\"><SHORT-NAME>" + name + "</SHORT-NAME>" + extra + "</DIAG-LAYER-CONTAINER></ODX>";
}

std::string u8(const MString& s) { return orvadb::toUtf8(s); }

}  // namespace

// A separator at the end adds no empty part, while one in the middle does: "a;b;" gives two parts,
// "a;;b" three. Empty text still gives one empty part. The maximum limits the number of parts, and
// the last one keeps the rest unsplit, so "a;b;c" with 2 ends in "b;c".
TEST(SplitFileList, Table) {
    const struct { const char16_t* text; int maximum; std::vector<std::string> parts; } cases[] = {
        {u"a;b;c", INT_MAX, {"a", "b", "c"}},
        {u"a;b;", INT_MAX, {"a", "b"}},
        {u"", INT_MAX, {""}},
        {u";", INT_MAX, {""}},
        {u"a;;b", INT_MAX, {"a", "", "b"}},
        {u"a;b;c", 2, {"a", "b;c"}},
        {u"a;b;c", 1, {"a;b;c"}},
        {u"/x/one.odx-d", INT_MAX, {"/x/one.odx-d"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const CString& s : splitFileList(c.text, u";", c.maximum)) got.push_back(kelmot::test::utf8(s));
        EXPECT_EQ(got, c.parts) << kelmot::test::utf8(c.text) << " / " << c.maximum;
    }
}

TEST(ExportNames, DefaultNamesOfTheContainers) {
    Scratch s;
    Db d;
    // Two layer containers and a comparam subset; one read from a file with another name.
    ASSERT_TRUE(d.import({s.write("first file.odx-d", layerFile("DLC_A")), s.write("b.odx-d", layerFile("DLC_B")),
                          s.write("cs.odx-cs", R"(<?xml version="1.0" encoding="UTF-8"?><ODX MODEL-VERSION="2.2.0">
                              <COMPARAM-SUBSET ID="CS"><SHORT-NAME>CS</SHORT-NAME></COMPARAM-SUBSET></ODX>)")}));
    // The containers are taken by import order, so the first is DLC_A, the short name that the
    // fallback rows below expect.
    ODBObject* a = d.root()->getDiagLayerContainers(0).object();
    ODBObject* b = d.root()->getDiagLayerContainers(1).object();
    const orvadb::MemberMeta* fileName = a->getClassMeta()->member("FileName");
    ASSERT_NE(fileName, nullptr);

    // The file name attribute keeps only its file-name part; empty, "." and ".." fall back to
    // the short name and the kind's extension.
    const struct { const char16_t* attribute; const char* name; const char* extension; } cases[] = {
        {u"first file.odx-d", "first file", ".odx-d"},
        {u"../../etc/evil.odx-d", "evil", ".odx-d"},
        {u"C:\\data\\win.odx", "win", ".odx"},
        {u"noext", "noext", ""},
        {u"", "DLC_A", ".odx-d"},
        {u"..", "DLC_A", ".odx-d"},
        {u".", "DLC_A", ".odx-d"},
        {u"sub/", "DLC_A", ".odx-d"},
    };
    for (const auto& c : cases) {
        // Only the attribute changes from row to row. The short name stays DLC_A throughout.
        orvadb::setText(a, fileName, c.attribute);
        MString name, ext, kindExt;
        ASSERT_TRUE(containerFileName(a, name, ext, kindExt));
        EXPECT_EQ(u8(name), c.name) << u8(c.attribute);
        EXPECT_EQ(u8(ext), c.extension) << u8(c.attribute);
        // The kind's extension does not depend on the attribute: "noext" has an empty extension of
        // its own and still reports .odx-d here.
        EXPECT_EQ(u8(kindExt), ".odx-d");
    }
    MString name, ext, kindExt;
    EXPECT_FALSE(containerFileName(d.root().object(), name, ext, kindExt));
    EXPECT_FALSE(containerFileName(nullptr, name, ext, kindExt));

    // Two containers proposing one name: the later one is the conflict.
    orvadb::setText(a, fileName, u"same.odx-d");
    // The folder part is dropped, so this proposes same.odx-d just as the first container does.
    orvadb::setText(b, fileName, u"other/same.odx-d");
    ExportData job;
    job.quiet = true;
    job.exportFolder = u"/tmp";
    // The two fields were set to other values first, so that the checks below can tell a reset
    // from a job that was never touched.
    resetExportJob(job);
    EXPECT_FALSE(job.quiet);
    EXPECT_TRUE(job.exportFolder.empty());
    assignExportFileNames(d.root().object(), job);
    ASSERT_EQ(job.entries.size(), 3u);
    EXPECT_EQ(u8(job.entries[0].fileName), "same.odx-d");
    EXPECT_EQ(u8(job.entries[1].fileName), "same.odx-d");
    EXPECT_EQ(u8(job.entries[2].fileName), "cs.odx-cs");
    EXPECT_TRUE(job.entries[2].filePath.empty() && job.entries[2].objectId.empty());
    // The result holds indexes into the entries. Entry 0 keeps the name and is not listed.
    EXPECT_EQ(exportNameConflicts(job), (std::vector<size_t>{1}));
    job.entries[1].fileName = u"Same.odx-d";   // another name to this file system
    EXPECT_TRUE(exportNameConflicts(job).empty());
}

// Export is allowed for states 0 to 2 only. An unknown state such as 7 has an empty text and is
// refused.
TEST(DatabaseChecks, StatesAndTheirTexts) {
    const struct { int state; const char* text; bool allowed; } cases[] = {
        {-2, "Checked externally", false}, {-1, "Unchecked", false}, {0, "Consistent", true}, {1, "Warning", true},
        {2, "No Runtime", true},           {3, "Not consistent", false}, {7, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelmot::test::utf8(consistencyStateText(c.state)), c.text);
        EXPECT_EQ(isExportAllowed(c.state), c.allowed) << c.state;
    }
}

TEST(DatabaseChecks, MissingXmlIdsComeFromTheOidOrANewUuid) {
    Scratch s;
    Db d;
    ASSERT_TRUE(d.import({s.write("l.odx-d", layerFile("DLC", R"(<BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
        <DIAG-COMMS><DIAG-SERVICE ID="KEEP"><SHORT-NAME>Keep</SHORT-NAME></DIAG-SERVICE>
          <DIAG-SERVICE ID="X1" OID="oid-7"><SHORT-NAME>FromOid</SHORT-NAME></DIAG-SERVICE>
          <DIAG-SERVICE ID="X2"><SHORT-NAME>FromUuid</SHORT-NAME></DIAG-SERVICE></DIAG-COMMS>
        <PARENT-REFS><PARENT-REF xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="BASE-VARIANT-REF" ID-REF="BV"/></PARENT-REFS>
        </BASE-VARIANT></BASE-VARIANTS>)"))}));
    // All three services are looked up while they still have their ids, because the next steps
    // take two of those away.
    ODBObject* keep = orvadb::findByOdxId(d.db, u"KEEP");
    ODBObject* fromOid = orvadb::findByOdxId(d.db, u"X1");
    ODBObject* fromUuid = orvadb::findByOdxId(d.db, u"X2");
    ASSERT_TRUE(keep && fromOid && fromUuid);
    const orvadb::MemberMeta* id = keep->getClassMeta()->odxId;
    // An id can be missing in two ways, present but empty or not there at all, and both have to be
    // filled in.
    orvadb::setText(fromOid, id, u"");
    orvadb::removeValue(fromUuid, id);
    assignMissingXmlIds(d.root().object());
    EXPECT_EQ(u8(orvadb::getText(keep, id)), "KEEP");
    EXPECT_EQ(u8(orvadb::getText(fromOid, id)), "oid-7");
    const std::string uuid = u8(orvadb::getText(fromUuid, id));
    // A UUID has 36 characters. An XML id may not begin with a digit, so an underscore goes in
    // front when needed, which makes 37. The value differs from run to run, hence both lengths are
    // accepted.
    EXPECT_EQ(uuid.size(), uuid[0] == '_' ? 37u : 36u) << uuid;
    EXPECT_FALSE(uuid[0] >= '0' && uuid[0] <= '9') << uuid;
    // The new id must also be known to the lookup, not just stored in the object.
    EXPECT_EQ(orvadb::findByOdxId(d.db, MString(orvadb::fromUtf8(uuid))), fromUuid);
}

TEST(DatabaseChecks, JobsArchiveChecksum) {
    Scratch s;
    Db d;
    OmxKelmotDbPtr root = d.root();
    // The database file itself is never created here. Its path tells where to look for the
    // archive.
    const MString dbFile = orvadb::fromUtf8((s.dir / "db" / "Project.qyd").string());
    fs::create_directories(s.dir / "db");
    // no archive: nothing changes
    root->setJobsArchiveChecksum(u"17");
    root->setConsistencyState(1);
    EXPECT_FALSE(stampJobsArchiveChecksum(root.get(), dbFile, 1, 1));
    EXPECT_EQ(jobsArchiveChecksumOf(root.get()), 17u);

    const struct { std::string bytes; int option; int state; bool changed; uint32_t stored; } cases[] = {
        {"", 1, 1, true, 0xFFFFFFFFu},           // a CRC of 0 is stored with all bits set
        {"123456789", 1, 0, true, 0xCBF43926u},
        {"PK\x03\x04 broken", 1, 1, true, 0},   // read as bytes, never unpacked (value checked below)
        {"123456789", 1, 2, false, 17u},        // only after states 0 and 1
        {"123456789", 1, 3, false, 17u},
        {"123456789", 0, 1, true, 0u},          // option off: 0
    };
    // The archive lies in a folder below the database's. Each pass sets the checksum back to 17
    // and the state to -1, so a row that must change nothing is recognised by the 17 it leaves.
    for (const auto& c : cases) {
        s.write("db/sub/ZQ_Jobs.jar", c.bytes);
        root->setJobsArchiveChecksum(u"17");
        root->setConsistencyState(-1);
        EXPECT_EQ(stampJobsArchiveChecksum(root.get(), dbFile, c.option, c.state), c.changed) << c.bytes;
        if (c.bytes.rfind("PK", 0) == 0) {
            EXPECT_NE(jobsArchiveChecksumOf(root.get()), 17u);
            EXPECT_NE(jobsArchiveChecksumOf(root.get()), 0u);
        } else {
            // An empty archive has the CRC 0, which is stored as 0xFFFFFFFF. That keeps it apart
            // from the 0 written when the option is off.
            EXPECT_EQ(jobsArchiveChecksumOf(root.get()), c.stored) << c.bytes << " " << c.option << " " << c.state;
        }
        if (c.changed && c.option == 1) EXPECT_EQ(root->getConsistencyState(), c.state);
    }
    // The last row ran with the option off, so the text left behind is a plain zero.
    EXPECT_EQ(u8(root->getJobsArchiveChecksum()), "0");
    // "all bits set" reads back as one unambiguous text
    s.write("db/ZQ_Jobs.jar", "");
    // Two archives exist now, and db/sub still holds "123456789" from the last row. The expected
    // value is that of the empty file, so the archive directly beside the database is the one that
    // counts.
    ASSERT_TRUE(stampJobsArchiveChecksum(root.get(), dbFile, 1, 0));
    EXPECT_EQ(u8(root->getJobsArchiveChecksum()), "4294967295");
}
