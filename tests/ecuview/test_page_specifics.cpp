// What single pages add: the service page's tabs, caption, SID and parameter moves, the comparam
// choice, the DTC page's refresh and location, and each page captured as the author sees it.
#include <algorithm>

#include "app/resources/resource.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "ecuview/pages/EcuViewVariantDlg.h"
#include "hub/DbView.h"
#include "page_fixture.h"
#include "platform/win32/commctrl.h"
#include "ecuview/resources/page_resource.h"
#include "platform/pellacor/wizard.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "platform/orvadb/meta.h"
#include "tests/support/list_rows.h"

#include <QGroupBox>
#include <QKeySequence>
#include <functional>

namespace ecupagetest {
namespace specifics {

using kelmot::test::PromptScript;

// The services a view is told changed, by short name.
class ChangeSpy : public DbView {
public:
    // Kept in the order of the announcements with repeats, so a test can tell one announcement
    // from two. Tests clear it between cases.
    std::vector<std::string> changed;
    void onObjectChanged(ODBObject* o) override {
        // The class id keeps out other objects, such as the parameters a test announces itself.
        if (o && o->getClassId() == 14) changed.push_back(u8m(o->getShortName()));
    }
};

// Prepares two services in the layer EV. The first has a request with three parameters, two
// positive responses and one negative; the second has neither request nor responses, for tests in
// which the page must create them. Tests rely on the tab positions that follow: A is 0, B is 1 and
// C is 2.
struct ServicePage : EcuPages {
    OmxDiagServicePtr service, other;
    OmxRequestPtr request;
    OmxPosResponsePtr a, b;
    OmxNegResponsePtr c;
    void SetUp() override {
        EcuPages::SetUp();
        service = addService(ev.object(), "Svc");
        other = addService(ev.object(), "Other");
        request = ev->appendRequests();
        name(request.object(), "Req");
        service->setRequestRefTarget(request.object());
        for (const char* p : {"First", "Second", "Third"}) name(request->appendParams(eOmxClass_ParamCodedConst).object(), p);
        a = ev->appendPosResponses();
        name(a.object(), "A");
        b = ev->appendPosResponses();
        name(b.object(), "B");
        c = ev->appendNegResponses();
        name(c.object(), "C");
        service->addPosResponseRefs(a.object());
        service->addPosResponseRefs(b.object());
        service->addNegResponseRefs(c.object());
        // A and B each get one parameter with a name of its own and C gets none, so the content of
        // the response list tells which response is shown.
        name(a->appendParams().object(), "InA");
        name(b->appendParams().object(), "InB");
        db()->commit(true);
    }
    void TearDown() override {
        // All handles are emptied before the base fixture tears down, so none is left pointing
        // into its database.
        service = other = OmxDiagServicePtr();
        request = OmxRequestPtr();
        a = b = OmxPosResponsePtr();
        c = OmxNegResponsePtr();
        EcuPages::TearDown();
    }
    // Reads the tab captions in order. The buffer holds 63 characters and a terminator, and it
    // starts zeroed for each tab, so a caption that could not be read comes out empty and not as
    // the previous one.
    static std::vector<std::string> tabs(CTabCtrl& t) {
        std::vector<std::string> out;
        for (int i = 0; i < t.GetItemCount(); ++i) {
            TCITEM item{};
            char16_t text[64] = {};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            t.GetItem(i, &item);
            out.push_back(u8(CString(text)));
        }
        return out;
    }
    static std::vector<std::string> names(CEditListControl& list) { return kelmot::test::listColumn(list, 0); }
};

TEST_F(ServicePage, TabsPositiveThenNegativeTheCaptionAndTheResponseShown) {
    request->getOrCreateLongName()->setContent(u"Read it");
    db()->commit(true);
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page);
    // The order is that of the references, positive ones first, and the mark appears on the
    // negative response alone.
    EXPECT_EQ(tabs(page->responseTabs()), (std::vector<std::string>{"A", "B", "C (NEG!)"}));
    CString caption;
    page->GetDlgItem(kelmot::ecupages::IDC_EV_REQUEST_GROUP)->GetWindowText(caption);
    EXPECT_EQ(u8(caption), "Request   Read it");
    ASSERT_TRUE(page->requestPart() && page->responsePart());
    // The parameters have no long name, so each is shown by its short name with the mark (SN!).
    EXPECT_EQ(names(page->requestPart()->paramList()), (std::vector<std::string>{"First (SN!)", "Second (SN!)", "Third (SN!)"}));
    EXPECT_EQ(page->responsePart()->element(), a.object());
    // SetCurSel alone does not notify the page, hence the explicit call after it. Going to the
    // empty C first and then to B shows that the list is both cleared and filled again.
    page->responseTabs().SetCurSel(2);
    page->showResponseOfSelectedTab();
    EXPECT_EQ(page->responsePart()->element(), c.object());
    EXPECT_EQ(page->responsePart()->paramList().GetItemCount(), 0);
    page->responseTabs().SetCurSel(1);
    page->showResponseOfSelectedTab();
    EXPECT_EQ(names(page->responsePart()->paramList()), std::vector<std::string>{"InB (SN!)"});
    kelmot::test::captureWindow(page, "ecuview_service_page_tabs.png");

    // A request without long name: its short name marked.
    request->removeLongName();
    // The caption is read from a page shown anew after the long name is gone, so this covers
    // filling the page and not a live update.
    auto* again = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(again);
    again->GetDlgItem(kelmot::ecupages::IDC_EV_REQUEST_GROUP)->GetWindowText(caption);
    EXPECT_EQ(u8(caption), "Request   Req (SN!)");
}

// A right click on the response panel beside its list shows popup 1 of menu 311 there, its items
// with the toolbar images; the request panel shows none.
TEST_F(ServicePage, ARightClickOnTheResponsePanelShowsItsMenu) {
    kelmot::res::registerContextMenus();
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page && page->requestPart() && page->responsePart());
    // Reads the entries by position, so comparing two results also compares the order of the
    // entries.
    auto textsOf = [](CMenu* m) {
        std::vector<std::string> texts;
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
            CString t;
            m->GetMenuString(i, t, MF_BYPOSITION);
            texts.push_back(u8(t));
        }
        return texts;
    };
    CMenu resource;
    ASSERT_TRUE(resource.LoadMenu(311));
    // Submenu index 1 is the second popup. The expected texts come from the resource itself, so
    // editing the menu does not require editing this test.
    const std::vector<std::string> expected = textsOf(resource.GetSubMenu(1));
    ASSERT_FALSE(expected.empty());
    std::vector<std::vector<std::string>> shown;
    int imaged = 0;
    // The hook is global and the replacement captures locals by reference, so it must be put back
    // before the test returns. No ASSERT stands between here and the restoring line, because a
    // failing one would leave the function with the hook still in place.
    auto saved = dbHubServices().setMenuItemBitmaps;
    dbHubServices().setMenuItemBitmaps = [&](CMenu*, std::vector<CBitmap*>& made) {
        ++imaged;
        made.push_back(new CBitmap);
    };
    // Stands in for the author at the popup: it records what would be shown and returns 0, so no
    // command is chosen.
    AfxSetPopupMenuChooser([&](CMenu* m) -> UINT {
        shown.push_back(textsOf(m));
        return 0;
    });
    // The request panel is clicked first, while the record is still empty, so a menu shown by it
    // cannot be mistaken for the response panel's. The point (2, 2) lies in the panel's corner,
    // outside the list.
    page->requestPart()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(shown.empty());
    page->responsePart()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    AfxSetPopupMenuChooser(nullptr);
    dbHubServices().setMenuItemBitmaps = saved;
    // Exactly one popup and one call for images are expected from the two clicks.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], expected);
    EXPECT_EQ(imaged, 1);
}

// A service without AUDIENCE is one for every audience: the page's five boxes show them ticked
// and write nothing; the author's click makes the AUDIENCE with that flag off.
TEST_F(ServicePage, AudienceFlagsOfAServiceWithoutAudienceShowTheirOdxDefault) {
    ASSERT_FALSE(service->getAudience());
    // Taken before the page opens, so anything the page writes while filling its boxes would count
    // as an additional step.
    const uint32_t steps = undoCount();
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page);
    // Gives null for a missing control and for one that is not a button, which the loop below
    // asserts before using the boxes.
    auto box = [&](UINT id) { return dynamic_cast<CButton*>(page->GetDlgItem(static_cast<int>(id))); };
    using namespace kelmot::ecupages;
    for (UINT id : {IDC_EV_SUPPLIER, IDC_EV_DEVELOPMENT, IDC_EV_MANUFACTURING, IDC_EV_AFTERSALES, IDC_EV_AFTERMARKET}) {
        ASSERT_TRUE(box(id)) << id;
        EXPECT_EQ(box(id)->GetCheck(), BST_CHECKED) << id;
    }
    // Committing first turns any pending write into a step, so an unchanged count means that
    // showing the page wrote nothing.
    db()->commit(true);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(service->getAudience());
    box(IDC_EV_SUPPLIER)->Click();
    OmxAudiencePtr audience = service->getAudience();
    ASSERT_TRUE(audience);
    // The click stores one explicit false. The development flag stays unset, and its box is still
    // ticked because an unset flag is shown with its default.
    EXPECT_TRUE(audience->hasIsSupplier());
    EXPECT_FALSE(audience->getIsSupplier());
    EXPECT_FALSE(audience->hasIsDevelopment());
    EXPECT_EQ(box(IDC_EV_SUPPLIER)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(box(IDC_EV_DEVELOPMENT)->GetCheck(), BST_CHECKED);
}

// A name shown in a caption is data: its "&" is shown as it is, never taken for a mnemonic.
TEST_F(ServicePage, AnAmpersandInTheRequestsNameShowsInTheCaptionAsWritten) {
    request->getOrCreateLongName()->setContent(u"Do forward somersaults & some other mischief");
    db()->commit(true);
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page);
    // The title is read from the Qt widget because Qt takes the mnemonic from there: a single "&"
    // before a printable character marks one, while "&&" stands for a literal ampersand.
    auto* group = qobject_cast<QGroupBox*>(page->GetDlgItem(kelmot::ecupages::IDC_EV_REQUEST_GROUP)->GetQWidget());
    ASSERT_TRUE(group);
    EXPECT_TRUE(QKeySequence::mnemonic(group->title()).isEmpty()) << group->title().toStdString();
    // Folding "&&" back gives the text as the author reads it. A title with a bare "&" would pass
    // this comparison too, which is why the mnemonic is checked first.
    EXPECT_EQ(QString(group->title()).replace("&&", "&").toStdString(), "Request   Do forward somersaults & some other mischief");
    kelmot::test::captureWindow(page, "ecuview_service_page_ampersand.png");
}

// Parameters inserted from anywhere: the response list takes those of its own positive response;
// a negative one's list shows its new parameters when it is filled again, save the panel's own New.
TEST_F(ServicePage, ResponseListTakesNewParametersOfItsOwnPositiveResponseOnly) {
    // No reference from the service leads to this response, so it has no tab and has to be handed
    // to the panel directly.
    OmxGlobalNegResponsePtr global = ev->appendGlobalNegResponses();
    name(global.object(), "G");
    db()->commit(true);
    // One case: the text for the trace, the way to bring the response into the panel, and the
    // response the panel must then hold.
    struct Row {
        const char* name;
        std::function<void(CEcuViewDiagServiceDialog&)> show;
        ODBObject* response;
    };
    const Row rows[] = {
        {"a positive response, class 56, by its tab",
         [](CEcuViewDiagServiceDialog& p) {
             p.responseTabs().SetCurSel(0);
             p.showResponseOfSelectedTab();
         },
         a.object()},
        {"a negative response, class 57, by its tab",
         [](CEcuViewDiagServiceDialog& p) {
             p.responseTabs().SetCurSel(2);
             p.showResponseOfSelectedTab();
         },
         c.object()},
        {"a global negative response, class 55, given to the panel",
         [&](CEcuViewDiagServiceDialog& p) { p.responsePart()->onSubPageObject(global.object()); }, global.object()},
    };
    // The rows share one database, so the counter keeps the names apart: Mine1 and Other1 in the
    // first row, Mine2 and Other2 in the second.
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* page = show<CEcuViewDiagServiceDialog>(service.object());
        ASSERT_TRUE(page && page->responsePart());
        r.show(*page);
        ASSERT_EQ(page->responsePart()->element(), r.response);
        CEditListControl& list = page->responsePart()->paramList();
        const std::string mine = "Mine" + std::to_string(++n), other = "Other" + std::to_string(n);
        // Each insertion is announced as the database makes it; parameters of two kinds.
        OmxResponsePtr response(r.response);
        name(response->appendParams(eOmxClass_ParamCodedConst).object(), mine.c_str());
        name(response->appendParams().object(), (mine + "b").c_str());
        // B is not the response on show in any row, so its new parameter must not appear, even
        // where the list does follow insertions.
        name(b->appendParams(eOmxClass_ParamCodedConst).object(), other.c_str());
        const bool positive = r.response == a.object();
        // In the first row the list must read InA, Mine1, Mine1b, since A already had a parameter.
        // The two negative responses start without any.
        std::vector<std::string> expected = {mine + " (SN!)", mine + "b (SN!)"};
        if (positive) expected.insert(expected.begin(), "InA (SN!)");
        // A negative response already holds both parameters in the model here, yet its list stays
        // empty until the reload below.
        EXPECT_EQ(names(list), positive ? expected : std::vector<std::string>{});
        list.onReload();
        EXPECT_EQ(names(list), expected);
        if (positive) continue;
        // The panel's own New on a negative response: the finished parameter is its row.
        db()->commit(true);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Made");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        // The command is routed by focus, so without this New might not reach the response panel.
        list.SetFocus();
        manager.notifyNewCommand();
        // The list was reloaded above and holds two rows, so the wizard's parameter must come
        // third, without another reload.
        expected.push_back("Made (SN!)");
        EXPECT_EQ(names(list), expected);
    }
}

TEST_F(ServicePage, ServiceIdChangesReannounceTheServiceOnlyOnWritablePages) {
    ChangeSpy spy;
    spy.setDbManager(&manager);
    OmxDiagServicePtr inherited = addService(bv.object(), "FromBase");
    // Neither service refers to this request. An announcement for its parameters can therefore
    // reach the shown service only through the semantic, not through ownership.
    OmxRequestPtr foreign = ev->appendRequests();
    auto param = foreign->appendParams(eOmxClass_ParamCodedConst);
    param->setSemantic(u"SERVICE-ID");
    auto plain = foreign->appendParams(eOmxClass_ParamCodedConst);
    plain->setSemantic(u"service-id");
    db()->commit(true);
    // The inherited service's page is read-only in EV.
    const std::pair<ODBObject*, std::vector<std::string>> cases[] = {{service.object(), {"Svc"}},
                                                                      {inherited.object(), {}}};
    for (const auto& [shown, expected] : cases) {
        auto* page = show<CEcuViewDiagServiceDialog>(shown);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->isReadOnly(), expected.empty());
        // Cleared once the page is open, so announcements made while opening it are not counted.
        spy.changed.clear();
        // Two parameters are announced but one "Svc" is expected. If "service-id" matched as well,
        // the list would hold "Svc" twice.
        manager.objectChanged(plain.object());   // the semantic compared exactly
        manager.objectChanged(param.object());   // a parameter of another service
        EXPECT_EQ(spy.changed, expected) << u8m(shown->getShortName());
    }
    // The spy is a local object while the manager belongs to the fixture, so its view is taken
    // down before the test ends.
    spy.destroyView();
}

TEST_F(ServicePage, SpinMovesParametersAndStopsAtBothEnds) {
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page && page->requestPart());
    CEcuViewMessageSubDlg* part = page->requestPart();
    CEditListControl& list = part->paramList();
    // Builds the notification an up-down control sends to its parent and delivers it to the panel.
    // A negative delta moves the parameter up, a positive one down.
    auto spin = [&](int delta) {
        NMUPDOWN n{};
        n.hdr.hwndFrom = part->GetDlgItem(kelmot::ecupages::IDC_EV_REQUEST_SPIN)->GetSafeHwnd();
        n.hdr.idFrom = kelmot::ecupages::IDC_EV_REQUEST_SPIN;
        n.hdr.code = UDN_DELTAPOS;
        n.iDelta = delta;
        part->SendMessage(WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
    };
    // The cases build on each other and cannot be reordered. The second moves First from row 0 to
    // row 1, and the last starts from that order and moves Third from row 2 to row 1.
    const struct {
        int row, delta;
        std::vector<std::string> order;
        int current;
    } cases[] = {
        {0, -1, {"First", "Second", "Third"}, 0},   // the first up: stays
        {0, 1, {"Second", "First", "Third"}, 1},
        {2, 1, {"Second", "First", "Third"}, 2},    // the last down: stays
        {2, -1, {"Second", "Third", "First"}, 1},
    };
    for (const auto& c : cases) {
        // Each case sets focus and current row itself, because the move before may have left
        // another row current.
        list.SetFocus();
        list.clearCellSelection();
        list.setCurrentRow(c.row);
        spin(c.delta);
        // The order is read from the request and not from the list, so a move that only rearranged
        // rows would not pass.
        std::vector<std::string> model;
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) model.push_back(u8m(request->getParams(i)->getShortName()));
        EXPECT_EQ(model, c.order) << c.row << " " << c.delta;
        EXPECT_EQ(list.getCurrentRow(), c.current) << c.row << " " << c.delta;
        // Ties list and model together: the current row must hold the parameter that was moved, or
        // the one that stayed at the end.
        EXPECT_EQ(u8m(list.getRowObject(c.current)->getShortName()), c.order[c.current]);
    }
}

TEST_F(ServicePage, PanelNewMakesAMissingRequestAndCancelKeepsItWithoutParameter) {
    auto* page = show<CEcuViewDiagServiceDialog>(other.object());
    ASSERT_TRUE(page && page->requestPart());
    CEditListControl& list = page->requestPart()->paramList();
    list.SetFocus();
    // Counted before the first New, so the later checks can tell one created request from a second
    // one made by mistake.
    const uint32_t requests = ev->getRequestsCount();
    {
        PromptScript script;
        // The wizard is left after its first page, when a name has already been entered. The
        // request made for the new parameter stays, the parameter does not.
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Wizarded");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            return IDCANCEL;
        });
        manager.notifyNewCommand();
    }
    ASSERT_EQ(ev->getRequestsCount(), requests + 1);
    // The created request must be referenced by the service and not merely exist in the layer.
    OmxRequestPtr made{other->getRequestRefTarget()};
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getParamsCount(), 0u);
    EXPECT_EQ(list.GetItemCount(), 0);
    // Edit without a row: the wizard changes one parameter, and says so.
    {
        PromptScript script;
        // The list is empty at this point, so the same message also answers a Change with no row
        // selected.
        script.messageBox(u"More than one line selected. Change is not possible!");
        list.SetFocus();
        page->requestPart()->onEditCommand();
    }
    // Finished: the parameter stays and the list holds it once.
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Kept");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        list.SetFocus();
        manager.notifyNewCommand();
    }
    ASSERT_EQ(made->getParamsCount(), 1u);
    EXPECT_EQ(u8m(made->getParams(0)->getShortName()), "Kept");
    EXPECT_EQ(names(list), std::vector<std::string>{"Kept (SN!)"});
    // The second New used the request left by the cancelled one, so the count has grown by one
    // over both commands.
    EXPECT_EQ(ev->getRequestsCount(), requests + 1);
}

// What the page shows of its service's request and responses.
struct ServiceShown {
    // A snapshot of the visible texts, taken as plain strings so that it stays valid after the
    // page is replaced. The response parameters are those of the selected tab.
    std::string sid, pdu, caption;
    std::vector<std::string> tabs, responseParams;
    // Comparing all members at once lets a single check cover the whole page, and a member added
    // later is included by itself.
    bool operator==(const ServiceShown&) const = default;
};
// Lets the test library print both snapshots when they differ. It has to stay in the namespace of
// the struct to be found there.
std::ostream& operator<<(std::ostream& os, const ServiceShown& s) {
    os << "SID '" << s.sid << "' PDU '" << s.pdu << "' caption '" << s.caption << "' tabs";
    for (const std::string& t : s.tabs) os << " '" << t << "'";
    os << " response params";
    for (const std::string& p : s.responseParams) os << " '" << p << "'";
    return os;
}

// No texts are spelled out for the steps. What the page shows right after a wizard is compared
// with what it shows when filled afresh for the same service, so a field that was not updated
// shows up as a difference.
TEST_F(ServicePage, AfterEachParameterWizardThePageShowsWhatTheServiceHolds) {
    using namespace kelmot::ecupages;
    // Accepts a null window and returns an empty string for it.
    auto text = [](CWnd* w) {
        CString t;
        if (w) w->GetWindowText(t);
        return u8(t);
    };
    auto shown = [&](CEcuViewDiagServiceDialog& p) {
        return ServiceShown{text(p.GetDlgItem(IDC_EV_SID)), text(p.requestPart()->GetDlgItem(IDC_EV_PDU)),
                            text(p.GetDlgItem(IDC_EV_REQUEST_GROUP)), tabs(p.responseTabs()),
                            names(p.responsePart()->paramList())};
    };
    // `other` starts without request and response: the panels' New makes them for their parameters.
    const struct Step {
        const char* what;
        bool request, edit;
        const char16_t* name;
    } steps[] = {
        {"New in the request panel makes the request", true, false, u"Sid"},
        {"New in the request panel adds to it", true, false, u"Sub"},
        {"Change of a request parameter", true, true, u"Renamed"},
        {"New in the response panel makes a positive response", false, false, u"Echo"},
        {"New in the response panel adds to it", false, false, u"Echo2"},
    };
    auto* page = show<CEcuViewDiagServiceDialog>(other.object());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(page && page->requestPart() && page->responsePart());
        // The cast gives both branches the common panel type, which the conditional expression
        // needs.
        CEditListControl& list = (step.request ? static_cast<CEcuViewMessageSubDlg*>(page->requestPart())
                                               : page->responsePart())->paramList();
        // Closes the previous step's changes before the next wizard begins.
        db()->commit(true);
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, step.name);
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        if (step.edit) {
            // Change reaches the views through the active document; here the panel hears it directly.
            focusRows(list, {0});
            // Row 0 is the parameter made in the first step, so Sid becomes Renamed while Sub
            // stays.
            page->requestPart()->onEditCommand();
        } else {
            list.SetFocus();
            manager.notifyNewCommand();
        }
        // Lets updates that were posted rather than sent arrive before the snapshot.
        kelmot::test::pump();
        EXPECT_EQ(script.remaining(), 0u);
        // Must be taken before the page is shown again, since the second call fills it anew and
        // would hide a missing update.
        const ServiceShown after = shown(*page);
        // The same service selected again.
        page = show<CEcuViewDiagServiceDialog>(other.object());
        ASSERT_TRUE(page && page->requestPart() && page->responsePart());
        EXPECT_EQ(after, shown(*page));
    }
    OmxRequestPtr made{other->getRequestRefTarget()};
    ASSERT_TRUE(made);
    // Two News and one Change in the request panel leave two parameters. Both News in the response
    // panel went into one response, hence a single reference.
    EXPECT_EQ(made->getParamsCount(), 2u);
    EXPECT_EQ(other->getPosResponseRefsCount(), 1u);
    kelmot::test::captureWindow(page, "ecuview_service_page_after_wizards.png");
}

TEST_F(ServicePage, DeleteRemovesEverySelectedParameterOfItsOwnPanelWithoutAsking) {
    // Gives A a second parameter, so that the response panel too has more than one row to delete.
    name(a->appendParams().object(), "InA2");
    db()->commit(true);
    auto* page = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(page && page->requestPart() && page->responsePart());
    // Reads the names from the model and works for requests and responses alike, so each deletion
    // can be checked beside the list.
    auto params = [](auto& owner) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < owner->getParamsCount(); ++i) out.push_back(u8m(owner->getParams(i)->getShortName()));
        return out;
    };
    CEditListControl& requests = page->requestPart()->paramList();
    CEditListControl& responses = page->responsePart()->paramList();
    {
        PromptScript none;   // no question: any box or dialog fails the test
        // The selection covers rows 0 and 1, which leaves Third as the row that must survive.
        EXPECT_EQ(kelmot::test::selectListRows(requests, 0, 2), (std::vector<std::string>{"First (SN!)", "Second (SN!)"}));
        kelmot::test::pressKey(&requests, Qt::Key_Delete);
        EXPECT_TRUE(none.log().empty());
    }
    EXPECT_EQ(params(request), std::vector<std::string>{"Third"});
    EXPECT_EQ(names(requests), std::vector<std::string>{"Third (SN!)"});
    // The other panel's response is checked after each deletion, since both lists are on the same
    // page and handle the same key.
    EXPECT_EQ(params(a), (std::vector<std::string>{"InA", "InA2"}));
    // The response panel deletes from its response only.
    {
        PromptScript none;
        kelmot::test::selectListRows(responses, 0, 2);
        kelmot::test::pressKey(&responses, Qt::Key_Delete);
        EXPECT_TRUE(none.log().empty());
    }
    EXPECT_TRUE(params(a).empty());
    EXPECT_EQ(responses.GetItemCount(), 0);
    EXPECT_EQ(params(request), std::vector<std::string>{"Third"});
    // The menu's Delete while neither list has the focus removes nothing.
    requests.setCurrentRow(0);
    // The request list still has a current row here, so there is something a misdirected Delete
    // could remove. The focus alone decides that it does not.
    page->responseTabs().SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(params(request), std::vector<std::string>{"Third"});
}

// ---- comparams

TEST_F(EcuPages, ComparamNewAddsTheChosenOneAndCancelLeavesNothing) {
    OmxComparamPtr offered = offerComparam("CP_Timeout");
    db()->commit(true);
    auto* page = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), ev.object()));
    ASSERT_TRUE(page);
    // Cancel: no reference, no row and no step left behind.
    page->comparamList().SetFocus();
    // Taken before the command, so that a reference added and then withdrawn on Cancel would show
    // as an additional step.
    const uint32_t before = undoCount();
    {
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, IDCANCEL);
        manager.notifyNewCommand();
    }
    // Commits whatever Cancel may have left pending, as otherwise the unchanged step count would
    // prove nothing.
    db()->commit(true);
    EXPECT_EQ(ev->getComparamRefsCount(), 0u);
    EXPECT_EQ(page->comparamList().GetItemCount(), 0);
    EXPECT_EQ(undoCount(), before);
    // The comparam chosen: a reference to it, with its row.
    {
        PromptScript script;
        std::string title, chosen;
        chooseFirstOffered(script, title, &chosen);
        // The focus is not set again: after the cancelled dialog the list must still be the one
        // that receives New.
        manager.notifyNewCommand();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(title.rfind("Select Comparam", 0), 0u) << title;
        EXPECT_EQ(chosen, "CP_Timeout");
    }
    ASSERT_EQ(ev->getComparamRefsCount(), 1u);
    // The target is compared as an object, so a comparam that merely has the same name would not
    // do.
    EXPECT_EQ(ev->getComparamRefs(0)->getTargetTarget().get(), offered.object());
    EXPECT_EQ(page->comparamList().GetItemCount(), 1);
}

// ---- the DTC page

TEST_F(EcuPages, DtcPageRefreshFollowsTheTroubleCodeAndNamesItsLocation) {
    OmxDtcDopPtr dop = evDict->appendDtcDops();
    name(dop.object(), "Dops");
    OmxDtcPtr dtc = dop->getOrCreateDtcs()->appendDtcs();
    name(dtc.object(), "D1");
    // The code starts at 1 while the environment data below lists 2, so the page opens with both
    // lists empty although environment data exists.
    dtc->setTroubleCode(1);
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    OmxEnvDataPtr first = desc->getOrCreateEnvDatas()->appendEnvDatas();
    name(first.object(), "First");
    first->appendDtcValues()->setContent(2);
    name(first->appendParams().object(), "Pf");
    db()->commit(true);
    auto* page = show<CEcuViewDtcDialog>(dtc.object());
    ASSERT_TRUE(page);
    CString location;
    page->GetDlgItem(kelmot::ecupages::IDC_EV_DTC_LOCATION)->GetWindowText(location);
    // The location is the name of the DTC DOP that holds the DTC, marked because it has no long
    // name.
    EXPECT_EQ(u8(location), "Dops (SN!)");
    EXPECT_EQ(page->envDataList().GetItemCount(), 0);
    dtc->setTroubleCode(2);   // a writable page follows the change at once
    manager.objectChanged(dtc.object());
    EXPECT_EQ(rowsOf(page->envDataList()), (std::multiset<std::string>{"First:1"}));
    EXPECT_EQ(rowsOf(page->paramList()), (std::multiset<std::string>{"Pf:1"}));
    dtc->setTroubleCode(3);
    // The refresh command is the trigger here, not an announcement. Nothing lists code 3 yet, so
    // both lists must become empty again.
    page->SendMessage(WM_COMMAND, kelmot::ecupages::IDC_EV_DTC_REFRESH, 0);
    EXPECT_EQ(page->envDataList().GetItemCount(), 0);
    EXPECT_EQ(page->paramList().GetItemCount(), 0);

    // Two environment data carry the code: the parameters follow the row the author picks.
    OmxEnvDataPtr second = desc->getEnvDatas()->appendEnvDatas();
    name(second.object(), "Second");
    second->appendDtcValues()->setContent(3);
    name(second->appendParams().object(), "Ps");
    // Moves First from code 2 to 3, so that both environment data match the DTC at once.
    first->getDtcValues(0)->setContent(3);
    db()->commit(true);
    page->SendMessage(WM_COMMAND, kelmot::ecupages::IDC_EV_DTC_REFRESH, 0);
    CEcuViewEnvDataControl& envData = page->envDataList();
    ASSERT_EQ(rowsOf(envData), (std::multiset<std::string>{"First:1", "Second:1"}));
    // Looked up by name, as the order of the two rows is not part of the check.
    const int row = envData.findRowByName(u"Second");
    ASSERT_GE(row, 0);
    envData.setCurrentRow(row);
    // Announces the selection for the current row set above. The parameter list must then hold Ps
    // alone and not the parameters of both rows.
    manager.notifyListSelection(second.object());
    EXPECT_EQ(rowsOf(page->paramList()), (std::multiset<std::string>{"Ps:1"}));
}

TEST_F(EcuPages, ADtcOutsideADtcDopShowsNoSourceAndEmptyLists) {
    // A detached DTC has no DOP above it, so the page has no location to name and no surroundings
    // in which to look for environment data.
    ODBObjectPtr loose = orvadb::createDetached(db(), eOmxClass_Dtc);
    ASSERT_TRUE(loose);
    auto* page = show<CEcuViewDtcDialog>(loose.get());
    ASSERT_TRUE(page);
    CString location;
    page->GetDlgItem(kelmot::ecupages::IDC_EV_DTC_LOCATION)->GetWindowText(location);
    EXPECT_EQ(u8(location), "No Souce");
    EXPECT_EQ(page->envDataList().GetItemCount(), 0);
    EXPECT_EQ(page->paramList().GetItemCount(), 0);
    // The refresh runs the lookup again without a parent and must also end with an empty list.
    page->SendMessage(WM_COMMAND, kelmot::ecupages::IDC_EV_DTC_REFRESH, 0);
    EXPECT_EQ(page->envDataList().GetItemCount(), 0);
}

// ---- reference lists

TEST_F(EcuPages, ReferenceListsAddTheChosenElementAndDeleteOnlyTheReference) {
    OmxDtcDopPtr group = evDict->appendDtcDops(), other = evDict->appendDtcDops();
    name(group.object(), "Group");
    name(other.object(), "Other");
    // This DTC belongs to the set itself. The reference list must still start with no rows, which
    // shows that owned DTCs are not mixed in.
    name(group->getOrCreateDtcs()->appendDtcs().object(), "Own1");
    OmxDtcPtr target = other->getOrCreateDtcs()->appendDtcs();
    name(target.object(), "Target");
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    name(desc.object(), "Desc");
    OmxEnvDataPtr loose = evDict->appendEnvDatas();
    name(loose.object(), "Loose");
    db()->commit(true);

    // The callbacks are run inside the loop: open brings up the page only when its case begins,
    // and references reads the count from the model each time it is asked.
    struct Case {
        const char* what;
        std::function<CEditListControl*()> open;   // shows the page, gives its reference list
        const char* leaf;
        const char* title;
        std::function<uint32_t()> references;
    };
    const Case cases[] = {
        {"DTC references of a set of DTCs",
         [&]() -> CEditListControl* {
             auto* page = show<CEcuViewDtcGroupDlg>(group.object());
             return page ? &page->dtcRefList() : nullptr;
         },
         "Target", "Select DTC ", [&] { return group->getDtcs()->getDtcRefsCount(); }},
        {"environment data of a description",
         [&]() -> CEditListControl* {
             auto* page = show<CEcuViewEnvDataDescDlg>(desc.object());
             return page ? &page->envDataList() : nullptr;
         },
         "Loose", "Select EnvData", [&] { return desc->getEnvDataRefsCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditListControl* list = c.open();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetItemCount(), 0);
        std::string title;
        {
            PromptScript script;
            // Scripted before New, because the selection dialog opens and closes within that call.
            pickInSelection(script, c.leaf, title);
            list->SetFocus();
            manager.notifyNewCommand();
            EXPECT_EQ(script.remaining(), 0u);
        }
        // Only the beginning of the title is compared, so anything the dialog adds after it is
        // left open.
        EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
        EXPECT_EQ(c.references(), 1u);
        // One row under the name of the chosen element, to match the single reference in the
        // model.
        EXPECT_EQ(rowsOf(*list), (std::multiset<std::string>{std::string(c.leaf) + ":1"}));
        focusRows(*list, {0});
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.references(), 0u);
        EXPECT_EQ(list->GetItemCount(), 0);
    }
    // The referenced elements themselves stay.
    EXPECT_EQ(other->getDtcs()->getDtcsCount(), 1u);
    EXPECT_EQ(evDict->getEnvDatasCount(), 1u);
}

// The description takes the environment data chosen in the tree itself: of two of one name, the
// inherited one picked under its layer is the one referenced, not the current layer's namesake.
TEST_F(EcuPages, AnEnvDataDescReferencesTheChosenEnvironmentDataByIdentity) {
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    name(desc.object(), "Desc");
    // Both get the same short name, one in the current layer and one in the layer it inherits
    // from. A choice resolved by name could land on either, so the final check compares objects.
    OmxEnvDataPtr own = evDict->appendEnvDatas(), inherited = bvDict->appendEnvDatas();
    name(own.object(), "Same");
    name(inherited.object(), "Same");
    inherited->setOdxId(u"Same.bv.id");
    db()->commit(true);
    auto* page = show<CEcuViewEnvDataDescDlg>(desc.object());
    ASSERT_TRUE(page);
    std::vector<std::string> offered;
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        CTreeCtrl& tree = dynamic_cast<SelectReferenceDlg&>(d).tree();
        HTREEITEM pick = nullptr;
        for (HTREEITEM folder = tree.GetRootItem(); folder; folder = tree.GetNextSiblingItem(folder)) {
            // A folder can report children before its items have been created. Expanding it fills
            // it in, and without that the inner loop would find nothing.
            if (tree.ItemHasChildren(folder) && !tree.GetChildItem(folder)) tree.Expand(folder, TVE_EXPAND);
            for (HTREEITEM i = tree.GetChildItem(folder); i; i = tree.GetNextSiblingItem(i)) {
                // Folder and item are recorded together because the two items have the same text
                // and differ only in the layer above them.
                offered.push_back(u8(tree.GetItemText(folder)) + "/" + u8(tree.GetItemText(i)));
                if (u8(tree.GetItemText(folder)) == "BV") pick = i;
            }
        }
        EXPECT_TRUE(pick);
        // An ASSERT cannot be used in a function that returns a value, so the missing item is
        // noted and the dialog cancelled, which lets the test go on to its remaining checks.
        if (!pick) return IDCANCEL;
        tree.SelectItem(pick);
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        return -1;
    });
    page->envDataList().SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    // Sorted so that the order of the layers in the tree does not matter, only that each layer
    // offers its one element.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"BV/Same", "EV/Same"}));
    ASSERT_EQ(desc->getEnvDataRefsCount(), 1u);
    EXPECT_EQ(desc->getEnvDataRefsTarget(0).get(), inherited.object());
}

// ---- every page of the error memory and the environment data, looked at

TEST_F(EcuPages, ErrorMemoryAndEnvironmentPagesAsTheAuthorSeesThem) {
    OmxDtcDopPtr dop = evDict->appendDtcDops();
    name(dop.object(), "Dops");
    OmxDtcPtr dtc = dop->getOrCreateDtcs()->appendDtcs();
    name(dtc.object(), "D1");
    // The same number is entered as a value of the environment data below, so the DTC's page has a
    // matching entry and a parameter to show.
    dtc->setTroubleCode(0x1234);
    dtc->setDisplayTroubleCode(u"P1234");
    dtc->getOrCreateText()->setContent(u"Sensor open");
    OmxEnvDataDescPtr desc = evDict->appendEnvDataDescs();
    name(desc.object(), "Desc");
    OmxEnvDataPtr data = desc->getOrCreateEnvDatas()->appendEnvDatas();
    name(data.object(), "Env");
    data->appendDtcValues()->setContent(0x1234);
    name(data->appendParams().object(), "Temperature");
    // Belongs to the layer directly and not to a description, so both ways of holding environment
    // data occur in the pictures.
    name(evDict->appendEnvDatas().object(), "LayerEnv");
    db()->commit(true);
    // A fixed size keeps the pictures comparable from one run to the next.
    frame->MoveWindow(0, 0, 800, 500);
    const struct {
        int kind;            // a category record, or 0 for the element's page
        ODBObject* element;
        const char* title;
        const char* png;
    } pages[] = {
        {kErrorMemory, nullptr, "Error Memory Overview", "ecuview_error_memory.png"},
        {0, dop.object(), "Set of DTCs", "ecuview_set_of_dtcs.png"},
        {0, dtc.object(), "DTC Description", "ecuview_dtc_description.png"},
        {kEnvDataDescs, nullptr, "Environment Data Descriptions", "ecuview_env_data_descriptions.png"},
        {0, desc.object(), "Environment Data Description", "ecuview_env_data_description.png"},
        {kEnvDataObjects, nullptr, "Environment Data Object", "ecuview_env_data_objects.png"},
        {0, data.object(), "Environment Data Details", "ecuview_env_data_details.png"},
    };
    for (const auto& p : pages) {
        // A kind of 0 means that the page is found through the element. In the category rows the
        // element is null and is not used.
        CEcuViewBaseDlg* page = p.kind ? showKind(p.kind) : showElement(p.element);
        ASSERT_TRUE(page) << p.title;
        EXPECT_EQ(u8(page->getPageTitle()), p.title);
        // Pending painting and layout messages are handled first, so the picture shows the
        // finished page.
        kelmot::test::pump();
        kelmot::test::captureWindow(page, p.png);
    }
}

}  // namespace specifics
}  // namespace ecupagetest
