/*
 * Keeps the program's settings in the framework's profile, where a value is found by section and
 * key. The accessors go through four small helpers that ask AfxGetApp for the application object;
 * with none, a read gives its default and a write is dropped. Settings of dialogs, lists and bars
 * have a section of their own, built from the caller's name. The configuration folder is the
 * exception: it lives in memory for this run only. The recent-access entries are slots numbered
 * from 1 that follow the framework's recent-file list.
 */
#include "appconfig/settings.h"

#include <set>

#include "appconfig/profilenames.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxdocview.h"

namespace {

// These section names are part of the stored data: after a change the getters no longer find what
// earlier runs wrote and fall back to their defaults. A backslash separates nested sections.
constexpr LPCTSTR kDialogs = u"RecentSettings\\Dialogs";
constexpr LPCTSTR kEditLists = u"RecentSettings\\EditListCtrls";
constexpr LPCTSTR kRecentAccessList = u"RecentSettings\\RecentAccessList";
// A raw string, so its single backslash is the same separator that the literals above write as
// two.
constexpr LPCTSTR kSearch = uR"(RecentSettings\RecentSearchStrings)";
constexpr LPCTSTR kTabPage = uR"(RecentSettings\TabPage)";
constexpr LPCTSTR kInterpretation = u"Interpretation";
constexpr LPCTSTR kOptions = u"Options";
constexpr LPCTSTR kPosition = u"Position";
// Upper limit of the numbered slots that storeRecentAccessEntry uses; a shorter recent-file list
// lowers it further.
constexpr int kRecentAccessCapacity = 9;

// The cast matters for negative defaults: GetProfileInt returns an unsigned value, and -1 has to
// come back as -1 for callers that use it as "nothing stored".
int profileInt(LPCTSTR section, LPCTSTR key, int def) {
  CWinApp* app = AfxGetApp();
  return app ? static_cast<int>(app->GetProfileInt(section, key, def)) : def;
}
// Gives no result, so a caller cannot tell a dropped write from a stored one.
void writeInt(LPCTSTR section, LPCTSTR key, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(section, key, value);
}
CString profileString(LPCTSTR section, LPCTSTR key, LPCTSTR def) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(section, key, def) : CString(def);
}
// Callers rely on null being accepted: storeRecentAccessEntry passes its expert-view and atom
// texts on unchecked.
void writeString(LPCTSTR section, LPCTSTR key, LPCTSTR value) {
  // A null text is written as empty, never as a deletion.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, value ? value : u"");
}
// Joins two section parts with one backslash: join(kDialogs, u"Find") gives
// "RecentSettings\Dialogs\Find". A null second part leaves the section ending in the backslash.
CString join(LPCTSTR a, LPCTSTR b) {
  CString s(a);
  s += u"\\";
  s += b ? b : u"";
  return s;
}
CString dialogSection(LPCTSTR dialog) { return join(kDialogs, dialog); }
// One level below the dialog's own section, for example "RecentSettings\Dialogs\Find\Position".
// The temporary from dialogSection lives until join has returned its own string, so the pointer
// into it stays valid for the call.
CString positionSection(LPCTSTR dialog) { return join(dialogSection(dialog), kPosition); }
CString listSection(LPCTSTR list) { return join(kEditLists, list); }
CString barSection(LPCTSTR bar) { return join(kelmot::names::Bars, bar); }
// The number is appended without padding: numbered(u"File", 3) gives "File3".
CString numbered(LPCTSTR base, int n) {
  CString s;
  s.Format(u"%s%d", base, n);
  return s;
}

// A function-local static is built at first use, so the folder can be set or asked for even while
// other file-scope objects are still being initialised. Empty means that no folder has been set.
CString& configurationFolder() {
  static CString folder;
  return folder;
}

}  // namespace

int getAllowMultiViews() { return profileInt(u"Options", u"AllowMultiViews", 0); }
// The number is an index into RuleSetFolders and RuleSetDisplayNames: 1 is Corvane, 2 Ravelle, 4
// Pellow, and 0 is no rule set. It is returned unchecked; the functions that index those arrays do
// the range check.
int getAuthoring() { return profileInt(u"Options", u"Authoring", 0); }
void setAuthoring(int value) { writeInt(u"Options", u"Authoring", value); }
int getAutoSaveMinutes() { return profileInt(u"Options", u"AutoSaveMinutes", 0); }
void setAutoSaveMinutes(int value) { writeInt(u"Options", u"AutoSaveMinutes", value); }
int getCheckOdxRS() { return profileInt(u"Options", u"CheckOdxRS", 0); }
void setCheckOdxRS(int value) { writeInt(u"Options", u"CheckOdxRS", value); }
int getCheckOemRules() { return profileInt(u"Options", u"CheckOemRules", 0); }
void setCheckOemRules(int value) { writeInt(u"Options", u"CheckOemRules", value); }
// On by default, unlike most switches here: a 0 must be stored to turn it off.
int getForceProject() { return profileInt(u"Options", u"ForceProject", 1); }
void setForceProject(int value) { writeInt(u"Options", u"ForceProject", value); }
int getHideDLCs() { return profileInt(u"Options", u"HideDLCs", 0); }
void setHideDLCs(int value) { writeInt(u"Options", u"HideDLCs", value); }
int getHideInheritedItems() { return profileInt(u"Options", u"HideInheritedItems", 0); }
void setHideInheritedItems(int value) { writeInt(u"Options", u"HideInheritedItems", value); }
int getHideInheritedTables() { return profileInt(u"Options", u"HideInheritedTables", 0); }
void setHideInheritedTables(int value) { writeInt(u"Options", u"HideInheritedTables", value); }
int getJarChecksumGeneration() { return profileInt(u"Options", u"JarChecksumGeneration", 0); }
void setJarChecksumGeneration(int value) { writeInt(u"Options", u"JarChecksumGeneration", value); }
int getShowSwitchDlgAlways() { return profileInt(u"Options", u"ShowSwitchDlgAlways", 1); }
void setShowSwitchDlgAlways(int value) { writeInt(u"Options", u"ShowSwitchDlgAlways", value); }
// The default 0 is also the administrator's value, so a profile without this key makes
// isAdministratorUser true.
int getUserClass() { return profileInt(u"Options", u"UserClass", 0); }
void setUserClass(int value) { writeInt(u"Options", u"UserClass", value); }
// The key's spelling is part of the stored data. Getter and setter must use the same one, and
// changing both would abandon values already stored.
int getUserInfoAsDefault() { return profileInt(u"Options\\UserInfo", u"UserInfoAsDefalt", 0); }
void setUserInfoAsDefault(int value) { writeInt(u"Options\\UserInfo", u"UserInfoAsDefalt", value); }
int getUserInfoCompanyAsDefault() { return profileInt(u"Options\\UserInfo", u"CompanyAsDefault", 0); }
void setUserInfoCompanyAsDefault(int value) { writeInt(u"Options\\UserInfo", u"CompanyAsDefault", value); }
// The default -1 tells "nothing stored" apart from a stored 0.
int getInterpretationNoDefRequest() { return profileInt(u"Interpretation", u"NoDefRequest", -1); }
void setInterpretationNoDefRequest(int value) { writeInt(u"Interpretation", u"NoDefRequest", value); }
int getInterpretationNoDefResponse() { return profileInt(u"Interpretation", u"NoDefResponse", -1); }
void setInterpretationNoDefResponse(int value) { writeInt(u"Interpretation", u"NoDefResponse", value); }
int getInterpretationClearOutput() { return profileInt(u"Interpretation", u"ClearOutput", 0); }
void setInterpretationClearOutput(int value) { writeInt(u"Interpretation", u"ClearOutput", value); }
int getSearchMatchCase() { return profileInt(kSearch, u"MatchCase", 0); }
void setSearchMatchCase(int value) { writeInt(kSearch, u"MatchCase", value); }
int getSearchMatchWholeWord() { return profileInt(kSearch, u"MatchWholeWord", 0); }
void setSearchMatchWholeWord(int value) { writeInt(kSearch, u"MatchWholeWord", value); }
int getSearchInWholeDB() { return profileInt(kSearch, u"SearchInWholeDB", 0); }
void setSearchInWholeDB(int value) { writeInt(kSearch, u"SearchInWholeDB", value); }
// The semicolon applies only while nothing is stored. The setter limits neither length nor
// content, so a caller that needs a single character must check for it.
CString getCsvSeparator() { return profileString(u"Options", u"CsvSeparator", u";"); }
void setCsvSeparator(LPCTSTR value) { writeString(u"Options", u"CsvSeparator", value); }
CString getCsvTextSeparator() { return profileString(u"Options", u"CsvTextSeparator", u"\""); }
void setCsvTextSeparator(LPCTSTR value) { writeString(u"Options", u"CsvTextSeparator", value); }
CString getUserInfoUserName() { return profileString(u"Options\\UserInfo", u"UserName", u""); }
void setUserInfoUserName(LPCTSTR value) { writeString(u"Options\\UserInfo", u"UserName", value); }
CString getUserInfoUserShortName() { return profileString(u"Options\\UserInfo", u"UserShortName", u""); }
void setUserInfoUserShortName(LPCTSTR value) { writeString(u"Options\\UserInfo", u"UserShortName", value); }
CString getUserInfoDepartment() { return profileString(u"Options\\UserInfo", u"Department", u""); }
void setUserInfoDepartment(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Department", value); }
CString getUserInfoAddress() { return profileString(u"Options\\UserInfo", u"Address", u""); }
void setUserInfoAddress(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Address", value); }
CString getUserInfoZip() { return profileString(u"Options\\UserInfo", u"Zip", u""); }
void setUserInfoZip(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Zip", value); }
CString getUserInfoCity() { return profileString(u"Options\\UserInfo", u"City", u""); }
void setUserInfoCity(LPCTSTR value) { writeString(u"Options\\UserInfo", u"City", value); }
CString getUserInfoPhone() { return profileString(u"Options\\UserInfo", u"Phone", u""); }
void setUserInfoPhone(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Phone", value); }
CString getUserInfoFax() { return profileString(u"Options\\UserInfo", u"Fax", u""); }
void setUserInfoFax(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Fax", value); }
CString getUserInfoEmail() { return profileString(u"Options\\UserInfo", u"Email", u""); }
void setUserInfoEmail(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Email", value); }
// As with UserInfoAsDefalt, this key must stay spelled as it is for stored values to be found.
CString getUserInfoHomepage() { return profileString(u"Options\\UserInfo", u"Hompage", u""); }
void setUserInfoHomepage(LPCTSTR value) { writeString(u"Options\\UserInfo", u"Hompage", value); }
CString getUserInfoCompanyName() { return profileString(u"Options\\UserInfo", u"CompanyName", u""); }
void setUserInfoCompanyName(LPCTSTR value) { writeString(u"Options\\UserInfo", u"CompanyName", value); }
CString getUserInfoCompanyShortName() { return profileString(u"Options\\UserInfo", u"CompanyShortName", u""); }
void setUserInfoCompanyShortName(LPCTSTR value) { writeString(u"Options\\UserInfo", u"CompanyShortName", value); }
// Section and key equal kelmot::names::Preferences and kelmot::names::LastOpenPath, so code using
// those constants reaches this same value.
void setLastOpenPath(LPCTSTR value) { writeString(u"Preferences", u"LastOpenPath", value); }
CString getLastOdxExportWithDefaultPath() { return profileString(u"Preferences", u"LastOdxExportWithDefaultPath", u""); }
void setLastOdxExportWithDefaultPath(LPCTSTR value) { writeString(u"Preferences", u"LastOdxExportWithDefaultPath", value); }
// Kept across runs. kelmot::early::recentlyUsedMacro is a separate string in memory that starts
// empty, and neither of these two functions touches it.
CString getRecentlyUsedMacro() { return profileString(u"Preferences", u"RecentlyUsedMacro", u""); }
void setRecentlyUsedMacro(LPCTSTR value) { writeString(u"Preferences", u"RecentlyUsedMacro", value); }
int getDialogPosTop(LPCTSTR dialog) { return profileInt(positionSection(dialog), u"Top", -1); }
void setDialogPosTop(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Top", value); }
int getDialogPosBottom(LPCTSTR dialog) { return profileInt(positionSection(dialog), u"Bottom", -1); }
void setDialogPosBottom(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Bottom", value); }
int getDialogPosLeft(LPCTSTR dialog) { return profileInt(positionSection(dialog), u"Left", -1); }
void setDialogPosLeft(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Left", value); }
int getDialogPosRight(LPCTSTR dialog) { return profileInt(positionSection(dialog), u"Right", -1); }
void setDialogPosRight(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Right", value); }
// Width and height take their default from the caller and are stored apart from the four edges;
// setDialogPosRect does not update them.
int getDialogPosWidth(LPCTSTR dialog, int defaultValue) { return profileInt(positionSection(dialog), u"Width", defaultValue); }
void setDialogPosWidth(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Width", value); }
int getDialogPosHeight(LPCTSTR dialog, int defaultValue) { return profileInt(positionSection(dialog), u"Height", defaultValue); }
void setDialogPosHeight(LPCTSTR dialog, int value) { writeInt(positionSection(dialog), u"Height", value); }
// Stored in the dialog's own section, not under Position, so getDialogInt and setDialogInt with
// the key "Flags" reach the same value.
int getDialogFlags(LPCTSTR dialog) { return profileInt(dialogSection(dialog), u"Flags", 0); }
void setDialogFlags(LPCTSTR dialog, int value) { writeInt(dialogSection(dialog), u"Flags", value); }
int getDialogShowCmd(LPCTSTR dialog) { return profileInt(dialogSection(dialog), u"ShowCmd", 0); }
void setDialogShowCmd(LPCTSTR dialog, int value) { writeInt(dialogSection(dialog), u"ShowCmd", value); }
// The text is stored and returned as it is, without parsing; its format is up to the callers.
CString getListColumInfo(LPCTSTR list) { return profileString(listSection(list), u"ColumInfo", u""); }
void setListColumInfo(LPCTSTR list, LPCTSTR value) { writeString(listSection(list), u"ColumInfo", value); }
CString getListOrderArray(LPCTSTR list) { return profileString(listSection(list), u"OrderArray", u""); }
void setListOrderArray(LPCTSTR list, LPCTSTR value) { writeString(listSection(list), u"OrderArray", value); }
CString getListFontFace(LPCTSTR list) { return profileString(listSection(list), u"FontFace", u""); }
void setListFontFace(LPCTSTR list, LPCTSTR value) { writeString(listSection(list), u"FontFace", value); }
CString getListFontInfo(LPCTSTR list) { return profileString(listSection(list), u"FontInfo", u""); }
void setListFontInfo(LPCTSTR list, LPCTSTR value) { writeString(listSection(list), u"FontInfo", value); }
int getListLastSortCol(LPCTSTR list) { return profileInt(listSection(list), u"LastSortCol", 0); }
void setListLastSortCol(LPCTSTR list, int value) { writeInt(listSection(list), u"LastSortCol", value); }
// A bar has three independent sizes, horizontal, vertical and floating, each stored as a CX and CY
// pair in the section "Bars\<bar>".
int getBarSizeHorzCX(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeHorzCX", defaultValue); }
void setBarSizeHorzCX(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeHorzCX", value); }
int getBarSizeHorzCY(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeHorzCY", defaultValue); }
void setBarSizeHorzCY(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeHorzCY", value); }
int getBarSizeVertCX(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeVertCX", defaultValue); }
void setBarSizeVertCX(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeVertCX", value); }
int getBarSizeVertCY(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeVertCY", defaultValue); }
void setBarSizeVertCY(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeVertCY", value); }
int getBarSizeFloatCX(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeFloatCX", defaultValue); }
void setBarSizeFloatCX(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeFloatCX", value); }
int getBarSizeFloatCY(LPCTSTR bar, int defaultValue) { return profileInt(barSection(bar), u"sizeFloatCY", defaultValue); }
void setBarSizeFloatCY(LPCTSTR bar, int value) { writeInt(barSection(bar), u"sizeFloatCY", value); }
// Keys with the same number form one entry: File2, ExpertViewAccessPath2, Atom2 and
// EcuViewAccessPath2 belong together. An empty File marks a free slot. The number is not checked
// here; the callers count from 1.
CString getRecentAccessFile(int n) { return profileString(kRecentAccessList, numbered(u"File", n), u""); }
void setRecentAccessFile(int n, LPCTSTR value) { writeString(kRecentAccessList, numbered(u"File", n), value); }
CString getRecentAccessExpertViewPath(int n) { return profileString(kRecentAccessList, numbered(u"ExpertViewAccessPath", n), u""); }
void setRecentAccessExpertViewPath(int n, LPCTSTR value) { writeString(kRecentAccessList, numbered(u"ExpertViewAccessPath", n), value); }
CString getRecentAccessAtom(int n) { return profileString(kRecentAccessList, numbered(u"Atom", n), u""); }
void setRecentAccessAtom(int n, LPCTSTR value) { writeString(kRecentAccessList, numbered(u"Atom", n), value); }
CString getRecentAccessEcuViewPath(int n) { return profileString(kRecentAccessList, numbered(u"EcuViewAccessPath", n), u""); }
void setRecentAccessEcuViewPath(int n, LPCTSTR value) { writeString(kRecentAccessList, numbered(u"EcuViewAccessPath", n), value); }

CString getInterpretationString(LPCTSTR key) { return profileString(kInterpretation, key, u""); }
void setInterpretationString(LPCTSTR key, LPCTSTR text) { writeString(kInterpretation, key, text); }
// The caller's key shares its section with MatchCase, MatchWholeWord and SearchInWholeDB, so it
// must differ from these names.
CString getRecentSearchString(LPCTSTR key) { return profileString(kSearch, key, u""); }
void setRecentSearchString(LPCTSTR key, LPCTSTR text) { writeString(kSearch, key, text); }
// Here the dialog's name is the key, not part of the section: one section holds the tab index of
// all dialogs.
int getTabPage(LPCTSTR dialog) { return profileInt(kTabPage, dialog, 0); }
void setTabPage(LPCTSTR dialog, int index) { writeInt(kTabPage, dialog, index); }

// For a dialog without a stored position each edge is -1, which gives a rectangle of zero width
// and height at (-1, -1). Callers must test for that before placing a window by it.
CRect getDialogPosRect(LPCTSTR dialog) {
  return CRect(getDialogPosLeft(dialog), getDialogPosTop(dialog), getDialogPosRight(dialog), getDialogPosBottom(dialog));
}
void setDialogPosRect(LPCTSTR dialog, const RECT& r) {
  setDialogPosLeft(dialog, r.left);
  setDialogPosTop(dialog, r.top);
  setDialogPosRight(dialog, r.right);
  setDialogPosBottom(dialog, r.bottom);
}
// The default is fixed at 0, so a missing key and a stored 0 look the same; getProfileInt lets the
// caller choose another default.
int getDialogInt(LPCTSTR dialog, LPCTSTR key) { return profileInt(dialogSection(dialog), key, 0); }
void setDialogInt(LPCTSTR dialog, LPCTSTR key, int value) { writeInt(dialogSection(dialog), key, value); }
CString getDialogString(LPCTSTR dialog, LPCTSTR key) { return profileString(dialogSection(dialog), key, u""); }
void setDialogString(LPCTSTR dialog, LPCTSTR key, LPCTSTR value) { writeString(dialogSection(dialog), key, value); }

int getProfileInt(LPCTSTR section, LPCTSTR key, int def) { return profileInt(section, key, def); }

CString getRuleSetDisplayName(int n) {
  return CString(n >= 1 && n <= 5 ? kelmot::names::RuleSetDisplayNames[n] : kelmot::names::RuleSetDisplayNames[0]);
}

// Null or an empty text cancels an earlier setting, and getConfigurationFolder goes back to the
// system's path.
void setConfigurationFolder(LPCTSTR folder) { configurationFolder() = folder ? folder : u""; }
CString getConfigurationFolder() {
  // The system's path is asked for at each call and not kept, so the static stays empty until a
  // folder is set.
  if (configurationFolder().IsEmpty()) return CString::FromUtf8(Bramkit::SystemInformation::getConfigPath());
  return configurationFolder();
}

// With the folder "/data/cfg", set 3 gives "/data/cfg/AuthoringRuleSets/Tamsin_Oker", and set 0
// gives the common parent "/data/cfg/AuthoringRuleSets".
CString getRuleSetFolder(int n) {
  CString f = getConfigurationFolder();
  // The test for empty must come first, since the index would otherwise be -1. A folder that
  // already ends in a slash gets no second one.
  if (!f.IsEmpty() && f[f.GetLength() - 1] != u'/') f += u"/";
  f += kelmot::names::AuthoringRuleSets;
  // Entry 0 of RuleSetFolders is null and the array ends at 5, so this range guards both the
  // append and the index.
  if (n >= 1 && n <= 5) {
    f += u"/";
    f += kelmot::names::RuleSetFolders[n];
  }
  return f;
}

// These tests read the profile at each call, so a change made by setAuthoring or setUserClass
// counts at once.
bool isCorvaneRuleSet() { return getAuthoring() == 1; }
bool isRavelleRuleSet() { return getAuthoring() == 2; }
bool isPellowRuleSet() { return getAuthoring() == 4; }
bool isAdministratorUser() { return getUserClass() == 0; }
// Any value other than 0 is named "ECU developer".
CString getUserClassName(int value) { return CString(value == 0 ? u"Administrator" : u"ECU developer"); }

bool hasOpenDocuments() {
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  POSITION pos = app->GetFirstDocTemplatePosition();
  // Only the first document template is examined. GetNextDocTemplate needs a valid position, hence
  // the test for a program that has no templates yet.
  CDocTemplate* t = pos ? app->GetNextDocTemplate(pos) : nullptr;
  return t && t->GetFirstDocPosition() != nullptr;
}

bool isRecentFileListEmpty() {
  CWinApp* app = AfxGetApp();
  // The list keeps its newest file at index 0, so an empty first slot means an empty list. Without
  // an application object or a list the answer is also true.
  return !app || !app->m_pRecentFileList || (*app->m_pRecentFileList)[0].IsEmpty();
}

// Chooses a slot in two passes, first one that already holds this path, then the lowest that is
// free or stale, and writes the entry there. findRecentAccessEntry reads it back when the database
// is opened again.
void storeRecentAccessEntry(LPCTSTR path, LPCTSTR expertViewText, LPCTSTR atomText, LPCTSTR ecuViewText) {
  CWinApp* app = AfxGetApp();
  if (!app || !app->m_pRecentFileList || !path) return;
  CRecentFileList& mru = *app->m_pRecentFileList;
  // GetSize is the number of places in the list, used or not: a list of 4 allows slots 1 to 4, one
  // of 16 is cut to 9.
  const int capacity = std::min(mru.GetSize(), kRecentAccessCapacity);
  std::set<std::u16string> recent;
  // The whole list is collected, including places beyond the capacity, so a file further down
  // still protects its slot.
  for (int i = 0; i < mru.GetSize(); ++i) recent.insert(std::u16string(static_cast<LPCTSTR>(mru[i])));
  int entry = 0;
  // This pass must cover all slots before a free one is considered; otherwise a path stored in
  // slot 5 would get a second entry in an empty slot 2.
  for (int n = 1; n <= capacity && !entry; ++n)
    if (getRecentAccessFile(n).CompareNoCase(path) == 0) entry = n;
  for (int n = 1; n <= capacity && !entry; ++n) {
    CString file = getRecentAccessFile(n);
    if (file.IsEmpty()) {
      entry = n;
    } else if (!recent.count(std::u16string(static_cast<LPCTSTR>(file)))) {
      // A stale entry: its database has left the recent-file list.
      setRecentAccessFile(n, u"");
      // All parts are cleared, not only the file: the ECU-view path is written below only when
      // there is one, and the new database would otherwise inherit that of the old.
      setRecentAccessExpertViewPath(n, u"");
      setRecentAccessAtom(n, u"");
      setRecentAccessEcuViewPath(n, u"");
      entry = n;
    }
  }
  // Each slot belongs to another file that is still in the recent-file list. None is pushed out,
  // and the new entry is not stored.
  if (!entry) return;
  setRecentAccessFile(entry, path);
  setRecentAccessExpertViewPath(entry, expertViewText);
  setRecentAccessAtom(entry, atomText);
  // An empty or null ECU-view path keeps the one already stored for this database, while the
  // expert-view path and the atom are overwritten even by empty texts.
  if (ecuViewText && *ecuViewText) setRecentAccessEcuViewPath(entry, ecuViewText);
}
