// The compu-method panel and the panels of its categories.
#include <fstream>

#include "element_panel_helpers.h"
#include "hub/OutputView.h"
#include "list_panel_fixture.h"
#include "panels/CompuCodeDialog.h"
#include "panels/CompuMethodDialog.h"
#include "panels/CompuScalePanels.h"
#include "panels/LimitDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/geometry_check.h"

using namespace panelstest;

namespace {

// The member dop keeps the DOP of the latest makeMethod call, so that a test can change its coded
// type or select it in the manager.
struct Compu : PanelHost {
    OmxDataObjectPropPtr dop;
    // With no scales the COMPU-INTERNAL-TO-PHYS is not created either, and several tests rely on
    // that when they check that opening or an ignored command left it out. The commit ends the
    // setup, so later undo counts and write checks begin with a settled database.
    OmxCompuMethodPtr makeMethod(int category, int scales = 0) {
        dop = dds->appendDataObjectProps();
        dop->getOrCreateDiagCodedType()->setBaseDataType(2);
        OmxCompuMethodPtr method = dop->getOrCreateCompuMethod();
        method->setCategory(category);
        for (int i = 0; i < scales; ++i) method->getOrCreateCompuInternalToPhys()->appendCompuScales();
        db()->commit(true);
        return method;
    }
    // Opening through this helper is a check in itself: building and showing the panel must not
    // write, also when the method lacks scales or coefficients.
    CCompuMethodDialog* open(const OmxCompuMethodPtr& method, bool readOnly = false) {
        CCompuMethodDialog* panel = nullptr;
        EXPECT_TRUE(writesNothing(db(), [&] {
            panel = show(new CCompuMethodDialog(method, &manager, nullptr, readOnly), IDD_COMPU_METHOD, readOnly);
        })) << "opening wrote";
        return panel;
    }
    // Closing must not write either. Tests that call closePanel directly make no such check.
    void close() { EXPECT_TRUE(writesNothing(db(), [&] { closePanel(*this); })) << "closing wrote"; }
    // The method must already have its COMPU-INTERNAL-TO-PHYS and a scale at i. Nothing is created
    // on the way, so the lookup itself cannot disturb a check for writes.
    static OmxCompuScalePtr scaleAt(const OmxCompuMethodPtr& m, uint32_t i) {
        return m->getCompuInternalToPhys()->getCompuScales(i);
    }
};

// The New and Delete commands act on the list that has the focus. The host is activated first so
// that the focus can really go there.
void focusList(CPanelHost& host, CEditListControl& list) {
    kelmot::test::showActive(&host);
    list.SetFocus();
}

// The values come in the order of their exponents, starting with 0. A scale without coefficients
// gives an empty vector, because the loop condition tests the pointer before it is used.
std::vector<double> numeratorValues(const OmxCompuScalePtr& scale) {
    std::vector<double> values;
    OmxCompuRationalCoeffsPtr c = scale->getCompuRationalCoeffs();
    for (uint32_t i = 0; c && i < c->getNumeratorsCount(); ++i) values.push_back(c->getNumerators(i)->getContent());
    return values;
}

}  // namespace

TEST_F(Compu, EachCategoryShowsItsAreaAndOpeningWritesNothing) {
    // A category with a default value binds one kind of field for it: 3 and 8 bind the number
    // fields, 4 binds the text fields. The other categories show no default value and bind
    // neither.
    struct Case {
        int category;
        std::vector<unsigned> visible;
        bool defaults, numbers, texts, linear, ratFunc;
    } cases[] = {
        {0, {}, false, false, false, false, false},
        {1, {}, false, false, false, false, false},
        {2, {IDC_COMPU_SCALE_FRAME}, false, false, false, true, false},
        {3, {IDC_SCALES_GROUP, IDC_SCALES_LIST}, true, true, false, false, false},
        {4, {IDC_TEXTTABLE_GROUP, IDC_TEXTTABLE_LIST}, true, false, true, false, false},
        {5, {IDC_COMPU_CODE_FRAME}, false, false, false, false, false},
        {6, {IDC_POINTS_GROUP, IDC_POINTS_LIST}, false, false, false, false, false},
        {7, {IDC_COMPU_RATFUNC_FRAME}, false, false, false, false, true},
        {8, {IDC_COMPU_SCALERATFUNC_FRAME}, true, true, false, false, false},
    };
    // Each case is checked against the whole array, so an area that wrongly stays visible fails
    // just like one that is missing. The last two ids are in no case's list and therefore must be
    // hidden throughout.
    const unsigned areas[] = {IDC_COMPU_SCALE_FRAME, IDC_SCALES_GROUP, IDC_SCALES_LIST, IDC_TEXTTABLE_GROUP,
                              IDC_TEXTTABLE_LIST, IDC_COMPU_CODE_FRAME, IDC_POINTS_GROUP, IDC_POINTS_LIST,
                              IDC_COMPU_RATFUNC_FRAME, IDC_COMPU_SCALERATFUNC_FRAME, IDC_COMPU_HIDDEN_1, IDC_COMPU_HIDDEN_2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // without scales: the LINEAR and RAT-FUNC panels open over none and add none
        OmxCompuMethodPtr method = makeMethod(c.category);
        CCompuMethodDialog* panel = open(method);
        for (unsigned id : areas) {
            const bool expected = std::find(c.visible.begin(), c.visible.end(), id) != c.visible.end();
            EXPECT_EQ(itemVisible(panel, id), expected) << id;
        }
        EXPECT_EQ(itemVisible(panel, IDC_DEFAULT_VALUE_GROUP), c.defaults);
        EXPECT_EQ(itemVisible(panel, IDC_INVERSE_VALUE), c.defaults);
        EXPECT_EQ(panel->numberFieldsBound(), c.numbers);
        EXPECT_EQ(panel->textFieldsBound(), c.texts);
        EXPECT_EQ(panel->m_scalePanel != nullptr, c.linear);
        EXPECT_EQ(panel->m_ratFuncPanel != nullptr, c.ratFunc);
        // These two panels exist whatever the category, whereas the LINEAR and RAT-FUNC panels
        // checked above exist only when their own category is shown.
        EXPECT_TRUE(panel->m_codePanel && panel->m_scaleRatFuncPanel);
        EXPECT_FALSE(itemEnabled(panel, IDC_COMPU_CATEGORY));
        // The method was made without this element, so finding it here would mean that the panel
        // created it just to have something to display.
        EXPECT_FALSE(method->hasCompuInternalToPhys());
        close();
    }
    // A DOP's text table has its 13 columns; a method of neither a DOP nor a DTC-DOP (one not
    // yet in the tree) shows a text table without columns.
    auto* panel = open(makeMethod(4));
    EXPECT_EQ(panel->m_textTable.getColumnCount(), 13);
    close();
    OmxCompuMethodPtr loose(orvadb::createDetached(db(), eOmxClass_CompuMethod).get());
    ASSERT_TRUE(loose);
    loose->setCategory(4);
    db()->commit(true);
    panel = open(loose);
    EXPECT_EQ(panel->m_textTable.getColumnCount(), 0);
    close();
}

TEST_F(Compu, ACategoryChangeIsFollowedAndTheSubPanelsAreMadeOnce) {
    // One scale is enough to follow a single panel through the categories 4, 3, 2, 7, 2 and 4: the
    // text table and the LINEAR panel show the same scale object.
    OmxCompuMethodPtr method = makeMethod(4, 1);
    auto* panel = open(method);
    kelmot::test::showActive(&host);
    // The focus stays in the field that had it when the text table shows again.
    panel->GetDlgItem(IDC_INVERSE_VALUE)->SetFocus();
    // The category has not changed here, so this is a plain refresh, and a refresh must not pull
    // the focus into the text table.
    panel->updateCategoryState();
    EXPECT_EQ(CWnd::GetFocus()->m_hWnd, panel->GetDlgItem(IDC_INVERSE_VALUE)->m_hWnd);
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "compu_method_texttable.png").empty());
    // Only the model is changed; the open panel has to notice it by itself. The number fields take
    // over from the text fields, and the last step of the test expects the reverse.
    method->setCategory(3);
    EXPECT_EQ(panel->shownCategory(), 3);
    EXPECT_TRUE(panel->numberFieldsBound());
    EXPECT_FALSE(panel->textFieldsBound());
    EXPECT_TRUE(itemVisible(panel, IDC_SCALES_LIST));
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "compu_method_scale_linear.png").empty());
    method->setCategory(2);
    // The pointer is kept for the comparison after the detour through category 7. Getting the same
    // panel again shows that a sub-panel is reused when its category returns.
    CCompuMethodScaleDialog* linear = panel->m_scalePanel;
    ASSERT_TRUE(linear);
    // The LINEAR panel must show the scale the method already has rather than begin a new one.
    EXPECT_EQ(linear->scale(), scaleAt(method, 0).get());
    method->setCategory(7);
    ASSERT_TRUE(panel->m_ratFuncPanel);
    method->setCategory(2);
    EXPECT_EQ(panel->m_scalePanel, linear);
    method->setCategory(4);
    EXPECT_TRUE(panel->textFieldsBound());
    EXPECT_FALSE(panel->numberFieldsBound());
    EXPECT_TRUE(itemVisible(panel, IDC_TEXTTABLE_LIST));
    closePanel(*this);
}

TEST_F(Compu, NewAndDeleteWorkOnTheFocusedScaleList) {
    // The lambdas capture nothing and so convert to plain function pointers, which lets each case
    // name the list member of its own category.
    struct Case {
        int category;
        CEditListControl* (*list)(CCompuMethodDialog*);
    } cases[] = {
        {4, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_textTable; }},
        {3, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_scales; }},
        {6, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_points; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        OmxCompuMethodPtr method = makeMethod(c.category);
        auto* panel = open(method);
        CEditListControl& list = *c.list(panel);
        panel->onNewCommand();   // the focus is elsewhere
        // New without the focus in the list must leave no trace, not even an empty
        // COMPU-INTERNAL-TO-PHYS.
        EXPECT_FALSE(method->hasCompuInternalToPhys());
        focusList(host, list);
        for (int i = 0; i < 4; ++i) panel->onNewCommand();
        ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 4u);
        ASSERT_EQ(list.GetItemCount(), 4);
        // The scale is held as an object and not as an index, because its index changes from 1 to
        // 0 once the scale before it is deleted.
        OmxCompuScalePtr kept = scaleAt(method, 1);
        list.setCurrentRow(0);
        // The selection has a gap on purpose. After row 0 is removed the later scales move up by
        // one, so a deletion that went on with the old indices would hit the wrong scales and lose
        // the one that has to stay.
        for (int row : {0, 2, 3}) list.toggleRowSelection(row);
        focusList(host, list);
        panel->onDeleteCommand();
        ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
        EXPECT_EQ(scaleAt(method, 0), kept);
        EXPECT_EQ(list.GetItemCount(), 1);
        closePanel(*this);
    }
    // Read-only ignores both.
    OmxCompuMethodPtr method = makeMethod(3, 1);
    auto* panel = open(method, true);
    focusList(host, panel->m_scales);
    EXPECT_TRUE(writesNothing(db(), [&] {
        panel->onNewCommand();
        panel->onDeleteCommand();
    }));
    close();
}

// A new text-table entry is whole: the next value no entry holds is both its limits, so that
// every entry a reader meets has its limits.
TEST_F(Compu, ANewTextTableEntryTakesTheNextFreeValueAsBothLimits) {
    // The new value is one more than the highest value held, and gaps are not filled: 3..9
    // together with 1..1 gives 10, although 0 and 2 are free. With the signed type -8..-3 gives
    // -2. In a double 1e20 + 1 is 1e20 again, which is why the last case expects no limits at all.
    struct Case {
        const char* what;
        int codedType;
        std::vector<std::pair<const char16_t*, const char16_t*>> before;   // limits already held; null: none
        const char* limits;                                                // of the new entry
    } cases[] = {
        {"the first entry", 2, {}, "0..0"},
        {"after 0 and 1", 2, {{u"0", u"0"}, {u"1", u"1"}}, "2..2"},
        {"above the highest upper limit of a range", 2, {{u"3", u"9"}, {u"1", u"1"}}, "10..10"},
        {"a lower limit alone counts as the entry's value", 2, {{u"4", nullptr}}, "5..5"},
        {"limits that are no number are passed over", 2, {{u"x", u"y"}, {u"6", u"6"}}, "7..7"},
        {"an entry without limits takes none of the values", 2, {{nullptr, nullptr}}, "0..0"},
        {"signed values below zero", 1, {{u"-8", u"-3"}}, "-2..-2"},
        {"no next whole number above 1e20: no limits rather than a value taken", 2, {{u"1e20", u"1e20"}}, "none..none"},
    };
    // A limit that does not exist is written as "none", which keeps it apart from a limit that
    // exists with an empty text.
    auto limitsOf = [](const OmxCompuScalePtr& s) {
        auto text = [](const auto& l) { return l ? u8(CString(l->getContent())) : std::string("none"); };
        return text(s->getLowerLimit()) + ".." + text(s->getUpperLimit());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OmxCompuMethodPtr method = makeMethod(4);
        // makeMethod has set type 2; the case with negative values needs type 1, so the type is
        // set anew before the panel opens.
        dop->getDiagCodedType()->setBaseDataType(c.codedType);
        // A null leaves that limit uncreated, so a pair of two nulls still appends a scale, but
        // one without limits.
        for (auto [lower, upper] : c.before) {
            OmxCompuScalePtr s = method->getOrCreateCompuInternalToPhys()->appendCompuScales();
            if (lower) s->getOrCreateLowerLimit()->setContent(lower);
            if (upper) s->getOrCreateUpperLimit()->setContent(upper);
        }
        db()->commit(true);
        auto* panel = open(method);
        focusList(host, panel->m_textTable);
        // The New command reaches the panel through the database's views, as the menu's does.
        const uint32_t undo = db()->getUndoCount();
        manager.notifyNewCommand();
        db()->commit(true);
        const uint32_t n = method->getCompuInternalToPhys()->getCompuScalesCount();
        ASSERT_EQ(n, c.before.size() + 1);
        EXPECT_EQ(limitsOf(scaleAt(method, n - 1)), c.limits);
        // The scale and its two limits must arrive in the same undo step; otherwise one undo would
        // leave an entry behind without its limits.
        EXPECT_EQ(db()->getUndoCount(), undo + 1) << "one step";
        ASSERT_EQ(panel->m_textTable.GetItemCount(), static_cast<int>(n));
        // Columns 5 and 8 show the lower and the upper limit. Limits that do not exist leave both
        // cells empty, so the text to expect for them is just the two dots.
        const std::string shown = u8(panel->m_textTable.GetItemText(n - 1, 5)) + ".." +
                                  u8(panel->m_textTable.GetItemText(n - 1, 8));
        EXPECT_EQ(shown, std::string(c.limits) == "none..none" ? std::string("..") : std::string(c.limits)) << "the row shows them";
        closePanel(*this);
    }
    // The other scale lists give their new scales no limits: the author types them.
    for (int category : {3, 6}) {
        OmxCompuMethodPtr method = makeMethod(category);
        auto* panel = open(method);
        // The cast gives both arms of the conditional the type CEditListControl&, so the two lists
        // may be of different classes.
        focusList(host, category == 3 ? static_cast<CEditListControl&>(panel->m_scales) : panel->m_points);
        manager.notifyNewCommand();
        EXPECT_EQ(limitsOf(scaleAt(method, 0)), "none..none") << category;
        closePanel(*this);
    }
}

TEST_F(Compu, TheInputThatEmptiesTheDefaultValueRemovesIt) {
    for (int category : {3, 4}) {
        SCOPED_TRACE(category);
        OmxCompuMethodPtr method = makeMethod(category);
        auto* panel = open(method);
        // Category 4 uses the text fields and category 3 the number fields. The cast on one arm
        // makes CWnd& the common type, so the rest of the test is the same for both.
        CWnd& field = category == 4 ? static_cast<CWnd&>(panel->m_textDefault) : panel->m_numberDefault;
        CWnd& inverse = category == 4 ? static_cast<CWnd&>(panel->m_textInverse) : panel->m_numberInverse;
        // Both inputs below are followed by a single commit and must count as one undo step.
        uint32_t undo = db()->getUndoCount();
        field.SetWindowText(u"5");
        inverse.SetWindowText(u"6");
        db()->commit(true);
        ASSERT_TRUE(method->getCompuInternalToPhys() && method->getCompuInternalToPhys()->getCompuDefaultValue());
        OmxCompuDefaultValuePtr value = method->getCompuInternalToPhys()->getCompuDefaultValue();
        // The same typed 5 is stored as a text in the VT for a text table and as a number in V for
        // the scale list.
        if (category == 4)
            EXPECT_EQ(u8(CString(value->getVt()->getContent().c_str())), "5");
        else
            EXPECT_EQ(value->getV(), 5.0);
        EXPECT_EQ(db()->getUndoCount(), undo + 1);
        // Emptying one part keeps it; emptying the last part removes it in that input's step.
        field.SetWindowText(u"");
        db()->commit(true);
        EXPECT_TRUE(method->getCompuInternalToPhys()->getCompuDefaultValue());
        // The count is taken again here, so that the step of the first emptying is not mixed with
        // the one that removes the element.
        undo = db()->getUndoCount();
        inverse.SetWindowText(u"");
        db()->commit(true);
        // The element has to go in the same step as the input that emptied it, so that one undo
        // brings back the value together with its element.
        EXPECT_FALSE(method->getCompuInternalToPhys()->getCompuDefaultValue());
        EXPECT_EQ(db()->getUndoCount(), undo + 1);
        // The next input makes a new one.
        field.SetWindowText(u"7");
        EXPECT_TRUE(method->getCompuInternalToPhys()->getCompuDefaultValue());
        closePanel(*this);
    }
    // An empty default value read as it is stays when the panel closes, also read-only.
    for (bool readOnly : {false, true}) {
        OmxCompuMethodPtr method = makeMethod(3);
        // The element is made through the model and gets no content. The panel receives no input
        // afterwards, so if the element vanished, opening or closing would have removed it.
        method->getOrCreateCompuInternalToPhys()->getOrCreateCompuDefaultValue();
        db()->commit(true);
        open(method, readOnly);
        close();
        EXPECT_TRUE(method->getCompuInternalToPhys()->getCompuDefaultValue());
    }
}

TEST_F(Compu, LinearScaleCreatesWhatTheFieldNeeds) {
    // The counts say what typing 2 into one field of a method without scales must create. The
    // factor belongs to exponent 1 and so needs two numerators, the first of them present but
    // without content; the offset belongs to exponent 0 and needs one. The inverse value needs no
    // coefficients at all.
    struct Case {
        const char* name;
        CWnd* (*field)(CCompuMethodScaleDialog*);
        uint32_t numerators, denominators;
        bool inverse;
    } cases[] = {
        {"offset", [](CCompuMethodScaleDialog* p) -> CWnd* { return &p->m_offset; }, 1, 0, false},
        {"factor on an empty list", [](CCompuMethodScaleDialog* p) -> CWnd* { return &p->m_factor; }, 2, 0, false},
        {"denominator", [](CCompuMethodScaleDialog* p) -> CWnd* { return &p->m_denominator; }, 0, 1, false},
        {"inverse value", [](CCompuMethodScaleDialog* p) -> CWnd* { return &p->m_inverse; }, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxCompuMethodPtr method = makeMethod(2);
        auto* panel = open(method);
        CCompuMethodScaleDialog* linear = panel->m_scalePanel;
        ASSERT_TRUE(linear);
        // There is no scale yet, so the input that follows has to create the scale as well as what
        // the field edits.
        EXPECT_FALSE(linear->scale());
        c.field(linear)->SetWindowText(u"2");
        ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
        OmxCompuScalePtr scale = scaleAt(method, 0);
        OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs();
        // The inverse value case has no coefficients object; it counts as zero numerators and zero
        // denominators.
        EXPECT_EQ(coeffs ? coeffs->getNumeratorsCount() : 0u, c.numerators);
        EXPECT_EQ(coeffs ? coeffs->getDenominatorsCount() : 0u, c.denominators);
        EXPECT_EQ(scale->hasCompuInverseValue(), c.inverse);
        if (c.numerators == 2) {
            EXPECT_FALSE(coeffs->getNumerators(0)->hasContent());
            EXPECT_EQ(coeffs->getNumerators(1)->getContent(), 2.0);
        }
        // A limit typed in belongs to the same scale.
        linear->m_lower->m_typedValue.unsignedChild.SetWindowText(u"3");
        linear->m_lower->m_typedValue.stringChild.SetWindowText(u"3");
        ASSERT_TRUE(scale->getLowerLimit());
        EXPECT_EQ(u8(CString(scale->getLowerLimit()->getContent().c_str())), "3");
        closePanel(*this);
    }
}

// The single scale's panel at a narrow and a wide width: the limits share the top row, the
// numerator spans the width below them with offset left of factor, denominator and inverse value
// share the row below; each field fills its group and nothing crosses a frame.
TEST_F(Compu, LinearScaleLaysOutItsGroupsInRows) {
    OmxCompuMethodPtr method = makeMethod(2, 1);
    // The scale panel is shown on its own, without the method panel around it, so the frame's
    // width alone decides its layout.
    auto* linear = show(new CCompuMethodScaleDialog(scaleAt(method, 0), &manager, method, false), IDD_COMPU_SCALE);
    kelmot::test::showActive(&host);
    for (const int width : {500, 1000}) {
        SCOPED_TRACE(width);
        // The host is 20 wider than the frame, which begins at 10, so 10 remain on either side: at
        // width 500 the host is 520 wide and the frame goes from 10 to 510.
        host.MoveWindow(0, 0, width + 20, 300);
        host.frame.MoveWindow(10, 10, width, 260);
        // Resizing may leave messages waiting; they are handled before any rectangle is read.
        kelmot::test::pump();
        // GetWindowRect gives screen coordinates. Turned into client coordinates of the panel, the
        // rectangles of all groups and fields can be compared with one another.
        auto at = [&](UINT id) {
            CRect r;
            linear->GetDlgItem(id)->GetWindowRect(&r);
            linear->ScreenToClient(&r);
            return r;
        };
        CRect client;
        linear->GetClientRect(&client);
        const CRect lower = at(IDC_SCALE_LOWER_FRAME), upper = at(IDC_SCALE_UPPER_FRAME), numerator = at(IDC_SCALE_NUMERATOR_GROUP),
                    offset = at(IDC_SCALE_OFFSET_GROUP), factor = at(IDC_SCALE_FACTOR_GROUP),
                    denominator = at(IDC_SCALE_DENOMINATOR_GROUP), inverse = at(IDC_SCALE_INVERSE_GROUP);
        EXPECT_EQ(lower.top, upper.top);
        EXPECT_LT(lower.right, upper.left);
        EXPECT_GE(numerator.top, lower.bottom);
        EXPECT_EQ(numerator.left, lower.left);
        EXPECT_EQ(numerator.right, upper.right);
        // The product is formed before the division, so the integer arithmetic loses next to
        // nothing: a client width of 500 asks for a numerator group wider than 450.
        EXPECT_GT(numerator.Width(), client.Width() * 9 / 10);
        EXPECT_EQ(offset.top, factor.top);
        EXPECT_LT(offset.right, factor.left);
        EXPECT_GE(denominator.top, numerator.bottom);
        EXPECT_EQ(denominator.top, inverse.top);
        EXPECT_EQ(denominator.left, numerator.left);
        EXPECT_EQ(inverse.right, numerator.right);
        for (auto [group, field] : {std::pair{IDC_SCALE_OFFSET_GROUP, IDC_SCALE_OFFSET}, std::pair{IDC_SCALE_FACTOR_GROUP, IDC_SCALE_FACTOR},
                                    std::pair{IDC_SCALE_DENOMINATOR_GROUP, IDC_SCALE_DENOMINATOR},
                                    std::pair{IDC_SCALE_INVERSE_GROUP, IDC_SCALE_INVERSE}})
            EXPECT_GT(at(field).Width(), at(group).Width() * 9 / 10) << field;
        std::string faults;
        // The faults are joined into one text and compared with an empty one, so a failure prints
        // each of them and not merely that there were some.
        for (const std::string& f : kelmot::test::cutControls(&host.frame)) faults += f + "\n";
        EXPECT_EQ(faults, "");
        kelmot::test::captureWindow(&host, "compu_method_linear_" + std::to_string(width) + ".png");
    }
    closePanel(*this);
}

TEST_F(Compu, EmptyingTheValuesRemovesAScaleOnlyWhenItHoldsNothing) {
    // The method begins without scales, so the scale that appears below comes from typing and can
    // go away again by emptying the fields.
    OmxCompuMethodPtr method = makeMethod(2);
    auto* panel = open(method);
    CCompuMethodScaleDialog* linear = panel->m_scalePanel;
    linear->m_offset.SetWindowText(u"1");
    linear->m_inverse.SetWindowText(u"4");
    ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
    linear->m_offset.SetWindowText(u"");
    EXPECT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u) << "the inverse value still holds";
    linear->m_inverse.SetWindowText(u"");
    // With the inverse value the last content is gone. Offset and inverse value together decided
    // on the scale, whichever of the fields was emptied last.
    EXPECT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 0u);
    // The panel must forget the removed scale too, or the next input would go to an object that no
    // longer belongs to the method.
    EXPECT_FALSE(linear->scale());
    // Typing again makes a new scale; one whose label holds a text is not removed.
    linear->m_factor.SetWindowText(u"8");
    ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
    // The label is set through the model and has no field among those typed into here, so the
    // panel has to look at the scale itself and not just at its own fields before it removes it.
    scaleAt(method, 0)->getOrCreateShortLabel()->setContent(u"label");
    linear->m_factor.SetWindowText(u"");
    EXPECT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
    closePanel(*this);
}

TEST_F(Compu, ScaleListCellsCreateTheirCoefficients) {
    // The list creates objects for its current cell. Setting the two members directly chooses that
    // cell without moving the focus or opening an editor, so each column can be tried by itself.
    struct CellList : CScaleList {
        void place(int row, int column) {
            m_currentRow = row;
            m_currentColumn = column;
        }
    };
    OmxCompuMethodPtr method = makeMethod(3, 1);
    OmxCompuScalePtr scale = scaleAt(method, 0);
    CellList list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_HOST_LIST, &host));
    list.init(&manager, u"TEST_SCALE_CELLS", 29);
    // The cases below go up to column 10, so columns 0 to 10 have to exist.
    for (int i = 0; i < 11; ++i) {
        ColumnDescriptor d;
        d.columnId = i;
        d.caption = u"C";
        list.addColumn(d);
    }
    list.finishColumnSetup();
    list.fillFromParent(method->getCompuInternalToPhys());
    // The cases share one scale and their order matters, because the counts add up. Column 8 must
    // make two numerators in one call, column 7 finds them there, column 9 adds one denominator,
    // and the last three must leave the coefficients at two and one.
    struct Case {
        int column;
        DbObjectClass cls;
        uint32_t numerators, denominators;
    } cases[] = {{8, 69, 2, 0}, {7, 69, 2, 0}, {9, 69, 2, 1}, {10, 351, 2, 1}, {3, 413, 2, 1}, {2, 29, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        list.place(0, c.column);
        ODBObjectPtr out;
        list.getOrCreateObject(out, nullptr);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->getClassId(), c.cls);
        EXPECT_EQ(scale->getCompuRationalCoeffs()->getNumeratorsCount(), c.numerators);
        EXPECT_EQ(scale->getCompuRationalCoeffs()->getDenominatorsCount(), c.denominators);
        // Looking the cell up afterwards must give the very object that was created for it, not a
        // second one of the same class. Column 2 is left out of this comparison.
        if (c.column != 2) EXPECT_EQ(list.getCellObject(scale.object(), c.column).get(), out.get());
    }
    // Unsubclassed, the list could no longer free its rows when its window goes.
    list.deleteAllRows();
    list.UnsubclassWindow();
}

// The author types into the cells of a new scale row: each input makes what its cell edits in
// that scale, and the panel opened again shows it (the cells of a text table, a scale list and
// the interpolation points).
TEST_F(Compu, WhatIsTypedIntoAScaleCellIsStoredInItsScale) {
    // The member stored reads the value back from the model, so that what the scale holds is
    // compared as well as what the list displays.
    struct Cell {
        int column;
        const char* text;
        std::string (*stored)(const OmxCompuScalePtr&);
    };
    // These readers give an empty text when an object on the way is missing. A cell whose input
    // created nothing then fails the comparison instead of dereferencing a null pointer.
    auto label = [](const OmxCompuScalePtr& s) { return s->getShortLabel() ? u8(s->getShortLabel()->getContent()) : ""; };
    auto lower = [](const OmxCompuScalePtr& s) { return s->getLowerLimit() ? u8(s->getLowerLimit()->getContent()) : ""; };
    auto upper = [](const OmxCompuScalePtr& s) { return s->getUpperLimit() ? u8(s->getUpperLimit()->getContent()) : ""; };
    auto text = [](const OmxCompuScalePtr& s) {
        return s->getCompuConst() && s->getCompuConst()->getVt() ? u8(s->getCompuConst()->getVt()->getContent()) : "";
    };
    // The number is cut to an int before it becomes text, because std::to_string of the double
    // would give "40.000000", which does not match the typed "40".
    auto value = [](const OmxCompuScalePtr& s) {
        return s->getCompuConst() && s->getCompuConst()->hasV() ? std::to_string(int(s->getCompuConst()->getV())) : "";
    };
    struct Case {
        int category;
        CEditListControl* (*list)(CCompuMethodDialog*);
        std::vector<Cell> cells;
    } cases[] = {
        {4, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_textTable; },
         {{0, "OFF", label}, {3, "Off", text}, {5, "0", lower}, {8, "0", upper}}},
        {3, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_scales; },
         {{0, "LOW", label}, {3, "1", lower}, {5, "9", upper}}},
        {6, [](CCompuMethodDialog* p) -> CEditListControl* { return &p->m_points; }, {{0, "4", lower}, {1, "40", value}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        OmxCompuMethodPtr method = makeMethod(c.category);
        auto* panel = open(method);
        CEditListControl* list = c.list(panel);
        focusList(host, *list);
        panel->onNewCommand();
        ASSERT_EQ(list->GetItemCount(), 1);
        // Return edits the current cell, Tab goes on to the next editable one.
        kelmot::test::pressKey(list, Qt::Key_Return);
        for (const Cell& cell : c.cells) {
            SCOPED_TRACE(cell.column);
            // The key goes to whichever window has the focus, which need not be the list while a
            // cell is being edited. The limit of 12 ends the loop when a column is never reached,
            // and the assertion after it then reports the column.
            for (int tabs = 0; tabs < 12 && list->getCurrentColumn() != cell.column; ++tabs)
                kelmot::test::pressKey(CWnd::GetFocus(), Qt::Key_Tab);
            ASSERT_EQ(list->getCurrentColumn(), cell.column);
            // Going on with Tab must leave the new cell in editing mode, or the typed text would
            // not land in a cell editor.
            ASSERT_TRUE(list->isEditing());
            kelmot::test::typeText(CWnd::GetFocus(), cell.text);
        }
        // Each earlier input is finished by the Tab that leaves its cell. No Tab follows the last
        // one, so Return has to finish it.
        kelmot::test::pressKey(CWnd::GetFocus(), Qt::Key_Return);
        for (const Cell& cell : c.cells) EXPECT_EQ(u8(list->GetItemText(0, cell.column)), cell.text) << cell.column;
        db()->commit(true);
        closePanel(*this);
        panel = open(method);
        // The first panel is closed, so the list pointer taken from it is stale and must be
        // fetched again from the new one.
        list = c.list(panel);
        // Several cells were typed into, yet there must be one scale: the inputs share the row's
        // scale and add none of their own.
        ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 1u);
        for (const Cell& cell : c.cells) {
            EXPECT_EQ(cell.stored(scaleAt(method, 0)), cell.text) << cell.column;
            EXPECT_EQ(u8(list->GetItemText(0, cell.column)), cell.text) << cell.column;
        }
        close();
    }
}

// The text-table grid offers the CSV exchange as the DTC list does: the chosen entry goes to a
// file, and a file's entries come in as new ones.
TEST_F(Compu, TextTableEntriesGoToACsvFileAndComeBack) {
    COutputView output;
    // The manager is given a pointer to a local object. It is set back to null at the end of the
    // test, before the view goes out of scope.
    manager.setOutputView(&output);
    OmxCompuMethodPtr method = makeMethod(4, 2);
    for (uint32_t i = 0; i < 2; ++i) {
        OmxCompuScalePtr scale = scaleAt(method, i);
        scale->getOrCreateShortLabel()->setContent(i ? u"ON" : u"OFF");
        scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(i ? u"On" : u"Off");
        scale->getOrCreateLowerLimit()->setContent(i ? u"1" : u"0");
    }
    db()->commit(true);
    manager.selectElement(dop.object(), true);
    CCompuMethodDialog* panel = open(method);
    CEditListControl& list = panel->m_textTable;
    focusList(host, list);
    // The list need not show the scales in the order of the model, so the row of ON is found by
    // its label. With two rows, 1 - on is the other one.
    const int on = list.GetItemText(0, 0) == u"ON" ? 0 : 1;
    const CString path = tmp.file("texttable.csv");
    {
        // The script lives in its own block and holds one answer for the file dialog, so the
        // export and the import are each answered by their own script.
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileSave, {path});
        ASSERT_TRUE(chooseFromRowMenu(list, on, "Export CSV..."));
    }
    // Binary mode keeps the line ends as they were written, which the search for "\r\n" and the
    // comparison rely on.
    std::ifstream in(u8(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The header is cut off at the first line end, and what remains must be the one chosen row.
    // Its lower limit 1 is followed by the interval type 0, while the upper limit was never
    // created and leaves its cells empty.
    EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2), "\"ON\";\"\";;;On;;1;0;;;;\r\n");
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        ASSERT_TRUE(chooseFromRowMenu(list, 1 - on, "Import CSV..."));
    }
    // Two scales become three although an entry labelled ON exists already: the import appends and
    // does not merge entries with the same label. It was started from the row of the other entry,
    // which makes no difference to the result.
    ASSERT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 3u);
    EXPECT_EQ(u8(scaleAt(method, 2)->getCompuConst()->getVt()->getContent()), "On");
    // The file's empty TI cells make no empty TI.
    EXPECT_FALSE(scaleAt(method, 2)->getShortLabel()->hasTi());
    EXPECT_FALSE(scaleAt(method, 2)->getDescription()->hasTi());
    EXPECT_FALSE(scaleAt(method, 2)->getCompuConst()->getVt()->hasTi());
    EXPECT_EQ(list.GetItemCount(), 3);
    // The view is flushed so that the messages of the import have arrived in the channel before
    // the last line is read.
    output.flush();
    EXPECT_EQ(u8(output.getChannelLines(kOutputImport)->back()->m_text), "Import finished.");
    close();
    manager.setOutputView(nullptr);
}

// The [HEX] columns show each limit whole, 2^31 and above too.
TEST_F(Compu, TextTableHexColumnsShowLimitsOfAllThirtyTwoBits) {
    // The values lie on both sides of 2147483647, the largest signed 32-bit number. 18 must be
    // filled up to eight digits, and -1 is expected as its 32-bit two's complement, the same
    // digits as 4294967295.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"2147483647", "7FFFFFFF"}, {u"2147483648", "80000000"}, {u"3000000000", "B2D05E00"},
        {u"4294967295", "FFFFFFFF"}, {u"18", "00000012"},        {u"-1", "FFFFFFFF"},
    };
    OmxCompuMethodPtr method = makeMethod(4, static_cast<int>(std::size(cases)));
    // Thirty-two bits make eight hex digits, the width that each expected text has.
    dop->getDiagCodedType()->setBitLength(32);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        // The labels La, Lb, Lc and so on carry the index of their case, because the list may show
        // the rows in another order.
        scaleAt(method, i)->getOrCreateShortLabel()->setContent((std::u16string(u"L") + char16_t(u'a' + i)).c_str());
        scaleAt(method, i)->getOrCreateLowerLimit()->setContent(cases[i].first);
        scaleAt(method, i)->getOrCreateUpperLimit()->setContent(cases[i].first);
    }
    db()->commit(true);
    CCompuMethodDialog* panel = open(method);
    CEditListControl& list = panel->m_textTable;
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < list.GetItemCount(); ++row) {
        // The second letter of the label leads back to the case: "Lc" gives 'c' - 'a', which is 2.
        const int i = u8(list.GetItemText(row, 0))[1] - 'a';
        // Columns 6 and 9 are the hex forms of the lower limit in column 5 and the upper limit in
        // column 8; on a failure the decimal cell is printed beside them.
        EXPECT_EQ(u8(list.GetItemText(row, 6)), cases[i].second) << u8(list.GetItemText(row, 5));
        EXPECT_EQ(u8(list.GetItemText(row, 9)), cases[i].second) << u8(list.GetItemText(row, 8));
    }
    close();
}

// A number the scale cannot hold is refused with its line and column, as the DTC import does;
// the lines around it come in.
TEST_F(Compu, TextTableCsvImportRefusesNumbersTheScaleCannotHold) {
    COutputView output;
    manager.setOutputView(&output);
    // One entry labelled Z exists beforehand. It provides the row whose menu is opened and shows
    // that the import leaves existing entries alone.
    OmxCompuMethodPtr method = makeMethod(4, 1);
    scaleAt(method, 0)->getOrCreateShortLabel()->setContent(u"Z");
    db()->commit(true);
    manager.selectElement(dop.object(), true);
    const CString path = tmp.file("texttable.csv");
    {
        // The stream has its own block, so the file is written out and closed before the import
        // opens it.
        std::ofstream out(u8(path), std::ios::binary);
        out << "SHORT-LABLE;SHORT-LABLE-TI;DESCRIPTION;DESCRIPTION-TI;CONTENT;CONTENT-TI;LOWER-LIMIT;"
               "LOWER-LIMIT-INTERVAL;UPPER_LIMIT;UPPER_LIMIT-INTERVAL;COMPU-INVERSE-VALUE\r\n"
               "\"A\";;;;a;;1;2;1;2;;\r\n"
               "\"B\";;;;b;;x;2;2;2;;\r\n"
               "\"C\";;;;c;;3;2;18446744073709551616;2;;\r\n"
               "\"D\";;;;d;;4;18446744073709551616;4;2;;\r\n"
               "\"E\";;;;e;;5;2;5;x;;\r\n"
               "\"F\";;;;f;;6;2;6;2;x;\r\n"
               "\"G\";;;;g;;7;2;7;2;1.5;\r\n";
    }
    CCompuMethodDialog* panel = open(method);
    CEditListControl& list = panel->m_textTable;
    focusList(host, list);
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        ASSERT_TRUE(chooseFromRowMenu(list, 0, "Import CSV..."));
    }
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < method->getCompuInternalToPhys()->getCompuScalesCount(); ++i)
        labels.push_back(u8(scaleAt(method, i)->getShortLabel()->getContent()));
    // B, C and D are missing because a limit or the lower interval type could not be taken. E and
    // F come in all the same: their faulty cell costs a warning and is stored as 0.
    EXPECT_EQ(labels, (std::vector<std::string>{"Z", "A", "E", "F", "G"}));
    output.flush();
    std::vector<std::string> lines;
    for (const auto& line : *output.getChannelLines(kOutputImport)) lines.push_back(u8(line->m_text));
    // An error names line and column and is followed by the refused line itself, indented. A
    // warning stands alone, since its line was imported. The total counts the lines with a warning
    // as imported: A, E, F and G make 4 of 7.
    const std::vector<std::string> expected = {
        "Error in line 3 at column 7 \"LOWER-LIMIT\" holds no whole decimal number (\"x\").",
        "    \"B\";;;;b;;x;2;2;2;;",
        "Error in line 4 at column 9 \"UPPER-LIMIT\" holds 18446744073709551616, which does not fit into a limit "
        "(0 to 4294967295).",
        "    \"C\";;;;c;;3;2;18446744073709551616;2;;",
        "Error in line 5 at column 8 \"LOWER-LIMIT-INTERVAL\" holds 18446744073709551616, which does not fit into "
        "an interval type (0 to 3).",
        "    \"D\";;;;d;;4;18446744073709551616;4;2;;",
        "Warning in line 6: column 10 \"UPPER-LIMIT-INTERVAL\" holds no whole decimal number (\"x\"): the interval "
        "type is 0.",
        "Warning in line 7: column 11 \"COMPU-INVERSE-VALUE\" holds no number (\"x\"): the inverse value is 0.",
        "4 of 7 TextTable(s) imported.",
        "Import finished.",
    };
    // The length is checked first, because with fewer lines than expected the iterator below would
    // point before the beginning of the vector.
    ASSERT_GE(lines.size(), expected.size());
    // Only the tail is compared, so other messages may stand in the channel before those of the
    // import.
    EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
    close();
    manager.setOutputView(nullptr);
}

TEST_F(Compu, ExportedTextTableRowsKeepTheOrderOfTheList) {
    COutputView output;
    manager.setOutputView(&output);
    OmxCompuMethodPtr method = makeMethod(4, 3);
    for (uint32_t i = 0; i < 3; ++i)
        scaleAt(method, i)->getOrCreateShortLabel()->setContent((std::u16string(u"L") + char16_t(u'0' + i)).c_str());
    db()->commit(true);
    manager.selectElement(dop.object(), true);
    CCompuMethodDialog* panel = open(method);
    CEditListControl& list = panel->m_textTable;
    focusList(host, list);
    std::string shown;
    // The expected text is built from the rows as the list shows them, so the test holds for
    // whatever order the list uses. The rows have nothing but a label: the TI beside it comes out
    // as an empty quoted text and the other cells as nothing.
    for (int row = 0; row < list.GetItemCount(); ++row) shown += "\"" + u8(list.GetItemText(row, 0)) + "\";\"\";;;;;;;;;;\r\n";
    const std::string bytes = exportFirstRowsAsCsv(list, tmp.file("texttable.csv"));
    EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2), shown);
    close();
    manager.setOutputView(nullptr);
}

TEST_F(Compu, RationalCoefficientsDeleteAndNew) {
    // A coefficient's position is its exponent. Deleting the middle one of 1, 2, 3 therefore
    // leaves 1, 0, 3: taking it out would turn the 3 of exponent 2 into one of exponent 1.
    // Coefficients at the end can really go, so deleting exponents 1 and 2 leaves just 1. Deleting
    // 0 and 2 does both and leaves 0, 2.
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<double> left;
    } cases[] = {
        {"the middle one", {1}, {1, 0, 3}},
        {"exponents 1 and 2", {1, 2}, {1}},
        {"exponents 0 and 2", {0, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxCompuMethodPtr method = makeMethod(7, 1);
        OmxCompuScalePtr scale = scaleAt(method, 0);
        OmxCompuRationalCoeffsPtr coeffs = scale->getOrCreateCompuRationalCoeffs();
        for (double v : {1.0, 2.0, 3.0}) coeffs->appendNumerators()->setContent(v);
        db()->commit(true);
        auto* panel = open(method);
        CCompuMethodRatFuncDialog* ratFunc = panel->m_ratFuncPanel;
        ASSERT_TRUE(ratFunc);
        ASSERT_EQ(ratFunc->m_numerators.GetItemCount(), 3);
        ratFunc->m_numerators.setCurrentRow(c.rows.front());
        // The rows are selected by toggling them one after the other, so that a case can select
        // rows that are not neighbours, such as 0 and 2.
        for (int row : c.rows) ratFunc->m_numerators.toggleRowSelection(row);
        focusList(host, ratFunc->m_numerators);
        ratFunc->onDeleteCommand();
        EXPECT_EQ(numeratorValues(scale), c.left);
        ASSERT_EQ(ratFunc->m_numerators.GetItemCount(), static_cast<int>(c.left.size()));
        // Column 0 shows the exponent, which must still count up from 0 without a gap after the
        // deletion.
        for (int row = 0; row < ratFunc->m_numerators.GetItemCount(); ++row)
            EXPECT_EQ(u8(ratFunc->m_numerators.GetItemText(row, 0)), std::to_string(row));
        closePanel(*this);
    }
    // New appends the next exponent and makes it current; a scale without coefficients gets them.
    OmxCompuMethodPtr method = makeMethod(7);
    auto* panel = open(method);
    CCompuMethodRatFuncDialog* ratFunc = panel->m_ratFuncPanel;
    EXPECT_FALSE(method->hasCompuInternalToPhys());
    // The focus decides which of the two lists New extends. The denominators come first, so the
    // first command also has to create the scale and its coefficients, and the later ones must use
    // the same scale.
    focusList(host, ratFunc->m_denominators);
    ratFunc->onNewCommand();
    focusList(host, ratFunc->m_numerators);
    ratFunc->onNewCommand();
    ratFunc->onNewCommand();
    OmxCompuScalePtr scale = scaleAt(method, 0);
    EXPECT_EQ(scale->getCompuRationalCoeffs()->getNumeratorsCount(), 2u);
    EXPECT_EQ(scale->getCompuRationalCoeffs()->getDenominatorsCount(), 1u);
    // The second numerator is the current row, and its exponent is 1, since counting begins with
    // 0.
    EXPECT_EQ(ratFunc->m_numerators.getCurrentRow(), 1);
    EXPECT_EQ(u8(ratFunc->m_numerators.GetItemText(1, 0)), "1");
    EXPECT_EQ(ratFunc->m_denominators.GetItemCount(), 1);
    closePanel(*this);
}

TEST_F(Compu, ScaleRatFuncShowsTheSelectedScalesCoefficients) {
    OmxCompuMethodPtr method = makeMethod(8, 2);
    OmxCompuRationalCoeffsPtr first = scaleAt(method, 0)->getOrCreateCompuRationalCoeffs();
    // The scales differ in both counts, two numerators and no denominator here against one of each
    // in the second, so the lists reveal whose coefficients they show.
    first->appendNumerators();
    first->appendNumerators();
    OmxCompuRationalCoeffsPtr second = scaleAt(method, 1)->getOrCreateCompuRationalCoeffs();
    second->appendNumerators();
    second->appendDenominators();
    db()->commit(true);
    auto* panel = open(method);
    CCompuMethodScaleRatFuncDialog* srf = panel->m_scaleRatFuncPanel;
    // Nothing has been selected yet: the panel opens with the coefficients of the first scale.
    EXPECT_EQ(srf->m_numerators.GetItemCount(), 2);
    EXPECT_EQ(srf->m_denominators.GetItemCount(), 0);
    srf->m_scales.setCurrentRow(1);
    // The test hands the selected scale to the panel directly, after making its row the current
    // one.
    srf->onListSelection(scaleAt(method, 1).object());
    EXPECT_EQ(srf->m_numerators.GetItemCount(), 1);
    EXPECT_EQ(srf->m_denominators.GetItemCount(), 1);
    // The inverse value column is a cell of the scale's COMPU-INVERSE-VALUE.
    EXPECT_FALSE(srf->m_scales.getCellObject(scaleAt(method, 1).object(), 7));
    // Deleting every scale empties the coefficient lists.
    srf->m_scales.setCurrentRow(0);
    srf->m_scales.toggleRowSelection(0);
    srf->m_scales.toggleRowSelection(1);
    focusList(host, srf->m_scales);
    srf->onDeleteCommand();
    EXPECT_EQ(method->getCompuInternalToPhys()->getCompuScalesCount(), 0u);
    // The coefficients belonged to the deleted scales, so rows left in these lists would refer to
    // objects that are gone.
    EXPECT_EQ(srf->m_numerators.GetItemCount(), 0);
    EXPECT_EQ(srf->m_denominators.GetItemCount(), 0);
    closePanel(*this);
}

TEST_F(Compu, CompuCodeBindsForCompucodeAndEditsItsLibraries) {
    // The method has a PROG-CODE but not yet the category 5, so the empty fields below show that
    // the category decides on the binding, not the data.
    OmxCompuMethodPtr method = makeMethod(1);
    OmxProgCodePtr code = method->getOrCreateCompuInternalToPhys()->getOrCreateProgCode();
    code->setCodeFile(u"conv.dll");
    OmxLibraryPtr libs[3];
    for (int i = 0; i < 3; ++i) {
        libs[i] = variant->appendLibrarys();
        const std::u16string name = u"LIB" + std::u16string(1, char16_t(u'0' + i));
        libs[i]->setShortName(name.c_str());
        libs[i]->setOdxId((u"ID." + name).c_str());
    }
    // Two of the three libraries are referenced; the third is kept for the New command further
    // down.
    code->addLibraryRefs(libs[0].object());
    code->addLibraryRefs(libs[1].object());
    db()->commit(true);
    auto* panel = open(method);
    CCompuMethodCompucodeDialog* cc = panel->m_codePanel;
    EXPECT_FALSE(cc->fieldsBound());
    EXPECT_EQ(itemText(cc, IDC_ITP_CODEFILE), "");
    EXPECT_EQ(cc->m_internalToPhys.libraries.GetItemCount(), 0);
    // The category change alone must bind the open panel and fill it from the existing PROG-CODE.
    method->setCategory(5);
    EXPECT_TRUE(cc->fieldsBound());
    EXPECT_EQ(itemText(cc, IDC_ITP_CODEFILE), "conv.dll");
    EXPECT_EQ(cc->m_internalToPhys.libraries.GetItemCount(), 2);
    EXPECT_FALSE(method->hasCompuPhysToInternal()) << "binding created the other side";
    // The "LibraryRef" cell edits the library's short name.
    kelmot::test::showActive(&host);
    // Row 0 may hold either library, so the object behind it is taken and its new name is checked.
    OmxLibraryPtr first(cc->m_internalToPhys.libraries.getRowObject(0).get());
    ASSERT_TRUE(first);
    ASSERT_TRUE(typeIntoCell(cc->m_internalToPhys.libraries, 0, 0, u"LIB_RENAMED"));
    EXPECT_EQ(u8(CString(first->getShortName())), "LIB_RENAMED");
    // "..." answered and cancelled.
    {
        // The answers are used in order: the first browse gets a path, the second an empty list,
        // which stands for a cancelled dialog and must keep the path. None is left for the third,
        // on the side without a PROG-CODE, because no dialog may open there.
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {CString(u"/data/other.dll")});
        script.file(AfxPromptKind::FileOpen, {});
        cc->browseCodeFile(true);
        EXPECT_EQ(u8(CString(code->getCodeFile().c_str())), "/data/other.dll");
        cc->browseCodeFile(true);
        EXPECT_EQ(u8(CString(code->getCodeFile().c_str())), "/data/other.dll");
        // without a PROG-CODE on that side nothing opens
        cc->browseCodeFile(false);
    }
    // Typing into the other side creates its PROG-CODE.
    cc->m_physToInternal.syntax.SetWindowText(u"C");
    ASSERT_TRUE(method->getCompuPhysToInternal() && method->getCompuPhysToInternal()->getProgCode());
    // New through the selector, Delete of two rows.
    panelSelectors().selectLibrary = [&](ODBObject* owner, OmxLibraryPtr& library, const CString&, DbManager*) {
        EXPECT_EQ(owner, code.object());
        library = libs[2];
        return true;
    };
    focusList(host, cc->m_internalToPhys.libraries);
    cc->onNewCommand();
    ASSERT_EQ(code->getLibraryRefsCount(), 3u);
    EXPECT_EQ(cc->m_internalToPhys.libraries.GetItemCount(), 3);
    CEditListControl& list = cc->m_internalToPhys.libraries;
    // The list may order its rows differently from the references, so the row of the new library
    // is searched for.
    int rowOf2 = -1;
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.getRowObject(r).get() == libs[2].object()) rowOf2 = r;
    ASSERT_GE(rowOf2, 0);
    list.setCurrentRow(rowOf2);
    list.toggleRowSelection(rowOf2);
    // The second row is chosen to differ from the first: row 1 if the new library stands in row 0,
    // otherwise row 0. Two of three references are deleted and one stays.
    list.toggleRowSelection(rowOf2 == 0 ? 1 : 0);
    focusList(host, list);
    cc->onDeleteCommand();
    EXPECT_EQ(code->getLibraryRefsCount(), 1u);
    EXPECT_EQ(list.GetItemCount(), 1);
    // The replaced selector captures locals of this test by reference and the selectors outlive
    // the test, so the defaults are put back.
    panelSelectors() = PanelSelectors{};
    closePanel(*this);
    // A read-only panel ignores "..." and New.
    auto* readOnly = open(method, true);
    // Being called at all is the failure here, so the selector reports it and then declines.
    panelSelectors().selectLibrary = [&](ODBObject*, OmxLibraryPtr& library, const CString&, DbManager*) {
        ADD_FAILURE() << "read-only asked the selection";
        return false;
    };
    EXPECT_TRUE(writesNothing(db(), [&] {
        readOnly->m_codePanel->browseCodeFile(true);
        focusList(host, readOnly->m_codePanel->m_internalToPhys.libraries);
        readOnly->m_codePanel->onNewCommand();
    }));
    panelSelectors() = PanelSelectors{};
    close();
}

TEST(CompuMethodsOfSomersault, EveryMethodOpensWithoutWritingAndShowsItsScales) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    ImportedDatabase files;
    ASSERT_TRUE(files.open([&](ODB* db) {
        // Any result other than kPdxImportFailed counts as imported, including one that is not a
        // complete success.
        return importPDXToDatabase(db, orvadb::fromUtf8((dir / "odxtools/somersault.pdx").string()).c_str(), nullptr) !=
               kPdxImportFailed;
    }));
    DbManager& manager = files.manager;
    // One counter for each category from 0 to 8; the range test before counting keeps any other
    // value out of the array.
    int seen[9] = {};
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount(); ++c) {
        auto container = root->getDiagLayerContainers(c);
        for (uint32_t b = 0; b < container->getBaseVariantsCount(); ++b) {
            OmxDiagDataDictionarySpecPtr dds = container->getBaseVariants(b)->getDiagDataDictionarySpec();
            // A base variant may have no data dictionary. The null test stands in the loop
            // condition, so such a variant is passed over without a branch of its own.
            for (uint32_t d = 0; dds && d < dds->getDataObjectPropsCount(); ++d) {
                OmxCompuMethodPtr method = dds->getDataObjectProps(d)->getCompuMethod();
                if (!method) continue;
                const int category = static_cast<int>(method->getCategory());
                SCOPED_TRACE(u8(CString(dds->getDataObjectProps(d)->getShortName().c_str())));
                EXPECT_TRUE(writesNothing(manager.getDatabase(), [&] {
                    files.showAndClose<CCompuMethodDialog>(
                        new CCompuMethodDialog(method, &manager, nullptr, false), IDD_COMPU_METHOD, [&](CCompuMethodDialog* panel) {
                            if (category >= 0 && category <= 8) ++seen[category];
                            // A text table must have one row for each scale, which is the point
                            // where the displayed data are compared with the imported data.
                            if (category == 4)
                                EXPECT_EQ(panel->m_textTable.GetItemCount(),
                                          static_cast<int>(method->getCompuInternalToPhys()->getCompuScalesCount()));
                        });
                }));
            }
        }
    }
    // These two checks make sure that methods of the categories 1 and 4 were really opened, since
    // empty loops would pass everything above.
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[4], 0);
}
