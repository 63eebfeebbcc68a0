// The panel of one DIAG-CODED-TYPE: how a value is coded on the wire. Only the fields of the
// coded type's kind of length information are enabled; an author's change of that kind removes
// what the new kind does not hold.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/choice/TypeCombos.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/SpecialRefs.h"

class CCodedTypeDialog : public CSubDialog {
    DECLARE_DYNAMIC(CCodedTypeDialog)
public:
    // object of another class than DIAG-CODED-TYPE (or none) gives a panel without element.
    CCodedTypeDialog(ODBObject* object, bool readOnly);
    ~CCodedTypeDialog() override;

    BOOL OnInitDialog() override;
    // 1 enables every field with its label and sets the enabled flag; other values disable.
    void enableControls(int enable) override;
    // Inside an ECU-CONFIG the ECU-configuration kind combo instead of the normal one and the
    // length key.
    void showLengthInfoControls();
    // Enabled state by the owner, then by the kind of length information; never writes.
    void updateControlStates();

    void onObjectChanged(ODBObject* object) override;
    void onObjectInserted(ODBObject* object) override;

    ODBObject* codedType() const { return m_codedType.get(); }
    bool controlsEnabled() const { return m_enabled; }
    uint32_t rememberedDataType() const { return m_rememberedDataType; }

    COmxDataTypeBaseDataTypeCombo<OmxDiagCodedType, eOmxDataType, 0> m_dataType;
    COmxDiagCodedTypeTypeCombo m_lengthInfo;
    COmxEcuConfigDiagCodedTypeTypeCombo m_ecuLengthInfo;
    COmxTerminationTerminationCombo<OmxDiagCodedType, eOmxTermination, 0> m_termination;
    CMinLengthUnsignedEdit<OmxDiagCodedType> m_minLength;
    CMaxLengthUnsignedEditV<OmxDiagCodedType> m_maxLength;
    CBitLengthUnsignedEdit<OmxDiagCodedType> m_bitLength;
    CBitMaskEdit<OmxDiagCodedType> m_bitMask;
    CCondensedCheckBoxV<OmxDiagCodedType> m_condensed;
    CIsHighlowByteOrderCheckBoxV<OmxDiagCodedType> m_byteOrder;
    COmxEncodingBaseTypeEncodingCombo<OmxDiagCodedType, eOmxEncoding, 0> m_encoding;
    CLengthKeyRefRefCtrlHandMade<OmxDiagCodedType> m_lengthKey;

protected:
    afx_msg void OnSelchangeDataType();
    DECLARE_MESSAGE_MAP()

    OmxDiagCodedType* element() const;
    bool writable() const;
    // Removes from the coded type what its new kind of length information does not hold; runs
    // inside the kind change's undo step.
    void clearOtherKindsAttributes(int kind);
    bool concerns(ODBObject* object) const;

    ODBObjectPtr m_codedType;
    bool m_enabled = false;
    uint32_t m_rememberedDataType = 0;
    int m_rememberedKind = 0;
    bool m_updating = false;
};
