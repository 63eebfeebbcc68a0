// Find over the object model: the lines it reports, the comparison and what it searches.
#include "expertview/ElementSearch.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using kelmot::test::utf8;

namespace {

// DLC / BV with a service (a protocol SNREF, a semantic) and a job whose program code holds three
// texts with 26.
struct Model {
    OmxDiagLayerContainerPtr dlc;
    OmxBaseVariantPtr base;
    OmxDiagServicePtr service;
    OmxSingleEcuJobPtr job;
    OmxProgCodePtr code;
    OmxNotInheritedDiagCommPtr notInherited;
    // The text 26 is spread on purpose over a reference, a semantic and three texts of the program
    // code (x26.py, 26 and r26), with main as one that does not match. The tests count on these
    // exact values.
    explicit Model(const OmxKelmotDbPtr& root) {
        dlc = root->appendDiagLayerContainers();
        dlc->setShortName(u"DLC");
        base = dlc->appendBaseVariants();
        base->setShortName(u"BV");
        service = base->appendDiagComms(eOmxClass_DiagService).object();
        service->setShortName(u"Svc");
        service->setSemantic(u"SEM26");
        service->addProtocolRefsSnRef(u"UDS_26");
        job = base->appendDiagComms(eOmxClass_SingleEcuJob).object();
        job->setShortName(u"Job");
        code = job->appendProgCodes();
        code->setCodeFile(u"x26.py");
        code->setSyntax(u"26");
        code->setRevision(u"r26");
        code->setEntrypoint(u"main");
        // The parent reference gets no target. It is there to carry the excluded service, whose
        // short-name reference ABC is the second kind of reference the search has to report.
        OmxParentRefPtr parent = base->appendParentRefs(eOmxClass_ProtocolParentRef);
        notInherited = parent->appendNotInheritedDiagComms();
        notInherited->getDiagCommRef()->setSnRef(u"ABC");
    }
};

std::string path(const ODBObject* o) { return utf8(CString(o->getPath())); }

struct Search : ::testing::Test {
    // The members are initialised in the order they are declared: root needs db, and model needs
    // root. Keep that order when adding fields.
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    std::optional<Model> model{std::in_place, root};
    Model& m = *model;
    std::vector<std::string> lines;
    SearchLineSink sink = [this](const CString& line) { lines.push_back(utf8(line)); };
    // The model's pointers and the root are dropped before the database is released, so none of
    // them outlives it. That is why model is an optional: it can be emptied here, ahead of the
    // ordinary member destruction.
    ~Search() override {
        model.reset();
        root = nullptr;
        db->release();
    }
};

}  // namespace

TEST_F(Search, ReportsReferencesThenAttributesThenChildrenInOrder) {
    searchElementText(sink, ODBObjectPtr(root.object()), u"26", false, false);
    // The service comes first, its reference before its semantic, and then the code below the job.
    // The three hits in the code are folded into one line that counts them and names Revision. The
    // comparison is exact, spacing included.
    const std::vector<std::string> expected = {
        "Found in ShortNameRef referencing a Protocol: " + path(m.service.object()),
        "Found in \"Semantic\" of " + path(m.service.object()),
        "3 occurrences (e.g. )in \"Revision\" of " + path(m.code.object()),
    };
    EXPECT_EQ(lines, expected);
    // A path lists class and short name from the container downwards. The root adds no part of its
    // own.
    EXPECT_EQ(path(m.service.object()), "<DiagLayerContainer::DLC><BaseVariant::BV><DiagService::Svc>");
}

TEST_F(Search, ComparesByCaseAndWholeValue) {
    struct Case { const char16_t* text; bool matchCase, wholeWord; std::vector<std::string> found; };
    const std::string codeLine = path(m.code.object());
    const std::string refLine = "Found in ShortNameRef referencing a NotInheritedDiagComm: " +
                                path(m.notInherited.object());
    // Takes 26 out of the semantic, which is why the second case below has no line for it, and
    // puts ABC inside a longer value for the cases on part and whole.
    m.service->setSemantic(u"xABCy");
    // With abc and case ignored, both xABCy and ABC are found; with case respected, neither is.
    // ABC as a whole value leaves out xABCy and keeps the reference. 126 finds nothing, since no
    // text contains it.
    const Case cases[] = {
        // 26 is the whole of one text of the code and part of two others.
        {u"26", false, true, {"Found in \"Syntax\" of " + codeLine}},
        {u"26", false, false, {"Found in ShortNameRef referencing a Protocol: " + path(m.service.object()),
                               "3 occurrences (e.g. )in \"Revision\" of " + codeLine}},
        {u"126", false, false, {}},
        {u"abc", false, false, {"Found in \"Semantic\" of " + path(m.service.object()), refLine}},
        {u"abc", true, false, {}},
        {u"ABC", true, true, {refLine}},
        {u"MAIN", false, true, {"Found in \"Entrypoint\" of " + codeLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(CString(c.text)) + (c.matchCase ? " case" : "") + (c.wholeWord ? " whole" : ""));
        // The sink appends, so lines of the case before would otherwise count as found here.
        lines.clear();
        searchElementText(sink, ODBObjectPtr(m.dlc.object()), c.text, c.matchCase, c.wholeWord);
        EXPECT_EQ(lines, c.found);
    }
    // The other way round from the 126 case above: here 126 is the value searched and 26 the text
    // looked for. It matches as a part but not as a whole.
    const SearchTextMatcher whole(u"26", false, true);
    EXPECT_FALSE(whole.matches(CString(u"126")));
    EXPECT_TRUE(SearchTextMatcher(u"26", false, false).matches(CString(u"126")));
}

TEST_F(Search, EmptyOrMissingReferencesAndNullElementsReportNothing) {
    // Both the reference and the search text are empty. A plain substring test would call that a
    // match, so the empty reference has to be passed over.
    m.notInherited->getDiagCommRef()->setSnRef(u"");
    searchShortNameRefs(sink, ODBObjectPtr(m.notInherited.object()), m.notInherited->getDiagCommRef(), u"", false, false,
                        u"NotInheritedDiagComm");
    // Two kinds of nothing follow: a reference that does not exist, then an element that does not.
    // Neither may crash or write a line.
    searchShortNameRefs(sink, ODBObjectPtr(m.notInherited.object()), ODBReferencePtr(), u"A", false, false, u"X");
    searchElementText(sink, ODBObjectPtr(), u"26", false, false);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Search, FindWritesItsLinesToTheFindChannel) {
    CWnd frame;
    COutputView view;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(view.CreateView(&frame, 375));
    // This line must be gone from the result below, which shows that a new search empties the
    // channel first.
    view.addLine(u"an old result", kOutputFind);
    view.flush();
    // With whole value and case on, r26 equals just the revision. A single hit is written in the
    // plain form, without a count of occurrences.
    runFind(&view, u"/data/db.qyd", ODBObjectPtr(m.code.object()), u"r26", true, true);
    view.flush();
    std::vector<std::string> shown;
    for (int i = 0; i < view.getLineCount(kOutputFind); ++i) shown.push_back(utf8(view.getLineText(kOutputFind, i)));
    EXPECT_EQ(shown, (std::vector<std::string>{"/data/db.qyd", "Searching for \"r26\"",
                                                "Found in \"Revision\" of " + path(m.code.object()), "Finished."}));
    EXPECT_EQ(view.getCurrentChannel(), kOutputFind);
    // No element: the fixed lines and why nothing was searched; no text: nothing at all.
    runFind(&view, u"/data/db.qyd", ODBObjectPtr(), u"r26", false, false);
    view.flush();
    // Again four lines: the new search replaced the old ones, and the reason stands at index 2
    // where the hit was before.
    EXPECT_EQ(view.getLineCount(kOutputFind), 4);
    // rfind with position 0 looks at the start of the string alone, so this is a test for the
    // prefix and leaves the rest of the reason open.
    EXPECT_EQ(utf8(view.getLineText(kOutputFind, 2)).rfind("Nothing was searched: ", 0), 0u);
    // The count stays at 4 because an empty text does not even clear what the last search wrote.
    runFind(&view, u"/data/db.qyd", ODBObjectPtr(m.code.object()), u"", false, false);
    view.flush();
    EXPECT_EQ(view.getLineCount(kOutputFind), 4);
}

TEST(FindScope, WholeDatabaseThenContainerThenLayer) {
    // The process ID in the name keeps test runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("find_scope." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "scope.qyd").string();
    {
        ODB* db = createKelmotDb(MString(CString::FromUtf8(file).GetString()).c_str());
        OmxKelmotDbPtr root = db->getRoot();
        root->appendDiagLayerContainers()->appendBaseVariants()->setShortName(u"BV");
        db->commit(true);
        db->write();
        // The root pointer is given up before the database is released. The inner block ends the
        // writing side entirely before the file is opened again below.
        root = nullptr;
        db->release();
    }
    {
        DbManager manager(nullptr);
        ASSERT_TRUE(manager.openDatabase(CString::FromUtf8(file), false));
        OmxKelmotDbPtr root = manager.getDatabaseRoot();
        OmxDiagLayerContainerPtr dlc = root->getDiagLayerContainers(0);
        OmxBaseVariantPtr base = dlc->getBaseVariants(0);
        // The scope follows the flag first: the whole database gives the root, whatever is
        // current. Without the flag and with nothing current the result is empty.
        EXPECT_EQ(findScopeElement(&manager, true).get(), root.object());
        EXPECT_FALSE(findScopeElement(&manager, false));
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(base.object()));
        EXPECT_EQ(findScopeElement(&manager, false).get(), base.object());
        // Making the container current replaces the layer as the scope, so the search widens from
        // BV to the container around it.
        manager.setCurrentDiagLayerContainer(dlc);
        EXPECT_EQ(findScopeElement(&manager, false).get(), dlc.object());
        // Without a manager there is no database to search, so even the whole-database flag gives
        // an empty result.
        EXPECT_FALSE(findScopeElement(nullptr, true));
    }
    fs::remove_all(dir);
}
