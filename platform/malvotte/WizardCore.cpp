/*
 * Does the wizards' work on a database: lists its audiences, exports it filtered by audience, and
 * writes a full copy as a runtime database. Both writers leave the source alone and work on a
 * second database, one in memory that is filtered and then exported, one in a temporary file that
 * is renamed at the end. They return 0 on success, 2 without a database and 3 when copying or
 * writing fails. databaseAt supplies the source and tells the caller whether to release it.
 */
#include "platform/malvotte/WizardCore.h"

#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

#include <filesystem>
#include <set>
#include <unistd.h>

using namespace orvadb;
namespace fs = std::filesystem;

namespace malvotte {

namespace {

// The five audiences ODX names by flag, with the flag's attribute.
struct StandardAudience {
    const char16_t* name;
    const char* attribute;
};
const StandardAudience kStandard[] = {
    {u"Supplier", "IS-SUPPLIER"},       {u"Development", "IS-DEVELOPMENT"}, {u"Manufacturing", "IS-MANUFACTURING"},
    {u"AfterSales", "IS-AFTERSALES"},   {u"AfterMarket", "IS-AFTERMARKET"},
};

constexpr DbObjectClass kAudience = 177;
constexpr DbObjectClass kAdditionalAudience = 322;

// A container is an object whose class has a non-empty ODX file extension.
bool isContainer(const ODBObject* o) { return o && *odxExtensionOf(o->getClassId()); }

// Visits o itself and everything below it, a parent before its descendants, with a stack of its
// own instead of recursion. The children are read after f returns, so f must not remove the object
// it is given.
template <class F>
void forEachBelow(ODBObject* o, F&& f) {
    std::vector<ODBObject*> stack{o};
    while (!stack.empty()) {
        ODBObject* x = stack.back();
        stack.pop_back();
        f(x);
        for (uint32_t l = 0; l < x->getListCount(); ++l)
            for (uint32_t i = 0; i < x->getChildCount(l); ++i)
                if (ODBObject* c = x->getChild(l, i)) stack.push_back(c);
    }
}

// Short names of the targets of one reference list of an AUDIENCE.
std::set<MString> targetNames(ODBObject* audience, const char* wrapper) {
    std::set<MString> out;
    for (const MemberMeta* m : audience->getClassMeta()->members) {
        if (m->kind != MemberKind::RefList || std::string_view(m->wrapperName) != wrapper) continue;
        for (uint32_t i = 0, n = getReferenceCount(audience, m); i < n; ++i) {
            ODBReferencePtr r = getReferenceAt(audience, m, i);
            ODBObjectPtr t(r ? r->getTarget() : nullptr, false);
            // A reference without a resolved target counts under its written text, so the name can
            // still match.
            out.insert(t ? t->getShortName() : r->getTargetText());
        }
    }
    return out;
}

// The AUDIENCE child of an element, null when it has none.
ODBObject* audienceOf(const ODBObject* o) {
    // The member is found by the class of its items, so its name in the particular element class
    // does not matter.
    for (const MemberMeta* m : o->getClassMeta()->objectMembers)
        if (m->kind == MemberKind::Child && m->itemClass && m->itemClass->id == kAudience)
            return getChildObject(o, m);
    return nullptr;
}

}  // namespace

std::vector<MString> audiencesOf(ODB* db) {
    std::vector<MString> out;
    for (const auto& s : kStandard) out.emplace_back(s.name);
    if (!db) return out;
    // Seeded with the standard names, so an additional audience called "Supplier" is not listed a
    // second time.
    std::set<MString> seen(out.begin(), out.end());
    OmxKelmotDbPtr root = db->getRoot();
    forEachBelow(root.object(), [&](ODBObject* o) {
        if (o->isA(kAdditionalAudience) && seen.insert(o->getShortName()).second) out.push_back(o->getShortName());
    });
    return out;
}

// One match among the chosen names is enough. A standard name is decided by its flag alone, any
// other by the reference lists; with nothing chosen, an element that has an AUDIENCE is left out.
bool isForAnyAudience(ODBObject* audience, const std::vector<MString>& chosen) {
    if (!audience) return true;
    const ClassMeta* c = audience->getClassMeta();
    std::set<MString> enabled, disabled;
    bool refsRead = false;
    for (const MString& name : chosen) {
        bool standard = false;
        for (const auto& s : kStandard) {
            if (name != s.name) continue;
            standard = true;
            const MemberMeta* m = c->memberByXml(s.attribute, MemberForm::Attr);
            // the flags default to true
            if (!m || !hasValue(audience, m) || getBool(audience, m)) return true;
        }
        if (standard) continue;
        // The lists are read once, and not at all when the standard flags settle the matter.
        if (!refsRead) {
            enabled = targetNames(audience, "ENABLED-AUDIENCE-REFS");
            disabled = targetNames(audience, "DISABLED-AUDIENCE-REFS");
            refsRead = true;
        }
        // A non-empty enabled list decides alone; the disabled list counts only when it is empty.
        // With just "Fleet" disabled, choosing "Fleet" gives no match, but "Fleet" and "Dealer"
        // together do through "Dealer".
        if (enabled.count(name) || (enabled.empty() && !disabled.count(name))) return true;
    }
    return false;
}

unsigned exportByAudience(ODB* db, const std::vector<MString>& chosen, const MString& folder) {
    if (!db) return 2;
    // The filter works on a copy in memory, so the author's database stays as it is.
    ODB* copy = createKelmotDb(nullptr);
    if (!copy) return 3;
    // Declared before the root pointers and the job, so it is destroyed after them and the copy
    // outlives what points into it.
    struct Release {
        ODB* d;
        ~Release() { d->release(); }
    } release{copy};
    copy->setUndoRecording(false);
    OmxKelmotDbPtr from = db->getRoot(), to = copy->getRoot();
    ExportData job;
    job.exportFolder = folder;
    for (const MemberMeta* m : from.object()->getClassMeta()->objectMembers) {
        for (uint32_t i = 0, n = getItemCount(from.object(), m); i < n; ++i) {
            ODBObject* container = getItem(from.object(), m, i);
            if (!isContainer(container)) continue;
            ODBObjectPtr c = copyObject(container, to.object(), m);
            if (!c) return 3;
            job.entries.emplace_back(c.get());
        }
    }
    for (const ExportFileEntry& e : job.entries) {
        // Collected first and removed afterwards, because the walk still holds pointers to objects
        // not yet visited.
        std::vector<ODBObject*> excluded;
        forEachBelow(e.object.get(), [&](ODBObject* o) {
            if (!isForAnyAudience(audienceOf(o), chosen)) excluded.push_back(o);
        });
        // outermost first: an element inside an excluded one goes with it
        for (ODBObject* o : excluded)
            if (o->isAttached()) removeObject(o);
    }
    return startODXExport(copy, job, nullptr) ? 0 : 3;
}

MString runtimeDatabasePath(const MString& databasePath) {
    // Only the last extension is replaced: "/data/car.v2.odb" gives "/data/car.v2.jyr".
    const fs::path p(toUtf8(databasePath));
    return fromUtf8((p.parent_path() / (p.stem().string() + ".jyr")).string());
}

unsigned writeRuntimeDatabase(ODB* db, const MString& target) {
    if (!db) return 2;
    // Built under a temporary name beside the target and renamed over it when complete.
    const fs::path t(toUtf8(target));
    // For "/data/car.jyr" and process 4711 this is "/data/~car.jyr.4711". In the target's own
    // folder, the rename stays within one file system and replaces the old file in one step.
    const fs::path temp = t.parent_path() / ("~" + t.filename().string() + "." + std::to_string(getpid()));
    const MString temp16 = fromUtf8(temp.string());
    ODB* copy = createKelmotDb(temp16.c_str());
    if (!copy) return 3;
    copy->setUndoRecording(false);
    OmxKelmotDbPtr from = db->getRoot(), to = copy->getRoot();
    // the root itself cannot be copied: its values and everything below it can
    bool ok = true;
    for (const MemberMeta* m : from.object()->getClassMeta()->members) {
        // The first failure stays in ok: nothing more is copied, the write is skipped and the
        // temporary file is removed.
        if (m->isScalar() && hasValue(from.object(), m)) ok = ok && setText(to.object(), m, getText(from.object(), m));
        if (m->holdsObjects())
            for (uint32_t i = 0, n = getItemCount(from.object(), m); ok && i < n; ++i)
                ok = static_cast<bool>(copyObject(getItem(from.object(), m, i), to.object(), m));
    }
    copy->commit(true);
    ok = ok && copy->write(nullptr);
    // The copy is closed and released before its file is renamed or removed.
    copy->close(false);
    copy->release();
    std::error_code ec;
    if (ok) fs::rename(temp, t, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return 3;
    }
    return 0;
}

ODB* databaseAt(const MString& path, bool& owned) {
    owned = false;
    // A database already open belongs to someone else in the program, so owned stays false and the
    // caller must not release it.
    if (ODB* open = findOpenKelmotDb(path.c_str())) return open;
    ODB* db = nullptr;
    try {
        db = openKelmotDb(path.c_str(), true);
    } catch (...) {
        db = nullptr;   // a damaged file is no database to work on
    }
    owned = db != nullptr;
    return db;
}

}  // namespace malvotte
