#include "lists/DbGridCtrl.h"

#include <string_view>

#include "platform/orvadb/meta.h"

namespace {

constexpr DbObjectClass kComparam = eOmxClass_Comparam;
constexpr DbObjectClass kComplexComparam = eOmxClass_ComplexComparam;

const orvadb::MemberMeta* memberNamed(const ODBObject* o, std::string_view name) {
    return o ? o->getClassMeta()->member(name) : nullptr;
}

// An entry of a reference collection: its resolved target (getTarget gives it with a reference,
// which the handle adopts), else the reference itself, which the row then shows.
grid::Entry entryOf(const ODBReferencePtr& ref) {
    grid::Entry entry;
    if (!ref) return entry;
    entry.object = ODBObjectPtr(ref->getTarget(), false);
    if (!entry.object && ref->getState() == ODBReference::Unresolved) entry.unresolved = ref;
    return entry;
}

// A list element that is itself a reference (TABLE-ROW-REF, ...): the element it refers to.
grid::Entry entryOfItem(ODBObject* item) {
    const orvadb::MemberMeta* target = memberNamed(item, "Target");
    if (!target || target->kind != orvadb::MemberKind::Ref) return {};
    return entryOf(orvadb::getReference(item, target));
}

// The entries of one member; false when the parent has no such member or sub-element.
bool collectMember(ODBObject* parent, std::string_view path, DbObjectClass child, std::vector<grid::Entry>& out) {
    const size_t dot = path.find('.');
    if (dot != std::string_view::npos) {
        const orvadb::MemberMeta* sub = memberNamed(parent, path.substr(0, dot));
        ODBObject* subObject = sub ? orvadb::getChildObject(parent, sub) : nullptr;
        return subObject && collectMember(subObject, path.substr(dot + 1), child, out);
    }
    if (path.empty()) {
        const int list = grid::findChildList(parent, child);
        if (list < 0) return false;
        for (uint32_t i = 0; i < parent->getChildCount(static_cast<uint32_t>(list)); ++i)
            out.push_back({ODBObjectPtr(parent->getChild(static_cast<uint32_t>(list), i)), {}});
        return true;
    }
    const orvadb::MemberMeta* m = memberNamed(parent, path);
    if (!m) return false;
    switch (m->kind) {
    case orvadb::MemberKind::List:
    case orvadb::MemberKind::Child:
        for (uint32_t i = 0; i < orvadb::getItemCount(parent, m); ++i) {
            ODBObject* item = orvadb::getItem(parent, m, i);
            if (item && !item->isA(child))
                out.push_back(entryOfItem(item));
            else
                out.push_back({ODBObjectPtr(item), {}});
        }
        return true;
    case orvadb::MemberKind::RefList:
        for (uint32_t i = 0; i < orvadb::getReferenceCount(parent, m); ++i) out.push_back(entryOf(orvadb::getReferenceAt(parent, m, i)));
        return true;
    case orvadb::MemberKind::Ref:
        if (grid::Entry entry = entryOf(orvadb::getReference(parent, m)); entry.object) out.push_back(entry);
        return true;
    default:
        return false;
    }
}

}  // namespace

int grid::findChildList(ODBObject* parent, DbObjectClass child) {
    if (!parent) return -1;
    const uint32_t lists = parent->getListCount();
    for (uint32_t l = 0; l < lists; ++l)
        if (parent->getListClass(l) == child) return static_cast<int>(l);
    for (uint32_t l = 0; l < lists; ++l)
        if (orvadb::isA(child, parent->getListClass(l))) return static_cast<int>(l);
    return -1;
}

bool grid::isInChildList(ODBObject* parent, DbObjectClass child, const ODBObject* object) {
    const int list = findChildList(parent, child);
    return list >= 0 && object && object->getParent() == parent &&
           object->getOwnerMember() == parent->getClassMeta()->objectMembers[static_cast<size_t>(list)];
}

std::vector<grid::Entry> grid::collectChildren(ODBObject* parent, DbObjectClass child, const Spec& spec, bool numerator) {
    std::vector<Entry> out;
    if (!parent) return out;
    std::string_view collection = spec.collection ? spec.collection : "";
    if (spec.fill == Fill::Coefficients) collection = numerator ? "Numerators" : "Denominators";
    const size_t bar = collection.find('|');
    if (bar != std::string_view::npos) {
        collectMember(parent, collection.substr(0, bar), child, out);
        if (out.empty()) collectMember(parent, collection.substr(bar + 1), child, out);
    } else {
        collectMember(parent, collection, child, out);
    }
    if (spec.fill == Fill::ComparamPlain || spec.fill == Fill::ComparamComplex) {
        // The rows are the references themselves, split by the class of what they refer to.
        // One whose target is missing shows in the plain grid, so that it can be chosen again or deleted.
        const DbObjectClass wanted = spec.fill == Fill::ComparamPlain ? kComparam : kComplexComparam;
        for (Entry& entry : out) {
            const orvadb::MemberMeta* target = memberNamed(entry.object.get(), "Target");
            ODBReferencePtr holder = target ? orvadb::getReference(entry.object.get(), target) : ODBReferencePtr();
            const DbObjectClass cls = holder ? holder->getTargetClass() : 0;
            if (spec.fill == Fill::ComparamPlain && holder && !cls && holder->getState() == ODBReference::Unresolved)
                entry.unresolved = holder;
            else if (!holder || cls != wanted)
                entry = Entry();
        }
    }
    return out;
}

// All at once: a row-by-row delete moves the current row through every row, which costs the
// square of the rows (a refill of 5,000 references took half a second).
void grid::removeAllRows(CEditListControl& list) {
    if (!list.GetSafeHwnd()) return;
    list.deleteAllRows();
}

void grid::addRows(CEditListControl& list, ODBObject* parent, DbObjectClass child, const Spec& spec, bool numerator) {
    if (spec.fill == Fill::ClearsFirst) {
        if (!list.GetSafeHwnd()) return;
        removeAllRows(list);
    }
    // An ECU-MEM without MEM: no collection, so nothing to add and nothing to sort.
    const std::string_view collection = spec.collection ? spec.collection : "";
    if (collection.find('.') != std::string_view::npos && collection.find('|') == std::string_view::npos) {
        const orvadb::MemberMeta* sub = memberNamed(parent, collection.substr(0, collection.find('.')));
        if (!sub || !orvadb::getChildObject(parent, sub)) return;
    }
    const bool sortWasDisabled = list.isSortDisabled();
    const std::vector<Entry> children = collectChildren(parent, child, spec, numerator);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i].object && !children[i].unresolved) continue;
        const int row = list.setRowForObject(children[i].object.get(), 1, nullptr, true);
        if (children[i].unresolved) list.markUnresolved(row, children[i].unresolved);
        if (spec.fill == Fill::Coefficients && row >= 0) {
            CString index;
            index.Format(u"%d", static_cast<int>(i));
            list.SetItemText(row, 0, index);
        }
    }
    if (!sortWasDisabled && !spec.keepOrder && list.GetSafeHwnd()) list.sortByColumn(list.getSortColumn(), false);
}

#include "lists/GridInstances.h"

#define GRID_CLASS(Name, Parent, Child, ...) IMPLEMENT_DYNAMIC(Name, CEditListControl)
#include "lists/GridClasses.def"
#undef GRID_CLASS
IMPLEMENT_DYNAMIC(ScaleList, CEditListControl)
