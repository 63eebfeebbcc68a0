// The value part of the offline decode (internal to orvadb): a coded value read from the PDU,
// its internal value, the compu method's physical value and the internal constraint's verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/bramkit/JqvTypes.h"
#include "platform/orvadb/omx.h"

namespace orvadb::decode {

using Bytes = std::vector<uint8_t>;

// A decode failure of one parameter.
struct DecodeError {
    uint32_t code = 0;
    std::u16string text;
};

std::u16string ascii(const char* s);
std::u16string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
DecodeError tooShort(size_t at, size_t count, size_t size);
DecodeError cannot(const char* what);
DecodeError notSupported(const char* what);
DecodeError outOfRange(const char* what, uint64_t value, size_t room);
bool fits(size_t at, size_t count, size_t end);
std::optional<double> numberOf(const MString& text);
std::u16string hexText(const Bytes& bytes);
std::u16string decimalText(long long value);

// The coded value of a parameter as it stands in the PDU.
struct Coded {
    int dataType = 0;      // eOmxDataType
    bool isNumber = false;
    uint64_t number = 0;   // the raw bits of an integer or float
    uint32_t bits = 0;     // how many of them carry the value
    Bytes bytes;           // a byte field or string
    size_t end = 0;        // the byte after the value
    bool highLow = true;   // the coded type's byte order
    int encoding = 0;      // its BASE-TYPE-ENCODING
};

// The bit length a PARAM-LENGTH-INFO-TYPE takes from its LENGTH-KEY; an error when there is none.
using LengthKeyLookup = std::function<std::variant<uint64_t, DecodeError>(const OmxDiagCodedType&)>;

// Reads a coded value at byte `at` (bit `bit`), never at or past `end`.
std::variant<Coded, DecodeError> readCoded(const OmxDiagCodedType& ct, const Bytes& pdu, size_t at, uint32_t bit,
                                           size_t end, const LengthKeyLookup& lengthKey);

// The internal value of a coded value: a number (its integer form where it is one) or a text.
struct Internal {
    bool isText = false;
    bool isInteger = false;
    double number = 0;
    int64_t integer = 0;
    std::u16string text;
};
std::variant<Internal, DecodeError> internalOf(const Coded& c, const OmxDiagCodedType& ct);

// The physical value of an internal value.
struct Physical {
    bool isText = false;
    double number = 0;
    std::u16string text;
};
std::variant<Physical, DecodeError> computePhysical(OmxCompuMethod* compu, const Internal& in);

// Where an internal value lies against the DOP's INTERNAL-CONSTR.
JqvRangeInfo constraintOf(OmxInternalConstr* constr, const Internal& in);

// Whether x lies inside the limits; absent limits do not bound, and an absent upper limit is
// the lower one when pointIfNoUpper.
bool inLimits(const OmxLimit* lower, const OmxLimit* upper, double x, bool pointIfNoUpper);

}  // namespace orvadb::decode
