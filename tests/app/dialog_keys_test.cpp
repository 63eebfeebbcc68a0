// Enter and Escape as the author presses them: in the dialogs that name a new element (the naming
// fields sit in a panel of the dialog) Enter takes the default button and Escape cancels; in a
// page of the ECU-View neither ends the page.
#include <functional>

#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "ecuview/resources/page_resource.h"
#include "panels/resources/panel_resource.h"
#include "dialogs/layers/resources/resource.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using kelmot::test::pump;
using kelmot::test::u8;

// The field the dialog gives the focus to, else its first field.
CWnd* fieldToType(CDialog& d) {
    if (auto* focus = dynamic_cast<CEdit*>(CWnd::GetFocus())) return focus;
    std::function<CWnd*(CWnd*)> first = [&](CWnd* parent) -> CWnd* {
        for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            if (dynamic_cast<CEdit*>(c) && c->IsWindowVisible() && c->IsWindowEnabled() && !(c->GetStyle() & ES_READONLY))
                return c;
            if (CWnd* below = first(c)) return below;
        }
        return nullptr;
    };
    return first(&d);
}

class DialogKeys : public ShellWithDocument {
protected:
    // Runs the command; in its dialog the name is typed and the key pressed. The script's own
    // answer is the other way out, so that a key that did nothing shows in the result.
    void typeAndPress(UINT command, UINT dialogTemplate, const char* name, Qt::Key key) {
        kelmot::test::PromptScript script;
        script.dialog(dialogTemplate, [&](CDialog& d) {
            CWnd* field = fieldToType(d);
            EXPECT_NE(field, nullptr);
            if (!field) return IDCANCEL;
            field->SetFocus();
            field->SendMessage(EM_SETSEL, 0, -1);
            kelmot::test::typeText(field, name);
            kelmot::test::pressKey(field, key);
            return key == Qt::Key_Return ? IDCANCEL : IDOK;
        });
        frame()->SendMessage(WM_COMMAND, command);
        pump(5);
    }
};

TEST_F(DialogKeys, EnterTakesTheDefaultButtonAndEscapeCancelsInTheNamingDialogs) {
    openDocument();
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    const struct {
        UINT command;
        std::function<uint32_t()> count;
        std::function<std::string(uint32_t)> name;
    } kinds[] = {
        {33233, [&] { return root->getComparamSpecsCount(); }, [&](uint32_t i) { return u8(CString(root->getComparamSpecs(i)->getShortName().c_str())); }},
        {33510, [&] { return root->getComparamSubsetsCount(); }, [&](uint32_t i) { return u8(CString(root->getComparamSubsets(i)->getShortName().c_str())); }},
        {33221, [&] { return root->getDiagLayerContainersCount(); }, [&](uint32_t i) { return u8(CString(root->getDiagLayerContainers(i)->getShortName().c_str())); }},
        {33523, [&] { return root->getFunctionDictionariesCount(); }, [&](uint32_t i) { return u8(CString(root->getFunctionDictionaries(i)->getShortName().c_str())); }},
        {33212, [&] { return root->getVehicleInfoSpecsCount(); }, [&](uint32_t i) { return u8(CString(root->getVehicleInfoSpecs(i)->getShortName().c_str())); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.command);
        const uint32_t before = kind.count();
        typeAndPress(kind.command, IDD_SNLNDESC_DLG, "BY_ENTER", Qt::Key_Return);
        ASSERT_EQ(kind.count(), before + 1) << "Enter ends the dialog with OK";
        EXPECT_EQ(kind.name(before), "BY_ENTER");
        typeAndPress(kind.command, IDD_SNLNDESC_DLG, "BY_ESCAPE", Qt::Key_Escape);
        EXPECT_EQ(kind.count(), before + 1) << "Escape cancels: nothing made";
    }
}

TEST_F(DialogKeys, EnterAndEscapeEndTheNewDatabaseAndTheLayerDialogs) {
    ASSERT_TRUE(start());
    makeEcuDatabase(path("db/ecu.qyd"));
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/ecu.qyd")), false));
    ASSERT_NE(doc, nullptr);
    pump();
    manager = doc->getDbManager();
    // The base variant's dialog from the Category Navigator: OK keeps the name typed, Cancel takes it back.
    OmxBaseVariantPtr base = manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        manager->setCurrentLocation(base.object());
        pump(5);
        typeAndPress(32781, IDD_LOCATION_DIALOG, key == Qt::Key_Return ? "BV_ENTER" : "BV_ESCAPE", key);
        EXPECT_EQ(u8(CString(base->getShortName().c_str())), key == Qt::Key_Return ? "BV_ENTER" : "BV");
    }
    // File > New: the name of the new project's database.
    setForceProject(1);
    const int documents = static_cast<int>(app_->GetOpenDocumentCount());
    typeAndPress(ID_FILE_NEW, IDD_NEW_DATABASE, "by_escape", Qt::Key_Escape);
    EXPECT_EQ(static_cast<int>(app_->GetOpenDocumentCount()), documents);
    typeAndPress(ID_FILE_NEW, IDD_NEW_DATABASE, "by_enter", Qt::Key_Return);
    EXPECT_EQ(static_cast<int>(app_->GetOpenDocumentCount()), documents + 1);
}

TEST_F(DialogKeys, EnterAndEscapeInAFieldOfAnEcuViewPageLeaveThePage) {
    ASSERT_TRUE(start());
    makeEcuDatabaseWithService(path("db/ecu.qyd"));
    doc = openInEcuView(path("db/ecu.qyd"));
    ASSERT_NE(doc, nullptr);
    auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    ASSERT_NE(ecu, nullptr);
    CTreeCtrl& tree = ecu->tree()->GetTreeCtrl();
    // Functional Units > the unit: its page with the LongName field.
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM from) -> HTREEITEM {
        for (HTREEITEM i = from; i; i = tree.GetNextSiblingItem(i)) {
            if (tree.GetItemText(i).Find(u"FC_READ") == 0) return i;
            tree.Expand(i, TVE_EXPAND);
            if (HTREEITEM below = find(tree.GetChildItem(i))) return below;
        }
        return nullptr;
    };
    HTREEITEM unit = find(tree.GetRootItem());
    ASSERT_NE(unit, nullptr);
    tree.SelectItem(unit);
    pump(5);
    CEcuViewBaseDlg* page = ecu->pageHost()->getPage();
    ASSERT_NE(page, nullptr);
    CWnd* field = page->GetDlgItem(kelmot::ecupages::IDC_EV_LONGNAME);
    ASSERT_NE(field, nullptr);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        kelmot::test::showActive(frame());
        field->SetFocus();
        kelmot::test::typeText(field, "x");
        kelmot::test::pressKey(field, key);
        pump(5);
        EXPECT_EQ(ecu->pageHost()->getPage(), page);
        EXPECT_TRUE(page->IsWindowVisible()) << "the page stays in its pane";
    }
}

}  // namespace
}  // namespace shelltest
