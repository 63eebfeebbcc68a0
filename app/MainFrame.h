// The one MDI main window of Kelmot: six toolbars, the status bar with its rule and
// consistency panes, the output and description bars, the start page in the MDI client, the
// autosave timer, dropped files, placement and toolbar layout, and images in every menu.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/BitmapMenu.h"
#include "app/StartPage.h"
#include "clipboard/ObjectClipboard.h"
#include "hub/OutputViewBar.h"
#include "platform/pavlet/toolbarvc10.h"

class CAtomDocuDlg;
class CDescriptionBar;
class CDocument;
class CSelectTestPdu;
class CKelEdiXDoc;
class DbManager;
class DbView;
class MacroHost;
class ODBObject;
struct MacroHostDeleter {
  void operator()(MacroHost* host) const;
};

class CMainFrame : public BitmapMenu<CMDIFrameWnd> {
  DECLARE_DYNAMIC(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The registered message a finished background job posts (wParam 1 after an import).
  static UINT threadFinishedMessage();

  // Closes every document as Exit does, each asked about its unsaved work first; false when one
  // refused (Cancel) and it and those after it stay open.
  bool closeAllDocumentsStepwise();
  void restoreWindowPlacement(int showCmd);
  void storeWindowPlacement();
  void runStartAction();
  void showStartPage();
  void hideStartPage();
  bool isStartPageVisible() const;
  void updateFrameTitle();
  void updateConsistencyPane(DbManager* manager);
  // The consistency pane's text for a root state; null for a state outside -2 to 3.
  static LPCTSTR consistencyText(int state);
  void setConsistencyState(int state, bool hideInherited);
  void updateRuleSetPane();
  void updateUserClassPane();
  void updateOemRulesPane();
  void updateOdxRSPane();
  void setOdxRSCheck(bool on);
  void setOemRulesCheck(bool on);
  bool isOdxRSCheckEnabled() const { return m_odxRSCheck; }
  bool isOemRulesCheckEnabled() const { return m_oemRulesCheck; }
  void hideControlBars();
  void hideControlBar(UINT id);
  bool takeSwitchEcuRequest();
  void requestSwitchEcu() { m_switchEcuRequest = true; }
  bool showEcuSelectionAlways() const;
  // The element-properties flag for an object's class id (-1: no object).
  void setElementPropertiesAvailable(int classId);
  static bool hasElementProperties(int classId);
  // The state the View toolbar's "Element properties" button gets (5, 4, 17 or 20).
  static int elementPropertiesButtonState(bool available, bool open);
  // ---- the macro host (app/MacroHost.cpp)
  // Runs a macro of the configuration folder's macro files (null: the user picks one); false
  // when it was not found, or the script failed or was stopped.
  virtual bool RunMacro(LPCTSTR name);
  // Runs an object macro of the active rule set's folders with the object's type name and
  // identifying text; false when nothing ran or the script failed.
  bool RunObjectMacro(ODBObject* object, LPCTSTR name);
  // The automation list of macro names: the first (empty when none) and the next ones.
  bool GetFirstMacroName(CString& name);
  bool GetNextMacroName(CString& name);
  // Releases the engine and the automation object made for it.
  void ReleaseScriptEngine();
  MacroHost& macroHost();
  bool isMacroRunning() const { return m_macroRunning; }
  friend class MacroHost;

  // Autosave: one minute of the timer (the timer's handler calls it).
  void autosaveTick();
  // Writes every open database that may be written now: not in browser mode, no job running,
  // no macro running; false for a document that was skipped and waits for a later tick.
  bool autosaveDocument(CKelEdiXDoc* doc);
  // Documents skipped by the last pass (saved on the next tick).
  bool hasDeferredAutosave() const { return m_autosaveDeferred; }
  int autosaveTicks() const { return m_autoSaveTicks; }
  int autosaveMinutes() const { return m_autoSaveMinutes; }
  // Reads the minutes again and restarts the count (after the options dialog).
  void restartAutosave();
  bool hasAutosaveTimer() const { return m_timerId != 0; }

  // The menu images of a menu that is not the frame's own (context menus); the caller deletes
  // the bitmaps after the menu has closed.
  void setMenuItemBitmaps(CMenu* menu, std::vector<CBitmap*>& bitmaps);
  static CBitmap* iconToMenuBitmap(HICON icon);
  // The bar context menu at a screen point; over the output bar's Consistency tab it offers
  // the filter too. Returns the menu it built (for tests) when track is false.
  void showBarContextMenu(CPoint screen, bool track = true, CMenu* built = nullptr);

  CToolbarVC10* getToolbar(UINT id) const;
  CStatusBar& statusBar() { return m_wndStatusBar; }
  COutputViewBar& outputBar() { return m_wndOutputBar; }
  // The program's one object clipboard, shared by every document.
  ObjectClipboard& objectClipboard() { return m_clipboard; }
  CControlBar* descriptionBar() const;
  // The description area's view, which every document's DbManager shows its object in.
  DbView* descriptionView() const;
  // The document of the active MDI child, or null.
  CKelEdiXDoc* activeDocument() const;
  DbManager* getActiveDbManager() const;
  // ---- the element-properties and interpretation-test windows (app/MainFrameWindows.cpp)
  // Opens the element-properties window for the active document's described object, or fills
  // the open one anew; nothing without an Expert-View or ECU-View frame over an open database.
  void showElementProperties();
  // Forgets and destroys the window; fromWindow: the window itself asks.
  void closeElementProperties(bool fromWindow);
  // A view frame of another database took the focus: the window follows it (closed, and
  // opened again when pinned).
  void switchElementProperties(DbManager* manager);
  CAtomDocuDlg* elementPropertiesWindow() const { return m_elementProperties; }
  // Opens the interpretation-test window for the active document's manager once.
  void showInterpretationTest();
  void closeInterpretationTest();
  CSelectTestPdu* interpretationTestWindow() const { return m_interpretationTest; }
  // The state of "Show element properties..." and its button, for the document's update.
  void updateElementPropertiesCommand(CCmdUI* ui) { OnUpdateShowElementProperties(ui); }
  // The navigators of every open document, rebuilt.
  void refreshAllNavigators();
  CStartPageMDIClient& startPageClient() { return m_startPageClient; }
  // The visibility remembered while the start page hides the bars.
  const std::map<WORD, int>& barVisibility() const { return m_barVisibility; }
  // Called with each document the frame closes, in order (for the closing steps); a document
  // that answers false keeps the frame open.
  static bool closeDocumentFromFrame(CDocument* doc);

  void RecalcLayout(BOOL bNotify = TRUE) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQueryEndSession(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnThreadFinished(WPARAM wParam, LPARAM lParam);
  afx_msg void OnToolbarDropDown(NMHDR* pNotifyStruct, LRESULT* pResult);
  afx_msg void OnShowElementProperties();
  afx_msg void OnUpdateShowElementProperties(CCmdUI* pCmdUI);
  afx_msg void OnRunScript();
  afx_msg void OnUpdateRunScript(CCmdUI* pCmdUI);
  afx_msg void OnCustomizeChecker();
  afx_msg void OnOptions();
  afx_msg void OnToggleToolbar(UINT nID);
  afx_msg void OnUpdateToggleToolbar(CCmdUI* pCmdUI);
  afx_msg void OnToggleOutput();
  afx_msg void OnUpdateToggleOutput(CCmdUI* pCmdUI);
  afx_msg void OnToggleDescription();
  afx_msg void OnUpdateToggleDescription(CCmdUI* pCmdUI);
  afx_msg void OnCheckFilter();
  afx_msg void OnCheckFilterReset();
  afx_msg void OnShowOutputForDocument();
  afx_msg void OnUpdateCheckFilterReset(CCmdUI* pCmdUI);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 private:
  bool buildImageLists();
  // The normal and the grey image list of one of the frame's toolbars.
  std::pair<CImageList*, CImageList*> imageListsOf(CToolBar* toolbar);
  void dockToolbars();
  bool savedLayoutMatches() const;
  void fillBarVisibilityFromProfile();
  void setBarVisible(UINT id, bool show);
  CControlBar* barOf(UINT id) const;
  // The steps of closing the frame; false when a document refused and the frame stays open.
  bool runCloseSteps();
  void applyRedockingRule();
  void setPaneText(UINT id, LPCTSTR text, int width);

  ObjectClipboard m_clipboard;
  CStatusBar m_wndStatusBar;
  std::map<WORD, CToolbarVC10*> m_toolbars;
  bool m_macroRunning = false;
  COutputViewBar m_wndOutputBar;
  std::unique_ptr<CDescriptionBar> m_pDescriptionBar;
  bool m_autosaveDeferred = false;
  CStartPageMDIClient m_startPageClient;
  std::map<WORD, int> m_barVisibility;
  bool m_elementPropertiesAvailable = false;
  CAtomDocuDlg* m_elementProperties = nullptr;
  CSelectTestPdu* m_interpretationTest = nullptr;
  int m_elementPropertiesState = -1;
  int m_autoSaveMinutes = 0;
  int m_autoSaveTicks = 0;
  int m_lastWidth = 0;
  int m_redockThreshold = -1;
  UINT_PTR m_timerId = 0;
  bool m_switchEcuRequest = false;
  bool m_skipBarStateSave = false;
  bool m_oemRulesCheck = false;
  bool m_odxRSCheck = false;
  CImageList m_imageLists[12];
  CDockState m_savedDockState;
  std::unique_ptr<MacroHost, MacroHostDeleter> m_macroHost;
};
