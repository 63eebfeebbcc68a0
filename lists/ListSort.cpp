/*
 * Orders two list items by their texts in the sort column. Each callback receives a SortInfo
 * through its last parameter and passes compareItems a rule for two texts, which compares them as
 * text, as numbers or as bit pictures. compareItems fetches the texts and applies the direction,
 * so the rules themselves know ascending order only.
 */
#include "lists/ListSort.h"

#include "lists/EditListControl.h"

namespace {

// Takes a and b as item indexes, into the prepared texts if there are any and into the list
// otherwise. The prepared vector is indexed unchecked and must cover every item being sorted.
template <class Less>
int compareItems(LPARAM a, LPARAM b, LPARAM data, Less compare) {
    const auto* info = reinterpret_cast<const SortInfo*>(data);
    if (info->texts) {
        const int result = compare((*info->texts)[static_cast<size_t>(a)], (*info->texts)[static_cast<size_t>(b)]);
        // Equal texts give 0 in both directions.
        return info->ascending ? result : -result;
    }
    const CString ta = info->list->GetItemText(static_cast<int>(a), info->column);
    const CString tb = info->list->GetItemText(static_cast<int>(b), info->column);
    const int result = compare(ta, tb);
    return info->ascending ? result : -result;
}

int sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Letters beyond the radix still get a value, such as 35 for z, and other characters get 99. Both
// are at least the base, which is how parseRadixNumber finds the end of a number.
int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// "|" counts as 0 and "-" as 1, the same for both sides.
char16_t pduKey(char16_t c) { return c == u'|' ? u'0' : c == u'-' ? u'1' : c; }

}  // namespace

int compareTextsNoCase(const CString& a, const CString& b) { return sign(a.CompareNoCase(b)); }

int64_t parseRadixNumber(const CString& text, int radix) {
    const int base = radix == 0 ? 16 : radix == 2 ? 2 : 10;
    const char16_t* p = text.GetString();
    while (*p == u' ' || *p == u'\t') ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    // Reading p[1] stays inside the text: if p[0] is a zero digit, at least the terminator
    // follows. "0x1F" in radix 0 gives 31.
    if (base == 16 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
    int64_t value = 0;
    for (; *p; ++p) {
        const int d = digitValue(*p);
        if (d >= base) break;
        // Digits are ignored once value reaches 2^56. The result stays within 2^60 even in base
        // 16, so the comparators can subtract two of them without overflow.
        if (value < (int64_t(1) << 56)) value = value * base + d;
    }
    return negative ? -value : value;
}

int comparePduPositionTexts(const CString& a, const CString& b) {
    auto byteOf = [](const CString& t) -> int64_t {
        return t.GetLength() > 0 && t[0] == u'[' ? parseRadixNumber(t.Mid(1), 1) : 0;
    };
    const int64_t ba = byteOf(a), bb = byteOf(b);
    // The byte number decides first and numerically, so "[2] ..." comes before "[10] ...", which a
    // plain text comparison would reverse. A text without a bracket counts as byte 0.
    if (ba != bb) return ba < bb ? -1 : 1;
    const int n = std::min(a.GetLength(), b.GetLength());
    for (int i = 0; i < n; ++i) {
        // With the keys of pduKey a set bit sorts before a clear one at the same place:
        // "|---.----" comes before "-|--.----".
        const char16_t ca = pduKey(a[i]), cb = pduKey(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text begins with the whole of the other, the shorter one comes first.
    return sign(a.GetLength() - b.GetLength());
}

int CALLBACK compareCellTexts(LPARAM a, LPARAM b, LPARAM info) { return compareItems(a, b, info, compareTextsNoCase); }

int CALLBACK compareCellNumbers(LPARAM a, LPARAM b, LPARAM data) {
    const int radix = reinterpret_cast<const SortInfo*>(data)->radix;
    return compareItems(a, b, data, [radix](const CString& x, const CString& y) {
        return sign(parseRadixNumber(x, radix) - parseRadixNumber(y, radix));
    });
}

// Reads both texts as hexadecimal whatever radix the SortInfo holds.
int CALLBACK compareCellHex(LPARAM a, LPARAM b, LPARAM data) {
    return compareItems(a, b, data, [](const CString& x, const CString& y) {
        return sign(parseRadixNumber(x, 0) - parseRadixNumber(y, 0));
    });
}

int CALLBACK compareCellPduPositions(LPARAM a, LPARAM b, LPARAM info) {
    return compareItems(a, b, info, comparePduPositionTexts);
}

bool isPduPositionEditor(CWnd* editor) {
    static const CRuntimeClass* pdu = CRuntimeClass::FromName("CPduPositionCtl");
    // The static is initialised on the first call only, so a lookup that found nothing is repeated
    // on later calls until the class is registered.
    if (!pdu) pdu = CRuntimeClass::FromName("CPduPositionCtl");
    return editor && pdu && editor->IsKindOf(pdu);
}
