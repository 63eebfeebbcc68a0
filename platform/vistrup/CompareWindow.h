// The compare tool's window: the two sides next to each other, line beside line, the differing
// lines marked, both views scrolling together.
#pragma once

#include <QMainWindow>
#include <vector>

#include "platform/vistrup/CompareSides.h"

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

private:
    void fill(const Side& left, const Side& right);
    void mark(QPlainTextEdit* view, bool leftSide);

    QPlainTextEdit* m_left = nullptr;
    QPlainTextEdit* m_right = nullptr;
    QLabel* m_summary = nullptr;
    std::vector<Row> m_rows;
    // Per row whether that side holds a line there (a filler row keeps the other side's in step).
    std::vector<bool> m_leftHas, m_rightHas;
    int m_differences = 0;
};

}  // namespace vistrup
