// The compare tool's window: the two sides next to each other, line beside line, the differing
// lines marked, both views scrolling together.
#pragma once

#include <QMainWindow>
#include <vector>

#include "platform/vistrup/CompareSides.h"

class QAction;
class QLabel;
class QPlainTextEdit;

namespace vistrup {

class CompareWindow : public QMainWindow {
    Q_OBJECT

public:
    // How a row of the two views differs.
    enum class Row { Equal, Changed, Removed, Added };

    CompareWindow(const Side& left, const Side& right, QWidget* parent = nullptr);

    QPlainTextEdit* leftView() const { return m_left; }
    QPlainTextEdit* rightView() const { return m_right; }
    const std::vector<Row>& rows() const { return m_rows; }
    // The blocks of differing rows.
    int differenceCount() const { return m_differences; }
    QString summary() const;

    // The difference shown (0-based, -1 before the first), moved by F8 and Shift+F8 or the
    // toolbar; both views put its first row at the caret.
    int currentDifference() const { return m_current; }
    void nextDifference();
    void previousDifference();
    QAction* nextAction() const { return m_next; }
    QAction* previousAction() const { return m_previous; }

private:
    void fill(const Side& left, const Side& right);
    void mark(QPlainTextEdit* view, bool leftSide);
    void showDifference(int index);

    QPlainTextEdit* m_left = nullptr;
    QPlainTextEdit* m_right = nullptr;
    QLabel* m_summary = nullptr;
    std::vector<Row> m_rows;
    // Per row whether that side holds a line there (a filler row keeps the other side's in step).
    std::vector<bool> m_leftHas, m_rightHas;
    int m_differences = 0;
    // The first row of each difference.
    std::vector<int> m_starts;
    int m_current = -1;
    QAction *m_next = nullptr, *m_previous = nullptr;
};

}  // namespace vistrup
