// Numbers typed into the cells of the flash grids: a digit that would carry the number beyond
// what the cell holds is refused, and the cell says why, so that a value that does not fit is
// never cut short without a word.
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QWidget>

#include "dialogs/flash/ConfigItemPanels.h"
#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/DatablockDialog.h"
#include "flash_fixture.h"
#include "panels/DatablockPanels.h"
#include "panels/FlashDataPanels.h"

using namespace flashtest;

struct NumberCells : FlashPageFixture {
    OmxDatablockPtr datablock;
    OmxSegmentPtr segment;
    OmxConfigRecordPtr record;
    OmxSystemItemPtr item;
    OmxOptionItemPtr option;
    OmxTargetAddrOffsetPtr offset;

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
        option = record->appendOptionItems();
        option->setShortName(u"OI");
        option->setBytePosition(3);
        offset = datablock->getOrCreateTargetAddrOffset();
        orvadb::setKindValue(offset.object(), "TargetAddrOffset", 2);
        offset->setNegativeOffset(u"07");
        db()->commit(true);
    }
    void TearDown() override {
        offset = OmxTargetAddrOffsetPtr();
        option = OmxOptionItemPtr();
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
    CEditListControl* optionItemGrid() {
        setTabPage(u"ConfigRecord", 0);
        setTabPage(u"OptionItems", 0);
        auto* page = open<CConfigRecordDialog>(366, record.object());
        auto* panel = page ? dynamic_cast<COptionItemsDialog*>(page->m_optionItemsFrame.getSubDialog()) : nullptr;
        return panel ? &panel->m_grid : nullptr;
    }
    CEdit* negativeOffsetField() {
        auto* page = open<CDatablockDialog>(112, datablock.object());
        auto* panel = page ? dynamic_cast<CTargetAddrOffsetDialog*>(page->m_offsetFrame.getSubDialog()) : nullptr;
        return panel ? &panel->m_negative : nullptr;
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

// Enter after a refused digit keeps the cell open and says again why, with what it keeps; the
// next Enter stores what the cell shows. A number typed again after the refusal is taken at once.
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
            if (!typedAgain) {
                ASSERT_TRUE(grid->isEditing()) << "the first Enter says why";
                ASSERT_TRUE(AfxGetEditBalloonTip(editor->m_hWnd, title, text));
                EXPECT_NE(text.Find(u"The field keeps 1844674407."), -1) << u8(text);
                kelmot::test::pressKey(editor, Qt::Key_Return);
            }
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

// Every road by which a number field refuses input tells why where the author looks when the
// input ends: a cell's Tab or Enter keeps it open once to say why and what it keeps (the next
// takes that), a page's field says so as the focus leaves it; what is stored is what it showed.
TEST_F(NumberCells, EveryRefusalIsSaidWhenTheInputEndsAndWhatIsStoredIsWhatWasShown) {
    const std::string decimalOnly = "Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent.";
    const std::string tooLarge = "The number does not fit into 32 bits: the largest is 4294967295.";
    enum How { Typed, Pasted };
    const struct Road {
        const char* what;
        std::function<CEditListControl*()> grid;   // null: the page's field
        int column;
        How how;
        const char* input;
        int endKey;
        std::string said;
        const char* shown;
        std::function<std::string()> stored;
    } roads[] = {
        {"option item BytePosition, x-1 and Tab", [this] { return optionItemGrid(); }, 4, Typed, "x-1", Qt::Key_Tab,
         decimalOnly + "\nThe field keeps 1.", "1", [this] { return std::to_string(option->getBytePosition()); }},
        {"option item BytePosition, x-1 pasted and Enter", [this] { return optionItemGrid(); }, 4, Pasted, "x-1",
         Qt::Key_Return, decimalOnly + "\nThe field keeps 1.", "1", [this] { return std::to_string(option->getBytePosition()); }},
        {"system item BytePosition, 2^64 and Tab", [this] { return systemItemGrid(); }, 4, Typed, "18446744073709551616",
         Qt::Key_Tab, tooLarge + "\nThe field keeps 1844674407.", "1844674407",
         [this] { return std::to_string(item->getBytePosition()); }},
        {"segment UncompressedSize, a minus alone and Enter", [this] { return segmentGrid(); }, 6, Typed, "-", Qt::Key_Return,
         "The text is no whole number.\nThe field keeps 0.", "0",
         [this] { return std::to_string(segment->getUncompressedSize()->getContent()); }},
        {"NegativeOffset, 10^16 and Tab", nullptr, 0, Typed, "10000000000000000", Qt::Key_Tab,
         tooLarge + "\nThe field keeps 1000000000.", "1000000000", [this] { return u8(offset->getNegativeOffset()); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        CEditListControl* grid = road.grid ? road.grid() : nullptr;
        CEdit* field = nullptr;
        if (grid) {
            ASSERT_TRUE(placeCell(*grid, 0, road.column));
            grid->SetFocus();
            kelmot::test::pressKey(grid, Qt::Key_Return);
            ASSERT_TRUE(grid->isEditing());
            field = dynamic_cast<CEdit*>(grid->getColumnData(road.column)->editor);
        } else {
            field = negativeOffsetField();
            ASSERT_TRUE(field && field->IsWindowVisible());
            kelmot::test::click(field, 4, 4);
        }
        ASSERT_TRUE(field);
        ASSERT_EQ(CWnd::GetFocus(), field);
        field->SetSel(0, -1);
        if (road.how == Pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(road.input));
            kelmot::test::pressKey(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            kelmot::test::typeText(field, road.input);
        }
        kelmot::test::pressKey(field, road.endKey);
        CString title, said, shown;
        ASSERT_TRUE(AfxGetEditBalloonTip(field->m_hWnd, title, said)) << "the input ended in silence";
        EXPECT_EQ(u8(title), "Invalid input");
        EXPECT_EQ(u8(said), road.said);
        if (grid) {
            EXPECT_TRUE(grid->isEditing()) << "the cell stays open once to say why";
            kelmot::test::pressKey(field, road.endKey);
            if (road.endKey == Qt::Key_Tab)
                EXPECT_NE(grid->getCurrentColumn(), road.column) << "Tab goes on to the next cell";
            else
                EXPECT_FALSE(grid->isEditing());
            EXPECT_EQ(u8(grid->GetItemText(0, road.column)), road.shown);
        } else {
            EXPECT_NE(CWnd::GetFocus(), field) << "the focus moved on";
            field->GetWindowText(shown);
            EXPECT_EQ(u8(shown), road.shown);
        }
        db()->commit(true);
        const std::string stored = road.stored();
        if (grid) EXPECT_EQ(stored, road.shown);
        else EXPECT_EQ(stored, "3B9ACA00") << "1000000000 as hexBinary digits";
        close();
    }
}
