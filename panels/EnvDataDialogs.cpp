/*
 * Shows one ENV-DATA as an outer panel that hosts three sub-dialogs: the naming panel and the two
 * tab pages. The outer panel subclasses its controls, aligns the frames and only then creates the
 * sub-dialogs, handing each the same element and read-only flag. Both tab pages lie over the same
 * area, and showCurrentTab decides which one is visible. The tab index is read from the settings
 * on construction and written back on destruction. New and Delete on the DTC value page check that
 * editing is allowed and that the list has the focus, then change the element inside
 * runModelOperation.
 */
#include "panels/EnvDataDialogs.h"

#include <string_view>

#include "appconfig/settings.h"
#include "hub/ModelOperation.h"
#include "panels/PanelFunctions.h"
#include "panels/ParamListDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"

namespace {
constexpr DbObjectClass kEnvData = eOmxClass_EnvData;
constexpr const char16_t* kEnvDataTopic = u"Kelmot.chm::/Html/2FDA5C3AA243264A98D7129380B4F050.html";
constexpr const char16_t* kTabKey = u"EnvData";

// Null and an object of another class both give null, so a panel opened on the wrong element holds
// no env data and its commands return early.
ODBObject* envDataOf(ODBObject* object) { return object && object->isA(kEnvData) ? object : nullptr; }
}  // namespace

// ---- the DTC values

IMPLEMENT_DYNAMIC(CEnvDataDtcValueDialog, CSubDialog)

CEnvDataDtcValueDialog::CEnvDataDtcValueDialog(ODBObjectPtr envData, DbManager* manager, bool readOnly)
    : m_manager(manager), m_envData(envDataOf(envData.get())) {
    linkParamPanelResources();
    // The parameter hides the member of the same name; without this-> the parameter would be
    // assigned to itself.
    this->readOnly = readOnly;
}

CEnvDataDtcValueDialog::~CEnvDataDtcValueDialog() = default;

// The read-only flag alone does not decide: the database may be read-only or edit-blocked too. New
// and Delete ask again on each call, so a block set while the page is open stops them. With no
// manager, only the flag and the element count.
bool CEnvDataDtcValueDialog::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && m_envData && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// While a cell is being edited the focus is in the editor window and not in the list, so either
// one counts as the list having the focus.
bool CEnvDataDtcValueDialog::listFocused() {
    CWnd* focus = CWnd::GetFocus();
    return focus && m_dtcValues.GetSafeHwnd() &&
           (focus->GetSafeHwnd() == m_dtcValues.GetSafeHwnd() || m_dtcValues.isEditorWindow(focus));
}

BOOL CEnvDataDtcValueDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // A manager already set on the dialog wins over the constructor's. This must come before
    // m_dtcValues.init, which takes getDbManager().
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    // ALL-VALUE: the env data applies to every DTC, whatever values the list holds; the note
    // stands above the list, which otherwise takes the whole page.
    const auto* envData = omxCast<OmxEnvData>(m_envData.get());
    const bool allDtcs = envData && envData->hasAllValue();
    if (CWnd* note = GetDlgItem(IDC_ENVDATA_ALL_DTCS)) {
        note->ShowWindow(allDtcs ? SW_SHOW : SW_HIDE);
        CRect noteRect, list;
        note->GetWindowRect(&noteRect);
        // grid stays null unless the note is shown, so otherwise the list keeps its place.
        // GetWindowRect gives screen coordinates and MoveWindow wants client ones, hence the
        // conversions. A note ending at y = 20 moves the list's top to 24; its bottom edge stays,
        // so the list gets shorter.
        if (CWnd* grid = allDtcs ? GetDlgItem(IDC_ENVDATA_DTCVALUES_LIST) : nullptr) {
            ScreenToClient(&noteRect);
            grid->GetWindowRect(&list);
            ScreenToClient(&list);
            list.top = noteRect.bottom + 4;
            grid->MoveWindow(&list);
        }
    }
    layout.AddItem(IDC_ENVDATA_ALL_DTCS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_ENVDATA_DTCVALUES_LIST, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_ENVDATA_DTCVALUES_LIST, 0, AlignKind::StretchKeepBottom, 0);
    m_dtcValues.SubclassDlgItem(IDC_ENVDATA_DTCVALUES_LIST, this);
    m_dtcValues.init(getDbManager(), u"IDX_ENVDATADTCVALUE_CTRL", eOmxClass_DtcValue);
    ColumnDescriptor column;
    column.columnId = 0;
    column.type = kColSupplied;
    column.title = u"DtcValue Content";
    auto* content = new CContentUnsignedEdit<OmxDtcValue>;
    column.editor = content;
    m_dtcValues.addColumn(column);
    m_dtcValues.finishColumnSetup();
    // content keeps the typed pointer because this call comes after the column set-up, and only if
    // the editor has a window by then.
    if (content->GetSafeHwnd()) content->SetPresentationHandling(true, 0);
    m_dtcValues.m_allowCopy = false;
    m_dtcValues.m_allowPaste = false;
    m_dtcValues.fillFromParent(OmxEnvDataPtr(m_envData.get()));
    // Uses writable() and not the bare flag, so a blocked database locks the list as well. The
    // state is taken once, when the page opens.
    m_dtcValues.setReadOnly(!writable());
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

void CEnvDataDtcValueDialog::onNewCommand() {
    auto* envData = omxCast<OmxEnvData>(m_envData.get());
    if (!envData || !writable() || !m_dtcValues.GetSafeHwnd()) return;
    // The open cell edit is ended even if the focus test below then stops the command.
    m_dtcValues.endEdit(true);
    if (!listFocused()) return;
    runModelOperation(getDbManager(), [envData] { envData->appendDtcValues(); });
}

void CEnvDataDtcValueDialog::onDeleteCommand() {
    auto* envData = omxCast<OmxEnvData>(m_envData.get());
    if (!envData || !writable() || !listFocused()) return;
    // Here the focus is tested first, so Delete pressed elsewhere leaves an open edit alone. The
    // edit ends before the selected rows are read.
    m_dtcValues.endEdit(true);
    // One step: a removal that fails takes the others back with it.
    const std::vector<ODBObjectPtr> values = selectedRowObjects(m_dtcValues);
    runModelOperation(getDbManager(), [&] {
        // Works on the objects collected beforehand, so the loop does not depend on list rows that
        // may change while values are removed. Selected objects of another class are skipped.
        for (const ODBObjectPtr& value : values)
            if (value->isA(eOmxClass_DtcValue)) envData->removeDtcValues(value.get());
    });
}

// ---- the env data

IMPLEMENT_DYNAMIC(CEnvDataDlg, CSubDialog)

BEGIN_MESSAGE_MAP(CEnvDataDlg, CSubDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_ENVDATA_TAB, onTabChange)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CEnvDataDlg::CEnvDataDlg(ODBObject* envData, DbManager* manager, bool readOnly)
    : m_envData(envDataOf(envData)),
      m_layer(manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr()),
      m_manager(manager),
      m_tabPage(getTabPage(kTabKey)) {
    linkParamPanelResources();
    this->readOnly = readOnly;
}

// m_tabPage is the index last recorded by showCurrentTab. A panel destroyed before it was
// initialised writes back the value it read.
CEnvDataDlg::~CEnvDataDlg() { setTabPage(kTabKey, m_tabPage); }

BOOL CEnvDataDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    DbManager* manager = getDbManager();
    // The naming panel across the top (its rows differ under the Ravelle rule set), the byte
    // size below it, the tab control below that and both pages over the tab's page area.
    CRect naming(0, 0, 0, isRavelleRuleSet() ? 86 : 94);
    // Turns dialog units into pixels, so the height follows the dialog font. With a vertical base
    // unit of 16 pixels, 86 units become 172 pixels and 94 become 188. The rules below need the
    // converted values.
    MapDialogRect(&naming);
    CRect gap(0, 0, 4, 4);
    MapDialogRect(&gap);
    layout.AddItem(IDC_SNLNDESC_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SNLNDESC_FRAME, 0, AlignKind::HeightFixed, 0, naming.Height());
    layout.AddItem(IDC_ENVDATA_BYTESIZE_GROUP, IDC_SNLNDESC_FRAME, AlignKind::TopAtBottom, gap.Height());
    layout.AddItem(IDC_ENVDATA_BYTESIZE, IDC_ENVDATA_BYTESIZE_GROUP, AlignKind::TopAtTop, 2 * gap.Height() + 2);
    layout.AddItem(IDC_ENVDATA_TAB, IDC_ENVDATA_BYTESIZE_GROUP, AlignKind::TopAtBottom, gap.Height());
    layout.AddItem(IDC_ENVDATA_TAB, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_ENVDATA_TAB, 0, AlignKind::BottomAtBottom, -gap.Height());
    // Both frames get the same four rules and so cover the same area. With a gap of 8 pixels they
    // start 4 * 8 + 4 = 36 pixels below the tab control's top, which leaves room for the captions.
    for (int frame : {IDC_ENVDATA_PARAMS_FRAME, IDC_ENVDATA_DTCVALUES_FRAME}) {
        layout.AddItem(frame, IDC_ENVDATA_TAB, AlignKind::LeftAtLeft, gap.Width());
        layout.AddItem(frame, IDC_ENVDATA_TAB, AlignKind::TopAtTop, 4 * gap.Height() + 4);
        layout.AddItem(frame, IDC_ENVDATA_TAB, AlignKind::RightAtRight, -gap.Width());
        layout.AddItem(frame, IDC_ENVDATA_TAB, AlignKind::BottomAtBottom, -gap.Height());
    }

    m_tab.SubclassDlgItem(IDC_ENVDATA_TAB, this);
    // The order is fixed: showCurrentTab, selectByPath and the remembered setting all take 0 as
    // the parameters and 1 as the DTC values.
    m_tab.InsertItem(0, u"Parameters");
    m_tab.InsertItem(1, u"DTCValues");
    m_namingFrame.SubclassDlgItem(IDC_SNLNDESC_FRAME, this);
    m_paramsFrame.SubclassDlgItem(IDC_ENVDATA_PARAMS_FRAME, this);
    m_dtcValuesFrame.SubclassDlgItem(IDC_ENVDATA_DTCVALUES_FRAME, this);
    m_byteSize.SubclassDlgItem(IDC_ENVDATA_BYTESIZE, this);
    m_byteSize.SetPresentationHandling(true, 1);
    // The frames take their places before the panels fill them.
    layout.InitItems(this);
    layout.AlignItems(this);

    m_namingFrame.createSubDialog(new CSnLnDescSubDlg(m_envData.get(), readOnly, manager, true, false, false),
                                  IDD_SNLNDESC_SUBDLG, readOnly);
    m_paramsFrame.createSubDialog(new CEnvDataParamDialog(m_envData, manager, readOnly), IDD_ENVDATA_PARAMS, readOnly);
    m_dtcValuesFrame.createSubDialog(new CEnvDataDtcValueDialog(m_envData, manager, readOnly), IDD_ENVDATA_DTCVALUES,
                                     readOnly);
    if (auto* envData = omxCast<OmxEnvData>(m_envData.get())) m_byteSize.bindTyped(envData, nullptr, readOnly);
    // SetCurSel sends no TCN_SELCHANGE, so the page has to be shown by an explicit call.
    m_tab.SetCurSel(m_tabPage);
    showCurrentTab();
    return TRUE;
}

void CEnvDataDlg::showCurrentTab() {
    if (!m_tab.GetSafeHwnd()) return;
    int selected = m_tab.GetCurSel();
    if (selected < 0) {
        m_tab.SetCurSel(0);
        selected = 0;
    }
    // Recorded before the range test, so an index other than 0 or 1 is remembered too but leaves
    // both frames as they are.
    m_tabPage = selected;
    if (selected != 0 && selected != 1) return;
    CSubDlgFrame& shown = selected == 0 ? m_paramsFrame : m_dtcValuesFrame;
    CSubDlgFrame& hidden = selected == 0 ? m_dtcValuesFrame : m_paramsFrame;
    hidden.ShowWindow(SW_HIDE);
    shown.ShowWindow(SW_SHOW);
    shown.SetFocus();
}

bool CEnvDataDlg::selectByPath(const char16_t* path) {
    if (!path || !*path || !m_tab.GetSafeHwnd()) return false;
    // The search is case-sensitive and matches anywhere in the path: "x/EnvDataDesc/y" gives tab
    // 1, "x/envdatadesc" gives tab 0.
    m_tab.SetCurSel(std::u16string_view(path).find(u"EnvDataDesc") != std::u16string_view::npos ? 1 : 0);
    showCurrentTab();
    return true;
}

void CEnvDataDlg::onTabChange(NMHDR*, LRESULT* result) {
    showCurrentTab();
    if (result) *result = 0;
}

BOOL CEnvDataDlg::OnHelpInfo(HELPINFO* info) {
    // The help service is optional. With or without it, the base class still handles the message
    // and supplies the result.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(kEnvDataTopic));
    return CSubDialog::OnHelpInfo(info);
}
