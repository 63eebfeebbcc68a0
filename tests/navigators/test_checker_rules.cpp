// The consistency filter over the rules of a real check of the object database.
#include <gtest/gtest.h>

#include <QtWidgets>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "appconfig/settings.h"
#include "navigators/CheckerRuleSource.h"
#include "hub/OutputCheckFilter.h"
#include "hub/resources/resource.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "tests/support/kelmot_test_support.h"

namespace {

// Holds two deliberate faults, one for each rule expected below: S1 refers to a request ID that is
// not defined, and S1 and S2 share a short name within one layer.
const char* kFaulty = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
 <BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
  <DIAG-COMMS>
   <DIAG-SERVICE ID="S1"><SHORT-NAME>Same</SHORT-NAME><REQUEST-REF ID-REF="NOWHERE"/></DIAG-SERVICE>
   <DIAG-SERVICE ID="S2"><SHORT-NAME>Same</SHORT-NAME></DIAG-SERVICE>
  </DIAG-COMMS>
 </BASE-VARIANT></BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// Collects the texts of the messages of kind 2 and drops the rest, so that the patterns can be
// tried on real checker output.
struct Lines : OdbEventCallback {
    std::vector<CString> lines;
    void message(int kind, const MString& text) override {
        if (kind == 2) lines.push_back(CString(text));
    }
};

}  // namespace

TEST(CheckerRuleSource, TheFilterListsTheRulesThatARealCheckFound) {
    CWinApp app{u"JQV Kelmot"};
    app.SetRegistryKey(u"Corvane\\JQV9");
    setDialogString(u"OutputErrorFilters", u"ErrorFilters", u"");
    setDialogInt(u"OutputErrorFilters", u"SaveWindowPosition", 0);

    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("checker_rules_" + std::to_string(::getpid()) + ".odx-d");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import reads it.
    std::ofstream(file) << kFaulty;
    ODB* db = createKelmotDb(nullptr);
    Lines sink;
    db->setEventCallback(&sink);
    ImportSettings s;
    s.setImportProperties(false, false, false, true, true, false, false, false);
    ASSERT_TRUE(importODXToDatabase(db, {orvadb::fromUtf8(file.string())}, nullptr, s, nullptr));
    std::filesystem::remove(file);
    // Drops what the import reported, so the lines counted below come from the check alone.
    sink.lines.clear();
    // The returned total is not the number of collected lines: it is 3 here, while two messages of
    // kind 2 arrive.
    EXPECT_EQ(checkDatabase(db->getRoot().get(), false, false), 3);
    ASSERT_EQ(sink.lines.size(), 2u);

    // The check has already run at this point, so the source has findings to offer when the dialog
    // fills its list.
    installCheckerRuleSource();
    kelmot::test::PromptScript script;
    script.dialog(IDD_OUTPUT_CHECK_FILTER, [&](CDialog& d) {
        auto& dlg = static_cast<COutputCheckFilter&>(d);
        std::vector<std::string> numbers;
        for (int i = 0; i < dlg.m_list.GetItemCount(); ++i) numbers.push_back(kelmot::test::utf8(dlg.m_list.GetItemText(i, 1)));
        EXPECT_EQ(numbers, (std::vector<std::string>{"101", "105"}));
        dlg.checkAll(true);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    COutputCheckFilter filter;
    EXPECT_EQ(filter.DoModal(), IDOK);
    // each rule's pattern picks exactly its own finding line
    ASSERT_EQ(filter.m_patterns.GetSize(), 2);
    // In the order of the patterns: rule 101 is the unresolved link, rule 105 the duplicate name.
    const char* rules[] = {"Unresolved ODXLINK", "Duplicate short name"};
    for (int i = 0; i < 2; ++i) {
        int matches = 0;
        for (const CString& l : sink.lines)
            if (l.Find(filter.m_patterns[i]) >= 0) {
                ++matches;
                EXPECT_GE(l.Find(CString(rules[i])), 0) << kelmot::test::utf8(l);
            }
        // Exactly one match is required: none would mean the pattern differs from the checker's
        // wording, and two that it also catches the other rule's line.
        EXPECT_EQ(matches, 1) << kelmot::test::utf8(filter.m_patterns[i]);
    }
    // The source is global and would otherwise stay installed for later tests in this process.
    checkerRuleSource() = nullptr;
    db->release();
}
