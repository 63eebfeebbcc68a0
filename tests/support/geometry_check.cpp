#include "tests/support/geometry_check.h"

#include <QtWidgets>

#include "platform/mfc/afxwin.h"
#include "tests/support/kelmot_test_support.h"

namespace kelmot::test {
namespace {

QString shownText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

// The width the control's text needs beside what the control draws around it; 0: no text to fit.
int neededWidth(QWidget* w) {
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title().isEmpty() ? 0 : fm.horizontalAdvance(shownText(box->title())) + 8;
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->text().isEmpty() ? 0
                                       : fm.horizontalAdvance(shownText(check->text())) +
                                             style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                                             style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return radio->text().isEmpty() ? 0
                                       : fm.horizontalAdvance(shownText(radio->text())) +
                                             style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                                             style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return 0;
        // A button with an icon lays out the icon, the text and its padding as its size hint says.
        if (!button->icon().isNull()) return button->sizeHint().width();
        return fm.horizontalAdvance(shownText(button->text())) + 4;
    }
    return 0;
}

// A label that wraps needs the lines its words take; one that does not, its text's width.
bool labelCut(QLabel* label) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()) return false;
    const QFontMetrics fm(label->font());
    const QString text = shownText(label->text());
    const int width = label->contentsRect().width();
    if (!label->wordWrap()) return fm.horizontalAdvance(text) > width + 1;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > width + 1) return true;
    const QRect needed = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return needed.height() > label->contentsRect().height() + 1;
}

// A field's value, a reference's target among them, shows whole while the author is not typing in it.
bool shownValueCut(QLineEdit* edit) {
    if (edit->hasFocus() || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) return false;
    const QMargins margins = edit->textMargins();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // The field keeps 2 px clear at either side of its text.
    const int room = contents.width() - margins.left() - margins.right() - 4;
    return QFontMetrics(edit->font()).horizontalAdvance(edit->text()) > room;
}

// A drop-down's chosen entry shows whole in the field beside its arrow.
bool shownChoiceCut(QComboBox* combo) {
    const QString text = combo->currentText();
    if (text.isEmpty() || (combo->isEditable() && combo->lineEdit() && combo->lineEdit()->hasFocus())) return false;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return QFontMetrics(combo->font()).horizontalAdvance(text) > field.width() - 2;
}

// Each tab of a strip shows whole: its text uncut, and none left beyond the strip's end or behind
// the scroll arrows a strip too narrow for its tabs shows.
void cutTabs(const std::string& strip, QTabBar* bar, std::vector<std::string>& faults) {
    int right = bar->width();
    for (auto* arrow : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (arrow->isVisible()) right = std::min(right, arrow->x());
    const QFontMetrics fm(bar->font());
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    int needed = 0;
    for (int i = 0; i < bar->count(); ++i) needed += fm.horizontalAdvance(shownText(bar->tabText(i))) + padding;
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        const std::string tab = strip + ": tab \"" + shownText(bar->tabText(i)).toStdString() + "\"";
        if (r.left() < 0 || r.right() >= right)
            faults.push_back(tab + " does not show: the tabs need " + std::to_string(needed) + " px of " + std::to_string(bar->width()));
        else if (const int text = fm.horizontalAdvance(shownText(bar->tabText(i))) + padding; r.width() < text)
            faults.push_back(tab + ": text needs " + std::to_string(text) + " px of " + std::to_string(r.width()));
    }
}

std::string describe(CWnd* wnd) {
    CString text;
    wnd->GetWindowText(text);
    return "id " + std::to_string(wnd->GetDlgCtrlID()) + " \"" + utf8(text) + "\"";
}

// Controls whose children are their own parts, not controls a page placed.
bool hasOwnParts(QWidget* w) {
    return qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QLineEdit*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QTabWidget*>(w);
}

// Siblings that cover one another; a group box and a tab control hold the controls over them by
// design, and a label frame is where a host puts a panel.
bool drawsOver(QWidget* w) {
    return !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QTabBar*>(w) &&
           !qobject_cast<QTabWidget*>(w);
}

// The first row below a titled frame's top line as it is drawn: the bare frame painted alone,
// its right end (the title sits at the left) scanned down to the line and past it.
int belowTopLine(QGroupBox* box) {
    QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    box->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int x = std::max(0, box->width() - 4);
    int y = 0;
    while (y < image.height() && qAlpha(image.pixel(x, y)) == 0) ++y;
    // A line is at most a few pixels thick; a style may fill the inside too.
    for (const int line = y; y < image.height() && y < line + 3 && qAlpha(image.pixel(x, y)) != 0;) ++y;
    return y;
}

// Within a titled frame's lines: below its title and its top line, a pixel in from its other sides.
CRect insideLines(CWnd* box, const CRect& rc) {
    auto* group = qobject_cast<QGroupBox*>(box->GetQWidget());
    const int title = QFontMetrics(box->GetQWidget()->font()).height() - 1;
    const int top = std::max(title, group ? belowTopLine(group) : 0);
    return CRect(rc.left + 1, rc.top + top, rc.right - 1, rc.bottom - 1);
}

void overlaps(CWnd* parent, std::vector<std::string>& faults) {
    std::vector<std::pair<CWnd*, CRect>> shown, boxes;
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        QWidget* w = child->GetQWidget();
        CRect rc;
        child->GetWindowRect(&rc);
        if (!child->IsWindowVisible() || !w || rc.Width() <= 0 || rc.Height() <= 0) continue;
        if (drawsOver(w)) shown.emplace_back(child, rc);
        else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty()) boxes.emplace_back(child, rc);
    }
    // Titled group boxes frame their controls: two that cross, neither holding the other, mix them.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            CRect both, outer;
            const CRect &a = boxes[i].second, &b = boxes[j].second;
            outer.UnionRect(&a, &b);
            if (both.IntersectRect(&a, &b) && both.Width() > 1 && both.Height() > 1 && outer != a && outer != b)
                faults.push_back(describe(boxes[i].first) + ": group overlaps " + describe(boxes[j].first) + " (" +
                                 std::to_string(both.Width()) + "x" + std::to_string(both.Height()) + ")");
            // One held by the other lies below the holder's title and inside its lines.
            for (const auto& [holder, held] : {std::pair{boxes[i], boxes[j]}, std::pair{boxes[j], boxes[i]}}) {
                const CRect& h = holder.second;
                const CRect inside = insideLines(holder.first, h);
                CRect within;
                within.IntersectRect(&held.second, &inside);
                if (outer == h && a != b && within != held.second)
                    faults.push_back(describe(held.first) + ": crosses the lines of " + describe(holder.first));
            }
        }
    // A sibling control either sits inside a titled frame's lines or clear of them.
    for (const auto& [box, rc] : boxes) {
        const CRect inside = insideLines(box, rc);
        for (const auto& [control, cr] : shown) {
            CRect both, within;
            within.IntersectRect(&cr, &inside);
            if (both.IntersectRect(&cr, &rc) && both.Width() > 1 && both.Height() > 1 && within != cr && both != rc)
                faults.push_back(describe(control) + ": crosses the lines of " + describe(box) + " (" +
                                 std::to_string(cr.left - inside.left) + "," + std::to_string(cr.top - inside.top) + " " +
                                 std::to_string(cr.Width()) + "x" + std::to_string(cr.Height()) + " in " +
                                 std::to_string(inside.Width()) + "x" + std::to_string(inside.Height()) + ")");
        }
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            CRect both;
            // A pixel of shared border is how Windows templates butt controls together.
            if (both.IntersectRect(&shown[i].second, &shown[j].second) && both.Width() > 1 && both.Height() > 1)
                faults.push_back(describe(shown[i].first) + ": overlaps " + describe(shown[j].first) + " (" +
                                 std::to_string(both.Width()) + "x" + std::to_string(both.Height()) + ")");
        }
}

// A list's or grid's column titles, each whole in its section, and with cells its rows' texts
// (drawn 3 px in from either side of the cell).
void cutHeaderTitles(CWnd* list, QWidget* w, bool cells, std::vector<std::string>& faults) {
    QHeaderView* header = nullptr;
    if (auto* tree = qobject_cast<QTreeView*>(w)) header = tree->header();
    else if (auto* table = qobject_cast<QTableView*>(w)) header = table->horizontalHeader();
    if (!header || header->isHidden() || !header->model()) return;
    const QFontMetrics fm(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A header shown above the items names at least one column.
    bool shownSections = false, titled = false;
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section) && header->sectionSize(section) > 0) {
            shownSections = true;
            titled = titled || !header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        }
    if (shownSections && !titled) faults.push_back(describe(list) + ": a header without titles");
    for (int section = 0; section < header->count(); ++section) {
        // A column of width 0 is one the list hides.
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
        const QString title = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        const int needed = title.isEmpty() ? 0 : fm.horizontalAdvance(title) + margins;
        if (needed > header->sectionSize(section))
            faults.push_back(describe(list) + ": column \"" + title.toStdString() + "\" needs " + std::to_string(needed) +
                             " px of " + std::to_string(header->sectionSize(section)));
        if (!cells) continue;
        auto* view = qobject_cast<QAbstractItemView*>(w);
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        const QFontMetrics cellMetrics(w->font());
        for (int row = 0; model && row < std::min(model->rowCount(), 200); ++row) {
            const QModelIndex index = model->index(row, section);
            const QString text = index.data(Qt::DisplayRole).toString();
            int width = cellMetrics.horizontalAdvance(text) + 6;
            // A cell's icon sits before its text.
            if (const QVariant icon = index.data(Qt::DecorationRole); icon.isValid() && !icon.isNull())
                width += view->iconSize().width() + 4;
            if (!text.isEmpty() && width > header->sectionSize(section)) {
                faults.push_back(describe(list) + ": \"" + text.toStdString() + "\" in column \"" + title.toStdString() +
                                 "\" needs " + std::to_string(width) + " px of " + std::to_string(header->sectionSize(section)));
                break;
            }
        }
    }
}

// A titled frame that hosts a panel with a titled frame of the same title shows the title twice.
void sameTitleInside(CWnd* box, const QString& title, CWnd* parent, std::vector<std::string>& faults) {
    for (CWnd* inner = parent->GetWindow(GW_CHILD); inner; inner = inner->GetWindow(GW_HWNDNEXT)) {
        QWidget* w = inner->GetQWidget();
        if (!inner->IsWindowVisible() || !w) continue;
        if (auto* g = qobject_cast<QGroupBox*>(w); g && shownText(g->title()) == title)
            faults.push_back(describe(box) + ": title shown again by " + describe(inner));
        if (!hasOwnParts(w)) sameTitleInside(box, title, inner, faults);
    }
}

// The controls a titled frame holds, at any depth (a panel it hosts counts by its controls), each
// inside the frame's lines: one drawn over a line crosses the frame.
void crossesFrame(CWnd* box, const CRect& inside, CWnd* parent, std::vector<std::string>& faults) {
    for (CWnd* inner = parent->GetWindow(GW_CHILD); inner; inner = inner->GetWindow(GW_HWNDNEXT)) {
        QWidget* w = inner->GetQWidget();
        CRect ir;
        inner->GetWindowRect(&ir);
        if (!inner->IsWindowVisible() || !w || ir.Width() <= 0 || ir.Height() <= 0) continue;
        const bool panel = !hasOwnParts(w) && inner->GetWindow(GW_CHILD) && !qobject_cast<QGroupBox*>(w) &&
                           !qobject_cast<QAbstractButton*>(w);
        if (panel) {
            crossesFrame(box, inside, inner, faults);
            continue;
        }
        CRect both;
        both.IntersectRect(&ir, &inside);
        if (both != ir)
            faults.push_back(describe(inner) + ": crosses the lines of " + describe(box) + " (" + std::to_string(ir.left - inside.left) +
                             "," + std::to_string(ir.top - inside.top) + " " + std::to_string(ir.Width()) + "x" +
                             std::to_string(ir.Height()) + " in " + std::to_string(inside.Width()) + "x" +
                             std::to_string(inside.Height()) + ")");
    }
}

void walk(CWnd* parent, bool cells, std::vector<std::string>& faults) {
    overlaps(parent, faults);
    CRect client;
    parent->GetClientRect(&client);
    parent->ClientToScreen(&client);
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!child->IsWindowVisible()) continue;
        QWidget* w = child->GetQWidget();
        CRect rc;
        child->GetWindowRect(&rc);
        if (!w || rc.Width() <= 0 || rc.Height() <= 0) continue;
        if (rc.left < client.left - 1 || rc.top < client.top - 1 || rc.right > client.right + 1 ||
            rc.bottom > client.bottom + 1) {
            faults.push_back(describe(child) + ": sticks out of " + describe(parent) + " (" + std::to_string(rc.left - client.left) +
                             "," + std::to_string(rc.top - client.top) + " " + std::to_string(rc.Width()) + "x" +
                             std::to_string(rc.Height()) + " in " + std::to_string(client.Width()) + "x" +
                             std::to_string(client.Height()) + ")");
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (labelCut(label)) faults.push_back(describe(child) + ": text cut at " + std::to_string(rc.Width()) + "x" +
                                                  std::to_string(rc.Height()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && shownValueCut(edit)) {
            faults.push_back(describe(child) + ": value cut at " + std::to_string(rc.Width()) + " px");
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && shownChoiceCut(combo)) {
            faults.push_back(describe(child) + ": \"" + combo->currentText().toStdString() + "\" cut at " +
                             std::to_string(rc.Width()) + " px");
        } else if (const int needed = neededWidth(w); needed > rc.Width()) {
            faults.push_back(describe(child) + ": text needs " + std::to_string(needed) + " px of " +
                             std::to_string(rc.Width()));
        }
        if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty()) {
            crossesFrame(child, insideLines(child, rc), child, faults);
            sameTitleInside(child, shownText(box->title()), child, faults);
        }
        cutHeaderTitles(child, w, cells, faults);
        if (auto* bar = qobject_cast<QTabBar*>(w)) cutTabs(describe(child), bar, faults);
        if (!hasOwnParts(w)) walk(child, cells, faults);
    }
}

}  // namespace

std::vector<std::string> cutControls(CWnd* window, bool cells) {
    std::vector<std::string> faults;
    if (!window || !window->GetSafeHwnd()) return faults;
    QCoreApplication::processEvents();
    walk(window, cells, faults);
    return faults;
}

}  // namespace kelmot::test
