// A clean check means a strict reader's requirements hold: F7 finds what ODX requires and a
// value its member cannot hold, the import keeps and names such a value, and the export of a
// database F7 finds clean, read back with libxml2 against the model's table, holds every
// required element and attribute.
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/check/required.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/omx.h"
#include "tests/platform/orvadb_odx/test_support.h"
#include "tests/support/odx_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace odxtest;

namespace requiredtest {

using orvadb::ClassMeta;
using orvadb::MemberKind;
using orvadb::MemberMeta;

// Event sink of a test database. It keeps the text of messages of kind 2 as UTF-8, in the order
// they come, and drops the other kinds. Database registers one and runs F7 into it, so the tests
// below compare findings as plain strings, down to the two blanks in "Error  106".
struct Findings : OdbEventCallback {
    std::vector<std::string> lines;
    void message(int kind, const MString& text) override {
        if (kind == 2) lines.push_back(orvadb::toUtf8(text));
    }
    std::string of(const std::string& head) const {
        std::string s;
        for (const std::string& l : lines)
            if (l.rfind(head, 0) == 0) s += l + "\n";
        return s;
    }
};

// A database with its own sink for one test case. The destructor's body releases the database
// before the members are destroyed, so the sink registered by address in the constructor still
// exists while release() runs. It has to be handed on by reference: a copy would share the handle
// and release it a second time.
struct Database {
    ODB* db = createKelmotDb(nullptr);
    Findings findings;
    Database() { db->setEventCallback(&findings); }
    ~Database() { db->release(); }
    OmxKelmotDbPtr root() const { return db->getRoot(); }
    // F7 over the whole database: its lines.
    const std::vector<std::string>& check() {
        // The list is emptied first, so each call gives the findings of the database as it stands
        // now and a test can edit, check and edit again. The result is a reference to the sink's
        // own list: the next check() overwrites it, so a caller that needs two results side by
        // side must copy the first.
        findings.lines.clear();
        checkDatabase(root().get(), false, false);
        return findings.lines;
    }
    // F7's lines but those of program files: a COMPUCODE's is a file of a catalog, which these
    // cases of ODX alone do not build.
    std::vector<std::string> checkOfOdx() {
        // Returns a copy, unlike check(), since lines are left out. The filter matches the words
        // "Missing required file ", so findings on missing elements, attributes or documents stay
        // in. It is needed wherever a DOP of category COMPUCODE is built, as wholeMethod names a
        // "conv.jar" that no catalog of those databases holds.
        std::vector<std::string> out;
        for (const std::string& l : check())
            if (l.find("Missing required file ") == std::string::npos) out.push_back(l);
        return out;
    }
};

// Imports a package or a single document, chosen by the extension, and tells whether it worked.
// The comparison is exact: ".pdx" takes the package path, and another spelling or extension goes
// to the ODX import.
bool importInto(ODB* db, const std::filesystem::path& p) {
    // Drops the messages of an earlier import, so captured() afterwards speaks of this import
    // alone. Tests that print or search captured() after importInto depend on that.
    resetCapture();
    if (p.extension() == ".pdx")
        return importPDXToDatabase(db, orvadb::fromUtf8(p.string()).c_str(), captureCallback) != kPdxImportFailed;
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, {orvadb::fromUtf8(p.string())}, nullptr, s, captureCallback, false);
}

const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// A container whose base variant holds the data dictionary and the requests given.
std::string layerWith(const std::string& dictionary, const std::string& requests = "") {
    // The dictionary goes inside DIAG-DATA-DICTIONARY-SPEC and the second text directly after it,
    // as a child of the BASE-VARIANT. So the second argument can carry other children of the layer
    // too: the cases below pass REQUESTS, DIAG-COMMS, DIAG-VARIABLES and DYN-DEFINED-SPEC there.
    // The names DLC and BV are part of the element paths the tests expect, so renaming them breaks
    // those strings.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0" xmlns:xsi=")") + kXsi + R"("><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
<BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME><DIAG-DATA-DICTIONARY-SPEC>)" + dictionary +
           "</DIAG-DATA-DICTIONARY-SPEC>" + requests + "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
}

// Builds a coded type of the given xsi:type. The attributes text is pasted right after the closing
// quote of BASE-DATA-TYPE, so it must begin with a blank, as in " TERMINATION=\"ZERO\"". Without
// the blank the document would not be well-formed XML.
std::string coded(const std::string& type, const std::string& inner, const std::string& dataType = "A_UINT32",
                  const std::string& attributes = "") {
    return "<DIAG-CODED-TYPE xsi:type=\"" + type + "\" BASE-DATA-TYPE=\"" + dataType + "\"" + attributes + ">" + inner +
           "</DIAG-CODED-TYPE>";
}

// The name serves as both ID and SHORT-NAME, so a case can reach the same DOP by DOP-REF
// ID-REF="DOP_A" or by DOP-SNREF SHORT-NAME="DOP_A". The physical type is not derived from the
// method: a text table has to be given "A_UNICODE2STRING", because the default A_UINT32 is a pair
// the checker refuses for TEXTTABLE.
std::string dopOf(const std::string& name, const std::string& method, const std::string& codedType,
                  const std::string& physical = "A_UINT32", const std::string& constraint = "") {
    return "<DATA-OBJECT-PROP ID=\"" + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME><COMPU-METHOD>" + method +
           "</COMPU-METHOD>" + codedType + "<PHYSICAL-TYPE BASE-DATA-TYPE=\"" + physical + "\"/>" + constraint +
           "</DATA-OBJECT-PROP>";
}

// The sound coded type for cases whose fault lies elsewhere: eight bits of A_UINT32, the default
// data type of coded(). Together with kIdentical and dopOf's default physical type it gives a DOP
// without findings, so an expected line can come only from what the case adds.
const std::string kByte = coded("STANDARD-LENGTH-TYPE", "<BIT-LENGTH>8</BIT-LENGTH>");
const std::string kIdentical = "<CATEGORY>IDENTICAL</CATEGORY>";

std::string dops(const std::string& inner) { return "<DATA-OBJECT-PROPS>" + inner + "</DATA-OBJECT-PROPS>"; }

// Takes finished COMPU-SCALE elements, as textScale makes them. No limits are added here, so a
// case decides for itself whether its scales lack the LOWER-LIMIT that this category requires.
std::string texttable(const std::string& scales) {
    return "<CATEGORY>TEXTTABLE</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" + scales +
           "</COMPU-SCALES></COMPU-INTERNAL-TO-PHYS>";
}

// A compu method of the category with what the category requires (and no more).
std::string wholeMethod(const std::string& category) {
    // Numerators 0 and 1 stand for offset 0 and factor 1, the smallest list LINEAR takes. The
    // search for "RAT-FUNC" also matches "SCALE-RAT-FUNC", so both rational categories get the
    // denominator they require while LINEAR and SCALE-LINEAR go without one.
    const std::string coeffs = "<COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>0</V><V>1</V></COMPU-NUMERATOR>" +
                               std::string(category.find("RAT-FUNC") != std::string::npos
                                               ? "<COMPU-DENOMINATOR><V>1</V></COMPU-DENOMINATOR>"
                                               : "") +
                               "</COMPU-RATIONAL-COEFFS>";
    std::string scale;
    // The limit is written 00, which reads as the number zero and also as one whole byte in
    // hexadecimal. The test of type pairs below uses this same method with each internal type,
    // A_BYTEFIELD among them, so a limit fit for one of them alone would add findings of its own.
    if (category == "TEXTTABLE") scale = "<LOWER-LIMIT>00</LOWER-LIMIT><COMPU-CONST><VT>Zero</VT></COMPU-CONST>";
    else if (category == "TAB-INTP")
        scale = "<LOWER-LIMIT>0</LOWER-LIMIT><COMPU-CONST><V>0</V></COMPU-CONST></COMPU-SCALE><COMPU-SCALE>"
                "<LOWER-LIMIT>1</LOWER-LIMIT><COMPU-CONST><V>1</V></COMPU-CONST>";
    else if (category != "IDENTICAL" && category != "COMPUCODE") scale = coeffs;
    const std::string head = "<CATEGORY>" + category + "</CATEGORY>";
    // COMPUCODE is converted by a program, so it gets a PROG-CODE in place of scales and returns
    // before the scale wrapper. Its code file is in no catalog of the tests that use it, which
    // gives the finding checkOfOdx drops.
    if (category == "COMPUCODE")
        return head + "<COMPU-INTERNAL-TO-PHYS><PROG-CODE><CODE-FILE>conv.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><REVISION>1"
                      "</REVISION></PROG-CODE></COMPU-INTERNAL-TO-PHYS>";
    // IDENTICAL is the one category of those used here that arrives with no scale: its CATEGORY is
    // the whole method. Adding an empty COMPU-SCALES would change what is tested.
    if (scale.empty()) return head;
    // The scale text is wrapped in a single COMPU-SCALE. The text for TAB-INTP therefore closes
    // that element in its middle and opens the next, which gives two points, 0 to 0 and 1 to 1,
    // from one wrapper.
    return head + "<COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE>" + scale + "</COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS>";
}

std::string conversion(const std::string& scales) {
    return "<COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" + scales + "</COMPU-SCALES></COMPU-INTERNAL-TO-PHYS>";
}

// A scale of those coefficients, each list given as words ("0 1"), a list of none left out.
std::string coefficientScale(const std::string& numerators, const std::string& denominators, const std::string& limits = "") {
    // Splits on white space, so "0 1" becomes <V>0</V><V>1</V> and an empty text gives nothing.
    // The number of words is the number of V elements, which is what the cases on too few or too
    // many coefficients vary.
    auto vs = [](const std::string& words) {
        std::string out;
        std::istringstream in(words);
        for (std::string w; in >> w;) out += "<V>" + w + "</V>";
        return out;
    };
    // COMPU-NUMERATOR is written even for an empty list, while COMPU-DENOMINATOR appears only when
    // it has words. So coefficientScale("0 1", "") is a sound LINEAR scale, and the same scale
    // under RAT-FUNC yields the finding on the missing denominator.
    std::string coeffs = "<COMPU-NUMERATOR>" + vs(numerators) + "</COMPU-NUMERATOR>";
    if (!denominators.empty()) coeffs += "<COMPU-DENOMINATOR>" + vs(denominators) + "</COMPU-DENOMINATOR>";
    return "<COMPU-SCALE>" + limits + "<COMPU-RATIONAL-COEFFS>" + coeffs + "</COMPU-RATIONAL-COEFFS></COMPU-SCALE>";
}

std::string textScale(const std::string& limits, const std::string& text) {
    return "<COMPU-SCALE>" + limits + "<COMPU-CONST><VT>" + text + "</VT></COMPU-CONST></COMPU-SCALE>";
}

// The values are pasted as given, without a look at their order. Cases rely on that: limits("10",
// "2") must reach the database with the lower value above the upper one to be reported.
std::string limits(const std::string& lower, const std::string& upper) {
    return "<LOWER-LIMIT>" + lower + "</LOWER-LIMIT><UPPER-LIMIT>" + upper + "</UPPER-LIMIT>";
}

// A structure of one VALUE parameter, its DOP given by the XML of its reference.
std::string structureOf(const std::string& name, const std::string& dopRef, const std::string& position = "") {
    // The parameter is named P and sits at byte 0. The position text is placed between
    // BYTE-POSITION and the reference, where BIT-POSITION belongs. The reference text may carry
    // more than the reference: cases append a PHYSICAL-DEFAULT-VALUE to it, or pass "" to leave
    // the parameter without a DOP.
    return "<STRUCTURE ID=\"" + name + "\"><SHORT-NAME>" + name +
           "</SHORT-NAME><PARAMS><PARAM xsi:type=\"VALUE\"><SHORT-NAME>P</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>" +
           position + dopRef + "</PARAM></PARAMS></STRUCTURE>";
}

std::string structures(const std::string& inner) { return "<STRUCTURES>" + inner + "</STRUCTURES>"; }

// ---- a generated database of every class

const ClassMeta* firstConcrete(const ClassMeta* k, const std::set<const ClassMeta*>& avoid) {
    // Depth-first search for a class that can be created: one with an XML element name that does
    // not still need a kind chosen. The class itself comes before its derived ones, in the order
    // of the model. A class in avoid is passed over, but the classes derived from it are still
    // tried. The result is null when nothing fits or k is null, which callers must test.
    if (!k) return nullptr;
    if (*k->element && !orvadb::needsKind(k) && !avoid.count(k)) return k;
    for (const ClassMeta* d : k->derived)
        if (const ClassMeta* c = firstConcrete(d, avoid)) return c;
    return nullptr;
}

// The same condition as firstConcrete, but it gathers every match below k, k included, in the same
// order. It reads k without a null test, so callers check a member's itemClass first.
void concreteClasses(const ClassMeta* k, std::vector<const ClassMeta*>& out) {
    if (*k->element && !orvadb::needsKind(k)) out.push_back(k);
    for (const ClassMeta* d : k->derived) concreteClasses(d, out);
}

// The classes of the elements below o; with `held` only of those that hold a member (the writer
// leaves out an optional element that holds nothing).
void classesBelow(const ODBObject* o, std::set<const ClassMeta*>& out, bool held = false) {
    const ClassMeta* c = o->getClassMeta();
    // With held set, a class counts once a single object of it holds a member, even if other
    // objects of the class are empty. The test governs only what is recorded: the walk goes on
    // below an object that holds nothing itself. Results are added to out, which is not cleared
    // here.
    if (!held || std::any_of(c->members.begin(), c->members.end(), [&](const MemberMeta* m) { return orvadb::holdsMember(o, m); }))
        out.insert(c);
    for (const MemberMeta* m : c->objectMembers)
        for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i) classesBelow(orvadb::getItem(o, m, i), out, held);
}

// The classes of the database's elements that hold something which the walk did not read back.
std::string notReadBack(ODB* db, const RequiredWalk& walk) {
    // Compares what the database holds with what the walk met in the exported files, by class
    // name. Classes without an XML element name are passed over, since they cannot appear in a
    // file under their own tag. The result is a list of names separated by blanks, empty when
    // nothing was lost.
    std::set<const ClassMeta*> holding;
    classesBelow(db->getRoot().object(), holding, true);
    std::string notRead;
    for (const ClassMeta* c : holding)
        if (*c->element && !walk.classesSeen.count(c->name)) notRead += std::string(c->name) + " ";
    return notRead;
}

// F7 finds nothing missing in the database but the files given (the lines that name them); its
// export, read back, lacks nothing either and holds an element of every class the database holds
// one of.
void cleanAndReadBack(Database& d, const std::filesystem::path& folder, const std::string& missingFiles = "") {
    d.check();
    std::string missing, files;
    // Only rule 106 is looked at, split into lines about files and the rest. Findings of other
    // rules do not fail this helper: generated links point to names that no object has, and rule
    // 102 reports unresolved references. The files text is compared whole, so an unexpected file
    // or a changed order fails as well.
    for (const std::string& l : d.findings.lines)
        if (l.rfind("Error  106", 0) == 0) (l.find("Missing required file") != std::string::npos ? files : missing) += l + "\n";
    EXPECT_EQ(missing, "");
    EXPECT_EQ(files, missingFiles);
    RequiredWalk walk;
    // exportAndWalk returns an error text, empty on success. The ASSERT leaves just this helper,
    // not the test that called it, so the code after a call to cleanAndReadBack still runs when
    // the export fails.
    ASSERT_EQ(exportAndWalk(d.db, folder, walk), "");
    EXPECT_EQ(joinedLines(walk.missing), "");
    EXPECT_EQ(joinedLines(walk.refused), "");
    // Guards against an export that satisfies the checks by writing less. A file that dropped a
    // whole class would lack no required member of it, so it would pass the two comparisons above,
    // and this one names the class.
    EXPECT_EQ(notReadBack(d.db, walk), "");
}

// Every file the documents name is written into folder and listed as an external file of the
// first catalog, which holds them then.
void holdNamedFiles(ODB* db, const std::filesystem::path& folder) {
    // The files are listed in a catalog that must exist already. In the generated database that is
    // one made by the Generator, so this has to run after grow(), which also creates the elements
    // whose file names are gathered here.
    OmxCatalogPtr catalog = db->getRoot()->getCatalogs(0);
    ASSERT_TRUE(catalog);
    OmxAblockPtr block = catalog->appendAblocks();
    block->setShortName(u"Named_files");
    std::filesystem::create_directories(folder);
    // The tree is walked with an explicit stack. Objects are visited last in, first out, so the
    // order of the FILEs follows no document order, and nothing below compares it.
    std::vector<ODBObject*> todo{db->getRoot().object()};
    std::set<std::string> done;
    while (!todo.empty()) {
        ODBObject* o = todo.back();
        todo.pop_back();
        const MemberMeta* m = auxiliaryFileMember(o->getClassMeta());
        // A file name is taken once: insert(...).second is false for a name already seen. That
        // matters for a generated database, where required text members get the same word, so many
        // elements can name one file. Elements without such a member, or with an empty one, give
        // an empty name and are skipped.
        if (const std::string name = m ? orvadb::getTextUtf8(o, m) : ""; !name.empty() && done.insert(name).second) {
            // The file is really written and not just listed. F7 reports a file that a catalog
            // lists as external when nothing lies at its stored path, as the flash case with
            // "blob.hex" shows.
            writeFile(folder / name, "named\n");
            OmxFilePtr file = block->appendFiles();
            file->setContent(orvadb::fromUtf8(name));
            file->setProxyState(eOmxFileLink_External);
            file->setStoredPath(orvadb::fromUtf8((folder / name).string()));
        }
        for (const MemberMeta* k : o->getClassMeta()->objectMembers)
            for (uint32_t i = 0; i < orvadb::getItemCount(o, k); ++i) todo.push_back(orvadb::getItem(o, k, i));
    }
}

// Searches depth-first and returns o itself if it fits, otherwise the first match in the order of
// the model's members, or null. The class must be exactly cls: an object of a derived class does
// not count as a match, though the search goes on below it.
ODBObject* firstBelow(ODBObject* o, DbObjectClass cls) {
    if (o->getClassId() == cls) return o;
    for (const MemberMeta* m : o->getClassMeta()->objectMembers)
        for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i)
            if (ODBObject* x = firstBelow(orvadb::getItem(o, m, i), cls)) return x;
    return nullptr;
}

// Fills a database until it holds an element of each class the model can create there, each with
// its required members. grow() decides what is missing and where to put it, make() creates one
// element, and whole() with give() supplies what that element requires. What exists is read from
// the database each time, so elements that whole() made along the way are not made again.
class Generator {
public:
    explicit Generator(ODB* db) : m_db(db) {}

    // Below o, an element of every class not made yet that o's members can hold, each whole; in
    // a list also one element more for each kind of its children not made yet (the coded types
    // of a DOP's other kinds).
    void grow(ODBObject* o) {
        const ClassMeta* c = o->getClassMeta();
        for (const MemberMeta* m : c->objectMembers) {
            // Members without an item class have nothing to create. ClipboardEntry is compared by
            // identity, which works because classByName gives the same ClassMeta object that the
            // members point to.
            if (!m->itemClass || m->itemClass == orvadb::classByName("ClipboardEntry")) continue;
            std::vector<const ClassMeta*> kinds;
            concreteClasses(m->itemClass, kinds);
            for (const ClassMeta* k : kinds) {
                // A child member holds a single object. Once it is filled, by the model or by an
                // earlier kind of this loop, the remaining kinds are skipped here and are left to
                // another owner that can hold them. A list takes another element for each kind and
                // goes on below.
                if (m->kind == MemberKind::Child) {
                    if (!orvadb::getChildObject(o, m) && !madeAlready(k)) make(o, m, k);
                    continue;
                }
                if (!madeAlready(k)) make(o, m, k);
                // An element of a list has child members of its own, and one of these can stand
                // for several classes, as a DOP's coded type does. A single owner shows one of
                // them, so one more owner is made per child class still missing. Child members
                // with fewer than two possible classes need no such copy.
                for (const MemberMeta* cm : k->objectMembers) {
                    std::vector<const ClassMeta*> childKinds;
                    if (cm->kind == MemberKind::Child && cm->itemClass) concreteClasses(cm->itemClass, childKinds);
                    for (const ClassMeta* ck : childKinds) {
                        // a kind the owner does not take stands in another owner
                        if (childKinds.size() < 2 || madeAlready(ck) || !orvadb::ownerTakesKind(k, ck)) continue;
                        // The order matters. make() completes the new owner and may already put a
                        // child of the first fitting class into the member, so that child is
                        // removed before the wanted one is created. The owner is then completed
                        // once more, because required members can depend on the new kind.
                        ODBObject* x = make(o, m, k);
                        if (ODBObject* old = orvadb::getChildObject(x, cm)) orvadb::removeObject(old);
                        make(x, cm, ck);
                        whole(x, {});
                        // a DOP's types as its compu method takes them with this kind
                        orvadb::fitTyping(x);
                    }
                }
            }
        }
        // The recursion starts after the members of o are filled, so classes made near the root
        // are found by madeAlready and are not repeated further down. It ends because a new
        // element is made only for a class, or a child class, that the database does not have yet,
        // and the model's classes are finite.
        for (const MemberMeta* m : c->objectMembers)
            for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i) grow(orvadb::getItem(o, m, i));
    }

private:
    // Walks the whole database at each call and keeps no record of its own. That is slow but
    // exact: createObject and whole() add elements of other classes, and removing a child can take
    // a class away again, which a list kept on the side would have to follow.
    bool madeAlready(const ClassMeta* k) {
        std::set<const ClassMeta*> all;
        classesBelow(m_db->getRoot().object(), all);
        return all.count(k) > 0;
    }

    ODBObject* make(ODBObject* o, const MemberMeta* m, const ClassMeta* k) {
        ODBObjectPtr x = orvadb::createObject(o, m, k->id);
        EXPECT_TRUE(x) << o->getClassMeta()->name << "." << m->name << ": " << k->name;
        // After a failed creation the owner is returned in place of the new element. The failure
        // is already recorded, and callers such as grow() can go on with a pointer that is not
        // null.
        if (!x) return o;
        // The path starts with the owner's class, so required elements below the new one are not
        // chosen from that class again. The raw pointer returned stays valid after the smart
        // pointer goes, since the element now belongs to its owner's member.
        whole(x.get(), {o->getClassMeta()});
        return x.get();
    }

    // Gives o every required member and one member of each required choice it lacks.
    void whole(ODBObject* o, std::set<const ClassMeta*> path) {
        const ClassMeta* c = o->getClassMeta();
        // The path is passed by value, so each branch knows its own ancestors and siblings do not
        // restrict one another. give() uses it to avoid the classes already open above it, which
        // keeps a required structure inside a structure from nesting without end.
        path.insert(c);
        // a catalog's file is an ODX document of the database
        if (c->isA(orvadb::classByName("FileProxy"))) {
            // A FILE must name something the database holds, or F7 reports it. So it is tied to
            // the first container by its DocumentRef and given the matching name, such as
            // "DLC.odx-d" for a container DLC. The container is used without a test, so one must
            // exist before the first FileProxy is completed.
            OmxKelmotDbPtr root = m_db->getRoot();
            orvadb::setInt(o, c->member("ProxyState"), 1);
            OmxDiagLayerContainerPtr document = root->getDiagLayerContainers(0);
            orvadb::getReference(o, c->member("DocumentRef"))->setTarget(document.object());
            orvadb::setText(o, c->member("Content"), document->getShortName() + u".odx-d");
        }
        // A name the model has already given is kept. Otherwise the class name and a running
        // number are joined, for example "Flash_12". The number goes up over the whole database,
        // so generated names do not repeat even between lists.
        if (c->shortName && !orvadb::holdsMember(o, c->shortName))
            orvadb::setText(o, c->shortName, orvadb::fromUtf8(std::string(c->name) + "_" + std::to_string(++m_count)));
        // The list is made once, before anything is given. Of a choice, such as DOP-REF or
        // DOP-SNREF, only the first member is filled, which is enough to satisfy the requirement.
        // An entry without members leaves nothing to fill and is skipped.
        for (const orvadb::MissingRequired& r : orvadb::missingRequired(o))
            if (!r.members.empty()) give(o, r.members.front(), path);
        // the children the model gave a new element are made whole as well
        for (const MemberMeta* m : c->objectMembers)
            if (ODBObject* x = m->kind == MemberKind::Child ? orvadb::getChildObject(o, m) : nullptr) whole(x, path);
        // a whole TEXT says something (F7 names a DTC's empty one)
        if (c->isA(orvadb::classByName("Text")) && !orvadb::holdsMember(o, c->member("Content")))
            orvadb::setText(o, c->member("Content"), u"text");
    }

    // Gives the member the plainest value of its kind. It returns nothing because ASSERT_TRUE,
    // used for elements below, needs a void function, while make() returns a pointer and so uses
    // EXPECT_TRUE.
    void give(ODBObject* o, const MemberMeta* m, const std::set<const ClassMeta*>& path) {
        // A reference is filled in the form its member allows: an ODXLINK if there is a tag for
        // one, else a short name, else a short name path. The target does not exist. That suffices
        // here, since presence of the reference is what is required, and rule 102 for unresolved
        // links is not counted by cleanAndReadBack.
        auto link = [&](ODBReference* r) {
            if (*m->xmlName) r->setOdxLink(u"GENERATED_TARGET");
            else if (*m->snrefName) r->setSnRef(u"Generated_target");
            else r->setSnPathRef(u"Generated.Target");
        };
        switch (m->kind) {
        case MemberKind::Text:
            // IDs have to differ across a document, so they take the running number, as in
            // "ID_13". Other texts share the word "text". It is also what a required file name
            // becomes, and holdNamedFiles then writes a file of that name.
            orvadb::setText(o, m, m == o->getClassMeta()->odxId ? orvadb::fromUtf8("ID_" + std::to_string(++m_count)) : u"text");
            break;
        case MemberKind::Int:
        case MemberKind::UInt:
        case MemberKind::Int64: orvadb::setInt(o, m, 1); break;
        case MemberKind::Double: orvadb::setDouble(o, m, 1); break;
        case MemberKind::Bool: orvadb::setBool(o, m, false); break;
        // The first value of the enumeration is taken, so an enumeration without values cannot be
        // used here. Which value it is makes no difference to the check for presence.
        case MemberKind::Enum: orvadb::setEnum(o, m, m->enumeration->values.front().value); break;
        case MemberKind::Ref: link(orvadb::getReference(o, m).get()); break;
        case MemberKind::RefList: link(orvadb::insertReference(o, m).get()); break;
        case MemberKind::Child:
        case MemberKind::List: {
            // a class that does not hold itself again, so that a whole element ends
            const ClassMeta* k = firstConcrete(m->itemClass, path);
            // firstConcrete can return null when each fitting class is already on the path. The
            // empty pointer then fails the assertion below with the member's name, instead of
            // recursing or leaving the required member out silently.
            ODBObjectPtr x = k ? orvadb::createObject(o, m, k->id) : ODBObjectPtr();
            ASSERT_TRUE(x) << o->getClassMeta()->name << "." << m->name;
            whole(x.get(), path);
            break;
        }
        }
    }

    ODB* m_db;
    // One counter for both short names and IDs. Each kind therefore has gaps in its numbers, but
    // no number is used twice.
    int m_count = 0;
};

}  // namespace requiredtest

using namespace requiredtest;

// Each fault a strict reader refuses gives one line of its rule on the element that carries it;
// its sound neighbour none.
TEST(StrictReader, F7FindsWhatTheTableAndTheValueConstraintsRequire) {
    // Two entries without any limit. The expected text of the first case has two lines that differ
    // only in CompuScale::1 and CompuScale::2, which also fixes that elements are counted from 1.
    const std::string texttableDop = dopOf(
        "DOP_State",
        texttable(textScale("", "Off") + textScale("", "On")), kByte, "A_UNICODE2STRING");
    const std::string dopRef = "<DOP-REF ID-REF=\"DOP_A\"/>";
    const std::string dopA = dopOf("DOP_A", kIdentical, kByte);
    // The description points at a parameter P that no response has, so each case built with it
    // also expects the line in kNoParam. Where that line stands among the others differs: for a
    // member missing on the description itself it comes after, for one missing below it comes
    // before.
    const auto envDesc = [](const std::string& data) {
        return "<ENV-DATA-DESCS><ENV-DATA-DESC ID=\"EDD\"><SHORT-NAME>EDD</SHORT-NAME><PARAM-SNREF SHORT-NAME=\"P\"/>" + data +
               "</ENV-DATA-DESC></ENV-DATA-DESCS>";
    };
    // the description's parameter stands in no response here
    const std::string kNoParam = "Error  102 (E2): Unresolved SNREF PARAM-SNREF \"P\" <EnvDataDesc::EDD>\n";
    const auto dtcDop = [](const std::string& dtcs) {
        return "<DTC-DOPS><DTC-DOP ID=\"DD\"><SHORT-NAME>DD</SHORT-NAME>" + kByte +
               "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/><COMPU-METHOD>" + kIdentical + "</COMPU-METHOD><DTCS>" + dtcs +
               "</DTCS></DTC-DOP></DTC-DOPS>";
    };
    // The arguments come as minimum and maximum, while the XML has MAX-LENGTH first. With ("10",
    // "2") the finding is expected on MIN-LENGTH, naming 10 as the value and 2 as the bound it
    // exceeds. TERMINATION is given, as leaving it out is a fault with a case of its own.
    const auto minMax = [](const std::string& min, const std::string& max) {
        return dops(dopOf("DOP_Text", kIdentical,
                          coded("MIN-MAX-LENGTH-TYPE", "<MAX-LENGTH>" + max + "</MAX-LENGTH><MIN-LENGTH>" + min + "</MIN-LENGTH>",
                                "A_ASCIISTRING", " TERMINATION=\"ZERO\""),
                          "A_UNICODE2STRING"));
    };
    // Each row gives the layer's content and the exact findings, one per line with a line break at
    // the end. An empty text means the layer must be clean. Most faults stand beside a sound
    // neighbour that differs in the one value under test, so a rule that reports too much fails as
    // well as one that reports too little.
    const struct {
        const char* what;
        std::string dictionary, requests;
        std::string lines;  // each line's start and the element's path within the layer
    } cases[] = {
        {"TEXTTABLE scales without limits", dops(texttableDop), "",
         "Error  106 (E2): Missing required element LOWER-LIMIT <DataObjectProp::DOP_State><CompuMethod::1><CompuInternalToPhys::1><CompuScale::1>\n"
         "Error  106 (E2): Missing required element LOWER-LIMIT <DataObjectProp::DOP_State><CompuMethod::1><CompuInternalToPhys::1><CompuScale::2>\n"},
        {"TEXTTABLE scales with their LOWER-LIMITs",
         dops(dopOf("DOP_State", texttable(textScale("<LOWER-LIMIT>0</LOWER-LIMIT>", "Off") + textScale("<LOWER-LIMIT>1</LOWER-LIMIT>", "On")),
                    kByte, "A_UNICODE2STRING")),
         "", ""},
        {"an empty LOWER-LIMIT of a TEXTTABLE scale",
         dops(dopOf("DOP_State", texttable(textScale("<LOWER-LIMIT></LOWER-LIMIT>", "Off")), kByte, "A_UNICODE2STRING")), "",
         "Error  106 (E2): Missing required text of LOWER-LIMIT <DataObjectProp::DOP_State><CompuMethod::1><CompuInternalToPhys::1><CompuScale::1><LowerLimit::1>\n"},
        {"a structure's VALUE parameter without its DOP", dops(dopA) + structures(structureOf("STR", "")), "",
         "Error  106 (E2): Missing required element DOP-REF or DOP-SNREF <Structure::STR><ParamValue::P>\n"},
        {"a structure's VALUE parameter with its DOP", dops(dopA) + structures(structureOf("STR", "<DOP-SNREF SHORT-NAME=\"DOP_A\"/>")),
         "", ""},
        {"an environment-data parameter set to VALUE without its DOP",
         dops(dopA) + "<ENV-DATAS><ENV-DATA ID=\"ED\"><SHORT-NAME>ED</SHORT-NAME><PARAMS><PARAM xsi:type=\"VALUE\"><SHORT-NAME>P"
                      "</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION></PARAM></PARAMS></ENV-DATA></ENV-DATAS>",
         "", "Error  106 (E2): Missing required element DOP-REF or DOP-SNREF <EnvData::ED><ParamValue::P>\n"},
        {"MIN-LENGTH 10 and MAX-LENGTH 2", minMax("10", "2"), "", "Error  110 (E2): Value outside its type \"10\" in MIN-LENGTH, above MAX-LENGTH \"2\" <DataObjectProp::DOP_Text><MinMaxLengthType::1>\n"},
        {"MIN-LENGTH 2 and MAX-LENGTH 10", minMax("2", "10"), "", ""},
        {"a MIN-MAX-LENGTH-TYPE without its TERMINATION",
         dops(dopOf("DOP_Text", kIdentical, coded("MIN-MAX-LENGTH-TYPE", "<MIN-LENGTH>2</MIN-LENGTH>", "A_ASCIISTRING"),
                    "A_UNICODE2STRING")),
         "", "Error  106 (E2): Missing required attribute TERMINATION <DataObjectProp::DOP_Text><MinMaxLengthType::1>\n"},
        {"a scale's LOWER-LIMIT above its UPPER-LIMIT",
         dops(dopOf("DOP_W", texttable(textScale(limits("10", "2"), "Wide")), kByte, "A_UNICODE2STRING")), "",
         "Error  110 (E2): Value outside its type \"10\" in LOWER-LIMIT, above UPPER-LIMIT \"2\" <DataObjectProp::DOP_W><CompuMethod::1><CompuInternalToPhys::1><CompuScale::1>\n"},
        {"a scale's equal limits", dops(dopOf("DOP_W", texttable(textScale(limits("2", "2"), "Two")), kByte, "A_UNICODE2STRING")), "",
         ""},
        {"a constraint's LOWER-LIMIT above its UPPER-LIMIT",
         dops(dopOf("DOP_C", kIdentical, kByte, "A_UINT32",
                    "<INTERNAL-CONSTR><LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>200</UPPER-LIMIT><SCALE-CONSTRS><SCALE-CONSTR "
                    "VALIDITY=\"NOT-VALID\">" + limits("100", "50") + "</SCALE-CONSTR></SCALE-CONSTRS></INTERNAL-CONSTR>")),
         "", "Error  110 (E2): Value outside its type \"100\" in LOWER-LIMIT, above UPPER-LIMIT \"50\" <DataObjectProp::DOP_C><InternalConstr::1><ScaleConstr::1>\n"},
        {"a BIT-POSITION of 9", dops(dopA) + structures(structureOf("STR", dopRef, "<BIT-POSITION>9</BIT-POSITION>")), "",
         "Error  110 (E2): Value outside its type \"9\" in BIT-POSITION (0 to 7) <Structure::STR><ParamValue::P>\n"},
        {"a BIT-POSITION of 7", dops(dopA) + structures(structureOf("STR", dopRef, "<BIT-POSITION>7</BIT-POSITION>")), "", ""},
        {"a leading length of no bits",
         dops(dopOf("DOP_L", kIdentical, coded("LEADING-LENGTH-INFO-TYPE", "<BIT-LENGTH>0</BIT-LENGTH>", "A_BYTEFIELD"),
                    "A_BYTEFIELD")),
         "", "Error  111 (E2): Bit length outside its type 0 of LEADING-LENGTH-INFO-TYPE (1 to 32) <DataObjectProp::DOP_L><LeadingLengthInfoType::1>\n"},
        {"a RESERVED parameter of no bits", "",
         "<REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME><PARAMS><PARAM xsi:type=\"RESERVED\"><SHORT-NAME>R</SHORT-NAME>"
         "<BYTE-POSITION>0</BYTE-POSITION><BIT-LENGTH>0</BIT-LENGTH></PARAM></PARAMS></REQUEST></REQUESTS>",
         "Error  111 (E2): Bit length outside its type 0 of RESERVED (at least 1) <Request::RQ><ParamReserved::R>\n"},
        {"a default that is no value of the DOP's physical type",
         dops(dopA) + structures(structureOf("STR", dopRef + "<PHYSICAL-DEFAULT-VALUE>abc</PHYSICAL-DEFAULT-VALUE>")), "",
         "Error  112 (E2): Value not of its type \"abc\" in PHYSICAL-DEFAULT-VALUE, A_UINT32 <Structure::STR><ParamValue::P>\n"},
        {"a default of the DOP's physical type",
         dops(dopA) + structures(structureOf("STR", dopRef + "<PHYSICAL-DEFAULT-VALUE>7</PHYSICAL-DEFAULT-VALUE>")), "", ""},
        {"a default of a parameter whose DOP is a structure",
         dops(dopA) + structures(structureOf("STR_IN", dopRef) +
                                 structureOf("STR", "<DOP-REF ID-REF=\"STR_IN\"/><PHYSICAL-DEFAULT-VALUE>7</PHYSICAL-DEFAULT-VALUE>")),
         "",
         "Error  115 (E2): Type not allowed PHYSICAL-DEFAULT-VALUE with the DOP \"STR_IN\" (STRUCTURE): only a DATA-OBJECT-PROP "
         "has one physical value <Structure::STR><ParamValue::P>\n"},
        {"a constant that is no value of the DOP's physical type", dops(dopA),
         "<REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME><PARAMS><PARAM xsi:type=\"PHYS-CONST\"><SHORT-NAME>C</SHORT-NAME>"
         "<BYTE-POSITION>0</BYTE-POSITION><PHYS-CONSTANT-VALUE>x</PHYS-CONSTANT-VALUE><DOP-REF ID-REF=\"DOP_A\"/></PARAM></PARAMS>"
         "</REQUEST></REQUESTS>",
         "Error  112 (E2): Value not of its type \"x\" in PHYS-CONSTANT-VALUE, A_UINT32 <Request::RQ><ParamPhysConst::C>\n"},
        {"a structure that holds itself", structures(structureOf("STR_Self", "<DOP-REF ID-REF=\"STR_Self\"/>")), "",
         "Error  107 (E2): Cyclic parent reference \"STR_Self\" contains itself <Structure::STR_Self>\n"},
        {"two structures that hold each other",
         structures(structureOf("STR_A", "<DOP-REF ID-REF=\"STR_B\"/>") + structureOf("STR_B", "<DOP-SNREF SHORT-NAME=\"STR_A\"/>")), "",
         "Error  107 (E2): Cyclic parent reference \"STR_A\" contains itself <Structure::STR_A>\n"
         "Error  107 (E2): Cyclic parent reference \"STR_B\" contains itself <Structure::STR_B>\n"},
        {"a structure that holds another", dops(dopA) + structures(structureOf("STR_A", "<DOP-REF ID-REF=\"STR_B\"/>") + structureOf("STR_B", dopRef)),
         "", ""},
        {"a structure that holds itself through a field",
         structures(structureOf("STR_F", "<DOP-REF ID-REF=\"FIELD\"/>")) +
             "<STATIC-FIELDS><STATIC-FIELD ID=\"FIELD\"><SHORT-NAME>FIELD</SHORT-NAME><BASIC-STRUCTURE-REF ID-REF=\"STR_F\"/>"
             "<FIXED-NUMBER-OF-ITEMS>2</FIXED-NUMBER-OF-ITEMS><ITEM-BYTE-SIZE>1</ITEM-BYTE-SIZE></STATIC-FIELD></STATIC-FIELDS>",
         "", "Error  107 (E2): Cyclic parent reference \"STR_F\" contains itself <Structure::STR_F>\n"},
        {"a DTC-DOP whose DTCS holds no DTC", dtcDop(""), "",
         "Error  106 (E2): Missing required element DTC or DTC-REF <DtcDop::DD><Dtcs::1>\n"},
        {"a DTC-DOP whose DTCS holds a DTC",
         dtcDop("<DTC ID=\"DTC_1\"><SHORT-NAME>DTC_1</SHORT-NAME><TROUBLE-CODE>1</TROUBLE-CODE><TEXT>Low</TEXT></DTC>"), "", ""},
        {"an environment-data description without its environment data", envDesc(""), "",
         "Error  106 (E2): Missing required element ENV-DATAS or ENV-DATA-REFS <EnvDataDesc::EDD>\n" + kNoParam},
        {"an environment-data description whose ENV-DATAS is empty", envDesc("<ENV-DATAS></ENV-DATAS>"), "",
         kNoParam + "Error  106 (E2): Missing required element ENV-DATA <EnvDataDesc::EDD><EnvDatas::1>\n"},
        {"an environment-data description with a reference to its environment data",
         envDesc("<ENV-DATA-REFS><ENV-DATA-REF ID-REF=\"ED\"/></ENV-DATA-REFS>") +
             "<ENV-DATAS><ENV-DATA ID=\"ED\"><SHORT-NAME>ED</SHORT-NAME></ENV-DATA></ENV-DATAS>",
         "", kNoParam},
        {"an empty DIAG-VARIABLES", "", "<DIAG-VARIABLES></DIAG-VARIABLES>",
         "Error  106 (E2): Missing required element DIAG-VARIABLE or DIAG-VARIABLE-REF <DiagVariables::1>\n"},
        {"a DYN-DEFINED-SPEC without its modes", "", "<DYN-DEFINED-SPEC></DYN-DEFINED-SPEC>",
         "Error  106 (E2): Missing required element DYN-ID-DEF-MODE-INFOS <DynDefinedSpec::1>\n"},
        // what each compu category requires below its COMPU-METHOD
        {"a LINEAR compu method of nothing but its CATEGORY", dops(dopOf("DOP_L", "<CATEGORY>LINEAR</CATEGORY>", kByte)), "",
         "Error  106 (E2): Missing required element COMPU-INTERNAL-TO-PHYS <DataObjectProp::DOP_L><CompuMethod::1>\n"},
        {"a LINEAR conversion of two scales",
         dops(dopOf("DOP_L", "<CATEGORY>LINEAR</CATEGORY>" + conversion(coefficientScale("0 1", "") + coefficientScale("5 1", "")), kByte)),
         "",
         "Error  119 (E2): Not allowed 2 COMPU-SCALE for LINEAR (at most 1) <DataObjectProp::DOP_L><CompuMethod::1><CompuInternalToPhys::1>\n"},
        {"a LINEAR scale without coefficients",
         dops(dopOf("DOP_L", "<CATEGORY>LINEAR</CATEGORY>" + conversion("<COMPU-SCALE></COMPU-SCALE>"), kByte)), "",
         "Error  106 (E2): Missing required element COMPU-RATIONAL-COEFFS <DataObjectProp::DOP_L><CompuMethod::1>"
         "<CompuInternalToPhys::1><CompuScale::1>\n"},
        {"a LINEAR scale of an offset alone, two denominators",
         dops(dopOf("DOP_L", "<CATEGORY>LINEAR</CATEGORY>" + conversion(coefficientScale("0", "1 2")), kByte)), "",
         "Error  106 (E2): Missing required element V in COMPU-NUMERATOR (2 for LINEAR) <DataObjectProp::DOP_L><CompuMethod::1>"
         "<CompuInternalToPhys::1><CompuScale::1><CompuRationalCoeffs::1>\n"
         "Error  119 (E2): Not allowed 2 V for LINEAR (at most 1) <DataObjectProp::DOP_L><CompuMethod::1>"
         "<CompuInternalToPhys::1><CompuScale::1><CompuRationalCoeffs::1>\n"},
        {"a LINEAR conversion with a default value",
         dops(dopOf("DOP_L", "<CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" + coefficientScale("0 1", "") +
                                 "</COMPU-SCALES><COMPU-DEFAULT-VALUE><V>0</V></COMPU-DEFAULT-VALUE></COMPU-INTERNAL-TO-PHYS>",
                    kByte)),
         "",
         "Error  119 (E2): Not allowed COMPU-DEFAULT-VALUE for LINEAR <DataObjectProp::DOP_L><CompuMethod::1><CompuInternalToPhys::1>\n"},
        {"a SCALE-LINEAR conversion of no scale",
         dops(dopOf("DOP_S", "<CATEGORY>SCALE-LINEAR</CATEGORY>" + conversion(""), kByte)), "",
         "Error  106 (E2): Missing required element COMPU-SCALE in COMPU-SCALES <DataObjectProp::DOP_S><CompuMethod::1>"
         "<CompuInternalToPhys::1>\n"},
        {"a SCALE-LINEAR conversion of two scales and a default value",
         dops(dopOf("DOP_S", "<CATEGORY>SCALE-LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" +
                                 coefficientScale("0 1", "", limits("0", "9")) + coefficientScale("10 2", "", limits("10", "20")) +
                                 "</COMPU-SCALES><COMPU-DEFAULT-VALUE><V>0</V></COMPU-DEFAULT-VALUE></COMPU-INTERNAL-TO-PHYS>",
                    kByte)),
         "", ""},
        {"a RAT-FUNC scale without its denominator",
         dops(dopOf("DOP_R", "<CATEGORY>RAT-FUNC</CATEGORY>" + conversion(coefficientScale("0 1", "")), kByte)), "",
         "Error  106 (E2): Missing required element V in COMPU-DENOMINATOR <DataObjectProp::DOP_R><CompuMethod::1>"
         "<CompuInternalToPhys::1><CompuScale::1><CompuRationalCoeffs::1>\n"},
        {"a TEXTTABLE compu method of nothing but its CATEGORY",
         dops(dopOf("DOP_T", "<CATEGORY>TEXTTABLE</CATEGORY>", kByte, "A_UNICODE2STRING")), "",
         "Error  106 (E2): Missing required element COMPU-INTERNAL-TO-PHYS <DataObjectProp::DOP_T><CompuMethod::1>\n"},
        {"a TEXTTABLE entry without its text, another with a number for it",
         dops(dopOf("DOP_T", texttable("<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT></COMPU-SCALE>"
                                       "<COMPU-SCALE><LOWER-LIMIT>1</LOWER-LIMIT><COMPU-CONST><V>1</V></COMPU-CONST></COMPU-SCALE>"),
                    kByte, "A_UNICODE2STRING")),
         "",
         "Error  106 (E2): Missing required element COMPU-CONST <DataObjectProp::DOP_T><CompuMethod::1><CompuInternalToPhys::1>"
         "<CompuScale::1>\n"
         "Error  106 (E2): Missing required element VT <DataObjectProp::DOP_T><CompuMethod::1><CompuInternalToPhys::1>"
         "<CompuScale::2><CompuConst::1>\n"},
        {"a TEXTTABLE default value of a number, not a text",
         dops(dopOf("DOP_T", "<CATEGORY>TEXTTABLE</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" +
                                 textScale("<LOWER-LIMIT>0</LOWER-LIMIT>", "Off") +
                                 "</COMPU-SCALES><COMPU-DEFAULT-VALUE><V>7</V></COMPU-DEFAULT-VALUE></COMPU-INTERNAL-TO-PHYS>",
                    kByte, "A_UNICODE2STRING")),
         "",
         "Error  106 (E2): Missing required element VT <DataObjectProp::DOP_T><CompuMethod::1><CompuInternalToPhys::1>"
         "<CompuDefaultValue::1>\n"},
        {"a TAB-INTP point without its physical value",
         dops(dopOf("DOP_P", "<CATEGORY>TAB-INTP</CATEGORY>" +
                                 conversion("<COMPU-SCALE><LOWER-LIMIT>0</LOWER-LIMIT></COMPU-SCALE><COMPU-SCALE><LOWER-LIMIT>1"
                                            "</LOWER-LIMIT><COMPU-CONST><V>1</V></COMPU-CONST></COMPU-SCALE>"),
                    kByte)),
         "",
         "Error  106 (E2): Missing required element COMPU-CONST <DataObjectProp::DOP_P><CompuMethod::1><CompuInternalToPhys::1>"
         "<CompuScale::1>\n"},
        {"each category with what it requires",
         dops(dopOf("C_IDENTICAL", wholeMethod("IDENTICAL"), kByte) + dopOf("C_LINEAR", wholeMethod("LINEAR"), kByte) +
              dopOf("C_SCALE_LINEAR", wholeMethod("SCALE-LINEAR"), kByte) +
              dopOf("C_TEXTTABLE", wholeMethod("TEXTTABLE"), kByte, "A_UNICODE2STRING") +
              dopOf("C_COMPUCODE", wholeMethod("COMPUCODE"), kByte) + dopOf("C_TAB_INTP", wholeMethod("TAB-INTP"), kByte) +
              dopOf("C_RAT_FUNC", wholeMethod("RAT-FUNC"), kByte) + dopOf("C_SCALE_RAT_FUNC", wholeMethod("SCALE-RAT-FUNC"), kByte)),
         "", ""},
        {"a field without its structure",
         "<END-OF-PDU-FIELDS><END-OF-PDU-FIELD ID=\"EOP\"><SHORT-NAME>EOP</SHORT-NAME></END-OF-PDU-FIELD></END-OF-PDU-FIELDS>", "",
         "Error  106 (E2): Missing required element BASIC-STRUCTURE-REF, BASIC-STRUCTURE-SNREF, ENV-DATA-DESC-REF or "
         "ENV-DATA-DESC-SNREF <EndOfPduField::EOP>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is declared before the database, so it is destroyed after it: the database is
        // released while its files still exist.
        ScratchDir dir;
        writeFile(dir / "case.odx-d", layerWith(c.dictionary, c.requests));
        Database d;
        ASSERT_TRUE(importInto(d.db, dir / "case.odx-d")) << captured().all();
        std::string got;
        // The code file findings are left out because one row builds a COMPUCODE method.
        // Everything else F7 says is compared, so an additional finding of another rule makes the
        // case fail.
        for (const std::string& l : d.checkOfOdx()) {
            // the path within the layer
            const std::string layer = "<DiagLayerContainer::DLC><BaseVariant::BV>";
            std::string line = l;
            // Takes the part common to all rows out of the path, so the table stays readable.
            // "<DiagLayerContainer::DLC><BaseVariant::BV><DiagDataDictionarySpec::1><Structure::STR>"
            // becomes "<Structure::STR>". For an element outside the dictionary, such as a
            // request, only the first part is there to remove.
            if (size_t at = line.find(layer); at != std::string::npos) line.erase(at, layer.size());
            // 27 is the length of the text searched for, "<DiagDataDictionarySpec::1>". The two
            // must be changed together.
            if (size_t at = line.find("<DiagDataDictionarySpec::1>"); at != std::string::npos) line.erase(at, 27);
            got += line + "\n";
        }
        // Compared as one text, so the order of the findings counts too. In the rows with two
        // structures or two scales it follows the order of the elements in the document.
        EXPECT_EQ(got, c.lines);
    }
}

// A COMPARAM's default is a physical value of its DOP: F7 names one that is not, which a strict
// reader refuses, and passes one that is.
TEST(StrictReader, F7NamesAComparamDefaultThatIsNoValueOfItsDop) {
    // Builds a subset whose COMPARAM and DOP share one document. The DOP is eight bits of A_UINT32
    // with an identical method, so its physical values are unsigned numbers: "fast" is none, "10"
    // is one.
    const auto subset = [](const char* value) {
        return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0" xmlns:xsi=")") + kXsi + R"("><COMPARAM-SUBSET ID="CS" CATEGORY="PROTOCOL"><SHORT-NAME>CS</SHORT-NAME>
<COMPARAMS><COMPARAM ID="CP_T" PARAM-CLASS="TIMING" CPTYPE="STANDARD" CPUSAGE="ECU-COMM"><SHORT-NAME>CP_T</SHORT-NAME>
<PHYSICAL-DEFAULT-VALUE>)" + value + R"(</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF="DOP_A"/></COMPARAM></COMPARAMS>
<DATA-OBJECT-PROPS>)" + dopOf("DOP_A", kIdentical, kByte) + R"(</DATA-OBJECT-PROPS></COMPARAM-SUBSET></ODX>
)";
    };
    const struct {
        const char* value;
        const char* lines;
    } cases[] = {
        {"fast", "Error  112 (E2): Value not of its type \"fast\" in PHYSICAL-DEFAULT-VALUE, A_UINT32 <ComparamSubset::CS><Comparam::CP_T>\n"},
        {"10", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScratchDir dir;
        writeFile(dir / "cs.odx-cs", subset(c.value));
        Database d;
        ASSERT_TRUE(importInto(d.db, dir / "cs.odx-cs")) << captured().all();
        EXPECT_EQ(joinedLines(d.check()), c.lines);
    }
}

// A value the file gives that its member cannot hold is kept as the file wrote it, the import
// says so, F7 names it as it stands (not as the 0 the pages would show) and the export writes it
// back unchanged.
TEST(StrictReader, AValueItsMemberCannotHoldIsKeptNamedAndWrittenBack) {
    // The columns follow one value through the program: into the import, its message, F7's finding
    // and the exported text. 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit
    // number can hold, while -8 and -1 fail for their sign.
    const struct {
        const char* what;
        std::string dictionary;
        const char* said;      // the import's line
        const char* finding;   // F7's line, up to the element's path
        const char* written;   // in the export
    } cases[] = {
        {"BIT-LENGTH -8", dops(dopOf("DOP_N", kIdentical, coded("STANDARD-LENGTH-TYPE", "<BIT-LENGTH>-8</BIT-LENGTH>"))),
         "\"-8\" is not a value of BIT-LENGTH; kept as text",
         "Error  112 (E2): Value not of its type \"-8\" in BIT-LENGTH, unsigned integer <DiagLayerContainer::DLC>"
         "<BaseVariant::BV><DiagDataDictionarySpec::1><DataObjectProp::DOP_N><StandardLengthType::1>",
         "<BIT-LENGTH>-8</BIT-LENGTH>"},
        {"BIT-LENGTH of 4294967296 bits",
         dops(dopOf("DOP_N", kIdentical, coded("STANDARD-LENGTH-TYPE", "<BIT-LENGTH>4294967296</BIT-LENGTH>"))),
         "\"4294967296\" is not a value of BIT-LENGTH; kept as text",
         "Error  112 (E2): Value not of its type \"4294967296\" in BIT-LENGTH, unsigned integer <DiagLayerContainer::DLC>",
         "<BIT-LENGTH>4294967296</BIT-LENGTH>"},
        {"BYTE-POSITION -1",
         dops(dopOf("DOP_A", kIdentical, kByte)) +
             "<STRUCTURES><STRUCTURE ID=\"STR\"><SHORT-NAME>STR</SHORT-NAME><PARAMS><PARAM xsi:type=\"VALUE\"><SHORT-NAME>P"
             "</SHORT-NAME><BYTE-POSITION>-1</BYTE-POSITION><DOP-REF ID-REF=\"DOP_A\"/></PARAM></PARAMS></STRUCTURE></STRUCTURES>",
         "\"-1\" is not a value of BYTE-POSITION; kept as text",
         "Error  112 (E2): Value not of its type \"-1\" in BYTE-POSITION, unsigned integer <DiagLayerContainer::DLC>",
         "<BYTE-POSITION>-1</BYTE-POSITION>"},
        {"IS-VISIBLE maybe",
         "<STRUCTURES><STRUCTURE ID=\"STR\" IS-VISIBLE=\"maybe\"><SHORT-NAME>STR</SHORT-NAME></STRUCTURE></STRUCTURES>",
         "\"maybe\" is not a value of IS-VISIBLE; kept as text",
         "Error  112 (E2): Value not of its type \"maybe\" in IS-VISIBLE, boolean <DiagLayerContainer::DLC>",
         "IS-VISIBLE=\"maybe\""},
        {"a coefficient abc",
         dops(dopOf("DOP_L",
                    "<CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS>"
                    "<COMPU-NUMERATOR><V>0</V><V>abc</V></COMPU-NUMERATOR></COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES>"
                    "</COMPU-INTERNAL-TO-PHYS>",
                    kByte, "A_FLOAT64")),
         "\"abc\" is not a value of V; kept as text", "Error  112 (E2): Value not of its type \"abc\" in V, number <DiagLayerContainer::DLC>",
         "<V>abc</V>"},
        // a text member: the import keeps it without a word
        {"a BIT-MASK of no hexadecimal digits",
         dops(dopOf("DOP_M", kIdentical, coded("STANDARD-LENGTH-TYPE", "<BIT-LENGTH>8</BIT-LENGTH><BIT-MASK>0G</BIT-MASK>"))),
         nullptr,
         "Error  112 (E2): Value not of its type \"0G\" in BIT-MASK, hexadecimal digits in pairs <DiagLayerContainer::DLC>"
         "<BaseVariant::BV><DiagDataDictionarySpec::1><DataObjectProp::DOP_M><StandardLengthType::1>",
         "<BIT-MASK>0G</BIT-MASK>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir / "case.odx-d", layerWith(c.dictionary));
        Database d;
        ASSERT_TRUE(importInto(d.db, dir / "case.odx-d")) << captured().all();
        // A null text marks the row where the import has nothing to say. BIT-MASK is a text
        // member, so "0G" fits it, and it is F7 that finds it is not hexadecimal.
        if (c.said) EXPECT_TRUE(captured().contains(c.said)) << captured().all();
        const std::string found = joinedLines(d.check());
        // The finding must stand at the very start and the count below must be one line. Together
        // they let the table give just the beginning of a line and still rule out a second
        // finding, for instance one that treats the value as 0.
        EXPECT_EQ(found.find(c.finding), 0u) << found;
        EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;
        RequiredWalk walk;
        ASSERT_EQ(exportAndWalk(d.db, dir / "out", walk), "");
        // The export keeps the name of the imported document, so the file is looked for under
        // "case.odx-d" in the output folder. The import wrote nothing into that folder, so the
        // text found there comes from the database.
        EXPECT_NE(readFile(dir / "out" / "case.odx-d").find(c.written), std::string::npos);
    }
}

// Masks, addresses, fill bytes and offsets are bytes in hexadecimal (hexBinary): F7 names one of
// an odd digit count, an empty one and one with another character, on every member of that type,
// and passes pairs of digits with blanks around them.
TEST(StrictReader, F7NamesAHexBinaryValueThatIsNoWholeBytes) {
    // Names by which values of this type are recognised in the database. It is wider than the set
    // expected at the end: SOURCE-END-ADDRESS and POSITIVE-OFFSET are looked for but do not occur
    // in the two documents read here.
    const std::set<std::string> kHexBinary = {"BIT-MASK", "FILLBYTE", "START-ADDRESS", "END-ADDRESS", "LOGICAL-BLOCK-INDEX",
                                              "FILTER-START", "FILTER-END", "SOURCE-START-ADDRESS", "SOURCE-END-ADDRESS",
                                              "POSITIVE-OFFSET", "NEGATIVE-OFFSET"};
    const std::filesystem::path flash = testdataDir() / "odxtools" / "from-tests" / "flash.odx-f";
    if (!std::filesystem::exists(flash)) GTEST_SKIP() << "no test data file " << flash;
    // The flash document has no BIT-MASK to test, so a small layer with a sound mask, 0F, is
    // written beside it. Both go through the same loop.
    ScratchDir dir;
    writeFile(dir / "mask.odx-d",
              layerWith(dops(dopOf("DOP_M", kIdentical, coded("STANDARD-LENGTH-TYPE", "<BIT-LENGTH>8</BIT-LENGTH><BIT-MASK>0F</BIT-MASK>")))));
    std::set<std::string> seen;
    for (const std::filesystem::path& file : {flash, dir / "mask.odx-d"}) {
        SCOPED_TRACE(file.filename().string());
        Database d;
        ASSERT_TRUE(importInto(d.db, file)) << captured().all();
        std::vector<std::pair<ODBObjectPtr, const MemberMeta*>> values;
        // A std::function, because the lambda has to call itself for the children. The values are
        // gathered before the first edit, and the pointers kept in the list hold on to their
        // objects while the texts are changed.
        std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
            for (const MemberMeta* m : o->getClassMeta()->members) {
                // When the value is the text of the element itself, the member has no tag of its
                // own and the class's element name is used. Otherwise the member's XML name is.
                // The same choice is made again below, since findings use this name.
                const char* name = m->form == orvadb::MemberForm::Content ? o->getClassMeta()->element : m->xmlName;
                if (m->kind == MemberKind::Text && kHexBinary.count(name) && orvadb::hasValue(o, m))
                    values.emplace_back(ODBObjectPtr(o), m);
            }
            for (uint32_t list = 0; list < o->getListCount(); ++list)
                for (uint32_t i = 0; i < o->getChildCount(list); ++i) walk(ODBObjectPtr(o->getChild(list, i)).get());
        };
        walk(d.root().get());
        ASSERT_FALSE(values.empty());
        // The documents have to be free of such findings before they are edited. Otherwise a line
        // already there could pass for the answer to an edit.
        EXPECT_EQ(joinedLines(d.check()).find("hexadecimal digits"), std::string::npos) << joinedLines(d.check());
        for (const auto& [o, m] : values) {
            const std::string name = m->form == orvadb::MemberForm::Content ? o->getClassMeta()->element : m->xmlName;
            seen.insert(name);
            const MString kept = orvadb::getText(o.get(), m);
            // "1" and "012" have an odd number of digits and "" has none. "0x12" has four
            // characters but x is no digit, and "1 2" has its blank inside. " 0a " and "F00b" are
            // whole pairs, the first with blanks around it, and must not be named.
            for (const char* text : {"1", "012", "", "0x12", "1 2", " 0a ", "F00b"}) {
                SCOPED_TRACE(name + " \"" + text + "\"");
                ASSERT_TRUE(orvadb::setTextUtf8(o.get(), m, text));
                const std::string found = joinedLines(d.check());
                const std::string named = "Value not of its type \"" + std::string(text) + "\" in " + name + ", hexadecimal digits in pairs";
                const bool whole = std::string(text) == " 0a " || std::string(text) == "F00b";
                // The search is for the finding on this very text and member. An edited address
                // can set off other rules, and those lines do not disturb the result.
                EXPECT_EQ(found.find(named) != std::string::npos, !whole) << found;
            }
            // The old text goes back before the next member is tried, so a document has one
            // altered value at a time.
            orvadb::setText(o.get(), m, kept);
        }
    }
    // Shows that the loop reached these members at all, as a member that was never met would
    // otherwise pass unnoticed. If the test document gains or loses one of these elements, this
    // set has to follow.
    EXPECT_EQ(seen, (std::set<std::string>{"BIT-MASK", "FILLBYTE", "START-ADDRESS", "END-ADDRESS", "LOGICAL-BLOCK-INDEX",
                                           "FILTER-START", "FILTER-END", "SOURCE-START-ADDRESS", "NEGATIVE-OFFSET"}));
}

// A file the documents name beside them (a job's or library's CODE-FILE, a flash DATAFILE) goes
// with them: F7 names each one no catalog of the database holds, on the element that names it,
// and none that a package brought along, that lies where its catalog says or that is late-bound.
TEST(StrictReader, F7NamesAFileTheDocumentsNameThatTheDatabaseDoesNotHold) {
    const std::string job =
        "<DIAG-COMMS><SINGLE-ECU-JOB ID=\"JOB\"><SHORT-NAME>JOB</SHORT-NAME><PROG-CODES><PROG-CODE><CODE-FILE>jobs.py"
        "</CODE-FILE><SYNTAX>PYTHON3</SYNTAX><REVISION>1</REVISION></PROG-CODE></PROG-CODES></SINGLE-ECU-JOB></DIAG-COMMS>";
    const std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\">"
                              "<SHORT-NAME>cat</SHORT-NAME><ABLOCKS><ABLOCK><SHORT-NAME>a</SHORT-NAME><FILES>"
                              "<FILE>case.odx-d</FILE><FILE>jobs.py</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>";
    const std::string jobFinding = "Error  106 (E2): Missing required file \"jobs.py\" of CODE-FILE: no catalog of the database "
                                   "holds it <DiagLayerContainer::DLC><BaseVariant::BV><SingleEcuJob::JOB><ProgCode::1>\n";
    // A library and two flash data files of the base variant's container and a flash spec.
    auto libraryAndFlash = [](ODB* db) {
        // Needs a database that already has a container with a base variant, so the cases import a
        // document first. The two data files differ in their name and in the late-bound flag. Only
        // "blob.hex" appears in the expected lines, since a late-bound file need not be there.
        OmxKelmotDbPtr root = db->getRoot();
        OmxBaseVariantPtr base = root->getDiagLayerContainers(0)->getBaseVariants(0);
        OmxLibraryPtr library = base->appendLibrarys();
        library->setShortName(u"LIB");
        library->setCodeFile(u"lib.py");
        OmxFlashPtr flash = root->appendFlashs();
        flash->setShortName(u"FL");
        OmxMemPtr mem = flash->appendEcuMems()->createMem();
        for (auto [name, late] : {std::pair{u"FD_Now", false}, std::pair{u"FD_Late", true}}) {
            OmxFlashdataPtr data = mem->appendFlashdatas(eOmxClass_ExternFlashdata);
            data->setShortName(name);
            OmxDatafilePtr file = data->createDatafile();
            file->setContent(late ? u"late.hex" : u"blob.hex");
            file->setLateboundDatafile(late);
        }
    };
    // The function builds the database and lines holds the expected findings on files. An ASSERT
    // inside such a function leaves only the function, after which the loop still runs the check
    // and compares.
    struct Case {
        const char* what;
        std::function<void(Database&, const std::filesystem::path&)> make;
        std::string lines;   // F7's lines that name a file
    };
    const Case cases[] = {
        {"a package's job whose code file the package brings",
         [&](Database& d, const std::filesystem::path& dir) {
             makeZip(dir / "p.pdx", {{"index.xml", index}, {"case.odx-d", layerWith("", job)}, {"jobs.py", "print(1)\n"}});
             ASSERT_TRUE(importInto(d.db, dir / "p.pdx")) << captured().all();
         },
         ""},
        {"the package's job after its catalog went",
         [&](Database& d, const std::filesystem::path& dir) {
             makeZip(dir / "p.pdx", {{"index.xml", index}, {"case.odx-d", layerWith("", job)}, {"jobs.py", "print(1)\n"}});
             ASSERT_TRUE(importInto(d.db, dir / "p.pdx")) << captured().all();
             // Takes away the catalog that the import made from index.xml, and with it what held
             // "jobs.py". The job still names the file, so the finding that the case before did
             // not have must now appear.
             d.root()->removeCatalogs(d.root()->getCatalogs(0).object());
         },
         jobFinding},
        {"a library and flash data files of no catalog",
         [&](Database& d, const std::filesystem::path& dir) {
             writeFile(dir / "case.odx-d", layerWith(""));
             ASSERT_TRUE(importInto(d.db, dir / "case.odx-d")) << captured().all();
             libraryAndFlash(d.db);
         },
         "Error  106 (E2): Missing required file \"lib.py\" of CODE-FILE: no catalog of the database holds it "
         "<DiagLayerContainer::DLC><BaseVariant::BV><Library::LIB>\n"
         "Error  106 (E2): Missing required file \"blob.hex\" of DATAFILE: no catalog of the database holds it "
         "<Flash::FL><EcuMem::EcuMem_1><Mem::1><ExternFlashdata::FD_Now><Datafile::1>\n"},
        {"the same, the catalog's external files there or not",
         [&](Database& d, const std::filesystem::path& dir) {
             writeFile(dir / "case.odx-d", layerWith(""));
             ASSERT_TRUE(importInto(d.db, dir / "case.odx-d")) << captured().all();
             libraryAndFlash(d.db);
             writeFile(dir / "lib.py", "print(2)\n");
             OmxCatalogPtr catalog = d.root()->appendCatalogs();
             catalog->setShortName(u"CAT");
             // Both files are listed in the same way, but only "lib.py" has been written to the
             // folder. The finding on "blob.hex" therefore shows that an entry in a catalog is not
             // enough: the file must lie at its stored path.
             for (const char* name : {"lib.py", "blob.hex"}) {
                 OmxFilePtr file = catalog->appendAblocks()->appendFiles();
                 file->setContent(orvadb::fromUtf8(name));
                 file->setProxyState(eOmxFileLink_External);
                 file->setStoredPath(orvadb::fromUtf8((dir / name).string()));
             }
         },
         "Error  106 (E2): Missing required file \"blob.hex\" of DATAFILE: no catalog of the database holds it "
         "<Flash::FL><EcuMem::EcuMem_1><Mem::1><ExternFlashdata::FD_Now><Datafile::1>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Database d;
        c.make(d, dir.path());
        std::string got;
        for (const std::string& l : d.check())
            if (l.find("required file") != std::string::npos) got += l + "\n";
        EXPECT_EQ(got, c.lines);
    }
}

// A catalog is a package: F7 names a FILE that names nothing the database holds, and each document
// or file that a document of the catalog needs and the catalog lacks (the comparam spec of its
// protocol, the ECU-SHARED-DATA it imports, its job's code file); the export writes no package of
// such a catalog, and one of a complete catalog lists just what it holds.
TEST(StrictReader, F7NamesWhatACatalogsPackageLacksAndNoSuchPackageIsWritten) {
    const std::string spec = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><COMPARAM-SPEC ID="CPS"><SHORT-NAME>CPS</SHORT-NAME></COMPARAM-SPEC></ODX>
)";
    const std::string shared = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="SHARED"><SHORT-NAME>SHARED</SHORT-NAME><ECU-SHARED-DATAS>
<ECU-SHARED-DATA ID="ESD"><SHORT-NAME>ESD</SHORT-NAME></ECU-SHARED-DATA></ECU-SHARED-DATAS></DIAG-LAYER-CONTAINER></ODX>
)";
    // A document that needs three things from outside: the comparam spec of its protocol, the
    // shared data its base variant imports and the code file of its job. Each has its expected
    // line below, and a case drops a line as soon as its catalog lists that item.
    const std::string layers = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0" xmlns:xsi=")") + kXsi + R"("><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
<PROTOCOLS><PROTOCOL ID="P"><SHORT-NAME>P</SHORT-NAME><COMPARAM-SPEC-REF ID-REF="CPS" DOCREF="CPS" DOCTYPE="COMPARAM-SPEC"/>
</PROTOCOL></PROTOCOLS><BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME><DIAG-COMMS><SINGLE-ECU-JOB ID="JOB">
<SHORT-NAME>JOB</SHORT-NAME><PROG-CODES><PROG-CODE><CODE-FILE>jobs.py</CODE-FILE><SYNTAX>PYTHON3</SYNTAX><REVISION>1</REVISION>
</PROG-CODE></PROG-CODES></SINGLE-ECU-JOB></DIAG-COMMS><IMPORT-REFS><IMPORT-REF ID-REF="ESD" DOCREF="SHARED" DOCTYPE="CONTAINER"/>
</IMPORT-REFS><PARENT-REFS><PARENT-REF ID-REF="P" xsi:type="PROTOCOL-REF"/></PARENT-REFS></BASE-VARIANT></BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";
    // A finding of this kind names two places: the catalog that lacks the document, and after "in"
    // the element whose reference needs it. The file name in brackets is the one under which the
    // package would hold the document.
    const std::string lacksSpec =
        "Error  106 (E2): Missing required document \"CPS\" (file \"CPS.odx-c\") in catalog \"PDX\": its document \"DLC\" "
        "refers to it by COMPARAM-SPEC-REF \"CPS::CPS\" <Catalog::PDX>, in <DiagLayerContainer::DLC><Protocol::P>\n";
    const std::string lacksShared =
        "Error  106 (E2): Missing required document \"SHARED\" (file \"SHARED.odx-d\") in catalog \"PDX\": its document "
        "\"DLC\" refers to it by IMPORT-REF \"SHARED::ESD\" <Catalog::PDX>, in <DiagLayerContainer::DLC><BaseVariant::BV>\n";
    const std::string lacksCode =
        "Error  106 (E2): Missing required file \"jobs.py\" in catalog \"PDX\": its document \"DLC\" names it in CODE-FILE "
        "<Catalog::PDX>, in <DiagLayerContainer::DLC><BaseVariant::BV><SingleEcuJob::JOB><ProgCode::1>\n";
    const std::vector<const char*> whole = {"DLC.odx-d", "CPS.odx-c", "SHARED.odx-d", "jobs.py"};
    struct Case {
        const char* what;
        std::vector<const char*> files;   // the catalog's FILEs, one A-block each
        std::string lines;                // F7's lines on the catalog
    };
    const Case cases[] = {
        {"the layers' document alone", {"DLC.odx-d"}, lacksSpec + lacksShared + lacksCode},
        {"with the comparam spec", {"DLC.odx-d", "CPS.odx-c"}, lacksShared + lacksCode},
        {"every document and the code file", whole, ""},
        {"and an empty FILE", {"DLC.odx-d", "CPS.odx-c", "SHARED.odx-d", "jobs.py", ""},
         "Error  106 (E2): Missing required content of FILE: it names no document or file "
         "<Catalog::PDX><Ablock::A5><File::1>\n"},
        {"and a FILE of a name the database does not hold", {"DLC.odx-d", "CPS.odx-c", "SHARED.odx-d", "jobs.py", "nosuch.odx-d"},
         "Error  106 (E2): Missing required document or file \"nosuch.odx-d\" of FILE: the database holds none of that "
         "name <Catalog::PDX><Ablock::A5><File::1>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(dir / "CPS.odx-c", spec);
        writeFile(dir / "SHARED.odx-d", shared);
        writeFile(dir / "DLC.odx-d", layers);
        writeFile(dir / "jobs.py", "print(1)\n");
        Database d;
        // The documents referred to are imported before the one that refers to them. They are in
        // the database in each case; what varies is only whether the catalog PDX lists them.
        for (const char* f : {"CPS.odx-c", "SHARED.odx-d", "DLC.odx-d"}) ASSERT_TRUE(importInto(d.db, dir / f)) << captured().all();
        // The code file lies beside the database, where another catalog names it.
        OmxCatalogPtr files = d.root()->appendCatalogs();
        files->setShortName(u"Files");
        OmxFilePtr code = files->appendAblocks()->appendFiles();
        code->setContent(u"jobs.py");
        code->setProxyState(eOmxFileLink_External);
        code->setStoredPath(orvadb::fromUtf8((dir / "jobs.py").string()));
        OmxCatalogPtr catalog = d.root()->appendCatalogs();
        catalog->setShortName(u"PDX");
        for (size_t i = 0; i < c.files.size(); ++i) {
            OmxAblockPtr ablock = catalog->appendAblocks();
            // The blocks are numbered from 1, so the fifth file of a case is in A5, the name that
            // the last two expected lines contain.
            ablock->setShortName(orvadb::fromUtf8("A" + std::to_string(i + 1)));
            ablock->appendFiles()->setContent(orvadb::fromUtf8(c.files[i]));
        }
        d.db->commit(true);
        std::string got;
        // Two filters, because findings on a catalog do not always speak of a file and findings on
        // a file need not name a catalog. Other findings in these small documents are left aside.
        for (const std::string& l : d.check())
            if (l.find("<Catalog::") != std::string::npos || l.find("required file") != std::string::npos) got += l + "\n";
        EXPECT_EQ(got, c.lines);

        const std::filesystem::path pdx = dir / "out.pdx";
        resetCapture();
        const bool written = writePDXPackage(d.db, u"PDX", orvadb::fromUtf8(pdx.string()), captureCallback);
        // Ties the export to the check: a package is written exactly when the check had nothing to
        // say about the catalog. A rule added to one of the two and not to the other shows up
        // here.
        EXPECT_EQ(written, c.lines.empty()) << captured().all();
        if (!written) {
            EXPECT_FALSE(std::filesystem::exists(pdx)) << "no half package";
            EXPECT_TRUE(captured().contains("Error: the package of the catalog \"PDX\" lacks what it needs; it is not written"))
                << captured().all();
            continue;
        }
        odx::PdxArchive zip;
        std::string error;
        ASSERT_TRUE(zip.open(pdx.string(), odx::getPdxExtractLimit(), error)) << error;
        std::set<std::string> names(zip.names().begin(), zip.names().end());
        // Reached only for the complete catalog, since the other cases left the loop above. The
        // package must hold its four files and the index, and nothing else: the catalog "Files"
        // lists the same code file but adds no member.
        std::set<std::string> wanted(whole.begin(), whole.end());
        wanted.insert("index.xml");
        EXPECT_EQ(names, wanted);
    }
}

// A package names a file of a folder with "/": the check, the export and the import find a job's
// code file "jobs/run.py" whatever form its catalog's FILE or its package's member gives the name
// (blanks around it, backslashes as older catalogs and some packages wrote them), and the package
// written holds it under that one name, which reads back clean.
TEST(StrictReader, AFileInAFolderIsFoundUnderEveryFormOfItsPackageName) {
    const std::string job =
        "<DIAG-COMMS><SINGLE-ECU-JOB ID=\"JOB\"><SHORT-NAME>JOB</SHORT-NAME><PROG-CODES><PROG-CODE><CODE-FILE>jobs/run.py"
        "</CODE-FILE><SYNTAX>PYTHON3</SYNTAX><REVISION>1</REVISION></PROG-CODE></PROG-CODES></SINGLE-ECU-JOB></DIAG-COMMS>";
    // The catalog is named PDX here as well as in the branch that builds one by hand, so the
    // export below can ask for the same name in both.
    auto index = [](const std::string& file) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>PDX</SHORT-NAME>"
               "<ABLOCKS><ABLOCK><SHORT-NAME>a</SHORT-NAME><FILES><FILE>DLC.odx-d</FILE><FILE>" + file +
               "</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>";
    };
    // In these strings the doubled backslash is one character, so the name is jobs\run.py. The
    // package cases vary the index and the member separately, because either may use the other
    // form while the job keeps writing "jobs/run.py".
    struct Case {
        const char* what;
        const char* file;     // the catalog's FILE of the code file
        const char* member;   // the member of the package imported that holds it; null: the file lies beside the database
    };
    const Case cases[] = {
        {"an external file, named with \"/\"", "jobs/run.py", nullptr},
        {"an external file, named with backslashes", "jobs\\run.py", nullptr},
        {"an external file, with blanks around its name", " jobs\\run.py\n", nullptr},
        {"a package's file, its index naming it with backslashes", "jobs\\run.py", "jobs/run.py"},
        {"a package's file, its member named with backslashes", "jobs\\run.py", "jobs\\run.py"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Database d;
        if (c.member) {
            makeZip(dir / "in.pdx", {{"index.xml", index(c.file)}, {"DLC.odx-d", layerWith("", job)}, {c.member, "print(1)\n"}});
            ASSERT_TRUE(importInto(d.db, dir / "in.pdx")) << captured().all();
        } else {
            writeFile(dir / "DLC.odx-d", layerWith("", job));
            std::filesystem::create_directories(dir / "jobs");
            writeFile(dir / "jobs" / "run.py", "print(1)\n");
            ASSERT_TRUE(importInto(d.db, dir / "DLC.odx-d")) << captured().all();
            OmxCatalogPtr catalog = d.root()->appendCatalogs();
            catalog->setShortName(u"PDX");
            OmxAblockPtr ablock = catalog->appendAblocks();
            ablock->setShortName(u"a");
            ablock->appendFiles()->setContent(u"DLC.odx-d");
            OmxFilePtr code = ablock->appendFiles();
            code->setContent(orvadb::fromUtf8(c.file));
            code->setProxyState(eOmxFileLink_External);
            // The stored path is where the file really lies and does not depend on the name under
            // test. Only the FILE's content varies, so a failure points at how names are compared
            // and not at reading the file.
            code->setStoredPath(orvadb::fromUtf8((dir / "jobs" / "run.py").string()));
        }
        d.db->commit(true);
        // Takes the database as an argument because it is used twice: on the database built here
        // and on the one read back from the written package.
        auto packageLines = [](Database& db) {
            std::string got;
            for (const std::string& l : db.check())
                if (l.find("<Catalog::") != std::string::npos || l.find("required file") != std::string::npos) got += l + "\n";
            return got;
        };
        EXPECT_EQ(packageLines(d), "");
        const std::filesystem::path pdx = dir / "out.pdx";
        resetCapture();
        ASSERT_TRUE(writePDXPackage(d.db, u"PDX", orvadb::fromUtf8(pdx.string()), captureCallback)) << captured().all();
        odx::PdxArchive zip;
        std::string error;
        ASSERT_TRUE(zip.open(pdx.string(), odx::getPdxExtractLimit(), error)) << error;
        // The whole set of names is compared. A package that held the file under its backslash
        // name, or under both names, would fail here even if the file could be read.
        EXPECT_EQ(std::set<std::string>(zip.names().begin(), zip.names().end()),
                  (std::set<std::string>{"index.xml", "DLC.odx-d", "jobs/run.py"}));
        std::string bytes;
        ASSERT_TRUE(zip.read("jobs/run.py", bytes, error)) << error;
        EXPECT_EQ(bytes, "print(1)\n");
        // A second, empty database, so that what the check finds comes from the package alone and
        // not from the files beside the first one.
        Database back;
        ASSERT_TRUE(importInto(back.db, pdx)) << captured().all();
        EXPECT_EQ(packageLines(back), "");
    }
}

// A generated database with an element of every class the model knows, each holding what its
// class requires: F7 finds nothing missing, and its export, read back, holds every required
// element and attribute of every class.
TEST(StrictReader, TheExportOfAWholeDatabaseOfEveryClassHoldsWhatOdxRequires) {
    Database d;
    // The order of the next steps is fixed. The database is grown first, because holdNamedFiles
    // needs its catalog and the file names its elements got. Without those files the check below
    // would report each name as missing.
    Generator(d.db).grow(d.root().object());
    ScratchDir dir;
    holdNamedFiles(d.db, dir / "files");
    std::set<const ClassMeta*> made;
    classesBelow(d.root().object(), made);
    std::string notMade;
    // Compares with the model's full list of classes, under the same condition that grow() uses
    // for what can be created. A class added to the model that no member can reach is named here,
    // instead of being left out of the test.
    for (const ClassMeta* c : orvadb::allClasses())
        if (*c->element && !orvadb::needsKind(c) && !made.count(c)) notMade += std::string(c->name) + " ";
    EXPECT_EQ(notMade, "");
    cleanAndReadBack(d, dir / "out");

    // What the database lacks the walk finds lacking in the file: a DOP without its PHYSICAL-TYPE,
    // a VALUE parameter without its DOP.
    OmxDataObjectPropPtr dop(firstBelow(d.root().object(), eOmxClass_DataObjectProp));
    OmxParamPtr value(firstBelow(d.root().object(), eOmxClass_ParamValue));
    ASSERT_TRUE(dop && value);
    // The database passed the comparison above, so each gap found from here on comes from these
    // two edits. This tests the walk itself: if it overlooked missing elements, its empty results
    // elsewhere would prove nothing.
    dop->removePhysicalType();
    value->getDopRef()->reset();
    RequiredWalk lacking;
    ASSERT_EQ(exportAndWalk(d.db, dir / "lacking", lacking), "");
    const std::string found = joinedLines(lacking.missing);
    // each in the container's file and in the catalog's copy of it
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 4) << found;
    EXPECT_NE(found.find(orvadb::toUtf8(dop->getShortName()) + "]: element PHYSICAL-TYPE\n"), std::string::npos)
        << found;
    EXPECT_NE(found.find(orvadb::toUtf8(value->getShortName()) + "]: element DOP-REF or DOP-SNREF\n"), std::string::npos) << found;
}

// Every real file: F7 finds nothing missing in it but the files that two loose documents name
// and nothing beside them holds, and its export, read back, holds every required element and
// attribute.
TEST(StrictReader, TheExportOfEveryRealFileHoldsWhatOdxRequires) {
    const auto files = testdataFiles();
    if (files.empty()) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    // Keyed by file name, with the exact finding including its line break. A file not listed here
    // gets the empty text, so it must name no absent file. A new test document that names one
    // needs an entry.
    const std::map<std::string, std::string> namedAbsent = {
        {"flash.odx-f", "Error  106 (E2): Missing required file \"my_funny_blob.hex\" of DATAFILE: no catalog of the database "
                        "holds it <Flash::flashtest><EcuMem::my_ecu_mem><Mem::1><ExternFlashdata::shrabb><Datafile::1>\n"},
        {"multiple_ecu_jobs.odx-m", "Error  106 (E2): Missing required file \"jobs.py\" of CODE-FILE: no catalog of the "
                                    "database holds it <MultipleEcuJobSpec::mecuj_test><MultipleEcuJob::paloma><ProgCode::1>\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        Database d;
        ASSERT_TRUE(importInto(d.db, f)) << captured().all();
        ScratchDir dir;
        auto named = namedAbsent.find(f.filename().string());
        cleanAndReadBack(d, dir / "out", named == namedAbsent.end() ? "" : named->second);
    }
}

// Every kind of coded type by every BASE-DATA-TYPE (a standard length also with a BIT-MASK), and
// every compu category by every internal and physical type the DOP page offers: F7 finds exactly
// the pairs ODX does not allow, and the export of the pairs it passes reads back as allowed.
TEST(StrictReader, F7RefusesExactlyThePairsOfTypesOdxDoesNotAllowAndTheirExportReadsBack) {
    const std::vector<std::string> dataTypes = {"A_INT32", "A_UINT32", "A_FLOAT32", "A_FLOAT64",
                                                "A_ASCIISTRING", "A_UNICODE2STRING", "A_BYTEFIELD", "A_UTF8STRING"};
    const std::vector<std::string> physicalTypes = {"A_INT32", "A_UINT32", "A_FLOAT32", "A_FLOAT64", "A_UNICODE2STRING",
                                                    "A_BYTEFIELD"};
    // The types are told apart by parts of their names: STRING for the three text types, INT for
    // the signed and unsigned integers, FLOAT for both floating-point ones. A_BYTEFIELD matches
    // none of them and counts as neither text nor number.
    const auto isString = [](const std::string& t) { return t.find("STRING") != std::string::npos; };
    const auto isNumber = [](const std::string& t) { return t.find("INT") != std::string::npos || t.find("FLOAT") != std::string::npos; };
    // The two floating-point types have a fixed size and get it. The other types get eight bits,
    // so the length gives no finding and only the pair of types is judged.
    const auto bits = [](const std::string& t) { return t == "A_FLOAT64" ? "64" : t == "A_FLOAT32" ? "32" : "8"; };
    // Hyphens of kinds and categories become underscores, as an ODX short name is made of letters,
    // digits and underscores. The result, such as "C_RAT_FUNC_A_INT32_A_FLOAT64", is what the
    // findings are matched by later.
    const auto name = [](std::string s) {
        std::replace(s.begin(), s.end(), '-', '_');
        return s;
    };
    // What ODX allows, stated here apart from the model's table.
    const auto kindTakes = [&](const std::string& kind, const std::string& type, bool mask) {
        // The two kinds of variable length take texts and byte fields, so four of the eight types.
        // A length from a parameter takes the six that are not floating-point. A standard length
        // takes all eight, but only three with a mask. That makes 25 allowed among the 40
        // combinations built below.
        if (kind == "MIN-MAX-LENGTH-TYPE" || kind == "LEADING-LENGTH-INFO-TYPE") return isString(type) || type == "A_BYTEFIELD";
        if (kind == "PARAM-LENGTH-INFO-TYPE") return type.find("FLOAT") == std::string::npos;
        return !mask || type == "A_INT32" || type == "A_UINT32" || type == "A_BYTEFIELD";
    };
    const auto categoryTakes = [&](const std::string& category, const std::string& internal, const std::string& physical) {
        // IDENTICAL needs the same type on both sides, except that a text type may become another
        // text type: A_ASCIISTRING to A_UNICODE2STRING is allowed. TEXTTABLE looks only at the
        // physical side, and COMPUCODE takes any pair. The remaining five categories calculate, so
        // both sides must be numbers.
        if (category == "IDENTICAL") return internal == physical || (isString(internal) && isString(physical));
        if (category == "TEXTTABLE") return physical == "A_UNICODE2STRING";
        if (category == "COMPUCODE") return true;
        return isNumber(internal) && isNumber(physical);
    };
    struct Pair {
        std::string dop;
        bool allowed;
    };
    // Runs parallel to the list xml below: entry i of one belongs to entry i of the other, and
    // layerOf relies on it. Code that adds a pair must add its DOP's XML in the same step.
    std::vector<Pair> pairs;
    const auto kindDop = [&](const std::string& kind, const std::string& type, bool mask) {
        std::string inner, attributes;
        if (kind == "STANDARD-LENGTH-TYPE")
            inner = std::string("<BIT-LENGTH>") + bits(type) + "</BIT-LENGTH>" + (mask ? "<BIT-MASK>0F</BIT-MASK>" : "");
        else if (kind == "MIN-MAX-LENGTH-TYPE") inner = "<MAX-LENGTH>10</MAX-LENGTH><MIN-LENGTH>1</MIN-LENGTH>", attributes = " TERMINATION=\"END-OF-PDU\"";
        else if (kind == "LEADING-LENGTH-INFO-TYPE") inner = "<BIT-LENGTH>8</BIT-LENGTH>";
        else inner = "<LENGTH-KEY-REF ID-REF=\"LK\"/>";
        // Text types are paired with A_UNICODE2STRING and the others with themselves, which the
        // identical method allows. So a finding on one of these DOPs can come only from the coded
        // type and its data type.
        const std::string physical = isString(type) ? "A_UNICODE2STRING" : type;
        const std::string dop = name("K_" + kind + (mask ? "_MASK_" : "_") + type);
        pairs.push_back({dop, kindTakes(kind, type, mask)});
        return dopOf(dop, kIdentical, coded(kind, inner, type, attributes), physical);
    };
    std::vector<std::string> xml;
    for (const char* kind : {"STANDARD-LENGTH-TYPE", "MIN-MAX-LENGTH-TYPE", "LEADING-LENGTH-INFO-TYPE", "PARAM-LENGTH-INFO-TYPE"})
        for (const std::string& type : dataTypes) {
            xml.push_back(kindDop(kind, type, false));
            if (std::string(kind) == "STANDARD-LENGTH-TYPE") xml.push_back(kindDop(kind, type, true));
        }
    for (const char* category : {"IDENTICAL", "LINEAR", "SCALE-LINEAR", "TEXTTABLE", "COMPUCODE", "TAB-INTP", "RAT-FUNC",
                                 "SCALE-RAT-FUNC"})
        for (const std::string& internal : dataTypes)
            for (const std::string& physical : physicalTypes) {
                // Eight categories by eight internal and six physical types give 384 DOPs, beside
                // the 40 for the coded types. The name carries all three parts, so a mismatch in
                // the comparison shows directly which combination it is.
                const std::string dop = name(std::string("C_") + category + "_" + internal + "_" + physical);
                pairs.push_back({dop, categoryTakes(category, internal, physical)});
                xml.push_back(dopOf(dop, wholeMethod(category),
                                    coded("STANDARD-LENGTH-TYPE", std::string("<BIT-LENGTH>") + bits(internal) + "</BIT-LENGTH>", internal),
                                    physical));
            }
    // Supplies the parameter LK that the DOPs of PARAM-LENGTH-INFO-TYPE refer to, with DOP_A as
    // its own DOP. Without it those references would be unresolved and add findings that have
    // nothing to do with types.
    const std::string lengthKey =
        "<REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME><PARAMS><PARAM xsi:type=\"LENGTH-KEY\" ID=\"LK\"><SHORT-NAME>LK"
        "</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF=\"DOP_A\"/></PARAM></PARAMS></REQUEST></REQUESTS>";
    const std::string dopA = dopOf("DOP_A", kIdentical, kByte);
    // Builds the layer twice from the same lists: once with each pair, to see what is refused, and
    // once with the allowed ones, to see that they are clean. DOP_A is in both, as the length key
    // needs it.
    const auto layerOf = [&](bool onlyAllowed) {
        std::string dictionary = dopA;
        for (size_t i = 0; i < pairs.size(); ++i)
            if (!onlyAllowed || pairs[i].allowed) dictionary += xml[i];
        return layerWith(dops(dictionary), lengthKey);
    };

    ScratchDir dir;
    // F7 over every pair: a line on each DOP (or its coded type) whose pair ODX does not allow.
    Database all;
    writeFile(dir / "all.odx-d", layerOf(false));
    ASSERT_TRUE(importInto(all.db, dir / "all.odx-d")) << captured().all();
    std::set<std::string> named, refused;
    for (const std::string& l : all.checkOfOdx()) {
        const size_t at = l.find("<DataObjectProp::");
        // Each finding must lie on a DOP or below one. A line elsewhere means the layer has a
        // fault that is not about a pair of types, and the test stops there instead of cutting a
        // wrong name out of the line.
        ASSERT_NE(at, std::string::npos) << l;
        // 17 is the length of "<DataObjectProp::", so the name runs from there up to the next ">".
        // Names go into a set: two findings on one DOP, say one on the method and one on the coded
        // type, count once.
        named.insert(l.substr(at + 17, l.find('>', at) - at - 17));
    }
    for (const Pair& p : pairs)
        if (!p.allowed) refused.insert(p.dop);
    // Both lists come from sorted sets, so they can be compared as text. The comparison works in
    // both directions: it shows an allowed pair that F7 reports and a forbidden pair that it
    // passes.
    EXPECT_EQ(joinedLines({named.begin(), named.end()}), joinedLines({refused.begin(), refused.end()}));
    // The walk tells the same pairs from the written file.
    RequiredWalk allWalk;
    ASSERT_EQ(exportAndWalk(all.db, dir / "all", allWalk), "");
    // The walk judges the written file on its own. Here the numbers are compared and not the
    // names, so it must give one entry for each refused pair.
    EXPECT_EQ(allWalk.refused.size(), refused.size()) << joinedLines(allWalk.refused);

    // The pairs F7 passes: clean, and their export holds what ODX requires and types it allows.
    Database passed;
    writeFile(dir / "passed.odx-d", layerOf(true));
    ASSERT_TRUE(importInto(passed.db, dir / "passed.odx-d")) << captured().all();
    // The check runs over a new database with the allowed pairs alone. Here the entire output must
    // be empty, so findings of any rule count, apart from the code files that checkOfOdx drops.
    EXPECT_EQ(joinedLines(passed.checkOfOdx()), "");
    RequiredWalk walk;
    ASSERT_EQ(exportAndWalk(passed.db, dir / "passed", walk), "");
    EXPECT_EQ(joinedLines(walk.missing), "");
    EXPECT_EQ(joinedLines(walk.refused), "");
}
