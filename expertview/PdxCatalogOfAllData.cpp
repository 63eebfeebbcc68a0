#include "expertview/PdxCatalogOfAllData.h"

#include "refselect/collect/ContainerCollectors.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/win32/wtext.h"

#include <vector>

namespace {

constexpr const char16_t* kCatalogPrefix = u"PDXCatalog_";

std::vector<CString> split(const CString& text) {
    std::vector<CString> parts;
    CString part;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'/' || c == u'\\') {
            parts.push_back(part);
            part.Empty();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool isAbsoluteFileText(const CString& text) {
    if (text.IsEmpty()) return false;
    if (text[0] == u'/' || text.Left(2) == u"\\\\") return true;
    const char16_t c = text[0];
    return text.GetLength() >= 2 && text[1] == u':' && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
}

// The name under which a package holds the file; a document names it so.
CString packageName(const CString& text) {
    return CString::FromUtf8(odx::packageMemberName(orvadb::toUtf8(static_cast<const char16_t*>(text))));
}

// A new A-block with its names and the update status UNCHANGED; null when none was made.
OmxAblockPtr appendAblock(const OmxCatalogPtr& catalog, const CString& shortName, const CString& longName) {
    OmxAblockPtr ablock = catalog->appendAblocks();
    if (!ablock) return ablock;
    ablock->setShortName(std::u16string_view(shortName.GetString(), shortName.GetLength()));
    if (OmxLongNamePtr ln = ablock->getOrCreateLongName())
        ln->setContent(std::u16string_view(longName.GetString(), longName.GetLength()));
    ablock->setUpd(eOmxUpdStatus_Unchanged);
    return ablock;
}

// The A-block of an external file: listed once per path, named after the file (or the element).
void addExternalFileAblock(const CString& databasePath, const OmxCatalogPtr& catalog, const CString& fileText,
                           const CString& name, const CString& longName) {
    if (fileText.IsEmpty()) return;
    const CString path = resolveDatabaseRelativePath(databasePath, fileText);
    const CString ablockName = uniqueAblockName(catalog, name, path);
    if (ablockName.IsEmpty()) return;
    OmxAblockPtr ablock = appendAblock(catalog, ablockName, longName);
    if (!ablock) return;
    if (OmxFilePtr file = ablock->appendFiles()) {
        const CString content = packageName(fileText);
        file->setContent(std::u16string_view(content.GetString(), content.GetLength()));
        file->setProxyState(eOmxFileLink_External);
        file->setStoredPath(std::u16string_view(path.GetString(), path.GetLength()));
    }
}

void addCodeFileAblock(const CString& databasePath, const OmxCatalogPtr& catalog, const CString& codeFile,
                       const CString& longName) {
    const CString content = packageName(codeFile);
    const int slash = content.ReverseFind(u'/');
    addExternalFileAblock(databasePath, catalog, codeFile, slash < 0 ? content : content.Mid(slash + 1), longName);
}

// A DATAFILE that names an external file now: present, not late-bound, with a text.
CString usableDatafile(const OmxDatafilePtr& datafile) {
    if (!datafile || datafile->getLateboundDatafile()) return CString();
    return CString(datafile->getContent());
}

}  // namespace

CString odxExtensionForContainer(DbObjectClass cls) { return CString::FromUtf8(odxExtensionOf(cls)); }

CString nextPdxCatalogName(const OmxKelmotDbPtr& root) {
    int number = 1;
    const CString prefix(kCatalogPrefix);
    for (uint32_t i = 0; root && i < root->getCatalogsCount(); ++i) {
        OmxCatalogPtr catalog = root->getCatalogs(i);
        const CString name = catalog ? CString(catalog->getShortName()) : CString();
        if (name.Left(prefix.GetLength()) != prefix) continue;
        const int k = wcstol(name.Mid(prefix.GetLength()).GetString(), nullptr, 10);
        if (k >= number && k < INT32_MAX) number = k + 1;
    }
    CString result;
    result.Format(u"%s%d", kCatalogPrefix, number);
    return result;
}

OmxCatalogPtr appendPdxCatalogOfAllData(const OmxKelmotDbPtr& root) {
    if (!root) return {};
    const CString name = nextPdxCatalogName(root);
    OmxCatalogPtr catalog = root->appendCatalogs();
    if (catalog) catalog->setShortName(std::u16string_view(name.GetString(), name.GetLength()));
    return catalog;
}

void fillPdxCatalogOfAllData(const CString& databasePath, OmxCatalogPtr catalog, const OmxKelmotDbPtr& root) {
    if (!catalog || !root) return;
    for (const OmxOdxCategoryPtr& container : collectOdxFiles(root)) {
        if (!container) continue;
        const CString name(container->getShortName());
        if (OmxAblockPtr ablock = appendAblock(catalog, name, name)) {
            if (OmxFilePtr file = ablock->appendFiles()) {
                const CString content = name + odxExtensionForContainer(container->getClassId());
                file->setContent(std::u16string_view(content.GetString(), content.GetLength()));
                file->setProxyState(eOmxFileLink_Internal);
                file->setDocumentRefTarget(container.object());
            }
        }
        switch (container->getClassId()) {
        case eOmxClass_DiagLayerContainer: case eOmxClass_Flash: case eOmxClass_EcuConfig: case eOmxClass_MultipleEcuJobSpec: buildDatabasePdx(databasePath, catalog, container); break;
        default: break;
        }
    }
}

void buildDatabasePdx(const CString& databasePath, OmxCatalogPtr catalog, OmxOdxCategoryPtr container) {
    if (!catalog || !container) return;
    if (OmxDiagLayerContainerPtr dlc{container.object()}) {
        auto each = [&](uint32_t count, auto layerAt) {
            for (uint32_t i = 0; i < count; ++i) addJobCodeFiles(databasePath, catalog, OmxDiagLayerPtr(layerAt(i)));
        };
        each(dlc->getEcuSharedDatasCount(), [&](uint32_t i) { return ODBObjectPtr(dlc->getEcuSharedDatas(i)); });
        each(dlc->getProtocolsCount(), [&](uint32_t i) { return ODBObjectPtr(dlc->getProtocols(i)); });
        each(dlc->getFunctionalGroupsCount(), [&](uint32_t i) { return ODBObjectPtr(dlc->getFunctionalGroups(i)); });
        each(dlc->getBaseVariantsCount(), [&](uint32_t i) { return ODBObjectPtr(dlc->getBaseVariants(i)); });
        each(dlc->getEcuVariantsCount(), [&](uint32_t i) { return ODBObjectPtr(dlc->getEcuVariants(i)); });
    } else if (OmxFlashPtr flash{container.object()}) {
        addFlashDataFiles(databasePath, catalog, flash);
    } else if (OmxEcuConfigPtr config{container.object()}) {
        addEcuConfigDataFiles(databasePath, catalog, config);
    } else if (OmxMultipleEcuJobSpecPtr spec{container.object()}) {
        addMultipleEcuJobCodeFiles(databasePath, catalog, spec);
    }
}

void addJobCodeFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxDiagLayerPtr layer) {
    if (!catalog || !layer) return;
    for (uint32_t i = 0; i < layer->getDiagCommsCount(); ++i) {
        OmxSingleEcuJobPtr job{ODBObjectPtr(layer->getDiagComms(i))};
        if (!job) continue;
        const CString longName(job->getShortName());
        for (uint32_t p = 0; p < job->getProgCodesCount(); ++p)
            if (OmxProgCodePtr code = job->getProgCodes(p))
                addCodeFileAblock(databasePath, catalog, CString(code->getCodeFile()), longName);
    }
    // The libraries the prog codes refer to are code of the layer's jobs too.
    for (uint32_t i = 0; i < layer->getLibrarysCount(); ++i)
        if (OmxLibraryPtr library = layer->getLibrarys(i))
            addCodeFileAblock(databasePath, catalog, CString(library->getCodeFile()), CString(library->getShortName()));
}

void addMultipleEcuJobCodeFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxMultipleEcuJobSpecPtr spec) {
    if (!catalog || !spec) return;
    for (uint32_t i = 0; i < spec->getMultipleEcuJobsCount(); ++i) {
        OmxMultipleEcuJobPtr job = spec->getMultipleEcuJobs(i);
        if (!job) continue;
        const CString longName(job->getShortName());
        for (uint32_t p = 0; p < job->getProgCodesCount(); ++p)
            if (OmxProgCodePtr code = job->getProgCodes(p))
                addCodeFileAblock(databasePath, catalog, CString(code->getCodeFile()), longName);
    }
}

void addFlashDataFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxFlashPtr flash) {
    if (!catalog || !flash) return;
    for (uint32_t m = 0; m < flash->getEcuMemsCount(); ++m) {
        OmxEcuMemPtr ecuMem = flash->getEcuMems(m);
        OmxMemPtr mem = ecuMem ? ecuMem->getMem() : OmxMemPtr();
        for (uint32_t i = 0; mem && i < mem->getFlashdatasCount(); ++i) {
            OmxFlashdataPtr data = mem->getFlashdatas(i);
            // Type 2 (EXTERN-FLASHDATA) is the class of that kind.
            if (!data || !data->isA(eOmxClass_ExternFlashdata)) continue;
            const CString name(data->getShortName());
            addExternalFileAblock(databasePath, catalog, usableDatafile(data->getDatafile()), name, name);
        }
    }
}

void addEcuConfigDataFiles(const CString& databasePath, OmxCatalogPtr catalog, OmxEcuConfigPtr ecuConfig) {
    if (!catalog || !ecuConfig) return;
    // A data record's DATAFILE, where the object model gives it one.
    const orvadb::ClassMeta* recordMeta = orvadb::classMeta(eOmxClass_DataRecord);
    const orvadb::MemberMeta* datafileMember = recordMeta ? recordMeta->member("Datafile") : nullptr;
    if (!datafileMember) return;
    for (uint32_t d = 0; d < ecuConfig->getConfigDatasCount(); ++d) {
        OmxConfigDataPtr data = ecuConfig->getConfigDatas(d);
        for (uint32_t r = 0; data && r < data->getConfigRecordsCount(); ++r) {
            OmxConfigRecordPtr record = data->getConfigRecords(r);
            for (uint32_t k = 0; record && k < record->getDataRecordsCount(); ++k) {
                OmxDataRecordPtr dataRecord = record->getDataRecords(k);
                if (!dataRecord) continue;
                OmxDatafilePtr datafile(orvadb::getChildObject(dataRecord.object(), datafileMember));
                const CString name(dataRecord->getShortName());
                addExternalFileAblock(databasePath, catalog, usableDatafile(datafile), name, name);
            }
        }
    }
}

CString uniqueAblockName(const OmxCatalogPtr& catalog, CString name, const CString& path) {
    name.Replace(u".", u"_");
    if (!catalog) return name;
    int highest = 0;
    const std::u16string_view wantedPath(path.GetString(), path.GetLength());
    for (uint32_t i = 0; i < catalog->getAblocksCount(); ++i) {
        OmxAblockPtr ablock = catalog->getAblocks(i);
        const CString shortName = ablock ? CString(ablock->getShortName()) : CString();
        if (shortName.Left(name.GetLength()) != name || shortName.GetLength() < name.GetLength()) continue;
        OmxFilePtr first = ablock->getFilesCount() > 0 ? ablock->getFiles(0) : OmxFilePtr();
        if (first && isExternalFile(*first) && std::u16string_view(first->getStoredPath()) == wantedPath) return CString();
        const CString rest = shortName.GetLength() > name.GetLength() + 1 ? shortName.Mid(name.GetLength() + 1) : CString();
        const int k = wcstol(rest.GetString(), nullptr, 10);
        if (k < INT32_MAX) highest = std::max(highest, k + 1);
    }
    if (highest > 0) {
        CString numbered;
        numbered.Format(u"%s_%d", name.GetString(), highest);
        return numbered;
    }
    return name;
}

CString resolveDatabaseRelativePath(const CString& databasePath, const CString& path) {
    if (isAbsoluteFileText(path)) return path;
    // The database's folder as its components; a leading empty one stands for the root.
    std::vector<CString> base = split(databasePath);
    base.pop_back();
    std::vector<CString> own;
    bool leading = true;
    for (const CString& part : split(path)) {
        if (part.IsEmpty() || part == u".") continue;
        if (part == u"..") {
            // Beyond the folder's root stays at the root.
            if (!leading && !own.empty()) own.pop_back();
            else if (base.size() > 1) base.pop_back();
            continue;
        }
        leading = false;
        own.push_back(part);
    }
    base.insert(base.end(), own.begin(), own.end());
    CString result;
    for (size_t i = 0; i < base.size(); ++i) {
        if (i) result += u"/";
        result += base[i];
    }
    if (result.IsEmpty()) result = u"/";
    return result;
}
