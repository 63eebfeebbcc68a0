// Special text editors: the plain families, the not-inherited names, the coded value displays,
// the source layer, the default PDU and DATA.
#include <functional>

#include "editor_fixture.h"
#include "editors/special/ModelHelpers.h"
#include "editors/special/SpecialTexts.h"
#include "tests/support/bit_rows.h"

using namespace edtest;

namespace {

// Shares one DOP and the lower limit of its first scale among the tests. Both handles point into
// the same element tree, so a change made through dop also affects what a field bound to limit
// shows.
struct SpecialBench : Bench {
    OmxDataObjectPropPtr dop;
    OmxLowerLimitPtr limit;
    void SetUp() override {
        Bench::SetUp();
        dop = dds->appendDataObjectProps();
        dop->setShortName(u"DOP");
        dop->setOdxId(u"ID.DOP");
        limit = dop->getOrCreateCompuMethod()->getOrCreateCompuInternalToPhys()->appendCompuScales()->getOrCreateLowerLimit();
    }
    // Both handles let go of their elements before the base class tears down the bench they came
    // from.
    void TearDown() override {
        dop = OmxDataObjectPropPtr();
        limit = OmxLowerLimitPtr();
        Bench::TearDown();
    }
    // Changes the DOP's one coded type in place, so a setting lasts until the next call in the
    // same test.
    void codedType(eOmxDataType type, uint32_t bits) {
        OmxDiagCodedTypePtr ct = dop->getOrCreateDiagCodedType();
        ct->setBaseDataType(type);
        ct->setBitLength(bits);
    }
};

}  // namespace

// The number of hex digits follows the bit length: 18 is 0x12, shown as 12 for 8 bits and as 0012
// for 16. 12 bits also give four digits. Leading blanks and a plus sign are skipped and the text
// after the digits is ignored, while a text that starts with a letter shows nothing.
TEST_F(SpecialBench, LimitValueInHexByTheOwnersCodedType) {
    struct Case {
        const char* name;
        std::function<void()> set;
        const char16_t* value;
        // Index into the owners array built in the loop, so the two must keep the same order.
        int owner;   // 0 none, 1 DOP, 2 MUX, 3 parameter
        const char* shown;
    } cases[] = {
        {"uint32 of 8 bits", [&] { codedType(eOmxDataType_AUint32, 8); }, u"18", 1, "12"},
        {"uint32 of 16 bits", [&] { codedType(eOmxDataType_AUint32, 16); }, u"18", 1, "0012"},
        {"12 bits: 2 more", [&] { codedType(eOmxDataType_AUint32, 12); }, u"18", 1, "0012"},
        {"byte field decimal", [&] { codedType(eOmxDataType_ABytefield, 16); }, u"18", 1, "0018"},
        {"other base type", [&] { codedType(eOmxDataType_AFloat32, 16); }, u"18", 1, ""},
        {"no digit first", [&] { codedType(eOmxDataType_AUint32, 16); }, u"A1", 1, ""},
        {"blanks and sign", [] {}, u"  +18x", 1, "0012"},
        {"no owner", [] {}, u"18", 0, ""},
        {"mux without switch DOP", [] {}, u"18", 2, "0012"},
        {"parameter not NRC-CONST", [] {}, u"18", 3, "0012"},
    };
    OmxMuxPtr mux = dds->appendMuxs();
    mux->getOrCreateSwitchKey();
    OmxRequestPtr rq = variant->appendRequests();
    OmxParamPtr param = rq->appendParams(73);
    // The order of the rows matters. Those with an empty setter run with the 16-bit unsigned type
    // left by the row "no digit first"; moving them changes what the DOP decides for "blanks and
    // sign".
    for (const Case& c : cases) {
        c.set();
        limit->setContent(c.value);
        ODBObject* owners[] = {nullptr, dop.object(), mux.object(), param.object()};
        // The owner is fixed in the constructor, so each row needs a field of its own.
        CStringValueHexShowOnly<OmxLimit> field(owners[c.owner]);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bind(limit.object(), nullptr);
        EXPECT_EQ(u8(text(IDC_EDIT1)), c.shown) << c.name;
        // Frees the control, so that the next row's field can subclass the same IDC_EDIT1.
        field.UnsubclassWindow();
    }
    // An NRC-CONST parameter decides by its own coded type.
    OmxParamPtr nrc = rq->appendParams(356);
    // As a byte field the digits stay decimal, so 18 is shown as 18. The parameter in the table
    // above, which was given no coded type, turned the same text into 0012.
    nrc->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_ABytefield);
    nrc->getDiagCodedType()->setBitLength(8);
    CodedValueOwners byNrc(nrc.object());
    EXPECT_EQ(u8(formatStringValueHex(u"18", byNrc)), "18");
}

// Without an owner the value is padded to at least four hex digits, and longer numbers keep their
// length: 255 gives 00FF, 65536 gives 10000. The fraction is dropped, so 1.5 gives 0001. Values
// too large, infinite or not a number give an empty text.
TEST_F(SpecialBench, VValueByItsIntegerPart) {
    OmxVPtr v = dop->getCompuMethod()->getCompuInternalToPhys()->getCompuScales(0)->getOrCreateCompuRationalCoeffs()->appendNumerators();
    struct Case {
        double value;
        const char* shown;
    } cases[] = {{255.0, "00FF"}, {1.5, "0001"}, {1e7, "989680"}, {1e20, ""}, {65536.0, "10000"}, {INFINITY, ""}, {NAN, ""}};
    CDoubleValueHexShowOnly<OmxV> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // Bound once for all rows: each setContent below has to renew the display by itself, without a
    // refresh.
    field.bind(v.object(), nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");   // no value yet
    for (const Case& c : cases) {
        v->setContent(c.value);
        EXPECT_EQ(u8(text(IDC_EDIT1)), c.shown) << c.value;
    }
    codedType(eOmxDataType_AUint32, 8);
    v->setContent(15.0);
    // With the DOP as owner its 8 bits set the width, so 15 becomes 0F and not 000F. This field
    // has no window, as formatValue only fills the given string.
    CDoubleValueHexShowOnly<OmxV> withDop(dop.object());
    CString t;
    withDop.formatValue(v.object(), t);
    EXPECT_EQ(u8(t), "0F");
}

TEST_F(SpecialBench, ServiceIdAndDefaultPdu) {
    OmxRequestPtr rq = variant->appendRequests();
    OmxParamPtr sid = rq->appendParams(72);
    // Coded values are stored as decimal text while both fields show hex: 16 here appears as 10.
    sid->setCodedValue(u"16");
    sid->setBytePosition(0);
    sid->getOrCreateDiagCodedType()->setBitLength(8);
    // No byte position is set for this parameter; the PDU below shows its two bytes directly after
    // the first one.
    OmxParamPtr did = rq->appendParams(72);
    did->setCodedValue(u"61840");   // F190
    did->getOrCreateDiagCodedType()->setBitLength(16);

    CServiceIDShowOnly<OmxRequest> id;
    ASSERT_TRUE(id.SubclassDlgItem(IDC_EDIT1, &host));
    id.bind(rq.object(), nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "10");
    sid->setCodedValue(u"0");   // a change of a parameter renews the display
    EXPECT_EQ(u8(text(IDC_EDIT1)), "00");
    // 34 is 0x22, the first byte of the PDU expected below.
    sid->setCodedValue(u"34");

    CDefaultPDUEdit pdu;
    ASSERT_TRUE(pdu.SubclassDlgItem(IDC_EDIT2, &host));
    pdu.bind(rq.object(), nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT2)), "22,F1,90");
    // Blanks are accepted between the bytes, although the field itself writes commas. The last two
    // bytes, F191, come back as decimal 61841.
    pdu.SetWindowText(u"22 F1 91");
    EXPECT_EQ(u8(did->getCodedValue()), "61841");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "22");
    // Texts the byte field cannot read, or too short for the request, store nothing.
    for (const char16_t* bad : {u"zz", u"22"}) {
        // "zz" is no hex text, and "22" is one byte where the request needs three. The second must
        // not be stored in part, so both parameters are checked.
        pdu.SetWindowText(bad);
        EXPECT_EQ(u8(did->getCodedValue()), "61841") << u8(CString(bad));
        EXPECT_EQ(u8(sid->getCodedValue()), "34");
    }
    // Clearing the field takes no coded constant to zero.
    pdu.clear();
    EXPECT_EQ(u8(did->getCodedValue()), "61841");
    EXPECT_EQ(u8(sid->getCodedValue()), "34");
    // The display is built again from the constants, which kept their values.
    EXPECT_EQ(u8(text(IDC_EDIT2)), "22,F1,91");
    // A parameter of unknown length: the refresh shows nothing and fails nowhere.
    rq->appendParams(73);
    pdu.refresh();
    // The three bytes that are known are not shown on their own either.
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
}

// The default PDU writes each coded constant into the bits the decoder reads (one table for all three).
TEST_F(SpecialBench, DefaultPduWritesAndReadsEachConstantInItsBits) {
    // Each row gets a new request, so constants of earlier rows cannot add bytes to the PDU.
    for (const bitrows::Row& row : bitrows::kRows) {
        OmxRequestPtr rq = variant->appendRequests();
        OmxParamPtr c = rq->appendParams(72);
        c->setBytePosition(row.bytePosition);
        // A negative position in the table means that the attribute is left out, which tests the
        // default as well.
        if (row.bitPosition >= 0) c->setBitPosition(static_cast<uint32_t>(row.bitPosition));
        OmxDiagCodedTypePtr ct = c->getOrCreateDiagCodedType();
        ct->setBitLength(row.bitLength);
        // Set only for the reversed order; the other rows rely on the default of an absent
        // attribute.
        if (!row.highLow) ct->setIsHighlowByteOrder(false);
        c->setCodedValue(orvadb::fromUtf8(std::to_string(row.value)));
        const std::vector<uint8_t> pdu = bitrows::bytesOf(row.pdu);
        EXPECT_EQ(buildDefaultPdu(*rq, {}), pdu) << row.what;
        // Read back from the same bytes with every other bit set: the value stays.
        std::vector<uint8_t> noisy = pdu;
        const std::vector<uint8_t> marks = bitrows::marksOf(row.text, pdu.size());
        // The marks have a one in each bit that belongs to the constant. Marks of F0 would turn a
        // byte A0 into AF: the constant's bits stay, all others become one.
        for (size_t i = 0; i < noisy.size(); ++i) noisy[i] |= static_cast<uint8_t>(~marks[i]);
        // Cleared first, so that the old value cannot pass for one read from the bytes.
        c->setCodedValue(u"0");
        setRequestPdu(*rq, noisy, {});
        EXPECT_EQ(u8(c->getCodedValue()), std::to_string(row.value)) << row.what;
    }
    // Two constants in one byte: each keeps its own bits.
    OmxRequestPtr rq = variant->appendRequests();
    OmxParamPtr high = rq->appendParams(72), low = rq->appendParams(72);
    // The tuples hold copies of the handles, not of the parameters, so the setters reach the
    // elements behind high and low.
    for (auto& [p, bit, v] : {std::tuple{high, 4u, u"10"}, std::tuple{low, 0u, u"5"}}) {
        p->setBytePosition(0);
        p->setBitPosition(bit);
        p->getOrCreateDiagCodedType()->setBitLength(4);
        p->setCodedValue(v);
    }
    // 10 is 0xA and is moved up four bits, 5 fills the lower half: A0 and 05 make A5. Reading 3C
    // back gives 3 and 12.
    EXPECT_EQ(buildDefaultPdu(*rq, {}), std::vector<uint8_t>{0xA5});
    setRequestPdu(*rq, {0x3C}, {});
    EXPECT_EQ(u8(high->getCodedValue()), "3");
    EXPECT_EQ(u8(low->getCodedValue()), "12");
}

TEST_F(SpecialBench, KeyNumAndSourceAndNotInheritedNames) {
    OmxTablePtr table = dds->appendTables();
    OmxTableRowPtr row = table->appendTableRows();
    // With no key DOP set, the key is taken as a number and padded to four hex digits.
    row->setKey(u"3");
    CString t;
    CKeyNumEdit<OmxTableRow> key;
    key.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "0003");
    // With a TEXTTABLE key DOP the VT names the row; its lower limit is the number.
    table->setKeyDopRefTarget(dop.object());
    dop->getCompuMethod()->setCategory(eOmxCompuCategory_Texttable);
    OmxCompuScalePtr scale = dop->getCompuMethod()->getCompuInternalToPhys()->getCompuScales(0);
    scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"ON");
    limit->setContent(u"26");
    // The limit 26 is 0x1A. The key is still shown with four digits although the coded type has 8
    // bits.
    codedType(eOmxDataType_AUint32, 8);
    row->setKey(u"ON");
    key.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "001A");
    // No scale has this VT, so the text names the missing key instead of showing a number.
    row->setKey(u"OFF");
    key.formatValue(row.object(), t);
    EXPECT_EQ(u8(t), "Key not found: OFF");

    CSourceEdit source;
    ASSERT_TRUE(source.SubclassDlgItem(IDC_EDIT1, &host));
    source.bind(row.object(), nullptr);
    // The layer has no long name yet; the text then carries the mark (SN!), which goes once a long
    // name is set.
    EXPECT_EQ(u8(text(IDC_EDIT1)), "[BASE] BV (SN!)");
    variant->getOrCreateLongName()->setContent(u"Base");
    source.refresh();
    EXPECT_EQ(u8(text(IDC_EDIT1)), "[BASE] Base");
    // It names itself bound to nothing, yet a change of its element shows.
    EXPECT_FALSE(source.isBoundTo(row.object()));
    // The layer's long name is not part of the bound row, so the old text stays until the row
    // itself changes; that change then picks up the new name.
    variant->getLongName()->setContent(u"Basis");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "[BASE] Base");
    row->setKey(u"K2");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "[BASE] Basis");
    // The database root lies in no layer, so there is no source to name.
    source.formatValue(manager.getDatabaseRoot().object(), t);
    EXPECT_EQ(u8(t), "");

    OmxParentRefPtr parent = variant->appendParentRefs();
    OmxNotInheritedDopPtr ni = parent->appendNotInheritedDops();
    CNotInheritedDopEdit<OmxNotInheritedDop> name;
    ASSERT_TRUE(name.SubclassDlgItem(IDC_EDIT2, &host));
    name.bindTyped(ni.get(), nullptr, false);
    // Writing the name has to leave a reference that holds it as a short name and has the expected
    // kind.
    name.SetWindowText(u"DOP_X");
    EXPECT_EQ(u8(ni->getDopBaseRef()->getSnRef()), "DOP_X");
    EXPECT_EQ(ni->getDopBaseRef()->getKind(), 32u);
}

// The source of an element names its layer with the tag of the layer's class.
TEST_F(SpecialBench, SourceTagOfEachLayerClass) {
    // Each maker converts its own layer type to the common handle, so one loop can serve all
    // classes.
    const struct {
        const char* layer;
        std::function<OmxDiagLayerPtr()> make;
        const char* shown;
    } cases[] = {
        {"base variant", [&] { return OmxDiagLayerPtr(container->appendBaseVariants()); }, "[BASE] L"},
        {"protocol", [&] { return OmxDiagLayerPtr(container->appendProtocols()); }, "[P] L"},
        {"ECU shared data", [&] { return OmxDiagLayerPtr(container->appendEcuSharedDatas()); }, "[LIB] L"},
        {"functional group", [&] { return OmxDiagLayerPtr(container->appendFunctionalGroups()); }, "[FG] L"},
        {"ECU variant", [&] { return OmxDiagLayerPtr(container->appendEcuVariants()); }, "[ECU] L"},
    };
    CSourceEdit source;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        OmxDiagLayerPtr layer = c.make();
        layer->getOrCreateLongName()->setContent(u"L");
        // The row lies several levels below the layer, so the field has to climb through table and
        // dictionary to find it.
        OmxTableRowPtr row = layer->getOrCreateDiagDataDictionarySpec()->appendTables()->appendTableRows();
        CString t;
        source.formatValue(row.object(), t);
        EXPECT_EQ(u8(t), c.shown);
    }
}

// 300 bytes are 600 hex digits, of which the field shows 512, or 256 bytes. An edit of the cut
// text would lose the last 44 bytes, so the field is read-only as long as the text is cut.
TEST_F(SpecialBench, DataOver256BinaryBytesIsCutAndReadOnly) {
    OmxFlashPtr flash = manager.getDatabaseRoot()->appendFlashs();
    OmxFlashdataPtr fd = flash->appendEcuMems()->getOrCreateMem()->appendFlashdatas(440);
    fd->getOrCreateDataformat()->setSelection(eOmxDataformatSelection_Binary);
    CString big;
    for (int i = 0; i < 300; ++i) big += u"AB";
    fd->setData(static_cast<const char16_t*>(big));
    CDataStringEdit<OmxFlashdata> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(fd.get(), nullptr, false);
    EXPECT_EQ(text(IDC_EDIT1).GetLength(), 512);
    EXPECT_TRUE(field.GetStyle() & ES_READONLY);
    // Short data lifts the lock again, and the field then stores what is typed.
    fd->setData(u"0102");
    EXPECT_EQ(u8(text(IDC_EDIT1)), "0102");
    EXPECT_FALSE(field.GetStyle() & ES_READONLY);
    field.SetWindowText(u"0A0B");
    EXPECT_EQ(u8(fd->getData()), "0A0B");
    // Another format shows everything.
    fd->setData(static_cast<const char16_t*>(big));
    fd->getDataformat()->setSelection(eOmxDataformatSelection_IntelHex);
    // Refreshed by hand after the change of format, whereas setData alone renews the field above.
    field.refresh();
    EXPECT_EQ(text(IDC_EDIT1).GetLength(), 600);
    // A field bound read-only stays read-only after a refresh of a short text.
    CDataStringEdit<OmxFlashdata> bound;
    ASSERT_TRUE(bound.SubclassDlgItem(IDC_EDIT2, &host));
    bound.bindTyped(fd.get(), nullptr, true);
    fd->setData(u"01");
    EXPECT_EQ(u8(text(IDC_EDIT2)), "01");
    // The lock given when binding outlasts the one that depends on the length.
    EXPECT_TRUE(bound.GetStyle() & ES_READONLY);
}
