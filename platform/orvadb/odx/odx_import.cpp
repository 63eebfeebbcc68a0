/*
 * Turns ODX files or one PDX package into documents held outside the database root and then adds
 * them to it together. An entry function sets the read options and makes an ImportRun, which must
 * pass usable() before anything is read. Each read goes through a DocumentReader and adds to the
 * run's shared lists of documents and references. finish() comes last: it converts 2.0.1
 * documents, attaches the set, reports open references and commits, or drops what was read. The
 * database conversion at the end uses the same converter on objects that already stand under the
 * root.
 */
#include "platform/orvadb/odx/odx_import.h"

#include "platform/orvadb/internal.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_convert201.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_internal.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace odx;

// ---- ImportSettings

ImportSettings::ImportSettings() = default;
ImportSettings::ImportSettings(OdxProgressCallback progress) : m_progress(progress) {}
ImportSettings::~ImportSettings() = default;

void ImportSettings::setImportProperties(bool p1, bool p2, bool p3, bool descriptions, bool sdgs, bool p6, bool p7, bool p8)
{
    bool v[8] = {p1, p2, p3, descriptions, sdgs, p6, p7, p8};
    for (int i = 0; i < 8; ++i)
        m_properties[i] = v[i];
}

bool ImportSettings::getImportProperty(int position) const
{
    // Positions count from 1, so position 4 reads index 3. The range test comes first and keeps 0,
    // 9 or a negative position from reaching the array; they give false.
    return position >= 1 && position <= 8 && m_properties[position - 1];
}

std::set<MString> ImportSettings::getAccessKeys(const MString& key) const
{
    // The lock is needed even for this read, because operator[] inserts an empty set when the key
    // is unknown and so may change the map. The returned copy is made before the guard lets go.
    std::lock_guard<std::mutex> g(m_accessLock);
    return m_accessKeys[key];
}

void ImportSettings::registerAccessKey(const MString& key, const MString& accessKey) const
{
    std::lock_guard<std::mutex> g(m_accessLock);
    m_accessKeys[key].insert(accessKey);
}

namespace odx {

namespace {

// Finds the list of the root that takes objects of cls: the first list member whose item class is
// cls or a base of it. The order of the members decides when several would fit. Null means that
// the root has no list for this class, which attach() reports as an error.
const orvadb::MemberMeta* rootListFor(const orvadb::ClassMeta* rootCls, const orvadb::ClassMeta* cls)
{
    for (const orvadb::MemberMeta* m : rootCls->members)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && cls->isA(m->itemClass))
            return m;
    return nullptr;
}

std::string kindName(const orvadb::ClassMeta* cls) { return *cls->element ? cls->element : cls->name; }

// A class as ODX calls it: its element (with its xsi:type), or for an abstract base its name in
// the same spelling (DopBase: DOP-BASE).
std::string odxClassName(const orvadb::ClassMeta* cls)
{
    if (*cls->element)
        return *cls->xsiType ? std::string(cls->element) + " of xsi:type " + cls->xsiType : std::string(cls->element);
    std::string out;
    for (const char* c = cls->name; *c; ++c) {
        // A hyphen goes before each capital except at the start, so a run of capitals is split
        // letter by letter: "ABc" gives "A-BC". The casts are needed because the cctype functions
        // are undefined for negative char values.
        if (std::isupper(static_cast<unsigned char>(*c)) && !out.empty())
            out += '-';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return out;
}

} // namespace

// The member that holds a file name is spelled differently from class to class, so the spellings
// are tried in turn and the first one of kind Text wins. Null means the class keeps no file name,
// and callers have to test for it.
const orvadb::MemberMeta* fileNameMember(const orvadb::ClassMeta* cls)
{
    for (const char* n : {"FileName", "OdxFileName", "ODXFileName"})
        if (const orvadb::MemberMeta* m = cls->member(n))
            if (m->kind == orvadb::MemberKind::Text)
                return m;
    return nullptr;
}

ImportRun::ImportRun(ODB* db, OdxProgressCallback callback, const ReadOptions& options)
    : m_db(db), m_callback(callback), m_options(options), m_arena(std::make_unique<orvadb::SlabArena>())
{
    // Readers and the converter get m_messages by reference, so their lines come out through
    // say(). The lambda holds this, so the run has to stay at its address for as long as messages
    // can be emitted.
    m_messages.emit = [this](const std::string& line) { say(line); };
}

ImportRun::~ImportRun() = default;

// Passes a line on without counting it as an error or a warning. Code that reports an error this
// way must therefore also make the run fail, by failRead() or by its own return value. With
// neither a callback nor a database the line is dropped.
void ImportRun::say(const std::string& line)
{
    // One road per message: the caller's callback, else the database's message sink.
    MString text = orvadb::fromUtf8(line);
    if (m_callback)
        m_callback(text.c_str(), 0, 0);
    else if (m_db)
        m_db->postMessage(6, text);
}

void ImportRun::progress(long total, long current)
{
    if (m_callback)
        m_callback(nullptr, total, current);
}

// Checks what the later steps take for granted, and has to be called before the first read. The
// null test comes first because the next one calls into the database. Class 2 is the root class
// whose lists attach() fills.
bool ImportRun::usable()
{
    if (!m_db) {
        say("Error: no database to import into");
        return false;
    }
    if (m_db->isReadOnly()) {
        say("Error: the database is read-only; nothing was imported");
        return false;
    }
    if (!orvadb::classMeta(2)) {
        say("Error: the object model has no database root");
        return false;
    }
    return true;
}

// The reader lives for one document, but the references and the arena belong to the run, so
// references of all files end up in one list. When reading fails, m_docs stays as it was; callers
// compare documentCount() before and after to find what a read added.
bool ImportRun::readFile(const std::string& path, const std::string& display)
{
    DocumentReader reader(m_db, m_messages, m_options, m_refs, *m_arena);
    ReadDocument doc;
    if (!reader.readFile(path, display, doc))
        return false;
    m_docs.push_back(std::move(doc));
    return true;
}

bool ImportRun::readMemory(const std::string& data, const std::string& display)
{
    DocumentReader reader(m_db, m_messages, m_options, m_refs, *m_arena);
    ReadDocument doc;
    if (!reader.readMemory(data, display, doc))
        return false;
    m_docs.push_back(std::move(doc));
    return true;
}

bool ImportRun::readCatalog(const std::string& data, const std::string& display)
{
    DocumentReader reader(m_db, m_messages, m_options, m_refs, *m_arena);
    ReadDocument doc;
    if (!reader.readCatalogMemory(data, display, doc))
        return false;
    // The catalog is held twice: here for direct access, and in m_docs so that attach() places it
    // like other documents. It must be taken before the move, which empties doc, and it relies on
    // a successful read leaving at least one container.
    m_catalog = doc.containers.front();
    m_docs.push_back(std::move(doc));
    return true;
}

// Does nothing for a container whose class has no file name member.
void ImportRun::setFileName(ODBObject* container, const std::string& name)
{
    if (const orvadb::MemberMeta* m = fileNameMember(container->getClassMeta()))
        orvadb::setTextUtf8(container, m, name);
}

namespace {

// Equal documents give equal text through the one writer; the envelope (comments and attributes
// of the file around the document) does not count.
bool sameContent(ODBObject* a, ODBObject* b)
{
    // If either object cannot be written, the two count as different. attach() then reports a
    // conflict and does not quietly drop one of them.
    std::string x, y, error;
    return writeContainer(a, x, error) && writeContainer(b, y, error) && x == y;
}

} // namespace

// Works in two passes. The first only checks and collects, and goes on after a conflict so that
// one run reports them all. The second inserts, and starts only if the whole set passed, so a
// conflict in the last document leaves the root untouched.
bool ImportRun::attach()
{
    const orvadb::ClassMeta* rootCls = orvadb::classMeta(2);
    OmxKelmotDbPtr root = m_db->getRoot();
    ODBObject* rootObj = root.object();
    if (!rootObj) {
        say("Error: the database has no root");
        return false;
    }
    // A document is known by its kind and short name; it may stand only once.
    struct Placed {
        // Borrowed pointers: the objects and documents are owned by m_docs, which must not change
        // while entries of this kind are in use.
        const orvadb::MemberMeta* list;
        ODBObject* obj;
        const ReadDocument* doc;
    };
    std::vector<Placed> placed;
    bool ok = true;
    for (const ReadDocument& d : m_docs) {
        for (const ODBObjectPtr& c : d.containers) {
            const orvadb::MemberMeta* list = rootListFor(rootCls, c->getClassMeta());
            if (!list) {
                say("Error: " + d.file + ": <" + kindName(c->getClassMeta()) + "> has no place in the database");
                ok = false;
                continue;
            }
            MString name = c->getShortName();
            std::string what = "the " + kindName(c->getClassMeta()) + " \"" + orvadb::toUtf8(name) + "\"";
            // the same document again (a shared comparam subset of two templates, a package
            // imported twice) is no conflict: the copy that is there already stays
            const Placed* twin = nullptr;
            // Documents are compared by list and short name, so equal names in different lists do
            // not clash. At most one entry can match, because a repeated document is never added
            // to placed.
            for (const Placed& p : placed)
                if (p.list == list && p.obj->getShortName() == name)
                    twin = &p;
            if (twin) {
                if (sameContent(twin->obj, c.get())) {
                    m_messages.warning("Warning: " + d.file + ": " + what + " is also in " + twin->doc->file +
                                       " with the same content; it is imported once");
                } else {
                    say("Error: " + d.file + ": " + what + " is also in " + twin->doc->file +
                        " with other content; a document may be imported only once");
                    ok = false;
                }
                continue;
            }
            if (ODBObject* there = orvadb::findItem(rootObj, list, name)) {
                if (sameContent(there, c.get())) {
                    m_messages.warning("Warning: " + d.file + ": " + what +
                                       " is already in the database with the same content; it is kept as it is");
                } else {
                    say("Error: " + d.file + ": " + what + " is already in the database with other content");
                    ok = false;
                }
                continue;
            }
            // Only documents that are new to both this run and the database get here, so the
            // second pass has no duplicates to deal with.
            placed.push_back({list, c.get(), &d});
        }
    }
    if (!ok)
        return false;
    // with the id index built first, attaching fills it in its own walk; the check of the
    // references then needs no second walk over the whole database
    if (!m_refs.empty()) {
        // odxIds counts a whole document, while placed has one entry per container. Entries of one
        // document stand side by side, so comparing with the previous entry counts each document
        // once: entries A, A, B with 10 ids in A and 5 in B give 15.
        size_t ids = 0;
        for (size_t i = 0; i < placed.size(); ++i)
            if (i == 0 || placed[i].doc != placed[i - 1].doc)
                ids += placed[i].doc->odxIds;
        orvadb::reserveOdxIds(m_db, ids);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        // When entry i is refused, entries 0 to i-1 are already under the root and are removed
        // again. Nothing has been committed at this point, since finish() commits only after
        // attach() returns true.
        if (!orvadb::insertObject(rootObj, placed[i].list, placed[i].obj)) {
            say("Error: " + placed[i].doc->file + ": the database refused the document");
            // take back what went in before
            for (size_t j = 0; j < i; ++j)
                orvadb::removeObject(placed[j].obj);
            return false;
        }
    }
    return true;
}

// Must run after attach(), because it looks up link targets in the database and those of this run
// have to be there. An open reference is a warning and does not fail the import.
void ImportRun::reportUnresolved()
{
    // a document that points at many absent ones would otherwise bury every other message
    const size_t kMaxReported = 100;
    size_t unresolved = 0;
    for (const ReadReference& r : m_refs) {
        if (!r.ref || r.ref->getState() != ODBReference::Unresolved)
            continue;
        // Counting goes on past the limit so that the closing line can give the rest: with 130
        // open references, 100 are reported one by one and the last line speaks of 30 more.
        if (++unresolved > kMaxReported)
            continue;
        const auto& d = r.ref->data();
        std::string what = d.kind == ODBReference::OdxLink ? "ODXLINK \"" + orvadb::toUtf8(r.ref->getTargetText()) + "\""
                           : d.kind == ODBReference::SnRef ? "SNREF \"" + orvadb::toUtf8(d.snRef) + "\""
                                                           : "SNPATHREF \"" + orvadb::toUtf8(d.snPathRef) + "\"";
        // a holder the conversion made has no line of its own
        std::string where = *r.file + (r.line > 0 ? "(" + std::to_string(r.line) + ")" : "");
        const orvadb::MemberMeta* m = r.ref->getMember();
        // An ODXLINK can stay open although its id exists, when the object found is of the wrong
        // class. This lookup tells that case from an absent target, since the promise that it
        // resolves after a later import would mislead there.
        const ODBObject* named = d.kind == ODBReference::OdxLink && m && m->targetClass
                                     ? orvadb::findByOdxId(m_db, d.idRef, d.docRef)
                                     : nullptr;
        if (named && !named->getClassMeta()->isA(m->targetClass)) {
            m_messages.warning("Warning: " + where + ": the " + what + " names a " + odxClassName(named->getClassMeta()) +
                               ", not a " + odxClassName(m->targetClass));
            continue;
        }
        m_messages.warning("Warning: " + where + ": the " + what +
                           " cannot be resolved; it is kept and resolves once its target is imported");
    }
    if (unresolved > kMaxReported)
        m_messages.warning("Warning: " + std::to_string(unresolved - kMaxReported) +
                           " more references cannot be resolved; they are kept as well");
}

namespace {

// The comparam documents of the database, which a protocol of a 2.0.1 document may name.
void addComparamDocuments(ODB* db, std::vector<ODBObject*>& out)
{
    // Appends to out and leaves what is already there. The pointers are borrowed from the root,
    // and a list the model does not have is skipped.
    OmxKelmotDbPtr root = db->getRoot();
    const orvadb::ClassMeta* rc = orvadb::classMeta(2);
    if (!root || !rc)
        return;
    for (const char* list : {"ComparamSpecs", "ComparamSubsets"})
        if (const orvadb::MemberMeta* m = rc->member(list))
            for (uint32_t i = 0; i < orvadb::getItemCount(root.object(), m); ++i)
                out.push_back(orvadb::getItem(root.object(), m, i));
}

} // namespace

// Converts the documents that were read as 2.0.1. The candidates are the containers of this run
// followed by the comparam documents of the database, so a protocol can name a document from
// either.
void ImportRun::convert201()
{
    std::vector<ODBObject*> candidates;
    for (const ReadDocument& d : m_docs)
        for (const ODBObjectPtr& c : d.containers)
            candidates.push_back(c.get());
    addComparamDocuments(m_db, candidates);
    Odx201Converter converter(m_db, m_messages, std::move(candidates));
    // The loop below appends built documents to m_docs. The count is fixed beforehand so that
    // these are not visited, and the loop goes by index because push_back may move the elements
    // and would invalidate iterators.
    const size_t read = m_docs.size();
    size_t refsTaken = 0;
    bool any201 = std::any_of(m_docs.begin(), m_docs.end(), [](const ReadDocument& d) { return d.converted201; });
    // The catalog's version text is changed only if at least one document was 2.0.1 and the text
    // starts with "ODX-2.0"; "ODX-2.0.1" becomes "ODX-2.2.0", while other texts stay. rfind with
    // position 0 is a plain prefix test.
    if (any201 && m_catalog)
        if (const orvadb::MemberMeta* v = m_catalog->getClassMeta()->member("FDtdVersion"))
            if (std::string was = orvadb::getTextUtf8(m_catalog.get(), v); was.rfind("ODX-2.0", 0) == 0) {
                orvadb::setTextUtf8(m_catalog.get(), v, "ODX-2.2.0");
                m_messages.info("Info: " + m_docs.front().file + ": F-DTD-VERSION \"" + was +
                                "\" of the catalog changed to \"ODX-2.2.0\" with its documents");
            }
    for (size_t i = 0; i < read; ++i) {
        if (!m_docs[i].converted201)
            continue;
        std::vector<ODBObject*> containers;
        for (const ODBObjectPtr& c : m_docs[i].containers)
            containers.push_back(c.get());
        converter.convert(containers, m_docs[i].file);
        if (m_catalog)
            listInCatalog(m_docs[i], converter.specsUsed());
        std::vector<ODBObjectPtr> made = converter.takeNewDocuments();
        if (made.empty())
            continue;
        auto file = std::make_shared<const std::string>(m_docs[i].file);
        ReadDocument built;
        built.file = m_docs[i].file;
        built.modelVersion = "2.2.0";
        built.containers = std::move(made);
        m_docs.push_back(std::move(built));
        for (; refsTaken < converter.newReferences().size(); ++refsTaken)
            m_refs.push_back({converter.newReferences()[refsTaken], file, 0});
    }
}

// A package of 2.0.1 lists the documents it brings; the COMPARAM-SPECs built for its protocols
// go into the ABLOCK of the protocol's document, so a package written from the catalog holds them
// (and the same package imported again gives the same catalog).
void ImportRun::listInCatalog(const ReadDocument& from, const std::vector<ODBObject*>& specs)
{
    if (specs.empty())
        return;
    const orvadb::ClassMeta* cat = m_catalog->getClassMeta();
    const orvadb::MemberMeta* ablocks = cat->member("Ablocks");
    const orvadb::ClassMeta* ablockCls = ablocks ? ablocks->itemClass : nullptr;
    const orvadb::MemberMeta* files = ablockCls ? ablockCls->member("Files") : nullptr;
    const orvadb::MemberMeta* fileName = fileNameMember(specs.front()->getClassMeta());
    if (!files || !files->itemClass || !fileName || orvadb::getItemCount(m_catalog.get(), ablocks) == 0)
        return;
    const orvadb::MemberMeta* content = files->itemClass->member("Content");
    const orvadb::MemberMeta* mime = files->itemClass->member("MimeType");
    // names holds the file names of the document being converted, listed holds the names found in
    // all ABLOCKs. The first finds the ABLOCK to extend, the second keeps a file from being listed
    // twice.
    std::set<std::string> names, listed;
    for (const ODBObjectPtr& c : from.containers)
        if (const orvadb::MemberMeta* f = fileNameMember(c->getClassMeta()))
            names.insert(orvadb::getTextUtf8(c.get(), f));
    // The first ABLOCK is the fallback when none lists a file of this document. If several do, the
    // last one wins, because the scan goes on to the end to fill listed.
    ODBObject* target = orvadb::getItem(m_catalog.get(), ablocks, 0);
    for (uint32_t a = 0; a < orvadb::getItemCount(m_catalog.get(), ablocks); ++a) {
        ODBObject* ablock = orvadb::getItem(m_catalog.get(), ablocks, a);
        for (uint32_t f = 0; f < orvadb::getItemCount(ablock, files); ++f) {
            std::string name = orvadb::getTextUtf8(orvadb::getItem(ablock, files, f), content);
            if (names.count(name))
                target = ablock;
            listed.insert(name);
        }
    }
    for (ODBObject* comparamSpec : specs) {
        std::string name = orvadb::getTextUtf8(comparamSpec, fileName);
        // insert() tests and records in one step, so a COMPARAM-SPEC that is already in the
        // catalog, or that occurs twice in specs, gets no second entry.
        if (!listed.insert(name).second)
            continue;
        ODBObjectPtr file = orvadb::createObject(target, files, files->itemClass->id);
        if (!file)
            continue;
        orvadb::setTextUtf8(file.get(), content, name);
        if (mime)
            orvadb::setTextUtf8(file.get(), mime, "application/x-asam.odx.odx-c");
        m_messages.info("Info: " + m_docs.front().file + ": the file \"" + name +
                        "\" of the COMPARAM-SPEC made for ODX 2.0.1 protocols is listed in the ABLOCK \"" +
                        orvadb::toUtf8(target->getShortName()) + "\"");
    }
}

// The single way from read documents to a changed database. Conversion is skipped after a read
// error, and the error count is tested again because the conversion can add to it. attach() runs
// only if the count is still zero, and commit only if attach() succeeded. On failure the
// documents, references and catalog are released, so pointers to them must not be used afterwards.
bool ImportRun::finish()
{
    if (m_messages.errors == 0)
        convert201();
    if (m_messages.errors > 0 || !attach()) {
        m_docs.clear();
        m_refs.clear();
        m_catalog = ODBObjectPtr();
        say("Error: the import failed; the database is unchanged");
        return false;
    }
    reportUnresolved();
    // what was read as 2.0.1 is 2.2.0 now; the root keeps telling what the database held before
    m_db->commit(true);
    return true;
}

} // namespace odx

namespace {

bool importFiles(ODB* db, const std::vector<MString>& files, const char16_t* basePath, OdxProgressCallback report,
                 const ReadOptions& options)
{
    ImportRun run(db, report, options);
    if (!run.usable())
        return false;
    // A null or empty basePath gives an empty base. Relative names then stay as they are and are
    // looked up from the current directory of the process. Messages show the name as the caller
    // gave it, not the joined path.
    std::filesystem::path base = basePath && *basePath ? std::filesystem::path(orvadb::toUtf8(basePath)) : std::filesystem::path();
    long total = static_cast<long>(files.size());
    for (long i = 0; i < total; ++i) {
        std::filesystem::path p = orvadb::toUtf8(files[i]);
        if (p.is_relative() && !base.empty())
            p = base / p;
        std::string display = orvadb::toUtf8(files[i]);
        std::error_code ec;
        // The overload with an error code reports trouble as false and does not throw. A directory
        // is refused here too. The loop goes on with the next file, so one run names all the files
        // that are missing.
        if (!std::filesystem::is_regular_file(p, ec)) {
            run.say("Error: " + display + "(0): the file does not exist or cannot be read");
            run.failRead();
        } else {
            // The containers added since this count came from this file. They get the bare file
            // name, so "sub/a.odx" is stored as "a.odx"; a package import stores the member's full
            // name instead.
            size_t before = run.documentCount();
            if (run.readFile(p.string(), display))
                for (size_t d = before; d < run.documentCount(); ++d)
                    for (auto& c : run.document(d).containers)
                        run.setFileName(c.get(), p.filename().string());
        }
        run.progress(total, i + 1);
    }
    return run.finish();
}

} // namespace

bool importODXToDatabase(ODB* db, const std::vector<MString>& files, const char16_t* basePath,
                         ImportSettings& settings, OdxProgressCallback callback, bool)
{
    // Of the eight flags only these two affect reading. All flags start as false, so settings on
    // which setImportProperties() was never called import neither DESC nor SDGS.
    ReadOptions options;
    options.descriptions = settings.importDescriptions();
    options.sdgs = settings.importSdgs();
    // The callback passed in goes before the one in the settings; with neither, messages go to the
    // database.
    const OdxProgressCallback report = callback ? callback : settings.getProgressCallback();
    try {
        return importFiles(db, files, basePath, report, options);
    } catch (const std::bad_alloc&) {
        // The run that did the reading was destroyed, with its documents, when the exception left
        // importFiles(). A new run is made just to carry this message.
        ImportRun(db, report, options).say("Error: there is not enough memory to import the files; the database is unchanged");
        return false;
    }
}

namespace {

struct IndexFile {
    std::string name;
    std::string mime;
};

// Lists the FILE elements at any depth in document order. The parser is kept silent, and text it
// cannot parse gives an empty list, so a caller that wants an error must get it elsewhere, as
// importPackage() does through readCatalog().
std::vector<IndexFile> indexFiles(const std::string& index)
{
    std::vector<IndexFile> out;
    xmlDocPtr doc = xmlReadMemory(index.data(), static_cast<int>(index.size()), nullptr, nullptr,
                                  safeXmlParseOptions() | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    std::vector<xmlNodePtr> todo{xmlDocGetRootElement(doc)};
    while (!todo.empty()) {
        xmlNodePtr n = todo.back();
        todo.pop_back();
        // Children are pushed from last to first because the stack hands them out in reverse: for
        // children A and B, B is pushed first and A is taken first. With an explicit stack, deep
        // nesting does not use up the call stack.
        for (xmlNodePtr c = n ? n->last : nullptr; c; c = c->prev)
            if (c->type == XML_ELEMENT_NODE)
                todo.push_back(c);
        if (n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "FILE")) {
            xmlChar* t = xmlNodeGetContent(n);
            xmlChar* m = xmlGetProp(n, BAD_CAST "MIME-TYPE");
            std::string name = t ? reinterpret_cast<const char*>(t) : "";
            // File names may be wrapped in white space in the XML. For two spaces, "a.odx" and a
            // line feed, a is 2 and b is 6, so five characters are kept. A name of white space
            // alone becomes empty but still gets an entry.
            size_t a = name.find_first_not_of(" \t\r\n"), b = name.find_last_not_of(" \t\r\n");
            name = a == std::string::npos ? "" : name.substr(a, b - a + 1);
            out.push_back({name, m ? reinterpret_cast<const char*>(m) : ""});
            xmlFree(t);
            xmlFree(m);
        }
    }
    xmlFreeDoc(doc);
    return out;
}

} // namespace

namespace odx {
// The extension is compared in lower case, so "X.ODX-D" counts and "a.odxx" does not. Whatever
// follows ".odx-" is accepted. A file with another extension still counts if its MIME type starts
// with the ODX prefix, which is compared with case.
bool isOdxMember(const std::string& name, const std::string& mime)
{
    std::string ext = std::filesystem::path(name).extension().string();
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".odx" || ext.rfind(".odx-", 0) == 0)
        return true;
    return mime.rfind("application/x-asam.odx", 0) == 0;
}

std::vector<std::pair<std::string, std::string>> catalogFileList(const std::string& indexXml)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& f : indexFiles(indexXml))
        out.emplace_back(f.name, f.mime);
    return out;
}
// Looks only at direct children of a CATALOG root, so the SHORT-NAME of a nested element is not
// taken for the catalog's. The result is empty when the text does not parse, the root is another
// element or there is no such child.
std::string catalogShortName(const std::string& indexXml)
{
    std::string name;
    xmlDocPtr doc = xmlReadMemory(indexXml.data(), static_cast<int>(indexXml.size()), nullptr, nullptr,
                                  safeXmlParseOptions() | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return name;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root && xmlStrEqual(root->name, BAD_CAST "CATALOG"))
        for (xmlNodePtr c = root->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "SHORT-NAME")) {
                xmlChar* t = xmlNodeGetContent(c);
                name = t ? reinterpret_cast<const char*>(t) : "";
                xmlFree(t);
                break;
            }
    xmlFreeDoc(doc);
    return name;
}

} // namespace odx

namespace {

// A file the package brings along, as the catalog keeps it: its name, a line feed and its bytes in
// base64, encoded as they are read so that the member is never held whole beside its text.
bool readPayload(PdxArchive& zip, const std::string& name, std::string& entry, std::string& error)
{
    entry = name + "\n";
    std::string carry;
    const bool ok = zip.read(
        name,
        [&](const char* bytes, size_t n) {
            // A call without bytes announces the size n, which allows the base64 length to be
            // reserved at once: four characters for each started group of three bytes, so 10 bytes
            // need 16.
            if (!bytes) {
                entry.reserve(entry.size() + (n + 2) / 3 * 4);
                return;
            }
            carry.append(bytes, n);
            // Only whole groups of three bytes may be encoded before the end, since a shorter one
            // would put padding in the middle of the text. Blocks of 4 and 5 bytes give 3 encoded
            // with 1 carried, then 6 encoded with none left.
            const size_t whole = carry.size() / 3 * 3;
            entry += base64Encode(carry.substr(0, whole));
            carry.erase(0, whole);
        },
        error);
    if (ok)
        entry += base64Encode(carry);
    return ok;
}

// Reads the catalog first, then the files it lists, then the members it does not list, and hands
// all of it to finish(). Problems with single members are reported and the loop goes on, so the
// user sees them together.
long importPackage(ImportRun& run, const std::string& path)
{
    std::string pdxName = std::filesystem::path(path).filename().string();
    PdxArchive zip;
    std::string error;
    std::error_code ec;
    if (!path.empty() && !std::filesystem::is_regular_file(path, ec)) {
        run.say("Error: " + path + ": the file does not exist or cannot be read; nothing was imported");
        return kPdxImportFailed;
    }
    if (path.empty() || !zip.open(path, getPdxExtractLimit(), error)) {
        run.say("Error: " + (path.empty() ? std::string("(no file)") : path) + ": " +
                (error.empty() ? "no package given" : error) + "; nothing was imported");
        return kPdxImportFailed;
    }
    std::string indexName = zip.find("index.xml");
    std::string index;
    if (indexName.empty()) {
        run.say("Error: " + path + ": the package has no index.xml; nothing was imported");
        return kPdxImportFailed;
    }
    if (!zip.read(indexName, index, error)) {
        run.say("Error: " + path + ": " + error + "; nothing was imported");
        return kPdxImportFailed;
    }
    // The catalog has to be the first document read: the files kept below are attached to it, and
    // the conversion messages take their file name from the front of m_docs.
    if (!run.readCatalog(index, pdxName + "/" + indexName)) {
        run.finish();
        return kPdxImportFailed;
    }
    ODBObject* catalog = run.catalog();
    for (const auto& [name, why] : zip.leftOut())
        run.warn("Warning: " + pdxName + ": the member \"" + name + "\" " + why + "; it is left out");
    std::vector<IndexFile> files = indexFiles(index);
    // Starting with the index itself keeps index.xml from being stored as an unlisted member
    // further down.
    std::set<std::string> listed{indexName};
    std::vector<orvadb::ForeignEntry> payloads;
    long total = static_cast<long>(files.size());
    long current = 0;
    // a file the package brings along, kept with the catalog
    auto keep = [&](const std::string& member) {
        // The entry is added first so that the text is built in its final place and not copied. If
        // reading fails, the partly filled entry is taken off again.
        payloads.push_back({kPayloadPosition, orvadb::ForeignKind::ProcessingInstruction, {}});
        if (readPayload(zip, member, payloads.back().xml, error))
            return true;
        payloads.pop_back();
        run.say("Error: " + pdxName + ": " + error);
        run.failRead();
        return false;
    };
    for (const IndexFile& f : files) {
        ++current;
        if (!isSafeArchiveName(f.name)) {
            run.say("Error: " + pdxName + "/" + indexName + ": the catalog names the file \"" + f.name +
                    "\", which points outside the package");
            run.failRead();
            continue;
        }
        std::string member = zip.find(f.name);
        // Members that were left out have had their warning above, so they are passed over here
        // and not reported as missing.
        if (member.empty() && zip.isLeftOut(f.name))
            continue;
        if (member.empty()) {
            run.say("Error: " + pdxName + ": the file \"" + f.name + "\" is listed in index.xml but missing in the package");
            run.failRead();
            continue;
        }
        // A member listed twice is read once; later entries for it are skipped without a message.
        if (!listed.insert(member).second)
            continue;
        if (isOdxMember(member, f.mime)) {
            std::string data;
            if (!zip.read(member, data, error)) {
                run.say("Error: " + pdxName + ": " + error);
                run.failRead();
                continue;
            }
            size_t before = run.documentCount();
            if (run.readMemory(data, pdxName + "/" + member))
                for (size_t d = before; d < run.documentCount(); ++d)
                    for (auto& c : run.document(d).containers)
                        run.setFileName(c.get(), member);
        } else if (!keep(member)) {
            continue;
        }
        run.progress(total, current);
    }
    // Members the index does not list are kept as bytes, even those with an ODX extension; only
    // listed files are read as documents.
    for (const std::string& n : zip.names()) {
        if (listed.count(n) || !keep(n))
            continue;
        run.warn("Warning: " + pdxName + ": the member \"" + n + "\" is not listed in index.xml; kept with the catalog");
    }
    // an export writes the package's members in the order they stand here
    std::string order;
    for (const std::string& n : zip.entries())
        order += (order.empty() ? "" : "\n") + n;
    payloads.push_back({kMemberOrderPosition, orvadb::ForeignKind::Text, std::move(order)});
    if (!zip.comment().empty())
        payloads.push_back({kMemberOrderPosition, orvadb::ForeignKind::Comment, base64Encode(zip.comment())});
    // The catalog may already carry entries from its own reading. They are fetched and kept in
    // front of the new ones. This has to happen before finish(), which may release the catalog.
    std::vector<orvadb::ForeignEntry> all = orvadb::getForeign(catalog);
    for (auto& p : payloads)
        all.push_back(std::move(p));
    orvadb::setForeign(catalog, std::move(all));
    if (!run.finish())
        return kPdxImportFailed;
    // Asked only after finish(), so that warnings from conversion, attaching and open references
    // count in the result as well.
    return run.warnings() > 0 ? kPdxImportedWithWarnings : kPdxImported;
}

} // namespace

long importPDXToDatabase(ODB* db, const char16_t* pdxPath, OdxProgressCallback callback, const ImportSettings* settings)
{
    ReadOptions options;
    // Without settings, the defaults of ReadOptions stay in force.
    if (settings) {
        options.descriptions = settings->importDescriptions();
        options.sdgs = settings->importSdgs();
    }
    // Made outside the try block because the handler names the path too. A null path becomes an
    // empty one, which importPackage() reports.
    const std::string path = pdxPath ? orvadb::toUtf8(pdxPath) : std::string();
    try {
        ImportRun run(db, callback, options);
        if (!run.usable())
            return kPdxImportFailed;
        return importPackage(run, path);
    } catch (const std::bad_alloc&) {
        // what was read is given back by now; nothing went into the database before the end
        ImportRun(db, callback, options).say("Error: " + path + ": there is not enough memory to import the package; nothing was imported");
        return kPdxImportFailed;
    }
}

bool convertDatabaseToOdx220(ODB* db)
{
    if (!db || db->isReadOnly())
        return false;
    OmxKelmotDbPtr root = db->getRoot();
    const orvadb::ClassMeta* rc = orvadb::classMeta(2);
    if (!root || !rc)
        return false;
    const orvadb::MemberMeta* legacy = rc->member("Legacy");
    const orvadb::MemberMeta* version = rc->member("OdxVersion");
    const std::string text = version ? orvadb::getTextUtf8(root.object(), version) : std::string();
    // Either sign is enough: a set legacy flag, or a version text such as "2.0.1".
    if (!(legacy && orvadb::getBool(root.object(), legacy)) && text.rfind("2.0", 0) != 0)
        return false;   // 2.2.0 already (a database without a version text was never anything else)
    Messages messages;
    messages.emit = [db](const std::string& line) { db->postMessage(6, orvadb::fromUtf8(line)); };
    std::vector<ODBObject*> containers, candidates;
    ODBObject* r = root.object();
    // Takes the children of every list of the root, so the converter sees the whole database and
    // not just one kind of document.
    for (uint32_t l = 0; l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i)
            containers.push_back(r->getChild(l, i));
    addComparamDocuments(db, candidates);
    Odx201Converter converter(db, messages, std::move(candidates));
    std::string name = orvadb::toUtf8(db->getFilePath());
    converter.convert(containers, name.empty() ? "the database" : name);
    // The COMPARAM-SPECs the converter built belong to no list yet, so they are put under the root
    // before the commit.
    if (const orvadb::MemberMeta* specs = rc->member("ComparamSpecs"))
        for (const ODBObjectPtr& comparamSpec : converter.takeNewDocuments())
            orvadb::insertObject(r, specs, comparamSpec.get());
    // Both marks are updated so that a second call finds nothing to do. They are set before the
    // commit and so become part of the same step as the converted objects.
    if (legacy)
        orvadb::setBool(r, legacy, false);
    if (version)
        orvadb::setTextUtf8(r, version, "2.2.0");
    db->commit(true);
    return true;
}
