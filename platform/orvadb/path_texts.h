// The path texts of many objects of one tree, each equal to ODBObject::getPath's. getPath looks
// at every sibling before the object to number siblings of one class and name; this numbers the
// children of a parent once, so that asking for the objects of a large list stays linear.
#pragma once

#include "platform/orvadb/classes.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvadb {

class PathTexts {
public:
    // Valid while the tree it was asked about does not change; the caller keeps other threads
    // from changing it (the database's lock) for as long as it asks. The text stays in place
    // for the life of this object.
    std::u16string_view of(const ODBObject* o);

private:
    struct Child {
        uint32_t ordinal;   // among the siblings of its class and path name, from 1
        uint32_t index;     // in its list
    };
    void numberChildren(const ODBObject* parent);
    std::u16string_view keep(std::u16string_view text);

    std::unordered_map<const ODBObject*, std::u16string_view> m_paths;
    std::unordered_map<const ODBObject*, Child> m_children;
    std::unordered_map<const ODBObject*, bool> m_numbered;
    // The texts, in large blocks: one allocation per text would cost more than the text.
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    size_t m_used = 0, m_capacity = 0;
    MString m_scratch;
};

// "<Class::name>", "<Class#2::name>" for the second sibling of that class and name: one level
// of a path text.
void appendPathSegment(MString& path, const ODBObject* o, uint32_t ordinal, std::u16string_view name);

}  // namespace orvadb
