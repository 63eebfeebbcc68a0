// The page of a MULTIPLE-ECU-JOB: semantic, executable flag, audience, the references to
// functional classes and diagnostic layers in a tree, and on four tabs the prog codes with the
// libraries of the current one, the input, output and negative output parameters.
#pragma once

#include <map>
#include <memory>

#include "editors/DbCheckBox.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

class CItemInfo;

class CMultipleECUJobDlg : public CElementPage {
    DECLARE_DYNAMIC(CMultipleECUJobDlg)
public:
    explicit CMultipleECUJobDlg(const PropertyPageArgs& args);
    ~CMultipleECUJobDlg() override;

    bool selectSubElementByPath(LPCTSTR path) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onListSelection(ODBObject* object) override;
    void onObjectChanged(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    // After undo and redo: both halves of the tree anew, so no item names a reference that went.
    void onReload() override;

    OmxMultipleEcuJob* job() const { return omxCast<OmxMultipleEcuJob>(m_element.get()); }
    void fillFunctClassRefs();
    void fillDiagLayerRefs();

    CTreeCtrl m_tree;
    HTREEITEM m_functClassesRoot = nullptr, m_diagLayersRoot = nullptr;
    CProgCodeControlMultipleECUJob m_progCodes;
    CPartCellsGrid<CNegOutputParamControlMulECUJob, namedParamCell> m_negOutputs;
    CLibraryRefsControl m_libraries;
    CSubDlgFrame m_nameFrame, m_inputFrame, m_outputFrame;
    CSemanticStringEdit<OmxMultipleEcuJob> m_semantic;
    CIsExecutableCheckBoxV<OmxMultipleEcuJob> m_executable;
    CIsSupplierCheckBoxV<OmxAudience> m_supplier;
    CIsDevelopmentCheckBoxV<OmxAudience> m_development;
    CIsManufacturingCheckBoxV<OmxAudience> m_manufacturing;
    CIsAftersalesCheckBoxV<OmxAudience> m_aftersales;
    CIsAftermarketCheckBoxV<OmxAudience> m_aftermarket;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_progCodes, &m_negOutputs, &m_libraries}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    afx_msg void OnDblclkTree(NMHDR* nmhdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    bool treeHasFocus();
    HTREEITEM insertItem(HTREEITEM parent, const CString& text, DbObjectClass imageClass, ODBObject* object,
                         ODBReferencePtr reference = {});
    void insertReferenceItem(HTREEITEM root, const ODBReferencePtr& reference, const ODBObjectPtr& target,
                             DbObjectClass imageClass);
    void deleteChildren(HTREEITEM root);
    // The item's record, and for a child the reference it shows: Delete finds that reference
    // even when its target no longer resolves.
    struct TreeRecord {
        std::unique_ptr<CItemInfo> info;
        ODBReferencePtr reference;
    };
    std::map<HTREEITEM, TreeRecord> m_records;
};
