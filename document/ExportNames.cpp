#include "document/ExportNames.h"

#include "platform/orvadb/classes.h"
#include "platform/orvadb/meta.h"

#include <set>

namespace {

// The container kinds, in the order their cast is tried.
constexpr DbObjectClass kContainerKinds[] = {eOmxClass_DiagLayerContainer, eOmxClass_ComparamSpec, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary};

// The file-name part of a path, '/' and '\\' both separating.
MString fileNamePart(const MString& path) {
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
    if (!kind) return false;
    kindExtension = orvadb::fromUtf8(odxExtensionOf(kind));
    MString file;
    if (const orvadb::MemberMeta* m = object->getClassMeta()->member("FileName")) file = orvadb::getText(object, m);
    // a name from imported data never leaves the export folder
    file = fileNamePart(file);
    const size_t dot = file.rfind(u'.');
    name = dot == MString::npos ? file : file.substr(0, dot);
    extension = dot == MString::npos ? MString() : file.substr(dot);
    if (name.empty() || file == u"." || file == u"..") {
        name = object->getShortName();
        extension = kindExtension;
    }
    return true;
}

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
