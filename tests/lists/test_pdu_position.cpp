// The "PDU Position" texts of parameters: one table over the kinds, lengths, bit positions and
// byte orders, with the lookups of the DOP by link, by short name and through a table key.
#include "list_fixture.h"
#include "lists/PduPositionCtl.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"
#include "tests/support/bit_rows.h"

using namespace liststest;

namespace {

// Looks the member up in the class of the object itself, so the same name works for parameters,
// DOPs and structures alike.
const orvadb::MemberMeta* mem(ODBObject* o, const char* name) { return o->getClassMeta()->member(name); }
void setUInt(ODBObject* o, const char* name, int64_t v) { orvadb::setInt(o, mem(o, name), v); }

// The control is declared after its host and is therefore destroyed before it. The request owns
// the parameters of the tests, and the dictionary of the layer owns the DOPs, structures and
// tables they refer to.
struct PduFixture : Model {
    Host host;
    CPduPositionCtl ctl;
    ODBObjectPtr request;
    OmxDiagDataDictionarySpecPtr dict;
    PduFixture() {
        ctl.Create(WS_CHILD | ES_READONLY, CRect(0, 0, 100, 20), &host, 999901);
        ctl.setDbManager(&manager);
        // A DOP named by short name is looked up in the current layer, so the layer must be set
        // before such a parameter is formatted.
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(layer));
        request = orvadb::createObject(layer.object(), mem(layer.object(), "Requests"), 0);
        request->setShortName(u"Req");
        dict = layer->getDiagDataDictionarySpec();
    }
    // A negative position leaves the attribute unset, while 0 is written. Both give a text without
    // a leading "[n]".
    ODBObjectPtr param(DbObjectClass cls, int bytePos = -1, int bitPos = -1) {
        ODBObjectPtr p = orvadb::createObject(request.get(), mem(request.get(), "Params"), cls);
        if (bytePos >= 0) setUInt(p.get(), "BytePosition", bytePos);
        if (bitPos >= 0) setUInt(p.get(), "BitPosition", bitPos);
        return p;
    }
    // A standard-length coded type of `bits` (low-high when highLow is false) in owner.
    static void codedType(ODBObject* owner, int bits, bool highLow = true, DbObjectClass cls = eOmxClass_StandardLengthType) {
        // With bits at -1 no BitLength is written, as the min-max case needs. The byte order is
        // written only for low-high; otherwise the attribute keeps its default.
        ODBObjectPtr c = orvadb::createObject(owner, mem(owner, "DiagCodedType"), cls);
        if (bits >= 0) setUInt(c.get(), "BitLength", bits);
        if (!highLow) orvadb::setBool(c.get(), mem(c.get(), "IsHighlowByteOrder"), false);
    }
    // The OdxId is built from the name, so each DOP of a test needs a name of its own to get an id
    // of its own.
    ODBObjectPtr dataDop(const char16_t* name, int bits, bool highLow = true) {
        ODBObjectPtr d = dict->appendDataObjectProps();
        d->setShortName(name);
        orvadb::setText(d.get(), mem(d.get(), "OdxId"), (CString(u"DOP.") + name).GetString());
        codedType(d.get(), bits, highLow);
        return d;
    }
    // Without a dop the reference is left untouched, for the caller to fill with a short name.
    ODBObjectPtr value(int bytePos, int bitPos, ODBObject* dop) {
        ODBObjectPtr p = param(eOmxClass_ParamValue, bytePos, bitPos);
        if (dop) orvadb::getReference(p.get(), mem(p.get(), "DopRef"))->setTarget(dop);
        return p;
    }
    std::string text(const ODBObjectPtr& p) {
        CString t;
        ctl.formatValue(p.get(), t);
        return u8(t);
    }
};

}  // namespace

TEST(PduPosition, TextsOfTheParameterKinds) {
    PduFixture f;
    ODBObjectPtr coded8 = f.param(eOmxClass_ParamCodedConst, 0);
    PduFixture::codedType(coded8.get(), 8);
    ODBObjectPtr structure = f.dict->appendStructures();
    structure->setShortName(u"Struct");
    orvadb::setText(structure.get(), mem(structure.get(), "OdxId"), u"ST.1");
    ODBObjectPtr noSize = f.dict->appendStructures();
    noSize->setShortName(u"NoSize");
    orvadb::setText(noSize.get(), mem(noSize.get(), "OdxId"), u"ST.2");
    setUInt(structure.get(), "ByteSize", 5);
    ODBObjectPtr reserved = f.param(eOmxClass_ParamReserved, 5);
    setUInt(reserved.get(), "BitLength", 4);
    ODBObjectPtr matching = f.param(eOmxClass_ParamMatchingRequest, 1);
    setUInt(matching.get(), "ByteLength", 2);
    ODBObjectPtr unnamed = f.value(3, -1, nullptr);
    orvadb::getReference(unnamed.get(), mem(unnamed.get(), "DopRef"))->setSnRef(u"NoSuchDop");
    ODBObjectPtr bySnref = f.value(1, -1, nullptr);
    // The returned DOP is not kept: the parameter reaches it by its name through the dictionary.
    f.dataDop(u"Named", 16);
    orvadb::getReference(bySnref.get(), mem(bySnref.get(), "DopRef"))->setSnRef(u"Named");
    ODBObjectPtr minMax = f.param(eOmxClass_ParamCodedConst, 6);
    PduFixture::codedType(minMax.get(), -1, true, eOmxClass_MinMaxLengthType);

    // Each group is one byte with bit 7 at the left, so bit 3 alone is "----.|---". Beyond two
    // bytes only the first and last are drawn, with the number left out between them: 32 bits give
    // [2], five bytes give [3]. Twelve bits from bit 4 fill 4 + 12 = 16 bits, and the four unused
    // ones fall in the last byte for high-low and in the first for low-high. Bit position 8 is
    // drawn like 0. "[?]" stands for an unknown size, "-?-" for a DOP that is not found or a
    // dynamic parameter.
    const struct {
        const char* what;
        ODBObjectPtr param;
        const char* expected;
    } cases[] = {
        {"CODED-CONST of 8 bits at byte 0", coded8, "||||.||||"},
        {"VALUE of 16 bits at byte 1", f.value(1, -1, f.dataDop(u"U16", 16).get()), "[1] ||||.||||  ||||.||||"},
        {"32 bits at byte 3", f.value(3, -1, f.dataDop(u"U32", 32).get()), "[3] ||||.|||| [2] ||||.||||"},
        {"1 bit at byte 2, bit 3", f.value(2, 3, f.dataDop(u"B1", 1).get()), "[2] ----.|---"},
        {"12 bits at byte 4, bit 4, high-low", f.value(4, 4, f.dataDop(u"U12", 12).get()), "[4] ||||.||||  ||||.----"},
        {"12 bits at byte 4, bit 4, low-high", f.value(4, 4, f.dataDop(u"U12LH", 12, false).get()), "[4] ||||.----  ||||.||||"},
        {"RESERVED of 4 bits at byte 5", reserved, "[5] ----.||||"},
        {"MATCHING-REQUEST-PARAM of 2 bytes at byte 1", matching, "[1] ||||.||||  ||||.||||"},
        {"DOP-SNREF found in the current layer", bySnref, "[1] ||||.||||  ||||.||||"},
        {"DOP-SNREF naming no DOP, at byte 3", unnamed, "[3] -?-"},
        {"DYNAMIC at byte 0", f.param(eOmxClass_ParamDynamic), "-?-"},
        {"structure of BYTE-SIZE 5 at byte 2", f.value(2, -1, structure.get()), "[2] ||||.|||| [3] ||||.||||"},
        {"structure without BYTE-SIZE at byte 2", f.value(2, -1, noSize.get()), "[2] [?]"},
        {"4 bits at bit position 8", f.value(-1, 8, f.dataDop(u"U4", 4).get()), "----.||||"},
        {"min-max-length coded type at byte 6", minMax, "[6] [?]"},
        {"TABLE-ENTRY", f.param(eOmxClass_ParamTableEntry, 1), ""},
        {"TABLE-STRUCT", f.param(eOmxClass_ParamTableStruct, 1), ""},
        {"no parameter", ODBObjectPtr(), ""},
        {"not a parameter", ODBObjectPtr(f.layer.object()), ""},
    };
    // The empty texts matter as much as the drawn ones: table entries, table structs, a null
    // parameter and an object that is no parameter must all give "" without failing.
    for (const auto& c : cases) EXPECT_EQ(f.text(c.param), c.expected) << c.what;

    // A TABLE-KEY takes its length from the KEY-DOP of the table its row belongs to.
    ODBObjectPtr table = f.dict->appendTables();
    table->setShortName(u"Tab");
    orvadb::setText(table.get(), mem(table.get(), "OdxId"), u"TAB.1");
    orvadb::getReference(table.get(), mem(table.get(), "KeyDopRef"))->setTarget(f.dataDop(u"Key8", 8).get());
    // The row refers to no table; it belongs to one by being created inside it. The length is
    // found from key to row, to the owning table, to its KeyDopRef, to the 8 bits of "Key8".
    ODBObjectPtr row = orvadb::createObject(table.get(), mem(table.get(), "TableRows"), 0);
    row->setShortName(u"Row");
    orvadb::setText(row.get(), mem(row.get(), "OdxId"), u"TAB.1.ROW");
    ODBObjectPtr key = f.param(eOmxClass_ParamTableKey, 2);
    orvadb::getReference(key.get(), mem(key.get(), "TableRowRef"))->setTarget(row.get());
    EXPECT_EQ(f.text(key), "[2] ||||.||||");

    // Binding and asking for the display text compute it anew; nothing is written.
    const uint32_t steps = f.manager.getDatabase()->getUndoCount();
    // Committing first settles the objects created above, so the pending state read next is the
    // baseline against which a write by the control would show.
    f.manager.getDatabase()->commit(true);
    const bool pending = f.manager.getDatabase()->hasPendingChanges();
    // The reserved parameter has 4 bits at byte 5, so the text must equal the one its table row
    // gave through formatValue.
    f.ctl.bind(reserved.get(), nullptr);
    CString shown;
    f.ctl.getDisplayText(shown);
    EXPECT_EQ(u8(shown), "[5] ----.||||");
    EXPECT_EQ(f.manager.getDatabase()->hasPendingChanges(), pending);
    EXPECT_GE(f.manager.getDatabase()->getUndoCount(), steps);
    EXPECT_TRUE(f.ctl.IsKindOf(RUNTIME_CLASS(CEdit)));
}

// The position text marks the bits the decoder reads and the default PDU writes (one table for all three).
TEST(PduPosition, TheSharedBitRowsGiveTheirTexts) {
    PduFixture f;
    int n = 0;
    for (const bitrows::Row& row : bitrows::kRows) {
        // The letter advances with each row, giving "BitsA", "BitsB" and so on, so that no row
        // picks up the DOP of another with a different length or byte order.
        const std::u16string name = u"Bits" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        ODBObjectPtr p = f.value(static_cast<int>(row.bytePosition), row.bitPosition, f.dataDop(name.c_str(), row.bitLength, row.highLow).get());
        EXPECT_EQ(f.text(p), row.text) << row.what;
    }
}
