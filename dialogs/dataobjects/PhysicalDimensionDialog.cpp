/*
 * Edits the seven exponents of a physical dimension and shows them as a fraction of unit symbols
 * beside a label. initPage lays out and binds the exponent fields, while DoDataExchange attaches
 * the four controls of the preview. Start-up, resizing and object changes all lead to
 * updateDimensionPreview, which reads the exponents, has dimensionFraction turn them into two
 * texts and leaves the placing to layoutFraction. The fraction is positioned by hand from the
 * label's place on the screen, so the label must be attached and aligned first.
 */
#include "dialogs/dataobjects/PhysicalDimensionDialog.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "dialogs/dataobjects/TableUnitLayout.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CPhysicalDimensionDialog, CElementPage)

BEGIN_MESSAGE_MAP(CPhysicalDimensionDialog, CElementPage)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace dimensionpreview {

// The order is mass, length, time, temperature, current, luminous intensity, molar amount.
// updateDimensionPreview fills its array in the same order, so the two must be changed together.
const char16_t* const kSymbols[7] = {u"kg", u"m", u"s", u"K", u"A", u"cd", u"mol"};

// The separator is written only if text already holds a term, and an exponent of 1 is left out: kg
// with 1, then m with 2, gives "kg  *  m^2". The exponent is a magnitude; the sign has already
// chosen the numerator or the denominator.
void appendTerm(CString& text, const char16_t* symbol, uint32_t exponent) {
    CString term;
    if (exponent == 1)
        term.Format(text.IsEmpty() ? u"%s" : u"  *  %s", symbol);
    else
        term.Format(text.IsEmpty() ? u"%s^%u" : u"  *  %s^%u", symbol, exponent);
    text += term;
}

// Width and height of text in the control's font, in pixels.
CSize textSize(CWnd& control, const CString& text) {
    QWidget* widget = control.GetQWidget();
    // A control without a widget is measured in the default font, so a size comes back either way.
    const QFontMetrics metrics = widget ? QFontMetrics(widget->font()) : QFontMetrics(QFont());
    const QString s = QString::fromUtf16(text.GetString(), text.GetLength());
    return CSize(metrics.horizontalAdvance(s), metrics.height());
}

CString windowText(CWnd& control) {
    CString text;
    control.GetWindowText(text);
    return text;
}

// The smallest count of c whose width in control exceeds limit; no more than limit + 1 of them,
// which a character of a pixel's width reaches (one the font measures 0 px wide never would).
CString repeatBeyond(CWnd& control, char16_t c, int limit) {
    CString text;
    // With a limit of 10 and characters 4 wide, the text grows through 4 and 8 to 12 pixels and
    // stops at three characters. A limit of 0 gives one character, a negative limit none, because
    // the empty text is already wider.
    const int most = std::max(limit, 0) + 1;
    while (text.GetLength() < most && textSize(control, text).cx <= limit) text += c;
    return text;
}

}  // namespace dimensionpreview

// Positive exponents go to the numerator, negative ones to the denominator, and zeros to neither.
// Mass 1, length 1 and time -2 give "kg  *  m" over "s^2".
DimensionFraction dimensionFraction(const int32_t (&exponents)[7]) {
    DimensionFraction out;
    for (int i = 0; i < 7; ++i) {
        const int32_t e = exponents[i];
        if (e > 0) dimensionpreview::appendTerm(out.numerator, dimensionpreview::kSymbols[i], static_cast<uint32_t>(e));
        // The sign is turned in 64 bits because the smallest int32_t, -2147483648, has no positive
        // counterpart in 32 bits; its magnitude does fit uint32_t.
        if (e < 0)
            dimensionpreview::appendTerm(out.denominator, dimensionpreview::kSymbols[i],
                                         static_cast<uint32_t>(-static_cast<int64_t>(e)));
    }
    // With negative exponents alone, such as time -1, the fraction reads 1 over s. If all are zero
    // both texts stay empty, and the preview is blank.
    if (out.numerator.IsEmpty() && !out.denominator.IsEmpty()) out.numerator = u"1";
    return out;
}

CPhysicalDimensionDialog::CPhysicalDimensionDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_PhysicalDimension, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/650B587EE764624ABE8EA94C623F0F68.html") {
    linkTableUnitResources();
    linkPanelResources();
}

// Attaches the label and the three parts of the fraction. The handlers below test the label's
// window to learn whether this has happened yet.
void CPhysicalDimensionDialog::DoDataExchange(CDataExchange* dx) {
    CElementPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DIM_LABEL, m_label);
    DDX_Control(dx, IDC_DIM_NUMERATOR, m_numerator);
    DDX_Control(dx, IDC_DIM_LINE, m_line);
    DDX_Control(dx, IDC_DIM_DENOMINATOR, m_denominator);
}

void CPhysicalDimensionDialog::initPage() {
    addNamingFrameAcross(layout, *this, IDC_DOP_NAMING_FRAME);
    layout.AddItem(IDC_DIM_EXPONENTS, IDC_DOP_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_DIM_EXPONENTS, IDC_DOP_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DIM_EXPONENTS, IDC_DOP_NAMING_FRAME, AlignKind::WidthOf, -13);
    // Three columns of 52 high boxes: length, mass, time; temperature, current, luminous
    // intensity; molar amount.
    struct Box {
        // Kind 1, the third value, starts a new column to the right of ref, level with its top.
        unsigned group, edit, ref;
        int kind;   // 0: first of its column, 3: below ref
    };
    // Each box refers to the exponents frame or to a box listed above it. Temperature hangs on
    // length and molar amount on temperature, which puts the tops of the three columns on one
    // line.
    static const Box boxes[] = {
        {IDC_DIM_LENGTH_GROUP, IDC_DIM_LENGTH, IDC_DIM_EXPONENTS, 0},
        {IDC_DIM_MASS_GROUP, IDC_DIM_MASS, IDC_DIM_LENGTH_GROUP, 3},
        {IDC_DIM_TIME_GROUP, IDC_DIM_TIME, IDC_DIM_MASS_GROUP, 3},
        {IDC_DIM_TEMPERATURE_GROUP, IDC_DIM_TEMPERATURE, IDC_DIM_LENGTH_GROUP, 1},
        {IDC_DIM_CURRENT_GROUP, IDC_DIM_CURRENT, IDC_DIM_TEMPERATURE_GROUP, 3},
        {IDC_DIM_LUMINOUS_GROUP, IDC_DIM_LUMINOUS, IDC_DIM_CURRENT_GROUP, 3},
        {IDC_DIM_MOLAR_GROUP, IDC_DIM_MOLAR, IDC_DIM_TEMPERATURE_GROUP, 1},
    };
    for (const Box& b : boxes) {
        if (b.kind == 0) {
            layout.AddItem(b.group, b.ref, AlignKind::LeftAtLeft, 8);
            layout.AddItem(b.group, b.ref, AlignKind::TopAtTop, 20);
        } else if (b.kind == 1) {
            layout.AddItem(b.group, b.ref, AlignKind::LeftAtRight, 8);
            layout.AddItem(b.group, b.ref, AlignKind::TopAtTop, 0);
        } else {
            // A lower box takes left edge and width from the one above, so a whole column follows
            // its first box.
            layout.AddItem(b.group, b.ref, AlignKind::LeftAtLeft, 0);
            layout.AddItem(b.group, b.ref, AlignKind::TopAtBottom, 8);
            layout.AddItem(b.group, b.ref, AlignKind::WidthOf, 0);
        }
        layout.AddItem(b.group, 0, AlignKind::HeightFixed, 0, 52);
        addFieldInGroup(layout, b.edit, b.group);
    }
    // The frame ends 8 below the time box, which closes a full column of three. From the frame's
    // top that is 20, three boxes of 52 with two gaps of 8, and 8 more: 200 pixels. A fourth box
    // in a column would need this rule moved to it.
    layout.AddItem(IDC_DIM_EXPONENTS, IDC_DIM_TIME_GROUP, AlignKind::BottomAtBottom, 8);
    // The label stands right of the middle column, and the whole fraction takes its position from
    // it, so changing these two rules moves the preview too.
    layout.AddItem(IDC_DIM_LABEL, IDC_DIM_CURRENT_GROUP, AlignKind::LeftAtRight, 64);
    layout.AddItem(IDC_DIM_LABEL, IDC_DIM_CURRENT, AlignKind::TopAtBottom, 12);

    // The fields are subclassed first and bound further down, once the element has been cast to
    // its type.
    m_mass.SubclassDlgItem(IDC_DIM_MASS, this);
    m_length.SubclassDlgItem(IDC_DIM_LENGTH, this);
    m_time.SubclassDlgItem(IDC_DIM_TIME, this);
    m_current.SubclassDlgItem(IDC_DIM_CURRENT, this);
    m_temperature.SubclassDlgItem(IDC_DIM_TEMPERATURE, this);
    m_molar.SubclassDlgItem(IDC_DIM_MOLAR, this);
    m_luminous.SubclassDlgItem(IDC_DIM_LUMINOUS, this);
    auto* panel = new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false);
    hostPanel(m_nameFrame, IDC_DOP_NAMING_FRAME, panel, IDD_SNLNDESC_SUBDLG);
    OmxPhysicalDimension* d = omxCast<OmxPhysicalDimension>(m_element.get());
    m_mass.bindTyped(d, nullptr, m_readOnly);
    m_length.bindTyped(d, nullptr, m_readOnly);
    m_time.bindTyped(d, nullptr, m_readOnly);
    m_current.bindTyped(d, nullptr, m_readOnly);
    m_temperature.bindTyped(d, nullptr, m_readOnly);
    m_molar.bindTyped(d, nullptr, m_readOnly);
    m_luminous.bindTyped(d, nullptr, m_readOnly);
}

BOOL CPhysicalDimensionDialog::OnInitDialog() {
    CElementPage::OnInitDialog();
    // The fraction stands beside the label: after the alignment.
    updateDimensionPreview();
    return TRUE;
}

// The base class goes first, so that the fraction is placed by the label's new position. WM_SIZE
// can arrive while the dialog is still being created, before the label has a window, hence the
// test.
void CPhysicalDimensionDialog::OnSize(UINT type, int cx, int cy) {
    CElementPage::OnSize(type, cx, cy);
    if (m_label.GetSafeHwnd()) updateDimensionPreview();
}

// Whichever object changed, the exponents are all read again; before the label is attached there
// is nothing to update.
void CPhysicalDimensionDialog::onObjectChanged(ODBObject*) {
    if (m_label.GetSafeHwnd()) updateDimensionPreview();
}

void CPhysicalDimensionDialog::updateDimensionPreview() {
    OmxPhysicalDimensionPtr d(m_element.get());
    // If the element is no physical dimension the exponents stay zero, which gives an empty
    // preview.
    int32_t exponents[7] = {};
    if (d) {
        const int32_t values[7] = {d->getMassExp(),        d->getLengthExp(),
                                   d->getTimeExp(),        d->getTemperatureExp(),
                                   d->getCurrentExp(),     d->getLuminousIntensityExp(),
                                   d->getMolarAmountExp()};
        std::copy(std::begin(values), std::end(values), exponents);
    }
    const DimensionFraction fraction = dimensionFraction(exponents);
    const bool noDenominator = fraction.denominator.IsEmpty();
    m_denominator.ShowWindow(noDenominator ? SW_HIDE : SW_SHOW);
    m_line.ShowWindow(noDenominator ? SW_HIDE : SW_SHOW);
    // Both texts must be set before layoutFraction, which reads them back from the controls to
    // measure them. Setting them afresh also drops the blanks that an earlier layout put in front.
    m_numerator.SetWindowText(fraction.numerator);
    m_denominator.SetWindowText(fraction.denominator);
    layoutFraction(noDenominator);
    Invalidate();
}

void CPhysicalDimensionDialog::layoutFraction(bool noDenominator) {
    using namespace dimensionpreview;
    CRect label;
    m_label.GetWindowRect(&label);
    // The rectangles are worked out in screen coordinates, as GetWindowRect gives them, while
    // MoveWindow on a child control expects those of the page.
    auto place = [this](CWnd& control, CRect screen) {
        ScreenToClient(&screen);
        control.MoveWindow(&screen, TRUE);
    };
    const CString numText = windowText(m_numerator);
    const CSize num = textSize(m_numerator, numText);
    if (noDenominator) {
        m_denominator.ShowWindow(SW_HIDE);
        m_line.ShowWindow(SW_HIDE);
        // Without a denominator the numerator stands alone, raised by half its height. For a label
        // with right 200 and top 100 and a text of 30 by 16, the rectangle runs from 200, 92 to
        // 245, 121.
        place(m_numerator, CRect(label.right, label.top - num.cy / 2, label.right + 15 + num.cx, label.top + 5 + num.cy));
        return;
    }
    m_denominator.ShowWindow(SW_SHOW);
    m_line.ShowWindow(SW_SHOW);
    const CString denText = windowText(m_denominator);
    const CSize den = textSize(m_denominator, denText);
    const int width = std::max(num.cx, den.cx);
    // The dashes are made longer than the wider text so that the line fills its rectangle, which
    // is just width pixels wide. For a width of 30 and dashes of 4, eight make 32, and one more is
    // added.
    const CString line = repeatBeyond(m_line, u'-', width) + u"-";
    m_line.SetWindowText(line);
    const CSize lineSize = textSize(m_line, line);
    const CRect lineRect(label.right + 5, label.top, label.right + 5 + width, label.top + lineSize.cy - 3);

    // The narrower text gets the blanks that centre it under or over the wider.
    CString paddedNum = numText, paddedDen = denText;
    // Half the difference in width is filled with blanks. With texts 60 and 20 wide and blanks of
    // 4, the gap is 30 - 10 = 20; five blanks only equal it, so six are used. The result can
    // therefore sit up to one blank right of the centre. Equal widths need no blanks.
    if (den.cx > num.cx)
        paddedNum = repeatBeyond(m_numerator, u' ', den.cx / 2 - num.cx / 2) + numText;
    else if (num.cx > den.cx)
        paddedDen = repeatBeyond(m_denominator, u' ', num.cx / 2 - den.cx / 2) + denText;
    if (paddedNum != numText) m_numerator.SetWindowText(paddedNum);
    if (paddedDen != denText) m_denominator.SetWindowText(paddedDen);

    // Both texts share this left edge, as the centring is already in their blanks; their
    // rectangles are measured with the padded text.
    const int left = lineRect.left + 2;
    // Each text takes the line's rectangle shifted by its own height, less 2 pixels to bring it
    // closer. With all heights 16 and the line from 100 to 113, the numerator runs from 86 to 99
    // and the denominator from 114 to 127.
    const CRect numRect(left, lineRect.top + 2 - num.cy, left + textSize(m_numerator, paddedNum).cx + 5,
                        lineRect.bottom + 2 - num.cy);
    const CRect denRect(left, lineRect.top - 2 + den.cy, left + textSize(m_denominator, paddedDen).cx + 5,
                        lineRect.bottom - 2 + den.cy);
    place(m_line, lineRect);
    place(m_numerator, numRect);
    place(m_denominator, denRect);
}
