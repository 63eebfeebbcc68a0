// New in the grids of the flash pages, as the grid's context menu gives it, with the Data
// Navigator in each state: the new row's notices may show another page in the property pane while
// the command still runs in the old one, and the program lives on.
#include <malloc.h>

#include <functional>

#include "document/resources/commands.h"
#include "expertview/ExpertViewFrame.h"
#include "lists/EditListControl.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "platform/mfc/afxprompt.h"
#include "shell_fixture.h"
#include "tests/support/import_testdata.h"

namespace shelltest {
namespace {

using kelmot::test::pump;

uint32_t objectsBelow(ODBObject* o) {
    uint32_t n = 1;
    for (uint32_t list = 0; list < o->getListCount(); ++list)
        for (uint32_t i = 0; i < o->getChildCount(list); ++i) n += objectsBelow(ODBObjectPtr(o->getChild(list, i)).get());
    return n;
}

// The grids of a page (its panels' too) and its first tab control, in window order.
void gridsIn(CWnd* parent, std::vector<CEditListControl*>& grids, CTabCtrl*& tabs) {
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* grid = dynamic_cast<CEditListControl*>(child)) grids.push_back(grid);
        else if (auto* t = dynamic_cast<CTabCtrl*>(child); t && !tabs) tabs = t;
        else gridsIn(child, grids, tabs);
    }
}

// A grid's New may ask for a target (a reference grid): each such question is cancelled.
struct QuestionsCancelled {
    QuestionsCancelled() { AfxSetUnexpectedPromptHandler([](const AfxPromptRequest&) {}); }
    ~QuestionsCancelled() {
        AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) {
            ADD_FAILURE() << "unexpected prompt: " << kelmot::test::utf8(r.text.IsEmpty() ? r.className : r.text);
        });
    }
};

// Freed memory is overwritten at once, so that a page used after its deletion fails at once.
struct FreedMemoryScrambled {
    FreedMemoryScrambled() { mallopt(M_PERTURB, 0xA5); }
    ~FreedMemoryScrambled() { mallopt(M_PERTURB, 0); }
};

enum class NavigatorState { SelectedCollapsed, SelectedExpanded, SelectionElsewhere };

class GridNew : public ShellWithDocument {
protected:
    CExpertViewFrame* evFrame() const { return dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()); }
    CEmptyDialog* pane() const { return dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane()); }
    CItemTree* tree() const { return evFrame()->itemTree(); }

    // The element's page in the property pane, the Data Navigator in that state.
    CDialog* showPage(ODBObject* element, NavigatorState state) {
        CTreeCtrl& t = tree()->GetTreeCtrl();
        HTREEITEM item = tree()->itemOfObject(element);
        if (!item) return nullptr;
        if (state == NavigatorState::SelectionElsewhere) {
            tree()->focusAndSelect(t.GetParentItem(item));
            pump();
            manager->selectElement(element, true);
        } else {
            std::function<void(HTREEITEM)> expand = [&](HTREEITEM i) {
                t.Expand(i, state == NavigatorState::SelectedExpanded ? TVE_EXPAND : TVE_COLLAPSE);
                for (HTREEITEM c = t.GetChildItem(i); c; c = t.GetNextSiblingItem(c)) expand(c);
            };
            expand(item);
            tree()->focusAndSelect(item);
        }
        pump(5);
        return pane()->getCurrentDialog();
    }
};

TEST_F(GridNew, NewInEveryGridOfTheFlashPagesEndsInALivingProgramInEveryNavigatorState) {
    openDocument();
    ODB* db = manager->getDatabase();
    if (!kelmot::test::importTestFile(db, "odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "flash.odx-f is absent";
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    ASSERT_GT(root->getFlashsCount(), 0u);
    OmxFlashPtr flash = root->getFlashs(0);
    ASSERT_GT(flash->getEcuMemsCount(), 0u);
    ASSERT_GT(flash->getEcuMemConnectorsCount(), 0u);
    ASSERT_TRUE(evFrame() && pane());
    manager->setCurrentLocation(flash.object());
    pump(5);

    // The ECU-MEM copied and pasted in the Data Navigator.
    ASSERT_TRUE(showPage(flash->getEcuMems(0).object(), NavigatorState::SelectedCollapsed));
    evFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
    pump();
    evFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_PASTE, 0), 0);
    pump(5);
    ASSERT_EQ(flash->getEcuMemsCount(), 2u) << "the pasted copy";

    std::vector<ODBObjectPtr> elements;
    for (uint32_t i = 0; i < flash->getEcuMemsCount(); ++i) elements.emplace_back(flash->getEcuMems(i).object());
    for (uint32_t i = 0; i < flash->getEcuMemConnectorsCount(); ++i) elements.emplace_back(flash->getEcuMemConnectors(i).object());

    QuestionsCancelled cancelled;
    FreedMemoryScrambled scrambled;
    int commands = 0;
    uint32_t grown = 0;
    for (NavigatorState state : {NavigatorState::SelectedCollapsed, NavigatorState::SelectedExpanded, NavigatorState::SelectionElsewhere}) {
        for (const ODBObjectPtr& element : elements) {
            SCOPED_TRACE(kelmot::test::utf8(CString(element->getPath())) + " navigator state " + std::to_string(static_cast<int>(state)));
            CDialog* page = showPage(element.get(), state);
            ASSERT_TRUE(page && page->GetSafeHwnd());
            std::vector<CEditListControl*> grids;
            CTabCtrl* tabs = nullptr;
            gridsIn(page, grids, tabs);
            const int tabCount = tabs ? tabs->GetItemCount() : 1;
            for (int tab = 0; tab < tabCount; ++tab) {
                for (size_t g = 0;; ++g) {
                    // Each New may have replaced the page: the element's page again, on this tab.
                    page = showPage(element.get(), state);
                    ASSERT_TRUE(page && page->GetSafeHwnd());
                    grids.clear();
                    tabs = nullptr;
                    gridsIn(page, grids, tabs);
                    if (tabs && tabs->GetCurSel() != tab) {
                        CRect r;
                        tabs->GetItemRect(tab, &r);
                        kelmot::test::click(tabs, r.CenterPoint().x, r.CenterPoint().y);
                        pump();
                    }
                    std::vector<CEditListControl*> shown;
                    for (CEditListControl* grid : grids)
                        if (grid->IsWindowVisible() && grid->IsWindowEnabled()) shown.push_back(grid);
                    if (g >= shown.size()) break;
                    const uint32_t before = objectsBelow(element.get());
                    shown[g]->SetFocus();
                    shown[g]->SendMessage(WM_COMMAND, MAKEWPARAM(ID_LIST_NEW, 0), 0);
                    ++commands;
                    // Back in the message loop: a page replaced meanwhile goes now.
                    for (int turn = 0; turn < 50 && pane()->pendingDeletions(); ++turn) pump(10);
                    EXPECT_EQ(pane()->pendingDeletions(), 0u);
                    CDialog* now = pane()->getCurrentDialog();
                    ASSERT_TRUE(now && now->GetSafeHwnd()) << "tab " << tab << " grid " << g;
                    if (objectsBelow(element.get()) > before) ++grown;
                }
            }
        }
    }
    EXPECT_GT(commands, 20);
    // The grids of the memories make a row each time; some reference grids ask first and are cancelled.
    EXPECT_GT(grown, 12u);
    EXPECT_FALSE(db->hasPendingChanges()) << "every New is a step of its own";
}

}  // namespace
}  // namespace shelltest
