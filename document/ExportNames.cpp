/*
 * Gives the containers of a database the file names an ODX export uses for them, and keeps these
 * names apart. assignExportFileNames fills the entries of ExportData through containerFileName.
 * exportNameConflicts then only reports repeated names, while makeExportFileNamesDistinct replaces
 * them in place with the help of freeExportFileName. Both answer with indices into the entries,
 * which hold only while the list keeps its order.
 */
#include "document/ExportNames.h"

#include "platform/orvadb/classes.h"
#include "platform/orvadb/meta.h"

#include <set>
#include <string>

namespace {

// The container kinds, in the order their cast is tried.
constexpr DbObjectClass kContainerKinds[] = {eOmxClass_DiagLayerContainer, eOmxClass_ComparamSpec, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary};

// The file-name part of a path, '/' and '\\' both separating.
MString fileNamePart(const MString& path) {
    // A path that ends in a separator gives the empty text, which sends containerFileName to the
    // short name.
    const size_t at = path.find_last_of(u"/\\");
    return at == MString::npos ? path : path.substr(at + 1);
}

}  // namespace

void resetExportJob(ExportData& data) { data = ExportData(); }

bool containerFileName(ODBObject* object, MString& name, MString& extension, MString& kindExtension) {
    if (!object) return false;
    DbObjectClass kind = 0;
    for (DbObjectClass k : kContainerKinds)
        if (object->isA(k)) {
            kind = k;
            break;
        }
    // No cast fitted: the three output texts are left as the caller passed them.
    if (!kind) return false;
    kindExtension = orvadb::fromUtf8(odxExtensionOf(kind));
    MString file;
    if (const orvadb::MemberMeta* m = object->getClassMeta()->member("FileName")) file = orvadb::getText(object, m);
    // a name from imported data never leaves the export folder
    file = fileNamePart(file);
    // The last dot splits: "a.b.odx" gives "a.b" and ".odx". A name without a dot keeps an empty
    // extension.
    const size_t dot = file.rfind(u'.');
    name = dot == MString::npos ? file : file.substr(0, dot);
    extension = dot == MString::npos ? MString() : file.substr(dot);
    // ".odx" has an empty stem and falls back too. ".." needs its own test, as it splits into "."
    // and ".".
    if (name.empty() || file == u"." || file == u"..") {
        name = object->getShortName();
        extension = kindExtension;
    }
    return true;
}

// Appends to the entries already there: a second run without resetExportJob in between lists each
// container twice.
void assignExportFileNames(ODBObject* root, ExportData& data) {
    if (!root) return;
    for (uint32_t l = 0; l < root->getListCount(); ++l)
        for (uint32_t i = 0; i < root->getChildCount(l); ++i) {
            ODBObject* c = root->getChild(l, i);
            MString name, extension, kindExtension;
            if (!containerFileName(c, name, extension, kindExtension)) continue;
            ExportFileEntry e(c);
            e.fileName = name + extension;
            data.entries.push_back(std::move(e));
        }
}

std::vector<size_t> exportNameConflicts(const ExportData& data) {
    std::vector<size_t> out;
    std::set<MString> seen;
    for (size_t i = 0; i < data.entries.size(); ++i)
        if (!seen.insert(data.entries[i].fileName).second) out.push_back(i);
    return out;
}

MString freeExportFileName(const MString& name, const std::function<bool(const MString&)>& taken) {
    const size_t dot = name.rfind(u'.');
    const MString stem = dot == MString::npos ? name : name.substr(0, dot);
    const MString extension = dot == MString::npos ? MString() : name.substr(dot);
    // The name itself is not tried, and the loop ends only when taken refuses a candidate. "a.odx"
    // is followed by "a_1.odx", then "a_2.odx".
    for (int n = 1;; ++n) {
        MString candidate = stem + u"_" + orvadb::fromUtf8(std::to_string(n)) + extension;
        if (!taken(candidate)) return candidate;
    }
}

std::vector<std::pair<size_t, MString>> makeExportFileNamesDistinct(ExportData& data) {
    std::vector<std::pair<size_t, MString>> renamed;
    // only entries that go into the export folder under their name can meet there
    auto named = [](const ExportFileEntry& e) { return e.filePath.empty() && !e.fileName.empty(); };
    // names holds every name in use, later entries included, and seen those already passed. With
    // a.odx, a.odx, a_1.odx the second becomes a_2.odx, and the third keeps its name.
    std::set<MString> names, seen;
    for (const ExportFileEntry& e : data.entries)
        if (named(e)) names.insert(e.fileName);
    for (size_t i = 0; i < data.entries.size(); ++i) {
        MString& name = data.entries[i].fileName;
        if (!named(data.entries[i]) || seen.insert(name).second) continue;
        // Records the old name first, since name refers to the entry itself and is overwritten
        // next.
        renamed.emplace_back(i, name);
        name = freeExportFileName(name, [&](const MString& n) { return names.count(n) > 0; });
        names.insert(name);
        seen.insert(name);
    }
    return renamed;
}
