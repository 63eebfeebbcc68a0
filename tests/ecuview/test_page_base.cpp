// The page base: the title band with its colours, title and rule-set image, its repaint on
// resize, the default title and the GDI objects of a paint.
#include <QImage>

#include "ecuview/pages/EcuViewBaseDlg.h"
#include "ecuview/resources/resource.h"
#include "host_fixture.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxgdiext.h"

using namespace ecuhost;

namespace pagebase {

// The destructor destroys the window while the object is still a whole BandPage; a test that fails
// an ASSERT and returns early is cleaned up in the same way.
struct BandPage : CEcuViewBaseDlg {
    BandPage() : CEcuViewBaseDlg(kelmot::ecu::IDD_ECUVIEW_SNLNDESC) { linkEcuViewResources(); }
    ~BandPage() override { DestroyWindow(); }
};

struct PageBase : HostFixture {
    TempFolder images;
    // The loader sits in the shared hub services, so the one found at SetUp is put back in
    // TearDown; otherwise a test's image would reach the tests after it.
    std::function<HBITMAP()> savedLoader;
    void SetUp() override {
        HostFixture::SetUp();
        savedLoader = dbHubServices().loadRuleSetImage;
    }
    void TearDown() override {
        dbHubServices().loadRuleSetImage = savedLoader;
        HostFixture::TearDown();
    }
    // The rule set's image: a red 160 x 40 "Image.bmp" (or a file that is no image).
    void ruleSetImage(bool readable) {
        // Both kinds use the same file name, so a later call overwrites the earlier image.
        const std::string file = (images.dir / "Image.bmp").string();
        if (readable) {
            QImage image(160, 40, QImage::Format_RGB32);
            image.fill(QColor(255, 0, 0));
            ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
        } else {
            FILE* f = fopen(file.c_str(), "w");
            fputs("no bitmap", f);
            fclose(f);
        }
        const CString path = CString::FromUtf8(file);
        // The path is captured by value because the loader outlives this call. The file is read
        // anew at each call: every success gives a new bitmap handle, and a file that is no bitmap
        // gives null.
        dbHubServices().loadRuleSetImage = [path]() -> HBITMAP {
            return static_cast<HBITMAP>(::LoadImage(nullptr, path, IMAGE_BITMAP, 160, 40, LR_LOADFROMFILE));
        };
    }
    QImage shot(CWnd* page, const char* name) {
        // Invalidating with erase and updating at once repaints the page before the capture, so
        // the picture does not show an older state.
        page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        kelmot::test::pump(5);
        return QImage(QString::fromStdString(kelmot::test::captureWindow(page, name)));
    }
};

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

}  // namespace pagebase

using namespace pagebase;

TEST_F(PageBase, TheBandShowsTheTitleOnItsColourAndTheRuleSetImageAtTheRightEnd) {
    ruleSetImage(true);
    BandPage page;
    ASSERT_TRUE(page.Create(kelmot::ecu::IDD_ECUVIEW_SNLNDESC, host()));
    // BandPage sets no title, so the page reports its default.
    EXPECT_EQ(u8(page.getPageTitle()), "TITEL IS NOT SET AT THE OnInitDialog OF THE DIALOG!");
    page.MoveWindow(0, 0, 600, 200, TRUE);
    page.ShowWindow(SW_SHOW);
    QImage image = shot(&page, "ecuview_page_band.png");
    ASSERT_FALSE(image.isNull());
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(image.pixel(400, 39) & 0xFFFFFF, rgb(122, 157, 173) & 0xFFFFFF) << "the band";
    EXPECT_EQ(image.pixel(595, 20) & 0xFFFFFF, rgb(255, 0, 0) & 0xFFFFFF) << "the image at the right end";
    // At width 600 the image covers x 440 to 599, so 439 is the last column of bare band.
    EXPECT_EQ(image.pixel(439, 39) & 0xFFFFFF, rgb(122, 157, 173) & 0xFFFFFF) << "left of the image";
    // Below the band the face of the page, not the band's colour.
    EXPECT_NE(image.pixel(400, 60) & 0xFFFFFF, rgb(122, 157, 173) & 0xFFFFFF) << "the face below the band";
    EXPECT_EQ(image.pixel(400, 60), image.pixel(20, 150)) << "the face below the band";
    // One pure white pixel is enough, so the check does not depend on the font's shapes.
    bool white = false;
    for (int x = 5; x < 300 && !white; ++x)
        for (int y = 6; y < 36 && !white; ++y) white = (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_TRUE(white) << "the title in white";
    // Narrower than the image: only its right part is seen; wider: the image moves along.
    for (int width : {100, 900}) {
        SCOPED_TRACE(width);
        page.MoveWindow(0, 0, width, 200, TRUE);
        page.OnSize(SIZE_RESTORED, width, 200);
        image = shot(&page, "ecuview_page_band_resized.png");
        EXPECT_EQ(image.pixel(width - 5, 20) & 0xFFFFFF, rgb(255, 0, 0) & 0xFFFFFF);
        if (width > 200) EXPECT_EQ(image.pixel(width - 170, 39) & 0xFFFFFF, rgb(122, 157, 173) & 0xFFFFFF);
    }
    // An unreadable image: the band alone.
    ruleSetImage(false);
    // The page already showed the red image, so this passes only if the new loader's null result
    // replaces it.
    page.MoveWindow(0, 0, 600, 200, TRUE);
    image = shot(&page, "ecuview_page_band_no_image.png");
    EXPECT_EQ(image.pixel(595, 39) & 0xFFFFFF, rgb(122, 157, 173) & 0xFFFFFF);
}

TEST_F(PageBase, RepeatedPaintsKeepNoGdiObject) {
    ruleSetImage(true);
    BandPage page;
    ASSERT_TRUE(page.Create(kelmot::ecu::IDD_ECUVIEW_SNLNDESC, host()));
    page.MoveWindow(0, 0, 400, 200, TRUE);
    page.ShowWindow(SW_SHOW);
    CClientDC dc(&page);
    // One erase before the count lets objects that are made once and kept exist already; after
    // that, one object left per paint would add 20.
    page.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i) page.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before);
}
