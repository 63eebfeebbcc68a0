/*
 * Turns the parameters of diagnostic services and jobs into entries of a selection dialog, each
 * labelled with a dotted path of short names. The two add functions pick the parameter list and
 * the dialog folder, parameterStep offers each parameter and chooses the preselected one, and
 * collect descends through structures, multiplexers, tables and fields for nested parameters. The
 * set of seen texts is passed through the whole walk and can span several calls, so a text is
 * offered once. The last functions gather the protocols above a layer and nested function nodes.
 */
#include "refselect/collect/ParameterPaths.h"

#include <algorithm>
#include <string_view>

#include "editors/special/ModelHelpers.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/param_lookup.h"
#include "refselect/collect/ContainerCollectors.h"

namespace {

// Recursive data object definitions that the name guard does not catch (a table row leading
// back to its own structure adds no structure name) end here.
constexpr int kMaxDepth = 48;

CString nameOf(const ODBObjectPtr& o) { return o ? CString(o->getShortName()) : CString(); }
// The view points into the string's own buffer, so it must not outlive that string or a change to
// it.
std::u16string_view view(const CString& s) { return {s.GetString(), static_cast<size_t>(s.GetLength())}; }
// "%s.%s", without the cost of a formatted write on every step of a large walk.
CString joinPath(const CString& a, const CString& b) { return a + u'.' + b; }

// The element of a kind with the short name that the layer defines or inherits; null when none.
ODBObjectPtr inLayer(const OmxDiagLayerPtr& layer, std::string_view kind, const MString& name) {
    // An empty name is refused up front, so elements without a short name are never matched. Among
    // equal names the first available element wins.
    if (!layer || name.empty()) return {};
    for (const ODBObjectPtr& e : orvadb::getAvailableElements(layer.object(), kind))
        if (e && e->getShortName() == name) return e;
    return {};
}

// Rows are not available elements themselves, so the search goes through the tables the layer can
// see and takes the row from the first table that has it.
ODBObjectPtr rowInLayer(const OmxDiagLayerPtr& layer, const MString& name) {
    if (!layer || name.empty()) return {};
    for (const ODBObjectPtr& t : orvadb::getAvailableElements(layer.object(), "TABLES"))
        if (OmxTablePtr table{t})
            if (OmxTableRowPtr row = table->findTableRows(name)) return ODBObjectPtr(row);
    return {};
}

// A reference's target, else the object its short name names in the layer.
template <class Find>
ODBObjectPtr follow(const ODBReferencePtr& ref, Find byName) {
    if (!ref) return {};
    ODBObjectPtr target(ref->getTarget(), false);
    if (target) return target;
    // Only a short-name reference can be looked up by name. An unresolved reference of another
    // kind ends as null.
    return ref->getKind() == ODBReference::SnRef ? byName(ref->getSnRef()) : ODBObjectPtr();
}

// The data object a parameter (or a structure's parameter) leads to: its DOP, else its table,
// else its table row.
ODBObjectPtr dataObjectOf(OmxParam& p, const OmxDiagLayerPtr& layer, bool withTable) {
    // Without a layer the list stays empty, and the name lookups below return null, so only
    // references that are already resolved can lead on.
    std::vector<ODBObjectPtr> layers;
    if (layer) layers.emplace_back(layer);
    if (ODBObjectPtr dop = orvadb::findParamDop(p, layers)) return dop;
    if (withTable)
        if (ODBObjectPtr t = follow(p.getTableRef(), [&](const MString& n) { return inLayer(layer, "TABLES", n); }))
            return t;
    return follow(p.getTableRowRef(), [&](const MString& n) { return rowInLayer(layer, n); });
}

ODBObjectPtr structureOf(const ODBReferencePtr& ref, const OmxDiagLayerPtr& layer) {
    return follow(ref, [&](const MString& n) { return inLayer(layer, "STRUCTURES", n); });
}

// The search resumes one character after each hit, so overlapping matches count: "AA" occurs twice
// in "AAA". The text is compared as a whole and not split at the dots.
int occurrences(const CString& text, const CString& part) {
    if (part.IsEmpty()) return 0;
    int count = 0;
    for (int at = text.Find(part); at >= 0; at = text.Find(part, at + 1)) ++count;
    return count;
}

// Declared ahead because collect calls collectParam and collectStructure, and both of them call it
// again.
void collect(const ODBObjectPtr& o, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
             const OmxDiagLayerPtr& layer, int depth);

// The key parameter of a table-structure parameter: its reference, else the parameter of that
// name in the message or structure that holds it.
ODBObjectPtr tableKeyOf(OmxParam& p) {
    ODBReferencePtr ref = p.getTableKeyRef();
    if (!ref) return {};
    ODBObjectPtr target(ref->getTarget(), false);
    if (target) return target;
    ODBObject* owner = reinterpret_cast<ODBObject&>(p).getParent();
    if (!owner) return {};
    // These are the owner classes whose "Params" list is searched for the key. A parameter held by
    // anything else gets no key by name.
    switch (owner->getClassId()) {
    case eOmxClass_Request: case eOmxClass_GlobalNegResponse: case eOmxClass_PosResponse:
    case eOmxClass_NegResponse: case eOmxClass_Structure: case eOmxClass_EnvData: break;
    default: return {};
    }
    const orvadb::MemberMeta* m = owner->getClassMeta()->member("Params");
    const MString name = ref->getSnRef();
    for (uint32_t i = 0, n = m ? orvadb::getItemCount(owner, m) : 0; i < n; ++i)
        if (ODBObject* q = orvadb::getItem(owner, m, i); q && !name.empty() && q->getShortName() == name)
            return ODBObjectPtr(q);
    return {};
}

// Adds no entry for the parameter itself, since the caller has already done that, and passes the
// path on unchanged. Parameter types without a case here have nothing below them to offer.
void collectParam(const ODBObjectPtr& o, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
                  const OmxDiagLayerPtr& layer, int depth) {
    OmxParamPtr p(o);
    switch (paramTypeOf(o.get())) {
    case eOmxParamType_Value: case eOmxParamType_PhysConst: case eOmxParamType_System: case eOmxParamType_LengthKey: case eOmxParamType_TableEntry:
        collect(dataObjectOf(*p, layer, false), items, seen, path, layer, depth);
        break;
    case eOmxParamType_TableStruct:
        // A table-structure parameter has its layout chosen by another parameter, so the walk
        // continues at the table or the single row that its key refers to.
        if (OmxParamPtr key{tableKeyOf(*p)}) {
            ODBObjectPtr table = follow(key->getTableRef(), [&](const MString& n) { return inLayer(layer, "TABLES", n); });
            if (!table) table = follow(key->getTableRowRef(), [&](const MString& n) { return rowInLayer(layer, n); });
            collect(table, items, seen, path, layer, depth);
        }
        break;
    default:
        break;
    }
}

void collectStructure(const ODBObjectPtr& o, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
                      const OmxDiagLayerPtr& layer, int depth) {
    // Stops recursive structures. Take parameter P of structure Node, whose parameter Next is
    // again a Node: the walk enters with "P", then with "P.Next.Node", and returns at
    // "P.Next.Node.Next.Node", where the name occurs twice.
    if (occurrences(path, nameOf(o)) >= 2) return;
    OmxBasicStructurePtr s(o);
    for (uint32_t i = 0, n = s->getParamsCount(); i < n; ++i) {
        OmxParamPtr q = s->getParams(i);
        if (!q) continue;
        const CString path2 = joinPath(path, nameOf(ODBObjectPtr(q)));
        // Only the entry is skipped for a path seen before. The descent below still runs.
        if (seen.emplace(view(path2)).second) {
            SelectTreeItem item{ODBObjectPtr(q), path2};
            items.Add(item);
        }
        if (ODBObjectPtr next = dataObjectOf(*q, layer, true))
            collect(next, items, seen, joinPath(path2, nameOf(next)), layer, depth);
    }
}

// Depth is passed by value and so counts nesting, not the total number of calls. Starting from 0,
// 48 nested calls do work and the 49th returns. Null objects are accepted, which lets callers pass
// on an unresolved reference unchecked.
void collect(const ODBObjectPtr& o, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
             const OmxDiagLayerPtr& layer, int depth) {
    if (!o || ++depth > kMaxDepth) return;
    // Tested with isA before the switch, because the switch compares exact class ids and
    // parameters come as several classes.
    if (o->isA(eOmxClass_Param)) {
        collectParam(o, items, seen, path, layer, depth);
        return;
    }
    switch (o->getClassId()) {
    case eOmxClass_Structure:
    case eOmxClass_EnvData:
        collectStructure(o, items, seen, path, layer, depth);
        break;
    case eOmxClass_Mux: {
        OmxMuxPtr mux(o);
        // Both the case and its structure enter the path, as in "P.Case1.S". A case without a
        // structure adds nothing.
        auto caseInto = [&](const ODBObjectPtr& c, const ODBReferencePtr& ref) {
            if (ODBObjectPtr s = structureOf(ref, layer))
                collect(s, items, seen, joinPath(joinPath(path, nameOf(c)), nameOf(s)), layer, depth);
        };
        if (OmxDefaultCasePtr d = mux->getDefaultCase()) caseInto(ODBObjectPtr(d), d->getStructureRef());
        for (uint32_t i = 0, n = mux->getCasesCount(); i < n; ++i)
            if (OmxCasePtr c = mux->getCases(i)) caseInto(ODBObjectPtr(c), c->getStructureRef());
        break;
    }
    // Own rows and referenced rows are treated alike. The table leaves the path alone, and each
    // row appends its own name.
    case eOmxClass_Table: {
        OmxTablePtr t(o);
        for (uint32_t i = 0, n = t->getTableRowsCount(); i < n; ++i) collect(ODBObjectPtr(t->getTableRows(i)), items, seen, path, layer, depth);
        for (uint32_t i = 0, n = t->getTableRowRefsCount(); i < n; ++i)
            if (OmxTableRowRefPtr r = t->getTableRowRefs(i)) collect(r->getTargetTarget(), items, seen, path, layer, depth);
        break;
    }
    case eOmxClass_TableRow: {
        OmxTableRowPtr row(o);
        ODBObjectPtr next = structureOf(row->getStructureRef(), layer);
        // The data object is consulted only when the row leads to no structure.
        if (!next) next = follow(row->getDataObjectPropRef(), [&](const MString& n) { return inLayer(layer, "DATA-OBJECT-PROPS", n); });
        collect(next, items, seen, joinPath(path, nameOf(o)), layer, depth);
        break;
    }
    case eOmxClass_EndOfPduField: case eOmxClass_StaticField: case eOmxClass_DynamicLengthField:
    case eOmxClass_DynamicEndmarkerField: {
        OmxFieldPtr field(o);
        ODBObjectPtr basic = follow(field->getBasicStructureRef(), [&](const MString& n) { return inLayer(layer, "STRUCTURES", n); });
        if (basic && basic->getClassId() == eOmxClass_Structure)
            collect(basic, items, seen, joinPath(path, nameOf(basic)), layer, depth);
        // Besides its repeated structure, a field may name a data object for its item count or its
        // end marker. That one is walked too, and adds entries only if its class has a case in
        // this switch.
        ODBObjectPtr second;
        if (OmxDynamicLengthFieldPtr dl{o}) {
            if (OmxDetermineNumberOfItemsPtr d = dl->getDetermineNumberOfItems()) second = d->getDataObjectPropRefTarget();
        } else if (OmxDynamicEndmarkerFieldPtr de{o}) {
            if (OmxDynEndDopRefPtr d = de->getDynEndDopRef()) second = d->getDataObjectPropRefTarget();
        }
        if (second) collect(second, items, seen, joinPath(path, nameOf(second)), layer, depth);
        break;
    }
    default:
        break;
    }
}

// One list of parameters with the running path: each offered once per walk, the current texts
// choosing the preselected candidate.
void parameterStep(const std::vector<ODBObjectPtr>& params, SelectTreeItemArray& items, CString path,
                   const CString& snRef, const CString& snPathRef, const OmxDiagLayerPtr& layer, ODBObjectPtr& chosen,
                   WideStringMap& seen) {
    for (const ODBObjectPtr& q : params) {
        if (!q) continue;
        // The path is extended for this parameter only and put back at the end of the loop body,
        // so siblings start from the same front.
        const CString base = path;
        const CString key = nameOf(q);
        path = joinPath(path, key);
        // Items of earlier parameters were tried against the same front already.
        const INT_PTR firstNew = items.GetSize();
        if (seen.emplace(view(key)).second) {
            // A direct match on the short name replaces an earlier choice, while a match on the
            // full path only fills an empty one.
            if (!snRef.IsEmpty() && snRef == key) chosen = q;
            if (!snPathRef.IsEmpty() && snPathRef == path && !chosen) chosen = q;
            SelectTreeItem item{q, key};
            items.Add(item);
        }
        // Names below a parameter are resolved in a layer, so without one just the parameters of
        // the list itself are offered.
        if (layer) {
            CollectParameterPaths(q, items, seen, key, layer);
            if (!chosen) {
                // The candidate's path is front + text: compared in place, without a text per item.
                const std::u16string_view pathRef = view(snPathRef), name = view(snRef);
                // Entry texts start at the parameter, but the stored path also has the names
                // before it. With path "Svc.Req.P" the front is "Svc.Req.", so the reference
                // "Svc.Req.P.S.Q" leaves "P.S.Q" to compare with the entry text.
                const std::u16string_view front = view(path).substr(0, static_cast<size_t>(path.ReverseFind(u'.') + 1));
                const bool frontMatches = pathRef.substr(0, front.size()) == front;
                for (INT_PTR i = firstNew; i < items.GetSize(); ++i) {
                    const std::u16string_view text = view(items[i].text);
                    const size_t dot = text.rfind(u'.');
                    // A full path match takes over even from an entry chosen by name in this loop.
                    // The min keeps substr from throwing when the reference is shorter than the
                    // front.
                    if (frontMatches && pathRef.substr(std::min(front.size(), pathRef.size())) == text)
                        chosen = items[i].object;
                    else if (!chosen && text.substr(dot == std::u16string_view::npos ? 0 : dot + 1) == name)
                        chosen = items[i].object;
                }
            }
        }
        path = base;
    }
}

OmxDiagLayerPtr layerOf(const ODBObjectPtr& o) { return OmxDiagLayerPtr(orvadb::owningLayer(o.get())); }

}  // namespace

bool lookupWideStringMap(const WideStringMap& map, const CString& text) { return map.count(std::u16string(text.GetString())) != 0; }
void wideStringMapAt(WideStringMap& map, const CString& text) { map.insert(std::u16string(text.GetString())); }

// Starts a fresh depth count. The given path becomes the prefix of each entry, and the object
// itself is not added.
void CollectParameterPaths(ODBObjectPtr object, SelectTreeItemArray& items, WideStringMap& seen, const CString& path,
                           OmxDiagLayerPtr layer) {
    collect(object, items, seen, path, layer, 0);
}

// Returns the object to preselect, or null. The folder path is extended while the entries are
// handed to the dialog and is back to its old length on return, so the caller can reuse it.
ODBObjectPtr addRequestParamItems(OmxDiagLayerPtr layer, ODBObjectPtr diagComm, CString path, CString snRef,
                                  CString snPathRef, CString jobName, SelectReferenceDlg& dlg,
                                  std::vector<ODBObjectPtr>& folderPath, WideStringMap& seen) {
    if (!diagComm) return {};
    path = joinPath(path, nameOf(diagComm));
    ODBObjectPtr chosen;
    SelectTreeItemArray items;
    if (OmxDiagServicePtr service{diagComm}) {
        if (!layer) layer = layerOf(diagComm);
        ODBObjectPtr request = service->getRequestRefTarget();
        // Leaves before anything is pushed, so the folder path stays balanced.
        if (!request) return {};
        folderPath.push_back(diagComm);
        folderPath.push_back(request);
        parameterStep(listItems(request.get(), "Params"), items, joinPath(path, nameOf(request)), snRef, snPathRef, layer,
                      chosen, seen);
        dlg.AddTextItemsUnderPath(folderPath, items);
        folderPath.resize(folderPath.size() - 2);
    } else if (OmxSingleEcuJobPtr job{diagComm}) {
        folderPath.push_back(diagComm);
        // With the job itself chosen, parameterStep can replace it only through a direct match on
        // snRef, because its other matches need an empty choice.
        if (jobName == nameOf(diagComm)) chosen = diagComm;
        parameterStep(listItems(diagComm.get(), "InputParams"), items, path, snRef, snPathRef, layer, chosen, seen);
        dlg.AddTextItemsUnderPath(folderPath, items);
        folderPath.pop_back();
    }
    return chosen;
}

ODBObjectPtr addResponseParamItems(ODBObjectPtr diagComm, CString path, CString snRef, CString snPathRef,
                                   CString diagCommName, SelectReferenceDlg& dlg,
                                   std::vector<ODBObjectPtr>& folderPath, WideStringMap& seen) {
    // Responses are offered for just the one service or job the caller names.
    if (!diagComm || nameOf(diagComm) != diagCommName) return {};
    const OmxDiagLayerPtr layer = layerOf(diagComm);
    ODBObjectPtr chosen;
    if (OmxDiagServicePtr service{diagComm}) {
        folderPath.push_back(diagComm);
        path = joinPath(path, nameOf(diagComm));
        for (uint32_t i = 0, n = service->getPosResponseRefsCount(); i < n; ++i) {
            ODBObjectPtr response = service->getPosResponseRefsTarget(i);
            if (!response) continue;
            folderPath.push_back(response);
            // A new array per response, because each response is its own folder in the dialog. The
            // seen set is shared, so a parameter "Status" present in two responses appears under
            // the first one only.
            SelectTreeItemArray items;
            parameterStep(listItems(response.get(), "Params"), items, joinPath(path, nameOf(response)), snRef, snPathRef,
                          layer, chosen, seen);
            dlg.AddTextItemsUnderPath(folderPath, items);
            folderPath.pop_back();
        }
        folderPath.pop_back();
    } else if (OmxSingleEcuJobPtr job{diagComm}) {
        folderPath.push_back(diagComm);
        SelectTreeItemArray items;
        parameterStep(listItems(diagComm.get(), "OutputParams"), items, joinPath(path, nameOf(diagComm)), snRef,
                      snPathRef, layer, chosen, seen);
        dlg.AddTextItemsUnderPath(folderPath, items);
        folderPath.pop_back();
    }
    return chosen;
}

namespace {

// Climbs the parent layers depth first and stops at protocols, whose own parents are not visited.
// The walking list covers the current path and nothing else, so a protocol reached over two
// different parents is added twice.
void parentProtocols(ODBObject* layer, ProtocolList& protocols, std::vector<ODBObject*>& walking) {
    // A layer on the current path is a cycle in the data: not walked again.
    if (std::find(walking.begin(), walking.end(), layer) != walking.end()) return;
    walking.push_back(layer);
    for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer)) {
        if (OmxProtocolPtr protocol{parent}) protocols.Add(protocol);
        else parentProtocols(parent.get(), protocols, walking);
    }
    // Taken off again so that another branch may pass through the same layer.
    walking.pop_back();
}

}  // namespace

void collectParentProtocols(OmxDiagLayerPtr layer, ProtocolList& protocols) {
    if (!layer) return;
    // A protocol counts as its own result, and its parents are not looked at.
    if (OmxProtocolPtr protocol{ODBObjectPtr(layer)}) {
        protocols.Add(protocol);
        return;
    }
    std::vector<ODBObject*> walking;
    parentProtocols(layer.object(), protocols, walking);
}

// Appends each node before the nodes nested in it. The exact class id is required, so
// function-node groups are passed over together with their contents.
void collectFunctionNodes(ODBObjectPtr holder, std::vector<ODBObjectPtr>& nodes) {
    if (!holder) return;
    for (const ODBObjectPtr& e : listItems(holder.get(), "FunctionNodes"))
        if (e && e->isA(eOmxClass_BaseFunctionNode) && e->getClassId() == eOmxClass_FunctionNode) {
            nodes.push_back(e);
            collectFunctionNodes(e, nodes);
        }
}
