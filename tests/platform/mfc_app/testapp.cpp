/*
 * Binds the test program's classes to their commands and registers the resources they load by id.
 * ID_ROUTE and ID_TOGGLE_ELIMINATION are mapped with ON_COMMAND_EX at the document, template,
 * view, child frame, main frame and application, so the BOOL that route() returns decides whether
 * a command stops at a level or goes on. The strings, toolbar, menus and accelerators must be
 * registered before CTestApp::InitInstance creates its templates and main frame, which look them
 * up.
 */
#include "tests/platform/mfc_app/testapp.h"

namespace testapp {

// The templates create documents, frames and views from their RUNTIME_CLASS, so a class named
// there needs its IMPLEMENT_DYNCREATE here.
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
  ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTestTemplate, CMultiDocTemplate)
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
END_MESSAGE_MAP()
IMPLEMENT_DYNCREATE(CExpertView, CView)
BEGIN_MESSAGE_MAP(CExpertView, CView)
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
  ON_COMMAND(ID_TOOL_VIEW, OnToolView)
  ON_UPDATE_COMMAND_UI(ID_TOOL_VIEW, OnUpdateToolView)
END_MESSAGE_MAP()
IMPLEMENT_DYNCREATE(CNavigatorView, CTreeView)
IMPLEMENT_DYNCREATE(CEcuView, CView)
IMPLEMENT_DYNCREATE(CExpertFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CExpertFrame, CMDIChildWnd)
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
  ON_UPDATE_COMMAND_UI(ID_TOGGLE_ELIMINATION, OnUpdateToggleElimination)
END_MESSAGE_MAP()
IMPLEMENT_DYNCREATE(CEcuFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_RULES, OnUpdateRules)
  ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnToolBarDropDown)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND_EX(ID_ROUTE, OnRoute)
  ON_COMMAND_EX(ID_TOGGLE_ELIMINATION, OnRoute)
  ON_COMMAND(ID_TOOL_APP, OnToolApp)
END_MESSAGE_MAP()
AFX_RESOURCES(framework_test) {
  AfxRegisterString(IDR_MAINFRAME, u"Kelmot");
  AfxRegisterString(IDR_EXPERT, u"\nKelmot\nKelmot\nKelmot databases (*.qyd)\n.qyd\nKelmot.Document\nKelmot Database");
  // Both templates claim .qyd, so the extension cannot choose between them. A test that wants the
  // ECU-View calls m_ecu->OpenDocumentFile itself.
  AfxRegisterString(IDR_ECU, u"\nKelmot\nKelmot\nKelmot databases (*.qyd)\n.qyd\nKelmot.Document\nKelmot Database");
  AfxRegisterString(ID_INDICATOR_RULES, u"Rules");
  AfxRegisterString(ID_TOOL_VIEW, u"Runs the view's tool\nView tool");
  AfxRegisterString(ID_TOOL_APP, u"Runs the application's tool");
  // ID_TOOL_NOBODY has no string, and the message bar tests count on the empty prompt that follows
  // from it.
  AfxRegisterString(AFX_IDS_IDLEMESSAGE, u"Ready");
  // The fly-by tests address the buttons by their position here, separator included: 0 is the
  // view's tool, 3 the application's.
  static const UINT buttons[] = {ID_TOOL_VIEW, ID_SEPARATOR, ID_TOOL_NOBODY, ID_TOOL_APP};
  AfxRegisterToolBar(IDR_TOOLBAR, buttons, 4);
  // The first number is the depth: an entry with 1 belongs to the nearest pop-up with 0 above it.
  static const AFX_MENUITEM menu[] = {
      {0, MF_POPUP, 0, u"&Tools"},
      {1, 0, ID_TOOL_VIEW, u"&View tool"},
      {1, MF_SEPARATOR, 0, nullptr},
      {1, 0, ID_TOOL_NOBODY, u"&Nobody's"},
      {0, MF_POPUP, 0, u"&Window"},
      {1, 0, ID_WINDOW_NEW, u"&New Window"},
      {1, 0, ID_WINDOW_CASCADE, u"&Cascade"},
      {1, 0, ID_WINDOW_TILE_HORZ, u"&Tile"},
      {1, 0, ID_WINDOW_ARRANGE, u"&Arrange Icons"},
  };
  // The 9 counts every row, pop-ups and separator included, and has to change with the table.
  AfxRegisterMenu(IDR_MAINFRAME, menu, 9);
  // The Expert-View's shared menu: the frame's and one more pop-up.
  static const AFX_MENUITEM expertMenu[] = {
      {0, MF_POPUP, 0, u"&Tools"},
      {1, 0, ID_TOOL_VIEW, u"&View tool"},
      {1, MF_SEPARATOR, 0, nullptr},
      {1, 0, ID_TOOL_NOBODY, u"&Nobody's"},
      {0, MF_POPUP, 0, u"&Data"},
      {1, 0, ID_TOGGLE_ELIMINATION, u"&Toggle elimination\tCtrl+E"},
      {0, MF_POPUP, 0, u"&Window"},
      {1, 0, ID_WINDOW_NEW, u"&New Window"},
      {1, 0, ID_WINDOW_CASCADE, u"&Cascade"},
      {1, 0, ID_WINDOW_TILE_HORZ, u"&Tile"},
      {1, 0, ID_WINDOW_ARRANGE, u"&Arrange Icons"},
  };
  AfxRegisterMenu(IDR_EXPERT, expertMenu, static_cast<int>(std::size(expertMenu)));
  // F11 and G each stand here twice and differ only in the Shift flag, so a match has to compare
  // the modifiers as well as the key.
  static const ACCEL accelerators[] = {
      {FVIRTKEY, VK_F1, ID_HELP_TOPICS},
      {FVIRTKEY, VK_F4, ID_NEXT_ERROR_LINE},
      {FVIRTKEY, VK_F5, ID_SWITCH_VIEW},
      {FVIRTKEY, VK_F11, ID_NEW_DATA},
      {FVIRTKEY | FSHIFT, VK_F11, ID_DELETE_DATA},
      {FVIRTKEY | FCONTROL, 'E', ID_TOGGLE_ELIMINATION},
      {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND_TEXT},
      {FVIRTKEY | FCONTROL, 'G', ID_GO_TO_ORIGIN},
      {FVIRTKEY | FCONTROL | FSHIFT, 'G', ID_GO_TO_REFERENCED},
  };
  AfxRegisterAccelerators(IDR_EXPERT, accelerators, static_cast<int>(std::size(accelerators)));
}

}  // namespace testapp
