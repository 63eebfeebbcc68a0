// The page of an ECU-MEM-CONNECTOR: its ECU memory reference, the layers and base variants it
// references, its flash classes, its session descriptions with the flash classes and audience
// of the chosen one, and its identification descriptions.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"

using CLayerRefsGrid = CPartCellsGrid<CLayerRefControl, namedParamCell>;
using CAllVariantRefsGrid = CPartCellsGrid<CAllVariantRefControl, namedParamCell>;
using CFlashClassesGrid = CPartCellsGrid<CFlashClassControl, namedParamCell>;
using CSessionDescsGrid = CPartCellsGrid<CSessionDescControl, namedParamCell>;
using CFlashClassRefsGrid = CPartCellsGrid<CFlashClassRefControl, namedParamCell>;

class CEcuMemConnectorDialog : public CElementPage {
    DECLARE_DYNAMIC(CEcuMemConnectorDialog)
public:
    explicit CEcuMemConnectorDialog(const PropertyPageArgs& args);

    // "<IdentDesc", "<FlashClass" and "<SessionDesc" (with the named row) in that order; any
    // other text shows the layer references. Null, or a session description not found, is false.
    bool selectSubElementByPath(LPCTSTR path) override;
    // A SESSION-DESC chosen in a list shows its flash class references and audience.
    void onListSelection(ODBObject* object) override;
    void clearFlashClassRefs();

    CSubDlgFrame m_nameFrame;
    CEcuMemRefRefCtrl<OmxEcuMemConnector> m_ecuMemRef;
    CFlashClassesGrid m_flashClasses;
    CLayerRefsGrid m_layerRefs;
    CAllVariantRefsGrid m_allVariantRefs;
    CSessionDescsGrid m_sessionDescs;
    CFlashClassRefsGrid m_flashClassRefs;
    CIdendDescControl m_identDescs;
    CIsSupplierCheckBoxV<OmxAudience> m_isSupplier;
    CIsDevelopmentCheckBoxV<OmxAudience> m_isDevelopment;
    CIsManufacturingCheckBoxV<OmxAudience> m_isManufacturing;
    CIsAftersalesCheckBoxV<OmxAudience> m_isAftersales;
    CIsAftermarketCheckBoxV<OmxAudience> m_isAftermarket;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void setupReferenceGrid(CEditListControl& grid, UINT id, const char16_t* listName, DbObjectClass rowClass);
    void setupFlashClassColumns();
    void setupSessionDescColumns();
    void setupFlashClassRefColumns();
    void setupIdentDescColumns();
    void bindAudienceBoxes();
    OmxSessionDescPtr currentSessionDesc() const;
    DECLARE_MESSAGE_MAP()
};
