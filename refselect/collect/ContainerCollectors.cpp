/*
 * Walks the counted list members of database objects and appends the non-null items to the
 * caller's list. Collectors that start at a nested object climb its parents first, while those
 * that look for layers by name take their candidates from collectLayersOfType and compare short
 * names. The config-data and logical-link collectors keep a set of object ids for the length of
 * one call, so an object reached twice is added once. Entries that were in the caller's list
 * beforehand are not compared.
 */
#include "refselect/collect/ContainerCollectors.h"

#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/LayerCollectors.h"

// The member is looked up in the class metadata, so a null holder and a class without that member
// both end with a count of 0 and an empty result. Null items are skipped, which means an index in
// the result need not be the index in the stored list.
std::vector<ODBObjectPtr> listItems(ODBObject* holder, const char* member) {
    std::vector<ODBObjectPtr> out;
    const orvadb::MemberMeta* m = holder ? holder->getClassMeta()->member(member) : nullptr;
    for (uint32_t i = 0, n = m ? orvadb::getItemCount(holder, m) : 0; i < n; ++i)
        if (ODBObject* item = orvadb::getItem(holder, m, i)) out.emplace_back(item);
    return out;
}

std::vector<OmxOdxCategoryPtr> collectOdxFiles(const OmxKelmotDbPtr& root) {
    std::vector<OmxOdxCategoryPtr> out;
    if (!root) return out;
    // The getters return different pointer types, so each item goes through ODBObjectPtr and is
    // then converted to the common document type. An item that is null after the conversion is
    // dropped. The result is grouped by kind in the order of the calls below.
    auto add = [&](uint32_t count, auto at) {
        for (uint32_t i = 0; i < count; ++i)
            if (OmxOdxCategoryPtr document{ODBObjectPtr(at(i))}) out.push_back(document);
    };
    add(root->getDiagLayerContainersCount(), [&](uint32_t i) { return root->getDiagLayerContainers(i); });
    add(root->getComparamSpecsCount(), [&](uint32_t i) { return root->getComparamSpecs(i); });
    add(root->getComparamSubsetsCount(), [&](uint32_t i) { return root->getComparamSubsets(i); });
    add(root->getFlashsCount(), [&](uint32_t i) { return root->getFlashs(i); });
    add(root->getVehicleInfoSpecsCount(), [&](uint32_t i) { return root->getVehicleInfoSpecs(i); });
    add(root->getMultipleEcuJobSpecsCount(), [&](uint32_t i) { return root->getMultipleEcuJobSpecs(i); });
    add(root->getEcuConfigsCount(), [&](uint32_t i) { return root->getEcuConfigs(i); });
    add(root->getFunctionDictionariesCount(), [&](uint32_t i) { return root->getFunctionDictionaries(i); });
    return out;
}

void collectEcuMems(OmxFlashPtr flash, EcuMemList& mems) {
    if (!flash) return;
    for (uint32_t i = 0, n = flash->getEcuMemsCount(); i < n; ++i)
        if (OmxEcuMemPtr mem = flash->getEcuMems(i)) mems.Add(mem);
}

void collectEcuMemSessions(OmxFlashPtr flash, SessionList& sessions) {
    if (!flash) return;
    for (uint32_t i = 0, n = flash->getEcuMemsCount(); i < n; ++i) {
        OmxEcuMemPtr ecuMem = flash->getEcuMems(i);
        OmxMemPtr mem = ecuMem ? ecuMem->getMem() : OmxMemPtr();
        // A memory entry without its inner memory object has no sessions to offer and must not end
        // the loop for the entries after it.
        if (!mem) continue;
        for (uint32_t s = 0, m = mem->getSessionsCount(); s < m; ++s)
            if (OmxSessionPtr session = mem->getSessions(s)) sessions.Add(session);
    }
}

void collectVehicleInformations(OmxVehicleInfoSpecPtr spec, VehicleInformationList& infos) {
    if (!spec) return;
    for (uint32_t i = 0, n = spec->getVehicleInformationsCount(); i < n; ++i)
        if (OmxVehicleInformationPtr info = spec->getVehicleInformations(i)) infos.Add(info);
}

void collectAllVehicleInformations(ODBObject* object, VehicleInformationList& infos) {
    if (!object) return;
    // The climb ends at the object without a parent. If that one is not the database root, as for
    // an object in a detached tree, the conversion below yields null and nothing is added.
    ODBObject* top = object;
    while (top->getParent()) top = top->getParent();
    OmxKelmotDbPtr root(top);
    if (!root) return;
    for (uint32_t i = 0, n = root->getVehicleInfoSpecsCount(); i < n; ++i)
        collectVehicleInformations(root->getVehicleInfoSpecs(i), infos);
}

void collectFunctionNodeLayers(OmxBaseFunctionNodePtr node, LayerList& layers) {
    if (!node) return;
    // A function node, then a function-node group: each cast is tried on its own.
    for (DbObjectClass cls : {eOmxClass_FunctionNode, eOmxClass_FunctionNodeGroup}) {
        // The connectors are read through the concrete class, so a node of the other kind gives
        // null here and the loop goes on to the next class id.
        OmxBaseFunctionNodePtr asKind(node.object()->cast(cls));
        if (!asKind) continue;
        for (uint32_t c = 0, n = asKind->getComponentConnectorsCount(); c < n; ++c) {
            OmxComponentConnectorPtr connector = asKind->getComponentConnectors(c);
            if (!connector) continue;
            // A connector's base variant goes in ahead of its ECU variants. No ids are compared,
            // so a layer named by two connectors is listed twice.
            if (OmxDiagLayerPtr bv{connector->getBaseVariantRefTarget()}) layers.Add(bv);
            for (uint32_t e = 0, m = connector->getEcuVariantRefsCount(); e < m; ++e)
                if (OmxDiagLayerPtr ev{connector->getEcuVariantRefsTarget(e)}) layers.Add(ev);
        }
    }
}

void collectEcuVariantsOfBaseVariant(OmxKelmotDbPtr root, OmxBaseVariantPtr baseVariant, LayerList& layers) {
    if (!root || !baseVariant) return;
    // Parents are matched by short name and not by identity, so an ECU variant whose parent is an
    // equally named base variant in another container is listed too.
    const MString name = baseVariant.object()->getShortName();
    LayerList variants;
    collectLayersOfType(root, eOmxClass_EcuVariant, variants);
    for (INT_PTR v = 0; v < variants.GetSize(); ++v)
        for (const ODBObjectPtr& parent : orvadb::getParentLayers(variants[v].object()))
            if (parent->getShortName() == name) {
                if (parent->cast(eOmxClass_BaseVariant)) layers.Add(variants[v]);
                // The first parent with the name decides, whether or not it is a base variant.
                // Stopping here also keeps a variant from being added twice when two of its
                // parents share the name.
                break;
            }
}

void collectConfigDataLayers(OmxKelmotDbPtr root, ODBObjectPtr context, LayerList& layers) {
    // Each step up checks for null, so a context too close to the top gives a null grandparent and
    // the function returns without touching the list.
    ODBObject* parent = context ? context->getParent() : nullptr;
    ODBObject* grandparent = parent ? parent->getParent() : nullptr;
    if (!grandparent || grandparent->getClassId() != eOmxClass_ConfigData) return;
    OmxConfigDataPtr configData(grandparent);
    // Shared by the name lookup and the hierarchy walk at the end, so that the walk knows which
    // layers are already listed.
    LayerVisitedSet visited;
    LayerList candidates, named;
    collectLayersOfType(root, eOmxClass_BaseVariant, candidates);
    collectLayersOfType(root, eOmxClass_EcuVariant, candidates);
    auto take = [&](const MString& name, bool asBaseVariant) {
        // Without this check an empty reference would match candidates that have no short name.
        if (name.empty()) return;
        for (INT_PTR i = 0; i < candidates.GetSize(); ++i) {
            const uint32_t id = candidates[i].object()->getId();
            if (candidates[i].object()->getShortName() != name || visited.contains(id)) continue;
            layers.Add(candidates[i]);
            // Layers reached through a base variant reference are remembered, because their
            // ancestors are wanted as well. Those taken from an ECU variant reference stand alone.
            if (asBaseVariant) named.Add(candidates[i]);
            visited.add(id);
        }
    };
    for (uint32_t v = 0, n = configData->getValidBaseVariantsCount(); v < n; ++v) {
        OmxValidBaseVariantPtr valid = configData->getValidBaseVariants(v);
        if (!valid) continue;
        if (ODBReferencePtr bvRef = valid->getBaseVariantRef()) take(bvRef->getSnRef(), true);
        for (uint32_t e = 0, m = valid->getEcuVariantRefsCount(); e < m; ++e)
            if (ODBReferencePtr evRef = valid->getEcuVariantRefs(e)) take(evRef->getSnRef(), false);
    }
    // Runs after the names of all valid base variants are resolved, so directly named layers come
    // before inherited ones in the list.
    for (INT_PTR i = 0; i < named.GetSize(); ++i) collectLayerHierarchy(named[i], visited, layers, true);
}

void collectLayerLogicalLinks(OmxKelmotDbPtr root, OmxDiagLayerPtr layer, LogicalLinkList& links) {
    if (!root || !layer) return;
    // Stays null for a layer that is neither a base variant nor an ECU variant with a base variant
    // as parent, and then no link is collected.
    ODBObject* baseVariant = nullptr;
    if (layer.object()->getClassId() == eOmxClass_BaseVariant) {
        baseVariant = layer.object();
    } else if (layer.object()->getClassId() == eOmxClass_EcuVariant) {
        for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer.object()))
            if (parent->getClassId() == eOmxClass_BaseVariant) {
                baseVariant = parent.get();
                break;
            }
    }
    if (!baseVariant) return;
    LayerVisitedSet seen;
    for (uint32_t s = 0, n = root->getVehicleInfoSpecsCount(); s < n; ++s) {
        OmxVehicleInfoSpecPtr spec = root->getVehicleInfoSpecs(s);
        for (uint32_t v = 0, m = spec ? spec->getVehicleInformationsCount() : 0; v < m; ++v) {
            OmxVehicleInformationPtr info = spec->getVehicleInformations(v);
            for (uint32_t l = 0, k = info ? info->getLogicalLinksCount() : 0; l < k; ++l) {
                OmxLogicalLinkPtr link = info->getLogicalLinks(l);
                // The link's resolved target is compared by object identity, so an unresolved
                // reference or an equally named base variant elsewhere does not match.
                if (!link || link->getBaseVariantRefTarget().get() != baseVariant) continue;
                if (seen.contains(link.object()->getId())) continue;
                seen.add(link.object()->getId());
                links.Add(link);
            }
        }
    }
}
