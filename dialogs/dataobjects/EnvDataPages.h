// The page of an ENV-DATA-DESC (its parameter reference, the ENV-DATAs it references in their
// order and a read-only view of the selected one) and the page of one ENV-DATA.
#pragma once

#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"

class CEnvDataDlg;

class CEnvDataDescDialog : public CElementPage {
    DECLARE_DYNAMIC(CEnvDataDescDialog)
public:
    explicit CEnvDataDescDialog(const PropertyPageArgs& args);

    OmxEnvDataDesc* desc() const { return omxCast<OmxEnvDataDesc>(m_element.get()); }
    CEnvDataDlg* envDataPanel() const;
    // The list shows the inline ENV-DATAs (no references): New, Delete and the spin act on
    // references only and leave it alone.
    bool listsInlineEnvDatas() const;

    void onNewCommand() override;
    void onDeleteCommand() override;
    void onListSelection(ODBObject* object) override;
    void onObjectChanged(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override;
    bool selectSubElementByPath(LPCTSTR path) override;

    CSubDlgFrame m_nameFrame, m_envDataFrame;
    CEnvDataRefsControl m_list;
    CParamRefRefCtrl<OmxEnvDataDesc> m_paramRef;

protected:
    void initPage() override;
    afx_msg void OnDeltaposSpin(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void setupEnvDataList();
    void fillList();
    // Replaces the panel by a read-only one of envData (null: none).
    void showEnvData(ODBObject* envData);
    bool acts() const;
};

class CEnvDataDialog : public CElementPage {
    DECLARE_DYNAMIC(CEnvDataDialog)
public:
    explicit CEnvDataDialog(const PropertyPageArgs& args);
    CEnvDataDlg* envDataPanel() const;
    CSubDlgFrame m_envDataFrame;

protected:
    void initPage() override;
};
