// The binding protocol of every field editor: a control bound to one attribute of one element,
// written through on every input and refreshed on the database's change events.
#pragma once

#include <utility>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"

class CDbControl;
template <class T> class CBoundElement;

// The panels and lists that can supply (and create) the element a field edits.
class CVDlgCtrlParent {
public:
    virtual ~CVDlgCtrlParent() = default;
    // The element that control is to edit, created when absent; an empty handle means none.
    virtual ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) = 0;
    // Told after a numeric field removed its optional value; false drops the field's element.
    virtual bool onControlCleared(CDbControl* control) { return true; }
};

// Sets a guard flag for its scope, on every way out.
class CFlagGuard {
public:
    explicit CFlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagGuard() { m_flag = false; }
    CFlagGuard(const CFlagGuard&) = delete;
    CFlagGuard& operator=(const CFlagGuard&) = delete;

private:
    bool& m_flag;
};

// The class id of a model interface, and the class-testing cast to it.
template <class T> inline constexpr DbObjectClass omxClassIdOf = 0;
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) \
    class Omx##Name;                         \
    template <> inline constexpr DbObjectClass omxClassIdOf<Omx##Name> = Id;
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS
template <> inline constexpr DbObjectClass omxClassIdOf<ODBObject> = 1;

template <class T>
T* omxCast(ODBObject* object) {
    return object ? reinterpret_cast<T*>(object->cast(omxClassIdOf<T>)) : nullptr;
}

class CDbControl : public DbView {
public:
    bool refreshing = false;   // the program writes the control: its change does not commit
    bool committing = false;   // the control writes the model: refresh does nothing

    virtual void refresh() = 0;
    virtual void commit() = 0;
    virtual void formatValue(ODBObject* object, CString& text) {}
    virtual void bind(ODBObject* object, CVDlgCtrlParent* creator) = 0;
    virtual bool isBoundTo(ODBObject* object) { return false; }
    virtual void clear() {}
    // The input ends (the field is left, a cell's edit closes): a field that shows its value in
    // a canonical form shows it so, and so stores it.
    virtual void endInput() {}

    void onObjectChanged(ODBObject* object) override {
        if (!committing && isBoundTo(object)) refresh();
    }
    // After an undo or redo the field shows what the model holds now, also where no change of
    // its own element came (a reference whose target the step took away).
    void onReload() override {
        if (!committing) refresh();
    }

    // Leaving a field: the database's commit, when there is one (a composite's children commit
    // through their owner's).
    virtual void commitDatabase();
    // Whether the DbManager forbids writing (read-only or edit-blocked).
    bool isManagerBlocked() const;
    // The control's window (the control base is the first base of every editor).
    CWnd* controlWnd() { return dynamic_cast<CWnd*>(this); }

protected:
    // Runs a write under `committing`; an exception from the model ends here and the field shows
    // what the model holds. False when nothing ran or the write failed.
    template <class F>
    bool guardedWrite(F&& write) {
        if (committing) return false;
        bool failed = false;
        {
            CFlagGuard guard(committing);
            try {
                write();
            } catch (...) {
                failed = true;
            }
        }
        if (failed) refresh();
        return !failed;
    }
    // The common commit: under `committing`, the creator's element when nothing is bound, then
    // the write; nothing without an element.
    template <class T, class F>
    void commitBound(CBoundElement<T>& bound, F&& write) {
        if (committing) return;
        bool failed = false;
        {
            CFlagGuard guard(committing);
            try {
                if (!bound.fetchFromCreator(this)) return;
                write(bound.boundObject);
            } catch (...) {
                failed = true;
            }
        }
        if (failed) refresh();
    }
    // Runs a control update under `refreshing`, unless committing.
    template <class F>
    void guardedShow(F&& show) {
        if (committing) return;
        CFlagGuard guard(refreshing);
        show();
    }
    // The common part of binding: attach to the nearest DbManager; the result tells whether the
    // control must become read-only.
    bool attachForBind(bool readOnly);
    // Binding of the string, numeric and check-box kinds: attach, keep the element and the
    // creator, read-only by the DbManager or the flag (never undone), refresh.
    template <class Control, class T>
    void bindElement(Control& control, CBoundElement<T>& bound, T* element, CVDlgCtrlParent* creator, bool readOnly) {
        const bool blocked = attachForBind(readOnly);
        bound.store(element);
        bound.creator = creator;
        if (blocked) control.makeReadOnly();
        refresh();
    }
};

// The element a family instance edits and its creator; one reference held on the element.
template <class T>
class CBoundElement {
public:
    CBoundElement() = default;
    ~CBoundElement() { store(nullptr); }
    CBoundElement(const CBoundElement&) = delete;
    CBoundElement& operator=(const CBoundElement&) = delete;

    // AddRef the new element first, then Release the old one: rebinding the same is safe.
    void store(T* element) {
        if (element) element->AddRef();
        T* old = boundObject;
        boundObject = element;
        if (old) old->Release();
    }
    // Nothing bound: the creator's element, when it gives one of this class.
    bool fetchFromCreator(CDbControl* control) {
        if (boundObject) return true;
        if (!creator) return false;
        ODBObjectPtr out;
        creator->getOrCreateObject(out, control);
        if (T* e = omxCast<T>(out.get())) store(e);
        return boundObject != nullptr;
    }
    bool sameObject(ODBObject* object) const {
        return boundObject && object && reinterpret_cast<ODBObject*>(boundObject)->getId() == object->getId();
    }

    T* boundObject = nullptr;
    CVDlgCtrlParent* creator = nullptr;
};

// Sets the window text only when it differs (exactly); null counts as empty.
void setWindowTextIfChanged(CWnd* window, const char16_t* text);
// "%f", then "%.15g" when that is longer than 7 characters.
CString& formatDoubleShort(CString& text, double value);

// Attribute accessors by ODX role: get, set, has and remove of one member, for any element
// class that has it. Families are class templates over the element class and one of these.
#define KELMOT_EDITOR_ATTRIBUTE(Member)                                                      \
    struct Attr##Member {                                                                    \
        template <class T> static auto get(const T& e) { return e.get##Member(); }          \
        template <class T, class V> static void set(T& e, V v) { e.set##Member(v); }         \
        template <class T> static bool has(const T& e) { return e.has##Member(); }          \
        template <class T> static void remove(T& e) { e.remove##Member(); }                 \
    };
