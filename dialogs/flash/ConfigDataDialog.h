// The page of a CONFIG-DATA: its configuration records, and its valid base variants beside the
// ECU variant references of the chosen one.
#pragma once

#include "lists/GridInstances.h"
#include "lists/ReferenceLists.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

using CConfigRecordsGrid = CPartCellsGrid<CConfigRecordControl, namedParamCell>;

class CConfigDataDialog : public CElementPage {
    DECLARE_DYNAMIC(CConfigDataDialog)
public:
    explicit CConfigDataDialog(const PropertyPageArgs& args);

    // A VALID-BASE-VARIANT chosen in a list shows the references of the grid's current row.
    void onListSelection(ODBObject* object) override;
    void onDeleteCommand() override;
    void refreshEcuVariantRefs();

    CSubDlgFrame m_nameFrame;
    CValidBaseVariantControl m_validBaseVariants;
    CEcuVariantRefsControl m_ecuVariantRefs;
    CConfigRecordsGrid m_configRecords;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void afterDelete(CEditListControl& list) override;
    OmxValidBaseVariantPtr currentValidBaseVariant() const;
    DECLARE_MESSAGE_MAP()
};
