// The rows of one table, and the summary of a group of tables of one SEMANTIC.
#pragma once

#include <vector>

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"

class CEcuViewTableDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewTableDlg)
public:
    CEcuViewTableDlg(OmxTablePtr table, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewTableDlg() override;
    // New acts without list focus, but only while the focus is in the frame that shows the page.
    void onNewCommand() override;
    void onEditCommand() override;
    void onDeleteCommand() override;
    CEcuViewSimpleTableRowControl& rowList() { return m_rows; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxDiagLayerPtr layer() const;
    OmxTablePtr m_table;
    CEcuViewSimpleTableRowControl m_rows;
};

class CEcuViewTGSDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewTGSDlg)
public:
    CEcuViewTGSDlg(ODBObjectPtr dictionary, const CString& groupName, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewTGSDlg() override;
    // The tables of the group: own or all by "HideInheritedTables", by exact SEMANTIC.
    void collectTables();
    void onNewCommand() override;
    void onEditCommand() override;
    void onDeleteCommand() override;
    CEcuViewTableRowControl& rowList() { return m_rows; }
    const std::vector<OmxTablePtr>& tables() const { return m_tables; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    // The dialog on the key and short name given, then the list refilled from the same tables.
    void runDataDialog(const CString& shortName, const CString& key);
    OmxDiagLayerPtr layer() const;
    ODBObjectPtr m_dictionary;
    CString m_groupName;
    CEcuViewTableRowControl m_rows;
    std::vector<OmxTablePtr> m_tables;
};
