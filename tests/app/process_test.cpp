// Real kelmot processes: how the program starts and ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/testdata.h"
#include "platform/mfc/afxstr.h"
#include "platform/win32/winreg.h"

namespace {

class KelmotProcess : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

  void SetUp() override { writeConfig("product = JQV Kelmot\n"); }

  void writeConfig(const QByteArray& text) {
    QDir().mkpath(path("Config"));
    QFile f(path("Config/JqvConfig.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  QProcessEnvironment environment(bool display = true) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (display)
      env.insert("QT_QPA_PLATFORM", "offscreen");
    else
      env.remove("QT_QPA_PLATFORM");
    env.insert("KELMOT_REGISTRY_DIR", path("registry"));
    env.insert("BRAMKIT_DEFAULT_CONFIG_PATH", path("Config"));
    env.insert("BRAMKIT_CONFIG_PATH", path("user"));
    env.insert("XDG_DATA_HOME", path("data"));
    return env;
  }
  // Runs kelmot to its end (killed after the limit); the exit status, -1 when it had to be killed.
  int run(const QStringList& args, QString* err = nullptr, bool display = true, int limitMs = 15000) {
    QProcess p;
    p.setProcessEnvironment(environment(display));
    p.start(QString::fromStdString((kelmot::test::binaryDir() / "bin/kelmot").string()), args);
    if (!p.waitForStarted(5000)) return -2;
    if (!p.waitForFinished(limitMs)) {
      p.kill();
      p.waitForFinished(2000);
      return -1;
    }
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
  }
  // Waits for a file another process writes.
  static bool appears(const QString& file, int limitMs = 5000) {
    for (int waited = 0; waited < limitMs; waited += 50) {
      if (QFile::exists(file)) return true;
      QThread::msleep(50);
    }
    return false;
  }
  QString markerScript(const QString& name, const QString& marker) {
    QString script = path(name);
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\necho \"$@\" > '" + marker + "'\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
  }
};

TEST_F(KelmotProcess, WithoutADisplayItSaysHowToRunAndEndsWithTwo) {
  QString err;
  EXPECT_EQ(run({}, &err, false), 2);
  EXPECT_TRUE(err.contains("QT_QPA_PLATFORM=offscreen")) << err.toStdString();
}

TEST_F(KelmotProcess, AMissingProductConfigurationEndsWithAnErrorStatusAndNoBoxWhenEmbedded) {
  QFile::remove(path("Config/JqvConfig.txt"));
  QString err;
  // Under the embedding switch nobody could answer a box: the message goes to standard error.
  EXPECT_EQ(run({"/Embedding"}, &err), 1);
  EXPECT_TRUE(err.contains("Could not read the JQV Configuration.")) << err.toStdString();
  writeConfig("product JQV Kelmot\n");
  EXPECT_EQ(run({"-Embedding"}, &err), 1);
}

TEST_F(KelmotProcess, RegOnlyRegistersTheServerAndEndsWithoutAWindow) {
  EXPECT_EQ(run({"/Reg_only"}), 0);
  ::setenv("KELMOT_REGISTRY_DIR", path("registry").toUtf8().constData(), 1);
  kelmot::registry::reloadStore();
  for (const char16_t* progId : {u"Kelmot9.Application.08.00", u"Kelmot9.Application"}) {
    HKEY key = nullptr;
    CString sub = CString(progId) + u"\\CLSID";
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, sub, 0, KEY_READ, &key), ERROR_SUCCESS) << CString(progId).ToUtf8();
    if (key) RegCloseKey(key);
  }
}

TEST_F(KelmotProcess, AppRestartRunsItsCommandAfterAFailedStartUp) {
  QString marker = path("after-failure.txt");
  QString script = markerScript("restart.sh", marker);
  // The named file cannot be opened: start-up fails after the switches were read, and says why.
  QString err;
  EXPECT_EQ(run({path("missing.qyd"), "/Embedding", "/AppRestart", "\"" + script + "\" one \"two words\""}, &err), 1);
  EXPECT_TRUE(err.contains("File not found.")) << err.toStdString();
  ASSERT_TRUE(appears(marker));
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), QByteArray("one two words"));
}

TEST_F(KelmotProcess, TheOdx201ActionHandsOverAndEndsKelmotNormallyThenTheRestartRuns) {
  QString started = path("odx201-started.txt"), restarted = path("restarted.txt");
  QString program = markerScript("kelmot201.sh", started);
  QString restart = markerScript("restart.sh", restarted);
  writeConfig(("product = JQV Kelmot\nodx201.program = " + program + "\n").toUtf8());
  EXPECT_EQ(run({"/START", "OpenKelmot201", "/AppRestart", restart}), 0);
  EXPECT_TRUE(appears(started));
  EXPECT_TRUE(appears(restarted));
}

TEST_F(KelmotProcess, AnAppRestartWithoutValueStartsNothing) {
  // "TRUE" is the switch without a value: nothing named TRUE is started.
  QString err;
  QFile::remove(path("Config/JqvConfig.txt"));
  EXPECT_EQ(run({"/Embedding", "/AppRestart"}, &err), 1);
  EXPECT_FALSE(err.contains("TRUE"));
}

// A hidden macro run that stops on an error says the error (macro file, line, text) and ends
// with a status that is not 0, never waiting for an answer; a macro that ends normally ends the
// program as before.
TEST_F(KelmotProcess, AHiddenMacroRunThatStopsOnAnErrorSaysItAndEndsWithAnErrorStatus) {
  QDir().mkpath(path("user"));
  QFile macros(path("user/Macros.qym"));
  ASSERT_TRUE(macros.open(QIODevice::WriteOnly));
  macros.write("Function Fine()\n  x = 1\nEnd Function\n"
               "Function MissingMember()\n  Application.NoSuchMember\nEnd Function\n"
               "Sub Two(a, b)\nEnd Sub\n"
               "Function WrongCount()\n  Two 1\nEnd Function\n");
  macros.close();
  const struct {
    const char* macro;
    const char* where;
  } failing[] = {{"MissingMember", "Macros.qym Line:\u00A05)"}, {"WrongCount", "Macros.qym Line:\u00A010)"}};
  for (const auto& c : failing) {
    QString err;
    const int status = run({"/RUN", c.macro}, &err, true, 20000);
    EXPECT_NE(status, -1) << c.macro << " did not end";
    EXPECT_GT(status, 0) << c.macro;
    EXPECT_TRUE(err.contains(c.where) && err.contains("Error: ")) << c.macro << ": " << err.toStdString();
  }
  QString err;
  EXPECT_EQ(run({"/RUN", "Fine"}, &err, true, 20000), 0) << err.toStdString();
}

// A hidden macro run speaks on the error stream: the text of each MsgBox (answered with its safe
// default) and each line the macro writes to the output area.
TEST_F(KelmotProcess, AHiddenMacroRunWritesItsMessageBoxesAndOutputLinesToTheErrorStream) {
  QDir().mkpath(path("user"));
  QFile macros(path("user/Macros.qym"));
  ASSERT_TRUE(macros.open(QIODevice::WriteOnly));
  macros.write(("Function Speak()\n  answer = MsgBox(\"hello\", vbYesNo)\n"
                "  Application.Create \"" + path("spoken.qyd") + "\", True\n"
                "  Application.ActiveDocument.WriteOutputMessage \"answered \" & answer, 1\nEnd Function\n").toUtf8());
  macros.close();
  QString err;
  EXPECT_EQ(run({"/RUN", "Speak"}, &err, true, 20000), 0) << err.toStdString();
  EXPECT_TRUE(err.contains("hello")) << err.toStdString();
  EXPECT_TRUE(err.contains("answered 7")) << err.toStdString();  // No
}

}  // namespace
