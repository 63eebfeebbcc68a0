// The undo and redo keys as the author presses them: every press reaches the document's Undo or
// Redo, whichever window of either view has the focus.
#include <QApplication>

#include <fstream>
#include <functional>
#include <sstream>

#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "expertview/ExpertViewFrame.h"
#include "lists/EditListControl.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/odx/odx_export.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using kelmot::test::pump;

// The first window below parent that the test takes.
CWnd* firstBelow(CWnd* parent, const std::function<bool(CWnd*)>& takes) {
    // Depth-first search in window order: a child is tested before its own children, and its whole
    // subtree before its next sibling. A null parent gives no first child, so the result is null
    // and callers can pass on a missing page unchecked.
    for (CWnd* child = parent ? parent->GetWindow(GW_CHILD) : nullptr; child; child = child->GetWindow(GW_HWNDNEXT)) {
        // A hidden or disabled window is skipped together with everything below it, so a control
        // on a tab page that is not showing counts as absent. gridOf relies on this when it goes
        // through the tabs.
        if (!child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
        if (takes(child)) return child;
        if (CWnd* below = firstBelow(child, takes)) return below;
    }
    return nullptr;
}

// The cast comes first, so the style is read only from an edit control; ES_READONLY means
// something only there.
bool isField(CWnd* w) { return dynamic_cast<CEdit*>(w) && !(w->GetStyle() & ES_READONLY); }
bool isGrid(CWnd* w) { return dynamic_cast<CEditListControl*>(w) != nullptr; }

// A grid of the page, on the first of its tabs that shows one.
CWnd* gridOf(CWnd* page) {
    // A grid already showing is returned without a click, so repeated calls during the key presses
    // leave the chosen tab alone.
    if (CWnd* grid = firstBelow(page, isGrid)) return grid;
    // Null when the page has no visible tab control; the loop condition tests for that, and the
    // function then returns null.
    auto* tabs = dynamic_cast<CTabCtrl*>(firstBelow(page, [](CWnd* w) { return dynamic_cast<CTabCtrl*>(w) != nullptr; }));
    for (int tab = 0; tabs && tab < tabs->GetItemCount(); ++tab) {
        CRect r;
        tabs->GetItemRect(tab, &r);
        // A click takes the way an author's does. Selecting the tab by SetCurSel would not send
        // the TCN_SELCHANGE notification on which pages usually swap their content.
        kelmot::test::click(tabs, r.CenterPoint().x, r.CenterPoint().y);
        pump();
        // The search starts again at the page rather than at the tab control, so it finds the grid
        // whichever of the two is its parent.
        if (CWnd* grid = firstBelow(page, isGrid)) return grid;
    }
    return nullptr;
}

// Drives one open document through its database and its two views. The accessors dereference doc
// or manager without a check, so openEcuDatabase, or a test that sets both itself, has to come
// first.
class UndoKeys : public Shell {
protected:
    CKelEdiXDoc* doc = nullptr;
    DbManager* manager = nullptr;

    ODB* db() const { return manager->getDatabase(); }
    // Looked up from the root at each call instead of being kept, so it follows the model through
    // deletes and undos. It needs the first container to hold a base variant.
    OmxDiagLayerPtr base() const {
        return OmxDiagLayerPtr(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object());
    }
    // Kelmot started on a database of one ECU with a service, its document open.
    void openEcuDatabase() {
        // A failed ASSERT leaves just this function, with doc or manager possibly still null.
        // Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(start());
        makeEcuDatabaseWithService(path("db/ecu.qyd"));
        setShowSwitchDlgAlways(0);
        doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/ecu.qyd")), false));
        ASSERT_NE(doc, nullptr);
        pump();
        manager = doc->getDbManager();
    }
    CExpertViewFrame* expert() const { return dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()); }
    // Null as long as the ECU-View has not been opened; the focus test uses that to decide whether
    // to send ID_SWITCH_VIEW.
    CEcuViewChildFrame* ecu() const { return dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame()); }
    CWnd* expertPage() const {
        auto* pane = expert() ? dynamic_cast<CEmptyDialog*>(expert()->propertyPane()) : nullptr;
        return pane ? pane->getCurrentDialog() : nullptr;
    }
    CWnd* ecuPage() const { return ecu() && ecu()->pageHost() ? ecu()->pageHost()->getPage() : nullptr; }

    // The whole container as ODX text.
    std::string modelText() {
        const QString out = path("model.odx");
        // All snapshots share one file name. With the old file gone, a failed export reads as
        // empty text instead of passing off the previous snapshot as the current one.
        QFile::remove(out);
        ExportData data;
        data.entries.emplace_back(manager->getDatabaseRoot()->getDiagLayerContainers(0).object(),
                                  std::u16string_view(cs(out).GetString()));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_TRUE(startODXExport(db(), data, nullptr));
        std::ifstream in(out.toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The key pressed with the focus in the target (none left: wherever the focus is now).
    void press(CWnd* target, int key) {
        kelmot::test::showActive(frame());
        if (target) target->SetFocus();
        pump();
        // The focus is read again after the messages have run, since a target may hand it on to
        // one of its children. The key goes to the window that really holds it, or to the main
        // frame if none does.
        CWnd* focus = CWnd::GetFocus();
        kelmot::test::pressKey(focus ? focus : frame(), key, Qt::ControlModifier);
        pump();
    }

    // Edits of several kinds, each one step, each round other values.
    int round = 0;
    void makeEdits() {
        // The suffix is _A in the first round, _B in the second, and so on. The redos leave the
        // previous round's values in the model, so repeating them would make some edits change
        // nothing.
        const std::u16string n = u"_" + std::u16string(1, static_cast<char16_t>(u'A' + round++));
        OmxDiagLayerPtr layer = base();
        // The commit after each edit closes it as an undo step of its own; without it several
        // edits could be taken back by one key press.
        auto step = [&](const std::function<void()>& edit) {
            edit();
            db()->commit(true);
            pump();
        };
        step([&] { layer->getOrCreateLongName()->setContent(u"Brakes" + n); });
        // Needs a DTC DOP at index 0, which the test appends before its first round.
        step([&] { layer->getDiagDataDictionarySpec()->getDtcDops(0)->setShortName(u"DTCS" + n); });
        step([&] { OmxDiagServicePtr(static_cast<OmxDiagService*>(layer->getDiagComms(0).get()))->setShortName(u"S_READ" + n); });
        step([&] { layer->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()->setShortName(u"DOP" + n); });
        // The append just before guarantees an element at index 0. If others were there already,
        // the oldest goes and the new one stays, so both an insertion and a removal have to be
        // undone.
        step([&] { orvadb::removeObject(layer->getDiagDataDictionarySpec()->getDataObjectProps(0).object()); });
        // The long name is written a second time, so the order of steps shows: in the first round
        // one undo must give Brakes_A, and only the sixth the name from before the round.
        step([&] { layer->getOrCreateLongName()->setContent(u"Brakes and more" + n); });
    }
};

TEST_F(UndoKeys, EveryPressReachesTheDocumentWhereverTheFocusIs) {
    ASSERT_NO_FATAL_FAILURE(openEcuDatabase());
    ASSERT_TRUE(expert());
    // Serves the grid target, whose page it is, and makeEdits, which renames it. It is committed
    // before the first undo count is taken, so the presses do not reach back to it.
    OmxDtcDopPtr dtcDop = base()->getOrCreateDiagDataDictionarySpec()->appendDtcDops();
    dtcDop->setShortName(u"DTCS");
    db()->commit(true);
    manager->setCurrentLocation(base().object());
    pump(5);

    // Each Expert-View target with the page of an element that shows it; the ECU-View's with the ECU's page.
    ODBObject* service = base()->getDiagComms(0).get();
    // The window is a function so that it is looked up anew for each press; an undo may rebuild
    // the page and leave a stored pointer stale. A null element marks an ECU-View target.
    struct Target {
        const char* what;
        ODBObject* element;
        std::function<CWnd*()> window;
    };
    // The order matters: the ECU-View is opened at the first entry with a null element, and the
    // loop never switches back, so the Expert-View entries have to come first.
    const std::vector<Target> targets = {
        {"Category Navigator", service, [&] { return static_cast<CWnd*>(expert()->locationTree()); }},
        {"Data Navigator", service, [&] { return static_cast<CWnd*>(expert()->itemTree()); }},
        {"property pane", service, [&] { return expert()->propertyPane(); }},
        {"field of a page", service, [&] { return firstBelow(expertPage(), isField); }},
        {"grid of a page", dtcDop.object(), [&] { return gridOf(expertPage()); }},
        {"ECU-View tree", nullptr, [&] { return static_cast<CWnd*>(ecu()->tree()); }},
        {"ECU-View page", nullptr, [&] { return ecuPage(); }},
        {"field of an ECU-View page", nullptr, [&] { return firstBelow(ecuPage(), isField); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        if (target.element) {
            manager->selectElement(target.element, true);
            pump(5);
        } else if (!ecu()) {
            frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
            pump(5);
            ASSERT_TRUE(ecu());
            CTreeCtrl& tree = ecu()->tree()->GetTreeCtrl();
            tree.SelectItem(tree.GetRootItem());
            pump(5);
        }
        // Without this check press() would take a null target to mean the current focus, and the
        // round could pass without testing the named window.
        ASSERT_TRUE(target.window()) << "no such window";
        const std::string before = modelText();
        const uint32_t first = db()->getUndoCount();
        makeEdits();
        const std::string after = modelText();
        // If the edits had changed nothing, the comparisons after the undos and redos would hold
        // even with no key arriving.
        ASSERT_NE(before, after);
        // The number of presses comes from the database, not from the number of edits: a count of
        // 3 before and 9 after gives 6 presses each way.
        const uint32_t steps = db()->getUndoCount() - first;
        for (uint32_t i = 0; i < steps; ++i) press(target.window(), Qt::Key_Z);
        EXPECT_EQ(modelText(), before) << "after the undos";
        EXPECT_TRUE(commandEnabled(ID_EDIT_REDO_));
        for (uint32_t i = 0; i < steps; ++i) press(target.window(), Qt::Key_Y);
        EXPECT_EQ(modelText(), after) << "after the redos";
        // Equal text alone would not show a step left over; a disabled Redo shows that the presses
        // used up the whole redo stack.
        EXPECT_FALSE(commandEnabled(ID_EDIT_REDO_)) << "Redo is left with nothing to redo";
        EXPECT_TRUE(commandEnabled(ID_EDIT_UNDO_));
    }
}

// Alt+2, the key its menu entry names, gives the ECU-View's page pane the focus from the tree.
TEST_F(UndoKeys, AltTwoTakesTheFocusFromTheEcuViewTreeToItsPage) {
    ASSERT_NO_FATAL_FAILURE(openEcuDatabase());
    frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
    pump(5);
    ASSERT_TRUE(ecu() && ecu()->pageHost());
    CTreeCtrl& tree = ecu()->tree()->GetTreeCtrl();
    tree.SelectItem(tree.GetRootItem());
    pump(5);
    kelmot::test::showActive(frame());
    tree.SetFocus();
    pump();
    // Makes sure the focus starts in the tree, otherwise it might already be in the page and the
    // key would prove nothing. Handles are compared because MFC can return different CWnd objects
    // for one window.
    ASSERT_TRUE(CWnd::GetFocus() && CWnd::GetFocus()->GetSafeHwnd() == tree.GetSafeHwnd());
    kelmot::test::pressKey(CWnd::GetFocus(), Qt::Key_2, Qt::AltModifier);
    pump();
    CWnd* focus = CWnd::GetFocus();
    bool inPage = false;
    // Climbs from the focused window through its parents, so the page host itself or any control
    // inside it counts. With no focus at all the result stays false.
    for (CWnd* w = focus; w && !inPage; w = w->GetParent()) inPage = w == ecu()->pageHost();
    EXPECT_TRUE(inPage);
}

TEST_F(UndoKeys, UndoAndRedoActOnTheActiveDocumentAndKeepItActive) {
    ASSERT_TRUE(start());
    setShowSwitchDlgAlways(0);
    makeEcuDatabaseWithService(path("db/one.qyd"));
    makeEcuDatabaseWithService(path("db/two.qyd"));
    auto* one = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/one.qyd")), false));
    // Opened last, so it is the one expected to be active; the other document is there to show up
    // any command that goes astray.
    auto* two = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/two.qyd")), false));
    ASSERT_TRUE(one && two);
    pump(5);
    auto activeDoc = [&] {
        CMDIChildWnd* child = frame()->MDIGetActive();
        return child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
    };
    ASSERT_EQ(activeDoc(), two);
    // Both members are set together, since expert() goes by doc while db() and base() go by
    // manager.
    doc = two;
    manager = two->getDbManager();
    // Unlike press(), this neither activates the main window nor sets a focus, so the key lands
    // wherever the step before left things.
    auto key = [&](int k, int mods) {
        CWnd* focus = CWnd::GetFocus();
        kelmot::test::pressKey(focus ? focus : frame(), k, mods);
        pump(5);
    };
    // The Edit menu's pop-up takes the activation from the main window and gives it back.
    auto editMenu = [&](UINT command) {
        QApplication::setActiveWindow(nullptr);
        pump();
        kelmot::test::showActive(frame());
        pump();
        frame()->SendMessage(WM_COMMAND, command);
        pump(5);
    };
    auto baseVariants = [&] { return manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariantsCount(); };

    // The base variant deleted from the Category Navigator's menu, then the check.
    kelmot::test::showActive(frame());
    manager->setCurrentLocation(base().object());
    pump(5);
    expert()->locationTree()->SetFocus();
    {
        kelmot::test::PromptScript script;
        // SendMessage returns only after the command has been handled, question included, so the
        // answer has to be scripted before the command goes out.
        script.messageBox(u"Do you really want to delete the selected item?", IDYES);
        frame()->SendMessage(WM_COMMAND, 32780);
        pump(5);
    }
    ASSERT_EQ(baseVariants(), 0u);
    key(Qt::Key_F7, 0);
    // Tested on its own, so that a change of document caused by the check is not blamed on the
    // Undo that follows.
    ASSERT_EQ(activeDoc(), two) << "after the check";

    editMenu(ID_EDIT_UNDO_);
    EXPECT_EQ(baseVariants(), 1u);
    EXPECT_EQ(activeDoc(), two) << "after Edit > Undo";
    editMenu(ID_EDIT_REDO_);
    EXPECT_EQ(baseVariants(), 0u);
    EXPECT_EQ(activeDoc(), two) << "after Edit > Redo";
    editMenu(ID_EDIT_UNDO_);
    ASSERT_EQ(baseVariants(), 1u);
    // The variant count has gone 0, 1, 0, 1 by now, and the document must still be active because
    // Ctrl+S is sent without choosing one.
    ASSERT_EQ(activeDoc(), two) << "after the second Undo";

    // Ctrl+S writes the database that was changed; the other one stays as it was.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(db()->isModified());
    EXPECT_FALSE(one->getDbManager()->getDatabase()->isModified());
    EXPECT_EQ(activeDoc(), two);
}

// New data on a category of the Data Navigator, a name typed into the new element's page and
// Tab, the focus back in the navigator: Ctrl+Z takes back the name, the next one the element,
// and Ctrl+Y brings both back in turn.
TEST_F(UndoKeys, ANewElementAndTheNameTypedIntoItsPageAreTwoSteps) {
    ASSERT_NO_FATAL_FAILURE(openEcuDatabase());
    ASSERT_TRUE(expert());
    manager->setCurrentLocation(base().object());
    pump(5);
    CTreeCtrl& tree = expert()->itemTree()->GetTreeCtrl();
    // Joins the short names in list order, each closed by a semicolon, so one comparison covers
    // number, order and spelling of the elements.
    auto namesOf = [&](const char* member) {
        std::string out;
        ODBObject* spec = base()->getOrCreateDiagDataDictionarySpec().object();
        const orvadb::MemberMeta* m = spec->getClassMeta()->member(member);
        for (uint32_t i = 0; i < orvadb::getItemCount(spec, m); ++i)
            out += kelmot::test::u8(CString(orvadb::getItem(spec, m, i)->getShortName())) + ";";
        return out;
    };
    const struct {
        const char* category;
        const char* member;
        const char* made;
    } rows[] = {
        {"Data object properties", "DataObjectProps", "DataObjectProp_1;"},
        {"Environment data descriptions", "EnvDataDescs", "EnvDataDesc_1;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        // A std::function, because the lambda calls itself and an auto variable cannot be used in
        // its own initializer. A leaf's null child ends the inner call at once.
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                if (tree.GetItemText(item) == CString(orvadb::fromUtf8(row.category))) return item;
                if (HTREEITEM below = find(tree.GetChildItem(item))) return below;
            }
            return nullptr;
        };
        HTREEITEM category = find(tree.GetRootItem());
        ASSERT_NE(category, nullptr);
        tree.SelectItem(category);
        pump(5);
        auto names = [&] { return namesOf(row.member); };
        const std::string before = names();
        frame()->SendMessage(WM_COMMAND, ID_NEW_DATA);
        pump(5);
        const std::string made = names();
        // The new element has to be the last one: an empty list becomes "DataObjectProp_1;" in the
        // first row.
        ASSERT_EQ(made, before + row.made);
        CWnd* field = firstBelow(expertPage(), isField);
        ASSERT_NE(field, nullptr);
        field->SetFocus();
        pump();
        // Selects the generated name so that the typing replaces it instead of adding to it. The
        // names are read after the Tab, once the field has lost the focus.
        kelmot::test::pressKey(field, Qt::Key_A, Qt::ControlModifier);
        kelmot::test::typeText(field, "Typed");
        kelmot::test::pressKey(field, Qt::Key_Tab, 0);
        pump();
        const std::string typed = names();
        ASSERT_EQ(typed, before + "Typed;");
        CWnd* navigator = expert()->itemTree();
        // From an empty list the first row goes "Typed;", "DataObjectProp_1;", empty,
        // "DataObjectProp_1;", "Typed;". Were creation and naming a single step, the first Ctrl+Z
        // would already empty the list and fail here.
        for (const auto& [key, expected] : std::vector<std::pair<int, std::string>>{
                 {Qt::Key_Z, made}, {Qt::Key_Z, before}, {Qt::Key_Y, made}, {Qt::Key_Y, typed}}) {
            press(navigator, key);
            EXPECT_EQ(names(), expected) << (key == Qt::Key_Z ? "Ctrl+Z" : "Ctrl+Y");
        }
    }
}

}  // namespace
}  // namespace shelltest
