// A test Expert-View frame (navigator splitter with both trees beside the property pane) on a
// DbManager opened on a new file in a temporary folder, and the tree outline the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace navtest {

using kelmot::test::u8;

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        char tmpl[] = "/tmp/kelmot_nav_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

// The property pane's class; the fixture's frame creates it by dynamic creation.
CRuntimeClass* propertyPaneClass();

class TestExpertFrame : public CFrameWnd, public CChildFrame {
public:
    CSplitterWnd outer, navigators;
    CLocationTree* locations = nullptr;
    CItemTree* items = nullptr;
    CWnd* pane = nullptr;
    std::vector<std::string> commands;
    std::vector<std::string> history;

    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
        if (!outer.CreateStatic(this, 1, 2)) return FALSE;
        if (!navigators.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0))) return FALSE;
        if (!navigators.CreateView(0, 0, RUNTIME_CLASS(CLocationTree), CSize(250, 200), ctx)) return FALSE;
        if (!navigators.CreateView(1, 0, RUNTIME_CLASS(CItemTree), CSize(250, 300), ctx)) return FALSE;
        if (!outer.CreateView(0, 1, propertyPaneClass(), CSize(500, 500), ctx)) return FALSE;
        outer.PlacePane(&navigators, 0, 0);
        outer.SetColumnInfo(0, 250, 50);
        locations = static_cast<CLocationTree*>(navigators.GetPane(0, 0));
        items = static_cast<CItemTree*>(navigators.GetPane(1, 0));
        pane = outer.GetPane(0, 1);
        return TRUE;
    }
    ItemTreeOps* getItemTree() override { return items; }
    LocationTreeOps* getLocationTree() override { return locations; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override {}
    // Runs once as the navigator handles a selection: input that arrives while the page follows.
    std::function<void()> whileSelecting;
    void recordNavigationHistory(bool byCaption) override {
        history.push_back(byCaption ? "caption" : "element");
        if (auto f = std::exchange(whileSelecting, nullptr)) f();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(std::to_string(LOWORD(wParam)));
        return TRUE;
    }
};

// An open database in a temporary folder with the frame over it.
struct Navigators : ::testing::Test {
    TempDir tmp;
    DbManager manager{nullptr};
    TestExpertFrame* frame = nullptr;

    void SetUp() override {
        ASSERT_TRUE(manager.openDatabase(tmp.file("nav.qyd"), false)) << u8(manager.getLastError());
        createFrame();
    }
    void createFrame() {
        frame = new TestExpertFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Expert-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600)));
        frame->locations->setDbManager(&manager);
        frame->items->setDbManager(&manager);
        if (auto* view = dynamic_cast<DbView*>(frame->pane)) view->setDbManager(&manager);
        manager.setNavigatorFrame(frame);
        frame->locations->GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
        frame->locations->buildRootItems();
        frame->items->initTreeStyleAndImages();
        frame->items->fillForLocation(nullptr);
        frame->items->EnableWindow(FALSE);
        frame->locations->EnableWindow(FALSE);
        kelmot::test::showActive(frame);
        kelmot::test::pump(10);
    }
    void TearDown() override {
        manager.setNavigatorFrame(nullptr);
        if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
        kelmot::test::pump();
        manager.closeDatabase(true, false);
    }
    ODB* db() { return manager.getDatabase(); }
    OmxKelmotDbPtr root() { return manager.getDatabaseRoot(); }
    // Fills the Category Navigator anew from the database, as a rebuild after an open does (the
    // nodes that the test's inserts made go first).
    void opened() {
        frame->locations->clearTree(true);
        frame->locations->buildRootItems();
        frame->locations->onDatabaseOpened();
    }
    // Selects a location node of the Category Navigator by its path.
    bool go(ODBObject* o) { return frame->locations->selectByPath(CString(o->getPath()), false); }
    // A second window over the same database, as Window > New Window opens one; the caller destroys it.
    TestExpertFrame* secondWindow() {
        auto* second = new TestExpertFrame;
        if (!second->Create(nullptr, u"Expert-View:2", WS_OVERLAPPEDWINDOW, CRect(20, 20, 920, 620))) return nullptr;
        second->locations->setDbManager(&manager);
        second->items->setDbManager(&manager);
        if (auto* view = dynamic_cast<DbView*>(second->pane)) view->setDbManager(&manager);
        second->locations->buildRootItems();
        second->items->initTreeStyleAndImages();
        second->locations->onDatabaseOpened();
        kelmot::test::pump();
        return second;
    }
};

// The icon id behind an image index of the element image list.
inline int iconOf(int image) { return image >= 0 && image < 136 ? kElementIconIds[image] : -1; }

// One line per item: two blanks per level, the caption, then what opts asks for:
// 'i' " #icon", 'f' " {flags hex}", 's' " (state)".
inline std::string outline(CTreeCtrl& tree, const char* opts = "", HTREEITEM start = nullptr, int depth = 0) {
    std::string out;
    const std::string o(opts);
    for (HTREEITEM i = start ? tree.GetChildItem(start) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
        out += std::string(depth * 2, ' ') + u8(tree.GetItemText(i));
        auto* info = reinterpret_cast<CItemInfo*>(tree.GetItemData(i));
        if (o.find('i') != std::string::npos) {
            int image = 0, selected = 0;
            tree.GetItemImage(i, image, selected);
            out += " #" + std::to_string(iconOf(image));
        }
        if (o.find('f') != std::string::npos && info) {
            char b[16];
            snprintf(b, sizeof b, " {%x}", info->flags);
            out += b;
        }
        if (o.find('s') != std::string::npos && info) out += " (" + std::to_string(static_cast<int>(info->state)) + ")";
        out += "\n";
        out += outline(tree, opts, i, depth + 1);
    }
    return out;
}

// Builders of small models.
template <class T>
T named(T p, const char16_t* name) {
    p->setShortName(name);
    return p;
}

}  // namespace navtest
