// Helpers of the GUI tests: the prompter's script, input to windows, capture to PNG.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>  // the key and modifier codes pressKey takes

#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxwin.h"

class QWidget;

namespace kelmot::test {

// The prompts a test expects, in order. An unexpected prompt fails the test (it is answered
// with the safe default); steps left over when the script goes out of scope fail it too.
class PromptScript {
 public:
  PromptScript();
  ~PromptScript();
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;

  // A message box whose text (or caption) contains match, answered with answer (IDOK...).
  PromptScript& messageBox(const char16_t* match, int answer = IDOK);
  // A modal dialog from that template; action runs inside its loop and returns the result.
  PromptScript& dialog(UINT templateId, std::function<int(CDialog&)> action);
  PromptScript& dialog(UINT templateId, int result);
  // A file or folder dialog answered with these paths (none: cancelled).
  PromptScript& file(AfxPromptKind kind, std::vector<CString> paths);
  // A colour or font dialog answered with this choice (none: cancelled).
  PromptScript& color(const COLORREF* chosen);
  PromptScript& font(const LOGFONT* chosen);
  size_t remaining() const;
  // "kind: text" of every prompt seen.
  const std::vector<CString>& log() const;
};

// Keys and clicks as the user gives them (through Qt's event delivery).
void typeText(CWnd* wnd, const char* text);
void pressKey(CWnd* wnd, int qtKey, int qtModifiers = 0);
void click(CWnd* wnd, int x, int y, bool right = false);
// A click as the window system delivers it, through the top-level window: Qt's own follow-ups
// (the context menu event after a right press) come with it.
void systemClick(CWnd* wnd, int x, int y, bool right = false);
void doubleClick(CWnd* wnd, int x, int y);
// Shows a top-level window and makes it the active one.
void showActive(CWnd* wnd);
// Runs pending events (posted messages, timers that are due).
void pump(int milliseconds = 0);

// Saves what the window shows to a PNG file; returns the path ("" on failure). A relative name
// goes to a folder of this run's own, and a copy to <build>/test-output/.
std::string captureWindow(CWnd* wnd, const std::string& name);
std::string captureWidget(QWidget* widget, const std::string& name);

// The folder of the real ODX/PDX files (KELMOT_TESTDATA, else the build's default); empty
// when it is absent.
std::filesystem::path testdataDir();

// Text of a CString in UTF-8, for messages.
std::string utf8(const CString& s);
// The short name the fixtures bring into their namespaces: one function for all of them, so that
// test units compiled together in one batch see one u8, not one per fixture.
inline std::string u8(const CString& s) { return utf8(s); }

// The first window below w (w included) of class T.
template <class T>
T* findChild(CWnd* w) {
  if (!w) return nullptr;
  if (auto* t = dynamic_cast<T*>(w)) return t;
  for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (T* t = findChild<T>(c)) return t;
  return nullptr;
}

}  // namespace kelmot::test
