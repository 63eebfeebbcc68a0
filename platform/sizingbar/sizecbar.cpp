#include "platform/sizingbar/sizecbar.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingControlBarG, CSizingControlBar)

namespace {
// The program's settings keep every bar's sizes in a sub-section of "Bars".
CString barStateSection(LPCTSTR profile, int id) {
  CString sec;
  sec.Format(u"Bars\\%s-SCBar-%d", profile, id);
  return sec;
}
QDockWidget* dockOf(const CWnd* w) { return qobject_cast<QDockWidget*>(w ? w->GetQWidget() : nullptr); }
CSize atLeast(CSize s, CSize min) { return CSize(std::max(s.cx, min.cx), std::max(s.cy, min.cy)); }

// The band along the side of a docked bar that faces the frame's client area: a drag there sizes
// the bar, and only the gripper moves it. A bar lying at the top or bottom has its gripper on its
// left, a standing one at its top.
class SizingEdge : public QWidget {
 public:
  // With the frame's separator beside it, a band as easy to take as a splitter's bar.
  static constexpr int kWidth = 5;
  SizingEdge(QDockWidget* dock, HWND bar) : QWidget(dock), dock_(dock), bar_(bar) {
    dock->installEventFilter(this);
    QObject::connect(dock, &QDockWidget::dockLocationChanged, this, [this] { follow(); });
    QObject::connect(dock, &QDockWidget::topLevelChanged, this, [this] { follow(); });
    follow();
  }
  // The place the bar is in now decides the side, the gripper's and the content's room.
  void follow() {
    QMainWindow* mw = mainWindow();
    const Qt::DockWidgetArea area = mw && !dock_->isFloating() ? mw->dockWidgetArea(dock_) : Qt::NoDockWidgetArea;
    if (!followed_ || area != area_) {
      followed_ = true;
      area_ = area;
      const bool lying = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
      dock_->setFeatures(dock_->features().setFlag(QDockWidget::DockWidgetVerticalTitleBar, lying));
      QMargins room;
      switch (area) {
        case Qt::BottomDockWidgetArea: room.setTop(kWidth); break;
        case Qt::TopDockWidgetArea: room.setBottom(kWidth); break;
        case Qt::LeftDockWidgetArea: room.setRight(kWidth); break;
        case Qt::RightDockWidgetArea: room.setLeft(kWidth); break;
        default: break;
      }
      dock_->setContentsMargins(room);
      setCursor(lying ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }
    place();
  }
  // A drag by the caption (or the gripper) is under way: Qt gives the floating window the size of
  // the place it docks it in before it docks it, which is no size the author gave the floating bar.
  bool carrying() const { return carrying_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::LayoutRequest) place();
    if (o == dock_ && e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
      carrying_ = caption().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
    // Once Qt has ended the drag, docked the bar or left it floating.
    if (o == dock_ && e->type() == QEvent::MouseButtonRelease && carrying_)
      QTimer::singleShot(0, this, [this] { carrying_ = false; });
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, CWnd::FromHandlePermanent(bar_));
    if (!bar || !(bar->GetSCBStyle() & SCBS_SHOWEDGES)) return;
    // Raised: highlight on the top and left, shadow on the bottom and right.
    const QRect r = rect();
    p.fillRect(r.left(), r.top(), r.width(), 1, pal.color(QPalette::Light));
    p.fillRect(r.left(), r.top(), 1, r.height(), pal.color(QPalette::Light));
    p.fillRect(r.left(), r.bottom(), r.width(), 1, pal.color(QPalette::Dark));
    p.fillRect(r.right(), r.top(), 1, r.height(), pal.color(QPalette::Dark));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressed_ = e->globalPosition().toPoint();
    startSize_ = lying() ? dock_->height() : dock_->width();
    dragging_ = true;
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QMainWindow* mw = mainWindow();
    if (!dragging_ || !mw || !(e->buttons() & Qt::LeftButton)) return;
    const QPoint moved = e->globalPosition().toPoint() - pressed_;
    int grow = 0;
    switch (area_) {
      case Qt::BottomDockWidgetArea: grow = -moved.y(); break;
      case Qt::TopDockWidgetArea: grow = moved.y(); break;
      case Qt::LeftDockWidgetArea: grow = moved.x(); break;
      case Qt::RightDockWidgetArea: grow = -moved.x(); break;
      default: return;
    }
    mw->resizeDocks({dock_}, {std::max(0, startSize_ + grow)}, lying() ? Qt::Vertical : Qt::Horizontal);
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) dragging_ = false;
    e->accept();
  }

 private:
  QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(dock_->parentWidget()); }
  // Where the bar's own caption lies: beside or above its content, inside a floating bar's frame.
  QRect caption() const {
    const QWidget* content = dock_->widget();
    if (!content) return QRect();
    const int frame = dock_->isFloating() ? content->x() : 0;
    if (dock_->features() & QDockWidget::DockWidgetVerticalTitleBar)
      return QRect(frame, frame, content->x() - frame, dock_->height() - 2 * frame);
    return QRect(frame, frame, dock_->width() - 2 * frame, content->y() - frame);
  }
  bool lying() const { return area_ == Qt::TopDockWidgetArea || area_ == Qt::BottomDockWidgetArea; }
  void place() {
    // The content moves when the gripper changes sides.
    if (QWidget* content = dock_->widget(); content && content != content_) {
      content_ = content;
      content->installEventFilter(this);
    }
    const QRect r = dock_->rect();
    // A lying bar's edge runs beside its gripper, which reaches from end to end.
    const int from = lying() && content_ ? content_->x() : 0;
    QRect band;
    switch (area_) {
      case Qt::BottomDockWidgetArea: band = QRect(from, 0, r.width() - from, kWidth); break;
      case Qt::TopDockWidgetArea: band = QRect(from, r.height() - kWidth, r.width() - from, kWidth); break;
      case Qt::LeftDockWidgetArea: band = QRect(r.width() - kWidth, 0, kWidth, r.height()); break;
      case Qt::RightDockWidgetArea: band = QRect(0, 0, kWidth, r.height()); break;
      default: break;
    }
    setVisible(!band.isEmpty());
    if (band.isEmpty()) return;
    setGeometry(band);
    // Over the end of a standing bar's caption.
    raise();
  }

  QDockWidget* dock_;
  QPointer<QWidget> content_;
  HWND bar_;
  Qt::DockWidgetArea area_ = Qt::NoDockWidgetArea;
  bool followed_ = false;  // the bar's place was looked at once
  QPoint pressed_;
  int startSize_ = 0;
  bool dragging_ = false;
  bool carrying_ = false;
};

SizingEdge* edgeOf(const CWnd* bar) {
  if (QDockWidget* d = dockOf(bar))
    for (QObject* o : d->children())
      if (auto* edge = dynamic_cast<SizingEdge*>(o)) return edge;
  return nullptr;
}

void followPlace(const CWnd* bar) {
  if (SizingEdge* edge = edgeOf(bar)) edge->follow();
}
}  // namespace

CSizingControlBar::CSizingControlBar() : m_szHorz(200, 200), m_szVert(200, 200), m_szFloat(200, 200) {}
CSizingControlBar::~CSizingControlBar() = default;
CSizingControlBarG::CSizingControlBarG() = default;

BOOL CSizingControlBar::Create(LPCTSTR name, CWnd* parent, CSize size, BOOL gripper, UINT id, DWORD style) {
  m_szHorz = m_szVert = m_szFloat = size;
  m_bHasGripper = gripper;
  return Create(name, parent, id, style);
}

BOOL CSizingControlBar::Create(LPCTSTR name, CWnd* parent, UINT id, DWORD style) {
  m_dwStyle = style;
  if (!CWnd::CreateEx(0, u"AfxDockBar", name, (style & WS_VISIBLE) | WS_CHILD,
                      CRect(0, 0, m_szHorz.cx, m_szHorz.cy), parent, id))
    return FALSE;
  if (QDockWidget* d = dockOf(this)) {
    d->setWindowTitle(QString::fromUtf16(name ? name : u""));
    d->setObjectName(QStringLiteral("SCBar-%1").arg(id));
    new SizingEdge(d, m_hWnd);
  }
  if (auto* f = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
    // Known to the frame (for its bar list and idle updates) before it is docked anywhere.
    if (!f->m_listControlBars.Find(this)) f->m_listControlBars.AddTail(this);
    m_pDockSite = f;
  }
  followDocking();
  return TRUE;
}

BOOL CSizingControlBar::IsHorzDocked() const {
  UINT id = GetDockBarID();
  return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}
BOOL CSizingControlBar::IsVertDocked() const {
  UINT id = GetDockBarID();
  return id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT;
}

CSize CSizingControlBar::GetCurrentSize() const {
  QDockWidget* d = dockOf(this);
  if (!d) return CSize();
  return CSize(d->width(), d->height());
}

void CSizingControlBar::applySize() {
  QDockWidget* d = dockOf(this);
  if (!d) return;
  CSize s = IsFloating() ? atLeast(m_szFloat, m_szMinFloat) : IsVertDocked() ? atLeast(m_szVert, m_szMinVert)
                                                                              : atLeast(m_szHorz, m_szMinHorz);
  if (IsFloating()) {
    d->resize(s.cx, s.cy);
  } else if (auto* mw = qobject_cast<QMainWindow*>(d->parentWidget()); mw && mw->dockWidgetArea(d) != Qt::NoDockWidgetArea) {
    if (IsVertDocked()) mw->resizeDocks({d}, {static_cast<int>(s.cx)}, Qt::Horizontal);
    else mw->resizeDocks({d}, {static_cast<int>(s.cy)}, Qt::Vertical);
  }
}

void CSizingControlBar::AttachToFrame(CFrameWnd* frame, UINT dockBarId) {
  CControlBar::AttachToFrame(frame, dockBarId);
  applySize();
}

void CSizingControlBar::SetFloating(BOOL f) {
  CControlBar::SetFloating(f);
  applySize();
}

void CSizingControlBar::barResized() {
  if (const SizingEdge* edge = edgeOf(this); edge && edge->carrying()) return;
  if (QDockWidget* d = dockOf(this); d && d->isVisible()) {
    m_szHere = GetCurrentSize();
    m_bHasHere = true;
  }
}

void CSizingControlBar::dockingChanged(UINT from, UINT) {
  if (m_bHasHere) {
    if (from == AFX_IDW_DOCKBAR_FLOAT) m_szFloat = m_szHere;
    else if (from == AFX_IDW_DOCKBAR_LEFT || from == AFX_IDW_DOCKBAR_RIGHT) m_szVert = m_szHere;
    else if (from) m_szHorz = m_szHere;
  }
  m_bHasHere = false;
  followPlace(this);
  applySize();
}

void CSizingControlBar::LoadState(LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  CString sec = barStateSection(profile, GetDlgCtrlID());
  auto get = [&](LPCTSTR key, LONG def) { return static_cast<LONG>(static_cast<int>(app->GetProfileInt(sec, key, def))); };
  m_szHorz = atLeast(CSize(get(u"sizeHorzCX", m_szHorz.cx), get(u"sizeHorzCY", m_szHorz.cy)), m_szMinHorz);
  m_szVert = atLeast(CSize(get(u"sizeVertCX", m_szVert.cx), get(u"sizeVertCY", m_szVert.cy)), m_szMinVert);
  m_szFloat = atLeast(CSize(get(u"sizeFloatCX", m_szFloat.cx), get(u"sizeFloatCY", m_szFloat.cy)), m_szMinFloat);
  if (m_pDockSite) applySize();
}

void CSizingControlBar::SaveState(LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  // The state the bar is in now keeps its current size.
  if (GetSafeHwnd() && IsVisible()) {
    CSize cur = GetCurrentSize();
    if (IsFloating()) m_szFloat = cur;
    else if (IsVertDocked()) m_szVert = cur;
    else if (m_pDockSite) m_szHorz = cur;
  }
  CString sec = barStateSection(profile, GetDlgCtrlID());
  app->WriteProfileInt(sec, u"sizeHorzCX", m_szHorz.cx);
  app->WriteProfileInt(sec, u"sizeHorzCY", m_szHorz.cy);
  app->WriteProfileInt(sec, u"sizeVertCX", m_szVert.cx);
  app->WriteProfileInt(sec, u"sizeVertCY", m_szVert.cy);
  app->WriteProfileInt(sec, u"sizeFloatCX", m_szFloat.cx);
  app->WriteProfileInt(sec, u"sizeFloatCY", m_szFloat.cy);
}

void CSizingControlBar::GlobalLoadState(CFrameWnd* frame, LPCTSTR profile) {
  if (!frame) return;
  POSITION pos = frame->m_listControlBars.GetHeadPosition();
  while (pos)
    if (auto* b = DYNAMIC_DOWNCAST(CSizingControlBar, static_cast<CObject*>(frame->m_listControlBars.GetNext(pos))))
      b->LoadState(profile);
}

void CSizingControlBar::GlobalSaveState(CFrameWnd* frame, LPCTSTR profile) {
  if (!frame) return;
  POSITION pos = frame->m_listControlBars.GetHeadPosition();
  while (pos)
    if (auto* b = DYNAMIC_DOWNCAST(CSizingControlBar, static_cast<CObject*>(frame->m_listControlBars.GetNext(pos))))
      b->SaveState(profile);
}
