// Kelmot's fixed names shared across the program: profile sections and keys handed to the
// framework and to the file dialogs, rule-set names, checker rule kinds, markers and versions.
// Also the objects that exist before the framework starts.
#pragma once

#include <map>

#include "platform/mfc/afxstr.h"
#include "platform/win32/windows.h"

class COleObjectFactory;
struct GUID;

namespace kelmot::names {

// Last used folders of the file dialogs.
inline constexpr LPCTSTR Preferences = u"Preferences";
inline constexpr LPCTSTR LastNewPath = u"LastNewPath";
inline constexpr LPCTSTR LastOpenPath = u"LastOpenPath";
inline constexpr LPCTSTR LastOdxImportPath = u"LastOdxImportPath";
inline constexpr LPCTSTR LastPDXImportPath = u"LastPDXImportPath";
inline constexpr LPCTSTR LastOdxExportPath = u"LastOdxExportPath";
inline constexpr LPCTSTR LastPDXExportPath = u"LastPDXExportPath";
inline constexpr LPCTSTR LastFlashFilePath = u"LastFlashFilePath";
inline constexpr LPCTSTR LastCSVPath = u"LastCSVPath";
inline constexpr LPCTSTR FilePathStringSelect = u"FilePathStringSelect";

// Placement names and pane-size names of frames and dialogs.
inline constexpr LPCTSTR MainWindow = u"MainWindow";
inline constexpr LPCTSTR ExpertViewWindow = u"ExpertViewWindow";
inline constexpr LPCTSTR Frame = u"Frame";
inline constexpr LPCTSTR Location = u"Location";
inline constexpr LPCTSTR Atoms = u"Atoms";
inline constexpr LPCTSTR Output = u"Output";
inline constexpr LPCTSTR LeftSplit = u"LeftSplit";
inline constexpr LPCTSTR EcuViewWindow = u"EcuViewWindow";
inline constexpr LPCTSTR EcuViewFrame = u"EcuViewFrame";
inline constexpr LPCTSTR EcuViewTree = u"EcuViewTree";
inline constexpr LPCTSTR OutputErrorFilters = u"OutputErrorFilters";
inline constexpr LPCTSTR ErrorFilters = u"ErrorFilters";
inline constexpr LPCTSTR SaveWindowPosition = u"SaveWindowPosition";
inline constexpr LPCTSTR AtomDocu = u"AtomDocu";

// Docking bars and the framework's toolbar state.
inline constexpr LPCTSTR Bars = u"Bars";
inline constexpr LPCTSTR BarsToolbarsToolbar = uR"(Bars\Toolbars\Toolbar)";

// Authoring rule sets: folder, folder names of sets 1 to 5, display names of sets 0 to 5.
inline constexpr LPCTSTR AuthoringRuleSets = u"AuthoringRuleSets";
inline constexpr LPCTSTR RuleSetFolders[6] = {nullptr, u"Corvane", u"Ravelle", u"Tamsin_Oker", u"Pellow", u"Fennick"};
inline constexpr LPCTSTR RuleSetDisplayNames[6] = {u"<none>", u"Corvane", u"Ravelle", u"Tamsin/Oker", u"Pellow", u"Fennick"};
inline constexpr LPCTSTR ExpertView = u"Expert-View";
inline constexpr LPCTSTR EcuView = u"ECU-View";

// The checker's rule kinds 0, 1, 5, 3 and 4, and the status-bar texts.
inline constexpr LPCTSTR RuleKindOdxSchema = u"ODX-Schema";
inline constexpr LPCTSTR RuleKindAsam = u"ASAM";
inline constexpr LPCTSTR RuleKindOdxRS = u"ODX RS";
inline constexpr LPCTSTR RuleKindPellow = u"Pellow";
inline constexpr LPCTSTR RuleKindCorvane = u"Corvane";
inline constexpr LPCTSTR OdxRSPane = u"ODX RS";
inline constexpr LPCTSTR PaneOn = u" on";
inline constexpr LPCTSTR PaneOff = u" off";

// Markers, prefixes, versions, folders.
inline constexpr LPCTSTR NoLongNameMark = u" (SN!)";
inline constexpr LPCTSTR NegativeResponseMark = u" (NEG!)";
inline constexpr LPCTSTR ServiceIdSemantic = u"SERVICE-ID";
inline constexpr LPCTSTR CopyOfPrefix = u"Copy of ";
inline constexpr LPCTSTR CompareToPrefix = u"Compare to ";
inline constexpr LPCTSTR OdxVersion = u"2.2.0";
inline constexpr LPCTSTR OldOdxVersion = u"2.0.1";
inline constexpr LPCTSTR ExampleProject = u"Example_Project";
inline constexpr LPCTSTR QuickStart = u"Quick Start";

// The application's automation object: its ProgID is "%s.%02d.%02d" of the name and version.
inline constexpr LPCTSTR AppProgIDName = u"Kelmot9.Application";
inline constexpr int AppProgIDMajor = 8;
inline constexpr int AppProgIDMinor = 0;

}  // namespace kelmot::names

namespace kelmot::early {

// Built before the framework's entry point, on the thread that then runs the message loop,
// in this order; released after the framework has ended, in reverse.
// The registered message the output area posts to itself from worker threads.
UINT outputAddLineMessage();
// The id of the user-interface thread.
DWORD uiThreadId();
// The class factory of the application's automation object: its fixed class id, the ProgID
// "Kelmot9.Application.08.00", multi-instance (one client per running instance). The
// automation object's source gives it its run-time class (m_pRuntimeClass); until then it
// makes nothing.
COleObjectFactory& appClassFactory();
const GUID& appClassId();
// The macro chosen last in this run (empty at start).
CString& recentlyUsedMacro();
// The icon ids of the element image lists.
std::map<UINT, int>& elementIconIds();

}  // namespace kelmot::early
