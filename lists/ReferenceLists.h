// Lists whose rows are references, not elements: each row carries its ODBReference as user data
// and the list's map keeps every listed reference alive until the host clears the list.
#pragma once

#include <vector>

#include "lists/EditListControl.h"

template <>
inline UINT HashKey<ODBReference*>(ODBReference* key) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}

class CReferenceListControl : public CEditListControl {
public:
    CMap<ODBReferencePtr, ODBReference*, void*, void*> m_references;
    // The host's duty before a refill: every row removed, then the references released.
    void clearReferenceRows();
};

class CEcuVariantRefsControl : public CReferenceListControl {};
class COutParamIfRefsControl : public CReferenceListControl {};
class CInParamIfRefsControl : public CReferenceListControl {};
class CTableRefsControl : public CReferenceListControl {};

// One row per reference of holder's reference list `member` (null: its first reference list),
// its name cell "SN   " + short name or "SNPA   " + short-name path (empty for an ODXLINK);
// sorted once at the end.
void fillReferenceRows(CReferenceListControl& list, ODBObjectPtr holder, const char* member = nullptr);
// One row per SELECTION-TABLE reference of a DYN-ID-DEF-MODE-INFO, with its four cells.
void fillReferenceKindRows(CReferenceListControl& list, ODBObjectPtr modeInfo);
// Short name, long name, description and "SnRef"/"OdxLink" of one reference; nothing for a link
// whose target cannot be reached and for any other kind.
void appendReferenceCells(ODBReferencePtr reference, CStringArray& texts);

// Removes holder from the list of references (a RefList member) of its owner; false when it
// stands in none.
bool removeFromReferenceList(ODBReference* holder);

// The rows of a check-box list that stand for references resolving to nothing: each ticked and
// shown as a reference field shows it, its item data marking it. Unticked, the reference goes.
class UnresolvedCheckRows {
public:
    // Appends the row for holder when it is unresolved.
    void add(CListCtrl& list, ODBReferencePtr holder);
    // The reference of that row; null for the row of a candidate.
    ODBReference* of(const CListCtrl& list, int item) const;
    // Whether a row of such a reference is ticked.
    bool anyTicked(const CListCtrl& list) const;
    // Removes the references of the unticked rows from their lists of references.
    void removeUnticked(const CListCtrl& list) const;
    // Forgets the rows, before the list is emptied.
    void clear() { m_references.clear(); }

private:
    std::vector<ODBReferencePtr> m_references;   // kept alive while the rows show them
};
