// The panel of one PARAM: its byte and bit position and the fields of its kind, the coded-type
// panel of a CODED-CONST or NRC-CONST and the coded values of an NRC-CONST.
#pragma once

#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/typed/TypedValue.h"
#include "lists/GridInstances.h"

class CParamDlg : public CSubDialog, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CParamDlg)
public:
    // object of another class than PARAM (or none) gives a panel that binds nothing.
    CParamDlg(ODBObject* object, DbManager* manager, bool readOnly);
    ~CParamDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void enableControls(int enable) override {}

    // Hides every kind's controls (the fixed list of the template) and repaints the panel.
    void hideAllKindControls();
    // Shows the byte and bit position and the fields of the parameter's kind, stacked below them.
    void layoutKindControls();
    void widenPositionColumnFor(CWnd* group);

    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    // The parameter's DIAG-CODED-TYPE for the coded-type panel, made (of the standard length,
    // A_UINT32) when it has none and the panel may write.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    void onDeleteCommand() override;

    ODBObject* param() const { return m_param.get(); }
    CSubDialog* codedTypePanel() const { return m_codedTypeFrame.getSubDialog(); }

    // The kind controls in the order hideAllKindControls hides them, ended by -1.
    static const int kKindControls[];

    CCodedValuesSetControl m_codedValues;
    CBytePositionUnsignedEditV<OmxParam> m_bytePosition;
    CBitPositionUnsignedEditV<OmxParam> m_bitPosition;
    CValueAnyValueEdit<OmxParam> m_physicalDefaultValue;
    CBitLengthUnsignedEdit<OmxParam> m_bitLength;
    CValueAnyValueEdit<OmxParam> m_codedValue;
    CValueAnyValueEdit<OmxParam> m_physConstantValue;
    CDopRefRefCtrl<OmxParam> m_dopBaseRef;
    CSysparamStringEditCombo<OmxParam> m_sysparam;
    CDopRefRefCtrl<OmxParam> m_dopRef;
    COmxRowFragmentTargetCombo<OmxParam> m_target;
    CByteLengthUnsignedEdit<OmxParam> m_byteLength;
    CRequestBytePosUnsignedEdit<OmxParam> m_requestBytePos;
    CSubDlgFrame m_codedTypeFrame;
    CTableRefRefCtrl<OmxParam> m_tableRef;
    CTableKeyRefRefCtrlHandMade<OmxParam> m_tableKeyRef;
    CTableRowRefRefCtrl<OmxParam> m_tableRowRef;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    OmxParam* element() const;
    bool writable() const;
    bool codedValuesFocused() const;
    // Stacks group (and the edit inside it) below reference.
    void stackBelow(int group, int edit, int reference);

    ODBObjectPtr m_param;
    DbManager* m_manager = nullptr;
    OmxDiagLayerPtr m_layer;
};
