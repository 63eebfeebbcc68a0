// The document's PDX export: the command and its job, the variant on the calling thread, the
// object database's part, the package's folder and the zip of it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>

#include "appconfig/KelmixPaths.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/ExportNames.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/Zipper.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr DbObjectClass kContainerKinds[] = {eOmxClass_DiagLayerContainer, eOmxClass_ComparamSpec, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary};

// Derived classes count as well, and null gives false, so callers may pass an object they have not
// tested.
bool isContainer(const ODBObject* o) {
    for (DbObjectClass k : kContainerKinds)
        if (o && o->isA(k)) return true;
    return false;
}

constexpr const char16_t* kOutOfMemory = u"Error: there is not enough memory to finish the export; it stopped";

void line(CKelEdiXDoc* doc, const CString& text) { writeOutputLine(doc, kOutputExport, text); }

CString formatted(const char16_t* format, const CString& a) {
    CString text;
    text.Format(format, a.GetString());
    return text;
}

// The temporary folder goes with everything in it, whatever the export did.
void removeTemporaryFolder(const CString& folder) {
    if (folder.IsEmpty()) return;
    std::error_code ec;
    const fs::path p(folder.ToUtf8());
    // A plain file under that name is removed too. Errors go to ec and are dropped, so a failed
    // cleanup does not change the result of the export.
    if (fs::is_directory(p, ec)) fs::remove_all(p, ec);
    else fs::remove(p, ec);
}

bool createFolder(const CString& folder) {
    std::error_code ec;
    fs::create_directories(fs::path(folder.ToUtf8()), ec);
    // The answer comes from looking at the folder, not from create_directories, which also returns
    // false when the folder already exists.
    return fs::is_directory(fs::path(folder.ToUtf8()), ec);
}

// A copy under a temporary name in the target's folder, renamed over the target when complete.
bool copyReplacing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::path partial = to;
    partial += ".partial";
    // Looks for a name nobody uses: for Data.pdx it tries Data.pdx.partial, then
    // Data.pdx.partial1, Data.pdx.partial2 and so on, so an existing file of that name is not
    // overwritten.
    for (int n = 1; fs::exists(partial, ec); ++n) {
        partial = to;
        partial += ".partial" + std::to_string(n);
    }
    if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(partial, ec);
        return false;
    }
    // Source and target of the rename lie in the same folder, whereas the source of the copy may
    // be on another volume, where a rename could fail. Until this step an existing target is
    // untouched, and on failure only the partial copy is removed.
    fs::rename(partial, to, ec);
    if (ec) {
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the object database's part

int32_t CKelEdiXDoc::exportPdxData(ExportData& data) {
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    // Both callers take 5 as a failure: exportPdxJob goes on only with 0, exportPdxPackage with
    // anything below 2.
    if (!root) return 5;
    setCustomer();
    data.progress = exportProgressToOutput;
    return static_cast<int32_t>(exportDatabaseData(m_manager->getDatabase(), data));
}

// Packs the folder into an archive inside that same folder, then copies it to pdxPath, so an
// existing package stays as it is until the new one is complete. Returns false if the folder holds
// no file, or if adding, closing or copying fails. The catalog name is taken from m_exportData and
// must be set before.
bool CKelEdiXDoc::zipPdxFolder(const CString& pdxPath, const CString& folder) {
    ODB* db = databaseOfDocument(this);
    // In the order of the package the catalog came from, as every road writes a package.
    std::map<std::string, size_t> order;
    if (db)
        for (const MString& n : getPDXMemberOrder(db, m_exportData.catalogName)) order.emplace(orvadb::toUtf8(n), order.size());
    // The list is taken before the archive exists, so it never holds itself. Files in folders go
    // under their path in the folder, as the package had them; a folder gets an entry of its own
    // where the package had one, and where it is empty (nothing else would keep it).
    const fs::path root(folder.ToUtf8());
    std::vector<std::string> members;
    bool anyFile = false;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        // The type queries get their own error code. With ec, a failed query on one item would
        // meet the loop condition and end the whole walk.
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (order.count(name + "/") || fs::is_empty(it->path(), kind)) members.push_back(name + "/");
        } else if (it->is_regular_file(kind)) {
            members.push_back(name);
            anyFile = true;
        }
    }
    if (!anyFile) return false;
    // Members the catalog's package did not list get order.size(), a rank behind all listed ones.
    // With b.odx at 0 and a.odx at 1, a new c.odx gets 2.
    auto rank = [&order](const std::string& m) {
        auto it = order.find(m);
        return it == order.end() ? order.size() : it->second;
    };
    // Sorting by name first and then stably by rank keeps unlisted members, which share one rank,
    // in alphabetical order. The result so does not depend on the order in which the file system
    // lists the folder.
    std::sort(members.begin(), members.end());
    std::stable_sort(members.begin(), members.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    const fs::path zipFile = root / Bramkit::FileTool::fileNameFromPath(pdxPath.ToUtf8());
    Bramkit::CZipper zipper;
    if (!zipper.OpenZip(zipFile.string())) return false;
    for (const std::string& m : members) {
        // The trailing slash added during the walk tells folders from files here. Files are read
        // from their place under root but stored under the relative name.
        const bool added = m.back() == '/' ? zipper.AddFolderToZip(m) : zipper.AddFileToZipAs((root / m).string(), m);
        if (!added) {
            zipper.Discard();
            return false;
        }
    }
    const std::string comment = db ? getPDXArchiveComment(db, m_exportData.catalogName) : std::string();
    if ((!comment.empty() && !zipper.SetComment(comment)) || !zipper.CloseZip()) {
        zipper.Discard();
        Bramkit::FileTool::removeFile(zipFile.string());
        return false;
    }
    const bool copied = copyReplacing(zipFile, fs::path(pdxPath.ToUtf8()));
    Bramkit::FileTool::removeFile(zipFile.string());
    return copied;
}

// Goes through the entries the package lists and adds an entry with its object for each one whose
// id belongs to a container, so that exportPdxPackage can write those as ODX files. Ids that are
// empty, unknown or of another class are passed over.
void CKelEdiXDoc::prepareExportFolder() {
    const CString folder(m_exportData.exportFolder.c_str());
    if (!createFolder(folder)) {
        AfxMessageBox(formatted(u"The directory %s could not be created within -- export aborted!", folder),
                      MB_OK | MB_ICONERROR);
        return;
    }
    ODB* db = databaseOfDocument(this);
    if (!db) return;
    // The list grows inside the loop, which may move its elements: hence the index instead of an
    // iterator, and the id taken as a copy. Added entries are visited too, but the held test below
    // keeps them from being added again.
    for (size_t i = 0; i < m_exportData.entries.size(); ++i) {
        const MString id = m_exportData.entries[i].objectId;
        if (id.empty()) continue;
        ODBObjectPtr object = db->findObjectById(static_cast<uint32_t>(std::strtoul(orvadb::toUtf8(id).c_str(), nullptr, 10)));
        if (!object || !isContainer(object.get())) continue;
        bool held = false;
        for (const ExportFileEntry& e : m_exportData.entries) held = held || e.object == object;
        if (held) continue;
        // Under the name the package lists, so that the package holds each file once.
        ExportFileEntry entry(object.get());
        entry.fileName = m_exportData.entries[i].fileName;
        m_exportData.entries.push_back(std::move(entry));
    }
}

// ---------------------------------------------------------------- the job and the command

unsigned exportPdxJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    if (COutputView* out = outputOf(doc)) COutputView::setJobOutputView(out);
    clearOutputChannel(doc, kOutputExport, true);
    line(doc, u"Export of ASAM MCD-2D (ODX) 2.2.0 data as PDX !");
    line(doc, u"");
    ExportData& data = doc->m_exportData;
    const CString folder = makeTempFolder(u"pdxExport", false);
    data.exportFolder = folder.GetString();
    data.pdxFilePath = doc->m_exportPath.GetString();
    data.quiet = true;
    if (folder.IsEmpty() || !createFolder(folder)) {
        line(doc, u"Creating temp directory...");
        line(doc, u"...failed!");
        removeTemporaryFolder(folder);
        doc->m_exportResult = 4;
        return 0;
    }
    line(doc, formatted(u"Creating temp directory %s ...", folder));
    line(doc, u"...successfully!");
    // Starts as failed and is cleared only by a successful zip, so an error result or running out
    // of memory reaches the closing line as a failure without further code.
    bool failed = true;
    try {
        const int32_t result = doc->exportPdxData(data);
        doc->m_exportResult = result;
        if (result == 0) {
            line(doc, u"Zipping the selected data...");
            const bool zipped = doc->zipPdxFolder(doc->m_exportPath, folder);
            line(doc, zipped ? u"...successfully !" : u"Failed");
            failed = !zipped;
        }
    } catch (const std::bad_alloc&) {
        line(doc, kOutOfMemory);
        doc->m_exportResult = 4;
    }
    CString end;
    end.Format(u"Export of ASAM MCD-2D (ODX) 2.2.0 data as PDX into file %s %s!", doc->m_exportPath.GetString(),
               failed ? u"failed" : u"was successful");
    line(doc, end);
    line(doc, u"***** EXPORT FINISHED *****");
    removeTemporaryFolder(folder);
    return 0;
}

void CKelEdiXDoc::OnExportAsPdx() {
    if (databaseOfDocument(this)) {
        OmxCatalogPtr catalog = m_manager->getCurrentCatalog();
        if (!catalog) {
            OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
            // Tells a database without catalogs from one where none is selected, since the user
            // has to do something different in each case.
            const bool none = !root || root->getCatalogsCount() == 0;
            AfxMessageBox(none ? u"No PDX catalog exists!\n\nPlease create a PDX catalog with all necessary data first!"
                               : u"No valid PDX catalog selected!\n\nPlease select a PDX catalog and try again!",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The reset comes before the catalog name is stored, as the job later reads that name from
        // the same data.
        resetExportJob(m_exportData);
        m_exportData.catalogName = catalog.object()->getShortName();
        if (!checkBeforeExport()) return;
        const CString proposed = CString(m_exportData.catalogName.c_str()) + u".pdx";
        for (;;) {
            CJqvFileDialog dlg(FALSE, proposed, proposed, 0xc04, u"PDX Files (*.pdx)|*.pdx||", u"Preferences",
                               u"LastPDXExportPath", getUserProfileFolder());
            dlg.SetTitleString(u"Zip PDX to...");
            dlg.SetOkButtonString(u"OK");
            if (dlg.DoModal() != IDOK) return;
            m_exportPath = dlg.GetPathName();
            // A new file name leaves the loop at once. For an existing file, write protection ends
            // the command, a No opens the dialog again, and only a Yes goes on to the export.
            if (!fileExistsAt(m_exportPath)) break;
            if (isWriteProtectedFile(m_exportPath)) {
                AfxMessageBox(u"Pdx file already exists and is write protected !\r\nPlease remove write protection first !",
                              MB_OK | MB_ICONERROR);
                return;
            }
            if (AfxMessageBox(u"Pdx file already exists! Overwrite?", MB_YESNO | MB_ICONQUESTION) != IDYES) continue;
            // The package replaces the file only once it is complete.
            makeWritable(m_exportPath);
            break;
        }
    }
    m_exportRunning = true;
    runInWorkerThread(this, exportPdxJob);
    m_exportRunning = false;
}

// Does the work of the PDX command on the calling thread, with the target and catalog given by the
// caller and no file dialog. Mind the return value: true means that the package failed.
bool CKelEdiXDoc::exportPdxPackage(const CString& pdxPath, const CString& catalogName) {
    resetExportJob(m_exportData);
    m_exportData.quiet = true;
    m_exportData.pdxFilePath = pdxPath.GetString();
    m_exportData.catalogName = catalogName.GetString();
    if (COutputView* out = outputOf(this)) {
        out->clearChannel(kOutputExport, true);
        COutputView::setJobOutputView(out);
    }
    line(this, u"Export of ASAM MCD-2D (ODX) 2.2.0 data as PDX !");
    line(this, u"");
    const CString folder = makeTempFolder(u"pdxExport", false);
    m_exportData.exportFolder = folder.GetString();
    if (folder.IsEmpty()) {
        line(this, u"Creating temp directory failed!");
        return true;
    }
    line(this, formatted(u"Creating temp directory %s succeeded", folder));
    // The library's part, the ODX files and the zip; the temporary folder goes whatever they did.
    auto write = [&]() -> bool {
        bool packageFailed = false;
        m_exportResult = exportPdxData(m_exportData);
        // A result of 1 still lets the package go on here, while exportPdxJob zips only after 0.
        if (m_exportResult >= 2) {
            packageFailed = true;
        } else {
            prepareExportFolder();
            CWaitCursor wait;
            bool hasObjects = false;
            for (const ExportFileEntry& e : m_exportData.entries) hasObjects = hasObjects || e.object;
            if (hasObjects) {
                line(this, u"Export of ODX data...");
                // Only the containers: the files the catalog lists are written already.
                ExportData containers = m_exportData;
                // Works on a copy, so m_exportData keeps its full list. The copy also inherits
                // quiet, which keeps exportOdxCategory from writing its finishing line in the
                // middle of this report.
                std::erase_if(containers.entries, [](const ExportFileEntry& e) { return !e.object; });
                containers.withReferencedFiles = false;
                const bool ok = exportOdxCategory(containers);
                line(this, ok ? u"...successfully !" : u"...failed !");
                m_exportResult = std::max<int32_t>(m_exportResult, ok ? 0 : 4);
                packageFailed = packageFailed || !ok;
            }
            line(this, u"Zipping the selected data...");
            if (zipPdxFolder(pdxPath, folder)) {
                line(this, u"...successfully !");
                line(this, u"Copying PDX file in the selected path...");
            } else {
                packageFailed = true;
                line(this, u"...failed !");
            }
            line(this, u"");
            CString end;
            end.Format(u"Export of ASAM MCD-2D (ODX) 2.2.0 data as PDX into file %s %s!", pdxPath.GetString(),
                       packageFailed ? u"failed" : u"was successful");
            line(this, end);
            line(this, u"***** EXPORT FINISHED *****");
        }
        return packageFailed;
    };
    bool packageFailed = false;
    try {
        packageFailed = write();
    } catch (const std::bad_alloc&) {
        line(this, kOutOfMemory);
        m_exportResult = 4;
        packageFailed = true;
    }
    removeTemporaryFolder(folder);
    return packageFailed;
}


