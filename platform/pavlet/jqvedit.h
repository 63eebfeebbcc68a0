// Value edits: edit controls that hold a typed value (unsigned numbers in a radix, signed
// numbers, floating point, byte strings, texts). They are ordinary edits (EN_CHANGE on every
// text change, EN_KILLFOCUS), refuse keys that cannot lead to a value, and give the canonical
// text of what was typed. Text comes in as typed characters and as pastes, both filtered: their
// own context menu pastes through WM_PASTE, input methods type their text character by character.
#pragma once

#include <memory>

#include "platform/mfc/afxwin.h"
#include "platform/pavlet/jqvvalue.h"

class CJQVEdit : public CEdit {
  DECLARE_DYNAMIC(CJQVEdit)
 public:
  ~CJQVEdit() override;

  // Puts a value in; the field shows its canonical text. FALSE for a text that is no valid
  // value (the field then shows the nearest value).
  virtual BOOL SetString(LPCTSTR text, int flags = 0);
  virtual CString GetErrorText() const;
  // The canonical text of what the field holds now (the window text read as a value).
  virtual CString GetString(int flags = 0);
  // Whether a text may stand in the field while typing, and whether one key may be typed.
  virtual BOOL TestContent(LPCTSTR text) const;
  // Why TestContent refuses a text, as the balloon tells it (empty: a beep alone).
  virtual CString ContentErrorText(LPCTSTR text) const;
  virtual BOOL TestKey(UINT nChar) const;
  // Why TestKey refuses a character, as the balloon tells it.
  virtual CString KeyErrorText(UINT nChar) const;
  // What of a pasted text may go in between start and end: the characters that could have
  // been typed there one by one (a pasted "0x" dropped in hexadecimal). refusal, when given,
  // gets the reason told for the first character refused (empty: none).
  CString FilterInsert(const CString& current, int start, int end, CString inserted, CString* refusal = nullptr) const;
  // Whether a text is a valid value (the field is not changed).
  virtual BOOL TestValue(LPCTSTR text);
  virtual int GetType() const;
  virtual BOOL IsNull();
  // Whether the window text is a valid value.
  virtual BOOL Check();
  // Replaces the window text by its canonical text when the two differ.
  virtual void CopyValidString();
  virtual void setSytle(DWORD dwStyle);

  // The change handling of the control: the value holder follows the window text.
  virtual void OnChange();
  // What every change of the text tells the refusal below (OnChange runs it; an owner that
  // takes EN_CHANGE itself runs it too).
  void TrackChange();

  // Remembers why input was refused, to be said again when the field is left (refuse does).
  void NoteRefusal(const CString& reason);
  // On leaving the field (Tab, Enter, a commit): when input was refused since the author last
  // entered the field or took out characters they typed, or the author's text is no value, says so
  // again with what the field keeps, in a balloon that stays after the focus left. TRUE when it
  // said so; the same text is not told twice.
  BOOL SayRefusal();

  // The value holder: set from text, get text.
  CJQVValueHolder& GetValue() { return *m_value; }
  const CJQVValueHolder& GetValue() const { return *m_value; }

 protected:
  explicit CJQVEdit(std::unique_ptr<CJQVValueHolder> value);
  CString windowText() const;
  // A refused input: the beep, and the reason in a balloon below the field where there is one;
  // the field keeps what it showed, and its value is that.
  void refuse(const CString& reason);

  void PreSubclassWindow() override;
  // Takes the Qt edit's own ways of inserting text into the filtered roads (see above).
  void gateInput();
  // The presentation entries of the context menu, and their commands (none here).
  virtual void AppendMenuItems(CMenu&) {}
  virtual void RunMenuCommand(UINT) {}

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg BOOL OnChangeReflect();

  std::unique_ptr<CJQVValueHolder> m_value;

 private:
  CString m_refusal;    // the reason to say on leaving; empty: none
  CString m_lastText;   // the text at the last change, to tell what the author took out
  bool m_authorTyped = false;   // the author changed the text since the program set it or they entered
  CString m_saidFor;    // the text whose refusal was said last
  DECLARE_MESSAGE_MAP()
};

// Unsigned 32-bit numbers with a range and a presentation (e_JQVValuePresentation).
class CJQVEditUNum : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditUNum)
 public:
  CJQVEditUNum();
  int GetValuePresentation() const;
  void SetRange(uint32_t minimum, uint32_t maximum);

 protected:
  CJQVValueUNum& unum() { return static_cast<CJQVValueUNum&>(*m_value); }
  const CJQVValueUNum& unum() const { return static_cast<const CJQVValueUNum&>(*m_value); }
};

// The unsigned edit whose presentation can be switched: by the program, and by the user while
// presentation handling is on (F9 cycles hexadecimal, decimal, binary; the context menu offers
// the three; "0x" typed or pasted at the start switches to hexadecimal, and the digits after it
// are read as such). The number shown is converted at each switch. A grey mark before the number
// tells the presentation: "0x" hexadecimal, "0b" binary, none decimal. The first presentation is
// decimal.
class CJQVEditUNumRadix : public CJQVEditUNum {
  DECLARE_DYNAMIC(CJQVEditUNumRadix)
 public:
  CJQVEditUNumRadix();
  void SetValuePresentation(int presentation);
  void SetPresentationHandling(bool on, int presentation);
  bool GetPresentationHandling() const { return m_handling; }
  // The presentation stays this one for good, whoever asks for another (editors that show and
  // read their number in one presentation only).
  void FixPresentation(int presentation);
  // The digits are the value's text, not only its number (bytes in hexadecimal): a 0 typed
  // before the "x" of a "0x" belongs to the prefix and is not kept as a digit.
  void SetDigitsAsText(bool on) { m_digitsAsText = on; }
  // Whether the user may switch the presentation now.
  bool CanSwitchPresentation() const { return m_handling && !m_fixed; }
  // The mark the field shows before its number now; empty when it shows none.
  CString GetPresentationMark() const;
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent) override;

  // Context-menu commands of the presentation.
  static constexpr UINT kCommandHex = 0xE7A0, kCommandDec = 0xE7A1, kCommandBin = 0xE7A2;

 protected:
  void PreSubclassWindow() override;
  // Shows, hides and places the mark for the presentation and the text now.
  void showPresentationMark();
  // "x" typed right after a leading 0: the field becomes hexadecimal; false when it cannot.
  bool takeHexPrefix();

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg LRESULT OnSetText(WPARAM, LPARAM);
  void AppendMenuItems(CMenu& menu) override;
  void RunMenuCommand(UINT command) override;
  CString KeyErrorText(UINT nChar) const override;
  bool m_handling = false;
  bool m_fixed = false;
  bool m_digitsAsText = false;

  DECLARE_MESSAGE_MAP()
};

// Signed 32-bit numbers.
class CJQVEditSNum : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditSNum)
 public:
  CJQVEditSNum();
  void SetRange(int32_t minimum, int32_t maximum);
};

// Floating-point numbers of 32 or 64 bits (64 until SetBitLength says otherwise).
class CJQVEditFloat : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditFloat)
 public:
  CJQVEditFloat();
  void SetBitLength(e_JQVFloatBitLength bits);
  e_JQVFloatBitLength GetBitLength() const;
};

// Byte strings in hexadecimal ("01 A2 FF").
class CJQVEditPdu : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditPdu)
 public:
  CJQVEditPdu();
};

class CJQVEditAscii : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditAscii)
 public:
  CJQVEditAscii();
};

class CJQVEditShortname : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditShortname)
 public:
  CJQVEditShortname();
};

class CJQVEditLongname : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditLongname)
 public:
  CJQVEditLongname();
};

class CJQVEditDescription : public CJQVEdit {
  DECLARE_DYNAMIC(CJQVEditDescription)
 public:
  CJQVEditDescription();
};
