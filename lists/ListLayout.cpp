/*
 * Converts a list's saved layout between text and values: column records, column order and font.
 * The parse functions share readNumbers, which cuts a text into integers, and then clamp each
 * value to a fixed range, so a damaged text still gives usable numbers. The format functions write
 * the same fields in the same order and end each entry with the separator that the parsers look
 * for. isColumnPermutation is the separate test of whether a column order, which parsing alone
 * does not prove usable, can be applied.
 */
#include "lists/ListLayout.h"

#include <algorithm>

namespace {

// The leading integers of a piece as "%ld %d ..." reads them: it stops at the first field that
// is no number.
std::vector<int64_t> readNumbers(const char16_t* p, const char16_t* end, size_t most) {
    // "12 34x 5" with most = 5 gives 12 and 34: the x cannot start a third number, and what
    // follows it is not searched.
    std::vector<int64_t> out;
    while (out.size() < most) {
        while (p < end && (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n')) ++p;
        bool negative = false;
        const char16_t* start = p;
        // A sign with no digit right after it ends the reading, so "- 5" gives nothing.
        if (p < end && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
        if (p >= end || *p < u'0' || *p > u'9') {
            (void)start;
            break;
        }
        int64_t v = 0;
        // Once v has reached 2^40 further digits are skipped but still consumed. The value
        // therefore stays far below the int64_t limit, and the next field starts after the whole
        // number.
        for (; p < end && *p >= u'0' && *p <= u'9'; ++p)
            if (v < (int64_t(1) << 40)) v = v * 10 + (*p - u'0');
        out.push_back(negative ? -v : v);
    }
    return out;
}

// Negative values become 0 and values above 0xFFFFFF become 0xFFFFFF, so the high byte of the
// COLORREF stays 0.
COLORREF clampColour(int64_t v) { return static_cast<COLORREF>(std::clamp<int64_t>(v, 0, 0xFFFFFF)); }

}  // namespace

void parseColumInfo(const CString& text, CArray<ColumnRegistryData>& records) {
    // The fields a piece leaves out are taken from the record before it. The first piece inherits
    // from this one, with black text on white.
    ColumnRegistryData previous;
    previous.textColour = 0;
    previous.backColour = 0xFFFFFF;
    const char16_t* p = text.GetString();
    const char16_t* end = p + text.GetLength();
    while (p < end) {
        const char16_t* slash = std::find(p, end, u'/');
        if (slash == end) break;   // a piece without "/" is no entry
        const std::vector<int64_t> n = readNumbers(p, slash, 5);
        // "100 0 255 0 1/50/" gives a second record of width 50 that keeps text colour 255, back
        // colour 0 and ascending from the first. An empty piece repeats the previous record, so
        // the records keep the positions of their pieces.
        ColumnRegistryData record = previous;
        if (n.size() > 0) record.width = static_cast<int>(std::clamp<int64_t>(n[0], 10, 1000));
        if (n.size() > 1) record.hidden = n[1] != 0;
        if (n.size() > 2) record.textColour = clampColour(n[2]);
        if (n.size() > 3) record.backColour = clampColour(n[3]);
        if (n.size() > 4) record.ascending = n[4] != 0;
        // Covers a first piece without any number, whose width is still the default of
        // ColumnRegistryData.
        record.width = std::clamp(record.width, 10, 1000);
        records.Add(record);
        previous = record;
        p = slash + 1;
    }
}

CString formatColumInfo(const std::vector<ColumnRegistryData>& records) {
    CString text;
    // A visible, ascending column of width 120, black on white, is written as "120 0 0 16777215
    // 1/". The closing slash is required, since parseColumInfo drops a piece without one.
    for (const ColumnRegistryData& r : records)
        text.AppendFormat(u"%ld %d %ld %ld %d/", static_cast<long>(r.width), r.hidden ? 1 : 0,
                          static_cast<long>(r.textColour), static_cast<long>(r.backColour), r.ascending ? 1 : 0);
    return text;
}

std::vector<int32_t> parseOrderArray(const CString& text) {
    std::vector<int32_t> order;
    const char16_t* p = text.GetString();
    const char16_t* end = p + text.GetLength();
    while (p < end) {
        // A number counts only when a space follows it: "2 0 1 " gives three entries, "2 0 1" just
        // two. Two spaces in a row enclose an empty piece, which becomes -1.
        const char16_t* space = std::find(p, end, u' ');
        if (space == end) break;
        const std::vector<int64_t> n = readNumbers(p, space, 1);
        // A piece that is no number stands for no column: the order cannot apply.
        order.push_back(n.empty() ? -1 : static_cast<int32_t>(std::clamp<int64_t>(n[0], -1, 100000)));
        p = space + 1;
    }
    return order;
}

CString formatOrderArray(const std::vector<int32_t>& order) {
    CString text;
    // The space after the last number is needed for parseOrderArray to read that number back.
    for (int32_t i : order) text.AppendFormat(u"%ld ", static_cast<long>(i));
    return text;
}

bool parseFontInfo(const CString& text, LOGFONT& f) {
    const std::vector<int64_t> n = readNumbers(text.GetString(), text.GetString() + text.GetLength(), 13);
    // Without a leading number the font is left exactly as the caller passed it.
    if (n.empty()) return false;
    // A text that ends early keeps the font's own values for the remaining fields. These pass
    // through the same clamps, so a caller's lfHeight of 300 comes out as 200 even when the text
    // does not supply it.
    auto at = [&n](size_t i, int64_t fallback) { return i < n.size() ? n[i] : fallback; };
    auto size = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -200, 200)); };
    auto angle = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -3600, 3600)); };
    // Any nonzero number counts as set and is stored as 1.
    auto flag = [](int64_t v) { return static_cast<BYTE>(v != 0 ? 1 : 0); };
    auto byte = [](int64_t v) { return static_cast<BYTE>(std::clamp<int64_t>(v, 0, 255)); };
    f.lfHeight = size(at(0, f.lfHeight));
    f.lfWidth = size(at(1, f.lfWidth));
    f.lfEscapement = angle(at(2, f.lfEscapement));
    f.lfOrientation = angle(at(3, f.lfOrientation));
    f.lfWeight = static_cast<LONG>(std::clamp<int64_t>(at(4, f.lfWeight), 0, 1000));
    f.lfItalic = flag(at(5, f.lfItalic));
    f.lfUnderline = flag(at(6, f.lfUnderline));
    f.lfStrikeOut = flag(at(7, f.lfStrikeOut));
    f.lfCharSet = byte(at(8, f.lfCharSet));
    f.lfOutPrecision = byte(at(9, f.lfOutPrecision));
    f.lfClipPrecision = byte(at(10, f.lfClipPrecision));
    f.lfQuality = byte(at(11, f.lfQuality));
    f.lfPitchAndFamily = byte(at(12, f.lfPitchAndFamily));
    return true;
}

CString formatFontInfo(const LOGFONT& f) {
    CString text;
    text.Format(u"%ld %ld %ld %ld %ld %d %d %d %d %d %d %d %d ", static_cast<long>(f.lfHeight), static_cast<long>(f.lfWidth),
                static_cast<long>(f.lfEscapement), static_cast<long>(f.lfOrientation), static_cast<long>(f.lfWeight),
                f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,
                f.lfPitchAndFamily);
    return text;
}

bool isColumnPermutation(const CArray<int32_t>& order, int count) {
    // With exactly count entries, all in range and none repeated, no column can be left out, so no
    // search for gaps is needed. For count 3, {2, 0, 1} passes and {0, 0, 1} fails at its second
    // entry.
    if (order.GetSize() != count) return false;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        const int32_t v = order[i];
        // The range tests must precede the lookup, because v indexes seen. They also reject the -1
        // that parseOrderArray stores for a piece without a number.
        if (v < 0 || v >= count || seen[static_cast<size_t>(v)]) return false;
        seen[static_cast<size_t>(v)] = true;
    }
    return true;
}
