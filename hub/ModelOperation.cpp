#include "hub/ModelOperation.h"

#include <exception>
#include <stdexcept>

#include "hub/DbManager.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/odb.h"

namespace {
// Operations run inside one another: the outermost is the step, and the one that is told.
thread_local int g_depth = 0;

// Inside a catch block: the reason of the exception being handled.
CString caughtFailureText() {
    CString message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = CString(e.what());
    } catch (...) {
    }
    return message.IsEmpty() ? CString(u"The command could not be carried out.") : message;
}

bool runStep(DbManager* manager, const std::function<void()>& operation, bool withPendingInput) {
    if (g_depth > 0) {
        operation();
        return true;
    }
    ODB* db = manager ? manager->getDatabase() : nullptr;
    // The author's last input stays a step of its own (in a dialog's open step, a part that a
    // failure leaves), unless the operation completes it: a failure takes back only what belongs
    // to the operation.
    if (!withPendingInput && db && db->hasPendingChanges()) db->commit(true);
    CString message;
    try {
        ++g_depth;
        struct Leave {
            ~Leave() { --g_depth; }
        } leave;
        operation();
        // One step of its own, whichever way the author goes on (a field, a key, another window);
        // what completes an input is closed with that input, when the author leaves its field.
        if (db && !withPendingInput) db->commit(true);
        return true;
    } catch (...) {
        message = caughtFailureText();
    }
    if (db) {
        orvadb::discardPendingChanges(db);
        // A view that failed kept the others from hearing the rest: all show the model again.
        manager->notifyReload();
    }
    AfxMessageBox(message, MB_OK | MB_ICONSTOP);
    return false;
}
}  // namespace

bool runModelOperation(DbManager* manager, const std::function<void()>& operation) {
    return runStep(manager, operation, false);
}

bool completeModelOperation(DbManager* manager, const std::function<void()>& operation) {
    return runStep(manager, operation, true);
}

void tellCaughtFailure() { AfxMessageBox(caughtFailureText(), MB_OK | MB_ICONSTOP); }

void closeModelStep(DbManager* manager) {
    if (g_depth > 0) return;
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
}

void requireWritten(DbManager* manager, bool written) {
    if (written) return;
    ODB* db = manager ? manager->getDatabase() : nullptr;
    throw std::runtime_error(db ? orvadb::toUtf8(db->getLastError()) : std::string());
}
