/*
 * Pulls nodes one at a time from a libxml2 text reader and turns parser trouble or refused content
 * into one lasting error text. An open method creates the reader and setup() hooks up the error
 * callback; next() and skip() then pass the read's result through checkRead() and, when there is a
 * node, checkNode(). Messages from the callback are parked until checkRead() looks at them. Once
 * m_error is set, both moves return -1 without reading.
 */
#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

namespace odx {

namespace {

void readerErrorHandler(void* arg, const char* msg, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator)
{
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR)
        return;
    auto* self = static_cast<SafeXmlReader*>(arg);
    self->noteParserError(msg, locator ? xmlTextReaderLocatorLineNumber(locator) : 0);
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

int safeXmlParseOptions()
{
    // Entities stay unexpanded, no DTD is fetched or applied, nothing goes over the network,
    // and libxml2's own size and amplification limits stay in force (no XML_PARSE_HUGE).
    return XML_PARSE_NONET | XML_PARSE_NOXINCNODE | XML_PARSE_COMPACT;
}

std::string formatXmlError(const std::string& file, int line, const std::string& reason)
{
    return "Error: " + file + "(" + std::to_string(line) + "): " + reason;
}

SafeXmlReader::~SafeXmlReader()
{
    if (m_reader)
        xmlFreeTextReader(m_reader);
}

bool SafeXmlReader::setup()
{
    if (!m_reader) {
        if (m_error.empty())
            m_error = formatXmlError(m_name, 0, "cannot be opened");
        return false;
    }
    // The callback gets `this`, so the object has to stay at its address while m_reader lives.
    xmlTextReaderSetErrorHandler(m_reader, readerErrorHandler, this);
    return true;
}

bool SafeXmlReader::openFile(const std::string& path, const std::string& displayName)
{
    m_name = displayName;
    m_reader = xmlReaderForFile(path.c_str(), nullptr, safeXmlParseOptions());
    return setup();
}

bool SafeXmlReader::openMemory(const char* data, size_t size, const std::string& displayName)
{
    m_name = displayName;
    // xmlReaderForMemory takes an int length, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT32_MAX)) {
        m_error = formatXmlError(m_name, 0, "the document is too large");
        return false;
    }
    m_reader = xmlReaderForMemory(data, static_cast<int>(size), nullptr, nullptr, safeXmlParseOptions());
    return setup();
}

int SafeXmlReader::line() const
{
    if (!m_reader)
        return 0;
    // the node's own line; the parser itself may already be further on
    if (xmlNodePtr n = xmlTextReaderCurrentNode(m_reader)) {
        long l = xmlGetLineNo(n);
        if (l > 0)
            return static_cast<int>(l);
    }
    return xmlTextReaderGetParserLineNumber(m_reader);
}

void SafeXmlReader::noteParserError(const char* message, int line)
{
    std::string text = trimmed(message ? message : "");
    // other writers forget to declare xsi; the document is still readable
    if (text.rfind("Namespace prefix", 0) == 0) {
        m_warnings.push_back(m_name + "(" + std::to_string(line) + "): " + text);
        return;
    }
    // The first message stays and later ones are dropped; checkRead() turns it into m_error after
    // the read that raised it.
    if (m_parserMessage.empty()) {
        m_parserMessage = trimmed(message ? message : "malformed XML");
        m_parserLine = line;
    }
}

void SafeXmlReader::fail(const std::string& reason)
{
    if (m_error.empty())
        m_error = formatXmlError(m_name, line(), reason);
}

int SafeXmlReader::checkRead(int rc)
{
    if (rc < 0 || !m_parserMessage.empty()) {
        m_error = formatXmlError(m_name, m_parserLine ? m_parserLine : line(),
                                 m_parserMessage.empty() ? "malformed XML" : m_parserMessage);
        return -1;
    }
    return rc;
}

int SafeXmlReader::checkNode()
{
    m_type = xmlTextReaderNodeType(m_reader);
    switch (m_type) {
    case XML_READER_TYPE_ELEMENT:
        // The root has depth 0, so an element at depth 200 still passes and one at 201 is refused.
        if (xmlTextReaderDepth(m_reader) > kMaxXmlDepth) {
            fail("elements are nested too deeply");
            return -1;
        }
        return 1;
    case XML_READER_TYPE_DOCUMENT_TYPE:
        fail("document type declarations are not accepted");
        return -1;
    case XML_READER_TYPE_ENTITY_REFERENCE:
    case XML_READER_TYPE_ENTITY:
        fail("entity references are not accepted");
        return -1;
    default:
        return 1;
    }
}

int SafeXmlReader::next()
{
    if (!m_error.empty() || !m_reader)
        return -1;
    int rc = checkRead(xmlTextReaderRead(m_reader));
    // End of document (0) and errors go back as they are, since there is no node to check.
    return rc == 1 ? checkNode() : rc;
}

int SafeXmlReader::skip()
{
    if (!m_error.empty() || !m_reader)
        return -1;
    // libxml2 passes over the subtree itself, so checkNode() sees the node after it but not the
    // ones inside.
    int rc = checkRead(xmlTextReaderNext(m_reader));
    return rc == 1 ? checkNode() : rc;
}

} // namespace odx
