// The panel of one ENV-DATA: its names, its byte size and, on two tabs, its parameters and the
// DTC values it applies to.
#pragma once

#include "editors/DialogBases.h"
#include "editors/numeric/NumericFamilies.h"
#include "lists/GridInstances.h"
#include "platform/mfc/afxcmn.h"

// The "DTCValues" tab: the env data's DTC values, one per row.
class CEnvDataDtcValueDialog : public CSubDialog {
    DECLARE_DYNAMIC(CEnvDataDtcValueDialog)
public:
    CEnvDataDtcValueDialog(ODBObjectPtr envData, DbManager* manager, bool readOnly);
    ~CEnvDataDtcValueDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    void onNewCommand() override;
    void onDeleteCommand() override;

    CEnvDataDTCValueControl m_dtcValues;

protected:
    bool writable() const;
    bool listFocused();

    DbManager* m_manager = nullptr;
    ODBObjectPtr m_envData;
};

class CEnvDataDlg : public CSubDialog {
    DECLARE_DYNAMIC(CEnvDataDlg)
public:
    CEnvDataDlg(ODBObject* envData, DbManager* manager, bool readOnly);
    // Remembers the tab for the next env-data panel of the program.
    ~CEnvDataDlg() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}

    // Shows the selected tab's page (none selected: the first) and remembers the index.
    void showCurrentTab();
    // A location naming "EnvDataDesc" opens the "DTCValues" tab, any other "Parameters"; false
    // without a location.
    bool selectByPath(const char16_t* path);
    int tabPage() const { return m_tabPage; }

    CTabCtrl m_tab;
    CSubDlgFrame m_namingFrame;
    CSubDlgFrame m_paramsFrame;
    CSubDlgFrame m_dtcValuesFrame;
    CByteSizeUnsignedEditV<OmxEnvData> m_byteSize;

protected:
    afx_msg void onTabChange(NMHDR* nmhdr, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    ODBObjectPtr m_envData;
    OmxDiagLayerPtr m_layer;
    DbManager* m_manager = nullptr;
    int m_tabPage = 0;
};
