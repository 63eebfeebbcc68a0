// Every element and attribute of the real ODX files (and of the ODX members of the PDX packages)
// must be known to the model tables: an unknown one would only survive an import as an opaque
// fragment. The walk follows the table as the reader does: members by XML name, wrappers, items
// by element and xsi:type, reference elements, and skips the markup of DESC-like texts.
#include "platform/orvadb/meta.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvadb::ClassMeta;
using orvadb::MemberForm;
using orvadb::MemberKind;
using orvadb::MemberMeta;

constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXmlnsNs = "http://www.w3.org/2000/xmlns/";

using kelmot::test::testdataDir;

bool isOdxName(const std::string& name) {
    auto dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, 4, ".odx") == 0;
}

bool is(const char* a, const std::string& b) { return a && *a && b == a; }

struct Frame {
    enum Kind { Document, Object, Wrapper, Leaf, OdxLink, SnRef, SnPathRef, Skip } kind;
    const ClassMeta* cls = nullptr;   // Object: its class; Wrapper: the owner's class
    std::string element;
    // Object: the member that took the last child element, for the order check
    int lastMember = -1;
    std::string lastChild;
};

// Checks one document; adds "<where>" -> first file to `unknown`.
class Scanner {
public:
    Scanner(std::map<std::string, std::string>& unknown, std::map<std::string, std::string>& misordered, std::string file)
        : m_unknown(unknown), m_misordered(misordered), m_file(std::move(file)) {}

    void run(xmlTextReaderPtr r) {
        while (xmlTextReaderRead(r) == 1) {
            int type = xmlTextReaderNodeType(r);
            if (type == XML_READER_TYPE_ELEMENT) {
                std::string name = reinterpret_cast<const char*>(xmlTextReaderConstName(r));
                bool empty = xmlTextReaderIsEmptyElement(r) == 1;
                Frame f = enter(r, name);
                if (!empty) m_stack.push_back(f);
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                if (!m_stack.empty()) m_stack.pop_back();
            }
        }
    }

private:
    void miss(const std::string& what) { m_unknown.emplace(what, m_file); }

    static const ClassMeta* root() { return orvadb::classMeta(2); }

    // The frame of element `name` inside the current frame; reports what the table does not know.
    Frame enter(xmlTextReaderPtr r, const std::string& name) {
        std::string xsi = attribute(r, "type", kXsiNs);
        if (m_stack.empty()) {
            if (name == "ODX") {
                // the file envelope; its MODEL-VERSION is the version of the file format
                checkAttributes(r, name, nullptr, {"MODEL-VERSION"});
                return {Frame::Document, root(), name};
            }
            return child(r, root(), name, xsi, "(document)", nullptr);
        }
        Frame& top = m_stack.back();
        const std::string where = top.element + "/" + name;
        switch (top.kind) {
        case Frame::Document:
            return child(r, root(), name, xsi, where, nullptr);
        case Frame::Object:
            return child(r, top.cls, name, xsi, where, &top);
        case Frame::Wrapper:
            for (const MemberMeta* m : top.cls->members) {
                if (!is(m->wrapperName, top.element)) continue;
                if (std::optional<Frame> f = item(r, m, name, xsi, where)) return *f;
            }
            miss(where);
            return {Frame::Skip, nullptr, name};
        case Frame::Skip:
            return {Frame::Skip, nullptr, name};
        default:   // leaves and reference elements have no child elements
            miss(where);
            return {Frame::Skip, nullptr, name};
        }
    }

    // The writer writes the members of an object in table order: the child elements of an object
    // in a file must come in that order too (items of one list may interleave only in a wrapper).
    void noteOrder(Frame* parent, int member, const std::string& name) {
        if (!parent) return;
        if (member < parent->lastMember)
            m_misordered.emplace(std::string(parent->cls->name) + ": <" + name + "> after <" + parent->lastChild + ">", m_file);
        else {
            parent->lastMember = member;
            parent->lastChild = name;
        }
    }

    Frame child(xmlTextReaderPtr r, const ClassMeta* cls, const std::string& name, const std::string& xsi,
                const std::string& where, Frame* parent) {
        for (size_t i = 0; i < cls->members.size(); ++i) {
            const MemberMeta* m = cls->members[i];
            const int index = static_cast<int>(i);
            if (m->isScalar()) {
                if (m->form == MemberForm::Elem && is(m->xmlName, name)) {
                    noteOrder(parent, index, name);
                    checkAttributes(r, where, nullptr, {});
                    return {Frame::Leaf, nullptr, name};
                }
                continue;
            }
            if (*m->wrapperName) {
                if (is(m->wrapperName, name)) {
                    noteOrder(parent, index, name);
                    checkAttributes(r, where, nullptr, {});
                    return {Frame::Wrapper, cls, name};
                }
                continue;
            }
            if (m->kind == MemberKind::Ref && selfLink(cls, m)) continue;
            if (std::optional<Frame> f = item(r, m, name, xsi, where)) {
                noteOrder(parent, index, name);
                return *f;
            }
        }
        miss(where);
        return {Frame::Skip, nullptr, name};
    }

    // `name` as an item of member m (object, or reference element); nullopt when m does not hold it.
    std::optional<Frame> item(xmlTextReaderPtr r, const MemberMeta* m, const std::string& name,
                              const std::string& xsi, const std::string& where) {
        if (m->holdsObjects()) {
            if (*m->xmlName && !is(m->xmlName, name)) return std::nullopt;
            const ClassMeta* c = orvadb::findClassForElement(m->itemClass, name, xsi);
            if (!c) {
                if (*m->xmlName) miss(where + " (no class of " + m->itemClass->name + " is this element)");
                return *m->xmlName ? std::optional<Frame>(Frame{Frame::Skip, nullptr, name}) : std::nullopt;
            }
            if (!xsi.empty() && xsi != c->xsiType) miss(name + "@xsi:type=" + xsi);
            checkAttributes(r, name, c, {});
            bool markup = false;
            for (const MemberMeta* s : c->members) markup = markup || (s->isScalar() && s->form == MemberForm::Markup);
            return Frame{markup ? Frame::Skip : Frame::Object, c, name};
        }
        if (m->holdsReferences()) {
            if (is(m->xmlName, name)) {
                checkAttributes(r, where, nullptr, {"ID-REF", "DOCREF", "DOCTYPE", "REVISION"});
                return Frame{Frame::OdxLink, nullptr, name};
            }
            if (is(m->snrefName, name)) {
                checkAttributes(r, where, nullptr, {"SHORT-NAME"});
                return Frame{Frame::SnRef, nullptr, name};
            }
            if (is(m->snpathrefName, name)) {
                checkAttributes(r, where, nullptr, {"SHORT-NAME-PATH"});
                return Frame{Frame::SnPathRef, nullptr, name};
            }
        }
        return std::nullopt;
    }

    // A Ref whose ODXLINK element is the element of its own class (or of a class below it): the
    // element itself carries the link (PARENT-REF, COMPARAM-REF, ...).
    static bool selfLink(const ClassMeta* cls, const MemberMeta* m) {
        if (!*m->xmlName) return false;
        std::vector<const ClassMeta*> todo{cls};
        while (!todo.empty()) {
            const ClassMeta* c = todo.back();
            todo.pop_back();
            if (is(c->element, m->xmlName)) return true;
            todo.insert(todo.end(), c->derived.begin(), c->derived.end());
        }
        return false;
    }

    // Attributes of the element the reader stands on: those of class `cls` (when an object), the
    // link attributes when the class carries its own link, or the names in `allowed`.
    void checkAttributes(xmlTextReaderPtr r, const std::string& where, const ClassMeta* cls,
                         std::vector<std::string> allowed) {
        if (cls)
            for (const MemberMeta* m : cls->members)
                if (m->kind == MemberKind::Ref && selfLink(cls, m))
                    allowed.insert(allowed.end(), {"ID-REF", "DOCREF", "DOCTYPE", "REVISION"});
        if (xmlTextReaderMoveToFirstAttribute(r) != 1) return;
        const std::string element = where.substr(where.rfind('/') + 1);
        do {
            const char* ns = reinterpret_cast<const char*>(xmlTextReaderConstNamespaceUri(r));
            std::string local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r));
            std::string qname = reinterpret_cast<const char*>(xmlTextReaderConstName(r));
            if (ns && (std::strcmp(ns, kXmlnsNs) == 0 || std::strcmp(ns, kXsiNs) == 0)) {
                // xsi:type is checked with the class; the schema location is the file's own
                if (std::strcmp(ns, kXsiNs) == 0 && local != "type" && local != "noNamespaceSchemaLocation")
                    miss(element + "@" + qname);
                continue;
            }
            if (ns && *ns) { miss(element + "@" + qname); continue; }
            if (std::find(allowed.begin(), allowed.end(), qname) != allowed.end()) continue;
            if (cls && cls->memberByXml(qname, MemberForm::Attr)) continue;
            miss(element + "@" + qname);
        } while (xmlTextReaderMoveToNextAttribute(r) == 1);
        xmlTextReaderMoveToElement(r);
    }

    static std::string attribute(xmlTextReaderPtr r, const char* local, const char* ns) {
        xmlChar* v = xmlTextReaderGetAttributeNs(r, BAD_CAST local, BAD_CAST ns);
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }

    std::map<std::string, std::string>& m_unknown;
    std::map<std::string, std::string>& m_misordered;
    std::string m_file;
    std::vector<Frame> m_stack;
};

using Findings = std::map<std::string, std::string>;   // what -> first file

bool scanBuffer(const std::string& data, const std::string& file, Findings& unknown, Findings& misordered) {
    xmlTextReaderPtr r = xmlReaderForMemory(data.data(), static_cast<int>(data.size()), file.c_str(), nullptr,
                                            XML_PARSE_NONET);
    if (!r) return false;
    Scanner(unknown, misordered, file).run(r);
    xmlFreeTextReader(r);
    return true;
}

// Scans every ODX document of the test data once for both tests.
struct Scan {
    Findings unknown, misordered;
    int documents = 0;
};

const Scan& scanTestdata(const std::filesystem::path& dir) {
    static Scan scan;
    static bool done = false;
    if (done) return scan;
    done = true;
    Findings& unknown = scan.unknown;
    Findings& misordered = scan.misordered;
    int& documents = scan.documents;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        const std::string name = e.path().filename().string();
        if (isOdxName(name)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_TRUE(scanBuffer(ss.str(), path, unknown, misordered)) << path;
            ++documents;
        } else if (e.path().extension() == ".pdx") {
            int err = 0;
            zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
            EXPECT_TRUE(z) << path << ": not a zip archive";
            if (!z) continue;
            for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
                std::string member = zip_get_name(z, i, 0);
                if (!isOdxName(member) && member != "index.xml") continue;
                zip_stat_t st;
                zip_stat_index(z, i, 0, &st);
                std::string data(st.size, '\0');
                zip_file_t* f = zip_fopen_index(z, i, 0);
                EXPECT_TRUE(f) << path << ":" << member;
                if (!f) continue;
                EXPECT_EQ(zip_fread(f, data.data(), st.size), static_cast<zip_int64_t>(st.size));
                zip_fclose(f);
                EXPECT_TRUE(scanBuffer(data, path + ":" + member, unknown, misordered)) << path << ":" << member;
                ++documents;
            }
            zip_close(z);
        }
    }
    return scan;
}

std::string listed(const Findings& f) {
    std::string list;
    for (auto& [what, file] : f) list += "  " + what + "   (" + file + ")\n";
    return list;
}

TEST(ModelTestdata, EveryElementAndAttributeOfTheTestdataIsKnown) {
    std::filesystem::path dir = testdataDir();
    if (dir.empty()) GTEST_SKIP() << "no test data folder (set KELMOT_TESTDATA)";
    const Scan& scan = scanTestdata(dir);
    EXPECT_GT(scan.documents, 0) << "no ODX documents in " << dir;
    EXPECT_TRUE(scan.unknown.empty()) << scan.unknown.size() << " names of the test data are not in the model tables:\n"
                                      << listed(scan.unknown);
}

TEST(ModelTestdata, ChildElementsOfTheTestdataFollowTheMemberOrder) {
    std::filesystem::path dir = testdataDir();
    if (dir.empty()) GTEST_SKIP() << "no test data folder (set KELMOT_TESTDATA)";
    const Scan& scan = scanTestdata(dir);
    EXPECT_TRUE(scan.misordered.empty()) << "child elements in another order than the members of their class:\n"
                                         << listed(scan.misordered);
}

}  // namespace
