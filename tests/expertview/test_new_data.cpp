// New data: (class, location, selected node) -> owner, class and short name; the classes that ask
// first (new or reference, the comparam, the function node); the sibling ECU variants; Overwrite
// data and its enabling; an overwrite that makes nothing leaving everything as it was.
#include "ev_fixture.h"
#include "every_location.h"
#include "hub/ItemInfo.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/layers.h"

namespace evtest {
namespace {

// Fixture for creating data from the Data Navigator. A test makes a location current with at(),
// builds and selects a node of its own, calls create() or sends the command, and then checks the
// owner, class and name of what came out. The order matters: a change of location fills the
// navigator again and drops nodes made by hand, so at() has to come before node() and select().
class NewData : public ExpertView, public EveryLocation {
public:
    // The selector table as it stood before the test. Several tests put lambdas into
    // panelSelectors() that capture their own locals by reference, so the table has to be put back
    // before another test can reach them.
    PanelSelectors installed;

    // The document is opened first because makeLocations() builds into the database root of the
    // manager that comes with it. The selectors are copied here, before a test body can replace
    // any of them.
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        installed = panelSelectors();
        makeLocations(manager->getDatabaseRoot());
        // References resolve by ODX ID.
        protocol->setShortName(u"P");
        protocol->setOdxId(u"P.id");
        base->setShortName(u"B");
        base->setOdxId(u"B.id");
        shared->setShortName(u"E");
        shared->setOdxId(u"E.id");
        variant->setOdxId(u"V.id");
        // This parent reference makes B's content count as inherited in the variant. The overwrite
        // tests rest on it, and so does the sibling search, which compares the base variants that
        // ECU variants name as parents. B needs its ID before this point, as the target is looked
        // up by it.
        variant->appendParentRefs()->setTargetTarget(base.object());
        manager->getDatabase()->commit(true);
        pump();
    }
    // Undoes what a test may have changed outside its own document: the selector table, the
    // authoring rules and the user class. EnablingFollowsTheNodeTheRulesAndBrowserMode leaves
    // authoring at 2 and the user class at 1, so without these resets later tests would start
    // under the Ravelle rules. The base fixture is torn down last.
    void TearDown() override {
        panelSelectors() = installed;
        setAuthoring(1);
        setUserClass(0);
        clearLocations();
        ExpertView::TearDown();
    }

    CItemTree* items() const { return evFrame()->itemTree(); }
    // Makes the location current the way the Category Navigator does.
    void at(ODBObject* location) {
        // A failed ASSERT_TRUE leaves at() alone and not the test that called it, so the test runs
        // on with the former location and its later failures follow from this one. A null location
        // clears the current location instead of selecting a path.
        if (location) ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(location->getPath()), false));
        else manager->setCurrentLocation(nullptr);
        pump();
    }
    // A node of its own in the Data Navigator: a category of childClass (0: an element node).
    HTREEITEM node(HTREEITEM parent, DbObjectClass childClass, ODBObject* object = nullptr) {
        // The class decides the form of the node: nonzero gives a category of kind 999 with
        // kCategory set, zero gives an element node of kind 1 without the flag. The object is set
        // separately, so a node can carry both a class and an object, which
        // AnOverwriteThatMakesNothingLeavesEverythingAsItWas uses. The fixed text "node" is what
        // handMadeNodeShown() searches for.
        const bool category = childClass != 0;
        HTREEITEM item = items()->insertCategoryItem(category ? 999 : 1, parent ? parent : TVI_ROOT, TVI_LAST, true,
                                                     false, category ? CItemInfo::kCategory : 0, u"node", childClass, 0);
        if (object) items()->getItemInfo(item)->setObject(object);
        return item;
    }
    // Pumping lets the work that follows a selection finish before the test goes on, so that
    // showInPane() called afterwards has the last word on the current element.
    void select(HTREEITEM item) {
        items()->GetTreeCtrl().SelectItem(item);
        pump();
    }
    // Two nulls mean plain creation from the selected node. The overwrite tests call
    // createNewDataElement() themselves and pass the source element and the node that is to show
    // the copy.
    ODBObjectPtr create() { return evFrame()->createNewDataElement(nullptr, nullptr); }
    // The property pane's element, without the Data Navigator moving its selection to it.
    void showInPane(ODBObject* element) {
        // The selection is made between the two suspendNotifications() calls, so the node chosen
        // with select() stays selected while the current element changes. Keep the calls paired:
        // overwrite tests expect a suspension count of 0 afterwards.
        manager->suspendNotifications(false);
        manager->selectElement(element, false);
        manager->suspendNotifications(true);
    }
    // Whether a node that node() made is still in the Data Navigator (a fill for the location drops it).
    bool handMadeNodeShown() {
        // Looks at the top level alone, which is enough for nodes made with a null parent. A node
        // placed below another one would not be found here.
        CTreeCtrl& tree = items()->GetTreeCtrl();
        for (HTREEITEM i = tree.GetChildItem(TVI_ROOT); i; i = tree.GetNextSiblingItem(i))
            if (tree.GetItemText(i) == CString(u"node")) return true;
        return false;
    }
    // How many nodes of the Data Navigator show the object.
    int nodesShowing(const ODBObject* object) {
        // Walks the whole tree and compares object identity, not names, so a copy with the same
        // short name is not counted as its source. The walk is a std::function because the lambda
        // has to call itself. Items without a record are passed over, but their children are still
        // visited.
        CTreeCtrl& tree = items()->GetTreeCtrl();
        int n = 0;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                if (const CItemInfo* r = items()->getItemInfo(i); r && r->object == object) ++n;
                walk(i);
            }
        };
        walk(TVI_ROOT);
        return n;
    }
    // Where an element stands: its owner's class names up to a category or layer.
    static std::string ownerOf(const ODBObject* o) {
        // Names are put in front while walking upwards, so the outermost owner comes first: a unit
        // in the variant gives "EcuVariant/DiagDataDictionarySpec/UnitSpec". A null element gives
        // the empty string, which is how the tables say that nothing was made.
        std::string s;
        for (const ODBObject* p = o ? o->getParent() : nullptr; p; p = p->getParent()) {
            s = std::string(p->getClassMeta()->name) + (s.empty() ? "" : "/") + s;
            // The test stands after the name has been added, so the object that ends the walk is
            // still part of the result. Without the stop the string would go on to the root, and
            // the short paths in the tables would no longer match.
            if (p->getClassId() == 23 || p->isA(1) || p->getParent() == nullptr || p->getParent()->getClassId() == 2) break;
        }
        return s;
    }
};

// Runs one table of (class, location, node) against the owner, class and name that come out. The
// rows share one database and what they make stays there, so the number in an expected name
// depends on what earlier rows and the fixture have put into the same owner.
TEST_F(NewData, EachClassLandsInItsOwnerWithTheDefaultName) {
    struct Row {
        const char* what;
        DbObjectClass cls;
        // A function, not a pointer, so the object is fetched when the row runs.
        std::function<ODBObject*()> location;
        // Builds the selected node below the root (ancestors where the class needs them).
        std::function<HTREEITEM(NewData&)> nodes;
        const char* owner;   // "" nothing is made
        // The number follows what the owner already holds. The first request gives Request_1,
        // while vehicle information, config data and ECU memory give _2 because the locations
        // built in SetUp already contain one of each.
        const char* name;
    };
    auto category = [](DbObjectClass cls) { return [cls](NewData& t) { return t.node(nullptr, cls); }; };
    // Builds a chain for the classes whose owner is found by climbing the tree. The top node shows
    // *parent, then depth - 1 nodes of class 998 follow, then the node of the wanted class. With
    // depth 1 that node hangs directly below the owner; with depth 3 two nodes stand between them.
    auto below = [](ODBObject* const* parent, DbObjectClass cls, int depth) {
        return [parent, cls, depth](NewData& t) {
            HTREEITEM item = t.node(nullptr, 0, *parent);
            for (int i = 1; i < depth; ++i) item = t.node(item, 998);
            return t.node(item, cls);
        };
    };
    // Plain pointers with names of their own, since below() keeps the address of one and reads it
    // when the row runs. They have to live as long as the table.
    ODBObject* vi = vehicleInfo.object();
    ODBObject* em = ecuMem.object();
    ODBObject* cd = configData.object();
    ODBObject* fn = functionNode.object();
    auto loc = [](auto& handle) { return [&handle] { return handle.object(); }; };
    // The rows come in pairs around the limits. Below vehicle information depth 2 still finds the
    // owner and depth 3 does not; below ECU memory depth 3 works and depth 4 does not. Session is
    // listed twice with the same nodes, and fails the second time just because the location is an
    // ECU variant and not a flash.
    const Row rows[] = {
        {"request in the layer", 6, loc(variant), category(6), "EcuVariant", "Request_1"},
        {"request without a layer", 6, loc(subset), category(6), "", ""},
        {"functional class of a job spec", 8, loc(jobSpec), category(8), "MultipleEcuJobSpec", "FunctClass_1"},
        {"global negative response", 55, loc(variant), category(55), "EcuVariant", "GlobalNegResponse_1"},
        {"variable group of a base variant", 165, loc(base), category(165), "BaseVariant", "VariableGroup_1"},
        {"a protocol has no variable groups", 165, loc(protocol), category(165), "", ""},
        {"diagnostic variable, no choice without imports", 164, loc(base), category(164), "BaseVariant/DiagVariables",
         "DiagVariable_1"},
        {"audience of a flash", 322, loc(flash), category(322), "Flash", "AdditionalAudience_1"},
        {"library", 335, loc(variant), category(335), "EcuVariant", "Library_1"},
        {"DOP in the layer's dictionary", 44, loc(variant), category(44), "EcuVariant/DiagDataDictionarySpec",
         "DataObjectProp_1"},
        {"DOP in a subset without layer", 44, loc(subset), category(44), "ComparamSubset", "DataObjectProp_1"},
        {"DOP of an ECU config", 44, loc(ecuConfig), category(44), "EcuConfig/ConfigDataDictionarySpec",
         "DataObjectProp_1"},
        {"structure of a job spec", 67, loc(jobSpec), category(67), "MultipleEcuJobSpec/DiagDataDictionarySpec",
         "Structure_1"},
        {"table of a job spec", 160, loc(jobSpec), category(160), "MultipleEcuJobSpec/DiagDataDictionarySpec",
         "Table_1"},
        {"unit of the layer", 18, loc(variant), category(18), "EcuVariant/DiagDataDictionarySpec/UnitSpec", "Unit_1"},
        {"unit of an ECU config", 18, loc(ecuConfig), category(18), "EcuConfig/ConfigDataDictionarySpec/UnitSpec",
         "Unit_1"},
        {"unit of a subset", 18, loc(subset), category(18), "ComparamSubset/UnitSpec", "Unit_1"},
        {"unit group", 42, loc(variant), category(42), "EcuVariant/DiagDataDictionarySpec/UnitSpec", "UnitGroup_1"},
        {"vehicle information", 36, loc(vehicleSpec), category(36), "VehicleInfoSpec", "VehicleInformation_2"},
        {"logical link below its vehicle information", 40, loc(vehicleSpec), below(&vi, 40, 1),
         "VehicleInfoSpec/VehicleInformation", "LogicalLink_1"},
        {"ECU group two levels down", 173, loc(vehicleSpec), below(&vi, 173, 2), "VehicleInfoSpec/VehicleInformation",
         "EcuGroup_1"},
        {"vehicle information three levels up is too far", 37, loc(vehicleSpec), below(&vi, 37, 3), "", ""},
        {"physical memory directly below the ECU memory", 127, loc(flash), below(&em, 127, 1), "Flash/EcuMem",
         "PhysMem_1"},
        {"session below Mems", 111, loc(flash), below(&em, 111, 2), "Flash/EcuMem/Mem", "Session_1"},
        {"flash data three levels down", 113, loc(flash), below(&em, 113, 3), "Flash/EcuMem/Mem", "Flashdata_1"},
        {"ECU memory four levels up is too far", 112, loc(flash), below(&em, 112, 4), "", ""},
        {"session without a current flash", 111, loc(variant), below(&em, 111, 2), "", ""},
        {"config record", 366, loc(ecuConfig), below(&cd, 366, 1), "EcuConfig/ConfigData", "ConfigRecord_1"},
        {"function in-parameter", 385, loc(dictionary), below(&fn, 385, 2), "FunctionDictionary/FunctionNode",
         "FunctionInParam_1"},
        {"comparam of a subset", 332, loc(subset), category(332), "ComparamSubset", "Comparam_1"},
        {"prot stack", 328, loc(comparamSpec), category(328), "ComparamSpec", "ProtStack_1"},
        {"config data", 364, loc(ecuConfig), category(364), "EcuConfig", "ConfigData_2"},
        {"multiple-ECU job", 187, loc(jobSpec), category(187), "MultipleEcuJobSpec", "MultipleEcuJob_1"},
        {"A-block", 197, loc(catalog), category(197), "Catalog", "Ablock_1"},
        {"ECU memory connector", 124, loc(flash), category(124), "Flash", "EcuMemConnector_1"},
        // An element node without a category makes another of its own kind.
        {"an element node", 0, loc(flash), [this](NewData& t) { return t.node(nullptr, 0, ecuMem.object()); }, "Flash",
         "EcuMem_2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The location has to be set before the nodes are built, because showing it fills the
        // navigator again and would remove them.
        at(row.location());
        select(row.nodes(*this));
        PromptScript script;
        ODBObjectPtr made = create();
        EXPECT_EQ(ownerOf(made.get()), row.owner);
        if (!made) continue;
        // Class 0 stands for the last row, where the node has an object but no class. The new
        // element then takes the class of that object, an ECU memory.
        EXPECT_EQ(made->getClassId(), row.cls ? row.cls : ecuMem->getClassId());
        EXPECT_EQ(u8(CString(made->getShortName())), row.name);
    }
}

// Two ways to a function node are covered: class 381 asks which kind is wanted, while 382 and 383
// ask nothing and take their owner from the current element.
TEST_F(NewData, FunctionNodesByTheirDialogAndTheCurrentElement) {
    at(dictionary.object());
    struct Row {
        const char* what;
        int answer;   // of dialog 415
        const char* owner;
        DbObjectClass cls;
        const char* name;
    } rows[] = {
        {"function node", IDC_NEW_FUNCTION_NODE, "FunctionDictionary", 382, "FunctionNode_2"},
        {"group named by its own class", IDC_NEW_FUNCTION_NODE_GROUP, "FunctionDictionary", 383, "FunctionNodeGroup_2"},
        {"cancelled", IDCANCEL, "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        select(node(nullptr, 381));
        PromptScript script;
        // The scripted answer is the ID of the button that closes the dialog, so the two button
        // rows choose the class and IDCANCEL makes nothing.
        script.dialog(IDD_NEW_BASE_FUNCTION_NODE, row.answer);
        ODBObjectPtr made = create();
        EXPECT_EQ(ownerOf(made.get()), row.owner);
        if (!made) continue;
        EXPECT_EQ(made->getClassId(), row.cls);
        EXPECT_EQ(u8(CString(made->getShortName())), row.name);
    }
    // 382 and 383 work on the element the property pane shows.
    struct Current {
        // The owner depends on both columns. Class 382 with a function node in the pane adds
        // beside that node, in the dictionary, and 383 with a group in the pane adds inside the
        // group. A group with 382, or an ECU memory with 383, gives nothing.
        ODBObject* element;
        DbObjectClass cls;
        const char* owner;
    } currents[] = {
        {functionNode.object(), 382, "FunctionDictionary"},
        {functionGroup.object(), 383, "FunctionDictionary/FunctionNodeGroup"},
        {functionGroup.object(), 382, ""},
        {ecuMem.object(), 383, ""},
    };
    for (const Current& c : currents) {
        select(node(nullptr, c.cls));
        // Has to follow select(), since selecting a node can itself change the current element
        // that this case depends on.
        showInPane(c.element);
        ODBObjectPtr made = create();
        EXPECT_EQ(ownerOf(made.get()), c.owner) << c.cls;
    }
}

// Separates two outcomes that both return null: classes that are passed over without a word, and
// classes that bring up a message.
TEST_F(NewData, NoElementClassesAndClassesWithoutAStep) {
    at(variant.object());
    for (DbObjectClass silent : {1, 175, 177}) {
        select(node(nullptr, silent));
        PromptScript script;   // nothing is asked
        EXPECT_FALSE(create()) << silent;
        // The empty log is the real check here. A null result alone would also fit a class that
        // had shown the message.
        EXPECT_TRUE(script.log().empty()) << silent;
    }
    // A DTC has no creation step; a node without class and object is class 0.
    for (HTREEITEM item : {node(nullptr, 100), node(nullptr, 0)}) {
        select(item);
        PromptScript script;
        script.messageBox(u"This feature has not been implemented yet! ", IDOK);
        EXPECT_FALSE(create());
    }
    // The command moves the focus to the property pane whatever came of it.
    select(node(nullptr, 100));
    // Puts the focus into the navigator first, so that finding it in the property pane at the end
    // shows a move and not just the state from before.
    items()->SetFocus();
    {
        PromptScript script;
        script.messageBox(u"This feature has not been implemented yet! ", IDOK);
        // Goes through the command and not through create(), because it is the command that moves
        // the focus.
        command(evFrame(), 32782);
    }
    EXPECT_EQ(CWnd::GetFocus(), evFrame()->propertyPane());
}

// The command state is 1 for enabled and 0 for disabled. The Ravelle rows show that three things
// must meet to disable the command: authoring 2, user class 1, and a unit or dimension node.
// Changing any one of them, as in the rows with administrator, other rules or a request, gives 1
// again.
TEST_F(NewData, EnablingFollowsTheNodeTheRulesAndBrowserMode) {
    CExpertViewFrame* f = evFrame();
    at(variant.object());
    struct Row {
        const char* what;
        DbObjectClass cls;
        bool newFlag;
        int authoring, userClass;
        bool browser;
        int state;
    } rows[] = {
        {"request", 6, true, 1, 0, false, 1},
        {"node without new flag", 6, false, 1, 0, false, 0},
        {"browser mode", 6, true, 1, 0, true, 0},
        {"unit under Ravelle, no administrator", 18, true, 2, 1, false, 0},
        {"dimension under Ravelle, no administrator", 41, true, 2, 1, false, 0},
        {"unit under Ravelle, administrator", 18, true, 2, 0, false, 1},
        {"unit under other rules", 18, true, 1, 1, false, 1},
        {"request under Ravelle", 6, true, 2, 1, false, 1},
    };
    for (const Row& row : rows) {
        HTREEITEM item = node(nullptr, row.cls);
        // Nodes from node() come with the flag set, so the row without it has to clear it on the
        // record before the state is asked for.
        if (!row.newFlag) items()->getItemInfo(item)->flags &= ~CItemInfo::kNew;
        select(item);
        setAuthoring(row.authoring);
        setUserClass(row.userClass);
        doc->m_browserMode = row.browser;
        EXPECT_EQ(commandState(f, 32782), row.state) << row.what;
    }
    // Browser mode would disable the command by itself and hide what the last check is about.
    doc->m_browserMode = false;
    // The Ravelle rule reads the child class field also without the category flag.
    setAuthoring(2);
    setUserClass(1);
    HTREEITEM unflagged = node(nullptr, 18);
    // The node keeps class 18 and loses just the category mark. A rule that looked at the flag
    // first would let this unit through and give 1.
    items()->getItemInfo(unflagged)->flags &= ~CItemInfo::kCategory;
    select(unflagged);
    EXPECT_EQ(commandState(f, 32782), 0);
}

// ---------------------------------------------------------------- choices and references

TEST_F(NewData, DiagCommsAreNewOrAReferenceAfterTheChoice) {
    // V's siblings anywhere in the database; V imports E and a protocol.
    OmxDiagLayerContainerPtr other = root->appendDiagLayerContainers();
    // The sibling stands in a second container on purpose: it is found only if the search covers
    // more than the variant's own container.
    OmxEcuVariantPtr sibling = other->appendEcuVariants();
    sibling->appendParentRefs()->setTargetTarget(base.object());
    OmxDiagServicePtr chosen = addService(shared.object(), u"Shared");
    chosen->setOdxId(u"E.Shared");
    // The imports bring up the choice between new and reference. The last part of this test
    // creates in a base variant without imports, and there the service is made at once.
    variant->addImportRefs(shared.object());
    variant->addImportRefs(protocol.object());
    manager->getDatabase()->commit(true);
    at(variant.object());
    std::vector<std::string> calls;
    // Records the arguments as text, for example "null ev:12 layer:E layer:P service" for a
    // sibling with database ID 12, so that one comparison covers the null context, the siblings,
    // the layers with their order, and the job flag.
    panelSelectors().selectSingleEcuJobOrDiagService =
        [&](ODBObjectPtr context, OmxDiagCommPtr& target, CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
            CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool job) {
            std::string s = context ? "context" : "null";
            for (int i = 0; i < ecuVariants.GetSize(); ++i) s += " ev:" + std::to_string(ecuVariants[i]->getId());
            for (int i = 0; i < layers.GetSize(); ++i)
                s += layers[i] ? " layer:" + u8(CString(layers[i]->getShortName())) : " layer:null";
            calls.push_back(s + (job ? " job" : " service"));
            target = chosen;
            return true;
        };
    // Presses the button by sending WM_COMMAND, so the dialog's own handler runs and decides,
    // instead of the script handing back a result.
    auto choose = [](int button) {
        return [button](CDialog& dlg) {
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return -1;
        };
    };
    struct Row {
        const char* what;
        DbObjectClass cls;
        std::function<int(CDialog&)> answer;
        // Running totals, not changes: the rows work on one variant, so the single service from
        // the first row is counted in the three rows after it. The order of the rows therefore
        // matters.
        uint32_t comms, refs;
        size_t calls;
    } rows[] = {
        {"new service", 14, choose(IDC_NEW_ELEMENT), 1, 0, 0},
        {"cancelled", 14, [](CDialog&) { return IDCANCEL; }, 1, 0, 0},
        {"service reference", 14, choose(IDC_NEW_ELEMENT_REF), 1, 1, 1},
        {"job reference", 15, choose(IDC_NEW_ELEMENT_REF), 1, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new node is needed for each row, since a row that makes a reference fills the
        // navigator again and the old node is gone.
        select(node(nullptr, row.cls));
        PromptScript script;
        script.dialog(IDD_NEW_DIAGCOMM_SELECT, row.answer);
        ODBObjectPtr made = create();
        EXPECT_EQ(variant->getDiagCommsCount(), row.comms);
        EXPECT_EQ(variant->getDiagCommRefsCount(), row.refs);
        EXPECT_EQ(calls.size(), row.calls);
        // The count is nonzero in the two reference rows, which come last.
        if (row.calls) {
            EXPECT_FALSE(made);   // the reference path makes no element
            // The location shown again, the referenced service the current element.
            EXPECT_EQ(manager->getCurrentDiagLayer().object(), variant.object());
            EXPECT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), chosen.object());
            EXPECT_FALSE(handMadeNodeShown());
        }
    }
    // The variant itself is not among its siblings. The imported layers come in the order in which
    // they were added, E before P, and the protocol is offered along with the shared data.
    const std::string expected = "null ev:" + std::to_string(sibling->getId()) + " layer:E layer:P";
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], expected + " service");
    EXPECT_EQ(calls[1], expected + " job");
    // Both reference rows chose the same service, and the second reference was added all the same.
    EXPECT_EQ(variant->getDiagCommRefsTarget(0).get(), chosen.object());
    // A base variant without imports: a new service at once.
    at(base.object());
    select(node(nullptr, 14));
    // Nothing is scripted because no choice is expected here.
    PromptScript script;
    ODBObjectPtr made = create();
    EXPECT_EQ(ownerOf(made.get()), "BaseVariant");
    EXPECT_EQ(u8(CString(made->getShortName())), "DiagService_1");
}

// The counterpart for variables. It differs from the services in where the reference goes: into
// the variant's DiagVariables, not into the layer itself.
TEST_F(NewData, DiagVariablesAreNewOrAReferenceAfterTheChoice) {
    OmxDiagVariablePtr chosen = shared->getOrCreateDiagVariables()->appendDiagVariables();
    chosen->setOdxId(u"E.Var");
    variant->addImportRefs(shared.object());
    manager->getDatabase()->commit(true);
    at(variant.object());
    int calls = 0;
    panelSelectors().selectDiagVariable = [&](ODBObjectPtr, OmxDiagVariablePtr& target,
                                              CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>&,
                                              CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& shareds) {
        ++calls;
        // The selector is given imported ECU shared data, and E is the one import the variant has
        // in this test.
        EXPECT_EQ(shareds.GetSize(), 1);
        target = chosen;
        return true;
    };
    select(node(nullptr, 164));
    PromptScript script;
    script.dialog(IDD_NEW_DIAGVARIABLE_SELECT, [](CDialog& dlg) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEW_ELEMENT_REF, BN_CLICKED), 0);
        return -1;
    });
    EXPECT_FALSE(create());
    EXPECT_EQ(calls, 1);
    // The location is shown again: the Data Navigator is filled anew for it.
    EXPECT_EQ(manager->getCurrentDiagLayer().object(), variant.object());
    EXPECT_FALSE(handMadeNodeShown());
    // The variant had no reference list of its own that this test filled, so this is checked
    // before the counts are read through it. The counts then tell a reference from a new variable:
    // one of the first, none of the second.
    ASSERT_TRUE(variant->getDiagVariables());
    EXPECT_EQ(variant->getDiagVariables()->getDiagVariableRefsCount(), 1u);
    EXPECT_EQ(variant->getDiagVariables()->getDiagVariableRefsTarget(0).get(), chosen.object());
    EXPECT_EQ(variant->getDiagVariables()->getDiagVariablesCount(), 0u);
}

// The reference is made before the comparam is asked for and then filled from the choice. This is
// why a cancelled choice has something to take back.
TEST_F(NewData, ComparamReferencesTakeTheChosenComparamsDefaults) {
    OmxComparamPtr simple = subset->appendComparams();
    simple->setPhysicalDefaultValue(u"7");
    simple->setOdxId(u"CS.simple");
    OmxComplexComparamPtr complex = subset->appendComplexComparams();
    complex->setOdxId(u"CS.complex");
    auto defaults = complex->getOrCreateComplexPhysicalDefaultValue();
    // Two default values of unequal length, {a, b} and {c}; the null pads the second. They are
    // expected in the new reference as one flat list, read in order as "abc".
    const char16_t* texts[][2] = {{u"a", u"b"}, {u"c", nullptr}};
    for (auto& entry : texts) {
        OmxComplexValuePtr value = defaults->appendComplexValues();
        for (const char16_t* t : entry)
            if (t) OmxSimpleValuePtr(value->appendValues(329))->setContent(t);
    }
    manager->getDatabase()->commit(true);
    OmxBaseComparamPtr answer;
    bool confirm = true;
    int calls = 0;
    panelSelectors().selectComparamForNewData = [&](ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager*) {
        ++calls;
        // The context has to be a comparam reference, which shows that the new element exists
        // while the question is still open.
        EXPECT_TRUE(OmxComparamRefPtr(context)) << "called with the new reference";
        target = answer;
        return confirm;
    };
    // Gives the kind of value and its text in one string. The members of a complex value are read
    // as simple values, one level deep, so "abc" comes out only if the two defaults were joined
    // into one list and not nested.
    auto valuesOf = [](OmxComparamRefPtr ref) {
        std::string s;
        if (OmxSimpleValuePtr v(ref->getValue()); v) return "simple " + u8(CString(v->getContent()));
        if (OmxComplexValuePtr v(ref->getValue()); v)
            for (uint32_t i = 0; i < v->getValuesCount(); ++i)
                s += u8(CString(OmxSimpleValuePtr(v->getValues(i))->getContent()));
        return "complex " + s;
    };
    at(variant.object());
    struct Row {
        const char* what;
        OmxBaseComparamPtr answer;
        bool confirm;
        const char* values;   // null: nothing remains
    } rows[] = {
        {"simple", OmxBaseComparamPtr(simple.object()), true, "simple 7"},
        {"complex, two default values flattened", OmxBaseComparamPtr(complex.object()), true, "complex abc"},
        {"cancelled", OmxBaseComparamPtr(simple.object()), false, nullptr},
        {"confirmed without a choice", OmxBaseComparamPtr(), true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        answer = row.answer;
        confirm = row.confirm;
        // Compared with the count before the row, since references from earlier rows stay in the
        // variant. With a value text the count grows by one; without one it has to be the same as
        // before, so the half-made reference has been removed.
        const uint32_t before = variant->getComparamRefsCount();
        select(node(nullptr, 35));
        OmxComparamRefPtr made = create();
        EXPECT_EQ(variant->getComparamRefsCount(), before + (row.values ? 1 : 0));
        if (!row.values) {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getTargetTarget().get(), row.answer.object());
        EXPECT_EQ(valuesOf(made), row.values);
    }
    // An ECU shared data has no comparam references: nothing is asked.
    calls = 0;
    at(shared.object());
    select(node(nullptr, 35));
    EXPECT_FALSE(create());
    // The count was set back before this part, so 0 means that the selector was not reached. The
    // null result above would not show that, because a cancelled choice gives null too.
    EXPECT_EQ(calls, 0);
}

TEST_F(NewData, SiblingEcuVariantsShareABaseVariantParent) {
    OmxBaseVariantPtr otherBase = container->appendBaseVariants();
    otherBase->setOdxId(u"B2.id");
    OmxDiagLayerContainerPtr second = root->appendDiagLayerContainers();
    // Makes an ECU variant in the given container with one parent reference for each object in the
    // list. An empty list gives a variant without parents.
    auto ecu = [&](OmxDiagLayerContainerPtr c, std::vector<ODBObject*> parents) {
        OmxEcuVariantPtr v = c->appendEcuVariants();
        for (ODBObject* p : parents) v->appendParentRefs()->setTargetTarget(p);
        return v;
    };
    OmxEcuVariantPtr near = ecu(container, {base.object()});
    OmxEcuVariantPtr far = ecu(second, {otherBase.object(), base.object()});
    OmxEcuVariantPtr unrelated = ecu(second, {otherBase.object()});
    OmxEcuVariantPtr viaVariant = ecu(second, {variant.object()});   // an ECU variant is no base variant
    OmxEcuVariantPtr orphan = ecu(container, {});
    // Turns the result into the IDs joined by commas, so the order is compared too, and checks
    // along the way that the return value says whether any sibling was found. The flag widens the
    // search from the variant's own container to the whole database.
    auto ids = [&](bool whole, OmxEcuVariantPtr of) {
        CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> result;
        const bool any = evFrame()->collectSiblingEcuVariants(whole, of, result);
        std::string s;
        for (int i = 0; i < result.GetSize(); ++i) s += (s.empty() ? "" : ",") + std::to_string(result[i]->getId());
        EXPECT_EQ(any, !s.empty());
        return s;
    };
    const std::string v = std::to_string(variant->getId()), n = std::to_string(near->getId()),
                      f = std::to_string(far->getId());
    // The variant has B as parent. The variants near and far name B as well, far as its second
    // parent, so any shared base variant is enough. Without the flag, far drops out because it
    // stands in the second container.
    EXPECT_EQ(ids(true, variant), n + "," + f);
    EXPECT_EQ(ids(false, variant), n);
    // The variant far has two parents: through B it finds the fixture's variant and near, through
    // the other base variant it finds unrelated. The container order decides the order of the
    // result.
    EXPECT_EQ(ids(true, far), v + "," + n + "," + std::to_string(unrelated->getId()));
    EXPECT_EQ(ids(true, unrelated), f);
    EXPECT_EQ(ids(true, orphan), "");
    // Its parent does inherit from B, but that does not make it a sibling: parents are compared
    // directly and not followed further up.
    EXPECT_EQ(ids(true, viaVariant), "");
}

// ---------------------------------------------------------------- overwrite

class Overwrite : public NewData {
protected:
    // Searches by database ID. Null means that no node shows the element, which the tests use to
    // prove that a replaced element has left the navigator.
    HTREEITEM itemOf(ODBObject* element) { return items()->findItemByObjectId(element->getId()); }
    bool selectElementNode(ODBObject* element) {
        // Returns false for an element that is not listed, so a test can stop there and not go on
        // with the selection from before.
        HTREEITEM item = itemOf(element);
        if (!item) return false;
        select(item);
        return true;
    }
};

// Walks through one overwrite by command: the copy in the variant, its new ID, the node that now
// shows it, and the state of the command afterwards.
TEST_F(Overwrite, AnInheritedServiceIsReplacedByItsLocalCopy) {
    OmxDiagServicePtr inherited = addService(base.object(), u"S");
    inherited->setOdxId(u"B.S");
    OmxDiagServicePtr other = addService(base.object(), u"T");
    manager->getDatabase()->commit(true);
    at(variant.object());
    ASSERT_TRUE(selectElementNode(inherited.object()));
    // The handle is kept from before the command. Later the same handle has to show the copy,
    // which proves that the node was reused and not replaced by a new one.
    HTREEITEM item = items()->GetTreeCtrl().GetSelectedItem();
    EXPECT_EQ(commandState(evFrame(), 32783), 1);
    command(evFrame(), 32783);
    ASSERT_EQ(variant->getDiagCommsCount(), 1u);
    ODBObjectPtr copy = variant->getDiagComms(0);
    EXPECT_EQ(copy->getClassId(), 14);
    EXPECT_EQ(u8(CString(copy->getShortName())), "S");
    EXPECT_EQ(orvadb::getLayerState(copy.get(), variant.object()), orvadb::kLayerStateOverriding);
    // Base and variant stand in one document: the copy takes an ID of its own.
    EXPECT_EQ(u8(CString(OmxDiagServicePtr(copy.get())->getOdxId())), "B.S_" + std::to_string(copy->getId()));
    EXPECT_EQ(u8(CString(inherited->getOdxId())), "B.S");
    // The node shows the copy, no other node shows S, the copy is the current element.
    EXPECT_EQ(items()->getItemInfo(item)->object, copy.get());
    EXPECT_FALSE(itemOf(inherited.object()));
    // T comes from the same base variant but has another name, so its node has to survive the
    // removal of nodes that show S.
    EXPECT_TRUE(itemOf(other.object()));
    EXPECT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), copy.get());
    // A count other than 0 would mean that the overwrite left notifications suspended.
    EXPECT_EQ(manager->getSuspensionCount(), 0);
    // Own and overriding elements cannot be overwritten.
    ASSERT_TRUE(selectElementNode(copy.get()));
    EXPECT_EQ(commandState(evFrame(), 32783), 0);
}

// The copy is a change the author has not saved: the title says so, as Close does.
TEST_F(Overwrite, TheTitleMarksTheCopyAsUnsaved) {
    OmxDiagServicePtr inherited = addService(base.object(), u"S");
    at(variant.object());
    // Saving removes the mark, and the next line makes sure of it. Without that, the star at the
    // end could come from adding the service and not from the copy.
    command(evFrame(), ID_FILE_SAVE);
    ASSERT_EQ(u8(doc->GetTitle()).find('*'), std::string::npos) << u8(doc->GetTitle());
    ASSERT_TRUE(selectElementNode(inherited.object()));
    command(evFrame(), 32783);
    ASSERT_EQ(variant->getDiagCommsCount(), 1u);
    EXPECT_TRUE(manager->getDatabase()->isModified());
    EXPECT_NE(u8(doc->GetTitle()).find(" *"), std::string::npos) << u8(doc->GetTitle());
}

// Four elements of one class that differ in their layer state or in browser mode, so a wrong state
// points at the rule behind it.
TEST_F(Overwrite, EnablingTakesOnlyInheritedElementsOutsideBrowserMode) {
    OmxDiagServicePtr inherited = addService(base.object(), u"S");
    OmxDiagServicePtr hidden = addService(base.object(), u"H");
    OmxDiagServicePtr own = addService(variant.object(), u"O");
    // Lists H by short name as not inherited in the variant's first parent reference. The service
    // is still shown in the navigator, where it can be selected, but it counts as eliminated and
    // cannot be overwritten.
    variant->getParentRefs(0)->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"H");
    manager->getDatabase()->commit(true);
    at(variant.object());
    struct Row {
        const char* what;
        ODBObject* element;
        bool browser;
        int state;
    } rows[] = {
        {"inherited", inherited.object(), false, 1},
        {"inherited, browser mode", inherited.object(), true, 0},
        {"eliminated", hidden.object(), false, 0},
        {"own", own.object(), false, 0},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(selectElementNode(row.element)) << row.what;
        doc->m_browserMode = row.browser;
        EXPECT_EQ(commandState(evFrame(), 32783), row.state) << row.what;
    }
    doc->m_browserMode = false;
    // Nothing selected.
    items()->GetTreeCtrl().SelectItem(nullptr);
    // Reached with browser mode switched off again, so the 0 comes from the empty selection.
    EXPECT_EQ(commandState(evFrame(), 32783), 0);
}

TEST_F(Overwrite, ADtcDopCopyListsTheSourcesDtcsInOrder) {
    OmxDtcDopPtr source(base->getOrCreateDiagDataDictionarySpec()->appendDtcDops().object());
    source->setShortName(u"DD");
    source->setOdxId(u"B.DD");
    // Deliberately not in alphabetical order, so that a copy which sorts its DTCs gives "D1D2D3"
    // and fails.
    for (const char16_t* name : {u"D3", u"D1", u"D2"}) {
        OmxDtcPtr dtc = source->getOrCreateDtcs()->appendDtcs();
        dtc->setShortName(name);
        dtc->setOdxId(u"B." + MString(name));
    }
    manager->getDatabase()->commit(true);
    at(variant.object());
    HTREEITEM item = node(nullptr, 0, source.object());
    select(item);
    // The source and the node are passed in directly, which is the overwrite path without the
    // command and its enabling.
    OmxDtcDopPtr copy = evFrame()->createNewDataElement(source, item);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ownerOf(copy.object()), "EcuVariant/DiagDataDictionarySpec");
    auto names = [](OmxDtcDopPtr d) {
        std::string s;
        for (uint32_t i = 0; i < d->getDtcs()->getDtcsCount(); ++i) s += u8(CString(d->getDtcs()->getDtcs(i)->getShortName()));
        return s;
    };
    EXPECT_EQ(names(copy), "D3D1D2");
    EXPECT_EQ(names(source), "D3D1D2");
    // The copy and its DTCs have IDs of their own; the source keeps its.
    auto ids = [](OmxDtcDopPtr d) {
        std::string s = u8(CString(d->getOdxId()));
        for (uint32_t i = 0; i < d->getDtcs()->getDtcsCount(); ++i) {
            OmxDtcPtr dtc = d->getDtcs()->getDtcs(i);
            s += " " + u8(CString(dtc->getOdxId()));
        }
        return s;
    };
    EXPECT_EQ(ids(source), "B.DD B.D3 B.D1 B.D2");
    // Builds the expected list from the copy's own database IDs. With 70 for the copy and 71 to 73
    // for its DTCs it reads "B.DD_70 B.D3_71 B.D1_72 B.D2_73".
    std::string expected = "B.DD_" + std::to_string(copy->getId());
    for (uint32_t i = 0; i < copy->getDtcs()->getDtcsCount(); ++i) {
        ODBObject* dtc = copy->getDtcs()->getDtcs(i).object();
        expected += " B." + u8(CString(dtc->getShortName())) + "_" + std::to_string(dtc->getId());
    }
    EXPECT_EQ(ids(copy), expected);
    EXPECT_EQ(items()->getItemInfo(item)->object, copy.object());
}

TEST_F(Overwrite, UnitsAndDimensionsGetALocalCopyNotAnEmptyNamedElement) {
    auto unitSpec = base->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec();
    OmxUnitPtr unit = unitSpec->appendUnits();
    unit->setShortName(u"km");
    OmxPhysicalDimensionPtr dimension = unitSpec->appendPhysicalDimensions();
    dimension->setShortName(u"length");
    manager->getDatabase()->commit(true);
    at(variant.object());
    for (ODBObject* source : {unit.object(), dimension.object()}) {
        // Counted before the two nodes below are added. Afterwards the source is shown listed + 2
        // times; the overwrite turns one of these nodes into the copy and removes the other beside
        // it, which brings the count back to listed. The navigator's own node stays, since it
        // stands in a folder and not beside the chosen one.
        const int listed = nodesShowing(source);   // the navigator's own node, in its category folder
        HTREEITEM item = node(nullptr, 0, source);
        node(nullptr, 0, source);
        select(item);
        ODBObjectPtr copy = evFrame()->createNewDataElement(ODBObjectPtr(source), item);
        ASSERT_TRUE(copy);
        EXPECT_EQ(ownerOf(copy.get()), "EcuVariant/DiagDataDictionarySpec/UnitSpec");
        EXPECT_EQ(copy->getShortName(), source->getShortName());
        EXPECT_EQ(copy->getClassId(), source->getClassId());
        EXPECT_EQ(nodesShowing(source), listed) << "the sibling of the same name goes";
        EXPECT_EQ(nodesShowing(copy.get()), 1);
    }
}

// Units and physical dimensions of a parent layer are listed with their layer states like data
// objects: inherited ones are overwritten into the variant's UNIT-SPEC, never deleted from there.
TEST_F(Overwrite, InheritedUnitsAndDimensionsAreListedAndOverwrittenIntoTheVariantsUnitSpec) {
    auto baseSpec = base->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec();
    OmxUnitPtr unit = baseSpec->appendUnits();
    unit->setShortName(u"km");
    OmxPhysicalDimensionPtr dimension = baseSpec->appendPhysicalDimensions();
    dimension->setShortName(u"length");
    OmxUnitPtr own = variant->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits();
    own->setShortName(u"m");
    manager->getDatabase()->commit(true);
    at(variant.object());
    // Fetches the UNIT-SPEC again at each use, so the checks read the variant's present state.
    auto spec = [&] { return variant->getDiagDataDictionarySpec()->getUnitSpec(); };

    ASSERT_TRUE(selectElementNode(own.object()));
    // The own unit is the control case: it can be deleted but not overwritten. An inherited
    // element shows the reverse, and its copy must behave like this one.
    EXPECT_EQ(items()->getItemInfo(items()->GetTreeCtrl().GetSelectedItem())->state, uint32_t(orvadb::kLayerStateOwn));
    EXPECT_EQ(commandState(evFrame(), 32783), 0) << "an own unit";
    EXPECT_TRUE(items()->canDeleteData()) << "an own unit";

    for (ODBObject* source : {unit.object(), dimension.object()}) {
        SCOPED_TRACE(u8(CString(source->getShortName())));
        ASSERT_TRUE(selectElementNode(source));
        // The handle is taken before the command and read again after it, because the overwrite
        // puts the copy into this same node.
        HTREEITEM item = items()->GetTreeCtrl().GetSelectedItem();
        EXPECT_EQ(items()->getItemInfo(item)->state, uint32_t(orvadb::kLayerStateInherited));
        EXPECT_EQ(commandState(evFrame(), 32783), 1);
        EXPECT_FALSE(items()->canDeleteData());
        command(evFrame(), 32783);
        ODBObjectPtr copy = items()->getItemInfo(item)->object;
        ASSERT_NE(copy.get(), source);
        EXPECT_EQ(copy->getParent(), spec().object());
        EXPECT_EQ(copy->getClassId(), source->getClassId());
        EXPECT_EQ(copy->getShortName(), source->getShortName());
        EXPECT_EQ(items()->getItemInfo(item)->state, uint32_t(orvadb::kLayerStateOverriding));
        EXPECT_FALSE(itemOf(source));
        EXPECT_EQ(commandState(evFrame(), 32783), 0) << "the copy is the variant's own";
        EXPECT_TRUE(items()->canDeleteData());
    }
    // Two units because the variant's own "m" is joined by the copy of "km". The dimension had no
    // counterpart there, so the copy is the one entry.
    EXPECT_EQ(spec()->getUnitsCount(), 2u);
    EXPECT_EQ(spec()->getPhysicalDimensionsCount(), 1u);
    // A fresh fill lists the copies as the variant's own, the parent's no more.
    at(base.object());
    // Going to the base variant and back makes the navigator list the layer anew, so these checks
    // do not rest on nodes that the overwrite itself has changed.
    at(variant.object());
    EXPECT_FALSE(itemOf(unit.object()));
    EXPECT_FALSE(itemOf(dimension.object()));
    for (uint32_t i = 0; i < spec()->getUnitsCount(); ++i) EXPECT_TRUE(itemOf(spec()->getUnits(i).object()));
    EXPECT_TRUE(itemOf(spec()->getPhysicalDimensions(0).object()));
}

// Diagnostic variables are layer content too, though they stand in the layer's DIAG-VARIABLES without a
// wrapper list: inherited ones are listed with their states, eliminated and brought back through the
// parent reference, overwritten into the variant's DIAG-VARIABLES; own ones can be deleted.
TEST_F(Overwrite, InheritedDiagnosticVariablesAreListedEliminatedAndOverwritten) {
    OmxDiagVariablePtr inherited = base->getOrCreateDiagVariables()->appendDiagVariables();
    inherited->setShortName(u"V");
    OmxDiagVariablePtr own = variant->getOrCreateDiagVariables()->appendDiagVariables();
    own->setShortName(u"W");
    manager->getDatabase()->commit(true);
    at(variant.object());
    // Uses the found node without testing it, so the element has to be listed in the navigator
    // when this is called.
    auto stateOf = [&](ODBObject* e) { return items()->getItemInfo(itemOf(e))->state; };

    ASSERT_TRUE(selectElementNode(own.object()));
    EXPECT_EQ(stateOf(own.object()), uint32_t(orvadb::kLayerStateOwn));
    EXPECT_EQ(commandState(evFrame(), 32783), 0) << "an own variable";
    EXPECT_TRUE(items()->canDeleteData()) << "an own variable";

    ASSERT_TRUE(selectElementNode(inherited.object()));
    EXPECT_EQ(stateOf(inherited.object()), uint32_t(orvadb::kLayerStateInherited));
    EXPECT_FALSE(items()->canDeleteData());
    // Elimination writes a NOT-INHERITED-VARIABLES entry into the variant's parent reference, and takes it out.
    OmxParentRefPtr parent = variant->getParentRefs(0);
    // The same command works both ways: the first call adds the entry and eliminates the variable,
    // the second removes the entry and the variable is inherited again. It has to be brought back
    // before the overwrite below, which is disabled for an eliminated one.
    command(evFrame(), 32785);
    EXPECT_EQ(parent->getNotInheritedVariablesCount(), 1u);
    EXPECT_EQ(stateOf(inherited.object()), uint32_t(orvadb::kLayerStateEliminated));
    EXPECT_EQ(commandState(evFrame(), 32783), 0) << "an eliminated variable";
    command(evFrame(), 32785);
    EXPECT_EQ(parent->getNotInheritedVariablesCount(), 0u);
    EXPECT_EQ(stateOf(inherited.object()), uint32_t(orvadb::kLayerStateInherited));

    EXPECT_EQ(commandState(evFrame(), 32783), 1);
    HTREEITEM item = items()->GetTreeCtrl().GetSelectedItem();
    command(evFrame(), 32783);
    ODBObjectPtr copy = items()->getItemInfo(item)->object;
    ASSERT_NE(copy.get(), inherited.object());
    EXPECT_EQ(copy->getParent(), variant->getDiagVariables().object());
    EXPECT_EQ(copy->getClassId(), 164);
    EXPECT_EQ(copy->getShortName(), inherited->getShortName());
    EXPECT_EQ(items()->getItemInfo(item)->state, uint32_t(orvadb::kLayerStateOverriding));
    EXPECT_FALSE(itemOf(inherited.object()));
    EXPECT_TRUE(items()->canDeleteData());
    // The own W and the copy of V.
    EXPECT_EQ(variant->getDiagVariables()->getDiagVariablesCount(), 2u);
    // The parent keeps its own.
    EXPECT_EQ(base->getDiagVariables()->getDiagVariablesCount(), 1u);
}

// Covers three ways in which an overwrite can come to nothing. After each one the node, its
// neighbour, the current element, the references and the suspension count are compared with what
// they were before.
TEST_F(Overwrite, AnOverwriteThatMakesNothingLeavesEverythingAsItWas) {
    OmxComparamPtr comparam = subset->appendComparams();   // a class without a local copy
    comparam->setShortName(u"C");
    OmxVehicleInformationPtr information = vehicleInfo;
    OmxDiagServicePtr service = addService(base.object(), u"S");
    manager->getDatabase()->commit(true);
    at(variant.object());
    // Answers the comparam question with cancel, which the last row needs. The reference made for
    // that question has to be gone again afterwards.
    panelSelectors().selectComparamForNewData = [](ODBObjectPtr, OmxBaseComparamPtr&, DbManager*) { return false; };
    struct Row {
        const char* what;
        ODBObject* source;
        // A nonzero class makes the node a category that still shows the source, so creation
        // follows the node's class. Class 100 leads to the message and 35 to the comparam
        // question.
        DbObjectClass nodeClass;   // 0: the source's own class
        bool message;
    } rows[] = {
        {"a class whose overwrite entry is no", comparam.object(), 0, false},
        {"a class without a step", information.object(), 100, true},
        {"a cancelled comparam choice", comparam.object(), 35, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HTREEITEM item = node(nullptr, row.nodeClass, row.source);
        // A second node for the same source. A successful overwrite removes such a neighbour, so
        // its survival shows that the removal does not happen before something was made.
        node(nullptr, 0, row.source);
        const int shown = nodesShowing(row.source);
        select(item);
        // Makes an element that has nothing to do with the source the current one, after select(),
        // so a failed overwrite that moves the property pane is noticed.
        showInPane(service.object());
        const uint32_t refs = variant->getComparamRefsCount();
        PromptScript script;
        if (row.message) script.messageBox(u"This feature has not been implemented yet! ", IDOK);
        EXPECT_FALSE(evFrame()->createNewDataElement(ODBObjectPtr(row.source), item));
        EXPECT_EQ(manager->getSuspensionCount(), 0);
        // Checked before the record is read, since a node that had been removed would have none.
        ASSERT_TRUE(items()->getItemInfo(item));
        EXPECT_EQ(items()->getItemInfo(item)->object, row.source);
        EXPECT_EQ(nodesShowing(row.source), shown);
        EXPECT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), service.object());
        EXPECT_EQ(variant->getComparamRefsCount(), refs);
    }
}

}  // namespace
}  // namespace evtest
