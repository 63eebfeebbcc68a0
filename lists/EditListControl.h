// The editable list behind every element list: an owner-drawn report list whose rows stand for
// objects of the database (or for texts), with one in-place editor per column, a current cell,
// a multi-row selection, sorting and a layout kept in the profile under the list's name.
#pragma once

#include <set>

#include <unordered_map>
#include <unordered_set>

#include "hub/DbView.h"
#include "hub/EditTargets.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/types.h"

class CEditListControl;
class CLineItemData;
struct CCallBackInfos;

// A column's rule for one cell: gives the cell text, may lock or unlock cells of the row.
using CellCallback = CString (*)(CCallBackInfos*);

// Column types: they choose the editor and the sort comparison.
enum EditListColumnType : int {
    kColUNum = 2, kColSNum = 3, kColFloat = 4, kColPdu = 5, kColAscii = 6, kColShowOnly = 7,
    kColShortName = 8, kColLongName = 9, kColDescription = 10, kColButton = 11, kColDropList = 12,
    kColListBox = 13, kColCheckList = 14, kColSupplied = 15, kColDropDown = 16,
};

// Control ids of the in-place editors.
constexpr UINT kEditorIdButton = 999900;
constexpr UINT kEditorIdFirstEdit = 999901;     // types 2..6 and 8..10 in turn
constexpr UINT kEditorIdSuppliedEdit = 999906;
constexpr UINT kEditorIdDropList = 999909;
constexpr UINT kEditorIdListBox = 999910;
constexpr UINT kEditorIdCheckList = 999911;
constexpr UINT kEditorIdSuppliedOther = 999912;
constexpr UINT kEditorIdBrowse = 999913;
constexpr UINT kEditorIdDropDown = 999914;

class CColumnItemData {
public:
    CColumnItemData() = default;
    ~CColumnItemData();
    CColumnItemData(const CColumnItemData&) = delete;
    CColumnItemData& operator=(const CColumnItemData&) = delete;

    CellCallback cellCallback = nullptr;
    CellCallback editTextCallback = nullptr;
    int columnId = 0;
    int index = 0;
    int type = kColAscii;
    CString caption;
    CString title;
    // A list opens in ascending order; a header click turns it.
    bool ascending = true;
    bool readOnly = false;
    bool hidden = false;
    int width = 85;
    // The width the list last gave the column to share its room; -1: none yet. A header width
    // that differs from it was set by the author (a dragged divider) or the program, and stays
    // (-2 from then on).
    int fitted = -1;
    bool canHide = true;
    bool movable = true;
    bool showStateIcon = false;
    bool hasBrowseButton = false;
    CButton* browseButton = nullptr;
    CellCallback browseCallback = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    CWnd* editor = nullptr;
};

// What a column set-up passes to addColumn; one record reused for all columns of a list.
struct ColumnDescriptor {
    int columnId = 0;
    bool readOnly = false;
    int type = kColAscii;
    const char16_t* caption = nullptr;
    const char16_t* title = nullptr;
    CellCallback cellCallback = nullptr;
    CellCallback editTextCallback = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    CWnd* editor = nullptr;          // ownership passes to the column
    bool canHide = true;
    bool hidden = false;
    bool movable = true;
    bool showStateIcon = false;
    bool hasBrowseButton = false;
    CButton* button = nullptr;
    CellCallback browseCallback = nullptr;
};

class CLineItemData {
public:
    virtual ~CLineItemData() = default;
    bool locked = false;
    int state = -1;
    std::unordered_set<int> lockedColumns;
    ODBObjectPtr object;
    void* userData = nullptr;
    // The reference of a list of references that resolves to nothing, so that it can be chosen
    // again or deleted; where named, the row's first column shows it as a reference field does.
    ODBReferencePtr unresolved;
    bool unresolvedNamed = true;
};

struct CCallBackInfos {
    CLineItemData* line = nullptr;
    int row = -1;
    int columnIndex = -1;
    int columnId = 0;
    int columnType = 0;
    CWnd* editor = nullptr;
    CString text;
    CArray<int32_t> lockColumns;
    CArray<int32_t> unlockColumns;
    CEditListControl* list = nullptr;
    DbManager* manager = nullptr;
};

// One entry of the saved column layout.
struct ColumnRegistryData {
    int width = 85;
    bool hidden = false;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    bool ascending = false;
};

// The rows copied from a list of compu scales or scale constraints: their positions in the
// parent collection, for the row paste into another compu method or constraint.
struct ListRowClipboard {
    std::vector<int> rowIndexes;
    int compuCategory = -1;
    bool constraints = false;
    void reset() {
        rowIndexes.clear();
        compuCategory = -1;
        constraints = false;
    }
};

// Command ids of the list (menu 311, sub-menus 0 and 11).
constexpr UINT ID_LIST_NEW = 33257, ID_LIST_DELETE = 33258, ID_LIST_CHANGE = 33259, ID_LIST_UNDO_CMD = 33260,
               ID_LIST_REDO_CMD = 33261, ID_LIST_COMPARE_TO = 33571, ID_LIST_SELECT_LEFT_SIDE = 33572,
               ID_LIST_GOTO_STRUCTURE = 33516, ID_LIST_GOTO_TABLEROW = 33517, ID_LIST_EXPORT_CSV = 33536,
               ID_LIST_IMPORT_CSV = 33537, ID_LIST_PROPERTIES = 33210, ID_LIST_EDIT_COPY = 57634,
               ID_LIST_EDIT_CUT = 57635, ID_LIST_EDIT_PASTE = 57637;

class CEditListControl : public CListCtrl, public DbView, public ListEditOps {
    DECLARE_DYNAMIC(CEditListControl)
public:
    CEditListControl();
    ~CEditListControl() override;

    // ---- set-up
    void init(DbManager* manager, const char16_t* listName, DbObjectClass rowClassId,
              CellCallback insertCallback = nullptr, CellCallback deleteCallback = nullptr);
    void addColumn(const ColumnDescriptor& descriptor);
    void finishColumnSetup();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // ---- rows
    int setRowForObject(ODBObject* object, int state, CStringArray* texts = nullptr, bool noSort = false);
    int addTextRow(void* userData, int state, const CStringArray& texts, bool noSort = false);
    void fillRowFromObject(ODBObject* object, int row);
    void deleteRow(int row, bool notify);
    ODBObjectPtr getRowObject(int row) const;
    CLineItemData* getLineData(int row) const;
    CColumnItemData* getColumnData(int column) const;
    int getColumnCount() const { return m_columns.GetSize(); }
    bool setCurrentRow(int row);
    // The row of that object becomes current, in that column; false when the object has no row.
    bool selectCellOf(ODBObject* object, int column);
    int getCurrentRow() const { return m_currentRow; }
    int getCurrentColumn() const { return m_currentColumn; }
    void getSelectedRows(CArray<int>& rows);
    int hasSelection() const;
    void clearCellSelection();
    int findRowByName(const char16_t* name) const;
    bool swapRows(int a, int b);
    void setColumnHidden(int column, bool hidden);
    bool isCellLocked(int columnId, const CLineItemData* line) const;
    CCallBackInfos* makeCallBackInfos(int row, int column);
    // Removes every row and its record.
    void deleteAllRows();
    // The row stands for holder, which resolves to nothing; named, its first column shows the
    // reference (a row whose element's cells show what they find has it unnamed).
    void markUnresolved(int row, const ODBReferencePtr& holder, bool named = true);
    ODBReferencePtr unresolvedOf(int row) const;
    // Delete on the chosen rows, as one step: the unresolved references among them go here, the
    // rest the host's Delete removes.
    void deleteChosenRows();
    // The host's New chooses the target again for the unresolved reference of row, which then
    // takes it in its place; one step. False when the row shows no such reference or nothing was chosen.
    bool chooseUnresolvedAgain(int row);

    // ---- virtual operations of the list
    virtual HICON getStateIcon(const CLineItemData* line);
    virtual CLineItemData* createLineItemData();
    virtual void* getRowUserData(int row) const;
    virtual ODBObjectPtr getCurrentObject() const;
    virtual ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId);
    virtual void* getCellUserData(int row, int column) const;
    virtual void onRowAdded(int row) {}
    virtual void commitCellEdit();
    // Adapts the context menu to the list's state and flags before it is shown.
    virtual void updateContextMenu(CMenu* menu);

    // ---- commands (menu 311, the keys and the main menu's Copy, Cut and Paste)
    afx_msg void OnNew();
    afx_msg void OnDelete();
    afx_msg void OnChange();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnListProperties();
    afx_msg void OnEditCut();
    void OnEditCopy() override;
    void OnEditPaste() override;
    afx_msg void OnUpdateEditCopy(CCmdUI* cmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* cmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* cmdUI);
    afx_msg void OnCompareTo();
    afx_msg void OnSelectCompareLeftSide();
    afx_msg void OnGotoStructure();
    afx_msg void OnGotoTableRow();
    afx_msg void OnExportCsv();
    afx_msg void OnImportCsv();
    // Copies the selected rows into the object clipboard (compu scales and constraints also as
    // rows); the rows whose content the clipboard took.
    std::set<int> copyRows();
    // Cut: copies the chosen rows, then deletes only those the clipboard took.
    void cutRows();
    // The paste of Ctrl+V and of OnEditPaste; the key also pastes into an edit without allowPaste.
    void pasteFromClipboard(bool fromKey);
    // Adds copies of the rows in listClipboard to the current element's compu method or constraint.
    static void pasteRows(CEditListControl* focused);
    // Rows the commands act on: the row selection, else the current row.
    int chosenRowCount();
    // The context menu at a point of the list (client coordinates).
    void showContextMenu(CPoint point, bool ctrl);

    // ---- current cell, selection, drawing, sorting
    bool selectFirstEditableCell();
    bool moveToEditableColumn(bool forward, bool& wrapped);
    bool moveToEditableRow(bool down, int key);
    void pageMove(bool down);
    bool selectCellAt(POINT point);
    int rowAtPoint(int y) const;
    void ensureColumnVisible(int column);
    void refreshCurrentCell(bool withDropDown, bool ensureVisible, bool scrollRow);
    bool isRowInSelection(int row) const { return m_rowSelection.count(row) != 0; }
    void toggleRowSelection(int row);
    void extendRowSelection();
    void selectAllRows();
    void setFocusHighlight(bool on);
    bool isFocusHighlighted() const { return m_focusHighlighted; }
    COLORREF getSelectionColour() const { return m_selectionColour; }
    void sortByColumn(int column, bool toggle);
    int getSortColumn() const { return m_sortColumn; }
    void setSortDisabled(bool on) { m_sortDisabled = on; }
    bool isSortDisabled() const { return m_sortDisabled; }
    // The fill colour and text colour a cell is drawn with.
    void cellColours(int row, int position, COLORREF& back, COLORREF& text) const;

    // ---- in-place editors
    void startCellEdit();
    void endEdit(bool commit);
    void getEditorRect(RECT& rect, bool withDropDown, bool inflate);
    void refreshCellFromBrowse();
    // Escape: the model takes back what the open edit wrote (no undo step stays) and the editor
    // shows the value the cell had when the edit began; true when something was taken back.
    bool restoreEditorText(CWnd* editor);
    // The presentation mark of a number cell of an unsigned column ("0x", "0b"); empty when the
    // cell is no number of that presentation.
    static CString cellMark(const CColumnItemData* column, const CString& text);
    bool isEditing() const { return m_editing; }
    bool isDropDownShown() const { return m_dropDownShown; }
    int getEditKind() const { return m_editKind; }
    bool isEditorWindow(CWnd* window) const;
    // Tab and Enter in an open value edit that refused input on the way: the cell stays open and
    // says why, with what it keeps; the next Tab or Enter takes that. True when it said so.
    bool saysRefusal();

    // ---- layout
    void loadFont();
    void loadColumnLayout(CArray<ColumnRegistryData>& records);
    void applyColumnOrder(const CArray<int32_t>& order);
    void saveLayout();
    // Runs "Column properties"; the result of its DoModal.
    INT_PTR openPropertiesDialog();
    // A new list font from the profile-free LOGFONT, set on the list and every editor.
    void replaceFont(const LOGFONT& font);
    const CString& getListName() const { return m_listName; }
    DbObjectClass getRowClassId() const { return m_rowClassId; }
    CFont* getListFont() const { return m_listFont; }
    CArray<int32_t>& getColumnOrder() { return m_columnOrder; }

    // ---- flags read by the commands
    bool m_changeDisabled = true;
    bool m_csvHidden = true;
    bool m_allowCopy = true;
    bool m_allowCut = true;
    bool m_allowNew = true;
    bool m_allowDelete = true;
    bool m_allowPaste = true;
    bool m_singleSelection = false;
    bool m_notifySelection = true;

    // ---- DbView
    void onObjectChanged(ODBObject* object) override;
    // A rename comes as its own event; the row shows the name, so it is refilled as for any change.
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onDeleteCommand() override { endEdit(true); }
    void onNewCommand() override { endEdit(true); }
    void onEditCommand() override { endEdit(true); }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Process-wide: the rows copied from a list, and whether a comparison left side is stored.
    static ListRowClipboard listClipboard;
    static bool compareLeftSideStored;

    static constexpr UINT kFocusTimerId = 1;
    static constexpr COLORREF kFocusedSelection = 0xFFF0D4;
    static constexpr COLORREF kUnfocusedSelection = 0xECECEC;

protected:
    int titleWidth(const CColumnItemData& column) const;
    // The width the cell's text needs as DrawItem lays it out.
    int cellWidth(const CColumnItemData& column, int row, int position) const;
    // The columns share the list's width once the events of the change have run.
    void requestColumnFit();
    void fitColumns();
    afx_msg LRESULT OnFitColumns(WPARAM, LPARAM);
    // The row of a newly inserted object, made current; the caller has decided the list takes it.
    void addInsertedRow(ODBObject* object);
    void destroyList();
    int appendItem(CLineItemData* line);
    void applyCellCallback(int row, int position, bool useText);
    void selectRowAfterDelete(int row);
    void showSortImage();
    void createColumnEditor(CColumnItemData* column, CWnd* supplied);
    CWnd* focusEditor(CColumnItemData* column);
    CString editorValueText(CColumnItemData* column, int row);
    bool formatBoundValue(CColumnItemData* column, ODBObject* object, CString& text);
    // Every cell of the column anew from its editor (after its presentation changed).
    void refreshColumnTexts(CColumnItemData* column);

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    // Clicks are the key and mouse handling's: the list's own would take the focus from the
    // editor the click just opened.
    afx_msg void OnLButtonDown(UINT, CPoint) {}
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool isExactlyOneRowSelected();

    CellCallback m_insertCallback = nullptr;
    CellCallback m_deleteCallback = nullptr;
    CArray<int32_t> m_columnOrder;
    COLORREF m_selectionColour = kUnfocusedSelection;
    COLORREF m_selectionTextColour = 0;
    bool m_focusHighlighted = false;
    UINT_PTR m_timerId = 0;
    bool m_suppressColumnScroll = false;
    bool m_destroying = false;
    int m_sortColumn = 0;
    CBitmap* m_sortDescendingImage = nullptr;
    CBitmap* m_sortAscendingImage = nullptr;
    bool m_columnsFinished = false;
    bool m_propertiesOpen = false;
    int m_headerCount = 0;
    int m_currentColumn = 0;
    bool m_readOnly = false;
    bool m_sortDisabled = false;
    CFont* m_listFont = nullptr;
    DbObjectClass m_rowClassId = 0;
    ODBObjectPtr m_compareLeftSide;
    CArray<ColumnRegistryData> m_columnRegistry;
    CArray<CColumnItemData*> m_columns;
    std::unordered_set<int> m_rowSelection;
    std::unordered_map<CWnd*, CWnd*> m_editorWindows;
    CRect m_lastRowRect{0, 0, 10000, 10000};
    CRect m_lastCellRect{0, 0, 0, 0};
    int m_rangeAnchor = -1;
    int m_rangeEnd = -1;
    CString m_listName;
    int m_editKind = 0;
    bool m_editing = false;
    // The undo steps before the open edit, and its editor's presentation then (-1: none).
    uint32_t m_editUndoMark = 0;
    int m_editPresentation = -1;
    bool m_layoutLoaded = false;
    bool m_fitPosted = false;
    // The widest a text makes its column (half the list's width when the columns were last fitted).
    int m_fitTextLimit = 0;
    bool m_dropDownShown = false;
    int m_currentRow = -1;
    bool m_destroyed = false;

    DECLARE_MESSAGE_MAP()
};
