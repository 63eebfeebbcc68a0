// The pages of an ECU memory's parts: the ECU memory with its sessions, datablocks, flash data
// and physical memory; a flash data with its format, method and file or DATA (with flash file
// import and export); a physical memory with its segments.
#pragma once

#include "editors/choice/TypeCombos.h"
#include "editors/special/SpecialTexts.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

// The grids whose cells beyond the names are the row element.
using CEcuMemSessionsGrid = CPartCellsGrid<CSessionsControl, namedParamCell>;
using CEcuMemDatablocksGrid = CPartCellsGrid<CDatablocksControl, namedParamCell>;
// The MEM's flash data of every kind: an INTERN- or EXTERN-FLASHDATA inserted into the MEM, by
// whatever road, gets its row at once.
class CEcuMemFlashDatasGrid : public CPartCellsGrid<CFlashDatasControl, namedParamCell> {
public:
    void onObjectInserted(ODBObject* object) override;
};
using CEcuMemPhysMemsGrid = CPartCellsGrid<CPhysicalMemsControl, namedParamCell>;
using CPhysSegmentsGrid = CPartCellsGrid<CPhysSegmentControl, namedParamCell>;

class CEcuMemDialog : public CElementPage {
    DECLARE_DYNAMIC(CEcuMemDialog)
public:
    explicit CEcuMemDialog(const PropertyPageArgs& args);

    // New first opens the Data Navigator's selected item and its first child, wherever the
    // focus is.
    void onNewCommand() override;

    CSubDlgFrame m_nameFrame;
    CEcuMemSessionsGrid m_sessions;
    CEcuMemDatablocksGrid m_datablocks;
    CEcuMemFlashDatasGrid m_flashDatas;
    CEcuMemPhysMemsGrid m_physMems;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    DECLARE_MESSAGE_MAP()
};

class CFlashdataDialog : public CElementPage {
    DECLARE_DYNAMIC(CFlashdataDialog)
public:
    explicit CFlashdataDialog(const PropertyPageArgs& args);

    // Shows the controls of the flash data's kind: the DATA with its buttons (internal), the
    // file panel (external), or neither.
    void updateKindFields();
    void onObjectChanged(ODBObject* object) override;
    // An undo or redo may have changed the kind.
    void onReload() override;

    afx_msg void OnImportFlashFile();
    afx_msg void OnExportFlashFile();

    CSubDlgFrame m_nameFrame, m_formatFrame, m_encryptFrame, m_externFrame;
    COmxFlashdataTypeCombo m_type;
    CDataStringEdit<OmxFlashdata> m_data;

protected:
    void initPage() override;
    DECLARE_MESSAGE_MAP()
};

class CPhysMemDialog : public CElementPage {
    DECLARE_DYNAMIC(CPhysMemDialog)
public:
    explicit CPhysMemDialog(const PropertyPageArgs& args);

    bool selectSubElementByPath(LPCTSTR path) override;

    CSubDlgFrame m_nameFrame;
    CPhysSegmentsGrid m_segments;

protected:
    void initPage() override;
    void setupSegmentColumns();
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
};

// The segment kind's cell: the size locked for an address-bounded segment, the end address for
// a size-bounded one, neither otherwise. Writes nothing.
CString physSegmentTypeCellCallback(CCallBackInfos* info);
