// ODX and PDX import into an object database.
#pragma once

#include "platform/orvadb/types.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class ODB;

// A non-null message is a line for the user; a null message reports progress as current of total.
using OdxProgressCallback = long (*)(const char16_t* message, long total, long current);

// Settings and working state of one import run; created on the caller's stack per run.
class ImportSettings {
public:
    ImportSettings();
    explicit ImportSettings(OdxProgressCallback progress);
    ~ImportSettings();
    ImportSettings(const ImportSettings&) = delete;
    ImportSettings& operator=(const ImportSettings&) = delete;

    // The run's eight flags, in this order. The fourth says whether DESC elements are imported,
    // the fifth whether SDGS are; the others are kept for the caller.
    void setImportProperties(bool p1, bool p2, bool p3, bool descriptions, bool sdgs, bool p6, bool p7, bool p8);
    // 1-based position as in setImportProperties.
    bool getImportProperty(int position) const;
    bool importDescriptions() const { return getImportProperty(4); }
    bool importSdgs() const { return getImportProperty(5); }

    OdxProgressCallback getProgressCallback() const { return m_progress; }

    // The access keys registered for key, as a copy taken under the lock (a set that other
    // threads still extend is never handed out). A key never registered is entered empty.
    std::set<MString> getAccessKeys(const MString& key) const;
    void registerAccessKey(const MString& key, const MString& accessKey) const;

private:
    bool m_properties[8] = {};
    OdxProgressCallback m_progress = nullptr;
    mutable std::mutex m_accessLock;
    mutable std::map<MString, std::set<MString>> m_accessKeys;
};

// Imports ODX files (".odx", ".odx-d", ".odx-c", ".odx-cs", ".odx-v", ".odx-f", ".odx-m",
// ".odx-fd", ".odx-e") as one set: ODXLINKs resolve across all of them. Relative paths are taken
// from basePath when it is given. Messages go to the callback and to the database's event sink
// (kind 6). False when the import failed; then the database is as it was before the call.
// Documents of ODX 2.0.1 are converted to 2.2.0 as they are read, with a line for each kind of
// change ("Info: ..." for renames, "Warning: ..." where a value had to be chosen).
bool importODXToDatabase(ODB* db, const std::vector<MString>& files, const char16_t* basePath,
                         ImportSettings& settings, OdxProgressCallback callback, bool reserved = false);

// Result of a PDX import: 0 imported, 1 imported with warnings, 2 failed (nothing imported).
enum PdxImportResult : long { kPdxImported = 0, kPdxImportedWithWarnings = 1, kPdxImportFailed = 2 };

// The database root's PDX import: the catalog of "index.xml", every ODX member, and the other
// members kept as files of the catalog.
long importPDXToDatabase(ODB* db, const char16_t* pdxPath, OdxProgressCallback callback,
                         const ImportSettings* settings = nullptr);

// Converts a database of ODX 2.0.1 (legacy flag set, or ODX version text "2.0.x") to 2.2.0 (the
// migration of the open road): the comparams get the CPUSAGE 2.0.1 did not have, protocols that
// name a comparam document of 2.0.1 get a COMPARAM-SPEC over it; then the legacy flag is cleared,
// the ODX version text becomes "2.2.0" and the change is committed as one step. Messages go to
// the event sink (kind 6). A database at 2.2.0 (or without a version text) is left alone: false.
// The import converts 2.0.1 documents itself while reading them, so it leaves the root alone.
bool convertDatabaseToOdx220(ODB* db);
