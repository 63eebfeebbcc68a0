// The copy of one element into an export database and the relinking of its references.
#pragma once

#include <vector>

#include "platform/orvadb/types.h"

namespace orvadb { class PathTexts; }

// Every contained descendant of object (links neither collected nor entered), pre-order.
void collectContainedObjects(ODBObject* object, std::vector<ODBObjectPtr>& list);
// The references of object and of every contained descendant, in the same order.
void applyToContainedObjects(ODBObject* object, std::vector<ODBReferencePtr>& refs);
// The first object whose path text contains text: the object, then its direct children, then the
// same search below each child. Null when none.
ODBObject* findObjectByPathText(ODBObject* object, const MString& text);
// The same below base, base itself never a hit: a level's children before their descendants.
// Searches of one unchanged tree may share the path texts they number.
ODBObject* findDescendantByPathText(ODBObject* base, const MString& text, orvadb::PathTexts* paths = nullptr);
// The text up to and including its first ">", or the empty text when it has none.
MString leadingPartUpToGt(const MString& text);
// Whether text contains part (an empty part is contained in every text).
bool containsText(std::u16string_view text, std::u16string_view part);
// The references that the copy must point anew: those it could not resolve by itself (state 64).
bool isRelinkedReference(const ODBReference* reference);
// Points each such reference below the roots at the candidate its target text names: the exact
// path text first, else the first candidate (that holds the text's first level) whose subtree
// holds an object with the text in its path. Returns the number relinked.
size_t relinkCopiedReferences(const std::vector<ODBObject*>& roots, const std::vector<ODBObjectPtr>& candidates);
