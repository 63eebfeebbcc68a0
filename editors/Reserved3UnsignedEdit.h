// The customer-version field of the database properties: the root's unsigned customer version,
// shown and typed in hexadecimal, one instance of the unsigned-number family.
#pragma once

#include "editors/numeric/NumericFamilies.h"

template <class T>
class CReserved_3UnsignedEdit : public CUnsignedEditT<T, AttrReserved_3> {
public:
    CReserved_3UnsignedEdit() { this->SetValuePresentation(e_JQVHex); }
    using CUnsignedEditT<T, AttrReserved_3>::bindTyped;
    // As the properties dialog binds it: the root as a general object.
    void bindTyped(ODBObject* element, CVDlgCtrlParent* creator, bool readOnly) {
        bindTyped(omxCast<T>(element), creator, readOnly);
    }
};
