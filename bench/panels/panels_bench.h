// The host the panels' figures share: a page of a DbManager on a new database in a temporary
// folder, with one frame that builds a panel. Each figure file adds one function, called by main.
#pragma once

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

// The figure groups.
void benchLists(PanelBench& bench);
