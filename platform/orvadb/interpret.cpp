/*
 * Decodes a response PDU into a tree of runtime parameters. decodeResponse gathers the PDU, the
 * request and the layers and runs one Decoder over the response's parameter list; decodeList
 * places each parameter, decodeParam branches on its class and withDop on the kind of its data
 * object, and structures lead back into decodeList. Each step returns a Result whose end byte
 * places the next parameter, so an unknown length leaves followers without a byte position of
 * their own undecodable. The Decoder also keeps the parameters decoded so far, where length keys,
 * table keys and trouble codes are looked up, so a key must come before what depends on it. A
 * failure stays on its parameter while decoding goes on, and the first one becomes the error of
 * the whole result.
 */
#include "platform/orvadb/interpret.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <optional>
#include <variant>

#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/bit_layout.h"
#include "platform/orvadb/decode_values.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/tekrun/TekrunComPrimitive.h"
#include "platform/tekrun/TekrunDiagTroubleCode.h"
#include "platform/tekrun/TekrunResponse.h"

OmxInterpretInfo::OmxInterpretInfo(bool ownsLayers) : m_ownsLayers(ownsLayers) {}

// The layer list is deleted only when the constructor was told that this object owns it; otherwise
// it must outlive the object.
OmxInterpretInfo::~OmxInterpretInfo() {
    if (m_ownsLayers) delete m_layers.first;
}

void OmxInterpretInfo::setResult(TekrunResult* result) { m_result = JqvPtr<TekrunResult>(result); }

namespace {

// Atomic, so that the callback can be replaced on one thread while a decode on another reads it.
std::atomic<CreateDbDTCCallback> g_createDtc{nullptr};

}  // namespace

void setCreateDbDTCCallback(CreateDbDTCCallback callback) { g_createDtc = callback; }
CreateDbDTCCallback getCreateDbDTCCallback() { return g_createDtc; }

namespace orvadb {
namespace {

using namespace decode;

// A type not listed gives eJQV_NONE, for which makeValue picks a type by content: A_UNICODE2STRING
// for a text, A_FLOAT64 for a number.
JqvDataType runtimeType(int dataType) {
    switch (dataType) {
        case eOmxDataType_AInt32: return eJQV_A_INT32;
        case eOmxDataType_AUint32: return eJQV_A_UINT32;
        case eOmxDataType_AFloat32: return eJQV_A_FLOAT32;
        case eOmxDataType_AFloat64: return eJQV_A_FLOAT64;
        case eOmxDataType_AAsciistring: return eJQV_A_ASCIISTRING;
        case eOmxDataType_AUnicode2string: return eJQV_A_UNICODE2STRING;
        case eOmxDataType_ABytefield: return eJQV_A_BYTEFIELD;
        case eOmxDataType_AUtf8string: return eJQV_A_UTF8STRING;
        default: return eJQV_NONE;
    }
}

int radixOf(OmxPhysicalType* pt) {
    switch (pt ? pt->getDisplayRadix() : 0) {
        case eOmxRadix_Hex: return 16;
        case eOmxRadix_Bin: return 2;
        case eOmxRadix_Oct: return 8;
        default: return 10;
    }
}

// With a precision of 2, 3.14159 becomes "3.14"; the cap of 17 keeps a large precision from
// printing long runs of digits. Without a precision, 15 significant digits show 0.1 as "0.1" and
// not with its binary rounding error.
std::u16string numberText(double x, OmxPhysicalType* pt) {
    if (pt && pt->hasPrecision()) return format("%.*f", static_cast<int>(std::min(pt->getPrecision(), 17u)), x);
    return format("%.15g", x);
}

// A runtime value of a physical value and its data type.
TekrunValue* makeValue(const Physical& ph, JqvDataType type, OmxPhysicalType* pt = nullptr) {
    if (ph.isText) {
        const bool plain = type == eJQV_A_BYTEFIELD || type == eJQV_A_ASCIISTRING || type == eJQV_A_UTF8STRING;
        if (plain) return new TekrunValue(type, 0, ph.text);
        return new TekrunValue(type == eJQV_NONE ? eJQV_A_UNICODE2STRING : type, 0, ph.text, true);
    }
    // The bound lies just below 2^63 (about 9.223e18), so the cast to int64_t below can't
    // overflow. The finiteness test is needed because an infinity equals its own floor.
    const bool integral = std::isfinite(ph.number) && std::floor(ph.number) == ph.number && std::fabs(ph.number) < 9.2e18;
    if ((type == eJQV_A_UINT32 || type == eJQV_A_INT32) && integral) {
        const auto n = static_cast<int64_t>(ph.number);
        return new TekrunValue(type, n, decimalText(n));
    }
    // An integer type whose number has a fraction or is too large ends here as A_FLOAT64: 12.5
    // under A_UINT32 keeps its fraction instead of being cut to 12.
    return new TekrunValue(type == eJQV_A_UINT32 || type == eJQV_A_INT32 || type == eJQV_NONE ? eJQV_A_FLOAT64 : type, 0,
                           numberText(ph.number, pt), true);
}

// The coded value itself as a plain value, for a parameter whose conversion failed.
TekrunValue* codedValue(const Internal& in, int codedType) {
    if (in.isText) return new TekrunValue(runtimeType(codedType), 0, in.text);
    // Of the integers only A_INT32 is shown as signed; an integer of another coded type goes out
    // as A_UINT32.
    if (in.isInteger)
        return new TekrunValue(codedType == eOmxDataType_AInt32 ? eJQV_A_INT32 : eJQV_A_UINT32, in.integer,
                               decimalText(in.integer));
    return new TekrunValue(runtimeType(codedType), 0, format("%.15g", in.number));
}

// Shows the bits without any conversion, for a value internalOf refused. The 32 bits of a float
// 1.0 would read 1065353216 here.
TekrunValue* rawValue(const Coded& c) {
    if (!c.isNumber) return new TekrunValue(eJQV_A_BYTEFIELD, 0, hexText(c.bytes));
    return new TekrunValue(eJQV_A_UINT32, static_cast<int64_t>(c.number), decimalText(static_cast<long long>(c.number)));
}

// What the decode of one parameter gives besides its runtime object.
struct Result {
    // Set on failures too, with the error on it, so that callers can add it to the tree without a
    // check.
    JqvPtr<TekrunParameter> rp;
    size_t after = SIZE_MAX;   // the byte after it; SIZE_MAX when its length is unknown
    // Present once the coded value was converted, also when the compu method then failed.
    // decodeList keeps its integer form for later length keys.
    std::optional<Internal> internal;
    // Absent after a failed conversion and for constants, whose internal value is shown directly.
    std::optional<Physical> physical;
    // The trouble code itself, kept even when the DTC-DOP lists no DTC for it.
    std::optional<uint32_t> dtc;
    ODBObjectPtr row;   // the TABLE-ROW of a TABLE-KEY
};

// A parameter decoded so far, for the references to it by link or by name.
struct Decoded {
    // Compared by address with the target of a link, so the same object decoded again in the next
    // item of a field counts as a match too.
    ODBObject* param;
    size_t parent;   // the index of the enclosing parameter, SIZE_MAX at the top
    // False while the parameter's own content is being decoded, which keeps a nested parameter
    // from finding one of its enclosing parameters as its key.
    bool done = false;
    std::optional<int64_t> integer;
    std::optional<uint32_t> dtc;
    ODBObjectPtr row;
};

// Selects the collection of the data dictionary that inLayers searches.
enum class Named { Table, Structure, DataObjectProp, EnvDataDesc };

// Bounds the recursion: a structure whose parameters lead back to itself at the same byte would
// otherwise never end. The error text in container spells the number out and has to change with
// it.
constexpr int kMaxDepth = 32;

// The state of one decode. PDU, request and layers are only referred to and must outlive it;
// decoded, depth and firstError are not reset, so each response needs a Decoder of its own.
struct Decoder {
    const Bytes& pdu;
    const Bytes* request;
    const std::vector<ODBObjectPtr>& layers;
    JqvPtr<TekrunError> firstError;
    // Raised around the content of a container and lowered after it. There must be no return
    // between the two, or all later containers would count as nested deeper.
    int depth = 0;
    // Grows while nested content is decoded, which can move its elements. Pointers and references
    // into it hold only until the next decodeList adds an entry; indices stay good.
    std::vector<Decoded> decoded;
    // Index in decoded of the parameter whose content is being decoded; decodeList sets and
    // restores it.
    size_t parent = SIZE_MAX;

    // The short names from the response down to a decoded parameter, "." between them.
    std::u16string pathOf(size_t i) const {
        // A parameter c inside b inside a gives "a.b.c". Items of a field get no entry in decoded,
        // so their structure names don't appear in the path.
        std::u16string path = decoded[i].param->getShortName();
        for (size_t up = decoded[i].parent; up != SIZE_MAX; up = decoded[up].parent)
            path = decoded[up].param->getShortName() + u"." + path;
        return path;
    }

    // Leaves a value set before in place, so a mismatch still shows what was read. It overwrites
    // the range info, which is why callers set theirs first and call this afterwards.
    void fail(TekrunParameter& p, const DecodeError& e) {
        p.setError(new TekrunError(eJQV_SEV_ERROR, e.code, e.text));
        p.setRangeInfo(eJQV_RANGE_NOT_VALID);
        // Content is decoded before its container can report a failure of its own, so the error
        // kept here tends to name the innermost cause.
        if (!firstError)
            firstError = JqvPtr<TekrunError>(
                new TekrunError(eJQV_SEV_ERROR, e.code, u"Parameter " + p.getShortName() + u": " + e.text));
    }

    // The Result keeps its unknown end, so decodeList can't place followers that have no
    // BYTE-POSITION.
    Result failed(const std::u16string& name, JqvDataType type, const DecodeError& e) {
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(name, type));
        fail(*r.rp, e);
        return r;
    }

    // A name in the first layer that holds it.
    ODBObjectPtr inLayers(const MString& name, Named kind) const {
        // The order of the layers decides: a name in an earlier layer hides the same name in a
        // later one. Entries that are no layer or have no data dictionary are passed over.
        for (const ODBObjectPtr& l : layers) {
            OmxDiagLayerPtr layer(l.get());
            if (!layer || !layer->hasDiagDataDictionarySpec()) continue;
            OmxDiagDataDictionarySpecPtr dd = layer->getDiagDataDictionarySpec();
            ODBObjectPtr found;
            switch (kind) {
                case Named::Table: found = dd->findTables(name); break;
                case Named::Structure: found = dd->findStructures(name); break;
                case Named::DataObjectProp: found = dd->findDataObjectProps(name); break;
                case Named::EnvDataDesc: found = dd->findEnvDataDescs(name); break;
            }
            if (found) return found;
        }
        return ODBObjectPtr();
    }

    // Whether a layer holds a data object of any kind under the name.
    bool layersHoldDop(const MString& name) const {
        for (const ODBObjectPtr& l : layers) {
            OmxDiagLayerPtr layer(l.get());
            if (!layer || !layer->hasDiagDataDictionarySpec()) continue;
            OmxDiagDataDictionarySpecPtr dd = layer->getDiagDataDictionarySpec();
            // Matches the kinds withDop can decode. A kind added there but not here would be
            // reported as not found when it is referred to by short name.
            if (dd->findDataObjectProps(name) || dd->findDtcDops(name) || dd->findStructures(name) ||
                dd->findStaticFields(name) || dd->findDynamicLengthFields(name) || dd->findDynamicEndmarkerFields(name) ||
                dd->findEndOfPduFields(name) || dd->findMuxs(name) || dd->findEnvDataDescs(name) || dd->findEnvDatas(name))
                return true;
        }
        return false;
    }

    // A reference by link (its target) or by name (through the layers); null with the error when it names nothing.
    ODBObjectPtr resolve(const ODBReferencePtr& ref, Named kind, const char* what, DecodeError& error) const {
        // error is written only when nothing was found. mux relies on that: an empty text after a
        // failed conversion tells it that the target exists but is of the wrong kind.
        ODBObjectPtr found;
        if (ref && ref->getKind() == ODBReference::SnRef)
            found = inLayers(ref->getSnRef(), kind);
        else if (ref && ref->getKind() != ODBReference::None)
            found = ODBObjectPtr(ref->getTarget(), false);
        if (!found)
            error = {kTekrunErrorUnresolved, ref && ref->getKind() != ODBReference::None
                                                 ? ascii(what) + u" " + ref->getTargetText() + u" is not found"
                                                 : u"it names no " + ascii(what)};
        return found;
    }

    // The parameter decoded last that a reference names: by link its identity, by name its short name.
    const Decoded* earlier(const ODBReferencePtr& ref, ODBObject* target) const {
        // The pointer returned lies inside decoded, so a caller must take what it needs from it
        // before decoding anything further.
        if (!ref) return nullptr;
        const uint32_t kind = ref->getKind();
        const MString name = kind == ODBReference::SnRef ? ref->getSnRef() : kind == ODBReference::SnPathRef ? ref->getSnPathRef() : MString();
        // Searching backwards lets the newest occurrence win: in the second item of a field, a
        // reference to "len" finds that item's own "len" and not the one of the first item.
        for (size_t i = decoded.size(); i-- > 0;) {
            const Decoded& d = decoded[i];
            if (!d.done) continue;
            // A link matches by object identity, a path by the whole dotted path and a short name
            // at whatever depth it was decoded. A link without a target matches nothing.
            if (kind == ODBReference::OdxLink ? target && d.param == target
                                              : kind == ODBReference::SnPathRef ? pathOf(i) == name : d.param->getShortName() == name)
                return &d;
        }
        return nullptr;
    }

    DecodeError notBefore(const char* what, const ODBReferencePtr& ref) const {
        return {kTekrunErrorUnresolved, ascii(what) + u" " + (ref ? ref->getTargetText() : MString()) + u" is not decoded before it"};
    }

    // The function returned refers to this Decoder and searches decoded at the time of the call,
    // so it sees the keys decoded up to then.
    LengthKeyLookup lengthKeys() {
        return [this](const OmxDiagCodedType& ct) -> std::variant<uint64_t, DecodeError> {
            const ODBReferencePtr ref = ct.getLengthKeyRef();
            ODBObjectPtr target = ref->getKind() == ODBReference::OdxLink ? ct.getLengthKeyRefTarget() : ODBObjectPtr();
            const Decoded* key = earlier(ref, target.get());
            if (!key) return notBefore("its LENGTH-KEY", ref);
            // The length is the key's internal value, not its physical one. A negative one must be
            // refused before the cast, which would turn -1 into 2^64 - 1.
            if (!key->integer || *key->integer < 0) return cannot("its LENGTH-KEY has no length");
            return static_cast<uint64_t>(*key->integer);
        };
    }

    // Decodes the parameters of a list that starts at byte base and must end before end; false
    // when one of them could not be placed, so that the length of the whole is unknown.
    template <class Owner>
    size_t decodeList(Owner& owner, size_t base, size_t end, std::vector<JqvPtr<TekrunParameter>>& out, bool& placed) {
        // next is where a parameter without BYTE-POSITION goes, furthest the largest end so far.
        // If the first takes bytes 0 to 3 and the second has position 1 and one byte, a third
        // without position starts at 2 while furthest stays 4.
        size_t next = base, furthest = base;
        bool lost = false;
        const uint32_t count = owner.getParamsCount();
        out.reserve(out.size() + count);
        for (uint32_t i = 0; i < count; ++i) {
            OmxParamPtr p = owner.getParams(i);
            if (!p) continue;
            size_t at = next;
            // Positions count from the start of the list: position 2 in a structure at byte 5 is
            // byte 7 of the PDU.
            if (p->hasBytePosition()) at = base + p->getBytePosition();
            const size_t me = decoded.size(), outer = parent;
            // Entered before the decode, so that nested parameters can name this one as their
            // parent; done stays false until its content is finished.
            decoded.push_back({p.object(), parent});
            parent = me;
            Result r;
            // Once a length is unknown, lost stays set for the rest of the list, even if a later
            // parameter is placed by its own BYTE-POSITION. Such parameters are still decoded.
            if (lost && !p->hasBytePosition()) {
                r = failed(p->getShortName(), eJQV_NONE, cannot("its position is unknown: an earlier parameter could not be decoded"));
            } else {
                r = decodeParam(*p, at, end);
                if (r.after == SIZE_MAX) {
                    lost = true;
                } else {
                    next = r.after;
                    furthest = std::max(furthest, r.after);
                }
            }
            parent = outer;
            // Taken by index only now: nested lists may have added entries during decodeParam, and
            // a reference from before could dangle.
            Decoded& d = decoded[me];
            d.done = true;
            if (r.internal && r.internal->isInteger) d.integer = r.internal->integer;
            d.dtc = r.dtc;
            d.row = std::move(r.row);
            // Failed parameters are added as well, so the tree shows an entry with its error in
            // the place of each.
            out.push_back(r.rp);
        }
        placed = !lost;
        return furthest;
    }

    Result decodeParam(OmxParam& p, size_t at, size_t end) {
        // Handed on to single values and to reserved bits; structures, fields and multiplexers
        // start at a whole byte and take none.
        const uint32_t bit = p.hasBitPosition() ? p.getBitPosition() : 0;
        switch (p.getClassId()) {
            case eOmxClass_ParamCodedConst:
            case eOmxClass_ParamNrcConst:
                return constant(p, at, bit, end);
            case eOmxClass_ParamValue:
            case eOmxClass_ParamPhysConst:
            case eOmxClass_ParamSystem:
            case eOmxClass_ParamLengthKey: {
                ODBObjectPtr dop;
                const ODBReferencePtr ref = p.getDopRef();
                // Names are looked up in the layers given and nowhere else.
                if (ref->getKind() != ODBReference::SnRef || layersHoldDop(ref->getSnRef())) dop = findParamDop(p, layers);
                // Also reached when a short name is in none of the layers, since the lookup was
                // not even tried then.
                if (!dop)
                    return failed(p.getShortName(), eJQV_NONE,
                                  {kTekrunErrorUnresolved, u"its data object " + ref->getTargetText() + u" is not found"});
                // The parameter goes along so that simple can compare a PHYS-CONST with its
                // expected value.
                return withDop(p.getShortName(), *dop, at, bit, end, &p);
            }
            case eOmxClass_ParamReserved:
                return reserved(p, at, bit, end);
            case eOmxClass_ParamMatchingRequest:
                return matchingRequest(p, at, end);
            case eOmxClass_ParamTableKey:
                return tableKey(p, at, bit, end);
            case eOmxClass_ParamTableStruct:
                return tableStruct(p, at, bit, end);
            case eOmxClass_ParamDynamic:
                // The length of such a parameter is unknown, so followers without a BYTE-POSITION
                // fail as well.
                return failed(p.getShortName(), eJQV_NONE, notSupported("DYNAMIC parameters"));
            case eOmxClass_ParamTableEntry:
                return failed(p.getShortName(), eJQV_NONE, notSupported("TABLE-ENTRY parameters"));
            default:
                return failed(p.getShortName(), eJQV_NONE, cannot("a parameter of an unknown kind"));
        }
    }

    // The value of a data object of any kind at the position.
    Result withDop(const std::u16string& name, ODBObject& dop, size_t at, uint32_t bit, size_t end, OmxParam* param) {
        // Each test is a checked conversion that gives null for another kind. Environment data is
        // decoded as a structure too.
        if (OmxBasicStructurePtr st{&dop}) return structure(name, *st, at, end);
        if (OmxDataObjectPropPtr d{&dop}) return simple(name, *d, at, bit, end, param);
        if (OmxDtcDopPtr d{&dop}) return dtc(name, *d, at, bit, end);
        if (OmxStaticFieldPtr f{&dop}) return staticField(name, *f, at, end);
        if (OmxDynamicLengthFieldPtr f{&dop}) return dynamicLengthField(name, *f, at, end);
        if (OmxEndOfPduFieldPtr f{&dop}) return endOfPduField(name, *f, at, end);
        if (OmxDynamicEndmarkerFieldPtr f{&dop}) return endmarkerField(name, *f, at, end);
        if (OmxMuxPtr m{&dop}) return mux(name, *m, at, end);
        if (OmxEnvDataDescPtr e{&dop}) return envDataDesc(name, *e, at, end);
        return failed(name, eJQV_NONE, cannot("its data object is of a kind that holds no value"));
    }

    // Reads the coded value; on failure the parameter gets the error.
    std::optional<Coded> read(TekrunParameter& rp, const OmxDiagCodedType* ct, size_t at, uint32_t bit, size_t end) {
        if (!ct) {
            fail(rp, cannot("its data object has no DIAG-CODED-TYPE"));
            return std::nullopt;
        }
        // When this fails the caller returns before setting the end, because without a coded value
        // the length is unknown.
        auto c = readCoded(*ct, pdu, at, bit, end, lengthKeys());
        if (auto* e = std::get_if<DecodeError>(&c)) {
            fail(rp, *e);
            return std::nullopt;
        }
        return std::move(std::get<Coded>(c));
    }

    // The internal value of a coded value; on failure the parameter keeps the raw bits and the error.
    std::optional<Internal> internal(TekrunParameter& rp, const Coded& c, const OmxDiagCodedType& ct) {
        // Callers set the end of the value before this call, so a failed conversion costs the
        // value but not the place of the next parameter.
        auto in = internalOf(c, ct);
        if (auto* e = std::get_if<DecodeError>(&in)) {
            rp.setValue(rawValue(c));
            fail(rp, *e);
            return std::nullopt;
        }
        return std::get<Internal>(in);
    }

    // Goes from coded to internal to physical value. Each failing step leaves the best value
    // reached: none after a failed read, the raw bits after a failed internal conversion, the
    // coded value after a failed compu method.
    Result simple(const std::u16string& name, OmxDataObjectProp& dop, size_t at, uint32_t bit, size_t end, OmxParam* param) {
        OmxDiagCodedTypePtr ct = dop.getDiagCodedType();
        OmxPhysicalTypePtr pt = dop.getPhysicalType();
        // The physical type names the result type; the coded type stands in when the data object
        // has no physical type.
        const JqvDataType type = runtimeType(pt ? pt->getBaseDataType() : ct ? ct->getBaseDataType() : 0);
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(name, type));
        TekrunParameter& rp = *r.rp;
        rp.setDisplayRadix(radixOf(pt.get()));
        if (OmxUnitPtr unit{dop.getUnitRefTarget()})
            rp.setUnitText(unit->hasDisplayName() ? unit->getDisplayName() : unit->getShortName());
        const std::optional<Coded> c = read(rp, ct.get(), at, bit, end);
        if (!c) return r;
        // Set before the conversions, so that their failure doesn't make the position of later
        // parameters unknown.
        r.after = c->end;
        r.internal = internal(rp, *c, *ct);
        if (!r.internal) return r;
        auto ph = computePhysical(dop.getCompuMethod().get(), *r.internal);
        if (auto* e = std::get_if<DecodeError>(&ph)) {
            rp.setValue(codedValue(*r.internal, c->dataType));
            fail(rp, *e);
            return r;
        }
        r.physical = std::get<Physical>(ph);
        rp.setValue(makeValue(*r.physical, type, pt.get()));
        // The constraint is checked on the internal value, before scaling, not on the physical
        // value shown.
        rp.setRangeInfo(constraintOf(dop.getInternalConstr().get(), *r.internal));
        // Texts must be equal character by character, numbers are compared by value. An expected
        // text that reads as no number counts as a mismatch, and the value read stays on the
        // parameter in either case.
        if (param && param->getClassId() == eOmxClass_ParamPhysConst) {
            const MString expected = param->getPhysConstantValue();
            const std::optional<double> x = numberOf(expected);
            if (r.physical->isText ? expected != r.physical->text : !x || *x != r.physical->number)
                fail(rp, {kTekrunErrorMismatch, u"the physical value " + expected + u" was expected"});
        }
        return r;
    }

    // Serves CODED-CONST and NRC-CONST. Both are compared on the internal value, since a constant
    // has no compu method; a mismatch keeps the end, so decoding goes on behind it.
    Result constant(OmxParam& p, size_t at, uint32_t bit, size_t end) {
        OmxDiagCodedTypePtr ct = p.getDiagCodedType();
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), runtimeType(ct ? ct->getBaseDataType() : 0)));
        TekrunParameter& rp = *r.rp;
        rp.setDisplayRadix(16);
        if (!ct) {
            fail(rp, cannot("the constant has no DIAG-CODED-TYPE"));
            return r;
        }
        const std::optional<Coded> c = read(rp, ct.get(), at, bit, end);
        if (!c) return r;
        r.after = c->end;
        r.internal = internal(rp, *c, *ct);
        if (!r.internal) return r;
        const Internal& in = *r.internal;
        // Dresses the internal value as a physical one only to reuse makeValue; r.physical stays
        // empty.
        Physical ph;
        ph.isText = in.isText;
        ph.text = in.text;
        ph.number = in.number;
        rp.setValue(makeValue(ph, rp.getDataType()));
        // Valid until the comparison below says otherwise; fail then overwrites it.
        rp.setRangeInfo(eJQV_RANGE_VALID);
        auto same = [&](const MString& expected) {
            if (c->dataType == eOmxDataType_ABytefield) {
                std::u16string digits;
                // Drops blanks and raises a to f to upper case (32 is the distance between the
                // cases), so "0a ff" becomes "0AFF" and matches "0A FF". Only blanks are removed
                // from the value read, so its digits must be upper case already.
                for (char16_t ch : expected)
                    if (ch != u' ') digits += ch >= u'a' && ch <= u'f' ? static_cast<char16_t>(ch - 32) : ch;
                std::u16string got = in.text;
                got.erase(std::remove(got.begin(), got.end(), u' '), got.end());
                return digits == got;
            }
            if (in.isText) return expected == in.text;
            const std::optional<double> x = numberOf(expected);
            return x && *x == in.number;
        };
        if (p.getClassId() == eOmxClass_ParamCodedConst) {
            if (!same(p.getCodedValue())) fail(rp, {kTekrunErrorMismatch, u"the coded value " + p.getCodedValue() + u" was expected"});
            return r;
        }
        bool any = false;
        // One match among the allowed values is enough; an empty list matches nothing and gives
        // the error below.
        for (uint32_t i = 0; i < p.getCodedValuesCount() && !any; ++i) any = same(p.getCodedValues(i)->getContent());
        if (!any) fail(rp, {kTekrunErrorMismatch, u"the value is none of the CODED-VALUES"});
        return r;
    }

    Result reserved(OmxParam& p, size_t at, uint32_t bit, size_t end) {
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), eJQV_A_UINT32));
        r.rp->setDisplayRadix(16);
        const uint32_t bits = p.hasBitLength() ? p.getBitLength() : 0;
        // Up to 32 bits may start at any bit; more than that only as whole bytes from bit 0. So 40
        // bits at bit 0 pass, while 36 bits, or 40 bits at bit 3, are refused.
        if (bits == 0 || (bits > 32 && (bits % 8 || bit))) {
            fail(*r.rp, cannot("a RESERVED parameter without a BIT-LENGTH of 1 to 32 bits or of whole bytes"));
            return r;
        }
        // The position is clamped rather than cut to 32 bits, which could wrap to a small valid
        // one. The check below uses the unclamped position.
        const BitLayout layout = layoutBits(static_cast<uint32_t>(std::min<size_t>(at, UINT32_MAX)), bit, bits, true);
        if (!fits(at, layout.byteCount, end)) {
            fail(*r.rp, tooShort(at, layout.byteCount, end));
            return r;
        }
        r.after = at + layout.byteCount;
        // The data type is given at construction, so the A_UINT32 parameter made above is replaced
        // by a byte field.
        if (bits > 32) {
            r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), eJQV_A_BYTEFIELD));
            r.rp->setValue(new TekrunValue(eJQV_A_BYTEFIELD, 0, hexText(Bytes(pdu.begin() + at, pdu.begin() + r.after))));
        } else if (!layout.readable()) {
            fail(*r.rp, cannot("a BIT-POSITION that moves the value beyond 64 bits"));
            return r;
        } else {
            // readBits gets a bare pointer and no size; the fits check above is what keeps it
            // inside the PDU.
            const uint64_t raw = readBits(layout, pdu.data());
            r.rp->setValue(new TekrunValue(eJQV_A_UINT32, static_cast<int64_t>(raw), decimalText(static_cast<long long>(raw))));
        }
        r.rp->setRangeInfo(eJQV_RANGE_VALID);
        return r;
    }

    // Compares the bytes with those of the request: REQUEST-BYTE-POS 1 and BYTE-LENGTH 2 expect
    // bytes 1 and 2 of the request at this position.
    Result matchingRequest(OmxParam& p, size_t at, size_t end) {
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), eJQV_A_BYTEFIELD));
        TekrunParameter& rp = *r.rp;
        const uint32_t n = p.hasByteLength() ? p.getByteLength() : 0;
        // -1 marks a missing position, so one test below catches both a missing and a negative
        // one.
        const int32_t from = p.hasRequestBytePos() ? p.getRequestBytePos() : -1;
        if (n == 0 || from < 0) {
            fail(rp, cannot("a MATCHING-REQUEST-PARAM needs REQUEST-BYTE-POS and BYTE-LENGTH"));
            return r;
        }
        if (!fits(at, n, end)) {
            fail(rp, tooShort(at, n, end));
            return r;
        }
        r.after = at + n;
        const Bytes got(pdu.begin() + at, pdu.begin() + at + n);
        rp.setValue(new TekrunValue(eJQV_A_BYTEFIELD, 0, hexText(got)));
        rp.setRangeInfo(eJQV_RANGE_VALID);
        // The response bytes are already set as the value, so they stay visible when there is no
        // request, when it is too short or when it differs.
        if (!request || !fits(static_cast<size_t>(from), n, request->size()))
            fail(rp, {kTekrunErrorPduTooShort, format("the request PDU has no bytes %d to %u", from, from + n - 1)});
        else if (!std::equal(got.begin(), got.end(), request->begin() + from))
            fail(rp, {kTekrunErrorMismatch,
                      u"the bytes differ from the request's " + hexText(Bytes(request->begin() + from, request->begin() + from + n))});
        return r;
    }

    Result dtc(const std::u16string& name, OmxDtcDop& dop, size_t at, uint32_t bit, size_t end) {
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(name, eJQV_DTC));
        TekrunParameter& rp = *r.rp;
        rp.setDisplayRadix(16);
        OmxDiagCodedTypePtr ct = dop.getDiagCodedType();
        const std::optional<Coded> c = read(rp, ct.get(), at, bit, end);
        if (!c) return r;
        r.after = c->end;
        r.internal = internal(rp, *c, *ct);
        if (!r.internal) return r;
        // The trouble code is the value after the DTC-DOP's own compu method.
        auto ph = computePhysical(dop.getCompuMethod().get(), *r.internal);
        const Physical* code = std::get_if<Physical>(&ph);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The upper bound is the largest uint32_t, which keeps the cast below in range.
        if (!code || code->isText || !(code->number >= 0 && code->number <= 4294967295.0)) {
            rp.setValue(codedValue(*r.internal, c->dataType));
            fail(rp, code ? cannot("the DTC-DOP's compu method gives no trouble code") : std::get<DecodeError>(ph));
            return r;
        }
        // Rounded rather than cut, so that a compu method giving 290.9999999 yields 291 and not
        // 290.
        const auto value = static_cast<uint32_t>(std::llround(code->number));
        // Kept before the lookup, so that an environment data description can still pick its data
        // for a code the DTC-DOP doesn't list.
        r.dtc = value;
        ODBObjectPtr found;
        if (OmxDtcsPtr dtcs = dop.getDtcs()) {
            // The DTC-DOP's own DTCs are searched before the referenced ones, and the first with
            // the code wins.
            for (uint32_t i = 0; i < dtcs->getDtcsCount() && !found; ++i)
                if (OmxDtcPtr d = dtcs->getDtcs(i); d && d->getTroubleCode() == value) found = d;
            for (uint32_t i = 0; i < dtcs->getDtcRefsCount() && !found; ++i)
                if (OmxDtcPtr d{dtcs->getDtcRefsTarget(i)}; d && d->getTroubleCode() == value) found = d;
        }
        if (!found) {
            rp.setValue(new TekrunValue(eJQV_A_UINT32, value, format("%u", value)));
            fail(rp, {kTekrunErrorNoMatch, format("no DTC of the DTC-DOP has the trouble code %X", value)});
            return r;
        }
        OmxDtcPtr d(found.get());
        std::u16string display = d->getDisplayTroubleCode(), text = d->getText() ? d->getText()->getContent() : MString();
        // The callback is read once into a local, so replacing it meanwhile can't make the call
        // below go to null. An object it returns supplies both texts, even where they are empty.
        if (CreateDbDTCCallback create = getCreateDbDTCCallback()) {
            if (TekrunDiagTroubleCode* object = create(found.get())) {
                display = object->getDisplayTroubleCode();
                text = object->getText();
                rp.setAttachment(object);
                // Gives up the reference held here once the attachment is set; object must not be
                // used after this.
                object->Release();
            }
        }
        // Without a display code the number stands in, with at least six hex digits: 4660 becomes
        // "001234".
        if (display.empty()) display = format("%06X", value);
        rp.setValue(new TekrunValue(eJQV_DTC, value, text.empty() ? display : display + u" " + text, true));
        rp.setRangeInfo(eJQV_RANGE_VALID);
        return r;
    }

    // The row is either fixed, by link or by name, or found by comparing the key read with the
    // rows' keys. It ends up in Result::row, from where decodeList keeps it for a later
    // tableStruct.
    Result tableKey(OmxParam& p, size_t at, uint32_t bit, size_t end) {
        DecodeError error;
        ODBObjectPtr table, row;
        const ODBReferencePtr rowRef = p.getTableRowRef();
        if (rowRef->getKind() == ODBReference::OdxLink) {
            // The row is fixed; its table gives the key's data object.
            row = ODBObjectPtr(rowRef->getTarget(), false);
            // A link to an object that is no TABLE-ROW is treated like one without a target.
            if (row && !row->isA(eOmxClass_TableRow)) row = ODBObjectPtr();
            if (!row) return failed(p.getShortName(), eJQV_NONE, {kTekrunErrorUnresolved, u"its TABLE-ROW " + rowRef->getTargetText() + u" is not found"});
            table = ODBObjectPtr(row->getParent());
        } else {
            table = resolve(p.getTableRef(), Named::Table, "its TABLE", error);
            if (!table) return failed(p.getShortName(), eJQV_NONE, error);
            if (rowRef->getKind() == ODBReference::SnRef) {
                if (OmxTablePtr named{table.get()}) row = named->findTableRows(rowRef->getSnRef());
                if (!row) return failed(p.getShortName(), eJQV_NONE, {kTekrunErrorUnresolved, u"its TABLE-ROW " + rowRef->getSnRef() + u" is not found"});
            }
        }
        OmxTablePtr t(table.get());
        if (!t) return failed(p.getShortName(), eJQV_NONE, cannot("its TABLE-ROW belongs to no TABLE"));
        OmxDataObjectPropPtr keyDop(t->getKeyDopRefTarget());
        if (!keyDop) return failed(p.getShortName(), eJQV_NONE, {kTekrunErrorUnresolved, u"the KEY-DOP of the table " + t->getShortName() + u" is not found"});
        Result r = simple(p.getShortName(), *keyDop, at, bit, end, nullptr);
        // The error is already on the parameter, and the end is known if the coded value could be
        // read.
        if (!r.physical) return r;
        // A fixed row is taken as it is: the key read from the PDU is shown but not compared with
        // the row's key.
        if (!row) {
            auto matches = [&](OmxTableRow& candidate) {
                const MString key = candidate.getKey();
                if (r.physical->isText) return key == r.physical->text;
                const std::optional<double> k = numberOf(key);
                return k && *k == r.physical->number;
            };
            // The table's own rows come before the referenced ones, and the first match ends the
            // search, so of two rows with equal keys the earlier is used.
            for (uint32_t i = 0; i < t->getTableRowsCount() && !row; ++i)
                if (OmxTableRowPtr c = t->getTableRows(i); c && matches(*c)) row = c;
            for (uint32_t i = 0; i < t->getTableRowRefsCount() && !row; ++i)
                if (OmxTableRowPtr c{t->getTableRowRefs(i)->getTargetTarget()}; c && matches(*c)) row = c;
            if (!row) fail(*r.rp, {kTekrunErrorNoMatch, u"no TABLE-ROW of the table " + t->getShortName() + u" has the key " + r.rp->getValue()->getText()});
        }
        // Empty when no row matched; tableStruct then reports that its key found no row.
        r.row = row;
        return r;
    }

    Result tableStruct(OmxParam& p, size_t at, uint32_t bit, size_t end) {
        // The TABLE-KEY must have been decoded before this parameter, since the row it found
        // decides what is decoded here.
        const ODBReferencePtr ref = p.getTableKeyRef();
        ODBObjectPtr target = ref->getKind() == ODBReference::OdxLink ? p.getTableKeyRefTarget() : ODBObjectPtr();
        const Decoded* key = earlier(ref, target.get());
        if (!key) return failed(p.getShortName(), eJQV_NONE, notBefore("its TABLE-KEY", ref));
        // Taken out of the entry into a pointer of its own, because decoding the row's content may
        // move the elements of decoded and leave key dangling.
        OmxTableRowPtr row(key->row.get());
        if (!row) return failed(p.getShortName(), eJQV_NONE, {kTekrunErrorNoMatch, u"its TABLE-KEY " + key->param->getShortName() + u" found no TABLE-ROW"});
        DecodeError error;
        // A row with a STRUCTURE reference uses that; its DATA-OBJECT-PROP is looked at only when
        // there is none.
        ODBObjectPtr dop = row->getStructureRef()->getKind() != ODBReference::None
                               ? resolve(row->getStructureRef(), Named::Structure, "the row's STRUCTURE", error)
                               : resolve(row->getDataObjectPropRef(), Named::DataObjectProp, "the row's DATA-OBJECT-PROP", error);
        if (!dop) return failed(p.getShortName(), eJQV_NONE, error);
        return withDop(p.getShortName(), *dop, at, bit, end, nullptr);
    }

    // A structure-typed runtime parameter, or the nesting error when it lies too deep.
    Result container(const std::u16string& name, bool& tooDeep) {
        Result r;
        r.rp = JqvPtr<TekrunParameter>(new TekrunParameter(name, eJQV_STRUCTURE));
        r.rp->setRangeInfo(eJQV_RANGE_NO_VALUE);
        // Levels 0 to 31 are allowed. A field and the structure of its item each take one, so a
        // field of structures uses two.
        tooDeep = depth >= kMaxDepth;
        if (tooDeep) fail(*r.rp, {kTekrunErrorNestingTooDeep, ascii("structures, fields and cases nested more than 32 deep")});
        return r;
    }

    // A child's error stays on the child; the parent gets no error from it here.
    void adopt(Result& parent, const Result& child) { parent.rp->addChild(child.rp.get()); }

    Result structure(const std::u16string& name, OmxBasicStructure& st, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        // With a BYTE-SIZE the children are bounded by the structure, not by what encloses it: 4
        // bytes at byte 10 let them read bytes 10 to 13 at most.
        size_t limit = end;
        if (st.hasByteSize()) {
            if (!fits(at, st.getByteSize(), end)) {
                fail(*r.rp, tooShort(at, st.getByteSize() ? st.getByteSize() : 1, end));
                return r;
            }
            limit = at + st.getByteSize();
        }
        ++depth;
        std::vector<JqvPtr<TekrunParameter>> children;
        bool placed = true;
        const size_t furthest = decodeList(st, at, limit, children, placed);
        --depth;
        // Added even when one of them could not be placed, so that a partly decoded structure
        // still shows what was read.
        for (auto& c : children) r.rp->addChild(c.get());
        // A structure of known size ends there whatever became of its content.
        if (st.hasByteSize()) r.after = limit;
        else if (placed) r.after = furthest;
        return r;
    }

    // The structure or environment data of one item of a field.
    Result item(OmxField& f, size_t at, size_t end) {
        // An item is a structure or, when the field has no BASIC-STRUCTURE reference, an
        // environment data description. It carries the short name of that object, not the field's.
        DecodeError error;
        ODBObjectPtr target = f.getBasicStructureRef()->getKind() != ODBReference::None
                                  ? resolve(f.getBasicStructureRef(), Named::Structure, "its BASIC-STRUCTURE", error)
                                  : resolve(f.getEnvDataDescRef(), Named::EnvDataDesc, "its ENV-DATA-DESC", error);
        if (!target) return failed(f.getShortName(), eJQV_NONE, error);
        if (OmxBasicStructurePtr st{target.get()}) return structure(st->getShortName(), *st, at, end);
        if (OmxEnvDataDescPtr e{target.get()}) return envDataDesc(e->getShortName(), *e, at, end);
        return failed(f.getShortName(), eJQV_NONE, cannot("its items are no structure"));
    }

    Result staticField(const std::u16string& name, OmxStaticField& f, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        const uint64_t count = f.getFixedNumberOfItems(), size = f.getItemByteSize();
        // A field of no items needs no item size and decodes to an empty container of length 0.
        if (count && !size) {
            fail(*r.rp, cannot("a STATIC-FIELD without ITEM-BYTE-SIZE"));
            return r;
        }
        if (!fits(at, count * size, end)) {
            fail(*r.rp, tooShort(at, std::max<uint64_t>(count * size, 1), end));
            return r;
        }
        ++depth;
        // Items are placed by index and not by the end of the one before, so a failed item doesn't
        // shift the rest. With 4 bytes per item at byte 10, the third takes bytes 18 to 21 and
        // can't read beyond them.
        for (uint64_t i = 0; i < count; ++i) adopt(r, item(f, at + i * size, at + (i + 1) * size));
        --depth;
        r.after = at + count * size;
        return r;
    }

    // The value a field's item count or a multiplexer's case is keyed on: the key's data object
    // read at the key's byte and bit position. Nothing (with r failed) when it can't be read.
    template <class Key>
    std::optional<Result> keyValue(Result& r, Key* key, const char* keyName, const char16_t* name,
                                   const char16_t* errorPrefix, size_t at, size_t end) {
        // A missing key gives no data object, so the return below comes before key is used.
        OmxDataObjectPropPtr dop(key ? key->getDataObjectPropRefTarget() : ODBObjectPtr());
        if (!dop) {
            fail(*r.rp, {kTekrunErrorUnresolved, u"the data object of its " + ascii(keyName) + u" is not found"});
            return std::nullopt;
        }
        Result value = simple(name, *dop, at + key->getBytePosition(), key->hasBitPosition() ? key->getBitPosition() : 0, end, nullptr);
        // The key's runtime parameter is not added to the tree, so its error is copied to the
        // container, where it can be seen.
        if (const JqvPtr<TekrunError> e = value.rp->getError()) {
            fail(*r.rp, {e->getCode(), errorPrefix + e->getCodeDescription()});
            return std::nullopt;
        }
        return value;
    }

    Result dynamicLengthField(const std::u16string& name, OmxDynamicLengthField& f, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        OmxDetermineNumberOfItemsPtr n = f.getDetermineNumberOfItems();
        std::optional<Result> key = keyValue(r, n.get(), "DETERMINE-NUMBER-OF-ITEMS", u"count", u"its item count: ", at, end);
        if (!key) return r;
        Result& count = *key;
        // The count is the key's internal value; a compu method on the count's data object doesn't
        // change the number of items.
        if (!count.internal || !count.internal->isInteger || count.internal->integer < 0) {
            fail(*r.rp, cannot("its item count is no whole number"));
            return r;
        }
        // The offset counts from the start of the field, not from the end of the count.
        size_t pos = at + f.getOffset();
        const uint64_t items = static_cast<uint64_t>(count.internal->integer);
        const size_t room = pos < end ? end - pos : 0;
        // Every item takes a byte at least: a count beyond that is read as wrong, not allocated.
        if (items > room) {
            fail(*r.rp, outOfRange("the item count", items, room));
            return r;
        }
        ++depth;
        bool placed = true;
        // Each item starts where the last one ended, so an item of unknown length ends the loop;
        // the items before it stay in the tree.
        for (uint64_t i = 0; i < items && placed; ++i) {
            Result one = item(f, pos, end);
            adopt(r, one);
            placed = one.after != SIZE_MAX;
            if (placed) pos = one.after;
        }
        --depth;
        // The count can lie behind the items, or there may be none: with a one-byte count at the
        // start, offset 0 and no items, the field still ends one byte after its start.
        if (placed) r.after = std::max(pos, count.after);
        return r;
    }

    Result endOfPduField(const std::u16string& name, OmxEndOfPduField& f, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        // Without a maximum only the end of the data stops the loop.
        const uint32_t max = f.hasMaxNumberOfItems() ? f.getMaxNumberOfItems() : UINT32_MAX;
        size_t pos = at;
        uint32_t count = 0;
        bool placed = true;
        ++depth;
        // end is the limit of the enclosing structure, so inside one with a BYTE-SIZE the field
        // stops there and not at the end of the PDU.
        while (pos < end && count < max) {
            Result one = item(f, pos, end);
            adopt(r, one);
            ++count;
            if (one.after == SIZE_MAX) {
                placed = false;
                break;
            }
            if (one.after == pos) break;   // an empty item would repeat for ever
            pos = one.after;
        }
        --depth;
        // Checked after the loop: the items decoded so far stay, and the end is still set if all
        // of them could be placed. Items that failed count as well.
        if (f.hasMinNumberOfItems() && count < f.getMinNumberOfItems())
            fail(*r.rp, {kTekrunErrorPduTooShort, format("%u items are fewer than the MIN-NUMBER-OF-ITEMS of %u", count, f.getMinNumberOfItems())});
        if (placed) r.after = pos;
        return r;
    }

    Result endmarkerField(const std::u16string& name, OmxDynamicEndmarkerField& f, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        OmxDynEndDopRefPtr marker = f.getDynEndDopRef();
        OmxDataObjectPropPtr dop(marker ? marker->getDataObjectPropRefTarget() : ODBObjectPtr());
        OmxDiagCodedTypePtr ct = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
        // The marker is compared as a number, so a TERMINATION-VALUE that reads as none is an
        // error of the field.
        const std::optional<double> stop = marker ? numberOf(marker->getTerminationValue()) : std::nullopt;
        if (!ct || !stop) {
            fail(*r.rp, cannot("a DYNAMIC-ENDMARKER-FIELD needs the DYN-END-DOP-REF's data object and TERMINATION-VALUE"));
            return r;
        }
        size_t pos = at;
        bool placed = true;
        ++depth;
        while (pos < end) {
            // Before each item the marker is tried at the same position. If it can't be read or
            // converted there, that is no error; the bytes are then decoded as an item.
            auto c = readCoded(*ct, pdu, pos, 0, end, nullptr);
            if (const Coded* coded = std::get_if<Coded>(&c)) {
                auto in = internalOf(*coded, *ct);
                if (const Internal* v = std::get_if<Internal>(&in); v && !v->isText && v->number == *stop) {
                    // The marker belongs to the field: with one-byte items and the marker 255, the
                    // bytes 01 02 FF give two items and an end 3 bytes after the start.
                    pos = coded->end;
                    break;
                }
            }
            Result one = item(f, pos, end);
            adopt(r, one);
            if (one.after == SIZE_MAX) {
                placed = false;
                break;
            }
            // An item that took no byte would be decoded at the same place again without end.
            if (one.after == pos) break;
            pos = one.after;
        }
        --depth;
        if (placed) r.after = pos;
        return r;
    }

    Result mux(const std::u16string& name, OmxMux& m, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        OmxSwitchKeyPtr key = m.getSwitchKey();
        std::optional<Result> value = keyValue(r, key.get(), "SWITCH-KEY", u"switch", u"its switch key: ", at, end);
        if (!value) return r;
        Result& sw = *value;
        if (!sw.physical) {
            fail(*r.rp, {kTekrunErrorNotDecodable, u"its switch key: "});
            return r;
        }
        ODBReferencePtr structureRef;
        std::u16string caseName;
        // The first case that holds the switch value wins, so overlapping limits are decided by
        // the order of the cases.
        for (uint32_t i = 0; i < m.getCasesCount() && !structureRef; ++i) {
            OmxCasePtr c = m.getCases(i);
            OmxLowerLimitPtr lo = c->getLowerLimit();
            OmxUpperLimitPtr hi = c->getUpperLimit();
            // A text key must equal the lower limit exactly. For a number, a case without an upper
            // limit holds only its lower limit: a lone 3 matches 3 and not 4.
            const bool holds = sw.physical->isText ? (lo && lo->getContent() == sw.physical->text)
                                                   : inLimits(lo.get(), hi.get(), sw.physical->number, true);
            if (holds) {
                structureRef = c->getStructureRef();
                caseName = c->getShortName();
            }
        }
        // The default case counts only when no other case holds the value.
        if (!structureRef)
            if (OmxDefaultCasePtr d = m.getDefaultCase()) {
                structureRef = d->getStructureRef();
                caseName = d->getShortName();
            }
        if (!structureRef) {
            fail(*r.rp, {kTekrunErrorNoMatch, u"no CASE holds the switch key " + sw.rp->getValue()->getText()});
            return r;
        }
        // The content's position counts from the start of the multiplexer, whatever the place or
        // length of the switch key.
        const size_t casesAt = at + m.getBytePosition();
        if (structureRef->getKind() == ODBReference::None) {   // a case without content
            r.after = std::max(sw.after, casesAt);
            return r;
        }
        DecodeError error;
        OmxBasicStructurePtr st(resolve(structureRef, Named::Structure, "the case's STRUCTURE", error));
        if (!st) {
            // An empty error text means the reference was resolved, but to something that is no
            // structure.
            fail(*r.rp, error.text.empty() ? cannot("the case's STRUCTURE is no structure") : error);
            return r;
        }
        ++depth;
        Result inner = structure(caseName, *st, casesAt, end);
        --depth;
        adopt(r, inner);
        // The key may lie behind the content, so the larger end counts. If the content's length is
        // unknown, that of the multiplexer is too.
        if (inner.after != SIZE_MAX) r.after = std::max(sw.after, inner.after);
        return r;
    }

    // Picks the environment data for the trouble code of an earlier parameter and decodes the
    // chosen blocks one after the other. If none applies, the result is an empty container of
    // length 0 without an error.
    Result envDataDesc(const std::u16string& name, OmxEnvDataDesc& desc, size_t at, size_t end) {
        bool tooDeep = false;
        Result r = container(name, tooDeep);
        if (tooDeep) return r;
        const ODBReferencePtr ref = desc.getParamRef();
        // No link target is passed, so the parameter is found by short name or by path.
        const Decoded* source = earlier(ref, nullptr);
        if (!source) {
            fail(*r.rp, notBefore("its DTC parameter", ref));
            return r;
        }
        if (!source->dtc) {
            fail(*r.rp, {kTekrunErrorNotDecodable, u"its parameter " + source->param->getShortName() + u" holds no trouble code"});
            return r;
        }
        std::vector<OmxEnvDataPtr> all, specific;
        auto consider = [&](OmxEnvDataPtr e) {
            if (!e) return;
            // Environment data for all codes is taken whatever its own list of codes says, and put
            // in the first group.
            if (e->hasAllValue()) {
                all.push_back(e);
                return;
            }
            for (uint32_t i = 0; i < e->getDtcValuesCount(); ++i)
                if (e->getDtcValues(i)->getContent() == *source->dtc) {
                    // Returning at the first match keeps a block whose list repeats the code from
                    // being decoded twice.
                    specific.push_back(e);
                    return;
                }
        };
        if (OmxEnvDatasPtr list = desc.getEnvDatas())
            for (uint32_t i = 0; i < list->getEnvDatasCount(); ++i) consider(list->getEnvDatas(i));
        for (uint32_t i = 0; i < desc.getEnvDataRefsCount(); ++i) consider(OmxEnvDataPtr(desc.getEnvDataRefsTarget(i)));
        // Fixes the layout in the PDU: the blocks for all codes come first, then those for this
        // code, each group in the order inline before referenced.
        all.insert(all.end(), specific.begin(), specific.end());
        size_t pos = at;
        bool placed = true;
        ++depth;
        for (OmxEnvDataPtr& e : all) {
            Result one = structure(e->getShortName(), *e, pos, end);
            adopt(r, one);
            // The blocks have no positions of their own, so after one of unknown length the
            // remaining ones can't be placed.
            if (one.after == SIZE_MAX) {
                placed = false;
                break;
            }
            pos = one.after;
        }
        --depth;
        if (placed) r.after = pos;
        return r;
    }
};

}  // namespace

// Fills the response object of the info's result; without a result or a response in it nothing is
// done.
void decodeResponse(OmxResponse& response, OmxInterpretInfo& info, TekrunComPrimitive* primitive) {
    TekrunResult* result = info.getResult();
    TekrunResponse* out = result ? result->getResponse() : nullptr;
    if (!out) return;
    out->setName(response.getShortName());
    // pdu is a reference and needs an object that outlives the decode. A missing PDU is decoded as
    // an empty one, so parameters that need bytes report it as too short.
    static const Bytes none;
    // A PDU given in the info takes precedence over the one stored in the result.
    const std::shared_ptr<JqvByteFieldImpl>& pduField = info.getResponsePdu() ? info.getResponsePdu() : result->getPdu();
    const Bytes& pdu = pduField ? pduField->getBytes() : none;
    // May stay null: only matchingRequest uses it, and reports the missing bytes on its parameter.
    const Bytes* request = info.getRequestPdu() ? &info.getRequestPdu()->getBytes() : nullptr;
    // The context is a list of layers and the index of the first one to search; a negative index
    // counts as 0, one past the end leaves no layers.
    const auto [layerList, first] = info.getLayerContext();
    std::vector<ODBObjectPtr> layers;
    if (layerList)
        for (size_t i = static_cast<size_t>(std::max(first, 0)); i < layerList->size(); ++i) layers.push_back((*layerList)[i]);
    // The values follow the order in which Decoder declares its members; a member added there has
    // to be added here in the same place.
    Decoder d{pdu, request, layers, {}, 0, {}, SIZE_MAX};
    std::vector<JqvPtr<TekrunParameter>> params;
    bool placed = true;
    const size_t used = d.decodeList(response, 0, pdu.size(), params, placed);
    // Failed parameters are handed over too, each with its own error.
    for (auto& p : params) out->addParameter(p.get());
    // An error outranks the warning about leftover bytes. The warning needs all parameters placed,
    // since otherwise the bytes may belong to one whose length is unknown.
    if (d.firstError)
        result->setError(d.firstError.get());
    else if (placed && used < pdu.size())
        result->setError(new TekrunError(eJQV_SEV_WARNING, kTekrunErrorBytesLeft,
                                         format("%zu bytes at the end of the PDU belong to no parameter", pdu.size() - used)));
    if (primitive) primitive->addResponse(out);
}

}  // namespace orvadb
