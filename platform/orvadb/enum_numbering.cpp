// Enumeration numbering of .qyd files: the model's numbering is stored with every file, so that a
// file keeps its enumeration members when the numbering changes.
#include "platform/orvadb/enum_numbering.h"

#include <sqlite3.h>

#include <sstream>

namespace orvadb {
namespace {

// Files written before the numbering was stored: every value enumeration numbered from 0 in
// this order (the xsi:type kinds were never stored as values).
struct LegacyEnum {
    // Handed to enumByName as it stands, so it has to be spelled as the model names the
    // enumeration; a name the model doesn't know makes add skip all its members.
    const char* name;
    const char* texts;   // separated by blanks, value = position
};
// The position of a word is its stored value: in Radix, HEX is 0, DEC 1, BIN 2 and OCT 3.
// Inserting, removing or reordering a word would shift the meaning of every later value in files
// without the table.
const LegacyEnum kLegacyNumbering[] = {
    {"DataType", "A_INT32 A_UINT32 A_FLOAT32 A_FLOAT64 A_ASCIISTRING A_UTF8STRING A_UNICODE2STRING A_BYTEFIELD"},
    {"PhysicalDataType", "A_INT32 A_UINT32 A_FLOAT32 A_FLOAT64 A_UNICODE2STRING A_BYTEFIELD"},
    {"Encoding", "BCD-P BCD-UP 1C 2C SM UTF-8 UCS-2 ISO-8859-1 ISO-8859-2 WINDOWS-1252 NONE"},
    {"Termination", "END-OF-PDU ZERO HEX-FF"},
    {"Radix", "HEX DEC BIN OCT"},
    {"IntervalType", "OPEN CLOSED INFINITE"},
    {"ValidType", "VALID NOT-VALID NOT-DEFINED NOT-AVAILABLE"},
    {"CompuCategory", "IDENTICAL LINEAR SCALE-LINEAR TEXTTABLE COMPUCODE TAB-INTP RAT-FUNC SCALE-RAT-FUNC"},
    {"UnitGroupCategory", "COUNTRY EQUIV-UNITS"},
    {"DiagClassType", "STARTCOMM STOPCOMM VARIANTIDENTIFICATION READ-DYN-DEFMESSAGE DYN-DEF-MESSAGE CLEAR-DYN-DEF-MESSAGE"},
    {"Addressing", "FUNCTIONAL PHYSICAL FUNCTIONAL-OR-PHYSICAL"},
    {"TransMode", "SEND-ONLY RECEIVE-ONLY SEND-AND-RECEIVE SEND-OR-RECEIVE"},
    {"StandardisationLevel", "STANDARD OEM-SPECIFIC OPTIONAL OEM-OPTIONAL"},
    {"Usage", "ECU-SOFTWARE ECU-COMM APPLICATION TESTER"},
    {"RowFragment", "KEY STRUCT"},
    {"CommRelationValueType", "CURRENT STORED STATIC SUBSTITUTED"},
    {"IdentValueType", "A_UINT32 A_BYTEFIELD A_ASCIISTRING"},
    {"EncryptCompressMethodType", "A_UINT32 A_BYTEFIELD"},
    {"SessionSubElemType", "A_UINT32 A_BYTEFIELD A_ASCIISTRING"},
    {"DataformatSelection", "INTEL-HEX MOTOROLA-S BINARY USER-DEFINED"},
    {"Direction", "DOWNLOAD UPLOAD"},
    {"PinType", "HI LOW K L TX RX PLUS MINUS SINGLE"},
    {"UpdStatus", "UNCHANGED ADDED DELETED REPLACED CHANGED"},
};

// The result tells whether the query ran, has whether the table is there. readEnumNumbering needs
// both, since a failed query must not be taken for a file of the older kind.
bool hasTable(sqlite3* db, const char* name, bool& has) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st,
                           nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    bool ok = sqlite3_step(st) == SQLITE_ROW;
    has = ok && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

// Members are matched by text, not by number. If the file stores 2 for BIN and the model has BIN
// as 5, the entry under 2 gets 5 and the numbering is no longer identical.
void EnumNumbering::add(std::string_view enumeration, int32_t stored, std::string_view text) {
    const EnumMeta* e = enumByName(enumeration);
    if (!e) return;   // no member of the model uses it
    const EnumValueMeta* v = e->byText(text);
    // For a text the model lacks, value merely repeats the stored number; known is false, and
    // convert then goes by the text.
    Member m{v ? v->value : stored, v != nullptr, std::string(text)};
    if (!v || v->value != stored) m_identical = false;
    m_byEnum[e][stored] = std::move(m);
}

// value is preset to the stored number, so the two early returns leave it unconverted. text is
// written only when the result is false.
bool EnumNumbering::convert(const EnumMeta* e, int32_t stored, int32_t& value, std::string& text) const {
    value = stored;
    auto en = m_byEnum.find(e);
    if (en == m_byEnum.end()) return true;
    auto m = en->second.find(stored);
    if (m == en->second.end()) return true;
    if (!m->second.known) {
        text = m->second.text;
        return false;
    }
    value = m->second.value;
    return true;
}

// The table is emptied and refilled as a whole, so no member of an earlier numbering stays behind.
// No transaction is begun here: delete and inserts form one unit only inside a transaction of the
// caller.
bool writeEnumNumbering(sqlite3* db) {
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS enums(enumeration TEXT NOT NULL, value INTEGER NOT NULL,"
                     " text TEXT NOT NULL, PRIMARY KEY(enumeration, value)); DELETE FROM enums;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO enums(enumeration, value, text) VALUES(?, ?, ?)", -1, &st, nullptr) !=
        SQLITE_OK)
        return false;
    bool ok = true;
    for (const EnumMeta* e : allEnums()) {
        for (const EnumValueMeta& v : e->values) {
            sqlite3_bind_text(st, 1, e->name, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, v.value);
            sqlite3_bind_text(st, 3, v.text, -1, SQLITE_STATIC);
            // After the first failed insert the short circuit runs no further ones; the loop then
            // only binds and resets.
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            // SQLite refuses new bindings on a statement that was stepped and not reset, so this
            // must come before the next round.
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    return ok;
}

bool readEnumNumbering(sqlite3* db, EnumNumbering& out) {
    bool has = false;
    if (!hasTable(db, "enums", has)) return false;
    if (!has) {
        for (const LegacyEnum& l : kLegacyNumbering) {
            std::istringstream texts(l.texts);
            std::string t;
            for (int32_t value = 0; texts >> t; ++value) out.add(l.name, value, t);
        }
        return true;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT enumeration, value, text FROM enums", -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    // rc outlives the loop to tell the end of the rows from a read error. After an error out still
    // holds the members added so far.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        const unsigned char* text = sqlite3_column_text(st, 2);
        if (name && text)
            out.add(reinterpret_cast<const char*>(name), sqlite3_column_int(st, 1), reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

}  // namespace orvadb
