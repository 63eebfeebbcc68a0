/*
 * Turns the runtime enumerations into short texts by using the value as an index into one table
 * per enumeration, and holds the process-wide count of live runtime objects. The order of a table
 * must follow its enumeration.
 */
#include "platform/bramkit/JqvTypes.h"

#include "platform/bramkit/JqvObject.h"

#include <iterator>

namespace {

template <class E, size_t N>
const char16_t* textOf(const char16_t* const (&texts)[N], E value) {
    // Widened to a signed type so that a negative value fails the range test; data type 16 is past
    // the 16 entries and gives null too.
    const auto i = static_cast<int64_t>(value);
    return i >= 0 && i < static_cast<int64_t>(N) ? texts[i] : nullptr;
}

const char16_t* const kDataTypes[] = {
    nullptr,    u"A_ASCIISTRING", u"A_BITFIELD", u"A_BYTEFIELD", u"A_FLOAT32",        u"A_FLOAT64",
    u"A_INT16", u"A_INT32",       u"A_INT8",     u"A_UINT16",    u"A_UINT8",          u"A_UINT32",
    u"A_UNICODE2STRING",          u"A_UTF8STRING", u"STRUCTURE", u"DTC"};
const char16_t* const kSeverities[] = {nullptr, u"INFO", u"WARNING", u"ERROR", u"FATAL"};
const char16_t* const kRanges[] = {nullptr, u"VALID", u"NOT_VALID", u"NOT_DEFINED", u"NOT_AVAILABLE", u"NO_VALUE",
                                   u"OUT_OF_RANGE", u"NO_CONSTRAINT"};

}  // namespace

std::atomic<int64_t>& JqvObjectImpl::liveObjects() {
    // Created on first use, so objects built during static initialization are counted as well.
    static std::atomic<int64_t> count{0};
    return count;
}

const char16_t* EnumToString::getShortString(JqvDataType value) { return textOf(kDataTypes, value); }
const char16_t* EnumToString::getShortString(JqvSeverity value) { return textOf(kSeverities, value); }
const char16_t* EnumToString::getShortString(JqvRangeInfo value) { return textOf(kRanges, value); }
