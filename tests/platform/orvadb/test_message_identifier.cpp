// The identifier of a request or response, as the navigator's captions and the fields show it.
#include "support.h"

#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"

using namespace odbtest;

namespace {

// Supplies a database with a base variant to which the test appends its messages.
struct MessageIdentifier : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    void TearDown() override { db->release(); }
};

// One parameter of a message: its class, semantic, byte position (-1 none) and coded value.
struct P {
    DbObjectClass cls;
    const char16_t* semantic;
    int byte;
    const char16_t* coded;
};
// Class numbers that appendParams takes to choose the kind of parameter: kCoded for one with a
// constant value, kValue for one without.
constexpr DbObjectClass kCoded = 72, kValue = 73;

TEST_F(MessageIdentifier, NamedByItsSemanticOrByStartingTheMessage) {
    REQUIRE_MODEL();
    // "found" and "param" differ when the identifying parameter exists but its value cannot be
    // read: for the coded value "x" the parameter is returned and the identifier is not. Coded
    // values are decimal text, so "46" is expected as 0x2E and "34" as 0x22.
    struct Case { const char* what; std::vector<P> params; bool found; uint32_t id; bool param; };
    const Case cases[] = {
        {"SERVICE-ID semantic", {{kCoded, u"SERVICE-ID", 0, u"46"}, {kCoded, u"ID", 1, u"1"}}, true, 0x2E, true},
        {"no semantic, at byte 0 (as most real files)", {{kCoded, nullptr, 0, u"34"}, {kCoded, nullptr, 1, u"2"}}, true, 0x22, true},
        {"no semantic, first and without position", {{kCoded, nullptr, -1, u"62"}, {kValue, nullptr, -1, nullptr}}, true, 0x3E, true},
        {"the semantic wins over the position", {{kCoded, u"ID", 0, u"1"}, {kCoded, u"SERVICE-ID", 1, u"54"}}, true, 0x36, true},
        {"a value at byte 0, a constant after it", {{kValue, nullptr, 0, nullptr}, {kCoded, nullptr, -1, u"9"}}, false, 0, false},
        {"constants only behind byte 0", {{kValue, nullptr, 0, nullptr}, {kCoded, nullptr, 1, u"9"}}, false, 0, false},
        {"no parameters", {}, false, 0, false},
        {"a coded value that is no number", {{kCoded, u"SERVICE-ID", 0, u"x"}}, false, 0, true},
    };
    ODBObjectPtr layer = m.bv;
    OmxDiagLayerPtr bv(layer.get());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Requests and responses must follow the same rules, so each case is built and checked as
        // both.
        for (bool response : {false, true}) {
            ODBObjectPtr message = response ? ODBObjectPtr(bv->appendPosResponses().get())
                                            : ODBObjectPtr(bv->appendRequests().get());
            int n = 0;
            for (const P& p : k.params) {
                OmxParamPtr param = response ? OmxPosResponsePtr(message.get())->appendParams(p.cls)
                                             : OmxRequestPtr(message.get())->appendParams(p.cls);
                param->setShortName(u16("P" + std::to_string(n++)));
                // Null and -1 leave the property unset, which is not the same as setting it: a
                // position of 0 marks the start of the message, while a missing one counts only
                // for the first parameter.
                if (p.semantic) param->setSemantic(p.semantic);
                if (p.byte >= 0) param->setBytePosition(static_cast<uint32_t>(p.byte));
                if (p.coded) param->setCodedValue(p.coded);
            }
            // No case expects this value, so a call that reports success without writing the
            // identifier fails the check below.
            uint32_t id = 0xFFFF;
            EXPECT_EQ(getMessageIdentifier(message.get(), id), k.found) << (response ? "response" : "request");
            if (k.found) EXPECT_EQ(id, k.id);
            EXPECT_EQ(static_cast<bool>(getMessageIdentifierParam(message.get())), k.param);
        }
    }
    uint32_t id = 0;
    EXPECT_FALSE(getMessageIdentifier(m.bv.get(), id)) << "a layer is no message";
    EXPECT_FALSE(getMessageIdentifier(nullptr, id));
}

}  // namespace
