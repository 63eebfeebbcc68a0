/*
 * Runs a selection for a reference and writes the confirmed choice back into it.
 * editReferenceByName looks an entry up by its name; the entry reads the holder's present target
 * and text, hands both to a selection as in-out values, and writes them back only when the
 * selection returns true. The selections are either free functions or function objects held in the
 * shared refSelectors(), where one that is not set makes its entry fail. A result of false means
 * that nothing was written, while true means that the selection was confirmed, even if the
 * reference stayed as it was. How the result is written depends on the kind of reference: as a
 * target with the text as fallback, as a short name only, or into one of several references of the
 * owner.
 */
#include "refselect/entry/EntryFunctions.h"

#include <functional>
#include <string>
#include <string_view>

#include "editors/special/ModelHelpers.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/odx_ids.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/select/AdminSelections.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/EnvDataSelections.h"
#include "refselect/select/DiagCommSelections.h"
#include "refselect/select/DopSelections.h"
#include "refselect/select/FlashSelections.h"

namespace {

// What the entries read of a holder: its target (cast by the caller) and its texts by kind.
ODBObjectPtr currentTarget(ODBReference* holder) {
    // A missing holder reads as no target, so this can be called before the holder is known to
    // exist.
    return holder ? ODBObjectPtr(holder->getTarget(), false) : ODBObjectPtr();
}
CString snRefOf(ODBReference* holder) {
    // The text counts only when the reference is an SNREF now; a link or a path gives an empty
    // string, so a selection never starts with a text of another kind.
    return holder && holder->getKind() == ODBReference::SnRef ? CString(holder->getSnRef()) : CString();
}
CString snPathRefOf(ODBReference* holder) {
    return holder && holder->getKind() == ODBReference::SnPathRef ? CString(holder->getSnPathRef()) : CString();
}

// The write-back of a confirmed selection. A chosen target is set without a text after it (a
// text written after the target would turn the reference back into the old SNREF); the current
// target of an SNREF confirmed again leaves the reference as it is; no target clears the
// reference and then takes a non-empty text as its SNREF.
void writeChoice(ODBReference* holder, const ODBObjectPtr& target, const CString& text) {
    // Callers have checked holder, which is used here without a test.
    if (target) {
        // Example: an SNREF that resolves to X, confirmed with X, returns below and keeps its
        // text; confirmed with Y, it goes on and gets Y as its target.
        ODBObjectPtr current = currentTarget(holder);
        if (current.get() == target.get() && holder->getKind() == ODBReference::SnRef) return;
        // A link names its target by ID: a target made without one (an older database, a file
        // that left it out) takes one, so that the link chosen is the link written.
        const orvadb::MemberMeta* member = holder->getMember();
        // Only a reference whose member has a non-empty XML name makes the target take an ID. This
        // has to come before setTarget, and it changes the target object, not just the reference.
        if (member && *member->xmlName) giveMissingOdxId(target.get());
        holder->setTarget(target.get());
        return;
    }
    // With no target and the text "ABC" the reference is cleared and then becomes the SNREF "ABC";
    // with an empty text it stays cleared.
    holder->setTarget(nullptr);
    if (!text.IsEmpty()) holder->setSnRef(MString(text.GetString()));
}

// A selection with a target and, where it handles one, the SNREF text.
template <class P>
using TextSelect = std::function<bool(ODBObjectPtr, P&, CString&, DbManager*)>;
// The form without a text parameter; commonPassThrough supplies the text itself.
template <class P>
using PlainSelect = std::function<bool(ODBObjectPtr, P&, DbManager*)>;

// P is the pointer type of the selectable class. It is deduced from the std::function, so a
// selector stored as one can be passed as it is, whereas a free function must be wrapped in
// TextSelect<P> by the caller.
template <class P>
bool commonWithText(const TextSelect<P>& select, ODBObjectPtr context, ODBReference* holder, DbManager* manager) {
    if (!holder || !select) return false;
    // The present target is cast to P and serves as the start value; the selection overwrites
    // target and text in place. Both are local copies, so a cancelled selection leaves the holder
    // untouched.
    P target(currentTarget(holder));
    CString text = snRefOf(holder);
    if (!select(std::move(context), target, text, manager)) return false;
    writeChoice(holder, ODBObjectPtr(target), text);
    return true;
}

// The selection takes no text; the holder's own SNREF text stands for it.
template <class P>
bool commonPassThrough(const PlainSelect<P>& select, ODBObjectPtr context, ODBReference* holder, DbManager* manager,
                       bool withText = true) {
    // An unset std::function would throw when called, hence the test on select as well as on
    // holder.
    if (!holder || !select) return false;
    P target(currentTarget(holder));
    // The text matters only if the selection is confirmed without a target. An SNREF "ABC" is then
    // cleared and written again as "ABC", so an unresolved short name survives; with withText
    // false the same confirmation clears the reference for good.
    const CString text = withText ? snRefOf(holder) : CString();
    if (!select(std::move(context), target, manager)) return false;
    writeChoice(holder, ODBObjectPtr(target), text);
    return true;
}

// Short-name references only: a text makes the SNREF, none clears the reference.
void writeShortName(ODBReference* holder, const CString& text) {
    // The two cases exclude each other, so the text is never followed by a write of the target.
    if (!text.IsEmpty()) holder->setSnRef(MString(text.GetString()));
    else holder->setTarget(nullptr);
}

// Compares the characters, not the pointers; a null element matches no name.
bool is(const char16_t* element, std::u16string_view name) { return element && name == element; }

// The parameter selections by element name; the four references of a POS-RESPONSE-SUPPRESSABLE.
bool suppressableParam(ODBObjectPtr context, DbManager* manager) {
    // The owner comes from the context, not from a holder, because the choice may move from one of
    // its four references to another.
    OmxPosResponseSuppressablePtr owner(context);
    auto& select = refSelectors().selectParam;
    if (!owner || !select) return false;
    CString snRef, snPathRef;
    // The texts of all references present are gathered into one SNREF and one SNPATHREF text; if
    // several have the same kind, the last in this list wins.
    for (const ODBReferencePtr& ref : {owner->getCodedConstRef(), owner->getTableKeyRef(), owner->getValueRef(),
                                       owner->getPhysConstRef()}) {
        if (!ref) continue;
        if (ref->getKind() == ODBReference::SnRef) snRef = CString(ref->getSnRef());
        else if (ref->getKind() == ODBReference::SnPathRef) snPathRef = CString(ref->getSnPathRef());
    }
    OmxParamPtr chosen;
    if (!select(context, chosen, snRef, snPathRef, manager)) return false;
    // Confirmed without a parameter: the four references keep what they have.
    if (!chosen) return true;
    // The order here is what the indexes in the switch below rely on, and it differs from the loop
    // above: 0 coded constant, 1 value, 2 physical constant, 3 table key. Change both together.
    ODBReferencePtr refs[] = {owner->getCodedConstRef(), owner->getValueRef(), owner->getPhysConstRef(),
                              owner->getTableKeyRef()};
    // All references are cleared before one is written, so the old one does not remain beside the
    // new one when the type of the parameter changes.
    for (const ODBReferencePtr& ref : refs)
        if (ref) ref->setTarget(nullptr);
    ODBReferencePtr target;
    // The type of the chosen parameter decides which reference takes the text. For any other type
    // the function ends here with all of them cleared.
    switch (paramTypeOf(chosen.object())) {
    case eOmxParamType_CodedConst: target = refs[0]; break;
    case eOmxParamType_Value: target = refs[1]; break;
    case eOmxParamType_PhysConst: target = refs[2]; break;
    case eOmxParamType_TableKey: target = refs[3]; break;
    default: return true;
    }
    if (!target) return true;
    // The short name goes first: the path is written only when the SNREF text is empty.
    if (!snRef.IsEmpty()) target->setSnRef(MString(snRef.GetString()));
    else if (!snPathRef.IsEmpty()) target->setSnPathRef(MString(snPathRef.GetString()));
    return true;
}

// Select is a template parameter of its own, as the selectors passed in work on different pointer
// types; P has to be named by the caller.
template <class P, class Select>
bool paramInterface(const Select& select, ODBObjectPtr context, ODBReference* holder, DbManager* manager,
                    bool tableKey) {
    if (!holder || !select) return false;
    P target(currentTarget(holder));
    CString snRef = snRefOf(holder), snPathRef = snPathRefOf(holder);
    // Both values are taken from context before it is moved into the selection; keyOwner keeps the
    // object reachable for the write afterwards.
    OmxParamPtr keyOwner(context);
    const bool viaTableKey = tableKey && keyOwner && paramTypeOf(context.get()) == eOmxParamType_TableStruct;
    if (!select(std::move(context), target, snRef, snPathRef, manager)) return false;
    // For a TableStruct parameter the target is stored through the owner's table key reference
    // instead of the holder. This applies only when the caller allows it with tableKey.
    if (viaTableKey) keyOwner->setTableKeyRefTarget(target.object());
    else holder->setTarget(target.object());
    // The texts follow the target on purpose of order: a non-empty text written after a target
    // determines the reference again, and the path is written last.
    if (!snRef.IsEmpty()) holder->setSnRef(MString(snRef.GetString()));
    if (!snPathRef.IsEmpty()) holder->setSnPathRef(MString(snPathRef.GetString()));
    return true;
}

}  // namespace

// Each generated entry has the signature that the table in editReferenceByName needs, and ignores
// the void pointer and the element name. The selector is fetched anew at every call, so one set
// later is picked up. It must be stored as a TextSelect, or P cannot be deduced.
#define KELMOT_TEXT_ENTRY(Name, Selector)                                                                       \
    bool Name(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {         \
        return commonWithText(refSelectors().Selector, std::move(context), holder, manager);                   \
    }
// The same for selectors without a text parameter; the holder's SNREF text is kept if no target
// comes back.
#define KELMOT_PASS_ENTRY(Name, Selector)                                                                       \
    bool Name(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {         \
        return commonPassThrough(refSelectors().Selector, std::move(context), holder, manager);                \
    }
// Adding an entry here is not enough to reach it by name: it also needs a row in the table of
// editReferenceByName.
KELMOT_TEXT_ENTRY(editSessionRef, selectSession)
KELMOT_TEXT_ENTRY(editStateRef, selectState)
KELMOT_TEXT_ENTRY(editStructureRef, selectStructure)
KELMOT_TEXT_ENTRY(editTableRef, selectTable)
KELMOT_TEXT_ENTRY(editTableRowRef, selectTableRow)
KELMOT_PASS_ENTRY(editFlashDataRef, selectFlashData)
KELMOT_PASS_ENTRY(editFunctionalGroupRef, selectFunctionalGroup)
KELMOT_PASS_ENTRY(editLogicalLinkRef, selectLogicalLink)
KELMOT_PASS_ENTRY(editPhysicalDimensionRef, selectPhysicalDimension)
KELMOT_PASS_ENTRY(editPhysicalVehicleLinkRef, selectPhysicalVehicleLink)
KELMOT_PASS_ENTRY(editStateTransitionRef, selectStateTransition)
KELMOT_PASS_ENTRY(editTeamMemberRef, selectTeamMember)
KELMOT_PASS_ENTRY(editVariableGroupRef, selectVariableGroup)
#undef KELMOT_TEXT_ENTRY
#undef KELMOT_PASS_ENTRY

bool editBaseVariantRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    // The explicit TextSelect names P, which could not be deduced from a plain function.
    return commonWithText(TextSelect<OmxBaseVariantPtr>(selectBaseVariant), std::move(context), holder, manager);
}

bool editCompanyDataRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonPassThrough(PlainSelect<OmxCompanyDataPtr>(selectCompanyData), std::move(context), holder, manager);
}

bool editDtcRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDtcPtr>(selectDtc), std::move(context), holder, manager);
}

bool editDtcDopRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDtcDopPtr>(selectDtcDop), std::move(context), holder, manager);
}

bool editEnvDataRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxEnvDataPtr>(selectEnvData), std::move(context), holder, manager);
}

bool editEnvDataDescRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxEnvDataDescPtr>(selectEnvDataDesc), std::move(context), holder, manager);
}

bool editUnitRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    // The final false drops the holder's text: confirming without a unit clears the reference even
    // if it was an SNREF.
    return commonPassThrough(refSelectors().selectUnit, std::move(context), holder, manager, false);
}

bool editProtStackRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    auto& select = refSelectors().selectProtStack;
    if (!holder || !select) return false;
    // The target only tells the selection where to start. What it returns there is not written;
    // the text alone decides the result.
    OmxProtStackPtr target(currentTarget(holder));
    CString text = snRefOf(holder);
    if (!select(std::move(context), target, text, manager)) return false;
    writeShortName(holder, text);
    return true;
}

bool editProtStackRefHandMade(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager,
                              const char16_t* element, const std::vector<ODBObjectPtr>& comparamSpecs) {
    // The selector also needs the element name and the COMPARAM-SPECs. With that extra parameter
    // the function does not fit the table of editReferenceByName and has to be called directly.
    auto& select = refSelectors().selectProtStackOfProtocol;
    if (!holder || !select) return false;
    OmxProtStackPtr target(currentTarget(holder));
    CString text = snRefOf(holder);
    if (!select(std::move(context), target, text, manager, element, comparamSpecs)) return false;
    writeShortName(holder, text);
    return true;
}

bool editProtocolRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    auto& select = refSelectors().selectProtocol;
    if (!holder || !select) return false;
    // Gateway and member links are logical links too.
    const bool ofLogicalLink = context && context->isA(eOmxClass_LogicalLink);
    // The class of context was read above because the call below moves context away.
    OmxProtocolPtr target(currentTarget(holder));
    CString text = snRefOf(holder);
    if (!select(std::move(context), target, manager, text)) return false;
    // A logical link names its protocol by identity only.
    if (ofLogicalLink) holder->setTarget(target.object());
    else writeShortName(holder, text);
    return true;
}

bool editParamRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t* element) {
    RefSelectors& s = refSelectors();
    // The element name picks the selector and the pointer type. Several names share a branch, and
    // a name found in none of them returns false without a selection.
    if (is(element, u"OutParamIfRef") || is(element, u"OutParamIf") || is(element, u"ReadDataRef"))
        return paramInterface<OmxOutputParamPtr>(s.selectOutParamIf, std::move(context), holder, manager, false);
    if (is(element, u"InParamIfRef") || is(element, u"InParamIf") || is(element, u"WriteDataRef"))
        return paramInterface<OmxInputParamPtr>(s.selectInParamIf, std::move(context), holder, manager, false);
    // Only these two names allow the detour over the table key reference of a TableStruct context.
    if (is(element, u"ParamRef") || is(element, u"TableKeyRef"))
        return paramInterface<OmxParamPtr>(s.selectParam, std::move(context), holder, manager, true);
    // The holder is not passed on, so it may be null for this element.
    if (is(element, u"SuppressableParamRef")) return suppressableParam(std::move(context), manager);
    return false;
}

bool editBasicStructureOrEnvDataDescRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager,
                                        const char16_t*) {
    // Taken before context is moved, so that the field can still be written after the selection.
    // It is null when the context is no field, and the common path then handles the reference,
    // including a null holder.
    const OmxFieldPtr field(context);
    if (!holder || !field) return commonWithText(TextSelect<OmxComplexDopPtr>(selectStructureOrComplexDop),
                                                 std::move(context), holder, manager);
    OmxComplexDopPtr target(currentTarget(holder));
    CString text = snRefOf(holder);
    if (!selectStructureOrComplexDop(std::move(context), target, text, manager)) return false;
    // A field names either a basic structure or an environment-data description: a chosen
    // target goes to the reference of its kind (the holder of the other kind would refuse it)
    // and the other one is cleared.
    if (target && target.object()->cast(eOmxClass_EnvDataDesc)) {
        // Confirming the description already referenced writes nothing, so the form of the
        // reference is kept.
        if (field->getEnvDataDescRefTarget().get() == target.object()) return true;
        field->setBasicStructureRefTarget(nullptr);
        field->setEnvDataDescRefTarget(target.object());
        return true;
    }
    if (target && target.object()->cast(eOmxClass_BasicStructure)) {
        // The mirror case: the same structure again changes nothing, another one first clears the
        // description reference and is then set.
        if (field->getBasicStructureRefTarget().get() == target.object()) return true;
        field->setEnvDataDescRefTarget(nullptr);
        field->setBasicStructureRefTarget(target.object());
        return true;
    }
    // Reached without a target, or with one of neither kind. Without a target the holder is
    // cleared and takes the text, if there is one, as its SNREF.
    writeChoice(holder, ODBObjectPtr(target), text);
    return true;
}

bool editDataObjectPropRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDataObjectPropPtr>(selectDataObjectProp), std::move(context), holder, manager);
}

bool editDataRecordRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDataRecordPtr>(selectDataRecord), std::move(context), holder, manager);
}

bool editDiagCommRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDiagCommPtr>(selectDiagComm), std::move(context), holder, manager);
}

bool editDynDefMessageRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager,
                          const char16_t* element) {
    // The copy turns a null element into an empty string, so the selection always gets a valid
    // pointer. The lambda holds name by reference, which is sound because select is used only
    // within this call.
    const std::u16string name = element ? element : u"";
    const TextSelect<OmxDiagServicePtr> select = [&name](ODBObjectPtr c, OmxDiagServicePtr& t, CString& text,
                                                         DbManager* m) {
        return selectDynDefMessageService(std::move(c), t, text, m, name.c_str());
    };
    return commonWithText(select, std::move(context), holder, manager);
}

bool editDopBaseRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonWithText(TextSelect<OmxDopBasePtr>(selectDopBase), std::move(context), holder, manager);
}

bool editEcuMemRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    return commonPassThrough(PlainSelect<OmxEcuMemPtr>(selectEcuMem), std::move(context), holder, manager);
}

bool editIdentRef(ODBObjectPtr context, void*, ODBReference* holder, DbManager* manager, const char16_t*) {
    if (!holder) return false;
    OmxExpectedIdentPtr target(currentTarget(holder));
    CString snRef = snRefOf(holder), snPathRef = snPathRefOf(holder);
    if (!selectIdent(std::move(context), target, snRef, snPathRef, manager)) return false;
    // The target or the SNREF text is written first. The path follows only without a target, since
    // it would otherwise replace the link just made: no target, no short name and the path "A.B"
    // give a cleared reference that then takes "A.B".
    writeChoice(holder, ODBObjectPtr(target), snRef);
    if (!target && !snPathRef.IsEmpty()) holder->setSnPathRef(MString(snPathRef.GetString()));
    return true;
}

bool editReferenceByName(const char16_t* entry, ODBObjectPtr context, ODBReference* holder, DbManager* manager,
                         const char16_t* element) {
    using Entry = bool (*)(ODBObjectPtr, void*, ODBReference*, DbManager*, const char16_t*);
    // The names are matched exactly and in full. The views point to string literals, so the static
    // table stays valid for the whole run.
    static const std::pair<std::u16string_view, Entry> entries[] = {
        {u"editBaseVariantRef", editBaseVariantRef},
        {u"editCompanyDataRef", editCompanyDataRef},
        {u"editDtcDopRef", editDtcDopRef},
        {u"editDtcRef", editDtcRef},
        {u"editEnvDataDescRef", editEnvDataDescRef},
        {u"editEnvDataRef", editEnvDataRef},
        {u"editFlashDataRef", editFlashDataRef},
        {u"editFunctionalGroupRef", editFunctionalGroupRef},
        {u"editLogicalLinkRef", editLogicalLinkRef},
        {u"editParamRef", editParamRef},
        {u"editPhysicalDimensionRef", editPhysicalDimensionRef},
        {u"editPhysicalVehicleLinkRef", editPhysicalVehicleLinkRef},
        {u"editProtStackRef", editProtStackRef},
        {u"editProtocolRef", editProtocolRef},
        {u"editSessionRef", editSessionRef},
        {u"editStateRef", editStateRef},
        {u"editStateTransitionRef", editStateTransitionRef},
        {u"editStructureRef", editStructureRef},
        {u"editTableRef", editTableRef},
        {u"editTableRowRef", editTableRowRef},
        {u"editTeamMemberRef", editTeamMemberRef},
        {u"editUnitRef", editUnitRef},
        {u"editVariableGroupRef", editVariableGroupRef},
        {u"editBasicStructureOrEnvDataDescRef", editBasicStructureOrEnvDataDescRef},
        {u"editDataObjectPropRef", editDataObjectPropRef},
        {u"editDataRecordRef", editDataRecordRef},
        {u"editDiagCommRef", editDiagCommRef},
        {u"editDynDefMessageRef", editDynDefMessageRef},
        {u"editDopBaseRef", editDopBaseRef},
        {u"editEcuMemRef", editEcuMemRef},
        {u"editIdentRef", editIdentRef},
    };
    // Must precede the loop, as comparing a string_view with a null pointer is undefined.
    if (!entry) return false;
    for (const auto& [name, fn] : entries)
        if (name == entry) return fn(std::move(context), nullptr, holder, manager, element);
    // An unknown name gives the same false as a cancelled selection, so callers cannot tell the
    // two apart.
    return false;
}
