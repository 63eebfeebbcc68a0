// Dialogs: the resource registries, dialogs built from templates, the modal loop, the dialog
// manager (Tab, Enter, Escape) and DDX.
#include <QtWidgets>
#include <map>
#include <mutex>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxddv.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"

using namespace afx;

// ================================================================ resources
namespace {
std::mutex g_resLock;
std::map<UINT, AFX_DLGTEMPLATE>& dialogs() {
  static std::map<UINT, AFX_DLGTEMPLATE> m;
  return m;
}
std::map<UINT, std::vector<AFX_MENUITEM>>& menus() {
  static std::map<UINT, std::vector<AFX_MENUITEM>> m;
  return m;
}
std::map<UINT, std::vector<ACCEL>>& accels() {
  static std::map<UINT, std::vector<ACCEL>> m;
  return m;
}
struct ImageRes {
  const char* path = nullptr;
  const char* const* xpm = nullptr;
};
std::map<UINT, ImageRes>& bitmaps() {
  static std::map<UINT, ImageRes> m;
  return m;
}
std::map<UINT, ImageRes>& icons() {
  static std::map<UINT, ImageRes> m;
  return m;
}
std::map<UINT, std::u16string>& strings() {
  static std::map<UINT, std::u16string> m;
  return m;
}
QPixmap loadImage(const ImageRes& r) {
  if (r.xpm) return QPixmap(r.xpm);
  if (r.path) return QPixmap(QString::fromUtf8(r.path));
  return QPixmap();
}
}  // namespace

void AfxRegisterDialogTemplate(const AFX_DLGTEMPLATE& t) {
  std::lock_guard<std::mutex> g(g_resLock);
  dialogs()[t.id] = t;
}
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> g(g_resLock);
  auto it = dialogs().find(id);
  return it == dialogs().end() ? nullptr : &it->second;
}
void AfxRegisterMenu(UINT id, const AFX_MENUITEM* items, int count) {
  std::lock_guard<std::mutex> g(g_resLock);
  menus()[id].assign(items, items + count);
}
void AfxRegisterAccelerators(UINT id, const ACCEL* entries, int count) {
  std::lock_guard<std::mutex> g(g_resLock);
  accels()[id].assign(entries, entries + count);
}
void AfxRegisterBitmap(UINT id, const char* path) {
  std::lock_guard<std::mutex> g(g_resLock);
  bitmaps()[id] = {path, nullptr};
}
void AfxRegisterBitmapXpm(UINT id, const char* const* xpm) {
  std::lock_guard<std::mutex> g(g_resLock);
  bitmaps()[id] = {nullptr, xpm};
}
void AfxRegisterIcon(UINT id, const char* path) {
  std::lock_guard<std::mutex> g(g_resLock);
  icons()[id] = {path, nullptr};
}
void AfxRegisterIconXpm(UINT id, const char* const* xpm) {
  std::lock_guard<std::mutex> g(g_resLock);
  icons()[id] = {nullptr, xpm};
}
void AfxRegisterString(UINT id, LPCTSTR text) {
  std::lock_guard<std::mutex> g(g_resLock);
  strings()[id] = text ? text : u"";
}
LPCTSTR AfxFindStringResource(UINT id) {
  std::lock_guard<std::mutex> g(g_resLock);
  auto it = strings().find(id);
  return it == strings().end() ? nullptr : it->second.c_str();
}

namespace {
BOOL loadString(UINT id, CString& out) {
  LPCTSTR s = AfxFindStringResource(id);
  if (!s) return FALSE;
  out = s;
  return TRUE;
}
struct StringLoaderInit {
  StringLoaderInit() { AfxSetStringResourceLoader(&loadString); }
} g_stringLoaderInit;
}  // namespace

namespace afx {
const AFX_MENUITEM* findMenu(UINT id, int* count) {
  std::lock_guard<std::mutex> g(g_resLock);
  auto it = menus().find(id);
  if (it == menus().end()) return nullptr;
  *count = static_cast<int>(it->second.size());
  return it->second.data();
}
const std::vector<ACCEL>* findAccelerators(UINT id) {
  std::lock_guard<std::mutex> g(g_resLock);
  auto it = accels().find(id);
  return it == accels().end() ? nullptr : &it->second;
}
QPixmap findBitmap(UINT id) {
  ImageRes r;
  {
    std::lock_guard<std::mutex> g(g_resLock);
    auto it = bitmaps().find(id);
    if (it == bitmaps().end()) return QPixmap();
    r = it->second;
  }
  return loadImage(r);
}
QPixmap findIcon(UINT id) {
  ImageRes r;
  {
    std::lock_guard<std::mutex> g(g_resLock);
    auto it = icons().find(id);
    if (it == icons().end()) return QPixmap();
    r = it->second;
  }
  return loadImage(r);
}

namespace {
// Windows' dialog base units of its dialog face: 6 px across an average letter and 13 px a line
// at 11 px (8 pt at 96 dpi). A stand-in face is held to the width.
int windowsBaseWidth(int pixels) { return (pixels * 6 + 5) / 11; }

// The faces metric-compatible with the Windows dialog faces, in the order they are taken.
const char* const kDialogStandIns[] = {"Liberation Sans", "Arimo"};

QString installedStandIn() {
  static const QString face = [] {
    for (const char* f : kDialogStandIns)
      if (QFontDatabase::hasFamily(QLatin1String(f))) return QString::fromLatin1(f);
    return QString();
  }();
  return face;
}

// Without a metric-compatible face the system's sans face steps down from the template's size
// until its letters are no wider than Windows' dialog face: texts then still fit their controls.
QFont fallbackDialogFont(int pixels) {
  static std::mutex lock;
  static std::map<int, QFont> made;
  std::lock_guard<std::mutex> g(lock);
  auto it = made.find(pixels);
  if (it != made.end()) return it->second;
  QFont f = QApplication::font();
  f.setPixelSize(pixels);
  for (int px = pixels; px > std::max(1, pixels * 3 / 4); --px) {
    f.setPixelSize(px);
    if (dialogBaseUnits(f).width() <= windowsBaseWidth(pixels)) break;
  }
  return made.emplace(pixels, f).first->second;
}
}  // namespace

bool isWindowsDialogFace(const QString& face) {
  static const char* const faces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
                                      "Tahoma", "Arial"};
  for (const char* f : faces)
    if (face.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QFont dialogFaceFont(const QString& face, int pixels) {
  pixels = std::max(1, pixels);
  QString family = face;
  if (family.isEmpty() || isWindowsDialogFace(family)) {
    family = installedStandIn();
    if (family.isEmpty()) return fallbackDialogFont(pixels);
  }
  QFont f = QApplication::font();
  f.setFamily(family);
  f.setPixelSize(pixels);
  return f;
}

QFont dialogFont(LPCTSTR face, int points) {
  // As Windows sizes a template's font: the points at the screen's logical resolution, rounded.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
  const int pt = points > 0 ? points : 8;
  return dialogFaceFont(qs(face), (pt * dpi + 36) / 72);
}

QSize dialogBaseUnits(const QFont& f) {
  QFontMetrics fm(f);
  int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The height as Windows gives a face's cell: ascent and descent together, rounded up.
  const QFontMetricsF fmf(f);
  return QSize((w / 26 + 1) / 2, static_cast<int>(std::ceil(fmf.ascent() + fmf.descent())));
}
}  // namespace afx

static QRect duToPixels(const QSize& base, int x, int y, int cx, int cy) {
  auto px = [&](int v) { return (v * base.width() + 2) / 4; };
  auto py = [&](int v) { return (v * base.height() + 4) / 8; };
  return QRect(px(x), py(y), px(cx), py(cy));
}

static void keepOnScreen(QWidget* w, QWidget* owner) {
  QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  // Before it shows, the dialog's frame is not known yet: its owner's stands in.
  QWidget* ow = owner ? owner->window() : nullptr;
  const QMargins frame = ow ? QMargins(ow->geometry().left() - ow->frameGeometry().left(), ow->geometry().top() - ow->frameGeometry().top(),
                                       ow->frameGeometry().right() - ow->geometry().right(), ow->frameGeometry().bottom() - ow->geometry().bottom())
                            : QMargins();
  QRect r(w->pos(), w->size().grownBy(frame));
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  if (r.topLeft() != w->pos()) w->move(r.topLeft());
}

static void centreOnScreenOf(QWidget* w, QWidget* owner) {
  QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

// The tracking limits a resizable dialog answers in WM_GETMINMAXINFO become its own.

namespace {
// Windows asks a resizable window for its limits whenever its size changes, so an answer that
// changes with the dialog's state holds. Qt gives no word before a resize: the ask comes with it,
// before WM_SIZE; a size the new limits refuse is corrected there and only the corrected size is
// told. A limit taken back holds from the next resize, as the last answer bounded this one.
class MinMaxAsker : public QObject {
 public:
  MinMaxAsker(QWidget* w, HWND h) : QObject(w), h_(h) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Resize || busy_ || o != parent()) return false;
    KWindow* k = fromHandle(h_);
    if (!k) return false;
    auto* w = static_cast<QWidget*>(o);
    busy_ = true;
    askTrackingLimits(k->widget);
    busy_ = false;
    return fromHandle(h_) && w->size() != static_cast<QResizeEvent*>(e)->size();
  }

 private:
  HWND h_;
  bool busy_ = false;
};

// MFC's rule for centring a pop-up dialog after WM_INITDIALOG: its owner is disabled (a modal
// dialog's) or it has none, and the template leaves the place to the framework.
bool centresAfterInit(bool modal, CWnd* parent, DWORD style) {
  if (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return false;
  if (modal) return true;
  CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
  return !owner || !owner->IsWindowEnabled();
}
}  // namespace

// ================================================================ CDialog
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT id, CWnd* parent) : m_nIDHelp(id), m_pParentWnd(parent), m_nIDTemplate(id) {}
CDialog::CDialog(LPCTSTR name, CWnd* parent) : m_pParentWnd(parent) {
  if (IS_INTRESOURCE(name)) m_nIDTemplate = m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
}
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::Create(UINT id, CWnd* parent) {
  m_nIDTemplate = m_nIDHelp = id;
  // As MFC: without a parent the main window owns the dialog.
  if (!parent && AfxGetMainWnd() != this) parent = AfxGetMainWnd();
  if (parent) m_pParentWnd = parent;
  return CreateFromTemplate(id, parent, FALSE);
}
BOOL CDialog::Create(LPCTSTR name, CWnd* parent) {
  if (!IS_INTRESOURCE(name)) return FALSE;
  return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)), parent);
}

BOOL CDialog::CreateFromTemplate(UINT id, CWnd* parent, BOOL modal) {
  const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(id);
  if (!t || m_hWnd) return FALSE;
  DWORD style = t->style;
  if (modal) style = (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_CAPTION;
  bool child = style & WS_CHILD;
  KWindow* pk = parent ? fromHandle(parent->GetSafeHwnd()) : nullptr;
  if (child && !pk) return FALSE;
  QFont font = dialogFont(t->fontName, t->fontSize);
  QSize base = dialogBaseUnits(font);
  QRect r = duToPixels(base, t->x, t->y, t->cx, t->cy);
  m_bModal = modal;
  m_bEnded = FALSE;
  m_nModalResult = -1;
  KWindow* k = createWindow(this, u"#32770", t->caption, style & ~WS_VISIBLE, t->exStyle, r, pk, child ? 0 : 0);
  if (!k) return FALSE;
  if (style & DS_CONTROL) k->exStyle |= WS_EX_CONTROLPARENT;
  HWND h = m_hWnd;
  k->widget->setFont(font);
  auto* fd = new GdiData;
  fd->type = GdiData::Font;
  fd->font = font;
  k->font = reinterpret_cast<HFONT>(newGdi(fd));
  k->ownedFont = k->font;
  if (!child) {
    k->widget->setWindowTitle(qs(t->caption));
    // Only a sizing border lets the user resize a dialog.
    if (style & WS_THICKFRAME) k->widget->resize(r.size());
    else k->widget->setFixedSize(r.size());
  }
  // As in Windows, WM_CREATE comes before the controls are made; -1 ends the creation.
  CREATESTRUCT cs{nullptr, nullptr, nullptr, pk ? toHandle(pk) : nullptr, r.height(), r.width(), r.y(), r.x(),
                  static_cast<LONG>(style), t->caption, u"#32770", t->exStyle};
  const QObjectList before = k->widget->children();
  if (callWndProc(k, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (fromHandle(h)) ::DestroyWindow(h);
    return FALSE;
  }
  if (!fromHandle(h)) return FALSE;
  QList<QPointer<QWidget>> madeOnCreate;
  for (QObject* o : k->widget->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !before.contains(o)) madeOnCreate.append(w);
  for (int i = 0; i < t->count; ++i) {
    const AFX_DLGITEM& it = t->items[i];
    QRect ir = duToPixels(base, it.x, it.y, it.cx, it.cy);
    KWindow* ik = createWindow(nullptr, it.className, it.text, it.style, it.exStyle, ir, k, it.id);
    if (!ik) continue;
    ik->font = k->font;
    ik->widget->setFont(font);
    if (it.style & WS_VISIBLE) ik->widget->show();
    // The template's default push button is the dialog's default, whatever its id; the last wins.
    if (callWndProc(ik, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) m_nDefID = static_cast<UINT>(it.id);
  }
  // Windows keeps the windows made on WM_CREATE above the controls made after them.
  for (const QPointer<QWidget>& w : madeOnCreate)
    if (w) w->raise();
  // A pop-up's template place is in its owner's client coordinates unless DS_ABSALIGN; a frame's
  // client area begins below its menu bar.
  if (!child && pk && !(style & DS_ABSALIGN)) {
    CPoint at(r.left(), r.top());
    if (auto* mw = qobject_cast<QMainWindow*>(pk->widget); mw && mw->menuWidget() && mw->menuWidget()->isVisible())
      at.y += mw->menuWidget()->geometry().bottom() + 1;
    parent->ClientToScreen(&at);
    k->widget->move(at.x, at.y);
  }
  // As the dialog manager does, a pop-up starts wholly on its owner's screen.
  if (!child) keepOnScreen(k->widget, pk ? pk->widget : nullptr);
  notifyGeometry(k);
  if (!fromHandle(h)) return FALSE;
  // DS_CENTER: the system centres the dialog on the work area of its owner's screen before
  // WM_INITDIALOG, which may still place it elsewhere.
  if (!child && (style & DS_CENTER)) centreOnScreenOf(k->widget, pk ? pk->widget : nullptr);
  const QPoint placed = k->widget->geometry().topLeft();
  LRESULT focusFirst = callWndProc(k, WM_INITDIALOG, 0, 0);
  if (!fromHandle(h)) return FALSE;
  m_bFocusFirst = focusFirst != 0;
  if (!child && (style & WS_THICKFRAME)) {
    askTrackingLimits(k->widget);
    if (!fromHandle(h)) return FALSE;
    k->widget->installEventFilter(new MinMaxAsker(k->widget, h));
  }
  // The framework centres the dialog unless WM_INITDIALOG moved or showed it.
  if (!child && centresAfterInit(modal, parent, style) && !k->widget->isVisible() &&
      k->widget->geometry().topLeft() == placed)
    CenterWindow(parent ? parent->GetTopLevelParent() : nullptr);
  if (style & WS_VISIBLE) k->widget->show();
  if (!modal && !child && (style & WS_VISIBLE)) ShowWindow(SW_SHOW);
  return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int n) {
  m_nModalResult = n;
  m_bEnded = TRUE;
  if (m_pLoop) {
    static_cast<QEventLoop*>(m_pLoop)->exit(n);
  } else if (!m_bModal && m_hWnd) {
    ShowWindow(SW_HIDE);
  }
}

namespace afx {
INT_PTR runModal(CDialog* dlg, std::function<void()> whenRunning) {
  QPointer<QWidget> activeBefore = QApplication::activeWindow();
  CWnd* owner = dlg->m_pParentWnd ? dlg->m_pParentWnd->GetTopLevelParent() : nullptr;
  if (!owner) owner = CWnd::FromQWidget(activeBefore);
  if (!owner) owner = AfxGetMainWnd();
  HWND before = ::GetFocus();
  if (!dlg->CreateFromTemplate(dlg->GetTemplateId(), owner, TRUE)) return -1;
  HWND h = dlg->m_hWnd;
  INT_PTR result = dlg->GetModalResult();
  if (!dlg->m_bEnded) {
    QWidget* w = dlg->GetQWidget();
    w->setWindowModality(Qt::ApplicationModal);
    dlg->ShowWindow(SW_SHOW);
    if (dlg->m_bFocusFirst) {
      if (CWnd* first = dlg->GetNextDlgTabItem(nullptr)) dlg->GotoDlgCtrl(first);
    }
    QEventLoop loop;
    dlg->m_pLoop = &loop;
    // The application's idle work (command states of bars) goes on while the dialog waits.
    QMetaObject::Connection idle;
    if (QAbstractEventDispatcher* disp = QAbstractEventDispatcher::instance()) {
      idle = QObject::connect(disp, &QAbstractEventDispatcher::aboutToBlock, &loop, []() {
        if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
      });
    }
    if (whenRunning) QTimer::singleShot(0, &loop, [whenRunning]() { whenRunning(); });
    if (!dlg->m_bEnded) loop.exec();
    QObject::disconnect(idle);
    dlg->m_pLoop = nullptr;
    result = dlg->GetModalResult();
  }
  if (IsWindow(h)) dlg->DestroyWindow();
  if (activeBefore) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) QApplication::setActiveWindow(activeBefore);
    else activeBefore->activateWindow();
  }
  if (IsWindow(before)) ::SetFocus(before);
  return result;
}
}  // namespace afx

INT_PTR CDialog::DoModal() {
  const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(m_nIDTemplate);
  AfxPromptRequest req;
  req.kind = AfxPromptKind::ModalDialog;
  req.templateId = m_nIDTemplate;
  req.dialog = this;
  req.className = CString(GetRuntimeClass()->m_lpszClassName);
  if (t) req.caption = CString(t->caption ? t->caption : u"");
  AfxPromptAnswer ans;
  AfxRunPrompt(req, ans);
  return ans.result;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case DM_GETDEFID:
      return MAKELONG(m_nDefID, 0x534B);
    case DM_SETDEFID:
      m_nDefID = static_cast<UINT>(wParam);
      return TRUE;
    case WM_ERASEBKGND: {
      auto b = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      if (b && dc) {
        CRect r;
        GetClientRect(&r);
        dc->FillRect(&r, CBrush::FromHandle(b));
        return 1;
      }
      return CWnd::DefWindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// A field entered from the keyboard gets its text selected, as the dialog manager does; a
// multi-line edit does not: the next key would replace all of its lines.
static void selectOnEntry(CWnd* c) {
  KWindow* k = c ? fromHandle(c->m_hWnd) : nullptr;
  if (!k || (k->kind == Kind::Edit && (k->style & ES_MULTILINE))) return;
  if (c->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) c->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::GotoDlgCtrl(CWnd* c) {
  if (!c) return;
  c->SetFocus();
  selectOnEntry(c);
}
void CDialog::NextDlgCtrl() const {
  if (CWnd* n = GetNextDlgTabItem(CWnd::GetFocus(), FALSE)) const_cast<CDialog*>(this)->GotoDlgCtrl(n);
}
void CDialog::PrevDlgCtrl() const {
  if (CWnd* n = GetNextDlgTabItem(CWnd::GetFocus(), TRUE)) const_cast<CDialog*>(this)->GotoDlgCtrl(n);
}
void CDialog::SetDefID(UINT id) { m_nDefID = id; }
DWORD CDialog::GetDefID() const { return MAKELONG(m_nDefID, 0x534B); }
void CDialog::MapDialogRect(LPRECT r) const {
  QWidget* w = GetQWidget();
  QSize base = dialogBaseUnits(w ? w->font() : dialogFont(nullptr, 8));
  QRect p = duToPixels(base, r->left, r->top, r->right - r->left, r->bottom - r->top);
  *r = CRect(p.left(), p.top(), p.left() + p.width(), p.top() + p.height());
}

// The dialog whose tab order a control belongs to: child dialogs (DS_CONTROL, panels) take
// part in their parent dialog's order.
static CWnd* tabRoot(CWnd* dlg) {
  CWnd* root = dlg;
  for (;;) {
    KWindow* k = fromHandle(root->GetSafeHwnd());
    if (!k || !(k->style & WS_CHILD) || !(k->exStyle & WS_EX_CONTROLPARENT) || !k->parent) break;
    root = k->parent->wnd;
    if (!root) break;
  }
  return root ? root : dlg;
}

// The dialog that Enter and Escape are for: a panel (a child dialog that takes part in its parent's
// tab order) passes them on to the dialog it is embedded in, as Windows hands a DS_CONTROL
// dialog's keys to its parent dialog; a child dialog of its own keeps them.
static CWnd* keyDestination(CWnd* dlg) {
  CWnd* root = tabRoot(dlg);
  KWindow* k = root ? fromHandle(root->GetSafeHwnd()) : nullptr;
  return k && k->kind == Kind::Dialog ? root : dlg;
}

BOOL CDialog::IsDialogMessage(MSG* m) {
  if (m->hwnd != m_hWnd && !::IsChild(m_hWnd, m->hwnd)) return FALSE;
  // A top-level dialog offers key input to the application's message filter first, as the
  // dialog manager calls the filter hook; child dialogs leave it to what they sit in.
  if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST && !(GetStyle() & WS_CHILD)) {
    CWinApp* app = AfxGetApp();
    if (app && app->ProcessMessageFilter(MSGF_DIALOGBOX, m)) return TRUE;
  }
  if (m->message == WM_CHAR) {
    // The characters of the navigation keys the dialog took.
    UINT code = static_cast<UINT>(::SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)));
    if ((m->wParam == 9 || m->wParam == 13 || m->wParam == 27) && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTMESSAGE))) return TRUE;
    return FALSE;
  }
  if (m->message != WM_KEYDOWN) return FALSE;
  UINT code = static_cast<UINT>(::SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)));
  if (code & DLGC_WANTMESSAGE) return FALSE;
  switch (m->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      if (GetKeyState(VK_CONTROL) < 0) return FALSE;
      CWnd* root = tabRoot(this);
      CWnd* next = root->GetNextDlgTabItem(CWnd::FromHandle(m->hwnd), GetKeyState(VK_SHIFT) < 0);
      if (next) {
        next->SetFocus();
        selectOnEntry(next);
      }
      return TRUE;
    }
    case VK_RETURN: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      // The focused push button is the default while it has the focus.
      if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && ::GetDlgCtrlID(m->hwnd)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(m->hwnd));
        if (::IsWindowEnabled(m->hwnd))
          ::SendMessage(::GetParent(m->hwnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m->hwnd));
        return TRUE;
      }
      CWnd* dest = keyDestination(this);
      UINT def = LOWORD(static_cast<DWORD>(dest->SendMessage(DM_GETDEFID)));
      CWnd* btn = dest->GetDlgItem(static_cast<int>(def));
      if (btn && !btn->IsWindowEnabled()) return TRUE;
      dest->SendMessage(WM_COMMAND, MAKEWPARAM(def, BN_CLICKED), reinterpret_cast<LPARAM>(btn ? btn->m_hWnd : nullptr));
      return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      // Arrows move within the group; reaching an automatic radio button checks it.
      if (code & DLGC_WANTARROWS) return FALSE;
      CWnd* next = GetNextDlgGroupItem(CWnd::FromHandle(m->hwnd), m->wParam == VK_LEFT || m->wParam == VK_UP);
      if (!next || next->m_hWnd == m->hwnd) return TRUE;
      UINT nextCode = static_cast<UINT>(next->SendMessage(WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)));
      if ((nextCode & (DLGC_BUTTON | DLGC_RADIOBUTTON)) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
        next->SetFocus();
        if (IsWindow(next->m_hWnd) && (next->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
            next->SendMessage(BM_GETCHECK) != BST_CHECKED)
          next->SendMessage(BM_CLICK);
      } else {
        GotoDlgCtrl(next);
      }
      return TRUE;
    }
    case VK_ESCAPE: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      CWnd* dest = keyDestination(this);
      CWnd* btn = dest->GetDlgItem(IDCANCEL);
      dest->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(btn ? btn->m_hWnd : nullptr));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CDialog::PreTranslateMessage(MSG* m) {
  if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST) return IsDialogMessage(m);
  return FALSE;
}

// ================================================================ DDX
HWND CDataExchange::PrepareCtrl(int id) {
  CWnd* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  return w ? w->m_hWnd : nullptr;
}
void CDataExchange::Fail() { throw CUserException(); }

void DDX_Control(CDataExchange* dx, int id, CWnd& ctl) {
  if (ctl.m_hWnd) return;
  if (!ctl.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->Fail();
}
void DDX_Text(CDataExchange* dx, int id, CString& v) {
  HWND h = dx->PrepareCtrl(id);
  CWnd* w = CWnd::FromHandle(h);
  if (!w) return;
  if (dx->m_bSaveAndValidate) w->GetWindowText(v);
  else w->SetWindowText(v);
}
static void ddxNumber(CDataExchange* dx, int id, double& v, bool integer, bool isUnsigned) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  if (dx->m_bSaveAndValidate) {
    CString s;
    w->GetWindowText(s);
    bool ok = false;
    QString q = qs(s.GetString()).trimmed();
    double d = integer ? static_cast<double>(q.toLongLong(&ok)) : q.toDouble(&ok);
    if (!ok || (isUnsigned && d < 0)) {
      AfxMessageBox(integer ? u"Please enter an integer." : u"Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
      w->SetFocus();
      dx->Fail();
    }
    v = d;
  } else {
    QString t = integer ? QString::number(static_cast<qlonglong>(v)) : QString::number(v, 'g', 15);
    w->SetWindowText(reinterpret_cast<LPCTSTR>(t.utf16()));
  }
}
void DDX_Text(CDataExchange* dx, int id, int& v) {
  double d = v;
  ddxNumber(dx, id, d, true, false);
  v = static_cast<int>(d);
}
void DDX_Text(CDataExchange* dx, int id, UINT& v) {
  double d = v;
  ddxNumber(dx, id, d, true, true);
  v = static_cast<UINT>(d);
}
void DDX_Text(CDataExchange* dx, int id, double& v) { ddxNumber(dx, id, v, false, false); }
void DDX_Check(CDataExchange* dx, int id, int& v) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  if (dx->m_bSaveAndValidate) v = static_cast<int>(w->SendMessage(BM_GETCHECK));
  else w->SendMessage(BM_SETCHECK, static_cast<WPARAM>(v));
}
void DDX_Radio(CDataExchange* dx, int id, int& v) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  // The group runs from this button to the next item with WS_GROUP; only radio buttons count.
  int index = 0;
  if (dx->m_bSaveAndValidate) v = -1;
  for (CWnd* c = w; c; c = c->GetWindow(GW_HWNDNEXT)) {
    if (c != w && (c->GetStyle() & WS_GROUP)) break;
    if (!(c->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (c->SendMessage(BM_GETCHECK) == BST_CHECKED) v = index;
    } else {
      c->SendMessage(BM_SETCHECK, index == v ? BST_CHECKED : BST_UNCHECKED);
    }
    ++index;
  }
}
void DDX_CBIndex(CDataExchange* dx, int id, int& i) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  if (dx->m_bSaveAndValidate) i = static_cast<int>(w->SendMessage(CB_GETCURSEL));
  else w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(i)));
}
void DDX_CBString(CDataExchange* dx, int id, CString& v) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  if (dx->m_bSaveAndValidate) {
    w->GetWindowText(v);
  } else if (w->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(v.GetString())) == CB_ERR) {
    w->SetWindowText(v);
  }
}
void DDX_LBIndex(CDataExchange* dx, int id, int& i) {
  CWnd* w = CWnd::FromHandle(dx->PrepareCtrl(id));
  if (!w) return;
  if (dx->m_bSaveAndValidate) i = static_cast<int>(w->SendMessage(LB_GETCURSEL));
  else w->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(i)));
}
void DDV_MinMaxInt(CDataExchange* dx, int v, int lo, int hi) {
  if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString text;
  text.Format(u"Please enter an integer between %d and %d.", lo, hi);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}
void DDV_MaxChars(CDataExchange* dx, const CString& v, int n) {
  if (dx->m_bSaveAndValidate && v.GetLength() > n) {
    AfxMessageBox(u"The text is too long.", MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
}
