// The reference selection's test bench: databases built in memory (layers with parent and import
// references) and, for the dialog, a real DbManager on a temporary database file; the dialog is
// driven through the prompter's script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/LayerWalks.h"
#include "platform/mfc/afxapp.h"
#include "platform/win32/commctrl.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace rstest {

using kelmot::test::u8;
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// A database in memory with helpers that build layers and their references.
struct LayerDb : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();

    ~LayerDb() override {
        root = OmxKelmotDbPtr();
        db->release();
    }
    OmxDiagLayerContainerPtr container(const char16_t* name);
    // A layer of class 45..49 in the container, with its short name and an ODX id.
    OmxDiagLayerPtr layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name);
    void parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent);
    void importRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& imported);
};

// The application object: the profile the file browser keeps its folder in.
struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// How a reference reads: "kind:text" (128 with the target's short name; "-" for none).
std::string referenceState(ODBReference* r);
// The short names of a list joined by ",".
std::string names(const LayerList& layers);
std::string names(const std::vector<ODBObjectPtr>& objects);

}  // namespace rstest

class CTreeCtrl;
class CDialog;
class SelectReferenceDlg;

namespace rstest {

// The tree as lines "depth*2 blanks + text", depth first in the tree's order.
std::string treeLines(CTreeCtrl& tree);
// The texts of the items that show a candidate with a folder's image, one a line.
std::string candidatesShownAsFolders(CTreeCtrl& tree);
// The item reached through the texts joined by "/" from the root ("" for none).
HTREEITEM findItem(CTreeCtrl& tree, const std::string& path);
// Selects the item as a click does; false when there is none.
bool selectItem(CTreeCtrl& tree, const std::string& path);
// A button clicked by the user (a radio gets checked first).
void clickButton(CDialog& dlg, int id);
// A double click on the item (selected first).
void doubleClickItem(CTreeCtrl& tree, const std::string& path);
// Shown and enabled, as seen from the dialog.
bool shown(CDialog& dlg, int id);
bool enabled(CDialog& dlg, int id);
bool checked(CDialog& dlg, int id);
std::string itemText(CDialog& dlg, int id);
SelectReferenceDlg& asSelect(CDialog& dlg);
// Opens the dialog, reads its tree as treeLines gives it and cancels.
std::string shownTree(SelectReferenceDlg& dlg);

}  // namespace rstest
