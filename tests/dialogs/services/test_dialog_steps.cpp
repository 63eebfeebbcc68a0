// What the author does through a reference field's selection, key or menu is one undo step, apart
// from the field edit that follows it, whatever the focus does once the selection has closed.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "dialogs/services/MessagePages.h"
#include "editors/reference/RefSelection.h"
#include "editors/resources/editor_resource.h"
#include "page_fixture.h"
#include "panels/ParamDlg.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

using namespace svctest;

namespace {

struct DialogSteps : Pages {
    OmxRequestPtr request;
    OmxParamPtr param;
    OmxDataObjectPropPtr dop;
    void SetUp() override {
        Pages::SetUp();
        dop = base->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
        dop->setShortName(u"DOP");
        request = base->appendRequests();
        request->setShortName(u"RQ");
        ODBObjectPtr p(request->appendParams(73).object());
        p->setShortName(u"P");
        ASSERT_TRUE(orvadb::setKindValue(p.get(), "Param", orvadb::enumByName("ParamType")->byText("VALUE")->value));
        param = OmxParamPtr(p);
        param->setBytePosition(1);
        param->setDopRefTarget(dop.object());
        db()->commit(true);
    }
    void TearDown() override {
        refSelection().editReference = nullptr;
        request = OmxRequestPtr();
        param = OmxParamPtr();
        dop = OmxDataObjectPropPtr();
        Pages::TearDown();
    }
    static void clickOn(CWnd& w) {
        CRect r;
        w.GetClientRect(&r);
        kelmot::test::click(&w, r.CenterPoint().x, r.CenterPoint().y);
        kelmot::test::pump();
    }
};

// The selection empties the reference; while its dialog is up the window system takes the
// activation away and gives it back only with the author's next click, as it may do.
void answerWithNoTarget() {
    refSelection().editReference = [](const char16_t*, ODBObject*, ODBReference* holder, DbManager*, const char16_t*) {
        holder->setTarget(nullptr);
        QApplication::setActiveWindow(nullptr);
        return true;
    };
}

TEST_F(DialogSteps, AReferenceChangeAndTheFieldEditAfterItAreTwoSteps) {
    struct Road {
        const char* what;
        std::function<void(CParamDlg&)> act;
    };
    const std::vector<Road> roads = {
        {"selection by a click", [](CParamDlg& p) { answerWithNoTarget(); clickOn(p.m_dopBaseRef); }},
        {"selection by a key", [](CParamDlg& p) {
             answerWithNoTarget();
             p.m_dopBaseRef.SetFocus();
             kelmot::test::typeText(&p.m_dopBaseRef, " ");
             kelmot::test::pump();
         }},
        {"Clear of the context menu", [](CParamDlg& p) { p.m_dopBaseRef.SendMessage(WM_COMMAND, kelmot::editors::ID_REF_CLEAR); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        param->setBytePosition(1);
        param->setDopRefTarget(dop.object());
        db()->commit(true);
        kelmot::test::showActive(frame);
        auto* page = show<CRequestDialog>(request.object(), base.object());
        ASSERT_TRUE(page);
        auto* panel = dynamic_cast<CParamDlg*>(page->paramPanel());
        ASSERT_TRUE(panel);
        const uint32_t steps = db()->getUndoCount();

        road.act(*panel);
        refSelection().editReference = nullptr;
        ASSERT_FALSE(param->getDopRefTarget());
        clickOn(panel->m_bytePosition);
        kelmot::test::showActive(frame);
        panel->m_bytePosition.SetSel(0, -1);
        kelmot::test::typeText(&panel->m_bytePosition, "7");
        clickOn(panel->m_bitPosition);
        ASSERT_EQ(param->getBytePosition(), 7u);
        EXPECT_EQ(db()->getUndoCount(), steps + 2);

        // Ctrl+Z takes back the field edit alone, the second one the reference's change.
        manager.selectElement(nullptr, true);
        kelmot::test::pump();
        db()->undo();
        EXPECT_EQ(param->getBytePosition(), 1u);
        EXPECT_FALSE(param->getDopRefTarget());
        db()->undo();
        EXPECT_EQ(param->getDopRefTarget().get(), dop.object());
        // Redo brings each back, one at a time.
        db()->redo();
        EXPECT_FALSE(param->getDopRefTarget());
        EXPECT_EQ(param->getBytePosition(), 1u);
        db()->redo();
        EXPECT_EQ(param->getBytePosition(), 7u);
    }
}

}  // namespace
