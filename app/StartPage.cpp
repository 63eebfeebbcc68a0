/*
 * Shows the start page over the main window's client area and carries out its actions. A button
 * click goes through the page's message map to a function in startaction, which either sends the
 * main window the matching menu command or does the work itself; run() reaches most of the same
 * functions by number. CStartPageMDIClient holds the page, shows and hides it and keeps it as
 * large as itself. The page places its controls anew on each size change, and the visibility of
 * the optional last button must be settled before the first layout.
 */
#include "app/StartPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>

#include "app/KelmixApp.h"
#include "app/MainFrame.h"
#include "appconfig/profilenames.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "document/DocumentIo.h"
#include "document/KelEdiXDoc.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxgdi.h"

using namespace kelmot::res;

namespace {

// OnEraseBkgnd() paints with this colour and the brush for the static controls is made from it, so
// the texts blend into the page.
constexpr COLORREF kBackground = RGB(156, 182, 194);
// Serves both as the gap between groups of controls and as the smallest distance from the top and
// left edges.
constexpr int kMargin = 51;

struct ButtonIcon {
  int control;
  UINT icon;
};
// OnInitDialog() takes the icons from this table and layoutControls() measures its buttons, so a
// button missing here gets no icon and does not count for the common width.
const ButtonIcon kButtons[] = {{IDC_SP_EMPTY_DB, IDI_SP_EMPTY}, {IDC_SP_FROM_TEMPLATE, IDI_SP_TEMPLATE},
                               {IDC_SP_IMPORT, IDI_SP_IMPORT},  {IDC_SP_OPEN, IDI_SP_OPEN},
                               {IDC_SP_MOST_RECENT, IDI_SP_RECENT}, {IDC_SP_QUORVEX, IDI_SP_QUORVEX},
                               {IDC_SP_EXAMPLE, IDI_SP_EXAMPLE}, {IDC_SP_KELMOT201, IDI_SP_KELMOT201}};

// SendMessage returns after the command has been handled. importIntoNewDatabase() relies on this
// when it looks at the active document straight afterwards.
void sendCommand(UINT id) {
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, id, 0);
}

CDocument* activeDocument() {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
  return child ? child->GetActiveDocument() : nullptr;
}

// A new database, then the import into the active document. What is imported into a database
// made for it is that database's content: Undo does not take it back. When no new database was
// made, the import goes into the active one as an edit of its own.
void importIntoNewDatabase(UINT importCommand) {
  // Kept to tell afterwards whether the command made a new document or left the old one active.
  CDocument* before = activeDocument();
  sendCommand(ID_FILE_NEW);
  CDocument* doc = activeDocument();
  // No document is active, for instance when the command was cancelled with nothing open, so there
  // is nothing to import into.
  if (!doc) return;
  sendCommand(importCommand);
  // Both tests are needed: the document must be new, and it must still be the active one after the
  // import. Otherwise the import stays an ordinary edit that Undo can take back.
  if (doc != before && activeDocument() == doc) forgetCreatingImport(dynamic_cast<CKelEdiXDoc*>(doc));
}

CString joinPath(const CString& folder, LPCTSTR rest) {
  CString p = folder;
  // "C:/Data" and "db" give "C:/Data/db", and a folder that already ends in a slash or backslash
  // gets no second one. An empty folder adds none either, so the rest does not turn into a path
  // from the root.
  if (!p.IsEmpty() && p.Right(1) != u"/" && p.Right(1) != u"\\") p += u"/";
  return p + rest;
}

}  // namespace

// ---------------------------------------------------------------- actions

namespace startaction {

void newDatabase() { sendCommand(ID_FILE_NEW); }

void fromTemplate() { importIntoNewDatabase(ID_IMPORT_PROTOCOL_TEMPLATE); }

void importOdx() { importIntoNewDatabase(ID_IMPORT_ODX); }

void openDatabase() { sendCommand(ID_FILE_OPEN); }

void mostRecent() {
  // Without an entry in the list the command would have no file to open.
  if (!isRecentFileListEmpty()) sendCommand(ID_FILE_MRU_FILE1);
}

// True means that the tool runs and this program is about to close. False follows either a Cancel,
// which shows no message, or a failed start, which does.
bool quorvex() {
  const CString tool = joinPath(CString::FromUtf8(Bramkit::SystemInformation::getBinaryPath()), u"Quorvex.exe");
  CString self = CString::FromUtf8(QCoreApplication::applicationFilePath().toStdString());
  // The program comes first, then its arguments. The path of this program is put in quotes because
  // it may contain spaces.
  std::vector<std::u16string> args{tool.GetString(), u"/AppRestart", (u"\"" + self + u"\"").GetString(), u"/Project"};
  // The tool starts Kelmot again once it is done: unsaved work is asked about before it starts,
  // as Exit asks, and a Cancel keeps this Kelmot open with no tool behind it.
  if (canStartProgram(args.front())) {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame && !frame->closeAllDocumentsStepwise()) return false;
    if (startProgram(args)) {
      // Posted and not sent, so that the window closes after the running button handler has
      // returned and not underneath it.
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
      return true;
    }
  }
  AfxMessageBox(CString(u"Quorvex could not be started!\n") + tool, MB_ICONERROR);
  return false;
}

// Opens a copy in the temp folder, so that work on the example leaves the installed files as they
// are.
void openExample() {
  CString installation = CString::FromUtf8(Bramkit::SystemInformation::getInstallationPath());
  CString source = joinPath(installation, u"Examples/JQVProjects/Example_Project/db/Example_Project.qyd");
  if (!QFileInfo(QString::fromUtf16(source.GetString())).isFile()) {
    CString text;
    text.Format(u"Example Database does not exist at expected location.\n%s", source.GetString());
    AfxMessageBox(text);
    return;
  }
  CString temp = CString::FromUtf8(QDir::tempPath().toStdString());
  CString project = joinPath(temp, kelmot::names::ExampleProject);
  CString db = joinPath(project, u"db");
  CString copy = joinPath(db, u"Example_Project.qyd");
  // An open copy is not copied over (its database would find another file under it); the open
  // road then says that it is open.
  CKelmixApp* app = kelmixApp();
  if (!app || !app->isDatabaseOpen(copy)) {
    // mkpath creates the missing parent folders as well and also succeeds when the folder is
    // already there.
    if (!QDir().mkpath(QString::fromUtf16(db.GetString()))) return;
    // The whole folder is copied, not just the database file; the test afterwards makes sure that
    // the file to be opened has arrived.
    CString sourceDb = joinPath(installation, u"Examples/JQVProjects/Example_Project/db");
    if (!Bramkit::FileTool::copyDirectory(sourceDb.ToUtf8(), db.ToUtf8(), true) ||
        !QFileInfo(QString::fromUtf16(copy.GetString())).isFile()) {
      CString text;
      text.Format(u"Example Database could not be copied to temp directory.\n%s", copy.GetString());
      AfxMessageBox(text);
      return;
    }
  }
  if (app) app->OpenDocumentFile(copy, false, false);
}

bool kelmot201() {
  CKelmixApp* app = kelmixApp();
  CString program = app ? app->getOdx201EditionPath() : CString();
  // The order of the tests keeps an empty path from being started. Neither failure shows a message
  // here; the caller sees just false.
  if (program.IsEmpty() || !startProgram({program.GetString()})) return false;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
  return true;
}

// The numbers are a contract with the callers, so existing ones must keep their meaning. Unknown
// numbers do nothing, and the result of kelmot201() is dropped.
void run(int action) {
  switch (action) {
    case 0: newDatabase(); break;
    case 1: fromTemplate(); break;
    case 2: importOdx(); break;
    case 3: openDatabase(); break;
    case 4: mostRecent(); break;
    case 5: openExample(); break;
    case 6: kelmot201(); break;
    default: break;
  }
}

}  // namespace startaction

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(CStartPage, CDialog)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(IDC_SP_EMPTY_DB, OnNewDb)
  ON_BN_CLICKED(IDC_SP_FROM_TEMPLATE, OnFromTemplate)
  ON_BN_CLICKED(IDC_SP_IMPORT, OnImport)
  ON_BN_CLICKED(IDC_SP_OPEN, OnOpen)
  ON_BN_CLICKED(IDC_SP_MOST_RECENT, OnMostRecent)
  ON_BN_CLICKED(IDC_SP_QUORVEX, OnQuorvex)
  ON_BN_CLICKED(IDC_SP_EXAMPLE, OnExample)
  ON_BN_CLICKED(IDC_SP_KELMOT201, OnKelmot201)
END_MESSAGE_MAP()

CStartPage::CStartPage() : CDialog(IDD_START_PAGE) {
  // The size is given in tenths of a point, so 160 is 16 points. The fonts are members because the
  // controls go on using them after SetFont().
  m_headingFont.CreatePointFont(160, u"Microsoft Sans Serif");
  m_buttonFont.CreatePointFont(160, u"Microsoft Sans Serif");
  // A member as well, since OnCtlColor() hands out its handle for each painting.
  m_background.CreateSolidBrush(kBackground);
}

CStartPage::~CStartPage() = default;

BOOL CStartPage::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const ButtonIcon& b : kButtons) {
    auto* button = static_cast<CButton*>(GetDlgItem(b.control));
    if (!button) continue;
    button->SetIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(b.icon)));
    button->SetFont(&m_buttonFont);
    if (auto* w = qobject_cast<QPushButton*>(button->GetQWidget())) {
      w->setCursor(Qt::PointingHandCursor);
      // Icon size, padding and font enter into the button's size hint, so they are set before
      // layoutControls() measures it.
      w->setIconSize(QSize(32, 32));
      w->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
      // An auto-default button can become a dialog's default for Enter, and Qt may reserve extra
      // room around it, which would widen the measured size.
      w->setAutoDefault(false);
    }
  }
  for (int id : {IDC_SP_HEAD_NEW, IDC_SP_HEAD_OPEN})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_headingFont);
  if (auto* picture = static_cast<CStatic*>(GetDlgItem(IDC_SP_PICTURE)); picture && m_picture.LoadBitmap(IDB_START_PICTURE))
    picture->SetBitmap(m_picture);
  CKelmixApp* app = kelmixApp();
  CString program = app ? app->getOdx201EditionPath() : CString();
  // A configured path is not enough, the file must exist. The flag is set before layoutControls(),
  // which gives the button a place only when it is shown.
  m_showKelmot201 = !program.IsEmpty() && QFileInfo(QString::fromUtf16(program.GetString())).isFile();
  if (CWnd* w = GetDlgItem(IDC_SP_KELMOT201)) w->ShowWindow(m_showKelmot201 ? SW_SHOW : SW_HIDE);
  layoutControls();
  refreshMostRecentButton();
  return TRUE;
}

void CStartPage::refreshMostRecentButton() {
  CWnd* button = GetDlgItem(IDC_SP_MOST_RECENT);
  if (!button) return;
  CWinApp* app = AfxGetApp();
  // The button offers no file that has gone meanwhile.
  if (CKelmixApp* kelmix = kelmixApp()) kelmix->pruneRecentFileList();
  // Asked after the pruning, which may have removed the last entry.
  const bool empty = isRecentFileListEmpty();
  button->EnableWindow(!empty);
  // The tooltip names the first entry of the list, the one mostRecent() opens, and is cleared when
  // there is none.
  if (QWidget* w = button->GetQWidget())
    w->setToolTip(empty || !app || !app->m_pRecentFileList ? QString() : QString::fromUtf16((*app->m_pRecentFileList)[0].GetString()));
}

void CStartPage::layoutControls() {
  CWnd* heading = GetDlgItem(IDC_SP_HEAD_NEW);
  CWnd* first = GetDlgItem(IDC_SP_EMPTY_DB);
  CWnd* picture = GetDlgItem(IDC_SP_PICTURE);
  // A size message can arrive before the controls exist; there is nothing to place then.
  if (!heading || !first || !picture) return;
  // Only the size is used, so it does not matter that the rectangle is in screen coordinates. A
  // control that is not there counts as zero.
  auto sizeOf = [this](int id) {
    CRect r;
    if (CWnd* w = GetDlgItem(id)) w->GetWindowRect(&r);
    return r.Size();
  };
  // After the first layout the button size read here is the one set by that layout, so the common
  // width can grow later but never shrinks.
  const CSize headSize = sizeOf(IDC_SP_HEAD_NEW), buttonSize = sizeOf(IDC_SP_EMPTY_DB), pictureSize = sizeOf(IDC_SP_PICTURE);
  // The buttons are as wide as the widest text with its icon needs, at least the template's width.
  int buttonWidth = buttonSize.cx;
  for (const ButtonIcon& b : kButtons)
    if (CWnd* button = GetDlgItem(b.control))
      if (QWidget* w = button->GetQWidget()) buttonWidth = std::max(buttonWidth, w->sizeHint().width());
  // The column's positions relative to its top-left corner.
  struct Place {
    int id, y;
  };
  std::vector<Place> places;
  int y = 0;
  places.push_back({IDC_SP_HEAD_NEW, y});
  // With a heading 30 high and buttons 40 high, the buttons start at 36, 76 and 116, y ends at
  // 156, and the second heading follows at 207.
  y += headSize.cy + 6;
  for (int id : {IDC_SP_EMPTY_DB, IDC_SP_FROM_TEMPLATE, IDC_SP_IMPORT}) {
    places.push_back({id, y});
    y += sizeOf(id).cy;
  }
  y += kMargin;
  places.push_back({IDC_SP_HEAD_OPEN, y});
  y += sizeOf(IDC_SP_HEAD_OPEN).cy + 6;
  for (int id : {IDC_SP_OPEN, IDC_SP_MOST_RECENT}) {
    places.push_back({id, y});
    y += sizeOf(id).cy;
  }
  std::vector<int> tail{IDC_SP_QUORVEX, IDC_SP_EXAMPLE};
  // The hidden button gets no place, so the column's height, and with it the centring, does not
  // count an empty gap.
  if (m_showKelmot201) tail.push_back(IDC_SP_KELMOT201);
  for (int id : tail) {
    y += kMargin;
    places.push_back({id, y});
    y += sizeOf(id).cy;
  }
  const int columnHeight = y;
  const int columnWidth = std::max<int>(buttonWidth, headSize.cx);
  // The picture right of the column, centred against it.
  const int pictureX = columnWidth + kMargin;
  // A column 600 high and a picture 400 high put the picture 100 below the column's top.
  const int pictureY = (columnHeight - pictureSize.cy) / 2;
  const int blockWidth = pictureX + pictureSize.cx, blockHeight = std::max<int>(columnHeight, pictureY + pictureSize.cy);
  CRect client;
  GetClientRect(&client);
  int freeX = client.Width() - blockWidth, freeY = client.Height() - blockHeight;
  // The block is centred unless that would bring it closer to the edge than the margin: 300 free
  // pixels give 150, while 90 would give 45 and so become 51. A negative remainder gives the
  // margin too, so in a small window the block runs off to the right or bottom and its start stays
  // visible.
  int left = freeX / 2 < kMargin + 1 ? kMargin : freeX / 2;
  int top = freeY / 2 < kMargin + 1 ? kMargin : freeY / 2;
  for (const Place& p : places) {
    CWnd* w = GetDlgItem(p.id);
    CSize s = sizeOf(p.id);
    // The buttons share one width, while the headings keep their own.
    bool isButton = p.id != IDC_SP_HEAD_NEW && p.id != IDC_SP_HEAD_OPEN;
    w->MoveWindow(left, top + p.y, isButton ? buttonWidth : s.cx, s.cy);
  }
  picture->MoveWindow(left + pictureX, top + pictureY, pictureSize.cx, pictureSize.cy);
}

void CStartPage::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // The first size messages can come before the dialog's controls are created.
  if (GetDlgItem(IDC_SP_HEAD_NEW)) layoutControls();
}

HBRUSH CStartPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG) {
    pDC->SetTextColor(RGB(255, 255, 255));
    // Without the transparent mode each text would stand on a box in the device's own background
    // colour. The brush stays the page's property, and its receiver must not delete it.
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_background.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CStartPage::OnEraseBkgnd(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  pDC->FillSolidRect(&r, kBackground);
  // TRUE reports the background as painted, so no default erasing follows.
  return TRUE;
}

BOOL CStartPage::PreTranslateMessage(MSG* pMsg) {
  // A dialog takes Escape as Cancel, which would close the page, so the key ends here.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) {
    OnHelp();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CStartPage::OnHelp() { CKelmixApp::showHelpTopic(u"Kelmot.chm::/Html/StartPage.html"); }
void CStartPage::OnNewDb() { startaction::newDatabase(); }
void CStartPage::OnFromTemplate() { startaction::fromTemplate(); }
void CStartPage::OnImport() { startaction::importOdx(); }
void CStartPage::OnOpen() { startaction::openDatabase(); }
void CStartPage::OnMostRecent() { startaction::mostRecent(); }
// The handlers drop the results of quorvex() and kelmot201(), as each of these has already posted
// the close on success.
void CStartPage::OnQuorvex() { startaction::quorvex(); }
void CStartPage::OnExample() { startaction::openExample(); }
void CStartPage::OnKelmot201() { startaction::kelmot201(); }

// ---------------------------------------------------------------- the client

BEGIN_MESSAGE_MAP(CStartPageMDIClient, CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStartPageMDIClient::createStartPage() {
  if (!m_page.Create(IDD_START_PAGE, this)) return FALSE;
  CRect r;
  GetClientRect(&r);
  // Sized before it is shown, so that it does not first appear in the template's size.
  m_page.MoveWindow(&r);
  showStartPage();
  return TRUE;
}

void CStartPageMDIClient::showStartPage() {
  // Set first, so that whatever updateFrameTitle() runs already finds the page marked as visible.
  m_page.m_visible = true;
  if (auto* frame = dynamic_cast<CMainFrame*>(GetParent())) frame->updateFrameTitle();
  m_page.refreshMostRecentButton();
  m_page.ShowWindow(SW_SHOW);
  CRect r;
  GetClientRect(&r);
  // Fitted again, as the page may reappear long after it was created.
  m_page.MoveWindow(&r);
  // Brings the page above its sibling windows in the client area, which would otherwise cover it.
  if (QWidget* w = m_page.GetQWidget()) w->raise();
}

void CStartPageMDIClient::hideStartPage() {
  // As in showStartPage(), the flag changes before the title is updated.
  m_page.m_visible = false;
  if (auto* frame = dynamic_cast<CMainFrame*>(GetParent())) frame->updateFrameTitle();
  m_page.ShowWindow(SW_HIDE);
}

void CStartPageMDIClient::OnSize(UINT nType, int cx, int cy) {
  // The client window's own handling of the size runs first, then the page is stretched over the
  // whole area. Size messages also come before createStartPage(), hence the test for a window.
  Default();
  if (m_page.GetSafeHwnd()) m_page.MoveWindow(0, 0, cx, cy);
}
