/*
 * Shows a database's layer diagram in a modal dialog whose controls are placed by alignment rules
 * instead of fixed template positions. The constructor takes the root element once, and
 * OnInitDialog sets the rules and makes the first diagram window. After that, resizing and both
 * zoom buttons end in rebuildDiagram, which aligns the controls, measures the diagram's area and
 * replaces the window. m_initialised keeps early size messages from building a diagram before the
 * set-up is done.
 */
#include "lists/DiagLayerOverviewDlg.h"

#include <algorithm>
#include <filesystem>

#include "hub/DbManager.h"
#include "lists/resources/resource.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmsg.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CDiagLayerOverviewDlg, CDialog)

BEGIN_MESSAGE_MAP(CDiagLayerOverviewDlg, CDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_OVERVIEW_ZOOM_IN, OnZoomIn)
    ON_BN_CLICKED(IDC_OVERVIEW_ZOOM_OUT, OnZoomOut)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDiagLayerOverviewDlg::CDiagLayerOverviewDlg(DbManager* manager, CWnd* parent)
    : CDialog(IDD_DATABASE_OVERVIEW, parent), m_manager(manager) {
    linkListResources();
    if (m_manager) m_root = m_manager->getDatabaseRoot();
}

CDiagLayerOverviewDlg::~CDiagLayerOverviewDlg() {
    // The window goes first, while the root element it was given is still held.
    if (m_diagram.GetSafeHwnd()) m_diagram.DestroyWindow();
    m_layout.DeleteAllItems();
    m_root = OmxKelmotDbPtr();
}

// Only the last extension is dropped: "data/engine.v2.db" gives "Database overview - engine.v2".
CString CDiagLayerOverviewDlg::titleFor(const CString& path) {
    const std::filesystem::path file(path.ToUtf8());
    CString title;
    title.Format(u"Database overview - %s", CString::FromUtf8(file.stem().string()).GetString());
    return title;
}

void CDiagLayerOverviewDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OVERVIEW_DIAGRAM, m_diagram);
}

// Finds the area through the control id, which the placeholder and each later diagram window carry
// in turn. Call it before destroying the current window, since afterwards no control with that id
// is left to measure.
CRect CDiagLayerOverviewDlg::diagramRect() {
    CRect rect;
    if (CWnd* item = GetDlgItem(IDC_OVERVIEW_DIAGRAM)) {
        item->GetWindowRect(&rect);
        ScreenToClient(&rect);
    }
    return rect;
}

BOOL CDiagLayerOverviewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    if (db) SetWindowText(titleFor(CString(db->getFilePath())));
    auto clientWidth = [this](int id) {
        CRect r;
        if (CWnd* item = GetDlgItem(id)) item->GetClientRect(&r);
        return r.Width();
    };
    // Item 0 stands for the dialog itself. A left offset of 8 and a width reduced by 16 leave 8 on
    // both sides: 750 wide gives a diagram from 8 to 742.
    m_layout.AddItem(IDC_OVERVIEW_DIAGRAM, 0, AlignKind::TopAtTop, 8);
    m_layout.AddItem(IDC_OVERVIEW_DIAGRAM, 0, AlignKind::LeftAtLeft, 8);
    m_layout.AddItem(IDC_OVERVIEW_DIAGRAM, 0, AlignKind::WidthOf, -16);
    m_layout.AddItem(IDC_OVERVIEW_DIAGRAM, 0, AlignKind::BottomAtBottom, -52);
    m_layout.AddItem(IDCANCEL, IDC_OVERVIEW_DIAGRAM, AlignKind::TopAtBottom, 16);
    // The button row is chained from right to left, each button placed against the one before it.
    // With buttons 80 wide, Cancel starts 96 from the right edge and OK starts 96 further left,
    // which leaves gaps of 16.
    m_layout.AddItem(IDCANCEL, 0, AlignKind::LeftAtRight, -clientWidth(IDCANCEL) - 16);
    m_layout.AddItem(IDOK, IDCANCEL, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDOK, IDCANCEL, AlignKind::LeftAtLeft, -clientWidth(IDOK) - 16);
    m_layout.AddItem(IDC_OVERVIEW_ZOOM_IN, IDCANCEL, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDC_OVERVIEW_ZOOM_IN, IDOK, AlignKind::LeftAtLeft, -clientWidth(IDC_OVERVIEW_ZOOM_IN) - 16);
    m_layout.AddItem(IDC_OVERVIEW_ZOOM_OUT, IDCANCEL, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDC_OVERVIEW_ZOOM_OUT, IDC_OVERVIEW_ZOOM_IN, AlignKind::LeftAtLeft, -clientWidth(IDC_OVERVIEW_ZOOM_OUT) - 16);
    m_layout.AddItem(IDC_OVERVIEW_PRINT, IDCANCEL, AlignKind::TopAtTop, 0);
    m_layout.AddItem(IDC_OVERVIEW_PRINT, IDC_OVERVIEW_DIAGRAM, AlignKind::LeftAtLeft, 16);
    m_layout.AlignItems(this);
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kApplicationIcon))));
    const CRect rect = diagramRect();
    if (CWnd* print = GetDlgItem(IDC_OVERVIEW_PRINT)) print->EnableWindow(FALSE);
    // DoDataExchange has attached m_diagram to the template's placeholder, which must go before
    // createDiagram makes a window with the same object and id.
    if (m_diagram.GetSafeHwnd()) m_diagram.DestroyWindow();
    m_diagram.setRoot(m_root, false);
    m_diagram.createDiagram(rect, this, IDC_OVERVIEW_DIAGRAM);
    m_diagram.setZoomMode(0);
    m_diagram.setMinZoom(0.2f);
    // Set last: until then a WM_SIZE only aligns the controls.
    m_initialised = 1;
    return TRUE;
}

void CDiagLayerOverviewDlg::OnSize(UINT type, int cx, int cy) {
    m_lastSizeType = static_cast<int>(type);
    m_lastWidth = std::max(cx, kMinWidth);
    m_lastHeight = std::max(cy, kMinHeight);
    CRect window;
    GetWindowRect(&window);
    // A window is at least as large as its client area, so only the minimum size can cause this
    // move: a client width of 600 asks for a window of at least 750. MoveWindow sends a nested
    // WM_SIZE, which runs this handler again before the call returns.
    if (window.Width() < m_lastWidth || window.Height() < m_lastHeight)
        MoveWindow(window.left, window.top, std::max(m_lastWidth, window.Width()), std::max(m_lastHeight, window.Height()),
                   TRUE);
    rebuildDiagram();
    CDialog::OnSize(type, cx, cy);
}

void CDiagLayerOverviewDlg::rebuildDiagram() {
    // Aligning comes first because the new diagram takes its rectangle from the placed control.
    m_layout.AlignItems(this);
    if (!m_initialised) return;
    // The diagram follows the database, and a new window takes the extent, scroll bars and page
    // of the new area and zoom.
    const CRect rect = diagramRect();
    if (m_diagram.GetSafeHwnd()) m_diagram.DestroyWindow();
    m_diagram.setRoot(m_root, false);
    m_diagram.createDiagram(rect, this, IDC_OVERVIEW_DIAGRAM);
    m_diagram.updatePageForZoom();
    Invalidate(TRUE);
}

void CDiagLayerOverviewDlg::OnZoomIn() {
    // The zoom must change before the rebuild, which sizes the page for it.
    m_diagram.zoomIn();
    rebuildDiagram();
}

void CDiagLayerOverviewDlg::OnZoomOut() {
    m_diagram.zoomOut();
    rebuildDiagram();
}

BOOL CDiagLayerOverviewDlg::OnHelpInfo(HELPINFO* info) {
    if (auto& show = dbHubServices().showHelpTopic) show(u"Kelmot.chm::/Html/Kelmot.html");
    return CDialog::OnHelpInfo(info);
}

void showDatabaseOverview(DbManager* manager) {
    CDiagLayerOverviewDlg dialog(manager, nullptr);
    dialog.DoModal();
}
