// Navigation of the DbManager: bringing objects into view in the navigator trees, and the
// short-name searches behind reference fields.
#include <algorithm>
#include <cctype>

#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "hub/LayerWalks.h"
#include "hub/NavigatorTrees.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Folds case for ASCII letters only; characters from 128 up must match exactly. The range check
// also keeps the argument of tolower within what that function accepts.
bool equalsNoCase(const MString& a, const MString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x < 128) x = static_cast<char16_t>(std::tolower(x));
        if (y < 128) y = static_cast<char16_t>(std::tolower(y));
        if (x != y) return false;
    }
    return true;
}

// The search starts at the object itself, so a layer passed in is its own answer. A null object
// gives null, and the result is a plain pointer without a reference added for the caller.
ODBObject* ancestorOfClass(ODBObject* o, DbObjectClass cls) {
    for (; o; o = o->getParent())
        if (o->isA(cls)) return o;
    return nullptr;
}

// Gives an empty handle for a null object and for one that is no layer, so callers can pass
// whatever a walk or a child list yields.
ODBObjectPtr diagCommOfLayer(ODBObject* layer, const MString& name) {
    OmxDiagLayerPtr l(layer);
    if (!l) return {};
    return l->findDiagComms(name);
}

}  // namespace

// Derives the class a reference points to from its member's metadata: the element name loses its
// reference suffix and is turned into a class name. "DIAG-COMM-SNREF" has 15 characters, loses 6
// and becomes "DIAG-COMM", then "DiagComm". Without a reference or metadata the answer is the
// general named-object class.
DbObjectClass DbManager::referenceTargetClass(const ODBReference* reference) {
    const orvadb::MemberMeta* m = reference ? reference->getMember() : nullptr;
    if (!m) return eOmxClass_NamedObject;
    // The short-name element name is preferred, then the XML name; the path form is used only when
    // both are empty.
    std::string element = *m->snrefName ? m->snrefName : *m->xmlName ? m->xmlName : m->snpathrefName;
    for (const char* suffix : {"-SNPATHREF", "-SNREF", "-REF"}) {
        const std::string s(suffix);
        // The strict size comparison keeps a name that consists of nothing but the suffix from
        // being cut to an empty string. At most one suffix is removed.
        if (element.size() > s.size() && element.compare(element.size() - s.size(), s.size(), s) == 0) {
            element.resize(element.size() - s.size());
            break;
        }
    }
    // "DIAG-COMM" -> "DiagComm"
    std::string name;
    bool upper = true;
    for (char c : element) {
        if (c == '-') { upper = true; continue; }
        name += upper ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        upper = false;
    }
    // A name the metadata does not know falls back to the named-object class, so the search then
    // goes by short name over a wider range of objects.
    const orvadb::ClassMeta* cm = orvadb::classByName(name);
    return cm ? cm->id : DbObjectClass(eOmxClass_NamedObject);
}

// ---------------------------------------------------------------- trees

bool DbManager::navigateToPath(const CString& path, bool inPage) {
    if (!m_navigatorFrame) return false;
    LocationTreeOps* locations = m_navigatorFrame->getLocationTree();
    // The location tree decides the outcome: when it cannot select the path, neither the item tree
    // nor the property page is touched. The item tree's own result is not examined.
    if (!locations || !locations->selectByPath(path, false)) return false;
    if (ItemTreeOps* items = m_navigatorFrame->getItemTree()) items->selectByPath(path);
    if (inPage) m_navigatorFrame->selectInPropertyPage(path);
    return true;
}

void DbManager::gotoObject(ODBObject* object) {
    if (object) navigateToPath(CString(object->getPath()), false);
}

void DbManager::gotoObjectInPage(ODBObject* object) {
    if (object) navigateToPath(CString(object->getPath()), true);
}

// Moves the selection in the location tree only, unlike gotoObject, which goes on to the item
// tree.
void DbManager::gotoLocation(ODBObject* object) {
    if (!object || !m_navigatorFrame) return;
    if (LocationTreeOps* locations = m_navigatorFrame->getLocationTree())
        locations->selectByPath(CString(object->getPath()), false);
}

void DbManager::reselectLocation(const CString& shortName) {
    if (!m_navigatorFrame) return;
    LocationTreeOps* locations = m_navigatorFrame->getLocationTree();
    if (!locations) return;
    // The short name only finds the tree item; the selection itself goes through the path of the
    // item's object. An item without a record or object leaves the selection as it is.
    HTREEITEM item = locations->findItemByShortName(shortName, nullptr);
    CItemInfo* info = item ? locations->getItemInfo(item) : nullptr;
    if (info && info->getObject()) locations->selectByPath(CString(info->getObject()->getPath()), false);
}

void DbManager::gotoReference(const CString& path, DbObjectClass cls, ODBObject* context) {
    // A successful resolution has already navigated to its target, so nothing is left to do. Only
    // an unresolved reference is shown by its path and class in the item tree.
    if (resolveReferenceTarget(path, context) || !m_navigatorFrame) return;
    if (ItemTreeOps* items = m_navigatorFrame->getItemTree()) items->showObjectAtPath(path, cls);
}

void DbManager::gotoReferencedObject(ODBObject* context, ODBReference* reference) {
    if (!reference) return;
    // The resolution by the context's class comes first; the general short-name search in the
    // enclosing layer runs only when that fails. A context outside a layer ends here without
    // moving any selection.
    if (resolveReferenceTarget(CString(reference->getTargetText()), context)) return;
    ODBObject* layer = ancestorOfClass(context, eOmxClass_DiagLayer);
    if (!layer) return;
    ODBObjectPtr target = findByShortNameInLayer(OmxDiagLayerPtr(layer), reference);
    if (target) gotoObject(target.get());
}

// Climbs from the item itself towards the root and returns the first object of the class. The
// object carries an added reference that the caller must release; null carries none.
ODBObject* DbManager::findAncestorOfClass(HTREEITEM item, DbObjectClass cls) {
    if (!item || !m_navigatorFrame) return nullptr;
    ItemTreeOps* tree = m_navigatorFrame->getItemTree();
    if (!tree || !tree->hasWindow()) return nullptr;
    while (item) {
        CItemInfo* info = tree->getItemInfo(item);
        // An item without a record ends the climb, whereas a record without an object is merely
        // passed over.
        if (!info) return nullptr;
        ODBObject* o = info->getObject();
        if (o && o->isA(cls)) {
            o->AddRef();
            return o;
        }
        item = tree->getParentItem(item);
    }
    return nullptr;
}

// ---------------------------------------------------------------- short-name searches

ODBObjectPtr DbManager::findByShortName(ODBObject* parent, ODBReference* reference) {
    if (!reference) return {};
    return findByShortName(parent, referenceTargetClass(reference), reference->getTargetText());
}

// Depth-first search below the parent, which is not tested itself. A child of the wanted class is
// compared by exact short name and its own subtree is not entered; children of other classes are
// searched through. The first hit in list and child order wins.
ODBObjectPtr DbManager::findByShortName(ODBObject* parent, DbObjectClass cls, const MString& name) {
    if (!parent) return {};
    for (uint32_t list = 0, lists = parent->getListCount(); list < lists; ++list) {
        for (uint32_t i = 0, n = parent->getChildCount(list); i < n; ++i) {
            ODBObject* child = parent->getChild(list, i);
            if (!child) continue;
            if (!isTypeOf(child, cls)) {
                // A subtree without a hit must not end the search: the later siblings follow.
                if (ODBObjectPtr found = findByShortName(child, cls, name)) return found;
            } else if (child->getShortName() == name) {
                return ODBObjectPtr(child);
            }
        }
    }
    return {};
}

// Searches the layer's own content, then its parents recursively, and only then asks the layer for
// a DIAG-COMM by name. For a layer A with parents B and C the order is A's content, B's content,
// B's DIAG-COMM lookup, the same two for C, and last A's lookup. The nearest definition by content
// therefore hides an inherited one.
ODBObjectPtr DbManager::findInLayer(ODBObject* layer, DbObjectClass cls, const MString& name,
                                    ODBReference* reference, std::vector<ODBObject*>& visited) {
    if (!layer || std::find(visited.begin(), visited.end(), layer) != visited.end()) return {};
    // Imported data may hold cyclic PARENT-REFs: every layer is searched once.
    visited.push_back(layer);
    if (ODBObjectPtr found = findByShortName(layer, cls, name)) return found;
    for (const ODBObjectPtr& parent : orvadb::getParentLayers(layer))
        if (ODBObjectPtr found = findInLayer(parent.get(), cls, name, reference, visited)) return found;
    if (cls == eOmxClass_DiagComm)
        if (ODBObjectPtr found = diagCommOfLayer(layer, name)) return found;
    return {};
}

ODBObjectPtr DbManager::findByShortNameInLayer(OmxDiagLayerPtr layer, ODBReference* reference) {
    if (!layer || !reference) return {};
    // The visited list must be fresh for each search, since a layer left in it from an earlier one
    // would be skipped.
    std::vector<ODBObject*> visited;
    return findInLayer(layer.object(), referenceTargetClass(reference), reference->getTargetText(),
                       reference, visited);
}

// ---------------------------------------------------------------- reference resolution

bool DbManager::resolveReferenceTarget(const CString& textIn, ODBObject* context) {
    // The class of the context selects where the text is looked up. Most cases only set the target
    // and share the navigation at the end; false means that no selection was made here, so the
    // caller can try another way.
    if (!context) return false;
    const MString text(textIn.GetString());
    ODBObjectPtr target;
    switch (context->getClassId()) {
    case eOmxClass_IdentDesc: {   // IDENT-DESC: the DIAG-COMMs of the layers its ECU-MEM-CONNECTOR references
        OmxEcuMemConnectorPtr connector(context->getParent());
        if (!connector) return false;
        for (uint32_t i = 0, n = connector->getLayerRefsCount(); i < n && !target; ++i) {
            // The list starts with the referenced layer, followed by what it imports and inherits,
            // so a nearer DIAG-COMM wins. The inner break leaves one list; the test of the target
            // in the outer loop stops the remaining references.
            const std::vector<ODBObjectPtr> layers = inheritedLayerObjects(connector->getLayerRefsTarget(i).get(), true);
            for (const auto& l : layers)
                if ((target = diagCommOfLayer(l.get(), text))) break;
        }
        break;
    }
    case eOmxClass_MatchingComponent: {   // MATCHING-COMPONENT: the parameters of the DIAG-COMM it references
        OmxMatchingComponentPtr mc(context);
        ODBObjectPtr comm = mc->getDiagCommRefTarget();
        auto scanParams = [&](ODBObject* message) {
            // Once a target is set, later calls do nothing. This gives the request precedence over
            // the positive responses, and those over the negative ones.
            if (!message || target) return;
            // The list is reached through metadata because requests and responses are different
            // classes. A message class without such a member counts as having no parameters.
            const orvadb::MemberMeta* m = message->getClassMeta()->member("Params");
            for (uint32_t i = 0, n = m ? orvadb::getItemCount(message, m) : 0; i < n; ++i) {
                ODBObject* p = orvadb::getItem(message, m, i);
                if (p && equalsNoCase(p->getShortName(), text)) { target = p; return; }
            }
        };
        if (OmxDiagServicePtr service{comm}) {
            scanParams(service->getRequestRefTarget().get());
            for (uint32_t i = 0, n = service->getPosResponseRefsCount(); i < n; ++i)
                scanParams(service->getPosResponseRefsTarget(i).get());
            for (uint32_t i = 0, n = service->getNegResponseRefsCount(); i < n; ++i)
                scanParams(service->getNegResponseRefsTarget(i).get());
        } else if (OmxSingleEcuJobPtr job{comm}) {
            for (uint32_t i = 0, n = job->getOutputParamsCount(); i < n && !target; ++i) {
                ODBObjectPtr p(job->getOutputParams(i));
                if (p && equalsNoCase(p->getShortName(), text)) target = p;
            }
        }
        break;
    }
    case eOmxClass_TableRowConnector: {   // TABLE-ROW-CONNECTOR: the rows of the TABLE it references
        OmxTableRowConnectorPtr c(context);
        if (OmxTablePtr table{c->getTableRefTarget()}) target = table->findTableRows(text);
        break;
    }
    case eOmxClass_SnrefToTablerow: {   // SNREF-TO-TABLEROW: the table by short name in the enclosing layers
        OmxSnrefToTablerowPtr c(context);
        const MString tableName = c->getMyTableRef()->getTargetText();
        if (tableName.empty()) return false;
        // A context outside any layer yields an empty list and so no target. Otherwise the nearest
        // layer comes first, and a table of the right name without the row does not stop the
        // search in further layers.
        const std::vector<ODBObjectPtr> layers = inheritedLayerObjects(ancestorOfClass(context, eOmxClass_DiagLayer), true);
        for (const auto& l : layers) {
            ODBObjectPtr t = findByShortName(l.get(), eOmxClass_Table, tableName);
            if (OmxTablePtr table{t})
                if ((target = table->findTableRows(text))) break;
        }
        break;
    }
    case eOmxClass_ValidBaseVariant: {   // VALID-BASE-VARIANT: a layer of any container, selected in the Category Navigator
        OmxKelmotDbPtr root = getDatabaseRoot();
        if (!root) return false;
        for (uint32_t i = 0, n = root->getDiagLayerContainersCount(); i < n && !target; ++i)
            target = findByShortName(root->getDiagLayerContainers(i).object(), eOmxClass_DiagLayer, text);
        if (!target) return false;
        // This case returns early because it selects by short name in the location tree alone; the
        // shared exit below would also move the item tree.
        reselectLocation(CString(text));
        return true;
    }
    case eOmxClass_ReadDiagCommConnector: case eOmxClass_WriteDiagCommConnector: {   // READ/WRITE-DIAG-COMM-CONNECTOR: the layers of the CONFIG-DATA
        ODBObject* configData = ancestorOfClass(context, eOmxClass_ConfigData);
        OmxKelmotDbPtr root = getDatabaseRoot();
        if (!configData || !root) return false;
        OmxConfigDataPtr cd(configData);
        // The variants of all containers are gathered once, as each valid base variant below is
        // matched against them by short name.
        std::vector<ODBObjectPtr> all47, all49;
        for (uint32_t i = 0, n = root->getDiagLayerContainersCount(); i < n; ++i) {
            OmxDiagLayerContainerPtr c = root->getDiagLayerContainers(i);
            for (uint32_t j = 0, m = c->getBaseVariantsCount(); j < m; ++j) all47.emplace_back(c->getBaseVariants(j));
            for (uint32_t j = 0, m = c->getEcuVariantsCount(); j < m; ++j) all49.emplace_back(c->getEcuVariants(j));
        }
        for (uint32_t i = 0, n = cd->getValidBaseVariantsCount(); i < n && !target; ++i) {
            OmxValidBaseVariantPtr v = cd->getValidBaseVariants(i);
            const MString bv = v->getBaseVariantRef()->getTargetText();
            // For each valid base variant the base variant is asked before its listed ECU
            // variants, so its DIAG-COMM wins over one of the same name there. Only the named
            // layers themselves are asked; no inheritance walk is made here.
            for (const auto& l : all47)
                if (l->getShortName() == bv && (target = diagCommOfLayer(l.get(), text))) break;
            for (uint32_t k = 0, m = v->getEcuVariantRefsCount(); k < m && !target; ++k) {
                const MString ev = v->getEcuVariantRefs(k)->getTargetText();
                for (const auto& l : all49)
                    if (l->getShortName() == ev && (target = diagCommOfLayer(l.get(), text))) break;
            }
        }
        break;
    }
    default:
        // Other classes have no lookup of their own; false sends the callers on to their general
        // path or layer search.
        return false;
    }
    if (!target) return false;
    gotoObject(target.get());
    return true;
}
