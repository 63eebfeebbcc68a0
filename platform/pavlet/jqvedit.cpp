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

BOOL CJQVEdit::TestKey(UINT nChar) const {
  // Control characters (editing keys, Ctrl+letter) are the edit's own business.
  if (nChar < 0x20) return TRUE;
  const char16_t one[2] = {static_cast<char16_t>(nChar), 0};
  const e_JQVType type = m_value->GetType();
  if (type == e_JQVUNum || type == e_JQVSNum || type == e_JQVFloat) {
    // Signs, prefixes and exponents are judged with the whole text.
    return (nChar >= u'0' && nChar <= u'9') || (nChar >= u'a' && nChar <= u'f') ||
           (nChar >= u'A' && nChar <= u'F') || nChar == u'x' || nChar == u'X' || nChar == u'-' ||
           nChar == u'+' || nChar == u'.';
  }
  return m_value->TestContent(one);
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
  Default();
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
