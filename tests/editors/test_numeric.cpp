// Numeric fields: presentations, optional values, texts that hold numbers, the byte range.
#include "editor_fixture.h"
#include "editors/numeric/NumericTable.h"

using namespace edtest;

TEST(NumericTable, EveryInstanceFormatsOnlyItsOwnClass) {
    expectEveryInstanceFormatsOnlyItsOwnClass<NumericInstanceTable>();
}

namespace {

// One row for typeCases. The presentation has no effect on a field that offers no presentation
// handling.
struct Typed {
    int presentation;
    const char16_t* typed;
    const char* stored;   // the attribute afterwards, as text; "absent" when removed
};

// Each case gets a fresh field whose presentation is set before binding, and the whole text is
// written at once rather than key by key. The element is shared by all cases, so its attribute
// carries over from one row to the next. The read function fetches the result from the model, not
// from the field.
template <class Field, class T, class Read>
void typeCases(Bench& b, T* element, std::initializer_list<Typed> cases, Read read) {
    for (const Typed& k : cases) {
        Field field;
        // The check is made at compile time, so the helper also accepts field classes that lack
        // SetPresentationHandling.
        if constexpr (requires { field.SetPresentationHandling(true, 0); })
            field.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &b.host));
        field.bindTyped(element, nullptr, false);
        field.SetWindowText(k.typed);
        EXPECT_EQ(read(), k.stored) << "typed '" << u8(CString(k.typed)) << "' in presentation " << k.presentation;
        // The control must be released before the next round attaches another field to the same
        // ID.
        field.UnsubclassWindow();
    }
}

std::string str(uint32_t v) { return std::to_string(v); }

}  // namespace

// Reading stops at the first character that is no digit of the presentation: decimal "12abc" gives
// 12, and binary "102" is read as "10", which is 2. Too large a number is held at 4294967295,
// while "-1" wraps round to the same value. Text without a leading digit, or no text, gives 0.
TEST_F(Bench, UnsignedTextsByPresentation) {
    auto dop = dds->appendDataObjectProps();
    auto coded = dop->getOrCreateDiagCodedType();
    typeCases<CBitLengthUnsignedEdit<OmxDiagCodedType>>(*this, coded.get(), {
        {e_JQVHex, u"ff", "255"}, {e_JQVHex, u"0x1F", "31"}, {e_JQVHex, u"FFFFFFFFF", "4294967295"},
        {e_JQVHex, u"zz", "0"}, {e_JQVHex, u"", "0"},
        {e_JQVDec, u"4294967295", "4294967295"}, {e_JQVDec, u"4294967296", "4294967295"},
        {e_JQVDec, u"2147483648", "2147483648"}, {e_JQVDec, u"-1", "4294967295"},
        {e_JQVDec, u" 12", "12"}, {e_JQVDec, u"12abc", "12"}, {e_JQVDec, u"", "0"},
        {e_JQVBin, u"101", "5"}, {e_JQVBin, u"102", "2"},
    }, [&] { return str(coded->getBitLength()); });

    // The row with presentation 9 rules out binary digits, which would be 111; decimal and
    // hexadecimal both give 7.
    const struct { uint32_t value; int presentation; const char* shown; } shows[] = {
        {255, e_JQVHex, "FF"}, {0, e_JQVHex, "0"}, {5, e_JQVBin, "101"}, {4294967295u, e_JQVDec, "4294967295"}, {7, 9, "7"},
    };
    for (const auto& k : shows) {
        coded->setBitLength(k.value);
        CBitLengthUnsignedEdit<OmxDiagCodedType> field;
        field.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bindTyped(coded.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), k.shown);
        CString cell;
        // A list cell follows the presentation set on the field, just as the edit itself does.
        field.formatValue(coded.object(), cell);
        EXPECT_EQ(u8(cell), k.shown);
        field.UnsubclassWindow();
    }
}

TEST_F(Bench, PresentationSwitchShowsTheNumberAgain) {
    auto coded = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
    coded->setBitLength(255);
    CBitLengthUnsignedEdit<OmxDiagCodedType> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(coded.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "255");
    // The switch must show the stored number anew and not read the old text in the new
    // presentation: "255" taken as hexadecimal would be 597.
    field.SetPresentationHandling(true, e_JQVHex);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "FF");
    EXPECT_EQ(coded->getBitLength(), 255u);
}

TEST_F(Bench, OptionalNumbersAreRemovedByEmptyingAndStayEmptyOnFocusLoss) {
    auto param = dds->appendStructures()->appendParams();
    CountingCreator creator;
    // The creator hands out a parameter the test already holds, so what the field writes can be
    // checked on it directly.
    creator.make = [&] { return ODBObjectPtr(param.object()); };
    CBitPositionUnsignedEditV<OmxParam> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    // The field starts without an element and asks the creator for one when the first text is
    // typed.
    field.bindTyped(nullptr, &creator, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    field.SetWindowText(u"3");
    EXPECT_EQ(creator.asked, 1);
    EXPECT_EQ(param->getBitPosition(), 3u);
    field.SetWindowText(u"");
    EXPECT_FALSE(param->hasBitPosition());
    // Emptying the field removes the attribute and reports this to the creator, which decides
    // whether the element survives. Here it does, so the field stays bound to it.
    EXPECT_EQ(creator.cleared, 1);
    EXPECT_EQ(field.boundObject, reinterpret_cast<OmxParam*>(param.object()));
    // Losing the focus must not turn the empty text into a stored 0, nor leave a change pending in
    // the database.
    leave(field);
    EXPECT_FALSE(param->hasBitPosition());
    EXPECT_EQ(u8(text(IDC_EDIT1)), "");
    EXPECT_FALSE(db()->hasPendingChanges());
    // A creator that discards the emptied element makes the field drop it.
    field.SetWindowText(u"4");
    creator.keep = false;
    field.SetWindowText(u"");
    EXPECT_EQ(field.boundObject, nullptr);
    // A mandatory field stores 0 for the empty text and keeps it empty until the next refresh.
    CBitLengthUnsignedEdit<OmxParam> length;
    ASSERT_TRUE(length.SubclassDlgItem(IDC_EDIT2, &host));
    length.bindTyped(param.get(), nullptr, false);
    length.SetWindowText(u"9");
    length.SetWindowText(u"");
    EXPECT_TRUE(param->hasBitLength());
    EXPECT_EQ(param->getBitLength(), 0u);
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
    length.clear();
    EXPECT_EQ(param->getBitLength(), 0u);
}

TEST_F(Bench, HexadecimalAndDecimalTexts) {
    OmxPhysSegmentPtr seg = manager.getDatabaseRoot()->appendFlashs()->appendEcuMems()->getOrCreatePhysMem()->appendPhysSegments();
    ASSERT_TRUE(seg);
    // Addresses are stored as hexadecimal text. Decimal and binary input is converted, so 255
    // becomes FF and -1 becomes FFFFFFFF, while hexadecimal input is kept as typed. Emptying
    // stores an empty text here, whereas the fill byte below loses its attribute.
    typeCases<CStartAddressEdit<OmxPhysSegment>>(*this, seg.get(), {
        {e_JQVDec, u"-1", "FFFFFFFF"}, {e_JQVDec, u"255", "FF"}, {e_JQVBin, u"101", "5"},
        {e_JQVHex, u"abc", "abc"}, {e_JQVHex, u"", ""},
    }, [&] { return seg->hasStartAddress() ? u8(seg->getStartAddress()) : std::string("absent"); });
    typeCases<CFillbyteEdit<OmxPhysSegment>>(*this, seg.get(), {
        {e_JQVHex, u"ff", "ff"}, {e_JQVHex, u"", "absent"},
    }, [&] { return seg->hasFillbyte() ? u8(seg->getFillbyte()) : std::string("absent"); });

    auto coded = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
    const struct { int presentation; const char* shown; } masks[] = {
        {e_JQVHex, "ff"}, {e_JQVDec, "255"}, {e_JQVBin, "11111111"}};
    for (const auto& k : masks) {
        coded->setBitMask(u"ff");
        CBitMaskEdit<OmxDiagCodedType> field;
        field.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bindTyped(coded.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), k.shown);
        CString cell;
        field.formatValue(coded.object(), cell);
        // Unlike the edit, the cell shows the mask as stored in every presentation.
        EXPECT_EQ(u8(cell), "ff");
        field.UnsubclassWindow();
    }
    // The highest 32-bit address must appear as an unsigned number, not as -1.
    seg->setEndAddress(u"FFFFFFFF");
    {
        CEndAddressEdit<OmxPhysSegment> field;
        field.SetPresentationHandling(true, e_JQVDec);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bindTyped(seg.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), "4294967295");
        field.UnsubclassWindow();
    }
}

// The flash offsets hold hexBinary digits: every presentation shows and takes the number they
// make, what is typed is stored in pairs of digits, and a stored text keeps its form.
TEST_F(Bench, FlashOffsetsShowAndTakeTheNumberTheirHexDigitsMake) {
    auto offset = manager.getDatabaseRoot()->appendFlashs()->appendEcuMems()->getOrCreateMem()
                      ->appendDatablocks()->getOrCreateTargetAddrOffset();
    ASSERT_TRUE(offset);
    // 6ab9 makes 6*4096 + 10*256 + 11*16 + 9 = 27321, and surrounding blanks do not count. The
    // limit is on the value and not on the number of digits: 0000000010 has ten digits and is
    // still 16, while 0123456789 needs more than 32 bits.
    const struct { const char16_t* stored; int presentation; const char* shown; } shows[] = {
        {u"6ab9", e_JQVDec, "27321"}, {u"  6ab9 ", e_JQVDec, "27321"}, {u"6ab9", e_JQVHex, "6ab9"},
        {u"10", e_JQVDec, "16"}, {u"05", e_JQVBin, "101"}, {u"FFFFFFFF", e_JQVDec, "4294967295"},
        {u"0000000010", e_JQVDec, "16"},
        // No 32-bit number: shown as stored where the digits are shown, nowhere else.
        {u"0123456789", e_JQVDec, ""}, {u"0123456789", e_JQVHex, "0123456789"}, {u"zz", e_JQVDec, ""},
        {u"", e_JQVDec, ""},
    };
    for (const auto& k : shows) {
        SCOPED_TRACE(u8(CString(k.stored)));
        offset->setNegativeOffset(k.stored);
        offset->setPositiveOffset(k.stored);
        CNegativeOffsetEdit<OmxTargetAddrOffset> negative;
        CPositiveOffsetEdit<OmxTargetAddrOffset> positive;
        negative.SetPresentationHandling(true, k.presentation);
        positive.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(negative.SubclassDlgItem(IDC_EDIT1, &host));
        ASSERT_TRUE(positive.SubclassDlgItem(IDC_EDIT2, &host));
        negative.bindTyped(offset.get(), nullptr, false);
        positive.bindTyped(offset.get(), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), k.shown);
        EXPECT_EQ(u8(text(IDC_EDIT2)), k.shown);
        EXPECT_EQ(u8(offset->getNegativeOffset()), u8(CString(k.stored))) << "shown, never written";
        negative.UnsubclassWindow();
        positive.UnsubclassWindow();
    }
    auto negativeText = [&] { return u8(offset->getNegativeOffset()); };
    auto positiveText = [&] { return u8(offset->getPositiveOffset()); };
    // An odd number of digits gets a leading zero: 4095 is FFF and is stored as 0FFF, and 0
    // becomes 00. Converted numbers come out in capitals, typed hexadecimal digits keep their
    // case, and an empty text stays empty without padding.
    const std::initializer_list<Typed> typed = {
        {e_JQVDec, u"16", "10"}, {e_JQVDec, u"27321", "6AB9"}, {e_JQVDec, u"4095", "0FFF"}, {e_JQVDec, u"0", "00"},
        {e_JQVDec, u"4294967295", "FFFFFFFF"}, {e_JQVBin, u"101", "05"},
        {e_JQVHex, u"6ab9", "6ab9"}, {e_JQVHex, u"abc", "0abc"}, {e_JQVHex, u"", ""},
    };
    typeCases<CNegativeOffsetEdit<OmxTargetAddrOffset>>(*this, offset.get(), typed, negativeText);
    typeCases<CPositiveOffsetEdit<OmxTargetAddrOffset>>(*this, offset.get(), typed, positiveText);
}

TEST_F(Bench, NumbersHeldAsText) {
    auto limit = dds->appendDataObjectProps()->getOrCreateInternalConstr()->getOrCreateLowerLimit();
    // The content is free text that is read as a decimal number. A blank in front is accepted, but
    // one behind or inside, a sign, or a fraction makes the field show nothing.
    const struct { const char16_t* stored; int presentation; const char* shown; } shows[] = {
        {u"12", e_JQVHex, "C"}, {u"12 ", e_JQVHex, ""}, {u"1.5", e_JQVHex, ""}, {u" 12", e_JQVDec, "12"},
        {u"", e_JQVDec, ""}, {u"x", e_JQVDec, ""}, {u"1 2", e_JQVDec, ""}, {u"-3", e_JQVHex, ""},
        {u"+3", e_JQVDec, ""},
    };
    for (const auto& k : shows) {
        limit->setContent(k.stored);
        CContentStringToUnsignedEdit<OmxLimit> field;
        field.SetPresentationHandling(true, k.presentation);
        ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
        field.bindTyped(omxCast<OmxLimit>(limit.object()), nullptr, false);
        EXPECT_EQ(u8(text(IDC_EDIT1)), k.shown) << u8(CString(k.stored));
        field.UnsubclassWindow();
    }
    // Hexadecimal and binary input is converted to decimal text, so C is stored as 12 and an empty
    // text as 0. In decimal the text goes in unchanged, which is why both the empty text and "7x"
    // are kept as they are.
    typeCases<CContentStringToUnsignedEdit<OmxLimit>>(*this, omxCast<OmxLimit>(limit.object()), {
        {e_JQVHex, u"C", "12"}, {e_JQVHex, u"", "0"}, {e_JQVBin, u"", "0"}, {e_JQVDec, u"", ""}, {e_JQVDec, u"7x", "7x"},
    }, [&] { return u8(limit->getContent()); });
}

TEST_F(Bench, LevelsOutsideAByteAreNotStoredAndTheFieldSaysWhy) {
    auto dtc = dds->appendDtcDops()->getOrCreateDtcs()->appendDtcs();
    ASSERT_TRUE(dtc);
    dtc->setLevel(4);
    CLevelByteEditV<OmxDtc> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bindTyped(dtc.get(), nullptr, false);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "4");
    // 300 does not fit in a byte. It is neither cut nor held at 255: the model keeps 4 and the
    // field goes back to showing it.
    field.SetWindowText(u"300");
    EXPECT_EQ(dtc->getLevel(), 4u);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "4");
    CString title, said;
    EXPECT_TRUE(AfxGetEditBalloonTip(field.m_hWnd, title, said)) << "the refusal says why";
    EXPECT_EQ(u8(said), "The number lies from 0 to 255: the value kept is shown again.");
    field.HideBalloonTip();
    field.SetWindowText(u"7");
    EXPECT_EQ(dtc->getLevel(), 7u);
    // An empty text is not out of range; it removes the optional level.
    field.SetWindowText(u"");
    EXPECT_FALSE(dtc->hasLevel());
}

TEST_F(Bench, SignedAndFloatingPointValues) {
    auto dim = variant->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendPhysicalDimensions();
    ASSERT_TRUE(dim);
    // A signed field takes the leading number, so "2x" gives 2, and emptying removes the exponent
    // instead of storing 0.
    typeCases<CLengthExpIntEditV<OmxPhysicalDimension>>(*this, dim.get(), {
        {e_JQVDec, u"-3", "-3"}, {e_JQVDec, u"2x", "2"}, {e_JQVDec, u"", "absent"},
    }, [&] { return dim->hasLengthExp() ? std::to_string(dim->getLengthExp()) : std::string("absent"); });

    auto unit = variant->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits();
    CFactorSiToUnitDoubleEditV<OmxUnit> factor;
    ASSERT_TRUE(factor.SubclassDlgItem(IDC_EDIT1, &host));
    factor.bindTyped(unit.get(), nullptr, false);
    factor.SetWindowText(u"2.5");
    EXPECT_EQ(unit->getFactorSiToUnit(), 2.5);
    // Text that is no number is stored as 0 and not refused, unlike a level outside its range.
    factor.SetWindowText(u"abc");
    EXPECT_EQ(unit->getFactorSiToUnit(), 0.0);
    // The value is set in the model and the bound field follows, showing a large number in
    // exponent form.
    unit->setFactorSiToUnit(1e20);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "1e+20");
    factor.SetWindowText(u"");
    EXPECT_FALSE(unit->hasFactorSiToUnit());
}

// The bit mask of a positive-response suppression: unsigned 32 bits in decimal and binary, kept as
// typed in hexadecimal.
TEST(SuppressionBitMask, PresentationsAndWhatIsStored) {
    // The show, store and clear functions are called directly on a model object, without a field
    // or window, in a database of the test's own that is released at the end.
    ODB* db = createKelmotDb(nullptr);
    OmxDiagServicePtr s(OmxDiagLayerPtr(db->getRoot()->appendDiagLayerContainers()->appendBaseVariants().object())
                            ->appendDiagComms(14));
    OmxPosResponseSuppressablePtr p = s->getOrCreatePosResponseSuppressable();
    using Kind = numkind::SuppressionBitMask<AttrBitMask>;
    struct Show { const char16_t* stored; const char* hex; const char* dec; const char* bin; };
    // 123456789 is a hexadecimal text beyond 32 bits. Decimal and binary show it held at the
    // highest value, thirty-two ones in binary, whereas the flash offsets show nothing for such a
    // text.
    const Show shows[] = {
        {u"FF", "FF", "255", "11111111"},
        {u"ff", "ff", "255", "11111111"},
        {u"80000000", "80000000", "2147483648", "10000000000000000000000000000000"},
        {u"123456789", "123456789", "4294967295", "11111111111111111111111111111111"},
        {u"", "", "", ""},
        {u"XY", "XY", "", ""},   // no hexadecimal number: empty, never rewritten
    };
    for (const Show& c : shows) {
        SCOPED_TRACE(kelmot::test::utf8(CString(c.stored)));
        p->setBitMask(c.stored);
        EXPECT_EQ(kelmot::test::utf8(Kind::show(*p.get(), e_JQVHex)), c.hex);
        EXPECT_EQ(kelmot::test::utf8(Kind::show(*p.get(), e_JQVDec)), c.dec);
        EXPECT_EQ(kelmot::test::utf8(Kind::show(*p.get(), e_JQVBin)), c.bin);
        // Showing a value must leave the stored text alone, including its case and any digits that
        // do not fit.
        EXPECT_EQ(kelmot::test::utf8(CString(p->getBitMask().c_str())), kelmot::test::utf8(CString(c.stored)));
    }
    struct Store { const char16_t* typed; int presentation; const char* stored; };
    // 4294967296 is one above the range, so FFFFFFFF is stored and the result still counts as
    // Stored. Zero stays a single digit, without the pairing used for flash offsets.
    const Store stores[] = {
        {u"ff", e_JQVHex, "ff"},          {u"255", e_JQVDec, "FF"},
        {u"11111111", e_JQVBin, "FF"},    {u"4294967296", e_JQVDec, "FFFFFFFF"},
        {u"2147483648", e_JQVDec, "80000000"}, {u"0", e_JQVDec, "0"},
        {u"", e_JQVDec, ""},
    };
    for (const Store& c : stores) {
        SCOPED_TRACE(kelmot::test::utf8(CString(c.typed)));
        EXPECT_EQ(Kind::store(*p.get(), CString(c.typed), c.presentation), NumWrite::Stored);
        EXPECT_EQ(kelmot::test::utf8(CString(p->getBitMask().c_str())), c.stored);
    }
    // A known value is put back first, so the check after the refusal proves that nothing was
    // written. "12a" is refused as a whole here, while the bit length field would take the leading
    // 12.
    p->setBitMask(u"FF");
    EXPECT_EQ(Kind::store(*p.get(), CString(u"12a"), e_JQVDec), NumWrite::Refused);
    EXPECT_EQ(kelmot::test::utf8(CString(p->getBitMask().c_str())), "FF");
    Kind::clear(*p.get());
    EXPECT_FALSE(p->hasBitMask());
    db->release();
}


namespace {

// Keys typed one by one into an empty field, as the keyboard delivers them.
template <class Field, class T, class Read>
void typeKeys(Bench& b, T* element, int presentation, const char16_t* keys, const char* stored, Read read) {
    // Unlike typeCases, which replaces the whole text, this helper sends one WM_CHAR per key, so
    // the field can turn away single characters while the text grows.
    Field field;
    if constexpr (requires { field.SetPresentationHandling(true, 0); }) field.SetPresentationHandling(true, presentation);
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &b.host));
    field.bindTyped(element, nullptr, false);
    // The text is emptied after binding, since the field may already show a number from an earlier
    // call on the same element.
    field.SetWindowText(u"");
    for (const char16_t* k = keys; *k; ++k) field.SendMessage(WM_CHAR, *k, 1);
    EXPECT_EQ(read(), stored) << "typed '" << u8(CString(keys)) << "' in presentation " << presentation;
    field.UnsubclassWindow();
}

}  // namespace

// What is typed stays a number of the field's width: an unsigned field takes no sign and no digit
// beyond 32 bits, a signed one none beyond its 32 bits, a floating-point one no exponent that overflows.
TEST_F(Bench, TypedNumbersStayWithinTheFieldsBits) {
    auto coded = dds->appendDataObjectProps()->getOrCreateDiagCodedType();
    const auto bits = [&] { return std::to_string(coded->getBitLength()); };
    typeKeys<CBitLengthUnsignedEdit<OmxDiagCodedType>>(*this, coded.get(), e_JQVDec, u"-5", "5", bits);
    // After 1844674407 any further digit would pass 4294967295, so the rest of the keys are
    // dropped. The number typed is 2 to the power of 64, which would be 0 if it were merely cut to
    // 32 bits.
    typeKeys<CBitLengthUnsignedEdit<OmxDiagCodedType>>(*this, coded.get(), e_JQVDec, u"18446744073709551616", "1844674407", bits);
    // Eight digits, 1FFFFFFF, make 536870911; the ninth would need a 33rd bit.
    typeKeys<CBitLengthUnsignedEdit<OmxDiagCodedType>>(*this, coded.get(), e_JQVHex, u"1FFFFFFFF", "536870911", bits);
    typeKeys<CBitLengthUnsignedEdit<OmxDiagCodedType>>(*this, coded.get(), e_JQVDec, u"16", "16", bits);

    auto block = manager.getDatabaseRoot()->appendFlashs()->appendEcuMems()->getOrCreateMem()->appendDatablocks();
    ASSERT_TRUE(block);
    const auto index = [&] { return u8(block->getLogicalBlockIndex()); };
    typeKeys<CLogicalBlockIndexEdit<OmxDatablock>>(*this, block.get(), e_JQVHex, u"10000000000000000", "10000000", index);
    // The same ten decimal digits are accepted as for the bit length, and 1844674407 is stored as
    // hexadecimal 6DF37F67.
    typeKeys<CLogicalBlockIndexEdit<OmxDatablock>>(*this, block.get(), e_JQVDec, u"18446744073709551616", "6DF37F67", index);

    auto dim = dds->getOrCreateUnitSpec()->appendPhysicalDimensions();
    const auto exp = [&] { return std::to_string(dim->getLengthExp()); };
    // Nine nines fit; a tenth would fall below -2147483648, which the next call shows to be
    // allowed itself.
    typeKeys<CLengthExpIntEditV<OmxPhysicalDimension>>(*this, dim.get(), e_JQVDec, u"-99999999999", "-999999999", exp);
    typeKeys<CLengthExpIntEditV<OmxPhysicalDimension>>(*this, dim.get(), e_JQVDec, u"-2147483648", "-2147483648", exp);

    auto unit = dds->getOrCreateUnitSpec()->appendUnits();
    const auto offset = [&] { return u8(orvadb::getText(unit.object(), unit->getClassMeta()->member("OffsetSiToUnit"))); };
    // 1e40 is a valid double, but the last zero would make it 1e400, beyond the largest one, so
    // that key is dropped.
    typeKeys<COffsetSiToUnitDoubleEditV<OmxUnit>>(*this, unit.get(), e_JQVDec, u"1e400", "1e+40", offset);
    typeKeys<COffsetSiToUnitDoubleEditV<OmxUnit>>(*this, unit.get(), e_JQVDec, u"-2.5e-3", "-0.0025", offset);
}
