// The complex comparam structure panel on a database built in the test: the tree's texts, the
// panels of the selection, moves, New and Delete with the reference question, and what the tree
// follows.
#include <algorithm>

#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/ComparameterDialog.h"
#include "dialogs/layers/CplxComparamSubDialog.h"
#include "dialogs/layers/TreeItems.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "layer_fixture.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxres.h"

using namespace layertest;
using kelmot::test::PromptScript;

namespace {

// Drives the structure panel of a complex comparam over a small model, CP with the children A and
// B, where B contains C. SetUp commits that model and creates the host window; open() then creates
// the panel, and has to run before tree(), select() or outline(), which all reach through it. Two
// text forms carry most checks: outline() reads the tree control and model() reads the database,
// so a test can tell whether both changed alike. The last test leaves the panel aside and works on
// plain tree controls in the same host.
constexpr UINT IDD_TREE_HOST = 9500, IDC_TREE_HOST_FRAME = 9501;

AFX_RESOURCES(comparam_tree_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_TREE_HOST_FRAME, 4, 4, 500, 300)};
    AfxRegisterDialogTemplate({IDD_TREE_HOST, u"Comparams", 0, 0, 510, 310,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

// Another window: what the database announces as deleted.
struct DeletionRecorder : DbView {
    // The pointers are only compared with known objects and not dereferenced, as their elements
    // have been deleted.
    std::vector<ODBObject*> deleted;
    void onObjectDeleted(ODBObject* object) override { deleted.push_back(object); }
};

class CHost : public CColDialog, public DbView {
public:
    ~CHost() override { destroyView(); }
    CSubDlgFrame frame;
};

struct ComparamTree : LayerFixture {
    // As a member of the derived fixture the host is destroyed before the manager in the base, to
    // which it is attached.
    CHost host;
    OmxComparamSubsetPtr subset;
    // B is complex like CP and owns C, which gives the tree a second level for the tests of
    // nesting, moving and deletion.
    OmxComplexComparamPtr cp, b;
    OmxComparamPtr a, c;
    CBaseComparamDialog* panel = nullptr;

    void SetUp() override {
        LayerFixture::SetUp();
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        cp = subset->appendComplexComparams();
        cp->setShortName(u"CP");
        cp->setOdxId(u"CP");
        a = OmxComparamPtr(cp->appendComparams(332).object());
        a->setShortName(u"A");
        // 325 makes a complex child and 332 a simple one; model() tests for the same 325 to decide
        // where to descend.
        b = OmxComplexComparamPtr(cp->appendComparams(325).object());
        b->setShortName(u"B");
        c = OmxComparamPtr(b->appendComparams(332).object());
        c->setShortName(u"C");
        // Closes the setup as its own undo step, so an undo in a test takes back that test's
        // change and not the model.
        db()->commit(true);
        ASSERT_TRUE(host.Create(IDD_TREE_HOST, nullptr));
        host.setDbManager(&manager);
        ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_TREE_HOST_FRAME, &host));
    }
    void TearDown() override {
        // The window and its panel must go before the base closes the database they display.
        if (host.GetSafeHwnd()) host.DestroyWindow();
        LayerFixture::TearDown();
    }
    // Only the direct children A and B are handed over; C appears in the tree because the panel
    // descends into B itself. The window is activated before the tree takes the focus, which New
    // depends on.
    void open(bool readOnly = false) {
        CArray<OmxBaseComparamPtr, OmxBaseComparamPtr> children;
        for (uint32_t i = 0; i < cp->getComparamsCount(); ++i) children.Add(cp->getComparams(i));
        panel = new CBaseComparamDialog(&children, ODBObjectPtr(cp.object()), &manager, readOnly);
        host.frame.createSubDialog(panel, IDD_BASE_COMPARAM, readOnly);
        kelmot::test::showActive(&host);
        tree().SetFocus();
    }
    CBaseComparamTree& tree() { return panel->m_tree; }
    // Null stands for Root, which has no element of its own; the case tables use it that way.
    void select(ODBObject* o) { tree().SelectItem(o ? tree().itemOf(o) : tree().rootItem()); }
    // Writes one line per item, indented by two spaces per level, and calls itself for the
    // children. TVI_ROOT is a marker and not a real item, so the top level starts from
    // GetRootItem. An item with hidden children gets " +", so an expected text without it, such as
    // "Root\n  A\n  B\n    C\n", also states that everything is expanded.
    std::string outline(HTREEITEM parent = TVI_ROOT, int depth = 0) {
        std::string out;
        for (HTREEITEM i = parent == TVI_ROOT ? tree().GetRootItem() : tree().GetChildItem(parent); i;
             i = tree().GetNextSiblingItem(i)) {
            out += std::string(depth * 2, ' ') + u8(tree().GetItemText(i));
            if (tree().GetChildItem(i) && !(tree().GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED)) out += " +";
            out += "\n" + outline(i, depth + 1);
        }
        return out;
    }
    // Lists the children's short names in database order, with those of a complex child in
    // parentheses: "A,B(C)" for the initial model. A complex comparam without children gives "()"
    // after its name, and an object that is not a complex comparam gives an empty text.
    std::string model(ODBObject* o) {
        std::string out;
        auto* complex = omxCast<OmxComplexComparam>(o);
        for (uint32_t i = 0; complex && i < complex->getComparamsCount(); ++i) {
            ODBObjectPtr child(complex->getComparams(i));
            out += u8(child->getShortName());
            if (child->getClassId() == 325) out += "(" + model(child.get()) + ")";
            out += i + 1 < complex->getComparamsCount() ? "," : "";
        }
        return out;
    }
};

}  // namespace

TEST_F(ComparamTree, ShowsTheNestingAndThePanelOfTheSelection) {
    open();
    EXPECT_EQ(outline(), "Root\n  A\n  B\n    C\n");
    EXPECT_TRUE(isFocusInComparamTree());
    EXPECT_EQ(u8(CString(tree().GetRuntimeClass()->m_lpszClassName)), "CBaseComparamTree");
    CItemInfo* rootRecord = tree().recordOf(tree().rootItem());
    ASSERT_NE(rootRecord, nullptr);
    // The value includes 0x10, which the next checks find on the complex B but not on the simple
    // A. It also includes 0x2, the bit that makes deleteTreeItemsRecursive spare an item in the
    // last test.
    EXPECT_EQ(rootRecord->flags, 0x216u);
    EXPECT_EQ(tree().recordOf(tree().itemOf(b.object()))->flags & 0x10u, 0x10u);
    EXPECT_EQ(tree().recordOf(tree().itemOf(a.object()))->flags & 0x10u, 0u);
    struct Case {
        ODBObject* selected;
        // At most one of the two panels exists at a time. Root has neither, and there the spin is
        // disabled because Root cannot be moved.
        bool comparamPanel, complexPanel, spin, elementSelected;
    };
    const Case cases[] = {
        {a.object(), true, false, true, true},
        {b.object(), false, true, true, true},
        {c.object(), true, false, true, true},
        {nullptr, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.selected ? u8(k.selected->getShortName()) : "Root");
        select(k.selected);
        EXPECT_EQ(panel->comparamPanel() != nullptr, k.comparamPanel);
        EXPECT_EQ(panel->complexPanel() != nullptr, k.complexPanel);
        EXPECT_EQ(panel->m_spin.IsWindowEnabled() != FALSE, k.spin);
        EXPECT_EQ(tree().elementSelected, k.elementSelected);
        EXPECT_EQ(tree().isClipboardEnabled(), k.elementSelected);
    }
    // The loop ended on Root, which has no panel, so B is selected again before its panel is asked
    // for its object.
    select(b.object());
    EXPECT_EQ(panel->complexPanelObject(), b.object());
    // An element without a short name shows the marker.
    a->setShortName(u"");
    b->setShortName(u"");
    // The test neither commits nor refreshes after clearing the names, so the tree has to pick up
    // the change by itself.
    EXPECT_EQ(u8(tree().GetItemText(tree().itemOf(a.object()))), " (SN!)<Comparam>");
    EXPECT_EQ(u8(tree().GetItemText(tree().itemOf(b.object()))), " (SN!)<Complex-Comparam>");
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "comparam_tree.png").empty());
}

TEST_F(ComparamTree, MovesChangeModelAndTreeTogetherAndStopAtTheEnds) {
    open();
    struct Case {
        ODBObject* selected;
        // The cases build on each other: the third moves B in front of A, and the fourth starts
        // from that order and moves it back. C is the only child of B, so moving it down must not
        // carry it out of its parent.
        bool down;
        std::string model, outline;
    };
    const Case cases[] = {
        {b.object(), true, "A,B(C)", "Root\n  A\n  B\n    C\n"},   // the last child stays
        {a.object(), false, "A,B(C)", "Root\n  A\n  B\n    C\n"},  // the first child stays
        {b.object(), false, "B(C),A", "Root\n  B\n    C\n  A\n"},  // the complex keeps its child
        {b.object(), true, "A,B(C)", "Root\n  A\n  B\n    C\n"},
        {c.object(), true, "A,B(C)", "Root\n  A\n  B\n    C\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(k.selected->getShortName()) + (k.down ? " down" : " up"));
        select(k.selected);
        if (k.down)
            tree().moveSelectedDown();
        else
            tree().moveSelectedUp();
        EXPECT_EQ(model(cp.object()), k.model);
        EXPECT_EQ(outline(), k.outline);
        // The item is looked up afresh after the move, so the check holds even if moving gives the
        // element a new tree item.
        EXPECT_EQ(tree().GetSelectedItem(), tree().itemOf(k.selected));
    }
    // A, B and C are counted but Root is not; a larger number would mean that a move left a stale
    // entry behind.
    EXPECT_EQ(tree().mappedCount(), 3u);
}

TEST_F(ComparamTree, DeleteAsksWhenOtherLayersReferToTheComplexComparam) {
    OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    OmxProtocolPtr protocol = container->appendProtocols();
    protocol->setShortName(u"PR");
    // The reference points to CP and not to the child being deleted, so the question depends on
    // the complex comparam whose structure is edited. It therefore comes up for B, for Root and
    // for the simple A alike.
    protocol->appendComparamRefs()->setTargetTarget(cp.object());
    db()->commit(true);
    open();
    const char16_t* question = u"The selected ComplexComparam is referenced from other layers.";
    {
        PromptScript script;
        // Answering No must leave the model as it was, even though B is selected and could be
        // deleted.
        script.messageBox(question, IDNO);
        select(b.object());
        tree().onDeleteCommand();
    }
    EXPECT_EQ(model(cp.object()), "A,B(C)");
    {
        // Root selected: asked, nothing deleted.
        PromptScript script;
        script.messageBox(question, IDYES);
        select(nullptr);
        tree().onDeleteCommand();
    }
    EXPECT_EQ(model(cp.object()), "A,B(C)");
    // Registered only now, so it records the confirmed deletion and not the attempts before it.
    DeletionRecorder other;
    other.setDbManager(&manager);
    {
        PromptScript script;
        script.messageBox(question, IDYES);
        select(b.object());
        tree().onDeleteCommand();
    }
    EXPECT_EQ(model(cp.object()), "A");
    // The other window learns of both removals.
    EXPECT_NE(std::find(other.deleted.begin(), other.deleted.end(), b.object()), other.deleted.end());
    EXPECT_NE(std::find(other.deleted.begin(), other.deleted.end(), c.object()), other.deleted.end());
    other.destroyView();
    EXPECT_EQ(outline(), "Root\n  A\n");
    // The count falls from 3 to 1 because C leaves the map together with its parent B.
    EXPECT_EQ(tree().mappedCount(), 1u);
    EXPECT_EQ(panel->complexPanel(), nullptr);
    // Cut goes through the same deletion.
    {
        PromptScript script;
        script.messageBox(question, IDYES);
        select(a.object());
        // This goes through the ComparamTreeOps interface and not through the Delete command, yet
        // it must ask the same question.
        static_cast<ComparamTreeOps&>(tree()).deleteSelection();
    }
    EXPECT_EQ(model(cp.object()), "");
}

TEST_F(ComparamTree, NewAddsWhereTheSelectionAllowsIt) {
    open();
    struct Case {
        ODBObject* selected;
        int choice;
        // The number in a new name matches the child's place in its owner: Comparam_3 comes third
        // after A and B in CP, and ComplexComparam_2 second after C in B. The cases accumulate, so
        // the cancelled one expects the result of the two before it.
        std::string model;
    };
    const Case cases[] = {
        {nullptr, IDC_NEW_SIMPLE_COMPARAM, "A,B(C),Comparam_3"},
        {b.object(), IDC_NEW_COMPLEX_COMPARAM, "A,B(C,ComplexComparam_2()),Comparam_3"},
        {nullptr, IDCANCEL, "A,B(C,ComplexComparam_2()),Comparam_3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.choice);
        PromptScript script;
        script.dialog(IDD_NEW_BASE_COMPARAM, k.choice);
        select(k.selected);
        // New acts only while the tree has the focus, as the end of this test shows, so the focus
        // is set again for every case.
        tree().SetFocus();
        tree().onNewCommand();
        EXPECT_EQ(model(cp.object()), k.model);
        // After Cancel the last child is an older one, so the checks on a new element would look
        // at the wrong object.
        if (k.choice == IDCANCEL) continue;
        // The new element is shown where it was made, and selected.
        ODBObject* owner = k.selected ? k.selected : cp.object();
        auto* complex = omxCast<OmxComplexComparam>(owner);
        // New elements are appended, so the one just made is the last child of its owner.
        ODBObject* made = complex->getComparams(complex->getComparamsCount() - 1).object();
        EXPECT_EQ(tree().GetSelectedItem(), tree().itemOf(made));
        EXPECT_EQ(tree().GetParentItem(tree().itemOf(made)), k.selected ? tree().itemOf(b.object()) : tree().rootItem());
    }
    // A comparam selected: no choice, nothing made.
    {
        // The script holds no answer, because a simple comparam cannot take children and no choice
        // may be offered for it.
        PromptScript script;
        select(a.object());
        tree().onNewCommand();
    }
    EXPECT_EQ(model(cp.object()), "A,B(C,ComplexComparam_2()),Comparam_3");
    // Without the focus nothing happens.
    select(nullptr);
    host.SetFocus();
    {
        PromptScript script;
        tree().onNewCommand();
    }
    EXPECT_EQ(model(cp.object()), "A,B(C,ComplexComparam_2()),Comparam_3");
}

TEST_F(ComparamTree, FollowsDeletionsElsewhereAndUndo) {
    open();
    select(c.object());
    ASSERT_NE(panel->comparamPanel(), nullptr);
    // Another window removes C: its item, map entry and panel go.
    b->removeComparams(c.object());
    EXPECT_EQ(outline(), "Root\n  A\n  B\n");
    EXPECT_EQ(tree().itemOf(c.object()), nullptr);
    EXPECT_EQ(panel->comparamPanel(), nullptr);
    // The removal becomes an undo step of its own, and undoing it brings back C alone. The tree is
    // compared again after notifyReload and must then show C under B, expanded as before.
    db()->commit(true);
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(outline(), "Root\n  A\n  B\n    C\n");
    EXPECT_EQ(tree().mappedCount(), 3u);
}

TEST_F(ComparamTree, ReadOnlyTreeMovesAndChangesNothing) {
    open(true);
    select(a.object());
    NMUPDOWN delta{};
    // The notification is filled in by hand and sent to the panel, the way a spin control reports
    // a click to its parent, so the panel's own handler is exercised.
    delta.hdr.hwndFrom = panel->m_spin.GetSafeHwnd();
    delta.hdr.idFrom = IDC_BASE_COMPARAM_SPIN;
    delta.hdr.code = UDN_DELTAPOS;
    delta.iDelta = 1;
    panel->SendMessage(WM_NOTIFY, IDC_BASE_COMPARAM_SPIN, reinterpret_cast<LPARAM>(&delta));
    EXPECT_EQ(model(cp.object()), "A,B(C)");
    // No answers are scripted, since in a read-only tree neither Delete nor New may get as far as
    // asking.
    PromptScript script;
    tree().onDeleteCommand();
    tree().onNewCommand();
    EXPECT_EQ(model(cp.object()), "A,B(C)");
}

// Counts the selection changes the tree tells its owner.
class CSelectionCountingTree : public CTreeCtrl {
public:
    int selections = 0;

protected:
    afx_msg void OnSelChanged(NMHDR*, LRESULT* result) {
        ++selections;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
// A tree sends its notifications to its parent; reflection hands them back to the control, so the
// count works without any code in the host.
BEGIN_MESSAGE_MAP(CSelectionCountingTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

TEST_F(ComparamTree, TreeItemsAreDeletedRecursivelyKeepingFlaggedOnesUnlessForced) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 100, 100), &host, 1));
    // Each item carries its CItemInfo in the item parameter, which is where the deletion finds the
    // flags.
    auto add = [&](const char16_t* text, uint32_t flags, HTREEITEM parent) {
        auto* record = new CItemInfo();
        record->flags = flags;
        return tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, reinterpret_cast<LPARAM>(record), parent,
                               TVI_LAST);
    };
    HTREEITEM kept = add(u"kept", 0x2, TVI_ROOT);
    add(u"child", 0, kept);
    add(u"gone", 0, TVI_ROOT);
    // The flag protects the item but not what is below it: of the three items "kept" stays, while
    // its child and "gone" are deleted. With force, the next call removes "kept" as well.
    deleteTreeItemsRecursive(tree, TVI_ROOT, false);
    ASSERT_EQ(tree.GetCount(), 1u);
    EXPECT_EQ(tree.GetRootItem(), kept);
    EXPECT_EQ(tree.GetChildItem(kept), nullptr);
    deleteTreeItemsRecursive(tree, TVI_ROOT, true);
    EXPECT_EQ(tree.GetCount(), 0u);

    // Emptied with an item selected, the tree tells its owner once that nothing is selected,
    // not once for every item the selection would pass on its way out (the SDG page built a
    // panel for each: closing the documentation window over thousands of SDGs took seconds).
    CSelectionCountingTree counted;
    ASSERT_TRUE(counted.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 100, 100), &host, 2));
    HTREEITEM first = nullptr;
    // These items are inserted without a CItemInfo, so the deletion must also cope with an empty
    // item parameter. Four items with three children each leave many places to which the selection
    // could move during deletion.
    for (const char16_t* text : {u"a", u"b", u"c", u"d"}) {
        HTREEITEM item = counted.InsertItem(text);
        for (const char16_t* child : {u"1", u"2", u"3"}) counted.InsertItem(child, item);
        if (!first) first = item;
    }
    counted.SelectItem(first);
    // Selecting the first item has itself been counted, so the counter restarts just before the
    // deletion.
    counted.selections = 0;
    deleteTreeItemsRecursive(counted, TVI_ROOT, true);
    EXPECT_EQ(counted.selections, 1);
    EXPECT_EQ(counted.GetSelectedItem(), nullptr);
    counted.DestroyWindow();
}
