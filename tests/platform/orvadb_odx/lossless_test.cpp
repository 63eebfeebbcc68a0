// What a file holds comes back as it stood, through the import, the database file, its reopening
// and the export, as any namespace-aware reader sees it.
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_model_index.h"
#include "platform/orvadb/odx/xml_compare.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "tests/platform/orvadb_odx/test_support.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstring>

using namespace odxtest;

namespace {

// A small layer around `inner`, which stands in its base variant after the short name.
std::string losslessLayer(const std::string& inner, const std::string& odxAttributes =
                                                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX " + odxAttributes + " MODEL-VERSION=\"2.2.0\">\n"
           "  <DIAG-LAYER-CONTAINER ID=\"DLC\">\n    <SHORT-NAME>DLC</SHORT-NAME>\n    <BASE-VARIANTS>\n"
           "      <BASE-VARIANT ID=\"BV\">\n        <SHORT-NAME>BV</SHORT-NAME>\n" + inner +
           "      </BASE-VARIANT>\n    </BASE-VARIANTS>\n  </DIAG-LAYER-CONTAINER>\n</ODX>\n";
}

// The round trip of `source` with the export it wrote.
struct LosslessTrip {
    ScratchDir dir;
    odx::RoundTripResult result;
    std::string exported;
    explicit LosslessTrip(const std::string& source, const std::string& name = "doc.odx-d")
    {
        writeFile(dir / name, source);
        result = odx::roundTripFile((dir / name).string(), (dir / "work").string());
        exported = readFile(dir / "work" / "export.odx");
    }
};

struct LosslessDb {
    ODB* db = createKelmotDb(nullptr);
    ~LosslessDb() { db->release(); }
    bool import(const std::filesystem::path& p)
    {
        ImportSettings s(captureCallback);
        s.setImportProperties(false, false, false, true, true, false, false, false);
        return importODXToDatabase(db, {orvadb::fromUtf8(p.string())}, nullptr, s, captureCallback, false);
    }
    OmxBaseVariantPtr baseVariant() { return db->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0); }
};

} // namespace

// A comment, a processing instruction or an element the model does not know, standing inside a
// text, stays at its place in that text; the text itself is what the model reads.
TEST(LosslessText, WhatStandsInsideATextStaysInItsPlace)
{
    const struct {
        const char* what;
        const char* text;    // inside <LONG-NAME> of the base variant
        const char* value;   // the long name the model reads
    } cases[] = {
        {"a comment between words", "Read<!-- c --> data", "Read data"},
        {"a processing instruction", "Re<?mark x?>ad", "Read"},
        {"a comment before the text", "<!--first-->Read", "Read"},
        {"two comments and non-ASCII text", "\xc3\xa4<!--1-->b<!--2-->c", "\xc3\xa4" "bc"},
        {"an element the model does not know", "Read <B>bold</B> data", "Read  data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string element = std::string("<LONG-NAME>") + c.text + "</LONG-NAME>";
        const std::string sd = std::string("<SD SI=\"s\">") + c.text + "</SD>";
        const std::string source =
            losslessLayer("        " + element + "\n        <SDGS><SDG>" + sd + "</SDG></SDGS>\n");
        LosslessTrip trip(source);
        EXPECT_EQ(trip.result.text(), "lossless");
        EXPECT_NE(trip.exported.find(element), std::string::npos) << trip.exported;
        EXPECT_NE(trip.exported.find(sd), std::string::npos) << trip.exported;

        LosslessDb d;
        ASSERT_TRUE(d.import(trip.dir / "doc.odx-d")) << captured().all();
        EXPECT_EQ(orvadb::toUtf8(d.baseVariant()->getLongName()->getContent()), c.value);
    }
}

// A text changed after the import keeps what stood inside it within the text, on a character's
// boundary: the export stays well-formed UTF-8.
TEST(LosslessText, AChangedTextKeepsWhatStoodInsideItWithinCharacters)
{
    ScratchDir dir;
    writeFile(dir / "doc.odx-d", losslessLayer("        <LONG-NAME>a<!--x-->bcdef<?p q?></LONG-NAME>\n"));
    LosslessDb d;
    ASSERT_TRUE(d.import(dir / "doc.odx-d")) << captured().all();
    OmxLongNamePtr longName = d.baseVariant()->getLongName();
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"\xc3\xa4\xc3\xb6", "<LONG-NAME><!--x-->\xc3\xa4\xc3\xb6<?p q?></LONG-NAME>"},
        {"", "<LONG-NAME><!--x--><?p q?></LONG-NAME>"},
        {"abcdefgh", "<LONG-NAME>a<!--x-->bcdef<?p q?>gh</LONG-NAME>"},
    };
    for (const auto& c : cases) {
        longName->setContent(orvadb::fromUtf8(c.value));
        std::string written, error;
        ASSERT_TRUE(odx::writeDocument(d.db->getRoot()->getDiagLayerContainers(0).object(), written, error)) << error;
        EXPECT_NE(written.find(c.written), std::string::npos) << c.value << "\n" << written;
    }
}

namespace {

constexpr const char* kLosslessXsi = "http://www.w3.org/2001/XMLSchema-instance";

// A data dictionary of one DOP whose coded type carries `typeAttributes`; `wrapperAttributes` on
// DATA-OBJECT-PROPS.
std::string typedDop(const std::string& typeAttributes, const std::string& wrapperAttributes = {})
{
    return "        <DIAG-DATA-DICTIONARY-SPEC>\n          <DATA-OBJECT-PROPS" + wrapperAttributes +
           ">\n            <DATA-OBJECT-PROP ID=\"DOP\">\n              <SHORT-NAME>DOP</SHORT-NAME>\n"
           "              <COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>\n"
           "              <DIAG-CODED-TYPE " + typeAttributes + " BASE-DATA-TYPE=\"A_UINT32\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>\n"
           "              <PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/>\n            </DATA-OBJECT-PROP>\n"
           "          </DATA-OBJECT-PROPS>\n        </DIAG-DATA-DICTIONARY-SPEC>\n";
}

// Empty when the document is well-formed with every prefix declared, else libxml2's complaint.
std::string namespaceProblem(const std::string& xml)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    std::string problem;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        problem = e && e->message ? e->message : "not well-formed";
    }
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return problem.empty() ? problem : problem + "\n" + xml;
}

DbObjectClass codedTypeClass(LosslessDb& d)
{
    OmxDataObjectPropPtr dop = d.baseVariant()->getDiagDataDictionarySpec()->getDataObjectProps(0);
    return dop && dop->getDiagCodedType() ? dop->getDiagCodedType().object()->getClassId() : 0;
}

} // namespace

// The kind attribute is read by its namespace, whatever prefix the file gives it and wherever it
// declares it; the export declares every prefix it writes.
TEST(LosslessNamespaces, TheKindIsReadByNamespaceAndWrittenUnderADeclaredPrefix)
{
    const std::string xsi = std::string("\"") + kLosslessXsi + "\"";
    const struct {
        const char* what;
        std::string odxAttributes;
        std::string inner;
        bool lossless;   // a namespace-well-formed file comes back as it was
    } cases[] = {
        {"another prefix on the root", "xmlns:q=" + xsi, typedDop("q:type=\"STANDARD-LENGTH-TYPE\""), true},
        {"declared on the typed element itself", "", typedDop("xmlns:t=" + xsi + " t:type=\"STANDARD-LENGTH-TYPE\""), true},
        {"declared on a wrapper above it", "",
         typedDop("w:type=\"STANDARD-LENGTH-TYPE\"", " xmlns:w=" + xsi), true},
        {"xsi bound to another namespace", "xmlns:xsi=\"urn:other\" xmlns:q=" + xsi,
         typedDop("xsi:type=\"LEADING-LENGTH-INFO-TYPE\" q:type=\"STANDARD-LENGTH-TYPE\""), true},
        {"the prefix used undeclared", "", typedDop("xsi:type=\"STANDARD-LENGTH-TYPE\""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LosslessTrip trip(losslessLayer(c.inner, c.odxAttributes));
        EXPECT_EQ(namespaceProblem(trip.exported), "");
        if (c.lossless)
            EXPECT_EQ(trip.result.text(), "lossless");

        LosslessDb first, again;
        ASSERT_TRUE(first.import(trip.dir / "doc.odx-d")) << captured().all();
        EXPECT_EQ(codedTypeClass(first), eOmxClass_StandardLengthType);
        writeFile(trip.dir / "again.odx-d", trip.exported);
        resetCapture();
        ASSERT_TRUE(again.import(trip.dir / "again.odx-d")) << captured().all();
        EXPECT_EQ(codedTypeClass(again), eOmxClass_StandardLengthType);
        EXPECT_FALSE(captured().contains("Namespace")) << captured().all();
    }
}

namespace {

// The elements standing directly in each `parent` element of a document, one line per parent:
// their names with the ID or ID-REF that tells them apart, in document order.
std::string listsOf(const std::string& xml, const std::string& parent)
{
    std::string out;
    for (size_t at = xml.find("<" + parent); at != std::string::npos; at = xml.find("<" + parent, at + 1)) {
        if (xml[at + parent.size() + 1] != '>' && xml[at + parent.size() + 1] != ' ')
            continue;
        const size_t end = xml.find("</" + parent + ">", at);
        int depth = 0;
        for (size_t p = xml.find('<', at + 1); p < end; p = xml.find('<', p + 1)) {
            if (xml.compare(p, 2, "</") == 0) {
                --depth;
                continue;
            }
            const size_t close = xml.find('>', p);
            const bool empty = xml[close - 1] == '/';
            if (depth == 0) {
                const std::string tag = xml.substr(p + 1, close - p - 1);
                const size_t id = tag.find("ID");
                out += tag.substr(0, tag.find(' ')) + (id == std::string::npos ? "" : " " + tag.substr(id, tag.find(' ', id) - id)) + "; ";
            }
            if (!empty)
                ++depth;
        }
        out += "\n";
    }
    return out;
}

} // namespace

// Lists whose items of several kinds may stand in any mix keep the order of the file through the
// import, the database file, its reopening and the export.
TEST(LosslessLists, ItemsOfOneListKeepTheirMixThroughTheDatabaseAndBack)
{
    const std::string source = readFile(kelmot::test::sourceDir() / "tests/platform/orvadb/data/mixed_lists.odx-d");
    ASSERT_FALSE(source.empty());
    LosslessTrip trip(source);
    EXPECT_EQ(trip.result.text(), "lossless");
    for (const auto& l : trip.result.lines)
        EXPECT_EQ(l.find("ODX order"), std::string::npos) << l;
    for (const char* parent : {"DIAG-COMMS", "DTCS", "TABLE", "DIAG-VARIABLES"}) {
        SCOPED_TRACE(parent);
        const std::string lists = listsOf(source, parent);
        ASSERT_NE(lists.find("REF"), std::string::npos) << lists;
        EXPECT_EQ(listsOf(trip.exported, parent), lists);
    }
}

namespace {

// `xml` with the element from `start` to the first `end` after it moved to just before `before`.
std::string losslessMoved(std::string xml, const std::string& start, const std::string& end, const std::string& before)
{
    const size_t at = xml.find(start);
    const size_t to = at == std::string::npos ? at : xml.find(end, at);
    if (to == std::string::npos || xml.find(before) == std::string::npos)
        return {};
    const std::string element = xml.substr(at, to + end.size() - at);
    xml.erase(at, element.size());
    return xml.insert(xml.find(before), element);
}

} // namespace

// The comparison the round trip judges by: a leave to reorder (for a file whose elements stood
// out of the ODX order) moves elements of different lists only; the items of one list, of one
// kind or several, keep their order. The found side declares every prefix it uses, and a text's
// content is shown whole.
TEST(LosslessCompare, ReportsEveryDifferenceTheReaderCanSee)
{
    const std::string source = readFile(kelmot::test::sourceDir() / "tests/platform/orvadb/data/mixed_lists.odx-d");
    ASSERT_FALSE(source.empty());
    // each list regrouped as the writer did before, its first own item before the references
    const std::string serviceFirst = losslessMoved(source, "<DIAG-SERVICE ID=\"BV.Engine.DS.ReadSpeed\"", "</DIAG-SERVICE>",
                                                   "<DIAG-COMM-REF ID-REF=\"ESD.Common.DS.ReadIdentification\"");
    const std::string dtcFirst = losslessMoved(source, "<DTC ID=\"BV.Engine.DTC.P0300\">", "</DTC>",
                                               "<DTC-REF ID-REF=\"ESD.Common.DTC.P0100\"");
    const std::string rowFirst = losslessMoved(source, "<TABLE-ROW ID=\"BV.Engine.TAB.Modes.Warmup\">", "</TABLE-ROW>",
                                               "<TABLE-ROW-REF ID-REF=\"ESD.Common.TAB.Modes.Idle\"");
    const std::string variableFirst = losslessMoved(source, "<DIAG-VARIABLE ID=\"BV.Engine.DV.Rpm\">", "</DIAG-VARIABLE>",
                                                    "<DIAG-VARIABLE-REF ID-REF=\"ESD.Common.DV.Voltage\"");
    const std::string sdgs = "<SDGS><SDG><SD>x</SD></SDG></SDGS>";
    std::string withSdgs = source, sdgsFirst = source;
    withSdgs.insert(withSdgs.find("</BASE-VARIANT>"), sdgs);
    sdgsFirst.insert(sdgsFirst.find("<DIAG-DATA-DICTIONARY-SPEC>", sdgsFirst.find("<BASE-VARIANT ")), sdgs);
    std::string undeclared = source;
    undeclared.erase(undeclared.find(" xmlns:xsi="), std::string(" xmlns:xsi=\"") .size() + std::strlen(kLosslessXsi) + 1);
    const struct {
        const char* what;
        std::string expected, found;
        const char* path;   // of the difference; null: equal, after a reordering
    } cases[] = {
        {"services before references", source, serviceFirst, "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT/DIAG-COMMS"},
        {"DTCs before DTC references", source, dtcFirst,
         "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT/DIAG-DATA-DICTIONARY-SPEC/DTC-DOPS/DTC-DOP/DTCS"},
        {"rows before row references", source, rowFirst,
         "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT/DIAG-DATA-DICTIONARY-SPEC/TABLES/TABLE"},
        {"variables before variable references", source, variableFirst,
         "/ODX/DIAG-LAYER-CONTAINER/BASE-VARIANTS/BASE-VARIANT/DIAG-VARIABLES"},
        {"a prefix the found side does not declare", source, undeclared, "/"},
        {"elements of different lists moved", sdgsFirst, withSdgs, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.found.empty());
        odx::XmlDifference diff;
        bool reordered = false;
        const bool same = odx::compareXmlCanonical(c.expected, c.found, &diff, &reordered, odx::sharedListOf);
        EXPECT_EQ(same, c.path == nullptr) << diff.text();
        if (c.path)
            EXPECT_EQ(diff.path, c.path) << diff.text();
        else
            EXPECT_TRUE(reordered);
    }

    odx::XmlDifference diff;
    EXPECT_FALSE(odx::compareXmlCanonical("<A><B>Read<!-- c --> data</B></A>", "<A><B>Read data<!-- c --></B></A>", &diff));
    EXPECT_EQ(diff.path, "/A/B");
    EXPECT_EQ(diff.expected, "content \"Read<!-- c --> data\"");
    EXPECT_EQ(diff.found, "content \"Read data<!-- c -->\"");
}
