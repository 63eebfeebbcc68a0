// The control base of the choice fields: a combo box that commits on every pick or edit.
#pragma once

#include "editors/DbControl.h"

class CDbComboBox : public CComboBox, public CDbControl {
    DECLARE_DYNAMIC(CDbComboBox)
public:
    CDbComboBox() = default;
    ~CDbComboBox() override;

    // The selected entry's text; empty when none is selected.
    void getDisplayText(CString& text) override;
    void clear() override = 0;
    // Disabled, never enabled again by a bind.
    void makeReadOnly() { EnableWindow(FALSE); }
    // The drop-down list as wide as its widest text (measured in the control's font), at most
    // 350 pixels, less 10.
    void adjustComboDropWidth();
    // Selects the entry with that text (case-insensitive), none when missing.
    void selectText(const CString& text);
    // Adds the entries of an enumeration in index order, item data the value; keep filters values.
    template <class E, class Keep>
    void fillEnumeration(Keep keep) {
        for (uint32_t i = 0; i < getEnumCount(E{}, false); ++i) {
            const int32_t value = getEnumValueByIndex(E{}, i, false);
            if (!keep(i, value)) continue;
            const int at = AddString(CString(getEnumStringByIndex(E{}, i, false)));
            SetItemData(at, static_cast<DWORD_PTR>(static_cast<intptr_t>(value)));
        }
    }

protected:
    afx_msg BOOL OnCommitReflect();
    afx_msg BOOL OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()
};
