// The enumerations shared by the runtime libraries, and their short texts.
#pragma once

#include <cstdint>

// Data types of runtime parameters and values.
enum JqvDataType : int32_t {
    eJQV_NONE = 0,
    eJQV_A_ASCIISTRING = 1,
    eJQV_A_BITFIELD = 2,
    eJQV_A_BYTEFIELD = 3,
    eJQV_A_FLOAT32 = 4,
    eJQV_A_FLOAT64 = 5,
    eJQV_A_INT16 = 6,
    eJQV_A_INT32 = 7,
    eJQV_A_INT8 = 8,
    eJQV_A_UINT16 = 9,
    eJQV_A_UINT8 = 10,
    eJQV_A_UINT32 = 11,
    eJQV_A_UNICODE2STRING = 12,
    eJQV_A_UTF8STRING = 13,
    eJQV_STRUCTURE = 14,
    eJQV_DTC = 15,
};

enum JqvSeverity : int32_t {
    eJQV_SEV_NONE = 0,
    eJQV_SEV_INFO = 1,
    eJQV_SEV_WARNING = 2,
    eJQV_SEV_ERROR = 3,
    eJQV_SEV_FATAL = 4,
};

// Where a decoded value lies against what its data object allows.
enum JqvRangeInfo : int32_t {
    eJQV_RANGE_UNKNOWN = 0,
    eJQV_RANGE_VALID = 1,
    eJQV_RANGE_NOT_VALID = 2,
    eJQV_RANGE_NOT_DEFINED = 3,
    eJQV_RANGE_NOT_AVAILABLE = 4,
    eJQV_RANGE_NO_VALUE = 5,
    // Outside the limits of the internal constraint.
    eJQV_RANGE_OUT_OF_RANGE = 6,
    // The data object has no internal constraint to check against.
    eJQV_RANGE_NO_CONSTRAINT = 7,
};

class EnumToString {
public:
    // The short text of a value; null for a value without one.
    static const char16_t* getShortString(JqvDataType value);
    static const char16_t* getShortString(JqvSeverity value);
    static const char16_t* getShortString(JqvRangeInfo value);
};
