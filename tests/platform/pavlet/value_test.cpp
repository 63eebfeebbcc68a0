/*
 * Checks the value holders behind input fields: unsigned, signed, floating point, byte string and
 * text. Each holder has two ways in: SetString takes a whole text and keeps a value even when it
 * answers FALSE, while TestContent judges a text that may still be half typed. GetString then
 * gives the text in canonical form, so most checks set a text and compare what comes back. Ranges
 * set on a holder are not enforced by either way in.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "platform/pavlet/jqvvalue.h"


namespace {

// One text typed in one presentation, with the answer, the value and the canonical text expected
// of it. A refused text still has a value: digits are read up to the first bad one, so binary
// "102" keeps 2 and shows "10", and a number too large stops at 4294967295.
struct UNumCase {
  int presentation;
  const char16_t* typed;
  BOOL valid;
  uint32_t value;
  const char16_t* canonical;
};

TEST(ValueHolders, UnsignedInEachPresentation) {
  const UNumCase cases[] = {
      {e_JQVHex, u"ff", TRUE, 255, u"FF"},
      {e_JQVHex, u"0x1F", TRUE, 31, u"1F"},
      {e_JQVHex, u" 00a0 ", TRUE, 160, u"A0"},
      {e_JQVHex, u"0", TRUE, 0, u"0"},
      {e_JQVHex, u"FFFFFFFF", TRUE, 4294967295u, u"FFFFFFFF"},
      {e_JQVHex, u"100000000", FALSE, 4294967295u, u"FFFFFFFF"},
      {e_JQVHex, u"1g", FALSE, 1, u"1"},
      {e_JQVDec, u"4294967295", TRUE, 4294967295u, u"4294967295"},
      {e_JQVDec, u"99999999999", FALSE, 4294967295u, u"4294967295"},
      {e_JQVDec, u"12ab", FALSE, 12, u"12"},
      {e_JQVDec, u"abc", FALSE, 0, u"0"},
      {e_JQVBin, u"101", TRUE, 5, u"101"},
      {e_JQVBin, u"102", FALSE, 2, u"10"},
      {e_JQVBin, u"0", TRUE, 0, u"0"},
      {e_JQVDec, u"", TRUE, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.typed).ToUtf8() + " in presentation " + std::to_string(c.presentation));
    CJQVValueUNum v;
    v.SetPresentation(c.presentation);
    EXPECT_EQ(v.SetString(c.typed), c.valid);
    EXPECT_EQ(v.GetValue(), c.value);
    EXPECT_EQ(v.GetString(), c.canonical);
    // The error text is there exactly when the text was refused.
    EXPECT_EQ(v.GetErrorText().IsEmpty(), c.valid == TRUE);
  }
  CJQVValueUNum v;
  v.SetPresentation(e_JQVHex);
  // Read as hexadecimal, 255 is 2*256 + 5*16 + 5 = 597. The change of presentation keeps that
  // value and only writes it anew, as 1001010101 in binary.
  v.SetString(u"255");
  v.SetPresentation(e_JQVBin);
  EXPECT_EQ(v.GetString(), u"1001010101");
  EXPECT_TRUE(v.IsNull() == false);
}

TEST(ValueHolders, UnsignedRangeNeverClampsAndTypingStaysWithin32Bits) {
  CJQVValueUNum byte;
  byte.SetRange(0, 255);
  EXPECT_TRUE(byte.SetString(u"300"));
  EXPECT_EQ(byte.GetString(), u"300");
  EXPECT_TRUE(byte.TestContent(u"256"));
  EXPECT_FALSE(byte.TestContent(u"-1"));  // typed, no sign; set, "-1" reads as 4294967295
  EXPECT_TRUE(byte.SetString(u"-1"));
  EXPECT_EQ(byte.GetValue(), 4294967295u);
  EXPECT_FALSE(byte.SetString(u"4294967296"));
  EXPECT_EQ(byte.GetValue(), 4294967295u);
  EXPECT_FALSE(byte.TestContent(u"99999999999"));
  EXPECT_TRUE(byte.TestContent(u"4294967295"));
  EXPECT_FALSE(byte.TestContent(u"4294967296"));
  CJQVValueUNum ranged;
  ranged.SetRange(10, 20);
  EXPECT_TRUE(ranged.SetString(u"5"));
  EXPECT_EQ(ranged.GetValue(), 5u);
  ranged.SetPresentation(e_JQVHex);
  // 0x15 is 21, just above the range of 10 to 20, and is still accepted.
  EXPECT_TRUE(ranged.TestContent(u"0x15"));
  EXPECT_FALSE(ranged.TestContent(u"g"));
  EXPECT_FALSE(ranged.TestContent(u"-1"));
  ranged.SetPresentation(e_JQVBin);
  EXPECT_FALSE(ranged.TestContent(u"2"));
  // Empty is valid and is not turned into "0", although the unsigned value then reads as 0.
  EXPECT_TRUE(ranged.SetString(u""));
  EXPECT_EQ(ranged.GetString(), u"");  // empty stays empty
}

TEST(ValueHolders, Signed) {
  CJQVValueSNum v;
  EXPECT_TRUE(v.SetString(u"-42"));
  EXPECT_EQ(v.GetString(), u"-42");
  EXPECT_FALSE(v.SetString(u"3000000000"));
  EXPECT_EQ(v.GetValue(), INT32_MAX);
  EXPECT_FALSE(v.SetString(u"-3000000000"));
  EXPECT_EQ(v.GetValue(), INT32_MIN);
  EXPECT_TRUE(v.SetString(u"+7"));
  EXPECT_EQ(v.GetString(), u"7");
  // A lone sign is the start of a number, so typing may go on from it. A sign after a digit can
  // never become one.
  EXPECT_TRUE(v.TestContent(u"-"));
  EXPECT_FALSE(v.TestContent(u"1-"));
  EXPECT_FALSE(v.TestContent(u"3000000000"));  // beyond 32 bits; set, it saturates
  EXPECT_TRUE(v.TestContent(u"-2147483648"));
  EXPECT_FALSE(v.TestContent(u"2147483648"));
  v.SetRange(-10, 10);  // kept, never applied
  EXPECT_TRUE(v.SetString(u"-11"));
  EXPECT_EQ(v.GetValue(), -11);
  EXPECT_TRUE(v.TestContent(u"-11"));
}

TEST(ValueHolders, FloatOf32And64Bits) {
  CJQVValueFloat v;
  EXPECT_TRUE(v.SetString(u"1.50"));
  EXPECT_EQ(v.GetString(), u"1.5");
  EXPECT_TRUE(v.SetString(u"1e3"));
  EXPECT_EQ(v.GetString(), u"1000");
  EXPECT_TRUE(v.SetString(u"0.1"));
  EXPECT_EQ(v.GetString(), u"0.1");
  v.SetBitLength(e_JQVFloat32);
  EXPECT_TRUE(v.SetString(u"0.1"));
  // The text is rounded to 32 bits first, so the value equals 0.1f widened to double, which
  // differs from the double 0.1.
  EXPECT_EQ(v.GetValue(), static_cast<double>(0.1f));
  EXPECT_EQ(v.GetString(), u"0.1");  // shortest text of the 32-bit value
  EXPECT_FALSE(v.SetString(u"1e39"));
  EXPECT_EQ(v.GetValue(), static_cast<double>(FLT_MAX));
  v.SetBitLength(e_JQVFloat64);
  EXPECT_TRUE(v.SetString(u"1e39"));
  EXPECT_FALSE(v.SetString(u"2.5x"));
  EXPECT_EQ(v.GetValue(), 2.5);
  EXPECT_FALSE(v.SetString(u"1,5"));
  // An exponent still without digits passes, as more may follow.
  EXPECT_TRUE(v.TestContent(u"-1.5e-"));
  EXPECT_TRUE(v.TestContent(u".5"));
  EXPECT_FALSE(v.TestContent(u"1.5.2"));
  EXPECT_FALSE(v.TestContent(u"e5"));
  EXPECT_FALSE(v.TestContent(u"1,5"));
}

TEST(ValueHolders, PduAndTexts) {
  CJQVValuePdu pdu;
  EXPECT_TRUE(pdu.SetString(u"01a2ff"));
  EXPECT_EQ(pdu.GetString(), u"01 A2 FF");
  // Blanks separate groups, and a group with an odd number of digits gets a zero in front: "ABC"
  // becomes 0A BC.
  EXPECT_TRUE(pdu.SetString(u" 1 2  ABC "));
  EXPECT_EQ(pdu.GetString(), u"01 02 0A BC");
  // Whole bytes before the bad character are kept, here 12.
  EXPECT_FALSE(pdu.SetString(u"12 G4"));
  EXPECT_EQ(pdu.GetString(), u"12");
  EXPECT_TRUE(pdu.SetString(u""));
  EXPECT_TRUE(pdu.IsNull());
  EXPECT_FALSE(pdu.TestContent(u"12 x"));
  CJQVValueText shortName(e_JQVShortname);
  EXPECT_TRUE(shortName.TestContent(u"Abc_12"));
  EXPECT_FALSE(shortName.TestContent(u"a b"));
  // Refused as a short name, yet stored: the next line reads the same text back.
  EXPECT_FALSE(shortName.SetString(u"ä"));
  EXPECT_EQ(shortName.GetString(), u"ä");
  CJQVValueText longName(e_JQVLongname);
  EXPECT_TRUE(longName.TestContent(u"Grüße, Welt"));
  EXPECT_FALSE(longName.TestContent(u"a\nb"));
  CJQVValueText ascii(e_JQVAscii);
  EXPECT_FALSE(ascii.TestContent(u"é"));
}

}  // namespace
