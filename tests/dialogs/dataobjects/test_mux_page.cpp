// The multiplexer page: the limit editors chosen by the switch key, the "[HEX]" cells, the one
// default case, and navigation to a case.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <QWindow>

#include "dataobject_fixture.h"
#include "editors/reference/RefSelection.h"
#include "dialogs/dataobjects/MuxDialog.h"
#include "dialogs/dataobjects/resources/mux_resource.h"
#include "tests/support/kelmot_test_support.h"
#include "tests/support/naming_frame.h"

using namespace doptest;

namespace mux_page_test {

struct MuxPage : DataObjectPages {
    void SetUp() override {
        DataObjectPages::SetUp();
        forgetGridLayouts();
    }
    // The grids' saved column layouts forgotten, as the options forget them when the rule set
    // changes: the grids start from the columns they define. A layout saved under one rule set
    // (TI hidden with the Ravelle one) would otherwise hold in the next test.
    static void forgetGridLayouts() {
        for (const char16_t* list : {u"IDX_CASE_CTRL", u"IDX_DEFAULTCASE_CTRL"}) {
            setListColumInfo(list, u"");
            setListOrderArray(list, u"");
        }
    }
    OmxDiagDataDictionarySpecPtr dds() { return dictionary(base.object()); }
    // A DOP with a coded type of that base data type and bit length, and a compu method of that
    // category (-1: none).
    OmxDataObjectPropPtr makeDop(const char16_t* name, int dataType, int bitLength, int category) {
        OmxDataObjectPropPtr dop = dds()->appendDataObjectProps();
        dop->setShortName(name);
        OmxDiagCodedTypePtr coded = dop->getOrCreateDiagCodedType();
        coded->setBaseDataType(dataType);
        coded->setBitLength(static_cast<uint32_t>(bitLength));
        if (category >= 0) dop->getOrCreateCompuMethod()->setCategory(category);
        return dop;
    }
    // A MUX whose switch key references dop (none: no switch key), with cases of those lower limits.
    OmxMuxPtr makeMux(ODBObject* dop, std::initializer_list<const char16_t*> lowerLimits, bool switchKey = true) {
        OmxMuxPtr mux = dds()->appendMuxs();
        mux->setShortName(u"MUX");
        if (switchKey) {
            OmxSwitchKeyPtr key = mux->getOrCreateSwitchKey();
            if (dop) key->setDataObjectPropRefTarget(dop);
        }
        int n = 0;
        for (const char16_t* limit : lowerLimits) {
            OmxCasePtr c = mux->appendCases();
            c->setShortName(CString(u"CASE_") + CString(std::to_string(n++).c_str()));
            c->getOrCreateLowerLimit()->setContent(limit);
            c->getOrCreateUpperLimit()->setContent(limit);
        }
        db()->commit(true);
        return mux;
    }
    // Types text into a cell's in-place editor as the author does; false when the cell opens none.
    static bool typeIntoCell(CEditListControl& list, int row, int column, const char16_t* text) {
        CRect rowRect, item;
        if (!list.setCurrentRow(row) || !list.GetItemRect(row, &rowRect, LVIR_BOUNDS) ||
            !list.GetHeaderCtrl()->GetItemRect(column, &item) ||
            !list.selectCellAt(CPoint(item.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) ||
            list.getCurrentColumn() != column)
            return false;
        list.startCellEdit();
        if (!list.isEditing()) return false;
        list.getColumnData(column)->editor->SetWindowText(text);
        list.endEdit(true);
        return true;
    }
    // The text of a cell in the row of the case of that short name (the grid sorts its rows).
    static std::string cell(CEditListControl& list, const char16_t* name, int column) {
        return u8(list.GetItemText(list.findRowByName(name), column));
    }
};

}  // namespace mux_page_test

using namespace mux_page_test;

// The limit cells edit unsigned numbers only for an A_UINT32 switch key DOP that is no
// TEXTTABLE; the "[HEX]" cells show the value padded to the coded type's bytes.
TEST_F(MuxPage, LimitEditorsAndHexCellsFollowTheSwitchKey) {
    struct Case {
        const char* name;
        int dataType, bitLength, category;   // dataType 0: no DOP
        bool switchKey;
        int baseDataType;
        bool numeric;
        const char* hex;
    };
    const Case cases[] = {
        {"A_UINT32, 12 bits", eOmxDataType_AUint32, 12, eOmxCompuCategory_Identical, true, eOmxDataType_AUint32, true, "000A"},
        {"A_UINT32, 8 bits", eOmxDataType_AUint32, 8, -1, true, eOmxDataType_AUint32, true, "0A"},
        {"A_UINT32 text table", eOmxDataType_AUint32, 8, eOmxCompuCategory_Texttable, true, 0, false, "0A"},
        {"A_INT32", eOmxDataType_AInt32, 16, eOmxCompuCategory_Identical, true, eOmxDataType_AInt32, false, nullptr},
        {"no DOP", 0, 0, -1, true, 0, false, "000A"},
        {"no switch key", 0, 0, -1, false, 0, false, "000A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ODBObject* dop = c.dataType ? makeDop(u"KEY", c.dataType, c.bitLength, c.category).object() : nullptr;
        OmxMuxPtr mux = makeMux(dop, {u"10", u"abc", u""}, c.switchKey);
        auto* page = show<CMuxDialog>(mux.object(), base.object());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getSwitchKeyBaseDataType(), c.baseDataType);
        EXPECT_EQ(page->numericLimits(), c.numeric);
        ASSERT_EQ(page->m_cases.GetItemCount(), 3);
        if (c.hex) EXPECT_EQ(cell(page->m_cases, u"CASE_0", 6), c.hex);
        // The stored decimal text, shown by the numeric editor in hexadecimal first.
        EXPECT_EQ(cell(page->m_cases, u"CASE_0", 5), c.numeric ? "A" : "10");
        // No number, no hexadecimal text.
        EXPECT_EQ(cell(page->m_cases, u"CASE_1", 6), "");
        EXPECT_EQ(cell(page->m_cases, u"CASE_2", 9), "");
        // The limit is stored as a decimal text whatever the editor shows; "[HEX]" is never edited.
        const int row = page->m_cases.findRowByName(u"CASE_0");
        EXPECT_TRUE(typeIntoCell(page->m_cases, row, 5, u"1F"));
        EXPECT_EQ(u8(CString(mux->getCases(0)->getLowerLimit()->getContent())), c.numeric ? "31" : "1F");
        EXPECT_FALSE(typeIntoCell(page->m_cases, row, 6, u"FF"));
        EXPECT_EQ(u8(CString(mux->getCases(0)->getLowerLimit()->getContent())), c.numeric ? "31" : "1F");
        manager.selectElement(nullptr, true);
    }
}

// New in the empty default-case grid makes the DEFAULT-CASE and is then off; Delete removes it
// and New is on again; a second New makes no second one.
TEST_F(MuxPage, DefaultCaseNewAndDeleteSwitchNew) {
    OmxMuxPtr mux = makeMux(nullptr, {u"1"});
    auto* page = show<CMuxDialog>(mux.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_defaultCase.GetItemCount(), 0);
    EXPECT_TRUE(page->m_defaultCase.m_allowNew);
    auto command = [&](CEditListControl& list, bool isNew) {
        list.SetFocus();
        if (list.GetItemCount() > 0) list.setCurrentRow(0);
        if (isNew) manager.notifyNewCommand();
        else manager.notifyDeleteCommand();
        kelmot::test::pump(5);
    };
    command(page->m_defaultCase, true);
    ASSERT_TRUE(mux->getDefaultCase());
    EXPECT_EQ(page->m_defaultCase.GetItemCount(), 1);
    EXPECT_FALSE(page->m_defaultCase.m_allowNew);
    command(page->m_defaultCase, true);
    EXPECT_EQ(page->m_defaultCase.GetItemCount(), 1);
    command(page->m_defaultCase, false);
    EXPECT_FALSE(mux->getDefaultCase());
    EXPECT_EQ(page->m_defaultCase.GetItemCount(), 0);
    EXPECT_TRUE(page->m_defaultCase.m_allowNew);
    // The case grid: New adds, Delete removes; the default case is not touched.
    command(page->m_cases, true);
    EXPECT_EQ(mux->getCasesCount(), 2u);
    EXPECT_EQ(page->m_cases.GetItemCount(), 2);
    command(page->m_cases, false);
    EXPECT_EQ(mux->getCasesCount(), 1u);
    // A read-only page does neither.
    manager.selectElement(nullptr, true);
    blockEdits = true;
    page = show<CMuxDialog>(mux.object(), base.object());
    blockEdits = false;
    ASSERT_TRUE(page);
    const auto before = modelState();
    command(page->m_defaultCase, true);
    command(page->m_cases, false);
    EXPECT_EQ(modelState(), before);
    manager.setEditBlocked(false);
}

// Delete removes the CASE of every selected row, in one undo step.
TEST_F(MuxPage, DeleteRemovesEverySelectedCase) {
    OmxMuxPtr mux = makeMux(nullptr, {u"1", u"2", u"3", u"4"});
    auto* page = show<CMuxDialog>(mux.object(), base.object());
    ASSERT_TRUE(page);
    CEditListControl& cases = page->m_cases;
    cases.SetFocus();
    cases.clearCellSelection();
    cases.setCurrentRow(cases.findRowByName(u"CASE_0"));
    for (const char16_t* name : {u"CASE_1", u"CASE_3"}) cases.toggleRowSelection(cases.findRowByName(name));
    const auto before = modelState();
    manager.notifyDeleteCommand();
    kelmot::test::pump(5);
    ASSERT_EQ(mux->getCasesCount(), 1u);
    EXPECT_EQ(u8(CString(mux->getCases(0)->getShortName())), "CASE_2");
    EXPECT_EQ(cases.GetItemCount(), 1);
    EXPECT_EQ(undoCount(), before.first + 1);
}

// With the Ravelle rule set the TI columns of both grids are hidden; the naming frame holds the
// rows of each rule set (the ID and OID in place of the TI under Ravelle).
TEST_F(MuxPage, RavelleRuleSetHidesTheTiColumns) {
    OmxMuxPtr mux = makeMux(nullptr, {u"1"});
    for (int ruleSet : {1, 2}) {
        SCOPED_TRACE(ruleSet);
        svctest::RuleSet rules(ruleSet);
        forgetGridLayouts();
        auto* page = show<CMuxDialog>(mux.object(), base.object());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->m_cases.getColumnData(2)->hidden, ruleSet == 2);
        EXPECT_EQ(page->m_defaultCase.getColumnData(2)->hidden, ruleSet == 2);
        CRect frameRect;
        page->GetDlgItem(IDC_MUX_NAME_FRAME)->GetWindowRect(&frameRect);
        EXPECT_EQ(frameRect.Height(), kelmot::test::namingFramePixels(ruleSet));
        manager.selectElement(nullptr, true);
    }
}

// A location text selects the named case, else the default case of that name. The capture shows
// the page under the plain rule set, its TI columns in both grids.
TEST_F(MuxPage, PathSelectsCaseOrDefaultCase) {
    svctest::RuleSet rules(0);
    OmxMuxPtr mux = makeMux(makeDop(u"KEY", eOmxDataType_AUint32, 8, -1).object(), {u"1", u"2", u"3"});
    mux->createDefaultCase()->setShortName(u"FALLBACK");
    db()->commit(true);
    auto* page = show<CMuxDialog>(mux.object(), base.object());
    ASSERT_TRUE(page);
    struct Case {
        const char16_t* path;
        bool found;
        bool inDefault;
        const char* name;
    };
    const Case cases[] = {
        {u"<Mux::MUX><Case::CASE_1>", true, false, "CASE_1"},
        {u"<Mux::MUX><DefaultCase::FALLBACK>", true, true, "FALLBACK"},
        {u"<Mux::MUX><Case::NONE>", false, false, nullptr},
        {u"<Mux::MUX><Case::CASE_1", false, false, nullptr},
        {u"<Mux::MUX>", false, false, nullptr},
    };
    EXPECT_FALSE(page->selectSubElementByPath(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(CString(c.path)));
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.found);
        if (!c.found) continue;
        CEditListControl& list = c.inDefault ? static_cast<CEditListControl&>(page->m_defaultCase) : page->m_cases;
        ASSERT_GE(list.getCurrentRow(), 0);
        EXPECT_EQ(u8(CString(list.getRowObject(list.getCurrentRow())->getShortName())), c.name);
    }
    EXPECT_FALSE(page->m_cases.getColumnData(2)->hidden);
    EXPECT_FALSE(page->m_defaultCase.getColumnData(2)->hidden);
    kelmot::test::captureWindow(page, "mux_page.png");
}

// A cell as the author reaches it: clicks through the window system on the cell of that
// caption in the first row, and keys to what then has the focus.
TEST_F(MuxPage, ACellTakesTypingAfterOneClickAndAReferenceCellOpensItsSelectionOnADoubleClick) {
    OmxMuxPtr mux = makeMux(nullptr, {u"1"});
    auto* page = show<CMuxDialog>(mux.object(), base.object());
    ASSERT_TRUE(page);
    kelmot::test::showActive(page->GetParent() ? page->GetParent() : page);
    std::vector<std::string> entries;
    auto saved = std::exchange(refSelection().editReference,
                               [&](const char16_t* entry, ODBObject*, ODBReference*, DbManager*, const char16_t*) {
                                   entries.push_back(u8(CString(entry)));
                                   return false;
                               });
    CEditListControl& list = page->m_cases;
    auto cellPoint = [&](const char* caption) {
        for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
            if (u8(list.getColumnData(c)->caption) == caption) {
                CRect row, item;
                list.GetItemRect(0, &row, LVIR_BOUNDS);
                list.GetHeaderCtrl()->GetItemRect(c, &item);
                QWindow* window = list.GetQWidget()->window()->windowHandle();
                return std::make_pair(window, window->mapFromGlobal(list.GetQWidget()->mapToGlobal(
                                                  QPoint(item.left + 10 - list.GetScrollPos(SB_HORZ), row.top + 5))));
            }
        ADD_FAILURE() << "no column " << caption;
        return std::make_pair(static_cast<QWindow*>(nullptr), QPoint());
    };
    auto typeHere = [](const char* text) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
    };

    auto [window, longName] = cellPoint("LongName");
    ASSERT_TRUE(window);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, longName);
    kelmot::test::pump();
    ASSERT_TRUE(list.isEditing());
    typeHere("Engine");
    CString typed;
    list.getColumnData(list.getCurrentColumn())->editor->GetWindowText(typed);
    EXPECT_EQ(u8(typed), "Engine") << "the typing reaches the cell's editor";
    list.endEdit(true);

    const QPoint structureRef = cellPoint("Structure-Ref").second;
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, structureRef);
    kelmot::test::pump();
    EXPECT_EQ(entries, std::vector<std::string>{"editStructureRef"}) << "one double-click opens the selection";
    entries.clear();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, longName);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, structureRef);
    kelmot::test::pump();
    EXPECT_TRUE(entries.empty()) << "a click makes the cell current";
    typeHere("S");
    EXPECT_EQ(entries, std::vector<std::string>{"editStructureRef"}) << "a typed key opens the selection";
    refSelection().editReference = saved;
}
