// A document's hub on a temporary database for the selections, with layers built in it or a
// real ODX/PDX file imported, and the dialog run through the prompter: what it showed when it
// opened (tree, title, mode, kind, text, chosen object) and what the user did before OK or Cancel.
#pragma once

#include <filesystem>
#include <string>

#include "hub/DbManager.h"
#include "refselect_fixture.h"

class SelectReferenceDlg;

namespace rstest {

// What the dialog showed as it opened.
struct Opened {
    bool opened = false;
    std::string tree, title, text, chosen;
    std::string candidatesAsFolders;   // candidatesShownAsFolders
    int mode = 0, kind = 0;
    ODBObject* chosenObject = nullptr;  // for identity only
};

// What the user does: pick an item by its path ("" leaves the tree), check a radio (0: none),
// type a text (null: leave), then OK or Cancel.
struct UserAct {
    std::string pick;
    int radio = 0;
    const char* type = nullptr;
    bool ok = true;
};

struct SelectionDb : ::testing::Test {
    TestApp app;
    std::filesystem::path dir;
    DbManager manager{nullptr};
    OmxKelmotDbPtr root;

    void SetUp() override;
    void TearDown() override;
    // Imports a file of the test data (path below it); false (and the test skipped) when absent.
    bool importReal(const std::string& relative);
    OmxDiagLayerContainerPtr container(const char16_t* name);
    OmxDiagLayerPtr layer(const OmxDiagLayerContainerPtr& c, DbObjectClass cls, const char16_t* name);
    void parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent);
    // Gives the object a short name and an ODX id of that name.
    static void name(ODBObject* o, const char16_t* shortName);
    template <class P>
    static ODBObjectPtr named(P p, const char16_t* shortName) {
        ODBObjectPtr o(p);
        name(o.get(), shortName);
        return o;
    }
    // The next dialog: records what it shows into shown and does what act says.
    void expect(kelmot::test::PromptScript& script, Opened& shown, const UserAct& act);
    // The first layer of that class and short name in the database (null: none).
    OmxDiagLayerPtr findLayer(DbObjectClass cls, const std::string& shortName);
};

// Checks the tree, title and mode the dialog opened with, and its kind where the mode offers two.
void expectOpened(const Opened& shown, const std::string& tree, const std::string& title, int mode, int kind);
// The lines of the tree's top level (the folders of the containers).
std::string topLevel(const std::string& tree);
// The first object of the class below (and including) the holder, depth first; null when none.
ODBObjectPtr firstOfClass(ODBObject* holder, DbObjectClass cls);

}  // namespace rstest
