/*
 * Builds the decode's result objects, whose texts are moved in, and guards the two reads that can
 * fail: a value's text and a child by index.
 */
#include "platform/tekrun/TekrunParameter.h"

TekrunError::TekrunError(JqvSeverity severity, uint32_t code, std::u16string description, uint32_t vendorCode,
                         std::u16string vendorDescription)
    : m_severity(severity), m_code(code), m_description(std::move(description)), m_vendorCode(vendorCode),
      m_vendorDescription(std::move(vendorDescription)) {}

TekrunValue::TekrunValue(JqvDataType type, int64_t number, std::u16string text)
    : m_type(type), m_number(number), m_text(std::move(text)), m_converted(false), m_hasText(true) {}

// Marks the value as converted even when it has no text; `getInt32` still gives the number then,
// while `getText` throws.
TekrunValue::TekrunValue(JqvDataType type, int64_t number, std::u16string text, bool hasText)
    : m_type(type), m_number(number), m_text(std::move(text)), m_converted(true), m_hasText(hasText) {}

std::u16string TekrunValue::getText() const {
    if (!m_hasText) throw JqvException("the value has no text", kTekrunErrorNoMatch);
    return m_text;
}

TekrunParameter::TekrunParameter(std::u16string shortName, JqvDataType type)
    : m_shortName(std::move(shortName)), m_type(type) {}

// With two children, index 2 gives an empty pointer instead of an exception.
JqvPtr<TekrunParameter> TekrunParameter::getChild(uint32_t i) const {
    return i < m_children.size() ? m_children[i] : JqvPtr<TekrunParameter>();
}
