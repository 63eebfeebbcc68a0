// The new-element choice dialogs: what each button, Cancel, Escape, Enter and F1 give.
#include "hub/DbManager.h"
#include "panel_fixture.h"
#include "panels/ChoiceDialogs.h"
#include "panels/resources/panel_resource.h"

#include <QtCore/Qt>
#include <memory>

using namespace panelstest;
using kelmot::test::PromptScript;

namespace {

// One row of the table that drives all the tests here. The entries of buttons and choices belong
// together by index: pressing buttons[i].first must make DoModal return buttons[i].second and
// leave choices[i] in the dialog.
struct Dialog {
    const char* name;
    UINT templateId;
    // A factory rather than an object, so that each run starts on a new dialog whose choice has
    // not been set by an earlier one.
    std::function<std::unique_ptr<CNewElementChoiceDlg>()> make;
    std::vector<std::pair<UINT, int>> buttons;   // button and the result it gives
    std::vector<int> choices;                    // the choice it stores (IDOK dialogs)
    const char* caption;
    const char* topic;
    bool cancelIsDefault;
};

// The dialogs answer in two ways. Some end with the button's own id, so 2782 in the base comparam
// dialog is both result and choice; the diag comm and diag variable dialogs end with IDOK and
// store an index, so 2080 there gives the choice 1.
std::vector<Dialog> dialogs() {
    return {
        {"base comparam", IDD_NEW_BASE_COMPARAM, [] { return std::make_unique<CNewBaseComparam>(); },
         {{2782, 2782}, {2783, 2783}}, {2782, 2783}, "New BaseComparam",
         "Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html", false},
        {"function node", IDD_NEW_BASE_FUNCTION_NODE, [] { return std::make_unique<CNewBaseFunctionNode>(); },
         {{2891, 2891}, {2892, 2892}}, {2891, 2892}, "New BaseFunctionNode",
         "Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html", false},
        {"diag comm", IDD_NEW_DIAGCOMM_SELECT, [] { return std::make_unique<CNewDiagCommSelectDlg>(); },
         {{2077, IDOK}, {2080, IDOK}}, {0, 1}, "New Diagnostic Communications", "Kelmot.chm::/Html/Kelmot.html", true},
        {"diag variable", IDD_NEW_DIAGVARIABLE_SELECT, [] { return std::make_unique<CNewDiagVariableSelectDlg>(); },
         {{2077, IDOK}, {2080, IDOK}}, {0, 1}, "New Diagnostic Variable", "Kelmot.chm::/Html/Kelmot.html", true},
        {"connector", IDD_NEW_DIAG_OBJECT_CONNECTOR, [] { return std::make_unique<CNewDiagObjectConnectorDialog>(); },
         {{2916, 2916}, {2917, 2917}}, {2916, 2917}, "New DiagObjectConnector",
         "Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html", false},
        {"special data", IDD_NEW_SPECIAL_DATA, [] { return std::make_unique<CNewSpecialData>(); },
         {{1959, 1959}, {1960, 1960}, {1961, 1961}}, {1959, 1960, 1961}, "New SpecialData",
         "Kelmot.chm::/Html/CAB1009A68DA614DA46326F907E488AB.html", true},
    };
}

}  // namespace

TEST(ChoiceDialogs, ButtonsGiveTheirResultAndChoice) {
    TestApp app;
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        for (size_t i = 0; i < d.buttons.size(); ++i) {
            PromptScript script;
            CString caption;
            // The script acts while DoModal is running, so the caption is read here; once DoModal
            // returns, the window is gone.
            script.dialog(d.templateId, [&](CDialog& dlg) {
                dlg.GetWindowText(caption);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(d.buttons[i].first, BN_CLICKED), 0);
                // No button in the table has the result -1, so a click that failed to close the
                // dialog cannot pass for a good one.
                return -1;
            });
            auto dlg = d.make();
            EXPECT_EQ(dlg->DoModal(), d.buttons[i].second);
            EXPECT_EQ(dlg->choice, d.choices[i]);
            EXPECT_EQ(u8(caption), d.caption);
        }
    }
}

TEST(ChoiceDialogs, CancelEscapeAndEnterOnCancelGiveTwoWithoutAChoice) {
    TestApp app;
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        struct Way {
            const char* name;
            std::function<void(CDialog&)> act;
            bool applies;
        } ways[] = {
            {"Cancel", [](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }, true},
            {"Escape", [](CDialog& dlg) { kelmot::test::pressKey(&dlg, Qt::Key_Escape); }, true},
            {"Enter", [](CDialog& dlg) { kelmot::test::pressKey(&dlg, Qt::Key_Return); }, d.cancelIsDefault},
        };
        for (const Way& w : ways) {
            // Enter is tried only where Cancel is the default button.
            if (!w.applies) continue;
            SCOPED_TRACE(w.name);
            PromptScript script;
            script.dialog(d.templateId, [&](CDialog& dlg) {
                w.act(dlg);
                return 99;   // only reached when the key closed nothing
            });
            auto dlg = d.make();
            // 2 is IDCANCEL, and the choice must still be -1, which tells the caller that nothing
            // was chosen.
            EXPECT_EQ(dlg->DoModal(), 2);
            EXPECT_EQ(dlg->choice, -1);
        }
    }
}

TEST(ChoiceDialogs, HelpShowsEachDialogsTopic) {
    TestApp app;
    std::vector<std::string> topics;
    // The help hook is shared by the whole program, so the old one is kept and put back at the
    // end; the replacement refers to the local topics vector.
    auto saved = dbHubServices().showHelpTopic;
    dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        // Emptied for each dialog, so that the comparison below sees only its own topic.
        topics.clear();
        PromptScript script;
        script.dialog(d.templateId, [&](CDialog& dlg) {
            kelmot::test::pressKey(&dlg, Qt::Key_F1);
            // F1 leaves the dialog open, so the script ends it with Cancel.
            return IDCANCEL;
        });
        d.make()->DoModal();
        // Compares the whole vector: the topic must be right and must have been asked for exactly
        // once.
        EXPECT_EQ(topics, std::vector<std::string>{d.topic});
    }
    dbHubServices().showHelpTopic = saved;
}
