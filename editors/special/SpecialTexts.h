// The special text editors: plain string families, the not-inherited SNREF names, the coded
// value displays in hexadecimal, the source layer, the default PDU and the DATA of flash data
// and data records.
#pragma once

#include "editors/Attributes.h"
#include "editors/TextEdit.h"

// The short name of an element's SNREF, read and written as the element's text.
#define KELMOT_EDITOR_SNREF_NAME(Member)                                                          \
    struct AttrSnRefOf##Member {                                                                  \
        template <class T> static MString get(const T& e) { return e.get##Member()->getSnRef(); } \
        template <class T> static void set(T& e, const char16_t* v) {                             \
            e.get##Member()->setSnRef(v ? std::u16string_view(v) : std::u16string_view());        \
        }                                                                                         \
    };
KELMOT_EDITOR_SNREF_NAME(DiagCommRef)
KELMOT_EDITOR_SNREF_NAME(DopBaseRef)
KELMOT_EDITOR_SNREF_NAME(GlobalNegResponseRef)
KELMOT_EDITOR_SNREF_NAME(TableRef)
KELMOT_EDITOR_SNREF_NAME(DiagVariableRef)

template <class T> using CKeyStringEdit = CStringEditT<T, AttrKey>;
template <class T> using CDisplayTroubleCodeStringEdit = CStringEditT<T, AttrDisplayTroubleCode>;
template <class T> using CContentScalableValueEdit = CStringEditT<T, AttrContent>;
template <class T> using CTerminationValueStringEdit = CStringEditT<T, AttrTerminationValue>;
template <class T> using CPhysConstantValueStringEdit = CStringEditT<T, AttrPhysConstantValue>;
template <class T> using CPhysicalDefaultValueStringEdit = CStringEditT<T, AttrPhysicalDefaultValue>;
template <class T> using CNotInheritedDiagComEdit = CStringEditT<T, AttrSnRefOfDiagCommRef>;
template <class T> using CNotInheritedDopEdit = CStringEditT<T, AttrSnRefOfDopBaseRef>;
template <class T> using CNotInheritedGlobalNegResponseEdit = CStringEditT<T, AttrSnRefOfGlobalNegResponseRef>;
template <class T> using CNotInheritedTableEdit = CStringEditT<T, AttrSnRefOfTableRef>;
template <class T> using CNotInheritedVariableEdit = CStringEditT<T, AttrSnRefOfDiagVariableRef>;

// A read-only display: the text is what formatValue builds; typing stores nothing. It follows
// changes of its element and of the element's children.
template <class T>
class CShowOnlyT : public CTextEdit, public CBoundElement<T> {
public:
    using CBoundElement<T>::boundObject;
    void bindTyped(T* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        bindElement(*this, *this, element, newCreator, readOnly);
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    void refresh() override {
        guardedShow([&] {
            CString text;
            if (boundObject) formatValue(reinterpret_cast<ODBObject*>(boundObject), text);
            setWindowTextIfChanged(this, text);
        });
    }
    void commit() override {}
    void clear() override {}
    bool isBoundTo(ODBObject* object) override { return this->sameObject(object); }
    void onObjectChanged(ODBObject* object) override {
        if (committing || !boundObject || !object) return;
        const uint32_t id = reinterpret_cast<ODBObject*>(boundObject)->getId();
        if (object->getId() == id || (object->getParent() && object->getParent()->getId() == id)) refresh();
    }
    void onObjectRelabelled(ODBObject* object) override {
        if (this->sameObject(object)) refresh();
    }
};

// The owner that decides how a coded value is shown: a DATA-OBJECT-PROP, a MUX or a PARAM.
struct CodedValueOwners {
    OmxDataObjectPropPtr ownerDop;
    OmxMuxPtr ownerMux;
    OmxParamPtr ownerParam;
    explicit CodedValueOwners(ODBObject* owner = nullptr);
};

// The value text of a LIMIT or an NRC coded value as the owner's coded type shows it.
template <class T>
class CStringValueHexShowOnly : public CShowOnlyT<T>, public CodedValueOwners {
public:
    explicit CStringValueHexShowOnly(ODBObject* owner = nullptr) : CodedValueOwners(owner) {}
    void formatValue(ODBObject* object, CString& text) override;
};
// A V value's integer part in hexadecimal.
template <class T>
class CDoubleValueHexShowOnly : public CShowOnlyT<T>, public CodedValueOwners {
public:
    explicit CDoubleValueHexShowOnly(ODBObject* owner = nullptr) : CodedValueOwners(owner) {}
    void formatValue(ODBObject* object, CString& text) override;
};
// The same for the V member of a default, inverse or constant value.
template <class T>
class CVDoubleValueHexShowOnly : public CShowOnlyT<T>, public CodedValueOwners {
public:
    explicit CVDoubleValueHexShowOnly(ODBObject* owner = nullptr) : CodedValueOwners(owner) {}
    void formatValue(ODBObject* object, CString& text) override;
};
// A request's service identifier, "%02X".
template <class T>
class CServiceIDShowOnly : public CShowOnlyT<T> {
public:
    void formatValue(ODBObject* object, CString& text) override;
};
// A table row's KEY as the coded number of its TEXTTABLE key DOP.
template <class T>
class CKeyNumEdit : public CShowOnlyT<T> {
public:
    void formatValue(ODBObject* object, CString& text) override;
    void onObjectChanged(ODBObject* object) override {
        if (!this->committing && this->sameObject(object)) this->refresh();
    }
};

// Texts of the displays, for any element of the class (also used by the lists).
CString formatStringValueHex(const CString& valueText, const CodedValueOwners& owners);
CString formatDoubleValueHex(const OmxV& v, const OmxDataObjectPropPtr& ownerDop);
CString formatDoubleValueHex(bool has, double value, const OmxDataObjectPropPtr& ownerDop);
CString formatServiceId(OmxRequest& request);
CString formatKeyNum(OmxTableRow& row);
CString formatDecimalTextAsHex4(const CString& text);
CString formatSourceLayer(ODBObject* object);

template <class T>
void CStringValueHexShowOnly<T>::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (T* e = omxCast<T>(object)) text = formatStringValueHex(CString(e->getContent()), *this);
}
template <class T>
void CDoubleValueHexShowOnly<T>::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (T* e = omxCast<T>(object)) text = formatDoubleValueHex(*e, ownerDop);
}
template <class T>
void CVDoubleValueHexShowOnly<T>::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (T* e = omxCast<T>(object)) text = formatDoubleValueHex(e->hasV(), e->getV(), ownerDop);
}
template <class T>
void CServiceIDShowOnly<T>::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (T* e = omxCast<T>(object)) text = formatServiceId(*e);
}
template <class T>
void CKeyNumEdit<T>::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (T* e = omxCast<T>(object)) text = formatKeyNum(*e);
}

// The layer an element comes from: "[P] ", "[LIB] ", "[BASE] ", "[FG] " or "[ECU] " and its name.
class CSourceEdit : public CTextEdit {
public:
    ~CSourceEdit() override { setObject(nullptr); }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override;
    void refresh() override;
    void commit() override {}
    void clear() override {}
    void formatValue(ODBObject* object, CString& text) override { text = formatSourceLayer(object); }
    bool isBoundTo(ODBObject*) override { return false; }
    void onObjectChanged(ODBObject* object) override {
        if (!committing && isBound(object)) refresh();
    }
    void onObjectRelabelled(ODBObject* object) override {
        if (isBound(object)) refresh();
    }
    ODBObject* boundObject = nullptr;
    CVDlgCtrlParent* creator = nullptr;

private:
    void setObject(ODBObject* object);
    // By object id: the notification may carry another handle of the same element.
    bool isBound(const ODBObject* object) const;
};

// The default PDU of a request for the current layer and the layers it inherits from.
class CDefaultPDUEdit : public CTextEdit, public CBoundElement<OmxRequest> {
public:
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override;
    void refresh() override;
    // A text the byte field cannot read stores nothing.
    void commit() override;
    void clear() override;
    void formatValue(ODBObject* object, CString& text) override;
    bool isBoundTo(ODBObject* object) override {
        return (!object && !boundObject) || sameObject(object);
    }
    void onObjectChanged(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override {
        if (sameObject(object)) refresh();
    }

private:
    std::vector<ODBObjectPtr> layers();
};

// DATA of a data record's data (class 375) or of an internal flash data (class 113); more than
// 256 bytes in binary format show the first 256 and cannot be edited.
template <class T>
class CDataStringEdit : public CTextEdit, public CBoundElement<T> {
public:
    using CBoundElement<T>::boundObject;
    void bindTyped(T* element, CVDlgCtrlParent* newCreator, bool readOnly) {
        const bool blocked = attachForBind(readOnly);
        this->store(element);
        this->creator = newCreator;
        m_boundReadOnly = blocked;
        if (blocked) makeReadOnly();
        refresh();
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    void refresh() override;
    void commit() override {
        commitBound(*this, [&](T* e) {
            CString text;
            GetWindowText(text);
            setDataText(reinterpret_cast<ODBObject*>(e), text);
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (omxCast<T>(object)) text = dataText(object);
    }
    void clear() override {
        if (boundObject) guardedWrite([&] { setDataText(reinterpret_cast<ODBObject*>(boundObject), u""); });
    }
    void onObjectChanged(ODBObject* object) override {
        if (this->sameObject(object)) refresh();
    }

    static CString dataText(ODBObject* object);
    static void setDataText(ODBObject* object, const CString& text);
    // The shown text and whether it is cut (then read-only).
    static CString shownDataText(ODBObject* object, bool& cut);

private:
    bool m_boundReadOnly = false;
};

template <class T>
void CDataStringEdit<T>::refresh() {
    if (committing) return;
    CFlagGuard guard(refreshing);
    CString text;
    if (boundObject) {
        bool cut = false;
        text = shownDataText(reinterpret_cast<ODBObject*>(boundObject), cut);
        if (cut)
            SendMessage(EM_SETREADONLY, TRUE);
        else if (!m_boundReadOnly && !isManagerBlocked())
            SendMessage(EM_SETREADONLY, FALSE);
    }
    setWindowTextIfChanged(this, text);
}

// The DATA texts of both element forms.
CString dataTextOf(ODBObject* object);
void setDataTextOf(ODBObject* object, const CString& text);
CString shownDataTextOf(ODBObject* object, bool& cut);
template <class T> CString CDataStringEdit<T>::dataText(ODBObject* o) { return dataTextOf(o); }
template <class T> void CDataStringEdit<T>::setDataText(ODBObject* o, const CString& t) { setDataTextOf(o, t); }
template <class T> CString CDataStringEdit<T>::shownDataText(ODBObject* o, bool& cut) { return shownDataTextOf(o, cut); }
