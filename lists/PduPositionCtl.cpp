/*
 * Builds the text that shows where a parameter lies in a message. formatValue does this for an
 * object passed in, getDisplayText for the bound one, and both end in formatPduPosition. That
 * method looks for the coded type that gives the bit length, falls back to lengths stored on the
 * parameter or its structure, and draws the masks from layoutBits as bit pictures. Small helpers
 * read database members by name and give null or false for what is absent, so lookups can be
 * chained without checks in between.
 */
#include "lists/PduPositionCtl.h"

#include "platform/orvadb/bit_layout.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

IMPLEMENT_DYNAMIC(CPduPositionCtl, CEdit)

namespace {

constexpr DbObjectClass kParam = eOmxClass_Param, kDopBase = eOmxClass_DopBase, kDtcDop = eOmxClass_DtcDop, kDataObjectProp = eOmxClass_DataObjectProp;

const orvadb::MemberMeta* memberOf(const ODBObject* o, const char* name) {
    return o ? o->getClassMeta()->member(name) : nullptr;
}

// When the member is missing or unset, value keeps what the caller put there. Callers therefore
// preset it to 0 and may ignore the result.
bool uintOf(const ODBObject* o, const char* name, uint32_t& value) {
    const orvadb::MemberMeta* m = memberOf(o, name);
    if (!m || !orvadb::hasValue(o, m)) return false;
    value = static_cast<uint32_t>(orvadb::getInt(o, m));
    return true;
}

ODBObject* childOf(const ODBObject* o, const char* name) {
    const orvadb::MemberMeta* m = memberOf(o, name);
    return m ? orvadb::getChildObject(o, m) : nullptr;
}

// Yields an empty pointer unless the member is a single reference, so a list of references with
// that name is not read here.
ODBReferencePtr refOf(ODBObject* o, const char* name) {
    const orvadb::MemberMeta* m = memberOf(o, name);
    return m && m->kind == orvadb::MemberKind::Ref ? orvadb::getReference(o, m) : ODBReferencePtr();
}

ODBObjectPtr targetOf(ODBObject* o, const char* name) {
    ODBReferencePtr ref = refOf(o, name);
    return ODBObjectPtr(ref ? ref->getTarget() : nullptr, false);
}

// Bits 7 down to 0, "|" set and "-" clear, "." after bit 4; nothing for 0.
CString picture(uint32_t mask) {
    // For 0x3C the result is "--||.||--".
    CString out;
    if (!mask) return out;
    for (int bit = 7; bit >= 0; --bit) {
        out += (mask >> bit) & 1 ? u'|' : u'-';
        if (bit == 4) out += u'.';
    }
    return out;
}

}  // namespace

// An object that is no parameter leaves the text empty, so a value from an earlier call cannot
// remain.
void CPduPositionCtl::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    if (object && object->isA(kParam)) formatPduPosition(ODBObjectPtr(object), text);
}

// The text is worked out again on each call and not cached, so it follows changes of the
// parameter. With nothing bound it is empty.
void CPduPositionCtl::getDisplayText(CString& text) { formatPduPosition(m_object, text); }

void CPduPositionCtl::bind(ODBObject* object, CVDlgCtrlParent*) { m_object = object; }

void CPduPositionCtl::onObjectChanged(ODBObject* object) {
    // Compares ids and not pointers, so a different pointer with the same object id also counts as
    // the bound object.
    if (m_object && object && object->getId() == m_object->getId()) refresh();
}

void CPduPositionCtl::formatPduPosition(ODBObjectPtr param, CString& text) {
    text.Empty();
    if (!param || !param->isA(kParam)) return;
    attachToDbManager();
    ODBObject* p = param.get();
    // At the end of the switch coded holds the type that fixes the length, if one was found. dop
    // is kept as well, because a structure has no coded type here but can supply its size in
    // bytes.
    ODBObject* coded = nullptr;
    ODBObjectPtr dop;
    switch (p->getClassId()) {
    case eOmxClass_ParamCodedConst: case eOmxClass_ParamNrcConst:   // CODED-CONST, NRC-CONST
        coded = childOf(p, "DiagCodedType");
        break;
    case eOmxClass_ParamValue: case eOmxClass_ParamPhysConst: case eOmxClass_ParamSystem: case eOmxClass_ParamLengthKey: {   // VALUE, PHYS-CONST, SYSTEM, LENGTH-KEY
        dop = targetOf(p, "DopRef");
        ODBReferencePtr ref = refOf(p, "DopRef");
        // A reference by short name may have no direct target. It is then looked up by name from
        // the current diagnostic layer, and the result is accepted only if it is a kDopBase.
        if (!dop && ref && ref->getKind() == ODBReference::SnRef && !ref->getSnRef().empty() && m_manager) {
            ODBObjectPtr found = m_manager->findObjectByName(m_manager->getCurrentDiagLayer(), ref.get());
            if (found && found->isA(kDopBase)) dop = found;
        }
        if (dop && dop->isA(kDataObjectProp))
            coded = childOf(dop.get(), "DiagCodedType");
        else if (dop && dop->isA(kDtcDop))
            coded = childOf(dop.get(), "DiagCodedType");
        break;
    }
    case eOmxClass_ParamReserved: case eOmxClass_ParamMatchingRequest: case eOmxClass_ParamDynamic:   // RESERVED, MATCHING-REQUEST-PARAM, DYNAMIC
        break;
    case eOmxClass_ParamTableKey: {   // TABLE-KEY: the length of the table's KEY-DOP
        ODBObjectPtr table;
        // A referenced row decides the table through its parent; the table reference is consulted
        // only when that gives none.
        if (ODBObjectPtr row = targetOf(p, "TableRowRef")) table = ODBObjectPtr(row->getParent());
        if (!table) table = targetOf(p, "TableRef");
        if (table)
            if (ODBObjectPtr keyDop = targetOf(table.get(), "KeyDopRef")) coded = childOf(keyDop.get(), "DiagCodedType");
        break;
    }
    default:   // TABLE-ENTRY, TABLE-STRUCT
        // These kinds leave the cell empty, unlike a parameter of unknown length, which gets a
        // question mark.
        return;
    }

    uint32_t bytePos = 0;
    // An unset byte position counts as 0, and position 0 is shown without a bracketed prefix.
    uintOf(p, "BytePosition", bytePos);
    const int b = static_cast<int>(bytePos);
    uint32_t length = 0;
    if (!coded) {
        const bool lengthOfItsOwn = p->getClassId() == eOmxClass_ParamReserved || p->getClassId() == eOmxClass_ParamMatchingRequest;
        // Neither a type nor a length of its own: the cell shows "-?-", or "[3] -?-" at byte 3. A
        // dynamic parameter always ends here, since the switch finds nothing for it.
        if (!dop && !lengthOfItsOwn) {
            if (b == 0)
                text = u"-?-";
            else
                text.Format(u"[%d] -?-", b);
            return;
        }
        if (p->getClassId() == eOmxClass_ParamReserved) {
            uintOf(p, "BitLength", length);
        } else if (p->getClassId() == eOmxClass_ParamMatchingRequest) {
            uint32_t bytes = 0;
            // The other lengths are in bits, so a ByteLength of 2 becomes 16.
            if (uintOf(p, "ByteLength", bytes)) length = bytes * 8;
        }
        uint32_t byteSize = 0;
        // A structure takes up whole bytes: a ByteSize of 4 gives 32 bits. A size of 0 is treated
        // like a missing one and leaves length at 0.
        if (dop && dop->isA(eOmxClass_BasicStructure) && uintOf(dop.get(), "ByteSize", byteSize) && byteSize != 0)
            length = byteSize * 8;
    } else if (!coded->isA(eOmxClass_MinMaxLengthType)) {
        uintOf(coded, "BitLength", length);
    }

    uint32_t bitPos = 0;
    uintOf(p, "BitPosition", bitPos);
    bool highLow = true;
    if (coded) {
        const orvadb::MemberMeta* order = memberOf(coded, "IsHighlowByteOrder");
        // High byte first is the default; only a stored value of false changes it.
        highLow = !(order && orvadb::hasValue(coded, order) && !orvadb::getBool(coded, order));
    }
    // The same bits the decoder reads: the first picture is the byte at B, the last the byte at B + N - 1.
    const orvadb::BitLayout bits = orvadb::layoutBits(bytePos, bitPos, length, highLow);
    if (b > 0) text.Format(u"[%d] ", b);
    // Within a single byte both ends of the field cut the same eight bits, so only bits in both
    // masks belong to it: 0xFC and 0x1F leave 0x1C, drawn as "---|.||--". last is then 0, for
    // which picture returns nothing.
    uint32_t first = bits.byteCount <= 1 ? (bits.lowMask() & bits.highMask()) : bits.highMask();
    uint32_t last = bits.byteCount <= 1 ? 0 : bits.lowMask();
    // One byte has no first and last to exchange.
    if (!highLow && bits.byteCount >= 2) std::swap(first, last);
    // Tested after the prefix is written, so an unknown length at byte 3 reads "[3] [?]".
    if (length == 0) {
        text += u"[?]";
        return;
    }
    text += picture(first);
    // Only the outer bytes are drawn. For four bytes " [2] " stands between the pictures for the
    // two left out, while two adjacent bytes are separated by two spaces.
    if (bits.byteCount >= 3) {
        CString between;
        between.Format(u" [%d] ", static_cast<int>(bits.byteCount - 2));
        text += between;
    } else if (last != 0 && !text.IsEmpty()) {
        text += u"  ";
    }
    text += picture(last);
}
