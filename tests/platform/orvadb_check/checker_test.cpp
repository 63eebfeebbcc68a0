/*
 * Runs the consistency checker from end to end: ODX text or real files are imported into a fresh
 * database, checked, and the lines the check sends are compared with the rule's head, the
 * finding's text and the element's path. The sink hangs on the database from its construction on,
 * so a test imports first, then empties the collected lines, then checks; otherwise lines from
 * earlier steps would be counted as findings. The rule configuration is shared by the whole
 * process: severities, counts and the rule folder outlive a test unless it holds the guard that
 * restores them. Later tests put their ODX together from small string helpers and expect one line
 * per case, or none. The tests on real files skip themselves when there is no test data folder.
 */
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/check/required.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/path_texts.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using namespace odxtest;

namespace {

// The consistency lines a check sends to the event sink.
struct Sink : OdbEventCallback {
    // Grows over successive checks and is never emptied here. A test clears it before each check
    // whose lines it counts.
    std::vector<std::string> lines;
    // The text is turned into UTF-8 so that tests can compare it with plain string literals.
    void message(int kind, const MString& text) override {
        // Messages of other kinds are dropped, which is what lets tests set lines.size() equal to
        // the number of findings.
        if (kind == 2) lines.push_back(orvadb::toUtf8(text));
    }
    // Meant for failure output: each line ends with a line break, and no lines give an empty
    // string.
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
    // Counts lines, not occurrences: each comparison adds 0 or 1, so a line that holds the part
    // twice still counts once.
    size_t countContaining(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

// Ties one database to one sink for the length of a test. The database gets the sink's address, so
// the sink has to outlive the release of the database.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    Sink sink;
    // Attached before anything is imported, so messages of kind 2 raised during an import land in
    // the sink as well.
    Db() { db->setEventCallback(&sink); }
    // The body of a destructor runs before the members are destroyed, so the sink still exists if
    // releasing the database raises an event.
    ~Db() { db->release(); }
    // Returns a smart pointer by value. In a call such as checkDatabase(d.root().get(), ...) that
    // temporary lives until the whole expression is done, so the raw pointer stays valid during
    // the check.
    OmxKelmotDbPtr root() const { return db->getRoot(); }
};

// Imports one XML text as a file of that name in the scratch directory and returns the importer's
// own result. What the importer reports goes to captureCallback, and tests print it through
// captured() when the import fails.
bool importText(ODB* db, const ScratchDir& dir, const std::string& name, const std::string& xml) {
    // The importer takes paths, not text, so the XML has to be on disk before the import starts.
    writeFile(dir / name, xml);
    ImportSettings s(captureCallback);
    // The same eight values are used in importPath and for the folder sets, so fixtures and real
    // files are imported under equal settings. Change them together.
    s.setImportProperties(false, false, false, true, true, false, false, false);
    // The braces make a list of one file. The importer takes several files as one set, which
    // EachFolderAsOneSet uses.
    return importODXToDatabase(db, {orvadb::fromUtf8((dir / name).string())}, nullptr, s, captureCallback, false);
}

// Picks the importer by the file's extension: ".pdx" goes to the package importer, whatever else
// to the ODX importer with the settings importText uses.
bool importPath(ODB* db, const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    // The package importer answers with a code, not a bool. Only kPdxImportFailed counts as
    // failure here; the comparison turns the rest into true.
    if (ext == ".pdx") return importPDXToDatabase(db, orvadb::fromUtf8(p.string()).c_str(), captureCallback) != kPdxImportFailed;
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, {orvadb::fromUtf8(p.string())}, nullptr, s, captureCallback, false);
}

// Restores the process-wide configuration after a test that changes it.
struct ConfigGuard {
    // Also runs when an ASSERT leaves the test early, so changed severities do not leak into the
    // next test. The folder is emptied first because setRuleSetFolder loads severities; resetting
    // after it gives the defaults the last word.
    ~ConfigGuard() {
        getCheckerConfiguration()->setRuleSetFolder({});
        getCheckerConfiguration()->resetToDefaults();
        // The customer kind is put back by its own call, since the configuration test changes it
        // through setCustomer.
        getCheckerConfiguration()->setCustomerKind(0);
    }
};

// Dereferences without a check, and findRule answers null for an unknown id such as 9999, so pass
// only ids of existing rules. The reference leads into the shared configuration: a severity set
// through it stays set for later tests unless a ConfigGuard is held.
CheckerRuleConfig& rule(uint32_t id) { return *getCheckerConfiguration()->findRule(id); }

// A layer container with one fault of each rule, and one clean layer.
const char* kFaulty = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
 <PROTOCOLS><PROTOCOL ID="PR"><SHORT-NAME>PR</SHORT-NAME>
  <COMPARAM-SPEC-REF ID-REF="NO_SPEC" DOCREF="NoSuchSpec" DOCTYPE="COMPARAM-SPEC"/></PROTOCOL></PROTOCOLS>
 <BASE-VARIANTS>
  <BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
   <DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>
    <DATA-OBJECT-PROP ID="DOP_A"><SHORT-NAME>DOP_A</SHORT-NAME>
     <COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
     <PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP>
   </DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC>
   <DIAG-COMMS>
    <DIAG-SERVICE ID="S1"><SHORT-NAME>Same</SHORT-NAME><REQUEST-REF ID-REF="NO_SUCH_REQUEST"/></DIAG-SERVICE>
    <DIAG-SERVICE ID="S2"><SHORT-NAME>Same</SHORT-NAME></DIAG-SERVICE>
    <DIAG-SERVICE ID="S1"><SHORT-NAME>Third</SHORT-NAME></DIAG-SERVICE>
   </DIAG-COMMS>
   <PARENT-REFS><PARENT-REF xsi:type="BASE-VARIANT-REF" ID-REF="BV2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/></PARENT-REFS>
  </BASE-VARIANT>
  <BASE-VARIANT ID="BV2"><SHORT-NAME>BV2</SHORT-NAME>
   <PARENT-REFS><PARENT-REF xsi:type="BASE-VARIANT-REF" ID-REF="BV" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/></PARENT-REFS>
  </BASE-VARIANT>
 </BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// The sound counterpart of kFaulty. Its references also matter by number: DOP_A is used twice, by
// the DOP-REF of P and the DOP-SNREF of Q, RQ once by the service, and the service not at all.
// UsageCountOidAndUuid expects exactly these counts, so a reference added here changes its result.
const char* kClean = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
 <BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
  <DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>
   <DATA-OBJECT-PROP ID="DOP_A"><SHORT-NAME>DOP_A</SHORT-NAME>
    <COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
    <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
    <PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP>
  </DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC>
  <DIAG-COMMS><DIAG-SERVICE ID="S1"><SHORT-NAME>Read</SHORT-NAME><REQUEST-REF ID-REF="RQ"/></DIAG-SERVICE></DIAG-COMMS>
  <REQUESTS><REQUEST ID="RQ"><SHORT-NAME>RQ</SHORT-NAME><PARAMS>
   <PARAM xsi:type="VALUE" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><SHORT-NAME>P</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF="DOP_A"/></PARAM>
   <PARAM xsi:type="VALUE" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><SHORT-NAME>Q</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><DOP-SNREF SHORT-NAME="DOP_A"/></PARAM>
  </PARAMS></REQUEST></REQUESTS>
 </BASE-VARIANT></BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// Finds a layer by its short name alone: containers in order, then each child list, then each
// child, and the first match wins. Null means no such name, which callers assert against before
// use.
ODBObject* layerNamed(ODB* db, const char* name) {
    OmxKelmotDbPtr root = db->getRoot();
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i) {
        ODBObject* c = root->getDiagLayerContainers(i).object();
        // Going through each list of the container, whatever its class, lets one function find
        // both the protocol "PR" and the base variant "BV", which stand in different lists.
        for (uint32_t l = 0; l < c->getListCount(); ++l)
            for (uint32_t j = 0; j < c->getChildCount(l); ++j)
                if (orvadb::toUtf8(c->getChild(l, j)->getShortName()) == name) return c->getChild(l, j);
    }
    // Reached only after the last container has been searched without a match.
    return nullptr;
}

}  // namespace

// Each case counts the lines that fit its head, text and path; the total is then compared with the
// sum of the cases. The first part finds a missing or doubled line, the second a line that no case
// foresees. The expected severities are the defaults, so the configuration has to be in its
// default state when this runs.
TEST(Checker, FindsEachKnownFaultAsALineOfItsRule) {
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "faulty.odx-d", kFaulty)) << captured().all();
    // Drops what the import may have sent, so that the total at the end counts lines of the check
    // only.
    d.sink.lines.clear();
    CheckerStatistics stats;
    // The answer is the worst state found: 3 stands for an error of class E2, and the same value
    // is stored at the root as its consistency state.
    EXPECT_EQ(checkDatabase(d.root().get(), false, false, &stats), 3);
    EXPECT_EQ(d.root()->getConsistencyState(), 3);

    // One line per finding: the rule's head as the consistency filter's pattern reads it, the
    // finding's text and the path of the element that carries it, the first path of the line
    // (the one the output area goes to).
    const struct { uint32_t id; const char* head; const char* text; const char* path; size_t count; } cases[] = {
        {1, "Error  101 (E2):", "Unresolved ODXLINK REQUEST-REF \"NO_SUCH_REQUEST\"", "<DiagService::Same>", 1},
        {1, "Error  101 (E2):", "Unresolved ODXLINK COMPARAM-SPEC-REF \"NoSuchSpec::NO_SPEC\"", "<Protocol::PR>", 1},
        {4, "Error  104 (E2):", "Duplicate ID in document \"BV\", ID \"S1\"", "<DiagService::Third>", 1},
        {5, "Error  105 (E2):", "Duplicate short name in list \"Same\"", "<DiagService#2::Same>", 1},
        {6, "Error  106 (E2):", "Missing required element DIAG-CODED-TYPE", "<DataObjectProp::DOP_A>", 1},
        {7, "Error  107 (E2):", "Cyclic parent reference \"BV\"", "<BaseVariant::BV>", 1},
        {7, "Error  107 (E2):", "Cyclic parent reference \"BV2\"", "<BaseVariant::BV2>", 1},
    };
    // Cuts the first path out of a line. For "text <A::x><B::y> more <C::z>" it starts at the
    // first '<', passes the '>' after x because a '<' follows at once, stops at the '>' after y,
    // and gives "<A::x><B::y>". Without a '<' the result is empty.
    auto firstPath = [](const std::string& l) {
        size_t begin = l.find('<'), end = begin;
        // Goes on from one '>' to the next only while a '<' follows directly. The size test comes
        // before the look at the next character, so a '>' that ends the line stops the loop
        // without reading past it.
        while (end != std::string::npos && (end = l.find('>', end)) != std::string::npos && end + 1 < l.size() &&
               l[end + 1] == '<')
            ++end;
        // When no closing '>' was found, end is npos and the rest of the line is taken; otherwise
        // the length includes the '>' itself.
        return begin == std::string::npos ? std::string() : l.substr(begin, end == std::string::npos ? end : end - begin + 1);
    };
    // Summed from the table's own counts, so a new row raises the expected total by itself.
    size_t expected = 0;
    for (const auto& c : cases) {
        expected += c.count;
        size_t found = 0;
        for (const auto& l : d.sink.lines) {
            const std::string path = firstPath(l);
            // rfind from position 0 tests only the line's start, so head and text must open the
            // line. The path has to end with the case's element. Its length is tested first
            // because the subtraction is unsigned: a path shorter than the element would give a
            // huge start position, and compare would throw.
            found += l.rfind(std::string(c.head) + " " + c.text, 0) == 0 && path.size() >= strlen(c.path) &&
                     path.compare(path.size() - strlen(c.path), std::string::npos, c.path) == 0;
        }
        EXPECT_EQ(found, c.count) << c.text << "\n" << d.sink.all();
    }
    // Seven cases of one line each make seven lines. An eighth line would satisfy the cases above
    // and is caught only here.
    EXPECT_EQ(d.sink.lines.size(), expected) << d.sink.all();
    // Each of the seven findings has class E2, so the error count equals the line count and no
    // warning is left.
    EXPECT_EQ(stats.errors, expected);
    EXPECT_EQ(stats.warnings, 0u);
    // The rules keep the count of the last check. Rule 1 has two unresolved links, of the service
    // and the protocol; rule 7 counts once for each of the two layers that name each other as
    // parent.
    EXPECT_EQ(rule(1).getCount(), 2u);
    EXPECT_EQ(rule(7).getCount(), 2u);
    // Rule 2 reports short name references that lead nowhere (its lines start with 102), and the
    // fixture holds no such reference.
    EXPECT_EQ(rule(2).getCount(), 0u);
}

// The opposite of the fixture test: no line, state 0, and no count left at any rule.
TEST(Checker, ACleanDatabaseIsConsistentAndSaysNothing) {
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "clean.odx-d", kClean)) << captured().all();
    d.sink.lines.clear();
    // Set to -1, unchecked, so that the 0 read afterwards can only have been written by the check.
    d.root()->setConsistencyState(-1);
    EXPECT_EQ(checkDatabase(d.root().get(), true, true), 0) << d.sink.all();
    EXPECT_EQ(d.root()->getConsistencyState(), 0);
    EXPECT_TRUE(d.sink.lines.empty()) << d.sink.all();
    // The counts live in the process-wide configuration, where an earlier test may have left, say,
    // 2 at rule 1. Zero everywhere shows that a check starts its counts anew instead of adding to
    // them.
    for (uint32_t i = 0; i < getCheckerConfiguration()->getRuleCount(); ++i)
        EXPECT_EQ(getCheckerConfiguration()->getRule(i)->getCount(), 0u);
}

// Runs the same faulty document through the layer, container and element checks and tells them
// apart by the number and kind of lines. The sink is emptied before each counted call.
TEST(Checker, ScopesOfTheCheckOperations) {
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "faulty.odx-d", kFaulty));
    // A known start value: the layer check below must leave it at -1, which only a check of the
    // whole database may replace.
    d.root()->setConsistencyState(-1);
    ODBObject* bv2 = layerNamed(d.db, "BV2");
    ODBObject* pr = layerNamed(d.db, "PR");
    // Both layers have to exist: BV2 is used below, and PR shows that layers of another list are
    // found too.
    ASSERT_TRUE(bv2 && pr);

    // A layer: only its own findings; the root's state is not touched.
    d.sink.lines.clear();
    EXPECT_EQ(checkLayer(bv2, false, false), 3);
    // BV2 holds nothing but its parent reference, so the one line is its half of the cycle with
    // BV.
    EXPECT_EQ(d.sink.lines.size(), 1u) << d.sink.all();
    EXPECT_EQ(d.root()->getConsistencyState(), -1);

    // The container: everything in it.
    d.sink.lines.clear();
    // The fixture imports as a single container, so index 0 covers the whole document and gives
    // the same seven lines as the database check.
    EXPECT_EQ(checkContainer(d.root()->getDiagLayerContainers(0).object(), false, false), 3);
    EXPECT_EQ(d.sink.lines.size(), 7u) << d.sink.all();

    // An element alone, then with what it contains; the duplicate ID is found against the
    // whole document although the first carrier lies outside the checked element.
    ODBObject* bv = layerNamed(d.db, "BV");
    d.sink.lines.clear();
    // Passed to checkObject, which writes the state it found into it; starting from -1 makes the 3
    // read below a value the call has set.
    int state = -1;
    CheckerStatistics stats;
    // The second argument false leaves out what the element contains. The duplicate short name is
    // still found, because it is a finding about a list of BV, while the unresolved REQUEST-REF
    // belongs to a service inside BV and does not appear.
    EXPECT_EQ(checkObject(bv, false, state, 0, 0, false, false, &stats), 3);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(d.sink.countContaining("Duplicate short name"), 1u) << d.sink.all();
    EXPECT_EQ(d.sink.countContaining("Unresolved ODXLINK"), 0u) << d.sink.all();
    d.sink.lines.clear();
    // Put back to -1 so that the second call starts from the same value as the first.
    state = -1;
    // With true the services are checked as well, so the repeated ID "S1" and the service's
    // unresolved request now show up.
    EXPECT_EQ(checkObject(bv, true, state, 0, 0, false, false, &stats), 3);
    EXPECT_EQ(d.sink.countContaining("Duplicate ID"), 1u) << d.sink.all();
    EXPECT_EQ(d.sink.countContaining("Unresolved ODXLINK REQUEST-REF"), 1u) << d.sink.all();

    // A null element is answered with -1, the value for unchecked, by each of the three functions,
    // instead of being treated as consistent.
    int none = -1;
    EXPECT_EQ(checkObject(nullptr, true, none, 0, 0, false, false), -1);
    EXPECT_EQ(checkLayer(nullptr, false, false), -1);
    EXPECT_EQ(checkDatabase(nullptr, false, false), -1);
}

// Follows one document through changed severities. As the lines show, 3 prints "Error" with (E2),
// 2 prints "Error" with (E1), 1 prints "Warning" without a class, and 0 gives no line. The state
// returned is that of the worst finding left.
TEST(Checker, SeveritiesDecideTheLinesAndTheState) {
    // Declared first, so it is destroyed last, after the database and the scratch directory, and
    // puts the shared severities back.
    ConfigGuard guard;
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "faulty.odx-d", kFaulty));
    DatabaseCheckConfig* config = getCheckerConfiguration();
    // Lowers each rule to its own minimum, which differs: rules 4 and 6 stop at 2, rule 1 goes
    // down to 0.
    for (uint32_t i = 0; i < config->getRuleCount(); ++i) {
        CheckerRuleConfig* r = config->getRule(i);
        r->setCurrentSeverity(r->getMinimumSeverity());
    }
    // Schema rules cannot go below "No runtime"; the others are now ignored.
    EXPECT_FALSE(rule(4).setCurrentSeverity(1));
    // The refused call changed nothing: 1 lies below the minimum of rule 4, so it stays at the 2
    // the loop gave it.
    EXPECT_EQ(rule(4).getCurrentSeverity(), 2);
    // 4 lies above the highest severity of rule 1. A refused value is not cut down to the maximum,
    // it is answered with false.
    EXPECT_FALSE(rule(1).setCurrentSeverity(4));
    // Rule 5 accepts 1, which turns its duplicate short name from an ignored finding into a
    // warning.
    EXPECT_TRUE(rule(5).setCurrentSeverity(1));
    d.sink.lines.clear();
    CheckerStatistics stats;
    // The result is 2, not 3: with rules 4 and 6 lowered to 2, the worst finding left is of class
    // E1.
    EXPECT_EQ(checkDatabase(d.root().get(), false, false, &stats), 2);
    EXPECT_EQ(d.root()->getConsistencyState(), 2);
    EXPECT_EQ(d.sink.countContaining("Error  104 (E1): Duplicate ID"), 1u) << d.sink.all();
    EXPECT_EQ(d.sink.countContaining("Error  106 (E1): Missing required"), 1u) << d.sink.all();
    // A warning carries the rule number but no class in brackets, so its head differs from that of
    // an error beyond the first word.
    EXPECT_EQ(d.sink.countContaining("Warning  105: Duplicate short name"), 1u) << d.sink.all();
    EXPECT_EQ(d.sink.countContaining("Unresolved"), 0u) << d.sink.all();
    // An ignored rule does not count its findings either: the two unresolved links are still in
    // the document, yet the count is 0.
    EXPECT_EQ(rule(1).getCount(), 0u);
    // The two errors are the duplicate ID and the missing element, the warning is the duplicate
    // short name; what rules 1 and 7 would find is ignored.
    EXPECT_EQ(stats.errors, 2u);
    EXPECT_EQ(stats.warnings, 1u);

    // Spreads three rules over the values 0 and 2, so that the reset below has severities away
    // from their default to bring back.
    rule(5).setCurrentSeverity(0);
    rule(4).setCurrentSeverity(2);
    rule(6).setCurrentSeverity(2);
    config->resetToDefaults();
    for (uint32_t i = 0; i < config->getRuleCount(); ++i)
        EXPECT_EQ(config->getRule(i)->getCurrentSeverity(), config->getRule(i)->getDefaultSeverity());
}

// First the rules' own consistency, then the path of a severity through the file: set, saved,
// reset in memory, read back from the folder. Last come the customer kind and a folder that does
// not exist. The order matters, since each step works on the folder and severities left by the one
// before.
TEST(CheckerConfig, RulesCodesAndTheRuleSetFile) {
    ConfigGuard guard;
    DatabaseCheckConfig* config = getCheckerConfiguration();
    // A lower bound, not an equality, so rules can be added without touching this test; the ids 1
    // to 7 are used by the fixture above.
    ASSERT_GE(config->getRuleCount(), 7u);
    std::set<uint32_t> ids, numbers;
    for (uint32_t i = 0; i < config->getRuleCount(); ++i) {
        const CheckerRuleConfig* r = config->getRule(i);
        // insert(...).second is false when the value is already in the set, so a repeated id fails
        // at the rule that repeats it. The numbers are tested the same way.
        EXPECT_TRUE(ids.insert(r->getId()).second);
        EXPECT_TRUE(numbers.insert(r->getNumber()).second);
        // A code packs two values: the lower 28 bits hold the number, the upper four the kind.
        // 0x20000068, for example, splits into kind 2 and number 104. A number that needs more
        // than 28 bits would run into the kind.
        EXPECT_EQ(r->getCode() & 0x0FFFFFFFu, r->getNumber());
        EXPECT_EQ(static_cast<int>(r->getCode() >> 28), r->getKind());
        // Minimum, default and maximum stand in this order, so the default is itself a value
        // within the rule's range.
        EXPECT_LE(r->getMinimumSeverity(), r->getDefaultSeverity());
        EXPECT_LE(r->getDefaultSeverity(), r->getMaximumSeverity());
    }
    // One past the last index and an unknown id are both answered with null, so a caller can test
    // the result instead of the index.
    EXPECT_EQ(config->getRule(config->getRuleCount()), nullptr);
    EXPECT_EQ(config->findRule(9999), nullptr);
    // Holds only while no folder is set, which is why a test that sets one needs the guard:
    // without a folder there is no file path, and save answers false.
    EXPECT_TRUE(config->getFilePath().empty());
    EXPECT_FALSE(config->save());

    ScratchDir dir;
    const std::filesystem::path folder = dir / "Corvane";
    // The folder has to exist before saving; the end of this test shows that save fails for a
    // missing one.
    std::filesystem::create_directories(folder);
    config->setRuleSetFolder(orvadb::fromUtf8(folder.string()));
    // Two values that differ from the default 3, so that reading them back later can be told from
    // a reset.
    rule(2).setCurrentSeverity(1);
    rule(4).setCurrentSeverity(2);
    ASSERT_TRUE(config->save());
    EXPECT_TRUE(std::filesystem::exists(orvadb::toUtf8(config->getFilePath())));
    // Resets the severities in memory only; the file keeps 1 and 2, as the second reading shows.
    config->resetToDefaults();
    EXPECT_EQ(rule(2).getCurrentSeverity(), 3);

    // Reading the folder again brings the saved severities back; a value out of range or an
    // unknown rule in the file leaves the default.
    writeFile(orvadb::toUtf8(config->getFilePath()),
              readFile(orvadb::toUtf8(config->getFilePath())) + "6 0\n9999 1\nrubbish\n");
    // Setting the folder reads its file again, also when the path is the same as before.
    config->setRuleSetFolder(orvadb::fromUtf8(folder.string()));
    EXPECT_EQ(rule(2).getCurrentSeverity(), 1);
    EXPECT_EQ(rule(4).getCurrentSeverity(), 2);
    // The added line "6 0" asks for less than the minimum of rule 6, so the default 3 stays. The
    // lines "9999 1" and "rubbish" do not keep the saved values of rules 2 and 4 from being read.
    EXPECT_EQ(rule(6).getCurrentSeverity(), 3);

    // Takes no argument: the kind follows from the rule folder set before, so the folder has to be
    // set first. The first folder gives 4, the second one 3.
    setCustomer();
    EXPECT_EQ(config->getCustomerKind(), 4);
    // This path ends with a slash, so the customer has to be recognised with a separator after the
    // folder's last name too.
    config->setRuleSetFolder(orvadb::fromUtf8((dir / "Pellow/").string()));
    EXPECT_EQ(rule(2).getCurrentSeverity(), 3);   // no file there: defaults
    setCustomer();
    EXPECT_EQ(config->getCustomerKind(), 3);

    // A folder that cannot be written keeps its old file and says so.
    config->setRuleSetFolder(orvadb::fromUtf8((dir / "missing").string()));
    EXPECT_FALSE(config->save());
}

TEST(CheckerConfig, EveryRequiredMemberNamesTheModel) {
    // The table names classes and members as strings, which the compiler cannot check against the
    // model. A misspelt or renamed entry shows up here.
    for (const orvadb::RequiredMember& r : orvadb::requiredMemberTable()) {
        const orvadb::ClassMeta* c = orvadb::classByName(r.className);
        // Has to be an ASSERT: the next line dereferences the class, so the test must end when it
        // is not found.
        ASSERT_NE(c, nullptr) << r.className;
        EXPECT_NE(c->member(r.memberName), nullptr) << r.className << "." << r.memberName;
    }
}

// Covers three helpers on the sound fixture: the count of references to an object, the reading of
// the OID attribute, and the making of UUID texts.
TEST(CheckerHelpers, UsageCountOidAndUuid) {
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "clean.odx-d", kClean));
    ODBObject* bv = layerNamed(d.db, "BV");
    ASSERT_NE(bv, nullptr);
    // These look-ups go by the ID attribute, not by the short name: the service is "S1" here
    // although its short name is "Read".
    ODBObject* dop = orvadb::findByOdxId(d.db, u"DOP_A");
    ODBObject* service = orvadb::findByOdxId(d.db, u"S1");
    ODBObject* request = orvadb::findByOdxId(d.db, u"RQ");
    ASSERT_TRUE(dop && service && request);
    EXPECT_EQ(getUsageCount(dop), 2u);       // an ODXLINK and an SNREF
    // The one use is the REQUEST-REF of the service. A service that nothing refers to counts 0,
    // and so does null.
    EXPECT_EQ(getUsageCount(request), 1u);
    EXPECT_EQ(getUsageCount(service), 0u);
    EXPECT_EQ(getUsageCount(nullptr), 0u);

    // The fixture gives the service no OID, so the text is empty at first; that the later value
    // comes from setText depends on this.
    EXPECT_TRUE(getOId(service).empty());
    // Looked up by its XML name and as an attribute, so the test does not depend on what the model
    // calls the member.
    const orvadb::MemberMeta* oid = service->getClassMeta()->memberByXml("OID", orvadb::MemberForm::Attr);
    ASSERT_NE(oid, nullptr);
    orvadb::setText(service, oid, u"oid-1");
    EXPECT_EQ(orvadb::toUtf8(getOId(service)), "oid-1");
    EXPECT_TRUE(getOId(nullptr).empty());

    // The form of a version 4 UUID: 8, 4, 4, 4 and 12 hexadecimal digits, the third group starting
    // with 4 and the fourth with 8, 9, a or b. Only lower case letters pass.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string u = orvadb::toUtf8(MakeUuidString());
        EXPECT_TRUE(std::regex_match(u, form)) << u;
        seen.insert(u);
    }
    // A set drops repeated values, so 100 entries after 100 calls mean that no text came twice.
    EXPECT_EQ(seen.size(), 100u);
}

// Every file of the test data: the check runs through, each line is a finding of a known rule
// in the form the consistency filter reads, and the state agrees with the worst finding.
TEST(CheckerTestdata, EveryRealFile) {
    const auto files = testdataFiles();
    // Without the folder the test is reported as skipped, not as failed, so it can run where the
    // real files are not at hand.
    if (files.empty()) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    // Accepts the rule numbers 100 to 119 and, after the colon, a text and a path that starts with
    // '<'. A rule numbered 120 would need a wider pattern. The class in brackets belongs to errors
    // only.
    const std::regex line("(Error  1[01][0-9] \\(E2\\)|Error  1[01][0-9] \\(E1\\)|Warning  1[01][0-9]): .+ <.+");
    for (const auto& f : files) {
        // A new database for each file keeps the findings apart and stops the IDs and links of one
        // file from being resolved in another.
        Db d;
        // Empties the captured import messages, so that a failure below prints those of this file
        // only.
        resetCapture();
        ASSERT_TRUE(importPath(d.db, f)) << f << "\n" << captured().all();
        d.sink.lines.clear();
        CheckerStatistics stats;
        const int state = checkDatabase(d.root().get(), true, true, &stats);
        // Printed for the reader of the test log; the counts themselves are not compared with
        // fixed numbers, since they depend on the files present.
        std::cout << "[checker] " << f.lexically_relative(testdataDir()).string() << ": state " << state << ", "
                  << stats.errors << " error(s), " << stats.warnings << " warning(s)\n";
        for (const auto& l : d.sink.lines) {
            std::cout << "[checker]   " << l << "\n";
            EXPECT_TRUE(std::regex_match(l, line)) << l;
        }
        // One error is enough for 3, warnings alone give 1, nothing gives 0. The state 2 of an E1
        // error does not occur in this formula, so it fits severities at which errors have class
        // E2.
        EXPECT_EQ(state, stats.errors ? 3 : stats.warnings ? 1 : 0) << f;
        // Each finding sends exactly one line, whether error or warning.
        EXPECT_EQ(stats.errors + stats.warnings, d.sink.lines.size());
    }
}

// The ODX files of one folder imported as one set: references between them resolve, so what is
// left are the faults of the set itself.
TEST(CheckerTestdata, EachFolderAsOneSet) {
    const auto files = testdataFiles();
    if (files.empty()) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    // Keyed by the parent folder, so files in different subfolders form different sets. The map is
    // ordered, which makes the sequence of the printed sets the same on each run.
    std::map<std::filesystem::path, std::vector<MString>> sets;
    for (const auto& f : files)
        if (f.extension() != ".pdx") sets[f.parent_path()].push_back(orvadb::fromUtf8(f.string()));
    // The members of one folder go to the importer in a single call, unlike in EveryRealFile,
    // where each file gets its own database.
    for (const auto& [folder, members] : sets) {
        Db d;
        resetCapture();
        ImportSettings s(captureCallback);
        s.setImportProperties(false, false, false, true, true, false, false, false);
        ASSERT_TRUE(importODXToDatabase(d.db, members, nullptr, s, captureCallback, false)) << captured().all();
        d.sink.lines.clear();
        CheckerStatistics stats;
        const int state = checkDatabase(d.root().get(), true, true, &stats);
        std::cout << "[checker] set " << folder.lexically_relative(testdataDir()).string() << " (" << members.size()
                  << " files): state " << state << ", " << stats.errors << " error(s)\n";
        for (const auto& l : d.sink.lines) std::cout << "[checker]   " << l << "\n";
        // Compares the lines with the errors alone, although lines also come from warnings: the
        // equality says that a set gives no warning.
        EXPECT_EQ(stats.errors, d.sink.lines.size());
    }
}

// The findings' path texts come from PathTexts: on every object of the fixture (siblings of one
// class and name, objects without a short name) and of the real files, asked deepest first,
// they equal getPath's.
TEST(CheckerPaths, PathTextsEqualGetPathOnEveryObject) {
    // Walks the tree from the root, then asks one PathTexts for each object's path and compares it
    // with getPath. The return value is the number of paths that hold a '#', that is, paths with a
    // numbered sibling.
    auto compare = [](ODB* db, const std::string& what) -> size_t {
        std::vector<ODBObject*> all;
        // An explicit stack instead of recursion, so the depth of the model does not use up the
        // call stack.
        std::vector<ODBObject*> stack{db->getRoot().object()};
        while (!stack.empty()) {
            ODBObject* o = stack.back();
            stack.pop_back();
            // An object is recorded before its children are even pushed, so a parent stands before
            // its descendants in the list. The reverse loop below relies on this.
            all.push_back(o);
            for (uint32_t l = 0; l < o->getListCount(); ++l)
                for (uint32_t i = 0; i < o->getChildCount(l); ++i) stack.push_back(o->getChild(l, i));
        }
        // One instance serves the whole tree, so answers given after many others are compared too,
        // not only those of a new instance.
        orvadb::PathTexts paths;
        size_t numbered = 0;
        // Runs backwards, so an object is asked for before its parent has been: the path must come
        // out right without the parent's text having been requested first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const MString expected = (*it)->getPath();
            numbered += expected.find(u'#') != MString::npos;
            EXPECT_EQ(orvadb::toUtf8(paths.of(*it)), orvadb::toUtf8(expected)) << what;
        }
        return numbered;
    };
    {
        Db d;
        ScratchDir dir;
        ASSERT_TRUE(importText(d.db, dir, "faulty.odx-d", kFaulty));
        // Makes sure that the fixture covers numbered siblings at all. If the second "Same" were
        // renamed, the comparison would still pass but would prove less.
        EXPECT_GT(compare(d.db, "fixture"), 0u);   // the second "Same" is "#2"
    }
    const auto files = testdataFiles();
    // Stands after the fixture part on purpose of order: that part has run by then, even though
    // the test is reported as skipped.
    if (files.empty()) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    for (const auto& f : files) {
        Db d;
        ASSERT_TRUE(importPath(d.db, f)) << f;
        // The returned count is not used, since a real file need not hold siblings of one class
        // and name.
        compare(d.db, f.string());
    }
}

namespace {

// A container whose base variant holds the data dictionary and the requests given.
std::string containerWith(const std::string& shortName, const std::string& dictionary, const std::string& requests = "") {
    // Only the short name varies; the container's ID is "DLC" and the layer's "BV" on each call,
    // which DuplicateIdsAreSoughtWithinOneDocument uses to get equal IDs in several files. The xsi
    // prefix is declared at the root, so fragments can write xsi:type without it. The text in
    // requests goes in unchanged behind the dictionary and may be other layer content, such as
    // POS-RESPONSES.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>)" +
           shortName + R"(</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
<DIAG-DATA-DICTIONARY-SPEC>)" + dictionary + "</DIAG-DATA-DICTIONARY-SPEC>" + requests +
           "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
}

// Takes the COMPU-SCALE elements as finished XML, one or several in a row.
std::string scales(const std::string& scalesXml) {
    return "<COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" + scalesXml + "</COMPU-SCALES></COMPU-INTERNAL-TO-PHYS>";
}

// An offset of 0 and a factor of 1, so the physical value equals the internal one: 7 stays 7. Both
// are whole numbers and raise no finding about values outside a type.
const std::string kCoefficients =
    "<COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR></COMPU-RATIONAL-COEFFS>";

// What the category requires, for a case about something else.
std::string wholeConversion(const std::string& category) {
    // One text for the value 0 is enough to make a text table complete.
    if (category == "TEXTTABLE")
        return scales("<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><COMPU-CONST><VT>Zero</VT></COMPU-CONST></COMPU-SCALE>");
    if (category == "LINEAR" || category == "SCALE-LINEAR") return scales("<COMPU-SCALE>" + kCoefficients + "</COMPU-SCALE>");
    // Empty for the remaining categories. IDENTICAL needs no scales; cases about TAB-INTP and
    // COMPUCODE hand in their own conversion.
    return "";
}

// A DATA-OBJECT-PROP of that compu method, coded type and physical type.
std::string dop(const std::string& name, const std::string& category, const std::string& coded, const std::string& bits,
                const std::string& physical, const std::string& conversion = "") {
    // ID and short name are the same text, so an ID-REF can use the name. An empty conversion is
    // replaced by the whole one of the category; a case that wants the conversion left out must
    // pass something not empty, as the COMPUCODE case does with a single space.
    return "<DATA-OBJECT-PROP ID=\"" + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME><COMPU-METHOD><CATEGORY>" + category +
           "</CATEGORY>" + (conversion.empty() ? wholeConversion(category) : conversion) + "</COMPU-METHOD><DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"" +
           coded + "\"><BIT-LENGTH>" + bits + "</BIT-LENGTH></DIAG-CODED-TYPE><PHYSICAL-TYPE BASE-DATA-TYPE=\"" + physical +
           "\"/></DATA-OBJECT-PROP>";
}

std::string dops(const std::string& inner) { return "<DATA-OBJECT-PROPS>" + inner + "</DATA-OBJECT-PROPS>"; }

// The ODX imported and checked: one line that starts with line and names element, or none when
// line is empty.
void expectOneLine(const char* what, const std::string& odx, const char* line, const char* element) {
    // Directory and database are new on each call, so no case sees the content of another.
    ScratchDir dir;
    Db d;
    // An ASSERT in a function returning void ends only this function: the table loop of the
    // calling test goes on with its next case.
    ASSERT_TRUE(importText(d.db, dir, "checked.odx-d", odx)) << what << "\n" << captured().all();
    d.sink.lines.clear();
    checkDatabase(d.root().get(), false, false);
    // An empty text marks a sound case; the element is not looked at then.
    if (!*line) {
        EXPECT_TRUE(d.sink.lines.empty()) << what << "\n" << d.sink.all();
        return;
    }
    // Returns before lines[0] is read, which would not exist when nothing was found. More than one
    // line is a failure too, so a fixture may contain one fault only.
    if (d.sink.lines.size() != 1u) {
        ADD_FAILURE() << what << ": one line due\n" << d.sink.all();
        return;
    }
    EXPECT_EQ(d.sink.lines[0].rfind(line, 0), 0u) << what << "\n" << d.sink.all();
    // The element may stand anywhere in the line, so a case can name just the last part of a long
    // path.
    EXPECT_NE(d.sink.lines[0].find(element), std::string::npos) << what << "\n" << d.sink.all();
}

}  // namespace

// Each wrongly typed element gives one line of its rule that names it; its well-typed
// neighbour (the edge of the same rule) gives none.
TEST(Checker, TypingRulesFindWhatAStrictReaderRefuses) {
    // The factor 0.5 is the only value here that is not whole, so on A_UINT32 it alone gives the
    // line.
    const std::string linear = scales(
        "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>0.5</V></COMPU-NUMERATOR>"
        "<COMPU-DENOMINATOR><V>1</V></COMPU-DENOMINATOR></COMPU-RATIONAL-COEFFS></COMPU-SCALE>");
    // The edge that must stay silent: "2.0" is written with a decimal point but is a whole number,
    // and a negative offset is accepted although the type is unsigned.
    const std::string wholeLinear = scales(
        "<COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>-40</V><V>2.0</V></COMPU-NUMERATOR>"
        "</COMPU-RATIONAL-COEFFS></COMPU-SCALE>");
    // -1 is the nearest whole number below the range of an unsigned type.
    const std::string negativeLimit = scales(
        "<COMPU-SCALE><LOWER-LIMIT>-1</LOWER-LIMIT><COMPU-CONST><VT>Off</VT></COMPU-CONST></COMPU-SCALE>");
    // Holds coefficients beside the constant, so that the scale is complete for SCALE-LINEAR and
    // the constant 0.25 is the one thing left to report.
    const std::string fractionConst = scales(
        "<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>10</UPPER-LIMIT><COMPU-CONST><V>0.25</V></COMPU-CONST>" +
        kCoefficients + "</COMPU-SCALE>");
    // Row1 has a key that is no number, Row2 one that is. With an A_UINT32 key only Row1 may be
    // named. The table refers to "DOP_Key", so the case has to define a DOP of that name.
    const std::string table = R"(<TABLES><TABLE ID="TAB"><SHORT-NAME>TAB</SHORT-NAME><KEY-DOP-REF ID-REF="DOP_Key"/>
        <TABLE-ROW ID="TR1"><SHORT-NAME>Row1</SHORT-NAME><KEY>abc</KEY></TABLE-ROW>
        <TABLE-ROW ID="TR2"><SHORT-NAME>Row2</SHORT-NAME><KEY>10</KEY></TABLE-ROW></TABLE></TABLES>)";
    // Keeps the lower limit at 0 and varies the upper one. In 8 bits 255 still fits and 300 does
    // not; in 8 signed bits 128 is already one too many.
    const auto limited = [](const std::string& upper) {
        return scales("<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>" + upper +
                      "</UPPER-LIMIT><COMPU-CONST><VT>On</VT></COMPU-CONST></COMPU-SCALE>");
    };
    // Takes the DTC elements as finished XML, while type and bit length vary: the code 65535 needs
    // 16 bits and is reported in 8.
    const auto dtcDop = [](const std::string& type, const std::string& bits, const std::string& dtcs) {
        return R"(<DTC-DOPS><DTC-DOP ID="DD"><SHORT-NAME>DD</SHORT-NAME>
            <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE=")" + type + R"("><BIT-LENGTH>)" + bits +
               R"(</BIT-LENGTH></DIAG-CODED-TYPE><PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/>
            <COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD><DTCS>)" + dtcs + "</DTCS></DTC-DOP></DTC-DOPS>";
    };
    // The ID is built from the trouble code, so two DTCs of one code made here would also share
    // their ID and give a second finding. The duplicate code case therefore writes its second DTC
    // out by hand.
    const auto dtc = [](const std::string& code, bool text) {
        return R"(<DTC ID="DTC_)" + code + R"("><SHORT-NAME>DTC_)" + code + "</SHORT-NAME><TROUBLE-CODE>" + code +
               "</TROUBLE-CODE>" + (text ? "<TEXT>Fault</TEXT>" : "") + "</DTC>";
    };
    // The type is part of the request's ID and short name, for example RQ_A_UINT32. The
    // parameter's coded type has the length given, so the value is all that can be wrong.
    const auto request = [](const std::string& type, const std::string& bits, const std::string& value) {
        return R"(<REQUEST ID="RQ_)" + type + R"("><SHORT-NAME>RQ_)" + type + R"(</SHORT-NAME><PARAMS><PARAM xsi:type="CODED-CONST">
            <SHORT-NAME>SID</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><CODED-VALUE>)" + value + R"(</CODED-VALUE>
            <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE=")" + type + R"("><BIT-LENGTH>)" + bits +
               "</BIT-LENGTH></DIAG-CODED-TYPE></PARAM></PARAMS></REQUEST>";
    };
    // A DOP of that compu method over a coded type of its own XML.
    const auto codedDop = [](const std::string& name, const std::string& category, const std::string& coded,
                             const std::string& physical) {
        // Differs from dop in taking the whole DIAG-CODED-TYPE element, which allows types other
        // than STANDARD-LENGTH-TYPE. The conversion is always the whole one of the category.
        return "<DATA-OBJECT-PROP ID=\"" + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME><COMPU-METHOD><CATEGORY>" +
               category + "</CATEGORY>" + wholeConversion(category) + "</COMPU-METHOD>" + coded + "<PHYSICAL-TYPE BASE-DATA-TYPE=\"" + physical +
               "\"/></DATA-OBJECT-PROP>";
    };
    // Termination and minimum length are present, so only the base type decides whether a line is
    // due.
    const auto minMax = [](const std::string& type) {
        return "<DIAG-CODED-TYPE xsi:type=\"MIN-MAX-LENGTH-TYPE\" BASE-DATA-TYPE=\"" + type +
               "\" TERMINATION=\"ZERO\"><MIN-LENGTH>1</MIN-LENGTH></DIAG-CODED-TYPE>";
    };
    // The mask stays 0F while the type changes: it is accepted on A_UINT32 and reported on
    // A_FLOAT32.
    const auto masked = [](const std::string& type, const std::string& bits) {
        return "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"" + type + "\"><BIT-LENGTH>" + bits +
               "</BIT-LENGTH><BIT-MASK>0F</BIT-MASK></DIAG-CODED-TYPE>";
    };
    // Each argument carries the limits of one scale, with coefficients behind them where the
    // category needs them. An overlap is reported at the later scale, which is also quoted first:
    // 0 to 10 and 5 to 20 give "5" to "20" and "0" to "10" at CompuScale::2.
    const auto twoScales = [](const std::string& first, const std::string& second) {
        return scales("<COMPU-SCALE>" + first + "<COMPU-CONST><VT>One</VT></COMPU-CONST></COMPU-SCALE><COMPU-SCALE>" + second +
                      "<COMPU-CONST><VT>Two</VT></COMPU-CONST></COMPU-SCALE>");
    };
    // A request whose TABLE-KEY parameter reads a table by that reference element.
    const auto tableKey = [](const std::string& reference) {
        // The argument is set between '<' and "/>", so it is an element name with its attribute
        // and without brackets, as in TABLE-REF ID-REF="TAB".
        return R"(<REQUESTS><REQUEST ID="RQ_TK"><SHORT-NAME>RQ_TK</SHORT-NAME><PARAMS><PARAM xsi:type="TABLE-KEY" ID="TK">
            <SHORT-NAME>TK</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><)" + reference + "/></PARAM></PARAMS></REQUEST></REQUESTS>";
    };
    // Works on its own copy of the table. The text searched for must occur in it exactly as
    // keyedTable writes it, since erase throws when find gives npos.
    const auto withoutKeyDop = [](std::string table) {
        const std::string ref = R"(<KEY-DOP-REF ID-REF="DOP_Key"/>)";
        return table.erase(table.find(ref), ref.size());
    };
    // The rows take their KEY element whole, which lets a case pass an empty one. Whether a
    // TABLE-KEY reads this table decides between a warning and an error for the same duplicate.
    const auto keyedTable = [](const std::string& first, const std::string& second) {
        return R"(<TABLES><TABLE ID="TAB"><SHORT-NAME>TAB</SHORT-NAME><KEY-DOP-REF ID-REF="DOP_Key"/>
            <TABLE-ROW ID="TR1"><SHORT-NAME>Row1</SHORT-NAME>)" + first + R"(</TABLE-ROW>
            <TABLE-ROW ID="TR2"><SHORT-NAME>Row2</SHORT-NAME>)" + second + "</TABLE-ROW></TABLE></TABLES>";
    };
    // Each fault stands beside a neighbour just inside the rule, and each case must give one line
    // at most. In the dead scale, 300 and 256 both exceed the 255 of 8 bits, yet one line is due,
    // for LOWER-LIMIT.
    const struct {
        const char* what;
        std::string dictionary, requests;
        const char* line;   // the line's start, empty when none is due
        // A part of the path that the line has to contain; without meaning where no line is due.
        const char* element;
    } cases[] = {
        {"MIN-MAX-LENGTH-TYPE of A_UINT32", dops(codedDop("DOP_M", "TEXTTABLE", minMax("A_UINT32"), "A_UNICODE2STRING")), "",
         "Error  115 (E2): Type not allowed A_UINT32 in BASE-DATA-TYPE of MIN-MAX-LENGTH-TYPE (A_ASCIISTRING, A_UTF8STRING, "
         "A_UNICODE2STRING or A_BYTEFIELD)",
         "<DataObjectProp::DOP_M><MinMaxLengthType::1>"},
        {"MIN-MAX-LENGTH-TYPE of A_ASCIISTRING", dops(codedDop("DOP_M", "TEXTTABLE", minMax("A_ASCIISTRING"), "A_UNICODE2STRING")),
         "", "", ""},
        {"LEADING-LENGTH-INFO-TYPE of A_UINT32",
         dops(codedDop("DOP_L", "IDENTICAL",
                       "<DIAG-CODED-TYPE xsi:type=\"LEADING-LENGTH-INFO-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>8"
                       "</BIT-LENGTH></DIAG-CODED-TYPE>",
                       "A_UINT32")),
         "",
         "Error  115 (E2): Type not allowed A_UINT32 in BASE-DATA-TYPE of LEADING-LENGTH-INFO-TYPE (A_ASCIISTRING, "
         "A_UTF8STRING, A_UNICODE2STRING or A_BYTEFIELD)",
         "<DataObjectProp::DOP_L><LeadingLengthInfoType::1>"},
        {"LINEAR of a string physical type", dops(dop("DOP_S", "LINEAR", "A_UINT32", "8", "A_UNICODE2STRING")), "",
         "Error  115 (E2): Type not allowed A_UNICODE2STRING in BASE-DATA-TYPE of PHYSICAL-TYPE for LINEAR (A_UINT32, A_INT32, "
         "A_FLOAT32 or A_FLOAT64)",
         "<DataObjectProp::DOP_S>"},
        {"SCALE-LINEAR of a byte field", dops(dop("DOP_S", "SCALE-LINEAR", "A_BYTEFIELD", "8", "A_UINT32")), "",
         "Error  115 (E2): Type not allowed A_BYTEFIELD in BASE-DATA-TYPE of DIAG-CODED-TYPE for SCALE-LINEAR", "<DataObjectProp::DOP_S>"},
        {"a BIT-MASK of A_FLOAT32", dops(codedDop("DOP_F", "IDENTICAL", masked("A_FLOAT32", "32"), "A_FLOAT32")), "",
         "Error  115 (E2): Type not allowed A_FLOAT32 in BASE-DATA-TYPE of STANDARD-LENGTH-TYPE with BIT-MASK (A_UINT32, "
         "A_INT32 or A_BYTEFIELD)",
         "<StandardLengthType::1>"},
        {"a BIT-MASK of A_UINT32", dops(codedDop("DOP_F", "IDENTICAL", masked("A_UINT32", "8"), "A_UINT32")), "", "", ""},
        {"two scales that share 5 to 10",
         dops(dop("DOP_O", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING",
                  twoScales("<LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>10</UPPER-LIMIT>",
                            "<LOWER-LIMIT>5</LOWER-LIMIT><UPPER-LIMIT>20</UPPER-LIMIT>"))),
         "", "Warning  116: Overlapping COMPU-SCALEs \"5\" to \"20\" and \"0\" to \"10\"", "<CompuScale::2>"},
        {"two scales that share the closed limit 10",
         dops(dop("DOP_O", "SCALE-LINEAR", "A_UINT32", "8", "A_UINT32",
                  twoScales("<LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>10</UPPER-LIMIT>" + kCoefficients,
                            "<LOWER-LIMIT>10</LOWER-LIMIT><UPPER-LIMIT>20</UPPER-LIMIT>" + kCoefficients))),
         "", "Warning  116: Overlapping COMPU-SCALEs \"10\" to \"20\" and \"0\" to \"10\"", "<CompuScale::2>"},
        {"two scales that meet at 10, open on one side",
         dops(dop("DOP_O", "SCALE-LINEAR", "A_UINT32", "8", "A_UINT32",
                  twoScales("<LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT INTERVAL-TYPE=\"OPEN\">10</UPPER-LIMIT>" + kCoefficients,
                            "<LOWER-LIMIT>10</LOWER-LIMIT><UPPER-LIMIT>20</UPPER-LIMIT>" + kCoefficients))),
         "", "", ""},
        {"two texts of one value each", dops(dop("DOP_O", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING",
                                                 twoScales("<LOWER-LIMIT>1</LOWER-LIMIT>", "<LOWER-LIMIT>2</LOWER-LIMIT>"))),
         "", "", ""},
        {"two texts of the value 1", dops(dop("DOP_O", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING",
                                              twoScales("<LOWER-LIMIT>1</LOWER-LIMIT>", "<LOWER-LIMIT>1</LOWER-LIMIT>"))),
         "", "Warning  116: Overlapping COMPU-SCALEs \"1\" to \"1\" and \"1\" to \"1\"", "<CompuScale::2>"},
        {"two DTCs of the TROUBLE-CODE 7",
         dtcDop("A_UINT32", "16", dtc("7", true) + R"(<DTC ID="DTC_B"><SHORT-NAME>DTC_B</SHORT-NAME><TROUBLE-CODE>7</TROUBLE-CODE><TEXT>B</TEXT></DTC>)"),
         "", "Warning  117: Duplicate TROUBLE-CODE \"7\"", "<Dtc::DTC_B>"},
        {"two DTCs of their own codes", dtcDop("A_UINT32", "16", dtc("7", true) + dtc("8", true)), "", "", ""},
        {"two rows of the KEY 3",
         dops(dop("DOP_Key", "IDENTICAL", "A_UINT32", "8", "A_UINT32")) + keyedTable("<KEY>3</KEY>", "<KEY>3</KEY>"), "",
         "Warning  118: Duplicate or empty KEY \"3\"", "<TableRow::Row2>"},
        {"a row of an empty text KEY",
         dops(dop("DOP_Key", "IDENTICAL", "A_ASCIISTRING", "8", "A_UNICODE2STRING")) + keyedTable("<KEY>3</KEY>", "<KEY></KEY>"), "",
         "Warning  118: Duplicate or empty KEY \"\"", "<TableRow::Row2>"},
        {"two rows of their own KEYs",
         dops(dop("DOP_Key", "IDENTICAL", "A_UINT32", "8", "A_UINT32")) + keyedTable("<KEY>3</KEY>", "<KEY>4</KEY>"), "", "", ""},
        // A TABLE-KEY that reads the table cannot decode by a duplicate or empty KEY, nor without a KEY-DOP.
        {"two rows of the KEY 3 that a TABLE-KEY reads",
         dops(dop("DOP_Key", "IDENTICAL", "A_UINT32", "8", "A_UINT32")) + keyedTable("<KEY>3</KEY>", "<KEY>3</KEY>"), tableKey("TABLE-REF ID-REF=\"TAB\""),
         "Error  119 (E2): Not allowed duplicate KEY \"3\" in a table that a TABLE-KEY reads", "<TableRow::Row2>"},
        {"an empty text KEY that a TABLE-KEY reads through a row",
         dops(dop("DOP_Key", "IDENTICAL", "A_ASCIISTRING", "8", "A_UNICODE2STRING")) + keyedTable("<KEY>3</KEY>", "<KEY></KEY>"),
         tableKey("TABLE-ROW-REF ID-REF=\"TR1\""), "Error  119 (E2): Not allowed empty KEY \"\" in a table that a TABLE-KEY reads", "<TableRow::Row2>"},
        {"a table without KEY-DOP that a TABLE-KEY reads", withoutKeyDop(keyedTable("<KEY>3</KEY>", "<KEY>4</KEY>")),
         tableKey("TABLE-REF ID-REF=\"TAB\""), "Error  106 (E2): Missing required element KEY-DOP-REF: the key of a TABLE-KEY is coded by it",
         "<Table::TAB>"},
        {"two rows of their own KEYs that a TABLE-KEY reads",
         dops(dop("DOP_Key", "IDENTICAL", "A_UINT32", "8", "A_UINT32")) + keyedTable("<KEY>3</KEY>", "<KEY>4</KEY>"), tableKey("TABLE-REF ID-REF=\"TAB\""), "", ""},
        {"TEXTTABLE of A_UINT32", dops(dop("DOP_T", "TEXTTABLE", "A_UINT32", "8", "A_UINT32")), "",
         "Error  108 (E2): TEXTTABLE with non-string physical type A_UINT32", "<DataObjectProp::DOP_T>"},
        {"TEXTTABLE of a string", dops(dop("DOP_T", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING")), "", "", ""},
        {"IDENTICAL of two types", dops(dop("DOP_I", "IDENTICAL", "A_BYTEFIELD", "16", "A_UINT32")), "",
         "Error  109 (E2): IDENTICAL with differing types A_BYTEFIELD and A_UINT32", "<DataObjectProp::DOP_I>"},
        {"IDENTICAL of two strings", dops(dop("DOP_I", "IDENTICAL", "A_ASCIISTRING", "64", "A_UNICODE2STRING")), "", "", ""},
        {"a factor of 0.5 on A_UINT32", dops(dop("DOP_L", "LINEAR", "A_UINT32", "8", "A_UINT32", linear)), "",
         "Error  110 (E2): Value outside its type \"0.5\" in COMPU-NUMERATOR, A_UINT32", "<DataObjectProp::DOP_L>"},
        {"an offset of -40 and a factor of 2.0 on A_UINT32", dops(dop("DOP_L", "LINEAR", "A_UINT32", "8", "A_UINT32", wholeLinear)),
         "", "", ""},
        {"a limit of -1 on A_UINT32", dops(dop("DOP_N", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING", negativeLimit)), "",
         "Error  110 (E2): Value outside its type \"-1\" in LOWER-LIMIT, A_UINT32", "<DataObjectProp::DOP_N>"},
        {"a COMPU-CONST of 0.25 on A_INT32", dops(dop("DOP_C", "SCALE-LINEAR", "A_UINT32", "8", "A_INT32", fractionConst)), "",
         "Error  110 (E2): Value outside its type \"0.25\" in COMPU-CONST, A_INT32", "<DataObjectProp::DOP_C>"},
        {"1844674407 bits of A_UINT32", dops(dop("DOP_B", "IDENTICAL", "A_UINT32", "1844674407", "A_UINT32")), "",
         "Error  111 (E2): Bit length outside its type 1844674407 of A_UINT32 (1 to 32)", "<DataObjectProp::DOP_B>"},
        {"no bits of a string", dops(dop("DOP_B", "IDENTICAL", "A_UNICODE2STRING", "0", "A_UNICODE2STRING")), "",
         "Error  111 (E2): Bit length outside its type 0 of A_UNICODE2STRING (at least 1)", "<DataObjectProp::DOP_B>"},
        {"64 bits of A_FLOAT64", dops(dop("DOP_B", "IDENTICAL", "A_FLOAT64", "64", "A_FLOAT64")), "", "", ""},
        {"the KEY abc of an A_UINT32 key", dops(dop("DOP_Key", "IDENTICAL", "A_UINT32", "8", "A_UINT32")) + table, "",
         "Error  112 (E2): Value not of its type \"abc\" in KEY, A_UINT32", "<TableRow::Row1>"},
        {"the CODED-VALUE 0x22 of A_UINT32", "", "<REQUESTS>" + request("A_UINT32", "8", "0x22") + "</REQUESTS>",
         "Error  112 (E2): Value not of its type \"0x22\" in CODED-VALUE, A_UINT32", "<ParamCodedConst::SID>"},
        {"the CODED-VALUE 0A1B of A_BYTEFIELD", "", "<REQUESTS>" + request("A_BYTEFIELD", "16", "0A1B") + "</REQUESTS>", "", ""},
        {"an empty DISPLAY-NAME", R"(<UNIT-SPEC><UNITS><UNIT ID="U"><SHORT-NAME>km_h</SHORT-NAME><DISPLAY-NAME></DISPLAY-NAME></UNIT></UNITS></UNIT-SPEC>)",
         "", "Warning  113: Empty DISPLAY-NAME", "<Unit::km_h>"},
        {"a short name with a dash", dops(dop("Speed-Sensor", "IDENTICAL", "A_UINT32", "8", "A_UINT32")), "",
         "Error  114 (E2): Invalid short name \"Speed-Sensor\"", "<DataObjectProp::Speed-Sensor>"},
        {"an UPPER-LIMIT of 300 in 8 bits", dops(dop("DOP_W", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING", limited("300"))),
         "", "Error  110 (E2): Value outside its type \"300\" in UPPER-LIMIT, A_UINT32 of 8 bits (0 to 255)",
         "<DataObjectProp::DOP_W>"},
        {"a dead scale of 8 bits, its LOWER-LIMIT 300 above its UPPER-LIMIT 256",
         dops(dop("DOP_W", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING",
                  scales("<COMPU-SCALE><LOWER-LIMIT>300</LOWER-LIMIT><UPPER-LIMIT>256</UPPER-LIMIT><COMPU-CONST><VT>Dead</VT>"
                         "</COMPU-CONST></COMPU-SCALE>"))),
         "", "Error  110 (E2): Value outside its type \"300\" in LOWER-LIMIT, A_UINT32 of 8 bits (0 to 255)",
         "<DataObjectProp::DOP_W>"},
        {"an UPPER-LIMIT of 255 in 8 bits", dops(dop("DOP_W", "TEXTTABLE", "A_UINT32", "8", "A_UNICODE2STRING", limited("255"))),
         "", "", ""},
        {"an UPPER-LIMIT of 128 in 8 signed bits", dops(dop("DOP_W", "TEXTTABLE", "A_INT32", "8", "A_UNICODE2STRING", limited("128"))),
         "", "Error  110 (E2): Value outside its type \"128\" in UPPER-LIMIT, A_INT32 of 8 bits (-128 to 127)",
         "<DataObjectProp::DOP_W>"},
        {"the TROUBLE-CODE 65535 in 8 bits", dtcDop("A_UINT32", "8", dtc("65535", true)), "",
         "Error  110 (E2): Value outside its type \"65535\" in TROUBLE-CODE, A_UINT32 of 8 bits (0 to 255)", "<Dtc::DTC_65535>"},
        {"the TROUBLE-CODE 65535 in 16 bits", dtcDop("A_UINT32", "16", dtc("65535", true)), "", "", ""},
        {"a DTC without TEXT", dtcDop("A_UINT32", "24", dtc("1", false)), "", "Error  106 (E2): Missing required element TEXT",
         "<Dtc::DTC_1>"},
        {"a PARAM without xsi:type", "",
         R"(<REQUESTS><REQUEST ID="RQ"><SHORT-NAME>RQ</SHORT-NAME><PARAMS><PARAM><SHORT-NAME>Param_1</SHORT-NAME></PARAM></PARAMS></REQUEST></REQUESTS>)",
         "Error  106 (E2): Missing required attribute xsi:type", "<Param::Param_1>"},
        {"an empty short name",
         dops(R"(<DATA-OBJECT-PROP ID="DOP_E"><SHORT-NAME></SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
              <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
              <PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP>)"),
         "", "Error  106 (E2): Missing required element SHORT-NAME", "<DataObjectProp::1>"},
    };
    // Each case becomes a document of its own, so equal names such as DOP_O in several rows do not
    // meet.
    for (const auto& c : cases) expectOneLine(c.what, containerWith("DLC", c.dictionary, c.requests), c.line, c.element);
}

// IDs are unique per ODX document: the same container ID in two files is two documents; the
// same ID twice in one layer is one finding that quotes the layer.
TEST(Checker, DuplicateIdsAreSoughtWithinOneDocument) {
    ScratchDir dir;
    Db d;
    // Used unchanged in both files, so the container, the layer and DOP_A each bear the same ID
    // twice in the database but once per document.
    const std::string dictionary = dops(dop("DOP_A", "IDENTICAL", "A_UINT32", "8", "A_UINT32"));
    ASSERT_TRUE(importText(d.db, dir, "a.odx-d", containerWith("DLC_A", dictionary)));
    ASSERT_TRUE(importText(d.db, dir, "b.odx-d", containerWith("DLC_B", dictionary)));
    d.sink.lines.clear();
    // The container IDs are equal as well; only the short names DLC_A and DLC_B differ, and 0 says
    // that none of these repetitions counts.
    EXPECT_EQ(checkDatabase(d.root().get(), false, false), 0) << d.sink.all();

    // Imported with two different IDs. The duplicate is made afterwards in the model, so the
    // importer does not meet it.
    ASSERT_TRUE(importText(d.db, dir, "c.odx-d",
                           containerWith("DLC_C", dops(dop("DOP_A", "IDENTICAL", "A_UINT32", "8", "A_UINT32") +
                                                       dop("DOP_B", "IDENTICAL", "A_UINT32", "8", "A_UINT32")))));
    // Found by its short name, since the ID "DLC" is shared by the three containers.
    OmxDiagLayerContainerPtr c = d.root()->findDiagLayerContainers(u"DLC_C");
    ASSERT_TRUE(c);
    OmxDataObjectPropPtr second = c->getBaseVariants(0)->getDiagDataDictionarySpec()->findDataObjectProps(u"DOP_B");
    ASSERT_TRUE(second);
    // From here on the layer holds two elements with the ID DOP_A. The first two files have that
    // ID too and still must not be drawn in.
    second->setOdxId(u"DOP_A");
    d.sink.lines.clear();
    EXPECT_EQ(checkDatabase(d.root().get(), false, false), 3);
    // Two carriers give one finding. The document is quoted as "BV", which is the same in the
    // three files, so it is the path that shows that DLC_C is meant.
    ASSERT_EQ(d.sink.lines.size(), 1u) << d.sink.all();
    EXPECT_EQ(d.sink.lines[0].rfind("Error  104 (E2): Duplicate ID in document \"BV\", ID \"DOP_A\" <DiagLayerContainer::DLC_C>", 0), 0u)
        << d.sink.all();
}

// A link without DOCREF points into its own ODX document: one that finds its ID only in another
// file is what a strict reader cannot resolve, though pages still follow it. A link into another
// layer of the same file (as real files have them) and one that names its document are sound.
TEST(Checker, ALinkWithoutDocrefIsLookedUpInItsOwnDocument) {
    // The unit's ID and short name are the same text, which the check of the link's target at the
    // end uses.
    const auto unit = [](const std::string& id) {
        return "<UNIT-SPEC><UNITS><UNIT ID=\"" + id + "\"><SHORT-NAME>" + id +
               "</SHORT-NAME><DISPLAY-NAME>us</DISPLAY-NAME></UNIT></UNITS></UNIT-SPEC>";
    };
    // Puts the reference in as the last child, right before the closing tag. It changes its own
    // copy and needs a text that contains this tag.
    const auto withUnit = [](std::string dop, const std::string& unitRef) {
        return dop.insert(dop.find("</DATA-OBJECT-PROP>"), unitRef);
    };
    const auto layer = [](const std::string& name, const std::string& dictionary) {
        return "<BASE-VARIANT ID=\"" + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME><DIAG-DATA-DICTIONARY-SPEC>" +
               dictionary + "</DIAG-DATA-DICTIONARY-SPEC></BASE-VARIANT>";
    };
    // Unlike containerWith, the ID follows the name, and several layers fit in. Both are needed
    // here: the two files must not share IDs, and the first one has two layers.
    const auto container = [](const std::string& name, const std::string& layers) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><DIAG-LAYER-CONTAINER ID=\"" + name +
               "\"><SHORT-NAME>" + name + "</SHORT-NAME><BASE-VARIANTS>" + layers +
               "</BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
    };
    // A template whose name "DOP_X" is replaced for each DOP below.
    const std::string plain = dop("DOP_X", "IDENTICAL", "A_UINT32", "8", "A_UINT32");
    const auto dopNamed = [&](const std::string& name, const std::string& unitRef) {
        std::string d = withUnit(plain, unitRef);
        // Replaces the name in the ID and in the short name, searching from the start each time
        // until none is left. A new name that itself contains "DOP_X" would keep the loop going
        // for ever.
        for (size_t at; (at = d.find("DOP_X")) != std::string::npos;) d.replace(at, 5, name);
        return d;
    };
    // Three links that differ only in where they point: U_B in the other file without naming it,
    // U_B with its layer BV_B named, and U_A2 in the second layer of the same file. Only the first
    // may be reported.
    const std::string a =
        container("DLC_A", layer("BV_A", dops(dopNamed("DOP_FOREIGN", "<UNIT-REF ID-REF=\"U_B\"/>") +
                                              dopNamed("DOP_NAMED", "<UNIT-REF ID-REF=\"U_B\" DOCREF=\"BV_B\" DOCTYPE=\"LAYER\"/>") +
                                              dopNamed("DOP_SAME_FILE", "<UNIT-REF ID-REF=\"U_A2\"/>"))) +
                               layer("BV_A2", unit("U_A2")));
    // Holds the unit U_B and nothing else, so a line can only come from the first file.
    const std::string b = container("DLC_B", layer("BV_B", unit("U_B")));
    ScratchDir dir;
    Db d;
    ASSERT_TRUE(importText(d.db, dir, "a.odx-d", a)) << captured().all();
    // The file with the unit comes second; the check runs after both imports, when U_B exists in
    // the database.
    ASSERT_TRUE(importText(d.db, dir, "b.odx-d", b)) << captured().all();
    d.sink.lines.clear();
    EXPECT_EQ(checkDatabase(d.root().get(), false, false), 3);
    ASSERT_EQ(d.sink.lines.size(), 1u) << d.sink.all();
    // The text names the document where the ID was found, BV_B, while the path leads to the
    // element that carries the link, in DLC_A.
    EXPECT_EQ(d.sink.lines[0].rfind("Error  101 (E2): Unresolved ODXLINK UNIT-REF \"U_B\" without DOCREF: the ID is only "
                                    "in document \"BV_B\" <DiagLayerContainer::DLC_A><BaseVariant::BV_A>",
                                    0),
              0u)
        << d.sink.all();
    // Tells the DOP without DOCREF from its two neighbours in the same layer.
    EXPECT_NE(d.sink.lines[0].find("<DataObjectProp::DOP_FOREIGN>"), std::string::npos) << d.sink.all();
    ODBObject* foreign = orvadb::findByOdxId(d.db, u"DOP_FOREIGN");
    ASSERT_TRUE(foreign);
    ODBReferencePtr link = orvadb::getReference(foreign, foreign->getClassMeta()->member("UnitRef"));
    ASSERT_TRUE(link);
    // The link as the model sees it: it does reach a target, but one in another document. That is
    // why the finding is worded differently from that of an ID found nowhere.
    EXPECT_TRUE(orvadb::reachesOnlyAnotherDocument(link.get()));
    ODBObjectPtr shown(link->getTarget(), false);
    // The finding does not cut the link: its target is still the unit U_B. Tested for null first,
    // so a missing target fails here instead of being dereferenced.
    EXPECT_TRUE(shown && orvadb::toUtf8(shown->getShortName()) == "U_B") << "pages still show what it reaches";
}

namespace {

// A base variant whose positive response holds the parameters given, beside an ENV-DATA-DESC whose
// PARAM-SNREF names paramRef, and two DTC-DOPs (DD1, DD2) for the parameters to take.
std::string envDataDescFixture(const std::string& paramRef, const std::string& params) {
    // The name enters the ID of the DTC as well, giving DD1_1 and DD2_1. Both DTCs have the short
    // name P0001 and the code 1, but they lie in different DTC-DOPs, so they raise no duplicate.
    const auto dtcDop = [](const std::string& name) {
        return "<DTC-DOP ID=\"" + name + "\"><SHORT-NAME>" + name +
               "</SHORT-NAME><DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>24"
               "</BIT-LENGTH></DIAG-CODED-TYPE><PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/><COMPU-METHOD><CATEGORY>IDENTICAL"
               "</CATEGORY></COMPU-METHOD><DTCS><DTC ID=\"" + name + "_1\"><SHORT-NAME>P0001</SHORT-NAME><TROUBLE-CODE>1"
               "</TROUBLE-CODE><TEXT>Fault</TEXT></DTC></DTCS></DTC-DOP>";
    };
    // The environment data are sound in themselves: the DTC-VALUE 1 is the trouble code both
    // DTC-DOPs define, and Mileage is a complete constant. Only the name in PARAM-SNREF is left to
    // decide the outcome.
    const std::string dictionary =
        "<DTC-DOPS>" + dtcDop("DD1") + dtcDop("DD2") + "</DTC-DOPS><ENV-DATA-DESCS><ENV-DATA-DESC ID=\"EDD\"><SHORT-NAME>EDD"
        "</SHORT-NAME><PARAM-SNREF SHORT-NAME=\"" + paramRef + "\"/><ENV-DATAS><ENV-DATA ID=\"ED\"><SHORT-NAME>ED</SHORT-NAME>"
        "<PARAMS><PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>Mileage</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><CODED-VALUE>0"
        "</CODED-VALUE><DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>8</BIT-LENGTH>"
        "</DIAG-CODED-TYPE></PARAM></PARAMS><DTC-VALUES><DTC-VALUE>1</DTC-VALUE></DTC-VALUES></ENV-DATA></ENV-DATAS>"
        "</ENV-DATA-DESC></ENV-DATA-DESCS>";
    // The parameters are pasted between the PARAMS tags as they are, so a caller can close the
    // response inside its text and open a second one. The case with two DTC-DOPs does this.
    return containerWith("DLC", dictionary,
                         "<POS-RESPONSES><POS-RESPONSE ID=\"PR\"><SHORT-NAME>PR</SHORT-NAME><PARAMS>" + params +
                             "</PARAMS></POS-RESPONSE></POS-RESPONSES>");
}

std::string dtcParam(const std::string& name, const std::string& dtcDop, int byte) {
    // Refers to the DTC-DOP by its ID, "DD1" or "DD2". This reference is what makes it a parameter
    // that holds a trouble code.
    return "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>" + name + "</SHORT-NAME><BYTE-POSITION>" + std::to_string(byte) +
           "</BYTE-POSITION><DOP-REF ID-REF=\"" + dtcDop + "\"/></PARAM>";
}

std::string constParam(const std::string& name, int byte) {
    // Has a coded type of its own and no reference to a DOP, so it bears a name but cannot hold a
    // trouble code; 89 fits its 8 bits.
    return "<PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>" + name + "</SHORT-NAME><BYTE-POSITION>" + std::to_string(byte) +
           "</BYTE-POSITION><CODED-VALUE>89</CODED-VALUE><DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" "
           "BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE></PARAM>";
}

}  // namespace

// What a strict reader loads but cannot compute with is named: an interpolation of one point, a
// program-coded conversion without its program, a scale whose limits leave no value, and an
// ENV-DATA-DESC whose PARAM-SNREF names no parameter that holds a trouble code (or parameters of
// two DTC-DOPs). The sound neighbour of each gives no line.
TEST(Checker, ConversionsAndDtcReferencesThatComputeNothingAreNamed) {
    // One pair of an internal and a physical value. An interpolation needs two such pairs, as (0,
    // 0) and (255, 255) in the sound case.
    const auto point = [](const std::string& internal, const std::string& physical) {
        return "<COMPU-SCALE><LOWER-LIMIT>" + internal + "</LOWER-LIMIT><COMPU-CONST><V>" + physical +
               "</V></COMPU-CONST></COMPU-SCALE>";
    };
    // Complete as an element, but the file conv.jar it names is not put beside the document, so
    // the finding moves on from the element to the file.
    const std::string progCode =
        "<PROG-CODE><CODE-FILE>conv.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><REVISION>1</REVISION></PROG-CODE>";
    // Both limits are 5 and only their kind varies. Closed on both sides, the interval holds the
    // one value 5; open below, it asks for more than 5 and at most 5, which nothing fulfils.
    const auto scaleBetween = [](const std::string& lowerType, const std::string& upperType) {
        return scales("<COMPU-SCALE><LOWER-LIMIT INTERVAL-TYPE=\"" + lowerType + "\">5</LOWER-LIMIT><UPPER-LIMIT INTERVAL-TYPE=\"" +
                      upperType + "\">5</UPPER-LIMIT>" + kCoefficients + "</COMPU-SCALE>");
    };
    // Wraps one DOP into a whole document. The conversion goes through dop, which fills in its own
    // when the text is empty; the single space of one COMPUCODE case avoids that and leaves the
    // element out.
    const auto inDop = [](const std::string& category, const std::string& conversion, const std::string& physical = "A_UINT32") {
        return containerWith("DLC", dops(dop("DOP_C", category, "A_UINT32", "8", physical, conversion)));
    };
    // Holds whole documents, not dictionary parts, because the DTC cases bring their responses
    // with them.
    const struct {
        const char* what;
        std::string odx;
        const char* line;   // the line's start, empty when none is due
        const char* element;
    } cases[] = {
        {"a TAB-INTP of one point", inDop("TAB-INTP", scales(point("0", "0"))),
         "Error  106 (E2): Missing required element COMPU-SCALE in COMPU-SCALES (2 for TAB-INTP)",
         "<CompuInternalToPhys::1>"},
        {"a TAB-INTP of two points", inDop("TAB-INTP", scales(point("0", "0") + point("255", "255"))), "", ""},
        {"a COMPUCODE without PROG-CODE", inDop("COMPUCODE", "<COMPU-INTERNAL-TO-PHYS></COMPU-INTERNAL-TO-PHYS>"),
         "Error  106 (E2): Missing required element PROG-CODE", "<CompuInternalToPhys::1>"},
        {"a COMPUCODE without COMPU-INTERNAL-TO-PHYS", inDop("COMPUCODE", " "),
         "Error  106 (E2): Missing required element COMPU-INTERNAL-TO-PHYS", "<CompuMethod::1>"},
        // with its PROG-CODE, the program's file is what is looked for next
        {"a COMPUCODE with its PROG-CODE", inDop("COMPUCODE", "<COMPU-INTERNAL-TO-PHYS>" + progCode + "</COMPU-INTERNAL-TO-PHYS>"),
         "Error  106 (E2): Missing required file \"conv.jar\" of CODE-FILE", "<ProgCode::1>"},
        {"a SCALE-LINEAR scale open at 5 up to 5", inDop("SCALE-LINEAR", scaleBetween("OPEN", "CLOSED")),
         "Error  110 (E2): Value outside its type \"5\" in LOWER-LIMIT, the interval to UPPER-LIMIT \"5\" holds no value",
         "<CompuScale::1>"},
        {"a SCALE-LINEAR scale of the one value 5", inDop("SCALE-LINEAR", scaleBetween("CLOSED", "CLOSED")), "", ""},
        {"a PARAM-SNREF naming a CODED-CONST", envDataDescFixture("SID", constParam("SID", 0) + dtcParam("DTC", "DD1", 1)),
         "Error  102 (E2): Unresolved SNREF PARAM-SNREF \"SID\": no parameter of a DTC-DOP in the responses of \"BV\" bears the name",
         "<EnvDataDesc::EDD>"},
        {"a PARAM-SNREF naming the DTC parameter", envDataDescFixture("DTC", constParam("SID", 0) + dtcParam("DTC", "DD1", 1)),
         "", ""},
        {"a PARAM-SNREF naming parameters of two DTC-DOPs",
         envDataDescFixture("DTC", dtcParam("DTC", "DD1", 1) + "</PARAMS></POS-RESPONSE><POS-RESPONSE ID=\"PR2\"><SHORT-NAME>PR2"
                                   "</SHORT-NAME><PARAMS>" + dtcParam("DTC", "DD2", 1)),
         "Error  102 (E2): Unresolved SNREF PARAM-SNREF \"DTC\": parameters of 2 DTC-DOPs in the responses of \"BV\" bear the name",
         "<EnvDataDesc::EDD>"},
    };
    // The number of DTC-DOPs is what counts for PARAM-SNREF: "DTC" leads to DD1 in one response
    // and to DD2 in the other, so the line speaks of 2 although the name itself is found.
    for (const auto& c : cases) expectOneLine(c.what, c.odx, c.line, c.element);
}
