/*
 * Checks the conversion between hex text and bytes in both directions, and that rejected text
 * leaves the field as it was. The first test runs a table through parsing, both written forms and
 * parsing again; the second keeps one field through several failing calls.
 */
#include <gtest/gtest.h>

#include "platform/lorvane/JqvByteField.h"

TEST(JqvByteField, ReadsPairsWithSeparatorsAndWritesUpperCase) {
    struct Case {
        const char16_t* text;
        std::vector<uint8_t> bytes;
        const char16_t* plain;
        const char16_t* comma;
    } cases[] = {
        {u"", {}, u"", u""},
        {u"01a2ff", {0x01, 0xA2, 0xFF}, u"01A2FF", u"01,A2,FF"},
        {u"01 A2,ff", {0x01, 0xA2, 0xFF}, u"01A2FF", u"01,A2,FF"},
        {u" ,, 7 ", {0x07}, u"07", u"07"},
        {u"123", {0x01, 0x23}, u"0123", u"01,23"},
    };
    // Spaces and commas are skipped wherever they stand. An odd number of digits is filled with a
    // zero in front: "123" is read as 0123, giving 01 and 23.
    for (const Case& c : cases) {
        auto f = JqvByteFieldImpl::createInstance();
        f->init(c.text);
        EXPECT_EQ(f->getBytes(), c.bytes);
        EXPECT_EQ(f->getString(), c.plain);
        EXPECT_EQ(f->getString(u','), c.comma);
        // What it writes reads back as the same bytes, with or without the separator.
        auto back = JqvByteFieldImpl::createInstance();
        back->init(f->getString(u','));
        EXPECT_EQ(back->getBytes(), c.bytes);
        back->init(f->getString());
        EXPECT_EQ(back->getBytes(), c.bytes);
    }
}

// The field holds AB before each bad text, so a partly stored parse, such as the 1 of "1G", would
// show.
TEST(JqvByteField, OtherCharactersThrowAndChangeNothing) {
    auto f = JqvByteFieldImpl::createInstance();
    f->init(u"AB");
    for (const char16_t* bad : {u"0x12", u"1G", u"12;34", u"1-2"}) {
        EXPECT_THROW(f->init(bad), JqvByteFieldError);
        EXPECT_EQ(f->getString(), u"AB");
    }
    EXPECT_EQ(f->left(0)->getLength(), 0u);
    // Asking for more bytes than there are gives all of them, here one, rather than an error.
    EXPECT_EQ(f->left(5)->getString(), u"AB");
}
