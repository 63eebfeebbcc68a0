// Reference holders and their resolution: ODXLINK through the ODX id index (with DOCREF),
// SNREF and SNPATHREF by short names in the scope of the holder.
#include "platform/orvadb/internal.h"

#include <algorithm>
#include <deque>

using namespace orvadb;

namespace {

struct Guard {
    DbImpl* db;
    std::unique_lock<std::recursive_mutex> lk;
    explicit Guard(const ODBObject* o) : db(o ? dbOf(o) : nullptr) {
        if (db) lk = std::unique_lock<std::recursive_mutex>(db->mu);
    }
};

constexpr DbObjectClass kLayer = 1;
constexpr DbObjectClass kCategory = 33;

bool setData(ODBReference* r, const ODBReference::Data& d) {
    ODBObject* owner = r->m_owner;
    if (!owner) { r->m_data = d; return true; }
    Guard g(owner);
    if (!beginChange(g.db)) return false;
    if (r->m_data == d) return true;
    Op op{Op::Reference};
    op.obj = ODBObjectPtr(owner);
    op.m = r->m_member;
    op.ref = ODBReferencePtr(r);
    op.oldR = r->m_data;
    op.newR = d;
    r->m_data = d;
    DbImpl* live = liveDb(g.db, owner);
    markDirty(live, owner);
    record(live, std::move(op));
    raise(live, 0, owner);
    return true;
}

// Breadth-first search below `scope` (scope itself excluded) for a named object, skipping the
// subtree `skip` that was searched already.
ODBObject* findNamedBelow(ODBObject* scope, std::u16string_view name, const ODBObject* skip) {
    std::deque<ODBObject*> q{scope};
    while (!q.empty()) {
        ODBObject* o = q.front();
        q.pop_front();
        for (const MemberMeta* m : o->getClassMeta()->objectMembers) {
            uint32_t n = getItemCount(o, m);
            for (uint32_t i = 0; i < n; ++i) {
                ODBObject* c = getItem(o, m, i);
                const ClassMeta* cm = c->getClassMeta();
                if (cm->shortName && textOf(c, cm->shortName) == name) return c;
                if (c != skip) q.push_back(c);
            }
        }
    }
    return nullptr;
}

ODBObject* findNamedInScope(ODBObject* from, std::u16string_view name) {
    const ODBObject* searched = nullptr;
    for (ODBObject* a = from; a; a = a->getParent()) {
        if (ODBObject* hit = findNamedBelow(a, name, searched)) return hit;
        searched = a;
        if (a->isA(kLayer)) {
            // a layer's short names also reach into what it inherits
            for (const MemberMeta* m : a->getClassMeta()->members) {
                if (m->kind != MemberKind::List || std::string_view(m->wrapperName) != "PARENT-REFS") continue;
                uint32_t n = getItemCount(a, m);
                for (uint32_t i = 0; i < n; ++i) {
                    ODBObject* pr = getItem(a, m, i);
                    for (const MemberMeta* rm : pr->getClassMeta()->members) {
                        if (rm->kind != MemberKind::Ref) continue;
                        ODBReference* h = refHolder(pr, rm, false);
                        if (!h || h->getKind() != ODBReference::OdxLink) continue;
                        ODBObjectPtr p(h->getTarget(), false);
                        if (p && p.get() != a)
                            if (ODBObject* hit = findNamedBelow(p.get(), name, nullptr)) return hit;
                    }
                }
            }
        }
    }
    return nullptr;
}

MString docShortName(const ODBObject* doc) { return doc ? doc->getShortName() : MString(); }

MString docTypeOf(const ODBObject* doc) {
    if (!doc) return {};
    if (doc->isA(kLayer)) return u"LAYER";
    std::string_view e = doc->getClassMeta()->element;
    if (e == "DIAG-LAYER-CONTAINER") return u"CONTAINER";
    return fromUtf8(e);
}

const ODBObject* enclosingCategory(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->isA(kCategory)) return o;
    return nullptr;
}

const ODBObject* enclosingLayer(const ODBObject* o) {
    for (; o; o = o->getParent())
        if (o->isA(kLayer)) return o;
    return nullptr;
}

ODBObject* resolveOdxLink(DbImpl* db, const ODBReference* r) {
    ensureOdxIndex(db);
    auto range = db->odxIds.equal_range(r->m_data.idRef);
    if (range.first == range.second) return nullptr;
    const MString& docRef = r->m_data.docRef;
    if (!docRef.empty()) {
        for (auto it = range.first; it != range.second; ++it) {
            const ODBObject* l = enclosingLayer(it->second);
            const ODBObject* c = enclosingCategory(it->second);
            if ((l && l->getShortName() == docRef) || (c && c->getShortName() == docRef)) return it->second;
        }
        return nullptr;
    }
    const ODBObject* myCat = enclosingCategory(r->m_owner);
    for (auto it = range.first; it != range.second; ++it)
        if (enclosingCategory(it->second) == myCat) return it->second;
    return range.first->second;
}

}  // namespace

void ODBReference::Release() const {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

uint32_t ODBReference::getState() const {
    if (!getKind()) return Empty;
    ODBObject* t = getTarget();
    if (!t) return Unresolved;
    t->Release();
    return Resolved;
}

MString ODBReference::getIdRef() const { Guard g(m_owner); return m_data.idRef; }
MString ODBReference::getDocRef() const { Guard g(m_owner); return m_data.docRef; }
MString ODBReference::getDocType() const { Guard g(m_owner); return m_data.docType; }
MString ODBReference::getRevision() const { Guard g(m_owner); return m_data.revision; }
MString ODBReference::getSnRef() const { Guard g(m_owner); return m_data.snRef; }
MString ODBReference::getSnPathRef() const { Guard g(m_owner); return m_data.snPathRef; }

MString ODBReference::getTargetText() const {
    Guard g(m_owner);
    switch (m_data.kind) {
    case OdxLink: return m_data.docRef.empty() ? m_data.idRef : m_data.docRef + u"::" + m_data.idRef;
    case SnRef: return m_data.snRef;
    case SnPathRef: return m_data.snPathRef;
    default: return {};
    }
}

void ODBReference::setOdxLink(std::u16string_view idRef, std::u16string_view docRef,
                              std::u16string_view docType, std::u16string_view revision) {
    Data d;
    d.kind = OdxLink;
    d.idRef = MString(idRef);
    d.docRef = MString(docRef);
    d.docType = MString(docType);
    d.revision = MString(revision);
    setData(this, d);
}

void ODBReference::setSnRef(std::u16string_view shortName) {
    Data d;
    d.kind = SnRef;
    d.snRef = MString(shortName);
    setData(this, d);
}

void ODBReference::setSnPathRef(std::u16string_view path) {
    Data d;
    d.kind = SnPathRef;
    d.snPathRef = MString(path);
    setData(this, d);
}

void ODBReference::reset() { setData(this, Data{}); }

void ODBReference::assign(const Data& d) { setData(this, d); }

ODBObject* ODBReference::getTarget() const {
    if (!m_owner) return nullptr;
    Guard g(m_owner);
    ODBObject* t = nullptr;
    switch (m_data.kind) {
    case OdxLink:
        if (g.db) t = resolveOdxLink(g.db, this);
        break;
    case SnRef:
        if (!m_data.snRef.empty()) t = findNamedInScope(m_owner, m_data.snRef);
        break;
    case SnPathRef: {
        std::u16string_view p = m_data.snPathRef;
        size_t dot = p.find(u'.');
        t = findNamedInScope(m_owner, p.substr(0, dot));
        while (t && dot != std::u16string_view::npos) {
            p.remove_prefix(dot + 1);
            dot = p.find(u'.');
            t = findNamedBelow(t, p.substr(0, dot), nullptr);
        }
        break;
    }
    default:
        break;
    }
    if (t) t->AddRef();
    return t;
}

bool ODBReference::setTarget(ODBObject* obj) {
    if (!obj) return setData(this, Data{});
    const MemberMeta* m = m_member;
    Guard g(m_owner);
    if (m_owner && obj->m_db != m_owner->m_db) {
        if (g.db) g.db->lastError = u"Target in another database";
        return false;
    }
    const ClassMeta* c = obj->getClassMeta();
    Data d;
    bool linkAllowed = !m || *m->xmlName;
    if (linkAllowed && c->odxId && isPresent(obj, c->odxId)) {
        d.kind = OdxLink;
        d.idRef = MString(textOf(obj, c->odxId));
        const ODBObject* tdoc = enclosingDocument(obj);
        const ODBObject* mydoc = m_owner ? enclosingDocument(m_owner) : nullptr;
        if (tdoc && tdoc != mydoc) {
            d.docRef = docShortName(tdoc);
            d.docType = docTypeOf(tdoc);
        }
        return setData(this, d);
    }
    if ((!m || *m->snrefName) && c->shortName && isPresent(obj, c->shortName)) {
        d.kind = SnRef;
        d.snRef = MString(textOf(obj, c->shortName));
        return setData(this, d);
    }
    if (g.db) g.db->lastError = u"The target cannot be referenced by this reference";
    return false;
}

namespace orvadb {

ODBObject* enclosingDocument(const ODBObject* o) {
    const ODBObject* l = enclosingLayer(o);
    if (l) return const_cast<ODBObject*>(l);
    return const_cast<ODBObject*>(enclosingCategory(o));
}

ODBObject* findByOdxId(ODB* db, std::u16string_view id, std::u16string_view docRef) {
    if (!db) return nullptr;
    DbImpl* d = db->impl();
    std::lock_guard<std::recursive_mutex> l(d->mu);
    ensureOdxIndex(d);
    auto range = d->odxIds.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (docRef.empty()) return it->second;
        const ODBObject* ly = enclosingLayer(it->second);
        const ODBObject* c = enclosingCategory(it->second);
        if ((ly && ly->getShortName() == docRef) || (c && c->getShortName() == docRef)) return it->second;
    }
    return nullptr;
}

static bool isMember(const ODBObject* o, const MemberMeta* m) {
    if (!o || !m) return false;
    const ClassMeta* c = o->getClassMeta();
    return m->slot < c->members.size() && c->members[m->slot] == m;
}

ODBReferencePtr getReference(ODBObject* o, const MemberMeta* m) {
    if (!isMember(o, m) || m->kind != MemberKind::Ref) return {};
    Guard g(o);
    return ODBReferencePtr(refHolder(o, m, true));
}

uint32_t getReferenceCount(const ODBObject* o, const MemberMeta* m) {
    if (!isMember(o, m)) return 0;
    Guard g(o);
    if (m->kind == MemberKind::Ref) return isPresent(o, m) ? 1 : 0;
    if (m->kind != MemberKind::RefList) return 0;
    RefList* l = refList(o, m, false);
    return l ? static_cast<uint32_t>(l->size()) : 0;
}

ODBReferencePtr getReferenceAt(const ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!isMember(o, m)) return {};
    Guard g(o);
    if (m->kind == MemberKind::Ref) return i == 0 ? ODBReferencePtr(refHolder(o, m, true)) : ODBReferencePtr();
    if (m->kind != MemberKind::RefList) return {};
    RefList* l = refList(o, m, false);
    return l && i < l->size() ? ODBReferencePtr((*l)[i]) : ODBReferencePtr();
}

ODBReferencePtr insertReference(ODBObject* o, const MemberMeta* m, int index) {
    if (!isMember(o, m) || m->kind != MemberKind::RefList) return {};
    Guard g(o);
    if (!beginChange(g.db)) return {};
    RefList* l = refList(o, m, true);
    uint32_t at = index < 0 || static_cast<size_t>(index) > l->size() ? static_cast<uint32_t>(l->size())
                                                                      : static_cast<uint32_t>(index);
    ODBReference* r = new ODBReference;
    r->m_owner = o;
    r->m_member = m;
    r->AddRef();
    l->insert(l->begin() + at, r);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    Op op{Op::RefInsert};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.from = at;
    op.ref = ODBReferencePtr(r);
    record(live, std::move(op));
    raise(live, 0, o);
    return ODBReferencePtr(r);
}

bool removeReferenceAt(ODBObject* o, const MemberMeta* m, uint32_t i) {
    if (!isMember(o, m) || m->kind != MemberKind::RefList) return false;
    Guard g(o);
    RefList* l = refList(o, m, false);
    if (!l || i >= l->size()) return false;
    if (!beginChange(g.db)) return false;
    ODBReferencePtr r((*l)[i], false);
    l->erase(l->begin() + i);
    DbImpl* live = liveDb(g.db, o);
    markDirty(live, o);
    Op op{Op::RefRemove};
    op.obj = ODBObjectPtr(o);
    op.m = m;
    op.from = i;
    op.ref = r;
    record(live, std::move(op));
    raise(live, 0, o);
    return true;
}

}  // namespace orvadb
