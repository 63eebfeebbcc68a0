/*
 * These value edits filter whatever text reaches them and keep a typed value holder in step with
 * the window text. Typed characters, input-method text and pastes are tested against the holder
 * before they reach the underlying Qt line edit. A refusal beeps and, where there is a reason,
 * shows a balloon; the reason is also kept until SayRefusal repeats it or the author mends the
 * text. The radix edit adds switching between hexadecimal, decimal and binary, with the
 * presentation shown by a label placed inside the line edit. The mark label and the input gate are
 * found again by object name, so both hooks can be set up repeatedly without doubling.
 */
#include "platform/pavlet/jqvedit.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "platform/win32/commctrl.h"

IMPLEMENT_DYNAMIC(CJQVEdit, CEdit)
IMPLEMENT_DYNAMIC(CJQVEditUNum, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditUNumRadix, CJQVEditUNum)
IMPLEMENT_DYNAMIC(CJQVEditSNum, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditFloat, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditPdu, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditAscii, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditShortname, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditLongname, CJQVEdit)
IMPLEMENT_DYNAMIC(CJQVEditDescription, CJQVEdit)

// The parent sees EN_CHANGE as well: the reflected handler passes it on.
BEGIN_MESSAGE_MAP(CJQVEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CJQVEditUNumRadix, CJQVEditUNum)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

namespace {

constexpr char kMarkName[] = "jqvPresentationMark";

QLineEdit* lineEditOf(const CWnd* wnd) { return qobject_cast<QLineEdit*>(wnd->GetQWidget()); }

QLabel* markOf(QLineEdit* line) {
  return line ? line->findChild<QLabel*>(QString::fromLatin1(kMarkName), Qt::FindDirectChildrenOnly) : nullptr;
}

// The mark stands left of the text, inside the edit's frame; the text starts after it.
void placeMark(QLineEdit* line) {
  // Does nothing for an edit without a mark, so it can be called for any line edit.
  QLabel* mark = markOf(line);
  if (!mark) return;
  // A hidden mark counts as zero wide, which takes the left text margin back to 0. isHidden asks
  // for the label's own state, so the measure is right even before the window is on screen.
  const int width = mark->isHidden() ? 0 : line->fontMetrics().horizontalAdvance(mark->text()) + 1;
  const QRect inside = line->contentsRect();
  mark->setGeometry(inside.left() + 2, inside.top(), width, inside.height());
  const QMargins margins = line->textMargins();
  // The other three margins are passed back unchanged; only the left one belongs to the mark.
  if (margins.left() != width) line->setTextMargins(width, margins.top(), margins.right(), margins.bottom());
}

// Keeps the mark in place when the edit is resized or given another font.
class MarkPlacer : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The cast relies on this filter being installed on a QLineEdit alone, as showPresentationMark
    // does.
    if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
      placeMark(static_cast<QLineEdit*>(watched));
    // The event goes on to the edit, which still has to handle its own resize or font change.
    return false;
  }
};

// gateInput looks for this name to see whether the edit already has its gate.
constexpr char kGateName[] = "jqvInputGate";

// An input method's text, which the Qt edit would take in without the value edit seeing it, is
// typed as characters.
class InputGate : public QObject {
 public:
  // The line edit is the parent and so owns the gate; the two go away together.
  InputGate(QLineEdit* line, HWND edit) : QObject(line), m_edit(edit) { setObjectName(QString::fromLatin1(kGateName)); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::InputMethod) return false;
    // Only committed text is taken; text still being composed is not typed into the field.
    const QString text = static_cast<QInputMethodEvent*>(e)->commitString();
    // Each UTF-16 unit goes as its own WM_CHAR and is judged by OnChar like a key press.
    for (QChar c : text) ::SendMessage(m_edit, WM_CHAR, c.unicode(), 0);
    // Stops the event here, otherwise the Qt edit would insert the same text a second time,
    // unfiltered.
    return true;
  }

 private:
  HWND m_edit;
};

// Whether after holds before as it was, with characters put in at one place only.
bool onlyInserted(const CString& before, const CString& after) {
  // Counts the characters that agree from the front and from the back; together they must cover
  // all of before. "12" to "132" gives head 1 and tail 1, which is 2, so true. "12" to "13" gives
  // head 1 and tail 0, so false. Equal texts count as true.
  const int n = before.GetLength(), m = after.GetLength();
  if (m < n) return false;
  int head = 0;
  while (head < n && before[head] == after[head]) ++head;
  // The tail stops where the head ended, so no character of before is counted twice: "11" to "111"
  // gives head 2 and tail 0.
  int tail = 0;
  while (tail < n - head && before[n - 1 - tail] == after[m - 1 - tail]) ++tail;
  return head + tail == n;
}

// An empty text passes, which lets takeHexPrefix accept an "x" typed after a lone 0.
bool isHexDigits(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

}  // namespace

// The holder decides the kind of the edit. It must not be null, since the methods use it without
// asking.
CJQVEdit::CJQVEdit(std::unique_ptr<CJQVValueHolder> value) : m_value(std::move(value)) {}

CJQVEdit::~CJQVEdit() = default;

CString CJQVEdit::windowText() const {
  CString text;
  if (GetSafeHwnd()) GetWindowText(text);
  return text;
}

// The field is set from the holder and not from the text given, so even after a FALSE result field
// and holder show the same value.
BOOL CJQVEdit::SetString(LPCTSTR text, int flags) {
  const BOOL ok = m_value->SetString(text, flags);
  if (GetSafeHwnd()) SetWindowText(m_value->GetString(flags));
  return ok;
}

CString CJQVEdit::GetErrorText() const { return m_value->GetErrorText(); }

// With a window, the window text wins over what the holder had before; without one, the holder's
// value is given as it stands.
CString CJQVEdit::GetString(int flags) {
  if (GetSafeHwnd()) m_value->SetString(windowText(), flags);
  return m_value->GetString(flags);
}

BOOL CJQVEdit::TestContent(LPCTSTR text) const { return m_value->TestContent(text); }

CString CJQVEdit::ContentErrorText(LPCTSTR text) const { return m_value->GetContentErrorText(text); }

CString CJQVEdit::KeyErrorText(UINT) const { return m_value->GetKeyErrorText(); }

// Per kind: hexadecimal digits (hexadecimal), 0 and 1 (binary), digits (decimal), digits and a
// minus (signed), digits, signs, "." and exponents (float), hexadecimal digits and blanks (byte
// strings); where a sign may stand is judged with the whole text.
BOOL CJQVEdit::TestKey(UINT nChar) const {
  // Control characters (editing keys, Ctrl+letter) are the edit's own business.
  if (nChar < 0x20) return TRUE;
  const bool digit = nChar >= u'0' && nChar <= u'9';
  const bool hex = digit || (nChar >= u'a' && nChar <= u'f') || (nChar >= u'A' && nChar <= u'F');
  // The type given by the holder is what makes the casts to the unsigned holder valid.
  switch (m_value->GetType()) {
    case e_JQVUNum: {
      const int p = static_cast<const CJQVValueUNum&>(*m_value).GetPresentation();
      if (p == e_JQVHex) return hex;
      if (p == e_JQVBin) return nChar == u'0' || nChar == u'1';
      return digit;
    }
    case e_JQVSNum: return digit || nChar == u'-';
    case e_JQVFloat:
      return digit || nChar == u'-' || nChar == u'+' || nChar == u'.' || nChar == u'e' || nChar == u'E';
    case e_JQVPdu: return hex || nChar == u' ';
    default: {
      // Other kinds have no key table here; the character is tried as a text of its own.
      const char16_t one[2] = {static_cast<char16_t>(nChar), 0};
      return m_value->TestContent(one);
    }
  }
}

// Simulates typing the characters one by one. Inserting "2a3" into decimal "15" after the 1 tries
// "125", drops the a with a reason, then tries "1235"; if the holder allows both, "23" is
// returned. start must not be greater than end.
CString CJQVEdit::FilterInsert(const CString& current, int start, int end, CString inserted, CString* refusal) const {
  const bool hexNumber = m_value->GetType() == e_JQVUNum &&
                         static_cast<const CJQVValueUNum&>(*m_value).GetPresentation() == e_JQVHex;
  if (hexNumber) {
    // Without this, TestKey would refuse the x of a pasted "0x1F" with a reason, and its 0 would
    // stay as a digit.
    inserted.Replace(u"0x", u"");
    inserted.Replace(u"0X", u"");
  }
  CString head = current.Left(start);
  const CString tail = current.Mid(end);
  for (int i = 0; i < inserted.GetLength(); ++i) {
    const char16_t c = inserted[i];
    // Line breaks and tabs are dropped silently. TestKey lets control characters pass, so they
    // must be stopped before it.
    if (c < 0x20) continue;
    if (!TestKey(c)) {
      if (refusal && refusal->IsEmpty()) *refusal = KeyErrorText(c);
      continue;
    }
    // An accepted character joins head and so counts for the next test; a refused one leaves head
    // as it was.
    if (TestContent(head + c + tail))
      head.AppendChar(c);
    else if (refusal && refusal->IsEmpty())
      *refusal = ContentErrorText(head + c + tail);
  }
  // Cuts off the part that stood before the insertion, leaving just the accepted characters.
  return head.Mid(start);
}

void CJQVEdit::refuse(const CString& reason) {
  // The beep comes even when there is no reason to show; in that case nothing is noted for later
  // either.
  MessageBeep(0);
  if (reason.IsEmpty() || !GetSafeHwnd()) return;
  NoteRefusal(reason);
  ShowBalloonTip(u"Invalid input", reason, TTI_ERROR);
}

void CJQVEdit::NoteRefusal(const CString& reason) {
  m_refusal = reason;
  // Forgets which text was last told, so that a new refusal is told on leaving even if the text is
  // the same as before.
  m_saidFor.Empty();
}

BOOL CJQVEdit::SayRefusal() {
  CString reason = m_refusal;
  // The reason is used up here, also when the method returns early because the field is not
  // visible.
  m_refusal.Empty();
  if (!GetSafeHwnd() || !IsWindowVisible()) return FALSE;
  const CString text = windowText();
  CString kept = text;
  // The author's text that is no value: the field keeps what the value holder makes of it.
  if (!text.IsEmpty() && GetModify() && !m_value->SetString(text)) {
    // A reason noted at the refused key goes before the holder's general one.
    if (reason.IsEmpty()) reason = m_value->GetErrorText();
    // The failed SetString above has already changed the holder, so this is its replacement value,
    // not the author's text.
    kept = m_value->GetString();
  }
  // Ends without a balloon when nothing was refused or this very text was already told.
  if (reason.IsEmpty() || text == m_saidFor) return FALSE;
  m_saidFor = text;
  if (!kept.IsEmpty() && m_value->GetType() == e_JQVUNum)
    kept = JQVPresentationMark(static_cast<const CJQVValueUNum&>(*m_value).GetPresentation()) + kept;
  const CString keeps = kept.IsEmpty() ? CString(u"The field stays empty.") : u"The field keeps " + kept + u".";
  ShowBalloonTip(u"Invalid input", reason + u"\n" + keeps, TTI_ERROR);
  return TRUE;
}

// Tries the text in the holder itself and then puts the old value back through its canonical text.
// The window is not touched.
BOOL CJQVEdit::TestValue(LPCTSTR text) {
  const CString keep = m_value->GetString();
  const BOOL ok = m_value->SetString(text);
  m_value->SetString(keep);
  return ok;
}

int CJQVEdit::GetType() const { return m_value->GetType(); }

// Reads the window text into the holder first, so the answer is about what the field shows now.
BOOL CJQVEdit::IsNull() {
  if (GetSafeHwnd()) m_value->SetString(windowText());
  return m_value->IsNull();
}

// Unlike TestValue, this leaves the holder with what it made of the window text.
BOOL CJQVEdit::Check() { return m_value->SetString(windowText()); }

void CJQVEdit::CopyValidString() {
  const CString text = windowText();
  m_value->SetString(text);
  const CString canonical = m_value->GetString();
  if (canonical != text && GetSafeHwnd()) SetWindowText(canonical);
}

// Adds style bits only; none are taken away.
void CJQVEdit::setSytle(DWORD dwStyle) { ModifyStyle(0, dwStyle); }

void CJQVEdit::OnChange() {
  TrackChange();
  m_value->SetString(windowText());
}

// Taking out what the author typed ends a refusal (they mend it); replacing the value the field
// showed with the first input does not.
void CJQVEdit::TrackChange() {
  // An unset modify flag means the text came from the program. Example: after a refused key in a
  // field showing "12", replacing all of it with "3" keeps the refusal, as the author had typed
  // nothing yet. Deleting that "3" then clears it.
  const CString text = windowText();
  if (!GetModify()) m_authorTyped = false;
  else if (!onlyInserted(m_lastText, text) && m_authorTyped) m_refusal.Empty();
  // Set only after the test above, so that the author's first change is still judged as replacing
  // the shown value.
  if (GetModify() && text != m_lastText) m_authorTyped = true;
  if (text != m_lastText) m_saidFor.Empty();
  // Must come last, because the tests above compare with the previous text.
  m_lastText = text;
}

// The road for a control that exists already and is attached; OnCreate serves one created through
// this class.
void CJQVEdit::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  gateInput();
}

int CJQVEdit::OnCreate(LPCREATESTRUCT) {
  // The control handles its own creation first, then the gate is put on its line edit.
  const int result = static_cast<int>(Default());
  gateInput();
  return result;
}

void CJQVEdit::gateInput() {
  QLineEdit* line = lineEditOf(this);
  // Both set-up roads may lead here; a second gate would be one filter too many. Without a Qt line
  // edit there is nothing to gate.
  if (!line || line->findChild<QObject*>(QString::fromLatin1(kGateName), Qt::FindDirectChildrenOnly)) return;
  line->installEventFilter(new InputGate(line, GetSafeHwnd()));
}

// Entering the field starts anew: what was refused before was said.
void CJQVEdit::OnSetFocus(CWnd*) {
  m_refusal.Empty();
  m_saidFor.Empty();
  // The first change after entering is compared with the text found on entry.
  m_lastText = windowText();
  m_authorTyped = false;
  Default();
}

BOOL CJQVEdit::OnChangeReflect() {
  OnChange();
  return FALSE;
}

void CJQVEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == 0x16) return;  // Ctrl+V: pasted through WM_PASTE at the key press
  // Control characters such as Backspace are left to the control, and so is every key in a
  // read-only field, where no refusal should be told.
  if (nChar < 0x20 || (GetStyle() & ES_READONLY)) {
    Default();
    return;
  }
  // The character is judged before the whole text, so the reason names the key when the key alone
  // is wrong.
  if (!TestKey(nChar)) {
    refuse(KeyErrorText(nChar));
    return;
  }
  const CString text = windowText();
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  // The text as it would be after the key, with the selection replaced: "15" with the 5 selected
  // and 7 typed gives "17". The window still holds the old text at this point.
  const CString next = text.Left(start) + static_cast<char16_t>(nChar) + text.Mid(end);
  if (!TestContent(next)) {
    refuse(ContentErrorText(next));
    return;
  }
  // Only now does the control insert the character; returning earlier is what keeps a refused one
  // out.
  Default();
}

// Pasting (Ctrl+V, Shift+Insert, WM_PASTE) inserts only what could have been typed.
void CJQVEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A negative key state means that the key is held down.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if ((ctrl && nChar == 'V') || (shift && nChar == VK_INSERT)) {
    // Default is not called for these keys, so the control cannot paste on its own past the
    // filter.
    SendMessage(WM_PASTE);
    return;
  }
  Default();
}

namespace {

// Gives an empty text when the clipboard cannot be opened, holds no Unicode text or cannot be
// locked. The handle stays the clipboard's and is not freed.
CString clipboardText(HWND owner) {
  CString text;
  if (OpenClipboard(owner)) {
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* t = static_cast<const char16_t*>(GlobalLock(h))) {
        // The characters are copied while the memory is locked; the pointer is not to be used
        // after GlobalUnlock.
        text = t;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
  }
  return text;
}

}  // namespace

LRESULT CJQVEdit::OnPaste(WPARAM, LPARAM) {
  if (GetStyle() & ES_READONLY) return 0;
  const CString pasted = clipboardText(GetSafeHwnd());
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  CString refusal;
  const CString kept = FilterInsert(windowText(), start, end, pasted, &refusal);
  // When nothing is accepted the selection stays; replacing it with an empty text would delete it.
  // TRUE lets the paste be undone.
  if (!kept.IsEmpty()) ReplaceSel(kept, TRUE);
  // Told after the insertion, since the change handling started by ReplaceSel may clear a noted
  // refusal. A paste accepted in part therefore inserts what it can and still gives the first
  // reason.
  if (!refusal.IsEmpty()) refuse(refusal);
  return 0;
}

// The edit's own menu, as Windows gives one: its Paste is WM_PASTE, so that it is filtered.
void CJQVEdit::OnContextMenu(CWnd*, CPoint point) {
  // These ids run from 0xE790 to 0xE795 and must stay apart from those a derived class adds,
  // because one switch tells them all apart.
  enum : UINT { kUndo = 0xE790, kCut, kCopy, kPaste, kDelete, kSelectAll };
  const bool readOnly = (GetStyle() & ES_READONLY) != 0;
  int start = 0, end = 0;
  GetSel(start, end);
  const bool selected = start != end;
  auto state = [](bool on) { return MF_STRING | (on ? MF_ENABLED : MF_GRAYED); };
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(state(!readOnly && CanUndo()), kUndo, u"&Undo");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(state(!readOnly && selected), kCut, u"Cu&t");
  menu.AppendMenu(state(selected), kCopy, u"&Copy");
  menu.AppendMenu(state(!readOnly), kPaste, u"&Paste");
  menu.AppendMenu(state(!readOnly && selected), kDelete, u"&Delete");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(state(GetWindowTextLength() > 0), kSelectAll, u"Select &All");
  AppendMenuItems(menu);
  // Windows gives -1, -1 when the menu is opened from the keyboard; it then opens at the field's
  // top left corner.
  if (point.x == -1 && point.y == -1) {
    CRect r;
    GetWindowRect(&r);
    point = r.TopLeft();
  }
  // TPM_RETURNCMD hands the chosen id back as the result, 0 when the menu is dismissed, and no
  // command message goes to the window.
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this));
  switch (chosen) {
    case 0: break;
    case kUndo: SendMessage(WM_UNDO); break;
    case kCut: SendMessage(WM_CUT); break;
    case kCopy: SendMessage(WM_COPY); break;
    case kPaste: SendMessage(WM_PASTE); break;
    case kDelete: SendMessage(WM_CLEAR); break;
    case kSelectAll: SetSel(0, -1); break;
    // An id that is not from the enum above was added by AppendMenuItems, so the same class runs
    // it.
    default: RunMenuCommand(chosen); break;
  }
}

// ---------------------------------------------------------------- unsigned

CJQVEditUNum::CJQVEditUNum() : CJQVEdit(std::make_unique<CJQVValueUNum>()) {}

int CJQVEditUNum::GetValuePresentation() const { return unum().GetPresentation(); }

// Changes the holder's range only; the window text is not rewritten here.
void CJQVEditUNum::SetRange(uint32_t minimum, uint32_t maximum) { unum().SetRange(minimum, maximum); }

CJQVEditUNumRadix::CJQVEditUNumRadix() = default;

// Converts through the holder: "1F" in hexadecimal is read as 31, then the presentation changes
// and the text is written as "31" in decimal or "11111" in binary. Reading has to come before the
// change, or the old digits would be taken in the new radix.
void CJQVEditUNumRadix::SetValuePresentation(int presentation) {
  if (m_fixed) return;
  // Values other than hexadecimal and binary are taken as decimal.
  if (presentation != e_JQVHex && presentation != e_JQVBin) presentation = e_JQVDec;
  const CString text = windowText();
  if (GetSafeHwnd()) unum().SetString(text);  // read in the presentation it was written in
  unum().SetPresentation(presentation);
  showPresentationMark();
  // An empty field stays empty instead of being given a number by the switch.
  if (GetSafeHwnd() && !text.IsEmpty()) {
    const CString shown = unum().GetString();
    if (shown != text) SetWindowText(shown);
  }
}

void CJQVEditUNumRadix::SetPresentationHandling(bool on, int presentation) {
  // The flag governs switching by the user; the presentation given is set even when handling is
  // turned off.
  m_handling = on;
  SetValuePresentation(presentation);
}

void CJQVEditUNumRadix::FixPresentation(int presentation) {
  // Lifted for the one call below, which would otherwise return at once. A later FixPresentation
  // can thus still choose another presentation.
  m_fixed = false;
  SetValuePresentation(presentation);
  m_fixed = true;
}

CString CJQVEditUNumRadix::GetPresentationMark() const {
  const QLabel* mark = markOf(lineEditOf(this));
  return mark && !mark->isHidden() ? CString(reinterpret_cast<const char16_t*>(mark->text().utf16())) : CString();
}

BOOL CJQVEditUNumRadix::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return CJQVEditUNum::SubclassDlgItem(nID, pParent);
}

void CJQVEditUNumRadix::PreSubclassWindow() {
  CJQVEditUNum::PreSubclassWindow();
  // Comes after the base class, so the mark is put on a control that is already set up.
  showPresentationMark();
}

int CJQVEditUNumRadix::OnCreate(LPCREATESTRUCT cs) {
  const int result = CJQVEditUNum::OnCreate(cs);
  showPresentationMark();
  return result;
}

// A text that carries its own "0x" needs no mark.
void CJQVEditUNumRadix::showPresentationMark() {
  QLineEdit* line = lineEditOf(this);
  if (!line) return;
  const CString text = JQVPresentationMark(GetValuePresentation());
  QLabel* mark = markOf(line);
  if (!mark) {
    // A field that has never needed a mark gets no label at all; once made, the label is kept and
    // only hidden.
    if (text.IsEmpty()) return;
    mark = new QLabel(line);
    mark->setObjectName(QString::fromLatin1(kMarkName));
    // Clicks on the mark go through to the edit.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = mark->palette();
    // The mark takes the edit's colour for disabled text, which sets it off from the number.
    palette.setColor(QPalette::WindowText, line->palette().color(QPalette::Disabled, QPalette::Text));
    mark->setPalette(palette);
    // The filter is a child of the label and goes away with it.
    line->installEventFilter(new MarkPlacer(mark));
  }
  mark->setText(QString::fromUtf16(text.GetString(), text.GetLength()));
  mark->setHidden(text.IsEmpty() || JQVHasHexPrefix(windowText()));
  // Last, since the width depends on the label's text and on whether it is hidden.
  placeMark(line);
}

LRESULT CJQVEditUNumRadix::OnSetText(WPARAM, LPARAM) {
  // The new text has to be in the window before the mark is judged, because a text with its own
  // "0x" hides it.
  const LRESULT result = Default();
  showPresentationMark();
  return result;
}

void CJQVEditUNumRadix::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (CanSwitchPresentation() && nChar == VK_F9 && !(GetStyle() & ES_READONLY)) {
    // Goes from hexadecimal to decimal to binary and back to hexadecimal.
    const int next = GetValuePresentation() == e_JQVHex   ? e_JQVDec
                     : GetValuePresentation() == e_JQVDec ? e_JQVBin
                                                          : e_JQVHex;
    SetValuePresentation(next);
    return;
  }
  CJQVEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

bool CJQVEditUNumRadix::takeHexPrefix() {
  const CString text = windowText();
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  const CString rest = text.Mid(end);
  // The text before the caret or selection must be exactly "0", and what follows must be
  // hexadecimal digits or nothing. An x after "10" is refused.
  if (text.Left(start) != u"0" || !isHexDigits(rest)) return false;
  const bool switching = GetValuePresentation() != e_JQVHex;
  if (switching) {
    if (!CanSwitchPresentation()) return false;
    // No conversion: what follows the prefix is hexadecimal already.
    unum().SetPresentation(e_JQVHex);
  }
  // A number keeps the leading 0 (its value is the same in every presentation), digits that are
  // bytes do not ("0x12" is the byte 12, not 012); the x becomes the mark. The text is set again
  // after a switch, so that its number is taken as hexadecimal.
  const CString zero = m_digitsAsText ? CString() : CString(u"0");
  // In a decimal "012" with the caret after the 0, rest is "12". The field becomes hexadecimal and
  // shows "012", worth 18, or "12" when digits are text. Selected characters are left out, as
  // typing would replace them.
  const CString next = zero + rest;
  if (switching || next != text) SetWindowText(next);
  // The caret lands where the digits after the prefix begin: behind the kept 0, or at the start
  // without it.
  SetSel(zero.GetLength(), zero.GetLength());
  return true;
}

void CJQVEditUNumRadix::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar == u'x' || nChar == u'X') && !(GetStyle() & ES_READONLY)) {
    // The x itself is not inserted in either case; on success it has become the mark.
    if (!takeHexPrefix()) refuse(KeyErrorText(nChar));
    return;
  }
  CJQVEdit::OnChar(nChar, nRepCnt, nFlags);
}

// A pasted "0x" at the start switches to hexadecimal like a typed one.
LRESULT CJQVEditUNumRadix::OnPaste(WPARAM wParam, LPARAM lParam) {
  if (!(GetStyle() & ES_READONLY) && GetValuePresentation() != e_JQVHex && CanSwitchPresentation()) {
    int start = 0, end = 0;
    GetSel(start, end);
    const CString pasted = clipboardText(GetSafeHwnd());
    // The switch must come before the base class filters the paste: "0x1F" put into an empty
    // decimal field then loses its prefix and goes in as "1F". In decimal the x and the F would be
    // refused.
    if (std::min(start, end) == 0 && JQVHasHexPrefix(pasted)) {
      // Set directly in the holder, without converting; digits that stay behind the pasted ones
      // are read as hexadecimal from now on.
      unum().SetPresentation(e_JQVHex);
      showPresentationMark();
    }
  }
  return CJQVEdit::OnPaste(wParam, lParam);
}

// Where the field may become hexadecimal, an "x" is refused only for where it stands.
CString CJQVEditUNumRadix::KeyErrorText(UINT nChar) const {
  const bool x = nChar == u'x' || nChar == u'X';
  if (x && (CanSwitchPresentation() || GetValuePresentation() == e_JQVHex))
    return u"An \"x\" can only follow a 0 at the start, as in 0x1F: the digits after it are hexadecimal.";
  return CJQVEditUNum::KeyErrorText(nChar);
}

void CJQVEditUNumRadix::AppendMenuItems(CMenu& menu) {
  // Without the right to switch, the menu keeps to its standard entries.
  if (!CanSwitchPresentation()) return;
  const int current = GetValuePresentation();
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (current == e_JQVHex ? MF_CHECKED : 0), kCommandHex, u"&Hexadecimal (0x)");
  menu.AppendMenu(MF_STRING | (current == e_JQVDec ? MF_CHECKED : 0), kCommandDec, u"De&cimal");
  menu.AppendMenu(MF_STRING | (current == e_JQVBin ? MF_CHECKED : 0), kCommandBin, u"&Binary (0b)");
}

void CJQVEditUNumRadix::RunMenuCommand(UINT command) {
  switch (command) {
    // Takes the same road as F9, so the number shown is converted.
    case kCommandHex: SetValuePresentation(e_JQVHex); break;
    case kCommandDec: SetValuePresentation(e_JQVDec); break;
    case kCommandBin: SetValuePresentation(e_JQVBin); break;
    default: break;
  }
}

// ---------------------------------------------------------------- the others

CJQVEditSNum::CJQVEditSNum() : CJQVEdit(std::make_unique<CJQVValueSNum>()) {}

void CJQVEditSNum::SetRange(int32_t minimum, int32_t maximum) {
  // The cast holds because the constructor above makes exactly this kind of holder.
  static_cast<CJQVValueSNum&>(*m_value).SetRange(minimum, maximum);
}

CJQVEditFloat::CJQVEditFloat() : CJQVEdit(std::make_unique<CJQVValueFloat>()) {}

void CJQVEditFloat::SetBitLength(e_JQVFloatBitLength bits) {
  static_cast<CJQVValueFloat&>(*m_value).SetBitLength(bits);
}

e_JQVFloatBitLength CJQVEditFloat::GetBitLength() const {
  return static_cast<const CJQVValueFloat&>(*m_value).GetBitLength();
}

CJQVEditPdu::CJQVEditPdu() : CJQVEdit(std::make_unique<CJQVValuePdu>()) {}
CJQVEditAscii::CJQVEditAscii() : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVAscii)) {}
// The text edits differ only in the kind given to their holder, which then judges keys and
// contents.
CJQVEditShortname::CJQVEditShortname()
    : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVShortname)) {}
CJQVEditLongname::CJQVEditLongname() : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVLongname)) {}
CJQVEditDescription::CJQVEditDescription()
    : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVDescription)) {}
