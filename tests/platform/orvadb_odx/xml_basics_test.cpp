// The hardened XML input, the canonical comparison and the PDX archive layer.
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/odx/xml_compare.h"
#include "platform/orvadb/odx/xml_input.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

using namespace odx;
using odxtest::ScratchDir;
using odxtest::makeZip;

namespace {

// Reads to the end and returns the last code of next(): 0 after a complete document, -1 after a
// refused or broken one. The reader's position is used up afterwards, but its error text can still
// be asked for.
int readAll(SafeXmlReader& r)
{
    int rc;
    while ((rc = r.next()) == 1) {
    }
    return rc;
}

// Well-formed elements without text, one inside the other: nested(2) is "<A><A></A></A>".
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<A>";
    for (int i = 0; i < depth; ++i)
        s += "</A>";
    return s;
}

} // namespace

// Each fault has to surface while reading, not when opening, and as a message that leads to its
// place in the document. The depth case is built from kMaxXmlDepth, so it stays beyond the limit
// when that constant changes.
TEST(SafeXmlInput, RefusesUnsafeOrBrokenDocumentsWithFileAndLine)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"truncated", "<ODX>\n<A>\n", ""},
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE ODX [<!ENTITY a \"x\">]>\n<ODX>&a;</ODX>",
         "document type declarations are not accepted"},
        {"external entity", "<!DOCTYPE ODX [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ODX>&e;</ODX>",
         "document type declarations are not accepted"},
        {"undefined entity", "<ODX>\n&undefined;</ODX>", "undefined"},
        {"too deep", nested(kMaxXmlDepth + 2), "elements are nested too deeply"},
        {"mismatched tags", "<ODX><A></B></ODX>", ""},
    };
    for (const auto& c : cases) {
        SafeXmlReader r;
        ASSERT_TRUE(r.openMemory(c.xml.data(), c.xml.size(), "doc.odx-d")) << c.what;
        EXPECT_EQ(readAll(r), -1) << c.what;
        // "Error: <file>(<line>): <reason>" with a line inside the document
        const std::string& e = r.error();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(e.rfind("Error: doc.odx-d(", 0), 0u) << c.what << ": " << e;
        // atoi starts behind the bracket and stops at the closing one: "Error: doc.odx-d(3): ..."
        // gives 3. Without digits it gives 0, which the next check turns down.
        int line = std::atoi(e.c_str() + std::string("Error: doc.odx-d(").size());
        EXPECT_GE(line, 1) << c.what << ": " << e;
        EXPECT_NE(e.find("): ", 0), std::string::npos) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << c.what << ": " << e;
    }
}

// Refusing document types must not cost the references XML itself defines: "a&amp;b&#x41;" needs
// no declaration and reads as "a&bA". The fifty nested elements add no text, they only show that
// ordinary depth passes.
TEST(SafeXmlInput, ReadsOrdinaryDocumentsAndKeepsEntitiesOfTheLanguage)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<ODX A=\"&lt;1&gt;\">a&amp;b&#x41;" +
                      nested(50) + "</ODX>";
    SafeXmlReader r;
    ASSERT_TRUE(r.openMemory(xml.data(), xml.size(), "ok.odx"));
    std::string text;
    int rc;
    // Text is joined over all text nodes, so the result does not depend on how the parser splits
    // it.
    while ((rc = r.next()) == 1)
        if (xmlTextReaderNodeType(r.raw()) == XML_READER_TYPE_TEXT)
            text += reinterpret_cast<const char*>(xmlTextReaderConstValue(r.raw()));
    EXPECT_EQ(rc, 0) << r.error();
    EXPECT_EQ(text, "a&bA");

    SafeXmlReader missing;
    // A missing file may be noticed on opening or on the first read; both satisfy this. The
    // message must still carry the display name passed as second argument, not the path on disk.
    EXPECT_FALSE(missing.openFile("/nonexistent/x.odx", "x.odx") && readAll(missing) == 0);
    EXPECT_EQ(missing.error().rfind("Error: x.odx(", 0), 0u) << missing.error();
}

// The equal pair differs in the XML declaration, attribute order, indentation between elements and
// the two spellings of an empty element. The unequal cases change what must count, and the
// expected path tells where. A changed value or text is reported at its own element, while a
// moved, missing or altered child is reported at the parent. So "t " for "t" gives /ODX/A/B, but a
// lost second C gives /ODX/A. A comment ahead of the root belongs to "/". The first C has no
// index, the second is C[2].
TEST(XmlCompare, IgnoresLayoutAndAttributeOrderOnly)
{
    const std::string base =
        "<?xml version=\"1.0\"?>\n<!--head-->\n<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\">"
        "<A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/><C/></A></ODX>";
    const std::string same =
        "<!--head--><ODX V=\"1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <A N=\"n\" ID=\"a\">\n"
        "    <B>t</B>\n    <!--c-->\n    <C xsi:type=\"X\"></C>\n    <C/>\n  </A>\n</ODX>\n";
    XmlDifference d;
    EXPECT_TRUE(compareXmlCanonical(base, same, &d)) << d.text();

    struct Case {
        const char* what;
        std::string found;
        const char* path;
    } cases[] = {
        {"element order", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><!--c--><B>t</B><C xsi:type=\"X\"/><C/></A></ODX>", "/ODX/A"},
        {"text", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t </B><!--c--><C xsi:type=\"X\"/><C/></A></ODX>", "/ODX/A/B"},
        {"attribute value", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"2\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/><C/></A></ODX>", "/ODX"},
        {"missing attribute", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C/><C/></A></ODX>", "/ODX/A/C"},
        {"comment text", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--d--><C xsi:type=\"X\"/><C/></A></ODX>", "/ODX/A"},
        {"leading comment", "<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/><C/></A></ODX>", "/"},
        {"namespace", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:q=\"urn:q\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/><C/></A></ODX>", "/ODX"},
        {"second of a name", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/><C>x</C></A></ODX>", "/ODX/A/C[2]"},
        {"missing element", "<!--head--><ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" V=\"1\"><A ID=\"a\" N=\"n\"><B>t</B><!--c--><C xsi:type=\"X\"/></A></ODX>", "/ODX/A"},
        {"not well-formed", "<ODX><A></ODX>", "/"},
    };
    for (const auto& c : cases) {
        XmlDifference diff;
        // The base is the expected side, the case the found side; swapping them would swap the two
        // texts in the difference.
        EXPECT_FALSE(compareXmlCanonical(base, c.found, &diff)) << c.what;
        EXPECT_EQ(diff.path, c.path) << c.what << ": " << diff.text();
        EXPECT_NE(diff.expected, diff.found) << c.what;
    }
}

// A name is judged by where it ends up, not by whether it contains "..". "data/../inside.odx-d"
// goes one folder down and back, so it stays inside, while "a/../../x" ends one level above.
// "a/.." leaves no member name at all. Backslashes count as separators too, hence "a\..\x" passes
// and "a\..\..\x" does not.
TEST(PdxArchive, RefusesMembersThatLeaveThePackage)
{
    EXPECT_TRUE(isSafeArchiveName("index.xml"));
    for (const char* good : {"sub/dir/a..b.odx-d", "data/../inside.odx-d", "./a/./b", "a\\..\\x"})
        EXPECT_TRUE(isSafeArchiveName(good)) << good;
    for (const char* bad : {"../x", "a/../../x", "..", "a/..", "/etc/passwd", "\\x", "C:x", "a\\..\\..\\x", ""})
        EXPECT_FALSE(isSafeArchiveName(bad)) << bad;

    ScratchDir dir;
    // One bad member makes the whole package fail on opening, even beside a good index.xml, and
    // the error has to name it. The zip is truncated and rebuilt in each round, so no member of
    // the round before remains.
    for (const char* bad : {"../x", "/abs/x", "a/../../x"}) {
        auto pdx = dir / "bad.pdx";
        makeZip(pdx, {{"index.xml", "<CATALOG/>"}, {bad, "payload"}});
        PdxArchive a;
        std::string error;
        EXPECT_FALSE(a.open(pdx.string(), getPdxExtractLimit(), error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// The limit applies to the sum of the unpacked sizes, not to the single member or the file on
// disk. Here the sum is 10 + 1048576 + 1048576 = 2097162 bytes: above 1 << 20 (1048576), below 3
// << 20 (3145728). Neither big member exceeds the lower limit alone, so only adding them up
// refuses the package.
TEST(PdxArchive, BoundsTheUnpackedSizeAndTellsNonZips)
{
    ScratchDir dir;
    std::string big(1 << 20, 'A');   // compresses to almost nothing
    makeZip(dir / "bomb.pdx", {{"index.xml", "<CATALOG/>"}, {"a.bin", big}, {"b.bin", big}});
    PdxArchive a;
    std::string error;
    EXPECT_FALSE(a.open((dir / "bomb.pdx").string(), 1 << 20, error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;

    PdxArchive b;
    ASSERT_TRUE(b.open((dir / "bomb.pdx").string(), 3 << 20, error)) << error;
    std::string data;
    EXPECT_TRUE(b.read("a.bin", data, error));
    EXPECT_EQ(data.size(), big.size());
    EXPECT_FALSE(b.read("missing.odx", data, error));

    odxtest::writeFile(dir / "text.pdx", "this is not a zip archive");
    PdxArchive c;
    EXPECT_FALSE(c.open((dir / "text.pdx").string(), 1 << 20, error));
    EXPECT_NE(error.find("not a PDX package"), std::string::npos) << error;
}

// One member brings its bytes along, the other is read from a file on disk, and both must end up
// in the same package.
TEST(PdxArchive, WritesPackagesThatReadBack)
{
    ScratchDir dir;
    odxtest::writeFile(dir / "jobs.py", "print(1)\n");
    std::vector<PdxMember> members = {{"index.xml", "<CATALOG/>", ""}, {"jobs.py", "", (dir / "jobs.py").string()}};
    std::string error;
    ASSERT_TRUE(writePdxArchive((dir / "out.pdx").string(), members, error)) << error;
    PdxArchive a;
    ASSERT_TRUE(a.open((dir / "out.pdx").string(), getPdxExtractLimit(), error)) << error;
    std::string data;
    // The lookup ignores case and returns the name under which the member is stored, which read()
    // then takes.
    ASSERT_TRUE(a.read(a.find("JOBS.PY"), data, error)) << error;
    EXPECT_EQ(data, "print(1)\n");

    // The name rule holds for writing as well, and a refused package must leave no file behind.
    EXPECT_FALSE(writePdxArchive((dir / "evil.pdx").string(), {{"../evil", "x", ""}}, error));
    EXPECT_FALSE(std::filesystem::exists(dir / "evil.pdx"));
    // These members were written without trouble above, so only the absent folder can make this
    // fail: the writer does not create it.
    EXPECT_FALSE(writePdxArchive((dir / "nofolder" / "x.pdx").string(), members, error));
}
