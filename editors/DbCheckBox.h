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

// Clearing: the remove operation, or (Clears false) the setter with false.
template <class T, class Attr, bool ClearsFalse = false>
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
            if (boundObject) SetCheck(Attr::get(*boundObject) ? BST_CHECKED : BST_UNCHECKED);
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

template <class T> using CIsSupplierCheckBoxV = CCheckBoxT<T, AttrIsSupplier>;
template <class T> using CIsDevelopmentCheckBoxV = CCheckBoxT<T, AttrIsDevelopment>;
template <class T> using CIsManufacturingCheckBoxV = CCheckBoxT<T, AttrIsManufacturing>;
template <class T> using CIsAftersalesCheckBoxV = CCheckBoxT<T, AttrIsAftersales>;
template <class T> using CIsAftermarketCheckBoxV = CCheckBoxT<T, AttrIsAftermarket>;
template <class T> using CIsExecutableCheckBoxV = CCheckBoxT<T, AttrIsExecutable>;
template <class T> using CIsFinalCheckBoxV = CCheckBoxT<T, AttrIsFinal>;
template <class T> using CIsMandatoryCheckBoxV = CCheckBoxT<T, AttrIsMandatory>;
template <class T> using CIsCyclicCheckBoxV = CCheckBoxT<T, AttrIsCyclic>;
template <class T> using CIsMultipleCheckBoxV = CCheckBoxT<T, AttrIsMultiple>;
template <class T> using CIsReadBeforeWriteCheckBoxV = CCheckBoxT<T, AttrIsReadBeforeWrite>;
template <class T> using CIsVisibleCheckBoxV = CCheckBoxT<T, AttrIsVisible>;
template <class T> using CIsHighlowByteOrderCheckBoxV = CCheckBoxT<T, AttrIsHighlowByteOrder>;
template <class T> using CCondensedCheckBoxV = CCheckBoxT<T, AttrCondensed>;
template <class T> using CAllowMultipleValuesCheckBox = CCheckBoxT<T, AttrAllowMultipleValues>;
template <class T> using CLateboundDatafileCheckBox = CCheckBoxT<T, AttrLateboundDatafile, true>;
