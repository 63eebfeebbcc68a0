// Find over the object model: every element whose attribute values or short-name references
// hold a text, reported as lines ("Find" channel of the output area, or whatever the sink does).
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

#include <functional>
#include <string_view>

class COutputView;
class DbManager;

// Receives each result line in order.
using SearchLineSink = std::function<void(const CString& line)>;

// The comparison of Find: without matchCase both texts are compared upper-cased (the search text
// once, here); matchWholeWord means the whole value equals the search text, otherwise the value
// contains it.
class SearchTextMatcher {
public:
    SearchTextMatcher(const CString& text, bool matchCase, bool matchWholeWord);
    bool matches(std::u16string_view value) const;
    bool matches(const CString& value) const { return matches(std::u16string_view(value.GetString(), value.GetLength())); }

private:
    CString m_text;
    bool m_matchCase;
    bool m_matchWholeWord;
};

// The element, then its children list by list, depth first: the element's short-name reference
// lines, then one line for its matching attributes. A null element reports nothing.
void searchElementText(const SearchLineSink& out, ODBObjectPtr element, const CString& text, bool matchCase,
                       bool matchWholeWord);
void searchElementText(const SearchLineSink& out, ODBObjectPtr element, const SearchTextMatcher& matcher);

// One line when the referenced short name matches; nothing for a missing reference or an empty name.
void searchShortNameRefs(const SearchLineSink& out, ODBObjectPtr owner, ODBReferencePtr snref, const CString& text,
                         bool matchCase, bool matchWholeWord, CString kindText);
void searchShortNameRefs(const SearchLineSink& out, ODBObject* owner, ODBReference* snref,
                         const SearchTextMatcher& matcher, LPCTSTR kindText);

// One line for the element's matching attributes (their count, the name of the last one and
// the path text given); false when none matched.
bool matchObjectAttributes(const SearchLineSink& out, ODBObject* element, const SearchTextMatcher& matcher,
                           const CString& path);

// The line of an element with `count` matching attributes, the last of them `attribute`.
CString searchResultLine(unsigned count, const CString& attribute, const CString& path);
CString searchShortNameRefLine(LPCTSTR kindText, const CString& ownerPath);

// The lines go into the Find channel through the output area's line queue.
SearchLineSink findChannelSink(COutputView* view);

// What Find searches: the database root for the whole database, else the Category Navigator's
// current container, else the current diagnostic layer (null when none).
ODBObjectPtr findScopeElement(DbManager* manager, bool wholeDatabase);

// The Find command after its dialog: the Find channel shown and cleared, the document's path and
// "Searching for" lines, the results, "Finished.". An empty text does nothing.
void runFind(COutputView* view, const CString& documentPath, ODBObjectPtr element, const CString& text,
             bool matchCase, bool matchWholeWord);
