// What the wizards do with a database, apart from their dialogs.
#pragma once

#include "platform/orvadb/types.h"

#include <vector>

class ODB;

namespace malvotte {

// The audiences an export can be filtered by: the five standard ones, then the short names of the
// database's additional audiences, each once, in the order found.
std::vector<MString> audiencesOf(ODB* db);
// Whether an element whose AUDIENCE is `audience` is meant for at least one chosen audience. An
// element without AUDIENCE (null) is meant for all.
bool isForAnyAudience(ODBObject* audience, const std::vector<MString>& chosen);
// Writes every container of db into folder, without the elements meant for none of the chosen
// audiences; db is left unchanged. 0 on success, 3 when a file was not written.
unsigned exportByAudience(ODB* db, const std::vector<MString>& chosen, const MString& folder);

// "<folder>/<title>.jyr" of a database file path.
MString runtimeDatabasePath(const MString& databasePath);
// A complete copy of db at target, written in one go. 0 on success, 3 when not written.
unsigned writeRuntimeDatabase(ODB* db, const MString& target);

// The database open in this program at path, else the file opened read-only (then owned: the
// caller releases it); null when neither.
ODB* databaseAt(const MString& path, bool& owned);

}  // namespace malvotte
