// The document's commands on the whole database and the small operations beside them: the
// command states, copy and paste by the window with the focus, the view switch, the screen's
// colour depth and the temporary paths.
#include <fstream>

#include <QWidget>

#include "appconfig/settings.h"
#include "doc_support.h"
#include "hub/DbClipboard.h"
#include "document/DocumentIoDatabases.h"
#include "document/resources/commands.h"
#include "hub/EditTargets.h"
#include "document/TemporaryPath.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxscreen.h"

using namespace doctest;
using hubtest::u8;

namespace {

// ---------------------------------------------------------------- doubles of the other windows

struct RecordingClipboard : DbClipboard {
    // Kept apart from the windows' own logs. CopyAndPasteGoByTheFocusWindow joins the two and
    // clears both after each step.
    std::vector<std::string> log;
    // The returned true tells the document that the copy worked. An element without a short name
    // is logged as "copy " with nothing after it, which the dictionary case relies on.
    bool copy(ODBObject* o, bool append) override {
        log.push_back("copy " + hubtest::name(o) + (append ? " append" : ""));
        return true;
    }
    // Target and mode flags are read from the manager at the moment of the call, so the entry
    // shows what the document had set for this paste, even if it resets the flags right
    // afterwards.
    void paste(DbManager& m) override {
        ODBObjectPtr target = m.getPasteTarget();
        log.push_back("paste into " + hubtest::name(target.get()) + (m.pasteAllMode ? " with references" : "") +
                      (m.pasteAsReference ? " as references" : ""));
    }
};

// Both a real window, so that it can hold the focus, and the interface through which the document
// drives the navigator. Queries answer with fixed values; the calls the tests care about are
// recorded.
class TestItemTree : public CTreeView, public ItemTreeOps {
public:
    std::vector<std::string> calls;
    std::vector<std::string> selectedPaths;
    // Not owned. Tests point it at a record on their stack and have to set it back to null before
    // that record goes away, because the tree lives on until TearDown.
    CItemInfo* selected = nullptr;
    int selectByPath(LPCTSTR path) override {
        selectedPaths.push_back(u8(CString(path)));
        return 0;
    }
    bool showObjectAtPath(LPCTSTR, DbObjectClass) override { return false; }
    bool hasWindow() const override { return true; }
    CItemInfo* getItemInfo(HTREEITEM) const override { return nullptr; }
    HTREEITEM getParentItem(HTREEITEM) const override { return nullptr; }
    HTREEITEM findItemForPathPrefix(const CString&) override { return nullptr; }
    void focusAndSelect(HTREEITEM) override {}
    CItemInfo* getSelectedRecord() const override { return selected; }
    // Recorded in the same list as the two refills below, so a test can check the order of the
    // calls as well as their number.
    void deleteChildItems(HTREEITEM, bool all) override { calls.push_back(all ? "delete all" : "delete children"); }
    void refillDataDictionaryNode(ODBObject* l) override { calls.push_back("dictionary " + hubtest::name(l)); }
    void refillLayerItems(ODBObject* l) override { calls.push_back("layer items " + hubtest::name(l)); }
};

class TestLocationTree : public CTreeView, public LocationTreeOps {
public:
    std::vector<std::string> selectedPaths;
    // The answer selectByPath gives. Set to false, it plays a location that cannot be selected;
    // the attempt is still recorded.
    bool finds = true;
    bool selectByPath(LPCTSTR path, bool) override {
        selectedPaths.push_back(u8(CString(path)));
        return finds;
    }
    HTREEITEM findItemByShortName(LPCTSTR, HTREEITEM) override { return nullptr; }
    CItemInfo* getItemInfo(HTREEITEM) const override { return nullptr; }
};

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    // CView leaves OnDraw pure virtual, so an empty body is needed before the templates can create
    // this view.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(TestView, CView)

class TestExpertFrame : public CMDIChildWnd, public CChildFrame {
    DECLARE_DYNCREATE(TestExpertFrame)
public:
    TestItemTree* items = nullptr;
    TestLocationTree* locations = nullptr;
    // The base class goes first because it creates the view named by the context. Both trees exist
    // before the frame registers with the document, so the document never gets a frame whose
    // getItemTree or getLocationTree is still null.
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* ctx) override {
        if (!CMDIChildWnd::OnCreateClient(cs, ctx)) return FALSE;
        items = new TestItemTree;
        locations = new TestLocationTree;
        items->Create(nullptr, u"items", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, 3001, nullptr);
        locations->Create(nullptr, u"locations", WS_CHILD | WS_VISIBLE, CRect(0, 100, 100, 200), this, 3002, nullptr);
        // A missing context or a document of another class leaves the cast null, and the frame
        // then stays unregistered instead of failing.
        if (auto* doc = dynamic_cast<CKelEdiXDoc*>(ctx ? ctx->m_pCurrentDoc : nullptr)) doc->setExpertViewFrame(this);
        return TRUE;
    }
    ItemTreeOps* getItemTree() override { return items; }
    LocationTreeOps* getLocationTree() override { return locations; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override {}
};
IMPLEMENT_DYNCREATE(TestExpertFrame, CMDIChildWnd)

class TestEcuFrame : public CMDIChildWnd, public CECUViewFrame {
    DECLARE_DYNCREATE(TestEcuFrame)
public:
    // Works like the expert frame's version but has no navigator to build: it creates the view,
    // then makes itself known to the document as the ECU view frame.
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* ctx) override {
        if (!CMDIChildWnd::OnCreateClient(cs, ctx)) return FALSE;
        if (auto* doc = dynamic_cast<CKelEdiXDoc*>(ctx ? ctx->m_pCurrentDoc : nullptr)) doc->setEcuViewFrame(this);
        return TRUE;
    }
    // No tree stands behind this frame, so document code that asks for one gets null.
    CECUViewTree* getTree() override { return nullptr; }
};
IMPLEMENT_DYNCREATE(TestEcuFrame, CMDIChildWnd)

// Windows the document tells apart by their run-time class.
class CRefEdit : public CEdit {
    DECLARE_DYNAMIC(CRefEdit)
};
// The macro stores the class name as spelled here in the run-time class. These types sit in an
// unnamed namespace, so code elsewhere cannot refer to them directly; renaming one changes the
// name it reports.
IMPLEMENT_DYNAMIC(CRefEdit, CEdit)
class CDescriptionEditDlg : public CEdit {
    DECLARE_DYNAMIC(CDescriptionEditDlg)
};
IMPLEMENT_DYNAMIC(CDescriptionEditDlg, CEdit)
class DtcRefControl : public CListCtrl {
    DECLARE_DYNAMIC(DtcRefControl)
};
IMPLEMENT_DYNAMIC(DtcRefControl, CListCtrl)
class CECUVariantPatternsControl : public CListCtrl {
    DECLARE_DYNAMIC(CECUVariantPatternsControl)
};
IMPLEMENT_DYNAMIC(CECUVariantPatternsControl, CListCtrl)

struct TestList : CListCtrl, ListEditOps {
    // Has to be set before the first edit command reaches the list, since the handlers use it
    // without a check.
    std::vector<std::string>* log = nullptr;
    void OnEditCopy() override { log->push_back("list copy"); }
    void OnEditPaste() override { log->push_back("list paste"); }
};

// Parent of the pattern control in the copy and paste test. The focus is on the child there, yet
// the calls are expected to arrive here.
struct TestPatternDialog : CWnd, VarPatternDlgOps {
    std::vector<std::string>* log = nullptr;
    void copyToClipboard() override { log->push_back("patterns copy"); }
    void pasteFromClipboard() override { log->push_back("patterns paste"); }
};

struct TestComparamTree : CTreeCtrl, ComparamTreeOps {
    CString text;
    // Not owned; null stands for no selection.
    CItemInfo* record = nullptr;
    CString getSelectedItemText() const override { return text; }
    CItemInfo* getSelectedRecord() const override { return record; }
};

// A state update as a menu item gets one.
struct StateProbe : CCmdUI {
    // Minus one means that the handler never called Enable, which differs from 0 for a command it
    // switched off.
    int enabled = -1;
    int checked = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int c) override { checked = c; }
};

// ---------------------------------------------------------------- fixture

struct Commands : DocFixture {
    RecordingClipboard clipboard;
    CMDIFrameWnd* main = nullptr;
    // Held by the fixture because the two service functions hand out plain pointers to them; they
    // have to last as long as frames can be opened.
    std::unique_ptr<CMultiDocTemplate> expertTemplate, ecuTemplate;
    CKelEdiXDoc* doc = nullptr;   // owned by its frames
    std::unique_ptr<CKelEdiXDoc> frameless;
    // These three refer into the open database, so TearDown lets go of them before closing it.
    OmxBaseVariantPtr bv;
    OmxEcuVariantPtr ev;
    OmxDiagLayerContainerPtr container;

    // The order matters: services and main window first, then the templates, then the document,
    // whose expert frame is created from a template inside the main window.
    void SetUp() override {
        DocFixture::SetUp();
        dbHubServices().clipboard = [this] { return &clipboard; };
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, u"Kelmot"));
        AfxGetApp()->m_pMainWnd = main;
        main->GetQWidget()->resize(900, 700);
        kelmot::test::showActive(main);
        // Both templates share the document and view classes and differ in the frame class, so the
        // type of the active frame tells which view is open.
        expertTemplate = std::make_unique<CMultiDocTemplate>(129, RUNTIME_CLASS(CKelEdiXDoc),
                                                             RUNTIME_CLASS(TestExpertFrame), RUNTIME_CLASS(TestView));
        ecuTemplate = std::make_unique<CMultiDocTemplate>(341, RUNTIME_CLASS(CKelEdiXDoc), RUNTIME_CLASS(TestEcuFrame),
                                                          RUNTIME_CLASS(TestView));
        dbHubServices().expertViewTemplate = [this] { return expertTemplate.get(); };
        dbHubServices().ecuViewTemplate = [this] { return ecuTemplate.get(); };
        const fs::path path = file("Engine.qyd");
        // One base variant and one ECU variant in the first container give the tests two different
        // layers. The callback does not name the container; the copy test expects it to be called
        // C.
        makeDatabase(path, [](ODB*, OmxKelmotDbPtr root) {
            OmxDiagLayerContainerPtr c = root->getDiagLayerContainers(0);
            c->appendBaseVariants()->setShortName(u"BV");
            c->appendEcuVariants()->setShortName(u"EV");
        });
        doc = new CKelEdiXDoc;
        ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
        // FALSE keeps the scratch file out of the recent file list. The path set here is what the
        // command state test later reopens the database from.
        doc->SetPathName(cs(path), FALSE);
        ASSERT_EQ(doc->openExpertViewFrame(false), 1);
        container = m().getDatabaseRoot()->getDiagLayerContainers(0);
        bv = container->getBaseVariants(0);
        ev = container->getEcuVariants(0);
    }
    // References go first, then the database, then the document with its frames, and last the main
    // window that held them. The lines after the pump put back settings that outlive a single
    // test.
    void TearDown() override {
        container = nullptr;
        bv = nullptr;
        ev = nullptr;
        // Stays null when an assertion stops SetUp before the document is made.
        if (doc) {
            doc->closeDatabase(true, false);
            // The document must not be used after this call, and neither may m(), which reaches
            // the manager through it.
            doc->OnCloseDocument();
        }
        frameless.reset();
        AfxGetApp()->m_pMainWnd = nullptr;
        main->DestroyWindow();
        kelmot::test::pump();
        // Zero takes back a depth set by a test, so that the screen's own value counts again.
        AfxSetScreenBitsPerPixel(0);
        // SwitchViewReplacesTheFrameOrAddsOne sets this to 1; left like that, later tests would
        // get a second frame where they expect a replaced one.
        AfxGetApp()->WriteProfileInt(u"Options", u"AllowMultiViews", 0);
        DocFixture::TearDown();
    }
    DbManager& m() { return *doc->getDbManager(); }
    // Null while no expert frame is registered, for example after a switch that replaced it by the
    // ECU view.
    TestExpertFrame* expertFrame() { return dynamic_cast<TestExpertFrame*>(doc->getExpertViewFrame()); }
    // Sends the update through the document's command routing, as a menu would, and so also checks
    // that a handler exists for the id. Returns 1 or 0 as the handler decided, or -1 if it left
    // the item alone.
    int state(UINT id, int* checked = nullptr) {
        StateProbe probe;
        probe.m_nID = id;
        EXPECT_TRUE(doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr));
        if (checked) *checked = probe.checked;
        return probe.enabled;
    }
    int childCount() { return main->GetMDIChildCount(); }
};

}  // namespace

// ---------------------------------------------------------------- command states

TEST_F(Commands, CommandStatesFollowTheirConditions) {
    ODBObjectPtr service(OmxDiagLayerPtr(bv.object())->appendDiagComms(14));
    service->setShortName(u"Svc");
    // Committed so that the uncommitted rename of the "pending" set-up is what makes the
    // difference for 57643.
    m().getDatabase()->commit(true);
    struct Row {
        const char* state;
        UINT id;
        int enabled;
    };
    using Setup = std::function<void()>;
    // Each set-up brings about one condition and runs just before its row is checked. Those that
    // use bv reach it through this, so they work on the object fetched after the latest reopening.
    const std::pair<const char*, Setup> states[] = {
        {"writable", [] {}},
        {"browser", [this] { doc->m_browserMode = true; }},
        {"import", [this] { doc->m_importRunning = true; }},
        {"locked", [this] { m().setEditBlocked(true); }},
        {"layer", [this] { m().setCurrentDiagLayer(OmxDiagLayerPtr(bv.object())); }},
        {"service", [this, service] { m().selectElement(service.get()); }},
        {"negative", [this] { m().selectElement(ODBObjectPtr(bv->appendGlobalNegResponses()).get()); }},
        {"dop", [this] { m().selectElement(ODBObjectPtr(bv->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()).get()); }},
        {"read-only", [this] { m().setReadOnly(); }},
        {"pending", [this] { bv->setShortName(u"BV2"); }},
    };
    // Many ids appear more than once to show which condition turns them: 32845, for instance, is 0
    // under "writable" and 1 under "service", so it needs the selected element.
    const Row rows[] = {
        {"writable", 33227, 1}, {"browser", 33227, 0}, {"import", 33227, 0},
        {"writable", 32845, 0}, {"service", 32845, 1},
        {"service", 32830, 1},  {"locked", 32830, 0}, {"writable", 32830, 0},
        {"writable", 32827, 1}, {"browser", 32827, 0}, {"import", 32777, 0},
        {"service", 32828, 1},  {"negative", 32828, 1}, {"dop", 32828, 0}, {"writable", 32828, 0},
        {"layer", 32831, 1},    {"writable", 32831, 0},
        {"writable", 32847, 1},
        {"writable", 32836, 1}, {"browser", 33577, 0},
        {"writable", 33251, 1}, {"browser", 33251, 0},
        {"layer", 33469, 1},    {"import", 33469, 0},
        {"writable", 57644, 0},
        {"writable", 57643, 0}, {"pending", 57643, 1},
        {"writable", 57602, 1}, {"import", 57602, 0},
        {"writable", 57603, 1}, {"browser", 57603, 0},
        {"writable", 33228, 0},
        {"writable", 32835, 1},
        {"writable", 33206, 0},
        {"writable", 33488, 1}, {"import", 33265, 0},
        {"browser", 33327, 1},
        {"writable", 57637, 1}, {"browser", 57637, 0}, {"read-only", 57637, 0}, {"locked", 33512, 0},
        {"writable", 32784, 1}, {"browser", 32784, 0}, {"read-only", 32784, 0}, {"locked", 32784, 0},
    };
    for (const Row& row : rows) {
        // A row finds its set-up by name. A misspelt name would match nothing and the row would
        // run as if it were "writable", whose set-up is empty.
        for (const auto& [name, setup] : states)
            if (std::string(name) == row.state) setup();
        EXPECT_EQ(state(row.id), row.enabled) << row.state << " " << row.id;
        // These flags belong to the document and the manager, so they are reset by hand before the
        // next row.
        doc->m_browserMode = false;
        doc->m_importRunning = false;
        m().setEditBlocked(false);
        m().setCurrentDiagLayer(OmxDiagLayerPtr());
        m().selectElement(nullptr);
        // Reopening ends what has no reset above, such as the read-only mode, which later rows of
        // the table rely on being gone.
        doc->closeDatabase(true, false);
        ASSERT_TRUE(doc->openDatabase(doc->GetPathName(), false));
        // The objects of the closed database are not those of the reopened one, so the reference
        // is fetched again.
        bv = m().getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0);
        service = ODBObjectPtr(OmxDiagLayerPtr(bv.object())->getDiagComms(0));
    }
}

TEST_F(Commands, TheOptionsAndTheOutputDecideTheirCommands) {
    setForceProject(0);
    EXPECT_EQ(state(33522), 0);
    setForceProject(1);
    EXPECT_EQ(state(33522), 1);
    // Still empty output, so the command is off; the line added next turns it on.
    EXPECT_EQ(state(33206), 0);
    output.addLine(u"a line", kOutputInfo);
    output.getChannelLines(kOutputImport);   // writes out what is queued
    EXPECT_EQ(state(33206), 1);
    int checked = -1;
    EXPECT_EQ(state(32838, &checked), 1);
    // Compared with the document's field rather than a fixed value, so the test holds whichever
    // way the option starts.
    EXPECT_EQ(checked, doc->m_hideInherited ? 1 : 0);
    doc->OnHideInheritedData();
    state(32838, &checked);
    EXPECT_EQ(checked, doc->m_hideInherited ? 1 : 0);
    // Properties and overview are always offered: their handler leaves the item alone.
    EXPECT_EQ(state(33211), -1);
    // As above, -1 is the probe's starting value and shows that Enable was not called.
    EXPECT_EQ(state(33252), -1);
}

TEST_F(Commands, DeleteDataFollowsTheSelectedNode) {
    // One element in the ECU variant, which becomes the current layer, and one in the base
    // variant, so the two records differ in whether their element belongs to the current layer.
    ODBObjectPtr own(OmxDiagLayerPtr(ev.object())->appendDiagComms(14));
    ODBObjectPtr inherited(OmxDiagLayerPtr(bv.object())->appendDiagComms(14));
    m().setCurrentDiagLayer(OmxDiagLayerPtr(ev.object()));
    CItemInfo record(own.get());
    expertFrame()->items->selected = &record;
    EXPECT_EQ(state(32784), 1);
    // The element is unchanged and still of the current layer; the flag on the record alone is
    // enough to switch the command off.
    record.flags |= CItemInfo::kNotDeletable;
    EXPECT_EQ(state(32784), 0);
    CItemInfo other(inherited.get());
    expertFrame()->items->selected = &other;
    EXPECT_EQ(state(32784), 0);   // of another layer, not inherited either: state 6
    other.treatAsDefined = true;
    EXPECT_EQ(state(32784), 1);
    // Both records end with this test, while the tree keeps its pointer until TearDown.
    expertFrame()->items->selected = nullptr;
}

// ---------------------------------------------------------------- copy and paste

TEST_F(Commands, CopyAndPasteGoByTheFocusWindow) {
    std::vector<std::string> log;
    TestExpertFrame* frame = expertFrame();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 200, 100, 220), frame, 4001));
    CRefEdit ref;
    ASSERT_TRUE(ref.Create(WS_CHILD | WS_VISIBLE, CRect(0, 220, 100, 240), frame, 4002));
    CDescriptionEditDlg description;
    ASSERT_TRUE(description.Create(WS_CHILD | WS_VISIBLE, CRect(0, 240, 100, 260), frame, 4003));
    TestList list;
    list.log = &log;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), frame, 4004));
    TestPatternDialog patternDialog;
    patternDialog.log = &log;
    ASSERT_TRUE(patternDialog.Create(nullptr, u"patterns", WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 100), frame, 4005));
    CECUVariantPatternsControl patterns;
    // A child of the pattern dialog, not of the frame: the document has to get from the focused
    // control to the dialog around it.
    ASSERT_TRUE(patterns.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 90, 90), &patternDialog, 4006));
    TestComparamTree comparams;
    ASSERT_TRUE(comparams.Create(WS_CHILD | WS_VISIBLE, CRect(300, 0, 400, 100), frame, 4007));
    DtcRefControl dtcRefs;
    ASSERT_TRUE(dtcRefs.Create(WS_CHILD | WS_VISIBLE, CRect(400, 0, 500, 100), frame, 4008));

    // Has no short name, so it tests the exception for the dictionary: it is copied although the
    // equally nameless pattern below is not.
    OmxDiagDataDictionarySpecPtr dictionary = bv->getOrCreateDiagDataDictionarySpec();
    OmxTablePtr table = dictionary->appendTables();
    table->setShortName(u"T");
    OmxEcuVariantPatternPtr pattern = ev->appendEcuVariantPatterns();
    OmxComparamSubsetPtr subset = m().getDatabaseRoot()->appendComparamSubsets();
    OmxComplexComparamPtr complex = subset->appendComplexComparams();
    ODBObjectPtr member(complex->appendComparams(332));
    member->setShortName(u"Member");
    m().setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));
    // Returns and clears what has happened since the last call. Window entries come first and
    // clipboard entries second, whatever their real order, so "patterns paste; paste into null"
    // proves that both happened but not which was first.
    auto take = [&] {
        std::vector<std::string> all = log;
        all.insert(all.end(), clipboard.log.begin(), clipboard.log.end());
        log.clear();
        clipboard.log.clear();
        std::string s;
        for (const auto& l : all) s += (s.empty() ? "" : "; ") + l;
        return s;
    };

    // Data Navigator: named elements and the data dictionary specification are copied.
    frame->items->SetFocus();
    // Stops here if the focus did not move, since every expectation below depends on it.
    ASSERT_EQ(CWnd::GetFocus(), frame->items);
    m().selectElement(table.object());
    // Set beforehand so that the copy can be seen to clear it.
    m().setClipboardFilled(true);
    doc->OnEditCopy();
    EXPECT_EQ(take(), "copy T");
    EXPECT_FALSE(m().isClipboardFilled());
    m().selectElement(dictionary.object());
    doc->OnEditCopy();
    EXPECT_EQ(take(), "copy ");
    // Neither named nor the dictionary, so the copy does nothing.
    m().selectElement(pattern.object());
    doc->OnEditCopy();
    EXPECT_EQ(take(), "");

    // Category Navigator: the location the navigator describes; the flag stays.
    frame->locations->SetFocus();
    // The table tests above went by the selected element; here the described object decides, first
    // the base variant and then its container.
    m().setDescriptionObjectQuietly(bv.object());
    m().setClipboardFilled(true);
    doc->OnEditCopy();
    EXPECT_EQ(take(), "copy BV");
    EXPECT_TRUE(m().isClipboardFilled());
    m().setDescriptionObjectQuietly(container.object());
    doc->OnEditCopy();
    EXPECT_EQ(take(), "copy C");
    m().setClipboardFilled(false);

    // An edit copies its text; the list its rows (and keeps the flag itself).
    edit.SetWindowText(u"text");
    edit.SetSel(0, -1);
    edit.SetFocus();
    doc->OnEditCopy();
    // The edit control handles its own text, so neither log gets an entry.
    EXPECT_EQ(take(), "");
    list.SetFocus();
    // Stays set through the list's copy and is then cleared by the copy from the pattern control,
    // so one setting serves both checks.
    m().setClipboardFilled(true);
    doc->OnEditCopy();
    EXPECT_EQ(take(), "list copy");
    EXPECT_TRUE(m().isClipboardFilled());
    patterns.SetFocus();
    doc->OnEditCopy();
    EXPECT_EQ(take(), "patterns copy");
    EXPECT_FALSE(m().isClipboardFilled());

    // A comparam tree copies the member of a complex comparam.
    CItemInfo inComplex(member.get());
    comparams.record = &inComplex;
    comparams.SetFocus();
    doc->OnEditCopy();
    EXPECT_EQ(take(), "copy Member");
    // The complex comparam itself is not a member of one, so nothing is copied.
    CItemInfo plain(complex.object());
    comparams.record = &plain;
    doc->OnEditCopy();
    EXPECT_EQ(take(), "");
    comparams.record = &inComplex;

    // Paste.
    list.SetFocus();
    doc->OnEditPaste();
    EXPECT_EQ(take(), "list paste");
    ref.SetFocus();
    doc->OnEditPaste();
    EXPECT_EQ(take(), "");
    description.SetFocus();
    doc->OnEditPaste();
    EXPECT_EQ(take(), "");
    frame->items->SetFocus();
    m().selectElement(table.object());
    doc->OnEditPaste();
    // With the focus on the Data Navigator no paste target is set, although the table is selected.
    EXPECT_EQ(take(), "paste into null");
    // A filled clipboard flag holds the paste back altogether.
    m().setClipboardFilled(true);
    doc->OnEditPaste();
    EXPECT_EQ(take(), "");
    m().setClipboardFilled(false);
    comparams.text = u"Root";
    comparams.SetFocus();
    doc->OnEditPaste();
    // From the comparam tree with "Root" selected, the selected element T becomes the target. The
    // next paste logs null again, so the target lasted for this one paste.
    EXPECT_EQ(take(), "paste into T");
    patterns.SetFocus();
    doc->OnEditPaste();
    // The dialog's paste and the general one both run.
    EXPECT_EQ(take(), "patterns paste; paste into null");

    // Paste all: nothing from text fields, references into a reference grid.
    for (CWnd* w : {static_cast<CWnd*>(&edit), static_cast<CWnd*>(&ref), static_cast<CWnd*>(&description)}) {
        w->SetFocus();
        doc->OnEditPasteAll();
        EXPECT_EQ(take(), "");
    }
    dtcRefs.SetFocus();
    doc->OnEditPasteAll();
    EXPECT_EQ(take(), "paste into null with references as references");
    // The mode is on during the paste, as the entry above shows, and off again afterwards.
    EXPECT_FALSE(m().pasteAllMode);
    frame->items->SetFocus();
    doc->OnEditPasteAll();
    // Without the "as references" part: that flag was set for the reference grid alone and did not
    // carry over.
    EXPECT_EQ(take(), "paste into null with references");

    // After a paste into the data dictionary specification, its node is filled again.
    m().selectElement(dictionary.object());
    doc->OnEditPaste();
    EXPECT_EQ(take(), "paste into null");
    // The list is never cleared in this test, so the exact match also shows that the earlier
    // pastes refilled nothing.
    EXPECT_EQ(frame->items->calls, (std::vector<std::string>{"dictionary BV", "layer items BV"}));

    // Not in browser mode.
    doc->m_browserMode = true;
    doc->OnEditPaste();
    doc->OnEditPasteAll();
    EXPECT_EQ(take(), "");
    doc->m_browserMode = false;
    // The records are declared after the tree and so are destroyed before it; the pointer is
    // dropped first.
    comparams.record = nullptr;
}

// ---------------------------------------------------------------- view switch

TEST_F(Commands, SwitchViewReplacesTheFrameOrAddsOne) {
    m().setCurrentDiagLayer(OmxDiagLayerPtr(ev.object()));
    ASSERT_EQ(childCount(), 1);
    // Several views are not allowed at this point, so the switch replaces the frame and the child
    // count stays at 1.
    doc->OnSwitchView();
    kelmot::test::pump();
    EXPECT_EQ(childCount(), 1);
    EXPECT_TRUE(dynamic_cast<CECUViewFrame*>(main->MDIGetActive()));
    EXPECT_EQ(u8(m().getEcuViewPath()), "Variants<::>EV");
    EXPECT_EQ(doc->getExpertViewFrame(), nullptr);
    doc->OnSwitchView();
    kelmot::test::pump();
    EXPECT_EQ(childCount(), 1);
    EXPECT_TRUE(dynamic_cast<CChildFrame*>(main->MDIGetActive()));
    EXPECT_EQ(doc->getEcuViewFrame(), nullptr);
    // Another layer than the stored one, so that a path written by the next switch would read BV
    // and show up.
    m().setCurrentDiagLayer(OmxDiagLayerPtr(bv.object()));

    AfxGetApp()->WriteProfileInt(u"Options", u"AllowMultiViews", 1);
    doc->OnSwitchView();
    kelmot::test::pump();
    EXPECT_EQ(childCount(), 2);
    EXPECT_EQ(u8(m().getEcuViewPath()), "Variants<::>EV");   // kept: only a replacing switch stores it
    // Remembered to check that the last switch returns to this very frame instead of opening
    // another.
    CMDIChildWnd* ecu = main->MDIGetActive();
    EXPECT_TRUE(dynamic_cast<CECUViewFrame*>(ecu));
    // Both views are open now, so switching just changes which one is active and the count stays
    // at 2.
    doc->OnSwitchView();
    kelmot::test::pump();
    EXPECT_EQ(childCount(), 2);
    EXPECT_TRUE(dynamic_cast<CChildFrame*>(main->MDIGetActive()));
    doc->OnSwitchView();
    kelmot::test::pump();
    EXPECT_EQ(childCount(), 2);
    EXPECT_EQ(main->MDIGetActive(), ecu);
}

// Undo and Redo as the Edit menu sends them: pending input is the step taken back, every view
// reloads, the mark follows whether the model is back at its saved state, and the navigators go
// to the step's element unless it is the current one or its location cannot be selected.
TEST_F(Commands, UndoAndRedoReloadAndGoToTheElementOfTheStep) {
    ODB* db = m().getDatabase();
    m().setNavigatorFrame(expertFrame());
    ODBObjectPtr service(OmxDiagLayerPtr(ev.object())->appendDiagComms(eOmxClass_DiagService));
    service->setShortName(u"S");
    // Closes the naming as a step of its own; the save that follows makes S the state in which the
    // title has no mark.
    db->commit(true);
    ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    service->setShortName(u"T");   // not committed yet
    Recorder recorder;
    recorder.setDbManager(&m());
    TestLocationTree* locations = expertFrame()->locations;
    TestItemTree* items = expertFrame()->items;
    // Offered although the rename has not been committed yet.
    EXPECT_EQ(state(ID_EDIT_UNDO), 1);
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(u8(CString(service->getShortName())), "S");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "reload"), 1) << recorder.joined();
    EXPECT_FALSE(doc->GetTitle().Right(2) == u" *");   // back at the saved state
    const std::string path = u8(CString(service->getPath()));
    ASSERT_FALSE(locations->selectedPaths.empty());
    // First entry only, as the test leaves open whether the location tree is asked again; the item
    // tree must be asked exactly once.
    EXPECT_EQ(locations->selectedPaths.front(), path);
    EXPECT_EQ(items->selectedPaths, std::vector<std::string>{path});
    // Redo of the same step while its element is the current one: no navigation.
    m().selectElement(service.get(), true);
    // Emptied so that anything found below comes from the redo.
    locations->selectedPaths.clear();
    items->selectedPaths.clear();
    EXPECT_EQ(state(ID_EDIT_REDO), 1);
    doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(u8(CString(service->getShortName())), "T");
    EXPECT_TRUE(doc->GetTitle().Right(2) == u" *");
    EXPECT_TRUE(locations->selectedPaths.empty());
    EXPECT_TRUE(items->selectedPaths.empty());
    // A location that cannot be selected: no navigation to the element either.
    m().selectElement(nullptr, true);
    locations->finds = false;
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(u8(CString(service->getShortName())), "S");
    // One attempt was made and failed, and the item tree was then not asked at all.
    EXPECT_EQ(locations->selectedPaths.size(), 1u);
    EXPECT_TRUE(items->selectedPaths.empty());
    // The recorder is local but the manager lives until TearDown, so it is taken down here.
    recorder.destroyView();
    m().setNavigatorFrame(nullptr);
}

// "Other ECU..." replaces the ECU-View frame by a new one that asks for the ECU; from the
// Expert-View it only marks the document.
TEST_F(Commands, OtherEcuReplacesTheEcuViewFrameAndAsksForTheEcu) {
    // Counts over the whole test: none after the command from the Expert-View, one in total at the
    // end.
    int requests = 0;
    dbHubServices().requestSwitchEcu = [&] { ++requests; };
    doc->OnCmdMsg(ID_SWITCH_ECU, CN_COMMAND, nullptr, nullptr);
    kelmot::test::pump();
    EXPECT_TRUE(doc->m_ecuSwitched);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(childCount(), 1);
    EXPECT_TRUE(dynamic_cast<CChildFrame*>(main->MDIGetActive()));
    doc->OnSwitchView();
    kelmot::test::pump();
    CMDIChildWnd* before = main->MDIGetActive();
    ASSERT_TRUE(dynamic_cast<CECUViewFrame*>(before));
    EXPECT_EQ(state(ID_SWITCH_ECU), 1);
    doc->OnCmdMsg(ID_SWITCH_ECU, CN_COMMAND, nullptr, nullptr);
    kelmot::test::pump();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(childCount(), 1);
    CMDIChildWnd* after = main->MDIGetActive();
    EXPECT_TRUE(dynamic_cast<CECUViewFrame*>(after));
    EXPECT_NE(after, before);
    EXPECT_EQ(dynamic_cast<CMDIChildWnd*>(doc->getEcuViewFrame()), after);
    // The function refers to the local counter, so it must not stay installed after the test.
    dbHubServices().requestSwitchEcu = nullptr;
}

// "Clean output area" empties the channel in front, and only that one.
TEST_F(Commands, CleanOutputAreaEmptiesTheChannelInFront) {
    output.addLine(u"info", kOutputInfo);
    output.addLine(u"import", kOutputImport);
    // Added lines are queued first; flushing writes them out so that the channels have something
    // to clean.
    output.flush();
    output.selectChannel(kOutputImport);
    EXPECT_EQ(state(ID_CLEAN_OUTPUT_AREA), 1);
    doc->OnCmdMsg(ID_CLEAN_OUTPUT_AREA, CN_COMMAND, nullptr, nullptr);
    output.flush();
    EXPECT_EQ(output.getLineCount(kOutputImport), 0);
    EXPECT_EQ(output.getLineCount(kOutputInfo), 1);
    // Off although the info channel still holds its line: the channel in front decides.
    EXPECT_EQ(state(ID_CLEAN_OUTPUT_AREA), 0);
}

// ---------------------------------------------------------------- small operations

TEST(ScreenColorDepth, FollowsTheScreensBitsPerPixel) {
    // Eight is the limit itself and still counts as enough; 4 falls below it.
    AfxSetScreenBitsPerPixel(8);
    EXPECT_TRUE(isScreenColorDepthAtLeast8());
    AfxSetScreenBitsPerPixel(4);
    EXPECT_FALSE(isScreenColorDepthAtLeast8());
    // Zero is not taken as a depth but drops the set value, which is why the query gives a
    // positive number again.
    AfxSetScreenBitsPerPixel(0);
    EXPECT_GT(AfxGetScreenBitsPerPixel(), 0);
}

TEST(TemporaryPath, RemovesTheFolderWithItsContentTheFileOrNothing) {
    odxtest::ScratchDir scratch;
    // Holds a file and a subfolder with another file, so removing it has to work through the whole
    // tree.
    const fs::path folder = scratch / "pdxExport_2026_01_01_00_00_00_abc";
    fs::create_directories(folder / "sub");
    // The stream is a temporary and closes at the end of the statement, so no open handle is left
    // when the folder is removed.
    std::ofstream(folder / "index.xml") << "x";
    std::ofstream(folder / "sub" / "a.odx") << "y";
    const fs::path file = scratch / "package.pdx";
    std::ofstream(file) << "z";
    // Handed to no TemporaryPath; it shows that nothing beside the given paths is touched.
    const fs::path kept = scratch / "kept.txt";
    std::ofstream(kept) << "k";

    { TemporaryPath t(cs(folder)); }
    // Removal happens in the destructor, at the closing brace of the block above, so the check has
    // to follow the block.
    EXPECT_FALSE(fs::exists(folder));
    { TemporaryPath t(cs(file)); }
    EXPECT_FALSE(fs::exists(file));
    { TemporaryPath t; }
    { TemporaryPath t(cs(scratch / "never-made")); }
    // Checked after an object without a path and one whose path never existed: both end without
    // removing the neighbouring file or the scratch folder itself.
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(scratch.path()));
}
