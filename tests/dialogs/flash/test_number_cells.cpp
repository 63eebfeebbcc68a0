// Numbers typed into the cells of the flash grids: a digit that would carry the number beyond
// what the cell holds is refused, and the cell says why, so that a value that does not fit is
// never cut short without a word.
#include <QScreen>
#include <QWidget>

#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/DatablockDialog.h"
#include "flash_fixture.h"
#include "panels/DatablockPanels.h"

using namespace flashtest;

struct NumberCells : FlashPageFixture {
    OmxDatablockPtr datablock;
    OmxSegmentPtr segment;
    OmxConfigRecordPtr record;
    OmxSystemItemPtr item;

    void SetUp() override {
        FlashPageFixture::SetUp();
        makeEcuMem();
        datablock = ecuMem->getMem()->appendDatablocks();
        datablock->setShortName(u"DB");
        segment = datablock->appendSegments();
        segment->setShortName(u"SEG");
        segment->getOrCreateUncompressedSize()->setContent(5);
        record = root()->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords();
        record->setShortName(u"CR");
        item = record->appendSystemItems();
        item->setShortName(u"SI");
        item->setBytePosition(3);
        db()->commit(true);
    }
    void TearDown() override {
        segment = OmxSegmentPtr();
        datablock = OmxDatablockPtr();
        item = OmxSystemItemPtr();
        record = OmxConfigRecordPtr();
        FlashPageFixture::TearDown();
    }
    CEditListControl* segmentGrid() {
        auto* page = open<CDatablockDialog>(112, datablock.object());
        auto* segments = page ? dynamic_cast<CSegmentDialog*>(page->m_segmentFrame.getSubDialog()) : nullptr;
        return segments ? &segments->m_list : nullptr;
    }
    CEditListControl* systemItemGrid() {
        setTabPage(u"ConfigRecord", 1);
        auto* page = open<CConfigRecordDialog>(366, record.object());
        auto* panel = page ? dynamic_cast<CSystemItemDialog*>(page->m_systemItemsFrame.getSubDialog()) : nullptr;
        return panel ? &panel->m_grid : nullptr;
    }
};

TEST_F(NumberCells, ADigitBeyondWhatTheCellHoldsIsRefusedWithItsReason) {
    const struct {
        const char* cell;
        std::function<CEditListControl*()> grid;
        int column;
        std::function<int64_t()> stored;
        const char16_t* largest;
    } cells[] = {
        {"UncompressedSize of a segment", [this] { return segmentGrid(); }, 6,
         [this] { return int64_t(segment->getUncompressedSize()->getContent()); }, u"2147483647"},
        {"BytePosition of a system item", [this] { return systemItemGrid(); }, 4,
         [this] { return int64_t(item->getBytePosition()); }, u"4294967295"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        CEditListControl* grid = c.grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(placeCell(*grid, 0, c.column));
        grid->startCellEdit();
        ASSERT_TRUE(grid->isEditing());
        auto* editor = dynamic_cast<CEdit*>(grid->getColumnData(c.column)->editor);
        ASSERT_NE(editor, nullptr);
        editor->SetFocus();
        editor->SetSel(0, -1);
        kelmot::test::typeText(editor, "18446744073709551616");   // 2^64
        CString shown, title, text;
        editor->GetWindowText(shown);
        EXPECT_EQ(shown, u"1844674407");
        ASSERT_TRUE(AfxGetEditBalloonTip(editor->m_hWnd, title, text)) << "the refusal says nothing";
        EXPECT_EQ(title, u"Invalid input");
        EXPECT_NE(text.Find(u"does not fit"), -1) << u8(text);
        EXPECT_NE(text.Find(c.largest), -1) << u8(text);
        // A digit that fits is taken, and the reason goes with it.
        kelmot::test::pressKey(editor, Qt::Key_Backspace);
        EXPECT_FALSE(AfxGetEditBalloonTip(editor->m_hWnd, title, text));
        grid->endEdit(true);
        // What the cell showed is what it stored.
        EXPECT_EQ(c.stored(), 184467440);
        close();
    }
}

// The refusal said why the digit was not taken: Enter stores what the cell shows, as a field of
// a page keeps what it shows, and a number typed again after the refusal is taken.
TEST_F(NumberCells, EnterAfterARefusedDigitStoresWhatTheCellShows) {
    const struct {
        const char* cell;
        std::function<CEditListControl*()> grid;
        int column;
        std::function<int64_t()> stored;
    } cells[] = {
        {"UncompressedSize of a segment", [this] { return segmentGrid(); }, 6,
         [this] { return int64_t(segment->getUncompressedSize()->getContent()); }},
        {"BytePosition of a system item", [this] { return systemItemGrid(); }, 4,
         [this] { return int64_t(item->getBytePosition()); }},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        for (bool typedAgain : {false, true}) {
            SCOPED_TRACE(typedAgain);
            CEditListControl* grid = c.grid();
            ASSERT_NE(grid, nullptr);
            ASSERT_TRUE(placeCell(*grid, 0, c.column));
            grid->SetFocus();
            kelmot::test::pressKey(grid, Qt::Key_Return);
            ASSERT_TRUE(grid->isEditing());
            CWnd* editor = grid->getColumnData(c.column)->editor;
            ASSERT_EQ(CWnd::GetFocus(), editor);
            kelmot::test::typeText(editor, "18446744073709551616");   // 2^64
            CString title, text;
            ASSERT_TRUE(AfxGetEditBalloonTip(editor->m_hWnd, title, text));
            if (typedAgain) {
                static_cast<CEdit*>(editor)->SetSel(0, -1);
                kelmot::test::typeText(editor, "42");
            }
            kelmot::test::pressKey(editor, Qt::Key_Return);
            EXPECT_FALSE(grid->isEditing());
            db()->commit(true);
            EXPECT_EQ(c.stored(), typedAgain ? 42 : 1844674407);
            EXPECT_EQ(u8(grid->GetItemText(0, c.column)), std::to_string(c.stored()));
            close();
        }
    }
}

// The grid's last number column stands at the screen's right edge: its balloon stays on screen.
TEST_F(NumberCells, TheRefusalOfACellAtTheScreensEdgeStaysOnScreen) {
    CEditListControl* grid = segmentGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(placeCell(*grid, 0, 6));
    grid->SetFocus();
    kelmot::test::pressKey(grid, Qt::Key_Return);
    ASSERT_TRUE(grid->isEditing());
    CWnd* editor = grid->getColumnData(6)->editor;
    QWidget* field = editor->GetQWidget();
    ASSERT_TRUE(field && field->screen());
    const QRect area = field->screen()->availableGeometry();
    // The window moved so that the field ends at the screen's right edge.
    QWidget* window = field->window();
    window->move(window->pos() + QPoint(area.right() - field->mapToGlobal(QPoint(field->width() - 1, 0)).x(), 0));
    kelmot::test::pump();
    kelmot::test::typeText(editor, "99999999999");
    QWidget* balloon = nullptr;
    for (QWidget* w : field->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible()) balloon = w;
    ASSERT_NE(balloon, nullptr) << "no balloon";
    EXPECT_TRUE(area.contains(balloon->frameGeometry()))
        << balloon->frameGeometry().x() << "," << balloon->frameGeometry().y() << " " << balloon->frameGeometry().width()
        << " wide, screen " << area.width() << "x" << area.height();
    kelmot::test::pressKey(editor, Qt::Key_Escape);
    close();
}
