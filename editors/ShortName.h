// The short-name checker: one to 64 characters of A-Z, a-z, 0-9 and "_".
#pragma once

#include <cstdint>

#include "platform/mfc/afxstr.h"

// A kind of text value, described by its table of allowed characters.
class CJQVValue {
public:
    CJQVValue();
    virtual ~CJQVValue() = default;
    virtual int setText(CString text) = 0;
    virtual CString& getText(CString& text) = 0;
    virtual int kind() = 0;
    virtual int check() = 0;

    const bool* allowedChars = nullptr;   // 256 entries, shared; null: no table
    bool isEmpty = true;

protected:
    static const bool* shortNameTable();
};

class CJQVShortname : public CJQVValue {
public:
    // Result codes of check() and setText.
    static constexpr int kValid = 0, kTooShort = -1, kTooLong = -2, kBadCharacter = -5;

    CJQVShortname();
    int setText(CString text) override;
    CString& getText(CString& out) override;
    int kind() override { return 5; }
    // Looks at the first maxLength characters only, then at the length.
    int check() override;
    // The allowed characters of source after trimming tabs, line ends and spaces (the trimmed
    // source becomes text); empty when the result is outside minLength..maxLength.
    CString& makeValidShortName(CString& out, CString source);

    uint32_t minLength = 1;
    uint32_t maxLength = 64;
    CString text;

private:
    bool allowed(char16_t c) const { return c < 256 && allowedChars && allowedChars[c]; }
};

// The decimal text of a number taken as signed 32-bit.
CString& decimalText(CString& out, int32_t value);
