// Typed values: one field over a value text whose type a DOP tells elsewhere. The window owns one
// child editor per kind of value, shows the one that suits the DOP at every refresh, and writes
// what the author types in it into its own bound element.
#pragma once

#include <tuple>

#include "editors/DbComboBox.h"
#include "editors/TextEdit.h"
#include "editors/numeric/NumEdits.h"
#include "platform/mfc/afxcoll.h"

class CDbControlParent;

// Hands a child's text to its owner under the owner's `committing`; a write that throws leaves
// the owner showing what the model holds.
void handValueText(CDbControlParent* owner, const CString& text);

// A child editor: never bound or registered; its input goes to its owner. Having no DbManager,
// leaving it commits nothing: the owner's step stays open.
template <class Base>
class CValueChildT : public Base {
public:
    CDbControlParent* owner = nullptr;

    void bind(ODBObject*, CVDlgCtrlParent*) override {}
    void refresh() override {}
    void commit() override {
        CString text;
        this->getDisplayText(text);
        if (owner) handValueText(owner, text);
    }
    void clear() override {}
    // A value shown by the program, never handed back.
    void showText(const CString& text) {
        CFlagGuard guard(this->refreshing);
        setWindowTextIfChanged(this, text);
    }
};

class CValueIntChild : public CValueChildT<CZebSNumEdit> {};
class CValueDoubleChild : public CValueChildT<CZebFloatEdit> {};
class CValueBitfieldChild : public CValueChildT<CZebPduEdit> {};
class CValueStringChild : public CValueChildT<CTextEdit> {};

// Shows and gives back decimal value texts in its own presentation.
class CValueUnsignedChild : public CValueChildT<CZebUNumEdit> {
public:
    // The shown text read back as decimal digits (empty stays empty).
    void getDisplayText(CString& text) override;
    // A decimal text in the current presentation; a text that is no decimal number switches the
    // child to decimal and is shown as it is.
    void setValueText(const char16_t* text);
    // A decimal value text as the child shows it in a presentation; false (and the text as it
    // is) when the text is no decimal number.
    static bool inPresentation(const CString& value, int presentation, CString& shown);
};

// The texts of a text table; its context menu clears the value.
class CValueTextTabeChild : public CValueChildT<CDbComboBox> {
    DECLARE_DYNAMIC(CValueTextTabeChild)
public:
    void getDisplayText(CString& text) override { GetWindowText(text); }
    void clear() override;
    // The context menu at a client point (tests call it directly).
    void showContextMenu(CPoint point);

protected:
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnClearCommand();
    DECLARE_MESSAGE_MAP()
};

class CDbControlParent : public CWnd, public CDbControl {
    DECLARE_DYNAMIC(CDbControlParent)
public:
    ~CDbControlParent() override;

    CArray<CWnd*, CWnd*> children;
    CDbControl* activeControl = nullptr;
    CWnd* activeWindow = nullptr;

    // Writes a value text a child hands over into the bound element.
    virtual void commitValueText(const char16_t* text) = 0;

    void getDisplayText(CString& text) override;
    void refresh() override {
        if (activeControl) activeControl->refresh();
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg LRESULT OnSetFontMessage(WPARAM font, LPARAM redraw);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()
};

// What the two typed-value templates share: an unsigned and a text child, binding, the showing
// of the chosen child and the hand-over guard.
class CTypedValueEdit : public CDbControlParent {
public:
    CTypedValueEdit();

    CValueUnsignedChild unsignedChild;
    CValueStringChild stringChild;
    bool childrenCreated = false;
    bool readOnly = false;    // the flag of the last binding
    bool binding = false;     // texts handed over while set are not written

    // The style gets WS_BORDER; the children are created over the same rectangle.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    void refresh() override;
    void commit() override {
        if (activeControl) activeControl->commit();
    }
    void clear() override {
        if (activeControl) activeControl->clear();
    }
    bool isBoundTo(ODBObject* object) override;
    // What a list cell shows of an element's value: an unsigned value in the presentation the
    // unsigned child edits it in, with its mark, so that the cell reads as its editor will.
    void formatCellText(ODBObject* object, CString& text);

protected:
    virtual ODBObject* boundElement() const = 0;
    // Whether the element's value is shown by the unsigned child.
    virtual bool showsUnsigned(ODBObject*) { return false; }
    virtual void createChildEditors(const CRect& rect, UINT id);
    virtual void selectValueChild() = 0;
    // Binding around the store of the new element.
    void beginBind(bool readOnly);
    void endBind();
    void showValueChild();
    void createEdit(CEdit& child, const CRect& rect, UINT id);
    void setActive(CWnd* window, CDbControl* control) {
        activeWindow = window;
        activeControl = control;
    }
    // Makes the child active with that value text.
    template <class Child>
    void activate(Child& child, const CString& text) {
        setActive(&child, &child);
        child.showText(text);
    }
    // The value text in the child that is active now, as that child shows values.
    void showInActive(const CString& text);
    // Unsigned when the coded data type is A_UINT32, text otherwise.
    void showByCodedType(int codedDataType, const CString& text);
    // Shows the active child and enables it alone (not when read-only).
    void finishSelection();
};

// Every kind of value: signed, unsigned, floating point, text table, byte string and text.
class CValueAnyValueBase : public CTypedValueEdit {
public:
    CValueIntChild intChild;
    CValueDoubleChild doubleChild;
    CValueTextTabeChild textTableChild;
    CValueBitfieldChild bitfieldChild;

    CValueAnyValueBase();

protected:
    void createChildEditors(const CRect& rect, UINT id) override;
    // The child for a DOP (null: none) or, without one, the coded data type.
    void selectForDop(ODBObject* dop, int codedDataType, const CString& text);
    // Whether selectForDop picks the unsigned child for them.
    static bool unsignedFor(ODBObject* dop, int codedDataType);
    void fillTextTable(ODBObject* compuMethod, const CString& text);
};

// How an element class holds its typed value: the text, its writer, the DOP that types it and,
// without one, the coded data type. One specialisation per element class.
template <class T> struct TypedValueAccess;

template <class T, class Base>
class CTypedValueEditT : public Base {
public:
    ~CTypedValueEditT() override { bound.store(nullptr); }

    void bindTyped(T* element, CVDlgCtrlParent* creator, bool readOnly) {
        this->beginBind(readOnly);
        bound.store(element);
        bound.creator = creator;
        this->endBind();
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = TypedValueAccess<T>::text(*e);
    }
    // Nothing bound: the creator's element, asked on the first write.
    void commitValueText(const char16_t* text) override {
        if (this->binding || !bound.fetchFromCreator(this)) return;
        TypedValueAccess<T>::setText(*bound.boundObject, text);
    }
    T* boundObject() const { return bound.boundObject; }

protected:
    ODBObject* boundElement() const override { return reinterpret_cast<ODBObject*>(bound.boundObject); }
    CString valueText() const {
        return bound.boundObject ? TypedValueAccess<T>::text(*bound.boundObject) : CString();
    }
    CBoundElement<T> bound;
};

template <class T>
class CValueAnyValueEdit : public CTypedValueEditT<T, CValueAnyValueBase> {
protected:
    bool showsUnsigned(ODBObject* object) override {
        T* e = omxCast<T>(object);
        if (!e) return false;
        ODBObjectPtr dop = TypedValueAccess<T>::dop(*e, this->getDbManager());
        return this->unsignedFor(dop.get(), TypedValueAccess<T>::codedDataType(*e));
    }
    void selectValueChild() override {
        T* e = this->bound.boundObject;
        ODBObjectPtr dop = e ? TypedValueAccess<T>::dop(*e, this->getDbManager()) : ODBObjectPtr();
        this->selectForDop(dop.get(), e ? TypedValueAccess<T>::codedDataType(*e) : 0, this->valueText());
    }
};

// The value of a LIMIT: unsigned when its DOP's coded type is A_UINT32, else text.
template <class T>
class CValueHexStringValueEdit : public CTypedValueEditT<T, CTypedValueEdit> {
protected:
    void selectValueChild() override;
};

// The DOP and coded data type of a limit (through its constraint); null and 0 when none.
ODBObjectPtr limitDop(ODBObject* limit, int& codedDataType);
// True when the limit's DOP holds nothing and has no PHYSICAL-TYPE: the shown child stays.
bool limitKeepsChild(ODBObject* dop);

template <class T>
void CValueHexStringValueEdit<T>::selectValueChild() {
    int coded = 0;
    ODBObjectPtr dop = limitDop(this->boundElement(), coded);
    if (this->activeWindow) this->activeWindow->ShowWindow(SW_HIDE);
    const CString text = this->valueText();
    if (dop && limitKeepsChild(dop.get()))
        this->showInActive(text);
    else
        this->showByCodedType(coded, text);
}

#define KELMOT_TYPED_VALUE_ACCESS(T)                                          \
    template <> struct TypedValueAccess<T> {                                  \
        static CString text(T& e);                                            \
        static void setText(T& e, const char16_t* text);                      \
        static ODBObjectPtr dop(T& e, DbManager* manager);                    \
        static int codedDataType(T& e);                                       \
    };
KELMOT_TYPED_VALUE_ACCESS(OmxComparam)
KELMOT_TYPED_VALUE_ACCESS(OmxComparamRef)
KELMOT_TYPED_VALUE_ACCESS(OmxLinkComparamRef)
KELMOT_TYPED_VALUE_ACCESS(OmxInputParam)
KELMOT_TYPED_VALUE_ACCESS(OmxParam)
KELMOT_TYPED_VALUE_ACCESS(OmxNrcCodedValue)
KELMOT_TYPED_VALUE_ACCESS(OmxLimit)
#undef KELMOT_TYPED_VALUE_ACCESS

using TypedValueInstanceTable = std::tuple<
    CValueAnyValueEdit<OmxComparam>, CValueAnyValueEdit<OmxComparamRef>, CValueAnyValueEdit<OmxLinkComparamRef>,
    CValueAnyValueEdit<OmxInputParam>, CValueAnyValueEdit<OmxParam>, CValueAnyValueEdit<OmxNrcCodedValue>,
    CValueHexStringValueEdit<OmxLimit>>;
