// The zooming canvas: zoom steps and their limits, zoom modes, scroll clamping, re-creation.
#include <QtWidgets>

#include "list_fixture.h"
#include "lists/ScrollDrawCtrl.h"
#include "platform/mfc/afxgdi.h"

using kelmot::test::PromptScript;

namespace {

class Canvas : public CScrollDrawCtrl {
public:
    int paints = 0;
    void draw(CDC* dc) override {
        ++paints;
        dc->FillSolidRect(10, 10, 40, 20, RGB(0, 0, 255));
    }
};

struct CanvasHost {
    // The host is declared before the canvas, so it exists when the canvas is created in it and is
    // destroyed after it.
    liststest::Host host;
    Canvas canvas;
    CanvasHost(int w, int h, int contentW, int contentH) {
        EXPECT_TRUE(canvas.create(CRect(0, 0, w, h), &host, 2150, contentW, contentH, RGB(255, 255, 255)));
    }
};

}  // namespace

// Zoom begins at 1.0 and moves by 0.1. Twenty-one steps in lead to 3.1, and the next one only
// brings up the message and leaves the value as it was.
TEST(ScrollDrawCtrl, ZoomStepsStopAtTheLimits) {
    CanvasHost h(200, 150, 400, 300);
    {
        PromptScript script;
        for (int i = 0; i < 21; ++i) h.canvas.zoomIn();
        EXPECT_NEAR(h.canvas.getZoom(), 3.0999992f, 1e-6);
        script.messageBox(u"Maximal zoom reached!");
        h.canvas.zoomIn();
        EXPECT_NEAR(h.canvas.getZoom(), 3.0999992f, 1e-6);
    }
    CanvasHost down(200, 150, 400, 300);
    {
        PromptScript script;
        // The default minimum lets two steps through, to 0.9 and 0.8; the third is refused.
        down.canvas.zoomOut();
        down.canvas.zoomOut();
        EXPECT_NEAR(down.canvas.getZoom(), 0.79999995f, 1e-7);
        script.messageBox(u"Minimal zoom reached!");
        down.canvas.zoomOut();
    }
    CanvasHost low(200, 150, 400, 300);
    // Set before zooming: with the default minimum the third of the eight steps would already be
    // refused.
    low.canvas.setMinZoom(0.2f);
    {
        PromptScript script;
        for (int i = 0; i < 8; ++i) low.canvas.zoomOut();
        EXPECT_NEAR(low.canvas.getZoom(), 0.19999993f, 1e-7);
        script.messageBox(u"Minimal zoom reached!");
        low.canvas.zoomOut();
    }
    // Percentages are rounded, not cut: 19.999993 becomes 20 and 125.5 becomes 126.
    EXPECT_EQ(CScrollDrawCtrl::zoomPercent(0.19999993f), 20);
    EXPECT_EQ(CScrollDrawCtrl::zoomPercent(1.255f), 126);
}

TEST(ScrollDrawCtrl, ZoomModesAndPages) {
    struct Case { int mode; int expectX, expectY; };
    // Mode 0 zooms both axes, 1 the width alone and 2 the height alone: five steps turn 100 into
    // 150 on a zoomed axis, the other stays at 100.
    for (const Case& c : {Case{0, 150, 150}, Case{1, 150, 100}, Case{2, 100, 150}}) {
        CanvasHost h(200, 150, 400, 300);
        h.canvas.setZoomMode(c.mode);
        for (int i = 0; i < 5; ++i) h.canvas.zoomIn();   // 1.5
        CClientDC dc(&h.canvas);
        h.canvas.applyZoom(&dc);
        const CSize ext = dc.GetViewportExt();
        EXPECT_EQ(ext.cx, c.expectX) << c.mode;
        EXPECT_EQ(ext.cy, c.expectY) << c.mode;
    }
    // Pages follow the zoom; zoomed out, a page that would pass the content keeps its value.
    CanvasHost h(200, 150, 220, 300);
    const CSize client = h.canvas.getPage();
    for (int i = 0; i < 10; ++i) h.canvas.zoomIn();   // 2.0
    // Half the client width, rounded up: 185 would give 93.
    EXPECT_EQ(h.canvas.getPage().cx, (client.cx + 1) / 2);
    // The content is just wider than the window: the first step out already shows all of it.
    CanvasHost out(200, 150, 205, 300);
    // Needed to reach 0.7, as the default minimum stops at 0.8. At 0.9 a width of 200 would
    // already ask for a page of 222, more than the 205 of the content, so the width keeps its
    // value.
    out.canvas.setMinZoom(0.2f);
    PromptScript script;
    for (int i = 0; i < 3; ++i) out.canvas.zoomOut();   // 0.7
    EXPECT_EQ(out.canvas.getPage().cx, client.cx);
    EXPECT_EQ(out.canvas.getPage().cy, static_cast<int>(client.cy / out.canvas.getZoom() + 0.5f));   // 300 > 214
}

TEST(ScrollDrawCtrl, ScrollBarsOnlyWhenNeededAndScrollingIsClamped) {
    CanvasHost fits(200, 150, 200, 150);
    EXPECT_FALSE(fits.canvas.GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(fits.canvas.GetStyle() & WS_VSCROLL);
    CanvasHost h(200, 150, 400, 300);
    EXPECT_TRUE(h.canvas.GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(h.canvas.GetStyle() & WS_VSCROLL);
    // The largest origin that still fills the page: content width less page width at zoom 1.0.
    const int limit = 400 - h.canvas.getPage().cx;
    h.canvas.SendMessage(WM_HSCROLL, SB_LINELEFT);
    EXPECT_EQ(h.canvas.getOrigin().x, 0);
    // Starts 20 before the end, so a whole page to the right would overshoot and has to stop
    // exactly at the limit.
    h.canvas.scrollHorizontally(false, limit - 20);
    h.canvas.SendMessage(WM_HSCROLL, SB_PAGERIGHT);
    EXPECT_EQ(h.canvas.getOrigin().x, limit);
    h.canvas.SendMessage(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(h.canvas.getOrigin().x, limit);
    // The thumb position travels in the high word beside the scroll code and becomes the origin as
    // it is.
    h.canvas.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30));
    EXPECT_EQ(h.canvas.getOrigin().x, 30);
    h.canvas.scrollVertically(false, 0);
    EXPECT_EQ(h.canvas.getOrigin().y, 0);
    h.canvas.scrollVertically(false, -1);   // half a page
    EXPECT_EQ(h.canvas.getOrigin().y, h.canvas.getPage().cy / 2);

    // A new create on the same object keeps zoom and limits; the picture is drawn when shown.
    for (int i = 0; i < 3; ++i) h.canvas.zoomIn();
    ASSERT_TRUE(h.canvas.create(CRect(0, 0, 300, 200), &h.host, 2150, 400, 300, RGB(255, 255, 255)));
    EXPECT_NEAR(h.canvas.getZoom(), 1.3f, 1e-6);
    kelmot::test::showActive(&h.host);
    // Cleared after the window is shown, so paints from before the grab do not count.
    h.canvas.paints = 0;
    const QImage shot = h.canvas.GetQWidget()->grab().toImage();
    EXPECT_GE(h.canvas.paints, 1);
}

// ---- the request page's canvas

#include "lists/SGraphicPDUCtrl.h"
#include "platform/orvadb/omx.h"

TEST(SGraphicPDUCtrl, ClickedPointsAndTheRequestNameArePainted) {
    liststest::Model m;
    OmxRequestPtr request = m.layer->appendRequests();
    request->setShortName(u"RQ_Read");
    liststest::Host host;
    CSGraphicPDUCtrl canvas;
    ASSERT_TRUE(canvas.create(CRect(0, 0, 200, 120), &host, 7, 200, 120, RGB(255, 255, 255)));
    canvas.setObject(ODBObjectPtr(request.object()));
    canvas.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 60));
    const QImage one = canvas.GetQWidget()->grab().toImage();
    canvas.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(180, 60));
    ASSERT_EQ(canvas.getPoints().GetSize(), 2);
    const QImage two = canvas.GetQWidget()->grab().toImage();
    kelmot::test::captureWidget(canvas.GetQWidget(), "lists_graphic_pdu.png");
    // Counts the dark pixels of an area; positions outside the image are skipped.
    auto darkIn = [](const QImage& img, QRect area) {
        int dark = 0;
        // QRect::bottom() and right() are the last row and column inside the area, hence the <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128) ++dark;
        return dark;
    };
    EXPECT_EQ(darkIn(one, QRect(60, 55, 80, 10)), 0);   // one point: no line yet
    // The line from (20, 60) to (180, 60) crosses all 80 columns of the area; the bound of 20
    // leaves room for how it is drawn.
    EXPECT_GT(darkIn(two, QRect(60, 55, 80, 10)), 20);  // the first segment
    EXPECT_GT(darkIn(two, QRect(0, 0, 80, 20)), 5);     // the short name at the top left
}
