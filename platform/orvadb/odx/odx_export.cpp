/*
 * Writes containers of the database as ODX files into a folder or packed as a PDX archive, and
 * finds out beforehand what a catalog's package would lack. exportFiles writes its entries one at
 * a time, while exportCatalog and writePackage let collectPackage gather every member in memory
 * first, so a refused catalog writes nothing. Names pass through packageMemberName before they are
 * compared, and a listed file is sought among the containers, the catalog's own payloads, its
 * external files and then the other catalogs. Payloads, member order and archive comment all come
 * from the catalog's foreign entries, told apart by position and kind. Progress and errors leave
 * as text lines through a Reporter.
 */
#include "platform/orvadb/odx/odx_export.h"

#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_internal.h"
#include "platform/orvadb/odx/pdx_archive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <set>

using namespace odx;
namespace fs = std::filesystem;

ExportFileEntry::ExportFileEntry(ODBObject* container, std::u16string_view path)
    : filePath(path), object(container)
{
}

namespace {

struct KindInfo {
    DbObjectClass cls;
    const char* extension;
};
// This table decides what counts as a document here. Rows are matched with isA and the first that
// fits wins, so a class derived from a listed one takes that row's extension.
const KindInfo kKinds[] = {{23, ".odx-d"}, {12, ".odx-c"}, {331, ".odx-cs"}, {34, ".odx-v"},
                           {50, ".odx-f"},  {167, ".odx-m"}, {362, ".odx-e"}, {380, ".odx-fd"}};

// Sends each line to the callback if there is one, otherwise to the database as a message. With
// neither, the line is dropped, which lets the entry points report a missing database without a
// further check.
class Reporter {
public:
    Reporter(ODB* db, OdxExportCallback cb) : m_db(db), m_cb(cb) {}
    void say(const std::string& line)
    {
        // The callback gets a pointer into this local string, valid only during the call; a
        // receiver that keeps the text must copy it.
        MString t = orvadb::fromUtf8(line);
        if (m_cb)
            m_cb(t.c_str(), 0, 0);
        else if (m_db)
            m_db->postMessage(1, t);
    }

private:
    ODB* m_db;
    OdxExportCallback m_cb;
};

std::string kindName(const ODBObject* o)
{
    const orvadb::ClassMeta* c = o->getClassMeta();
    // The element name is an empty string, not null, for a class without one; the class name steps
    // in then.
    return *c->element ? c->element : c->name;
}

ODBObject* containerOf(ODBObject* o)
{
    // The search starts at the object itself, so a container is its own container and a layer
    // inside one finds it further up. Null means that nothing on the way to the root is a
    // document.
    for (ODBObject* p = o; p; p = p->getParent())
        for (const auto& k : kKinds)
            if (p->isA(k.cls))
                return p;
    return nullptr;
}

std::string proposedName(ODBObject* container)
{
    if (const orvadb::MemberMeta* m = fileNameMember(container->getClassMeta())) {
        std::string f = orvadb::getTextUtf8(container, m);
        // Only the last part of a stored path is used: "sub/a.odx-d" proposes "a.odx-d". Without a
        // stored name, a comparam spec "ISO" proposes "ISO.odx-c".
        if (!f.empty())
            return fs::path(f).filename().string();
    }
    return orvadb::toUtf8(container->getShortName()) + odxExtensionOf(container->getClassId());
}

ODBObject* findCatalog(ODB* db, const MString& name)
{
    OmxKelmotDbPtr root = db->getRoot();
    const orvadb::ClassMeta* rc = orvadb::classMeta(2);
    if (!root || !rc)
        return nullptr;
    // The catalog list is recognised by the element name of its items, not by a member name or a
    // fixed index.
    for (const orvadb::MemberMeta* m : rc->members)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && std::string_view(m->itemClass->element) == "CATALOG")
            return orvadb::findItem(root.object(), m, name);
    return nullptr;
}

// The containers of the database by the path a package gave their ODX file (a document of a
// folder of the package is known by its path there), and by the name alone.
struct ContainersByFile {
    std::map<std::string, ODBObject*> byPath, byName;

    // Normalising makes "sub/./a.odx-d" and "sub/a.odx-d" one key. Whatever fills or searches
    // byPath has to go through here.
    static std::string key(std::string_view name) { return fs::path(packageMemberName(name)).lexically_normal().generic_string(); }
    ODBObject* find(const std::string& catalogName) const
    {
        // The full path decides first. Only when no container has it does the bare file name
        // count, so "sub/a.odx-d" can still find a container known merely as "a.odx-d".
        const std::string wanted = key(catalogName);
        if (auto p = byPath.find(wanted); p != byPath.end())
            return p->second;
        auto n = byName.find(fs::path(wanted).filename().string());
        return n == byName.end() ? nullptr : n->second;
    }
};

ContainersByFile containersByFileName(ODB* db)
{
    ContainersByFile out;
    OmxKelmotDbPtr root = db->getRoot();
    ODBObject* r = root.object();
    if (!r)
        return out;
    for (uint32_t l = 0; l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i) {
            ODBObject* c = r->getChild(l, i);
            // The root also lists objects that are no documents; for those odxExtensionOf gives an
            // empty text.
            if (!c || !*odxExtensionOf(c->getClassId()))
                continue;
            // A stored path that fails isSafeArchiveName is left out of byPath, yet the container
            // can still be found by its bare name below.
            if (const orvadb::MemberMeta* m = fileNameMember(c->getClassMeta()))
                if (std::string stored = orvadb::getTextUtf8(c, m); !stored.empty() && isSafeArchiveName(stored))
                    out.byPath.emplace(ContainersByFile::key(stored), c);
            // emplace keeps the first entry, so of two containers with one file name the earlier
            // in the root's lists is found.
            out.byName.emplace(proposedName(c), c);
        }
    return out;
}

// The documents a catalog's FILEs may name: a FILE that refers to its document names that one,
// whatever file it was read from; the other names are those of the containers' ODX files.
ContainersByFile catalogContainers(ODB* db, ODBObject* catalog)
{
    ContainersByFile containers = containersByFileName(db);
    // Assigned, not emplaced: an explicit document reference replaces what containersByFileName
    // put under the same path.
    if (OmxCatalogPtr c{catalog})
        for (uint32_t a = 0; a < c->getAblocksCount(); ++a)
            for (uint32_t f = 0; f < c->getAblocks(a)->getFilesCount(); ++f)
                if (OmxFilePtr file = c->getAblocks(a)->getFiles(f); file && file->getDocumentRefTarget())
                    containers.byPath[ContainersByFile::key(orvadb::toUtf8(file->getContent()))] = file->getDocumentRefTarget().get();
    return containers;
}

// Each FILE of the catalog with the name of the member it names.
template <class Each>
void eachCatalogFile(ODBObject* catalog, Each each)
{
    OmxCatalogPtr c(catalog);
    // An object that is no catalog leaves c null, and then nothing is visited.
    for (uint32_t a = 0; c && a < c->getAblocksCount(); ++a) {
        OmxAblockPtr ablock = c->getAblocks(a);
        for (uint32_t f = 0; ablock && f < ablock->getFilesCount(); ++f) {
            OmxFilePtr file = ablock->getFiles(f);
            if (!file)
                continue;
            // The name may be empty or lead out of the package; judging it is left to the
            // callback.
            each(file.object(), packageMemberName(orvadb::toUtf8(file->getContent())));
        }
    }
}

// The stored paths of the catalog's files that live outside the database, by member name; a
// relative one is taken against the database file's folder.
std::map<std::string, fs::path> externalFiles(ODB* db, ODBObject* catalog)
{
    std::map<std::string, fs::path> out;
    OmxCatalogPtr c(catalog);
    if (!c)
        return out;
    // Empty for an in-memory database. With the database at "/w/car.qyd", a stored "jobs/a.jar"
    // becomes "/w/jobs/a.jar".
    const fs::path folder = fs::path(orvadb::toUtf8(db->getFilePath())).parent_path();
    for (uint32_t a = 0; a < c->getAblocksCount(); ++a) {
        OmxAblockPtr ablock = c->getAblocks(a);
        for (uint32_t f = 0; ablock && f < ablock->getFilesCount(); ++f) {
            OmxFilePtr file = ablock->getFiles(f);
            if (!file || !isExternalFile(*file) || !file->hasStoredPath())
                continue;
            fs::path stored = orvadb::toUtf8(file->getStoredPath());
            // Without a folder a relative path would be taken against the working directory of the
            // process, so it is skipped.
            if (stored.empty() || (stored.is_relative() && folder.empty()))
                continue;
            // Whether the file exists is not looked at here; the users of this map test that
            // themselves.
            out.emplace(packageMemberName(orvadb::toUtf8(file->getContent())), stored.is_relative() ? folder / stored : stored);
        }
    }
    return out;
}

// The bytes of a regular file; false when there is none at the path or it cannot be read.
bool readRegularFile(const fs::path& path, std::string& bytes)
{
    std::error_code ec;
    // The overload with an error code returns false for a missing or unreachable path instead of
    // throwing.
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Catches a file that could not be opened. An empty file sets the fail bit on s, not on in, so
    // it counts as read and gives empty bytes.
    if (!in && !in.eof())
        return false;
    bytes = s.str();
    return true;
}

// Where an entry of a catalog is a file its package brought along, the end of the file's name
// (its bytes follow); npos for the catalog's other entries.
size_t payloadNameEnd(const orvadb::ForeignEntry& e)
{
    // Such an entry is the name, a newline and the bytes in Base64: for "lib/job.jar" followed by
    // its newline the result is 11. An entry without a newline gives npos too and is treated as no
    // payload.
    return e.position == kPayloadPosition ? e.xml.find('\n') : std::string::npos;
}

// The member name of a file a package brought along; empty for the catalog's other entries.
std::string payloadName(const orvadb::ForeignEntry& e)
{
    const size_t nl = payloadNameEnd(e);
    return nl == std::string::npos ? std::string() : packageMemberName(std::string_view(e.xml).substr(0, nl));
}

// The files a package brought along that the database keeps inside the catalog, by name; with
// `only`, just those of its names (the others are not decoded at all).
std::map<std::string, std::string> catalogPayloads(const ODBObject* catalog, const std::set<std::string>* only = nullptr)
{
    std::map<std::string, std::string> payloads;
    for (const auto& e : orvadb::getForeign(catalog)) {
        const std::string name = payloadName(e);
        if (name.empty() || (only && !only->count(name)))
            continue;
        std::string bytes;
        // Data that does not decode leaves its name out of the map, so callers see the file as not
        // held. Of two entries with one name the later replaces the earlier.
        if (base64Decode(e.xml.substr(payloadNameEnd(e) + 1), bytes))
            payloads[name] = std::move(bytes);
    }
    return payloads;
}

// The members of the package a catalog came from, in the order they stood; empty for a catalog
// of no package.
std::vector<std::string> recordedMemberOrder(const ODBObject* catalog)
{
    std::vector<std::string> names;
    for (const auto& e : orvadb::getForeign(catalog)) {
        // The archive's comment is stored at the same position and differs only in its kind.
        if (e.position != kMemberOrderPosition || e.kind != orvadb::ForeignKind::Text)
            continue;
        // The last name needs no newline after it: in "a\nb" the second round takes the rest up to
        // the end. The empty piece after a closing newline is dropped by the test of the name, so
        // no name in the result is empty.
        for (size_t from = 0; from <= e.xml.size();) {
            size_t nl = e.xml.find('\n', from);
            if (nl == std::string::npos)
                nl = e.xml.size();
            if (std::string name = packageMemberName(std::string_view(e.xml).substr(from, nl - from)); !name.empty())
                names.push_back(std::move(name));
            from = nl + 1;
        }
    }
    return names;
}

// The comment of the package a catalog came from, as stored; empty when it had none.
std::string recordedComment(const ODBObject* catalog)
{
    // Kept in Base64, unlike the member order beside it, which is plain lines.
    std::string comment;
    for (const auto& e : orvadb::getForeign(catalog))
        if (e.position == kMemberOrderPosition && e.kind == orvadb::ForeignKind::Comment)
            base64Decode(e.xml, comment);
    return comment;
}

// A package's members in the order of the package it came from; the others (of a catalog of no
// package, or new in it) after them, as given.
template <class T, class NameOf>
void arrangeMembers(const ODBObject* catalog, std::vector<T>& members, NameOf nameOf)
{
    std::map<std::string, size_t> rank;
    // A repeated name is not inserted and does not raise the size, so ranks have no gaps:
    // "index.xml", "a.jar", "index.xml", "b.jar" give 0, 1 and 2.
    for (const std::string& n : recordedMemberOrder(catalog))
        rank.emplace(n, rank.size());
    // Every unknown name gets the rank one past the last, 3 in that example. These tie, and only a
    // stable sort leaves them in the order given.
    std::stable_sort(members.begin(), members.end(), [&](const T& a, const T& b) {
        auto ra = rank.find(nameOf(a)), rb = rank.find(nameOf(b));
        return (ra == rank.end() ? rank.size() : ra->second) < (rb == rank.end() ? rank.size() : rb->second);
    });
}

// The names of the files that the documents under o name: code files of jobs and libraries, data
// files of flash data; each once, in document order.
std::vector<std::string> referencedFiles(ODBObject* o)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](std::string name) {
        if (!name.empty() && seen.insert(name).second)
            names.push_back(std::move(name));
    };
    // An explicit stack instead of recursion. Lists and children are pushed last to first, so that
    // popping yields document order; pushing them forwards would reverse the result.
    std::vector<ODBObject*> stack{o};
    while (!stack.empty()) {
        ODBObject* x = stack.back();
        stack.pop_back();
        if (const orvadb::MemberMeta* file = auxiliaryFileMember(x->getClassMeta()))
            add(orvadb::getTextUtf8(x, file));
        for (uint32_t l = x->getListCount(); l-- > 0;)
            for (uint32_t i = x->getChildCount(l); i-- > 0;)
                if (ODBObject* child = x->getChild(l, i))
                    stack.push_back(child);
    }
    return names;
}

// The files every catalog of the database holds: those its package brought along (with `only`,
// just those of its names), and those it names outside the database, by file name (the first
// catalog's where two hold one name).
void filesOfEveryCatalog(ODB* db, std::map<std::string, std::string>& payloads, std::map<std::string, fs::path>& external,
                         const std::set<std::string>* only = nullptr)
{
    OmxKelmotDbPtr root = db->getRoot();
    for (uint32_t i = 0; root && i < root->getCatalogsCount(); ++i) {
        OmxCatalogPtr catalog = root->getCatalogs(i);
        // map::merge leaves names that are already there untouched, which is what gives the first
        // catalog precedence.
        payloads.merge(catalogPayloads(catalog.object(), only));
        external.merge(externalFiles(db, catalog.object()));
    }
}

// Beside the exported documents, the files they refer to, as a package would carry them; a file
// that no catalog of the database holds is named, so that the author knows the folder lacks it.
bool writeReferencedFiles(ODB* db, const std::vector<std::pair<fs::path, ODBObject*>>& written, Reporter& out)
{
    // The names are gathered from all documents first, so that only payloads somebody asks for are
    // decoded.
    std::set<std::string> named;
    for (const auto& [document, object] : written)
        for (std::string& name : referencedFiles(object))
            named.insert(std::move(name));
    std::map<std::string, std::string> payloads;
    std::map<std::string, fs::path> external;
    filesOfEveryCatalog(db, payloads, external, &named);
    bool ok = true;
    // Keyed by the full target path, not the name: two documents in one folder share a copy and a
    // single warning, while documents in different folders each get their own copy.
    std::set<fs::path> done;
    for (const auto& [document, object] : written) {
        for (const std::string& name : referencedFiles(object)) {
            // A named file goes beside the document that names it, which need not be the export
            // folder when the entry had a path of its own.
            const fs::path target = document.parent_path() / name;
            if (!done.insert(target.lexically_normal()).second)
                continue;
            if (!isSafeArchiveName(name)) {
                out.say("Warning: the file \"" + name + "\" named in " + document.filename().string() +
                        " lies outside the export folder and is not written");
                continue;
            }
            std::string bytes;
            auto p = payloads.find(name);
            if (p != payloads.end()) {
                // Copied, not moved, since a document in another folder may need the same bytes
                // again.
                bytes = p->second;
            } else if (auto x = external.find(name); x == external.end() || !readRegularFile(x->second, bytes)) {
                // A file that is not held, like one outside the folder, is only a warning and
                // leaves the result true; just a failed write turns it false.
                out.say("Warning: the file \"" + name + "\" named in " + document.filename().string() +
                        " is not in the database; the export goes without it");
                continue;
            }
            std::error_code ec;
            // The error is not looked at here, since a folder that could not be made shows up as a
            // failure of the write that follows.
            fs::create_directories(target.parent_path(), ec);
            std::string error;
            if (!writeFileAtomically(target.string(), bytes, error)) {
                out.say("Error: " + error);
                ok = false;
                continue;
            }
            out.say("Exported " + target.string());
        }
    }
    return ok;
}

// Everything a catalog's package holds: index.xml first, then its files in catalog order.
bool collectPackage(ODB* db, const MString& catalogName, std::vector<PdxMember>& members,
                    std::vector<std::pair<std::string, ODBObject*>>* odxFiles, Reporter& out, long& result)
{
    // result is set only on failure: 3 for an unknown catalog, 4 for everything else. members may
    // be partly filled by then, so a caller must not use it after false.
    ODBObject* catalog = findCatalog(db, catalogName);
    if (!catalog) {
        out.say("Error: the PDX catalog \"" + orvadb::toUtf8(catalogName) + "\" is not in the database");
        result = 3;
        return false;
    }
    std::string index, error;
    // Written before anything else because the list of files to collect is read back from this
    // text.
    if (!writeDocument(catalog, index, error)) {
        out.say("Error: index.xml: " + error);
        result = 4;
        return false;
    }
    // A package that lacks what its documents need, or whose index names what it does not hold,
    // is refused by a strict reader: none is written.
    if (const std::vector<PackageFault> faults = catalogPackageFaults(db, catalog); !faults.empty()) {
        // f.by is the element in a document that needs something; it is null when the fault lies
        // in the FILE itself, and then f.at is named.
        for (const PackageFault& f : faults)
            out.say("Error: missing required " + f.text + " (" + orvadb::toUtf8((f.by ? f.by : f.at)->getPath()) + ")");
        out.say("Error: the package of the catalog \"" + orvadb::toUtf8(catalogName) + "\" lacks what it needs; it is not written");
        result = 4;
        return false;
    }
    // Payloads that a FILE lists are moved out and erased in the loop; what remains is what the
    // package brought along without listing it.
    std::map<std::string, std::string> payloads = catalogPayloads(catalog);
    members.push_back({"index.xml", index, ""});
    const ContainersByFile containers = catalogContainers(db, catalog);
    const auto external = externalFiles(db, catalog);
    // Filled only when a listed file is found neither in the database's documents nor with this
    // catalog, because it decodes the payloads of every catalog.
    std::optional<std::pair<std::map<std::string, std::string>, std::map<std::string, fs::path>>> others;
    // A bad file does not end the loop, so one run names all of them.
    bool ok = true;
    // Starts with index.xml, so neither a FILE nor a payload of that name can add a second one.
    std::set<std::string> done{"index.xml"};
    for (const auto& [listed, mime] : catalogFileList(index)) {
        const std::string name = packageMemberName(listed);
        if (!done.insert(name).second)
            continue;
        if (!isSafeArchiveName(name)) {
            out.say("Error: the catalog names the file \"" + name + "\", which cannot be written into a package");
            ok = false;
            continue;
        }
        // A document is written afresh from the model. If a payload has the same name, it stays in
        // payloads and is dropped after the loop, since done holds the name already.
        if (ODBObject* c = containers.find(name)) {
            std::string doc;
            if (!writeDocument(c, doc, error)) {
                out.say("Error: " + name + ": " + error);
                ok = false;
                continue;
            }
            members.push_back({name, std::move(doc), ""});
            // Null when the caller packs an archive and has no use for the list of documents.
            if (odxFiles)
                odxFiles->emplace_back(name, c);
            continue;
        }
        auto p = payloads.find(name);
        if (p != payloads.end()) {
            members.push_back({name, std::move(p->second), ""});
            payloads.erase(p);
            continue;
        }
        std::string bytes;
        auto x = external.find(name);
        if (x != external.end() && readRegularFile(x->second, bytes)) {
            members.push_back({name, std::move(bytes), ""});
            continue;
        }
        // A file another catalog holds: the catalog of all data lists the job code an imported
        // package brought along, which stays with that package's catalog.
        if (!others) {
            others.emplace();
            filesOfEveryCatalog(db, others->first, others->second);
        }
        if (auto o = others->first.find(name); o != others->first.end()) {
            members.push_back({name, o->second, ""});
            continue;
        }
        if (auto o = others->second.find(name); o != others->second.end() && readRegularFile(o->second, bytes)) {
            members.push_back({name, std::move(bytes), ""});
            continue;
        }
        out.say("Error: the catalog's file \"" + name + "\" cannot be read; the package is not written");
        ok = false;
    }
    // These have no FILE to complain about, so a name that fails isSafeArchiveName is passed over
    // without a message.
    for (auto& [name, bytes] : payloads)
        if (done.insert(name).second && isSafeArchiveName(name))
            members.push_back({name, std::move(bytes), ""});
    // the folder entries of the package it came from, empty ones too
    for (const std::string& name : recordedMemberOrder(catalog))
        if (name.back() == '/' && done.insert(name).second && isSafeArchiveName(name))
            members.push_back({name, "", ""});
    // Sorting comes last, when all members are there. index.xml moves as well if the original
    // package had it elsewhere; for a catalog of no package it stays first.
    arrangeMembers(catalog, members, [](const PdxMember& m) { return m.name; });
    if (!ok)
        result = 4;
    return ok;
}

} // namespace

const orvadb::MemberMeta* auxiliaryFileMember(const orvadb::ClassMeta* c)
{
    if (!c)
        return nullptr;
    // A class with a CODE-FILE element names a code file; otherwise only the content of DATAFILE
    // is a file name. Null tells callers that the class names no file.
    if (const orvadb::MemberMeta* code = c->memberByXml("CODE-FILE", orvadb::MemberForm::Elem))
        return code;
    return std::string_view(c->element) == "DATAFILE" ? c->member("Content") : nullptr;
}

std::string neededFile(const ODBObject* o)
{
    const orvadb::ClassMeta* c = o->getClassMeta();
    const orvadb::MemberMeta* file = auxiliaryFileMember(c);
    if (!file)
        return {};
    const orvadb::MemberMeta* late = c->memberByXml("LATEBOUND-DATAFILE", orvadb::MemberForm::Attr);
    // A missing attribute counts as not late-bound. referencedFiles makes no such exception, so a
    // folder export looks for late-bound files too and merely warns when one is not held, while a
    // package check does not ask for them.
    if (late && orvadb::hasValue(o, late) && orvadb::getBool(o, late))
        return {};
    return orvadb::getTextUtf8(o, file);
}

std::set<std::string> heldAuxiliaryFiles(ODB* db)
{
    std::set<std::string> held;
    OmxKelmotDbPtr root = db ? db->getRoot() : OmxKelmotDbPtr();
    for (uint32_t i = 0; root && i < root->getCatalogsCount(); ++i) {
        OmxCatalogPtr catalog = root->getCatalogs(i);
        // The names suffice here, so no payload is decoded.
        for (const auto& e : orvadb::getForeign(catalog.object()))
            if (std::string name = payloadName(e); !name.empty())
                held.insert(std::move(name));
        for (const auto& [name, path] : externalFiles(db, catalog.object())) {
            std::error_code ec;
            // Being listed is not enough for an external file: it counts as held only while it
            // exists on disk.
            if (fs::is_regular_file(path, ec))
                held.insert(name);
        }
    }
    return held;
}

namespace {

std::string quotedName(const std::string& s)
{
    return "\"" + s + "\"";
}

// The element by which a reference names its target, as a finding names it.
std::string referenceName(const ODBReference* r, const orvadb::MemberMeta* m)
{
    // The same member has a different element name for each way of referring. Where that is empty,
    // the owner's element stands in, and the class name after that.
    const char* name = r->getKind() == ODBReference::SnRef ? m->snrefName
                       : r->getKind() == ODBReference::SnPathRef ? m->snpathrefName
                                                                 : m->xmlName;
    if (*name)
        return name;
    return *m->owner->element ? m->owner->element : m->owner->name;
}

// What the documents of a package need that it does not hold: each document they refer to and
// each file they name (a late-bound data file excepted), once per document, at its first use.
void lacksOfDocuments(ODBObject* catalog, const std::vector<ODBObject*>& documents, const std::set<const ODBObject*>& held,
                      const std::set<std::string>& files, std::vector<PackageFault>& faults)
{
    // Pieces of the fault text, which reads like: document "B" (file "B.odx-c") in catalog "C":
    // its document "A" refers to it by COMPARAM-SPEC-REF "B.ID".
    const std::string inCatalog = " in catalog " + quotedName(orvadb::toUtf8(catalog->getShortName()));
    for (ODBObject* document : documents) {
        const std::string its = ": its document " + quotedName(orvadb::toUtf8(document->getShortName()));
        // New for each document, so two documents lacking the same thing are both reported, each
        // once.
        std::set<const ODBObject*> namedDocuments;
        std::set<std::string> namedFiles;
        std::vector<ODBObject*> stack{document};
        while (!stack.empty()) {
            ODBObject* x = stack.back();
            stack.pop_back();
            const orvadb::ClassMeta* c = x->getClassMeta();
            for (const orvadb::MemberMeta* m : c->members) {
                if (!m->holdsReferences())
                    continue;
                auto one = [&](ODBReference* r) {
                    if (!r || !r->getKind())
                        return;
                    ODBObjectPtr t(r->getTarget(), false);
                    // A reference whose target is not resolved gives no fault here: without an
                    // object there is no document to ask for.
                    ODBObject* needed = t ? containerOf(t.get()) : nullptr;
                    // The insert stands last on purpose: it must run only for a document that is
                    // really lacking, and its result then filters out repeats.
                    if (!needed || needed == document || held.count(needed) || !namedDocuments.insert(needed).second)
                        return;
                    faults.push_back({catalog, x,
                                      "document " + quotedName(orvadb::toUtf8(needed->getShortName())) + " (file " +
                                          quotedName(proposedName(needed)) + ")" + inCatalog + its + " refers to it by " +
                                          referenceName(r, m) + " " + quotedName(orvadb::toUtf8(r->getTargetText()))});
                };
                // A member holds either one reference or a list of them; both go through the same
                // test.
                if (m->kind == orvadb::MemberKind::Ref)
                    one(orvadb::refHolder(x, m, false));
                else if (orvadb::RefList* l = orvadb::refList(x, m, false))
                    for (ODBReference* r : *l)
                        one(r);
            }
            if (const std::string name = neededFile(x); !name.empty() && !files.count(name) && namedFiles.insert(name).second) {
                const orvadb::MemberMeta* file = auxiliaryFileMember(c);
                faults.push_back({catalog, x,
                                  "file " + quotedName(name) + inCatalog + its + " names it in " +
                                      (*file->xmlName ? file->xmlName : c->element)});
            }
            // Pushed in reverse so that the first use in document order is the one reported.
            for (uint32_t l = x->getListCount(); l-- > 0;)
                for (uint32_t i = x->getChildCount(l); i-- > 0;)
                    if (ODBObject* child = x->getChild(l, i))
                        stack.push_back(child);
        }
    }
}

} // namespace

std::vector<PackageFault> catalogPackageFaults(ODB* db, ODBObject* catalog)
{
    std::vector<PackageFault> faults;
    if (!db || !OmxCatalogPtr(catalog))
        return faults;
    const ContainersByFile containers = catalogContainers(db, catalog);
    // The files the package holds beside its documents: all that its package brought along, and
    // those its FILEs name that the database holds.
    std::set<std::string> files;
    for (const auto& e : orvadb::getForeign(catalog))
        if (std::string name = payloadName(e); !name.empty())
            files.insert(std::move(name));
    const auto external = externalFiles(db, catalog);
    // Built at the first name that this catalog alone cannot supply, as it goes through all
    // catalogs and touches the disk.
    std::optional<std::set<std::string>> everyCatalogs;
    std::vector<ODBObject*> documents;
    std::set<const ODBObject*> held;
    // Looks in the same places and order as collectPackage, so that a package without faults here
    // is one it can fill. A new source of files has to be added to both.
    eachCatalogFile(catalog, [&](ODBObject* file, const std::string& name) {
        if (name.empty()) {
            faults.push_back({file, nullptr, "content of FILE: it names no document or file"});
            return;
        }
        if (!isSafeArchiveName(name)) {
            faults.push_back({file, nullptr, "document or file " + quotedName(name) + " of FILE: a package holds no file outside itself"});
            return;
        }
        if (ODBObject* d = containers.find(name)) {
            // documents keeps catalog order for the messages, held answers the lookups; a document
            // listed by two FILEs is examined once.
            if (held.insert(d).second)
                documents.push_back(d);
            return;
        }
        std::error_code ec;
        auto x = external.find(name);
        // The name joins files even when it came from outside the catalog, so that documents
        // naming it are not reported as lacking it.
        if (files.count(name) || (x != external.end() && fs::is_regular_file(x->second, ec)))
            return (void)files.insert(name);
        if (!everyCatalogs)
            everyCatalogs = heldAuxiliaryFiles(db);
        if (everyCatalogs->count(name))
            return (void)files.insert(name);
        faults.push_back({file, nullptr, "document or file " + quotedName(name) + " of FILE: the database holds none of that name"});
    });
    // Has to follow the pass over the FILEs: held and files must be complete, or a document would
    // be said to lack something that a later FILE supplies.
    lacksOfDocuments(catalog, documents, held, files, faults);
    return faults;
}

std::set<const ODBObject*> documentsOfCatalogs(ODB* db)
{
    std::set<const ODBObject*> held;
    OmxKelmotDbPtr root = db ? db->getRoot() : OmxKelmotDbPtr();
    for (uint32_t i = 0; root && i < root->getCatalogsCount(); ++i) {
        ODBObject* catalog = root->getCatalogs(i).object();
        // Built for each catalog anew, since a FILE's document reference can give one name a
        // different document in another catalog.
        const ContainersByFile containers = catalogContainers(db, catalog);
        eachCatalogFile(catalog, [&](ODBObject*, const std::string& name) {
            if (!name.empty() && isSafeArchiveName(name))
                if (ODBObject* d = containers.find(name))
                    held.insert(d);
        });
    }
    return held;
}

const char* odxExtensionOf(DbObjectClass cls)
{
    for (const auto& k : kKinds)
        if (orvadb::isA(cls, k.cls))
            return k.extension;
    // Empty, not null: containersByFileName reads the first character to tell documents from other
    // objects.
    return "";
}

namespace {

bool exportFiles(ODB* db, ExportData& data, Reporter& out);
long exportCatalog(ODB* db, ExportData& data, Reporter& out);
bool writePackage(ODB* db, const MString& catalogName, const MString& pdxPath, Reporter& out);

// An allocation failure ends the export it stops with its message and result; what was written
// before stays, complete, and the program goes on.
template <class Run, class Result>
Result unlessOutOfMemory(Reporter& out, Result failed, Run run)
{
    // The result type follows from the failed value, hence false for the bool exports and 4L for
    // the long one. Other exceptions pass through.
    try {
        return run();
    } catch (const std::bad_alloc&) {
        out.say("Error: there is not enough memory to finish the export; it stopped");
        return failed;
    }
}

} // namespace

bool startODXExport(ODB* db, ExportData& data, OdxExportCallback callback)
{
    // The callback argument takes precedence over the one in data.
    Reporter out(db, callback ? callback : data.progress);
    return unlessOutOfMemory(out, false, [&] { return exportFiles(db, data, out); });
}

namespace {

bool exportFiles(ODB* db, ExportData& data, Reporter& out)
{
    if (!db) {
        out.say("Error: no database to export");
        return false;
    }
    bool ok = true;
    fs::path folder = orvadb::toUtf8(data.exportFolder);
    // Holds the exported object, not its container, so that after the export of a single layer
    // only the files named below that layer are written beside it.
    std::vector<std::pair<fs::path, ODBObject*>> documents;
    // a second document for a path already written would replace the first
    std::map<fs::path, ODBObject*> targets;
    auto what = [](ODBObject* o) { return kindName(o) + " \"" + orvadb::toUtf8(o->getShortName()) + "\""; };
    for (ExportFileEntry& e : data.entries) {
        ODBObject* obj = e.object.get();
        ODBObject* container = obj ? containerOf(obj) : nullptr;
        if (!container) {
            out.say("Error: an export entry names no ODX container");
            ok = false;
            continue;
        }
        // The entry is taken by reference: the chosen name is left in data.entries for the caller
        // to read afterwards.
        if (e.fileName.empty())
            e.fileName = orvadb::fromUtf8(e.filePath.empty() ? proposedName(container)
                                                             : fs::path(orvadb::toUtf8(e.filePath)).filename().string());
        // A path in the entry is used as it is and the export folder is ignored; otherwise the
        // file name goes below the folder.
        fs::path path = e.filePath.empty() ? folder / orvadb::toUtf8(e.fileName) : fs::path(orvadb::toUtf8(e.filePath));
        // Made absolute and normal so that "out/a.odx-d" and "out/./a.odx-d" are seen as one file.
        auto [target, fresh] = targets.emplace(fs::absolute(path).lexically_normal(), obj);
        // The same object listed twice for one path is no conflict and is simply written again.
        if (!fresh && target->second != obj) {
            out.say("Error: " + path.string() + " is also the file of the " + what(target->second) + "; the " + what(obj) +
                    " is not written");
            ok = false;
            continue;
        }
        std::string error;
        // The object goes along only when it is something inside the container, for example one
        // layer; null has the whole container written.
        bool written = writeDocumentToFile(container, container == obj ? nullptr : obj, path.string(), error);
        if (!written) {
            out.say("Error: " + path.string() + ": " + error);
            ok = false;
            continue;
        }
        out.say("Exported " + path.string());
        documents.emplace_back(path, obj);
    }
    // writeReferencedFiles stands before ok in the condition so that it still runs when a document
    // failed; the other way round, the files of the documents that were written would be missing.
    return (!data.withReferencedFiles || writeReferencedFiles(db, documents, out)) && ok;
}

} // namespace

long exportDatabaseData(ODB* db, ExportData& data)
{
    // Results of this function: 0 done, 3 catalog not in the database, 4 a failed export, 5 no
    // database.
    if (!db)
        return 5;
    Reporter out(db, data.progress);
    return unlessOutOfMemory(out, 4L, [&] { return exportCatalog(db, data, out); });
}

namespace {

long exportCatalog(ODB* db, ExportData& data, Reporter& out)
{
    // Without a catalog name the entries decide what is exported; with one, the entries are output
    // and are filled at the end.
    if (data.catalogName.empty())
        return exportFiles(db, data, out) ? 0 : 4;
    std::vector<PdxMember> members;
    std::vector<std::pair<std::string, ODBObject*>> odx;
    long result = 0;
    // Everything is in memory once this succeeds, so faults of the catalog leave the folder
    // untouched.
    if (!collectPackage(db, data.catalogName, members, &odx, out, result))
        return result;
    fs::path folder = orvadb::toUtf8(data.exportFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const PdxMember& m : members) {
        fs::path p = folder / m.name;
        // A name ending in a slash is a folder entry of the package and has no data to write.
        if (m.name.back() == '/') {
            // create_directories also returns false when the folder exists already, so only a path
            // that is no folder afterwards is an error.
            if (!fs::create_directories(p, ec) && !fs::is_directory(p, ec)) {
                out.say("Error: the folder " + p.string() + " cannot be created");
                return 4;
            }
            continue;
        }
        fs::create_directories(p.parent_path(), ec);
        std::string error;
        if (!writeFileAtomically(p.string(), m.data, error)) {
            out.say("Error: " + error);
            // A failed write ends the export at once; the files written before it stay in the
            // folder.
            return 4;
        }
    }
    // Reached only when all members are on disk, so data.entries never gains documents of an
    // export that failed.
    for (const auto& [name, obj] : odx) {
        ExportFileEntry e;
        e.objectId = orvadb::fromUtf8(std::to_string(obj->getId()));
        e.fileName = orvadb::fromUtf8(name);
        data.entries.push_back(std::move(e));
    }
    return 0;
}

bool writePackage(ODB* db, const MString& catalogName, const MString& pdxPath, Reporter& out)
{
    std::vector<PdxMember> members;
    long result = 0;
    if (!collectPackage(db, catalogName, members, nullptr, out, result))
        return false;
    std::string error;
    // The stored comment of the original package goes back into the new archive.
    if (!writePdxArchive(orvadb::toUtf8(pdxPath), members, error, recordedComment(findCatalog(db, catalogName)))) {
        out.say("Error: " + error);
        return false;
    }
    return true;
}

} // namespace

bool writePDXPackage(ODB* db, const MString& catalogName, const MString& pdxPath, OdxExportCallback callback)
{
    Reporter out(db, callback);
    if (!db) {
        out.say("Error: no database to export");
        return false;
    }
    return unlessOutOfMemory(out, false, [&] { return writePackage(db, catalogName, pdxPath, out); });
}

std::vector<MString> getPDXMemberOrder(ODB* db, const MString& catalogName)
{
    std::vector<MString> out;
    ODBObject* catalog = db ? findCatalog(db, catalogName) : nullptr;
    std::string index, error;
    // Any failure gives an empty list without a message, as there is no callback to report to.
    if (!catalog || !writeDocument(catalog, index, error))
        return out;
    // Gathers names in the sequence collectPackage uses, so that both arrange alike, but reads no
    // file contents and does not look for faults.
    std::vector<std::string> names{"index.xml"};
    for (const auto& [name, mime] : catalogFileList(index))
        names.push_back(packageMemberName(name));
    for (const auto& e : orvadb::getForeign(catalog))
        if (std::string name = payloadName(e); !name.empty())
            names.push_back(std::move(name));
    // Recorded names are never empty, so back() is defined. Only folder entries are taken: a
    // recorded file that is no longer listed or held must not reappear.
    for (const std::string& name : recordedMemberOrder(catalog))
        if (name.back() == '/')
            names.push_back(name);
    std::set<std::string> done;
    // Keeps the first of equal names. done is captured by reference, so it still works if the
    // algorithm copies the predicate.
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return !done.insert(n).second; }),
                names.end());
    arrangeMembers(catalog, names, [](const std::string& n) { return n; });
    for (const std::string& n : names)
        out.push_back(orvadb::fromUtf8(n));
    return out;
}

std::string getPDXArchiveComment(ODB* db, const MString& catalogName)
{
    // A missing database or catalog gives an empty text, the same as a package without a comment.
    ODBObject* catalog = db ? findCatalog(db, catalogName) : nullptr;
    return catalog ? recordedComment(catalog) : std::string();
}

MString getPDXCatalogShortName(const char16_t* pdxPath)
{
    if (!pdxPath || !*pdxPath)
        return {};
    PdxArchive zip;
    std::string error, index;
    if (!zip.open(orvadb::toUtf8(pdxPath), getPdxExtractLimit(), error))
        return {};
    // Empty when the archive has no index.xml. A file that does not open or read also ends in an
    // empty name, and the error text is dropped.
    std::string name = zip.find("index.xml");
    if (name.empty() || !zip.read(name, index, error))
        return {};
    return orvadb::fromUtf8(catalogShortName(index));
}
