// The wizard commands: the element each makes or copies, what follows OK, and Cancel taking
// everything back, scripted through the wizards' page.
#include "document/resources/commands.h"
#include "ev_fixture.h"
#include "expertview/LayerCopies.h"
#include "navigators/WizardBitmap.h"
#include "hub/DbView.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxscreen.h"
#include "platform/pellacor/wizard.h"

namespace evtest {
using namespace kelmot::ev;
namespace {

// The objects the views are told were inserted, by short name.
class InsertSpy : public DbView {
public:
    std::vector<std::string> inserted;
    // The name is taken during the call, so the spy holds no pointer to an object that may be
    // removed later.
    void onObjectInserted(ODBObject* o) override { inserted.push_back(u8(CString(o->getShortName()))); }
};

// Every object below the root with its class and short name, in order: the database's content.
void describe(ODBObject* o, std::string& out) {
    // Goes depth first: an object, then its child lists in order, each child with everything below
    // it. Class and short name are all that is written, so a change to other content, such as the
    // text of a long name, does not show and has to be checked separately.
    out += std::to_string(o->getClassId()) + ":" + u8(CString(o->getShortName())) + " ";
    for (uint32_t list = 0; list < o->getListCount(); ++list)
        for (uint32_t i = 0; i < o->getChildCount(list); ++i) describe(ODBObjectPtr(o->getChild(list, i)).get(), out);
}

class Wizards : public ExpertView {
protected:
    OmxDiagLayerContainerPtr dlc;
    OmxBaseVariantPtr base;
    OmxDiagServicePtr own, inherited;
    OmxRequestPtr request;
    OmxPosResponsePtr response;

    // Builds a layer with one service of its own and one it inherits. Own refers to a request and
    // a response in the variant; Inherited belongs to the base variant, which the variant reaches
    // through its parent reference. The copy tests depend on this difference.
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        dlc = root()->getDiagLayerContainers(0);
        base = dlc->appendBaseVariants();
        base->setShortName(u"BV");
        base->setOdxId(u"BV.id");
        inherited = addService(base.object(), u"Inherited");
        variant->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(base.object());
        own = addService(variant.object(), u"Own");
        own->getOrCreateLongName()->setContent(u"Own service");
        request = variant->appendRequests();
        request->setShortName(u"Req");
        request->setOdxId(u"Req.id");
        response = variant->appendPosResponses();
        response->setShortName(u"Resp");
        response->setOdxId(u"Resp.id");
        own->setRequestRefTarget(request.object());
        own->addPosResponseRefs(response.object());
        // Closes the preparation as finished steps, so that a cancelled wizard finds nothing of it
        // still open that it could take back by mistake.
        db()->commit(true);
        // The wizards work on the current layer, so new elements and copies land in the variant
        // unless a test chooses otherwise.
        manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    }
    // The pointers are emptied before the base class clears up, so that none still holds an
    // element of the document by then.
    void TearDown() override {
        dlc = nullptr;
        base = nullptr;
        own = inherited = nullptr;
        request = nullptr;
        response = nullptr;
        ExpertView::TearDown();
    }
    OmxKelmotDbPtr root() const { return manager->getDatabaseRoot(); }
    ODB* db() const { return manager->getDatabase(); }
    std::string content() const {
        std::string out;
        describe(root().object(), out);
        return out;
    }
    ODBObjectPtr current() const { return ODBObjectPtr(manager->getCurrentElement(), false); }
    // Runs the command with its wizard answered: renamed (when name is given) in one step, then
    // finished or cancelled. The wizard's title is recorded.
    std::string run(UINT id, bool finish, const char16_t* name = u"Renamed") {
        std::string title;
        PromptScript script;
        // The handler runs while the command is waiting in its dialog, so it can read the title
        // and press the buttons. Finish is sent to the dialog as a command; Cancel is merely
        // returned as the result.
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            CString t;
            d.GetWindowText(t);
            title = u8(t);
            // Without a name the wizard's own suggestion stays, which is how the copy tests get to
            // see it.
            if (name) {
                d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
                d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            }
            if (finish) d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return finish ? static_cast<int>(ID_WIZFINISH) : IDCANCEL;
        });
        command(evFrame(), id);
        // An answer left over means that the wizard never opened. The returned title would then be
        // empty.
        EXPECT_EQ(script.remaining(), 0u) << id;
        return title;
    }
};

}  // namespace

TEST_F(Wizards, CopyServiceNamesAnOwnCopyAndKeepsTheNamesOfAnInheritedOne) {
    manager->selectElement(own.object());
    // The null name leaves the suggested names in place, and those are what this test is about.
    EXPECT_EQ(run(ID_COPY_SERVICE, true, nullptr), "Service Wizard");
    ASSERT_EQ(variant->getDiagCommsCount(), 2u);
    OmxDiagServicePtr copy(variant->getDiagComms(1));
    ASSERT_TRUE(copy);
    // The short name is joined with underscores, while the long name below it takes ordinary
    // blanks.
    EXPECT_EQ(u8(CString(copy->getShortName())), "Copy_of_Own");
    EXPECT_EQ(u8(CString(copy->getLongName()->getContent())), "Copy of Own service");
    EXPECT_EQ(current().get(), copy.object());
    // The copy shares the source's request.
    EXPECT_EQ(copy->getRequestRefTarget().get(), request.object());
    // Inherited lives in the base variant, and its copy is made in the variant. No service there
    // has that name yet, so it can be kept without a prefix.
    manager->selectElement(inherited.object());
    run(ID_COPY_SERVICE, true, nullptr);
    ASSERT_EQ(variant->getDiagCommsCount(), 3u);
    EXPECT_EQ(u8(CString(variant->getDiagComms(2)->getShortName())), "Inherited");
    // Two services have been copied and the variant still has its one request: this command copies
    // the service alone.
    EXPECT_EQ(variant->getRequestsCount(), 1u);
    // Another class as the current element: nothing opens.
    manager->selectElement(request.object());
    // No wizard is scripted for this command, and the number of services must stay the same.
    PromptScript none;
    command(evFrame(), ID_COPY_SERVICE);
    EXPECT_EQ(variant->getDiagCommsCount(), 3u);
}

TEST_F(Wizards, CopyServiceAndRequestPointsTheCopyAtTheCopiedRequestAndCopiesNoResponse) {
    manager->selectElement(own.object());
    run(ID_COPY_SERVICE_AND_REQUEST, true, nullptr);
    ASSERT_EQ(variant->getDiagCommsCount(), 2u);
    ASSERT_EQ(variant->getRequestsCount(), 2u);
    OmxDiagServicePtr copy(variant->getDiagComms(1));
    OmxRequestPtr copiedRequest = variant->getRequests(1);
    EXPECT_EQ(u8(CString(copiedRequest->getShortName())), "Copy_of_Req");
    // The reference is set to the new request. If it still led to Req, changing the copy's request
    // would change the original service too.
    EXPECT_EQ(copy->getRequestRefTarget().get(), copiedRequest.object());
    // The copies have ODX IDs of their own, so that the reference finds the copy.
    EXPECT_NE(u8(CString(copiedRequest->getOdxId())), "Req.id");
    // What follows the underscore is left open; the test asks for a new ID that is built on the
    // old one.
    EXPECT_EQ(u8(CString(copiedRequest->getOdxId())).rfind("Req.id_", 0), 0u);
    // The source keeps its own request, and the response is not doubled.
    EXPECT_EQ(own->getRequestRefTarget().get(), request.object());
    EXPECT_EQ(variant->getPosResponsesCount(), 1u);
    EXPECT_EQ(current().get(), copy.object());
    // The function the ECU view calls gives the same copy.
    OmxDiagServicePtr again = copyServiceAndRequest(OmxDiagLayerPtr(variant.object()), own);
    ASSERT_TRUE(again);
    // A short name holds no blank; a second copy's is free beside the first.
    EXPECT_EQ(u8(CString(OmxRequestPtr(again->getRequestRefTarget())->getShortName())), "Copy_of_Req_1");
    EXPECT_EQ(u8(CString(again->getShortName())), "Copy_of_Own_1");
}

TEST_F(Wizards, CancelInEveryKindReturnsTheDatabaseToWhereItWas) {
    // The data object property, the unit and the protocol are there for the rows below: two are
    // sources to copy, and without a protocol the base variant command would show a message in
    // place of its wizard.
    OmxDataObjectPropPtr dop = variant->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
    dop->setShortName(u"Dop");
    OmxUnitPtr unit = variant->getDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits();
    unit->setShortName(u"Unit");
    variant->getDiagDataDictionarySpec();
    dlc->appendProtocols()->setShortName(u"Prot");
    db()->commit(true);
    // current is the element the copy commands start from. For the commands that make something
    // new it is null.
    struct Row {
        UINT id;
        ODBObject* current;
        const char* title;
    } rows[] = {
        {ID_NEW_SERVICE, nullptr, "Service Wizard"},
        {ID_COPY_SERVICE, own.object(), "Service Wizard"},
        {ID_COPY_SERVICE_AND_REQUEST, own.object(), "Service Wizard"},
        {ID_NEW_REQUEST, nullptr, "Request Wizard"},
        {ID_COPY_REQUEST, request.object(), "Request Wizard"},
        {ID_NEW_RESPONSE, nullptr, "Response Wizard"},
        {ID_COPY_RESPONSE, response.object(), "Response Wizard"},
        {ID_NEW_DOP, nullptr, "Dop Wizard"},
        {ID_NEW_DOP_IDENTICAL, nullptr, "Dop Wizard"},
        {ID_NEW_DOP_LINEAR, nullptr, "Dop Wizard"},
        {ID_NEW_DOP_TEXTTABLE, nullptr, "Dop Wizard"},
        {ID_NEW_DOP_STRUCTURE, nullptr, "Dop Wizard"},
        {ID_COPY_DOP, dop.object(), "Dop Wizard"},
        {ID_NEW_UNIT, nullptr, "Unit Wizard"},
        {ID_COPY_UNIT, unit.object(), "Unit Wizard"},
        {ID_NEW_ERROR_MEMORY, nullptr, "Dtc-Dop Wizard"},
        {ID_INSERT_BASE_VARIANT, nullptr, "Variant Wizard"},
        {ID_INSERT_ECU_VARIANT, nullptr, "Variant Wizard"},
        {ID_ECU_VARIANT_FROM_EXISTING, nullptr, "Variant Wizard"},
        {ID_INSERT_VEHICLE_INFO_SPEC, nullptr, "Vehicle Information Wizard"},
    };
    // Twice over: with nothing to redo, and after the author undid a step of their own.
    for (bool withRedo : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.id) + (withRedo ? " after an undo" : ""));
            if (withRedo) {
                // Makes one step and undoes it, so that Redo has exactly one to offer. A wizard
                // that cancels by way of ordinary steps would lose it, because a new step after an
                // undo discards what could be redone.
                own->getLongName()->setContent(u"Undone");
                db()->commit(true);
                command(evFrame(), ID_EDIT_UNDO);
            }
            // The selection and the commit come before the count and the content are taken, so the
            // comparison covers the wizard alone.
            manager->selectElement(row.current);
            db()->commit(true);
            const uint32_t undoBefore = db()->getUndoCount();
            const std::string before = content();
            EXPECT_EQ(run(row.id, false), row.title);
            // Three things have to be as before: the number of undo steps, the content, and the
            // notifications, which must be enabled again or the views would miss later changes.
            EXPECT_EQ(db()->getUndoCount(), undoBefore);
            EXPECT_EQ(content(), before);
            EXPECT_TRUE(manager->areNotificationsEnabled());
            // The history as before: Redo offers the author's step, or nothing.
            EXPECT_EQ(commandState(evFrame(), ID_EDIT_REDO), withRedo ? 1 : 0);
            EXPECT_EQ(db()->getRedoCount(), withRedo ? 1u : 0u);
            // Redo is sent in both rounds. Without a step to redo it must do nothing; after an
            // undo it must bring back the author's text, not something the wizard made.
            command(evFrame(), ID_EDIT_REDO);
            EXPECT_EQ(u8(CString(own->getLongName()->getContent())), withRedo ? "Undone" : "Own service");
            if (withRedo) {
                EXPECT_EQ(db()->getUndoCount(), undoBefore + 1);
                // Puts the text back for the next row. If it stayed at Undone, setting it to
                // Undone again would change nothing and leave no step to undo.
                own->getLongName()->setContent(u"Own service");
                db()->commit(true);
            }
            EXPECT_EQ(content(), before);
        }
    }
}

TEST_F(Wizards, NewDopSelectsNothingAndTheDopKindsSelectTheirDop) {
    // Without the Data Navigator, which selects what is inserted, only the commands select.
    CItemTree* items = evFrame()->itemTree();
    // Detached for the whole test and attached again at the end. Otherwise its selection of
    // inserted elements would hide whether a command selects anything itself.
    items->setDbManager(nullptr);
    manager->selectElement(own.object());
    run(ID_NEW_DOP, true, u"Plain");
    OmxDiagDataDictionarySpecPtr dictionary = variant->getDiagDataDictionarySpec();
    ASSERT_TRUE(dictionary);
    ASSERT_EQ(dictionary->getDataObjectPropsCount(), 1u);
    EXPECT_EQ(u8(CString(dictionary->getDataObjectProps(0)->getShortName())), "Plain");
    // The service chosen before the wizard is still current, although the property was made: this
    // command inserts without selecting.
    EXPECT_EQ(current().get(), own.object());
    struct Row {
        UINT id;
        eOmxCompuCategory category;
    } rows[] = {{ID_NEW_DOP_IDENTICAL, eOmxCompuCategory_Identical},
                {ID_NEW_DOP_LINEAR, eOmxCompuCategory_Linear},
                {ID_NEW_DOP_TEXTTABLE, eOmxCompuCategory_Texttable}};
    for (const Row& row : rows) {
        run(row.id, true, nullptr);
        // New properties are added at the end, so the last one is the one just made. Plain stays
        // at index 0 in front of them.
        OmxDataObjectPropPtr dop = dictionary->getDataObjectProps(dictionary->getDataObjectPropsCount() - 1);
        EXPECT_EQ(current().get(), dop.object()) << row.id;
        EXPECT_EQ(dop->getCompuMethod()->getCategory(), row.category) << row.id;
    }
    run(ID_NEW_DOP_STRUCTURE, true, u"Struct");
    ASSERT_EQ(dictionary->getStructuresCount(), 1u);
    EXPECT_EQ(current().get(), dictionary->getStructures(0).object());
    // Units: a new one in the data dictionary's unit spec, a copy under its own name.
    run(ID_NEW_UNIT, true, u"Volt");
    OmxUnitSpecPtr units = dictionary->getUnitSpec();
    ASSERT_TRUE(units);
    ASSERT_EQ(units->getUnitsCount(), 1u);
    // Nothing is selected in between, so the copy starts from the unit that ID_NEW_UNIT made
    // current. The copy is called Volt too, without the prefix that services get.
    run(ID_COPY_UNIT, true, nullptr);
    ASSERT_EQ(units->getUnitsCount(), 2u);
    EXPECT_EQ(u8(CString(units->getUnits(1)->getShortName())), "Volt");
    EXPECT_EQ(current().get(), units->getUnits(1).object());
    run(ID_NEW_ERROR_MEMORY, true, u"Dtcs");
    ASSERT_EQ(dictionary->getDtcDopsCount(), 1u);
    EXPECT_EQ(current().get(), dictionary->getDtcDops(0).object());
    items->setDbManager(manager);
}

TEST_F(Wizards, VariantWizardsNeedTheirParentLayerAndSayWhenThereIsNone) {
    // The fixture's container holds a base variant but no protocol.
    {
        // The message box is the one dialog scripted, and it must be used up: the command explains
        // what is missing and opens no wizard.
        PromptScript script;
        script.messageBox(u"Database does not contain a Protocol Layer to attach the Ecu Base Variant to!");
        command(evFrame(), ID_INSERT_BASE_VARIANT);
        EXPECT_EQ(script.remaining(), 0u);
    }
    // Takes away the one base variant, so that both ways to make an ECU variant lack the layer
    // they would attach it to.
    dlc->removeBaseVariants(base.object());
    db()->commit(true);
    for (UINT id : {ID_INSERT_ECU_VARIANT, ID_ECU_VARIANT_FROM_EXISTING}) {
        PromptScript script;
        script.messageBox(u"Database does not contain a Base Variant Layer to attach the Ecu Variant to!");
        command(evFrame(), id);
        EXPECT_EQ(script.remaining(), 0u) << id;
    }
    // Still the one variant of the fixture, so neither command made a layer before it gave up.
    EXPECT_EQ(dlc->getEcuVariantsCount(), 1u);
}

TEST_F(Wizards, AVariantWizardsOkReportsContainerAndVariantThenGoesThere) {
    InsertSpy spy;
    spy.setDbManager(manager);
    run(ID_INSERT_ECU_VARIANT, true, u"EV_NEW");
    // The container C is reported before the layer, so a view that builds a tree knows the parent
    // when the child arrives.
    EXPECT_EQ(spy.inserted, (std::vector<std::string>{"C", "EV_NEW"}));
    ASSERT_EQ(dlc->getEcuVariantsCount(), 2u);
    OmxEcuVariantPtr made = dlc->getEcuVariants(1);
    EXPECT_EQ(u8(CString(made->getShortName())), "EV_NEW");
    EXPECT_EQ(manager->getCurrentDiagLayer().object(), made.object());
    // From an existing one: beside it, with its parents.
    spy.inserted.clear();
    // The first wizard left EV_NEW current. The command copies from the current layer, so the
    // original variant has to be chosen again.
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    run(ID_ECU_VARIANT_FROM_EXISTING, true, u"EV_TWIN");
    EXPECT_EQ(spy.inserted, (std::vector<std::string>{"C", "EV_TWIN"}));
    // Index 2 follows the fixture's variant and EV_NEW. Its one parent reference leads to the same
    // base variant as that of the source.
    OmxEcuVariantPtr twin = dlc->getEcuVariants(2);
    ASSERT_EQ(twin->getParentRefsCount(), 1u);
    EXPECT_EQ(twin->getParentRefs(0)->getTargetTarget().get(), base.object());
    // The spy is a local object, so it is taken off the manager before it goes out of scope.
    spy.setDbManager(nullptr);
}

// What a wizard made is a change the author has not saved: the title says so, as Close does.
TEST_F(Wizards, TheTitleMarksWhatAVariantWizardMadeAsUnsaved) {
    // Saving first gives a title without the mark. Otherwise the changes from SetUp could already
    // have put it there and the last check would prove nothing.
    command(evFrame(), ID_FILE_SAVE);
    ASSERT_EQ(u8(doc->GetTitle()).find('*'), std::string::npos) << u8(doc->GetTitle());
    run(ID_INSERT_ECU_VARIANT, true, u"EV_NEW");
    ASSERT_EQ(dlc->getEcuVariantsCount(), 2u);
    EXPECT_TRUE(db()->isModified());
    EXPECT_NE(u8(doc->GetTitle()).find(" *"), std::string::npos) << u8(doc->GetTitle());
}

TEST_F(Wizards, VehicleInformationWizardShowsTheNewSpec) {
    run(ID_INSERT_VEHICLE_INFO_SPEC, true, u"Vehicles");
    ASSERT_EQ(root()->getVehicleInfoSpecsCount(), 1u);
    OmxVehicleInfoSpecPtr spec = root()->getVehicleInfoSpecs(0);
    EXPECT_EQ(u8(CString(spec->getShortName())), "Vehicles");
    // The new spec has to be the current one as well, not merely present in the root.
    EXPECT_EQ(manager->getCurrentVehicleInfoSpec().object(), spec.object());
}

TEST_F(Wizards, ReadOnlyOrWithoutALayerNothingOpens) {
    // With no current location there is no layer to put a service, a property, a unit or an error
    // memory into.
    manager->setCurrentLocation(nullptr);
    {
        PromptScript none;
        // The handler is called directly, so it has to decline by itself, whatever state the menu
        // entry is in.
        for (UINT id : {ID_NEW_SERVICE, ID_NEW_DOP, ID_NEW_UNIT, ID_NEW_ERROR_MEMORY}) evFrame()->OnWizardCommand(id);
    }
    // Comes last, since nothing in this test makes the document writable again.
    manager->setReadOnly();
    PromptScript none;
    for (UINT id : {ID_INSERT_BASE_VARIANT, ID_INSERT_VEHICLE_INFO_SPEC}) evFrame()->OnWizardCommand(id);
    EXPECT_EQ(root()->getVehicleInfoSpecsCount(), 0u);
}

}  // namespace evtest


namespace evtest {
using namespace kelmot::ev;
namespace {

TEST(WizardPicture, LoadedFromTheResourceChainOnlyWithEightBitsOfColour) {
    // Four bits are too few for the picture, so the bitmap stays empty even where the resource
    // exists.
    AfxSetScreenBitsPerPixel(4);
    EXPECT_EQ(WizardBitmap().handle(), nullptr);
    AfxSetScreenBitsPerPixel(8);
    // Loads the same picture independently to learn whether the resource chain has it. The check
    // then holds either way: both handles are set or both are null.
    HBITMAP chain = ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(9023), MAKEINTRESOURCE(2)), MAKEINTRESOURCE(9023));
    EXPECT_EQ(WizardBitmap().handle() != nullptr, chain != nullptr);
    // The bitmap loaded here belongs to the test, which has to free it.
    if (chain) ::DeleteObject(chain);
    // The depth set above outlasts the test, so it is reset for those that follow.
    AfxSetScreenBitsPerPixel(0);
}

}  // namespace
}  // namespace evtest
