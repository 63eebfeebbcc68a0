// The checker-rule customisation over a configuration of rules of every kind: which rules it
// lists, its sorting and in-place edits, the warning with "&Use Defaults", and what reaches
// the configuration's file; the output filter over the rules of a real check.
#include "tests/app/shell_fixture.h"

#include <algorithm>
#include <functional>

#include <QHeaderView>
#include <QComboBox>
#include <QTreeView>
#include <QtTest>

#include "app/CustomCheckerDlg.h"
#include "tests/support/geometry_check.h"
#include "app/resources/options_resource.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "hub/OutputCheckFilter.h"
#include "hub/resources/resource.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "navigators/resources/resource.h"
#include "platform/orvadb/check/checker.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// Text of the confirmation that a reset raises before it touches the rules. The scripts below
// answer it with IDOK to let the reset run or with IDCANCEL to stop it.
constexpr LPCTSTR kCannotBeUndone = u"The next action cannot be undone!";

// Rules of the kinds 0 ODX-Schema, 1 ASAM, 3 Pellow, 4 Corvane, 5 ODX RS.
std::vector<CheckerRuleConfig> fixtureRules() {
  // Arguments as the tests rely on them: id, number, kind, default severity, lowest and highest
  // severity allowed, text. The displayed code is the kind as the first hex digit followed by the
  // number in hex: kind 4 with number 12 gives 4000000C, kind 1 with number 101 gives 10000065.
  // Rule 3 may go from 1 to 3 and rule 5 from 2 to 3, so the ranges differ on purpose-built rules
  // and several tests depend on them.
  return {
      CheckerRuleConfig(1, 101, 1, 3, 0, 3, "asam"),        // code 10000065
      CheckerRuleConfig(2, 7, 3, 3, 0, 3, "pellow"),        // code 30000007
      CheckerRuleConfig(3, 12, 4, 2, 1, 3, "corvane"),      // code 4000000C
      CheckerRuleConfig(4, 40, 5, 1, 0, 1, "odx rs"),       // code 50000028
      CheckerRuleConfig(5, 104, 0, 3, 2, 3, "schema"),      // code 00000068
  };
}

// Gives a test its own rule configuration, separate from the one getCheckerConfiguration()
// returns, so severities and counts changed here do not reach the checks of other tests. The
// dialog works directly on this member, which is why a test can change a rule behind the dialog's
// back and read the result afterwards.
class Checker : public Shell {
 protected:
  DatabaseCheckConfig config{fixtureRules()};

  void SetUp() override {
    Shell::SetUp();
    QDir().mkpath(path("rules"));
    // The folder has to exist before a test saves: a configuration pointed at a folder that was
    // not created reports that it could not be saved. A second configuration given the same folder
    // takes over the severities saved there.
    config.setRuleSetFolder(cs(path("rules")).GetString());
  }
  QString configFile() const { return QString::fromUtf16(CString(config.getFilePath()).GetString()); }
  // Returns the live rule, not a copy, so setters and addFinding() act on what the dialog shows.
  // The id must be one of the fixture's 1 to 5, because the result of the lookup is dereferenced
  // at once.
  CheckerRuleConfig& rule(uint32_t id) { return *config.findRule(id); }

  // Runs the dialog; act works in it while it is open and gives the result to end it with;
  // then adds the prompts the dialog is expected to show.
  void run(const std::function<int(CCustomCheckerDlg&)>& act,
           const std::function<void(kelmot::test::PromptScript&)>& then = {}) {
    // The prompts are queued before DoModal(), which does not return until the dialog has closed.
    // The rule dialog comes first in the queue and whatever then adds follows it, in the order in
    // which the prompts are expected to appear.
    kelmot::test::PromptScript script;
    script.dialog(IDD_CUSTOM_CHECKER, [&](CDialog& d) { return act(static_cast<CCustomCheckerDlg&>(d)); });
    if (then) then(script);
    CCustomCheckerDlg dialog(nullptr, &config);
    dialog.DoModal();
  }
  // Reads the cells from top to bottom as displayed, so comparing the result checks the sort order
  // as well as the contents.
  static std::vector<std::string> column(CCustomCheckerDlg& dlg, int sub) {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.ruleList().GetItemCount(); ++i) out.push_back(kelmot::test::utf8(dlg.ruleList().GetItemText(i, sub)));
    return out;
  }
  // The row is valid for the current sort order; look it up again after a sort or a reset. A code
  // that is not listed gives -1.
  static int rowOf(CCustomCheckerDlg& dlg, const char* code) {
    const std::vector<std::string> codes = column(dlg, 0);
    auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
  }
  // Chooses a severity in the row's in-place drop-down, as the user does.
  static void chooseSeverity(CCustomCheckerDlg& dlg, int row, const char16_t* text) {
    // Column 2 holds the current severity, the one that can be edited. A failed ASSERT leaves this
    // helper but not the test that called it, so callers go on and check the cell or the pending
    // count themselves.
    ASSERT_TRUE(dlg.ruleList().editCell(row, 2));
    CComboBox* choices = dlg.ruleList().choiceEditor();
    ASSERT_NE(choices, nullptr);
    // SelectString searches from the start of the list and returns a negative value when no entry
    // begins with the text, for instance a severity outside the rule's range.
    ASSERT_GE(choices->SelectString(-1, text), 0);
    dlg.ruleList().endEdit(true);
  }
};

TEST_F(Checker, ListsTheRulesOfTheRuleSetAndTheOdxRsSwitch) {
  // The schema and ASAM rules appear in every case; rule set 1 adds the Corvane rule, rule set 4
  // the Pellow rule, and the switch adds the ODX RS rule. The codes are given in ascending order
  // because the comparison includes the order of the rows.
  const struct {
    int ruleSet;
    bool odxRS;
    std::vector<std::string> codes;
  } cases[] = {
      {0, false, {"00000068", "10000065"}},
      {1, false, {"00000068", "10000065", "4000000C"}},
      {4, true, {"00000068", "10000065", "30000007", "50000028"}},
  };
  ASSERT_TRUE(start());
  for (const auto& c : cases) {
    setAuthoring(c.ruleSet);
    frame()->setOdxRSCheck(c.odxRS);
    run([&](CCustomCheckerDlg& dlg) {
      EXPECT_EQ(column(dlg, 0), c.codes) << c.ruleSet;
      // A sort key is the column's index plus one, negative when descending. 1 therefore means the
      // code column, ascending, which is where the dialog starts while no rule has a finding.
      EXPECT_EQ(dlg.sortKey(), 1);
      return IDCANCEL;
    });
  }
  setAuthoring(1);
  run([&](CCustomCheckerDlg& dlg) {
    const int row = rowOf(dlg, "4000000C");
    const char* expected[] = {"4000000C", "No runtime", "No runtime", "0", "12", "Corvane"};
    for (int sub = 0; sub < 6; ++sub) EXPECT_EQ(kelmot::test::utf8(dlg.ruleList().GetItemText(row, sub)), expected[sub]);
    // No rule type is cut ("ODX-Schema" the widest): each fits its column with the cell's margins.
    CListCtrl& rules = dlg.ruleList();
    for (int r = 0; r < rules.GetItemCount(); ++r) {
      EXPECT_LE(rules.GetStringWidth(rules.GetItemText(r, 5)) + 6, rules.GetColumnWidth(5))
          << kelmot::test::utf8(rules.GetItemText(r, 5));
    }
    kelmot::test::captureWindow(&dlg, "app_customize_checker.png");
    // Every code whole beside its icon, every title and cell whole.
    std::string faults;
    for (const std::string& f : kelmot::test::cutControls(&dlg, true)) faults += f + "\n";
    EXPECT_EQ(faults, "");
    // Made smaller than its minimum, the dialog keeps the minimum and the buttons stay below the list.
    dlg.MoveWindow(0, 0, 300, 200);
    CRect window, list, save;
    // GetWindowRect gives screen coordinates for the dialog, the list and the button alike, so
    // their edges can be compared without conversion.
    dlg.GetWindowRect(&window);
    EXPECT_GE(window.Width(), 460);
    EXPECT_GE(window.Height(), 300);
    dlg.ruleList().GetWindowRect(&list);
    dlg.GetDlgItem(IDC_CHECKER_SAVE)->GetWindowRect(&save);
    EXPECT_GT(save.top, list.bottom);
    EXPECT_LE(save.bottom, window.bottom);
    return IDCANCEL;
  });
}

TEST_F(Checker, SortsByCountFirstAfterACheckAndByTheClickedColumn) {
  ASSERT_TRUE(start());
  setAuthoring(1);
  // Rule 5 gets one finding, rule 3 gets three and rule 1 none. With counts present the dialog
  // opens with key -4, column 3 descending, hence 3, 1, 0.
  rule(5).addFinding();
  for (int i = 0; i < 3; ++i) rule(3).addFinding();
  run([&](CCustomCheckerDlg& dlg) {
    EXPECT_EQ(dlg.sortKey(), -4);
    EXPECT_EQ(column(dlg, 3), (std::vector<std::string>{"3", "1", "0"}));
    // Sends the notification a list control gives its parent for a click on a header. SendMessage
    // returns after the handler has run, so the new order can be read straight away.
    auto clickHeader = [&](int sub) {
      NMLISTVIEW nm{};
      nm.hdr = {dlg.ruleList().GetSafeHwnd(), static_cast<UINT_PTR>(IDC_CHECKER_RULES), LVN_COLUMNCLICK};
      nm.iItem = -1;
      nm.iSubItem = sub;
      dlg.SendMessage(WM_NOTIFY, IDC_CHECKER_RULES, reinterpret_cast<LPARAM>(&nm));
    };
    clickHeader(3);  // the sorted column: the direction turns
    EXPECT_EQ(dlg.sortKey(), 4);
    EXPECT_EQ(column(dlg, 3), (std::vector<std::string>{"0", "1", "3"}));
    clickHeader(5);
    // Another column starts ascending, whatever direction the previous one had.
    EXPECT_EQ(dlg.sortKey(), 6);
    // Rule types sort by their number (0, 1, 4) and not by their text, which would put ASAM first.
    EXPECT_EQ(column(dlg, 5), (std::vector<std::string>{"ODX-Schema", "ASAM", "Corvane"}));
    clickHeader(5);
    EXPECT_EQ(dlg.sortKey(), -6);
    EXPECT_EQ(column(dlg, 5), (std::vector<std::string>{"Corvane", "ASAM", "ODX-Schema"}));
    clickHeader(1);
    // Severities also sort by value: No runtime is 2 and Error is 3, though alphabetically Error
    // would lead.
    EXPECT_EQ(column(dlg, 1), (std::vector<std::string>{"No runtime", "Error", "Error"}));
    return IDCANCEL;
  });
  // Keys outside -6..6 keep the order.
  EXPECT_EQ(CCustomCheckerDlg::compareRules(rule(1), rule(5), 7), 0);
  // Rule 5 has code 00000068 and rule 1 has 10000065, so rule 5 comes first under key 1; key -1
  // turns the sign round.
  EXPECT_LT(CCustomCheckerDlg::compareRules(rule(5), rule(1), 1), 0);
  EXPECT_GT(CCustomCheckerDlg::compareRules(rule(5), rule(1), -1), 0);
  EXPECT_GT(CCustomCheckerDlg::compareRules(rule(1), rule(5), 5), 0);
}

TEST_F(Checker, EditsStayPendingWithinTheRulesRangeUntilApplied) {
  ASSERT_TRUE(start());
  setAuthoring(1);
  run([&](CCustomCheckerDlg& dlg) {
    const int corvane = rowOf(dlg, "4000000C");
    CStringArray choices;
    EXPECT_EQ(dlg.onBeginCellEdit(&dlg.ruleList(), corvane, 1, choices), ListCtrlEditEventListener::CellEditor::None);
    EXPECT_EQ(dlg.onBeginCellEdit(&dlg.ruleList(), corvane, 2, choices), ListCtrlEditEventListener::CellEditor::DropDownList);
    std::vector<std::string> offered;
    for (INT_PTR i = 0; i < choices.GetSize(); ++i) offered.push_back(kelmot::test::utf8(choices[i]));
    // Rule 3 allows 1 to 3, so Ignore, which is 0, is not offered. Rule 1 starts at 0, which is
    // why a later test can lower that one to Ignore.
    EXPECT_EQ(offered, (std::vector<std::string>{"Warning", "No runtime", "Error"}));
    // Outside 1..3, or no severity at all: refused, nothing pending.
    for (const char16_t* refused : {u"Ignore", u"Fatal", u""})
      EXPECT_FALSE(dlg.onEndCellEdit(&dlg.ruleList(), corvane, 2, refused)) << kelmot::test::utf8(CString(refused));
    EXPECT_EQ(dlg.pendingChangeCount(), 0);

    chooseSeverity(dlg, corvane, u"Error");
    EXPECT_EQ(kelmot::test::utf8(dlg.ruleList().GetItemText(corvane, 2)), "Error");
    EXPECT_EQ(dlg.pendingChangeCount(), 1);
    // A pending edit lives in the dialog: the cell already reads Error while the configuration
    // still holds 2.
    EXPECT_EQ(rule(3).getCurrentSeverity(), 2);

    // A reset keeps what is pending.
    kelmot::test::PromptScript script;
    // Queued before the command is sent, because the confirmation opens and is answered inside
    // SendMessage.
    script.messageBox(kCannotBeUndone, IDOK);
    // Set in the configuration directly, past the dialog, so it does not count as pending. The
    // reset has to bring it back to 3 while the edit of rule 3 survives.
    rule(1).setCurrentSeverity(0);
    dlg.SendMessage(WM_COMMAND, IDC_CHECKER_RESET);
    EXPECT_EQ(rule(1).getCurrentSeverity(), 3);
    EXPECT_EQ(dlg.pendingChangeCount(), 1);
    EXPECT_EQ(kelmot::test::utf8(dlg.ruleList().GetItemText(rowOf(dlg, "4000000C"), 2)), "Error");
    return IDCANCEL;
  });
  // Cancel forgets the edit.
  EXPECT_EQ(rule(3).getCurrentSeverity(), 2);

  run(
      [&](CCustomCheckerDlg& dlg) {
        chooseSeverity(dlg, rowOf(dlg, "4000000C"), u"Error");
        // OK with a deviating rule raises the warning inside this call; the severity reaches the
        // configuration once that warning is accepted.
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
      },
      [](kelmot::test::PromptScript& script) {
        script.dialog(IDD_CHECK_RULES_WARNING, [](CDialog& warning) {
          CString lines;
          warning.GetDlgItemText(IDC_WARNING_CHANGES, lines);
          EXPECT_EQ(kelmot::test::utf8(lines), "4000000C changed from No runtime to Error\r\n");
          kelmot::test::captureWindow(&warning, "app_checker_rules_warning.png");
          return IDOK;
        });
      });
  // Applied for the process, not written.
  EXPECT_EQ(rule(3).getCurrentSeverity(), 3);
  EXPECT_FALSE(QFile::exists(configFile()));
}

TEST_F(Checker, TheWarningListsEveryChangedRule) {
  // The functions under test are static and need no window, so the application is not started
  // here.
  rule(1).setCurrentSeverity(0);
  rule(5).setCurrentSeverity(2);
  // Lines follow the order of the rules in the configuration, not of their codes, and name the
  // default first, then the current severity. Leading zeros of a code become blanks here: 00000068
  // is written as six spaces and 68, unlike in the dialog's list.
  EXPECT_EQ(kelmot::test::utf8(CCustomCheckerDlg::customizedRuleLines(&config)),
            "10000065 changed from Error to Ignore\r\n      68 changed from Error to No runtime\r\n");
  config.resetToDefaults();
  EXPECT_TRUE(CCustomCheckerDlg::customizedRuleLines(&config).IsEmpty());

  COLORREF text, back;
  // Severities 2 and 3 share the red text and differ in the background alone. 4 lies above the
  // values the fixture's rules use and gets plain black on white.
  const struct {
    int severity;
    COLORREF text, back;
  } colours[] = {{0, RGB(128, 128, 128), RGB(255, 255, 255)},
                 {1, RGB(0, 192, 0), RGB(255, 255, 255)},
                 {2, RGB(255, 0, 0), RGB(255, 255, 255)},
                 {3, RGB(255, 0, 0), RGB(224, 224, 224)},
                 {4, RGB(0, 0, 0), RGB(255, 255, 255)}};
  for (const auto& c : colours) {
    CCustomCheckerDlg::severityColors(c.severity, text, back);
    EXPECT_EQ(text, c.text) << c.severity;
    EXPECT_EQ(back, c.back) << c.severity;
  }
}

TEST_F(Checker, UseDefaultsSavesOnlyAResetThatWasCarriedOut) {
  ASSERT_TRUE(start());
  // Lowers rule 1 from Error to Ignore, which its range of 0 to 3 permits, and presses the given
  // button. The prompts in then are answered while that button's command is still being handled.
  auto lowerAndApply = [&](int button, const std::function<void(kelmot::test::PromptScript&)>& then) {
    run(
        [&](CCustomCheckerDlg& dlg) {
          chooseSeverity(dlg, rowOf(dlg, "10000065"), u"Ignore");
          dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(button));
          return IDCANCEL;
        },
        then);
  };
  // "&Use Defaults", then OK: the defaults are back and written.
  lowerAndApply(IDOK, [](kelmot::test::PromptScript& script) {
    script.dialog(IDD_CHECK_RULES_WARNING, IDC_USE_DEFAULTS).messageBox(kCannotBeUndone, IDOK);
  });
  EXPECT_EQ(rule(1).getCurrentSeverity(), 3);
  ASSERT_TRUE(QFile::exists(configFile()));
  // Removed so that the next case can tell by the missing file that nothing was written.
  QFile::remove(configFile());
  // "&Use Defaults", then Cancel: the warning again; the change stays for now, unsaved.
  lowerAndApply(IDOK, [](kelmot::test::PromptScript& script) {
    // Refusing the confirmation leads back to the warning, so it is scripted twice; the second
    // time OK accepts the lowered severity.
    script.dialog(IDD_CHECK_RULES_WARNING, IDC_USE_DEFAULTS)
        .messageBox(kCannotBeUndone, IDCANCEL)
        .dialog(IDD_CHECK_RULES_WARNING, IDOK);
  });
  EXPECT_EQ(rule(1).getCurrentSeverity(), 0);
  EXPECT_FALSE(QFile::exists(configFile()));
  // "Save to file" writes what was accepted.
  lowerAndApply(IDC_CHECKER_SAVE,
                [](kelmot::test::PromptScript& script) { script.dialog(IDD_CHECK_RULES_WARNING, IDOK); });
  // Built from the fixture's defaults, where rule 1 is at 3, so a 0 here can come from nowhere but
  // the saved file.
  DatabaseCheckConfig reread{fixtureRules()};
  reread.setRuleSetFolder(cs(path("rules")).GetString());
  EXPECT_EQ(reread.findRule(1)->getCurrentSeverity(), 0);

  // A file that cannot be written is said.
  config.setRuleSetFolder(cs(path("missing/rules")).GetString());
  run(
      [&](CCustomCheckerDlg& dlg) {
        // Changed directly rather than through a cell: a deviation from the default is enough to
        // bring up the warning, even with no edit pending.
        rule(1).setCurrentSeverity(0);
        dlg.SendMessage(WM_COMMAND, IDC_CHECKER_SAVE);
        return IDCANCEL;
      },
      [](kelmot::test::PromptScript& script) {
        script.dialog(IDD_CHECK_RULES_WARNING, IDOK).messageBox(u"The checker rules could not be saved");
      });
}

// The road of a user: a check finds duplicate names; Extras > Customize checker lowers that
// rule to "Warning" with the mouse and another rule with the keyboard, and saves; the next check
// counts the duplicates as warnings, and the export gate lets the database through.
class CheckerRoad : public ShellWithDocument {
 protected:
  // The menu command and the check use the configuration shared by the whole process. Without this
  // reset the lowered severities and the counts would carry over into later tests.
  void TearDown() override {
    getCheckerConfiguration()->resetToDefaults();
    getCheckerConfiguration()->resetCounts();
    ShellWithDocument::TearDown();
  }
  // Collects the lines of the consistency channel that begin with Error or Warning and leaves out
  // the rest. A channel without a line list gives an empty result.
  std::vector<std::string> consistencyFindings() {
    std::vector<std::string> out;
    if (COutputLineList* lines = frame()->outputBar().getView()->getChannelLines(kOutputConsistency))
      for (const COutputLine* l : *lines)
        if (l->m_text.Find(u"Error") == 0 || l->m_text.Find(u"Warning") == 0) out.push_back(kelmot::test::utf8(l->m_text));
    return out;
  }
  static CPoint cellCentre(CListCtrl& list, int row, int sub) {
    CRect cell;
    list.GetSubItemRect(row, sub, LVIR_LABEL, cell);
    return cell.CenterPoint();
  }
  // Picks the text in the open drop-down list with the mouse, as the user does.
  static void pickWithMouse(CComboBox* choices, const char16_t* text) {
    auto* combo = qobject_cast<QComboBox*>(choices->GetQWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->view()->isVisible());
    // Waits longer than the double-click time, so that the click that opened the list and the one
    // that picks from it are not taken for one gesture.
    kelmot::test::pump(QApplication::doubleClickInterval() + 100);
    QAbstractItemView* view = combo->view();
    // An unknown text makes findText return -1 and the index invalid, which the next check catches
    // before anything is clicked.
    const QModelIndex item = view->model()->index(combo->findText(QString::fromUtf16(text)), combo->modelColumn());
    ASSERT_TRUE(item.isValid());
    const QPoint at = view->visualRect(item).center();
    QTest::mouseMove(view->viewport(), at);
    // Made current explicitly, so the choice does not depend on the list having followed the
    // simulated mouse move.
    view->setCurrentIndex(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    kelmot::test::pump();
  }
};

TEST_F(CheckerRoad, AChosenSeverityStaysIsSavedAndGovernsTheNextCheckAndTheExport) {
  // The rule-set folder, as start-up copies it from the installation.
  QDir().mkpath(userConfig() + "/AuthoringRuleSets");
  openDocument();
  OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
  container->setOdxId(u"ID.C");
  variant->setOdxId(u"ID.V1");
  // The second variant is named V like the first while their ids differ, so the clash lies in the
  // name and not in the id.
  OmxEcuVariantPtr twin = container->appendEcuVariants();
  twin->setShortName(u"V");
  twin->setOdxId(u"ID.V2");
  doc->OnCheckDatabase();
  kelmot::test::pump();
  // The state equals the gravest severity found: 3 for an error here, 1 after the rule has been
  // lowered to a warning.
  EXPECT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 3);
  const std::vector<std::string> findings = consistencyFindings();
  // 105 is the rule number as the output shows it; in hex it is 69, so the dialog lists the same
  // rule as 10000069.
  const auto duplicates = std::count_if(findings.begin(), findings.end(),
                                        [](const std::string& l) { return l.find(" 105") != std::string::npos; });
  ASSERT_GE(duplicates, 1) << ::testing::PrintToString(findings);

  kelmot::test::PromptScript script;
  // This handler does not run until the menu command further down opens the dialog, by which time
  // the warning's answer is queued as well.
  script.dialog(IDD_CUSTOM_CHECKER, [&](CDialog& d) {
    auto& dlg = static_cast<CCustomCheckerDlg&>(d);
    ListCtrlEdit& list = dlg.ruleList();
    // Every title shows whole.
    QHeaderView* header = qobject_cast<QTreeView*>(list.GetQWidget()) ? qobject_cast<QTreeView*>(list.GetQWidget())->header() : nullptr;
    if (!header) header = list.GetQWidget()->findChild<QHeaderView*>();
    EXPECT_NE(header, nullptr);
    for (int c = 0; header && c < header->count(); ++c)
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "column " << c;
    kelmot::test::captureWindow(&dlg, "app_customize_checker_real.png");
    int duplicateRow = -1, linkRow = -1;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (list.GetItemText(i, 0) == u"10000069") duplicateRow = i;
      if (list.GetItemText(i, 0) == u"10000065") linkRow = i;
    }
    // EXPECT rather than ASSERT, since a handler that returns a value cannot use ASSERT. The
    // explicit return below keeps row -1 from being used for the clicks.
    EXPECT_GE(duplicateRow, 0);
    EXPECT_GE(linkRow, 0);
    if (duplicateRow < 0 || linkRow < 0) return IDCANCEL;
    // "Count" is the number of findings the check showed.
    EXPECT_EQ(kelmot::test::utf8(list.GetItemText(duplicateRow, 3)), std::to_string(duplicates));

    // Mouse: a click selects the row, a click on its "Current severity" opens the list.
    CPoint at = cellCentre(list, duplicateRow, 2);
    kelmot::test::click(&list, at.x, at.y);
    // Keeps the two clicks apart, so the second counts as a single click on a row already
    // selected.
    kelmot::test::pump(QApplication::doubleClickInterval() + 100);
    kelmot::test::click(&list, at.x, at.y);
    kelmot::test::pump();
    EXPECT_TRUE(list.choiceEditor() != nullptr);
    if (list.choiceEditor()) pickWithMouse(list.choiceEditor(), u"Warning");
    EXPECT_EQ(kelmot::test::utf8(list.GetItemText(duplicateRow, 2)), "Warning");

    // Keyboard: F2 on the focused row, Up to "No runtime", Enter.
    at = cellCentre(list, linkRow, 0);
    // A click in the code column focuses the row without opening the severity list, leaving that
    // to F2.
    kelmot::test::click(&list, at.x, at.y);
    kelmot::test::pump();
    kelmot::test::pressKey(&list, Qt::Key_F2);
    kelmot::test::pump();
    CComboBox* choices = list.choiceEditor();
    EXPECT_NE(choices, nullptr);
    if (choices) {
      auto* combo = qobject_cast<QComboBox*>(choices->GetQWidget());
      kelmot::test::pump(QApplication::doubleClickInterval() + 100);
      // The list opens at Error, the rule's current value, and the entry above it is No runtime,
      // so one step up is enough.
      QTest::keyClick(combo->view(), Qt::Key_Up);
      QTest::keyClick(combo->view(), Qt::Key_Return);
      kelmot::test::pump();
    }
    EXPECT_EQ(kelmot::test::utf8(list.GetItemText(linkRow, 2)), "No runtime");
    EXPECT_EQ(dlg.pendingChangeCount(), 2);
    dlg.SendMessage(WM_COMMAND, IDC_CHECKER_SAVE);
    return IDCANCEL;
  });
  script.dialog(IDD_CHECK_RULES_WARNING, [](CDialog& warning) {
    CString lines;
    warning.GetDlgItemText(IDC_WARNING_CHANGES, lines);
    EXPECT_EQ(kelmot::test::utf8(lines),
              "10000065 changed from Error to No runtime\r\n10000069 changed from Error to Warning\r\n");
    return IDOK;
  });
  frame()->SendMessage(WM_COMMAND, ID_CUSTOMIZE_CHECKER);
  // Proves that both dialogs really appeared; the checks inside a handler that was never called
  // would otherwise go unnoticed.
  EXPECT_EQ(script.remaining(), 0u);

  DatabaseCheckConfig* config = getCheckerConfiguration();
  // Ids here belong to the built-in rules, not to the fixture's: 5 is the duplicate rule 10000069,
  // now at Warning (1), and 1 is 10000065, now at No runtime (2).
  EXPECT_EQ(config->findRule(5)->getCurrentSeverity(), 1);
  EXPECT_EQ(config->findRule(1)->getCurrentSeverity(), 2);
  // Saved: a configuration that reads the file has them too.
  DatabaseCheckConfig reread;
  reread.setRuleSetFolder(config->getRuleSetFolder());
  EXPECT_EQ(reread.findRule(5)->getCurrentSeverity(), 1);
  EXPECT_EQ(reread.findRule(1)->getCurrentSeverity(), 2);

  doc->OnCheckDatabase();
  kelmot::test::pump();
  EXPECT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 1) << ::testing::PrintToString(consistencyFindings());
  for (const std::string& line : consistencyFindings())
    if (line.find(" 105") != std::string::npos) EXPECT_EQ(line.rfind("Warning", 0), 0u) << line;
  // Warnings do not block an export.
  EXPECT_TRUE(doc->checkBeforeExport());
}

// Uses the plain shell fixture because the filter reads the process-wide configuration, whose
// counts the check fills in.
TEST_F(Shell, TheOutputFilterListsTheRulesOfARealCheck) {
  const QString db = path("check.qyd");
  makeDatabase(db, {u"Same", u"Same"});
  ASSERT_TRUE(start());
  ODB* database = openKelmotDb(MString(cs(db).GetString()).c_str(), false);
  ASSERT_TRUE(database);
  OmxKelmotDbPtr root = database->getRoot();
  EXPECT_GT(checkDatabase(root.get(), false, false), 0);
  // The root reference is dropped before the database it belongs to is released.
  root = nullptr;
  database->release();

  kelmot::test::PromptScript script;
  script.dialog(IDD_OUTPUT_CHECK_FILTER, [](CDialog& d) {
    auto& filter = static_cast<COutputCheckFilter&>(d);
    bool found = false;
    for (int i = 0; i < filter.m_list.GetItemCount(); ++i) {
      // Column 4 is the count here, and rules without a finding are not listed. Columns 1 and 2
      // hold the rule number and type, a different layout from the customisation dialog.
      EXPECT_NE(kelmot::test::utf8(filter.m_list.GetItemText(i, 4)), "0");
      found = found || (filter.m_list.GetItemText(i, 1) == u"105" && filter.m_list.GetItemText(i, 2) == u"ASAM");
    }
    EXPECT_TRUE(found);
    return IDCANCEL;
  });
  COutputCheckFilter filter;
  filter.DoModal();
  // Leftover counts would make the customisation dialog of a later test open sorted by count.
  getCheckerConfiguration()->resetCounts();
}

}  // namespace
}  // namespace shelltest
