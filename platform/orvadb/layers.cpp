// Inheritance of diagnostic layers, found through the XML names of the model table (PARENT-REFS,
// NOT-INHERITED-*, IMPORT-REFS), so it needs no per-class code.
#include "platform/orvadb/layers.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/local_copy.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_set>

namespace orvadb {
namespace {

constexpr DbObjectClass kLayer = 1;
constexpr DbObjectClass kComparamRef = 35;

struct Guard {
    DbImpl* db;
    std::unique_lock<std::recursive_mutex> lk;
    explicit Guard(const ODBObject* o) : db(o ? dbOf(o) : nullptr) {
        if (db) lk = std::unique_lock<std::recursive_mutex>(db->mu);
    }
};

const MemberMeta* listByWrapper(const ODBObject* o, std::string_view wrapper, MemberKind kind) {
    for (const MemberMeta* m : o->getClassMeta()->members)
        if (m->kind == kind && wrapper == m->wrapperName) return m;
    return nullptr;
}

// The objects that hold the lists of a layer: the layer and its single children at any depth
// (units stand in DIAG-DATA-DICTIONARY-SPEC/UNIT-SPEC).
void addHolders(ODBObject* o, std::vector<ODBObject*>& v) {
    v.push_back(o);
    for (const MemberMeta* m : o->getClassMeta()->objectMembers)
        if (m->kind == MemberKind::Child)
            if (ODBObject* c = getChildObject(o, m)) addHolders(c, v);
}

std::vector<ODBObject*> holders(ODBObject* layer) {
    std::vector<ODBObject*> v;
    addHolders(layer, v);
    return v;
}

// The kind a list of a holder stands for: its wrapper. Items that stand in a child of the layer
// without a wrapper of their own (DIAG-VARIABLES/DIAG-VARIABLE) take that child's name.
std::string_view listKind(const ODBObject* holder, const MemberMeta* list) {
    if (*list->wrapperName) return list->wrapperName;
    const MemberMeta* own = holder->getOwnerMember();
    const ODBObject* up = holder->getParent();
    return own && own->kind == MemberKind::Child && up && up->isA(kLayer) ? own->xmlName : "";
}

const MemberMeta* listOfKind(const ODBObject* holder, std::string_view kind) {
    for (const MemberMeta* m : holder->getClassMeta()->members)
        if (m->kind == MemberKind::List && listKind(holder, m) == kind) return m;
    return nullptr;
}

// Every own element of a kind, in holder and list order.
template <class F>
void forEachOwn(ODBObject* layer, std::string_view kind, F&& f) {
    for (ODBObject* h : holders(layer)) {
        const MemberMeta* m = listOfKind(h, kind);
        for (uint32_t i = 0, n = m ? getItemCount(h, m) : 0; i < n; ++i)
            if (ODBObject* e = getItem(h, m, i)) f(e);
    }
}

ODBObject* refTarget(ODBObject* o) {
    for (const MemberMeta* m : o->getClassMeta()->members) {
        if (m->kind != MemberKind::Ref) continue;
        ODBReference* r = refHolder(o, m, false);
        if (r && r->getKind()) return r->getTarget();
    }
    return nullptr;
}

// The element kinds a NOT-INHERITED list removes.
bool notInheritedCovers(std::string_view list, std::string_view kind) {
    if (list.substr(0, 14) != "NOT-INHERITED-") return false;
    list.remove_prefix(14);
    if (list == "DIAG-COMMS") return kind == "DIAG-COMMS";
    if (list == "VARIABLES") return kind == "DIAG-VARIABLES";
    if (list == "DOPS")
        return kind != "TABLES" && kind != "DIAG-COMMS" && kind != "DIAG-VARIABLES" &&
               kind != "GLOBAL-NEG-RESPONSES";
    return list == kind;
}

struct ParentLink {
    ODBObjectPtr layer;
    std::set<MString> excluded;
};

std::vector<ParentLink> parentLinks(ODBObject* layer, std::string_view kind) {
    std::vector<ParentLink> out;
    const MemberMeta* prs = listByWrapper(layer, "PARENT-REFS", MemberKind::List);
    if (!prs) return out;
    uint32_t n = getItemCount(layer, prs);
    for (uint32_t i = 0; i < n; ++i) {
        ODBObject* pr = getItem(layer, prs, i);
        ODBObjectPtr t(refTarget(pr), false);
        if (!t || !t->isA(kLayer)) continue;
        ParentLink link{t, {}};
        for (const MemberMeta* m : pr->getClassMeta()->members) {
            if (m->kind != MemberKind::List || !notInheritedCovers(m->wrapperName, kind)) continue;
            uint32_t k = getItemCount(pr, m);
            for (uint32_t j = 0; j < k; ++j) {
                ODBObject* ni = getItem(pr, m, j);
                for (const MemberMeta* rm : ni->getClassMeta()->members) {
                    if (rm->kind != MemberKind::Ref) continue;
                    ODBReference* r = refHolder(ni, rm, false);
                    if (!r) continue;
                    if (r->getKind() == ODBReference::SnRef) link.excluded.insert(MString(r->text(4)));
                    else if (r->getKind() == ODBReference::OdxLink) {
                        ODBObjectPtr x(r->getTarget(), false);
                        if (x) link.excluded.insert(x->getShortName());
                    }
                }
            }
        }
        out.push_back(std::move(link));
    }
    return out;
}

// Short names seen by a walk: views of the elements' own texts, which the database's lock keeps
// alive and unchanged while the walk runs.
using Names = std::unordered_set<std::u16string_view>;

std::u16string_view nameOf(const ODBObject* o) {
    const ClassMeta* c = o->getClassMeta();
    return c && c->shortName ? textOf(o, c->shortName) : std::u16string_view();
}

// What makes two elements of a kind one for inheritance: their short name. A COMPARAM-REF has
// none; it is one with another that sets the same comparam for the same protocol and stack. Built
// keys live as long as the walk that asked for them.
struct Keys {
    std::deque<MString> built;

    std::u16string_view of(const ODBObject* o) {
        if (o->getClassId() != kComparamRef) return nameOf(o);
        const auto* ref = static_cast<const OmxComparamRef*>(o);
        // No short name holds a control character, so these never meet a name.
        MString key(1, u'\x01');
        if (ODBObjectPtr target = ref->getTargetTarget()) key += fromUtf8(std::to_string(target->getId()));
        else key += ref->getTarget()->getTargetText();
        key += u'\x1f';
        key += ref->getProtocolRef()->getTargetText();
        key += u'\x1f';
        key += ref->getProtStackRef()->getTargetText();
        return built.emplace_back(std::move(key));
    }
};

bool excludes(const ParentLink& p, std::u16string_view name) {
    return !p.excluded.empty() && p.excluded.count(MString(name));
}

struct Entry {
    ODBObjectPtr element;
    int depth;   // 0 own, 1 direct parent, 2.. further up
};

void report(ODBObject* layer, ODBObject* parent) {
    DbImpl* db = dbOf(layer);
    if (db && db->cb)
        db->cb->message(2, u"Warning: cyclic parent reference from " + layer->getShortName() + u" to " +
                               parent->getShortName() + u" is ignored");
}

// Available elements of a kind with the depth they come from; `stack` cuts cycles. With `only`,
// the walk keeps the elements of that key alone: elements hide one another only by key, so what
// it finds for them is what the whole walk would.
void available(ODBObject* layer, std::string_view kind, std::vector<ODBObject*>& stack,
               std::vector<Entry>& out, Names& byName, int depth,
               std::vector<std::pair<ODBObjectPtr, int>>* eliminated, Keys& keys,
               const std::u16string_view* only = nullptr) {
    stack.push_back(layer);
    forEachOwn(layer, kind, [&](ODBObject* e) {
        const std::u16string_view key = keys.of(e);
        if (only && key != *only) return;
        // A name hides what comes from further up, never another element of the layer itself:
        // every element the layer holds is available, also where two share a name.
        byName.insert(key);
        out.push_back({ODBObjectPtr(e), depth});
    });
    for (ParentLink& p : parentLinks(layer, kind)) {
        // Cut where it closes; prepareLayer told the author of it.
        if (std::find(stack.begin(), stack.end(), p.layer.get()) != stack.end()) continue;
        std::vector<Entry> sub;
        Names subNames;
        available(p.layer.get(), kind, stack, sub, subNames, depth + 1, eliminated, keys, only);
        // What one parent gives is hidden only by what came before it, not by itself.
        std::vector<std::u16string_view> given;
        for (Entry& e : sub) {
            const std::u16string_view n = keys.of(e.element.get());
            if (excludes(p, n)) {
                if (eliminated) eliminated->push_back({e.element, depth + 1});
                continue;
            }
            if (byName.count(n)) continue;
            given.push_back(n);
            out.push_back(std::move(e));
        }
        byName.insert(given.begin(), given.end());
    }
    stack.pop_back();
}

}  // namespace

ODBObject* owningLayer(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->isA(kLayer)) return const_cast<ODBObject*>(o);
    return nullptr;
}

void prepareLayer(ODBObject* layer) {
    if (!layer || !layer->isA(kLayer)) return;
    Guard g(layer);
    // One walk over the parent chain: a reference back into the chain that leads to it closes a
    // cycle; each is told once, however many paths reach it.
    std::set<const ODBObject*> onPath, done;
    auto walk = [&](ODBObject* l, auto&& self) -> void {
        onPath.insert(l);
        for (ParentLink& p : parentLinks(l, "")) {
            ODBObject* parent = p.layer.get();
            if (onPath.count(parent)) report(l, parent);
            else if (!done.count(parent)) self(parent, self);
        }
        onPath.erase(l);
        done.insert(l);
    };
    walk(layer, walk);
}

std::vector<ODBObjectPtr> getParentLayers(ODBObject* layer) {
    std::vector<ODBObjectPtr> out;
    if (!layer) return out;
    Guard g(layer);
    for (ParentLink& p : parentLinks(layer, "")) out.push_back(p.layer);
    return out;
}

std::vector<ODBObjectPtr> getImportLayers(ODBObject* layer) {
    std::vector<ODBObjectPtr> out;
    if (!layer) return out;
    Guard g(layer);
    const MemberMeta* m = listByWrapper(layer, "IMPORT-REFS", MemberKind::RefList);
    uint32_t n = m ? getReferenceCount(layer, m) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        ODBReferencePtr r = getReferenceAt(layer, m, i);
        ODBObjectPtr t(r ? r->getTarget() : nullptr, false);
        if (t && t->isA(kLayer)) out.push_back(t);
    }
    return out;
}

std::string_view elementKind(const ODBObject* e) {
    const MemberMeta* m = e ? e->getOwnerMember() : nullptr;
    return m && m->kind == MemberKind::List ? listKind(e->getParent(), m) : std::string_view();
}

std::vector<ODBObjectPtr> getOwnElements(ODBObject* layer, std::string_view kind) {
    std::vector<ODBObjectPtr> out;
    if (!layer || kind.empty()) return out;
    Guard g(layer);
    forEachOwn(layer, kind, [&](ODBObject* e) { out.emplace_back(e); });
    return out;
}

std::vector<ODBObjectPtr> getAvailableElements(ODBObject* layer, std::string_view kind) {
    std::vector<ODBObjectPtr> out;
    if (!layer || kind.empty()) return out;
    Guard g(layer);
    std::vector<ODBObject*> stack;
    std::vector<Entry> entries;
    Names names;
    Keys keys;
    available(layer, kind, stack, entries, names, 0, nullptr, keys);
    for (Entry& e : entries) out.push_back(e.element);
    return out;
}

std::vector<ODBObjectPtr> getReferencedElements(ODBObject* layer, std::string_view kind) {
    std::vector<ODBObjectPtr> out;
    if (!layer || kind.empty()) return out;
    Guard g(layer);
    for (ODBObject* h : holders(layer)) {
        const MemberMeta* m = listByWrapper(h, kind, MemberKind::RefList);
        uint32_t n = m ? getReferenceCount(h, m) : 0;
        for (uint32_t i = 0; i < n; ++i) {
            ODBReferencePtr r = getReferenceAt(h, m, i);
            ODBObjectPtr t(r ? r->getTarget() : nullptr, false);
            if (t) out.push_back(t);
        }
    }
    return out;
}

int getLayerState(ODBObject* element, ODBObject* layer) {
    if (!element || !layer || !layer->isA(kLayer)) return kLayerStateNone;
    Guard g(layer);
    std::string_view kind = elementKind(element);
    ODBObject* home = owningLayer(element);
    if (kind.empty() || !home || home == element) return kLayerStateNone;
    std::vector<ODBObject*> stack;
    Keys keys;
    // Only the elements of the element's key decide its state.
    const std::u16string_view name = keys.of(element);
    if (home == layer) {
        for (ParentLink& p : parentLinks(layer, kind)) {
            if (p.layer.get() == layer || excludes(p, name)) continue;
            std::vector<Entry> sub;
            Names names;
            stack.assign(1, layer);
            available(p.layer.get(), kind, stack, sub, names, 1, nullptr, keys, &name);
            if (names.count(name)) return kLayerStateOverriding;
        }
        return kLayerStateOwn;
    }
    std::vector<Entry> entries;
    Names names;
    std::vector<std::pair<ODBObjectPtr, int>> eliminated;
    available(layer, kind, stack, entries, names, 0, &eliminated, keys, &name);
    for (Entry& e : entries)
        if (e.element.get() == element) return e.depth <= 1 ? kLayerStateInherited : kLayerStateInheritedIndirect;
    for (auto& e : eliminated)
        if (e.first.get() == element) return kLayerStateEliminated;
    return kLayerStateNotVisible;
}

ODBObjectPtr makeLocalCopy(ODBObject* layer, ODBObject* element) {
    if (!layer || !element || !layer->isA(kLayer)) return {};
    Guard g(layer);
    ODBObject* home = owningLayer(element);
    if (!home || home == element || home == layer) return {};
    // The element, then the single children between it and its layer.
    std::vector<ODBObject*> chain;
    for (ODBObject* o = element; o != home; o = o->getParent()) {
        const MemberMeta* m = o->getOwnerMember();
        if (!m || m->kind != (chain.empty() ? MemberKind::List : MemberKind::Child)) return {};
        chain.push_back(o);
    }
    ODBObject* holder = layer;
    ODBObjectPtr firstMade;   // taken out again when the copy fails
    for (size_t i = chain.size(); i-- > 1;) {
        const MemberMeta* own = holder->getClassMeta()->member(chain[i]->getOwnerMember()->name);
        if (!own || own->kind != MemberKind::Child) return {};
        ODBObject* child = getChildObject(holder, own);
        if (!child) {
            ODBObjectPtr made = createObject(holder, own, chain[i]->getClassId());
            if (!made) {
                if (firstMade) removeObject(firstMade.get());
                return {};
            }
            if (!firstMade) firstMade = made;
            child = made.get();
        }
        holder = child;
    }
    const MemberMeta* list = holder->getClassMeta()->member(element->getOwnerMember()->name);
    ODBObjectPtr copy;
    if (list && list->kind == MemberKind::List && element->getClassMeta()->isA(list->itemClass))
        copy = copyObject(element, holder, list);
    if (!copy && firstMade) removeObject(firstMade.get());
    return copy;
}

std::vector<std::pair<ODBObjectPtr, int>> getAvailableElementStates(ODBObject* layer, std::string_view kind) {
    std::vector<std::pair<ODBObjectPtr, int>> out;
    if (!layer || kind.empty() || !layer->isA(kLayer)) return out;
    Guard g(layer);
    std::vector<ODBObject*> stack;
    std::vector<Entry> entries;
    Names names;
    Keys keys;
    std::vector<std::pair<ODBObjectPtr, int>> eliminated;
    available(layer, kind, stack, entries, names, 0, &eliminated, keys);
    // Names the parents make available to this layer: an own element with one of them overrides.
    Names inherited;
    for (ParentLink& p : parentLinks(layer, kind)) {
        if (p.layer.get() == layer) continue;
        std::vector<Entry> sub;
        Names subNames;
        stack.assign(1, layer);
        available(p.layer.get(), kind, stack, sub, subNames, 1, nullptr, keys);
        for (std::u16string_view n : subNames)
            if (!excludes(p, n)) inherited.insert(n);
    }
    for (Entry& e : entries) {
        int state;
        if (e.depth == 0) state = inherited.count(keys.of(e.element.get())) ? kLayerStateOverriding : kLayerStateOwn;
        else state = e.depth <= 1 ? kLayerStateInherited : kLayerStateInheritedIndirect;
        out.emplace_back(e.element, state);
    }
    // Elements a NOT-INHERITED entry removes are listed too, once, unless a nearer one hides them.
    std::set<ODBObject*> seen;
    for (auto& e : eliminated)
        if (!names.count(keys.of(e.first.get())) && seen.insert(e.first.get()).second)
            out.emplace_back(e.first, kLayerStateEliminated);
    return out;
}

uint32_t countReferencesFromOtherLayers(ODBObject* element) {
    ODB* db = element ? element->getDatabase() : nullptr;
    if (!db) return 0;
    Guard g(element);
    ODBObject* home = owningLayer(element);
    const ClassMeta* cls = element->getClassMeta();
    uint32_t count = 0;
    auto counts = [&](const ODBReferencePtr& holder) {
        if (!holder || holder->getKind() == ODBReference::None) return;
        ODBObjectPtr target(holder->getTarget(), false);
        if (target.get() == element) ++count;
    };
    // Only holders whose target class the element can be are resolved.
    std::vector<ODBObject*> stack;
    OmxKelmotDbPtr root = db->getRoot();
    if (root) stack.push_back(root.object());
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        const ODBObject* layer = owningLayer(o);
        const bool other = layer && layer != home;
        for (const MemberMeta* m : o->getClassMeta()->members) {
            if (m->holdsObjects()) {
                for (uint32_t i = 0, n = getItemCount(o, m); i < n; ++i)
                    if (ODBObject* c = getItem(o, m, i)) stack.push_back(c);
                continue;
            }
            if (!other || !m->holdsReferences() || (m->targetClass && !cls->isA(m->targetClass))) continue;
            if (m->kind == MemberKind::Ref) {
                if (hasValue(o, m)) counts(getReference(o, m));
            } else {
                for (uint32_t i = 0, n = getReferenceCount(o, m); i < n; ++i) counts(getReferenceAt(o, m, i));
            }
        }
    }
    return count;
}

}  // namespace orvadb
