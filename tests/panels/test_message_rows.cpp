// The message tree: the row text of a message no layer holds, and the Alt click that goes to the
// message where a plain click does nothing.
#include "panel_fixture.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afximpl.h"

#include <QtCore/Qt>

using namespace panelstest;

TEST_F(PanelHost, MessageRowsNameNoLayerAsNotAvailable) {
    OmxPosResponsePtr response = variant->appendPosResponses();
    response->setShortName(u"PR");
    auto param = response->appendParams(eOmxClass_ParamCodedConst);
    param->setBytePosition(0);
    param->setCodedValue(u"5");
    OmxRequestPtr request = variant->appendRequests();
    request->setShortName(u"RQ");
    db()->commit(true);
    EXPECT_EQ(u8(communicationRowText(response.object(), false)), "[5] PR [BV]");
    EXPECT_EQ(u8(communicationRowText(request.object(), true)), "[00] RQ [BV]");
    // taken out of its layer (the handle keeps it): no layer holds it any more
    ASSERT_TRUE(variant->removePosResponses(response.object()));
    ASSERT_TRUE(variant->removeRequests(request.object()));
    EXPECT_EQ(u8(communicationRowText(response.object(), false)), "[5] PR [n.a.]");
    EXPECT_EQ(u8(communicationRowText(request.object(), true)), "[00] RQ [n.a.]");
    EXPECT_EQ(u8(communicationRowText(nullptr, true)), "");
}

TEST_F(PanelHost, AltClickGoesToTheMessageAndAPlainClickDoesNot) {
    OmxDiagServicePtr service(variant->appendDiagComms(eOmxClass_DiagService).object());
    service->setShortName(u"S");
    OmxPosResponsePtr response = variant->appendPosResponses();
    response->setShortName(u"PR");
    response->setOdxId(u"ID.PR");
    service->addPosResponseRefs(response.object());
    db()->commit(true);
    auto* panel = show(new CCommunicationServiceDialog(service.object(), &manager, false), IDD_COMM_SERVICE);
    kelmot::test::showActive(&host);
    struct Seen : DbView {
        std::vector<ODBObject*> selected;
        void onElementSelected(ODBObject* o) override { selected.push_back(o); }
    } seen;
    seen.setDbManager(&manager);
    int asked = 0;
    panelSelectors().selectPosResponse = [&](ODBObject*, OmxPosResponsePtr&, DbManager*) { return ++asked, false; };
    panel->m_tree.SetFocus();
    panel->m_tree.SelectItem(panel->m_tree.GetChildItem(panel->m_responsesCategory));
    auto notify = [&](int code, Qt::KeyboardModifiers modifiers) {
        afx::setMessageModifiers(modifiers);
        NMHDR hdr{panel->m_tree.GetSafeHwnd(), IDC_COMM_TREE, static_cast<UINT>(code)};
        const LRESULT r = panel->SendMessage(WM_NOTIFY, IDC_COMM_TREE, reinterpret_cast<LPARAM>(&hdr));
        afx::setMessageModifiers(Qt::NoModifier);
        return r;
    };
    ASSERT_TRUE(panel->canGoToReferencedItem());
    notify(NM_CLICK, Qt::NoModifier);
    EXPECT_TRUE(seen.selected.empty());
    notify(NM_CLICK, Qt::AltModifier);
    EXPECT_EQ(seen.selected, std::vector<ODBObject*>{response.object()});
    // Alt with a double click goes there too, and runs no New
    notify(NM_DBLCLK, Qt::AltModifier);
    EXPECT_EQ(seen.selected.size(), 2u);
    EXPECT_EQ(asked, 0);
    // on a group row Alt click goes nowhere
    panel->m_tree.SelectItem(panel->m_responsesCategory);
    notify(NM_CLICK, Qt::AltModifier);
    EXPECT_EQ(seen.selected.size(), 2u);
    seen.destroyView();
    panelSelectors() = PanelSelectors{};
}
