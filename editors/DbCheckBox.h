// Check-box fields: a boolean attribute, written at every click.
#pragma once

#include "editors/Attributes.h"

class CDbCheckBox : public CButton, public CDbControl {
    DECLARE_DYNAMIC(CDbCheckBox)
public:
    CDbCheckBox() = default;
    ~CDbCheckBox() override;
    // The caption.
    void getDisplayText(CString& text) override { GetWindowText(text); }
    void makeReadOnly() { EnableWindow(FALSE); }

protected:
    // A click on a box that stores nothing puts its state back.
    afx_msg BOOL OnClickedReflect();
    virtual bool hasElement() const = 0;
    DECLARE_MESSAGE_MAP()
};

// Clearing: the remove operation, or (Clears false) the setter with false. AbsentMeansTrue: ODX
// reads the attribute as true where the element leaves it out, and the box shows that meaning
// without writing it.
template <class T, class Attr, bool ClearsFalse = false, bool AbsentMeansTrue = false>
class CCheckBoxT : public CDbCheckBox, public CBoundElement<T> {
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
            if (boundObject) SetCheck(odxFlag<Attr, AbsentMeansTrue>(*boundObject) ? BST_CHECKED : BST_UNCHECKED);
            // An element its first click makes has no attribute yet either.
            else if (AbsentMeansTrue && creator) SetCheck(BST_CHECKED);
        });
    }
    void commit() override {
        commitBound(*this, [&](T* e) { Attr::set(*e, GetCheck() == BST_CHECKED); });
    }
    void clear() override {
        if (!boundObject) return;
        guardedWrite([&] {
            if constexpr (ClearsFalse)
                Attr::set(*boundObject, false);
            else
                Attr::remove(*boundObject);
        });
    }
    void onObjectChanged(ODBObject* object) override {
        if (this->sameObject(object)) refresh();
    }

protected:
    bool hasElement() const override { return boundObject != nullptr; }
};

// The flags that ODX makes true when they are absent.
template <class T, class Attr> using CTrueByDefaultCheckBoxT = CCheckBoxT<T, Attr, false, true>;

template <class T> using CIsSupplierCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsSupplier>;
template <class T> using CIsDevelopmentCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsDevelopment>;
template <class T> using CIsManufacturingCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsManufacturing>;
template <class T> using CIsAftersalesCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsAftersales>;
template <class T> using CIsAftermarketCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsAftermarket>;
template <class T> using CIsExecutableCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsExecutable>;
template <class T> using CIsFinalCheckBoxV = CCheckBoxT<T, AttrIsFinal>;
template <class T> using CIsMandatoryCheckBoxV = CCheckBoxT<T, AttrIsMandatory>;
template <class T> using CIsCyclicCheckBoxV = CCheckBoxT<T, AttrIsCyclic>;
template <class T> using CIsMultipleCheckBoxV = CCheckBoxT<T, AttrIsMultiple>;
template <class T> using CIsReadBeforeWriteCheckBoxV = CCheckBoxT<T, AttrIsReadBeforeWrite>;
template <class T> using CIsVisibleCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsVisible>;
template <class T> using CIsHighlowByteOrderCheckBoxV = CTrueByDefaultCheckBoxT<T, AttrIsHighlowByteOrder>;
template <class T> using CCondensedCheckBoxV = CCheckBoxT<T, AttrCondensed>;
template <class T> using CAllowMultipleValuesCheckBox = CCheckBoxT<T, AttrAllowMultipleValues>;
template <class T> using CLateboundDatafileCheckBox = CCheckBoxT<T, AttrLateboundDatafile, true>;
