// The frame every element page follows, through a small page of its own and the name-only pages.
#include <gtest/gtest.h>

#include "appconfig/settings.h"
#include "dialogs/services/NamePages.h"
#include "dialogs/services/resources/page_resource.h"
#include "lists/GridInstances.h"
#include "editors/text/NameFamilies.h"
#include "page_fixture.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxres.h"

CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }

using namespace svctest;

namespace {

constexpr UINT IDD_TEST_PAGE = 9500;
constexpr int IDC_TEST_EDIT = 9501;

AFX_RESOURCES(frame_test_page) {
    static const AFX_DLGITEM items[] = {
        RcControl(u"", IDC_SRV_TABS, u"SysTabControl32", WS_TABSTOP, 4, 4, 300, 14),
        RcControl(u"", IDC_MSG_PARAMS, u"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP, 4, 20,
                  300, 100),
        RcControl(u"", IDC_REQUEST_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 306, 20, 10, 24),
        RcEditText(IDC_TEST_EDIT, 4, 124, 100, 12),
        RcLText(u"", IDC_MSG_PARAM_FRAME, 4, 140, 300, 60),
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

// A page over a request's parameters: one list, two tabs (the list on tab 1), a row panel.
class TestPage : public CElementPage {
public:
    explicit TestPage(const PropertyPageArgs& a)
        : CElementPage(a.element, 6, a.manager, a.readOnly, a.doc, u"FrameTest", u"Kelmot.chm::/Html/TEST.html") {}
    RequestParameterControl params;
    CEdit edit;
    CSubDlgFrame panelFrame;
    std::vector<int> tabsShown;

    bool selectSubElementByPath(LPCTSTR path) override { return selectRowByPath(path, u"Param", params, 1); }
    LRESULT spin(int step) {
        auto* request = omxCast<OmxRequest>(element());
        return moveRows(params, step, [request](uint32_t i) { return request->moveParamsUp(i); },
                        [request](uint32_t i) { return request->moveParamsDown(i); });
    }

protected:
    void initPage() override {
        m_tabs.SubclassDlgItem(IDC_SRV_TABS, this);
        edit.SubclassDlgItem(IDC_TEST_EDIT, this);
        panelFrame.SubclassDlgItem(IDC_MSG_PARAM_FRAME, this);
        params.SubclassDlgItem(IDC_MSG_PARAMS, this);
        params.init(getDbManager(), u"IDX_FRAME_TEST", 16);
        addEditorColumn(params, u"ShortName", new CShortNameStringEdit<OmxParam>);
        params.setSortDisabled(true);
        params.finishColumnSetup();
        params.fillFromParent(OmxRequestPtr(element()));
        params.setReadOnly(!isWritable());
        insertTabs({u"Zero", u"One"});
    }
    std::vector<CEditListControl*> pageLists() override { return {&params}; }
    void newInList(CEditListControl&) override { omxCast<OmxRequest>(element())->appendParams(); }
    void removeRowObject(CEditListControl&, ODBObject* o) override { omxCast<OmxRequest>(element())->removeParams(o); }
    void showTabControls(int tab) override {
        tabsShown.push_back(tab);
        params.ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
    }
    UINT tabId() const override { return IDC_SRV_TABS; }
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

// The test page on the request row: the pane creates it from the row's template, which the test
// replaces by its own for the time of the test.
struct Frame : Pages {
    OmxRequestPtr request;
    AFX_DLGTEMPLATE requestTemplate{};
    bool forceReadOnly = false;
    void SetUp() override {
        Pages::SetUp();
        requestTemplate = *AfxFindDialogTemplate(IDD_REQUEST);
        AFX_DLGTEMPLATE t = *AfxFindDialogTemplate(IDD_TEST_PAGE);
        t.id = IDD_REQUEST;
        AfxRegisterDialogTemplate(t);
        registerPropertyPage("CRequestDialog", [this](const PropertyPageArgs& a) -> CDialog* {
            PropertyPageArgs args = a;
            args.readOnly = a.readOnly || forceReadOnly;
            return new TestPage(args);
        });
        request = base->appendRequests();
        request->setShortName(u"RQ");
        for (const char16_t* n : {u"A", u"B", u"C"}) request->appendParams()->setShortName(n);
        db()->commit(true);
    }
    void TearDown() override {
        manager.selectElement(nullptr, true);
        registerServicePages();
        AfxRegisterDialogTemplate(requestTemplate);
        request = OmxRequestPtr();
        Pages::TearDown();
    }
    TestPage* open() {
        manager.setCurrentLocation(base.object());
        if (blockEdits) manager.setEditBlocked(true);
        setTabPage(u"FrameTest", 1);
        manager.selectElement(request.object(), true);
        auto* page = dynamic_cast<TestPage*>(pane()->getCurrentDialog());
        return page;
    }
    std::string names() {
        std::string s;
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) s += u8(CString(request->getParams(i)->getShortName().c_str()));
        return s;
    }
};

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

// ---------------------------------------------------------------- the name-only pages

TEST_F(Pages, VariableGroupAndFunctionalClassPages) {
    OmxVariableGroupPtr group = base->appendVariableGroups();
    group->setShortName(u"VG");
    OmxFunctClassPtr fc = base->appendFunctClasss();
    ASSERT_TRUE(fc);
    fc->setShortName(u"FC");
    db()->commit(true);
    struct Case { ODBObject* element; const char* topic; };
    const Case cases[] = {
        {group.object(), "Kelmot.chm::/Html/2726C279AF5B5D45937E283D5D20B161.html"},
        {fc.object(), "Kelmot.chm::/Html/0B82EF64A8FF6A4BB66B21E23F9ABE47.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        topics.clear();
        const auto before = modelState();
        auto* page = show<CNameOnlyPage>(c.element, base.object());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->namePanel());
        EXPECT_FALSE(page->isReadOnly());
        page->SendMessage(WM_HELP, 0, 0);
        EXPECT_EQ(topics, std::vector<std::string>{c.topic});
        manager.selectElement(nullptr, true);
        EXPECT_EQ(modelState(), before);
    }
    // The functional class page is read-only in a blocked database even when the pane says not.
    registerPropertyPage("CFunctClassDialog", [this](const PropertyPageArgs& a) -> CDialog* {
        PropertyPageArgs writable = a;
        writable.readOnly = false;
        return new CFunctClassDialog(writable);
    });
    blockEdits = true;
    auto* page = show<CFunctClassDialog>(fc.object(), base.object());
    blockEdits = false;
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_TRUE(page->namePanel()->readOnly);
    manager.setEditBlocked(false);
    registerServicePages();
}

}  // namespace
