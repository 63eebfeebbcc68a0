// The "Length [Bit]" column of the ECU view's parameter lists: how many bits a parameter
// occupies, derived from its coding and shown in the edit's presentation. Display only: what is
// typed is read and never written.
#pragma once

#include "editors/numeric/NumEdits.h"
#include "platform/orvadb/orvadb.h"

class CParamBitLengthUnsignedEdit : public CZebUNumEdit {
public:
    ~CParamBitLengthUnsignedEdit() override;

    // The bit length in the presentation (0 hexadecimal, 2 binary, else decimal), "n.a." when
    // the coding gives none, empty without parameter.
    static CString formatBitLength(ODBObject* param, int presentation);
    CString formatBitLength(ODBObject* param) const { return formatBitLength(param, presentation()); }

    void refresh() override;
    void commit() override;
    void formatValue(ODBObject* object, CString& text) override;
    void bind(ODBObject* object, CVDlgCtrlParent* creator) override;
    bool isBoundTo(ODBObject* object) override { return object && object == m_param.get(); }
    ODBObject* boundParameter() const { return m_param.get(); }

private:
    ODBObjectPtr m_param;
    CVDlgCtrlParent* m_creator = nullptr;
};
