/*
 * Shows and edits the DATA-RECORDs of a configuration record on nested levels. A grid lists the
 * records; choosing a row rebuilds a general and an audience panel for it, and the general panel
 * hosts either the intern data panel or the data file panel, by what the record holds. After a
 * change of data type the general panel drops its data panel, writes within one model operation
 * and rebuilds itself from the record, not from the list selection. The read-only flag is passed
 * down at construction, while the manager's state is asked anew before an import or a type change.
 */
#include "dialogs/flash/DataRecordPanels.h"

#include "appconfig/settings.h"
#include "dialogs/flash/RowPanels.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/flash/FlashFiles.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "panels/AudienceDialog.h"
#include "panels/ElementPage.h"
#include "panels/FlashDataPanels.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/resources/audience_resource.h"
#include "panels/resources/element_panel_resource.h"

namespace {
constexpr const char16_t* kRecordHelp = u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html";

constexpr CRowPanelsDialog::Setup kDataRecords{eOmxClass_ConfigRecord, eOmxClass_DataRecord, u"DataRecordGeneral", CRowPanelsDialog::Follow::kNewRows};

// Without a manager the answer is true, since only an existing manager can forbid writing, by
// being read-only or edit-blocked. Callers therefore combine it with their own readOnly flag.
bool managerWritable(DbManager* manager) { return !(manager && (manager->isReadOnly() || manager->isEditBlocked())); }
}  // namespace

// ---------------------------------------------------------------- intern data

BEGIN_MESSAGE_MAP(CInternDataDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_BN_CLICKED(IDC_FD_IMPORT, OnImport)
    ON_BN_CLICKED(IDC_FD_EXPORT, OnExport)
END_MESSAGE_MAP()

CInternDataDialog::CInternDataDialog(ODBObject* data, bool readOnlyFlag) : m_element(data) { readOnly = readOnlyFlag; }

BOOL CInternDataDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // The edit takes the panel less a column of 100 pixels for the buttons.
    layout.AddItem(IDC_FD_DATA, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_FD_DATA, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_FD_DATA, 0, AlignKind::RightAtRight, -100);
    layout.AddItem(IDC_FD_DATA, 0, AlignKind::BottomAtBottom, -8);
    // Both buttons hang on the edit, so they follow when the panel is resized. In a panel 500
    // pixels wide the edit ends at 400 and the buttons start at 408.
    layout.AddItem(IDC_FD_IMPORT, IDC_FD_DATA, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_FD_IMPORT, IDC_FD_DATA, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_FD_EXPORT, IDC_FD_DATA, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_FD_EXPORT, IDC_FD_IMPORT, AlignKind::TopAtBottom, 4);
    m_data.SubclassDlgItem(IDC_FD_DATA, this);
    m_data.bindTyped(omxCast<OmxData>(m_element), nullptr, readOnly);
    // Only the import button depends on the permission to write; export stays enabled on a
    // read-only page.
    if (readOnly || !managerWritable(getDbManager()))
        if (CWnd* import = GetDlgItem(IDC_FD_IMPORT)) import->EnableWindow(FALSE);
    layout.AlignItems(this);
    return TRUE;
}

void CInternDataDialog::OnImport() {
    // The permission is worked out again at the click, because the manager may have become blocked
    // since the dialog opened and the button was set up.
    runFlashImport(m_element, getDbManager(), readOnly || !managerWritable(getDbManager()), this);
}

void CInternDataDialog::OnExport() { runFlashExport(m_element, getDbManager(), this); }

BOOL CInternDataDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kRecordHelp);
    return TRUE;
}

// ---------------------------------------------------------------- general panel

BEGIN_MESSAGE_MAP(CDataRecordGeneralDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_CBN_SELENDOK(IDC_DRG_DATA_TYPE, OnSelendokDataType)
END_MESSAGE_MAP()

CDataRecordGeneralDialog::CDataRecordGeneralDialog(ODBObject* record, DbManager* manager, bool readOnlyFlag)
    : m_dataRecord(record), m_dbManager(manager) {
    // readOnly belongs to the base class, so it cannot stand in the initializer list.
    readOnly = readOnlyFlag;
}

// The view is taken off the manager first, so the manager no longer knows this dialog while its
// panels are being taken apart.
CDataRecordGeneralDialog::~CDataRecordGeneralDialog() {
    if (m_dbManager) m_dbManager->unregisterView(this);
    dropDataPanels();
}

// Stricter than the readOnly flag: there must also be a record, and the manager must allow
// writing. It is asked when the list is set up and again when a type is chosen.
bool CDataRecordGeneralDialog::writable() const { return !readOnly && m_dataRecord && managerWritable(m_dbManager); }

BOOL CDataRecordGeneralDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (m_dbManager) m_dbManager->registerView(this);
    // The widths build on each other. In a panel 1000 pixels wide the id group gets 700; the type
    // group starts at 8 and takes 45 percent of that, 315, so it ends at 323. The content group
    // runs from 331 to 692, and the data type group takes the rest, from 708 to 992.
    layout.AddItem(IDC_DRG_DATA_ID_GROUP, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DRG_DATA_ID_GROUP, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DRG_DATA_ID_GROUP, 0, AlignKind::WidthPercent, 70);
    layout.AddItem(IDC_DRG_TYPE_GROUP, IDC_DRG_DATA_ID_GROUP, AlignKind::TopAtTop, 16);
    layout.AddItem(IDC_DRG_TYPE_GROUP, IDC_DRG_DATA_ID_GROUP, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_DRG_TYPE_GROUP, IDC_DRG_DATA_ID_GROUP, AlignKind::WidthPercent, 45);
    layout.AddItem(IDC_DRG_CONTENT_GROUP, IDC_DRG_TYPE_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DRG_CONTENT_GROUP, IDC_DRG_TYPE_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DRG_CONTENT_GROUP, IDC_DRG_DATA_ID_GROUP, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_DRG_DATA_TYPE_GROUP, IDC_DRG_TYPE_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DRG_DATA_TYPE_GROUP, IDC_DRG_DATA_ID_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DRG_DATA_TYPE_GROUP, 0, AlignKind::RightAtRight, -8);
    const std::pair<UINT, UINT> fields[] = {{IDC_DRG_TYPE, IDC_DRG_TYPE_GROUP},
                                            {IDC_DRG_CONTENT, IDC_DRG_CONTENT_GROUP},
                                            {IDC_DRG_DATA_TYPE, IDC_DRG_DATA_TYPE_GROUP}};
    for (const auto& [field, group] : fields) addFieldInGroupRules(layout, field, group, true);
    layout.AddItem(IDC_DRG_DATA_FRAME, IDC_DRG_TYPE_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DRG_DATA_FRAME, IDC_DRG_DATA_ID_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DRG_DATA_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_DRG_DATA_FRAME, 0, AlignKind::BottomAtBottom, -8);
    // Both frames get the same rectangle, which works because dropDataPanels hides both and
    // refreshPanels then shows at most one.
    for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(IDC_DRG_DATAFILE_FRAME, IDC_DRG_DATA_FRAME, kind, 0);
    m_dataIdTypeCombo.SubclassDlgItem(IDC_DRG_TYPE, this);
    m_dataIdContentEdit.SubclassDlgItem(IDC_DRG_CONTENT, this);
    m_dataTypeCombo.SubclassDlgItem(IDC_DRG_DATA_TYPE, this);
    // The enum values serve as list positions, so GetCurSel can be compared with them directly.
    // InsertString keeps the given position, where AddString could sort the texts.
    m_dataTypeCombo.InsertString(kUndefined, u"<undefined>");
    m_dataTypeCombo.InsertString(kData, u"Data");
    m_dataTypeCombo.InsertString(kDataFile, u"DataFile");
    m_dataTypeCombo.SetCurSel(kUndefined);
    // A read-only database or edit block keeps the list from deleting what the record holds.
    if (!writable()) m_dataTypeCombo.EnableWindow(FALSE);
    m_dataFrame.SubclassDlgItem(IDC_DRG_DATA_FRAME, this);
    m_dataFileFrame.SubclassDlgItem(IDC_DRG_DATAFILE_FRAME, this);
    // Comes after the frames are attached, since the data panel is created inside one of them.
    refreshPanels();
    layout.AlignItems(this);
    return TRUE;
}

// Also called from the destructor, when the frames may no longer have a window; hence the handle
// checks before hiding them.
void CDataRecordGeneralDialog::dropDataPanels() {
    dropFramePanel(m_dataFrame);
    dropFramePanel(m_dataFileFrame);
    if (m_dataFrame.GetSafeHwnd()) m_dataFrame.ShowWindow(SW_HIDE);
    if (m_dataFileFrame.GetSafeHwnd()) m_dataFileFrame.ShowWindow(SW_HIDE);
}

void CDataRecordGeneralDialog::showData(ODBObject* data) {
    m_dataFrame.createSubDialog(new CInternDataDialog(data, readOnly), IDD_INTERN_DATA, readOnly);
    // dropDataPanels hid the frame, so it has to be shown again once its new panel exists.
    m_dataFrame.ShowWindow(SW_SHOW);
}

void CDataRecordGeneralDialog::showDataFile(ODBObject* file) {
    m_dataFileFrame.createSubDialog(new CExternDataFileDialog(file, readOnly), IDD_EXTERN_DATAFILE, readOnly);
    m_dataFileFrame.ShowWindow(SW_SHOW);
}

// Brings the whole panel in line with the record, both at the start and after a type change.
// Without a record the id fields are bound to null, no data panel is made and the list stands at
// <undefined>.
void CDataRecordGeneralDialog::refreshPanels() {
    OmxDataIdPtr dataId = m_dataRecord ? m_dataRecord->getDataId() : OmxDataIdPtr();
    m_dataIdTypeCombo.bindTyped(dataId.get(), nullptr, readOnly);
    m_dataIdContentEdit.bindTyped(dataId.get(), nullptr, readOnly);
    // The old panels go before new ones are made, as they may be bound to data the record no
    // longer holds.
    dropDataPanels();
    int selection = kUndefined;
    if (OmxDataPtr data = m_dataRecord ? m_dataRecord->getData() : OmxDataPtr()) {
        selection = kData;
        showData(data.object());
    } else if (OmxDatafilePtr file = m_dataRecord ? m_dataRecord->getDatafile() : OmxDatafilePtr()) {
        selection = kDataFile;
        showDataFile(file.object());
    }
    m_dataTypeCombo.SetCurSel(selection);
    // Remembers what the record holds. By the time OnSelendokDataType runs the list already shows
    // the new choice, so this is the only source for putting the old one back. SetCurSel itself
    // sends no selection message, so the handler is not entered from here.
    m_dataTypeSel = selection;
    layout.AlignItems(this);
    Invalidate(TRUE);
    UpdateWindow();
}

// Asks first, then checks the permission, then drops the panels, changes the record and rebuilds.
// With <undefined> in m_dataTypeSel there is nothing to lose, so no question is asked.
void CDataRecordGeneralDialog::OnSelendokDataType() {
    if (m_dataTypeSel != kUndefined &&
        AfxMessageBox(u"Are you sure you want to change the DataType? Previous data will be deleted.",
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        m_dataTypeCombo.SetCurSel(m_dataTypeSel);
        Invalidate(TRUE);
        UpdateWindow();
        return;
    }
    // A list that reaches here on a page that may not write changes nothing.
    if (!writable()) {
        m_dataTypeCombo.SetCurSel(m_dataTypeSel);
        Invalidate(TRUE);
        return;
    }
    const int chosen = m_dataTypeCombo.GetCurSel();
    OmxDataRecord* record = m_dataRecord.get();
    // A refused change is taken back whole and told; the panels then show what the record holds.
    dropDataPanels();
    // By now no data panel is bound to the element that is about to be removed. Only an operation
    // that reports success is committed.
    if (runModelOperation(m_dbManager, [&] {
            // The other kind is removed before the chosen one is created. Going from Data to
            // DataFile, chosen is 2: DATA is removed, the DATAFILE line is skipped and a DATAFILE
            // is created. Choosing <undefined> removes both and creates none.
            if (chosen != kData && record->hasData()) record->removeData();
            if (chosen != kDataFile && record->hasDatafile()) record->removeDatafile();
            if (chosen == kData) record->getOrCreateData();
            if (chosen == kDataFile) record->getOrCreateDatafile();
            // Compares the outcome with the choice while still inside the operation, so a mismatch
            // can take the whole change back. For DataFile, hasData must be false and hasDatafile
            // true; for <undefined> both must be false.
            requireWritten(m_dbManager, record->hasData() == (chosen == kData) && record->hasDatafile() == (chosen == kDataFile));
        }))
        commitOf(m_dbManager);
    // Repaints the window two levels up; if either level is missing, nothing is repainted.
    if (CWnd* host = GetParent() ? GetParent()->GetParent() : nullptr) host->Invalidate(TRUE);
    refreshPanels();
}

BOOL CDataRecordGeneralDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kRecordHelp);
    return TRUE;
}

// ---------------------------------------------------------------- data records

BEGIN_MESSAGE_MAP(CDataRecordDialog, CRowPanelsDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_NOTIFY(TCN_SELCHANGE, IDC_DR_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CDataRecordDialog::CDataRecordDialog(ODBObject* record, bool readOnlyFlag)
    : CRowPanelsDialog(kDataRecords, record, readOnlyFlag, m_grid, {&m_generalFrame, &m_audienceFrame}),
      m_configRecord(record) {}

// Has to happen here: the base class was given pointers to the two frames, and these members are
// already destroyed when the base destructor runs.
CDataRecordDialog::~CDataRecordDialog() { dropPanels(); }

BOOL CDataRecordDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_DR_LIST, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_DR_LIST, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_DR_LIST, 0, AlignKind::RightAtRight, -8);
    // The list gets the upper 40 percent and the tabs and panels share the rest. At a height of
    // 600 the list covers 8 to 248 and the tabs start at 256.
    layout.AddItem(IDC_DR_LIST, 0, AlignKind::HeightPercent, 40);
    layout.AddItem(IDC_DR_TABS, IDC_DR_LIST, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DR_TABS, IDC_DR_LIST, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DR_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_DR_GENERAL_FRAME, IDC_DR_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DR_GENERAL_FRAME, IDC_DR_TABS, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DR_GENERAL_FRAME, IDC_DR_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_DR_GENERAL_FRAME, 0, AlignKind::BottomAtBottom, -8);
    // The audience frame lies exactly on the general frame; the chosen tab decides which one is
    // seen.
    for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(IDC_DR_AUDIENCE_FRAME, IDC_DR_GENERAL_FRAME, kind, 0);
    m_generalFrame.SubclassDlgItem(IDC_DR_GENERAL_FRAME, this);
    m_audienceFrame.SubclassDlgItem(IDC_DR_AUDIENCE_FRAME, this);

    DbManager* manager = getDbManager();
    m_grid.SubclassDlgItem(IDC_DR_LIST, this);
    m_grid.init(manager, u"IDX_CONFIG_RECORD_DATA_RECORDS_CTRL", eOmxClass_DataRecord);
    addNameColumns(m_grid, new CShortNameStringEdit<OmxDataRecord>, u"TI", readOnly, manager);
    addEditorColumn(m_grid, u"DataFormat", new COmxDataformatSelectionDataformatCombo<OmxDataRecord>);
    addEditorColumn(m_grid, u"Rule", new CRuleStringEdit<OmxDataRecord>);
    addEditorColumn(m_grid, u"Key", new CKeyStringEdit<OmxDataRecord>);
    // Comes after the last column, and hands the grid its parent record and the read-only flag.
    finishRowGrid(m_grid, m_configRecord, readOnly);
    layout.AlignItems(this);
    m_tabCtrl.SubclassDlgItem(IDC_DR_TABS, this);
    m_tabCtrl.InsertItem(0, u"General");
    m_tabCtrl.InsertItem(1, u"Audience");
    // Any page other than 1 falls back to General, so an unexpected value such as 5 cannot leave
    // the tabs without a selection.
    m_tabCtrl.SetCurSel(m_tabPage == 1 ? 1 : 0);
    showTabPage();
    // Fills the panels for the row that is current after the grid was set up. Without such a row
    // there is no object, and the frames stay empty.
    if (ODBObjectPtr current = m_grid.getRowObject(m_grid.getCurrentRow())) onListSelection(current.get());
    return TRUE;
}

// The unchecked cast relies on fillPanels putting nothing but a CDataRecordGeneralDialog into this
// frame. The result is null while the frame holds no panel.
CDataRecordGeneralDialog* CDataRecordDialog::generalPanel() const {
    return static_cast<CDataRecordGeneralDialog*>(m_generalFrame.getSubDialog());
}

// Expects a data record, as the cast below is used without a test. The panels of the previous row
// are dropped first, so each frame holds one panel at a time.
void CDataRecordDialog::fillPanels(ODBObject* object) {
    dropPanels();
    m_generalFrame.createSubDialog(new CDataRecordGeneralDialog(object, getDbManager(), readOnly),
                                   IDD_DATA_RECORD_GENERAL, true);
    OmxAudiencePtr audience = omxCast<OmxDataRecord>(object)->getAudience();
    m_audienceFrame.createSubDialog(new CAudienceDialog(audience.object(), readOnly), IDD_AUDIENCE, true);
}

// Passes the new record on as a plain object, so the base class can handle the row without knowing
// its type.
ODBObjectPtr CDataRecordDialog::appendRow() { return ODBObjectPtr(m_configRecord->appendDataRecords().object()); }

void CDataRecordDialog::removeRow(ODBObject* record) { m_configRecord->removeDataRecords(record); }

BOOL CDataRecordDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(u"Kelmot.chm::/Html/Kelmot.html");
    return TRUE;
}
