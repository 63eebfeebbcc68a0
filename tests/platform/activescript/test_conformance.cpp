// The conformance suite: every scripts/*.vbs runs with WScript.Echo as its output; the
// expected lines are its comments "'> text", an expected error is "'! number line".
#include "tests/platform/activescript/testobjects.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns each script in this folder into a test of its own, with the expectations kept in the
// script's comments. The names are collected when the suite is instantiated; each test then reads
// its file, gathers the marked lines, runs the whole text and compares the output, and the error
// if one is marked.
const std::filesystem::path kScripts = kelmot::test::sourceDir() / "tests/platform/activescript/scripts";

std::vector<std::string> scriptNames()
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(kScripts))
        if (e.path().extension() == ".vbs") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, OutputAndErrorAsExpected)
{
    std::ifstream in(kScripts / (GetParam() + ".vbs"), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> expected;
    // Zero means that no error is expected, so a script without a "'!" line has to run through.
    int wantError = 0, wantLine = 0;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        // The file is read in binary, so CRLF endings leave a "\r" that would spoil the
        // comparison.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        size_t first = l.find_first_not_of(" \t");
        std::string t = first == std::string::npos ? std::string() : l.substr(first);
        if (t.rfind("'> ", 0) == 0) expected.push_back(t.substr(3));
        else if (t == "'>") expected.push_back("");
        else if (t.rfind("'! ", 0) == 0) std::istringstream(t.substr(3)) >> wantError >> wantLine;
    }
    // The marker comments stay in the text, so error lines count as in the file.
    ScriptRun r = runScript(u16(text));
    EXPECT_EQ(r.out, expected);
    if (wantError) {
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.errorNumber, wantError) << r.description;
        EXPECT_EQ(r.line, wantLine) << r.description;
    } else {
        EXPECT_FALSE(r.failed) << "error " << r.errorNumber << " at line " << r.line << ": " << r.description;
    }
}

// The stem becomes part of the test name, so script names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
