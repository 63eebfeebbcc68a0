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

void repaintNow(CWnd& wnd) {
    wnd.Invalidate(TRUE);
    wnd.UpdateWindow();
}
}  // namespace

ODBObjectPtr itemValueCell(ODBObject* row, int column, bool create) {
    auto* value = omxCast<OmxItemValue>(row);
    if (!value) return ODBObjectPtr(row);
    if (column == 1) return create ? value->getOrCreateMeaning() : value->getMeaning();
    if (column == 4) return create ? value->getOrCreateDescription() : value->getDescription();
    return ODBObjectPtr(row);
}

// ---------------------------------------------------------------- item values

BEGIN_MESSAGE_MAP(CItemValuesDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CItemValuesDialog::CItemValuesDialog(ODBObject* optionItem, bool readOnlyFlag) : m_optionItem(optionItem) {
    readOnly = readOnlyFlag;
}

BOOL CItemValuesDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_IV_LIST, 0, 2, 8);
    layout.AddItem(IDC_IV_LIST, 0, 0, 8);
    layout.AddItem(IDC_IV_LIST, 0, 9, 50);
    layout.AddItem(IDC_IV_LIST, 0, 13, -8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, IDC_IV_LIST, 2, 0);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, IDC_IV_LIST, 1, 8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, 0, 8, -8);
    layout.AddItem(IDC_IV_AUDIENCE_FRAME, 0, 13, -8);
    m_audienceFrame.SubclassDlgItem(IDC_IV_AUDIENCE_FRAME, this);
    m_grid.SubclassDlgItem(IDC_IV_LIST, this);
    m_grid.init(getDbManager(), u"IDX_OPTION_ITEMS_VALUE_CTRL", 372);
    addEditorColumn(m_grid, u"PhysConstantValue", new CPhysConstantValueStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Meaning", new CContentStringEdit<OmxText>);
    addEditorColumn(m_grid, u"Key", new CKeyStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Rule", new CRuleStringEdit<OmxItemValue>);
    addEditorColumn(m_grid, u"Description", new CContentStringEdit<OmxItemDescription>);
    finishRowGrid(m_grid, OmxOptionItemPtr(m_optionItem), readOnly);
    m_grid.endEdit(true);
    if (listHasFocus(m_grid) && m_grid.GetItemCount() > 0) {
        m_grid.setCurrentRow(0);
        onListSelection(m_grid.getRowObject(0).get());
    }
    layout.AlignItems(this);
    return TRUE;
}

void CItemValuesDialog::onListSelection(ODBObject* object) {
    auto* value = omxCast<OmxItemValue>(object);
    if (!value || !m_audienceFrame.GetSafeHwnd()) return;
    dropFramePanel(m_audienceFrame);
    m_shownValue = object;
    OmxAudiencePtr audience = value->getAudience();
    m_audienceFrame.createSubDialog(new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE, readOnly);
    layout.AlignItems(this);
    repaintNow(*this);
}

void CItemValuesDialog::onNewCommand() {
    auto* item = omxCast<OmxOptionItem>(m_optionItem);
    if (!gridCommandApplies(*this, m_grid) || !item) return;
    item->appendItemValues();
    commitOf(getDbManager());
}

void CItemValuesDialog::onDeleteCommand() {
    auto* item = omxCast<OmxOptionItem>(m_optionItem);
    if (!gridCommandApplies(*this, m_grid) || !item) return;
    removeChosenRows(m_grid, 372, [item](ODBObject* value) { item->removeItemValues(value); }, getDbManager());
    m_grid.SetFocus();
}

void CItemValuesDialog::onObjectDeleted(ODBObject* object) {
    if (!object || !object->isA(372)) return;
    if (object != m_shownValue && (readOnly || !listHasFocus(m_grid))) return;
    m_shownValue = nullptr;
    dropFramePanel(m_audienceFrame);
    layout.AlignItems(this);
    repaintNow(*this);
}

BOOL CItemValuesDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kItemsHelp);
    return TRUE;
}

// ---------------------------------------------------------------- option items

BEGIN_MESSAGE_MAP(COptionItemsDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_NOTIFY(TCN_SELCHANGE, IDC_OI_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

COptionItemsDialog::COptionItemsDialog(ODBObject* record, bool readOnlyFlag)
    : m_tabPage(getTabPage(u"OptionItems")), m_configRecord(record) {
    readOnly = readOnlyFlag;
}

COptionItemsDialog::~COptionItemsDialog() {
    dropPanels();
    setTabPage(u"OptionItems", m_tabPage);
}

BOOL COptionItemsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_OI_LIST, 0, 2, 8);
    layout.AddItem(IDC_OI_LIST, 0, 0, 8);
    layout.AddItem(IDC_OI_LIST, 0, 8, -8);
    layout.AddItem(IDC_OI_LIST, 0, 14, 45);
    layout.AddItem(IDC_OI_TABS, IDC_OI_LIST, 3, 8);
    layout.AddItem(IDC_OI_TABS, 0, 0, 8);
    layout.AddItem(IDC_OI_TABS, 0, 8, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, IDC_OI_TABS, 3, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, 0, 8);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, 8, 0);
    layout.AddItem(IDC_OI_READ_AUDIENCE_FRAME, 0, 13, 0);
    for (UINT id : {IDC_OI_WRITE_AUDIENCE_FRAME, IDC_OI_ITEM_VALUES_FRAME})
        for (int kind : {0, 2, 6, 7}) layout.AddItem(id, IDC_OI_READ_AUDIENCE_FRAME, kind, 0);
    m_tabCtrl.SubclassDlgItem(IDC_OI_TABS, this);
    m_tabCtrl.InsertItem(0, u"ReadAudience");
    m_tabCtrl.InsertItem(1, u"WriteAudiece");
    m_tabCtrl.InsertItem(2, u"ItemValues");
    m_readAudienceFrame.SubclassDlgItem(IDC_OI_READ_AUDIENCE_FRAME, this);
    m_writeAudienceFrame.SubclassDlgItem(IDC_OI_WRITE_AUDIENCE_FRAME, this);
    m_itemValuesFrame.SubclassDlgItem(IDC_OI_ITEM_VALUES_FRAME, this);

    DbManager* manager = getDbManager();
    m_grid.SubclassDlgItem(IDC_OI_LIST, this);
    m_grid.init(manager, u"IDX_CONFIG_RECORD_OPTION_ITEMS_CTRL", 369);
    addNameColumns(m_grid, new CShortNameStringEdit<OmxOptionItem>, u"TI", readOnly, manager);
    addEditorColumn(m_grid, u"BytePosition", new CBytePositionUnsignedEdit<OmxOptionItem>);
    addEditorColumn(m_grid, u"BitPosition", new CBitPositionUnsignedEditV<OmxOptionItem>);
    addEditorColumn(m_grid, u"Semantic", new CSemanticStringEdit<OmxOptionItem>);
    addEditorColumn(m_grid, u"DataObjectPropRef", new CDataObjectPropRefRefCtrl<OmxOptionItem>);
    addEditorColumn(m_grid, u"PhysicalDefaultValue", new CPhysicalDefaultValueStringEdit<OmxOptionItem>);
    finishRowGrid(m_grid, OmxConfigRecordPtr(m_configRecord), readOnly);

    m_grid.endEdit(true);
    if (listHasFocus(m_grid) && m_grid.GetItemCount() > 0) {
        m_grid.setCurrentRow(0);
        onListSelection(m_grid.getRowObject(0).get());
    }
    layout.AlignItems(this);
    m_tabCtrl.SetCurSel(m_tabPage >= 0 && m_tabPage < 3 ? m_tabPage : 0);
    showTabPage();
    return TRUE;
}

void COptionItemsDialog::showTabPage() {
    m_tabPage = showFrameOfTab(m_tabCtrl, {&m_readAudienceFrame, &m_writeAudienceFrame, &m_itemValuesFrame});
}

void COptionItemsDialog::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showTabPage();
    if (result) *result = 0;
}

CItemValuesDialog* COptionItemsDialog::itemValuesPanel() const {
    return static_cast<CItemValuesDialog*>(m_itemValuesFrame.getSubDialog());
}

void COptionItemsDialog::dropPanels() {
    dropFramePanel(m_readAudienceFrame);
    dropFramePanel(m_writeAudienceFrame);
    dropFramePanel(m_itemValuesFrame);
}

void COptionItemsDialog::onListSelection(ODBObject* object) {
    auto* item = omxCast<OmxOptionItem>(object);
    if (!item || !object->isA(369) || !m_itemValuesFrame.GetSafeHwnd()) return;
    dropFramePanel(m_readAudienceFrame);
    {
        OmxReadAudiencePtr audience = item->getReadAudience();
        m_readAudienceFrame.createSubDialog(new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE, readOnly);
    }
    dropFramePanel(m_writeAudienceFrame);
    {
        OmxWriteAudiencePtr audience = item->getWriteAudience();
        m_writeAudienceFrame.createSubDialog(new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE,
                                             readOnly);
    }
    dropFramePanel(m_itemValuesFrame);
    m_shownItem = object;
    m_itemValuesFrame.createSubDialog(new CItemValuesDialog(object, readOnly), IDD_ITEM_VALUES, readOnly);
    layout.AlignItems(this);
    repaintNow(*this);
}

void COptionItemsDialog::onNewCommand() {
    auto* record = omxCast<OmxConfigRecord>(m_configRecord);
    if (!gridCommandApplies(*this, m_grid) || !record) return;
    record->appendOptionItems();
    commitOf(getDbManager());
}

void COptionItemsDialog::onDeleteCommand() {
    auto* record = omxCast<OmxConfigRecord>(m_configRecord);
    if (!gridCommandApplies(*this, m_grid) || !record) return;
    removeChosenRows(m_grid, 369, [record](ODBObject* item) { record->removeOptionItems(item); }, getDbManager());
    m_grid.SetFocus();
}

void COptionItemsDialog::onObjectDeleted(ODBObject* object) {
    if (!object || !object->isA(369)) return;
    // Panels left on a deleted item would edit an element that is no longer in the database.
    if (object != m_shownItem && (readOnly || !listHasFocus(m_grid))) return;
    m_shownItem = nullptr;
    dropPanels();
    layout.AlignItems(this);
    repaintNow(*this);
}

BOOL COptionItemsDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kItemsHelp);
    return TRUE;
}
