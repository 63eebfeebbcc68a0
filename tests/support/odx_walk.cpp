/*
 * Exports a database to ODX files and catalog packages, then parses each written file with libxml2
 * and compares its elements with the model's class metadata. exportAndWalk drives both halves;
 * document parses one file and hands its tree to a Walker, whose object method recurses through
 * the elements while typing checks the data types they pair. Findings are appended to the
 * RequiredWalk passed in, so one walk can gather the lacks of several files. The export's messages
 * pass through one global string, which is why exportAndWalk holds a mutex for its whole run.
 */
#include "tests/support/odx_walk.h"

#include "platform/orvadb/check/required.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_model_index.h"
#include "platform/orvadb/odx/xml_input.h"
#include "platform/orvadb/omx.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace odxtest {

namespace {

using orvadb::ClassMeta;
using orvadb::EnumValueMeta;
using orvadb::MemberKind;
using orvadb::MemberMeta;

const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// The name of an element for a message: its tag and, where it has one, its SHORT-NAME.
std::string nameOf(xmlNodePtr n) {
    std::string s = reinterpret_cast<const char*>(n->name);
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "SHORT-NAME") {
            // libxml2 returns a copy that the caller must free, here and in the helpers below.
            xmlChar* t = xmlNodeGetContent(c);
            s += "[" + std::string(t ? reinterpret_cast<const char*>(t) : "") + "]";
            xmlFree(t);
        }
    return s;
}

// The content includes the text of all nested elements, so an element with only child elements can
// still give text.
std::string textOf(xmlNodePtr n) {
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Picks the class an element is read as: the slot's fixed class where it has one, else the class
// found by element name and xsi:type below the member's item class. An absent xsi:type is looked
// up as empty text. object() accepts a null result and skips the element.
const ClassMeta* classFor(const odx::Slot& slot, xmlNodePtr n) {
    if (slot.fixedClass) return slot.fixedClass;
    xmlChar* xsi = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("type"), reinterpret_cast<const xmlChar*>(kXsi));
    const std::string type = xsi ? reinterpret_cast<const char*>(xsi) : "";
    xmlFree(xsi);
    return orvadb::findClassForElement(slot.member->itemClass, reinterpret_cast<const char*>(n->name), type);
}

// An absent attribute and an empty one both give an empty string.
std::string attribute(xmlNodePtr n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Finds the first direct child of that name. A null parent gives null, so calls can be nested
// without a check between them, as typing() does for COMPU-METHOD and its CATEGORY.
xmlNodePtr childNamed(xmlNodePtr n, const char* name) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == name) return c;
    return nullptr;
}

// A type's number by its text in the enumeration, 0 when it is none of it.
int typeNumber(const char* enumeration, const std::string& text) {
    // The enumeration must exist in the model, since the lookup's result is used at once; only the
    // text may be unknown.
    const orvadb::EnumValueMeta* v = orvadb::enumByName(enumeration)->byText(text);
    return v ? v->value : 0;
}

// Lives for one document and keeps no state but the reference to the walk it reports into.
struct Walker {
    RequiredWalk& out;

    // The written types against the typing table: a coded type's kind and members, a DOP's pair.
    void typing(xmlNodePtr n, const ClassMeta* c, const std::string& where) {
        if (!orvadb::codedTypesOf(c).empty()) {
            const std::string base = attribute(n, "BASE-DATA-TYPE");
            // A missing or unknown BASE-DATA-TYPE becomes 0 and is refused unless the class's
            // table lists 0.
            const int type = typeNumber("DataType", base);
            const std::vector<int>& types = orvadb::codedTypesOf(c);
            if (std::find(types.begin(), types.end(), type) == types.end())
                out.refused.push_back(where + ": " + c->xsiType + " of " + base);
            for (const orvadb::CodedMemberTypes& r : orvadb::codedMemberTypesOf(c)) {
                // An attribute member counts as held only when it reads "true", so one written as
                // "false" is no conflict; an element member counts by its presence alone.
                const bool held = r.member->form == orvadb::MemberForm::Attr ? attribute(n, r.member->xmlName) == "true"
                                                                              : childNamed(n, r.member->xmlName) != nullptr;
                if (held && std::find(r.types.begin(), r.types.end(), type) == r.types.end())
                    out.refused.push_back(where + ": " + c->xsiType + " of " + base + " with " + r.member->xmlName);
            }
        }
        if (c->name != std::string("DataObjectProp") && c->name != std::string("DtcDop")) return;
        xmlNodePtr category = childNamed(childNamed(n, "COMPU-METHOD"), "CATEGORY");
        const EnumValueMeta* cat = category ? orvadb::enumByName("CompuCategory")->byText(textOf(category)) : nullptr;
        xmlNodePtr coded = childNamed(n, "DIAG-CODED-TYPE");
        xmlNodePtr physical = childNamed(n, "PHYSICAL-TYPE");
        // The pairing can be judged only with a known category and both types present; a DOP
        // lacking one of them is left to the occurrence check in object().
        if (!cat || !coded || !physical) return;
        const std::string internal = attribute(coded, "BASE-DATA-TYPE"), shown = attribute(physical, "BASE-DATA-TYPE");
        if (!orvadb::compuTakes(cat->value, typeNumber("DataType", internal), typeNumber("PhysicalDataType", shown)))
            out.refused.push_back(where + ": " + cat->text + " of " + internal + " and " + shown);
    }

    // The element n standing in an element of class owner.
    void element(xmlNodePtr n, const ClassMeta* owner, const std::string& where) {
        // Entry point for document(): finds the element's slot in the owner's index, since the
        // slot decides the class. A name the owner does not know, or one whose role is neither
        // Child nor Item, is passed over without a finding.
        const std::string name = reinterpret_cast<const char*>(n->name);
        const odx::ClassIndex& idx = odx::classIndex(owner);
        auto it = idx.children.find(name);
        if (it == idx.children.end() || (it->second.role != odx::SlotRole::Child && it->second.role != odx::SlotRole::Item))
            return;
        object(n, classFor(it->second, n), where);
    }

    // Gathers in held the members that the element's attributes, text and children stand for, then
    // reports what the occurrence table asks for beyond them. Children are walked before the
    // element's own checks, so their lacks come first in the list.
    void object(xmlNodePtr n, const ClassMeta* c, const std::string& outer) {
        if (!c) return;
        // The path grows by one step a level: with outer "a.odx:/ODX" and a DIAG-LAYER-CONTAINER
        // whose SHORT-NAME is X, it becomes "a.odx:/ODX/DIAG-LAYER-CONTAINER[X]".
        const std::string where = outer + "/" + nameOf(n);
        out.classesSeen.insert(c->name);
        const odx::ClassIndex& idx = odx::classIndex(c);
        std::set<const MemberMeta*> held;
        bool kind = false;
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            const std::string attr = reinterpret_cast<const char*>(a->name);
            // Attributes of the xsi namespace are not model members; of them only type matters,
            // for the needsKind check below.
            if (a->ns && std::string(reinterpret_cast<const char*>(a->ns->href)) == kXsi) {
                kind |= attr == "type";
                continue;
            }
            xmlChar* v = xmlGetProp(n, a->name);
            const std::string value = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            // An empty attribute still counts as held, except the class's ID, which must have a
            // value.
            if (auto at = idx.attributes.find(attr); at != idx.attributes.end() && (at->second != c->odxId || !value.empty()))
                held.insert(at->second);
            // One filled ID-REF stands for every self-reference member of the class.
            if (attr == "ID-REF" && !value.empty()) held.insert(idx.selfRefs.begin(), idx.selfRefs.end());
        }
        if (idx.content && !blank(textOf(n))) held.insert(idx.content);
        // Markup is taken as held without a look at the content, so this member is not reported as
        // missing.
        if (idx.markup) held.insert(idx.markup);
        for (xmlNodePtr k = n->children; k; k = k->next) {
            if (k->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(k->name);
            auto s = idx.children.find(name);
            if (s != idx.children.end() && s->second.role != odx::SlotRole::Wrapper) {
                // A blank SHORT-NAME counts as missing; any other direct child counts by its
                // presence, even when empty.
                if (s->second.member != c->shortName || !blank(textOf(k))) held.insert(s->second.member);
                if (s->second.role == odx::SlotRole::Child || s->second.role == odx::SlotRole::Item)
                    object(k, classFor(s->second, k), where);
            } else if (auto w = idx.wrappers.find(name); w != idx.wrappers.end()) {
                // The wrapper alone holds nothing: its member is held only once an item known to
                // the wrapper is found, so an empty wrapper around a required list is still
                // reported.
                for (xmlNodePtr item = k->children; item; item = item->next) {
                    if (item->type != XML_ELEMENT_NODE) continue;
                    auto s = w->second.find(reinterpret_cast<const char*>(item->name));
                    if (s == w->second.end()) continue;
                    held.insert(s->second.member);
                    if (s->second.role == odx::SlotRole::Item) object(item, classFor(s->second, item), where);
                }
            }
        }
        if (orvadb::needsKind(c) && !kind) out.missing.push_back(where + ": attribute xsi:type");
        typing(n, c, where);
        // Maps each choice group to whether one of its members is held.
        std::map<std::string, bool> choices;
        for (const orvadb::MemberOccurs& s : orvadb::occursOf(c)) {
            // database state and the members of other kinds do not stand in ODX
            if (s.occurs == orvadb::Occurs::Required && !held.count(s.member))
                out.missing.push_back(where + ": " + orvadb::memberLabelOf(s.member));
            // The index creates the group's entry as false even when the member is absent, so a
            // group with no member held is still reported below. With two members of which the
            // second is held, the entry goes from false to true and stays there.
            if (s.occurs == orvadb::Occurs::Choice) choices[s.group] |= held.count(s.member) > 0;
        }
        for (const auto& [group, any] : choices)
            if (!any) out.missing.push_back(where + ": one of the choice " + group);
    }
};

// The export's lines of the walk that runs (one at a time: the callback has no context).
std::mutex g_exportLock;
// Written by collectLine and read by exportAndWalk, only while g_exportLock is held.
std::string g_exportLines;
long collectLine(const char16_t* message, long, long) {
    if (message) g_exportLines += orvadb::toUtf8(message) + "\n";
    return 0;
}

// A file that cannot be opened reads as empty text, which document() then reports as not
// well-formed.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void RequiredWalk::document(const std::string& xml, const std::string& file) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, odx::safeXmlParseOptions());
    if (!doc) {
        missing.push_back(file + ": not well-formed");
        return;
    }
    Walker walker{*this};
    xmlNodePtr top = xmlDocGetRootElement(doc);
    const ClassMeta* root = orvadb::classByName("KelmotDb");
    // A CATALOG root is itself an object of the database class. Any other root, such as ODX, has
    // no class of its own, so the walk starts at its children and the root only adds its name to
    // the path.
    if (std::string(reinterpret_cast<const char*>(top->name)) == "CATALOG")
        walker.element(top, root, file + ":");
    else
        for (xmlNodePtr c = top->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) walker.element(c, root, file + ":/" + nameOf(top));
    // The findings are strings of their own, so nothing in the walk points into the freed tree.
    xmlFreeDoc(doc);
}

std::string exportAndWalk(ODB* db, const std::filesystem::path& folder, RequiredWalk& walk) {
    const std::lock_guard<std::mutex> lock(g_exportLock);
    // Lines of an earlier export must not show up in this one's failure text.
    g_exportLines.clear();
    OmxKelmotDbPtr root = db->getRoot();
    std::filesystem::create_directories(folder);
    ExportData job;
    job.exportFolder = orvadb::fromUtf8(folder.string());
    // The categories are found through the metadata: every list member of the database root whose
    // item class derives from OdxCategory adds all its items to the job.
    for (const MemberMeta* m : root.object()->getClassMeta()->members)
        if (m->kind == MemberKind::List && m->itemClass && m->itemClass->isA(orvadb::classByName("OdxCategory")))
            for (uint32_t i = 0; i < orvadb::getItemCount(root.object(), m); ++i)
                job.entries.emplace_back(orvadb::getItem(root.object(), m, i));
    // The two exports signal failure differently: this one by false, the catalog export below by a
    // nonzero result. Either returns before any file is walked, so the walk then gains no
    // findings.
    if (!startODXExport(db, job, collectLine)) return "the ODX export failed:\n" + g_exportLines;
    for (uint32_t i = 0; i < root->getCatalogsCount(); ++i) {
        // Each catalog gets its own folder, catalog_0, catalog_1 and so on, so that one index.xml
        // does not overwrite another.
        const std::filesystem::path package = folder / ("catalog_" + std::to_string(i));
        std::filesystem::create_directories(package);
        ExportData pdx;
        pdx.exportFolder = orvadb::fromUtf8(package.string());
        pdx.catalogName = root->getCatalogs(i)->getShortName();
        pdx.progress = collectLine;
        if (const long result = exportDatabaseData(db, pdx); result != 0)
            return "the catalog's export failed (" + std::to_string(result) + "):\n" + g_exportLines;
    }
    // Takes in the catalog folders too, and also files that were in the folder before the export,
    // so callers should pass an empty one.
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = f.path().extension().string();
        // A prefix match on the extension, so ".odx-d" is taken as well as ".odx".
        if (ext.rfind(".odx", 0) == 0 || f.path().filename() == "index.xml")
            walk.document(readAll(f.path()), f.path().lexically_relative(folder).string());
    }
    return "";
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace odxtest
