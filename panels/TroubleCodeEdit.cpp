#include "panels/TroubleCodeEdit.h"

void CTroubleCodeEdit::presentHex(bool switchable) {
    if (switchable) SetPresentationHandling(true, e_JQVHex);
    else SetValuePresentation(e_JQVHex);
}

bool CTroubleCodeEdit::readCode(uint32_t& code) {
    CString text;
    GetWindowText(text);
    text.Trim();
    if (JQVHasHexPrefix(text)) return numkind::parseUnsigned32(text.Mid(2), 16, code);
    return numkind::parseUnsigned32(text, presentationRadix(presentation()), code);
}

void CTroubleCodeEdit::refresh() {
    if (committing) return;
    if (boundObject) m_kept = boundObject->getTroubleCode();
    CTroubleCodeUnsignedEdit<OmxDtc>::refresh();
}

void CTroubleCodeEdit::commit() {
    uint32_t code = 0;
    if (readCode(code)) {
        CTroubleCodeUnsignedEdit<OmxDtc>::commit();
        return;
    }
    // Typing may pass through an empty field; the code of before the edit stands meanwhile.
    if (boundObject && boundObject->getTroubleCode() != m_kept)
        guardedWrite([&] { boundObject->setTroubleCode(m_kept); });
}

// The cell shows the code as stored: upper-case digits, and the kept code for a field without one.
void CTroubleCodeEdit::getDisplayText(CString& text) {
    if (!boundObject) {
        GetWindowText(text);
        return;
    }
    formatValue(reinterpret_cast<ODBObject*>(boundObject), text);
}

BOOL CTroubleCodeEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        uint32_t code = 0;
        if (!readCode(code)) refresh();
        const BOOL handled = CTroubleCodeUnsignedEdit<OmxDtc>::OnChildNotify(message, wParam, lParam, result);
        if (boundObject) m_kept = boundObject->getTroubleCode();
        return handled;
    }
    return CTroubleCodeUnsignedEdit<OmxDtc>::OnChildNotify(message, wParam, lParam, result);
}
