// Value holders of the value edits: each turns a text into its value and gives the value's
// canonical text back, and tells which texts can be typed on the way to a value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afxstr.h"

enum e_JQVValuePresentation { e_JQVHex = 0, e_JQVDec = 1, e_JQVBin = 2 };
enum e_JQVFloatBitLength { e_JQVFloat32 = 32, e_JQVFloat64 = 64 };
enum e_JQVType { e_JQVUNum = 1, e_JQVSNum, e_JQVFloat, e_JQVPdu, e_JQVAscii, e_JQVShortname,
                 e_JQVLongname, e_JQVDescription };

class CJQVValueHolder {
 public:
  virtual ~CJQVValueHolder() = default;

  // Reads a text. An empty text is the null value. A text that is no valid value gives FALSE
  // and an error text; the holder then keeps the nearest value it could read (the number up
  // to the first wrong character, a number saturated at the type's limits). A range never
  // clamps or refuses a number.
  virtual BOOL SetString(LPCTSTR text, int flags = 0) = 0;
  // The canonical text of the value held; empty for the null value.
  virtual CString GetString(int flags = 0) const = 0;
  // Whether a text may stand in the field while the user types towards a value.
  virtual BOOL TestContent(LPCTSTR text) const = 0;
  // Why a text that TestContent refuses may not stand in the field, for the user; empty when
  // the holder tells no reason (a character of another kind, which the key test refuses).
  virtual CString GetContentErrorText(LPCTSTR) const { return CString(); }
  // Why a character of another kind may not be typed, for the user: what the field takes.
  virtual CString GetKeyErrorText() const { return u"This character cannot be typed here."; }
  virtual e_JQVType GetType() const = 0;

  BOOL IsNull() const { return m_null; }
  const CString& GetErrorText() const { return m_error; }

 protected:
  BOOL fail(LPCTSTR error) {
    m_error = error;
    return FALSE;
  }
  bool m_null = true;
  CString m_error;
};

// Whether a number text starts with the hexadecimal prefix "0x" or "0X" (blanks before it skipped).
bool JQVHasHexPrefix(LPCTSTR text);
// The mark a field shows before a number of that presentation: "0x" hexadecimal, "0b" binary,
// none for decimal.
CString JQVPresentationMark(int presentation);

// Unsigned 32-bit numbers in hexadecimal (upper case, no prefix), decimal or binary; a text with
// the "0x" prefix is read as hexadecimal in every presentation.
class CJQVValueUNum : public CJQVValueHolder {
 public:
  CString GetKeyErrorText() const override;
  BOOL SetString(LPCTSTR text, int flags = 0) override;
  CString GetString(int flags = 0) const override;
  BOOL TestContent(LPCTSTR text) const override;
  CString GetContentErrorText(LPCTSTR text) const override;
  e_JQVType GetType() const override { return e_JQVUNum; }

  void SetRange(uint32_t minimum, uint32_t maximum);
  uint32_t GetMin() const { return m_min; }
  uint32_t GetMax() const { return m_max; }
  void SetPresentation(int presentation) { m_presentation = presentation; }
  int GetPresentation() const { return m_presentation; }
  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t v);
  static CString Format(uint32_t v, int presentation);

 private:
  int radix() const;
  uint32_t m_value = 0;
  uint32_t m_min = 0;
  uint32_t m_max = UINT32_MAX;
  int m_presentation = e_JQVDec;
};

// Signed 32-bit decimal numbers.
class CJQVValueSNum : public CJQVValueHolder {
 public:
  CString GetKeyErrorText() const override;
  BOOL SetString(LPCTSTR text, int flags = 0) override;
  CString GetString(int flags = 0) const override;
  BOOL TestContent(LPCTSTR text) const override;
  CString GetContentErrorText(LPCTSTR text) const override;
  e_JQVType GetType() const override { return e_JQVSNum; }

  void SetRange(int32_t minimum, int32_t maximum);
  int32_t GetValue() const { return m_value; }

 private:
  int32_t m_value = 0;
  int32_t m_min = INT32_MIN;
  int32_t m_max = INT32_MAX;
};

// Floating-point numbers ("." as decimal point, optional exponent), 32 or 64 bits; the
// canonical text is the shortest that reads back as the same value of that width.
class CJQVValueFloat : public CJQVValueHolder {
 public:
  CString GetKeyErrorText() const override;
  BOOL SetString(LPCTSTR text, int flags = 0) override;
  CString GetString(int flags = 0) const override;
  BOOL TestContent(LPCTSTR text) const override;
  CString GetContentErrorText(LPCTSTR text) const override;
  e_JQVType GetType() const override { return e_JQVFloat; }

  void SetBitLength(e_JQVFloatBitLength bits) { m_bits = bits; }
  e_JQVFloatBitLength GetBitLength() const { return m_bits; }
  double GetValue() const { return m_value; }

 private:
  double m_value = 0.0;
  e_JQVFloatBitLength m_bits = e_JQVFloat64;
};

// Byte strings as hexadecimal bytes: "01 A2 FF" (read with or without blanks).
class CJQVValuePdu : public CJQVValueHolder {
 public:
  CString GetKeyErrorText() const override;
  BOOL SetString(LPCTSTR text, int flags = 0) override;
  CString GetString(int flags = 0) const override;
  BOOL TestContent(LPCTSTR text) const override;
  e_JQVType GetType() const override { return e_JQVPdu; }

  const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Texts; the kinds differ in the characters they allow.
class CJQVValueText : public CJQVValueHolder {
 public:
  explicit CJQVValueText(e_JQVType type = e_JQVAscii) : m_type(type) {}
  BOOL SetString(LPCTSTR text, int flags = 0) override;
  CString GetString(int flags = 0) const override { return m_text; }
  // Ascii: printable ASCII; Shortname: letters, digits and "_" (not starting with a digit);
  // Longname and Description: any text without line breaks (Description allows them).
  BOOL TestContent(LPCTSTR text) const override;
  CString GetKeyErrorText() const override;
  e_JQVType GetType() const override { return m_type; }

 private:
  e_JQVType m_type;
  CString m_text;
};
