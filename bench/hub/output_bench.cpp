// 100,000 lines added to the output area from a worker thread while the user-interface thread
// runs its event loop: the longest time the loop was blocked.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hub/OutputView.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CWnd frame;
    frame.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
    COutputView view;
    view.CreateView(&frame, 375);

    constexpr int kLines = 100000;
    std::atomic<bool> produced{false};
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed(), longest = 0;
    QTimer tick;   // a 1 ms heartbeat: gaps between its ticks are the loop's blocked times
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (produced && view.getLineCount(1) >= kLines) app.quit();
        if (now > 60000) app.quit();
    });
    tick.start(1);
    std::thread worker([&] {
        for (int i = 0; i < kLines; ++i) view.addLine(u"Import: a line of an import log", 1);
        produced = true;
    });
    const qint64 start = clock.elapsed();
    app.exec();
    worker.join();
    std::printf("%d lines from a worker: all stored after %lld ms, longest blocked event loop %lld ms "
                "(bar: under 50 ms)\n",
                view.getLineCount(1), static_cast<long long>(clock.elapsed() - start),
                static_cast<long long>(longest));
    return 0;
}
