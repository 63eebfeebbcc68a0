// The properties a diagnostic service and a single-ECU job share as a DIAG-COMM: diagnostic
// class, semantic, three flags, the audience with its additional audiences, functional classes
// and protocols in a reference tree, related diag-comms, state-transition and pre-condition
// references.
#pragma once

#include <map>
#include <memory>

#include "editors/DbCheckBox.h"
#include "editors/DialogBases.h"
#include "editors/ElementMaker.h"
#include "editors/choice/ChoiceFamilies.h"
#include "hub/EditTargets.h"
#include "lists/GridInstances.h"
#include "panels/AudienceKindChoice.h"
#include "panels/PanelGrids.h"
#include "platform/mfc/afxcmn.h"

class CItemInfo;

// Related diag-comms: the referenced diag-comm, the reference, the diag-comm's layer.
ODBObjectPtr relatedDiagCommCell(ODBObject* row, int column, bool create);
// Additional audiences: 1 and 2 the LONG-NAME, 3 the DESC, others the row.
ODBObjectPtr additionalAudienceCell(ODBObject* row, int column, bool create);

class CSubDlgFrame;

// Hosts the DIAG-COMM properties panel of diagComm in the page's frame, then cuts the frame to
// end 8 pixels below the panel's reference tree.
void hostDiagCommPanel(CWnd& page, CSubDlgFrame& frame, UINT frameId, ODBObject* diagComm, bool readOnly);

class CDiagCommPropsDialog : public CSubDialog, public DiagCommPropsOps {
    DECLARE_DYNAMIC(CDiagCommPropsDialog)
public:
    CDiagCommPropsDialog(ODBObjectPtr diagComm, bool readOnly);
    ~CDiagCommPropsDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void enableControls(int) override {}

    void onNewCommand() override;
    void onDeleteCommand() override;

    bool canGoToReference() const override;
    void goToReferencedItem() override;
    void goToOrigin() override;
    // Any non-null path shows the first tab.
    bool selectSubElementByPath(LPCTSTR path);
    void showCurrentTab();

    void fillFunctClasses();
    void fillProtocols();
    int currentTab() const { return m_currentTab; }
    ODBObject* diagComm() const { return m_diagComm.object(); }

    CAudienceKindCombo m_audienceKind;
    CTabCtrl m_tabs;
    CTreeCtrl m_tree;
    CIsMandatoryCheckBoxV<OmxDiagComm> m_mandatory;
    CIsFinalCheckBoxV<OmxDiagComm> m_final;
    CIsExecutableCheckBoxV<OmxDiagComm> m_executable;
    // Makes the AUDIENCE at the first click on one of its boxes; declared before the boxes.
    CElementMaker m_audienceMaker;
    CIsSupplierCheckBoxV<OmxAudience> m_supplier;
    CIsDevelopmentCheckBoxV<OmxAudience> m_development;
    CIsManufacturingCheckBoxV<OmxAudience> m_manufacturing;
    CIsAftersalesCheckBoxV<OmxAudience> m_aftersales;
    CIsAftermarketCheckBoxV<OmxAudience> m_aftermarket;
    CPartCellsGrid<DiagCommRelatedDiagCommList, relatedDiagCommCell> m_related;
    DiagCommStateTransitionRefList m_stateTransitions;
    DiagCommPreConditionStateRefList m_preConditions;
    CPartCellsGrid<CAdditionalAudienceListControl, additionalAudienceCell> m_additionalAudiences;
    COmxDiagClassTypeDiagnosticClassCombo<OmxDiagComm> m_diagClass;
    CSemanticStringEditCombo<OmxDiagComm> m_semantic;
    HTREEITEM m_protocolsRoot = nullptr, m_functClassesRoot = nullptr;
    int m_protocolsMark = 0, m_functClassesMark = 0;

protected:
    afx_msg void OnSelchangeTab(NMHDR* nmhdr, LRESULT* result);
    afx_msg void OnDblclkTree(NMHDR* nmhdr, LRESULT* result);
    // Del deletes the selected entry, as a reference list's rows do.
    afx_msg void OnKeydownTree(NMHDR* nmhdr, LRESULT* result);
    // Enter in the tree on a functional class that resolves to nothing chooses it again, before
    // the dialog takes the key for its default button.
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnSelchangeAudienceKind();
    DECLARE_MESSAGE_MAP()

private:
    bool writable() const;
    bool treeHasFocus() const;
    void setupReferenceTree();
    void setupLists();
    HTREEITEM insertItem(HTREEITEM parent, const CString& text, DbObjectClass imageClass, uint32_t flags, ODBObject* object);
    void deleteChildren(HTREEITEM root);
    void reexpandRoots();
    // The tree's selected child item and its root (null when a root or nothing is selected).
    HTREEITEM selectedChild(HTREEITEM* root) const;
    void newInTree();
    // The selected functional class that resolves to nothing gets the class the author chooses.
    void chooseUnresolvedAgain();
    void deleteInTree();
    void goTo(bool origin);
    void commitStep();

    OmxDiagCommPtr m_diagComm;
    int m_currentTab = 0;
    std::map<HTREEITEM, std::unique_ptr<CItemInfo>> m_records;
    // The reference a protocol child or a functional class that resolves to nothing stands for.
    std::map<HTREEITEM, ODBReferencePtr> m_itemRefs;
};
