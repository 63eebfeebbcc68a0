/*
 * Window text becomes a code through readCode, and that one parse decides what is stored, refused
 * or shown again. Editing runs between two values: the bound object's code, and m_kept, the code
 * from before the edit. refresh and the loss of focus load m_kept from the object, while commit
 * writes it back whenever the text holds no code.
 */
#include "panels/TroubleCodeEdit.h"

#include "platform/orvadb/value_types.h"

void CTroubleCodeEdit::presentHex(bool switchable) {
    if (switchable) SetPresentationHandling(true, e_JQVHex);
    else SetValuePresentation(e_JQVHex);
}

bool CTroubleCodeEdit::readCode(uint32_t& code) const {
    CString text;
    GetWindowText(text);
    return readCode(text, code);
}

bool CTroubleCodeEdit::readCode(const CString& typed, uint32_t& code) const {
    CString text(typed);
    text.Trim();
    // A hex prefix outranks the presentation: behind a two-character prefix, 1F is read as 31 even
    // while the field shows decimal.
    if (JQVHasHexPrefix(text)) return numkind::parseUnsigned32(text.Mid(2), 16, code);
    return numkind::parseUnsigned32(text, presentationRadix(presentation()), code);
}

bool CTroubleCodeEdit::largestCode(uint32_t& largest, uint32_t& bits) const {
    // The DTC-DOP is sought two parents up. A field without a bound object or such a parent ends
    // with a null coded type.
    ODBObject* dtcs = boundObject ? reinterpret_cast<ODBObject*>(boundObject)->getParent() : nullptr;
    OmxDtcDopPtr dop(dtcs ? dtcs->getParent() : nullptr);
    OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
    bits = orvadb::fixedCodedBits(coded.get());
    // Without a fixed width there is no limit, and 32 has to leave here because the shift below is
    // undefined for it.
    if (bits == 0 || bits >= 32) return false;
    const bool isSigned = coded->getBaseDataType() == eOmxDataType_AInt32;
    // 16 bits give 65535 unsigned; signed, one bit goes to the sign and 32767 remains.
    largest = (1u << (isSigned ? bits - 1 : bits)) - 1u;
    return true;
}

BOOL CTroubleCodeEdit::TestContent(LPCTSTR text) const {
    if (!CTroubleCodeUnsignedEdit<OmxDtc>::TestContent(text)) return FALSE;
    uint32_t largest = 0, bits = 0, code = 0;
    // An unreadable text passes, so the field can be emptied while typing.
    return !largestCode(largest, bits) || !readCode(CString(text), code) || code <= largest;
}

CString CTroubleCodeEdit::ContentErrorText(LPCTSTR text) const {
    uint32_t largest = 0, bits = 0, code = 0;
    // The code is not compared again here, so the message presumes a text that TestContent
    // refused.
    if (!CTroubleCodeUnsignedEdit<OmxDtc>::TestContent(text) || !largestCode(largest, bits) || !readCode(CString(text), code))
        return CTroubleCodeUnsignedEdit<OmxDtc>::ContentErrorText(text);
    CString reason;
    reason.Format(u"The trouble code does not fit into the %u bits of its DTC-DOP: the largest is %s%s.", bits,
                  JQVPresentationMark(presentation()).GetString(), unsignedToText(largest, presentation()).GetString());
    return reason;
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
        // The kept code must be back in the window before the base class handles the focus loss.
        if (!readCode(code)) refresh();
        const BOOL handled = CTroubleCodeUnsignedEdit<OmxDtc>::OnChildNotify(message, wParam, lParam, result);
        if (boundObject) m_kept = boundObject->getTroubleCode();
        return handled;
    }
    return CTroubleCodeUnsignedEdit<OmxDtc>::OnChildNotify(message, wParam, lParam, result);
}
