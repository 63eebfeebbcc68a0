// What the data types of the model hold: the values a BASE-DATA-TYPE can take, its bits, and the
// physical type a DOP's compu method calls for. eOmxDataType and eOmxPhysicalDataType share their
// numbers, so every function takes either.
#pragma once

#include "platform/orvadb/omx.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvadb {

bool isStringType(int dataType);    // A_ASCIISTRING, A_UNICODE2STRING, A_UTF8STRING
bool isIntegerType(int dataType);   // A_INT32, A_UINT32
// The bits a value of a number type takes; 0 for the others, whose length has no such bound.
uint32_t dataTypeBits(int dataType);
// Whether a BIT-LENGTH suits a coded type of the type: a whole number from 1 up to its bits (up
// to the largest unsigned 32-bit number where it has none).
bool bitLengthFits(int dataType, double length);
// The lengths that suit it, as a message names them: "1 to 32", "at least 1".
std::string bitLengthRange(int dataType);
// A decimal number as ODX writes one (no hexadecimal, no infinity); none for other text.
std::optional<double> readNumber(std::u16string_view text);
// Whether the type can hold the number: an integer in range for A_INT32 and A_UINT32, a finite
// number in range for the floats; true for the other types.
bool holdsNumber(int dataType, double value);
// Whether the text is a value of the type: a number it holds, hexadecimal byte pairs for
// A_BYTEFIELD, any text for the strings (and for no type).
bool readsAsType(std::u16string_view text, int dataType);
// Whether the text is a SHORT-NAME as the check takes one: 1 to 128 letters, digits and "_".
bool isValidShortName(std::u16string_view name);
// The bits of a coded type that hold every value alike: the BIT-LENGTH of a STANDARD-LENGTH-TYPE
// of an integer type; 0 for the others (their length varies or their type has no such bound).
uint32_t fixedCodedBits(const OmxDiagCodedType* coded);
// Whether that many bits of the integer type hold the value: 0 to 2^bits-1 unsigned, two's
// complement signed; true for no bits and for the other types.
bool holdsInBits(int dataType, uint32_t bits, double value);
// The values they hold, as a message names them: "0 to 255".
std::string bitsRange(int dataType, uint32_t bits);

// The types of a DATA-OBJECT-PROP or DTC-DOP, found from the DOP or from its COMPU-METHOD.
struct DopTypes {
    ODBObjectPtr dop;
    OmxCompuMethodPtr method;
    OmxPhysicalTypePtr physical;
    OmxDiagCodedTypePtr coded;
};
DopTypes dopTypesOf(ODBObject* dopOrMethod);

// Whether the physical type is still the one a new DOP gets: A_UINT32 without DISPLAY-RADIX or
// PRECISION (a radix is an author's choice of the unsigned type).
bool isNeutralPhysicalType(const OmxPhysicalType* physical);
// The BASE-DATA-TYPE a method of that category calls for while the physical type is neutral:
// A_UNICODE2STRING for TEXTTABLE, A_FLOAT64 for LINEAR, SCALE-LINEAR, RAT-FUNC and SCALE-RAT-FUNC
// once one of its coefficients, limits or constants is not an integer (method may be null).
// Otherwise the type's own (0 without one).
int physicalTypeFor(const OmxPhysicalType* physical, int category, const OmxCompuMethod* method);
// Gives the DOP the physical type its compu method calls for; true when that changed it. Does
// nothing while an undo or redo replays its steps.
bool fitPhysicalType(ODBObject* dopOrMethod);

}  // namespace orvadb
