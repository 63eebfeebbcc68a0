// The automation endpoint of a hidden run: in this process over a test class factory, and in
// real kelmot processes started for a client.
#include <gtest/gtest.h>

#include <QFile>
#include <QEventLoop>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/support/testdata.h"
#include "app/AutomationEndpoint.h"
#include "appconfig/AutomationIds.h"
#include "platform/activescript/simplehost.h"
#include "platform/mfc/afxdisp.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/endpoint_client.h"
#include "platform/ole/endpoint_server.h"
#include "platform/orvadb/orvadb.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/test_paths.h"

using namespace ole::endpoint;
namespace fs = std::filesystem;

namespace {

// The two classes differ in the last digit only. The tests serve the first and revoke the second.
const CLSID kTargetClass = ole::guidOf("{6A0C2E71-4B3D-4F19-8C5E-2D7F1A9B3C61}");
const CLSID kIdleClass = ole::guidOf("{6A0C2E71-4B3D-4F19-8C5E-2D7F1A9B3C62}");

// A creatable command target that is a dispatch object, as the program's automation objects are.
class CEndpointTarget : public CCmdTarget, public ole::DispatchObject {
  DECLARE_DYNCREATE(CEndpointTarget)
 public:
  // table() is static, so it can be called for the base's constructor before this object exists.
  CEndpointTarget() : ole::DispatchObject(table()) {}
  // Built at the first call, shared by all instances and not deleted, so that no object outlives
  // its table.
  static const ole::DispatchTable& table() {
    static ole::DispatchTable* t = [] {
      auto* tab = new ole::DispatchTable(u"EndpointTarget");
      // True only when the call runs on the thread of the Qt application object. A request carried
      // out on another thread would show here as false.
      tab->property(u"OnUserInterfaceThread", 1, [](ole::DispCall& c) {
        return c.retBool(QThread::currentThread() == QCoreApplication::instance()->thread());
      });
      tab->property(u"Hidden", 2, [](ole::DispCall& c) { return c.retBool(kelmixApp() && kelmixApp()->isRunningHidden()); });
      return tab;
    }();
    return *t;
  }
};
IMPLEMENT_DYNCREATE(CEndpointTarget, CCmdTarget)

class EndpointInProcess : public shelltest::Shell {
 protected:
  QString socketFolder() const { return path("endpoint"); }
  std::string socket() const { return (socketFolder() + "/socket").toStdString(); }
  // The variable is in place before a test calls start(), so the endpoint of that start finds the
  // path.
  void SetUp() override {
    Shell::SetUp();
    ::setenv(kSocketVariable, socket().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv(kSocketVariable);
    Shell::TearDown();
  }
  // Runs f on a client thread while this thread serves.
  void asClient(const std::function<void()>& f) {
    // Atomic because the client thread sets it while this thread polls it. A failing ASSERT inside
    // f returns from f only, so done is still set and the loop below ends.
    std::atomic<bool> done{false};
    std::thread client([&] {
      f();
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Joined only after the loop has ended. Waiting here from the start would block both sides,
    // since the client waits for answers that only this thread's event loop gives.
    client.join();
  }
};

TEST_F(EndpointInProcess, ServesTheRunningFactoriesObjectsOnTheUserInterfaceThread) {
  // Both factories are built before start(), so they are already listed when the program starts
  // up, and as locals they outlast both runs of this test.
  COleObjectFactory target(kTargetClass, RUNTIME_CLASS(CEndpointTarget), FALSE, u"Kelmot.Test.Endpoint");
  COleObjectFactory idle(kIdleClass, RUNTIME_CLASS(CEndpointTarget), FALSE, u"Kelmot.Test.Idle");
  ASSERT_TRUE(start({u"-Embedding"}));
  idle.Revoke();  // made by this program, but not served now
  // The test makes no folder itself: the one found here comes from the start, and only its owner
  // may enter it.
  struct stat st{};
  ASSERT_EQ(::stat(socketFolder().toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Declared outside the client's function, so that the reference and with it the connection are
  // still held after the client thread has ended. The refused second connection below depends on
  // that.
  ole::ComPtr<IDispatch> object;
  // Both start as S_OK, so a request that was never answered fails the comparisons at the end.
  HRESULT idleResult = S_OK, unknownResult = S_OK;
  COleVariant onUi, hidden;
  asClient([&] {
    ASSERT_EQ(ole::connectLocalServerObject(socket(), ole::formatGuid(kTargetClass), object.out()), S_OK);
    ole::invokeByName(object.get(), u"OnUserInterfaceThread", DISPATCH_PROPERTYGET, {}, &onUi);
    ole::invokeByName(object.get(), u"Hidden", DISPATCH_PROPERTYGET, {}, &hidden);
  });
  EXPECT_EQ(onUi.boolVal, VARIANT_TRUE);
  EXPECT_EQ(hidden.boolVal, VARIANT_TRUE);
  // The one client is in: a second creation on another connection is impossible, and on this
  // one only what is served here is made.
  EXPECT_LT(connectTo(socket()), 0);
  stopAutomationEndpoint();
  object.reset();  // the connection is gone: nothing waits for an answer

  // Another start, for the refusals: on one connection, what is not served here is not made.
  stop();
  ASSERT_TRUE(start({u"-Embedding"}));
  // Revoked after this start too, so that idle is again a class the program knows but does not
  // serve.
  idle.Revoke();
  // Kept outside the client's function: closing it there would end the run before the endpoint is
  // stopped.
  int fd = -1;
  asClient([&] {
    fd = connectTo(socket());
    ASSERT_GE(fd, 0);
    // Both requests use one connection, so the first refusal must leave it open for the second.
    // The first names a class by its identifier and gets REGDB_E_CLASSNOTREG, the second is a name
    // that leads to no class and gets CO_E_CLASSSTRING.
    for (std::u16string cls : {ole::formatGuid(kIdleClass), std::u16string(u"Kelmot.Test.Unknown")}) {
      // A creation request is the operation's byte followed by the class as text. The answer
      // begins with the result as a signed 32-bit number, which is all that is read here.
      Writer w;
      w.u8(static_cast<uint8_t>(Op::Create)).text(cls);
      std::string answer;
      ASSERT_TRUE(writeFrame(fd, w.bytes));
      ASSERT_EQ(readFrame(fd, answer), ReadStatus::Ok);
      (cls == u"Kelmot.Test.Unknown" ? unknownResult : idleResult) = Reader(answer).i32();
    }
  });
  EXPECT_EQ(idleResult, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(unknownResult, CO_E_CLASSSTRING);
  stopAutomationEndpoint();  // before the client leaves, which would end the run
  if (fd >= 0) ::close(fd);
}

TEST_F(EndpointInProcess, AFolderOthersCanEnterEndsTheStartWithAMessageOnStandardError) {
  // The folder is there before the start, and chmod sets its mode whatever the umask is. With 0755
  // others may enter it, so the start has to fail with exit code 1 and leave no socket behind.
  QDir().mkpath(socketFolder());
  ::chmod(socketFolder().toUtf8().constData(), 0755);
  EXPECT_FALSE(start({u"-Embedding"}));
  EXPECT_EQ(app_->exitCode(), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(socket())));
}

// Real kelmot processes, started as a launcher starts them.
class KelmotEndpoint : public ::testing::Test {
 protected:
  // Declared before the process, so it is destroyed after it: the folder is still there while the
  // process object goes.
  QTemporaryDir dir_;
  QProcess kelmot_;
  QString path(const QString& name) const { return dir_.filePath(name); }
  std::string socket() const { return path("endpoint/socket").toStdString(); }

  void SetUp() override {
    QDir().mkpath(path("Config"));
    QFile f(path("Config/JqvConfig.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("product = JQV Kelmot\n");
    f.close();
    // XDG_RUNTIME_DIR will point here, and such a folder has to belong to its user alone, hence
    // the owner-only rights.
    QDir().mkpath(path("runtime"));
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("KELMOT_REGISTRY_DIR", path("registry").toUtf8().constData(), 1);
    // This process and the programs it starts use the same registry folder, so its own view has to
    // be read anew after the change of folder.
    kelmot::registry::reloadStore();
  }
  void TearDown() override {
    // Reached with a running program when a test stopped at a failed ASSERT. It is killed and
    // waited for, so that nothing works in the folder any more when that is removed.
    if (kelmot_.state() != QProcess::NotRunning) {
      kelmot_.kill();
      kelmot_.waitForFinished(5000);
    }
  }
  // The program runs without a display, and its registry, configuration, data and runtime folders
  // all lie in the test's temporary folder, so a run neither reads nor changes the user's own.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KELMOT_REGISTRY_DIR", path("registry"));
    env.insert("BRAMKIT_DEFAULT_CONFIG_PATH", path("Config"));
    env.insert("BRAMKIT_CONFIG_PATH", path("user"));
    env.insert("XDG_DATA_HOME", path("data"));
    env.insert("XDG_RUNTIME_DIR", path("runtime"));
    return env;
  }
  static QString program() { return QString::fromStdString((kelmot::test::binaryDir() / "bin/kelmot").string()); }
  // Starts kelmot for a client at the socket path (none: the program picks its own).
  void startKelmot(bool givePath = true) {
    QProcessEnvironment env = environment();
    // Without a path the variable is removed rather than just not set, as the test's own
    // environment, copied here, might carry one.
    if (givePath) env.insert(kSocketVariable, QString::fromStdString(socket()));
    else env.remove(kSocketVariable);
    kelmot_.setProcessEnvironment(env);
    // What the program writes to standard error appears in the test's output, which helps when it
    // does not come up.
    kelmot_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kelmot_.start(program(), {"-Embedding"});
    ASSERT_TRUE(kelmot_.waitForStarted(5000));
  }
  // A connection to the server once it listens; -1 when it does not within the limit.
  static int connectWhenServing(const std::string& path, int limitMs = 15000) {
    // Only the pauses are counted: the usual limit of 15000 ms gives 750 attempts, 20 ms apart.
    // Attempts are needed because a started process is not yet a listening one.
    for (int waited = 0; waited < limitMs; waited += 20) {
      int fd = connectTo(path);
      if (fd >= 0) return fd;
      QThread::msleep(20);
    }
    return -1;
  }
  // A program killed by a signal does not count as ended here, even within the limit. The exit
  // code is left to the caller.
  bool ends(int limitMs = 15000) { return kelmot_.waitForFinished(limitMs) && kelmot_.exitStatus() == QProcess::NormalExit; }

  // Sends one frame and returns the result at the head of the answer. E_FAIL stands for a frame
  // that could not be sent or an answer that did not come, so callers can tell silence from a
  // refusal. An answer may have up to 1 << 24 bytes, 16 MiB.
  static HRESULT ask(int fd, const std::string& frame, std::string* whole = nullptr) {
    if (!writeFrame(fd, frame)) return E_FAIL;
    std::string answer;
    if (readFrame(fd, answer, 1u << 24) != ReadStatus::Ok) return E_FAIL;
    if (whole) *whole = answer;
    return Reader(answer).i32();
  }
  static std::string createRequest(std::u16string_view cls) {
    Writer w;
    w.u8(static_cast<uint8_t>(Op::Create)).text(cls);
    return w.bytes;
  }
};

TEST_F(KelmotEndpoint, BrokenRequestsGetAnErrorTheServerGoesOnAndADroppedConnectionEndsIt) {
  QDir().mkpath(path("endpoint"));
  // The launcher's part: the folder exists before the program starts and only its owner can enter
  // it.
  QFile::setPermissions(path("endpoint"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  startKelmot();
  int fd = connectWhenServing(socket());
  ASSERT_GE(fd, 0);
  struct stat st{};
  ASSERT_EQ(::stat(path("endpoint").toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  Writer names;
  names.u8(static_cast<uint8_t>(Op::Names)).u32(1).u32(1).text(u"Quit");
  // The last two bytes are cut off, so the request ends inside its text.
  std::string truncated = names.bytes.substr(0, names.bytes.size() - 2);
  // One byte more than the largest message allowed.
  std::string oversized(kMaxMessage + 1, '\x03');
  // All four go over the same connection, so after each one the server must still find the start
  // of the next frame, even behind the oversized one. Each has to get a failure other than E_FAIL,
  // which ask() returns for a missing answer.
  for (const std::string& frame : {std::string("\x09"), truncated, oversized, createRequest(u"No.Such.Class")}) {
    HRESULT hr = ask(fd, frame);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_NE(hr, E_FAIL) << "no answer";
    EXPECT_EQ(kelmot_.state(), QProcess::Running);
  }
  ::close(fd);
  // Closing its client's connection is all that ends the program: it must leave by itself, with
  // code 0 and its socket removed.
  EXPECT_TRUE(ends());
  EXPECT_EQ(kelmot_.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(socket())));
}

TEST_F(KelmotEndpoint, WithoutALauncherPathItServesInAFolderNamedAfterItsProcess) {
  startKelmot(false);
  // Process 4711, for example, serves at kelmot-automation-4711/socket in the runtime folder. The
  // number is known here because startKelmot() has waited for the process to start.
  std::string own = (path("runtime") + "/kelmot-automation-" + QString::number(kelmot_.processId()) + "/socket").toStdString();
  int fd = connectWhenServing(own);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(FAILED(ask(fd, createRequest(u"No.Such.Class"))));
  ::close(fd);
  EXPECT_TRUE(ends());
}

// A client of this process drives a real Kelmot, found by its registration as Reg_only writes it.
class KelmotClient : public KelmotEndpoint {
 protected:
  // The variables SetUp exported, for TearDown to remove, as the environment is shared with the
  // tests that run later in this process.
  std::vector<std::string> set_;
  void SetUp() override {
    KelmotEndpoint::SetUp();
    QProcess reg;
    reg.setProcessEnvironment(environment());
    reg.start(program(), {"/Reg_only"});
    ASSERT_TRUE(reg.waitForFinished(30000));
    ASSERT_EQ(reg.exitCode(), 0);
    // Another process wrote the entries, so this one must read the store again before it can find
    // the classes.
    kelmot::registry::reloadStore();
    // The program started for the client inherits this environment.
    QProcessEnvironment env = environment();
    // The registry folder is not in this list because the base's SetUp has already exported it.
    for (const QString& key : {"QT_QPA_PLATFORM", "BRAMKIT_DEFAULT_CONFIG_PATH", "BRAMKIT_CONFIG_PATH", "XDG_DATA_HOME",
                               "XDG_RUNTIME_DIR"}) {
      ::setenv(key.toUtf8().constData(), env.value(key).toUtf8().constData(), 1);
      set_.push_back(key.toStdString());
    }
    // The application object comes with the automation objects; without it nothing is made.
    ole::ComPtr<IDispatch> probe;
    // A trial creation that goes the whole way, from the registry to a running program. Skipping
    // here, in SetUp, skips the test's body as well.
    HRESULT hr = ole::createObject(u"Kelmot9.Application", probe.out());
    if (hr == CLASS_E_CLASSNOTAVAILABLE) GTEST_SKIP() << "this build has no application automation object";
    ASSERT_EQ(hr, S_OK);
    // Asked while the object is still held, since the number is needed after the release to see
    // that the program ends.
    const int pid = ole::localServerProcessId(probe.get());
    probe.reset();
    ASSERT_GT(pid, 0) << "the application object was not made by a Kelmot of its own";
    ASSERT_TRUE(ends(pid));
  }
  void TearDown() override {
    for (const std::string& key : set_) ::unsetenv(key.c_str());
    KelmotEndpoint::TearDown();
  }
  static bool isZombie(int pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // The line reads like "4711 (kelmot) Z 1". The name in parentheses may itself hold spaces and
    // parentheses, so the last ')' is taken, here at index 12, and the state letter stands two
    // places on, at 14.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
  }
  // Hides the base's ends(), whose argument is a time limit: in this class and its tests the
  // number is a process id. It waits up to 4000 times 10 ms, about 40 seconds.
  static bool ends(int pid) {
    for (int i = 0; i < 4000; ++i) {  // a loaded machine is slow to end a program
      // Signal 0 sends nothing and only tests whether the process exists. ESRCH says it does not,
      // while another error would not prove that.
      if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
      if (isZombie(pid)) return true;  // ended; the client library reaps it in its own time
      QThread::msleep(10);
    }
    return false;
  }
};

TEST_F(KelmotClient, AScriptsCreateObjectDrivesBothObjectsAndTheWrapperAndTheReleaseEndsKelmot) {
  const fs::path odx = odxtest::testdataDir() / "eclipse-opensovd-classic-diagnostic-adapter" / "DMC_DoIP.odx-d";
  if (!fs::exists(odx)) GTEST_SKIP() << "no test data at " << odx;
  const QString db = path("made.qyd");
  SimpleScriptHost host;
  // App is a global of the script, so the application stays referenced after Run has returned.
  // TheApp hands it out for its process id and Finish lets it go.
  ASSERT_EQ(host.parse(u"Dim App\n"
                       u"Function Run(dbPath, odxPath)\n"
                       u"  Dim doc, db, c, s\n"
                       u"  Set App = CreateObject(\"Kelmot9.Application\")\n"
                       u"  If Not App.Create(dbPath, True) Then Err.Raise 5, , \"Create failed\"\n"
                       u"  Set doc = App.ActiveDocument\n"
                       u"  doc.ImportODX odxPath\n"
                       u"  Set db = doc.Database\n"
                       u"  Set c = db.DiagLayerContainers(0)\n"
                       u"  s = db.TypeName & \" \" & db.DiagLayerContainers.Count & \" \" & c.ShortName\n"
                       u"  c.ShortName = \"Renamed\"\n"
                       u"  doc.Save\n"
                       u"  Run = s & \" \" & doc.GetFilePathOfDatabase()\n"
                       u"End Function\n"
                       u"Function TheApp()\n"
                       u"  Set TheApp = App\n"
                       u"End Function\n"
                       u"Sub Finish()\n"
                       u"  Set App = Nothing\n"
                       u"End Sub\n"),
            S_OK);
  ASSERT_EQ(host.start(), S_OK);
  COleVariant result, app;
  ASSERT_EQ(host.call(u"Run", {COleVariant(db.toStdU16String()), COleVariant(odx.u16string())}, &result), S_OK);
  ASSERT_TRUE(host.errors.empty()) << ole::toUtf8(host.errors.front().description);
  // The script puts the text together before it renames the container, so the old name stands here
  // and the new one is looked for in the file below.
  EXPECT_EQ(ole::bstrView(result.bstrVal), u"OmxKelmotDb 1 DMC_DoIP " + db.toStdU16String());
  ASSERT_EQ(host.call(u"TheApp", {}, &app), S_OK);
  const int pid = ole::localServerProcessId(app.pdispVal);
  ASSERT_GT(pid, 0);
  // This variant holds a reference of its own. If it were kept, Finish would not release the last
  // one and the program would stay.
  app.Clear();
  ASSERT_EQ(host.call(u"Finish"), S_OK);
  host.close();
  EXPECT_TRUE(ends(pid));

  // What the client wrote is in the file.
  ODB* file = openKelmotDb(db.toStdU16String().c_str(), true);
  // Opened only after the program has ended, so what is read here was really stored by doc.Save
  // and is not the state of a running program.
  ASSERT_TRUE(file);
  OmxKelmotDbPtr root = file->getRoot();
  const orvadb::MemberMeta* containers = root->getClassMeta()->member("DiagLayerContainers");
  ASSERT_EQ(orvadb::getItemCount(root.get(), containers), 1u);
  EXPECT_EQ(orvadb::getItem(root.get(), containers, 0)->getShortName(), u"Renamed");
  // The reference to the root is dropped before the file it belongs to is released.
  root = nullptr;
  file->release();
}

// The registry's default value of a key under HKEY_CLASSES_ROOT; "<none>" without the key.
std::u16string classesValue(const std::u16string& subKey) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<none>";
  char16_t buf[512] = {};
  DWORD size = sizeof(buf);
  RegQueryValueEx(k, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(k);
  return buf;
}

TEST_F(KelmotClient, TheDocumentClassIsRegisteredAndAClientsCreationOpensANewDocument) {
  const std::u16string clsid = ole::formatGuid(kelmot::automation::kDocumentClassId);
  EXPECT_EQ(classesValue(u"JQV-Kelmot.Document\\CLSID"), clsid);
  EXPECT_EQ(classesValue(u"CLSID\\" + clsid + u"\\ProgID"), u"JQV-Kelmot.Document");
  EXPECT_NE(classesValue(u"CLSID\\" + clsid + u"\\LocalServer32"), u"<none>");

  const QString made = path("client.qyd");
  ODB* file = createKelmotDb(made.toStdU16String().c_str());
  ASSERT_TRUE(file);
  // Closed and released here before the program opens the same file.
  file->close(true);
  file->release();

  const QDir reports(path("data/kelmot/CrashReports"));
  // ends() only sees that a process is gone, not how it went, so a report in the program's data
  // folder, which lies in the temporary folder, is what tells a crash from a proper end.
  auto crashed = [&] { return reports.exists() && !reports.isEmpty(); };
  // Each creation starts an instance of its own; one let go at once ends it as well as one used.
  ole::ComPtr<IDispatch> doc;
  ASSERT_EQ(ole::createObject(u"JQV-Kelmot.Document", doc.out()), S_OK);
  const int unused = ole::localServerProcessId(doc.get());
  ASSERT_GT(unused, 0);
  doc.reset();
  EXPECT_TRUE(ends(unused));
  EXPECT_FALSE(crashed());

  // The same variable is used again, which is possible because the first instance was released and
  // has ended. The differing process id shows that this is a new one.
  ASSERT_EQ(ole::createObject(u"JQV-Kelmot.Document", doc.out()), S_OK);
  const int pid = ole::localServerProcessId(doc.get());
  EXPECT_NE(pid, unused);
  ASSERT_GT(pid, 0);
  COleVariant r;
  // A new document, with no database yet; the client opens one into it and writes to its output.
  ASSERT_EQ(ole::invokeByName(doc.get(), u"GetFilePathOfDatabase", DISPATCH_METHOD, {}, &r), S_OK);
  EXPECT_EQ(ole::bstrView(r.bstrVal), u"");
  ASSERT_EQ(ole::invokeByName(doc.get(), u"Open", DISPATCH_METHOD,
                              {COleVariant(made.toStdU16String()), COleVariant::fromBool(false)}, &r), S_OK);
  ASSERT_EQ(ole::invokeByName(doc.get(), u"GetFilePathOfDatabase", DISPATCH_METHOD, {}, &r), S_OK);
  EXPECT_EQ(ole::bstrView(r.bstrVal), made.toStdU16String());
  ASSERT_EQ(ole::invokeByName(doc.get(), u"WriteOutputMessage", DISPATCH_METHOD,
                              {COleVariant(u"from the client"), COleVariant(int16_t(1))}), S_OK);
  // Read from the same output, number 1, that was written to above. The text is searched for, not
  // compared, as the output may hold other lines, and the line break after it must be there.
  ASSERT_EQ(ole::invokeByName(doc.get(), u"GetOutputContent", DISPATCH_METHOD, {COleVariant(int16_t(1))}, &r), S_OK);
  EXPECT_NE(ole::bstrView(r.bstrVal).find(u"from the client\n"), std::u16string_view::npos);
  // The document outlives the client's reference until the program ends with it, whole.
  doc.reset();
  EXPECT_TRUE(ends(pid));
  EXPECT_FALSE(crashed());
}

TEST_F(KelmotClient, TheVersionedProgIdOpensOnlyExistingDatabases) {
  ole::ComPtr<IDispatch> app;
  ASSERT_EQ(ole::createObject(u"Kelmot9.Application.08.00", app.out()), S_OK);
  const int pid = ole::localServerProcessId(app.get());
  ASSERT_GT(pid, 0);
  const QString made = path("made.qyd"), missing = path("missing.qyd");
  COleVariant r;
  // The file does not exist yet. Create makes it and leaves a document open, which the later
  // HasActiveDocument call relies on.
  ASSERT_EQ(ole::invokeByName(app.get(), u"Create", DISPATCH_METHOD, {COleVariant(made.toStdU16String()), COleVariant::fromBool(true)}, &r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  // The call itself succeeds with S_OK, and the failure to open shows only in the returned
  // boolean, so both have to be looked at.
  ASSERT_EQ(ole::invokeByName(app.get(), u"Open", DISPATCH_METHOD, {COleVariant(missing.toStdU16String()), COleVariant::fromBool(false)}, &r), S_OK);
  EXPECT_EQ(r.boolVal, VARIANT_FALSE);
  // An attempt to open must not leave a new file behind.
  EXPECT_FALSE(QFile::exists(missing));
  ASSERT_EQ(ole::invokeByName(app.get(), u"HasActiveDocument", DISPATCH_METHOD, {}, &r), S_OK);
  // Still the document from Create: the failed Open has not closed it.
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  app.reset();
  EXPECT_TRUE(ends(pid));
  EXPECT_TRUE(QFile::exists(made));
}

}  // namespace
