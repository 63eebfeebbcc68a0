// ODX 2.0.1 input: what the conversion to 2.2.0 changes (as the export shows it), the lines it
// reports, a second import of what it wrote, packages, and the migration of a whole database.
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/odx/xml_compare.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

using namespace odxtest;

namespace {

// In 2.0.1 a COMPARAM-SPEC held the comparams itself, and its comparams had no CPUSAGE.
const char* kSpec201 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.0.1">
  <COMPARAM-SPEC ID="CP.ISO_TP">
    <SHORT-NAME>ISO_TP</SHORT-NAME>
    <LONG-NAME>Transport</LONG-NAME>
    <COMPARAMS>
      <COMPARAM ID="CP.ISO_TP.P2" CPTYPE="STANDARD" PARAM-CLASS="TIMING" DISPLAY-LEVEL="1">
        <SHORT-NAME>CP_P2Max</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>50</PHYSICAL-DEFAULT-VALUE>
      </COMPARAM>
      <COMPARAM ID="CP.ISO_TP.BS" CPTYPE="OEM-SPECIFIC" PARAM-CLASS="COM" CPUSAGE="APPLICATION">
        <SHORT-NAME>CP_BlockSize</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>0</PHYSICAL-DEFAULT-VALUE>
      </COMPARAM>
    </COMPARAMS>
  </COMPARAM-SPEC>
</ODX>
)";

// What kSpec201 must turn into, under the same ID and short name: the container element becomes
// COMPARAM-SUBSET, and CP_P2Max, which had no CPUSAGE, gets "ECU-COMM". CP_BlockSize came with
// "APPLICATION" and has to keep it, so a conversion that overwrote a usage already given would
// fail the comparison. The migration tests use this text as 2.2.0 input as well.
const char* kSubset220 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0">
  <COMPARAM-SUBSET ID="CP.ISO_TP">
    <SHORT-NAME>ISO_TP</SHORT-NAME>
    <LONG-NAME>Transport</LONG-NAME>
    <COMPARAMS>
      <COMPARAM ID="CP.ISO_TP.P2" CPTYPE="STANDARD" PARAM-CLASS="TIMING" DISPLAY-LEVEL="1" CPUSAGE="ECU-COMM">
        <SHORT-NAME>CP_P2Max</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>50</PHYSICAL-DEFAULT-VALUE>
      </COMPARAM>
      <COMPARAM ID="CP.ISO_TP.BS" CPTYPE="OEM-SPECIFIC" PARAM-CLASS="COM" CPUSAGE="APPLICATION">
        <SHORT-NAME>CP_BlockSize</SHORT-NAME>
        <PHYSICAL-DEFAULT-VALUE>0</PHYSICAL-DEFAULT-VALUE>
      </COMPARAM>
    </COMPARAMS>
  </COMPARAM-SUBSET>
</ODX>
)";

// A protocol of 2.0.1: COMPARAM-REFs with VALUE, and the COMPARAM-SPEC-REF to its comparams.
const char* kLayer201 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.0.1">
  <!-- engine -->
  <DIAG-LAYER-CONTAINER ID="DLC.ENGINE">
    <SHORT-NAME>DLC_ENGINE</SHORT-NAME>
    <PROTOCOLS>
      <PROTOCOL ID="PR.UDS">
        <SHORT-NAME>PR_UDS</SHORT-NAME>
        <COMPARAM-REFS>
          <COMPARAM-REF ID-REF="CP.ISO_TP.P2" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SPEC">
            <VALUE>25</VALUE>
          </COMPARAM-REF>
          <COMPARAM-REF ID-REF="CP.ISO_TP.BS" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SPEC">
            <VALUE>8</VALUE>
            <DESC><p>block size</p></DESC>
          </COMPARAM-REF>
        </COMPARAM-REFS>
        <COMPARAM-SPEC-REF ID-REF="CP.ISO_TP" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SPEC"/>
      </PROTOCOL>
    </PROTOCOLS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

// What kLayer201 must turn into. Both COMPARAM-REFs keep ID-REF and DOCREF, since the comparams
// stay where they were and only their container's element changed. The COMPARAM-SPEC-REF has to
// move, because its old target is now a subset: it names the spec of kNewSpec220, and the
// PROT-STACK-SNREF picks the stack "ISO_TP" in it. The XML comment and the DESC must come through
// untouched.
const char* kLayer220 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0">
  <!-- engine -->
  <DIAG-LAYER-CONTAINER ID="DLC.ENGINE">
    <SHORT-NAME>DLC_ENGINE</SHORT-NAME>
    <PROTOCOLS>
      <PROTOCOL ID="PR.UDS">
        <SHORT-NAME>PR_UDS</SHORT-NAME>
        <COMPARAM-REFS>
          <COMPARAM-REF ID-REF="CP.ISO_TP.P2" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SUBSET">
            <SIMPLE-VALUE>25</SIMPLE-VALUE>
          </COMPARAM-REF>
          <COMPARAM-REF ID-REF="CP.ISO_TP.BS" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SUBSET">
            <SIMPLE-VALUE>8</SIMPLE-VALUE>
            <DESC><p>block size</p></DESC>
          </COMPARAM-REF>
        </COMPARAM-REFS>
        <COMPARAM-SPEC-REF ID-REF="CP.ISO_TP.COMPARAM-SPEC" DOCREF="ISO_TP_SPEC" DOCTYPE="COMPARAM-SPEC"/>
        <PROT-STACK-SNREF SHORT-NAME="ISO_TP"/>
      </PROTOCOL>
    </PROTOCOLS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

// What the conversion builds for the protocol to point at.
const char* kNewSpec220 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0" xsi:noNamespaceSchemaLocation="odx.xsd">
  <COMPARAM-SPEC ID="CP.ISO_TP.COMPARAM-SPEC">
    <SHORT-NAME>ISO_TP_SPEC</SHORT-NAME>
    <PROT-STACKS>
      <PROT-STACK ID="CP.ISO_TP.PROT-STACK">
        <SHORT-NAME>ISO_TP</SHORT-NAME>
        <PDU-PROTOCOL-TYPE></PDU-PROTOCOL-TYPE>
        <PHYSICAL-LINK-TYPE></PHYSICAL-LINK-TYPE>
        <COMPARAM-SUBSET-REFS>
          <COMPARAM-SUBSET-REF ID-REF="CP.ISO_TP" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SUBSET"/>
        </COMPARAM-SUBSET-REFS>
      </PROT-STACK>
    </PROT-STACKS>
  </COMPARAM-SPEC>
</ODX>
)";

// The comparam values of a logical link carried VALUE as well.
const char* kVehicle201 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.0.1">
  <VEHICLE-INFO-SPEC ID="VIS.CAR">
    <SHORT-NAME>VIS_CAR</SHORT-NAME>
    <VEHICLE-INFORMATIONS>
      <VEHICLE-INFORMATION>
        <SHORT-NAME>CAR</SHORT-NAME>
        <LOGICAL-LINKS>
          <LOGICAL-LINK ID="LL.ENGINE" xsi:type="MEMBER-LOGICAL-LINK">
            <SHORT-NAME>LL_ENGINE</SHORT-NAME>
            <PROTOCOL-REF ID-REF="PR.UDS" DOCREF="PR_UDS" DOCTYPE="LAYER"/>
            <LINK-COMPARAM-REFS>
              <LINK-COMPARAM-REF ID-REF="CP.ISO_TP.P2" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SPEC">
                <VALUE>30</VALUE>
              </LINK-COMPARAM-REF>
            </LINK-COMPARAM-REFS>
          </LOGICAL-LINK>
        </LOGICAL-LINKS>
      </VEHICLE-INFORMATION>
    </VEHICLE-INFORMATIONS>
  </VEHICLE-INFO-SPEC>
</ODX>
)";

// What kVehicle201 must turn into. The doctype changes on the LINK-COMPARAM-REF but not on the
// PROTOCOL-REF, whose "LAYER" has to survive, so the conversion may touch the references to
// comparams and no others.
const char* kVehicle220 = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <VEHICLE-INFO-SPEC ID="VIS.CAR">
    <SHORT-NAME>VIS_CAR</SHORT-NAME>
    <VEHICLE-INFORMATIONS>
      <VEHICLE-INFORMATION>
        <SHORT-NAME>CAR</SHORT-NAME>
        <LOGICAL-LINKS>
          <LOGICAL-LINK ID="LL.ENGINE" xsi:type="MEMBER-LOGICAL-LINK">
            <SHORT-NAME>LL_ENGINE</SHORT-NAME>
            <PROTOCOL-REF ID-REF="PR.UDS" DOCREF="PR_UDS" DOCTYPE="LAYER"/>
            <LINK-COMPARAM-REFS>
              <LINK-COMPARAM-REF ID-REF="CP.ISO_TP.P2" DOCREF="ISO_TP" DOCTYPE="COMPARAM-SUBSET">
                <SIMPLE-VALUE>30</SIMPLE-VALUE>
              </LINK-COMPARAM-REF>
            </LINK-COMPARAM-REFS>
          </LOGICAL-LINK>
        </LOGICAL-LINKS>
      </VEHICLE-INFORMATION>
    </VEHICLE-INFORMATIONS>
  </VEHICLE-INFO-SPEC>
</ODX>
)";

// A document that says 2.0.1 but holds a COMPARAM-SPEC of 2.2.0, with a protocol naming it.
const char* kStackSpecIn201 = R"(<ODX MODEL-VERSION="2.0.1">
  <COMPARAM-SPEC ID="CPS.NEW">
    <SHORT-NAME>NEW</SHORT-NAME>
    <PROT-STACKS>
      <PROT-STACK ID="CPS.NEW.PS">
        <SHORT-NAME>PS</SHORT-NAME>
        <PDU-PROTOCOL-TYPE>ISO_15765_3_on_ISO_15765_2</PDU-PROTOCOL-TYPE>
        <PHYSICAL-LINK-TYPE>ISO_11898_2_DWCAN</PHYSICAL-LINK-TYPE>
        <COMPARAM-SUBSET-REFS>
          <COMPARAM-SUBSET-REF ID-REF="CS.X" DOCREF="X" DOCTYPE="COMPARAM-SUBSET"/>
        </COMPARAM-SUBSET-REFS>
      </PROT-STACK>
    </PROT-STACKS>
  </COMPARAM-SPEC>
  <DIAG-LAYER-CONTAINER ID="DLC.N">
    <SHORT-NAME>DLC_N</SHORT-NAME>
    <PROTOCOLS>
      <PROTOCOL ID="PR.N">
        <SHORT-NAME>PR_N</SHORT-NAME>
        <COMPARAM-SPEC-REF ID-REF="CPS.NEW" DOCREF="NEW" DOCTYPE="COMPARAM-SPEC"/>
      </PROTOCOL>
    </PROTOCOLS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

// Takes the text by value, so the fixture passed in keeps its version. The text must contain the
// 2.0.1 attribute: without it find gives npos and replace throws.
std::string as220(std::string s)
{
    // The count is the whole attribute with its quotes: 13 characters of name, the equals sign and
    // 7 for the quoted number make 21.
    s.replace(s.find("MODEL-VERSION=\"2.0.1\""), 21, "MODEL-VERSION=\"2.2.0\"");
    return s;
}

// The one container of a document, cut out with the document around it.
std::string onlyContainer(const std::string& doc, const std::string& element)
{
    // The start tag is searched without its closing bracket because attributes follow the name.
    // "<COMPARAM-SPEC" would therefore match a COMPARAM-SPEC-REF too; it finds the container
    // because that stands first in the document. The end tag is matched with its bracket and is
    // exact.
    size_t a = doc.find("<" + element), b = doc.find("</" + element + ">");
    size_t start = doc.find("<ODX"), end = doc.find(">", start) + 1;
    // Joins everything up to the end of the ODX start tag, the element, and a new end tag. The 3
    // stands for the "</" and ">" around the name: COMPARAM-SPEC has 13 characters, so its end tag
    // takes 16.
    return doc.substr(0, end) + doc.substr(a, b + element.size() + 3 - a) + "</ODX>";
}

// One database per instance, released at the end of the scope, also when an ASSERT leaves the test
// early. The tests declare the smart pointers they take from it after it, so those are destroyed
// before the release.
struct Db {
    ODB* db = createKelmotDb(nullptr);
    ~Db() { db->release(); }
};

// The name is relative to the scratch directory. It matters beyond the path, because reported
// lines quote it, as in "ISO_TP.odx-c(3)".
struct File {
    std::string name;
    std::string text;
};

// Writes the files to disk and hands all paths to a single import call, so documents that refer to
// each other arrive together. Reported lines go to captureCallback and are not cleared here: a
// test that checks captured() has to call resetCapture() before.
bool importAll(ODB* db, const ScratchDir& dir, const std::vector<File>& files)
{
    std::vector<MString> paths;
    for (const File& f : files) {
        writeFile(dir / f.name, f.text);
        paths.push_back(orvadb::fromUtf8((dir / f.name).string()));
    }
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, paths, nullptr, s, captureCallback, false);
}

// Goes through the child lists of the root one after another, so the result is grouped by list and
// not in the order of import. It holds raw pointers, to be used while the database lives.
std::vector<ODBObject*> containers(ODB* db)
{
    std::vector<ODBObject*> out;
    OmxKelmotDbPtr root = db->getRoot();
    for (uint32_t l = 0; l < root.object()->getListCount(); ++l)
        for (uint32_t i = 0; i < root.object()->getChildCount(l); ++i)
            out.push_back(root.object()->getChild(l, i));
    return out;
}

// Compares short names among the root's direct children and returns nullptr when none matches. The
// PROT-STACK "ISO_TP" inside a COMPARAM-SPEC is no such child, so it cannot be mistaken for the
// subset of that name.
ODBObject* container(ODB* db, const std::string& shortName)
{
    for (ODBObject* c : containers(db))
        if (orvadb::toUtf8(c->getShortName()) == shortName)
            return c;
    return nullptr;
}

// A container that is absent yields a text that is not XML, so the caller's comparison fails and
// the test goes on to its other checks instead of passing a null pointer to the writer.
std::string exported(ODB* db, const std::string& shortName)
{
    std::string out, error;
    ODBObject* c = container(db, shortName);
    if (!c)
        return "(no " + shortName + ")";
    EXPECT_TRUE(odx::writeDocument(c, out, error)) << error;
    return out;
}

// The class number has to be that of the root object, because odxVersion and markRoot apply the
// members found here to it.
const orvadb::MemberMeta* rootMember(const char* name) { return orvadb::classMeta(2)->member(name); }

std::string odxVersion(ODB* db)
{
    OmxKelmotDbPtr root = db->getRoot();
    return orvadb::getTextUtf8(root.object(), rootMember("OdxVersion"));
}

// Puts the database into the state a migration test starts from. The commit closes these writes:
// the tests take their "before" state afterwards and expect one undo of the migration to lead back
// to it, and no further.
void markRoot(ODB* db, const char* version, bool legacy)
{
    OmxKelmotDbPtr root = db->getRoot();
    orvadb::setTextUtf8(root.object(), rootMember("OdxVersion"), version);
    orvadb::setBool(root.object(), rootMember("Legacy"), legacy);
    db->commit(true);
}

// Looks at the first protocol, which is enough because the layer fixtures have one each. A missing
// container or protocol gives an empty reference rather than a crash.
ODBReferencePtr protocolSpecRef(ODB* db, const std::string& layerContainer)
{
    ODBObject* dlc = container(db, layerContainer);
    ODBObject* protocol = dlc ? orvadb::getItem(dlc, dlc->getClassMeta()->member("Protocols"), 0) : nullptr;
    return protocol ? orvadb::getReference(protocol, protocol->getClassMeta()->member("ComparamSpecRef")) : ODBReferencePtr();
}

// Borrowed: the tree holds the target.
ODBObject* targetOf(const ODBReferencePtr& r)
{
    // An empty reference is passed on as a null target, so callers may hand in the result of
    // protocolSpecRef without testing it first.
    ODBObjectPtr p(r ? r->getTarget() : nullptr, false);
    return p.get();
}

// Collects what the migration says. convertDatabaseToOdx220 takes no callback of its own, unlike
// the import functions, so its lines are picked up through the event callback of the database.
struct Sink : OdbEventCallback {
    std::vector<std::string> messages;
    void message(int kind, const MString& text) override
    {
        // Other kinds of event are dropped; the lines that the migration test looks for arrive
        // under this one.
        if (kind == 6)
            messages.push_back(orvadb::toUtf8(text));
    }
};

} // namespace

// Table test: a row's files are imported into a new database, the listed containers are exported
// and compared with the expected documents, and the reported lines are searched for the given
// parts. A failed import ends the test, as there is nothing to compare, while the comparisons are
// EXPECTs and show all mismatches of a row in one run.
TEST(Odx201, ConversionsAsTheExportShowsThem)
{
    struct Expected {
        std::string container;
        std::string document;
    };
    struct Case {
        const char* what;
        std::vector<File> input;
        // Has to name all containers the import leaves behind, those the conversion builds
        // included, because the loop compares the number of containers with the size of this list.
        std::vector<Expected> output;
        std::vector<std::string> lines;   // parts of lines the import reports
    };
    // Built by a lambda called on the spot so that the result can be const. Replacing zero
    // characters is an insertion: the unknown element lands just before the COMPARAMS, still
    // inside the container.
    const std::string unknownIn201 = [] {
        std::string s = kSpec201;
        s.replace(s.find("    <COMPARAMS>"), 0, "    <OLD-EXTRA a=\"1\">kept</OLD-EXTRA>\n");
        return s;
    }();
    // The same insertion at the same place in the converted document. The row expects attribute,
    // text and position of the unknown element to survive although the element around it is
    // renamed.
    const std::string unknownOut = [] {
        std::string s = kSubset220;
        s.replace(s.find("    <COMPARAMS>"), 0, "    <OLD-EXTRA a=\"1\">kept</OLD-EXTRA>\n");
        return s;
    }();
    // a COMPARAM-SPEC of 2.2.0 that has the name the conversion would give
    std::string taken = kNewSpec220;
    // Changing the ID and leaving the short name makes a spec that collides by name alone. The row
    // expects it to stay as it is while the conversion builds a second one, "ISO_TP_SPEC_2",
    // instead of taking this one for its own.
    const std::string ownId = "ID=\"CP.ISO_TP.COMPARAM-SPEC\"";
    taken.replace(taken.find(ownId), ownId.size(), "ID=\"OTHER\"");
    // Gives the expected documents the evasive name. The layer holds it as a DOCREF and the spec
    // as the text of its SHORT-NAME, so in either document one of the two searches finds nothing
    // and must be skipped. The IDs do not change, as only the name was taken.
    auto renamed = [](std::string s) {
        const std::string from = "ISO_TP_SPEC<", to = "ISO_TP_SPEC_2<";
        if (s.find(from) != std::string::npos)
            s.replace(s.find(from), from.size(), to);
        const std::string ref = "DOCREF=\"ISO_TP_SPEC\"";
        if (s.find(ref) != std::string::npos)
            s.replace(s.find(ref), ref.size(), "DOCREF=\"ISO_TP_SPEC_2\"");
        return s;
    };
    // The counts in the expected lines follow from the fixtures. kSpec201 has one comparam without
    // CPUSAGE, hence "1 comparam". kLayer201 has two COMPARAM-REFs, hence "2 times" for VALUE and
    // for DOCTYPE; the doctype of the COMPARAM-SPEC-REF is not among them, as it still names a
    // COMPARAM-SPEC. The 3 in "ISO_TP.odx-c(3)" is the line of the container's start tag, after
    // the XML declaration and the ODX tag.
    const Case cases[] = {
        {"a COMPARAM-SPEC of 2.0.1 is a subset; a comparam without usage gets ECU-COMM",
         {{"ISO_TP.odx-c", kSpec201}},
         {{"ISO_TP", kSubset220}},
         {"Warning: ", "ODX 2.0.1 document converted to ODX 2.2.0",
          "Info: ", "ISO_TP.odx-c(3): <COMPARAM-SPEC> of ODX 2.0.1 holds the comparams; read as <COMPARAM-SUBSET>",
          "1 comparam (the first \"CP_P2Max\") had no CPUSAGE, which ODX 2.2.0 requires; set to \"ECU-COMM\""}},
        {"comparam values, doctypes, and a COMPARAM-SPEC for the protocol",
         {{"ISO_TP.odx-c", kSpec201}, {"engine.odx-d", kLayer201}},
         {{"ISO_TP", kSubset220}, {"DLC_ENGINE", kLayer220}, {"ISO_TP_SPEC", kNewSpec220}},
         {"<VALUE> of <COMPARAM-REF> renamed <SIMPLE-VALUE> (2 times)",
          "DOCTYPE \"COMPARAM-SPEC\" of ODX 2.0.1 changed to \"COMPARAM-SUBSET\" (2 times)",
          "new COMPARAM-SPEC \"ISO_TP_SPEC\" with the PROT-STACK \"ISO_TP\" over the COMPARAM-SUBSET \"ISO_TP\"",
          "PDU-PROTOCOL-TYPE and PHYSICAL-LINK-TYPE are empty",
          "engine.odx-d: the COMPARAM-SPEC-REF of the PROTOCOL \"PR_UDS\" named the comparams of ODX 2.0.1"}},
        {"a protocol whose comparams come in a later import gets its COMPARAM-SPEC all the same",
         {{"engine.odx-d", kLayer201}},
         {{"DLC_ENGINE", kLayer220}, {"ISO_TP_SPEC", kNewSpec220}},
         {"new COMPARAM-SPEC \"ISO_TP_SPEC\"", "the ODXLINK \"ISO_TP::CP.ISO_TP\" cannot be resolved"}},
        {"the name of the new COMPARAM-SPEC is one no other has",
         {{"taken.odx-c", taken}, {"engine.odx-d", kLayer201}},
         {{"DLC_ENGINE", renamed(kLayer220)}, {"ISO_TP_SPEC_2", renamed(kNewSpec220)}, {"ISO_TP_SPEC", taken}},
         {"new COMPARAM-SPEC \"ISO_TP_SPEC_2\""}},
        {"the comparam values of a logical link",
         {{"car.odx-v", kVehicle201}},
         {{"VIS_CAR", kVehicle220}},
         {"<VALUE> of <LINK-COMPARAM-REF> renamed <SIMPLE-VALUE>", "DOCTYPE \"COMPARAM-SPEC\" of ODX 2.0.1"}},
        {"a COMPARAM-SPEC with PROT-STACKS stays one, and the protocol keeps pointing at it",
         {{"new.odx", kStackSpecIn201}},
         {{"NEW", onlyContainer(as220(kStackSpecIn201), "COMPARAM-SPEC")},
          {"DLC_N", onlyContainer(as220(kStackSpecIn201), "DIAG-LAYER-CONTAINER")}},
         {"<COMPARAM-SPEC> holds PROT-STACKS as in ODX 2.2.0; read as it stands"}},
        {"a document kind of 2.2.0 in a 2.0.1 file is read as it stands",
         {{"sub.odx-cs", std::string(kSubset220).replace(std::string(kSubset220).find("2.2.0"), 5, "2.0.1")}},
         {{"ISO_TP", kSubset220}},
         {"<COMPARAM-SUBSET> is no document kind of ODX 2.0.1; read as ODX 2.2.0"}},
        {"what the conversion does not know stays as it stood",
         {{"ISO_TP.odx-c", unknownIn201}},
         {{"ISO_TP", unknownOut}},
         {"<OLD-EXTRA> in <COMPARAM-SUBSET> is not part of the model; kept unchanged"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Db d;
        // The capture outlives a row. Lines left from the row before could otherwise satisfy the
        // search for this row's lines.
        resetCapture();
        ASSERT_TRUE(importAll(d.db, dir, c.input)) << captured().all();
        for (const Expected& e : c.output) {
            std::string out = exported(d.db, e.container);
            // Called without the fourth argument, so the order of the elements counts as well: a
            // converted element that is written in the wrong place is a failure.
            odx::XmlDifference diff;
            EXPECT_TRUE(odx::compareXmlCanonical(e.document, out, &diff)) << e.container << ": " << diff.text() << "\n" << out;
        }
        for (const std::string& line : c.lines)
            EXPECT_TRUE(captured().contains(line)) << line << "\n" << captured().all();
        // Catches what the comparisons above cannot see, such as a spec built for a protocol that
        // already pointed at a proper one.
        EXPECT_EQ(containers(d.db).size(), c.output.size());
    }
}

TEST(Odx201, ConvertedOutputImportsAgainUnchangedAndTheSameFilesAgainAddNothing)
{
    // Two directories keep the converted files apart from the 2.0.1 input, which is imported a
    // second time at the end.
    ScratchDir in, out;
    Db first;
    resetCapture();
    // With the comparams, the layer and the vehicle in one import, the references between the
    // documents have their targets. The database ends up with four containers: these three and the
    // COMPARAM-SPEC built for the protocol.
    const std::vector<File> files = {{"ISO_TP.odx-c", kSpec201}, {"engine.odx-d", kLayer201}, {"car.odx-v", kVehicle201}};
    ASSERT_TRUE(importAll(first.db, in, files)) << captured().all();
    EXPECT_FALSE(captured().contains("cannot be resolved")) << captured().all();
    ODBReferencePtr specRef = protocolSpecRef(first.db, "DLC_ENGINE");
    ASSERT_TRUE(specRef);
    EXPECT_EQ(specRef->getState(), ODBReference::Resolved);
    // Compares pointers, so the reference has to reach the very object that stands in the tree,
    // not one that merely has the same name.
    EXPECT_EQ(targetOf(specRef), container(first.db, "ISO_TP_SPEC"));

    // what was written is 2.2.0 through and through: read again, nothing to say, nothing changes
    std::vector<File> written;
    for (ODBObject* c : containers(first.db)) {
        std::string text, error;
        ASSERT_TRUE(odx::writeDocument(c, text, error)) << error;
        EXPECT_NE(text.find("MODEL-VERSION=\"2.2.0\""), std::string::npos);
        // Searches the whole text and not just the version attribute, so a leftover of the old
        // version anywhere in the document is found.
        EXPECT_EQ(text.find("2.0.1"), std::string::npos) << text;
        written.push_back({orvadb::toUtf8(c->getShortName()) + ".odx", text});
    }
    Db second;
    resetCapture();
    ASSERT_TRUE(importAll(second.db, out, written)) << captured().all();
    // Stronger than a search for single lines: one notice of any kind would mean that the written
    // files still hold something the import converts or does not accept.
    EXPECT_TRUE(captured().lines.empty()) << captured().all();
    ASSERT_EQ(containers(second.db).size(), written.size());
    for (const File& f : written) {
        // Takes the ".odx" appended above off again to get the container's short name:
        // "ISO_TP.odx" becomes "ISO_TP".
        std::string name = f.name.substr(0, f.name.size() - 4);
        odx::XmlDifference diff;
        EXPECT_TRUE(odx::compareXmlCanonical(f.text, exported(second.db, name), &diff)) << name << ": " << diff.text();
    }
    EXPECT_EQ(targetOf(protocolSpecRef(second.db, "DLC_ENGINE")), container(second.db, "ISO_TP_SPEC"));

    // the 2.0.1 files once more: everything is there already, the COMPARAM-SPEC built before is used
    resetCapture();
    // Goes into the first database on purpose. It already holds the converted containers, so the
    // import has to recognise the 2.0.1 text as the same content and find the spec it built
    // earlier.
    ASSERT_TRUE(importAll(first.db, in, files)) << captured().all();
    EXPECT_EQ(containers(first.db).size(), written.size());
    EXPECT_FALSE(captured().contains("new COMPARAM-SPEC")) << captured().all();
    EXPECT_TRUE(captured().contains("it names the COMPARAM-SPEC \"ISO_TP_SPEC\"")) << captured().all();
}

TEST(Odx201, TheImportLeavesTheRootsVersionAlone)
{
    // the documents are 2.2.0 once read, so the database is not one to migrate
    for (const char* before : {"", "2.2.0"}) {
        ScratchDir dir;
        Db d;
        // The empty string stands for a root that nobody marked, so nothing is written in that
        // round and the version is expected to read back as empty.
        if (*before)
            markRoot(d.db, before, false);
        ASSERT_TRUE(importAll(d.db, dir, {{"ISO_TP.odx-c", kSpec201}}));
        EXPECT_EQ(odxVersion(d.db), before);
        OmxKelmotDbPtr root = d.db->getRoot();
        EXPECT_FALSE(orvadb::getBool(root.object(), rootMember("Legacy")));
        // False means that there was nothing to migrate. It would be true if the import had left a
        // trace of 2.0.1 on the root.
        EXPECT_FALSE(convertDatabaseToOdx220(d.db));
    }
}

TEST(Odx201, MigrationOfADatabaseChangesNothingAt220)
{
    ScratchDir dir;
    for (const char* version : {"", "2.2.0"}) {
        Db d;
        ASSERT_TRUE(importAll(d.db, dir, {{"ISO_TP.odx-c", kSubset220}}));
        if (*version)
            markRoot(d.db, version, false);
        std::string before = databaseState(d.db);
        // Taken after markRoot, whose commit may count as a step itself. The comparison below then
        // shows that the refused migration leaves not even an empty undo step.
        uint32_t undo = d.db->getUndoCount();
        EXPECT_FALSE(convertDatabaseToOdx220(d.db));
        EXPECT_EQ(databaseState(d.db), before);
        EXPECT_EQ(d.db->getUndoCount(), undo);
        EXPECT_FALSE(d.db->hasPendingChanges());
        EXPECT_EQ(odxVersion(d.db), version);
    }
}

TEST(Odx201, MigrationOfADatabaseOf201)
{
    // as a database holds it that was filled from 2.0.1 without the conversion of the model: a
    // protocol naming a subset, a comparam without usage
    std::string layer = kLayer220;
    // Cuts from the COMPARAM-SPEC-REF up to the end tag of the protocol, so the PROT-STACK-SNREF
    // goes too, and puts in a reference to the subset. The migration has to bring both back.
    layer.replace(layer.find("<COMPARAM-SPEC-REF"), layer.find("</PROTOCOL>") - layer.find("<COMPARAM-SPEC-REF"),
                  "<COMPARAM-SPEC-REF ID-REF=\"CP.ISO_TP\" DOCREF=\"ISO_TP\" DOCTYPE=\"COMPARAM-SUBSET\"/>\n");
    std::string subset = kSubset220;
    // The 19 characters include the space in front, so the tag stays well formed. Only CP_P2Max
    // has this value; CP_BlockSize keeps its "APPLICATION".
    subset.replace(subset.find(" CPUSAGE=\"ECU-COMM\""), 19, "");
    // Either mark alone must start the migration: the first round has version "2.0.1" without the
    // flag, the second has the flag set while the version already says "2.2.0".
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "2.0.1");
        ScratchDir dir;
        Db d;
        // Both documents say 2.2.0, so the import does not convert them and the old state reaches
        // the database as written.
        ASSERT_TRUE(importAll(d.db, dir, {{"ISO_TP.odx-cs", subset}, {"engine.odx-d", layer}}));
        markRoot(d.db, legacy ? "2.2.0" : "2.0.1", legacy);
        std::string before = databaseState(d.db);
        Sink sink;
        d.db->setEventCallback(&sink);
        EXPECT_TRUE(convertDatabaseToOdx220(d.db));
        // The sink is destroyed before the database, being declared after it, so it is detached
        // here. The undo and redo below then cannot call into it, nor add to the messages.
        d.db->setEventCallback(nullptr);
        EXPECT_EQ(odxVersion(d.db), "2.2.0");
        OmxKelmotDbPtr root = d.db->getRoot();
        EXPECT_FALSE(orvadb::getBool(root.object(), rootMember("Legacy")));
        // The migration commits its own work. Changes left pending would not belong to the one
        // step that is undone below.
        EXPECT_FALSE(d.db->hasPendingChanges());
        odx::XmlDifference diff;
        EXPECT_TRUE(odx::compareXmlCanonical(kSubset220, exported(d.db, "ISO_TP"), &diff)) << diff.text();
        EXPECT_TRUE(odx::compareXmlCanonical(kLayer220, exported(d.db, "DLC_ENGINE"), &diff)) << diff.text();
        EXPECT_TRUE(odx::compareXmlCanonical(kNewSpec220, exported(d.db, "ISO_TP_SPEC"), &diff)) << diff.text();
        EXPECT_EQ(targetOf(protocolSpecRef(d.db, "DLC_ENGINE")), container(d.db, "ISO_TP_SPEC"));
        std::string said;
        for (const auto& m : sink.messages)
            said += m + "\n";
        for (const char* part : {"had no CPUSAGE", "new COMPARAM-SPEC \"ISO_TP_SPEC\"", "it names the COMPARAM-SPEC"})
            EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
        // one step: undone, the database is as it was
        d.db->undo();
        EXPECT_EQ(databaseState(d.db), before);
        // and a second migration finds nothing left to do
        d.db->redo();
        // The redo also restores the version and the flag on the root. Were they outside the undo
        // step, the database would be migrated twice.
        EXPECT_FALSE(convertDatabaseToOdx220(d.db));
    }
}

TEST(Odx201, APackageOf201ListsTheNewSpecAndWritesItOut)
{
    const std::string index = R"(<?xml version="1.0" encoding="UTF-8"?>
<CATALOG F-DTD-VERSION="ODX-2.0.1">
  <SHORT-NAME>old</SHORT-NAME>
  <ABLOCKS>
    <ABLOCK UPD="UNCHANGED">
      <SHORT-NAME>comparams</SHORT-NAME>
      <FILES><FILE MIME-TYPE="application/x-asam.odx.odx-c">ISO_TP.odx-c</FILE></FILES>
    </ABLOCK>
    <ABLOCK UPD="UNCHANGED">
      <SHORT-NAME>engine</SHORT-NAME>
      <FILES><FILE MIME-TYPE="application/x-asam.odx.odx-d">engine.odx-d</FILE></FILES>
    </ABLOCK>
  </ABLOCKS>
</CATALOG>
)";
    std::string converted = index;
    // The expected catalog differs from the input in two places. This is the first: the version
    // number behind "ODX-" changes and the rest of the attribute stays.
    converted.replace(converted.find("ODX-2.0.1"), 9, "ODX-2.2.0");
    // The second place: the 19 characters of "engine.odx-d</FILE>" are skipped and the entry for
    // the built spec is inserted behind them. It belongs in the ABLOCK "engine", next to the layer
    // whose protocol needed it.
    converted.replace(converted.find("engine.odx-d</FILE>") + 19, 0,
                      "<FILE MIME-TYPE=\"application/x-asam.odx.odx-c\">ISO_TP_SPEC.odx-c</FILE>");
    ScratchDir dir;
    makeZip(dir / "old.pdx", {{"index.xml", index}, {"ISO_TP.odx-c", kSpec201}, {"engine.odx-d", kLayer201}});
    Db d;
    resetCapture();
    // The conversion reports warnings, so the plain success code would be wrong here. The package
    // written below has to give that plain code.
    ASSERT_EQ(importPDXToDatabase(d.db, orvadb::fromUtf8((dir / "old.pdx").string()).c_str(), captureCallback),
              kPdxImportedWithWarnings) << captured().all();
    for (const char* part : {"old.pdx/index.xml: F-DTD-VERSION \"ODX-2.0.1\" of the catalog changed to \"ODX-2.2.0\"",
                             "the file \"ISO_TP_SPEC.odx-c\" of the COMPARAM-SPEC made for ODX 2.0.1 protocols is "
                             "listed in the ABLOCK \"engine\""})
        EXPECT_TRUE(captured().contains(part)) << part << "\n" << captured().all();

    // the same package again: everything is there already, the catalog included
    const size_t count = containers(d.db).size();
    resetCapture();
    ASSERT_EQ(importPDXToDatabase(d.db, orvadb::fromUtf8((dir / "old.pdx").string()).c_str(), captureCallback),
              kPdxImportedWithWarnings) << captured().all();
    EXPECT_EQ(containers(d.db).size(), count);
    EXPECT_TRUE(captured().contains("the CATALOG \"old\" is already in the database with the same content"))
        << captured().all();

    const std::string written = (dir / "new.pdx").string();
    // Picks the catalog by its short name, "old", as given in the index. The file name of the new
    // package is independent of it.
    ASSERT_TRUE(writePDXPackage(d.db, u"old", orvadb::fromUtf8(written), captureCallback)) << captured().all();
    odx::PdxArchive zip;
    std::string error, text;
    ASSERT_TRUE(zip.open(written, odx::getPdxExtractLimit(), error)) << error;
    ASSERT_TRUE(zip.read("index.xml", text, error)) << error;
    odx::XmlDifference diff;
    // Compares the whole catalog and not just the new entry, so the ABLOCKs, their UPD values and
    // the MIME types must have survived import and export.
    EXPECT_TRUE(odx::compareXmlCanonical(converted, text, &diff)) << diff.text() << "\n" << text;
    ASSERT_TRUE(zip.read("ISO_TP_SPEC.odx-c", text, error)) << error;
    EXPECT_TRUE(odx::compareXmlCanonical(kNewSpec220, text, &diff)) << diff.text();

    // the package written is one of 2.2.0 that reads without a word
    Db again;
    resetCapture();
    ASSERT_EQ(importPDXToDatabase(again.db, orvadb::fromUtf8(written).c_str(), captureCallback), kPdxImported)
        << captured().all();
    EXPECT_TRUE(odx::compareXmlCanonical(kLayer220, exported(again.db, "DLC_ENGINE"), &diff)) << diff.text();
    EXPECT_EQ(targetOf(protocolSpecRef(again.db, "DLC_ENGINE")), container(again.db, "ISO_TP_SPEC"));
}
