/*
 * Converts unsigned 32-bit numbers to and from text in base 16, 2 or 10.
 */
#include "editors/numeric/NumEdits.h"

#include "platform/win32/wtext.h"

int presentationRadix(int presentation) {
    return presentation == e_JQVHex ? 16 : presentation == e_JQVBin ? 2 : 10;
}

CString unsignedToText(uint32_t value, int presentation) {
    // The longest text, 32 binary digits and the terminator, takes 33 characters.
    char16_t buffer[40];
    CString text(_ultow(value, buffer, presentationRadix(presentation)));
    text.MakeUpper();
    return text;
}

uint32_t textToUnsigned(const char16_t* text, int presentation) {
    return wcstoul(text, nullptr, JQVHasHexPrefix(text) ? 16 : presentationRadix(presentation));
}
