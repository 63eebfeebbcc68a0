// Random edits through the model, from a fixed seed, of a small database that F7 passes and the
// strict reader loads: a member set, cleared, a child added or deleted, a reference moved, a value
// out of range, a FILE of its catalog added, removed or renamed. Wherever F7 then finds no error, the strict reader loads the export; a case where
// it does not fails with the seed and the edits. KELMOT_STRICT_READER_CASES sets how many cases
// (800 by default), KELMOT_STRICT_READER_SEED the first seed: a failing case is run again alone
// with its seed and 1 case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>

#include "platform/orvadb/check/required.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/app/strict_reader_exports.h"
#include "tests/support/strict_reader.h"
#include "tests/support/test_paths.h"

namespace strict_reader {
namespace {

namespace fs = std::filesystem;
using orvadb::ClassMeta;
using orvadb::MemberKind;
using orvadb::MemberMeta;

// An unset or empty variable gives the fallback. Text that does not begin with a number gives 0,
// not the fallback; for the number of cases that means no case runs, and the test fails for want
// of a clean one.
unsigned long fromEnvironment(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// The start: a comparam subset with two comparams, a protocol with its comparam spec, and a base
// variant below it with DOPs of three categories and a unit, a structure, a request and a
// response whose parameters use them, and the service of the two.
const char* const kStartSpec = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><COMPARAM-SPEC ID="CPS"><SHORT-NAME>CPS</SHORT-NAME></COMPARAM-SPEC></ODX>
)";
// Both comparams point at a DOP of this same document, one numeric and one text, so edits can also
// break links that stay within a comparam subset.
const char* const kStartSubset = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><COMPARAM-SUBSET ID="CS" CATEGORY="PROTOCOL"><SHORT-NAME>CS</SHORT-NAME><COMPARAMS>
<COMPARAM ID="CP_Timeout" PARAM-CLASS="TIMING" CPTYPE="STANDARD" CPUSAGE="ECU-COMM"><SHORT-NAME>CP_Timeout</SHORT-NAME>
<PHYSICAL-DEFAULT-VALUE>50</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF="DOP_ms"/></COMPARAM>
<COMPARAM ID="CP_Name" PARAM-CLASS="UNIQUE_ID" CPTYPE="OPTIONAL" CPUSAGE="ECU-COMM"><SHORT-NAME>CP_Name</SHORT-NAME>
<PHYSICAL-DEFAULT-VALUE>ECU</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF="DOP_Name"/></COMPARAM>
</COMPARAMS><DATA-OBJECT-PROPS>
<DATA-OBJECT-PROP ID="DOP_ms"><SHORT-NAME>DOP_ms</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
<DIAG-CODED-TYPE xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE">
<BIT-LENGTH>32</BIT-LENGTH></DIAG-CODED-TYPE><PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP>
<DATA-OBJECT-PROP ID="DOP_Name"><SHORT-NAME>DOP_Name</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
<DIAG-CODED-TYPE xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" BASE-DATA-TYPE="A_ASCIISTRING" TERMINATION="END-OF-PDU"
xsi:type="MIN-MAX-LENGTH-TYPE"><MAX-LENGTH>32</MAX-LENGTH><MIN-LENGTH>1</MIN-LENGTH></DIAG-CODED-TYPE>
<PHYSICAL-TYPE BASE-DATA-TYPE="A_UNICODE2STRING"/></DATA-OBJECT-PROP>
</DATA-OBJECT-PROPS></COMPARAM-SUBSET></ODX>
)";
// The parts hang together, so that one edit can upset another place. Speed is 16 bits wide at byte
// 0 and fills bytes 0 and 1, hence Record starts at byte 2. DOP_Speed is linear with numerator 0,
// 2 and denominator 1, so a coded 10 reads as 20. DOP_Text knows 0 as Off and 1 as On. The
// protocol names its spec in another document through DOCREF.
const char* const kStartLayers = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><DIAG-LAYER-CONTAINER ID="C"><SHORT-NAME>C</SHORT-NAME>
<PROTOCOLS><PROTOCOL ID="P"><SHORT-NAME>P</SHORT-NAME><COMPARAM-SPEC-REF ID-REF="CPS" DOCREF="CPS" DOCTYPE="COMPARAM-SPEC"/></PROTOCOL></PROTOCOLS>
<BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>
<DATA-OBJECT-PROP ID="DOP_Byte"><SHORT-NAME>DOP_Byte</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
<DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
<PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP>
<DATA-OBJECT-PROP ID="DOP_Text"><SHORT-NAME>DOP_Text</SHORT-NAME><COMPU-METHOD><CATEGORY>TEXTTABLE</CATEGORY>
<COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>0</UPPER-LIMIT>
<COMPU-CONST><VT>Off</VT></COMPU-CONST></COMPU-SCALE><COMPU-SCALE><LOWER-LIMIT>1</LOWER-LIMIT><UPPER-LIMIT>1</UPPER-LIMIT>
<COMPU-CONST><VT>On</VT></COMPU-CONST></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>
<DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
<PHYSICAL-TYPE BASE-DATA-TYPE="A_UNICODE2STRING"/></DATA-OBJECT-PROP>
<DATA-OBJECT-PROP ID="DOP_Speed"><SHORT-NAME>DOP_Speed</SHORT-NAME><COMPU-METHOD><CATEGORY>LINEAR</CATEGORY>
<COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>2</V></COMPU-NUMERATOR>
<COMPU-DENOMINATOR><V>1</V></COMPU-DENOMINATOR></COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS>
</COMPU-METHOD><DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE"><BIT-LENGTH>16</BIT-LENGTH></DIAG-CODED-TYPE>
<PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/><UNIT-REF ID-REF="U_kmh"/></DATA-OBJECT-PROP>
</DATA-OBJECT-PROPS>
<STRUCTURES><STRUCTURE ID="STR"><SHORT-NAME>STR</SHORT-NAME><PARAMS><PARAM xsi:type="VALUE"><SHORT-NAME>Count</SHORT-NAME>
<BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF="DOP_Byte"/></PARAM></PARAMS></STRUCTURE></STRUCTURES>
<UNIT-SPEC><UNITS><UNIT ID="U_kmh"><SHORT-NAME>km_h</SHORT-NAME><DISPLAY-NAME>km/h</DISPLAY-NAME></UNIT></UNITS></UNIT-SPEC>
</DIAG-DATA-DICTIONARY-SPEC>
<DIAG-COMMS><DIAG-SERVICE ID="S"><SHORT-NAME>S</SHORT-NAME><REQUEST-REF ID-REF="RQ"/><POS-RESPONSE-REFS><POS-RESPONSE-REF ID-REF="PR"/>
</POS-RESPONSE-REFS></DIAG-SERVICE></DIAG-COMMS>
<REQUESTS><REQUEST ID="RQ"><SHORT-NAME>RQ</SHORT-NAME><PARAMS>
<PARAM xsi:type="CODED-CONST"><SHORT-NAME>SID</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><CODED-VALUE>34</CODED-VALUE>
<DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE></PARAM>
<PARAM xsi:type="VALUE"><SHORT-NAME>Mode</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><DOP-REF ID-REF="DOP_Text"/></PARAM>
</PARAMS></REQUEST></REQUESTS>
<POS-RESPONSES><POS-RESPONSE ID="PR"><SHORT-NAME>PR</SHORT-NAME><PARAMS>
<PARAM xsi:type="VALUE"><SHORT-NAME>Speed</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF="DOP_Speed"/></PARAM>
<PARAM xsi:type="VALUE"><SHORT-NAME>Record</SHORT-NAME><BYTE-POSITION>2</BYTE-POSITION><DOP-REF ID-REF="STR"/></PARAM>
</PARAMS></POS-RESPONSE></POS-RESPONSES>
<PARENT-REFS><PARENT-REF ID-REF="P" xsi:type="PROTOCOL-REF"/></PARENT-REFS>
</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>
)";

// The names a catalog's FILE is given: the start's documents, none, and one the database lacks.
const char* const kFileNames[] = {"C.odx-d", "CPS.odx-c", "CS.odx-cs", "", "nosuch.odx-d"};

// A new database of the start files, and a catalog of its three documents, one A-block each.
ODB* startDatabase(const std::vector<MString>& files) {
    // The caller owns the database and releases it. Each case gets one of its own, so no edit
    // carries over into the next.
    ODB* db = createKelmotDb(nullptr);
    ImportSettings settings;
    EXPECT_TRUE(importODXToDatabase(db, files, nullptr, settings, nullptr));
    OmxCatalogPtr catalog = OmxKelmotDbPtr(db->getRoot())->appendCatalogs();
    catalog->setShortName(u"PDX");
    // These are the names the test saves the start files under. The count is read after the
    // append, so the blocks are named A1, A2 and A3.
    for (const char* name : {"C.odx-d", "CPS.odx-c", "CS.odx-cs"}) {
        OmxAblockPtr ablock = catalog->appendAblocks();
        ablock->setShortName(orvadb::fromUtf8("A" + std::to_string(catalog->getAblocksCount())));
        ablock->appendFiles()->setContent(orvadb::fromUtf8(name));
    }
    // Committed here, so that the start is complete before the first edit is made.
    db->commit(true);
    return db;
}

// Collects depth first, each parent before its children; o itself is not in the list, so the root
// is never drawn for an edit. The pointers are raw and hold until an object is deleted, which is
// why edit() collects them anew each time.
void objectsBelow(ODBObject* o, std::vector<ODBObject*>& out) {
    for (const MemberMeta* m : o->getClassMeta()->objectMembers)
        for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i) {
            ODBObject* child = orvadb::getItem(o, m, i);
            out.push_back(child);
            objectsBelow(child, out);
        }
}

// Gathers the classes an object can be created from: c itself and what derives from it, at any
// depth. A class without an element name, or one that needs a kind, is left out, but the classes
// below it are still visited.
void concreteBelow(const ClassMeta* c, std::vector<const ClassMeta*>& out) {
    if (*c->element && !orvadb::needsKind(c)) out.push_back(c);
    for (const ClassMeta* d : c->derived) concreteBelow(d, out);
}

// Where an object stands and what it is, for the failure.
std::string where(const ODBObject* o) { return orvadb::toUtf8(o->getPath()) + " (" + o->getClassMeta()->name + ")"; }

// One random edit; what it did, or empty when the edit it drew had nothing to work on.
class Editor {
public:
    // The generator is the one the test also draws the number of edits from, so a single seed
    // fixes the whole case.
    Editor(ODB* db, std::mt19937& random) : m_db(db), m_random(random) {}

    // The object is drawn first, then one of seven kinds of edit with equal chance; 5 falls to the
    // default, a value out of range. An edit that finds nothing to do is not drawn again, so a
    // case may hold fewer edits than were asked for. Adding a draw or changing their order changes
    // what a known seed reproduces.
    std::string edit() {
        std::vector<ODBObject*> all;
        objectsBelow(m_db->getRoot().object(), all);
        if (all.empty()) return "";
        ODBObject* o = all[pick(all.size())];
        switch (pick(7)) {
        // Works on the catalog and leaves the drawn object aside.
        case 6: return editCatalog();
        case 0: return setValue(o, false);
        case 1: return clear(o);
        case 2: return addChild(o);
        case 3: {
            const std::string what = where(o);   // before it leaves its place
            return orvadb::removeObject(o) ? "deleted " + what : "";
        }
        case 4: return moveReference(o, all);
        default: return setValue(o, true);
        }
    }

private:
    // n must not be 0, since n - 1 would wrap round to the largest size_t; the callers rule out an
    // empty list first. The standard fixes the numbers of mt19937 but not those of
    // uniform_int_distribution, so a seed may give other edits with another standard library.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
    // The result refers into v. Where v is a temporary list, as in setValue, it has to be copied
    // within the same statement.
    template <class T>
    const T& pickOf(const std::vector<T>& v) { return v[pick(v.size())]; }

    // Keeps the order of the metadata, so the same draw picks the same member on each run.
    std::vector<const MemberMeta*> members(const ODBObject* o, const std::function<bool(const MemberMeta*)>& wanted) {
        std::vector<const MemberMeta*> out;
        for (const MemberMeta* m : o->getClassMeta()->members)
            if (wanted(m)) out.push_back(m);
        return out;
    }

    // A value of the member's type, or (outOfRange) one beyond what its type or its ODX type takes.
    std::string setValue(ODBObject* o, bool outOfRange) {
        // The members ODX writes: the model's own bookkeeping (the file a document came from) is no data.
        const auto scalars = members(o, [](const MemberMeta* m) { return m->isScalar() && *m->xmlName; });
        if (scalars.empty()) return "";
        const MemberMeta* m = pickOf(scalars);
        std::string text;
        switch (m->kind) {
        // The ordinary texts include DOP_Byte and S, which the start already uses as names, so a
        // set can give two objects the same one. The others are empty, begin with a digit, hold a
        // blank, are 300 characters long or lie outside ASCII.
        case MemberKind::Text:
            text = outOfRange ? pickOf(std::vector<std::string>{"", "1st", "a b", std::string(300, 'x'), "\xc3\xa4"})
                              : pickOf(std::vector<std::string>{"X", "A_1", "DOP_Byte", "S", "0", "10"});
            break;
        // An enumeration without values gets the unknown text even for an ordinary set, because
        // pick must not be called with 0.
        case MemberKind::Enum:
            if (outOfRange || m->enumeration->values.empty()) text = "NO-SUCH-VALUE";
            else text = pickOf(m->enumeration->values).text;
            break;
        case MemberKind::Bool: text = outOfRange ? "maybe" : pickOf(std::vector<std::string>{"true", "false"}); break;
        // 1e400 is beyond the largest double, about 1.8e308.
        case MemberKind::Double:
            text = outOfRange ? pickOf(std::vector<std::string>{"1e400", "-1e400", "NaN", "x"})
                              : pickOf(std::vector<std::string>{"0", "1", "0.5", "-40", "255"});
            break;
        // The remaining scalar kinds are treated as integers. 4294967296 is 2^32, one more than 32
        // unsigned bits hold, and the twenty nines exceed 64 bits too; -1, 0x and 1.5 are no
        // unsigned whole numbers.
        default:
            text = outOfRange ? pickOf(std::vector<std::string>{"-1", "4294967296", "99999999999999999999", "0x", "1.5"})
                              : pickOf(std::vector<std::string>{"0", "1", "7", "8", "16", "32", "255", "256"});
        }
        // A text the model does not take counts as no edit, so the failure message lists just what
        // was accepted.
        if (!orvadb::setTextUtf8(o, m, text)) return "";
        return std::string(outOfRange ? "set out of range " : "set ") + where(o) + " " + m->name + " = \"" + text + "\"";
    }

    std::string clear(ODBObject* o) {
        // Only members that hold something are candidates: a scalar with a value, a held
        // reference, a single child. Lists are not among them; their items go through the deletion
        // in edit().
        const auto held = members(o, [o](const MemberMeta* m) {
            return (m->isScalar() && *m->xmlName && orvadb::hasValue(o, m)) || (m->kind == MemberKind::Ref && orvadb::holdsMember(o, m)) ||
                   (m->kind == MemberKind::Child && orvadb::getChildObject(o, m));
        });
        if (held.empty()) return "";
        const MemberMeta* m = pickOf(held);
        // Each of the three kinds is emptied by a call of its own: the value removed, the
        // reference reset, the child object deleted.
        if (m->isScalar()) orvadb::removeValue(o, m);
        else if (m->kind == MemberKind::Ref) orvadb::getReference(o, m)->reset();
        else orvadb::removeObject(orvadb::getChildObject(o, m));
        return "cleared " + where(o) + " " + m->name;
    }

    // Draws a member that holds objects, then a concrete class that fits it, so a member of a
    // general type can receive any of its derived kinds. ClipboardEntry is told apart by its class
    // name and left out.
    std::string addChild(ODBObject* o) {
        const auto holders = members(o, [](const MemberMeta* m) {
            return m->holdsObjects() && m->itemClass && std::string_view(m->itemClass->name) != "ClipboardEntry";
        });
        if (holders.empty()) return "";
        const MemberMeta* m = pickOf(holders);
        std::vector<const ClassMeta*> kinds;
        concreteBelow(m->itemClass, kinds);
        if (kinds.empty()) return "";
        const ClassMeta* k = pickOf(kinds);
        // A null result counts as no edit.
        ODBObjectPtr made = orvadb::createObject(o, m, k->id);
        return made ? "added " + where(made.get()) + " to " + m->name : "";
    }

    // A FILE of the catalog added (to an A-block of its own or beside another), removed, or renamed.
    std::string editCatalog() {
        // Works on the first catalog, the one startDatabase makes; if the root holds none, nothing
        // is done.
        OmxKelmotDbPtr root = m_db->getRoot();
        if (!root->getCatalogsCount()) return "";
        OmxCatalogPtr catalog = root->getCatalogs(0);
        std::vector<OmxFilePtr> files;
        for (uint32_t a = 0; a < catalog->getAblocksCount(); ++a)
            for (uint32_t f = 0; f < catalog->getAblocks(a)->getFilesCount(); ++f) files.push_back(catalog->getAblocks(a)->getFiles(f));
        // Drawn before the kind of edit is known, so a removal uses up this draw as well.
        const std::string name = kFileNames[pick(std::size(kFileNames))];
        // Without any FILE there is nothing to remove or rename, so one is added and no kind is
        // drawn. Otherwise each of the three has the same chance.
        switch (files.empty() ? 0 : pick(3)) {
        case 0: {
            OmxAblockPtr ablock;
            // If there are A-blocks, half of the additions join an existing one. A new block is
            // numbered after the append, and the ending keeps it apart from those of the start:
            // with two blocks left it becomes A3_New, not a second A3.
            if (catalog->getAblocksCount() && pick(2)) {
                ablock = catalog->getAblocks(static_cast<uint32_t>(pick(catalog->getAblocksCount())));
            } else {
                ablock = catalog->appendAblocks();
                ablock->setShortName(orvadb::fromUtf8("A" + std::to_string(catalog->getAblocksCount()) + "_New"));
            }
            OmxFilePtr file = ablock->appendFiles();
            file->setContent(orvadb::fromUtf8(name));
            return "added the FILE \"" + name + "\" to " + where(ablock.object());
        }
        case 1: {
            OmxFilePtr file = pickOf(files);
            // Taken before the removal, while the object still has its path and content.
            const std::string what = where(file.object()) + " \"" + orvadb::toUtf8(file->getContent()) + "\"";
            return orvadb::removeObject(file.object()) ? "removed the FILE " + what : "";
        }
        default: {
            OmxFilePtr file = pickOf(files);
            // Read before it is overwritten. The drawn name can equal the old one, and the edit is
            // still reported as a rename.
            const std::string was = orvadb::toUtf8(file->getContent());
            file->setContent(orvadb::fromUtf8(name));
            return "renamed the FILE " + where(file.object()) + " \"" + was + "\" to \"" + name + "\"";
        }
        }
    }

    // The new target is any object of a fitting class below the root, o itself included, so
    // references can come to point at themselves or across layers. The list comes from the same
    // edit() call, so its pointers are still valid here.
    std::string moveReference(ODBObject* o, const std::vector<ODBObject*>& all) {
        const auto refs = members(o, [](const MemberMeta* m) { return m->kind == MemberKind::Ref && m->targetClass; });
        if (refs.empty()) return "";
        const MemberMeta* m = pickOf(refs);
        std::vector<ODBObject*> targets;
        for (ODBObject* t : all)
            if (t->getClassMeta()->isA(m->targetClass)) targets.push_back(t);
        if (targets.empty()) return "";
        ODBObject* target = pickOf(targets);
        if (!orvadb::getReference(o, m)->setTarget(target)) return "";
        return "moved " + where(o) + " " + m->name + " to " + where(target);
    }

    // Not owned: the test releases the database after the last edit.
    ODB* m_db;
    std::mt19937& m_random;
};

// Judges the unedited start first, then builds, edits, checks and exports one database per seed.
// The reader runs once at the end over all clean cases.
TEST(StrictReaderProperty, RandomEditsThatF7PassesTheStrictReaderLoads) {
    if (const std::string missing = kelmot::test::strictReaderMissing(); !missing.empty()) GTEST_SKIP() << missing;
    const unsigned long cases = fromEnvironment("KELMOT_STRICT_READER_CASES", 800);
    const unsigned long firstSeed = fromEnvironment("KELMOT_STRICT_READER_SEED", 9402);
    // Has to outlive the last call of the test, since the judged entries hold paths into it and
    // not the files themselves.
    odxtest::ScratchDir scratch;
    std::vector<MString> start;
    // The first entry spells out the pair type, and the other two are converted to it.
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"CPS.odx-c", kStartSpec}, {"CS.odx-cs", kStartSubset}, {"C.odx-d", kStartLayers}}) {
        std::ofstream(scratch / name, std::ios::binary) << text;
        start.push_back(orvadb::fromUtf8((scratch / name).string()));
    }
    std::vector<Judged> judged;
    {
        // The start stays in judged as its first entry, so the reader has to load it like the
        // cases. The database is released before the assertion, which may leave the test.
        ODB* db = startDatabase(start);
        judged.push_back(checkAndExport(db, "the start", scratch / "start"));
        db->release();
        ASSERT_EQ(judged[0].errors, "") << "the start is not clean: no case would be judged";
    }
    size_t clean = 0;
    for (unsigned long c = 0; c < cases; ++c) {
        // With the default first seed of 9402, the case c = 10 has seed 9412; run with that seed
        // and 1 case, it draws the same edits.
        const unsigned long seed = firstSeed + c;
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        ODB* db = startDatabase(start);
        Editor editor(db, random);
        std::string edits;
        // The remainder is 0, 1 or 2, so a case asks for one to three edits.
        const size_t count = 1 + random() % 3;
        for (size_t e = 0; e < count; ++e)
            if (const std::string done = editor.edit(); !done.empty()) edits += "\n    " + done;
        db->commit(true);
        // If no edit took effect, the database is still the start, which has been judged already.
        if (!edits.empty()) {
            Judged j = checkAndExport(db, "seed " + std::to_string(seed) + ", edits:" + edits, scratch / std::to_string(seed));
            // Cases with errors are exported too but dropped here, so they do not reach the
            // reader.
            if (j.errors.empty()) {
                ++clean;
                judged.push_back(std::move(j));
            }
        }
        // Reached with or without edits. A Judged holds strings and paths, nothing that points
        // into the database, so it stays usable after the release.
        db->release();
    }
    // Cases that F7 passes are the ones judged: without any, nothing was tested.
    EXPECT_GT(clean, 0u);
    expectCleanMeansLoaded(judged, scratch / "reader");
}

}  // namespace
}  // namespace strict_reader
