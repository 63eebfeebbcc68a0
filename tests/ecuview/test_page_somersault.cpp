// The task pages on real data (somersault.pdx with its vehicle information), looked at as the
// author sees them.
#include "appconfig/settings.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "ecuview/pages/EcuViewVariantDlg.h"
#include "ecuview/resources/page_resource.h"
#include "editors/typed/TypedValue.h"
#include "panels/PanelFunctions.h"
#include "platform/orvadb/layers.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "page_fixture.h"
#include "tests/refselect/selection_capture.h"

namespace ecupagetest {
namespace somersault {

using namespace kelmot::ecupages;

// Loads the real data once per test and finds the two layers the tests work on: base is the base
// variant and lazy an ECU variant. SetUp leaves early when the import fails or the data is absent,
// so a test body can rely on both handles being set, on base being the current layer and on a
// frame of fixed size.
struct Somersault : EcuPages {
    OmxBaseVariantPtr base;
    OmxEcuVariantPtr lazy;
    bool present = false;
    void SetUp() override {
        EcuPages::SetUp();
        // The failure text is checked before present, so a broken import fails the test, while
        // only absent data skips it.
        const std::string failed = rstest::importSomersault(db(), {"vehicle_info_spec.odx-v"}, present);
        ASSERT_EQ(failed, "");
        if (!present) GTEST_SKIP() << "somersault.pdx is not in the test data";
        // The whole list of containers is searched without an early exit, so if a short name
        // occurred twice, the last layer found would be used.
        for (uint32_t c = 0; c < root()->getDiagLayerContainersCount(); ++c) {
            auto dlc = root()->getDiagLayerContainers(c);
            for (uint32_t i = 0; i < dlc->getBaseVariantsCount(); ++i)
                if (dlc->getBaseVariants(i)->getShortName() == u"somersault_base_variant") base = dlc->getBaseVariants(i);
            for (uint32_t i = 0; i < dlc->getEcuVariantsCount(); ++i)
                if (dlc->getEcuVariants(i)->getShortName() == u"somersault_lazy") lazy = dlc->getEcuVariants(i);
        }
        ASSERT_TRUE(base && lazy);
        // The pages are shown from the base variant's point of view, so this has to precede the
        // first page a test opens.
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(base.object()));
        frame->MoveWindow(0, 0, 900, 600);
    }
    void TearDown() override {
        // The handles are let go before the base fixture tears down, so none of them outlives what
        // that step takes apart.
        base = OmxBaseVariantPtr();
        lazy = OmxEcuVariantPtr();
        EcuPages::TearDown();
    }
    // A null page, an absent control and an empty control all give an empty string. A test
    // expecting "" therefore has to show by other means that the control exists.
    CString text(CWnd* page, UINT id) {
        CString t;
        if (CWnd* item = page ? page->GetDlgItem(id) : nullptr) item->GetWindowText(t);
        return t;
    }
};

TEST_F(Somersault, BussesAreThePhysicalLinksOfTheLinksNamingTheBaseVariant) {
    // The base variant and the ECU variant must give the same text. Two logical links lead to one
    // physical link, and its name appears once for each of them, not merged.
    for (ODBObject* layer : {static_cast<ODBObject*>(base.object()), static_cast<ODBObject*>(lazy.object())}) {
        CEcuViewBaseDlg* page = showKind(kVariantItem, CString(), layer);
        ASSERT_TRUE(dynamic_cast<CEcuViewVariantDlg*>(page)) << u8m(layer->getShortName());
        EXPECT_EQ(u8(text(page, IDC_EV_BUSSES)), "my_phys_vehicle_link; my_phys_vehicle_link") << u8m(layer->getShortName());
        EXPECT_FALSE(page->GetDlgItem(IDC_EV_BUSSES)->IsWindowEnabled());
    }
    // A link that only shares the protocol adds nothing.
    auto info = root()->getVehicleInfoSpecs(0)->getVehicleInformations(0);
    // The new link copies the protocol and the physical link of an existing one but names no base
    // variant. Were links matched by protocol, the text below would hold my_phys_vehicle_link
    // three times instead of twice.
    OmxLogicalLinkPtr gateway = info->getLogicalLinks(0);
    OmxLogicalLinkPtr extra = info->appendLogicalLinks();
    name(extra.object(), "protocol_only");
    extra->setProtocolRefTarget(gateway->getProtocolRefTarget().get());
    extra->setPhysicalVehicleLinkRefTarget(gateway->getPhysicalVehicleLinkRefTarget().get());
    db()->commit(true);
    CEcuViewBaseDlg* page = showKind(kVariantItem, CString(), base.object());
    EXPECT_EQ(u8(text(page, IDC_EV_BUSSES)), "my_phys_vehicle_link; my_phys_vehicle_link");
    EXPECT_FALSE(page->GetDlgItem(IDC_EV_PATTERN)->IsWindowEnabled());
    EXPECT_EQ(u8(text(page, IDC_EV_PATTERN)), "");
    kelmot::test::captureWindow(page, "ecuview_ecu_information.png");
}

TEST_F(Somersault, EveryPageOfTheRealEcuAsTheAuthorSeesIt) {
    // The functional units.
    auto* units = showCategory<CEcuViewFunctionalUnitsDlg>(kFunctionalUnits);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->unitList().GetItemCount(), 2);
    kelmot::test::captureWindow(units, "ecuview_functional_units.png");
    ODBObjectPtr unit = units->unitList().getRowObject(0);
    auto* content = show<CEcuViewFunctionalUnitDialog>(unit.get());
    ASSERT_TRUE(content);
    EXPECT_GT(content->serviceList().GetItemCount(), 0);
    kelmot::test::captureWindow(content, "ecuview_functional_unit_content.png");

    // A service with request and both kinds of response, a response tab selected.
    OmxDiagServicePtr service;
    // Takes the first element that converts to a diagnostic service and has all three parts. Other
    // kinds of communication element convert to an empty handle and are passed over.
    for (ODBObjectPtr& comm : orvadb::getAvailableElements(base.object(), "DIAG-COMMS"))
        if (OmxDiagServicePtr s{comm}; s && s->getRequestRefTarget() && s->getPosResponseRefsCount() && s->getNegResponseRefsCount()) {
            service = s;
            break;
        }
    ASSERT_TRUE(service);
    auto* servicePage = show<CEcuViewDiagServiceDialog>(service.object());
    ASSERT_TRUE(servicePage);
    const int tabs = servicePage->responseTabs().GetItemCount();
    ASSERT_GE(tabs, 2);
    // Setting the selection from code sends no selection change notification, so the page is told
    // to show the response itself. The last tab is used because negative responses come after the
    // positive ones.
    servicePage->responseTabs().SetCurSel(tabs - 1);
    servicePage->showResponseOfSelectedTab();
    EXPECT_EQ(servicePage->responsePart()->element(), getServiceNegResponseAt(service.object(), 0).get());
    // Searching backwards from position 0 is a prefix test: only the fixed part of the caption is
    // checked, not the request's name.
    EXPECT_EQ(u8(text(servicePage, IDC_EV_REQUEST_GROUP)).rfind("Request   ", 0), 0u);
    kelmot::test::captureWindow(servicePage, "ecuview_service_page_somersault.png");

    // The table and its group.
    OmxTablePtr table;
    for (ODBObjectPtr& t : orvadb::getAvailableElements(base.object(), "TABLES"))
        if (t->getShortName() == u"last_flip_details") table = OmxTablePtr(t);
    ASSERT_TRUE(table);
    auto* tablePage = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(tablePage);
    EXPECT_EQ(tablePage->rowList().GetItemCount(), 4);
    kelmot::test::captureWindow(tablePage, "ecuview_table_definition.png");
    // The group is addressed by its name together with the table's parent. Its summary shows the
    // same four rows as the table, and column index 4, the fifth, is headed by the table's name.
    auto* summary = dynamic_cast<CEcuViewTGSDlg*>(showKind(kTableGroup, u"DETAILS", ODBObjectPtr(table.object()->getParent()).get()));
    ASSERT_TRUE(summary);
    EXPECT_EQ(u8(summary->getPageTitle()), "DETAILS Summary");
    EXPECT_EQ(summary->rowList().GetItemCount(), 4);
    EXPECT_EQ(u8(summary->rowList().getColumnData(4)->title), "last_flip_details");
    kelmot::test::captureWindow(summary, "ecuview_details_summary.png");
}

TEST_F(Somersault, ComparamNewTakesTheChosenComparamAndDeleteRemovesTheReference) {
    auto* page = dynamic_cast<CEcuViewVariantDlg*>(showKind(kVariantItem, CString(), base.object()));
    ASSERT_TRUE(page);
    CEditListControl& list = page->comparamList();
    const uint32_t before = base->getComparamRefsCount();
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(before));
    // "Value" edits unsigned values in hexadecimal first, switchable by the author.
    auto* value = dynamic_cast<CValueAnyValueEdit<OmxComparamRef>*>(list.getColumnData(1)->editor);
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->unsignedChild.GetPresentationHandling());
    EXPECT_EQ(value->unsignedChild.GetValuePresentation(), 0);
    kelmot::test::PromptScript script;
    std::string title;
    // The first comparam of the first folder, opened as the author does.
    chooseFirstOffered(script, title);
    // New goes to the list that has the focus, and the dialog opens inside that call. The answers
    // must therefore be scripted and the focus set beforehand.
    list.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(title.rfind("Select Comparam", 0), 0u) << title;
    ASSERT_EQ(base->getComparamRefsCount(), before + 1);
    // The reference is appended, so the count taken before the command is also its index.
    OmxComparamRefPtr made = base->getComparamRefs(before);
    ASSERT_TRUE(made->getTargetTarget());
    EXPECT_EQ(list.GetItemCount(), static_cast<int>(before + 1));
    // The row is looked up by object, so the test does not depend on the list showing references
    // in model order.
    const int row = [&] {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.getRowObject(r).get() == made.object()) return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    focusRows(list, {row});
    manager.notifyDeleteCommand();
    EXPECT_EQ(base->getComparamRefsCount(), before);
    EXPECT_EQ(list.GetItemCount(), static_cast<int>(before));
}

// Built on the plain fixture, so it runs without the real data. The row count is asserted, while
// the icons are left to the captured picture.
TEST_F(EcuPages, SetsOfDtcsUnderRavelleShowTheirStatusIcons) {
    const char* names[] = {"Required", "Optional", "Plain"};
    for (const char* n : names) {
        OmxDtcDopPtr dop = evDict->appendDtcDops();
        name(dop.object(), n);
        OmxSdgPtr sdg = dop->getOrCreateDtcs()->appendDtcs()->appendSdgs();
        name(sdg->getOrCreateSdgCaption().object(), "INFO");
        OmxSdPtr sd{sdg->appendSpecialDatas(eOmxClass_Sd)};
        sd->setSi(u"Owner");
        // The name is wrapped in a std::string because comparing two char pointers would compare
        // addresses and not text.
        sd->setContent(std::string(n) == "Plain" ? u"x" : u"");
    }
    db()->commit(true);
    auto* page = showCategory<CEcuViewSetOfDTCsDlg>(kSetsOfDtcs);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->dtcSetList().GetItemCount(), 3);
    // The frame is resized after the page is up, so pending messages are processed before the
    // picture is taken.
    frame->MoveWindow(0, 0, 700, 400);
    kelmot::test::pump();
    kelmot::test::captureWindow(page, "ecuview_sets_of_dtcs.png");
}

}  // namespace somersault
}  // namespace ecupagetest
