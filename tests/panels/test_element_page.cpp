// The frame every element page follows, through a small page of its own in the property pane.
#include <gtest/gtest.h>

#include <stdexcept>

#include "appconfig/settings.h"
#include "editors/text/NameFamilies.h"
#include "lists/GridInstances.h"
#include "navigators/EmptyDialog.h"
#include "panel_fixture.h"
#include "panels/ElementPage.h"
#include "panels/PanelListColumns.h"
#include "platform/mfc/afxres.h"
#include "tests/navigators/nav_fixture.h"

CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }

namespace {

using navtest::u8;
using kelmot::test::PromptScript;

constexpr UINT IDD_TEST_PAGE = 9500;
constexpr int IDC_TEST_EDIT = 9501, IDC_TEST_TABS = 9502, IDC_TEST_PARAMS = 9503, IDC_TEST_PANEL_FRAME = 9504;

AFX_RESOURCES(frame_test_page) {
    static const AFX_DLGITEM items[] = {
        RcControl(u"", IDC_TEST_TABS, u"SysTabControl32", WS_TABSTOP, 4, 4, 300, 14),
        RcControl(u"", IDC_TEST_PARAMS, u"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP, 4,
                  20, 300, 100),
        RcEditText(IDC_TEST_EDIT, 4, 124, 100, 12),
        RcLText(u"", IDC_TEST_PANEL_FRAME, 4, 140, 300, 60),
    };
    AfxRegisterDialogTemplate({IDD_TEST_PAGE, u"", 0, 0, 320, 210, DS_SETFONT | DS_CONTROL | WS_CHILD, WS_EX_CONTROLPARENT,
                               nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// A panel shown for the current row: it remembers what it shows.
struct RowPanel : CSubDialog {
    ODBObjectPtr shown;
    explicit RowPanel(ODBObject* o) : shown(o) {}
    void enableControls(int) override {}
};

// How the page's model operations fail: not at all, with a message, or with a throw that carries none.
enum class Failure { None, Message, Silent };

[[noreturn]] void fail(Failure f) {
    if (f == Failure::Message) throw std::runtime_error("No room for another parameter");
    throw 42;
}

// A page over a request's parameters: one list, two tabs (the list on tab 1), a row panel.
class TestPage : public CElementPage {
public:
    explicit TestPage(const PropertyPageArgs& a)
        : CElementPage(a.element, 6, a.manager, a.readOnly, a.doc, u"FrameTest", u"Kelmot.chm::/Html/TEST.html") {}
    RequestParameterControl params;
    CEdit edit;
    CSubDlgFrame panelFrame;
    std::vector<int> tabsShown;
    // New fails after its insert, Delete after its first removal.
    Failure failure = Failure::None;
    int removals = 0;
    int afterDeletes = 0;

    bool selectSubElementByPath(LPCTSTR path) override { return selectRowByPath(path, u"Param", params, 1); }
    LRESULT spin(int step) {
        auto* request = omxCast<OmxRequest>(element());
        return moveRows(params, step, [request](uint32_t i) { return request->moveParamsUp(i); },
                        [request](uint32_t i) { return request->moveParamsDown(i); });
    }

protected:
    void initPage() override {
        m_tabs.SubclassDlgItem(IDC_TEST_TABS, this);
        edit.SubclassDlgItem(IDC_TEST_EDIT, this);
        panelFrame.SubclassDlgItem(IDC_TEST_PANEL_FRAME, this);
        params.SubclassDlgItem(IDC_TEST_PARAMS, this);
        params.init(getDbManager(), u"IDX_FRAME_TEST", 16);
        addEditorColumn(params, u"ShortName", new CShortNameStringEdit<OmxParam>);
        params.setSortDisabled(true);
        params.finishColumnSetup();
        params.fillFromParent(OmxRequestPtr(element()));
        params.setReadOnly(!isWritable());
        insertTabs({u"Zero", u"One"});
    }
    std::vector<CEditListControl*> pageLists() override { return {&params}; }
    void newInList(CEditListControl&) override {
        omxCast<OmxRequest>(element())->appendParams()->setShortName(u"N");
        if (failure != Failure::None) fail(failure);
    }
    void removeRowObject(CEditListControl&, ODBObject* o) override {
        if (failure != Failure::None && removals++ == 1) fail(failure);
        omxCast<OmxRequest>(element())->removeParams(o);
    }
    void afterDelete(CEditListControl&) override { ++afterDeletes; }
    void showTabControls(int tab) override {
        tabsShown.push_back(tab);
        params.ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
    }
    UINT tabId() const override { return IDC_TEST_TABS; }
    CEditListControl* rowPanelList() override { return &params; }
    CSubDlgFrame* rowPanelFrame() override { return &panelFrame; }
    bool isPanelRow(ODBObject* o) override { return o && o->isA(16) && o->getParent() == element(); }
    CSubDialog* makeRowPanel(ODBObject* o) override { return new RowPanel(o); }
    UINT rowPanelTemplate() const override { return IDD_TEST_PAGE + 1; }
};

AFX_RESOURCES(frame_test_row_panel) {
    AfxRegisterDialogTemplate({IDD_TEST_PAGE + 1, u"", 0, 0, 100, 40, DS_SETFONT | DS_CONTROL | WS_CHILD, 0, nullptr, 8,
                               nullptr, 0});
}

// The test page on a request row of the property pane: the pane creates it from the row's
// template, which the test replaces by its own for the time of the test.
struct Frame : navtest::Navigators {
    panelstest::TestApp app;
    std::vector<std::string> topics;
    OmxBaseVariantPtr base;
    OmxRequestPtr request;
    UINT requestTemplateId = 0;
    std::unique_ptr<AFX_DLGTEMPLATE> requestTemplate;
    bool forceReadOnly = false;
    bool blockEdits = false;

    void SetUp() override {
        Navigators::SetUp();
        dbHubServices().showHelpTopic = [this](const CString& topic) { topics.push_back(u8(topic)); };
        OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        request = base->appendRequests();
        request->setShortName(u"RQ");
        for (const char16_t* n : {u"A", u"B", u"C"}) request->appendParams()->setShortName(n);
        db()->commit(true);
        opened();
        requestTemplateId = propertyPageRow(6)->templateId;
        if (const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(requestTemplateId))
            requestTemplate = std::make_unique<AFX_DLGTEMPLATE>(*t);
        AFX_DLGTEMPLATE t = *AfxFindDialogTemplate(IDD_TEST_PAGE);
        t.id = requestTemplateId;
        AfxRegisterDialogTemplate(t);
        registerPropertyPage("CRequestDialog", [this](const PropertyPageArgs& a) -> CDialog* {
            PropertyPageArgs args = a;
            args.readOnly = a.readOnly || forceReadOnly;
            return new TestPage(args);
        });
    }
    void TearDown() override {
        manager.selectElement(nullptr, true);
        unregisterPropertyPage("CRequestDialog");
        if (requestTemplate) AfxRegisterDialogTemplate(*requestTemplate);
        dbHubServices().showHelpTopic = nullptr;
        request = OmxRequestPtr();
        base = OmxBaseVariantPtr();
        Navigators::TearDown();
    }
    CEmptyDialog* pane() { return static_cast<CEmptyDialog*>(frame->pane); }
    uint32_t undoCount() { return db()->getUndoCount(); }
    // Undo and redo steps and pending changes: what a command that changes nothing leaves as it was.
    std::tuple<uint32_t, uint32_t, bool> modelState() {
        return {db()->getUndoCount(), db()->getRedoCount(), db()->hasPendingChanges()};
    }
    TestPage* open() {
        // The page may be made as the location's navigators fill: the tab it opens on first.
        setTabPage(u"FrameTest", 1);
        manager.setCurrentLocation(base.object());
        if (blockEdits) manager.setEditBlocked(true);
        manager.selectElement(request.object(), true);
        return dynamic_cast<TestPage*>(pane()->getCurrentDialog());
    }
    std::string names() {
        std::string s;
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) s += u8(CString(request->getParams(i)->getShortName().c_str()));
        return s;
    }
    std::string rows(TestPage* page) {
        std::string s;
        for (int r = 0; r < page->params.GetItemCount(); ++r) s += u8(page->params.GetItemText(r, 0));
        return s;
    }
};

}  // namespace

TEST_F(Frame, NewAndDeleteActOnTheFocusedListOnly) {
    // The pane makes the page from template 1873, whose items the test page uses too.
    TestPage* page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->params.GetSafeHwnd());
    EXPECT_EQ(page->params.GetItemCount(), 3);
    const uint32_t steps = undoCount();
    // Focus in a field: nothing.
    page->edit.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(undoCount(), steps);
    // New in the list: one parameter, one undo step.
    page->params.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(request->getParamsCount(), 4u);
    EXPECT_EQ(undoCount(), steps + 1);
    db()->undo();
    EXPECT_EQ(names(), "ABC");
    // Delete of two of three selected rows, without a question.
    page->params.SetFocus();
    page->params.setCurrentRow(0);
    page->params.toggleRowSelection(0);
    page->params.toggleRowSelection(2);
    manager.notifyDeleteCommand();
    EXPECT_EQ(names(), "B");
    EXPECT_EQ(page->params.GetItemCount(), 1);
}

TEST_F(Frame, ReadOnlyPagesIgnoreNewDeleteAndMoves) {
    // The database blocked, and the pane's flag (an inherited element or a referred diag-comm).
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source);
        blockEdits = source == 0;
        forceReadOnly = source == 1;
        manager.selectElement(nullptr, true);
        TestPage* page = open();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isWritable());
        EXPECT_TRUE(page->params.isReadOnly());
        page->params.SetFocus();
        page->params.setCurrentRow(0);
        const auto before = modelState();
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
        EXPECT_EQ(page->spin(1), 0);
        EXPECT_EQ(names(), "ABC");
        EXPECT_EQ(modelState(), before);
    }
    blockEdits = false;
    manager.setEditBlocked(false);
}

TEST_F(Frame, RowMovesStopAtTheEndsAndRefuseSeveralCells) {
    TestPage* page = open();
    ASSERT_TRUE(page);
    page->params.SetFocus();
    page->params.setCurrentRow(0);
    EXPECT_EQ(page->spin(-1), 0);   // the first row towards the start
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(page->params.getCurrentRow(), 0);
    page->spin(1);
    EXPECT_EQ(names(), "BAC");
    EXPECT_EQ(page->params.getCurrentRow(), 1);
    page->params.setCurrentRow(2);
    page->spin(1);   // the last row towards the end
    EXPECT_EQ(names(), "BAC");
    EXPECT_EQ(page->params.getCurrentRow(), 2);
    // Several rows selected: the list reports more than one cell, nothing moves.
    page->params.toggleRowSelection(0);
    page->params.toggleRowSelection(1);
    ASSERT_GT(page->params.hasSelection(), 1);
    page->spin(-1);
    EXPECT_EQ(names(), "BAC");
}

TEST_F(Frame, TabIsRememberedAcrossPagesAndNoSelectionBecomesTabZero) {
    TestPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_TRUE(page->params.IsWindowVisible());
    page->m_tabs.SetCurSel(0);
    page->showCurrentTab();
    manager.selectElement(nullptr, true);
    EXPECT_EQ(getTabPage(u"FrameTest"), 0);   // written when the page went
    manager.selectElement(request.object(), true);
    page = dynamic_cast<TestPage*>(pane()->getCurrentDialog());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 0);
    page->m_tabs.SetCurSel(-1);
    page->showCurrentTab();
    EXPECT_EQ(page->m_tabs.GetCurSel(), 0);
    EXPECT_EQ(page->currentTab(), 0);
}

TEST_F(Frame, NavigationByPath) {
    TestPage* page = open();
    ASSERT_TRUE(page);
    struct Case { const char16_t* path; bool found; int row; };
    const Case cases[] = {
        {nullptr, false, -1},
        {u"<Request::RQ>", false, -1},                   // no marker
        {u"<Request::RQ><Param::>", false, -1},          // empty name
        {u"<Request::RQ><Param::C", false, -1},          // no ">"
        {u"<Request::RQ><Param::X>", false, -1},         // no such row
        {u"<Request::RQ><Param::C>", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? u8(CString(c.path)) : std::string("null"));
        page->m_tabs.SetCurSel(0);
        page->showCurrentTab();
        page->params.setCurrentRow(0);
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.found);
        if (c.found) {
            EXPECT_EQ(page->params.getCurrentRow(), c.row);
            EXPECT_EQ(page->currentTab(), 1);
            ASSERT_TRUE(page->rowPanelObject());
            EXPECT_EQ(page->rowPanelObject(), request->getParams(2).object());
        }
    }
    // The pane still answers true for a page that navigates.
    EXPECT_TRUE(pane()->selectSubElementByPath(u"<Param::X>"));
}

TEST_F(Frame, RowPanelFollowsSelectionAndGoesWithItsObjectAlsoWhenReadOnly) {
    OmxRequestPtr other = base->appendRequests();
    OmxParamPtr foreign = other->appendParams();
    db()->commit(true);
    TestPage* page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->rowPanelObject());   // row 0's panel at start
    EXPECT_EQ(page->rowPanelObject(), request->getParams(0).object());
    manager.notifyListSelection(request->getParams(1).object());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(1).object());
    // A parameter of another request is no row of this page.
    manager.notifyListSelection(foreign.object());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(1).object());
    // Read-only: removed elsewhere (undo, another page), the panel still goes.
    manager.setEditBlocked(true);
    OmxParamPtr b = request->getParams(1);
    request->removeParams(b.object());
    // The list then reports its new current row, whose panel may follow.
    EXPECT_NE(page->rowPanelObject(), b.object());
    manager.setEditBlocked(false);
}

TEST_F(Frame, HelpShowsThePageTopic) {
    TestPage* page = open();
    ASSERT_TRUE(page);
    HELPINFO info{};
    page->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/TEST.html"});
    showPageHelp(nullptr);
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/Kelmot.html");
}


TEST_F(Frame, AFailedNewOrDeleteLeavesTheDatabaseAsItWasAndSaysWhy) {
    struct Case {
        const char* name;
        bool isNew;
        Failure failure;
        const char16_t* message;
    };
    const Case cases[] = {
        {"New, model message", true, Failure::Message, u"No room for another parameter"},
        {"New, no message", true, Failure::Silent, u"could not be carried out"},
        // Rows 0 and 2 selected: the first removal goes through, the second throws.
        {"Delete of two rows, model message", false, Failure::Message, u"No room for another parameter"},
        {"Delete of two rows, no message", false, Failure::Silent, u"could not be carried out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.selectElement(nullptr, true);
        TestPage* page = open();
        ASSERT_TRUE(page);
        page->failure = c.failure;
        page->params.SetFocus();
        page->params.setCurrentRow(0);
        if (!c.isNew) {
            page->params.toggleRowSelection(0);
            page->params.toggleRowSelection(2);
        }
        const auto before = modelState();
        {
            PromptScript script;
            script.messageBox(c.message);
            c.isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
            EXPECT_EQ(script.log().size(), 1u);
        }
        EXPECT_EQ(names(), "ABC");
        EXPECT_EQ(rows(page), "ABC");
        EXPECT_EQ(modelState(), before);
        EXPECT_EQ(page->afterDeletes, 0);
        // Undo takes back the step before the command, not a part of it.
        ASSERT_FALSE(db()->undo().empty());
        EXPECT_EQ(root()->getDiagLayerContainersCount(), 0u);
        db()->redo();
        ASSERT_EQ(root()->getDiagLayerContainersCount(), 1u);
    }
}
