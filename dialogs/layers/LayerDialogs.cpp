/*
 * Connects the layer pages to the rest of the program by filling hooks and registries that other
 * modules own. After installLayerDialogs has run, the navigators open the layer dialog through
 * locationDialogs, a field asks for ticked comparam specs through editorServices, and property
 * pages are made by name through the registered factories. The preselect dialog is a plain modal
 * call that hands its choice back through reference parameters.
 */
#include "dialogs/layers/LayerDialogs.h"

#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ComparamValueDialog.h"
#include "dialogs/layers/ComparameterDialog.h"
#include "dialogs/layers/ComplexComparamValueDialog.h"
#include "dialogs/layers/ComplexComparameterDialog.h"
#include "dialogs/layers/LocationDialog.h"
#include "dialogs/layers/LogicalLinkDialog.h"
#include "dialogs/layers/PhysVehicleLinkDialog.h"
#include "dialogs/layers/PreselectLocationDlg.h"
#include "dialogs/layers/ProtStackDialog.h"
#include "dialogs/layers/SmallPages.h"
#include "dialogs/layers/VarPatternDlg.h"
#include "dialogs/layers/VehiclePages.h"
#include "editors/EditorServices.h"
#include "navigators/LocationDialogs.h"
#include "navigators/PropertyPages.h"

namespace {
// A range test on class ids: it holds as long as the editable layer kinds stay one unbroken run
// from Protocol to EcuVariant in the enumeration.
bool isEditableLayerKind(DbObjectClass cls) { return cls >= eOmxClass_Protocol && cls <= eOmxClass_EcuVariant; }
}  // namespace

void installLayerDialogs() {
    locationDialogs().editLayer = [](ODBObject* layer, DbManager* manager, bool readOnly, CWnd* parent) -> INT_PTR {
        // A missing layer or another class counts as a cancelled dialog, so the caller needs no
        // separate error path.
        if (!layer || !isEditableLayerKind(layer->getClassId())) return IDCANCEL;
        CLocationDialog dialog(OmxNamedObjectPtr(layer), manager, readOnly, parent);
        return dialog.DoModal();
    };
    editorServices().checkedComparamSpecs = [](CWnd* field) -> std::vector<ODBObjectPtr> {
        // Climbs the parent windows until it meets the layer dialog, so the field may sit at
        // whatever depth inside it. A null field, or one hosted elsewhere, yields an empty list.
        for (CWnd* w = field ? field->GetParent() : nullptr; w; w = w->GetParent())
            if (auto* dialog = dynamic_cast<CLocationDialog*>(w)) return dialog->checkedComparamSpecs();
        return {};
    };
    baseValueDialogFactory() = [](BaseValueArray* values, ODBObjectPtr* owner, DbManager* manager,
                                  bool readOnly) -> CBaseValuePanel* {
        return new CBaseValueDialog(values, owner ? *owner : ODBObjectPtr(), manager, readOnly);
    };
    registerPropertyPage("CComparameterDialog", [](const PropertyPageArgs& a) -> CDialog* {
        return new CComparameterDialog(a.element, a.subset, a.manager, a.readOnly);
    });
    registerPropertyPage("CComplexComparameterDialog", [](const PropertyPageArgs& a) -> CDialog* {
        return new CComplexComparameterDialog(a.element, a.subset, a.manager, a.readOnly);
    });
    registerSmallPages();
    registerElementPage<CComparamValueDialog>("CComparamValueDialog");
    registerElementPage<CComplexComparamValueDialog>("CComplexComparamValueDialog");
    registerElementPage<CLogicalLinkDialog>("CLogicalLinkDialog");
    registerElementPage<CProtStackDialog>("CProtStackDialog");
    registerElementPage<CVehicleInfoDialog>("CVehicleInfoDialog");
    registerElementPage<CVehicleConnectorDialog>("CVehicleConnectorDialog");
    registerElementPage<CPhysVehicleLinkDialog>("CPhysVehicleLinkDialog");
    registerElementPage<CVarPatternDlg>("CVarPatternDlg");
}

INT_PTR runPreselectLocationDialog(DbManager* manager, DbObjectClass presetClass, const CString& presetContainer,
                                   CWnd* parent, DbObjectClass& chosenClass, OmxDiagLayerContainerPtr& chosenContainer) {
    CPreselectLocationDlg dialog(manager, presetClass, presetContainer, parent);
    const INT_PTR result = dialog.DoModal();
    // On any other result the two output parameters keep what the caller put in them.
    if (result == IDOK) {
        chosenClass = dialog.m_layerType;
        chosenContainer = dialog.m_container;
    }
    return result;
}
