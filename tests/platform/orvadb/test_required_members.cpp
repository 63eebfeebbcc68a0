// What ODX requires of every class, as the model's table states it and the check reads it: for
// each class an element missing each required member is a finding that names it, an element
// without any member of a required choice one that names them all, and one holding the choice
// none; a new element gets every value the table gives.
#include "support.h"

#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/check/required.h"
#include "platform/orvadb/check/typing.h"

#include <map>
#include <set>

using namespace odbtest;

namespace {

struct Lines : OdbEventCallback {
    std::vector<std::string> all;
    void message(int kind, const MString& text) override {
        if (kind == 2) all.push_back(toUtf8(text));
    }
    // The lines of the rule "missing required" that name members, each cut before the element's
    // path (a file an element names, which no catalog holds here, is the strict reader's test's).
    std::vector<std::string> missing() const {
        std::vector<std::string> out;
        for (const std::string& l : all)
            if (l.rfind("Error  106 (E2): ", 0) == 0 && l.find("Missing required file ") == std::string::npos)
                out.push_back(l.substr(0, l.find(" <")));
        return out;
    }
};

struct Db {
    ODB* db = createKelmotDb(nullptr);
    Lines lines;
    Db() { db->setEventCallback(&lines); }
    ~Db() { db->release(); }
    // The check of o alone, its lines of the rule "missing required".
    std::vector<std::string> missingOf(ODBObject* o) {
        lines.all.clear();
        int state = -1;
        checkObject(o, false, state, 0, 0, false, false);
        return lines.missing();
    }
};

// A class an element of item class k can be: k itself, or its first kind with an element.
const ClassMeta* concreteOf(const ClassMeta* k) {
    if (!k) return nullptr;
    if (*k->element && !needsKind(k)) return k;
    for (const ClassMeta* d : k->derived)
        if (const ClassMeta* c = concreteOf(d)) return c;
    return nullptr;
}

// Gives o's member m what an author would: a text, a number, a link, one element.
void fill(ODBObject* o, const MemberMeta* m) {
    const ClassMeta* c = o->getClassMeta();
    auto link = [&](ODBReference* r) {
        if (*m->xmlName) r->setOdxLink(u"TARGET_ID");
        else if (*m->snrefName) r->setSnRef(u"Target");
        else r->setSnPathRef(u"Outer.Target");
    };
    switch (m->kind) {
    case MemberKind::Text:
        setText(o, m, m == c->shortName ? u"Element_1" : m == c->odxId ? u"ID_1" : u"x");
        break;
    case MemberKind::Int:
    case MemberKind::UInt:
    case MemberKind::Int64: setInt(o, m, 1); break;
    case MemberKind::Double: setDouble(o, m, 1.5); break;
    case MemberKind::Bool: setBool(o, m, true); break;
    case MemberKind::Enum: setEnum(o, m, m->enumeration->values.front().value); break;
    case MemberKind::Ref: link(getReference(o, m).get()); break;
    case MemberKind::RefList: link(insertReference(o, m).get()); break;
    case MemberKind::Child:
    case MemberKind::List: {
        const ClassMeta* k = concreteOf(m->itemClass);
        ASSERT_TRUE(k) << c->name << "." << m->name << ": no element can stand in it";
        ODBObjectPtr made = createObject(o, m, k->id);
        EXPECT_TRUE(made) << c->name << "." << m->name;
        // a whole TEXT says something (F7 names a DTC's empty one)
        if (made && k->isA(classByName("Text"))) setText(made.get(), k->member("Content"), u"x");
        break;
    }
    }
}

// The names a finding may give the member: its attribute or element, the wrapper of its items,
// the forms of a link, the element whose text it is.
std::vector<std::string> namesOf(const MemberMeta* m) {
    std::vector<std::string> n;
    for (const char* s : {m->wrapperName, m->xmlName, m->snrefName, m->snpathrefName})
        if (*s) n.emplace_back(s);
    if (n.empty() && m->itemClass)
        for (const ClassMeta* d : m->itemClass->derived)
            if (*d->element) n.emplace_back(d->element);
    if (n.empty()) n.emplace_back(m->owner->element);
    // a link that is the element itself lacks its ID-REF
    if (m->kind == MemberKind::Ref && std::string(m->xmlName) == m->owner->element) n.emplace_back("ID-REF");
    return n;
}

bool namesAll(const std::string& line, const std::vector<const MemberMeta*>& members) {
    for (const MemberMeta* m : members) {
        bool any = false;
        for (const std::string& n : namesOf(m)) any |= line.find(n) != std::string::npos;
        if (!any) return false;
    }
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// An element of c holding every required member, and the first member of each required choice,
// but those of `without` and the choices named in `withoutChoice`; `other` fills each choice
// with its last member instead.
ODBObjectPtr elementOf(ODB* db, const ClassMeta* c, const MemberMeta* without, const std::string& withoutChoice = {},
                       bool other = false) {
    ODBObjectPtr o = createDetached(db, c->id);
    for (const MemberOccurs& s : occursOf(c))
        if (s.occurs == Occurs::Required && s.member != without) fill(o.get(), s.member);
    for (const RequiredChoice& choice : requiredChoicesOf(c))
        if (choice.group != withoutChoice) fill(o.get(), other ? choice.members.back() : choice.members.front());
    return o;
}

}  // namespace

TEST(RequiredMembers, TheTableNamesTheModel) {
    EXPECT_EQ(joined(occursTableFaults()), "");
    EXPECT_EQ(joined(typingTableFaults()), "");
    // The statements the program relies on by name.
    const struct {
        const char* cls;
        const char* member;
        Occurs occurs;
        const char* neutral;
    } cases[] = {
        {"ParamValue", "DopRef", Occurs::Required, nullptr},
        {"ParamValue", "CodedValue", Occurs::Optional, nullptr},
        {"ParamCodedConst", "CodedValue", Occurs::Required, "0"},
        {"ParamCodedConst", "DiagCodedType", Occurs::Required, "StandardLengthType"},
        {"ParamTableKey", "OdxId", Occurs::Required, nullptr},
        {"ParamValue", "OdxId", Occurs::Optional, nullptr},
        {"StandardLengthType", "BitLength", Occurs::Required, "8"},
        {"MinMaxLengthType", "BitLength", Occurs::Optional, nullptr},
        {"MinMaxLengthType", "Termination", Occurs::Required, "END-OF-PDU"},
        {"DataObjectProp", "CompuMethod", Occurs::Required, "CompuMethod"},
        {"Unit", "DisplayName", Occurs::Required, kShortNameValue},
        {"TableRow", "Key", Occurs::Required, ""},
        {"ComponentConnector", "DiagObjectConnectorRef", Occurs::Choice, nullptr},
        {"StaticField", "EnvDataDescRef", Occurs::Choice, nullptr},
        {"ExternFlashdata", "Datafile", Occurs::Required, nullptr},
        {"InternFlashdata", "Datafile", Occurs::Optional, nullptr},
        {"SessionDesc", "OdxId", Occurs::Optional, nullptr},
        {"Session", "OdxId", Occurs::Required, nullptr},
    };
    for (const auto& k : cases) {
        const ClassMeta* c = classByName(k.cls);
        ASSERT_TRUE(c) << k.cls;
        const MemberOccurs s = occursOf(c, c->member(k.member));
        EXPECT_EQ(s.occurs, k.occurs) << k.cls << "." << k.member;
        EXPECT_EQ(s.neutral ? std::string(s.neutral) : "(none)", k.neutral ? std::string(k.neutral) : "(none)")
            << k.cls << "." << k.member;
    }
    // The abstract elements are known by their kinds alone; a plain LOGICAL-LINK is one.
    for (const char* abstract : {"Param", "DiagCodedType", "ParentRef", "Filter", "Flashdata", "InfoComponent",
                                 "TargetAddrOffset", "PhysSegment"})
        EXPECT_TRUE(needsKind(classByName(abstract))) << abstract;
    for (const char* concrete : {"LogicalLink", "ParamValue", "DataObjectProp"})
        EXPECT_FALSE(needsKind(classByName(concrete))) << concrete;
}

// For every class with an element: whole it gives no finding; without each required member one
// that names the member; without each required choice one that names every member of it, and
// none once the choice holds another of its members.
TEST(RequiredMembers, EveryClassReportsEachMissingMemberAndEmptyChoice) {
    Db d;
    for (const ClassMeta* c : allClasses()) {
        if (!*c->element) continue;
        SCOPED_TRACE(c->name);
        const bool kindless = needsKind(c);
        const std::vector<std::string> whole = d.missingOf(elementOf(d.db, c, nullptr).get());
        if (kindless)
            EXPECT_EQ(joined(whole), "Error  106 (E2): Missing required attribute xsi:type\n");
        else
            EXPECT_EQ(joined(whole), "");
        for (const MemberOccurs& s : occursOf(c)) {
            if (s.occurs != Occurs::Required) continue;
            std::vector<std::string> lines = d.missingOf(elementOf(d.db, c, s.member).get());
            if (kindless) lines.erase(lines.begin());
            ASSERT_EQ(lines.size(), 1u) << "without " << s.member->name << "\n" << joined(lines);
            EXPECT_TRUE(lines[0].rfind("Error  106 (E2): Missing required ", 0) == 0 && namesAll(lines[0], {s.member}))
                << s.member->name << ": " << lines[0];
        }
        for (const RequiredChoice& choice : requiredChoicesOf(c)) {
            EXPECT_GE(choice.members.size(), 2u) << choice.group;
            const std::vector<std::string> lines = d.missingOf(elementOf(d.db, c, nullptr, choice.group).get());
            ASSERT_EQ(lines.size(), 1u) << "without " << choice.group << "\n" << joined(lines);
            EXPECT_TRUE(namesAll(lines[0], choice.members)) << choice.group << ": " << lines[0];
            EXPECT_EQ(joined(d.missingOf(elementOf(d.db, c, nullptr, {}, true).get())), joined(whole))
                << "the choice " << choice.group << " held by its last member";
        }
    }
}

// How the finding names what is missing, in the cases an author meets.
TEST(RequiredMembers, TheFindingNamesTheFormsOfALinkAndTheMembersOfAChoice) {
    const struct {
        const char* cls;
        const char* without;   // a required member, or a choice's group
        const char* line;
    } cases[] = {
        {"ParamValue", "DopRef", "Error  106 (E2): Missing required element DOP-REF or DOP-SNREF"},
        {"ParamPhysConst", "PhysConstantValue", "Error  106 (E2): Missing required element PHYS-CONSTANT-VALUE"},
        {"ParamTableKey", "table",
         "Error  106 (E2): Missing required element TABLE-REF, TABLE-SNREF, TABLE-ROW-REF or TABLE-ROW-SNREF"},
        {"ComponentConnector", "connector",
         "Error  106 (E2): Missing required element DIAG-OBJECT-CONNECTOR or DIAG-OBJECT-CONNECTOR-REF"},
        {"CompuConst", "value", "Error  106 (E2): Missing required element V or VT"},
        {"ComparamRef", "Value", "Error  106 (E2): Missing required element SIMPLE-VALUE or COMPLEX-VALUE"},
        {"ComparamRef", "Target", "Error  106 (E2): Missing required attribute ID-REF"},
        {"SingleEcuJob", "ProgCodes", "Error  106 (E2): Missing required element PROG-CODES"},
        {"VehicleConnectorPin", "Type", "Error  106 (E2): Missing required attribute TYPE"},
        {"V", "Content", "Error  106 (E2): Missing required text of V"},
        {"BaseVariant", "OdxId", "Error  106 (E2): Missing required attribute ID"},
    };
    Db d;
    for (const auto& k : cases) {
        const ClassMeta* c = classByName(k.cls);
        ASSERT_TRUE(c) << k.cls;
        const MemberMeta* m = c->member(k.without);
        const std::vector<std::string> lines = d.missingOf(elementOf(d.db, c, m, m ? "" : k.without).get());
        EXPECT_EQ(joined(lines), std::string(k.line) + "\n") << k.cls;
    }
}

// A new element of any class gets every required member the table gives a value; what it still
// lacks is what the table leaves to the author, and F7 names just that.
TEST(RequiredMembers, ANewElementGetsEveryNeutralValueAndLacksTheRest) {
    Db d;
    for (const ClassMeta* c : allClasses()) {
        if (!*c->element || needsKind(c)) continue;
        SCOPED_TRACE(c->name);
        ODBObjectPtr o = createDetached(d.db, c->id);
        if (c->shortName) setText(o.get(), c->shortName, u"New_1");
        giveRequiredMembers(o.get());
        std::set<std::string> expected;
        for (const MemberOccurs& s : occursOf(c)) {
            if (s.occurs != Occurs::Required) continue;
            if (s.neutral) {
                EXPECT_TRUE(holdsMember(o.get(), s.member)) << s.member->name;
                if (s.neutral == kShortNameValue) EXPECT_EQ(toUtf8(getText(o.get(), s.member)), "New_1");
                else if (s.member->isScalar()) EXPECT_EQ(toUtf8(getText(o.get(), s.member)), s.neutral);
                else EXPECT_EQ(getChildObject(o.get(), s.member)->getClassMeta()->name, std::string(s.neutral));
            } else if (s.member != c->shortName) {
                expected.insert(memberLabelOf(s.member));
            }
        }
        for (const RequiredChoice& choice : requiredChoicesOf(c)) {
            std::set<std::string> names;
            for (const MissingRequired& m : missingRequired(o.get()))
                if (m.members == choice.members) names.insert(m.label);
            EXPECT_EQ(names.size(), 1u) << choice.group;
            expected.insert(names.begin(), names.end());
        }
        std::set<std::string> lacking;
        for (const MissingRequired& m : missingRequired(o.get())) lacking.insert(m.label);
        EXPECT_EQ(lacking, expected);
        // A neutral child is made whole in turn: a DOP's coded type has its bits and data type.
        for (const MemberOccurs& s : occursOf(c))
            if (s.neutral && s.member->kind == MemberKind::Child)
                for (const MemberOccurs& t : occursOf(getChildObject(o.get(), s.member)->getClassMeta()))
                    if (t.neutral) EXPECT_TRUE(holdsMember(getChildObject(o.get(), s.member), t.member)) << t.member->name;
    }
}
