// The modal properties dialog of one diagnostic layer: its names, and in check-box lists over
// the whole database its parents, its comparam spec and its imports, written on OK after the
// parent rules.
#pragma once

#include <vector>

#include "editors/DialogBases.h"
#include "editors/reference/SpecialRefs.h"
#include "hub/DbView.h"
#include "lists/ReferenceLists.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/dlgalign.h"

class CSnLnDescSubDlg;

class CLocationDialog : public CDialog, public DbView {
    DECLARE_DYNAMIC(CLocationDialog)
public:
    CLocationDialog(OmxNamedObjectPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CLocationDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The parent rules on OK: false after their message was shown.
    bool checkParentRules();
    // False, with its line appended, when one ECU shared data is ticked as parent and as import.
    bool checkSharedDataConflict(CString& message);
    // The COMPARAM-SPECs ticked in list 1459 now, in list order.
    std::vector<ODBObjectPtr> checkedComparamSpecs();

    bool isReadOnly() const { return m_readOnly; }
    DbObjectClass layerKind() const { return m_kind; }
    ODBObject* layer() const { return m_layer.get(); }
    CSnLnDescSubDlg* namingPanel() const;
    // The list of that control id, or null.
    CListCtrl* list(UINT id);
    // The item of that list whose candidate is object (compared as layers), -1 when none.
    int findItem(CListCtrl& list, ODBObject* object) const;

    CListCtrl m_imports, m_specs, m_protocols, m_functionalGroups, m_sharedParents, m_baseVariants;
    CSubDlgFrame m_namingFrame;
    CProtStackHandMadeRefRefCtrl<OmxProtocol> m_protStack;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    void collectCandidates();
    void fillLists();
    void enableLists();
    void checkCurrentParents();
    void checkParentItem(ODBObject* parent);
    // A PARENT-REF that resolves to nothing: a ticked row of the list of its kind, shown as a
    // reference field shows it; unticked, OK removes the PARENT-REF.
    void showUnresolvedParents();
    void checkComparamSpecAndImports();

    void showKindControls();
    void addGroupLayout();

    // The write-back on OK.
    void removeUncheckedParents(CListCtrl& list);
    void removeParentRef(ODBObject* parent);
    void addCheckedParents(CListCtrl& list);
    void addParentRef(ODBObject* parent);
    void applyComparamSpecAndImportRefs();

    static int parentRefKindOf(ODBObject* layer);
    static int parentRefKindOfClass(DbObjectClass layerClass);
    // The candidate (or PARENT-REF) of a row; null for the row of an unresolved reference.
    ODBObject* itemObject(const CListCtrl& list, int item) const;
    int checkedCount(CListCtrl& list) const;
    // The lists the layer's kind writes its parents from, in their order.
    std::vector<CListCtrl*> parentLists();

    OmxNamedObjectPtr m_layer;
    DbObjectClass m_kind = 0;
    bool m_readOnly = false;
    std::vector<ODBObjectPtr> m_candidates;
    // An IMPORT-REF or the COMPARAM-SPEC-REF that resolves to nothing: a ticked row of its list;
    // an unticked IMPORT-REF goes on OK.
    UnresolvedCheckRows m_unresolved;
    CDlgAlign m_layout;
    HICON m_icon = nullptr;
    MString m_savedShortName, m_savedLongName, m_savedLongNameTi, m_savedDescription, m_savedDescriptionTi;
};
