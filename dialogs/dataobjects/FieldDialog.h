// The page of the four kinds of FIELD: the template holds the controls of all kinds, the page
// keeps those of the element's kind. An end-marker field shows its termination value as text,
// or as a choice among the texts of its end-marker DOP's text table.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/special/SpecialTexts.h"
#include "panels/ElementPage.h"

class CFieldDialog : public CElementPage {
    DECLARE_DYNAMIC(CFieldDialog)
public:
    explicit CFieldDialog(const PropertyPageArgs& args);

    // End-marker fields: the choice for a TEXTTABLE end-marker DOP, else the text editor; the
    // value stays as it is either way.
    void updateTerminationValueField();
    void onObjectChanged(ODBObject* object) override;
    bool terminationChoiceActive() const { return m_comboActive; }
    // The kind of the element: 62, 63, 64 or 66.
    DbObjectClass kind() const { return m_kind; }

    CSubDlgFrame m_nameFrame;
    CIsVisibleCheckBoxV<OmxField> m_visible;
    COffsetUnsignedEdit<OmxDynamicLengthField> m_offset;
    CItemByteSizeUnsignedEdit<OmxStaticField> m_itemByteSize;
    CFixedNumberOfItemsUnsignedEdit<OmxStaticField> m_fixedItems;
    CMinNumberOfItemsUnsignedEditV<OmxEndOfPduField> m_minItems;
    CMaxNumberOfItemsUnsignedEditV<OmxEndOfPduField> m_maxItems;
    CBasicStructureAndEnvdataDescRefRefCtrl<OmxField> m_structureRef;
    CDataObjectPropRefRefCtrl<OmxDynEndDopRef> m_endDopRef;
    CTerminationValueStringEdit<OmxDynEndDopRef> m_terminationText;
    CTerminationValueCombo<OmxDynEndDopRef> m_terminationChoice;
    CBytePositionUnsignedEdit<OmxDetermineNumberOfItems> m_bytePosition;
    CBitPositionUnsignedEditV<OmxDetermineNumberOfItems> m_bitPosition;
    CDataObjectPropRefRefCtrl<OmxDetermineNumberOfItems> m_determineDopRef;

protected:
    void initPage() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void hideControls(std::initializer_list<int> ids);
    bool m_comboActive = false;
    DbObjectClass m_kind = 0;
};
