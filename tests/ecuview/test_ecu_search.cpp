// The ECU search: the walk over one variant, its comparison and lines, and the frame's Find
// over the shown ECU.
#include "ecu_model.h"
#include "ecuview/EcuSearch.h"
#include "ecuview/EcuViewFrame.h"
#include "expertview/FindDialog.h"
#include "expertview/resources/resource.h"
#include "hub/OutputView.h"
#include "tests/expertview/ev_fixture.h"

using namespace evtest;

namespace ecusearch {

// Fixture for the search tests: it builds the model ECU in a freshly opened document and gathers
// the lines the search hands to its sink. The model hangs on the manager's database, so it is made
// after openDocument() and dropped before the base fixture tears down.
struct EcuSearch : ExpertView {
    std::unique_ptr<ecumodel::Ecu> m;
    std::vector<std::string> lines;
    SearchLineSink sink = [this](const CString& line) { lines.push_back(u8(line)); };
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        setShowSwitchDlgAlways(0);
        m = std::make_unique<ecumodel::Ecu>(manager->getDatabaseRoot());
    }
    void TearDown() override {
        m.reset();
        ExpertView::TearDown();
    }
    // Clears the lines of the run before, so one test can search repeatedly; the result holds this
    // run alone, in the order the sink was called.
    std::vector<std::string> search(ODBObject* variant, const char16_t* text, bool matchCase, bool wholeWord) {
        lines.clear();
        searchEcuObjects(sink, variant, SearchTextMatcher(text, matchCase, wholeWord));
        return lines;
    }
    std::string path(ODBObject* o) const { return u8(CString(o->getPath())); }
};

}  // namespace ecusearch

using namespace ecusearch;

TEST_F(EcuSearch, EachMatchingElementGivesOneLineWithItsEcuPath) {
    // S_READ now matches "read" in its short name and in its Semantic, which is the case that
    // gives one counted line. The request, its parameter, the response, its parameter and the
    // table row match in one field each and give a line naming that field.
    m->read->setSemantic(u"READ-DATA");
    m->readRequest->getParams(0)->setSemantic(u"read-id");
    OmxPosResponsePtr response = m->base->appendPosResponses();
    response->setShortName(u"PR_READ");
    m->read->addPosResponseRefs(response.get());
    OmxParamPtr answer = response->appendParams(73);
    answer->setShortName(u"READ_VALUE");
    OmxTableRowPtr row = m->t22->appendTableRows();
    row->setShortName(u"ROW_READ");
    manager->getDatabase()->commit(true);
    const std::string bv = path(m->base.get());
    const std::string svc = bv + "<DiagService::S_READ>";
    struct Row {
        const char16_t* text;
        bool matchCase, wholeWord;
        std::vector<std::string> lines;
    };
    // Matching case leaves only the lower-case "read-id" for "read". Whole word finds nothing for
    // "READ", so neither the underscore in S_READ nor the hyphen in READ-DATA ends a word here,
    // while "read-data" matches the complete Semantic.
    const Row rows[] = {
        {u"read", false, false,
         {"2 occurrences (e.g. )in \"Semantic\" of " + svc,
          "Found in \"ShortName\" of " + svc + "<Request::RQ_READ>",
          "Found in \"Semantic\" of " + svc + "<Request::RQ_READ><Param::SID>",
          "Found in \"ShortName\" of " + svc + "<PosResponse::PR_READ>",
          "Found in \"ShortName\" of " + svc + "<PosResponse::PR_READ><Param::READ_VALUE>",
          "Found in \"ShortName\" of " + bv + "<Table::T_22_DETAILS><TableRow::ROW_READ>"}},
        {u"read", true, false, {"Found in \"Semantic\" of " + svc + "<Request::RQ_READ><Param::SID>"}},
        {u"read-data", false, true, {"Found in \"Semantic\" of " + svc}},
        {u"READ", false, true, {}},
        {u"ED_IN_DESC", true, true, {"Found in \"ShortName\" of " + bv + "<EnvDataDesc::EDD><EnvData::ED_IN_DESC>"}},
        {u"DTCS", true, true, {"Found in \"ShortName\" of " + bv + "<DtcDop::DTCS>"}},
        {u"ED_LAYER", true, false, {"Found in \"ShortName\" of " + bv + "<EnvData::ED_LAYER>"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(u8(CString(r.text)));
        EXPECT_EQ(search(m->base.get(), r.text, r.matchCase, r.wholeWord), r.lines);
    }
    // Not a variant: nothing.
    EXPECT_TRUE(search(m->container.get(), u"DLC", false, false).empty());
    // A null variant is accepted and gives no line.
    EXPECT_TRUE(search(nullptr, u"DLC", false, false).empty());
}

TEST_F(EcuSearch, FindOverTheWholeDatabaseSearchesTheShownEcuAndItsVariantsInOrder) {
    ecumodel::service(m->assiduous.get(), u"S_MARK");
    ecumodel::service(m->lazy.get(), u"S_MARK");
    ecumodel::service(m->stranger.get(), u"S_MARK");
    // The location is set before the frame is opened, so that the frame comes up on the ECU of
    // this base variant.
    manager->setCurrentLocation(m->base.get());
    doc->openEcuViewFrame(false);
    pump();
    auto* f = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    ASSERT_NE(f, nullptr);
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        PromptScript script;
        // The answer has to be queued before the Find command is sent, because the command brings
        // up the dialog and takes its result from here.
        script.dialog(IDD_FIND_DIALOG, [whole](CDialog& d) {
            d.SetDlgItemText(IDC_FIND_STRING, u"S_MARK");
            d.CheckDlgButton(IDC_FIND_MATCH_CASE, 1);
            d.CheckDlgButton(IDC_FIND_WHOLE_WORD, 1);
            d.CheckDlgButton(IDC_FIND_WHOLE_DATABASE, whole ? 1 : 0);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDOK;
        });
        command(f, kelmot::ev::ID_EDIT_FIND);
        COutputView* out = dbHubServices().outputView ? dbHubServices().outputView() : manager->getOutputView();
        ASSERT_NE(out, nullptr);
        out->flush();
        std::vector<std::string> got;
        for (int i = 0; i < out->getLineCount(kOutputFind); ++i) got.push_back(u8(out->getLineText(kOutputFind, i)));
        std::vector<std::string> expected = {u8(doc->GetPathName()), "Searching for \"S_MARK\""};
        // Only the search with the box ticked reaches the variants. The hit in m->lazy comes
        // before the one in m->assiduous although the services were created the other way round,
        // and the one in m->stranger is not listed.
        if (whole)
            for (ODBObject* v : {m->lazy.get(), m->assiduous.get()})
                expected.push_back("Found in \"ShortName\" of " + path(v) + "<DiagService::S_MARK>");
        expected.push_back("Finished.");
        EXPECT_EQ(got, expected);
    }
}
