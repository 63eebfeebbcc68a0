// The base of every reference field: an edit that takes no typed text, shows the reference's
// kind and target, and changes it only through the reference selection.
#pragma once

#include <functional>

#include "editors/DbControl.h"

class CRefEdit : public CEdit, public CDbControl {
    DECLARE_DYNAMIC(CRefEdit)
public:
    CRefEdit() = default;
    ~CRefEdit() override;

    virtual void selectReference() = 0;
    virtual void goToOrigin() = 0;
    virtual void goToReference() = 0;

    void getDisplayText(CString& text) override { GetWindowText(text); }
    void commit() override {}
    // The deleted element may be the target the field shows.
    void onObjectDeleted(ODBObject*) override {
        if (!committing) refresh();
    }
    // Whether the selection and Clear may write: the field is not read-only and its DbManager
    // neither read-only nor edit-blocked.
    bool mayWrite() const;
    bool hasReadOnlyStyle() const { return (GetStyle() & ES_READONLY) != 0; }
    // The context menu at a client point (tests call it directly).
    void showContextMenu(CPoint point);
    // Whether Go to origin and Go to lead anywhere: the field shows a reference, and not a link
    // whose target is missing (following one would do nothing without a word).
    bool canGoTo() const;

    // "->   " and the target's short name, "SN   " and the SNREF text, "SNPA   " and the path;
    // empty for empty texts, unresolved links and other kinds. Two-kind: no SNPATHREF form.
    static CString displayText(ODBReference* holder, bool withPath = true);
    // As displayText, but an ODXLINK without target shows "->   " and its text (DOCREF::ID-REF)
    // marked " (unresolved)", so that what the check reports can be seen and cleared.
    static CString fieldText(ODBReference* holder, bool withPath = true);
    static CString targetText(ODBObject* target);
    static MString shortNameOf(ODBObject* object);

protected:
    // A selection's or a Clear's write as one undo step of its own, whatever the focus does
    // after it; a write the model refuses is taken back and its reason shown.
    bool writeStep(const std::function<void()>& write);

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnClearCommand();
    afx_msg void OnGoToOriginCommand();
    afx_msg void OnGoToCommand();
    afx_msg void OnSelectCommand();
    DECLARE_MESSAGE_MAP()
};

// The common reference family: Traits gives the attribute's holder, resolved target and target
// setter, the key text, the entry function and the target class. Special families override.
template <class T, class Traits>
class CRefEditT : public CRefEdit {
public:
    T* boundObject = nullptr;
    ODBReferencePtr referenceHolder;

    ~CRefEditT() override {
        referenceHolder = ODBReferencePtr();
        storeElement(nullptr);
    }

    // Read-only by the flag or by a read-only or edit-blocked DbManager, decided at each bind.
    void bindTyped(T* element, CVDlgCtrlParent*, bool readOnly) {
        const bool blocked = attachForBind(readOnly);
        storeElement(element);
        if (boundObject) referenceHolder = holderOf(*boundObject);
        refresh();
        SendMessage(EM_SETREADONLY, blocked ? TRUE : FALSE);
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    bool isBoundTo(ODBObject* object) override {
        return (!object && !boundObject) || (object && boundObject && asObject(boundObject)->getId() == object->getId());
    }
    void onObjectChanged(ODBObject* object) override {
        if (!committing && object && isBoundTo(object)) refresh();
    }
    void refresh() override {
        CFlagGuard guard(refreshing);
        CString text;
        if (boundObject) formatValue(asObject(boundObject), text);
        setWindowTextIfChanged(this, text);
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = show(*e);
    }
    void clear() override {
        if (committing || !boundObject || !mayWrite()) return;
        CFlagGuard guard(committing);
        writeStep([&] { clearElement(*boundObject); });
    }
    void selectReference() override {
        if (!boundObject || committing || !mayWrite()) return;
        {
            CFlagGuard guard(committing);
            writeStep([&] { runSelection(); });
        }
        refresh();
    }
    void goToOrigin() override {
        DbManager* m = getDbManager();
        if (!boundObject || !m) return;
        if (ODBObjectPtr target = Traits::target(*boundObject))
            m->gotoObject(target.get());
        else if (ODBReferencePtr h = holderOf(*boundObject))
            m->gotoReferencedObject(asObject(boundObject), h.get());
    }
    void goToReference() override {
        DbManager* m = getDbManager();
        if (!boundObject || !m) return;
        if (ODBObjectPtr target = Traits::target(*boundObject))
            m->selectElement(target.get(), false);
        else if (ODBReferencePtr h = holderOf(*boundObject))
            m->gotoReference(CString(h->getSnRef()), Traits::kTargetClass, asObject(boundObject));
    }

protected:
    // A selection not guarded by `committing`: the notifications of its write refresh the field.
    void selectUnguarded() {
        if (!boundObject || !mayWrite()) return;
        writeStep([&] { runSelection(); });
        refresh();
    }
    static ODBObject* asObject(T* e) { return reinterpret_cast<ODBObject*>(e); }
    void storeElement(T* element) {
        if (element) asObject(element)->AddRef();
        T* old = boundObject;
        boundObject = element;
        if (old) asObject(old)->Release();
    }
    virtual ODBReferencePtr holderOf(T& e) { return Traits::holder(e); }
    virtual CString show(T& e) {
        ODBReferencePtr h = holderOf(e);
        return fieldText(h.get());
    }
    virtual void clearElement(T& e) {
        Traits::setTarget(e, nullptr);
        if (referenceHolder) referenceHolder->setTarget(nullptr);
    }
    virtual void runSelection() {
        editReferenceEntry(Traits::kEntry, asObject(boundObject), referenceHolder.get(), getDbManager(), Traits::kKey);
    }
};
