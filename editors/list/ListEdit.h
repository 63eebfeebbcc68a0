// List-valued fields: a list shown as one line of an edit that cannot be typed into; a click or
// a character asks the field to edit the list (the role fields open the role dialog).
#pragma once

#include "editors/DbControl.h"

class CListEdit : public CEdit, public CDbControl {
    DECLARE_DYNAMIC(CListEdit)
public:
    ~CListEdit() override;
    virtual void editList() {}
    // Set by its page; a read-only DbManager or an EM_SETREADONLY field counts as well.
    bool readOnly = false;
    bool isFieldReadOnly() const;
    void getDisplayText(CString& text) override { GetWindowText(text); }
    void commit() override {}
    void clear() override {}

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};

// The texts of the families, for any object of their class (empty for another).
CString rolesText(ODBObject* element);
CString ecuProtocolsText(ODBObject* layer);
CString bussesText(ODBObject* layer, ODBObject* databaseRoot);
CString ecuVariantPatternText(ODBObject* ecuVariant);
CString protocolRefText(ODBObject* comparamRef);
// The texts joined by the separator (never in front or at the end).
CString joinTexts(const std::vector<CString>& texts, const char16_t* separator);
// The LOGICAL-LINKs of the database whose base-variant reference targets the layer (a base
// variant) or the first base variant an ECU variant inherits from; each once, in walking order.
std::vector<ODBObjectPtr> collectRelatedLayers(ODBObject* layer, ODBObject* databaseRoot);
bool editRolesList(ODBObject* element, DbManager* manager, bool readOnly);

// A family: Cls is the class id bound (class-testing cast), Text its line.
template <DbObjectClass Cls, CString (*Text)(ODBObject*), bool TestsCommitting = true, bool EditsRoles = false>
class CListEditT : public CListEdit {
public:
    ~CListEditT() override { store(nullptr); }
    void bind(ODBObject* object, CVDlgCtrlParent*) override {
        attachToDbManager(this);
        store(object ? object->cast(Cls) : nullptr);
        refresh();
    }
    void refresh() override {
        if (TestsCommitting && committing) return;
        CFlagGuard guard(refreshing);
        CString text;
        formatValue(boundObject, text);
        setWindowTextIfChanged(this, text);
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (object && object->cast(Cls)) text = Text(object);
    }
    bool isBoundTo(ODBObject* object) override {
        return boundObject ? object && object->getId() == boundObject->getId() : object == nullptr;
    }
    // Refreshes after OK only.
    void editList() override {
        if constexpr (EditsRoles) {
            ODBObjectPtr keep(boundObject);
            if (editRolesList(keep.get(), getDbManager(), isFieldReadOnly())) refresh();
        }
    }
    ODBObject* boundObject = nullptr;

protected:
    void store(ODBObject* o) {
        if (o) o->AddRef();
        ODBObject* old = boundObject;
        boundObject = o;
        if (old) old->Release();
    }
};

template <class T> class CRolesStringEdit : public CListEditT<eOmxClass_TeamMember, rolesText, false, true> {};
template <class T> class CCompanyRolesStringEdit : public CListEditT<eOmxClass_CompanyData, rolesText, false, true> {};
template <class T> class CEcuProtocolsEdit : public CListEditT<eOmxClass_DiagLayer, ecuProtocolsText> {};
class CEcuVariantPatternEdit : public CListEditT<eOmxClass_EcuVariant, ecuVariantPatternText> {};
template <class T> class CProtocolRefEdit : public CListEditT<eOmxClass_ComparamRef, protocolRefText> {};

// The busses of a layer: the physical vehicle links of its logical links.
template <class T>
class CBussesEdit : public CListEditT<eOmxClass_DiagLayer, ecuProtocolsText> {
public:
    ~CBussesEdit() override { databaseRoot = ODBObjectPtr(); }
    void bindTyped(T* layer, CVDlgCtrlParent*, bool readOnly) {
        attachToDbManager(this);
        store(reinterpret_cast<ODBObject*>(layer));
        databaseRoot = getDbManager() ? ODBObjectPtr(getDbManager()->getDatabaseRoot().object()) : ODBObjectPtr();
        refresh();
        if (readOnly) EnableWindow(FALSE);
    }
    void bind(ODBObject* object, CVDlgCtrlParent*) override {
        bindTyped(reinterpret_cast<T*>(object ? object->cast(eOmxClass_DiagLayer) : nullptr), nullptr, false);
    }
    void refresh() override {
        if (committing) return;
        CFlagGuard guard(refreshing);
        setWindowTextIfChanged(this, boundObject ? bussesText(boundObject, databaseRoot.get()) : CString());
    }
    void formatValue(ODBObject*, CString& text) override { text.Empty(); }
    ODBObjectPtr databaseRoot;
};
