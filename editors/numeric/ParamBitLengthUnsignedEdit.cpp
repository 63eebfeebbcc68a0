/*
 * Finds the coded type that fixes a parameter's length and turns its bit count into the edit's
 * text. Constants carry that type themselves; the other supported kinds reach it through their DOP
 * reference. Both refresh, for the bound parameter, and formatValue, for an object handed in, end
 * in the static formatBitLength. Committing may have the creator supply a missing parameter, but
 * no length is written to it.
 */
#include "editors/numeric/ParamBitLengthUnsignedEdit.h"

#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/omx.h"

namespace {

// The nearest diagnostic layer above the object, or null.
ODBObjectPtr nearestLayer(ODBObject* object) {
    // The walk starts at the parent, so an object that is itself a layer does not count as its own
    // nearest layer.
    for (ODBObject* o = object ? object->getParent() : nullptr; o; o = o->getParent())
        if (o->isA(eOmxClass_DiagLayer)) return ODBObjectPtr(o);
    return {};
}

OmxDiagCodedTypePtr dopCodedType(const ODBObjectPtr& dop) {
    if (OmxDataObjectPropPtr prop{dop.get()}) return prop->getDiagCodedType();
    if (OmxDtcDopPtr dtcDop{dop.get()}) return dtcDop->getDiagCodedType();
    return {};
}

// The coded type that gives the parameter's length; null when its kind has none.
OmxDiagCodedTypePtr bitLengthCodedType(OmxParam& p) {
    switch (paramTypeOf(&p)) {
    case eOmxParamType_CodedConst:
    case eOmxParamType_NrcConst:
        return p.getDiagCodedType();
    case eOmxParamType_Value:
    case eOmxParamType_PhysConst:
    case eOmxParamType_System:
    case eOmxParamType_LengthKey: {
        const ODBReferencePtr ref = p.getDopRef();
        // A named DOP is looked up here by hand. An ID link, a path reference, an empty short name
        // or no reference at all goes by the resolved target further down.
        if (ref && ref->getKind() == ODBReference::SnRef && !ref->getSnRef().empty()) {
            // A short name counts only in the nearest layer, not in the layers it inherits from.
            OmxDiagLayerPtr layer(nearestLayer(&p).get());
            OmxDiagDataDictionarySpecPtr dd = layer ? layer->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
            if (!dd) return {};
            const MString name = ref->getSnRef();
            // Data object properties are searched first, so they win if a DTC DOP has the same
            // short name.
            if (OmxDataObjectPropPtr prop = dd->findDataObjectProps(name)) return prop->getDiagCodedType();
            if (OmxDtcDopPtr dtcDop = dd->findDtcDops(name)) return dtcDop->getDiagCodedType();
            return {};
        }
        return dopCodedType(p.getDopRefTarget());
    }
    default:
        return {};
    }
}

}  // namespace

CParamBitLengthUnsignedEdit::~CParamBitLengthUnsignedEdit() { destroyView(); }

CString CParamBitLengthUnsignedEdit::formatBitLength(ODBObject* param, int presentation) {
    OmxParamPtr p(param);
    if (!p) return CString();
    OmxDiagCodedTypePtr codedType = bitLengthCodedType(*p);
    // A parameter without a fixed length reads "n.a.", which keeps it apart from the empty text of
    // an object that is no parameter.
    if (!codedType || !codedType->hasBitLength()) return CString(u"n.a.");
    return unsignedToText(codedType->getBitLength(), presentation);
}

void CParamBitLengthUnsignedEdit::refresh() {
    // While commit runs, creating the parameter may trigger notifications; the text is left alone
    // until that is over.
    if (committing) return;
    CFlagGuard guard(refreshing);
    setWindowTextIfChanged(this, formatBitLength(m_param.get()).GetString());
}

void CParamBitLengthUnsignedEdit::commit() {
    if (committing) return;
    CFlagGuard guard(committing);
    if (!m_param && m_creator) {
        ODBObjectPtr created;
        m_creator->getOrCreateObject(created, this);
        // Only an object that really is a parameter is kept, so m_param stays null after a failed
        // or foreign creation and commit ends below.
        if (OmxParamPtr p{created.get()}) m_param = created;
    }
    if (!m_param) return;
    // The text is read in the edit's base and goes nowhere: the length follows from the coding.
    CString text;
    GetWindowText(text);
    (void)textToUnsigned(text.GetString(), presentation());
}

void CParamBitLengthUnsignedEdit::formatValue(ODBObject* object, CString& text) {
    text = OmxParamPtr(object) ? formatBitLength(object) : CString();
}

void CParamBitLengthUnsignedEdit::bind(ODBObject* object, CVDlgCtrlParent* creator) {
    m_param = OmxParamPtr(object) ? ODBObjectPtr(object) : ODBObjectPtr();
    attachToDbManager(this);
    m_creator = creator;
    if (isManagerBlocked()) makeReadOnly();
    refresh();
}
