// Background jobs: the worker thread, the waiting user-interface thread, the end message, the
// progress callbacks and the temporary working folders.
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "appconfig/KelmixPaths.h"
#include "doc_support.h"
#include "document/DocumentJobs.h"
#include "platform/mfc/afxframe.h"
#include "platform/pavlet/progressbar.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

// The main window: records the end messages of jobs.
class MainWindow : public CFrameWnd {
public:
    // The two lists grow together, so the entries at one index belong to the same end message.
    std::vector<WPARAM> finished;
    std::vector<LPARAM> documents;
    // The end message stops here with result 0. Other messages go on to CFrameWnd, so the frame
    // behaves as a normal window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == threadFinishedMessage()) {
            finished.push_back(wParam);
            documents.push_back(lParam);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

struct Jobs : DocFixture {
    // A frame deletes itself when its window is destroyed.
    MainWindow* frame = new MainWindow;
    MainWindow& main = *frame;
    void SetUp() override {
        DocFixture::SetUp();
        // End messages that earlier tests' jobs posted are delivered before this window exists.
        kelmot::test::pump();
        ASSERT_TRUE(main.Create(nullptr, u"main"));
        // talkingJob gets this window from AfxGetMainWnd and posts its end message to it, so the
        // pointer must be set before a job starts.
        AfxGetApp()->m_pMainWnd = frame;
    }
    void TearDown() override {
        // Cleared first, because destroying the window also deletes the frame and would leave this
        // pointer dangling.
        AfxGetApp()->m_pMainWnd = nullptr;
        frame->DestroyWindow();
        DocFixture::TearDown();
    }
};

std::atomic<int> g_jobStep{0};
std::atomic<bool> g_sawHandle{false};
int g_answer = 0;

// Runs on the worker thread. It first spins until the starter has stored the thread handle in the
// document, so a run that never stores it would hang here.
unsigned talkingJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    while (doc->m_jobThread == kInvalidJobThread) std::this_thread::yield();
    g_sawHandle = true;
    // The lines are added off the user-interface thread. The test flushes the output before it
    // counts all 50.
    for (int i = 0; i < 50; ++i) COutputView::jobOutputView()->addLine(u"Import line", kOutputImport);
    // A question from the job is asked on the user-interface thread.
    g_answer = AfxMessageBox(u"Continue the job?", MB_YESNO);
    // Keeps the job running for 30 ms after the answer, so the waiting thread has to go on waiting
    // with no question left to serve.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    CWnd* main = AfxGetMainWnd();
    // Posted rather than sent, so the job does not wait for the window to handle it. The document
    // travels in lParam for the receiver to identify the job.
    main->PostMessage(threadFinishedMessage(), 1, reinterpret_cast<LPARAM>(doc));
    // Set last, so a value of 1 right after the run shows that the whole job was waited for.
    g_jobStep = 1;
    return 0;
}

unsigned quickJob(void*) { return 0; }

}  // namespace

TEST_F(Jobs, TheUserInterfaceThreadDispatchesWhileTheJobRuns) {
    auto doc = newDocument();
    COutputView::setJobOutputView(&output);
    // Taken as a baseline: only the difference over this run counts, and it must be zero although
    // the job writes lines and asks a question.
    const long offThreadBefore = AfxGetOffUIThreadWindowCalls();
    {
        PromptScript script;
        script.messageBox(u"Continue the job?", IDYES);
        runInWorkerThread(doc.get(), talkingJob);
    }
    // Delivers the end message if it is still queued when the run returns.
    kelmot::test::pump();
    EXPECT_TRUE(g_sawHandle);
    EXPECT_EQ(g_jobStep.load(), 1);
    EXPECT_EQ(g_answer, IDYES);
    EXPECT_EQ(doc->m_jobThread, kInvalidJobThread);
    EXPECT_TRUE(main.IsWindowEnabled());
    output.flush();
    EXPECT_EQ(output.getLineCount(kOutputImport), 50);
    EXPECT_EQ(main.finished, std::vector<WPARAM>{1});
    EXPECT_EQ(main.documents, std::vector<LPARAM>{reinterpret_cast<LPARAM>(doc.get())});
    EXPECT_EQ(AfxGetOffUIThreadWindowCalls(), offThreadBefore);
    // The job output is a global pointer to the fixture's view, so it is reset before the fixture
    // goes away.
    COutputView::setJobOutputView(nullptr);
}

TEST_F(Jobs, AJobThatEndsAtOnceAndTheEndMessages) {
    auto doc = newDocument();
    // This job may be over before the caller starts to wait. The handle must still be cleared and
    // the main window enabled.
    runInWorkerThread(doc.get(), quickJob);
    EXPECT_EQ(doc->m_jobThread, kInvalidJobThread);
    EXPECT_TRUE(main.IsWindowEnabled());
    kelmot::test::pump();
    EXPECT_TRUE(main.finished.empty());
    // A check posts 0, an import 1 (also when it fails), an export nothing.
    makeDatabase(file("Engine.qyd"));
    ASSERT_TRUE(doc->OnOpenDocument(cs(file("Engine.qyd"))));
    runInWorkerThread(doc.get(), checkDatabaseJob);
    // The file does not exist, so the import fails. It still posts 1 and leaves a result above 1.
    doc->m_odxImportFiles = {cs(file("missing.odx-d"))};
    runInWorkerThread(doc.get(), importOdxJob);
    doc->m_exportData = ExportData();
    runInWorkerThread(doc.get(), exportAllJob);
    kelmot::test::pump();
    EXPECT_EQ(main.finished, (std::vector<WPARAM>{0, 1}));
    EXPECT_GT(doc->m_importResult, 1);
    doc->closeDatabase(true, false);
}

TEST(ImportProgress, LinesAndSteps) {
    COutputView out;
    COutputView::setJobOutputView(&out);
    CProgressBar bar(u"Processing data...", 100, 1000, FALSE, 0);
    struct Row {
        const char16_t* message;
        bool withBar;
        long total, current;
        const char16_t* text;   // null: unchanged
        int steps;
    };
    // The percentage is current * 100 / total, rounded down: 2999999999 of 3000000000 gives 99.
    // That product needs more than 32 bits. With a total of 0 the bar still steps but keeps its
    // text, and a message adds an output line without touching the bar.
    const Row rows[] = {
        {u"Reading a.odx", false, 0, 0, nullptr, 0},
        {u"Reading b.odx", true, 0, 0, nullptr, 0},
        {nullptr, false, 100, 7, nullptr, 0},
        {nullptr, true, 100, 7, u"7% complete", 1},
        {nullptr, true, 0, 5, nullptr, 1},
        {nullptr, true, 100, 30000000, u"30000000% complete", 1},
        {nullptr, true, 3000000000L, 2999999999L, u"99% complete", 1},
    };
    for (const Row& r : rows) {
        bar.SetText(u"before");
        g_jobProgressBar = r.withBar ? &bar : nullptr;
        // Bar position and line count carry over from row to row, so each row is checked against
        // the values just before its call.
        const int pos = bar.GetPos();
        const int lines = out.getLineCount(kOutputImport);
        EXPECT_EQ(importProgressCallback(r.message, r.total, r.current), 0);
        out.flush();
        EXPECT_EQ(out.getLineCount(kOutputImport), lines + (r.message ? 1 : 0));
        EXPECT_EQ(bar.GetText(), r.text ? CString(r.text) : CString(u"before"));
        EXPECT_EQ(bar.GetPos(), pos + r.steps);
    }
    // Both globals point at locals of this test and must not outlive them.
    g_jobProgressBar = nullptr;
    COutputView::setJobOutputView(nullptr);
}

TEST_F(DocFixture, TemporaryFoldersAreUniqueAndPrivate) {
    // Each folder made is traced on the standard output, one line of its path.
    testing::internal::CaptureStdout();
    const CString a = makeTempFolder(u"pdxExport", false);
    const CString b = makeTempFolder(u"pdxExport", false);
    const std::string traced = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(a.IsEmpty());
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(traced, a.ToUtf8() + "\n" + b.ToUtf8() + "\n");
    EXPECT_NE(a, b);
    for (const CString& folder : {a, b}) {
        const fs::path p = folder.ToUtf8();
        EXPECT_EQ(p.parent_path(), dir() / "temp");
        // A reverse search limited to position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(p.filename().string().rfind("pdxExport_", 0), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    const fs::path inConfig = makeTempFolder(u"Database", true).ToUtf8();
    EXPECT_EQ(inConfig.parent_path(), dir() / "config");
    const fs::path db = makeTempDatabasePath().ToUtf8();
    // The database file gets a folder of its own inside temp, hence two steps up.
    EXPECT_EQ(db.parent_path().parent_path(), dir() / "temp");
    // The suffix has 13 characters, so its position plus 13 equals the length only when the name
    // ends with it.
    EXPECT_EQ(db.filename().string().find("_Database.qyd") + 13, db.filename().string().size());
}
