// Canonical comparison of two XML documents, for round-trip checks: whitespace-only text between
// elements and the order of attributes do not count; element order, texts, attributes, comments,
// processing instructions and namespaces do.
#pragma once

#include <string>

namespace odx {

struct XmlDifference {
    std::string path;      // element path, e.g. /ODX/COMPARAM-SPEC/ADMIN-DATA/DOC-REVISIONS/DOC-REVISION[2]
    std::string expected;
    std::string found;
    std::string text() const;  // "<path>: expected <expected>, found <found>"
};

// True when equal. Otherwise (or when either side is not well-formed) false with the first
// difference in document order. With `reordered`, siblings of different names may also stand in
// another order when everything else is equal (texts and comments between them either keep their
// order or each stays after the element it followed); *reordered then says whether any did.
bool compareXmlCanonical(const std::string& expected, const std::string& found, XmlDifference* diff,
                         bool* reordered = nullptr);

} // namespace odx
