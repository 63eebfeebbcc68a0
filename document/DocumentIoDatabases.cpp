// The document's other outputs: the optimized runtime database of a project, the ".qyx" export
// database of one top-level element, and the RTF report; and the file helpers of the exports.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentIoDatabases.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/malvotte/malvotte.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxres.h"
#include "platform/noctapub/ReportWizard.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/path_texts.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- files

bool fileExistsAt(const CString& path) { return !path.IsEmpty() && ::access(path.ToUtf8().c_str(), F_OK) == 0; }

bool isWriteProtectedFile(const CString& path) {
    return fileExistsAt(path) && ::access(path.ToUtf8().c_str(), R_OK | W_OK) != 0;
}

bool makeWritable(const CString& path) {
    const std::string p = path.ToUtf8();
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return true;
    return ::chmod(p.c_str(), st.st_mode | S_IRUSR | S_IWUSR) == 0;
}

bool isFileReferenceMember(const orvadb::MemberMeta* m) {
    if (!m || m->kind != orvadb::MemberKind::Text) return false;
    const std::string_view name = m->name, owner = m->owner ? m->owner->name : "";
    return name == "CodeFile" || (name == "Content" && (owner == "Datafile" || owner == "File"));
}

// ---------------------------------------------------------------- the export database's pieces

namespace {

// The objects that stand for a reference (PARENT-REF, ...): neither collected nor entered.
bool isLink(const ODBObject* o) {
    const orvadb::ClassMeta* c = o->getClassMeta();
    if (c->shortName) return false;
    for (const orvadb::MemberMeta* m : c->members)
        if (m->kind == orvadb::MemberKind::Ref) return true;
    return false;
}

template <class F> void forEachContained(ODBObject* object, F&& f) {
    std::vector<std::pair<ODBObject*, std::pair<uint32_t, uint32_t>>> stack{{object, {0, 0}}};
    // Pre-order without recursion: deep containers do not exhaust the stack.
    while (!stack.empty()) {
        auto& [o, pos] = stack.back();
        if (pos.first >= o->getListCount()) {
            stack.pop_back();
            continue;
        }
        if (pos.second >= o->getChildCount(pos.first)) {
            ++pos.first;
            pos.second = 0;
            continue;
        }
        ODBObject* child = o->getChild(pos.first, pos.second++);
        if (!child || isLink(child)) continue;
        f(child);
        stack.push_back({child, {0, 0}});
    }
}

void collectReferencesOf(ODBObject* o, std::vector<ODBReferencePtr>& refs) {
    for (ODBReferencePtr& r : orvadb::ownReferences(o)) refs.push_back(std::move(r));
}

}  // namespace

bool containsText(std::u16string_view text, std::u16string_view part) {
    return part.empty() || text.find(part) != std::u16string_view::npos;
}

MString leadingPartUpToGt(const MString& text) {
    const size_t gt = text.find(u'>');
    return gt == MString::npos ? MString() : text.substr(0, gt + 1);
}

void collectContainedObjects(ODBObject* object, std::vector<ODBObjectPtr>& list) {
    if (!object) return;
    forEachContained(object, [&](ODBObject* c) { list.emplace_back(c); });
}

void applyToContainedObjects(ODBObject* object, std::vector<ODBReferencePtr>& refs) {
    if (!object) return;
    collectReferencesOf(object, refs);
    forEachContained(object, [&](ODBObject* c) { collectReferencesOf(c, refs); });
}

ODBObject* findObjectByPathText(ODBObject* object, const MString& text) {
    if (!object) return nullptr;
    if (containsText(object->getPath(), text)) return object;
    return findDescendantByPathText(object, text);
}

ODBObject* findDescendantByPathText(ODBObject* base, const MString& text, orvadb::PathTexts* shared) {
    if (!base) return nullptr;
    orvadb::PathTexts own;
    orvadb::PathTexts& paths = shared ? *shared : own;
    auto childWithText = [&](ODBObject* o) -> ODBObject* {
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i)
                if (ODBObject* c = o->getChild(l, i); c && containsText(paths.of(c), text)) return c;
        return nullptr;
    };
    if (ODBObject* hit = childWithText(base)) return hit;
    // Each child's level is searched before the levels below it, without recursion: deep trees
    // do not exhaust the stack.
    struct Frame {
        ODBObject* object;
        uint32_t list = 0, child = 0;
    };
    std::vector<Frame> stack{{base}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        ODBObject* next = nullptr;
        while (!next && f.list < f.object->getListCount()) {
            if (f.child < f.object->getChildCount(f.list)) next = f.object->getChild(f.list, f.child++);
            else ++f.list, f.child = 0;
        }
        if (!next) {
            stack.pop_back();
            continue;
        }
        if (ODBObject* hit = childWithText(next)) return hit;
        stack.push_back({next});
    }
    return nullptr;
}

size_t relinkCopiedReferences(const std::vector<ODBObject*>& roots, const std::vector<ODBObjectPtr>& candidates) {
    std::vector<ODBReferencePtr> refs;
    for (ODBObject* root : roots) applyToContainedObjects(root, refs);
    // The candidates' path texts, so that an exact match costs one look-up ("...>DOP_A" never
    // lands on "...>DOP_AB").
    orvadb::PathTexts texts;
    std::unordered_map<std::u16string_view, ODBObject*> byPath;
    std::vector<std::u16string_view> paths;
    paths.reserve(candidates.size());
    for (const ODBObjectPtr& c : candidates) {
        paths.push_back(texts.of(c.get()));
        byPath.emplace(paths.back(), c.get());
    }
    size_t relinked = 0;
    for (const ODBReferencePtr& r : refs) {
        const MString target = r->getTargetText();
        ODBObject* found = nullptr;
        // A text that is a path text of the copy names its object: no resolution is asked for
        // (a search that fails costs a walk of the whole scope).
        if (auto it = byPath.find(target); it != byPath.end()) {
            found = it->second;
        } else if (isRelinkedReference(r.get())) {
            const MString prefix = leadingPartUpToGt(target);
            for (size_t i = 0; i < candidates.size() && !found; ++i)
                if (containsText(paths[i], prefix)) found = findObjectByPathText(candidates[i].get(), target);
        }
        if (found && r->setTarget(found)) ++relinked;
    }
    return relinked;
}

bool isRelinkedReference(const ODBReference* r) { return r && r->getState() == ODBReference::Unresolved; }

// ---------------------------------------------------------------- the export database

namespace {

// The list of the root that the export database takes its element from.
const orvadb::MemberMeta* sourceListOf(const ODBObject* root) {
    return root ? root->getClassMeta()->member("DiagLayerContainers") : nullptr;
}

fs::path partialPathFor(const fs::path& target) {
    std::error_code ec;
    for (int n = 0;; ++n) {
        fs::path p = target;
        p += ".partial" + (n ? std::to_string(n) : std::string());
        if (!fs::exists(p, ec)) return p;
    }
}

}  // namespace

bool CKelEdiXDoc::writeExportDatabase(const CString& name, const CString& path) {
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    CString target = path;
    if (target.Find(u".qyx") < 0) target += u".qyx";
    if (!root) return false;
    const orvadb::MemberMeta* list = sourceListOf(root.object());
    ODBObject* element = list ? orvadb::findItem(root.object(), list, name.GetString()) : nullptr;
    if (!element) return false;
    // Built under a temporary name beside the target: a failure leaves no file, and an older
    // target stays as it was.
    const fs::path finalPath(target.ToUtf8()), partial = partialPathFor(finalPath);
    ODB* db = createKelmotDb(orvadb::fromUtf8(partial.string()).c_str());
    if (!db) return false;
    // Nobody undoes in a database that is written once and closed: a step of every copied
    // object and relinked reference would only cost memory and time.
    db->setUndoRecording(false);
    bool result = true;
    OmxKelmotDbPtr newRoot = db->getRoot();
    if (!newRoot) {
        result = false;
    } else {
        newRoot->setOdxVersion(root->getOdxVersion());
        ODBObjectPtr copy = copyObject(element, newRoot.object(), sourceListOf(newRoot.object()));
        if (!copy) {
            result = false;
        } else {
            std::vector<ODBObjectPtr> candidates;
            collectContainedObjects(copy.get(), candidates);
            relinkCopiedReferences({copy.get()}, candidates);
            checkDatabase(newRoot.get(), oemRulesSwitch(), odxRsRulesSwitch());
        }
    }
    newRoot = OmxKelmotDbPtr();
    db->commit(true);
    if (!db->close(true)) result = false;
    db->release();
    std::error_code ec;
    if (result) {
        fs::rename(partial, finalPath, ec);
        if (ec) result = false;
    }
    if (!result) fs::remove(partial, ec);
    return result;
}

const char16_t* CKelEdiXDoc::getDefaultExportName() {
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    const orvadb::MemberMeta* list = sourceListOf(root.object());
    if (!list || orvadb::getItemCount(root.object(), list) == 0) return nullptr;
    ODBObject* first = orvadb::getItem(root.object(), list, 0);
    const orvadb::MemberMeta* shortName = first ? first->getClassMeta()->shortName : nullptr;
    if (!shortName) return nullptr;
    m_defaultExportName = first->getShortName();
    return m_defaultExportName.c_str();
}

// ---------------------------------------------------------------- runtime database

void CKelEdiXDoc::OnGenerateRuntimeDatabase() {
    if (!checkBeforeExport()) return;
    ODB* db = databaseOfDocument(this);
    if (!db) return;
    Bramkit::PathString project(orvadb::toUtf8(db->getFilePath()));
    project.goUp();
    project.goUp();
    project.changeDir("JqvProject.xprj");
    if (::access(project.str().c_str(), F_OK) != 0) {
        if (AfxMessageBox(u"To generate an optimized runtime database the open database must be part of a "
                          u"JqvProject.\nDo you want to create a JqvProject now?",
                          MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        const CString newPath = askNewProjectDatabasePath();
        if (newPath.IsEmpty()) return;
        // After a failed save the wizard works on the unchanged database; the save said why.
        saveAsNewFile(newPath);
        // The save closed the database it was given and opened the new file.
        db = databaseOfDocument(this);
        if (!db) return;
    }
    CWaitCursor wait;
    const CString path(db->getFilePath());
    const unsigned result = runDatabaseWizard(AfxGetMainWnd(), path, 4);
    if (COutputView* out = outputOf(this)) {
        out->clearChannel(kOutputInfo, false);
        CString line;
        if (result == 0) line.Format(u"Database saved as optimized runtime database(s) %s", path.GetString());
        else line = u"Database was not saved as optimized runtime database(s). An error occured during the generation.";
        out->addLine(line, kOutputInfo);
    }
}

// ---------------------------------------------------------------- RTF report

void CKelEdiXDoc::OnRtfReport() {
    constexpr UINT kReportBitmap = 9023;
    // the bitmap resource type
    const LPCTSTR kBitmapType = MAKEINTRESOURCE(2);
    HBITMAP bitmap = nullptr;
    if (isScreenColorDepthAtLeast8())
        bitmap = ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(kReportBitmap), kBitmapType),
                              MAKEINTRESOURCE(kReportBitmap));
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    {
        CReportWizard wizard(u"Report Wizard", root.get(), nullptr, 0, bitmap, nullptr, bitmap);
        wizard.DoModal();
    }
    if (bitmap) DeleteObject(bitmap);
}
