/*
 * Reads and writes an element's OID through its class metadata, so one routine serves classes that
 * share no common OID base; without the member, reads are empty and writes do nothing.
 */
#include "editors/text/NameFamilies.h"

#include "platform/orvadb/meta.h"

namespace {
const orvadb::MemberMeta* oidMember(const ODBObject* o) { return o ? o->getClassMeta()->member("Oid") : nullptr; }
}  // namespace

bool hasOidMember(const ODBObject* o) { return oidMember(o) != nullptr; }

MString oidOf(const ODBObject* o) {
    const orvadb::MemberMeta* m = oidMember(o);
    return m ? orvadb::getText(o, m) : MString();
}

void setOidOf(ODBObject* o, const char16_t* v) {
    const orvadb::MemberMeta* m = oidMember(o);
    if (!m) return;
    // Null removes the value, while an empty string is stored as a text.
    if (v) orvadb::setText(o, m, std::u16string_view(v));
    else orvadb::removeValue(o, m);
}
