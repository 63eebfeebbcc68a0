#include "hub/ModelOperation.h"

#include <exception>
#include <stdexcept>

#include "hub/DbManager.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"

bool runModelOperation(DbManager* manager, const std::function<void()>& operation) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    // The author's last input stays a step of its own: a failure takes back only the command's part.
    if (db && db->hasPendingChanges()) db->commit(true);
    CString message;
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        message = CString(e.what());
    } catch (...) {
    }
    if (db) {
        orvadb::discardPendingChanges(db);
        // A view that failed kept the others from hearing the rest: all show the model again.
        manager->notifyReload();
    }
    if (message.IsEmpty()) message = u"The command could not be carried out.";
    AfxMessageBox(message, MB_OK | MB_ICONSTOP);
    return false;
}

void requireWritten(DbManager* manager, bool written) {
    if (written) return;
    ODB* db = manager ? manager->getDatabase() : nullptr;
    throw std::runtime_error(db ? orvadb::toUtf8(db->getLastError()) : std::string());
}
