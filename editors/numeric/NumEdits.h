// The numeric control bases: pavlet's value edits joined with the binding protocol.
#pragma once

#include <type_traits>

#include "editors/DbControl.h"
#include "platform/pavlet/jqvedit.h"

// Number texts of the three presentations (0 hexadecimal, 2 binary, anything else decimal).
CString unsignedToText(uint32_t value, int presentation);
// wcstoul with base 16, 2 or 10 (16 for a text with the "0x" prefix, in every presentation): a
// minus sign negates ("-1" gives 4294967295), more than 32 bits saturate at 4294967295.
uint32_t textToUnsigned(const char16_t* text, int presentation);
int presentationRadix(int presentation);

// What every numeric base shares: commit on EN_CHANGE, normalise and commit the database on
// EN_KILLFOCUS, both ending at the control.
template <class Edit>
class CZebNumEditT : public Edit, public CDbControl {
public:
    ~CZebNumEditT() override { destroyView(); }
    void getDisplayText(CString& text) override { this->GetWindowText(text); }
    void makeReadOnly() { this->SendMessage(EM_SETREADONLY, TRUE); }
    int presentation() const;

    // The value holder's canonical text replaces a different window text (which commits it).
    void normalise() {
        CString text;
        this->GetWindowText(text);
        this->GetValue().SetString(text, 0);
        const CString canonical = this->GetValue().GetString(0);
        if (canonical != text) this->SetWindowText(canonical);
    }
    void endInput() override {
        if constexpr (!std::is_same_v<Edit, CJQVEditPdu>)
            if (normalisesOnLeaving()) normalise();
    }
    void onChangeNotify() {
        if (!refreshing) commit();
    }
    // Leaving says what was refused on the way, and what the field keeps, before it keeps it.
    void onKillFocus() {
        this->SayRefusal();
        endInput();
        commitDatabase();
    }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_COMMAND) {
            const UINT code = HIWORD(wParam);
            if (code == EN_CHANGE) {
                this->TrackChange();
                changeHandling();
                onChangeNotify();
                return TRUE;
            }
            if (code == EN_KILLFOCUS) {
                onKillFocus();
                return TRUE;
            }
        }
        return Edit::OnChildNotify(message, wParam, lParam, result);
    }

protected:
    // The edit's own change handling before the commit (only the float editor has one to run).
    virtual void changeHandling() {}
    // False for a text attribute that keeps what was typed (the value holder would upper-case it).
    virtual bool normalisesOnLeaving() const { return true; }
};

template <class Edit>
int CZebNumEditT<Edit>::presentation() const {
    if constexpr (std::is_base_of_v<CJQVEditUNum, Edit>)
        return this->GetValuePresentation();
    else
        return e_JQVDec;
}

class CZebUNumEdit : public CZebNumEditT<CJQVEditUNumRadix> {};
// The byte families show and read their number in decimal only: its presentation never changes.
class CZebByteEdit : public CZebNumEditT<CJQVEditUNumRadix> {
public:
    CZebByteEdit() {
        SetRange(0, 255);
        FixPresentation(e_JQVDec);
    }
};
class CZebSNumEdit : public CZebNumEditT<CJQVEditSNum> {};
class CZebFloatEdit : public CZebNumEditT<CJQVEditFloat> {
protected:
    void changeHandling() override { OnChange(); }
};
// The byte-string base: no normalisation on focus loss.
class CZebPduEdit : public CZebNumEditT<CJQVEditPdu> {};
