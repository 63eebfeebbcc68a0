// The paste of the clipboard into one database: the primary entries first, then the references
// of what was pasted that do not resolve there, pointed at pasted or existing objects.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "clipboard/ObjectClipboard.h"
#include "document/DocumentIoDatabases.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/path_texts.h"

namespace {

// One entry as the passes read it: the paste does not change the clipboard.
struct PasteEntry {
    ODBObjectPtr object;
    MString path;
    uint32_t sourceParentId = 0;
    bool primary = false;
};

std::vector<PasteEntry> readEntries(const ObjectClipboard& clipboard) {
    std::vector<PasteEntry> entries;
    orvadb::PathTexts paths;
    for (int i = 0; i < clipboard.getCount(); ++i) {
        OmxClipboardEntryPtr entry = clipboard.getEntry(i);
        ODBObject* object = clipboard.getItem(i);
        if (!entry || !object) continue;
        entries.push_back({ODBObjectPtr(object), MString(paths.of(object)), entry->getSourceParentId(), entry->getIsPrimary()});
    }
    return entries;
}

// A result that lies in another database (the clipboard's own, as a merged dictionary answers)
// stands for nothing in the target.
ODBObjectPtr inTarget(DbManager& m, ODBObjectPtr result) {
    return result && result->getDatabase() == m.getDatabase() ? result : ODBObjectPtr();
}

// The pasted containers, layers and specs become the current location of their kind, quietly.
void setLocationQuietly(DbManager& m, ODBObject* o) {
    switch (o->getClassId()) {
    case eOmxClass_ComparamSpec: m.setCurrentComparamSpec(OmxComparamSpecPtr(o)); break;
    case eOmxClass_DiagLayerContainer: m.setCurrentDiagLayerContainer(OmxDiagLayerContainerPtr(o)); break;
    case eOmxClass_VehicleInfoSpec: m.setCurrentVehicleInfoSpec(OmxVehicleInfoSpecPtr(o)); break;
    case eOmxClass_Protocol: case eOmxClass_EcuSharedData: case eOmxClass_BaseVariant: case eOmxClass_FunctionalGroup: case eOmxClass_EcuVariant: m.setCurrentDiagLayer(OmxDiagLayerPtr(o)); break;
    case eOmxClass_Flash: m.setCurrentFlash(OmxFlashPtr(o)); break;
    case eOmxClass_MultipleEcuJobSpec: m.setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr(o)); break;
    case eOmxClass_Catalog: m.setCurrentCatalog(OmxCatalogPtr(o)); break;
    case eOmxClass_ComparamSubset: m.setCurrentComparamSubset(OmxComparamSubsetPtr(o)); break;
    case eOmxClass_EcuConfig: m.setCurrentEcuConfig(OmxEcuConfigPtr(o)); break;
    case eOmxClass_FunctionDictionary: m.setCurrentFunctionDictionary(OmxFunctionDictionaryPtr(o)); break;
    default: break;
    }
}

// The references of the objects and of everything they contain, in order.
std::vector<ODBReferencePtr> referencesBelow(const std::vector<ODBObjectPtr>& objects) {
    std::vector<ODBReferencePtr> refs;
    std::vector<ODBObject*> stack;
    for (const ODBObjectPtr& root : objects) {
        stack.assign(1, root.get());
        while (!stack.empty()) {
            ODBObject* o = stack.back();
            stack.pop_back();
            for (ODBReferencePtr& r : orvadb::ownReferences(o)) refs.push_back(std::move(r));
            // Children pushed last first, so that they are taken in order.
            for (uint32_t l = o->getListCount(); l-- > 0;)
                for (uint32_t i = o->getChildCount(l); i-- > 0;)
                    if (ODBObject* c = o->getChild(l, i); c && isCopyable(c)) stack.push_back(c);
        }
    }
    return refs;
}

// T cut to its last level: while a ">" stands before its last character, T loses everything up
// to and including its first ">".
MString lastSegment(MString text) {
    for (;;) {
        const size_t gt = text.find(u'>');
        if (gt == MString::npos || gt + 1 >= text.size()) return text;
        text.erase(0, gt + 1);
    }
}

// The non-primary entries whose path text occurs in a text, in entry order. A path text made of
// "<...>" levels can only occur from a "<" to a ">" of the text, so those spans are looked up
// instead of searching the text for every entry; other path texts are searched for one by one.
class PathOccurrences {
public:
    explicit PathOccurrences(const std::vector<PasteEntry>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].primary) continue;
            const MString& p = entries[i].path;
            if (p.size() >= 2 && p.front() == u'<' && p.back() == u'>') m_bySpan[p].push_back(i);
            else m_others.push_back(i);
        }
    }
    std::vector<size_t> in(const std::vector<PasteEntry>& entries, const MString& text) const {
        std::vector<size_t> hits;
        for (size_t i : m_others)
            if (text.find(entries[i].path) != MString::npos) hits.push_back(i);
        std::vector<size_t> opens, closes;
        for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == u'<') opens.push_back(k);
            else if (text[k] == u'>') closes.push_back(k);
        }
        if (opens.size() * closes.size() > 4 * (m_bySpan.size() + 16)) {
            // A text of very many levels: searching it once per entry costs less.
            for (const auto& [path, indices] : m_bySpan)
                if (text.find(path) != MString::npos) hits.insert(hits.end(), indices.begin(), indices.end());
        } else {
            const std::u16string_view view(text);
            for (size_t open : opens)
                for (auto close = std::lower_bound(closes.begin(), closes.end(), open); close != closes.end(); ++close)
                    if (auto it = m_bySpan.find(view.substr(open, *close - open + 1)); it != m_bySpan.end())
                        hits.insert(hits.end(), it->second.begin(), it->second.end());
        }
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        return hits;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<MString, std::vector<size_t>, Hash, std::equal_to<>> m_bySpan;
    std::vector<size_t> m_others;
};

// A link that still reaches only another document, to the element its copy named there, names
// that document (DOCREF and DOCTYPE), so that the link resolves as it is written.
void nameItsDocument(const ODBReferencePtr& r, const MString& named) {
    if (!orvadb::reachesOnlyAnotherDocument(r.get())) return;
    const ODBObjectPtr target(r->getTarget(), false);
    if (target && (named == r->getTargetText() || containsText(target->getPath(), named))) r->setTarget(target.get());
}

ODBObject* searchScope(const std::vector<ODBObjectPtr>& scope, const MString& part, const MString& text) {
    orvadb::PathTexts paths;
    for (const ODBObjectPtr& k : scope)
        if (containsText(paths.of(k.get()), part))
            if (ODBObject* hit = findDescendantByPathText(k.get(), text, &paths)) return hit;
    return nullptr;
}

// Whether the target's document of that name holds an element of every ODX ID the clipboard's
// document holds: then it is the same document (a second import of it, or its original), else
// another that only bears the name (a template's ISO_15765_2 beside somersault's).
bool holdsEveryIdOf(ODB* db, ODBObject* document, const MString& name) {
    for (std::vector<ODBObject*> stack{document}; !stack.empty();) {
        ODBObject* o = stack.back();
        stack.pop_back();
        if (const orvadb::MemberMeta* id = o->getClassMeta()->odxId) {
            const MString text = orvadb::getText(o, id);
            if (!text.empty() && !orvadb::findByOdxId(db, text, name)) return false;
        }
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i)
                if (ODBObject* c = o->getChild(l, i)) stack.push_back(c);
    }
    return true;
}

// The target's own document of the clipboard document's kind and name; null when none.
ODBObject* documentNamed(ODBObject* root, const ODBObject* document, const MString& name) {
    for (const orvadb::MemberMeta* m : root->getClassMeta()->objectMembers)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && document->isA(m->itemClass->id))
            if (ODBObject* found = orvadb::findItem(root, m, name)) return found;
    return nullptr;
}

// The clipboard's documents whose names the target's documents bear while they are other
// documents. A pasted link into such a name, on whichever road the paste came, means the
// clipboard's document: that one comes along under a free name (as a copy pasted beside its
// original does) and every pasted link into the name follows it; the target's own links keep
// naming its own. Where the target's holds what the clipboard's does, the links keep it.
class DocumentsOfTakenNames {
public:
    DocumentsOfTakenNames(DbManager& m, const std::vector<PasteEntry>& entries) {
        ODBObject* root = m.getDatabaseRoot().get();
        if (!root) return;
        for (const PasteEntry& e : entries) {
            if (!e.object->isA(eOmxClass_OdxCategory)) continue;
            const MString name = e.object->getShortName();
            if (name.empty() || m_other.count(name)) continue;
            if (documentNamed(root, e.object.get(), name) && !holdsEveryIdOf(m.getDatabase(), e.object.get(), name))
                m_other.emplace(name, &e);
        }
    }
    // The links below all that name such a document point at the clipboard's, brought when it
    // is not pasted yet.
    void follow(DbManager& m, std::vector<ODBObjectPtr>& all) {
        if (m_other.empty()) return;
        for (const ODBReferencePtr& r : referencesBelow(all)) {
            if (r->getKind() != ODBReference::OdxLink) continue;
            const MString docRef = r->getDocRef();
            auto other = m_other.find(docRef);
            if (other == m_other.end()) continue;
            const MString name = broughtName(m, *other->second, all);
            if (!name.empty() && name != docRef) r->setOdxLink(r->getIdRef(), name, r->getDocType(), r->getRevision());
        }
    }

private:
    MString broughtName(DbManager& m, const PasteEntry& e, std::vector<ODBObjectPtr>& all) {
        const uint32_t id = e.object->getId();
        auto stored = m.pastedCopies.find(id);
        if (stored == m.pastedCopies.end())
            stored = m.pastedCopies.emplace(id, inTarget(m, pasteDocumentCopy(m, e.object.get(), all))).first;
        return stored->second ? stored->second->getShortName() : MString();
    }

    std::unordered_map<MString, const PasteEntry*> m_other;   // the name to the clipboard's document
};

}  // namespace

void collectPasteSearchScope(ODBObject* root, std::vector<ODBObjectPtr>& scope) {
    if (!root) return;
    auto each = [](ODBObject* o, const char* list, auto&& f) {
        const orvadb::MemberMeta* m = o->getClassMeta()->member(list);
        for (uint32_t i = 0, n = m ? orvadb::getItemCount(o, m) : 0; i < n; ++i) f(orvadb::getItem(o, m, i));
    };
    each(root, "DiagLayerContainers", [&](ODBObject* container) {
        scope.emplace_back(container);
        for (const char* layers : {"Protocols", "BaseVariants", "EcuVariants", "FunctionalGroups", "EcuSharedDatas"})
            each(container, layers, [&](ODBObject* layer) { scope.emplace_back(layer); });
    });
    each(root, "ComparamSubsets", [&](ODBObject* subset) {
        scope.emplace_back(subset);
        each(subset, "Comparams", [&](ODBObject* comparam) { scope.emplace_back(comparam); });
    });
}

void pasteRemainingItems(DbManager& m, const ObjectClipboard& clipboard, std::vector<ODBObjectPtr>& all,
                         const std::vector<ODBObjectPtr>& scope) {
    const std::vector<PasteEntry> entries = readEntries(clipboard);
    const bool pasteAll = m.pasteAllMode != 0;
    // Paste all matches by the exact last level: the entries of each path text, in order.
    std::unordered_map<MString, std::vector<size_t>> byPath;
    if (pasteAll)
        for (size_t i = 0; i < entries.size(); ++i) byPath[entries[i].path].push_back(i);
    const PathOccurrences occurrences(entries);
    const std::vector<ODBObjectPtr> objects = all;   // what this round repairs
    for (const ODBReferencePtr& r : referencesBelow(objects)) {
        // A link without DOCREF that reaches only another document is unresolved as ODX reads it.
        const bool foreign = r->getState() == ODBReference::Resolved && orvadb::reachesOnlyAnotherDocument(r.get());
        if (r->getState() != ODBReference::Unresolved && !foreign) continue;
        const MString text = r->getPasteTargetText();
        const ODBObjectPtr holder(r->getOwner());
        bool found = false;
        // Such a link keeps the element it reaches when nothing stands for it here.
        auto relink = [&](ODBObject* target) {
            if (target || !foreign) r->setTarget(target);
        };
        if (pasteAll) {
            auto it = byPath.find(lastSegment(text));
            if (it != byPath.end()) {
                for (size_t i : it->second) {
                    const PasteEntry& e = entries[i];
                    found = true;
                    const uint32_t id = e.object->getId();
                    if (auto stored = m.pastedCopies.find(id); stored != m.pastedCopies.end()) {
                        relink(stored->second.get());
                        continue;
                    }
                    ODBObjectPtr result = inTarget(m, pasteObject(m, e.object, holder, all, e.sourceParentId, false));
                    relink(result.get());
                    m.pastedCopies[id] = result;
                }
            }
        } else {
            for (size_t i : occurrences.in(entries, text)) {
                const PasteEntry& e = entries[i];
                if (ODBObjectPtr result = inTarget(m, pasteObject(m, e.object, holder, all, e.sourceParentId, true))) {
                    r->setTarget(result.get());
                    found = true;
                }
            }
        }
        if (!found) {
            ODBObject* hit = searchScope(scope, leadingPartUpToGt(holder ? holder->getPath() : MString()), text);
            if (!hit) hit = searchScope(scope, leadingPartUpToGt(text), text);
            if (hit) r->setTarget(hit);
        }
        if (foreign) nameItsDocument(r, text);
    }
}

namespace {

// One word for the elements a paste left out, after the paste, as the paste's other refusals.
void sayWhatWasNotPasted(const std::vector<MString>& refused) {
    if (refused.empty()) return;
    constexpr size_t kShown = 10;
    MString text;
    for (size_t i = 0; i < refused.size() && i < kShown; ++i) text += (i ? u"\n" : u"") + refused[i];
    if (refused.size() > kShown)
        text += u"\n... and " + orvadb::fromUtf8(std::to_string(refused.size() - kShown)) + u" more were not pasted.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void ObjectClipboard::paste(DbManager& m) {
    ODB* db = m.getDatabase();
    // An editing command: a database that cannot be changed receives nothing.
    if (!db || m.isReadOnly() || m.isEditBlocked()) return;
    std::vector<MString> refused;
    pasteInto(m, refused);
    sayWhatWasNotPasted(refused);
}

void ObjectClipboard::pasteInto(DbManager& m, std::vector<MString>& refused) {
    ODB* db = m.getDatabase();
    CWaitCursor wait;
    std::vector<ODBObjectPtr> firstPass, all;
    // However the paste ends (an exception of the object model included), the notifications
    // resume, what was inserted is announced, the transaction ends and the paste's state goes.
    struct Finish {
        DbManager& m;
        ODB* db;
        std::vector<ODBObjectPtr>& firstPass;
        std::vector<ODBObjectPtr>& all;
        ~Finish() {
            m.suspendNotifications(true);
            try {
                for (size_t i = firstPass.size(); i < all.size(); ++i) m.objectInserted(all[i].get());
                for (const ODBObjectPtr& o : firstPass) m.objectInserted(o.get());
            } catch (...) {
                // A view that fails leaves the others unannounced, never the paste half done.
            }
            db->endTransaction();
            m.pastedCopies.clear();
            m.lastPastedObject = nullptr;
        }
    };
    db->beginTransaction();
    m.suspendNotifications(false);
    Finish finish{m, db, firstPass, all};

    std::vector<std::pair<uint32_t, ODBObjectPtr>> primaryResults;
    for (int i = 0; i < getCount(); ++i) {
        OmxClipboardEntryPtr entry = getEntry(i);
        if (!entry || !entry->getIsPrimary()) continue;
        ODBObjectPtr object(getItem(i));
        ODBObjectPtr result = inTarget(m, pasteObject(m, object, {}, firstPass, entry->getSourceParentId(), false));
        if (!result) {
            if (MString why = pasteRefusal(m, object.get()); !why.empty()) refused.push_back(std::move(why));
            continue;
        }
        m.lastPastedObject = result;
        setLocationQuietly(m, result.get());
        primaryResults.emplace_back(object->getId(), result);
    }
    all = firstPass;
    std::vector<ODBObjectPtr> scope;
    collectPasteSearchScope(m.getDatabaseRoot().object(), scope);
    m.pastedCopies.clear();
    if (m.lastPastedObject) {
        orvadb::PathTexts paths;   // the target does not change while it is searched
        for (const PasteEntry& e : readEntries(*this)) {
            const uint32_t id = e.object->getId();
            if (m.pastedCopies.count(id)) continue;
            if (ODBObject* d = findDescendantByPathText(m.lastPastedObject.get(), e.path, &paths)) m.pastedCopies[id] = d;
        }
    }
    // A reference that names a pasted object points at its copy, not at a second one.
    for (auto& [id, result] : primaryResults) m.pastedCopies.emplace(id, result);
    if (!all.empty()) {
        const std::vector<PasteEntry> entries = readEntries(*this);
        DocumentsOfTakenNames documents(m, entries);
        // Each round may paste what the round before pasted refers to; a round per entry (and
        // one more) reaches everything the clipboard holds, so more rounds would only grow it.
        // Before each, the links of what came follow the documents of taken names.
        const size_t rounds = static_cast<size_t>(getCount()) + 1;
        for (size_t round = 0;; ++round) {
            documents.follow(m, all);
            if (round == rounds) break;
            const size_t before = all.size();
            pasteRemainingItems(m, *this, all, scope);
            if (all.size() == before) break;
        }
    }
}
