// The keys of the Expert-View as the user presses them: Ctrl+W and Ctrl+D run the frame's New and
// Delete, as the list menus name them, Ctrl+F4 closes, and Ctrl+C and Ctrl+V copy and paste beside
// the original; no key of Qt's own takes one of them.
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

// Copy and paste in the Data Navigator by their keys, into the layer of the original: the copies
// take the next free names, and all of them are listed again after the database is reopened.
TEST_F(Accelerators, ACopyPastedBesideItsOriginalIsNamedAnewAndListedAfterReopening) {
    OmxDiagServicePtr service = addService(variant.object(), u"S");
    save(doc);
    ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    CItemTree* items = evFrame()->itemTree();
    HTREEITEM node = items->itemOfObject(service.object());
    ASSERT_NE(node, nullptr);
    kelmot::test::showActive(frame());
    items->SetFocus();
    items->GetTreeCtrl().Select(node, TVGN_CARET);
    pump();
    kelmot::test::pressKey(items, Qt::Key_C, Qt::ControlModifier);
    kelmot::test::pressKey(items, Qt::Key_V, Qt::ControlModifier);
    kelmot::test::pressKey(items, Qt::Key_V, Qt::ControlModifier);
    pump();
    auto names = [](OmxEcuVariantPtr layer) {
        std::string out;
        for (uint32_t i = 0; i < layer->getDiagCommsCount(); ++i)
            out += (out.empty() ? "" : " ") + u8(CString(layer->getDiagComms(i)->getShortName()));
        return out;
    };
    ASSERT_EQ(names(variant), "S S_1 S_2");

    // Saved, closed and opened again: the Data Navigator lists the three.
    const QString file = path("db/a.qyd");
    const MString layerPath = variant->getPath();
    save(doc);
    service = nullptr;
    variant = nullptr;
    table = nullptr;
    evFrame()->SendMessage(WM_CLOSE);
    pump();
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(file), false));
    ASSERT_NE(doc, nullptr);
    pump();
    manager = doc->getDbManager();
    ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(layerPath), false));
    pump();
    OmxEcuVariantPtr reopened(manager->getCurrentDiagLayer().object());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(names(reopened), "S S_1 S_2");
    for (uint32_t i = 0; i < reopened->getDiagCommsCount(); ++i)
        EXPECT_NE(evFrame()->itemTree()->itemOfObject(reopened->getDiagComms(i).object()), nullptr) << i;
}
