// The trouble-code field of the DTC lists and pages: one code, shown and typed in hexadecimal
// unless the user switches. TROUBLE-CODE is mandatory, so a field left empty or holding no number
// keeps the code it had when the edit began instead of storing 0. A code the bits of its
// DTC-DOP's coded type cannot hold is refused as it is typed, as a number beyond 32 bits is.
#pragma once

#include "editors/numeric/NumericFamilies.h"

class CTroubleCodeEdit : public CTroubleCodeUnsignedEdit<OmxDtc> {
public:
    // switchable: F9 and the context menu may change the presentation.
    void presentHex(bool switchable);

    void refresh() override;
    void commit() override;
    void getDisplayText(CString& text) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL TestContent(LPCTSTR text) const override;
    CString ContentErrorText(LPCTSTR text) const override;

private:
    // The window text as a code in the presentation; false for a text that is none.
    bool readCode(uint32_t& code) const;
    bool readCode(const CString& text, uint32_t& code) const;
    // The largest code the bits of the DTC's DTC-DOP hold, and those bits; false where they
    // hold every 32-bit code.
    bool largestCode(uint32_t& largest, uint32_t& bits) const;
    uint32_t m_kept = 0;
};
