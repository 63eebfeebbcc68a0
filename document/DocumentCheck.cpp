// The document's consistency checks: current element, container, layer and database, their jobs,
// the pre-check of every export, and the small commands of the check menu.
#include "appconfig/settings.h"
#include "document/DatabaseChecks.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Shared by the three job commands, which save the pane's old text before they show this one.
constexpr const char16_t* kChecking = u"Checking data for consistency...";

// The lines of the Consistency channel become the consistency filter's.
void handOverConsistencyLines(CKelEdiXDoc* doc) {
    COutputView* out = outputOf(doc);
    if (!out) return;
    // The whole channel is handed over, so this has to run after the summary is written. Without
    // such a channel the filter keeps the lines it has.
    if (COutputLineList* lines = out->getChannelLines(kOutputConsistency)) out->setConsistencyLines(*lines);
}

}  // namespace

// Notes the undo and redo counts under the document's path as the mark of what was checked.
// markCheckIfOutOfDate later passes the current pair for the same path, so the two functions must
// read the counts the same way. Both counts are needed: noted as 5 and 0, a step taken back gives
// 4 and 1, which has the same sum but is another pair.
void noteCheckedSteps(CKelEdiXDoc* doc) {
    COutputView* out = outputOf(doc);
    ODB* db = databaseOfDocument(doc);
    if (out && db) out->noteCheckedSteps(doc->GetPathName(), db->getUndoCount(), db->getRedoCount());
}

void markCheckIfOutOfDate(CKelEdiXDoc* doc) {
    COutputView* out = outputOf(doc);
    ODB* db = databaseOfDocument(doc);
    if (out && db) out->checkStillCurrent(doc->GetPathName(), db->getUndoCount(), db->getRedoCount());
}

void dropFindingsOfGoneElements(CKelEdiXDoc* doc) {
    COutputView* out = outputOf(doc);
    ODB* db = databaseOfDocument(doc);
    if (!out || !db) return;
    // The callback answers true for an element that still exists, the reverse of what the
    // function's name suggests. A path that no longer resolves in the database yields null and so
    // false.
    out->dropFindingsOfGoneElements(doc->GetPathName(), [db](const CString& element) {
        return db->findObjectByPath(std::u16string_view(element.GetString(), static_cast<size_t>(element.GetLength()))) != nullptr;
    });
}

namespace {

// Layer and Category take their target from a member of the document, Database takes the root from
// the manager.
enum class CheckKind { Layer, Category, Database };

// The check's two summary lines: its verdict, then its counts after an empty line.
void writeCheckSummary(CKelEdiXDoc* doc, const CheckerStatistics& stats) {
    // Errors alone decide the verdict. With 0 errors and 3 warnings the check counts as succeeded,
    // and the next line reads "Consistency 0 error(s), 3 warning(s)".
    writeOutputLine(doc, kOutputConsistency, stats.errors < 1 ? u"Check succeeded -- Data is consistent!\n"
                                                              : u"Check failed -- Data is not consistent!\n");
    CString counts;
    // The casts make the arguments match %d, which a variadic call does not do by itself.
    counts.Format(u"\nConsistency %d error(s), %d warning(s)", static_cast<int>(stats.errors), static_cast<int>(stats.warnings));
    writeOutputLine(doc, kOutputConsistency, counts);
}

// The common body of the three jobs. The command must have set m_layerToCheck or m_categoryToCheck
// before it starts the matching kind. The return value is 0 in every case, so the outcome has to
// be read from m_checkResult or, for the database, from the root's consistency state.
unsigned checkJob(CKelEdiXDoc* doc, CheckKind kind) {
    ODB* db = databaseOfDocument(doc);
    if (db) {
        clearOutputChannel(doc, kOutputConsistency, true);
        writeOutputLine(doc, kOutputConsistency, doc->GetPathName());
        // Both switches are read once, before the check, so one run uses one set of rules.
        const bool oem = oemRulesSwitch(), odxRs = odxRsRulesSwitch();
        CheckerStatistics stats;
        switch (kind) {
        case CheckKind::Layer: doc->m_checkResult = checkLayer(doc->m_layerToCheck, oem, odxRs, &stats); break;
        case CheckKind::Category: doc->m_checkResult = checkContainer(doc->m_categoryToCheck, oem, odxRs, &stats); break;
        // m_checkResult is left untouched here. OnCheckDatabase reads the root's consistency state
        // after the job instead.
        case CheckKind::Database: {
            OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
            checkDatabase(root.get(), oem, odxRs, &stats);
            break;
        }
        }
        writeCheckSummary(doc, stats);
        doc->commitDatabase();
    }
    // Outside the condition on purpose of order: the end is posted after the commit, and also when
    // there is no database and nothing was checked.
    postJobFinished(doc, 0);
    return 0;
}

}  // namespace

// The argument must have been passed as a CKelEdiXDoc pointer, because a cast back from void*
// adjusts nothing for base classes.
unsigned checkLayerJob(void* p) { return checkJob(static_cast<CKelEdiXDoc*>(p), CheckKind::Layer); }
unsigned checkCategoryJob(void* p) { return checkJob(static_cast<CKelEdiXDoc*>(p), CheckKind::Category); }
unsigned checkDatabaseJob(void* p) { return checkJob(static_cast<CKelEdiXDoc*>(p), CheckKind::Database); }

// A hook that is not set counts as off, and so does any answer other than 1, for example 2 or -1.
bool oemRulesSwitch() {
    auto& f = dbHubServices().oemRulesCheck;
    return f && f() == 1;
}

bool odxRsRulesSwitch() {
    auto& f = dbHubServices().odxRsRulesCheck;
    return f && f() == 1;
}

namespace {

// Null when the main window is missing or is no frame, or when its message bar is no CStatusBar.
// The two functions below turn that into an empty text and into doing nothing.
CStatusBar* statusBar() {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CStatusBar*>(frame->GetMessageBar()) : nullptr;
}

}  // namespace

CString statusPaneText() {
    CStatusBar* bar = statusBar();
    return bar ? bar->GetPaneText(0) : CString();
}

void setStatusPaneText(const CString& text) {
    if (CStatusBar* bar = statusBar()) bar->SetPaneText(0, text);
}

// ---------------------------------------------------------------- the commands

void CKelEdiXDoc::OnCheckCurrentData() {
    // Unlike the other checks this one runs directly on the calling thread, without a job, so it
    // writes the channel's heading and the summary itself.
    if (isJobRunning() || !m_manager || !m_manager->hasCurrentElement()) return;
    ODBObjectPtr element(m_manager->getCurrentElement(), false);
    CheckerStatistics stats;
    stats.reset();
    COutputView* out = outputOf(this);
    if (out) {
        out->clearChannel(kOutputConsistency, true);
        out->addLine(GetPathName(), kOutputConsistency);
    }
    if (oemRulesSwitch()) setCustomer();
    // Starts at -1, the value checkBeforeExport treats as unchecked. It is not read after the
    // call; the verdict comes from the statistics.
    int state = -1;
    checkObject(element.get(), true, state, 0, 0, oemRulesSwitch(), odxRsRulesSwitch(), &stats);
    writeCheckSummary(this, stats);
    element->report();
    handOverConsistencyLines(this);
    noteCheckedSteps(this);
}

void CKelEdiXDoc::OnCheckCategory() {
    if (isJobRunning() || !databaseOfDocument(this)) return;
    OmxOdxCategoryPtr category = m_manager->getCurrentOdxCategory();
    if (!category) return;
    const CString saved = statusPaneText();
    setStatusPaneText(kChecking);
    // The member holds a plain pointer for the job. The local smart pointer stays in scope until
    // the function ends and so covers the run.
    m_categoryToCheck = category.object();
    runInWorkerThread(this, checkCategoryJob);
    // Needs the finished job: the lines are taken from the channel that the job has filled, and
    // the counts noted next must include its commit.
    handOverConsistencyLines(this);
    noteCheckedSteps(this);
    setStatusPaneText(saved);
}

void CKelEdiXDoc::OnCheckLayer() {
    if (isJobRunning() || !databaseOfDocument(this)) return;
    OmxDiagLayerPtr layer = m_manager->getCurrentDiagLayer();
    if (!layer) return;
    const CString saved = statusPaneText();
    setStatusPaneText(kChecking);
    // Must be set before the job starts, since checkLayerJob receives only the document and finds
    // its target here.
    m_layerToCheck = layer.object();
    runInWorkerThread(this, checkLayerJob);
    handOverConsistencyLines(this);
    noteCheckedSteps(this);
    setStatusPaneText(saved);
}

void CKelEdiXDoc::OnCheckDatabase() {
    // Stricter than the layer and category checks: a running import or export also blocks it.
    if (isJobRunning() || m_importRunning || m_exportRunning || !databaseOfDocument(this)) return;
    CWaitCursor wait;
    const CString saved = statusPaneText();
    m_manager->notifyBeforeSave();
    if (COutputView* out = outputOf(this)) {
        // Setting the focus needs an existing window, so a view that was not created yet is
        // skipped.
        if (out->m_hWnd) out->SetFocus();
        out->clearChannel(kOutputConsistency, true);
    }
    setStatusPaneText(kChecking);
    m_databaseChecked = true;
    runInWorkerThread(this, checkDatabaseJob);
    handOverConsistencyLines(this);
    ODB* db = databaseOfDocument(this);
    OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
    if (!db || !root) return;
    // Read after the job, so this is the state that its check left at the root.
    const int state = root->getConsistencyState();
    const int option = getJarChecksumGeneration();
    // The archive is read as bytes for its checksum, never unpacked.
    if (stampJobsArchiveChecksum(root.get(), db->getFilePath(), option, state) && option == 1) db->commit(true);
    if (state != 0) {
        db->commit(true);
        setStatusPaneText(saved);
    }
    // Comes after the possible commits above, so the noted counts are the ones that a later
    // comparison starts from.
    noteCheckedSteps(this);
    // Whichever view is active (the ECU-View refreshes it only when it gets the focus).
    if (auto& update = dbHubServices().updateConsistencyPane) update(m_manager);
}

// True means the export may go on. States 0 to 2 pass at once, 3 is refused, and -1 and -2 lead to
// a check here if the user agrees, after which the new state decides. A hidden run never gets to
// that check, because its question counts as No.
bool CKelEdiXDoc::checkBeforeExport() {
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!root) return false;
    const bool hidden = isApplicationRunningHidden();
    // A hidden run shows nothing: its questions are answered No, its refusals go to the output area.
    auto refuse = [&](const char16_t* text) {
        if (hidden) writeOutputLine(this, kOutputInfo, text);
        else AfxMessageBox(text, MB_OK | MB_ICONERROR);
        // Returns false so that a caller can show the reason and leave in a single return
        // statement.
        return false;
    };
    // The author is shown where the check's findings are.
    auto refuseInconsistent = [&] {
        if (!hidden)
            if (COutputView* out = outputOf(this)) {
                if (auto* bar = dynamic_cast<COutputViewBar*>(out->GetParent())) bar->showDocked();
                out->selectChannel(kOutputConsistency);
            }
        return refuse(u"The database is not consistent! Export is not possible!");
    };
    auto ask = [&](const char16_t* text) {
        // The test for a hidden run comes first, so no message box can open and wait for an answer
        // nobody gives.
        return !hidden && AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    const int state = root->getConsistencyState();
    switch (state) {
    case -2:
        if (!ask(u"Currently the database is only checked externally!\nWithout an internal consistency check an "
                 u"export will not be possible!\nDo you want to do a consistency check?"))
            return refuse(u"A database check was not performed! Export is not possible!");
        // Leaves the switch for the check below; only a Yes for -2 or -1 gets there.
        break;
    case -1:
        if (!ask(u"Currently the database is unchecked!\nWithout a consistency check an export will not be "
                 u"possible!\nDo you want to do a consistency check?"))
            return refuse(u"The database is unchecked! Export is not possible!");
        break;
    case 0:
    case 1:
    case 2: return true;
    case 3: return refuseInconsistent();
    // An unlisted state, such as 4, refuses the export without a message.
    default: return false;
    }
    {
        // The block ends before the messages below, so the wait cursor is gone when one of them
        // opens.
        CWaitCursor wait;
        // Written as the check command writes it: under the database's path, which tells whose
        // findings they are, and with the verdict, which a check that finds nothing shows alone.
        if (COutputView* out = outputOf(this)) {
            out->clearChannel(kOutputConsistency, true);
            out->addLine(GetPathName(), kOutputConsistency);
        }
        CheckerStatistics stats;
        checkDatabase(root.get(), oemRulesSwitch(), odxRsRulesSwitch(), &stats);
        writeCheckSummary(this, stats);
        handOverConsistencyLines(this);
        noteCheckedSteps(this);
    }
    // The state is read again because the earlier value predates the check. Starting from -1, a
    // state still at -1 means the check failed, 3 means inconsistent data, and isExportAllowed
    // decides on the rest.
    const int after = root->getConsistencyState();
    if (after == -1) return refuse(u"Consistency check failed! Export is not possible!");
    if (after == 3) return refuseInconsistent();
    return isExportAllowed(after);
}

void CKelEdiXDoc::OnCheckUnusedData() {
    if (isJobRunning() || !getCurrentItemInfo() || !m_manager) return;
    OmxDiagLayerPtr layer = m_manager->getCurrentDiagLayer();
    if (!layer) return;
    COutputView* out = outputOf(this);
    if (!out) return;
    out->clearChannel(kOutputFind, false);
    out->addLine(GetPathName(), kOutputFind);
    ODBObject* l = layer.object();
    // Goes through every child list of the layer, but only one level deep: children of the
    // children are not looked at. Empty slots are skipped, and an element is listed by its path
    // when its usage count is 0.
    for (uint32_t list = 0; list < l->getListCount(); ++list)
        for (uint32_t i = 0; i < l->getChildCount(list); ++i)
            if (ODBObject* child = l->getChild(list, i); child && getUsageCount(child) == 0)
                out->addLine(CString(child->getPath()), kOutputFind);
    out->selectChannel(kOutputFind);
}

void CKelEdiXDoc::OnDisplayReferences() {
    COutputView* out = outputOf(this);
    if (!out) return;
    out->clearChannel(kOutputInfo, false);
    // Without a current element the channel is still cleared and shown, so no lines of an earlier
    // call remain.
    if (databaseOfDocument(this) && m_manager->hasCurrentElement()) {
        ODBObjectPtr element(m_manager->getCurrentElement(), false);
        out->addLine(GetPathName(), kOutputInfo);
        CString text;
        // GetString passes a plain pointer to the variadic Format. The temporary string behind it
        // lives until the statement ends.
        text.Format(u"Checking references to %s", CString(element->getPath()).GetString());
        out->addLine(text, kOutputInfo);
        element->report();
    }
    out->selectChannel(kOutputInfo);
}

void CKelEdiXDoc::OnCheckInterpretation() {
    if (isJobRunning()) return;
    // The hook is optional; if it is not set, the command does nothing.
    if (auto& show = dbHubServices().showInterpretationTest) show();
}

void CKelEdiXDoc::OnCreateMissingXmlIds() {
    if (isJobRunning() || !databaseOfDocument(this)) return;
    // Committed first, so the ids are assigned on top of a state that already holds the earlier
    // changes.
    commitDatabase();
    OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
    assignMissingXmlIds(root.object());
}
