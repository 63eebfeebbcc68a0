// Reading and writing of one ODX document (or a PDX index) on the class metadata. Internal to
// the import and export functions.
#pragma once

#include "platform/orvadb/meta.h"
#include "platform/orvadb/types.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace odx {

// Where a foreign entry stood. A plain position is the number of the element's known children
// before it; the top ones (isAside) hold what belongs to no place among the children (the file
// around a document; of a catalog, its package's other files and the order of its members);
// with kInsideWrapper set, the wrapper's ordinal and the number of its items before it; with
// kInText set (and kInsideWrapper not), the byte offset in the element's own text.
constexpr uint32_t kEnvelopePosition = 0xFFFFFFFFu;
constexpr uint32_t kPayloadPosition = 0xFFFFFFFEu;
constexpr uint32_t kMemberOrderPosition = 0xFFFFFFFDu;   // the member names, one a line
constexpr uint32_t kInsideWrapper = 0x80000000u;
constexpr uint32_t kMaxWrapperOrdinal = 0x7FFu;
constexpr uint32_t kMaxWrapperItems = 0xFFFFFu;
constexpr uint32_t kInText = 0x40000000u;
constexpr uint32_t kMaxTextOffset = 0x3FFFFFFFu;
inline bool isAside(uint32_t p) { return p >= kMemberOrderPosition; }
inline bool isInsideWrapper(uint32_t p) { return !isAside(p) && (p & kInsideWrapper); }
inline bool isInText(uint32_t p) { return !(p & kInsideWrapper) && (p & kInText); }
inline uint32_t inTextPosition(size_t offset) { return kInText | static_cast<uint32_t>(offset < kMaxTextOffset ? offset : kMaxTextOffset); }
inline uint32_t textOffsetOf(uint32_t p) { return p & kMaxTextOffset; }
inline uint32_t insidePosition(uint32_t ordinal, uint32_t items)
{
    return kInsideWrapper | ((ordinal < kMaxWrapperOrdinal ? ordinal : kMaxWrapperOrdinal) << 20) |
           (items < kMaxWrapperItems ? items : kMaxWrapperItems);
}
inline uint32_t wrapperOrdinalOf(uint32_t p) { return (p >> 20) & kMaxWrapperOrdinal; }
inline uint32_t wrapperItemsOf(uint32_t p) { return p & kMaxWrapperItems; }

// Lines for the user ("Error: ...", "Warning: ...").
struct Messages {
    std::function<void(const std::string&)> emit;
    int errors = 0;
    int warnings = 0;
    void error(const std::string& line);
    void warning(const std::string& line);
    void info(const std::string& line);
};

struct ReadOptions {
    bool descriptions = true;   // DESC elements
    bool sdgs = true;           // SDGS elements
};

// A reference read from a file, checked once every document of the import is in place.
struct ReadReference {
    ODBReferencePtr ref;
    std::shared_ptr<const std::string> file;
    int line = 0;
};

// A deque: it grows without moving (and so without recounting) the holders it has.
using ReadReferences = std::deque<ReadReference>;

struct ReadDocument {
    std::string file;                      // name used in messages
    std::vector<ODBObjectPtr> containers;  // detached, in document order
    std::string modelVersion;              // as declared ("2.2.0", "2.0.1", ...)
    bool converted201 = false;
    size_t odxIds = 0;                     // elements with an ID, for room in the database's index
};

class DocumentReader {
public:
    // The trees read take their memory from `arena` (one for all documents of an import: each
    // arena starts with a chunk of its own, which a small document would hardly use).
    DocumentReader(ODB* db, Messages& messages, const ReadOptions& options, ReadReferences& refs,
                   orvadb::SlabArena& arena);

    // An ODX document: <ODX> with one or more containers. False (with an error line) when the
    // document is refused; then nothing of it is kept.
    bool readFile(const std::string& path, const std::string& displayName, ReadDocument& out);
    bool readMemory(const std::string& data, const std::string& displayName, ReadDocument& out);
    // A PDX index: the CATALOG element is the root itself.
    bool readCatalogMemory(const std::string& data, const std::string& displayName, ReadDocument& out);

private:
    struct Impl;
    // Runs an opened reader; a refused document leaves no containers and no references behind.
    bool run(Impl& impl, ReadDocument& out, bool catalog);
    ODB* m_db;
    Messages& m_messages;
    ReadOptions m_options;
    ReadReferences& m_refs;
    orvadb::SlabArena& m_arena;
};

// Writes one container (or catalog) as a whole document into `out` (UTF-8). A catalog is written
// with CATALOG as its root, every other container inside <ODX MODEL-VERSION="2.2.0">.
bool writeDocument(ODBObject* container, std::string& out, std::string& error);
// The same with only one diagnostic layer of the container (layer null: all of them).
bool writeDocumentOf(ODBObject* container, const ODBObject* layer, std::string& out, std::string& error);
// The container element alone, without the file around it.
bool writeContainer(ODBObject* container, std::string& out, std::string& error);
// Any element alone, named as its owner's list writes it (POS-RESPONSE, not RESPONSE).
bool writeElement(ODBObject* o, std::string& out, std::string& error);
// Streams the document into a file through a temporary file in the same folder, so that a
// failure leaves the previous file as it was.
bool writeDocumentToFile(ODBObject* container, const ODBObject* layer, const std::string& path, std::string& error);

// Writes to a file through a temporary file in the same folder, so that a failure leaves the
// previous file as it was.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);

// Base64 of PDX payloads.
std::string base64Encode(const std::string& data);
bool base64Decode(const std::string& text, std::string& out);

} // namespace odx
