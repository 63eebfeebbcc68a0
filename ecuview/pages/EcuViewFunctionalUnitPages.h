// The functional units of the shown layer, and the services of one functional unit.
#pragma once

#include "ecuview/pages/EcuViewLists.h"
#include "ecuview/pages/EcuViewTaskPage.h"
#include "editors/text/NameFamilies.h"

// Has no onEditCommand, unlike the page below: a unit's names are edited in the list's cells,
// without a wizard.
class CEcuViewFunctionalUnitsDlg : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewFunctionalUnitsDlg)
public:
    CEcuViewFunctionalUnitsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewFunctionalUnitsDlg() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    CEcuViewFunctionalUnitControl& unitList() { return m_units; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    // Kept for the page's whole life; the new and delete commands act on this layer and do nothing
    // when it is null.
    OmxDiagLayerPtr m_layer;
    CEcuViewFunctionalUnitControl m_units;
};

// Keeps the unit but no layer. Filling the list and running commands use the page manager's
// current layer.
class CEcuViewFunctionalUnitDialog : public CEcuViewTaskPage {
    DECLARE_DYNAMIC(CEcuViewFunctionalUnitDialog)
public:
    CEcuViewFunctionalUnitDialog(OmxFunctClassPtr unit, DbManager* manager, bool readOnly, CWnd* parent = nullptr);
    ~CEcuViewFunctionalUnitDialog() override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onEditCommand() override;
    CEcuViewDiagnosticServiceControl& serviceList() { return m_services; }

protected:
    void layoutRules() override;
    void setUp() override;

private:
    OmxFunctClassPtr m_unit;
    // Edits the unit's text object, which may not exist yet, whereas the short name field is bound
    // to the unit itself.
    CContentStringEdit<OmxText> m_longName;
    CShortNameStringEdit<OmxNamedObject> m_shortName;
    CEcuViewDiagnosticServiceControl m_services;
};
