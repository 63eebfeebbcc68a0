/*
 * Shows the store's projects in a list and turns the buttons into calls on the store, asking and
 * reporting through three replaceable callbacks. After a successful change the list is read again
 * from disk and the choice restored. Opening a project starts Kelmot on its database and then
 * closes the window. Closing without having opened one runs the restart command from the command
 * line, if there was one; m_started keeps these two paths from starting Kelmot twice.
 */
#include "platform/quorvex/ProjectWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

namespace {

bool isSwitch(const QString& arg, QLatin1StringView name) {
    // Drops one leading character and ignores case: "/Project" and "-project" match, "--project"
    // does not.
    return arg.size() > 1 && (arg[0] == u'/' || arg[0] == u'-') && arg.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

// The store takes names as UTF-8, which is what toStdString gives.
std::string u8(const QString& s) { return s.toStdString(); }

}  // namespace

const char* usage() {
    return "Usage: Quorvex [/AppRestart COMMAND] [/Project]\n"
           "       Quorvex --help\n"
           "Lists the projects of the projects folder to make, rename, remove and open in Kelmot.\n"
           "/AppRestart COMMAND is started when the tool ends, with the chosen project's database\n"
           "added to its arguments; Kelmot's start page starts the tool so.\n";
}

Launch parseArguments(const QStringList& args) {
    Launch launch;
    // Expects the arguments without the program name, which would otherwise land in `ignored`.
    // /AppRestart takes the next word whatever it looks like, even "/Project"; as the last word it
    // has no command to take and is itself ignored.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h" || args[i] == u"/?")
            launch.help = true;
        else if (isSwitch(args[i], QLatin1StringView("AppRestart")) && i + 1 < args.size())
            launch.restartCommand = args[++i];
        else if (!isSwitch(args[i], QLatin1StringView("Project")))
            launch.ignored << args[i];
    }
    return launch;
}

ProjectWindow::ProjectWindow(ProjectStore store, Launch launch, QWidget* parent)
    : QMainWindow(parent), m_store(std::move(store)), m_launch(std::move(launch)) {
    askName = [this](const QString& title, const QString& label, const QString& text, bool* ok) {
        return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
    };
    confirm = [this](const QString& question) {
        // No is the default button, so an unthinking Enter does not confirm.
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    showError = [this](const QString& message) { QMessageBox::warning(this, windowTitle(), message); };

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    auto* folder = new QLabel(tr("Projects in %1").arg(QString::fromStdString(m_store.folder())), central);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list = new QListWidget(central);
    left->addWidget(folder);
    left->addWidget(m_list);
    columns->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const QString& text, void (ProjectWindow::*action)()) {
        auto* b = new QPushButton(text, central);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    m_open = button(tr("&Open in Kelmot"), &ProjectWindow::openProject);
    button(tr("&New..."), &ProjectWindow::makeProject);
    m_rename = button(tr("&Rename..."), &ProjectWindow::renameProject);
    m_remove = button(tr("Re&move..."), &ProjectWindow::removeProject);
    buttons->addStretch(1);
    // Connected apart from the others: QWidget::close returns bool and does not fit the void
    // actions the lambda takes.
    auto* close = new QPushButton(tr("&Close"), central);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    // A style measures a button to its text's very edge: with a display's font hinting the
    // widest one, the default button, came out cut. Each keeps a character's room at both ends.
    for (QPushButton* b : central->findChildren<QPushButton*>())
        b->setMinimumWidth(b->sizeHint().width() + 2 * b->fontMetrics().averageCharWidth());
    columns->addLayout(buttons);
    setCentralWidget(central);
    m_open->setDefault(true);
    // Activating an item, such as by a double click or Enter, does the same as the Open button.
    connect(m_list, &QListWidget::itemActivated, this, &ProjectWindow::openProject);
    connect(m_list, &QListWidget::currentItemChanged, this, &ProjectWindow::updateButtons);
    setWindowTitle(tr("Quorvex - JQV projects"));
    resize(560, 380);
    // Must come last, since it fills the list and sets the state of the buttons created above.
    refresh();
}

QString ProjectWindow::current() const {
    const QListWidgetItem* item = m_list->currentItem();
    // An empty string means that nothing is chosen; the actions test for it before they go on.
    return item ? item->text() : QString();
}

void ProjectWindow::select(const QString& name) {
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchExactly);
    // A name not in the list clears the choice, which refresh relies on to fall back to the first
    // row.
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

void ProjectWindow::refresh() {
    // Read before clear(), which drops the current item. After a removal the kept name is no
    // longer found, and the first project is chosen instead.
    const QString keep = current();
    m_list->clear();
    for (const std::string& name : m_store.list()) m_list->addItem(QString::fromStdString(name));
    select(keep);
    if (!m_list->currentItem() && m_list->count() > 0) m_list->setCurrentRow(0);
    // Called directly because an empty list may emit no currentItemChanged, and new buttons start
    // out enabled.
    updateButtons();
}

void ProjectWindow::updateButtons() {
    // New and Close need no project and stay enabled.
    const bool chosen = m_list->currentItem() != nullptr;
    m_open->setEnabled(chosen);
    m_rename->setEnabled(chosen);
    m_remove->setEnabled(chosen);
}

void ProjectWindow::askUntilTaken(const QString& title, const QString& label, QString text,
                                  const std::function<bool(const QString& name, std::string& error)>& take) {
    for (;;) {
        bool ok = false;
        text = askName(title, label, text, &ok);
        // Cancelling leaves the list and the choice as they are.
        if (!ok) return;
        std::string error;
        if (take(text, error)) break;
        showError(QString::fromStdString(error));
    }
    // The order matters: select finds only names already in the list, and the new name gets there
    // by the refresh.
    refresh();
    select(text);
}

void ProjectWindow::makeProject() {
    askUntilTaken(tr("New project"), tr("Name of the new project:"), QString(),
                  [this](const QString& name, std::string& error) { return m_store.make(u8(name), error); });
}

void ProjectWindow::renameProject() {
    const QString from = current();
    if (from.isEmpty()) return;
    askUntilTaken(tr("Rename project"), tr("New name of the project \"%1\":").arg(from), from,
                  [this, from](const QString& to, std::string& error) {
                      // OK on the unchanged name counts as accepted without going to the store,
                      // which would first check that the project still exists.
                      return to == from || m_store.rename(u8(from), u8(to), error);
                  });
}

void ProjectWindow::removeProject() {
    const QString name = current();
    if (name.isEmpty()) return;
    if (!confirm(tr("Remove the project \"%1\" with its database and every file in its folder?\n%2")
                     .arg(name, QDir::toNativeSeparators(QString::fromStdString(m_store.folder()) + u'/' + name))))
        return;
    std::string error;
    if (!m_store.remove(u8(name), error)) showError(QString::fromStdString(error));
    // Done after a failure too, since files may already be gone and the folder may no longer count
    // as a project.
    refresh();
}

std::pair<QString, QStringList> ProjectWindow::kelmotCommand(const QString& database) const {
    // Double quotes hold words with spaces together: "/my tools/kelmot" -x, with the path quoted,
    // gives the program /my tools/kelmot and the argument -x, and the database follows as the last
    // argument.
    QStringList words = QProcess::splitCommand(m_launch.restartCommand);
    // Started on its own: the Kelmot beside the tool.
    if (words.isEmpty()) words << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmot"));
    // The fallback above ensures at least one word, which takeFirst needs.
    const QString program = words.takeFirst();
    if (!database.isEmpty()) words << database;
    return {program, words};
}

bool ProjectWindow::start(const QString& database) {
    const auto [program, args] = kelmotCommand(database);
    // No shell: the database path stays one argument whatever it holds.
    if (!QProcess::startDetached(program, args)) {
        showError(tr("Kelmot could not be started!\n%1").arg(program));
        return false;
    }
    // Set only after a successful start, so that after a failed one closeEvent still runs the
    // restart command.
    m_started = true;
    return true;
}

void ProjectWindow::openProject() {
    const QString name = current();
    if (name.isEmpty()) return;
    const QString database = QString::fromStdString(m_store.databasePath(u8(name)));
    // The store also lists projects that have only a project file, so the database may be missing;
    // this is reported here instead of starting Kelmot on a path that leads nowhere.
    if (!QFileInfo(database).isFile()) {
        showError(tr("The project \"%1\" has no database.\n%2").arg(name, database));
        return;
    }
    // The start comes first because it sets m_started, which closeEvent reads when close()
    // triggers it. If it fails, the window stays open for another try.
    if (start(database)) close();
}

// Without a restart command the tool was started on its own, and closing it starts nothing.
void ProjectWindow::closeEvent(QCloseEvent* event) {
    // Kelmot ended to make way for the tool: it comes back, without a project when none was chosen.
    if (!m_started && !m_launch.restartCommand.isEmpty()) start(QString());
    // Accepted even when the start failed: the user has seen the message, and the window must
    // still close.
    event->accept();
}

}  // namespace quorvex
