// Enumeration values: the numbers the program decides by, the table functions, the typed getters
// and setters, and files written with the numbering that came before.
#include "support.h"
#include "tests/support/testdata.h"

#include "platform/orvadb/odx/odx_import.h"

#include <sqlite3.h>

#include <map>
#include <set>

using namespace odbtest;

namespace {

std::filesystem::path dataDir() { return kelmot::test::sourceDir() / "tests/platform/orvadb/data"; }

// Serves both as the callback of ImportSettings and as the one handed to importODXToDatabase; it
// ignores its arguments and returns 0 on each call.
long quiet(const char16_t*, long, long) { return 0; }

// The fixture documents hold every member of every value enumeration at least once.
void importFixture(ODB* db) {
    // All four documents go into one import call. The function returns void because ASSERT_TRUE
    // leaves it with a plain return; a failed import therefore ends this helper, not the test that
    // called it.
    std::vector<MString> files;
    for (const char* ext : {"odx-cs", "odx-d", "odx-f", "odx-v"})
        files.push_back(u16((dataDir() / (std::string("enum_values.") + ext)).string()));
    ImportSettings settings(quiet);
    settings.setImportProperties(true, true, true, true, true, true, true, true);
    ASSERT_TRUE(importODXToDatabase(db, files, nullptr, settings, quiet));
}

// Visits a parent before its children, and the children by list and then by index. enumMembers
// depends on this fixed order, since its callers compare whole strings. The counts are read again
// on each turn, and the recursion goes as deep as the tree.
void walkAll(ODBObject* o, const std::function<void(ODBObject*)>& visit) {
    visit(o);
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i) walkAll(o->getChild(l, i), visit);
}

// The child of class cls of the DATA-OBJECT-PROP named dop.
ODBObject* partOfDop(ODB* db, const char16_t* dop, DbObjectClass cls) {
    // The walk does not stop at a match, so if several parts fit, the last one in tree order is
    // returned. With no match the result is null plus a non-fatal failure, which is why callers
    // assert on the pointer before they use it.
    ODBObject* found = nullptr;
    walkAll(db->getRoot().get(), [&](ODBObject* o) {
        if (o->isA(cls) && o->getParent() && o->getParent()->getClassId() == kDataObjectProp &&
            o->getParent()->getShortName() == dop)
            found = o;
    });
    EXPECT_TRUE(found) << "no part " << cls << " of " << u8(dop);
    return found;
}

// "path member=text" for every enumeration member present, in tree order.
std::string enumMembers(ODBObject* root) {
    // Records texts and not numbers, so a database read from an older numbering can be compared
    // with a fresh import. Members without a value leave no line; a member that got lost therefore
    // shows up as a difference.
    std::string out;
    walkAll(root, [&](ODBObject* o) {
        for (const MemberMeta* m : o->getClassMeta()->members)
            if (m->kind == MemberKind::Enum && hasValue(o, m))
                out += u8(o->getPath()) + " " + m->name + "=" + getTextUtf8(o, m) + "\n";
    });
    return out;
}

// The typed getter of every enumeration member of the model, by declaring class and member.
struct TypedGetter {
    const char* cls;
    const char* member;
    int32_t (*get)(ODBObject*);
};
// Only ODB_ENUM expands to a row, the other member macros to nothing. An entry
// ODB_ENUM(CompuMethod, Category, ...) would become {"CompuMethod", "Category", a lambda calling
// OmxCompuMethodPtr(o)->getCategory()}. The lambdas capture nothing, so they convert to the plain
// function pointer in TypedGetter.
const TypedGetter kTypedGetters[] = {
#define ODB_MEMBERS_BEGIN(N)
#define ODB_MEMBERS_END(N)
#define ODB_TEXT(...)
#define ODB_INT(...)
#define ODB_UINT(...)
#define ODB_INT64(...)
#define ODB_DOUBLE(...)
#define ODB_BOOL(...)
#define ODB_REF(...)
#define ODB_REFLIST(...)
#define ODB_CHILD(...)
#define ODB_LIST(...)
#define ODB_ENUM(N, M, E, F, X, O) {#N, #M, [](ODBObject* o) { return static_cast<int32_t>(Omx##N##Ptr(o)->get##M()); }},
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
};

// Looks the getter up by the class that declares the member, not by the class of o, so an
// inherited member is found under its base class. The string_view makes == compare characters and
// not addresses. Without a row the test is marked failed and -2 is returned, which then also
// spoils the set of values the caller collects.
int32_t typedValue(ODBObject* o, const MemberMeta* m) {
    for (const TypedGetter& g : kTypedGetters)
        if (m->owner->name == std::string_view(g.cls) && m->name == std::string_view(g.member)) return g.get(o);
    ADD_FAILURE() << "no typed getter for " << m->owner->name << "." << m->name;
    return -2;
}

// The element kinds: the class whose XSI-TYPE (or, for the plain element, ELEMENT) is the text.
const std::map<std::string, std::string> kKindOf = {
#define ODB_KIND(Name, Member, EnumName) {#EnumName, #Name},
#include "platform/orvadb/model/kinds.def"
#undef ODB_KIND
};

// byValue takes a plain int32_t so that rows of different enumeration types fit into one array;
// the cast back to the real type happens inside each row's lambda.
struct Numbered {
    const char* enumeration;
    int32_t value;
    const char* text;
    MString (*byValue)(int32_t);
};
// ROW(DataType, 1, "A_INT32") becomes {"DataType", 1, "A_INT32", ...} with a lambda that casts to
// eOmxDataType, and that type picks the overload of getEnumStringByValue.
#define ROW(E, V, T) {#E, V, T, [](int32_t v) { return getEnumStringByValue(static_cast<eOmx##E>(v)); }}

// Every value the program names by number.
const Numbered kNumbered[] = {
    ROW(DataType, 1, "A_INT32"), ROW(DataType, 2, "A_UINT32"), ROW(DataType, 3, "A_FLOAT32"),
    ROW(DataType, 4, "A_FLOAT64"), ROW(DataType, 5, "A_ASCIISTRING"), ROW(DataType, 6, "A_UNICODE2STRING"),
    ROW(DataType, 7, "A_BYTEFIELD"), ROW(DataType, 8, "A_UTF8STRING"),
    ROW(PhysicalDataType, 1, "A_INT32"), ROW(PhysicalDataType, 2, "A_UINT32"), ROW(PhysicalDataType, 3, "A_FLOAT32"),
    ROW(PhysicalDataType, 4, "A_FLOAT64"), ROW(PhysicalDataType, 6, "A_UNICODE2STRING"),
    ROW(PhysicalDataType, 7, "A_BYTEFIELD"),
    ROW(CompuCategory, 1, "IDENTICAL"), ROW(CompuCategory, 2, "LINEAR"), ROW(CompuCategory, 3, "SCALE-LINEAR"),
    ROW(CompuCategory, 4, "TEXTTABLE"), ROW(CompuCategory, 5, "COMPUCODE"), ROW(CompuCategory, 6, "TAB-INTP"),
    ROW(CompuCategory, 7, "RAT-FUNC"), ROW(CompuCategory, 8, "SCALE-RAT-FUNC"),
    ROW(DiagClassType, 3, "VARIANTIDENTIFICATION"), ROW(DiagClassType, 4, "READ-DYN-DEFMESSAGE"),
    ROW(DiagClassType, 5, "DYN-DEF-MESSAGE"), ROW(DiagClassType, 6, "CLEAR-DYN-DEF-MESSAGE"),
    ROW(IntervalType, 1, "OPEN"), ROW(IntervalType, 2, "CLOSED"), ROW(IntervalType, 3, "INFINITE"),
    ROW(ValidType, 1, "VALID"), ROW(ValidType, 3, "NOT-DEFINED"),
    ROW(DataformatSelection, 1, "INTEL-HEX"), ROW(DataformatSelection, 2, "MOTOROLA-S"),
    ROW(DataformatSelection, 3, "BINARY"),
    ROW(UpdStatus, 1, "UNCHANGED"),
    ROW(ParamType, 1, "CODED-CONST"), ROW(ParamType, 2, "VALUE"), ROW(ParamType, 3, "RESERVED"),
    ROW(ParamType, 4, "PHYS-CONST"), ROW(ParamType, 5, "MATCHING-REQUEST-PARAM"), ROW(ParamType, 6, "SYSTEM"),
    ROW(ParamType, 7, "TABLE-STRUCT"), ROW(ParamType, 8, "TABLE-KEY"), ROW(ParamType, 9, "LENGTH-KEY"),
    ROW(ParamType, 10, "TABLE-ENTRY"), ROW(ParamType, 11, "DYNAMIC"), ROW(ParamType, 12, "NRC-CONST"),
    ROW(DiagCodedTypeType, 1, "STANDARD-LENGTH-TYPE"), ROW(DiagCodedTypeType, 2, "MIN-MAX-LENGTH-TYPE"),
    ROW(DiagCodedTypeType, 3, "LEADING-LENGTH-INFO-TYPE"), ROW(DiagCodedTypeType, 4, "PARAM-LENGTH-INFO-TYPE"),
    ROW(InfoComponentType, 4, "ECU-PROXY"),
    ROW(ParentRefType, 1, "PROTOCOL-REF"), ROW(ParentRefType, 2, "FUNCTIONAL-GROUP-REF"),
    ROW(ParentRefType, 3, "ECU-SHARED-DATA-REF"), ROW(ParentRefType, 4, "BASE-VARIANT-REF"),
    ROW(TargetAddrOffsetType, 1, "POS-OFFSET"), ROW(TargetAddrOffsetType, 2, "NEG-OFFSET"),
    ROW(FlashdataType, 1, "INTERN-FLASHDATA"), ROW(FlashdataType, 2, "EXTERN-FLASHDATA"),
    ROW(FilterType, 1, "ADDRDEF-FILTER"), ROW(FilterType, 2, "SIZEDEF-FILTER"),
    ROW(PhysSegmentType, 1, "ADDRDEF-PHYS-SEGMENT"), ROW(PhysSegmentType, 2, "SIZEDEF-PHYS-SEGMENT"),
};
#undef ROW

// Works in two passes: the walk first collects which numbers go with each text, then the literal
// rows of kNumbered and the model's own tables are checked against that collection.
TEST(EnumValues, TheNumbersTheProgramNamesGiveTheirTextsAndAreReadSoFromOdx) {
    // what the fixture holds: (enumeration, text) -> the values its elements report
    std::map<std::pair<std::string, std::string>, std::set<int32_t>> read;
    ODB* db = createKelmotDb(nullptr);
    importFixture(db);
    walkAll(db->getRoot().get(), [&](ODBObject* o) {
        const ClassMeta* c = o->getClassMeta();
        for (const MemberMeta* m : c->members)
            if (m->kind == MemberKind::Enum && hasValue(o, m))
                read[{m->enumeration->name, getTextUtf8(o, m)}].insert(typedValue(o, m));
        for (const auto& [enumName, plain] : kKindOf) {
            const ClassMeta* base = classByName(plain);
            if (!base || !c->isA(base)) continue;
            // An element kind is expressed by the object's class and not by a member: the plain
            // class is known by its element name, a derived one by its xsi:type. A class whose
            // text is no value of the enumeration gives null and is skipped.
            const EnumValueMeta* v = enumByName(enumName)->byText(c == base ? c->element : c->xsiType);
            if (v) read[{enumName, v->text}].insert(v->value);
        }
    });
    for (const Numbered& n : kNumbered) {
        SCOPED_TRACE(std::string(n.enumeration) + " " + std::to_string(n.value));
        // Stands before the UpdStatus skip, so that row still has its number checked against its
        // text.
        EXPECT_EQ(u8(n.byValue(n.value)), n.text);
        if (std::string_view(n.enumeration) == "UpdStatus") continue;   // only PDX catalogs carry it
        auto it = read.find({n.enumeration, n.text});
        ASSERT_NE(it, read.end()) << "the fixture has no " << n.text;
        // Comparing whole sets also catches mixed readings: for TEXTTABLE only {4} passes, while
        // {3} or {3, 4} fails.
        EXPECT_EQ(it->second, std::set<int32_t>{n.value});
    }
    // every member of every value enumeration is in the fixture, and the typed getter gives its value
    for (const MemberMeta* m : allMembers())
        if (m->kind == MemberKind::Enum && m->enumeration)
            for (const EnumValueMeta& v : m->enumeration->values) {
                if (std::string_view(m->enumeration->name) == "UpdStatus") continue;
                auto it = read.find({m->enumeration->name, v.text});
                ASSERT_NE(it, read.end()) << m->enumeration->name << " " << v.text << " missing from the fixture";
                // The expected number comes from the model's table here and not from a literal, so
                // values without a row in kNumbered are covered too.
                EXPECT_EQ(it->second, std::set<int32_t>{v.value}) << m->enumeration->name << " " << v.text;
            }
    db->release();
}

// E{} only selects the overload for the enumeration. The ASSERT leaves just this helper, so the
// remaining enumerations are still checked.
template <class E>
void expectConsistentTable(const char* name) {
    SCOPED_TRACE(name);
    const EnumMeta* meta = enumByName(name);
    ASSERT_TRUE(meta);
    uint32_t count = getEnumCount(E{}, false);
    EXPECT_EQ(count, meta->values.size());
    std::set<int32_t> values;
    std::set<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) {
        E v = getEnumValueByIndex(E{}, i, false);
        std::string text = u8(getEnumStringByIndex(E{}, i, false));
        EXPECT_FALSE(text.empty()) << "index " << i;
        EXPECT_EQ(u8(getEnumStringByValue(v, false)), text) << "index " << i;
        // 0 has to stay free because setting a member to 0 clears it, and an absent member reads
        // as 0.
        EXPECT_NE(v, 0) << text << ": 0 is no value";
        EXPECT_TRUE(values.insert(v).second) << "value " << v << " twice";
        EXPECT_TRUE(texts.insert(text).second) << text << " twice";
        // Starts at the second entry, since i - 1 would wrap around for the unsigned index 0.
        if (i > 0) EXPECT_GT(v, getEnumValueByIndex(E{}, i - 1, false)) << "index order is value order";
    }
    // count is the first index past the end; it must give an empty string, as must the value 0
    // below.
    EXPECT_TRUE(getEnumStringByIndex(E{}, count, false).empty());
    EXPECT_TRUE(getEnumStringByValue(static_cast<E>(0), false).empty());
}

TEST(EnumValues, IndexAndValueFunctionsAgreeForEveryEnumeration) {
// Each enumeration in enums.def turns into one call, such as
// expectConsistentTable<eOmxCompuCategory>("CompuCategory"), so a newly added one is tested
// without a change here.
#define ODB_ENUM_BEGIN(E) expectConsistentTable<eOmx##E>(#E);
#define ODB_ENUM_VALUE(E, Ident, Value, Text)
#define ODB_ENUM_END(E)
#include "platform/orvadb/model/enums.def"
#undef ODB_ENUM_BEGIN
#undef ODB_ENUM_VALUE
#undef ODB_ENUM_END
}

TEST(EnumValues, ZeroClearsAMember) {
    ODB* db = createKelmotDb(nullptr);
    importFixture(db);
    OmxCompuMethodPtr cm(partOfDop(db, u"DOP3", eOmxClass_CompuMethod));
    ASSERT_TRUE(cm);
    EXPECT_EQ(cm->getCategory(), eOmxCompuCategory_Texttable);
    cm->setCategory(0);
    EXPECT_FALSE(cm->hasCategory());
    EXPECT_EQ(cm->getCategory(), 0) << "an absent member reads as no value";
    // Setting a value after clearing brings the member back; it is read through the generic
    // accessor to show that both ways see the same state.
    cm->setCategory(eOmxCompuCategory_Compucode);
    EXPECT_EQ(u8(getText(cm.get(), cm->getClassMeta()->member("Category"))), "COMPUCODE");
    db->release();
}

TEST(EnumValues, AFileOfTheNumberingBeforeKeepsItsMembersAndIsWrittenInTheNewOne) {
    TempDir tmp;
    std::u16string path = tmp.file("before.qyd");
    // Works on a copy because the first round writes to the file, and the test data must keep its
    // old numbering.
    std::filesystem::copy_file(dataDir() / "enum_values_before_renumbering.qyd", u8(path));
    ODB* fresh = createKelmotDb(nullptr);
    importFixture(fresh);
    std::string expected = enumMembers(fresh->getRoot().get());
    fresh->release();
    // The imported documents carry no UpdStatus, so these lines are added by hand. They must
    // follow the tree order of the stored file: the catalog after everything else, its blocks in
    // this sequence.
    for (const char* catalogUpd : {"UNCHANGED", "ADDED", "DELETED", "REPLACED", "CHANGED"})
        expected += std::string("<Catalog::PDX><Ablock::AB_") + catalogUpd + "> Upd=" + catalogUpd + "\n";

    for (int round = 0; round < 2; ++round) {   // as written before, then as written again now
        SCOPED_TRACE(round ? "rewritten" : "as written before");
        ODB* db = openKelmotDb(path.c_str(), false);
        ASSERT_TRUE(db) << getLastKelmotDbError();
        EXPECT_EQ(enumMembers(db->getRoot().get()), expected);
        OmxCompuMethodPtr cm(partOfDop(db, u"DOP3", eOmxClass_CompuMethod));
        OmxDiagCodedTypePtr coded(partOfDop(db, u"DOP1", eOmxClass_DiagCodedType));
        ASSERT_TRUE(cm && coded);
        // Shows that stored numbers are translated on opening: an untranslated 3 would now mean
        // SCALE-LINEAR, and an untranslated 1 in the base data type below would mean A_INT32.
        EXPECT_EQ(cm->getCategory(), 4) << "TEXTTABLE, stored as 3 before";
        EXPECT_EQ(coded->getBaseDataType(), 2) << "A_UINT32, stored as 1 before";
        // Only the first round writes; the second round and the query below open the same path and
        // see what this left.
        if (round == 0) EXPECT_TRUE(db->write(nullptr));
        db->close(false);
        db->release();
    }
    // Reads the file with SQLite directly, because opening it through the library would translate
    // an old number and hide it.
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(u8(path).c_str(), &s, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(s, "SELECT value FROM enums WHERE enumeration = 'CompuCategory' AND text = 'TEXTTABLE'",
                                 -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 4) << "the file now records the numbering it is written in";
    // The statement has to go first: sqlite3_close refuses with SQLITE_BUSY while a prepared
    // statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(s);
}

}  // namespace
