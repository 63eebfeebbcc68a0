// How a .qyd file numbers the members of the enumerations, and the conversion of stored values
// to the model's numbering. Internal to the persistence.
#pragma once

#include "platform/orvadb/meta.h"

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace orvadb {

class EnumNumbering {
public:
    // One stored member: its value in the file and its ODX text.
    void add(std::string_view enumeration, int32_t stored, std::string_view text);
    // True when every stored value is the model's value of the same text: nothing to convert.
    bool identical() const { return m_identical; }
    // The model's value of a stored value of e. A value the file does not know stays as it is
    // (values of texts that were never members); a text the model no longer has gives false and
    // the text, to keep as the member's lexical form.
    bool convert(const EnumMeta* e, int32_t stored, int32_t& value, std::string& text) const;

private:
    struct Member {
        int32_t value;        // the model's value, when known
        bool known;
        std::string text;
    };
    std::unordered_map<const EnumMeta*, std::unordered_map<int32_t, Member>> m_byEnum;
    bool m_identical = true;
};

// Writes the model's numbering into the file (its own table, created when missing).
bool writeEnumNumbering(sqlite3* db);
// Reads the file's numbering; a file without the table was written with the numbering that came
// before, and gets that. False when the table cannot be read.
bool readEnumNumbering(sqlite3* db, EnumNumbering& out);

}  // namespace orvadb
