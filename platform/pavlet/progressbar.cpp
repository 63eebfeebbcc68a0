/*
 * Keeps the range, position, step and text of a progress display under a mutex and mirrors them in
 * a label and a bar in the status bar. A setter whose value is shown changes it under the lock,
 * releases the lock and calls update(), which copies the values and applies them at once on the
 * user-interface thread or queues them from another. Create builds the widgets only on that thread
 * and with a main window; otherwise the numbers are kept without a display.
 */
#include "platform/pavlet/progressbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>

#include "platform/mfc/afxwin.h"

// The status bar owns the widgets and may delete them before this object ends; the pointers then
// turn null, and the destructor does not delete them again.
struct CProgressBar::Display {
  QPointer<QWidget> holder;
  QPointer<QLabel> label;
  QPointer<QProgressBar> bar;
};

namespace {

QString toQt(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }

bool onUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

QMainWindow* mainWindow() {
  CWnd* main = AfxGetMainWnd();
  QWidget* w = main ? main->GetQWidget() : nullptr;
  return w ? qobject_cast<QMainWindow*>(w->window()) : nullptr;
}

}  // namespace

CProgressBar::CProgressBar() : m_display(std::make_unique<Display>()) {}

CProgressBar::CProgressBar(LPCTSTR text, int size, int maxValue, BOOL bSmooth, int nPane)
    : CProgressBar() {
  Create(text, size, maxValue, bSmooth, nPane);
}

CProgressBar::~CProgressBar() {
  if (QWidget* holder = m_display->holder) {
    // A widget must be destroyed in its own thread, so another thread only leaves the request to
    // that thread's event loop.
    if (onUiThread())
      delete holder;
    else
      holder->deleteLater();
  }
}

BOOL CProgressBar::Create(LPCTSTR text, int size, int maxValue, BOOL, int) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_text = text;
    m_size = size;
    m_lower = 0;
    // An upper end of 0 or below becomes 1, because Qt shows a bar with the range 0 to 0 as a busy
    // indicator.
    m_upper = maxValue > 0 ? maxValue : 1;
    m_pos = 0;
  }
  // A second Create keeps the existing widgets and only resets the values.
  if (onUiThread() && !m_display->holder) {
    if (QMainWindow* main = mainWindow()) {
      auto* holder = new QWidget;
      auto* layout = new QHBoxLayout(holder);
      layout->setContentsMargins(0, 0, 0, 0);
      m_display->label = new QLabel(holder);
      m_display->bar = new QProgressBar(holder);
      m_display->bar->setTextVisible(false);
      layout->addWidget(m_display->label);
      layout->addWidget(m_display->bar, 1);
      main->statusBar()->addWidget(holder, 1);
      m_display->holder = holder;
    }
  }
  // Called after the lock is released: update() takes m_lock itself, and a std::mutex must not be
  // locked twice by one thread.
  update();
  return TRUE;
}

// The caller holds m_lock. With the range 0 to 100, position 95 and step 10, StepIt asks for 105;
// 100 is stored and 95 returned.
int CProgressBar::setPosLocked(int pos) {
  const int old = m_pos;
  m_pos = pos < m_lower ? m_lower : pos > m_upper ? m_upper : pos;
  return old;
}

void CProgressBar::SetRange(int lower, int upper, int step) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (upper < lower) std::swap(lower, upper);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    // Setting the position again pulls it into the new range: 80 becomes 50 when the range shrinks
    // to 0 to 50.
    setPosLocked(m_pos);
  }
  update();
}

void CProgressBar::GetRange(int& lower, int& upper) const {
  std::lock_guard<std::mutex> guard(m_lock);
  lower = m_lower;
  upper = m_upper;
}

int CProgressBar::SetPos(int pos) {
  int old;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    old = setPosLocked(pos);
  }
  update();
  return old;
}

int CProgressBar::OffsetPos(int delta) {
  int old;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    old = setPosLocked(m_pos + delta);
  }
  update();
  return old;
}

int CProgressBar::SetStep(int step) {
  std::lock_guard<std::mutex> guard(m_lock);
  const int old = m_step;
  m_step = step;
  return old;
}

int CProgressBar::StepIt() {
  int old;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    old = setPosLocked(m_pos + m_step);
  }
  update();
  return old;
}

int CProgressBar::GetPos() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pos;
}

void CProgressBar::SetText(LPCTSTR text) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_text = text;
  }
  update();
}

CString CProgressBar::GetText() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_text;
}

void CProgressBar::SetSize(int percent) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_size = percent;
  }
  update();
}

void CProgressBar::Clear() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_text.Empty();
    // The start is the lower end of the range, which need not be 0; range and step stay.
    m_pos = m_lower;
  }
  update();
}

BOOL CProgressBar::IsShown() const { return m_display->holder != nullptr; }

void CProgressBar::update() {
  QWidget* holder = m_display->holder;
  if (!holder) return;
  // The widgets are touched on the user-interface thread only; a worker's change is carried
  // there with the values of that moment.
  int lower, upper, pos, size;
  CString text;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    lower = m_lower;
    upper = m_upper;
    pos = m_pos;
    size = m_size;
    text = m_text;
  }
  // The lambda takes copies and not this, since a queued call may run after the object has ended.
  QPointer<QLabel> label = m_display->label;
  QPointer<QProgressBar> bar = m_display->bar;
  auto apply = [label, bar, lower, upper, pos, size, text]() {
    if (label) label->setText(toQt(text));
    if (bar) {
      bar->setRange(lower, upper);
      bar->setValue(pos);
      // Below 100 the size allows four pixels per percent, but at least 20: 50 gives 200 pixels, 3
      // gives 20. From 100 on the width is unlimited.
      bar->setMaximumWidth(size >= 100 ? QWIDGETSIZE_MAX : std::max(20, size * 4));
    }
  };
  if (onUiThread())
    apply();
  else
    QMetaObject::invokeMethod(holder, apply, Qt::QueuedConnection);
}
