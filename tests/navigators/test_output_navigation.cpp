// Navigation from an output line: the Expert-View frame with its admin-data branch, the ECU
// view, the frame found among the view's parents, and the document a channel belongs to.
#include <gtest/gtest.h>

#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "output_fakes.h"
#include "platform/mfc/afxdocview.h"

using namespace outtest;

namespace {

// The view gets no window here. Navigation works without one as long as a target is set, and tests
// that need a search through the parents create the window themselves.
struct Navigation : ::testing::Test {
    COutputView view;
    int propertiesShown = 0;
    void SetUp() override { dbHubServices().showElementProperties = [this] { ++propertiesShown; }; }
    void TearDown() override { dbHubServices().showElementProperties = nullptr; }
};

}  // namespace

TEST_F(Navigation, IntoTheExpertViewFrame) {
    FakeFrame frame;
    view.setActiveChildFrame(&frame);
    // One row holds the line, what the two fake navigators answer, and what must follow: the
    // result, the calls in their order, and how often the element properties opened.
    struct Case {
        const char16_t* line;
        int locationAnswer;
        bool itemFound;
        bool result;
        std::vector<std::string> calls;
        int properties;
    };
    // In the first row the path is cut out between "Error 3: " and " x". The location is asked
    // first, then the item, and the focus moves last, once the item was found.
    const Case cases[] = {
        {u"Error 3: <C::D><BaseVariant::BV><Service::S> x", 1, true, true,
         {"location <C::D><BaseVariant::BV><Service::S> edit", "item <C::D><BaseVariant::BV><Service::S>", "item focus"}, 0},
        // Nothing in the Data Navigator shows the element: the location was still its target.
        {u"Error 3: <C::D><BaseVariant::BV> x", 1, false, true,
         {"location <C::D><BaseVariant::BV> edit", "item <C::D><BaseVariant::BV>"}, 0},
        // The Category Navigator stops the navigation (its dialog was cancelled): handled.
        {u"Error 3: <C::D><BaseVariant::BV> x", 0, true, true, {"location <C::D><BaseVariant::BV> edit"}, 0},
        // Administrative data opens the element-properties window instead of the Data Navigator.
        {u"Warning 9: <C::D><BaseVariant::BV><AdminData::1><DocRevision::2> x", 1, true, true,
         {"location <C::D><BaseVariant::BV><AdminData::1><DocRevision::2> edit"}, 1},
        {u"Warning 9: <C::D><Sdg::1> x", 0, true, true, {"location <C::D><Sdg::1> edit"}, 0},
        {u"no path at all", 1, true, false, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(CString(k.line)));
        // The frame and the counter are shared by the rows, so both are reset, or calls of one row
        // would count in the next.
        frame.log.calls.clear();
        propertiesShown = 0;
        // With an answer of 0 the navigation ends after the location call, so what the item tree
        // would find no longer matters.
        frame.locations.answer = k.locationAnswer;
        frame.items.found = k.itemFound;
        EXPECT_EQ(view.navigateFromLine(k.line), k.result);
        EXPECT_EQ(frame.log.calls, k.calls);
        EXPECT_EQ(propertiesShown, k.properties);
    }
}

TEST_F(Navigation, IntoTheEcuViewOnlyForAdministrativeData) {
    FakeEcuFrame ecu;
    // The path is one the ECU view accepts further down, so the false result comes from the
    // missing target alone.
    EXPECT_FALSE(view.navigateFromLine(u"Error: <E::V><AdminData::1>"));   // no target at all
    view.setActiveEcuViewFrame(&ecu);
    // The tree's answer decides what follows a call: with true it gets the focus and the
    // properties open, with false neither happens, yet the line counts as handled. The Service row
    // shows the filter: the tree would answer true but is never asked.
    struct Case { const char16_t* line; bool treeAnswer; bool result; std::vector<std::string> calls; int properties; };
    const Case cases[] = {
        {u"Error: <EcuVariant::V><Service::S>", true, false, {}, 0},
        {u"Error: <EcuVariant::V><AdminData::1>", true, true, {"ecu <EcuVariant::V><AdminData::1>", "ecu focus"}, 1},
        {u"Error: <EcuVariant::V><Sd::1>", false, true, {"ecu <EcuVariant::V><Sd::1>"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(CString(k.line)));
        ecu.log.calls.clear();
        propertiesShown = 0;
        ecu.tree.answer = k.treeAnswer;
        EXPECT_EQ(view.navigateFromLine(k.line), k.result);
        EXPECT_EQ(ecu.log.calls, k.calls);
        EXPECT_EQ(propertiesShown, k.properties);
    }
    // The two targets exclude each other.
    FakeFrame frame;
    view.setActiveChildFrame(&frame);
    ecu.log.calls.clear();
    // The same line went to the ECU view a moment ago. It now goes to the Expert-View frame,
    // because setting that one dropped the other.
    EXPECT_TRUE(view.navigateFromLine(u"Error: <EcuVariant::V><AdminData::1>"));
    EXPECT_TRUE(ecu.log.calls.empty());
    view.setActiveEcuViewFrame(&ecu);
    EXPECT_EQ(view.getActiveChildFrame(), nullptr);
}

namespace {

// Window and navigation target in one object, so a search up the chain of parent windows can come
// upon a target.
class ExpertFrameWnd : public CWnd, public FakeFrame {};
class EcuFrameWnd : public CWnd, public FakeEcuFrame {};

}  // namespace

TEST_F(Navigation, TheFrameAmongTheParentsIsFoundAndRemembered) {
    ExpertFrameWnd expert;
    ASSERT_TRUE(expert.CreateEx(0, nullptr, u"expert", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    // A plain window between view and frame: looking at the direct parent alone would not find the
    // frame.
    CWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 300, 200), &expert, 1));
    ASSERT_TRUE(view.CreateView(&pane, 375));
    EXPECT_TRUE(view.navigateFromLine(u"Error: <C::D><BaseVariant::BV><Service::S>"));
    // No target was ever set, so this one was found by the navigation and kept. The cast selects
    // the CChildFrame part of the object, which is what the view hands out.
    EXPECT_EQ(view.getActiveChildFrame(), static_cast<CChildFrame*>(&expert));
    EXPECT_EQ(expert.log.calls.size(), 3u);

    COutputView inEcu;
    EcuFrameWnd ecu;
    ASSERT_TRUE(ecu.CreateEx(0, nullptr, u"ecu", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(inEcu.CreateView(&ecu, 375));
    EXPECT_TRUE(inEcu.navigateFromLine(u"Error: <EcuVariant::V><AdminData::1>"));
    EXPECT_EQ(ecu.log.calls, (std::vector<std::string>{"ecu <EcuVariant::V><AdminData::1>", "ecu focus"}));
    // Both views outlive their parents: inEcu is declared before ecu, and view belongs to the
    // fixture. Their windows are therefore destroyed while the parent windows still exist.
    inEcu.DestroyWindow();
    view.DestroyWindow();
}

TEST_F(Navigation, AFrameThatWentIsNeverCalledTheLineGoesToTheCurrentFrameOrNowhere) {
    const char16_t* line = u"Error 3: <C::D><BaseVariant::BV><Service::S> x";
    // The log lives outside the frames that write to it, so a call to a frame that is gone could
    // still be read at the end.
    CallLog goneLog;
    {
        FakeFrame gone(goneLog);
        view.setActiveChildFrame(&gone);
    }
    // Leaving the block destroyed the frame, and the view has forgotten it without being told by
    // the test.
    EXPECT_EQ(view.getActiveChildFrame(), nullptr);
    EXPECT_FALSE(view.navigateFromLine(line));
    {
        FakeEcuFrame gone;
        view.setActiveEcuViewFrame(&gone);
    }
    EXPECT_FALSE(view.navigateFromLine(u"Error: <EcuVariant::V><AdminData::1>"));

    // Inside a frame, the line navigates there once the remembered frame went.
    ExpertFrameWnd current;
    ASSERT_TRUE(current.CreateEx(0, nullptr, u"expert", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(view.CreateView(&current, 375));
    {
        // The view has a parent frame now, yet the frame set here takes precedence until it is
        // destroyed at the end of the block.
        FakeFrame gone(goneLog);
        view.setActiveChildFrame(&gone);
    }
    // With the remembered frame gone, the search through the parents runs again and finds the
    // current one.
    EXPECT_TRUE(view.navigateFromLine(line));
    EXPECT_EQ(view.getActiveChildFrame(), static_cast<CChildFrame*>(&current));
    EXPECT_EQ(current.log.calls.size(), 3u);
    EXPECT_TRUE(goneLog.calls.empty());
    view.DestroyWindow();
}

namespace {

// A document with just a path and a frame, the two things that the search for a channel's document
// looks at. There is no database behind it, so a commit simply succeeds.
class FakeDoc : public CKelEdiXDoc {
public:
    explicit FakeDoc(const char16_t* path, CChildFrame* frame) {
        // The documents in the test are local variables, so the framework must not delete them
        // when it closes them.
        m_bAutoDelete = FALSE;
        m_strPathName = path;
        setExpertViewFrame(frame);
    }
    bool commitDatabase() override { return true; }
    DbManager* getDbManager() const override { return nullptr; }
};

}  // namespace

TEST_F(Navigation, TheFirstLineOfTheChannelLeadsIntoItsDocument) {
    CWinApp app(u"JQV Kelmot");
    auto* expert = new CMultiDocTemplate(0, nullptr, nullptr, nullptr);
    auto* ecuTemplate = new CMultiDocTemplate(0, nullptr, nullptr, nullptr);
    app.AddDocTemplate(expert);
    app.AddDocTemplate(ecuTemplate);
    FakeFrame frameA, frameB, current;
    FakeDoc a(u"/db/a.qyd", &frameA), b(u"/db/b.qyd", &frameB), noFrame(u"/db/c.qyd", nullptr);
    // Has the same path as b but is no CKelEdiXDoc, so it has no Expert-View frame to offer and
    // must not get in the way of b.
    CDocument plain;
    plain.m_bAutoDelete = FALSE;
    plain.m_strPathName = u"/db/b.qyd";
    expert->AddDocument(&a);
    expert->AddDocument(&b);
    ecuTemplate->AddDocument(&plain);
    ecuTemplate->AddDocument(&noFrame);

    // The first line of a channel is the path of its document: this channel leads to b, and the
    // Find channel to the document without a frame.
    for (const char16_t* t : {u"/db/b.qyd", u"Error 1: <C::D><BaseVariant::BV> bad"}) view.addLine(t, kOutputConsistency);
    view.addLine(u"/db/c.qyd", kOutputFind);
    view.selectChannel(kOutputConsistency);
    view.flush();
    // A remembered frame is set on purpose, to show that the channel's document goes before it.
    view.setActiveChildFrame(&current);

    EXPECT_TRUE(view.navigateFromLine(u"Error 1: <C::D><BaseVariant::BV> bad"));
    EXPECT_EQ(view.getActiveChildFrame(), &frameB);
    // The frame is brought to the front before the location is set, and the other three calls are
    // those of an ordinary navigation.
    EXPECT_EQ(frameB.log.calls, (std::vector<std::string>{"front", "location <C::D><BaseVariant::BV> edit",
                                                          "item <C::D><BaseVariant::BV>", "item focus"}));
    EXPECT_TRUE(current.log.calls.empty());
    EXPECT_TRUE(frameA.log.calls.empty());

    // A line without a path still brings the document forward, and leads nowhere.
    frameB.log.calls.clear();
    // The call above made frameB the remembered frame, so current is set again to see the change
    // happen once more.
    view.setActiveChildFrame(&current);
    EXPECT_FALSE(view.navigateFromLine(u"Checked 12 rules"));
    EXPECT_EQ(frameB.log.calls, (std::vector<std::string>{"front"}));
    EXPECT_EQ(view.getActiveChildFrame(), &frameB);

    // An empty channel names no document, not even one without a path.
    FakeFrame untitledFrame;
    // Its path is empty, and so is the Info channel. Comparing the missing first line with the
    // paths would match this document.
    FakeDoc untitled(u"", &untitledFrame);
    expert->AddDocument(&untitled);
    view.selectChannel(kOutputInfo);
    view.setActiveChildFrame(&current);
    view.navigateFromLine(u"Error 1: <C::D>");
    EXPECT_TRUE(untitledFrame.log.calls.empty());
    EXPECT_EQ(view.getActiveChildFrame(), &current);

    // A document without an Expert-View frame changes nothing.
    current.log.calls.clear();
    view.selectChannel(kOutputFind);
    view.setActiveChildFrame(&current);
    // The channel names a document that is open but has no frame, so the line goes to the
    // remembered frame with the usual three calls.
    EXPECT_TRUE(view.navigateFromLine(u"Error 1: <C::D><BaseVariant::BV> bad"));
    EXPECT_EQ(view.getActiveChildFrame(), &current);
    EXPECT_EQ(current.log.calls.size(), 3u);
}
