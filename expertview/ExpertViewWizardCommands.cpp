// The wizard commands of the Expert-View: each row says which wizard opens with which title, what
// the command needs, which element it makes before the wizard and what follows an OK. Every
// wizard runs in the wizard bracket, so that Cancel leaves nothing of the command behind.
#include <memory>

#include "document/DocumentJobs.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/LayerCopies.h"
#include "expertview/NotificationSuspension.h"
#include "navigators/WizardBitmap.h"
#include "expertview/resources/resource.h"
#include "hub/DbManager.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/odb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

using namespace kelmot::ev;

namespace {

// OnWizardCommand checks these before any element is made. The two container values end in a
// message box when the database has no fitting container, while a missing layer ends the command
// silently. Nothing still requires a database root, because the new element is appended to it.
enum class Needs { Layer, ContainerWithProtocol, ContainerWithBaseVariant, Nothing };
// Picks the constructor in makeWizard, and for the variant wizards also the cast in reportVariant.
// A new value needs a case in makeWizard, since its result is dereferenced without a check.
enum class Wizard { Service, Message, Dop, Unit, Dtc, BaseVariant, EcuVariant, EcuVariantFromExisting, VehicleInfo };
// Read only after the bracket reports a successful run. Select and ShowLocation use the element
// made before the wizard, so they belong only in rows that have an element function. ReportVariant
// instead asks the finished wizard for what it made.
enum class After { Select, Nothing, ReportVariant, ShowLocation };

// Filled by OnWizardCommand before an element function sees it. The layer is certain only in rows
// with Needs::Layer; the wizard that starts from an existing variant may run with a null one, and
// in the other rows it stays null. The current element is set only when the row names a class.
struct Context {
    DbManager* manager = nullptr;
    OmxKelmotDbPtr root;
    OmxDiagLayerPtr layer;
    // The current element, of the class the row needs.
    ODBObjectPtr current;
};

// The element the wizard edits; null stops the command.
using MakeElement = ODBObjectPtr (*)(Context&);

// The fields depend on each other: the element function must make the class that makeWizard casts
// to for this wizard, and a function that uses the layer needs Needs::Layer. Rows that give no
// commit value get AfterWizard.
struct WizardRow {
    UINT command;
    Wizard wizard;
    const char16_t* title;
    Needs needs;
    DbObjectClass currentClass;   // the current element's class the command needs, 0 none
    MakeElement element;          // null: the wizard gets no element
    After after;
    CWizardBracket::SecondCommit commit = CWizardBracket::SecondCommit::AfterWizard;
};

// Dereferences the layer unchecked, so it may be called only for rows with Needs::Layer. It can
// create the dictionary, which is a change to the database and therefore has to happen inside the
// bracket.
OmxDiagDataDictionarySpecPtr dictionaryOf(Context& c) { return c.layer->getOrCreateDiagDataDictionarySpec(); }

ODBObjectPtr newService(Context& c) { return c.layer->appendDiagComms(eOmxClass_DiagService); }
ODBObjectPtr newRequest(Context& c) { return c.layer->appendRequests(); }
ODBObjectPtr newResponse(Context& c) { return c.layer->appendPosResponses(); }

// The category is a template argument so that each instance is a plain function that fits
// MakeElement and can stand in the table.
template <eOmxCompuCategory Category>
ODBObjectPtr newDop(Context& c) {
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(c);
    OmxDataObjectPropPtr dop = dictionary ? dictionary->appendDataObjectProps() : OmxDataObjectPropPtr();
    // The chain passes a null along instead of testing at each step: no dictionary gives no DOP,
    // and no DOP gives no compu method. A DOP whose compu method cannot be had is still returned,
    // only without the category set.
    if (OmxCompuMethodPtr compu = dop ? dop->getOrCreateCompuMethod() : OmxCompuMethodPtr())
        orvadb::setCompuCategory(compu.object(), Category);
    return dop;
}

ODBObjectPtr newStructure(Context& c) {
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(c);
    return dictionary ? ODBObjectPtr(dictionary->appendStructures()) : ODBObjectPtr();
}

// Up to three objects can come into being here: the dictionary, its unit spec and the unit. If the
// last one fails, the first two may already exist, which is why the caller undoes the bracket on
// null.
ODBObjectPtr newUnit(Context& c) {
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(c);
    OmxUnitSpecPtr units = dictionary ? dictionary->getOrCreateUnitSpec() : OmxUnitSpecPtr();
    return units ? ODBObjectPtr(units->appendUnits()) : ODBObjectPtr();
}

ODBObjectPtr newDtcDop(Context& c) {
    OmxDiagDataDictionarySpecPtr dictionary = dictionaryOf(c);
    return dictionary ? ODBObjectPtr(dictionary->appendDtcDops()) : ODBObjectPtr();
}

// Used for services, requests, responses and DOPs. An inherited source gives a copy that overrides
// it under the same names; any other source gives a copy with the prefix and a free short name.
ODBObjectPtr copyNamedAsCopy(Context& c) {
    // Asked before the copy hides what the layer inherits.
    const bool keepNames = copyKeepsNames(c.current.get(), c.layer);
    ODBObjectPtr copy = copyIntoLayer(c.layer, c.current.get());
    if (copy && !keepNames) nameAsCopy(copy.get());
    return copy;
}

// Units keep the names of their source in every case, so copyKeepsNames is not asked.
ODBObjectPtr copyKeepingNames(Context& c) { return copyIntoLayer(c.layer, c.current.get()); }

// The row admits only a DiagService as the current element, which the conversion relies on. The
// request is renamed along with the service, as renameRequest is left at its default.
ODBObjectPtr copyWithRequest(Context& c) { return copyServiceAndRequest(c.layer, OmxDiagServicePtr(c.current)); }

// Uses the root unchecked; OnWizardCommand has turned back a null root for rows with
// Needs::Nothing.
ODBObjectPtr newVehicleInfoSpec(Context& c) { return c.root->appendVehicleInfoSpecs(); }

constexpr auto kAfterWizard = CWizardBracket::SecondCommit::AfterWizard;
constexpr auto kBeforeWizard = CWizardBracket::SecondCommit::BeforeWizard;

// One row for each command; if an id stood here twice, the later row would win, because the search
// does not stop at a match. Rows with a null element function hand the wizard a null element:
// ID_NEW_DOP therefore selects nothing afterwards, and the variant rows report what the wizard
// itself made.
const WizardRow kWizardRows[] = {
    {ID_NEW_SERVICE, Wizard::Service, u"Service Wizard", Needs::Layer, 0, newService, After::Select},
    {ID_COPY_SERVICE, Wizard::Service, u"Service Wizard", Needs::Layer, eOmxClass_DiagService, copyNamedAsCopy, After::Select},
    {ID_COPY_SERVICE_AND_REQUEST, Wizard::Service, u"Service Wizard", Needs::Layer, eOmxClass_DiagService, copyWithRequest,
     After::Select},
    {ID_NEW_REQUEST, Wizard::Message, u"Request Wizard", Needs::Layer, 0, newRequest, After::Select},
    {ID_COPY_REQUEST, Wizard::Message, u"Request Wizard", Needs::Layer, eOmxClass_Request, copyNamedAsCopy, After::Select},
    {ID_NEW_RESPONSE, Wizard::Message, u"Response Wizard", Needs::Layer, 0, newResponse, After::Select},
    {ID_COPY_RESPONSE, Wizard::Message, u"Response Wizard", Needs::Layer, eOmxClass_PosResponse, copyNamedAsCopy,
     After::Select},
    {ID_NEW_DOP, Wizard::Dop, u"Dop Wizard", Needs::Layer, 0, nullptr, After::Nothing},
    {ID_NEW_DOP_IDENTICAL, Wizard::Dop, u"Dop Wizard", Needs::Layer, 0, newDop<eOmxCompuCategory_Identical>, After::Select},
    {ID_NEW_DOP_LINEAR, Wizard::Dop, u"Dop Wizard", Needs::Layer, 0, newDop<eOmxCompuCategory_Linear>, After::Select},
    {ID_NEW_DOP_TEXTTABLE, Wizard::Dop, u"Dop Wizard", Needs::Layer, 0, newDop<eOmxCompuCategory_Texttable>, After::Select},
    {ID_NEW_DOP_STRUCTURE, Wizard::Dop, u"Dop Wizard", Needs::Layer, 0, newStructure, After::Select},
    {ID_COPY_DOP, Wizard::Dop, u"Dop Wizard", Needs::Layer, eOmxClass_DataObjectProp, copyNamedAsCopy, After::Select},
    {ID_NEW_UNIT, Wizard::Unit, u"Unit Wizard", Needs::Layer, 0, newUnit, After::Select},
    {ID_COPY_UNIT, Wizard::Unit, u"Unit Wizard", Needs::Layer, eOmxClass_Unit, copyKeepingNames, After::Select},
    {ID_NEW_ERROR_MEMORY, Wizard::Dtc, u"Dtc-Dop Wizard", Needs::Layer, 0, newDtcDop, After::Select, kBeforeWizard},
    {ID_INSERT_BASE_VARIANT, Wizard::BaseVariant, u"Variant Wizard", Needs::ContainerWithProtocol, 0, nullptr,
     After::ReportVariant},
    {ID_INSERT_ECU_VARIANT, Wizard::EcuVariant, u"Variant Wizard", Needs::ContainerWithBaseVariant, 0, nullptr,
     After::ReportVariant},
    {ID_ECU_VARIANT_FROM_EXISTING, Wizard::EcuVariantFromExisting, u"Variant Wizard", Needs::ContainerWithBaseVariant, 0,
     nullptr, After::ReportVariant},
    {ID_INSERT_VEHICLE_INFO_SPEC, Wizard::VehicleInfo, u"Vehicle Information Wizard", Needs::Nothing, 0,
     newVehicleInfoSpec, After::ShowLocation, kAfterWizard},
};

// The casts are unchecked and trust the table: each row's element function has to return the class
// its wizard expects. Element is null for rows without such a function, and the bitmap handle must
// stay valid as long as the wizard lives.
std::unique_ptr<CPellacorWizard> makeWizard(const WizardRow& row, const Context& c, ODBObject* element, HBITMAP bitmap) {
    OmxDiagLayer* layer = c.layer.get();
    OmxKelmotDb* root = c.root.get();
    switch (row.wizard) {
    case Wizard::Service:
        return std::make_unique<CWizardService>(row.title, importProgressCallback, layer, static_cast<OmxDiagComm*>(element),
                                                1, nullptr, 0, bitmap, nullptr, bitmap);
    case Wizard::Message:
        // Requests and responses share one wizard kind, so the element itself decides which
        // constructor is called. It is dereferenced here, so a Message row must have an element
        // function.
        if (element->isA(eOmxClass_Request))
            return std::make_unique<CWizardMessage>(row.title, importProgressCallback, layer,
                                                    static_cast<OmxRequest*>(element), nullptr, 0, bitmap, nullptr, bitmap);
        return std::make_unique<CWizardMessage>(row.title, importProgressCallback, layer, static_cast<OmxResponse*>(element),
                                                nullptr, 0, bitmap, nullptr, bitmap);
    case Wizard::Dop:
        return std::make_unique<CWizardDOP>(row.title, nullptr, layer, static_cast<OmxNamedObject*>(element), 0, bitmap,
                                            nullptr, bitmap);
    case Wizard::Unit:
        return std::make_unique<CWizardUnit>(row.title, nullptr, layer, nullptr, static_cast<OmxUnit*>(element), 0, bitmap,
                                             nullptr, bitmap);
    case Wizard::Dtc:
        return std::make_unique<CWizardDTC>(row.title, layer, static_cast<OmxDopBase*>(element), nullptr, 0, bitmap,
                                            nullptr, bitmap);
    case Wizard::BaseVariant:
        return std::make_unique<CWizardBaseVariant>(root, nullptr, bitmap, nullptr, bitmap, row.title, nullptr, 0);
    case Wizard::EcuVariant:
        return std::make_unique<CWizardEcuVariant>(root, nullptr, nullptr, bitmap, nullptr, bitmap, row.title, nullptr, 0);
    case Wizard::EcuVariantFromExisting: {
        // The current layer is the existing variant when it is an ECU-VARIANT.
        OmxEcuVariantPtr existing(c.layer);
        return std::make_unique<CWizardEcuVariantFromExisting>(root, nullptr, nullptr, existing.get(), bitmap, nullptr,
                                                               bitmap, row.title, nullptr, 0);
    }
    case Wizard::VehicleInfo:
        return std::make_unique<CWizardVIS>(root, static_cast<OmxVehicleInfoSpec*>(element), bitmap, nullptr, bitmap,
                                            row.title, nullptr, 0);
    }
    return nullptr;
}

// The row tells which class the wizard really has, since the casts do not check it. Every row with
// After::ReportVariant needs a wizard derived from CWizardVariantBase, and one that is not the
// base variant wizard is read as a CWizardEcuVariant.
void reportVariant(DbManager* manager, const WizardRow& row, CPellacorWizard& wizard) {
    auto& variants = static_cast<CWizardVariantBase&>(wizard);
    ODBObjectPtr variant = row.wizard == Wizard::BaseVariant
                               ? ODBObjectPtr(static_cast<CWizardBaseVariant&>(wizard).GetBaseVariant())
                               : ODBObjectPtr(static_cast<CWizardEcuVariant&>(wizard).GetEcuVariant());
    // The container is reported ahead of the variant, so that the parent is known before its
    // child. It is reported even when the wizard returns no variant.
    if (OmxDiagLayerContainerPtr container = variants.GetDiagLayerContainer()) manager->objectInserted(container.object());
    if (!variant) return;
    manager->objectInserted(variant.get());
    manager->gotoLocation(variant.get());
}

}  // namespace

// Returns FALSE only for an id without a row. A command that is refused, fails or is cancelled
// returns TRUE as well, because it was still one of these commands. The checks that need no
// database change come first, then the bracket, the element, the wizard and the follow-up.
BOOL CExpertViewFrame::OnWizardCommand(UINT id) {
    const WizardRow* row = nullptr;
    for (const WizardRow& r : kWizardRows)
        if (r.command == id) row = &r;
    if (!row) return FALSE;
    Context c;
    c.manager = getDbManager();
    ODB* db = c.manager ? c.manager->getDatabase() : nullptr;
    if (!db || c.manager->isReadOnly()) return TRUE;
    c.root = c.manager->getDatabaseRoot();
    if (row->needs == Needs::Layer) {
        c.layer = c.manager->getCurrentDiagLayer();
        if (!c.layer) return TRUE;
    } else if (row->wizard == Wizard::EcuVariantFromExisting) {
        // Here the layer is only a suggestion for the wizard, so a null one does not stop the
        // command.
        c.layer = c.manager->getCurrentDiagLayer();
    }
    if (row->currentClass) {
        c.current = ODBObjectPtr(c.manager->getCurrentElement(), false);
        // The class ids are compared for equality, so a copy command takes exactly the class its
        // row names.
        if (!c.current || c.current->getClassId() != row->currentClass) return TRUE;
    }
    // Opened before the element is made, so that the element belongs to what the bracket can take
    // back. Bracket and bitmap are declared ahead of the wizard and are thus destroyed after it.
    CWizardBracket bracket(db);
    WizardBitmap bitmap;
    if (row->needs == Needs::ContainerWithProtocol && !firstContainerWithProtocol(c.root.get())) {
        AfxMessageBox(u"Database does not contain a Protocol Layer to attach the Ecu Base Variant to!", MB_OK);
        return TRUE;
    }
    if (row->needs == Needs::ContainerWithBaseVariant && !firstContainerWithBaseVariant(c.root.get())) {
        AfxMessageBox(u"Database does not contain a Base Variant Layer to attach the Ecu Variant to!", MB_OK);
        return TRUE;
    }
    if (row->needs == Needs::Nothing && !c.root) return TRUE;
    ODBObjectPtr element;
    if (row->element) {
        element = row->element(c);
        // The object model made no element (or refused the copy): no wizard.
        if (!element) {
            // The attempt may have created a dictionary or a unit spec before it failed, and these
            // must not stay behind.
            bracket.undoBack();
            return TRUE;
        }
    }
    std::unique_ptr<CPellacorWizard> wizard = makeWizard(*row, c, element.get(), bitmap.handle());
    if (row->after == After::ReportVariant) {
        // The views learn of nothing while the variant wizards run.
        NotificationSuspension suspended(c.manager);
        // Without an OK there is nothing to report, and the suspension ends as the scope is left.
        if (!bracket.run(*wizard, row->commit)) return TRUE;
        // Resumed before the report, since otherwise the inserts and the jump to the variant would
        // fall into the suspension.
        suspended.resume();
        reportVariant(c.manager, *row, *wizard);
        return TRUE;
    }
    if (!bracket.run(*wizard, row->commit)) return TRUE;
    // After::Nothing matches neither branch and leaves the selection as it is.
    if (row->after == After::Select) c.manager->selectElement(element.get(), false);
    else if (row->after == After::ShowLocation) c.manager->gotoLocation(element.get());
    return TRUE;
}
