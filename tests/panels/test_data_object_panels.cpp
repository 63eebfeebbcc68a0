// The physical-type, limit and internal-constraint panels of a data object.
#include "element_panel_helpers.h"
#include "appconfig/settings.h"
#include "panels/InternalConstrDialog.h"
#include "panels/LimitDialog.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/ScaleConstraintFill.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace panelstest;
using namespace constraintfill;

namespace {

// Builds data objects in the host's database and opens property panels on them, then compares what
// the panels enable, show and store with tables of cases or typed input. Most tests follow one
// path: prepare the elements, commit, open a panel with show(), act on its controls, then check
// the model, the undo count or both. The closePanel() call between cases frees the host for the
// next panel. Opening and closing are wrapped in writesNothing() in many places, because merely
// looking at an element must not change it.
struct DataObjects : PanelHost {
    // The defaults give an 8-bit coded type 2 (A_UINT32) and no compu method. Category 0 is a real
    // category here, so only a negative value removes the compu method, while for the coded type 0
    // already means none.
    OmxDataObjectPropPtr makeDop(int codedType = 2, uint32_t bits = 8, int category = -1) {
        OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
        // 0 and -1: a DOP without that part (a new one has them all)
        if (codedType > 0) {
            OmxDiagCodedTypePtr coded = dop->getOrCreateDiagCodedType();
            coded->setBaseDataType(codedType);
            coded->setBitLength(bits);
        } else {
            dop->removeDiagCodedType();
        }
        if (category >= 0) dop->getOrCreateCompuMethod()->setCategory(category);
        else dop->removeCompuMethod();
        // Closes the setup as its own step, so that undo counts taken later cover only what the
        // test itself does.
        db()->commit(true);
        return dop;
    }
    // A null text leaves the content unset but still stores the interval type. In the tables
    // below, type 1 is OPEN, type 2 includes the limit value, and type 3 goes with a limit that
    // has no text.
    static void setLimit(OmxLimit* limit, const char16_t* text, int type) {
        if (text) limit->setContent(text);
        limit->setIntervalType(type);
    }
    // Appends a row at the end, so rows keep the order of the calls. It does not commit; a caller
    // that counts undo steps has to do so before it starts counting.
    OmxScaleConstrPtr addConstraint(OmxInternalConstr* c, const char16_t* lo, int lt, const char16_t* hi, int ht,
                                    int validity = kValid) {
        OmxScaleConstrPtr s = c->appendScaleConstrs();
        // The raw pointer is used only within this statement, while the temporary smart pointer
        // that get() was called on is still alive.
        setLimit(s->getOrCreateLowerLimit().get(), lo, lt);
        setLimit(s->getOrCreateUpperLimit().get(), hi, ht);
        s->setValidity(validity);
        return s;
    }
};

// Picks the combo entry with that text and commits it, as a pick by the author does.
template <class Combo>
void pick(Combo& combo, const char16_t* text) {
    // The search starts at the top because of -1 and needs the whole text to match. A text that is
    // not in the list also gives -1, which clears the selection instead of picking something.
    // Setting the selection from code does not count as user input, hence the explicit commit()
    // after it.
    combo.SetCurSel(combo.FindStringExact(-1, text));
    combo.commit();
}

}  // namespace

// Two conditions combine. The data type must be editable at all: not read-only, and for a DOP or
// DTC-DOP a compu method with a category other than 0. Then the data type decides the rest: 2
// allows the radix, 3 and 4 allow the precision, 1 allows neither. A function parameter has no
// compu method to ask, so its data type stays editable with category -1.
TEST_F(DataObjects, PhysicalTypeEnablesWhatDataTypeOwnerAndCategoryAllow) {
    struct Case {
        const char* name;
        int dataType;
        const char* owner;   // "dop", "dtcdop", "function"
        int category;        // -1: no compu method
        bool readOnly;
        bool dataTypeOn, radixOn, precisionOn;
    } cases[] = {
        {"unsigned", 2, "dop", 1, false, true, true, false},
        {"float32", 3, "dop", 3, false, true, false, true},
        {"float64 of a DTC-DOP", 4, "dtcdop", 4, false, true, false, true},
        {"signed", 1, "dop", 1, false, true, false, false},
        {"no compu method", 2, "dop", -1, false, false, false, false},
        {"category none", 3, "dtcdop", 0, false, false, false, false},
        {"function parameter", 3, "function", -1, false, true, false, true},
        {"read-only", 2, "dop", 1, true, false, false, false},
    };
    auto node = manager.getDatabaseRoot()->appendFunctionDictionaries()->appendFunctionNodes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxPhysicalTypePtr type;
        if (std::string(c.owner) == "dop") {
            OmxDataObjectPropPtr dop = dds->appendDataObjectProps();
            // A new DOP already has a compu method, so the -1 case must remove it explicitly;
            // leaving it alone would test a different state.
            if (c.category >= 0) dop->getOrCreateCompuMethod()->setCategory(c.category);
            else dop->removeCompuMethod();
            type = dop->getOrCreatePhysicalType();
        } else if (std::string(c.owner) == "dtcdop") {
            OmxDtcDopPtr dop = dds->appendDtcDops();
            if (c.category >= 0) dop->getOrCreateCompuMethod()->setCategory(c.category);
            else dop->removeCompuMethod();
            type = dop->getOrCreatePhysicalType();
        } else {
            type = node->appendFunctionInParams()->getOrCreatePhysicalType();
        }
        type->setBaseDataType(c.dataType);
        CPhysicalTypeDialog* panel = nullptr;
        // The read-only flag goes to the panel and to show() alike, so both work in the same mode.
        // The pointer is assigned inside the lambda because writesNothing() returns only whether
        // the database stayed unchanged.
        EXPECT_TRUE(writesNothing(db(), [&] { panel = show(new CPhysicalTypeDialog(type.object(), c.readOnly), IDD_PHYSICAL_TYPE, c.readOnly); }));
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_DATATYPE), c.dataTypeOn);
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_DATATYPE_LABEL), c.dataTypeOn);
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_RADIX), c.radixOn);
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_RADIX_LABEL), c.radixOn);
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_PRECISION), c.precisionOn);
        EXPECT_EQ(itemEnabled(panel, IDC_PHYS_PRECISION_LABEL), c.precisionOn);
        // Closing is checked separately from opening, since a panel could also store control
        // contents on its way out.
        EXPECT_TRUE(writesNothing(db(), [&] { closePanel(*this); }));
    }
}

// Uses a type that carries both a radix and a precision although data type 3 uses only the
// precision. Such leftovers must survive viewing, and only a data type picked by the author may
// remove them.
TEST_F(DataObjects, RadixAndPrecisionGoOnlyWithADataTypeChangeInThePanel) {
    OmxDataObjectPropPtr dop = makeDop(2, 8, 1);
    OmxPhysicalTypePtr type = dop->getOrCreatePhysicalType();
    type->setBaseDataType(3);
    type->setDisplayRadix(1);
    type->setPrecision(2);
    db()->commit(true);
    CPhysicalTypeDialog* panel = nullptr;
    // Shown (also read-only), the attributes of other data types stay.
    for (bool readOnly : {true, false}) {
        EXPECT_TRUE(writesNothing(db(), [&] { panel = show(new CPhysicalTypeDialog(type.object(), readOnly), IDD_PHYSICAL_TYPE, readOnly); }));
        EXPECT_TRUE(type->hasDisplayRadix());
        EXPECT_TRUE(type->hasPrecision());
        if (readOnly) closePanel(*this);
    }
    // The author picks A_INT32: the radix and the precision go in the same undo step.
    const uint32_t undo = db()->getUndoCount();
    pick(panel->m_dataType, u"A_INT32");
    // Closes the undo step before counting. The new data type and both removals must share it, so
    // the count rises by exactly one and a single undo() below restores all three.
    db()->commit(true);
    EXPECT_EQ(type->getBaseDataType(), 1);
    EXPECT_FALSE(type->hasDisplayRadix());
    EXPECT_FALSE(type->hasPrecision());
    EXPECT_EQ(db()->getUndoCount(), undo + 1);
    EXPECT_FALSE(itemEnabled(panel, IDC_PHYS_PRECISION));
    db()->undo();
    EXPECT_EQ(type->getBaseDataType(), 3);
    EXPECT_TRUE(type->hasDisplayRadix());
    EXPECT_TRUE(type->hasPrecision());
    // A_UINT32 keeps a radix; a new compu category of the DOP is followed at once.
    pick(panel->m_dataType, u"A_UINT32");
    EXPECT_TRUE(type->hasDisplayRadix());
    EXPECT_FALSE(type->hasPrecision());
    // The category changes in the model while the panel stays open, so the panel has to react to
    // the DOP and not only to its own controls. Category 0 disables the data type, 4 enables it
    // again.
    dop->getCompuMethod()->setCategory(0);
    EXPECT_FALSE(itemEnabled(panel, IDC_PHYS_DATATYPE));
    dop->getCompuMethod()->setCategory(4);
    EXPECT_TRUE(itemEnabled(panel, IDC_PHYS_DATATYPE));
    // Being disabled for a while must not cost the radix; disabling is not a data type change.
    EXPECT_TRUE(type->hasDisplayRadix());
    closePanel(*this);
}

// The last constructor argument selects which of the two value controls is attached to the limit.
// The second argument, null throughout this test, is where a creator for an absent limit would go.
TEST_F(DataObjects, LimitValueKindsAndInputIntoAnAbsentLimit) {
    OmxDataObjectPropPtr dop = makeDop(2, 8, 1);
    OmxLowerLimitPtr lower = dop->getOrCreateInternalConstr()->getOrCreateLowerLimit();
    lower->setContent(u"7");
    db()->commit(true);
    // Kind 0 binds the typed value, kind 1 the value text; the other stays unbound.
    auto* typed = show(new CLimitDialog(OmxLimitPtr(lower), nullptr, false, CLimitDialog::kTypedValue), IDD_LIMIT);
    EXPECT_EQ(typed->m_typedValue.boundObject(), OmxLimitPtr(lower).get());
    EXPECT_FALSE(typed->m_valueText.boundObject);
    closePanel(*this);
    auto* text = show(new CLimitDialog(OmxLimitPtr(lower), nullptr, false, CLimitDialog::kValueText), IDD_LIMIT);
    EXPECT_EQ(text->m_valueText.boundObject, OmxLimitPtr(lower).get());
    EXPECT_EQ(itemText(text, IDC_LIMIT_VALUE), "7");
    closePanel(*this);
    // Without a limit and without a creator the typed text stays shown and nothing is stored.
    auto* none = show(new CLimitDialog(OmxLimitPtr(), nullptr, false, CLimitDialog::kValueText), IDD_LIMIT);
    // Setting the window text stands for typing: with a creator the same call makes the limit, as
    // the constraint panel's test shows. Here there is nothing to write to, and the input must not
    // be wiped from the control either.
    EXPECT_TRUE(writesNothing(db(), [&] { none->m_valueText.SetWindowText(u"12"); }));
    EXPECT_EQ(itemText(none, IDC_LIMIT_VALUE), "12");
    closePanel(*this);
}

// Elements come into being one at a time, and only the one that received input: typing a lower
// limit must not produce an upper one. Otherwise, opening or partly filling the panel would leave
// empty elements in the data.
TEST_F(DataObjects, ConstraintPanelCreatesTheConstraintAndItsLimitOnFirstInput) {
    OmxDataObjectPropPtr dop = makeDop(2, 8, 1);
    CInternalConstrDialog* panel = nullptr;
    // Asserted rather than expected, because everything below works on this panel and on a DOP
    // that still has no constraint.
    ASSERT_TRUE(writesNothing(db(), [&] { panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR); }));
    EXPECT_FALSE(dop->hasInternalConstr());
    EXPECT_FALSE(panel->canFill());
    EXPECT_FALSE(panel->m_fillButton.IsWindowEnabled());
    // An internal lower limit typed in: the constraint and its limit come into being.
    panel->m_internalLower->m_typedValue.stringChild.SetWindowText(u"3");
    ASSERT_TRUE(dop->hasInternalConstr());
    ASSERT_TRUE(dop->getInternalConstr()->getLowerLimit());
    EXPECT_EQ(u8(dop->getInternalConstr()->getLowerLimit()->getContent()), "3");
    EXPECT_FALSE(dop->getInternalConstr()->getUpperLimit());
    // A physical upper limit typed as text: the PHYS-CONSTR and its upper limit.
    panel->m_physicalUpper->m_valueText.SetWindowText(u"99.5");
    ASSERT_TRUE(dop->hasPhysConstr());
    EXPECT_EQ(u8(dop->getPhysConstr()->getUpperLimit()->getContent()), "99.5");
    // The interval type of the other internal limit, picked there, creates that limit too.
    pick(panel->m_internalUpper->m_intervalType, u"OPEN");
    ASSERT_TRUE(dop->getInternalConstr()->getUpperLimit());
    // Type 1 is the stored value for OPEN. The limit exists here through its interval type alone,
    // with no value typed.
    EXPECT_EQ(dop->getInternalConstr()->getUpperLimit()->getIntervalType(), 1);
    closePanel(*this);
    // Read-only creates nothing.
    OmxDataObjectPropPtr other = makeDop(2, 8, 1);
    panel = show(new CInternalConstrDialog(other.object(), &manager, nullptr, true), IDD_INTERNAL_CONSTR, true);
    // The window text can still be set from code in read-only mode, so the refusal to create
    // anything has to come from the panel's logic and not just from a disabled control.
    EXPECT_TRUE(writesNothing(db(), [&] { panel->m_physicalLower->m_valueText.SetWindowText(u"1"); }));
    EXPECT_FALSE(other->hasPhysConstr());
    closePanel(*this);
}

// The fill walks the allowed range, which comes from the internal limits or, without them, from
// the coded type, and appends a row for each stretch that no constraint or scale covers. For 8
// unsigned bits with [10, 20] taken, this gives 0 to 9 and 21 to 255.
TEST_F(DataObjects, FillAddsTheGapsAsNotDefinedConstraints) {
    // One interval as text plus interval type for each end. Texts are compared literally, so the
    // expected "010" would not match a reformatted "10".
    struct Limit {
        const char16_t* lo;
        int lt;
        const char16_t* hi;
        int ht;
    };
    // Integers step to the neighbouring value, so [10, 20] leaves gaps ending at 9 and starting at
    // 21, both ends included. Floats have no neighbour, so the gap reuses the same number with an
    // OPEN end: 0 to 10 and 20 to 100, without 10 and 20. An integer interval that is OPEN at 10
    // does not cover 10, so the next gap starts there. The reversed [50, 20] takes up only 50: the
    // gaps are 0 to 49 and 51 to 255.
    struct Case {
        const char* name;
        int coded;
        uint32_t bits;
        int category;
        const char16_t* internalLower;   // null: no limit
        const char16_t* internalUpper;
        std::vector<Limit> constraints;
        std::vector<Limit> scales;       // of the compu method (hi null: a single point)
        std::vector<Limit> expected;
        // Matters only for the signed cases: 8 bits reach down to -128 with no encoding or with 4,
        // but only to -127 with 3 or 5, where one bit pattern is a second zero. Cases that leave
        // it out get 0.
        int encoding = 0;                // BASE-TYPE-ENCODING of the coded type (0: none)
    } cases[] = {
        {"A_UINT32 8 bits around [10, 20]", 2, 8, 1, nullptr, nullptr, {{u"10", 2, u"20", 2}}, {},
         {{u"0", 2, u"9", 2}, {u"21", 2, u"255", 2}}},
        {"A_FLOAT64 0..100 around [10, 20]", 4, 64, 1, u"0", u"100", {{u"10", 2, u"20", 2}}, {},
         {{u"0", 2, u"10", 1}, {u"20", 1, u"100", 2}}},
        {"an OPEN upper limit", 2, 8, 1, u"0", u"20", {{u"0", 2, u"10", 1}}, {}, {{u"10", 2, u"20", 2}}},
        {"a gap inside another constraint is removed", 2, 8, 1, u"0", u"9", {{nullptr, 3, u"20", 2}}, {}, {}},
        {"internal limit texts kept", 2, 8, 0, u"010", u"0200", {}, {}, {{u"010", 2, u"0200", 2}}},
        {"a TEXTTABLE's scales are covered", 2, 8, 4, nullptr, nullptr, {}, {{u"0", 2, u"4", 2}, {u"5", 2, nullptr, 2}},
         {{u"6", 2, u"255", 2}}},
        {"a string coded type fills nothing", 5, 8, 1, nullptr, nullptr, {{u"10", 2, u"20", 2}}, {}, {}},
        {"A_INT32 8 bits without an encoding (two's complement) starts at -128", 1, 8, 0, nullptr, nullptr, {}, {},
         {{u"-128", 2, u"127", 2}}},
        {"A_INT32 8 bits in two's complement starts at -128", 1, 8, 0, nullptr, nullptr, {}, {},
         {{u"-128", 2, u"127", 2}}, 4},
        {"A_INT32 8 bits in one's complement starts at -127", 1, 8, 0, nullptr, nullptr, {}, {},
         {{u"-127", 2, u"127", 2}}, 3},
        {"A_INT32 8 bits in sign-magnitude starts at -127", 1, 8, 0, nullptr, nullptr, {}, {},
         {{u"-127", 2, u"127", 2}}, 5},
        {"40-bit unsigned upper end", 2, 40, 0, nullptr, nullptr, {}, {}, {{u"0", 2, u"1099511627775", 2}}},
        {"an interval ending below its start ends the scan", 2, 8, 1, nullptr, nullptr, {{u"50", 2, u"20", 2}}, {},
         {{u"0", 2, u"49", 2}, {u"51", 2, u"255", 2}}},
        {"a float point interval ends the scan", 4, 64, 1, u"0", u"10", {{u"5", 2, u"5", 2}}, {},
         {{u"0", 2, u"5", 1}, {u"5", 1, u"10", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxDataObjectPropPtr dop = makeDop(c.coded, c.bits, c.category);
        if (c.encoding) dop->getDiagCodedType()->setBaseTypeEncoding(c.encoding);
        // Created even when the case has no limits and no rows, because without an INTERNAL-CONSTR
        // the fill cannot run at all.
        OmxInternalConstrPtr constraint = dop->getOrCreateInternalConstr();
        if (c.internalLower) constraint->getOrCreateLowerLimit()->setContent(c.internalLower);
        if (c.internalUpper) constraint->getOrCreateUpperLimit()->setContent(c.internalUpper);
        for (const Limit& l : c.constraints) addConstraint(constraint.get(), l.lo, l.lt, l.hi, l.ht);
        for (const Limit& l : c.scales) {
            // The first scale creates the internal-to-phys part, later ones reuse it. For a single
            // point only the lower limit is made, so the fill must read {5, no upper} as the value
            // 5 and go on at 6.
            OmxCompuScalePtr scale = dop->getCompuMethod()->getOrCreateCompuInternalToPhys()->appendCompuScales();
            setLimit(scale->getOrCreateLowerLimit().get(), l.lo, l.lt);
            if (l.hi) setLimit(scale->getOrCreateUpperLimit().get(), l.hi, l.ht);
        }
        db()->commit(true);
        // New rows are appended, so the existing ones keep their indexes and the first added row
        // sits at this count.
        const uint32_t before = constraint->getScaleConstrsCount();
        auto* panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR);
        const int rowsBefore = panel->m_list.GetItemCount();
        const uint32_t undo = db()->getUndoCount();
        panel->fillScaleConstraints();
        // Must stop the test on a mismatch, since the loop below indexes the added rows by the
        // expected number.
        ASSERT_EQ(constraint->getScaleConstrsCount(), before + c.expected.size());
        // All gaps of one fill form a single undo step, also when there are two; a fill that finds
        // no gap must not leave an empty step behind.
        EXPECT_EQ(db()->getUndoCount(), undo + (c.expected.empty() ? 0 : 1));
        EXPECT_EQ(panel->m_list.GetItemCount(), rowsBefore + static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            OmxScaleConstrPtr added = constraint->getScaleConstrs(before + static_cast<uint32_t>(i));
            const Limit& e = c.expected[i];
            EXPECT_EQ(added->getValidity(), kNotDefined) << i;
            EXPECT_EQ(u8(added->getLowerLimit()->getContent()), u8(CString(e.lo))) << i;
            EXPECT_EQ(added->getLowerLimit()->getIntervalType(), e.lt) << i;
            EXPECT_EQ(u8(added->getUpperLimit()->getContent()), u8(CString(e.hi))) << i;
            EXPECT_EQ(added->getUpperLimit()->getIntervalType(), e.ht) << i;
        }
        closePanel(*this);
    }
}

// What is needed depends on the compu category: 1 needs at least one valid row, 4 needs at least
// one scale, and without a compu method the constraint alone is enough. A missing coded type does
// not block the fill, but a string type does, and so does read-only mode.
TEST_F(DataObjects, FillButtonFollowsWhetherTheFillCanRun) {
    struct Case {
        const char* name;
        int coded;      // 0: no coded type
        int category;   // -1: no compu method
        bool constraint, validRow, scales, readOnly;
        bool enabled;
    } cases[] = {
        {"no INTERNAL-CONSTR", 2, 1, false, false, false, false, false},
        {"IDENTICAL without a valid constraint", 2, 1, true, false, false, false, false},
        {"IDENTICAL with a valid constraint", 2, 1, true, true, false, false, true},
        {"TEXTTABLE with scales", 2, 4, true, false, true, false, true},
        {"TEXTTABLE without scales", 2, 4, true, false, false, false, false},
        {"no compu method", 2, -1, true, false, false, false, true},
        {"no coded type", 0, 1, true, true, false, false, true},
        {"string coded type", 5, 1, true, true, false, false, false},
        {"read-only", 2, 1, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxDataObjectPropPtr dop = makeDop(c.coded, 8, c.category);
        if (c.constraint) {
            OmxInternalConstrPtr constraint = dop->getOrCreateInternalConstr();
            // A case without a valid row still gets a row, marked NotDefined. This shows that the
            // validity counts and not the mere presence of a row.
            addConstraint(constraint.get(), u"1", 2, u"2", 2, c.validRow ? kValid : kNotDefined);
        }
        // The scale gets no limits; its presence alone is enough to enable the button.
        if (c.scales) dop->getCompuMethod()->getOrCreateCompuInternalToPhys()->appendCompuScales();
        CInternalConstrDialog* panel = nullptr;
        EXPECT_TRUE(writesNothing(db(), [&] { panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, c.readOnly), IDD_INTERNAL_CONSTR, c.readOnly); }));
        EXPECT_EQ(panel->m_fillButton.IsWindowEnabled() != FALSE, c.enabled);
        if (c.readOnly) {
            // Calls the fill directly, past the disabled button, so the method itself has to
            // refuse in read-only mode.
            EXPECT_TRUE(writesNothing(db(), [&] { panel->fillScaleConstraints(); }));
        }
        EXPECT_TRUE(writesNothing(db(), [&] { closePanel(*this); }));
    }
    // The button follows a change of the model.
    OmxDataObjectPropPtr dop = makeDop(2, 8, 1);
    OmxScaleConstrPtr row = addConstraint(dop->getOrCreateInternalConstr().get(), u"1", 2, u"2", 2, kNotDefined);
    db()->commit(true);
    auto* panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR);
    EXPECT_FALSE(panel->m_fillButton.IsWindowEnabled());
    // Only the model changes here, with no commit and no reopening, so the open panel must
    // re-evaluate the button by itself.
    row->setValidity(kValid);
    EXPECT_TRUE(panel->m_fillButton.IsWindowEnabled());
    EXPECT_EQ(u8(panel->m_fillButton.GetTooltipText()), "Fills all gaps with \"NotDefined\" in ScaleConstraint list");
    closePanel(*this);
}

// The current tab is kept in the settings under "Constrain" and outlives the panel. The test
// therefore sets page 0 before it starts and again at the end, so that neither an earlier run nor
// this one decides which page another test sees.
TEST_F(DataObjects, ConstraintTabIsRememberedAndScaleConstraintsComeAndGo) {
    setTabPage(u"Constrain", 0);
    OmxDataObjectPropPtr dop = makeDop(2, 8, 1);
    OmxInternalConstrPtr constraint = dop->getOrCreateInternalConstr();
    db()->commit(true);
    auto* panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR);
    EXPECT_TRUE(itemVisible(panel, IDC_INTERNAL_LOWER_FRAME));
    EXPECT_FALSE(itemVisible(panel, IDC_PHYSICAL_LOWER_FRAME));
    EXPECT_FALSE(itemVisible(panel, IDC_INTERNAL_GROUP));
    kelmot::test::showActive(&host);
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "internal_constraint.png").empty());
    panel->m_tabs.SetCurSel(1);
    // Selecting a tab from code does not report a change the way a click does, so the page switch
    // has to be requested.
    panel->showCurrentTab();
    EXPECT_FALSE(itemVisible(panel, IDC_FILL_SCALECONSTR));
    EXPECT_TRUE(itemVisible(panel, IDC_PHYSICAL_UPPER_FRAME));
    EXPECT_TRUE(itemVisible(panel, IDC_SCALECONSTR_LIST));
    closePanel(*this);
    EXPECT_EQ(getTabPage(u"Constrain"), 1);
    panel = show(new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR);
    EXPECT_EQ(panel->currentTab(), 1);
    EXPECT_TRUE(itemVisible(panel, IDC_PHYSICAL_LOWER_FRAME));
    // New and Delete act while the list has the focus.
    kelmot::test::showActive(&host);
    // The list does not have the focus yet, so this first command must add nothing; the three
    // after SetFocus() each add a row.
    panel->onNewCommand();
    EXPECT_EQ(constraint->getScaleConstrsCount(), 0u);
    panel->m_list.SetFocus();
    for (int i = 0; i < 3; ++i) panel->onNewCommand();
    ASSERT_EQ(constraint->getScaleConstrsCount(), 3u);
    EXPECT_EQ(panel->m_list.GetItemCount(), 3);
    // Holds on to the last row before the deletion, to prove afterwards that this very element
    // survived and not just that one row is left.
    OmxScaleConstrPtr kept = constraint->getScaleConstrs(2);
    panel->m_list.setCurrentRow(0);
    // Rows 0 and 1 are both selected, so one Delete has to remove two rows. The focus is set again
    // before it because the command is ignored otherwise.
    panel->m_list.toggleRowSelection(0);
    panel->m_list.toggleRowSelection(1);
    panel->m_list.SetFocus();
    panel->onDeleteCommand();
    ASSERT_EQ(constraint->getScaleConstrsCount(), 1u);
    EXPECT_EQ(constraint->getScaleConstrs(0), kept);
    EXPECT_EQ(panel->m_list.GetItemCount(), 1);
    // The cells of a row edit the row's label, description and limits.
    OmxLowerLimitPtr lower = kept->getOrCreateLowerLimit();
    // Column 5 must lead to the lower limit element itself, column 3 to the row's own constraint,
    // and column 7 has no object to edit here.
    EXPECT_EQ(panel->m_list.getCellObject(kept.object(), 5).get(), lower.object());
    EXPECT_EQ(panel->m_list.getCellObject(kept.object(), 3).get(), kept.object());
    EXPECT_FALSE(panel->m_list.getCellObject(kept.object(), 7));
    closePanel(*this);
    setTabPage(u"Constrain", 0);
}

// Runs on real imported data instead of the fixture's hand-made elements, and so needs its own
// database. It skips when the file is absent, as the test data is optional.
TEST(ConstraintsOfComparamSpecs, EveryDopOpensWithoutWriting) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/data/ISO_15765_2.odx-cs"))
        GTEST_SKIP() << "ISO_15765_2.odx-cs is not in the test data";
    ImportedDatabase db;
    ASSERT_TRUE(db.open([&](ODB* odb) {
        ImportSettings settings;
        return importODXToDatabase(odb, {orvadb::fromUtf8((dir / "odxtools/data/ISO_15765_2.odx-cs").string())}, nullptr,
                                   settings, nullptr);
    }));
    DbManager& manager = db.manager;
    // Counts the DOPs that have a constraint. Without the final check the test could pass on data
    // where the row comparison never ran.
    int withConstraint = 0;
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    for (uint32_t s = 0; s < root->getComparamSubsetsCount(); ++s) {
        auto subset = root->getComparamSubsets(s);
        for (uint32_t d = 0; d < subset->getDataObjectPropsCount(); ++d) {
            OmxDataObjectPropPtr dop = subset->getDataObjectProps(d);
            SCOPED_TRACE(u8(CString(dop->getShortName().c_str())));
            // Covers the whole life of the panel, opening, comparing and closing, for one DOP at a
            // time, so the trace names the one that caused a write.
            EXPECT_TRUE(writesNothing(manager.getDatabase(), [&] {
                db.showAndClose<CInternalConstrDialog>(
                    new CInternalConstrDialog(dop.object(), &manager, nullptr, false), IDD_INTERNAL_CONSTR,
                    [&](CInternalConstrDialog* panel) {
                        // A DOP without a constraint is still opened and closed, but has no rows
                        // to compare; asking for the constraint this way does not create it.
                        if (OmxInternalConstrPtr c = dop->getInternalConstr()) {
                            ++withConstraint;
                            EXPECT_EQ(panel->m_list.GetItemCount(), static_cast<int>(c->getScaleConstrsCount()));
                        }
                    });
            }));
        }
    }
    EXPECT_GT(withConstraint, 0);
}
