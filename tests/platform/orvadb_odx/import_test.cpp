// ODX and PDX import: bad input leaves the database alone, references across documents, messages,
// lenient input and the import settings.
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/odx/xml_compare.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace odxtest;

namespace {

// Drives the importer and exporter with small documents and packages written to a scratch
// directory, and judges them by their return value, the captured messages and the XML written
// back. The two documents at the top belong together: the spec refers to the subset by ID and
// document name, so importing the spec alone leaves an open link and importing both closes it.
// Comparisons of XML are canonical, so layout may differ while content may not. Messages gather in
// a shared capture, which has to be reset before the call whose messages a test wants to look at.
// The package tests build their zips here and read the written ones back.
const char* kSubsetA = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <COMPARAM-SUBSET ID="CS.A" CATEGORY="TRANSPORT">
    <SHORT-NAME>A</SHORT-NAME>
    <LONG-NAME>Subset A</LONG-NAME>
    <COMPARAMS>
      <COMPARAM ID="CS.A.CP_One" CPTYPE="STANDARD" PARAM-CLASS="TIMING" CPUSAGE="ECU-COMM">
        <SHORT-NAME>CP_One</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>5</PHYSICAL-DEFAULT-VALUE>
        <DATA-OBJECT-PROP-REF ID-REF="CS.A.DOP_X"/>
      </COMPARAM>
    </COMPARAMS>
    <DATA-OBJECT-PROPS>
      <DATA-OBJECT-PROP ID="CS.A.DOP_X">
        <SHORT-NAME>DOP_X</SHORT-NAME>
        <COMPU-METHOD>
          <CATEGORY>IDENTICAL</CATEGORY>
        </COMPU-METHOD>
        <DIAG-CODED-TYPE xsi:type="STANDARD-LENGTH-TYPE" BASE-DATA-TYPE="A_UINT32">
          <BIT-LENGTH>8</BIT-LENGTH>
        </DIAG-CODED-TYPE>
        <PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/>
      </DATA-OBJECT-PROP>
    </DATA-OBJECT-PROPS>
  </COMPARAM-SUBSET>
</ODX>
)";

// Its one outside reference names both the ID CS.A and the document A. Several tests rely on this
// link being open until kSubsetA is imported.
const char* kSpecUsingA = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <COMPARAM-SPEC ID="CPS.S">
    <SHORT-NAME>S</SHORT-NAME>
    <PROT-STACKS>
      <PROT-STACK ID="CPS.S.PS">
        <SHORT-NAME>PS</SHORT-NAME>
        <PDU-PROTOCOL-TYPE>ISO_15765_3_on_ISO_15765_2</PDU-PROTOCOL-TYPE>
        <PHYSICAL-LINK-TYPE>ISO_11898_2_DWCAN</PHYSICAL-LINK-TYPE>
        <COMPARAM-SUBSET-REFS>
          <!-- transport -->
          <COMPARAM-SUBSET-REF ID-REF="CS.A" DOCREF="A" DOCTYPE="COMPARAM-SUBSET"/>
        </COMPARAM-SUBSET-REFS>
      </PROT-STACK>
    </PROT-STACKS>
  </COMPARAM-SPEC>
</ODX>
)";

// Owns a database without a file path and releases it when the scope ends, also when an ASSERT
// leaves the test early.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    ~Db() { db->release(); }
};

std::vector<MString> paths(std::initializer_list<std::filesystem::path> ps)
{
    std::vector<MString> out;
    for (const auto& p : ps)
        out.push_back(orvadb::fromUtf8(p.string()));
    return out;
}

// All files go into a single import call, which matters for tests on file order and on names
// repeated within one import. The fourth and fifth properties keep descriptions and SDGs, so a
// document can be compared in full after export.
bool importFiles(ODB* db, std::initializer_list<std::filesystem::path> ps)
{
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, paths(ps), nullptr, s, captureCallback, false);
}

long importPdx(ODB* db, const std::filesystem::path& p)
{
    return importPDXToDatabase(db, orvadb::fromUtf8(p.string()).c_str(), captureCallback);
}

// Puts each file into an A-block of its own, in the order given. Tests rely on this: the file at
// index i of the list is the first file of A-block i in the imported catalog. File names are
// inserted without XML escaping.
std::string indexXml(const std::vector<std::string>& files)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\">"
                    "<SHORT-NAME>cat</SHORT-NAME><ABLOCKS>";
    for (const auto& f : files)
        s += "<ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>diagnostic_data</SHORT-NAME><FILES><FILE>" + f +
             "</FILE></FILES></ABLOCK>";
    return s + "</ABLOCKS></CATALOG>";
}

// Every reference holder below o.
void collectRefs(ODBObject* o, std::vector<ODBReferencePtr>& out)
{
    // Works from the class metadata, so it finds references in any class without naming one. A
    // single reference is taken when it is set and its holder has a kind; a reference list gives
    // all its entries.
    for (const orvadb::MemberMeta* m : o->getClassMeta()->members) {
        if (m->kind == orvadb::MemberKind::Ref && orvadb::getReferenceCount(o, m)) {
            ODBReferencePtr h = orvadb::getReference(o, m);
            if (h && h->getKind())
                out.push_back(h);
        } else if (m->kind == orvadb::MemberKind::RefList) {
            for (uint32_t i = 0; i < orvadb::getReferenceCount(o, m); ++i)
                out.push_back(orvadb::getReferenceAt(o, m, i));
        }
    }
    // Goes down through all child lists after the object's own references, so the result is in
    // depth-first order with a parent ahead of its children.
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i)
            collectRefs(o->getChild(l, i), out);
}

// Compares the ID alone, not the document name, and returns the first match in the order of
// collectRefs. An empty pointer means that no reference carries this ID.
ODBReferencePtr findRef(ODB* db, const std::string& idRef)
{
    std::vector<ODBReferencePtr> refs;
    OmxKelmotDbPtr root = db->getRoot();
    collectRefs(root.object(), refs);
    for (auto& r : refs)
        if (orvadb::toUtf8(r->getIdRef()) == idRef)
            return r;
    return {};
}

// Looks at the direct children of the root, in whichever list they stand, and not below them. Null
// means there is no such document, which tests use to show that an import was undone or refused.
ODBObject* container(ODB* db, const std::string& shortName)
{
    OmxKelmotDbPtr root = db->getRoot();
    ODBObject* r = root.object();
    for (uint32_t l = 0; l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i)
            if (orvadb::toUtf8(r->getChild(l, i)->getShortName()) == shortName)
                return r->getChild(l, i);
    return nullptr;
}

std::string exported(ODB* db, const std::string& shortName)
{
    std::string out, error;
    EXPECT_TRUE(odx::writeDocument(container(db, shortName), out, error)) << error;
    return out;
}

} // namespace

// The plain case that the other tests vary: one correct file, no warning, one progress call, and
// the same content on the way out.
TEST(OdxImport, ReadsAndWritesBackAFixture)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    Db d;
    resetCapture();
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"})) << captured().all();
    EXPECT_FALSE(captured().contains("Warning")) << captured().all();
    EXPECT_EQ(captured().progressCalls, 1);
    odx::XmlDifference diff;
    EXPECT_TRUE(odx::compareXmlCanonical(kSubsetA, exported(d.db, "A"), &diff)) << diff.text();
    // the import is one undo step of its own
    EXPECT_FALSE(d.db->hasPendingChanges());
    // Undoing a single step must take the whole document away. If the import were split into
    // several steps, the container would still be there after one undo.
    ASSERT_GE(d.db->getUndoCount(), 1u);
    d.db->undo();
    EXPECT_EQ(container(d.db, "A"), nullptr);
}

TEST(OdxImport, ValuesKeepTheirSpelling)
{
    // typed members (a bit length, an enumeration) written back exactly as they were read
    for (const char* bits : {"8", "08", " 8", "0", "4294967295", "99999999999", "x1"}) {
        for (const char* type : {"A_UINT32", "A_FLOAT64", "A_BOGUS"}) {
            std::string source = kSubsetA;
            // The first match of the base type text is in the coded type, which stands ahead of
            // the physical type, so the physical type keeps A_UINT32. The opening bracket at the
            // end of the length pattern makes it match the complete value 8.
            const std::string length = "<BIT-LENGTH>8<", base = "BASE-DATA-TYPE=\"A_UINT32\"";
            source.replace(source.find(length), length.size(), std::string("<BIT-LENGTH>") + bits + "<");
            source.replace(source.find(base), base.size(), std::string("BASE-DATA-TYPE=\"") + type + "\"");
            ScratchDir dir;
            writeFile(dir / "A.odx-cs", source);
            Db d;
            ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"})) << bits << " " << type;
            odx::XmlDifference diff;
            EXPECT_TRUE(odx::compareXmlCanonical(source, exported(d.db, "A"), &diff)) << bits << " " << type << ": " << diff.text();
        }
    }
}

TEST(OdxImport, AnElementReadWithoutItsIdStaysWithout)
{
    // What the file says is kept: the IDs that elements made in the database get are not given
    // to elements read.
    std::string source = kSubsetA;
    // The leading space belongs to the pattern, so that the attribute goes together with its
    // separator. The references in the document do not point to this ID, so removing it opens no
    // link.
    const std::string id = " ID=\"CS.A.CP_One\"";
    source.erase(source.find(id), id.size());
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", source);
    Db d;
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"}));
    odx::XmlDifference diff;
    EXPECT_TRUE(odx::compareXmlCanonical(source, exported(d.db, "A"), &diff)) << diff.text();
}

namespace {

// Gives a member of a zip another compression method in its local header, its central directory
// entry or both, as a writer of other methods (or a broken one) leaves it.
void setMemberMethod(const std::filesystem::path& zip, const std::string& member, uint16_t method, bool local, bool central)
{
    // The file is patched in memory and written back at the same size. Just the two method bytes
    // change, so the offsets kept in the zip stay right while the packed data no longer fits the
    // method named.
    std::string b = readFile(zip);
    // Zip numbers are little-endian: the bytes 07 00 read as 7, the length of "S.odx-c". The casts
    // to uint8_t keep a byte above 0x7f from turning negative before the two are joined.
    auto u16 = [&](size_t at) { return static_cast<size_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
    // Local headers and central directory entries hold the same fields at different distances from
    // their signature, so the caller passes the positions of name length, name and method. The
    // length is compared as well as the text, so a member is matched by its full name.
    auto patch = [&](const char* signature, size_t nameLength, size_t nameAt, size_t methodAt) {
        for (size_t at = b.find(signature); at != std::string::npos; at = b.find(signature, at + 4))
            if (b.compare(at + nameAt, u16(at + nameLength), member) == 0 && u16(at + nameLength) == member.size()) {
                // The low byte goes first: method 77 is stored as 4D 00.
                b[at + methodAt] = static_cast<char>(method & 0xff);
                b[at + methodAt + 1] = static_cast<char>(method >> 8);
            }
    };
    // In a local header the name length is at byte 26, the name at 30 and the method at 8.
    if (local)
        patch("PK\x03\x04", 26, 30, 8);
    // In a central directory entry the same fields are at 28, 46 and 10.
    if (central)
        patch("PK\x01\x02", 28, 46, 10);
    writeFile(zip, b);
}

} // namespace

TEST(OdxImport, BadInputGivesAMessageAndLeavesTheDatabaseAlone)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    writeFile(dir / "S.odx-c", kSpecUsingA);
    std::string otherS = kSpecUsingA;
    // The text replaced is 27 characters long. The document keeps its own short name S and differs
    // just in the protocol stack, which makes it a clash of names with other content.
    otherS.replace(otherS.find("<SHORT-NAME>PS</SHORT-NAME>"), 27, "<SHORT-NAME>PS2</SHORT-NAME>");
    writeFile(dir / "S2.odx-c", otherS);
    std::string otherA = kSubsetA;
    // Changes the long name alone, so this file is still document A but no longer equal to the one
    // already imported.
    otherA.replace(otherA.find("Subset A"), 8, "Subset B");
    writeFile(dir / "A2.odx-cs", otherA);
    // The first 300 characters end inside the protocol stack, so the root element is never closed.
    writeFile(dir / "truncated.odx-d", std::string(kSpecUsingA).substr(0, 300));
    writeFile(dir / "root.odx", "<CATALOG><SHORT-NAME>x</SHORT-NAME></CATALOG>");
    writeFile(dir / "kind.odx", "<ODX MODEL-VERSION=\"2.2.0\"><FOO-SPEC><SHORT-NAME>x</SHORT-NAME></FOO-SPEC></ODX>");
    writeFile(dir / "empty.odx", "");
    writeFile(dir / "text.pdx", "plain text, not a package");
    makeZip(dir / "noindex.pdx", {{"S.odx-c", kSpecUsingA}});
    // The escaping entry is not listed in index.xml, yet the package has to be refused: the names
    // of unlisted members count too.
    makeZip(dir / "dotdot.pdx", {{"index.xml", indexXml({"S.odx-c"})}, {"S.odx-c", kSpecUsingA}, {"../kelmot_escaped_entry", "x"}});
    makeZip(dir / "absolute.pdx", {{"index.xml", indexXml({"S.odx-c"})}, {"/tmp/x", "x"}});
    makeZip(dir / "missing.pdx", {{"index.xml", indexXml({"S.odx-c", "gone.odx-d"})}, {"S.odx-c", kSpecUsingA}});
    makeZip(dir / "badmember.pdx", {{"index.xml", indexXml({"S.odx-c", "bad.odx-d"})}, {"S.odx-c", kSpecUsingA},
                                    {"bad.odx-d", "<ODX><DIAG-LAYER-CONTAINER>"}});
    // Four equal, correct packages, of which the next lines then damage one each. The failures
    // thus come from the method bytes and not from the rest of the package.
    for (const char* name : {"method.pdx", "central.pdx", "local.pdx", "lzma.pdx"})
        makeZip(dir / name, {{"index.xml", indexXml({"S.odx-c"})}, {"S.odx-c", kSpecUsingA}});
    // Both headers name method 77, so they agree and the message is about the method. The next
    // package changes the directory alone and gets the same message, while the one after it
    // changes the local header alone and is reported as a disagreement.
    setMemberMethod(dir / "method.pdx", "S.odx-c", 77, true, true);
    setMemberMethod(dir / "central.pdx", "S.odx-c", 77, false, true);
    setMemberMethod(dir / "local.pdx", "S.odx-c", 77, true, false);
    setMemberMethod(dir / "lzma.pdx", "S.odx-c", 14, true, true);   // not LZMA data: it never unpacks
    std::string attribute = kSpecUsingA;
    // 11 shifted left by 20 is 11534336 characters, above the limit of 10000000 that the expected
    // message names. The attribute is put in front of the ID of the PROT-STACK, the element that
    // message mentions.
    attribute.insert(attribute.find(" ID=\"CPS.S.PS\""), " OID=\"" + std::string(size_t(11) << 20, 'o') + "\"");
    writeFile(dir / "attribute.odx-c", attribute);

    // A case fills either odx or pdx, and an empty pdx selects the import of plain files. The
    // message is a fragment to be found in the captured text, such as a file name up to the
    // bracket that opens the position.
    struct Case {
        const char* what;
        std::vector<std::string> odx;   // ODX files of one import, or
        std::string pdx;                // one package
        const char* message;
    } cases[] = {
        {"truncated XML", {"truncated.odx-d"}, "", "truncated.odx-d("},
        {"wrong root", {"root.odx"}, "", "not <ODX>"},
        {"unknown document kind", {"kind.odx"}, "", "is not a kind of ODX document"},
        {"empty file", {"empty.odx"}, "", "empty.odx(1): the file is empty"},
        {"missing file", {"nowhere.odx-d"}, "", "does not exist"},
        {"good file then a broken one", {"S.odx-c", "truncated.odx-d"}, "", "truncated.odx-d("},
        {"same short name twice in one import", {"S.odx-c", "S2.odx-c"}, "", "with other content"},
        {"short name already in the database", {"A2.odx-cs"}, "", "already in the database with other content"},
        {"PDX that is not a zip", {}, "text.pdx", "not a PDX package"},
        {"PDX without index.xml", {}, "noindex.pdx", "has no index.xml"},
        {"zip entry ../x", {}, "dotdot.pdx", "\"../kelmot_escaped_entry\" points outside the package"},
        {"absolute zip entry", {}, "absolute.pdx", "points outside the package"},
        {"listed member missing", {}, "missing.pdx", "\"gone.odx-d\" is listed in index.xml but missing"},
        {"broken member", {}, "badmember.pdx", "bad.odx-d("},
        {"a member of an unknown method", {}, "method.pdx", "the package member \"S.odx-c\" is packed by compression method 77, which cannot be unpacked"},
        {"a directory that gives an unknown method", {}, "central.pdx", "the package member \"S.odx-c\" is packed by compression method 77"},
        {"headers that disagree", {}, "local.pdx", "its zip directory and its members disagree"},
        {"LZMA data that is none", {}, "lzma.pdx",
         zip_compression_method_supported(ZIP_CM_LZMA, 0) ? "the package member \"S.odx-c\" is damaged"
                                                          : "the package member \"S.odx-c\" is packed by compression method 14 (LZMA)"},
        {"an attribute beyond the reader's limit", {"attribute.odx-c"}, "", "an attribute of <PROT-STACK> is longer than the 10000000 bytes"},
    };
    for (const auto& c : cases) {
        // Each case gets its own database with subset A already in it. That gives the clash with
        // A2 something to clash with, and the comparison of states something that could be lost.
        Db d;
        ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"}));
        // The state is taken after the first import and the capture is cleared after that, so both
        // describe the failing call alone.
        std::string before = databaseState(d.db);
        resetCapture();
        if (c.pdx.empty()) {
            std::vector<MString> files;
            for (const auto& f : c.odx)
                files.push_back(orvadb::fromUtf8((dir / f).string()));
            ImportSettings s(captureCallback);
            EXPECT_FALSE(importODXToDatabase(d.db, files, nullptr, s, captureCallback, false)) << c.what;
        } else {
            EXPECT_EQ(importPdx(d.db, dir / c.pdx), kPdxImportFailed) << c.what;
        }
        EXPECT_TRUE(captured().contains(c.message)) << c.what << ":\n" << captured().all();
        EXPECT_TRUE(captured().contains("Error")) << c.what;
        // Also holds for the cases where a good file comes before the broken one: the good one
        // must not stay behind.
        EXPECT_EQ(databaseState(d.db), before) << c.what;
    }
    // An entry written relative to the scratch directory would have landed in its parent, so that
    // is where the check looks.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "kelmot_escaped_entry"));
}

TEST(OdxImport, TheSameDocumentAgainIsImportedOnce)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    // the same document from another writer: other layout, other leading comment
    std::string again = std::string("<!-- another writer -->\n") + kSubsetA;
    // An XML declaration may stand only at the very start of a document, so it has to go once a
    // comment is put in front. Its 38 characters and the line break make 39.
    again.replace(again.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), 39, "");
    writeFile(dir / "again.odx-cs", again);
    Db d;
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"}));
    resetCapture();
    // Two repeats in one call: one that differs in its leading text and one that is the same file
    // again. The import still succeeds, since equal content is no conflict.
    ASSERT_TRUE(importFiles(d.db, {dir / "again.odx-cs", dir / "A.odx-cs"})) << captured().all();
    EXPECT_TRUE(captured().contains("already in the database with the same content")) << captured().all();
    OmxKelmotDbPtr root = d.db->getRoot();
    size_t count = 0;
    for (uint32_t l = 0; l < root.object()->getListCount(); ++l)
        count += root.object()->getChildCount(l);
    // Counting over all lists of the root shows that neither repeat added a second container, in
    // the same list or in another.
    EXPECT_EQ(count, 1u);
}

TEST(OdxImport, DanglingOdxLinkIsKeptReportedAndResolvesLater)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    writeFile(dir / "S.odx-c", kSpecUsingA);
    Db d;
    resetCapture();
    // An open link does not fail the import. It is reported with the file it stands in, and the
    // reference stays in the database with the ID and document name it was read with.
    ASSERT_TRUE(importFiles(d.db, {dir / "S.odx-c"})) << captured().all();
    EXPECT_TRUE(captured().contains("S.odx-c(")) << captured().all();
    EXPECT_TRUE(captured().contains("cannot be resolved")) << captured().all();
    ODBReferencePtr ref = findRef(d.db, "CS.A");
    ASSERT_TRUE(ref);
    EXPECT_EQ(orvadb::toUtf8(ref->getDocRef()), "A");
    EXPECT_EQ(ref->getState(), (uint32_t)ODBReference::Unresolved);

    // The spec is not imported again. The holder fetched earlier has to change its state by itself
    // when the document it names arrives.
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"}));
    EXPECT_EQ(ref->getState(), (uint32_t)ODBReference::Resolved);
    ODBObjectPtr target(ref->getTarget(), false);
    EXPECT_EQ(target.get(), container(d.db, "A"));

    // in one import the order of the files does not matter
    Db both;
    resetCapture();
    // The spec stands first, so its target is not yet read when the link is met. Links therefore
    // have to be settled after all files of the call are in.
    ASSERT_TRUE(importFiles(both.db, {dir / "S.odx-c", dir / "A.odx-cs"}));
    EXPECT_FALSE(captured().contains("cannot be resolved")) << captured().all();
}

namespace {
// Records the messages a database sends to its event callback, with their kind, so they can be
// compared with those captured from the caller's callback.
struct Sink : OdbEventCallback {
    std::vector<std::pair<int, std::string>> messages;
    void message(int kind, const MString& text) override { messages.emplace_back(kind, orvadb::toUtf8(text)); }
};
} // namespace

// Each message takes one road, so that an output fed by both shows it once: the caller's
// callback when there is one, else the database's event sink.
TEST(OdxImport, MessagesReachTheCallbackOrElseTheEventSink)
{
    ScratchDir dir;
    writeFile(dir / "S.odx-c", kSpecUsingA);
    Db d;
    Sink sink;
    d.db->setEventCallback(&sink);
    resetCapture();
    ASSERT_TRUE(importFiles(d.db, {dir / "S.odx-c"}));
    // The sink is declared after the database and destroyed before it, so it is detached to keep
    // the database from holding a pointer to a dead object.
    d.db->setEventCallback(nullptr);
    // The open link of the spec imported alone supplies a message. Without one, the empty sink
    // below would prove nothing.
    ASSERT_FALSE(captured().lines.empty());
    EXPECT_TRUE(sink.messages.empty());

    Db other;
    other.db->setEventCallback(&sink);
    // Neither the settings nor the call has a callback here, which leaves the event sink as the
    // way out.
    ImportSettings withoutCallback;
    ASSERT_TRUE(importODXToDatabase(other.db, paths({dir / "S.odx-c"}), nullptr, withoutCallback, nullptr, false));
    other.db->setEventCallback(nullptr);
    bool found = false;
    for (const auto& [kind, text] : sink.messages)
        found = found || (kind == 6 && text == captured().lines.front());
    EXPECT_TRUE(found);
}

TEST(OdxImport, LenientInputIsImportedWithAWarningPerDeviation)
{
    // VERSION for MODEL-VERSION, an unknown attribute, an unknown element, comments and text
    // the model has no place for
    std::string source = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by another tool -->
<ODX VERSION="2.2.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <COMPARAM-SUBSET ID="CS.L" CATEGORY="TRANSPORT" VENDOR-FLAG="7">
    <SHORT-NAME>L</SHORT-NAME>
    <VENDOR-EXTENSION kind="x"><INNER a="1">text &amp; more</INNER></VENDOR-EXTENSION>
    <!-- before the comparams -->
    <COMPARAMS>
      <!-- first -->
      <COMPARAM ID="CS.L.CP" CPTYPE="STANDARD" PARAM-CLASS="TIMING" CPUSAGE="ECU-COMM">
        <SHORT-NAME>CP</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>0.50</PHYSICAL-DEFAULT-VALUE>
        <DATA-OBJECT-PROP-REF ID-REF="CS.A.DOP_X" DOCREF="A" DOCTYPE="COMPARAM-SUBSET"/>
      </COMPARAM>
      <COMPARAM ID="CS.L.CP2" CPTYPE="STANDARD" PARAM-CLASS="TIMING" CPUSAGE="ECU-COMM">
        <SHORT-NAME>CP2</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>1<!-- ms --> more</PHYSICAL-DEFAULT-VALUE>
        <DATA-OBJECT-PROP-REF ID-REF="CS.A.DOP_X" DOCREF=""> <!-- shared --> </DATA-OBJECT-PROP-REF>
      </COMPARAM>
      <!-- last -->
    </COMPARAMS>
  </COMPARAM-SUBSET>
</ODX>
)";
    ScratchDir dir;
    writeFile(dir / "L.odx-cs", source);
    Db d;
    resetCapture();
    ASSERT_TRUE(importFiles(d.db, {dir / "L.odx-cs"})) << captured().all();
    // One fragment for each deviation that is reported: the version attribute, the unknown
    // attribute, the unknown element, and the two elements whose content has comments or text
    // mixed in.
    for (const char* w : {"VERSION=\"2.2.0\" instead of MODEL-VERSION", "VENDOR-FLAG", "<VENDOR-EXTENSION>",
                          "<PHYSICAL-DEFAULT-VALUE> in <COMPARAM> has a shape", "<DATA-OBJECT-PROP-REF> in <COMPARAM> has a shape"})
        EXPECT_TRUE(captured().contains(w)) << w << "\n" << captured().all();
    // written back as it stood, VERSION included
    odx::XmlDifference diff;
    EXPECT_TRUE(odx::compareXmlCanonical(source, exported(d.db, "L"), &diff)) << diff.text();
}

TEST(OdxImport, AnUndeclaredXsiPrefixIsReadWithAWarning)
{
    std::string source = kSubsetA;
    // Removes the declaration but leaves the xsi:type attribute in the coded type, so the prefix
    // is used without being bound.
    const std::string decl = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    source.replace(source.find(decl), decl.size(), "");
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", source);
    Db d;
    resetCapture();
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"})) << captured().all();
    EXPECT_TRUE(captured().contains("Namespace prefix xsi")) << captured().all();
    std::string out = exported(d.db, "A");
    // The first and the last match being the same means that the attribute is written once and not
    // doubled. Both searches would also agree if it were absent, since both give npos, so the next
    // check rules that out.
    EXPECT_EQ(out.find("xsi:type=\"STANDARD-LENGTH-TYPE\""), out.rfind("xsi:type=\"STANDARD-LENGTH-TYPE\"")) << out;
    EXPECT_NE(out.find("xsi:type=\"STANDARD-LENGTH-TYPE\""), std::string::npos) << out;
}

TEST(OdxImport, DescriptionsAndSdgsFollowTheImportProperties)
{
    std::string source = R"(<ODX MODEL-VERSION="2.2.0"><COMPARAM-SUBSET ID="CS.D"><SHORT-NAME>D</SHORT-NAME>
      <DESC><p>about <b>D</b></p></DESC>
      <SDGS><SDG><SDG-CAPTION ID="c1"><SHORT-NAME>cap</SHORT-NAME></SDG-CAPTION><SD SI="k">v</SD></SDG></SDGS>
    </COMPARAM-SUBSET></ODX>)";
    ScratchDir dir;
    writeFile(dir / "D.odx-cs", source);
    // Runs the same document with both properties on and both off. The checks compare "found" with
    // keep, so one pair of lines covers text that must be there and text that must be gone.
    for (bool keep : {true, false}) {
        Db d;
        ImportSettings s(captureCallback);
        // The fourth property governs descriptions and the fifth SDGs; the others stay off in both
        // rounds.
        s.setImportProperties(false, false, false, keep, keep, false, false, false);
        ASSERT_TRUE(importODXToDatabase(d.db, paths({dir / "D.odx-cs"}), nullptr, s, captureCallback, false));
        std::string out = exported(d.db, "D");
        EXPECT_EQ(out.find("<b>D</b>") != std::string::npos, keep) << out;
        EXPECT_EQ(out.find("<SD SI=\"k\">v</SD>") != std::string::npos, keep) << out;
    }
}

TEST(OdxImport, RefusesAReadOnlyDatabase)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    MString path = orvadb::fromUtf8((dir / "ro.qyd").string());
    {
        // The file has to exist before it can be opened read-only, so an empty database is made,
        // closed and released first.
        ODB* db = createKelmotDb(path.c_str());
        ASSERT_NE(db, nullptr);
        db->close(true);
        db->release();
    }
    ODB* ro = openKelmotDb(path.c_str(), true);
    ASSERT_NE(ro, nullptr);
    resetCapture();
    // The document itself is correct and imports elsewhere, so the refusal can come only from the
    // database. The message has to say so, and nothing may have been added.
    EXPECT_FALSE(importFiles(ro, {dir / "A.odx-cs"}));
    EXPECT_TRUE(captured().contains("read-only")) << captured().all();
    EXPECT_EQ(container(ro, "A"), nullptr);
    ro->release();
}

TEST(ImportSettingsTest, AccessKeysAndProperties)
{
    ImportSettings none;
    EXPECT_EQ(none.getProgressCallback(), nullptr);
    ImportSettings s(captureCallback);
    EXPECT_EQ(s.getProgressCallback(), &captureCallback);
    // Asking for a name that was never registered gives an empty set, not an error.
    EXPECT_TRUE(s.getAccessKeys(u"never").empty());
    // The second registration of the same key changes nothing, because keys form a set. Names are
    // case-sensitive: "K" ends up with a and b, while "k" has c alone.
    s.registerAccessKey(u"K", u"a");
    s.registerAccessKey(u"K", u"a");
    s.registerAccessKey(u"K", u"b");
    s.registerAccessKey(u"k", u"c");
    EXPECT_EQ(s.getAccessKeys(u"K"), (std::set<MString>{u"a", u"b"}));
    EXPECT_EQ(s.getAccessKeys(u"k"), (std::set<MString>{u"c"}));

    // The pattern is uneven on purpose of the check: a swapped pair such as the fourth and fifth
    // would show. Property numbers start at 1, so property 4 is expected[3], which is false and
    // turns descriptions off, and property 5 is true and keeps SDGs.
    s.setImportProperties(true, false, true, false, true, false, false, true);
    bool expected[] = {true, false, true, false, true, false, false, true};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(s.getImportProperty(i), expected[i - 1]) << i;
    EXPECT_FALSE(s.importDescriptions());
    EXPECT_TRUE(s.importSdgs());

    // registration from several threads while another reads: every key arrives once
    std::vector<std::thread> writers;
    // Each of the four threads registers 250 different keys twice, because i runs to 500 but is
    // taken modulo 250. The thread number times 1000 keeps the ranges apart: thread 2 at i = 260
    // registers 2010. That makes 4 times 250, or 1000 keys.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&s, t] {
            for (int i = 0; i < 500; ++i)
                s.registerAccessKey(u"shared", orvadb::fromUtf8(std::to_string(i % 250 + t * 1000)));
        });
    // Keys are only ever added: each copy read meanwhile holds every key of the copy before it.
    std::set<MString> previous;
    bool grows = true;
    for (int i = 0; i < 200; ++i) {
        // Each call returns a copy, so comparing and moving it needs no lock while the writers go
        // on. How many keys a copy holds depends on timing, and so the check asks just that
        // nothing disappears.
        std::set<MString> now = s.getAccessKeys(u"shared");
        // std::includes needs both ranges sorted, which the iteration order of std::set provides.
        grows = grows && std::includes(now.begin(), now.end(), previous.begin(), previous.end());
        previous = std::move(now);
    }
    // The final set may be counted only after all writers have finished. A std::thread that is
    // destroyed while still joinable ends the program.
    for (auto& w : writers)
        w.join();
    const std::set<MString> all = s.getAccessKeys(u"shared");
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_TRUE(grows) << "a copy lost keys that an earlier copy held";
    EXPECT_TRUE(std::includes(all.begin(), all.end(), previous.begin(), previous.end()));
}

TEST(PdxPackages, ImportKeepsOtherMembersAndExportWritesThemBack)
{
    ScratchDir dir;
    // The length is passed because a string made from the pointer alone would stop at the zero
    // byte in front. The 22 bytes are the 21 written out and the closing zero of the literal, so
    // the payload has a zero at both ends.
    std::string payload("\x00\x01\x02 binary job code \xff", 22);
    makeZip(dir / "p.pdx", {{"index.xml", indexXml({"A.odx-cs", "S.odx-c", "job.jar"})},
                            {"A.odx-cs", kSubsetA}, {"S.odx-c", kSpecUsingA}, {"job.jar", payload}});
    Db d;
    resetCapture();
    ASSERT_EQ(importPdx(d.db, dir / "p.pdx"), kPdxImported) << captured().all();
    // Subset and spec come in the same package, so the link between them must already be settled
    // when the import returns.
    EXPECT_FALSE(captured().contains("cannot be resolved")) << captured().all();
    EXPECT_EQ(orvadb::toUtf8(getPDXCatalogShortName(orvadb::fromUtf8((dir / "p.pdx").string()).c_str())), "cat");
    // Without a readable package there is no catalog name: an empty path, a null path and a file
    // that does not exist all give an empty string.
    EXPECT_TRUE(getPDXCatalogShortName(u"").empty());
    EXPECT_TRUE(getPDXCatalogShortName(nullptr).empty());
    EXPECT_TRUE(getPDXCatalogShortName(orvadb::fromUtf8((dir / "none.pdx").string()).c_str()).empty());

    // the root's export writes the catalog's files into a folder and lists the ODX ones
    ExportData job;
    // The catalog is chosen by its short name, the one that indexXml writes. The export fills
    // job.entries, which the checks below read.
    job.catalogName = u"cat";
    job.exportFolder = orvadb::fromUtf8((dir / "out").string());
    job.progress = captureCallback;
    ASSERT_EQ(exportDatabaseData(d.db, job), 0) << captured().all();
    EXPECT_EQ(readFile(dir / "out" / "job.jar"), payload);
    odx::XmlDifference diff;
    EXPECT_TRUE(odx::compareXmlCanonical(kSpecUsingA, readFile(dir / "out" / "S.odx-c"), &diff)) << diff.text();
    EXPECT_TRUE(odx::compareXmlCanonical(indexXml({"A.odx-cs", "S.odx-c", "job.jar"}),
                                         readFile(dir / "out" / "index.xml"), &diff)) << diff.text();
    // Three files and index.xml are written, but the entries list just the two ODX documents; the
    // jar is not among them.
    ASSERT_EQ(job.entries.size(), 2u);
    EXPECT_EQ(orvadb::toUtf8(job.entries[0].fileName), "A.odx-cs");
    // The object ID is handed over as decimal text and has to lead back to the very container that
    // was exported.
    EXPECT_EQ(d.db->findObjectById(std::stoul(orvadb::toUtf8(job.entries[0].objectId))).get(), container(d.db, "A"));

    // A name that no catalog has is answered with the code 3, where success gave 0.
    job.catalogName = u"nope";
    EXPECT_EQ(exportDatabaseData(d.db, job), 3);
}

// A member path with ".." that stays inside the package once resolved is read, and the package
// written from it holds the document under that name; one that leaves the package is refused.
TEST(PdxPackages, AMemberPathThatStaysInsideOnceResolvedIsRead)
{
    ScratchDir dir;
    // The path goes into data and back out, so it resolves to S.odx-c at the top of the package.
    makeZip(dir / "in.pdx", {{"index.xml", indexXml({"A.odx-cs", "data/../S.odx-c"})},
                             {"A.odx-cs", kSubsetA}, {"data/../S.odx-c", kSpecUsingA}});
    Db d;
    resetCapture();
    ASSERT_EQ(importPdx(d.db, dir / "in.pdx"), kPdxImported) << captured().all();
    ASSERT_NE(container(d.db, "S"), nullptr);
    const auto out = dir / "out.pdx";
    ASSERT_TRUE(writePDXPackage(d.db, u"cat", orvadb::fromUtf8(out.string()), captureCallback)) << captured().all();
    odx::PdxArchive a;
    std::string error, data;
    ASSERT_TRUE(a.open(out.string(), odx::getPdxExtractLimit(), error)) << error;
    // Read under the spelling that the index uses. A package that held the document under the
    // shortened name would leave the index pointing to a missing member.
    ASSERT_TRUE(a.read("data/../S.odx-c", data, error)) << error;
    odx::XmlDifference diff;
    EXPECT_TRUE(odx::compareXmlCanonical(kSpecUsingA, data, &diff)) << diff.text();

    // One more step up makes this path leave the package. The member is not listed in the index,
    // and the import fails all the same.
    makeZip(dir / "out_of.pdx", {{"index.xml", indexXml({"A.odx-cs"})}, {"A.odx-cs", kSubsetA}, {"data/../../S.odx-c", kSpecUsingA}});
    Db e;
    resetCapture();
    EXPECT_EQ(importPdx(e.db, dir / "out_of.pdx"), kPdxImportFailed);
    EXPECT_TRUE(captured().contains("\"data/../../S.odx-c\" points outside the package")) << captured().all();
}

// Members packed with LZMA are read where the zip library can unpack them, as other readers do.
TEST(PdxPackages, LzmaMembersAreReadWhereTheZipLibraryCan)
{
    // In libzip the last argument asks about packing when it is 1 and about unpacking when it is
    // 0. The test needs both, since it makes the package itself.
    if (!zip_compression_method_supported(ZIP_CM_LZMA, 1) || !zip_compression_method_supported(ZIP_CM_LZMA, 0))
        GTEST_SKIP() << "this zip library cannot pack or unpack LZMA";
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> members{{"index.xml", indexXml({"A.odx-cs"})}, {"A.odx-cs", kSubsetA}};
    const auto path = dir / "lzma.pdx";
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    for (const auto& [name, data] : members) {
        // The 0 at the end tells libzip not to free the buffer. It reads the data when the archive
        // is closed, so members must outlive zip_close, which holds because it is declared outside
        // the loop.
        const zip_int64_t m = zip_file_add(z, name.c_str(), zip_source_buffer(z, data.data(), data.size(), 0), 0);
        ASSERT_GE(m, 0);
        ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(m), ZIP_CM_LZMA, 0), 0);
    }
    // The compression happens here and not when the members were added, so an error in packing
    // would show at this point.
    ASSERT_EQ(zip_close(z), 0);
    Db d;
    resetCapture();
    EXPECT_EQ(importPdx(d.db, path), kPdxImported) << captured().all();
    EXPECT_NE(container(d.db, "A"), nullptr);
}

// Where the catalog's files live (a document of the database, an external path) is the
// database's own state: the package written from it is the package read, and reads no link back.
TEST(PdxPackages, FileLinksStayOutOfThePackage)
{
    ScratchDir dir;
    const std::vector<std::string> files = {"A.odx-cs", "S.odx-c", "job.jar"};
    makeZip(dir / "p.pdx", {{"index.xml", indexXml(files)}, {"A.odx-cs", kSubsetA}, {"S.odx-c", kSpecUsingA},
                            {"job.jar", "code"}});
    Db d;
    resetCapture();
    ASSERT_EQ(importPdx(d.db, dir / "p.pdx"), kPdxImported) << captured().all();
    OmxCatalogPtr catalog = d.db->getRoot()->getCatalogs(0);
    ASSERT_TRUE(catalog && catalog->getAblocksCount() == 3);
    // The A-blocks follow the order of the files list, so index 0 is A.odx-cs and index 2 is
    // job.jar.
    OmxFilePtr internal = catalog->getAblocks(0)->getFiles(0), external = catalog->getAblocks(2)->getFiles(0);
    // One file gets a link to a document in the database and the other an external path. Between
    // them they set the three link fields that the end of the test expects to be unset.
    ASSERT_TRUE(internal->setDocumentRefTarget(container(d.db, "A")));
    internal->setProxyState(eOmxFileLink_Internal);
    external->setProxyState(eOmxFileLink_External);
    external->setStoredPath(u"/elsewhere/job.jar");
    d.db->commit(true);

    const std::string written = (dir / "out.pdx").string();
    ASSERT_TRUE(writePDXPackage(d.db, u"cat", orvadb::fromUtf8(written), captureCallback)) << captured().all();
    odx::PdxArchive zip;
    std::string error, text;
    ASSERT_TRUE(zip.open(written, odx::getPdxExtractLimit(), error)) << error;
    ASSERT_TRUE(zip.read("index.xml", text, error)) << error;
    odx::XmlDifference diff;
    // The expected index is built from the file list alone, so any trace of a link state or stored
    // path in the written index would show as a difference.
    EXPECT_TRUE(odx::compareXmlCanonical(indexXml(files), text, &diff)) << diff.text() << "\n" << text;

    // A fresh database reads the written package, because the first one still holds the links that
    // were set by hand.
    Db again;
    resetCapture();
    ASSERT_EQ(importPdx(again.db, written), kPdxImported) << captured().all();
    OmxCatalogPtr read = again.db->getRoot()->getCatalogs(0);
    ASSERT_TRUE(read && read->getAblocksCount() == 3);
    for (uint32_t i = 0; i < 3; ++i) {
        OmxFilePtr f = read->getAblocks(i)->getFiles(0);
        EXPECT_EQ(orvadb::toUtf8(f->getContent()), files[i]);
        // The file names have to survive while proxy state, stored path and document reference
        // must all be unset.
        EXPECT_FALSE(f->hasProxyState() || f->hasStoredPath() || f->hasDocumentRef()) << files[i];
    }
}

// A catalog file the database does not hold comes from where its A-block's external link says:
// beside the database, at an absolute path, through "..". Inside the package it keeps the
// catalog's name.
TEST(PdxPackages, ExportTakesExternalFilesFromTheirStoredPath)
{
    ScratchDir dir;
    // Index i of this list, A-block i of the catalog and stored[i] further down all mean the same
    // file. Index 0 is the ODX document, so the loops over the other files start at 1.
    const std::vector<std::string> files = {"A.odx-cs", "near.bin", "far.bin", "up.bin", "gone.bin", "folder.bin"};
    std::vector<std::pair<std::string, std::string>> members = {{"index.xml", indexXml(files)}, {"A.odx-cs", kSubsetA}};
    // The packaged contents differ from the bytes on disk, so the final comparison shows which of
    // the two sources the export used.
    for (size_t i = 1; i < files.size(); ++i)
        members.emplace_back(files[i], "packaged " + files[i]);
    makeZip(dir / "p.pdx", members);
    std::filesystem::create_directories(dir / "db");
    std::filesystem::create_directories(dir / "elsewhere");
    std::filesystem::create_directories(dir / "src");
    writeFile(dir / "db" / "near.bin", "near bytes");
    // The length of 9 counts the zero in the middle. Without it the string would end after "far",
    // and the copying of binary data would not be put to the test.
    writeFile(dir / "elsewhere" / "far.bin", std::string("far\0bytes", 9));
    writeFile(dir / "src" / "up.bin", "up bytes");
    // The database lies in a folder of its own, because relative stored paths start from there:
    // "near.bin" is beside it, and "../src/up.bin" leads to src next to that folder.
    const std::string dbPath = (dir / "db" / "data.qyd").string();
    ODB* db = createKelmotDb(orvadb::fromUtf8(dbPath).c_str());
    ASSERT_TRUE(db);
    // Releases the database when the test ends, also after a failed ASSERT. It is declared before
    // the catalog handle and so destroyed after it.
    struct Release {
        ODB* db;
        ~Release() { db->release(); }
    } release{db};
    resetCapture();
    ASSERT_EQ(importPdx(db, dir / "p.pdx"), kPdxImported) << captured().all();
    OmxCatalogPtr catalog = db->getRoot()->getCatalogs(0);
    ASSERT_TRUE(catalog && catalog->getAblocksCount() == files.size());
    // the database holds none of the files beside the ODX document: they live outside
    std::vector<orvadb::ForeignEntry> kept;
    // Drops the entries that stand at the payload position and keeps the rest. After this the
    // export can no longer take the files from the database and has to follow the stored paths.
    for (auto& e : orvadb::getForeign(catalog.object()))
        if (e.position != odx::kPayloadPosition)
            kept.push_back(e);
    ASSERT_TRUE(orvadb::setForeign(catalog.object(), kept));
    // The first entry is a filler for the ODX document. Then come a name beside the database, an
    // absolute path, a path through "..", a name that does not exist, and a folder in place of a
    // file.
    const std::string stored[] = {"", "near.bin", (dir / "elsewhere" / "far.bin").string(), "../src/up.bin", "missing.bin",
                                  (dir / "elsewhere").string()};
    for (size_t i = 1; i < files.size(); ++i) {
        OmxFilePtr f = catalog->getAblocks(static_cast<uint32_t>(i))->getFiles(0);
        f->setProxyState(eOmxFileLink_External);
        f->setStoredPath(orvadb::fromUtf8(stored[i]));
    }
    db->commit(true);

    const std::string written = (dir / "out.pdx").string();
    // A file that is not where the catalog says (none, or a folder): no package without it.
    resetCapture();
    // One unusable file is enough to refuse the package, and nothing may be left at the target
    // path. Both bad files must be reported in the same run, while near.bin, which was found, must
    // not be.
    EXPECT_FALSE(writePDXPackage(db, u"cat", orvadb::fromUtf8(written), captureCallback)) << captured().all();
    EXPECT_FALSE(std::filesystem::exists(written));
    for (const char* missing : {"gone.bin", "folder.bin"})
        EXPECT_TRUE(captured().contains(std::string("Error: missing required document or file \"") + missing +
                                        "\" of FILE: the database holds none of that name"))
            << missing << "\n" << captured().all();
    EXPECT_FALSE(captured().contains("\"near.bin\" of FILE")) << captured().all();
    // Runs from the last A-block to the first, so a removal does not shift those still to be
    // visited: folder.bin goes at index 5, then gone.bin at 4. The test before the decrement lets
    // the unsigned counter stop at 0.
    for (uint32_t i = catalog->getAblocksCount(); i-- > 0;) {
        const MString name = catalog->getAblocks(i)->getFiles(0)->getContent();
        if (name == u"gone.bin" || name == u"folder.bin") catalog->removeAblocks(catalog->getAblocks(i).object());
    }
    db->commit(true);
    resetCapture();
    ASSERT_TRUE(writePDXPackage(db, u"cat", orvadb::fromUtf8(written), captureCallback)) << captured().all();
    odx::PdxArchive zip;
    std::string error, text;
    ASSERT_TRUE(zip.open(written, odx::getPdxExtractLimit(), error)) << error;
    // A set is compared because the order of the members in the zip does not matter here, while an
    // extra or absent name does.
    std::set<std::string> names(zip.names().begin(), zip.names().end());
    EXPECT_EQ(names, (std::set<std::string>{"index.xml", "A.odx-cs", "near.bin", "far.bin", "up.bin"}));
    const std::pair<const char*, std::string> bytes[] = {
        {"near.bin", "near bytes"}, {"far.bin", std::string("far\0bytes", 9)}, {"up.bin", "up bytes"}};
    for (const auto& [name, content] : bytes) {
        // The members are read under the catalog's names, although far.bin and up.bin came from
        // other folders. The contents must be those on disk and not the "packaged" ones.
        ASSERT_TRUE(zip.read(name, text, error)) << name << ": " << error;
        EXPECT_EQ(text, content) << name;
    }
}

TEST(OdxExport, WritesEntriesAndNeverLeavesAHalfFile)
{
    ScratchDir dir;
    writeFile(dir / "A.odx-cs", kSubsetA);
    Db d;
    ASSERT_TRUE(importFiles(d.db, {dir / "A.odx-cs"}));
    std::filesystem::create_directories(dir / "out");
    ExportData job;
    job.exportFolder = orvadb::fromUtf8((dir / "out").string());
    // Gives no target path, so the export chooses the name and writes it back into the entry. For
    // an imported document that is the name of the file it was read from.
    job.entries.emplace_back(container(d.db, "A"));
    resetCapture();
    ASSERT_TRUE(startODXExport(d.db, job, captureCallback)) << captured().all();
    EXPECT_EQ(orvadb::toUtf8(job.entries[0].fileName), "A.odx-cs");   // the file name it came from
    std::string written = readFile(dir / "out" / "A.odx-cs");
    EXPECT_NE(written.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(written.find("MODEL-VERSION=\"2.2.0\""), std::string::npos);

    // a container made in the database has no file of origin: short name and kind's extension;
    // it is written with the ID it was made with
    OmxKelmotDbPtr root = d.db->getRoot();
    const orvadb::MemberMeta* subsets = nullptr;
    // Finds the root's list of subsets through the metadata, by the XML element name of its items.
    // The same member then tells createObject where the new object goes and which class it has.
    for (const orvadb::MemberMeta* m : root.object()->getClassMeta()->members)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && std::string(m->itemClass->element) == "COMPARAM-SUBSET")
            subsets = m;
    ASSERT_NE(subsets, nullptr);
    ODBObjectPtr made = orvadb::createObject(root.object(), subsets, subsets->itemClass->id);
    ASSERT_TRUE(made);
    // The short name decides the file name: "Made" with the extension of a subset gives
    // Made.odx-cs.
    made->setShortName(u"Made");
    ExportData fresh;
    fresh.exportFolder = orvadb::fromUtf8((dir / "out").string());
    fresh.entries.emplace_back(made.get());
    ASSERT_TRUE(startODXExport(d.db, fresh, captureCallback)) << captured().all();
    odx::XmlDifference diff;
    // The expected ID is put together from the object's number at run time, so an object numbered
    // 42 would need ComparamSubset_42. Fixed text would depend on how many objects were made
    // before.
    EXPECT_TRUE(odx::compareXmlCanonical(
        "<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" MODEL-VERSION=\"2.2.0\" "
        "xsi:noNamespaceSchemaLocation=\"odx.xsd\"><COMPARAM-SUBSET ID=\"ComparamSubset_" + std::to_string(made->getId()) +
            "\"><SHORT-NAME>Made</SHORT-NAME></COMPARAM-SUBSET></ODX>",
        readFile(dir / "out" / "Made.odx-cs"), &diff)) << diff.text();

    // a target that cannot be written: reported, false, and no stray file
    ExportData bad;
    // The target lies in a folder that does not exist. The export has to report that rather than
    // create the folder, so the folder must still be absent afterwards.
    bad.entries.emplace_back(container(d.db, "A"), orvadb::fromUtf8((dir / "missing" / "x.odx-cs").string()));
    resetCapture();
    EXPECT_FALSE(startODXExport(d.db, bad, captureCallback));
    EXPECT_TRUE(captured().contains("Error")) << captured().all();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(OdxExport, OneLayerGoesOutInItsContainerAlone)
{
    const char* dlc = R"(<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
      <PROTOCOLS><PROTOCOL ID="P1"><SHORT-NAME>P1</SHORT-NAME></PROTOCOL></PROTOCOLS>
      <BASE-VARIANTS><BASE-VARIANT ID="BV1"><SHORT-NAME>BV1</SHORT-NAME></BASE-VARIANT>
        <BASE-VARIANT ID="BV2"><SHORT-NAME>BV2</SHORT-NAME></BASE-VARIANT></BASE-VARIANTS>
    </DIAG-LAYER-CONTAINER></ODX>)";
    ScratchDir dir;
    writeFile(dir / "dlc.odx-d", dlc);
    Db d;
    ASSERT_TRUE(importFiles(d.db, {dir / "dlc.odx-d"}));
    // The leading colons are needed: the variable being declared has the same name and already
    // hides the function inside its own initializer.
    ODBObject* container = ::container(d.db, "DLC");
    ASSERT_NE(container, nullptr);
    ODBObject* bv2 = nullptr;
    // The layers sit in different lists by kind, here one protocol and two base variants, so all
    // lists are searched for the short name.
    for (uint32_t l = 0; l < container->getListCount(); ++l)
        for (uint32_t i = 0; i < container->getChildCount(l); ++i)
            if (orvadb::toUtf8(container->getChild(l, i)->getShortName()) == "BV2")
                bv2 = container->getChild(l, i);
    ASSERT_NE(bv2, nullptr);
    ExportData job;
    // The entry names a layer and not a document. The export has to find the container around it
    // and write that as the frame.
    job.entries.emplace_back(bv2, orvadb::fromUtf8((dir / "bv2.odx-d").string()));
    resetCapture();
    ASSERT_TRUE(startODXExport(d.db, job, captureCallback)) << captured().all();
    odx::XmlDifference diff;
    // The container keeps its ID and short name, but the protocol P1 and the sibling BV1 are gone,
    // together with the list that held the protocol.
    EXPECT_TRUE(odx::compareXmlCanonical(R"(<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
      <BASE-VARIANTS><BASE-VARIANT ID="BV2"><SHORT-NAME>BV2</SHORT-NAME></BASE-VARIANT></BASE-VARIANTS>
    </DIAG-LAYER-CONTAINER></ODX>)", readFile(dir / "bv2.odx-d"), &diff)) << diff.text();
}
