/*
 * Offers physical dimensions, units and structures taken from the data dictionaries around an
 * element. Each selector first searches the ancestors for an owner that fixes the source, and
 * turns to the manager's current layers when there is none. Dimensions and units are reached
 * through the unit spec of a dictionary, structures directly through the dictionary. The first two
 * hand over to runTypedSelection, while the structure selector runs its dialog itself because its
 * result may be an object or a name.
 */
#include "refselect/select/UnitSelections.h"

#include <initializer_list>

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The nearest object above from (from included) of one of the classes; null at the top.
ODBObject* nearestOf(ODBObject* from, std::initializer_list<DbObjectClass> classes) {
    // The walk is the outer loop, so nearness decides and the order of the classes does not
    // matter.
    for (ODBObject* o = from; o; o = o->getParent())
        for (DbObjectClass cls : classes)
            if (o->getClassId() == cls) return o;
    return nullptr;
}

// Tries the owner as a layer, a multiple-ECU-job spec and an ECU configuration in turn, then reads
// the unit spec from whichever kind of dictionary that gave. Any other owner, a null one or a
// missing dictionary gives a null spec.
OmxUnitSpecPtr unitSpecOfDictionary(ODBObject* owner) {
    ODBObjectPtr dictionary;
    if (OmxDiagLayerPtr layer{owner}) dictionary = ODBObjectPtr(layer->getDiagDataDictionarySpec());
    else if (OmxMultipleEcuJobSpecPtr spec{owner}) dictionary = ODBObjectPtr(spec->getDiagDataDictionarySpec());
    else if (OmxEcuConfigPtr config{owner}) dictionary = ODBObjectPtr(config->getConfigDataDictionarySpec());
    if (OmxDiagDataDictionarySpecPtr d{dictionary}) return d->getUnitSpec();
    if (OmxConfigDataDictionarySpecPtr d{dictionary}) return d->getUnitSpec();
    return OmxUnitSpecPtr();
}

// A null spec counts as an empty list, so callers can pass the result of unitSpecOfDictionary
// straight in.
std::vector<ODBObjectPtr> itemsOfUnitSpec(const OmxUnitSpecPtr& spec, const char* list) {
    return spec ? listItems(spec.object(), list) : std::vector<ODBObjectPtr>();
}

}  // namespace

// The owner search starts at the parent here, one level lower than in selectUnit and
// selectStructure.
bool selectPhysicalDimension(ODBObjectPtr context, OmxPhysicalDimensionPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select PhysicalDimension";
    ODBObject* owner = nearestOf(context ? context->getParent() : nullptr,
                                 {eOmxClass_MultipleEcuJobSpec, eOmxClass_EcuConfig});
    if (owner) {
        OmxUnitSpecPtr spec = unitSpecOfDictionary(owner);
        // An owner without a unit spec ends the selection without a dialog, and the layers are not
        // tried instead.
        if (!spec) return false;
        dlg.AddObjects(ODBObjectPtr(owner), itemsOfUnitSpec(spec, "PhysicalDimensions"));
    } else {
        LayerList layers;
        if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        // Layers without a unit spec are skipped, whereas selectUnit adds them with an empty list.
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            if (OmxUnitSpecPtr spec = unitSpecOfDictionary(layers[i].object()))
                dlg.AddObjects(ODBObjectPtr(layers[i]), itemsOfUnitSpec(spec, "PhysicalDimensions"));
        OmxComparamSubsetPtr subset = dbManager ? dbManager->getCurrentComparamSubset() : OmxComparamSubsetPtr();
        OmxMultipleEcuJobSpecPtr jobSpec =
            dbManager ? dbManager->getCurrentMultipleEcuJobSpec() : OmxMultipleEcuJobSpecPtr();
        // The subset or job spec is added on top of the layers, and the subset wins when the
        // manager has both.
        if (subset) {
            dlg.AddObjects(ODBObjectPtr(subset), itemsOfUnitSpec(subset->getUnitSpec(), "PhysicalDimensions"));
        } else if (jobSpec) {
            OmxUnitSpecPtr spec = unitSpecOfDictionary(jobSpec.object());
            // This returns false even when layers have already been added to the dialog.
            if (!spec) return false;
            dlg.AddObjects(ODBObjectPtr(jobSpec), itemsOfUnitSpec(spec, "PhysicalDimensions"));
        }
    }
    return runTypedSelection(dlg, target);
}

bool selectUnit(ODBObjectPtr context, OmxUnitPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Unit";
    ODBObject* parent = context ? context->getParent() : nullptr;
    // Starting at the grandparent means that an immediate parent of one of these classes does not
    // count as the owner.
    ODBObject* owner = nearestOf(parent ? parent->getParent() : nullptr,
                                 {eOmxClass_MultipleEcuJobSpec, eOmxClass_FunctionDictionary, eOmxClass_EcuConfig});
    const DbObjectClass ownerClass = owner ? owner->getClassId() : 0;
    if (ownerClass == eOmxClass_MultipleEcuJobSpec) {
        // A job spec without a unit spec still opens the dialog, with an empty list, where
        // selectPhysicalDimension returns false.
        dlg.AddObjects(ODBObjectPtr(owner), itemsOfUnitSpec(unitSpecOfDictionary(owner), "Units"));
    } else if (ownerClass == eOmxClass_FunctionDictionary) {
        ODBObjectPtr current(dbManager ? dbManager->getCurrentElement() : nullptr, false);
        OmxBaseFunctionNodePtr node(current.get());
        // When the current element is no function node, its direct parent is tried, and nothing
        // above that.
        if (!node && current) node = OmxBaseFunctionNodePtr(current->getParent());
        LayerList layers;
        collectFunctionNodeLayers(node, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            dlg.AddObjects(ODBObjectPtr(layers[i]), itemsOfUnitSpec(unitSpecOfDictionary(layers[i].object()), "Units"));
    } else if (ownerClass == eOmxClass_EcuConfig) {
        // The current configuration answers, not the one that holds the element.
        if (OmxEcuConfigPtr config = dbManager ? dbManager->getCurrentEcuConfig() : OmxEcuConfigPtr())
            dlg.AddObjects(ODBObjectPtr(config), itemsOfUnitSpec(unitSpecOfDictionary(config.object()), "Units"));
    } else {
        LayerList layers;
        if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            dlg.AddObjects(ODBObjectPtr(layers[i]), itemsOfUnitSpec(unitSpecOfDictionary(layers[i].object()), "Units"));
        // The current subset is offered in addition to the layers, not in place of them.
        if (OmxComparamSubsetPtr subset = dbManager ? dbManager->getCurrentComparamSubset() : OmxComparamSubsetPtr())
            dlg.AddObjects(ODBObjectPtr(subset), itemsOfUnitSpec(subset->getUnitSpec(), "Units"));
    }
    return runTypedSelection(dlg, target);
}

// On OK exactly one form of the result is filled and the other cleared, by the final reference
// kind; on cancel both keep their values.
bool selectStructure(ODBObjectPtr context, OmxStructurePtr& target, CString& text, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeLinkOrSnRef;
    dlg.title = u"Select Structure DOP";
    dlg.referenceKind = target ? SelectReferenceDlg::kOdxLink : SelectReferenceDlg::kSnRef;
    // Only layers and multiple-ECU-job specs are asked for a dictionary; other owners give an
    // empty list. Entries that do not cast to a structure are left out.
    auto structuresOf = [](ODBObject* owner) {
        std::vector<ODBObjectPtr> out;
        OmxDiagDataDictionarySpecPtr dictionary;
        if (OmxDiagLayerPtr layer{owner}) dictionary = layer->getDiagDataDictionarySpec();
        else if (OmxMultipleEcuJobSpecPtr spec{owner}) dictionary = spec->getDiagDataDictionarySpec();
        if (dictionary)
            for (const ODBObjectPtr& o : listItems(dictionary.object(), "Structures"))
                if (o->cast(eOmxClass_Structure)) out.push_back(o);
        return out;
    };
    ODBObject* parent = context ? context->getParent() : nullptr;
    if (ODBObject* spec = nearestOf(parent ? parent->getParent() : nullptr, {eOmxClass_MultipleEcuJobSpec})) {
        // The text is not matched in this case, so only an existing target is preselected.
        dlg.AddObjects(ODBObjectPtr(spec), structuresOf(spec));
    } else {
        LayerList layers;
        if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        ODBObjectPtr match;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            const std::vector<ODBObjectPtr> structures = structuresOf(layers[i].object());
            // The first layer with a match keeps it, unlike the table selectors' layer case, where
            // the last one wins.
            if (!match) match = candidateByName(structures, text);
            dlg.AddObjects(ODBObjectPtr(layers[i]), structures);
        }
        dlg.SetSelectedObject(match);
    }
    // Set after the name match, so that an existing target takes precedence over it.
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    if (dlg.GetReferenceKind() == SelectReferenceDlg::kOdxLink) {
        target = OmxStructurePtr(dlg.selectedObject);
        text.Empty();
    } else {
        target = OmxStructurePtr();
        text = dlg.referenceText;
    }
    return true;
}
