// The environment data description page (its ordered ENV-DATA references with New, Delete and
// the spin control) and the environment data page.
#include <gtest/gtest.h>

#include <functional>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/EnvDataPages.h"
#include "dialogs/dataobjects/resources/envdata_resource.h"
#include "panels/EnvDataDialogs.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/param_panel_resource.h"
#include "tests/support/kelmot_test_support.h"

using namespace doptest;

namespace envdata_pages_test {

struct EnvDataPages : DataObjectPages {
    OmxEnvDataDescPtr desc;
    std::vector<OmxEnvDataPtr> envDatas;
    // What the ENV-DATA selection answers: (confirmed, chosen); calls counted.
    bool confirm = true;
    OmxEnvDataPtr chosen;
    int selections = 0;

    void SetUp() override {
        DataObjectPages::SetUp();
        OmxDiagDataDictionarySpecPtr dds = dictionary(base.object());
        desc = dds->appendEnvDataDescs();
        desc->setShortName(u"EDD");
        for (const char16_t* name : {u"ED_A", u"ED_B", u"ED_C"}) {
            OmxEnvDataPtr e = dds->appendEnvDatas();
            e->setShortName(name);
            envDatas.push_back(e);
        }
        db()->commit(true);
        panelSelectors().selectEnvData = [this](ODBObject*, OmxEnvDataPtr& target, CString&, DbManager*) {
            ++selections;
            target = chosen;
            return confirm;
        };
    }
    void TearDown() override {
        panelSelectors().selectEnvData = nullptr;
        desc = OmxEnvDataDescPtr();
        envDatas.clear();
        chosen = OmxEnvDataPtr();
        DataObjectPages::TearDown();
    }
    void reference(std::initializer_list<int> which) {
        for (int i : which) desc->addEnvDataRefs(envDatas[i].object());
        db()->commit(true);
    }
    // The short names the list shows, in row order.
    static std::vector<std::string> rows(CEditListControl& list) {
        std::vector<std::string> names;
        for (int r = 0; r < list.GetItemCount(); ++r) names.push_back(u8(CString(list.getRowObject(r)->getShortName())));
        return names;
    }
    // The short names of the references, in order.
    std::vector<std::string> references() {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < desc->getEnvDataRefsCount(); ++i)
            names.push_back(u8(CString(desc->getEnvDataRefsTarget(i)->getShortName())));
        return names;
    }
    // The commands as the author gives them, with the focus in the list.
    void command(CEnvDataDescDialog* page, bool isNew) {
        page->m_list.SetFocus();
        if (isNew) manager.notifyNewCommand();
        else manager.notifyDeleteCommand();
        kelmot::test::pump(5);
    }
    void spin(CEnvDataDescDialog* page, int row, int delta) {
        page->m_list.setCurrentRow(row);
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = page->GetDlgItem(IDC_EDD_SPIN)->GetSafeHwnd();
        nm.hdr.idFrom = IDC_EDD_SPIN;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        page->SendMessage(WM_NOTIFY, IDC_EDD_SPIN, reinterpret_cast<LPARAM>(&nm));
    }
    static ODBObject* shownOf(CEnvDataDlg* panel) { return panel->m_byteSize.boundObject; }
};

}  // namespace envdata_pages_test

using namespace envdata_pages_test;

// New asks for an ENV-DATA and adds a reference to it at the end, its row and its read-only
// panel; a cancelled or empty choice adds nothing.
TEST_F(EnvDataPages, NewReferencesTheChosenEnvData) {
    auto* page = show<CEnvDataDescDialog>(desc.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_list.GetItemCount(), 0);
    EXPECT_FALSE(page->envDataPanel());
    EXPECT_FALSE(page->selectSubElementByPath(u"<EnvData::ED_A>"));

    struct Case {
        const char* name;
        bool confirm;
        int chosen;   // -1: none
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"cancelled", false, 1, {}},
        {"confirmed without a choice", true, -1, {}},
        {"ED_B", true, 1, {"ED_B"}},
        {"ED_A", true, 0, {"ED_B", "ED_A"}},
        // No duplicate test: a second reference to the same ENV-DATA gets its own row.
        {"ED_B again", true, 1, {"ED_B", "ED_A", "ED_B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        confirm = c.confirm;
        chosen = c.chosen >= 0 ? envDatas[c.chosen] : OmxEnvDataPtr();
        const int calls = selections;
        command(page, true);
        EXPECT_EQ(selections, calls + 1);
        EXPECT_EQ(references(), c.after);
        EXPECT_EQ(rows(page->m_list), c.after);
        if (c.chosen >= 0 && c.confirm) {
            ASSERT_TRUE(page->envDataPanel());
            EXPECT_EQ(shownOf(page->envDataPanel()), envDatas[c.chosen].object());
            EXPECT_TRUE(page->envDataPanel()->readOnly);
        }
    }
    EXPECT_TRUE(page->selectSubElementByPath(u"<EnvData::ED_A>"));
    kelmot::test::captureWindow(page, "env_data_desc_page.png");
}

// Delete of the only row empties the list and drops the panel; Delete of one of two refills
// and shows the first.
TEST_F(EnvDataPages, DeleteRemovesTheReference) {
    reference({0, 1});
    auto* page = show<CEnvDataDescDialog>(desc.object(), base.object());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->envDataPanel());
    EXPECT_EQ(shownOf(page->envDataPanel()), envDatas[0].object());
    page->m_list.setCurrentRow(0);
    command(page, false);
    EXPECT_EQ(references(), std::vector<std::string>{"ED_B"});
    EXPECT_EQ(rows(page->m_list), std::vector<std::string>{"ED_B"});
    ASSERT_TRUE(page->envDataPanel());
    EXPECT_EQ(shownOf(page->envDataPanel()), envDatas[1].object());
    page->m_list.setCurrentRow(0);
    command(page, false);
    EXPECT_TRUE(references().empty());
    EXPECT_EQ(page->m_list.GetItemCount(), 0);
    EXPECT_FALSE(page->envDataPanel());
    // Both ENV-DATAs stay; only the references went.
    EXPECT_EQ(dictionary(base.object())->getEnvDatasCount(), 3u);

    // An ENV-DATA referenced twice: the deleted row's reference goes, the other stays.
    manager.selectElement(nullptr, true);
    reference({1, 0, 1});
    page = show<CEnvDataDescDialog>(desc.object(), base.object());
    ASSERT_TRUE(page);
    page->m_list.setCurrentRow(2);
    command(page, false);
    EXPECT_EQ(references(), (std::vector<std::string>{"ED_B", "ED_A"}));
    EXPECT_EQ(rows(page->m_list), (std::vector<std::string>{"ED_B", "ED_A"}));
}

// The spin moves the selected reference; at either end it changes nothing.
TEST_F(EnvDataPages, SpinMovesTheReference) {
    reference({0, 1, 2});
    auto* page = show<CEnvDataDescDialog>(desc.object(), base.object());
    ASSERT_TRUE(page);
    struct Case {
        int row, delta;
        std::vector<std::string> after;
        int current;
    };
    const Case cases[] = {
        {0, -1, {"ED_A", "ED_B", "ED_C"}, 0},
        {2, 1, {"ED_A", "ED_B", "ED_C"}, 2},
        {0, 1, {"ED_B", "ED_A", "ED_C"}, 1},
        {2, -1, {"ED_B", "ED_C", "ED_A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << ", delta " << c.delta);
        spin(page, c.row, c.delta);
        EXPECT_EQ(references(), c.after);
        EXPECT_EQ(rows(page->m_list), c.after);
        EXPECT_EQ(page->m_list.getCurrentRow(), c.current);
    }
}

// A read-only page, and a description whose ENV-DATAs stand inline, ignore New, Delete and the
// spin: they act on references.
TEST_F(EnvDataPages, ReadOnlyAndInlineEnvDatasIgnoreTheCommands) {
    OmxEnvDataDescPtr inlineDesc = dictionary(base.object())->appendEnvDataDescs();
    inlineDesc->setShortName(u"INLINE");
    OmxEnvDataPtr own = inlineDesc->getOrCreateEnvDatas()->appendEnvDatas();
    own->setShortName(u"OWN");
    reference({0, 1});
    struct Case {
        const char* name;
        ODBObject* element;
        bool blocked;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"read-only", desc.object(), true, {"ED_A", "ED_B"}},
        {"inline", inlineDesc.object(), false, {"OWN"}},
    };
    chosen = envDatas[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blockEdits = c.blocked;
        auto* page = show<CEnvDataDescDialog>(c.element, base.object());
        blockEdits = false;
        ASSERT_TRUE(page);
        EXPECT_EQ(rows(page->m_list), c.rows);
        const auto before = modelState();
        const int calls = selections;
        command(page, true);
        command(page, false);
        spin(page, 0, 1);
        EXPECT_EQ(selections, calls);
        EXPECT_EQ(modelState(), before);
        EXPECT_EQ(rows(page->m_list), c.rows);
        manager.selectElement(nullptr, true);
        manager.setEditBlocked(false);
    }
    EXPECT_EQ(references(), (std::vector<std::string>{"ED_A", "ED_B"}));
    EXPECT_EQ(inlineDesc->getEnvDataRefsCount(), 0u);
}

// The page passes on the changes of the ENV-DATA its panel shows: a rename made elsewhere shows
// in each of its rows, referenced or inline; the rows of the others are left as they are.
TEST_F(EnvDataPages, RowsOfTheShownEnvDataFollowItsRenames) {
    OmxEnvDataDescPtr inlineDesc = dictionary(base.object())->appendEnvDataDescs();
    inlineDesc->setShortName(u"INLINE");
    for (const char16_t* name : {u"OWN_1", u"OWN_2"}) inlineDesc->getOrCreateEnvDatas()->appendEnvDatas()->setShortName(name);
    // ED_A twice: both its rows follow.
    reference({0, 1, 0});
    auto own = [&](uint32_t i) { return inlineDesc->getEnvDatas()->getEnvDatas(i); };
    struct Case {
        const char* name;
        ODBObject* desc;
        ODBObject* renamed;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the shown one, referenced twice", desc.object(), envDatas[0].object(), {"NEW", "ED_B", "NEW"}},
        {"another referenced one", desc.object(), envDatas[1].object(), {"ED_A", "ED_B", "ED_A"}},
        {"the shown inline one", inlineDesc.object(), own(0).object(), {"NEW", "OWN_2"}},
        {"another inline one", inlineDesc.object(), own(1).object(), {"OWN_1", "OWN_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = show<CEnvDataDescDialog>(c.desc, base.object());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->envDataPanel());
        ODBObject* shown = shownOf(page->envDataPanel());
        const MString before = c.renamed->getShortName();
        c.renamed->setShortName(u"NEW");
        db()->commit(true);
        std::vector<std::string> texts;
        for (int r = 0; r < page->m_list.GetItemCount(); ++r) texts.push_back(u8(page->m_list.GetItemText(r, 0)));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(shownOf(page->envDataPanel()), shown);
        c.renamed->setShortName(before);
        db()->commit(true);
        manager.selectElement(nullptr, true);
    }
}

// The ENV-DATA page hosts the panel with the page's flag.
TEST_F(EnvDataPages, EnvDataPageIsReadOnlyWithThePage) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        registerPropertyPage("CEnvDataDialog", [readOnly](const PropertyPageArgs& a) -> CDialog* {
            PropertyPageArgs args = a;
            args.readOnly = readOnly;
            return new CEnvDataDialog(args);
        });
        auto* page = show<CEnvDataDialog>(envDatas[0].object(), base.object());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->envDataPanel());
        EXPECT_EQ(page->envDataPanel()->readOnly, readOnly);
        EXPECT_EQ(shownOf(page->envDataPanel()), envDatas[0].object());
        if (!readOnly) kelmot::test::captureWindow(page, "env_data_page.png");
        manager.selectElement(nullptr, true);
    }
    registerDataObjectPages();
}

// An ENV-DATA with ALL-VALUE applies to every DTC: its DTCValues tab says so above the list, on
// its own page and beside the description's list, and editing its DTC values keeps ALL-VALUE.
TEST_F(EnvDataPages, EnvDataForAllDtcsSaysSoAndKeepsIt) {
    envDatas[0]->setAllValue(u"");   // as <ALL-VALUE/> reads
    reference({0, 1});
    auto noteOf = [](CEnvDataDlg* panel) -> CWnd* {
        panel->m_tab.SetCurSel(1);
        panel->showCurrentTab();
        CSubDialog* values = panel->m_dtcValuesFrame.getSubDialog();
        return values ? values->GetDlgItem(IDC_ENVDATA_ALL_DTCS) : nullptr;
    };
    struct Case {
        const char* name;
        std::function<CEnvDataDlg*()> open;
        bool allDtcs;
    } cases[] = {
        {"ENV-DATA page", [&] { return show<CEnvDataDialog>(envDatas[0].object(), base.object())->envDataPanel(); }, true},
        {"without ALL-VALUE", [&] { return show<CEnvDataDialog>(envDatas[1].object(), base.object())->envDataPanel(); }, false},
        {"beside the description's list", [&] { return show<CEnvDataDescDialog>(desc.object(), base.object())->envDataPanel(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEnvDataDlg* panel = c.open();
        ASSERT_TRUE(panel);
        CWnd* note = noteOf(panel);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->IsWindowVisible() != FALSE, c.allDtcs);
        if (!c.allDtcs) continue;
        CString text;
        note->GetWindowText(text);
        EXPECT_EQ(u8(text), "Applies to all DTCs (ALL-VALUE)");
        // the list lies below the note, not under it
        CRect noteRect, listRect;
        note->GetWindowRect(&noteRect);
        note->GetParent()->GetDlgItem(IDC_ENVDATA_DTCVALUES_LIST)->GetWindowRect(&listRect);
        EXPECT_GE(listRect.top, noteRect.bottom);
        EXPECT_GT(listRect.Height(), noteRect.Height());
    }
    // New in the DTC values of its own page adds a value beside ALL-VALUE
    CEnvDataDlg* panel = show<CEnvDataDialog>(envDatas[0].object(), base.object())->envDataPanel();
    noteOf(panel);
    auto* values = dynamic_cast<CEnvDataDtcValueDialog*>(panel->m_dtcValuesFrame.getSubDialog());
    ASSERT_TRUE(values);
    values->m_dtcValues.SetFocus();
    manager.notifyNewCommand();
    db()->commit(true);
    EXPECT_EQ(envDatas[0]->getDtcValuesCount(), 1u);
    EXPECT_TRUE(envDatas[0]->hasAllValue());
    manager.selectElement(nullptr, true);
    EXPECT_TRUE(envDatas[0]->hasAllValue());
}
