// The output bar in a main frame, and the output area driven as the user drives it: clicks,
// double clicks, keys through the bar, Ctrl+C and F1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "output_fakes.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"

using namespace outtest;

namespace {

class TestMainFrame : public CFrameWnd {
public:
    COutputViewBar bar;
    // Returning -1 from here makes the creation fail, so Create in SetUp answers false. The bar
    // needs its window before its style, stored sizes and docking can be set.
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!bar.Create(u"Output Area", this, CSize(300, 100), TRUE, 375)) return -1;
        // The flags are OR-ed into the present style, so the bits that Create has set stay.
        bar.SetBarStyle(bar.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        bar.LoadState(COutputViewBar::kProfileName);
        EnableDocking(CBRS_ALIGN_ANY);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMainFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

const CString kSection = u"Bars\\COutputViewBar-SCBar-375";

// Members are destroyed in reverse order, so app outlives target and topics. The bar is a member
// of the frame, so neither it nor the view may be used once the frame's window is destroyed.
struct Bar : ::testing::Test {
    CWinApp app{u"JQV Kelmot"};
    TestMainFrame* frame = nullptr;   // deletes itself with its window
    COutputView* view = nullptr;
    FakeFrame target;
    std::vector<CString> topics;
    int propertiesShown = 0;

    // The registry key and the height of 180 must be written before the frame is created, because
    // OnCreate loads the bar's state. A failed ASSERT here skips the test body but still runs
    // TearDown, which therefore checks the frame.
    void SetUp() override {
        app.SetRegistryKey(u"Corvane\\JQV9");
        app.WriteProfileInt(kSection, u"sizeHorzCY", 180);
        dbHubServices().showHelpTopic = [this](const CString& t) { topics.push_back(t); };
        dbHubServices().showElementProperties = [this] { ++propertiesShown; };
        frame = new TestMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Kelmot", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
        view = frame->bar.getView();
        ASSERT_NE(view, nullptr);
        kelmot::test::showActive(frame);
        frame->GetQWidget()->resize(700, 500);
        kelmot::test::pump(20);
    }
    // The two callbacks capture this fixture, so they are cleared before it goes. A test that has
    // destroyed the frame itself sets the pointer to null.
    void TearDown() override {
        dbHubServices().showHelpTopic = nullptr;
        dbHubServices().showElementProperties = nullptr;
        if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
        kelmot::test::pump();
    }
    // Leaves no line selected, so a test sees just the selection its own clicks and keys make.
    void fill(int channel, std::initializer_list<const char16_t*> lines) {
        for (const char16_t* t : lines) view->addLine(t, channel);
        view->selectChannel(channel);
        view->flush();
        view->selectLine(-1);
    }
    int yOfLine(int line) const { return 22 + line * view->GetLineHeight() + view->GetLineHeight() / 2; }
};

}  // namespace

TEST_F(Bar, CreatesItsViewDockedAtTheBottomAndKeepsItsSizes) {
    COutputViewBar& bar = frame->bar;
    auto* dock = qobject_cast<QDockWidget*>(bar.GetQWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Output Area"));
    EXPECT_EQ(dock->widget(), view->GetQWidget());
    EXPECT_EQ(bar.GetDlgCtrlID(), 375);
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    // Comparing with the whole mask demands both bits; a plain truth test would pass with one of
    // them.
    EXPECT_EQ(bar.GetSCBStyle() & (SCBS_SHOWEDGES | SCBS_SIZECHILD), SCBS_SHOWEDGES | SCBS_SIZECHILD);
    EXPECT_EQ(bar.m_szHorz.cy, 180);   // loaded from the profile
    EXPECT_EQ(view->GetDlgCtrlID(), 375);
    EXPECT_EQ(view->GetParent(), &bar);
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(view->GetTabCount(), kOutputChannelCount);
    EXPECT_EQ(COutputView::jobOutputView(), view);

    // Forgetting a frame: only the view's own target is forgotten; the sizes are saved each time.
    FakeFrame other;
    view->setActiveChildFrame(&target);
    // The -1 overwrites any stored width, so reading back the bar's own value proves that
    // releaseFrame saved, even for a frame that is not the view's target.
    app.WriteProfileInt(kSection, u"sizeVertCX", -1);
    bar.releaseFrame(&other);
    EXPECT_EQ(view->getActiveChildFrame(), &target);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(kSection, u"sizeVertCX", -1)), bar.m_szVert.cx);
    bar.releaseFrame(&target);
    EXPECT_EQ(view->getActiveChildFrame(), nullptr);

    // Destroyed with the main frame, the bar writes its six sizes.
    bar.m_szVert = CSize(210, 333);
    // The new sizes exist in memory alone and the stored keys are set to -1, so the values read
    // below can only have been written while the window was destroyed.
    bar.m_szFloat = CSize(250, 260);
    for (const char16_t* key : {u"sizeVertCY", u"sizeFloatCX", u"sizeFloatCY"}) app.WriteProfileInt(kSection, key, -1);
    frame->DestroyWindow();
    // The frame deleted itself with its window. Without the null, TearDown would use a dead
    // object; the references bar and view are dead from here on too.
    frame = nullptr;
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(kSection, u"sizeVertCY", -1)), 333);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(kSection, u"sizeFloatCX", -1)), 250);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(kSection, u"sizeFloatCY", -1)), 260);
    EXPECT_NE(static_cast<int>(app.GetProfileInt(kSection, u"sizeHorzCX", -1)), -1);
    EXPECT_EQ(COutputView::jobOutputView(), nullptr);
}

TEST_F(Bar, ClicksSelectAndDoubleClicksNavigate) {
    fill(kOutputConsistency, {u"/db/path.qyd", u"Error 7: <A::L><B::S> broken", u"    detail", u"Info"});
    view->setActiveChildFrame(&target);
    kelmot::test::click(view, 40, yOfLine(2));
    EXPECT_EQ(view->getSelectedLine(), 2);
    // The last argument makes it a right click, which selects just as the left one does.
    kelmot::test::click(view, 40, yOfLine(3), true);
    EXPECT_EQ(view->getSelectedLine(), 3);
    kelmot::test::click(view, 40, yOfLine(30));   // below the last line: nothing changes
    EXPECT_EQ(view->getSelectedLine(), 3);
    // Three single clicks have selected lines or hit nothing, and none of them may navigate.
    EXPECT_TRUE(target.log.calls.empty());

    // The continuation line has no path: its message line above leads to the element.
    kelmot::test::doubleClick(view, 40, yOfLine(2));
    EXPECT_EQ(view->getSelectedLine(), 2);
    EXPECT_EQ(target.log.calls,
              (std::vector<std::string>{"location <A::L><B::S> edit", "item <A::L><B::S>", "item focus"}));
    target.log.calls.clear();
    kelmot::test::doubleClick(view, 40, yOfLine(30));
    EXPECT_TRUE(target.log.calls.empty());

    // The bar passes its own clicks on to the view.
    frame->bar.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(40, yOfLine(1)));
    EXPECT_EQ(view->getSelectedLine(), 1);
    frame->bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(40, yOfLine(1)));
    // The log was emptied above and the double click below the last line added nothing, so three
    // calls are one navigation: location, item and focus.
    EXPECT_EQ(target.log.calls.size(), 3u);
}

TEST_F(Bar, KeysPassingThroughTheBarActOnce) {
    fill(kOutputConsistency, {u"Error 1: <A::L> first", u"    more", u"Warning 2: <A::L> second",
                              u"Fatal Error: no stop", u"Error 3: <A::L> third"});
    view->setActiveChildFrame(&target);
    view->SetFocus();
    kelmot::test::pump();
    const struct { int key, mods, selected; } steps[] = {
        {Qt::Key_F4, 0, 0}, {Qt::Key_F4, 0, 2}, {Qt::Key_F4, 0, 4}, {Qt::Key_F4, Qt::ShiftModifier, 2},
        {Qt::Key_F4, 0, 4}, {Qt::Key_F4, 0, -1}, {Qt::Key_F4, Qt::ShiftModifier, 4},
    };
    for (const auto& s : steps) {
        kelmot::test::pressKey(view, s.key, s.mods);
        EXPECT_EQ(view->getSelectedLine(), s.selected) << s.selected;
    }
    // Enter navigates once from the selected line.
    view->selectLine(2);
    // Drops whatever the F4 steps logged, so a second navigation by the same Enter would show as
    // extra calls.
    target.log.calls.clear();
    kelmot::test::pressKey(view, Qt::Key_Return);
    EXPECT_EQ(target.log.calls, (std::vector<std::string>{"location <A::L> edit", "item <A::L>", "item focus"}));
}

TEST_F(Bar, CtrlCCopiesTheSelectedLineAndF1ShowsTheTopic) {
    fill(kOutputInfo, {u"first line", u"Warning: second line"});
    view->SetFocus();
    kelmot::test::pump();
    // A known text in the clipboard shows that the plain C leaves it alone; the copy below then
    // has to replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    kelmot::test::click(view, 40, yOfLine(1));
    kelmot::test::pressKey(view, Qt::Key_C);   // without Ctrl: nothing
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    kelmot::test::pressKey(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Warning: second line"));

    kelmot::test::pressKey(view, Qt::Key_F1);
    // Stops the test when no topic came, since topics[0] would then be out of range. A size of one
    // also shows that the key was not handled twice.
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(u8(topics[0]), "Kelmot.chm::/Html/69B88C9695A1B04C82780C6D8BF0DFCE.html");
}

// A click gives the area the focus, so Ctrl+C copies its line also when another window of the
// frame had the focus; its context menu copies the line clicked.
TEST_F(Bar, TheClickedLineIsCopiedByCtrlCAndByTheContextMenu) {
    fill(kOutputFind, {u"first line", u"Found in \"OdxId\" of <A::L><B::S>"});
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 20), frame, 4711));
    // The focus starts outside the output area, so the click below has to move it.
    other.SetFocus();
    kelmot::test::pump();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    kelmot::test::click(view, 40, yOfLine(0));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to whatever widget has the focus, not to the view by name, so the copy succeeds
    // only if the click really moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first line"));

    std::vector<std::string> shown;
    // Takes the user's place at the popup menu: it notes the first entry's caption and whether it
    // is grayed, then chooses it by returning its command ID. It captures locals by reference, so
    // it has to be removed before the test ends.
    AfxSetPopupMenuChooser([&](CMenu* m) {
        CString caption;
        m->GetMenuString(0, caption, MF_BYPOSITION);
        shown.push_back(u8(caption) + ((m->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) ? " (grayed)" : ""));
        return m->GetMenuItemID(0);
    });
    // The right click selects the line; Qt then asks the window for its menu.
    kelmot::test::click(view, 40, yOfLine(1), true);
    QWidget* w = view->GetQWidget();
    const QPoint at(40, yOfLine(1));
    // The event carries the point twice, in the widget's coordinates and in those of the screen,
    // as Qt does for a real right click.
    QContextMenuEvent ask(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &ask);
    kelmot::test::pump();
    AfxSetPopupMenuChooser(nullptr);
    // One entry means that the menu opened once; a disabled command would have " (grayed)" behind
    // its caption.
    EXPECT_EQ(shown, (std::vector<std::string>{"&Copy\tCtrl+C"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Found in \"OdxId\" of <A::L><B::S>"));
    other.DestroyWindow();
}

// A long channel scrolls: its vertical bar shows, reaches its last line, and the bar moves the
// lines shown.
TEST_F(Bar, ALongChannelHasAVerticalScrollBar) {
    for (int i = 0; i < 150; ++i) view->addLine(CString(u"line ") + CString(std::to_string(i).c_str()), kOutputInfo);
    view->selectChannel(kOutputInfo);
    view->flush();
    kelmot::test::pump(20);
    QScrollBar* vertical = nullptr;
    // Direct children alone are searched, so a scroll bar deeper inside some child widget is not
    // mistaken for the view's own.
    for (QScrollBar* b : view->GetQWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == Qt::Vertical) vertical = b;
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(vertical->isVisibleTo(view->GetQWidget()));
    // The bar counts in lines: its maximum is the highest possible top line. If 10 lines fit, the
    // maximum is 140, and 140 + 10 gives the 150 lines added.
    EXPECT_EQ(vertical->maximum() + vertical->pageStep(), 150);
    // Going to the top first gives the page step below room to move, wherever the view stood after
    // the lines were added.
    vertical->triggerAction(QAbstractSlider::SliderToMinimum);
    kelmot::test::pump();
    EXPECT_EQ(view->GetChannel(kOutputInfo)->topLine, 0);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    kelmot::test::pump();
    // How far a page goes depends on the window's height, so the test asks only that the top line
    // moved.
    EXPECT_GT(view->GetChannel(kOutputInfo)->topLine, 0);
}
