/*
 * Turns the class metadata into lookup tables that tell which member an XML element or attribute
 * name belongs to, and into a plan that lists the element-holding members in order. classIndex
 * builds the table of a class on first demand and keeps it for the life of the process, so
 * references and pointers into it stay valid. A Slot's order is a member index, and groupOf leads
 * from it to the member's plan group, so the two must be filled together. sharedListOf answers
 * from a second table, drawn from the finished indexes of the classes that name an element.
 */
#include "platform/orvadb/odx/odx_model_index.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace odx {

namespace {

bool empty(const char* s) { return !s || !*s; }

// Collects element names from the class downwards, a parent before its derived classes. Classes
// without an element are passed over, and a name borne by two classes appears twice.
void subtreeElements(const ClassMeta* c, std::vector<std::string_view>& out)
{
    if (!empty(c->element))
        out.emplace_back(c->element);
    for (const ClassMeta* d : c->derived)
        subtreeElements(d, out);
}

// The map keeps a view, not a copy, so name must point at text that outlives the map.
void addSlot(SlotMap& map, std::string_view name, const Slot& slot)
{
    if (!name.empty())
        map.emplace(name, slot);   // the first member naming an element keeps it
}

void subtreeClasses(const ClassMeta* c, std::vector<const ClassMeta*>& out)
{
    out.push_back(c);
    for (const ClassMeta* d : c->derived)
        subtreeClasses(d, out);
}

// The class an element of the member always is, when its subtree offers no choice.
const ClassMeta* fixedClassFor(const MemberMeta* m, std::string_view element)
{
    // Null leaves the choice to the reader's xsi:type lookup. That is the result when no class, or
    // more than one, bears the element, or when a bearer has an xsiType; a single plain match is
    // fixed.
    if (!m->itemClass)
        return nullptr;
    std::vector<const ClassMeta*> all;
    subtreeClasses(m->itemClass, all);
    const ClassMeta* found = nullptr;
    int count = 0;
    for (const ClassMeta* c : all) {
        if (element != c->element)
            continue;
        if (!empty(c->xsiType))
            return nullptr;
        found = c;
        ++count;
    }
    return count == 1 ? found : nullptr;
}

void addItemSlots(SlotMap& map, const MemberMeta* m, int order, bool repeatable)
{
    const auto& shared = orvadb::sharedList(m);
    const bool isShared = !shared.empty();
    // For a shared list, place is the member's index in it: where A, B and C share one, C gets 2.
    // An unshared member finds an empty list and is given 0, which means nothing while shared is
    // false.
    const uint16_t place = static_cast<uint16_t>(std::find(shared.begin(), shared.end(), m) - shared.begin());
    auto slot = [&](SlotRole role, const ClassMeta* fixed) {
        Slot s{m, role, order, repeatable, fixed};
        s.shared = isShared;
        s.place = isShared ? place : 0;
        return s;
    };
    if (m->kind == orvadb::MemberKind::List || m->kind == orvadb::MemberKind::Child) {
        SlotRole role = m->kind == orvadb::MemberKind::List ? SlotRole::Item : SlotRole::Child;
        // A member with its own xmlName answers to that name; without one it answers to the
        // element names of the classes its item may be, so a polymorphic list gets a slot per
        // name.
        if (!empty(m->xmlName)) {
            addSlot(map, m->xmlName, slot(role, fixedClassFor(m, m->xmlName)));
        } else if (m->itemClass) {
            std::vector<std::string_view> names;
            subtreeElements(m->itemClass, names);
            for (auto n : names)
                addSlot(map, n, slot(role, fixedClassFor(m, n)));
        }
        return;
    }
    addSlot(map, m->xmlName, slot(SlotRole::OdxLink, nullptr));
    addSlot(map, m->snrefName, slot(SlotRole::SnRef, nullptr));
    addSlot(map, m->snpathrefName, slot(SlotRole::SnPathRef, nullptr));
}

std::unique_ptr<ClassIndex> build(const ClassMeta* cls)
{
    auto idx = std::make_unique<ClassIndex>();
    idx->cls = cls;
    std::map<std::string_view, size_t> groupOfWrapper;
    idx->groupOf.assign(cls->members.size(), 0);
    for (size_t i = 0; i < cls->members.size(); ++i) {
        const MemberMeta* m = cls->members[i];
        int order = static_cast<int>(i);
        // Names the group that the next push_back will create; the branches that join an earlier
        // group overwrite it. For members that add no group, such as attributes, it leads to no
        // group of theirs.
        idx->groupOf[i] = static_cast<uint16_t>(idx->plan.size());
        using K = orvadb::MemberKind;
        using F = orvadb::MemberForm;
        if (m->isScalar()) {
            if (empty(m->xmlName) && m->form != F::Content && m->form != F::Markup)
                continue;   // database-only state
            if (m->form == F::Markup && empty(m->xmlName)) {
                idx->markup = idx->markup ? idx->markup : m;
                continue;
            }
            if (m->form == F::Attr)
                idx->attributes.emplace(m->xmlName, m);
            else if (m->form == F::Content)
                idx->content = idx->content ? idx->content : m;
            else
                addSlot(idx->children, m->xmlName, {m, SlotRole::ScalarElem, order, false});
            if (m->form != F::Attr && m->form != F::Content)
                idx->plan.push_back({"", {m}});
            continue;
        }
        if (m->holdsReferences() && empty(m->xmlName) && empty(m->snrefName) && empty(m->snpathrefName))
            continue;   // database-only link
        bool list = m->kind == K::List || m->kind == K::RefList;
        if (m->kind == K::Ref && !empty(m->xmlName) && !empty(cls->element) &&
            std::string_view(m->xmlName) == cls->element) {
            // The link attributes stand on the object's own element, so this member gets neither a
            // child slot nor a place in the plan.
            idx->selfRefs.push_back(m);
            continue;
        }
        if (m->kind == K::Ref && !empty(m->xmlName)) {
            // may name the element of a derived class standing for itself
            bool self = false;
            std::vector<std::string_view> names;
            subtreeElements(cls, names);
            for (auto n : names)
                self = self || n == m->xmlName;
            if (self)
                idx->selfRefs.push_back(m);
        }
        if (list && !empty(m->wrapperName)) {
            // Members under one wrapper name join the group the first of them opened, and the
            // wrapper's slot carries that first member's order. Their items go into the wrapper's
            // own map, so an item name there cannot collide with a child of the class.
            auto [it, fresh] = groupOfWrapper.emplace(m->wrapperName, idx->plan.size());
            if (fresh) {
                idx->plan.push_back({m->wrapperName, {m}});
                addSlot(idx->children, m->wrapperName, {m, SlotRole::Wrapper, order, false});
            } else {
                idx->plan[it->second].members.push_back(m);
            }
            idx->groupOf[i] = static_cast<uint16_t>(it->second);
            addItemSlots(idx->wrappers[m->wrapperName], m, order, true);
            continue;
        }
        if (const auto& shared = orvadb::sharedList(m); !shared.empty() && shared.front() != m) {
            // one list with the members before it: one place in the plan, one order to read in
            for (size_t j = 0; j < i; ++j) {
                if (cls->members[j] != shared.front())
                    continue;
                // The later member is given order j of the list's first member. A mix such as A,
                // B, A then stays at one order in the reader; with separate orders the second A
                // would look like a step back.
                idx->groupOf[i] = idx->groupOf[j];
                idx->plan[idx->groupOf[j]].members.push_back(m);
                addItemSlots(idx->children, m, static_cast<int>(j), true);
                break;
            }
            continue;
        }
        idx->plan.push_back({"", {m}});
        addItemSlots(idx->children, m, order, list);
    }
    return idx;
}

} // namespace

const ClassIndex& classIndex(const ClassMeta* cls)
{
    static std::mutex lock;
    static std::unordered_map<const ClassMeta*, std::unique_ptr<ClassIndex>> cache;
    // build runs under the lock, so threads asking for one class get one table. It must not call
    // classIndex itself, since the mutex is not recursive. The unique_ptr keeps the returned
    // reference valid when the map grows.
    std::lock_guard<std::mutex> g(lock);
    auto& slot = cache[cls];
    if (!slot)
        slot = build(cls);
    return *slot;
}

std::string_view sharedListOf(std::string_view parent, std::string_view child)
{
    struct Lists {
        std::map<std::pair<std::string, std::string>, std::string, std::less<>> byNames;
        Lists()
        {
            for (const ClassMeta* c : orvadb::allClasses()) {
                if (empty(c->element))
                    continue;
                const ClassIndex& idx = classIndex(c);
                for (const ClassIndex::Group& g : idx.plan) {
                    if (g.members.size() < 2)
                        continue;
                    // Items of a wrapper are keyed by the wrapper's name as parent, the others by
                    // the owner's element. emplace keeps the first class that gives a pair of
                    // names.
                    if (!empty(g.wrapper)) {
                        for (const auto& [name, slot] : idx.wrappers.at(g.wrapper))
                            byNames.emplace(std::pair<std::string, std::string>(g.wrapper, name), g.wrapper);
                        continue;
                    }
                    const std::string list = std::string(c->element) + "/" + g.members.front()->name;
                    for (const auto& [name, slot] : idx.children)
                        if (std::find(g.members.begin(), g.members.end(), slot.member) != g.members.end())
                            byNames.emplace(std::pair<std::string, std::string>(c->element, name), list);
                }
            }
        }
    };
    static const Lists lists;
    auto it = lists.byNames.find(std::pair<std::string, std::string>(parent, child));
    return it == lists.byNames.end() ? std::string_view() : std::string_view(it->second);
}

const MemberMeta* selfReference(const ClassIndex& index, std::string_view element)
{
    for (const MemberMeta* m : index.selfRefs)
        if (element == m->xmlName)
            return m;
    return nullptr;
}

} // namespace odx
