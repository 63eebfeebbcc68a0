// The properties dialog of a MULTIPLE-ECU-JOB-SPEC: its names, and which ECU-SHARED-DATA
// layers of the database it imports (applied on OK; Cancel puts the names back).
#pragma once

#include <vector>

#include "editors/DialogBases.h"
#include "hub/DbView.h"
#include "lists/ReferenceLists.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/dlgalign.h"

class CMultipleEcuJobSpecDialog : public CDialog, public DbView {
    DECLARE_DYNAMIC(CMultipleEcuJobSpecDialog)
public:
    CMultipleEcuJobSpecDialog(OmxMultipleEcuJobSpecPtr spec, DbManager* manager, CWnd* parent);
    ~CMultipleEcuJobSpecDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Every ECU-SHARED-DATA of every container of the database root.
    void collectEcuSharedData();
    // Adds the import references of the checked layers and removes those of the unchecked ones.
    void applyImportReferences();

    CListCtrl m_layers;
    std::vector<OmxDiagLayerPtr> m_sharedData;
    // IMPORT-REFs that resolve to nothing: ticked rows; unticked, OK removes them.
    UnresolvedCheckRows m_unresolved;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    int importIndex(ODBObject* layer) const;
    void restoreNames();

    OmxMultipleEcuJobSpecPtr m_spec;
    DbManager* m_dbManager = nullptr;
    CSubDlgFrame m_nameFrame;
    CDlgAlign m_layout;
    bool m_initialised = false;
    HICON m_icon = nullptr;  // the caption's, made for this dialog
    CString m_shortName, m_longName, m_longNameTi, m_desc, m_descTi;
    bool m_hadLongName = false, m_hadDesc = false;
};

// The modal dialog as the Expert-View's commands open it: IDOK or IDCANCEL.
INT_PTR editMultipleEcuJobSpecModal(OmxMultipleEcuJobSpecPtr spec, DbManager* manager, CWnd* parent);
