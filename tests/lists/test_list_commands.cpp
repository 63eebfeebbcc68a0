// The list's commands: the context menu by state and flags, right clicks, the row copy and paste
// of compu scales and scale constraints, the reference mode, the CSV dispatch and the
// document's Copy and Paste reaching the list.
#include <QtTest/QtTest>
#include <QtWidgets>

#include "app/resources/resource.h"
#include "document/KelEdiXDoc.h"
#include "list_fixture.h"
#include "lists/GridInstances.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxprompt.h"

using namespace liststest;

namespace {

// Sets list state directly that would otherwise come from commands and clicks, so that a test can
// start from an exact combination of rows and stored left side.
class TestList : public CEditListControl {
public:
    void setLeftSide(ODBObject* object) { m_compareLeftSide = object; }
    // A current row of -1 stands for no row at all.
    void noCurrentRow() { m_currentRow = -1; }
    // Clears first because rows are toggled: a row still selected from before would be switched
    // off. For the same reason a row number given twice would end up unselected.
    void select(std::initializer_list<int> rows) {
        clearCellSelection();
        for (int r : rows) toggleRowSelection(r);
    }
};

// The popup's items as "text" (grey ones as "~text", separators "-"), tabs shown as blanks.
std::string describe(CMenu* menu) {
    std::string out;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        if (!out.empty()) out += "|";
        const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
        // Separators are handled before the text is asked for and get a fixed mark of their own.
        if (state & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        text.Replace(u"\t", u" ");
        // The brackets matter: + binds tighter than ?:, so without them a grey item would yield
        // just "~" and lose its text.
        out += (state & MF_GRAYED ? "~" : "") + u8(text);
    }
    return out;
}

// Records the popup menu that opens while the probe lives. The chooser is global and holds a
// pointer to this object, so the destructor must take it away. It resets it to null, not to an
// earlier chooser, so probes cannot be nested.
struct MenuProbe {
    std::string seen;
    MenuProbe() {
        AfxSetPopupMenuChooser([this](CMenu* menu) {
            seen = describe(menu);
            // Zero means that no item was chosen: the menu is described and closes without running
            // a command.
            return 0u;
        });
    }
    ~MenuProbe() { AfxSetPopupMenuChooser(nullptr); }
};

// Three committed DTCs, A, B and C, shown in a list so that row 0 is A, row 1 is B and row 2 is C.
// The model is declared before the list and is therefore destroyed after it, while the rows point
// at the model's objects.
struct DtcListFixture {
    Model m;
    std::vector<OmxDtcPtr> dtcs;
    ListHost<TestList> h;
    DtcListFixture() {
        kelmot::res::registerContextMenus();
        // Removes a column layout stored under this name, so that one test's columns and widths do
        // not carry over into the next.
        clearLayout(u"TEST_COMMANDS");
        for (const char16_t* n : {u"A", u"B", u"C"}) dtcs.push_back(m.addDtc(n, 1));
        // Committed before the list is filled, so that an edit made by a test is the first
        // uncommitted change.
        m.manager.getDatabase()->commit(true);
        h.list.init(&m.manager, u"TEST_COMMANDS", 100);
        h.list.addColumn(column(1, kColAscii, u"Name"));
        h.list.finishColumnSetup();
        for (size_t i = 0; i < dtcs.size(); ++i) {
            h.list.setRowForObject(dtcs[i].get(), 1, nullptr, true);
            h.list.SetItemText(static_cast<int>(i), 0, CString(dtcs[i]->getShortName()));
        }
        kelmot::test::showActive(&h.host);
        h.list.SetFocus();
    }
    // A point in the list's own coordinates, 20 pixels in from the left edge of the row and
    // halfway down it.
    CPoint rowPoint(int row) {
        CRect r;
        h.list.GetItemRect(row, &r, LVIR_BOUNDS);
        return CPoint(r.left + 20, r.CenterPoint().y);
    }
};

}  // namespace

// Each case gets a fresh fixture, changes its state through setUp and compares the whole menu as
// one string. A difference in order, text, separator or grey state therefore fails the case.
TEST(EditListCommands, ContextMenuFollowsStateAndFlags) {
    struct Case {
        const char* name;
        std::function<void(DtcListFixture&)> setUp;
        const char* expected;
    };
    const Case cases[] = {
        {"one row", [](DtcListFixture& f) { f.h.list.setCurrentRow(0); },
         "&New Ctrl+W|&Delete Ctrl+D|-|Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Select left side to compare|-|&List Properties..."},
        {"no row chosen", [](DtcListFixture& f) { f.h.list.noCurrentRow(); },
         "&New Ctrl+W|~&Delete Ctrl+D|-|~Cut Ctrl+X|~Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "~Select left side to compare|-|&List Properties..."},
        {"two rows: no Compare to, Change grey",
         [](DtcListFixture& f) {
             // With the flag cleared the menu gains the Change item. In the cases that leave the
             // flag alone the item is absent, not just grey.
             f.h.list.m_changeDisabled = false;
             // This flag is static and so shared by all lists, which is why it is reset before
             // each case and once more after the last.
             CEditListControl::compareLeftSideStored = true;
             f.h.list.setLeftSide(f.dtcs[2].get());
             f.h.list.select({0, 1});
         },
         "&New Ctrl+W|~&Change|&Delete Ctrl+D|-|Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "~Select left side to compare|-|&List Properties..."},
        {"one row with a stored left side",
         [](DtcListFixture& f) {
             f.h.list.m_changeDisabled = false;
             CEditListControl::compareLeftSideStored = true;
             f.h.list.setLeftSide(f.dtcs[2].get());
             // The current row is B while the stored left side is C, so the expected "Compare to
             // "C"" shows that the name comes from the stored object and not from the row clicked.
             f.h.list.setCurrentRow(1);
         },
         "&New Ctrl+W|&Change|&Delete Ctrl+D|-|Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Compare to \"C\"|Select left side to compare|-|&List Properties..."},
        {"uncommitted change enables Undo",
         [](DtcListFixture& f) {
             f.dtcs[0]->setShortName(u"A2");
             f.h.list.setCurrentRow(0);
         },
         "&New Ctrl+W|&Delete Ctrl+D|-|Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Select left side to compare|-|&List Properties..."},
        {"read-only database greys what edits",
         [](DtcListFixture& f) {
             // The CSV items appear just in the cases that clear this flag; here they are shown
             // but grey.
             f.h.list.m_csvHidden = false;
             // The block sits on the manager and reaches further than a read-only list: Undo and
             // List Properties turn grey here, but stay enabled in the next case. Copy changes
             // nothing and stays enabled in both.
             f.m.manager.setEditBlocked(true);
             f.h.list.setCurrentRow(0);
         },
         "~&New Ctrl+W|~&Delete Ctrl+D|-|~Cut Ctrl+X|Copy Ctrl+C|~Paste Ctrl+V|-|~&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Compare to |Select left side to compare|-|~Import CSV...|~Export CSV...|-|~&List Properties..."},
        {"read-only list",
         [](DtcListFixture& f) {
             f.h.list.m_csvHidden = false;
             f.h.list.setReadOnly(true);
             f.h.list.setCurrentRow(0);
         },
         "~&New Ctrl+W|~&Delete Ctrl+D|-|~Cut Ctrl+X|Copy Ctrl+C|~Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Select left side to compare|-|~Import CSV...|~Export CSV...|-|&List Properties..."},
        {"allow flags off",
         [](DtcListFixture& f) {
             // Each flag greys its own command. Delete has a separate flag and stays enabled.
             f.h.list.m_allowCopy = f.h.list.m_allowNew = f.h.list.m_allowPaste = false;
             f.h.list.m_allowCut = false;
             f.h.list.setCurrentRow(0);
         },
         "~&New Ctrl+W|&Delete Ctrl+D|-|~Cut Ctrl+X|~Copy Ctrl+C|~Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Select left side to compare|-|&List Properties..."},
        {"delete not allowed greys Delete and Cut",
         [](DtcListFixture& f) {
             // Cutting also removes the row, so Cut turns grey along with Delete although its own
             // flag was not touched.
             f.h.list.m_allowDelete = false;
             f.h.list.setCurrentRow(0);
         },
         "&New Ctrl+W|~&Delete Ctrl+D|-|~Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|-|&Undo Ctrl+Z|~&Redo Ctrl+Y|-|"
         "Select left side to compare|-|&List Properties..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditListControl::compareLeftSideStored = false;
        DtcListFixture f;
        c.setUp(f);
        MenuProbe probe;
        // The point lies far below the three rows, and the second argument keeps the selection as
        // it is, so opening the menu does not disturb what setUp prepared.
        f.h.list.showContextMenu(CPoint(5, 1000), true);
        EXPECT_EQ(probe.seen, c.expected);
    }
    CEditListControl::compareLeftSideStored = false;
}

TEST(EditListCommands, RightClickChoosesTheRowUnlessCtrlKeepsTheSelection) {
    DtcListFixture f;
    MenuProbe probe;
    f.h.list.select({0, 1});
    kelmot::test::click(&f.h.list, f.rowPoint(2).x, f.rowPoint(2).y, true);
    // Proves that a menu did open; otherwise the checks on the selection could be judging a click
    // that never arrived.
    EXPECT_FALSE(probe.seen.empty());
    EXPECT_FALSE(f.h.list.isRowInSelection(0) || f.h.list.isRowInSelection(1));
    EXPECT_EQ(f.h.list.getCurrentRow(), 2);

    f.h.list.select({0, 1});
    probe.seen.clear();
    // Calls the menu directly with the argument that keeps the selection, the way Ctrl does. Row 2
    // is under the point, yet rows 0 and 1 stay selected.
    f.h.list.showContextMenu(f.rowPoint(2), true);
    EXPECT_FALSE(probe.seen.empty());
    EXPECT_TRUE(f.h.list.isRowInSelection(0));
    EXPECT_TRUE(f.h.list.isRowInSelection(1));
}

namespace {

// A page's window under the list: it shows a menu of its own for WM_CONTEXTMENU, as the property
// pane does.
class MenuHost : public CWnd {
public:
    int contextMenus = 0;
    MenuHost() { CreateEx(0, nullptr, u"host", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 640, 400), nullptr, 0); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Counts the message and still passes it on, so the window behaves as it would without the
        // counter.
        if (message == WM_CONTEXTMENU) ++contextMenus;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// New on a DTC list counted by the views: one new command per right click.
struct NewCounter : DbView {
    int news = 0;
    void onNewCommand() override { ++news; }
};

}  // namespace

TEST(EditListCommands, ARightClickOpensOneMenuAndItsNewRunsOnce) {
    kelmot::res::registerContextMenus();
    Model m;
    std::vector<OmxDtcPtr> dtcs;
    for (const char16_t* n : {u"A", u"B"}) dtcs.push_back(m.addDtc(n, 1));
    m.manager.getDatabase()->commit(true);
    MenuHost host;
    TestList list;
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                CRect(0, 0, 600, 360), &host, 1001);
    clearLayout(u"TEST_COMMANDS");
    list.init(&m.manager, u"TEST_COMMANDS", 100);
    list.addColumn(column(1, kColAscii, u"Name"));
    list.finishColumnSetup();
    for (const OmxDtcPtr& dtc : dtcs) list.setRowForObject(dtc.get(), 1, nullptr, true);
    NewCounter counter;
    // The manager outlives the counter, which is declared later, so the counter is taken off again
    // at the end of the test.
    m.manager.registerView(&counter);
    kelmot::test::showActive(&host);
    list.SetFocus();
    struct Case {
        const char* what;
        UINT chosen;
        int news;
    };
    const Case cases[] = {{"New chosen", ID_LIST_NEW, 1}, {"the menu closed", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counter.news = 0;
        host.contextMenus = 0;
        std::vector<std::string> menus;
        // Returns the command that the case chooses, or 0 for a menu closed without a choice. The
        // lambda refers to locals of this loop round, so it is removed before the round ends.
        AfxSetPopupMenuChooser([&](CMenu* menu) {
            menus.push_back(describe(menu));
            return c.chosen;
        });
        kelmot::test::systemClick(&list, 40, 60, true);
        // Handles the messages still queued after the click while the chooser is in place, so that
        // a second menu would also be caught and counted.
        kelmot::test::pump();
        AfxSetPopupMenuChooser(nullptr);
        // Stops here unless there was exactly one menu, because the next check reads the first
        // entry.
        ASSERT_EQ(menus.size(), 1u);
        // With a start position of 0, rfind succeeds only if the text begins with this item, so
        // New must be first and must not carry the mark for grey.
        EXPECT_EQ(menus[0].rfind("&New Ctrl+W", 0), 0u) << menus[0];
        EXPECT_EQ(counter.news, c.news);
        EXPECT_EQ(host.contextMenus, 0) << "no second menu from the window below";
    }
    // A right click on a window that shows no menu of its own still asks the one below.
    CStatic label;
    // Placed below the list, which ends at 360, so the click reaches the label and not the list.
    label.Create(u"label", WS_CHILD | WS_VISIBLE, CRect(0, 370, 200, 390), &host, 1002);
    host.contextMenus = 0;
    kelmot::test::systemClick(&label, 5, 5, true);
    kelmot::test::pump();
    EXPECT_EQ(host.contextMenus, 1);
    m.manager.unregisterView(&counter);
}

namespace {

// Two TEXTTABLE DOPs and a LINEAR one, the first with three scales and two scale constraints.
struct RowPasteFixture {
    Model m;
    OmxDataObjectPropPtr source, target, linear;
    Host host;
    TextTableList sourceList, targetList;
    ScaleConstraintControl sourceConstraints, targetConstraints;

    // Builds a DOP of the given category, so despite its name it also makes the linear one. The
    // compu method and its internal-to-phys part are created at once, because the tests read them
    // without checking for null.
    OmxDataObjectPropPtr textTable(const char16_t* name, int category) {
        OmxDiagDataDictionarySpecPtr dict = m.layer->getDiagDataDictionarySpec();
        OmxDataObjectPropPtr dop = dict->appendDataObjectProps();
        dop->setShortName(name);
        dop->getOrCreateCompuMethod()->setCategory(category);
        dop->getCompuMethod()->getOrCreateCompuInternalToPhys();
        return dop;
    }
    // The lists are stacked by id, each 100 pixels high: id 2 covers y from 100 to 200.
    template <class List>
    void setUp(List& list, UINT id, int rowClass) {
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 100 * (id - 1), 600, 100 * id),
                    &host, id);
        list.init(&m.manager, u"TEST_ROW_PASTE", rowClass);
        list.addColumn(column(1, kColAscii, u"Text"));
        list.finishColumnSetup();
    }
    RowPasteFixture() {
        clearLayout(u"TEST_ROW_PASTE");
        source = textTable(u"Source", 4);
        target = textTable(u"Target", 4);
        linear = textTable(u"Linear", 2);
        // Three different values, so that a paste can be checked for its order as well as its
        // count.
        for (double value : {1.0, 2.0, 3.0})
            source->getCompuMethod()->getCompuInternalToPhys()->appendCompuScales()->getOrCreateCompuConst()->setV(value);
        // Only the source gets constraints. The target starts without an internal constraint,
        // which lets the test see that pasting creates one.
        OmxInternalConstrPtr constraint = source->getOrCreateInternalConstr();
        for (int i = 0; i < 2; ++i) constraint->appendScaleConstrs();
        m.manager.getDatabase()->commit(true);
        setUp(sourceList, 1, 29);
        setUp(targetList, 2, 29);
        setUp(sourceConstraints, 3, 27);
        setUp(targetConstraints, 4, 27);
        sourceList.fillFromParent(source->getCompuMethod()->getCompuInternalToPhys());
        sourceConstraints.fillFromParent(source->getInternalConstr());
        kelmot::test::showActive(&host);
    }
    uint32_t scales(OmxDataObjectPropPtr dop) {
        return dop->getCompuMethod()->getCompuInternalToPhys()->getCompuScalesCount();
    }
    void copyAll(CEditListControl& list) {
        // The selected element is what ends up on the clipboard, so it has to be chosen before the
        // copy; the chosen rows are noted separately as indexes.
        m.manager.selectElement(source.object(), true);
        list.SetFocus();
        list.selectAllRows();
        list.OnEditCopy();
    }
};

}  // namespace

// A row copy has two parts: the clipboard holds the owning DOP as its single item, and the static
// listClipboard holds the row indexes and the category. Pasting appends to the element selected in
// the manager, provided its category matches.
TEST(EditListCommands, RowCopyPastesScalesAndConstraintsIntoTheirLikes) {
    RowPasteFixture f;
    f.copyAll(f.sourceList);
    EXPECT_EQ(CEditListControl::listClipboard.rowIndexes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CEditListControl::listClipboard.compuCategory, 4);
    // This mark tells a row copy from an ordinary one; copying DTC rows with Ctrl+C leaves it
    // unset.
    EXPECT_TRUE(f.m.manager.isClipboardFilled());
    ASSERT_EQ(f.m.clipboard.getCount(), 1);
    EXPECT_EQ(f.m.clipboard.getItem(0), f.source.object());

    // Into another TEXTTABLE: three copies appended.
    f.m.manager.selectElement(f.target.object(), true);
    f.targetList.SetFocus();
    f.targetList.OnEditPaste();
    // Must hold before the third scale is read by its index.
    ASSERT_EQ(f.scales(f.target), 3u);
    EXPECT_EQ(f.target->getCompuMethod()->getCompuInternalToPhys()->getCompuScales(2)->getCompuConst()->getV(), 3.0);
    // The source still has its three scales, so they were copied and not moved.
    EXPECT_EQ(f.scales(f.source), 3u);

    // Into a compu method of another category: nothing.
    f.m.manager.selectElement(f.linear.object(), true);
    // The same list is used as before; just the selected element has changed. The element, not the
    // focused list, therefore decides where the rows go.
    f.targetList.OnEditPaste();
    EXPECT_EQ(f.scales(f.linear), 0u);
    // The row-copy mark keeps the ordinary paste from running.
    EXPECT_TRUE(f.m.clipboard.referenceModeAtPaste.empty());

    f.copyAll(f.sourceConstraints);
    EXPECT_TRUE(CEditListControl::listClipboard.constraints);
    f.m.manager.selectElement(f.target.object(), true);
    f.targetConstraints.SetFocus();
    f.targetConstraints.OnEditPaste();
    // The target had no internal constraint until now, so the paste has to create it before it can
    // append the two scale constraints.
    ASSERT_TRUE(f.target->getInternalConstr());
    EXPECT_EQ(f.target->getInternalConstr()->getScaleConstrsCount(), 2u);
}

TEST(EditListCommands, ReferencePasteModeLastsOnlyForTheListsOwnPaste) {
    Model m;
    Host host;
    CTablerowRefControl refs;
    refs.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &host, 1);
    refs.init(&m.manager, u"TEST_TABLEROW_REFS", 1234);
    refs.addColumn(column(1, kColAscii, u"Name"));
    refs.finishColumnSetup();
    kelmot::test::showActive(&host);
    refs.SetFocus();
    m.clipboard.copy(m.dtcDop.object(), false);
    // The list switches the manager to reference mode for the length of its own paste. The
    // clipboard records the mode it finds at each paste: 1 here, then 0 for the manager's paste
    // that follows.
    refs.OnEditPaste();
    // What a later paste from the Data Navigator or the document finds.
    m.manager.paste();
    EXPECT_EQ(m.clipboard.referenceModeAtPaste, (std::vector<int>{1, 0}));
    // Checks the manager's own setting too, so that nothing is left switched on for a later paste.
    EXPECT_EQ(m.manager.pasteAsReference, 0);
}

TEST(EditListCommands, CsvImportNamesWhatIsMissing) {
    struct Case {
        const char* name;
        // Above 0 it is the category given to the text table's compu method; below 0 no compu
        // method is created, which must lead to the same message as a wrong category.
        int category;   // 0: the current element is the layer
        const char16_t* message;
    };
    const Case cases[] = {
        {"not a text table", 2, u"Import of CSV-file failed. No TextTable selected!"},
        {"no compu method", -1, u"Import of CSV-file failed. No TextTable selected!"},
        {"neither DOP nor DTC-DOP", 0, u"Import of CSV-file failed. No correct item (DtcDop, DataObjectProp) selected!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DtcListFixture f;
        if (c.category != 0) {
            if (c.category > 0) f.m.textTable->getOrCreateCompuMethod()->setCategory(c.category);
            f.m.manager.selectElement(f.m.textTable.object(), true);
        } else {
            f.m.manager.selectElement(f.m.layer.object(), true);
        }
        kelmot::test::PromptScript script;
        // Scripted before the import starts, since the message comes up during the call. The count
        // of remaining entries then shows that it was really displayed.
        script.messageBox(c.message);
        f.h.list.OnImportCsv();
        EXPECT_EQ(script.remaining(), 0u);
    }
}

TEST(EditListCommands, NewDeleteAndChangeAreBroadcastToTheViews) {
    struct Log : DbView {
        std::vector<std::string> seen;
        void onNewCommand() override { seen.push_back("new"); }
        void onDeleteCommand() override { seen.push_back("delete"); }
    };
    DtcListFixture f;
    Log log;
    log.setDbManager(&f.m.manager);
    f.h.list.setCurrentRow(0);
    // Sent as a menu choice would arrive. SendMessage returns after the command has been handled,
    // so the log is complete when it is compared.
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_NEW, 0);
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_DELETE, 0);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"new", "delete"}));
    // Ends the view while the fixture's manager still exists.
    log.destroyView();
}

namespace {
// A document over the fixture's database file, as the framework opens one.
struct DocumentFixture {
    TempDir tmp;
    TestClipboard clipboard;
    std::unique_ptr<CKelEdiXDoc> doc;
    DocumentFixture() {
        const CString path = tmp.file("doc.qyd");
        {
            // A separate manager in its own scope: the file must be saved and closed before the
            // document opens it.
            DbManager maker(nullptr);
            EXPECT_TRUE(maker.openDatabase(path, false));
            OmxDiagLayerContainerPtr container = maker.getDatabaseRoot()->appendDiagLayerContainers();
            container->setShortName(u"C");
            OmxDtcDopPtr dtcDop = container->appendBaseVariants()->getOrCreateDiagDataDictionarySpec()->appendDtcDops();
            dtcDop->setShortName(u"Dtcs");
            dtcDop->getOrCreateDtcs()->appendDtcs()->setShortName(u"D1");
            maker.getDatabase()->commit(true);
            maker.closeDatabase(true, true);
        }
        // The hook is global and captures this fixture. It is set before the document is made, so
        // that the document's manager finds the test clipboard, and cleared after the document is
        // gone.
        dbHubServices().clipboard = [this] { return &clipboard; };
        doc = std::make_unique<CKelEdiXDoc>();
        // An MFC document deletes itself on closing unless this is off; with the unique_ptr as
        // owner it would be deleted twice.
        doc->m_bAutoDelete = FALSE;
        EXPECT_TRUE(doc->OnOpenDocument(path));
    }
    ~DocumentFixture() {
        doc->closeDatabase(true, false);
        doc.reset();
        dbHubServices().clipboard = nullptr;
    }
};
}  // namespace

TEST(EditListCommands, TheDocumentsCopyAndPasteReachTheFocusedList) {
    TestApp app;
    DocumentFixture d;
    DbManager* manager = d.doc->getDbManager();
    ASSERT_TRUE(manager && manager->getDatabase());
    ASSERT_EQ(manager->getClipboard(), &d.clipboard);
    // Follows the path that the fixture built, taking the first object at each level.
    OmxDtcPtr dtc = manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0)
                        ->getDiagDataDictionarySpec()->getDtcDops(0)->getDtcs()->getDtcs(0);
    ASSERT_TRUE(dtc) << "the document reads what the fixture saved";
    ListHost<CEditListControl> h;
    clearLayout(u"TEST_DOC_COMMANDS");
    h.list.init(manager, u"TEST_DOC_COMMANDS", 100);
    h.list.addColumn(column(1, kColAscii, u"Name"));
    h.list.finishColumnSetup();
    h.list.setRowForObject(dtc.object(), 1);
    h.list.setCurrentRow(0);
    kelmot::test::showActive(&h.host);
    h.list.SetFocus();
    // The document passes its commands to the list that has the focus, so without focus the checks
    // below would say nothing about the list.
    ASSERT_EQ(CWnd::GetFocus(), &h.list);
    h.list.selectAllRows();

    d.doc->OnEditCopy();
    ASSERT_EQ(d.clipboard.getCount(), 1);
    EXPECT_EQ(d.clipboard.getItem(0), dtc.object());
    d.doc->OnEditPaste();
    // Mode 0: a DTC list pastes copies, unlike the table row reference list, which pastes with
    // mode 1.
    EXPECT_EQ(d.clipboard.referenceModeAtPaste, (std::vector<int>{0}));
    // Empties the rows while the document's database is still open, since they refer to an object
    // in it.
    h.list.deleteAllRows();
}

TEST(EditListCommands, HeaderClickSortsAndDraggingShowsAHiddenColumn) {
    DtcListFixture f;
    const char16_t* names[] = {u"B", u"C", u"A"};
    for (int r = 0; r < 3; ++r) f.h.list.SetItemText(r, 0, names[r]);
    CHeaderCtrl* header = f.h.list.GetHeaderCtrl();
    ASSERT_TRUE(header);
    NMHEADER nm{};
    // The notification is filled in by hand and sent to the list, which as the header's parent is
    // the window that receives it in normal use.
    nm.hdr.hwndFrom = header->GetSafeHwnd();
    nm.hdr.code = HDN_ITEMCLICK;
    nm.iItem = 0;
    f.h.list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    const std::vector<std::string> sorted = columnTexts(f.h.list, 0);
    // Either direction is accepted for the first click; what counts is that the second click gives
    // exactly the reverse.
    EXPECT_TRUE(sorted == (std::vector<std::string>{"A", "B", "C"}) || sorted == (std::vector<std::string>{"C", "B", "A"}));
    f.h.list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(columnTexts(f.h.list, 0), reversed);

    f.h.list.setColumnHidden(0, true);
    ASSERT_TRUE(f.h.list.getColumnData(0)->hidden);
    HDITEM item{};
    // The mask says which fields of the item are valid. The list learns of the new width of 60
    // from it and shows the hidden column again, as when a user drags the column open.
    item.mask = HDI_WIDTH;
    item.cxy = 60;
    nm.hdr.code = HDN_ITEMCHANGED;
    nm.pitem = &item;
    f.h.list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_FALSE(f.h.list.getColumnData(0)->hidden);
    EXPECT_FALSE(f.h.list.isEditing());
}

TEST(EditListCommands, CtrlCCopiesTheChosenRowsAndShiftAppends) {
    DtcListFixture f;
    // Leaves out the row in the middle, so the check also shows that unselected rows between
    // chosen ones are skipped and that the row order is kept.
    f.h.list.select({0, 2});
    kelmot::test::pressKey(&f.h.list, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(f.m.clipboard.getCount(), 2);
    EXPECT_EQ(f.m.clipboard.getItem(0), f.dtcs[0].object());
    EXPECT_EQ(f.m.clipboard.getItem(1), f.dtcs[2].object());
    EXPECT_FALSE(f.m.manager.isClipboardFilled());
    // The flag must stop the keyboard shortcut as well as grey the menu item. The clipboard is
    // emptied first, because the two earlier items would otherwise still be counted.
    f.h.list.m_allowCopy = false;
    f.m.clipboard.items.clear();
    kelmot::test::pressKey(&f.h.list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.m.clipboard.getCount(), 0);
}

TEST(EditListCommands, CutAndCompareGoThroughTheExpertViewFrame) {
    // Stands in for the expert view and notes the calls that reach it. The other overrides do
    // nothing and are there so that the class can be created.
    struct Frame : CChildFrame {
        std::vector<std::string> calls;
        ItemTreeOps* getItemTree() override { return nullptr; }
        LocationTreeOps* getLocationTree() override { return nullptr; }
        bool selectInPropertyPage(const CString&) override { return false; }
        void bringToFront() override {}
        void cutSelection() override { calls.push_back("cut"); }
        void OnSelectObjectToCompareTo() override { calls.push_back("compare"); }
    };
    DtcListFixture f;
    Frame frame;
    CKelEdiXDoc doc;
    doc.setExpertViewFrame(&frame);
    // The list reaches the frame through the active document. The hook is global and refers to a
    // local, so it is cleared before the test ends.
    dbHubServices().activeDocument = [&doc] { return &doc; };
    f.h.list.setCurrentRow(1);
    // The command takes its object from the selection known to the manager, so the manager is told
    // as well as the list.
    f.m.manager.notifyListSelection(f.dtcs[1].object());
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_SELECT_LEFT_SIDE, 0);
    EXPECT_EQ(frame.getCompareLeftSide().get(), f.dtcs[1].object());
    EXPECT_TRUE(CEditListControl::compareLeftSideStored);
    {
        MenuProbe probe;
        // Without keeping the selection, the click makes A the current row, so the menu offers to
        // compare it with the stored B.
        f.h.list.showContextMenu(f.rowPoint(0), false);
        EXPECT_NE(probe.seen.find("Compare to \"B\""), std::string::npos) << probe.seen;
    }
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_COMPARE_TO, 0);
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_EDIT_CUT, 0);
    f.h.list.m_allowCut = false;
    // With the flag off the command must stop in the list: the log below holds a single "cut"
    // although the command was sent twice.
    f.h.list.SendMessage(WM_COMMAND, ID_LIST_EDIT_CUT, 0);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"compare", "cut"}));
    dbHubServices().activeDocument = nullptr;
    doc.setExpertViewFrame(nullptr);
    // Static state, put back so that the menus of later tests do not depend on this one.
    CEditListControl::compareLeftSideStored = false;
}
