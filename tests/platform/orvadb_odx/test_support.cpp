/*
 * Gives the ODX tests their scratch folders, exact file reading and writing, zip building and a
 * text picture of a database to compare before and after an import. Messages reach a test through
 * one record shared by the whole process: the callback fills it, the test reads it, and lines from
 * an earlier run stay in it until it is reset. Failures inside the zip builder are reported by
 * gtest but end only that helper, so the calling test goes on.
 */
#include "tests/platform/orvadb_odx/test_support.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace odxtest {

std::filesystem::path testdataDir() { return kelmot::test::testdataDir(); }

ScratchDir::ScratchDir()
{
    // The process id keeps parallel test processes apart, the counter keeps folders within one
    // process apart: process 4711 gets kelmot_odx_4711_0, then kelmot_odx_4711_1.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kelmot_odx_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a folder left by a killed run could otherwise bring its old files
    // into this test.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir()
{
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& content)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace odxtest

#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"

#include <algorithm>

namespace odxtest {

bool Captured::contains(const std::string& part) const
{
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Captured::all() const
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

Captured& captured()
{
    static Captured c;
    return c;
}

void resetCapture() { captured() = Captured(); }

long captureCallback(const char16_t* message, long, long)
{
    // A call without a text is a progress tick and is only counted.
    if (message)
        captured().lines.push_back(orvadb::toUtf8(message));
    else
        ++captured().progressCalls;
    return 0;
}

void makeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // libzip does not copy the buffer and reads it only in zip_close, so the entries must stay
        // alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

std::string databaseState(ODB* db)
{
    std::string s = "undo " + std::to_string(db->getUndoCount()) + " pending " +
                    std::to_string(db->hasPendingChanges()) + "\n";
    OmxKelmotDbPtr root = db->getRoot();
    ODBObject* r = root.object();
    // List number and child order go into the text, so a container that merely moved also changes
    // the result.
    for (uint32_t l = 0; r && l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i) {
            std::string doc, error;
            odx::writeDocument(r->getChild(l, i), doc, error);
            s += std::to_string(l) + ":" + doc + "\n";
        }
    return s;
}

std::vector<std::filesystem::path> testdataFiles()
{
    std::vector<std::filesystem::path> out;
    auto dir = testdataDir();
    // The directory iterator throws on an empty path, so absent test data has to leave here.
    if (dir.empty())
        return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::string ext = e.path().extension().string();
        if (ext == ".pdx" || ext == ".odx" || ext.rfind(".odx-", 0) == 0)
            out.push_back(e.path());
    }
    // Directory iteration has no defined order; sorting keeps the order of the cases the same on
    // every machine.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace odxtest
