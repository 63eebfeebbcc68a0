// Hardened libxml2 input for ODX and PDX index files: no DTD, no entities, no network, bounded depth.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

typedef struct _xmlTextReader* xmlTextReaderPtr;

namespace odx {

// Nesting deeper than this is refused; real ODX stays far below it.
constexpr int kMaxXmlDepth = 200;

class SafeXmlReader {
public:
    SafeXmlReader() = default;
    ~SafeXmlReader();
    SafeXmlReader(const SafeXmlReader&) = delete;
    SafeXmlReader& operator=(const SafeXmlReader&) = delete;

    // displayName is the file name used in messages.
    bool openFile(const std::string& path, const std::string& displayName);
    bool openMemory(const char* data, size_t size, const std::string& displayName);

    // 1: positioned on the next node; 0: end of document; -1: error (see error()).
    int next();
    // Skips the current node with its subtree and moves to the node after it (same results as next()).
    int skip();
    xmlTextReaderPtr raw() const { return m_reader; }
    // libxml2's node type of the node next() or skip() moved to.
    int type() const { return m_type; }
    int line() const;
    const std::string& displayName() const { return m_name; }

    // "Error: <file>(<line>): <reason>" for the first problem met, empty while none.
    const std::string& error() const { return m_error; }
    void fail(const std::string& reason);

    // libxml2 reports through this; keeps the first message.
    void noteParserError(const char* message, int line);
    // Problems that do not stop the reading (an undeclared namespace prefix), as
    // "<file>(<line>): <reason>"; taken out by the caller.
    std::vector<std::string> takeWarnings() { return std::move(m_warnings); }

private:
    bool setup();
    xmlTextReaderPtr m_reader = nullptr;
    std::string m_name;
    std::string m_error;
    std::string m_parserMessage;
    std::vector<std::string> m_warnings;
    int m_type = 0;
    int m_parserLine = 0;
    int checkNode();
    int checkRead(int rc);
};

// Parser options every ODX, PDX-index and comparison read uses.
int safeXmlParseOptions();

std::string formatXmlError(const std::string& file, int line, const std::string& reason);

} // namespace odx
