// A session of random input as an author gives it, on a real package: keys into whatever has the
// focus, clicks and right clicks on the windows of both views, typing, undo and redo, the check,
// saves and more windows of the database. From a fixed seed; each session ends with a save, and
// the saved file must open again with the data the program held. A step that does not return
// within a bound ends the run with its log (a program busy for good). KELMOT_RANDOM_SECONDS runs
// longer (and KELMOT_RANDOM_SEED picks another seed), e.g. under the sanitizers for half an hour.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/orvadb/odx/odx_export.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

using kelmot::test::pump;

// Answers every prompt as an author in a hurry might: any button a message box offers, and
// Cancel to the dialogs and file choosers, so that the session stays in the main window.
class RandomPrompter : public CPrompter {
 public:
  explicit RandomPrompter(std::mt19937& random) : random_(random) {}
  void Prompt(const AfxPromptRequest& r, AfxPromptAnswer& a) override {
    a.paths.clear();
    a.result = IDCANCEL;
    if (r.kind != AfxPromptKind::MessageBox) return;
    std::vector<int> buttons;
    switch (r.type & 0xF) {
      case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
      case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDIGNORE}; break;
      case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
      case MB_YESNO: buttons = {IDYES, IDNO}; break;
      case MB_RETRYCANCEL: buttons = {IDCANCEL}; break;
      default: buttons = {IDOK}; break;
    }
    a.result = buttons[random_() % buttons.size()];
  }

 private:
  std::mt19937& random_;
};

// Saves where the test says and answers every question with its safe default.
class SavePrompter : public CPrompter {
 public:
  explicit SavePrompter(CString file) : file_(std::move(file)) {}
  std::string said_;
  void Prompt(const AfxPromptRequest& r, AfxPromptAnswer& a) override {
    a.paths.clear();
    a.result = IDCANCEL;
    if (r.kind == AfxPromptKind::MessageBox) {
      said_ += kelmot::test::utf8(r.text) + "\n";
      a.result = AfxSafeMessageBoxAnswer(r.type);
    } else if (r.kind == AfxPromptKind::FileSave) {
      a.paths = {file_};
      a.result = IDOK;
    }
  }

 private:
  CString file_;
};

// Ends the process with the session's log when one step takes longer than the bound.
class StepWatch {
 public:
  explicit StepWatch(std::chrono::seconds bound) : bound_(bound), thread_([this] { watch(); }) {}
  ~StepWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void begin(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(step);
    if (log_.size() > 60) log_.pop_front();
    started_ = std::chrono::steady_clock::now();
    running_ = true;
  }
  void end() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  std::string log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const std::string& s : log_) text += "  " + s + "\n";
    return text;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::milliseconds(500));
      if (running_ && std::chrono::steady_clock::now() - started_ > bound_) {
        std::string text;
        for (const std::string& s : log_) text += "  " + s + "\n";
        std::fprintf(stderr, "A step of the random session has not returned in %lld s; the last steps:\n%s",
                     static_cast<long long>(bound_.count()), text.c_str());
        std::fflush(stderr);
        // Where the program is: the main thread's stack, where a debugger is at hand.
        const std::string gdb = "command -v gdb >/dev/null && gdb -p " + std::to_string(::getpid()) +
                                " -batch -ex 'thread apply 1 bt 400' </dev/null 2>/dev/null | grep '^#' >&2";
        (void)std::system(gdb.c_str());
        std::abort();
      }
    }
  }
  std::chrono::seconds bound_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> log_;
  std::chrono::steady_clock::time_point started_;
  bool running_ = false;
  bool done_ = false;
  std::thread thread_;
};

void visibleWindows(CWnd* parent, std::vector<CWnd*>& out) {
  for (CWnd* child = parent ? parent->GetWindow(GW_CHILD) : nullptr; child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (!child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
    CRect r;
    child->GetClientRect(&r);
    if (r.Width() > 2 && r.Height() > 2) out.push_back(child);
    visibleWindows(child, out);
  }
}

std::string describeWindow(CWnd* w) {
  if (!w) return "nothing";
  std::string name = typeid(*w).name();
  const int id = w->GetDlgCtrlID();
  return name + (id ? " #" + std::to_string(id) : std::string());
}

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

class RandomSession : public Shell {
 protected:
  void TearDown() override {
    AfxSetPopupMenuChooser(nullptr);
    AfxSetPrompter(nullptr);
    AfxSetPromptMode(AfxPromptMode::Script);
    Shell::TearDown();
    ::unsetenv("TMPDIR");
  }

  // What the database holds, as the ODX its containers export to.
  static std::string modelText(ODB* db, const QString& folder) {
    QDir().mkpath(folder);
    OmxKelmotDbPtr root = db->getRoot();
    ExportData data;
    data.quiet = true;
    std::vector<ODBObject*> objects;
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i) objects.push_back(root->getDiagLayerContainers(i).object());
    for (uint32_t i = 0; i < root->getComparamSpecsCount(); ++i) objects.push_back(root->getComparamSpecs(i).object());
    for (uint32_t i = 0; i < root->getComparamSubsetsCount(); ++i) objects.push_back(root->getComparamSubsets(i).object());
    for (uint32_t i = 0; i < root->getFlashsCount(); ++i) objects.push_back(root->getFlashs(i).object());
    std::vector<QString> files;
    for (size_t i = 0; i < objects.size(); ++i) {
      files.push_back(folder + "/" + QString::number(i) + ".odx");
      data.entries.emplace_back(objects[i], std::u16string_view(cs(files.back()).GetString()));
    }
    EXPECT_TRUE(startODXExport(db, data, nullptr));
    std::string text;
    for (const QString& f : files) {
      std::ifstream in(f.toStdString());
      std::stringstream s;
      s << in.rdbuf();
      text += s.str();
    }
    return text;
  }

  void runSession(const char* package, unsigned seed, std::chrono::seconds length) {
    const std::filesystem::path file = kelmot::test::testdataDir() / package;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << package << " is absent";
    ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
    QDir().mkpath(path("tmp"));
    std::mt19937 random(seed);
    RandomPrompter prompter(random);
    // A context menu picks one of its entries now and then, else it is closed.
    AfxSetPopupMenuChooser([&random](CMenu* m) -> UINT {
      const UINT n = m ? m->GetMenuItemCount() : 0;
      if (n == 0 || random() % 3 == 0) return 0;
      const UINT id = m->GetMenuItemID(static_cast<int>(random() % n));
      return id == static_cast<UINT>(-1) ? 0 : id;
    });
    ASSERT_TRUE(start());
    app_->OpenDocumentFile(CString::FromUtf8(file.string()), false);
    pump(20);
    ASSERT_EQ(app_->openDocuments().size(), 1u) << "the package did not open";
    CKelEdiXDoc* doc = app_->openDocuments()[0];
    // Set once the program runs, which answers its prompts itself when it has no screen.
    AfxSetPromptMode(AfxPromptMode::Normal);
    AfxSetPrompter(&prompter);

    static const int keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right,
                               Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab,
                               Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape, Qt::Key_F2, Qt::Key_Delete,
                               Qt::Key_Backspace};
    static const char* texts[] = {"7", "x", "0x1F", "A_1", " ", "-3.5", "255", "abc", "1e3", ""};
    struct Chord { int key, modifiers; const char* name; };
    static const Chord chords[] = {
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"}, {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"}, {Qt::Key_F7, 0, "F7"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"}, {Qt::Key_F11, 0, "F11"},
        {Qt::Key_F11, Qt::ShiftModifier, "Shift+F11"}, {Qt::Key_F6, Qt::ControlModifier, "Ctrl+F6"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"}, {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_G, Qt::ControlModifier, "Ctrl+G"}, {Qt::Key_2, Qt::AltModifier, "Alt+2"},
    };

    // A menu of Qt's own (an edit's context menu) is closed as a user would close it.
    QTimer popups;
    QPointer<QWidget> seenPopup;
    QObject::connect(&popups, &QTimer::timeout, [&seenPopup] {
      QWidget* open = QApplication::activePopupWidget();
      if (open && open == seenPopup) open->close();
      seenPopup = open;
    });
    popups.start(300);

    StepWatch watch(std::chrono::seconds(envNumber("KELMOT_RANDOM_STEP_BOUND", 60)));
    const auto until = std::chrono::steady_clock::now() + length;
    long step = 0;
    int newWindows = 0;
    while (std::chrono::steady_clock::now() < until) {
      ++step;
      std::vector<CWnd*> windows;
      visibleWindows(frame(), windows);
      CWnd* focus = CWnd::GetFocus();
      if (!focus || windows.empty()) focus = frame();
      CWnd* any = windows.empty() ? frame() : windows[random() % windows.size()];
      const unsigned roll = random() % 100;
      std::string what;
      std::function<void()> act;
      if (roll < 45) {
        const int key = keys[random() % std::size(keys)];
        what = "key " + std::to_string(key) + " to " + describeWindow(focus);
        act = [focus, key] { kelmot::test::pressKey(focus, key); };
      } else if (roll < 58) {
        const char* text = texts[random() % std::size(texts)];
        what = std::string("type \"") + text + "\" into " + describeWindow(focus);
        act = [focus, text] { kelmot::test::typeText(focus, text); };
      } else if (roll < 72) {
        CRect r;
        any->GetClientRect(&r);
        const int x = static_cast<int>(random() % std::max(1, r.Width())), y = static_cast<int>(random() % std::max(1, r.Height()));
        what = "click " + describeWindow(any) + " at " + std::to_string(x) + "," + std::to_string(y);
        act = [any, x, y] { kelmot::test::click(any, x, y); };
      } else if (roll < 76) {
        CRect r;
        any->GetClientRect(&r);
        what = "right click " + describeWindow(any);
        act = [any, r] { kelmot::test::systemClick(any, r.Width() / 2, r.Height() / 2, true); };
      } else if (roll < 97) {
        const Chord& c = chords[random() % std::size(chords)];
        what = std::string(c.name) + " to " + describeWindow(focus);
        act = [focus, c] { kelmot::test::pressKey(focus, c.key, c.modifiers); };
      } else if (app_->openDocuments().size() == 1 && doc->getExpertViewFrame() && newWindows < 3) {
        // A few windows of one database, as a user keeps them; not one more every thirty steps.
        ++newWindows;
        what = "Window > New Window";
        act = [this] { frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0); };
      } else {
        what = "idle";
        act = [] { pump(30); };
      }
      watch.begin(std::to_string(step) + ": " + what);
      act();
      pump();
      watch.end();
      // A close among the picked commands ends that database's part; the package opens again.
      if (!frame()) {
        ADD_FAILURE() << "the main window was closed by the session; the last steps:\n" << watch.log();
        return;
      }
      const auto open = app_->openDocuments();
      if (std::find(open.begin(), open.end(), doc) == open.end()) {
        if (open.empty()) {
          watch.begin(std::to_string(step) + ": the package opened again");
          app_->OpenDocumentFile(CString::FromUtf8(file.string()), false);
          pump(20);
          watch.end();
        }
        if (app_->openDocuments().empty()) {
          ADD_FAILURE() << "the package does not open again after the session closed it; the last steps:\n" << watch.log();
          return;
        }
        doc = app_->openDocuments()[0];
        newWindows = 0;
        AfxSetPromptMode(AfxPromptMode::Normal);
      }
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "seed " << seed << ", step " << step << "; the last steps:\n" << watch.log();
        return;
      }
    }
    std::printf("random session on %s: seed %u, %ld steps\n", package, seed, step);

    // The session ends with a save; the file must open again with what the program held.
    AfxSetPopupMenuChooser(nullptr);
    DbManager* manager = doc->getDbManager();
    ASSERT_TRUE(manager && manager->getDatabase());
    const QString run = QString::number(seed) + "_" + QFileInfo(QString::fromUtf8(package)).baseName();
    const std::string held = modelText(manager->getDatabase(), path("held_") + run);
    const QString saved = path("saved_") + run + ".qyd";
    setForceProject(0);
    SavePrompter savePrompter(cs(saved));
    AfxSetPrompter(&savePrompter);
    // A job the session started (a check, an import) has the database until it ends.
    for (int i = 0; i < 3000 && doc->isJobRunning(); ++i) pump(10);
    ASSERT_TRUE(doc->OnSaveDocument(nullptr)) << savePrompter.said_ << "the last steps:\n" << watch.log();
    stop();
    AfxSetPrompter(nullptr);
    ODB* reopened = openKelmotDb(MString(cs(saved).GetString()).c_str(), true);
    ASSERT_TRUE(reopened) << "the saved database does not open again";
    EXPECT_EQ(modelText(reopened, path("reopened_") + run), held) << "seed " << seed;
    reopened->release();
  }
};

TEST_F(RandomSession, KeysClicksAndUndoOnARealPackageEndWithADatabaseThatOpensAgain) {
  const unsigned seed = static_cast<unsigned>(envNumber("KELMOT_RANDOM_SEED", 20261225));
  const std::chrono::seconds length(envNumber("KELMOT_RANDOM_SECONDS", 8));
  for (const char* package : {"odxtools/somersault.pdx", "odxtools/somersault_modified.pdx"}) {
    SCOPED_TRACE(package);
    runSession(package, seed, length);
    if (HasFailure() || IsSkipped()) return;
  }
}

}  // namespace
}  // namespace shelltest
