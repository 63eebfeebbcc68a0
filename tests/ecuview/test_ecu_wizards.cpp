// The ECU-View's wizards: the launchers behind "New data" and the frame's commands, the tree's
// "Edit with Wizard", the copy of a service and the context menus, each finished or cancelled.
#include <stdexcept>

#include "document/resources/commands.h"
#include "ecu_model.h"
#include "host_fixture.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/resources/resource.h"
#include "expertview/resources/resource.h"
#include "navigators/resources/resource.h"
#include "platform/pellacor/wizard.h"
#include "tests/expertview/ev_fixture.h"

using namespace evtest;

namespace ecuwizards {

// Fixture for the wizard tests: an ECU-View frame open on the model's base variant, with helpers
// that find and select tree items by their path text and that build scripted answers for the
// wizard dialogs. The location is set before the frame is opened, and the model is released before
// the base fixture tears down.
struct EcuWizards : ExpertView {
    std::unique_ptr<ecumodel::Ecu> m;
    CEcuViewChildFrame* f = nullptr;
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        setShowSwitchDlgAlways(0);
        m = std::make_unique<ecumodel::Ecu>(manager->getDatabaseRoot());
        manager->setCurrentLocation(m->base.get());
        doc->openEcuViewFrame(false);
        pump();
        f = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        m.reset();
        ExpertView::TearDown();
    }
    CEcuViewTreeView* tree() const { return f->tree(); }
    ODB* db() const { return manager->getDatabase(); }
    std::string selectedPath() const { return u8(tree()->getItemPathText(tree()->GetTreeCtrl().GetSelectedItem())); }
    // Walks the tree depth first and compares the full path text of each item, so equal labels
    // under different parents stay apart. A null start means the roots; otherwise only the items
    // below start are looked at, not start itself. Returns null when no path matches.
    HTREEITEM find(const char* text, HTREEITEM start = nullptr) const {
        CTreeCtrl& c = tree()->GetTreeCtrl();
        for (HTREEITEM i = start ? c.GetChildItem(start) : c.GetRootItem(); i; i = c.GetNextSiblingItem(i)) {
            if (tree()->getItemPathText(i) == CString::FromUtf8(text)) return i;
            if (HTREEITEM found = find(text, i)) return found;
        }
        return nullptr;
    }
    void select(const char* path) {
        // A failed assertion leaves only this helper, not the calling test; the path in the
        // message tells which item was missing. The pump lets the messages of the new selection be
        // handled before the caller goes on.
        HTREEITEM item = find(path);
        ASSERT_NE(item, nullptr) << path;
        tree()->GetTreeCtrl().SelectItem(item);
        pump();
    }
    // The wizard (or editor) of that template renamed in one step, then finished or cancelled.
    static std::function<int(CDialog&)> answer(bool finish, const char16_t* name, UINT okId = ID_WIZFINISH) {
        // Everything is captured by value because the answer runs later, when the dialog opens.
        // The name is captured as a bare pointer, though, so its text has to live until then.
        return [=](CDialog& d) {
            // A null name leaves the proposed name alone and presses no Next, so the dialog is
            // just finished or cancelled.
            if (name) {
                d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
                // Next makes the rename a step of the wizard before it is finished or cancelled,
                // so a cancel has something to take back. The editor is closed by IDOK and gets no
                // Next.
                if (okId == ID_WIZFINISH) d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            }
            if (finish) d.SendMessage(WM_COMMAND, okId, 0);
            // For a cancel no button is pressed: the IDCANCEL returned here is the whole answer.
            return finish ? static_cast<int>(okId) : IDCANCEL;
        };
    }
    // The wizard renamed in one step, then broken off by a failure with that reason.
    static std::function<int(CDialog&)> breakOff(const char16_t* name, const char* reason) {
        // The return type is spelled out because the body only throws: it would otherwise be
        // deduced as void, which does not convert to a function returning int.
        return [=](CDialog& d) -> int {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            throw std::runtime_error(reason);
        };
    }
};

}  // namespace ecuwizards

using namespace ecuwizards;

// Runs "New data" on one tree item after another, in a single database. Each row gives the dialogs
// to expect, a counter and the difference the run should make to it; a cancelled row also checks
// that the undo and redo lists are as they were before the run.
TEST_F(EcuWizards, NewDataRunsTheWizardOfTheSelectedRecordAndCancelTakesEverythingBack) {
    struct Row {
        const char* name;
        const char* item;
        bool finish;
        std::vector<UINT> templates;   // the dialogs in order
        std::function<int()> count;   // what the run adds
        int added;
        const char* selected;   // after Finish
    };
    OmxDiagDataDictionarySpecPtr dd = m->base->getDiagDataDictionarySpec();
    auto dtcDops = [&] { return static_cast<int>(dd->getDtcDopsCount()); };
    auto dtcs = [&] { return static_cast<int>(m->dtcDop->getDtcs()->getDtcsCount()); };
    auto services = [&] { return static_cast<int>(m->base->getDiagCommsCount()); };
    // Weights the two counts so that one number tells them apart: a description and an environment
    // data object together give 10 + 1 = 11, whereas two environment data objects would give 2.
    auto descs = [&] { return static_cast<int>(dd->getEnvDataDescsCount() * 10 + dd->getEnvDatasCount()); };
    auto envDatas = [&] { return static_cast<int>(dd->getEnvDatasCount()); };
    auto ecuVariants = [&] { return static_cast<int>(m->container->getEcuVariantsCount()); };
    // DTCs are not listed by the build: the DTC's item is put under its DTC-DOP as an insertion would.
    const char* const dtcItem = "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)<::>P0001";
    // The order of the rows matters. The new element is named after the row's position counted
    // from 1, so the fifth row makes NEW_5 and the eighth NEW_8, and the expected paths and the
    // checks after the loop rely on these names. Elements made by finished rows stay for the rows
    // that follow.
    const Row rows[] = {
        {"Sets of DTCs, finished", "BV (SN!)<::>Error Memory<::>Sets of DTCs", true, {IDD_PELLACOR_WIZARD}, dtcDops, 1,
         "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>NEW_1 (SN!)"},
        {"Sets of DTCs, cancelled", "BV (SN!)<::>Error Memory<::>Sets of DTCs", false, {IDD_PELLACOR_WIZARD}, dtcDops, 0,
         nullptr},
        {"a DTC-DOP: the DTC editor, OK", "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)", true,
         {IDD_PELLACOR_EDITOR}, dtcs, 1, nullptr},
        {"a DTC-DOP: the DTC editor, cancelled after a rename", "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)",
         false, {IDD_PELLACOR_EDITOR}, dtcs, 0, nullptr},
        {"a functional unit: a service referring to it", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)", true,
         {IDD_PELLACOR_WIZARD}, services, 1, "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>NEW_5 (SN!)"},
        {"a functional unit, cancelled", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)", false, {IDD_PELLACOR_WIZARD},
         services, 0, nullptr},
        {"descriptions: a description, then environment data", "BV (SN!)<::>Error Memory<::>Environment Data Descriptions",
         true, {IDD_PELLACOR_WIZARD, IDD_PELLACOR_WIZARD}, descs, 11, nullptr},
        {"<unassigned>: a service of no functional unit", "BV (SN!)<::>Functional Units<::><unassigned>", true,
         {IDD_PELLACOR_WIZARD}, services, 1, "BV (SN!)<::>Functional Units<::><summary><::>NEW_8 (SN!)"},
        {"<summary>: a service, cancelled", "BV (SN!)<::>Functional Units<::><summary>", false, {IDD_PELLACOR_WIZARD},
         services, 0, nullptr},
        {"the base variant: an ECU variant", "BV (SN!)", true, {IDD_PELLACOR_WIZARD}, ecuVariants, 1,
         "Variants<::>NEW_10 (SN!)"},
        {"an ECU variant: another, cancelled", "Variants<::>LAZY (SN!)", false, {IDD_PELLACOR_WIZARD}, ecuVariants, 0,
         nullptr},
        {"Variants: an ECU variant", "Variants", true, {IDD_PELLACOR_WIZARD}, ecuVariants, 1, "Variants<::>NEW_12 (SN!)"},
        {"Environment Data Objects: environment data", "BV (SN!)<::>Error Memory<::>Environment Data Objects", true,
         {IDD_PELLACOR_WIZARD}, envDatas, 1, nullptr},
        {"a description: environment data of the layer",
         "BV (SN!)<::>Error Memory<::>Environment Data Descriptions<::>EDD (SN!)", true, {IDD_PELLACOR_WIZARD}, envDatas,
         1, nullptr},
        {"environment data: another", "BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_LAYER (SN!)", true,
         {IDD_PELLACOR_WIZARD}, envDatas, 1, nullptr},
        {"environment data, cancelled", "BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_LAYER (SN!)", false,
         {IDD_PELLACOR_WIZARD}, envDatas, 0, nullptr},
        {"a DTC: another of its DTC-DOP", dtcItem, true, {IDD_PELLACOR_EDITOR}, dtcs, 1, nullptr},
        {"a DTC, cancelled", dtcItem, false, {IDD_PELLACOR_EDITOR}, dtcs, 0, nullptr},
        {"descriptions: both wizards cancelled", "BV (SN!)<::>Error Memory<::>Environment Data Descriptions", false,
         {IDD_PELLACOR_WIZARD, IDD_PELLACOR_WIZARD}, descs, 0, nullptr},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ++n;
        if (!r.finish) {
            // The author undid a step of their own: a cancelled run leaves it to redo.
            m->fcWrite->getLongName()->setContent(u"Undone");
            db()->commit(true);
            // Leaves exactly one step to redo, the change to "Undone". A cancel that simply undid
            // its own steps would add them to the redo list, and one that cleared the list would
            // lose this step; the checks below tell both cases apart.
            command(f, ID_EDIT_UNDO);
        }
        // Comparing pointers is enough here, since both DTC rows hold dtcItem itself. The second
        // of them inserts the item only if the first one's is no longer in the tree.
        if (r.item == dtcItem && !find(dtcItem)) {
            auto* record = new CItemInfo(m->dtc.get());
            record->flags = 0x410;
            ASSERT_NE(tree()->insertTreeItem(record, m->base.get(), find("BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)"), 0, false), nullptr);
        }
        select(r.item);
        // Committed before the counts are noted, so that no pending change is counted among the
        // steps of the run.
        db()->commit(true);
        const uint32_t undo = db()->getUndoCount();
        const int before = r.count();
        {
            PromptScript script;
            const MString name = orvadb::fromUtf8("NEW_" + std::to_string(n));
            // One answer is queued for each expected dialog, in order; the row for descriptions
            // queues two, for the description and for the environment data after it.
            for (UINT t : r.templates)
                script.dialog(t, answer(r.finish, name.c_str(), t == IDD_PELLACOR_EDITOR ? IDOK : ID_WIZFINISH));
            command(f, kelmot::ev::ID_NEW_DATA);
            // Nothing may be left in the script: an answer still waiting would mean that an
            // expected dialog did not open.
            EXPECT_EQ(script.remaining(), 0u);
        }
        // The counters give totals, so only the difference belongs to this run. That keeps the
        // rows independent of what earlier ones added.
        EXPECT_EQ(r.count() - before, r.added);
        if (r.selected) EXPECT_EQ(selectedPath(), r.selected);
        if (r.finish) continue;
        EXPECT_EQ(db()->getUndoCount(), undo) << "every step of the run is taken back";
        EXPECT_EQ(commandState(f, ID_EDIT_REDO), 1);
        EXPECT_EQ(db()->getRedoCount(), 1u) << "nothing of the run is left to redo";
        // Redoing the one step must bring back "Undone" and nothing of the cancelled run, so the
        // counter is compared once more afterwards.
        command(f, ID_EDIT_REDO);
        EXPECT_EQ(r.count() - before, 0);
        EXPECT_EQ(u8(CString(m->fcWrite->getLongName()->getContent())), "Undone");
        // Puts the long name back, so that the next cancelled row again has a real change to make
        // and to undo.
        m->fcWrite->getLongName()->setContent(u"Writing");
        db()->commit(true);
    }
    // Each service made for a functional unit refers to it; the cancelled one left nothing.
    OmxDiagServicePtr made, unassigned;
    // Looks the two services up by name in the layer instead of by position, because other rows
    // touch the same list.
    for (uint32_t i = 0; i < m->base->getDiagCommsCount(); ++i) {
        OmxDiagServicePtr s(m->base->getDiagComms(i).get());
        if (s && s->getShortName() == u"NEW_5") made = s;
        if (s && s->getShortName() == u"NEW_8") unassigned = s;
    }
    ASSERT_TRUE(made && unassigned);
    EXPECT_EQ(made->getFunctClassRefsTarget(0).get(), m->fcRead.get());
    EXPECT_EQ(unassigned->getFunctClassRefsCount(), 0u);
    // The ECU variants made derive from the tree's base variant.
    OmxEcuVariantPtr variant = m->container->getEcuVariants(m->container->getEcuVariantsCount() - 1);
    // The twelfth row is the last one that adds an ECU variant, so the last entry of the container
    // is NEW_12.
    EXPECT_EQ(u8(CString(variant->getShortName())), "NEW_12");
    EXPECT_EQ(variant->getParentRefs(0)->getTargetTarget().get(), m->base.get());
    // A wizard that fails after a committed step counts as cancelled: back to the noted count, and
    // the author is told why.
    select("BV (SN!)<::>Error Memory<::>Sets of DTCs");
    db()->commit(true);
    const uint32_t undo = db()->getUndoCount();
    const int before = dtcDops();
    {
        PromptScript script;
        // The wizard is renamed and moved on by Next before it throws, so there is a step to take
        // back. The message box is queued with the same text as the exception, which checks that
        // the reason reaches the author.
        script.dialog(IDD_PELLACOR_WIZARD, breakOff(u"THROWN", "the wizard failed"));
        script.messageBox(u"the wizard failed");
        command(f, kelmot::ev::ID_NEW_DATA);
    }
    EXPECT_EQ(dtcDops(), before);
    EXPECT_EQ(db()->getUndoCount(), undo);
}

// Checks by state, 1 for offered and 0 for not, which records offer "Edit with Wizard" and "Delete
// data", then runs the DTC editor once with OK and once with a cancel.
TEST_F(EcuWizards, EditWithWizardIsOfferedByTheRecordAndItsCancelUndoesEveryStep) {
    struct Row {
        const char* item;
        int state;   // of 33443
    };
    const Row rows[] = {
        {"BV (SN!)", 0},
        {"Variants<::>LAZY (SN!)", 1},
        {"BV (SN!)<::>Functional Units", 0},
        {"BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)", 1},
        {"BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)", 1},
        {"Variants<::>LAZY (SN!)<::>Functional Units<::><unassigned><::>S_LAZY (SN!)", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        select(r.item);
        EXPECT_EQ(commandState(tree(), ID_NAV_EDIT_WITH_WIZARD), r.state);
    }
    // "Delete data": not on categories, not on ECU variants, not on an inherited element.
    select("Variants<::>LAZY (SN!)");
    EXPECT_EQ(commandState(tree(), ID_NAV_DELETE_DATA), 0);
    select("BV (SN!)<::>Error Memory");
    EXPECT_EQ(commandState(tree(), ID_NAV_DELETE_DATA), 0);
    select("BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)");
    EXPECT_EQ(commandState(tree(), ID_NAV_DELETE_DATA), 1);
    // The DTC editor on a DTC: renamed twice, cancelled: both steps go.
    HTREEITEM dtcs = find("BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)");
    ASSERT_NE(dtcs, nullptr);
    auto* record = new CItemInfo(m->dtc.get());
    record->flags = 0x410;
    // The DTC gets its item by hand, because the tree does not list DTCs when it is built; the
    // command works on the selected item, so it needs one.
    HTREEITEM dtc = tree()->insertTreeItem(record, m->base.get(), dtcs, 0, false);
    ASSERT_NE(dtc, nullptr);
    tree()->GetTreeCtrl().SelectItem(dtc);
    db()->commit(true);
    const uint32_t undo = db()->getUndoCount();
    {
        PromptScript script;
        // This run ends with OK and stays. It is the single step by which the undo count is still
        // higher at the end.
        script.dialog(IDD_PELLACOR_EDITOR, [](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"DTC_ONE");
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDOK;
        });
        command(f, ID_NAV_EDIT_WITH_WIZARD);
    }
    EXPECT_EQ(u8(CString(m->dtc->getShortName())), "DTC_ONE");
    {
        PromptScript script;
        // The steps are committed from inside the answer, while the editor is open, so the cancel
        // has to go back over two commits and not just drop pending changes.
        script.dialog(IDD_PELLACOR_EDITOR, [this](CDialog& d) {
            // Two steps of its own before the cancel.
            m->dtc->setShortName(u"STEP_1");
            db()->commit(true);
            m->dtc->setShortName(u"STEP_2");
            db()->commit(true);
            return IDCANCEL;
        });
        command(f, ID_NAV_EDIT_WITH_WIZARD);
    }
    EXPECT_EQ(u8(CString(m->dtc->getShortName())), "DTC_ONE");
    // With a noted count of 5, the first edit makes 6, the two steps make 8 and the cancel has to
    // return to 6. The name going back to DTC_ONE shows that the edit before was not undone along
    // with them.
    EXPECT_EQ(db()->getUndoCount(), undo + 1);
    EXPECT_EQ(commandState(f, ID_EDIT_REDO), 0) << "the cancelled steps are not left to redo";
    // A read-only database offers neither.
    manager->setReadOnly();
    EXPECT_EQ(commandState(tree(), ID_NAV_EDIT_WITH_WIZARD), 0);
    EXPECT_EQ(commandState(tree(), ID_NAV_DELETE_DATA), 0);
}

// Adds services to the base variant, lists them in an ECU variant by reference, and checks for
// each service identifier whether the inherited item offers the wizard, with and without the rule
// set.
TEST_F(EcuWizards, AnInheritedServiceOfAReadOrRoutineIdentifierOpensItsWizardUnderRavelleOnly) {
    struct Row {
        const char* sid;   // coded value of the request's SERVICE-ID, decimal
        const char* item;
        int ravelle;   // state of 33443 under Ravelle; 0 under any other rule set
    };
    const Row rows[] = {
        {"25", "[19] S_19 (SN!)  [BV]", 1}, {"34", "[22] S_22 (SN!)  [BV]", 1}, {"46", "[2E] S_2E (SN!)  [BV]", 1},
        {"47", "[2F] S_2F (SN!)  [BV]", 1}, {"49", "[31] S_31 (SN!)  [BV]", 1}, {"16", "[10] S_10 (SN!)  [BV]", 0},
        {"35", "[23] S_23 (SN!)  [BV]", 0},
    };
    std::vector<OmxDiagServicePtr> services;
    for (const Row& r : rows) {
        // Takes the two hex digits between the brackets of the label, which are the row's decimal
        // value in hex: "25" goes with 19, since 1 * 16 + 9 = 25. The same digits name the service
        // and its request.
        const std::string hex = std::string(r.item).substr(1, 2);
        services.push_back(ecumodel::service(m->base.get(), orvadb::fromUtf8("S_" + hex).c_str(),
                          ecumodel::request(m->base.get(), orvadb::fromUtf8("RQ_" + hex).c_str(),
                                            orvadb::fromUtf8(r.sid).c_str()).get()));
        // The ECU variant lists the base variant's service through its reference.
        m->lazy->addDiagCommRefs(services.back().get());
    }
    db()->commit(true);
    // The services were added after the frame had built its tree, so it is rebuilt before their
    // items are looked up.
    tree()->rebuildKeepingPlace();
    auto path = [](const Row& r) {
        return std::string("Variants<::>LAZY (SN!)<::>Functional Units<::><summary><::>") + r.item;
    };
    // Rule set 0 comes first and must refuse every row; 2 is the one under which the row's own
    // state counts.
    for (const int ruleSet : {0, 2}) {
        setAuthoring(ruleSet);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.item) + (ruleSet ? " under Ravelle" : ""));
            select(path(r).c_str());
            EXPECT_EQ(commandState(tree(), ID_NAV_EDIT_WITH_WIZARD), ruleSet ? r.ravelle : 0);
            // The record's own test has to agree with the command state, so both are checked
            // against the same condition.
            EXPECT_EQ(tree()->qualifiesForWizard(*tree()->getSelectionRecord()), ruleSet && r.ravelle);
        }
    }
    // The command opens the service wizard; a rename cancelled leaves the service as it was.
    select(path(rows[2]).c_str());
    db()->commit(true);
    const uint32_t undo = db()->getUndoCount();
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, answer(false, u"S_RENAMED"));
        command(f, ID_NAV_EDIT_WITH_WIZARD);
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(db()->getUndoCount(), undo);
    EXPECT_EQ(u8(CString(services[2]->getShortName())), "S_2E");
    // Without the rule set the inherited service opens nothing.
    setAuthoring(0);
    {
        PromptScript script;
        command(f, ID_NAV_EDIT_WITH_WIZARD);
        // The command is sent although its state is 0. An empty log shows that no dialog came up,
        // so the handler refuses by itself and does not lean on a greyed menu entry.
        EXPECT_TRUE(script.log().empty());
    }
}

// Runs the variant wizard from both of its commands, inserting and editing, each finished and
// cancelled, and compares the container of ECU variants with the tree after every run.
TEST_F(EcuWizards, TheVariantWizardInsertsAndEditsEcuVariantsOfTheShownBaseVariant) {
    struct Row {
        const char* name;
        const char* item;   // selected before the command
        UINT command;
        bool finish;
        const char16_t* rename;
        int added;   // ECU variants
        const char* selected;   // after the run; null: unchanged
    };
    // The rename that is finished stands last, because the row before it still looks up the item
    // by the name LAZY.
    const Row rows[] = {
        {"Insert ECU Variant, finished", "BV (SN!)<::>Functional Units", kelmot::ev::ID_INSERT_ECU_VARIANT, true,
         u"EV_INSERTED", 1, "Variants<::>EV_INSERTED (SN!)"},
        {"Insert ECU Variant, cancelled", "BV (SN!)", kelmot::ev::ID_INSERT_ECU_VARIANT, false, u"EV_GONE", 0, nullptr},
        {"Edit with Wizard on an ECU variant, cancelled", "Variants<::>LAZY (SN!)", ID_NAV_EDIT_WITH_WIZARD, false,
         u"LAZY_GONE", 0, "Variants<::>LAZY (SN!)"},
        {"Edit with Wizard on an ECU variant, finished", "Variants<::>LAZY (SN!)", ID_NAV_EDIT_WITH_WIZARD, true,
         u"LAZY_RENAMED", 0, "Variants<::>LAZY_RENAMED (SN!)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        select(r.item);
        db()->commit(true);
        const uint32_t undo = db()->getUndoCount();
        const uint32_t before = m->container->getEcuVariantsCount();
        {
            PromptScript script;
            // Both commands have to open the wizard under the same title. The title is read first,
            // as the answer called afterwards may close the dialog.
            script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
                CString title;
                d.GetWindowText(title);
                EXPECT_EQ(u8(title), "Variant Wizard");
                return answer(r.finish, r.rename)(d);
            });
            command(f, r.command);
            EXPECT_EQ(script.remaining(), 0u);
        }
        EXPECT_EQ(static_cast<int>(m->container->getEcuVariantsCount() - before), r.added);
        if (!r.finish) EXPECT_EQ(db()->getUndoCount(), undo) << "every step of the run is taken back";
        if (r.selected) EXPECT_EQ(selectedPath(), r.selected);
        // Each ECU variant of the base variant once under "Variants", none of another.
        const std::string all = ecuhost::ecuOutline(tree());
        EXPECT_EQ(all.find("STRANGER"), std::string::npos) << all;
        // Both names used in cancelled runs, EV_GONE and LAZY_GONE, contain "GONE", so this one
        // search catches either of them left in the tree.
        EXPECT_EQ(all.find("GONE"), std::string::npos) << all;
        // The container also holds one ECU variant that the tree must not show, hence one fewer:
        // with five in the container, the tree counts four.
        EXPECT_EQ(tree()->getEcuVariantCount(), static_cast<size_t>(m->container->getEcuVariantsCount() - 1));
    }
    OmxEcuVariantPtr inserted = m->container->getEcuVariants(m->container->getEcuVariantsCount() - 1);
    EXPECT_EQ(u8(CString(inserted->getShortName())), "EV_INSERTED");
    EXPECT_EQ(inserted->getParentRefs(0)->getTargetTarget().get(), m->base.get());
    EXPECT_EQ(u8(CString(m->lazy->getShortName())), "LAZY_RENAMED");
}

// Copies a service together with its request, once where it is the layer's own and once where an
// ECU variant inherits it. The checks cover the names and the layer of the copies, and after a
// cancel the reload that tells the other views.
TEST_F(EcuWizards, TheCopyOfAServiceNamesOnlyTheServiceAndItsCancelReachesEveryView) {
    struct Row {
        const char* name;
        const char* item;
        OmxDiagLayerPtr layer;   // that gets the copy
        bool finish;
        const char* copyName;   // null: no copy stays
        const char* requestName;
    };
    // The layer in a row is the one that receives the copy. For the inherited service that is the
    // ECU variant, not the base variant that owns the source.
    const OmxDiagLayerPtr base(m->base.get()), lazy(m->lazy.get());
    const char* const inherited = "Variants<::>LAZY (SN!)<::>Functional Units<::><summary><::>[22] S_READ (SN!)  [BV]";
    const Row rows[] = {
        {"own, finished", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)", base, true,
         // its request keeps its name, numbered beside the source in the one layer
         "Copy_of_S_READ", "RQ_READ_1"},
        {"own, cancelled", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)", base, false, nullptr,
         nullptr},
        // Copied into the ECU variant, an inherited service keeps its names and so overrides it.
        {"inherited, cancelled", inherited, lazy, false, nullptr, nullptr},
        {"inherited, finished", inherited, lazy, true, "S_READ", "RQ_READ"},
    };
    // A view of the document that counts the reloads it is told of.
    struct ReloadSpy : DbView {
        int reloads = 0;
        void onReload() override { ++reloads; }
    } spy;
    spy.setDbManager(manager);
    // The reference makes S_READ appear as an inherited service in the ECU variant. The rows for
    // it need that item, so the tree is rebuilt before the loop.
    m->lazy->addDiagCommRefs(m->read.get());
    db()->commit(true);
    tree()->rebuildKeepingPlace();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        select(r.item);
        // Reset after the selection and before the command, so only the reloads of this run are
        // counted.
        spy.reloads = 0;
        const uint32_t services = r.layer->getDiagCommsCount();
        // The source service can have several items, one for each place it is shown. A cancelled
        // copy must leave their number unchanged.
        const size_t readItems = tree()->objectItems(m->read.get())->size();
        EXPECT_EQ(commandState(f, kelmot::ev::ID_COPY_SERVICE_AND_REQUEST), 1);
        {
            PromptScript script;
            // No name is given, so a finished run shows the names that the copy proposes by
            // itself.
            script.dialog(IDD_PELLACOR_WIZARD, answer(r.finish, nullptr));
            command(f, kelmot::ev::ID_COPY_SERVICE_AND_REQUEST);
        }
        // After a cancel exactly one reload may arrive. None would leave the other views showing
        // the steps that were taken back, and notifications must be on again for later changes.
        if (!r.copyName) {
            EXPECT_EQ(spy.reloads, 1) << "the Undo's reload reaches every view";
            EXPECT_TRUE(manager->areNotificationsEnabled());
            EXPECT_EQ(r.layer->getDiagCommsCount(), services);
            EXPECT_EQ(tree()->objectItems(m->read.get())->size(), readItems);
            continue;
        }
        // The old count is also the index of the new entry: with 3 services before, the copy is
        // number 3, counted from 0. The assertion has to hold before that index is read.
        ASSERT_EQ(r.layer->getDiagCommsCount(), services + 1);
        OmxDiagServicePtr copy(r.layer->getDiagComms(services).get());
        ASSERT_TRUE(copy);
        EXPECT_EQ(u8(CString(copy->getShortName())), r.copyName);
        OmxRequestPtr request(copy->getRequestRefTarget().get());
        ASSERT_TRUE(request);
        // The copy must refer to a request of its own, placed in the layer that received the
        // service, and not share the one of the source.
        EXPECT_NE(request.get(), m->readRequest.get());
        EXPECT_EQ(request->getParent(), r.layer.get());
        EXPECT_EQ(u8(CString(request->getShortName())), r.requestName);
        EXPECT_NE(tree()->objectItems(copy.get()), nullptr);
    }
    select("BV (SN!)<::>Error Memory");
    EXPECT_EQ(commandState(f, kelmot::ev::ID_COPY_SERVICE_AND_REQUEST), 0);
    // The spy is a local object registered with the manager, so it is taken down before it goes
    // out of scope.
    spy.destroyView();
}

// Clicks on one item after another and checks which popup the frame chooses. In the rows, group 1
// goes with items that stand for an object and group 0 with category items; -1 for both numbers
// means no menu.
TEST_F(EcuWizards, TheContextMenuIsChosenByTheRecordUnderTheClick) {
    struct Row {
        const char* item;
        int group, index;
    };
    const Row rows[] = {
        {"BV (SN!)", 1, 0},
        {"Variants<::>LAZY (SN!)", 1, 1},
        {"BV (SN!)<::>Functional Units<::>FC_READ (SN!)", 1, 2},
        {"BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)", 1, 3},
        {"BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)", 1, 4},
        {"BV (SN!)<::>Error Memory<::>Environment Data Descriptions<::>EDD (SN!)", 1, 6},
        {"BV (SN!)<::>Functional Units<::><unassigned>", 0, 2},
        {"BV (SN!)<::>Functional Units<::><summary>", 0, 3},
        {"BV (SN!)<::>Functional Units", 0, 1},
        {"BV (SN!)<::>Error Memory", 0, 4},
        {"BV (SN!)<::>Error Memory<::>Sets of DTCs", 0, 9},
        {"BV (SN!)<::>Error Memory<::>Environment Data Descriptions", 0, 10},
        {"BV (SN!)<::>Diagnostic Data", 0, 5},
        {"Variants", 0, 0},
        {"BV (SN!)<::>Error Memory<::>Environment Data Objects", -1, -1},
        {"BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_LAYER (SN!)", -1, -1},
    };
    CTreeCtrl& c = tree()->GetTreeCtrl();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        HTREEITEM item = find(r.item);
        ASSERT_NE(item, nullptr);
        // The tree control gives no rectangle for an item that is hidden under a collapsed parent,
        // so the item is brought into view first.
        c.EnsureVisible(item);
        CRect rect;
        ASSERT_TRUE(c.GetItemRect(item, &rect, TRUE));
        // A point just inside the label's left edge, at half its height: a label at left 40 and
        // top 100 with a height of 16 is clicked at (42, 108). It is then converted, because the
        // choice takes screen coordinates.
        CPoint point(rect.left + 2, rect.top + rect.Height() / 2);
        tree()->ClientToScreen(&point);
        const CEcuViewChildFrame::TreeMenuChoice choice = f->chooseTreeContextMenu(point);
        EXPECT_EQ(choice.group, r.group);
        EXPECT_EQ(choice.index, r.index);
        // Choosing the menu also moves the selection to the clicked item, so that the menu's
        // commands act on that item.
        EXPECT_EQ(c.GetSelectedItem(), item);
    }
    // The menu resource has the popups the choice names.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(311));
    CMenu* top = menu.GetSubMenu(9);
    ASSERT_NE(top, nullptr);
    // Rows without a menu are skipped, since -1 is no position in the resource.
    for (const Row& r : rows)
        if (r.group >= 0) EXPECT_NE(top->GetSubMenu(r.group)->GetSubMenu(r.index), nullptr) << r.item;
    // No row above leads to group 2, so its popup is looked up separately.
    EXPECT_NE(top->GetSubMenu(2), nullptr);
    // Destroying the menu takes its popups with it, so top must not be used after this.
    menu.DestroyMenu();
}

// On the other roads of a wizard too, a run that breaks off (a write the model refused inside
// the wizard) is taken back whole, as a cancel is, and the author is told why.
TEST_F(EcuWizards, ARunThatBreaksOffIsTakenBackAndTold) {
    struct Road {
        const char* name;
        const char* item;
        UINT command;
        std::function<int()> count;
    };
    // The roads add to different lists, so each brings its own counter; the two that make a
    // service count the same list of the base variant.
    const Road roads[] = {
        {"New data: a service of a functional unit", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)",
         kelmot::ev::ID_NEW_DATA, [&] { return static_cast<int>(m->base->getDiagCommsCount()); }},
        {"New data: an ECU variant", "BV (SN!)", kelmot::ev::ID_NEW_DATA,
         [&] { return static_cast<int>(m->container->getEcuVariantsCount()); }},
        {"Copy of a service", "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)",
         kelmot::ev::ID_COPY_SERVICE_AND_REQUEST, [&] { return static_cast<int>(m->base->getDiagCommsCount()); }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        select(r.item);
        db()->commit(true);
        const uint32_t undo = db()->getUndoCount();
        const int before = r.count();
        {
            PromptScript script;
            // The wizard has been renamed and moved on by Next when it throws, so the failure
            // meets a run that is already under way. The message box must show the reason
            // unchanged.
            script.dialog(IDD_PELLACOR_WIZARD, breakOff(u"HALF", "No room for the new element"));
            script.messageBox(u"No room for the new element");
            command(f, r.command);
            EXPECT_EQ(script.remaining(), 0u);
        }
        EXPECT_EQ(r.count(), before);
        EXPECT_EQ(db()->getUndoCount(), undo);
        // Equal undo counts alone would not show a change that was made but never committed, so
        // pending changes are checked too. Notifications must be on again although the run ended
        // by an exception.
        EXPECT_FALSE(db()->hasPendingChanges());
        EXPECT_TRUE(manager->areNotificationsEnabled());
    }
}
