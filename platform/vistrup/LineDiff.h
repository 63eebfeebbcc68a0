// A line diff of two texts (Myers' O(ND) algorithm in linear space) and its unified form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vistrup {

// The lines of a text, without their line ends; a last line without one counts.
std::vector<std::string_view> splitLines(std::string_view text);

enum class EditKind { Equal, Delete, Insert };

// One line of the edit script: Equal and Delete name a line of the left side, Equal and Insert
// one of the right side (the other index is where the script stands on that side).
struct Edit {
    EditKind kind;
    size_t left;
    size_t right;
};

// The script that turns left into right, in order. Minimal unless the two are so different that
// a minimal script would cost too much time: then it stays correct but may be longer.
std::vector<Edit> diffLines(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right);

// The unified diff ("--- leftName", "+++ rightName", "@@ -a,b +c,d @@" hunks with `context`
// lines around each change); empty when the two are equal.
std::string unifiedDiff(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right,
                        const std::string& leftName, const std::string& rightName, size_t context = 3);

}  // namespace vistrup
