// Consistency of the model tables (model/*.def), read with macros of this test, so that a fault
// of the table shows here by name rather than as a compile error or a wrong cast elsewhere.
#include "platform/orvadb/meta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of classes.def. A base of "Object" ends the chain upwards, an empty element means the
// class has no XML element of its own, and a nonempty xsi marks a kind told apart by xsi:type.
struct ClassRow {
    unsigned id;
    std::string name, base, element, xsi;
};

// All kinds of member share this one row type. The kind decides which of the other fields carry
// anything; the rest are empty strings, which the tests read as "does not apply".
struct MemberRow {
    std::string owner, kind, name;
    std::string form;               // scalars
    std::string xml;                // scalars: XML name; Child/List: item element; Ref: ODXLINK
    std::string wrapper, snref, snpathref;
    std::string itemClass, enumName;
    std::string targetClass;        // Ref/RefList
};

// Besides its values, each enumeration contributes one row with an empty ident and value -1 from
// its ODB_ENUM_BEGIN, so an enumeration without values is still seen.
struct EnumRow {
    std::string enumName, ident, text;
    int value;
};

// The tables are read into arrays of plain pointers first: one brace list of thousands of rows
// of std::string costs the compiler minutes, a constant array next to nothing.
std::string str(const char* s) { return s ? s : ""; }

// The vector is built on the first call and not changed afterwards, so pointers to its rows stay
// valid for the rest of the run. Model keeps such pointers.
const std::vector<ClassRow>& classRows() {
    struct Raw {
        unsigned id;
        const char *name, *base, *element, *xsi;
    };
    // The table is included as the initializer: each ODB_CLASS line becomes one brace list, with
    // the class and base names turned into text by the # operator.
    static constexpr Raw raw[] = {
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) {Id, #Name, #Base, Elem, Xsi},
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS
    };
    static const std::vector<ClassRow> rows = [] {
        std::vector<ClassRow> out;
        for (const Raw& r : raw) out.push_back({r.id, str(r.name), str(r.base), str(r.element), str(r.xsi)});
        return out;
    }();
    return rows;
}

// Members in table order; blocks as BEGIN/END markers (kind "BEGIN"/"END", name = class).
const std::vector<MemberRow>& memberRows() {
    // The macros fill these fields by position, so their order must agree with each brace list
    // below. A list may stop early: ODB_CHILD gives nine values, and enumName and targetClass stay
    // null, which str turns into an empty string.
    struct Raw {
        const char *owner, *kind, *name, *form, *xml, *wrapper, *snref, *snpathref, *itemClass, *enumName,
            *targetClass;
    };
    // The O argument is not recorded. ODB_REF puts its L, S and P into xml, snref and snpathref
    // and leaves the wrapper empty, while ODB_REFLIST fills the wrapper as well. An ODB_SCALAR row
    // ends after xml.
    static constexpr Raw raw[] = {
#define ODB_MEMBERS_BEGIN(N) {#N, "BEGIN", #N},
#define ODB_MEMBERS_END(N) {#N, "END", #N},
#define ODB_SCALAR(N, K, M, F, X) {#N, K, #M, #F, X},
#define ODB_TEXT(N, M, F, X, O) ODB_SCALAR(N, "TEXT", M, F, X)
#define ODB_INT(N, M, F, X, O) ODB_SCALAR(N, "INT", M, F, X)
#define ODB_UINT(N, M, F, X, O) ODB_SCALAR(N, "UINT", M, F, X)
#define ODB_INT64(N, M, F, X, O) ODB_SCALAR(N, "INT64", M, F, X)
#define ODB_DOUBLE(N, M, F, X, O) ODB_SCALAR(N, "DOUBLE", M, F, X)
#define ODB_BOOL(N, M, F, X, O) ODB_SCALAR(N, "BOOL", M, F, X)
#define ODB_ENUM(N, M, E, F, X, O) {#N, "ENUM", #M, #F, X, "", "", "", "", #E},
#define ODB_REF(N, M, T, L, S, P, O) {#N, "REF", #M, "", L, "", S, P, "", "", #T},
#define ODB_REFLIST(N, M, T, W, L, S, P, O) {#N, "REFLIST", #M, "", L, W, S, P, "", "", #T},
#define ODB_CHILD(N, M, I, X, O) {#N, "CHILD", #M, "", X, "", "", "", #I},
#define ODB_LIST(N, M, I, W, X, O) {#N, "LIST", #M, "", X, W, "", "", #I},
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#undef ODB_SCALAR
    };
    static const std::vector<MemberRow> rows = [] {
        std::vector<MemberRow> out;
        for (const Raw& r : raw)
            out.push_back({str(r.owner), str(r.kind), str(r.name), str(r.form), str(r.xml), str(r.wrapper),
                           str(r.snref), str(r.snpathref), str(r.itemClass), str(r.enumName), str(r.targetClass)});
        return out;
    }();
    return rows;
}

const std::vector<EnumRow>& enumRows() {
    struct Raw {
        const char *enumName, *ident, *text;
        int value;
    };
    static constexpr Raw raw[] = {
#define ODB_ENUM_BEGIN(E) {#E, "", "", -1},
#define ODB_ENUM_VALUE(E, Ident, Value, Text) {#E, #Ident, Text, Value},
#define ODB_ENUM_END(E)
#include "platform/orvadb/model/enums.def"
#undef ODB_ENUM_BEGIN
#undef ODB_ENUM_VALUE
#undef ODB_ENUM_END
    };
    static const std::vector<EnumRow> rows = [] {
        std::vector<EnumRow> out;
        for (const Raw& r : raw) out.push_back({str(r.enumName), str(r.ident), str(r.text), r.value});
        return out;
    }();
    return rows;
}

// The table seen as a class tree.
struct Model {
    // The maps point into the static row vectors instead of copying rows. emplace keeps the first
    // row of a repeated name or id, so duplicates are invisible here and have to be looked for in
    // the rows themselves.
    std::map<std::string, const ClassRow*> byName;
    std::map<unsigned, const ClassRow*> byId;
    // A class that declares no members of its own has no entry at all; the test of the xsi:type
    // kinds relies on that.
    std::map<std::string, std::vector<const MemberRow*>> own;   // members per class, in order
    std::set<std::string> enums;

    Model() {
        for (const ClassRow& c : classRows()) {
            byName.emplace(c.name, &c);
            byId.emplace(c.id, &c);
        }
        // Markers are left out because their name is the class name, which would otherwise pass
        // for a member.
        for (const MemberRow& m : memberRows())
            if (m.kind != "BEGIN" && m.kind != "END") own[m.owner].push_back(&m);
        for (const EnumRow& e : enumRows()) enums.insert(e.enumName);
    }
    const ClassRow* cls(const std::string& n) const {
        auto it = byName.find(n);
        return it == byName.end() ? nullptr : it->second;
    }
    // Outermost first; empty when the chain is broken or cyclic.
    std::vector<const ClassRow*> chain(const ClassRow* c) const {
        std::vector<const ClassRow*> out;
        while (c) {
            // The cycle guard: a sound chain cannot hold more classes than exist. With 3 classes
            // of which two name each other as base, the walk stops once 4 entries are collected.
            if (out.size() > byName.size()) return {};
            // The walk goes from the class up to its root, so inserting at the front leaves the
            // outermost base first. members() depends on this to list inherited members before own
            // ones.
            out.insert(out.begin(), c);
            if (c->base == "Object") return out;
            c = cls(c->base);
        }
        // Reached when cls finds no such base, or when c was null to begin with. The partial chain
        // is thrown away, so for isA a class with a broken chain is nothing, not even itself, and
        // it has no members.
        return {};
    }
    // Walks up from id and looks for base on the way. The chain includes the class itself, so
    // isA(7, 7) holds; an unknown id gives false.
    bool isA(unsigned id, unsigned base) const {
        auto it = byId.find(id);
        if (it == byId.end()) return false;
        for (const ClassRow* c : chain(it->second))
            if (c->id == base) return true;
        return false;
    }
    std::vector<const MemberRow*> members(const ClassRow* c) const {
        std::vector<const MemberRow*> out;
        for (const ClassRow* k : chain(c)) {
            auto it = own.find(k->name);
            if (it != own.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
        return out;
    }
    // Finds the classes at or below root by looking for root in the chain of each class, so root
    // itself is included and the result is in table order. A null root gives an empty list,
    // because no chain contains null.
    std::vector<const ClassRow*> subtree(const ClassRow* root) const {
        std::vector<const ClassRow*> out;
        for (const ClassRow& c : classRows()) {
            auto ch = chain(&c);
            if (std::find(ch.begin(), ch.end(), root) != ch.end()) out.push_back(&c);
        }
        return out;
    }
    const ClassRow* byElement(const std::string& element) const {
        for (const ClassRow& c : classRows())
            if (c.element == element && c.xsi.empty()) return &c;
        return nullptr;
    }
};

const Model& model() {
    static const Model m;
    return m;
}

bool isIdentifier(const std::string& s) {
    // The casts matter: passing a negative char, as can occur in non-ASCII text, to isalpha or
    // isalnum is undefined.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// Must name each kind that the scalar macros and ODB_ENUM write into the table. A kind left out
// here would be handled as an object or link member by the test of the XML names.
bool isScalar(const std::string& kind) {
    return kind == "TEXT" || kind == "INT" || kind == "UINT" || kind == "INT64" || kind == "DOUBLE" ||
           kind == "BOOL" || kind == "ENUM";
}

TEST(ModelTable, ClassesHaveUniqueIdsAndNamesAndAcyclicSingleBaseChains) {
    const Model& m = model();
    // Counted over the rows, because Model has already dropped repeated ids and names.
    std::map<unsigned, int> ids;
    std::map<std::string, int> names;
    for (const ClassRow& c : classRows()) {
        ++ids[c.id];
        ++names[c.name];
        EXPECT_GT(c.id, 0u) << c.name;
        EXPECT_LE(c.id, 0xFFFFu) << c.name << ": class ids are 16 bit";
        EXPECT_TRUE(isIdentifier(c.name)) << c.name;
        EXPECT_NE(c.name, "Object") << "Object is the root of the tree, not a class of the table";
        EXPECT_TRUE(c.base == "Object" || m.cls(c.base)) << c.name << ": base " << c.base << " is no class";
        EXPECT_FALSE(m.chain(&c).empty()) << c.name << ": the base chain is cyclic or broken";
    }
    for (auto& [id, n] : ids) EXPECT_EQ(n, 1) << "class id " << id << " is used " << n << " times";
    for (auto& [name, n] : names) EXPECT_EQ(n, 1) << "class name " << name << " is used " << n << " times";
}

TEST(ModelTable, EveryClassHasOneMemberBlockAfterItsBase) {
    const Model& m = model();
    std::map<std::string, int> position;
    // Name of the block being read, empty between blocks. Member rows are compared with it, so a
    // member placed in another class's block, a nested block and a wrong END each show up.
    std::string open;
    int n = 0;
    for (const MemberRow& r : memberRows()) {
        if (r.kind == "BEGIN") {
            EXPECT_TRUE(open.empty()) << "block " << r.name << " opens inside block " << open;
            EXPECT_TRUE(m.cls(r.name)) << "ODB_MEMBERS_BEGIN(" << r.name << ") names no class";
            EXPECT_FALSE(position.count(r.name)) << "second block of " << r.name;
            // Numbers the blocks in table order from 0; the loop over the classes below compares
            // these numbers to see that a base's block comes before that of its derived class.
            position[r.name] = n++;
            open = r.name;
        } else if (r.kind == "END") {
            EXPECT_EQ(r.name, open) << "ODB_MEMBERS_END(" << r.name << ") closes block " << open;
            open.clear();
        } else {
            EXPECT_EQ(r.owner, open) << "member " << r.owner << "::" << r.name << " stands in block " << open;
        }
    }
    EXPECT_TRUE(open.empty()) << "block " << open << " is not closed";
    for (const ClassRow& c : classRows()) {
        // ASSERT ends the test at the first class without a block. It also guarantees that
        // position[c.name] below reads a real entry instead of inserting a 0.
        ASSERT_TRUE(position.count(c.name)) << c.name << " has no ODB_MEMBERS block";
        if (c.base != "Object" && position.count(c.base))
            EXPECT_LT(position[c.base], position[c.name]) << "the block of " << c.name << " comes before that of its base " << c.base;
    }
}

TEST(ModelTable, MembersAreValidUniqueIdentifiersWithKnownTypes) {
    const Model& m = model();
    // Operations every object already has: a member of the same name would hide them.
    const std::set<std::string> reserved = {
        "Id", "ClassId", "ClassMeta", "Parent", "Database", "Path", "ListCount", "ListClass", "Child",
        "ChildCount", "OwnerMember", "IndexInOwner", "RefCount"};
    for (const ClassRow& c : classRows()) {
        std::map<std::string, int> seen;
        // Counts over the whole base chain, so a member that repeats a name of a base class is
        // caught as well as one repeated in its own block.
        for (const MemberRow* r : m.members(&c)) ++seen[r->name];
        for (auto& [name, n] : seen) EXPECT_EQ(n, 1) << c.name << ": member " << name << " is declared " << n << " times in its chain";
    }
    for (const MemberRow& r : memberRows()) {
        if (r.kind == "BEGIN" || r.kind == "END") continue;
        std::string where = r.owner + "::" + r.name;
        EXPECT_TRUE(isIdentifier(r.name)) << where;
        EXPECT_FALSE(reserved.count(r.name)) << where << " hides an operation of every object";
        // a layer element answers its inheritance state
        if (const ClassRow* owner = m.cls(r.owner); owner && m.isA(owner->id, 4))
            EXPECT_NE(r.name, "State") << where;
        if (isScalar(r.kind)) {
            // The form says where the scalar lives. Attr and Elem can carry an XML name; Content
            // and Markup must leave it empty, and Markup is for TEXT alone.
            EXPECT_TRUE(r.form == "Attr" || r.form == "Elem" || r.form == "Content" || r.form == "Markup") << where << ": form " << r.form;
            if (r.form == "Elem") EXPECT_FALSE(r.xml.empty()) << where << ": an element member needs its element";
            if (r.form == "Content" || r.form == "Markup") EXPECT_TRUE(r.xml.empty()) << where;
            if (r.form == "Markup") EXPECT_EQ(r.kind, "TEXT") << where;
        }
        if (r.kind == "ENUM") EXPECT_TRUE(m.enums.count(r.enumName)) << where << ": no enumeration " << r.enumName;
        // The object clipboard's entries live in its private database only: the entry has no
        // element, and its copy may be of any class.
        if (r.owner == "KelmotDb" && r.name == "ClipboardEntries") {
            EXPECT_EQ(r.kind, "LIST");
            EXPECT_TRUE(r.xml.empty() && r.wrapper.empty()) << where << " is never read or written as ODX";
            continue;
        }
        // Object is not a class of the table, so the lookup below would fail for it. The one
        // member allowed to use it is checked here and skips the general rules.
        if (r.itemClass == "Object") {
            EXPECT_EQ(where, "ClipboardEntry::Object") << ": only the clipboard entry's copy is of any class";
            EXPECT_EQ(r.kind, "CHILD");
            EXPECT_TRUE(r.xml.empty()) << where;
            continue;
        }
        if (r.kind == "CHILD" || r.kind == "LIST") {
            const ClassRow* item = m.cls(r.itemClass);
            ASSERT_TRUE(item) << where << ": item class " << r.itemClass << " is no class";
            if (!r.xml.empty()) {
                bool found = false;
                // The element may belong to any class at or below the item class, since a member
                // declared for a base can hold objects of derived classes.
                for (const ClassRow* k : m.subtree(item)) found = found || k->element == r.xml;
                EXPECT_TRUE(found) << where << ": no class of the subtree of " << r.itemClass << " is element " << r.xml;
            } else {
                bool concrete = false;
                for (const ClassRow* k : m.subtree(item)) concrete = concrete || !k->element.empty();
                EXPECT_TRUE(concrete) << where << ": the subtree of " << r.itemClass << " has no element";
            }
        }
        if (r.kind == "REF" || r.kind == "REFLIST") EXPECT_TRUE(m.cls(r.targetClass)) << where << ": target class " << r.targetClass << " is no class";
        // a REF without element names is a link of the database alone; a list of them ODX has not
        if (r.kind == "REFLIST") EXPECT_FALSE(r.xml.empty() && r.snref.empty() && r.snpathref.empty()) << where << " allows no reference kind";
    }
}

// What an element of the class may contain must name one member only, so that reader and writer
// agree: attributes, child elements and the items inside each wrapper.
TEST(ModelTable, XmlNamesOfAClassAreUnambiguous) {
    const Model& m = model();
    for (const ClassRow& c : classRows()) {
        std::set<std::string> ownElements;   // the class's own element and those of its subtree
        for (const ClassRow* k : m.subtree(&c)) ownElements.insert(k->element);
        // Attributes and child elements are kept apart because XML does so: an attribute and an
        // element of the same name do not clash. direct also takes the wrapper names.
        std::map<std::string, std::string> attrs, direct;
        // Keyed by wrapper, then by item element, so the same element may occur in two wrappers,
        // or both inside and outside one, without a conflict.
        std::map<std::string, std::map<std::string, std::string>> inWrapper;
        int content = 0;
        // Records the first member to claim a name and complains if another one follows. Empty
        // names are ignored, as a reference need not offer all three of its forms, and a member
        // may claim its own name again.
        auto claim = [&](std::map<std::string, std::string>& names, const std::string& n, const MemberRow* r) {
            if (n.empty()) return;
            auto [it, fresh] = names.emplace(n, r->name);
            EXPECT_TRUE(fresh || it->second == r->name) << c.name << ": <" << n << "> is claimed by " << it->second << " and " << r->name;
        };
        for (const MemberRow* r : m.members(&c)) {
            if (isScalar(r->kind)) {
                if (r->form == "Attr") claim(attrs, r->xml, r);
                else if (r->form == "Elem") claim(direct, r->xml, r);
                else ++content;
                continue;
            }
            std::vector<std::string> names;
            if (r->kind == "REF" || r->kind == "REFLIST") {
                // A class can itself be the link element, in which case none of the three names is
                // expected among its children; the whole member is passed over, snref and
                // snpathref included.
                if (r->kind == "REF" && ownElements.count(r->xml)) continue;   // the element itself is the link
                names = {r->xml, r->snref, r->snpathref};
            } else if (!r->xml.empty()) {
                names = {r->xml};
            } else {
                // A member without a fixed name may hold any element of the item's subtree, so it
                // claims them all. The find drops repeats, which arise because xsi:type kinds
                // share the element of their base. An item class of Object gives an empty subtree
                // and so no names.
                for (const ClassRow* k : m.subtree(m.cls(r->itemClass)))
                    if (!k->element.empty() && std::find(names.begin(), names.end(), k->element) == names.end())
                        names.push_back(k->element);
            }
            if (!r->wrapper.empty()) {
                // several lists may share a wrapper; nothing else may use its name
                auto [it, fresh] = direct.emplace(r->wrapper, "(wrapper)");
                // The marker contains brackets, so it cannot equal a valid member name. Two lists
                // in one wrapper both find the marker and pass. If a member took the name first,
                // emplace keeps that entry and this check fails; a member coming later fails in
                // claim.
                EXPECT_EQ(it->second, "(wrapper)") << c.name << ": <" << r->wrapper << "> is a wrapper and member " << it->second;
                for (const std::string& n : names) claim(inWrapper[r->wrapper], n, r);
            } else {
                for (const std::string& n : names) claim(direct, n, r);
            }
        }
        // Content and Markup count together, as both would take what stands between the element's
        // tags.
        EXPECT_LE(content, 1) << c.name << " has more than one content member";
    }
}

TEST(ModelTable, EnumerationsHaveUniqueIdentifiersValuesAndTexts) {
    std::map<std::string, std::set<std::string>> idents, texts;
    std::map<std::string, std::set<int>> values;
    std::map<std::string, int> begun;
    for (const EnumRow& e : enumRows()) {
        // An empty ident marks the BEGIN row, whose -1 must not reach the value check below.
        if (e.ident.empty()) {
            EXPECT_EQ(++begun[e.enumName], 1) << "enumeration " << e.enumName << " is declared twice";
            EXPECT_TRUE(isIdentifier(e.enumName)) << e.enumName;
            continue;
        }
        EXPECT_TRUE(isIdentifier(e.ident)) << e.enumName << "::" << e.ident;
        EXPECT_GE(e.value, 0) << e.enumName << "::" << e.ident << ": -1 stands for an absent value";
        EXPECT_FALSE(e.text.empty()) << e.enumName << "::" << e.ident;
        EXPECT_TRUE(idents[e.enumName].insert(e.ident).second) << e.enumName << "::" << e.ident << " twice";
        EXPECT_TRUE(values[e.enumName].insert(e.value).second) << e.enumName << " value " << e.value << " twice";
        EXPECT_TRUE(texts[e.enumName].insert(e.text).second) << e.enumName << " text " << e.text << " twice";
    }
    // The lookup creates an empty set for an enumeration that had no value rows, which is just the
    // case reported here.
    for (auto& [name, n] : begun) EXPECT_FALSE(idents[name].empty()) << "enumeration " << name << " has no values";
}

// The classes the program dispatches on, by id and name.
TEST(ModelTable, DispatchedIdsHaveTheirClasses) {
    const std::vector<std::pair<unsigned, const char*>> named = {
        {1, "DiagLayer"}, {2, "KelmotDb"}, {3, "NamedObject"}, {4, "LayerElement"}, {6, "Request"},
        {7, "Response"}, {8, "FunctClass"}, {9, "DiagComm"}, {10, "EcuVariantPattern"},
        {11, "MatchingParameter"}, {12, "ComparamSpec"}, {14, "DiagService"}, {15, "SingleEcuJob"},
        {16, "Param"}, {18, "Unit"}, {20, "DopBase"}, {21, "DtcDop"}, {22, "BasicStructure"},
        {23, "DiagLayerContainer"}, {24, "DiagCodedType"}, {27, "ScaleConstr"}, {33, "OdxCategory"},
        {34, "VehicleInfoSpec"}, {35, "ComparamRef"}, {36, "VehicleInformation"}, {37, "VehicleConnector"},
        {38, "VehicleConnectorPin"}, {39, "PhysicalVehicleLink"}, {40, "LogicalLink"},
        {41, "PhysicalDimension"}, {42, "UnitGroup"}, {44, "DataObjectProp"}, {45, "Protocol"},
        {46, "EcuSharedData"}, {47, "BaseVariant"}, {48, "FunctionalGroup"}, {49, "EcuVariant"},
        {50, "Flash"}, {52, "DiagDataDictionarySpec"}, {53, "InfoComponent"}, {55, "GlobalNegResponse"},
        {56, "PosResponse"}, {57, "NegResponse"}, {59, "Mux"}, {61, "EnvDataDesc"}, {62, "StaticField"},
        {63, "DynamicEndmarkerField"}, {64, "DynamicLengthField"}, {65, "Field"}, {66, "EndOfPduField"},
        {67, "Structure"}, {68, "CompanyData"}, {69, "V"}, {85, "EnvData"}, {87, "Case"}, {93, "ParentRef"},
        {94, "NotInheritedDiagComm"}, {95, "NotInheritedVariable"}, {100, "Dtc"}, {105, "InputParam"},
        {106, "ProgCode"}, {107, "NegOutputParam"}, {108, "OutputParam"}, {109, "EcuMem"}, {111, "Session"},
        {112, "Datablock"}, {113, "Flashdata"}, {114, "DtcValue"}, {117, "Dtcs"}, {118, "TeamMember"},
        {119, "LongName"}, {120, "CompanyDocInfo"}, {121, "DocRevision"}, {123, "CompanyRevisionInfo"},
        {124, "EcuMemConnector"}, {125, "ProjectInfo"}, {127, "PhysMem"}, {128, "ExpectedIdent"},
        {129, "IdentValue"}, {130, "Checksum"}, {135, "Filter"}, {136, "Segment"}, {139, "TargetAddrOffset"},
        {142, "OwnIdent"}, {143, "EncryptCompressMethod"}, {144, "Dataformat"}, {147, "Datafile"},
        {148, "PhysSegment"}, {151, "FlashClass"}, {152, "SessionDesc"}, {153, "IdentDesc"}, {154, "Sdg"},
        {155, "Sd"}, {157, "CompanySpecificInfo"}, {158, "RelatedDoc"}, {160, "Table"}, {161, "TableRow"},
        {164, "DiagVariable"}, {165, "VariableGroup"}, {166, "CommRelation"}, {167, "MultipleEcuJobSpec"},
        {168, "SwVariable"}, {173, "EcuGroup"}, {174, "MatchingComponent"}, {176, "SupportedDynId"},
        {180, "Security"}, {185, "Description"}, {187, "MultipleEcuJob"}, {196, "Catalog"}, {197, "Ablock"},
        {198, "File"}, {206, "LinkComparamRef"}, {207, "RelatedDiagCommRef"}, {208, "DynIdDefModeInfo"},
        {322, "AdditionalAudience"}, {323, "GroupMember"}, {324, "BaseComparam"}, {325, "ComplexComparam"},
        {327, "BaseValue"}, {328, "ProtStack"}, {329, "SimpleValue"}, {330, "ComplexValue"},
        {331, "ComparamSubset"}, {332, "Comparam"}, {333, "StateChart"}, {334, "SubComponent"},
        {335, "Library"}, {336, "SubComponentPattern"}, {337, "EnvDataConnector"}, {338, "DtcConnector"},
        {339, "TableRowConnector"}, {340, "SubComponentParamConnector"}, {343, "State"},
        {344, "StateTransition"}, {345, "PreConditionStateRef"}, {346, "StateTransitionRef"},
        {348, "MatchingBaseVariantParameter"}, {349, "PosResponseSuppressable"}, {353, "NotInheritedDop"},
        {354, "NotInheritedTable"}, {355, "NotInheritedGlobalNegResponse"}, {357, "NrcCodedValue"},
        {358, "TableDiagCommConnector"}, {362, "EcuConfig"}, {364, "ConfigData"}, {365, "ValidBaseVariant"},
        {366, "ConfigRecord"}, {368, "DiagCommDataConnector"}, {369, "OptionItem"}, {371, "SystemItem"},
        {372, "ItemValue"}, {373, "EcuConfigElement"}, {374, "DataRecord"}, {375, "Data"},
        {376, "ReadDiagCommConnector"}, {377, "WriteDiagCommConnector"}, {378, "WriteParamValue"},
        {379, "ReadParamValue"}, {380, "FunctionDictionary"}, {381, "BaseFunctionNode"},
        {382, "FunctionNode"}, {383, "FunctionNodeGroup"}, {384, "FunctionOutParam"},
        {385, "FunctionInParam"}, {387, "FunctionDiagCommConnector"}, {388, "DiagObjectConnector"},
        {389, "SdgCaption"}, {390, "Modification"}, {392, "ComponentConnector"},
        // named from their ODX element
        {52, "DiagDataDictionarySpec"}, {363, "ConfigDataDictionarySpec"},
    };
    const Model& m = model();
    for (auto& [id, name] : named) {
        auto it = m.byId.find(id);
        ASSERT_NE(it, m.byId.end()) << "no class has id " << id << " (" << name << ")";
        EXPECT_EQ(it->second->name, name) << "class id " << id;
        // The same id is asked of the engine's own class data, which must agree with the table: id
        // 1 has the full name OmxDiagLayer.
        const orvadb::ClassMeta* meta = orvadb::classMeta(static_cast<DbObjectClass>(id));
        ASSERT_TRUE(meta) << id;
        EXPECT_EQ(meta->fullName, std::string("Omx") + name);
    }
    // Used by number only; each still needs a class.
    for (unsigned id : {5u, 17u, 19u, 25u, 26u, 28u, 29u, 30u, 51u, 58u, 60u, 71u, 72u, 73u, 74u, 75u, 76u,
                        77u, 78u, 79u, 80u, 81u, 86u, 88u, 92u, 96u, 110u, 116u, 126u, 134u, 162u, 175u,
                        177u, 179u, 188u, 191u, 199u, 203u, 204u, 315u, 316u, 347u, 350u, 351u, 352u,
                        356u})
        EXPECT_TRUE(m.byId.count(id)) << "no class has id " << id;
}

// Every is-a the program's casts rely on follows from the base chains; so do the exclusions.
TEST(ModelTable, IsARelation) {
    struct Case {
        unsigned base;
        std::vector<unsigned> derived;
        bool expected;
    };
    // Rows combine into chains, as each class has a single base. 45 is below both 1 and 203, but 1
    // is not below 203, so 203 must lie between them. Likewise 67 has 20, 58 and 22 above it, in
    // that order from the outside.
    const std::vector<Case> cases = {
        {1, {45, 46, 47, 48, 49}, true},
        {7, {55, 56, 57}, true},
        {9, {14, 15}, true},
        {20, {21, 22, 44, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 85}, true},
        {22, {67, 85}, true},
        {58, {22, 59, 61, 62, 63, 64, 65, 66, 67, 85}, true},
        {65, {62, 63, 64, 66}, true},
        {324, {325, 332}, true},
        {381, {382, 383}, true},
        {33, {12, 23, 34, 50, 167, 331, 362, 380}, true},
        {188, {154, 155}, true},
        {203, {45, 47, 48, 49}, true},
        {16, {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 204, 356}, true},
        {327, {329, 330}, true},
        {26, {413, 414}, true},
        {25, {415}, true},
        {199, {198}, true},
        // inheritable layer content
        {4, {6, 7, 9, 14, 15, 20, 21, 22, 44, 55, 56, 57, 58, 59, 61, 62, 63, 64, 66, 67, 85, 160, 164}, true},
        // elements with a SHORT-NAME (a sample across the categories; all are checked below)
        {3, {1, 6, 8, 14, 16, 18, 36, 37, 38, 39, 40, 41, 42, 45, 53, 68, 87, 88, 100, 105, 107, 108, 109,
             111, 112, 113, 118, 124, 126, 127, 128, 130, 136, 142, 148, 151, 152, 160, 161, 164, 165, 168,
             173, 187, 196, 197, 322, 325, 328, 332, 333, 334, 335, 337, 338, 339, 340, 343, 344, 364, 366,
             369, 371, 374, 382, 383, 384, 385, 388, 389},
         true},
        // what must not hold
        {3, {2, 5, 93, 94, 119, 154, 155, 185, 35, 29, 27}, false},
        {4, {1, 3, 16, 100, 161, 45}, false},
        {203, {46, 1}, false},
        {20, {45, 16, 160}, false},
        {22, {59, 61, 62}, false},
        {9, {56, 187}, false},
        {1, {23, 33}, false},
        {33, {1, 45}, false},
        {7, {6}, false},
    };
    const Model& m = model();
    for (const Case& c : cases)
        for (unsigned d : c.derived) {
            // The first check follows the base names of the table, the second asks the engine. If
            // the second alone fails, the table meets the expectation and the engine's relation
            // departs from it.
            EXPECT_EQ(m.isA(d, c.base), c.expected) << d << " is-a " << c.base;
            EXPECT_EQ(orvadb::isA(static_cast<DbObjectClass>(d), static_cast<DbObjectClass>(c.base)), c.expected)
                << "engine: " << d << " is-a " << c.base;
        }
    // A class is itself.
    for (const ClassRow& c : classRows()) EXPECT_TRUE(m.isA(c.id, c.id)) << c.name;
}

TEST(ModelTable, ShortNameAndOdxIdLiveOnTheirBases) {
    const Model& m = model();
    const ClassRow* named = m.byId.at(3);
    // Counted to be sure that each is declared exactly once; the owner checks inside the loop
    // would pass if there were no such member at all.
    int shortNames = 0, ids = 0;
    for (const MemberRow& r : memberRows()) {
        if (r.kind == "TEXT" && r.form == "Elem" && r.xml == "SHORT-NAME") {
            ++shortNames;
            EXPECT_EQ(r.owner, named->name) << "SHORT-NAME must be NamedObject's, so that every named element is-a 3";
        }
        if (r.kind == "TEXT" && r.form == "Attr" && r.xml == "ID") {
            ++ids;
            EXPECT_EQ(r.owner, "IdentifiedObject");
        }
    }
    EXPECT_EQ(shortNames, 1);
    EXPECT_EQ(ids, 1);
    EXPECT_TRUE(m.isA(m.cls("IdentifiedObject")->id, 3));
}

// An xsi:type kind is a derived class of the class of its element; the kind enumerations list
// exactly the kinds below their base.
TEST(ModelTable, XsiTypeKindsAndTheirEnumerations) {
    const Model& m = model();
    for (const ClassRow& c : classRows()) {
        if (c.xsi.empty()) continue;
        bool found = false;
        for (const ClassRow* k : m.chain(&c)) found = found || (k != &c && k->element == c.element && k->xsi.empty());
        EXPECT_TRUE(found) << c.name << ": no base of it is the plain " << c.element;
    }
    struct Kind {
        std::string cls, member, enumName;
    };
    const std::vector<Kind> kinds = {
#define ODB_KIND(Name, Member, EnumName) {#Name, #Member, #EnumName},
#include "platform/orvadb/model/kinds.def"
#undef ODB_KIND
    };
    std::set<std::string> withKinds;
    for (const Kind& k : kinds) {
        const ClassRow* base = m.cls(k.cls);
        ASSERT_TRUE(base) << "kinds of " << k.cls << ": no such class";
        EXPECT_TRUE(base->xsi.empty() && !base->element.empty()) << k.cls << " is no plain element";
        EXPECT_TRUE(m.enums.count(k.enumName)) << k.cls << ": no enumeration " << k.enumName;
        EXPECT_TRUE(withKinds.insert(k.cls).second) << "second kind enumeration of " << k.cls;
        EXPECT_TRUE(isIdentifier(k.member)) << k.member;
        // What the classes offer and what the enumeration offers, collected separately. The
        // comparison at the end fails in both directions: for a kind without a text and for a text
        // without a kind.
        std::set<std::string> xsis, texts;
        for (const ClassRow* c : m.subtree(base)) {
            // The kind goes by the name k.member on the base class, so neither the base nor a
            // class below it may declare an ordinary member of that name.
            for (const MemberRow* r : m.members(c))
                EXPECT_NE(r->name, k.member) << c->name << ": member " << r->name << " is also the kind of " << k.cls;
            if (c->xsi.empty()) continue;
            xsis.insert(c->xsi);
            EXPECT_EQ(c->element, base->element) << c->name;
            // own has an entry only for classes with members, so an empty member block is fine and
            // a block with content is not.
            EXPECT_FALSE(m.own.count(c->name)) << c->name << ": a kind adds no members; they stand on " << k.cls;
        }
        for (const EnumRow& e : enumRows())
            if (e.enumName == k.enumName && !e.ident.empty()) texts.insert(e.text);
        texts.erase(base->element);   // a plain element stands for itself (LOGICAL-LINK)
        EXPECT_EQ(texts, xsis) << k.enumName << " against the kinds of " << k.cls;
    }
    for (const ClassRow& c : classRows())
        if (!c.xsi.empty()) {
            // The opposite check: each class with an xsi:type must have a class from kinds.def in
            // its chain.
            bool listed = false;
            for (const ClassRow* k : m.chain(&c)) listed = listed || withKinds.count(k->name);
            EXPECT_TRUE(listed) << c.name << ": its element's kinds have no enumeration in kinds.def";
        }
    // Parameter kinds: the class ids follow the enumeration.
    std::map<std::string, unsigned> classOfXsi;
    for (const ClassRow* c : m.subtree(m.cls("Param"))) classOfXsi[c->xsi] = c->id;
    for (const EnumRow& e : enumRows()) {
        if (e.enumName != "ParamType" || e.ident.empty()) continue;
        // Values 0 to 10 map to the ids 71 to 81 in a row, 11 to 204 and anything higher to 356.
        // Value 3, for example, expects 71 + 3 = 74.
        unsigned expected = e.value <= 10 ? 71u + static_cast<unsigned>(e.value) : (e.value == 11 ? 204u : 356u);
        // A text without a class yields 0 from the map, which is no valid class id, so the check
        // fails instead of passing unnoticed.
        EXPECT_EQ(classOfXsi[e.text], expected) << e.text;
    }
}

}  // namespace
