/*
 * Builds and runs the main window: toolbars, status panes, output and description bars, start
 * page, menu pictures, autosave and closing. OnCreate makes the bars, docks them and hides them
 * behind the start page; hideStartPage later gives them back the visibility noted in
 * m_barVisibility. The layout lives in the profile under one name, written by RecalcLayout and
 * runCloseSteps and read back for docking and for widening the window. Commands reach the active
 * document through activeDocument and its DbManager. Autosave runs on a one-minute timer that
 * closing switches off first. The frame owns the clipboard and lends it to the managers, so its
 * destructor takes it back.
 */
#include "app/MainFrame.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QFileInfo>
#include <algorithm>

#include "app/CustomCheckerDlg.h"
#include "app/KelmixApp.h"
#include "app/OptionDlg.h"
#include "appconfig/profilenames.h"
#include "app/resources/resource.h"
#include "platform/mfc/afxres.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "hub/NavigatorClipboard.h"
#include "document/KelEdiXDoc.h"
#include "navigators/DescriptionBar.h"
#include "navigators/DescriptionView.h"
#include "navigators/LocationTree.h"
#include "hub/OutputView.h"
#include "platform/orvadb/orvadb.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxgdi.h"

using namespace kelmot::res;

namespace {

// The order here is the order of the panes on the bar. Code that writes a pane finds it by id
// through CommandToIndex, so panes can be moved without touching it.
const UINT kIndicators[] = {ID_SEPARATOR,          ID_INDICATOR_USERCLASS, ID_INDICATOR_RULESET,
                            ID_INDICATOR_OEMRULES, ID_INDICATOR_ODXRS,     ID_INDICATOR_CONSISTENCY,
                            ID_INDICATOR_HIDE,     ID_INDICATOR_CAPS,      ID_INDICATOR_NUM};

// Classes whose elements have element properties.
const int kElementPropertyClasses[] = {1,  6,  7,  8,  9,  12, 14, 15,  20,  21,  22,  23,  33,  34,  44,  45,
                                       46, 47, 48, 49, 50, 51, 52, 55,  56,  57,  59,  61,  62,  63,  64,  66,
                                       67, 85, 100, 109, 111, 112, 120, 124, 152, 157, 160, 164, 167, 187, 196, 197};

constexpr UINT_PTR kAutosaveTimer = 1;
// One minute in milliseconds, so m_autoSaveTicks compares directly with the minutes of the
// setting: with 5, four ticks pass and the fifth saves.
constexpr UINT kAutosavePeriod = 60000;

// The number is given at run time, which is why the message map takes it through
// ON_REGISTERED_MESSAGE and not as a constant.
UINT g_threadFinished = RegisterWindowMessage(u"Keledix::ThreadFinished");

// Every document of every template of the application.
std::vector<CDocument*> allDocuments() {
  // A list of its own, not a walk over the templates: closeAllDocumentsStepwise closes documents
  // while it goes through the result. The pointers are not owned. Without an application the list
  // is empty.
  std::vector<CDocument*> docs;
  CWinApp* app = AfxGetApp();
  if (!app) return docs;
  for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
    CDocTemplate* t = app->GetNextDocTemplate(tp);
    for (POSITION dp = t->GetFirstDocPosition(); dp;) docs.push_back(t->GetNextDoc(dp));
  }
  return docs;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_DROPFILES()
  ON_WM_CONTEXTMENU()
  ON_WM_RBUTTONDOWN()
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_REGISTERED_MESSAGE(g_threadFinished, OnThreadFinished)
  ON_NOTIFY(TBN_DROPDOWN, IDR_TB_STANDARD, OnToolbarDropDown)
  ON_COMMAND(ID_SHOW_ELEMENT_PROPERTIES, OnShowElementProperties)
  ON_UPDATE_COMMAND_UI(ID_SHOW_ELEMENT_PROPERTIES, OnUpdateShowElementProperties)
  ON_COMMAND(ID_RUN_SCRIPT, OnRunScript)
  ON_UPDATE_COMMAND_UI(ID_RUN_SCRIPT, OnUpdateRunScript)
  ON_COMMAND(ID_CUSTOMIZE_CHECKER, OnCustomizeChecker)
  ON_COMMAND(ID_OPTIONS, OnOptions)
  ON_COMMAND_RANGE(ID_VIEW_TB_STANDARD, ID_VIEW_TB_EXTRAS, OnToggleToolbar)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TB_STANDARD, ID_VIEW_TB_EXTRAS, OnUpdateToggleToolbar)
  ON_COMMAND(ID_VIEW_OUTPUT, OnToggleOutput)
  ON_UPDATE_COMMAND_UI(ID_VIEW_OUTPUT, OnUpdateToggleOutput)
  ON_COMMAND(ID_VIEW_DESCRIPTION, OnToggleDescription)
  ON_UPDATE_COMMAND_UI(ID_VIEW_DESCRIPTION, OnUpdateToggleDescription)
  ON_COMMAND(ID_CHECK_FILTER, OnCheckFilter)
  ON_COMMAND(ID_CHECK_FILTER_RESET, OnCheckFilterReset)
  ON_UPDATE_COMMAND_UI(ID_CHECK_FILTER_RESET, OnUpdateCheckFilterReset)
  ON_COMMAND(ID_SHOW_OUTPUT_FOR_DOC, OnShowOutputForDocument)
  ON_COMMAND(ID_CLOSE_INTERPRETATION_TEST, closeInterpretationTest)
END_MESSAGE_MAP()

UINT CMainFrame::threadFinishedMessage() { return g_threadFinished; }

CMainFrame::CMainFrame() {
  // These settings are read once here. Later changes come through restartAutosave,
  // setOemRulesCheck and setOdxRSCheck, which keep the members in step with the stored values.
  m_autoSaveMinutes = getAutoSaveMinutes();
  m_oemRulesCheck = getCheckOemRules() != 0;
  m_odxRSCheck = getCheckOdxRS() != 0;
  // Before the first document: each document gives the clipboard to its manager when it makes it.
  dbHubServices().clipboard = [this]() -> DbClipboard* { return &m_clipboard; };
  // Copying goes straight to the frame's clipboard whatever the manager, while pasting is left to
  // the manager that receives the elements. The lambda holds this, so it must not outlive the
  // frame.
  navigatorClipboard().copy = [this](DbManager*, ODBObject* element, bool add) { m_clipboard.copy(element, add); };
  navigatorClipboard().paste = [](DbManager* manager) {
    if (manager) manager->paste();
  };
}

CMainFrame::~CMainFrame() {
  // The hooks are global and two of them captured this; left set, they would call into a destroyed
  // frame.
  dbHubServices().clipboard = nullptr;
  navigatorClipboard().copy = nullptr;
  navigatorClipboard().paste = nullptr;
  // Each manager was given the clipboard, which goes with the frame.
  DbManager::forgetClipboard(&m_clipboard);
  // The map owns the toolbars made in OnCreate. m_toolbarSet holds the same pointers without
  // owning them.
  for (auto& [id, tb] : m_toolbars) delete tb;
  m_toolbars.clear();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMDIFrameWnd::PreCreateWindow(cs); }

CControlBar* CMainFrame::descriptionBar() const { return m_pDescriptionBar.get(); }

DbView* CMainFrame::descriptionView() const {
  // Null until OnCreate has made the bar.
  return m_pDescriptionBar ? m_pDescriptionBar->getDescriptionView() : nullptr;
}

CKelEdiXDoc* CMainFrame::activeDocument() const {
  CMDIChildWnd* child = MDIGetActive();
  // Null without an active child, and also when the child shows a document of another class, so
  // callers test the result.
  return child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
}

DbManager* CMainFrame::getActiveDbManager() const {
  CKelEdiXDoc* doc = activeDocument();
  return doc ? doc->getDbManager() : nullptr;
}

void CMainFrame::refreshAllNavigators() {
  for (CDocument* doc : allDocuments())
    if (auto* kel = dynamic_cast<CKelEdiXDoc*>(doc)) {
      // Built anew, the Category Navigator opens again what the author had open and selects
      // again what was selected.
      if (auto* locations = dynamic_cast<CLocationTree*>(kel->getLocationTree()))
        locations->rebuildKeepingPlace([kel] { kel->refreshNavigators(); });
      else
        kel->refreshNavigators();
    }
}

CToolbarVC10* CMainFrame::getToolbar(UINT id) const {
  auto it = m_toolbars.find(static_cast<WORD>(id));
  return it == m_toolbars.end() ? nullptr : it->second;
}

CControlBar* CMainFrame::barOf(UINT id) const {
  // The cast lets const methods such as savedLayoutMatches look up a bar that is a plain member.
  // An id that is neither of the two bars nor a known toolbar ends in null, which is how unknown
  // bars are recognised.
  if (id == IDC_OUTPUT_BAR) return const_cast<COutputViewBar*>(&m_wndOutputBar);
  if (id == IDC_DESCRIPTION_BAR) return m_pDescriptionBar.get();
  return getToolbar(id);
}

// ---------------------------------------------------------------- creation

bool CMainFrame::buildImageLists() {
  const ToolbarSpec* specs = toolbarSpecs();
  for (int t = 0; t < kToolbarCount; ++t) {
    // Two lists per toolbar, normal and grey side by side: toolbar 0 has lists 0 and 1, toolbar 1
    // has 2 and 3. OnCreate and imageListsOf use the same arithmetic.
    CImageList& normal = m_imageLists[2 * t];
    CImageList& grey = m_imageLists[2 * t + 1];
    if (!normal.Create(16, 16, ILC_COLOR32 | ILC_MASK, specs[t].count, 1) || !grey.Create(16, 16, ILC_COLOR32 | ILC_MASK, specs[t].count, 1))
      return false;
    for (int b = 0; b < specs[t].count; ++b) {
      HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(specs[t].buttons[b]));
      // An icon that is missing still takes its place in the list; otherwise the images after it
      // would move up one and sit on the wrong buttons.
      if (!icon) icon = AfxCreateIconFromPixmap(QPixmap(16, 16));
      normal.Add(icon);
      HICON g = CButtonST::CreateGrayscaleIcon(icon);
      // The image list keeps its own copy, so the grey icon can be destroyed at once.
      grey.Add(g);
      ::DestroyIcon(g);
    }
  }
  return true;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base call comes first because it makes the MDI client window that the start page
  // subclasses further down. Returning -1 from here or below makes the creation of the frame fail.
  if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A finished job posts this message: registered before any job can run (once for the process).
  (void)threadFinishedMessage();
  // The toolbars take their normal and disabled images from these lists.
  buildImageLists();
  // The toolbars; one that cannot be made is left out.
  const ToolbarSpec* specs = toolbarSpecs();
  // The frame has to allow docking before a bar can be docked to it.
  EnableDocking(CBRS_ALIGN_ANY);
  for (int t = 0; t < kToolbarCount; ++t) {
    UINT id = specs[t].id;
    auto* tb = new CToolbarVC10;
    if (!tb->CreateEx(this, TBSTYLE_FLAT,
                      WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                      CRect(0, 0, 0, 0), id) ||
        !tb->LoadToolBar(id)) {
      // It never enters m_toolbars, so getToolbar gives null for its id and the loops over the
      // toolbar ids pass over it.
      delete tb;
      continue;
    }
    // The text is the caption the toolbar carries while it floats.
    tb->SetWindowText(AfxFindStringResource(id));
    m_toolbars[static_cast<WORD>(id)] = tb;
    tb->GetToolBarCtrl().SetImageList(&m_imageLists[2 * t]);
    tb->GetToolBarCtrl().SetDisabledImageList(&m_imageLists[2 * t + 1]);
    if (id == IDR_TB_STANDARD) {
      // With this style a drop-down button gets an arrow of its own; a click on the arrow sends
      // TBN_DROPDOWN, which OnToolbarDropDown answers with the recent files menu.
      tb->GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
      int open = tb->CommandToIndex(ID_FILE_OPEN);
      // The drop-down style is added to the present one, so the button keeps what LoadToolBar gave
      // it.
      if (open >= 0) tb->SetButtonStyle(open, tb->GetButtonStyle(open) | TBSTYLE_DROPDOWN);
    }
    tb->EnableDocking(CBRS_ALIGN_ANY);
  }
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
    return -1;
  // The output and description bars, docked where a first start shows them.
  if (!m_wndOutputBar.Create(u"Output Area", this, CSize(300, 100), TRUE, IDC_OUTPUT_BAR)) return -1;
  m_wndOutputBar.SetBarStyle(m_wndOutputBar.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_wndOutputBar.LoadState(COutputViewBar::kProfileName);
  m_wndOutputBar.EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndOutputBar, AFX_IDW_DOCKBAR_BOTTOM);
  m_pDescriptionBar = std::make_unique<CDescriptionBar>();
  if (!m_pDescriptionBar->Create(CDescriptionBar::kTitle, this, CSize(300, 100), TRUE, IDC_DESCRIPTION_BAR)) return -1;
  m_pDescriptionBar->SetBarStyle(m_pDescriptionBar->GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_pDescriptionBar->LoadState(CDescriptionBar::kProfileName);
  m_pDescriptionBar->EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(m_pDescriptionBar.get(), AFX_IDW_DOCKBAR_LEFT);
  // Docked in one row before the saved layout may move them elsewhere.
  for (auto& [id, tb] : m_toolbars) m_toolbarSet.insert(tb);
  dockToolbars();
  // The saved layout, only when it names nothing unknown.
  if (savedLayoutMatches()) LoadBarState(kelmot::names::BarsToolbarsToolbar);
  // The start page shows first, so the bars stay hidden until a document opens.
  AfxGetApp()->m_pMainWnd = this;
  // Besides hiding the bars this makes their entries in m_barVisibility. The profile step below
  // changes only entries that exist when a layout is saved, so it has to come after this call.
  hideControlBars();
  // What the bars will show when the start page goes.
  fillBarVisibilityFromProfile();
  // The start page lives in the MDI client area.
  if (!m_startPageClient.SubclassWindow(m_hWndMDIClient)) return -1;
  if (!m_startPageClient.createStartPage()) return -1;
  // Blank until a database is open, at the widths the panes keep.
  setPaneText(ID_INDICATOR_CONSISTENCY, u" ", 130);
  setPaneText(ID_INDICATOR_HIDE, u" ", 50);
  // Autosave counts minutes; no timer when it is switched off.
  if (m_autoSaveMinutes >= 1) {
    // A nonzero m_timerId stands for a running timer; the places that stop it test it first and
    // set it back to 0.
    m_timerId = SetTimer(kAutosaveTimer, kAutosavePeriod, nullptr);
    m_autoSaveTicks = 0;
  }
  // The width a widening compares against, and the layout it docks the bars back into.
  WINDOWPLACEMENT wp{};
  // GetWindowPlacement wants the size of the structure filled in before the call.
  wp.length = sizeof wp;
  GetWindowPlacement(&wp);
  m_lastWidth = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
  m_savedDockState.LoadState(kelmot::names::BarsToolbarsToolbar);
  return 0;
}

void CMainFrame::hideControlBars() {
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id) hideControlBar(id);
  hideControlBar(IDC_DESCRIPTION_BAR);
  hideControlBar(IDC_OUTPUT_BAR);
}

void CMainFrame::hideControlBar(UINT id) {
  CControlBar* bar = barOf(id);
  // A bar that was never made gets no entry, so nothing tries to show it later.
  if (!bar || !bar->GetSafeHwnd()) return;
  // Noted before hiding, for hideStartPage to give back. This must run while the bars still stand
  // as the author left them: run again on hidden bars, it would note 0 for them.
  m_barVisibility[static_cast<WORD>(id)] = bar->IsVisible() ? 1 : 0;
  ShowControlBar(bar, FALSE, FALSE);
}

void CMainFrame::dockToolbars() {
  // Each docking re-enters a bar at the end of its row; dock them in order first, so that the
  // chain below only moves a bar that does not follow its predecessor.
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id)
    if (CToolbarVC10* tb = getToolbar(id)) DockControlBar(tb, AFX_IDW_DOCKBAR_TOP);
  CToolbarVC10* previous = nullptr;
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id) {
    CToolbarVC10* tb = getToolbar(id);
    if (!tb) continue;
    if (previous) {
      // The predecessor was only just docked; its window rectangle is right after a layout, and
      // the next lines read it.
      RecalcLayout(TRUE);
      CRect rect;
      previous->GetWindowRect(&rect);
      // A rectangle one pixel to the right of the predecessor makes DockControlBar put this bar
      // after it in the same row. With the predecessor at x 100, the bar asks for 101.
      rect.OffsetRect(1, 0);
      DWORD style = previous->GetBarStyle();
      // The bar follows its predecessor to whichever side that one is docked on, and goes to the
      // top when the style names no side.
      UINT side = (style & CBRS_ALIGN_TOP)      ? AFX_IDW_DOCKBAR_TOP
                  : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                  : (style & CBRS_ALIGN_LEFT)   ? AFX_IDW_DOCKBAR_LEFT
                  : (style & CBRS_ALIGN_RIGHT)  ? AFX_IDW_DOCKBAR_RIGHT
                                                : AFX_IDW_DOCKBAR_TOP;
      DockControlBar(tb, side, &rect);
    }
    // A toolbar that is missing does not break the chain: the next one lines up with the last that
    // exists.
    previous = tb;
  }
}

bool CMainFrame::savedLayoutMatches() const {
  CDockState state;
  state.LoadState(kelmot::names::BarsToolbarsToolbar);
  // Nothing saved, as on a first start, counts as no match, so the docking done in OnCreate stays.
  if (state.m_arrBarInfo.GetSize() == 0) return false;
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    // A single entry for a bar this frame does not have, for instance a toolbar that failed to
    // load, rejects the whole layout rather than a part of it.
    if (!info || !barOf(info->m_nBarID)) return false;
    UINT dock = info->m_nDockBarID;
    // A dock id of 0 is accepted; any other must be one of the four sides or the floating one.
    if (dock && dock != AFX_IDW_DOCKBAR_TOP && dock != AFX_IDW_DOCKBAR_BOTTOM && dock != AFX_IDW_DOCKBAR_LEFT &&
        dock != AFX_IDW_DOCKBAR_RIGHT && dock != AFX_IDW_DOCKBAR_FLOAT)
      return false;
  }
  return true;
}

void CMainFrame::fillBarVisibilityFromProfile() {
  CString summary;
  summary.Format(u"%s-Summary", kelmot::names::BarsToolbarsToolbar);
  // Saving a dock state writes its number of bars into this section, so 0 means that no layout was
  // ever saved.
  int bars = static_cast<int>(AfxGetApp()->GetProfileInt(summary, u"Bars", 0));
  if (bars <= 0) {
    // Without a saved layout the bars are to appear. Ids of the range that belong to no bar get an
    // entry too, which does no harm, as setBarVisible passes over them.
    for (UINT id = kFirstToolbar; id <= IDC_OUTPUT_BAR; ++id) m_barVisibility[static_cast<WORD>(id)] = 1;
    return;
  }
  CDockState state;
  state.LoadState(kelmot::names::BarsToolbarsToolbar);
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    auto it = m_barVisibility.find(static_cast<WORD>(info->m_nBarID));
    // Entries are changed and none added: a saved id that hideControlBars did not note is ignored.
    if (it != m_barVisibility.end()) it->second = info->m_bVisible ? 1 : 0;
  }
}

// ---------------------------------------------------------------- title, panes

void CMainFrame::updateFrameTitle() {
  CString title = CString(AfxFindStringResource(IDS_APP_TITLE)) + u" for ODX 2.2.0";
  if (isStartPageVisible()) title += CString(u" \u2013 ") + kelmot::names::QuickStart;
  // MFC joins m_strTitle with the document's name when it builds the caption, so it has to be set
  // before OnUpdateFrameTitle runs.
  m_strTitle = title;
  // With the active document's name where the frame adds it.
  OnUpdateFrameTitle(TRUE);
}

void CMainFrame::setPaneText(UINT id, LPCTSTR text, int width) {
  int index = m_wndStatusBar.CommandToIndex(id);
  // An id that has no pane on the bar is ignored.
  if (index < 0) return;
  UINT nid, style;
  int cx;
  // Read for the id and style, which SetPaneInfo below would otherwise overwrite; only the width
  // is to change.
  m_wndStatusBar.GetPaneInfo(index, nid, style, cx);
  // Wide enough for the text in the font this platform gives the bar.
  if (QWidget* w = m_wndStatusBar.GetQWidget())
    width = std::max(width, QFontMetrics(w->font()).horizontalAdvance(QString::fromUtf16(text)) + 12);
  // The width passed in is a minimum. For a minimum of 80, a text 100 pixels wide gives 100 + 12 =
  // 112, while one of 40 pixels leaves 80.
  m_wndStatusBar.SetPaneInfo(index, nid, style, width);
  m_wndStatusBar.SetPaneText(index, text);
}

void CMainFrame::updateUserClassPane() { setPaneText(ID_INDICATOR_USERCLASS, getUserClassName(getUserClass()), 80); }
void CMainFrame::updateRuleSetPane() { setPaneText(ID_INDICATOR_RULESET, getRuleSetDisplayName(getAuthoring()), 80); }
void CMainFrame::updateOemRulesPane() {
  setPaneText(ID_INDICATOR_OEMRULES, CString(u"OEM Rules:") + (m_oemRulesCheck ? kelmot::names::PaneOn : kelmot::names::PaneOff), 80);
}
void CMainFrame::updateOdxRSPane() {
  setPaneText(ID_INDICATOR_ODXRS, CString(kelmot::names::OdxRSPane) + (m_odxRSCheck ? kelmot::names::PaneOn : kelmot::names::PaneOff), 80);
}
void CMainFrame::setOdxRSCheck(bool on) {
  // The member, the stored setting and the pane change together here; setting one alone would let
  // them disagree.
  m_odxRSCheck = on;
  setCheckOdxRS(on ? 1 : 0);
  updateOdxRSPane();
}
void CMainFrame::setOemRulesCheck(bool on) {
  m_oemRulesCheck = on;
  setCheckOemRules(on ? 1 : 0);
  updateOemRulesPane();
}

LPCTSTR CMainFrame::consistencyText(int state) {
  switch (state) {
    case -2: return u"Checked externally";
    case -1: return u"Unchecked";
    case 0: return u"Consistent";
    case 1: return u"Warning";
    case 2: return u"No Runtime";
    case 3: return u"Not consistent";
    // A state outside -2 to 3 has no text, and setConsistencyState then leaves the pane as it was.
    default: return nullptr;
  }
}

void CMainFrame::setConsistencyState(int state, bool hideInherited) {
  int index = m_wndStatusBar.CommandToIndex(ID_INDICATOR_CONSISTENCY);
  if (index < 0) return;
  // The pane is set only when the text differs from what it shows, so repeated updates with the
  // same state leave it alone.
  if (LPCTSTR text = consistencyText(state); text && m_wndStatusBar.GetPaneText(index) != text)
    setPaneText(ID_INDICATOR_CONSISTENCY, text, 130);
  // The four spaces blank the pane without making its text empty.
  setPaneText(ID_INDICATOR_HIDE, hideInherited ? u"Hide" : u"    ", 50);
}

void CMainFrame::updateConsistencyPane(DbManager* manager) {
  int index = m_wndStatusBar.CommandToIndex(ID_INDICATOR_CONSISTENCY);
  if (index < 0) return;
  if (manager && manager->getDatabase()) {
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    // A database without a root leaves both panes as they are instead of blanking them.
    if (!root) return;
    // Kept to tell afterwards whether the state changed: the document's modified mark is refreshed
    // only on a change, and only for a document whose m_databaseChecked is set.
    const CString before = m_wndStatusBar.GetPaneText(index);
    CKelEdiXDoc* doc = activeDocument();
    setConsistencyState(static_cast<int>(root->getConsistencyState()), doc && doc->m_hideInherited);
    if (doc && doc->m_databaseChecked && m_wndStatusBar.GetPaneText(index) != before)
      doc->refreshModifiedMark();
    return;
  }
  // Without a database both panes go blank, unless the consistency pane is empty already.
  if (!m_wndStatusBar.GetPaneText(index).IsEmpty()) {
    setPaneText(ID_INDICATOR_CONSISTENCY, u" ", 130);
    setPaneText(ID_INDICATOR_HIDE, u" ", 50);
  }
}

// ---------------------------------------------------------------- start page and bars

bool CMainFrame::isStartPageVisible() const { return m_startPageClient.isStartPageVisible(); }

void CMainFrame::showStartPage() {
  // Goes first because it notes which bars were visible; hideStartPage restores them from those
  // notes.
  hideControlBars();
  m_startPageClient.showStartPage();
}

void CMainFrame::setBarVisible(UINT id, bool show) {
  if (CControlBar* bar = barOf(id); bar && bar->GetSafeHwnd()) ShowControlBar(bar, show ? TRUE : FALSE, FALSE);
}

void CMainFrame::hideStartPage() {
  m_startPageClient.hideStartPage();
  int open = static_cast<int>(allDocuments().size());
  for (auto [id, visible] : m_barVisibility) {
    // With two or more documents open the description bar stays as it is now; with fewer it gets
    // its noted state like the other bars.
    if (id == IDC_DESCRIPTION_BAR && open >= 2) continue;
    setBarVisible(id, visible != 0);
  }
}

void CMainFrame::runStartAction() {
  CKelmixApp* app = kelmixApp();
  // A start action of -1 means that there is none to run.
  if (app && app->m_startAction != -1) startaction::run(app->m_startAction);
}

// Reading the request clears it, so one request is acted on once: a second call gives false until
// it is set again.
bool CMainFrame::takeSwitchEcuRequest() { return std::exchange(m_switchEcuRequest, false); }
bool CMainFrame::showEcuSelectionAlways() const { return getShowSwitchDlgAlways() == 1; }

// ---------------------------------------------------------------- element properties

bool CMainFrame::hasElementProperties(int classId) {
  return std::find(std::begin(kElementPropertyClasses), std::end(kElementPropertyClasses), classId) != std::end(kElementPropertyClasses);
}

int CMainFrame::elementPropertiesButtonState(bool available, bool open) {
  if (available) return open ? (TBSTATE_ENABLED | TBSTATE_CHECKED) : TBSTATE_ENABLED;
  // Not available is shown by the indeterminate look. With the properties open the button stays
  // pressed but is not enabled; with them closed it keeps the enabled bit.
  return open ? (TBSTATE_INDETERMINATE | TBSTATE_CHECKED) : (TBSTATE_INDETERMINATE | TBSTATE_ENABLED);
}

// A negative class id stands for no element and makes the properties unavailable.
void CMainFrame::setElementPropertiesAvailable(int classId) { m_elementPropertiesAvailable = classId >= 0 && hasElementProperties(classId); }

void CMainFrame::OnShowElementProperties() { showElementProperties(); }

void CMainFrame::OnUpdateShowElementProperties(CCmdUI* pCmdUI) {
  pCmdUI->Enable(MDIGetActive() != nullptr);
  int state = elementPropertiesButtonState(m_elementPropertiesAvailable, m_elementProperties != nullptr);
  // Update handlers run again and again while the program is idle, so the toolbar is touched only
  // when the state has changed.
  if (state == m_elementPropertiesState) return;
  m_elementPropertiesState = state;
  if (CToolbarVC10* tb = getToolbar(IDR_TB_VIEW)) tb->GetToolBarCtrl().SetState(ID_SHOW_ELEMENT_PROPERTIES, static_cast<UINT>(state));
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnCustomizeChecker() {
  CCustomCheckerDlg dialog;
  dialog.DoModal();
}
void CMainFrame::OnOptions() {
  COptionDlg dialog(this);
  // The interval may have been changed in the dialog; restartAutosave reads it anew and starts
  // counting from zero. Cancel leaves the running count alone.
  if (dialog.DoModal() == IDOK) restartAutosave();
}

void CMainFrame::OnToggleToolbar(UINT nID) {
  // The menu commands and the toolbars are numbered in step: the command ID_VIEW_TB_STANDARD + 2
  // switches the toolbar IDR_TB_STANDARD + 2. New ones must be added to both ranges in the same
  // order.
  CToolbarVC10* tb = getToolbar(IDR_TB_STANDARD + (nID - ID_VIEW_TB_STANDARD));
  if (tb) ShowControlBar(tb, !tb->IsVisible(), FALSE);
}

void CMainFrame::OnUpdateToggleToolbar(CCmdUI* pCmdUI) {
  CToolbarVC10* tb = getToolbar(IDR_TB_STANDARD + (pCmdUI->m_nID - ID_VIEW_TB_STANDARD));
  pCmdUI->Enable(tb != nullptr);
  pCmdUI->SetCheck(tb && tb->IsVisible() ? 1 : 0);
}

void CMainFrame::OnToggleOutput() {
  if (m_wndOutputBar.IsVisible()) {
    ShowControlBar(&m_wndOutputBar, FALSE, FALSE);
    return;
  }
  m_wndOutputBar.showDocked();
}
void CMainFrame::OnUpdateToggleOutput(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndOutputBar.IsVisible() ? 1 : 0); }
void CMainFrame::OnToggleDescription() {
  if (!m_pDescriptionBar) return;
  // The bar's own road: a pending edit is written before it hides, what it kept checked when it shows.
  m_pDescriptionBar->ShowWindowCommitting(m_pDescriptionBar->IsVisible() ? SW_HIDE : SW_SHOWNA);
  // The raw pointer stays good for the call even if the getter returns a temporary smart pointer,
  // because a temporary lives until the end of the statement. Don't store it in a variable first.
  if (DbManager* manager = getActiveDbManager()) manager->setDescriptionObject(manager->getDescriptionObject().get());
}
void CMainFrame::OnUpdateToggleDescription(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_pDescriptionBar && m_pDescriptionBar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnCheckFilter() {
  COutputView* view = m_wndOutputBar.getView();
  if (!view) return;
  // Without a filter in force the stored one is emptied, so applyCheckFilter does not start from
  // an old text; while the view is filtered the stored text stays.
  if (!view->isFiltered()) setDialogString(kelmot::names::OutputErrorFilters, kelmot::names::ErrorFilters, u"");
  view->applyCheckFilter();
}
void CMainFrame::OnCheckFilterReset() {
  if (COutputView* view = m_wndOutputBar.getView()) view->resetCheckFilter();
}
void CMainFrame::OnUpdateCheckFilterReset(CCmdUI* pCmdUI) {
  COutputView* view = m_wndOutputBar.getView();
  pCmdUI->Enable(view && view->isFiltered());
}

LRESULT CMainFrame::OnThreadFinished(WPARAM wParam, LPARAM lParam) {
  // Done for any wParam, so the frame takes input again however the job ended.
  EnableWindow(TRUE);
  // lParam carries the address of a document. It is compared as a number with the open documents
  // and not followed, since the document may have been closed before the message arrived.
  if (wParam == 1) {
    // Only a document that is still open is rebuilt.
    for (CDocument* doc : allDocuments())
      if (auto* kel = dynamic_cast<CKelEdiXDoc*>(doc); kel && reinterpret_cast<LPARAM>(kel) == lParam) kel->refreshNavigators();
  }
  return 0;
}

void CMainFrame::OnShowOutputForDocument() {
  CKelEdiXDoc* doc = activeDocument();
  COutputView* view = m_wndOutputBar.getView();
  if (!doc || !view) return;
  if (DbManager* manager = doc->getDbManager()) manager->setOutputView(view);
  if (!m_wndOutputBar.IsVisible()) m_wndOutputBar.showDocked();
}

// ---------------------------------------------------------------- autosave

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kAutosaveTimer) autosaveTick();
  CMDIFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::autosaveTick() {
  // A pass that had to skip a document comes back on the next tick.
  if (++m_autoSaveTicks < m_autoSaveMinutes && !m_autosaveDeferred) return;
  // The timer stands still during the pass, so a tick cannot start a second pass inside the first,
  // and the next minute counts from the end of this one.
  if (m_timerId) KillTimer(kAutosaveTimer);
  m_timerId = 0;
  // Cleared before the loop, which sets it again for each document that has to wait. With an
  // interval of 10, a document busy at minute 10 is tried again at minute 11.
  m_autosaveDeferred = false;
  for (CDocument* doc : allDocuments())
    if (auto* kel = dynamic_cast<CKelEdiXDoc*>(doc); kel && !autosaveDocument(kel)) m_autosaveDeferred = true;
  m_timerId = SetTimer(kAutosaveTimer, kAutosavePeriod, nullptr);
  m_autoSaveTicks = 0;
}

// True means that the document needs no early retry, false that the next tick should try again.
bool CMainFrame::autosaveDocument(CKelEdiXDoc* doc) {
  DbManager* manager = doc->getDbManager();
  ODB* db = manager ? manager->getDatabase() : nullptr;
  // Nothing to write: no database, or a document in browser mode.
  if (!db || doc->m_browserMode) return true;
  // While a job or a macro runs the database is left alone, and the document is put off to the
  // next tick.
  if (doc->isJobRunning() || m_macroRunning) return false;
  // Comes before the question whether the database is modified, so that whatever the commit
  // changes is still saved in this pass.
  if (!doc->commitDatabase()) return false;
  if (!db->isModified()) return true;
  if (db->write(nullptr)) {
    // The undo count at the moment of saving is noted before the mark is refreshed.
    doc->m_savedUndoCount = db->getUndoCount();
    doc->refreshModifiedMark();
    return true;
  }
  if (COutputView* view = m_wndOutputBar.getView()) {
    CString line;
    line.Format(u"Error: Autosave of \"%s\" failed.", CString(db->getFilePath()).GetString());
    view->addLine(line, kOutputInfo);
  }
  // A failed write is reported but counts as done: the next try comes after the full interval, not
  // every minute with the same error line.
  return true;
}

void CMainFrame::restartAutosave() {
  m_autoSaveMinutes = getAutoSaveMinutes();
  if (m_timerId) KillTimer(kAutosaveTimer);
  m_timerId = 0;
  // A setting of 0 leaves the timer off; runs that had one lose it in the lines above.
  if (m_autoSaveMinutes > 0) {
    m_timerId = SetTimer(kAutosaveTimer, kAutosavePeriod, nullptr);
    m_autoSaveTicks = 0;
  }
}

// ---------------------------------------------------------------- layout

void CMainFrame::RecalcLayout(BOOL bNotify) {
  // The flag holds for one layout: it is taken and cleared here, before the base call, so that a
  // nested layout does not find it still set.
  const bool skip = std::exchange(m_skipBarStateSave, false);
  CMDIFrameWnd::RecalcLayout(bNotify);
  // While the start page is up the bars are hidden, and saving now would store them as hidden.
  if (skip || !GetSafeHwnd() || isStartPageVisible()) return;
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->GetActiveDocument()) {
    SaveBarState(kelmot::names::BarsToolbarsToolbar);
    // Read back at once, so that applyRedockingRule works with the layout that is in the profile.
    m_savedDockState.LoadState(kelmot::names::BarsToolbarsToolbar);
  }
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  // Set before the base call, which lays the frame out again: the places that bars take merely
  // because the window was resized are not to replace the saved ones.
  m_skipBarStateSave = true;
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->GetActiveDocument()) {
    // Only a widening can make room for bars that were pushed out of place; a narrower or equal
    // width changes nothing here.
    if (cx > m_lastWidth) applyRedockingRule();
    m_lastWidth = cx;
  }
  CMDIFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::applyRedockingRule() {
  CRect window;
  GetWindowRect(&window);
  int width = window.Width();
  // A negative threshold means not set yet. It takes the present width, so the first call docks
  // the bars back only when the window is maximized.
  if (m_redockThreshold < 0) m_redockThreshold = width;
  if (m_redockThreshold < width || IsZoomed()) SetDockState(m_savedDockState);
  int best = -1;
  for (INT_PTR i = 0; i < m_savedDockState.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(m_savedDockState.m_arrBarInfo[i]);
    // Only visible toolbars count; the output and description bars and hidden toolbars have no say
    // in the threshold.
    if (info->m_nBarID < kFirstToolbar || info->m_nBarID > kLastToolbar || !info->m_bVisible) continue;
    CToolbarVC10* tb = getToolbar(info->m_nBarID);
    if (!tb) continue;
    CRect r;
    tb->GetWindowRect(&r);
    int right = info->m_pointPos.x + r.Width();
    // Looks for the nearest right edge not inside the window. With saved edges at 700, 900 and
    // 1200 and a window of 800, best becomes 900, and the saved layout is applied again once the
    // window is wider than that.
    if (right >= width && (best < 0 || right < best)) best = right;
  }
  // When no toolbar reaches past the window the threshold moves well out of the way: at a width of
  // 1300 it becomes 2300.
  m_redockThreshold = best >= 0 ? best : width + 1000;
}

// ---------------------------------------------------------------- placement and closing

void CMainFrame::restoreWindowPlacement(int showCmd) {
  LPCTSTR name = kelmot::names::MainWindow;
  int top = getDialogPosTop(name), bottom = getDialogPosBottom(name), left = getDialogPosLeft(name), right = getDialogPosRight(name);
  // A value of -1 in any of the four, or a rectangle without area, counts as nothing stored and
  // leads to the first-start branch.
  if (top != -1 && bottom != -1 && left != -1 && right != -1 && right > left && bottom > top) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Filled from the window first, so the fields not set below keep valid values.
    GetWindowPlacement(&wp);
    wp.rcNormalPosition = CRect(left, top, right, bottom);
    wp.flags = static_cast<UINT>(getDialogFlags(name));
    // The stored state, such as maximized, applies only to a normal start; a caller that asks for
    // another state gets that one.
    wp.showCmd = static_cast<UINT>(showCmd == SW_SHOWNORMAL ? getDialogShowCmd(name) : showCmd);
    SetWindowPlacement(&wp);
    ShowWindow(static_cast<int>(wp.showCmd));
  } else {
    // A first start: most of the screen, centred on it, so that the navigators and the pages
    // have room before the author has sized anything.
    if (QWidget* w = GetQWidget()) {
      if (QScreen* screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        // Multiplied before dividing, as these are integers: a free area of 1920 by 1040 gives
        // 1728 by 936, while 9 / 10 alone would be 0.
        const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
        w->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
      } else {
        w->resize(1100, 760);
      }
    }
    ShowWindow(showCmd);
  }
}

void CMainFrame::storeWindowPlacement() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(&wp)) return;
  LPCTSTR name = kelmot::names::MainWindow;
  // The normal position is the restored rectangle even while the window is maximized, so leaving
  // the maximized state after the next start brings back the old size.
  setDialogPosTop(name, wp.rcNormalPosition.top);
  setDialogPosBottom(name, wp.rcNormalPosition.bottom);
  setDialogPosLeft(name, wp.rcNormalPosition.left);
  setDialogPosRight(name, wp.rcNormalPosition.right);
  setDialogFlags(name, IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0);
  setDialogShowCmd(name, static_cast<int>(wp.showCmd));
}

bool CMainFrame::closeDocumentFromFrame(CDocument* doc) {
  // The program's own documents close through their own method, others through MFC's question
  // whether to save. False means that the document refuses.
  if (auto* kel = dynamic_cast<CKelEdiXDoc*>(doc)) return kel->closeDatabaseFromFrame();
  return doc->SaveModified() != FALSE;
}

bool CMainFrame::closeAllDocumentsStepwise() {
  for (CDocument* doc : allDocuments()) {
    // Each document is asked and closed before the next one is asked. When the third of four
    // refuses, the first two are already closed and stay so.
    if (!closeDocumentFromFrame(doc)) return false;
    doc->OnCloseDocument();
  }
  return true;
}

void CMainFrame::OnClose() { runCloseSteps(); }

bool CMainFrame::runCloseSteps() {
  // No autosave while closing; a refused close leaves it off, as it was before the close began.
  if (m_timerId) KillTimer(kAutosaveTimer);
  m_timerId = 0;
  // The layout; while the start page hides the bars, with their remembered visibility.
  if (isStartPageVisible()) {
    // The live state would say hidden for the bars behind the start page, so the noted visibility
    // is written over it before saving.
    CDockState state;
    GetDockState(state);
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
      auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
      auto it = m_barVisibility.find(static_cast<WORD>(info->m_nBarID));
      if (it != m_barVisibility.end()) info->m_bVisible = it->second ? TRUE : FALSE;
    }
    state.SaveState(kelmot::names::BarsToolbarsToolbar);
  } else {
    SaveBarState(kelmot::names::BarsToolbarsToolbar);
  }
  m_wndOutputBar.SaveState(COutputViewBar::kProfileName);
  if (m_pDescriptionBar) m_pDescriptionBar->SaveState(CDescriptionBar::kProfileName);
  // A document that refuses keeps the frame open.
  if (!closeAllDocumentsStepwise()) return false;
  // Stored only once the documents have agreed to close, unlike the layout above, which is saved
  // even when one then refuses.
  storeWindowPlacement();
  AfxGetApp()->CloseAllDocuments(FALSE);
  // The base call below destroys the window, so the clipboard is emptied while the frame still
  // stands.
  m_clipboard.clear();
  CMDIFrameWnd::OnClose();
  return true;
}

LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
  // A document the author would not let go keeps the session: the system must not end it
  // behind the author's back.
  return runCloseSteps() ? TRUE : FALSE;
}

// ---------------------------------------------------------------- dropped files

void CMainFrame::OnDropFiles(HDROP hDropInfo) {
  // Sorted before anything is opened: the dropped ODX and PDX files go together into one new
  // database, while databases are opened one by one.
  std::vector<CString> imports, opens;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole path: a path cut short would name another file.
    UINT length = DragQueryFile(hDropInfo, i, nullptr, 0);
    // The length does not count the closing null, so a path of 12 characters needs room for 13.
    std::u16string buffer(length + 1, u'\0');
    DragQueryFile(hDropInfo, i, buffer.data(), length + 1);
    CString path(buffer.c_str());
    int dot = path.ReverseFind(u'.');
    // The dot belongs to the extension. A name without one gives an empty text, which matches
    // neither list, and the file is passed over.
    CString ext = dot >= 0 ? path.Mid(dot) : CString();
    ext.MakeUpper();
    // Four characters are compared, so longer extensions such as ".odx-d" count as ODX too.
    if (ext.Left(4) == u".ODX" || ext.Left(4) == u".PDX")
      imports.push_back(path);
    else if (ext.Left(4) == u".QYD")
      opens.push_back(path);
  }
  // Frees the system's drop data, so it comes after the last path has been copied out.
  DragFinish(hDropInfo);
  CKelmixApp* app = kelmixApp();
  if (!app) return;
  if (!imports.empty()) app->importIntoNewDatabase(imports, false);
  for (const CString& path : opens) app->OpenDocumentFile(path, false);
}

// ---------------------------------------------------------------- menus

void CMainFrame::OnContextMenu(CWnd* pWnd, CPoint pos) {
  if (!pWnd) return;
  for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM})
    if (pWnd->GetDlgCtrlID() == static_cast<int>(id)) {
      showBarContextMenu(pos);
      return;
    }
  // A click on a bar itself opens the same menu as one on the empty dock area around it; other
  // windows get none.
  if (dynamic_cast<CControlBar*>(pWnd)) showBarContextMenu(pos);
}

void CMainFrame::OnRButtonDown(UINT, CPoint point) {
  // The menu is placed, and the output bar tested, in screen coordinates, while this message
  // brings client ones.
  ClientToScreen(&point);
  showBarContextMenu(point);
}

void CMainFrame::showBarContextMenu(CPoint screen, bool track, CMenu* built) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXT_MENUS)) return;
  CMenu* popup = menu.GetSubMenu(kToolbarsSubMenu);
  if (!popup) return;
  if (COutputView* view = m_wndOutputBar.getView(); view && m_wndOutputBar.IsVisible()) {
    CRect bar;
    m_wndOutputBar.GetWindowRect(&bar);
    // The filter entries appear only for a click inside the visible output bar while it shows the
    // consistency channel.
    if (bar.PtInRect(screen) && view->getCurrentChannel() == kOutputConsistency) {
      popup->AppendMenu(MF_SEPARATOR);
      popup->AppendMenu(MF_STRING, ID_CHECK_FILTER, u"Filter");
      popup->AppendMenu(MF_STRING, ID_CHECK_FILTER_RESET, u"Reset filter");
    }
  }
  // A menu does not own its item bitmaps. They are collected here, must last while the menu is
  // shown, and are deleted at the end.
  std::vector<CBitmap*> bitmaps;
  setMenuItemBitmaps(popup, bitmaps);
  if (track) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  // Copies the finished entries for the caller, separators included; with track false this happens
  // without the menu showing.
  if (built) {
    built->CreatePopupMenu();
    for (UINT i = 0; i < popup->GetMenuItemCount(); ++i) {
      CString text;
      popup->GetMenuString(i, text, MF_BYPOSITION);
      UINT id = popup->GetMenuItemID(static_cast<int>(i));
      built->AppendMenu(id == 0 ? MF_SEPARATOR : MF_STRING, id, text);
    }
  }
  for (CBitmap* b : bitmaps) delete b;
}

CBitmap* CMainFrame::iconToMenuBitmap(HICON icon) {
  CClientDC screen(nullptr);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  auto* bitmap = new CBitmap;
  // Made to match the screen and not the memory DC: a new memory DC holds a one-colour bitmap, and
  // a bitmap matching it would lose the colours. The caller owns the result.
  bitmap->CreateCompatibleBitmap(&screen, 16, 16);
  CBitmap* old = memory.SelectObject(bitmap);
  // The menu colour shows through where the icon is transparent.
  memory.FillSolidRect(CRect(0, 0, 16, 16), ::GetSysColor(COLOR_MENU));
  ::DrawIconEx(memory.GetSafeHdc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  // The bitmap has to leave the DC before the DC goes, or the menu could not use it.
  memory.SelectObject(old);
  memory.DeleteDC();
  return bitmap;
}

std::pair<CImageList*, CImageList*> CMainFrame::imageListsOf(CToolBar* toolbar) {
  for (int t = 0; t < kToolbarCount; ++t)
    if (getToolbar(toolbarSpecs()[t].id) == toolbar) return {&m_imageLists[2 * t], &m_imageLists[2 * t + 1]};
  return {nullptr, nullptr};
}

void CMainFrame::setMenuItemBitmaps(CMenu* menu, std::vector<CBitmap*>& bitmaps) {
  if (!menu) return;
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      // An entry that opens a submenu gets no picture itself; the entries inside it do, and share
      // the caller's list for clean-up.
      setMenuItemBitmaps(sub, bitmaps);
      continue;
    }
    UINT id = menu->GetMenuItemID(static_cast<int>(i));
    // The undo and redo lists borrow the pictures of the plain undo and redo commands.
    if (id == ID_LIST_UNDO) id = ID_EDIT_UNDO_;
    if (id == ID_LIST_REDO) id = ID_EDIT_REDO_;
    CToolBar* tb = nullptr;
    int image = 0;
    if (id == 0 || !findButtonImage(id, tb, image)) continue;
    CImageList* list = imageListsOf(tb).first;
    if (!list) continue;
    // A new icon each time, destroyed again once it has been drawn into the bitmap.
    HICON icon = list->ExtractIcon(image);
    CBitmap* bitmap = iconToMenuBitmap(icon);
    ::DestroyIcon(icon);
    // The same bitmap serves the checked and the unchecked state, so the picture stays when the
    // entry is checked.
    menu->SetMenuItemBitmaps(i, MF_BYPOSITION, bitmap, bitmap);
    bitmaps.push_back(bitmap);
  }
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (!pPopupMenu || m_toolbarSet.empty()) return;
  for (UINT i = 0; i < pPopupMenu->GetMenuItemCount(); ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_BITMAP;
    // Makes the system ask the frame for the picture alone, through OnMeasureItem and OnDrawItem,
    // while it still draws the text itself.
    mii.hbmpItem = HBMMENU_CALLBACK;
    pPopupMenu->SetMenuItemInfo(i, &mii, TRUE);
  }
  MENUINFO mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIM_STYLE;
  // The present style is read first, so that adding one bit below keeps the others.
  pPopupMenu->GetMenuInfo(&mi);
  // Check marks and pictures share one column instead of taking two.
  mi.dwStyle |= MNS_CHECKORBMP;
  pPopupMenu->SetMenuInfo(&mi);
}

void CMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU || m_toolbarSet.empty()) {
    CMDIFrameWnd::OnMeasureItem(nIDCtl, mis);
    return;
  }
  const int imageW = 16, imageH = 16;
  // At least one pixel more than the image, otherwise two more than the system proposes: 20
  // becomes 22, and 0 becomes 17.
  int height = std::max(imageH + 1, static_cast<int>(mis->itemHeight) + 2);
  mis->itemHeight = static_cast<UINT>(height);
  // The width grows with the height: at 22 it is 18 * 22 / 17 = 23 in whole numbers, plus the
  // margin that OnDrawItem takes off again.
  mis->itemWidth = static_cast<UINT>((imageW + 2) * height / (imageH + 1) + m_itemMargin);
}

void CMainFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) {
  CMDIFrameWnd::OnDrawItem(nIDCtl, dis);
  if (!dis || dis->CtlType != ODT_MENU) return;
  CToolBar* tb = nullptr;
  int image = 0;
  // Entries without a toolbar button get no picture.
  if (!findButtonImage(dis->itemID, tb, image)) return;
  auto [normal, disabled] = imageListsOf(tb);
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!dc || !normal) return;
  CRect cell(dis->rcItem);
  cell.right -= m_itemMargin;
  // Centres the 16-pixel image in the cell: one 22 wide leaves 3 pixels on the left.
  CPoint at(cell.left + (cell.Width() - 16) / 2, cell.top + (cell.Height() - 16) / 2);
  const bool grayed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  if (!grayed) {
    if (selected) {
      // A selected entry that can be used gets a raised frame behind its image, like a button.
      dc->FillSolidRect(&cell, ::GetSysColor(COLOR_MENU));
      dc->Draw3dRect(&cell, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    normal->Draw(dc, image, at, ILD_TRANSPARENT);
  } else {
    CImageList* list = disabled ? disabled : normal;
    // A greyed image gets a light square behind it unless the entry is selected.
    if (!selected) dc->FillSolidRect(CRect(at, CSize(16, 16)), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    list->Draw(dc, image, at, ILD_TRANSPARENT);
  }
}

void CMainFrame::OnToolbarDropDown(NMHDR* pNotifyStruct, LRESULT* pResult) {
  *pResult = TBDDRET_DEFAULT;
  auto* tb = reinterpret_cast<NMTOOLBAR*>(pNotifyStruct);
  // Only the arrow of the open button has a menu.
  if (!tb || tb->iItem != static_cast<int>(ID_FILE_OPEN)) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_RECENT_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  std::vector<CBitmap*> bitmaps;
  setMenuItemBitmaps(popup, bitmaps);
  CRect rect(tb->rcButton);
  // The button's rectangle is given relative to the toolbar, while the menu is placed on the
  // screen, at the button's lower left corner.
  if (CToolbarVC10* bar = getToolbar(IDR_TB_STANDARD)) bar->ClientToScreen(&rect);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, this, &rect);
  // TrackPopupMenu returns when the menu has closed, so its bitmaps are no longer in use.
  for (CBitmap* b : bitmaps) delete b;
  *pResult = TBDDRET_DEFAULT;
}
