// Streaming ODX reader on the class metadata. Objects and wrappers are streamed; leaf elements
// (texts, references, foreign content) are expanded one at a time, so memory stays near the size
// of the model.
#include "platform/orvadb/odx/odx_document.h"

#include "platform/orvadb/internal.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_model_index.h"
#include "platform/orvadb/odx/xml_input.h"
#include "platform/orvadb/odx/xml_push_reader.h"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace odx {

using orvadb::ForeignEntry;
using orvadb::ForeignKind;

// Counts even when no emit callback is set, so the number of errors tells of a failure that was
// not printed.
void Messages::error(const std::string& line)
{
    ++errors;
    if (emit)
        emit(line);
}

void Messages::warning(const std::string& line)
{
    ++warnings;
    if (emit)
        emit(line);
}

void Messages::info(const std::string& line)
{
    if (emit)
        emit(line);
}

namespace {

// Attributes in these two namespaces, xsi and the xmlns declarations, are kept as foreign
// attributes without a warning; readObjectAttributes compares against both.
const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* kXmlnsNs = "http://www.w3.org/2000/xmlns/";

std::string cstr(const char* s) { return s ? s : ""; }
// Borrows where cstr copies: the result is valid just as long as the string passed in, and null
// becomes an empty string so that strcmp can take it.
const char* cc(const char* s) { return s ? s : ""; }

// An empty string counts as blank; null is not allowed, so callers pass text through cc first.
bool isBlank(const char* s)
{
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
            return false;
    return true;
}

// Tab and newline become character references in attributes, because a parser would turn them into
// spaces on the next read. A carriage return is written as a reference in both cases, since a
// parser would otherwise normalise it to a newline.
std::string escapeText(std::string_view s, bool attribute)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string attributeXml(const std::string& name, const std::string& value)
{
    return name + "=\"" + escapeText(value, true) + "\"";
}


// One open element of the document. An object frame stands for an object being filled; a wrapper
// frame lies directly above the object frame that owns it, shares its obj and puts its foreign
// content into that owner. The type decides which fields count: idx, cursor, known and content for
// objects, items, ordinal, itemCount and foreignMark for wrappers.
struct Frame {
    enum Type { Object, Wrapper } type = Object;
    ODBObject* obj = nullptr;
    const ClassIndex* idx = nullptr;
    const char* element = "";   // the reader's dictionary (or a literal) keeps the text
    // Highest member order read in sequence so far, -1 before the first. An element out of order
    // leaves it alone, so a slot order above the cursor belongs to something not yet read.
    int cursor = -1;
    // Number of child elements the model took. Foreign content is placed by it: position 0 is
    // before the first known element, position 3 right after the third.
    uint32_t known = 0;
    std::vector<ForeignEntry> foreign;
    std::string content;
    bool hasContent = false;
    // wrapper frames
    const SlotMap* items = nullptr;
    // Zero-based index of the wrapper among the owner's known elements, and the number of items
    // taken inside it; together they place foreign content within the wrapper.
    uint32_t ordinal = 0;
    uint32_t itemCount = 0;
    // Length of the owner's foreign list when the wrapper was opened. Entries from here on may
    // belong to the wrapper, which is how finishWrapper finds them again.
    size_t foreignMark = 0;
    bool reordered = false;     // a known element came out of the ODX order (see Impl::sequences)
    // the items of shared lists read here, as (plan group of the owner, place in the list)
    std::vector<std::pair<uint16_t, uint16_t>> listItems;
};

} // namespace

// Reads one document. run handles what stands outside the containers and hands the rest node by
// node to step, which opens, fills and closes the frames of an explicit stack, so nesting costs no
// recursion here. The methods that move the reader return its rc: 1 means it stands on a next node
// to dispatch, a negative value ends the run. Leaf elements are consumed whole, including their
// end tag, so an end tag that reaches step belongs to the top frame.
struct DocumentReader::Impl {
    ODB* db;
    Messages& msg;
    const ReadOptions& opt;
    ReadReferences& refs;
    XmlPushReader r;
    std::string file;
    std::shared_ptr<const std::string> fileName;
    bool is201 = false;
    // what the 2.0.1 conversion changed, one line per kind of change at the end of the document
    struct Conversion {
        std::string text;
        // Line of the first place the change was made; count is the number of places in the
        // document.
        int line = 0;
        int count = 0;
    };
    std::vector<Conversion> conversions;
    // Keys of the warnings already given, not their texts, so a kind of finding is reported once a
    // document even where the line number differs.
    std::set<std::string> warned;
    std::set<std::string> reportedOrder;   // "<X> in <Y>" reported once a document
    std::vector<Frame> stack;
    // Per reordered frame of the stack, innermost last: the plan group of every known element so
    // far, in document order, to move foreign content to where the writer puts the known element
    // it followed.
    std::vector<std::vector<uint16_t>> sequences;
    // Set by error and by a reader failure. Once set, the loop in run stops and further calls of
    // error print nothing.
    bool failed = false;
    bool consumed = false;   // startObject took the element's subtree as well
    // Buffers reused from element to element to spare allocations. Their contents last until the
    // next element that uses them, which works because leaves do not nest and nested objects are
    // read in later steps.
    std::string xsiScratch, textScratch;
    ODBReference::Data refScratch;
    // The document's tree is this reader's alone until the import attaches it: its values take
    // no lock, and their memory comes from the import's arena. Slots per class as the last object
    // of it had.
    orvadb::SlabArena& arena;
    // Indexed by class id; 0 means that no object of the class was finished yet.
    std::vector<uint16_t> slotHints;
    // Number of attributes read into the odxId member of their class; it is passed on with the
    // document.
    size_t odxIds = 0;
    // Element names are the parser's dictionary strings: within a document the pointer stands
    // for the text, and a lookup by pointer spares hashing the name.
    struct PointerPairHash {
        // The second hash is multiplied before the xor: without that, a pair and its swapped twin
        // would share a hash, and a pair of equal pointers would hash to 0.
        size_t operator()(const std::pair<const void*, const void*>& p) const
        {
            return std::hash<const void*>()(p.first) ^ (std::hash<const void*>()(p.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, const Slot*, PointerPairHash> slotCache;
    std::vector<const ClassIndex*> indexCache;   // by class id
    // per member and element, the class of each xsi:type met
    std::unordered_map<std::pair<const void*, const void*>, std::vector<std::pair<std::string, const ClassMeta*>>,
                       PointerPairHash>
        classCache;

    // Remembers misses as null too, so an unknown name is hashed once per map. The name must be a
    // dictionary string or a literal: the address of a temporary buffer could later hold another
    // text and would then hit the wrong slot.
    const Slot* findSlot(const SlotMap& map, const char* name)
    {
        auto [it, added] = slotCache.try_emplace({&map, name}, nullptr);
        if (added) {
            auto found = map.find(name);
            it->second = found == map.end() ? nullptr : &found->second;
        }
        return it->second;
    }
    // Asks the process-wide classIndex, which takes a mutex, once per class and document; later
    // calls are a vector access by class id.
    const ClassIndex& indexOf(const ClassMeta* cls)
    {
        if (indexCache.size() <= cls->id)
            indexCache.resize(cls->id + 1u);
        const ClassIndex*& idx = indexCache[cls->id];
        if (!idx)
            idx = &classIndex(cls);
        return *idx;
    }

    Impl(ODB* d, Messages& m, const ReadOptions& o, ReadReferences& rf, orvadb::SlabArena& a, const std::string& f)
        : db(d), msg(m), opt(o), refs(rf), file(f), fileName(std::make_shared<const std::string>(f)), arena(a) {}

    std::string where() { return file + "(" + std::to_string(r.line()) + ")"; }

    void warnOnce(const std::string& key, const std::string& text)
    {
        if (warned.insert(key).second)
            msg.warning("Warning: " + where() + ": " + text);
    }

    // Reports the first reason and marks the document as failed; what follows a first error is
    // often its consequence and stays silent.
    void error(const std::string& reason)
    {
        if (!failed)
            msg.error(formatXmlError(file, r.line(), reason));
        failed = true;
    }

    // ---- foreign content
    // Serialised from the reader's own tree, so namespace declarations of the ancestors are not
    // repeated on the fragment (it goes back under the same ancestors).
    std::string dumpNode(xmlNodePtr n)
    {
        // Format 0 adds no indentation, so the fragment keeps the white space of the file. The
        // text is copied out before the buffer is freed.
        xmlBufferPtr b = xmlBufferCreate();
        xmlNodeDump(b, n->doc, n, 0, 0);
        std::string out(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
        xmlBufferFree(b);
        return out;
    }
    std::string outerXml()
    {
        // Expanding builds the subtree but leaves the reader on the element, so the caller has to
        // skip it afterwards. A null node, when the subtree cannot be read, gives an empty string.
        xmlNodePtr n = r.expand();
        return n ? dumpNode(n) : std::string();
    }
    std::string innerXml(xmlNodePtr n)
    {
        std::string out;
        for (xmlNodePtr c = n->children; c; c = c->next)
            out += dumpNode(c);
        return out;
    }

    void addForeign(Frame& f, uint32_t position, ForeignKind kind, std::string xml)
    {
        f.foreign.push_back({position, kind, std::move(xml)});
    }

    // The frame that owns foreign content at the current place, and the position there.
    Frame& foreignOwner(uint32_t& position)
    {
        // Inside a wrapper the content is stored with the owning object, one frame below, at a
        // position made of the wrapper's ordinal and its item count. That frame exists because a
        // wrapper is pushed just on top of an object.
        Frame& top = stack.back();
        if (top.type == Frame::Wrapper) {
            position = insidePosition(top.ordinal, top.itemCount);
            return stack[stack.size() - 2];
        }
        // inside the element's own text, before any known child: where in the text
        position = top.idx->content && top.known == 0 ? inTextPosition(top.content.size()) : top.known;
        return top;
    }

    // Stores the fragment at the current place without touching known or cursor. The next known
    // element is therefore counted as if this one had not been there, and several fragments in a
    // row share a position and keep their order by being appended.
    void keepForeignXml(const std::string& name, const std::string& why, std::string xml)
    {
        const std::string owner = stack.back().element;
        warnOnce(owner + "/" + name + "/" + why, "<" + name + "> in <" + owner + "> " + why +
                                                      "; kept unchanged as foreign XML");
        uint32_t pos;
        Frame& f = foreignOwner(pos);
        addForeign(f, pos, ForeignKind::Element, std::move(xml));
    }

    // For an element the reader still stands on, before anything of it was consumed. It uses the
    // name in the file, not the one convertName made of it, so the fragment stays as written.
    int keepElementForeign(const std::string& why)
    {
        keepForeignXml(cc(r.name()), why, outerXml());
        return r.skip();
    }

    // A leaf read node by node turned out to hold more than the model takes: the element is kept
    // whole, from what was read so far (xml) and the rest of it, starting at the current node.
    int keepRestForeign(std::string xml, const std::string& name, int depth)
    {
        // The loop starts with the node the reader stands on, not the next one, because that node
        // is what made the element unfit. xml already holds the start tag and the text before it;
        // child elements are added as subtrees and skipped, text is escaped again.
        int rc = 1;
        while (rc == 1) {
            int type = r.type();
            if (type == XML_READER_TYPE_END_ELEMENT && r.depth() == depth)
                break;
            const char* v = cc(r.value());
            if (type == XML_READER_TYPE_ELEMENT) {
                xml += outerXml();
                rc = r.skip();
                continue;
            }
            if (type == XML_READER_TYPE_COMMENT)
                xml += std::string("<!--") + v + "-->";
            else if (type == XML_READER_TYPE_PROCESSING_INSTRUCTION)
                xml += "<?" + cstr(r.name()) + (*v ? std::string(" ") + v : "") + "?>";
            else
                xml += escapeText(v, false);
            rc = r.next();
        }
        // The document broke off inside the element, so nothing is stored and the rc goes up for
        // run to report.
        if (rc != 1)
            return rc;
        keepForeignXml(name, "has a shape the model does not hold", xml + "</" + name + ">");
        return r.next();
    }

    static bool isTextNode(int type)
    {
        return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA || type == XML_READER_TYPE_WHITESPACE ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
    }

    void keepNodeForeign(int type)
    {
        // Comments and processing instructions are stored silently, since they carry no data of
        // the model; stray text is also kept but warned about once per element name.
        uint32_t pos;
        Frame& f = foreignOwner(pos);
        const char* v = r.value();
        if (type == XML_READER_TYPE_COMMENT) {
            addForeign(f, pos, ForeignKind::Comment, "<!--" + cstr(v) + "-->");
        } else if (type == XML_READER_TYPE_PROCESSING_INSTRUCTION) {
            std::string pi = "<?" + cstr(r.name());
            if (v && *v)
                pi += " " + cstr(v);
            addForeign(f, pos, ForeignKind::ProcessingInstruction, pi + "?>");
        } else {
            warnOnce(std::string(stack.back().element) + "#text", "text in <" + std::string(stack.back().element) +
                                                         "> is not part of the model; kept unchanged");
            addForeign(f, pos, ForeignKind::Text, escapeText(cc(v), false));
        }
    }

    // ---- scalar members
    // Canonical decimal integer text (what the typed setter would write back unchanged).
    static bool canonicalInteger(std::string_view t, int64_t& v)
    {
        // Accepts what printing the number would give back: "-12" yields -12, while "007", "-0",
        // "+5" and the empty text are refused and take the text path. The limit of 18 digits keeps
        // x within 64 bits without an overflow check, since the largest int64_t has 19 digits.
        size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
        size_t digits = t.size() - i;
        if (digits == 0 || digits > 18 || (t[i] == '0' && (digits > 1 || i == 1)))
            return false;
        int64_t x = 0;
        for (size_t k = i; k < t.size(); ++k) {
            if (t[k] < '0' || t[k] > '9')
                return false;
            x = x * 10 + (t[k] - '0');
        }
        v = i ? -x : x;
        return true;
    }

    // Typed setters where the text is in canonical form: no text conversion and no lexical form.
    bool setCanonical(ODBObject* o, const MemberMeta* m, std::string_view text)
    {
        using K = orvadb::MemberKind;
        // False means the value was not set here, whether by form, range or a refusal of buildInt;
        // setScalar then goes the way over the text. A Bool written as 1 is such a case, and so is
        // -8 for a UInt.
        int64_t v;
        switch (m->kind) {
        case K::Int:
            return canonicalInteger(text, v) && v >= INT32_MIN && v <= INT32_MAX && orvadb::buildInt(o, m, v, arena);
        case K::UInt:
            return canonicalInteger(text, v) && v >= 0 && v <= UINT32_MAX && orvadb::buildInt(o, m, v, arena);
        case K::Int64:
            return canonicalInteger(text, v) && orvadb::buildInt(o, m, v, arena);
        case K::Bool:
            return (text == "true" || text == "false") && orvadb::buildInt(o, m, text == "true", arena);
        case K::Enum:
            if (m->enumeration)
                if (const orvadb::EnumValueMeta* e = m->enumeration->byText(text))
                    return orvadb::buildInt(o, m, e->value, arena);
            return false;
        default:
            return false;
        }
    }

    // Tries the typed setter first, then stores the text. A refusal of the text ends the document,
    // whereas a text that is no value of the member's type is stored and warned about. Text
    // members have nothing to check, and an empty text for an enumeration passes without a
    // warning.
    void setScalar(ODBObject* o, const MemberMeta* m, std::string_view text)
    {
        if (m->kind != orvadb::MemberKind::Text && m->kind != orvadb::MemberKind::Double && setCanonical(o, m, text))
            return;
        if (!orvadb::buildTextUtf8(o, m, text, arena))
            error("the value of " + std::string(m->xmlName) + " was refused by the database");
        else if (m->kind == orvadb::MemberKind::Enum ? orvadb::getEnum(o, m) < 0 && !text.empty()
                                                     : m->kind != orvadb::MemberKind::Text && !orvadb::readsAsValue(m, orvadb::fromUtf8(text))) {
            // a value its member cannot hold (BIT-LENGTH -8) is kept as the file wrote it, and said
            const std::string name = *m->xmlName ? m->xmlName : o->getClassMeta()->element;
            warnOnce(name + "=" + std::string(text), "\"" + std::string(text) + "\" is not a value of " + name + "; kept as text");
        }
    }

    // ---- class selection
    const ClassMeta* resolveClass(const MemberMeta* m, const char* name, std::string& xsi)
    {
        // Cleared first, so an empty xsi tells the caller that the element carries no type.
        xsi.clear();
        if (r.firstAttribute()) {
            do {
                const char* local = cc(r.localName());
                const char* ns = cc(r.namespaceUri());
                // by its namespace; an undeclared prefix leaves the attribute just called "xsi:type"
                if (*ns ? std::strcmp(local, "type") == 0 && std::strcmp(ns, kXsiNs) == 0
                        : std::strcmp(cc(r.name()), "xsi:type") == 0) {
                    xsi = cc(r.value());
                    break;
                }
            } while (r.nextAttribute());
            // Back from the attributes to the element; the callers go on to ask the reader about
            // the element itself.
            r.toElement();
        }
        // The list per member and name is short, so it is searched in order. A failed lookup is
        // stored as null and not repeated.
        auto& known = classCache[{m, name}];
        for (const auto& [type, cls] : known)
            if (type == xsi)
                return cls;
        const ClassMeta* c = orvadb::findClassForElement(m->itemClass, name, xsi);
        // Two further tries when the element name alone finds nothing: the item class under its
        // own element, then, if the member names the element, the item class itself. In the last
        // case an xsi:type that differs from that class's own stays on the object as a foreign
        // attribute, put there by readObjectAttributes.
        if (!c && m->itemClass && (!*m->xmlName || std::strcmp(m->xmlName, name) == 0)) {
            // the member names the element; the item class itself stands for it
            c = orvadb::findClassForElement(m->itemClass, m->itemClass->element, xsi);
            if (!c && *m->xmlName)
                c = m->itemClass;
        }
        known.emplace_back(xsi, c);
        return c;
    }

    // ---- objects
    bool startObject(ODBObject* owner, const MemberMeta* m, const ClassMeta* cls, const char* name,
                     const std::string& xsi, ODBObjectPtr* detachedOut)
    {
        // Not createObject: an element is read with the ID its file gives it, or none.
        ODBObjectPtr obj = orvadb::createDetached(db, cls->id);
        // Room for as many slots as the last finished object of the class had is taken from the
        // arena up front; a hint of 0 leaves the object to grow.
        if (obj && cls->id < slotHints.size() && slotHints[cls->id])
            orvadb::slotReserve(obj.get(), slotHints[cls->id], &arena);
        // The child goes into its owner before its own content is read, so from here on the owner
        // keeps it alive and the frame can do with a raw pointer. A container has no owner;
        // detachedOut carries its ownership to startContainer.
        if (obj && owner && !orvadb::buildInsert(owner, m, obj.get(), arena)) obj = nullptr;
        if (!obj) {
            error("<" + std::string(name) + "> cannot be created in the database");
            return false;
        }
        if (detachedOut)
            *detachedOut = obj;
        // A class taken from a slot's fixedClass has no xsiType, so the empty xsi passed along
        // with it raises no warning here.
        if (xsi.empty() && *cls->xsiType)
            warnOnce(std::string(name) + "!xsi", "<" + std::string(name) + "> has no xsi:type; read as xsi:type=\"" +
                                                     cls->xsiType + "\"");
        Frame f;
        f.type = Frame::Object;
        f.obj = obj.get();
        f.idx = &indexOf(cls);
        f.element = name;
        // Must come before isEmptyElement: it leaves the reader on the element again after walking
        // the attributes.
        readObjectAttributes(f, xsi);
        bool empty = r.isEmptyElement();
        consumed = false;
        if (!empty && f.idx->markup) {
            // the element's whole inner XML is one text (DESC)
            if (xmlNodePtr n = r.expand())
                setScalar(f.obj, f.idx->markup, innerXml(n));
            // The reader still stands on the element with its children unread. consumed makes
            // childElement skip the subtree; with a plain next the same children would be read a
            // second time.
            consumed = true;
            empty = true;
        }
        // Pushed even when the element is empty, so that finishObject is the one place where
        // content, foreign entries and slot hints are settled. An empty element brings no end tag
        // that would trigger it later.
        stack.push_back(std::move(f));
        if (empty)
            finishObject();
        return !failed;
    }

    void readObjectAttributes(Frame& f, const std::string& xsi)
    {
        // A member whose link is written on the element itself, or null. With it, four link
        // attributes are collected and set in one call after the loop, since they may come in any
        // order.
        const MemberMeta* self = selfReference(*f.idx, f.element);
        ODBReference::Data link;
        bool hasLink = false;
        // Numbers the foreign attributes in document order: for them the position is a running
        // number, not a count of known elements.
        uint32_t order = 0;
        if (r.firstAttribute()) {
            do {
                const char* qn = cc(r.name());
                const char* local = cc(r.localName());
                const char* ns = cc(r.namespaceUri());
                std::string_view value = cc(r.value());
                bool xsiType = *ns ? std::strcmp(ns, kXsiNs) == 0 && std::strcmp(local, "type") == 0
                                   : std::strcmp(qn, "xsi:type") == 0;
                // the class says it; any other xsi:type stays as it was written
                if (xsiType && *f.idx->cls->xsiType && value == f.idx->cls->xsiType)
                    continue;
                // Attributes with a namespace are not looked up in the model. They are kept with
                // their prefixed name, and a warning is given unless they are declarations or
                // belong to xsi.
                if (*ns) {
                    if (std::strcmp(ns, kXmlnsNs) != 0 && std::strcmp(ns, kXsiNs) != 0)
                        warnOnce(std::string(f.element) + "@" + qn, "attribute " + std::string(qn) + " of <" + f.element +
                                                           "> is not part of the model; kept unchanged");
                    f.foreign.push_back({order++, ForeignKind::Attribute, attributeXml(qn, std::string(value))});
                    continue;
                }
                auto it = f.idx->attributes.find(qn);
                if (it != f.idx->attributes.end()) {
                    // Adds 1 when the attribute is the class's ID member, otherwise 0.
                    odxIds += it->second == f.idx->cls->odxId;
                    setScalar(f.obj, it->second, value);
                    continue;
                }
                if (self) {
                    std::string_view n = qn;
                    if (n == "ID-REF") { link.idRef = orvadb::fromUtf8(value); hasLink = true; continue; }
                    if (n == "DOCREF") { link.docRef = orvadb::fromUtf8(value); hasLink = true; continue; }
                    if (n == "DOCTYPE") { link.docType = orvadb::fromUtf8(convertDocType(value, f.element)); hasLink = true; continue; }
                    if (n == "REVISION") { link.revision = orvadb::fromUtf8(value); hasLink = true; continue; }
                }
                warnOnce(std::string(f.element) + "@" + qn, "attribute " + std::string(qn) + " of <" + f.element +
                                                   "> is not part of the model; kept unchanged");
                f.foreign.push_back({order++, ForeignKind::Attribute, attributeXml(qn, std::string(value))});
            } while (r.nextAttribute());
            r.toElement();
        }
        if (hasLink) {
            ODBReferencePtr h = orvadb::getReference(f.obj, self);
            if (h) {
                h->setOdxLink(link.idRef, link.docRef, link.docType, link.revision);
                // Noted with file and line, so that a link that does not resolve after the import
                // can be reported at its place.
                refs.push_back({h, fileName, r.line()});
            }
        }
    }

    void finishObject()
    {
        // The order matters: positions of foreign entries are corrected while f still holds them,
        // then the entries are moved to the object, and the frame is popped last because f refers
        // into the stack.
        Frame& f = stack.back();
        if (f.reordered)
            placeForeign(f, takeSequence());
        keepListOrders(f.obj, *f.idx, f.listItems);
        // whitespace between child elements is layout, not content
        if (f.hasContent && f.idx->content && (!isBlank(f.content.c_str()) || (f.known == 0 && f.foreign.empty())))
            setScalar(f.obj, f.idx->content, f.content);
        if (!f.foreign.empty())
            orvadb::setForeign(f.obj, std::move(f.foreign));
        // the next object of the class gets as many slots at once: no block grows and is left behind
        const DbObjectClass id = f.obj->getClassId();
        if (slotHints.size() <= id)
            slotHints.resize(id + 1u);
        slotHints[id] = orvadb::slotCount(f.obj);
        stack.pop_back();
    }

    // ---- leaf elements
    // DESC and other inner markup: the element's children as XML text. False when the element
    // has attributes (then it stays foreign whole).
    bool readMarkupElement(ODBObject* o, const MemberMeta* m)
    {
        // The reader stays on the element, so the caller either skips it or keeps it as foreign
        // XML. Namespace declarations are tested apart from attributes because libxml2 keeps them
        // in nsDef, not in properties.
        xmlNodePtr n = r.expand();
        if (!n || n->properties || n->nsDef)
            return false;
        setScalar(o, m, innerXml(n));
        return true;
    }

    // A text element, read node by node (expanding every leaf costs a third of an import).
    // Returns the reader's rc after the element; `advance` runs once the value is taken.
    template <class F>
    int readTextElement(ODBObject* o, const MemberMeta* m, F advance)
    {
        // A text member has no room for attributes, so an element with one is kept whole rather
        // than losing it.
        if (r.hasAttributes())
            return keepElementForeign("has a shape the model does not hold");
        if (r.isEmptyElement()) {
            // An empty element sets an empty text, which keeps it apart from a member that was not
            // in the file.
            setScalar(o, m, std::string());
            advance();
            return r.next();
        }
        const char* name = cc(r.name());
        int depth = r.depth();
        std::string& text = textScratch;
        text.clear();
        int rc;
        // One value may arrive in several nodes, such as text followed by CDATA, and is joined
        // here. The depth is compared so that the element's own end tag ends the loop. advance
        // runs after the value is set and not on the foreign path, so a foreign element is not
        // counted as known.
        while ((rc = r.next()) == 1) {
            int type = r.type();
            if (type == XML_READER_TYPE_END_ELEMENT && r.depth() == depth) {
                setScalar(o, m, text);
                advance();
                return r.next();
            }
            if (!isTextNode(type))
                return keepRestForeign("<" + std::string(name) + ">" + escapeText(text, false), name, depth);
            text += cc(r.value());
        }
        return rc;
    }

    // UTF-8 to UTF-16 into a buffer that keeps its capacity; ASCII (nearly every ODX name) directly.
    static void widen(std::string_view in, MString& out)
    {
        // Each ASCII byte is one UTF-16 unit, so the size is right from the start. At the first
        // byte from 0x80 on, the text is converted anew as a whole and replaces what was written
        // so far.
        out.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(in[i]);
            if (c >= 0x80) {
                out = orvadb::fromUtf8(in);
                return;
            }
            out[i] = c;
        }
    }

    template <class F>
    int readReferenceElement(ODBObject* o, const MemberMeta* m, SlotRole role, F advance)
    {
        // The scratch still holds the previous reference; a field left uncleared would hand its
        // text to this one.
        ODBReference::Data& d = refScratch;
        d.idRef.clear();
        d.docRef.clear();
        d.docType.clear();
        d.revision.clear();
        d.snRef.clear();
        d.snPathRef.clear();
        // One bit per attribute, in the order of the arrays in startTag: ID-REF and DOCTYPE
        // together give 1 + 4 = 5. The bits tell an attribute that stood there empty from one that
        // was absent, which the strings cannot.
        unsigned present = 0;   // which of the holder's attributes stood there, for a fallback
        const char* element = cc(r.name());
        if (r.firstAttribute()) {
            bool fits = true;
            do {
                std::string_view name = cc(r.name());
                std::string_view v8 = cc(r.value());
                // The role decides which attributes fit: SHORT-NAME on an ODXLINK, or anything
                // with a namespace, ends the loop, and the element is kept as foreign XML in one
                // piece.
                if (*cc(r.namespaceUri())) fits = false;
                else if (role == SlotRole::OdxLink && name == "ID-REF") { widen(v8, d.idRef); present |= 1; }
                else if (role == SlotRole::OdxLink && name == "DOCREF") { widen(v8, d.docRef); present |= 2; }
                else if (role == SlotRole::OdxLink && name == "DOCTYPE") { widen(is201 ? std::string_view(convertDocType(v8, element)) : v8, d.docType); present |= 4; }
                else if (role == SlotRole::OdxLink && name == "REVISION") { widen(v8, d.revision); present |= 8; }
                else if (role == SlotRole::SnRef && name == "SHORT-NAME") { widen(v8, d.snRef); present |= 16; }
                else if (role == SlotRole::SnPathRef && name == "SHORT-NAME-PATH") { widen(v8, d.snPathRef); present |= 32; }
                else fits = false;
            } while (fits && r.nextAttribute());
            r.toElement();
            if (!fits)
                return keepElementForeign("has a shape the model does not hold");
        }
        // Rebuilds the start tag from the values read, for the case that the content makes the
        // element foreign after the reader has left the tag.
        auto startTag = [&] {
            std::string t(1, '<');
            t += cc(r.name());
            const char* names[] = {"ID-REF", "DOCREF", "DOCTYPE", "REVISION", "SHORT-NAME", "SHORT-NAME-PATH"};
            const MString* values[] = {&d.idRef, &d.docRef, &d.docType, &d.revision, &d.snRef, &d.snPathRef};
            for (int i = 0; i < 6; ++i) {
                if (present & (1u << i)) {
                    t += ' ';
                    t += attributeXml(names[i], orvadb::toUtf8(*values[i]));
                }
            }
            return t;
        };
        // Taken before the reader moves on, so that the reference is reported at its start tag.
        int line = r.line();
        const char* name = cc(r.name());
        int rc = 1;
        if (!r.isEmptyElement()) {
            int depth = r.depth();
            // Built before the first next, while the reader's name is still that of this element.
            std::string tag = startTag();
            std::string blank;
            while ((rc = r.next()) == 1) {
                int type = r.type();
                if (type == XML_READER_TYPE_END_ELEMENT && r.depth() == depth)
                    break;
                const char* v = cc(r.value());
                // White space between the tags is tolerated and dropped. Anything else hands the
                // tag and the blanks so far to keepRestForeign.
                if (!isTextNode(type) || !isBlank(v))
                    return keepRestForeign(tag + ">" + blank, name, depth);
                blank += v;
            }
            if (rc != 1)
                return rc;
        }
        // A RefList gets a new entry for this element, while a Ref fills its one reference;
        // childElement has already turned away a second element for a Ref.
        ODBReferencePtr h = m->kind == orvadb::MemberKind::RefList ? orvadb::insertReference(o, m)
                                                                   : orvadb::getReference(o, m);
        if (!h) {
            error("the reference <" + std::string(name) + "> was refused by the database");
            return -1;
        }
        const bool link = role == SlotRole::OdxLink, sn = role == SlotRole::SnRef;
        using V = std::u16string_view;
        // Six texts in fixed places, four for the ODXLINK and one for each short-name form; those
        // that do not belong to the role are passed empty.
        const V texts[6] = {link ? V(d.idRef) : V(), link ? V(d.docRef) : V(), link ? V(d.docType) : V(),
                            link ? V(d.revision) : V(), sn ? V(d.snRef) : V(), link || sn ? V() : V(d.snPathRef)};
        orvadb::buildReference(h.get(), link ? ODBReference::OdxLink : sn ? ODBReference::SnRef : ODBReference::SnPathRef,
                               texts, arena);
        // The handle is given away here, so buildReference has to come before it.
        refs.push_back({std::move(h), fileName, line});
        advance();
        return r.next();
    }

    // ---- ODX 2.0.1
    void noteConversion(const std::string& text)
    {
        // Searched in order by text, as there are few kinds of change. The line of the first place
        // is kept and the later ones just raise the count.
        for (Conversion& c : conversions)
            if (c.text == text) {
                ++c.count;
                return;
            }
        conversions.push_back({text, r.line(), 1});
    }
    // Called once the document was read without failure; a failed one does not report its
    // conversions.
    void reportConversions()
    {
        for (const Conversion& c : conversions)
            msg.info("Info: " + file + "(" + std::to_string(c.line) + "): " + c.text +
                     (c.count > 1 ? " (" + std::to_string(c.count) + " times)" : ""));
        conversions.clear();
    }
    // The comparams of a 2.0.1 COMPARAM-SPEC now form a COMPARAM-SUBSET, and links name that kind.
    // The protocol's COMPARAM-SPEC-REF is left for the conversion of the model, which gives it a
    // COMPARAM-SPEC of 2.2.0 to point at.
    std::string_view convertDocType(std::string_view t, const char* element)
    {
        if (!is201 || t != "COMPARAM-SPEC" || std::strcmp(element, "COMPARAM-SPEC-REF") == 0)
            return t;
        // The result is a literal or the view passed in, so it must be used before the reader
        // moves on and the attribute's text goes away.
        noteConversion("DOCTYPE \"COMPARAM-SPEC\" of ODX 2.0.1 changed to \"COMPARAM-SUBSET\"");
        return "COMPARAM-SUBSET";
    }
    // Depends on the innermost open element: VALUE is renamed directly under the two kinds of
    // comparam reference and left alone elsewhere. The returned literal has a fixed address, as
    // findSlot needs for its cache.
    const char* convertName(const char* name)
    {
        if (!is201 || std::strcmp(name, "VALUE") != 0)
            return name;
        const char* parent = stack.empty() ? "" : stack.back().element;
        if (std::strcmp(parent, "COMPARAM-REF") != 0 && std::strcmp(parent, "LINK-COMPARAM-REF") != 0)
            return name;
        noteConversion("<VALUE> of <" + std::string(parent) + "> renamed <SIMPLE-VALUE>");
        return "SIMPLE-VALUE";
    }
    // Looks ahead into the element the reader stands on (a small document of 2.0.1).
    bool holdsChildElement(const char* child)
    {
        // Expands the container as a whole to look at its direct children, deeper ones do not
        // count. The reader does not move, so the container is still read in the normal way
        // afterwards.
        xmlNodePtr n = r.expand();
        for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST child))
                return true;
        return false;
    }
    // The document kind of a container of a 2.0.1 document, as 2.2.0 names it.
    const char* convertContainer(const char* name)
    {
        // The name COMPARAM-SPEC exists in both versions for different things, so the content
        // decides: with PROT-STACKS it is taken as the newer kind, without it as a
        // COMPARAM-SUBSET. Other names are returned unchanged, at most with a warning.
        if (std::strcmp(name, "COMPARAM-SPEC") == 0) {
            if (holdsChildElement("PROT-STACKS")) {
                warnOnce("201-prot-stacks", "<COMPARAM-SPEC> holds PROT-STACKS as in ODX 2.2.0; read as it stands");
                return name;
            }
            noteConversion("<COMPARAM-SPEC> of ODX 2.0.1 holds the comparams; read as <COMPARAM-SUBSET>");
            return "COMPARAM-SUBSET";
        }
        for (const char* only220 : {"COMPARAM-SUBSET", "ECU-CONFIG", "FUNCTION-DICTIONARY"})
            if (std::strcmp(name, only220) == 0)
                warnOnce(std::string("201-") + name,
                         "<" + std::string(name) + "> is no document kind of ODX 2.0.1; read as ODX 2.2.0");
        return name;
    }

    bool skipByOption(const char* name)
    {
        // Elements dropped by option vanish without a message and are not kept as foreign XML
        // either, so they are not written back.
        return (!opt.descriptions && std::strcmp(name, "DESC") == 0) || (!opt.sdgs && std::strcmp(name, "SDGS") == 0);
    }

    // ---- known elements out of the ODX order
    // Elements the writer puts down for one group of the plan (a wrapper counts once).
    static uint32_t writtenCount(ODBObject* o, const ClassIndex::Group& g)
    {
        // A wrapper with three items counts as 1, since the wrapper is the known element; three
        // items of a list without a wrapper count as 3. These numbers have to match how advance
        // raises known, or placeForeign gives up.
        uint32_t n = 0;
        for (const MemberMeta* m : g.members)
            n += memberCount(o, m);
        return *g.wrapper ? (n > 0 ? 1 : 0) : n;
    }
    // Counts what the member holds in the object now. A Ref whose holder is of kind None counts as
    // absent, and a scalar counts as 1 once it has a value.
    static uint32_t memberCount(ODBObject* o, const MemberMeta* m)
    {
        using K = orvadb::MemberKind;
        switch (m->kind) {
        case K::List:
        case K::Child:
            return orvadb::getItemCount(o, m);
        case K::RefList:
            return orvadb::getReferenceCount(o, m);
        case K::Ref: {
            if (orvadb::getReferenceCount(o, m) == 0)
                return 0;
            ODBReferencePtr h = orvadb::getReference(o, m);
            return h && h->getKind() != ODBReference::None ? 1 : 0;
        }
        default:
            return orvadb::hasValue(o, m) ? 1 : 0;
        }
    }

    // A member that may stand once and is already read.
    bool holdsAlready(const Frame& f, const Slot& s) const
    {
        // A wrapper counts as read when any member of its group has items, because the slot names
        // just the first member while another one may hold the items.
        if (s.role == SlotRole::Wrapper)
            return writtenCount(f.obj, f.idx->plan[f.idx->groupOf[s.order]]) > 0;
        return memberCount(f.obj, s.member) > 0;
    }

    // Up to the first element out of order the document followed the plan, so what was read
    // gives the order it came in.
    void beginReorder(Frame& f)
    {
        // Has to run before the out-of-order element is read, or that element would be counted in
        // the history and added again by advance. With counts of 1, 0 and 2 for groups 0, 1 and 2
        // the sequence starts as 0, 2, 2.
        if (f.reordered)
            return;
        f.reordered = true;
        std::vector<uint16_t> sequence;
        for (size_t g = 0; g < f.idx->plan.size(); ++g)
            sequence.insert(sequence.end(), writtenCount(f.obj, f.idx->plan[g]), static_cast<uint16_t>(g));
        sequences.push_back(std::move(sequence));
    }

    // The items of a shared list stand in the database in the order they were read.
    static void keepListOrders(ODBObject* o, const ClassIndex& idx, std::vector<std::pair<uint16_t, uint16_t>>& items)
    {
        // Takes the groups one by one; a pass removes at least the front item, so the loop ends
        // with items empty. Places 0, 0, 1 are sorted and need no record, as the members already
        // stand in that order. Places 0, 1, 0 are stored with the first member of the list.
        while (!items.empty()) {
            const uint16_t group = items.front().first;
            std::vector<uint16_t> order;
            std::vector<std::pair<uint16_t, uint16_t>> rest;
            for (const auto& [g, place] : items)
                g == group ? order.push_back(place) : rest.push_back({g, place});
            if (!std::is_sorted(order.begin(), order.end()))
                orvadb::setListOrder(o, idx.plan[group].members.front(), std::move(order));
            items = std::move(rest);
        }
    }

    // The sequence of the innermost reordered frame, which is ending.
    std::vector<uint16_t> takeSequence()
    {
        // Goes with beginReorder, which pushed one entry for the frame; frames end innermost
        // first, so the last entry is the right one.
        if (sequences.empty())
            return {};
        std::vector<uint16_t> out = std::move(sequences.back());
        sequences.pop_back();
        return out;
    }

    void reportOutOfOrder(const char* name, const char* parent, int line)
    {
        // The key leaves out the line, so further cases of the same pair stay silent; the newline
        // keeps the two names apart.
        if (reportedOrder.insert(std::string(name) + "\n" + parent).second)
            msg.info("Info: " + file + "(" + std::to_string(line) + "): <" + name + "> in <" + parent +
                     "> stands out of the ODX order; read into the database");
    }

    // The writer's index of each element of a sequence, given where each group (or member)
    // starts.
    static std::vector<uint32_t> writerIndexes(const std::vector<uint16_t>& sequence, std::vector<uint32_t> start)
    {
        // start is taken by value because it is advanced while counting. With one element in group
        // 0 and two in group 1, start is 0, 1, and the sequence 1, 0, 1 gives the indexes 1, 0, 2.
        std::vector<uint32_t> out(sequence.size());
        for (size_t i = 0; i < sequence.size(); ++i)
            out[i] = sequence[i] < start.size() ? start[sequence[i]]++ : 0;
        return out;
    }

    // Foreign content after the n-th known element of the document stands after that element
    // where the writer puts it.
    static uint32_t movedPosition(uint32_t position, const std::vector<uint32_t>& at)
    {
        // With the indexes 1, 0, 2, content at position 1 followed the first element of the
        // document, which the writer puts at index 1, so it moves to position 2. Content before
        // the first element stays at 0, and a position past the sequence is left as it is.
        return position == 0 ? 0 : position <= at.size() ? at[position - 1] + 1 : position;
    }

    void placeForeign(Frame& f, const std::vector<uint16_t>& sequence)
    {
        if (sequence.size() != f.known)
            return;   // not a history the plan explains: leave the places alone
        // First index of each group in the written order: counts of 1, 0 and 2 give 0, 1, 1.
        std::vector<uint32_t> start;
        uint32_t next = 0;
        for (const auto& g : f.idx->plan) {
            start.push_back(next);
            next += writtenCount(f.obj, g);
        }
        const std::vector<uint32_t> at = writerIndexes(sequence, std::move(start));
        for (ForeignEntry& e : f.foreign) {
            // These positions do not count known elements: attributes have a running number, and
            // the other two kinds stand outside the sequence of children.
            if (e.kind == ForeignKind::Attribute || isAside(e.position) || isInText(e.position))
                continue;
            // The wrapper moves as one element, so its ordinal is translated while the count of
            // items before the entry stays the same.
            if (isInsideWrapper(e.position)) {
                uint32_t ordinal = wrapperOrdinalOf(e.position);
                if (ordinal < at.size() && ordinal < kMaxWrapperOrdinal)
                    e.position = insidePosition(at[ordinal], wrapperItemsOf(e.position));
            } else {
                e.position = movedPosition(e.position, at);
            }
        }
    }

    // ---- dispatch inside an object or a wrapper; returns the reader's rc for the next step
    int childElement()
    {
        // The tests go from coarse to fine: a namespace makes the element foreign whatever its
        // name, options drop it before the model is asked, and then the slot decides. An element
        // is consumed as a value, an object, a wrapper or foreign XML, and advance runs for those
        // the model took.
        const char* name = convertName(cc(r.name()));
        if (*cc(r.namespaceUri()))
            return keepElementForeign("is in a foreign namespace");
        if (skipByOption(name))
            return r.skip();
        // Frames are addressed by index because pushing one can move the whole stack and leave
        // references to its frames dangling.
        size_t top = stack.size() - 1;
        bool inWrapper = stack[top].type == Frame::Wrapper;
        size_t ownerIndex = inWrapper ? top - 1 : top;
        const SlotMap& map = inWrapper ? *stack[top].items : stack[top].idx->children;
        const Slot* found = findSlot(map, name);
        if (!found)
            return keepElementForeign("is not part of the model");
        const Slot& s = *found;
        // the items in a wrapper are one list, whose members' items stand in any mix
        bool outOfOrder = false;
        // The cursor tells the cases apart. With the cursor at 5, a second element of order 5 is a
        // repeat unless the slot is repeatable. Order 3 is a step back: a repeat if the member
        // already holds something, otherwise accepted out of order. A higher order needs no test.
        if (!inWrapper && s.order == stack[top].cursor && !s.repeatable) {
            return keepElementForeign("appears twice");
        } else if (!inWrapper && s.order < stack[top].cursor) {
            if (!s.repeatable && holdsAlready(stack[top], s))
                return keepElementForeign("appears twice");
            outOfOrder = true;
        }
        if (outOfOrder)
            beginReorder(stack[top]);
        ODBObject* owner = stack[ownerIndex].obj;
        // Noted now because the leaf readers have moved past the element by the time advance
        // reports it.
        const int line = outOfOrder ? r.line() : 0;
        // The bookkeeping for an element the model took, to be run once for it. In a wrapper it
        // raises the item count and leaves the owner's cursor and known alone.
        auto advance = [&] {
            Frame& f = stack[top];
            if (outOfOrder)
                reportOutOfOrder(name, f.element, line);
            else if (!inWrapper)
                f.cursor = s.order;
            // The last sequence is this frame's own: a child frame that began one has taken it
            // away again on ending.
            if (f.reordered)
                sequences.back().push_back(f.idx->groupOf[s.order]);
            // Kept in the frame that is open, object or wrapper, but under the plan group of the
            // owner, because setListOrder is called on the owner.
            if (s.shared)
                f.listItems.emplace_back(stack[ownerIndex].idx->groupOf[s.order], s.place);
            ++(inWrapper ? f.itemCount : f.known);
        };
        switch (s.role) {
        case SlotRole::ScalarElem:
            if (s.member->form != orvadb::MemberForm::Markup)
                return readTextElement(owner, s.member, advance);
            // Nothing is consumed in either outcome: a failed read goes on to keep the element as
            // foreign XML, a successful one skips it.
            if (!readMarkupElement(owner, s.member))
                return keepElementForeign("has a shape the model does not hold");
            advance();
            return r.skip();
        case SlotRole::OdxLink:
        case SlotRole::SnRef:
        case SlotRole::SnPathRef:
            return readReferenceElement(owner, s.member, s.role, advance);
        case SlotRole::Child:
        case SlotRole::Item: {
            std::string& xsi = xsiScratch;   // keeps its buffer from element to element
            xsi.clear();
            // A fixed class saves the walk over the attributes in search of xsi:type.
            const ClassMeta* c = s.fixedClass ? s.fixedClass : resolveClass(s.member, name, xsi);
            if (!c)
                return keepElementForeign("has no class in the model");
            // Comes before startObject, which pushes the child's frame and, for an empty element,
            // finishes it at once.
            advance();
            startObject(owner, s.member, c, name, xsi, nullptr);
            // next enters the children, or leaves an element that is empty. skip is needed where
            // startObject already took the subtree.
            return failed ? -1 : consumed ? r.skip() : r.next();
        }
        case SlotRole::Wrapper: {
            advance();
            Frame w;
            w.type = Frame::Wrapper;
            w.obj = owner;
            w.element = name;
            w.items = &stack[top].idx->wrappers.at(s.member->wrapperName);
            // advance has already counted the wrapper, hence the minus one: as third known element
            // it has known 3 and ordinal 2.
            w.ordinal = stack[top].known - 1;
            // Taken before the attributes are added, so that finishWrapper finds them among the
            // wrapper's entries.
            w.foreignMark = stack[top].foreign.size();
            if (r.firstAttribute()) {
                do {
                    std::string qn = cc(r.name());
                    warnOnce(std::string(name) + "@" + qn, "attribute " + qn + " of <" + name +
                                                               "> is not part of the model; kept unchanged");
                    stack[top].foreign.push_back({insidePosition(w.ordinal, 0), ForeignKind::Attribute,
                                                  attributeXml(qn, cc(r.value()))});
                } while (r.nextAttribute());
                r.toElement();
            }
            bool empty = r.isEmptyElement();
            stack.push_back(std::move(w));
            // An empty element has no end tag in the reader's stream, so its frame is closed here;
            // otherwise the following siblings would be read as its items.
            if (empty)
                finishWrapper();
            return r.next();
        }
        }
        return 1;
    }

    // A wrapper that ended without model items is kept whole as foreign XML, since the writer
    // writes wrappers only around items.
    void finishWrapper()
    {
        // Moved out before the pop, as its fields are still needed and owner becomes the new top
        // of the stack.
        Frame w = std::move(stack.back());
        stack.pop_back();
        Frame& owner = stack.back();
        bool holdsItems = false;
        // Asks the object rather than itemCount for items, over each member that shares the
        // wrapper.
        for (const auto& g : owner.idx->plan) {
            if (std::strcmp(g.wrapper, w.element) != 0)
                continue;
            for (const MemberMeta* m : g.members) {
                uint32_t n = m->kind == orvadb::MemberKind::RefList ? orvadb::getReferenceCount(owner.obj, m)
                                                                    : orvadb::getItemCount(owner.obj, m);
                holdsItems = holdsItems || n > 0;
            }
        }
        if (holdsItems) {
            keepListOrders(owner.obj, *owner.idx, w.listItems);
            return;
        }
        // advance entered the wrapper as a known element; the entry goes so that the sequence
        // keeps the length of known, which placeForeign checks.
        if (owner.reordered && !sequences.empty() && !sequences.back().empty())
            sequences.back().pop_back();   // the wrapper is foreign now
        std::string attrs, inner;
        std::vector<ForeignEntry> keep;
        for (size_t i = 0; i < owner.foreign.size(); ++i) {
            ForeignEntry& e = owner.foreign[i];
            // Index and ordinal both have to match. The attributes go back into the start tag and
            // the rest becomes the content, in the order it was read; entries of other places stay
            // with the owner.
            if (i >= w.foreignMark && isInsideWrapper(e.position) && wrapperOrdinalOf(e.position) == w.ordinal) {
                if (e.kind == ForeignKind::Attribute)
                    attrs += " " + e.xml;
                else
                    inner += e.xml;
            } else {
                keep.push_back(std::move(e));
            }
        }
        owner.foreign = std::move(keep);
        // The wrapper no longer counts, so the fragment goes to the position before which it
        // stood, and later positions count on from there.
        --owner.known;
        std::string we = w.element;
        std::string xml = "<" + we + attrs + (inner.empty() ? "/>" : ">" + inner + "</" + we + ">");
        owner.foreign.push_back({owner.known, ForeignKind::Element, std::move(xml)});
    }

    // ---- the document
    bool run(ReadDocument& out, bool catalogRoot)
    {
        // Pieces of text around the containers, kept to rebuild the document's outer shape: prolog
        // before the root, inner since the last container, epilog after the root.
        std::string prolog, rootStart, inner, epilog;
        std::vector<std::string> before;   // per container
        int state = 0;                      // 0 before the root, 1 inside <ODX>, 2 after it
        int rc = r.next();
        while (rc == 1 && !failed) {
            int type = r.type();
            // While a container is open its nodes go to step. When its frame is popped the stack
            // is empty and the nodes belong to the document level again.
            if (!stack.empty()) {
                rc = step(type);
                continue;
            }
            std::string node;
            if (type == XML_READER_TYPE_COMMENT)
                node = "<!--" + cstr(r.value()) + "-->";
            else if (type == XML_READER_TYPE_PROCESSING_INSTRUCTION)
                node = "<?" + cstr(r.name()) + " " + cstr(r.value()) + "?>";
            if (!node.empty()) {
                (state == 0 ? prolog : state == 1 ? inner : epilog) += node;
                rc = r.next();
                continue;
            }
            const char* name = cc(r.name());
            if (type == XML_READER_TYPE_ELEMENT && state == 0) {
                // An index has no outer ODX element: the catalog is root and container at once, so
                // the state goes straight to 2 and what follows it lands in the epilog.
                if (catalogRoot) {
                    if (std::strcmp(name, "CATALOG") != 0) {
                        error("the root element is <" + std::string(name) + ">, not <CATALOG>");
                        break;
                    }
                    if (!startContainer(name, out))
                        break;
                    before.push_back(prolog);
                    state = 2;
                    rc = r.next();
                    continue;
                }
                if (std::strcmp(name, "ODX") != 0) {
                    error("the root element is <" + std::string(name) + ">, not <ODX>");
                    break;
                }
                if (!readRootAttributes(rootStart, out))
                    break;
                if (r.isEmptyElement()) {
                    error("the document holds no ODX data");
                    break;
                }
                state = 1;
            } else if (type == XML_READER_TYPE_ELEMENT && state == 1) {
                if (is201)
                    name = convertContainer(name);
                if (!startContainer(name, out))
                    break;
                // What stood between the previous container and this one belongs in front of this
                // one; inner starts anew for the next gap.
                before.push_back(inner);
                inner.clear();
            } else if (type == XML_READER_TYPE_END_ELEMENT && state == 1) {
                // The end tag of a container is handled in step, so one that arrives here closes
                // the root.
                state = 2;
            } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) && state == 1) {
                if (!isBlank(cc(r.value()))) {
                    warnOnce("ODX#text", "text in <ODX> is not part of the model; kept unchanged");
                    inner += escapeText(cc(r.value()), false);
                }
            }
            rc = r.next();
        }
        // Compared from the text after the place, so the same namespace complaint at two lines is
        // given once. They are taken before the failure test and so appear for a failed document
        // too.
        for (const auto& w : r.takeWarnings())
            if (warned.insert("ns" + w.substr(w.find("): "))).second)
                msg.warning("Warning: " + w + "; read as it stands");
        // A reader error is reported here unless a method has set failed and given its own reason
        // with the negative rc.
        if (rc < 0 && !failed) {
            failed = true;
            msg.error(r.error());
        }
        if (failed)
            return false;
        if (out.containers.empty()) {
            error(catalogRoot ? "the index holds no catalog" : "the document holds no ODX data");
            return false;
        }
        reportConversions();
        // Done at the end because the epilog is not known before. Each container gets an envelope
        // with the outer text and a placeholder element where it stood. Of two containers, the
        // first gets the text before it, the second the text between them and also what follows up
        // to the end of the root.
        for (size_t i = 0; i < out.containers.size(); ++i) {
            std::string env;
            if (catalogRoot)
                env = before[i] + "<KELMOT-DOCUMENT/>" + epilog;
            else
                env = prolog + rootStart + before[i] + "<KELMOT-DOCUMENT/>" +
                      (i + 1 == out.containers.size() ? inner : "") + "</ODX>" + epilog;
            orvadb::addForeign(out.containers[i].get(), {kEnvelopePosition, ForeignKind::Element, env});
        }
        return true;
    }

    bool readRootAttributes(std::string& rootStart, ReadDocument& out)
    {
        // Every attribute is written back where it stood; the one that carries the model version
        // (MODEL-VERSION, or VERSION standing in for it) then says "2.2.0".
        std::vector<std::pair<std::string, std::string>> attributes;
        // Indexes into attributes, -1 when absent. An unprefixed VERSION counts just where
        // MODEL-VERSION is missing; otherwise it is written back with its own value.
        int versionAt = -1, legacyAt = -1;
        if (r.firstAttribute()) {
            do {
                std::string qn = cc(r.name());
                if (qn == "MODEL-VERSION")
                    versionAt = static_cast<int>(attributes.size());
                else if (qn == "VERSION" && !*cc(r.namespaceUri()))
                    legacyAt = static_cast<int>(attributes.size());
                attributes.emplace_back(std::move(qn), cc(r.value()));
            } while (r.nextAttribute());
            r.toElement();
        }
        std::string version = versionAt >= 0 ? attributes[versionAt].second : std::string();
        if (versionAt < 0 && legacyAt >= 0) {
            version = attributes[legacyAt].second;
            msg.warning("Warning: " + where() + ": <ODX> has VERSION=\"" + version +
                        "\" instead of MODEL-VERSION; read as MODEL-VERSION=\"" + version + "\"");
            versionAt = legacyAt;
        }
        // Applies when no version attribute stood there. An attribute that is present but empty is
        // not replaced here and falls under the warning for other versions below.
        if (version.empty() && versionAt < 0) {
            msg.warning("Warning: " + where() + ": <ODX> declares no MODEL-VERSION; read as 2.2.0");
            version = "2.2.0";
        }
        out.modelVersion = version;
        // A prefix test, so 2.0.0 and 2.0.1 both switch the conversion on. It has to be settled
        // before the first container, whose name may already need converting.
        if (version.rfind("2.0", 0) == 0) {
            is201 = true;
            out.converted201 = true;
            msg.warning("Warning: " + where() + ": ODX " + version + " document converted to ODX 2.2.0");
        } else if (version != "2.2.0") {
            msg.warning("Warning: " + where() + ": MODEL-VERSION \"" + version + "\" is read as ODX 2.2.0");
        }
        rootStart = "<ODX";
        for (size_t i = 0; i < attributes.size(); ++i) {
            rootStart += ' ';
            rootStart += attributeXml(attributes[i].first,
                                      static_cast<int>(i) == versionAt ? std::string("2.2.0") : attributes[i].second);
        }
        // Without an attribute to rewrite, the version is added after the others, so the root
        // start tag names the model version in either case.
        if (versionAt < 0)
            rootStart += " MODEL-VERSION=\"2.2.0\"";
        rootStart += ">";
        return true;
    }

    bool startContainer(const char* name, ReadDocument& out)
    {
        const ClassMeta* rootCls = orvadb::classMeta(2);
        if (!rootCls) {
            error("the object model has no database root");
            return false;
        }
        // The children of the database root class decide which kinds of container exist. The role
        // must be Item, which excludes names that belong to a single child, a reference or a
        // wrapper.
        const ClassIndex& ri = classIndex(rootCls);
        auto it = ri.children.find(name);
        if (it == ri.children.end() || it->second.role != SlotRole::Item) {
            error("<" + std::string(name) + "> is not a kind of ODX document");
            return false;
        }
        std::string xsi;
        const ClassMeta* c = resolveClass(it->second.member, name, xsi);
        if (!c) {
            error("<" + std::string(name) + "> is not a kind of ODX document");
            return false;
        }
        ODBObjectPtr container;
        // Read without an owner, so the database is untouched; out keeps the container alive while
        // the frames refer to it by raw pointer.
        if (!startObject(nullptr, it->second.member, c, name, xsi, &container))
            return false;
        out.containers.push_back(container);
        return true;
    }

    int step(int type)
    {
        // Child elements, end tags, text and notes are handled here; other node types are passed
        // over. The result is the rc after the reader has moved on.
        switch (type) {
        case XML_READER_TYPE_ELEMENT:
            return childElement();
        case XML_READER_TYPE_END_ELEMENT:
            if (stack.back().type == Frame::Wrapper)
                finishWrapper();
            else
                finishObject();
            return r.next();
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            Frame& f = stack.back();
            const char* v = cc(r.value());
            // An object with a content member collects its text with the white space, and
            // finishObject decides whether that counts. Elsewhere blank text is layout and is
            // dropped, and other text is kept as foreign.
            if (f.type == Frame::Object && f.idx->content) {
                f.content += v;
                f.hasContent = true;
            } else if (!isBlank(v)) {
                keepNodeForeign(type);
            }
            return r.next();
        }
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
            keepNodeForeign(type);
            return r.next();
        default:
            return r.next();
        }
    }
};

DocumentReader::DocumentReader(ODB* db, Messages& messages, const ReadOptions& options, ReadReferences& refs,
                               orvadb::SlabArena& arena)
    : m_db(db), m_messages(messages), m_options(options), m_refs(refs), m_arena(arena)
{
}

bool DocumentReader::run(Impl& impl, ReadDocument& out, bool catalog)
{
    // The list of references is shared with the documents read before. On failure it is cut back
    // to this mark, which removes the references of this document and leaves the earlier ones; the
    // containers go as well, so the caller gets a document without content.
    size_t refMark = m_refs.size();
    bool ok = impl.run(out, catalog);
    out.odxIds = impl.odxIds;
    if (!ok) {
        out.containers.clear();
        m_refs.resize(refMark);
    }
    return ok;
}

bool DocumentReader::readFile(const std::string& path, const std::string& displayName, ReadDocument& out)
{
    // A new Impl for each document: its caches are keyed by addresses of the parser's dictionary
    // strings, which have no meaning for the next parser.
    Impl impl(m_db, m_messages, m_options, m_refs, m_arena, displayName);
    out.file = displayName;
    std::error_code ec;
    // If the size cannot be found, the check is passed over and openFile reports what is wrong
    // with the path.
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        m_messages.error(formatXmlError(displayName, 1, "the file is empty"));
        return false;
    }
    if (!impl.r.openFile(path, displayName)) {
        m_messages.error(impl.r.error());
        return false;
    }
    return run(impl, out, false);
}

bool DocumentReader::readMemory(const std::string& data, const std::string& displayName, ReadDocument& out)
{
    Impl impl(m_db, m_messages, m_options, m_refs, m_arena, displayName);
    out.file = displayName;
    // Gives an empty buffer the same message as an empty file.
    if (data.empty()) {
        m_messages.error(formatXmlError(displayName, 1, "the file is empty"));
        return false;
    }
    if (!impl.r.openMemory(data.data(), data.size(), displayName)) {
        m_messages.error(impl.r.error());
        return false;
    }
    return run(impl, out, false);
}

bool DocumentReader::readCatalogMemory(const std::string& data, const std::string& displayName, ReadDocument& out)
{
    Impl impl(m_db, m_messages, m_options, m_refs, m_arena, displayName);
    out.file = displayName;
    if (!impl.r.openMemory(data.data(), data.size(), displayName)) {
        m_messages.error(impl.r.error());
        return false;
    }
    // true asks for CATALOG as root in place of ODX; the rest of the reading is the same.
    return run(impl, out, true);
}

} // namespace odx
