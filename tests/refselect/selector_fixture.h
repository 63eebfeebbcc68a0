// The per-target selections' bench: a document's hub on a temporary database (built in memory
// or imported from a real file) and a scripted selection dialog that reports what it showed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/mfc/afxstr.h"
#include "editors/reference/RefSelection.h"
#include "hub/DbManager.h"
#include "panels/PanelSelectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect_fixture.h"

namespace rstest {

// What one selection dialog showed when it opened.
struct Shown {
    bool opened = false;
    std::string title, tree, selected, text;
    // The containers of the root folders in the order they were added, joined by ",".
    std::string folders;
    // 0 the first radio (OdxLink, Internal), 1 the second (SnRef, External), 2 SnPathRef, -1 none.
    int radio = -1;
    int mode = 0;
};

struct SelectorDb : ::testing::Test {
    TestApp app;
    std::filesystem::path dir;
    DbManager manager{nullptr};
    OmxKelmotDbPtr root;

    void SetUp() override;
    void TearDown() override;
    // Imports a file of the test data (".pdx" as a package); false with a skip message when absent.
    bool importTestFile(const std::string& relative);
    // A layer of class 45..49 in the container, named and with an ODX id.
    OmxDiagLayerPtr layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name);
    void parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent);
    // Container "C" with the protocol PR, the base variant BV below it and the ECU variant EV below that.
    OmxDiagLayerContainerPtr chain(OmxDiagLayerPtr& pr, OmxDiagLayerPtr& bv, OmxDiagLayerPtr& ev);
};

// The real selections installed for one test; what was installed before comes back after it.
struct InstalledSelections {
    InstalledSelections();
    ~InstalledSelections();
    RefSelectors refs;
    PanelSelectors panels;
    RefSelection fields;
};

// Scripts the next selection dialog: records what it shows, runs act (selects, types, clicks),
// then confirms (or cancels when ok is false).
void answer(kelmot::test::PromptScript& script, Shown& seen, std::function<void(CDialog&)> act = {}, bool ok = true);
// One selection with its dialog answered by picking pick ("": as it opened), then OK (Cancel
// when ok is false); with expected false and ok the selection must refuse without any dialog.
Shown runPicking(const std::function<bool()>& select, const std::string& pick, bool expected = true, bool ok = true);
// The path "a/b/c" of the tree's selected item, "" when none.
std::string selectedPath(CTreeCtrl& tree);
// Types the reference text as the user does (the dialog reads it on OK).
void typeReference(CDialog& dlg, const char16_t* text);
// The first object of a class below (and including) from, depth first; null when none.
ODBObject* findFirst(ODBObject* from, DbObjectClass cls);

}  // namespace rstest
