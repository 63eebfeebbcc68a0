/*
 * Treats the two reference lists of an audience as one choice. The kind is not stored anywhere: it
 * is worked out from which list has entries, and choosing the other kind moves the references
 * across. The combo index is the kind number, and adding and removing go to the list that index
 * names. Moving commits here, while adding and removing leave the commit to the caller.
 */
#include "panels/AudienceKindChoice.h"

#include "hub/DbManager.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CAudienceKindCombo, CComboBox)

namespace {

// Every kind other than 1 gives the enabled list, -1 too, so callers rule out a missing choice
// first. The audience must not be null.
const orvadb::MemberMeta* kindMember(ODBObject* audience, int kind) {
    return audience->getClassMeta()->member(kind == 1 ? "DisabledAudienceRefs" : "EnabledAudienceRefs");
}

}  // namespace

// With 0 enabled and 2 disabled references the answer is 1; with 1 and 2 it is 0, and with none at
// all it is 0 as well.
int audienceKindOf(ODBObject* audience) {
    OmxAudiencePtr a(audience);
    if (!a) return -1;
    return a->getEnabledAudienceRefsCount() == 0 && a->getDisabledAudienceRefsCount() > 0 ? 1 : 0;
}

int moveAudienceReferences(ODBObject* audience, int kind) {
    if (!OmxAudiencePtr(audience) || (kind != 0 && kind != 1)) return 0;
    const orvadb::MemberMeta* to = kindMember(audience, kind);
    const orvadb::MemberMeta* from = kindMember(audience, 1 - kind);
    int moved = 0;
    // The reference moves whole (an unresolved one keeps its ID-REF); a refused step ends it.
    while (orvadb::getReferenceCount(audience, from) > 0) {
        // Position 0 each time, because the removal below brings the next reference there. The
        // copy is filled before the original goes, so the reference is not lost in between.
        ODBReferencePtr first = orvadb::getReferenceAt(audience, from, 0);
        ODBReferencePtr added = orvadb::insertReference(audience, to, -1);
        if (!first || !added) break;
        added->assign(first->data());
        if (!orvadb::removeReferenceAt(audience, from, 0)) break;
        ++moved;
    }
    return moved;
}

void CAudienceKindCombo::bindAudience(ODBObject* audience, bool readOnly, DbManager* manager) {
    m_audience = OmxAudiencePtr(audience);
    m_readOnly = readOnly;
    m_manager = manager;
    ResetContent();
    AddString(u"Enable Audience");
    AddString(u"Disable Audience");
    // The kind serves as the index, so the two strings above must keep their order. -1 clears the
    // selection.
    SetCurSel(audienceKindOf(m_audience.object()));
    EnableWindow(isWritable() ? TRUE : FALSE);
}

int CAudienceKindCombo::kind() const { return GetSafeHwnd() ? GetCurSel() : -1; }

bool CAudienceKindCombo::isWritable() const {
    return m_audience && !m_readOnly && !(m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked()));
}

void CAudienceKindCombo::commitStep() {
    if (ODB* db = m_manager ? m_manager->getDatabase() : nullptr) db->commit(true);
}

void CAudienceKindCombo::onSelchangeAudienceKind() {
    if (!isWritable()) {
        // What the combo shows goes back to what the model holds.
        SetCurSel(audienceKindOf(m_audience.object()));
        return;
    }
    // With no references to move nothing is committed, and the choice lives only in the combo
    // until a reference is added under it.
    if (moveAudienceReferences(m_audience.object(), kind()) > 0) commitStep();
}

bool CAudienceKindCombo::addToChosenKind(ODBObject* additionalAudience) {
    if (!isWritable() || !additionalAudience || kind() < 0) return false;
    ODBReferencePtr added = orvadb::insertReference(m_audience.object(), kindMember(m_audience.object(), kind()), -1);
    return added && added->setTarget(additionalAudience);
}

// Removes the first reference whose target is this very object and stops there, so the index is
// not used after the list has changed. False when none matches.
bool CAudienceKindCombo::removeFromChosenKind(ODBObject* additionalAudience) {
    if (!isWritable() || !additionalAudience || kind() < 0) return false;
    const orvadb::MemberMeta* m = kindMember(m_audience.object(), kind());
    for (uint32_t i = 0; i < orvadb::getReferenceCount(m_audience.object(), m); ++i) {
        ODBReferencePtr r = orvadb::getReferenceAt(m_audience.object(), m, i);
        // getTarget gives a counted reference of its own.
        if (r && ODBObjectPtr(r->getTarget(), false).get() == additionalAudience)
            return orvadb::removeReferenceAt(m_audience.object(), m, i);
    }
    return false;
}
