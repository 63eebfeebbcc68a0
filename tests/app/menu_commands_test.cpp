// The frame's menus against the commands that handle them: every command of the database
// document has its entry with its text in both document menus, every entry reaches a handler
// once a database is open, and the document's command states reach the items.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/resources/resource.h"
#include "document/KelEdiXDoc.h"
#include "tests/app/shell_fixture.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// The document's own message map (not its bases').
struct DocumentMap : CKelEdiXDoc {
  static std::set<UINT> commands() {
    std::set<UINT> ids;
    for (const AFX_MSGMAP_ENTRY* e = GetThisMessageMap()->lpEntries; e->kind != AfxEntry_end; ++e)
      if (e->kind == AfxEntry_command && e->nMessage == WM_COMMAND && e->nCode == CN_COMMAND)
        for (UINT id = e->nID; id <= e->nLastID; ++id) ids.insert(id);
    return ids;
  }
};

// Every command item of a menu and its sub-menus, with its text.
void collect(CMenu* menu, std::map<UINT, CString>& items) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      collect(sub, items);
      continue;
    }
    UINT id = menu->GetMenuItemID(static_cast<int>(i));
    if (id == 0) continue;
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    items[id] = text;
  }
}

std::map<UINT, CString> itemsOf(UINT menuId) {
  CMenu menu;
  std::map<UINT, CString> items;
  if (menu.LoadMenu(menuId)) collect(&menu, items);
  return items;
}

// A command and the text the author reads for it.
struct IdText {
  UINT id;
  const char16_t* text;
};

// The menu texts of the document's import, export and check commands.
const IdText kDocumentTexts[] = {
    {32777, u"ODX 2.2.0..."},
    {33227, u"PD&X package..."},
    {33553, u"Protocol template..."},
    {32826, u"&Database as ODX 2.2.0..."},
    {32778, u"Selected category as ODX 2.2.0..."},
    {33469, u"Selected layer ODX v2.2.0..."},
    {33577, u"Database as ODX 2.2.0 filtered by audiences..."},
    {33228, u"Selected &PDX package..."},
    {32830, u"Check current d&ata"},
    {33489, u"Check current &ODX category"},
    {32831, u"&Check current Diagnostic Layer"},
    {32827, u"Check &database consistency \tF7"},
    {32847, u"Check for &unused data"},
    {32845, u"Data u&sage info \tCtrl+Shift+U"},
    {32828, u"Check &interpretation..."},
    {33522, u"Generate/update optimized &runtime database(s)..."},
    {32835, u"&RTF report..."},
    {33512, u"Paste all"},
    {33488, u"Other ECU...\tCtrl+F5"},
    {33509, u"Show element properties...\tAlt+Enter"},
};

TEST_F(Shell, EveryDocumentCommandHasItsEntryInBothDocumentMenus) {
  ASSERT_TRUE(start());
  const std::set<UINT> commands = DocumentMap::commands();
  ASSERT_TRUE(commands.count(33579) && commands.count(32777));
  for (UINT menuId : {IDR_EXPERTVIEW, IDR_ECUVIEW}) {
    const auto items = itemsOf(menuId);
    ASSERT_FALSE(items.empty()) << menuId;
    for (UINT id : commands) EXPECT_TRUE(items.count(id)) << "menu " << menuId << " lacks command " << id;
    for (const auto& t : kDocumentTexts) {
      auto it = items.find(t.id);
      ASSERT_NE(it, items.end()) << t.id;
      EXPECT_EQ(it->second, CString(t.text)) << t.id;
    }
  }
  // The frame's own menu offers only what works without a database.
  const auto frameItems = itemsOf(IDR_MAINFRAME);
  for (UINT id : {32777u, 32827u, 33579u}) EXPECT_FALSE(frameItems.count(id)) << id;
}

// The status-bar prompts and menu texts as the author reads them.
TEST_F(Shell, PromptsAndMenuTextsReadAsWritten) {
  ASSERT_TRUE(start());
  const IdText prompts[] = {
      {32784, u"Delete the selected Data\nDelete data"},
      {33252, u"Display database overview\nDatabase overview"},
      {33536, u"Exports selection to a CSV file"},
      {33537, u"Imports from a CSV file"},
      {32785, u"Toggles the elimination of the current selected Data\nToggle elimination"},
      {33327, u"Switch between Views\nSwitch view"},
      {33488, u"Switch to another ECU\nOther ECU"},
      {33497, u"Show Description area\nDescription area"},
  };
  for (const auto& p : prompts) {
    CString text;
    EXPECT_TRUE(text.LoadString(p.id)) << p.id;
    EXPECT_EQ(text, CString(p.text)) << p.id;
  }
  for (UINT menuId : {IDR_EXPERTVIEW, IDR_ECUVIEW})
    EXPECT_EQ(itemsOf(menuId)[32785], CString(u"&Toggle elimination\tCtrl+E")) << menuId;
  // The ECU-View's page pane, with the key that gives it the focus.
  EXPECT_EQ(itemsOf(IDR_ECUVIEW)[32792], CString(u"Properties window\tAlt+2"));
}

// Commands whose handlers belong to the Expert-View frame and the navigators, which come with
// their own work; until then their items stay disabled.
const std::set<UINT> kNavigatorCommands = {ID_NEW_DATA,    ID_OVERWRITE_DATA, ID_TOGGLE_ELIMINATION, ID_EDIT_FIND_,
                                           ID_GO_TO,       ID_GO_TO_ORIGIN,   ID_GO_BACK,            ID_GO_FORWARD,
                                           ID_HIDE_DLCS,   ID_EXPORT_WHOLE_PDX, ID_EDIT_CUT_,
                                           ID_NEW_JOB};  // "Job..." has only the handler that disables it

TEST_F(Shell, EveryMenuEntryReachesAHandler) {
  ASSERT_TRUE(start());
  auto reaches = [&](UINT id) {
    return frame()->OnCmdMsg(id, CN_COMMAND, nullptr, reinterpret_cast<void*>(1)) != FALSE;
  };
  // Without a database: the frame's own menu.
  for (const auto& [id, text] : itemsOf(IDR_MAINFRAME))
    EXPECT_TRUE(reaches(id)) << "no handler for " << id << " " << text.ToUtf8();
  makeDatabase(path("db/a.qyd"));
  ASSERT_NE(app_->OpenDocumentFile(cs(path("db/a.qyd")), false), nullptr);
  kelmot::test::pump();
  ASSERT_NE(frame()->MDIGetActive(), nullptr);
  for (UINT menuId : {IDR_EXPERTVIEW, IDR_ECUVIEW})
    for (const auto& [id, text] : itemsOf(menuId)) {
      if (kNavigatorCommands.count(id)) continue;
      EXPECT_TRUE(reaches(id)) << "menu " << menuId << ": no handler for " << id << " " << text.ToUtf8();
    }
}

TEST_F(Shell, TheDocumentsCommandStatesReachTheMenuItems) {
  ASSERT_TRUE(start());
  makeDatabase(path("db/a.qyd"));
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/a.qyd")), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EXPERTVIEW));
  const struct {
    UINT id;
    bool writable, browser;
  } rows[] = {
      {32827, true, false},   // Check database: named, writable, idle
      {32777, true, false},   // Import ODX
      {32826, true, false},   // Export as ODX
      {33577, true, false},   // filtered by audiences
      {33489, false, false},  // Check current ODX category: no current category
      {32778, false, false},  // Export category: no current category
      {33228, false, false},  // Export as PDX: no current catalog
      {32835, true, true},    // RTF report: a database is open
      {33579, true, true},    // Create missing XML-IDs: enabled wherever it is routed
  };
  for (const auto& r : rows) EXPECT_EQ(commandEnabled(r.id), r.writable) << r.id;
  doc->m_browserMode = true;
  for (const auto& r : rows) EXPECT_EQ(commandEnabled(r.id), r.browser) << "browser mode, " << r.id;
  doc->m_browserMode = false;
}


// The command items below a menu's popup of that caption, each with its popup path ("a/b/text").
void pathsOf(CMenu* menu, const std::string& prefix, std::map<UINT, std::string>& out) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    const std::string path = prefix + text.ToUtf8();
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      pathsOf(sub, path + "/", out);
      continue;
    }
    if (UINT id = menu->GetMenuItemID(static_cast<int>(i)); id != 0) out[id] = path;
  }
}

// The "&Insert" popup of a main menu, or null.
CMenu* insertPopup(CMenu& menu) {
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    if (text == u"&Insert") return menu.GetSubMenu(static_cast<int>(i));
  }
  return nullptr;
}

// Insert of both main menus offers every new container, layer, wizard and PDX catalog command, in
// the Data Navigator's order, each enabled exactly as its own update handler says.
TEST_F(ShellWithDocument, TheMainMenusInsertOffersEveryNewCommandEnabledAsItsHandlerSays) {
  openDocument();
  const struct {
    UINT id;
    const char* path;
  } rows[] = {
      {33233, "&Insert/ODX category/&ComparamSpec..."},
      {33510, "&Insert/ODX category/Comparam&Subset..."},
      {33221, "&Insert/ODX category/Dia&gnostic Layer Container..."},
      {33212, "&Insert/ODX category/&VehicleInfo Spec..."},
      {33490, "&Insert/ODX category/VehicleInfo Spec with &Wizard..."},
      {33215, "&Insert/ODX category/FlashS&pec..."},
      {33230, "&Insert/ODX category/&Multiple ECU JobSpec..."},
      {33515, "&Insert/ODX category/&EcuConfig..."},
      {33523, "&Insert/ODX category/&FunctionDictionary..."},
      {33242, "&Insert/Diagnostic Layer/Protocol..."},
      {33246, "&Insert/Diagnostic Layer/Functional Group..."},
      {33241, "&Insert/Diagnostic Layer/Shared Data..."},
      {33244, "&Insert/Diagnostic Layer/Base Variant..."},
      {33298, "&Insert/Diagnostic Layer/ECU..."},
      {33245, "&Insert/Diagnostic Layer/ECU Variant/New ECU..."},
      {33299, "&Insert/Diagnostic Layer/ECU Variant/ECU Variant..."},
      {33570, "&Insert/Diagnostic Layer/ECU Variant/&Copy ECU Variant..."},
      {33300, "&Insert/Service/Create empty Service..."},
      {33301, "&Insert/Service/Copy Service only..."},
      {33302, "&Insert/Service/Copy Service and Request, keep the rest..."},
      {33303, "&Insert/Job..."},
      {33460, "&Insert/Request Message/Create new Request..."},
      {33461, "&Insert/Request Message/Copy a Request..."},
      {33462, "&Insert/Response Message/Create a new Response..."},
      {33463, "&Insert/Response Message/Copy a Response..."},
      {33464, "&Insert/DOP/Create a new DOP..."},
      {33491, "&Insert/DOP/Create a new DOP Identical..."},
      {33492, "&Insert/DOP/Create a new DOP Linear..."},
      {33493, "&Insert/DOP/Create a new DOP Texttable..."},
      {33494, "&Insert/DOP/Create a new DOP Structure..."},
      {33465, "&Insert/DOP/Copy a DOP..."},
      {33466, "&Insert/Unit/Create a new Unit..."},
      {33467, "&Insert/Unit/Copy a Unit..."},
      {33468, "&Insert/Error memory..."},
      {33224, "&Insert/New empty PD&X..."},
      {33485, "&Insert/New PDX with Wizard"},
  };
  for (UINT menuId : {IDR_EXPERTVIEW, IDR_ECUVIEW}) {
    SCOPED_TRACE(menuId);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(menuId));
    std::map<UINT, std::string> paths;
    pathsOf(&menu, "", paths);
    CMenu* insert = insertPopup(menu);
    ASSERT_NE(insert, nullptr);
    std::map<UINT, std::string> inserted;
    pathsOf(insert, "&Insert/", inserted);
    for (const auto& r : rows) {
      ASSERT_TRUE(paths.count(r.id)) << "no entry for " << r.id;
      EXPECT_EQ(paths[r.id], r.path) << r.id;
    }
    EXPECT_EQ(inserted.size(), std::size(rows));
  }

  // The states the Expert-View frame's handlers give, as the open popup shows them: without a
  // current layer, with one, and in browser mode.
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EXPERTVIEW));
  auto grayedInMenu = [&](UINT id) {
    std::function<CMenu*(CMenu*)> owner = [&](CMenu* m) -> CMenu* {
      for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
        if (CMenu* sub = m->GetSubMenu(static_cast<int>(i))) {
          if (CMenu* found = owner(sub)) return found;
        } else if (m->GetMenuItemID(static_cast<int>(i)) == id) {
          return m;
        }
      }
      return nullptr;
    };
    CMenu* popup = owner(&menu);
    EXPECT_NE(popup, nullptr) << id;
    if (!popup) return true;
    frame()->OnInitMenuPopupUpdate(popup);
    return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  auto statesAgree = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const auto& r : rows) EXPECT_EQ(!grayedInMenu(r.id), commandEnabled(r.id)) << r.id;
  };
  manager->setCurrentDiagLayer(OmxDiagLayerPtr());
  statesAgree("no current layer");
  EXPECT_FALSE(grayedInMenu(33233));   // the containers ask browser mode alone
  EXPECT_FALSE(grayedInMenu(33224));
  EXPECT_FALSE(grayedInMenu(33485));
  EXPECT_TRUE(grayedInMenu(33300));    // a service wizard needs a layer
  EXPECT_TRUE(grayedInMenu(33303));    // "Job..." does nothing
  manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
  statesAgree("the ECU variant current");
  EXPECT_FALSE(grayedInMenu(33300));
  EXPECT_TRUE(grayedInMenu(33301));    // copying needs a current service
  doc->m_browserMode = true;
  statesAgree("browser mode");
  for (UINT id : {33233u, 33510u, 33221u, 33212u, 33215u, 33230u, 33515u, 33523u, 33242u, 33246u, 33241u, 33244u,
                  33245u, 33224u, 33485u})
    EXPECT_TRUE(grayedInMenu(id)) << "browser mode, " << id;
  doc->m_browserMode = false;
}


// In the ECU-View the same popup enables what the ECU-View frame handles (a service, the error
// memory, an ECU variant) and greys what only the Expert-View frame does.
TEST_F(Shell, TheEcuViewsInsertEnablesWhatItsFrameHandles) {
  ASSERT_TRUE(start());
  makeEcuDatabaseWithService(path("db/ecu.qyd"));
  setShowSwitchDlgAlways(0);
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/ecu.qyd")), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(5);
  ASSERT_NE(doc->getEcuViewFrame(), nullptr);
  DbManager* manager = doc->getDbManager();
  manager->setCurrentDiagLayer(
      OmxDiagLayerPtr(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object()));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_ECUVIEW));
  CMenu* insert = insertPopup(menu);
  ASSERT_NE(insert, nullptr);
  std::function<void(CMenu*)> update = [&](CMenu* m) {
    frame()->OnInitMenuPopupUpdate(m);
    for (UINT i = 0; i < m->GetMenuItemCount(); ++i)
      if (CMenu* sub = m->GetSubMenu(static_cast<int>(i))) update(sub);
  };
  update(insert);
  auto enabled = [&](UINT id) { return (insert->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
  for (UINT id : {33300u, 33468u, 33299u}) EXPECT_TRUE(enabled(id)) << id;
  for (UINT id : {33233u, 33221u, 33242u, 33224u, 33485u, 33464u}) EXPECT_FALSE(enabled(id)) << id;
}

}  // namespace
}  // namespace shelltest
