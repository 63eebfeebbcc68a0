/*
 * Searches an object tree for a text and hands every hit to a sink as one finished line. runFind
 * prepares the output channel, then searchElementText starts a TextSearch that walks the tree from
 * the given element. At each element the walk tests the references listed in the class table, then
 * the element's remaining references, then its scalar attributes, and last goes down into the
 * children. All comparisons go through one SearchTextMatcher per run, and the sink is called
 * directly from the walk, so the lines come out in walk order.
 */
#include "expertview/ElementSearch.h"

#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/path_texts.h"

#include <algorithm>
#include <string>
#include <vector>

SearchTextMatcher::SearchTextMatcher(const CString& text, bool matchCase, bool matchWholeWord)
    : m_text(text), m_matchCase(matchCase), m_matchWholeWord(matchWholeWord) {
    // Folded once, so matches() has to fold just the value. Both sides must go through the same
    // MakeUpper, or equal texts could compare as different.
    if (!m_matchCase) m_text.MakeUpper();
}

bool SearchTextMatcher::matches(std::u16string_view value) const {
    const std::u16string_view wanted(m_text.GetString(), m_text.GetLength());
    // The length tests come first because they reject a value before an upper-cased copy is made:
    // as a whole word, "Engine" (6) fails against "EngineSpeed" (11) right here. They compare the
    // stored, perhaps folded, text with the raw value, so they count on MakeUpper keeping the
    // length.
    if (m_matchWholeWord && value.size() != wanted.size()) return false;
    if (wanted.size() > value.size()) return false;
    // An empty search text is found in every value unless the whole word is wanted; runFind
    // returns early on an empty text.
    if (m_matchCase) return m_matchWholeWord ? value == wanted : value.find(wanted) != std::u16string_view::npos;
    CString upper(value);
    upper.MakeUpper();
    const std::u16string_view v(upper.GetString(), upper.GetLength());
    return m_matchWholeWord ? v == wanted : v.find(wanted) != std::u16string_view::npos;
}

namespace {

// The short-name references Find looks at, per element class, in the order they are searched.
// CHECKSUM-RESULT (179) holds none in this object model: its table row finds nothing.
struct SnRefRow {
    // One row is one way to get references from one class. refs is a plain function pointer, so
    // the lambdas in the table cannot capture anything. The list it returns may hold null
    // references; shortNameRefMatches drops them.
    DbObjectClass cls;
    std::vector<ODBReferencePtr> (*refs)(ODBObject* element);
    const char16_t* kind;
};

// An unchecked cast: it holds because walk() calls row.refs only after comparing row.cls with the
// element's class id. A row whose lambda casts to another class than its cls would read the wrong
// object.
template <class T>
T* as(ODBObject* o) { return static_cast<T*>(o); }

// Wraps a reference even when it is null, so that rows for single and for repeated references have
// the same signature.
std::vector<ODBReferencePtr> one(ODBReferencePtr r) { return {std::move(r)}; }

// A class may have several rows, and walk() runs each of them in this order: a SessionDesc reports
// its DiagComm reference before its Session reference. A reference covered by a row is left out of
// the general pass over ownReferences, so the row's kind text is the one the user sees.
const SnRefRow kSnRefRows[] = {
    {eOmxClass_MatchingParameter, [](ODBObject* o) { return one(as<OmxMatchingParameter>(o)->getDiagCommRef()); }, u"DiagComm"},
    {eOmxClass_MatchingParameter, [](ODBObject* o) { return one(as<OmxMatchingParameter>(o)->getOutParamIfRef()); },
     u"OutputParam or ResponseParameter"},
    {eOmxClass_DiagService,
     [](ODBObject* o) {
         // A service can refer to several protocols, so this row returns them all, and each one
         // that matches gives a line of its own.
         std::vector<ODBReferencePtr> refs;
         auto* service = as<OmxDiagService>(o);
         for (uint32_t i = 0; i < service->getProtocolRefsCount(); ++i) refs.push_back(service->getProtocolRefs(i));
         return refs;
     },
     u"Protocol"},
    {eOmxClass_Param, [](ODBObject* o) { return one(as<OmxParam>(o)->getTableKeyRef()); }, u"Param"},
    {eOmxClass_EnvDataDesc, [](ODBObject* o) { return one(as<OmxEnvDataDesc>(o)->getParamRef()); }, u"Param"},
    {eOmxClass_NotInheritedDiagComm, [](ODBObject* o) { return one(as<OmxNotInheritedDiagComm>(o)->getDiagCommRef()); }, u"NotInheritedDiagComm"},
    {eOmxClass_NotInheritedVariable, [](ODBObject* o) { return one(as<OmxNotInheritedVariable>(o)->getDiagVariableRef()); },
     u"NotInheritedVariable"},
    {eOmxClass_SessionDesc, [](ODBObject* o) { return one(as<OmxSessionDesc>(o)->getDiagCommRef()); }, u"DiagComm"},
    {eOmxClass_SessionDesc, [](ODBObject* o) { return one(as<OmxSessionDesc>(o)->getSessionRef()); }, u"Session"},
    {eOmxClass_IdentDesc, [](ODBObject* o) { return one(as<OmxIdentDesc>(o)->getDiagCommRef()); }, u"DiagComm"},
    {eOmxClass_IdentDesc, [](ODBObject* o) { return one(as<OmxIdentDesc>(o)->getOutParamIfRef()); },
     u"OutputParam or ResponseParameter"},
    {eOmxClass_IdentDesc, [](ODBObject* o) { return one(as<OmxIdentDesc>(o)->getIdentIfRef()); }, u"Expected- or OwnIdent"},
    {eOmxClass_CommRelation, [](ODBObject* o) { return one(as<OmxCommRelation>(o)->getDiagCommRef()); }, u"DiagComm"},
    {eOmxClass_CommRelation, [](ODBObject* o) { return one(as<OmxCommRelation>(o)->getOutParamIfRef()); },
     u"OutputParam or ResponseParameter"},
    {eOmxClass_CommRelation, [](ODBObject* o) { return one(as<OmxCommRelation>(o)->getInParamIfRef()); },
     u"InputParam or RequestParameter"},
    {eOmxClass_MatchingComponent, [](ODBObject* o) { return one(as<OmxMatchingComponent>(o)->getOutParamIfRef()); },
     u"OutputParam or ResponseParameter"},
    {eOmxClass_ChecksumResult, [](ODBObject*) { return std::vector<ODBReferencePtr>{}; }, u"Table"},
    {eOmxClass_DynIdDefModeInfo, [](ODBObject* o) { return one(as<OmxDynIdDefModeInfo>(o)->getClearDynDefMessageRef()); },
     u"ClearDynDefMessage DiagComm"},
    {eOmxClass_DynIdDefModeInfo, [](ODBObject* o) { return one(as<OmxDynIdDefModeInfo>(o)->getReadDynDefMessageRef()); },
     u"ReadDynDefMessage DiagComm"},
    {eOmxClass_DynIdDefModeInfo, [](ODBObject* o) { return one(as<OmxDynIdDefModeInfo>(o)->getDynDefMessageRef()); },
     u"DynDefMessage DiagComm"},
    {eOmxClass_NotInheritedTable, [](ODBObject* o) { return one(as<OmxNotInheritedTable>(o)->getTableRef()); }, u"NotInheritedTable"},
};

CString pathOf(const ODBObject* o) { return CString(o->getPath()); }

// What a reference of no row above names: its element without the "-SNREF" ("DOP" for a
// DOP-SNREF, "DIAG-COMM" for a DIAG-COMM-SNPATHREF).
CString referenceKind(const ODBReference& ref) {
    // Without member data there is no element name to derive a kind from, so the line falls back
    // to "Element".
    const orvadb::MemberMeta* m = ref.getMember();
    if (!m) return CString(u"Element");
    const bool path = ref.getKind() == ODBReference::SnPathRef;
    std::string element = path ? m->snpathrefName : m->snrefName;
    const std::string suffix = path ? "-SNPATHREF" : "-SNREF";
    // Cuts the suffix only from a longer name: "DOP-SNREF" has 9 characters, the suffix 6, so 3
    // remain. A name that is nothing but the suffix stays whole, and a name with another ending is
    // shown unchanged.
    if (element.size() > suffix.size() && element.compare(element.size() - suffix.size(), suffix.size(), suffix) == 0)
        element.resize(element.size() - suffix.size());
    return element.empty() ? CString(u"Element") : CString::FromUtf8(element);
}

// A missing reference or an empty name is no hit, even for an empty search text. The view points
// into the local name, which outlives the comparison.
bool shortNameRefMatches(ODBReference* snref, const SearchTextMatcher& matcher) {
    if (!snref) return false;
    const MString name = snref->getSnRef();
    return !name.empty() && matcher.matches(std::u16string_view(name));
}

}  // namespace

// Callers pass a count of at least 1; the count is of matching attributes, not of places within
// one value.
CString searchResultLine(unsigned count, const CString& attribute, const CString& path) {
    CString line;
    if (count == 1) line.Format(u"Found in \"%s\" of %s", attribute.GetString(), path.GetString());
    else line.Format(u"%u occurrences (e.g. )in \"%s\" of %s", count, attribute.GetString(), path.GetString());
    return line;
}

CString searchShortNameRefLine(LPCTSTR kindText, const CString& ownerPath) {
    CString line;
    line.Format(u"Found in ShortNameRef referencing a %s: %s", kindText, ownerPath.GetString());
    return line;
}

// The path is made only after a match, so references that do not match cost no path lookup. It
// asks the owner for its own path, unlike the tree walk, which numbers the lists once.
void searchShortNameRefs(const SearchLineSink& out, ODBObject* owner, ODBReference* snref,
                         const SearchTextMatcher& matcher, LPCTSTR kindText) {
    if (!owner || !shortNameRefMatches(snref, matcher)) return;
    out(searchShortNameRefLine(kindText, pathOf(owner)));
}

// Builds a matcher for this one reference, folding the text on each call. To test many references,
// build the matcher once and use the overload above.
void searchShortNameRefs(const SearchLineSink& out, ODBObjectPtr owner, ODBReferencePtr snref, const CString& text,
                         bool matchCase, bool matchWholeWord, CString kindText) {
    searchShortNameRefs(out, owner.get(), snref.get(), SearchTextMatcher(text, matchCase, matchWholeWord),
                        kindText.GetString());
}

namespace {

// How many scalar attributes of o hold the text, and the index of the last of them.
unsigned countMatchingAttributes(ODBObject* o, const SearchTextMatcher& matcher, unsigned& lastIndex) {
    // lastIndex is written only on a match, so a caller may read it only when the count is not 0.
    // Matches at members 2 and 5 give a count of 2 and a lastIndex of 5.
    unsigned count = 0;
    if (const orvadb::ClassMeta* meta = o->getClassMeta()) {
        for (size_t i = 0; i < meta->members.size(); ++i) {
            const orvadb::MemberMeta* m = meta->members[i];
            // Members without a value are skipped before their text is asked for, so an unset
            // attribute is no hit.
            if (!m->isScalar() || !orvadb::hasValue(o, m)) continue;
            if (!matcher.matches(std::u16string_view(orvadb::getText(o, m)))) continue;
            lastIndex = static_cast<unsigned>(i);
            ++count;
        }
    }
    return count;
}

// lastIndex must be a position in the class meta's member list, as countMatchingAttributes counts
// it, since the attribute name is looked up by class id and that index.
void attributeLine(const SearchLineSink& out, ODBObject* o, unsigned count, unsigned lastIndex, const CString& path) {
    out(searchResultLine(count, CString(getClassAttributeName(o->getClassId(), lastIndex)), path));
}

// The walk below one element. A path text is made only for an element that is reported, and from
// numbers given to each list once: asking each element for its own path looks at all its siblings,
// which made Find over a large layer quadratic.
struct TextSearch {
    // Both are references, so sink and matcher must outlive the search; searchElementText keeps it
    // on the stack for one run. The sink must not add or remove elements meanwhile, as the numbers
    // held in paths would no longer fit the tree.
    const SearchLineSink& out;
    const SearchTextMatcher& matcher;
    orvadb::PathTexts paths;

    // Hides the free pathOf inside this struct, so the walk takes its paths from the shared
    // numbering.
    CString pathOf(const ODBObject* o) { return CString(paths.of(o)); }

    void walk(ODBObject* o) {
        const DbObjectClass cls = o->getClassId();
        // Addresses of the references the rows have looked at, whether they matched or not, so
        // that the second pass can skip them.
        std::vector<const ODBReference*> searched;
        for (const SnRefRow& row : kSnRefRows) {
            if (row.cls != cls) continue;
            for (const ODBReferencePtr& ref : row.refs(o)) {
                searched.push_back(ref.get());
                if (shortNameRefMatches(ref.get(), matcher)) out(searchShortNameRefLine(row.kind, pathOf(o)));
            }
        }
        // Every other short-name or short-name-path reference is found by its text too (a
        // DOP-SNREF, a PROTOCOL-SNREF): what the check names, Find finds.
        for (const ODBReferencePtr& ref : orvadb::ownReferences(o)) {
            if (std::find(searched.begin(), searched.end(), ref.get()) != searched.end()) continue;
            // Picks the text by the kind of reference. Any other kind yields an empty string and
            // is dropped by the next test.
            const MString text = ref->getKind() == ODBReference::SnRef       ? ref->getSnRef()
                                 : ref->getKind() == ODBReference::SnPathRef ? ref->getSnPathRef()
                                                                             : MString();
            if (text.empty() || !matcher.matches(std::u16string_view(text))) continue;
            out(searchShortNameRefLine(referenceKind(*ref.get()).GetString(), pathOf(o)));
        }
        // One line stands for all matching attributes of the element; lastIndex is read only when
        // the count is not 0.
        unsigned lastIndex = 0;
        if (const unsigned count = countMatchingAttributes(o, matcher, lastIndex))
            attributeLine(out, o, count, lastIndex, pathOf(o));
        // Goes through each child list in index order, so a parent's lines come before those of
        // its children. The temporary pointer holds the child until its whole subtree has been
        // walked. The recursion is as deep as the tree.
        for (uint32_t list = 0; list < o->getListCount(); ++list)
            for (uint32_t j = 0; j < o->getChildCount(list); ++j) walk(ODBObjectPtr(o->getChild(list, j)).get());
    }
};

}  // namespace

// The attribute test of the walk for a single element, without its references or children. The
// caller supplies the path, so it can pass one it has already made.
bool matchObjectAttributes(const SearchLineSink& out, ODBObject* o, const SearchTextMatcher& matcher,
                           const CString& path) {
    if (!o) return false;
    unsigned lastIndex = 0;
    const unsigned count = countMatchingAttributes(o, matcher, lastIndex);
    if (count == 0) return false;
    attributeLine(out, o, count, lastIndex, path);
    return true;
}

// Each run gets a fresh TextSearch, so path numbers from an earlier state of the tree are not
// reused.
void searchElementText(const SearchLineSink& out, ODBObjectPtr element, const SearchTextMatcher& matcher) {
    if (!element) return;
    TextSearch search{out, matcher, {}};
    search.walk(element.get());
}

void searchElementText(const SearchLineSink& out, ODBObjectPtr element, const CString& text, bool matchCase,
                       bool matchWholeWord) {
    searchElementText(out, std::move(element), SearchTextMatcher(text, matchCase, matchWholeWord));
}

// The sink keeps the bare view pointer, so the view must live as long as the sink. With a null
// view the lines are dropped. Each line is allocated here and its only pointer goes to queueLine;
// nothing here deletes it.
SearchLineSink findChannelSink(COutputView* view) {
    return [view](const CString& line) {
        if (view) view->queueLine(new COutputLine(line.GetString(), kOutputFind));
    };
}

// A current container wins over a current layer when both are set. A null result is allowed:
// runFind then tells the user that nothing was searched.
ODBObjectPtr findScopeElement(DbManager* manager, bool wholeDatabase) {
    if (!manager) return {};
    if (wholeDatabase) return manager->getDatabaseRoot();
    if (OmxOdxCategoryPtr container = manager->getCurrentOdxCategory()) return container;
    return manager->getCurrentDiagLayer();
}

void runFind(COutputView* view, const CString& documentPath, ODBObjectPtr element, const CString& text,
             bool matchCase, bool matchWholeWord) {
    if (text.IsEmpty()) return;
    const SearchLineSink out = findChannelSink(view);
    if (view) {
        // Shown and cleared before the first line goes out, so that the channel holds the lines of
        // this run.
        view->SetCurrentTab(kOutputFind);
        view->clearChannel(kOutputFind, false);
    }
    out(documentPath);
    CString searching;
    // Shows the text as typed: the matcher folds its own copy.
    searching.Format(u"Searching for \"%s\"", text.GetString());
    out(searching);
    // Without the whole database the scope is the current container or layer: say so when there is none.
    if (!element)
        out(CString(u"Nothing was searched: select an ODX category or a diagnostic layer, or tick \"Search whole "
                    u"database\"."));
    // With a null element this returns at once, so the hint above is followed directly by
    // "Finished.". The element is moved away and must not be used afterwards.
    searchElementText(out, std::move(element), text, matchCase, matchWholeWord);
    out(CString(u"Finished."));
}
