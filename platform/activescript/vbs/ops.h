// Conversions and operators with VBScript's rules for variants.
#pragma once
#include "platform/activescript/vbs/ast.h"
#include "platform/activescript/vbs/value.h"

#include <string>

namespace vbs {

// The value of an object (its default property); other values as they are.
Value scalar(const Value& v);
// Hook for reading an object's default property; set by the interpreter.
extern Value (*defaultValueHook)(IDispatch* o);
extern std::u16string (*objectTypeNameHook)(IDispatch* o);

double toDouble(const Value& v);
int32_t toLong(const Value& v);      // rounds half to even; Overflow outside 32 bits
int16_t toInteger(const Value& v);
bool toBool(const Value& v);
std::u16string toStr(const Value& v);  // CStr; Null is "Invalid use of Null"
std::u16string toStrOrEmpty(const Value& v);  // Null as ""
double toDate(const Value& v);
int64_t toCurrency(const Value& v);
// A numeric subtype for arithmetic: strings become Double, Empty Integer 0.
Value toNumeric(const Value& v);
bool parseNumber(const std::u16string& s, double& out);
bool isNumericText(const Value& v);
std::u16string numberText(double d, int digits = 15);
double roundHalfEven(double d);

Value unary(Op op, const Value& a);
Value binary(Op op, const Value& a, const Value& b, uint8_t lit = 0);
// -1, 0, 1, or 2 when either side is Null.
int compare(const Value& a, const Value& b, bool text = false, uint8_t lit = 0);
bool sameObject(const Value& a, const Value& b);

std::u16string typeName(const Value& v);
int varType(const Value& v);

std::u16string utf8To16(const std::string& s);
std::string utf16To8(const std::u16string& s);

}  // namespace vbs
