// ODX and PDX export of an object database.
#pragma once

#include "platform/orvadb/types.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

class ODB;
namespace orvadb {
struct ClassMeta;
struct MemberMeta;
}

using OdxExportCallback = long (*)(const char16_t* message, long total, long current);

// One file of an export job.
struct ExportFileEntry {
    MString objectId;   // decimal object id, filled by the PDX export
    MString fileName;   // name without folder
    MString filePath;   // full path; empty: the export folder and the file name
    ODBObjectPtr object;   // the container (or a diagnostic layer: its container with that layer only)

    explicit ExportFileEntry(ODBObject* container = nullptr, std::u16string_view path = {});
};

// An export job.
struct ExportData {
    std::vector<ExportFileEntry> entries;
    std::vector<MString> texts1;   // left empty by the program; unused
    std::vector<MString> texts2;   // left empty by the program; unused
    MString exportFolder;
    MString pdxFilePath;
    OdxExportCallback progress = nullptr;
    MString catalogName;
    bool quiet = false;
    // the files the documents name (code files, flash data) go beside them; off where a package
    // writes them already where its catalog lists them
    bool withReferencedFiles = true;
};

// Writes every entry of the job into its file (UTF-8, MODEL-VERSION "2.2.0"), one container per
// file. An entry without a path is written into the export folder under its file name, or under
// the container's ODX file name, or under its short name and the kind's extension. True when
// every file was written; a file that cannot be written is reported and left as it was.
bool startODXExport(ODB* db, ExportData& data, OdxExportCallback callback);

// The database root's export: with a catalog name, writes the catalog's "index.xml", its ODX files
// and its other files into the export folder and lists the ODX files as entries (object id and
// file name); without one, the same as startODXExport. 0 on success; 3 when the catalog is
// missing; 4 when a file could not be written; 5 without a database.
long exportDatabaseData(ODB* db, ExportData& data);

// Writes the catalog's package (zip with "index.xml" and its members) to pdxPath. True when written.
bool writePDXPackage(ODB* db, const MString& catalogName, const MString& pdxPath, OdxExportCallback callback);

// The names of the catalog's package members in the order a package of it holds them: that of
// the package the catalog came from (its folder entries, "name/", among them), else "index.xml"
// first and its files in catalog order.
// Empty when the catalog is missing.
std::vector<MString> getPDXMemberOrder(ODB* db, const MString& catalogName);
// The comment of the package the catalog came from, as it was stored; empty when it had none.
std::string getPDXArchiveComment(ODB* db, const MString& catalogName);

// The SHORT-NAME of the CATALOG in a package's "index.xml"; empty for an empty path, a missing or
// unreadable package, or an index without a name.
MString getPDXCatalogShortName(const char16_t* pdxPath);

// The member by which an element of class c names a file that goes beside its ODX document: the
// CODE-FILE of a PROG-CODE or LIBRARY, the text of a DATAFILE; null for other classes.
const orvadb::MemberMeta* auxiliaryFileMember(const orvadb::ClassMeta* c);
// The file that must go with the element's document: the one it names by that member, unless it
// is a late-bound data file (read only when its data is used); empty when none.
std::string neededFile(const ODBObject* o);
// The names of those files that the database holds: the members a package brought along (kept
// with its catalog) and the catalogs' external files that are there to be read.
std::set<std::string> heldAuxiliaryFiles(ODB* db);

// A fault of a catalog's package, which a strict reader refuses: a FILE that names no document or
// file the database holds, or a document or file that a document of the package needs and the
// package lacks (a document it refers to, a file it names).
struct PackageFault {
    ODBObject* at = nullptr;   // the FILE, or the catalog
    ODBObject* by = nullptr;   // the element that needs what the package lacks; null for a FILE's fault
    std::string text;          // what is missing: "document \"CPS\" (file ...) in catalog ..."
};
// Each fault of the catalog's package, in catalog and document order; each lack once per document.
std::vector<PackageFault> catalogPackageFaults(ODB* db, ODBObject* catalog);
// The ODX documents that a catalog of the database holds.
std::set<const ODBObject*> documentsOfCatalogs(ODB* db);

// File extension of a container kind (".odx-d", ...), empty for other classes.
const char* odxExtensionOf(DbObjectClass cls);
