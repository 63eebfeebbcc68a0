/*
 * Lays two texts out as equally many rows and shows them in two read-only views that can be
 * stepped through. The constructor calls fill, which diffs the sides, pads the shorter part of a
 * block with filler rows and has mark colour both views. Row i is text block i in both views and
 * entry i of m_rows, m_leftHas and m_rightHas, and m_starts holds such row numbers; scrolling,
 * marking and stepping rest on that. The toolbar actions go through showDifference, which sets the
 * current difference.
 */
#include "platform/vistrup/CompareWindow.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>

#include "platform/vistrup/LineDiff.h"

namespace vistrup {

namespace {

QPlainTextEdit* makeView(QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    // Without wrapping a row takes one visual line in both views, so equal scroll values show
    // equal rows.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Keyboard selection brings a text cursor into the read-only view, so the caret set by
    // showDifference can be seen.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return view;
}

// Each bar follows the other; equal values stop the echo.
void couple(QScrollBar* a, QScrollBar* b) {
    QObject::connect(a, &QScrollBar::valueChanged, b, [b](int v) { if (b->value() != v) b->setValue(v); });
    QObject::connect(b, &QScrollBar::valueChanged, a, [a](int v) { if (a->value() != v) a->setValue(v); });
}

}  // namespace

CompareWindow::CompareWindow(const Side& left, const Side& right, QWidget* parent) : QMainWindow(parent) {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    auto* leftName = new QLabel(QString::fromStdString(left.name), central);
    auto* rightName = new QLabel(QString::fromStdString(right.name), central);
    leftName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rightName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_left = makeView(central);
    m_right = makeView(central);
    grid->addWidget(leftName, 0, 0);
    grid->addWidget(rightName, 0, 1);
    grid->addWidget(m_left, 1, 0);
    grid->addWidget(m_right, 1, 1);
    setCentralWidget(central);
    m_summary = new QLabel(this);
    statusBar()->addWidget(m_summary, 1);
    // Comes before summary and showDifference, which read the count of differences made here.
    fill(left, right);
    couple(m_left->verticalScrollBar(), m_right->verticalScrollBar());
    couple(m_left->horizontalScrollBar(), m_right->horizontalScrollBar());
    m_summary->setText(summary());

    QToolBar* bar = addToolBar(QStringLiteral("Differences"));
    bar->setMovable(false);
    m_previous = bar->addAction(QStringLiteral("Previous difference"), this, &CompareWindow::previousDifference);
    m_previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m_next = bar->addAction(QStringLiteral("Next difference"), this, &CompareWindow::nextDifference);
    m_next->setShortcut(QKeySequence(Qt::Key_F8));
    for (QAction* action : {m_previous, m_next}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), action->shortcut().toString(QKeySequence::NativeText)));
    }
    // The window has nothing to confirm: Escape closes it as it would a dialog.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close, Qt::WindowShortcut);
    // Needs both actions to exist. It sets them for the start and returns before it touches the
    // views or the summary, so the total stays in the status bar.
    showDifference(-1);
    // One arg call takes both names, so a %2 inside the first is not replaced by the second.
    setWindowTitle(QStringLiteral("Vistrup - %1 : %2").arg(leftName->text(), rightName->text()));
    resize(1200, 800);
}

QString CompareWindow::summary() const {
    if (m_differences == 0) return QStringLiteral("The two are equal.");
    return m_differences == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(m_differences);
}

void CompareWindow::fill(const Side& left, const Side& right) {
    // Views into the two texts; the rows copy them into strings of their own, so nothing points
    // there after fill.
    const std::vector<std::string_view> a = splitLines(left.text), b = splitLines(right.text);
    const std::vector<Edit> script = diffLines(a, b);
    QStringList leftLines, rightLines;
    auto row = [&](Row kind, const std::string_view* l, const std::string_view* r) {
        m_rows.push_back(kind);
        m_leftHas.push_back(l != nullptr);
        m_rightHas.push_back(r != nullptr);
        leftLines << (l ? QString::fromUtf8(l->data(), qsizetype(l->size())) : QString());
        rightLines << (r ? QString::fromUtf8(r->data(), qsizetype(r->size())) : QString());
    };
    for (size_t k = 0; k < script.size();) {
        if (script[k].kind == EditKind::Equal) {
            row(Row::Equal, &a[script[k].left], &b[script[k].right]);
            ++k;
            continue;
        }
        // A block of removed and added lines: paired while both have one, the rest against filler.
        std::vector<size_t> removed, added;
        for (; k < script.size() && script[k].kind != EditKind::Equal; ++k)
            (script[k].kind == EditKind::Delete ? removed : added).push_back(k);
        ++m_differences;
        // Taken before the block's rows are added, so it is the number of its first row.
        m_starts.push_back(int(m_rows.size()));
        // Three removed lines and one added line give the rows Changed, Removed, Removed, the last
        // two with filler on the right.
        for (size_t i = 0; i < std::max(removed.size(), added.size()); ++i) {
            const std::string_view* l = i < removed.size() ? &a[script[removed[i]].left] : nullptr;
            const std::string_view* r = i < added.size() ? &b[script[added[i]].right] : nullptr;
            row(l && r ? Row::Changed : l ? Row::Removed : Row::Added, l, r);
        }
    }
    m_left->setPlainText(leftLines.join(QLatin1Char('\n')));
    m_right->setPlainText(rightLines.join(QLatin1Char('\n')));
    mark(m_left, true);
    mark(m_right, false);
}

// From the start at -1 this goes to 0; at the last difference it does nothing.
void CompareWindow::nextDifference() {
    if (m_current + 1 < m_differences) showDifference(m_current + 1);
}

void CompareWindow::previousDifference() {
    if (m_current > 0) showDifference(m_current - 1);
}

// index runs from -1 to m_differences - 1. With no differences, -1 turns both actions off, since 0
// < 0 and -1 > 0 both fail.
void CompareWindow::showDifference(int index) {
    m_current = index;
    m_next->setEnabled(index + 1 < m_differences);
    m_previous->setEnabled(index > 0);
    if (index < 0) return;
    for (QPlainTextEdit* view : {m_left, m_right}) {
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(m_starts[size_t(index)])));
        view->centerCursor();
    }
    m_summary->setText(QStringLiteral("Difference %1 of %2").arg(index + 1).arg(m_differences));
}

void CompareWindow::mark(QPlainTextEdit* view, bool leftSide) {
    const QColor changed(255, 241, 168), removed(255, 204, 204), added(204, 240, 204), filler(226, 226, 226);
    QList<QTextEdit::ExtraSelection> marks;
    QTextBlock block = view->document()->firstBlock();
    for (size_t i = 0; i < m_rows.size() && block.isValid(); ++i, block = block.next()) {
        if (m_rows[i] == Row::Equal) continue;
        const bool has = leftSide ? m_leftHas[i] : m_rightHas[i];
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        // Colours the row across the whole view although the cursor selects no text; an empty
        // filler line has no text to colour.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        // Filler is tested first: a removed row has no line on the right and an added one none on
        // the left, so those two colours show only on their own side.
        mark.format.setBackground(!has ? filler : m_rows[i] == Row::Changed ? changed : leftSide ? removed : added);
        marks << mark;
    }
    view->setExtraSelections(marks);
}

}  // namespace vistrup
