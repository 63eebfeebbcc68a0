/*
 * Runs one ODX file or PDX package through a fresh database and back, and records in a
 * RoundTripResult the first phase that went wrong. Importer, exporter and package writer report
 * through one plain callback, which appends to the result by way of a thread-local pointer set for
 * the duration of the run. The collected lines are then used as data: they supply failure texts
 * and decide whether the comparison may accept moved siblings. A single document is compared as a
 * whole, while a package is compared member by member, then by member order and by archive
 * comment.
 */
#include "platform/orvadb/odx/odx_roundtrip.h"

#include "platform/bramkit/Bramkit.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_internal.h"
#include "platform/orvadb/odx/odx_model_index.h"
#include "platform/orvadb/odx/pdx_archive.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

namespace odx {

namespace fs = std::filesystem;

namespace {

// Stands in for the context argument that collect does not have: it points at the lines of the
// running roundTripFile and is null otherwise. Being thread-local, it is null on another thread,
// so a message raised there is dropped.
thread_local std::vector<std::string>* t_lines = nullptr;

long collect(const char16_t* message, long, long)
{
    if (message && t_lines)
        t_lines->push_back(orvadb::toUtf8(message));
    return 0;
}

// A package as the program takes one: by the name where it tells (".pdx", or an ODX extension),
// else whatever the zip reader opens, a zip behind a stub among them.
bool isPackage(const std::string& path)
{
    switch (Bramkit::FileTool::getFileType(path)) {
    case Bramkit::FileTool::TypePdx:
        return true;
    case Bramkit::FileTool::TypeOdx:
        return false;
    default: {
        PdxArchive zip;
        std::string error;
        // An open that fails for a reason other than a missing archive still counts as a package,
        // so a damaged zip takes the PDX import path rather than being parsed as XML.
        return zip.open(path, getPdxExtractLimit(), error) || error.find("no zip archive") == std::string::npos;
    }
    }
}

std::string readAll(const std::string& path)
{
    // Binary mode keeps line ends as they are, so that equal files compare equal byte for byte. A
    // file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether the import read known elements of the document out of the ODX order, which the export
// writes in it: only then may the comparison find siblings of different lists moved.
bool importReordered(const std::vector<std::string>& lines, const std::string& document)
{
    // The document name must follow "Info: " directly and end at "(", so a line about "x/a.odx"
    // does not give leave for "a.odx".
    for (const auto& l : lines)
        if (l.rfind("Info: " + document + "(", 0) == 0 && l.find("stands out of the ODX order") != std::string::npos)
            return true;
    return false;
}

// Compares with the leave to reorder the import's report gives.
bool compareDocuments(const std::string& original, const std::string& exported, const std::vector<std::string>& lines,
                      const std::string& document, RoundTripResult& res)
{
    // Equal bytes need no parsing, and res.difference stays untouched.
    if (original == exported)
        return true;
    bool moved = false;
    // With a null pointer in place of &moved the comparison has no leave to accept a changed
    // sibling order.
    const bool same = compareXmlCanonical(original, exported, &res.difference,
                                          importReordered(lines, document) ? &moved : nullptr, sharedListOf);
    // Accumulates over calls: one reordered member marks the whole package as reordered.
    res.reordered = res.reordered || moved;
    return same;
}


// Releases the database when its scope ends, which covers the early returns; a null db is allowed.
struct DbCloser {
    ODB* db = nullptr;
    ~DbCloser()
    {
        if (db)
            db->release();
    }
};

} // namespace

// A compare failure in member "a.odx" reads "compare failed in a.odx: " followed by the path and
// the two values; an earlier stage appends its message, if there is one.
std::string RoundTripResult::text() const
{
    if (lossless)
        return reordered ? "lossless (reordered into ODX order)" : "lossless";
    std::string s = stage + " failed";
    if (!member.empty())
        s += " in " + member;
    if (stage == "compare")
        s += ": " + difference.path + "\n  expected: " + difference.expected + "\n  found:    " + difference.found;
    else if (!message.empty())
        s += ": " + message;
    return s;
}

RoundTripResult roundTripFile(const std::string& path, const std::string& workDir)
{
    RoundTripResult res;
    t_lines = &res.lines;
    // Clears the pointer on every way out, as it would otherwise dangle once the result is gone.
    struct Reset {
        ~Reset() { t_lines = nullptr; }
    } reset;
    std::error_code ec;
    fs::create_directories(workDir, ec);
    fs::path dbPath = fs::path(workDir) / "roundtrip.qyd";
    // A database left by an earlier run in the same folder must go first, so that this import
    // starts from nothing. A file that does not exist is no error here.
    fs::remove(dbPath, ec);
    bool pdx = isPackage(path);
    MString dbPath16 = orvadb::fromUtf8(dbPath.string());
    auto mark = std::chrono::steady_clock::now();
    // seconds since the last lap
    auto lap = [&mark] {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - mark).count();
        mark = now;
        return s;
    };

    {
        // The inner scope releases this database before the second one is opened below, so the
        // export works on what was read back from the file and not on the objects the import
        // built.
        DbCloser c{createKelmotDb(dbPath16.c_str())};
        if (!c.db) {
            res.stage = "import";
            res.message = "no database could be created at " + dbPath.string();
            return res;
        }
        bool imported;
        if (pdx) {
            // Result codes below kPdxImportFailed count as an import that succeeded.
            imported = importPDXToDatabase(c.db, orvadb::fromUtf8(path).c_str(), collect) < kPdxImportFailed;
        } else {
            ImportSettings settings(collect);
            settings.setImportProperties(false, false, false, true, true, false, false, false);
            imported = importODXToDatabase(c.db, {orvadb::fromUtf8(path)}, nullptr, settings, collect, false);
        }
        // Taken before the check, so a failed import has its time recorded too.
        res.seconds.import = lap();
        if (!imported) {
            res.stage = "import";
            res.message = "the import failed";
            for (const auto& l : res.lines)
                if (l.rfind("Error", 0) == 0) {
                    res.message = l;   // the cause, not the closing line
                    break;
                }
            return res;
        }
        if (!c.db->write()) {
            res.stage = "write";
            res.message = orvadb::toUtf8(c.db->getLastError());
            return res;
        }
        c.db->close(false);
        res.seconds.write = lap();
    }

    // The closer is declared at function scope this time: the containers and the export below use
    // this database up to the return.
    DbCloser c{openKelmotDb(dbPath16.c_str(), false)};
    res.seconds.reopen = lap();
    if (!c.db) {
        res.stage = "open";
        res.message = "the database cannot be opened again (error " + std::to_string(getLastKelmotDbError()) + ")";
        return res;
    }
    std::string original = readAll(path);
    if (!pdx) {
        // Gathers the children of all lists of the root. One ODX file must give exactly one
        // container, since there is one original to compare with; a null root ends as "0
        // documents".
        OmxKelmotDbPtr root = c.db->getRoot();
        ODBObject* r = root.object();
        std::vector<ODBObject*> containers;
        for (uint32_t l = 0; r && l < r->getListCount(); ++l)
            for (uint32_t i = 0; i < r->getChildCount(l); ++i)
                containers.push_back(r->getChild(l, i));
        if (containers.size() != 1) {
            res.stage = "export";
            res.message = "the file gave " + std::to_string(containers.size()) + " documents, not one";
            return res;
        }
        ExportData job;
        job.exportFolder = orvadb::fromUtf8(workDir);
        job.entries.emplace_back(containers[0], orvadb::fromUtf8((fs::path(workDir) / "export.odx").string()));
        if (!startODXExport(c.db, job, collect)) {
            res.stage = "export";
            // Here the last line collected is taken as the cause, whereas a failed import is
            // explained by its first "Error" line.
            res.message = res.lines.empty() ? "the export failed" : res.lines.back();
            return res;
        }
        res.seconds.exportFiles = lap();
        std::string exported = readAll((fs::path(workDir) / "export.odx").string());
        // The path is the name under which the import's lines are searched; for a package member
        // it is the package file name, a slash and the member name.
        const bool same = compareDocuments(original, exported, res.lines, path, res);
        res.seconds.compare = lap();
        if (!same) {
            res.stage = "compare";
            return res;
        }
        res.lossless = true;
        return res;
    }

    MString catalog = getPDXCatalogShortName(orvadb::fromUtf8(path).c_str());
    fs::path out = fs::path(workDir) / "export.pdx";
    if (!writePDXPackage(c.db, catalog, orvadb::fromUtf8(out.string()), collect)) {
        res.stage = "export";
        res.message = res.lines.empty() ? "the package was not written" : res.lines.back();
        return res;
    }
    res.seconds.exportFiles = lap();
    // Takes the compare time on whichever return below is reached. The std::function holds a copy
    // of the lambda, but that copy still refers to the same mark, so the lap starts where the
    // export's ended.
    struct CompareLap {
        RoundTripResult& r;
        std::function<double()> lap;
        ~CompareLap() { r.seconds.compare = lap(); }
    } compareLap{res, lap};
    PdxArchive a, b;
    std::string error;
    if (!a.open(path, getPdxExtractLimit(), error) || !b.open(out.string(), getPdxExtractLimit(), error)) {
        res.stage = "export";
        res.message = error;
        return res;
    }
    // A member that the reader left out of the original cannot have been carried through, so it
    // counts as a difference before anything is compared.
    if (!a.leftOut().empty()) {
        res.stage = "compare";
        res.member = a.leftOut().front().first;
        res.difference = {"/", "member " + res.member, "none: it " + a.leftOut().front().second};
        return res;
    }
    // The sets answer which names are missing or added; the order is checked later on the entry
    // vectors themselves.
    std::set<std::string> na(a.entries().begin(), a.entries().end()), nb(b.entries().begin(), b.entries().end());
    const std::string pdxName = fs::path(path).filename().string();
    // the members the import reads as XML, by its own rule; the others are compared as bytes
    const std::string indexName = a.find("index.xml");
    // Gathered from three sources: the index itself, the files the catalogue lists with a MIME
    // type, and the members whose name alone is enough.
    std::set<std::string> xml{indexName};
    if (std::string index; !indexName.empty() && a.read(indexName, index, error))
        for (const auto& [name, mime] : catalogFileList(index))
            if (isOdxMember(name, mime))
                xml.insert(a.find(name));
    for (const auto& n : a.names())
        if (isOdxMember(n, ""))
            xml.insert(n);
    auto isXmlMember = [&xml](const std::string& n) { return xml.count(n) > 0; };
    for (const auto& n : a.entries()) {
        if (!nb.count(n)) {
            res.stage = "compare";
            res.member = n;
            res.difference = {"/", "member " + n, "no such member"};
            return res;
        }
        // An entry ending in a slash is a directory, where being present in both archives is
        // enough.
        if (n.back() == '/')
            continue;
        std::string x, y;
        a.read(n, x, error);
        b.read(n, y, error);
        bool same = isXmlMember(n) ? compareDocuments(x, y, res.lines, pdxName + "/" + n, res) : x == y;
        if (!same) {
            res.stage = "compare";
            res.member = n;
            // For XML the comparison has already filled in the difference. For other members just
            // the sizes are given, and they may be equal, as in "120 bytes" against "120 other
            // bytes".
            if (!isXmlMember(n))
                res.difference = {"/", std::to_string(x.size()) + " bytes", std::to_string(y.size()) + " other bytes"};
            return res;
        }
    }
    // The loop above finds members that were lost; this one finds members that the export added.
    for (const auto& n : nb)
        if (!na.count(n)) {
            res.stage = "compare";
            res.member = n;
            res.difference = {"/", "no such member", "member " + n};
            return res;
        }
    // Both archives hold the same names by now, so what can still differ is their order, such as
    // a, b against b, a, or how often a name occurs, which the sets hide.
    if (a.entries() != b.entries()) {
        auto listed = [](const std::vector<std::string>& names) {
            std::string s;
            for (const auto& n : names)
                s += (s.empty() ? "" : ", ") + n;
            return s;
        };
        res.stage = "compare";
        res.difference = {"/", "members in the order " + listed(a.entries()), "members in the order " + listed(b.entries())};
        return res;
    }
    if (a.comment() != b.comment()) {
        res.stage = "compare";
        res.difference = {"/", "the comment \"" + a.comment() + "\"", "the comment \"" + b.comment() + "\""};
        return res;
    }
    res.lossless = true;
    return res;
}

} // namespace odx
