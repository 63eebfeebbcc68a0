/*
 * Brings documents read as ODX 2.0.1 up to 2.2.0 where the whole object tree is needed. convert
 * walks the containers once, fills in a missing Cpusage on the spot and gathers the protocols,
 * then turns each protocol's ComparamSpecRef from the subset it named to a comparam spec that
 * specFor finds or builds. The candidate list is shared state: findDocument and specFor search it
 * and specFor appends to it, so protocols naming the same subset share one spec. Built specs stay
 * detached, owned by m_newDocuments until the caller takes them; the other lists hold plain
 * pointers to them.
 */
#include "platform/orvadb/odx/odx_convert201.h"

#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_internal.h"

#include <algorithm>
#include <cctype>

namespace odx {

namespace {

constexpr DbObjectClass kComparamSpec = 12;
constexpr DbObjectClass kProtocol = 45;
constexpr DbObjectClass kBaseComparam = 324;
constexpr DbObjectClass kProtStack = 328;
constexpr DbObjectClass kComparamSubset = 331;

// A comparam of 2.0.1 knows no usage; ECU-COMM is what every comparam of 2.0.1 was: a parameter
// of the communication with the ECU.
constexpr const char* kDefaultUsage = "ECU-COMM";

std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// A short name made of an ID when no name is known (short names take letters, digits and _).
MString shortNameOf(const MString& id)
{
    // "CS.ISO-15765" becomes "CS_ISO_15765". The range test stands before isalnum, which is
    // defined only for values of an unsigned char, while a char16_t can be larger.
    MString out;
    for (char16_t c : id)
        out += (c < 128 && (std::isalnum(static_cast<int>(c)) || c == u'_')) ? c : u'_';
    return out.empty() ? MString(u"COMPARAMS") : out;
}

// Visits a parent before its children, lists and items in index order, so what convert gathers is
// in document order.
template <class F>
void walk(ODBObject* o, F&& visit)
{
    visit(o);
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i)
            walk(o->getChild(l, i), visit);
}

MString odxIdOf(const ODBObject* o)
{
    const orvadb::MemberMeta* id = o->getClassMeta()->odxId;
    return id ? orvadb::getText(o, id) : MString();
}

} // namespace

// Null pointers and objects of other classes are dropped here, so the searches over m_candidates
// dereference without a check.
Odx201Converter::Odx201Converter(ODB* db, Messages& messages, std::vector<ODBObject*> candidates)
    : m_db(db), m_messages(messages)
{
    for (ODBObject* c : candidates)
        if (c && (c->isA(kComparamSpec) || c->isA(kComparamSubset)))
            m_candidates.push_back(c);
}

// The first match in candidate order wins. An empty shortName matches on the ID alone, for links
// that carry no DOCREF.
ODBObject* Odx201Converter::findDocument(const MString& id, const MString& shortName) const
{
    for (ODBObject* c : m_candidates)
        if (odxIdOf(c) == id && (shortName.empty() || c->getShortName() == shortName))
            return c;
    return nullptr;
}

void Odx201Converter::convert(const std::vector<ODBObject*>& containers, const std::string& file)
{
    const orvadb::MemberMeta* usage = orvadb::classMeta(kBaseComparam)->member("Cpusage");
    // Only this list starts anew with each call. m_changed, the new documents and the candidates
    // add up over calls, so one converter can serve several documents and reuse the specs it built
    // for earlier ones.
    m_specsUsed.clear();
    uint32_t withoutUsage = 0;
    std::string firstWithout;
    std::vector<ODBObject*> protocols;
    for (ODBObject* c : containers)
        walk(c, [&](ODBObject* o) {
            if (o->isA(kProtocol))
                protocols.push_back(o);
            // A usage that is already there is kept. The object may be of a class derived from
            // kBaseComparam; the base's member metadata serves it too.
            if (usage && o->isA(kBaseComparam) && !orvadb::hasValue(o, usage)) {
                orvadb::setTextUtf8(o, usage, kDefaultUsage);
                if (withoutUsage++ == 0)
                    firstWithout = u8(o->getShortName());
            }
        });
    // One line for the whole file instead of one per comparam, which could be thousands: the count
    // and the first name stand for the rest.
    if (withoutUsage > 0) {
        m_changed = true;
        m_messages.warning("Warning: " + file + ": " + std::to_string(withoutUsage) + " comparam" +
                           (withoutUsage > 1 ? "s" : "") + " (the first \"" + firstWithout +
                           "\") had no CPUSAGE, which ODX 2.2.0 requires; set to \"" + kDefaultUsage + "\"");
    }
    for (ODBObject* p : protocols)
        convertProtocol(p, file);
}

// In 2.0.1 the protocol's COMPARAM-SPEC-REF named the document of its comparams, which is a
// COMPARAM-SUBSET now; 2.2.0 wants a COMPARAM-SPEC whose PROT-STACK lists that subset.
void Odx201Converter::convertProtocol(ODBObject* protocol, const std::string& file)
{
    const orvadb::ClassMeta* cls = protocol->getClassMeta();
    const orvadb::MemberMeta* specRef = cls->member("ComparamSpecRef");
    const orvadb::MemberMeta* stackRef = cls->member("ProtStackRef");
    if (!specRef || !stackRef)
        return;
    ODBReferencePtr h = orvadb::getReference(protocol, specRef);
    // Only a link by ID can be turned to another document; an unset reference or one by short name
    // stays as it is.
    if (!h || h->getKind() != ODBReference::OdxLink)
        return;
    // Read before setOdxLink replaces the texts of this same holder; specFor still needs the old
    // ID.
    MString id = h->getIdRef(), docRef = h->getDocRef(), docType = h->getDocType();
    ODBObject* target = findDocument(id, docRef);
    MString subsetName;
    // A link to ID "CS.ISO" whose target is unknown takes its DOCREF as the subset's name, or
    // "CS_ISO" when it has none. A DOCTYPE other than the two comparam kinds rules that guess out.
    if (target && target->isA(kComparamSubset))
        subsetName = target->getShortName();
    else if (!target && (docType.empty() || docType == u"COMPARAM-SPEC" || docType == u"COMPARAM-SUBSET"))
        subsetName = docRef.empty() ? shortNameOf(id) : docRef;   // its document comes later
    else
        return;   // a COMPARAM-SPEC of 2.2.0 already, or something else it stays pointing at
    ODBObject* comparamSpec = specFor(id, subsetName, file);
    // Nothing of the protocol has been changed up to here, so a spec that could not be built
    // leaves its reference as it was.
    if (!comparamSpec)
        return;
    // Protocols can share a spec; it is listed once, at its first use.
    if (std::find(m_specsUsed.begin(), m_specsUsed.end(), comparamSpec) == m_specsUsed.end())
        m_specsUsed.push_back(comparamSpec);
    MString specId = odxIdOf(comparamSpec), specName = comparamSpec->getShortName();
    h->setOdxLink(specId, specName, u"COMPARAM-SPEC");
    std::string stackText;
    ODBReferencePtr s = orvadb::getReference(protocol, stackRef);
    // Only an unset stack reference is filled in; a stack the protocol already names is kept. The
    // short name matches the one specFor gives the PROT-STACK it builds.
    if (s && s->getKind() == ODBReference::None) {
        s->setSnRef(subsetName);
        stackText = " and PROT-STACK-SNREF \"" + u8(subsetName) + "\"";
    }
    m_changed = true;
    m_messages.info("Info: " + file + ": the COMPARAM-SPEC-REF of the PROTOCOL \"" + u8(protocol->getShortName()) +
                    "\" named the comparams of ODX 2.0.1, now the COMPARAM-SUBSET \"" + u8(subsetName) +
                    "\"; it names the COMPARAM-SPEC \"" + u8(specName) + "\"" + stackText + " now");
}

ODBObject* Odx201Converter::specFor(const MString& subsetId, const MString& subsetName, const std::string& file)
{
    // Derived from the subset's ID alone, "CS.ISO" giving "CS.ISO.COMPARAM-SPEC", so the search
    // below recognises a spec built in an earlier run. Changing the suffix would make the
    // converter build second ones.
    const MString specId = subsetId + u".COMPARAM-SPEC";
    // built before (by this import, an earlier one or a migration)
    for (ODBObject* c : m_candidates)
        if (c->isA(kComparamSpec) && odxIdOf(c) == specId)
            return c;
    // a name of its own: a second document of a kind and name would fail the whole import
    MString specName = subsetName + u"_SPEC";
    // For the subset "ISO" the names tried are "ISO_SPEC", "ISO_SPEC_2", "ISO_SPEC_3" and so on,
    // until no candidate spec has the name.
    for (int n = 2; std::any_of(m_candidates.begin(), m_candidates.end(), [&](ODBObject* c) {
             return c->isA(kComparamSpec) && c->getShortName() == specName;
         }); ++n)
        specName = subsetName + u"_SPEC_" + orvadb::fromUtf8(std::to_string(n));
    const orvadb::ClassMeta* specCls = orvadb::classMeta(kComparamSpec);
    const orvadb::ClassMeta* stackCls = orvadb::classMeta(kProtStack);
    const orvadb::MemberMeta* stacks = specCls ? specCls->member("ProtStacks") : nullptr;
    const orvadb::MemberMeta* subsets = stackCls ? stackCls->member("ComparamSubsetRefs") : nullptr;
    if (!stacks || !subsets || !specCls->odxId || !stackCls->odxId)
        return nullptr;
    // Each step runs only when the one before it succeeded, so the single test of ref covers all
    // three.
    ODBObjectPtr comparamSpec = orvadb::createDetached(m_db, kComparamSpec);
    ODBObjectPtr stack = comparamSpec ? orvadb::createObject(comparamSpec.get(), stacks, kProtStack) : ODBObjectPtr();
    ODBReferencePtr ref = stack ? orvadb::insertReference(stack.get(), subsets) : ODBReferencePtr();
    if (!ref) {
        m_messages.error("Error: " + file + ": the COMPARAM-SPEC \"" + u8(specName) + "\" cannot be created");
        return nullptr;
    }
    comparamSpec->setShortName(specName);
    orvadb::setText(comparamSpec.get(), specCls->odxId, specId);
    if (const orvadb::MemberMeta* f = fileNameMember(specCls))
        orvadb::setText(comparamSpec.get(), f, specName + u".odx-c");
    stack->setShortName(subsetName);
    orvadb::setText(stack.get(), stackCls->odxId, subsetId + u".PROT-STACK");
    // required, but nothing of 2.0.1 tells them
    for (const char* m : {"PduProtocolType", "PhysicalLinkType"})
        if (const orvadb::MemberMeta* t = stackCls->member(m))
            orvadb::setText(stack.get(), t, u"");
    // Set from the caller's texts, not from an object, because the subset may not be among the
    // candidates yet.
    ref->setOdxLink(subsetId, subsetName, u"COMPARAM-SUBSET");
    m_newReferences.push_back(ref);
    m_newDocuments.push_back(comparamSpec);
    // Lets the next protocol with the same subset find this spec instead of building another;
    // m_newDocuments holds the owning pointer.
    m_candidates.push_back(comparamSpec.get());
    m_changed = true;
    m_messages.warning("Warning: " + file + ": new COMPARAM-SPEC \"" + u8(specName) + "\" with the PROT-STACK \"" +
                       u8(subsetName) + "\" over the COMPARAM-SUBSET \"" + u8(subsetName) +
                       "\", as ODX 2.2.0 wants it; its PDU-PROTOCOL-TYPE and PHYSICAL-LINK-TYPE are empty and "
                       "need to be filled in");
    return comparamSpec.get();
}

} // namespace odx
