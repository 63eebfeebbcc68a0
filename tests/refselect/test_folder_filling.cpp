// The reference dialog makes a folder's items when the folder is first opened: what the author sees
// on opening (the preselected row deep in a folder, its radio and text), a folder opened by the
// keyboard, an empty folder without a button.
#include <QtCore/Qt>

#include "hub/DbManager.h"
#include "refselect/select/TableSelections.h"
#include "selection_capture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// An ECU variant EV over a base variant BV; BV holds tables T0..T3 of twenty rows R0..R19 each and
// the empty table TE, EV the table T9 of rows R0..R19.
struct FolderFilling : LayerDb {
    TestApp app;
    DbManager manager{nullptr};
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), ev = layer(c, 49, u"EV");
    ODBObjectPtr param;

    static OmxTablePtr table(OmxDiagDataDictionarySpecPtr dds, const std::u16string& name, int rows) {
        OmxTablePtr t = dds->appendTables();
        t->setShortName(name.c_str());
        t->setOdxId((u"BV." + name).c_str());
        for (int r = 0; r < rows; ++r) {
            OmxTableRowPtr row = t->appendTableRows();
            const std::u16string n = u"R" + orvadb::fromUtf8(std::to_string(r));
            row->setShortName(n.c_str());
            row->setOdxId((name + u"." + n).c_str());
            row->setKey(orvadb::fromUtf8(std::to_string(r)).c_str());
        }
        return t;
    }
    void SetUp() override {
        parentRef(ev, bv);
        OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
        for (const char16_t* n : {u"T0", u"T1", u"T2", u"T3"}) table(dds, n, 20);
        table(dds, u"TE", 0);
        table(ev->getOrCreateDiagDataDictionarySpec(), u"T9", 20);
        param = ODBObjectPtr(ev->appendRequests()->appendParams(eOmxClass_ParamValue));
        param->setShortName(u"VALUE");
        manager.setCurrentDiagLayer(ev);
    }
    // The child of the item with that text, as the tree holds it now (nothing is opened).
    static HTREEITEM childNamed(CTreeCtrl& tree, HTREEITEM parent, const std::string& text) {
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            if (u8(tree.GetItemText(i)) == text) return i;
        return nullptr;
    }
    static std::vector<std::string> childTexts(CTreeCtrl& tree, HTREEITEM parent) {
        std::vector<std::string> out;
        for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) out.push_back(u8(tree.GetItemText(i)));
        return out;
    }
};

std::string rowLabel(const char* name) { return std::string("[0000]     ") + name + " (SN!)"; }

}  // namespace

TEST_F(FolderFilling, APreselectedRowDeepInAFolderIsShownSelectedWithItsKind) {
    OmxTablePtr t9(OmxDiagDataDictionarySpecPtr(ev->getDiagDataDictionarySpec())->getTables(0));
    struct Case {
        const char* what;
        ODBObjectPtr target;
        const char16_t* text;
        std::string radio, field;
    };
    const Case cases[] = {
        // The row a link names, in the layer shown second; the row the short name names, last match first.
        {"by link", ODBObjectPtr(t9->getTableRows(17)), u"", "OdxLink", "R17"},
        {"by name", {}, u"R13", "SnRef", "R13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptScript script;
        std::string selected, radio, field;
        ODBObject* preselected = nullptr;
        ODBObject* shown = nullptr;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
            SelectReferenceDlg& s = asSelect(d);
            CTreeCtrl& tree = s.tree();
            preselected = s.selectedObject.get();
            if (HTREEITEM item = tree.GetSelectedItem()) {
                shown = reinterpret_cast<ODBObject*>(tree.GetItemData(item));
                selected = u8(tree.GetItemText(item));
                for (HTREEITEM up = tree.GetParentItem(item); up; up = tree.GetParentItem(up))
                    selected = u8(tree.GetItemText(up)) + "/" + selected;
            }
            using namespace kelmot::refselect;
            radio = checked(d, IDC_REF_ODXLINK) ? "OdxLink" : checked(d, IDC_REF_SNREF) ? "SnRef" : "";
            field = itemText(d, IDC_REF_TEXT);
            return IDCANCEL;
        });
        OmxTableRowPtr target(c.target);
        CString text = c.text;
        EXPECT_FALSE(selectTableRow(param, target, text, &manager));
        ASSERT_TRUE(preselected);
        EXPECT_EQ(shown, preselected);
        const std::string row = u8(preselected->getShortName());
        EXPECT_EQ(selected, u8(preselected->getParent()->getParent()->getParent()->getShortName()) + "/" +
                                u8(preselected->getParent()->getShortName()) + "/" + rowLabel(row.c_str()));
        if (c.target) {
            EXPECT_EQ(preselected, c.target.get());
        } else {
            EXPECT_EQ(row, "R13");
        }
        EXPECT_EQ(radio, c.radio);
        EXPECT_EQ(field, c.field);
    }
}

TEST_F(FolderFilling, AFolderOpenedByTheUserShowsItsRowsAndAnEmptyOneHasNoButton) {
    PromptScript script;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        CTreeCtrl& tree = asSelect(d).tree();
        kelmot::test::showActive(&d);
        HTREEITEM base = childNamed(tree, nullptr, "BV");
        // The first layer is open: its tables are shown, their rows not made yet.
        HTREEITEM t1 = base ? childNamed(tree, base, "T1") : nullptr, empty = base ? childNamed(tree, base, "TE") : nullptr;
        if (!t1 || !empty) {
            ADD_FAILURE() << "no folders BV/T1 and BV/TE:\n" << treeLines(tree);
            return IDCANCEL;
        }
        EXPECT_TRUE(tree.ItemHasChildren(t1));
        EXPECT_FALSE(tree.GetChildItem(t1));
        EXPECT_FALSE(tree.ItemHasChildren(empty));
        // Right arrow on T1 opens it, as the user does.
        tree.SetFocus();
        tree.SelectItem(t1);
        kelmot::test::pressKey(&tree, Qt::Key_Right);
        EXPECT_TRUE(tree.GetItemState(t1, TVIS_EXPANDED) & TVIS_EXPANDED);
        const std::vector<std::string> rows = childTexts(tree, t1);
        EXPECT_EQ(rows.size(), 20u);
        EXPECT_NE(std::find(rows.begin(), rows.end(), rowLabel("R0")), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), rowLabel("R19")), rows.end());
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
        // Opened again: made once.
        tree.Expand(t1, TVE_COLLAPSE);
        tree.Expand(t1, TVE_EXPAND);
        EXPECT_EQ(childTexts(tree, t1).size(), 20u);
        // A row of the folder, chosen as a link, confirms on a double click as any candidate.
        clickButton(d, kelmot::refselect::IDC_REF_ODXLINK);
        doubleClickItem(tree, "BV/T1/" + rowLabel("R7"));
        return -1;
    });
    OmxTableRowPtr target;
    CString text;
    ASSERT_TRUE(selectTableRow(param, target, text, &manager));
    ASSERT_TRUE(target);
    EXPECT_EQ(u8(target->getShortName()), "R7");
    EXPECT_EQ(u8(target.object()->getParent()->getShortName()), "T1");
}
