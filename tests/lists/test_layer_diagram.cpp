// The layer diagram: box positions by row and run, the extent, inheritance and reference lines,
// one box per shared-data layer, selection by click, and the picture as its user sees it.
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include "list_fixture.h"
#include "lists/DiagLayerOverviewDlg.h"
#include "lists/LayerDiagramCtrl.h"
#include "lists/resources/resource.h"
#include "platform/orvadb/meta.h"

using namespace liststest;

namespace {

// Looks the member up by its string name in the owner's class meta, so one helper serves the
// database root and the containers alike. Without an id the OdxId is left unwritten, as with the
// ECU variants of the dialog test.
ODBObjectPtr make(ODBObject* owner, const char* member, const char16_t* name, const char16_t* id = nullptr) {
    ODBObjectPtr o = orvadb::createObject(owner, owner->getClassMeta()->member(member), 0);
    o->setShortName(name);
    if (id) orvadb::setText(o.get(), o->getClassMeta()->member("OdxId"), id);
    return o;
}

// A parent is not stored in the child directly: a ParentRefs object is created under the child and
// its Target is pointed at the parent. Two calls for one child would therefore add two references,
// not replace the first.
void inherit(ODBObject* child, ODBObject* parent) {
    ODBObjectPtr ref = orvadb::createObject(child, child->getClassMeta()->member("ParentRefs"), 0);
    orvadb::getReference(ref.get(), ref->getClassMeta()->member("Target"))->setTarget(parent);
}

// The order is left, top, right, bottom, so that one comparison covers a whole box and a failure
// prints its four numbers together.
std::vector<long> box(const CLayerItem* item) {
    return {item->rectangle.left, item->rectangle.top, item->rectangle.right, item->rectangle.bottom};
}

// Every box of the overview can be brought into view with the diagram's own scroll bars, and
// there it shows its fill; beside the picture the diagram's window is white.
void expectEveryBoxInReach(CLayerDiagramCtrl& diagram, const std::string& where) {
    QWidget* widget = diagram.GetQWidget();
    // Finds the shown bar of one direction among the direct children. Null is a normal answer:
    // when the picture fits along that axis there need be no bar.
    auto bar = [widget](Qt::Orientation o) -> QScrollBar* {
        for (QScrollBar* b : widget->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == o && b->isVisibleTo(widget)) return b;
        return nullptr;
    };
    CRect client;
    diagram.GetClientRect(&client);
    const float zoom = diagram.getZoom();
    // Size of the visible part in diagram units: the pixels of the client area divided by the
    // zoom. A client 550 pixels wide at zoom 1.1 shows 500 units.
    const double seen[2] = {client.Width() / zoom, client.Height() / zoom};
    const QImage home = widget->grab().toImage();
    // Masking with 0xFFFFFF drops the alpha byte that a QRgb carries, so just the three colours
    // are compared.
    EXPECT_EQ(QColor(home.pixel(client.Width() - 3, client.Height() / 2)).rgb() & 0xFFFFFF, 0xFFFFFFu) << where;
    CLayerCollection& layers = diagram.getLayers();
    for (int a = 1; a <= 6; ++a)
        for (INT_PTR i = 0; i < layers.array(a).GetSize(); ++i) {
            const CLayerItem* item = layers.array(a)[i];
            const std::string what = where + ": " + u8(item->name);
            const long lo[2] = {item->rectangle.left, item->rectangle.top};
            const long hi[2] = {item->rectangle.right, item->rectangle.bottom};
            for (int axis = 0; axis < 2; ++axis) {
                // Both bars stand at 0 here, so a box whose far edge lies within the first visible
                // stretch needs no scrolling on this axis, and a missing bar is then no failure.
                if (hi[axis] <= seen[axis]) continue;
                QScrollBar* b = bar(axis == 0 ? Qt::Horizontal : Qt::Vertical);
                // A failed ASSERT leaves this helper but not the calling test, which goes on with
                // its next step.
                ASSERT_TRUE(b) << what << ": no bar leads to it";
                // Aims 4 units before the near edge. Qt limits the position to the bar's range, so
                // near the end of the picture the view may stop earlier; the far edge must then be
                // visible all the same.
                b->setSliderPosition(static_cast<int>(lo[axis]) - 4);
            }
            // The origin is read back from the diagram, not assumed from the requested position,
            // because the bar may have limited it.
            const CPoint origin = diagram.getOrigin();
            EXPECT_LE(origin.x, lo[0]) << what;
            EXPECT_LE(origin.y, lo[1]) << what;
            EXPECT_GE(origin.x + seen[0], hi[0]) << what;
            EXPECT_GE(origin.y + seen[1], hi[1]) << what;
            const QImage image = widget->grab().toImage();
            // Turns a point just inside the box into a pixel: subtract the origin, then multiply
            // by the zoom. With left 100, origin 96 and zoom 1.1 this is (100 + 4 - 96) * 1.1 =
            // 8.8, cut to 8.
            const QPoint inside(static_cast<int>((lo[0] + 4 - origin.x) * zoom), static_cast<int>((lo[1] + 3 - origin.y) * zoom));
            const COLORREF fill = CLayerDiagramCtrl::itemColour(item->rowType);
            // A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the colour
            // is rebuilt from its parts before comparing.
            EXPECT_EQ(QColor(image.pixel(inside)).rgb() & 0xFFFFFF, qRgb(GetRValue(fill), GetGValue(fill), GetBValue(fill)) & 0xFFFFFFu)
                << what;
            // Back to the home position, since the test against the visible size for the next box
            // counts from origin 0. Left scrolled, a box near the start could be out of view and
            // yet be taken as visible.
            for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
                if (QScrollBar* b = bar(o)) b->setSliderPosition(0);
        }
}

// The diagram fills the dialog but for the margins and the row of buttons under it.
void expectDiagramFillsItsArea(CDialog& dialog, const std::string& where) {
    CRect client, area;
    dialog.GetClientRect(&client);
    dialog.GetDlgItem(IDC_OVERVIEW_DIAGRAM)->GetWindowRect(&area);
    dialog.ScreenToClient(&area);
    // The window rectangle comes in screen coordinates and is converted first. For a client area
    // of 700 x 400 the diagram must cover 8, 8 to 692, 348.
    EXPECT_EQ(area, CRect(8, 8, client.right - 8, client.bottom - 52)) << where;
}

}  // namespace

TEST(LayerDiagram, OneProtocolGivesItsBoxAndTheExtent) {
    Model m;
    // Fetched before the layer is removed, because the container is reached through the layer.
    ODBObject* container = m.layer->getParent();
    orvadb::removeObject(m.layer.object());   // a protocol alone
    make(container, "Protocols", u"PR", u"PR.1");
    CLayerDiagramCtrl diagram;
    // The layout is worked out by setRoot alone; this test never creates a window for the diagram.
    diagram.setRoot(m.manager.getDatabaseRoot(), false);
    ASSERT_EQ(diagram.getLayers().array(1).GetSize(), 1);
    // The expected boxes in these tests fit a width of 20 plus 10 per character: two letters give
    // 40, so the box runs from 20 to 60.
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
    // Imports are plain references inserted into the member itself, unlike ParentRefs, which need
    // an object of their own with a Target. The shared layer is imported twice, by the protocol
    // and by the second ECU variant, and the unused one by nobody.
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
    // Array numbers are not row numbers: array 6 is drawn in the top row. The tops of the rows lie
    // 160 apart, so the protocols start at 15 + 160 = 175 and the base variants at 15 + 3 * 160 =
    // 495.
    EXPECT_EQ(box(layers.array(6)[0]), (std::vector<long>{20, 15, 70, 35}));   // the comparam spec, row 0
    EXPECT_EQ(box(layers.array(1)[0]), (std::vector<long>{20, 175, 90, 195}));
    ASSERT_EQ(layers.array(3).GetSize(), 2);
    EXPECT_EQ(box(layers.array(3)[0]), (std::vector<long>{20, 495, 80, 515}));
    // The next box of a row starts 20 units after the one before it ends: 80 + 20 = 100.
    EXPECT_EQ(box(layers.array(3)[1]), (std::vector<long>{100, 495, 170, 515}));
    ASSERT_EQ(layers.array(5).GetSize(), 1);   // shown once, in the row under the protocols
    EXPECT_EQ(layers.array(5)[0]->rowType, 1);
    EXPECT_EQ(layers.findItem(unused.get()), nullptr);

    // Lines: ECU variants to their base variant, the base variant to the protocol, the comparam
    // spec and the shared layer to the protocol, the shared layer to the second ECU variant.
    int inherits = 0, refs = 0, sharedLines = 0;
    // BV_22 was given no parent and no import, so it adds nothing to the counts below. The class
    // of a connection tells inheritance lines from reference lines.
    CArray<CConnection*, CConnection*>& lines = diagram.getConnections().connections;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        (dynamic_cast<CInheritConnection*>(lines[i]) ? inherits : refs)++;
        if (lines[i]->fromItem->object == shared.get()) ++sharedLines;
    }
    EXPECT_EQ(inherits, 3);
    EXPECT_EQ(refs, 3);
    EXPECT_EQ(sharedLines, 2);
    // A line runs from the parent to the child, against the direction of the stored reference. The
    // line that ends at the first base variant is therefore the one that starts at the protocol.
    CConnection* toBase = nullptr;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        if (lines[i]->toItem->object == m.layer.object()) toBase = lines[i];
    ASSERT_TRUE(toBase);
    // The middle of the protocol's box: (20 + 90) / 2 = 55.
    EXPECT_EQ(toBase->fromPoint.x, 55);   // the protocol's bottom centre
    EXPECT_EQ(toBase->fromPoint.y, 195);
    EXPECT_EQ(toBase->toPoint.y, 495);    // the top of the base variant's box

    // The window is made exactly as large as the extent, so nothing is scrolled and the pixels and
    // click points below can be given in diagram coordinates.
    ASSERT_TRUE(diagram.createDiagram(CRect(0, 0, layers.extentX, layers.extentY), &host, 2150));
    EXPECT_EQ(diagram.getContentSize(), CSize(layers.extentX, layers.extentY));
    kelmot::test::captureWidget(diagram.GetQWidget(), "lists_layer_diagram.png");
    const QImage image = diagram.GetQWidget()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(30, 185)).rgb() & 0xFFFFFF, 0xFFCCCCu);   // the protocol's fill
    // The ECU row lies one row step below the base variants, at 495 + 160 = 655, so y = 665 is
    // halfway down its boxes.
    EXPECT_EQ(QColor(image.pixel(30, 665)).rgb() & 0xFFFFFF, 0xCCFFFFu);   // an ECU variant's fill

    // Clicks: a base variant is selected, then the other one of its row; a comparam spec does nothing.
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 500));
    EXPECT_TRUE(layers.array(3)[0]->selected);
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(110, 500));
    EXPECT_FALSE(layers.array(3)[0]->selected);
    EXPECT_TRUE(layers.array(3)[1]->selected);
    // A second click on the box that is already selected takes the selection away again.
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(110, 500));
    EXPECT_FALSE(layers.array(3)[1]->selected);
    // The point lies inside the comparam spec's box of 20, 15 to 70, 35, so the click does hit it
    // and is ignored because of what the box shows.
    diagram.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 20));
    EXPECT_FALSE(layers.array(6)[0]->selected);
    diagram.DestroyWindow();
}

TEST(DatabaseOverview, TitleZoomLimitsMinimumSizeAndPicture) {
    // Both the folder and the file extension are dropped from the path.
    EXPECT_EQ(u8(CDiagLayerOverviewDlg::titleFor(u"/any/folder/Demo.qyd")), "Database overview - Demo");
    Model m;
    ODBObject* container = m.layer->getParent();
    ODBObjectPtr protocol = make(container, "Protocols", u"Proto", u"PR.1");
    inherit(m.layer.object(), protocol.get());
    // Names long enough that the ECU row is wider than the smallest dialog.
    for (const char16_t* name : {u"EcuVariantOfTheFrontLeftDoorModule_A", u"EcuVariantOfTheFrontLeftDoorModule_B"})
        inherit(make(container, "EcuVariants", name).get(), m.layer.object());

    kelmot::test::PromptScript script;
    float zoomAfterResize = 0;
    // The handler is only stored here and runs later, while showDatabaseOverview has the dialog
    // open. The zoom is carried out through a captured variable because it is checked after the
    // dialog has closed.
    script.dialog(IDD_DATABASE_OVERVIEW, [&](CDialog& d) {
        auto& dialog = static_cast<CDiagLayerOverviewDlg&>(d);
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(u8(title), "Database overview - lists");
        EXPECT_FALSE(d.GetDlgItem(IDC_OVERVIEW_PRINT)->IsWindowEnabled());
        CLayerDiagramCtrl& diagram = dialog.getDiagram();
        EXPECT_EQ(diagram.getLayers().array(4).GetSize(), 2);
        kelmot::test::captureWindow(&d, "lists_database_overview.png");
        expectDiagramFillsItsArea(d, "as opened");
        expectEveryBoxInReach(diagram, "as opened");

        // Smaller than 750 x 400 snaps back; the picture is reached with both bars.
        d.MoveWindow(0, 0, 300, 200, TRUE);
        CRect window;
        d.GetWindowRect(&window);
        EXPECT_GE(window.Width(), 750);
        EXPECT_GE(window.Height(), 400);
        expectDiagramFillsItsArea(d, "smallest");
        expectEveryBoxInReach(diagram, "smallest");
        // The low word holds the scroll code and the high word the thumb position, here 1000 for
        // each bar, to move the picture away from its home position for the capture.
        diagram.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1000));
        diagram.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1000));
        kelmot::test::captureWindow(&d, "lists_database_overview_smallest_scrolled.png");

        d.MoveWindow(0, 0, 1000, 850, TRUE);
        expectDiagramFillsItsArea(d, "large");
        expectEveryBoxInReach(diagram, "large");
        kelmot::test::captureWindow(&d, "lists_database_overview_large.png");
        static_cast<CButton*>(d.GetDlgItem(IDC_OVERVIEW_ZOOM_IN))->Click();
        expectEveryBoxInReach(diagram, "large, zoomed in");
        // Resizing must leave the zoom as it is; the value read next is compared with 1.1 after
        // the dialog has closed.
        d.MoveWindow(0, 0, 900, 500, TRUE);
        zoomAfterResize = diagram.getZoom();
        expectEveryBoxInReach(diagram, "zoomed in, then smaller");
        kelmot::test::captureWindow(&d, "lists_database_overview_zoomed_in.png");
        // From 1.1 nine steps reach the minimum of 0.2; the tenth is refused.
        for (int i = 0; i < 10; ++i) static_cast<CButton*>(d.GetDlgItem(IDC_OVERVIEW_ZOOM_OUT))->Click();
        // Steps of 0.1 in float add up small rounding errors, hence the tolerance. It is far
        // smaller than one step, so a tenth step down to 0.1 would still be caught.
        EXPECT_NEAR(diagram.getZoom(), 0.2f, 0.01f);
        expectEveryBoxInReach(diagram, "zoomed out");
        kelmot::test::captureWindow(&d, "lists_database_overview_zoomed_out.png");
        return IDOK;
    });
    // Answers the message that the tenth click on Zoom Out brings up. It has to be scripted before
    // the dialog runs, and the final check on the remaining entries proves that it really
    // appeared.
    script.messageBox(u"Minimal zoom reached!");
    showDatabaseOverview(&m.manager);
    EXPECT_NEAR(zoomAfterResize, 1.1f, 0.001f);
    EXPECT_EQ(script.remaining(), 0u);
}
