// The audience panel on a scratch database: the mode keeping the references' order, New and
// Delete by the focused list, read-only panels, the list's cells; the audiences of a real PDX.
#include <algorithm>
#include <filesystem>

#include "appconfig/settings.h"
#include "panel_fixture.h"
#include "panels/AudienceDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/audience_resource.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/list_rows.h"

using namespace panelstest;

namespace {

// Adds a service as the owner of the audience and four additional audiences AA1 to AA4, each with
// a long name for the list's second column. Tests show one panel at a time in the host's frame,
// act on it through its controls or the manager's commands, and read the result from the model
// with refs().
struct AudiencePanel : PanelHost {
  OmxDiagServicePtr owner;
  std::vector<OmxAdditionalAudiencePtr> audiences;

  void SetUp() override {
    PanelHost::SetUp();
    owner = OmxDiagServicePtr(OmxDiagLayerPtr(variant.object())->appendDiagComms(14));
    owner->setShortName(u"S");
    for (const char16_t* n : {u"AA1", u"AA2", u"AA3", u"AA4"}) {
      OmxAdditionalAudiencePtr a = variant->appendAdditionalAudiences();
      a->setShortName(n);
      a->setOdxId((std::u16string(n) + u".id").c_str());
      a->getOrCreateLongName()->setContent((std::u16string(u"Long ") + n).c_str());
      audiences.push_back(a);
    }
    commit();
    // The host is shown because a child window counts as visible only while its parents are, and
    // the tests check IsWindowVisible on the panel's controls.
    kelmot::test::showActive(&host);
  }
  void TearDown() override {
    // The selector set by a test captures that test's locals by reference, so it must not stay
    // installed after the test.
    panelSelectors().selectAdditionalAudiences = nullptr;
    manager.setEditBlocked(false);
    owner = OmxDiagServicePtr();
    audiences.clear();
    // The cell test ends with authoring set to 2; the setting is put back to 0 for whatever runs
    // next.
    setAuthoring(0);
    PanelHost::TearDown();
  }
  void commit() { db()->commit(true); }
  uint32_t undoSteps() { return db()->getUndoCount(); }

  // A new panel on the audience in the host's frame (the one before it goes).
  CAudienceDialog* audiencePanel(ODBObject* audience, bool readOnly) {
    if (CSubDialog* old = host.frame.getSubDialog()) {
      // The frame lets go of the old panel before it is destroyed, so it never holds a pointer to
      // a deleted dialog.
      host.frame.subDialog = nullptr;
      old->DestroyWindow();
      delete old;
    }
    auto* panel = new CAudienceDialog(audience, readOnly);
    host.frame.createSubDialog(panel, IDD_AUDIENCE, readOnly);
    kelmot::test::pump(5);
    return panel;
  }
  OmxAudiencePtr audienceWith(std::initializer_list<int> enabled, std::initializer_list<int> disabled) {
    // Adds to the audience the service already has, if there is one; only after removeAudience
    // does it start empty.
    OmxAudiencePtr a = owner->getOrCreateAudience();
    for (int i : enabled) a->addEnabledAudienceRefs(audiences[i].object());
    for (int i : disabled) a->addDisabledAudienceRefs(audiences[i].object());
    commit();
    return a;
  }
  static void chooseMode(CAudienceDialog* panel, int kind) {
    panel->m_mode.SetCurSel(kind);
    // A selection made by code sends no notification, so the panel gets the CBN_SELCHANGE that a
    // user's choice would have caused.
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUDIENCE_KIND, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(panel->m_mode.GetSafeHwnd()));
  }
  // The references in stored order as one string, enabled ones with "+" and then disabled ones
  // with "-", so that a comparison covers kind, order and duplicates at once.
  static std::string refs(const OmxAudiencePtr& a) {
    std::string s;
    for (uint32_t i = 0; i < a->getEnabledAudienceRefsCount(); ++i)
      s += "+" + u8(CString(a->getEnabledAudienceRefsTarget(i)->getShortName().c_str()));
    for (uint32_t i = 0; i < a->getDisabledAudienceRefsCount(); ++i)
      s += "-" + u8(CString(a->getDisabledAudienceRefsTarget(i)->getShortName().c_str()));
    return s;
  }
  static std::vector<std::string> column(CEditListControl& list, int c) { return kelmot::test::listColumn(list, c); }
  static std::vector<std::string> selectRows(CEditListControl& list, int first, int count) {
    return kelmot::test::selectListRows(list, first, count);
  }
  // Used where only the set of rows matters, so a test does not depend on how the list sorts them;
  // the order of the references is checked with refs().
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

}  // namespace

// The references go to the disabled kind and back again. Their order must survive both moves,
// while the list shows the same three names in either mode.
TEST_F(AudiencePanel, ModeMovesEveryReferenceInOrder) {
  OmxAudiencePtr a = audienceWith({0, 1, 2}, {});
  CAudienceDialog* panel = audiencePanel(a.object(), false);
  ASSERT_EQ(panel->m_mode.kind(), 0);
  EXPECT_EQ(sorted(column(panel->m_audiences, 0)), (std::vector<std::string>{"AA1", "AA2", "AA3"}));
  chooseMode(panel, 1);
  EXPECT_EQ(refs(a), "-AA1-AA2-AA3");
  EXPECT_EQ(sorted(column(panel->m_audiences, 0)), (std::vector<std::string>{"AA1", "AA2", "AA3"}));
  chooseMode(panel, 0);
  EXPECT_EQ(refs(a), "+AA1+AA2+AA3");
  kelmot::test::captureWindow(&host, "audience_panel.png");
}

TEST_F(AudiencePanel, NewAndDeleteChangeOnlyTheReferencesOfTheMode) {
  // Imported with both kinds: only the enabled ones are listed and changed.
  OmxAudiencePtr a = audienceWith({0, 1, 2}, {3});
  CAudienceDialog* panel = audiencePanel(a.object(), false);
  ASSERT_EQ(panel->m_mode.kind(), 0);
  // The names of the selected rows are kept because the list's order need not be that of the
  // references.
  const std::vector<std::string> gone = selectRows(panel->m_audiences, 1, 2);
  manager.notifyDeleteCommand();
  std::string kept = "+AA1+AA2+AA3";
  // Cuts each deleted name together with its plus sign, hence the size plus one: with AA2 and AA3
  // gone, "+AA1+AA2+AA3" becomes "+AA1".
  for (const std::string& g : gone) kept.erase(kept.find("+" + g), g.size() + 1);
  EXPECT_EQ(refs(a), kept + "-AA4");
  EXPECT_EQ(panel->m_audiences.GetItemCount(), 1);
  // Delete took away references only; the variant still has its four additional audiences.
  EXPECT_EQ(variant->getAdditionalAudiencesCount(), 4u);

  int asked = 0;
  // Takes the place of the user's selection: it counts the calls, checks that it is handed an
  // audience, and answers with AA4.
  panelSelectors().selectAdditionalAudiences = [&](ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager*) {
    ++asked;
    EXPECT_TRUE(OmxAudiencePtr(audience));
    target = audiences[3];
    return true;
  };
  // New asks only with the list focused, and adds to the enabled kind the panel shows.
  panel->m_mode.SetFocus();
  // The focus is on the mode combo here, so the command must not even ask for an audience.
  manager.notifyNewCommand();
  EXPECT_EQ(asked, 0);
  panel->m_audiences.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(asked, 1);
  // AA4 is now referred to by both kinds: the new enabled reference is added and the disabled one
  // from the import stays as it was.
  EXPECT_EQ(refs(a), kept + "+AA4-AA4");
  EXPECT_EQ(panel->m_audiences.GetItemCount(), 2);

  // In mode "Disable Audience" an empty audience's new reference goes to the disabled ones.
  owner->removeAudience();
  OmxAudiencePtr empty = audienceWith({}, {});
  CAudienceDialog* second = audiencePanel(empty.object(), false);
  EXPECT_EQ(second->m_mode.kind(), 0);
  // There is no reference to move here, so the audience itself cannot show the new mode; the panel
  // has to keep the choice until New uses it.
  chooseMode(second, 1);
  second->m_audiences.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(refs(empty), "-AA4");
}

TEST_F(AudiencePanel, ReadOnlyPanelsChangeNothing) {
  OmxAudiencePtr a = audienceWith({0, 1}, {});
  // The selector would deliver AA4 at once, so a New command that got through would show up as a
  // fourth name in refs().
  panelSelectors().selectAdditionalAudiences = [&](ODBObject*, OmxAdditionalAudiencePtr& target, DbManager*) {
    target = audiences[3];
    return true;
  };
  struct Case { const char* name; bool readOnly, blocked; };
  // The same refusals are expected whether the panel was opened read-only or the whole database is
  // blocked for edits.
  for (const Case& c : {Case{"read-only panel", true, false}, Case{"edit-blocked database", false, true}}) {
    SCOPED_TRACE(c.name);
    manager.setEditBlocked(c.blocked);
    // Counted before the panel is built, so a write made while it opens would fail the test too.
    const uint32_t steps = undoSteps();
    CAudienceDialog* panel = audiencePanel(a.object(), c.readOnly);
    EXPECT_FALSE(panel->m_mode.IsWindowEnabled());
    EXPECT_FALSE(panel->m_supplier.IsWindowEnabled());
    for (bool isNew : {true, false}) {
      // Two rows are selected before each command, so that Delete has something it could remove.
      selectRows(panel->m_audiences, 0, 2);
      isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
    }
    chooseMode(panel, 1);
    EXPECT_EQ(refs(a), "+AA1+AA2");
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(db()->hasPendingChanges());
  }
}

TEST_F(AudiencePanel, CellsColumnsAndListOnly) {
  OmxAudiencePtr a = audienceWith({0}, {});
  // Gives AA1 a description, the object that column 3 is expected to lead to.
  audiences[0]->getOrCreateDescription()->setContent(u"<p>d</p>");
  commit();
  for (int authoring : {0, 2}) {
    SCOPED_TRACE(authoring);
    setAuthoring(authoring);
    CAudienceDialog* panel = audiencePanel(a.object(), false);
    CEditListControl& list = panel->m_audiences;
    ODBObject* row = audiences[0].object();
    EXPECT_EQ(list.getCellObject(row, 0).get(), row);
    // Columns 1 and 2 both lead to the long name object, while column 0 leads to the audience
    // itself and column 3 to its description.
    EXPECT_EQ(list.getCellObject(row, 1).get(), audiences[0]->getLongName().object());
    EXPECT_EQ(list.getCellObject(row, 2).get(), audiences[0]->getLongName().object());
    EXPECT_EQ(list.getCellObject(row, 3).get(), audiences[0]->getDescription().object());
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"Long AA1"}));
    // Column 2 has to have width zero exactly when authoring is 2; with 0 it must have some width.
    EXPECT_EQ(list.GetColumnWidth(2) == 0, authoring == 2);
    // In this form the list stays and the mode, the group and the check for aftermarket are
    // hidden.
    panel->showAdditionalAudiencesOnly();
    EXPECT_FALSE(panel->m_mode.IsWindowVisible());
    EXPECT_FALSE(panel->GetDlgItem(IDC_AUDIENCE_GROUP)->IsWindowVisible());
    EXPECT_FALSE(panel->m_aftermarket.IsWindowVisible());
    EXPECT_TRUE(list.IsWindowVisible());
  }
}

namespace {

// Every object of a class below the holder, depth first.
void collectOfClass(ODBObject* holder, DbObjectClass cls, std::vector<ODBObjectPtr>& out) {
  // Ends the descent at an empty child slot as well as at a null holder passed in.
  if (!holder) return;
  // A match does not end the search: the objects below it are visited too.
  if (holder->getClassId() == cls) out.emplace_back(holder);
  for (uint32_t l = 0; l < holder->getListCount(); ++l)
    for (uint32_t i = 0; i < holder->getChildCount(l); ++i) collectOfClass(holder->getChild(l, i), cls, out);
}

}  // namespace

TEST_F(AudiencePanel, TheAudiencesOfARealPdx) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
  if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  ASSERT_NE(importPDXToDatabase(db(), file.u16string().c_str(), nullptr), kPdxImportFailed);
  // The imported data is committed first, so a pending change found later can only come from
  // showing a panel.
  commit();
  // The mode follows the kind of references the services' audiences hold; showing writes nothing.
  std::vector<ODBObjectPtr> found;
  for (uint32_t c = 0; c < manager.getDatabaseRoot()->getDiagLayerContainersCount(); ++c)
    collectOfClass(manager.getDatabaseRoot()->getDiagLayerContainers(c).get(), eOmxClass_Audience, found);
  bool enabledSeen = false, disabledSeen = false;
  for (const ODBObjectPtr& o : found) {
    OmxAudiencePtr a(o.get());
    const uint32_t enabled = a->getEnabledAudienceRefsCount(), disabled = a->getDisabledAudienceRefsCount();
    // Takes the first audience with exactly two enabled references and the first with one disabled
    // and no enabled reference; the others are passed over.
    if ((enabled == 2 && !enabledSeen) || (disabled == 1 && enabled == 0 && !disabledSeen)) {
      SCOPED_TRACE(u8(CString(o->getPath())));
      CAudienceDialog* panel = audiencePanel(o.get(), false);
      std::vector<std::string> expected;
      // Enabled references win where there are any, which is the same rule the panel's mode
      // follows.
      for (uint32_t i = 0; i < (enabled ? enabled : disabled); ++i)
        expected.push_back(u8(CString((enabled ? a->getEnabledAudienceRefsTarget(i) : a->getDisabledAudienceRefsTarget(i))->getShortName().c_str())));
      EXPECT_EQ(panel->m_mode.kind(), enabled ? 0 : 1);
      EXPECT_EQ(sorted(column(panel->m_audiences, 0)), sorted(expected));
      if (enabled) {
        EXPECT_EQ(sorted(column(panel->m_audiences, 1)), (std::vector<std::string>{"Anyone", "Attentive Admirer"}));
        kelmot::test::captureWindow(&host, "audience_panel_somersault.png");
      }
      (enabled ? enabledSeen : disabledSeen) = true;
      EXPECT_FALSE(db()->hasPendingChanges());
    }
  }
  // Without these two checks the test would pass even if no audience had matched and no panel had
  // been opened.
  EXPECT_TRUE(enabledSeen);
  EXPECT_TRUE(disabledSeen);
}
