/*
 * Queues the answers to prompts that the code under test will raise, and plays the user's keys and
 * clicks on its windows. PromptScript's methods each add one step and return the object for
 * chaining; the steps live in the global Afx script, not in the object, so two PromptScripts must
 * not overlap. The input functions find the Qt widget behind a CWnd and do nothing when there is
 * none.
 */
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/support/kelmot_test_support.h"

namespace kelmot::test {

// The length is passed along, so the text does not end at an embedded null character.
std::string utf8(const CString& s) {
  return QString::fromUtf16(s.GetString(), s.GetLength()).toStdString();
}

// Clearing first keeps steps queued before this object from answering its prompts.
PromptScript::PromptScript() {
  AfxSetPromptMode(AfxPromptMode::Script);
  AfxPromptScriptClear();
}
// Steps left over fail the test without ending it, and are then dropped so that they cannot answer
// a later test's prompts.
PromptScript::~PromptScript() {
  if (AfxPromptScriptRemaining() != 0)
    ADD_FAILURE() << AfxPromptScriptRemaining() << " expected prompt(s) never came";
  AfxPromptScriptClear();
}
PromptScript& PromptScript::messageBox(const char16_t* match, int answer) {
  AfxPromptStep s;
  s.kind = AfxPromptKind::MessageBox;
  s.match = CString(match ? match : u"");
  s.answer = answer;
  AfxPromptScriptAdd(s);
  return *this;
}
PromptScript& PromptScript::dialog(UINT id, std::function<int(CDialog&)> action) {
  AfxPromptStep s;
  s.kind = AfxPromptKind::ModalDialog;
  s.templateId = id;
  // The action runs when the dialog comes, so whatever it captures by reference must live until
  // then.
  s.onDialog = std::move(action);
  AfxPromptScriptAdd(s);
  return *this;
}
PromptScript& PromptScript::dialog(UINT id, int result) {
  return dialog(id, [result](CDialog&) { return result; });
}
PromptScript& PromptScript::file(AfxPromptKind kind, std::vector<CString> paths) {
  AfxPromptStep s;
  s.kind = kind;
  // No paths means the user cancelled. This must be decided before paths is moved from.
  s.answer = paths.empty() ? IDCANCEL : IDOK;
  s.paths = std::move(paths);
  AfxPromptScriptAdd(s);
  return *this;
}
PromptScript& PromptScript::color(const COLORREF* chosen) {
  AfxPromptStep s;
  s.kind = AfxPromptKind::Color;
  s.answer = chosen ? IDOK : IDCANCEL;
  // The colour is copied, so the pointer need only hold for this call.
  if (chosen) s.color = *chosen;
  AfxPromptScriptAdd(s);
  return *this;
}
PromptScript& PromptScript::font(const LOGFONT* chosen) {
  AfxPromptStep s;
  s.kind = AfxPromptKind::Font;
  s.answer = chosen ? IDOK : IDCANCEL;
  if (chosen) s.font = *chosen;
  AfxPromptScriptAdd(s);
  return *this;
}
size_t PromptScript::remaining() const { return AfxPromptScriptRemaining(); }
const std::vector<CString>& PromptScript::log() const { return AfxPromptLog(); }

// A scroll area takes mouse input on its viewport, a child widget, not on itself.
static QWidget* target(CWnd* w) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(q)) return sa->viewport();
  return q;
}

// Keys go to the focused widget when it is w or lies inside it, such as an open cell editor;
// otherwise to w itself.
void typeText(CWnd* w, const char* text) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  if (!q) return;
  QWidget* f = QApplication::focusWidget();
  QTest::keyClicks(f && (f == q || q->isAncestorOf(f)) ? f : q, QString::fromUtf8(text));
}
void pressKey(CWnd* w, int key, int mods) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  if (!q) return;
  QWidget* f = QApplication::focusWidget();
  QTest::keyClick(f && (f == q || q->isAncestorOf(f)) ? f : q, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(mods));
}
void click(CWnd* w, int x, int y, bool right) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  QWidget* t = target(w);
  if (!t) return;
  // x and y count from w's own corner, while the viewport may start further in, behind a frame or
  // headers.
  QPoint p = t == q ? QPoint(x, y) : t->mapFrom(q, QPoint(x, y));
  QTest::mouseClick(t, right ? Qt::RightButton : Qt::LeftButton, Qt::NoModifier, p);
}
// Sends the click to the native window, so Qt itself picks the widget under the point, unlike
// click(), which names the receiver.
void systemClick(CWnd* w, int x, int y, bool right) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  QWindow* window = q && q->window() ? q->window()->windowHandle() : nullptr;
  if (!window) return;
  const QPoint p = window->mapFromGlobal(q->mapToGlobal(QPoint(x, y)));
  QTest::mouseClick(window, right ? Qt::RightButton : Qt::LeftButton, Qt::NoModifier, p);
}
void doubleClick(CWnd* w, int x, int y) {
  QWidget* q = w ? w->GetQWidget() : nullptr;
  QWidget* t = target(w);
  if (!t) return;
  QPoint p = t == q ? QPoint(x, y) : t->mapFrom(q, QPoint(x, y));
  QTest::mouseDClick(t, Qt::LeftButton, Qt::NoModifier, p);
}
void showActive(CWnd* w) {
  if (!w) return;
  w->ShowWindow(SW_SHOW);
  QWidget* q = w->GetQWidget();
  if (!q) return;
  QApplication::setActiveWindow(q->window());
  (void)QTest::qWaitForWindowActive(q->window(), 200);
}
// With 0 only the events already pending are handled; a positive ms goes on handling events for
// that long.
void pump(int ms) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  if (ms > 0) QTest::qWait(ms);
}

}  // namespace kelmot::test
