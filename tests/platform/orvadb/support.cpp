/*
 * Supports the database tests by turning an object subtree into comparable text, checking that the
 * model table has what the tests rely on, filling objects with sample values, and providing a
 * scratch directory and a small starting model. The work goes through the class tables: the dump
 * and the scalar filler walk the members of an object's class and branch on member kind, so they
 * need no code per class.
 */
#include "support.h"

#include <unistd.h>

namespace odbtest {

// Recurses depth first in table order, so equal states give equal text. With ids false, objects
// that differ only in their database id also print alike.
static void dumpInto(const ODBObject* o, bool ids, std::string& out, int depth) {
    const ClassMeta* c = o->getClassMeta();
    std::string ind(depth * 2, ' ');
    out += ind + c->name;
    if (ids) out += "#" + std::to_string(o->getId());
    out += "\n";
    for (const MemberMeta* m : c->members) {
        std::string name = ind + "  " + m->name;
        switch (m->kind) {
        case MemberKind::Ref:
        case MemberKind::RefList: {
            uint32_t n = getReferenceCount(o, m);
            for (uint32_t i = 0; i < n; ++i) {
                ODBReferencePtr r = getReferenceAt(o, m, i);
                // Empty references are dropped, and the printed lines carry no index, so an unset
                // entry in a RefList does not show in the dump.
                if (!r || !r->getKind()) continue;
                out += name + " ref" + std::to_string(r->getKind()) + " " + u8(r->getIdRef()) + "|" +
                       u8(r->getDocRef()) + "|" + u8(r->getDocType()) + "|" + u8(r->getRevision()) + "|" +
                       u8(r->getSnRef()) + "|" + u8(r->getSnPathRef()) + "\n";
            }
            break;
        }
        case MemberKind::Child:
        case MemberKind::List: {
            uint32_t n = getItemCount(o, m);
            for (uint32_t i = 0; i < n; ++i) {
                out += name + "[" + std::to_string(i) + "]\n";
                // The item label already sits one level below the owner, so the item itself goes
                // two levels down: at depth 0 the label is indented by 2 spaces and the item's
                // class name by 4.
                dumpInto(getItem(o, m, i), ids, out, depth + 2);
            }
            break;
        }
        default:
            if (hasValue(o, m)) {
                out += name + "=" + getTextUtf8(o, m);
                if (hasLexical(o, m)) out += " (lexical)";
                out += "\n";
            }
        }
    }
    for (const MemberMeta* m : c->members) {
        // Members that share one order all point to the same group; only the first of the group
        // prints it, so the order appears once.
        const std::vector<uint16_t> order = m->shared && m->shared->front() == m ? getListOrder(o, m) : std::vector<uint16_t>();
        if (order.empty()) continue;
        out += ind + "  order of " + m->name + ":";
        for (uint16_t k : order) out += " " + std::to_string(k);
        out += "\n";
    }
    for (const ForeignEntry& f : getForeign(o))
        out += ind + "  foreign " + std::to_string(f.position) + " " + std::to_string(int(f.kind)) + " " + f.xml + "\n";
}

std::string missingModel() {
    struct Need { DbObjectClass owner, item; };
    const Need needs[] = {{kRoot, kContainer}, {kContainer, kBaseVariant}, {kContainer, kEcuVariant},
                          {kContainer, kProtocol}, {kBaseVariant, kDiagService}, {kBaseVariant, kRequest},
                          {kBaseVariant, kDiagDataDictionarySpec}, {kDiagDataDictionarySpec, kDataObjectProp},
                          {kRequest, kParam}, {kBaseVariant, kParentRef}, {kEcuVariant, kParentRef},
                          {kParentRef, kNotInheritedDiagComm}};
    std::string out;
    for (const Need& n : needs) {
        const ClassMeta* o = classMeta(n.owner);
        const ClassMeta* i = classMeta(n.item);
        bool ok = false;
        // isA lets a member declared for a base class count as a holder of the derived item, the
        // same test holderOf uses.
        if (o && i)
            for (const MemberMeta* m : o->objectMembers) ok |= m->itemClass && i->isA(m->itemClass);
        if (!ok) out += std::to_string(n.owner) + " holding " + std::to_string(n.item) + "; ";
    }
    const ClassMeta* p = classMeta(kParam);
    if (!p || !p->memberByXml("SEMANTIC", MemberForm::Attr)) out += "PARAM SEMANTIC; ";
    bool paramRef = false;
    // The reference may sit in any class derived from PARAM, so the whole class table is searched.
    for (const ClassMeta* c : allClasses())
        if (p && c->isA(p))
            for (const MemberMeta* m : c->members) paramRef |= m->kind == MemberKind::Ref;
    if (!paramRef) out += "a PARAM kind with a reference; ";
    return out;
}

std::string dump(const ODBObject* o, bool withIds) {
    std::string s;
    if (o) dumpInto(o, withIds, s, 0);
    return s;
}

void fillScalars(ODBObject* o, bool lexical) {
    for (const MemberMeta* m : o->getClassMeta()->members) {
        // Short name and ID are left alone, so names and ids set earlier survive the fill.
        if (!m->isScalar() || m == o->getClassMeta()->shortName || m == o->getClassMeta()->odxId) continue;
        switch (m->kind) {
        case MemberKind::Text: setText(o, m, u16("v" + std::to_string(m->slot))); break;
        case MemberKind::Int: setInt(o, m, -5); break;
        case MemberKind::UInt: setInt(o, m, 7); break;
        // 2^40 does not fit in 32 bits, so a truncated value would show up in a dump.
        case MemberKind::Int64: setInt(o, m, int64_t(1) << 40); break;
        case MemberKind::Double: setDouble(o, m, 0.25); break;
        case MemberKind::Bool: setBool(o, m, true); break;
        case MemberKind::Enum:
            if (m->enumeration && !m->enumeration->values.empty()) setEnum(o, m, m->enumeration->values.back().value);
            break;
        default: break;
        }
        if (lexical && m->isNumber()) setLexical(o, m, u" 0.250 ");
    }
}

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/orvadb-test-XXXXXX";
    dir = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Removing entries needs write and search permission on the directory, so owner rights come
    // back first in case a test took them away. The error_code overloads keep the destructor from
    // throwing on file system errors.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
}

std::u16string TempDir::file(const char* name) const { return u16((dir / name).string()); }

SmallModel::SmallModel(ODB* d) : db(d) {
    root = ODBObjectPtr(db->getRoot());
    container = add(root.get(), kContainer, u"DLC");
    bv = add(container.get(), kBaseVariant, u"BV");
    ev = add(container.get(), kEcuVariant, u"EV");
    setId(container.get(), u"DLC");
    setId(bv.get(), u"BV");
    setId(ev.get(), u"EV");
}

}  // namespace odbtest
