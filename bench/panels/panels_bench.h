// The host the panels' figures share: a page of a DbManager on a new database in a temporary
// folder, with one frame that builds a panel. Each figure file adds one function, called by main.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "editors/DialogBases.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"

struct PanelBench {
    class Host : public CColDialog, public DbView {
    public:
        ~Host() override { destroyView(); }
        CSubDlgFrame frame;
    };
    DbManager& manager;
    Host& host;
    OmxBaseVariantPtr variant;
    OmxDiagDataDictionarySpecPtr dds;

    // Builds panel in the host's frame (the frame owns it until the next one).
    void show(CSubDialog* panel, UINT templateId);
    // Destroys the panel the frame holds.
    void close();
};

// One measured figure: its time against its bar.
void figure(const char* what, double ms, double bar);

// The median of runs of f (given the run's index), in milliseconds.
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

// The figure groups.
void benchLists(PanelBench& bench);
void benchParamPanels(PanelBench& bench);
// The compu-method and constraint panels.
void benchPart2(PanelBench& bench);
