/*
 * Serves four kinds of field with a single dialog template. The constructor reads the kind from
 * the element's class, and initPage binds the controls of that kind and hides those of the others.
 * A dynamic end-marker field has two editors for its termination value, a text and a choice;
 * updateTerminationValueField shows one of them according to the compu category of the referenced
 * DOP. It runs at opening and again from onObjectChanged, when a field of that class, a DOP or a
 * direct child of a DOP changes.
 */
#include "dialogs/dataobjects/FieldDialog.h"

#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/field_resource.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CFieldDialog, CElementPage)

BEGIN_MESSAGE_MAP(CFieldDialog, CElementPage)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace field_page {

// The first four are the kinds m_kind is compared with. The last is no field: onObjectChanged uses
// it to recognise changes of a DOP.
constexpr DbObjectClass kStatic = eOmxClass_StaticField, kEndMarker = eOmxClass_DynamicEndmarkerField, kDynamicLength = eOmxClass_DynamicLengthField, kEndOfPdu = eOmxClass_EndOfPduField, kDop = eOmxClass_DataObjectProp;

// Rows of 52-pixel groups under the naming frame, each edit 8 in from its group's sides and 20
// below its top; row 2 and 3 start under "Visibility".
constexpr LayoutRule kRules[] = {
    {IDC_FLD_VISIBILITY_GROUP, 0, AlignKind::LeftAtLeft, 8}, {IDC_FLD_VISIBILITY_GROUP, IDC_FLD_NAME_FRAME, AlignKind::TopAtBottom, 8},
    {IDC_FLD_VISIBILITY_GROUP, 0, AlignKind::WidthPercent, 35, -16}, {IDC_FLD_VISIBILITY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_STRUCT_GROUP, IDC_FLD_VISIBILITY_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_FLD_STRUCT_GROUP, IDC_FLD_VISIBILITY_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_FLD_STRUCT_GROUP, IDC_FLD_VISIBILITY_GROUP, AlignKind::WidthOf, 0}, {IDC_FLD_STRUCT_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_OFFSET_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_OFFSET_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_OFFSET_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_MIN_ITEMS_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_MIN_ITEMS_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_MIN_ITEMS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_MAX_ITEMS_GROUP, IDC_FLD_MIN_ITEMS_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_MAX_ITEMS_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_MAX_ITEMS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_FIXED_ITEMS_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_FIXED_ITEMS_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_FIXED_ITEMS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_ITEM_SIZE_GROUP, IDC_FLD_FIXED_ITEMS_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_ITEM_SIZE_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_ITEM_SIZE_GROUP, IDC_FLD_NAME_FRAME, AlignKind::RightAtRight, -8}, {IDC_FLD_ITEM_SIZE_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_ENDDOP_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_FLD_ENDDOP_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_FLD_ENDDOP_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::WidthOf, 0}, {IDC_FLD_ENDDOP_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_TERMINATION_GROUP, IDC_FLD_ENDDOP_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_TERMINATION_GROUP, IDC_FLD_ENDDOP_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_TERMINATION_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_FLD_TERMINATION_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_DETERMINE_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_FLD_DETERMINE_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_FLD_DETERMINE_GROUP, IDC_FLD_STRUCT_GROUP, AlignKind::WidthOf, 0}, {IDC_FLD_DETERMINE_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_BYTEPOS_GROUP, IDC_FLD_DETERMINE_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_BYTEPOS_GROUP, IDC_FLD_DETERMINE_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_BYTEPOS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_FLD_BITPOS_GROUP, IDC_FLD_BYTEPOS_GROUP, AlignKind::LeftAtRight, 8}, {IDC_FLD_BITPOS_GROUP, IDC_FLD_DETERMINE_GROUP, AlignKind::TopAtTop, 0},
    {IDC_FLD_BITPOS_GROUP, 0, AlignKind::HeightFixed, 0, 52},
};

// The fields in their group boxes.
constexpr GroupChild kInner[] = {
    {IDC_FLD_VISIBLE, IDC_FLD_VISIBILITY_GROUP, true},   {IDC_FLD_STRUCT_REF, IDC_FLD_STRUCT_GROUP, true},
    {IDC_FLD_OFFSET, IDC_FLD_OFFSET_GROUP, true},        {IDC_FLD_MIN_ITEMS, IDC_FLD_MIN_ITEMS_GROUP, true},
    {IDC_FLD_MAX_ITEMS, IDC_FLD_MAX_ITEMS_GROUP, true},  {IDC_FLD_FIXED_ITEMS, IDC_FLD_FIXED_ITEMS_GROUP, true},
    {IDC_FLD_ITEM_SIZE, IDC_FLD_ITEM_SIZE_GROUP, true},  {IDC_FLD_ENDDOP_REF, IDC_FLD_ENDDOP_GROUP, true},
    {IDC_FLD_TERMINATION_TEXT, IDC_FLD_TERMINATION_GROUP, true},
    {IDC_FLD_TERMINATION_CHOICE, IDC_FLD_TERMINATION_GROUP, false},
    {IDC_FLD_DETERMINE_REF, IDC_FLD_DETERMINE_GROUP, true}, {IDC_FLD_BYTEPOS, IDC_FLD_BYTEPOS_GROUP, true},
    {IDC_FLD_BITPOS, IDC_FLD_BITPOS_GROUP, true},
};

// A class other than the four kinds gets the general start topic, so the result is never null.
const char16_t* topicOf(DbObjectClass cls) {
    switch (cls) {
    case kStatic: return u"Kelmot.chm::/Html/2A5DB357A659CA4392EB73126073D8CC.html";
    case kEndMarker: return u"Kelmot.chm::/Html/423E3122C2AE584596D03C7A18F362F3.html";
    case kDynamicLength: return u"Kelmot.chm::/Html/333A716E0E157546A4BF4299DF38F443.html";
    case kEndOfPdu: return u"Kelmot.chm::/Html/D1F1C827F9BC9C4FA4AAD787A574AC18.html";
    default: return u"Kelmot.chm::/Html/Kelmot.html";
    }
}

}  // namespace field_page

CFieldDialog::CFieldDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Field, args.manager, args.readOnly, args.doc, nullptr, nullptr) {
    // The base class is given no help topic, since the topic depends on the kind; OnHelpInfo looks
    // it up when help is asked for.
    linkDataObjectResources();
    // Read once and kept, so later methods can compare the kind without asking the element again.
    // Without an element it is 0.
    m_kind = args.element ? args.element->getClassId() : 0;
    m_layer = OmxDiagLayerPtr(args.layer);
}

// Hiding is needed because the kinds share the same places: the groups for offset, minimum items
// and fixed items all start right of the structure group, and the end-DOP and determine groups
// both lie below it. The windows continue to exist, so other layout rules can still refer to them.
// An id without a control is skipped.
void CFieldDialog::hideControls(std::initializer_list<int> ids) {
    for (int id : ids)
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
}

void CFieldDialog::initPage() {
    using namespace field_page;
    // The naming frame's rules come first, as the visibility group hangs below that frame and the
    // remaining groups follow from it.
    addNamingFrameRules(layout, IDC_FLD_NAME_FRAME, namingFrameHeight(*this));
    addLayoutRules(layout, kRules);
    addGroupChildRules(layout, kInner);
    ODBObject* e = m_element.get();
    const bool ro = m_readOnly;
    m_visible.SubclassDlgItem(IDC_FLD_VISIBLE, this);
    // Visibility and structure reference are bound for every kind, through the common field class.
    m_visible.bindTyped(omxCast<OmxField>(e), nullptr, ro);
    m_structureRef.SubclassDlgItem(IDC_FLD_STRUCT_REF, this);
    m_structureRef.bindTyped(omxCast<OmxField>(e), nullptr, ro);

    // The pointer is null when either the kind or the cast does not fit, and both cases take the
    // hiding branch. The three blocks after this one work in the same way, so at most one kind has
    // its controls bound.
    if (auto* endMarker = m_kind == kEndMarker ? omxCast<OmxDynamicEndmarkerField>(e) : nullptr) {
        OmxDynEndDopRefPtr ref = endMarker->getDynEndDopRef();
        m_endDopRef.SubclassDlgItem(IDC_FLD_ENDDOP_REF, this);
        // The reference and the termination text are bound to the end-DOP reference object, not to
        // the field itself.
        m_endDopRef.bindTyped(ref.get(), nullptr, ro);
        m_terminationText.SubclassDlgItem(IDC_FLD_TERMINATION_TEXT, this);
        m_terminationText.bindTyped(ref.get(), nullptr, ro);
        m_terminationChoice.SubclassDlgItem(IDC_FLD_TERMINATION_CHOICE, this);
        // Must follow all three SubclassDlgItem calls, because it returns at once while one of the
        // two termination editors has no window. The choice is not bound before this; that happens
        // in there, for a text table.
        updateTerminationValueField();
    } else {
        hideControls({IDC_FLD_ENDDOP_REF, IDC_FLD_ENDDOP_GROUP, IDC_FLD_TERMINATION_TEXT, IDC_FLD_TERMINATION_CHOICE,
                      IDC_FLD_TERMINATION_GROUP});
    }
    if (auto* dynamic = m_kind == kDynamicLength ? omxCast<OmxDynamicLengthField>(e) : nullptr) {
        OmxDetermineNumberOfItemsPtr determine = dynamic->getDetermineNumberOfItems();
        m_offset.SubclassDlgItem(IDC_FLD_OFFSET, this);
        m_offset.SetPresentationHandling(true, 1);
        // The offset belongs to the field, whereas byte position, bit position and the DOP
        // reference below are bound to its DetermineNumberOfItems object.
        m_offset.bindTyped(dynamic, nullptr, ro);
        m_bytePosition.SubclassDlgItem(IDC_FLD_BYTEPOS, this);
        m_bytePosition.SetPresentationHandling(true, 1);
        m_bytePosition.bindTyped(determine.get(), nullptr, ro);
        m_bitPosition.SubclassDlgItem(IDC_FLD_BITPOS, this);
        m_bitPosition.SetPresentationHandling(true, 1);
        m_bitPosition.bindTyped(determine.get(), nullptr, ro);
        m_determineDopRef.SubclassDlgItem(IDC_FLD_DETERMINE_REF, this);
        m_determineDopRef.bindTyped(determine.get(), nullptr, ro);
    } else {
        hideControls({IDC_FLD_OFFSET, IDC_FLD_OFFSET_GROUP, IDC_FLD_BYTEPOS, IDC_FLD_BYTEPOS_GROUP, IDC_FLD_BITPOS,
                      IDC_FLD_BITPOS_GROUP, IDC_FLD_DETERMINE_REF, IDC_FLD_DETERMINE_GROUP});
    }
    // Minimum and maximum are both bound to the field itself.
    if (auto* endOfPdu = m_kind == kEndOfPdu ? omxCast<OmxEndOfPduField>(e) : nullptr) {
        m_minItems.SubclassDlgItem(IDC_FLD_MIN_ITEMS, this);
        m_minItems.SetPresentationHandling(true, 1);
        m_minItems.bindTyped(endOfPdu, nullptr, ro);
        m_maxItems.SubclassDlgItem(IDC_FLD_MAX_ITEMS, this);
        m_maxItems.SetPresentationHandling(true, 1);
        m_maxItems.bindTyped(endOfPdu, nullptr, ro);
    } else {
        hideControls({IDC_FLD_MIN_ITEMS, IDC_FLD_MIN_ITEMS_GROUP, IDC_FLD_MAX_ITEMS, IDC_FLD_MAX_ITEMS_GROUP});
    }
    // Here too both values, item size and number of items, are bound to the field.
    if (auto* fixed = m_kind == kStatic ? omxCast<OmxStaticField>(e) : nullptr) {
        m_itemByteSize.SubclassDlgItem(IDC_FLD_ITEM_SIZE, this);
        m_itemByteSize.SetPresentationHandling(true, 1);
        m_itemByteSize.bindTyped(fixed, nullptr, ro);
        m_fixedItems.SubclassDlgItem(IDC_FLD_FIXED_ITEMS, this);
        m_fixedItems.SetPresentationHandling(true, 1);
        m_fixedItems.bindTyped(fixed, nullptr, ro);
    } else {
        hideControls({IDC_FLD_ITEM_SIZE, IDC_FLD_ITEM_SIZE_GROUP, IDC_FLD_FIXED_ITEMS, IDC_FLD_FIXED_ITEMS_GROUP});
    }
    hostPanel(m_nameFrame, IDC_FLD_NAME_FRAME, new CSnLnDescSubDlg(e, ro, getDbManager(), true, false, false),
              IDD_SNLNDESC_SUBDLG);
    // Needed besides the read-only part of updateTerminationValueField, which is not reached when
    // the reference or the COMPU-METHOD is missing. The window tests matter for the other kinds,
    // whose termination editors were never attached.
    if (ro) {
        if (m_terminationText.GetSafeHwnd()) m_terminationText.EnableWindow(FALSE);
        if (m_terminationChoice.GetSafeHwnd()) m_terminationChoice.EnableWindow(FALSE);
    }
}

// Chooses the termination editor in three cases: no DOP gives an empty, disabled text; a text
// table gives the choice; another category gives the text. m_comboActive records whether the
// choice is in use. If the field, an editor's window, the reference or the COMPU-METHOD is
// missing, the editors stay as they were.
void CFieldDialog::updateTerminationValueField() {
    auto* field = m_kind == field_page::kEndMarker ? omxCast<OmxDynamicEndmarkerField>(m_element.get()) : nullptr;
    if (!field || !m_terminationText.GetSafeHwnd() || !m_terminationChoice.GetSafeHwnd()) return;
    OmxDynEndDopRefPtr ref = field->getDynEndDopRef();
    if (!ref) return;
    OmxDataObjectPropPtr dop(ref->getDataObjectPropRefTarget());
    if (!dop) {
        // The text is unbound before it is emptied, so the empty string has no object to go to.
        m_terminationText.bindTyped(nullptr, nullptr, m_readOnly);
        m_terminationText.SetWindowText(u"");
        m_terminationText.ShowWindow(SW_SHOW);
        m_terminationChoice.ShowWindow(SW_HIDE);
        m_terminationText.EnableWindow(FALSE);
        m_terminationChoice.EnableWindow(FALSE);
        m_comboActive = false;
        return;
    }
    OmxCompuMethodPtr method = dop->getCompuMethod();
    if (!method) return;
    // m_comboActive becomes true only in the text-table branch, so the value is cleared on the way
    // out of a text table. From text table to linear, for example, the choice is cleared and the
    // flag drops; a further change from linear to another such category finds it false and keeps
    // what was typed.
    if (method->getCategory() != eOmxCompuCategory_Texttable) {
        // A text-table text means nothing to another category. A read-only page writes nothing.
        if (m_comboActive && !m_readOnly && !m_terminationChoice.isManagerBlocked()) m_terminationChoice.clear();
        // Bound after the clearing, so that the text editor starts from the emptied value.
        m_terminationText.bindTyped(ref.get(), nullptr, m_readOnly);
        m_terminationText.ShowWindow(SW_SHOW);
        m_terminationChoice.ShowWindow(SW_HIDE);
        m_terminationChoice.EnableWindow(FALSE);
        m_terminationText.EnableWindow(TRUE);
        m_comboActive = false;
    } else {
        // The choice is bound anew on each pass, also when it is already showing, so it follows a
        // change of the referenced DOP. Nothing is cleared in this direction.
        m_terminationChoice.bindTyped(ref.get(), nullptr, m_readOnly);
        m_terminationChoice.ShowWindow(SW_SHOW);
        m_terminationText.ShowWindow(SW_HIDE);
        m_terminationChoice.EnableWindow(TRUE);
        m_terminationText.EnableWindow(FALSE);
        m_comboActive = true;
    }
    // Comes last because both branches above enable an editor without regard to the read-only
    // state.
    if (m_readOnly) {
        m_terminationText.EnableWindow(FALSE);
        m_terminationChoice.EnableWindow(FALSE);
    }
}

// The base class gets the event first, even a null one.
void CFieldDialog::onObjectChanged(ODBObject* object) {
    CElementPage::onObjectChanged(object);
    if (!object) return;
    // A category is written on the DOP's COMPU-METHOD: its change counts as one of the DOP.
    ODBObject* owner = object->getParent();
    // The test goes by class, not by identity, so a change of an unrelated DOP also leads to an
    // update; for other kinds of field that returns at once. For a new category the object is the
    // COMPU-METHOD and its parent the DOP, which the last condition catches. An object two levels
    // below a DOP does not count.
    if (object->getClassId() == field_page::kEndMarker || object->getClassId() == field_page::kDop ||
        (owner && owner->getClassId() == field_page::kDop))
        updateTerminationValueField();
}

BOOL CFieldDialog::OnHelpInfo(HELPINFO* info) {
    // Shows the topic of the field's kind, then passes the event on to CDialog, whose result is
    // returned.
    showPageHelp(field_page::topicOf(m_kind));
    return CDialog::OnHelpInfo(info);
}
