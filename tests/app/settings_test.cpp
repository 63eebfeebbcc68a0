// The settings accessors against a fresh registry store: where each value lives, its default,
// and that what is written is read back.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <variant>

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "platform/mfc/afxdocview.h"
#include "platform/win32/winreg.h"

namespace {

using Value = std::variant<int, CString>;

// One row ties a getter and setter to the section and key where the value has to turn up in the
// registry. Both functions are wrapped to speak Value, so one loop can drive int and string
// settings alike.
struct Accessor {
  const char* name;
  LPCTSTR section;
  LPCTSTR key;
  // The alternative held here also picks the kind of test value: an int default gets an int
  // written, any other gets a string.
  Value def;
  std::function<Value()> get;
  std::function<void(const Value&)> set;  // empty: read only
};

// The lambdas capture nothing, so G and S have to be callable without an object. #G turns the
// getter's name into the text shown in a failure trace.
#define INT_ACC(G, S, sec, key, def) \
  Accessor{#G, sec, key, Value(def), [] { return Value(G()); }, [](const Value& v) { S(std::get<int>(v)); }}
// The nullptr leaves set empty, which is what the write loop tests before it skips a row.
#define INT_RO(G, sec, key, def) Accessor{#G, sec, key, Value(def), [] { return Value(G()); }, nullptr}
#define STR_ACC(G, S, sec, key, def)                                       \
  Accessor{#G, sec, key, Value(CString(def)), [] { return Value(G()); }, \
           [](const Value& v) { S(std::get<CString>(v)); }}
// For accessors that take a window, list or entry as first argument. The row has to repeat that
// argument by hand inside its section or key, since the macro does not build the path from it.
#define ARG_INT(G, S, arg, sec, key, def)                                    \
  Accessor{#G, sec, key, Value(def), [] { return Value(G(arg)); },          \
           [](const Value& v) { S(arg, std::get<int>(v)); }}
// Here def is also handed to the getter as its fallback, so the default check shows that the
// caller's fallback comes back when nothing is stored.
#define ARG_INT_DEF(G, S, arg, sec, key, def)                                \
  Accessor{#G, sec, key, Value(def), [] { return Value(G(arg, def)); },     \
           [](const Value& v) { S(arg, std::get<int>(v)); }}
// Has no default parameter: an unset string of this kind is expected to read as empty.
#define ARG_STR(G, S, arg, sec, key)                                           \
  Accessor{#G, sec, key, Value(CString()), [] { return Value(G(arg)); },      \
           [](const Value& v) { S(arg, std::get<CString>(v)); }}

// Built once on the first call and returned by reference, so both passes of the test walk the same
// rows in the same order. A key has to match the one the accessor writes, even where it differs
// from the getter's name, as Hompage does.
const std::vector<Accessor>& accessors() {
  static const std::vector<Accessor> table = {
      INT_RO(getAllowMultiViews, u"Options", u"AllowMultiViews", 0),
      INT_ACC(getAuthoring, setAuthoring, u"Options", u"Authoring", 0),
      INT_ACC(getAutoSaveMinutes, setAutoSaveMinutes, u"Options", u"AutoSaveMinutes", 0),
      INT_ACC(getCheckOdxRS, setCheckOdxRS, u"Options", u"CheckOdxRS", 0),
      INT_ACC(getCheckOemRules, setCheckOemRules, u"Options", u"CheckOemRules", 0),
      STR_ACC(getCsvSeparator, setCsvSeparator, u"Options", u"CsvSeparator", u";"),
      STR_ACC(getCsvTextSeparator, setCsvTextSeparator, u"Options", u"CsvTextSeparator", u"\""),
      INT_ACC(getForceProject, setForceProject, u"Options", u"ForceProject", 1),
      INT_ACC(getHideDLCs, setHideDLCs, u"Options", u"HideDLCs", 0),
      INT_ACC(getHideInheritedItems, setHideInheritedItems, u"Options", u"HideInheritedItems", 0),
      INT_ACC(getHideInheritedTables, setHideInheritedTables, u"Options", u"HideInheritedTables", 0),
      INT_ACC(getJarChecksumGeneration, setJarChecksumGeneration, u"Options", u"JarChecksumGeneration", 0),
      INT_ACC(getShowSwitchDlgAlways, setShowSwitchDlgAlways, u"Options", u"ShowSwitchDlgAlways", 1),
      INT_ACC(getUserClass, setUserClass, u"Options", u"UserClass", 0),
      STR_ACC(getUserInfoUserName, setUserInfoUserName, u"Options\\UserInfo", u"UserName", u""),
      STR_ACC(getUserInfoUserShortName, setUserInfoUserShortName, u"Options\\UserInfo", u"UserShortName", u""),
      STR_ACC(getUserInfoDepartment, setUserInfoDepartment, u"Options\\UserInfo", u"Department", u""),
      STR_ACC(getUserInfoAddress, setUserInfoAddress, u"Options\\UserInfo", u"Address", u""),
      STR_ACC(getUserInfoZip, setUserInfoZip, u"Options\\UserInfo", u"Zip", u""),
      STR_ACC(getUserInfoCity, setUserInfoCity, u"Options\\UserInfo", u"City", u""),
      STR_ACC(getUserInfoPhone, setUserInfoPhone, u"Options\\UserInfo", u"Phone", u""),
      STR_ACC(getUserInfoFax, setUserInfoFax, u"Options\\UserInfo", u"Fax", u""),
      STR_ACC(getUserInfoEmail, setUserInfoEmail, u"Options\\UserInfo", u"Email", u""),
      STR_ACC(getUserInfoHomepage, setUserInfoHomepage, u"Options\\UserInfo", u"Hompage", u""),
      STR_ACC(getUserInfoCompanyName, setUserInfoCompanyName, u"Options\\UserInfo", u"CompanyName", u""),
      STR_ACC(getUserInfoCompanyShortName, setUserInfoCompanyShortName, u"Options\\UserInfo", u"CompanyShortName", u""),
      INT_ACC(getUserInfoAsDefault, setUserInfoAsDefault, u"Options\\UserInfo", u"UserInfoAsDefalt", 0),
      INT_ACC(getUserInfoCompanyAsDefault, setUserInfoCompanyAsDefault, u"Options\\UserInfo", u"CompanyAsDefault", 0),
      STR_ACC(getLastOdxExportWithDefaultPath, setLastOdxExportWithDefaultPath, u"Preferences", u"LastOdxExportWithDefaultPath", u""),
      STR_ACC(getRecentlyUsedMacro, setRecentlyUsedMacro, u"Preferences", u"RecentlyUsedMacro", u""),
      ARG_STR(getInterpretationString, setInterpretationString, u"Request3", u"Interpretation", u"Request3"),
      INT_ACC(getInterpretationNoDefRequest, setInterpretationNoDefRequest, u"Interpretation", u"NoDefRequest", -1),
      INT_ACC(getInterpretationNoDefResponse, setInterpretationNoDefResponse, u"Interpretation", u"NoDefResponse", -1),
      INT_ACC(getInterpretationClearOutput, setInterpretationClearOutput, u"Interpretation", u"ClearOutput", 0),
      ARG_STR(getRecentSearchString, setRecentSearchString, u"String0", u"RecentSettings\\RecentSearchStrings", u"String0"),
      INT_ACC(getSearchMatchCase, setSearchMatchCase, u"RecentSettings\\RecentSearchStrings", u"MatchCase", 0),
      INT_ACC(getSearchMatchWholeWord, setSearchMatchWholeWord, u"RecentSettings\\RecentSearchStrings", u"MatchWholeWord", 0),
      INT_ACC(getSearchInWholeDB, setSearchInWholeDB, u"RecentSettings\\RecentSearchStrings", u"SearchInWholeDB", 0),
      ARG_INT(getTabPage, setTabPage, u"DiagService", u"RecentSettings\\TabPage", u"DiagService", 0),
      ARG_STR(getRecentAccessFile, setRecentAccessFile, 3, u"RecentSettings\\RecentAccessList", u"File3"),
      ARG_STR(getRecentAccessExpertViewPath, setRecentAccessExpertViewPath, 3, u"RecentSettings\\RecentAccessList", u"ExpertViewAccessPath3"),
      ARG_STR(getRecentAccessAtom, setRecentAccessAtom, 3, u"RecentSettings\\RecentAccessList", u"Atom3"),
      ARG_STR(getRecentAccessEcuViewPath, setRecentAccessEcuViewPath, 3, u"RecentSettings\\RecentAccessList", u"EcuViewAccessPath3"),
      ARG_INT(getDialogPosTop, setDialogPosTop, u"MainWindow", u"RecentSettings\\Dialogs\\MainWindow\\Position", u"Top", -1),
      ARG_INT(getDialogPosBottom, setDialogPosBottom, u"MainWindow", u"RecentSettings\\Dialogs\\MainWindow\\Position", u"Bottom", -1),
      ARG_INT(getDialogPosLeft, setDialogPosLeft, u"AtomDocu", u"RecentSettings\\Dialogs\\AtomDocu\\Position", u"Left", -1),
      ARG_INT(getDialogPosRight, setDialogPosRight, u"AtomDocu", u"RecentSettings\\Dialogs\\AtomDocu\\Position", u"Right", -1),
      ARG_INT_DEF(getDialogPosWidth, setDialogPosWidth, u"Frame", u"RecentSettings\\Dialogs\\Frame\\Position", u"Width", 800),
      ARG_INT_DEF(getDialogPosHeight, setDialogPosHeight, u"Location", u"RecentSettings\\Dialogs\\Location\\Position", u"Height", 200),
      ARG_INT(getDialogFlags, setDialogFlags, u"MainWindow", u"RecentSettings\\Dialogs\\MainWindow", u"Flags", 0),
      ARG_INT(getDialogShowCmd, setDialogShowCmd, u"EcuViewWindow", u"RecentSettings\\Dialogs\\EcuViewWindow", u"ShowCmd", 0),
      ARG_STR(getListColumInfo, setListColumInfo, u"IDX_DIAGSERVICES_LCTRL", u"RecentSettings\\EditListCtrls\\IDX_DIAGSERVICES_LCTRL", u"ColumInfo"),
      ARG_STR(getListOrderArray, setListOrderArray, u"IDX_DIAGSERVICES_LCTRL", u"RecentSettings\\EditListCtrls\\IDX_DIAGSERVICES_LCTRL", u"OrderArray"),
      ARG_STR(getListFontFace, setListFontFace, u"L", u"RecentSettings\\EditListCtrls\\L", u"FontFace"),
      ARG_STR(getListFontInfo, setListFontInfo, u"L", u"RecentSettings\\EditListCtrls\\L", u"FontInfo"),
      ARG_INT(getListLastSortCol, setListLastSortCol, u"L", u"RecentSettings\\EditListCtrls\\L", u"LastSortCol", 0),
      ARG_INT_DEF(getBarSizeHorzCX, setBarSizeHorzCX, u"COutputViewBar-SCBar-375", u"Bars\\COutputViewBar-SCBar-375", u"sizeHorzCX", 333),
      ARG_INT_DEF(getBarSizeHorzCY, setBarSizeHorzCY, u"COutputViewBar-SCBar-375", u"Bars\\COutputViewBar-SCBar-375", u"sizeHorzCY", 120),
      ARG_INT_DEF(getBarSizeVertCX, setBarSizeVertCX, u"CDescriptionViewBar-SCBar-374", u"Bars\\CDescriptionViewBar-SCBar-374", u"sizeVertCX", 200),
      ARG_INT_DEF(getBarSizeVertCY, setBarSizeVertCY, u"CDescriptionViewBar-SCBar-374", u"Bars\\CDescriptionViewBar-SCBar-374", u"sizeVertCY", 400),
      ARG_INT_DEF(getBarSizeFloatCX, setBarSizeFloatCX, u"COutputViewBar-SCBar-375", u"Bars\\COutputViewBar-SCBar-375", u"sizeFloatCX", 50),
      ARG_INT_DEF(getBarSizeFloatCY, setBarSizeFloatCY, u"COutputViewBar-SCBar-375", u"Bars\\COutputViewBar-SCBar-375", u"sizeFloatCY", 60),
  };
  return table;
}

class TestApp : public CWinApp {
 public:
  // The registry key and the application name together give the profile root
  // Software\Corvane\JQV9\JQV Kelmot, which raw() spells out again. Change one and the other has
  // to follow.
  TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// Gives each test its own empty store: gtest builds a new fixture object per test, and with it a
// new directory and a new app.
class Settings : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::unique_ptr<TestApp> app_;
  void SetUp() override {
    ::setenv("KELMOT_REGISTRY_DIR", dir_.path().toUtf8().constData(), 1);
    // The order matters: the variable has to name this test's directory before the reload, and the
    // reload comes before the app is made, so that the app starts on the empty store.
    kelmot::registry::reloadStore();
    app_ = std::make_unique<TestApp>();
  }
  // Drops the app while dir_ still exists; the directory is removed only later, when the fixture
  // object is destroyed.
  void TearDown() override { app_.reset(); }

  // The value as the registry holds it, below the profile root.
  static std::optional<Value> raw(LPCTSTR section, LPCTSTR key) {
    // The root ends in a backslash, so a section is passed without a leading one.
    CString path(u"Software\\Corvane\\JQV9\\JQV Kelmot\\");
    path += section;
    HKEY k = nullptr;
    // A section that cannot be opened counts as no value. No handle was obtained, so there is
    // nothing to close.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
    BYTE buf[1024] = {};
    // Two bytes of the zeroed buffer are kept back from the query. A text stored without its
    // terminator therefore still ends in a zero char16_t, even when it fills all 1022 bytes.
    DWORD type = 0, size = sizeof(buf) - 2;
    LONG r = RegQueryValueEx(k, key, nullptr, &type, buf, &size);
    // Closed before the result is looked at, so both the failing and the successful way out
    // release the key.
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return std::nullopt;
    // The stored bits are read as a signed int, so negative settings survive: -8 lies in the
    // registry as 0xFFFFFFF8 and comes back as -8.
    if (type == REG_DWORD) return Value(*reinterpret_cast<const int*>(buf));
    return Value(CString(reinterpret_cast<LPCTSTR>(buf)));
  }
};

// Brings both alternatives to plain text, which gtest can compare and print in a failure message.
std::string show(const Value& v) {
  if (v.index() == 0) return std::to_string(std::get<int>(v));
  return std::get<CString>(v).ToUtf8();
}

// Works in two passes. All defaults are checked before the first write, so a setter that touched a
// foreign key could not disturb a default that is still to be read.
TEST_F(Settings, EveryAccessorHasItsDefaultInAFreshProfileAndWritesItsOwnKey) {
  for (const Accessor& a : accessors()) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(show(a.get()), show(a.def));
    // Asked after the getter ran: reading a setting must not store its default as a side effect.
    EXPECT_FALSE(raw(a.section, a.key).has_value());
  }
  // Counts only the writable rows, so that each gets a value of its own: getAuthoring gets 1001,
  // getAutoSaveMinutes 1002, and getCsvSeparator, the fifth, a text ending in 5. A value written
  // under another row's key would thus be noticed.
  int n = 0;
  for (const Accessor& a : accessors()) {
    if (!a.set) continue;
    SCOPED_TRACE(a.name);
    ++n;
    Value v = a.def.index() == 0 ? Value(1000 + n) : Value(CString(u"v\u00e4lue ") + CString(std::to_string(n).c_str()));
    a.set(v);
    auto stored = raw(a.section, a.key);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value());
    // The registry is checked besides the getter: a getter and setter that agreed on a wrong key
    // would still pass the getter check alone.
    EXPECT_EQ(show(*stored), show(v));
    EXPECT_EQ(show(a.get()), show(v));
  }
  // A new process sees what was written.
  kelmot::registry::reloadStore();
  // If the reload had lost the key, value() would throw and fail the test, instead of the default
  // being compared with itself.
  EXPECT_EQ(getAutoSaveMinutes(), std::get<int>(raw(u"Options", u"AutoSaveMinutes").value()));
}

TEST_F(Settings, NegativeValuesAndWholeRectanglesRoundTrip) {
  // A rectangle never stored reads as -1 on all four edges, the same default the single edge
  // accessors have.
  EXPECT_EQ(getDialogPosRect(u"OutputErrorFilters"), CRect(-1, -1, -1, -1));
  setDialogPosRect(u"OutputErrorFilters", CRect(-8, 10, 600, 400));
  EXPECT_EQ(getDialogPosRect(u"OutputErrorFilters"), CRect(-8, 10, 600, 400));
  // The rectangle is stored edge by edge, so its left side is found as a value of its own under
  // Position.
  EXPECT_EQ(show(*raw(u"RecentSettings\\Dialogs\\OutputErrorFilters\\Position", u"Left")), "-8");
  // With these calls the caller names the value itself, so a dialog can keep settings that have no
  // accessor of their own.
  setDialogInt(u"OutputErrorFilters", u"SaveWindowPosition", 1);
  setDialogString(u"OutputErrorFilters", u"ErrorFilters", u"a;b");
  EXPECT_EQ(getDialogInt(u"OutputErrorFilters", u"SaveWindowPosition"), 1);
  EXPECT_EQ(getDialogString(u"OutputErrorFilters", u"ErrorFilters"), CString(u"a;b"));
  setLastOpenPath(u"/data/dbs/");
  EXPECT_EQ(show(*raw(u"Preferences", u"LastOpenPath")), "/data/dbs/");
  EXPECT_EQ(getProfileInt(u"Bars\\Toolbars\\Toolbar-Summary", u"Bars", 0), 0);
}

TEST_F(Settings, RuleSetsAndUserClasses) {
  // A fixed folder makes the expected paths below independent of where the test runs.
  setConfigurationFolder(u"/opt/kelmot/Config");
  struct Case {
    int number;
    const char16_t* name;
    const char16_t* folder;
    bool corvane, ravelle, pellow;
  } cases[] = {
      {0, u"<none>", u"/opt/kelmot/Config/AuthoringRuleSets", false, false, false},
      {1, u"Corvane", u"/opt/kelmot/Config/AuthoringRuleSets/Corvane", true, false, false},
      {2, u"Ravelle", u"/opt/kelmot/Config/AuthoringRuleSets/Ravelle", false, true, false},
      {3, u"Tamsin/Oker", u"/opt/kelmot/Config/AuthoringRuleSets/Tamsin_Oker", false, false, false},
      {4, u"Pellow", u"/opt/kelmot/Config/AuthoringRuleSets/Pellow", false, false, true},
      {5, u"Fennick", u"/opt/kelmot/Config/AuthoringRuleSets/Fennick", false, false, false},
      {7, u"<none>", u"/opt/kelmot/Config/AuthoringRuleSets", false, false, false},
      {-1, u"<none>", u"/opt/kelmot/Config/AuthoringRuleSets", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    setAuthoring(c.number);
    EXPECT_EQ(getRuleSetDisplayName(getAuthoring()), CString(c.name));
    EXPECT_EQ(getRuleSetFolder(getAuthoring()), CString(c.folder));
    // The three predicates take no number; they answer for the setting that setAuthoring has just
    // stored.
    EXPECT_EQ(isCorvaneRuleSet(), c.corvane);
    EXPECT_EQ(isRavelleRuleSet(), c.ravelle);
    EXPECT_EQ(isPellowRuleSet(), c.pellow);
  }
  // Nothing has set the user class yet in this store, so this is the default, 0.
  EXPECT_TRUE(isAdministratorUser());
  EXPECT_EQ(getUserClassName(getUserClass()), CString(u"Administrator"));
  setUserClass(1);
  EXPECT_FALSE(isAdministratorUser());
  EXPECT_EQ(getUserClassName(getUserClass()), CString(u"ECU developer"));
  // An unknown class such as -3 gets the name of class 1, not that of the administrator.
  EXPECT_EQ(getUserClassName(-3), CString(u"ECU developer"));
  // TearDown does not undo the folder, so the test resets it itself before others run.
  setConfigurationFolder(nullptr);
}

// Adds a recent file list of nine places, against which the stored access entries are matched.
class RecentAccess : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    // Has to follow the base SetUp, which creates app_.
    app_->LoadStdProfileSettings(9);
  }
  CString db(int i) {
    CString s;
    s.Format(u"/dbs/db%d.qyd", i);
    return s;
  }
};

TEST_F(RecentAccess, MatchesIgnoringCaseAndKeepsTheEcuViewTextWhenNoneIsGiven) {
  EXPECT_TRUE(isRecentFileListEmpty());
  app_->AddToRecentFileList(u"/dbs/Main.qyd");
  EXPECT_FALSE(isRecentFileListEmpty());
  storeRecentAccessEntry(u"/dbs/Main.qyd", u"ev1", u"atom1", u"ecu1");
  EXPECT_EQ(getRecentAccessFile(1), CString(u"/dbs/Main.qyd"));
  // The same path in other case updates entry 1 instead of taking a second one. The newer spelling
  // replaces the old, while the empty last argument leaves ecu1 in place.
  storeRecentAccessEntry(u"/DBS/main.QYD", u"ev2", u"atom2", u"");
  EXPECT_EQ(getRecentAccessFile(1), CString(u"/DBS/main.QYD"));
  EXPECT_EQ(getRecentAccessExpertViewPath(1), CString(u"ev2"));
  EXPECT_EQ(getRecentAccessAtom(1), CString(u"atom2"));
  EXPECT_EQ(getRecentAccessEcuViewPath(1), CString(u"ecu1"));
  // Shows that the second store did not open another entry.
  EXPECT_TRUE(getRecentAccessFile(2).IsEmpty());
}

TEST_F(RecentAccess, ReusesOnlyEntriesWhoseFileLeftTheRecentList) {
  // Each file enters the recent list before its entry is stored, so all nine entries are in use
  // afterwards, filled in order from 1 to 9.
  for (int i = 1; i <= 9; ++i) {
    app_->AddToRecentFileList(db(i));
    storeRecentAccessEntry(db(i), u"ev", u"atom", u"ecu");
  }
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(getRecentAccessFile(n), db(n));
  // Every entry names a file still in the list: a tenth database is not stored.
  storeRecentAccessEntry(db(10), u"ev10", u"atom10", u"");
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(getRecentAccessFile(n), db(n));
  // Once db1 has dropped out of the list, its entry is cleared and reused.
  app_->AddToRecentFileList(db(10));
  // The list holds nine files, so adding db10 pushed out the oldest, db1. Entry 1 is now the only
  // one that may be taken.
  storeRecentAccessEntry(db(10), u"ev10", u"atom10", u"");
  EXPECT_EQ(getRecentAccessFile(1), db(10));
  EXPECT_EQ(getRecentAccessExpertViewPath(1), CString(u"ev10"));
  // The rule that an empty text keeps the old one holds only for the same file. Here the entry was
  // cleared first, so the ecu text of db1 does not pass to db10.
  EXPECT_TRUE(getRecentAccessEcuViewPath(1).IsEmpty());
  EXPECT_EQ(getRecentAccessFile(2), db(2));
}

TEST_F(Settings, HasOpenDocumentsAsksTheFirstTemplate) {
  // With no template registered the answer has to be a plain no.
  EXPECT_FALSE(hasOpenDocuments());
  // No frame or view class is given, as the test opens no window. The app takes the template over
  // in AddDocTemplate, so the test does not delete it.
  auto* t = new CMultiDocTemplate(129, RUNTIME_CLASS(CDocument), nullptr, nullptr);
  app_->AddDocTemplate(t);
  EXPECT_FALSE(hasOpenDocuments());
  auto* d = new CDocument;
  t->AddDocument(d);
  EXPECT_TRUE(hasOpenDocuments());
  // A CDocument takes itself off its template when destroyed, which is why the next check finds
  // none open.
  delete d;
  EXPECT_FALSE(hasOpenDocuments());
}

}  // namespace
