// The import run shared by the ODX and the PDX import.
#pragma once

#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_import.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace odx {

const orvadb::MemberMeta* fileNameMember(const orvadb::ClassMeta* cls);

// (file name, MIME type) of every FILE of a PDX index, in order.
std::vector<std::pair<std::string, std::string>> catalogFileList(const std::string& indexXml);
// Whether the import reads a package member as an ODX document: by its extension in any case
// (".odx", ".odx-d", ...) or by the MIME type its index gives.
bool isOdxMember(const std::string& name, const std::string& mime);
// The SHORT-NAME of the CATALOG of a PDX index, empty when none.
std::string catalogShortName(const std::string& indexXml);

// Reads all documents of one import detached, then puts them into the database in one go; on
// any error nothing is put in.
class ImportRun {
public:
    ImportRun(ODB* db, OdxProgressCallback callback, const ReadOptions& options);
    ~ImportRun();

    bool usable();
    bool readFile(const std::string& path, const std::string& display);
    bool readMemory(const std::string& data, const std::string& display);
    bool readCatalog(const std::string& data, const std::string& display);
    void setFileName(ODBObject* container, const std::string& name);
    void failRead() { ++m_messages.errors; }
    void warn(const std::string& line) { m_messages.warning(line); }
    int warnings() const { return m_messages.warnings; }

    size_t documentCount() const { return m_docs.size(); }
    ReadDocument& document(size_t i) { return m_docs[i]; }
    ODBObject* catalog() const { return m_catalog.get(); }

    void say(const std::string& line);
    void progress(long total, long current);
    // Checks, puts everything in, reports unresolved references and commits; false (database
    // unchanged) when anything failed.
    bool finish();

private:
    // Converts in the model what the reader could not convert of the 2.0.1 documents.
    void convert201();
    void listInCatalog(const ReadDocument& from, const std::vector<ODBObject*>& specs);
    bool attach();
    void reportUnresolved();

    ODB* m_db;
    OdxProgressCallback m_callback;
    ReadOptions m_options;
    Messages m_messages;
    ReadReferences m_refs;
    // The memory of every document read: a chunk is shared by the documents of one import.
    std::unique_ptr<orvadb::SlabArena> m_arena;
    std::vector<ReadDocument> m_docs;
    ODBObjectPtr m_catalog;
};

} // namespace odx
