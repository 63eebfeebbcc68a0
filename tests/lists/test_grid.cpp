// The grid over a parent's children: fills, reload after undo, held notifications.
#include "list_fixture.h"
#include "lists/DbGridCtrl.h"

using namespace liststest;

namespace {

using DtcGrid = CDbGridCtrl<OmxDtcsPtr, OmxDtcPtr>;

struct CountingView : DbView {
    int changes = 0;
    void onObjectChanged(ODBObject*) override { ++changes; }
};

void setUpGrid(CEditListControl& grid, DbManager* manager) {
    clearLayout(u"TEST_GRID");
    grid.init(manager, u"TEST_GRID", 100);
    grid.addColumn(column(1, kColShortName, u"Name"));
    grid.finishColumnSetup();
}

std::vector<std::string> rowNames(CEditListControl& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(orvadb::toUtf8(list.getRowObject(r)->getShortName()));
    return out;
}

}  // namespace

TEST(DbGrid, FillsOneRowPerChildAndReloadsAfterUndo) {
    Model m;
    m.addDtc(u"B", 2);
    m.addDtc(u"A", 1);
    m.manager.getDatabase()->commit(true);
    ListHost<DtcGrid> h;
    setUpGrid(h.list, &m.manager);
    h.list.fillFromParent(m.dtcDop->getDtcs());
    EXPECT_EQ(rowNames(h.list), (std::vector<std::string>{"B", "A"}));   // sort column 0 holds no texts
    EXPECT_TRUE(h.list.getParentElement());

    // An undo takes the third DTC back; the grid refills from its parent.
    m.addDtc(u"C", 3);
    m.manager.getDatabase()->commit(true);
    EXPECT_EQ(h.list.GetItemCount(), 3);
    m.manager.getDatabase()->undo();
    h.list.onReload();
    EXPECT_EQ(rowNames(h.list), (std::vector<std::string>{"B", "A"}));

    // An empty handle leaves the rows and holds nothing; a reload then empties the grid.
    h.list.fillFromParent(OmxDtcsPtr());
    EXPECT_EQ(h.list.GetItemCount(), 2);
    EXPECT_FALSE(h.list.getParentElement());
    h.list.onReload();
    EXPECT_EQ(h.list.GetItemCount(), 0);
}

TEST(DbGrid, EmptyParentAndHeldNotifications) {
    Model m;
    ListHost<DtcGrid> h;
    setUpGrid(h.list, &m.manager);
    h.list.fillFromParent(m.dtcDop->getDtcs());
    EXPECT_EQ(h.list.GetItemCount(), 0);
    EXPECT_TRUE(h.list.getParentElement());

    // A fill that holds notifications pairs its suspend and resume, also for an empty parent.
    h.list.fillPolicy().holdNotifications = true;
    h.list.fillFromParent(OmxDtcsPtr());
    EXPECT_EQ(m.manager.getSuspensionCount(), 0);
    EXPECT_TRUE(m.manager.areNotificationsEnabled());
}

TEST(DbGrid, TheCollectionIsFoundByTheChildClass) {
    Model m;
    OmxCompuMethodPtr method = m.textTable->getOrCreateCompuMethod();
    OmxCompuInternalToPhysPtr i2p = method->getOrCreateCompuInternalToPhys();
    for (int i = 0; i < 3; ++i) i2p->appendCompuScales();
    EXPECT_EQ(grid::findChildList(i2p.object(), 29), 0);
    EXPECT_EQ((GridCollection<OmxCompuInternalToPhysPtr, OmxCompuScalePtr>::count(i2p)), 3u);
    EXPECT_EQ(grid::findChildList(i2p.object(), 100), -1);
    EXPECT_EQ(grid::findChildList(nullptr, 29), -1);
}
