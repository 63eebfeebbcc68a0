// The value tree list of the comparam value panel: the structure of a complex comparam in the
// first column, the value of every simple sub-comparam beside it, repeated for each copy of the
// structure the values hold. Cells are edited in place by the comparam's data type.
#pragma once

#include <vector>

#include "hub/DbView.h"
#include "hub/EditTargets.h"
#include "lists/EditableTreeCtrl.h"
#include "platform/mfc/afxtooltip.h"
#include "platform/orvadb/omx.h"

class CBaseValueDialog;
class CComboBox;

class CBaseValueTreeList : public CEditableTreeCtrl, public DbView, public ValueTreeOps {
    DECLARE_DYNAMIC(CBaseValueTreeList)
public:
    static constexpr UINT kTextTableId = 9999;
    static constexpr UINT kUnsignedId = 999901, kSignedId = 999902, kFloatId = 999903, kPduId = 999904,
                          kAsciiId = 999905;

    CBaseValueTreeList();
    ~CBaseValueTreeList() override;

    void setOwner(CBaseValueDialog* owner) { m_owner = owner; }
    void setElement(ODBObjectPtr element);
    void rebuildTree(ODBObject* element);
    // The texts of the values, one per value position.
    std::vector<CString>& valueTexts() { return m_texts; }
    ODBObject* element() const { return m_element.get(); }

    // The complex comparam the element follows, null when none.
    static OmxComplexComparamPtr complexComparamOf(ODBObject* element);
    // Writes every SIMPLE-VALUE of the element from the value texts, in value layout order.
    void writeBackValues();

    // The row's place in depth-first order below the root, -1 for the root or none.
    int valuePosition(CTreeItem* item) const;
    CTreeItem* rootRow() const { return getRootItem(0); }
    // The rows below the root in depth-first order.
    std::vector<CTreeItem*> rowsInOrder() const;

    // ---- cell editing
    void editCell(int row, int column);
    void openValueEditor(int row, int column);
    void openTextTableEditor(int row, int column);
    CWnd* createValueEditor(CTreeItem* item, DWORD style);
    static int getPhysicalDataType(ODBObject* comparam);
    static CString getMinValueText(ODBObject* comparam);
    static CString getMaxValueText(ODBObject* comparam);
    void commitValueEditor();
    void onTextTableChoice();
    CWnd* valueEditor() const { return m_editor; }
    CComboBox* textTableEditor() const { return m_combo; }
    // The limits shown as the tool tip of the open editor, empty while none is open.
    CString toolTipText() const { return m_toolTips.GetText(m_combo ? static_cast<CWnd*>(m_combo) : m_editor); }
    // The windows that have a tool tip: the open editor's alone.
    int toolTipCount() const { return m_toolTips.GetToolCount(); }

    // ---- commands
    bool canAddComplexValueStructure() const override;
    bool canAddValue() const override;
    void addComplexValueStructure() override;
    void setComplexDefaultValue() override;
    bool hasSelectedRecord() const override;
    bool markRowAt(int x, int y) override;
    void addNextValue();
    void deleteSelectedValues();
    void moveValueDown() { moveValue(true); }
    void moveValueUp() { moveValue(false); }
    bool removeValueAtPosition(int position, bool& referenceValueRemoved);

    // ---- list hooks
    int getItemImage(CTreeItem* item) override;
    bool canExpand(CTreeItem* item, int row) override;
    bool canCollapse(CTreeItem* item) override;
    void beginCellEdit(UINT flags, CPoint point, const LVHITTESTINFO& hit) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnSetFocus(CWnd* previous);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnTextTableSelChange();
    DECLARE_MESSAGE_MAP()

    void insertComparamRows(ODBObject* sub, CTreeItem* parent, int& taken);
    CString shownText(ODBObject* comparam, const CString& stored) const;
    void destroyEditors();
    bool placeEditor(int row, int column, CRect& cell, DWORD& style);
    void editorRect(int row, int column, CRect& cell);
    void moveValue(bool down);
    void refreshRowTexts();
    bool hasFocus() const;
    // The panel's element gets its value structure on the first input that needs it; false
    // when the input is refused (read-only) or nothing can hold the values.
    bool prepareInput();
    void storeText(CTreeItem* item, const CString& stored, const CString& display);

    CImageList m_images;
    ODBObjectPtr m_element;
    bool m_columnsInserted = false;
    CComboBox* m_combo = nullptr;
    CWnd* m_editor = nullptr;
    CTreeItem* m_editedRow = nullptr;
    int m_writePosition = 0;
    int m_rowsBuilt = 0;   // rows below the root so far while the tree is rebuilt
    std::vector<CString> m_texts;
    CBaseValueDialog* m_owner = nullptr;
    CToolTipCtrl m_toolTips;
    void showLimits(CWnd* editor, ODBObject* comparam);
};
