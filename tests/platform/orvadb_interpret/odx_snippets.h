// Small ODX documents written in a test: coded types, DOPs, parameters, responses and compu
// methods as text, and a database of one base variant built from them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/orvadb_interpret/decode_fixture.h"
#include "tests/support/interpretation_odx.h"
#include "tests/support/test_paths.h"

namespace decodetest {

// Builds ODX fragments as plain text, from the smallest part outwards, and gives tests a fixture
// that imports them and decodes PDUs. A coded type and a compu method go into a DOP, a parameter
// names the DOP by ID, a response wraps the parameters, and load imports dictionary and responses
// as one layer. After load, run or decode looks a response up by name. The text is joined without
// XML escaping, so arguments must already be valid markup. Here a negative bit count leaves
// BIT-LENGTH out.
inline std::string coded(const std::string& type, int bits, const std::string& attrs = "", const std::string& inner = "",
                  const std::string& kind = "STANDARD-LENGTH-TYPE") {
    return "<DIAG-CODED-TYPE BASE-DATA-TYPE=\"" + type + "\" " + attrs + " xsi:type=\"" + kind + "\">" +
           (bits >= 0 ? "<BIT-LENGTH>" + std::to_string(bits) + "</BIT-LENGTH>" : "") + inner + "</DIAG-CODED-TYPE>";
}

// The ID is the name with "DOP." in front, the same form that value writes into its reference, so
// a DOP named Speed is reached by passing Speed as dopName. An empty compu leaves the COMPU-METHOD
// element out.
inline std::string dop(const std::string& name, const std::string& codedType, const std::string& compu = "",
                const std::string& phys = "A_UINT32", const std::string& after = "") {
    return "<DATA-OBJECT-PROP ID=\"DOP." + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME>" +
           (compu.empty() ? "" : "<COMPU-METHOD>" + compu + "</COMPU-METHOD>") + codedType +
           "<PHYSICAL-TYPE BASE-DATA-TYPE=\"" + phys + "\"/>" + after + "</DATA-OBJECT-PROP>";
}

// The default of -1 leaves a position element out, while 0 is a real position and is written.
inline std::string value(const std::string& name, const std::string& dopName, int byte = -1, int bit = -1) {
    return "<PARAM xsi:type=\"VALUE\"><SHORT-NAME>" + name + "</SHORT-NAME>" +
           (byte >= 0 ? "<BYTE-POSITION>" + std::to_string(byte) + "</BYTE-POSITION>" : "") +
           (bit >= 0 ? "<BIT-POSITION>" + std::to_string(bit) + "</BIT-POSITION>" : "") + "<DOP-REF ID-REF=\"DOP." +
           dopName + "\"/></PARAM>";
}

inline std::string response(const std::string& name, const std::string& params) {
    return "<POS-RESPONSE ID=\"PR." + name + "\"><SHORT-NAME>" + name + "</SHORT-NAME><PARAMS>" + params +
           "</PARAMS></POS-RESPONSE>";
}

inline std::string scale(const std::string& lower, const std::string& upper, const std::string& body) {
    return "<COMPU-SCALE>" + lower + upper + body + "</COMPU-SCALE>";
}

inline std::string limit(const char* which, const std::string& v, const char* type = "CLOSED") {
    return std::string("<") + which + " INTERVAL-TYPE=\"" + type + "\">" + v + "</" + which + ">";
}

inline std::string rational(const std::string& numerators, const std::string& denominators) {
    return "<COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR>" + numerators + "</COMPU-NUMERATOR><COMPU-DENOMINATOR>" +
           denominators + "</COMPU-DENOMINATOR></COMPU-RATIONAL-COEFFS>";
}

inline std::string compu(const char* category, const std::string& scales, const std::string& rest = "") {
    return std::string("<CATEGORY>") + category + "</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>" + scales +
           "</COMPU-SCALES>" + rest + "</COMPU-INTERNAL-TO-PHYS>";
}

// A database built from dictionary and responses, each response decoded by name.
class SnippetDb : public ::testing::Test {
public:
    // Has to come before run and decode, because it fills base and layers. The single base variant
    // is both where responses are looked up and the one layer handed to the decoder.
    void load(const std::string& dictionary, const std::string& responses) {
        db = createKelmotDb(nullptr);
        ASSERT_TRUE(db);
        ASSERT_TRUE(interptest::importOdxText(db, scratch.path(), interptest::singleLayerOdx(dictionary, responses)));
        base = OmxBaseVariantPtr(db->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0));
        ASSERT_TRUE(base);
        layers = {ODBObjectPtr(base.object())};
    }
    // The same with DATA-OBJECT-PROPs only.
    void loadDops(const std::string& dops, const std::string& responses) {
        load("<DATA-OBJECT-PROPS>" + dops + "</DATA-OBJECT-PROPS>", responses);
    }
    // The handles into the database are dropped before the database itself is released. The null
    // check covers a test that never got as far as creating one.
    void TearDown() override {
        base = nullptr;
        layers.clear();
        if (db) db->release();
    }
    JqvPtr<TekrunResponse> run(const std::string& name, const char16_t* pdu, const char16_t* request = u"") {
        OmxPosResponsePtr r = base->findPosResponses(orvadb::fromUtf8(name));
        EXPECT_TRUE(r) << name;
        return decodeWith(r.object(), pdu, request, &layers);
    }
    std::vector<Seen> decode(const std::string& name, const std::string& pdu) {
        // The UTF-16 text and the decoded response are temporaries that live to the end of this
        // expression, so the pointer from c_str stays valid while run and seenOf work.
        return seenOf(*run(name, orvadb::fromUtf8(pdu).c_str()));
    }

    odxtest::ScratchDir scratch;
    ODB* db = nullptr;
    OmxBaseVariantPtr base;
    std::vector<ODBObjectPtr> layers;
};


}  // namespace decodetest
