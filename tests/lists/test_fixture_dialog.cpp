// The four kinds of list side by side in one window, as an element dialog hosts them: over a
// database built here, and over the DTCs, text tables and parameters of a real PDX.
#include <QImage>

#include "list_fixture.h"
#include "lists/EditableTreeCtrl.h"
#include "lists/GridInstances.h"
#include "lists/ReferenceLists.h"
#include "navigators/ElementImages.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace liststest;

namespace {

// Puts a plain list, a DTC grid, a reference list and a tree into one host window, fills them, and
// checks row counts, some texts and a captured image. The fixture creates and sets up the
// controls, and each test then supplies the rows from its own database, which is committed before
// the window is built. Two cell callbacks turn a row's database object into the text of a computed
// column. The first test uses elements it creates itself. The second imports a PDX, searches its
// layers for suitable elements and adds a fifth list for text table scales.
CString troubleCode(CCallBackInfos* infos) {
    OmxDtcPtr dtc(infos->line ? infos->line->object.get() : nullptr);
    CString text;
    if (dtc) text.Format(u"%u", dtc->getTroubleCode());
    return text;
}

// Returns an empty text unless the whole chain is there: a row with an object, a scale, its compu
// const and that const's Vt. A scale without a constant therefore gives a blank cell instead of a
// null dereference.
CString scaleValue(CCallBackInfos* infos) {
    OmxCompuScalePtr scale(infos->line ? infos->line->object.get() : nullptr);
    CString text;
    if (scale && scale->getCompuConst() && scale->getCompuConst()->getVt()) text = CString(scale->getCompuConst()->getVt()->getContent());
    return text;
}

// A window with a plain list, a DTC grid, a reference list and a tree list.
struct FixtureDialog {
    CWnd host;
    CEditListControl plain;
    DtcControl grid;
    CEcuVariantRefsControl references;
    CEditableTreeCtrl tree;

    // Each database list goes through the same order: create the window, init with manager and
    // layout name, add columns, finish the column setup. The host comes first because the four
    // controls are its child windows, and it is shown last, when all columns exist.
    explicit FixtureDialog(DbManager* manager) {
        host.CreateEx(0, nullptr, u"Lists", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 820, 520), nullptr, 0);
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS;
        plain.Create(style, CRect(8, 8, 404, 248), &host, 1001);
        grid.Create(style, CRect(412, 8, 808, 248), &host, 1002);
        references.Create(style, CRect(8, 256, 404, 496), &host, 1003);
        tree.Create(style | LVS_SINGLESEL, CRect(412, 256, 808, 496), &host, 1004);
        // These are the names passed to init below, so a further list with a stored layout needs
        // its name here too.
        for (const char16_t* name : {u"FIXTURE_PLAIN", u"FIXTURE_GRID", u"FIXTURE_REFS"}) clearLayout(name);
        plain.init(manager, u"FIXTURE_PLAIN", 3);
        plain.addColumn(column(1, kColShortName, u"Short name"));
        plain.addColumn(column(2, kColShowOnly, u"Kind", true));
        plain.finishColumnSetup();
        grid.init(manager, u"FIXTURE_GRID", 100);
        grid.addColumn(column(1, kColShortName, u"DTC"));
        ColumnDescriptor code = column(2, kColShowOnly, u"Trouble code", true);
        // Set before addColumn, so that the descriptor is complete when the grid receives it.
        code.cellCallback = troubleCode;
        grid.addColumn(code);
        grid.finishColumnSetup();
        references.init(manager, u"FIXTURE_REFS", 0);
        references.addColumn(column(1, kColShowOnly, u"Reference", true));
        references.addColumn(column(2, kColShowOnly, u"Path", true));
        references.finishColumnSetup();
        // The tree gets no manager and no layout name. Its rows are the hand-made records, not
        // database objects, so its columns are inserted directly.
        tree.SetImageList(getElementImageList(), LVSIL_SMALL);
        tree.setIconSize(16, 16);
        tree.InsertColumn(0, u"Item", LVCFMT_LEFT, 220);
        tree.InsertColumn(1, u"Value", LVCFMT_LEFT, 150);
        kelmot::test::showActive(&host);
    }
    ~FixtureDialog() {
        // Must come before DestroyWindow, which also destroys the child windows: the rows are
        // cleared while the list still has its window.
        references.clearReferenceRows();
        host.DestroyWindow();
    }
};

// The caption fills the first column and the value the second. The object comes from new and is
// handed over as a raw pointer; the callers pass it straight to the tree's insert calls.
CItemInfo* record(const CString& caption, const CString& value) {
    auto* r = new CItemInfo;
    r->setText(caption);
    r->addSubItemText(value);
    return r;
}

}  // namespace

TEST(ListFixtureDialog, FourListsOverABuiltDatabase) {
    Model m;
    // The largest code is the uint32_t maximum, which %u in the callback prints as 4294967295,
    // where a signed format would show -1.
    for (uint32_t code : {0x1A2Bu, 0x10u, 4294967295u}) m.addDtc(code == 0x10u ? u"P0010" : code == 0x1A2Bu ? u"P1A2B" : u"MAX", code);
    // Valid ECU variants of an ECU configuration, by short name: one resolves, one does not.
    ODBObject* root = m.manager.getDatabaseRoot().object();
    // Finds the member by its name in the owner's class meta and creates an element there. A null
    // name leaves the element unnamed, as for ValidBaseVariants, and a failed creation comes back
    // as null.
    auto make = [](ODBObject* owner, const char* member, const char16_t* name) {
        ODBObjectPtr o = orvadb::createObject(owner, owner->getClassMeta()->member(member), 0);
        if (o && name) o->setShortName(name);
        return o;
    };
    ODBObjectPtr config = make(root, "EcuConfigs", u"Config");
    ODBObjectPtr valid = make(make(config.get(), "ConfigDatas", u"CD").get(), "ValidBaseVariants", nullptr);
    ASSERT_TRUE(valid);
    for (const char16_t* name : {u"Base", u"Missing"})
        orvadb::insertReference(valid.get(), valid->getClassMeta()->member("EcuVariantRefs"))->setSnRef(name);
    m.manager.getDatabase()->commit(true);

    FixtureDialog d(&m.manager);
    CStringArray kind;
    // Texts are indexed by column from zero: the empty entry stands for the short name column, and
    // entry 1 is the Kind text.
    kind.Add(u"");
    kind.Add(u"DTC-DOP");
    d.plain.setRowForObject(m.dtcDop.object(), 1, &kind);
    kind[1] = u"DOP";
    // The 2 passed here is what the check on getLineData(1)->state reads back.
    d.plain.setRowForObject(m.textTable.object(), 2, &kind);
    d.grid.fillFromParent(m.dtcDop->getDtcs());
    fillReferenceRows(d.references, valid);
    // One root and two children make the three items expected below.
    CEditableTreeCtrl::CTreeItem* top = d.tree.insertRootItem(record(u"Base", u""));
    d.tree.insertItem(top, record(u"DtcDop", u"3 DTCs"), true);
    d.tree.insertItem(top, record(u"TextTable", u"DOP"), true);

    EXPECT_EQ(d.plain.GetItemCount(), 2);
    ASSERT_EQ(d.grid.GetItemCount(), 3);
    EXPECT_EQ(columnTexts(d.grid, 1).size(), 3u);
    EXPECT_EQ(d.plain.getLineData(1)->state, 2);
    EXPECT_EQ(d.tree.GetItemCount(), 3);
    // An unresolvable reference keeps its row and its text.
    EXPECT_EQ(d.references.GetItemCount(), 2);
    const std::vector<std::string> names = columnTexts(d.references, 0);
    // Searches all the texts, so the check does not depend on the row order.
    EXPECT_NE(std::find(names.begin(), names.end(), "SN   Missing"), names.end());
    const std::string png = kelmot::test::captureWindow(&d.host, "lists_fixture_dialog.png");
    EXPECT_FALSE(png.empty());
}

TEST(ListFixtureDialog, RealPdxShowsItsDtcsTextTablesAndParams) {
    const std::filesystem::path pdx = kelmot::test::testdataDir() / "odxtools" / "somersault.pdx";
    if (!std::filesystem::exists(pdx)) GTEST_SKIP() << "somersault.pdx is not in the test data";
    Model m;
    // Results up to 1 are accepted; anything higher ends the test before the search.
    ASSERT_LE(importPDXToDatabase(m.manager.getDatabase(), orvadb::fromUtf8(pdx.string()).c_str(), nullptr), 1);
    m.manager.getDatabase()->commit(true);

    // The first layer with DTCs, the first TEXTTABLE DOP and the first request with params.
    OmxDtcDopPtr dtcDop;
    OmxDataObjectPropPtr textTable;
    OmxRequestPtr request;
    OmxKelmotDbPtr root = m.manager.getDatabaseRoot();
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(c);
        // Gathers the layers of one container in a fixed order: protocols, shared data, base
        // variants, ECU variants. "First" below means first in this order, container by container.
        std::vector<OmxDiagLayerPtr> layers;
        for (uint32_t i = 0; i < container->getProtocolsCount(); ++i) layers.emplace_back(container->getProtocols(i).object());
        for (uint32_t i = 0; i < container->getEcuSharedDatasCount(); ++i) layers.emplace_back(container->getEcuSharedDatas(i).object());
        for (uint32_t i = 0; i < container->getBaseVariantsCount(); ++i) layers.emplace_back(container->getBaseVariants(i).object());
        for (uint32_t i = 0; i < container->getEcuVariantsCount(); ++i) layers.emplace_back(container->getEcuVariants(i).object());
        for (OmxDiagLayerPtr& layer : layers) {
            if (OmxDiagDataDictionarySpecPtr dict = layer->getDiagDataDictionarySpec()) {
                // The null test in each loop condition keeps the first match: later layers are
                // still visited, but their loops end at once.
                for (uint32_t i = 0; !dtcDop && i < dict->getDtcDopsCount(); ++i)
                    if (dict->getDtcDops(i)->getDtcs()) dtcDop = dict->getDtcDops(i);
                for (uint32_t i = 0; !textTable && i < dict->getDataObjectPropsCount(); ++i) {
                    OmxCompuMethodPtr method = dict->getDataObjectProps(i)->getCompuMethod();
                    // The internal-to-phys part is required as well, because the scales list is
                    // filled from it and its scale count is read through it.
                    if (method && method->getCategory() == 4 && method->getCompuInternalToPhys()) textTable = dict->getDataObjectProps(i);
                }
            }
            // Requests without params are passed over, so the plain list gets at least one row.
            for (uint32_t i = 0; !request && i < layer->getRequestsCount(); ++i)
                if (layer->getRequests(i)->getParamsCount() > 0) request = layer->getRequests(i);
        }
    }
    // These end the test if the search found nothing, since all three handles are dereferenced
    // from here on.
    ASSERT_TRUE(dtcDop);
    ASSERT_TRUE(textTable);
    ASSERT_TRUE(request);

    FixtureDialog d(&m.manager);
    d.grid.fillFromParent(dtcDop->getDtcs());
    EXPECT_EQ(static_cast<uint32_t>(d.grid.GetItemCount()), dtcDop->getDtcs()->getDtcsCount());

    clearLayout(u"FIXTURE_SCALES");
    TextTableList scales;
    // Takes the same rectangle as the reference list, which is hidden next so that the two do not
    // overlap in the image.
    scales.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(8, 256, 404, 496), &d.host, 1005);
    d.references.ShowWindow(SW_HIDE);
    scales.init(&m.manager, u"FIXTURE_SCALES", 29);
    ColumnDescriptor text = column(1, kColShowOnly, u"Text", true);
    text.cellCallback = scaleValue;
    scales.addColumn(text);
    scales.finishColumnSetup();
    scales.fillFromParent(textTable->getCompuMethod()->getCompuInternalToPhys());
    EXPECT_EQ(static_cast<uint32_t>(scales.GetItemCount()), textTable->getCompuMethod()->getCompuInternalToPhys()->getCompuScalesCount());

    for (uint32_t i = 0; i < request->getParamsCount(); ++i) {
        CStringArray texts;
        texts.Add(u"");
        // The second column shows the class name of the param, and each param gets its own row, so
        // the row count must equal the param count.
        texts.Add(CString(getClassName(request->getParams(i)->getClassId())));
        d.plain.setRowForObject(request->getParams(i).object(), 1, &texts);
    }
    EXPECT_EQ(static_cast<uint32_t>(d.plain.GetItemCount()), request->getParamsCount());
    const std::string png = kelmot::test::captureWindow(&d.host, "lists_fixture_somersault.png");
    EXPECT_FALSE(png.empty());
    // Comes after the capture, which needs the list visible, and before the fixture's destructor
    // destroys the host window.
    scales.DestroyWindow();
}
