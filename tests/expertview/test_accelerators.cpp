// The keys of the Expert-View as the user presses them: Ctrl+W and Ctrl+D run the frame's New and
// Delete, as the list menus name them, Ctrl+F4 closes, and no key of Qt's own takes one of them.
#include <QtTest/QtTest>

#include "dialogs/dataobjects/TableDialog.h"
#include "ev_fixture.h"
#include "navigators/EmptyDialog.h"

using namespace evtest;

namespace {

class Accelerators : public ExpertView {
protected:
    OmxTablePtr table;
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        table = variant->getOrCreateDiagDataDictionarySpec()->appendTables();
        table->setShortName(u"T");
        table->appendTableRows()->setShortName(u"R1");
        save(doc);
    }
    void TearDown() override {
        table = nullptr;
        ExpertView::TearDown();
    }
    // The table's page in the property pane, its rows grid focused in the active frame.
    CTableDialog* tablePage() {
        manager->selectElement(table.object(), true);
        pump();
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
        auto* page = pane ? dynamic_cast<CTableDialog*>(pane->getCurrentDialog()) : nullptr;
        if (!page) return nullptr;
        kelmot::test::showActive(frame());
        page->m_rows.SetFocus();
        page->m_rows.setCurrentRow(page->m_rows.GetItemCount() - 1);
        return page;
    }
};

}  // namespace

TEST_F(Accelerators, CtrlWAndCtrlDInTheRowsGridRunNewAndDeleteAndTheDatabaseStaysOpen) {
    CTableDialog* page = tablePage();
    ASSERT_NE(page, nullptr);
    PromptScript script;   // no question: nothing closes
    kelmot::test::pressKey(&page->m_rows, Qt::Key_W, Qt::ControlModifier);
    pump();
    EXPECT_EQ(table->getTableRowsCount(), 2u);
    EXPECT_FALSE(frame()->isStartPageVisible());
    ASSERT_EQ(frameOf(doc), evFrame());
    page = tablePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_rows.GetItemCount(), 2);
    kelmot::test::pressKey(&page->m_rows, Qt::Key_D, Qt::ControlModifier);
    pump();
    EXPECT_EQ(table->getTableRowsCount(), 1u);
    EXPECT_FALSE(frame()->isStartPageVisible());
    EXPECT_TRUE(script.log().empty());
}

TEST_F(Accelerators, CtrlF4ClosesTheDatabase) {
    CTableDialog* page = tablePage();
    ASSERT_NE(page, nullptr);
    table = nullptr;
    variant = nullptr;
    kelmot::test::pressKey(&page->m_rows, Qt::Key_F4, Qt::ControlModifier);
    pump();
    EXPECT_TRUE(frame()->isStartPageVisible()) << "the only database closed";
    doc = nullptr;
    manager = nullptr;
}
