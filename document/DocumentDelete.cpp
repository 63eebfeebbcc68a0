// "Delete data": the current element is removed from the object that holds it, through that
// owner's removal operation, and in most cases only when the owner is the current location of
// its kind.
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Deletes the current element by its class: the command entry commits earlier edits, lets one
// large switch find the owner and its removal operation, and commits again. Most cases first climb
// the parent chain and compare the owner with the current location of its kind, so an element
// outside that location is left alone. Elements that are only referenced from the current layer
// lose the reference, not their data. The result has two flags: ok for a removal that worked, and
// skip for cases whose failure is not to be shown. Objects reached through parents are borrowed
// and are not released here.
ODBObject* up(ODBObject* o, int levels) {
    while (o && levels-- > 0) o = o->getParent();
    return o;
}

// Two nulls do not count as equal; otherwise an element without an owner would match a location
// that is not set.
bool sameObject(const ODBObject* a, const ODBObject* b) { return a && a == b; }

// The removal an owner does of an item of one of its lists or of a child.
bool removeFromOwner(ODBObject* owner, ODBObject* item) {
    // Works only on a direct child. An owner two levels up is refused here, whatever the caller
    // found out before.
    return owner && item && item->getParent() == owner && orvadb::removeObject(item);
}

// Index of the reference in a reference list whose target is the object; -1 when none.
template <class Owner, class Count, class Target>
int referenceIndex(const Owner& owner, Count count, Target target, const ODBObject* object) {
    // A missing list or object gives -1, so callers may pass the result of variablesOf without
    // testing it.
    if (!owner || !object) return -1;
    const uint32_t n = (owner.get()->*count)();
    for (uint32_t i = 0; i < n; ++i) {
        ODBObjectPtr t = (owner.get()->*target)(i);
        // Compares ids, not pointers as sameObject does. The first match wins: with targets 7, 9,
        // 9 and an object of id 9 the result is 1, so one removal leaves the second reference in
        // place.
        if (t && t->getId() == object->getId()) return static_cast<int>(i);
    }
    return -1;
}

// The layer kinds are tried in turn, and a layer of another kind gives a null pointer.
OmxDiagVariablesPtr variablesOf(ODBObject* layer) {
    if (OmxBaseVariantPtr bv(layer); bv) return bv->getDiagVariables();
    if (OmxFunctionalGroupPtr fg(layer); fg) return fg->getDiagVariables();
    if (OmxEcuVariantPtr ev(layer); ev) return ev->getDiagVariables();
    if (OmxEcuSharedDataPtr sd(layer); sd) return sd->getDiagVariables();
    return OmxDiagVariablesPtr();
}

}  // namespace

// Cases that remove a reference ask this first and then search again for the index, which is
// therefore not -1.
bool CKelEdiXDoc::isDiagCommReferenced(OmxDiagLayerPtr layer, OmxDiagCommPtr diagComm) {
    if (!layer || !diagComm) return false;
    return referenceIndex(layer, &OmxDiagLayer::getDiagCommRefsCount, &OmxDiagLayer::getDiagCommRefsTarget,
                          diagComm.object()) >= 0;
}

bool CKelEdiXDoc::isDiagVariableReferenced(OmxDiagLayerPtr layer, OmxDiagVariablePtr variable) {
    if (!layer || !variable) return false;
    const DbObjectClass cls = layer.object()->getClassId();
    // Other layer classes answer false before their list is looked at, shared data among them,
    // although variablesOf can deliver its list.
    if (cls != eOmxClass_BaseVariant && cls != eOmxClass_FunctionalGroup && cls != eOmxClass_EcuVariant) return false;
    return referenceIndex(variablesOf(layer.object()), &OmxDiagVariables::getDiagVariableRefsCount,
                          &OmxDiagVariables::getDiagVariableRefsTarget, variable.object()) >= 0;
}

void CKelEdiXDoc::OnDeleteData() {
    // The command is disabled there; a Cut or a direct call changes nothing either.
    if (!isDatabaseEditable()) return;
    CWaitCursor wait;
    DbManager* m = m_manager;
    COutputView* out = m->getOutputView();
    // Emptied before the removal, so that what the channel holds afterwards belongs to this
    // command.
    if (out) out->clearChannel(kOutputInfo, false);
    if (!m->hasCurrentElement()) {
        m->notifyDeleteCommand();
        return;
    }
    // Runs before the removal so that earlier edits do not end up in the same commit as the
    // deletion.
    commitDatabase();
    // The manager hands out a reference that has to be released. The pointer takes it over without
    // adding another and keeps the element alive until the method ends.
    ODBObjectPtr element(m->getCurrentElement(), false);
    // Read before the removal, while the element still hangs in its owner.
    const bool layerContent = element->cast(eOmxClass_LayerElement) != nullptr;
    const DeleteResult r = removeElement(element.get());
    // Only a real failure brings the channel to the front: ok means the element went, and skip
    // means the case does not report.
    if (!r.ok && !r.skip && out) out->selectChannel(kOutputInfo);
    OmxDiagLayerPtr layer = m->getCurrentDiagLayer();
    // The layer is set again so that its views drop the removed item. Cases that only remove a
    // reference leave ok false and do this themselves.
    if (layerContent && layer && r.ok) m->setCurrentLocation(layer.object());
    // Makes the removal a step that undo can take back.
    if (ODB* db = m->getDatabase()) db->commit(true);
}

void CKelEdiXDoc::cutElement() {
    // What the clipboard refused stays where it is.
    if (copySelection()) OnDeleteData();
}

// Expects an element and a manager. A case that finds no fitting owner leaves both flags false,
// which the caller shows as a failure.
CKelEdiXDoc::DeleteResult CKelEdiXDoc::removeElement(ODBObject* e) {
    DbManager* m = m_manager;
    OmxDiagLayerPtr layer = m->getCurrentDiagLayer();
    ODBObject* const currentLayer = layer.object();
    ODBObject* const parent = e->getParent();
    DeleteResult r;
    // The current layer is announced again after a reference of it was removed.
    auto reannounce = [&] {
        if (currentLayer) m->setCurrentLocation(currentLayer);
    };
    // Owner as class, when it is the current location of its kind.
    auto removeIfCurrent = [&](ODBObject* owner, DbObjectClass cls, ODBObject* current) {
        // Both tests must hold: the owner converts to the class and is the very object that is
        // current. Otherwise nothing is removed and ok keeps its value.
        if (owner && owner->cast(cls) && sameObject(owner, current)) r.ok = removeFromOwner(owner, e);
    };
    switch (e->getClassId()) {
    case eOmxClass_Request: case eOmxClass_GlobalNegResponse: case eOmxClass_PosResponse: case eOmxClass_NegResponse: case eOmxClass_StateChart: case eOmxClass_SubComponent: case eOmxClass_Library:
        removeIfCurrent(parent, 1, currentLayer);
        break;
    case eOmxClass_FunctClass:
        // This class occurs under two kinds of owner, so the parent decides which current location
        // it is compared with.
        if (parent && parent->cast(eOmxClass_DiagLayer)) removeIfCurrent(parent, 1, currentLayer);
        else removeIfCurrent(parent, 167, m->getCurrentMultipleEcuJobSpec().object());
        break;
    case eOmxClass_EcuVariantPattern:
        // Here the current layer itself is asked to remove the pattern, provided that it is an ECU
        // variant; the parent is not compared.
        if (OmxEcuVariantPtr ev(currentLayer); ev) r.ok = ev->removeEcuVariantPatterns(e);
        break;
    case eOmxClass_DiagService: case eOmxClass_SingleEcuJob: {
        ODBObject* owner = parent && parent->cast(eOmxClass_DiagLayer) ? parent : up(e, 2);
        if (!owner || !owner->cast(eOmxClass_DiagLayer)) break;
        // An element owned by the current layer is deleted. One owned by another layer but
        // referenced from this one only loses the reference, and the object stays with its owner.
        if (sameObject(owner, currentLayer)) {
            r.ok = removeFromOwner(owner, e);
        } else if (isDiagCommReferenced(layer, OmxDiagCommPtr(e))) {
            const int i = referenceIndex(layer, &OmxDiagLayer::getDiagCommRefsCount,
                                         &OmxDiagLayer::getDiagCommRefsTarget, e);
            layer->removeDiagCommRefs(static_cast<uint32_t>(i));
            reannounce();
        }
        break;
    }
    case eOmxClass_Unit: case eOmxClass_PhysicalDimension: case eOmxClass_UnitGroup: {
        // The UNIT-SPEC of the first current location that exists.
        ODBObject* unitSpec = nullptr;
        // The first location that exists decides alone: while a layer is current, a unit of the
        // comparam subset is not removed even if that subset is set as well.
        if (currentLayer) {
            // Three steps lead up from a unit: unit spec, data dictionary, layer. A comparam
            // subset holds its unit spec directly, so two steps are enough there.
            if (sameObject(up(e, 3), currentLayer))
                if (auto dictionary = layer->getDiagDataDictionarySpec()) unitSpec = dictionary->getUnitSpec().object();
        } else if (OmxComparamSubsetPtr subset = m->getCurrentComparamSubset()) {
            if (sameObject(up(e, 2), subset.object())) unitSpec = subset->getUnitSpec().object();
        } else if (OmxMultipleEcuJobSpecPtr jobs = m->getCurrentMultipleEcuJobSpec()) {
            if (sameObject(up(e, 3), jobs.object()))
                if (auto dictionary = jobs->getDiagDataDictionarySpec()) unitSpec = dictionary->getUnitSpec().object();
        } else if (OmxEcuConfigPtr config = m->getCurrentEcuConfig()) {
            if (sameObject(up(e, 3), config.object()))
                if (auto dictionary = config->getConfigDataDictionarySpec()) unitSpec = dictionary->getUnitSpec().object();
        } else {
            // With no location at all there is nothing to remove from, and no failure is reported.
            r.skip = true;
        }
        if (unitSpec) r.ok = removeFromOwner(unitSpec, e);
        break;
    }
    case eOmxClass_DtcDop: case eOmxClass_Mux: case eOmxClass_StaticField: case eOmxClass_DynamicEndmarkerField: case eOmxClass_DynamicLengthField: case eOmxClass_EndOfPduField: case eOmxClass_Structure: {
        ODBObject* owner = up(e, 2);
        if (owner && owner->cast(eOmxClass_DiagLayer)) {
            // The layer is two levels up, but the removal goes to the parent, because
            // removeFromOwner accepts only the direct owner.
            if (sameObject(owner, currentLayer)) r.ok = removeFromOwner(parent, e);
        } else if (OmxMultipleEcuJobSpecPtr jobs(up(e, 3)); jobs) {
            if (auto dictionary = jobs->getDiagDataDictionarySpec()) r.ok = removeFromOwner(dictionary.object(), e);
        }
        break;
    }
    case eOmxClass_ComparamRef:
        if (parent && parent->cast(eOmxClass_DiagLayer) && sameObject(parent, currentLayer))
            if (OmxHierarchyElementPtr he(parent); he) r.ok = he->removeComparamRefs(e);
        break;
    case eOmxClass_VehicleInformation:
        if (OmxVehicleInfoSpecPtr vehicles = m->getCurrentVehicleInfoSpec()) r.ok = vehicles->removeVehicleInformations(e);
        break;
    case eOmxClass_InfoComponent:
        if (OmxVehicleInfoSpecPtr vehicles = m->getCurrentVehicleInfoSpec()) r.ok = vehicles->removeInfoComponents(e);
        break;
    case eOmxClass_VehicleConnector: case eOmxClass_PhysicalVehicleLink: case eOmxClass_LogicalLink: case eOmxClass_EcuGroup:
        if (m->getCurrentVehicleInfoSpec())
            if (OmxVehicleInformationPtr info(parent); info) r.ok = removeFromOwner(parent, e);
        break;
    case eOmxClass_DataObjectProp: {
        // Each possible owner in turn, while the element is still the current one.
        const DbObjectClass owners[] = {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset};
        for (DbObjectClass cls : owners) {
            if (!m->hasCurrentElement()) break;
            if (parent && parent->cast(cls)) r.ok = removeFromOwner(parent, e);
        }
        break;
    }
    case eOmxClass_EcuSharedData: {
        // Shared data is never deleted here; only the import reference of the current layer goes.
        // Since ok stays false, skip keeps this from showing as a failure.
        r.skip = true;
        if (!currentLayer) break;
        const int i = referenceIndex(layer, &OmxDiagLayer::getImportRefsCount, &OmxDiagLayer::getImportRefsTarget, e);
        if (i >= 0) layer->removeImportRefs(static_cast<uint32_t>(i));
        reannounce();
        break;
    }
    case eOmxClass_EnvDataDesc: case eOmxClass_EnvData: case eOmxClass_Table:
        if (parent && parent->cast(eOmxClass_DiagDataDictionarySpec)) r.ok = removeFromOwner(parent, e);
        break;
    case eOmxClass_ParentRef:
        // The result of the removal is not read, so skip is set for all layer kinds. A kind that
        // is not listed leaves before the layer is announced again.
        r.skip = true;
        if (OmxProtocolPtr p(currentLayer); p) p->removeParentRefs(e);
        else if (OmxFunctionalGroupPtr fg(currentLayer); fg) fg->removeParentRefs(e);
        else if (OmxBaseVariantPtr bv(currentLayer); bv) bv->removeParentRefs(e);
        else if (OmxEcuVariantPtr ev(currentLayer); ev) ev->removeParentRefs(e);
        else break;
        reannounce();
        break;
    case eOmxClass_Dtc:
        // The trouble code sits in a list that belongs to the DOP, hence two levels up; the list
        // does the removal.
        if (OmxDtcDopPtr dop(up(e, 2)); dop)
            if (auto dtcs = dop->getDtcs()) r.ok = dtcs->removeDtcs(e);
        break;
    case eOmxClass_EcuMem: case eOmxClass_EcuMemConnector:
        if (OmxFlashPtr flash = m->getCurrentFlash()) r.ok = removeFromOwner(flash.object(), e);
        break;
    case eOmxClass_Session: case eOmxClass_Datablock: case eOmxClass_Flashdata:
        // A current flash is required, but the memory found two levels up is not compared with it.
        // The removal goes to the part in between, the direct owner.
        if (m->getCurrentFlash())
            if (OmxEcuMemPtr memory(up(e, 2)); memory)
                if (auto part = memory->getMem()) r.ok = removeFromOwner(part.object(), e);
        break;
    case eOmxClass_PhysMem:
        // The memory is told to drop its physical part without being given the element, and the
        // outcome is not reported.
        r.skip = true;
        if (m->getCurrentFlash())
            if (OmxEcuMemPtr memory(parent); memory) memory->removePhysMem();
        break;
    case eOmxClass_DiagVariable: {
        // First the reference in the current layer's list, if there is one. The ownership test
        // after it decides separately whether the variable itself is removed, so ok tells only
        // about the second step.
        if (isDiagVariableReferenced(layer, OmxDiagVariablePtr(e))) {
            OmxDiagVariablesPtr variables = variablesOf(currentLayer);
            const int i = referenceIndex(variables, &OmxDiagVariables::getDiagVariableRefsCount,
                                         &OmxDiagVariables::getDiagVariableRefsTarget, e);
            if (i >= 0) variables->removeDiagVariableRefs(static_cast<uint32_t>(i));
            reannounce();
        }
        ODBObject* owner = parent && parent->cast(eOmxClass_DiagLayer) ? parent : up(e, 2);
        // The variable may hang below the list object instead of the layer, so the list is asked
        // to remove it rather than the layer.
        if (owner && owner->cast(eOmxClass_DiagLayer) && sameObject(owner, currentLayer))
            if (OmxDiagVariablesPtr variables = variablesOf(owner)) r.ok = variables->removeDiagVariables(e);
        break;
    }
    case eOmxClass_VariableGroup:
        if (parent && (parent->cast(eOmxClass_FunctionalGroup) || parent->cast(eOmxClass_BaseVariant) || parent->cast(eOmxClass_EcuVariant) || parent->cast(eOmxClass_EcuSharedData)))
            r.ok = removeFromOwner(parent, e);
        break;
    case eOmxClass_MultipleEcuJob:
        removeIfCurrent(parent, 167, m->getCurrentMultipleEcuJobSpec().object());
        break;
    case eOmxClass_Ablock:
        if (OmxCatalogPtr catalog(parent); catalog) r.ok = catalog->removeAblocks(e);
        break;
    case eOmxClass_AdditionalAudience: {
        // The first owner kind the parent converts to must be the current location of its kind.
        const std::pair<DbObjectClass, ODBObject*> owners[] = {
            {1, currentLayer},
            {362, m->getCurrentEcuConfig().object()},
            {380, m->getCurrentFunctionDictionary().object()},
            {167, m->getCurrentMultipleEcuJobSpec().object()},
            {50, m->getCurrentFlash().object()}};
        // Starts as true and is cleared once the parent converts to a listed kind: a parent of no
        // listed kind is passed over silently, while a fitting one that is not current counts as a
        // failure.
        r.skip = true;
        for (const auto& [cls, current] : owners) {
            if (!parent || !parent->cast(cls)) continue;
            r.skip = false;
            if (sameObject(parent, current)) r.ok = removeFromOwner(parent, e);
            // Stops at the first kind that fits, even if the removal was refused, so later kinds
            // are not tried.
            break;
        }
        break;
    }
    case eOmxClass_ComplexComparam: case eOmxClass_Comparam:
        removeIfCurrent(parent, 331, m->getCurrentComparamSubset().object());
        break;
    case eOmxClass_ProtStack:
        removeIfCurrent(parent, 12, m->getCurrentComparamSpec().object());
        break;
    case eOmxClass_ConfigData:
        if (OmxEcuConfigPtr config = m->getCurrentEcuConfig()) r.ok = config->removeConfigDatas(e);
        break;
    case eOmxClass_ConfigRecord:
        if (m->getCurrentEcuConfig())
            if (OmxConfigDataPtr data(parent); data) r.ok = data->removeConfigRecords(e);
        break;
    case eOmxClass_BaseFunctionNode: case eOmxClass_FunctionNode: case eOmxClass_FunctionNodeGroup: {
        OmxFunctionDictionaryPtr dictionary = m->getCurrentFunctionDictionary();
        if (!dictionary) {
            // Without a current dictionary a base function node is passed over silently, while the
            // other two classes count as a failure.
            r.skip = e->getClassId() == eOmxClass_BaseFunctionNode;
            break;
        }
        if (parent && parent->getClassId() == eOmxClass_FunctionDictionary) {
            // Elements directly below a dictionary are removed from the current one only: base
            // nodes are tested here, the others by the parent test in removeFromOwner.
            if (e->getClassId() != eOmxClass_BaseFunctionNode || sameObject(parent, dictionary.object()))
                r.ok = removeFromOwner(dictionary.object(), e);
        } else if (e->getClassId() != eOmxClass_BaseFunctionNode && parent && parent->cast(e->getClassId())) {
            r.ok = removeFromOwner(parent, e);
        }
        break;
    }
    case eOmxClass_FunctionOutParam: case eOmxClass_FunctionInParam:
        if (m->getCurrentFunctionDictionary()) {
            // A parameter belongs to a node or to a group; each is tried, and a dictionary must be
            // current for either.
            if (parent && parent->cast(eOmxClass_FunctionNode)) r.ok = removeFromOwner(parent, e);
            if (parent && parent->cast(eOmxClass_FunctionNodeGroup)) r.ok = removeFromOwner(parent, e);
        }
        break;
    default:
        // Classes without a case are left untouched and raise no failure.
        r.skip = true;
        break;
    }
    return r;
}
