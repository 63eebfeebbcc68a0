/*
 * Shows the functional units of a layer on one page, and the names and services of a single unit
 * on another. Both pages build up in the same order: setUp attaches the list, adds its columns,
 * then fills it. Each command first checks for read-only, ends open edits and checks that the list
 * has the focus before it touches data. Units are appended straight to the layer, while services
 * are created and edited through a wizard. A service is tied to a unit by a reference stored in
 * the service, so the unit page finds its rows by searching the layer.
 */
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"

#include "document/DocumentJobs.h"
#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/special/SpecialTexts.h"
#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "platform/orvadb/omx.h"
#include "platform/pellacor/wizard.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewFunctionalUnitsDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewFunctionalUnitDialog, CEcuViewTaskPage)

// ---- the overview

CEcuViewFunctionalUnitsDlg::CEcuViewFunctionalUnitsDlg(OmxDiagLayerPtr layer, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_FUNCTIONALUNITS, manager, readOnly, u"Functional Units Overview",
                       u"Kelmot.chm::/Html/3A678D884B971A45BA391DCBB54EFE3A.html"),
      m_layer(layer) {
    linkEcuViewPageResources();
}

// Called here and not left to the base destructor: at this point the list control still exists,
// whereas members of this class are gone by the time the base destructor runs.
CEcuViewFunctionalUnitsDlg::~CEcuViewFunctionalUnitsDlg() { destroyView(); }

void CEcuViewFunctionalUnitsDlg::layoutRules() {
    groupToCorner(IDC_EV_UNITS_GROUP, 0, 0);
    listInGroup(IDC_EV_UNITS_GROUP, IDC_EV_UNITS_LIST);
}

void CEcuViewFunctionalUnitsDlg::setUp() {
    initList(m_units, IDC_EV_UNITS_LIST, u"IDX_ECUVIEW_FUNCTIONALUNIT_CTRL", eOmxClass_FunctClass);
    // The column ids must agree with CEcuViewFunctionalUnitControl::getCellObject. Id 0 yields the
    // long name's text object, which the OmxText editor expects, and id 1 yields the unit itself.
    addColumns(m_units, {{0, u"LongName", new CContentStringEdit<OmxText>},
                         {1, u"ShortName", new CShortNameStringEdit<OmxFunctClass>}});
    m_units.fillFromParent(m_layer);
    m_units.setReadOnly(m_readOnly);
}

void CEcuViewFunctionalUnitsDlg::onNewCommand() {
    if (m_readOnly || !m_layer) return;
    // Open edits are ended before the layer changes, so that no cell is still being edited when
    // rows are added.
    ecupage::endEdits({&m_units});
    if (!ecupage::focusedList({&m_units})) return;
    // No wizard: the list takes the unit from the insertion it hears.
    OmxFunctClassPtr unit = m_layer->appendFunctClasss();
    // The list has already heard of the unit when its name is set. The long name is a separate
    // object that a new unit may not have yet, hence the creating getter.
    if (unit) unit->getOrCreateLongName()->setContent(makeNewElementName(eOmxClass_FunctClass).GetString());
}

void CEcuViewFunctionalUnitsDlg::onDeleteCommand() {
    if (m_readOnly || !m_layer) return;
    ecupage::endEdits({&m_units});
    if (!ecupage::focusedList({&m_units})) return;
    // The callback removes from this page's layer, which fits only units that the layer itself
    // holds. Rows filled in as kEcuRowInherited belong to another layer.
    ecupage::deleteSelectedOwnRows(m_units, 8, [this](ODBObject* unit) { m_layer->removeFunctClasss(unit); });
}

// ---- one unit's services

CEcuViewFunctionalUnitDialog::CEcuViewFunctionalUnitDialog(OmxFunctClassPtr unit, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_FUNCTIONALUNIT, manager, readOnly, u"Functional Unit Content",
                       u"Kelmot.chm::/Html/8AF55FD50FF3294BA7B7FF117C5A53A8.html"),
      m_unit(unit) {
    linkEcuViewPageResources();
}

CEcuViewFunctionalUnitDialog::~CEcuViewFunctionalUnitDialog() { destroyView(); }

void CEcuViewFunctionalUnitDialog::layoutRules() {
    // Each row names the control it follows: 0 for the first, the long name label for the second,
    // the short name label for the group. A row added in between has to be worked into this chain.
    labelRow(IDC_EV_LONGNAME_LABEL, IDC_EV_LONGNAME, 0);
    labelRow(IDC_EV_SHORTNAME_LABEL, IDC_EV_SHORTNAME, IDC_EV_LONGNAME_LABEL);
    groupToCorner(IDC_EV_SERVICES_GROUP, IDC_EV_SHORTNAME_LABEL, 0);
    listInGroup(IDC_EV_SERVICES_GROUP, IDC_EV_SERVICES_LIST);
}

void CEcuViewFunctionalUnitDialog::setUp() {
    m_longName.SubclassDlgItem(IDC_EV_LONGNAME, this);
    // The long name is read with the getter that doesn't create it, so opening the page leaves a
    // unit without one unchanged. Creating it is left to the callback, which needs a non-null
    // unit.
    bindText(m_longName, m_unit.object(), m_unit ? m_unit->getLongName().object() : nullptr,
             [this] { return ODBObjectPtr(m_unit->getOrCreateLongName()); });
    m_shortName.SubclassDlgItem(IDC_EV_SHORTNAME, this);
    // The cast doesn't adjust the address, so it relies on the unit and its OmxNamedObject part
    // starting at the same place.
    m_shortName.bindTyped(m_unit ? reinterpret_cast<OmxNamedObject*>(m_unit.object()) : nullptr, nullptr, m_readOnly);
    initList(m_services, IDC_EV_SERVICES_LIST, u"IDX_ECUVIEW_DIAGNOSTICSERVICE_CTRL", eOmxClass_DiagService);
    // Id 0 is served by the service's request, which is why its editor is typed on OmxRequest; ids
    // 1 and 2 get the service itself.
    addColumns(m_services, {{0, u"SID", new CServiceIDShowOnly<OmxRequest>, true},
                            {1, u"Service Name", new CSnLnStringEdit<OmxDiagService>},
                            {2, u"Source", new CSourceEdit, true}});
    m_services.m_changeDisabled = false;
    // Without a page manager the layer is empty, and the fill then returns without adding a row.
    m_services.fillFromParent(m_unit, m_pageManager ? m_pageManager->getCurrentDiagLayer() : OmxDiagLayerPtr());
    m_services.setReadOnly(m_readOnly);
}

void CEcuViewFunctionalUnitDialog::onNewCommand() {
    // The layer is asked for at each command and not kept from setUp, so the new service goes into
    // the layer that is current now.
    OmxDiagLayerPtr layer = m_pageManager ? m_pageManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (m_readOnly || !layer) return;
    ecupage::endEdits({&m_services});
    if (!ecupage::focusedList({&m_services})) return;
    ecupage::CreateSteps steps;
    // The service gets its reference to the unit before the wizard opens. The list recognises its
    // services by that reference alone, so without it the new service would be missing after the
    // next reload.
    steps.create = [&]() -> ODBObjectPtr {
        OmxDiagServicePtr service{layer->appendDiagComms(eOmxClass_DiagService)};
        if (service && m_unit) service->addFunctClassRefs(m_unit.object());
        return service;
    };
    steps.wizard = [&](ODBObject* service, HBITMAP bitmap) -> std::unique_ptr<CDialog> {
        return std::make_unique<CWizardService>(u"Service Wizard", importProgressCallback, layer.get(),
                                                reinterpret_cast<OmxDiagComm*>(service), 1, nullptr, 0, bitmap,
                                                nullptr, bitmap);
    };
    // The steps capture local variables by reference, so they have to run before this method
    // returns.
    ecupage::createWithWizard(m_pageManager, steps);
}

void CEcuViewFunctionalUnitDialog::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_services});
    if (!ecupage::focusedList({&m_services})) return;
    OmxDiagLayerPtr layer = m_pageManager ? m_pageManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    // The service already exists and already refers to the unit, so editing needs only the wizard
    // and no create step.
    ecupage::editSelectedRow(m_pageManager, m_services, eOmxClass_DiagService, [&](ODBObject* service, HBITMAP bitmap) -> std::unique_ptr<CDialog> {
        return std::make_unique<CWizardService>(u"Service Wizard", importProgressCallback, layer.get(),
                                                reinterpret_cast<OmxDiagComm*>(service), 0, nullptr, 0, bitmap,
                                                nullptr, nullptr);
    });
}

void CEcuViewFunctionalUnitDialog::onDeleteCommand() {
    OmxDiagLayerPtr layer = m_pageManager ? m_pageManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (m_readOnly || !layer) return;
    ecupage::endEdits({&m_services});
    if (!ecupage::focusedList({&m_services})) return;
    // Takes the service out of the layer, not just out of this unit. A service that refers to two
    // units disappears from both.
    ecupage::deleteSelectedOwnRows(m_services, 14, [&](ODBObject* service) { layer->removeDiagComms(service); });
}
