// The output area: colours, splitting, channels, paths of lines, and lines from worker threads.
#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "output_fakes.h"
#include "tests/support/kelmot_test_support.h"

namespace {

using kelmot::test::u8;

// A channel without a list gives an empty vector, just like a channel with an empty list.
std::vector<std::string> texts(COutputView& v, int channel) {
    std::vector<std::string> out;
    if (COutputLineList* l = v.getChannelLines(channel))
        for (COutputLine* line : *l) out.push_back(u8(line->m_text));
    return out;
}

// Runs work on a worker thread while this thread serves what it hands over.
void runWhileServing(const std::function<void()>& work, int ms) {
    // Written by the worker as its last step and read by this thread, hence atomic. Once it is
    // true, the join below has almost nothing left to wait for.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // This thread has to keep pumping while the worker runs, because some calls of the view are
    // carried out here. Joining at once would leave both threads waiting for each other.
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < ms) kelmot::test::pump(1);
    if (!done) {
        // A worker that waits for this thread cannot be joined.
        fprintf(stderr, "the worker did not finish\n");
        std::abort();
    }
    worker.join();
}

// A view with a window, as the main frame's bar holds it.
struct Windowed : ::testing::Test {
    // Declared before the view, so that the view is destroyed first and its parent window after
    // it.
    CWnd frame;
    COutputView view;
    void SetUp() override {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(view.CreateView(&frame, 375));
    }
    // Pumps until the channel holds n lines or the time is up.
    bool waitForLines(int channel, int n, int ms = 10000) {
        // The wait ends as soon as the lines are there. The count is compared once more after the
        // loop, so running out of time gives false.
        QElapsedTimer t;
        t.start();
        while (view.getLineCount(channel) < n && t.elapsed() < ms) kelmot::test::pump(5);
        return view.getLineCount(channel) >= n;
    }
};

}  // namespace

// A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0x008000 is green. The prefix
// has to stand at the very start and in the same case: "Errors" is coloured because it begins with
// "Error", while " Error" and "error: x" stay black.
TEST(OutputLine, ColourByPrefix) {
    const struct { const char16_t* text; COLORREF colour; } cases[] = {
        {u"Error: x", 0x0000FF},   {u"Fatal Error: y", 0x0000FF}, {u"Warning: z", 0x008000},
        {u"Warn: z", 0},           {u"error: x", 0},              {u"Errors", 0x0000FF},
        {u"", 0},                  {u" Error", 0},
    };
    for (const auto& k : cases) {
        COutputLine line(k.text, 2);
        EXPECT_EQ(line.m_textColor, k.colour) << u8(CString(k.text));
        EXPECT_EQ(line.m_background, 0xFFFFFFu);
    }
}

TEST(OutputView, StoringSplitsLinesAndFollowsErrors) {
    COutputView v;
    // The text is split at its line breaks and empty pieces are dropped, so two lines are stored
    // and not four.
    v.addLine(u"a\n\nb\n", 2);
    v.flush();
    EXPECT_EQ(texts(v, 2), (std::vector<std::string>{"a", "b"}));
    // A line for the channel shown, and an error that brings its channel to the front.
    v.selectChannel(4);
    // Channel -1 means the one shown, here 4. The line stays there although the error after it
    // brings channel 1 to the front.
    v.addLine(u"shown", -1);
    v.addLine(u"Error: in the import", 1);
    v.addLine(u"to nowhere", 9);
    v.flush();
    EXPECT_EQ(texts(v, 4), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(v.getCurrentChannel(), 1);
    // For reading too, -1 is the channel shown, which is now 1 with its single error line.
    EXPECT_EQ(v.getLineCount(-1), 1);
    EXPECT_EQ(v.getChannelLines(0), nullptr);
    EXPECT_EQ(v.getChannelLines(7), nullptr);
    // The true asks for the cleared channel to be shown as well.
    v.clearChannel(2, true);
    EXPECT_EQ(v.getLineCount(2), 0);
    EXPECT_EQ(v.getCurrentChannel(), 2);
    v.clearChannel(9, true);   // beyond the last: nothing more
    EXPECT_EQ(v.getCurrentChannel(), 2);
}

TEST(OutputView, ConsistencyLinesAreKeptAndRestored) {
    COutputView v;
    v.addLine(u"Error 1: <L><S> broken", 3);
    v.addLine(u"    detail", 3);
    COutputLineList* lines = v.getChannelLines(3);
    ASSERT_TRUE(lines);
    // The view has to keep these lines apart from the channel's own list, because the channel is
    // emptied next and resetCheckFilter must still bring both back.
    v.setConsistencyLines(*lines);
    v.clearChannel(3, false);
    v.resetCheckFilter();
    v.flush();
    EXPECT_EQ(texts(v, 3), (std::vector<std::string>{"Error 1: <L><S> broken", "    detail"}));
    EXPECT_FALSE(v.isFiltered());
}

TEST(OutputView, PathOfALine) {
    // A path begins at the first bracket that does not open "<Undefined>" and runs on while one
    // step directly follows another, so the text after "<Service>" is left out. A step that is
    // never closed is returned up to the end of the line.
    const struct { const char16_t* line; const char* path; } cases[] = {
        {u"Error 12: <Layer><Service> has no request", "<Layer><Service>"},
        {u"Warning: <Undefined> then <Layer>", "<Layer>"},
        {u"no path here", ""},
        {u"ends with <A::B>", "<A::B>"},
        {u"open <A", "<A"},
    };
    for (const auto& k : cases) EXPECT_EQ(u8(COutputView::pathOfLine(k.line)), k.path);
    EXPECT_TRUE(COutputView::isAdminDataReference(u"<L><AdminData::x>"));
    EXPECT_FALSE(COutputView::isAdminDataReference(u"<L><Service::x>"));
}

TEST_F(Windowed, WorkerLinesWaitForTheFlushTimer) {
    // The join guarantees that the line was handed over. It is still not counted, because this
    // thread has not pumped since and the flush timer could not fire.
    std::thread([this] { view.addLine(u"from a worker", 1); }).join();
    EXPECT_EQ(view.getLineCount(1), 0);   // queued, not stored
    ASSERT_TRUE(waitForLines(1, 1, 2000));
    std::thread([this] {
        for (int i = 0; i < 300; ++i) view.addLine(CString(std::to_string(i).c_str()), 1);
    }).join();
    // The 300 new lines come on top of the first one, which is why number i is expected at index i
    // + 1.
    ASSERT_TRUE(waitForLines(1, 301, 2000));
    auto t = texts(view, 1);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(t[static_cast<size_t>(i) + 1], std::to_string(i));
}

TEST_F(Windowed, FourThreadsArriveCompleteAndInOrder) {
    constexpr int kThreads = 4, kLines = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                view.addLine(CString((std::to_string(t) + " " + std::to_string(i)).c_str()), 2);
        });
    // A plain join is enough here, since adding a line from a worker only queues it when the view
    // has a window and does not wait for this thread.
    for (auto& w : workers) w.join();
    ASSERT_TRUE(waitForLines(2, kThreads * kLines));
    // For each thread, the number its next line must carry. Lines of different threads may mix
    // freely: "2 17" is right if thread 2 has delivered 0 to 16 before. The thread is read from
    // one character, so there can be at most ten.
    int next[kThreads] = {};
    for (const std::string& line : texts(view, 2)) {
        const int t = line[0] - '0';
        ASSERT_EQ(std::stoi(line.substr(2)), next[t]) << line;
        ++next[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

TEST_F(Windowed, FloodWithoutDeadlockWhileTheWorkerClearsAndReads) {
    constexpr int kLines = 100000;
    int clearedCount = -1;
    // The worker's clear and read both need this thread, so it has to serve them while the worker
    // runs.
    runWhileServing([&] {
        view.clearChannel(1, true);   // carried to the user-interface thread
        for (int i = 0; i < kLines; ++i) view.addLine(u"Warning: line", 1);
        COutputLineList* l = view.getChannelLines(1);   // flushes on the user-interface thread
        clearedCount = l ? static_cast<int>(l->size()) : -1;
    }, 20000);
    // The worker's own count must already be complete: reading the list first stores all that is
    // still queued, so none of the lines may be missing.
    EXPECT_EQ(clearedCount, kLines);
    EXPECT_EQ(view.getLineCount(1), kLines);
}

// A view that has no window yet (a hidden start, a test's document) is written to by a job's
// worker: its calls run on the user-interface thread, and what is still queued appears once
// the view gets its window.
TEST(OutputView, AWindowLessViewServesAWorkerAndShowsItsQueueOnceItHasAWindow) {
    COutputView v;
    v.addLine(u"before", 1);
    int seen = -1;
    runWhileServing([&] {
        // Both this line and "before" are gone after the clear, which leaves "one" and "two" and
        // explains the expected count of two.
        v.addLine(u"dropped", 1);
        v.clearChannel(1, true);
        v.addLine(u"one", 1);
        v.addLine(u"two", 1);
        v.flush();
        v.selectChannel(kOutputFind);
        COutputLineList* l = v.getChannelLines(1);
        seen = l ? static_cast<int>(l->size()) : -1;
        v.addLine(u"queued", 2);   // no window, no flush: kept
    }, 10000);
    EXPECT_EQ(v.getLineCount(2), 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(texts(v, 1), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(v.getCurrentChannel(), kOutputFind);

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    // The line for channel 2 is still queued at this point. Nothing is added or flushed
    // afterwards, so it can only appear because the view now has a window.
    ASSERT_TRUE(v.CreateView(&frame, 375));
    QElapsedTimer t;
    t.start();
    while (v.getLineCount(2) < 1 && t.elapsed() < 2000) kelmot::test::pump(5);
    EXPECT_EQ(v.getLineCount(2), 1);
    // The tab's own line count has to agree with the number of stored lines.
    EXPECT_EQ(v.GetChannel(2)->lineCount, 1);
    // The frame was declared after the view and is destroyed first, so the view's window is closed
    // here while its parent still exists.
    v.DestroyWindow();
}

using outtest::FakeFrame;

TEST(OutputView, StepsThroughErrorsAndWarningsAndNavigates) {
    COutputView v;
    FakeFrame frame;
    // The lines get the indices 0 to 5, so the error is 1, the fatal error 3 and the warning 4.
    for (const char16_t* t : {u"path of the database", u"Error 1: <A::L><B::S> bad", u"    more",
                              u"Fatal Error: not a stop", u"Warning: <A::L> odd", u"Info"})
        v.addLine(t, 3);
    v.selectChannel(3);
    v.flush();
    EXPECT_FALSE(v.navigateFromLine(u"Error: <A::L>"));   // no frame yet
    v.setActiveChildFrame(&frame);
    const struct { bool back; int from, to; } cases[] = {
        {false, -1, 1}, {false, 1, 4}, {false, 4, -1}, {true, -1, 4}, {true, 4, 1}, {true, 1, -1},
    };
    for (const auto& k : cases) {
        v.selectLine(k.from);
        v.stepToMessage(k.back);
        EXPECT_EQ(v.getSelectedLine(), k.to) << k.from << (k.back ? " back" : "");
    }
    // The steps above navigated as well, so their calls are removed before one step is checked by
    // itself.
    frame.log.calls.clear();
    v.selectLine(1);
    v.stepToMessage(false);
    EXPECT_EQ(frame.log.calls, (std::vector<std::string>{"location <A::L> edit", "item <A::L>", "item focus"}));
    // The Category Navigator refuses: the line still counts as handled, the Data Navigator is left.
    frame.log.calls.clear();
    frame.locations.answer = 0;
    EXPECT_TRUE(v.navigateFromLine(u"Error 1: <A::L><B::S> bad"));
    EXPECT_EQ(frame.log.calls, (std::vector<std::string>{"location <A::L><B::S> edit"}));
    // An indented line has no path of its own, so there is nothing to navigate to.
    EXPECT_FALSE(v.navigateFromLine(u"    more"));
}

TEST(OutputView, DoubleClickOnAContinuationLineGoesUpToItsMessage) {
    COutputView v;
    FakeFrame frame;
    for (const char16_t* t : {u"header", u"Error 2: <A::L><B::S> bad", u"    no path", u"    none either",
                              u"Info: later <A::X>"})
        v.addLine(t, 4);
    v.selectChannel(4);
    v.flush();
    v.setActiveChildFrame(&frame);
    const std::vector<std::string> toMessage = {"location <A::L><B::S> edit", "item <A::L><B::S>", "item focus"};
    v.navigateFromClickedLine(3);
    EXPECT_EQ(frame.log.calls, toMessage);
    frame.log.calls.clear();
    // The header has no path either, but it starts a line of its own, and the next path below it
    // is that of the same error.
    v.navigateFromClickedLine(0);   // not indented: forwards
    EXPECT_EQ(frame.log.calls, toMessage);
}

TEST(OutputView, ConsistencyFilterByRuleAndReset) {
    COutputView v;
    COutputLineList saved;
    std::vector<std::unique_ptr<COutputLine>> owned;
    // The list has a header, three messages with two indented details, and two closing lines,
    // which is the mix the filter has to tell apart.
    for (const char16_t* t : {u"/db/path.qyd", u"Error R1: <A::L> first", u"    detail 1",
                              u"Warning R2: <A::L> second", u"    detail 2", u"Error R3: third",
                              u"Checked 3 rules", u"3 messages"}) {
        // The saved list holds plain pointers, so the lines are owned separately and live until
        // the test ends.
        owned.push_back(std::make_unique<COutputLine>(t, 3));
        saved.push_back(owned.back().get());
    }
    v.setConsistencyLines(saved);
    // A message stays if its rule is in the list, and its indented detail stays with it. The
    // header and the closing lines belong to no rule and drop out, which leaves three of the eight
    // lines.
    v.filterConsistencyLines({CString(u"R1"), CString(u"R3")});
    v.flush();
    EXPECT_TRUE(v.isFiltered());
    EXPECT_EQ(texts(v, 3), (std::vector<std::string>{"Error R1: <A::L> first", "    detail 1", "Error R3: third"}));
    v.resetCheckFilter();
    v.flush();
    EXPECT_FALSE(v.isFiltered());
    EXPECT_EQ(texts(v, 3).size(), 8u);
    // An empty list of rules keeps no line at all. It does not switch the filter off;
    // resetCheckFilter does that.
    v.filterConsistencyLines({});
    v.flush();
    EXPECT_TRUE(v.isFiltered());
    EXPECT_EQ(v.getLineCount(3), 0);
}

TEST_F(Windowed, AWorkerLineAppearsInItsTabAndDraws) {
    view.MoveWindow(0, 0, 300, 200, TRUE);
    view.addLine(u"plain info", 0);
    view.flush();
    std::thread([this] {
        view.addLine(u"Warning: from a worker", 2);
        view.addLine(u"Error: from a worker", 2);
    }).join();
    ASSERT_TRUE(waitForLines(2, 2, 2000));
    // The error brought the Export tab to the front; the last line is selected.
    EXPECT_EQ(view.GetCurrentTab(), kOutputExport);
    EXPECT_EQ(view.GetTabCtrl().SendMessage(TCM_GETCURSEL, 0, 0), kOutputExport);
    EXPECT_EQ(view.GetTabCount(), kOutputChannelCount);
    EXPECT_EQ(u8(view.GetTabCtrl().GetItemText(kOutputExport)), "Export");
    EXPECT_EQ(view.GetChannel(kOutputExport)->lineCount, 2);
    EXPECT_EQ(view.getSelectedLine(), 1);
    CFastViewLineData data;
    ASSERT_TRUE(view.getLineData(0, data, kOutputExport));
    EXPECT_EQ(u8(data.text), "Warning: from a worker");
    EXPECT_EQ(data.textColor, 0x008000u);
    // The two lines have the indices 0 and 1, so there is no data for index 2.
    EXPECT_FALSE(view.getLineData(2, data, kOutputExport));
    // Unselect so that the line colours show, then look at what is drawn.
    view.selectLine(-1);
    const std::string path = kelmot::test::captureWindow(&view, "output_worker_line.png");
    ASSERT_FALSE(path.empty());
    const QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    int green = 0, red = 0;
    // This loop covers the second row, where the error is drawn in red. The colour limits are wide
    // because smoothed text has few pixels of the exact colour.
    for (int y = view.GetLineHeight() + 22; y < 22 + 2 * view.GetLineHeight() + 4 && y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.green() > 100 && c.red() < 80 && c.blue() < 80) ++green;
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(red, 0);
    // The first row holds the warning, so the green pixels are looked for here.
    for (int y = 22; y < 22 + view.GetLineHeight(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.green() > 100 && c.red() < 80 && c.blue() < 80) ++green;
        }
    EXPECT_GT(green, 0);
}
