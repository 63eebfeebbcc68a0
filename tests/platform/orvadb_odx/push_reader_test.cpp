// The ODX reader's push input against libxml2's streaming reader: node for node the same types,
// depths, names, values, attributes, lines and subtrees, and the same errors.
#include "platform/orvadb/odx/xml_input.h"
#include "platform/orvadb/odx/xml_push_reader.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <sstream>

using namespace odx;

namespace {

// Both readers' subtrees go through this one function, so a difference in the text comes from the
// trees. A missing node gives a text too and shows up in the comparison.
std::string dumped(xmlNodePtr n)
{
    if (!n)
        return "(none)";
    xmlBufferPtr b = xmlBufferCreate();
    xmlNodeDump(b, n->doc, n, 0, 0);
    // The content belongs to the buffer, so it is copied before the buffer is freed.
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
    xmlBufferFree(b);
    return out;
}

// A null must not reach the stream as a char pointer. An absent value and an empty one therefore
// look the same in the comparison.
const char* s(const xmlChar* v) { return v ? reinterpret_cast<const char*>(v) : ""; }

// libxml2 reports blank text under two types of its own; both become plain text here. Only the
// streaming side is mapped, so the push reader has to report blanks as text itself.
int textType(int t)
{
    return t == XML_READER_TYPE_WHITESPACE || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ? XML_READER_TYPE_TEXT : t;
}

// One line per node: what the ODX reader asks of its input. Subtrees of elements are dumped
// where `expandAll`.
std::string streamOf(SafeXmlReader& r, bool expandAll)
{
    std::ostringstream out;
    int rc;
    while ((rc = r.next()) == 1) {
        xmlTextReaderPtr x = r.raw();
        // The layout must stay the same, character by character, as in the overload for the push
        // reader; change both together.
        out << textType(r.type()) << " d" << xmlTextReaderDepth(x) << " l" << r.line() << " " << s(xmlTextReaderConstName(x))
            << " [" << s(xmlTextReaderConstLocalName(x)) << " " << s(xmlTextReaderConstNamespaceUri(x)) << "] ="
            << s(xmlTextReaderConstValue(x)) << (xmlTextReaderIsEmptyElement(x) == 1 ? " empty" : "");
        if (r.type() == XML_READER_TYPE_ELEMENT) {
            // libxml2 visits namespace declarations as attributes too, so they are part of the
            // compared line.
            if (xmlTextReaderMoveToFirstAttribute(x) == 1) {
                do
                    out << " @" << s(xmlTextReaderConstName(x)) << "[" << s(xmlTextReaderConstLocalName(x)) << " "
                        << s(xmlTextReaderConstNamespaceUri(x)) << "]=" << s(xmlTextReaderConstValue(x));
                while (xmlTextReaderMoveToNextAttribute(x) == 1);
                // The loop leaves the cursor on the last attribute; the expansion and the next
                // step are to start from the element.
                xmlTextReaderMoveToElement(x);
            }
            // Expanding doesn't skip the children: next() still goes into them, so a nested
            // element is dumped again inside each of its ancestors. That is costly for large
            // input.
            if (expandAll)
                out << " tree " << dumped(xmlTextReaderExpand(x));
        }
        out << "\n";
    }
    // The final result and the error are part of the text, so a reader that stops early differs
    // even if its nodes agree up to there.
    out << "rc " << rc << " " << r.error() << "\n";
    for (const auto& w : r.takeWarnings())
        out << "warning " << w << "\n";
    return out.str();
}

// Same walk and same layout as above, with the push reader's own calls. Its type is written
// unmapped.
std::string streamOf(XmlPushReader& r, bool expandAll)
{
    std::ostringstream out;
    int rc;
    while ((rc = r.next()) == 1) {
        out << r.type() << " d" << r.depth() << " l" << r.line() << " " << r.name() << " [" << r.localName() << " "
            << r.namespaceUri() << "] =" << r.value() << (r.isEmptyElement() ? " empty" : "");
        if (r.type() == XML_READER_TYPE_ELEMENT) {
            if (r.firstAttribute()) {
                do
                    out << " @" << r.name() << "[" << r.localName() << " " << r.namespaceUri() << "]=" << r.value();
                while (r.nextAttribute());
                // Back from the last attribute, as in the other overload, before expand() and
                // next().
                r.toElement();
            }
            if (expandAll)
                out << " tree " << dumped(r.expand());
        }
        out << "\n";
    }
    out << "rc " << rc << " " << r.error() << "\n";
    for (const auto& w : r.takeWarnings())
        out << "warning " << w << "\n";
    return out.str();
}

// A failed ASSERT returns from this helper only; a caller that loops goes on with its next
// document.
void expectSameStream(const std::string& xml, const std::string& what, bool expandAll)
{
    SafeXmlReader a;
    XmlPushReader b;
    // Both get the same document name because error texts contain it.
    ASSERT_TRUE(a.openMemory(xml.data(), xml.size(), "doc.odx-d")) << what;
    ASSERT_TRUE(b.openMemory(xml.data(), xml.size(), "doc.odx-d")) << what;
    EXPECT_EQ(streamOf(b, expandAll), streamOf(a, expandAll)) << what;
}

// Only the error counts for a document that fails: the streaming reader reads ahead and stops
// some nodes earlier. `own` is where the push input tells better: the streaming reader gives a
// document type declaration the line its parser has read up to.
void expectSameError(const std::string& xml, const std::string& what, const std::string& own)
{
    SafeXmlReader a;
    XmlPushReader b;
    ASSERT_TRUE(a.openMemory(xml.data(), xml.size(), "doc.odx-d")) << what;
    ASSERT_TRUE(b.openMemory(xml.data(), xml.size(), "doc.odx-d")) << what;
    // Runs to the end or the error without looking at the nodes.
    while (a.next() == 1) {
    }
    int rc;
    while ((rc = b.next()) == 1) {
    }
    // Reaching the normal end would be wrong, as each document given here has to fail.
    EXPECT_EQ(rc, -1) << what;
    // An empty `own` asks for exactly the streaming reader's text.
    EXPECT_EQ(b.error(), own.empty() ? a.error() : own) << what;
    // Two empty texts would pass the comparison above, so an error without a message is caught
    // here.
    EXPECT_FALSE(b.error().empty()) << what;
}

} // namespace

TEST(XmlPushReader, GivesTheNodesOfTheStreamingReader)
{
    const char* ns = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    struct Case {
        const char* what;
        std::string xml;
    } cases[] = {
        {"prolog, comments, instructions",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- head -->\n<?pi data?>\n<?bare?>\n<?blank ?>\n<ODX>\n  "
         "<!--in-->\n  <A/>\n  <B></B>\n</ODX>\n<!-- tail -->\n"},
        {"namespaces and prefixes",
         std::string("<ODX ") + ns + " xmlns=\"urn:d\" xmlns:q=\"urn:q\" MODEL-VERSION=\"2.2.0\">\n<q:X q:a=\"1\" xsi:type=\"T\">"
             "<Y xmlns:q=\"urn:other\" q:b=\"2\"/></q:X>\n<Z xml:lang=\"de\"/></ODX>"},
        {"undeclared prefixes", "<ODX>\n<A xsi:type=\"T\">\n<p:B/>\n</A>\n</ODX>"},
        {"references of the language in texts and attributes",
         "<ODX A=\"&lt;1&gt; &amp; &quot;q&quot; &#38; &#x41;&#10;x\tz\">a&amp;b&#x41;&lt;c&gt; d\r\ne</ODX>"},
        {"cdata and mixed content",
         "<ODX><DESC><p>one <b>two</b> &amp; <![CDATA[<raw> & ]]>three</p><!--c--><?x y?></DESC><![CDATA[]]></ODX>"},
        {"xml:space", "<ODX xml:space=\"preserve\">  <A>  </A>\n</ODX>"},
        {"non-ASCII", "<ODX N=\"Grüße\">Überdruck – 5 °C</ODX>"},
    };
    // Subtrees are compared as well, which these small documents can afford.
    for (const auto& c : cases)
        expectSameStream(c.xml, c.what, true);
}

TEST(XmlPushReader, JoinsTextsAndValuesOverTheInputsPieces)
{
    // texts and attributes of every length around the parser's pieces of the input
    std::string xml = "<ODX>\n";
    // Grows until the document has 3 MiB, so it can't arrive in one small piece.
    for (int i = 0; xml.size() < (size_t(3) << 20); ++i) {
        // The lengths jump rather than climb: 1, 998, 1995 and so on up to 69791 at i = 70, then
        // 788 at i = 71. The changing letter makes a piece joined to the wrong text visible.
        std::string t(static_cast<size_t>(1 + i * 997 % 70000), static_cast<char>('a' + i % 26));
        // A reference in the middle of the text, which must still come out as one joined value.
        if (i % 3 == 0)
            t.insert(t.size() / 2, "&amp;");
        // substr() stops at the end of the text: i = 1 takes 31 of 998 characters, i = 71 asks for
        // 2201 and gets all 788.
        xml += "<E V=\"" + t.substr(0, static_cast<size_t>(i * 31 % 5000)) + "\">" + t + "</E>\n";
        // Inside CDATA the inserted "&amp;" is no reference and stays as five characters, as at i
        // = 0.
        if (i % 7 == 0)
            xml += "<![CDATA[" + t + "]]>";
    }
    xml += "</ODX>\n";
    // No subtrees: the root's dump alone would repeat the whole document.
    expectSameStream(xml, "large texts", false);
}

TEST(XmlPushReader, FailsAsTheStreamingReaderDoes)
{
    std::string deep;
    // Two levels more than the limit. The end tags below balance the document, so its depth is the
    // only reason to fail.
    for (int i = 0; i < kMaxXmlDepth + 2; ++i)
        deep += "<A>";
    for (int i = 0; i < kMaxXmlDepth + 2; ++i)
        deep += "</A>";
    struct Case {
        const char* what;
        std::string xml;
        std::string own;
    } cases[] = {
        {"truncated", "<ODX>\n<A>\n", ""},
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE ODX [<!ENTITY a \"x\">]>\n<ODX>&a;</ODX>",
         "Error: doc.odx-d(2): document type declarations are not accepted"},
        {"external entity", "<!DOCTYPE ODX [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ODX>&e;</ODX>", ""},
        {"undefined entity", "<ODX>\n&undefined;</ODX>", ""},
        {"too deep", deep, ""},
        {"mismatched tags", "<ODX>\n<A>\n</B>\n</ODX>", ""},
        {"attribute twice", "<ODX>\n<A\n X=\"1\" X=\"2\"/></ODX>", ""},
        {"no root", "<!-- nothing -->\n", ""},
        {"text after the root", "<ODX/>\ntext", ""},
    };
    for (const auto& c : cases)
        expectSameError(c.xml, c.what, c.own);
}

TEST(XmlPushReader, ReadsTheRealFilesAsTheStreamingReaderDoes)
{
    const auto files = odxtest::testdataFiles();
    if (files.empty())
        GTEST_SKIP() << "no test data folder (set KELMOT_TESTDATA)";
    for (const auto& f : files) {
        const std::string xml = odxtest::readFile(f);
        // Zip packages begin with "PK" and are no XML. The content decides, not the file
        // extension.
        if (xml.rfind("PK", 0) == 0)
            continue;
        // The path appears only in the failure message; the readers still see the fixed document
        // name.
        expectSameStream(xml, f.string(), true);
    }
}
