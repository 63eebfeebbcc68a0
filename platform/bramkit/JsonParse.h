// JSON text to a value with the nesting of arrays and objects bounded. The library bounds
// arrays only, so a document of deeply nested objects would overflow the stack.
#pragma once

#include <picojson.h>

#include <cstddef>
#include <string>

namespace Bramkit {

constexpr std::size_t JsonMaxDepth = 100;

// Parses the first JSON value of text into out; text after it is ignored. Empty on success,
// else one line saying why ("syntax error at line 3 near: ...", "nesting deeper than 100
// levels at line 1 near: ...", "number out of range").
std::string parseJson(picojson::value& out, const std::string& text, std::size_t maxDepth = JsonMaxDepth);

}  // namespace Bramkit
