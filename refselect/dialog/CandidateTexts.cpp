/*
 * Builds the item texts of the candidate tree. The class of the object picks the form: units, DTCs
 * and table rows get an addition to the short name, SDG captions a substitute when the name is
 * empty, and other classes the bare name. For a row below a table, the key is resolved through the
 * compu method of the table's key DOP, and the text also shows whether the row stands in that
 * table.
 */
#include "refselect/dialog/CandidateTexts.h"

#include "appconfig/profilenames.h"
#include "editors/special/ModelHelpers.h"
#include "editors/special/SpecialTexts.h"
#include "platform/orvadb/orvadb.h"

namespace {

CString shortNameOf(ODBObject* o) { return o ? CString(o->getShortName()) : CString(); }

CString longNameOf(ODBObject* o) {
    OmxNamedObjectPtr named(o);
    OmxLongNamePtr ln = named ? named->getLongName() : OmxLongNamePtr();
    return ln ? CString(ln->getContent()) : CString();
}

// A table holds rows only in its TABLE-ROWS; a referenced row stands in another table.
bool isOwnRow(ODBObject* table, ODBObject* row) { return row->getParent() == table; }

}  // namespace

CString tableRowKeyCode(ODBObject* rowObject, ODBObject* tableObject) {
    OmxTableRowPtr row(rowObject);
    OmxTablePtr table(tableObject);
    CString code;
    OmxDataObjectPropPtr dop(table ? table->getKeyDopRefTarget() : ODBObjectPtr());
    OmxCompuMethodPtr cm = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
    if (row && cm) {
        const CString key(row->getKey());
        // With a text table the key is a physical text, so the internal value comes from the scale
        // whose VT equals it. For key "Low" and a scale with VT "Low" and lower limit "18", the
        // text "18" is converted. The loop runs on, so the last matching scale wins.
        if (cm->getCategory() == eOmxCompuCategory_Texttable) {
            if (OmxCompuInternalToPhysPtr i2p = cm->getCompuInternalToPhys())
                for (uint32_t i = 0, n = i2p->getCompuScalesCount(); i < n; ++i) {
                    OmxCompuScalePtr scale = i2p->getCompuScales(i);
                    OmxCompuConstPtr cc = scale ? scale->getCompuConst() : OmxCompuConstPtr();
                    OmxVtPtr vt = cc ? cc->getVt() : OmxVtPtr();
                    OmxLowerLimitPtr lower = scale ? scale->getLowerLimit() : OmxLowerLimitPtr();
                    if (vt && lower && CString(vt->getContent()) == key)
                        code = formatDecimalTextAsHex4(CString(lower->getContent()));
                }
        } else {
            code = formatDecimalTextAsHex4(key);
        }
    }
    // A missing row, DOP, compu method or matching scale leaves the code empty, which reads as
    // zero.
    return padHex(code.IsEmpty() ? CString(u"0") : code, 4);
}

CString candidateText(ODBObject* object, ODBObject* folderContainer) {
    if (!object) return CString();
    const CString name = shortNameOf(object);
    switch (object->getClassId()) {
    case eOmxClass_Unit: {
        OmxUnitPtr unit(object);
        return name + u" [" + CString(unit->getDisplayName()) + u"]";
    }
    case eOmxClass_Dtc: {
        CString code;
        code.Format(u"%u", static_cast<unsigned>(OmxDtcPtr(object)->getTroubleCode()));
        return name + u" (" + code + u")";
    }
    case eOmxClass_TableRow: {
        OmxTablePtr table(folderContainer);
        if (!table) return name;
        const CString longName = longNameOf(object);
        const CString shown = longName.IsEmpty() ? name + kelmot::names::NoLongNameMark : longName;
        // "]" followed by blanks marks a row of this table, "] ->" one referenced from another.
        return u"[" + tableRowKeyCode(object, folderContainer) + (isOwnRow(folderContainer, object) ? u"]     " : u"] -> ") +
               shown;
    }
    case eOmxClass_SdgCaption:
        return name.IsEmpty() ? CString(u"<SDG>") : name;
    default:
        return name;
    }
}
