// Context menus: which popup the focus and the node under the click choose, the entry appended
// for interpretable elements, and the captions of a few menus in full.
#include "ev_fixture.h"
#include "hub/EditTargets.h"
#include "platform/mfc/afxmenu.h"

namespace evtest {
namespace {

using Choice = CExpertViewFrame::ContextMenuChoice;

// Asks the frame which context menu belongs to a focus and a screen point, and compares the answer
// as text: top, group and index, with "+32828" where the interpretation entry is to be appended,
// as in "2/1/0+32828". The later tests let the menu come up and install a chooser that reads it
// and returns the command to run. The fixture's elements serve all of these tests, some owned by
// the variant and some inherited from a base variant. The focus has to be set before the frame is
// asked. The chooser stays installed until it is reset, so each test that sets one takes it out
// again.
std::string text(const Choice& c) {
    return std::to_string(c.top) + "/" + std::to_string(c.group) + "/" + std::to_string(c.index) +
           (c.appendInterpretation ? "+32828" : "");
}

// The screen point of a node's label.
POINT pointOf(CTreeCtrl& tree, HTREEITEM item) {
    // Scrolling can move the label, so the rectangle is read only after the node is in view and
    // the messages are handled.
    tree.EnsureVisible(item);
    pump();
    CRect r;
    // TRUE limits the rectangle to the label's text instead of the whole row; it comes in client
    // coordinates and is converted below.
    tree.GetItemRect(item, &r, TRUE);
    CPoint p(r.left + 4, r.CenterPoint().y);   // long captions run past the pane
    tree.ClientToScreen(&p);
    return p;
}

// Every caption of a popup, sub-menus as "name>" , separators as "-".
std::string captions(CMenu* menu) {
    std::string out;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString t;
        menu->GetMenuString(i, t, MF_BYPOSITION);
        // A separator has the id 0 and an item that opens a sub-menu has -1. So a sub-menu
        // "&Insert", a separator and an item "Cut" come out as "&Insert>|-|Cut". Entries of the
        // sub-menu itself are not listed.
        const UINT id = menu->GetMenuItemID(static_cast<int>(i));
        out += (out.empty() ? "" : "|") + (id == 0 && t.IsEmpty() ? std::string("-") : u8(t));
        if (id == static_cast<UINT>(-1)) out += ">";
    }
    return out;
}

// Every test starts from a variant whose parent is the base variant B. The variant thus has a
// service SB and a request R by inheritance, next to its own service SV, response PR and data
// object D.
class ContextMenus : public ExpertView {
protected:
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr base;
    OmxDiagServicePtr inheritedService, ownService;
    OmxRequestPtr request;
    OmxPosResponsePtr response;
    OmxDataObjectPropPtr ownDop;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
        base = container->appendBaseVariants();
        base->setShortName(u"B");
        base->setOdxId(u"B.id");
        request = base->appendRequests();
        request->setShortName(u"R");
        inheritedService = addService(base.object(), u"SB");
        // The parent reference is what makes SB and R inherited elements of the variant; the rows
        // for inherited elements rest on it.
        variant->appendParentRefs()->setTargetTarget(base.object());
        ownService = addService(variant.object(), u"SV");
        response = variant->appendPosResponses();
        response->setShortName(u"PR");
        ownDop = variant->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
        ownDop->setShortName(u"D");
        // The tests look up tree nodes for these elements, so the step is committed and the
        // messages are handled before any of them begins.
        manager->getDatabase()->commit(true);
        pump();
    }
    void TearDown() override {
        // The fixture lets go of its elements first, so it holds none of them while the base class
        // tears down.
        container = nullptr;
        base = nullptr;
        inheritedService = ownService = nullptr;
        request = nullptr;
        response = nullptr;
        ownDop = nullptr;
        ExpertView::TearDown();
    }
    // Rebuilds the Category Navigator in the given mode.
    void setHideDLCs(bool on) {
        CLocationTree* tree = evFrame()->locationTree();
        // The flag has to be set before the tree is rebuilt, as it decides what is built. Item
        // handles taken before this call must not be used after it.
        tree->hideDLCs = on;
        tree->clearTree(true);
        tree->buildRootItems();
        tree->onDatabaseOpened();
        pump();
    }
    HTREEITEM locationNode(ODBObject* object) {
        return evFrame()->locationTree()->findItemByObject(object, nullptr);
    }
    // Finds the first node, depth first, whose record has this kind, or gives null if there is
    // none. It serves nodes that are known by their kind and not by a database object.
    HTREEITEM fixedNode(uint32_t kind) {
        CLocationTree* tree = evFrame()->locationTree();
        HTREEITEM found = nullptr;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
            // A null item ends the recursion at a leaf. Once a node is found, the same condition
            // stops the loops on every level, including the call for the children of the node just
            // found.
            for (; i && !found; i = tree->GetTreeCtrl().GetNextSiblingItem(i)) {
                if (CItemInfo* r = tree->getItemInfo(i); r && r->kind == kind) found = i;
                walk(tree->GetTreeCtrl().GetChildItem(i));
            }
        };
        walk(tree->GetTreeCtrl().GetRootItem());
        return found;
    }
};

TEST_F(ContextMenus, TheCategoryNavigatorChoosesByNodeAndMode) {
    CExpertViewFrame* f = evFrame();
    struct Row {
        bool hide;
        // A function and not a handle, because the node is looked up only after the tree has been
        // rebuilt for the row's mode.
        std::function<HTREEITEM()> node;
        const char* want;
    } rows[] = {
        {false, [&] { return fixedNode(257); }, "1/0/0"},                    // "ODX"
        {false, [&] { return fixedNode(258); }, "1/0/1"},                    // "PDX"
        {false, [&] { return fixedNode(264); }, "1/0/2"},                    // layer containers
        {false, [&] { return fixedNode(261); }, "1/0/6"},                    // comparam specs
        {false, [&] { return fixedNode(269); }, "1/0/7"},                    // ECU variants group
        {false, [&] { return locationNode(container.object()); }, "1/1/2"},  // the container's own menu
        {false, [&] { return locationNode(variant.object()); }, "1/1/7"},    // up to its group
        {false, [&] { return locationNode(base.object()); }, "1/1/8"},
        {true, [&] { return fixedNode(264); }, "1/0/15"},                    // "Diagnostic Layers"
        {true, [&] { return locationNode(variant.object()); }, "1/1/7"},     // the layer's own
        {true, [&] { return locationNode(base.object()); }, "1/1/8"},
    };
    for (const Row& row : rows) {
        // The rows are sorted by mode, so the tree is not rebuilt for each of them. The same kind
        // 264 is expected as "1/0/2" in one mode and "1/0/15" in the other.
        if (row.hide != f->locationTree()->hideDLCs) setHideDLCs(row.hide);
        HTREEITEM item = row.node();
        ASSERT_NE(item, nullptr) << row.want;
        f->locationTree()->SetFocus();
        EXPECT_EQ(text(f->chooseContextMenu(pointOf(f->locationTree()->GetTreeCtrl(), item))), row.want) << row.hide;
        // The test selects nothing itself: choosing the menu has to move the selection to the node
        // under the point, so that the menu's commands meet that node.
        EXPECT_EQ(f->locationTree()->GetTreeCtrl().GetSelectedItem(), item);
    }
    // Beside the nodes: the general menu.
    CRect r;
    f->locationTree()->GetWindowRect(&r);
    // The point lies five pixels inside the lower right corner, and the focus is still in the tree
    // from the last row.
    EXPECT_EQ(text(f->chooseContextMenu(CPoint(r.right - 5, r.bottom - 5))), "5/-1/-1");
}

TEST_F(ContextMenus, TheDataNavigatorChoosesByStateAndAppendsTheInterpretationCheck) {
    CExpertViewFrame* f = evFrame();
    // The Data Navigator lists the elements of the layer chosen here, so this comes before any
    // node is looked up in it.
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    CItemTree* items = f->itemTree();
    struct Row {
        ODBObject* element;
        const char* want;
    } rows[] = {
        {inheritedService.object(), "2/1/2+32828"},   // inherited, can be eliminated
        {request.object(), "2/1/1+32828"},            // inherited request
        {ownService.object(), "2/1/0+32828"},
        {ownDop.object(), "2/1/0"},                   // defined, nothing appended
    };
    for (const Row& row : rows) {
        HTREEITEM item = items->findItemByObjectId(row.element->getId());
        ASSERT_NE(item, nullptr) << row.want;
        items->GetTreeCtrl().EnsureVisible(item);
        items->SetFocus();
        EXPECT_EQ(text(f->chooseContextMenu(pointOf(items->GetTreeCtrl(), item))), row.want);
    }
    // A folder node.
    HTREEITEM folder = items->GetTreeCtrl().GetRootItem();
    items->SetFocus();
    // Group 0 stands for a folder and group 1 for an element, the same split as between fixed
    // nodes and object nodes in the Category Navigator.
    EXPECT_EQ(text(f->chooseContextMenu(pointOf(items->GetTreeCtrl(), folder))), "2/0/0");
}

// A comparam tree and a value tree as their panels have them.
class ComparamTree : public CTreeCtrl, public ComparamTreeOps {
public:
    // Both answers are empty, and still this tree is expected to give 10 where a plain CTreeCtrl
    // gives 7: the interface it implements makes the difference, not its content.
    CString getSelectedItemText() const override { return CString(); }
    CItemInfo* getSelectedRecord() const override { return nullptr; }
};
class ValueTree : public CWnd, public ValueTreeOps {
public:
    bool canAddComplexValueStructure() const override { return false; }
    bool canAddValue() const override { return false; }
    void addComplexValueStructure() override {}
    void setComplexDefaultValue() override {}
    bool hasSelectedRecord() const override { return false; }
    // Rows fill the top 20 pixels. Of the two points tested, y = 10 hits a row and gives menu 13,
    // while y = 60 misses and gives none. This works only if the caller passes client coordinates.
    bool markRowAt(int, int y) override { return y < 20; }
};

TEST_F(ContextMenus, OtherWindowsByKindAndTheCaptionsShown) {
    CExpertViewFrame* f = evFrame();
    CWnd* pane = f->propertyPane();
    CTreeCtrl tree;
    // The four controls take up separate areas of the property pane, so a point inside one of them
    // cannot fall on another.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), pane, 1));
    HTREEITEM node = tree.InsertItem(u"n");
    ComparamTree comparams;
    ASSERT_TRUE(comparams.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 120, 180), pane, 2));
    HTREEITEM comparamNode = comparams.InsertItem(u"c");
    ValueTree values;
    ASSERT_TRUE(values.Create(nullptr, u"v", WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 100), pane, 3));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(200, 120, 300, 140), pane, 4));
    auto screen = [](CWnd& w, int x, int y) {
        CPoint p(x, y);
        w.ClientToScreen(&p);
        return p;
    };
    struct Row {
        CWnd* focus;
        POINT at;
        const char* want;
    } rows[] = {
        {&tree, pointOf(tree, node), "7/-1/-1"},
        {&tree, screen(tree, 100, 70), "4/-1/-1"},            // beside the nodes: the dialog area
        {&comparams, pointOf(comparams, comparamNode), "10/-1/-1"},
        {&values, screen(values, 10, 10), "13/-1/-1"},
        {&values, screen(values, 10, 60), "-1/-1/-1"},        // beside the rows: nothing
        {&edit, screen(edit, 5, 5), "4/-1/-1"},
        {manager->getOutputView(), CPoint(0, 0), "3/-1/-1"},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.focus, nullptr) << row.want;
        // The focus is set anew for each row because the choice depends on it as well as on the
        // point: the last row passes just the screen corner and expects the output view's menu.
        row.focus->SetFocus();
        EXPECT_EQ(text(f->chooseContextMenu(row.at)), row.want);
    }
    // What the menus show.
    std::vector<std::string> shown;
    // The chooser is called with the finished menu in place of a user's choice; returning 0 means
    // that nothing was picked, so no command runs.
    AfxSetPopupMenuChooser([&](CMenu* m) {
        shown.push_back(captions(m));
        return 0u;
    });
    tree.SetFocus();
    f->showContextMenu(pointOf(tree, node));
    edit.SetFocus();
    f->showContextMenu(screen(edit, 5, 5));
    manager->getOutputView()->SetFocus();
    f->showContextMenu(CPoint(0, 0));
    // The chooser refers to a local variable, so it must be gone before the test returns.
    AfxSetPopupMenuChooser(nullptr);
    // The order counts: tree, edit field, output view, as they were shown above.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "&New|&Delete|&Go to origin\tCtrl+G|Go to\tCtrl+Shift+G",
                         "&Undo\tCtrl+Z|&Redo\tCtrl+Y|-|&Go to origin\tCtrl+G|Go to\tCtrl+Shift+G|&Back|&Forward",
                         "&Check current Diagnostic Layer|Check current &Data|Check &Database Consistency |-|"
                         "Check for &unused data|-|Check &Interpretation...",
                     }));
}

TEST_F(ContextMenus, AnInheritedServiceShowsItsItemMenuWithTheCheckAppended) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    CItemTree* items = f->itemTree();
    HTREEITEM item = items->findItemByObjectId(inheritedService->getId());
    ASSERT_NE(item, nullptr);
    items->SetFocus();
    std::string shown;
    AfxSetPopupMenuChooser([&](CMenu* m) {
        shown = captions(m);
        return 0u;
    });
    // This is the choice "2/1/2+32828" of the Data Navigator test, seen in full; the appended
    // check stands last, directly after the menu's own final entry.
    f->showContextMenu(pointOf(items->GetTreeCtrl(), item));
    AfxSetPopupMenuChooser(nullptr);
    // No left side to compare: the compare item is taken out of the menu.
    EXPECT_EQ(shown,
              "N&ew Data...\tF11|&Overwrite data|&Toggle Elimination|-|&Insert>|-|Cut\tCtrl+X|Copy\tCtrl+C|"
              "Paste\tCtrl+V|Paste all|-|&Undo\tCtrl+Z|&Redo\tCtrl+Y|-|&Find...\tCtrl+F|-|"
              "Select left side to compare|-|&Check current Diagnostic Layer|"
              "Check current &Data|-|Show element properties...\tAlt+Enter|Check &Interpretation...");
}

// "Check Interpretation..." where the menu offers it opens the interpretation test for the
// element clicked, as the Check menu's entry does for the same selection.
TEST_F(ContextMenus, CheckInterpretationOfTheMenuOpensTheTestForTheElementClicked) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    CItemTree* items = f->itemTree();
    const struct Row {
        const char* what;
        ODBObject* element;
        // Used for three expectations: the entry is in the menu and enabled, the test window
        // opens, and the Check menu's entry is enabled.
        bool offered;
    } rows[] = {
        {"a service of the layer", ownService.object(), true},
        {"an inherited service", inheritedService.object(), true},
        {"an inherited request", request.object(), true},
        {"a positive response", response.object(), true},
        {"a data object", ownDop.object(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Closed before each row, or a window left by the row before would pass for one opened by
        // this click.
        frame()->closeInterpretationTest();
        kelmot::test::showActive(frame());
        HTREEITEM item = items->findItemByObjectId(row.element->getId());
        ASSERT_NE(item, nullptr);
        CTreeCtrl& tree = items->GetTreeCtrl();
        tree.EnsureVisible(item);
        pump();
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        int shown = -1;   // -1 not in the menu, else its enabled state
        AfxSetPopupMenuChooser([&](CMenu* m) {

            // GetMenuState gives -1 for a command the menu does not have, which keeps shown at -1.
            // The command is picked only if it is enabled, so the data object's row picks nothing
            // and no window may open.
            const UINT state = m->GetMenuState(32828, MF_BYCOMMAND);
            if (state != static_cast<UINT>(-1)) shown = (state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
            return shown == 1 ? 32828u : 0u;
        });
        // A real click at the node, where the tests above call showContextMenu directly. It takes
        // client coordinates, so the rectangle is not converted to the screen.
        kelmot::test::systemClick(&tree, r.left + 4, r.CenterPoint().y, true);
        pump();
        AfxSetPopupMenuChooser(nullptr);
        EXPECT_EQ(shown, row.offered ? 1 : -1);
        EXPECT_EQ(frame()->interpretationTestWindow() != nullptr, row.offered);
        EXPECT_EQ(commandState(frame(), 32828), row.offered ? 1 : 0) << "the Check menu's entry";
        ODBObjectPtr current(manager->getCurrentElement(), false);
        // Holds for the data object too: the click makes an element current even where the check
        // is not offered.
        EXPECT_EQ(current.get(), row.element);
    }
    frame()->closeInterpretationTest();
}

}  // namespace
}  // namespace evtest
