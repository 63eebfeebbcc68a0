// The PHYSICAL-TYPE of a DOP, DTC-DOP or function parameter: its data type, display radix and
// precision; radix and precision are offered only for the data types they belong to.
#pragma once

#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"

class CPhysicalTypeDialog : public CSubDialog {
public:
    // object of another class than PHYSICAL-TYPE binds nothing.
    CPhysicalTypeDialog(ODBObject* object, bool readOnly);
    ~CPhysicalTypeDialog() override;

    BOOL OnInitDialog() override;
    // 1 enables the three fields with their labels, any other value disables them.
    void enableControls(int enable) override;
    // Enables what the data type, the owner's compu method and the read-only flag allow.
    void updateControlStates();
    void onObjectChanged(ODBObject* object) override;

    OmxPhysicalType* physicalType() const { return m_type.get(); }

    COmxDataTypeBaseDataTypeCombo<OmxPhysicalType, eOmxPhysicalDataType, 0> m_dataType;
    COmxRadixDisplayRadixCombo<OmxPhysicalType> m_radix;
    CPrecisionUnsignedEditV<OmxPhysicalType> m_precision;

private:
    // The author changed the data type here: radix and precision of other types go with it.
    void dropAttributesOfOtherTypes();
    bool concerns(ODBObject* object) const;

    OmxPhysicalTypePtr m_type;
    bool m_dropping = false;
};
