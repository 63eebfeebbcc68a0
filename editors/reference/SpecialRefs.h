// The reference fields that depart from the common one: hand-made references, fields for two
// alternative references, fields that show something else than their target, the
// SNREF-TO-TABLEROW pair, the SDG cell of a company doc info and the file of an A-block.
#pragma once

#include <string>

#include "editors/reference/OdxFileRef.h"
#include "hub/ModelOperation.h"
#include "hub/SuspendedNotifications.h"
#include "editors/reference/RefFamilies.h"

// ---- hand-made references

KELMOT_REF_FAMILY(CTableKeyRefBase, TableKeyRef, u"TableKeyRef", u"editParamRef", 79)
// The TABLE-KEY of a table-structure parameter; an SNPATHREF shows nothing.
template <class T>
class CTableKeyRefRefCtrlHandMade : public CTableKeyRefBase<T> {
protected:
    CString show(T& e) override { return CRefEdit::fieldText(e.getTableKeyRef().get(), false); }
};

KELMOT_REF_FAMILY(CProtocolRefHandMadeBase, ProtocolRef, u"ProtocolRef", u"editProtocolRef", 45)
// The PROTOCOL of a LOGICAL-LINK: a layer, so navigation goes to the Category Navigator.
template <class T>
class CProtocolRefRefCtrlHandMade : public CProtocolRefHandMadeBase<T> {
public:
    void selectReference() override { this->selectUnguarded(); }
    void goToReference() override { go(true); }
    void goToOrigin() override { go(false); }

protected:
    CString show(T& e) override { return CRefEdit::fieldText(e.getProtocolRef().get(), false); }

private:
    // A resolved protocol is handed to the navigator as a location, by setCurrentLocation() for
    // the reference and gotoLocation() for the origin. Without a target both commands do the same:
    // reselectLocation() gets the SNREF text and the direction no longer matters.
    void go(bool select) {
        DbManager* m = this->getDbManager();
        if (!this->boundObject || !m) return;
        if (ODBObjectPtr p = this->boundObject->getProtocolRefTarget()) {
            if (select)
                m->setCurrentLocation(p.get());
            else
                m->gotoLocation(p.get());
        } else {
            m->reselectLocation(CString(this->boundObject->getProtocolRef()->getSnRef()));
        }
    }
};

KELMOT_REF_FAMILY(CProtStackHandMadeBase, ProtStackRef, u"ProtStackRef", u"editProtStackRefHandMade", 328)
// The PROT-STACK of a PROTOCOL, offered from the COMPARAM-SPECs ticked in the enclosing page.
template <class T>
class CProtStackHandMadeRefRefCtrl : public CProtStackHandMadeBase<T> {
public:
    void selectReference() override { this->selectUnguarded(); }

protected:
    void runSelection() override;
};

// The IN-PARAM-IF or OUT-PARAM-IF of a COMM-RELATION, navigated through its DIAG-COMM.
template <class T, bool In>
class CParamIfHandMadeRefRefCtrlT : public CRefEditT<T, std::conditional_t<In, CInParamIfRefRefCtrlTraits, COutParamIfRefRefCtrlTraits>> {
public:
    void selectReference() override { this->selectUnguarded(); }
    void goToOrigin() override { go(false); }
    void goToReference() override { go(true); }

private:
    void go(bool select);
};
// The flag picks the traits and, in go(), the side that paramIfFallback() searches: true for the
// request or the job's input parameters, false for the positive responses or its output
// parameters.
template <class T> using CInParamIfHandMadeRefRefCtrl = CParamIfHandMadeRefRefCtrlT<T, true>;
template <class T> using COutParamIfHandMadeRefRefCtrl = CParamIfHandMadeRefRefCtrlT<T, false>;

// The LENGTH-KEY parameter of a coded type, worked on as the resolved parameter.
struct LengthKeyTraits {
    static constexpr const char16_t* kKey = u"";
    static constexpr const char16_t* kEntry = u"editLengthKeyRef";
    static constexpr DbObjectClass kTargetClass = eOmxClass_Param;
    // There is no holder to hand out. The field reads and writes the resolved parameter through
    // target() and setTarget(), so anything that asks these traits for a holder has to cope with
    // an empty one.
    static ODBReferencePtr holder(OmxDiagCodedType&) { return {}; }
    static ODBObjectPtr target(OmxDiagCodedType& e) { return e.getLengthKeyRefTarget(); }
    static void setTarget(OmxDiagCodedType& e, ODBObject* o) { e.setLengthKeyRefTarget(o); }
};
template <class T>
class CLengthKeyRefRefCtrlHandMade : public CRefEditT<T, LengthKeyTraits> {
public:
    // Written without notifications, then reported once so that every window follows. A write
    // the model refuses is told and taken back, and reported to nobody.
    void selectReference() override {
        T* ct = this->boundObject;
        // The entry is tested before it is called because an empty std::function throws when
        // invoked.
        if (!ct || !this->mayWrite() || !refSelection().editLengthKeyRef) return;
        ODBObjectPtr current = ct->getLengthKeyRefTarget();
        ODBObjectPtr chosen;
        bool picked = false;
        try {
            // The cast passes the typed pointer on with its address unchanged, so it depends on
            // the typed class and ODBObject sharing that address. An exception from the selection
            // leaves picked false and is thus treated like a cancel.
            picked = refSelection().editLengthKeyRef(reinterpret_cast<ODBObject*>(ct), chosen, current.get());
        } catch (...) {
        }
        DbManager* m = this->getDbManager();
        // The suspension lives inside the operation's function and has ended by the time
        // objectChanged() runs, otherwise the one report would be held back too. The report
        // depends on the operation's success, so a cancelled choice or a refused write sends none.
        // A picked but empty parameter is written as null, which removes the key.
        if (picked && runModelOperation(m, [&] {
                SuspendedNotifications quiet(m);
                requireWritten(m, ct->setLengthKeyRefTarget(chosen.get()));
            }) && m)
            m->objectChanged(reinterpret_cast<ODBObject*>(ct));
        // Runs after a cancel or a refused write as well, so the field shows what the model holds
        // in the end.
        this->refresh();
    }
    // A key that does not resolve leads nowhere: with no holder there is no name to search for,
    // unlike in the fields that fall back on an SNREF text.
    void goToOrigin() override {
        DbManager* m = this->getDbManager();
        if (ODBObjectPtr p = this->boundObject ? this->boundObject->getLengthKeyRefTarget() : ODBObjectPtr())
            if (m) m->gotoObject(p.get());
    }
    void goToReference() override {
        DbManager* m = this->getDbManager();
        if (ODBObjectPtr p = this->boundObject ? this->boundObject->getLengthKeyRefTarget() : ODBObjectPtr())
            if (m) m->selectElement(p.get(), false);
    }

protected:
    CString show(T& e) override { return CRefEdit::targetText(e.getLengthKeyRefTarget().get()); }
};

// ---- two alternative references

// A MATCHING-COMPONENT's DIAG-COMM or MULTIPLE-ECU-JOB; a read-only bind disables the window.
struct DiagCommOrJobTraits {
    static constexpr const char16_t* kKey = u"";
    static constexpr const char16_t* kEntry = u"editDiagCommOrMultipleEcuJobRef";
    static constexpr DbObjectClass kTargetClass = eOmxClass_DiagComm;
    // The DIAG-COMM holder stands for the pair here; the job is reached through target(), show()
    // and clearElement(), which look at both references.
    static ODBReferencePtr holder(OmxMatchingComponent& e) { return e.getDiagCommRef(); }
    static ODBObjectPtr target(OmxMatchingComponent& e) {
        // The DIAG-COMM comes first, so a job is returned only while no DIAG-COMM resolves.
        ODBObjectPtr t = e.getDiagCommRefTarget();
        return t ? t : e.getMultipleEcuJobRefTarget();
    }
    // Both references receive the same pointer; null therefore empties both.
    static void setTarget(OmxMatchingComponent& e, ODBObject* o) {
        e.setDiagCommRefTarget(o);
        e.setMultipleEcuJobRefTarget(o);
    }
};
template <class T>
class CDiagCommOrMultipleECUJobRefRefCtrl : public CRefEditT<T, DiagCommOrJobTraits> {
public:
    // The base is always told false, so the read-only wish is carried by the window's enabled
    // state alone. It is set on every bind, which means that a later writable bind enables the
    // window again.
    void bindTyped(T* element, CVDlgCtrlParent* creator, bool readOnly) {
        CRefEditT<T, DiagCommOrJobTraits>::bindTyped(element, creator, false);
        this->EnableWindow(!readOnly);
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    void selectReference() override {
        T* e = this->boundObject;
        if (!e || this->committing || this->isManagerBlocked() || !refSelection().editDiagCommOrMultipleEcuJobRef) return;
        {
            CFlagGuard guard(this->committing);
            this->writeStep([&] {
                // Each current target is narrowed to the class its slot stands for; an unresolved
                // reference goes to the selection as null. The selection gets both variables by
                // reference and may change either.
                ODBObjectPtr dc(e->getDiagCommRefTarget().get() ? e->getDiagCommRefTarget()->cast(eOmxClass_DiagComm) : nullptr);
                ODBObjectPtr job(e->getMultipleEcuJobRefTarget().get() ? e->getMultipleEcuJobRefTarget()->cast(eOmxClass_MultipleEcuJob) : nullptr);
                if (refSelection().editDiagCommOrMultipleEcuJobRef(reinterpret_cast<ODBObject*>(e), dc, job, this->getDbManager())) {
                    // Both are written whatever was picked, so changing from a DIAG-COMM to a job
                    // removes the old DIAG-COMM, provided the selection has emptied that variable.
                    e->setDiagCommRefTarget(dc.get());
                    e->setMultipleEcuJobRefTarget(job.get());
                    // An OK with neither object is a removal. The SNREF texts are emptied too, so
                    // that no name stays behind in either holder.
                    if (!dc && !job) {
                        e->getDiagCommRef()->setSnRef(u"");
                        e->getMultipleEcuJobRef()->setSnRef(u"");
                    }
                }
            });
        }
        this->refresh();
    }
    void goToReference() override { goToOrigin(); }
    // Both navigation commands end here, and both go to the resolved object, the DIAG-COMM before
    // the job; an unresolved pair does nothing.
    void goToOrigin() override {
        DbManager* m = this->getDbManager();
        if (!this->boundObject || !m) return;
        if (ODBObjectPtr t = DiagCommOrJobTraits::target(*this->boundObject)) m->gotoObject(t.get());
    }

protected:
    // What resolves is shown; else a link whose target is missing, as every reference field shows it.
    CString show(T& e) override {
        // The first reference that resolves supplies the text. If the DIAG-COMM is missing and the
        // job resolves through the SNREF "Reset", the field shows "SN   Reset"; a resolved link
        // shows its target's text instead.
        for (ODBReferencePtr h : {e.getDiagCommRef(), e.getMultipleEcuJobRef()}) {
            ODBObjectPtr t(h ? h->getTarget() : nullptr, false);
            if (!t) continue;
            return h->getKind() == ODBReference::SnRef ? CString(u"SN   ") + CString(h->getSnRef()) : CRefEdit::targetText(t.get());
        }
        // Reached only when neither resolves. Links alone are considered, so an SNREF without a
        // target contributes nothing and the field stays empty unless the other reference is a
        // link with a text.
        for (ODBReferencePtr h : {e.getDiagCommRef(), e.getMultipleEcuJobRef()})
            if (h && h->getKind() == ODBReference::OdxLink)
                if (CString text = CRefEdit::fieldText(h.get(), false); !text.IsEmpty()) return text;
        return CString();
    }
    // Clears the targets in the holders as well as on the component, for both references, because
    // show() reads the holders.
    void clearElement(T& e) override {
        e.getDiagCommRef()->setTarget(nullptr);
        e.getMultipleEcuJobRef()->setTarget(nullptr);
        e.setDiagCommRefTarget(nullptr);
        e.setMultipleEcuJobRefTarget(nullptr);
    }
};

// A FIELD's BASIC-STRUCTURE or ENV-DATA-DESC, two-kind.
struct BasicStructureOrEnvDataDescTraits {
    static constexpr const char16_t* kKey = u"BaseStructureRef";
    static constexpr const char16_t* kEntry = u"editBasicStructureOrEnvDataDescRef";
    static constexpr DbObjectClass kTargetClass = eOmxClass_ComplexDop;
    static ODBReferencePtr holder(OmxField& e) {
        ODBReferencePtr b = e.getBasicStructureRef();
        // Any kind other than zero makes the BASIC-STRUCTURE the one in use, even if its target
        // does not resolve. Otherwise the ENV-DATA-DESC holder is returned, also when it has no
        // kind itself.
        return b && b->getKind() ? b : e.getEnvDataDescRef();
    }
    static ODBObjectPtr target(OmxField& e) {
        ODBObjectPtr t = e.getBasicStructureRefTarget();
        return t ? t : e.getEnvDataDescRefTarget();
    }
    // The object passed in is ignored: whatever the argument, both references are emptied.
    static void setTarget(OmxField& e, ODBObject*) {
        e.setBasicStructureRefTarget(nullptr);
        e.setEnvDataDescRefTarget(nullptr);
    }
};
template <class T>
class CBasicStructureAndEnvdataDescRefRefCtrl : public CRefEditT<T, BasicStructureOrEnvDataDescTraits> {
public:
    void goToReference() override { go(true); }
    void goToOrigin() override { go(false); }

protected:
    CString show(T& e) override { return CRefEdit::fieldText(this->holderOf(e).get(), false); }
    void runSelection() override {
        // Without a holder the selection would have nothing to write into, so it is not started.
        if (this->referenceHolder) CRefEditT<T, BasicStructureOrEnvDataDescTraits>::runSelection();
    }

private:
    // byName matters only for an unresolved reference; a resolved one is opened by gotoObject()
    // from either command.
    void go(bool byName) {
        DbManager* m = this->getDbManager();
        T* e = this->boundObject;
        if (!e || !m) return;
        if (ODBObjectPtr t = BasicStructureOrEnvDataDescTraits::target(*e)) {
            m->gotoObject(t.get());
            return;
        }
        ODBReferencePtr b = e->getBasicStructureRef();
        // Repeats the rule of holder(). If the BASIC-STRUCTURE has no kind and the ENV-DATA-DESC
        // is the SNREF "EnvText", goToReference() searches for "EnvText" as eOmxClass_EnvDataDesc,
        // while goToOrigin() passes the holder itself.
        const bool basic = b && b->getKind();
        ODBReferencePtr h = basic ? b : e->getEnvDataDescRef();
        // With no kind on either side there is no reference to follow.
        if (!h || !h->getKind()) return;
        if (byName)
            m->gotoReference(CString(h->getSnRef()), basic ? eOmxClass_ComplexDop : eOmxClass_EnvDataDesc, reinterpret_cast<ODBObject*>(e));
        else
            m->gotoReferencedObject(reinterpret_cast<ODBObject*>(e), h.get());
    }
};

// The choice of dialog 399 for a table row: which of its two references the author edits.
class CStructureOrDopDlg : public CDialog {
public:
    enum Choice { kStructure, kDataObjectProp, kNone };
    CStructureOrDopDlg(ODBObject* tableRow, CWnd* parent);
    // Holds the default until OnOK() writes the checked button, so it counts as an answer only
    // after DoModal() has returned IDOK.
    Choice choice = kStructure;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    ODBObjectPtr m_row;
};

// A TABLE-ROW's STRUCTURE or DATA-OBJECT-PROP; the author picks the kind first.
struct StructureOrDopTraits {
    static constexpr const char16_t* kKey = u"StructureRef";
    static constexpr const char16_t* kEntry = u"editStructureRef";
    static constexpr DbObjectClass kTargetClass = eOmxClass_Structure;
    // The STRUCTURE holder when it holds an SNREF text, else the DATA-OBJECT-PROP holder.
    static ODBReferencePtr holder(OmxTableRow& e);
    static ODBObjectPtr target(OmxTableRow& e);
    static void setTarget(OmxTableRow& e, ODBObject* o);
};
// "SN   " and a non-empty SNREF text, else "->   " and the target; nothing for an SNPATHREF.
CString structureOrDopText(ODBReference* holder);
template <class T>
class CStructureOrDopRefRefCtrl : public CRefEditT<T, StructureOrDopTraits> {
public:
    void selectReference() override;
    void goToReference() override { go(true); }
    void goToOrigin() override { go(false); }

protected:
    // Each reference is turned into text by itself, and the DATA-OBJECT-PROP is shown only if the
    // STRUCTURE gives none. The text thus does not depend on which holder the field currently
    // keeps.
    CString show(T& e) override {
        const CString structure = structureOrDopText(e.getStructureRef().get());
        return structure.IsEmpty() ? structureOrDopText(e.getDataObjectPropRef().get()) : structure;
    }
    void clearElement(T& e) override {
        e.setDataObjectPropRefTarget(nullptr);
        e.setStructureRefTarget(nullptr);
        // The holder kept by the field may be either reference, as selectReference() switches it
        // to the kind last chosen; its target is cleared besides the two on the row.
        if (this->referenceHolder) this->referenceHolder->setTarget(nullptr);
    }

private:
    void go(bool select);
};

// ---- fields that show something else than their target

// The STRUCTURE of a table row; a structure wrapping one parameter shows that parameter's DOP.
template <class T>
class CStructureRefRefWithoutWrapperCtrl : public CStructureRefRefCtrl<T> {
public:
    void selectReference() override { this->selectUnguarded(); }
    // Goes to the structure itself, although the field may show the DATA-OBJECT-PROP of its single
    // parameter. Unresolved, the structure is searched for by its SNREF text, with no context
    // object.
    void goToReference() override {
        DbManager* m = this->getDbManager();
        if (!this->boundObject || !m) return;
        if (ODBObjectPtr t = this->boundObject->getStructureRefTarget())
            m->selectElement(t.get(), false);
        else
            m->gotoReference(CString(this->boundObject->getStructureRef()->getSnRef()), eOmxClass_Structure, nullptr);
    }

protected:
    CString show(T& e) override;
};
CString structureWithoutWrapperText(ODBReference* holder);
template <class T>
CString CStructureRefRefWithoutWrapperCtrl<T>::show(T& e) {
    return structureWithoutWrapperText(e.getStructureRef().get());
}

// The DATA-OBJECT-PROP of the COMPARAM a COMPARAM-REF refers to; the write goes to the COMPARAM.
struct ComparamDopTraits {
    static constexpr const char16_t* kKey = u"";
    static constexpr const char16_t* kEntry = u"selectComparamDataObjectProp";
    static constexpr DbObjectClass kTargetClass = eOmxClass_DataObjectProp;
    // Empty when the COMPARAM-REF does not resolve or when its target is no COMPARAM; target() and
    // setTarget() then return nothing and write nothing.
    static OmxComparamPtr comparam(OmxComparamRef& e) { return OmxComparamPtr(e.getTargetTarget()); }
    // The COMPARAM-REF has no holder of its own for this reference, because the reference is a
    // property of the COMPARAM.
    static ODBReferencePtr holder(OmxComparamRef&) { return {}; }
    static ODBObjectPtr target(OmxComparamRef& e) {
        OmxComparamPtr c = comparam(e);
        return c ? c->getDataObjectPropRefTarget() : ODBObjectPtr();
    }
    // The COMPARAM is changed, so the new DATA-OBJECT-PROP holds for every COMPARAM-REF that
    // refers to the same COMPARAM. Null removes it there.
    static void setTarget(OmxComparamRef& e, ODBObject* o) {
        if (OmxComparamPtr c = comparam(e)) c->setDataObjectPropRefTarget(o);
    }
};
class CComparamRefDataObjectPropRefRefCombo : public CRefEditT<OmxComparamRef, ComparamDopTraits> {
public:
    // The read-only state of a bind is kept: a later bind never makes it writable.
    void bindTyped(OmxComparamRef* element, CVDlgCtrlParent*, bool readOnly);
    // Binds without a read-only request of its own; attachForBind() can still report the field as
    // blocked.
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<OmxComparamRef>(object), creator, false); }
    void selectReference() override;
    void goToOrigin() override;
    void goToReference() override;

protected:
    CString show(OmxComparamRef& e) override { return CRefEdit::targetText(ComparamDopTraits::target(e).get()); }
    void clearElement(OmxComparamRef& e) override { ComparamDopTraits::setTarget(e, nullptr); }
};

// ---- the SNREF-TO-TABLEROW pair of a DIAG-VARIABLE

// A DIAG-VARIABLE with COMM-RELATIONs refuses the selection with a message.
bool diagVariableAllowsTableRow(ODBObject* element);
KELMOT_REF_FAMILY(CMyTableRefBase, MyTableRef, u"TableRef", u"editTableRef", 160)
KELMOT_REF_FAMILY(CMyTableRowRefBase, MyTableRowRef, u"TableRowRef", u"editTableRowRef", 161)
template <class T, template <class> class Base>
class CSnrefToTablerowFieldT : public Base<T> {
public:
    void selectReference() override {
        // Writability is tested before the COMM-RELATIONs, so that a field which could not be
        // written anyway does not bring up the message box.
        if (!this->boundObject || !this->mayWrite()) return;
        if (!diagVariableAllowsTableRow(reinterpret_cast<ODBObject*>(this->boundObject))) return;
        this->selectUnguarded();
    }
};
// The table and the row field share the check above and differ in their base alone, so a change to
// the check affects both.
template <class T> using CMyTableRefRefCtrl = CSnrefToTablerowFieldT<T, CMyTableRefBase>;
template <class T> using CMyTableRowRefRefCtrl = CSnrefToTablerowFieldT<T, CMyTableRowRefBase>;

// ---- the SDG cell of a company doc info

CString companyDocInfoSdgsText(ODBObject* docInfo);
// Fills the traits slot of CRefEditT for a field that has no reference: holder and target are
// empty and a write does nothing. The functions are templates, so one struct serves any element
// type.
struct NoReferenceTraits {
    static constexpr const char16_t* kKey = u"";
    static constexpr const char16_t* kEntry = u"";
    static constexpr DbObjectClass kTargetClass = 0;
    template <class T> static ODBReferencePtr holder(T&) { return {}; }
    template <class T> static ODBObjectPtr target(T&) { return {}; }
    template <class T> static void setTarget(T&, ODBObject*) {}
};
template <class T>
class CCompanyDocInfoSDGs : public CRefEditT<T, NoReferenceTraits> {
public:
    void bindTyped(T* element, CVDlgCtrlParent*, bool readOnly) {
        this->attachToDbManager(this);
        this->storeElement(element);
        // Set before the refresh and replaced on every bind, so a later writable bind lifts the
        // mark. The window itself is not made read-only here; the mark takes effect when the
        // dialog opens.
        m_readOnlyMark = readOnly;
        this->refresh();
    }
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override { bindTyped(omxCast<T>(object), creator, false); }
    // The dialog opens read-only by the bind's mark or a read-only or edit-blocked DbManager.
    bool opensReadOnly() const { return m_readOnlyMark || this->isManagerBlocked(); }
    bool m_readOnlyMark = false;
    // An unbound field keeps its text.
    void refresh() override {
        if (this->boundObject) CRefEditT<T, NoReferenceTraits>::refresh();
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        // A null object stands for the bound element. An object of another class leaves the text
        // empty, which differs from a doc info without SDGs: that one shows "No SDGs ->>".
        if (!object) text = companyDocInfoSdgsText(reinterpret_cast<ODBObject*>(this->boundObject));
        else if (omxCast<T>(object)) text = companyDocInfoSdgsText(object);
    }
    void selectReference() override;
    // The cell has no target to go to and no reference to clear, so these three commands are
    // switched off; the SDGs are worked on in the dialog.
    void goToOrigin() override {}
    void goToReference() override {}
    void clear() override {}
};
void runCompanyDocInfoSdgsDialog(CRefEdit* field, ODBObject* docInfo, bool readOnly);
template <class T>
void CCompanyDocInfoSDGs<T>::selectReference() {
    // A second call while the dialog is open returns here, because the guard below holds
    // committing until the dialog closes.
    if (!this->boundObject || this->committing) return;
    // Determined once before the dialog, so that the mode it opens in and the decision to report a
    // change below agree even if the DbManager's state changes meanwhile.
    const bool readOnly = opensReadOnly();
    {
        CFlagGuard guard(this->committing);
        runCompanyDocInfoSdgsDialog(this, reinterpret_cast<ODBObject*>(this->boundObject), readOnly);
    }
    this->refresh();
    // The dialog call returns no result, so every writable opening is reported as a change,
    // including one closed without an edit. A read-only opening reports nothing.
    if (DbManager* m = this->getDbManager(); m && !readOnly) m->objectChanged(reinterpret_cast<ODBObject*>(this->boundObject));
}

// ---- the file of an A-block

// The path of an external file as stored, else "->   " and the linked document; nothing else.
CString aBlockFileText(OmxFileProxy& file);
void clearFileReference(OmxFileProxy& file);
KELMOT_REF_FAMILY(CABlockFileReferenceBase, DocumentRef, u"OdxCategoryRef", u"editOdxFileRef", 33)
template <class T>
class CABlockFileReference : public CABlockFileReferenceBase<T> {
protected:
    CString show(T& e) override { return aBlockFileText(e); }
    // clearFileReference() resets the file proxy's state, document and path; the holder kept by
    // the field is a separate object to this code, so its target is cleared as well.
    void clearElement(T& e) override {
        clearFileReference(e);
        if (this->referenceHolder) this->referenceHolder->setTarget(nullptr);
    }
    // The file proxy goes along with the holder because an external file is kept as a path on the
    // proxy, which a reference holder alone could not take.
    void runSelection() override {
        editOdxFileRef(reinterpret_cast<ODBObject*>(this->boundObject), nullptr, this->referenceHolder.get(),
                       this->getDbManager());
    }
};

// ---- out-of-line parts of the templates

std::vector<ODBObjectPtr> checkedComparamSpecs(CWnd* field);
template <class T>
void CProtStackHandMadeRefRefCtrl<T>::runSelection() {
    // This selection has an entry of its own, since the common one has no argument for the
    // COMPARAM-SPECs. The ticked ones are read at the moment of the call, so changes on the page
    // count at the next selection. If that service is unset the list is empty and the selection
    // still runs.
    RefSelection& s = refSelection();
    if (s.editProtStackRefHandMade && this->referenceHolder)
        s.editProtStackRefHandMade(reinterpret_cast<ODBObject*>(this->boundObject), this->referenceHolder.get(),
                                   this->getDbManager(), u"ProtStackRef", checkedComparamSpecs(this));
}

// Where a comm relation's parameter interface leads when it does not resolve: the request (or
// positive response) of its DIAG-SERVICE, or its SINGLE-ECU-JOB with such a parameter.
ODBObjectPtr paramIfFallback(OmxCommRelation& relation, bool in, DbManager* manager, bool byLookup, DbObjectClass& cls);
template <class T, bool In>
void CParamIfHandMadeRefRefCtrlT<T, In>::go(bool select) {
    DbManager* m = this->getDbManager();
    T* e = this->boundObject;
    if (!e || !m) return;
    using Traits = std::conditional_t<In, CInParamIfRefRefCtrlTraits, COutParamIfRefRefCtrlTraits>;
    // A resolved parameter interface is navigated directly; the detour through the DIAG-COMM below
    // is taken only without a target.
    if (ODBObjectPtr t = Traits::target(*e)) {
        if (select)
            m->selectElement(t.get(), false);
        else
            m->gotoObject(t.get());
        return;
    }
    DbObjectClass cls = 0;
    // paramIfFallback() sets cls to the class number that goes with its result, and select also
    // decides how it looks up an unresolved DIAG-COMM. An IN-PARAM-IF found in the SINGLE-ECU-JOB
    // "Flash" gives that job and 15, so goToReference() searches for "Flash" with class 15, while
    // goToOrigin() opens the job object.
    ODBObjectPtr fallback = paramIfFallback(*e, In, m, select, cls);
    if (!fallback) return;
    if (select)
        m->gotoReference(CString(CRefEdit::shortNameOf(fallback.get())), cls, reinterpret_cast<ODBObject*>(e));
    else
        m->gotoObject(fallback.get());
}

template <class T>
void CStructureOrDopRefRefCtrl<T>::selectReference() {
    T* row = this->boundObject;
    if (!row || !this->mayWrite()) return;
    CStructureOrDopDlg::Choice choice = CStructureOrDopDlg::kNone;
    {
        // The inner block destroys the dialog before the selection opens its own window. Leaving
        // it by anything but OK changes nothing.
        CStructureOrDopDlg dlg(reinterpret_cast<ODBObject*>(row), nullptr);
        if (dlg.DoModal() != IDOK) return;
        choice = dlg.choice;
    }
    // "None" is a removal: clear() takes the place of a selection, and no reference is edited.
    if (choice == CStructureOrDopDlg::kNone) {
        this->clear();
        return this->refresh();
    }
    // The chosen reference and the other one's removal are one change: a refused removal takes
    // back the choice too, so that the row never holds both.
    const bool structure = choice == CStructureOrDopDlg::kStructure;
    DbManager* m = this->getDbManager();
    runModelOperation(m, [&] {
        // The field's holder is switched to the chosen kind first, so the entry function writes
        // into that reference and a later clearElement() finds it here.
        this->referenceHolder = structure ? row->getStructureRef() : row->getDataObjectPropRef();
        // The other reference is removed only after the entry function has answered true. A
        // cancelled selection therefore leaves the row's old reference in place, though the holder
        // already points to the chosen kind.
        if (editReferenceEntry(structure ? u"editStructureRef" : u"editDataObjectPropRef", reinterpret_cast<ODBObject*>(row),
                               this->referenceHolder.get(), m, structure ? u"StructureRef" : u"DataObjectPropRef"))
            requireWritten(m, structure ? row->setDataObjectPropRefTarget(nullptr) : row->setStructureRefTarget(nullptr));
    });
    // Also redraws after a cancel or a refused removal, when the row keeps its former state.
    this->refresh();
}

template <class T>
void CStructureOrDopRefRefCtrl<T>::go(bool select) {
    DbManager* m = this->getDbManager();
    T* row = this->boundObject;
    if (!row || !m) return;
    ODBObject* context = reinterpret_cast<ODBObject*>(row);
    // The order decides which reference wins. The numbers are the classes used when a reference
    // has to be searched for by name; a resolved target does not need them.
    const std::pair<ODBReferencePtr, DbObjectClass> refs[] = {{row->getStructureRef(), 67},
                                                              {row->getDataObjectPropRef(), 44}};
    // Each reference is tried completely, first its target and then its SNREF text, before the
    // next one. A STRUCTURE with just the unresolved name "Frame" is therefore followed even if
    // the DATA-OBJECT-PROP resolves, unlike in StructureOrDopTraits::target(), which would return
    // the DATA-OBJECT-PROP. A row with neither does nothing.
    for (const auto& [holder, cls] : refs) {
        if (ODBObjectPtr target{holder->getTarget(), false}) {
            if (select)
                m->selectElement(target.get(), false);
            else
                m->gotoObject(target.get());
            return;
        }
        if (!holder->getSnRef().empty()) {
            if (select)
                m->gotoReference(CString(holder->getSnRef()), cls, context);
            else
                m->gotoReferencedObject(context, holder.get());
            return;
        }
    }
}

using SpecialReferenceInstanceTable = std::tuple<
    CInParamIfHandMadeRefRefCtrl<OmxCommRelation>, COutParamIfHandMadeRefRefCtrl<OmxCommRelation>,
    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType>, CTableKeyRefRefCtrlHandMade<OmxParam>,
    CProtStackHandMadeRefRefCtrl<OmxProtocol>, CProtocolRefRefCtrlHandMade<OmxLogicalLink>,
    CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent>, CBasicStructureAndEnvdataDescRefRefCtrl<OmxField>,
    CStructureRefRefWithoutWrapperCtrl<OmxTableRow>, CComparamRefDataObjectPropRefRefCombo,
    CMyTableRefRefCtrl<OmxSnrefToTablerow>, CMyTableRowRefRefCtrl<OmxSnrefToTablerow>,
    CCompanyDocInfoSDGs<OmxCompanyDocInfo>, CStructureOrDopRefRefCtrl<OmxTableRow>,
    CABlockFileReference<OmxFileProxy>>;
