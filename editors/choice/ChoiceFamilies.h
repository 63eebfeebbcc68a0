// Choice fields: enumeration combos, text combos with their fixed lists, boolean combos.
#pragma once

#include "editors/Attributes.h"
#include "editors/DbComboBox.h"

// The common binding of the choice kinds: attach, keep the element, fill, then read-only by the
// DbManager's state or the flag.
template <class T>
class CChoiceFieldT : public CDbComboBox, public CBoundElement<T> {
public:
    using CBoundElement<T>::boundObject;
    using CBoundElement<T>::creator;

    // The order matters: the old entries go first, then fill adds those that suit the new element,
    // and only then can refresh find the entry to select. When fill returns false, refresh is
    // skipped, but the list has already been emptied. The read-only step comes last, so a blocked
    // field still shows its value.
    void bindTyped(T* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        const bool blocked = attachForBind(readOnly);
        this->store(element);
        creator = newCreator;
        ResetContent();
        if (fill(element)) refresh();
        if (blocked) makeReadOnly();
    }
    void bind(ODBObject* object, CVDlgCtrlParent* newCreator) override {
        // This path carries no read-only flag, so what attachForBind reports for false alone
        // decides whether the field is blocked.
        bindTyped(omxCast<T>(object), newCreator, false);
    }
    void onObjectChanged(ODBObject* object) override {
        // Does not test committing, so a change notice raised by the field's own write refreshes
        // it too; kinds that keep typed text override this.
        if (this->sameObject(object)) refresh();
    }

protected:
    // Fills the list; false: the field is left as it is (no refresh).
    virtual bool fill(T* element) = 0;
};

// An enumerated attribute: the model's values in index order, item data the value.
template <class T, class Attr, class E, bool FormatWhenPresent = false>
class CEnumComboT : public CChoiceFieldT<T> {
public:
    using CChoiceFieldT<T>::boundObject;
    // Also after the field's own commit: the pick is selected once more.
    void refresh() override {
        CFlagGuard guard(this->refreshing);
        // The entry is looked for by the value's text, not by its index or item data, so the list
        // must already hold that text. Without an element no selection is made.
        if (boundObject) this->selectText(CString(getEnumStringByValue(static_cast<E>(Attr::get(*boundObject)), false)));
    }
    void commit() override {
        this->commitBound(*this, [&](T* e) {
            // With nothing picked GetCurSel gives -1 and the attribute keeps its value. Otherwise
            // the entry's item data is written, not its index: an entry at index 1 with item data
            // 5 writes 5.
            const int at = this->GetCurSel();
            if (at >= 0) Attr::set(*e, static_cast<int32_t>(this->GetItemData(at)));
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        T* e = omxCast<T>(object);
        // With FormatWhenPresent an absent attribute gives an empty text; without it, the name of
        // whatever value the getter returns for the absent attribute is shown.
        if (!e || (FormatWhenPresent && !Attr::has(*e))) return;
        text = CString(getEnumStringByValue(static_cast<E>(Attr::get(*e)), false));
    }
    void clear() override {
        // Writes through the bound element only, so clearing a field that has none does not make
        // one through the creator.
        if (boundObject) this->guardedWrite([&] { Attr::set(*boundObject, static_cast<int32_t>(0)); });
    }

protected:
    bool fill(T*) override {
        // The filter accepts whatever it is asked about, so no value of the enumeration is held
        // back, whatever the element.
        this->template fillEnumeration<E>([](uint32_t, int32_t) { return true; });
        return true;
    }
};

template <class T> using COmxUpdStatusUpdCombo = CEnumComboT<T, AttrUpd, eOmxUpdStatus>;
template <class T> using COmxAddressingAddressingCombo = CEnumComboT<T, AttrAddressing, eOmxAddressing>;
template <class T> using COmxTransModeTransmissionModeCombo = CEnumComboT<T, AttrTransmissionMode, eOmxTransMode>;
template <class T> using COmxDiagClassTypeDiagnosticClassCombo = CEnumComboT<T, AttrDiagnosticClass, eOmxDiagClassType>;
// The true asks for FormatWhenPresent: a relation without a VALUE-TYPE formats as empty, though
// refresh does not make that distinction.
template <class T> using COmxCommRelationValueTypeValueTypeCombo = CEnumComboT<T, AttrValueType, eOmxCommRelationValueType, true>;
template <class T> using COmxCompuCategoryCategoryCombo = CEnumComboT<T, AttrCategory, eOmxCompuCategory>;
// E can be replaced where an element class has its own enumeration for the attribute. The unnamed
// int has no part in the resulting type, so instances that differ only in it are the same class.
template <class T, class E = eOmxDataType, int = 0> using COmxDataTypeBaseDataTypeCombo = CEnumComboT<T, AttrBaseDataType, E>;
template <class T, class E = eOmxEncoding, int = 0> using COmxEncodingBaseTypeEncodingCombo = CEnumComboT<T, AttrBaseTypeEncoding, E>;
template <class T, class E = eOmxTermination, int = 0> using COmxTerminationTerminationCombo = CEnumComboT<T, AttrTermination, E>;
template <class T> using COmxRadixDisplayRadixCombo = CEnumComboT<T, AttrDisplayRadix, eOmxRadix>;
template <class T> using COmxIntervalTypeIntervalTypeCombo = CEnumComboT<T, AttrIntervalType, eOmxIntervalType>;
template <class T, class E = eOmxValidType, int = 0> using COmxValidTypeValidityCombo = CEnumComboT<T, AttrValidity, E>;
template <class T> using COmxRowFragmentTargetCombo = CEnumComboT<T, AttrTarget, eOmxRowFragment>;
template <class T> using COmxDataformatSelectionSelectionCombo = CEnumComboT<T, AttrSelection, eOmxDataformatSelection>;
template <class T> using COmxDataformatSelectionDataformatCombo = CEnumComboT<T, AttrDataformat, eOmxDataformatSelection>;
template <class T> using COmxEncryptCompressMethodTypeTypeCombo = CEnumComboT<T, AttrType, eOmxEncryptCompressMethodType>;
template <class T> using COmxIdentValueTypeTypeCombo = CEnumComboT<T, AttrType, eOmxIdentValueType>;
template <class T> using COmxSessionSubElemTypeTypeCombo = CEnumComboT<T, AttrType, eOmxSessionSubElemType>;
template <class T> using COmxDirectionDirectionCombo = CEnumComboT<T, AttrDirection, eOmxDirection>;
template <class T> using COmxStandardisationLevelCptypeCombo = CEnumComboT<T, AttrCptype, eOmxStandardisationLevel>;
template <class T> using COmxUsageCpusageCombo = CEnumComboT<T, AttrCpusage, eOmxUsage>;
// A UNIT-GROUP must have its CATEGORY, and writing 0 removes it: clear writes the first category.
template <class T>
class COmxUnitGroupCategoryCategoryCombo : public CEnumComboT<T, AttrCategory, eOmxUnitGroupCategory> {
public:
    void clear() override {
        if (!this->boundObject) return;
        // Asks for the value at index 0, which need not be the value 0; that difference is what
        // keeps the CATEGORY in place.
        const int32_t first = getEnumValueByIndex(eOmxUnitGroupCategory{}, 0, false);
        this->guardedWrite([&] { AttrCategory::set(*this->boundObject, first); });
    }
};
template <class T> using COmxPinTypeTypeCombo = CEnumComboT<T, AttrType, eOmxPinType>;

// A text attribute with a list of its usual values; any text is kept.
template <class T, class Attr, class List>
class CStringComboT : public CChoiceFieldT<T> {
public:
    using CChoiceFieldT<T>::boundObject;
    // Unlike the enumeration combo, an unbound field is actively shown as empty, because text
    // stays empty and is still set.
    void refresh() override {
        this->guardedShow([&] {
            CString text;
            if (boundObject) text = CString(Attr::get(*boundObject));
            setWindowTextIfChanged(this, text);
        });
    }
    // The picked entry's text, else what was typed.
    void commit() override {
        this->commitBound(*this, [&](T* e) {
            CString text;
            // While a pick is being reported, the edit part can still hold the former text, so the
            // picked entry is read from the list. After typing there is no selection, GetCurSel
            // gives -1 and the window text counts.
            const int at = this->GetCurSel();
            if (at >= 0)
                this->GetLBText(at, text);
            else
                this->GetWindowText(text);
            Attr::set(*e, static_cast<const char16_t*>(text));
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = CString(Attr::get(*e));
    }
    void clear() override {
        if (boundObject) this->guardedWrite([&] { Attr::set(*boundObject, u""); });
    }
    void onObjectChanged(ODBObject* object) override {
        // Without the committing test, the notice of the field's own write would run refresh in
        // the middle of the user's typing.
        if (!this->committing && this->sameObject(object)) refresh();
    }

protected:
    bool fill(T* element) override {
        // Without an element there is no class to choose a list by; true still lets bindTyped
        // refresh, which empties the text.
        if (!element) return true;
        for (const char16_t* t : List::texts(reinterpret_cast<ODBObject*>(element)->getClassId())) this->AddString(t);
        if (!List::kAddStored) return true;
        const CString stored(Attr::get(*element));
        // FindStringExact ignores case, so a stored "Session" adds no entry beside "SESSION";
        // refresh still shows it as stored. A text found nowhere in the list is added at the end,
        // or in its sorted place in a sorted combo.
        if (!stored.IsEmpty() && this->FindStringExact(-1, stored) < 0) this->AddString(stored);
        return true;
    }
};

// The fixed lists, exactly as the fields offer them.
struct SemanticTexts {
    static constexpr bool kAddStored = true;
    static std::vector<const char16_t*> texts(DbObjectClass elementClass);
};
// With kAddStored false a stored text outside the list gets no entry, but refresh still sets it as
// the window text.
struct SysparamTexts {
    static constexpr bool kAddStored = false;
    static std::vector<const char16_t*> texts(DbObjectClass);
};
struct PduProtocolTypeTexts {
    static constexpr bool kAddStored = true;
    static std::vector<const char16_t*> texts(DbObjectClass);
};
struct PhysicalLinkTypeTexts {
    static constexpr bool kAddStored = true;
    static std::vector<const char16_t*> texts(DbObjectClass);
};

template <class T> using CSemanticStringEditCombo = CStringComboT<T, AttrSemantic, SemanticTexts>;
template <class T> using CSysparamStringEditCombo = CStringComboT<T, AttrSysparam, SysparamTexts>;
template <class T> using CPduProtocolTypeStringEditCombo = CStringComboT<T, AttrPduProtocolType, PduProtocolTypeTexts>;
template <class T> using CPhysicalLinkTypeStringEditCombo = CStringComboT<T, AttrPhysicalLinkType, PhysicalLinkTypeTexts>;
// Binds the TYPE attribute to the same list as the physical link type, so a change to that list
// shows in both fields.
template <class T> using CTypeStringEditCombo = CStringComboT<T, AttrType, PhysicalLinkTypeTexts>;

// A boolean shown as "true" (1) and "false" (0); it serves as a list column editor and shows a
// change made elsewhere when it is bound again. AbsentMeansTrue: an absent attribute shows the
// true ODX reads it as (odxFlag).
template <class T, class Attr, bool AbsentMeansTrue = false>
class CBoolComboT : public CChoiceFieldT<T> {
public:
    using CChoiceFieldT<T>::boundObject;
    void refresh() override {
        CFlagGuard guard(this->refreshing);
        // With AbsentMeansTrue an element that lacks the attribute selects "true" without anything
        // being written to it.
        if (boundObject) this->selectText(odxFlag<Attr, AbsentMeansTrue>(*boundObject) ? u"true" : u"false");
    }
    // Never through the creator.
    void commit() override {
        const int at = this->GetCurSel();
        // The manager's state is tested here because this write does not go through commitBound. A
        // field without an element writes nothing.
        if (!boundObject || at < 0 || this->isManagerBlocked()) return;
        this->guardedWrite([&] { Attr::set(*boundObject, this->GetItemData(at) != 0); });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = odxFlag<Attr, AbsentMeansTrue>(*e) ? u"true" : u"false";
    }
    void clear() override {
        if (boundObject && !this->isManagerBlocked()) this->guardedWrite([&] { Attr::set(*boundObject, true); });
    }
    void onObjectChanged(ODBObject* object) override { CDbControl::onObjectChanged(object); }

protected:
    bool fill(T*) override {
        // AddString returns where the entry landed, so the data reaches the right one even in a
        // sorted list, where "false" stands first. commit relies on this data and not on the
        // order.
        this->SetItemData(this->AddString(u"true"), 1);
        this->SetItemData(this->AddString(u"false"), 0);
        this->adjustComboDropWidth();
        return true;
    }
};

// The third argument makes a row without IS-EXECUTABLE show "true"; the three fields below keep
// the default, false.
class CIsExecutableBoolCombo : public CBoolComboT<OmxTableRow, AttrIsExecutable, true> {};
class CIsFinalBoolCombo : public CBoolComboT<OmxTableRow, AttrIsFinal> {};
class CIsMandatoryBoolCombo : public CBoolComboT<OmxTableRow, AttrIsMandatory> {};
class CUsePhysicalAddressingBoolCombo : public CBoolComboT<OmxMatchingBaseVariantParameter, AttrUsePhysicalAddressing> {};

// TERMINATION-VALUE of a DYN-END-DOP-REF: the VT texts of the referenced DOP's text table.
template <class T>
class CTerminationValueCombo : public CChoiceFieldT<T> {
public:
    using CChoiceFieldT<T>::boundObject;
    void refresh() override {
        // Text that matches no entry would be wiped by SetCurSel(-1), so a refresh during the
        // field's own commit must leave the window as typed.
        if (this->committing) return;
        CFlagGuard guard(this->refreshing);
        // A stored value that is not among the listed texts gives -1 as well, and the field then
        // shows no selection.
        this->SetCurSel(boundObject ? this->FindStringExact(-1, CString(boundObject->getTerminationValue())) : -1);
    }
    // Always the window text, also after a pick.
    void commit() override {
        this->commitBound(*this, [&](T* e) {
            CString text;
            this->GetWindowText(text);
            e->setTerminationValue(static_cast<const char16_t*>(text));
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = CString(e->getTerminationValue());
    }
    void clear() override {
        if (boundObject) this->guardedWrite([&] { boundObject->setTerminationValue(u""); });
    }
    void onObjectChanged(ODBObject* object) override {
        if (!this->committing && this->sameObject(object)) refresh();
    }
    void onObjectRelabelled(ODBObject* object) override {
        if (this->sameObject(object)) refresh();
    }

protected:
    // Only a text-table DOP fills the list; another leaves the field alone.
    bool fill(T* element) override {
        // Each link may be missing: no element, no referenced DOP or no COMPU-METHOD leaves an
        // empty list and returns true, so refresh still clears the selection. Only a COMPU-METHOD
        // of another category returns false.
        OmxDataObjectPropPtr dop(element ? element->getDataObjectPropRefTarget() : ODBObjectPtr());
        OmxCompuMethodPtr cm = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
        if (!cm) return true;
        if (cm->getCategory() != eOmxCompuCategory_Texttable) return false;
        if (OmxCompuInternalToPhysPtr i2p = cm->getCompuInternalToPhys())
            for (uint32_t i = 0; i < i2p->getCompuScalesCount(); ++i) {
                OmxCompuConstPtr cc = i2p->getCompuScales(i)->getCompuConst();
                // Scales without a COMPU-CONST or VT are passed over, and two scales with the same
                // VT give two entries. The item data is 1 for each of them and is not read in this
                // class, since commit takes the window text.
                if (OmxVtPtr vt = cc ? cc->getVt() : OmxVtPtr()) this->SetItemData(this->AddString(CString(vt->getContent())), 1);
            }
        return true;
    }
};
