/*
 * Asks the user for a base variant and hands the choice back in chosenBaseVariant. OnInitDialog
 * fills the list from the caller's vector and preselects the current layer; selecting a row, OK
 * and a double-click then set the choice, while Cancel clears it. New runs the variant wizard
 * inside an undo bracket and, on success, adds the result to the caller's vector, announces it and
 * shows its row. The size handlers keep the dialog large enough and realign its controls, once
 * OnInitDialog has set up the alignment.
 */
#include "ecuview/EcuViewSelectEcuDlg.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/resources/resource.h"
#include "editors/text/NameFamilies.h"
#include "navigators/WizardBitmap.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "platform/orvadb/odb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

using namespace kelmot::ecu;

namespace {
}

CEcuViewSelectEcuControl::~CEcuViewSelectEcuControl() = default;

// Keeps its own copy of the vector, so a later push_back on the caller's vector does not reach the
// list; OnNew adds the new row itself for that reason. Null entries get no row.
void CEcuViewSelectEcuControl::fill(const std::vector<OmxBaseVariantPtr>& baseVariants) {
    m_baseVariants = baseVariants;
    for (const OmxBaseVariantPtr& b : m_baseVariants)
        if (b) setRowForObject(b.get(), 1);
}

BEGIN_MESSAGE_MAP(CEcuViewSelectEcuDlg, CDialog)
    ON_BN_CLICKED(IDC_ECUVIEW_SELECTECU_NEW, OnNew)
    ON_NOTIFY(NM_DBLCLK, IDC_ECUVIEW_SELECTECU_LIST, OnListDoubleClick)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CEcuViewSelectEcuDlg::CEcuViewSelectEcuDlg(DbManager* manager, OmxKelmotDbPtr root,
                                           std::vector<OmxBaseVariantPtr>& baseVariants, CWnd* parent)
    : CDialog(IDD_ECUVIEW_SELECTECU, parent), m_dbManager(manager), m_root(root), m_baseVariants(baseVariants) {
    linkEcuViewResources();
    // The check box is the inverse of the setting: a stored 1 leaves it clear, another value ticks
    // it. OnOK turns it back the same way.
    dontShowAgain = getShowSwitchDlgAlways() == 1 ? 0 : 1;
}

CEcuViewSelectEcuDlg::~CEcuViewSelectEcuDlg() { destroyView(); }

void CEcuViewSelectEcuDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ECUVIEW_SELECTECU_DONTSHOW, dontShowAgain);
}

BOOL CEcuViewSelectEcuDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_dbManager) setDbManager(m_dbManager);
    // The list fills the dialog above the bottom row; the buttons keep their widths at the right.
    m_align.AddItem(IDC_ECUVIEW_SELECTECU_LIST, 0, AlignKind::StretchKeepRight, 0);
    // The list is entered twice, once for each direction, so that it stretches in width and in
    // height.
    m_align.AddItem(IDC_ECUVIEW_SELECTECU_LIST, 0, AlignKind::StretchKeepBottom, 0);
    for (UINT id : {IDC_ECUVIEW_SELECTECU_DONTSHOW, IDC_ECUVIEW_SELECTECU_NEW, UINT(IDOK), UINT(IDCANCEL)})
        m_align.AddItem(static_cast<int>(id), 0, AlignKind::MoveKeepBottom, 0);
    for (UINT id : {IDC_ECUVIEW_SELECTECU_NEW, UINT(IDOK), UINT(IDCANCEL)}) m_align.AddItem(static_cast<int>(id), 0, AlignKind::MoveKeepRight, 0);
    m_align.InitItems(this);
    m_aligned = true;

    // The control must be subclassed before columns and rows are added, since those calls go to
    // the list window.
    m_list.SubclassDlgItem(IDC_ECUVIEW_SELECTECU_LIST, this);
    m_list.init(m_dbManager, u"IDX_ECUVIEW_SELECTECU_CTRL", eOmxClass_BaseVariant);
    auto add = [&](int id, const char16_t* title, CWnd* editor) {
        ColumnDescriptor d;
        d.columnId = id;
        d.type = kColSupplied;
        d.title = title;
        d.readOnly = true;
        d.backColour = 0xFFFFFF;
        d.editor = editor;
        m_list.addColumn(d);
    };
    add(0, u"ECU Name", new CSnLnStringEdit<OmxBaseVariant>);
    add(1, u"ShortName", new CShortNameStringEdit<OmxBaseVariant>);
    m_list.finishColumnSetup();
    m_list.fill(m_baseVariants);
    fitColumnsToNames();
    m_list.setReadOnly(false);
    if (m_dbManager) {
        OmxDiagLayerPtr layer = m_dbManager->getCurrentDiagLayer();
        if (layer && layer->isA(eOmxClass_BaseVariant))
            for (int row = 0; row < m_list.GetItemCount(); ++row)
                if (m_list.getRowObject(row).get() == layer.get()) {
                    // Preselects the ECU already being worked on. When the current layer is not a
                    // base variant, or is not in the list, no row is chosen here.
                    m_list.setCurrentRow(row);
                    break;
                }
    }
    if (m_dbManager && m_dbManager->isReadOnly())
        if (CWnd* button = GetDlgItem(IDC_ECUVIEW_SELECTECU_NEW)) button->EnableWindow(FALSE);
    return TRUE;
}

// The names are what the choice is made by: a shown column is widened to its widest text, a
// wider saved width stays.
void CEcuViewSelectEcuDlg::fitColumnsToNames() {
    for (int column = 0; column < 2; ++column) {
        CColumnItemData* data = m_list.getColumnData(column);
        if (!data || data->hidden) continue;
        const int saved = m_list.GetColumnWidth(column);
        // This mode measures the header text as well as the cells, so a title is not cut off above
        // short names.
        m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        // With a saved width of 200 and a fitted width of 140 the column goes back to 200; with a
        // saved width of 100 it stays at 140.
        if (m_list.GetColumnWidth(column) < saved) m_list.SetColumnWidth(column, saved);
        data->width = m_list.GetColumnWidth(column);
    }
}

// Objects of another class, and null, leave the earlier choice as it is.
void CEcuViewSelectEcuDlg::onListSelection(ODBObject* object) {
    if (object && object->isA(eOmxClass_BaseVariant)) chosenBaseVariant = OmxBaseVariantPtr(object);
}

// Without a selected row the dialog stays open. The first selected row is read again from the list
// rather than relying on the last selection notice, and the show-again setting is stored only on
// this way out.
void CEcuViewSelectEcuDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    CArray<int> rows;
    m_list.getSelectedRows(rows);
    if (rows.GetSize() == 0) {
        AfxMessageBox(u"Please select an ECU!", MB_OK);
        return;
    }
    OmxBaseVariantPtr chosen(m_list.getRowObject(rows[0]).get());
    if (!chosen) return;
    chosenBaseVariant = chosen;
    setShowSwitchDlgAlways(dontShowAgain ? 0 : 1);
    EndDialog(IDOK);
}

// Clears the choice because onListSelection may already have set one while the user was browsing.
void CEcuViewSelectEcuDlg::OnCancel() {
    chosenBaseVariant = OmxBaseVariantPtr();
    EndDialog(IDCANCEL);
}

void CEcuViewSelectEcuDlg::OnListDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    OnOK();
}

void CEcuViewSelectEcuDlg::OnNew() {
    WizardBitmap bitmap;
    HBITMAP header = bitmap.handle();
    OmxKelmotDbPtr root = m_dbManager ? m_dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!firstContainerWithProtocol(root.get())) {
        AfxMessageBox(u"Database does not contain a Protocol Layer to attach the Ecu Base Variant to!", MB_OK);
        return;
    }
    ODB* db = m_dbManager->getDatabase();
    if (!db) return;
    // The bracket is opened before the wizard can write, so undoBack can take back what a
    // cancelled or failed run left behind.
    CWizardBracket bracket(db);
    // This call with false is paired with a call with true on both ways out after the wizard; an
    // added return in between must keep the pair.
    m_dbManager->suspendNotifications(false);
    CWizardBaseVariant wizard(root.get(), nullptr, header, nullptr, header, u"Variant Wizard", nullptr, 0);
    INT_PTR result = IDCANCEL;
    try {
        result = wizard.DoModal();
    } catch (...) {
        // Cancelled: what the run wrote is taken back below; the author learns why.
        tellCaughtFailure();
        result = IDCANCEL;
    }
    db->commit(true);
    if (result != ID_WIZFINISH) {
        // A half-made base variant stays neither in the database nor unannounced.
        bracket.undoBack();
        m_dbManager->suspendNotifications(true);
        return;
    }
    m_dbManager->suspendNotifications(true);
    OmxBaseVariantPtr made = wizard.GetBaseVariant();
    if (!made) return;
    // m_baseVariants is a reference, so the caller's vector receives the new variant too, even if
    // the dialog is cancelled afterwards.
    m_baseVariants.push_back(made);
    // The wizard ran between the two suspendNotifications calls, so the new objects are announced
    // here explicitly, after the second one.
    m_dbManager->objectInserted(made.get());
    if (OmxDiagLayerContainerPtr container = wizard.GetDiagLayerContainer()) m_dbManager->objectInserted(container.get());
    // The list shows what it was given: the new base variant gets its row.
    if (m_list.GetSafeHwnd() && !m_list.selectCellOf(made.get(), 0)) {
        m_list.setRowForObject(made.get(), 1);
        m_list.selectCellOf(made.get(), 0);
    }
}

void CEcuViewSelectEcuDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // The sizes passed in are those of the client area. At 700 by 390 the window grows by 50 and
    // 10, and the size message that follows does the aligning, hence the early return.
    if (cx < kMinWidth || cy < kMinHeight) {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width() + std::max(0, kMinWidth - cx),
                     window.Height() + std::max(0, kMinHeight - cy), SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    // Size messages can arrive before OnInitDialog has registered the controls.
    if (m_aligned) m_align.AlignItems(this);
}

// The track size counts the window with its frame, so the client area can still come out slightly
// too small; OnSize makes up that difference.
void CEcuViewSelectEcuDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinWidth);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kMinHeight);
}

BOOL CEcuViewSelectEcuDlg::OnHelpInfo(HELPINFO*) {
    if (const auto& show = dbHubServices().showHelpTopic) show(kHelpTopic);
    return TRUE;
}
