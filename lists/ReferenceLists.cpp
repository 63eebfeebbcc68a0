/*
 * Fills lists whose rows stand for references and removes references from the lists that own them.
 * The fill functions find a reference list through the class metadata, add a row for each
 * reference and sort once at the end. Rows carry raw pointers as their data, so each reference is
 * also held in m_references, the map of the list control, or in the vector of UnresolvedCheckRows.
 * These holders must outlast the rows that point into them. The check-box rows are added first,
 * then queried through their ticks, and removeUnticked finally carries the choice into the
 * database.
 */
#include "lists/ReferenceLists.h"

#include "editors/reference/RefEdit.h"

#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

namespace {

// A named member must really be a list of references; one of another kind gives null, as an
// unknown name does. With no name the first such list in the order of the class metadata is taken.
const orvadb::MemberMeta* referenceList(const ODBObject* holder, const char* member) {
    if (!holder) return nullptr;
    const orvadb::ClassMeta* c = holder->getClassMeta();
    if (member) {
        const orvadb::MemberMeta* m = c->member(member);
        return m && m->kind == orvadb::MemberKind::RefList ? m : nullptr;
    }
    for (const orvadb::MemberMeta* m : c->members)
        if (m->kind == orvadb::MemberKind::RefList) return m;
    return nullptr;
}

// A missing element gives an empty text and not a skipped cell, which keeps the cells after it in
// their columns.
CString textOf(const ODBObject* textElement) {
    if (!textElement) return CString();
    const orvadb::MemberMeta* content = textElement->getClassMeta()->member("Content");
    return content ? CString(orvadb::getText(textElement, content).c_str()) : CString();
}

void addReferenceRow(CReferenceListControl& list, const ODBReferencePtr& ref, CStringArray& texts) {
    // The map serves as a set: the key holds the reference and the value is unused. The entry is
    // made before the row, so the row's raw pointer is covered from the start.
    list.m_references.SetAt(ref.get(), nullptr);
    list.addTextRow(ref.get(), 1, texts, true);
    // The caller reuses one array for all rows; without this the next row would begin with the
    // cells of this one.
    texts.RemoveAll();
}

// MFC's map keeps its 17 buckets unless told otherwise: a few thousand references would make
// every insert walk a long chain.
void sizeMap(CReferenceListControl& list, uint32_t n) {
    // The table can be sized only while the map is empty. For 2000 references it gets 2501
    // buckets, and a fill that adds to existing entries keeps the old size.
    if (list.m_references.GetCount() == 0 && n > 17) list.m_references.InitHashTable(n + n / 4 + 1);
}

void sortOnce(CEditListControl& list) {
    // Sorting after the last row avoids a sort per insertion. It needs the window, so a list
    // without one keeps its rows unsorted.
    if (!list.isSortDisabled() && list.GetSafeHwnd()) list.sortByColumn(list.getSortColumn(), false);
}

}  // namespace

void CReferenceListControl::clearReferenceRows() {
    if (GetSafeHwnd())
        for (int row = GetItemCount() - 1; row >= 0; --row) deleteRow(row, false);
    m_references.RemoveAll();
}

void fillReferenceRows(CReferenceListControl& list, ODBObjectPtr holder, const char* member) {
    CStringArray texts;
    const orvadb::MemberMeta* refs = referenceList(holder.get(), member);
    // Also the way out for a null holder, for which referenceList returns null.
    if (!refs) return;
    const uint32_t n = orvadb::getReferenceCount(holder.get(), refs);
    sizeMap(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        ODBReferencePtr ref = orvadb::getReferenceAt(holder.get(), refs, i);
        if (!ref) continue;
        // Stays empty for a plain link, which still gets its row and is recognised by the
        // reference in the row's data.
        CString name;
        if (ref->getKind() == ODBReference::SnRef)
            name.Format(u"%s%s", u"SN   ", ref->getSnRef().c_str());
        else if (ref->getKind() == ODBReference::SnPathRef)
            name.Format(u"%s%s", u"SNPA   ", ref->getSnPathRef().c_str());
        texts.Add(name);
        addReferenceRow(list, ref, texts);
    }
    sortOnce(list);
}

void fillReferenceKindRows(CReferenceListControl& list, ODBObjectPtr modeInfo) {
    if (!modeInfo) return;
    const orvadb::MemberMeta* refs = referenceList(modeInfo.get(), "SelectionTableRefs");
    if (!refs) return;
    CStringArray texts;
    const uint32_t n = orvadb::getReferenceCount(modeInfo.get(), refs);
    sizeMap(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        ODBReferencePtr ref = orvadb::getReferenceAt(modeInfo.get(), refs, i);
        if (!ref) continue;
        appendReferenceCells(ref, texts);
        addReferenceRow(list, ref, texts);
    }
    sortOnce(list);
}

void appendReferenceCells(ODBReferencePtr reference, CStringArray& texts) {
    if (!reference) return;
    if (reference->getKind() == ODBReference::SnRef) {
        texts.Add(CString(reference->getSnRef().c_str()));
        // The long name and the description are unknown for a bare short name. Their empty cells
        // keep "SnRef" in the fourth column.
        texts.Add(CString());
        texts.Add(CString());
        texts.Add(CString(u"SnRef"));
        return;
    }
    if (reference->getKind() != ODBReference::OdxLink) return;
    OmxNamedObjectPtr target(ODBObjectPtr(reference->getTarget(), false));
    if (!target) return;
    texts.Add(CString(target->getShortName().c_str()));
    texts.Add(textOf(target->getLongName().object()));
    texts.Add(textOf(target->getDescription().object()));
    texts.Add(CString(u"OdxLink"));
}

bool removeFromReferenceList(ODBReference* holder) {
    ODBObject* owner = holder ? holder->getOwner() : nullptr;
    const orvadb::MemberMeta* m = owner ? holder->getMember() : nullptr;
    if (!m || m->kind != orvadb::MemberKind::RefList) return false;
    // Looks for this very reference object, not for one with an equal target. It returns right
    // after the removal, so the indexes that shift are not used again.
    for (uint32_t i = 0; i < orvadb::getReferenceCount(owner, m); ++i)
        if (orvadb::getReferenceAt(owner, m, i).get() == holder) return orvadb::removeReferenceAt(owner, m, i);
    return false;
}

void UnresolvedCheckRows::add(CListCtrl& list, ODBReferencePtr holder) {
    if (!holder || holder->getState() != ODBReference::Unresolved) return;
    const int item = list.InsertItem(list.GetItemCount(), CRefEdit::fieldText(holder.get()));
    // If the insertion fails the reference is not recorded, so m_references holds just those that
    // have a row.
    if (item < 0) return;
    list.SetItemData(item, reinterpret_cast<DWORD_PTR>(holder.get()));
    list.SetCheck(item, TRUE);
    m_references.push_back(std::move(holder));
}

ODBReference* UnresolvedCheckRows::of(const CListCtrl& list, int item) const {
    const DWORD_PTR data = list.GetItemData(item);
    // The item data is only compared with the recorded pointers, never dereferenced. Rows of
    // candidates may thus carry other data in the same list and simply give null.
    for (const ODBReferencePtr& holder : m_references)
        if (reinterpret_cast<DWORD_PTR>(holder.get()) == data) return holder.get();
    return nullptr;
}

bool UnresolvedCheckRows::anyTicked(const CListCtrl& list) const {
    for (int item = 0; item < list.GetItemCount(); ++item)
        if (list.GetCheck(item) && of(list, item)) return true;
    return false;
}

void UnresolvedCheckRows::removeUnticked(const CListCtrl& list) const {
    // Candidate rows are passed over, since of() gives null for them. The list control and
    // m_references stay unchanged, so each holder remains alive while its entry is taken out of
    // the owner.
    for (int item = 0; item < list.GetItemCount(); ++item)
        if (ODBReference* holder = of(list, item); holder && !list.GetCheck(item)) removeFromReferenceList(holder);
}
