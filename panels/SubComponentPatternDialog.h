// The SUB-COMPONENT-PATTERNS of a SUB-COMPONENT: the pattern sets at the left, labelled by their
// position, and the MATCHING-PARAMETERs of the current pattern set at the right.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"

// The matching parameters of the current pattern: the panel fills it, also after undo and redo.
class CPatternParametersList : public CSubComponentParametersControl {
public:
    void onReload() override {}
};

class CSubComponentPatternDialog : public CSubDialog {
    DECLARE_DYNAMIC(CSubComponentPatternDialog)
public:
    CSubComponentPatternDialog(ODBObject* subComponent, DbManager* manager, bool readOnly);
    ~CSubComponentPatternDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    void setupLists();
    // Both lists again from the sub-component; the matching parameters of the current row.
    void fillPatternSets();
    // "SubComponentPatternSet_%02d" with the 1-based row number in every pattern row.
    void renumberPatternSets();
    void fillMatchingParameters();
    void clearMatchingParameters();
    void refreshMatchingParameters();
    // The up-down control's step: +1 towards the end.
    LRESULT movePatterns(int step);

    void onListSelection(ODBObject* object) override;
    void onReload() override;
    void onNewCommand() override;
    void onDeleteCommand() override;

    ODBObject* subComponent() const { return m_subComponent.object(); }

    CEditListControl m_patterns;
    CPatternParametersList m_parameters;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    bool writable() const;
    OmxSubComponentPatternPtr currentPattern() const;

    DbManager* m_manager = nullptr;
    OmxSubComponentPtr m_subComponent;
};

// The label of the pattern row at index row.
CString patternSetLabel(int row);
