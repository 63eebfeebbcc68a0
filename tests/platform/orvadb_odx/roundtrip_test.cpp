// Every real ODX file and PDX package of the test data, through a database file and back.
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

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
    // Real files are valid ODX: the model must know all of them.
    for (const auto& l : r.lines)
        EXPECT_EQ(l.rfind("Error", 0), std::string::npos) << l;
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
