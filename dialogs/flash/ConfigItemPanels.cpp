/*
 * Edits the option items of a configuration record, and the item values of an option item, in two
 * nested panels of the same pattern. Each has a grid of rows and frames that fillPanels loads with
 * fresh subpanels for a given row. The option items panel puts a whole item values panel in one of
 * its frames, so a choice leads from record to option item to item value to that value's audience.
 * The owner handed to the constructor is what rows are appended to and removed from, and the
 * read-only flag is passed down to every subpanel.
 */
#include "dialogs/flash/ConfigItemPanels.h"

#include "appconfig/settings.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/AudienceDialog.h"
#include "panels/ElementPage.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/resources/audience_resource.h"

namespace {
constexpr const char16_t* kItemsHelp = u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html";
// The first class is that of the owner, the second that of the grid's rows; they have to agree
// with the casts in appendRow and removeRow of the panel that uses the setup.
constexpr CRowPanelsDialog::Setup kItemValues{eOmxClass_OptionItem, eOmxClass_ItemValue, nullptr, CRowPanelsDialog::Follow::kUserDeletes};
constexpr CRowPanelsDialog::Setup kOptionItems{eOmxClass_ConfigRecord, eOmxClass_OptionItem, u"OptionItems", CRowPanelsDialog::Follow::kUserDeletes};
}  // namespace

// Picks the object that a cell of the item value grid edits. Columns 1 and 4, Meaning and
// Description, belong to child objects and the rest to the value itself, so the numbers must
// follow the column order in CItemValuesDialog::OnInitDialog. With create false a missing child is
// not made, so reading a cell does not change the model; with true it is added for the edit. A row
// of another class comes back unchanged.
ODBObjectPtr itemValueCell(ODBObject* row, int column, bool create) {
    auto* value = omxCast<OmxItemValue>(row);
    if (!value) return ODBObjectPtr(row);
    if (column == 1) return create ? value->getOrCreateMeaning() : value->getMeaning();
    if (column == 4) return create ? value->getOrCreateDescription() : value->getDescription();
    return ODBObjectPtr(row);
}

// ---------------------------------------------------------------- item values

BEGIN_MESSAGE_MAP(CItemValuesDialog, CRowPanelsDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CItemValuesDialog::CItemValuesDialog(ODBObject* optionItem, bool readOnlyFlag)
    : CRowPanelsDialog(kItemValues, optionItem, readOnlyFlag, m_grid, {&m_audienceFrame}) {}

// The audience frame is attached before the first row is shown, because fillPanels needs it to
// hold the panel. The alignment comes last, when the controls are in place.
BOOL CItemValuesDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_IV_LIST, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_IV_LIST, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_IV_LIST, 0, AlignKind::WidthPercent, 50);
    layout.AddItem(IDC_IV_LIST, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, IDC_IV_LIST, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, IDC_IV_LIST, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, 0, AlignKind::BottomAtBottom, -8);
    m_audienceFrame.SubclassDlgItem(IDC_IV_AUDIENCE_FRAME, this);
    m_grid.SubclassDlgItem(IDC_IV_LIST, this);
    m_grid.init(getDbManager(), u"IDX_OPTION_ITEMS_VALUE_CTRL", eOmxClass_ItemValue);
    // Columns count from 0 in this order, and itemValueCell relies on Meaning being 1 and
    // Description being 4. Those two use editors for the child's class instead of OmxItemValue.
    addEditorColumn(m_grid, u"PhysConstantValue", new CPhysConstantValueStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Meaning", new CContentStringEdit<OmxText>);
    addEditorColumn(m_grid, u"Key", new CKeyStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Rule", new CRuleStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Description", new CContentStringEdit<OmxItemDescription>);
    finishRowGrid(m_grid, OmxOptionItemPtr(m_owner), readOnly);
    showFirstRowOfFocusedGrid();
    layout.AlignItems(this);
    return TRUE;
}

// Expects an item value, as the cast is used without a test. It asks with getAudience and not with
// a creating call, so this method adds no audience to a value that has none.
void CItemValuesDialog::fillPanels(ODBObject* value) {
    OmxAudiencePtr audience = omxCast<OmxItemValue>(value)->getAudience();
    replaceFramePanel(m_audienceFrame, new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE, readOnly);
}

// Returns the new value as a plain object, so that the shared base class can handle rows without
// knowing their type.
ODBObjectPtr CItemValuesDialog::appendRow() {
    return ODBObjectPtr(omxCast<OmxOptionItem>(m_owner)->appendItemValues().object());
}

void CItemValuesDialog::removeRow(ODBObject* value) { omxCast<OmxOptionItem>(m_owner)->removeItemValues(value); }

BOOL CItemValuesDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kItemsHelp);
    return TRUE;
}

// ---------------------------------------------------------------- option items

BEGIN_MESSAGE_MAP(COptionItemsDialog, CRowPanelsDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_NOTIFY(TCN_SELCHANGE, IDC_OI_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

COptionItemsDialog::COptionItemsDialog(ODBObject* record, bool readOnlyFlag)
    : CRowPanelsDialog(kOptionItems, record, readOnlyFlag, m_grid,
                       {&m_readAudienceFrame, &m_writeAudienceFrame, &m_itemValuesFrame}) {}

// Drops the panels here, while the frames that this class passed to its base still exist; a
// derived class's members are already destroyed when the base destructor runs.
COptionItemsDialog::~COptionItemsDialog() { dropPanels(); }

BOOL COptionItemsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_OI_LIST, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_OI_LIST, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_OI_LIST, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_OI_LIST, 0, AlignKind::HeightPercent, 45);
    layout.AddItem(IDC_OI_TABS, IDC_OI_LIST, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_OI_TABS, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_OI_TABS, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, IDC_OI_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, AlignKind::BottomAtBottom, 0);
    // The write audience and item values frames copy the rectangle of the read audience frame, so
    // the three tab pages lie on top of each other and only that frame needs rules of its own.
    for (UINT id : {IDC_OI_WRITE_AUDIENCE_FRAME, IDC_OI_ITEM_VALUES_FRAME})
        for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(id, IDC_OI_READ_AUDIENCE_FRAME, kind, 0);
    m_tabCtrl.SubclassDlgItem(IDC_OI_TABS, this);
    // The indexes 0 to 2 are the page numbers that m_tabPage is checked against below.
    m_tabCtrl.InsertItem(0, u"ReadAudience");
    m_tabCtrl.InsertItem(1, u"WriteAudiece");
    m_tabCtrl.InsertItem(2, u"ItemValues");
    m_readAudienceFrame.SubclassDlgItem(IDC_OI_READ_AUDIENCE_FRAME, this);
    m_writeAudienceFrame.SubclassDlgItem(IDC_OI_WRITE_AUDIENCE_FRAME, this);
    m_itemValuesFrame.SubclassDlgItem(IDC_OI_ITEM_VALUES_FRAME, this);

    DbManager* manager = getDbManager();
    m_grid.SubclassDlgItem(IDC_OI_LIST, this);
    m_grid.init(manager, u"IDX_CONFIG_RECORD_OPTION_ITEMS_CTRL", eOmxClass_OptionItem);
    addNameColumns(m_grid, new CShortNameStringEdit<OmxOptionItem>, u"TI", readOnly, manager);
    addEditorColumn(m_grid, u"BytePosition", new CBytePositionUnsignedEdit<OmxOptionItem>);
    addEditorColumn(m_grid, u"BitPosition", new CBitPositionUnsignedEditV<OmxOptionItem>);
    addEditorColumn(m_grid, u"Semantic", new CSemanticStringEdit<OmxOptionItem>);
    addEditorColumn(m_grid, u"DataObjectPropRef", new CDataObjectPropRefRefCtrl<OmxOptionItem>);
    addEditorColumn(m_grid, u"PhysicalDefaultValue", new CPhysicalDefaultValueStringEdit<OmxOptionItem>);
    finishRowGrid(m_grid, OmxConfigRecordPtr(m_owner), readOnly);
    // The three frames are already attached at this point, as showing a row can call for its
    // panels.
    showFirstRowOfFocusedGrid();
    layout.AlignItems(this);
    // Returns to the remembered tab if it is 0, 1 or 2; a value such as -1 or 3 gives tab 0.
    // SetCurSel sends no TCN_SELCHANGE, so showTabPage has to be called by hand.
    m_tabCtrl.SetCurSel(m_tabPage >= 0 && m_tabPage < 3 ? m_tabPage : 0);
    showTabPage();
    return TRUE;
}

// The cast relies on fillPanels putting no other type of panel in this frame. The result is null
// while the frame has no panel, so test it before use.
CItemValuesDialog* COptionItemsDialog::itemValuesPanel() const {
    return static_cast<CItemValuesDialog*>(m_itemValuesFrame.getSubDialog());
}

// Replaces all three panels, including those on hidden tabs, so that none still shows the previous
// option item. The item values panel gets the option item itself as its owner, while the audience
// panels get the item's read and write audiences.
void COptionItemsDialog::fillPanels(ODBObject* object) {
    auto* item = omxCast<OmxOptionItem>(object);
    {
        OmxReadAudiencePtr audience = item->getReadAudience();
        replaceFramePanel(m_readAudienceFrame, new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE,
                          readOnly);
    }
    {
        OmxWriteAudiencePtr audience = item->getWriteAudience();
        replaceFramePanel(m_writeAudienceFrame, new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE,
                          readOnly);
    }
    replaceFramePanel(m_itemValuesFrame, new CItemValuesDialog(object, readOnly), IDD_ITEM_VALUES, readOnly);
}

ODBObjectPtr COptionItemsDialog::appendRow() {
    return ODBObjectPtr(omxCast<OmxConfigRecord>(m_owner)->appendOptionItems().object());
}

// The item is removed from the record in m_owner, so it must be one of that record's option items.
void COptionItemsDialog::removeRow(ODBObject* item) { omxCast<OmxConfigRecord>(m_owner)->removeOptionItems(item); }

// Returning TRUE marks the help request as handled. Both panels open the same help page.
BOOL COptionItemsDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kItemsHelp);
    return TRUE;
}
