// What the figures of the panels' benchmark share: the page that hosts a panel on a database.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "editors/DialogBases.h"
#include "hub/DbManager.h"

namespace panelsbench {

constexpr UINT IDD_BENCH_HOST = 9400;
constexpr UINT IDC_BENCH_FRAME = 9401;

// An element page with one frame for the panel under measure.
class CBenchHost : public CColDialog, public DbView {
public:
    ~CBenchHost() override { destroyView(); }
    CSubDlgFrame frame;
    // Deletes the panel the frame holds.
    void clear() {
        if (CSubDialog* panel = frame.subDialog) {
            frame.subDialog = nullptr;
            panel->DestroyWindow();
            delete panel;
        }
    }
};

struct Bench {
    DbManager& manager;
    CBenchHost& host;
    OmxDiagDataDictionarySpecPtr dds;
};

inline void figure(const char* what, double ms, double bar) {
    std::printf("%-58s %8.2f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}

// The median of runs of f, in milliseconds.
template <class F>
double medianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The figures of one source file each.
void benchParamPanels(Bench& bench);

}  // namespace panelsbench
