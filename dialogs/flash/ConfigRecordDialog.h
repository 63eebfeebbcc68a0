// The page of a CONFIG-RECORD: its CONFIG-ID and default data record reference, the panels of
// its item collections and audience on tabs, and the optional CONFIG-ID-ITEM and DATA-ID-ITEM
// with their own tabs, added and deleted by two buttons.
#pragma once

#include <type_traits>

#include "dialogs/flash/resources/flash_resource.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The panel of a CONFIG-ID-ITEM or DATA-ID-ITEM: byte position (empty stores 0), optional bit
// position (empty removes it), semantic and DOP reference.
template <class T>
class CIdItemDialog : public CSubDialog {
public:
    static constexpr bool kConfigId = std::is_same_v<T, OmxConfigIdItem>;
    static constexpr UINT kTemplate = kConfigId ? IDD_CONFIG_ID_ITEM : IDD_DATA_ID_ITEM;
    static constexpr IdItemIds kIds = kConfigId ? kConfigIdItemIds : kDataIdItemIds;

    CIdItemDialog(ODBObject* item, bool readOnly);
    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    CSubDlgFrame m_nameFrame;
    CBytePositionUnsignedEdit<T> m_bytePosition;
    CBitPositionUnsignedEditV<T> m_bitPosition;
    CSemanticStringEdit<T> m_semantic;
    CDataObjectPropRefRefCtrl<T> m_dataObjectPropRef;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_item;
};
using CConfigIdItemDialog = CIdItemDialog<OmxConfigIdItem>;
using CDataIdItemDialog = CIdItemDialog<OmxDataIdItem>;

using CSystemItemsGrid = CPartCellsGrid<CSystemItemsControl, namedParamCell>;

// The SYSTEM-ITEMS of a record in one grid, every attribute edited in its cell.
class CSystemItemDialog : public CSubDialog {
public:
    CSystemItemDialog(ODBObject* record, bool readOnly);
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onNewCommand() override;
    void onDeleteCommand() override;

    CSystemItemsGrid m_grid;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_record;
};

class CConfigRecordDialog : public CElementPage {
    DECLARE_DYNAMIC(CConfigRecordDialog)
public:
    explicit CConfigRecordDialog(const PropertyPageArgs& args);

    afx_msg void OnConfigIdItemButton();
    afx_msg void OnDataIdItemButton();
    // The captions by what the record has; disabled while nothing may be written.
    void updateItemButtons();

    CButton m_configIdItemButton, m_dataIdItemButton;
    CSubDlgFrame m_nameFrame, m_optionItemsFrame, m_configIdItemFrame, m_dataIdItemFrame, m_systemItemsFrame,
        m_dataRecordsFrame, m_connectorsFrame, m_audienceFrame;
    CConfigIdItemDialog* m_configIdItemPanel = nullptr;
    CDataIdItemDialog* m_dataIdItemPanel = nullptr;
    COmxIdentValueTypeTypeCombo<OmxConfigId> m_configIdType;
    CContentStringEdit<OmxConfigId> m_configIdContent;
    CDefaultDataRecordRefRefCtrl<OmxConfigRecord> m_defaultDataRecordRef;
    int m_configIdItemTab = -1, m_dataIdItemTab = -1;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    // One button's work: the item, its tab and its panel, added or deleted together.
    void toggleItem(bool configId);
    // The item's tab after the others and its panel in its frame.
    void addItemTab(bool configId, ODBObject* item);
    DECLARE_MESSAGE_MAP()
};
