// The request and response pages: the parameter grid with its kind offers, the parameter panel
// that follows the selection and the kind, row moves and the default PDU.
#include <gtest/gtest.h>

#include "appconfig/settings.h"
#include "dialogs/services/MessagePages.h"
#include "page_fixture.h"
#include "panels/ParamDlg.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

using namespace svctest;

namespace {

// The value of a parameter kind, by its ODX text.
int paramKind(const char* text) { return orvadb::enumByName("ParamType")->byText(text)->value; }

struct MessagePages : Pages {
    OmxRequestPtr request;
    void SetUp() override {
        Pages::SetUp();
        request = base->appendRequests();
        request->setShortName(u"RQ");
        for (const char16_t* n : {u"A", u"B", u"C"}) request->appendParams(73)->setShortName(n);
        db()->commit(true);
    }
    void TearDown() override {
        request = OmxRequestPtr();
        Pages::TearDown();
    }
    std::string names(ODBObject* msg) {
        std::string s;
        const orvadb::MemberMeta* m = msg->getClassMeta()->member("Params");
        for (uint32_t i = 0; i < orvadb::getItemCount(msg, m); ++i)
            s += u8(CString(orvadb::getItem(msg, m, i)->getShortName().c_str()));
        return s;
    }
    // The kinds the ParamType cell offers, bound to the first parameter.
    static std::vector<std::string> kinds(CMessagePage* page) {
        std::vector<std::string> out;
        auto* combo = dynamic_cast<CComboBox*>(page->grid().getColumnData(3)->editor);
        auto* control = dynamic_cast<CDbControl*>(page->grid().getColumnData(3)->editor);
        if (!combo || !control) return out;
        control->bind(page->grid().getRowObject(0).get(), nullptr);
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString t;
            combo->GetLBText(i, t);
            out.push_back(u8(t));
        }
        return out;
    }
    static bool offers(const std::vector<std::string>& list, const char* kind) {
        return std::find(list.begin(), list.end(), kind) != list.end();
    }
};

TEST_F(MessagePages, KindOffersByElementClass) {
    struct Case { DbObjectClass cls; bool matching, nrc, tableEntry, dynamic; const char* topic; };
    const Case cases[] = {
        {6, false, false, false, false, "Kelmot.chm::/Html/8E42E63E06E5084CA1863A0C62CC2553.html"},
        {56, true, false, false, true, "Kelmot.chm::/Html/6E1C3936BD941B46BF818D4420907C4A.html"},
        {57, true, true, false, true, "Kelmot.chm::/Html/882CFB3D0792DB4BA3A3B6E0E076D63C.html"},
        {55, true, true, false, true, "Kelmot.chm::/Html/9446FEA37D25154B9F6B010D29BD0424.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        ODBObjectPtr msg;
        if (c.cls == 6) msg = ODBObjectPtr(request.object());
        else {
            OmxDiagLayerPtr layer(base.object());
            const char* member = c.cls == 56 ? "PosResponses" : c.cls == 57 ? "NegResponses" : "GlobalNegResponses";
            msg = orvadb::createObject(layer.object(), layer->getClassMeta()->member(member), c.cls);
            ASSERT_TRUE(msg) << member;
            OmxResponsePtr(msg.get())->appendParams(73);
            db()->commit(true);
        }
        topics.clear();
        auto* page = show<CMessagePage>(msg.get(), base.object());
        ASSERT_TRUE(page);
        const auto offered = kinds(page);
        EXPECT_EQ(offers(offered, "MATCHING-REQUEST-PARAM"), c.matching);
        EXPECT_EQ(offers(offered, "NRC-CONST"), c.nrc);
        EXPECT_EQ(offers(offered, "TABLE-ENTRY"), c.tableEntry);
        EXPECT_EQ(offers(offered, "DYNAMIC"), c.dynamic);
        EXPECT_TRUE(offers(offered, "VALUE"));
        page->SendMessage(WM_HELP, 0, 0);
        EXPECT_EQ(topics, std::vector<std::string>{c.topic});
        manager.selectElement(nullptr, true);
    }
}

TEST_F(MessagePages, ThePanelFollowsTheSelectionAndTheKindOfItsParameter) {
    const auto before = modelState();
    auto* page = show<CRequestDialog>(request.object(), base.object());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->paramPanel());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(0).object());
    EXPECT_EQ(modelState(), before);   // showing writes nothing
    manager.notifyListSelection(request->getParams(1).object());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(1).object());
    const int built = page->rowPanelsBuilt();
    // Another parameter's kind changes: the panel stays.
    ASSERT_TRUE(orvadb::setKindValue(request->getParams(2).object(), "Param", paramKind("RESERVED")));
    EXPECT_EQ(page->rowPanelsBuilt(), built);
    // The shown one's kind changes: a new panel.
    ODBObjectPtr shown(page->rowPanelObject());
    ASSERT_TRUE(orvadb::setKindValue(shown.get(), "Param", paramKind("CODED-CONST")));
    EXPECT_EQ(page->rowPanelsBuilt(), built + 1);
    // Deleting the shown parameter empties the panel area, by the model or by Delete, until
    // another row is chosen.
    request->removeParams(shown.get());
    EXPECT_FALSE(page->paramPanel());
    EXPECT_FALSE(page->rowPanelObject());
    EXPECT_EQ(page->grid().GetItemCount(), 2);
    manager.notifyListSelection(request->getParams(0).object());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(0).object());
    page->grid().SetFocus();
    page->grid().setCurrentRow(0);
    manager.notifyDeleteCommand();
    kelmot::test::pump(5);
    EXPECT_EQ(names(request.object()), "C");
    EXPECT_FALSE(page->paramPanel());
    EXPECT_EQ(page->grid().GetItemCount(), 1);
    // The views hear of a removal in no fixed order: the grid first, then the page, gives the same.
    page->grid().SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(page->grid().GetItemCount(), 2);
    ODBObjectPtr first(request->getParams(0).object());
    page->grid().setCurrentRow(0);
    manager.notifyListSelection(first.get());
    manager.suspendNotifications(false);
    request->removeParams(first.get());
    manager.suspendNotifications(true);
    page->grid().onObjectDeleted(first.get());   // reports the row that is now current
    EXPECT_FALSE(page->paramPanel());
    static_cast<DbView*>(page)->onObjectDeleted(first.get());
    EXPECT_FALSE(page->paramPanel());
    EXPECT_EQ(page->grid().GetItemCount(), 1);
    // Another parameter's removal leaves the shown panel alone.
    manager.notifyListSelection(request->getParams(0).object());
    ODBObjectPtr added(request->appendParams(73).object());
    db()->commit(true);
    manager.notifyListSelection(request->getParams(0).object());
    request->removeParams(added.get());
    EXPECT_EQ(page->rowPanelObject(), request->getParams(0).object());
}

TEST_F(MessagePages, MovesAtTheEndsAndNewAndDeleteOnTheGrid) {
    auto* page = show<CRequestDialog>(request.object(), base.object());
    ASSERT_TRUE(page);
    page->grid().SetFocus();
    page->grid().setCurrentRow(0);
    page->moveSelectedParam(-1);
    EXPECT_EQ(names(request.object()), "ABC");
    page->grid().setCurrentRow(2);
    page->moveSelectedParam(1);
    EXPECT_EQ(names(request.object()), "ABC");
    page->moveSelectedParam(-1);
    EXPECT_EQ(names(request.object()), "ACB");
    EXPECT_EQ(page->grid().getCurrentRow(), 1);
    const uint32_t steps = undoCount();
    page->grid().SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(request->getParamsCount(), 4u);
    EXPECT_EQ(page->rowPanelObject(), request->getParams(3).object());
    EXPECT_EQ(undoCount(), steps + 1);
    page->grid().SetFocus();
    page->grid().setCurrentRow(3);
    manager.notifyDeleteCommand();
    EXPECT_EQ(names(request.object()), "ACB");
    // Navigation by the "Param" marker.
    EXPECT_TRUE(page->selectSubElementByPath(u"<Request::RQ><Param::B>"));
    EXPECT_EQ(page->grid().getCurrentRow(), 2);
    EXPECT_FALSE(page->selectSubElementByPath(u"<Request::RQ>"));
}

// New on the grid names the parameter as new elements are named, numbered past the ones there;
// it is of the grid's first kind, a CODED-CONST.
TEST_F(MessagePages, NewParametersGetNumberedDefaultNames) {
    OmxPosResponsePtr response = base->appendPosResponses();
    response->setShortName(u"PR");
    db()->commit(true);
    struct Case {
        ODBObject* message;
        const char* names;
    };
    const Case cases[] = {{request.object(), "ABCParamCodedConst_4ParamCodedConst_5"},
                          {response.object(), "ParamCodedConst_1ParamCodedConst_2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(CString(c.message->getShortName())));
        CMessagePage* page = c.message == request.object() ? static_cast<CMessagePage*>(show<CRequestDialog>(c.message, base.object()))
                                                           : show<CResponseDialog>(c.message, base.object());
        ASSERT_TRUE(page);
        for (int i = 0; i < 2; ++i) {
            page->grid().SetFocus();
            manager.notifyNewCommand();
        }
        EXPECT_EQ(names(c.message), c.names);
    }
}

// Parameters put into the message from elsewhere (a paste, a macro) are of a concrete kind, not of
// the grid's row class: each gets its row at once; one put into another message gets none.
TEST_F(MessagePages, ParametersOfEveryKindInsertedElsewhereGetTheirRow) {
    OmxRequestPtr other = base->appendRequests();
    other->setShortName(u"RQ2");
    db()->commit(true);
    auto* page = show<CRequestDialog>(request.object(), base.object());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->grid().GetItemCount(), 3);
    other->appendParams(72)->setShortName(u"X");
    kelmot::test::pump();
    EXPECT_EQ(page->grid().GetItemCount(), 3) << "a parameter of another request";
    OmxParamPtr coded = request->appendParams(72);
    coded->setShortName(u"SID");
    kelmot::test::pump();
    ASSERT_EQ(page->grid().GetItemCount(), 4);
    EXPECT_EQ(page->grid().getRowObject(page->grid().getCurrentRow()).get(), coded.object());
    int rows = 0;
    for (int r = 0; r < page->grid().GetItemCount(); ++r) rows += page->grid().getRowObject(r).get() == coded.object();
    EXPECT_EQ(rows, 1);
}

TEST_F(MessagePages, TiColumnHiddenUnderRuleSetTwo) {
    for (int ruleSet : {1, 2}) {
        SCOPED_TRACE(ruleSet);
        RuleSet rules(ruleSet);
        // The first round's list kept its layout.
        setListColumInfo(u"IDX_REQUEST_PARAMS_CTRL", u"");
        setListOrderArray(u"IDX_REQUEST_PARAMS_CTRL", u"");
        auto* page = show<CRequestDialog>(request.object(), base.object());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->grid().getColumnData(2)->hidden, ruleSet == 2);
        manager.selectElement(nullptr, true);
    }
}

TEST_F(MessagePages, CaptureOfARequestPage) {
    auto* page = show<CRequestDialog>(request.object(), base.object());
    ASSERT_TRUE(page);
    frame->MoveWindow(0, 0, 250 + 760, 720);
    kelmot::test::pump(20);
    EXPECT_FALSE(kelmot::test::captureWindow(page, "request_page.png").empty());
}

}  // namespace
