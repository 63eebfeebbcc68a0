// The panel of one DIAG-CODED-TYPE: how a value is coded on the wire. Only the fields of the
// coded type's kind of length information are enabled; an author's change of that kind removes
// what the new kind does not hold. Given a creator, a panel over an absent coded type has its
// fields enabled, and the first input makes the coded type through the creator.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/choice/TypeCombos.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/SpecialRefs.h"

class CCodedTypeDialog : public CSubDialog, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CCodedTypeDialog)
public:
    // object of another class than DIAG-CODED-TYPE (or none) gives a panel without element.
    CCodedTypeDialog(ODBObject* object, bool readOnly);
    // owner is the element the coded type belongs to; creator makes it there on the first input.
    CCodedTypeDialog(ODBObject* object, bool readOnly, ODBObject* owner, CVDlgCtrlParent* creator);
    ~CCodedTypeDialog() override;

    // The coded type, made through the creator when absent; the other fields then edit it too.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;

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
    void onObjectDeleted(ODBObject* object) override;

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
    afx_msg void OnSelchangeLengthInfo();
    afx_msg void OnSelchangeEcuLengthInfo();
    DECLARE_MESSAGE_MAP()

    void makeOfPickedKind(CComboBox& combo);

    OmxDiagCodedType* element() const;
    bool writable() const;
    // No coded type yet, and the creator may make one.
    bool canCreate() const;
    // Binds every field to the coded type (null: none, to be made by the creator) but skip.
    void bindFields(CDbControl* skip);
    ODBObject* owner() const;
    // Removes from the coded type what its new kind of length information does not hold; runs
    // inside the kind change's undo step.
    void clearOtherKindsAttributes(int kind);
    bool concerns(ODBObject* object) const;

    ODBObjectPtr m_codedType;
    ODBObjectPtr m_owner;
    CVDlgCtrlParent* m_creator = nullptr;
    bool m_enabled = false;
    uint32_t m_rememberedDataType = 0;
    int m_rememberedKind = 0;
    bool m_updating = false;
    bool m_making = false;   // the creator is making the coded type
};
