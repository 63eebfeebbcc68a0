// A real DbManager on a new database file in a temporary folder, with the layer dialogs installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/layers/resources/resource.h"
#include "editors/DbControl.h"
#include "editors/DialogBases.h"
#include "editors/EditorServices.h"
#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "navigators/LocationDialogs.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "tests/support/import_testdata.h"
#include "tests/support/kelmot_test_support.h"

namespace layertest {

using kelmot::test::u8;
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// Makes the cell at row and column current (the column by its position), as a click does.
inline bool placeCell(CEditListControl& list, int row, int column) {
    if (!list.setCurrentRow(row)) return false;
    CRect rowRect, item;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS) || !list.GetHeaderCtrl()->GetItemRect(column, &item))
        return false;
    return list.selectCellAt(CPoint(item.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) &&
           list.getCurrentColumn() == column;
}

// A top-level window for pages and panels: a DbView with one panel frame.
class CPageHost : public CColDialog, public DbView {
public:
    ~CPageHost() override { destroyView(); }
    CSubDlgFrame frame;
};

struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

struct LayerFixture : ::testing::Test {
    TestApp app;
    std::filesystem::path dir;
    DbManager manager{nullptr};
    LocationDialogs savedDialogs;
    EditorServices savedEditors;

    void SetUp() override {
        char tmpl[] = "/tmp/kelmot_layers_XXXXXX";
        dir = mkdtemp(tmpl);
        savedDialogs = locationDialogs();
        savedEditors = editorServices();
        installLayerDialogs();
        ASSERT_TRUE(manager.openDatabase(CString((dir / "layers.qyd").string().c_str()), false));
    }
    void TearDown() override {
        manager.closeDatabase(true, false);
        locationDialogs() = savedDialogs;
        editorServices() = savedEditors;
        std::filesystem::remove_all(dir);
    }
    OmxKelmotDbPtr root() { return manager.getDatabaseRoot(); }
    ODB* db() { return manager.getDatabase(); }

    // Imports a file of the test data (a PDX package by its extension, else an ODX file) and
    // closes the step; false when the file is not there (the caller skips). A failing import
    // fails the test.
    bool importTestFile(const std::string& relative) { return kelmot::test::importTestFile(db(), relative); }
    // The structure panel of a complex comparam in the frame, given its children as the page
    // gives them.
    CBaseComparamDialog* hostComparamTree(CSubDlgFrame& frame, const OmxComplexComparamPtr& complex, bool readOnly) {
        CArray<OmxBaseComparamPtr, OmxBaseComparamPtr> children;
        for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) children.Add(complex->getComparams(i));
        auto* panel = new CBaseComparamDialog(&children, ODBObjectPtr(complex.object()), &manager, readOnly);
        frame.createSubDialog(panel, IDD_BASE_COMPARAM, readOnly);
        return panel;
    }
};

}  // namespace layertest
