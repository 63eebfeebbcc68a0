// The type combos: the kind (xsi:type) of an element as its kind enumeration, some offering
// only part of it. A pick changes the element's class in place.
#pragma once

#include "editors/DbComboBox.h"
#include "platform/orvadb/orvadb.h"

// What a kind column offers first, asked by the grid's New: a new row is of that kind.
class CKindOffering {
public:
    virtual ~CKindOffering() = default;
    // The class of the first kind offered (0 when none).
    virtual DbObjectClass firstOfferedClass() const = 0;
};

// Kind: the element's class id and name, its enumeration, which entries are offered and whether
// the family has bindTyped (then the read-only flag disables it too).
template <class Kind>
class CTypeComboT : public CDbComboBox, public CBoundElement<ODBObject>, public CKindOffering {
public:
    void bindTyped(ODBObject* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        const bool blocked = attachForBind(false);
        ODBObject* cast = element ? element->cast(Kind::kClass) : nullptr;
        store(cast);
        creator = newCreator;
        ResetContent();
        using E = typename Kind::Enum;
        for (uint32_t i = 0; i < (Kind::kFirstIndexes ? Kind::kFirstIndexes : getEnumCount(E{})); ++i) {
            const int32_t value = getEnumValueByIndex(E{}, i);
            // a kind the element may not take where it stands is not offered
            if (!Kind::offers(value) || !orvadb::kindAllowed(cast, Kind::kBase, value)) continue;
            const int at = AddString(CString(getEnumStringByIndex(E{}, i)));
            SetItemData(at, static_cast<DWORD_PTR>(static_cast<intptr_t>(value)));
        }
        adjustComboDropWidth();
        refresh();
        if (blocked || (Kind::kHasBindTyped && readOnly)) makeReadOnly();
    }
    void bind(ODBObject* object, CVDlgCtrlParent* newCreator) override { bindTyped(object, newCreator, false); }
    // The kind the combo offers first (0 when it offers none): what a new element of its list is.
    static int32_t firstOffered() {
        using E = typename Kind::Enum;
        for (uint32_t i = 0; i < (Kind::kFirstIndexes ? Kind::kFirstIndexes : getEnumCount(E{})); ++i)
            if (const int32_t value = getEnumValueByIndex(E{}, i); Kind::offers(value)) return value;
        return 0;
    }
    DbObjectClass firstOfferedClass() const override {
        const int32_t first = firstOffered();
        return first ? orvadb::kindClass(Kind::kBase, first) : DbObjectClass(0);
    }
    void refresh() override {
        CFlagGuard guard(refreshing);
        CString text;
        formatValue(boundObject, text);
        // A value the list leaves out selects nothing.
        SetCurSel(text.IsEmpty() ? -1 : FindStringExact(-1, text));
    }
    // Never through the creator; a refused kind change shows what the model holds.
    void commit() override {
        const int at = GetCurSel();
        if (!boundObject || at < 0 || isManagerBlocked()) return;
        const int32_t value = static_cast<int32_t>(static_cast<intptr_t>(GetItemData(at)));
        bool changed = false;
        guardedWrite([&] { changed = orvadb::setKindValue(boundObject, Kind::kBase, value); });
        if (!changed) refresh();
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        ODBObject* e = object ? object->cast(Kind::kClass) : nullptr;
        const int32_t value = e ? orvadb::getKindValue(e, Kind::kBase) : 0;
        if (value && Kind::offers(value)) text = CString(getEnumStringByValue(static_cast<typename Kind::Enum>(value)));
    }
    // Clearing writes the kind 0, which names no kind: the model keeps the element's kind and
    // the combo shows it again. A change made elsewhere shows when the combo is bound again.
    void clear() override {
        if (!boundObject) return;
        bool changed = false;
        guardedWrite([&] { changed = orvadb::setKindValue(boundObject, Kind::kBase, 0); });
        if (!changed) refresh();
    }
};

namespace typekind {

template <DbObjectClass Class, class E, bool HasBindTyped, uint32_t FirstIndexes = 0>
struct All {
    static constexpr DbObjectClass kClass = Class;
    static constexpr bool kHasBindTyped = HasBindTyped;
    static constexpr uint32_t kFirstIndexes = FirstIndexes;
    using Enum = E;
    static bool offers(int32_t) { return true; }
};
template <int32_t... Left>
struct ParamTypes : All<eOmxClass_Param, eOmxParamType, false> {
    static constexpr const char* kBase = "Param";
    static bool offers(int32_t v) { return ((v != Left) && ...); }
};
#define KELMOT_TYPE_KIND(Name, Class, Base, E, HasBindTyped, First)                \
    struct Name : All<Class, E, HasBindTyped, First> {                             \
        static constexpr const char* kBase = Base;                                 \
    };
KELMOT_TYPE_KIND(DiagCodedTypes, 24, "DiagCodedType", eOmxDiagCodedTypeType, true, 0)
KELMOT_TYPE_KIND(EcuConfigDiagCodedTypes, 24, "DiagCodedType", eOmxDiagCodedTypeType, true, 4)
KELMOT_TYPE_KIND(TargetAddrOffsets, 139, "TargetAddrOffset", eOmxTargetAddrOffsetType, true, 0)
KELMOT_TYPE_KIND(Flashdatas, 113, "Flashdata", eOmxFlashdataType, true, 0)
KELMOT_TYPE_KIND(InfoComponents, 53, "InfoComponent", eOmxInfoComponentType, true, 0)
KELMOT_TYPE_KIND(LogicalLinks, 40, "LogicalLink", eOmxLogicalLinkType, true, 0)
KELMOT_TYPE_KIND(Filters, 135, "Filter", eOmxFilterType, false, 0)
KELMOT_TYPE_KIND(PhysSegments, 148, "PhysSegment", eOmxPhysSegmentType, false, 0)
#undef KELMOT_TYPE_KIND

}  // namespace typekind

class COmxParamTypeCombo : public CTypeComboT<typekind::ParamTypes<>> {};
class COmxParamTypeComboWithoutTableEntry : public CTypeComboT<typekind::ParamTypes<10, 12>> {};
class COmxNegResponseParamTypeCombo : public CTypeComboT<typekind::ParamTypes<10>> {};
class COmxHandmadeRequestParamTypeCombo : public CTypeComboT<typekind::ParamTypes<5, 10, 11, 12>> {};
class COmxDiagCodedTypeTypeCombo : public CTypeComboT<typekind::DiagCodedTypes> {};
class COmxEcuConfigDiagCodedTypeTypeCombo : public CTypeComboT<typekind::EcuConfigDiagCodedTypes> {};
class COmxTargetAddrOffsetTypeCombo : public CTypeComboT<typekind::TargetAddrOffsets> {};
class COmxFlashdataTypeCombo : public CTypeComboT<typekind::Flashdatas> {};
class COmxInfoComponentTypeCombo : public CTypeComboT<typekind::InfoComponents> {};
class COmxLogicalLinkTypeCombo : public CTypeComboT<typekind::LogicalLinks> {};
class COmxFilterTypeCombo : public CTypeComboT<typekind::Filters> {};
class COmxPhysSegmentTypeCombo : public CTypeComboT<typekind::PhysSegments> {};
