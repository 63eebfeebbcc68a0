// Reference lists: the name cells of short-name references, the four cells of table references,
// and the map that keeps each listed reference alive.
#include "list_fixture.h"
#include "lists/ReferenceLists.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

using namespace liststest;

namespace {

// The result may be null, and then no name is set; callers check it where the rest of the test
// depends on it.
ODBObjectPtr make(ODBObject* owner, const char* member, const char16_t* shortName = nullptr, DbObjectClass cls = 0) {
    ODBObjectPtr o = orvadb::createObject(owner, owner->getClassMeta()->member(member), cls);
    if (o && shortName) o->setShortName(shortName);
    return o;
}

// Each call adds one more reference, and the order of the calls is the order of the rows the tests
// expect.
ODBReferencePtr addRef(ODBObject* owner, const char* member) {
    return orvadb::insertReference(owner, owner->getClassMeta()->member(member));
}

// At most four columns can be asked for, since the titles come from a table of four. The layout is
// cleared first so that a saved order or width cannot change what the cells show.
void setUp(CEditListControl& list, DbManager* manager, const char16_t* name, DbObjectClass rowClass, int columns) {
    clearLayout(name);
    list.init(manager, name, rowClass);
    const char16_t* titles[] = {u"Table ShortName", u"Table LongName", u"Table Desc", u"Ref Type"};
    for (int c = 0; c < columns; ++c) list.addColumn(column(c + 1, kColShowOnly, titles[c], true));
    list.finishColumnSetup();
    list.setSortDisabled(true);   // rows in the order of the references
}

std::vector<std::string> rowTexts(CEditListControl& list, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < list.getColumnCount(); ++c) out.push_back(u8(list.GetItemText(row, c)));
    return out;
}

}  // namespace

TEST(ReferenceLists, NameCellsOfShortNameReferences) {
    Model m;
    ODBObject* root = m.manager.getDatabaseRoot().object();
    ODBObjectPtr config = make(root, "EcuConfigs", u"Config");
    ODBObjectPtr data = make(config.get(), "ConfigDatas", u"CD");
    ODBObjectPtr valid = make(data.get(), "ValidBaseVariants");
    ASSERT_TRUE(valid);
    addRef(valid.get(), "EcuVariantRefs")->setSnRef(u"EV_One");
    addRef(valid.get(), "EcuVariantRefs")->setSnRef(u"EV_Two");
    ListHost<CEcuVariantRefsControl> ecu;
    setUp(ecu.list, &m.manager, u"IDX_VALIDECUVARIANT_CTRL", 49, 1);
    fillReferenceRows(ecu.list, valid);
    ASSERT_EQ(ecu.list.GetItemCount(), 2);
    // The cell starts with the kind of reference: "SN" for a short name and "SNPA" for a
    // short-name path, each followed by three spaces.
    EXPECT_EQ(u8(ecu.list.GetItemText(0, 0)), "SN   EV_One");
    EXPECT_EQ(ecu.list.m_references.GetCount(), 2);
    // A row keeps a bare pointer to its reference, which is valid only as long as m_references
    // holds that reference.
    EXPECT_EQ(static_cast<ODBReference*>(ecu.list.getLineData(1)->userData)->getSnRef(), u"EV_Two");

    // The param-interface lists: a short-name path, and an ODXLINK with an empty name cell.
    ODBObjectPtr comp = make(m.layer.object(), "SubComponents", u"Sub");
    ASSERT_TRUE(comp);
    ODBObjectPtr connector = make(comp.get(), "SubComponentParamConnectors", u"Conn");
    addRef(connector.get(), "OutParamIfRefs")->setSnPathRef(u"Service.Param");
    addRef(connector.get(), "OutParamIfRefs")->setOdxLink(u"SOME.ID");
    // Belongs to the other member of the same connector, so it must not turn up among the two rows
    // filled from "OutParamIfRefs".
    addRef(connector.get(), "InParamIfRefs")->setSnRef(u"In");
    ListHost<COutParamIfRefsControl> out;
    setUp(out.list, &m.manager, u"IDX_PARAM_CONNECTOR_LIST_OUTPARAM", 16, 1);
    fillReferenceRows(out.list, connector, "OutParamIfRefs");
    ASSERT_EQ(out.list.GetItemCount(), 2);
    EXPECT_EQ(u8(out.list.GetItemText(0, 0)), "SNPA   Service.Param");
    EXPECT_EQ(u8(out.list.GetItemText(1, 0)), "");

    // The host clears (rows, then the map) before a refill: no row outlives its reference.
    out.list.clearReferenceRows();
    EXPECT_EQ(out.list.GetItemCount(), 0);
    EXPECT_EQ(out.list.m_references.GetCount(), 0);
    // Two rows and two map entries again, not four: the clearing above removed both sides.
    fillReferenceRows(out.list, connector, "OutParamIfRefs");
    EXPECT_EQ(out.list.GetItemCount(), 2);
    EXPECT_EQ(out.list.m_references.GetCount(), 2);
    // A null object leaves the list as it is; it does not empty it.
    fillReferenceRows(out.list, ODBObjectPtr());
    EXPECT_EQ(out.list.GetItemCount(), 2);
}

TEST(ReferenceLists, TableReferencesShowFourCells) {
    Model m;
    OmxDiagDataDictionarySpecPtr dict = m.layer->getDiagDataDictionarySpec();
    ODBObjectPtr table = make(dict.object(), "Tables", u"TAB_Main");
    // The id gives the table an address for links. The third reference below uses a different id,
    // "TAB.MISSING", which no object here has.
    orvadb::setText(table.get(), table->getClassMeta()->member("OdxId"), u"TAB.MAIN");
    OmxNamedObjectPtr named(table);
    named->getOrCreateLongName()->setContent(u"Main table");
    named->getOrCreateDescription()->setContent(u"All the rows");
    ODBObjectPtr spec = make(m.layer.object(), "DynDefinedSpec");
    ASSERT_TRUE(spec);
    ODBObjectPtr mode = make(spec.get(), "DynIdDefModeInfos");
    // The three references cover a short name, a direct target and a link that leads nowhere.
    addRef(mode.get(), "SelectionTableRefs")->setSnRef(u"TAB_Other");
    addRef(mode.get(), "SelectionTableRefs")->setTarget(table.get());
    addRef(mode.get(), "SelectionTableRefs")->setOdxLink(u"TAB.MISSING");
    ListHost<CTableRefsControl> tables;
    setUp(tables.list, &m.manager, u"IDX_TABLEREFS_CTRL", 160, 4);
    fillReferenceKindRows(tables.list, mode);
    ASSERT_EQ(tables.list.GetItemCount(), 3);   // the unresolvable one is shown, never dropped
    // No table is called "TAB_Other", so the name comes from the reference itself and the long
    // name and description stay empty.
    EXPECT_EQ(rowTexts(tables.list, 0), (std::vector<std::string>{"TAB_Other", "", "", "SnRef"}));
    // A reference set by its target counts as "OdxLink", and all the cells are read from the table
    // it leads to.
    EXPECT_EQ(rowTexts(tables.list, 1), (std::vector<std::string>{"TAB_Main", "Main table", "All the rows", "OdxLink"}));
    // Even the kind stays empty here, so a row of blank cells is the sign of a link that could not
    // be followed.
    EXPECT_EQ(rowTexts(tables.list, 2), (std::vector<std::string>{"", "", "", ""}));
}
