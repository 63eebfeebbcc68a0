// The communication-service panel: its message tree, New, Delete, moves and navigation.
#include "panel_fixture.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"

#include <QtCore/Qt>

using namespace panelstest;

namespace {

// The fixture for the message tree. The tests fill the pointers with what they append, and rows()
// and row() read the tree through panel, so open() must come first. What is appended before open()
// is in the tree from the start; later changes have to reach it as notifications.
struct Messages : PanelHost {
    OmxDiagServicePtr service;
    OmxRequestPtr request;
    std::vector<OmxPosResponsePtr> pos;
    OmxNegResponsePtr neg;
    CCommunicationServiceDialog* panel = nullptr;

    // A message whose first CODED-CONST at byte 0 holds id (none: no identifier).
    template <class P>
    P message(P made, const char16_t* name, int id) {
        made->setShortName(name);
        made->setOdxId(u"ID." + std::u16string(name));
        // A negative id adds no parameter at all, so the row carries no bracketed identifier.
        // Otherwise the value is stored as decimal text: 0x2E goes in as "46" and the row shows it
        // again as [2E].
        if (id >= 0) {
            auto p = made->appendParams(eOmxClass_ParamCodedConst);
            p->setBytePosition(0);
            p->setCodedValue(orvadb::fromUtf8(std::to_string(id)));
        }
        return made;
    }
    void SetUp() override {
        PanelHost::SetUp();
        service = OmxDiagServicePtr(variant->appendDiagComms(eOmxClass_DiagService).object());
        service->setShortName(u"S");
        db()->commit(true);
    }
    void TearDown() override {
        // The fixture's own pointers are let go before the base class tears down, so none of them
        // outlives what PanelHost set up.
        service = OmxDiagServicePtr();
        request = OmxRequestPtr();
        pos.clear();
        neg = OmxNegResponsePtr();
        PanelHost::TearDown();
    }
    // The texts of the category's direct children from top to bottom; a category without rows
    // gives an empty vector.
    std::vector<std::string> rows(HTREEITEM category) {
        std::vector<std::string> out;
        for (HTREEITEM i = panel->m_tree.GetChildItem(category); i; i = panel->m_tree.GetNextSiblingItem(i))
            out.push_back(u8(panel->m_tree.GetItemText(i)));
        return out;
    }
    // Counts from 0: row(category, 1) steps once from the first child to the second. Past the end,
    // or in an empty category, the loop runs out of siblings and the result is null.
    HTREEITEM row(HTREEITEM category, int n) {
        HTREEITEM i = panel->m_tree.GetChildItem(category);
        while (i && n-- > 0) i = panel->m_tree.GetNextSiblingItem(i);
        return i;
    }
    void open(bool readOnly = false) {
        panel = show(new CCommunicationServiceDialog(service.object(), &manager, readOnly), IDD_COMM_SERVICE, readOnly);
    }
};

}  // namespace

TEST_F(Messages, RowsShowIdentifierNameAndLayer) {
    request = message(variant->appendRequests(), u"RQ", 0x2E);
    service->setRequestRefTarget(request.object());
    // One hexadecimal digit stays one digit: 0x0A shows as [A], not [0A]. The next response, made
    // with -1, shows its name without any identifier.
    pos.push_back(message(variant->appendPosResponses(), u"PR_low", 0x0A));
    pos.push_back(message(variant->appendPosResponses(), u"PR_none", -1));
    for (auto& r : pos) service->addPosResponseRefs(r.object());
    neg = message(variant->appendNegResponses(), u"NR", 0x7F);
    service->addNegResponseRefs(neg.object());
    db()->commit(true);
    open();
    EXPECT_EQ(rows(panel->m_requestCategory), std::vector<std::string>{"[2E] RQ [BV]"});
    EXPECT_EQ(rows(panel->m_responsesCategory), (std::vector<std::string>{"[A] PR_low [BV]", "PR_none [BV]"}));
    EXPECT_EQ(rows(panel->m_negativeCategory), std::vector<std::string>{"[7F] NR [BV]"});
    // a rename elsewhere shows at once
    pos[1]->setShortName(u"PR_renamed");
    // The size is asserted first because the next line indexes the second row.
    ASSERT_EQ(rows(panel->m_responsesCategory).size(), 2u);
    EXPECT_EQ(rows(panel->m_responsesCategory)[1], "PR_renamed [BV]");
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "communication_service_2028.png").empty());
}

namespace {
// A service with one request (identifier 22), three positive responses and one negative response,
// open in an editable panel. The responses have no identifier, which names() relies on.
struct Filled : Messages {
    void SetUp() override {
        Messages::SetUp();
        request = message(variant->appendRequests(), u"RQ", 0x22);
        service->setRequestRefTarget(request.object());
        for (const char16_t* n : {u"P0", u"P1", u"P2"}) {
            pos.push_back(message(variant->appendPosResponses(), n, -1));
            service->addPosResponseRefs(pos.back().object());
        }
        neg = message(variant->appendNegResponses(), u"NR", -1);
        service->addNegResponseRefs(neg.object());
        // Committed before the panel opens, so that the undo steps a test takes back are those of
        // its own commands and not this setup.
        db()->commit(true);
        open();
        kelmot::test::showActive(&host);
    }
    std::vector<std::string> names(HTREEITEM category) {
        std::vector<std::string> out;
        // Cuts each row at its first blank: "P0 [BV]" gives "P0". A row with an identifier would
        // give that instead, "[22] RQ [BV]" becoming "[22]", so the request's row is compared
        // whole through rows().
        for (auto& r : rows(category)) out.push_back(r.substr(0, r.find(' ')));
        return out;
    }
};
using Names = std::vector<std::string>;
}  // namespace

TEST_F(Filled, NewAddsThroughTheGroupsSelector) {
    std::vector<std::string> asked;
    auto extraReq = message(variant->appendRequests(), u"RQ2", 0x31);
    auto extraPos = message(variant->appendPosResponses(), u"P3", -1);
    auto extraNeg = message(variant->appendNegResponses(), u"NR2", -1);
    panelSelectors().selectRequest = [&](ODBObject* ctx, OmxRequestPtr& t, DbManager*) {
        asked.push_back("request");
        EXPECT_EQ(ctx, service.object());
        EXPECT_EQ(t.object(), request.object());   // the current request is the starting point
        t = extraReq;
        return true;
    };
    panelSelectors().selectPosResponse = [&](ODBObject*, OmxPosResponsePtr& t, DbManager*) {
        asked.push_back("pos");
        t = extraPos;
        return true;
    };
    panelSelectors().selectNegResponse = [&](ODBObject*, OmxNegResponsePtr&, DbManager*) {
        asked.push_back("neg");
        return false;   // cancelled: nothing changes
    };
    panel->m_tree.SetFocus();
    panel->m_tree.SelectItem(panel->m_requestCategory);
    // The command names no group: the panel takes it from the row selected in the tree, here the
    // request category. A service has one request reference, so New replaces its target instead of
    // adding a row.
    manager.notifyNewCommand();
    EXPECT_EQ(service->getRequestRefTarget(), extraReq.object());
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 1));   // a row: its group
    manager.notifyNewCommand();
    // The new response goes to the end of the list, not behind P1, which was the selected row.
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P0", "P1", "P2", "P3"}));
    panel->m_tree.SelectItem(panel->m_negativeCategory);
    manager.notifyNewCommand();
    EXPECT_EQ(service->getNegResponseRefsCount(), 1u);
    EXPECT_EQ(asked, (Names{"request", "pos", "neg"}));
    // a plain double click runs New, with Alt it goes to the message
    asked.clear();
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 0));
    panelSelectors().selectPosResponse = [&](ODBObject*, OmxPosResponsePtr&, DbManager*) {
        asked.push_back("pos");
        return false;
    };
    // The double click is sent straight to the panel in the form in which a tree control notifies
    // its parent. SendMessage returns after the handling, so asked can be checked at once.
    NMHDR hdr{panel->m_tree.GetSafeHwnd(), IDC_COMM_TREE, static_cast<UINT>(NM_DBLCLK)};
    panel->SendMessage(WM_NOTIFY, IDC_COMM_TREE, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(asked, Names{"pos"});
    // The lambdas hold references to this test's locals, so they must not stay in the shared
    // selectors once the test returns.
    panelSelectors() = PanelSelectors{};
}

TEST_F(Filled, DeleteRemovesOnlyTheReferenceAndUndoKeepsGoToRight) {
    panel->m_tree.SetFocus();
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 1));
    manager.notifyDeleteCommand();
    db()->commit(true);
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P0", "P2"}));
    EXPECT_TRUE(variant->findPosResponses(u"P1"));   // the message stays
    panel->m_tree.SelectItem(panel->m_requestItem);
    manager.notifyDeleteCommand();
    // A commit after each delete makes two undo steps. The two undos below take them back in
    // reverse: first the request's reference, then P1.
    db()->commit(true);
    EXPECT_FALSE(service->getRequestRefTarget());
    EXPECT_TRUE(rows(panel->m_requestCategory).empty());
    EXPECT_TRUE(variant->findRequests(u"RQ"));
    // undo brings both back, and the rows name the responses the service holds
    db()->undo();
    db()->undo();
    EXPECT_EQ(rows(panel->m_requestCategory), Names{"[22] RQ [BV]"});
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P0", "P1", "P2"}));
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 2));
    ODBObject* selected = nullptr;
    // A view that records the object the panel navigates to. It writes through out into selected,
    // which lets the test reset selected and see whether a second navigation happens.
    struct Seen : DbView {
        ODBObject** out;
        void onElementSelected(ODBObject* o) override { *out = o; }
    } seen;
    seen.out = &selected;
    seen.setDbManager(&manager);
    panel->goToReferencedItem();
    EXPECT_EQ(selected, pos[2].object());
    // a row whose response the service no longer holds goes nowhere
    selected = nullptr;
    // From here to the call with true the panel hears nothing of the removal. The row of P2
    // therefore stays selected at index 2 while the service holds only indexes 0 and 1.
    manager.suspendNotifications(false);
    service->removePosResponseRefs(2);
    manager.suspendNotifications(true);
    // The row alone makes the command available; the response is looked up when the command runs,
    // finds nothing, and no selection is sent.
    EXPECT_TRUE(panel->canGoToReferencedItem());
    panel->goToReferencedItem();
    EXPECT_EQ(selected, nullptr);
    seen.destroyView();
}

TEST_F(Filled, SpinMovesTheSelectedResponseAndStopsAtTheEnds) {
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 0));
    EXPECT_TRUE(panel->m_spin.IsWindowEnabled());
    panel->moveSelectedResponse(-1);   // already first
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P0", "P1", "P2"}));
    panel->moveSelectedResponse(1);
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P1", "P0", "P2"}));
    EXPECT_EQ(service->getPosResponseRefsTarget(1), pos[0].object());
    // The selection travels with the moved response, so the next call moves P0 again: from P1, P0,
    // P2 to P1, P2, P0. The call after that finds it last and changes nothing.
    EXPECT_EQ(panel->m_tree.GetSelectedItem(), row(panel->m_responsesCategory, 1));
    panel->moveSelectedResponse(1);
    panel->moveSelectedResponse(1);   // at the end
    EXPECT_EQ(names(panel->m_responsesCategory), (Names{"P1", "P2", "P0"}));
    panel->m_tree.SelectItem(panel->m_requestItem);
    EXPECT_FALSE(panel->m_spin.IsWindowEnabled());
}

// The service's request deleted: its REQUEST-REF stays, resolving to nothing, and shows as a
// reference field shows it; Delete removes the reference, undo brings the row back.
TEST_F(Messages, ARequestDeletedShowsTheReferenceThatResolvesToNothing) {
    request = message(variant->appendRequests(), u"RQ", 0x22);
    service->setRequestRefTarget(request.object());
    db()->commit(true);
    open();
    kelmot::test::showActive(&host);
    variant->removeRequests(request.object());
    request = OmxRequestPtr();
    // The removal of the request gets a step of its own, so the undo at the end brings back only
    // the reference, still unresolved, and not the request.
    db()->commit(true);
    ASSERT_TRUE(service->getRequestRef()->getKind());
    // With no target there is no name to show, so the row falls back on the identifier kept in the
    // reference, the "ID.RQ" that message() composed.
    EXPECT_EQ(rows(panel->m_requestCategory), std::vector<std::string>{"->   ID.RQ (unresolved)"});
    panel->m_tree.SetFocus();
    panel->m_tree.SelectItem(panel->m_requestItem);
    manager.notifyDeleteCommand();
    db()->commit(true);
    EXPECT_FALSE(service->getRequestRef()->getKind());
    EXPECT_TRUE(rows(panel->m_requestCategory).empty());
    db()->undo();
    EXPECT_EQ(rows(panel->m_requestCategory), std::vector<std::string>{"->   ID.RQ (unresolved)"});
}

TEST_F(Messages, ReadOnlyPanelsNeitherMoveNorAddNorDelete) {
    for (const char16_t* n : {u"P0", u"P1"}) {
        pos.push_back(message(variant->appendPosResponses(), n, -1));
        service->addPosResponseRefs(pos.back().object());
    }
    db()->commit(true);
    open(true);
    int asked = 0;
    // Counts the call and then declines, so a selector that ran by mistake would show up in asked.
    panelSelectors().selectPosResponse = [&](ODBObject*, OmxPosResponsePtr&, DbManager*) { return ++asked, false; };
    panel->m_tree.SetFocus();
    // The first of two responses could move down on an editable panel, so an unchanged order is
    // due to the read-only state and not to the end of the list.
    panel->m_tree.SelectItem(row(panel->m_responsesCategory, 0));
    EXPECT_FALSE(panel->m_spin.IsWindowEnabled());
    panel->moveSelectedResponse(1);
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(asked, 0);
    // The count rules out an added or deleted reference, the first target a move.
    EXPECT_EQ(service->getPosResponseRefsCount(), 2u);
    EXPECT_EQ(service->getPosResponseRefsTarget(0), pos[0].object());
    panelSelectors() = PanelSelectors{};
}

TEST(MessagesOfSomersault, ServiceRowsCarryTheSid) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    TestApp app;
    TempDir tmp;
    // Declared after the temporary directory, so the manager is destroyed before the directory
    // that holds its database file.
    DbManager manager{nullptr};
    ASSERT_TRUE(manager.openDatabase(tmp.file("s.qyd"), false));
    ASSERT_NE(importPDXToDatabase(manager.getDatabase(), orvadb::fromUtf8((dir / "odxtools/somersault.pdx").string()).c_str(), nullptr),
              kPdxImportFailed);
    ODBObjectPtr service;
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    // Looks through the base variants of each container; the two outer loops end once a layer has
    // yielded the service.
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount() && !service; ++c) {
        auto container = root->getDiagLayerContainers(c);
        for (uint32_t b = 0; b < container->getBaseVariantsCount() && !service; ++b) {
            auto layer = container->getBaseVariants(b);
            for (uint32_t i = 0; i < layer->getDiagCommsCount(); ++i)
                if (layer->getDiagComms(i)->getShortName() == u"session_start") service = ODBObjectPtr(layer->getDiagComms(i).object());
        }
    }
    ASSERT_TRUE(service);
    CPanelHost host;
    ASSERT_TRUE(host.Create(IDD_PANEL_HOST, nullptr));
    host.setDbManager(&manager);
    host.frame.SubclassDlgItem(IDC_PANEL_FRAME, &host);
    auto* panel = new CCommunicationServiceDialog(service.get(), &manager, false);
    host.frame.createSubDialog(panel, IDD_COMM_SERVICE, false);
    HTREEITEM rq = panel->m_tree.GetChildItem(panel->m_requestCategory);
    ASSERT_TRUE(rq);
    // rfind with position 0 is a test for the prefix only: it pins the identifier and the
    // request's name and leaves the layer's name open. The actual text is printed on failure.
    EXPECT_EQ(u8(panel->m_tree.GetItemText(rq)).rfind("[10] start_session [", 0), 0u) << u8(panel->m_tree.GetItemText(rq));
    EXPECT_TRUE(panel->m_tree.GetChildItem(panel->m_responsesCategory));
    EXPECT_TRUE(panel->m_tree.GetChildItem(panel->m_negativeCategory));
    // The window goes first, so the panel no longer shows the service when the database closes.
    host.DestroyWindow();
    manager.closeDatabase(true, false);
}
