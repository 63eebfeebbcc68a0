// Every value Kelmot keeps between runs, one function per value and direction. Each call is one
// read or write of the profile through the application object; nothing is cached, so what one
// window writes is what the next reader sees. An absent value yields its default.
#pragma once

#include "platform/mfc/afxwin.h"

// ---- "Options", "Options\UserInfo", "Preferences", "Interpretation", search options
int getAllowMultiViews();
int getAuthoring();
void setAuthoring(int value);
int getAutoSaveMinutes();
void setAutoSaveMinutes(int value);
int getCheckOdxRS();
void setCheckOdxRS(int value);
int getCheckOemRules();
void setCheckOemRules(int value);
int getForceProject();
void setForceProject(int value);
int getHideDLCs();
void setHideDLCs(int value);
int getHideInheritedItems();
void setHideInheritedItems(int value);
int getHideInheritedTables();
void setHideInheritedTables(int value);
int getJarChecksumGeneration();
void setJarChecksumGeneration(int value);
// How many times its packed size a PDX package may unpack to past 256 MiB, before anything of it
// is read; default 100.
int getPdxUnpackRatio();
void setPdxUnpackRatio(int value);
int getShowSwitchDlgAlways();
void setShowSwitchDlgAlways(int value);
int getUserClass();
void setUserClass(int value);
int getUserInfoAsDefault();
void setUserInfoAsDefault(int value);
int getUserInfoCompanyAsDefault();
void setUserInfoCompanyAsDefault(int value);
int getInterpretationNoDefRequest();
void setInterpretationNoDefRequest(int value);
int getInterpretationNoDefResponse();
void setInterpretationNoDefResponse(int value);
int getInterpretationClearOutput();
void setInterpretationClearOutput(int value);
int getSearchMatchCase();
void setSearchMatchCase(int value);
int getSearchMatchWholeWord();
void setSearchMatchWholeWord(int value);
int getSearchInWholeDB();
void setSearchInWholeDB(int value);
CString getCsvSeparator();
void setCsvSeparator(LPCTSTR value);
CString getCsvTextSeparator();
void setCsvTextSeparator(LPCTSTR value);
CString getUserInfoUserName();
void setUserInfoUserName(LPCTSTR value);
CString getUserInfoUserShortName();
void setUserInfoUserShortName(LPCTSTR value);
CString getUserInfoDepartment();
void setUserInfoDepartment(LPCTSTR value);
CString getUserInfoAddress();
void setUserInfoAddress(LPCTSTR value);
CString getUserInfoZip();
void setUserInfoZip(LPCTSTR value);
CString getUserInfoCity();
void setUserInfoCity(LPCTSTR value);
CString getUserInfoPhone();
void setUserInfoPhone(LPCTSTR value);
CString getUserInfoFax();
void setUserInfoFax(LPCTSTR value);
CString getUserInfoEmail();
void setUserInfoEmail(LPCTSTR value);
CString getUserInfoHomepage();
void setUserInfoHomepage(LPCTSTR value);
CString getUserInfoCompanyName();
void setUserInfoCompanyName(LPCTSTR value);
CString getUserInfoCompanyShortName();
void setUserInfoCompanyShortName(LPCTSTR value);
void setLastOpenPath(LPCTSTR value);
CString getLastOdxExportWithDefaultPath();
void setLastOdxExportWithDefaultPath(LPCTSTR value);
CString getRecentlyUsedMacro();
void setRecentlyUsedMacro(LPCTSTR value);

// ---- keyed families
CString getInterpretationString(LPCTSTR key);
void setInterpretationString(LPCTSTR key, LPCTSTR text);
CString getRecentSearchString(LPCTSTR key);
void setRecentSearchString(LPCTSTR key, LPCTSTR text);
int getTabPage(LPCTSTR dialog);
void setTabPage(LPCTSTR dialog, int index);

// ---- "RecentSettings\Dialogs\<dialog>" and its "Position"
int getDialogPosTop(LPCTSTR dialog);
void setDialogPosTop(LPCTSTR dialog, int value);
int getDialogPosBottom(LPCTSTR dialog);
void setDialogPosBottom(LPCTSTR dialog, int value);
int getDialogPosLeft(LPCTSTR dialog);
void setDialogPosLeft(LPCTSTR dialog, int value);
int getDialogPosRight(LPCTSTR dialog);
void setDialogPosRight(LPCTSTR dialog, int value);
int getDialogPosWidth(LPCTSTR dialog, int defaultValue);
void setDialogPosWidth(LPCTSTR dialog, int value);
int getDialogPosHeight(LPCTSTR dialog, int defaultValue);
void setDialogPosHeight(LPCTSTR dialog, int value);
int getDialogFlags(LPCTSTR dialog);
void setDialogFlags(LPCTSTR dialog, int value);
int getDialogShowCmd(LPCTSTR dialog);
void setDialogShowCmd(LPCTSTR dialog, int value);
CRect getDialogPosRect(LPCTSTR dialog);
void setDialogPosRect(LPCTSTR dialog, const RECT& rect);
int getDialogInt(LPCTSTR dialog, LPCTSTR key);
void setDialogInt(LPCTSTR dialog, LPCTSTR key, int value);
CString getDialogString(LPCTSTR dialog, LPCTSTR key);
void setDialogString(LPCTSTR dialog, LPCTSTR key, LPCTSTR value);

// ---- "RecentSettings\EditListCtrls\<list>"
CString getListColumInfo(LPCTSTR list);
void setListColumInfo(LPCTSTR list, LPCTSTR value);
CString getListOrderArray(LPCTSTR list);
void setListOrderArray(LPCTSTR list, LPCTSTR value);
CString getListFontFace(LPCTSTR list);
void setListFontFace(LPCTSTR list, LPCTSTR value);
CString getListFontInfo(LPCTSTR list);
void setListFontInfo(LPCTSTR list, LPCTSTR value);
int getListLastSortCol(LPCTSTR list);
void setListLastSortCol(LPCTSTR list, int value);

// ---- "Bars\<bar>": bar is the bar's own section name, e.g. "COutputViewBar-SCBar-375"
int getBarSizeHorzCX(LPCTSTR bar, int defaultValue);
void setBarSizeHorzCX(LPCTSTR bar, int value);
int getBarSizeHorzCY(LPCTSTR bar, int defaultValue);
void setBarSizeHorzCY(LPCTSTR bar, int value);
int getBarSizeVertCX(LPCTSTR bar, int defaultValue);
void setBarSizeVertCX(LPCTSTR bar, int value);
int getBarSizeVertCY(LPCTSTR bar, int defaultValue);
void setBarSizeVertCY(LPCTSTR bar, int value);
int getBarSizeFloatCX(LPCTSTR bar, int defaultValue);
void setBarSizeFloatCX(LPCTSTR bar, int value);
int getBarSizeFloatCY(LPCTSTR bar, int defaultValue);
void setBarSizeFloatCY(LPCTSTR bar, int value);

// ---- "RecentSettings\RecentAccessList": entries n = 1..9
CString getRecentAccessFile(int n);
void setRecentAccessFile(int n, LPCTSTR value);
CString getRecentAccessExpertViewPath(int n);
void setRecentAccessExpertViewPath(int n, LPCTSTR value);
CString getRecentAccessAtom(int n);
void setRecentAccessAtom(int n, LPCTSTR value);
CString getRecentAccessEcuViewPath(int n);
void setRecentAccessEcuViewPath(int n, LPCTSTR value);

// ---- any integer of the profile
int getProfileInt(LPCTSTR section, LPCTSTR key, int defaultValue);

// ---- rule sets and user classes
// "<none>" for 0 and any number outside 1 to 5.
CString getRuleSetDisplayName(int number);
// The configuration folder, "AuthoringRuleSets", then the rule set's folder (none for 0 and
// numbers outside 1 to 5).
CString getRuleSetFolder(int number);
// The configuration folder that start-up copies the default rule sets into (default: the
// utility library's configuration path); a folder set here takes its place.
void setConfigurationFolder(LPCTSTR folder);
CString getConfigurationFolder();
bool isCorvaneRuleSet();
bool isRavelleRuleSet();
bool isPellowRuleSet();
bool isAdministratorUser();
CString getUserClassName(int value);

// ---- the application's documents and lists
// Whether the first registered template (the Expert-View's) holds an open document.
bool hasOpenDocuments();
// No recent-file list, or its most recent entry is empty.
bool isRecentFileListEmpty();
// Keeps the navigation state of a database in the recent-access list; an empty ecuViewText
// keeps the one stored before.
void storeRecentAccessEntry(LPCTSTR path, LPCTSTR expertViewText, LPCTSTR atomText, LPCTSTR ecuViewText);
