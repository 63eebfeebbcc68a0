// The service, request and response pages over a real protocol layer with its comparam subsets:
// the DoIP files have no service, so the test adds one to the protocol, refers it to the real
// comparams (simple ones of both subsets and the complex response-id table) and gives it messages.
#include <gtest/gtest.h>

#include "dialogs/services/BaseValueDialog.h"
#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/MessagePages.h"
#include "page_fixture.h"
#include "panels/ParamDlg.h"
#include "panels/PanelSelectors.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace {

constexpr const char* kFolder = "eclipse-opensovd-classic-diagnostic-adapter";

// SetUp() works in a fixed order: import, find the protocol, pick the comparams, then build the
// service and its messages, since each stage uses objects of the one before. Both tests compare
// what the pages show with these members by identity.
struct DoipPages : Pages {
    OmxProtocolPtr protocol;
    OmxDiagServicePtr service;
    OmxRequestPtr request;
    OmxPosResponsePtr response;
    std::vector<ODBObjectPtr> simple;   // the comparams the references point to, in order
    OmxComplexComparamPtr table;

    void SetUp() override {
        Pages::SetUp();
        const std::filesystem::path dir = kelmot::test::testdataDir() / kFolder;
        // An empty test data path is checked on its own, because joined with the folder it would
        // give a path relative to the working directory. Skipping returns from here with the
        // members still null, and TearDown() still runs on them.
        if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(dir / "UDS_Ethernet_DoIP.odx-d"))
            GTEST_SKIP() << "the DoIP protocol files are not in the test data";
        std::vector<MString> files;
        for (const char* f : {"ISO_13400_2.odx-cs", "ISO_14229_5.odx-cs", "ISO_14229_5_on_ISO_13400_2.odx-c",
                              "UDS_Ethernet_DoIP.odx-d"})
            files.push_back(orvadb::fromUtf8((dir / f).string()));
        ImportSettings settings;
        settings.setImportProperties(false, false, false, true, true, false, false, false);
        ASSERT_TRUE(importODXToDatabase(db(), files, nullptr, settings, nullptr));
        OmxKelmotDbPtr r = root();
        // The outer loop ends once a container has yielded the protocol; if none does, the handle
        // stays null and the assertion below stops the test.
        for (uint32_t c = 0; c < r->getDiagLayerContainersCount() && !protocol; ++c)
            for (uint32_t p = 0; p < r->getDiagLayerContainers(c)->getProtocolsCount(); ++p)
                if (r->getDiagLayerContainers(c)->getProtocols(p)->getShortName() == u"UDS_Ethernet_DoIP")
                    protocol = r->getDiagLayerContainers(c)->getProtocols(p);
        ASSERT_TRUE(protocol);
        // Two simple comparams of each subset, in the subsets' order, and the complex one.
        for (uint32_t s = 0; s < r->getComparamSubsetsCount(); ++s) {
            OmxComparamSubsetPtr subset = r->getComparamSubsets(s);
            // With two subsets of at least two comparams, indices 0 and 1 of simple come from the
            // first subset and 2 and 3 from the second.
            for (uint32_t i = 0; i < subset->getComparamsCount() && i < 2; ++i)
                simple.push_back(ODBObjectPtr(subset->getComparams(i).object()));
            for (uint32_t i = 0; i < subset->getComplexComparamsCount(); ++i)
                if (subset->getComplexComparams(i)->getShortName() == u"CP_UniqueRespIdTable")
                    table = subset->getComplexComparams(i);
        }
        // The fixed indices 0 to 3 used from here on depend on this count.
        ASSERT_EQ(simple.size(), 4u);
        ASSERT_TRUE(table);

        service = OmxDiagServicePtr(OmxDiagLayerPtr(protocol.object())->appendDiagComms(14));
        service->setShortName(u"ReadDataByIdentifier");
        // Simple and complex references mixed: each list keeps the service's order.
        service->appendComparamRefs()->setTargetTarget(simple[2].get());
        // The table goes in as reference 1, between simple[2] and simple[0]. The first test relies
        // on that place when it asks for getComparamRefs(1).
        service->appendComparamRefs()->setTargetTarget(table.object());
        service->appendComparamRefs()->setTargetTarget(simple[0].get());
        service->appendComparamRefs()->setTargetTarget(simple[3].get());
        request = protocol->appendRequests();
        request->setShortName(u"RQ_ReadDataByIdentifier");
        for (const char16_t* n : {u"SID", u"DID"}) request->appendParams(73)->setShortName(n);
        response = OmxPosResponsePtr(orvadb::createObject(protocol.object(), protocol->getClassMeta()->member("PosResponses"), 56).get());
        ASSERT_TRUE(response);
        response->setShortName(u"PR_ReadDataByIdentifier");
        for (const char16_t* n : {u"SID", u"DID", u"DATA"}) response->appendParams(73)->setShortName(n);
        // Committed before a test takes its undo count, so that the steps counted there are those
        // of the page's commands.
        db()->commit(true);
        opened();
    }
    void TearDown() override {
        // The first test installs a selector that captures the fixture by reference.
        // panelSelectors() is shared state, so a default one replaces it before the fixture goes.
        panelSelectors() = PanelSelectors{};
        protocol = OmxProtocolPtr();
        service = OmxDiagServicePtr();
        request = OmxRequestPtr();
        response = OmxPosResponsePtr();
        simple.clear();
        table = OmxComplexComparamPtr();
        Pages::TearDown();
    }
    // Reads the rows from top to bottom and returns the comparam behind each reference, so a
    // comparison checks identity and order together. The pointers do not own anything.
    static std::vector<ODBObject*> targets(CEditListControl& list) {
        std::vector<ODBObject*> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(OmxComparamRefPtr(list.getRowObject(i).get())->getTargetTarget().get());
        return out;
    }
};

TEST_F(DoipPages, TheServicePageOverTheProtocolsComparams) {
    const auto before = modelState();
    auto* page = show<CDiagServiceDialog>(service.object(), protocol.object());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isReadOnly());
    // The references were added as simple[2], table, simple[0], simple[3]. Taking the table out
    // leaves 2, 0, 3 for the simple list.
    EXPECT_EQ(targets(page->m_simpleList), (std::vector<ODBObject*>{simple[2].get(), simple[0].get(), simple[3].get()}));
    EXPECT_EQ(targets(page->m_complexList), (std::vector<ODBObject*>{table.object()}));
    ASSERT_TRUE(page->valuePanel());
    EXPECT_EQ(page->valuePanel()->owner(), service->getComparamRefs(1).object());
    EXPECT_EQ(page->rowPanelsBuilt(), 1);
    // The short names come from the real comparams.
    EXPECT_EQ(u8(page->m_simpleList.GetItemText(0, 0)), u8(CString(OmxComparamPtr(simple[2].get())->getShortName().c_str())));
    // Opening the page must not write to the database or add an undo step.
    EXPECT_EQ(modelState(), before);

    // New in the simple list takes the chosen real comparam; Delete of two leaves the comparams.
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        target = OmxComparamPtr(simple[1].get());
        return true;
    };
    // notifyNewCommand() takes no argument that names a list, so the list's tab is shown and the
    // list focused before the command is sent.
    page->m_tabs.SetCurSel(1);
    page->showCurrentTab();
    page->m_simpleList.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(page->m_simpleList.GetItemCount(), 4);
    EXPECT_EQ(targets(page->m_simpleList).back(), simple[1].get());
    // The first half of modelState() is the undo count; the new reference and its target together
    // make one step.
    EXPECT_EQ(undoCount(), before.first + 1);
    page->m_simpleList.SetFocus();
    // The rows are now simple[2], [0], [3], [1]. Selecting rows 0 and 3 deletes the first and the
    // one just added, which leaves [0] and [3]; with the table the service keeps 3 of its 5
    // references.
    page->m_simpleList.setCurrentRow(0);
    page->m_simpleList.toggleRowSelection(0);
    page->m_simpleList.toggleRowSelection(3);
    manager.notifyDeleteCommand();
    EXPECT_EQ(targets(page->m_simpleList), (std::vector<ODBObject*>{simple[0].get(), simple[3].get()}));
    EXPECT_EQ(service->getComparamRefsCount(), 3u);
    for (const ODBObjectPtr& c : simple) EXPECT_TRUE(c->isAttached());

    // The current layer is the protocol: the panel refuses a protocol reference.
    CDiagCommPropsDialog* panel = page->diagCommPanel();
    ASSERT_TRUE(panel);
    panel->m_tabs.SetCurSel(0);
    panel->showCurrentTab();
    PromptScript script;
    script.messageBox(u"ProtocolRef is not allowed at DiagLayer of type protocol!", IDOK);
    panel->m_tree.SetFocus();
    panel->m_tree.SelectItem(panel->m_protocolsRoot);
    // Taken after the tree selection, so the comparison covers the refused command alone.
    const auto refused = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(modelState(), refused);
}

TEST_F(DoipPages, TheMessagePagesOfTheAddedService) {
    // The count serves as the trace text and as the expected number of rows: SID and DID for the
    // request, and DATA as a third for the response.
    struct Case { ODBObject* message; size_t params; };
    const Case cases[] = {{request.object(), 2}, {response.object(), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // Taken anew for each message, so the edits made to the request do not count against the
        // response.
        const auto before = modelState();
        auto* page = show<CMessagePage>(c.message, protocol.object());
        ASSERT_TRUE(page);
        ASSERT_EQ(page->grid().GetItemCount(), static_cast<int>(c.params));
        EXPECT_EQ(u8(page->grid().GetItemText(0, 0)), "SID");
        ASSERT_TRUE(page->paramPanel());
        EXPECT_EQ(page->rowPanelObject(), page->grid().getRowObject(0).get());
        EXPECT_EQ(modelState(), before);
        // The last parameter moves up one place; deleting the shown one empties the panel.
        page->grid().SetFocus();
        // With 3 parameters, row 2 moves to row 1, is shown and deleted there, and 2 rows remain.
        page->grid().setCurrentRow(static_cast<int>(c.params) - 1);
        page->moveSelectedParam(-1);
        EXPECT_EQ(page->grid().getCurrentRow(), static_cast<int>(c.params) - 2);
        // The handle keeps the parameter reachable after the deletion, so that isAttached() can
        // still be asked.
        ODBObjectPtr shown = page->grid().getRowObject(static_cast<int>(c.params) - 2);
        manager.notifyListSelection(shown.get());
        page->grid().SetFocus();
        manager.notifyDeleteCommand();
        EXPECT_FALSE(shown->isAttached());
        EXPECT_FALSE(page->paramPanel());
        EXPECT_EQ(page->grid().GetItemCount(), static_cast<int>(c.params) - 1);
        manager.selectElement(nullptr, true);
    }
}

}  // namespace
