// The decode of parameter kinds and complex data objects: tables, structures, fields,
// multiplexers, environment data, DTCs; every response of a real ECU; the runtime objects' life.
#include <gtest/gtest.h>

#include "platform/orvadb/layers.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/quenlor/QuenlorDiagTroubleCode.h"
#include "tests/platform/orvadb_interpret/decode_fixture.h"
#include "tests/platform/orvadb_interpret/odx_snippets.h"

using namespace decodetest;

namespace {

// Writes one STRUCTURE whose ID is "ST." plus the name while its SHORT-NAME stays bare, so links
// by ID need the prefix and references by short name must leave it out. The prefix also lets a
// structure and a MUX both be named Loop without their IDs colliding. A negative byteSize leaves
// out BYTE-SIZE; 0 would still be written.
std::string structure(const std::string& id, const std::string& params, int byteSize = -1) {
    return "<STRUCTURE ID=\"ST." + id + "\"><SHORT-NAME>" + id + "</SHORT-NAME>" +
           (byteSize >= 0 ? "<BYTE-SIZE>" + std::to_string(byteSize) + "</BYTE-SIZE>" : "") + "<PARAMS>" + params +
           "</PARAMS></STRUCTURE>";
}

// Writes a field element of the given kind, which serves as both opening and closing tag. The item
// is the bare name of a structure, prefixed here to form its ID, whereas the field's own ID has no
// prefix, so parameters refer to it as "SF1" or "DLF". The rest holds the elements that differ
// between the kinds, such as a fixed count or an end marker.
std::string field(const char* kind, const std::string& id, const std::string& item, const std::string& rest) {
    return std::string("<") + kind + " ID=\"" + id + "\"><SHORT-NAME>" + id + "</SHORT-NAME><BASIC-STRUCTURE-REF ID-REF=\"ST." +
           item + "\"/>" + rest + "</" + kind + ">";
}

// Writes one CASE for the switch keys from lo to hi, both included: caseOf("Pair", "Item2", 3, 3)
// holds just the key 3. The structure is given by its bare name.
std::string caseOf(const std::string& name, const std::string& st, int lo, int hi) {
    return "<CASE><SHORT-NAME>" + name + "</SHORT-NAME><STRUCTURE-REF ID-REF=\"ST." + st + "\"/><LOWER-LIMIT>" +
           std::to_string(lo) + "</LOWER-LIMIT><UPPER-LIMIT>" + std::to_string(hi) + "</UPPER-LIMIT></CASE>";
}

// The switch key is the U8 at byte 0 and the content of the chosen case starts at byte 1, so in
// the PDU 01 05 07 the key is 1 and the case reads 05. An empty defaultCase writes no
// DEFAULT-CASE, and a key outside the cases is then an error.
std::string mux(const std::string& id, const std::string& defaultCase, const std::string& cases) {
    return "<MUX ID=\"" + id + "\"><SHORT-NAME>" + id + "</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><SWITCH-KEY>"
           "<BYTE-POSITION>0</BYTE-POSITION><DATA-OBJECT-PROP-REF ID-REF=\"DOP.U8\"/></SWITCH-KEY>" + defaultCase +
           "<CASES>" + cases + "</CASES></MUX>";
}

// The last argument is the element that says when the block applies: ALL-VALUE for any trouble
// code, or DTC-VALUES with the codes listed.
std::string envData(const std::string& id, const std::string& params, const std::string& which) {
    return "<ENV-DATA ID=\"ED." + id + "\"><SHORT-NAME>" + id + "</SHORT-NAME><PARAMS>" + params + "</PARAMS>" + which + "</ENV-DATA>";
}

// Built once when the program starts and read by dictionary() only while a test runs, so it is
// ready before its use there.
const std::string kU8 = coded("A_UINT32", 8);

// Returns the data objects that responses() refers to by ID or short name; the two have to change
// together. Several entries are broken on purpose, such as a reference to a data object that does
// not exist and a loop, because the tests check how the decode reports them.
std::string dictionary() {
    // The compu method doubles the coded value: the numerator is 0 + 2 x raw and the denominator
    // 1. The codes 4660 and 200 are therefore matched by the PDU bytes 09 1A (2330) and 00 64
    // (100). Only DTC A has a display code and a text, so both ways of showing a DTC are covered.
    const std::string dtcDop =
        "<DTC-DOPS><DTC-DOP ID=\"DOP.DTC\"><SHORT-NAME>DTC</SHORT-NAME>" + coded("A_UINT32", 16) +
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/><COMPU-METHOD>" +
        compu("LINEAR", scale("", "", rational("<V>0</V><V>2</V>", "<V>1</V>"))) +
        "</COMPU-METHOD><DTCS><DTC ID=\"DTC.A\"><SHORT-NAME>A</SHORT-NAME><TROUBLE-CODE>4660</TROUBLE-CODE>"
        "<DISPLAY-TROUBLE-CODE>P1234</DISPLAY-TROUBLE-CODE><TEXT>A fault</TEXT></DTC>"
        "<DTC ID=\"DTC.B\"><SHORT-NAME>B</SHORT-NAME><TROUBLE-CODE>200</TROUBLE-CODE></DTC></DTCS></DTC-DOP></DTC-DOPS>";
    // The blocks are chosen by the parameter with the short name Dtc, so a response using EDD
    // needs one of that name. DTC-VALUES hold codes after the compu method, 4660 and not 2330.
    const std::string env =
        "<ENV-DATA-DESCS><ENV-DATA-DESC ID=\"EDD\"><SHORT-NAME>EDD</SHORT-NAME><PARAM-SNREF SHORT-NAME=\"Dtc\"/><ENV-DATAS>" +
        envData("Always", value("x", "U8"), "<ALL-VALUE/>") +
        envData("ForA", value("y", "U8"), "<DTC-VALUES><DTC-VALUE>4660</DTC-VALUE></DTC-VALUES>") +
        envData("ForB", value("z", "U8"), "<DTC-VALUES><DTC-VALUE>200</DTC-VALUE></DTC-VALUES>") +
        "</ENV-DATAS></ENV-DATA-DESC></ENV-DATA-DESCS>";
    const std::string dops = "<DATA-OBJECT-PROPS>" + dop("U8", kU8) + dop("U16", coded("A_UINT32", 16)) + "</DATA-OBJECT-PROPS>";
    // A reaches B by ID but B reaches C by short name, which tells linked references from those
    // needing layers. Item2 declares 2 bytes yet has one U8 parameter, so its second byte is
    // padding that must still be skipped. Loop's parameter points at the ID "Loop", which is the
    // multiplexer and not the structure ST.Loop; that multiplexer's case leads back to ST.Loop and
    // closes the cycle.
    const std::string structures =
        "<STRUCTURES>" + structure("A", value("a1", "U8") + "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>b</SHORT-NAME><DOP-REF ID-REF=\"ST.B\"/></PARAM>") +
        structure("B", value("b1", "U8") + "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>c</SHORT-NAME><DOP-SNREF SHORT-NAME=\"C\"/></PARAM>") +
        structure("C", value("c1", "U8")) + structure("Item", value("x", "U8")) + structure("Item2", value("x", "U8"), 2) +
        structure("Sized", "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>Lost</SHORT-NAME><DOP-SNREF SHORT-NAME=\"Nothing\"/></PARAM>", 3) +
        structure("Loop", "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>inner</SHORT-NAME><DOP-REF ID-REF=\"Loop\"/></PARAM>") + "</STRUCTURES>";
    // Each kind learns its item count differently. The static fields fix it at 0, 1 or 3 items of
    // 2 bytes; DLF reads it from byte 0 and starts its items at offset 1; DEF goes on until a byte
    // of 255; EPF runs to the end of the PDU, and EPF2 does so within a minimum of 1 and a maximum
    // of 2 items.
    const std::string fields =
        "<STATIC-FIELDS>" + field("STATIC-FIELD", "SF0", "Item2", "<FIXED-NUMBER-OF-ITEMS>0</FIXED-NUMBER-OF-ITEMS><ITEM-BYTE-SIZE>2</ITEM-BYTE-SIZE>") +
        field("STATIC-FIELD", "SF1", "Item2", "<FIXED-NUMBER-OF-ITEMS>1</FIXED-NUMBER-OF-ITEMS><ITEM-BYTE-SIZE>2</ITEM-BYTE-SIZE>") +
        field("STATIC-FIELD", "SF3", "Item2", "<FIXED-NUMBER-OF-ITEMS>3</FIXED-NUMBER-OF-ITEMS><ITEM-BYTE-SIZE>2</ITEM-BYTE-SIZE>") +
        "</STATIC-FIELDS><DYNAMIC-LENGTH-FIELDS>" +
        field("DYNAMIC-LENGTH-FIELD", "DLF", "Item", "<OFFSET>1</OFFSET><DETERMINE-NUMBER-OF-ITEMS><BYTE-POSITION>0</BYTE-POSITION>"
                                                     "<DATA-OBJECT-PROP-REF ID-REF=\"DOP.U8\"/></DETERMINE-NUMBER-OF-ITEMS>") +
        "</DYNAMIC-LENGTH-FIELDS><DYNAMIC-ENDMARKER-FIELDS>" +
        field("DYNAMIC-ENDMARKER-FIELD", "DEF", "Item", "<DYN-END-DOP-REF ID-REF=\"DOP.U8\"><TERMINATION-VALUE>255</TERMINATION-VALUE></DYN-END-DOP-REF>") +
        "</DYNAMIC-ENDMARKER-FIELDS><END-OF-PDU-FIELDS>" + field("END-OF-PDU-FIELD", "EPF", "Item", "") +
        field("END-OF-PDU-FIELD", "EPF2", "Item", "<MAX-NUMBER-OF-ITEMS>2</MAX-NUMBER-OF-ITEMS><MIN-NUMBER-OF-ITEMS>1</MIN-NUMBER-OF-ITEMS>") +
        "</END-OF-PDU-FIELDS>";
    // MUX has a default case and MUX2 has none, so the same key 9 decodes in one and fails in the
    // other. The case of Loop spans 0 to 255, so whatever U8 key is read leads one level deeper.
    const std::string muxs = "<MUXS>" +
        mux("MUX", "<DEFAULT-CASE><SHORT-NAME>Other</SHORT-NAME><STRUCTURE-REF ID-REF=\"ST.Item\"/></DEFAULT-CASE>",
            caseOf("Low", "Item", 1, 2) + caseOf("Pair", "Item2", 3, 3)) +
        mux("MUX2", "", caseOf("Low", "Item", 1, 2)) + mux("Loop", "", caseOf("Again", "Loop", 0, 255)) + "</MUXS>";
    // The two rows differ in what they describe: key 1 selects a structure, whose parameters
    // become children, and key 2 a plain U16, whose value sits on the parameter itself.
    const std::string tables =
        "<TABLES><TABLE ID=\"TAB\"><SHORT-NAME>TAB</SHORT-NAME><KEY-DOP-REF ID-REF=\"DOP.U8\"/>"
        "<TABLE-ROW ID=\"TAB.R1\"><SHORT-NAME>R1</SHORT-NAME><KEY>1</KEY><STRUCTURE-REF ID-REF=\"ST.Item\"/></TABLE-ROW>"
        "<TABLE-ROW ID=\"TAB.R2\"><SHORT-NAME>R2</SHORT-NAME><KEY>2</KEY><DATA-OBJECT-PROP-REF ID-REF=\"DOP.U16\"/></TABLE-ROW>"
        "</TABLE></TABLES>";
    return dtcDop + env + dops + structures + fields + muxs + tables;
}

// Takes the full ID of the target, unlike structure references in the helpers above: "ST.A" for a
// structure, "MUX" for a multiplexer, "DOP.DTC" for the DTC data object.
std::string valueOf(const std::string& name, const std::string& target) {
    return "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>" + name + "</SHORT-NAME><DOP-REF ID-REF=\"" + target + "\"/></PARAM>";
}

// Most responses end in the parameter After, which has no byte position and so starts where the
// one before it ended. Its value shows how many bytes that parameter took, and its error shows
// when this could not be known.
std::string responses() {
    const std::string after = value("After", "U8");
    std::string out = response("Deep", valueOf("Top", "ST.A")) + response("Sized", valueOf("S", "ST.Sized") + after) +
                      response("Mux", valueOf("M", "MUX") + after) + response("Mux2", valueOf("M", "MUX2") + after) +
                      response("Loop", valueOf("L", "Loop")) +
                      response("Env", valueOf("Dtc", "DOP.DTC") + valueOf("Env", "EDD")) +
                      response("ByRow", "<PARAM ID=\"PK.Row\" xsi:type=\"TABLE-KEY\"><SHORT-NAME>Key</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>"
                                        "<TABLE-ROW-REF ID-REF=\"TAB.R2\"/></PARAM>"
                                        "<PARAM xsi:type=\"TABLE-STRUCT\"><SHORT-NAME>Data</SHORT-NAME><TABLE-KEY-SNREF SHORT-NAME=\"Key\"/></PARAM>") +
                      response("ByKey", "<PARAM ID=\"PK.Key\" xsi:type=\"TABLE-KEY\"><SHORT-NAME>Key</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>"
                                        "<TABLE-SNREF SHORT-NAME=\"TAB\"/></PARAM>"
                                        "<PARAM xsi:type=\"TABLE-STRUCT\"><SHORT-NAME>Data</SHORT-NAME><TABLE-KEY-REF ID-REF=\"PK.Key\"/></PARAM>" + after) +
                      response("BadRow", "<PARAM xsi:type=\"TABLE-KEY\"><SHORT-NAME>Key</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION>"
                                         "<TABLE-ROW-REF ID-REF=\"DOP.U8\"/></PARAM>") +
                      response("Dyn", "<PARAM xsi:type=\"DYNAMIC\"><SHORT-NAME>D</SHORT-NAME></PARAM>" + value("N", "U8", 1) + value("M", "U8"));
    // A name starting with E marks a field that runs to the end of the PDU, so After is left out
    // there. DEF starts with D and keeps it, because its end marker tells where it stops. A new
    // field name has to respect this test of the first letter.
    for (const char* f : {"SF0", "SF1", "SF3", "DLF", "DEF", "EPF", "EPF2"}) out += response(f, valueOf("F", f) + (f[0] == 'E' ? "" : after));
    return out;
}

// One case of a table-driven test. The expected records stand depth first, a parent before its
// children, with names joined by dots.
struct Row {
    const char* response;
    const char* pdu;
    // The error in each record is only the start of the text wanted, and "" demands that there is
    // no error.
    std::vector<Seen> expected;
};

using Kinds = SnippetDb;

void expectRows(Kinds& k, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const std::vector<Seen> seen = k.decode(row.response, row.pdu);
        // The sizes must match before the loop indexes both lists. A failed ASSERT returns from
        // this helper alone: the remaining rows are skipped, but the calling test goes on with its
        // next statement.
        ASSERT_EQ(seen.size(), row.expected.size()) << row.response << " " << row.pdu << ": " << ::testing::PrintToString(seen);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].name, row.expected[i].name) << row.response << " " << row.pdu;
            EXPECT_EQ(seen[i].value, row.expected[i].value) << row.response << " " << row.pdu << " " << seen[i];
            // rfind with position 0 can match only at the start, so this checks a prefix without
            // searching the whole text.
            EXPECT_EQ(seen[i].error.rfind(row.expected[i].error, 0), 0u) << row.response << " " << row.pdu << " " << seen[i];
            // An empty expected error is a prefix of every text, so the check above would let an
            // unexpected error pass; this one catches it.
            EXPECT_EQ(seen[i].error.empty(), row.expected[i].error.empty()) << row.response << " " << row.pdu << " " << seen[i];
        }
    }
}

}  // namespace

TEST_F(Kinds, StructuresTablesAndParameterKinds) {
    load(dictionary(), responses());
    // A failure spreads only as far as positions depend on it. In ByKey with key 3 no row gives
    // Data a length, so After has no position. In Dyn, N is read at its own byte position 1
    // although D before it failed, while M, which has none, stays unplaced. BadRow names a data
    // object where a table row is needed.
    expectRows(*this, {
        {"Deep", "01 02 03", {{"Top", "<none>", ""}, {"Top.a1", "1", ""}, {"Top.b", "<none>", ""}, {"Top.b.b1", "2", ""},
                              {"Top.b.c", "<none>", ""}, {"Top.b.c.c1", "3", ""}}},
        // A structure of known size places what follows it even when its content failed.
        {"Sized", "00 00 00 07", {{"S", "<none>", ""}, {"S.Lost", "<none>", "its data object Nothing is not found"}, {"After", "7", ""}}},
        // The row is fixed by the reference, whatever key the PDU holds.
        {"ByRow", "07 12 34", {{"Key", "7", ""}, {"Data", "4660", ""}}},
        {"ByKey", "01 05 07", {{"Key", "1", ""}, {"Data", "<none>", ""}, {"Data.x", "5", ""}, {"After", "7", ""}}},
        {"ByKey", "02 12 34 07", {{"Key", "2", ""}, {"Data", "4660", ""}, {"After", "7", ""}}},
        {"ByKey", "03 05 07", {{"Key", "3", "no TABLE-ROW of the table TAB has the key 3"}, {"Data", "<none>", "its TABLE-KEY Key found no TABLE-ROW"},
                               {"After", "<none>", "its position is unknown"}}},
        {"BadRow", "01", {{"Key", "<none>", "its TABLE-ROW DOP.U8 is not found"}}},
        {"Dyn", "00 07 08", {{"D", "<none>", "not supported offline: DYNAMIC parameters"}, {"N", "7", ""}, {"M", "<none>", "its position is unknown"}}},
    });
}

TEST_F(Kinds, FieldsAtZeroOneAndManyItems) {
    load(dictionary(), responses());
    // After shows the bytes each field took. With SF0 it reads byte 0, since no items take no
    // bytes; in DEF 05 FF 07 it reads 07, so the end marker counts as part of the field. SF3 needs
    // 3 x 2 = 6 bytes and given 3 it yields no items at all, not the one that would fit.
    expectRows(*this, {
        {"SF0", "07", {{"F", "<none>", ""}, {"After", "7", ""}}},
        {"SF1", "01 00 07", {{"F", "<none>", ""}, {"F.Item2", "<none>", ""}, {"F.Item2.x", "1", ""}, {"After", "7", ""}}},
        {"SF3", "01 00 02 00 03 00 07", {{"F", "<none>", ""}, {"F.Item2", "<none>", ""}, {"F.Item2.x", "1", ""}, {"F.Item2", "<none>", ""},
                                         {"F.Item2.x", "2", ""}, {"F.Item2", "<none>", ""}, {"F.Item2.x", "3", ""}, {"After", "7", ""}}},
        {"SF3", "01 00 02", {{"F", "<none>", "the PDU is too short: bytes 1 to 6 are needed, it holds 3 bytes"}, {"After", "<none>", "its position"}}},
        {"DLF", "00 07", {{"F", "<none>", ""}, {"After", "7", ""}}},
        {"DLF", "01 05 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"After", "7", ""}}},
        {"DLF", "03 05 06 08 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"F.Item", "<none>", ""},
                                   {"F.Item.x", "6", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "8", ""}, {"After", "7", ""}}},
        // A count the PDU cannot hold is refused, not allocated.
        {"DLF", "FF 05", {{"F", "<none>", "the item count 255 is more than the 1 bytes left can hold"}, {"After", "<none>", "its position"}}},
        // A count the PDU does not hold says so, under the field.
        {"DLF", "", {{"F", "<none>", "its item count: the PDU is too short"}, {"After", "<none>", "its position"}}},
        {"DEF", "FF 07", {{"F", "<none>", ""}, {"After", "7", ""}}},
        {"DEF", "05 FF 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"After", "7", ""}}},
        {"DEF", "05 06 FF 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"F.Item", "<none>", ""},
                                {"F.Item.x", "6", ""}, {"After", "7", ""}}},
        {"EPF", "", {{"F", "<none>", ""}}},
        {"EPF", "05", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}}},
        {"EPF", "05 06 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"F.Item", "<none>", ""},
                             {"F.Item.x", "6", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "7", ""}}},
        {"EPF2", "", {{"F", "<none>", "0 items are fewer than the MIN-NUMBER-OF-ITEMS of 1"}}},
        {"EPF2", "05 06 07", {{"F", "<none>", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "5", ""}, {"F.Item", "<none>", ""}, {"F.Item.x", "6", ""}}},
    });
    std::string error;
    // The maximum of 2 items stops the field after 05 06 and leaves 07 unread. The field itself
    // has no error, as the last row above shows; the leftover byte is reported on the result of
    // the whole response, and as a warning.
    JqvPtr<TekrunResponse> out = run("EPF2", u"05 06 07");
    ASSERT_TRUE(out->getResult()->getError());
    EXPECT_EQ(out->getResult()->getError()->getCode(), kTekrunErrorBytesLeft);
    EXPECT_EQ(out->getResult()->getError()->getSeverity(), eJQV_SEV_WARNING);
}

TEST_F(Kinds, MultiplexersEnvironmentDataAndDtcs) {
    // The callback supplies the objects that represent DTCs. It is set through a free function and
    // not on the fixture, so it outlasts this test unless it is put back at the end.
    setCreateDbDTCCallback(&QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
    load(dictionary(), responses());
    // A case appears as a child bearing the case's name, with the structure's parameters below it.
    // In Env, coded 100 becomes 200, which is 0000C8 when the DTC has no display code. Coded 1
    // becomes 2, which no DTC has: the number is kept beside the error, and of the environment
    // data only the block for all values is decoded.
    expectRows(*this, {
        {"Mux", "01 05 07", {{"M", "<none>", ""}, {"M.Low", "<none>", ""}, {"M.Low.x", "5", ""}, {"After", "7", ""}}},
        {"Mux", "03 05 00 07", {{"M", "<none>", ""}, {"M.Pair", "<none>", ""}, {"M.Pair.x", "5", ""}, {"After", "7", ""}}},
        {"Mux", "09 05 07", {{"M", "<none>", ""}, {"M.Other", "<none>", ""}, {"M.Other.x", "5", ""}, {"After", "7", ""}}},
        {"Mux2", "09 05 07", {{"M", "<none>", "no CASE holds the switch key 9"}, {"After", "<none>", "its position"}}},
        {"Mux", "", {{"M", "<none>", "its switch key: the PDU is too short"}, {"After", "<none>", "its position"}}},
        // The trouble code is the value after the DTC-DOP's compu method: 2 x 0x091A.
        {"Env", "09 1A 01 02", {{"Dtc", "P1234 A fault", ""}, {"Env", "<none>", ""}, {"Env.Always", "<none>", ""}, {"Env.Always.x", "1", ""},
                                {"Env.ForA", "<none>", ""}, {"Env.ForA.y", "2", ""}}},
        {"Env", "00 64 01 03", {{"Dtc", "0000C8", ""}, {"Env", "<none>", ""}, {"Env.Always", "<none>", ""}, {"Env.Always.x", "1", ""},
                                {"Env.ForB", "<none>", ""}, {"Env.ForB.z", "3", ""}}},
        {"Env", "00 01 01", {{"Dtc", "2", "no DTC of the DTC-DOP has the trouble code 2"}, {"Env", "<none>", ""}, {"Env.Always", "<none>", ""},
                             {"Env.Always.x", "1", ""}}},
    });
    setCreateDbDTCCallback(nullptr);
}

TEST_F(Kinds, AStructureReachingItselfStopsAt32Levels) {
    load(dictionary(), responses());
    // 300 zero digits make 150 zero bytes. Each round through the multiplexer reads one key byte,
    // so the PDU outlasts 32 levels and the depth limit ends the decode, not a lack of data.
    JqvPtr<TekrunResponse> out = run("Loop", std::u16string(300, u'0').c_str());
    ASSERT_TRUE(out->getResult()->getError());
    EXPECT_EQ(out->getResult()->getError()->getCode(), kTekrunErrorNestingTooDeep);
    int levels = 0;
    JqvPtr<TekrunParameter> p = out->getParameter(0);
    // Follows the last child at each level down to a parameter without children, where the error
    // is expected. The count is of steps below the first parameter, and the bound leaves one step
    // beyond the limit of 32.
    while (p && p->getChildCount()) {
        p = p->getChild(p->getChildCount() - 1);
        ++levels;
    }
    EXPECT_LE(levels, 33);
    ASSERT_TRUE(p && p->getError());
    EXPECT_EQ(u8(p->getError()->getCodeDescription()), "structures, fields and cases nested more than 32 deep");
}

TEST_F(Kinds, WithoutLayersNamesStayUnresolvedAndNamedInTheError) {
    load(dictionary(), responses());
    // ByKey names its table by short name, which is looked up in the layers; passing null for them
    // leaves the name unresolved. The error has to carry that name, and the comparison here is of
    // the whole text, not of a prefix.
    OmxPosResponsePtr byKey = base->findPosResponses(u"ByKey");
    std::vector<Seen> seen = seenOf(*decodeWith(byKey.object(), u"01 05 07", u"", nullptr));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{"Key", "<none>", "its TABLE TAB is not found"}));
    OmxPosResponsePtr deep = base->findPosResponses(u"Deep");
    seen = seenOf(*decodeWith(deep.object(), u"01 02 03", u"", nullptr));
    // The five records are Top, Top.a1, Top.b, Top.b.b1 and Top.b.c. B is still reached, being
    // referenced by ID; only C, referenced by short name, is lost, so its child c1 never appears.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4], (Seen{"Top.b.c", "<none>", "its data object C is not found"}));
}

TEST_F(Kinds, EveryDecodeReleasesAllItsRuntimeObjects) {
    load(dictionary(), responses());
    setCreateDbDTCCallback(&QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
    EXPECT_EQ(getCreateDbDTCCallback(), &QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
    // Taken after the load, so that objects made by loading are part of the baseline and only
    // those of the decodes are measured.
    const int64_t before = JqvObjectImpl::getLiveCount();
    // Most of these PDUs fail partway: an unknown trouble code with no data after it, a loop that
    // runs out of bytes, a key without a row, a field cut short, an empty PDU. Objects built
    // before the failure have to be released as well.
    for (const auto& [name, pdu] : std::vector<std::pair<const char*, const char16_t*>>{
             {"Env", u"09 1A 01 02"}, {"Env", u"00 01"}, {"Loop", u"00 00 00"}, {"ByKey", u"03"}, {"SF3", u"01"}, {"Deep", u""}}) {
        OmxPosResponsePtr r = base->findPosResponses(orvadb::fromUtf8(name));
        JqvPtr<TekrunResponse> out = decodeWith(r.object(), pdu, u"", &layers);
        // Shows that the counter does see live objects while the response is held; without this
        // the final comparison could pass with a counter that never moves. Both pointers are local
        // to the loop body and let go at the end of each round.
        EXPECT_GT(JqvObjectImpl::getLiveCount(), before);
    }
    EXPECT_EQ(JqvObjectImpl::getLiveCount(), before);
    setCreateDbDTCCallback(nullptr);
    EXPECT_EQ(getCreateDbDTCCallback(), nullptr);
}

namespace {

// One decoded parameter with what the interpretation lists of it.
std::vector<std::string> listed(const TekrunResponse& out) {
    std::vector<std::string> lines;
    // A std::function held in a named variable lets the lambda call itself. It captures by
    // reference, which holds because it is called only while this function runs.
    std::function<void(const TekrunParameter&, const std::string&)> walk = [&](const TekrunParameter& p, const std::string& prefix) {
        // The type may have no short name; the null pointer is then shown as "?" and not
        // converted.
        const char16_t* type = EnumToString::getShortString(p.getDataType());
        std::string line = prefix + u8(p.getShortName()) + " " + (type ? u8(type) : "?") + " " + valueText(p);
        if (!p.getUnitText().empty()) line += " [" + u8(p.getUnitText()) + "]";
        // The radix is added only when it is not 10, and the value stays in decimal: the byte 50
        // hex with radix 16 is listed as "80 r16".
        if (p.getDisplayRadix() != 10) line += " r" + std::to_string(p.getDisplayRadix());
        // The whole error text goes into the line, so an unexpected error on a parameter makes the
        // comparison with the expected lines fail.
        if (p.getError()) line += " !" + u8(p.getError()->getCodeDescription());
        lines.push_back(line);
        for (uint32_t i = 0; i < p.getChildCount(); ++i) walk(*p.getChild(i), prefix + u8(p.getShortName()) + ".");
    };
    for (uint32_t i = 0; i < out.getParameterCount(); ++i) walk(*out.getParameter(i), "");
    return lines;
}

}  // namespace

TEST(DecodeRealData, EveryResponseOfTheSomersaultEcuWithAndWithoutLayers) {
    const std::filesystem::path pdx = odxtest::testdataDir() / "odxtools" / "somersault.pdx";
    // The empty directory is tested too, because the path built from it would be relative and
    // could match something under the working directory.
    if (odxtest::testdataDir().empty() || !std::filesystem::exists(pdx)) GTEST_SKIP() << "no test data at " << pdx;
    ODB* db = createKelmotDb(nullptr);
    ASSERT_TRUE(db);
    // Results up to and including the one for warnings are accepted, so warnings from the import
    // do not fail the test.
    ASSERT_LE(importPDXToDatabase(db, pdx.u16string().c_str(), nullptr), kPdxImportedWithWarnings);
    {
        // The pointers into the database live in this inner block, so they are gone before the
        // database is released below it.
        OmxDiagLayerContainerPtr dlc;
        for (uint32_t i = 0; i < db->getRoot()->getDiagLayerContainersCount() && !dlc; ++i)
            if (OmxDiagLayerContainerPtr c = db->getRoot()->getDiagLayerContainers(i); c->getShortName() == u"somersault") dlc = c;
        ASSERT_TRUE(dlc);
        OmxBaseVariantPtr base = dlc->getBaseVariants(0);
        OmxEcuVariantPtr ecu = dlc->findEcuVariants(u"somersault_assiduous");
        ASSERT_TRUE(base && ecu);
        // The ECU variant's search order: itself, its base variant, the base variant's protocol.
        std::vector<ODBObjectPtr> layers = {ODBObjectPtr(ecu.object()), ODBObjectPtr(base.object())};
        // The parents go last because the order is the search order: a short name found in the
        // variant or its base is to win over one from further up.
        for (ODBObjectPtr& parent : orvadb::getParentLayers(base.object())) layers.push_back(parent);
        // Looks in the ECU variant before the base variant, and in each through positive, negative
        // and global negative responses, returning the first hit. A null result means no such
        // name, which the loop below turns into a failure naming the response.
        auto find = [&](const char16_t* name) -> ODBObjectPtr {
            for (OmxDiagLayer* l : {reinterpret_cast<OmxDiagLayer*>(ecu.get()), reinterpret_cast<OmxDiagLayer*>(base.get())}) {
                if (ODBObjectPtr r = l->findPosResponses(name)) return r;
                if (ODBObjectPtr r = l->findNegResponses(name)) return r;
                if (ODBObjectPtr r = l->findGlobalNegResponses(name)) return r;
            }
            return ODBObjectPtr();
        };
        // The two status_report rows take different table rows: key 3 selects a structure that
        // decodes FA 03 05 as a nested response, key 0 a plain value, 11 hex or 17. The degree
        // sign is written as its UTF-8 bytes, with the literal split before the C, because a hex
        // escape would otherwise take the C as another digit.
        const struct {
            const char16_t* response;
            const char16_t* pdu;
            const char16_t* request;
            std::vector<std::string> expected;
        } rows[] = {
            {u"session", u"50 01", u"10", {"sid A_UINT32 80 r16", "can_do_backward_flips A_UNICODE2STRING true"}},
            {u"tester_present", u"7E 00", u"3E", {"sid A_UINT32 126 r16", "status A_UINT32 0"}},
            {u"grudging_forward", u"FA 03 05", u"BA 12 03", {"sid A_UINT32 250 r16", "num_flips_done A_BYTEFIELD 03", "sault_time A_UINT32 5 [s]"}},
            {u"happy_forward", u"FA BA 02", u"BA 12 03", {"sid A_UINT32 250 r16", "num_flips_done A_BYTEFIELD BA", "yeha_level A_UINT32 2"}},
            {u"grudging_backward", u"FB 04 01", u"BB 04", {"sid A_UINT32 251 r16", "num_flips_done A_UINT32 4", "grumpiness_level A_UINT32 1"}},
            {u"status_report", u"62 01 02 03 FA 03 05", u"22 00 03",
             {"sid A_UINT32 98 r16", "dizzyness_level A_UINT32 1", "happiness_level A_UINT32 2", "last_pos_response_key A_UINT32 3",
              "last_pos_response STRUCTURE <none>", "last_pos_response.sid A_UINT32 250 r16", "last_pos_response.num_flips_done A_BYTEFIELD 03",
              "last_pos_response.sault_time A_UINT32 5 [s]"}},
            {u"status_report", u"62 01 02 00 11", u"22",
             {"sid A_UINT32 98 r16", "dizzyness_level A_UINT32 1", "happiness_level A_UINT32 2", "last_pos_response_key A_UINT32 0",
              "last_pos_response A_UINT32 17"}},
            {u"set_operation_params", u"FD", u"BD 01", {"sid A_UINT32 253 r16"}},
            {u"general_negative_response", u"7F 22 10", u"22", {"sid A_UINT32 127 r16", "rq_sid A_BYTEFIELD 22", "response_code A_UINT32 16"}},
            {u"tester_nok", u"7F 3E", u"3E", {"sid A_UINT32 127 r16", "rq_sid A_UINT32 62 r16"}},
            {u"flips_not_done", u"7F BA 01 02", u"BA",
             {"sid A_UINT32 127 r16", "rq_sid A_BYTEFIELD BA", "reason A_UINT32 1 r16", "flips_successfully_done A_UINT32 2"}},
            {u"too_hot", u"7F FE A7 28", u"", {"sid A_UINT32 127 r16", "too_hot_dummy A_UINT32 254 r16", "too_hot_id A_UINT32 167 r16",
                                               "temperature A_UINT32 40 [\xC2\xB0" "C]"}},
            {u"headstand_done", u"01 05", u"03 05", {"sid A_UINT32 1 r16", "duration A_BYTEFIELD 05"}},
            {u"fell_over", u"20 05", u"03 05", {"sid A_UINT32 32 r16", "duration A_BYTEFIELD 05"}},
        };
        for (const auto& row : rows) {
            ODBObjectPtr r = find(row.response);
            ASSERT_TRUE(r) << u8(row.response);
            JqvPtr<TekrunResponse> out = decodeWith(r.get(), row.pdu, row.request, &layers);
            EXPECT_EQ(listed(*out), row.expected) << u8(row.response);
            // The message dereferences the error, which is null when all is well; gtest evaluates
            // the streamed part only when the check fails.
            EXPECT_FALSE(out->getResult()->getError()) << u8(row.response) << ": " << u8(out->getResult()->getError()->getCodeDescription());
            // Its references are links: without layers the decode is the same.
            EXPECT_EQ(listed(*decodeWith(r.get(), row.pdu, row.request, nullptr)), row.expected) << u8(row.response);
        }
    }
    // Has to stay after the block, once the layers, the containers and the lookup lambda that use
    // the database are destroyed.
    db->release();
}
