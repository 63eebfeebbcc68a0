// The choice between the enabled and the disabled additional audiences of an AUDIENCE (the
// combo "Enable Audience" 0, "Disable Audience" 1), shared by the DIAG-COMM properties panel
// and the audience panel of the element properties.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/omx.h"

class DbManager;

// The kind an audience's references are shown as: 1 with disabled and no enabled additional
// audiences, else 0; -1 without an audience.
int audienceKindOf(ODBObject* audience);
// Moves every additional-audience reference of the audience to the kind (0 enabled, 1
// disabled), first one first; the number moved.
int moveAudienceReferences(ODBObject* audience, int kind);

class CAudienceKindCombo : public CComboBox {
    DECLARE_DYNAMIC(CAudienceKindCombo)
public:
    // Fills the two entries and selects the audience's kind; without an audience nothing is
    // selected. Disabled when read-only or the manager is read-only or edit-blocked.
    void bindAudience(ODBObject* audience, bool readOnly, DbManager* manager);
    // The chosen kind, -1 when none.
    int kind() const;
    // An audience is bound and may be changed.
    bool isWritable() const;
    ODBObject* audience() const { return m_audience.object(); }

    // The author chose a kind: every reference moves to it, as one undo step; nothing when not
    // writable.
    void onSelchangeAudienceKind();
    // Adds the additional audience to the references of the chosen kind (New in the list).
    bool addToChosenKind(ODBObject* additionalAudience);
    // Removes its reference from the chosen kind's references (Delete in the list).
    bool removeFromChosenKind(ODBObject* additionalAudience);

private:
    void commitStep();
    OmxAudiencePtr m_audience;
    bool m_readOnly = true;
    DbManager* m_manager = nullptr;
};
