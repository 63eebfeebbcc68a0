#include "platform/pavlet/jqvedit.h"

#include <utility>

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
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CJQVEditUNumRadix, CJQVEditUNum)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CJQVEdit::CJQVEdit(std::unique_ptr<CJQVValueHolder> value) : m_value(std::move(value)) {}

CJQVEdit::~CJQVEdit() = default;

CString CJQVEdit::windowText() const {
  CString text;
  if (GetSafeHwnd()) GetWindowText(text);
  return text;
}

BOOL CJQVEdit::SetString(LPCTSTR text, int flags) {
  const BOOL ok = m_value->SetString(text, flags);
  if (GetSafeHwnd()) SetWindowText(m_value->GetString(flags));
  return ok;
}

CString CJQVEdit::GetErrorText() const { return m_value->GetErrorText(); }

CString CJQVEdit::GetString(int flags) {
  if (GetSafeHwnd()) m_value->SetString(windowText(), flags);
  return m_value->GetString(flags);
}

BOOL CJQVEdit::TestContent(LPCTSTR text) const { return m_value->TestContent(text); }

// Per kind: hexadecimal digits (hexadecimal), 0 and 1 (binary), digits and a minus (decimal
// and signed), digits, signs, "." and exponents (float), hexadecimal digits and blanks (byte
// strings); where a sign may stand is judged with the whole text.
BOOL CJQVEdit::TestKey(UINT nChar) const {
  // Control characters (editing keys, Ctrl+letter) are the edit's own business.
  if (nChar < 0x20) return TRUE;
  const bool digit = nChar >= u'0' && nChar <= u'9';
  const bool hex = digit || (nChar >= u'a' && nChar <= u'f') || (nChar >= u'A' && nChar <= u'F');
  switch (m_value->GetType()) {
    case e_JQVUNum: {
      const int p = static_cast<const CJQVValueUNum&>(*m_value).GetPresentation();
      if (p == e_JQVHex) return hex;
      if (p == e_JQVBin) return nChar == u'0' || nChar == u'1';
      return digit || nChar == u'-';
    }
    case e_JQVSNum: return digit || nChar == u'-';
    case e_JQVFloat:
      return digit || nChar == u'-' || nChar == u'+' || nChar == u'.' || nChar == u'e' || nChar == u'E';
    case e_JQVPdu: return hex || nChar == u' ';
    default: {
      const char16_t one[2] = {static_cast<char16_t>(nChar), 0};
      return m_value->TestContent(one);
    }
  }
}

CString CJQVEdit::FilterInsert(const CString& current, int start, int end, CString inserted) const {
  const bool hexNumber = m_value->GetType() == e_JQVUNum &&
                         static_cast<const CJQVValueUNum&>(*m_value).GetPresentation() == e_JQVHex;
  if (hexNumber) {
    inserted.Replace(u"0x", u"");
    inserted.Replace(u"0X", u"");
  }
  CString head = current.Left(start);
  const CString tail = current.Mid(end);
  for (int i = 0; i < inserted.GetLength(); ++i) {
    const char16_t c = inserted[i];
    if (!TestKey(c) || c < 0x20) continue;
    if (TestContent(head + c + tail)) head.AppendChar(c);
  }
  return head.Mid(start);
}

BOOL CJQVEdit::TestValue(LPCTSTR text) {
  const CString keep = m_value->GetString();
  const BOOL ok = m_value->SetString(text);
  m_value->SetString(keep);
  return ok;
}

int CJQVEdit::GetType() const { return m_value->GetType(); }

BOOL CJQVEdit::IsNull() {
  if (GetSafeHwnd()) m_value->SetString(windowText());
  return m_value->IsNull();
}

BOOL CJQVEdit::Check() { return m_value->SetString(windowText()); }

void CJQVEdit::CopyValidString() {
  const CString text = windowText();
  m_value->SetString(text);
  const CString canonical = m_value->GetString();
  if (canonical != text && GetSafeHwnd()) SetWindowText(canonical);
}

void CJQVEdit::setSytle(DWORD dwStyle) { ModifyStyle(0, dwStyle); }

void CJQVEdit::OnChange() { m_value->SetString(windowText()); }

BOOL CJQVEdit::OnChangeReflect() {
  OnChange();
  return FALSE;
}

void CJQVEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == 0x16) return;  // Ctrl+V: pasted through WM_PASTE at the key press
  if (nChar < 0x20 || (GetStyle() & ES_READONLY)) {
    Default();
    return;
  }
  if (!TestKey(nChar)) {
    MessageBeep(0);
    return;
  }
  const CString text = windowText();
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  const CString next = text.Left(start) + static_cast<char16_t>(nChar) + text.Mid(end);
  if (!TestContent(next)) {
    MessageBeep(0);
    return;
  }
  Default();
}

// Pasting (Ctrl+V, Shift+Insert, WM_PASTE) inserts only what could have been typed.
void CJQVEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if ((ctrl && nChar == 'V') || (shift && nChar == VK_INSERT)) {
    SendMessage(WM_PASTE);
    return;
  }
  Default();
}

LRESULT CJQVEdit::OnPaste(WPARAM, LPARAM) {
  if (GetStyle() & ES_READONLY) return 0;
  CString pasted;
  if (OpenClipboard(GetSafeHwnd())) {
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* t = static_cast<const char16_t*>(GlobalLock(h))) {
        pasted = t;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
  }
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  const CString kept = FilterInsert(windowText(), start, end, pasted);
  if (!kept.IsEmpty()) ReplaceSel(kept, TRUE);
  return 0;
}

// ---------------------------------------------------------------- unsigned

CJQVEditUNum::CJQVEditUNum() : CJQVEdit(std::make_unique<CJQVValueUNum>()) {}

int CJQVEditUNum::GetValuePresentation() const { return unum().GetPresentation(); }

void CJQVEditUNum::SetRange(uint32_t minimum, uint32_t maximum) { unum().SetRange(minimum, maximum); }

CJQVEditUNumRadix::CJQVEditUNumRadix() = default;

void CJQVEditUNumRadix::SetValuePresentation(int presentation) {
  if (presentation != e_JQVHex && presentation != e_JQVBin) presentation = e_JQVDec;
  const CString text = windowText();
  if (GetSafeHwnd()) unum().SetString(text);  // read in the presentation it was written in
  unum().SetPresentation(presentation);
  if (GetSafeHwnd() && !text.IsEmpty()) {
    const CString shown = unum().GetString();
    if (shown != text) SetWindowText(shown);
  }
}

void CJQVEditUNumRadix::SetPresentationHandling(bool on, int presentation) {
  m_handling = on;
  SetValuePresentation(presentation);
}

BOOL CJQVEditUNumRadix::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return CJQVEditUNum::SubclassDlgItem(nID, pParent);
}

void CJQVEditUNumRadix::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_handling && nChar == VK_F9 && !(GetStyle() & ES_READONLY)) {
    const int next = GetValuePresentation() == e_JQVHex   ? e_JQVDec
                     : GetValuePresentation() == e_JQVDec ? e_JQVBin
                                                          : e_JQVHex;
    SetValuePresentation(next);
    return;
  }
  CJQVEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---------------------------------------------------------------- the others

CJQVEditSNum::CJQVEditSNum() : CJQVEdit(std::make_unique<CJQVValueSNum>()) {}

void CJQVEditSNum::SetRange(int32_t minimum, int32_t maximum) {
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
CJQVEditShortname::CJQVEditShortname()
    : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVShortname)) {}
CJQVEditLongname::CJQVEditLongname() : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVLongname)) {}
CJQVEditDescription::CJQVEditDescription()
    : CJQVEdit(std::make_unique<CJQVValueText>(e_JQVDescription)) {}
