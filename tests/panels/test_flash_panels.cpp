// The flash panels: data format, encryption, data file, target address offset, datablock
// references and segments, over flash.odx-f where it is at hand.
#include <QtTest/QtTest>
#include <QtWidgets>

#include "element_panel_helpers.h"
#include "list_panel_fixture.h"
#include "panels/DatablockPanels.h"
#include "panels/FlashDataPanels.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace panelstest;

namespace {

// Imports the flash file into a fresh database and keeps handles to the first session, datablock
// and flash data of its first memory. The tests rely on that file's contents, such as its file
// name and its single segment. open() and close() also check that merely showing or closing a
// panel writes nothing to the database.
struct Flash : PanelHost {
    OmxSessionPtr session;
    OmxDatablockPtr datablock;
    OmxFlashdataPtr flashdata;
    OmxMemPtr mem;

    void SetUp() override {
        PanelHost::SetUp();
        std::filesystem::path dir = kelmot::test::testdataDir();
        // A skip in SetUp returns at once and the test body does not run, but TearDown still does,
        // then with empty handles.
        if (dir.empty() || !std::filesystem::exists(dir / "odxtools/from-tests/flash.odx-f"))
            GTEST_SKIP() << "flash.odx-f is not in the test data";
        ImportSettings settings;
        // A fatal failure here also keeps the test body from running, so the tests can use the
        // handles without checking them.
        ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8((dir / "odxtools/from-tests/flash.odx-f").string())},
                                        nullptr, settings, nullptr));
        db()->commit(true);
        OmxKelmotDbPtr root = manager.getDatabaseRoot();
        // The lookups below take index 0, so an import that brought no flash element has to stop
        // here.
        ASSERT_GT(root->getFlashsCount(), 0u);
        mem = root->getFlashs(0)->getEcuMems(0)->getMem();
        session = mem->getSessions(0);
        datablock = mem->getDatablocks(0);
        flashdata = mem->getFlashdatas(0);
        ASSERT_TRUE(session && datablock && flashdata);
    }
    void TearDown() override {
        // The handles point into the database and are released before the base class tears it
        // down.
        session = OmxSessionPtr();
        datablock = OmxDatablockPtr();
        flashdata = OmxFlashdataPtr();
        mem = OmxMemPtr();
        PanelHost::TearDown();
    }
    // Shows the panel inside the write check, so a panel that creates a missing element just to
    // display it fails here. It returns the same pointer it was given, typed, so the test can
    // reach the panel's members.
    template <class Panel>
    Panel* open(Panel* panel, UINT templateId, bool readOnly = false) {
        EXPECT_TRUE(writesNothing(db(), [&] { show(panel, templateId, readOnly); })) << "opening wrote";
        return panel;
    }
    void close() { EXPECT_TRUE(writesNothing(db(), [&] { closePanel(*this); })) << "closing wrote"; }
};

// Row 0 current, then Ctrl+click on row 1 as the author does: how many rows are selected.
int ctrlClickSelection(CEditListControl& list) {
    // Starts from a known selection of one row; a list that allowed several would have two after
    // the click.
    list.setCurrentRow(0);
    CRect r;
    list.GetItemRect(1, &r, LVIR_BOUNDS);
    // Mouse events go to the viewport, while the item rectangle is in the list's coordinates, so
    // the point is mapped from one to the other. Otherwise the click could land on a different
    // row.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(list.GetQWidget())->viewport();
    const QPoint p = viewport->mapFrom(list.GetQWidget(), QPoint(20, r.CenterPoint().y));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, p);
    return list.hasSelection();
}

}  // namespace

TEST(FlashPaths, ChosenFilesAreStoredRelativeToTheDatabaseFolder) {
    struct Case {
        const char* name;
        const char16_t* file;
        const char* stored;
    } cases[] = {
        {"subfolder", u"/work/proj/db/flash/a.hex", "flash/a.hex"},
        {"same folder", u"/work/proj/db/a.hex", "a.hex"},
        {"parent folder", u"/work/proj/a.hex", "../a.hex"},
    };
    // The second argument is the database file, not its folder: with /work/proj/db/project.qyd the
    // base is /work/proj/db, so /work/proj/a.hex needs one step up and becomes ../a.hex.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(u8(pathRelativeToDatabase(c.file, u"/work/proj/db/project.qyd")), c.stored);
    }
}

TEST_F(Flash, StoragePanelsShowAndEnableAsTheHostSays) {
    auto* format = open(new CDataFormatDialog(flashdata->getDataformat().object(), false), IDD_DATAFORMAT);
    EXPECT_EQ(itemText(format, IDC_USERSELECTION), "> hello");
    // getDisplayText fills a string passed to it, so the lambda turns it into a value that can be
    // compared in one expression.
    EXPECT_EQ(u8(CString([&] { CString t; format->m_selection.getDisplayText(t); return t; }())), "USER-DEFINED");
    // Zero is the plain state: the group frames are hidden and the editors disabled, though the
    // selection itself stays visible. One brings both back.
    format->enableControls(0);
    EXPECT_FALSE(itemVisible(format, IDC_SELECTION_GROUP));
    EXPECT_TRUE(itemVisible(format, IDC_SELECTION));
    EXPECT_FALSE(itemEnabled(format, IDC_USERSELECTION));
    format->enableControls(1);
    EXPECT_TRUE(itemVisible(format, IDC_USERSELECTION_GROUP));
    EXPECT_TRUE(itemEnabled(format, IDC_SELECTION));
    close();
    // Another class leaves the editors unbound.
    auto* other = open(new CEncryptCompressMethodDialog(flashdata.object(), false), IDD_ENCRYPT_COMPRESS);
    // The dialog was given the flash data instead of an encrypt-compress method; it must open all
    // the same, just without an object behind its content field.
    EXPECT_FALSE(other->m_content.boundObject);
    close();
    auto* method = open(new CEncryptCompressMethodDialog(datablock->getSegments(0)->getEncryptCompressMethod().object(), false),
                        IDD_ENCRYPT_COMPRESS);
    EXPECT_NE(itemText(method, IDC_CONTENT).find("b7ac7507e0"), std::string::npos);
    close();
    // The data file: a read-only panel keeps the check box and "..." disabled after enabling.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        auto* file = open(new CExternDataFileDialog(flashdata->getDatafile().object(), readOnly), IDD_EXTERN_DATAFILE, readOnly);
        EXPECT_EQ(itemText(file, IDC_CONTENT), "my_funny_blob.hex");
        file->enableControls(0);
        EXPECT_FALSE(itemVisible(file, IDC_DATAFILE_BROWSE));
        EXPECT_FALSE(itemVisible(file, IDC_LATEBOUND_GROUP));
        EXPECT_TRUE(itemVisible(file, IDC_LATEBOUND));
        EXPECT_FALSE(itemEnabled(file, IDC_LATEBOUND));
        // Enabling must not override read-only: the browse button appears in both rounds, but it
        // and the check box can be used only in the editable one.
        file->enableControls(1);
        EXPECT_TRUE(itemVisible(file, IDC_DATAFILE_BROWSE));
        EXPECT_EQ(itemEnabled(file, IDC_LATEBOUND), !readOnly);
        EXPECT_EQ(itemEnabled(file, IDC_DATAFILE_BROWSE), !readOnly);
        close();
    }
}

TEST_F(Flash, BrowseStoresTheRelativePathAndCancelChangesNothing) {
    auto* file = open(new CExternDataFileDialog(flashdata->getDatafile().object(), false), IDD_EXTERN_DATAFILE);
    // The file lies below the test's temporary folder and comes back as flash/blob.hex, so what is
    // stored is the path relative to the database, not the full one.
    const std::filesystem::path chosen = tmp.dir / "flash" / "blob.hex";
    kelmot::test::PromptScript script;
    // The prompts are answered in this order: the first browse gets a file, the second an empty
    // list, which stands for Cancel.
    script.file(AfxPromptKind::FileOpen, {CString(chosen.string().c_str())});
    script.file(AfxPromptKind::FileOpen, {});
    const uint32_t undo = db()->getUndoCount();
    file->onBrowse();
    EXPECT_EQ(u8(CString(flashdata->getDatafile()->getContent().c_str())), "flash/blob.hex");
    EXPECT_EQ(itemText(file, IDC_CONTENT), "flash/blob.hex");
    // The whole browse is one undo step, so a single undo takes the new path back.
    EXPECT_EQ(db()->getUndoCount(), undo + 1);
    EXPECT_TRUE(writesNothing(db(), [&] { file->onBrowse(); }));
    EXPECT_EQ(u8(CString(flashdata->getDatafile()->getContent().c_str())), "flash/blob.hex");
    close();
}

TEST_F(Flash, TargetOffsetShowsTheRowOfItsTypeAlsoReadOnly) {
    // Both rounds work on this one offset. The first flips its type and commits, so the read-only
    // round starts from the opposite type and both rows get shown on opening.
    ODBObjectPtr offset(datablock->getTargetAddrOffset().object());
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        auto* panel = open(new CTargetAddrOffsetDialog(offset.get(), readOnly), IDD_TARGET_ADDR_OFFSET, readOnly);
        const int type = orvadb::getKindValue(offset.get(), "TargetAddrOffset");
        EXPECT_EQ(itemVisible(panel, IDC_NEGATIVE_OFFSET), type == 2);
        EXPECT_EQ(itemVisible(panel, IDC_NEGATIVE_GROUP), type == 2);
        EXPECT_EQ(itemVisible(panel, IDC_POSITIVE_OFFSET), type == 1);
        // Type 1 is the positive offset and 2 the negative one. An offset of type 2 shows the
        // negative row, is switched to 1 through "POS-OFFSET", and must then show the positive row
        // instead.
        const int other = type == 2 ? 1 : 2;
        if (readOnly) {
            // changed elsewhere (or by undo): the shown row follows
            ASSERT_TRUE(orvadb::setKindValue(datablock->getTargetAddrOffset().object(), "TargetAddrOffset", other));
        } else {
            panel->m_type.SetCurSel(panel->m_type.FindStringExact(-1, other == 1 ? u"POS-OFFSET" : u"NEG-OFFSET"));
            // Choosing an entry from code does not store it; commit() carries the choice into the
            // database.
            panel->m_type.commit();
        }
        EXPECT_EQ(orvadb::getKindValue(datablock->getTargetAddrOffset().object(), "TargetAddrOffset"), other);
        EXPECT_EQ(itemVisible(panel, IDC_POSITIVE_OFFSET), other == 1);
        EXPECT_EQ(itemVisible(panel, IDC_POSITIVE_GROUP), other == 1);
        EXPECT_EQ(itemVisible(panel, IDC_NEGATIVE_OFFSET), other == 2);
        closePanel(*this);
        db()->commit(true);
    }
}

TEST_F(Flash, DatablockReferencesEditTheirDatablocksAndMove) {
    // The new datablock belongs to the memory but no reference of the session points to it yet, so
    // the list still opens with one row.
    OmxDatablockPtr second = mem->appendDatablocks();
    second->setShortName(u"second");
    second->setOdxId(u"datablocks.second");
    db()->commit(true);
    auto* panel = open(new CDatablockRefDialog(session, &manager, false), IDD_DATABLOCK_REFS);
    ASSERT_EQ(panel->m_list.GetItemCount(), 1);
    EXPECT_FALSE(panel->m_list.m_allowCopy);
    EXPECT_FALSE(panel->m_list.m_allowPaste);
    // The rows stand for the referenced datablocks, not for the references, so column 3 leads to
    // the datablock's own description.
    EXPECT_EQ(panel->m_list.getCellObject(datablock.object(), 3).get(), datablock->getDescription().object());
    // The name and Type cells edit the referenced datablock.
    kelmot::test::showActive(&host);
    ASSERT_TRUE(typeIntoCell(panel->m_list, 0, 0, u"renamed"));
    EXPECT_EQ(u8(CString(datablock->getShortName())), "renamed");
    ASSERT_TRUE(typeIntoCell(panel->m_list, 0, 4, u"BOOT"));
    EXPECT_EQ(u8(CString(datablock->getType())), "BOOT");
    // New through the selection; a cancelled selection adds nothing.
    bool answer = false;
    // Stands in for the selection dialog. It refers to the locals answer and second, so it must be
    // taken out again before they go out of scope.
    panelSelectors().selectDatablock = [&](ODBObject* context, ODBObjectPtr& chosen, DbManager*) {
        EXPECT_EQ(context, session.object());
        if (answer) chosen = ODBObjectPtr(second.object());
        return answer;
    };
    panel->m_list.SetFocus();
    // With answer false the selector leaves chosen alone and reports a cancel; New must then write
    // nothing at all, not even an empty reference.
    EXPECT_TRUE(writesNothing(db(), [&] { panel->onNewCommand(); }));
    answer = true;
    panel->m_list.SetFocus();
    panel->onNewCommand();
    ASSERT_EQ(session->getDatablockRefsCount(), 2u);
    ASSERT_EQ(panel->m_list.GetItemCount(), 2);
    // One row at a time: Ctrl+click adds no second row.
    EXPECT_EQ(ctrlClickSelection(panel->m_list), 1);
    // The second row moves up.
    panel->m_list.setCurrentRow(1);
    // Moves row 1 to row 0. The session's reference order and the list are both checked, since the
    // two must agree.
    panel->moveSelected(-1);
    EXPECT_EQ(session->getDatablockRefsTarget(0).get(), second.object());
    EXPECT_EQ(panel->m_list.getRowObject(0).get(), second.object());
    // Delete takes the reference, not the datablock.
    panel->m_list.setCurrentRow(0);
    panel->m_list.SetFocus();
    panel->onDeleteCommand();
    EXPECT_EQ(session->getDatablockRefsCount(), 1u);
    EXPECT_EQ(session->getDatablockRefsTarget(0).get(), datablock.object());
    EXPECT_EQ(panel->m_list.GetItemCount(), 1);
    // Both datablocks are still in the memory after the reference to the second is gone.
    EXPECT_EQ(mem->getDatablocksCount(), 2u);
    // Resets the selectors to their defaults, since the lambda above refers to locals of this
    // test.
    panelSelectors() = PanelSelectors{};
    close();
}

TEST_F(Flash, SegmentsAreSelectedByPathAndComeGoAndMove) {
    auto* panel = open(new CSegmentDialog(datablock, &manager, false), IDD_SEGMENTS);
    // Segments can be copied and pasted, unlike the datablock references, whose list has both
    // switched off.
    EXPECT_TRUE(panel->m_list.m_allowCopy);
    EXPECT_TRUE(panel->m_list.m_allowPaste);
    kelmot::test::showActive(&host);
    panel->m_list.SetFocus();
    panel->onNewCommand();
    ASSERT_EQ(datablock->getSegmentsCount(), 2u);
    OmxSegmentPtr added = datablock->getSegments(1);
    // New gave a segment at index 1; naming it lets the paths below find it.
    added->setShortName(u"SEG_2");
    ASSERT_EQ(panel->m_list.GetItemCount(), 2);
    struct Case {
        const char16_t* path;
        bool found;
        int row;
    } cases[] = {
        {u"<Flash::f><Segment::SEG_2>", true, 1},
        {u"<Segment::my_segment>", true, 0},
        {u"<Segment::>", false, -1},
        {u"<Segment::nothing>", false, -1},
        {nullptr, false, -1},
    };
    // The Segment part decides: the first path also names a Flash element and still finds its row.
    // An empty or unknown name, or a null path, finds nothing; the row -1 in those cases is not
    // compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? u8(CString(c.path)) : "null");
        // Starts on the other row, so a hit has to move the current row. For row 1 it begins at 0,
        // for row 0 at 1.
        panel->m_list.setCurrentRow(c.found ? (c.row == 0 ? 1 : 0) : 0);
        EXPECT_EQ(panel->selectByPath(c.path), c.found);
        if (c.found) EXPECT_EQ(panel->m_list.getCurrentRow(), c.row);
    }
    // Cells of their own elements: the sizes and the end address.
    OmxSegmentPtr first = datablock->getSegments(0);
    EXPECT_EQ(panel->m_list.getCellObject(first.object(), 6).get(), first->getUncompressedSize().object());
    EXPECT_FALSE(panel->m_list.getCellObject(first.object(), 7));
    // The new segment has no uncompressed size yet, so its cell has no object, and asking for it
    // does not create one.
    EXPECT_FALSE(panel->m_list.getCellObject(added.object(), 6));
    // One row at a time: Ctrl+click adds no second row.
    EXPECT_EQ(ctrlClickSelection(panel->m_list), 1);
    // SEG_2 moves up, then goes.
    panel->m_list.setCurrentRow(1);
    panel->moveSelected(-1);
    // Comparing the handles shows that the same segment moved, not a copy of it.
    EXPECT_EQ(datablock->getSegments(0), added);
    panel->m_list.setCurrentRow(0);
    panel->m_list.SetFocus();
    // Deleting here removes the segment itself from the datablock, so only the one that came with
    // the file is left.
    panel->onDeleteCommand();
    ASSERT_EQ(datablock->getSegmentsCount(), 1u);
    EXPECT_EQ(datablock->getSegments(0), first);
    EXPECT_EQ(panel->m_list.GetItemCount(), 1);
    close();
}
