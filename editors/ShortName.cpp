/*
 * Checks and filters short names against one shared table of 256 flags, which the base constructor
 * fills before the derived one takes its address. setText stores a text and returns the code of
 * check, while makeValidShortName keeps the allowed characters of a trimmed text.
 */
#include "editors/ShortName.h"

namespace {
bool g_shortNameTable[256];
}

const bool* CJQVValue::shortNameTable() { return g_shortNameTable; }

CJQVValue::CJQVValue() {
    // Rebuilt at every construction with the same contents.
    for (int c = 0; c < 256; ++c)
        g_shortNameTable[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

CJQVShortname::CJQVShortname() { allowedChars = shortNameTable(); }

int CJQVShortname::setText(CString newText) {
    isEmpty = newText.IsEmpty();
    text = newText;
    return check();
}

CString& CJQVShortname::getText(CString& out) {
    out = text;
    return out;
}

// A bad character within the first 64 wins over a wrong length: 70 characters with a blank at
// index 2 give kBadCharacter, with the blank at index 66 kTooLong.
int CJQVShortname::check() {
    const uint32_t n = static_cast<uint32_t>(text.GetLength());
    for (uint32_t i = 0; i < n && i < maxLength; ++i)
        if (!allowed(text[static_cast<int>(i)])) return kBadCharacter;
    if (n < minLength) return kTooShort;
    if (n > maxLength) return kTooLong;
    return kValid;
}

CString& CJQVShortname::makeValidShortName(CString& out, CString source) {
    source.Trim(u"\t\n\r ");
    text = source;
    CString result;
    for (int i = 0; i < text.GetLength(); ++i)
        if (allowed(text[i])) result.AppendChar(text[i]);
    // Too long a result is dropped, not cut: 65 allowed characters give an empty text, while "A-b
    // c" gives "Abc".
    const uint32_t n = static_cast<uint32_t>(result.GetLength());
    out = n < minLength || n > maxLength ? CString() : result;
    return out;
}

CString& decimalText(CString& out, int32_t value) {
    out.Format(u"%d", value);
    return out;
}
