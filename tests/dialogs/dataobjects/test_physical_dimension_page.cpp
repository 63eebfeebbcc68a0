// The physical dimension page: the fraction its preview writes from the seven exponents, the
// exponent fields (empty, "0", a lone "-"), the fraction's layout with and without a
// denominator, the centring of the narrower text, and the real dimensions.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QWidget>

#include "dialogs/dataobjects/PhysicalDimensionDialog.h"
#include "unit_pages_fixture.h"

namespace dimensiontest {

using unitpagetest::u8;
using unitpagetest::UnitPagesFixture;

// Reads a control's window text as UTF-8, so edits and statics alike compare with plain string
// literals.
std::string text(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return u8(t);
}

// Measures in the control's own font, because the line, numerator and denominator may each carry a
// different one. The advance counts trailing blanks too, which the padding checks rely on.
int widthIn(CWnd& control, const CString& s) {
    return QFontMetrics(control.GetQWidget()->font()).horizontalAdvance(QString::fromUtf16(s.GetString(), s.GetLength()));
}

// A string of blanks only, or an empty one, counts whole. That keeps `substr(leadingBlanks(s))`
// valid: it gives "" there, where npos as a start would throw.
size_t leadingBlanks(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '); }


// Positive exponents go to the numerator, negative ones to the denominator without their sign, and
// zeros are left out. An exponent of 1 gets no "^", and "1" fills the numerator only when there is
// a denominator to stand over.
TEST(DimensionFraction, TermsInMassLengthTimeOrder) {
    struct Case {
        int32_t kg, m, s, K, A, cd, mol;
        const char* numerator;
        const char* denominator;
    };
    // Values follow the field order kg, m, s, K, A, cd, mol. For example 1, 2, -3, 0, -1 reads kg,
    // m^2 above and s^3, A below.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "", ""},
        {0, 0, -1, 0, 0, 0, 0, "1", "s"},
        {0, 1, -2, 0, 0, 0, 0, "m", "s^2"},
        {1, 2, -3, 0, -1, 0, 0, "kg  *  m^2", "s^3  *  A"},
        {0, 0, 0, 1, 0, 2, 0, "K  *  cd^2", ""},
        {-1, 1, 0, 0, 0, 0, -1, "m", "kg  *  mol"},
        {0, 0, 0, 0, 0, 0, 12, "mol^12", ""},
    };
    for (const Case& c : cases) {
        // dimensionFraction knows the exponents by position alone, so this order must match the
        // order of the struct's fields.
        const int32_t exponents[7] = {c.kg, c.m, c.s, c.K, c.A, c.cd, c.mol};
        const DimensionFraction f = dimensionFraction(exponents);
        EXPECT_EQ(u8(f.numerator), c.numerator) << c.numerator << " / " << c.denominator;
        EXPECT_EQ(u8(f.denominator), c.denominator) << c.numerator << " / " << c.denominator;
    }
}

// Drives one page through successive edits, each step starting from the exponents the last one
// left. Typed text reaches the model and the preview at once: the checks after the first edits run
// before any commit.
TEST_F(UnitPagesFixture, PhysicalDimensionPageFollowsItsExponents) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxPhysicalDimensionPtr time = unitSpec->findPhysicalDimensions(u"time");
    ASSERT_TRUE(time);
    auto* page = show<CPhysicalDimensionDialog>(time.object(), base);
    ASSERT_TRUE(page);
    EXPECT_EQ(text(page->m_time), "1");
    EXPECT_EQ(text(page->m_mass), "");
    EXPECT_EQ(text(page->m_numerator), "s");
    EXPECT_FALSE(page->m_line.IsWindowVisible());
    EXPECT_FALSE(page->m_denominator.IsWindowVisible());
    // Without a denominator the numerator stands right of the label, half a line above its top.
    CRect label, numerator;
    page->m_label.GetWindowRect(&label);
    page->m_numerator.GetWindowRect(&numerator);
    EXPECT_EQ(numerator.left, label.right);
    // The numerator's field is 15 pixels wider than its text: an "s" of 7 pixels gives a field of
    // 22.
    EXPECT_EQ(numerator.right, label.right + 15 + widthIn(page->m_numerator, u"s"));
    kelmot::test::captureWindow(page, "physical_dimension_page_time.png");

    // Empty removes the exponent, "0" keeps it, a lone "-" stores 0.
    page->m_time.SetWindowText(u"");
    // The time exponent was the only one, so without it the numerator is empty too and not "1".
    EXPECT_FALSE(time->hasTimeExp());
    EXPECT_EQ(text(page->m_numerator), "");
    page->m_time.SetWindowText(u"0");
    EXPECT_TRUE(time->hasTimeExp());
    EXPECT_EQ(time->getTimeExp(), 0);
    // A lone "-" is what the field holds after the first key of "-3", so it has to count as a
    // value and not as a removal.
    page->m_length.SetWindowText(u"-");
    EXPECT_TRUE(time->hasLengthExp());
    EXPECT_EQ(time->getLengthExp(), 0);

    // A two-term fraction: line and denominator shown, the line just wider than both texts.
    page->m_mass.SetWindowText(u"1");
    page->m_length.SetWindowText(u"2");
    page->m_time.SetWindowText(u"-3");
    page->m_current.SetWindowText(u"-1");
    db()->commit(true);
    EXPECT_TRUE(page->m_line.IsWindowVisible());
    EXPECT_TRUE(page->m_denominator.IsWindowVisible());
    // Kept with their padding, because the rebuild check further down compares the full texts.
    const std::string num = text(page->m_numerator), den = text(page->m_denominator);
    EXPECT_EQ(num.substr(leadingBlanks(num)), "kg  *  m^2");
    EXPECT_EQ(den.substr(leadingBlanks(den)), "s^3  *  A");
    // Measured from the bare texts, so the padding under test does not enter its own expected
    // value.
    const int numWidth = widthIn(page->m_numerator, u"kg  *  m^2"), denWidth = widthIn(page->m_denominator, u"s^3  *  A");
    const int wider = std::max(numWidth, denWidth);
    CString line;
    page->m_line.GetWindowText(line);
    // One dash fewer is still wider than the wider text, two fewer is not. With a text of 60
    // pixels and dashes of 4, 16 dashes (64) pass and 15 (60) do not, so the line has 17.
    EXPECT_GT(widthIn(page->m_line, line.Left(line.GetLength() - 1)), wider);
    EXPECT_LE(widthIn(page->m_line, line.Left(line.GetLength() - 2)), wider);
    // The narrower text gets the fewest blanks wider than half the difference; the other none.
    const bool numNarrower = numWidth < denWidth;
    CStatic& narrow = numNarrower ? page->m_numerator : page->m_denominator;
    const size_t blanks = leadingBlanks(numNarrower ? num : den);
    EXPECT_EQ(leadingBlanks(numNarrower ? den : num), 0u);
    // Each width is halved before subtracting, which can differ by a pixel from half the
    // difference: 60 and 41 give 30 - 20 = 10, not 19 / 2 = 9. With blanks of 4 pixels that takes
    // 3 of them, 12 being the first width above 10.
    const int limit = std::max(numWidth, denWidth) / 2 - std::min(numWidth, denWidth) / 2;
    EXPECT_GE(blanks, 1u);
    EXPECT_GT(widthIn(narrow, CString(std::u16string(blanks, u' ').c_str())), limit);
    EXPECT_LE(widthIn(narrow, CString(std::u16string(blanks - 1, u' ').c_str())), limit);
    kelmot::test::captureWindow(page, "physical_dimension_page_fraction.png");

    // A change elsewhere rebuilds the preview to the same texts.
    unit(u"second")->setDisplayName(u"sec");
    db()->commit(true);
    EXPECT_EQ(text(page->m_numerator), num);
    EXPECT_EQ(text(page->m_denominator), den);

    // Emptied first, so that the list holds just the topic this WM_HELP asks for.
    topics.clear();
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/650B587EE764624ABE8EA94C623F0F68.html"});
}

// Texts of equal width are not padded: the first pair of one-term texts of equal width in the
// page's font.
TEST_F(UnitPagesFixture, PhysicalDimensionEqualWidthsGetNoBlanks) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    // A new dimension has no exponents yet, so the two fields written below make up the whole
    // fraction.
    OmxPhysicalDimensionPtr dim = unitSpec->appendPhysicalDimensions();
    dim->setShortName(u"probe");
    db()->commit(true);
    auto* page = show<CPhysicalDimensionDialog>(dim.object(), base);
    ASSERT_TRUE(page);
    // `edits` and `symbols` share one index: entry i of the one types the exponent whose symbol is
    // entry i of the other.
    CEdit* edits[7] = {&page->m_mass, &page->m_length, &page->m_time, &page->m_temperature,
                       &page->m_current, &page->m_luminous, &page->m_molar};
    const char16_t* symbols[7] = {u"kg", u"m", u"s", u"K", u"A", u"cd", u"mol"};
    for (int up = 0; up < 7; ++up)
        for (int down = 0; down < 7; ++down) {
            // A single exponent cannot stand on both sides, so a symbol is not paired with itself.
            if (up == down || widthIn(page->m_numerator, symbols[up]) != widthIn(page->m_denominator, symbols[down]))
                continue;
            edits[up]->SetWindowText(u"1");
            edits[down]->SetWindowText(u"-1");
            // Compared without stripping blanks, so even one blank of padding fails.
            EXPECT_EQ(text(page->m_numerator), u8(CString(symbols[up])));
            EXPECT_EQ(text(page->m_denominator), u8(CString(symbols[down])));
            // Stops at the first pair: its exponents stay set and would add their terms to the
            // next fraction.
            return;
        }
    GTEST_SKIP() << "no two symbols of equal width in this font";
}

TEST_F(UnitPagesFixture, PhysicalDimensionOfAComparamSubset) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxComparamSubsetPtr dwcan = subsetNamed(u"ISO_11898_2_DWCAN");
    ASSERT_TRUE(dwcan);
    ODBObject* subset = dwcan.object();
    OmxUnitSpecPtr units = dwcan->getUnitSpec();
    // The subset may have no unit spec; the empty pointer then ends the test at the assertion.
    OmxPhysicalDimensionPtr time = units ? units->findPhysicalDimensions(u"TIME") : OmxPhysicalDimensionPtr();
    ASSERT_TRUE(time);
    // The block is raised just while the page is being shown; the page must come up with read-only
    // fields and still write its preview.
    blockEdits = true;
    auto* page = show<CPhysicalDimensionDialog>(time.object(), subset);
    blockEdits = false;
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->m_time.GetStyle() & ES_READONLY);
    EXPECT_EQ(text(page->m_numerator), "s");
    manager.setEditBlocked(false);
}

// A font in which the line's dash and the blank measure no width (their advance spent by the
// letter spacing): the fraction is laid out all the same, with a bounded line.
TEST_F(UnitPagesFixture, PhysicalDimensionFractionInAFontOfZeroWidthCharacters) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxPhysicalDimensionPtr dim = unitSpec->appendPhysicalDimensions();
    dim->setShortName(u"flat");
    db()->commit(true);
    auto* page = show<CPhysicalDimensionDialog>(dim.object(), base);
    ASSERT_TRUE(page);
    // The fonts change before any exponent is typed, since the fraction is measured in them.
    for (CStatic* control : {&page->m_line, &page->m_numerator, &page->m_denominator}) {
        QFont font = control->GetQWidget()->font();
        const QFontMetricsF metrics(font);
        // Spacing is added to the advance of each character, so the wider of dash and blank ends
        // at zero and the other at or below it. Advances of 4.5 and 3.2 become 0 and -1.3.
        font.setLetterSpacing(QFont::AbsoluteSpacing,
                              -std::max(metrics.horizontalAdvance(QLatin1Char('-')), metrics.horizontalAdvance(QLatin1Char(' '))));
        control->GetQWidget()->setFont(font);
    }
    // Makes sure the spacing took effect. As no number of dashes can then outgrow the texts, a
    // line lengthened until it is wide enough would never be finished without a bound.
    ASSERT_LE(widthIn(page->m_line, u"----"), 0);
    page->m_mass.SetWindowText(u"1");
    page->m_time.SetWindowText(u"-2");
    page->m_current.SetWindowText(u"-1");
    const std::string num = text(page->m_numerator), den = text(page->m_denominator), line = text(page->m_line);
    EXPECT_EQ(num.substr(leadingBlanks(num)), "kg");
    EXPECT_EQ(den.substr(leadingBlanks(den)), "s^2  *  A");
    // Just the dashes are checked, not their number, as no width determines it here.
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_not_of('-'), std::string::npos);
    EXPECT_TRUE(page->m_line.IsWindowVisible());
}

}  // namespace dimensiontest
