// A new service gets its messages on its page: Communication messages, a group's New (the
// frame's command or a double click), the message chosen in its selection, OK or Cancel.
#include <fstream>
#include <sstream>

#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/ServicePages.h"
#include "navigators/EmptyDialog.h"
#include "panels/CommunicationServiceDialog.h"
#include "platform/orvadb/odx/odx_export.h"
#include "refselect/resources/resource.h"
#include "selector_fixture.h"
#include "tests/navigators/nav_fixture.h"

// messages() reaches the page through a static_cast of frame->pane to CEmptyDialog, which holds
// only while the pane class given to the navigators here is that class or one derived from it.
CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }

using kelmot::test::PromptScript;

namespace {

using rstest::u8;

enum class Way { NewAndOk, DoubleClicks, Cancel };

// Holds a container with one base variant, two candidate messages of each kind and two services.
// The test selects a service in the tree, works on the Communication messages panel of its page
// and reads the outcome back from the service, the panel's rows, the undo count and an export.
struct ServiceMessages : navtest::Navigators {
    rstest::TestApp app;
    std::unique_ptr<rstest::InstalledSelections> selections;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr base;
    OmxDiagServicePtr service, other;

    // The ID is the short name plus ".ID", so RQ_ReadVIN becomes RQ_ReadVIN.ID, the text that the
    // exported references are searched for. Returning p lets an append call be wrapped in place.
    template <class P>
    static P named(P p, const char16_t* name) {
        p->setShortName(name);
        p->setOdxId(MString(name) + u".ID");
        return p;
    }
    void SetUp() override {
        registerServicePages();
        Navigators::SetUp();
        selections = std::make_unique<rstest::InstalledSelections>();
        container = named(root()->appendDiagLayerContainers(), u"DLC");
        base = named(container->appendBaseVariants(), u"BV");
        for (const char16_t* n : {u"RQ_ReadVIN", u"RQ_Other"}) named(base->appendRequests(), n);
        for (const char16_t* n : {u"PR_ReadVIN", u"PR_Other"}) named(base->appendPosResponses(), n);
        for (const char16_t* n : {u"NR_General", u"NR_Other"}) named(base->appendNegResponses(), n);
        service = OmxDiagServicePtr(base->appendDiagComms(eOmxClass_DiagService).object());
        named(service, u"DiagnServi_New");
        other = OmxDiagServicePtr(base->appendDiagComms(eOmxClass_DiagService).object());
        named(other, u"DiagnServi_Other");
        db()->commit(true);
        opened();
        ASSERT_TRUE(go(base.get()));
        kelmot::test::pump(5);
    }
    // gtest destroys the fixture's members only after TearDown, so the object pointers are emptied
    // here, ahead of the base fixture's own teardown.
    void TearDown() override {
        selections.reset();
        container = OmxDiagLayerContainerPtr();
        base = OmxBaseVariantPtr();
        service = other = OmxDiagServicePtr();
        Navigators::TearDown();
    }
    // ASSERT_NE leaves just this helper when the object has no tree item; the caller runs on with
    // the page that was there before.
    void select(ODBObject* o) {
        HTREEITEM item = frame->items->itemOfObject(o);
        ASSERT_NE(item, nullptr);
        frame->items->GetTreeCtrl().Select(item, TVGN_CARET);
        kelmot::test::pump(5);
    }
    // Null when the pane shows another page or the page holds another sub dialog. The test calls
    // this again after a change of selection or a reload instead of carrying the old pointer over.
    CCommunicationServiceDialog* messages() {
        auto* page = dynamic_cast<CDiagServiceDialog*>(static_cast<CEmptyDialog*>(frame->pane)->getCurrentDialog());
        return page ? dynamic_cast<CCommunicationServiceDialog*>(page->m_messagesFrame.subDialog) : nullptr;
    }
    static std::vector<std::string> rows(CCommunicationServiceDialog* panel, HTREEITEM group) {
        std::vector<std::string> out;
        for (HTREEITEM i = panel->m_tree.GetChildItem(group); i; i = panel->m_tree.GetNextSiblingItem(i))
            out.push_back(u8(panel->m_tree.GetItemText(i)));
        return out;
    }
    // The file is read as soon as startODXExport returns, and a further call in the same test
    // writes to the same path.
    std::string exported() {
        const std::filesystem::path file = dir() / "exported.odx-d";
        ExportData data;
        data.quiet = true;
        data.entries.emplace_back(container.get(), orvadb::fromUtf8(file.string()));
        EXPECT_TRUE(startODXExport(db(), data, nullptr));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir() const { return tmp.dir; }
};

}  // namespace

TEST_F(ServiceMessages, EachGroupTakesTheChosenMessageAsOneUndoStep) {
    struct Kind {
        const char* name;
        const char* title;
        const char16_t* chosen;
        // Reads the service anew at each call, so one entry serves after Cancel, after OK and
        // after undo. For the responses a count check comes before index 0, and an empty list
        // gives null.
        std::function<ODBObject*()> held;
        HTREEITEM CCommunicationServiceDialog::*group;
        const char* element;   // the exported reference
    };
    const Kind kinds[] = {
        {"request", "Select Request", u"RQ_ReadVIN", [&] { return service->getRequestRefTarget().get(); },
         &CCommunicationServiceDialog::m_requestCategory, "<REQUEST-REF ID-REF=\"RQ_ReadVIN.ID\"/>"},
        {"positive response", "Select positive response ", u"PR_ReadVIN",
         [&] { return service->getPosResponseRefsCount() ? service->getPosResponseRefsTarget(0).get() : nullptr; },
         &CCommunicationServiceDialog::m_responsesCategory, "<POS-RESPONSE-REF ID-REF=\"PR_ReadVIN.ID\"/>"},
        {"negative response", "Select negative response ", u"NR_General",
         [&] { return service->getNegResponseRefsCount() ? service->getNegResponseRefsTarget(0).get() : nullptr; },
         &CCommunicationServiceDialog::m_negativeCategory, "<NEG-RESPONSE-REF ID-REF=\"NR_General.ID\"/>"},
    };
    // Cancel goes first, on a service without messages, and the other two ways end with an undo,
    // so each of the nine rounds starts from empty groups.
    for (Way way : {Way::Cancel, Way::NewAndOk, Way::DoubleClicks}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + (way == Way::Cancel ? ", Cancel" : way == Way::NewAndOk ? ", New and OK" : ", double clicks"));
            select(service.get());
            CCommunicationServiceDialog* panel = messages();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->m_tree.IsWindowVisible());
            const HTREEITEM group = panel->*k.group;
            const uint32_t steps = db()->getUndoCount();
            std::string title;
            PromptScript script;
            script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
                CString t;
                d.GetWindowText(t);
                title = u8(t);
                const std::string pick = "BV/" + u8(MString(k.chosen));
                if (way == Way::DoubleClicks) {
                    rstest::doubleClickItem(rstest::asSelect(d).tree(), pick);
                    kelmot::test::pump();
                    // The double click is expected to close the dialog by itself. If it is still
                    // visible after pumping, IDCANCEL is returned, and the round then fails at
                    // held().
                    return d.GetSafeHwnd() && d.IsWindowVisible() ? IDCANCEL : -1;
                }
                EXPECT_TRUE(rstest::selectItem(rstest::asSelect(d).tree(), pick));
                rstest::clickButton(d, way == Way::Cancel ? IDCANCEL : IDOK);
                return -1;
            });
            panel->m_tree.SetFocus();
            panel->m_tree.SelectItem(group);
            kelmot::test::pump();
            if (way == Way::DoubleClicks) {
                CRect r;
                // TRUE asks for the rectangle of the label alone, so two pixels from its left and
                // halfway down lies on the text, not on the indent or the expand button.
                panel->m_tree.GetItemRect(group, &r, TRUE);
                kelmot::test::doubleClick(&panel->m_tree, r.left + 2, r.top + r.Height() / 2);
            } else {
                manager.notifyNewCommand();
            }
            kelmot::test::pump();
            EXPECT_EQ(script.remaining(), 0u);
            EXPECT_EQ(title, k.title);
            if (way == Way::Cancel) {
                EXPECT_EQ(k.held(), nullptr);
                EXPECT_TRUE(rows(panel, group).empty());
                EXPECT_EQ(db()->getUndoCount(), steps);
                continue;
            }
            ASSERT_NE(k.held(), nullptr);
            EXPECT_EQ(k.held()->getShortName(), k.chosen);
            // Setting the message has to be one step, so that the single undo below takes it back
            // completely.
            EXPECT_EQ(db()->getUndoCount(), steps + 1);
            ASSERT_EQ(rows(panel, group).size(), 1u);
            EXPECT_NE(rows(panel, group)[0].find(u8(MString(k.chosen))), std::string::npos) << rows(panel, group)[0];
            // Going to the other service and back makes the page show the stored reference again,
            // so the row can't be a leftover of the dialog.
            select(other.get());
            select(service.get());
            ASSERT_NE(messages(), nullptr);
            ASSERT_EQ(rows(messages(), messages()->*k.group).size(), 1u);
            EXPECT_NE(exported().find(k.element), std::string::npos);
            db()->undo();
            // The panel is read again only after this notification, since the undo was made on the
            // database and not through the page.
            manager.notifyReload();
            EXPECT_EQ(k.held(), nullptr);
            EXPECT_TRUE(rows(messages(), messages()->*k.group).empty());
        }
    }
}
