/*
 * Builds path texts from the top of the tree down and remembers each, so that objects below one
 * owner share the work. For an object, the owner's text comes first by recursion, the owner's
 * items are numbered once, and one segment is appended. Results are copied into blocks that stay
 * in place until the object goes, which keeps the returned views valid. Remembered texts are not
 * recomputed, so a changed tree needs a new object.
 */
#include "platform/orvadb/path_texts.h"

#include "platform/orvadb/internal.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace orvadb {

namespace {

// The name of an object in a path: its short name, else its 1-based place in its list.
std::u16string_view pathNameOf(const ODBObject* o, uint32_t index, MString& number) {
    // A short name is returned as a view of the object's own text, a made-up one as a view of
    // number, which the caller has to keep alive as long as it uses the result.
    const ClassMeta* c = o->getClassMeta();
    std::u16string_view sn = c && c->shortName ? textOf(o, c->shortName) : std::u16string_view();
    if (!sn.empty()) return sn;
    number = fromUtf8(std::to_string(index + 1));
    return number;
}

struct NameKey {
    DbObjectClass cls;
    std::u16string_view name;
    bool operator==(const NameKey&) const = default;
};
struct NameKeyHash {
    size_t operator()(const NameKey& k) const { return std::hash<std::u16string_view>()(k.name) ^ k.cls; }
};

}  // namespace

void appendPathSegment(MString& path, const ODBObject* o, uint32_t ordinal, std::u16string_view name) {
    const ClassMeta* c = o->getClassMeta();
    const char* cls = c ? c->name : "?";
    path += u'<';
    // class names are ASCII
    for (const char* p = cls; *p; ++p) path += static_cast<char16_t>(static_cast<unsigned char>(*p));
    if (ordinal > 1) {
        path += u'#';
        for (char d : std::to_string(ordinal)) path += static_cast<char16_t>(d);
    }
    path += u"::";
    path += name;
    path += u'>';
}

void PathTexts::numberChildren(const ODBObject* parent) {
    if (!m_numbered.emplace(parent, true).second) return;
    size_t children = 0;
    for (const MemberMeta* m : parent->getClassMeta()->objectMembers) children += getItemCount(parent, m);
    std::unordered_map<NameKey, uint32_t, NameKeyHash> seen(children);
    std::deque<MString> numbers;   // the names of siblings without a short name
    struct Uncounted {
        const ODBObject* object;
        NameKey key;
        uint32_t index;
    };
    std::vector<Uncounted> uncounted;
    for (const MemberMeta* m : parent->getClassMeta()->objectMembers) {
        const uint32_t n = getItemCount(parent, m);
        for (uint32_t i = 0; i < n; ++i) {
            const ODBObject* s = getItem(parent, m, i);
            if (!s) continue;
            MString number;
            std::u16string_view name = pathNameOf(s, i, number);
            // The key holds a view, so the made-up name moves into the deque, whose elements stay
            // in place as it grows. In a vector they would move and leave the keys dangling.
            if (!number.empty()) name = numbers.emplace_back(std::move(number));
            const NameKey key{s->getClassId(), name};
            // getPath numbers a sibling only in the members whose items may be of its class.
            const ClassMeta* c = s->getClassMeta();
            if (!m->itemClass || !c || !c->isA(m->itemClass)) {
                uncounted.push_back({s, key, i});
                continue;
            }
            // The count goes up before it is used, so ordinals start at 1: two siblings of one
            // class named A get 1 and 2, and the second one's segment shows "#2".
            m_children[s] = Child{++seen[key], i};
        }
    }
    for (const Uncounted& u : uncounted) {
        // Done after the counting, because the ordinal of such an item is one past the number of
        // counted siblings with its key, those later in the lists included.
        auto it = seen.find(u.key);
        m_children[u.object] = Child{(it == seen.end() ? 0 : it->second) + 1, u.index};
    }
}

std::u16string_view PathTexts::keep(std::u16string_view text) {
    constexpr size_t kBlock = 1 << 16;
    // A text that does not fit starts a new block, and the rest of the old one stays unused. A
    // text of more than 65536 characters gets a block of just its own size.
    if (m_used + text.size() > m_capacity) {
        m_capacity = std::max(kBlock, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(m_capacity));
        m_used = 0;
    }
    char16_t* at = m_blocks.back().get() + m_used;
    std::copy(text.begin(), text.end(), at);
    m_used += text.size();
    return {at, text.size()};
}

std::u16string_view PathTexts::of(const ODBObject* o) {
    if (auto it = m_paths.find(o); it != m_paths.end()) return it->second;
    const ODBObject* parent = o->getParent();
    // The top of the tree: getPath names only the database's root there.
    if (!parent) return m_paths.emplace(o, keep(o->getPath())).first->second;
    // An entry of this class adds no segment of its own: it has its owner's path, or an empty one
    // directly below the top.
    if (o->getClassId() == eOmxClass_ClipboardEntry)
        return m_paths.emplace(o, parent->getParent() ? of(parent) : std::u16string_view()).first->second;
    // Has to come before m_scratch is filled, as the recursion builds the owner's text in the same
    // buffer.
    const std::u16string_view above = parent->getParent() ? of(parent) : std::u16string_view();
    numberChildren(parent);
    const Child child = m_children.at(o);
    MString number;
    const std::u16string_view name = pathNameOf(o, child.index, number);
    m_scratch.assign(above);
    appendPathSegment(m_scratch, o, child.ordinal, name);
    return m_paths.emplace(o, keep(m_scratch)).first->second;
}

}  // namespace orvadb
