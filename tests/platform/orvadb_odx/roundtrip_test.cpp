// Every real ODX file and PDX package of the test data, through a database file and back.
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

std::vector<std::string> cases()
{
    std::vector<std::string> out;
    for (const auto& p : odxtest::testdataFiles())
        out.push_back(p.string());
    if (out.empty())
        out.push_back("");   // one skipped case says why
    return out;
}

class RealFileRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(RealFileRoundTrip, IsLossless)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no test data folder (set KELMOT_TESTDATA)";
    odxtest::ScratchDir dir;
    odx::RoundTripResult r = odx::roundTripFile(GetParam(), dir.path().string());
    std::string lines;
    for (const auto& l : r.lines)
        lines += "  " + l + "\n";
    EXPECT_TRUE(r.lossless) << GetParam() << "\n" << r.text() << "\nimport messages:\n" << lines;
    // Real files are valid ODX: the model must know all of them, so nothing stays foreign.
    for (const auto& l : r.lines) {
        EXPECT_EQ(l.rfind("Error", 0), std::string::npos) << l;
        EXPECT_EQ(l.find("kept unchanged"), std::string::npos) << l;
    }
    if (!lines.empty())
        std::printf("%s: %zu message(s)\n%s", GetParam().c_str(), r.lines.size(), lines.c_str());
}

std::string caseName(const testing::TestParamInfo<std::string>& info)
{
    if (info.param.empty())
        return "none";
    std::string rel = std::filesystem::relative(info.param, odxtest::testdataDir()).string();
    std::string n;
    for (char c : rel)
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Testdata, RealFileRoundTrip, testing::ValuesIn(cases()), caseName);

} // namespace

using namespace odxtest;

// Attributes the model does not know, the ODX root's included, come back where they stood.
TEST(FixtureRoundTrip, UnknownAttributesOfEveryElementAreKept)
{
    const char* body = R"(
  <DIAG-LAYER-CONTAINER ID="DLC" EXTRA="1"><SHORT-NAME>DLC</SHORT-NAME>
    <BASE-VARIANTS><BASE-VARIANT ID="BV" COLOUR="red"><SHORT-NAME>BV</SHORT-NAME>
      <DIAG-COMMS ORDER="a"><DIAG-SERVICE ID="S" SEMANTIC="X" UNKNOWN-FLAG="true"><SHORT-NAME LANG="en">S</SHORT-NAME>
        <REQUEST-REF ID-REF="RQ" WEIGHT="2"/></DIAG-SERVICE></DIAG-COMMS>
      <REQUESTS><REQUEST ID="RQ" NOTE="n"><SHORT-NAME>RQ</SHORT-NAME></REQUEST></REQUESTS>
    </BASE-VARIANT></BASE-VARIANTS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";
    const char* roots[] = {
        R"(<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" VERSION="2.2.0" xsi:noNamespaceSchemaLocation="odx.xsd" TOOL="maker">)",
        R"(<ODX MODEL-VERSION="2.2.0" VERSION="2.2.0" TOOL="maker">)",
        R"(<ODX TOOL="maker" MODEL-VERSION="2.2.0">)",
    };
    for (const char* root : roots) {
        ScratchDir dir;
        const std::string source = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root + body;
        writeFile(dir / "root.odx-d", source);
        odx::RoundTripResult r = odx::roundTripFile((dir / "root.odx-d").string(), (dir / "work").string());
        EXPECT_TRUE(r.lossless) << root << "\n" << r.text();
        // in place: the root's attributes keep their order (namespace declarations come first)
        const std::string exported = readFile(dir / "work" / "export.odx");
        EXPECT_NE(exported.find(root), std::string::npos) << exported.substr(0, 300);
    }
}

// A text beyond the size a tree parser takes by default (ten million bytes), in an ODX file and
// in a package: the import reads it and the export writes it as it was, so the comparison finds
// no difference either.
TEST(FixtureRoundTrip, ATextOfManyMegabytesComesBackLossless)
{
    std::string text;
    while (text.size() < 11'000'000)
        text += "Prüfung der Länge \xe2\x80\x93 ";
    const std::string odx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\">"
                            "<DIAG-LAYER-CONTAINER ID=\"DLC\"><SHORT-NAME>DLC</SHORT-NAME><DESC><p>" + text +
                            "</p></DESC></DIAG-LAYER-CONTAINER></ODX>\n";
    const std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\">"
                              "<SHORT-NAME>cat</SHORT-NAME><ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>d</SHORT-NAME>"
                              "<FILES><FILE>DLC.odx-d</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>\n";
    ScratchDir dir;
    writeFile(dir / "DLC.odx-d", odx);
    makeZip(dir / "big.pdx", {{"index.xml", index}, {"DLC.odx-d", odx}});
    for (const char* name : {"DLC.odx-d", "big.pdx"}) {
        odx::RoundTripResult r = odx::roundTripFile((dir / name).string(), (dir / "work").string());
        EXPECT_TRUE(r.lossless) << name << "\n" << r.text();
    }
}

// A package's folder entries, an empty one among them, and its comment come back; a member the
// import left out is named as the difference.
TEST(FixtureRoundTrip, FoldersAndTheCommentComeBackAndWhatTheImportLeftOutIsNamed)
{
    const std::string odx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\">"
                            "<DIAG-LAYER-CONTAINER ID=\"DLC\"><SHORT-NAME>DLC</SHORT-NAME></DIAG-LAYER-CONTAINER></ODX>\n";
    const std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\">"
                              "<SHORT-NAME>cat</SHORT-NAME><ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>d</SHORT-NAME>"
                              "<FILES><FILE>DLC.odx-d</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>\n";
    ScratchDir dir;
    for (const bool link : {false, true}) {
        const std::filesystem::path package = dir / (link ? "link.pdx" : "folders.pdx");
        int error = 0;
        zip_t* z = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_TRUE(z);
        ASSERT_GE(zip_file_add(z, "index.xml", zip_source_buffer(z, index.data(), index.size(), 0), 0), 0);
        ASSERT_GE(zip_dir_add(z, "empty-dir/", 0), 0);
        ASSERT_GE(zip_file_add(z, "DLC.odx-d", zip_source_buffer(z, odx.data(), odx.size(), 0), 0), 0);
        if (link) {
            const zip_int64_t l = zip_file_add(z, "lnk", zip_source_buffer(z, "DLC.odx-d", 9, 0), 0);
            ASSERT_GE(l, 0);
            ASSERT_EQ(zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(l), 0, ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16), 0);
        }
        ASSERT_EQ(zip_set_archive_comment(z, "kept", 4), 0);
        ASSERT_EQ(zip_close(z), 0);
        odx::RoundTripResult r = odx::roundTripFile(package.string(), (dir / "work").string());
        if (!link) {
            EXPECT_TRUE(r.lossless) << r.text();
            continue;
        }
        EXPECT_FALSE(r.lossless);
        EXPECT_EQ(r.member, "lnk");
        EXPECT_NE(r.text().find("it is a symbolic link"), std::string::npos) << r.text();
    }
}

namespace {

// The zip at path with a stub before its first entry, its offsets moved along, as a
// self-extracting archive has it.
void prependStub(const std::filesystem::path& path, const std::string& stub)
{
    std::string b = odxtest::readFile(path);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    auto add = [&](size_t at) {
        const uint32_t v = u32(at) + static_cast<uint32_t>(stub.size());
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    for (size_t at = b.find("PK\x01\x02"); at != std::string::npos; at = b.find("PK\x01\x02", at + 4))
        add(at + 42);   // the member's local header
    add(b.rfind("PK\x05\x06") + 16);   // the central directory
    odxtest::writeFile(path, stub + b);
}

} // namespace

// The tool takes every package the import takes, by the same reader: a zip behind a stub, and
// members whose extensions stand in capitals, which are compared as the documents they are.
TEST(FixtureRoundTrip, EveryPackageTheImportTakesIsJudgedAsTheImportReadsIt)
{
    const std::string odx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\">\n  "
                            "<DIAG-LAYER-CONTAINER ID=\"DLC\">\n    <SHORT-NAME>DLC</SHORT-NAME>\n  "
                            "</DIAG-LAYER-CONTAINER>\n</ODX>\n";
    auto index = [](const std::string& file) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\">"
               "<SHORT-NAME>cat</SHORT-NAME><ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>d</SHORT-NAME>"
               "<FILES><FILE>" + file + "</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>\n";
    };
    ScratchDir dir;
    makeZip(dir / "stub.pdx", {{"index.xml", index("DLC.odx-d")}, {"DLC.odx-d", odx}});
    prependStub(dir / "stub.pdx", "#!/bin/sh\necho a package follows\nexit 0\n");
    makeZip(dir / "capitals.pdx", {{"index.xml", index("DLC.ODX-D")}, {"DLC.ODX-D", odx}});
    for (const char* name : {"stub.pdx", "capitals.pdx"}) {
        odx::RoundTripResult r = odx::roundTripFile((dir / name).string(), (dir / "work").string());
        EXPECT_TRUE(r.lossless) << name << "\n" << r.text();
    }
}
