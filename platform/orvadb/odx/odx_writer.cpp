// ODX writer on the class metadata: members in ODX order, foreign content back where it stood.
#include "platform/orvadb/odx/odx_document.h"

#include "platform/orvadb/odx/odx_model_index.h"
#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <unistd.h>

namespace odx {

using orvadb::ForeignEntry;
using orvadb::ForeignKind;
using orvadb::MemberKind;
using orvadb::MemberForm;

namespace {

// Start tag for a container that has no stored envelope; writeTo supplies the matching end tag as
// the suffix.
const char* kDefaultOdxStart =
    "<ODX xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" MODEL-VERSION=\"2.2.0\" "
    "xsi:noNamespaceSchemaLocation=\"odx.xsd\">";
// Marks the place of the container within a stored envelope: the text before it becomes the prefix
// and the text after it the suffix.
const char* kDocumentMark = "<KELMOT-DOCUMENT/>";
const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// Both overloads only reinterpret the pointer. A temporary string passed here lives to the end of
// the full expression, so the result may be used within that call but not be kept.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Output callback for libxml2, which expects the number of bytes taken.
int appendToString(void* ctx, const char* buffer, int len)
{
    static_cast<std::string*>(ctx)->append(buffer, static_cast<size_t>(len));
    return len;
}

// A short write returns -1, which libxml2 takes as an output error, so a full disk makes the
// writer fail.
int appendToFile(void* ctx, const char* buffer, int len)
{
    return std::fwrite(buffer, 1, static_cast<size_t>(len), static_cast<FILE*>(ctx)) == static_cast<size_t>(len) ? len : -1;
}

// Turns the five predefined entities and numeric character references into UTF-8, so "a&lt;b"
// becomes "a<b" and "&#x41;" becomes "A". An ampersand without a following semicolon and an
// unknown entity are copied as they stand.
std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        if (semi == std::string_view::npos) {
            out += s[i];
            continue;
        }
        std::string_view ent = s.substr(i + 1, semi - i - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (!ent.empty() && ent[0] == '#') {
            unsigned long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')
                                   ? std::strtoul(std::string(ent.substr(2)).c_str(), nullptr, 16)
                                   : std::strtoul(std::string(ent.substr(1)).c_str(), nullptr, 10);
            if (cp < 0x80) {
                out += static_cast<char>(cp);
            } else {
                MString u;
                // MString holds UTF-16, so a code point beyond 0xFFFF needs a surrogate pair.
                // 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D and whose
                // lower ten bits 0x200 give 0xDE00.
                if (cp >= 0x10000) {
                    cp -= 0x10000;
                    u += static_cast<char16_t>(0xD800 + (cp >> 10));
                    u += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                } else {
                    u += static_cast<char16_t>(cp);
                }
                out += orvadb::toUtf8(u);
            }
        } else {
            out.append(s.substr(i, semi - i + 1));
        }
        i = semi;
    }
    return out;
}

// name="value" of a foreign attribute, the value unescaped; false when it is not of that form.
bool splitAttribute(const std::string& xml, std::string& name, std::string& value)
{
    size_t eq = xml.find('=');
    // At least the equals sign and two quotes must be there: a="" has four characters with the
    // sign at index 1, which just passes.
    if (eq == std::string::npos || xml.size() < eq + 3)
        return false;
    name = xml.substr(0, eq);
    // The quotes are skipped by position, so either kind works. For a="xy" the value starts at
    // index 3 and is 6 - 1 - 3 = 2 characters long.
    value = unescape(std::string_view(xml).substr(eq + 2, xml.size() - eq - 3));
    return true;
}

// Reads the name from the start tag of an XML fragment: "<A/>" and "<A x='1'>" both give "A". Text
// that does not start with "<" gives an empty name.
std::string elementNameOf(const std::string& xml)
{
    if (xml.size() < 2 || xml[0] != '<')
        return {};
    size_t end = xml.find_first_of(" \t\r\n/>", 1);
    return xml.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

// Streams one object tree to a sink through libxml2's text writer. The layer filter and outer
// namespaces are set first, then object() recurses over the tree. Return codes go through check(),
// which remembers a failure while writing carries on, so ok() has to be asked at the end.
class Writer {
public:
    Writer(xmlOutputWriteCallback sink, void* ctx)
    {
        // No close callback is given, so the sink's target, such as the FILE, stays with the
        // caller. The text writer takes over the buffer and frees it with itself.
        xmlOutputBufferPtr buf = xmlOutputBufferCreateIO(sink, nullptr, ctx, nullptr);
        m_w = xmlNewTextWriter(buf);
        if (m_w) {
            xmlTextWriterSetIndent(m_w, 1);
            xmlTextWriterSetIndentString(m_w, X("  "));
        }
    }
    ~Writer()
    {
        if (m_w)
            xmlFreeTextWriter(m_w);
    }
    bool ok() const { return m_w && m_rc >= 0; }
    // Writes only this diagnostic layer of its container.
    void setOnly(const ODBObject* layer) { m_only = layer; }
    // A namespace bound around what the writer writes.
    void bind(const std::string& prefix, const std::string& uri) { m_scope.emplace_back(prefix, uri); }
    xmlTextWriterPtr w() { return m_w; }
    void check(int rc)
    {
        if (rc < 0)
            m_rc = rc;
    }

    // Writes an element in a fixed order: start tag, kind, attributes, text, and then the members
    // as the class's plan lists them, with foreign content put between them by position. Child
    // objects come back here through item(). The writer accepts attributes only while the start
    // tag is open, so they must all precede text, markup and children.
    void object(ODBObject* o, const char* element)
    {
        const ClassMeta* cls = o->getClassMeta();
        const ClassIndex& idx = classIndex(cls);
        // The lists below hold pointers into this vector, so it must stay unchanged until the
        // element is finished.
        std::vector<ForeignEntry> all = orvadb::getForeign(o);
        std::vector<const ForeignEntry*> attrs, top, inText;
        std::map<uint32_t, std::vector<const ForeignEntry*>> inside;
        for (const auto& e : all) {
            if (isAside(e.position))
                continue;
            // Tested before the attribute case, because an attribute of a wrapper belongs on the
            // wrapper's start tag and not on this element's.
            if (isInsideWrapper(e.position))
                inside[wrapperOrdinalOf(e.position)].push_back(&e);
            else if (e.kind == ForeignKind::Attribute)
                attrs.push_back(&e);
            else if (isInText(e.position))
                inText.push_back(&e);
            else
                top.push_back(&e);
        }
        // Stable, so entries that share a position keep their stored order.
        std::stable_sort(top.begin(), top.end(), [](auto* a, auto* b) { return a->position < b->position; });
        std::stable_sort(inText.begin(), inText.end(), [](auto* a, auto* b) { return a->position < b->position; });

        const size_t scopeMark = m_scope.size();
        // Brings this element's own xmlns declarations into scope before its kind is written,
        // although the attributes themselves follow later. Otherwise kindAttribute would miss a
        // prefix declared right here and declare another.
        declare(attrs);
        check(xmlTextWriterStartElement(m_w, X(element)));
        if (*cls->xsiType)
            kindAttribute(cls->xsiType);
        for (const MemberMeta* m : cls->members)
            if (m->isScalar() && m->form == MemberForm::Attr && *m->xmlName && orvadb::hasValue(o, m))
                check(xmlTextWriterWriteAttribute(m_w, X(m->xmlName), X(orvadb::getTextUtf8(o, m))));
        // For an element that is itself a link, the target is written as attributes of the element
        // instead of as a child.
        if (const MemberMeta* self = selfReference(idx, element))
            linkAttributes(o, self);
        for (const ForeignEntry* e : attrs)
            foreignAttribute(e->xml);
        // Text is written even without a value when foreign content stood inside it; it is then
        // placed around an empty string.
        if ((idx.content && orvadb::hasValue(o, idx.content)) || !inText.empty())
            text(idx.content && orvadb::hasValue(o, idx.content) ? orvadb::getTextUtf8(o, idx.content) : std::string(),
                 inText);
        // Markup is stored as XML already, so it goes out raw; as a string its "<" would become
        // "&lt;".
        if (idx.markup && orvadb::hasValue(o, idx.markup)) {
            std::string inner = orvadb::getTextUtf8(o, idx.markup);
            if (!inner.empty())
                check(xmlTextWriterWriteRaw(m_w, X(inner)));
        }

        size_t next = 0;
        // Counts the known children written so far, a wrapper counting as one. A foreign entry's
        // position is compared with it: one with position 2 comes after the second known child and
        // before the third.
        uint32_t counter = 0;
        auto flush = [&](uint32_t upTo) {
            while (next < top.size() && top[next]->position <= upTo) {
                const ForeignEntry* e = top[next++];
                // Writing the stored empty wrapper as well would give the element that wrapper
                // twice.
                if (e->kind == ForeignKind::Element && emptyWrapperNowFilled(o, idx, e->xml))
                    continue;
                check(xmlTextWriterWriteRaw(m_w, X(e->xml)));
            }
        };
        for (const auto& g : idx.plan) {
            if (*g.wrapper) {
                uint32_t total = 0;
                for (const MemberMeta* m : g.members)
                    total += count(o, m);
                // An empty list writes no wrapper and does not advance the counter, so the
                // positions of later foreign entries still fit.
                if (total == 0)
                    continue;
                flush(counter);
                // Content inside a wrapper is filed under the number of known children before that
                // wrapper, which is the counter's value at this point.
                auto ins = inside.find(counter);
                std::vector<const ForeignEntry*> in = ins == inside.end() ? std::vector<const ForeignEntry*>() : ins->second;
                std::stable_sort(in.begin(), in.end(), [](auto* a, auto* b) {
                    return wrapperItemsOf(a->position) < wrapperItemsOf(b->position);
                });
                const size_t wrapperScope = m_scope.size();
                declare(in);
                check(xmlTextWriterStartElement(m_w, X(g.wrapper)));
                size_t ni = 0;
                // Attributes first, wherever they stand in the sorted list, while the wrapper's
                // start tag is open.
                for (const ForeignEntry* e : in)
                    if (e->kind == ForeignKind::Attribute)
                        foreignAttribute(e->xml);
                uint32_t items = 0;
                // Works like flush, but counts items within the wrapper: an entry with item count
                // 1 goes between the first and the second item. Attributes are passed over, as
                // they are out already.
                auto flushIn = [&](uint32_t upTo) {
                    while (ni < in.size() && wrapperItemsOf(in[ni]->position) <= upTo) {
                        if (in[ni]->kind != ForeignKind::Attribute)
                            check(xmlTextWriterWriteRaw(m_w, X(in[ni]->xml)));
                        ++ni;
                    }
                };
                eachItem(o, g, [&](const MemberMeta* m, uint32_t i) {
                    flushIn(items);
                    item(o, m, i);
                    ++items;
                });
                // Writes the rest, including entries whose item count is higher than the number of
                // items the list has now.
                flushIn(UINT32_MAX);
                check(xmlTextWriterEndElement(m_w));
                m_scope.resize(wrapperScope);
                ++counter;
                continue;
            }
            const MemberMeta* m = g.members[0];
            if (m->isScalar()) {
                if (!orvadb::hasValue(o, m))
                    continue;
                flush(counter);
                if (m->form == MemberForm::Markup) {
                    check(xmlTextWriterStartElement(m_w, X(m->xmlName)));
                    std::string inner = orvadb::getTextUtf8(o, m);
                    if (!inner.empty())
                        check(xmlTextWriterWriteRaw(m_w, X(inner)));
                    // The full form writes a separate end tag even when there is no content,
                    // giving <P></P> and not <P/>.
                    check(xmlTextWriterFullEndElement(m_w));
                } else {
                    check(xmlTextWriterWriteElement(m_w, X(m->xmlName), X(orvadb::getTextUtf8(o, m))));
                }
                ++counter;
                continue;
            }
            // Items of a list without a wrapper are direct children, so each one counts and
            // foreign content can stand between two of them.
            eachItem(o, g, [&](const MemberMeta* item, uint32_t i) {
                flush(counter);
                this->item(o, item, i);
                ++counter;
            });
        }
        // Entries positioned beyond the last known child still go out, just before the end tag.
        flush(UINT32_MAX);
        check(xmlTextWriterEndElement(m_w));
        // Drops the bindings of this element, including one that kindAttribute may have added, as
        // they do not hold for its siblings.
        m_scope.resize(scopeMark);
    }

private:
    // The element's own text with what stood inside it back at its offsets (a text changed since
    // has them at its end at most, never inside a character).
    void text(const std::string& value, const std::vector<const ForeignEntry*>& inText)
    {
        // Number of bytes of the value already written. With the value "abcd" and one entry at
        // offset 2, the output is "ab", the entry, then "cd".
        size_t done = 0;
        for (const ForeignEntry* e : inText) {
            size_t at = std::min<size_t>(textOffsetOf(e->position), value.size());
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
            // first byte: offset 1 in the two-byte "é" becomes 0. It does not go back past what is
            // already written.
            while (at > done && at < value.size() && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80)
                --at;
            if (at > done)
                check(xmlTextWriterWriteString(m_w, X(value.substr(done, at - done))));
            done = std::max(done, at);
            check(xmlTextWriterWriteRaw(m_w, X(e->xml)));
        }
        if (done < value.size())
            check(xmlTextWriterWriteString(m_w, X(value.substr(done))));
    }

    // The items of a group of the plan, in the order its list keeps (a list written in part, as
    // for one layer, in member order).
    template <class F>
    void eachItem(ODBObject* o, const ClassIndex::Group& g, F fn) const
    {
        if (g.members.size() == 1) {
            for (uint32_t i = 0, n = count(o, g.members.front()); i < n; ++i)
                fn(g.members.front(), i);
            return;
        }
        // One count and one cursor for each member of the group, used to merge several member
        // lists into one sequence.
        std::vector<uint32_t> n, next(g.members.size());
        for (const MemberMeta* m : g.members)
            n.push_back(count(o, m));
        // The stored order names members by index: 0, 1, 0 gives the first item of member 0, the
        // first of member 1, then the second of member 0. The checks skip unknown indexes and
        // items beyond the count, which the layer filter can make smaller than the stored order
        // expects.
        for (uint16_t k : orvadb::getListOrder(o, g.members.front()))
            if (k < n.size() && next[k] < n[k])
                fn(g.members[k], next[k]++);
        // Items that the stored order does not mention follow here, member by member, so none is
        // lost.
        for (size_t k = 0; k < n.size(); ++k)
            while (next[k] < n[k])
                fn(g.members[k], next[k]++);
    }

    // With a layer filter set, the lists of the layer's parent that hold layer objects count as
    // empty, apart from the layer's own list, which counts as one. Everything else keeps its full
    // count.
    uint32_t count(ODBObject* o, const MemberMeta* m) const
    {
        if (m_only && o == m_only->getParent() && m->holdsObjects() && m->itemClass && m->itemClass->isA(orvadb::classMeta(1)))
            return m_only->getOwnerMember() == m ? 1 : 0;
        return fullCount(o, m);
    }

    static uint32_t fullCount(ODBObject* o, const MemberMeta* m)
    {
        switch (m->kind) {
        case MemberKind::List:
        case MemberKind::Child:
            return orvadb::getItemCount(o, m);
        case MemberKind::RefList:
            return orvadb::getReferenceCount(o, m);
        case MemberKind::Ref: {
            // never create a holder just to look at it
            if (orvadb::getReferenceCount(o, m) == 0)
                return 0;
            // A holder that exists but points at nothing counts as absent, so no empty reference
            // element is written.
            ODBReferencePtr h = orvadb::getReference(o, m);
            return h && h->getKind() != ODBReference::None ? 1 : 0;
        }
        default:
            return 0;
        }
    }

    void item(ODBObject* o, const MemberMeta* m, uint32_t i)
    {
        if (m->holdsObjects()) {
            ODBObject* c = m->kind == MemberKind::Child ? orvadb::getChildObject(o, m) : orvadb::getItem(o, m, i);
            // The filtered list was counted as one item, so the index is 0 here and would pick the
            // list's first object; the chosen layer takes its place. The cast is needed because
            // object() takes a non-const pointer.
            if (m_only && o == m_only->getParent() && m == m_only->getOwnerMember())
                c = const_cast<ODBObject*>(m_only);
            // A member without an element name of its own leaves the name to the object's class,
            // which lets one list hold objects of several classes.
            if (c)
                object(c, *m->xmlName ? m->xmlName : c->getClassMeta()->element);
            return;
        }
        ODBReferencePtr h = m->kind == MemberKind::Ref ? orvadb::getReference(o, m) : orvadb::getReferenceAt(o, m, i);
        if (h)
            reference(*h.get(), m);
    }

    void reference(const ODBReference& h, const MemberMeta* m)
    {
        const ODBReference::Data& d = h.data();
        // The kind of reference chooses the element name. If the member has no name for that kind,
        // the first one set is used, in the order link, short name, short name path.
        const char* name = d.kind == ODBReference::SnRef ? m->snrefName
                           : d.kind == ODBReference::SnPathRef ? m->snpathrefName : m->xmlName;
        if (!*name)
            name = *m->xmlName ? m->xmlName : *m->snrefName ? m->snrefName : m->snpathrefName;
        check(xmlTextWriterStartElement(m_w, X(name)));
        if (d.kind == ODBReference::SnRef)
            check(xmlTextWriterWriteAttribute(m_w, X("SHORT-NAME"), X(orvadb::toUtf8(d.snRef))));
        else if (d.kind == ODBReference::SnPathRef)
            check(xmlTextWriterWriteAttribute(m_w, X("SHORT-NAME-PATH"), X(orvadb::toUtf8(d.snPathRef))));
        else
            writeLink(d);
        check(xmlTextWriterEndElement(m_w));
    }

    // ID-REF is written even when empty, the other attributes only when set. Reference elements
    // and elements that are links themselves both use this.
    void writeLink(const ODBReference::Data& d)
    {
        check(xmlTextWriterWriteAttribute(m_w, X("ID-REF"), X(orvadb::toUtf8(d.idRef))));
        if (!d.docRef.empty())
            check(xmlTextWriterWriteAttribute(m_w, X("DOCREF"), X(orvadb::toUtf8(d.docRef))));
        if (!d.docType.empty())
            check(xmlTextWriterWriteAttribute(m_w, X("DOCTYPE"), X(orvadb::toUtf8(d.docType))));
        if (!d.revision.empty())
            check(xmlTextWriterWriteAttribute(m_w, X("REVISION"), X(orvadb::toUtf8(d.revision))));
    }

    void linkAttributes(ODBObject* o, const MemberMeta* self)
    {
        // Asked before getReference, so that merely looking does not create a holder. A reference
        // by short name writes nothing here.
        if (orvadb::getReferenceCount(o, self) == 0)
            return;
        ODBReferencePtr h = orvadb::getReference(o, self);
        if (h && h->getKind() == ODBReference::OdxLink)
            writeLink(h->data());
    }

    // The value was unescaped when split, because the writer escapes it again; passing it on
    // unchanged would turn "&amp;" into "&amp;amp;".
    void foreignAttribute(const std::string& xml)
    {
        std::string name, value;
        if (splitAttribute(xml, name, value))
            check(xmlTextWriterWriteAttribute(m_w, X(name), X(value)));
    }

    // The namespace declarations among an element's foreign attributes come into scope.
    void declare(const std::vector<const ForeignEntry*>& attributes)
    {
        for (const ForeignEntry* e : attributes) {
            if (e->kind != ForeignKind::Attribute || e->xml.rfind("xmlns", 0) != 0)
                continue;
            std::string name, value;
            if (!splitAttribute(e->xml, name, value))
                continue;
            // An empty prefix stands for the default namespace. The check for the colon keeps out
            // an attribute whose name merely begins with "xmlns".
            if (name == "xmlns")
                m_scope.emplace_back("", value);
            else if (name.rfind("xmlns:", 0) == 0)
                m_scope.emplace_back(name.substr(6), value);
        }
    }

    // The URI a prefix is bound to in scope, null when it is not bound.
    const std::string* boundTo(const std::string& prefix) const
    {
        // Searched from the innermost binding outwards, so a redeclared prefix gives its nearest
        // URI.
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
            if (it->first == prefix)
                return &it->second;
        return nullptr;
    }

    // The kind attribute under a prefix bound to its namespace, declaring one where none is.
    void kindAttribute(const char* kind)
    {
        std::string prefix;
        // The pointer comparison rejects a prefix that an inner element has bound to something
        // else. The default namespace is no use here, since it does not apply to attributes.
        for (auto it = m_scope.rbegin(); it != m_scope.rend() && prefix.empty(); ++it)
            if (it->second == kXsiNs && !it->first.empty() && boundTo(it->first) == &it->second)
                prefix = it->first;
        if (prefix.empty()) {
            // Picks the first free name among xsi, xsi1, xsi2 and so on, so no binding in scope is
            // hidden. Once recorded, the new prefix serves the elements below as well.
            prefix = "xsi";
            for (int n = 1; boundTo(prefix); ++n)
                prefix = "xsi" + std::to_string(n);
            check(xmlTextWriterWriteAttribute(m_w, X("xmlns:" + prefix), X(kXsiNs)));
            m_scope.emplace_back(prefix, kXsiNs);
        }
        check(xmlTextWriterWriteAttribute(m_w, X(prefix + ":type"), X(kind)));
    }

    // An empty wrapper kept as foreign XML gives way once its list has items again.
    bool emptyWrapperNowFilled(ODBObject* o, const ClassIndex& idx, const std::string& xml) const
    {
        // Uses count() and so follows the layer filter: a list filtered down to nothing does not
        // displace the stored empty wrapper.
        std::string name = elementNameOf(xml);
        for (const auto& g : idx.plan) {
            if (name != g.wrapper)
                continue;
            for (const MemberMeta* m : g.members)
                if (count(o, m) > 0)
                    return true;
        }
        return false;
    }

    xmlTextWriterPtr m_w = nullptr;
    // Holds a negative libxml2 code once a call has failed; later successes do not reset it.
    int m_rc = 0;
    // Null means that all layers are written.
    const ODBObject* m_only = nullptr;
    std::vector<std::pair<std::string, std::string>> m_scope;   // namespace bindings, innermost last
};

// The namespaces bound where the document mark stands in an envelope.
std::vector<std::pair<std::string, std::string>> envelopeNamespaces(const std::string& prefix, const std::string& suffix)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Prefix and suffix are not well-formed on their own, so the envelope is put together again
    // around the mark and parsed as a whole.
    const std::string text = prefix + kDocumentMark + suffix;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  safeXmlParseOptions() | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNodePtr mark = doc ? xmlDocGetRootElement(doc) : nullptr;
    // Goes down through the first element child at each level. If the mark is not on that path, no
    // namespaces are returned.
    while (mark && !xmlStrEqual(mark->name, X("KELMOT-DOCUMENT"))) {
        xmlNodePtr c = mark->children;
        while (c && c->type != XML_ELEMENT_NODE)
            c = c->next;
        mark = c;
    }
    // The array must be released with xmlFree, while the namespaces it points to belong to the
    // document; their strings are therefore copied before the document is freed.
    if (xmlNsPtr* all = mark ? xmlGetNsList(doc, mark) : nullptr) {
        for (xmlNsPtr* n = all; *n; ++n)
            out.emplace_back((*n)->prefix ? reinterpret_cast<const char*>((*n)->prefix) : "",
                             (*n)->href ? reinterpret_cast<const char*>((*n)->href) : "");
        xmlFree(all);
    }
    xmlFreeDoc(doc);
    return out;
}

} // namespace

bool writeDocument(ODBObject* container, std::string& out, std::string& error)
{
    return writeDocumentOf(container, nullptr, out, error);
}

namespace {

// Common path of the write functions for documents, containers and elements. It splits the
// envelope at the mark, binds the namespaces that hold there, and writes declaration, prefix,
// object tree and suffix in that order. An empty element name falls back to the class's, and then
// to ODX-DATA.
bool writeTo(ODBObject* container, const ODBObject* layer, xmlOutputWriteCallback sink, void* ctx, std::string& error,
             bool withEnvelope = true, const char* element = nullptr)
{
    if (!container) {
        error = "nothing to write";
        return false;
    }
    const ClassMeta* cls = container->getClassMeta();
    bool catalog = std::string_view(cls->element) == "CATALOG";
    std::string envelope;
    for (const auto& e : orvadb::getForeign(container))
        if (e.position == kEnvelopePosition)
            envelope = e.xml;
    size_t mark = envelope.find(kDocumentMark);
    std::string prefix, suffix;
    if (!withEnvelope) {
        // the container alone
    } else if (mark == std::string::npos) {
        // A catalogue is its own root element and needs nothing around it; other containers are
        // placed inside an ODX element.
        prefix = catalog ? "" : kDefaultOdxStart;
        suffix = catalog ? "" : "</ODX>";
    } else {
        prefix = envelope.substr(0, mark);
        suffix = envelope.substr(mark + std::strlen(kDocumentMark));
    }
    Writer w(sink, ctx);
    w.setOnly(layer);
    if (withEnvelope)
        for (const auto& [p, uri] : envelopeNamespaces(prefix, suffix))
            w.bind(p, uri);
    else
        w.bind("xsi", kXsiNs);   // an element alone goes into a document that declares it
    if (!w.w()) {
        error = "the XML writer cannot be created";
        return false;
    }
    w.check(xmlTextWriterStartDocument(w.w(), "1.0", "UTF-8", nullptr));
    // Written raw because the prefix leaves elements open that the writer knows nothing of; the
    // suffix closes them.
    if (!prefix.empty())
        w.check(xmlTextWriterWriteRaw(w.w(), X(prefix)));
    if (!element || !*element)
        element = *cls->element ? cls->element : "ODX-DATA";
    w.object(container, element);
    if (!suffix.empty())
        w.check(xmlTextWriterWriteRaw(w.w(), X(suffix)));
    w.check(xmlTextWriterEndDocument(w.w()));
    // Checked after the document has ended, because that step flushes the output and can still
    // reveal a failed write.
    if (!w.ok()) {
        error = "the XML writer failed";
        return false;
    }
    return true;
}

} // namespace

bool writeDocumentOf(ODBObject* container, const ODBObject* layer, std::string& out, std::string& error)
{
    out.clear();
    return writeTo(container, layer, appendToString, &out, error);
}

bool writeContainer(ODBObject* container, std::string& out, std::string& error)
{
    out.clear();
    return writeTo(container, nullptr, appendToString, &out, error, false);
}

// Uses the element name of the member that holds the object, as its parent would. A null object is
// turned down by writeTo.
bool writeElement(ODBObject* o, std::string& out, std::string& error)
{
    out.clear();
    const MemberMeta* owner = o ? o->getOwnerMember() : nullptr;
    return writeTo(o, nullptr, appendToString, &out, error, false, owner ? owner->xmlName : nullptr);
}

// Writes to a temporary file beside the target and renames it once complete, so a failure leaves
// the existing target as it was. The same folder keeps the rename within one file system, and the
// process id keeps two processes from sharing a temporary name.
bool writeDocumentToFile(ODBObject* container, const ODBObject* layer, const std::string& path, std::string& error)
{
    std::filesystem::path target(path);
    std::filesystem::path temp = target;
    temp += ".kelmot-" + std::to_string(getpid()) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "\"" + path + "\" cannot be written";
        return false;
    }
    bool ok = false;
    // Declared outside the try block because the stream uses this memory until fclose; it is
    // allocated inside, so that a lack of memory is reported as an error.
    std::vector<char> buffer;
    try {
        buffer.resize(1 << 20);
        std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        ok = writeTo(container, layer, appendToFile, f, error);
    } catch (const std::bad_alloc&) {
        // the file goes as any failed write's does; the caller goes on
        error = "there is not enough memory to write \"" + path + "\"";
    }
    // The calls stand to the left of && so that flushing and closing take place even after a
    // failure. Both results count, since buffered data may fail to reach the disk only here.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, target, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        if (error.empty() || (ok && ec))
            error = "\"" + path + "\" cannot be written";
        return false;
    }
    return true;
}

// Follows the same scheme of temporary file and rename for data that is already in memory; empty
// data gives an empty file.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error)
{
    std::filesystem::path target(path);
    std::filesystem::path temp = target;
    temp += ".kelmot-" + std::to_string(getpid()) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "\"" + path + "\" cannot be written";
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, target, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        error = "\"" + path + "\" cannot be written";
        return false;
    }
    return true;
}

std::string base64Encode(const std::string& data)
{
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte such as 0xFF would otherwise be
        // extended with ones over its neighbours.
        uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += t[v & 63];
    }
    // One or two bytes are left over and get padded. "M" is 0x4D, giving 19 and 16, hence "TQ==";
    // "Ma" gives "TWE=".
    if (i < data.size()) {
        uint32_t v = uint8_t(data[i]) << 16;
        if (i + 1 < data.size())
            v |= uint8_t(data[i + 1]) << 8;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += i + 1 < data.size() ? t[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decoding stops at the first "=" and ignores what follows. Any other character outside the
// alphabet, white space included, returns false, with the bytes decoded so far left in out.
bool base64Decode(const std::string& text, std::string& out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') break;
        else return false;
        // Bits already used drop off the top of the unsigned accumulator, and just the lowest ones
        // still count. For "TQ==" it reaches 19 * 64 + 16 = 1232 with 12 bits; shifted right by 4
        // this gives 77, which is "M", and the last 4 bits are discarded.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

} // namespace odx
