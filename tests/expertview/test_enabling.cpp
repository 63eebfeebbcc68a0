// Command enabling by rule kind: the focus tests of New and Delete per focus window, the edit
// list's permissions, browser mode against read-only, the location rules, the Ravelle rule of
// "New Unit", and a disabled accelerator doing nothing.
#include "appconfig/settings.h"
#include "ev_fixture.h"
#include "expertview/CommandRules.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "lists/EditListControl.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/resources/panel_resource.h"

namespace evtest {
namespace {

using expertview::focusAllowsDelete;
using expertview::focusAllowsNew;

// A value tree as the comparam value panel has it.
class ValueTree : public CWnd, public ValueTreeOps {
public:
    bool record = false, addValue = false, addStructure = false;
    int structures = 0, defaults = 0;
    bool canAddComplexValueStructure() const override { return addStructure; }
    bool canAddValue() const override { return addValue; }
    void addComplexValueStructure() override { ++structures; }
    void setComplexDefaultValue() override { ++defaults; }
    bool hasSelectedRecord() const override { return record; }
    bool markRowAt(int, int y) override { return y < 20; }
};

class Enabling : public ExpertView {
protected:
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        pane = evFrame()->propertyPane();
    }
    CWnd* pane = nullptr;
};

TEST_F(Enabling, NewAndDeleteFollowTheFocusedWindow) {
    // A dialog tree under a service panel: the panel's read-only flag.
    for (bool readOnly : {false, true}) {
        OmxDiagServicePtr service = addService(variant.object(), u"S");
        CCommunicationServiceDialog panel(service.object(), manager, readOnly);
        ASSERT_TRUE(panel.Create(IDD_COMM_SERVICE, pane));
        EXPECT_EQ(focusAllowsNew(&panel.m_tree), !readOnly);
        EXPECT_EQ(focusAllowsDelete(&panel.m_tree), !readOnly);
        panel.DestroyWindow();
    }
    // A tree in the property pane (a framed form view): the selected node's flags.
    struct Row {
        bool selected;
        bool withRecord;
        uint32_t flags;
        bool wantNew, wantDelete;
    } rows[] = {
        {false, false, 0, true, false},       // no selection: New yes, Delete no
        {true, false, 0, true, false},        // a node without record
        {true, true, 0x10, true, true},
        {true, true, 0x0, false, true},
        {true, true, 0x210, true, false},     // 0x200: not deletable
    };
    for (const Row& row : rows) {
        CTreeCtrl tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 80), pane, 2));
        CItemInfo record(1);
        record.flags = row.flags;
        HTREEITEM item = tree.InsertItem(u"n");
        if (row.withRecord) tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&record));
        if (row.selected) tree.SelectItem(item);
        EXPECT_EQ(focusAllowsNew(&tree), row.wantNew) << row.flags << row.selected << row.withRecord;
        EXPECT_EQ(focusAllowsDelete(&tree), row.wantDelete) << row.flags << row.selected << row.withRecord;
    }
    // The navigators are tree views, not dialog trees: neither.
    EXPECT_FALSE(focusAllowsNew(evFrame()->itemTree()));
    EXPECT_FALSE(focusAllowsDelete(evFrame()->locationTree()));
    // A value tree: its selected row's record and its own answer.
    ValueTree values;
    ASSERT_TRUE(values.Create(nullptr, u"v", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), pane, 3));
    EXPECT_FALSE(focusAllowsNew(&values));
    EXPECT_FALSE(focusAllowsDelete(&values));
    values.addValue = true;
    EXPECT_FALSE(focusAllowsNew(&values));
    values.record = true;
    EXPECT_TRUE(focusAllowsNew(&values));
    EXPECT_TRUE(focusAllowsDelete(&values));
    // An edit list: New by its permission, Delete by its rows.
    CEditListControl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 60), pane, 4));
    list.InsertColumn(0, u"c");
    EXPECT_TRUE(focusAllowsNew(&list));
    EXPECT_FALSE(focusAllowsDelete(&list));
    list.InsertItem(0, u"row");
    EXPECT_TRUE(focusAllowsDelete(&list));
    list.m_allowNew = false;
    EXPECT_FALSE(focusAllowsNew(&list));
}

TEST_F(Enabling, ClipboardCommandsFollowTheListOrTheDatabase) {
    CExpertViewFrame* f = evFrame();
    CEditListControl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 60), pane, 4));
    struct Row {
        bool inList;
        bool allow;
        bool readOnly;
        int copy, cut, paste;
    } rows[] = {
        {true, true, false, 1, 1, 1},
        {true, false, false, 0, 0, 0},
        {true, true, true, 1, 0, 0},          // a read-only list copies only
        {false, true, false, 1, 1, 1},        // elsewhere: the database decides
        {false, true, true, 0, 0, 0},
    };
    for (const Row& row : rows) {
        list.m_allowCopy = list.m_allowCut = list.m_allowPaste = row.allow;
        list.setReadOnly(row.readOnly);
        if (row.inList) {
            list.SetFocus();
        } else {
            f->itemTree()->SetFocus();
            if (row.readOnly) manager->setReadOnly();
        }
        EXPECT_EQ(commandState(f, 57634), row.copy) << row.inList << row.allow << row.readOnly;
        EXPECT_EQ(commandState(f, 57635), row.cut) << row.inList << row.allow << row.readOnly;
        EXPECT_EQ(commandState(f, 57637), row.paste) << row.inList << row.allow << row.readOnly;
        EXPECT_EQ(commandState(f, 33512), row.paste) << row.inList << row.allow << row.readOnly;
    }
}

TEST_F(Enabling, LocationRulesBrowserModeAndReadOnly) {
    CExpertViewFrame* f = evFrame();
    manager->setCurrentLocation(nullptr);
    // Nothing current: the location commands are off, the new-container commands on.
    EXPECT_EQ(commandState(f, 32781), 0);
    EXPECT_EQ(commandState(f, 32780), 0);
    EXPECT_EQ(commandState(f, 33221), 1);
    EXPECT_EQ(commandState(f, 33300), 0);
    EXPECT_EQ(commandState(f, 32833), 0);   // Adapt Service: always off
    EXPECT_EQ(commandState(f, 33303), 0);   // New Job
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    EXPECT_EQ(commandState(f, 32781), 1);
    EXPECT_EQ(commandState(f, 32780), 1);
    EXPECT_EQ(commandState(f, 33300), 1);
    EXPECT_EQ(commandState(f, 33298), 1);
    // Browser mode: the container commands go, 32781 and read-only rules stay as they were.
    doc->m_browserMode = true;
    EXPECT_EQ(commandState(f, 32781), 1);
    EXPECT_EQ(commandState(f, 32780), 0);
    EXPECT_EQ(commandState(f, 33221), 0);
    EXPECT_EQ(commandState(f, 33300), 1);
    doc->m_browserMode = false;
    manager->setReadOnly();
    EXPECT_EQ(commandState(f, 33300), 0);
    EXPECT_EQ(commandState(f, 33298), 0);
    EXPECT_EQ(commandState(f, 32780), 1);   // removal tests browser mode only
}

TEST_F(Enabling, CopyCommandsByTheCurrentElementsClass) {
    CExpertViewFrame* f = evFrame();
    OmxDiagServicePtr service = addService(variant.object(), u"S");
    OmxPosResponsePtr positive = variant->appendPosResponses();
    OmxNegResponsePtr negative = variant->appendNegResponses();
    struct Row {
        ODBObject* element;
        int copyService, copyResponse;
    } rows[] = {{service.object(), 1, 0}, {positive.object(), 0, 1}, {negative.object(), 0, 0}};
    for (const Row& row : rows) {
        manager->selectElement(row.element, true);
        EXPECT_EQ(commandState(f, 33301), row.copyService);
        EXPECT_EQ(commandState(f, 33302), row.copyService);
        EXPECT_EQ(commandState(f, 33463), row.copyResponse);
    }
}

TEST_F(Enabling, NewUnitIsOffForOtherUsersUnderTheRavelleRules) {
    CExpertViewFrame* f = evFrame();
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    struct Row {
        int authoring, userClass, newUnit;
    } rows[] = {{2, 1, 0}, {2, 0, 1}, {1, 1, 1}};
    for (const Row& row : rows) {
        setAuthoring(row.authoring);
        setUserClass(row.userClass);
        EXPECT_EQ(commandState(f, 33466), row.newUnit) << row.authoring << row.userClass;
        EXPECT_EQ(commandState(f, 33464), 1);   // the other layer wizards are not affected
    }
}

TEST_F(Enabling, ListsAskTheFrameWhetherTheDatabaseIsEditable) {
    CExpertViewFrame* f = evFrame();
    struct Probe : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    } probe;
    f->enableIfEditable(&probe);
    EXPECT_EQ(probe.enabled, 1);
    manager->setReadOnly();
    f->enableIfEditable(&probe);
    EXPECT_EQ(probe.enabled, 0);
}

TEST_F(Enabling, ADisabledAcceleratorDoesNothing) {
    CExpertViewFrame* f = evFrame();
    manager->getDatabaseRoot()->appendComparamSpecs()->setShortName(u"CS");
    manager->setCurrentComparamSpec(manager->getDatabaseRoot()->getComparamSpecs(0));
    doc->m_browserMode = true;
    ASSERT_EQ(commandState(f, 32780), 0);
    // No question is asked: the command is refused before its handler.
    PromptScript script;
    f->SendMessage(WM_COMMAND, MAKEWPARAM(32780, 1), 0);
    EXPECT_EQ(manager->getDatabaseRoot()->getComparamSpecsCount(), 1u);
}

}  // namespace
}  // namespace evtest

namespace evtest {
namespace {

TEST_F(Enabling, ValueTreeCommandsGoToTheFocusedValueTree) {
    CExpertViewFrame* f = evFrame();
    ValueTree values;
    ASSERT_TRUE(values.Create(nullptr, u"v", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), pane, 3));
    // Set complex default value: enabled outside browser mode whatever has the focus.
    f->itemTree()->SetFocus();
    EXPECT_EQ(commandState(f, 33568), 1);
    EXPECT_EQ(commandState(f, 33555), 0);
    command(f, 33568);
    EXPECT_EQ(values.defaults, 0);
    values.SetFocus();
    EXPECT_EQ(commandState(f, 33555), 0);
    values.addStructure = true;
    EXPECT_EQ(commandState(f, 33555), 1);
    command(f, 33555);
    command(f, 33568);
    EXPECT_EQ(values.structures, 1);
    EXPECT_EQ(values.defaults, 1);
    doc->m_browserMode = true;
    EXPECT_EQ(commandState(f, 33555), 0);
    EXPECT_EQ(commandState(f, 33568), 0);
    doc->m_browserMode = false;
}

}  // namespace
}  // namespace evtest
