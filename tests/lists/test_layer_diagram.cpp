// The layer diagram: box positions by row and run, the extent, inheritance and reference lines,
// one box per shared-data layer, selection by click, and the picture as its user sees it.
#include <QImage>
#include <QWidget>

#include "list_fixture.h"
#include "lists/DiagLayerOverviewDlg.h"
#include "lists/LayerDiagramCtrl.h"
#include "lists/resources/resource.h"
#include "platform/orvadb/meta.h"

using namespace liststest;

namespace {

ODBObjectPtr make(ODBObject* owner, const char* member, const char16_t* name, const char16_t* id = nullptr) {
    ODBObjectPtr o = orvadb::createObject(owner, owner->getClassMeta()->member(member), 0);
    o->setShortName(name);
    if (id) orvadb::setText(o.get(), o->getClassMeta()->member("OdxId"), id);
    return o;
}

void inherit(ODBObject* child, ODBObject* parent) {
    ODBObjectPtr ref = orvadb::createObject(child, child->getClassMeta()->member("ParentRefs"), 0);
    orvadb::getReference(ref.get(), ref->getClassMeta()->member("Target"))->setTarget(parent);
}

std::vector<long> box(const CLayerItem* item) {
    return {item->rectangle.left, item->rectangle.top, item->rectangle.right, item->rectangle.bottom};
}

}  // namespace

TEST(LayerDiagram, OneProtocolGivesItsBoxAndTheExtent) {
    Model m;
    ODBObject* container = m.layer->getParent();
    orvadb::removeObject(m.layer.object());   // a protocol alone
    make(container, "Protocols", u"PR", u"PR.1");
    CLayerDiagramCtrl diagram;
    diagram.setRoot(m.manager.getDatabaseRoot(), false);
    ASSERT_EQ(diagram.getLayers().array(1).GetSize(), 1);
    EXPECT_EQ(box(diagram.getLayers().array(1)[0]), (std::vector<long>{20, 175, 60, 195}));
    EXPECT_EQ(diagram.getLayers().extentX, 100);
    EXPECT_EQ(diagram.getLayers().extentY, 270);
    diagram.setRoot(OmxKelmotDbPtr(), false);   // nothing shown; the extent only grows
    EXPECT_EQ(diagram.getLayers().array(1).GetSize(), 0);
    EXPECT_EQ(diagram.getLayers().extentX, 100);
}

TEST(LayerDiagram, RowsLinesAndSelection) {
    Model m;
    ODBObject* root = m.manager.getDatabaseRoot().object();
    ODBObject* container = m.layer->getParent();
    ODBObjectPtr spec = make(root, "ComparamSpecs", u"CPS", u"CPS.1");
    ODBObjectPtr protocol = make(container, "Protocols", u"Proto", u"PR.1");
    orvadb::getReference(protocol.get(), protocol->getClassMeta()->member("ComparamSpecRef"))->setTarget(spec.get());
    ODBObjectPtr shared = make(container, "EcuSharedDatas", u"Shared", u"ESD.1");
    ODBObjectPtr unused = make(container, "EcuSharedDatas", u"Unused", u"ESD.2");
    const orvadb::MemberMeta* imports = protocol->getClassMeta()->member("ImportRefs");
    orvadb::insertReference(protocol.get(), imports)->setTarget(shared.get());
    m.layer->setShortName(u"BV_1");
    orvadb::setText(m.layer.object(), m.layer->getClassMeta()->member("OdxId"), u"BV.1");
    inherit(m.layer.object(), protocol.get());
    ODBObjectPtr base2 = make(container, "BaseVariants", u"BV_22", u"BV.2");
    ODBObjectPtr ecu1 = make(container, "EcuVariants", u"ECU_A", u"EV.1");
    ODBObjectPtr ecu2 = make(container, "EcuVariants", u"ECU_B", u"EV.2");
    inherit(ecu1.get(), m.layer.object());
    inherit(ecu2.get(), m.layer.object());
    orvadb::insertReference(ecu2.get(), ecu2->getClassMeta()->member("ImportRefs"))->setTarget(shared.get());

    Host host;
    CLayerDiagramCtrl diagram;
    diagram.setRoot(m.manager.getDatabaseRoot(), true);
    CLayerCollection& layers = diagram.getLayers();
    EXPECT_EQ(box(layers.array(6)[0]), (std::vector<long>{20, 15, 70, 35}));   // the comparam spec, row 0
    EXPECT_EQ(box(layers.array(1)[0]), (std::vector<long>{20, 175, 90, 195}));
    ASSERT_EQ(layers.array(3).GetSize(), 2);
    EXPECT_EQ(box(layers.array(3)[0]), (std::vector<long>{20, 495, 80, 515}));
    EXPECT_EQ(box(layers.array(3)[1]), (std::vector<long>{100, 495, 170, 515}));
    ASSERT_EQ(layers.array(5).GetSize(), 1);   // shown once, in the row under the protocols
    EXPECT_EQ(layers.array(5)[0]->rowType, 1);
    EXPECT_EQ(layers.findItem(unused.get()), nullptr);

    // Lines: ECU variants to their base variant, the base variant to the protocol, the comparam
    // spec and the shared layer to the protocol, the shared layer to the second ECU variant.
    int inherits = 0, refs = 0, sharedLines = 0;
    CArray<CConnection*, CConnection*>& lines = diagram.getConnections().connections;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        (dynamic_cast<CInheritConnection*>(lines[i]) ? inherits : refs)++;
        if (lines[i]->fromItem->object == shared.get()) ++sharedLines;
    }
    EXPECT_EQ(inherits, 3);
    EXPECT_EQ(refs, 3);
    EXPECT_EQ(sharedLines, 2);
    CConnection* toBase = nullptr;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        if (lines[i]->toItem->object == m.layer.object()) toBase = lines[i];
    ASSERT_TRUE(toBase);
    EXPECT_EQ(toBase->fromPoint.x, 55);   // the protocol's bottom centre
    EXPECT_EQ(toBase->fromPoint.y, 195);
    EXPECT_EQ(toBase->toPoint.y, 495);    // the top of the base variant's box

    ASSERT_TRUE(diagram.createDiagram(CRect(0, 0, layers.extentX, layers.extentY), &host, 2150));
    EXPECT_EQ(diagram.getContentSize(), CSize(layers.extentX, layers.extentY));
    kelmot::test::captureWidget(diagram.GetQWidget(), "lists_layer_diagram.png");
    const QImage image = diagram.GetQWidget()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(30, 185)).rgb() & 0xFFFFFF, 0xFFCCCCu);   // the protocol's fill
    EXPECT_EQ(QColor(image.pixel(30, 665)).rgb() & 0xFFFFFF, 0xCCFFFFu);   // an ECU variant's fill

    // Clicks: a base variant is selected, then the other one of its row; a comparam spec does nothing.
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 500));
    EXPECT_TRUE(layers.array(3)[0]->selected);
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(110, 500));
    EXPECT_FALSE(layers.array(3)[0]->selected);
    EXPECT_TRUE(layers.array(3)[1]->selected);
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(110, 500));
    EXPECT_FALSE(layers.array(3)[1]->selected);
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 20));
    EXPECT_FALSE(layers.array(6)[0]->selected);
    diagram.DestroyWindow();
}

TEST(DatabaseOverview, TitleZoomLimitsMinimumSizeAndPicture) {
    EXPECT_EQ(u8(CDiagLayerOverviewDlg::titleFor(u"/any/folder/Demo.qyd")), "Database overview - Demo");
    Model m;
    ODBObject* container = m.layer->getParent();
    ODBObjectPtr protocol = make(container, "Protocols", u"Proto", u"PR.1");
    inherit(m.layer.object(), protocol.get());
    for (const char16_t* name : {u"ECU_A", u"ECU_B"}) inherit(make(container, "EcuVariants", name).get(), m.layer.object());

    kelmot::test::PromptScript script;
    float zoomAfterResize = 0;
    script.dialog(IDD_DATABASE_OVERVIEW, [&](CDialog& d) {
        auto& dialog = static_cast<CDiagLayerOverviewDlg&>(d);
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(u8(title), "Database overview - lists");
        EXPECT_FALSE(d.GetDlgItem(IDC_OVERVIEW_PRINT)->IsWindowEnabled());
        CLayerDiagramCtrl& diagram = dialog.getDiagram();
        EXPECT_EQ(diagram.getLayers().array(4).GetSize(), 2);
        kelmot::test::captureWindow(&d, "lists_database_overview.png");
        // Smaller than 750 x 400 snaps back.
        d.MoveWindow(0, 0, 300, 200, TRUE);
        CRect window;
        d.GetWindowRect(&window);
        EXPECT_GE(window.Width(), 750);
        EXPECT_GE(window.Height(), 400);
        static_cast<CButton*>(d.GetDlgItem(IDC_OVERVIEW_ZOOM_IN))->Click();
        d.MoveWindow(0, 0, 900, 500, TRUE);
        zoomAfterResize = dialog.getDiagram().getZoom();
        // From 1.1 nine steps reach the minimum of 0.2; the tenth is refused.
        for (int i = 0; i < 10; ++i) static_cast<CButton*>(d.GetDlgItem(IDC_OVERVIEW_ZOOM_OUT))->Click();
        EXPECT_NEAR(dialog.getDiagram().getZoom(), 0.2f, 0.01f);
        return IDOK;
    });
    script.messageBox(u"Minimal zoom reached!");
    showDatabaseOverview(&m.manager);
    EXPECT_NEAR(zoomAfterResize, 1.1f, 0.001f);
    EXPECT_EQ(script.remaining(), 0u);
}
