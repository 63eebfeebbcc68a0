/*
 * Compares two XML documents by their parsed content and reports the first difference with its
 * path. compareXmlCanonical parses both sides and hands the trees to a Comparer, where children
 * pairs nodes by position and element checks namespaces and attributes before going down into
 * children again. When positions do not match, differAt decides whether the elements were merely
 * reordered and, if so, pairs them by name or list instead. A difference is recorded by differ,
 * whose false then ends the whole walk. The recursion is as deep as the documents are nested.
 */
#include "platform/orvadb/odx/xml_compare.h"

#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace odx {

namespace {

// Frees the whole tree. Items and the Comparer hold bare pointers into it, so both documents must
// outlive the comparison.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// libxml2 leaves the content null for an empty comment or a processing instruction without data;
// that reads as empty here.
std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

bool isBlank(const std::string& s)
{
    // These four are the white space of XML; a no-break space counts as content. An empty string
    // is blank.
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string shortened(const std::string& s)
{
    // Counts bytes and serves messages only; the comparisons use the full values. A text of 250
    // bytes is shown as 200 and three dots.
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// One significant child: adjacent text and CDATA merge; whitespace-only text between
// markup disappears.
struct Item {
    enum Kind { Element, Text, Comment, Pi } kind;
    // Null for a text, which may be merged from several nodes.
    xmlNode* node = nullptr;
    // Empty for an element, whose content is compared through its node.
    std::string value;
};

std::vector<Item> significantChildren(xmlNode* first)
{
    std::vector<Item> out;
    std::string pending;
    bool hasPending = false;
    // Ends a run of text. A run of white space alone is dropped, but one with other characters
    // keeps its blanks, so " a " and "a" differ.
    auto flush = [&] {
        if (hasPending && !isBlank(pending))
            out.push_back({Item::Text, nullptr, pending});
        pending.clear();
        hasPending = false;
    };
    for (xmlNode* n = first; n; n = n->next) {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            // Only collected here, so that "ab" as plain text equals "a" followed by a CDATA
            // section holding "b".
            pending += str(n->content);
            hasPending = true;
            break;
        case XML_ELEMENT_NODE:
            flush();
            out.push_back({Item::Element, n, {}});
            break;
        case XML_COMMENT_NODE:
            flush();
            out.push_back({Item::Comment, n, str(n->content)});
            break;
        case XML_PI_NODE:
            flush();
            out.push_back({Item::Pi, n, str(n->name) + " " + str(n->content)});
            break;
        // Other kinds of node neither count nor end a run of text.
        default:
            break;
        }
    }
    // Text after the last child has no markup behind it to end its run.
    flush();
    return out;
}

std::string qname(xmlNode* n)
{
    // The prefix is part of the name, so the same namespace under another prefix counts as a
    // difference.
    std::string name = str(n->name);
    if (n->ns && n->ns->prefix)
        name = str(n->ns->prefix) + ":" + name;
    return name;
}

std::string describe(const Item& item)
{
    switch (item.kind) {
    case Item::Element: return "element <" + qname(item.node) + ">";
    case Item::Text: return "text \"" + shortened(item.value) + "\"";
    case Item::Comment: return "comment <!--" + shortened(item.value) + "-->";
    case Item::Pi: return "processing instruction <?" + shortened(item.value) + "?>";
    }
    return {};
}

bool holdsElements(const std::vector<Item>& items)
{
    // Decides in differAt whether a mismatch is shown as the whole content or as a single child.
    for (const Item& x : items)
        if (x.kind == Item::Element)
            return true;
    return false;
}

// The content of an element without child elements as it reads: texts, comments and
// processing instructions in their order.
std::string contentOf(const std::vector<Item>& items)
{
    std::string s;
    for (const Item& x : items)
        s += x.kind == Item::Comment ? "<!--" + x.value + "-->" : x.kind == Item::Pi ? "<?" + x.value + "?>" : x.value;
    return "content \"" + shortened(s) + "\"";
}

std::map<std::string, std::string> attributesOf(xmlNode* n)
{
    // The map sorts by name, so the order of attributes does not matter. The key holds the
    // namespace address and not the prefix, which keeps equal local names of different namespaces
    // apart.
    std::map<std::string, std::string> out;
    for (xmlAttr* a = n->properties; a; a = a->next) {
        std::string name;
        if (a->ns && a->ns->href) {
            name += '{';
            name += str(a->ns->href);
            name += '}';
        }
        name += str(a->name);
        // The value can be split over several nodes and is joined here with entities replaced. The
        // result is a copy to be freed, or null for an empty value.
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        out[name] = str(v);
        xmlFree(v);
    }
    return out;
}

std::map<std::string, std::string> namespacesOf(xmlNode* n)
{
    std::map<std::string, std::string> out;
    // Only the declarations written on this very element, not those in force from above: a
    // declaration moved to a parent is a difference.
    for (xmlNs* ns = n->nsDef; ns; ns = ns->next)
        out[ns->prefix ? "xmlns:" + str(ns->prefix) : "xmlns"] = str(ns->href);
    return out;
}

std::string showMap(const std::map<std::string, std::string>& m)
{
    std::string s;
    for (const auto& [k, v] : m)
        s += (s.empty() ? "" : " ") + k + "=\"" + shortened(v) + "\"";
    return s.empty() ? "(none)" : s;
}

// Serves one comparison: m_reordered is never cleared, and differ writes the difference at most
// once, because each caller returns its false at once.
class Comparer {
public:
    Comparer(XmlDifference* diff, bool allowReorder, const SiblingList& lists)
        : m_diff(diff), m_allowReorder(allowReorder), m_lists(lists)
    {
    }

    bool reordered() const { return m_reordered; }

    // The children of two elements named `parent` (empty for the documents).
    bool children(xmlNode* a, xmlNode* b, const std::string& path, const std::string& parent)
    {
        auto ia = significantChildren(a);
        auto ib = significantChildren(b);
        std::map<std::string, int> seen;
        // Runs to the end of the longer list, so that surplus children on either side are noticed.
        // Any mismatch of position leaves through differAt, which starts again from the full lists
        // and whose answer is final.
        for (size_t i = 0; i < ia.size() || i < ib.size(); ++i) {
            if (i >= ia.size())
                return differAt(ia, ib, path, parent, "nothing more", describe(ib[i]));
            if (i >= ib.size())
                return differAt(ia, ib, path, parent, describe(ia[i]), "nothing more");
            const Item& x = ia[i];
            const Item& y = ib[i];
            if (x.kind != y.kind)
                return differAt(ia, ib, path, parent, describe(x), describe(y));
            if (x.kind != Item::Element) {
                if (x.value != y.value)
                    return differAt(ia, ib, path, parent, describe(x), describe(y));
                continue;
            }
            std::string name = qname(x.node);
            // Counts namesakes for the path: the second B under A is reported as "/A/B[2]".
            int index = ++seen[name];
            if (name != qname(y.node) || uri(x.node) != uri(y.node))
                return differAt(ia, ib, path, parent, describe(x), describe(y));
            // Elements of the same name at the same place are taken as a pair for good. If their
            // contents differ, no reordering is tried: B holding 1 then B holding 2, against 2
            // then 1, differs at the first B.
            if (!element(x.node, y.node, childPath(path, name, index)))
                return false;
        }
        return true;
    }

private:
    static std::string uri(xmlNode* n) { return n->ns ? str(n->ns->href) : ""; }
    // Used wherever elements are grouped or counted by name, so that both the namespace address
    // and the prefix take part.
    static std::string key(xmlNode* n) { return '{' + uri(n) + '}' + qname(n); }
    // The elements of one list under the parent keep their order among themselves.
    std::string listKey(const std::string& parent, xmlNode* n) const
    {
        // Asked only for elements without a namespace. The square bracket keeps a list's key apart
        // from a plain one, which starts with a brace; without a list each name forms its own
        // group.
        if (m_lists && !n->ns)
            if (std::string_view list = m_lists(parent, str(n->name)); !list.empty())
                return "[" + std::string(list) + "]";
        return key(n);
    }

    static std::string childPath(const std::string& path, const std::string& name, int index)
    {
        std::string p = path;
        p += '/';
        p += name;
        // The first of its name gets no number: "/A/B", then "/A/B[2]".
        if (index > 1)
            p += '[' + std::to_string(index) + ']';
        return p;
    }

    // Texts, comments, ... of one list of children: those before the first element, and those
    // after each element (keyed by the element's name and its place among its namesakes).
    using Trailing = std::map<std::pair<std::string, size_t>, std::vector<const Item*>>;
    // Example: text t, element A, comment c, element A gives t as lead, c under the first A and an
    // empty list under the second. Each element gets an entry, even with nothing after it, so the
    // maps of both sides can be walked in step.
    static std::vector<const Item*> nonElements(const std::vector<Item>& items, Trailing& after)
    {
        std::vector<const Item*> lead;
        std::vector<const Item*>* into = &lead;
        std::map<std::string, size_t> seen;
        for (const Item& x : items) {
            if (x.kind != Item::Element) {
                into->push_back(&x);
                continue;
            }
            const std::string k = key(x.node);
            // The pointer stays valid while more entries are added, as a std::map does not move
            // its elements.
            into = &after[{k, seen[k]++}];
        }
        return lead;
    }

    static bool sameItems(const std::vector<const Item*>& a, const std::vector<const Item*>& b)
    {
        // The form with both ends also compares the lengths.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Item* x, const Item* y) { return x->kind == y->kind && x->value == y->value; });
    }

    // The children differ in order: equal after all when every name has the same elements in
    // the same order, and the other children (texts, comments, ...) are either the same in order
    // or each still follows the element it followed (as the writer moves them with it).
    bool differAt(const std::vector<Item>& ia, const std::vector<Item>& ib, const std::string& path,
                  const std::string& parent, const std::string& expected, const std::string& found)
    {
        // With no elements on either side there is nothing to reorder, and the whole content tells
        // more than the one child that differs.
        if (!holdsElements(ia) && !holdsElements(ib))
            return differ(path, contentOf(ia), contentOf(ib));
        if (!m_allowReorder)
            return differ(path, expected, found);
        // Groups the elements by name or list, in document order within each group; everything
        // else goes to oa and ob.
        std::map<std::string, std::vector<xmlNode*>> ea, eb;
        std::vector<const Item*> oa, ob;
        for (const Item& x : ia)
            x.kind == Item::Element ? ea[listKey(parent, x.node)].push_back(x.node) : oa.push_back(&x);
        for (const Item& y : ib)
            y.kind == Item::Element ? eb[listKey(parent, y.node)].push_back(y.node) : ob.push_back(&y);
        // Equal keys and equal counts in each group. Both maps are sorted, so walking them side by
        // side meets the same key on both sides, and the loops below may index b by a's positions.
        bool sameShape = ea.size() == eb.size();
        for (auto a = ea.begin(), b = eb.begin(); sameShape && a != ea.end(); ++a, ++b)
            sameShape = a->first == b->first && a->second.size() == b->second.size();
        // The stricter look at what follows which element is needed only when the other children
        // are not already the same in plain order.
        if (sameShape && !sameItems(oa, ob)) {
            Trailing ta, tb;
            sameShape = sameItems(nonElements(ia, ta), nonElements(ib, tb));
            // the same elements on both sides, so the same keys
            for (auto a = ta.begin(), b = tb.begin(); sameShape && a != ta.end(); ++a, ++b)
                sameShape = sameItems(a->second, b->second);
        }
        if (!sameShape)
            return differ(path, expected, found);
        // the items of one list in the same order
        for (auto a = ea.begin(), b = eb.begin(); a != ea.end(); ++a, ++b)
            for (size_t i = 0; i < a->second.size(); ++i)
                if (key(a->second[i]) != key(b->second[i]))
                    return differ(path, "element <" + qname(a->second[i]) + "> as item " + std::to_string(i + 1) + " of its list",
                                  "element <" + qname(b->second[i]) + ">");
        std::map<xmlNode*, int> index;   // each element's place among its namesakes
        for (const std::vector<Item>* items : {&ia, &ib}) {
            std::map<std::string, int> seen;
            for (const Item& x : *items)
                if (x.kind == Item::Element)
                    index[x.node] = ++seen[key(x.node)];
        }
        // Pairs the i-th of each group with the i-th on the other side, including children that
        // the walk by position had already compared.
        for (auto a = ea.begin(), b = eb.begin(); a != ea.end(); ++a, ++b)
            for (size_t i = 0; i < a->second.size(); ++i)
                if (!element(a->second[i], b->second[i], childPath(path, qname(a->second[i]), index[a->second[i]])))
                    return false;
        // Set only once all pairs have matched. A later difference elsewhere can still fail the
        // comparison, so the flag alone does not mean the documents are equal.
        m_reordered = true;
        return true;
    }

    // The callers have already matched the names of a and b; this compares what the elements carry
    // and hold.
    bool element(xmlNode* a, xmlNode* b, const std::string& path)
    {
        auto na = namespacesOf(a), nb = namespacesOf(b);
        if (na != nb)
            return differ(path, "namespaces " + showMap(na), "namespaces " + showMap(nb));
        auto aa = attributesOf(a), ab = attributesOf(b);
        if (aa != ab) {
            // Finds attributes missing or changed in b; those that only b has are left for the
            // second loop. As the maps differ, one of the two loops returns.
            for (const auto& [k, v] : aa) {
                auto it = ab.find(k);
                if (it == ab.end())
                    return differ(path, "attribute " + k + "=\"" + shortened(v) + "\"", "no attribute " + k);
                if (it->second != v)
                    return differ(path, "attribute " + k + "=\"" + shortened(v) + "\"",
                                  "attribute " + k + "=\"" + shortened(it->second) + "\"");
            }
            for (const auto& [k, v] : ab)
                if (!aa.count(k))
                    return differ(path, "no attribute " + k, "attribute " + k + "=\"" + shortened(v) + "\"");
        }
        // The list lookup gets the parent's local name, without its prefix.
        return children(a->children, b->children, path, str(a->name));
    }

    bool differ(const std::string& path, const std::string& expected, const std::string& found)
    {
        // The caller may pass no place for the difference. An empty path stands for the document
        // itself.
        if (m_diff)
            *m_diff = {path.empty() ? "/" : path, expected, found};
        return false;
    }

    XmlDifference* m_diff;
    bool m_allowReorder = false;
    // A reference, so the callable must live as long as the Comparer.
    const SiblingList& m_lists;
    bool m_reordered = false;
};

// Tells parse that the callback fired. One per thread, so that documents parsed at the same time
// do not disturb each other.
thread_local bool t_entityDeclared = false;

void stopAtEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    // Takes the place of libxml2's own handler, so the entity is not stored; stopping here means
    // the first declaration ends the attempt before anything is expanded.
    t_entityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// The document, or null with what is wrong in `problem`; with `namespaces`, a prefix used
// undeclared is wrong too.
DocPtr parse(const std::string& text, bool namespaces, std::string& problem)
{
    // libxml2 takes the length as an int, so the cast below needs this bound.
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        problem = "not well-formed XML (too large)";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        problem = "not well-formed XML (no parser)";
        return nullptr;
    }
    // The import reads texts of any length, so the comparison must too; a document that declares
    // entities keeps libxml2's limits, which bound what their expansion may take.
    const int options = safeXmlParseOptions() | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The flag may still be set from an earlier document on this thread.
    t_entityDeclared = false;
    ctxt->sax->entityDecl = stopAtEntityDecl;
    DocPtr doc(xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                 options | XML_PARSE_HUGE));
    // The second attempt needs a new context: it has the default entity handler again, and the
    // stopped one cannot go on. It runs without XML_PARSE_HUGE.
    if (t_entityDeclared) {
        doc.reset();
        xmlFreeParserCtxt(ctxt);
        ctxt = xmlNewParserCtxt();
        if (!ctxt) {
            problem = "not well-formed XML (no parser)";
            return nullptr;
        }
        doc.reset(xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    }
    // libxml2 still returns a document when a prefix is undeclared and notes it only in this flag
    // of the context.
    const bool nsProblem = doc && namespaces && !ctxt->nsWellFormed;
    if (!doc || nsProblem) {
        // The error belongs to the context, so its text is copied before the context is freed.
        // libxml2 ends its messages with a line break, which is trimmed.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string m = e && e->message ? e->message : "";
        while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
            m.pop_back();
        problem = std::string(nsProblem ? "not namespace-well-formed XML" : "not well-formed XML") +
                  (m.empty() ? "" : " (line " + std::to_string(e->line) + ": " + m + ")");
        doc.reset();
    }
    // The document does not depend on the context and is returned after it is gone.
    xmlFreeParserCtxt(ctxt);
    return doc;
}

} // namespace

std::string XmlDifference::text() const
{
    // Example: with path "/A", a missing last child B reads as "/A: expected element", the tag of
    // B, then ", found nothing more".
    return path + ": expected " + expected + ", found " + found;
}

bool compareXmlCanonical(const std::string& expected, const std::string& found, XmlDifference* diff, bool* reordered,
                         const SiblingList& lists)
{
    std::string problem;
    // Undeclared prefixes are let pass on the expected side and refused only on the found side.
    DocPtr a = parse(expected, false, problem);
    if (!a) {
        if (diff)
            *diff = {"/", "well-formed XML", "expected side is " + problem};
        return false;
    }
    DocPtr b = parse(found, true, problem);
    if (!b) {
        if (diff)
            *diff = {"/", "namespace-well-formed XML", problem};
        return false;
    }
    // Passing reordered is what permits another order; with null, elements must stand in the same
    // order.
    Comparer c(diff, reordered != nullptr, lists);
    // Starts beside the root elements, so comments and processing instructions outside the root
    // are compared as well.
    const bool same = c.children(a->children, b->children, "", "");
    // Parts may have matched in another order before a difference turned up, so the flag counts
    // only when the whole is equal.
    if (reordered)
        *reordered = same && c.reordered();
    return same;
}

} // namespace odx
