/*
 * Edits the coded type of a parameter or DOP, and can start without one. Fields are bound to the
 * coded type with the panel as their creator: the first input calls getOrCreateObject, which has
 * the outer creator make the object and then binds the remaining fields. updateControlStates
 * decides from the owner, its compu method and the kind of length information what may be edited.
 * The notification handlers keep this in step with undo, redo and other windows, and tell the
 * author's own change of kind from theirs by the combos' committing flags.
 */
#include "panels/CodedTypeDialog.h"

#include "hub/ModelOperation.h"
#include "panels/InternalConstraintHost.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"

namespace {

constexpr DbObjectClass kParam = eOmxClass_Param, kDtcDop = eOmxClass_DtcDop, kCodedTypeClass = eOmxClass_DiagCodedType, kDop = eOmxClass_DataObjectProp, kEcuConfig = eOmxClass_EcuConfig;

// The fields that belong to one kind of length information or another, with their labels.
enum KindField { kLengthKey, kMinLength, kMaxLength, kTermination, kBitLength, kBitMask, kCondensed, kKindFieldCount };
// In the order of KindField, which indexes it. The 0 says that the condensed box has no separate
// label.
constexpr unsigned kFieldLabel[kKindFieldCount] = {IDC_CT_LENGTHKEY_LABEL, IDC_CT_MINLENGTH_LABEL, IDC_CT_MAXLENGTH_LABEL,
                                                   IDC_CT_TERMINATION_LABEL, IDC_CT_BITLENGTH_LABEL, IDC_CT_BITMASK_LABEL, 0};

// The fields each kind (1 standard, 2 min-max, 3 leading length info, 4 parameter length info)
// holds; the others it neither shows enabled nor keeps.
constexpr unsigned kKindFields[5] = {
    0,
    1u << kBitLength | 1u << kBitMask | 1u << kCondensed,
    1u << kMinLength | 1u << kMaxLength | 1u << kTermination,
    1u << kBitLength,
    1u << kLengthKey,
};

// 0 is returned both for a category of 0 and for no method at all; hasMethod tells the two apart.
// Owners other than the two DOP classes count as having no method.
int compuCategoryOf(ODBObject* owner, bool& hasMethod) {
    OmxCompuMethodPtr method;
    if (auto* dop = omxCast<OmxDataObjectProp>(owner)) method = dop->getCompuMethod();
    else if (auto* dtcDop = omxCast<OmxDtcDop>(owner)) method = dtcDop->getCompuMethod();
    hasMethod = static_cast<bool>(method);
    return method ? static_cast<int>(method->getCategory()) : 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCodedTypeDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CCodedTypeDialog, CSubDialog)
    ON_CBN_SELCHANGE(IDC_CT_DATATYPE, OnSelchangeDataType)
    ON_CBN_SELCHANGE(IDC_CT_LENGTHINFO, OnSelchangeLengthInfo)
    ON_CBN_SELCHANGE(IDC_CT_ECU_LENGTHINFO, OnSelchangeEcuLengthInfo)
END_MESSAGE_MAP()

CCodedTypeDialog::CCodedTypeDialog(ODBObject* object, bool readOnly) : CCodedTypeDialog(object, readOnly, nullptr, nullptr) {}

// An object of another class counts as none. The owner, given or taken from the coded type, is
// kept separately so that the panel still knows where it belongs while there is no coded type.
CCodedTypeDialog::CCodedTypeDialog(ODBObject* object, bool readOnly, ODBObject* owner, CVDlgCtrlParent* creator)
    : m_codedType(object && object->isA(kCodedTypeClass) ? object : nullptr),
      m_owner(owner ? owner : (m_codedType ? m_codedType->getParent() : nullptr)),
      m_creator(creator) {
    linkParamPanelResources();
    this->readOnly = readOnly;
}

CCodedTypeDialog::~CCodedTypeDialog() = default;

OmxDiagCodedType* CCodedTypeDialog::element() const { return omxCast<OmxDiagCodedType>(m_codedType.get()); }

// While there is a coded type its present parent counts; the stored owner serves only when there
// is none.
ODBObject* CCodedTypeDialog::owner() const { return m_codedType ? m_codedType->getParent() : m_owner.get(); }

bool CCodedTypeDialog::writable() const {
    DbManager* manager = getDbManager();
    return !readOnly && element() && manager && !manager->isReadOnly() && !manager->isEditBlocked();
}

// The counterpart of writable for an absent coded type: one needs the element and the other its
// absence, so the two are never true together.
bool CCodedTypeDialog::canCreate() const {
    DbManager* manager = getDbManager();
    return !readOnly && !element() && m_creator && m_owner && manager && !manager->isReadOnly() &&
           !manager->isEditBlocked();
}

// The fields get this panel as creator and not the outer one, so that an object made for one field
// reaches the others too. Without an outer creator they get null and cannot make anything. The
// field given as skip is left alone because it is in the middle of its own binding.
void CCodedTypeDialog::bindFields(CDbControl* skip) {
    OmxDiagCodedType* ct = element();
    CVDlgCtrlParent* creator = m_creator ? this : nullptr;
    auto bind = [&](auto& field, auto* bound) {
        if (static_cast<CDbControl*>(&field) != skip) field.bindTyped(bound, creator, readOnly);
    };
    bind(m_dataType, ct);
    bind(m_lengthInfo, m_codedType.get());
    bind(m_ecuLengthInfo, m_codedType.get());
    bind(m_termination, ct);
    bind(m_minLength, ct);
    bind(m_maxLength, ct);
    bind(m_bitLength, ct);
    bind(m_bitMask, ct);
    bind(m_condensed, ct);
    bind(m_byteOrder, ct);
    bind(m_encoding, ct);
    bind(m_lengthKey, ct);
    // The starting point for later comparisons: the change handlers act only when the model
    // differs from these two values. Both are 0 without a coded type.
    m_rememberedDataType = ct ? static_cast<uint32_t>(ct->getBaseDataType()) : 0;
    m_rememberedKind = ct ? orvadb::getKindValue(m_codedType.get(), "DiagCodedType") : 0;
}

// Gives back the existing coded type or has one made; the result stays null when making is not
// allowed or the creator delivers nothing usable. While the creator runs, m_making keeps
// onObjectInserted from adopting the new object and binding all fields, the asking one included.
ODBObjectPtr& CCodedTypeDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = m_codedType;
    if (out || !canCreate()) return out;
    ODBObjectPtr made;
    {
        // The insertion is this panel's own: the fields follow once the creator has done.
        CFlagGuard guard(m_making);
        m_creator->getOrCreateObject(made, control);
    }
    if (!made || !made->isA(kCodedTypeClass)) return out;
    m_codedType = made;
    // The asking field binds itself to the answer; the others follow it now.
    bindFields(control);
    // After the binding, because what is enabled depends on the kind of the new object.
    updateControlStates();
    out = m_codedType;
    return out;
}

BOOL CCodedTypeDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_CT_DATATYPE, 0, AlignKind::StretchKeepRight, 0);
    for (unsigned id : {IDC_CT_LENGTHINFO, IDC_CT_LENGTHKEY, IDC_CT_TERMINATION, IDC_CT_BITLENGTH, IDC_CT_BITMASK,
                        IDC_CT_MINLENGTH, IDC_CT_MAXLENGTH, IDC_CT_ENCODING})
        layout.AddItem(static_cast<int>(id), IDC_CT_DATATYPE, AlignKind::WidthOf, 0);
    // Both kind combos share one place, with the same left edge, top and width;
    // showLengthInfoControls shows just one of them.
    layout.AddItem(IDC_CT_ECU_LENGTHINFO, IDC_CT_LENGTHINFO, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_CT_ECU_LENGTHINFO, IDC_CT_LENGTHINFO, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_CT_ECU_LENGTHINFO, IDC_CT_LENGTHINFO, AlignKind::WidthOf, 0);

    // The controls are attached before bindFields, which fills them, and before the states are
    // set.
    m_dataType.SubclassDlgItem(IDC_CT_DATATYPE, this);
    m_lengthInfo.SubclassDlgItem(IDC_CT_LENGTHINFO, this);
    m_ecuLengthInfo.SubclassDlgItem(IDC_CT_ECU_LENGTHINFO, this);
    m_termination.SubclassDlgItem(IDC_CT_TERMINATION, this);
    m_minLength.SubclassDlgItem(IDC_CT_MINLENGTH, this);
    m_maxLength.SubclassDlgItem(IDC_CT_MAXLENGTH, this);
    m_bitLength.SubclassDlgItem(IDC_CT_BITLENGTH, this);
    m_bitMask.SubclassDlgItem(IDC_CT_BITMASK, this);
    m_condensed.SubclassDlgItem(IDC_CT_CONDENSED, this);
    m_byteOrder.SubclassDlgItem(IDC_CT_BYTEORDER, this);
    m_encoding.SubclassDlgItem(IDC_CT_ENCODING, this);
    m_lengthKey.SubclassDlgItem(IDC_CT_LENGTHKEY, this);
    m_minLength.SetPresentationHandling(true, 1);
    m_maxLength.SetPresentationHandling(true, 1);
    m_bitLength.SetPresentationHandling(true, 1);
    // The mask in the digits its label and the file give it.
    m_bitMask.SetPresentationHandling(true, 0);

    // With neither a coded type nor a creator the fields stay unbound, and updateControlStates
    // disables them.
    if (element() || m_creator) bindFields(nullptr);
    showLengthInfoControls();
    updateControlStates();
    layout.AlignItems(this);
    return TRUE;
}

void CCodedTypeDialog::showLengthInfoControls() {
    bool inEcuConfig = false;
    // Climbs from the coded type's parent until an ECU configuration or the top is reached.
    // Without a coded type the loop does not run, and the ordinary combo is shown.
    for (ODBObject* o = m_codedType ? m_codedType->getParent() : nullptr; o && !inEcuConfig; o = o->getParent())
        inEcuConfig = o->isA(kEcuConfig);
    auto show = [this](unsigned id, bool on) {
        if (CWnd* w = GetDlgItem(id)) on ? showControl(w) : hideControl(w);
    };
    show(IDC_CT_LENGTHINFO, !inEcuConfig);
    show(IDC_CT_LENGTHKEY, !inEcuConfig);
    show(IDC_CT_LENGTHKEY_LABEL, !inEcuConfig);
    show(IDC_CT_ECU_LENGTHINFO, inEcuConfig);
}

// Only 1 enables; any other value disables the controls that go through set. This is the coarse
// switch for the whole panel, and the fields of a single kind are sorted out afterwards in
// updateControlStates.
void CCodedTypeDialog::enableControls(int enable) {
    auto set = [&](unsigned id) {
        if (CWnd* w = GetDlgItem(id)) enable == 1 ? enableControl(w) : disableControl(w);
    };
    for (unsigned id : {IDC_CT_DATATYPE, IDC_CT_DATATYPE_LABEL, IDC_CT_LENGTHINFO, IDC_CT_ECU_LENGTHINFO,
                        IDC_CT_LENGTHINFO_LABEL, IDC_CT_LENGTHKEY_LABEL, IDC_CT_TERMINATION, IDC_CT_TERMINATION_LABEL,
                        IDC_CT_MINLENGTH, IDC_CT_MINLENGTH_LABEL, IDC_CT_MAXLENGTH, IDC_CT_MAXLENGTH_LABEL,
                        IDC_CT_BITLENGTH, IDC_CT_BITLENGTH_LABEL, IDC_CT_BITMASK, IDC_CT_BITMASK_LABEL, IDC_CT_CONDENSED})
        set(id);
    // These two take the state itself as their enable flag.
    if (CWnd* w = GetDlgItem(IDC_CT_BYTEORDER)) w->EnableWindow(enable);
    set(IDC_CT_ENCODING);
    set(IDC_CT_ENCODING_LABEL);
    if (CWnd* w = GetDlgItem(IDC_CT_LENGTHKEY)) w->EnableWindow(enable);
    // updateControlStates reads this to decide whether the fields of the current kind are worth
    // sorting out.
    m_enabled = enable == 1;
}

// Goes from coarse to fine: first the whole panel by owner, then the single fields by kind, and
// read-only last. Safe to call before the window exists, as it then returns at once.
void CCodedTypeDialog::updateControlStates() {
    if (!GetSafeHwnd()) return;
    OmxDiagCodedType* ct = element();
    if (!ct && !canCreate()) {
        enableControls(0);
        return;
    }
    ODBObject* owner = this->owner();
    if (owner && owner->isA(kParam)) {
        enableControls(1);
    } else if (owner && (owner->isA(kDop) || owner->isA(kDtcDop))) {
        bool hasMethod = false;
        const int category = compuCategoryOf(owner, hasMethod);
        // A DOP needs a compu method with a category of 1 to 8 before its coded type can be
        // edited. A category outside 0 to 8 leaves the state as it was.
        if (!hasMethod || category == 0) enableControls(0);
        else if (category >= 1 && category <= 8) enableControls(1);
    } else {
        // No owner that a coded type serves: nothing here may be edited.
        enableControls(0);
    }
    // What the creator makes: the standard length.
    const int kind = ct ? orvadb::getKindValue(m_codedType.get(), "DiagCodedType") : 1;
    // The kind indexes kKindFields, so the range test also guards the array access.
    if (m_enabled && kind >= eOmxDiagCodedTypeType_StandardLengthType && kind <= eOmxDiagCodedTypeType_ParamLengthInfoType) {
        // Must stand in the order of KindField, since the same f picks the window, its label and
        // its bit.
        CWnd* fields[kKindFieldCount] = {&m_lengthKey, &m_minLength, &m_maxLength, &m_termination,
                                         &m_bitLength, &m_bitMask, &m_condensed};
        for (int f = 0; f < kKindFieldCount; ++f) {
            // For kind 2 the mask is 2 + 4 + 8 = 14: shifted by 1 (minimum length) the lowest bit
            // is 1 and the field is enabled, shifted by 4 (bit length) it is 0 and the field is
            // disabled.
            const bool on = (kKindFields[kind] >> f) & 1u;
            for (CWnd* w : {static_cast<CWnd*>(fields[f]), kFieldLabel[f] ? GetDlgItem(kFieldLabel[f]) : nullptr})
                if (w && w->GetSafeHwnd()) on ? enableControl(w) : disableControl(w);
        }
    }
    // Last, so that it overrides whatever the owner and the kind have enabled.
    if (readOnly) enableControls(0);
    Invalidate();
}

// Removes what the new kind does not hold: for kind 3 only the bit length stays, and the key, both
// limits, mask, condensed flag and termination go. A kind outside 1 to 4 removes nothing.
// m_updating keeps a call that comes in during the removals from starting a second round.
void CCodedTypeDialog::clearOtherKindsAttributes(int kind) {
    OmxDiagCodedType* ct = element();
    if (!ct || kind < 1 || kind > 4 || m_updating) return;
    CFlagGuard guard(m_updating);
    const unsigned keep = kKindFields[kind];
    auto gone = [keep](KindField f) { return !((keep >> f) & 1u); };
    // With the pick of the kind one step: a refused removal takes back the pick too, and says why.
    completeModelOperation(getDbManager(), [&] {
        if (gone(kLengthKey)) ct->removeLengthKeyRef();
        if (gone(kMinLength)) ct->removeMinLength();
        if (gone(kMaxLength)) ct->removeMaxLength();
        if (gone(kBitLength)) ct->removeBitLength();
        if (gone(kBitMask)) ct->removeBitMask();
        if (gone(kCondensed)) ct->removeCondensed();
        if (gone(kTermination)) m_termination.clear();
    });
    m_bitLength.refresh();
}

// True for the owner itself and for its compu method, the two objects whose change can alter what
// is enabled. Objects are compared by id, not by pointer.
bool CCodedTypeDialog::concerns(ODBObject* object) const {
    ODBObject* owner = m_codedType ? m_codedType->getParent() : nullptr;
    if (!owner || !object) return false;
    if (object->getId() == owner->getId()) return true;
    bool hasMethod = false;
    compuCategoryOf(owner, hasMethod);
    if (!hasMethod) return false;
    OmxCompuMethodPtr method;
    if (auto* dop = omxCast<OmxDataObjectProp>(owner)) method = dop->getCompuMethod();
    else if (auto* dtcDop = omxCast<OmxDtcDop>(owner)) method = dtcDop->getCompuMethod();
    return method && method.object()->getId() == object->getId();
}

void CCodedTypeDialog::onObjectChanged(ODBObject* object) {
    if (!object || !element() || !GetSafeHwnd()) return;
    if (object->getId() == m_codedType->getId()) {
        const int kind = orvadb::getKindValue(m_codedType.get(), "DiagCodedType");
        if (kind != m_rememberedKind) {
            // Only the author's pick in this panel's kind combo removes attributes; an undo, a
            // redo or another window's change of the kind only re-enables the fields.
            const bool byAuthor = (m_lengthInfo.committing || m_ecuLengthInfo.committing) && writable();
            // Stored before the attributes go: a change notice for the coded type during the
            // removals then finds the kind unchanged and does not start them again.
            m_rememberedKind = kind;
            if (byAuthor) clearOtherKindsAttributes(kind);
        }
        updateControlStates();
    } else if (concerns(object)) {
        updateControlStates();
    }
}

// Only direct children of the owner count. While the coded type is absent, owner() gives the
// stored one, which is how a redo is recognised here.
void CCodedTypeDialog::onObjectInserted(ODBObject* object) {
    ODBObject* owner = this->owner();
    if (!object || !owner || object->getParent() != owner || !GetSafeHwnd()) return;
    // The owner's coded type back by a redo, or made in another window.
    if (!m_codedType && m_creator && !m_making && object->isA(kCodedTypeClass)) {
        m_codedType = object;
        bindFields(nullptr);
    }
    // Else a COMPU-METHOD given to the owning DOP.
    updateControlStates();
}

void CCodedTypeDialog::onObjectDeleted(ODBObject* object) {
    if (!object || !m_codedType || !m_creator || object->getId() != m_codedType->getId() || !GetSafeHwnd()) return;
    // Taken away (an undo of its making): the next input makes it again, never into the removed one.
    m_codedType = nullptr;
    // Binds the fields to nothing but leaves this panel as their creator, so the next input goes
    // through getOrCreateObject again. The remembered kind and data type fall back to 0.
    bindFields(nullptr);
    updateControlStates();
}

void CCodedTypeDialog::OnSelchangeLengthInfo() { makeOfPickedKind(m_lengthInfo); }
void CCodedTypeDialog::OnSelchangeEcuLengthInfo() { makeOfPickedKind(m_ecuLengthInfo); }

void CCodedTypeDialog::makeOfPickedKind(CComboBox& combo) {
    // The kind combos never write through the creator: a pick over an absent coded type makes
    // it here, of the kind picked.
    if (element() || !canCreate()) return;
    const int at = combo.GetCurSel();
    if (at < 0) return;
    // The kind is the item's data, not its position in the list. It is read before the making,
    // because bindFields binds this combo anew to the made object.
    const int32_t kind = static_cast<int32_t>(static_cast<intptr_t>(combo.GetItemData(at)));
    // Made and of the kind picked in one step; refused, none is made and the reason is shown.
    runModelOperation(getDbManager(), [&] {
        ODBObjectPtr made;
        // No control is named as the asking one, so bindFields skips none and both kind combos are
        // bound too.
        getOrCreateObject(made, nullptr);
        if (made && kind != orvadb::getKindValue(made.get(), "DiagCodedType")) {
            requireWritten(getDbManager(), orvadb::setKindValue(made.get(), "DiagCodedType", kind));
            // The standard length it was made with does not stay in a kind that holds none.
            clearOtherKindsAttributes(kind);
        }
    });
    // Runs after a refusal as well, so that the combos show what the model holds and not the pick.
    m_lengthInfo.refresh();
    m_ecuLengthInfo.refresh();
}

// Has the constraint panel built anew when the data type enters or leaves the values 2 and 7: a
// change from 2 to 5 or from 2 to 7 does so, one from 3 to 5 does not. Only a coded type owned by
// a data object property is concerned.
void CCodedTypeDialog::OnSelchangeDataType() {
    OmxDiagCodedType* ct = element();
    if (!ct) return;
    const uint32_t now = static_cast<uint32_t>(ct->getBaseDataType());
    const uint32_t old = m_rememberedDataType;
    // Updated before the early returns, so that the next change is compared with this type and not
    // with an older one.
    m_rememberedDataType = now;
    auto special = [](uint32_t t) { return t == 2 || t == 7; };
    if (now == old || !(special(now) || special(old))) return;
    ODBObject* owner = m_codedType->getParent();
    if (!owner || !owner->isA(kDop)) return;
    // The host may be several windows up, so the parents are climbed and the nearest one that
    // implements the interface is used. Without one nothing happens.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* host = dynamic_cast<CInternalConstraintHost*>(w)) {
            host->recreateInternalConstraintPanel();
            return;
        }
}
