/*
 * Gives elements ODX IDs built from a base text and the object id, with a counter added while
 * another object holds the result. The entry points return early for an object without a database,
 * then hold the database's recursive lock while they read and write. Each makes sure of the ODX
 * index before its first lookup, because the collision tests read odxIds. Two of them walk the
 * whole subtree; the one for pasted copies then also redirects links inside it.
 */
#include "platform/orvadb/odx_ids.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/orvadb/internal.h"

namespace orvadb {
namespace {

// Several objects may hold one ID, so the whole range is searched; an entry of the object itself
// is no collision.
bool takenByAnother(DbImpl* db, std::u16string_view id, const ODBObject* o) {
    auto range = db->odxIds.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != o) return true;
    return false;
}

void giveOwnOdxId(DbImpl* db, ODBObject* o) {
    const ClassMeta* c = o->getClassMeta();
    if (!c->odxId) return;
    const std::u16string_view now = textOf(o, c->odxId);
    const MString base =
        (now.empty() ? fromUtf8(c->name) : MString(now)) + u"_" + fromUtf8(std::to_string(o->getId()));
    // Object ids are unique, but an imported document may hold any text as an ID.
    MString id = base;
    // With ID "A" and object id 12 the first try is "A_12", then "A_12_2", "A_12_3" and so on.
    for (uint32_t n = 2; takenByAnother(db, id, o); ++n) id = base + u"_" + fromUtf8(std::to_string(n));
    setText(o, c->odxId, id);
}

// The object and everything in it, the object first.
template <class Visit>
void forEachBelow(ODBObject* object, Visit visit) {
    std::vector<ODBObject*> stack{object};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        visit(o);
        // Children are pushed last to first, so the stack hands them out in list order.
        for (const MemberMeta* m : o->getClassMeta()->objectMembers)
            for (uint32_t i = getItemCount(o, m); i-- > 0;)
                if (ODBObject* child = getItem(o, m, i)) stack.push_back(child);
    }
}

}  // namespace
}  // namespace orvadb

void giveOwnOdxIds(ODBObject* object) {
    using namespace orvadb;
    DbImpl* db = object ? dbOf(object) : nullptr;
    if (!db) return;
    std::lock_guard<std::recursive_mutex> lock(db->mu);
    ensureOdxIndex(db);
    forEachBelow(object, [db](ODBObject* o) { giveOwnOdxId(db, o); });
}

void giveMissingOdxId(ODBObject* object) {
    using namespace orvadb;
    DbImpl* db = object ? dbOf(object) : nullptr;
    const MemberMeta* id = object ? object->getClassMeta()->odxId : nullptr;
    if (!db || !id) return;
    std::lock_guard<std::recursive_mutex> lock(db->mu);
    if (!textOf(object, id).empty()) return;
    ensureOdxIndex(db);
    giveOwnOdxId(db, object);
}

void giveOwnOdxIdsWhereTaken(ODBObject* object) {
    using namespace orvadb;
    DbImpl* db = object ? dbOf(object) : nullptr;
    if (!db) return;
    std::lock_guard<std::recursive_mutex> lock(db->mu);
    ensureOdxIndex(db);
    // An ID needs to be unique in its ODX document: a pasted container keeps the IDs of its source.
    const ODBObject* document = enclosingCategory(object);
    // The index covers the whole database, so a holder of the same ID counts only when it lies in
    // the same enclosing category.
    auto takenInDocument = [&](std::u16string_view id, const ODBObject* o) {
        auto range = db->odxIds.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second != o && enclosingCategory(it->second) == document) return true;
        return false;
    };
    std::unordered_map<MString, ODBObject*> renamed;
    std::vector<ODBObject*> below;
    forEachBelow(object, [&](ODBObject* o) {
        below.push_back(o);
        const MemberMeta* id = o->getClassMeta()->odxId;
        if (!id) return;
        const MString now(textOf(o, id));
        if (!now.empty() && !takenInDocument(now, o)) return;
        if (!now.empty()) renamed.emplace(now, o);
        giveOwnOdxId(db, o);
    });
    // A link inside the copy to an element of the copy follows that element to its new ID.
    if (renamed.empty()) return;
    // Links are redirected after the walk, since a link may come before the element it points to.
    // Those that name a document are left alone.
    for (ODBObject* o : below)
        for (const ODBReferencePtr& r : ownReferences(o)) {
            if (r->getKind() != ODBReference::OdxLink || !r->getDocRef().empty()) continue;
            if (auto it = renamed.find(r->getIdRef()); it != renamed.end()) r->setTarget(it->second);
        }
}
