// The Expert-View frame: its panes, placement and pane sizes in the profile, the start page
// after the last Expert-View, the element-properties window across databases.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cstring>

#include "app/MainFrame.h"
#include "dialogs/admin/AtomDocuDlg.h"
#include "expertview/FramePlacement.h"
#include "expertview/PaneSplits.h"
#include "ev_fixture.h"

namespace evtest {
namespace {

namespace names = kelmot::names;

CRect savedRect() {
    return CRect(getDialogPosLeft(names::ExpertViewWindow), getDialogPosTop(names::ExpertViewWindow),
                 getDialogPosRight(names::ExpertViewWindow), getDialogPosBottom(names::ExpertViewWindow));
}

CRect normalRect(CFrameWnd* f) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    f->GetWindowPlacement(&wp);
    return CRect(wp.rcNormalPosition);
}

void closeFrame(CExpertViewFrame* f) {
    ExpertView::save(f->getDocument());
    f->SendMessage(WM_CLOSE);
    pump();
}

class CPaneTree : public CTreeView {
    DECLARE_DYNCREATE(CPaneTree)
};
IMPLEMENT_DYNCREATE(CPaneTree, CTreeView)

// A split placed while its frame is hidden (a database named on the command line is laid out
// before the main window shows) keeps its first pane's width once the frame shows: the sizes
// leave the bar its width, so nothing is scaled down to make room for it.
TEST(PaneSplits, AFirstPanePlacedWhileHiddenKeepsItsWidthWhenShown) {
    // The frame and its views delete themselves when their windows go.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Panes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 400)));
    CSplitterWnd split;
    ASSERT_TRUE(split.CreateStatic(frame, 1, 2));
    ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(CPaneTree), CSize(100, 100), nullptr));
    ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(CPaneTree), CSize(100, 100), nullptr));
    CRect client;
    frame->GetClientRect(&client);
    placeSplit(split, true, [](int) { return 300; }, client.Width(), 50);
    frame->ShowWindow(SW_SHOW);
    pump();
    EXPECT_EQ(split.GetQWidget()->width(), client.Width());
    int first = 0, second = 0, min = 0;
    split.GetColumnInfo(0, first, min);
    split.GetColumnInfo(1, second, min);
    EXPECT_EQ(first, 300);
    EXPECT_EQ(first + second + split.GetSplitterBarWidth(), client.Width());
    frame->DestroyWindow();
}

TEST_F(ExpertView, TheFrameHoldsBothNavigatorsAndThePaneUnderItsRunTimeName) {
    openDocument();
    CExpertViewFrame* f = evFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetRuntimeClass()->m_lpszClassName, "CChildFrame");
    EXPECT_EQ(f->getLocationTree(), static_cast<LocationTreeOps*>(f->locationTree()));
    EXPECT_EQ(f->getItemTree(), static_cast<ItemTreeOps*>(f->itemTree()));
    EXPECT_NE(f->propertyPane(), nullptr);
    EXPECT_EQ(manager->getNavigatorFrame(), static_cast<CChildFrame*>(f));
    EXPECT_EQ(f->locationTree()->getDbManager(), manager);
    EXPECT_EQ(f->itemTree()->getDbManager(), manager);
    // Opened into: the trees take input.
    EXPECT_TRUE(f->locationTree()->IsWindowEnabled());
    EXPECT_EQ(f->getHideDLCs(), getHideDLCs() != 0);
    EXPECT_EQ(f->locationTree()->hideDLCs, f->getHideDLCs());
    // The pane-focus commands.
    command(f, kelmot::ev::ID_ACTIVATE_DATA_NAVIGATOR);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(f->itemTree()));
    command(f, kelmot::ev::ID_ACTIVATE_CATEGORY_NAVIGATOR);
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(f->locationTree()));
    EXPECT_EQ(commandState(f, kelmot::ev::ID_ACTIVATE_DATA_NAVIGATOR), -1);  // no update handler
    kelmot::test::captureWindow(f, "expertview_frame.png");
}

// Placement: what a closed frame stores and what the next one makes of it.
TEST_F(ExpertView, PlacementIsSavedOnCloseAndANewFrameOverAnotherMovesOn) {
    openDocument();
    // Nothing saved before: the defaults, and the frame at the window's default place, not
    // maximised, whole in the area.
    EXPECT_EQ(getDialogPosTop(names::ExpertViewWindow), -1);
    EXPECT_EQ(getDialogPosWidth(names::LeftSplit, 200), 200);
    CExpertViewFrame* f = evFrame();
    EXPECT_FALSE(f->IsZoomed());
    const CRect placed = normalRect(f);
    EXPECT_EQ(placed.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(outsideMdiArea(f), "");
    closeFrame(f);
    EXPECT_EQ(savedRect(), placed);
    EXPECT_EQ(getDialogFlags(names::ExpertViewWindow), 0);
    EXPECT_EQ(getDialogShowCmd(names::ExpertViewWindow), SW_SHOWNORMAL);

    // One saved placement of a frame closed in its normal state, two frames in a new session:
    // the second is moved 30 px right and down.
    variant = nullptr;
    stop();
    ASSERT_TRUE(start());
    const CRect first(10, 10, 410, 310);
    setDialogPosRect(names::ExpertViewWindow, first);
    setDialogFlags(names::ExpertViewWindow, 0);
    setDialogShowCmd(names::ExpertViewWindow, SW_SHOWNORMAL);
    CKelEdiXDoc* a = openAnother("db/b.qyd");
    ASSERT_NE(frameOf(a), nullptr);
    EXPECT_EQ(normalRect(frameOf(a)), first);
    CKelEdiXDoc* b = openAnother("db/c.qyd");
    ASSERT_NE(frameOf(b), nullptr);
    CRect moved = first;
    moved.OffsetRect(30, 30);
    EXPECT_EQ(normalRect(frameOf(b)), moved);

    // Closed maximised: Flags 2; the next frame opened beside a maximised child opens maximised.
    frameOf(b)->MDIMaximize();
    pump();
    closeFrame(frameOf(b));
    EXPECT_EQ(getDialogFlags(names::ExpertViewWindow), static_cast<int>(WPF_RESTORETOMAXIMIZED));
    frameOf(a)->MDIMaximize();
    pump();
    CKelEdiXDoc* c = openAnother("db/d.qyd");
    ASSERT_NE(frameOf(c), nullptr);
    EXPECT_TRUE(frameOf(c)->IsZoomed());
}

// A stored rectangle shows whole in the MDI area: one off it or reaching past an edge moves in
// keeping its size, one larger than the area (another screen's) takes about the area's size.
TEST_F(ExpertView, ASavedRectangleShowsWholeInTheArea) {
    ASSERT_TRUE(start());
    // The area as it is with a database open (the start page hides the bars beside it).
    CKelEdiXDoc* first = openAnother("db/r.qyd");
    ASSERT_NE(frameOf(first), nullptr);
    CRect area;
    CWnd::FromHandle(frame()->m_hWndMDIClient)->GetClientRect(&area);
    ASSERT_GT(area.Width(), 450);
    ASSERT_GT(area.Height(), 350);
    // Not maximized, so the next frames open in their stored state.
    frameOf(first)->MDIRestore();
    pump();
    const struct {
        CRect stored;
        bool keepsSize;
    } rows[] = {
        {CRect(5000, 4000, 5400, 4300), true},
        {CRect(area.right - 100, 20, area.right + 300, 320), true},
        {CRect(0, 0, 5000, 4000), false},
        {CRect(-30, 10, area.right + 40, area.bottom + 60), false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(n);
        setDialogPosRect(names::ExpertViewWindow, row.stored);
        setDialogFlags(names::ExpertViewWindow, 0);
        setDialogShowCmd(names::ExpertViewWindow, SW_SHOWNORMAL);
        CKelEdiXDoc* d = openAnother(("db/r" + std::to_string(n++) + ".qyd").c_str());
        ASSERT_NE(frameOf(d), nullptr);
        const CRect r = normalRect(frameOf(d));
        CRect inside;
        inside.IntersectRect(&r, &area);
        EXPECT_EQ(inside, r) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
        if (row.keepsSize) EXPECT_EQ(r.Size(), row.stored.Size());
        // Off the first frame by a cascade step and the area's scroll bars at most.
        else EXPECT_GT(std::min(r.Width() - area.Width(), r.Height() - area.Height()), -2 * kFrameCascadeOffset);
        closeFrame(frameOf(d));
    }
}

// A frame maximized by the author and restored keeps in the area, whose size is not the one
// the default placement was made for.
TEST_F(ExpertView, ARestoredFrameShowsWholeInTheArea) {
    openDocument();
    CExpertViewFrame* f = evFrame();
    f->MDIMaximize();
    pump(20);
    ASSERT_TRUE(f->IsZoomed());
    f->MDIRestore();
    pump(20);
    ASSERT_FALSE(f->IsZoomed());
    EXPECT_EQ(outsideMdiArea(f), "");
}

// The navigators' width comes back as it was stored; their heights as their shares of the
// column, whatever height the new frame has.
TEST_F(ExpertView, PaneSizesRoundTripAndGarbageGivesTheMinimum) {
    ASSERT_TRUE(start());
    struct Row {
        int left, location, atoms;      // stored before the frame opens
        int wantLeft;                   // stored after it closed
        double wantShare;               // of the Category Navigator in the stored heights
    } rows[] = {
        {300, 150, 180, 300, 150.0 / 330},
        {10, -7, 200, 50, 50.0 / 250},  // below the minimum: the minimum
    };
    int n = 0;
    for (const Row& row : rows) {
        setDialogPosWidth(names::LeftSplit, row.left);
        setDialogPosHeight(names::Location, row.location);
        setDialogPosHeight(names::Atoms, row.atoms);
        CKelEdiXDoc* d = openAnother(("db/p" + std::to_string(n++) + ".qyd").c_str());
        ASSERT_NE(frameOf(d), nullptr);
        closeFrame(frameOf(d));
        EXPECT_EQ(getDialogPosWidth(names::LeftSplit, 0), row.wantLeft) << row.left;
        const double location = getDialogPosHeight(names::Location, 0), atoms = getDialogPosHeight(names::Atoms, 0);
        EXPECT_NEAR(location / (location + atoms), row.wantShare, 0.02) << row.location;
    }
}

// A Data Navigator not filled yet paints the window's colour, as the empty property pane does:
// the bars between the panes still show where each one ends, away from the bars' middle too.
TEST_F(ExpertView, TheBarsBetweenThePanesShowWhereEachEnds) {
    openDocument();
    CExpertViewFrame* f = evFrame();
    ASSERT_NE(f, nullptr);
    pump(20);
    const QImage shot(QString::fromStdString(kelmot::test::captureWindow(f, "expertview_frame_bars.png")));
    ASSERT_FALSE(shot.isNull());
    CRect location, data, pane;
    f->locationTree()->GetWindowRect(&location);
    f->itemTree()->GetWindowRect(&data);
    f->propertyPane()->GetWindowRect(&pane);
    f->ScreenToClient(&location);
    f->ScreenToClient(&data);
    f->ScreenToClient(&pane);
    const int window = QApplication::palette().color(QPalette::Window).lightness();
    // The darkest pixel across a bar, a quarter along it.
    auto darkest = [&](QPoint from, QPoint step, int count) {
        int least = 255;
        for (int i = 0; i < count; ++i, from += step)
            if (shot.rect().contains(from)) least = std::min(least, shot.pixelColor(from).lightness());
        return least;
    };
    const int between = pane.left - data.right;
    ASSERT_GT(between, 0);
    EXPECT_LT(darkest({data.right, data.top + data.Height() / 4}, {1, 0}, between), window - 60)
        << "Data Navigator | property pane";
    const int below = data.top - location.bottom;
    ASSERT_GT(below, 0);
    EXPECT_LT(darkest({data.left + data.Width() / 4, location.bottom}, {0, 1}, below), window - 60)
        << "Category Navigator / Data Navigator";
}

// Sizes stored by another screen, or by hand, leave every pane of a new frame in sight: the
// property pane at least half the width, each navigator at least a tenth of the column.
TEST_F(ExpertView, StoredPaneSizesLeaveEveryPaneInSight) {
    ASSERT_TRUE(start());
    const int rows[][3] = {{5000, 5000, 50}, {5000, 50, 5000}, {900, 200, 200}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        setDialogPosWidth(names::LeftSplit, row[0]);
        setDialogPosHeight(names::Location, row[1]);
        setDialogPosHeight(names::Atoms, row[2]);
        CKelEdiXDoc* d = openAnother(("db/s" + std::to_string(n++) + ".qyd").c_str());
        CExpertViewFrame* f = frameOf(d);
        ASSERT_NE(f, nullptr);
        kelmot::test::pump(20);
        CRect client, pane, location, data;
        f->GetClientRect(&client);
        f->propertyPane()->GetWindowRect(&pane);
        f->locationTree()->GetWindowRect(&location);
        f->itemTree()->GetWindowRect(&data);
        EXPECT_GE(pane.Width(), client.Width() / 2 - 8);
        const double column = location.Height() + data.Height();
        EXPECT_GE(location.Height(), column / 10);
        EXPECT_GE(data.Height(), column / 10);
        closeFrame(f);
    }
}

TEST_F(ExpertView, AHiddenRunStoresNothing) {
    openDocument();
    app_->m_nCmdShow = SW_HIDE;
    closeFrame(evFrame());
    EXPECT_EQ(getDialogPosTop(names::ExpertViewWindow), -1);
    EXPECT_EQ(getDialogPosWidth(names::LeftSplit, -5), -5);
}

TEST_F(ExpertView, TheStartPageShowsWhenTheLastExpertViewCloses) {
    openDocument();
    CKelEdiXDoc* second = openAnother("db/b.qyd");
    CKelEdiXDoc* ecu = openAnother("db/e.qyd", 1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(ecu, nullptr);
    ASSERT_EQ(frameOf(ecu), nullptr);
    ASSERT_NE(ecu->getEcuViewFrame(), nullptr);
    ASSERT_FALSE(frame()->isStartPageVisible());
    closeFrame(frameOf(second));
    EXPECT_FALSE(frame()->isStartPageVisible());
    // A document open only in the ECU-View does not keep the start page away.
    closeFrame(evFrame());
    EXPECT_TRUE(frame()->isStartPageVisible());
    ASSERT_NE(ecu->getEcuViewFrame(), nullptr);
    frame()->hideStartPage();
    // Closing the ECU-View frame runs the same steps.
    ExpertView::save(ecu);
    dynamic_cast<CWnd*>(ecu->getEcuViewFrame())->SendMessage(WM_CLOSE);
    pump();
    EXPECT_TRUE(frame()->isStartPageVisible());
}

// The frame answers whether the page in the property pane took a navigation path: a table's page
// does, whatever rows it has; no page does not.
TEST_F(ExpertView, SelectInPropertyPageAnswersWhetherThePageTookThePath) {
    openDocument();
    OmxTablePtr table = variant->getOrCreateDiagDataDictionarySpec()->appendTables();
    table->setShortName(u"T");
    manager->getDatabase()->commit(true);
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    manager->selectElement(table.object(), true);
    pump();
    EXPECT_TRUE(evFrame()->selectInPropertyPage(u"<TableRow::NONE>"));
    manager->selectElement(nullptr, true);
    pump();
    EXPECT_FALSE(evFrame()->selectInPropertyPage(u"<TableRow::NONE>"));
}

TEST_F(ExpertView, ThePropertiesWindowFollowsTheFocusedDatabaseAndStaysPinned) {
    openDocument();
    CKelEdiXDoc* second = openAnother("db/b.qyd");
    ASSERT_NE(second, nullptr);
    for (bool pinned : {false, true}) {
        SCOPED_TRACE(pinned);
        frameOf(second)->MDIActivate();
        frameOf(second)->SendMessage(WM_SETFOCUS);
        frame()->showElementProperties();
        CAtomDocuDlg* window = frame()->elementPropertiesWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getDbManager(), second->getDbManager());
        window->setPinned(pinned);
        evFrame()->MDIActivate();
        evFrame()->SendMessage(WM_SETFOCUS);
        pump();
        CAtomDocuDlg* after = frame()->elementPropertiesWindow();
        if (!pinned) {
            EXPECT_EQ(after, nullptr);
            continue;
        }
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->m_pinned);
        EXPECT_EQ(after->getDbManager(), manager);
    }
    // The frame's output goes to the main frame's output area.
    EXPECT_EQ(manager->getOutputView(), frame()->outputBar().getView());
    EXPECT_EQ(frame()->outputBar().getView()->getActiveChildFrame(), static_cast<CChildFrame*>(evFrame()));
    // A frame that goes leaves the window without a database.
    closeFrame(evFrame());
    if (CAtomDocuDlg* window = frame()->elementPropertiesWindow()) EXPECT_EQ(window->getDbManager(), nullptr);
}

}  // namespace
}  // namespace evtest

namespace evtest {
namespace {

// F4 anywhere in the frame steps the output area to the next error or warning line.
TEST_F(ExpertView, F4StepsTheOutputAreaToTheNextMessage) {
    openDocument();
    CExpertViewFrame* f = evFrame();
    f->SendMessage(WM_SETFOCUS);
    COutputView* view = manager->getOutputView();
    ASSERT_NE(view, nullptr);
    for (const char16_t* t : {u"Error 1: first", u"    more", u"Warning 2: second"}) view->addLine(t, kOutputConsistency);
    view->selectChannel(kOutputConsistency);
    view->flush();
    view->selectLine(-1);
    f->itemTree()->SetFocus();
    command(f, kelmot::ev::ID_NEXT_ERROR_LINE);
    EXPECT_EQ(view->getSelectedLine(), 0);
    command(f, kelmot::ev::ID_NEXT_ERROR_LINE);
    EXPECT_EQ(view->getSelectedLine(), 2);
}

}  // namespace
}  // namespace evtest
