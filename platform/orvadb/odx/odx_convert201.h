// What ODX 2.0.1 content needs beyond the renames the reader does while streaming: the changes
// that need the whole model (a new COMPARAM-SPEC for the protocols) or a value 2.0.1 never had
// (the comparams' CPUSAGE). Used by the import on documents it read as 2.0.1 and by the migration
// of a whole database.
#pragma once

#include "platform/orvadb/odx/odx_document.h"

#include <map>
#include <string>
#include <vector>

namespace odx {

class Odx201Converter {
public:
    // candidates: the documents a protocol's COMPARAM-SPEC-REF may name, attached or not (of them
    // the comparam specs and subsets count); the converter adds the specs it builds.
    Odx201Converter(ODB* db, Messages& messages, std::vector<ODBObject*> candidates);

    // Converts the objects below the containers of one document; file names it in messages.
    void convert(const std::vector<ODBObject*>& containers, const std::string& file);

    // The COMPARAM-SPECs built by convert, detached, for the caller to put in; and the
    // reference holders they hold.
    std::vector<ODBObjectPtr> takeNewDocuments() { return std::move(m_newDocuments); }
    const std::vector<ODBReferencePtr>& newReferences() const { return m_newReferences; }
    // The specs built here or before that the last convert pointed protocols at.
    const std::vector<ODBObject*>& specsUsed() const { return m_specsUsed; }
    bool changed() const { return m_changed; }

private:
    ODBObject* findDocument(const MString& id, const MString& shortName) const;
    ODBObject* specFor(const MString& subsetId, const MString& subsetName, const std::string& file);
    void convertProtocol(ODBObject* protocol, const std::string& file);

    ODB* m_db;
    Messages& m_messages;
    std::vector<ODBObject*> m_candidates;
    std::vector<ODBObjectPtr> m_newDocuments;
    std::vector<ODBReferencePtr> m_newReferences;
    std::vector<ODBObject*> m_specsUsed;
    bool m_changed = false;
};

} // namespace odx
