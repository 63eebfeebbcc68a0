// Embedded panels in their frames: creation in place, sizing, enabling, ownership.
#include "editor_fixture.h"
#include "editors/DialogBases.h"

using namespace edtest;

namespace {

// A panel that reports on itself: it counts its destruction and records each enable value it is
// given. The counter belongs to the test, because it has to be read after the panel is gone.
struct Panel : CSubDialog {
    int* deaths;
    std::vector<int> enables;
    explicit Panel(int* d) : deaths(d) {}
    ~Panel() override { ++*deaths; }
    // Only 1 enables the edit, any other value disables it. The value is recorded as it came, so
    // the test can see that the frame passes it on unchanged.
    void enableControls(int enable) override {
        enables.push_back(enable);
        (enable == 1 ? enableControl : disableControl)(GetDlgItem(IDC_PANEL_EDIT));
    }
};

}  // namespace

TEST_F(Bench, APanelFillsItsFrameWhereTheTemplatePutIt) {
    int deaths = 0;
    {
        // The frame has a block of its own, so that its destructor has run before the last check
        // of the counter.
        CSubDlgFrame frame;
        ASSERT_TRUE(frame.SubclassDlgItem(IDC_FRAME_DISABLED, &host));
        CRect before;
        frame.GetWindowRect(&before);
        // Both positions are taken in the host's client coordinates, so they can be compared
        // wherever the window lies on the screen.
        host.ScreenToClient(&before);
        auto* panel = new Panel(&deaths);
        // The test never deletes the panel. Once it is created in the frame, its life ends with
        // its window.
        frame.createSubDialog(panel, IDD_PANEL, false);
        CRect after;
        frame.GetWindowRect(&after);
        host.ScreenToClient(&after);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_GT(after.left, 0);
        CRect client, inner;
        frame.GetClientRect(&client);
        panel->GetWindowRect(&inner);
        // In the frame's client coordinates a panel that fills the frame starts at 0, 0.
        frame.ScreenToClient(&inner);
        EXPECT_EQ(inner.left, 0);
        EXPECT_EQ(inner.top, 0);
        EXPECT_EQ(inner.Width(), client.Width());
        EXPECT_EQ(inner.Height(), client.Height());

        // A frame disabled by its template is usable, and the panel registered with the page's hub.
        EXPECT_TRUE(frame.IsWindowEnabled());
        EXPECT_FALSE(panel->frameWasEnabled);
        EXPECT_FALSE(panel->firstInit);
        EXPECT_EQ(panel->getDbManager(), &manager);

        // Only the frame is moved, so the panel has to take the new size from it.
        frame.MoveWindow(after.left, after.top, 180, 90);
        panel->GetWindowRect(&inner);
        frame.GetClientRect(&client);
        EXPECT_EQ(inner.Width(), client.Width());
        EXPECT_EQ(inner.Height(), client.Height());

        // Enter and Escape leave the panel open.
        panel->SendMessage(WM_COMMAND, IDOK);
        panel->SendMessage(WM_COMMAND, IDCANCEL);
        EXPECT_TRUE(::IsWindow(panel->GetSafeHwnd()));

        EXPECT_TRUE(frame.enableSubDialog(1));
        EXPECT_TRUE(panel->GetDlgItem(IDC_PANEL_EDIT)->IsWindowEnabled());
        frame.enableSubDialog(2);
        EXPECT_FALSE(panel->GetDlgItem(IDC_PANEL_EDIT)->IsWindowEnabled());
        EXPECT_EQ(panel->enables, (std::vector<int>{1, 2}));

        kelmot::test::captureWindow(&host, "editors_panel_in_frame.png");
        // Destroying the host takes the child windows with it. The panel must be deleted then, and
        // the frame must drop its pointer, or it would point to a dead object.
        host.DestroyWindow();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(frame.subDialog, nullptr);
    }
    // Still 1 after the frame has gone: its destructor must not delete the panel a second time.
    EXPECT_EQ(deaths, 1);
}

TEST_F(Bench, APanelInAnEnabledFrameSkipsErasing) {
    int deaths = 0;
    CSubDlgFrame frame;
    ASSERT_TRUE(frame.SubclassDlgItem(IDC_FRAME, &host));
    auto* panel = new Panel(&deaths);
    frame.createSubDialog(panel, IDD_PANEL, true);
    EXPECT_TRUE(panel->frameWasEnabled);
    EXPECT_TRUE(frame.readOnly);
    // TRUE tells Windows that the background has been dealt with, so it is not erased again.
    EXPECT_EQ(panel->SendMessage(WM_ERASEBKGND), TRUE);
}
