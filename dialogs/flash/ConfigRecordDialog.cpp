/*
 * Builds the editing page of a configuration record, together with the panels it hosts for
 * identification items and system items. Page setup places the controls, binds the fields, fills
 * the frames with panels and then adds the tabs. Five tabs are fixed; one or two more follow them
 * while the record has the matching item, and their positions are kept in two index members where
 * -1 means no tab. A button press changes the model first, adjusts tab, panel and index once that
 * has succeeded, and commits last. showTabControls relies on the order of the fixed tabs and on
 * the captions of the others.
 */
#include "dialogs/flash/ConfigRecordDialog.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "dialogs/flash/ConfigItemPanels.h"
#include "dialogs/flash/ConnectorPanels.h"
#include "dialogs/flash/DataRecordPanels.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/DescriptionEditDlg.h"
#include "panels/PanelListColumns.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "panels/AudienceDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/audience_resource.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/pavlet/jqvvalue.h"

// ---------------------------------------------------------------- identification item panels

BEGIN_TEMPLATE_MESSAGE_MAP(CIdItemDialog, T, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

template <class T>
CIdItemDialog<T>::CIdItemDialog(ODBObject* item, bool readOnlyFlag) : m_item(item) {
    // readOnly is inherited, so it cannot stand in the initializer list. It has to be set before
    // OnInitDialog runs, which passes it to the name panel and to the four field bindings.
    readOnly = readOnlyFlag;
}

// Places the controls by rules first, then attaches the control objects to their windows and binds
// them to the item. Binding comes after SubclassDlgItem because the bound control shows its value
// in that window.
template <class T>
BOOL CIdItemDialog<T>::OnInitDialog() {
    CSubDialog::OnInitDialog();
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(kIds.byteGroup, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(kIds.byteGroup, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(kIds.byteGroup, 0, AlignKind::WidthPercent, 40, 0);
    // Each group takes its left edge and width from the one above it and starts 8 below it, so the
    // 40 percent width of the byte group sets the width of all four. After the bit group is placed
    // it becomes the reference for the semantic group, and so on; reordering the list reorders the
    // column.
    UINT above = kIds.byteGroup;
    for (UINT group : {kIds.bitGroup, kIds.semanticGroup, kIds.dopGroup}) {
        layout.AddItem(group, above, AlignKind::LeftAtLeft, 0);
        layout.AddItem(group, above, AlignKind::TopAtBottom, 8);
        layout.AddItem(group, above, AlignKind::WidthOf, 0);
        above = group;
    }
    const std::pair<UINT, UINT> fields[] = {{kIds.byteEdit, kIds.byteGroup},
                                            {kIds.bitEdit, kIds.bitGroup},
                                            {kIds.semanticEdit, kIds.semanticGroup},
                                            {kIds.dopEdit, kIds.dopGroup}};
    for (const auto& [field, group] : fields) addFieldInGroupRules(layout, field, group, true);
    layout.AlignItems(this);
    m_nameFrame.SubclassDlgItem(IDC_FLASH_NAMING_FRAME, this);
    m_nameFrame.createSubDialog(new CSnLnDescSubDlg(m_item, readOnly, getDbManager(), true, false, false),
                                IDD_SNLNDESC_SUBDLG, readOnly);
    // The fields bind to the concrete item class, while the name panel takes the generic object;
    // both edit the same item.
    auto* item = omxCast<T>(m_item);
    // The presentation after the binding, as the user switches it: the text is only re-shown.
    m_bytePosition.SubclassDlgItem(kIds.byteEdit, this);
    m_bytePosition.bindTyped(item, nullptr, readOnly);
    m_bytePosition.SetPresentationHandling(true, e_JQVDec);
    m_bitPosition.SubclassDlgItem(kIds.bitEdit, this);
    m_bitPosition.bindTyped(item, nullptr, readOnly);
    m_bitPosition.SetPresentationHandling(true, e_JQVDec);
    m_semantic.SubclassDlgItem(kIds.semanticEdit, this);
    m_semantic.bindTyped(item, nullptr, readOnly);
    m_dataObjectPropRef.SubclassDlgItem(kIds.dopEdit, this);
    m_dataObjectPropRef.bindTyped(item, nullptr, readOnly);
    return TRUE;
}

template <class T>
BOOL CIdItemDialog<T>::OnHelpInfo(HELPINFO*) {
    showPageHelp(u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html");
    return TRUE;
}

// The member bodies are in this source file, so other source files link against these two
// instantiations. A further item class needs its own line here.
template class CIdItemDialog<OmxConfigIdItem>;
template class CIdItemDialog<OmxDataIdItem>;

// ---------------------------------------------------------------- system items

BEGIN_MESSAGE_MAP(CSystemItemDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSystemItemDialog::CSystemItemDialog(ODBObject* record, bool readOnlyFlag) : m_record(record) { readOnly = readOnlyFlag; }

// Sets up the grid in a fixed order: attach the window, initialise for the row class, add the
// columns, then finish with the record whose items are the rows. The type argument of an editor is
// the class of the object its cell edits: an OmxText for LongName and TI, the item itself for the
// position, semantic and reference columns. The grid finds that object through namedParamCell, so
// the column order matters.
BOOL CSystemItemDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_SYSTEM_ITEMS_LIST, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_SYSTEM_ITEMS_LIST, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_SYSTEM_ITEMS_LIST, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_SYSTEM_ITEMS_LIST, 0, AlignKind::BottomAtBottom, -8);
    layout.AlignItems(this);
    DbManager* manager = getDbManager();
    m_grid.SubclassDlgItem(IDC_SYSTEM_ITEMS_LIST, this);
    m_grid.init(manager, u"IDX_CONFIG_REDCORD_SYSTEM_ITEMS_CTRL", eOmxClass_SystemItem);
    addEditorColumn(m_grid, u"ShortName", new CShortNameStringEdit<OmxSystemItem>);
    addEditorColumn(m_grid, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(m_grid, u"TI", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    // The 3 matches the zero-based position of this column, after ShortName 0, LongName 1 and TI
    // 2. It has to change with the position if a column is put in before it.
    addEditorColumn(m_grid, u"Description", new CDescriptionEditDlg(&m_grid, 3, readOnly, manager));
    addEditorColumn(m_grid, u"BytePosition", new CBytePositionUnsignedEdit<OmxSystemItem>);
    addEditorColumn(m_grid, u"BitPosition", new CBitPositionUnsignedEditV<OmxSystemItem>);
    addEditorColumn(m_grid, u"Semantic", new CSemanticStringEdit<OmxSystemItem>);
    addEditorColumn(m_grid, u"DataObjectPropRef", new CDataObjectPropRefRefCtrl<OmxSystemItem>);
    addEditorColumn(m_grid, u"SysParam", new CSysparamStringEdit<OmxSystemItem>);
    finishRowGrid(m_grid, OmxConfigRecordPtr(m_record), readOnly);
    return TRUE;
}

// Appends an item to the model and commits it; the grid is not touched here. Nothing happens when
// the command is not meant for this grid or the panel has no record.
void CSystemItemDialog::onNewCommand() {
    auto* record = omxCast<OmxConfigRecord>(m_record);
    if (!gridCommandApplies(*this, m_grid) || !record) return;
    record->appendSystemItems();
    commitOf(getDbManager());
}

void CSystemItemDialog::onDeleteCommand() {
    auto* record = omxCast<OmxConfigRecord>(m_record);
    if (!gridCommandApplies(*this, m_grid) || !record) return;
    // The callback removes one item from the record, and removeChosenRows decides which rows it is
    // called for. Capturing the plain record pointer is enough because the callback is used during
    // this call.
    removeChosenRows(m_grid, 371, [record](ODBObject* item) { record->removeSystemItems(item); }, getDbManager());
    m_grid.SetFocus();
}

BOOL CSystemItemDialog::OnHelpInfo(HELPINFO* info) {
    showPageHelp(u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html");
    return CSubDialog::OnHelpInfo(info);
}

// ---------------------------------------------------------------- configuration record

IMPLEMENT_DYNAMIC(CConfigRecordDialog, CElementPage)

BEGIN_MESSAGE_MAP(CConfigRecordDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_CR_TABS, OnSelchangeTab)
    ON_BN_CLICKED(IDC_CR_CONFIG_ID_ITEM_BUTTON, OnConfigIdItemButton)
    ON_BN_CLICKED(IDC_CR_DATA_ID_ITEM_BUTTON, OnDataIdItemButton)
END_MESSAGE_MAP()

CConfigRecordDialog::CConfigRecordDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_ConfigRecord, args.manager, args.readOnly, args.doc, u"ConfigRecord", nullptr) {
    linkFlashResources();
    linkPanelResources();
    linkElementPanelResources();
    linkAudienceResources();
    m_attachFirst = true;
}

UINT CConfigRecordDialog::tabId() const { return IDC_CR_TABS; }

// Runs in stages that depend on each other: layout rules, control bindings and hosted panels, a
// first alignment, the tabs, then the page height. The height comes after the item tabs because
// their panels count towards it, and the tab is selected last, when all possible tabs exist. A
// page without a record still gets its panels, so each use of the record here allows for null.
void CConfigRecordDialog::initPage() {
    auto* record = omxCast<OmxConfigRecord>(m_element.get());
    addNamingFrameRules(layout, *this, IDC_FLASH_NAMING_FRAME);
    layout.AddItem(IDC_CR_CONFIG_ID_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_CR_CONFIG_ID_GROUP, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_CR_CONFIG_ID_GROUP, 0, AlignKind::WidthPercent, 65, 0);
    layout.AddItem(IDC_CR_TYPE_GROUP, IDC_CR_CONFIG_ID_GROUP, AlignKind::TopAtTop, 13);
    layout.AddItem(IDC_CR_TYPE_GROUP, IDC_CR_CONFIG_ID_GROUP, AlignKind::LeftAtLeft, 8);
    // This percentage refers to the ConfigID group, not to the page: 45 percent of a group that
    // has 65 percent of the page is about 29 percent of the page. The content group fills what is
    // left of the group.
    layout.AddItem(IDC_CR_TYPE_GROUP, IDC_CR_CONFIG_ID_GROUP, AlignKind::WidthPercent, 45, 0);
    layout.AddItem(IDC_CR_CONTENT_GROUP, IDC_CR_TYPE_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_CR_CONTENT_GROUP, IDC_CR_TYPE_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_CR_CONTENT_GROUP, IDC_CR_CONFIG_ID_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_CR_DEFAULT_GROUP, IDC_CR_TYPE_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_CR_DEFAULT_GROUP, IDC_CR_CONFIG_ID_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_CR_DEFAULT_GROUP, 0, AlignKind::RightAtRight, -8);
    const std::pair<UINT, UINT> fields[] = {
        {IDC_CR_TYPE, IDC_CR_TYPE_GROUP}, {IDC_CR_CONTENT, IDC_CR_CONTENT_GROUP}, {IDC_CR_DEFAULT_REF, IDC_CR_DEFAULT_GROUP}};
    for (const auto& [field, group] : fields) addFieldInGroupRules(layout, field, group, true);
    // The item buttons at the right below the ConfigID row, the tabs across the page below them.
    for (UINT button : {IDC_CR_CONFIG_ID_ITEM_BUTTON, IDC_CR_DATA_ID_ITEM_BUTTON}) {
        layout.AddItem(button, IDC_CR_CONFIG_ID_GROUP, AlignKind::TopAtBottom, 8);
        layout.AddItem(button, 0, AlignKind::MoveKeepRight, 0);
    }
    layout.AddItem(IDC_CR_TABS, IDC_CR_DATA_ID_ITEM_BUTTON, AlignKind::TopAtBottom, 4);
    layout.AddItem(IDC_CR_TABS, IDC_FLASH_NAMING_FRAME, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_CR_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_CR_OPTION_ITEMS_FRAME, IDC_CR_TABS, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_CR_OPTION_ITEMS_FRAME, IDC_CR_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_CR_OPTION_ITEMS_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_CR_OPTION_ITEMS_FRAME, 0, AlignKind::BottomAtBottom, -8);
    // These six frames lie exactly over the option items frame, so one rectangle serves all seven
    // and showTabControls has to hide all but one. A rule changed for the option items frame moves
    // the others with it.
    for (UINT id : {IDC_CR_CONFIG_ID_ITEM_FRAME, IDC_CR_DATA_ID_ITEM_FRAME, IDC_CR_SYSTEM_ITEMS_FRAME,
                    IDC_CR_DATA_RECORDS_FRAME, IDC_CR_CONNECTORS_FRAME, IDC_CR_AUDIENCE_FRAME})
        for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(id, IDC_CR_OPTION_ITEMS_FRAME, kind, 0);

    m_tabs.SubclassDlgItem(IDC_CR_TABS, this);
    m_configIdItemButton.SubclassDlgItem(IDC_CR_CONFIG_ID_ITEM_BUTTON, this);
    m_dataIdItemButton.SubclassDlgItem(IDC_CR_DATA_ID_ITEM_BUTTON, this);
    hostPanel(m_nameFrame, IDC_FLASH_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    // Type and content are two fields of the same CONFIG-ID object, so it is fetched once for both
    // bindings. Without a record both are bound to null.
    OmxConfigIdPtr configId = record ? record->getConfigId() : OmxConfigIdPtr();
    m_configIdType.SubclassDlgItem(IDC_CR_TYPE, this);
    m_configIdType.bindTyped(configId.get(), nullptr, m_readOnly);
    m_configIdContent.SubclassDlgItem(IDC_CR_CONTENT, this);
    m_configIdContent.bindTyped(configId.get(), nullptr, m_readOnly);
    m_defaultDataRecordRef.SubclassDlgItem(IDC_CR_DEFAULT_REF, this);
    m_defaultDataRecordRef.bindTyped(record, nullptr, m_readOnly);
    hostPanel(m_systemItemsFrame, IDC_CR_SYSTEM_ITEMS_FRAME, new CSystemItemDialog(record, m_readOnly), IDD_SYSTEM_ITEMS);
    hostPanel(m_optionItemsFrame, IDC_CR_OPTION_ITEMS_FRAME, new COptionItemsDialog(record, m_readOnly),
              IDD_OPTION_ITEMS);
    hostPanel(m_dataRecordsFrame, IDC_CR_DATA_RECORDS_FRAME, new CDataRecordDialog(record, m_readOnly),
              IDD_DATA_RECORDS);
    hostPanel(m_connectorsFrame, IDC_CR_CONNECTORS_FRAME, new CDiagCommDataConnectorDialog(record, m_readOnly),
              IDD_DIAG_COMM_CONNECTORS);
    // The item panels come with their tabs, below.
    m_configIdItemFrame.SubclassDlgItem(IDC_CR_CONFIG_ID_ITEM_FRAME, this);
    m_dataIdItemFrame.SubclassDlgItem(IDC_CR_DATA_ID_ITEM_FRAME, this);
    OmxAudiencePtr audience = record ? record->getAudience() : OmxAudiencePtr();
    hostPanel(m_audienceFrame, IDC_CR_AUDIENCE_FRAME, new CAudienceDialog(audience.object(), m_readOnly), IDD_AUDIENCE);
    layout.AlignItems(this);
    // Read before the tabs are built, so that the choice at the end uses the tab from before this
    // setup.
    const int remembered = m_currentTab;
    // The order must match the array of fixed frames in showTabControls, which is indexed by tab
    // number: OptionItems is 0 and Audience is 4.
    insertTabs({u"OptionItems", u"SystemItems", u"DataRecords", u"DiagCommDataConnectors", u"Audience"});
    // The item tabs come after the fixed ones; the remembered tab may be one of them.
    if (record && record->hasConfigIdItem()) addItemTab(true, record->getConfigIdItem().object());
    if (record && record->hasDataIdItem()) addItemTab(false, record->getDataIdItem().object());
    updateItemButtons();
    // The tab area holds each tab's panel whole: a page too short for them grows. The data
    // records' panel gives its grid 40 percent; the data of a record below it needs the rest.
    CRect panel(0, 0, 0, 225);
    // Turns 225 vertical dialog units into pixels for the font of the page. A dialog unit is an
    // eighth of the font's height, so with a base height of 16 pixels the minimum becomes 450.
    MapDialogRect(&panel);
    int needed = panel.Height();
    for (CSubDlgFrame* frame : {&m_optionItemsFrame, &m_systemItemsFrame, &m_dataRecordsFrame, &m_connectorsFrame,
                                &m_audienceFrame, &m_configIdItemFrame, &m_dataIdItemFrame})
        needed = std::max(needed, contentHeight(frame->getSubDialog()));
    // Growing the option items frame is enough, since the other six take their height from it.
    growPageToHold(this, GetDlgItem(IDC_CR_OPTION_ITEMS_FRAME), needed);
    // A remembered item tab may no longer exist: with 6 remembered and six tabs, numbered 0 to 5,
    // the page falls back to the first.
    m_tabs.SetCurSel(remembered < m_tabs.GetItemCount() ? remembered : 0);
    showCurrentTab();
}

// A page without a record shows both Add captions with the buttons disabled. toggleItem comes here
// on its refused paths too, so the captions follow what the model really holds.
void CConfigRecordDialog::updateItemButtons() {
    auto* record = omxCast<OmxConfigRecord>(m_element.get());
    const bool configId = record && record->hasConfigIdItem(), dataId = record && record->hasDataIdItem();
    m_configIdItemButton.SetWindowText(configId ? u"Del ConfigIdItem" : u"Add ConfigIdItem");
    m_dataIdItemButton.SetWindowText(dataId ? u"Del DataIdItem" : u"Add DataIdItem");
    const bool writable = record && isWritable();
    m_configIdItemButton.EnableWindow(writable);
    m_dataIdItemButton.EnableWindow(writable);
}

void CConfigRecordDialog::OnConfigIdItemButton() { toggleItem(true); }
void CConfigRecordDialog::OnDataIdItemButton() { toggleItem(false); }

void CConfigRecordDialog::toggleItem(bool configId) {
    auto* record = omxCast<OmxConfigRecord>(m_element.get());
    // A read-only page, database or edit block changes nothing, whatever reaches the button.
    if (!record || !isWritable()) return updateItemButtons();
    // The references let one body serve both items: tab and frame belong to the pressed button,
    // otherTab to the item whose position may shift.
    int& tab = configId ? m_configIdItemTab : m_dataIdItemTab;
    int& otherTab = configId ? m_dataIdItemTab : m_configIdItemTab;
    CSubDlgFrame& frame = configId ? m_configIdItemFrame : m_dataIdItemFrame;
    const bool has = configId ? record->hasConfigIdItem() : record->hasDataIdItem();
    if (has) {
        // Deleting a tab needs a valid index, so an item that has no tab on this page is left in
        // the record.
        if (tab == -1) return updateItemButtons();
        // The item goes first: a refused removal keeps its tab and panel.
        DbManager* manager = getDbManager();
        if (!runModelOperation([&] {
                if (configId) record->removeConfigIdItem();
                else record->removeDataIdItem();
                // The record is asked again after the removal, so a removal that had no effect
                // counts as a failure and the tab stays.
                requireWritten(manager, !(configId ? record->hasConfigIdItem() : record->hasDataIdItem()));
            }))
            return updateItemButtons();
        // The tab control moves a deleted current tab to its neighbour; the page starts over.
        const bool wasCurrent = m_tabs.GetCurSel() == tab;
        m_tabs.DeleteItem(tab);
        if (wasCurrent) m_tabs.SetCurSel(0);
        tab = -1;
        // Deleting a tab moves those behind it down by one. With ConfigIdItem at 5 and DataIdItem
        // at 6, removing the first leaves six tabs, and 6 - 1 gives 5 for the other. Removing the
        // second also leaves six, and the first correctly stays at 5. This holds because at most
        // one item tab remains and it is the last.
        if (otherTab != -1) otherTab = m_tabs.GetItemCount() - 1;
        dropFramePanel(frame);
        // The member pointer is cleared together with the panel of the frame, so nothing reaches a
        // dropped panel through it.
        if (configId) m_configIdItemPanel = nullptr;
        else m_dataIdItemPanel = nullptr;
    } else {
        // Declared outside the operation so that the new object is still held when its panel is
        // built.
        ODBObjectPtr item;
        DbManager* manager = getDbManager();
        if (!runModelOperation([&] {
                item = configId ? ODBObjectPtr(record->createConfigIdItem().object())
                                : ODBObjectPtr(record->createDataIdItem().object());
                // A creation that returns no object counts as a failure, so no tab is added for
                // it.
                requireWritten(manager, item != nullptr);
            }))
            return updateItemButtons();
        addItemTab(configId, item.get());
    }
    // Reached after a successful change only; the refused paths have returned before, without a
    // commit.
    commitStep();
    updateItemButtons();
    layout.AlignItems(this);
    showCurrentTab();
}

// Takes the tab count before the insertion as the index, which puts the new tab last: 5 after the
// fixed ones, or 6 if the other item already has its tab. The caption is also what showTabControls
// compares, so both places must use the same text.
void CConfigRecordDialog::addItemTab(bool configId, ODBObject* item) {
    int& tab = configId ? m_configIdItemTab : m_dataIdItemTab;
    tab = m_tabs.GetItemCount();
    m_tabs.InsertItem(tab, configId ? u"ConfigIdItem" : u"DataIdItem");
    if (configId) {
        m_configIdItemPanel = new CConfigIdItemDialog(item, m_readOnly);
        m_configIdItemFrame.createSubDialog(m_configIdItemPanel, IDD_CONFIG_ID_ITEM, m_readOnly);
    } else {
        m_dataIdItemPanel = new CDataIdItemDialog(item, m_readOnly);
        m_dataIdItemFrame.createSubDialog(m_dataIdItemPanel, IDD_DATA_ID_ITEM, m_readOnly);
    }
}

// Finds the frame of the tab, then shows it and hides the other six. Tabs 0 to 4 map straight to
// the array; from 5 on the caption decides, because either item can be at 5.
void CConfigRecordDialog::showTabControls(int index) {
    CSubDlgFrame* fixed[] = {&m_optionItemsFrame, &m_systemItemsFrame, &m_dataRecordsFrame, &m_connectorsFrame,
                             &m_audienceFrame};
    CSubDlgFrame* shown = nullptr;
    if (index <= 4) {
        shown = fixed[index];
    } else {
        CString text;
        TCITEM item{};
        item.mask = TCIF_TEXT;
        // Room for 40 characters and a terminator; the longer caption, ConfigIdItem, has 12.
        // ReleaseBuffer must follow before the text is compared, so that the string takes up its
        // new length.
        item.pszText = text.GetBuffer(41);
        item.cchTextMax = 40;
        m_tabs.GetItem(index, &item);
        text.ReleaseBuffer();
        if (text == u"ConfigIdItem") shown = &m_configIdItemFrame;
        if (text == u"DataIdItem") shown = &m_dataIdItemFrame;
        // An unknown caption leaves the visible frames as they are instead of hiding everything.
        if (!shown) return;
    }
    for (CSubDlgFrame* frame : {&m_optionItemsFrame, &m_systemItemsFrame, &m_dataRecordsFrame, &m_connectorsFrame,
                                &m_audienceFrame, &m_configIdItemFrame, &m_dataIdItemFrame}) {
        const int show = frame == shown ? SW_SHOW : SW_HIDE;
        frame->ShowWindow(show);
        // The panel is switched along with its frame. An item frame has no panel while the record
        // lacks that item, hence the check.
        if (CSubDialog* panel = frame->getSubDialog()) panel->ShowWindow(show);
    }
}
