// The command line: the switch map, the pending switch and the framework's own reading.
#include <gtest/gtest.h>

#include <vector>

#include "app/KelmixCommandLineInfo.h"
#include "platform/win32/cmdline.h"

namespace {

// One row of the switch table. An absent switch and one stored with an empty value look the same
// here, because value() gives an empty string for both.
struct Case {
  const char* name;
  std::vector<const char16_t*> args;
  // Expected switch values ("" = absent).
  const char16_t* run;
  const char16_t* start;
  // A switch with no value after it is stored as "TRUE", so {/AppRestart, /RUN, m} expects "TRUE"
  // here and "m" in run.
  const char16_t* restart;
  // The first argument that is no switch, even when a switch also takes it as its value: {/RUN, a,
  // /RUN, b} leaves run at "b" but the file name at "a".
  const char16_t* fileName;
};

// Through the framework's reading of the arguments, as the program gets them.
void parseInto(CKelmixCommandLineInfo& info, const std::vector<const char16_t*>& args) {
  CWinApp app(u"parser");
  // Only the arguments go in, with no program name ahead of them, so the first element is already
  // parsed as a switch or parameter.
  for (const char16_t* a : args) app.m_arguments.push_back(a);
  app.ParseCommandLine(info);
}
// Variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__ joins the
// pieces again. It expands to two statements, so it needs a braced scope around it.
#define PARSE(var, ...) CKelmixCommandLineInfo var; parseInto(var, __VA_ARGS__)

CString value(const CKelmixCommandLineInfo& info, LPCTSTR name) {
  CString v;
  return info.Lookup(name, v) ? v : CString();
}

TEST(CommandLine, SwitchesTakeTheValueThatFollows) {
  const Case cases[] = {
      {"slash RUN", {u"/RUN", u"x"}, u"x", u"", u"", u"x"},
      {"hyphen RUN", {u"-RUN", u"x"}, u"x", u"", u"", u"x"},
      {"lower-case run is no RUN", {u"/run", u"x"}, u"", u"", u"", u"x"},
      {"START NewDb", {u"/START", u"NewDb"}, u"", u"NewDb", u"", u"NewDb"},
      {"START Foo", {u"/START", u"Foo"}, u"", u"Foo", u"", u"Foo"},
      {"restart without value", {u"/AppRestart", u"/RUN", u"m"}, u"m", u"", u"TRUE", u"m"},
      {"file then restart", {u"/data/a.qyd", u"/AppRestart", u"cmd"}, u"", u"", u"cmd", u"/data/a.qyd"},
      {"twice: the last wins", {u"/RUN", u"a", u"/RUN", u"b"}, u"b", u"", u"", u"a"},
      {"plain parameter, nothing pending", {u"plain.qyd"}, u"", u"", u"", u"plain.qyd"},
      {"unknown switches", {u"/Zz", u"/", u"-", u"/AppRestart"}, u"", u"", u"TRUE", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so no switch or file name carries over from the row before.
    PARSE(info, c.args);
    EXPECT_EQ(value(info, u"RUN"), CString(c.run));
    EXPECT_EQ(value(info, u"START"), CString(c.start));
    EXPECT_EQ(value(info, u"AppRestart"), CString(c.restart));
    EXPECT_EQ(info.m_strFileName, CString(c.fileName));
  }
}

TEST(CommandLine, FrameworkSwitchesStillWork) {
  PARSE(embedded, {u"/Embedding"});
  EXPECT_TRUE(embedded.m_bRunEmbedded);
  // The framework's flag does not use the switch up: it is in the map as well.
  EXPECT_EQ(value(embedded, u"Embedding"), CString(u"TRUE"));
  PARSE(automated, {u"-Automation"});
  EXPECT_TRUE(automated.m_bRunAutomated);
  PARSE(reg, {u"/Reg_only"});
  EXPECT_EQ(value(reg, u"Reg_only"), CString(u"TRUE"));
  // An unknown switch leaves the shell command at FileNew.
  EXPECT_EQ(reg.m_nShellCommand, CCommandLineInfo::FileNew);
}

TEST(CommandLine, StartActionNamesAreExact) {
  const char16_t* names[] = {u"NewDb", u"TemplateSelection", u"ImportOdx", u"ExistingDb", u"MostRecent", u"OpenExample", u"OpenKelmot201"};
  // The result is the name's position in this list, NewDb 0 to OpenKelmot201 6, so the order
  // matters.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(parseStartAction(names[i]), i);
  for (const char16_t* other : {u"newdb", u"NEWDB", u"", u"Foo", u"NewDb "}) EXPECT_EQ(parseStartAction(other), -1);
  EXPECT_EQ(parseStartAction(nullptr), -1);
}

TEST(CommandLine, RestartCommandsSplitByWindowsRules) {
  struct Split {
    const char16_t* text;
    std::vector<std::u16string> args;
  };
  // Before a quote, backslashes count in pairs: four give two and the quote still opens a quoted
  // part, while a single one makes the quote literal. Elsewhere they stay as they are, as in a\b.
  // A doubled quote inside quotes gives one quote, and "" alone is an empty argument.
  const Split cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" \"a b\" c", {u"C:\\Program Files\\x.exe", u"a b", u"c"}},
      {u"p \\\"quoted\\\"", {u"p", u"\"quoted\""}},
      {u"p a\\\\\\\\\"b c\"", {u"p", u"a\\\\b c"}},
      {u"p a\\b", {u"p", u"a\\b"}},
      {u"p \"say \"\"hi\"\"\"", {u"p", u"say \"hi\""}},
      {u"  p\t\"\"  ", {u"p", u""}},
      {u"", {}},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    EXPECT_EQ(win32::splitCommandLine(c.text), c.args);
  }
  // No length limit.
  std::u16string longArg(10000, u'x');
  EXPECT_EQ(win32::splitCommandLine(u"p " + longArg), (std::vector<std::u16string>{u"p", longArg}));
}

}  // namespace
