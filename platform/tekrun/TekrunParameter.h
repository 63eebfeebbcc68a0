// The runtime result of a decode: parameters with their values, error objects and children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bramkit/JqvObject.h"
#include "platform/bramkit/JqvTypes.h"

// What went wrong in a decode, for the response as a whole or for one parameter.
class TekrunError : public JqvObjectImpl {
public:
    TekrunError(JqvSeverity severity, uint32_t code, std::u16string description, uint32_t vendorCode = 0,
                std::u16string vendorDescription = {});
    JqvSeverity getSeverity() const { return m_severity; }
    uint32_t getCode() const { return m_code; }
    const std::u16string& getCodeDescription() const { return m_description; }
    uint32_t getVendorCode() const { return m_vendorCode; }
    const std::u16string& getVendorCodeDescription() const { return m_vendorDescription; }

private:
    JqvSeverity m_severity;
    uint32_t m_code;
    std::u16string m_description;
    uint32_t m_vendorCode;
    std::u16string m_vendorDescription;
};

// Error codes of the decode. Every one but the last comes with error severity on the parameter
// it concerns, and the first of them is repeated on the response.
enum : uint32_t {
    // The PDU (or the request PDU a MATCHING-REQUEST-PARAM reads) ends inside the parameter.
    kTekrunErrorPduTooShort = 0x101,
    // The data says something the decode cannot follow: a coded type without BIT-LENGTH, a
    // compu method without the scales it needs, a parameter whose position is unknown.
    kTekrunErrorNotDecodable = 0x102,
    // No COMPU-SCALE, table row, CASE or DTC holds the value.
    kTekrunErrorNoMatch = 0x103,
    // A reference (ODXLINK or short name) names nothing.
    kTekrunErrorUnresolved = 0x104,
    // A constant or a matching request parameter differs from what was expected.
    kTekrunErrorMismatch = 0x105,
    // A length or item count read from the PDU that the PDU cannot hold.
    kTekrunErrorLengthOutOfRange = 0x106,
    // Structures, fields and cases nested more than 32 deep.
    kTekrunErrorNestingTooDeep = 0x107,
    // A kind the offline decode leaves out; its description starts "not supported offline: ".
    kTekrunErrorNotSupported = 0x108,
    // Bytes after the last parameter: a warning on the response only.
    kTekrunErrorBytesLeft = 0x109,
};

// A decoded value. Its status test tells a value that a computation turned into a physical
// text (its text form is what to show) from a plain number (shown in the display radix).
class TekrunValue : public JqvObjectImpl {
public:
    // A plain number.
    TekrunValue(JqvDataType type, int64_t number, std::u16string text);
    // A converted value; a value without text (hasText false) throws when its text is read.
    TekrunValue(JqvDataType type, int64_t number, std::u16string text, bool hasText);
    JqvDataType getDataType() const { return m_type; }
    bool isConverted() const { return m_converted; }
    // Throws JqvException when the value has no text; a value of another runtime may throw
    // what its own conversion throws.
    virtual std::u16string getText() const;
    int32_t getInt32() const { return static_cast<int32_t>(m_number); }

private:
    JqvDataType m_type;
    int64_t m_number;
    std::u16string m_text;
    bool m_converted;
    bool m_hasText;
};

class TekrunParameter : public JqvObjectImpl {
public:
    TekrunParameter(std::u16string shortName, JqvDataType type);
    const std::u16string& getShortName() const { return m_shortName; }
    JqvDataType getDataType() const { return m_type; }
    JqvPtr<TekrunValue> getValue() const { return m_value; }
    void setValue(TekrunValue* value) { m_value = JqvPtr<TekrunValue>(value); }
    // 16 hexadecimal, 10 decimal, 2 binary, 8 octal.
    int getDisplayRadix() const { return m_radix; }
    void setDisplayRadix(int radix) { m_radix = radix; }
    const std::u16string& getUnitText() const { return m_unit; }
    void setUnitText(std::u16string unit) { m_unit = std::move(unit); }
    JqvRangeInfo getRangeInfo() const { return m_range; }
    void setRangeInfo(JqvRangeInfo range) { m_range = range; }
    JqvPtr<TekrunError> getError() const { return m_error; }
    void setError(TekrunError* error) { m_error = JqvPtr<TekrunError>(error); }
    // A runtime object the decode attached (the DTC of a DTC parameter), may be null.
    JqvPtr<JqvObject> getAttachment() const { return m_attachment; }
    void setAttachment(JqvObject* object) { m_attachment = JqvPtr<JqvObject>(object); }

    uint32_t getChildCount() const { return static_cast<uint32_t>(m_children.size()); }
    // Null beyond the last.
    JqvPtr<TekrunParameter> getChild(uint32_t i) const;
    void addChild(TekrunParameter* child) { m_children.emplace_back(child); }

private:
    std::u16string m_shortName;
    JqvDataType m_type;
    JqvPtr<TekrunValue> m_value;
    int m_radix = 10;
    std::u16string m_unit;
    JqvRangeInfo m_range = eJQV_RANGE_UNKNOWN;
    JqvPtr<TekrunError> m_error;
    JqvPtr<JqvObject> m_attachment;
    std::vector<JqvPtr<TekrunParameter>> m_children;
};
