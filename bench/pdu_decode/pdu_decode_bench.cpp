// Decodes per second of a real response with a table lookup, and the time of one decode of a
// 4,095-byte response against an END-OF-PDU-FIELD of 1,000 structure items. Each decode makes
// and releases its runtime objects as the interpretation test does.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/interpret.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"
#include "platform/tekrun/TekrunResponse.h"
#include "tests/support/interpretation_odx.h"
#include "tests/support/test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of this process's processor time: on a shared machine the wall clock also counts the others' work.
double cpuSeconds() {
    // The clock adds up the time of all threads of the process. Only the difference of two calls
    // means anything to the figures here.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Made once before the rounds and shared by them, so building the byte fields is not part of a
// decode's time.
std::shared_ptr<JqvByteFieldImpl> bytes(const std::vector<uint8_t>& b) {
    auto f = JqvByteFieldImpl::createInstance();
    f->setBytes(b);
    return f;
}

// One decode as the interpretation makes it; false when the response reported an error.
bool decodeOnce(OmxResponse& r, const std::shared_ptr<JqvByteFieldImpl>& pdu, const std::shared_ptr<JqvByteFieldImpl>& request,
                const std::vector<ODBObjectPtr>& layers) {
    // Declared before info, so it is released after it: info is given the result that this object
    // holds.
    JqvPtr<TekrunResponse> out(new TekrunResponse);
    OmxInterpretInfo info(false);
    info.setResponsePdu(pdu);
    info.setRequestPdu(request);
    info.setResult(out->getResult());
    // Passes the address of the caller's vector, which therefore has to outlive info and must not
    // change during the decode. Index 0 is the first layer the caller put in.
    info.setLayerContext({&layers, 0});
    info.setSingleInterpretation(true);
    orvadb::decodeResponse(r, info, nullptr);
    // The outcome is read from the result object; the call above is not asked for one.
    return !out->getResult()->getError();
}

// Used both when the file is missing and when the package lacks the expected layers. It only
// prints, and main goes on to the second figure.
void noSomersault(const std::filesystem::path& pdx) {
    std::printf("report_status: no somersault.pdx at %s (give its path as the argument)\n", pdx.string().c_str());
}

void reportStatus(const std::filesystem::path& pdx) {
    ODB* db = createKelmotDb(nullptr);
    // An import that ended with warnings is still measured; only a status above that one gives up.
    if (importPDXToDatabase(db, pdx.u16string().c_str(), nullptr) > kPdxImportedWithWarnings) {
        std::printf("report_status: %s could not be read\n", pdx.string().c_str());
        db->release();
        return;
    }
    {
        OmxDiagLayerContainerPtr dlc;
        // A container found ends the loop, so the first one of that name counts.
        for (uint32_t i = 0; i < db->getRoot()->getDiagLayerContainersCount() && !dlc; ++i)
            if (OmxDiagLayerContainerPtr c = db->getRoot()->getDiagLayerContainers(i); c->getShortName() == u"somersault") dlc = c;
        // another package has not the layers and the response measured here
        OmxBaseVariantPtr base = dlc && dlc->getBaseVariantsCount() ? dlc->getBaseVariants(0) : OmxBaseVariantPtr();
        OmxEcuVariantPtr ecu = dlc ? dlc->findEcuVariants(u"somersault_lazy") : OmxEcuVariantPtr();
        OmxResponsePtr r;
        // The response is looked up in the base variant, not in the ECU variant. Without a base
        // variant r stays empty, so the one check below covers a missing container, base variant,
        // ECU variant or response.
        if (base) r = OmxResponsePtr(base->findPosResponses(u"status_report").object());
        if (!ecu || !r) {
            noSomersault(pdx);
            db->release();
            return;
        }
        // The order goes from the most specific layer upwards: the ECU variant at index 0, where
        // decodeOnce starts its layer context, then the base variant, then the base variant's
        // parents.
        std::vector<ODBObjectPtr> layers = {ODBObjectPtr(ecu.object()), ODBObjectPtr(base.object())};
        for (ODBObjectPtr& p : orvadb::getParentLayers(base.object())) layers.push_back(p);
        const auto pdu = bytes({0x62, 0x01, 0x02, 0x03, 0xFA, 0x03, 0x05});
        const auto request = bytes({0x22, 0x00, 0x03});
        // One decode outside the clock tells whether the input decodes at all, and takes any
        // first-time cost out of the rounds. An error is printed, but the rounds still run.
        if (!decodeOnce(*r, pdu, request, layers)) std::printf("report_status: the decode reported an error\n");
        // At the bar of 100,000 decodes per second the rounds take two seconds, long enough for
        // the clocks' resolution not to matter.
        const int rounds = 200000;
        const auto start = Clock::now();
        const double cpu = cpuSeconds();
        for (int i = 0; i < rounds; ++i) decodeOnce(*r, pdu, request, layers);
        // Both times span the same rounds. If 1.6 s of processor time is used, 200,000 / 1.6 gives
        // 125,000 decodes per second.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count(), used = cpuSeconds() - cpu;
        std::printf("report_status positive response with table lookup: %.0f decodes per second of processor time, %.0f of wall "
                    "time (bar 100000)\n", rounds / used, rounds / seconds);
    }
    db->release();
}

void endOfPduField() {
    // The sizes are chosen to fill 4,095 bytes exactly. Head has 752 bits, which is 94 bytes, and
    // with the one-byte SID the items start at byte 95. An Item is 1 + 2 + 1 = 4 bytes, so the
    // remaining 4,000 bytes hold 1,000 of them. U16 is also converted: a raw 100 becomes -40 + 0.5
    // * 100 = 10. Changing a length here means changing the size of the response below too.
    const std::string dictionary =
        "<DATA-OBJECT-PROPS><DATA-OBJECT-PROP ID=\"U8\"><SHORT-NAME>U8</SHORT-NAME>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_UINT32\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>"
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP>"
        "<DATA-OBJECT-PROP ID=\"U16\"><SHORT-NAME>U16</SHORT-NAME><COMPU-METHOD><CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS>"
        "<COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>-40</V><V>0.5</V></COMPU-NUMERATOR>"
        "</COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_UINT32\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>16</BIT-LENGTH></DIAG-CODED-TYPE>"
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_FLOAT64\"/></DATA-OBJECT-PROP>"
        "<DATA-OBJECT-PROP ID=\"Head\"><SHORT-NAME>Head</SHORT-NAME>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_BYTEFIELD\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>752</BIT-LENGTH></DIAG-CODED-TYPE>"
        "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_BYTEFIELD\"/></DATA-OBJECT-PROP></DATA-OBJECT-PROPS>"
        "<STRUCTURES><STRUCTURE ID=\"Item\"><SHORT-NAME>Item</SHORT-NAME><PARAMS>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>a</SHORT-NAME><DOP-REF ID-REF=\"U8\"/></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>b</SHORT-NAME><DOP-REF ID-REF=\"U16\"/></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>c</SHORT-NAME><DOP-REF ID-REF=\"U8\"/></PARAM>"
        "</PARAMS></STRUCTURE></STRUCTURES>"
        "<END-OF-PDU-FIELDS><END-OF-PDU-FIELD ID=\"Items\"><SHORT-NAME>Items</SHORT-NAME><BASIC-STRUCTURE-REF ID-REF=\"Item\"/>"
        "</END-OF-PDU-FIELD></END-OF-PDU-FIELDS>";
    // Only SID has a byte position; Head and Items follow in the order written. Items has to stay
    // last, because its field takes everything up to the end of the response.
    const std::string responses =
        "<POS-RESPONSE ID=\"PR\"><SHORT-NAME>Big</SHORT-NAME><PARAMS>"
        "<PARAM xsi:type=\"CODED-CONST\"><SHORT-NAME>SID</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><CODED-VALUE>98</CODED-VALUE>"
        "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"A_UINT32\" xsi:type=\"STANDARD-LENGTH-TYPE\"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>Head</SHORT-NAME><DOP-REF ID-REF=\"Head\"/></PARAM>"
        "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>Items</SHORT-NAME><DOP-REF ID-REF=\"Items\"/></PARAM>"
        "</PARAMS></POS-RESPONSE>";
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pdu_decode_bench_" + std::to_string(::getpid()));
    ODB* db = createKelmotDb(nullptr);
    // A failed import prints a line and falls through to the common clean-up, which releases the
    // database and removes the folder.
    if (!interptest::importOdxText(db, folder, interptest::singleLayerOdx(dictionary, responses))) {
        std::printf("end-of-PDU field: the generated document could not be read\n");
    } else {
        OmxBaseVariantPtr base(db->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0));
        std::vector<ODBObjectPtr> layers = {ODBObjectPtr(base.object())};
        OmxResponsePtr r(base->findPosResponses(u"Big").object());
        std::vector<uint8_t> b(4095);
        // The cast keeps the low eight bits, so the content varies along the response: i = 37
        // gives 259, stored as 3.
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
        // Has to equal the SID's coded value, 98 in decimal; the loop above left 0 here.
        b[0] = 0x62;
        // The request can be empty because none of the three parameters of the response takes its
        // value from it.
        const auto pdu = bytes(b), request = bytes({});
        if (!decodeOnce(*r, pdu, request, layers)) std::printf("end-of-PDU field: the decode reported an error\n");
        const int rounds = 200;
        const auto start = Clock::now();
        const double cpu = cpuSeconds();
        for (int i = 0; i < rounds; ++i) decodeOnce(*r, pdu, request, layers);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
        // Seconds to milliseconds per decode: 0.5 s over 200 rounds is 2.5 ms.
        const double used = (cpuSeconds() - cpu) * 1000 / rounds;
        std::printf("4095-byte response, END-OF-PDU-FIELD of 1000 structure items: %.3f ms of processor time per decode, "
                    "%.3f ms of wall time (bar 5)\n", used, ms);
    }
    db->release();
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // stop the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path pdx =
        argc > 1 ? std::filesystem::path(argv[1]) : odxtest::testdataDir() / "odxtools" / "somersault.pdx";
    // A missing package skips only the first figure; the second one generates its own data, and
    // the exit code is 0 either way.
    if (pdx.empty() || !std::filesystem::exists(pdx))
        noSomersault(pdx);
    else
        reportStatus(pdx);
    endOfPduField();
    return 0;
}
