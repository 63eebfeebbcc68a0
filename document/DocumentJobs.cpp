/*
 * Runs a job routine on a thread of its own while the calling thread keeps the main window
 * disabled and goes on pumping messages, and carries the job's progress to the output area and the
 * progress bar. runInWorkerThread returns only after the routine has ended, so its caller can use
 * the results at once. The import callback steps the shared g_jobProgressBar; both callbacks write
 * to the job output view, which showExportChannel sets for an export.
 */
#include "document/DocumentJobs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/progressbar.h"

CProgressBar* g_jobProgressBar = nullptr;

namespace {

// The end of a job, told to the waiting user-interface thread.
struct JobState {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
};

}  // namespace

unsigned threadFinishedMessage() {
    static const unsigned id = RegisterWindowMessage(u"Keledix::ThreadFinished");
    return id;
}

void runInWorkerThread(CKelEdiXDoc* doc, JobRoutine routine) {
    if (!doc || !routine) return;
    CWnd* main = AfxGetMainWnd();
    if (main) main->EnableWindow(FALSE);
    JobState state;
    std::thread worker;
    try {
        worker = std::thread([&state, routine, doc] {
            routine(doc);
            std::lock_guard<std::mutex> g(state.lock);
            state.finished = true;
            state.done.notify_all();
        });
    } catch (const std::system_error&) {
        // The thread constructor throws when no thread can be started; without this line the
        // window would stay disabled.
        if (main) main->EnableWindow(TRUE);
        AfxMessageBox(u"The background job could not be started.", MB_OK | MB_ICONERROR);
        return;
    }
    // Points to a local variable, so it holds only until the join below, after which the member is
    // reset.
    doc->m_jobThread = reinterpret_cast<uintptr_t>(&worker);
    for (;;) {
        {
            std::unique_lock<std::mutex> g(state.lock);
            // Waits at most a millisecond, then leaves the block and so frees the lock before
            // messages are pumped; the worker can set finished meanwhile.
            if (state.done.wait_for(g, std::chrono::milliseconds(1), [&state] { return state.finished; })) break;
        }
        AfxPumpMessages();
    }
    worker.join();
    doc->m_jobThread = kInvalidJobThread;
    if (main) main->EnableWindow(TRUE);
}

// The jobs themselves live with their commands: DocumentImport, DocumentExport, DocumentExportPdx
// and DocumentCheck.

// ---------------------------------------------------------------- progress

long importProgressCallback(const char16_t* message, long total, long current) {
    if (message) {
        if (COutputView* out = COutputView::jobOutputView()) out->addLine(message, kOutputImport);
        return 0;
    }
    CProgressBar* bar = g_jobProgressBar;
    if (!bar) return 0;
    // A total of 0 skips the division and the text, but the bar still steps. 1 of 3 shows 33%, the
    // fraction being cut off.
    if (total != 0) {
        // 64 bits: current * 100 stays exact for any count the import gives.
        const int64_t percent = static_cast<int64_t>(current) * 100 / static_cast<int64_t>(total);
        CString text;
        text.Format(u"%d%% complete", static_cast<int>(std::clamp<int64_t>(percent, INT32_MIN, INT32_MAX)));
        bar->SetText(text);
    }
    bar->StepIt();
    return 0;
}

long CKelEdiXDoc::exportProgressToOutput(const char16_t* message, long, long) {
    if (COutputView* out = COutputView::jobOutputView(); out && message) out->addLine(message, kOutputExport);
    return 0;
}

void showExportChannel(CKelEdiXDoc* doc) {
    DbManager* m = doc ? doc->getDbManager() : nullptr;
    COutputView* out = m ? m->getOutputView() : nullptr;
    if (!out) return;
    out->clearChannel(kOutputExport, true);
    COutputView::setJobOutputView(out);
}

void destroyProgressBar(CKelEdiXDoc* doc) {
    if (!doc || !doc->m_progressBar) return;
    // Cleared before the delete, so that importProgressCallback finds null and not a deleted bar.
    if (g_jobProgressBar == doc->m_progressBar) g_jobProgressBar = nullptr;
    delete doc->m_progressBar;
    doc->m_progressBar = nullptr;
    g_jobProgressBar = nullptr;
}
