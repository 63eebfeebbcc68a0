// The trouble-code field of the DTC lists and pages: one code, shown and typed in hexadecimal
// unless the user switches. TROUBLE-CODE is mandatory, so a field left empty or holding no number
// keeps the code it had when the edit began instead of storing 0.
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

private:
    // The window text as a code in the presentation; false for a text that is none.
    bool readCode(uint32_t& code);
    uint32_t m_kept = 0;
};
