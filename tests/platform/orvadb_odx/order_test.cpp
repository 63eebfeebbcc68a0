// Known elements that stand out of the ODX order: read into the model, reported once, written
// back in the ODX order; what the model does not know stays where it stood.
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "platform/orvadb/odx/xml_compare.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace odxtest;

namespace {

// Every element the cases move, in the ODX order.
const char* kOrdered = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <DIAG-LAYER-CONTAINER ID="DLC">
    <SHORT-NAME>DLC</SHORT-NAME>
    <PROTOCOLS><PROTOCOL ID="PR"><SHORT-NAME>PR</SHORT-NAME></PROTOCOL></PROTOCOLS>
    <FUNCTIONAL-GROUPS><FUNCTIONAL-GROUP ID="FG"><SHORT-NAME>FG</SHORT-NAME></FUNCTIONAL-GROUP></FUNCTIONAL-GROUPS>
    <ECU-SHARED-DATAS><ECU-SHARED-DATA ID="ESD"><SHORT-NAME>ESD</SHORT-NAME></ECU-SHARED-DATA></ECU-SHARED-DATAS>
    <BASE-VARIANTS>
      <BASE-VARIANT ID="BV">
        <SHORT-NAME>BV</SHORT-NAME>
        <DIAG-DATA-DICTIONARY-SPEC>
          <DTC-DOPS><DTC-DOP ID="DTCDOP"><SHORT-NAME>DTCDOP</SHORT-NAME></DTC-DOP></DTC-DOPS>
          <DATA-OBJECT-PROPS>
            <DATA-OBJECT-PROP ID="DOP">
              <SHORT-NAME>DOP</SHORT-NAME>
              <COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
              <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
              <PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/>
            </DATA-OBJECT-PROP>
          </DATA-OBJECT-PROPS>
        </DIAG-DATA-DICTIONARY-SPEC>
        <DIAG-COMMS>
          <DIAG-SERVICE ID="SV"><SHORT-NAME>SV</SHORT-NAME><AUDIENCE IS-SUPPLIER="false"/><REQUEST-REF ID-REF="RQ"/></DIAG-SERVICE>
        </DIAG-COMMS>
        <REQUESTS>
          <REQUEST ID="RQ">
            <SHORT-NAME>RQ</SHORT-NAME>
            <PARAMS>
              <PARAM xsi:type="VALUE"><SHORT-NAME>PV</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><BIT-POSITION>0</BIT-POSITION><PHYSICAL-DEFAULT-VALUE>7</PHYSICAL-DEFAULT-VALUE><DOP-REF ID-REF="DOP"/></PARAM>
              <PARAM xsi:type="VALUE"><SHORT-NAME>PD</SHORT-NAME><BYTE-POSITION>2</BYTE-POSITION><DOP-SNREF SHORT-NAME="DOP"/></PARAM>
              <PARAM xsi:type="RESERVED"><SHORT-NAME>PR</SHORT-NAME><BYTE-POSITION>3</BYTE-POSITION><BIT-LENGTH>4</BIT-LENGTH></PARAM>
              <PARAM xsi:type="MATCHING-REQUEST-PARAM"><SHORT-NAME>PM</SHORT-NAME><BYTE-POSITION>4</BYTE-POSITION><REQUEST-BYTE-POS>0</REQUEST-BYTE-POS><BYTE-LENGTH>1</BYTE-LENGTH></PARAM>
            </PARAMS>
          </REQUEST>
        </REQUESTS>
        <STATE-CHARTS>
          <STATE-CHART ID="SC">
            <SHORT-NAME>SC</SHORT-NAME>
            <SEMANTIC>SESSION</SEMANTIC>
            <STATE-TRANSITIONS><STATE-TRANSITION ID="ST"><SHORT-NAME>ST</SHORT-NAME><SOURCE-SNREF SHORT-NAME="A"/><TARGET-SNREF SHORT-NAME="B"/></STATE-TRANSITION></STATE-TRANSITIONS>
            <START-STATE-SNREF SHORT-NAME="A"/>
            <STATES><STATE ID="A"><SHORT-NAME>A</SHORT-NAME></STATE><STATE ID="B"><SHORT-NAME>B</SHORT-NAME></STATE></STATES>
          </STATE-CHART>
        </STATE-CHARTS>
        <SDGS><SDG><SD>x</SD></SDG></SDGS>
        <PARENT-REFS><PARENT-REF ID-REF="PR" xsi:type="PROTOCOL-REF"/></PARENT-REFS>
      </BASE-VARIANT>
    </BASE-VARIANTS>
    <ECU-VARIANTS>
      <ECU-VARIANT ID="EV">
        <SHORT-NAME>EV</SHORT-NAME>
        <DIAG-COMMS><DIAG-COMM-REF ID-REF="SV" DOCREF="BV" DOCTYPE="LAYER"/></DIAG-COMMS>
        <ECU-VARIANT-PATTERNS><ECU-VARIANT-PATTERN><MATCHING-PARAMETERS><MATCHING-PARAMETER><EXPECTED-VALUE>1</EXPECTED-VALUE><DIAG-COMM-SNREF SHORT-NAME="SV"/><OUT-PARAM-IF-SNREF SHORT-NAME="PV"/></MATCHING-PARAMETER></MATCHING-PARAMETERS></ECU-VARIANT-PATTERN></ECU-VARIANT-PATTERNS>
        <PARENT-REFS><PARENT-REF ID-REF="BV" xsi:type="BASE-VARIANT-REF"/></PARENT-REFS>
      </ECU-VARIANT>
    </ECU-VARIANTS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

// The document with the element from `start` to the end of the first `end` after it moved to just
// before the next `before` from where the element stood (else the nearest one before it).
std::string moved(const std::string& doc, const std::string& start, const std::string& end, const std::string& before)
{
    // Both searches start from what was found before: the end is the first one behind the start.
    // If the start is missing, the second search begins at npos and fails too, so one test covers
    // both.
    size_t from = doc.find(start);
    size_t to = doc.find(end, from);
    if (from == std::string::npos || to == std::string::npos)
        return {};
    // From here on the end marker is part of the element, so it moves along with it.
    to += end.size();
    std::string element = doc.substr(from, to - from);
    std::string rest = doc.substr(0, from) + doc.substr(to);
    // In the shortened text, position `from` is the spot right behind the removed element.
    // "</PARAM>" therefore finds the end tag of the PARAM the element came from, not that of an
    // earlier one.
    size_t at = rest.find(before, from);
    if (at == std::string::npos)
        at = rest.rfind(before, from);   // moved forward
    // An empty result tells the caller that a marker is not in the document. The table test
    // asserts on it, so a change to kOrdered cannot turn a row into a test of nothing.
    if (at == std::string::npos)
        return {};
    return rest.insert(at, element);
}

// Holds a new database and releases it at the end of the scope. container() takes the first layer
// container, which is the right one because the tests import a single document into each instance.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    ~Db() { db->release(); }
    OmxDiagLayerContainerPtr container() { return db->getRoot()->getDiagLayerContainers(0); }
};

// Imports one file and sends the reported lines to captureCallback. They add up until
// resetCapture() is called, which matters to infoLines() and to the searches in captured().
bool importFile(ODB* db, const std::filesystem::path& p)
{
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, {orvadb::fromUtf8(p.string())}, nullptr, s, captureCallback, false);
}

// Keeps the lines that report an element out of order and drops other notices. A search backwards
// that is limited to position 0 is a test for the prefix, so the line has to begin with "Info: ".
std::vector<std::string> infoLines()
{
    std::vector<std::string> out;
    for (const auto& l : captured().lines)
        if (l.rfind("Info: ", 0) == 0 && l.find("stands out of the ODX order") != std::string::npos)
            out.push_back(l);
    return out;
}

// Shortcuts into the fixture, which has one base variant with one request. The index of param()
// follows the PARAMS there: 0 is PV, 1 is PD, 2 is PR and 3 is PM.
OmxBaseVariantPtr baseVariant(Db& d) { return d.container()->getBaseVariants(0); }
OmxParamPtr param(Db& d, uint32_t i) { return baseVariant(d)->getRequests(0)->getParams(i); }

} // namespace

// A row moves one element of kOrdered, imports the result and checks four things: the value is in
// the model, there is one notice about the order, the export equals kOrdered again, and the round
// trip calls the file lossless but reordered.
TEST(OutOfOrder, AKnownElementIsReadReportedOnceAndWrittenInOdxOrder)
{
    // `start`, `end` and `before` are the arguments of moved(). The flagged element need not be
    // the moved one: a BIT-POSITION moved to the end of its PARAM is flagged itself, but a
    // DOP-SNREF moved up in front of BYTE-POSITION makes the BYTE-POSITION the late one. Some
    // markers carry more text to hit the right spot, such as "<BYTE-POSITION>2" for the second
    // PARAM, or "<DIAG-COMMS><DIAG-COMM-REF" for the list of the ECU-VARIANT and not that of the
    // BASE-VARIANT.
    struct Case {
        const char* start;
        const char* end;
        const char* before;
        const char* flagged;   // the element read after a later sibling
        const char* parent;
        std::function<bool(Db&)> inModel;
    } cases[] = {
        {"<DOP-SNREF", "/>", "<BYTE-POSITION>2", "BYTE-POSITION", "PARAM",
         [](Db& d) { return param(d, 1)->getDopRef()->getKind() == ODBReference::SnRef && param(d, 1)->getBytePosition() == 2; }},
        {"<BIT-POSITION>", "</BIT-POSITION>", "</PARAM>", "BIT-POSITION", "PARAM",
         [](Db& d) { return param(d, 0)->hasBitPosition() && param(d, 0)->getDopRefTarget(); }},
        {"<BIT-LENGTH>4", "</BIT-LENGTH>", "<BYTE-POSITION>3", "BYTE-POSITION", "PARAM",
         [](Db& d) { return param(d, 2)->getBitLength() == 4 && param(d, 2)->getBytePosition() == 3; }},
        {"<PHYSICAL-DEFAULT-VALUE>", "</PHYSICAL-DEFAULT-VALUE>", "</PARAM>", "PHYSICAL-DEFAULT-VALUE", "PARAM",
         [](Db& d) { return orvadb::toUtf8(param(d, 0)->getPhysicalDefaultValue()) == "7"; }},
        {"<REQUEST-BYTE-POS>", "</REQUEST-BYTE-POS>", "</PARAM>", "REQUEST-BYTE-POS", "PARAM",
         [](Db& d) { return param(d, 3)->hasRequestBytePos(); }},
        {"<PROTOCOLS>", "</PROTOCOLS>", "</DIAG-LAYER-CONTAINER>", "PROTOCOLS", "DIAG-LAYER-CONTAINER",
         [](Db& d) { return d.container()->getProtocolsCount() == 1; }},
        {"<FUNCTIONAL-GROUPS>", "</FUNCTIONAL-GROUPS>", "</DIAG-LAYER-CONTAINER>", "FUNCTIONAL-GROUPS", "DIAG-LAYER-CONTAINER",
         [](Db& d) { return d.container()->getFunctionalGroupsCount() == 1; }},
        {"<ECU-SHARED-DATAS>", "</ECU-SHARED-DATAS>", "</DIAG-LAYER-CONTAINER>", "ECU-SHARED-DATAS", "DIAG-LAYER-CONTAINER",
         [](Db& d) { return d.container()->getEcuSharedDatasCount() == 1; }},
        {"<DIAG-COMMS><DIAG-COMM-REF", "</DIAG-COMMS>", "</ECU-VARIANT>", "DIAG-COMMS", "ECU-VARIANT",
         [](Db& d) { return d.container()->getEcuVariants(0)->getDiagCommRefsCount() == 1; }},
        {"<ECU-VARIANT-PATTERNS>", "</ECU-VARIANT-PATTERNS>", "</ECU-VARIANT>", "ECU-VARIANT-PATTERNS", "ECU-VARIANT",
         [](Db& d) { return d.container()->getEcuVariants(0)->getEcuVariantPatternsCount() == 1; }},
        {"<SDGS>", "</SDGS>", "</BASE-VARIANT>", "SDGS", "BASE-VARIANT",
         [](Db& d) { return baseVariant(d)->getSdgsCount() == 1; }},
        {"<STATE-CHARTS>", "</STATE-CHARTS>", "</BASE-VARIANT>", "STATE-CHARTS", "BASE-VARIANT",
         [](Db& d) { return baseVariant(d)->getStateChartsCount() == 1; }},
        {"<AUDIENCE", "/>", "</DIAG-SERVICE>", "AUDIENCE", "DIAG-SERVICE",
         [](Db& d) { return OmxDiagServicePtr(baseVariant(d)->getDiagComms(0).object())->hasAudience(); }},
        {"<STATE-TRANSITIONS>", "</STATE-TRANSITIONS>", "</STATE-CHART>", "STATE-TRANSITIONS", "STATE-CHART",
         [](Db& d) { return baseVariant(d)->getStateCharts(0)->getStateTransitionsCount() == 1; }},
        {"<DTC-DOPS>", "</DTC-DOPS>", "</DIAG-DATA-DICTIONARY-SPEC>", "DTC-DOPS", "DIAG-DATA-DICTIONARY-SPEC",
         [](Db& d) { return baseVariant(d)->getDiagDataDictionarySpec()->getDtcDopsCount() == 1; }},
        {"<COMPU-METHOD>", "</COMPU-METHOD>", "</DATA-OBJECT-PROP>", "COMPU-METHOD", "DATA-OBJECT-PROP",
         [](Db& d) { return baseVariant(d)->getDiagDataDictionarySpec()->getDataObjectProps(0)->hasCompuMethod(); }},
    };
    {
        // the fixture itself is in order and lossless
        ScratchDir dir;
        writeFile(dir / "ordered.odx-d", kOrdered);
        // The baseline for the rows below. As the untouched text gives plain "lossless", the
        // remark about reordering in a row can only come from the element that was moved.
        odx::RoundTripResult r = odx::roundTripFile((dir / "ordered.odx-d").string(), (dir / "work").string());
        ASSERT_EQ(r.text(), "lossless");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flagged) + " in " + c.parent);
        const std::string source = moved(kOrdered, c.start, c.end, c.before);
        ASSERT_FALSE(source.empty());
        ScratchDir dir;
        writeFile(dir / "moved.odx-d", source);
        Db d;
        resetCapture();
        ASSERT_TRUE(importFile(d.db, dir / "moved.odx-d")) << captured().all();
        // "kept unchanged" is how the import reports content it does not know. A known element in
        // the wrong place must not end up there, even though the round trip would still look
        // right.
        EXPECT_FALSE(captured().contains("kept unchanged")) << captured().all();
        // Asks the model itself, since a file that comes back complete does not prove that the
        // value was read.
        EXPECT_TRUE(c.inModel(d));
        const std::vector<std::string> info = infoLines();
        // One notice per misplaced element, however many siblings it was moved past: PROTOCOLS at
        // the end of the container stands behind four later lists and is still reported once.
        ASSERT_EQ(info.size(), 1u) << captured().all();
        // Compares from the bracket that closes the line number, so the row does not depend on the
        // directory or on the line the element landed on.
        EXPECT_EQ(info[0].substr(info[0].find("): ")), std::string("): <") + c.flagged + "> in <" + c.parent +
                                                               "> stands out of the ODX order; read into the database");
        // The part cut off above is checked here: the full path of the file, directly followed by
        // the bracket that opens the line number.
        EXPECT_EQ(info[0].rfind("Info: " + (dir / "moved.odx-d").string() + "(", 0), 0u) << info[0];

        std::string written, error;
        ASSERT_TRUE(odx::writeDocument(d.container().object(), written, error)) << error;
        odx::XmlDifference diff;
        // Without the fourth argument the comparison accepts no other order, so this holds only if
        // the writer really put the element back in its place.
        EXPECT_TRUE(odx::compareXmlCanonical(kOrdered, written, &diff)) << diff.text();

        // The round trip starts from the moved file and not from kOrdered. Source and output
        // therefore differ in order, and the result has to say so while still counting as
        // lossless.
        odx::RoundTripResult r = odx::roundTripFile((dir / "moved.odx-d").string(), (dir / "work").string());
        EXPECT_EQ(r.text(), "lossless (reordered into ODX order)");
    }
}

TEST(OutOfOrder, TheRoundTripStillReportsEveryOtherDifference)
{
    // A difference in order alone, inside the first PARAM. The next lines add a real difference in
    // the second one, so the comparison meets both in one document.
    const std::string shuffled = moved(kOrdered, "<BIT-POSITION>", "</BIT-POSITION>", "</PARAM>");
    std::string changed = shuffled;
    // The closing bracket of the next tag is part of the search text, so the name is matched in
    // full: 12 characters of tag, 2 of name and 1 bracket make 15.
    changed.replace(changed.find("<SHORT-NAME>PD<"), 15, "<SHORT-NAME>PX<");
    odx::XmlDifference diff;
    // Starts as true, so the check for false below shows that the comparison sets it on failure
    // and does not leave the old value.
    bool reordered = true;
    EXPECT_FALSE(odx::compareXmlCanonical(kOrdered, changed, &diff, &reordered));
    // The path counts from 1, so PARAM[2] is PD, whose name was changed. The shuffled first PARAM
    // must not be the one reported.
    EXPECT_NE(diff.text().find("PARAM[2]/SHORT-NAME"), std::string::npos) << diff.text();
    EXPECT_FALSE(reordered);
    EXPECT_TRUE(odx::compareXmlCanonical(kOrdered, shuffled, &diff, &reordered)) << diff.text();
    EXPECT_TRUE(reordered);
    // without leave to reorder, the order counts; siblings of one name keep theirs in any case
    EXPECT_FALSE(odx::compareXmlCanonical(kOrdered, shuffled, &diff));
    std::string swapped = kOrdered;
    const std::string states = R"(<STATE ID="A"><SHORT-NAME>A</SHORT-NAME></STATE><STATE ID="B"><SHORT-NAME>B</SHORT-NAME></STATE>)";
    swapped.replace(swapped.find(states), states.size(),
                    R"(<STATE ID="B"><SHORT-NAME>B</SHORT-NAME></STATE><STATE ID="A"><SHORT-NAME>A</SHORT-NAME></STATE>)");
    // Even with leave to reorder. STATE A and STATE B are items of one list, whose order is
    // content, while the order of differently named elements is fixed by ODX and carries no
    // information.
    EXPECT_FALSE(odx::compareXmlCanonical(kOrdered, swapped, &diff, &reordered));
}

// Unknown elements and comments stay after the known element they followed, wherever the writer
// puts that one.
TEST(OutOfOrder, ForeignContentFollowsTheKnownElementBeforeIt)
{
    std::string source = kOrdered;
    const std::string pv = R"(<PARAM xsi:type="VALUE"><SHORT-NAME>PV</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><BIT-POSITION>0</BIT-POSITION><PHYSICAL-DEFAULT-VALUE>7</PHYSICAL-DEFAULT-VALUE><DOP-REF ID-REF="DOP"/></PARAM>)";
    // Puts the known children behind the SHORT-NAME in reverse order, with an unknown element and
    // a comment after PHYSICAL-DEFAULT-VALUE. Once that one has moved behind BIT-POSITION, both
    // have to stand between it and the DOP-REF.
    source.replace(source.find(pv), pv.size(),
                   R"(<PARAM xsi:type="VALUE"><SHORT-NAME>PV</SHORT-NAME><DOP-REF ID-REF="DOP"/><PHYSICAL-DEFAULT-VALUE>7</PHYSICAL-DEFAULT-VALUE><VENDOR-MARK a="1"/><!--note--><BIT-POSITION>0</BIT-POSITION><BYTE-POSITION>1</BYTE-POSITION></PARAM>)");
    // inside a wrapper, whose items are one list: they keep their order and the foreign item its
    // place among them
    source.replace(source.find("<DIAG-SERVICE ID=\"SV\">"), 0, "<DIAG-COMM-REF ID-REF=\"X\" DOCREF=\"EV\" DOCTYPE=\"LAYER\"/><VENDOR-ITEM/>");
    ScratchDir dir;
    writeFile(dir / "foreign.odx-d", source);
    Db d;
    resetCapture();
    ASSERT_TRUE(importFile(d.db, dir / "foreign.odx-d")) << captured().all();
    EXPECT_TRUE(param(d, 0)->getDopRefTarget());
    EXPECT_EQ(param(d, 0)->getBytePosition(), 1u);
    // The wrapper is one list in the file, yet the reference is counted separately from the
    // service in the model. Their common order must therefore survive in some other way, which the
    // positions checked below show.
    EXPECT_EQ(baseVariant(d)->getDiagCommRefsCount(), 1u);
    EXPECT_TRUE(captured().contains("<VENDOR-MARK> in <PARAM> is not part of the model")) << captured().all();
    std::string written, error;
    ASSERT_TRUE(odx::writeDocument(d.container().object(), written, error)) << error;
    EXPECT_NE(written.find(R"(<BYTE-POSITION>1</BYTE-POSITION>)"), std::string::npos);
    // The searches begin at the first PARAM's name, since "<DOP-REF" and the others are meant to
    // be found within this PARAM.
    const size_t at = written.find("<SHORT-NAME>PV</SHORT-NAME>");
    std::string order;
    for (const char* e : {"<BYTE-POSITION>1<", "<BIT-POSITION>0<", "<PHYSICAL-DEFAULT-VALUE>7<", "<VENDOR-MARK", "<!--note-->", "<DOP-REF ID-REF=\"DOP\""})
        order += std::to_string(written.find(e, at)) + " ";
    size_t last = 0;
    for (const char* e : {"<BYTE-POSITION>1<", "<BIT-POSITION>0<", "<PHYSICAL-DEFAULT-VALUE>7<", "<VENDOR-MARK", "<!--note-->", "<DOP-REF ID-REF=\"DOP\""}) {
        size_t p = written.find(e, at);
        EXPECT_NE(p, std::string::npos) << e;
        // Rising positions prove the order: an element found before its predecessor in this list
        // gives a smaller number and fails.
        EXPECT_GT(p, last) << e << " stands out of place: " << order;
        last = p;
    }
    const size_t service = written.find("<DIAG-SERVICE ID=\"SV\"");
    const size_t item = written.find("<VENDOR-ITEM/>");
    const size_t ref = written.find("<DIAG-COMM-REF ID-REF=\"X\"");
    // The excerpt starts 200 characters before the reference to show its surroundings. When the
    // reference is missing it starts at 0, because subtracting from npos would give a position
    // beyond the text and substr would throw.
    EXPECT_TRUE(ref < item && item < service) << written.substr(ref == std::string::npos ? 0 : ref - 200, 800);
    odx::RoundTripResult r = odx::roundTripFile((dir / "foreign.odx-d").string(), (dir / "work").string());
    EXPECT_EQ(r.text(), "lossless (reordered into ODX order)");
}

// A second occurrence of what may stand once stays foreign, out of order or not: never two values,
// never the second one.
TEST(OutOfOrder, WhatMayStandOnceAndAppearsTwiceKeepsTheFirst)
{
    std::string source = kOrdered;
    // The duplicates come in two kinds. This 9 stands behind the right value 1 and also behind
    // later siblings, so it is late as well as second, and 1 has to win.
    source.replace(source.find("<DOP-REF ID-REF=\"DOP\"/></PARAM>"), 0, "<BYTE-POSITION>9</BYTE-POSITION>");
    source.replace(source.find("<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/>"), 0,
                   "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>16</BIT-LENGTH></DIAG-CODED-TYPE>");
    // Here the added element comes first: 5 stands in front of the 3 of the fixture. The model
    // must then hold 5, which shows that the position in the file decides and not which value the
    // fixture had.
    source.replace(source.find("<BYTE-POSITION>3</BYTE-POSITION>"), 0, "<BYTE-POSITION>5</BYTE-POSITION>");
    source.replace(source.find("</DATA-OBJECT-PROP>"), 0, "<COMPU-METHOD><CATEGORY>LINEAR</CATEGORY></COMPU-METHOD>");
    ScratchDir dir;
    writeFile(dir / "twice.odx-d", source);
    Db d;
    resetCapture();
    ASSERT_TRUE(importFile(d.db, dir / "twice.odx-d")) << captured().all();
    EXPECT_EQ(param(d, 0)->getBytePosition(), 1u);
    // The value that was inserted in front, not the 3 that follows it.
    EXPECT_EQ(param(d, 2)->getBytePosition(), 5u);
    OmxDataObjectPropPtr dop = baseVariant(d)->getDiagDataDictionarySpec()->getDataObjectProps(0);
    // 8 comes from the fixture's own type; the 16 of the second DIAG-CODED-TYPE must not overwrite
    // it, nor may its BIT-LENGTH mix into the first.
    EXPECT_EQ(dop->getDiagCodedType()->getBitLength(), 8u);
    EXPECT_EQ(dop->getCompuMethod()->getCategory(), eOmxCompuCategory_Identical);
    for (const char* w : {"<BYTE-POSITION> in <PARAM> appears twice", "<DIAG-CODED-TYPE> in <DATA-OBJECT-PROP> appears twice",
                          "<COMPU-METHOD> in <DATA-OBJECT-PROP> appears twice"})
        EXPECT_TRUE(captured().contains(w)) << w << "\n" << captured().all();
    odx::RoundTripResult r = odx::roundTripFile((dir / "twice.odx-d").string(), (dir / "work").string());
    // The second occurrences are not in the model, so the result can only be lossless if they were
    // kept beside it and written out again.
    EXPECT_TRUE(r.lossless) << r.text();
}

namespace {

// A layer whose elements stand out of the ODX order at two levels (the layer's lists, and the
// data dictionary's inside it), with a comment before, between and after every element and item.
std::string reorderedWithComments()
{
    // Numbers the comments so that no two are alike; a comment that ends up behind the wrong
    // element can then be told from the right one. The operands of a + chain may be evaluated in
    // any order, so the numbers need not rise down the document. Nothing relies on that.
    int n = 0;
    auto note = [&n] { return "<!--note " + std::to_string(++n) + "-->"; };
    // Wraps items with comments in all gaps. If the counter stands at 0, wrapper("SDGS", {a, b})
    // gives comment 1 behind the start tag, 2 behind a, 3 behind b and 4 behind the end tag. The
    // last one belongs to the parent element, which the expected paths below depend on.
    auto wrapper = [&](const std::string& name, const std::vector<std::string>& items) {
        std::string s = "<" + name + ">" + note();
        for (const std::string& i : items)
            s += "\n" + i + note();
        return s + "</" + name + ">" + note() + "\n";
    };
    // The ID serves as short name too. `rest` goes behind the SHORT-NAME and holds the further
    // children that some elements have.
    auto named = [](const std::string& element, const std::string& id, const std::string& rest = {}) {
        return "<" + element + " ID=\"" + id + "\"><SHORT-NAME>" + id + "</SHORT-NAME>" + rest + "</" + element + ">";
    };
    // Shared by the fields below. Its target, the STRUCTURE "ST", stands in the last list of the
    // same dictionary, so the reference comes before what it names.
    const std::string structure = "<BASIC-STRUCTURE-REF ID-REF=\"ST\"/>";
    // The inner level. STRUCTURES comes last here, while the writer has to put it before
    // END-OF-PDU-FIELDS. Lists with two items show that the items and the comments between them
    // stay in sequence while the list as a whole moves.
    std::string dictionary = "<DIAG-DATA-DICTIONARY-SPEC>" + note() + "\n" +
                             wrapper("ENV-DATA-DESCS", {named("ENV-DATA-DESC", "ED", "<PARAM-SNREF SHORT-NAME=\"P\"/>")}) +
                             wrapper("END-OF-PDU-FIELDS", {named("END-OF-PDU-FIELD", "EF1", structure),
                                                           named("END-OF-PDU-FIELD", "EF2", structure)}) +
                             wrapper("STATIC-FIELDS", {named("STATIC-FIELD", "SF", structure +
                                                             "<FIXED-NUMBER-OF-ITEMS>2</FIXED-NUMBER-OF-ITEMS><ITEM-BYTE-SIZE>1</ITEM-BYTE-SIZE>")}) +
                             wrapper("DTC-DOPS", {named("DTC-DOP", "DTCDOP")}) +
                             wrapper("STRUCTURES", {named("STRUCTURE", "ST"), named("STRUCTURE", "ST2")}) +
                             "</DIAG-DATA-DICTIONARY-SPEC>" + note() + "\n";
    // The outer level: SDGS stands in front of lists that the writer puts before it. The
    // dictionary is itself one of the elements of this level, so its contents are reordered inside
    // an element that may move too.
    std::string layer = "<BASE-VARIANT ID=\"BV\"><SHORT-NAME>BV</SHORT-NAME>" + note() + "\n" +
                        wrapper("SDGS", {"<SDG><SD>x</SD></SDG>", "<SDG><SD>y</SD></SDG>"}) +
                        wrapper("FUNCT-CLASSS", {named("FUNCT-CLASS", "FC1"), named("FUNCT-CLASS", "FC2")}) +
                        wrapper("ADDITIONAL-AUDIENCES", {named("ADDITIONAL-AUDIENCE", "AA")}) + dictionary +
                        "</BASE-VARIANT>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + note() +
           "\n<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" MODEL-VERSION=\"2.2.0\">" +
           "<DIAG-LAYER-CONTAINER ID=\"DLC\"><SHORT-NAME>DLC</SHORT-NAME><BASE-VARIANTS>" + note() + "\n" + layer +
           note() + "</BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
}

// An absent part gives an empty string, which the caller asserts against. An empty part is found
// at 0 and removes nothing: the text then still equals the source, and the check that expects a
// difference fails.
std::string without(std::string text, const std::string& part)
{
    size_t at = text.find(part);
    return at == std::string::npos ? std::string() : text.erase(at, part.size());
}

} // namespace

// The writer moves each comment with the element it followed; the round trip takes that as equal
// content, and still sees a comment that changed, went missing or follows another element.
TEST(OutOfOrder, CommentsMovedWithTheirElementsAtTwoLevelsAreLossless)
{
    const std::string source = reorderedWithComments();
    ScratchDir dir;
    writeFile(dir / "comments.odx-d", source);
    odx::RoundTripResult r = odx::roundTripFile((dir / "comments.odx-d").string(), (dir / "work").string());
    // Covers both levels and all comments at once; the rest of the test looks at the same steps
    // one by one.
    EXPECT_EQ(r.text(), "lossless (reordered into ODX order)");

    Db d;
    ASSERT_TRUE(importFile(d.db, dir / "comments.odx-d")) << captured().all();
    EXPECT_EQ(baseVariant(d)->getDiagDataDictionarySpec()->getEndOfPduFieldsCount(), 2u);
    std::string written, error;
    ASSERT_TRUE(odx::writeDocument(d.container().object(), written, error)) << error;
    ASSERT_LT(written.find("<FUNCT-CLASSS>"), written.find("<SDGS>"));   // the writer did reorder
    // The inner level was reordered as well. If the writer had kept the order of the source, the
    // comparison that follows would show nothing about moved comments.
    ASSERT_LT(written.find("<STRUCTURES>"), written.find("<END-OF-PDU-FIELDS>"));
    odx::XmlDifference diff;
    bool reordered = false;
    EXPECT_TRUE(odx::compareXmlCanonical(source, written, &diff, &reordered)) << diff.text() << "\n" << written;
    EXPECT_TRUE(reordered);

    // the comment the writer put first after `marker`
    auto commentAfter = [&written](const std::string& marker) {
        // If the marker is missing, the search starts at npos and finds nothing, so the result is
        // empty. The 3 takes in the closing "-->".
        const size_t from = written.find("<!--", written.find(marker));
        return from == std::string::npos ? std::string() : written.substr(from, written.find("-->", from) + 3 - from);
    };
    // Two comments at different levels: the one behind the start tag is a child of SDGS, the one
    // behind the end tag is a child of the BASE-VARIANT.
    const std::string inSdgs = commentAfter("<SDGS>"), afterSdgs = commentAfter("</SDGS>");
    ASSERT_FALSE(inSdgs.empty() || afterSdgs.empty()) << written;
    std::string changed = written;
    changed.replace(changed.find(inSdgs), inSdgs.size(), "<!--changed-->");
    std::string moved = without(written, afterSdgs);
    // Takes the comment from behind SDGS and puts it right behind FUNCT-CLASSS, whose end tag has
    // 15 characters. No comment is changed or lost, so only its neighbour can give it away. The
    // local variable hides the function moved() from here on.
    moved.insert(moved.find("</FUNCT-CLASSS>") + 15, afterSdgs);
    const struct {
        const char* what;
        std::string found;
        const char* path;
    } cases[] = {
        {"a changed comment", changed, "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT/SDGS"},
        {"a lost comment", without(written, commentAfter("</ADDITIONAL-AUDIENCES>")), "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT"},
        {"a comment behind another element", moved, "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.found.empty()) << c.what;
        // Leave to reorder is given here, as in the comparison that succeeded above, so the
        // failure comes from the comment and not from the order of the elements.
        EXPECT_FALSE(odx::compareXmlCanonical(source, c.found, &diff, &reordered)) << c.what;
        // Checks how the path begins, as the comparison may add more detail behind it. A changed
        // comment inside SDGS is placed there; the lost and the misplaced one are children of the
        // BASE-VARIANT and are placed at that level.
        EXPECT_EQ(diff.path.rfind(c.path, 0), 0u) << c.what << ": " << diff.text();
    }
}
