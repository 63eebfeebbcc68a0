// The offline decode of response PDUs: values of every coded type and compu method the decoder
// knows, the parameters it cannot decode, PDUs that are too short, and a real service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/interpret.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"
#include "platform/quenlor/QuenlorDiagTroubleCode.h"
#include "platform/tekrun/TekrunComPrimitive.h"
#include "platform/tekrun/TekrunResponse.h"
#include "tests/platform/orvadb_interpret/decode_fixture.h"
#include "tests/support/interpretation_odx.h"
#include "tests/support/test_paths.h"

namespace {

using namespace decodetest;

// Imports a small database into a scratch directory for each test and decodes PDUs directly with
// decodeResponse(), without a device. The first base variant is both where the responses are
// looked up and the only layer in the decode context.
class Decode : public ::testing::Test {
protected:
    void SetUp() override {
        db = createKelmotDb(nullptr);
        ASSERT_TRUE(db);
        ASSERT_TRUE(interptest::importInterpretationOdx(db, scratch.path()));
        base = OmxBaseVariantPtr(db->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0));
        ASSERT_TRUE(base);
        // The decode context receives a pointer to this vector, so it is a member and outlives
        // each call.
        layers = {ODBObjectPtr(base.object())};
    }
    void TearDown() override {
        // The references into the database are dropped before the database itself is released.
        base = nullptr;
        layers.clear();
        db->release();
        // The callback is global, not part of the database. Without this reset, a factory set by
        // one test would still be active in the next, and the test that needs no factory would
        // depend on the order of the tests.
        setCreateDbDTCCallback(nullptr);
    }
    // Looks among the positive responses first and then among the negative ones, so callers need
    // only the name. If neither has it, the result is a null pointer, which decode() checks.
    OmxResponsePtr response(const char16_t* name) {
        if (OmxPosResponsePtr r = base->findPosResponses(name)) return OmxResponsePtr(r.object());
        return OmxResponsePtr(base->findNegResponses(name).object());
    }
    // Decodes and returns the response's parameters; error: the response's own error.
    std::vector<Seen> decode(const char16_t* name, const char16_t* pdu, const char16_t* request, std::string* error = nullptr,
                             JqvSeverity* severity = nullptr) {
        JqvPtr<TekrunResponse> out(new TekrunResponse);
        OmxResponsePtr r = response(name);
        EXPECT_TRUE(r) << u8(name);
        // EXPECT does not leave the function, so this return keeps the null pointer from being
        // dereferenced below.
        if (!r) return {};
        {
            OmxInterpretInfo info(false);
            info.setResponsePdu(field(pdu));
            info.setRequestPdu(field(request));
            // The decoder reports the response's own error through this result object, which is
            // read again after the block.
            info.setResult(out->getResult());
            info.setLayerContext({&layers, 0});
            info.setSingleInterpretation(true);
            orvadb::decodeResponse(*r, info, nullptr);
        }
        // The response starts out unnamed; the decode has to fill in the name.
        EXPECT_EQ(u8(out->getName()), u8(name));
        if (JqvPtr<TekrunError> e = out->getResult()->getError()) {
            if (error) *error = u8(e->getCodeDescription());
            if (severity) *severity = e->getSeverity();
        }
        std::vector<Seen> seen;
        for (uint32_t i = 0; i < out->getParameterCount(); ++i) collect(*out->getParameter(i), "", seen);
        return seen;
    }

    odxtest::ScratchDir scratch;
    ODB* db = nullptr;
    OmxBaseVariantPtr base;
    std::vector<ODBObjectPtr> layers;
};

const char16_t* const kReadPdu = u"62 F1 90 C8 00 25 AB FF FE 3F C0 00 00 41 42 00 00 48 00 69 02 DE AD 05 07 01 01 00 00 FF";

// Decodes one long PDU with a parameter for each coding and compares the whole list, so order,
// nesting and the empty error texts count too. Because most positions follow from the length of
// what came before, one wrong length would also spoil later entries.
TEST_F(Decode, EveryKnownCodingGivesItsPhysicalValue) {
    setCreateDbDTCCallback(&QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance);
    std::string error = "none";
    const std::vector<Seen> expected = {
        {"SID", "98", ""},                      // coded constant
        {"DID", "F1 90", ""},                   // matching request bytes
        {"Temp", "60.0", ""},                   // LINEAR, low byte first, precision 1
        {"State", "Busy", ""},                  // TEXTTABLE range, 4 bits at bit 4
        {"Masked", "11", ""},                   // BIT-MASK 0F over AB
        {"S16", "-2", ""},                      // two's complement
        {"F32", "1.5", ""},
        {"Name", "AB", ""},                     // zero-terminated, the terminator consumed
        {"Wide", "Hi", ""},                     // UTF-16, high byte first
        {"Blob", "DE AD", ""},                  // leading length byte
        {"Pair", "<none>", ""},                 // structure: children only
        {"Pair.First", "5", ""},
        {"Pair.Inner", "<none>", ""},
        {"Pair.Inner.Last", "7", ""},
        {"Dtc", "P0100 Mass air flow", ""},     // through the registered DTC factory
        {"Spare", "0", ""},
        {"Marker", "255", ""},                  // PHYS-CONST that matches
    };
    EXPECT_EQ(decode(u"PR_Read", kReadPdu, u"22 F1 90", &error), expected);
    // The start value is still there, so no error was set on the response.
    EXPECT_EQ(error, "none");
}

// Each case gives the expected entry for every parameter and the start of the response's error.
// Where several parameters fail, the response names the first: in the first case both RQ_SID and
// NRC are wrong, and the error is that of RQ_SID.
TEST_F(Decode, WhatDoesNotMatchOrCannotBeDecodedIsAnErrorNeverAValue) {
    struct Case {
        const char16_t* response;
        const char16_t* pdu;
        const char16_t* request;
        std::vector<Seen> expected;
        const char* responseError;   // start of the response's error
    };
    // The values are decimal for numbers and hex for byte fields: 7F is 127 and 12 is 18, while
    // RQ_SID stays 2E.
    const Case cases[] = {
        // A negative response: the NRC is none of its coded values, the request's SID differs.
        {u"NR_Read", u"7F 2E 12", u"22 F1 90",
         {{"SID", "127", ""}, {"RQ_SID", "2E", "the bytes differ from the request's 22"}, {"NRC", "18", "the value is none of the CODED-VALUES"}},
         "Parameter RQ_SID: the bytes differ"},
        {u"NR_Read", u"7F 22 31", u"22", {{"SID", "127", ""}, {"RQ_SID", "22", ""}, {"NRC", "49", ""}}, nullptr},
        // An empty request has no byte the matching parameter could be compared with.
        {u"NR_Read", u"7F 22 31", u"",
         {{"SID", "127", ""}, {"RQ_SID", "22", "the request PDU has no bytes 0 to 0"}, {"NRC", "49", ""}}, "Parameter RQ_SID"},
        // A coded constant that differs keeps the value it found.
        {u"NR_Tie", u"63", u"", {{"SID", "99", "the coded value 98 was expected"}}, "Parameter SID"},
        // A compu method without its scales keeps the coded value, and a data object that is not
        // there: the second has no byte position of its own and its length is unknown.
        {u"PR_Short", u"62 10 20", u"",
         {{"Rat", "16", "the compu method has no COMPU-INTERNAL-TO-PHYS"}, {"Lost", "<none>", "its data object Nowhere is not found"}},
         "Parameter Rat"},
    };
    for (const Case& c : cases) {
        // New for each case, because decode() leaves it untouched when there is no error and an
        // old text would otherwise remain.
        std::string error;
        std::vector<Seen> seen = decode(c.response, c.pdu, c.request, &error);
        // The expected list of this case starts at Rat, so the leading SID is removed to line up
        // the two lists.
        if (c.response == std::u16string(u"PR_Short")) seen.erase(seen.begin());   // the SID
        ASSERT_EQ(seen.size(), c.expected.size()) << u8(c.pdu);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].name, c.expected[i].name);
            EXPECT_EQ(seen[i].value, c.expected[i].value) << seen[i].name;
            // Compares only as many characters as were expected. The next line is needed because
            // an empty expectation would match any text.
            EXPECT_EQ(seen[i].error.substr(0, c.expected[i].error.size()), c.expected[i].error) << seen[i];
            EXPECT_EQ(seen[i].error.empty(), c.expected[i].error.empty()) << seen[i];
        }
        EXPECT_EQ(error.rfind(c.responseError ? c.responseError : "", 0), 0u) << error;
        EXPECT_EQ(error.empty(), c.responseError == nullptr) << error;
    }
}

// The byte F5 holds 15 in its upper four bits, for which the table has no text. The PDU ends
// there, so only entry 3 is compared, not the parameters after it.
TEST_F(Decode, ATextTableWithoutAScaleForTheValueKeepsTheCodedValue) {
    std::vector<Seen> seen = decode(u"PR_Read", u"62 F1 90 C8 00 F5", u"22 F1 90");
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[3], (Seen{"State", "15", "no COMPU-SCALE covers the internal value 15"}));
}

TEST_F(Decode, ATruncatedPduEndsTheDecodeWhereItEndsAndReadsNothingBeyond) {
    // 12 bytes: F32 needs bytes 9 to 12; everything after it has no position of its own.
    std::string error;
    const std::vector<Seen> seen = decode(u"PR_Read", u"62 F1 90 C8 00 25 AB FF FE 3F C0 00", u"22 F1 90", &error);
    // The full PDU gives 17 entries, this one 14: with its position unknown, the structure Pair is
    // listed alone, without its three nested entries.
    ASSERT_EQ(seen.size(), 14u);
    EXPECT_EQ(seen[5], (Seen{"S16", "-2", ""}));
    EXPECT_EQ(seen[6], (Seen{"F32", "<none>", "the PDU is too short: bytes 10 to 13 are needed, it holds 12 bytes"}));
    // F32 has a known position but too few bytes. Those after it would start where it ends, so
    // they get no value and a different error.
    for (size_t i = 7; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].value, "<none>") << seen[i];
        EXPECT_EQ(seen[i].error.rfind("its position is unknown", 0), 0u) << seen[i];
    }
    EXPECT_EQ(error, "Parameter F32: the PDU is too short: bytes 10 to 13 are needed, it holds 12 bytes");
    // Nothing at all, and a length byte that promises more than there is.
    EXPECT_EQ(decode(u"NR_Read", u"", u"22")[0], (Seen{"SID", "<none>", "the PDU is too short: byte 1 is needed, it holds 0 bytes"}));
    // The length byte is byte 21 and promises 9 bytes, so 22 to 30 are needed while the PDU ends
    // at 22.
    std::vector<Seen> blob = decode(u"PR_Read", u"62 F1 90 C8 00 25 AB FF FE 3F C0 00 00 41 42 00 00 48 00 69 09 DE", u"22 F1 90");
    EXPECT_EQ(blob[9], (Seen{"Blob", "<none>", "the PDU is too short: bytes 22 to 30 are needed, it holds 22 bytes"}));
}

// The response uses three bytes, so the last two are left over. The severity is checked as well as
// the text, since the parameters themselves were decoded and only the rest is doubtful.
TEST_F(Decode, BytesBeyondTheLastParameterAreAWarning) {
    std::string error;
    JqvSeverity severity = eJQV_SEV_NONE;
    decode(u"NR_Read", u"7F 22 31 00 00", u"22", &error, &severity);
    EXPECT_EQ(error, "2 bytes at the end of the PDU belong to no parameter");
    EXPECT_EQ(severity, eJQV_SEV_WARNING);
}

// Same PDU and same text as with the registered factory. TearDown() clears the callback, so none
// is set here whichever test ran before.
TEST_F(Decode, WithoutAFactoryTheDtcTextComesFromTheDatabase) {
    const std::vector<Seen> seen = decode(u"PR_Read", kReadPdu, u"22 F1 90");
    // Ensures that entry 14 exists and that the nested entries of Pair are counted, which is what
    // puts the trouble code at that index.
    ASSERT_EQ(seen.size(), 17u);
    EXPECT_EQ(seen[14], (Seen{"Dtc", "P0100 Mass air flow", ""}));
}

// Repeats the decode on a database imported from a PDX container, doing by hand what the fixture
// does elsewhere.
TEST(DecodeRealData, AServiceOfTheSomersaultEcu) {
    const std::filesystem::path pdx = odxtest::testdataDir() / "odxtools" / "somersault.pdx";
    // The container is not required to be present; without it the test is skipped, not failed.
    if (odxtest::testdataDir().empty() || !std::filesystem::exists(pdx)) GTEST_SKIP() << "no test data at " << pdx;
    ODB* db = createKelmotDb(nullptr);
    ASSERT_TRUE(db);
    // Import results up to and including the one for warnings are accepted; anything above it
    // stops the test.
    ASSERT_LE(importPDXToDatabase(db, pdx.u16string().c_str(), nullptr), kPdxImportedWithWarnings);
    OmxDiagLayerContainerPtr dlc;
    // The loop ends at the first container with the matching name. If there is none, the pointer
    // stays null and the check after the loop reports it.
    for (uint32_t i = 0; i < db->getRoot()->getDiagLayerContainersCount() && !dlc; ++i)
        if (OmxDiagLayerContainerPtr c = db->getRoot()->getDiagLayerContainers(i); c->getShortName() == u"somersault") dlc = c;
    ASSERT_TRUE(dlc);
    OmxBaseVariantPtr base = dlc->getBaseVariants(0);
    OmxPosResponsePtr r = base->findPosResponses(u"grudging_forward");
    ASSERT_TRUE(r);
    JqvPtr<TekrunResponse> out(new TekrunResponse);
    const std::vector<ODBObjectPtr> layers = {ODBObjectPtr(base.object())};
    {
        OmxInterpretInfo info(false);
        info.setResponsePdu(field(u"FA 03 05"));
        info.setRequestPdu(field(u"BA 12 03"));
        info.setResult(out->getResult());
        info.setLayerContext({&layers, 0});
        orvadb::decodeResponse(*OmxResponsePtr(r.object()), info, nullptr);
    }
    EXPECT_FALSE(out->getResult()->getError());
    std::vector<Seen> seen;
    for (uint32_t i = 0; i < out->getParameterCount(); ++i) collect(*out->getParameter(i), "", seen);
    // FA is 250 and 05 is 5 as numbers, while num_flips_done is shown as the byte 03.
    const std::vector<Seen> expected = {{"sid", "250", ""}, {"num_flips_done", "03", ""}, {"sault_time", "5", ""}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(u8(out->getParameter(2)->getUnitText()), "s");
    r = nullptr;
    base = nullptr;
    dlc = nullptr;
    db->release();
}

}  // namespace

namespace {

// A primitive as the interpretation makes it: the runtime base completed by the object base.
struct Primitive : TekrunComPrimitive, JqvObjectImpl {};

// Checks ownership through the count that AddRef() returns. Each probe is followed by Release(),
// so that measuring leaves the count as it was.
TEST(RuntimeObjects, APrimitiveHoldsItsResponsesUntilItGoesAndEnumerationsWithoutTextsGiveNull) {
    JqvPtr<TekrunResponse> response(new TekrunResponse);
    {
        JqvPtr<Primitive> primitive(new Primitive);
        primitive->addResponse(response.get());
        // A null response is ignored, so the count below stays at 1.
        primitive->addResponse(nullptr);
        EXPECT_EQ(primitive->getResponseCount(), 1u);
        // Three: the local pointer, the primitive and this call itself.
        EXPECT_EQ(response->AddRef(), 3u);
        response->Release();
    }
    // The primitive is gone and has given up its reference, leaving the local pointer and this
    // call.
    EXPECT_EQ(response->AddRef(), 2u);
    response->Release();
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_A_UINT32)), u"A_UINT32");
    // The numeric value is fixed as well as the name, so inserting an enumerator before it would
    // be noticed.
    EXPECT_EQ(eJQV_A_UINT32, 11);
    EXPECT_EQ(EnumToString::getShortString(eJQV_NONE), nullptr);
    // Values outside the enumeration must give null and not read past a table of texts.
    EXPECT_EQ(EnumToString::getShortString(static_cast<JqvSeverity>(-1)), nullptr);
    EXPECT_EQ(EnumToString::getShortString(static_cast<JqvRangeInfo>(99)), nullptr);
    // An index beyond the parameters of an empty response gives a null pointer, not a failure.
    EXPECT_EQ(response->getParameter(0).get(), nullptr);
}

}  // namespace
