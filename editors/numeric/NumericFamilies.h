// The numeric field families: one class template per kind of numeric attribute, over the
// element class and the attribute's accessors; the named families are aliases of them.
#pragma once

#include <cstdio>

#include "editors/Attributes.h"
#include "editors/numeric/NumEdits.h"
#include "platform/win32/wtext.h"

enum class NumWrite { Stored, Removed, Refused };

// A numeric family: Kind says how the attribute is shown, stored, formatted and cleared.
template <class Base, class T, class Kind>
class CNumericFamilyT : public Base, public CBoundElement<T> {
public:
    using CBoundElement<T>::boundObject;
    using CBoundElement<T>::creator;

    CNumericFamilyT() {
        if constexpr (Kind::kDigitsAsText) this->SetDigitsAsText(true);
    }

    void bindTyped(T* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        this->bindElement(*this, *this, element, newCreator, readOnly);
    }
    void bind(ODBObject* object, CVDlgCtrlParent* newCreator) override {
        bindTyped(omxCast<T>(object), newCreator, false);
    }
    void refresh() override {
        if (this->committing && !Kind::kRefreshesWhileCommitting) return;
        CFlagGuard guard(this->refreshing);
        CString text;
        if (boundObject) text = Kind::show(*boundObject, this->presentation());
        setWindowTextIfChanged(this, text);
    }
    void commit() override {
        bool refused = false;
        this->commitBound(*this, [&](T* e) {
            CString text;
            this->GetWindowText(text);
            const NumWrite result = Kind::store(*e, text, this->presentation());
            // The creator may have discarded the emptied element.
            if (result == NumWrite::Removed && creator && !creator->onControlCleared(this)) this->store(nullptr);
            refused = result == NumWrite::Refused;
        });
        if (!refused) return;
        // The field shows the value kept again and says why it did not take the text.
        this->refuse(Kind::refusal());
        refresh();
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = Kind::format(*e, this->presentation());
    }
    void clear() override {
        if (boundObject) this->guardedWrite([&] { Kind::clear(*boundObject); });
    }
    void onObjectChanged(ODBObject* object) override {
        if (Kind::kStringNotifications && this->committing) return;
        if (this->sameObject(object)) refresh();
    }
    void onObjectRelabelled(ODBObject* object) override {
        if (Kind::kStringNotifications && this->sameObject(object)) refresh();
    }

protected:
    bool normalisesOnLeaving() const override { return Kind::kNormalisesOnLeaving; }
};

namespace numkind {

struct Defaults {
    static constexpr bool kRefreshesWhileCommitting = false;
    static constexpr bool kStringNotifications = false;
    static constexpr bool kNormalisesOnLeaving = true;
    static constexpr bool kDigitsAsText = false;   // a text of hexadecimal bytes, not a number
    // Why store refused a text.
    static const char16_t* refusal() { return u"The text is no number of this presentation."; }
};

inline CString signedText(int32_t v) {
    CString t;
    t.Format(u"%d", v);
    return t;
}
inline CString unsignedDecimal(uint32_t v) {
    CString t;
    t.Format(u"%u", v);
    return t;
}

// A 32-bit unsigned number, mandatory.
template <class Attr>
struct Unsigned : Defaults {
    template <class T> static CString show(const T& e, int p) { return unsignedToText(static_cast<uint32_t>(Attr::get(e)), p); }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        Attr::set(e, textToUnsigned(t, p));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::set(e, 0u); }
};

// An optional unsigned number ("V"): absent shows empty, emptying removes.
template <class Attr>
struct UnsignedV : Defaults {
    template <class T> static CString show(const T& e, int p) {
        return Attr::has(e) ? unsignedToText(static_cast<uint32_t>(Attr::get(e)), p) : CString();
    }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        if (t.IsEmpty()) {
            Attr::remove(e);
            return NumWrite::Removed;
        }
        Attr::set(e, textToUnsigned(t, p));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::remove(e); }
};

// The digits of text in base (2, 10, 16) as an unsigned 32-bit number: false when text is empty
// or holds another character; a larger number gives 0xFFFFFFFF, or false when it may not saturate.
inline bool parseUnsigned32(const CString& text, int base, uint32_t& value, bool saturate = true) {
    if (text.IsEmpty()) return false;
    uint64_t v = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
        if (d >= base) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) v = 0x1FFFFFFFFull;   // stays beyond 32 bits, never overflows
    }
    if (v > 0xFFFFFFFFull && !saturate) return false;
    value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    return true;
}

// The bit mask of a positive-response suppression: kept as typed in hexadecimal presentation;
// decimal and binary show and take it as an unsigned 32-bit number (stored as upper-case
// hexadecimal without leading zeros); a text that is no hexadecimal number shows empty there.
template <class Attr>
struct SuppressionBitMask : Defaults {
    static constexpr bool kDigitsAsText = true;
    template <class T> static CString show(const T& e, int p) {
        const CString stored(Attr::get(e));
        if (stored.IsEmpty() || (p != e_JQVDec && p != e_JQVBin)) return stored;
        uint32_t v = 0;
        if (!parseUnsigned32(stored, 16, v)) return CString();
        return p == e_JQVBin ? unsignedToText(v, e_JQVBin) : unsignedDecimal(v);
    }
    template <class T> static CString format(const T& e, int) { return CString(Attr::get(e)); }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        if (t.IsEmpty()) {
            Attr::set(e, u"");
            return NumWrite::Stored;
        }
        if (p != e_JQVDec && p != e_JQVBin) {
            Attr::set(e, static_cast<const char16_t*>(t));
            return NumWrite::Stored;
        }
        uint32_t v = 0;
        if (!parseUnsigned32(t, p == e_JQVBin ? 2 : 10, v)) return NumWrite::Refused;
        CString hex;
        hex.Format(u"%X", v);
        Attr::set(e, static_cast<const char16_t*>(hex));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::set(e, static_cast<const char16_t*>(nullptr)); }
};

// A number text as the ODX reader means it: XML white space collapses (blanks around it go,
// runs inside become one blank), so the field shows what a peer reads and no conversion trips
// over a leading blank.
inline CString collapsedText(const CString& stored) {
    CString out;
    bool blank = false;
    for (int i = 0; i < stored.GetLength(); ++i) {
        const char16_t c = stored[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            blank = !out.IsEmpty();
            continue;
        }
        if (blank) out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

// A text holding a hexadecimal number: as typed in hexadecimal, otherwise the unsigned number in
// the presentation.
template <class Attr, bool Removable, bool ClearsEmpty, bool StringNotifications = false>
struct HexText : Defaults {
    static constexpr bool kStringNotifications = StringNotifications;
    static constexpr bool kDigitsAsText = true;
    static constexpr bool kNormalisesOnLeaving = false;
    template <class T> static CString show(const T& e, int p) {
        const CString stored = collapsedText(CString(Attr::get(e)));
        if (stored.IsEmpty() || p == e_JQVHex) return stored;
        return unsignedToText(static_cast<uint32_t>(wcstoul(stored, nullptr, 16)), p);
    }
    template <class T> static CString format(const T& e, int) { return collapsedText(CString(Attr::get(e))); }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        if (t.IsEmpty()) {
            if constexpr (Removable) {
                Attr::remove(e);
                return NumWrite::Removed;
            }
            Attr::set(e, u"");
            return NumWrite::Stored;
        }
        const CString hex = p == e_JQVHex ? t : unsignedToText(textToUnsigned(t, p), e_JQVHex);
        Attr::set(e, static_cast<const char16_t*>(hex));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) {
        if constexpr (ClearsEmpty)
            Attr::set(e, u"");
        else
            Attr::set(e, static_cast<const char16_t*>(nullptr));
    }
};

// A number kept as hexBinary digits (the flash offsets): every presentation shows and takes the
// number those digits make, so 16 typed in decimal stores "10". A stored text keeps its form
// until the author types; what is typed is stored in pairs of digits, as hexBinary has them
// (hexadecimal input as typed, a leading 0 added to an odd count). A stored text that is no
// 32-bit number shows as stored in hexadecimal and empty in the others.
template <class Attr>
struct HexBinaryNumber : Defaults {
    static constexpr bool kDigitsAsText = true;
    static constexpr bool kNormalisesOnLeaving = false;
    template <class T> static CString show(const T& e, int p) {
        const CString stored = collapsedText(CString(Attr::get(e)));
        uint32_t v = 0;
        if (stored.IsEmpty() || p == e_JQVHex) return stored;
        return parseUnsigned32(stored, 16, v, false) ? unsignedToText(v, p) : CString();
    }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        uint32_t v = 0;
        if (!t.IsEmpty() && !parseUnsigned32(t, presentationRadix(p), v)) return NumWrite::Refused;
        CString hex = t.IsEmpty() || p == e_JQVHex ? t : unsignedToText(v, e_JQVHex);
        if (hex.GetLength() % 2) hex = u"0" + hex;
        Attr::set(e, static_cast<const char16_t*>(hex));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::set(e, static_cast<const char16_t*>(nullptr)); }
};

// A free text written as an unsigned decimal number; shown only when it is exactly one.
template <class Attr>
struct NumberText : Defaults {
    template <class T> static CString show(const T& e, int p) { return format(e, p); }
    template <class T> static CString format(const T& e, int p) {
        const CString stored(Attr::get(e));
        uint32_t v = 0;
        if (stored.IsEmpty() || _wscanUnsignedAndChar(stored, &v) != 1) return CString();
        // A sign makes no unsigned number ("-3" would show as FFFFFFFD and be written back so).
        const char16_t* p0 = stored.GetString();
        while (*p0 == u' ' || *p0 == u'\t') ++p0;
        if (*p0 < u'0' || *p0 > u'9') return CString();
        return unsignedToText(v, p);
    }
    template <class T> static NumWrite store(T& e, const CString& t, int p) {
        const CString dec = p == e_JQVHex || p == e_JQVBin ? unsignedDecimal(textToUnsigned(t, p)) : t;
        Attr::set(e, static_cast<const char16_t*>(dec));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::set(e, u""); }
};

// A signed 32-bit number, mandatory or optional.
template <class Attr, bool Optional>
struct Signed : Defaults {
    template <class T> static CString show(const T& e, int) {
        if (Optional && !Attr::has(e)) return CString();
        return signedText(static_cast<int32_t>(Attr::get(e)));
    }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int) {
        if (Optional && t.IsEmpty()) {
            Attr::remove(e);
            return NumWrite::Removed;
        }
        Attr::set(e, _wtoi(t));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) {
        if constexpr (Optional)
            Attr::remove(e);
        else
            Attr::set(e, 0);
    }
};

// An optional double.
template <class Attr>
struct FloatV : Defaults {
    template <class T> static CString show(const T& e, int) {
        CString t;
        if (Attr::has(e)) formatDoubleShort(t, Attr::get(e));
        return t;
    }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int) {
        if (t.IsEmpty()) {
            Attr::remove(e);
            return NumWrite::Removed;
        }
        Attr::set(e, _wtof(t));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::remove(e); }
};

// An optional byte; a number outside 0..255 is not stored.
template <class Attr>
struct ByteV : Defaults {
    static constexpr bool kRefreshesWhileCommitting = true;
    static const char16_t* refusal() { return u"The number lies from 0 to 255: the value kept is shown again."; }
    template <class T> static CString show(const T& e, int) {
        return Attr::has(e) ? unsignedDecimal(static_cast<uint32_t>(Attr::get(e))) : CString();
    }
    template <class T> static CString format(const T& e, int p) { return show(e, p); }
    template <class T> static NumWrite store(T& e, const CString& t, int) {
        if (t.IsEmpty()) {
            Attr::remove(e);
            return NumWrite::Removed;
        }
        const int32_t v = _wtoi(t);
        if (v < 0 || v > 255) return NumWrite::Refused;
        Attr::set(e, static_cast<uint32_t>(v));
        return NumWrite::Stored;
    }
    template <class T> static void clear(T& e) { Attr::remove(e); }
};

}  // namespace numkind


template <class T, class A> using CUnsignedEditT = CNumericFamilyT<CZebUNumEdit, T, numkind::Unsigned<A>>;
template <class T, class A> using CUnsignedEditVT = CNumericFamilyT<CZebUNumEdit, T, numkind::UnsignedV<A>>;
template <class T, class A, bool R = false, bool E = false, bool S = false>
using CHexTextEditT = CNumericFamilyT<CZebUNumEdit, T, numkind::HexText<A, R, E, S>>;

// Plain unsigned.
template <class T> using CBitLengthUnsignedEdit = CUnsignedEditT<T, AttrBitLength>;
template <class T> using CByteLengthUnsignedEdit = CUnsignedEditT<T, AttrByteLength>;
template <class T> using CRequestBytePosUnsignedEdit = CUnsignedEditT<T, AttrRequestBytePos>;
template <class T> using CMinLengthUnsignedEdit = CUnsignedEditT<T, AttrMinLength>;
template <class T> using CBytePositionUnsignedEdit = CUnsignedEditT<T, AttrBytePosition>;
template <class T> using COffsetUnsignedEdit = CUnsignedEditT<T, AttrOffset>;
template <class T> using CFixedNumberOfItemsUnsignedEdit = CUnsignedEditT<T, AttrFixedNumberOfItems>;
template <class T> using CItemByteSizeUnsignedEdit = CUnsignedEditT<T, AttrItemByteSize>;
template <class T> using CContentUnsignedEdit = CUnsignedEditT<T, AttrContent>;
template <class T> using CFilterSizeUnsignedEdit = CUnsignedEditT<T, AttrFilterSize>;
template <class T> using CSizeUnsignedEdit = CUnsignedEditT<T, AttrSize>;
template <class T> using CTroubleCodeUnsignedEdit = CUnsignedEditT<T, AttrTroubleCode>;
template <class T> using CPinNumberUnsignedEdit = CUnsignedEditT<T, AttrPinNumber>;
// Optional unsigned.
template <class T> using CBitPositionUnsignedEditV = CUnsignedEditVT<T, AttrBitPosition>;
template <class T> using CBytePositionUnsignedEditV = CUnsignedEditVT<T, AttrBytePosition>;
template <class T> using CByteSizeUnsignedEditV = CUnsignedEditVT<T, AttrByteSize>;
template <class T> using CMaxLengthUnsignedEditV = CUnsignedEditVT<T, AttrMaxLength>;
template <class T> using CMinNumberOfItemsUnsignedEditV = CUnsignedEditVT<T, AttrMinNumberOfItems>;
template <class T> using CMaxNumberOfItemsUnsignedEditV = CUnsignedEditVT<T, AttrMaxNumberOfItems>;
template <class T> using CPrecisionUnsignedEditV = CUnsignedEditVT<T, AttrPrecision>;
template <class T> using CDisplayLevelUnsignedEditV = CUnsignedEditVT<T, AttrDisplayLevel>;
template <class T> using CPriorityUnsignedEditV = CUnsignedEditVT<T, AttrPriority>;
template <class T> using CBlockSizeUnsignedEditV = CUnsignedEditVT<T, AttrBlockSize>;
template <class T> using CCompressedSizeUnsignedEditV = CUnsignedEditVT<T, AttrCompressedSize>;
// Hexadecimal text: (removable on empty, clears with the empty text).
template <class T> using CBitMaskEdit = CHexTextEditT<T, AttrBitMask, true, true>;
template <class T> using CBitMaskSuppressableEdit = CNumericFamilyT<CZebUNumEdit, T, numkind::SuppressionBitMask<AttrBitMask>>;
template <class T> using CFillbyteEdit = CHexTextEditT<T, AttrFillbyte, true>;
template <class T> using CStartAddressEdit = CHexTextEditT<T, AttrStartAddress>;
template <class T> using CEndAddressEdit = CHexTextEditT<T, AttrEndAddress>;
template <class T> using CFilterStartEdit = CHexTextEditT<T, AttrFilterStart>;
template <class T> using CFilterEndEdit = CHexTextEditT<T, AttrFilterEnd>;
template <class T> using CLogicalBlockIndexEdit = CHexTextEditT<T, AttrLogicalBlockIndex, true>;
template <class T> using CSourceStartAddressEdit = CHexTextEditT<T, AttrSourceStartAddress>;
template <class T> using CSourceEndAddressEdit = CHexTextEditT<T, AttrContent, false, true, true>;
// A number kept as hexBinary digits.
template <class T> using CNegativeOffsetEdit = CNumericFamilyT<CZebUNumEdit, T, numkind::HexBinaryNumber<AttrNegativeOffset>>;
template <class T> using CPositiveOffsetEdit = CNumericFamilyT<CZebUNumEdit, T, numkind::HexBinaryNumber<AttrPositiveOffset>>;
// Number held as text.
template <class T> using CContentStringToUnsignedEdit = CNumericFamilyT<CZebUNumEdit, T, numkind::NumberText<AttrContent>>;
template <class T> using CKeyStringToUnsignedEdit = CNumericFamilyT<CZebUNumEdit, T, numkind::NumberText<AttrKey>>;
// Signed.
template <class T> using CContentIntEdit = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrContent, false>>;
template <class T> using CLengthExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrLengthExp, true>>;
template <class T> using CMassExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrMassExp, true>>;
template <class T> using CTimeExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrTimeExp, true>>;
template <class T> using CCurrentExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrCurrentExp, true>>;
template <class T> using CTemperatureExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrTemperatureExp, true>>;
template <class T> using CMolarAmountExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrMolarAmountExp, true>>;
template <class T> using CLuminousIntensityExpIntEditV = CNumericFamilyT<CZebSNumEdit, T, numkind::Signed<AttrLuminousIntensityExp, true>>;
// Floating point.
template <class T> using CContentDoubleEditV = CNumericFamilyT<CZebFloatEdit, T, numkind::FloatV<AttrContent>>;
// The V that a default, inverse or constant value holds as its own member.
template <class T> using CVDoubleEditV = CNumericFamilyT<CZebFloatEdit, T, numkind::FloatV<AttrV>>;
template <class T> using CFactorSiToUnitDoubleEditV = CNumericFamilyT<CZebFloatEdit, T, numkind::FloatV<AttrFactorSiToUnit>>;
template <class T> using COffsetSiToUnitDoubleEditV = CNumericFamilyT<CZebFloatEdit, T, numkind::FloatV<AttrOffsetSiToUnit>>;
// Byte.
template <class T> using CLevelByteEditV = CNumericFamilyT<CZebByteEdit, T, numkind::ByteV<AttrLevel>>;
