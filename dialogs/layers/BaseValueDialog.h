// The comparam value panel: the value tree of a complex comparam's default values, or of the
// value a COMPARAM-REF or LINK-COMPARAM-REF sets for a complex comparam, and the up-down control
// that moves values.
#pragma once

#include <vector>

#include "dialogs/layers/BaseValueTreeList.h"
#include "dialogs/services/BaseValueDialog.h"
#include "editors/DialogBases.h"
#include "platform/mfc/afxcoll.h"

// The real panel behind the service pages' value-panel hook.
class CBaseValueDialog : public CBaseValuePanel {
    DECLARE_DYNAMIC(CBaseValueDialog)
public:
    // The host's list is copied here; the host may free it as soon as the panel is created.
    CBaseValueDialog(CArray<OmxBaseValuePtr, OmxBaseValuePtr>* hostValues, ODBObjectPtr element, DbManager* manager,
                     bool readOnly);
    ~CBaseValueDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onNewCommand() override;
    void onDeleteCommand() override;

    // Makes sure the element has its value structure. At opening (add to list, no append) it
    // only reads: what is missing is shown as the default structure and made on the first input.
    void ensureValueStructure(bool addToList, bool appendStructure);
    void addComplexDefaultValue(const OmxComplexComparamPtr& complex, const OmxComplexValuePtr& parent);
    void addSimpleDefaultValue(const OmxComparamPtr& comparam, const OmxComplexValuePtr& parent);
    static int countStructureRows(const OmxComplexComparamPtr& complex, int start);
    void collectValueTexts();
    void appendValueTexts(ODBObject* value);
    OmxBaseValuePtr getReferenceValue() const;
    void addDefaultStructure();
    void resetToDefaults(ODBObject* object);

    // True while the element's values are only shown (not yet made in the database).
    bool showsDefaultStructure() const { return m_pendingStructure; }
    // Makes the shown default structure in the database; false when there is nothing to make it in.
    bool createPendingStructure();
    // Cell edits and the structure commands are refused on a read-only page or database.
    bool isInputRefused() const;

    ODBObject* element() const { return m_element.get(); }

    CBaseValueTreeList m_list;
    CSpinButtonCtrl m_spin;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSpinDeltaPos(NMHDR* header, LRESULT* result);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void appendDefaultTexts(const OmxComplexComparamPtr& complex);

    DbManager* m_valueManager = nullptr;
    ODBObjectPtr m_element;
    int m_resetPosition = 0;
    bool m_pendingStructure = false;
};
