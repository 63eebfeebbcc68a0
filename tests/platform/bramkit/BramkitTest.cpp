/*
 * Exercises the path checks, file reading, path joining, UTF conversion, text replacement and
 * trace dispatch of the toolkit. The path and malformed-text cases run as loops over tables that
 * print the failing entry, so a new case is one more entry. The file test works in a temporary
 * folder named after the process id and removes it at the end. The trace test drives a
 * process-wide level and listener list, so it registers its listener first and removes it by id.
 */
#include "platform/bramkit/Bramkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Bramkit;

TEST(FileTool, ContainedRelativePaths)
{
    // The second table below reuses this type, where `contained` means the verdict after resolving
    // "." and ".." steps.
    struct Row {
        const char* name;
        bool contained;
    } rows[] = {
        {"a.json", true},        {"sub/a.json", true},  {"a..b.json", true},    {"..a", true},
        {"", false},             {"..", false},         {"../a", false},        {"a/../b", false},
        {"a/..", false},         {"/etc/passwd", false}, {"\\\\server\\x", false}, {"C:x", false},
        {"c:\\x", false},        {"a\\..\\b", false},   {"sub\\..", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FileTool::isContainedRelativePath(r.name), r.contained) << r.name;
    // The explicit length 3 keeps the embedded NUL. Built from the bare literal, the string would
    // end at "a", which is an acceptable name.
    EXPECT_FALSE(FileTool::isContainedRelativePath(std::string("a\0b", 3)));
    // resolved: only a ".." that climbs out of the folder counts
    const Row resolvedRows[] = {
        {"a/../b", true}, {"a\\..\\b", true}, {"./a/./b", true}, {"a/b/../../c", true},
        {"a/..", false},  {"a/../../b", false}, {"../a", false},   {".", false},  {"/a/../b", false},
    };
    // With `true`, "a/../b" resolves to "b" and passes, although the strict form above refuses it.
    // "a/.." resolves to the folder itself and is refused like ".".
    for (const auto& r : resolvedRows)
        EXPECT_EQ(FileTool::isContainedRelativePath(r.name, true), r.contained) << r.name;
}

TEST(FileTool, FilesAndTypes)
{
    auto dir = std::filesystem::temp_directory_path() / ("bramkit_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string empty = (dir / "empty").string(), full = (dir / "full.txt").string();
    std::ofstream(empty).close();
    std::ofstream(full) << "\xEF\xBB\xBFtext";
    EXPECT_TRUE(FileTool::exists(empty));
    EXPECT_FALSE(FileTool::existsAndIsNotEmpty(empty));
    EXPECT_TRUE(FileTool::existsAndIsNotEmpty(full));
    EXPECT_FALSE(FileTool::isFilePathValid(dir.string()));
    EXPECT_EQ(FileTool::readFile(full, true), "text");
    // Three bytes of UTF-8 byte order mark plus the four of "text" make 7; passing `true` above
    // strips the mark.
    EXPECT_EQ(FileTool::readFile(full, false).size(), 7u);
    EXPECT_EQ(FileTool::readFile((dir / "none").string(), false), "");
    EXPECT_EQ(FileTool::fileNameFromPath("C:\\a\\b.exe"), "b.exe");
    EXPECT_EQ(FileTool::fileNameFromPath("/usr/bin/ryx_server"), "ryx_server");
    EXPECT_EQ(FileTool::getFileType("x.HEX"), 103);
    EXPECT_EQ(FileTool::getFileType("x.s19"), FileTool::TypeMotorolaS);
    EXPECT_EQ(FileTool::getFileType("x"), 0);
    std::filesystem::remove_all(dir);
}

TEST(PathString, ChangeDirJoinsWithOneSeparator)
{
    EXPECT_EQ(PathString("/cfg").changeDir("RyxServerScripts").changeDir("a.json").str(), "/cfg/RyxServerScripts/a.json");
    EXPECT_EQ(PathString("/cfg/").changeDir("/x").str(), "/cfg/x");
    EXPECT_EQ(PathString("").changeDir("x").str(), "x");
}

TEST(StringUtils, ConversionsRefuseMalformedText)
{
    std::u16string w;
    EXPECT_TRUE(StringUtils::utf8ToUtf16("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", w));
    EXPECT_EQ(w, u"a\u00e4\u20ac\U0001F600");
    std::string s;
    EXPECT_TRUE(StringUtils::utf16ToUtf8(w, s));
    EXPECT_EQ(s, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    // In order: a lone lead byte, a byte UTF-8 never uses, an overlong "/", an encoded surrogate,
    // a cut-off sequence, and a value above U+10FFFF. `w` still holds text on the first pass, so
    // its emptiness shows that a failure clears the output.
    for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "a\xE2\x82", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(StringUtils::utf8ToUtf16(bad, w)) << bad;
        EXPECT_TRUE(w.empty());
    }
    EXPECT_FALSE(StringUtils::utf16ToUtf8(std::u16string(1, char16_t(0xD800)), s));
    EXPECT_FALSE(StringUtils::utf16ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"x", s));
}

TEST(StringUtils, ReplaceAndEndsWith)
{
    std::u16string t = u"$$H$$:$$H$$";
    // The replacement contains the search text. A count of 2 shows that the search goes on behind
    // the inserted text; rescanning it would match again without end.
    EXPECT_EQ(StringUtils::findAndReplace(t, u"$$H$$", u"$$H$$x"), 2u);
    EXPECT_EQ(t, u"$$H$$x:$$H$$x");
    EXPECT_TRUE(StringUtils::endsWith(std::vector<std::u16string>{u"a:1", u"b:58000"}, u":58000"));
    EXPECT_FALSE(StringUtils::endsWith(std::vector<std::u16string>{}, u":1"));
}

TEST(TraceHelper, WritesOnlyToListenersAtTheirLevel)
{
    std::vector<std::string> lines;
    int id = ErrorHandler::addListener([&](int, const std::string& l) { lines.push_back(l); });
    // At level 1 the error passes and the info line is dropped; at level 3 info passes too. With
    // the call after removal unheard, two of the four lines arrive.
    ErrorHandler::m_debugTraceLevel = 1;
    TraceHelper::InfoTrace("f", 1, "info %d", 1);
    TraceHelper::ErrorTrace("f", 2, "error %s", "x");
    ErrorHandler::m_debugTraceLevel = 3;
    TraceHelper::InfoTrace("f", 3, "info %d", 3);
    ErrorHandler::removeListener(id);
    TraceHelper::ErrorTrace("f", 4, "gone");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("error x"), std::string::npos);
    EXPECT_NE(lines[1].find("info 3"), std::string::npos);
}
