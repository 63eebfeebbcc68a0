// Canonical comparison of two XML documents, for round-trip checks: whitespace-only text between
// elements and the order of attributes do not count; element order, texts, attributes, comments,
// processing instructions and namespaces do.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace odx {

struct XmlDifference {
    std::string path;      // element path, e.g. /ODX/COMPARAM-SPEC/ADMIN-DATA/DOC-REVISIONS/DOC-REVISION[2]
    std::string expected;
    std::string found;
    std::string text() const;  // "<path>: expected <expected>, found <found>"
};

// The list a child element belongs to in its parent (by local names), empty when it stands in
// a list of its own name: elements of one list keep their order among themselves.
using SiblingList = std::function<std::string_view(std::string_view parent, std::string_view child)>;

// True when equal. Otherwise (or when either side is not well-formed, or the found side uses a
// prefix it does not declare) false with the first difference in document order. With
// `reordered`, siblings of different lists may also stand in another order when everything else
// is equal (texts and comments between them either keep their order or each stays after the
// element it followed); *reordered then says whether any did.
bool compareXmlCanonical(const std::string& expected, const std::string& found, XmlDifference* diff,
                         bool* reordered = nullptr, const SiblingList& lists = {});

} // namespace odx
