// Path texts of imported data: siblings of one class and name (duplicate ABLOCK names occur in
// real packages) each get a text of their own, and the lookup by text finds that one.
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace odxtest;

namespace {

// Holds one database for a scope and releases it at the end, also when a failed ASSERT leaves the
// test early. Declare it before any object pointer into the database, since locals are destroyed
// in reverse order.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    ~Db() { db->release(); }
};

// Depth first, parent before children. The collected pointers are plain, so the tree must not
// change while the list is in use.
void walk(ODBObject* o, std::vector<ODBObject*>& out)
{
    out.push_back(o);
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i)
            walk(o->getChild(l, i), out);
}

// Every object below the root has a text of its own that leads back to it; the first problem.
std::string pathProblem(ODB* db)
{
    // Starting from the root's children leaves the root itself out of the check.
    std::vector<ODBObject*> all;
    OmxKelmotDbPtr root = db->getRoot();
    for (uint32_t l = 0; l < root.object()->getListCount(); ++l)
        for (uint32_t i = 0; i < root.object()->getChildCount(l); ++i)
            walk(root.object()->getChild(l, i), all);
    std::set<MString> seen;
    for (ODBObject* o : all) {
        MString p = o->getPath();
        // insert() gives false in `second` when an equal text is already there, so the later of
        // two equal objects is reported.
        if (!seen.insert(p).second)
            return "twice: " + orvadb::toUtf8(p);
        // Compares identity, not names: a sibling of the same name would be a wrong answer here.
        if (db->findObjectByPath(p).get() != o)
            return "leads elsewhere: " + orvadb::toUtf8(p);
    }
    // Empty means no problem; the tests compare with "" so that a failure prints the offending
    // path.
    return {};
}

// `i` is the zero-based place in the list, whatever the names. Null without a catalog, so the
// tests call it only after an import they have asserted.
ODBObject* ablock(ODB* db, uint32_t i)
{
    OmxKelmotDbPtr root = db->getRoot();
    ODBObject* cat = orvadb::getItem(root.object(), root.object()->getClassMeta()->member("Catalogs"), 0);
    return cat ? orvadb::getItem(cat, cat->getClassMeta()->member("Ablocks"), i) : nullptr;
}

} // namespace

TEST(PathTexts, SiblingsOfOneNameEachHaveTheirOwn)
{
    const char* subset = R"(<ODX MODEL-VERSION="2.2.0"><COMPARAM-SUBSET ID="CS.A"><SHORT-NAME>A</SHORT-NAME></COMPARAM-SUBSET></ODX>)";
    std::string index = "<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>cat</SHORT-NAME><ABLOCKS>";
    for (const char* name : {"diagnostic_data", "other", "diagnostic_data", "diagnostic_data"})
        index += std::string("<ABLOCK><SHORT-NAME>") + name + "</SHORT-NAME><FILES><FILE>" + name + ".txt</FILE>"
                 "<FILE>A.odx-cs</FILE></FILES></ABLOCK>";
    index += "</ABLOCKS></CATALOG>";
    ScratchDir dir;
    // The three equally named blocks list the same text file, so the package holds it once.
    makeZip(dir / "p.pdx", {{"index.xml", index}, {"A.odx-cs", subset}, {"diagnostic_data.txt", "d"}, {"other.txt", "o"}});
    Db d;
    resetCapture();
    ASSERT_LE(importPDXToDatabase(d.db, orvadb::fromUtf8((dir / "p.pdx").string()).c_str(), captureCallback),
              kPdxImportedWithWarnings) << captured().all();

    // the first keeps the text it always had
    const std::string cat = "<Catalog::cat>";
    EXPECT_EQ(orvadb::toUtf8(ablock(d.db, 0)->getPath()), cat + "<Ablock::diagnostic_data>");
    EXPECT_EQ(orvadb::toUtf8(ablock(d.db, 1)->getPath()), cat + "<Ablock::other>");
    // The number counts siblings of the same name: index 2 is the second "diagnostic_data", index
    // 3 the third, and "other" between them is not counted.
    EXPECT_EQ(orvadb::toUtf8(ablock(d.db, 2)->getPath()), cat + "<Ablock#2::diagnostic_data>");
    EXPECT_EQ(orvadb::toUtf8(ablock(d.db, 3)->getPath()), cat + "<Ablock#3::diagnostic_data>");
    EXPECT_EQ(pathProblem(d.db), "");
    // No text but the exact one may match: the first is written without a number, there is no
    // fourth, and "other" has no second.
    for (const char* wrong : {"<Ablock#1::diagnostic_data>", "<Ablock#4::diagnostic_data>", "<Ablock#::diagnostic_data>",
                              "<Ablock#x::diagnostic_data>", "<Ablock#2::other>", "<Ablock#-2::diagnostic_data>"})
        EXPECT_FALSE(d.db->findObjectByPath(orvadb::fromUtf8(cat + wrong))) << wrong;

    // texts follow the order: without the first, the next one is the first
    ODBObjectPtr third(ablock(d.db, 2));
    // `third` is taken before the removal because the indices shift: its object moves from index 2
    // to 1 and becomes the first of its name.
    ASSERT_TRUE(orvadb::removeObject(ablock(d.db, 0)));
    EXPECT_EQ(orvadb::toUtf8(third->getPath()), cat + "<Ablock::diagnostic_data>");
    EXPECT_EQ(pathProblem(d.db), "");
}

TEST(PathTexts, EveryObjectOfTheTestdataHasATextOfItsOwn)
{
    auto files = testdataFiles();
    if (files.empty())
        GTEST_SKIP() << "no test data folder (set KELMOT_TESTDATA)";
    for (const auto& f : files) {
        // A new database for each file, so equal names in two files can't meet.
        Db d;
        resetCapture();
        MString path = orvadb::fromUtf8(f.string());
        if (f.extension() == ".pdx") {
            ASSERT_LE(importPDXToDatabase(d.db, path.c_str(), captureCallback), kPdxImportedWithWarnings) << f;
        } else {
            ImportSettings s(captureCallback);
            ASSERT_TRUE(importODXToDatabase(d.db, {path}, nullptr, s, captureCallback, false)) << f;
        }
        EXPECT_EQ(pathProblem(d.db), "") << f;
    }
}
