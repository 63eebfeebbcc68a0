// The control base of the string field editors: an edit that commits its whole text on every
// change and commits the database when it loses the focus.
#pragma once

#include "editors/DbControl.h"

class CTextEdit : public CEdit, public CDbControl {
    DECLARE_DYNAMIC(CTextEdit)
public:
    CTextEdit() = default;
    ~CTextEdit() override;

    void getDisplayText(CString& text) override;
    // Read-only by EM_SETREADONLY; never made writable again by a bind.
    void makeReadOnly() { SendMessage(EM_SETREADONLY, TRUE); }

protected:
    afx_msg BOOL OnChangeReflect();
    afx_msg BOOL OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()
};

// A string family: T's text attribute of role Attr in a text edit.
template <class T, class Attr>
class CStringEditT : public CTextEdit, public CBoundElement<T> {
public:
    using CBoundElement<T>::boundObject;
    using CBoundElement<T>::creator;

    void bindTyped(T* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        bindElement(*this, *this, element, newCreator, readOnly);
    }
    void bind(ODBObject* object, CVDlgCtrlParent* newCreator) override {
        bindTyped(omxCast<T>(object), newCreator, false);
    }
    void refresh() override {
        guardedShow([&] {
            CString text;
            if (boundObject) formatValue(reinterpret_cast<ODBObject*>(boundObject), text);
            setWindowTextIfChanged(this, text);
        });
    }
    void commit() override {
        commitBound(*this, [&](T* e) {
            CString text;
            GetWindowText(text);
            Attr::set(*e, static_cast<const char16_t*>(text));
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = CString(Attr::get(*e).c_str());
    }
    void clear() override {
        if (!boundObject) return;
        guardedWrite([&] { Attr::set(*boundObject, u""); });
    }
    void onObjectChanged(ODBObject* object) override {
        if (!committing && this->sameObject(object)) refresh();
    }
    void onObjectRelabelled(ODBObject* object) override {
        if (this->sameObject(object)) refresh();
    }
};
