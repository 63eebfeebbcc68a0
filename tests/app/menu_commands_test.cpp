// The frame's menus against the commands that handle them: every command of the database
// document has its entry with its text in both document menus, every entry reaches a handler
// once a database is open, and the document's command states reach the items.
#include <map>
#include <set>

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

// The menu texts of the document's import, export and check commands.
const struct {
  UINT id;
  const char16_t* text;
} kDocumentTexts[] = {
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

// Commands whose handlers belong to the Expert-View frame and the navigators, which come with
// their own work; until then their items stay disabled.
const std::set<UINT> kNavigatorCommands = {ID_NEW_DATA,    ID_OVERWRITE_DATA, ID_TOGGLE_ELIMINATION, ID_EDIT_FIND_,
                                           ID_GO_TO,       ID_GO_TO_ORIGIN,   ID_GO_BACK,            ID_GO_FORWARD,
                                           ID_HIDE_DLCS,   ID_EXPORT_WHOLE_PDX, ID_EDIT_CUT_};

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

}  // namespace
}  // namespace shelltest
