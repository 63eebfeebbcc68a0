/*
 * Parses XML by pushing pieces of a file or memory block into libxml2 and buffering what its
 * callbacks report as a list of nodes. next() and skip() walk that list through move(), which has
 * feed() parse more when the list runs short and empties the buffers once they are read. Nodes
 * refer to attributes by index and to values by offset into one shared text buffer, while m_open
 * holds the elements not yet closed. Errors and document types are queued as nodes, so what came
 * before them is still delivered. expand() builds a libxml2 tree of the current element.
 */
#include "platform/orvadb/odx/xml_push_reader.h"

#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>

namespace odx {

namespace {

// 65536 bytes: the size of the file buffer and the most one feed() hands to the parser.
constexpr size_t kChunk = size_t(64) << 10;
constexpr uint8_t kDocType = XML_READER_TYPE_DOCUMENT_TYPE;
// Marks a node queued by onError(); the value lies outside libxml2's own node types, so move() can
// tell the two apart.
constexpr uint8_t kError = 255;
const char* kXmlnsNs = "http://www.w3.org/2000/xmlns/";

XmlPushReader* self(void* p) { return static_cast<XmlPushReader*>(p); }
const char* c(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

void startElement(void* p, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nbNs,
                  const xmlChar** ns, int nbAttrs, int, const xmlChar** attrs)
{
    self(p)->onStart(c(local), c(prefix), c(uri), nbNs, reinterpret_cast<const char**>(ns), nbAttrs,
                     reinterpret_cast<const char**>(attrs));
}
void endElement(void* p, const xmlChar*, const xmlChar*, const xmlChar*) { self(p)->onEnd(); }
void characters(void* p, const xmlChar* s, int len) { self(p)->onText(XML_READER_TYPE_TEXT, c(s), len); }
void cdata(void* p, const xmlChar* s, int len) { self(p)->onText(XML_READER_TYPE_CDATA, c(s), len); }
void comment(void* p, const xmlChar* s) { self(p)->onNode(XML_READER_TYPE_COMMENT, "#comment", c(s)); }
void instruction(void* p, const xmlChar* target, const xmlChar* data)
{
    self(p)->onNode(XML_READER_TYPE_PROCESSING_INSTRUCTION, c(target), c(data));
}
void docType(void* p, const xmlChar*, const xmlChar*, const xmlChar*) { self(p)->onDocType(); }
void structuredError(void* p, xmlErrorPtr e)
{
    if (e)
        self(p)->onError(e->message, e->level);
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

XmlPushReader::~XmlPushReader()
{
    // The expanded tree is not linked into m_doc, so xmlFreeDoc would not free it; it goes first
    // because its nodes still point to that document.
    releaseTree();
    if (m_doc)
        xmlFreeDoc(m_doc);
    if (m_ctx) {
        xmlFreeParserCtxt(m_ctx);
    }
    if (m_file)
        std::fclose(m_file);
}

bool XmlPushReader::start(const std::string& displayName)
{
    m_name = displayName;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 does not use the namespace-aware element callbacks.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = startElement;
    sax.endElementNs = endElement;
    sax.characters = characters;
    // Whitespace the parser holds to be ignorable becomes text nodes as well.
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = cdata;
    sax.comment = comment;
    sax.processingInstruction = instruction;
    sax.internalSubset = docType;
    sax.serror = structuredError;
    // the first bytes tell the encoding
    char head[4];
    // These bytes are used up here: the file position or m_offset moves past them, so feed() goes
    // on behind them and nothing is parsed twice.
    size_t n = 0;
    if (m_file) {
        n = std::fread(head, 1, sizeof head, m_file);
    } else {
        n = std::min(sizeof head, m_size);
        std::memcpy(head, m_data, n);
        m_offset = n;
    }
    m_ctx = xmlCreatePushParserCtxt(&sax, this, head, static_cast<int>(n), m_name.c_str());
    if (!m_ctx) {
        m_error = formatXmlError(m_name, 0, "cannot be opened");
        return false;
    }
    xmlCtxtUseOptions(m_ctx, safeXmlParseOptions());
    m_nodes.reserve(4096);
    m_attrs.reserve(4096);
    m_text.reserve(2 * kChunk);
    return true;
}

bool XmlPushReader::openFile(const std::string& path, const std::string& displayName)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        m_name = displayName;
        m_error = formatXmlError(m_name, 0, "cannot be opened");
        return false;
    }
    m_chunk.resize(kChunk);
    return start(displayName);
}

// Keeps the pointer and takes no copy: feed() reads from the caller's buffer during later moves,
// so it must stay alive and unchanged until the reading is over.
bool XmlPushReader::openMemory(const char* data, size_t size, const std::string& displayName)
{
    if (size > static_cast<size_t>(INT32_MAX)) {
        m_name = displayName;
        m_error = formatXmlError(m_name, 0, "the document is too large");
        return false;
    }
    m_data = data;
    m_size = size;
    return start(displayName);
}

// Parses one more piece, whose callbacks append to the buffers. True means a piece was parsed,
// even if it added no node; false means nothing more will come. m_nodes may reallocate meanwhile,
// so pointers into it have to be taken anew.
bool XmlPushReader::feed()
{
    if (m_done || !m_ctx)
        return false;
    const char* piece;
    size_t n;
    bool last;
    if (m_file) {
        n = std::fread(m_chunk.data(), 1, kChunk, m_file);
        if (std::ferror(m_file)) {
            onError("the file cannot be read", XML_ERR_FATAL);
            m_done = true;
            return false;
        }
        piece = m_chunk.data();
        // A file of 65540 bytes gives 4 to start() and 65536 to the first feed(), which is a full
        // piece and so not yet the last; the next read returns 0 bytes and ends the document.
        last = n < kChunk && std::feof(m_file);
    } else {
        n = std::min(kChunk, m_size - m_offset);
        piece = m_data + m_offset;
        m_offset += n;
        last = m_offset == m_size;
    }
    // Has to come before the parse, because onError() runs inside xmlParseChunk and reads
    // m_lastTag and m_inTag.
    noteStartTags(piece, n);
    xmlParseChunk(m_ctx, piece, static_cast<int>(n), last ? 1 : 0);
    if (last || m_ctx->instate == XML_PARSER_EOF || m_ctx->disableSAX)
        m_done = true;
    // No further piece can lengthen the last text, so it counts as complete.
    if (m_done)
        m_textOpen = false;
    return true;
}

// Remembers the last start tag begun in the input, for the message about overlong values. The
// piece is searched from its end, so the first hit is the latest tag: "<A><B x=" leaves m_lastTag
// "B" and m_inTag true, as no '>' follows the name.
void XmlPushReader::noteStartTags(const char* piece, size_t n)
{
    auto nameEnd = [&](size_t from) {
        size_t i = from;
        while (i < n && !std::strchr(" \t\r\n/>", piece[i]))
            ++i;
        return i;
    };
    // The previous piece ended inside a tag name: "<COMP" and then "ARAM id" give "COMPARAM".
    if (m_tagNameOpen) {
        const size_t end = nameEnd(0);
        m_lastTag.append(piece, end);
        m_tagNameOpen = end == n;
    }
    for (size_t at = n; at-- > 0;) {
        if (piece[at] != '<')
            continue;
        if (at + 1 < n && std::strchr("/!?", piece[at + 1]))
            continue;
        const size_t end = nameEnd(at + 1);
        m_lastTag.assign(piece + at + 1, end - at - 1);
        m_tagNameOpen = end == n;
        m_inTag = std::memchr(piece + end, '>', n - end) == nullptr;
        return;
    }
    // This piece starts no tag, so a '>' in it closes the one an earlier piece left open.
    if (m_inTag && std::memchr(piece, '>', n))
        m_inTag = false;
}

int XmlPushReader::parserLine() const
{
    return m_ctx && m_ctx->input ? m_ctx->input->line : m_lastLine;
}

// Returns an offset, not a pointer, because m_text may move as it grows. The closing NUL lets the
// value be read as a C string: keeping "ab" in an empty buffer returns 0, and the next value
// starts at 3.
uint32_t XmlPushReader::keep(const char* s, size_t n)
{
    const size_t at = m_text.size();
    m_text.append(s, n);
    m_text.push_back('\0');
    return static_cast<uint32_t>(at);
}

// ---- the parser's callbacks

void XmlPushReader::onStart(const char* local, const char* prefix, const char* uri, int nbNs, const char** ns,
                            int nbAttrs, const char** attrs)
{
    m_textOpen = false;
    xmlDictPtr dict = m_ctx->dict;
    // Joined names live in the parser's dictionary, so nodes can hold plain pointers to them for
    // as long as m_ctx exists.
    auto qname = [dict](const char* p, const char* l) {
        return c(xmlDictQLookup(dict, reinterpret_cast<const xmlChar*>(p), reinterpret_cast<const xmlChar*>(l)));
    };
    Node n;
    n.type = XML_READER_TYPE_ELEMENT;
    n.depth = static_cast<int>(m_open.size());
    n.line = m_ctx->input ? m_ctx->input->line : 0;
    // an undeclared prefix stays part of the name, as the streaming reader has it
    if (prefix && !uri) {
        n.name = n.local = qname(prefix, local);
    } else {
        n.name = prefix ? qname(prefix, local) : local;
        n.local = local;
        n.uri = uri ? uri : "";
        n.prefix = prefix;
    }
    // "/>" right after the start tag: an element without an end node
    const xmlChar* at = m_ctx->input ? m_ctx->input->cur : nullptr;
    n.empty = at && at + 1 < m_ctx->input->end && at[0] == '/' && at[1] == '>';
    n.value = keep("", 0);
    n.firstAttr = static_cast<uint32_t>(m_attrs.size());
    // libxml2 passes declarations as pairs of prefix and URI, with a null prefix for the default
    // namespace. They are stored before the ordinary attributes, marked by `decl`.
    for (int i = 0; i < nbNs; ++i) {
        const char* p = ns[2 * i];
        const char* href = ns[2 * i + 1] ? ns[2 * i + 1] : "";
        Attr a;
        a.name = p ? qname("xmlns", p) : "xmlns";
        a.local = p ? p : "xmlns";
        a.uri = kXmlnsNs;
        a.prefix = p;
        a.decl = true;
        a.value = keep(href, std::strlen(href));
        m_attrs.push_back(a);
    }
    // Five pointers for one attribute: local name, prefix, URI, and the start and end of the
    // value, which is not NUL-terminated.
    for (int i = 0; i < nbAttrs; ++i) {
        const char* l = attrs[5 * i];
        const char* p = attrs[5 * i + 1];
        const char* u = attrs[5 * i + 2];
        const char* v = attrs[5 * i + 3];
        const char* e = attrs[5 * i + 4];
        Attr a;
        if (p && !u) {
            a.name = a.local = qname(p, l);
            a.uri = "";
            a.prefix = nullptr;
        } else {
            a.name = p ? qname(p, l) : l;
            a.local = l;
            a.uri = u ? u : "";
            a.prefix = p;
        }
        a.decl = false;
        std::string_view raw(v, static_cast<size_t>(e - v));
        if (raw.find('&') == std::string_view::npos) {
            a.value = keep(raw.data(), raw.size());
        } else {
            // the parser hands an ampersand of the value on as a character reference
            std::string decoded;
            decoded.reserve(raw.size());
            for (size_t k = 0; k < raw.size(); ++k) {
                if (raw.compare(k, 5, "&#38;") == 0) {
                    decoded += '&';
                    // Four here and one from the loop step over the five characters, so "a&#38;b"
                    // becomes "a&b".
                    k += 4;
                } else {
                    decoded += raw[k];
                }
            }
            a.value = keep(decoded.data(), decoded.size());
        }
        m_attrs.push_back(a);
    }
    n.attrCount = static_cast<uint32_t>(m_attrs.size()) - n.firstAttr;
    // The index is the slot the next line fills, so this has to come before the node is added.
    m_open.push_back({static_cast<int64_t>(m_nodes.size()), n.name, n.local, n.uri, n.prefix, n.line, n.empty});
    m_nodes.push_back(std::move(n));
}

void XmlPushReader::onEnd()
{
    m_textOpen = false;
    if (m_open.empty())
        return;
    Open o = m_open.back();
    m_open.pop_back();
    // An empty element gets no end node; its `end` points to itself, which tells expand() that it
    // is complete.
    if (o.empty) {
        if (o.index >= 0)
            m_nodes[o.index].end = o.index;
        return;
    }
    Node n;
    n.type = XML_READER_TYPE_END_ELEMENT;
    // Taken after the pop, so the end node has the same depth as its start node; skip() relies on
    // that.
    n.depth = static_cast<int>(m_open.size());
    n.line = o.line;
    n.name = o.name;
    n.local = o.local;
    n.uri = o.uri;
    n.prefix = o.prefix;
    n.value = keep("", 0);
    // The index is -1 when move() has already dropped the start node from the buffer.
    if (o.index >= 0)
        m_nodes[o.index].end = static_cast<int64_t>(m_nodes.size());
    m_nodes.push_back(std::move(n));
}

void XmlPushReader::onText(int type, const char* s, int len)
{
    // pieces of one text (split by references or by the input's chunks) make one node
    if (m_textOpen && !m_nodes.empty() && m_nodes.back().type == type) {
        // An open text is the last entry of both m_nodes and m_text, so it can grow in place once
        // its closing NUL is taken off.
        m_text.pop_back();
        m_text.append(s, static_cast<size_t>(len));
        m_text.push_back('\0');
        return;
    }
    Node n;
    n.type = static_cast<uint8_t>(type);
    n.depth = static_cast<int>(m_open.size());
    // a CDATA section has no line of its own: the streaming reader gives its element's
    n.line = type == XML_READER_TYPE_CDATA && !m_open.empty() ? m_open.back().line
                                                               : m_ctx->input ? m_ctx->input->line : 0;
    n.name = n.local = type == XML_READER_TYPE_CDATA ? "#cdata-section" : "#text";
    n.value = keep(s, static_cast<size_t>(len));
    m_nodes.push_back(std::move(n));
    m_textOpen = true;
}

void XmlPushReader::onNode(int type, const char* name, const char* value)
{
    m_textOpen = false;
    Node n;
    n.type = static_cast<uint8_t>(type);
    n.depth = static_cast<int>(m_open.size());
    n.line = m_ctx->input ? m_ctx->input->line : 0;
    n.name = n.local = name ? name : "";
    // Tells an instruction without data from one with an empty string; expand() passes null for
    // the former.
    n.noValue = !value;
    n.value = keep(value ? value : "", value ? std::strlen(value) : 0);
    m_nodes.push_back(std::move(n));
}

// Queues the node and stops the parser at once, so nothing of the declaration's content is read.
// The refusal is raised when move() reaches the node.
void XmlPushReader::onDocType()
{
    m_textOpen = false;
    Node n;
    n.type = kDocType;
    n.line = m_ctx->input ? m_ctx->input->line : 0;
    n.value = keep("", 0);
    m_nodes.push_back(std::move(n));
    xmlStopParser(m_ctx);
    m_done = true;
}

// Warnings are ignored, and undeclared prefixes are collected without stopping. The first real
// error becomes a node at its place in the sequence, so next() fails after the nodes parsed before
// it have been handed out; later errors are dropped.
void XmlPushReader::onError(const char* message, int level)
{
    if (level != XML_ERR_ERROR && level != XML_ERR_FATAL)
        return;
    std::string text = trimmed(message ? message : "");
    // the line of the element the parser stands in, else where it is
    int line = !m_open.empty() ? m_open.back().line : parserLine();
    // other writers forget to declare xsi; the document is still readable
    if (text.rfind("Namespace prefix", 0) == 0) {
        m_warnings.push_back(m_name + "(" + std::to_string(line) + "): " + text);
        return;
    }
    if (m_errorNoted)
        return;
    m_errorNoted = true;
    // the parser's own words name neither the element nor its limit
    if (text.find("Huge input lookup") != std::string::npos || text.find("length too long") != std::string::npos)
        text = (m_inTag ? "an attribute of <" + m_lastTag + ">" : "a name, comment or instruction after <" + m_lastTag + ">") +
               " is longer than the " + std::to_string(XML_MAX_TEXT_LENGTH) + " bytes the reader takes for one value";
    m_textOpen = false;
    Node n;
    n.type = kError;
    n.line = line;
    n.value = keep("", 0);
    m_parserMessage = text.empty() ? "malformed XML" : text;
    m_nodes.push_back(std::move(n));
}

// ---- moving

bool XmlPushReader::readyAfterParsing(size_t index)
{
    for (;;) {
        if (index + (m_textOpen ? 1 : 0) < m_nodes.size())
            return true;
        if (!feed()) {
            m_textOpen = false;
            return index < m_nodes.size();
        }
    }
}

int XmlPushReader::move(size_t index, bool check)
{
    releaseTree();
    m_attr = -1;
    // Lets next() tell the first move, to index 0, from later ones, to m_pos + 1.
    m_started = true;
    // everything before the node moved to is read: the buffers start over
    if (index > 0 && index + (m_textOpen ? 1 : 0) >= m_nodes.size() && !m_done) {
        const int64_t drop = static_cast<int64_t>(index);
        if (index < m_nodes.size()) {
            // The node kept is the open text at the end, so clearing m_attrs loses nothing it
            // needs. Its value moves to offset 0, where onText() can go on appending.
            Node kept = std::move(m_nodes[index]);
            m_text.erase(0, kept.value);
            kept.value = 0;
            m_nodes.clear();
            m_nodes.push_back(std::move(kept));
        } else {
            m_nodes.clear();
            m_text.clear();
        }
        m_attrs.clear();
        // Open elements whose start node was dropped get -1, so that onEnd() does not write into a
        // node that has taken the old slot.
        for (Open& o : m_open)
            o.index = o.index >= drop ? o.index - drop : -1;
        index = 0;
    }
    m_pos = index;
    m_cur = nullptr;
    if (!ready(index)) {
        // End of document: m_cur stays null and the position stands behind the last node, so a
        // further next() returns 0 again.
        m_pos = m_nodes.size();
        m_type = 0;
        return m_error.empty() ? 0 : -1;
    }
    m_cur = &m_nodes[m_pos];
    const Node& n = *m_cur;
    m_lastLine = n.line;
    switch (n.type) {
    // The message was saved when the error was met; it becomes error() now that the reader has
    // arrived there.
    case kError:
        m_error = formatXmlError(m_name, n.line, m_parserMessage);
        return -1;
    case kDocType:
        m_type = n.type;
        fail("document type declarations are not accepted");
        return -1;
    case XML_READER_TYPE_ELEMENT:
        m_type = n.type;
        if (check && n.depth > kMaxXmlDepth) {
            fail("elements are nested too deeply");
            return -1;
        }
        return 1;
    default:
        m_type = n.type;
        return 1;
    }
}

int XmlPushReader::next()
{
    if (!m_error.empty() || !m_ctx)
        return -1;
    return move(m_started ? m_pos + 1 : 0);
}

// On anything but an element with content this is a plain next(). Otherwise it moves on to the end
// node of the same depth and then one further: for an element at depth 2, end nodes at depth 3 are
// passed by. The parser's errors and document types still stop it.
int XmlPushReader::skip()
{
    if (!m_error.empty() || !m_ctx)
        return -1;
    if (!m_cur || m_cur->type != XML_READER_TYPE_ELEMENT || m_cur->empty)
        return next();
    // the subtree's nodes are passed over unchecked, as the streaming reader does
    const int depth = m_cur->depth;
    for (;;) {
        int rc = move(m_pos + 1, false);
        if (rc != 1)
            return rc;
        if (m_type == XML_READER_TYPE_END_ELEMENT && m_cur->depth == depth)
            return next();
    }
}

void XmlPushReader::fail(const std::string& reason)
{
    if (m_error.empty())
        m_error = formatXmlError(m_name, line(), reason);
}

// ---- the current node

int XmlPushReader::line() const
{
    return m_cur ? m_cur->line : parserLine();
}

// ---- the subtree as nodes

void XmlPushReader::freeTree()
{
    if (m_tree)
        xmlFreeNode(m_tree);
    m_tree = nullptr;
    // xmlFreeNode does not free a namespace that a node merely points to, so the loose ones are
    // freed here, after the nodes using them.
    for (xmlNsPtr ns : m_looseNs)
        xmlFreeNs(ns);
    m_looseNs.clear();
}

// Builds the current element with its subtree and leaves the position where it is. The reader owns
// the tree and gives the same one on a repeated call; the next move releases it, so a caller must
// copy what it wants to keep. Null when the current node is no element, the input ends before the
// element does, or an error lies inside it.
xmlNodePtr XmlPushReader::expand()
{
    if (m_tree)
        return m_tree;
    if (!m_cur || m_cur->type != XML_READER_TYPE_ELEMENT)
        return nullptr;
    // the whole subtree into the buffers
    while (m_nodes[m_pos].end < 0 && feed()) {
    }
    // feed() may have moved the nodes, so the old pointer is no longer valid.
    m_cur = &m_nodes[m_pos];
    const int64_t end = m_nodes[m_pos].end;
    if (end < 0)
        return nullptr;
    // An error within the range yields no tree; it is still queued and is reported when move()
    // gets to it.
    for (int64_t i = static_cast<int64_t>(m_pos); i <= end; ++i)
        if (m_nodes[i].type == kError)
            return nullptr;
    if (!m_doc)
        m_doc = xmlNewDoc(BAD_CAST "1.0");
    auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
    // a prefix declared outside the subtree gets a declaration of its own that is never written
    auto nsFor = [&](xmlNodePtr e, const char* prefix, const char* uri) -> xmlNsPtr {
        // The search climbs through the parents of `e`, so the element must already be attached
        // and have its own declarations. A match is used only if its URI is equal, since an inner
        // declaration may have given the prefix another meaning.
        xmlNsPtr ns = xmlSearchNs(m_doc, e, x(prefix));
        if (ns && xmlStrEqual(ns->href, x(uri)))
            return ns;
        xmlNsPtr loose = xmlNewNs(nullptr, x(uri), x(prefix));
        if (loose)
            m_looseNs.push_back(loose);
        return loose;
    };
    xmlNodePtr parent = nullptr;
    for (int64_t i = static_cast<int64_t>(m_pos); i <= end; ++i) {
        const Node& n = m_nodes[i];
        const char* v = m_text.data() + n.value;
        xmlNodePtr made = nullptr;
        switch (n.type) {
        case XML_READER_TYPE_ELEMENT: {
            xmlNodePtr e = xmlNewDocNode(m_doc, nullptr, x(n.local), nullptr);
            if (parent)
                xmlAddChild(parent, e);
            else
                m_tree = e;
            // All declarations come first, because the element's own name and its attributes may
            // use prefixes declared on this same tag.
            for (uint32_t k = 0; k < n.attrCount; ++k) {
                const Attr& a = m_attrs[n.firstAttr + k];
                if (a.decl)
                    xmlNewNs(e, x(m_text.data() + a.value), x(a.prefix));
            }
            if (*n.uri)
                e->ns = nsFor(e, n.prefix, n.uri);
            for (uint32_t k = 0; k < n.attrCount; ++k) {
                const Attr& a = m_attrs[n.firstAttr + k];
                if (!a.decl)
                    xmlNewNsProp(e, *a.uri ? nsFor(e, a.prefix, a.uri) : nullptr, x(a.local), x(m_text.data() + a.value));
            }
            // An empty element has no end node to step back up, so it must not become the parent.
            if (!n.empty)
                parent = e;
            continue;
        }
        case XML_READER_TYPE_END_ELEMENT:
            parent = parent ? parent->parent : nullptr;
            continue;
        case XML_READER_TYPE_TEXT:
            made = xmlNewDocText(m_doc, x(v));
            break;
        case XML_READER_TYPE_CDATA:
            made = xmlNewCDataBlock(m_doc, x(v), static_cast<int>(std::strlen(v)));
            break;
        case XML_READER_TYPE_COMMENT:
            made = xmlNewDocComment(m_doc, x(v));
            break;
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
            made = xmlNewDocPI(m_doc, x(n.name), n.noValue ? nullptr : x(v));
            break;
        default:
            continue;
        }
        // xmlAddChild hands the node over to the tree; without a parent it is freed here instead.
        if (made && parent)
            xmlAddChild(parent, made);
        else if (made)
            xmlFreeNode(made);
    }
    return m_tree;
}

} // namespace odx
