// The trouble codes of one DTC-DOP: the DTCs it defines and the DTCs it references, each in its
// own list. The author adds and deletes DTCs, and references DTCs defined elsewhere.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

class CDtcsDialog : public CSubDialog, public CVDlgCtrlParent {
    DECLARE_DYNAMIC(CDtcsDialog)
public:
    // object: the DTC-DOP (or its DTCS). Without DTCS the first New asks creator for it.
    CDtcsDialog(ODBObject* object, DbManager* manager, CVDlgCtrlParent* creator, bool readOnly);
    ~CDtcsDialog() override;

    BOOL OnInitDialog() override;
    void enableControls(int enable) override {}
    // Selects the DTC that a navigation path names ("Dtc::" and its short name up to ">"; without
    // the marker the name starts after the first character), in "DTCs" first, then in
    // "DTC-Refs"; false when none is named or found.
    bool selectByPath(const char16_t* path);

    // A part of a referenced DTC (its TEXT) changed: its row shows it.
    void onObjectChanged(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    // No element is made on demand here.
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl*) override {
        out = ODBObjectPtr();
        return out;
    }

    ODBObject* dtcDop() const { return m_dtcDop.get(); }
    ODBObject* dtcs() const { return m_dtcs.object(); }

    CPartCellsGrid<DtcControl, dtcCell> m_dtcList;
    CPartCellsGrid<DtcRefControl, dtcCell> m_refList;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    void setupList(CEditListControl& list, UINT id, const char16_t* name, DbObjectClass rowClass, bool references);
    bool writable() const;
    void fillReferences();
    // The DTCS the creator makes, held and shown in both lists; false when it gives none.
    bool adoptCreatedDtcs();

    ODBObjectPtr m_dtcDop;
    OmxDtcsPtr m_dtcs;
    CVDlgCtrlParent* m_creator = nullptr;
    DbManager* m_manager = nullptr;
};
