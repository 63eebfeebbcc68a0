/*
 * Edits a compu method by showing the one list or panel that fits its category, with default and
 * inverse value fields above it for three of the categories. OnInitDialog() attaches the lists and
 * builds two of the panels; updateCategoryState() then hides everything and shows, fills or builds
 * what the category needs, and runs again from onObjectChanged() when the category has changed.
 * The three lists share one parent, the method's internal-to-phys element, whose scales are their
 * rows. Filling them creates nothing in the model: missing elements are made by the
 * getOrCreateObject() methods and by onNewCommand().
 */
#include "panels/CompuMethodDialog.h"

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/special/SpecialTexts.h"
#include "panels/CompuCodeDialog.h"
#include "panels/CompuScalePanels.h"
#include "panels/PanelListColumns.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/value_types.h"
#include "platform/pavlet/redrawstopper.h"

#include <cmath>
#include <optional>

namespace {
// Compared with getCategory() cast to int, so the numbers have to match the model's. A number not
// listed here shows neither a list nor a panel.
enum Category { kLinear = 2, kScaleLinear = 3, kTextTable = 4, kCompucode = 5, kTabIntp = 6, kRatFunc = 7, kScaleRatFunc = 8 };

// Columns of the text-table list, in the order of its setup.
namespace textcol {
// textTablePart() tests the same positions as plain numbers: Content is 3, LowerLimit 5,
// UpperLimit 8 and InverseValue 11. Inserting or moving a column means changing this enum, that
// function and the setup calls together.
enum : int { ShortLabel, ShortLabelTi, Description, Content, ContentTi, LowerLimit, LowerLimitHex, LowerInterval,
             UpperLimit, UpperLimitHex, UpperInterval, InverseValue, InverseValueHex };
}
// Columns of the scale list: the shared scale columns, then the coefficients.
namespace scalecol {
// Offset is 7, so addScaleColumns() has to add exactly seven columns before setupScaleList() adds
// the coefficients. scaleListPart() uses the same positions as plain numbers.
enum : int { ShortLabel, ShortLabelTi, Description, LowerLimit, LowerInterval, UpperLimit, UpperInterval, Offset,
             Factor, Denominator, InverseValue };
}

// Gives null for a method without a parent or with one that is neither a DATA-OBJECT-PROP nor a
// DTC-DOP.
ODBObject* ownerDop(OmxCompuMethod* method) {
    ODBObject* owner = method ? reinterpret_cast<ODBObject*>(method)->getParent() : nullptr;
    return owner && (owner->getClassId() == eOmxClass_DataObjectProp || owner->getClassId() == eOmxClass_DtcDop) ? owner : nullptr;
}

// A text identifier alone is enough to make a text count as filled.
bool emptyText(const OmxVtPtr& vt) { return !vt || (vt->getContent().empty() && vt->getTi().empty()); }
bool emptyInverse(const OmxCompuInverseValuePtr& inverse) {
    return !inverse || (!inverse->hasV() && emptyText(inverse->getVt()));
}
// Unlike the two helpers above, this one is false for null. defaultValueEdited() relies on that: a
// true result means that there is a default value to remove, and so also an element that holds it.
bool emptyDefault(const OmxCompuDefaultValuePtr& value) {
    return value && !value->hasV() && emptyText(value->getVt()) && emptyInverse(value->getCompuInverseValue());
}

void show(CWnd* panel, unsigned id, bool on) {
    if (CWnd* w = panel->GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// The value a new text-table entry takes: one above every value an entry holds (a lower limit
// alone is its entry's value), 0 for the first. Limits that are no number hold none. None where
// the next whole number is beyond what a double holds exactly: the entry then gets no limits,
// which the check names, rather than a value another entry has.
MString nextFreeTextTableValue(const OmxCompuInternalToPhysPtr& scales) {
    // Kept optional and not started at 0, so that a table with only negative values continues from
    // them: a highest value of -5 gives -4. Entries up to 7.5 give 8, because the fraction is
    // dropped before 1 is added.
    std::optional<double> highest;
    for (uint32_t i = 0; scales && i < scales->getCompuScalesCount(); ++i) {
        OmxCompuScalePtr scale = scales->getCompuScales(i);
        for (const MString& text : {scale->getLowerLimit() ? scale->getLowerLimit()->getContent() : MString(),
                                    scale->getUpperLimit() ? scale->getUpperLimit()->getContent() : MString()})
            if (std::optional<double> v = orvadb::readNumber(text); v && (!highest || *v > *highest)) highest = v;
    }
    const double next = highest ? std::floor(*highest) + 1 : 0;
    // The bound is 2 to the power of 53, above which a double no longer holds every whole number:
    // adding 1 to it gives the same value back. A highest value of 9007199254740991 therefore
    // already yields the empty text. The test also keeps the cast below within the range of long
    // long.
    if (std::fabs(next) >= 9007199254740992.0) return MString();
    return orvadb::fromUtf8(std::to_string(static_cast<long long>(next)));
}
}  // namespace

template <class Base>
void CDefaultValueField<Base>::commit() {
    // The field's value has to be written first, because defaultValueEdited() looks at the model
    // to see whether the default value has become empty.
    Base::commit();
    if (owner) owner->defaultValueEdited();
}

namespace {
// The parts of a scale that a list cell edits.
enum class ScalePart { None, Label, LowerLimit, UpperLimit, ConstText, Const, Inverse };

// The part of the current row's scale that the list's current cell edits, made when absent.
ODBObjectPtr& createScalePart(CEditListControl& list, ScalePart (*partOf)(int column), ODBObjectPtr& out) {
    // The list's current cell alone decides what is made. Without a current row the scale is null
    // and the result stays empty.
    const int row = list.getCurrentRow();
    const CColumnItemData* column = list.getColumnData(list.getCurrentColumn());
    OmxCompuScalePtr scale(row >= 0 ? list.getRowObject(row) : ODBObjectPtr());
    // The scale itself is the answer for columns that edit no separate part, such as the
    // description.
    out = ODBObjectPtr(scale.object());
    if (!scale || !column) return out;
    switch (partOf(column->columnId)) {
        case ScalePart::Label: out = scale->getOrCreateShortLabel(); break;
        case ScalePart::LowerLimit: out = scale->getOrCreateLowerLimit(); break;
        case ScalePart::UpperLimit: out = scale->getOrCreateUpperLimit(); break;
        // The text lies one level deeper than the other parts, so a missing constant is made along
        // with it.
        case ScalePart::ConstText: out = scale->getOrCreateCompuConst()->getOrCreateVt(); break;
        case ScalePart::Const: out = scale->getOrCreateCompuConst(); break;
        case ScalePart::Inverse: out = scale->getOrCreateCompuInverseValue(); break;
        case ScalePart::None: break;
    }
    return out;
}

// The hex and interval columns lead to the same limit as the column they accompany: 8, 9 and 10
// all edit the upper limit. Column 2, the description, has no part here.
ScalePart textTablePart(int column) {
    if (column <= 1) return ScalePart::Label;
    if (column == 3 || column == 4) return ScalePart::ConstText;
    if (column >= 5 && column <= 7) return ScalePart::LowerLimit;
    if (column >= 8 && column <= 10) return ScalePart::UpperLimit;
    if (column == 11 || column == 12) return ScalePart::Inverse;
    return ScalePart::None;
}
// Columns 7 to 10, the coefficients and the inverse value, give None, which makes
// CScaleList::getOrCreateObject() pass them on to its base class.
ScalePart scaleListPart(int column) {
    if (column <= 1) return ScalePart::Label;
    if (column == 3 || column == 4) return ScalePart::LowerLimit;
    if (column == 5 || column == 6) return ScalePart::UpperLimit;
    return ScalePart::None;
}
// A point of the interpolation table is a scale whose lower limit is the internal value and whose
// constant is the physical value.
ScalePart pointPart(int column) { return column == 0 ? ScalePart::LowerLimit : column == 1 ? ScalePart::Const : ScalePart::None; }
}  // namespace

// The control is ignored, since the current cell already tells which part of the scale is being
// edited.
ODBObjectPtr& CTextTableList::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    return createScalePart(*this, textTablePart, out);
}

// The coefficient and inverse value cells are the scale grid's own.
ODBObjectPtr& CScaleList::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    const CColumnItemData* column = getColumnData(getCurrentColumn());
    if (column && scaleListPart(column->columnId) != ScalePart::None) return createScalePart(*this, scaleListPart, out);
    return ScaleList::getOrCreateObject(out, control);
}

ODBObjectPtr& CTabInterList::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    return createScalePart(*this, pointPart, out);
}

// The reading counterpart of createScalePart(): it returns the part a cell shows and creates
// nothing. Both mappings have to name the same part for a column, or input would go into a
// different object from the one displayed.
ODBObjectPtr CTextTableList::getCellObject(ODBObject* rowObject, int column) {
    auto* scale = omxCast<OmxCompuScale>(rowObject);
    if (!scale) return ODBObjectPtr(rowObject);
    switch (column) {
        case textcol::ShortLabel:
        case textcol::ShortLabelTi: return scale->getShortLabel();
        case textcol::Description: return scale->getDescription();
        case textcol::Content:
        case textcol::ContentTi: {
            OmxCompuConstPtr constant = scale->getCompuConst();
            // Null and not the scale when the constant is missing, so the cell has no object until
            // an edit makes one.
            return constant ? ODBObjectPtr(constant->getVt()) : ODBObjectPtr();
        }
        case textcol::LowerLimit:
        case textcol::LowerLimitHex:
        case textcol::LowerInterval: return scale->getLowerLimit();
        case textcol::UpperLimit:
        case textcol::UpperLimitHex:
        case textcol::UpperInterval: return scale->getUpperLimit();
        case textcol::InverseValue:
        case textcol::InverseValueHex: return scale->getCompuInverseValue();
        default: return ODBObjectPtr(rowObject);
    }
}

ODBObjectPtr CScaleList::getCellObject(ODBObject* rowObject, int column) {
    auto* scale = omxCast<OmxCompuScale>(rowObject);
    if (!scale) return ODBObjectPtr(rowObject);
    // Offset and factor are the first and second numerator, and the denominator is the first of
    // its own list. Numerators 10 and 2 with denominator 4 put 10, 2 and 4 into the three cells.
    // The counts are checked first, so with a single numerator the factor cell has no object.
    OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs();
    switch (column) {
        case scalecol::ShortLabel:
        case scalecol::ShortLabelTi: return scale->getShortLabel();
        case scalecol::Description: return scale->getDescription();
        case scalecol::LowerLimit:
        case scalecol::LowerInterval: return scale->getLowerLimit();
        case scalecol::UpperLimit:
        case scalecol::UpperInterval: return scale->getUpperLimit();
        case scalecol::Offset:
        case scalecol::Factor: {
            const uint32_t i = column == scalecol::Offset ? 0 : 1;
            return coeffs && i < coeffs->getNumeratorsCount() ? ODBObjectPtr(coeffs->getNumerators(i)) : ODBObjectPtr();
        }
        case scalecol::Denominator:
            return coeffs && coeffs->getDenominatorsCount() ? ODBObjectPtr(coeffs->getDenominators(0)) : ODBObjectPtr();
        case scalecol::InverseValue: return scale->getCompuInverseValue();
        default: return ODBObjectPtr(rowObject);
    }
}

ODBObjectPtr CTabInterList::getCellObject(ODBObject* rowObject, int column) {
    auto* scale = omxCast<OmxCompuScale>(rowObject);
    if (!scale) return ODBObjectPtr(rowObject);
    if (column == 0) return scale->getLowerLimit();
    if (column == 1) return scale->getCompuConst();
    return ODBObjectPtr(rowObject);
}

CCompuMethodDialog::CCompuMethodDialog(OmxCompuMethodPtr method, DbManager* manager, CVDlgCtrlParent*, bool readOnly)
    : m_method(std::move(method)), m_dbManager(manager) {
    linkElementPanelResources();
    this->readOnly = readOnly;
    // The inverse fields report to the dialog as well, because emptying the inverse value can be
    // what leaves the whole default value empty.
    m_textDefault.owner = m_textInverse.owner = this;
    m_numberDefault.owner = this;
    m_numberInverse.owner = this;
}

// Closing writes nothing: an empty default value read from a file stays as it was.
CCompuMethodDialog::~CCompuMethodDialog() = default;

// The manager is asked on every call, since its state can change while the dialog is open, whereas
// readOnly is what the constructor was given. Without a manager, readOnly alone decides.
bool CCompuMethodDialog::writable() const {
    return !readOnly && !(m_dbManager && (m_dbManager->isReadOnly() || m_dbManager->isEditBlocked()));
}

BOOL CCompuMethodDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    placeItems();
    m_category.SubclassDlgItem(IDC_COMPU_CATEGORY, this);
    // The category is only displayed here: the field has no parent to create objects and is
    // disabled below. A change made elsewhere arrives through onObjectChanged().
    m_category.bindTyped(m_method.get(), nullptr, false);
    m_category.EnableWindow(FALSE);
    setupTextTableList();
    const int category = m_method ? static_cast<int>(m_method->getCategory()) : 0;
    // The default and inverse items are attached to the editors the category needs. For a category
    // without a default value they stay plain dialog items until updateCategoryState() needs them.
    if (category == kTextTable) bindTextFields();
    if (category == kScaleLinear || category == kScaleRatFunc) bindNumberFields();
    setupScaleList();
    setupInterpolationList();
    // Has to come before updateCategoryState(), which skips the program code and scale panels
    // while their pointers are null and would leave them unfilled.
    createComputationPanels();
    updateCategoryState();
    layout.AlignItems(this);
    return TRUE;
}

// The category, default and inverse value in the top row; below them, over the rest of the page,
// the one list or panel the category shows (each keeps its template's inner margins).
void CCompuMethodDialog::placeItems() {
    // Turns dialog units into pixels, so that all gaps follow the dialog font.
    auto dlu = [this](int x, int y) {
        CRect r(0, 0, x, y);
        MapDialogRect(&r);
        return CSize(r.Width(), r.Height());
    };
    const CSize gap = dlu(7, 6), inner = dlu(6, 11);
    layout.AddItem(IDC_COMPU_CATEGORY_GROUP, 0, AlignKind::WidthPercent, 35, 0);
    layout.AddItem(IDC_COMPU_CATEGORY, IDC_COMPU_CATEGORY_GROUP, AlignKind::WidthOf, -10);
    // Each group is placed to the right of the one before it: the default value next to the
    // category, the inverse value next to the default value. The widths of 35, 28 and 28 percent
    // add up to 91, and the rest is left for the gaps.
    unsigned left = IDC_COMPU_CATEGORY_GROUP;
    for (auto [group, field] : {std::pair{IDC_DEFAULT_VALUE_GROUP, IDC_DEFAULT_VALUE}, {IDC_INVERSE_VALUE_GROUP, IDC_INVERSE_VALUE}}) {
        layout.AddItem(group, left, AlignKind::LeftAtRight, gap.cx);
        layout.AddItem(group, IDC_COMPU_CATEGORY_GROUP, AlignKind::TopAtTop, 0);
        layout.AddItem(group, 0, AlignKind::WidthPercent, 28, 0);
        layout.AddItem(field, group, AlignKind::LeftAtLeft, inner.cx);
        layout.AddItem(field, group, AlignKind::TopAtTop, inner.cy);
        layout.AddItem(field, group, AlignKind::WidthOf, -2 * inner.cx);
        left = group;
    }
    // All these areas get the same rectangle and lie on top of each other, which works because
    // updateCategoryState() shows one of them at a time.
    for (unsigned area : {IDC_COMPU_SCALE_FRAME, IDC_COMPU_CODE_FRAME, IDC_COMPU_RATFUNC_FRAME, IDC_COMPU_SCALERATFUNC_FRAME,
                          IDC_TEXTTABLE_GROUP, IDC_SCALES_GROUP, IDC_POINTS_GROUP}) {
        layout.AddItem(area, 0, AlignKind::LeftAtLeft, gap.cx);
        layout.AddItem(area, IDC_COMPU_CATEGORY_GROUP, AlignKind::TopAtBottom, gap.cy);
        layout.AddItem(area, 0, AlignKind::RightAtRight, -gap.cx);
        layout.AddItem(area, 0, AlignKind::BottomAtBottom, -gap.cy);
    }
    for (auto [group, list] : {std::pair{IDC_TEXTTABLE_GROUP, IDC_TEXTTABLE_LIST}, {IDC_SCALES_GROUP, IDC_SCALES_LIST},
                               {IDC_POINTS_GROUP, IDC_POINTS_LIST}}) {
        layout.AddItem(list, group, AlignKind::LeftAtLeft, inner.cx);
        layout.AddItem(list, group, AlignKind::TopAtTop, inner.cy);
        layout.AddItem(list, group, AlignKind::RightAtRight, -inner.cx);
        // The bottom uses the horizontal inset of 6 units; the taller one of 11 is for the top
        // edge, where a group box draws its caption.
        layout.AddItem(list, group, AlignKind::BottomAtBottom, -inner.cx);
    }
}

void CCompuMethodDialog::setupTextTableList() {
    m_textTable.SubclassDlgItem(IDC_TEXTTABLE_LIST, this);
    m_textTable.init(m_dbManager, u"IDX_TEXTTABLE_CTRL", eOmxClass_CompuScale);
    // The three hex columns are built with this DOP.
    ODBObject* dop = ownerDop(m_method.get());
    if (!dop) return;   // a method of another owner: no columns
    const bool ravelle = isRavelleRuleSet();
    // One flag switches the editor and the column kind of both limits, so the lower and upper
    // limit of an entry are treated alike.
    const bool unsignedLimits = codedBaseDataTypeOfMethod(m_method.get()) == 2;
    // Called once per limit column, because each column needs an editor window of its own.
    auto limitEditor = [&]() -> CWnd* {
        if (unsignedLimits) return new CContentStringToUnsignedEdit<OmxLimit>;
        return new CContentStringEdit<OmxLimit>;
    };
    const int limitKind = unsignedLimits ? kColUNum : kColSupplied;
    addEditorColumn(m_textTable, u"ShortLabel", new CContentStringEdit<OmxText>);
    addEditorColumn(m_textTable, u"TI (ShortLabel)", new CTiStringEdit<OmxText>, kColSupplied, false, ravelle);
    addEditorColumn(m_textTable, u"Description", new CDescriptionEditDlg(&m_textTable, 2, readOnly, m_dbManager));
    addEditorColumn(m_textTable, u"Content", new CContentStringEdit<OmxVt>);
    addEditorColumn(m_textTable, u"TI (Content)", new CTiStringEdit<OmxVt>, kColSupplied, false, ravelle);
    addEditorColumn(m_textTable, u"LowerLimit", limitEditor(), limitKind);
    addEditorColumn(m_textTable, u"LowerLimit [HEX]", new CStringValueHexShowOnly<OmxLimit>(dop), kColPdu, true);
    addEditorColumn(m_textTable, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
    addEditorColumn(m_textTable, u"UpperLimit", limitEditor(), limitKind);
    addEditorColumn(m_textTable, u"UpperLimit [HEX]", new CStringValueHexShowOnly<OmxLimit>(dop), kColPdu, true);
    addEditorColumn(m_textTable, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
    addEditorColumn(m_textTable, u"CompuInverseValue", new CVDoubleEditV<OmxCompuInverseValue>);
    addEditorColumn(m_textTable, u"CompuInverseValue [HEX]", new CVDoubleValueHexShowOnly<OmxCompuInverseValue>(dop),
                    kColPdu, true);
    m_textTable.finishColumnSetup();
    m_textTable.m_csvHidden = false;
    m_textTable.setReadOnly(readOnly);
}

void CCompuMethodDialog::setupScaleList() {
    m_scales.SubclassDlgItem(IDC_SCALES_LIST, this);
    m_scales.init(m_dbManager, u"IDX_SCALE_CTRL", eOmxClass_CompuScale);
    addScaleColumns(m_scales, readOnly, m_dbManager);
    addEditorColumn(m_scales, u"Offset", new CContentDoubleEditV<OmxV>);
    addEditorColumn(m_scales, u"Factor", new CContentDoubleEditV<OmxV>);
    addEditorColumn(m_scales, u"Denominator", new CContentDoubleEditV<OmxV>);
    addEditorColumn(m_scales, u"CompuInverseValue", new CVDoubleEditV<OmxCompuInverseValue>);
    m_scales.finishColumnSetup();
    m_scales.setReadOnly(readOnly);
}

void CCompuMethodDialog::setupInterpolationList() {
    m_points.SubclassDlgItem(IDC_POINTS_LIST, this);
    m_points.init(m_dbManager, u"IDX_TABINTER_CTRL", eOmxClass_CompuScale);
    addEditorColumn(m_points, u"Internal", new CContentStringEdit<OmxLimit>);
    addEditorColumn(m_points, u"Physical", new CVDoubleEditV<OmxCompuConst>);
    m_points.finishColumnSetup();
    m_points.setReadOnly(readOnly);
}

void CCompuMethodDialog::createComputationPanels() {
    // The linear and rational function panels are missing here because they are built around the
    // first scale; updateCategoryState() makes them when their category is first shown. The frame
    // for the linear one is attached already.
    m_scaleFrame.SubclassDlgItem(IDC_COMPU_SCALE_FRAME, this);
    m_codeFrame.SubclassDlgItem(IDC_COMPU_CODE_FRAME, this);
    m_codePanel = new CCompuMethodCompucodeDialog(m_method, m_dbManager, readOnly);
    m_codeFrame.createSubDialog(m_codePanel, IDD_COMPU_CODE, readOnly);
    m_scaleRatFuncFrame.SubclassDlgItem(IDC_COMPU_SCALERATFUNC_FRAME, this);
    m_scaleRatFuncPanel = new CCompuMethodScaleRatFuncDialog(m_method, m_dbManager, readOnly);
    m_scaleRatFuncFrame.createSubDialog(m_scaleRatFuncPanel, IDD_COMPU_SCALERATFUNC, readOnly);
}

OmxCompuInternalToPhysPtr CCompuMethodDialog::internalToPhys(bool createIt) {
    if (!m_method) return {};
    OmxCompuInternalToPhysPtr scales =
        createIt ? m_method->getOrCreateCompuInternalToPhys() : m_method->getCompuInternalToPhys();
    // A list that was shown before the element existed has no parent yet and could not show a
    // scale added to it. Each attached list that has another parent or none is filled, not just
    // the visible one. The casts give the three different list classes the one pointer type that
    // the loop needs.
    if (createIt && scales)
        for (CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>* list :
             {static_cast<CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>*>(&m_textTable),
              static_cast<CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>*>(&m_scales),
              static_cast<CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>*>(&m_points)})
            if (list->GetSafeHwnd() && !(list->getParentElement() == scales.object())) list->fillFromParent(scales);
    return scales;
}

// A list is filled when its category first shows it: a method shows one of them.
void CCompuMethodDialog::fillOnFirstShow(CDbGridCtrl<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>& list) {
    // A parent marks the list as filled, so showing it again keeps its rows. If the method has no
    // internal-to-phys element yet, the list stays without a parent and the next show tries again.
    if (list.getParentElement()) return;
    if (OmxCompuInternalToPhysPtr scales = internalToPhys(false)) list.fillFromParent(scales);
}

// Null when the method has no scales; the linear and rational function panels are then built with
// a null scale.
OmxCompuScalePtr CCompuMethodDialog::firstScale() const {
    OmxCompuInternalToPhysPtr scales = m_method ? m_method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
    return scales && scales->getCompuScalesCount() ? scales->getCompuScales(0) : OmxCompuScalePtr();
}

void CCompuMethodDialog::bindDefaultFields() {
    // Any link of this chain may be missing, and the fields are then bound to null. They still get
    // this dialog as parent, so that getOrCreateObject() can make the objects on input. The text
    // editors work on the VT inside each value, the number editors on the value itself.
    OmxCompuInternalToPhysPtr scales = m_method ? m_method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
    OmxCompuDefaultValuePtr value = scales ? scales->getCompuDefaultValue() : OmxCompuDefaultValuePtr();
    OmxCompuInverseValuePtr inverse = value ? value->getCompuInverseValue() : OmxCompuInverseValuePtr();
    // Only an attached pair is bound; the flags are kept by bindFieldPair().
    if (m_textBound) {
        m_textDefault.bindTyped(value ? value->getVt().get() : nullptr, this, readOnly);
        m_textInverse.bindTyped(inverse ? inverse->getVt().get() : nullptr, this, readOnly);
    }
    if (m_numberBound) {
        m_numberDefault.bindTyped(value.get(), this, readOnly);
        m_numberInverse.bindTyped(inverse.get(), this, readOnly);
    }
}

// The two fields carry either the text or the number editors: the other pair lets go first.
void CCompuMethodDialog::bindFieldPair(bool text) {
    // The cast on one branch is needed because pointers to two different editor classes have no
    // common type for the conditional operator.
    CWnd* leaving[] = {text ? static_cast<CWnd*>(&m_numberDefault) : &m_textDefault,
                       text ? static_cast<CWnd*>(&m_numberInverse) : &m_textInverse};
    CWnd* coming[] = {text ? static_cast<CWnd*>(&m_textDefault) : &m_numberDefault,
                      text ? static_cast<CWnd*>(&m_textInverse) : &m_numberInverse};
    bool& leavingBound = text ? m_numberBound : m_textBound;
    bool& comingBound = text ? m_textBound : m_numberBound;
    // Binding to null without a parent cuts the leaving editors off from the model before they
    // lose their windows. UnsubclassWindow() then frees the two dialog items, which the coming
    // pair can only take over once no other CWnd holds them.
    if (leavingBound) {
        if (text) {
            m_numberDefault.bindTyped(nullptr, nullptr, readOnly);
            m_numberInverse.bindTyped(nullptr, nullptr, readOnly);
        } else {
            m_textDefault.bindTyped(nullptr, nullptr, readOnly);
            m_textInverse.bindTyped(nullptr, nullptr, readOnly);
        }
        for (CWnd* field : leaving) field->UnsubclassWindow();
        leavingBound = false;
    }
    // An attached pair is not subclassed a second time; it is only bound again below.
    if (!comingBound) {
        coming[0]->SubclassDlgItem(IDC_DEFAULT_VALUE, this);
        coming[1]->SubclassDlgItem(IDC_INVERSE_VALUE, this);
        comingBound = true;
    }
    bindDefaultFields();
}

void CCompuMethodDialog::bindTextFields() { bindFieldPair(true); }
void CCompuMethodDialog::bindNumberFields() { bindFieldPair(false); }

void CCompuMethodDialog::updateCategoryState() {
    if (!GetSafeHwnd()) return;
    // Hiding windows can move the focus, so it is noted beforehand. The handle is kept and not the
    // CWnd pointer, because GetFocus() may return a temporary object.
    CWnd* focus = CWnd::GetFocus();
    const HWND focusWindow = focus ? focus->m_hWnd : nullptr;
    // Everything is hidden first, so each case below only has to show its own items and need not
    // know which category was shown before.
    for (unsigned id : {IDC_SCALES_GROUP, IDC_TEXTTABLE_GROUP, IDC_COMPU_HIDDEN_1, IDC_COMPU_HIDDEN_2, IDC_COMPU_SCALE_FRAME,
                        IDC_COMPU_CODE_FRAME, IDC_COMPU_RATFUNC_FRAME, IDC_COMPU_SCALERATFUNC_FRAME, IDC_POINTS_GROUP,
                        IDC_TEXTTABLE_LIST, IDC_SCALES_LIST, IDC_POINTS_LIST})
        show(this, id, false);
    const int category = m_method ? static_cast<int>(m_method->getCategory()) : 0;
    // onObjectChanged() compares against this to tell a change of category from any other change.
    m_shownCategory = category;
    const bool defaults = category == kScaleLinear || category == kTextTable || category == kScaleRatFunc;
    for (unsigned id : {IDC_DEFAULT_VALUE_GROUP, IDC_DEFAULT_VALUE, IDC_INVERSE_VALUE_GROUP, IDC_INVERSE_VALUE})
        show(this, id, defaults);
    switch (category) {
        case kLinear:
            // Built on the first show, with the scale that is first at that moment, and kept for
            // later ones. The layout runs again because the new panel was not there when it last
            // ran.
            if (!m_scalePanel) {
                m_scalePanel = new CCompuMethodScaleDialog(firstScale(), m_dbManager, m_method, readOnly);
                m_scaleFrame.createSubDialog(m_scalePanel, IDD_COMPU_SCALE, readOnly);
                layout.AlignItems(this);
            }
            show(this, IDC_COMPU_SCALE_FRAME, true);
            break;
        case kScaleLinear:
            // Going from SCALE-LINEAR to SCALE-RAT-FUNC keeps the number editors attached, while
            // coming from a text table swaps the pair.
            if (!m_numberBound) bindNumberFields();
            fillOnFirstShow(m_scales);
            show(this, IDC_SCALES_GROUP, true);
            show(this, IDC_SCALES_LIST, true);
            break;
        case kTextTable:
            if (!m_textBound) bindTextFields();
            fillOnFirstShow(m_textTable);
            show(this, IDC_TEXTTABLE_GROUP, true);
            show(this, IDC_TEXTTABLE_LIST, true);
            // Gives the focus back to where it was before the hiding, provided that window still
            // exists.
            if (focusWindow && ::IsWindow(focusWindow)) ::SetFocus(focusWindow);
            break;
        case kCompucode:
            show(this, IDC_COMPU_CODE_FRAME, true);
            // Binds the fields the first time this category is shown; the panel ignores further
            // calls.
            if (m_codePanel) m_codePanel->bindProgCodes();
            break;
        case kTabIntp:
            fillOnFirstShow(m_points);
            show(this, IDC_POINTS_GROUP, true);
            show(this, IDC_POINTS_LIST, true);
            break;
        case kRatFunc:
            // The frame is attached under the same test as the panel, so SubclassDlgItem() runs
            // only once for it.
            if (!m_ratFuncPanel) {
                m_ratFuncFrame.SubclassDlgItem(IDC_COMPU_RATFUNC_FRAME, this);
                m_ratFuncPanel = new CCompuMethodRatFuncDialog(m_method, firstScale(), m_dbManager, readOnly);
                m_ratFuncFrame.createSubDialog(m_ratFuncPanel, IDD_COMPU_RATFUNC, readOnly);
                layout.AlignItems(this);
            }
            show(this, IDC_COMPU_RATFUNC_FRAME, true);
            break;
        case kScaleRatFunc:
            if (!m_numberBound) bindNumberFields();
            if (m_scaleRatFuncPanel) m_scaleRatFuncPanel->fillScales();
            show(this, IDC_COMPU_SCALERATFUNC_FRAME, true);
            break;
        // A method of another category, or none at all, leaves only the category field visible.
        default:
            break;
    }
    if (defaults) {
        if (CWnd* w = GetDlgItem(IDC_DEFAULT_VALUE)) w->EnableWindow(!readOnly);
        if (CWnd* w = GetDlgItem(IDC_INVERSE_VALUE)) w->EnableWindow(!readOnly);
    }
}

ODBObjectPtr& CCompuMethodDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    if (!writable()) return out;
    const bool text = control == &m_textDefault || control == &m_textInverse;
    const bool number = control == &m_numberDefault || control == &m_numberInverse;
    // Checked before anything is created, so a control other than the four value fields adds no
    // empty elements to the method.
    if (!text && !number) return out;
    OmxCompuInternalToPhysPtr scales = internalToPhys(true);
    OmxCompuDefaultValuePtr value = scales ? scales->getOrCreateCompuDefaultValue() : OmxCompuDefaultValuePtr();
    if (!value) return out;
    // Each field gets the object its editor works on, along with all missing levels above it.
    // Input into the text inverse field of a bare method makes the internal-to-phys element, the
    // default value, its inverse value and the VT in that.
    if (control == &m_numberDefault) {
        out = value;
    } else if (control == &m_textDefault) {
        out = value->getOrCreateVt();
    } else {
        OmxCompuInverseValuePtr inverse = value->getOrCreateCompuInverseValue();
        if (control == &m_numberInverse) out = inverse;
        else if (inverse) out = inverse->getOrCreateVt();
    }
    return out;
}

void CCompuMethodDialog::defaultValueEdited() {
    OmxCompuInternalToPhysPtr scales = m_method ? m_method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
    OmxCompuDefaultValuePtr value = scales ? scales->getCompuDefaultValue() : OmxCompuDefaultValuePtr();
    // The default value goes only when nothing is left in it: clearing the default text while the
    // inverse value still holds 3 keeps the element. Once this test is passed, scales cannot be
    // null.
    if (!writable() || !emptyDefault(value)) return;
    // the author emptied it: it goes in the same step, and the next input makes a new one
    scales->removeCompuDefaultValue();
    // The fields still refer to the removed objects. Binding them again sets them to null, so the
    // next input goes through getOrCreateObject().
    bindDefaultFields();
}

void CCompuMethodDialog::onObjectChanged(ODBObject* object) {
    if (!object || !m_method) return;
    ODBObject* self = m_method.object();
    ODBObject* parent = self->getParent();
    // A change reported for the owner counts as well as one for the method itself. The panels are
    // rebuilt only if the category differs from the one shown, so ordinary edits do not hide and
    // show them or disturb the focus.
    const bool concerns = object->getId() == self->getId() || (parent && object->getId() == parent->getId());
    if (concerns && static_cast<int>(m_method->getCategory()) != m_shownCategory) updateCategoryState();
}

void CCompuMethodDialog::onNewCommand() {
    if (!writable()) return;
    // Ends a cell edit that is still open before the scales are read and extended.
    m_textTable.endEdit(true);
    m_scales.endEdit(true);
    // The list with the focus is the one the command is meant for; without one, nothing is added.
    CEditListControl* target = listHasFocus(m_textTable) ? static_cast<CEditListControl*>(&m_textTable)
                               : listHasFocus(m_scales)  ? static_cast<CEditListControl*>(&m_scales)
                               : listHasFocus(m_points)  ? static_cast<CEditListControl*>(&m_points)
                                                         : nullptr;
    if (!target) return;
    // Making the element here also gives it to the lists as their parent, before the scale is
    // appended.
    if (OmxCompuInternalToPhysPtr scales = internalToPhys(true)) {
        // Worked out from the entries already there: a table with 0 and 1 gets a new entry whose
        // lower and upper limit are both 2. In the other two lists the new scale starts without
        // limits.
        const MString value = target == &m_textTable ? nextFreeTextTableValue(scales) : MString();
        OmxCompuScalePtr scale = scales->appendCompuScales();
        // A text-table entry is its value: it comes with both limits, which every reader asks for.
        if (scale && target == &m_textTable && !value.empty()) {
            scale->getOrCreateLowerLimit()->setContent(value);
            scale->getOrCreateUpperLimit()->setContent(value);
        }
    }
    // The commands pick their list by focus, so it has to be back on this list for the next one to
    // act on it too.
    target->SetFocus();
}

void CCompuMethodDialog::onDeleteCommand() {
    if (!writable()) return;
    m_textTable.endEdit(true);
    m_scales.endEdit(true);
    CEditListControl* target = listHasFocus(m_textTable) ? static_cast<CEditListControl*>(&m_textTable)
                               : listHasFocus(m_scales)  ? static_cast<CEditListControl*>(&m_scales)
                               : listHasFocus(m_points)  ? static_cast<CEditListControl*>(&m_points)
                                                         : nullptr;
    // Only looked up: deleting never creates the element, and without it there are no scales to
    // remove.
    OmxCompuInternalToPhysPtr scales = internalToPhys(false);
    if (!target || !scales) return;
    {
        // The inner block ends the stopper's life before SetFocus() is called. Only the scale list
        // gets one; for the others the pointer stays null.
        std::unique_ptr<RedrawStopper> stopper;
        if (target == &m_scales) stopper = std::make_unique<RedrawStopper>(&m_scales);
        // Working upwards keeps the remaining row numbers valid even if a removed scale takes its
        // row with it: rows 1 and 4 go as 4, then 1. Rows that hold no scale are passed over.
        for (int row : rowsFromLastToFirst(*target))
            if (ODBObjectPtr object = target->getRowObject(row); omxCast<OmxCompuScale>(object.get()))
                scales->removeCompuScales(object.get());
    }
    target->SetFocus();
}
