// Quorvex: the project administration. Kelmot's start page starts it with
// "/AppRestart <Kelmot> /Project" and closes; the tool starts Kelmot again on the project chosen.
#include <QApplication>
#include <cstdio>

#include "platform/bramkit/Bramkit.h"
#include "platform/quorvex/ProjectWindow.h"

int main(int argc, char** argv) {
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    // Asked for, the usage is an answer: printed before any window, status 0.
    if (quorvex::parseArguments(raw).help) {
        std::fputs(quorvex::usage(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    const quorvex::Launch launch = quorvex::parseArguments(QApplication::arguments().mid(1));
    for (const QString& arg : launch.ignored) std::fprintf(stderr, "Quorvex: ignored argument \"%s\"\n", qPrintable(arg));
    quorvex::ProjectWindow window(quorvex::ProjectStore(Bramkit::SystemInformation::getProjectPath()), launch);
    window.show();
    return app.exec();
}
