// New containers and layers: the default names, the uniqueness loop, Cancel taking the new
// container out, the presets handed to the layer choice, and the new layer's properties.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "dialogs/layers/resources/resource.h"
#include "ev_fixture.h"
#include "expertview/ExpertViewDialogs.h"
#include "hub/ItemInfo.h"
#include "navigators/LocationDialogs.h"
#include "panels/NameEntryDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxprompt.h"
#include "tests/support/import_testdata.h"

namespace evtest {
namespace {

// Scripted answers of the naming dialog: each renames the container (null: keeps the name)
// and returns the result.
struct NamingAnswer {
    const char16_t* name;
    INT_PTR result;
};

class NewContainers : public ExpertView {
protected:
    std::function<INT_PTR(ODBObject*, const CString&, int, DbManager*, CWnd*)> installedNaming;
    std::function<INT_PTR(ODBObject*, DbManager*, bool, CWnd*)> installedLayer;
    std::vector<std::string> titles;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        installedNaming = locationDialogs().editSnLnDesc;
        installedLayer = locationDialogs().editLayer;
    }
    void TearDown() override {
        locationDialogs().editSnLnDesc = installedNaming;
        locationDialogs().editLayer = installedLayer;
        expertViewDialogs() = ExpertViewDialogs();
        ExpertView::TearDown();
    }
    void answerNaming(std::vector<NamingAnswer> answers) {
        locationDialogs().editSnLnDesc = [this, answers, at = size_t(0)](ODBObject* o, const CString& title, int,
                                                                        DbManager*, CWnd*) mutable -> INT_PTR {
            titles.push_back(u8(title) + " [" + u8(CString(o->getShortName())) + "]");
            if (at >= answers.size()) return IDCANCEL;
            const NamingAnswer& a = answers[at++];
            if (a.name) o->setShortName(a.name);
            return a.result;
        };
    }
    OmxKelmotDbPtr root() const { return manager->getDatabaseRoot(); }
};

TEST_F(NewContainers, UniqueNamesAreAskedForAgainUntilCancelOrUnique) {
    CExpertViewFrame* f = evFrame();
    struct Row {
        const char* what;
        std::vector<NamingAnswer> answers;
        int messages;        // "ShortName already in use!"
        uint32_t specs;      // comparam specs afterwards
    } rows[] = {
        {"cancel at once", {{nullptr, IDCANCEL}}, 0, 0},
        {"default name kept", {{nullptr, IDOK}}, 0, 1},
        {"a taken name refused, then cancelled", {{u"ComparamSpec_1", IDOK}, {nullptr, IDCANCEL}}, 1, 1},
        {"Abc", {{u"Abc", IDOK}}, 0, 2},
        {"ABC differs by case", {{u"ABC", IDOK}}, 0, 3},
        {"Abc again, then Abd", {{u"Abc", IDOK}, {u"Abd", IDOK}}, 1, 4},
    };
    for (const Row& row : rows) {
        titles.clear();
        answerNaming(row.answers);
        PromptScript script;
        for (int i = 0; i < row.messages; ++i) script.messageBox(u"ShortName already in use!", IDOK);
        command(f, 33233);
        EXPECT_EQ(root()->getComparamSpecsCount(), row.specs) << row.what;
        EXPECT_EQ(titles.size(), row.answers.size()) << row.what;
    }
    EXPECT_EQ(titles.front().rfind("New ComparamSpec [ComparamSpec_", 0), 0u) << titles.front();
    // Another kind may share a name.
    answerNaming({{u"Abc", IDOK}});
    command(f, 33510);
    EXPECT_EQ(root()->getComparamSubsetsCount(), 1u);
}

TEST_F(NewContainers, EveryKindGetsItsTitleAndDefaultName) {
    CExpertViewFrame* f = evFrame();
    answerNaming({{nullptr, IDOK}, {nullptr, IDOK}, {nullptr, IDOK}, {nullptr, IDOK}, {nullptr, IDOK}, {nullptr, IDOK}, {nullptr, IDOK}});
    for (UINT id : {33233u, 33510u, 33221u, 33515u, 33523u, 33215u, 33212u}) command(f, id);
    // The layer container keeps the name the object model gave it.
    const std::string containerName = u8(CString(root()->getDiagLayerContainers(1)->getShortName()));
    EXPECT_FALSE(containerName.empty());
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "New ComparamSpec [ComparamSpec_1]", "New ComparamSubset [ComparamSubset_1]",
                          "New DiagLayerContainer [" + containerName + "]", "New EcuConfig [EcuConfig_1]",
                          "New FunctionDictionary [FunctionDictionary_1]", "New Flash Spec [Flash_1]",
                          "New VehicleInfo Spec [VehicleInfoSpec_1]"}));
    // The unchecked kinds are selected in the Category Navigator.
    const CItemInfo* selected = f->locationTree()->getSelectedRecord();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->object, root()->getVehicleInfoSpecs(0).object());
    // Two flash specs of one name are accepted.
    answerNaming({{nullptr, IDOK}});
    command(f, 33215);
    EXPECT_EQ(root()->getFlashsCount(), 2u);
}

// The object model numbers from the list's length: beside one container of another name, the
// proposal is still the first number that no container of the kind has.
TEST_F(NewContainers, TheProposedNameTakesTheFirstFreeNumber) {
    CExpertViewFrame* f = evFrame();
    struct Row {
        UINT command;
        uint32_t (OmxKelmotDb::*count)() const;
        const char* first;    // the proposal beside one container renamed "Other"
        const char* second;   // beside it and <Class>_1 renamed to <Class>_3
    } rows[] = {
        {33215, &OmxKelmotDb::getFlashsCount, "Flash_1", "Flash_2"},
        {33212, &OmxKelmotDb::getVehicleInfoSpecsCount, "VehicleInfoSpec_1", "VehicleInfoSpec_2"},
        {33233, &OmxKelmotDb::getComparamSpecsCount, "ComparamSpec_1", "ComparamSpec_2"},
        {33515, &OmxKelmotDb::getEcuConfigsCount, "EcuConfig_1", "EcuConfig_2"},
    };
    for (const Row& row : rows) {
        titles.clear();
        // The first one made is renamed; the second keeps its proposal, the third too.
        answerNaming({{u"Other", IDOK}, {nullptr, IDOK}, {nullptr, IDOK}});
        command(f, row.command);
        command(f, row.command);
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_NE(titles[1].find(std::string("[") + row.first + "]"), std::string::npos) << titles[1];
        EXPECT_EQ(((*root()).*row.count)(), 2u);
    }
    // Flash_1 and Flash_3 taken: Flash_2.
    for (uint32_t i = 0; i < root()->getFlashsCount(); ++i)
        if (root()->getFlashs(i)->getShortName() == u"Other") root()->getFlashs(i)->setShortName(u"Flash_3");
    manager->getDatabase()->commit(true);
    titles.clear();
    answerNaming({{nullptr, IDOK}});
    command(f, 33215);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], std::string("New Flash Spec [") + rows[0].second + "]");
}

TEST_F(NewContainers, TheMultipleEcuJobSpecOpensItsOwnDialogAndCancelRemovesIt) {
    CExpertViewFrame* f = evFrame();
    std::vector<INT_PTR> results{IDCANCEL, IDOK};
    CWnd* parentGiven = nullptr;
    expertViewDialogs().editMultipleEcuJobSpec = [&](OmxMultipleEcuJobSpecPtr jobSpec, DbManager*, CWnd* parent) -> INT_PTR {
        parentGiven = parent;
        EXPECT_EQ(u8(CString(jobSpec->getShortName())), "MultipleEcuJobSpec_1");
        INT_PTR r = results.front();
        results.erase(results.begin());
        return r;
    };
    command(f, 33230);
    EXPECT_EQ(root()->getMultipleEcuJobSpecsCount(), 0u);
    EXPECT_EQ(parentGiven, static_cast<CWnd*>(f));
    command(f, 33230);
    EXPECT_EQ(root()->getMultipleEcuJobSpecsCount(), 1u);
}

// Cancel in the dialog of a new container or layer leaves the database as it was: the title
// carries no " *", and nothing of it is left to undo or to redo, for every kind, also where the
// dialog is one that another opened ("New..." in "New DiagLayer"). A container named there stays,
// as one step of its own, however "New DiagLayer" ends.
TEST_F(NewContainers, CancelInTheNewDialogLeavesTheDatabaseUnchanged) {
    CExpertViewFrame* f = evFrame();
    save(doc);
    doc->refreshModifiedMark();
    pump();
    const auto realChoice = expertViewDialogs().preselectLocation;
    ASSERT_TRUE(realChoice);
    answerNaming({});
    expertViewDialogs().editMultipleEcuJobSpec = [](OmxMultipleEcuJobSpecPtr, DbManager*, CWnd*) -> INT_PTR { return IDCANCEL; };
    OmxDiagLayerContainerPtr container = root()->getDiagLayerContainers(0);
    const auto chosenAtOnce = [&](DbManager*, DbObjectClass kind, const CString&, CWnd*, DbObjectClass& chosenKind,
                                  OmxDiagLayerContainerPtr& chosen) -> INT_PTR {
        chosenKind = kind ? kind : eOmxClass_BaseVariant;
        chosen = container;
        return IDOK;
    };
    locationDialogs().editLayer = [](ODBObject*, DbManager*, bool, CWnd*) -> INT_PTR { return IDCANCEL; };
    ODB* db = manager->getDatabase();
    const std::string title = u8(doc->GetTitle());
    ASSERT_EQ(title.find(" *"), std::string::npos);
    const uint32_t undo = db->getUndoCount(), redo = db->getRedoCount();
    for (UINT id : {33233u, 33510u, 33221u, 33515u, 33523u, 33215u, 33212u, 33230u, 32779u, 33245u}) {
        SCOPED_TRACE(id);
        expertViewDialogs().preselectLocation = chosenAtOnce;
        command(f, id);
        pump();
        EXPECT_EQ(u8(doc->GetTitle()), title);
        EXPECT_FALSE(db->isModified());
        EXPECT_EQ(db->getUndoCount(), undo);
        EXPECT_EQ(db->getRedoCount(), redo);
    }
    EXPECT_EQ(root()->getEcuConfigsCount(), 0u);
    EXPECT_EQ(container->getBaseVariantsCount(), 0u);

    // The nested road: "New..." in the real "New DiagLayer", the real naming dialog answered.
    expertViewDialogs().preselectLocation = realChoice;
    installNameEntryDialogs();
    enum class Naming { Cancel, TakenThenCancel, Named };
    const struct {
        const char* what;
        UINT command;
        Naming naming;
        bool containerStays;
    } nested[] = {
        {"New Diagnostic Layer, the container's name cancelled", 32779, Naming::Cancel, false},
        {"New Protocol, a taken name refused, then cancelled", 33242, Naming::TakenThenCancel, false},
        {"New ECU Variant, the container's name cancelled", 33245, Naming::Cancel, false},
        {"New FunctionalGroup, the container named", 33246, Naming::Named, true},
    };
    for (const auto& road : nested) {
        SCOPED_TRACE(road.what);
        const uint32_t containers = root()->getDiagLayerContainersCount();
        PromptScript script;
        script.dialog(IDD_PRESELECT_LOCATION, [](CDialog& d) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESELECT_NEW_CONTAINER, BN_CLICKED),
                          reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_PRESELECT_NEW_CONTAINER)->GetSafeHwnd()));
            return IDCANCEL;
        });
        auto nameAndOk = [](const char16_t* name) {
            return [name](CDialog& d) {
                static_cast<CSnLnDescDlg&>(d).panel()->m_shortName.SetWindowText(name);
                d.SendMessage(WM_COMMAND, IDOK);
                return d.m_bEnded ? d.GetModalResult() : IDCANCEL;
            };
        };
        auto cancel = [](CDialog& d) {
            d.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        };
        switch (road.naming) {
        case Naming::Cancel: script.dialog(IDD_SNLNDESC_DLG, cancel); break;
        case Naming::TakenThenCancel:
            script.dialog(IDD_SNLNDESC_DLG, nameAndOk(u"C"));
            script.messageBox(u"ShortName already in use!", IDOK);
            script.dialog(IDD_SNLNDESC_DLG, cancel);
            break;
        case Naming::Named: script.dialog(IDD_SNLNDESC_DLG, nameAndOk(u"NEW_DLC")); break;
        }
        command(f, road.command);
        pump();
        EXPECT_EQ(script.remaining(), 0u);
        if (!road.containerStays) {
            EXPECT_EQ(root()->getDiagLayerContainersCount(), containers);
            EXPECT_EQ(u8(doc->GetTitle()), title);
            EXPECT_FALSE(db->isModified());
            EXPECT_EQ(db->getUndoCount(), undo);
            EXPECT_EQ(db->getRedoCount(), redo);
            continue;
        }
        ASSERT_EQ(root()->getDiagLayerContainersCount(), containers + 1);
        EXPECT_EQ(u8(CString(root()->getDiagLayerContainers(containers)->getShortName())), "NEW_DLC");
        EXPECT_EQ(u8(doc->GetTitle()), title + " *");
        EXPECT_EQ(db->getUndoCount(), undo + 1);
        // One Undo takes the container away, and the database is as it was saved.
        doc->OnEditUndo();
        pump();
        EXPECT_EQ(root()->getDiagLayerContainersCount(), containers);
        EXPECT_FALSE(db->isModified());
        EXPECT_EQ(u8(doc->GetTitle()), title);
    }
}

// Kelmot killed right after the naming dialog's OK: the copy the next open restores (the one
// beside the database) holds the new container, for each kind of it.
TEST_F(NewContainers, ANewContainerIsInTheRecoveryCopyOnceItsDialogIsClosed) {
    CExpertViewFrame* f = evFrame();
    const QString copy = path("db/~a.~od");
    struct Row {
        UINT command;
        const char16_t* name;
        std::function<std::string(OmxKelmotDb&)> made;   // the last of the kind in a database
    } rows[] = {
        {33215, u"AddedFlash",
         [](OmxKelmotDb& r) {
             const uint32_t n = r.getFlashsCount();
             return n ? u8(CString(r.getFlashs(n - 1)->getShortName())) : "";
         }},
        {33233, u"AddedSpec",
         [](OmxKelmotDb& r) {
             const uint32_t n = r.getComparamSpecsCount();
             return n ? u8(CString(r.getComparamSpecs(n - 1)->getShortName())) : "";
         }},
    };
    for (const Row& row : rows) {
        answerNaming({{row.name, IDOK}});
        command(f, row.command);
        pump();
        // the copy follows the steps within half a second
        std::string made;
        for (int i = 0; i < 200 && made != u8(CString(row.name)); ++i) {
            if (i) QThread::msleep(50);
            if (ODB* restored = QFileInfo::exists(copy) ? openKelmotDb(cs(copy).GetString(), true) : nullptr) {
                if (OmxKelmotDbPtr r = restored->getRoot()) made = row.made(*r);
                restored->release();
            }
        }
        EXPECT_EQ(made, u8(CString(row.name)));
    }
}

TEST_F(NewContainers, LayerCommandsPresetKindAndContainerAndCancelRemovesTheLayer) {
    CExpertViewFrame* f = evFrame();
    OmxDiagLayerContainerPtr container = root()->getDiagLayerContainers(0);
    manager->getDatabase()->commit(true);
    pump();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    struct Seen {
        DbObjectClass kind;
        std::string container;
    };
    std::vector<Seen> seen;
    INT_PTR choice = IDCANCEL;
    expertViewDialogs().preselectLocation = [&](DbManager*, DbObjectClass kind, const CString& name, CWnd*,
                                                DbObjectClass& chosenKind, OmxDiagLayerContainerPtr& chosen) -> INT_PTR {
        seen.push_back({kind, u8(name)});
        chosenKind = kind ? kind : 48;
        chosen = container;
        return choice;
    };
    std::vector<INT_PTR> properties;
    locationDialogs().editLayer = [&](ODBObject* layer, DbManager*, bool readOnly, CWnd*) -> INT_PTR {
        EXPECT_FALSE(readOnly);
        EXPECT_EQ(u8(CString(layer->getShortName())).find('<'), std::string::npos);
        INT_PTR r = properties.empty() ? IDCANCEL : properties.front();
        if (!properties.empty()) properties.erase(properties.begin());
        return r;
    };
    command(f, 32779);   // the choice cancelled: nothing
    command(f, 33245);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 0);
    EXPECT_EQ(seen[0].container, "");
    EXPECT_EQ(seen[1].kind, 49);
    EXPECT_EQ(seen[1].container, "C");
    EXPECT_EQ(container->getEcuVariantsCount(), 1u);
    // OK in the choice: the layer is added; its properties cancelled take it out again.
    choice = IDOK;
    properties = {IDCANCEL, IDOK};
    command(f, 33244);
    EXPECT_EQ(container->getBaseVariantsCount(), 0u);
    command(f, 32779);
    ASSERT_EQ(container->getFunctionalGroupsCount(), 1u);
    EXPECT_EQ(u8(CString(container->getFunctionalGroups(0)->getShortName())), "FunctionalGroup_1");
    EXPECT_EQ(container->getEcuVariantsCount(), 1u);   // the container keeps its other layers
}


// The Category Navigator's folder menus as the author meets them: each new-layer entry opens
// "New DiagLayer" with its kind fixed and the folder's container chosen, then the new layer's
// properties; OK there keeps the layer in that container.
class NewLayerMenus : public ExpertView {
protected:
    std::function<INT_PTR(ODBObject*, const CString&, int, DbManager*, CWnd*)> installedNaming;
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        save(doc);
        pump();
        installedNaming = locationDialogs().editSnLnDesc;
    }
    void TearDown() override {
        locationDialogs().editSnLnDesc = installedNaming;
        ExpertView::TearDown();
    }
    // The first node below start (itself included) of this navigator kind.
    HTREEITEM nodeOfKind(CTreeCtrl& tree, HTREEITEM start, uint32_t kind) {
        for (HTREEITEM item = start; item; item = tree.GetNextSiblingItem(item)) {
            const CItemInfo* info = evFrame()->locationTree()->getItemInfo(item);
            if (info && info->kind == kind) return item;
            tree.Expand(item, TVE_EXPAND);
            if (HTREEITEM inner = nodeOfKind(tree, tree.GetChildItem(item), kind)) return inner;
        }
        return nullptr;
    }
    // Right-click on the node and choose the entry of this caption; what the menu offered.
    std::string chooseFromMenu(HTREEITEM node, const char* caption) {
        CTreeCtrl& tree = evFrame()->locationTree()->GetTreeCtrl();
        tree.EnsureVisible(node);
        pump();
        CRect r;
        tree.GetItemRect(node, &r, TRUE);
        CPoint at(r.left + 4, r.CenterPoint().y);
        tree.ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
        std::string offered;
        AfxSetPopupMenuChooser([&](CMenu* m) -> UINT {
            UINT chosen = 0;
            for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
                CString t;
                m->GetMenuString(i, t, MF_BYPOSITION);
                offered += u8(t) + "|";
                if (u8(t) == caption) chosen = m->GetMenuItemID(static_cast<int>(i));
            }
            return chosen;
        });
        evFrame()->locationTree()->SetFocus();
        evFrame()->showContextMenu(at);
        AfxSetPopupMenuChooser(nullptr);
        return offered;
    }
};

TEST_F(NewLayerMenus, EveryLayerFolderMakesItsKindInItsContainer) {
    OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
    struct Row {
        uint32_t folder;
        const char* entry;
        const char* kindText;
        DbObjectClass cls;
        uint32_t (OmxDiagLayerContainer::*count)() const;
        ODBObjectPtr (*at)(OmxDiagLayerContainer&, uint32_t);
        ODBObjectPtr (*add)(OmxDiagLayerContainer&);
    } rows[] = {
#define KELMOT_LAYER_LIST(List)                                                                        \
    &OmxDiagLayerContainer::get##List##Count,                                                          \
        [](OmxDiagLayerContainer& c, uint32_t i) -> ODBObjectPtr { return c.get##List(i).object(); }, \
        [](OmxDiagLayerContainer& c) -> ODBObjectPtr { return c.append##List().object(); }
        {266, "New &Protocol...", "Protocol", 45, KELMOT_LAYER_LIST(Protocols)},
        {267, "New &FunctionalGroup...", "FunctionalGroup", 48, KELMOT_LAYER_LIST(FunctionalGroups)},
        {268, "New &ECU BaseVariant...", "BaseVariant", 47, KELMOT_LAYER_LIST(BaseVariants)},
        {269, "New &ECU Variant...", "EcuVariant", 49, KELMOT_LAYER_LIST(EcuVariants)},
        {265, "New &Shared Data...", "EcuSharedData", 46, KELMOT_LAYER_LIST(EcuSharedDatas)},
#undef KELMOT_LAYER_LIST
    };
    // Another container holds a layer of each kind with the name the new one's list would give:
    // the new layer, a document of its own, takes the next free number.
    OmxDiagLayerContainerPtr other = manager->getDatabaseRoot()->appendDiagLayerContainers();
    other->setShortName(u"ZZ");
    for (const Row& row : rows)
        row.add(*other)->setShortName(orvadb::fromUtf8(std::string(row.kindText) + "_" +
                                                       std::to_string(((*container).*row.count)() + 1)));
    manager->getDatabase()->commit(true);
    pump();
    CTreeCtrl& tree = evFrame()->locationTree()->GetTreeCtrl();
    HTREEITEM ofContainer = evFrame()->locationTree()->findItemByObject(container.object(), nullptr);
    ASSERT_NE(ofContainer, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        HTREEITEM folder = nodeOfKind(tree, tree.GetChildItem(ofContainer), row.folder);
        ASSERT_NE(folder, nullptr);
        const uint32_t before = ((*container).*row.count)();
        std::string kindShown, containerShown;
        bool kindLocked = true, okEnabled = false;
        std::string propertiesTitle;
        PromptScript script;
        script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
            auto* kinds = static_cast<CComboBox*>(d.GetDlgItem(IDC_PRESELECT_LAYER_TYPE));
            auto* containers = static_cast<CComboBox*>(d.GetDlgItem(IDC_PRESELECT_CONTAINER));
            CString text;
            kinds->GetWindowText(text);
            kindShown = u8(text);
            containers->GetWindowText(text);
            containerShown = u8(text);
            kindLocked = !kinds->IsWindowEnabled();
            okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& d) {
            CString title;
            d.GetWindowText(title);
            propertiesTitle = u8(title);
            return IDOK;
        });
        const std::string offered = chooseFromMenu(folder, row.entry);
        EXPECT_NE(offered.find(row.entry), std::string::npos) << offered;
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(kindShown, row.kindText);
        EXPECT_TRUE(kindLocked);
        EXPECT_EQ(containerShown, "C");
        EXPECT_TRUE(okEnabled);
        EXPECT_EQ(propertiesTitle, std::string(row.kindText) + " Properties");
        ASSERT_EQ(((*container).*row.count)(), before + 1);
        EXPECT_EQ(u8(CString(row.at(*container, before)->getShortName())), std::string(row.kindText) + "_" + std::to_string(before + 2));
    }
}

// Cancel in either dialog leaves no layer; "New..." makes the container, which then receives it.
TEST_F(NewLayerMenus, CancelMakesNothingAndNewMakesTheContainerFirst) {
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    CTreeCtrl& tree = evFrame()->locationTree()->GetTreeCtrl();
    HTREEITEM folder = nodeOfKind(tree, tree.GetRootItem(), 268);
    ASSERT_NE(folder, nullptr);
    {
        PromptScript script;
        script.dialog(IDD_PRESELECT_LOCATION, IDCANCEL);
        chooseFromMenu(folder, "New &ECU BaseVariant...");
        script.dialog(IDD_PRESELECT_LOCATION, [](CDialog& d) {
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        script.dialog(IDD_LOCATION_DIALOG, IDCANCEL);
        chooseFromMenu(folder, "New &ECU BaseVariant...");
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(root->getDiagLayerContainers(0)->getBaseVariantsCount(), 0u);
    {
        PromptScript script;
        script.dialog(IDD_PRESELECT_LOCATION, [](CDialog& d) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESELECT_NEW_CONTAINER, BN_CLICKED),
                          reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_PRESELECT_NEW_CONTAINER)->GetSafeHwnd()));
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        script.messageBox(u"ShortName already in use!", IDOK);
        script.dialog(IDD_LOCATION_DIALOG, IDOK);
        // The naming dialog of the new container: the name "C" is taken, "D" is not.
        locationDialogs().editSnLnDesc = [names = std::vector<const char16_t*>{u"C", u"D"}, at = size_t(0)](
                                             ODBObject* o, const CString&, int, DbManager*, CWnd*) mutable -> INT_PTR {
            if (at >= names.size()) return IDCANCEL;
            o->setShortName(names[at++]);
            return IDOK;
        };
        chooseFromMenu(folder, "New &ECU BaseVariant...");
        EXPECT_EQ(script.remaining(), 0u);
    }
    ASSERT_EQ(root->getDiagLayerContainersCount(), 2u);
    EXPECT_EQ(u8(CString(root->getDiagLayerContainers(1)->getShortName())), "D");
    EXPECT_EQ(root->getDiagLayerContainers(1)->getBaseVariantsCount(), 1u);
    EXPECT_EQ(root->getDiagLayerContainers(0)->getBaseVariantsCount(), 0u);
}

// The typed command on a layer of a real package: the real "New DiagLayer" comes up with the kind
// fixed and the layer's container chosen, and the new layer lands in that container.
TEST_F(NewLayerMenus, TheTypedCommandOnTheSomersaultPackageMakesItsLayerThere) {
    if (!kelmot::test::importTestFile(manager->getDatabase(), "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    OmxEcuVariantPtr lazy;
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount() && !lazy; ++c)
        lazy = root->getDiagLayerContainers(c)->findEcuVariants(u"somersault_lazy");
    ASSERT_TRUE(lazy);
    OmxDiagLayerContainerPtr container(lazy->getParent());
    const uint32_t before = container->getEcuVariantsCount();
    save(doc);
    manager->notifyReload();
    pump();
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(lazy->getPath()), false));
    pump();
    std::string kindShown, containerShown;
    bool kindLocked = false, okEnabled = false, programIcon = false;
    PromptScript script;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
        CString text;
        d.GetDlgItem(IDC_PRESELECT_LAYER_TYPE)->GetWindowText(text);
        kindShown = u8(text);
        d.GetDlgItem(IDC_PRESELECT_CONTAINER)->GetWindowText(text);
        containerShown = u8(text);
        kindLocked = !d.GetDlgItem(IDC_PRESELECT_LAYER_TYPE)->IsWindowEnabled();
        okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
        programIcon = d.GetIcon(FALSE) != nullptr;
        d.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.dialog(IDD_LOCATION_DIALOG, IDOK);
    command(f, 33245);
    EXPECT_TRUE(programIcon) << "the program's icon as the small icon";
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(kindShown, "EcuVariant");
    EXPECT_TRUE(kindLocked);
    EXPECT_EQ(containerShown, u8(CString(container->getShortName())));
    EXPECT_TRUE(okEnabled);
    ASSERT_EQ(container->getEcuVariantsCount(), before + 1);
    EXPECT_EQ(u8(CString(container->getEcuVariants(before)->getShortName())).rfind("EcuVariant_", 0), 0u);
}


// New containers answered with Return in the real naming dialog: each takes a valid short name,
// and two of one kind two different ones.
TEST_F(NewContainers, ReturnInTheNamingDialogKeepsAValidNameOfItsOwn) {
    installNameEntryDialogs();
    const struct {
        UINT command;
        const char* what;
    } commands[] = {{33215, "New Flash Spec"}, {33215, "New Flash Spec again"}, {33212, "New VehicleInfo Spec"},
                    {33510, "New ComparamSubset"}, {33233, "New ComparamSpec"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        PromptScript script;
        script.dialog(IDD_SNLNDESC_DLG, [&](CDialog& d) {
            QWidget* field = static_cast<CSnLnDescDlg&>(d).panel()->m_shortName.GetQWidget();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            return d.m_bEnded ? d.GetModalResult() : IDCANCEL;
        });
        command(evFrame(), c.command);
        EXPECT_EQ(script.remaining(), 0u);
    }
    std::vector<std::string> names;
    for (uint32_t i = 0; i < root()->getFlashsCount(); ++i) names.push_back(u8(CString(root()->getFlashs(i)->getShortName())));
    ASSERT_EQ(root()->getVehicleInfoSpecsCount(), 1u);
    ASSERT_EQ(root()->getComparamSubsetsCount(), 1u);
    ASSERT_EQ(root()->getComparamSpecsCount(), 1u);
    names.push_back(u8(CString(root()->getVehicleInfoSpecs(0)->getShortName())));
    names.push_back(u8(CString(root()->getComparamSubsets(0)->getShortName())));
    names.push_back(u8(CString(root()->getComparamSpecs(0)->getShortName())));
    EXPECT_EQ(names, (std::vector<std::string>{"Flash_1", "Flash_2", "VehicleInfoSpec_1", "ComparamSubset_1", "ComparamSpec_1"}));
}

// "New EcuConfig..." with the name emptied and Enter: after "ShortName must not be empty!" the
// keys go to the name field again, so the author types a name and Enter takes it.
TEST_F(NewContainers, AfterTheEmptyNameMessageTheKeysReachTheNameField) {
    installNameEntryDialogs();
    std::string focusAfterMessage;
    bool nameFieldFocused = false;
    PromptScript script;
    script.dialog(IDD_SNLNDESC_DLG, [&](CDialog& d) {
        auto& dlg = static_cast<CSnLnDescDlg&>(d);
        QWidget* field = dlg.panel()->m_shortName.GetQWidget();
        field->setFocus();
        kelmot::test::pump();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        // The real box, closed as the author closes it.
        const AfxPromptMode mode = AfxGetPromptMode();
        AfxSetPromptMode(AfxPromptMode::Normal);
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        QTest::keyClick(field, Qt::Key_Return);
        AfxSetPromptMode(mode);
        kelmot::test::pump();
        QWidget* focus = QApplication::focusWidget();
        focusAfterMessage = focus ? focus->metaObject()->className() : "none";
        nameFieldFocused = focus == field;
        // Keys go where the focus is; without one they are lost.
        if (!dlg.m_bEnded && focus) {
            QTest::keyClicks(focus, QStringLiteral("EC_typed"));
            QTest::keyClick(focus, Qt::Key_Return);
        }
        return dlg.m_bEnded ? dlg.GetModalResult() : IDCANCEL;
    });
    command(evFrame(), 33515);
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_TRUE(nameFieldFocused) << focusAfterMessage;
    ASSERT_EQ(root()->getEcuConfigsCount(), 1u);
    EXPECT_EQ(u8(CString(root()->getEcuConfigs(0)->getShortName())), "EC_typed");
}

}  // namespace
}  // namespace evtest
