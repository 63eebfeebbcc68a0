// The compare tool as Kelmot starts it, in its text mode: two databases or two elements of one,
// made here, compared as ODX text; the status tells equal, different and wrong input apart.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/orvadb/orvadb.h"
#include "tests/support/testdata.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The tool's temporary folder is `temp`, so that a test can see what it leaves there.
ToolRun runVistrup(const QStringList& args, const QString& temp, bool text = true) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromStdString((kelmot::test::binaryDir() / "bin" / "Vistrup").string()),
                (text ? QStringList("--text") : QStringList()) + args);
    ToolRun run;
    if (!tool.waitForFinished(60000)) return run;
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}

class VistrupText : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void SetUp() override { QDir().mkpath(path("tmp")); }
    ToolRun runVistrup(const QStringList& args, bool text = true) const { return ::runVistrup(args, path("tmp"), text); }

    // A database with one container of one base variant holding the named services.
    static void makeDatabase(const QString& file, const std::vector<std::u16string>& services, const char16_t* variant = u"Engine") {
        ODB* db = createKelmotDb(file.toStdU16String().c_str());
        ASSERT_TRUE(db);
        OmxDiagLayerContainerPtr container = db->getRoot()->appendDiagLayerContainers();
        container->setShortName(u"DLC_Engine");
        OmxBaseVariantPtr base = container->appendBaseVariants();
        base->setShortName(variant);
        for (const auto& name : services) {
            OmxDiagServicePtr service(base->appendDiagComms(eOmxClass_DiagService).object());
            service->setShortName(name);
        }
        db->commit(true);
        ASSERT_TRUE(db->write());
        db->release();
    }
    static QString servicePath(const char* service) {
        return QStringLiteral("<DiagLayerContainer::DLC_Engine><BaseVariant::Engine><DiagService::%1>").arg(service);
    }
};

TEST_F(VistrupText, TwoDatabasesEqualAndDifferent) {
    makeDatabase(path("a.qyd"), {u"HardReset", u"SoftReset"});
    makeDatabase(path("same.qyd"), {u"HardReset", u"SoftReset"});
    makeDatabase(path("other one.qyd"), {u"HardReset", u"KeyOffOnReset"}, u"Gearbox");
    const ToolRun equal = runVistrup({"/c", path("a.qyd"), path("same.qyd")});
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(equal.out, "");
    const ToolRun differ = runVistrup({"/c", path("a.qyd"), path("other one.qyd")});
    EXPECT_EQ(differ.status, 1) << differ.err;
    const std::string head = "--- " + path("a.qyd").toStdString() + "\n+++ " + path("other one.qyd").toStdString() + "\n@@ ";
    EXPECT_EQ(differ.out.rfind(head, 0), 0u) << differ.out;
    for (const char* line : {"\n-      <SHORT-NAME>Engine</SHORT-NAME>\n", "\n+      <SHORT-NAME>Gearbox</SHORT-NAME>\n",
                             "\n-          <SHORT-NAME>SoftReset</SHORT-NAME>\n", "\n+          <SHORT-NAME>KeyOffOnReset</SHORT-NAME>\n",
                             "\n           <SHORT-NAME>HardReset</SHORT-NAME>\n"})
        EXPECT_NE(differ.out.find(line), std::string::npos) << line << "\nin\n" << differ.out;
}

// Kelmot hands over a copy of a database with unsaved edits: the copy is shown as the database.
TEST_F(VistrupText, ACopyIsShownUnderTheNameItIsGiven) {
    makeDatabase(path("copy.qyd"), {u"HardReset"});
    makeDatabase(path("b.qyd"), {u"SoftReset"});
    const QString shown = QStringLiteral("/home/author/projects/Engine/db/Engine.qyd");
    const ToolRun run = runVistrup({"--as", shown, "/c", path("copy.qyd"), path("b.qyd")});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string head = "--- " + shown.toStdString() + "\n+++ " + path("b.qyd").toStdString() + "\n";
    EXPECT_EQ(run.out.rfind(head, 0), 0u) << run.out;
    // A name without anything to compare is still wrong input.
    EXPECT_EQ(runVistrup({"--as", shown}).status, 2);
    EXPECT_EQ(runVistrup({"--as", shown, "/d", path("b.qyd"), servicePath("SoftReset"), servicePath("SoftReset")}).status, 2);
}

TEST_F(VistrupText, TwoElementsOfOneDatabaseAlsoWhileItIsHeldOpen) {
    makeDatabase(path("engine.qyd"), {u"HardReset", u"SoftReset"});
    // Kelmot holds the database it starts the tool on: the tool reads what was saved.
    ODB* held = openKelmotDb(path("engine.qyd").toStdU16String().c_str(), false);
    ASSERT_TRUE(held);
    const ToolRun differ = runVistrup({"/d", path("engine.qyd"), servicePath("HardReset"), servicePath("SoftReset")});
    EXPECT_EQ(differ.status, 1) << differ.err;
    // Each side is its element alone: the diff starts at its first line.
    const std::string head = "--- " + servicePath("HardReset").toStdString() + "\n+++ " +
                             servicePath("SoftReset").toStdString() + "\n@@ -1,";
    EXPECT_EQ(differ.out.rfind(head, 0), 0u) << differ.out;
    EXPECT_NE(differ.out.find("\n-<DIAG-SERVICE ID="), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("\n-  <SHORT-NAME>HardReset</SHORT-NAME>\n"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("\n+  <SHORT-NAME>SoftReset</SHORT-NAME>\n"), std::string::npos) << differ.out;
    EXPECT_EQ(differ.out.find("BASE-VARIANT"), std::string::npos) << "nothing but the two services";
    const ToolRun same = runVistrup({"/d", path("engine.qyd"), servicePath("SoftReset"), servicePath("SoftReset")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    held->release();
    // No snapshot is left behind.
    EXPECT_TRUE(fs::is_empty(path("tmp").toStdString()));
}

struct BadInput {
    const char* what;
    std::vector<const char*> args;   // "@name" is a file of the test folder
    const char* message;
};

TEST_F(VistrupText, WrongInputEndsWithStatusTwoAndAClearMessage) {
    makeDatabase(path("engine.qyd"), {u"HardReset"});
    {
        QFile damaged(path("damaged.qyd"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("no database at all");
    }
    const std::vector<BadInput> cases{
        {"missing file", {"/c", "@engine.qyd", "@missing.qyd"}, "does not exist"},
        {"damaged file", {"/c", "@damaged.qyd", "@engine.qyd"}, "cannot be opened: it is damaged"},
        {"unknown path", {"/d", "@engine.qyd", "<DiagLayerContainer::DLC_Engine>", "<DiagLayerContainer::Nope>"},
         "holds no element \"<DiagLayerContainer::Nope>\""},
        {"missing database of elements", {"/d", "@missing.qyd", "<A::B>", "<A::C>"}, "does not exist"},
        {"too few arguments", {"/c", "@engine.qyd"}, "name nothing to compare"},
        {"unknown switch", {"/x", "@engine.qyd", "@engine.qyd"}, "Usage: Vistrup"},
        {"no arguments", {}, "Usage: Vistrup"},
    };
    for (const BadInput& c : cases) {
        QStringList args;
        for (const char* a : c.args) args << (a[0] == '@' ? path(a + 1) : QString::fromUtf8(a));
        const ToolRun run = runVistrup(args);
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
}

// Asked for, the usage goes to the standard output with status 0, with or without the window.
TEST_F(VistrupText, HelpPrintsTheUsageAndEnds) {
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"/?"}, QStringList{"-h", "/c", "a.qyd", "b.qyd"}}) {
        for (bool text : {false, true}) {
            const ToolRun run = runVistrup(args, text);
            EXPECT_EQ(run.status, 0) << args.join(' ').toStdString() << " text " << text << ": " << run.err;
            EXPECT_EQ(run.out.rfind("Usage: Vistrup", 0), 0u) << run.out;
            EXPECT_NE(run.out.find("/d DB.qyd PATH1 PATH2"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
