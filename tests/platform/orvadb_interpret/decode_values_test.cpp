// The decode of single values: where their bits lie, how long they are, their data types and
// encodings, the compu methods and the range against the internal constraint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/orvadb_interpret/decode_fixture.h"
#include "tests/platform/orvadb_interpret/odx_snippets.h"
#include "tests/support/bit_rows.h"

using namespace decodetest;
using Values = SnippetDb;

namespace {

// Formats bytes the way the PDU texts in these tests are written, two upper-case digits each with
// single spaces between, so that a changed byte vector can go back into decode(). The bytes 0x0F
// and 0xFE become "0F FE"; an empty vector gives an empty string.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string t;
    // Exactly enough for a space, two digits and the terminating null. The first byte gets no
    // space and uses only three of the four.
    char b[4];
    for (uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%s%02X", t.empty() ? "" : " ", x);
        t += b;
    }
    return t;
}

// A value row: the response, the PDU, and the one parameter's value and error start.
struct ValueRow {
    const char* response;
    const char* pdu;
    const char* value;
    // Only the beginning of the message has to be given. An empty string means that no error may
    // be reported at all.
    const char* error;
};

// Decodes the row's PDU with the named response and compares one entry of the flattened parameter
// list. The index is needed where another parameter comes first, as the length key does. The
// response and PDU are printed with each failure because many rows share this one function.
void check(Values& v, const ValueRow& row, size_t index = 0) {
    const std::vector<Seen> seen = v.decode(row.response, row.pdu);
    // Stops before the indexing below if the decode gave too few entries. It ends only this call,
    // so the caller's loop goes on with its next row.
    ASSERT_GT(seen.size(), index) << row.response << " " << row.pdu;
    EXPECT_EQ(seen[index].value, row.value) << row.response << " " << row.pdu;
    // rfind with position 0 can match only at the start, which makes this a prefix test. Numbers
    // or wording after the prefix are left open.
    EXPECT_EQ(seen[index].error.rfind(row.error, 0), 0u) << row.response << " " << row.pdu << ": " << seen[index].error;
    // An empty prefix matches every message, so the line above would accept an unexpected error.
    // Comparing the two empty states closes that gap in both directions.
    EXPECT_EQ(seen[index].error.empty(), std::string(row.error).empty()) << row.response << " " << row.pdu;
}

}  // namespace

// Builds one data object and one response per row of the shared bit table, loads them all at once,
// then decodes each row three ways: as given, with noise around the field, and with each field bit
// flipped. Together these show that the decoder reads all the marked bits and no others.
TEST_F(Values, EachBitRowDecodesFromExactlyTheBitsItsPositionTextMarks) {
    std::string dictionary, responses;
    int n = 0;
    for (const bitrows::Row& row : bitrows::kRows) {
        // The same name serves the data object and the response. The second loop counts from 0
        // again over the same table, so both loops must number the rows in the same order.
        const std::string name = "B" + std::to_string(n++);
        // The attribute is written only for low-byte-first rows; the others rely on high byte
        // first being the default when it is absent.
        dictionary += dop(name, coded("A_UINT32", row.bitLength, row.highLow ? "" : "IS-HIGHLOW-BYTE-ORDER=\"false\""));
        responses += response(name, value("V", name, row.bytePosition, row.bitPosition));
    }
    loadDops(dictionary, responses);
    n = 0;
    for (const bitrows::Row& row : bitrows::kRows) {
        const std::string name = "B" + std::to_string(n++);
        std::vector<uint8_t> pdu = bitrows::bytesOf(row.pdu);
        EXPECT_EQ(decode(name, row.pdu)[0], (Seen{"V", std::to_string(row.value), ""})) << row.what;
        // Every bit outside the marks set: the value stays; any marked bit flipped: it changes.
        const std::vector<uint8_t> marks = bitrows::marksOf(row.text, pdu.size());
        std::vector<uint8_t> noisy = pdu;
        // The inverted mark has ones exactly where the field has none. With the mark F0 a byte 5A
        // becomes 5F: the field's upper half stays 5 and the lower half is filled.
        for (size_t i = 0; i < pdu.size(); ++i) noisy[i] |= static_cast<uint8_t>(~marks[i]);
        EXPECT_EQ(decode(name, hex(noisy))[0].value, std::to_string(row.value)) << row.what;
        for (size_t i = 0; i < pdu.size(); ++i)
            for (int bit = 0; bit < 8; ++bit)
                if ((marks[i] >> bit) & 1) {
                    std::vector<uint8_t> flipped = pdu;
                    // Flips a single bit in a fresh copy, so each marked bit is tested alone. In
                    // an unsigned integer every bit has its own weight, so one flip must give
                    // another number.
                    flipped[i] ^= static_cast<uint8_t>(1u << bit);
                    EXPECT_NE(decode(name, hex(flipped))[0].value, std::to_string(row.value)) << row.what << " byte " << i << " bit " << bit;
                }
    }
}

// Both constants give byte position 0 explicitly, so the second does not move on to the next byte
// after the first. A5 splits into 10 at bit 4 and 5 at bit 0.
TEST_F(Values, TwoConstantsInOneByteEachReadTheirOwnBits) {
    auto constant = [](const char* name, int bit, int value) {
        return std::string("<PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>") + name + "</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>" +
               "<BIT-POSITION>" + std::to_string(bit) + "</BIT-POSITION><CODED-VALUE>" + std::to_string(value) + "</CODED-VALUE>" +
               coded("A_UINT32", 4) + "</PARAM>";
    };
    loadDops("", response("Shared", constant("High", 4, 10) + constant("Low", 0, 5)));
    EXPECT_EQ(decode("Shared", "A5"), (std::vector<Seen>{{"High", "10", ""}, {"Low", "5", ""}}));
    // With the halves swapped, High reads 5. The value found is kept next to the error instead of
    // being replaced by the expected 10.
    EXPECT_EQ(decode("Shared", "5A")[0], (Seen{"High", "5", "the coded value 10 was expected"}));
}

// Covers fixed lengths, lengths taken from another parameter, leading length fields and terminated
// text, each also with a PDU that stops too early. The byte numbers in the expected messages count
// from 1.
TEST_F(Values, LengthsOfEveryCodedTypeKindAndThePduEndingInsideThem) {
    // The key is a parameter of its own in byte 0, and the value follows it. One data object
    // refers to it by ID and the other by short name, so both kinds of reference are resolved
    // against the same text.
    const std::string lengthKey =
        "<PARAM ID=\"PK.Len\" xsi:type=\"LENGTH-KEY\"><SHORT-NAME>Len</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>"
        "<DOP-REF ID-REF=\"DOP.U8\"/></PARAM>";
    // The types given -1 have no fixed size: the key, the terminator or the end of the PDU
    // decides. For the two leading-length types, 8 and 12 are the size of the length field, not of
    // the data.
    loadDops(dop("U8", coded("A_UINT32", 8)) + dop("U16", coded("A_UINT32", 16)) +
             dop("ByKey", coded("A_BYTEFIELD", -1, "", "<LENGTH-KEY-REF ID-REF=\"PK.Len\"/>", "PARAM-LENGTH-INFO-TYPE"),
                 "", "A_BYTEFIELD") +
             dop("NumberByName", coded("A_UINT32", -1, "", "<LENGTH-KEY-SNREF SHORT-NAME=\"Len\"/>", "PARAM-LENGTH-INFO-TYPE")) +
             dop("Lead8", coded("A_BYTEFIELD", 8, "", "", "LEADING-LENGTH-INFO-TYPE"), "", "A_BYTEFIELD") +
             dop("Lead12", coded("A_BYTEFIELD", 12, "", "", "LEADING-LENGTH-INFO-TYPE"), "", "A_BYTEFIELD") +
             dop("Zero", coded("A_ASCIISTRING", -1, "TERMINATION=\"ZERO\"", "<MAX-LENGTH>8</MAX-LENGTH><MIN-LENGTH>2</MIN-LENGTH>", "MIN-MAX-LENGTH-TYPE"), "", "A_UNICODE2STRING") +
             dop("HexFf", coded("A_ASCIISTRING", -1, "TERMINATION=\"HEX-FF\"", "<MAX-LENGTH>8</MAX-LENGTH><MIN-LENGTH>1</MIN-LENGTH>", "MIN-MAX-LENGTH-TYPE"), "", "A_UNICODE2STRING") +
             dop("ToEnd", coded("A_ASCIISTRING", -1, "TERMINATION=\"END-OF-PDU\"", "<MAX-LENGTH>8</MAX-LENGTH><MIN-LENGTH>2</MIN-LENGTH>", "MIN-MAX-LENGTH-TYPE"), "", "A_UNICODE2STRING"),
         response("Std", value("V", "U16")) + response("ByKey", lengthKey + value("V", "ByKey")) +
             response("NumberByName", lengthKey + value("V", "NumberByName")) + response("Lead8", value("V", "Lead8")) +
             response("Lead12", value("V", "Lead12")) + response("Zero", value("V", "Zero")) +
             response("HexFf", value("V", "HexFf")) + response("ToEnd", value("V", "ToEnd")));
    // In "03 AB CD" the length byte is byte 1 and promises three more, so bytes 2 to 4 are needed
    // while only 3 exist. Lead12 keeps the low 12 bits of its two bytes: F0 02 gives 2, hence AB
    // CD. For the terminated texts, MIN-LENGTH is compared with the bytes found before the
    // terminator or the end.
    const ValueRow rows[] = {
        {"Std", "12 34", "4660", ""},
        {"Std", "12", "<none>", "the PDU is too short: bytes 1 to 2 are needed, it holds 1 byte"},
        {"Lead8", "02 AB CD", "AB CD", ""},
        {"Lead8", "03 AB CD", "<none>", "the PDU is too short: bytes 2 to 4 are needed, it holds 3 bytes"},
        {"Lead8", "01", "<none>", "the PDU is too short: byte 2 is needed, it holds 1 byte"},
        {"Lead12", "F0 02 AB CD", "AB CD", ""},   // the upper 4 bits belong to no length
        {"Lead12", "00 03 AB CD", "<none>", "the PDU is too short: bytes 3 to 5 are needed"},
        {"Zero", "41 42 00", "AB", ""},
        {"Zero", "41 42", "AB", ""},   // the PDU's end ends the text too
        {"Zero", "41", "<none>", "1 bytes are shorter than the MIN-LENGTH of 2"},
        {"HexFf", "41 FF", "A", ""},
        {"HexFf", "", "<none>", "0 bytes are shorter than the MIN-LENGTH of 1"},
        {"ToEnd", "41 42 43", "ABC", ""},
        {"ToEnd", "41", "<none>", "1 bytes are shorter than the MIN-LENGTH of 2"},
    };
    for (const ValueRow& row : rows) check(*this, row);
    // The length key's value is a bit length; one the PDU cannot hold is refused before anything is read.
    const ValueRow keyed[] = {
        {"ByKey", "10 AB CD", "AB CD", ""},
        {"ByKey", "10 AB", "<none>", "the bit length 16 is more than the 1 bytes left can hold"},
        {"ByKey", "FF AB", "<none>", "the bit length 255 is more than"},
        {"NumberByName", "0C 0A BC", "2748", ""},   // 12 bits
        {"NumberByName", "0C 0A", "<none>", "the bit length 12 is more than the 1 bytes left can hold"},
    };
    // Index 1 because the length key is entry 0 and the value comes after it.
    for (const ValueRow& row : keyed) check(*this, row, 1);
    // The key is also an ordinary parameter, shown with its own value in bits.
    EXPECT_EQ(decode("ByKey", "10 AB CD")[0], (Seen{"Len", "16", ""}));
}

// Each type gets a response with the value under test followed by a one-byte parameter After. The
// trailing 07 in every PDU must land in After, which shows that the value used up exactly its own
// bytes, terminator included.
TEST_F(Values, DataTypesAndEncodings) {
    const std::string utf16 = "A_UNICODE2STRING";
    // Text whose length comes from a zero terminator, to check that each encoding is also searched
    // for its end correctly.
    auto zero = [](const char* type, const char* enc) {
        return coded(type, -1, std::string("TERMINATION=\"ZERO\" BASE-TYPE-ENCODING=\"") + enc + "\"", "<MAX-LENGTH>8</MAX-LENGTH>",
                     "MIN-MAX-LENGTH-TYPE");
    };
    // A type of a fixed number of bits with the given encoding; the 16-bit texts therefore hold
    // two bytes whatever the number of characters.
    auto fixed = [](const char* type, const char* enc, int bits) {
        return coded(type, bits, std::string("BASE-TYPE-ENCODING=\"") + enc + "\"");
    };
    struct Type {
        const char* name;
        std::string codedType;
        // The physical type. The coded string types all become A_UNICODE2STRING here, and the
        // results are compared as UTF-8.
        const char* phys;
    };
    const Type types[] = {
        {"S12", fixed("A_INT32", "2C", 12), "A_INT32"},
        {"Sm", fixed("A_INT32", "SM", 8), "A_INT32"},
        {"OnesC", fixed("A_INT32", "1C", 8), "A_INT32"},
        {"BcdP", fixed("A_UINT32", "BCD-P", 16), "A_UINT32"},
        {"BcdUp", fixed("A_UINT32", "BCD-UP", 16), "A_UINT32"},
        {"F64", coded("A_FLOAT64", 64), "A_FLOAT64"},
        {"U33", coded("A_UINT32", 33), "A_UINT32"},
        {"FloatBcd", fixed("A_FLOAT32", "BCD-P", 32), "A_FLOAT32"},
        {"Condensed", coded("A_UINT32", 8, "IS-CONDENSED=\"true\"", "<BIT-MASK>A5</BIT-MASK>"), "A_UINT32"},
        {"Latin1", fixed("A_ASCIISTRING", "ISO-8859-1", 16), "A_UNICODE2STRING"},
        {"Latin2", fixed("A_ASCIISTRING", "ISO-8859-2", 16), "A_UNICODE2STRING"},
        {"Cp1252", fixed("A_ASCIISTRING", "WINDOWS-1252", 16), "A_UNICODE2STRING"},
        {"Utf8", fixed("A_UTF8STRING", "UTF-8", 16), "A_UNICODE2STRING"},
        {"Ucs2", fixed("A_UNICODE2STRING", "UCS-2", 16), "A_UNICODE2STRING"},
        {"Latin1Z", zero("A_ASCIISTRING", "ISO-8859-1"), "A_UNICODE2STRING"},
        {"Latin2Z", zero("A_ASCIISTRING", "ISO-8859-2"), "A_UNICODE2STRING"},
        {"Cp1252Z", zero("A_ASCIISTRING", "WINDOWS-1252"), "A_UNICODE2STRING"},
        {"Utf8Z", zero("A_UTF8STRING", "UTF-8"), "A_UNICODE2STRING"},
        {"Ucs2Z", zero("A_UNICODE2STRING", "UCS-2"), "A_UNICODE2STRING"},
        {"AsciiAsUtf8", fixed("A_ASCIISTRING", "UTF-8", 16), "A_UNICODE2STRING"},
    };
    std::string dictionary, responses;
    for (const Type& t : types) {
        dictionary += dop(t.name, t.codedType, "", t.phys);
        responses += response(t.name, value("V", t.name) + value("After", "U8"));
    }
    // All responses use U8 for After, so it is added once here rather than per type.
    loadDops(dictionary + dop("U8", coded("A_UINT32", 8)), responses);
    // Some rows by hand: the low 12 bits of 0F FE are FFE, -2 in two's complement; 85 is a sign
    // bit and 5; FE is the inverse of 1. An invalid BCD digit falls back to the plain binary
    // number, 1A34 being 6708. The mask A5 selects bits 0, 2, 5 and 7; in 81 the first and last
    // are set, which pack to 1001, or 9. Ucs2Z ends only at a whole zero character, so the 00 that
    // begins 00 E9 does not stop it.
    const ValueRow rows[] = {
        {"S12", "0F FE 07", "-2", ""},
        {"Sm", "85 07", "-5", ""},
        {"OnesC", "FE 07", "-1", ""},
        {"BcdP", "12 34 07", "1234", ""},
        {"BcdP", "1A 34 07", "6708", "the BCD digit A is above 9"},   // the raw bits stay
        {"BcdUp", "01 02 07", "12", ""},
        {"BcdUp", "01 0A 07", "266", "the BCD digit A is above 9"},
        {"F64", "3F F8 00 00 00 00 00 00 07", "1.5", ""},
        {"U33", "00 00 00 00 00 07", "<none>", "an integer of more than 32 bits"},
        {"FloatBcd", "00 00 00 01 07", "1", "not supported offline: "},   // the coded bits stay
        {"Condensed", "FF 07", "15", ""},   // bits 0, 2, 5 and 7 packed
        {"Condensed", "81 07", "9", ""},
        {"Latin1", "41 E9 07", "A\xC3\xA9", ""},
        {"Latin2", "41 B1 07", "A\xC4\x85", ""},
        {"Cp1252", "41 80 07", "A\xE2\x82\xAC", ""},
        {"Utf8", "C3 A9 07", "\xC3\xA9", ""},
        {"Ucs2", "00 E9 07", "\xC3\xA9", ""},
        {"Latin1Z", "E9 00 07", "\xC3\xA9", ""},
        {"Latin2Z", "B1 00 07", "\xC4\x85", ""},
        {"Cp1252Z", "80 00 07", "\xE2\x82\xAC", ""},
        {"Utf8Z", "C3 A9 00 07", "\xC3\xA9", ""},
        {"Ucs2Z", "00 E9 00 00 07", "\xC3\xA9", ""},
        {"AsciiAsUtf8", "41 42 07", "41 42", "not supported offline: "},
    };
    for (const ValueRow& row : rows) {
        check(*this, row);
        // A value of known length, decoded or not, leaves the next parameter in place.
        const std::vector<Seen> seen = decode(row.response, row.pdu);
        // Skips rows without a value, here U33 alone. Rows that carry an error but kept their raw
        // value are still checked, so a failed conversion must not shift what follows.
        if (std::string(row.value) != "<none>") EXPECT_EQ(seen[1], (Seen{"After", "7", ""})) << row.response;
    }
}

// Each method is tried inside a scale, on its limits and outside them. Outside, the coded value is
// kept with an error, unless the method has a default value, which then replaces it without an
// error. Names ending in D are the variants with the default.
TEST_F(Values, CompuMethodsAtTheirScalesLimitsAndDefaults) {
    // Three points, (0, 0), (10, 100) and (20, 110), with a straight line between neighbours. The
    // input 5 gives 50, and 15 lies halfway along the second line and gives 105.
    const std::string points = scale(limit("LOWER-LIMIT", "0"), "", "<COMPU-CONST><V>0</V></COMPU-CONST>") +
                               scale(limit("LOWER-LIMIT", "10"), "", "<COMPU-CONST><V>100</V></COMPU-CONST>") +
                               scale(limit("LOWER-LIMIT", "20"), "", "<COMPU-CONST><V>110</V></COMPU-CONST>");
    // An open first point excludes 0 itself but still anchors the line, so 1 gives 10.
    const std::string openPoints = scale(limit("LOWER-LIMIT", "0", "OPEN"), "", "<COMPU-CONST><V>0</V></COMPU-CONST>") +
                                   scale(limit("LOWER-LIMIT", "10"), "", "<COMPU-CONST><V>100</V></COMPU-CONST>");
    const std::string fallback = "<COMPU-DEFAULT-VALUE><V>-1</V></COMPU-DEFAULT-VALUE>";
    // (1 + x^2) / 2 on [0, 10)
    const std::string ratScale = scale(limit("LOWER-LIMIT", "0"), limit("UPPER-LIMIT", "10", "OPEN"),
                                       rational("<V>1</V><V>0</V><V>1</V>", "<V>2</V>"));
    // x / 2 on [0, 10), x^2 on (20, infinite)
    const std::string scaleRat = scale(limit("LOWER-LIMIT", "0"), limit("UPPER-LIMIT", "10", "OPEN"), rational("<V>0</V><V>1</V>", "<V>2</V>")) +
                                 scale(limit("LOWER-LIMIT", "20", "OPEN"), "<UPPER-LIMIT INTERVAL-TYPE=\"INFINITE\"/>",
                                       rational("<V>0</V><V>0</V><V>1</V>", "<V>1</V>"));
    const std::string u8 = coded("A_UINT32", 8);
    loadDops(dop("Tab", u8, compu("TAB-INTP", points), "A_FLOAT64") +
             dop("TabD", u8, compu("TAB-INTP", points, fallback), "A_FLOAT64") +
             dop("TabOpen", u8, compu("TAB-INTP", openPoints), "A_FLOAT64") +
             dop("Rat", u8, compu("RAT-FUNC", ratScale), "A_FLOAT64") +
             dop("RatD", u8, compu("RAT-FUNC", ratScale, fallback), "A_FLOAT64") +
             dop("SRat", u8, compu("SCALE-RAT-FUNC", scaleRat), "A_FLOAT64") +
             dop("SRatD", u8, compu("SCALE-RAT-FUNC", scaleRat, fallback), "A_FLOAT64"),
         response("Tab", value("V", "Tab")) + response("TabD", value("V", "TabD")) + response("TabOpen", value("V", "TabOpen")) +
             response("Rat", value("V", "Rat")) + response("RatD", value("V", "RatD")) + response("SRat", value("V", "SRat")) +
             response("SRatD", value("V", "SRatD")));
    const ValueRow rows[] = {
        {"Tab", "05", "50", ""},
        {"Tab", "0F", "105", ""},
        {"Tab", "00", "0", ""},   // on the first point (closed)
        {"Tab", "14", "110", ""},   // on the last
        {"Tab", "19", "25", "no COMPU-SCALE covers the internal value 25"},   // outside: the coded value stays
        {"TabD", "19", "-1", ""},
        {"TabOpen", "00", "0", "no COMPU-SCALE covers"},
        {"TabOpen", "01", "10", ""},
        {"Rat", "03", "5", ""},
        {"Rat", "00", "0.5", ""},   // closed lower limit
        {"Rat", "0A", "10", "no COMPU-SCALE covers the internal value 10"},   // open upper limit
        {"RatD", "0A", "-1", ""},
        {"SRat", "04", "2", ""},
        {"SRat", "0A", "10", "no COMPU-SCALE covers"},   // open upper limit of the first scale
        {"SRat", "14", "20", "no COMPU-SCALE covers"},   // open lower limit of the second
        {"SRat", "15", "441", ""},   // below an infinite upper limit
        {"SRatD", "0F", "-1", ""},
    };
    for (const ValueRow& row : rows) check(*this, row);
    // A failed conversion keeps the coded value as a plain value of its integer type.
    JqvPtr<TekrunResponse> out = run("Tab", u"19");
    JqvPtr<TekrunValue> kept = out->getParameter(0)->getValue();
    // The checks below go through this pointer, so the test stops here if there is no value.
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isConverted());
    EXPECT_EQ(kept->getDataType(), eJQV_A_UINT32);
    EXPECT_EQ(kept->getInt32(), 25);
    EXPECT_EQ(out->getParameter(0)->getRangeInfo(), eJQV_RANGE_NOT_VALID);
}

// Three parameters in one PDU: a constant, a value with a constraint and a value without one. Each
// row lists the range information expected of all three, so an effect of one parameter on another
// would show.
TEST_F(Values, RangeInfoFollowsTheInternalConstraint) {
    // The overall range is 0 to 100 with two exceptions inside it. The second has a lower limit
    // only and covers just the value 7: 50 lies above it and is still valid.
    const std::string constr =
        "<INTERNAL-CONSTR><LOWER-LIMIT>0</LOWER-LIMIT><UPPER-LIMIT>100</UPPER-LIMIT><SCALE-CONSTRS>"
        "<SCALE-CONSTR VALIDITY=\"NOT-AVAILABLE\"><LOWER-LIMIT>90</LOWER-LIMIT><UPPER-LIMIT>100</UPPER-LIMIT></SCALE-CONSTR>"
        "<SCALE-CONSTR VALIDITY=\"NOT-DEFINED\"><LOWER-LIMIT>7</LOWER-LIMIT></SCALE-CONSTR>"
        "</SCALE-CONSTRS></INTERNAL-CONSTR>";
    loadDops(dop("Con", coded("A_UINT32", 8), "<CATEGORY>IDENTICAL</CATEGORY>", "A_UINT32", constr) + dop("Free", coded("A_UINT32", 8)),
         response("Con", "<PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>SID</SHORT-NAME><CODED-VALUE>1</CODED-VALUE>" +
                             coded("A_UINT32", 8) + "</PARAM>" + value("V", "Con") + value("Free", "Free")));
    // The middle bytes are 50, 95, 7 and 150: valid, inside 90 to 100, the single excepted value,
    // and beyond the upper limit. In the last row the PDU ends before Free, and a value that could
    // not be read counts as not valid rather than as unconstrained.
    const struct {
        const char16_t* pdu;
        JqvRangeInfo sid, con, free;
    } rows[] = {
        {u"01 32 00", eJQV_RANGE_VALID, eJQV_RANGE_VALID, eJQV_RANGE_NO_CONSTRAINT},
        {u"01 5F 00", eJQV_RANGE_VALID, eJQV_RANGE_NOT_AVAILABLE, eJQV_RANGE_NO_CONSTRAINT},
        {u"01 07 00", eJQV_RANGE_VALID, eJQV_RANGE_NOT_DEFINED, eJQV_RANGE_NO_CONSTRAINT},
        {u"01 96 00", eJQV_RANGE_VALID, eJQV_RANGE_OUT_OF_RANGE, eJQV_RANGE_NO_CONSTRAINT},
        {u"02 32", eJQV_RANGE_NOT_VALID, eJQV_RANGE_VALID, eJQV_RANGE_NOT_VALID},   // a wrong constant, a lost value
    };
    for (const auto& row : rows) {
        JqvPtr<TekrunResponse> out = run("Con", row.pdu);
        // The three indexed reads below depend on this count. A parameter that could not be
        // decoded still takes its place in the response.
        ASSERT_EQ(out->getParameterCount(), 3u);
        EXPECT_EQ(out->getParameter(0)->getRangeInfo(), row.sid) << u8(row.pdu);
        EXPECT_EQ(out->getParameter(1)->getRangeInfo(), row.con) << u8(row.pdu);
        EXPECT_EQ(out->getParameter(2)->getRangeInfo(), row.free) << u8(row.pdu);
    }
    // The short names leave out the prefix of the enumerators.
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_RANGE_OUT_OF_RANGE)), u"OUT_OF_RANGE");
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_RANGE_NO_CONSTRAINT)), u"NO_CONSTRAINT");
}

// A data object may name a program as its conversion. The test supplies a real script that would
// leave a marker file, and expects the decode to report the method as unsupported and the marker
// to be absent.
TEST_F(Values, CompuCodeIsNeverRun) {
    const std::filesystem::path marker = scratch / "ran";
    const std::filesystem::path script = scratch / "convert.sh";
    // The temporary stream is destroyed at the end of this statement, so the script is written and
    // closed before its permissions change.
    std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    // Made executable so that a missing marker cannot be put down to a script that was unable to
    // start.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string progCode = "<PROG-CODE><CODE-FILE>" + script.string() + "</CODE-FILE><SYNTAX>SH</SYNTAX>"
                                 "<ENTRYPOINT>convert</ENTRYPOINT></PROG-CODE>";
    loadDops(dop("Code", coded("A_UINT32", 8), "<CATEGORY>COMPUCODE</CATEGORY><COMPU-INTERNAL-TO-PHYS>" + progCode + "</COMPU-INTERNAL-TO-PHYS>"),
         response("Code", value("V", "Code")));
    // 2A is 42: the coded value is kept, as with the other conversions that fail.
    check(*this, {"Code", "2A", "42", "not supported offline: COMPUCODE"});
    EXPECT_FALSE(std::filesystem::exists(marker));
}
