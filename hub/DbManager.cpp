/*
 * Connects one object database with the windows that show it. Events from the database arrive
 * through the callback installed on opening and go out to the registered views by a broadcast,
 * which also carries commands and changes of location or selection. A location change makes the
 * windows refill; the element selections they make meanwhile are held back and announced once
 * afterwards. Both ways of selecting write the same current element and then make it the described
 * object. Suspending notifications silences the broadcasts, except for a forced selection, while
 * the stored state still changes.
 */
#include "hub/DbManager.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "hub/DbClipboard.h"
#include "hub/DbDocumentOps.h"
#include "hub/DbView.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Every live manager, so that a freed tree record can be forgotten by whoever stored it.
std::set<DbManager*>& liveManagers() {
    // The set is complete before the first manager's constructor ends, so it also outlives a
    // manager with static lifetime, whose destructor still erases itself here.
    static std::set<DbManager*> managers;
    return managers;
}

MString toM(const CString& s) { return MString(s.GetString()); }

}  // namespace

DbHubServices& dbHubServices() {
    static DbHubServices services;
    return services;
}

namespace {
DbDocumentOps* activeDbDocument() {
    auto& f = dbHubServices().activeDocument;
    // Calling an empty std::function throws, so an uninstalled hook is answered with null here.
    return f ? f() : nullptr;
}
}  // namespace

DbManager::DbManager(DbClipboard* clipboard) : m_clipboard(clipboard) { liveManagers().insert(this); }

DbManager::~DbManager() {
    liveManagers().erase(this);
    // Views that outlive their manager must not unregister from a freed one.
    for (auto& [view, serial] : m_views)
        if (view->m_manager == this) view->m_manager = nullptr;
    // Members are destroyed only after this body has run, which would be after the database's
    // release below, so these handles are dropped first.
    m_currentElement = nullptr;
    m_descriptionObject = nullptr;
    m_copySource = nullptr;
    m_pasteTarget = nullptr;
    pastedCopies.clear();
    lastPastedObject = nullptr;
    if (m_database) {
        // The callback is a plain pointer to this manager; it is taken out before the release so
        // that no event reaches a half-destroyed object.
        m_database->setEventCallback(nullptr);
        m_database->release();
        m_database = nullptr;
    }
}

// ---------------------------------------------------------------- connection

bool DbManager::openDatabase(const CString& path, bool readOnly) {
    m_readOnly = readOnly;
    const MString p = toM(path);
    ODB* db = nullptr;
    try {
        // Only existence is tested, not access rights. A missing file is created even when
        // readOnly is set.
        if (::access(orvadb::toUtf8(p).c_str(), F_OK) != 0)
            db = createKelmotDb(p.c_str(), nullptr);
        else
            db = openKelmotDb(p.c_str(), readOnly, false);
    } catch (const std::exception& e) {
        m_lastError = CString(e.what());
        return false;
    }
    // The new database is opened before the old one is let go, so an exception above leaves the
    // old one in place. A null result does not: the old one is released here and no database is
    // open afterwards. The comparison keeps a handle that came back unchanged from being released.
    if (m_database && m_database != db) {
        m_database->setEventCallback(nullptr);
        m_database->release();
    }
    m_database = db;
    if (!db) {
        switch (getLastKelmotDbError()) {
        case 1: m_lastError = u"Database is corrupted!"; break;
        case 2: m_lastError = u"Check for other JQV applications using that database!"; break;
        case 4: m_lastError = u"The last save of the database was interrupted! Open it once with write access to recover it."; break;
        default: m_lastError = u"Unknown Error!"; break;
        }
        return false;
    }
    db->setEventCallback(this);
    RecentAccessPaths paths;
    // The stored navigator paths are filled in before the views hear of the opening, so that a
    // view can already read them in onDatabaseOpened. Without an entry the present paths stay.
    if (auto& find = dbHubServices().findRecentAccessEntry; find && find(path, paths)) {
        m_locationPath = paths.locationPath;
        m_itemTreePath = paths.itemTreePath;
        m_ecuViewPath = paths.ecuViewPath;
    }
    broadcast([](DbView* v) { v->onDatabaseOpened(); });
    return true;
}

bool DbManager::keepOpened(bool readOnly) {
    // Write access is requested only when it is wanted; keepOpened(true) succeeds with any open
    // database.
    if (!m_database || (!readOnly && !m_database->takeWriteAccess())) return false;
    m_readOnly = readOnly;
    broadcast([](DbView* v) { v->onDatabaseOpened(); });
    return true;
}

bool DbManager::closeDatabase(bool silent, bool save) {
    if (!m_database) return false;
    bool doSave = save;
    // The question appears only when there is something to save and it can be written. Answering
    // No goes on closing with doSave false; Cancel leaves before any view was told, so nothing has
    // changed by then.
    if (save && !silent && m_database->isModified() && m_database->canWrite()) {
        CString text;
        text.Format(u"Save changes in %s?", CString(m_database->getFilePath()));
        const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        doSave = answer == IDYES;
    }
    broadcast([](DbView* v) { v->onDatabaseClosing(); });
    // Selection and location are cleared while the database is still set, so that views drop their
    // pages and handles before it closes. Both steps broadcast, and onDatabaseClosed follows them.
    selectElement(nullptr, false);
    setCurrentLocation(nullptr);
    broadcast([](DbView* v) { v->onDatabaseClosed(); });
    ODB* db = m_database;
    // From here getDatabase answers null, and with the callback removed, events raised by the
    // closing itself reach no view.
    m_database = nullptr;
    db->setEventCallback(nullptr);
    db->close(doSave);
    db->release();
    return true;
}

OmxKelmotDbPtr DbManager::getDatabaseRoot() const {
    return m_database ? m_database->getRoot() : OmxKelmotDbPtr();
}

namespace {
uint32_t g_apiVersionForTests = 0;
}

// The leading :: selects the library's free function; without it the method would call itself.
uint32_t DbManager::getApiVersion() { return g_apiVersionForTests ? g_apiVersionForTests : ::getApiVersion(); }
void DbManager::setApiVersionForTests(uint32_t version) { g_apiVersionForTests = version; }

void DbManager::stampOdxVersion() {
    OmxKelmotDbPtr root = getDatabaseRoot();
    // A root exists only with an open database, so this test also covers the use of m_database
    // below.
    if (!root) return;
    root->setLegacy(false);
    root->setOdxVersion(u"2.2.0");
    m_database->commit(true);
}

// ---------------------------------------------------------------- registry and broadcast

void DbManager::registerView(DbView* view) {
    if (!view) return;
    // Registering a view twice keeps its first serial. Serials are not reused, which is what lets
    // a broadcast tell a new view from a destroyed one at the same address.
    m_views.try_emplace(view, m_nextSerial++);
}

void DbManager::unregisterView(DbView* view) { m_views.erase(view); }

int DbManager::enableNotifications(bool enable) {
    if (enable) {
        --m_suspensionCount;
        // Calls must be paired. After two suspensions the count is 2, the first resume gives 1 and
        // stays silent, the second gives 0 and notifications flow again. A resume without a
        // suspension gives -1, which is silent too.
        m_notificationsEnabled = m_suspensionCount == 0;
    } else {
        ++m_suspensionCount;
        m_notificationsEnabled = false;
    }
    return m_suspensionCount;
}

std::vector<std::pair<DbView*, uint64_t>> DbManager::snapshotViews() const {
    return {m_views.begin(), m_views.end()};
}

template <class F>
void DbManager::broadcast(F&& call) {
    // Tested once at the start: a receiver that suspends notifications does not stop the round
    // already running.
    if (!m_notificationsEnabled) return;
    // Receivers may register and unregister views, which would invalidate iterators into m_views,
    // so the round runs over a copy. A view registered meanwhile is not called until the next
    // round.
    const auto views = snapshotViews();
    for (const auto& [view, serial] : views) {
        // A receiver may destroy other views (a pane destroying its page and its editors).
        auto it = m_views.find(view);
        if (it == m_views.end() || it->second != serial) continue;
        call(view);
    }
}

void DbManager::objectChanged(ODBObject* o) { broadcast([o](DbView* v) { v->onObjectChanged(o); }); }
void DbManager::objectDeleted(ODBObject* o) {
    // Nothing works on a removed object: the current element and the described object go
    // with it, also when they stood below it.
    auto inside = [o](const ODBObject* x) {
        // Walks up from x to the root. With a deleted o, its child and grandchild both count as
        // inside; a null x does not. This needs the parent links to be intact when the event
        // arrives.
        for (; x; x = x->getParent())
            if (x == o) return true;
        return false;
    };
    if (inside(m_currentElement.get())) m_currentElement = nullptr;
    if (inside(m_descriptionObject.get())) m_descriptionObject = nullptr;
    // Sent after the handles were cleared, so a view asking for the current element in its handler
    // does not get the removed one.
    broadcast([o](DbView* v) { v->onObjectDeleted(o); });
}
void DbManager::objectMoved(ODBObject* o) { broadcast([o](DbView* v) { v->onObjectMoved(o); }); }
void DbManager::objectInserted(ODBObject* o) { broadcast([o](DbView* v) { v->onObjectInserted(o); }); }
void DbManager::objectRelabelled(ODBObject* o) {
    broadcast([o](DbView* v) { v->onObjectRelabelled(o); });
}

int DbManager::channelOfMessageKind(int kind) {
    switch (kind) {
    case 1: case 3: case 4: return kOutputInfo;
    case 2: return kOutputConsistency;
    case 5: return kOutputInterpretation;
    case 6: return kOutputImport;
    default: return -1;
    }
}

void DbManager::message(int kind, const MString& text) {
    if (m_outputView) m_outputView->addLine(text.c_str(), channelOfMessageKind(kind));
}

void DbManager::notifyBeforeSave() { broadcast([](DbView* v) { v->onBeforeSave(); }); }
void DbManager::notifySdgSelected(ODBObject* o) { broadcast([o](DbView* v) { v->onSdgSelected(o); }); }
void DbManager::notifyReload() { broadcast([](DbView* v) { v->onReload(); }); }

void DbManager::paste() {
    if (m_clipboard && m_database) m_clipboard->paste(*this);
}
void DbManager::notifyDeleteCommand() {
    CommandScope command(this);
    broadcast([](DbView* v) { v->onDeleteCommand(); });
}
void DbManager::notifyNewCommand() {
    CommandScope command(this);
    broadcast([](DbView* v) { v->onNewCommand(); });
}

void DbManager::notifyEditCommand() {
    if (!m_notificationsEnabled) return;
    DbDocumentOps* doc = activeDbDocument();
    if (!doc) return;
    // Pending changes are committed before the views start editing. Without an active document the
    // command is dropped altogether.
    doc->commitDatabase();
    CommandScope command(this);
    broadcast([](DbView* v) { v->onEditCommand(); });
}

void DbManager::notifyListSelection(ODBObject* object) {
    broadcast([object](DbView* v) { v->onListSelection(object); });
    if (!object) return;
    switch (object->getClassId()) {
    // Objects of these classes leave the described object as it was, as a null selection does; the
    // list views are told in either case.
    case eOmxClass_CompuScale: case eOmxClass_CompanyData: case eOmxClass_TeamMember: case eOmxClass_CompanyDocInfo: case eOmxClass_DocRevision: case eOmxClass_CompanyRevisionInfo: case eOmxClass_ProjectInfo: case eOmxClass_Xdoc: case eOmxClass_Role:
    case eOmxClass_RelatedDoc: case eOmxClass_Modification:
        return;
    default:
        setDescriptionObject(object);
    }
}

void DbManager::setDescriptionObject(ODBObject* object) {
    // Stored even while notifications are suspended. The shell's hook runs inside the broadcast,
    // after a view's own call, so a suspension holds it back as well.
    m_descriptionObject = object;
    auto& follow = dbHubServices().setElementPropertiesAvailable;
    broadcast([this, object, &follow](DbView* v) {
        v->onDescriptionObject(this, object);
        if (follow) follow(this, object);
    });
}

// ---------------------------------------------------------------- location and selection

bool DbManager::hasCurrentOdxCategory() const {
    if (!m_database) return false;
    return m_curDiagLayerContainer || m_curComparamSpec || m_curComparamSubset ||
           m_curMultipleEcuJobSpec || m_curVehicleInfoSpec || m_curFlash ||
           m_curFunctionDictionary || m_curEcuConfig;
}

OmxOdxCategoryPtr DbManager::getCurrentOdxCategory() const {
    // The first handle that is set wins, in this order. A diagnostic layer or a catalog alone is
    // not a category and gives an empty result.
    const ODBObject* order[] = {
        m_curDiagLayerContainer.object(), m_curComparamSpec.object(), m_curComparamSubset.object(),
        m_curMultipleEcuJobSpec.object(), m_curVehicleInfoSpec.object(),
        m_curFunctionDictionary.object(), m_curEcuConfig.object(), m_curFlash.object()};
    for (const ODBObject* o : order)
        if (o) return OmxOdxCategoryPtr(const_cast<ODBObject*>(o));
    return {};
}

void DbManager::setCurrentLocation(ODBObject* location) {
    // Keep the location alive while receivers drop their handles to it.
    ODBObjectPtr hold(location);
    ODBObjectPtr oldLayer(m_curDiagLayer.object());
    // Views still see the old location through the getters here; the new one comes only as an
    // argument.
    broadcast([&](DbView* v) { v->onLocationChanging(oldLayer.get(), location); });
    // The same object is offered to all typed handles, and the getters tell the kind of location
    // by which handle is set afterwards.
    m_curDiagLayer = location;
    m_curComparamSpec = location;
    m_curComparamSubset = location;
    m_curMultipleEcuJobSpec = location;
    m_curVehicleInfoSpec = location;
    m_curFlash = location;
    m_curCatalog = location;
    m_curDiagLayerContainer = location;
    m_curEcuConfig = location;
    m_curFunctionDictionary = location;
    m_editBlocked = false;
    m_locationPath = location ? CString(location->getPath()) : CString();
    // Done before the views are told, since they may read the layer as soon as onLocationChanged
    // arrives.
    if (ODBObject* layer = m_curDiagLayer.object()) orvadb::prepareLayer(layer);
    {
        ++m_locationChanging;
        // Restores the depth even when a receiver throws; otherwise later selections would be held
        // for good.
        struct Release {
            int32_t& depth;
            ~Release() { --depth; }
        } release{m_locationChanging};
        broadcast([location](DbView* v) { v->onLocationChanged(location); });
    }
    // A receiver may set another location from within the broadcast. The inner call then finds the
    // depth at 1 and leaves the held selection to the outermost call, which announces it once.
    if (m_locationChanging == 0 && std::exchange(m_selectionHeld, false)) {
        m_heldElementShown = false;
        ODBObjectPtr element(m_currentElement);
        selectElement(element.get(), std::exchange(m_heldSelectionForced, false));
    }
    broadcast([location](DbView* v) { v->onLocationSelected(location); });
    // Comes after the held selection, which described its element, so the location is what stays
    // described.
    setDescriptionObject(location);
}

void DbManager::selectElement(ODBObject* element, bool force) {
    ODBObjectPtr hold(element);
    // A table row is not selected itself; its parent stands for it.
    if (element && element->getClassId() == eOmxClass_TableRow && element->getParent())
        element = element->getParent();
    if (m_locationChanging > 0) {
        // The windows refill one after another, in no order of the author's: one that shows
        // nothing (its tree emptied) does not take back the element another one shows.
        if (element || !m_heldElementShown) m_currentElement = element;
        // Once an element was shown, a later null is ignored but a later element still replaces
        // it: the selections null, X, null end with X, and X, null, Y end with Y.
        m_heldElementShown = m_heldElementShown || element;
        m_selectionHeld = true;
        // One forced selection among those held makes the single announcement forced.
        m_heldSelectionForced = m_heldSelectionForced || force;
        return;
    }
    m_currentElement = element;
    if (m_notificationsEnabled || force) {
        // The round is written out here because broadcast would return at once while suspended,
        // and a forced selection must still get through. It guards against destroyed views in the
        // same way.
        const auto views = snapshotViews();
        for (const auto& [view, serial] : views) {
            auto it = m_views.find(view);
            if (it == m_views.end() || it->second != serial) continue;
            view->onElementSelected(element);
        }
    }
    if (m_outputView) {
        m_outputView->clearChannel(kOutputInfo, false);
        // A cast across to another base of the same document object; it gives null without a
        // document or when the document is no CDocument.
        if (auto* doc = dynamic_cast<CDocument*>(activeDbDocument()))
            m_outputView->addLine(doc->GetPathName(), kOutputInfo);
        if (element) {
            CString line;
            line.Format(u"References to %s", CString(element->getPath()));
            m_outputView->addLine(line, kOutputInfo);
            element->report();
        }
    }
    setDescriptionObject(element);
}

ODBObject* DbManager::getCurrentElement() const {
    ODBObject* o = m_currentElement.get();
    if (o) o->AddRef();
    return o;
}

void DbManager::selectEcuViewElement(CItemInfo* item) {
    ODBObjectPtr object(item ? item->getObject() : nullptr);
    m_currentElement = object;
    // A raw pointer owned by the tree, valid only until forgetItemInfo clears it. The object
    // itself is held by reference in m_currentElement.
    m_ecuViewItem = item;
    broadcast([item](DbView* v) { v->onEcuViewElementSelected(item); });
    setDescriptionObject(object.get());
}

void DbManager::withSelectionClosed(const std::function<void()>& work) {
    ODBObjectPtr element(m_currentElement);
    CItemInfo* const outer = m_closedEcuViewItem;
    // The record is parked in a member instead of a local, because forgetItemInfo can reach it
    // there when work frees the tree node. It must be saved before selectEcuViewElement(nullptr)
    // clears m_ecuViewItem.
    m_closedEcuViewItem = m_ecuViewItem;
    selectElement(nullptr);
    selectEcuViewElement(nullptr);
    work();
    CItemInfo* const item = m_closedEcuViewItem;
    m_closedEcuViewItem = outer;
    if (element) selectElement(element.get());
    // Selected last, so the record's object ends up as the current element when both are restored.
    if (item) selectEcuViewElement(item);
}

void DbManager::forgetItemInfo(CItemInfo* item) {
    // The tree does not know which manager stored its record, so all live ones are asked. Only
    // addresses are compared; the record is not read.
    for (DbManager* m : liveManagers()) {
        if (m->m_ecuViewItem == item) m->m_ecuViewItem = nullptr;
        if (m->m_closedEcuViewItem == item) m->m_closedEcuViewItem = nullptr;
    }
}

void DbManager::forgetClipboard(const DbClipboard* clipboard) {
    for (DbManager* m : liveManagers())
        if (m->m_clipboard == clipboard) m->m_clipboard = nullptr;
}

void DbManager::reloadRecentAccessPaths() {
    if (!m_database) return;
    RecentAccessPaths paths;
    auto& find = dbHubServices().findRecentAccessEntry;
    if (find && find(CString(m_database->getFilePath()), paths)) {
        m_locationPath = paths.locationPath;
        m_itemTreePath = paths.itemTreePath;
        m_ecuViewPath = paths.ecuViewPath;
    }
}

CString DbManager::getDatabaseFolder() const {
    const MString file = m_database ? m_database->getFilePath() : MString();
    if (file.empty()) return CString();
    // A file /data/ecu/a.db gives /data/ecu; a bare file name without a folder gives an empty
    // string.
    return CString::FromUtf8(std::filesystem::path(orvadb::toUtf8(file)).parent_path().string());
}
