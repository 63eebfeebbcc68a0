// The page of a PHYSICAL-VEHICLE-LINK: names, TYPE from the physical link names, the pins it uses
// as check marks in the pin list of one connector of its vehicle information at a time, and its
// LINK-COMPARAM-REFS on two tabs with the value of the current complex one.
#pragma once

#include <vector>

#include "dialogs/layers/LinkComparamRefsPage.h"
#include "editors/choice/ChoiceFamilies.h"
#include "lists/GridInstances.h"
#include "lists/ReferenceLists.h"
#include "panels/PanelGrids.h"
#include "platform/mfc/afxcmn.h"

using CPhysLinkComparamRefsGrid = CPartCellsGrid<CPhysicalVehicleLinkComparamRefsControl, linkComparamRefCell>;
using CPhysLinkComplexComparamRefsGrid =
    CPartCellsGrid<CPhysicalVehicleLinkComplexComparamRefsControl, linkComparamRefCell>;

class CPhysVehicleLinkDialog : public CLinkComparamRefsPage {
    DECLARE_DYNAMIC(CPhysVehicleLinkDialog)
public:
    explicit CPhysVehicleLinkDialog(const PropertyPageArgs& args);
    ~CPhysVehicleLinkDialog() override;

    // A change of this link's pin references from elsewhere (another window, a refused write)
    // shows the connector holding them anew; other changes keep the connector the author chose.
    void onObjectChanged(ODBObject* object) override;
    void onReload() override;

    OmxPhysicalVehicleLink* link() const { return omxCast<OmxPhysicalVehicleLink>(m_element.get()); }
    // The connector of the selected entry, the pin of a row (null when none).
    ODBObject* selectedConnector() const;
    ODBObject* pinOfRow(int row) const;

    // The vehicle information's connectors, once.
    void fillConnectorList();
    // The first connector in list order that holds a pin the link uses, else the first.
    void selectLinkConnector();
    // The pins of the selected connector, in its order.
    void fillPinList();
    // A check mark on each pin the link uses.
    void updatePinChecks();

    CPhysLinkComplexComparamRefsGrid m_complexComparamRefGrid;
    CPhysLinkComparamRefsGrid m_comparamRefGrid;
    CListCtrl m_pinList;
    CComboBox m_connectorCombo;
    CSubDlgFrame m_snLnDescFrame;
    CSubDlgFrame m_valueFrame;
    OmxVehicleInformationPtr m_vehicleInformation;
    CTypeStringEditCombo<OmxPhysicalVehicleLink> m_typeCombo;
    // Set while the page refills the pin list, sets its marks or writes the pin references.
    bool m_updating = false;

protected:
    void initPage() override;
    std::vector<CEditListControl*> pageLists() override { return {&m_comparamRefGrid, &m_complexComparamRefGrid}; }
    void newInList(CEditListControl& list) override { newComparamReference(list); }
    void removeRowObject(CEditListControl&, ODBObject* object) override { removeComparamReference(object); }
    void showTabControls(int index) override;
    UINT tabId() const override;
    CSubDlgFrame* rowPanelFrame() override { return &m_valueFrame; }
    CEditListControl& simpleRefsList() override { return m_comparamRefGrid; }
    CEditListControl& complexRefsList() override { return m_complexComparamRefGrid; }
    OmxLinkComparamRefPtr appendLinkComparamRef() override;
    void removeLinkComparamRef(ODBObject* reference) override;
    const char16_t* complexTiHeader() const override { return u"TI (LongName)"; }

    afx_msg void OnSelchangeConnector();
    afx_msg void OnItemchangedPinList(NMHDR* header, LRESULT* result);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void addLayoutRules();
    bool usesPin(ODBObject* pin) const;
    std::vector<ODBObjectPtr> linkPinRefs() const;
    // Adds or removes the reference to the pin of row as its check mark says, as one step.
    void writePinOfRow(int row);
    void freeConnectorRecords();
    void freePinRecords();
    // The link's pin references as the marks last showed them.
    std::vector<ODBObjectPtr> m_pinRefsShown;
    // Pin references that resolve to nothing: ticked rows below the connector's pins; unticked, removed.
    UnresolvedCheckRows m_unresolvedPins;
};
