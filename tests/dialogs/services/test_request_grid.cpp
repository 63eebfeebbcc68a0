// The request page's parameter grid as an author meets it: its cells follow the changes of their
// parameters, an undo keeps the current row, and Escape takes back what a cell's edit wrote.
#include <gtest/gtest.h>
#include <QtCore/qnamespace.h>

#include "dialogs/services/MessagePages.h"
#include "document/KelEdiXDoc.h"
#include "page_fixture.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"

using namespace svctest;

namespace {

constexpr int kShortName = 0, kLongName = 1, kParamType = 3, kPduPosition = 6;

int paramKind(const char* text) { return orvadb::enumByName("ParamType")->byText(text)->value; }

// The document's Undo and Redo over the fixture's database: a document lends its commands to
// the fixture's manager for its lifetime and takes its own back before it goes.
struct Document {
    CKelEdiXDoc doc;
    DbManager* own = doc.getDbManager();
    explicit Document(DbManager& manager) {
        doc.m_bAutoDelete = FALSE;
        doc.setDbManager(&manager);
    }
    ~Document() {
        doc.destroyView();
        doc.setDbManager(own);
    }
};

struct RequestGrid : Pages {
    OmxRequestPtr request;
    CRequestDialog* page = nullptr;
    void SetUp() override {
        Pages::SetUp();
        request = base->appendRequests();
        request->setShortName(u"RQ");
        uint32_t byte = 0;
        for (const char16_t* n : {u"A", u"B", u"C"}) {
            OmxParamPtr p = request->appendParams(73);
            p->setShortName(n);
            p->setBytePosition(byte++);
        }
        db()->commit(true);
        page = show<CRequestDialog>(request.object(), base.object());
        ASSERT_TRUE(page);
    }
    void TearDown() override {
        request = OmxRequestPtr();
        Pages::TearDown();
    }
    // The page the pane shows now (a reload may build it anew).
    CEditListControl& grid() {
        page = dynamic_cast<CRequestDialog*>(pane()->getCurrentDialog());
        EXPECT_TRUE(page);
        return page->grid();
    }
    int rowOf(ODBObject* param) {
        for (int r = 0; r < grid().GetItemCount(); ++r)
            if (grid().getRowObject(r).get() == param) return r;
        return -1;
    }
    std::string cell(ODBObject* param, int column) { return u8(grid().GetItemText(rowOf(param), column)); }
    // The cell becomes current and Enter opens its editor, which gets the focus.
    CWnd* openCell(ODBObject* param, int column) {
        grid().SetFocus();
        EXPECT_TRUE(grid().selectCellOf(param, column));
        kelmot::test::pressKey(&grid(), Qt::Key_Return);
        EXPECT_TRUE(grid().isEditing());
        return CWnd::GetFocus();
    }
    void typeOver(CWnd* editor, const char* text) {
        if (auto* edit = dynamic_cast<CEdit*>(editor)) edit->SetSel(0, -1);
        kelmot::test::typeText(editor, text);
    }
};

}  // namespace

// A kind chosen for a parameter, a byte position changed in the panel: the grid's cells show it
// at once, on the same rows.
TEST_F(RequestGrid, CellsFollowTheChangesOfTheirParameters) {
    grid().SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(request->getParamsCount(), 4u);
    ODBObjectPtr added(request->getParams(3).object());
    ASSERT_GE(rowOf(added.get()), 0);
    ASSERT_TRUE(orvadb::setKindValue(added.get(), "Param", paramKind("CODED-CONST")));
    db()->commit(true);
    EXPECT_EQ(cell(added.get(), kParamType), "CODED-CONST");

    OmxParamPtr b = request->getParams(1);
    const std::string before = cell(b.object(), kPduPosition);
    EXPECT_NE(before.find("[1]"), std::string::npos) << before;
    b->setBytePosition(3);
    db()->commit(true);
    const std::string after = cell(b.object(), kPduPosition);
    EXPECT_NE(after.find("[3]"), std::string::npos) << after;
    EXPECT_EQ(rowOf(b.object()), 1);
}

// The Edit menu's Undo and Redo, with the request chosen in the Data Navigator: the page stays,
// its grid shows the step's values, and the current cell stays on its parameter where it still
// has a row.
TEST_F(RequestGrid, AnUndoKeepsTheCurrentRow) {
    ASSERT_TRUE(go(base.object()));
    kelmot::test::pump(5);
    HTREEITEM item = frame->items->itemOfObject(request.object());
    ASSERT_NE(item, nullptr);
    frame->items->GetTreeCtrl().Select(item, TVGN_CARET);
    kelmot::test::pump(5);
    Document document(manager);
    OmxParamPtr c = request->getParams(2);
    grid().SetFocus();
    ASSERT_TRUE(grid().selectCellOf(c.object(), kLongName));
    request->getParams(0)->setShortName(u"A2");
    db()->commit(true);

    document.doc.OnEditUndo();
    kelmot::test::pump(5);
    ASSERT_TRUE(dynamic_cast<CRequestDialog*>(pane()->getCurrentDialog())) << "the request's page is shown";
    EXPECT_EQ(cell(request->getParams(0).object(), kShortName), "A");
    EXPECT_EQ(grid().getRowObject(grid().getCurrentRow()).get(), c.object());
    EXPECT_EQ(grid().getCurrentColumn(), kLongName);
    document.doc.OnEditRedo();
    kelmot::test::pump(5);
    ASSERT_TRUE(dynamic_cast<CRequestDialog*>(pane()->getCurrentDialog()));
    EXPECT_EQ(cell(request->getParams(0).object(), kShortName), "A2");
    EXPECT_EQ(grid().getRowObject(grid().getCurrentRow()).get(), c.object());
    EXPECT_EQ(grid().getCurrentColumn(), kLongName);

    // The current parameter taken back with its step: its row goes, the current row is one that
    // is left (or none), the others stay.
    ODBObjectPtr added(request->appendParams(73).object());
    db()->commit(true);
    kelmot::test::pump(5);
    ASSERT_TRUE(grid().selectCellOf(added.get(), kShortName));
    document.doc.OnEditUndo();
    kelmot::test::pump(5);
    ASSERT_TRUE(dynamic_cast<CRequestDialog*>(pane()->getCurrentDialog()));
    EXPECT_EQ(rowOf(added.get()), -1);
    EXPECT_EQ(grid().GetItemCount(), 3);
    EXPECT_LT(grid().getCurrentRow(), 3);
}

// Escape puts back what the cell held when its edit began, in the model too, and leaves no undo
// step and nothing to redo, also where the first keystroke made the cell's element; Enter
// commits as before.
TEST_F(RequestGrid, EscapeTakesBackWhatTheEditWrote) {
    Document document(manager);
    OmxParamPtr b = request->getParams(1);
    const uint32_t steps = undoCount();
    ASSERT_EQ(db()->getRedoCount(), 0u);

    CWnd* editor = openCell(b.object(), kShortName);
    ASSERT_TRUE(editor);
    typeOver(editor, "Renamed");
    EXPECT_EQ(u8(CString(b->getShortName().c_str())), "Renamed");   // written on every key
    kelmot::test::pressKey(editor, Qt::Key_Escape);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_EQ(u8(CString(b->getShortName().c_str())), "B");
    EXPECT_EQ(cell(b.object(), kShortName), "B");
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(db()->getRedoCount(), 0u);
    document.doc.OnEditRedo();
    EXPECT_EQ(u8(CString(b->getShortName().c_str())), "B") << "Redo brings back no cancelled text";

    ASSERT_FALSE(b->getLongName());
    editor = openCell(b.object(), kLongName);
    typeOver(editor, "Long");
    ASSERT_TRUE(b->getLongName());
    kelmot::test::pressKey(editor, Qt::Key_Escape);
    EXPECT_FALSE(b->getLongName()) << "the LONG-NAME the edit made is gone again";
    EXPECT_EQ(cell(b.object(), kLongName), "");
    EXPECT_EQ(undoCount(), steps);
    document.doc.OnEditRedo();
    EXPECT_FALSE(b->getLongName());

    editor = openCell(b.object(), kShortName);
    typeOver(editor, "Kept");
    kelmot::test::pressKey(editor, Qt::Key_Return);
    EXPECT_FALSE(grid().isEditing());
    kelmot::test::pump(5);
    EXPECT_EQ(u8(CString(b->getShortName().c_str())), "Kept");
    EXPECT_EQ(cell(b.object(), kShortName), "Kept");
    EXPECT_EQ(undoCount(), steps + 1);
}
