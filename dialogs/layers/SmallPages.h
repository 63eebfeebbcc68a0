// The small pages of the property pane: an info component with its matching components, the
// exclusions of a parent reference, the pattern of the current base variant and the members of
// an ECU group. Each is one or more grids over the built grid classes, set up from a table row
// per grid (list, list name, row class, columns and the owner's New).
#pragma once

#include <vector>

#include "editors/choice/TypeCombos.h"
#include "editors/reference/SpecialRefs.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelListColumns.h"

// A new cell editor of that class, for a column's makeEditor.
template <class Editor>
CWnd* makeCellEditor() {
    return new Editor;
}

// One column of a grid: its header, the cell editor it owns and whether cells open no editor.
struct SmallGridColumn {
    const char16_t* caption;
    CWnd* (*makeEditor)();
    bool readOnly = false;
    int type = kColSupplied;
};

// One grid of a small page; Delete removes the selected row elements from their owner.
struct SmallGrid {
    UINT listId;
    const char16_t* listName;
    DbObjectClass rowClass;
    std::vector<SmallGridColumn> columns;
    // The owner's New (null: New is off in the grid).
    void (*append)(ODBObject* owner);
    // Rows keep the owner's order and one row is selected at a time (rows are moved).
    bool ordered = false;
    // The SHORT-NAME editor of the name columns 0 to 3 before columns (null: no name columns).
    CWnd* (*shortName)() = nullptr;
    // The name columns open no editor (the rows are edited on their own pages).
    bool namesReadOnly = false;
    // Copy, Cut and Paste of the object clipboard stay on.
    bool clipboard = false;
};

class CSmallGridPage : public CElementPage {
    DECLARE_DYNAMIC(CSmallGridPage)
public:
    CSubDlgFrame m_nameFrame;

protected:
    // tabKey: the settings word of the remembered tab of a page with tabs.
    CSmallGridPage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic,
                   const char16_t* tabKey = nullptr);

    // Subclasses the grid's list, sets it up after its row and fills it from owner.
    template <class ParentPtr, class ChildPtr>
    void setupGrid(CDbGridCtrl<ParentPtr, ChildPtr>& grid, const SmallGrid& row, ODBObject* owner);
    // The naming panel of the element in frame 1549 across the top.
    void hostNamingPanel();

    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;

    struct GridEntry {
        CEditListControl* list;
        const SmallGrid* row;
        ODBObjectPtr owner;
    };
    GridEntry* entryOf(const CEditListControl& list);
    std::vector<GridEntry> m_grids;
};

template <class ParentPtr, class ChildPtr>
inline void CSmallGridPage::setupGrid(CDbGridCtrl<ParentPtr, ChildPtr>& grid, const SmallGrid& row, ODBObject* owner) {
    grid.SubclassDlgItem(row.listId, this);
    grid.init(getDbManager(), row.listName, row.rowClass);
    if (row.shortName) addNameColumns(grid, row.shortName(), u"TI (LongName)", m_readOnly, getDbManager(), row.namesReadOnly);
    for (const SmallGridColumn& column : row.columns)
        addEditorColumn(grid, column.caption, column.makeEditor(), column.type, column.readOnly);
    if (row.ordered) {
        grid.setSortDisabled(true);
        grid.m_singleSelection = true;
    }
    grid.finishColumnSetup();
    if (!row.clipboard) grid.m_allowCopy = grid.m_allowCut = grid.m_allowPaste = false;
    grid.m_allowNew = row.append != nullptr;
    grid.fillFromParent(ParentPtr(owner));
    grid.setReadOnly(!isWritable());
    m_grids.push_back({&grid, &row, ODBObjectPtr(owner)});
}

// The first cell of a matching component: its DIAG-COMM or MULTIPLE-ECU-JOB. A change of the
// target through this cell also forgets the output parameter and the expected value, which
// belonged to the old target.
class CMatchingTargetCell : public CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent> {
public:
    void selectReference() override;
    void clear() override;

private:
    template <class Change>
    void changeTarget(Change&& change);
};

class CInfoComponentDlg : public CSmallGridPage {
    DECLARE_DYNAMIC(CInfoComponentDlg)
public:
    explicit CInfoComponentDlg(const PropertyPageArgs& args);

    COmxInfoComponentTypeCombo m_type;
    CMatchingComponentControl m_components;

protected:
    void initPage() override;
};

class CParentRefDialog : public CSmallGridPage {
    DECLARE_DYNAMIC(CParentRefDialog)
public:
    explicit CParentRefDialog(const PropertyPageArgs& args);

    CNotInheritateDiagComControl m_diagComms;
    CNotInheritateVariableControl m_variables;
    CNotInheritateGlobalNegResponseControl m_negResponses;
    CNotInheritateTableControl m_tables;
    CNotInheritateDopControl m_dops;

protected:
    void initPage() override;
    // The rows follow the client size: thirds of the width, halves of the height.
    void addLayoutRules();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// Takes Undo and Redo out of a grid's context menu: grids the page refills itself after undo.
void dropUndoRedoEntries(CMenu* menu);

// The pattern's grid: its context menu offers no Undo and Redo while undoOff is set.
class CPatternParametersGrid : public CBaseMatchingParametersControl {
public:
    void updateContextMenu(CMenu* menu) override;
    bool undoOff = false;
};

class CBaseVarPatternDlg : public CSmallGridPage {
    DECLARE_DYNAMIC(CBaseVarPatternDlg)
public:
    explicit CBaseVarPatternDlg(const PropertyPageArgs& args);

    ODBObject* baseVariant() const { return m_base.object(); }
    ODBObject* pattern() const { return m_pattern.object(); }
    // The up-down control: +1 moves the selected parameter towards the end, anything else
    // towards the start; the highlight stays at the old index.
    LRESULT moveSelected(int delta);

    CPatternParametersGrid m_parameters;

protected:
    void initPage() override;
    // A base variant without pattern gets one with its first parameter.
    void newInList(CEditListControl& list) override;
    afx_msg void OnDeltaPosSpin(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    OmxBaseVariantPtr m_base;
    OmxBaseVariantPatternPtr m_pattern;
};

class CECUGroupDialog : public CSmallGridPage {
    DECLARE_DYNAMIC(CECUGroupDialog)
public:
    explicit CECUGroupDialog(const PropertyPageArgs& args);

    CGroupMembersControl m_members;

protected:
    void initPage() override;
};

// Registers the four pages under their dialog names.
void registerSmallPages();
