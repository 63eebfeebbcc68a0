// The DATA-RECORDs of a configuration record with the general data and audience of the chosen
// one, the general panel (DATA-ID and DATA or DATAFILE) and the intern data panel of a DATA.
#pragma once

#include "dialogs/flash/RowPanels.h"
#include "editors/DialogBases.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

// The DATA of a data record as text, with Import... and Export... of flash files.
class CInternDataDialog : public CSubDialog {
public:
    CInternDataDialog(ODBObject* data, bool readOnly);
    BOOL OnInitDialog() override;
    void enableControls(int) override {}

    CDataStringEdit<OmxData> m_data;

protected:
    afx_msg void OnImport();
    afx_msg void OnExport();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_element;
};

class CDataRecordGeneralDialog : public CSubDialog {
public:
    enum DataType { kUndefined = 0, kData = 1, kDataFile = 2 };

    CDataRecordGeneralDialog(ODBObject* record, DbManager* manager, bool readOnly);
    ~CDataRecordGeneralDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    // The DATA-ID fields and the data panel by what the record holds (DATA before DATAFILE).
    void refreshPanels();
    afx_msg void OnSelendokDataType();

    CComboBox m_dataTypeCombo;
    int m_dataTypeSel = kUndefined;
    CSubDlgFrame m_dataFrame, m_dataFileFrame;
    COmxIdentValueTypeTypeCombo<OmxDataId> m_dataIdTypeCombo;
    CContentStringEdit<OmxDataId> m_dataIdContentEdit;

protected:
    bool writable() const;
    void dropDataPanels();
    void showData(ODBObject* data);
    void showDataFile(ODBObject* file);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    OmxDataRecordPtr m_dataRecord;
    DbManager* m_dbManager;
};

using CDataRecordsGrid = CPartCellsGrid<CDataRecordControl, namedParamCell>;

class CDataRecordDialog : public CRowPanelsDialog {
public:
    CDataRecordDialog(ODBObject* record, bool readOnly);
    ~CDataRecordDialog() override;
    BOOL OnInitDialog() override;
    CDataRecordGeneralDialog* generalPanel() const;

    CDataRecordsGrid m_grid;
    CSubDlgFrame m_generalFrame, m_audienceFrame;

protected:
    void fillPanels(ODBObject* dataRecord) override;
    ODBObjectPtr appendRow() override;
    void removeRow(ODBObject* dataRecord) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    OmxConfigRecordPtr m_configRecord;
};
