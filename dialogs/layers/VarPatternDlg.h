// The page of the ECU-VARIANT-PATTERNS of the current ECU variant: the pattern sets, numbered by
// their place, the matching parameters of the current one, moves, New and Delete, and a pattern
// set as text on the system clipboard.
#pragma once

#include <string>

#include "hub/EditTargets.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"

// The page fills both grids itself, also after undo and redo; their menus offer neither.
class CEcuVariantPatternsGrid : public CECUVariantPatternsControl {
public:
    void onReload() override {}
    void updateContextMenu(CMenu* menu) override;
};
class CEcuMatchingParametersGrid : public CECUMatchingParametersControl {
public:
    void onReload() override {}
    void updateContextMenu(CMenu* menu) override;
};

class CVarPatternDlg : public CElementPage, public VarPatternDlgOps {
    DECLARE_DYNAMIC(CVarPatternDlg)
public:
    // No element: the ECU variant is the current location's.
    explicit CVarPatternDlg(const PropertyPageArgs& args);
    ~CVarPatternDlg() override;

    // The selected pattern set as text on the clipboard.
    void copyToClipboard() override;
    // A pattern set text from the clipboard as a new pattern set at the end.
    void pasteFromClipboard() override;
    // Refused silently: read-only, a text the reader does not take, the focus elsewhere.
    void parsePatternSetText(std::u16string text);

    void onListSelection(ODBObject* object) override;
    void onReload() override;

    // Refills the pattern sets, keeping the current index, and the current set's parameters.
    void fillPatternSets();
    void fillMatchingParameters();
    void clearMatchingParameters();
    void refreshMatchingParameters();
    // "ECUVariantPatternSet_%02d" by row.
    void renumberPatternSets();
    // The up-down control: +1 moves the selected pattern set towards the end, else to the start.
    LRESULT movePatternSet(int delta);

    // The ECU variant of the current location (null when it is none).
    OmxEcuVariant* ecuVariant() const { return m_ecuVariant.get(); }
    OmxEcuVariantPatternPtr currentPattern() const;

    CEcuVariantPatternsGrid m_patternGrid;
    CEcuMatchingParametersGrid m_matchingParameterGrid;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_patternGrid, &m_matchingParameterGrid}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;
    afx_msg void OnDeltaposMovePattern(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void setupGrids();
    // The pattern sets with row current (the first when it is no row) and its parameters.
    void fillPatternSetsAt(int row);
    OmxEcuVariantPtr m_ecuVariant;
    int m_deletedRow = -1;
};
