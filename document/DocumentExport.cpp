// The document's ODX exports: all containers by default names or per file, the current container,
// the current layer, and the export filtered by audiences; their jobs on the worker thread.
#include <algorithm>
#include <filesystem>
#include <set>

#include "appconfig/KelmixPaths.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/ExportNames.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/malvotte/malvotte.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "platform/pavlet/progressbar.h"

namespace {

// Hide read-only, path must exist, extension different.
constexpr DWORD kExportDialogFlags = 0xc04;
// Both placeholders take the same extension, so a container file .odx-d gives "ODX Files
// (*.odx-d)|*.odx-d|ODX Files (*.odx)|*.odx||": the kind's own files come first, plain ODX second.
// Each entry is a label and a pattern parted by bars, and the double bar closes the list.
constexpr const char16_t* kKindFirstFilter = u"ODX Files (*%s)|*%s|ODX Files (*.odx)|*.odx||";

struct ContainerKind {
    DbObjectClass cls;
    const char16_t* name;
};
// kindNameOf walks this table from the front, so its order decides only in the second pass, where
// an object could match more than one row through isA. kContainerKinds of the PDX export holds the
// same eight classes; a new kind belongs in both.
constexpr ContainerKind kKinds[] = {{eOmxClass_DiagLayerContainer, u"DiagLayerContainer"}, {eOmxClass_ComparamSpec, u"ComparamSpec"},  {eOmxClass_ComparamSubset, u"ComparamSubset"},
                                    {eOmxClass_VehicleInfoSpec, u"VehicleInfoSpec"},     {eOmxClass_Flash, u"Flash"},         {eOmxClass_MultipleEcuJobSpec, u"MultipleEcuJobSpec"},
                                    {eOmxClass_EcuConfig, u"EcuConfig"},          {eOmxClass_FunctionDictionary, u"FunctionDictionary"}};

// The exact class id is tried over the whole table before any isA test, so an object whose own
// class is listed gets that name even if an earlier row were one of its base classes. A null
// object, or one of no listed kind, gives an empty string.
CString kindNameOf(const ODBObject* o) {
    for (const ContainerKind& k : kKinds)
        if (o && o->getClassId() == k.cls) return k.name;
    // a class derived from a kind
    for (const ContainerKind& k : kKinds)
        if (o && o->isA(k.cls)) return k.name;
    return CString();
}

// The format must hold exactly two %s. The arguments go through a variable argument list, hence
// GetString(): the format expects character pointers.
CString formatted(const char16_t* format, const CString& a, const CString& b) {
    CString text;
    text.Format(format, a.GetString(), b.GetString());
    return text;
}

CString folderOfPath(const CString& path) {
    Bramkit::PathString folder(path.ToUtf8());
    folder.goUp();
    return CString::FromUtf8(folder.str());
}

CString fileNameOfPath(const CString& path) { return CString::FromUtf8(Bramkit::FileTool::fileNameFromPath(path.ToUtf8())); }

// The extension of a file name, with its dot ("" without one).
CString extensionOfName(const CString& name) {
    // The last dot counts: "Body.v2.odx-d" gives ".odx-d", which keeps the hyphenated kind
    // extension whole.
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot);
}

// The job's closing lines; a failed export says so before them.
void writeExportEnd(CKelEdiXDoc* doc, bool ok, bool finishedLine) {
    if (!ok) writeOutputLine(doc, kOutputExport, u"Error: Export failed!");
    // Quiet exports pass false here, because exportPdxPackage writes a finishing line of its own
    // once the zip is done too.
    if (finishedLine) writeOutputLine(doc, kOutputExport, u"**** EXPORT FINISHED ****");
}

// One save dialog of the ODX exports, in the remembered folder or, when given, in startFolder.
// False on Cancel.
bool askFileName(const CString& defaultExtension, const CString& fileName, const CString& filter, const CString& title,
                 CString& chosen, INT_PTR& result, const CString& startFolder = CString()) {
    // An empty startFolder selects the remembered folder, with the user's profile folder passed
    // along as well. With a startFolder both preference names are null, so the dialog is given
    // that folder alone.
    const bool remembered = startFolder.IsEmpty();
    CJqvFileDialog dlg(FALSE, defaultExtension, fileName, kExportDialogFlags, filter, remembered ? u"Preferences" : nullptr,
                       remembered ? u"LastOdxExportPath" : nullptr, remembered ? getUserProfileFolder() : startFolder);
    dlg.SetTitleString(title);
    dlg.SetOkButtonString(u"Export");
    result = dlg.DoModal();
    // The path is read after Cancel as well; callers must look at the return value or at result
    // before they use chosen. Since only IDCANCEL gives false, a caller that needs a confirmed
    // name has to test result for IDOK too.
    chosen = dlg.GetPathName();
    return result != IDCANCEL;
}

// The first free name of name's stem and extension that no chosen path and no file in the folder has.
CString freeExportFileName(const CString& folder, const CString& name, const std::set<CString>& chosen) {
    const Bramkit::PathString in(folder.ToUtf8());
    // The leading :: reaches the global function of the same name, which is handed a test for
    // taken candidates. A candidate is taken when its full path in the folder was already chosen
    // or when a file exists there, so the result collides neither with this export nor with the
    // disk.
    return CString(::freeExportFileName(name.GetString(), [&](const MString& candidate) {
        const CString path = CString::FromUtf8(in.combine(orvadb::toUtf8(candidate)).str());
        return chosen.count(path) > 0 || fileExistsAt(path);
    }));
}

// Copies keep their original's file name: each document still gets a file of its own, and the
// author learns which was renamed.
void tellDistinctFileNames(CKelEdiXDoc* doc, ExportData& data) {
    const std::vector<ExportFileEntry>& entries = data.entries;
    // The call renames entries inside data, and entries refers to that same vector, so the loop
    // body already sees the new names while name still carries the old one.
    for (const auto& [index, name] : makeExportFileNamesDistinct(data)) {
        const ExportFileEntry& e = entries[index];
        // Finds the entry that kept the name. If entries 0 and 2 both had Body.odx-d and 2 was
        // renamed, the search for Body.odx-d stops at entry 0. The message dereferences the
        // result, so one entry must still hold the old name.
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const ExportFileEntry& o) { return o.fileName == name; });
        auto what = [](const ExportFileEntry& x) {
            return kindNameOf(x.object.get()) + u" \"" + CString(x.object ? x.object->getShortName() : MString()) + u"\"";
        };
        CString text;
        text.Format(u"Warning: the %s has the file name %s of the %s; it is written to %s", what(e).GetString(),
                    CString(name).GetString(), what(*first).GetString(), CString(e.fileName).GetString());
        writeOutputLine(doc, kOutputExport, text);
    }
}

// The per-file naming of Export as ODX: the state the dialogs share.
struct ExportNaming {
    // One instance serves a whole run of nameEntry calls. folder is that of the first confirmed
    // file; yesToAll sends later entries there without a dialog; askAnew lasts for one repeat of
    // the dialog, newNameTitles for the rest of the run. chosen holds full paths and may be filled
    // beforehand, as OnExportAsOdx does.
    bool folderChosen = false, yesToAll = false, askAnew = false, newNameTitles = false;
    std::set<CString> chosen;
    MString folder;

    // The file of one entry; false when the whole naming is cancelled. With startFolder the
    // dialog opens there.
    bool nameEntry(ExportFileEntry& entry, bool forceNewNameTitle, const CString& startFolder = CString()) {
        // After "yes to all" the entry keeps its proposed file name and only gets a path: with
        // folder /out and the name Body.odx-d it becomes /out/Body.odx-d.
        if (folderChosen && yesToAll && !askAnew) {
            entry.filePath = orvadb::fromUtf8(
                Bramkit::PathString(orvadb::toUtf8(folder)).combine(orvadb::toUtf8(entry.fileName)).str());
            return true;
        }
        const CString name(entry.fileName);
        const CString extension = extensionOfName(name);
        const CString filter = formatted(kKindFirstFilter, extension, extension);
        const CString kind = kindNameOf(entry.object.get()), shortName(entry.object ? entry.object->getShortName() : MString());
        // Each turn shows the dialog once. A name already used in this run, or a No to
        // overwriting, starts another turn with the original proposal; Cancel in the dialog or in
        // the overwrite question ends the whole naming.
        for (;;) {
            const bool newTitle = askAnew || newNameTitles || forceNewNameTitle;
            const CString title = formatted(newTitle ? u"Enter new file name for %s \"%s\"" : u"Export of %s \"%s\"",
                                            kind, shortName);
            askAnew = false;
            CString path;
            INT_PTR result = IDCANCEL;
            if (!askFileName(extension, name, filter, title, path, result, startFolder)) return false;
            if (result != IDOK) return true;
            // This test comes before the one on disk, because the files of this run are not
            // written yet: two containers given the same new path would otherwise pass unnoticed
            // and share one file.
            if (chosen.count(path)) {
                CString text;
                text.Format(u"You already selected the name %s for another file!\n Please select a new one!",
                            path.GetString());
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                continue;
            }
            if (fileExistsAt(path)) {
                CString text;
                text.Format(u"ODX File:\n%s\nalready exists!\r\n\nOverwrite?", path.GetString());
                const int answer = StdYesNoToAllDlg(u"Overwrite", text);
                if (answer == IDCANCEL) return false;
                if (answer == IDNO || answer == IDNOTOALL) {
                    // "No to all" does not skip the entry. It asks for another name as a plain No
                    // does, and in addition keeps the "Enter new file name" title for the entries
                    // that follow.
                    if (answer == IDNOTOALL) newNameTitles = true;
                    askAnew = true;
                    continue;
                }
                if (answer == IDYESTOALL) yesToAll = true;
                makeWritable(path);
            }
            entry.filePath = path.GetString();
            entry.fileName = fileNameOfPath(path).GetString();
            chosen.insert(path);
            // Only the first confirmed path sets the folder. Later files may go elsewhere without
            // moving it, and chooseExportFileNames hands it on as the export folder.
            if (!folderChosen) {
                folder = folderOfPath(path).GetString();
                folderChosen = true;
            }
            return true;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------- naming

void CKelEdiXDoc::assignExportFileNames() {
    // The call below needs its leading ::, since the plain name would find this member function
    // instead of the global one.
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    ::assignExportFileNames(root.object(), m_exportData);
}

// Works on m_exportObject, which must be set before the call. On false the three output strings
// are left as they were.
bool CKelEdiXDoc::containerFileName(CString& name, CString& extension, CString& kindExtension) {
    MString n, e, k;
    if (!::containerFileName(m_exportObject, n, e, k)) return false;
    name = n.c_str();
    extension = e.c_str();
    kindExtension = k.c_str();
    return true;
}

// The list is reversed and then walked from its end, so the dialogs come in the original order
// while the list stays reversed for the export. With A, B, C it becomes C, B, A, and i runs 2, 1,
// 0: A is asked first. False means the user cancelled, and the caller must not start the export.
bool CKelEdiXDoc::chooseExportFileNames() {
    std::reverse(m_exportData.entries.begin(), m_exportData.entries.end());
    ExportNaming naming;
    for (size_t i = m_exportData.entries.size(); i-- > 0;)
        if (!naming.nameEntry(m_exportData.entries[i], false)) return false;
    if (naming.folderChosen) m_exportData.exportFolder = naming.folder;
    return true;
}

// ---------------------------------------------------------------- the jobs

unsigned exportAllJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    ODB* db = databaseOfDocument(doc);
    if (!db) return 0;
    const bool ok = startODXExport(db, doc->m_exportData, CKelEdiXDoc::exportProgressToOutput);
    // Here 1 means success, as in exportOdxCategory, whereas exportContainerJob stores a status in
    // the same field in which 0 is success. Whoever reads m_exportResult has to know which job
    // ran. The job's own return value is 0 on every path.
    doc->m_exportResult = ok ? 1 : 0;
    writeExportEnd(doc, ok, true);
    return 0;
}

// Shared by OnExportAsam and OnExportLayer, which set m_exportObject and m_exportPath beforehand.
// The job builds a list of a single entry with its full path, so the shared export data is reset
// before it is filled.
unsigned exportContainerJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    ODB* db = databaseOfDocument(doc);
    if (!db) return 0;
    if (COutputView* out = outputOf(doc)) COutputView::setJobOutputView(out);
    ExportData& data = doc->m_exportData;
    resetExportJob(data);
    data.exportFolder = folderOfPath(doc->m_exportPath).GetString();
    data.progress = CKelEdiXDoc::exportProgressToOutput;
    data.entries.emplace_back(doc->m_exportObject, std::u16string_view(doc->m_exportPath.GetString()));
    doc->m_exportResult = static_cast<int32_t>(exportDatabaseData(db, data));
    writeExportEnd(doc, doc->m_exportResult == 0, true);
    // The job runs on the worker thread, so the channel switch is handed to the user interface
    // thread. The lambda captures nothing and gets the view through its void pointer.
    if (COutputView* out = outputOf(doc))
        AfxRunOnUIThread([](void* o) { static_cast<COutputView*>(o)->selectChannel(kOutputExport); }, out);
    return 0;
}

// Runs the export on the calling thread; exportPdxPackage uses it for its containers. With
// data.quiet set it neither brings up the export channel nor writes the finishing line, but errors
// and rename warnings are still written.
bool CKelEdiXDoc::exportOdxCategory(ExportData& data) {
    ODB* db = databaseOfDocument(this);
    if (!db) return false;
    if (!data.quiet) showExportChannel(this);
    // Files that go into a folder that is not there: the author is told why, once.
    std::error_code ec;
    // An entry without a path of its own is written into exportFolder, so the folder matters only
    // if there is such an entry. When the user named each file, a missing folder is no reason to
    // stop.
    const bool intoFolder = std::any_of(data.entries.begin(), data.entries.end(),
                                        [](const ExportFileEntry& e) { return e.filePath.empty(); });
    if (intoFolder && !data.exportFolder.empty() &&
        !std::filesystem::is_directory(std::filesystem::path(orvadb::toUtf8(data.exportFolder)), ec)) {
        CString why;
        why.Format(u"Error: The export folder %s does not exist.", data.exportFolder.c_str());
        writeOutputLine(this, kOutputExport, why);
        m_exportResult = 0;
        writeExportEnd(this, false, !data.quiet);
        return false;
    }
    // Must come before the export starts, because it changes the file names in data that the
    // writer then uses.
    tellDistinctFileNames(this, data);
    const bool ok = startODXExport(db, data, exportProgressToOutput);
    m_exportResult = ok ? 1 : 0;
    writeExportEnd(this, ok, !data.quiet);
    return ok;
}

// ---------------------------------------------------------------- the commands

void CKelEdiXDoc::OnExportAsOdx() {
    if (!databaseOfDocument(this) || !checkBeforeExport()) return;
    resetExportJob(m_exportData);
    if (AfxMessageBox(u"Do you want to take over the default file names automatically?\nFiles which already exist "
                      u"will be overwritten!",
                      MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CXFolderDialog dlg(getLastOdxExportWithDefaultPath());
        dlg.SetTitleString(u"Select Export Directory");
        dlg.SetOkButtonString(u"Save");
        if (dlg.DoModal() != IDOK || dlg.GetPath().IsEmpty()) return;
        const CString folder = dlg.GetPath();
        m_exportData.exportFolder = folder.GetString();
        setLastOdxExportWithDefaultPath(folder + u"/");
        assignExportFileNames();
        // A later container that proposes a name an earlier one has would overwrite its file:
        // it gets a file of its own from the user.
        ExportNaming naming;
        // The set starts with the default path of every entry, so a replacement name can't hit a
        // file that another container is about to write, even though none of them exists yet.
        for (const ExportFileEntry& e : m_exportData.entries)
            naming.chosen.insert(CString::FromUtf8(Bramkit::PathString(folder.ToUtf8()).combine(orvadb::toUtf8(e.fileName)).str()));
        // The conflicting indexes are computed once, before the loop renames anything. Each such
        // entry gets a free name as its proposal, and the user may change it; Cancel at any of
        // them gives up the whole export. Entries without a conflict keep an empty path and go
        // into exportFolder.
        for (size_t i : exportNameConflicts(m_exportData)) {
            ExportFileEntry& e = m_exportData.entries[i];
            e.fileName = freeExportFileName(folder, CString(e.fileName), naming.chosen).GetString();
            if (!naming.nameEntry(e, true, folder)) return;
        }
    } else {
        assignExportFileNames();
        if (!chooseExportFileNames()) return;
    }
    CWaitCursor wait;
    if (m_exportData.entries.empty()) return;
    destroyProgressBar(this);
    m_progressBar = new CProgressBar(u"Processing data...", 100, static_cast<int>(m_exportData.entries.size()), FALSE, 0);
    // The job gets only the document pointer, so the bar is also published through this global
    // before the worker starts.
    g_jobProgressBar = m_progressBar;
    showExportChannel(this);
    m_exportRunning = true;
    // The lines after this call rely on it returning only when the job has ended: the running flag
    // is cleared and the progress bar destroyed right away.
    runInWorkerThread(this, exportAllJob);
    m_exportRunning = false;
    destroyProgressBar(this);
}

namespace {

// The save dialog of Export ASAM and Export layer, the question for an existing file; false on Cancel.
bool askSingleExportTarget(CKelEdiXDoc* doc, const CString& defaultExtension, const CString& name, const CString& filter) {
    for (;;) {
        CString path;
        INT_PTR result = IDCANCEL;
        if (!askFileName(defaultExtension, name, filter, u"ODX Export", path, result) || result != IDOK) return false;
        doc->m_exportPath = path;
        if (!fileExistsAt(path)) return true;
        if (AfxMessageBox(u"ODX File: " + path + u"\r\nalready exists! Overwrite?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        // The writer replaces the file only once the new one is complete: nothing is deleted first.
        makeWritable(path);
        return true;
    }
}

}  // namespace

// The order matters: checkCategoryJob reads m_categoryToCheck and its verdict is read from
// m_checkResult, where anything above 2 stops the export. m_exportObject must then be set before
// containerFileName, which derives the proposal from it.
void CKelEdiXDoc::OnExportAsam() {
    if (!databaseOfDocument(this)) return;
    OmxOdxCategoryPtr category = m_manager->getCurrentOdxCategory();
    if (!category) return;
    m_categoryToCheck = category.object();
    runInWorkerThread(this, checkCategoryJob);
    if (m_checkResult > 2) {
        CString text;
        text.Format(u"The ODXCategory \"%s\" is not consistent! Export is not possible!",
                    CString(category.object()->getShortName()).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    m_exportObject = category.object();
    CString name, extension, kindExtension;
    if (!containerFileName(name, extension, kindExtension)) return;
    // A hyphen marks an extension that names its kind. With .odx-d that pattern leads the filter;
    // with plain .odx the ODX pattern leads and the kind's extension is offered second, so the
    // preselected pattern fits the proposed name.
    const CString filter = extension.Find(u'-') >= 0
                               ? formatted(kKindFirstFilter, extension, extension)
                               : formatted(u"ODX Files (*.odx)|*.odx|ODX Files (*%s)|*%s||", kindExtension, kindExtension);
    if (!askSingleExportTarget(this, extension, name, filter)) return;
    runInWorkerThread(this, exportContainerJob);
}

void CKelEdiXDoc::OnExportLayer() {
    if (!databaseOfDocument(this)) return;
    OmxDiagLayerPtr layer = m_manager->getCurrentDiagLayer();
    if (!layer) return;
    m_layerToCheck = layer.object();
    runInWorkerThread(this, checkLayerJob);
    // The findings stand in the Consistency channel.
    if (m_checkResult > 2) return;
    // The layer is exported under its container's file name, so a parent of that kind is required;
    // a layer without one is refused even if the check passed.
    ODBObject* container = layer.object()->getParent();
    if (!container || !container->isA(eOmxClass_DiagLayerContainer)) {
        CString text;
        text.Format(u"The DiagLayer \"%s\" is not consistent! Export is not possible!",
                    CString(layer.object()->getShortName()).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    // The parts of the container's ODX file name; the layer's own name without one.
    const orvadb::MemberMeta* fileMember = container->getClassMeta()->member("FileName");
    const CString file = fileNameOfPath(fileMember ? CString(orvadb::getText(container, fileMember)) : CString());
    const int dot = file.ReverseFind(u'.');
    CString name = dot < 0 ? file : file.Left(dot), extension = dot < 0 ? CString() : file.Mid(dot);
    // For Body.odx-d the split gives Body and .odx-d. A name such as .odx has nothing before its
    // dot and falls back. The name ".." needs its own test: its last dot is at index 1, so the
    // part before it is "." and not empty.
    if (name.IsEmpty() || file == u"..") {
        name = CString(layer.object()->getShortName());
        extension = u".odx-d";
    }
    const CString filter = extension.Find(u'-') >= 0 ? formatted(kKindFirstFilter, extension, extension)
                                                      : CString(u"ODX Files (*.odx)|*.odx|ODX Files (*.odx-d)|*.odx-d||");
    if (!askSingleExportTarget(this, u"*.odx-d", name, filter)) return;
    m_exportObject = layer.object();
    m_exportRunning = true;
    runInWorkerThread(this, exportContainerJob);
    m_exportRunning = false;
}

// Unlike the other commands this one leaves m_exportData and the worker jobs of this class alone:
// it passes the document's path to the wizard and reports in the info channel. A result of 0 is
// success; any other value gives the same general error line.
void CKelEdiXDoc::OnExportByAudience() {
    if (!checkBeforeExport()) return;
    CWaitCursor wait;
    const CString path = GetPathName();
    const unsigned result = runExportWizard(AfxGetMainWnd(), path, 5);
    if (COutputView* out = outputOf(this)) {
        out->clearChannel(kOutputInfo, false);
        CString line;
        if (result == 0) line.Format(u"Database exported to ODX and filtered by audience(s) %s", path.GetString());
        else line = u"Database exported to ODX and filtered by audience(s). An error occured during the export.";
        out->addLine(line, kOutputInfo);
    }
}
