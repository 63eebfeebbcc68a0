// The page of a variant's DYN-DEFINED-SPEC: its mode infos and, for the selected one, its three
// message references, supported dynamic identifiers and selection tables.
#pragma once

#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "lists/ReferenceLists.h"
#include "panels/ElementPage.h"

class CDynDefinedSpecDialog : public CElementPage {
    DECLARE_DYNAMIC(CDynDefinedSpecDialog)
public:
    explicit CDynDefinedSpecDialog(const PropertyPageArgs& args);
    ~CDynDefinedSpecDialog() override;

    void onListSelection(ODBObject* object) override;
    void onReload() override;

    // The details of the mode info in the current row (none: emptied and disabled).
    void refreshModeInfoDetails();
    void enableModeInfoControls(bool enable);
    ODBObject* selectedModeInfo() const { return m_modeInfo.object(); }

    CDynIdDefModeInfoControl m_modeInfos;
    CSupportedDynIdControl m_supported;
    CTableRefsControl m_tableRefs;
    CClearDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo> m_clear;
    CReadDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo> m_read;
    CDynDefMessageRefRefCtrl<OmxDynIdDefModeInfo> m_define;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_supported, &m_tableRefs, &m_modeInfos}; }
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;
    void deleteWithoutList() override { refreshModeInfoDetails(); }
    DECLARE_MESSAGE_MAP()

private:
    void refillTableRefs();
    OmxDynIdDefModeInfoPtr m_modeInfo;
};
