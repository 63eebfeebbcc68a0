// The parameter lists of a STRUCTURE and of an ENV-DATA: a grid of the element's parameters and,
// below it, the parameter panel of the selected one, built anew when the row or its kind changes.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "platform/mfc/afxcmn.h"

class CParamDlg;

// A parameter grid whose LongName and TI cells edit the parameter's LONG-NAME and whose
// Description cell its DESC; an absent LONG-NAME or DESC is made on the first input.
template <class Grid>
class CParamRowsGrid : public Grid, public CVDlgCtrlParent {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int columnId) override {
        auto* param = omxCast<OmxParam>(rowObject);
        if (!param) return ODBObjectPtr(rowObject);
        if (columnId == 1 || columnId == 2) return ODBObjectPtr(param->getLongName().object());
        if (columnId == 4) return ODBObjectPtr(param->getDescription().object());
        return ODBObjectPtr(rowObject);
    }
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl*) override {
        out = ODBObjectPtr();
        const int row = this->getCurrentRow();
        CColumnItemData* column = this->getColumnData(this->getCurrentColumn());
        auto* param = row >= 0 ? omxCast<OmxParam>(this->getRowObject(row).get()) : nullptr;
        if (!param || !column || this->isReadOnly()) return out;
        if (column->columnId == 1 || column->columnId == 2) out = ODBObjectPtr(param->getOrCreateLongName().object());
        else if (column->columnId == 4) out = ODBObjectPtr(param->getOrCreateDescription().object());
        else out = ODBObjectPtr(reinterpret_cast<ODBObject*>(param));
        return out;
    }
};

// The seven columns of a parameter grid (the ParamType cell's combo given), rows kept in the
// model's order, one row selected at a time; the set-up is finished.
void addParamGridColumns(CEditListControl& grid, CWnd* kindCombo, bool readOnly, DbManager* manager);

// What the two panels share: the grid's columns, the row panel and the commands.
class CParamListDialog : public CSubDialog {
    DECLARE_DYNAMIC(CParamListDialog)
public:
    ~CParamListDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    virtual CEditListControl& grid() = 0;
    ODBObject* element() const { return m_element.get(); }
    // The panel of the parameter shown below the grid (null before the first row is shown).
    CParamDlg* paramPanel() const;
    // Hides the old panel's kind controls, deletes it and shows a new one for param.
    void showParamPanel(ODBObject* param);
    // The up-down control's step: +1 moves the selected parameter towards the end.
    void moveSelectedParams(int step);

    void onListSelection(ODBObject* object) override;
    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onReload() override;

    CSpinButtonCtrl m_spin;
    CSubDlgFrame m_frame;
    // How many parameter panels this panel has built.
    int panelsBuilt = 0;

protected:
    CParamListDialog(ODBObject* element, DbObjectClass elementClass, DbManager* manager, bool readOnly);
    virtual UINT listId() const = 0;
    virtual UINT spinId() const = 0;
    virtual const char16_t* listName() const = 0;
    // The ParamType cell's combo, which kinds it offers.
    virtual CWnd* makeParamTypeCombo() = 0;
    virtual void fillGrid() = 0;
    // The env-data panel hands the focus back after a rebuild; the structure panel focuses the
    // grid after New.
    virtual bool givesFocusBack() const = 0;

    afx_msg void onDeltaPos(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    bool writable() const;
    bool gridFocused();
    void setupGrid();
    uint32_t paramCount() const;
    void hideShownKindControls();

    DbManager* m_manager = nullptr;
    ODBObjectPtr m_element;
    ODBObjectPtr m_shownParam;
    int m_shownKind = -1;
};

class CStructParamDialog : public CParamListDialog {
    DECLARE_DYNAMIC(CStructParamDialog)
public:
    CStructParamDialog(ODBObjectPtr structure, DbManager* manager, bool readOnly);
    CEditListControl& grid() override { return m_params; }
    CParamRowsGrid<CStructParamsControl> m_params;

protected:
    UINT listId() const override;
    UINT spinId() const override;
    const char16_t* listName() const override { return u"IDX_STRUCTPARAM_CTRL"; }
    CWnd* makeParamTypeCombo() override;
    void fillGrid() override;
    bool givesFocusBack() const override { return false; }
};

class CEnvDataParamDialog : public CParamListDialog {
    DECLARE_DYNAMIC(CEnvDataParamDialog)
public:
    CEnvDataParamDialog(ODBObjectPtr envData, DbManager* manager, bool readOnly);
    CEditListControl& grid() override { return m_params; }
    CParamRowsGrid<CEnvDataParameterControl> m_params;

protected:
    UINT listId() const override;
    UINT spinId() const override;
    const char16_t* listName() const override { return u"IDX_ENVDATAPARAM_CTRL"; }
    CWnd* makeParamTypeCombo() override;
    void fillGrid() override;
    bool givesFocusBack() const override { return true; }
};
