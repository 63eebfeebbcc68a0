// The ODX reader's input: libxml2's SAX2 push parser behind the node-by-node interface of the
// streaming reader (same node types, depths, empty elements, line numbers, attribute walk with the
// namespace declarations first), without building and freeing a tree node per node. Hardened as
// SafeXmlReader: no DTD, no entities, no network, bounded depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

typedef struct _xmlNode* xmlNodePtr;
typedef struct _xmlDoc* xmlDocPtr;
typedef struct _xmlNs* xmlNsPtr;
typedef struct _xmlParserCtxt* xmlParserCtxtPtr;

namespace odx {

class XmlPushReader {
public:
    XmlPushReader() = default;
    ~XmlPushReader();
    XmlPushReader(const XmlPushReader&) = delete;
    XmlPushReader& operator=(const XmlPushReader&) = delete;

    // displayName is the file name used in messages.
    bool openFile(const std::string& path, const std::string& displayName);
    bool openMemory(const char* data, size_t size, const std::string& displayName);

    // 1: positioned on the next node; 0: end of document; -1: error (see error()).
    int next();
    // Skips the current element with its subtree and moves to the node after it.
    int skip();
    // Node type in the numbering of libxml2's streaming reader (XML_READER_TYPE_*); text, blank
    // or not, is XML_READER_TYPE_TEXT.
    int type() const { return m_type; }
    int line() const;
    const std::string& displayName() const { return m_name; }

    // The current node, or the current attribute after firstAttribute()/nextAttribute(). Never
    // null; names stay valid as long as the reader.
    const char* name() const { return m_cur ? (m_attr >= 0 ? attr().name : m_cur->name) : ""; }
    const char* localName() const { return m_cur ? (m_attr >= 0 ? attr().local : m_cur->local) : ""; }
    const char* namespaceUri() const { return m_cur ? (m_attr >= 0 ? attr().uri : m_cur->uri) : ""; }
    // valid until the next move; empty for elements
    const char* value() const
    {
        return !m_cur ? "" : m_text.data() + (m_attr >= 0 ? attr().value : m_cur->value);
    }
    int depth() const { return m_cur ? m_cur->depth + (m_attr >= 0 ? 1 : 0) : 0; }
    bool isEmptyElement() const { return m_cur && m_cur->type == kElement && m_cur->empty; }
    bool hasAttributes() const { return m_cur && m_cur->type == kElement && m_cur->attrCount > 0; }
    // The attributes, namespace declarations first; false past the last.
    bool firstAttribute()
    {
        if (!hasAttributes())
            return false;
        m_attr = 0;
        return true;
    }
    bool nextAttribute()
    {
        if (m_attr < 0 || static_cast<uint32_t>(m_attr) + 1 >= m_cur->attrCount)
            return false;
        ++m_attr;
        return true;
    }
    void toElement() { m_attr = -1; }
    // The current element with its whole subtree as nodes of a document of the reader's own,
    // valid until the next move; null on error.
    xmlNodePtr expand();

    // "Error: <file>(<line>): <reason>" for the first problem met, empty while none.
    const std::string& error() const { return m_error; }
    void fail(const std::string& reason);
    // Problems that do not stop the reading (an undeclared namespace prefix), as
    // "<file>(<line>): <reason>"; taken out by the caller.
    std::vector<std::string> takeWarnings() { return std::move(m_warnings); }

    // Internal: the parser's callbacks.
    static constexpr uint8_t kElement = 1;
    struct Node {
        uint8_t type = 0;
        bool empty = false;
        int depth = 0;
        int line = 0;
        const char* name = "";    // the parser's dictionary
        const char* local = "";
        const char* uri = "";
        const char* prefix = nullptr;
        bool noValue = false;     // a processing instruction without data
        uint32_t value = 0;       // offset into m_text, 0-terminated
        uint32_t firstAttr = 0;
        uint32_t attrCount = 0;
        int64_t end = -1;         // index of the element's last node (an element's end)
    };
    struct Attr {
        const char* name;
        const char* local;
        const char* uri;
        const char* prefix;   // null for none
        bool decl;            // a namespace declaration
        uint32_t value;
    };
    void onStart(const char* local, const char* prefix, const char* uri, int nbNs, const char** ns, int nbAttrs,
                 const char** attrs);
    void onEnd();
    void onText(int type, const char* s, int len);
    void onNode(int type, const char* name, const char* value);
    void onDocType();
    void onError(const char* message, int level);

private:
    bool start(const std::string& displayName);
    bool feed();   // parses the next piece of the input; false when all of it is parsed
    void noteStartTags(const char* piece, size_t n);
    bool ready(size_t index)
    {
        // the last text may still grow
        return index + (m_textOpen ? 1 : 0) < m_nodes.size() || readyAfterParsing(index);
    }
    bool readyAfterParsing(size_t index);
    int move(size_t index, bool check = true);
    const Attr& attr() const { return m_attrs[m_cur->firstAttr + static_cast<uint32_t>(m_attr)]; }
    uint32_t keep(const char* s, size_t n);
    void releaseTree()
    {
        if (m_tree || !m_looseNs.empty())
            freeTree();
    }
    void freeTree();
    int parserLine() const;

    xmlParserCtxtPtr m_ctx = nullptr;
    std::FILE* m_file = nullptr;
    const char* m_data = nullptr;
    size_t m_size = 0, m_offset = 0;
    bool m_done = false;
    std::vector<char> m_chunk;

    std::vector<Node> m_nodes;
    std::vector<Attr> m_attrs;
    std::string m_text;
    bool m_textOpen = false;          // the last node is text that may still grow
    struct Open {
        int64_t index;   // into m_nodes, -1 once read and dropped
        const char* name;
        const char* local;
        const char* uri;
        const char* prefix;
        int line;
        bool empty;
    };
    std::vector<Open> m_open;         // the elements the parser stands in
    // The last start tag begun in the raw input, whether its name or the tag itself goes on past
    // what was fed: the parser names no element when a value in a tag is too long for it.
    std::string m_lastTag;
    bool m_tagNameOpen = false, m_inTag = false;
    bool m_errorNoted = false;
    size_t m_pos = 0;
    const Node* m_cur = nullptr;      // m_nodes[m_pos], null before the first node and after the last
    bool m_started = false;
    std::string m_parserMessage;      // of the error node
    int m_type = 0;
    int m_attr = -1;
    int m_lastLine = 0;

    xmlDocPtr m_doc = nullptr;
    xmlNodePtr m_tree = nullptr;
    std::vector<xmlNsPtr> m_looseNs;

    std::string m_name;
    std::string m_error;
    std::vector<std::string> m_warnings;
};

} // namespace odx
