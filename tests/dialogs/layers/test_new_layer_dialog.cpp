// "New DiagLayer": the kind and container chosen before a layer is made, the presets of the
// commands, the OK rule, and "New..." with its name dialog and the uniqueness test.
#include <string>
#include <vector>

#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/layers/PreselectLocationDlg.h"
#include "dialogs/layers/resources/resource.h"
#include "layer_fixture.h"
#include "panels/NameEntryDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

using namespace layertest;

namespace newlayertest {

using kelmot::test::PromptScript;

// Extends the layer fixture with the name entry dialogs, because "New..." opens one of them on top
// of the dialog under test. The base SetUp runs first.
struct NewLayerDialogFixture : LayerFixture {
    void SetUp() override {
        LayerFixture::SetUp();
        installNameEntryDialogs();
    }
    // Appends in the given order and commits once at the end. An empty list still commits, which
    // also covers removals made just before the call, as in the preset table below.
    void addContainers(const std::vector<const char16_t*>& names) {
        for (const char16_t* n : names) root()->appendDiagLayerContainers()->setShortName(n);
        db()->commit(true);
    }
    // Returns the names in model order, which is the order of appending. The combo box sorts
    // instead: containers added as B, A, C are listed there as A, B, C.
    std::vector<std::string> containerNames() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < root()->getDiagLayerContainersCount(); ++i)
            out.push_back(u8(root()->getDiagLayerContainers(i)->getShortName()));
        return out;
    }
};

// What the dialog shows when it opens.
struct Shown {
    // Both strings stay empty when the combo box has no selection, so "" in an expectation means
    // nothing is chosen.
    std::string kind, container;
    bool kindEnabled = false, okEnabled = false;
    std::vector<std::string> kinds, containers;
};

// Copies the state out of the live controls, so it has to run inside a dialog handler while the
// windows exist. The copy can then be checked after the dialog has closed.
Shown shownBy(CPreselectLocationDlg& d) {
    Shown s;
    CString text;
    // GetCurSel gives -1 without a selection, and that is no valid index for GetLBText, hence the
    // test before each read.
    if (d.m_typeCombo.GetCurSel() >= 0) d.m_typeCombo.GetLBText(d.m_typeCombo.GetCurSel(), text);
    s.kind = u8(text);
    // Without this reset, a container box with no selection would report the kind read just before
    // as its container.
    text.Empty();
    if (d.m_containerCombo.GetCurSel() >= 0) d.m_containerCombo.GetLBText(d.m_containerCombo.GetCurSel(), text);
    s.container = u8(text);
    s.kindEnabled = d.m_typeCombo.IsWindowEnabled() != FALSE;
    s.okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
    for (int i = 0; i < d.m_typeCombo.GetCount(); ++i) {
        d.m_typeCombo.GetLBText(i, text);
        // Joins the label and its item data, so that one comparison covers text, class number and
        // order, for example "Protocol=45".
        s.kinds.push_back(u8(text) + "=" + std::to_string(d.m_typeCombo.GetItemData(i)));
    }
    for (int i = 0; i < d.m_containerCombo.GetCount(); ++i) {
        d.m_containerCombo.GetLBText(i, text);
        s.containers.push_back(u8(text));
    }
    return s;
}

// Sends the notification a real button click produces: control id in the low word, BN_CLICKED in
// the high word. SendMessage returns only after the handler has finished, so the caller can read
// the result straight away.
void clickNew(CDialog& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESELECT_NEW_CONTAINER, BN_CLICKED),
                  reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_PRESELECT_NEW_CONTAINER)->GetSafeHwnd()));
}

// The name dialog of "New...": types name and answers result.
std::function<int(CDialog&)> nameAs(const char16_t* name, int result, std::string* title = nullptr) {
    // The lambda keeps the pointers, not copies of what they point to. The name and the title
    // string must therefore live until the dialog has run; the callers pass literals and a local
    // of the test.
    return [name, result, title](CDialog& d) {
        if (title) {
            CString caption;
            d.GetWindowText(caption);
            *title = u8(caption);
        }
        // The cast is unchecked, so this handler belongs only to prompts scripted for
        // IDD_SNLNDESC_DLG.
        static_cast<CSnLnDescDlg&>(d).panel()->m_shortName.SetWindowText(name);
        return result;
    };
}

}  // namespace newlayertest

using namespace newlayertest;

TEST_F(NewLayerDialogFixture, PresetsSelectTheKindAndTheContainer) {
    // This is the order of the list, not of the class numbers: 48 stands before 46.
    const std::vector<std::string> kKinds = {"Protocol=45", "FunctionalGroup=48", "EcuSharedData=46", "BaseVariant=47",
                                             "EcuVariant=49"};
    // One opening of the dialog: the inputs kind, preset and containers, then what must be shown.
    // With kind 49 and preset "beta" among Gamma, BETA_2 and Beta, the kind is fixed to EcuVariant
    // and "Beta" is selected: case is ignored, but the whole name has to match. OK is enabled only
    // in the rows that show both a kind and a container.
    struct Row {
        const char* what;
        DbObjectClass kind;
        const char16_t* preset;
        std::vector<const char16_t*> containers;
        const char* kindShown;
        bool kindEnabled;
        const char* containerShown;
        bool ok;
    } rows[] = {
        {"no containers", 45, u"A", {}, "Protocol", false, "", false},
        {"the only container without a kind", 0, nullptr, {u"ONLY"}, "", true, "ONLY", false},
        {"the only container with a kind", 47, nullptr, {u"ONLY"}, "BaseVariant", false, "ONLY", true},
        {"the typed command's container", 49, u"beta", {u"Gamma", u"BETA_2", u"Beta"}, "EcuVariant", false, "Beta", true},
        {"a preset that names none", 48, u"X", {u"A", u"B"}, "FunctionalGroup", false, "", false},
        {"the command without a kind ignores the name", 0, u"B", {u"A", u"B"}, "", true, "", false},
        {"a kind the list does not offer", 50, nullptr, {u"ONLY"}, "", true, "ONLY", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Removes from the last index down, so the indices still to be visited do not shift. Each
        // row thus starts without the containers of the row before.
        for (uint32_t n = root()->getDiagLayerContainersCount(); n > 0; --n)
            root()->removeDiagLayerContainers(root()->getDiagLayerContainers(n - 1).object());
        addContainers(row.containers);
        Shown shown;
        PromptScript script;
        // The handler only takes the snapshot and cancels, which is why no container may come back
        // in any row.
        script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
            shown = shownBy(static_cast<CPreselectLocationDlg&>(d));
            return IDCANCEL;
        });
        DbObjectClass chosenClass = 0;
        OmxDiagLayerContainerPtr chosen;
        // A row with a null preset is passed on as an empty string.
        EXPECT_EQ(runPreselectLocationDialog(&manager, row.kind, row.preset ? row.preset : u"", nullptr, chosenClass,
                                             chosen),
                  IDCANCEL);
        // The offered kinds are the same in each row; a preset changes the selection, not the
        // list.
        EXPECT_EQ(shown.kinds, kKinds);
        EXPECT_EQ(shown.kind, row.kindShown);
        EXPECT_EQ(shown.kindEnabled, row.kindEnabled);
        EXPECT_EQ(shown.container, row.containerShown);
        EXPECT_EQ(shown.okEnabled, row.ok);
        EXPECT_FALSE(chosen);
    }
}

TEST_F(NewLayerDialogFixture, TheOkRuleFollowsBothChoices) {
    addContainers({u"B", u"A", u"C"});
    PromptScript script;
    std::vector<bool> ok;
    std::vector<std::string> containers;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& dialog) {
        auto& d = static_cast<CPreselectLocationDlg&>(dialog);
        containers = shownBy(d).containers;
        // SetCurSel does not send CBN_SELCHANGE, so the notification is sent by hand; otherwise
        // the dialog would not learn of the choice. Each pick then records the state of OK.
        auto pick = [&](CComboBox& combo, UINT id, int at) {
            combo.SetCurSel(at);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
            ok.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE);
        };
        // The first sample is taken before any choice: kind 0 and three containers leave both
        // boxes without a selection.
        ok.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE);
        // Index 2 counts in the sorted list A, B, C and so means "C", although "C" would be last
        // in the model as well.
        pick(d.m_containerCombo, IDC_PRESELECT_CONTAINER, 2);
        // Index 3 is BaseVariant, whose item data 47 comes back as the chosen class.
        pick(d.m_typeCombo, IDC_PRESELECT_LAYER_TYPE, 3);
        // Runs the dialog's own OK handling, which has to hand the choices over to the output
        // arguments checked below.
        d.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    DbObjectClass chosenClass = 0;
    OmxDiagLayerContainerPtr chosen;
    ASSERT_EQ(runPreselectLocationDialog(&manager, 0, u"", nullptr, chosenClass, chosen), IDOK);
    EXPECT_EQ(containers, (std::vector<std::string>{"A", "B", "C"}));
    // Nothing chosen, container only, then both: OK is enabled only at the third sample.
    EXPECT_EQ(ok, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(chosenClass, 47);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(u8(chosen->getShortName()), "C");
}

// The outer handler clicks "New..." twice. The first click uses up the "Fresh" prompt, the second
// uses the other three: "Body", the message box and "BODY".
TEST_F(NewLayerDialogFixture, NewContainerIsNamedUniquelyAndStaysAfterCancel) {
    addContainers({u"Body", u"Chassis"});
    PromptScript script;
    std::string title;
    Shown afterCancel, afterDuplicate;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& dialog) {
        auto& d = static_cast<CPreselectLocationDlg&>(dialog);
        // Cancel of the name dialog takes the new container out again.
        clickNew(d);
        afterCancel = shownBy(d);
        // An exact duplicate is refused and asked for again; one differing in case is taken.
        clickNew(d);
        afterDuplicate = shownBy(d);
        // The new container itself, not the one whose name differs only in case.
        EXPECT_EQ(d.m_container.object(), root()->getDiagLayerContainers(2).object());
        return IDCANCEL;
    });
    // The scripted answers are listed in the order in which the prompts appear, and all must be in
    // place before the modal call starts.
    script.dialog(IDD_SNLNDESC_DLG, nameAs(u"Fresh", IDCANCEL, &title));
    script.dialog(IDD_SNLNDESC_DLG, nameAs(u"Body", IDOK));
    script.messageBox(u"ShortName already in use!", IDOK);
    script.dialog(IDD_SNLNDESC_DLG, nameAs(u"BODY", IDOK));
    DbObjectClass chosenClass = 0;
    OmxDiagLayerContainerPtr chosen;
    EXPECT_EQ(runPreselectLocationDialog(&manager, 46, u"", nullptr, chosenClass, chosen), IDCANCEL);
    // Zero left over proves that the refusal message and the second request for a name really came
    // up.
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(title, "New DiagLayerContainer");
    EXPECT_EQ(afterCancel.containers, (std::vector<std::string>{"Body", "Chassis"}));
    EXPECT_EQ(afterCancel.container, "");
    // Kind 46 is preset, so it is the missing container alone that keeps OK disabled.
    EXPECT_FALSE(afterCancel.okEnabled);
    EXPECT_EQ(afterDuplicate.container, "BODY");
    EXPECT_TRUE(afterDuplicate.okEnabled);
    // Cancel of "New DiagLayer" keeps the container that "New..." made.
    EXPECT_EQ(containerNames(), (std::vector<std::string>{"Body", "Chassis", "BODY"}));
}

TEST_F(NewLayerDialogFixture, TheNameDialogShowsTheNewContainersName) {
    PromptScript script;
    std::string shownName;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
        clickNew(d);
        return IDCANCEL;
    });
    // Confirms without typing, so the proposed name becomes the container's name.
    script.dialog(IDD_SNLNDESC_DLG, [&](CDialog& d) {
        CString text;
        static_cast<CSnLnDescDlg&>(d).panel()->m_shortName.GetWindowText(text);
        shownName = u8(text);
        return IDOK;
    });
    DbObjectClass chosenClass = 0;
    OmxDiagLayerContainerPtr chosen;
    runPreselectLocationDialog(&manager, 0, u"", nullptr, chosenClass, chosen);
    // The name the object model gives a new container; "<new DiagLayerContainer>" only stands in
    // for a name the model leaves empty.
    EXPECT_EQ(shownName, "DiagLayerContainer_1");
    EXPECT_EQ(containerNames(), std::vector<std::string>{shownName});
}

TEST_F(NewLayerDialogFixture, HelpShowsTheStartPageAndKeepsTheDialogOpen) {
    std::vector<std::string> topics;
    // The help hook is shared beyond this test. The replacement refers to a local vector, so the
    // saved hook has to be put back before the test returns.
    auto saved = dbHubServices().showHelpTopic;
    dbHubServices().showHelpTopic = [&](const CString& topic) { topics.push_back(u8(topic)); };
    PromptScript script;
    bool openAfterHelp = false;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
        d.SendMessage(WM_HELP, 0, 0);
        // Sampled right after the help message was handled and before the handler cancels, so it
        // shows that help itself did not close the dialog.
        openAfterHelp = d.IsWindowVisible() != FALSE;
        return IDCANCEL;
    });
    DbObjectClass chosenClass = 0;
    OmxDiagLayerContainerPtr chosen;
    runPreselectLocationDialog(&manager, 0, u"", nullptr, chosenClass, chosen);
    dbHubServices().showHelpTopic = saved;
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/Kelmot.html"});
    EXPECT_TRUE(openAfterHelp);
}

TEST_F(NewLayerDialogFixture, TheDialogOverTheSomersaultPackage) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not in the test data";
    // Stops here on any other count, since the lines below read the container at index 0.
    ASSERT_EQ(root()->getDiagLayerContainersCount(), 1u);
    const std::string name = u8(root()->getDiagLayerContainers(0)->getShortName());
    PromptScript script;
    Shown shown;
    script.dialog(IDD_PRESELECT_LOCATION, [&](CDialog& d) {
        shown = shownBy(static_cast<CPreselectLocationDlg&>(d));
        EXPECT_FALSE(kelmot::test::captureWindow(&d, "new_diag_layer.png").empty());
        // Both choices are already preset by kind 49 and the container's own name, so OK is sent
        // without any selection.
        d.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    DbObjectClass chosenClass = 0;
    OmxDiagLayerContainerPtr chosen;
    ASSERT_EQ(runPreselectLocationDialog(&manager, 49, CString(root()->getDiagLayerContainers(0)->getShortName()), nullptr, chosenClass, chosen), IDOK);
    EXPECT_EQ(shown.kind, "EcuVariant");
    EXPECT_FALSE(shown.kindEnabled);
    EXPECT_EQ(shown.container, name);
    EXPECT_EQ(chosenClass, 49);
    // Compares the objects, not the names: the dialog has to return the imported container itself.
    EXPECT_EQ(chosen.object(), root()->getDiagLayerContainers(0).object());
}
