// The project tool's window: the projects of the projects folder, made, renamed, removed, and
// Kelmot started again on the one chosen.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "platform/quorvex/ProjectStore.h"

class QListWidget;
class QPushButton;

namespace quorvex {

// What the tool's command line asks: "/AppRestart <command>" is the program (a command line of
// its own) started when the tool ends, with the chosen database added; "/Project" is the
// tool's own mode and needs nothing further.
struct Launch {
    QString restartCommand;
    QStringList ignored;
    bool help = false;   // "--help", "-h" or "/?"
};
Launch parseArguments(const QStringList& args);
const char* usage();

class ProjectWindow : public QMainWindow {
    Q_OBJECT

public:
    ProjectWindow(ProjectStore store, Launch launch, QWidget* parent = nullptr);

    // The dialogs the actions show, replaceable so that the actions run without a user.
    std::function<QString(const QString& title, const QString& label, const QString& text, bool* ok)> askName;
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& message)> showError;

    QListWidget* projectList() const { return m_list; }
    QString current() const;
    void select(const QString& name);
    void refresh();

    void makeProject();
    void renameProject();
    void removeProject();
    // Starts Kelmot on the chosen project's database and closes the tool.
    void openProject();
    // The program and arguments that start Kelmot, with the database when one is given.
    std::pair<QString, QStringList> kelmotCommand(const QString& database) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateButtons();
    bool start(const QString& database);
    // Asks for a name until `take` accepts it or the author cancels; a refused name is offered
    // again to be corrected.
    void askUntilTaken(const QString& title, const QString& label, QString text,
                       const std::function<bool(const QString& name, std::string& error)>& take);

    ProjectStore m_store;
    Launch m_launch;
    QListWidget* m_list = nullptr;
    QPushButton *m_rename = nullptr, *m_remove = nullptr, *m_open = nullptr;
    bool m_started = false;
};

}  // namespace quorvex
