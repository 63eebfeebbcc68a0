/*
 * Edits the scales of a computation method in three panels: one scale with offset, factor,
 * denominator and inverse value, one scale with free coefficient lists, and a grid of scales whose
 * current row feeds two coefficient lists. Opening a panel only reads; a missing scale, limit,
 * inverse value or coefficient is made when an input or a New command asks for it, the scale
 * before its parts. The two single-scale panels share a base that holds the scale and drops it
 * once it is empty. The helpers that append and delete coefficients serve both list panels, where
 * a coefficient's row number is its exponent.
 */
#include "panels/CompuScalePanels.h"

#include <tuple>

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/LimitDialog.h"
#include "panels/PanelListColumns.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/content.h"

namespace {
// Reads without creating, so binding a field to a missing coefficient leaves the data as it is. No
// scale, no coefficients or an index past the end all give an empty pointer: with one numerator
// stored, index 1 is empty and the factor field starts unbound.
OmxVPtr coefficient(OmxCompuScale* scale, bool numerator, uint32_t index) {
    OmxCompuRationalCoeffsPtr coeffs = scale ? scale->getCompuRationalCoeffs() : OmxCompuRationalCoeffsPtr();
    if (!coeffs) return {};
    if (numerator) return index < coeffs->getNumeratorsCount() ? coeffs->getNumerators(index) : OmxVPtr();
    return index < coeffs->getDenominatorsCount() ? coeffs->getDenominators(index) : OmxVPtr();
}

// Every successful call adds another scale, so a caller that wants just one has to check first
// that it holds none, as ensureScale does.
OmxCompuScalePtr appendScale(const OmxCompuMethodPtr& method) {
    if (!method) return {};
    OmxCompuInternalToPhysPtr scales = method->getOrCreateCompuInternalToPhys();
    return scales ? scales->appendCompuScales() : OmxCompuScalePtr();
}

// Uses the getter that does not create, so a removal cannot leave a new, empty scale container
// behind.
void removeScale(const OmxCompuMethodPtr& method, OmxCompuScale* scale) {
    OmxCompuInternalToPhysPtr scales = method ? method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
    if (scales && scale) scales->removeCompuScales(reinterpret_cast<ODBObject*>(scale));
}

OmxLimitPtr lowerOf(OmxCompuScale* s) { return s ? OmxLimitPtr(s->getLowerLimit()) : OmxLimitPtr(); }
OmxLimitPtr upperOf(OmxCompuScale* s) { return s ? OmxLimitPtr(s->getUpperLimit()) : OmxLimitPtr(); }

// The limit a limit panel of the scale asks for, created with the scale's.
ODBObjectPtr scaleLimit(OmxCompuScale* scale, bool upper) {
    if (!scale) return {};
    return upper ? ODBObjectPtr(scale->getOrCreateUpperLimit()) : ODBObjectPtr(scale->getOrCreateLowerLimit());
}

// The manager is asked again on each call, so an edit block set after the panel was opened still
// counts. A null manager blocks nothing.
bool writable(bool readOnly, DbManager* manager) {
    return !readOnly && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}
}  // namespace

// The column numbers must match the order in which addScaleColumns adds columns 0 to 6, with the
// inverse value added after them as column 7. Neighbouring columns share an element where they
// show two sides of it: 3 and 4 are the value and the interval type of the same lower limit, 5 and
// 6 those of the upper one.
ODBObjectPtr CScaleRatFuncList::getCellObject(ODBObject* rowObject, int column) {
    auto* scale = omxCast<OmxCompuScale>(rowObject);
    if (!scale) return ODBObjectPtr(rowObject);
    switch (column) {
        case 0:
        case 1: return scale->getShortLabel();
        case 2: return scale->getDescription();
        case 3:
        case 4: return scale->getLowerLimit();
        case 5:
        case 6: return scale->getUpperLimit();
        case 7: return scale->getCompuInverseValue();
        default: return ODBObjectPtr(rowObject);
    }
}

// A null scale counts as not empty, so a caller finds nothing to remove when there is no scale.
bool isEmptyScale(OmxCompuScale* scale) {
    return scale && !orvadb::hasContent(reinterpret_cast<ODBObject*>(scale), true);
}

// The order of these calls fixes the column indexes that getCellObject switches on; a column
// inserted here shifts all later cases there.
void addScaleColumns(CEditListControl& list, bool readOnly, DbManager* manager) {
    const bool ravelle = isRavelleRuleSet();
    addEditorColumn(list, u"ShortLabel", new CContentStringEdit<OmxText>);
    // Added under either rule set, with only the last flag differing, so the columns after it keep
    // their indexes.
    addEditorColumn(list, u"TI (ShortLabel)", new CTiStringEdit<OmxText>, kColSupplied, false, ravelle);
    // The 2 is this column's own index and has to change with its position.
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 2, readOnly, manager));
    addEditorColumn(list, u"LowerLimit", new CContentStringEdit<OmxLimit>);
    addEditorColumn(list, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
    addEditorColumn(list, u"UpperLimit", new CContentStringEdit<OmxLimit>);
    addEditorColumn(list, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
}

// Sorting is off because the row position carries meaning: row n holds the coefficient of x to the
// power n, and deleteCoefficients depends on the last row being the highest power. The exponent
// column has no editor; its text comes from writeExponentTexts.
void setupCoefficientList(CEditListControl& list, DbManager* manager, const char16_t* name, bool readOnly) {
    list.init(manager, name, eOmxClass_V);
    addEditorColumn(list, u"X-Exponent", nullptr, kColAscii, true);
    addEditorColumn(list, u"Coefficient", new CContentDoubleEditV<OmxV>);
    list.setSortDisabled(true);
    list.finishColumnSetup();
    list.setReadOnly(readOnly);
}

// Numbers the rows from 0, so three coefficients read 0, 1, 2. It has to run again after rows come
// or go. The window check lets a change notice arrive before the list control exists.
void writeExponentTexts(CEditListControl& list) {
    if (!list.GetSafeHwnd()) return;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        CString index;
        index.Format(u"%d", row);
        list.SetItemText(row, 0, index);
    }
}

// Takes both lists although it appends to one, because coefficients created here are the parent of
// both, and the other list must be bound to them too.
void appendCoefficient(CEditListControl& numerators, CEditListControl& denominators, OmxCompuScale* scale, bool numerator) {
    if (!scale) return;
    // The casts are unchecked, so the lists passed in must really be grids of coefficients under a
    // CompuRationalCoeffs parent.
    auto& num = static_cast<CDbGridCtrl<OmxCompuRationalCoeffsPtr, OmxVPtr>&>(numerators);
    auto& den = static_cast<CDbGridCtrl<OmxCompuRationalCoeffsPtr, OmxVPtr>&>(denominators);
    OmxCompuRationalCoeffsPtr coeffs = scale->getOrCreateCompuRationalCoeffs();
    if (!coeffs) return;
    // Lists filled before the coefficients existed show them from now on.
    if (!(num.getParentElement() == coeffs.object())) {
        grid::removeAllRows(num);
        num.fillFromParent(coeffs);
    }
    if (!(den.getParentElement() == coeffs.object())) {
        grid::removeAllRows(den);
        den.fillFromParent(coeffs);
    }
    // Appends to the data and inserts no row itself: the list is relied on to show the new element
    // of its parent, which is why the binding above has to come first.
    if (numerator)
        coeffs->appendNumerators();
    else
        coeffs->appendDenominators();
    CEditListControl& list = numerator ? numerators : denominators;
    writeExponentTexts(list);
    list.setCurrentRow(list.GetItemCount() - 1);
}

// Removes a coefficient only if it is the last one and sets any other to 0, since removing from
// the middle would move the higher coefficients down a power. With 5, 7, 9 and only row 1 selected
// the result is 5, 0, 9. With rows 1 and 2 selected, 9 goes first, 7 is then the last and goes
// too, leaving 5. This works only from the last row to the first.
void deleteCoefficients(CEditListControl& list, OmxCompuScale* scale, bool numerator) {
    if (!scale) return;
    for (int row : rowsFromLastToFirst(list)) {
        OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs();
        if (!coeffs) return;
        // Counted anew for each row, because a removal in the previous pass changes which
        // coefficient is the last.
        const uint32_t count = numerator ? coeffs->getNumeratorsCount() : coeffs->getDenominatorsCount();
        ODBObjectPtr object = list.getRowObject(row);
        if (!count || !omxCast<OmxV>(object.get())) continue;
        OmxVPtr last = numerator ? coeffs->getNumerators(count - 1) : coeffs->getDenominators(count - 1);
        if (last.object() == object.get()) {
            if (numerator)
                coeffs->removeNumerators(object.get());
            else
                coeffs->removeDenominators(object.get());
        } else {
            omxCast<OmxV>(object.get())->setContent(0.0);
        }
    }
    writeExponentTexts(list);
    // An emptied list gives 0 - 1 = -1, which is no row.
    list.setCurrentRow(list.GetItemCount() - 1);
}

// ---- the scale panels' common part

CScaleWithLimitsPanel::CScaleWithLimitsPanel(OmxCompuScalePtr scale, OmxCompuMethodPtr method, DbManager* manager,
                                             bool readOnly)
    : m_scale(std::move(scale)), m_method(std::move(method)), m_dbManager(manager) {
    linkElementPanelResources();
    // The parameter hides the member of the same name, so without this-> the parameter would be
    // assigned to itself.
    this->readOnly = readOnly;
}

// Needs the dialog's controls to exist, so it is called from OnInitDialog after the base class.
// The scale may still be missing, in which case both panels start without a limit. The two
// pointers kept here are what limitFor compares against to tell upper from lower.
void CScaleWithLimitsPanel::createLimitPanels() {
    m_upperFrame.SubclassDlgItem(IDC_SCALE_UPPER_FRAME, this);
    m_lowerFrame.SubclassDlgItem(IDC_SCALE_LOWER_FRAME, this);
    m_upper = new CLimitDialog(upperOf(m_scale.get()), this, readOnly, CLimitDialog::kTypedValue);
    m_lower = new CLimitDialog(lowerOf(m_scale.get()), this, readOnly, CLimitDialog::kTypedValue);
    m_upperFrame.createSubDialog(m_upper, IDD_LIMIT, readOnly);
    m_lowerFrame.createSubDialog(m_lower, IDD_LIMIT, readOnly);
}

// Keeps the scale it has and appends one only when there is none, so repeated inputs work on the
// same scale. It fails when there is no method to append to.
bool CScaleWithLimitsPanel::ensureScale() {
    if (!m_scale) m_scale = appendScale(m_method);
    return static_cast<bool>(m_scale);
}

bool CScaleWithLimitsPanel::writable() const { return ::writable(readOnly, m_dbManager); }

// The result says whether the control belongs to one of the two limit panels, not whether a limit
// was obtained: it is true with an empty out if no scale could be made. Callers stop on true and
// look at their own fields on false.
bool CScaleWithLimitsPanel::limitFor(CDbControl* control, ODBObjectPtr& out) {
    CLimitDialog* limitPanel = limitPanelOf(control);
    if (!limitPanel || (limitPanel != m_upper && limitPanel != m_lower)) return false;
    if (ensureScale()) out = scaleLimit(m_scale.get(), limitPanel == m_upper);
    return true;
}

// Clearing any one field tests the whole scale, so it goes only when nothing is left in it. After
// the removal the fields and both limit panels are detached, or they would go on editing elements
// of a scale no longer in the method. The next input makes a new scale through ensureScale.
// Returns true if the scale stays and false if it was dropped.
bool CScaleWithLimitsPanel::onControlCleared(CDbControl*) {
    if (!isEmptyScale(m_scale.get())) return true;
    removeScale(m_method, m_scale.get());
    m_scale = OmxCompuScalePtr();
    releaseFields();
    if (m_upper) m_upper->setLimit(OmxLimitPtr());
    if (m_lower) m_lower->setLimit(OmxLimitPtr());
    return false;
}

// ---- the single scale of a LINEAR method

CCompuMethodScaleDialog::CCompuMethodScaleDialog(OmxCompuScalePtr scale, DbManager* manager, OmxCompuMethodPtr method,
                                                 bool readOnly)
    : CScaleWithLimitsPanel(std::move(scale), std::move(method), manager, readOnly) {}

CCompuMethodScaleDialog::~CCompuMethodScaleDialog() = default;

// Numerator 0 is the offset, numerator 1 the factor, and denominator 0 divides their sum: offset
// 10, factor 2 and denominator 4 turn 3 into (10 + 2 * 3) / 4 = 4. Each control is subclassed
// before it is bound, and the layout items are applied last.
BOOL CCompuMethodScaleDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layOut();
    createLimitPanels();
    m_offset.SubclassDlgItem(IDC_SCALE_OFFSET, this);
    m_factor.SubclassDlgItem(IDC_SCALE_FACTOR, this);
    m_denominator.SubclassDlgItem(IDC_SCALE_DENOMINATOR, this);
    m_inverse.SubclassDlgItem(IDC_SCALE_INVERSE, this);
    m_offset.bindTyped(coefficient(m_scale.get(), true, 0).get(), this, readOnly);
    m_factor.bindTyped(coefficient(m_scale.get(), true, 1).get(), this, readOnly);
    m_denominator.bindTyped(coefficient(m_scale.get(), false, 0).get(), this, readOnly);
    m_inverse.bindTyped(m_scale ? m_scale->getCompuInverseValue().get() : nullptr, this, readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// The limits share the top row, the numerator spans the width below them with offset and
// factor side by side, the denominator and the inverse value share the row below; each field
// fills its group below the group's title.
void CCompuMethodScaleDialog::layOut() {
    // Four horizontal dialog units are one average character width and four vertical ones half a
    // character height, so the margins grow with the dialog font.
    CRect unit(0, 0, 4, 4);
    MapDialogRect(&unit);
    const int mx = unit.Width(), my = unit.Height();
    auto title = [this](UINT group) { return frameTitleHeight(GetDlgItem(group)); };
    // Splits the width of one control between two with a gap of mx. Over 400 pixels with inset and
    // mx of 8, the left one starts at 8 and is 200 - 8 - 4 = 188 wide, ending at 196; the right
    // one runs from 204 to 392, also 188. The right one copies top and height from the left, so
    // the left one's vertical items are added before each call.
    auto halves = [&](UINT left, UINT right, UINT over, int inset) {
        layout.AddItem(left, over, AlignKind::LeftAtLeft, inset);
        layout.AddItem(left, over, AlignKind::WidthPercent, 50, -inset - mx / 2);
        layout.AddItem(right, left, AlignKind::LeftAtRight, mx);
        layout.AddItem(right, left, AlignKind::TopAtTop, 0);
        layout.AddItem(right, left, AlignKind::HeightOf, 0);
        layout.AddItem(right, over, AlignKind::RightAtRight, -inset);
    };
    const std::pair<UINT, UINT> fields[] = {{IDC_SCALE_OFFSET_GROUP, IDC_SCALE_OFFSET},
                                            {IDC_SCALE_FACTOR_GROUP, IDC_SCALE_FACTOR},
                                            {IDC_SCALE_DENOMINATOR_GROUP, IDC_SCALE_DENOMINATOR},
                                            {IDC_SCALE_INVERSE_GROUP, IDC_SCALE_INVERSE}};
    CRect field;
    GetDlgItem(IDC_SCALE_OFFSET)->GetWindowRect(&field);
    // With a title of 15, a field of 22 and my of 8 the group is 45 high. The field is placed at
    // 15 + 2 = 17 and ends at 39, which leaves 6 below it.
    const int fieldGroupHeight = title(IDC_SCALE_OFFSET_GROUP) + field.Height() + my;
    layout.AddItem(IDC_SCALE_LOWER_FRAME, 0, AlignKind::TopAtTop, my);
    layout.AddItem(IDC_SCALE_LOWER_FRAME, 0, AlignKind::HeightFixed, 0, limitFrameHeight(this, IDC_SCALE_LOWER_FRAME));
    halves(IDC_SCALE_LOWER_FRAME, IDC_SCALE_UPPER_FRAME, 0, mx);
    layout.AddItem(IDC_SCALE_NUMERATOR_GROUP, 0, AlignKind::LeftAtLeft, mx);
    layout.AddItem(IDC_SCALE_NUMERATOR_GROUP, IDC_SCALE_LOWER_FRAME, AlignKind::TopAtBottom, my);
    layout.AddItem(IDC_SCALE_NUMERATOR_GROUP, 0, AlignKind::RightAtRight, -mx);
    layout.AddItem(IDC_SCALE_OFFSET_GROUP, IDC_SCALE_NUMERATOR_GROUP, AlignKind::TopAtTop,
                   title(IDC_SCALE_NUMERATOR_GROUP) + my / 2);
    layout.AddItem(IDC_SCALE_OFFSET_GROUP, 0, AlignKind::HeightFixed, 0, fieldGroupHeight);
    halves(IDC_SCALE_OFFSET_GROUP, IDC_SCALE_FACTOR_GROUP, IDC_SCALE_NUMERATOR_GROUP, mx);
    // Closes the group around its content. It comes after the offset group's items because that
    // group hangs from this one's top, and this bottom in turn follows that group.
    layout.AddItem(IDC_SCALE_NUMERATOR_GROUP, IDC_SCALE_OFFSET_GROUP, AlignKind::BottomAtBottom, my);
    layout.AddItem(IDC_SCALE_DENOMINATOR_GROUP, IDC_SCALE_NUMERATOR_GROUP, AlignKind::TopAtBottom, my);
    layout.AddItem(IDC_SCALE_DENOMINATOR_GROUP, 0, AlignKind::HeightFixed, 0, fieldGroupHeight);
    halves(IDC_SCALE_DENOMINATOR_GROUP, IDC_SCALE_INVERSE_GROUP, IDC_SCALE_NUMERATOR_GROUP, 0);
    for (const auto& [group, id] : fields) {
        layout.AddItem(id, group, AlignKind::LeftAtLeft, mx);
        layout.AddItem(id, group, AlignKind::RightAtRight, -mx);
        layout.AddItem(id, group, AlignKind::TopAtTop, title(group) + my / 4);
    }
}

// An empty result means the input has no element to go to: editing is blocked, the control is not
// one of this panel's, or the parts could not be made.
ODBObjectPtr& CCompuMethodScaleDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    if (!writable() || limitFor(control, out)) return out;
    // Tested before ensureScale, so a foreign control cannot add a scale to the method.
    const bool known = control == &m_offset || control == &m_factor || control == &m_denominator || control == &m_inverse;
    if (!known || !ensureScale()) return out;
    if (control == &m_inverse) {
        out = m_scale->getOrCreateCompuInverseValue();
        return out;
    }
    OmxCompuRationalCoeffsPtr coeffs = m_scale->getOrCreateCompuRationalCoeffs();
    if (!coeffs) return out;
    if (control == &m_denominator) {
        if (coeffs->getDenominatorsCount() == 0) coeffs->appendDenominators();
        out = coeffs->getDenominators(0);
        return out;
    }
    // A factor typed while there are no numerators appends two, so the value lands at index 1 and
    // not in the offset's place. A later input into the offset then finds numerator 0 already
    // there.
    const uint32_t index = control == &m_offset ? 0 : 1;
    while (coeffs->getNumeratorsCount() <= index) coeffs->appendNumerators();
    out = coeffs->getNumerators(index);
    return out;
}

void CCompuMethodScaleDialog::releaseFields() {
    for (auto* field : {&m_offset, &m_factor, &m_denominator}) field->store(nullptr);
    m_inverse.store(nullptr);
}

// ---- the rational function of a RAT-FUNC method

CCompuMethodRatFuncDialog::CCompuMethodRatFuncDialog(OmxCompuMethodPtr method, OmxCompuScalePtr scale,
                                                     DbManager* manager, bool readOnly)
    : CScaleWithLimitsPanel(std::move(scale), std::move(method), manager, readOnly) {}

CCompuMethodRatFuncDialog::~CCompuMethodRatFuncDialog() = default;

BOOL CCompuMethodRatFuncDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_DENOMINATOR_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DENOMINATOR_LIST, IDC_DENOMINATOR_GROUP, AlignKind::StretchKeepRight, 0);
    // The numerators as wide as the denominators below them.
    layout.AddItem(IDC_NUMERATOR_GROUP, IDC_DENOMINATOR_GROUP, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_NUMERATOR_LIST, IDC_DENOMINATOR_LIST, AlignKind::RightAtRight, 0);
    createLimitPanels();
    m_inverse.SubclassDlgItem(IDC_RATFUNC_INVERSE, this);
    m_inverse.bindTyped(m_scale ? m_scale->getCompuInverseValue().get() : nullptr, this, readOnly);
    m_numerators.SubclassDlgItem(IDC_NUMERATOR_LIST, this);
    m_denominators.SubclassDlgItem(IDC_DENOMINATOR_LIST, this);
    setupCoefficientList(m_numerators, m_dbManager, u"IDX_NUMERATORS_CTRL", readOnly);
    setupCoefficientList(m_denominators, m_dbManager, u"IDX_DENUMERATORS_CTRL", readOnly);
    // Without coefficients both lists are filled from an empty parent; appendCoefficient binds
    // them once the first New has created the coefficients.
    OmxCompuRationalCoeffsPtr coeffs = m_scale ? m_scale->getCompuRationalCoeffs() : OmxCompuRationalCoeffsPtr();
    m_numerators.fillFromParent(coeffs);
    m_denominators.fillFromParent(coeffs);
    layout.AlignItems(this);
    return TRUE;
}

// Serves the limits and the inverse value only. Coefficients come from the New command, so a
// control of the coefficient lists gets an empty result here.
ODBObjectPtr& CCompuMethodRatFuncDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    if (!writable() || limitFor(control, out)) return out;
    if (control == &m_inverse && ensureScale()) out = m_scale->getOrCreateCompuInverseValue();
    return out;
}

// The object does not tell which list it belongs to, so both are renumbered.
void CCompuMethodRatFuncDialog::onObjectChanged(ODBObject* object) {
    if (readOnly || !object || object->getClassId() != eOmxClass_V) return;
    writeExponentTexts(m_numerators);
    writeExponentTexts(m_denominators);
}

void CCompuMethodRatFuncDialog::onNewCommand() {
    if (!writable()) return;
    // Focus is read before the edits are ended, since closing a cell editor can move it.
    const bool denominators = listHasFocus(m_denominators), numerators = listHasFocus(m_numerators);
    m_denominators.endEdit(true);
    m_numerators.endEdit(true);
    if (!denominators && !numerators) return;
    // Comes after the focus test, so a New given outside both lists creates no scale.
    if (!ensureScale()) return;
    appendCoefficient(m_numerators, m_denominators, m_scale.get(), !denominators);
}

void CCompuMethodRatFuncDialog::onDeleteCommand() {
    if (!writable() || !m_scale) return;
    const bool denominators = listHasFocus(m_denominators), numerators = listHasFocus(m_numerators);
    m_denominators.endEdit(true);
    m_numerators.endEdit(true);
    if (denominators) deleteCoefficients(m_denominators, m_scale.get(), false);
    else if (numerators) deleteCoefficients(m_numerators, m_scale.get(), true);
}

// ---- the scales of a SCALE-RAT-FUNC method

CCompuMethodScaleRatFuncDialog::CCompuMethodScaleRatFuncDialog(OmxCompuMethodPtr method, DbManager* manager, bool readOnly)
    : m_method(std::move(method)), m_dbManager(manager) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}

CCompuMethodScaleRatFuncDialog::~CCompuMethodScaleRatFuncDialog() = default;

BOOL CCompuMethodScaleRatFuncDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_SCALES_GROUP, 0, AlignKind::WidthPercent, 50, 0);
    layout.AddItem(IDC_SCALES_LIST, IDC_SCALES_GROUP, AlignKind::WidthOf, -16);
    // The coefficient lists follow the widened scales, or the scales grid would cover them.
    for (auto [group, list, inset] : {std::tuple{IDC_NUMERATOR_GROUP, IDC_NUMERATOR_LIST, 6},
                                      std::tuple{IDC_DENOMINATOR_GROUP, IDC_DENOMINATOR_LIST, 10}}) {
        // Chained to the scales group, so the left edge moves with that group's width while the
        // right edge stays at the panel's.
        layout.AddItem(group, IDC_SCALES_GROUP, AlignKind::LeftAtRight, 12);
        layout.AddItem(list, group, AlignKind::LeftAtLeft, inset);
        // Both take the room to the panel's right edge.
        layout.AddItem(group, 0, AlignKind::RightAtRight, -8);
        layout.AddItem(list, group, AlignKind::RightAtRight, -inset);
    }
    m_scales.SubclassDlgItem(IDC_SCALES_LIST, this);
    m_numerators.SubclassDlgItem(IDC_NUMERATOR_LIST, this);
    m_denominators.SubclassDlgItem(IDC_DENOMINATOR_LIST, this);
    m_scales.init(m_dbManager, u"IDX_SCALERATIONAL_CTRL", eOmxClass_CompuScale);
    addScaleColumns(m_scales, readOnly, m_dbManager);
    // Has to follow addScaleColumns directly, as getCellObject expects the inverse value in column
    // 7.
    addEditorColumn(m_scales, u"CompuInverseValue", new CVDoubleEditV<OmxCompuInverseValue>);
    m_scales.finishColumnSetup();
    m_scales.setReadOnly(readOnly);
    setupCoefficientList(m_numerators, m_dbManager, u"IDX_NUMERATORS_CTRL", readOnly);
    setupCoefficientList(m_denominators, m_dbManager, u"IDX_DENUMERATORS_CTRL", readOnly);
    // For any other category the grid stays empty until fillScales is called.
    if (m_method && m_method->getCategory() == 8) fillScales();
    layout.AlignItems(this);
    return TRUE;
}

// Fills the grid once. A call before the window exists does not set the flag, so a later call can
// still fill. The flag is set even if the method has no scales yet; onNewCommand then binds the
// grid to the container it creates.
void CCompuMethodScaleRatFuncDialog::fillScales() {
    if (m_filled || !m_scales.GetSafeHwnd()) return;
    m_filled = true;
    m_scales.fillFromParent(m_method ? m_method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr());
    if (m_scales.GetItemCount() > 0) {
        // The row must be current before the next call, which takes the scale from the current row
        // and not from its argument.
        m_scales.setCurrentRow(0);
        showCoefficientsOfSelectedScale(m_scales.getRowObject(0).get());
    }
}

OmxCompuScalePtr CCompuMethodScaleRatFuncDialog::currentScale() {
    const int row = m_scales.getCurrentRow();
    return row >= 0 ? OmxCompuScalePtr(m_scales.getRowObject(row)) : OmxCompuScalePtr();
}

// The object only confirms that the selection is a scale; the coefficients come from the grid's
// current row. A scale without coefficients leaves both lists empty.
void CCompuMethodScaleRatFuncDialog::showCoefficientsOfSelectedScale(ODBObject* object) {
    if (!m_numerators.GetSafeHwnd() || !m_denominators.GetSafeHwnd() || !omxCast<OmxCompuScale>(object)) return;
    OmxCompuScalePtr scale = currentScale();
    if (!scale) return;
    // read only: the coefficients are created by the first New in a coefficient list
    OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs();
    clearNumeratorList();
    m_numerators.fillFromParent(coeffs);
    clearDenominatorList();
    m_denominators.fillFromParent(coeffs);
}

// The open edit and the cell selection end before the rows go, so neither refers to a deleted row.
void CCompuMethodScaleRatFuncDialog::clearNumeratorList() {
    if (!m_numerators.GetSafeHwnd()) return;
    m_numerators.endEdit(true);
    m_numerators.clearCellSelection();
    m_numerators.deleteAllRows();
}

void CCompuMethodScaleRatFuncDialog::clearDenominatorList() {
    if (!m_denominators.GetSafeHwnd()) return;
    m_denominators.endEdit(true);
    m_denominators.clearCellSelection();
    m_denominators.deleteAllRows();
}

void CCompuMethodScaleRatFuncDialog::onObjectChanged(ODBObject* object) {
    if (readOnly || !object || object->getClassId() != eOmxClass_V) return;
    writeExponentTexts(m_numerators);
    writeExponentTexts(m_denominators);
}

void CCompuMethodScaleRatFuncDialog::onNewCommand() {
    if (!writable(readOnly, m_dbManager)) return;
    const bool denominators = listHasFocus(m_denominators), numerators = listHasFocus(m_numerators);
    const bool scales = listHasFocus(m_scales);
    m_denominators.endEdit(true);
    m_numerators.endEdit(true);
    m_scales.endEdit(true);
    if (denominators || numerators) {
        // Without a current scale this does nothing, as appendCoefficient returns on null.
        appendCoefficient(m_numerators, m_denominators, currentScale().get(), !denominators);
    } else if (scales && m_method) {
        OmxCompuInternalToPhysPtr parent = m_method->getOrCreateCompuInternalToPhys();
        // A grid filled before the container existed has no parent. It is bound here, before the
        // append, so that the new scale appears in it.
        if (!(m_scales.getParentElement() == parent.object())) {
            grid::removeAllRows(m_scales);
            m_scales.fillFromParent(parent);
            // Keeps a later fillScales from filling the grid a second time.
            m_filled = true;
        }
        if (parent) parent->appendCompuScales();
    }
}

void CCompuMethodScaleRatFuncDialog::onDeleteCommand() {
    if (!writable(readOnly, m_dbManager)) return;
    const bool denominators = listHasFocus(m_denominators), numerators = listHasFocus(m_numerators);
    const bool scales = listHasFocus(m_scales);
    m_denominators.endEdit(true);
    m_numerators.endEdit(true);
    m_scales.endEdit(true);
    if (denominators || numerators) {
        CEditListControl& list = denominators ? static_cast<CEditListControl&>(m_denominators) : m_numerators;
        deleteCoefficients(list, currentScale().get(), !denominators);
    } else if (scales && m_method) {
        OmxCompuInternalToPhysPtr parent = m_method->getCompuInternalToPhys();
        if (!parent) return;
        // Goes from the last row to the first, so a removal does not shift the rows still to be
        // handled.
        for (int row : rowsFromLastToFirst(m_scales))
            if (ODBObjectPtr object = m_scales.getRowObject(row); omxCast<OmxCompuScale>(object.get()))
                parent->removeCompuScales(object.get());
        // With no scale left, the coefficient lists would still show those of a removed one.
        if (m_scales.GetItemCount() == 0) {
            clearNumeratorList();
            clearDenominatorList();
        }
    }
}
