/*
 * Carries the non-template half of the special reference fields: the texts they show, the COMPARAM
 * field, the dialog that asks for STRUCTURE or DATA-OBJECT-PROP, and the search behind an
 * unresolved parameter interface. The class templates of the header call these functions with
 * their bound element or its holder. The text functions read the model and write nothing.
 * Selection and editor services are function objects that may be unset; each one is tested before
 * its call, and without it the function does nothing or returns an empty result.
 */
#include "editors/reference/SpecialRefs.h"

#include "editors/EditorServices.h"
#include "editors/resources/editor_resource.h"
#include "platform/orvadb/file_proxy.h"

using namespace kelmot::editors;

CString structureWithoutWrapperText(ODBReference* holder) {
    if (!holder) return CString();
    switch (holder->getKind()) {
    case ODBReference::SnRef:
        return holder->getSnRef().empty() ? CString() : CString(u"SN   ") + CString(holder->getSnRef());
    case ODBReference::OdxLink: {
        ODBObjectPtr target(holder->getTarget(), false);
        if (!target) return CString();
        OmxStructurePtr structure(target.get());
        // Exactly one parameter makes the structure a wrapper. A structure whose single parameter
        // has the DATA-OBJECT-PROP "Temp" shows Temp instead of itself; if that reference does not
        // resolve but has an SNREF text, the text is shown after the arrow. With two parameters,
        // or neither of these, the structure itself is shown.
        if (structure && structure->getParamsCount() == 1) {
            OmxParamPtr p = structure->getParams(0);
            if (ODBObjectPtr dop = p->getDopRefTarget()) return CRefEdit::targetText(dop.get());
            if (!p->getDopRef()->getSnRef().empty()) return CString(u"->   ") + CString(p->getDopRef()->getSnRef());
        }
        return CRefEdit::targetText(target.get());
    }
    default:
        return CString();
    }
}

void CComparamRefDataObjectPropRefRefCombo::bindTyped(OmxComparamRef* element, CVDlgCtrlParent*, bool readOnly) {
    const bool blocked = attachForBind(readOnly);
    storeElement(element);
    refresh();
    // The state is set but never reset here, so a control made read-only by one bind stays so in
    // the next.
    if (blocked) SendMessage(EM_SETREADONLY, TRUE);
}

void CComparamRefDataObjectPropRefRefCombo::selectReference() {
    if (!boundObject || committing || !mayWrite() || !refSelection().selectComparamDataObjectProp) return;
    OmxComparamPtr comparam = ComparamDopTraits::comparam(*boundObject);
    // Without a resolved COMPARAM there is nothing to write to, as the reference is stored there
    // and not in the COMPARAM-REF.
    if (!comparam) return;
    {
        CFlagGuard guard(committing);
        writeStep([&] {
            // The current target goes in as the preset and comes back as the choice. An OK that
            // leaves it empty means removal, while false leaves the model alone.
            ODBObjectPtr dop = comparam->getDataObjectPropRefTarget();
            if (!refSelection().selectComparamDataObjectProp(comparam.object(), dop, getDbManager())) return;
            if (dop) comparam->setDataObjectPropRefTarget(dop.get());
            else clearElement(*boundObject);
        });
    }
    // Runs after the guard has ended, so the field is redrawn with committing no longer held by
    // this call.
    refresh();
}

void CComparamRefDataObjectPropRefRefCombo::goToOrigin() {
    DbManager* m = getDbManager();
    if (ODBObjectPtr d = boundObject && m ? ComparamDopTraits::target(*boundObject) : ODBObjectPtr()) m->gotoObject(d.get());
}

void CComparamRefDataObjectPropRefRefCombo::goToReference() {
    DbManager* m = getDbManager();
    if (ODBObjectPtr d = boundObject && m ? ComparamDopTraits::target(*boundObject) : ODBObjectPtr())
        m->selectElement(d.get(), false);
}

bool diagVariableAllowsTableRow(ODBObject* element) {
    // The search starts at the element itself and climbs its parents; an element outside any
    // DIAG-VARIABLE is allowed.
    ODBObject* o = element;
    while (o && !o->cast(eOmxClass_DiagVariable)) o = o->getParent();
    OmxDiagVariablePtr variable(o);
    if (!variable || variable->getCommRelationsCount() == 0) return true;
    AfxMessageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the CommRelation before.", MB_OK);
    return false;
}

CString companyDocInfoSdgsText(ODBObject* docInfo) {
    OmxCompanyDocInfoPtr info(docInfo);
    if (info && info->getSdgsCount() > 0) return CString(u"SDGs ->> ");
    return CString(u"No SDGs ->>");
}

void runCompanyDocInfoSdgsDialog(CRefEdit* field, ODBObject* docInfo, bool readOnly) {
    if (editorServices().editCompanyDocInfoSdgs)
        editorServices().editCompanyDocInfoSdgs(docInfo, field->getDbManager(), readOnly);
}

std::vector<ODBObjectPtr> checkedComparamSpecs(CWnd* field) {
    if (editorServices().checkedComparamSpecs) return editorServices().checkedComparamSpecs(field);
    return {};
}

ODBObjectPtr paramIfFallback(OmxCommRelation& relation, bool in, DbManager* manager, bool byLookup, DbObjectClass& cls) {
    ODBObjectPtr diagComm = relation.getDiagCommRefTarget();
    // An unresolved DIAG-COMM is looked up from the current layer: by the SNREF text alone when
    // byLookup is set, otherwise by the whole holder.
    if (!diagComm && manager) {
        if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) {
            ODBReferencePtr h = relation.getDiagCommRef();
            diagComm = byLookup ? manager->findByShortName(layer.object(), eOmxClass_DiagComm, h->getSnRef())
                                : manager->findObjectByName(layer, h.get());
        }
    }
    if (!diagComm || !diagComm->cast(eOmxClass_DiagComm)) return {};
    const MString name = (in ? relation.getInParamIfRef() : relation.getOutParamIfRef())->getSnRef();
    if (OmxDiagServicePtr service{diagComm}) {
        // The request is returned without checking that it has the parameter; it may also be
        // empty, with cls already set.
        if (in) {
            cls = 6;
            return service->getRequestRefTarget();
        }
        cls = 56;
        // The first response with the parameter wins, else the last one that resolves. With
        // responses R1, R2, R3 and the parameter in R2, R2 is returned; with the parameter in
        // none, R3. Responses that do not resolve are passed over.
        ODBObjectPtr last;
        for (uint32_t i = 0; i < service->getPosResponseRefsCount(); ++i) {
            OmxResponsePtr r(service->getPosResponseRefsTarget(i));
            if (!r) continue;
            last = ODBObjectPtr(r.object());
            if (r->findParams(name)) return last;
        }
        return last;
    }
    if (OmxSingleEcuJobPtr job{diagComm}) {
        cls = 15;
        const bool has = in ? bool(job->findInputParams(name)) : bool(job->findOutputParams(name));
        // The job stands for its parameter, so it is returned only if it has one of that name.
        if (has) return ODBObjectPtr(job.object());
    }
    return {};
}

// ---- the table row's structure or DOP

CStructureOrDopDlg::CStructureOrDopDlg(ODBObject* tableRow, CWnd* parent)
    : CDialog(IDD_STRUCTURE_OR_DOP, parent), m_row(tableRow) {
    linkEditorResources();
}

BEGIN_MESSAGE_MAP(CStructureOrDopDlg, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CStructureOrDopDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    OmxTableRowPtr row(m_row.get());
    auto named = [](const ODBReferencePtr& h) {
        ODBObjectPtr target(h ? h->getTarget() : nullptr, false);
        return target || (h && !h->getSnRef().empty());
    };
    const bool structure = row && named(row->getStructureRef());
    const bool dop = row && named(row->getDataObjectPropRef());
    // STRUCTURE is preselected when the row names a structure, and also when it names neither;
    // DATA-OBJECT-PROP needs to be the only one named. IDC_SOD_NONE is never preselected.
    CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, structure || !dop ? IDC_SOD_STRUCTURE : IDC_SOD_DOP);
    return TRUE;
}

void CStructureOrDopDlg::OnOK() {
    switch (GetCheckedRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE)) {
    case IDC_SOD_DOP: choice = kDataObjectProp; break;
    case IDC_SOD_NONE: choice = kNone; break;
    // Also taken when no button is checked, since GetCheckedRadioButton() then returns 0.
    default: choice = kStructure; break;
    }
    CDialog::OnOK();
}

BOOL CStructureOrDopDlg::OnHelpInfo(HELPINFO* info) {
    if (auto& help = dbHubServices().showHelpTopic) help(CString(u"Kelmot.chm::/Html/Kelmot.html"));
    return CDialog::OnHelpInfo(info);
}

ODBReferencePtr StructureOrDopTraits::holder(OmxTableRow& e) {
    ODBReferencePtr s = e.getStructureRef();
    return s->getKind() == ODBReference::SnRef && !s->getSnRef().empty() ? s : e.getDataObjectPropRef();
}

ODBObjectPtr StructureOrDopTraits::target(OmxTableRow& e) {
    // A resolved STRUCTURE hides the DATA-OBJECT-PROP.
    ODBObjectPtr t = e.getStructureRefTarget();
    return t ? t : e.getDataObjectPropRefTarget();
}

void StructureOrDopTraits::setTarget(OmxTableRow& e, ODBObject* o) {
    e.setStructureRefTarget(o);
    e.setDataObjectPropRefTarget(o);
}

CString structureOrDopText(ODBReference* holder) {
    if (!holder) return CString();
    if (holder->getKind() == ODBReference::SnRef && !holder->getSnRef().empty())
        return CString(u"SN   ") + CString(holder->getSnRef());
    // An SNREF with an empty text also ends here and is shown by its target.
    if (holder->getKind() == ODBReference::SnRef || holder->getKind() == ODBReference::OdxLink) {
        ODBObjectPtr target(holder->getTarget(), false);
        return CRefEdit::targetText(target.get());
    }
    return CString();
}

// ---- the file of an A-block

CString aBlockFileText(OmxFileProxy& file) {
    if (isExternalFile(file)) return CString(file.getStoredPath());
    ODBReferencePtr h = file.getDocumentRef();
    if (h->getKind() != ODBReference::OdxLink) return CString();
    ODBObjectPtr target(h->getTarget(), false);
    return CRefEdit::targetText(target.get());
}

void clearFileReference(OmxFileProxy& file) {
    // State, document and path are reset together: aBlockFileText() shows the path or the document
    // depending on isExternalFile(), so a leftover of either could appear again.
    file.setProxyState(eOmxFileLink_None);
    file.setDocumentRefTarget(nullptr);
    file.setStoredPath(u"");
}
