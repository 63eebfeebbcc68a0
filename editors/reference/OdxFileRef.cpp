/*
 * Runs the installed file selection and stores its result in two places that have to agree: the
 * holder's target and the proxy's link state with its path.
 */
#include "editors/reference/OdxFileRef.h"

#include "hub/DbManager.h"
#include "editors/reference/RefSelection.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/orvadb.h"

bool editOdxFileRef(ODBObject* fileProxy, ODBObject*, ODBReference* holder, DbManager* manager) {
    if (!holder) return false;
    ODBObjectPtr document(holder->getTarget(), false);
    // A present target of another class is offered to the selection as no document.
    if (document && !document->cast(eOmxClass_OdxCategory)) document = ODBObjectPtr();
    CString path;
    auto& installed = refSelection().selectOdxFileRef;
    if (!installed || !installed(fileProxy, document, path, manager)) return false;
    OmxFileProxyPtr proxy(fileProxy);
    // A document wins over a path: whatever path came back with it is dropped.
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
