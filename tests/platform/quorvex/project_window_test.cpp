// The project tool's window as Kelmot's start page starts it: its projects, New, Rename and
// Remove through its dialogs, and Kelmot started again, on the chosen database or without one.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <unistd.h>

#include "platform/quorvex/ProjectWindow.h"
#include "tests/support/testdata.h"

namespace {

struct ProjectTool : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<QApplication> app;
    QString record;
    QString kelmot;

    void SetUp() override {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name};
        if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
        // A stand-in Kelmot in a folder with a blank: it writes each argument on a line.
        QDir().mkpath(dir.filePath("my programs"));
        kelmot = dir.filePath("my programs/kelmot");
        record = dir.filePath("kelmot-args.txt");
        QFile script(kelmot);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\nmv '" + record +
                      ".part' '" + record + "'\n")
                         .toUtf8());
        script.close();
        QFile::setPermissions(kelmot, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the stand-in Kelmot was started with; null when it was not started within 5 s.
    std::optional<QStringList> kelmotArguments() const {
        for (int i = 0; i < 500 && !QFile::exists(record); ++i) usleep(10000);
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        f.remove();
        return lines;
    }
    // The start page's command line: the program path in quotes after "/AppRestart".
    quorvex::Launch startPageLaunch() const {
        return quorvex::parseArguments({"/AppRestart", "\"" + kelmot + "\"", "/Project"});
    }
    quorvex::ProjectStore store() const { return quorvex::ProjectStore(dir.filePath("projects").toStdString()); }
    QStringList listed(const quorvex::ProjectWindow& w) const {
        QStringList names;
        for (int i = 0; i < w.projectList()->count(); ++i) names << w.projectList()->item(i)->text();
        return names;
    }
};

TEST_F(ProjectTool, TheStartPagesCommandLineNamesKelmotToStartAgain) {
    const quorvex::Launch launch = startPageLaunch();
    EXPECT_EQ(launch.restartCommand, "\"" + kelmot + "\"");
    EXPECT_TRUE(launch.ignored.isEmpty());
    quorvex::ProjectWindow w(store(), launch);
    EXPECT_EQ(w.kelmotCommand("/p/A B/db/A B.qyd"), std::make_pair(kelmot, QStringList{"/p/A B/db/A B.qyd"}));
    EXPECT_EQ(w.kelmotCommand(QString()), std::make_pair(kelmot, QStringList{}));
    // Started on its own it starts the Kelmot beside it.
    quorvex::ProjectWindow alone(store(), quorvex::parseArguments({"-project"}));
    EXPECT_EQ(alone.kelmotCommand(QString()).first, QCoreApplication::applicationDirPath() + "/kelmot");
}

TEST_F(ProjectTool, NewRenameAndRemoveThroughTheWindowAndKelmotStartsOnTheChosenOne) {
    std::string error;
    ASSERT_TRUE(store().make("Engine", error)) << error;
    quorvex::ProjectWindow w(store(), startPageLaunch());
    QStringList errors;
    QStringList answers;
    w.askName = [&](const QString&, const QString&, const QString&, bool* ok) {
        *ok = !answers.isEmpty();
        return *ok ? answers.takeFirst() : QString();
    };
    bool yes = false;
    QStringList questions;
    w.confirm = [&](const QString& q) {
        questions << q;
        return yes;
    };
    w.showError = [&](const QString& m) { errors << m; };
    w.show();
    EXPECT_EQ(listed(w), QStringList{"Engine"});

    auto click = [&](const QString& text) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text().remove(u'&') == text) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString();
    };
    answers << "Gearbox";
    click("New...");
    EXPECT_EQ(listed(w), (QStringList{"Engine", "Gearbox"}));
    EXPECT_EQ(w.current(), "Gearbox");
    answers << "Engine";
    click("New...");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.takeFirst().contains("already in use"));
    answers << "Gear box";
    click("Rename...");
    EXPECT_EQ(listed(w), (QStringList{"Engine", "Gear box"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("projects/Gear box/db/Gear box.qyd")));
    // Remove asks first: No keeps it.
    click("Remove...");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains("\"Gear box\""));
    EXPECT_EQ(listed(w), (QStringList{"Engine", "Gear box"}));
    yes = true;
    click("Remove...");
    EXPECT_EQ(listed(w), QStringList{"Engine"});
    EXPECT_TRUE(errors.isEmpty());

    w.select("Engine");
    click("Open in Kelmot");
    EXPECT_EQ(kelmotArguments(), QStringList{dir.filePath("projects/Engine/db/Engine.qyd")});
    EXPECT_FALSE(w.isVisible());
    // It was started once, not again on closing.
    EXPECT_EQ(kelmotArguments(), std::nullopt);
}

TEST_F(ProjectTool, ClosedWithoutAChoiceKelmotComesBackWithoutAProject) {
    {
        quorvex::ProjectWindow w(store(), startPageLaunch());
        w.show();
        w.close();
    }
    EXPECT_EQ(kelmotArguments(), QStringList{});
}

// A taken name does not end the rename: the message, then the dialog again with the name typed,
// to be corrected.
TEST_F(ProjectTool, ARefusedNameIsOfferedAgainToBeCorrected) {
    std::string error;
    ASSERT_TRUE(store().make("Engine", error)) << error;
    ASSERT_TRUE(store().make("Gearbox", error)) << error;
    quorvex::ProjectWindow w(store(), quorvex::Launch{});
    QStringList answers{"Gearbox", "Gearbox 2"}, offered, errors;
    w.askName = [&](const QString&, const QString&, const QString& text, bool* ok) {
        offered << text;
        *ok = !answers.isEmpty();
        return *ok ? answers.takeFirst() : QString();
    };
    w.showError = [&](const QString& m) { errors << m; };
    w.select("Engine");
    w.renameProject();
    EXPECT_EQ(offered, (QStringList{"Engine", "Gearbox"}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("already in use")) << errors.front().toStdString();
    EXPECT_EQ(listed(w), (QStringList{"Gearbox", "Gearbox 2"}));
    EXPECT_EQ(w.current(), "Gearbox 2");

    // Cancelled after a refusal, nothing changes.
    answers = {"Gearbox"};
    offered.clear();
    w.renameProject();
    EXPECT_EQ(offered, (QStringList{"Gearbox 2", "Gearbox"}));
    EXPECT_EQ(listed(w), (QStringList{"Gearbox", "Gearbox 2"}));
}

// At the default size every button shows its text with room at both ends.
TEST_F(ProjectTool, TheButtonsShowTheirTextsWhole) {
    quorvex::ProjectWindow w(store(), startPageLaunch());
    w.show();
    QApplication::processEvents();
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        const QFontMetrics fm = b->fontMetrics();
        const int text = fm.horizontalAdvance(b->text().remove(u'&'));
        EXPECT_GE(b->width(), text + 2 * fm.averageCharWidth()) << b->text().toStdString();
        EXPECT_TRUE(w.rect().contains(QRect(b->mapTo(&w, QPoint()), b->size()))) << b->text().toStdString();
    }
}

// Asked for, the usage goes to the standard output with status 0, and no window opens.
TEST(QuorvexProgram, HelpPrintsTheUsageAndEnds) {
    for (const char* ask : {"--help", "-h", "/?"}) {
        QProcess tool;
        tool.start(QString::fromStdString((kelmot::test::binaryDir() / "bin" / "Quorvex").string()),
                   {"/Project", QString::fromUtf8(ask)});
        ASSERT_TRUE(tool.waitForFinished(10000)) << ask;
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << ask;
        EXPECT_EQ(tool.exitCode(), 0) << ask;
        EXPECT_TRUE(tool.readAllStandardOutput().startsWith("Usage: Quorvex")) << ask;
        EXPECT_EQ(tool.readAllStandardError(), "") << ask;
    }
}

}  // namespace
