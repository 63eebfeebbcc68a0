/*
 * Runs the check over a database, exports it in several forms, and later holds what the check said
 * against what an outside ODX reader makes of the files. checkAndExport fills one Judged with
 * error lines, paths and any export failure; it compares nothing itself. expectCleanMeansLoaded
 * and expectCleanMeansDecoded take a vector of these, hand the paths to the reader in one call
 * each and match its answers back by position. The exported files must therefore still exist when
 * those two run, while the databases may already be released.
 */
#include "tests/app/strict_reader_exports.h"

#include <gtest/gtest.h>

#include <fstream>

#include "expertview/PdxCatalogOfAllData.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_internal.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "tests/support/strict_reader.h"

namespace strict_reader {

// A plain, case-sensitive search: an empty part matches each line, and no match gives an empty
// string.
std::string CaughtFindings::with(const std::string& part) const {
    std::string out;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) out += l + "\n";
    return out;
}

CaughtFindings checkedDatabase(ODB* db) {
    // The configuration is reached through a global getter, so settings left by an earlier user
    // are reset first. They are not put back afterwards.
    getCheckerConfiguration()->resetToDefaults();
    CaughtFindings findings;
    OdbEventCallback* was = db->getEventCallback();
    db->setEventCallback(&findings);
    checkDatabase(OmxKelmotDbPtr(db->getRoot()).get(), false, false);
    // The sink is a local of this function, so the former callback goes back before the return;
    // otherwise the database would keep a pointer to an object that is gone.
    db->setEventCallback(was);
    return findings;
}

Judged checkAndExport(ODB* db, const std::string& road, const std::filesystem::path& folder) {
    Judged j;
    j.road = road;
    // rfind at position 0 tests the start of the line: "Error ..." counts, a line with the word
    // further on does not. Findings of other severities thus leave errors empty, and the database
    // passes as clean.
    for (const std::string& l : checkedDatabase(db).lines)
        if (l.rfind("Error", 0) == 0) j.errors += l + "\n";
    OmxKelmotDbPtr root = db->getRoot();
    const std::filesystem::path odx = folder / "odx";
    std::filesystem::create_directories(odx);
    ExportData job;
    job.exportFolder = orvadb::fromUtf8(odx.string());
    job.quiet = true;
    // The documents are found through the metadata: a list of the root whose item class is
    // OdxCategory, or derives from it, gives one entry per item. Their number is kept because the
    // reader's own count is held against it later.
    for (const orvadb::MemberMeta* m : root.object()->getClassMeta()->members)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && m->itemClass->isA(orvadb::classByName("OdxCategory")))
            for (uint32_t i = 0; i < orvadb::getItemCount(root.object(), m); ++i)
                job.entries.emplace_back(orvadb::getItem(root.object(), m, i));
    j.documents = job.entries.size();
    if (!startODXExport(db, job, nullptr)) j.exported = "the ODX export failed";
    for (const auto& e : std::filesystem::recursive_directory_iterator(odx))
        if (e.is_regular_file()) j.odx.push_back(e.path());
    // Done before the catalog of all data is appended, so that packages lists the database's own
    // catalogs alone. The files are numbered by index, catalog_0.pdx, catalog_1.pdx, so an empty
    // or repeated short name does not touch the path.
    for (uint32_t i = 0; i < root->getCatalogsCount(); ++i) {
        const MString name = root->getCatalogs(i)->getShortName();
        j.packages.emplace_back(orvadb::toUtf8(name), folder / ("catalog_" + std::to_string(i) + ".pdx"));
        if (!writePDXPackage(db, name, orvadb::fromUtf8(j.packages.back().second.string()), nullptr))
            j.exported += (j.exported.empty() ? "" : "; ") + ("the package of the catalog " + j.packages.back().first + " failed");
    }
    OmxCatalogPtr catalog = appendPdxCatalogOfAllData(root);
    if (!catalog) {
        j.exported = "no catalog of all data";
        return j;
    }
    fillPdxCatalogOfAllData(CString(db->getFilePath()), catalog, root);
    j.pdx = folder / "all.pdx";
    if (!writePDXPackage(db, catalog->getShortName(), orvadb::fromUtf8(j.pdx.string()), nullptr))
        j.exported += (j.exported.empty() ? "" : "; ") + std::string("the PDX export failed");
    // Its package is written by now, so the added catalog goes and the database keeps the catalogs
    // it came with.
    orvadb::removeObject(catalog.object());
    catalog = nullptr;
    db->commit(true);
    return j;
}

namespace {

// Refusals of valid ODX by the pinned reader, each with the smallest valid file it refuses so.
struct ReaderFault {
    // Compared as a whole with the reader's verdict, so it has to match to the last character.
    const char* refusal;
    // Loaded beside the exports, to show that the reader still refuses it with exactly this text.
    const char* validFile;
};
const ReaderFault kReaderFaults[] = {
    // It reads a VARIABLE-GROUP without its ID, then requires one.
    {"TypeError: VariableGroup.__init__() missing 1 required keyword-only argument: 'odx_id'",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"DLC\">"
     "<SHORT-NAME>DLC</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"BV\"><SHORT-NAME>BV</SHORT-NAME><VARIABLE-GROUPS>"
     "<VARIABLE-GROUP ID=\"VG\"><SHORT-NAME>VG</SHORT-NAME></VARIABLE-GROUP></VARIABLE-GROUPS></BASE-VARIANT>"
     "</BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n"},
    // It knows the DIAGNOSTIC-CLASS READ-DYN-DEFMESSAGE of ODX 2.2 by another name only.
    {"OdxError: Encountered unknown diagnostic class type 'READ-DYN-DEFMESSAGE'",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"DLC\">"
     "<SHORT-NAME>DLC</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"BV\"><SHORT-NAME>BV</SHORT-NAME><DIAG-COMMS>"
     "<DIAG-SERVICE ID=\"S\" DIAGNOSTIC-CLASS=\"READ-DYN-DEFMESSAGE\"><SHORT-NAME>S</SHORT-NAME><REQUEST-REF ID-REF=\"RQ\"/>"
     "</DIAG-SERVICE></DIAG-COMMS><REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME></REQUEST></REQUESTS>"
     "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n"},
};

// A package whose index.xml lists a file it does not hold is refused here: a reader that reads
// the members only would not notice. Empty when the index lists only what the package holds.
std::string unheldIndexFiles(const std::filesystem::path& package) {
    odx::PdxArchive zip;
    std::string error, index;
    // An archive that does not open, or has no index, is reported as text as well, so the caller
    // handles it like a file that is not held.
    if (!zip.open(package.string(), odx::getPdxExtractLimit(), error)) return "it cannot be opened: " + error;
    if (!zip.read("index.xml", index, error)) return "it holds no index.xml: " + error;
    std::string unheld;
    for (const auto& [name, mime] : odx::catalogFileList(index))
        if (!zip.contains(name)) unheld += " \"" + name + "\"";
    return unheld.empty() ? "" : "index.xml lists files it does not hold:" + unheld;
}

// Asks for an exact match: a similar refusal about another argument or class still counts against
// the export. An empty verdict matches nothing, as no entry of the table is empty.
bool readersOwn(const std::string& verdict) {
    for (const ReaderFault& f : kReaderFaults)
        if (verdict == f.refusal) return true;
    return false;
}

}  // namespace

// All sets go to the reader in one call, and the verdicts are found again by position: first the
// files of kReaderFaults, then for each database its ODX, its PDX and its packages. With 2 faults
// and a first database of 3 packages, its ODX is set 2, its PDX 3, its packages 4 to 6, and the
// next database starts at 7.
void expectCleanMeansLoaded(const std::vector<Judged>& judged, const std::filesystem::path& folder) {
    std::vector<std::vector<std::filesystem::path>> sets;
    for (size_t i = 0; i < std::size(kReaderFaults); ++i) {
        const std::filesystem::path file = folder / ("reader_fault_" + std::to_string(i) + ".odx-d");
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the reader runs.
        std::ofstream(file, std::ios::binary) << kReaderFaults[i].validFile;
        sets.push_back({file});
    }
    std::vector<size_t> first;   // per judged database, the index of its ODX set; its PDX and packages follow
    for (const Judged& j : judged) {
        first.push_back(sets.size());
        sets.push_back(j.odx);
        // Pushed even if the export failed and the path is empty: the offsets from first hold only
        // when each database fills the same slots.
        sets.push_back({j.pdx});
        for (const auto& [name, package] : j.packages) sets.push_back({package});
    }
    const std::vector<kelmot::test::StrictVerdict> verdicts = kelmot::test::strictLoad(sets);
    for (size_t i = 0; i < std::size(kReaderFaults); ++i)
        EXPECT_EQ(verdicts[i].refusal, kReaderFaults[i].refusal) << "the reader's fault is not as noted: " << kReaderFaults[i].validFile;
    for (size_t i = 0; i < judged.size(); ++i) {
        const Judged& j = judged[i];
        if (!j.errors.empty() && !j.whateverF7Says) continue;   // F7 says why, and the export may refuse
        // A failed export is reported with its own reason, and its verdicts are left unread.
        if (!j.exported.empty()) {
            ADD_FAILURE() << j.road << ": " << j.exported;
            continue;
        }
        std::string refusals;
        // Gathers instead of failing at once, so a database gives one failure with all its
        // refusals. The documents are counted only where the reader took the set, since a refused
        // one has no count to compare.
        auto judge = [&](const std::string& kind, const kelmot::test::StrictVerdict& verdict, bool whole) {
            if (!verdict.refusal.empty() && !readersOwn(verdict.refusal)) refusals += "\n  " + kind + ": " + verdict.refusal;
            if (whole && verdict.refusal.empty() && verdict.documents != static_cast<int>(j.documents))
                refusals += "\n  " + kind + ": it reads " + std::to_string(verdict.documents) + " of the " +
                            std::to_string(j.documents) + " documents";
        };
        judge("ODX", verdicts[first[i]], true);
        judge("PDX", verdicts[first[i] + 1], true);
        // A catalog's package holds what the catalog lists, not always every document.
        for (size_t p = 0; p < j.packages.size(); ++p) {
            const std::string kind = "the package of the catalog " + j.packages[p].first;
            judge(kind, verdicts[first[i] + 2 + p], false);
            if (const std::string unheld = unheldIndexFiles(j.packages[p].second); !unheld.empty()) refusals += "\n  " + kind + ": " + unheld;
        }
        if (!refusals.empty())
            ADD_FAILURE() << j.road << (j.whateverF7Says ? ": the strict reader refuses the export of what it took"
                                                         : ": F7 finds no error, and the strict reader refuses the export")
                          << refusals;
    }
}

// Here whateverF7Says has no effect: a database with error lines is left out even if it is set.
// sets and clean grow together, so decoded[i] belongs to clean[i]; the pointers in clean point
// into judged, which stays unchanged meanwhile.
void expectCleanMeansDecoded(const std::vector<Judged>& judged) {
    std::vector<std::vector<std::filesystem::path>> sets;
    std::vector<const Judged*> clean;
    for (const Judged& j : judged)
        if (j.errors.empty() && j.exported.empty()) {
            sets.push_back(j.odx);
            clean.push_back(&j);
        }
    const std::vector<kelmot::test::StrictDecoding> decoded = kelmot::test::strictDecode(sets);
    for (size_t i = 0; i < clean.size(); ++i) {
        // a set the reader refuses is named by expectCleanMeansLoaded; one the decoding never
        // reached is a fault of its own
        if (decoded[i].refusal.rfind("not judged", 0) == 0)
            ADD_FAILURE() << clean[i]->road << ": the strict reader's decoding did not judge it: " << decoded[i].refusal;
        else if (decoded[i].refusal.empty() && !decoded[i].failures.empty())
            ADD_FAILURE() << clean[i]->road << ": F7 finds no error, and the strict reader decodes wrongly: " << decoded[i].failures;
    }
}

}  // namespace strict_reader
