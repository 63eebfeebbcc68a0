/*
 * Runs the dialogs that choose a data object for a reference: a structure, a data object property,
 * a DOP base or a diagnostic variable. Depending on the function, candidates come from an
 * enclosing multiple-ECU-job spec or ECU configuration, from the layers visible from the manager's
 * current layer, or from layers the caller supplies. For the dictionaries of specs and layers,
 * dopBaseList flattens the lists and only() narrows them to the classes allowed. The dialog is
 * then run by runTypedSelection for a link alone, or by runByKind, which also takes the short
 * name.
 */
#include "refselect/select/DopSelections.h"

#include <algorithm>
#include <functional>

#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/PresetRun.h"
#include "refselect/select/SelectionRun.h"

namespace {

// A null layer gives an empty list, and dopBaseList does the same for a layer without a data
// dictionary.
std::vector<ODBObjectPtr> layerDops(const OmxDiagLayerPtr& layer) {
    return layer ? dopBaseList(layer->getDiagDataDictionarySpec()) : std::vector<ODBObjectPtr>();
}

// Takes a plain object so that the result of enclosing() can be passed directly; an object that is
// no multiple-ECU-job spec gives an empty list.
std::vector<ODBObjectPtr> specDops(ODBObject* spec) {
    const OmxMultipleEcuJobSpecPtr s(spec);
    return s ? dopBaseList(s->getDiagDataDictionarySpec()) : std::vector<ODBObjectPtr>();
}

// Null objects are dropped before keep is called, so the predicates in this file dereference their
// argument without a test.
std::vector<ODBObjectPtr> only(const std::vector<ODBObjectPtr>& objects, const std::function<bool(ODBObject*)>& keep) {
    std::vector<ODBObjectPtr> out;
    for (const ODBObjectPtr& o : objects)
        if (o && keep(o.get())) out.push_back(o);
    return out;
}

bool isDataObjectProp(ODBObject* o) { return o->getClassId() == eOmxClass_DataObjectProp; }

// The first ancestor from the grandparent on whose class is one of the two (0: none wanted).
ODBObject* enclosing(const ODBObjectPtr& context, DbObjectClass a, DbObjectClass b) {
    // A container that is the direct parent of the context is not found, since the climb starts
    // one level above it. The nearest match wins where both classes enclose the context.
    for (ODBObject* o = context && context->getParent() ? context->getParent()->getParent() : nullptr; o;
         o = o->getParent())
        if (o->getClassId() == a || (b && o->getClassId() == b)) return o;
    return nullptr;
}

// Without a manager the list stays empty, and the callers' loops then add no folders.
void visibleFromCurrent(DbManager* manager, LayerList& layers) {
    if (manager) collectVisibleLayers(manager->getCurrentDiagLayer(), layers);
}

// The data object properties of every visible layer, one folder each, then those of the current
// comparam subset. Returns the first one of a non-empty name over the layers.
ODBObjectPtr addLayerAndSubsetDops(SelectReferenceDlg& dlg, DbManager* manager, const CString& name) {
    // Filled from the first layer that has a match; later layers are still added to the dialog but
    // no longer searched. The comparam subset is shown without being searched, so a name found
    // only there gives null.
    ODBObjectPtr byName;
    LayerList layers;
    visibleFromCurrent(manager, layers);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        const std::vector<ODBObjectPtr> dops = only(layerDops(layers[i]), isDataObjectProp);
        if (!byName) byName = candidateByName(dops, name);
        dlg.AddObjects(ODBObjectPtr(layers[i]), dops);
    }
    if (OmxComparamSubsetPtr subset = manager ? manager->getCurrentComparamSubset() : OmxComparamSubsetPtr())
        dlg.AddObjects(ODBObjectPtr(subset), only(listItems(subset.object(), "DataObjectProps"), isDataObjectProp));
    return byName;
}

}  // namespace

// The order of the lists matters to callers that take the first object of a name: if a data object
// property and a structure are both named X, the property comes first. Tables are included, so a
// caller that must not offer them has to filter them out, as selectDopBase does.
std::vector<ODBObjectPtr> dopBaseList(const OmxDiagDataDictionarySpecPtr& dds) {
    std::vector<ODBObjectPtr> out;
    if (!dds) return out;
    for (const char* list : {"DtcDops", "EnvDataDescs", "DataObjectProps", "Structures", "StaticFields",
                             "DynamicLengthFields", "DynamicEndmarkerFields", "EndOfPduFields", "Muxs", "EnvDatas",
                             "Tables"}) {
        const std::vector<ODBObjectPtr> items = listItems(dds.object(), list);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

// Chooses a structure or an environment data description. The enclosing job spec serves here only
// as a test; the candidates are taken from the manager's current spec. Outside such a spec the
// visible layers are listed and a short name is possible as well.
bool selectStructureOrComplexDop(ODBObjectPtr context, OmxComplexDopPtr& target, CString& refText, DbManager* dbManager) {
    if (enclosing(context, eOmxClass_MultipleEcuJobSpec, 0)) {
        // Inside a multiple-ECU-job spec: by link only, from the current spec's dictionary.
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
        dlg.title = u"Select Structure DOP";
        OmxMultipleEcuJobSpecPtr spec = dbManager ? dbManager->getCurrentMultipleEcuJobSpec() : OmxMultipleEcuJobSpecPtr();
        // Without a current spec or its dictionary the dialog runs with no candidates.
        if (spec && spec->getDiagDataDictionarySpec())
            dlg.AddObjects(ODBObjectPtr(spec), only(specDops(spec.object()), [](ODBObject* o) {
                               return o->cast(eOmxClass_BasicStructure) || o->cast(eOmxClass_EnvDataDesc);
                           }));
        return runTypedSelection(dlg, target);
    }
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeLinkOrSnRef);
    dlg.title = u"Select BasicStructure or EnvDataDesc";
    LayerList layers;
    visibleFromCurrent(dbManager, layers);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        dlg.AddObjects(ODBObjectPtr(layers[i]), only(layerDops(layers[i]), [](ODBObject* o) {
                           return o->cast(eOmxClass_Structure) || o->cast(eOmxClass_EnvDataDesc);
                       }));
    presetLinkOrName(dlg, ODBObjectPtr(target));
    return runByKind(dlg, target, refText);
}

// Takes its candidates from the nearest enclosing container: a job spec allows a link only, an ECU
// configuration a link or a short name. Without either, the visible layers and the current
// comparam subset are offered, and the class of the context decides whether a short name is
// possible.
bool selectDataObjectProp(ODBObjectPtr context, OmxDataObjectPropPtr& target, CString& refText, DbManager* dbManager) {
    ODBObject* container = enclosing(context, eOmxClass_MultipleEcuJobSpec, eOmxClass_EcuConfig);
    if (container && container->getClassId() == eOmxClass_MultipleEcuJobSpec) {
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
        dlg.title = u"Select DataObjectProperty";
        dlg.AddObjects(ODBObjectPtr(container), only(specDops(container), isDataObjectProp));
        return runTypedSelection(dlg, target);
    }
    // enclosing() was asked for two classes and the job spec has returned above, so the container
    // is an ECU configuration here.
    if (container) {
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeLinkOrSnRef);
        dlg.title = u"Select DataObjectProperty Ref or SnRef";
        const OmxEcuConfigPtr config(container);
        OmxConfigDataDictionarySpecPtr dds = config->getConfigDataDictionarySpec();
        const std::vector<ODBObjectPtr> dops = only(listItems(dds.object(), "DataObjectProps"), isDataObjectProp);
        dlg.SetSelectedObject(candidateByName(dops, refText));
        dlg.AddObjects(ODBObjectPtr(container), dops);
        presetLinkOrName(dlg, ODBObjectPtr(target));
        return runByKind(dlg, target, refText);
    }
    // Comparams, tables, the end-marker DOP, the number of items and the switch key name their
    // DOP by link only.
    const DbObjectClass cls = context ? context->getClassId() : 0;
    const bool byLink = cls == eOmxClass_Comparam || cls == eOmxClass_Table || cls == eOmxClass_DynEndDopRef ||
                        cls == eOmxClass_DetermineNumberOfItems || cls == eOmxClass_SwitchKey;
    SelectReferenceDlg dlg(context, byLink ? SelectReferenceDlg::kModeOdxLink : SelectReferenceDlg::kModeLinkOrSnRef);
    dlg.title = u"Select DataObjectProperty";
    // The inner call fills the dialog's folders and returns the object bearing the present name,
    // so the folders exist before the selection is set. The presets for an existing target follow.
    dlg.SetSelectedObject(addLayerAndSubsetDops(dlg, dbManager, refText));
    presetLinkOrName(dlg, ODBObjectPtr(target));
    return runByKind(dlg, target, refText);
}

// The link-only form, without a short name to read or write. The empty name passed to
// addLayerAndSubsetDops means that nothing is matched, and its result is ignored.
bool selectComparamDataObjectProp(ODBObjectPtr context, OmxDataObjectPropPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select DataObjectProperty";
    if (ODBObject* jobSpec = enclosing(context, eOmxClass_MultipleEcuJobSpec, 0))
        dlg.AddObjects(ODBObjectPtr(jobSpec), only(specDops(jobSpec), isDataObjectProp));
    else
        addLayerAndSubsetDops(dlg, dbManager, CString());
    return runTypedSelection(dlg, target);
}

// Chooses the DOP of a parameter or of another element that names a DOP base. Input and output
// parameters of jobs get a link only, other contexts a link or a short name. Inside a job spec
// everything in its dictionary but tables is offered; elsewhere the visible layers are filtered by
// the kind of parameter and by where it stands.
bool selectDopBase(ODBObjectPtr context, OmxDopBasePtr& target, CString& refText, DbManager* dbManager) {
    const DbObjectClass cls = context ? context->getClassId() : 0;
    const bool jobParam = cls == eOmxClass_OutputParam || cls == eOmxClass_NegOutputParam || cls == eOmxClass_InputParam;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    if (!jobParam) dlg.mode = SelectReferenceDlg::kModeLinkOrSnRef;
    bool belowRequest = false;
    ODBObject* spec = nullptr;
    // Starts at the direct parent, unlike enclosing(), and goes on to the root unless a spec is
    // found. A request passed at any height on the way is remembered.
    for (ODBObject* o = context ? context->getParent() : nullptr; o && !spec; o = o->getParent()) {
        if (o->getClassId() == eOmxClass_MultipleEcuJobSpec) spec = o;
        else if (o->getClassId() == eOmxClass_Request) belowRequest = true;
    }
    dlg.referenceKind = target ? SelectReferenceDlg::kOdxLink : SelectReferenceDlg::kSnRef;
    // A DOP-REF or DOP-SNREF names a DOP-BASE, which a TABLE is not: a table chosen would be a link
    // that never resolves.
    const auto dopBase = [](ODBObject* e) { return e->getClassId() != eOmxClass_Table; };
    if (spec) {
        dlg.title = u"Select DopBase";
        dlg.AddObjects(ODBObjectPtr(spec), only(specDops(spec), dopBase));
    } else {
        const bool param = context && context->cast(eOmxClass_Param);
        const int paramType = param ? paramTypeOf(context.get()) : 0;
        ODBObject* parent = context ? context->getParent() : nullptr;
        const bool holder = parent && parent->isA(eOmxClass_ComplexDop);
        // A parameter may name more than a data object property only if it is a value parameter;
        // another context may, unless its direct parent is a request.
        const bool broad = param ? paramType == eOmxParamType_Value
                                 : !(parent && parent->getClassId() == eOmxClass_Request);
        dlg.title = broad ? u"Select DopBase" : u"Select DataObjectProperty";
        LayerList layers;
    visibleFromCurrent(dbManager, layers);
        ODBObjectPtr byName;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            std::vector<ODBObjectPtr> candidates;
            for (const ODBObjectPtr& e : only(layerDops(layers[i]), dopBase)) {
                // a structure or environment data holding itself through its parameter, at once
                // or through what the candidate holds, has no end
                if (e.get() == parent || (holder && orvadb::holdsDop(e.get(), parent))) continue;
                // From here on two ways of refusing differ. Clearing offered hides an element from
                // the tree but still lets the name select it, while continue drops it from both.
                // For a parameter that is not a value parameter, structure S is not listed, yet a
                // present name of S preselects it.
                const bool dop = isDataObjectProp(e.get());
                bool offered = true;
                if (!broad && !dop) {
                    offered = false;
                } else if (dop && paramType == eOmxParamType_LengthKey) {
                    // A length key counts in unsigned integers: a DOP of another physical type is
                    // neither offered nor matched by name.
                    OmxPhysicalTypePtr physical = OmxDataObjectPropPtr(e)->getPhysicalType();
                    // A property without a physical type passes, since there is nothing to
                    // compare.
                    if (physical && physical->getBaseDataType() != eOmxPhysicalDataType_AUint32) continue;
                } else if (belowRequest) {
                    // Reached by properties that are not for a length key and, where the choice is
                    // broad, by the other classes. Below a request the choice narrows to four
                    // classes, so a multiplexer, for example, is not listed there.
                    const DbObjectClass c = e->getClassId();
                    offered = c == eOmxClass_DataObjectProp || c == eOmxClass_Structure || c == eOmxClass_DtcDop ||
                              c == eOmxClass_EndOfPduField;
                }
                // A name may choose an element the tree does not show.
                if (!byName && !refText.IsEmpty() && CString(e->getShortName()) == refText) byName = e;
                if (offered) candidates.push_back(e);
            }
            dlg.AddObjects(ODBObjectPtr(layers[i]), candidates);
        }
        // Left out when nothing matched, so that no null selection is set.
        if (byName) dlg.SetSelectedObject(byName);
    }
    // Comes after the name match, so an existing link decides the preselection. It also serves the
    // job spec branch, where no name is matched.
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    return runByKind(dlg, target, refText);
}

// Lists the diagnostic variables of the layers the caller passes in, shared data first and then
// ECU variants, by link only. Null entries in the arrays are skipped before their variables are
// asked for.
bool selectDiagVariable(ODBObjectPtr context, OmxDiagVariablePtr& target,
                        CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                        CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& ecuSharedDatas) {
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    // Takes the layer and its variables container separately, because each of the two layer types
    // is asked through its own pointer.
    auto add = [&dlg](ODBObject* layer, ODBObject* variables) {
        if (layer) dlg.AddObjects(ODBObjectPtr(layer), listItems(variables, "DiagVariables"));
    };
    for (INT_PTR i = 0; i < ecuSharedDatas.GetSize(); ++i)
        if (ecuSharedDatas[i]) add(ecuSharedDatas[i].object(), ecuSharedDatas[i]->getDiagVariables().object());
    for (INT_PTR i = 0; i < ecuVariants.GetSize(); ++i)
        if (ecuVariants[i]) add(ecuVariants[i].object(), ecuVariants[i]->getDiagVariables().object());
    dlg.title = u"Select Diagnostic Variable reference ";
    return runTypedSelection(dlg, target);
}
