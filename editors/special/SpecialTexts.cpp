/*
 * Makes the texts that the special edit fields show for model values, and takes edited PDU and
 * DATA texts back into the model. The hex formatters parse a decimal text, let the coded type
 * found through the value's owner choose the notation, and pad to that type's width. The source
 * and PDU fields keep a bound object and build their text anew on each refresh. In the PDU field
 * the flags refreshing and committing keep showing and storing from disturbing each other, and a
 * successful commit is announced through the DbManager.
 */
#include "editors/special/SpecialTexts.h"

#include <cmath>

#include "appconfig/profilenames.h"
#include "editors/special/ModelHelpers.h"
#include "hub/LayerWalks.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/win32/wtext.h"

// Sets at most one of the three owners. A null or unrelated object sets none, and
// formatStringValueHex then returns an empty text.
CodedValueOwners::CodedValueOwners(ODBObject* owner) {
    if (!owner) return;
    switch (owner->getClassId()) {
    case eOmxClass_DataObjectProp: ownerDop = OmxDataObjectPropPtr(owner); break;
    case eOmxClass_Mux: ownerMux = OmxMuxPtr(owner); break;
    default:
        // Parameters come in many classes, so they are recognised by a cast to their common base
        // instead of by a single class id.
        if (owner->cast(eOmxClass_Param)) ownerParam = OmxParamPtr(owner);
        break;
    }
}

namespace {

// A negative number of 32 bits keeps its 32-bit two's complement (-1 shows FFFFFFFF); wider
// numbers show all their 64 bits.
CString hex(const LeadingNumber& n) {
    CString t;
    // The 32-bit form reaches down to -2147483648, shown as 80000000; -2147483649 already shows
    // FFFFFFFF7FFFFFFF.
    if (!n.negative)
        t.Format(u"%llX", static_cast<unsigned long long>(n.magnitude));
    else if (n.magnitude <= uint64_t(1) << 31)
        t.Format(u"%X", static_cast<uint32_t>(0u - static_cast<uint32_t>(n.magnitude)));
    else
        t.Format(u"%llX", static_cast<unsigned long long>(0ull - n.magnitude));
    return t;
}

// The text of a number by the coded type's base data type: 2 hexadecimal, 7 decimal, else none.
CString byCodedType(const LeadingNumber& n, const OmxDiagCodedTypePtr& ct) {
    CString t;
    if (!ct) return t;
    // Other base types leave the text empty, and padHex keeps it so: the field stays blank instead
    // of showing zeros.
    if (ct->getBaseDataType() == eOmxDataType_AUint32)
        t = hex(n);
    else if (ct->getBaseDataType() == eOmxDataType_ABytefield)
        t.Format(n.negative ? u"-%llu" : u"%llu", static_cast<unsigned long long>(n.magnitude));
    return t;
}

}  // namespace

// The first owner set decides, in the order DOP, MUX, parameter. For "26" under a DOP with a
// 16-bit AUint32 type, hex gives 1A and the width 4 makes it 001A.
CString formatStringValueHex(const CString& valueText, const CodedValueOwners& owners) {
    LeadingNumber value;
    if (valueText.IsEmpty() || !leadingDecimal(valueText, value)) return CString();
    if (owners.ownerDop) {
        OmxDiagCodedTypePtr ct = owners.ownerDop->getDiagCodedType();
        return padHex(byCodedType(value, ct), hexWidthOf(ct.get()));
    }
    if (owners.ownerMux) {
        // Plain hex with four digits is the fallback; it is replaced as soon as the switch key's
        // DOP has a coded type, even if that type yields an empty text.
        CString text = hex(value);
        int width = 4;
        if (OmxSwitchKeyPtr key = owners.ownerMux->getSwitchKey()) {
            OmxDataObjectPropPtr dop(key->getDataObjectPropRefTarget());
            if (OmxDiagCodedTypePtr ct = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr()) {
                text = byCodedType(value, ct);
                width = hexWidthOf(ct.get());
            }
        }
        return padHex(text, width);
    }
    if (owners.ownerParam) {
        CString text = hex(value);
        int width = 4;
        // Only an NRC constant follows its own coded type, and without one it shows nothing. Other
        // parameters show hex with at least four digits.
        if (paramTypeOf(owners.ownerParam.object()) == static_cast<int>(eOmxParamType_NrcConst)) {
            OmxDiagCodedTypePtr ct = owners.ownerParam->getDiagCodedType();
            text = byCodedType(value, ct);
            width = hexWidthOf(ct.get());
        }
        return padHex(text, width);
    }
    return CString();
}

// The integer part of the value itself: 1.5 shows 0001, 1e+20 nothing (beyond 64 bits).
CString formatDoubleValueHex(const OmxV& v, const OmxDataObjectPropPtr& ownerDop) {
    return formatDoubleValueHex(v.hasContent(), v.getContent(), ownerDop);
}

CString formatDoubleValueHex(bool has, double value, const OmxDataObjectPropPtr& ownerDop) {
    if (!has) return CString();
    const double d = std::trunc(value);
    // Converting a double outside the range of long long is undefined, so such values, infinities
    // and NaN end here. The bounds are exact doubles: -2^63 is allowed, 2^63 is not.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return CString();
    CString t;
    // Unlike hex(), this shows negative numbers with all 64 bits: -1.5 is cut to -1 and gives
    // FFFFFFFFFFFFFFFF whatever the width.
    t.Format(u"%llX", static_cast<unsigned long long>(static_cast<long long>(d)));
    OmxDiagCodedTypePtr ct = ownerDop ? ownerDop->getDiagCodedType() : OmxDiagCodedTypePtr();
    return padHex(t, hexWidthOf(ct.get()));
}

CString formatServiceId(OmxRequest& request) {
    uint32_t id = 0;
    CString t;
    // At least two digits, so 5 shows 05; a request without an identifier gives an empty text.
    if (requestServiceId(request, id)) t.Format(u"%02X", id);
    return t;
}

CString formatDecimalTextAsHex4(const CString& text) {
    CString t;
    // wcstoul stops at the first character that is no digit and gives 0 when there is no number:
    // "26" shows 001A, an empty text 0000.
    t.Format(u"%X", wcstoul(text, nullptr, 10));
    return padHex(t.IsEmpty() ? CString(u"0") : t, 4);
}

CString formatKeyNum(OmxTableRow& row) {
    const CString key(row.getKey());
    OmxTablePtr table(reinterpret_cast<ODBObject&>(row).getParent());
    OmxDataObjectPropPtr dop(table ? table->getKeyDopRefTarget() : ODBObjectPtr());
    OmxCompuMethodPtr cm = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
    // Without a text table the key is itself the number. With one, the key is a physical text, and
    // the number has to be found through the scale that carries this text.
    if (!cm || cm->getCategory() != eOmxCompuCategory_Texttable) return formatDecimalTextAsHex4(key);
    if (OmxCompuInternalToPhysPtr i2p = cm->getCompuInternalToPhys()) {
        for (uint32_t i = 0; i < i2p->getCompuScalesCount(); ++i) {
            OmxCompuScalePtr scale = i2p->getCompuScales(i);
            OmxCompuConstPtr cc = scale->getCompuConst();
            OmxVtPtr vt = cc ? cc->getVt() : OmxVtPtr();
            // The text must match exactly, and the first matching scale wins.
            if (!vt || CString(vt->getContent()) != key) continue;
            OmxLowerLimitPtr lower = scale->getLowerLimit();
            OmxDiagCodedTypePtr ct = dop->getDiagCodedType();
            // The four digits are widened to the coded type's width but never shortened: a lower
            // limit of 26 shows 0000001A for 32 bits and 001A for 8. A scale without a lower limit
            // counts as 0.
            return padHex(formatDecimalTextAsHex4(lower ? CString(lower->getContent()) : CString()), hexWidthOf(ct.get()));
        }
    }
    // Also reached when the method has no internal-to-physical part at all.
    return CString(u"Key not found: ") + key;
}

CString formatSourceLayer(ODBObject* object) {
    // The search starts at the object itself, so a layer names itself and anything else its
    // nearest enclosing layer.
    ODBObject* layer = object;
    while (layer && !layer->cast(eOmxClass_DiagLayer)) layer = layer->getParent();
    if (!layer) return CString();
    auto* named = omxCast<OmxNamedObject>(layer);
    OmxLongNamePtr ln = named->getLongName();
    CString name = ln ? CString(ln->getContent()) : CString();
    // The mark tells a short name used as a substitute from a real long name.
    if (name.IsEmpty()) name = CString(named->getShortName()) + kelmot::names::NoLongNameMark;
    const char16_t* format = nullptr;
    switch (layer->getClassId()) {
    case eOmxClass_Protocol: format = u"[P] %s"; break;
    case eOmxClass_EcuSharedData: format = u"[LIB] %s"; break;
    case eOmxClass_BaseVariant: format = u"[BASE] %s"; break;
    case eOmxClass_FunctionalGroup: format = u"[FG] %s"; break;
    case eOmxClass_EcuVariant: format = u"[ECU] %s"; break;
    // A layer of another class shows nothing, even though it has a name.
    default: return CString();
    }
    CString t;
    t.Format(format, static_cast<const char16_t*>(name));
    return t;
}

// ---------------------------------------------------------------- CSourceEdit

void CSourceEdit::setObject(ODBObject* object) {
    // The new reference is taken before the old one is released; otherwise binding the same object
    // again could destroy it in between. Passing null just drops the reference.
    if (object) object->AddRef();
    ODBObject* old = boundObject;
    boundObject = object;
    if (old) old->Release();
}

void CSourceEdit::bind(ODBObject* object, CVDlgCtrlParent* newCreator) {
    const bool blocked = attachForBind(false);
    // The object must be set before the refresh below, which builds the text from it.
    setObject(object);
    creator = newCreator;
    if (blocked) makeReadOnly();
    refresh();
}

void CSourceEdit::refresh() {
    // Without a bound object the formatted text is empty, so the field is cleared.
    guardedShow([&] { setWindowTextIfChanged(this, formatSourceLayer(boundObject)); });
}

bool CSourceEdit::isBound(const ODBObject* object) const {
    // Objects are matched by id, not by address; null matches nothing.
    return boundObject && object && boundObject->getId() == object->getId();
}

// ---------------------------------------------------------------- CDefaultPDUEdit

std::vector<ODBObjectPtr> CDefaultPDUEdit::layers() {
    // Short names are resolved from the layer currently selected in the manager, not from the
    // layer that holds the request.
    DbManager* m = getDbManager();
    OmxDiagLayerPtr current = m ? m->getCurrentDiagLayer() : OmxDiagLayerPtr();
    return inheritedLayerObjects(current.object(), true);
}

void CDefaultPDUEdit::bind(ODBObject* object, CVDlgCtrlParent*) {
    attachToDbManager(this);
    store(omxCast<OmxRequest>(object));
    refresh();
}

void CDefaultPDUEdit::formatValue(ODBObject* object, CString& text) {
    text.Empty();
    OmxRequest* r = omxCast<OmxRequest>(object);
    if (!r) return;
    // buildDefaultPdu throws when a parameter has no known length; the field then shows nothing
    // rather than part of a PDU.
    try {
        auto field = JqvByteFieldImpl::createInstance();
        field->setBytes(buildDefaultPdu(*r, layers()));
        text = CString(field->getString(u',').c_str());
    } catch (...) {
        text.Empty();
    }
}

void CDefaultPDUEdit::refresh() {
    // While commit is storing, a change notice arriving here would overwrite the typed text from a
    // request that is only partly written.
    if (committing) return;
    CFlagGuard guard(refreshing);
    // With no request bound the window keeps the text it has.
    if (!boundObject) return;
    CString text;
    formatValue(reinterpret_cast<ODBObject*>(boundObject), text);
    SetWindowText(text);
}

void CDefaultPDUEdit::commit() {
    if (!boundObject || committing) return;
    CString text;
    GetWindowText(text);
    bool stored = false;
    {
        // The guard's block ends before objectChanged is called, so the refresh that the notice
        // may cause is not turned away and can show the stored PDU.
        CFlagGuard guard(committing);
        try {
            auto field = JqvByteFieldImpl::createInstance();
            field->init(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
            // Length is checked for all constants before the first is written, so a PDU that is
            // too short changes nothing; the typed text stays in the window.
            setRequestPdu(*boundObject, field->getBytes(), layers());
            stored = true;
        } catch (...) {
            // Unreadable text or a PDU the request cannot take: nothing is stored.
        }
    }
    // No notice goes out when the commit happens in the middle of a refresh, which would otherwise
    // set off another one.
    if (stored && !refreshing)
        if (DbManager* m = getDbManager()) m->objectChanged(reinterpret_cast<ODBObject*>(boundObject));
}

void CDefaultPDUEdit::clear() {
    // The PDU is made from the parameters: "no PDU" leaves their coded constants as they are.
    refresh();
}

void CDefaultPDUEdit::onObjectChanged(ODBObject* object) {
    if (!boundObject || !object) return;
    const uint32_t id = reinterpret_cast<ODBObject*>(boundObject)->getId();
    // A change to the request or to a direct child, such as one of its parameters, can alter the
    // PDU. Changes deeper down or in a referenced DOP do not refresh the field.
    if (object->getId() == id || (object->getParent() && object->getParent()->getId() == id)) refresh();
}

// ---------------------------------------------------------------- DATA

namespace {

// At most one pointer is set; both stay null for an object that is neither kind, which reads as
// empty text and ignores writes.
struct DataForm {
    OmxData* data = nullptr;
    OmxFlashdata* flash = nullptr;
};

DataForm formOf(ODBObject* object) {
    DataForm f;
    if (!object) return f;
    f.data = omxCast<OmxData>(object);
    if (!f.data) f.flash = omxCast<OmxFlashdata>(object);
    return f;
}

}  // namespace

CString dataTextOf(ODBObject* object) {
    const DataForm f = formOf(object);
    if (f.data) return CString(f.data->getContent());
    if (f.flash) return CString(f.flash->getData());
    return CString();
}

void setDataTextOf(ODBObject* object, const CString& text) {
    const DataForm f = formOf(object);
    if (f.data)
        f.data->setContent(static_cast<const char16_t*>(text));
    else if (f.flash)
        f.flash->setData(static_cast<const char16_t*>(text));
}

// When cut comes back true, the text is only the beginning of the data. Handing it to
// setDataTextOf would lose the rest.
CString shownDataTextOf(ODBObject* object, bool& cut) {
    cut = false;
    const DataForm f = formOf(object);
    const CString text = dataTextOf(object);
    int format = 0;
    if (f.data) {
        // DATA has no format of its own here and takes it from the data record above it, while
        // flash data carries its own.
        if (OmxDataRecord* record = omxCast<OmxDataRecord>(object->getParent())) format = static_cast<int>(record->getDataformat());
    } else if (f.flash) {
        if (OmxDataformatPtr df = f.flash->getDataformat()) format = static_cast<int>(df->getSelection());
    }
    if (format != static_cast<int>(eOmxDataformatSelection_Binary)) return text;
    try {
        auto field = JqvByteFieldImpl::createInstance();
        field->init(std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
        // A field of length 256 is returned exactly as stored; one of 257 is shortened, and its
        // text is then written anew by the byte field.
        if (field->getLength() <= 256) return text;
        cut = true;
        return CString(field->left(256)->getString().c_str());
    } catch (...) {
        return text;   // no byte string: shown as it is
    }
}
