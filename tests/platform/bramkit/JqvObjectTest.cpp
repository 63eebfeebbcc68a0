// The runtime object base: its process-wide live count, the exception's code and the range texts.
#include "platform/bramkit/JqvObject.h"
#include "platform/bramkit/JqvTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty derived type is enough, since the counting sits in the base.
struct Thing : JqvObjectImpl {};

}  // namespace

TEST(JqvObject, TheLiveCountFollowsEveryObjectUntilItsLastReferenceGoes) {
    // The count covers the whole process, so the checks are relative to this starting value rather
    // than to zero.
    const int64_t before = JqvObjectImpl::getLiveCount();
    {
        JqvPtr<Thing> a(new Thing);
        // Copying the pointer shares the object: three pointers, but two objects, hence `before +
        // 2`.
        JqvPtr<Thing> b = a;
        JqvPtr<Thing> c(new Thing);
        EXPECT_EQ(JqvObjectImpl::getLiveCount(), before + 2);
        a = JqvPtr<Thing>();
        EXPECT_EQ(JqvObjectImpl::getLiveCount(), before + 2);   // b still holds it
        c = JqvPtr<Thing>();
        EXPECT_EQ(JqvObjectImpl::getLiveCount(), before + 1);
    }
    // Leaving the block dropped `b`, the last reference to the first object.
    EXPECT_EQ(JqvObjectImpl::getLiveCount(), before);
}

TEST(JqvObject, AnExceptionCarriesItsTextAndCode) {
    try {
        throw JqvException("no text", 0x103);
    } catch (const JqvException& e) {
        EXPECT_EQ(std::string(e.what()), "no text");
        EXPECT_EQ(e.getCode(), 0x103u);
    }
    // An exception made without a code reports 0.
    EXPECT_EQ(JqvException("plain").getCode(), 0u);
}

TEST(JqvObject, RangeInfosAfterTheFirstSixHaveTheirTexts) {
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_RANGE_NO_VALUE)), u"NO_VALUE");
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_RANGE_OUT_OF_RANGE)), u"OUT_OF_RANGE");
    EXPECT_EQ(std::u16string(EnumToString::getShortString(eJQV_RANGE_NO_CONSTRAINT)), u"NO_CONSTRAINT");
    // A value without a text gives a null pointer, so it is compared directly; building a
    // std::u16string from null, as in the lines above, would be undefined.
    EXPECT_EQ(EnumToString::getShortString(static_cast<JqvRangeInfo>(8)), nullptr);
}
