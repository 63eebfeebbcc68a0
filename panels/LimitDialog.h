// One LIMIT: its value and its interval type. The host's group box names it; the host also
// creates the limit (and what holds it) on the author's first input into an absent one.
#pragma once

#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/typed/TypedValue.h"

class CLimitDialog : public CSubDialog, public CVDlgCtrlParent {
public:
    // How the value is edited: typed by the coded type (internal values) or as plain text.
    enum ValueKind { kTypedValue = 0, kValueText = 1 };

    // limit may be null; creator is the host, asked for the limit on the first input then.
    CLimitDialog(OmxLimitPtr limit, CVDlgCtrlParent* creator, bool readOnly, int valueKind);
    ~CLimitDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    // The held limit; else the host's answer for this panel (kept from then on).
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override;
    bool onControlCleared(CDbControl*) override { return true; }

    OmxLimit* limit() const { return m_limit.get(); }
    // Shows another limit (null: none); the host's scale went or came.
    void setLimit(OmxLimitPtr limit);
    int valueKind() const { return m_valueKind; }

    CValueHexStringValueEdit<OmxLimit> m_typedValue;
    CContentScalableValueEdit<OmxLimit> m_valueText;
    COmxIntervalTypeIntervalTypeCombo<OmxLimit> m_intervalType;

private:
    OmxLimitPtr m_limit;
    CVDlgCtrlParent* m_creator;
    int m_valueKind;
};

// The limit panel whose field asks, for the hosts' creators; null for any other field.
CLimitDialog* limitPanelOf(CDbControl* control);

// The height a host's limit frame frameId takes: its title and the limit's row below it, inside
// its lines.
int limitFrameHeight(CDialog* host, UINT frameId);
