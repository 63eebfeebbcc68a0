#include "editors/reference/OdxFileRef.h"

#include "hub/DbManager.h"
#include "editors/reference/RefSelection.h"
#include "editors/reference/SelectOdxFileRefDlg.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/orvadb.h"

std::vector<OmxOdxCategoryPtr> collectOdxFiles(const OmxKelmotDbPtr& root) {
    std::vector<OmxOdxCategoryPtr> out;
    if (!root) return out;
    auto add = [&](uint32_t count, auto at) {
        for (uint32_t i = 0; i < count; ++i)
            if (OmxOdxCategoryPtr document{ODBObjectPtr(at(i))}) out.push_back(document);
    };
    add(root->getDiagLayerContainersCount(), [&](uint32_t i) { return root->getDiagLayerContainers(i); });
    add(root->getComparamSpecsCount(), [&](uint32_t i) { return root->getComparamSpecs(i); });
    add(root->getComparamSubsetsCount(), [&](uint32_t i) { return root->getComparamSubsets(i); });
    add(root->getFlashsCount(), [&](uint32_t i) { return root->getFlashs(i); });
    add(root->getVehicleInfoSpecsCount(), [&](uint32_t i) { return root->getVehicleInfoSpecs(i); });
    add(root->getMultipleEcuJobSpecsCount(), [&](uint32_t i) { return root->getMultipleEcuJobSpecs(i); });
    add(root->getEcuConfigsCount(), [&](uint32_t i) { return root->getEcuConfigs(i); });
    add(root->getFunctionDictionariesCount(), [&](uint32_t i) { return root->getFunctionDictionaries(i); });
    return out;
}

bool selectOdxFileRef(ODBObject* context, ODBObjectPtr& document, CString& path, DbManager* manager) {
    OmxKelmotDbPtr root;
    if (manager) root = manager->getDatabaseRoot();
    else if (context && context->getDatabase()) root = context->getDatabase()->getRoot();
    CString initialPath;
    if (OmxFileProxyPtr proxy{context}; proxy && isExternalFile(*proxy)) initialPath = CString(proxy->getStoredPath());

    CSelectOdxFileRefDlg dlg(collectOdxFiles(root));
    dlg.title = u"Select Reference . . .";
    if (document) {
        dlg.referenceKind = CSelectOdxFileRefDlg::kInternal;
        dlg.selectedObject = document;
    } else if (!initialPath.IsEmpty()) {
        dlg.referenceKind = CSelectOdxFileRefDlg::kExternal;
        dlg.referenceText = initialPath;
    }
    if (dlg.DoModal() != IDOK) return false;
    if (dlg.referenceKind == CSelectOdxFileRefDlg::kInternal) {
        document = dlg.selectedObject && dlg.selectedObject->cast(eOmxClass_OdxCategory) ? dlg.selectedObject
                                                                                          : ODBObjectPtr();
        path.Empty();
    } else {
        document = ODBObjectPtr();
        path = dlg.referenceText;
    }
    return true;
}

bool editOdxFileRef(ODBObject* fileProxy, ODBObject*, ODBReference* holder, DbManager* manager) {
    if (!holder) return false;
    ODBObjectPtr document(holder->getTarget(), false);
    if (document && !document->cast(eOmxClass_OdxCategory)) document = ODBObjectPtr();
    CString path;
    auto& installed = refSelection().selectOdxFileRef;
    if (!(installed ? installed(fileProxy, document, path, manager) : selectOdxFileRef(fileProxy, document, path, manager)))
        return false;
    OmxFileProxyPtr proxy(fileProxy);
    if (document) {
        // a document the link cannot name (no ODX ID) leaves the file as it was
        if (!holder->setTarget(document.get())) return false;
        if (proxy) {
            proxy->setProxyState(eOmxFileLink_Internal);
            proxy->setStoredPath(u"");
        }
        return true;
    }
    holder->setTarget(nullptr);
    if (proxy) {
        proxy->setProxyState(path.IsEmpty() ? eOmxFileLink_None : eOmxFileLink_External);
        proxy->setStoredPath(path.GetString());
    }
    return true;
}
