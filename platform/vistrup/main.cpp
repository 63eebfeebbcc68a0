// Vistrup: compares two databases or two elements of one as ODX text, in a window or, after
// "--text", as a unified diff on standard output (status 0 equal, 1 different, 2 error).
#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vistrup/CompareSides.h"
#include "platform/vistrup/CompareWindow.h"
#include "platform/vistrup/LineDiff.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Asked for, the usage is an answer, not an error: no window, status 0.
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; })) {
        std::fputs(vistrup::usage(), stdout);
        return 0;
    }
    const bool text = !args.empty() && args.front() == "--text";
    if (text) args.erase(args.begin());
    vistrup::Request request;
    vistrup::Side left, right;
    std::string error;
    const bool loaded = vistrup::parseRequest(args, request, error) && vistrup::loadSides(request, left, right, error);
    if (text) {
        if (!loaded) {
            std::fprintf(stderr, "Vistrup: %s\n", error.c_str());
            return 2;
        }
        const std::string diff = vistrup::unifiedDiff(vistrup::splitLines(left.text), vistrup::splitLines(right.text),
                                                      left.name, right.name);
        std::fwrite(diff.data(), 1, diff.size(), stdout);
        return diff.empty() ? 0 : 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrup"));
    if (!loaded) {
        std::fprintf(stderr, "Vistrup: %s\n", error.c_str());
        QMessageBox::critical(nullptr, QStringLiteral("Vistrup"), QString::fromStdString(error));
        return 2;
    }
    vistrup::CompareWindow window(left, right);
    window.show();
    return app.exec();
}
