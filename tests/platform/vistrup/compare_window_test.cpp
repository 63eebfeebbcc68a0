// The compare tool's window: the two sides line beside line, the differing rows marked on both
// sides, a filler row where one side has no line, and both views scrolled as one.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "platform/vistrup/CompareWindow.h"

namespace {

using Row = vistrup::CompareWindow::Row;

QStringList linesOf(const QPlainTextEdit* view) { return view->toPlainText().split(QLatin1Char('\n')); }

// The test program's main makes no application: the first test that needs one makes it.
std::unique_ptr<QApplication> applicationIfNone() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name};
    return QApplication::instance() ? nullptr : std::make_unique<QApplication>(argc, argv);
}

// The rows of a view that carry a mark.
std::vector<int> markedRows(const QPlainTextEdit* view) {
    std::vector<int> rows;
    for (const auto& mark : view->extraSelections()) rows.push_back(mark.cursor.blockNumber());
    return rows;
}

TEST(CompareWindow, SidesStandLineBesideLineWithTheirDifferencesMarkedAndScrollTogether) {
    const std::unique_ptr<QApplication> app = applicationIfNone();
    std::string left = "<A>\n  <SHORT-NAME>HardReset</SHORT-NAME>\n  <GONE/>\n</A>\n", right = "<A>\n  <SHORT-NAME>SoftReset</SHORT-NAME>\n</A>\n";
    for (int i = 0; i < 300; ++i) left += "<X>" + std::to_string(i) + "</X>\n", right += "<X>" + std::to_string(i) + "</X>\n";
    right += "<NEW/>\n";
    vistrup::CompareWindow window({"left.qyd", left}, {"right.qyd", right});
    window.resize(800, 400);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(window.differenceCount(), 2);
    EXPECT_EQ(window.summary(), "2 differences");
    const QStringList l = linesOf(window.leftView()), r = linesOf(window.rightView());
    ASSERT_EQ(l.size(), r.size());
    EXPECT_EQ(l[1], "  <SHORT-NAME>HardReset</SHORT-NAME>");
    EXPECT_EQ(r[1], "  <SHORT-NAME>SoftReset</SHORT-NAME>");
    EXPECT_EQ(l[2], "  <GONE/>");
    EXPECT_EQ(r[2], "");   // filler beside the removed line
    EXPECT_EQ(l[3], "</A>");
    EXPECT_EQ(r[3], "</A>");
    EXPECT_EQ(r.back(), "<NEW/>");
    EXPECT_EQ(l.back(), "");
    const int last = int(l.size()) - 1;
    EXPECT_EQ(window.rows()[1], Row::Changed);
    EXPECT_EQ(window.rows()[2], Row::Removed);
    EXPECT_EQ(window.rows()[size_t(last)], Row::Added);
    EXPECT_EQ(markedRows(window.leftView()), (std::vector<int>{1, 2, last}));
    EXPECT_EQ(markedRows(window.rightView()), (std::vector<int>{1, 2, last}));
    EXPECT_TRUE(window.leftView()->isReadOnly());
    EXPECT_TRUE(window.rightView()->isReadOnly());

    window.leftView()->verticalScrollBar()->setValue(120);
    EXPECT_EQ(window.rightView()->verticalScrollBar()->value(), 120);
    window.rightView()->verticalScrollBar()->setValue(40);
    EXPECT_EQ(window.leftView()->verticalScrollBar()->value(), 40);

    vistrup::CompareWindow same({"a", "<A/>\n"}, {"b", "<A/>\n"});
    EXPECT_EQ(same.differenceCount(), 0);
    EXPECT_EQ(same.summary(), "The two are equal.");
    EXPECT_TRUE(markedRows(same.leftView()).empty());
}

// F8 and Shift+F8 where the caret is, or the toolbar, walk the differences; Escape closes.
TEST(CompareWindow, KeysAndButtonsWalkTheDifferencesAndEscapeCloses) {
    const std::unique_ptr<QApplication> app = applicationIfNone();
    std::string left, right;
    for (int i = 0; i < 200; ++i) {
        left += "<X>" + std::to_string(i) + "</X>\n";
        right += (i == 10 || i == 100 || i == 101 || i == 190 ? "<Y>" : "<X>") + std::to_string(i) + "</X>\n";
    }
    vistrup::CompareWindow window({"l", left}, {"r", right});
    window.resize(800, 300);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(window.differenceCount(), 3);
    window.rightView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window.currentDifference(), -1);
    EXPECT_FALSE(window.previousAction()->isEnabled());

    auto caretRows = [&] {
        return std::make_pair(window.leftView()->textCursor().blockNumber(), window.rightView()->textCursor().blockNumber());
    };
    const int startRows[] = {10, 100, 190};
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(window.rightView(), Qt::Key_F8);
        EXPECT_EQ(window.currentDifference(), step);
        EXPECT_EQ(caretRows(), std::make_pair(startRows[step], startRows[step]));
    }
    EXPECT_FALSE(window.nextAction()->isEnabled());
    QTest::keyClick(window.rightView(), Qt::Key_F8);   // past the last it stays
    EXPECT_EQ(window.currentDifference(), 2);
    // The shown row is in view on both sides.
    const QRect caret = window.leftView()->cursorRect();
    EXPECT_TRUE(window.leftView()->viewport()->rect().contains(caret.center()));
    EXPECT_EQ(window.rightView()->verticalScrollBar()->value(), window.leftView()->verticalScrollBar()->value());
    QTest::keyClick(window.leftView(), Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(window.currentDifference(), 1);
    window.previousAction()->trigger();
    EXPECT_EQ(window.currentDifference(), 0);
    EXPECT_EQ(caretRows(), std::make_pair(10, 10));
    EXPECT_FALSE(window.previousAction()->isEnabled());
    window.nextAction()->trigger();
    EXPECT_EQ(window.currentDifference(), 1);

    QTest::keyClick(window.leftView(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
