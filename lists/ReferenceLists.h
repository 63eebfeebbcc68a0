// Lists whose rows are references, not elements: each row carries its ODBReference as user data
// and the list's map keeps every listed reference alive until the host clears the list.
#pragma once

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
// its name cell "SN   " + short name or "SNPA   " + short-name path (an ODXLINK that resolves to
// nothing: as a reference field shows it); sorted once at the end.
void fillReferenceRows(CReferenceListControl& list, ODBObjectPtr holder, const char* member = nullptr);
// One row per SELECTION-TABLE reference of a DYN-ID-DEF-MODE-INFO, with its four cells.
void fillReferenceKindRows(CReferenceListControl& list, ODBObjectPtr modeInfo);
// Short name, long name, description and "SnRef"/"OdxLink" of one reference; a link whose
// target cannot be reached shows as a reference field shows it; nothing for any other kind.
void appendReferenceCells(ODBReferencePtr reference, CStringArray& texts);
