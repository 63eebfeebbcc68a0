// What every road that makes an element leaves in the database: for each class that New makes,
// by the Expert-View's New data, its wizards, the pages' New and the ECU-View's New and pages,
// with the defaults the road gives, F7 over the whole database finds exactly what the table
// expects: nothing where the defaults suffice, else what the author still has to give; and where
// F7 finds nothing, the database's export, read back, holds every required element and attribute.
#include <algorithm>
#include <functional>
#include <regex>

#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/DtcDopDialog.h"
#include "dialogs/dataobjects/StructureDialog.h"
#include "dialogs/services/MessagePages.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "expertview/ExpertViewDialogs.h"
#include "expertview/resources/resource.h"
#include "hub/DbView.h"
#include "hub/ItemInfo.h"
#include "navigators/EmptyDialog.h"
#include "navigators/LocationDialogs.h"
#include "panels/ChoiceDialogs.h"
#include "panels/CodedTypeDialog.h"
#include "panels/CompuMethodDialog.h"
#include "panels/DtcsDialog.h"
#include "panels/JobParamDialogs.h"
#include "panels/PanelSelectors.h"
#include "panels/ParamDlg.h"
#include "panels/ParamListDialogs.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/kinds.h"
#include "platform/pellacor/wizard.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "tests/ecuview/ecu_tree_items.h"
#include "tests/expertview/every_location.h"
#include "tests/expertview/ev_fixture.h"
#include "tests/support/list_rows.h"
#include "tests/support/odx_walk.h"
#include "tests/support/test_paths.h"

namespace whatnewmakes {
namespace {

using namespace evtest;
using namespace kelmot::ev;
using kelmot::test::findChild;
using kelmot::test::typeCell;

// The findings of a check of the whole database at every rule's default severity, each as its
// rule number and text without the element's path ("106 Missing required element TEXT").
struct Findings : OdbEventCallback {
    // Kept whole, path included, in the order the checker reports them: the comparison with a
    // road's expectations strips the path, while a failing test prints the full line so the
    // element can be found.
    std::vector<std::string> lines;
    void message(int, const MString& text) override { lines.push_back(orvadb::toUtf8(text)); }
    // Two regular expressions do the work, compiled once because the function runs for each line
    // found. "Error 106: Missing required element TEXT <DTC::..." first loses its head "Error 106:
    // ", then everything from " <DTC::" on, and gives "106 Missing required element TEXT". The
    // severity word and an "(E1)" mark are dropped, so a table entry cannot tell an error from a
    // warning.
    static std::string withoutPath(const std::string& line) {
        static const std::regex head(R"(^(Error|Warning) +(\d+)( \(E\d\))?: )");
        static const std::regex path(R"( <[A-Za-z]+::.*$)");
        std::smatch m;
        // A line without the expected head comes back unchanged, path and all. It then matches no
        // entry that starts with a rule number, so the road fails visibly instead of losing the
        // line.
        if (!std::regex_search(line, m, head)) return line;
        return m[2].str() + " " + std::regex_replace(line.substr(static_cast<size_t>(m.length(0))), path, "");
    }
    // Gives the empty string when nothing was found, which is how the test asserts a clean start;
    // otherwise it is the text printed when a road's findings differ.
    std::string all() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

// Collects by standing in as the database's event callback while the check runs. The findings live
// on this function's stack, so the earlier callback has to be back in place before the return, or
// the database would go on reporting to an object that is gone.
Findings checkAll(ODB* db) {
    // The configuration is fetched through a global getter, so severities changed elsewhere could
    // otherwise decide what is reported here.
    getCheckerConfiguration()->resetToDefaults();
    Findings findings;
    OdbEventCallback* was = db->getEventCallback();
    db->setEventCallback(&findings);
    checkDatabase(OmxKelmotDbPtr(db->getRoot()).get(), false, false);
    db->setEventCallback(was);
    return findings;
}

// The elements the views are told of, in their order.
struct Inserted : DbView {
    // Grows for as long as the listener is attached. The tests clear it before each road, so that
    // lastOf cannot answer with an element an earlier road made.
    std::vector<ODBObjectPtr> objects;
    void onObjectInserted(ODBObject* o) override { objects.emplace_back(o); }
    // Searches from the newest insertion backwards, so when a road makes several elements of a
    // class, such as a source and then its copy, the last one wins. It returns an empty pointer
    // when no view was told of such an element, and callers have to test for that before using it.
    ODBObjectPtr lastOf(DbObjectClass cls) const {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if ((*it)->isA(cls)) return *it;
        return {};
    }
};

// A wizard or editor on the wizard library's page, named and finished.
std::function<int(CDialog&)> finishNamed(const char16_t* name, UINT finish = ID_WIZFINISH) {
    return [name, finish](CDialog& d) {
        // A null name leaves the field as the dialog filled it. The roads that keep a copy
        // wizard's proposal rely on this.
        if (name) d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
        // A wizard is sent Next before Finish, so the name passes through the step that leaves the
        // naming page. An editor has no such step: it is called with IDOK and gets that one
        // command only.
        if (finish == ID_WIZFINISH) d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
        d.SendMessage(WM_COMMAND, finish, 0);
        return static_cast<int>(finish);
    };
}

// A dialog's hook answered by a double for as long as the road runs, the one installed before
// given back after it.
template <class Hook>
struct Replaced {
    // The hook's present content is copied into the member before the body overwrites the hook, so
    // the order of initialising first and assigning second matters. The object holds a reference
    // to the hook and must not outlive it.
    template <class Double>
    Replaced(Hook& hook, Double answer) : hook(hook), was(hook) {
        hook = std::move(answer);
    }
    // Runs at the end of the enclosing scope, also when a failed assertion leaves it early, so a
    // double cannot answer for a later road.
    ~Replaced() { hook = std::move(was); }
    Hook& hook;
    Hook was;
};
// Lets a caller write Replaced with a hook and a lambda and name neither type: the stored type is
// the hook's own, not the lambda's, so the earlier content fits into it.
template <class Hook, class Double>
Replaced(Hook&, Double) -> Replaced<Hook>;

// The table rows' editor: the key in its field, the row named, OK.
std::function<int(CDialog&)> rowAnswer(UINT keyField, const char16_t* key, const char16_t* name) {
    // Captures by value because the answer runs later, when the editor opens and this function has
    // long returned. The strings are held as pointers only, so pass literals or text that lives
    // until then.
    return [=](CDialog& d) {
        d.SetDlgItemText(keyField, key);
        // Delegates the name and the closing to finishNamed with IDOK, which therefore sends no
        // Next.
        return finishNamed(name, IDOK)(d);
    };
}

// The fixture both tests share. It builds one small but complete database with a location of each
// kind, listens for insertions, and offers helpers that drive the windows as a user would: through
// tree selections, commands, focus and scripted dialogs. Helpers hand results on through the
// insertion list, so most roads read their element with lastOf instead of getting it returned.
class WhatNewMakes : public ExpertView, public EveryLocation {
public:
    // The one finished comparam of the set-up. The comparam reference road chooses it in place of
    // the selection dialog, and TearDown lets go of it before the base class takes the document
    // down.
    OmxComparamPtr comparam;
    Inserted inserted;
    // A copy of the panels' selector hooks as SetUp found them. One road replaces a hook and
    // leaves it replaced, so TearDown puts the whole set back.
    PanelSelectors installed;

    // The order carries meaning: the document is opened before anything is made in it, names come
    // before links, the finished database is committed, and only then does the listener attach.
    // Elements made here are therefore not in the insertion list, and the roads' undo does not
    // reach back into them.
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        setShowSwitchDlgAlways(0);
        installed = panelSelectors();
        makeLocations(manager->getDatabaseRoot());
        // Named as an author names them, before the links to them are made (a link names its
        // target's document as it was named then); the protocol with its COMPARAM-SPEC, the
        // variants derived.
        for (auto [location, name] : std::initializer_list<std::pair<ODBObject*, const char16_t*>>{
                 {protocol.object(), u"P"}, {base.object(), u"BV"}, {shared.object(), u"ESD"}, {subset.object(), u"CS"},
                 {comparamSpec.object(), u"CSP"}, {ecuConfig.object(), u"EC"}, {configData.object(), u"CD"},
                 {jobSpec.object(), u"MJ"}, {vehicleSpec.object(), u"VIS"}, {vehicleInfo.object(), u"VI"},
                 {flash.object(), u"F"}, {ecuMem.object(), u"EM"}, {dictionary.object(), u"FD"},
                 {functionNode.object(), u"FN"}, {functionGroup.object(), u"FG"}, {catalog.object(), u"CAT"}})
            location->setShortName(name);
        protocol->setComparamSpecRefTarget(comparamSpec.object());
        base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
        variant->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(base.get());
        // The comparam gets a DOP and refers to it because a comparam without that reference is a
        // finding of its own: the road that makes a bare comparam expects "106 Missing required
        // element DATA-OBJECT-PROP-REF". Left out here, that line would turn up in the check
        // before the first road.
        OmxDataObjectPropPtr comparamDop = subset->appendDataObjectProps();
        comparamDop->setShortName(u"CP_DOP");
        comparam = subset->appendComparams();
        comparam->setShortName(u"CP_Timeout");
        comparam->setDataObjectPropRefTarget(comparamDop.object());
        comparam->setPhysicalDefaultValue(u"50");
        // What ODX requires of the locations and has no neutral value: the author's choices.
        subset->setCategory(u"APP");
        // The ECU memory is filled just far enough to be without findings. The table shows what
        // each part prevents: a memory without MEM, a datablock without TYPE and a session without
        // DATABLOCK-REFS are each reported.
        OmxMemPtr mem = ecuMem->createMem();
        OmxDatablockPtr block = mem->appendDatablocks();
        block->setShortName(u"DB_App");
        block->setType(u"CODE");
        OmxSessionPtr session = mem->appendSessions();
        session->setShortName(u"SES_App");
        // The datablock is made and named before the session links to it, following the rule above
        // that a link is made after its target has its name.
        session->addDatablockRefs(block.object());
        // The config data needs both a valid base variant and a config record; the road that makes
        // a bare one expects exactly these two to be reported missing.
        OmxValidBaseVariantPtr valid = configData->appendValidBaseVariants();
        valid->setBaseVariantRefTarget(base.object());
        configData->appendConfigRecords()->setShortName(u"CR_Coding");
        // The catalog's package: the container, the comparam spec its protocol refers to and the
        // subset of the comparams a road refers to.
        OmxAblockPtr ablock = catalog->appendAblocks();
        // Each document is paired with the extension its file entry gets.
        for (auto [document, extension] : {std::pair<ODBObject*, const char16_t*>{container.object(), u".odx-d"},
                                           {comparamSpec.object(), u".odx-c"}, {subset.object(), u".odx-cs"}}) {
            OmxFilePtr file = ablock->appendFiles();
            file->setProxyState(eOmxFileLink_Internal);
            file->setDocumentRefTarget(document);
            // The entry is the document's short name with the extension, for example "CSP.odx-c"
            // for the COMPARAM-SPEC named above. That is why the names have to be set before this
            // loop runs.
            file->setContent(document->getShortName() + extension);
        }
        // Closes the set-up as a step of its own. Each road takes its undo count after this, so
        // undoing a road stops here.
        manager->getDatabase()->commit(true);
        // Attached last, so the insertion list begins with what the roads make.
        inserted.setDbManager(manager);
        pump();
    }
    // Takes down in reverse: the listener is detached first, then the selectors are restored, and
    // the held elements and locations are released before the base class ends the document they
    // belong to.
    void TearDown() override {
        inserted.setDbManager(nullptr);
        panelSelectors() = installed;
        comparam = nullptr;
        clearLocations();
        ExpertView::TearDown();
    }
    ODB* db() const { return manager->getDatabase(); }
    CItemTree* items() const { return evFrame()->itemTree(); }

    // The Category Navigator's location, as the author clicks it.
    void at(ODBObject* location) {
        // A failed ASSERT leaves only this helper, not the road that called it. The road carries
        // on at the location selected before, so expect follow-up failures after this message and
        // read the first one.
        ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(location->getPath()), false)) << u8(location->getPath());
        pump();
    }
    // The Data Navigator's node that lists that class: below the node of the ancestor when given.
    HTREEITEM categoryNode(DbObjectClass cls, ODBObject* below = nullptr) {
        // Walks the tree depth first. The flag passed down says whether the walk is already below
        // the wanted ancestor; only there does a category node count. For a config record the
        // ancestor is the config data CD, so a node listing the same class elsewhere in the tree
        // is passed over.
        CTreeCtrl& tree = items()->GetTreeCtrl();
        std::function<HTREEITEM(HTREEITEM, bool)> find = [&](HTREEITEM parent, bool inside) -> HTREEITEM {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                const CItemInfo* r = items()->getItemInfo(i);
                // The ancestor's own item switches the flag on for itself and for its whole
                // subtree. Siblings of the ancestor keep the value they were given.
                const bool here = inside || (r && r->object == below);
                // Both conditions are needed: the item must be marked as a category, and the class
                // it lists must be the wanted one. An item that shows a single element of the
                // class does not qualify.
                if (here && r && (r->flags & CItemInfo::kCategory) && r->childClassId == cls) return i;
                // Expanded before the descent, so that children the tree fills in only on
                // expansion are there to be visited. As a side effect, the branches searched
                // without success stay open.
                tree.Expand(i, TVE_EXPAND);
                if (HTREEITEM deeper = find(i, here)) return deeper;
            }
            return nullptr;
        };
        // Without an ancestor the flag starts as true, so the first node in tree order that lists
        // the class is taken.
        return find(TVI_ROOT, below == nullptr);
    }
    // F11 on the Data Navigator's node of the class at the location.
    void newData(ODBObject* location, DbObjectClass cls, ODBObject* below = nullptr) {
        at(location);
        HTREEITEM node = categoryNode(cls, below);
        // Stops before the command is sent. Otherwise New would act on whatever happened to be
        // selected and could make an element of another class.
        ASSERT_NE(node, nullptr) << "no node lists class " << cls;
        // The command carries no class or parent; it works on the tree's selection, so the
        // selection must be set and its messages handled first.
        items()->GetTreeCtrl().SelectItem(node);
        pump();
        command(evFrame(), kelmot::ev::ID_NEW_DATA);
        pump();
    }
    // A wizard command of the Expert-View at the location, the wizard named and finished.
    void wizard(ODBObject* location, UINT id, const char16_t* name) {
        at(location);
        // Filled before the command is sent, because the wizard opens and closes while the command
        // is still being handled and there is no later moment to answer it.
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, finishNamed(name));
        command(evFrame(), id);
        pump();
        // An answer left over means the wizard did not open. Without this check the road would
        // only fail later, with nothing made.
        EXPECT_EQ(script.remaining(), 0u) << "the wizard of command " << id;
    }
    // What the last road made of that class, shown in the Expert-View's property pane.
    CDialog* pageOf(DbObjectClass cls, ODBObject* location = nullptr) {
        // Copied out of the insertion list first. With nothing of the class there, the result is
        // null, as it is when the pane shows no dialog; callers cast the result and assert it.
        ODBObjectPtr made = inserted.lastOf(cls);
        if (!made) return nullptr;
        // The element can be shown only from the location that owns it. The base variant is the
        // default because most roads work there; the multiple-ECU job passes its job spec instead.
        at(location ? location : base.object());
        manager->selectElement(made.get(), true);
        pump(5);
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
        return pane ? pane->getCurrentDialog() : nullptr;
    }
    // New in a list of a page, as the menu's New reaches it: the list has the focus.
    void newIn(CWnd& list, std::function<int(CDialog&)> wizardAnswer = {}, UINT templateId = IDD_PELLACOR_WIZARD) {
        PromptScript script;
        // Without an answer the list is expected to make its element directly. The script is then
        // empty.
        if (wizardAnswer) script.dialog(templateId, std::move(wizardAnswer));
        // The focus decides which list receives New: the command goes to the manager without
        // naming one. On pages with several lists, such as a job's three parameter panels, this
        // line picks the right one.
        list.SetFocus();
        manager->notifyNewCommand();
        pump();
        EXPECT_EQ(script.remaining(), 0u);
    }
    // The ParamType cell of the grid's last row set to that kind, as the author picks it in the
    // cell's drop-down list; then, where a DOP is given, the DOP chosen in the panel's DOP field
    // (else the author chose none).
    void valueKindOfLastRow(CEditListControl& grid, std::function<CParamDlg*()> panel, ODBObject* dop) {
        // New has appended its parameter at the end, so the last row is the one just made. With an
        // empty grid the index is -1 and the assertion below stops.
        const int row = grid.GetItemCount() - 1;
        ASSERT_GE(row, 0);
        // Column 3 is the ParamType column in the grids passed in here, and the same index is used
        // below to fetch its editor. If the columns are reordered, both have to change.
        ASSERT_TRUE(grid.selectCellOf(grid.getRowObject(row).get(), 3));
        grid.startCellEdit();
        auto* kinds = dynamic_cast<CComboBox*>(grid.getColumnData(3)->editor);
        ASSERT_TRUE(grid.isEditing() && kinds);
        // Looked up by exact text, so the test does not depend on where VALUE stands in the list.
        const int value = kinds->FindStringExact(-1, u"VALUE");
        ASSERT_GE(value, 0);
        // The loop below only moves downwards. If the selection is past the target, say at 5 with
        // VALUE at 2, it is first cleared to -1, and three presses then go through 0 and 1 to 2.
        if (kinds->GetCurSel() > value) kinds->SetCurSel(-1);
        // Keys are pressed instead of setting the index, so the cell's editor sees what it sees
        // from an author. The bound of one press more than there are entries is enough to come
        // from no selection to the last entry, and it ends the loop if the keys have no effect.
        for (int i = 0; i <= kinds->GetCount() && kinds->GetCurSel() != value; ++i) kelmot::test::pressKey(kinds, Qt::Key_Down);
        // Ending the edit with true takes the choice over into the parameter; the commit and the
        // pump let the page follow before it is looked at.
        grid.endEdit(true);
        db()->commit(true);
        pump(5);
        // Fetched again from the grid after the commit, so the checks below concern what the row
        // shows now.
        ODBObjectPtr param = grid.getRowObject(row);
        ASSERT_EQ(orvadb::getKindValue(param.get(), "Param"), eOmxParamType_Value);
        // The panel is asked for only now, through a function, because the page may show another
        // panel once the kind has changed. A pointer taken before the edit could belong to the old
        // kind.
        CParamDlg* shown = panel();
        ASSERT_TRUE(shown && shown->param() == param.get()) << "the parameter's panel";
        ASSERT_TRUE(shown->m_dopBaseRef.IsWindowVisible()) << "the DOP offered";
        // Leaves the parameter as a VALUE without a DOP. The roads that take this path expect "106
        // Missing required element DOP-REF or DOP-SNREF".
        if (!dop) return;
        PromptScript script;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [dop](CDialog& d) {
            // The link button is clicked only where the dialog has one. It comes before the object
            // is set, so the object is chosen under the kind of reference that will be stored.
            if (CWnd* link = d.GetDlgItem(kelmot::refselect::IDC_REF_ODXLINK)) link->SendMessage(BM_CLICK);
            dynamic_cast<SelectReferenceDlg&>(d).SetSelectedObject(ODBObjectPtr(dop));
            d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
            return -1;
        });
        // Opens the dialog and returns after it has closed, so the script above must already hold
        // its answer.
        shown->m_dopBaseRef.selectReference();
        pump();
        EXPECT_EQ(script.remaining(), 0u);
        // Read back from the database, not from the field, to show that the choice was written and
        // not merely displayed.
        EXPECT_EQ(OmxParamPtr(param.get())->getDopRefTarget().get(), dop) << "the DOP chosen";
    }
    // Clicks the middle of the tab with the mouse. Setting the selection by code would not do: a
    // tab control sends its parent no change notice for that, and the page behind the tab would
    // not be shown.
    void clickTab(CTabCtrl& tabs, int index) {
        CRect r;
        tabs.GetItemRect(index, &r);
        kelmot::test::click(&tabs, r.CenterPoint().x, r.CenterPoint().y);
        pump(5);
    }

    // A table made by New data in the base variant, its SEMANTIC typed on its page, so that the
    // ECU-View's Diagnostic Data lists it in a group of its own.
    void semanticTable() {
        newData(base.object(), 160);
        OmxTablePtr table(inserted.lastOf(160));
        ASSERT_TRUE(table);
        // The value is also the group's label in the tree: the road on a table group selects the
        // path that ends in "Diagnostic Data<::>IDENT". Change one and the other has to follow.
        table->setSemantic(u"IDENT");
        db()->commit(true);
    }

    // ---- the ECU-View of the base variant
    // Steps in the ECU-View of the base variant, opened for them and closed after them.
    void inEcuView(const std::function<void(CEcuViewChildFrame*)>& steps) {
        // Set before the frame is opened, since the opening call names no variant and the current
        // location is what tells it which one to show.
        manager->setCurrentLocation(base.get());
        doc->openEcuViewFrame(false);
        pump();
        auto* f = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
        ASSERT_TRUE(f);
        // An ASSERT that fails inside the steps leaves only their lambda. Control comes back here
        // and the frame is still closed, so the next road does not meet an open ECU-View.
        steps(f);
        f->SendMessage(WM_CLOSE);
        pump();
    }
    // The tree item of that path text, or of that element, selected as the author clicks it.
    static bool selectEcuItem(CEcuViewChildFrame* f, const char* path) {
        // The path's levels are separated by "<::>" and carry the texts the tree shows, so a
        // changed label in the tree breaks the roads that use it.
        HTREEITEM item = ecutree::ecuItem(f, CString::FromUtf8(path));
        EXPECT_NE(item, nullptr) << path;
        // Reports by return value, because a fatal assertion cannot be used in a function that
        // returns one. Callers have to test the result and skip their steps.
        if (!item) return false;
        f->tree()->GetTreeCtrl().SelectItem(item);
        pump(5);
        return true;
    }
    // Finds the item by its element, for things a road has just made. It needs the view to have
    // been refreshed since the insertion, which the pumps in the helpers see to.
    static bool selectEcuItemOf(CEcuViewChildFrame* f, ODBObject* element) {
        HTREEITEM item = ecutree::ecuItemOf(f, element);
        EXPECT_NE(item, nullptr) << "no item shows the element";
        if (!item) return false;
        f->tree()->GetTreeCtrl().SelectItem(item);
        pump(5);
        return true;
    }
    // F11 in the ECU-View on the item of that path, its dialogs answered in order.
    using Answers = std::vector<std::pair<UINT, std::function<int(CDialog&)>>>;
    // When the path is not found, the command is not sent at all, so the dialogs' answers do not
    // add a second failure to the one already reported.
    static void ecuNewOn(CEcuViewChildFrame* f, const char* path, Answers dialogs) {
        if (selectEcuItem(f, path)) ecuNew(f, std::move(dialogs));
    }
    static void ecuNew(CEcuViewChildFrame* f, Answers dialogs) {
        PromptScript script;
        // Answers are used up in the order given. The road on Environment Data Descriptions
        // depends on it: the first wizard is named EDD_Ecu, the second ED_Ecu, and both have the
        // same template.
        for (auto& [templateId, answer] : dialogs) script.dialog(templateId, std::move(answer));
        // Sent, not posted: the call returns only after New and its dialogs are through, so the
        // script is alive throughout.
        f->SendMessage(WM_COMMAND, MAKEWPARAM(kelmot::ev::ID_NEW_DATA, 0), 0);
        pump();
        EXPECT_EQ(script.remaining(), 0u);
    }
};

// The roads, each making an element of its class with the defaults it gives.
struct Road {
    // Serves as the trace text, so a failure anywhere below a road names it.
    const char* name;
    DbObjectClass cls;                    // what the road makes
    std::function<void()> make;
    std::vector<const char*> findings;    // the start of each of F7's lines (rule and text), in any order
};

// Whether the lines are what the road expects: each expected start matches one line of its own.
bool matches(std::vector<std::string> lines, const std::vector<const char*>& expected) {
    // The counts must agree first, so a finding too many fails just as one too few does. The lines
    // are taken by value because the loop removes them.
    if (lines.size() != expected.size()) return false;
    for (const char* e : expected) {
        // Compares only the start of the line and takes the first that fits. Where one expected
        // start is the beginning of another, list the longer one first, or the shorter may use up
        // its line.
        auto it = std::find_if(lines.begin(), lines.end(), [e](const std::string& l) { return l.rfind(e, 0) == 0; });
        if (it == lines.end()) return false;
        // Each line answers for one expectation only. The single-ECU job lists the DOP-BASE-REF
        // text three times, once per parameter; without this removal, a single such line would
        // satisfy all three.
        lines.erase(it);
    }
    return true;
}

// Builds closures first, then a table of them, and runs nothing until the loop at the end. For
// each row the loop makes the element, checks the whole database, exports it if nothing was found,
// and undoes the road, so rows do not depend on one another and can be added or moved freely.
TEST_F(WhatNewMakes, EveryRoadLeavesWhatF7Expects) {
    {
        const Findings clean = checkAll(db());
        // A fatal assertion, because any line present here would appear again in every road's
        // findings and make all of them fail for the same reason.
        ASSERT_EQ(clean.all(), "") << "the database the roads start from";
    }
    // Returns a closure that copies its arguments. The roads run long after this call has ended,
    // so capturing them by reference would leave them dangling.
    auto newDataAt = [this](ODBObject* location, DbObjectClass cls, ODBObject* below = nullptr) {
        return [=, this] { this->newData(location, cls, below); };
    };
    auto ecuNewAt = [this](const char* path, Answers dialogs) {
        // The answers are kept by value in the closure, while the inner lambda may take references
        // because inEcuView runs it before returning.
        return [=, this] { inEcuView([&](CEcuViewChildFrame* f) { ecuNewOn(f, path, dialogs); }); };
    };
    // New data whose class asks first: the choice dialog answered with that button.
    auto newDataAfterChoice = [this](ODBObject* location, DbObjectClass cls, UINT dialog, UINT button) {
        return [=, this] {
            // Queued ahead of newData and alive until it returns, since the choice dialog appears
            // in the middle of that helper's command.
            PromptScript script;
            script.dialog(dialog, [button](CDialog& d) {
                d.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                return -1;
            });
            this->newData(location, cls);
        };
    };
    // Wizard commands in turn at the location, each wizard named by the author and finished.
    auto wizards = [this](ODBObject* location, std::vector<std::pair<UINT, const char16_t*>> steps) {
        return [=, this] {
            for (auto [id, name] : steps) wizard(location, id, name);
        };
    };
    // RD_Source of the Service Wizard, whose request is RQ_Source of the Request Wizard.
    auto serviceWithRequest = [this] {
        // The request is made first so that it exists when the service is linked to it. Roads that
        // copy a service with its request start from here, as the service must refer to one for
        // the copy to include it.
        wizard(base.object(), ID_NEW_REQUEST, u"RQ_Source");
        wizard(base.object(), ID_NEW_SERVICE, u"RD_Source");
        // lastOf picks the pair just made, which works because the insertion list was cleared at
        // the start of the road.
        OmxDiagServicePtr(inserted.lastOf(14))->setRequestRefTarget(inserted.lastOf(6).get());
    };
    // A new-container command, its naming dialog answered with the name and OK.
    auto newContainer = [this](UINT id, const char16_t* name) {
        return [=, this] {
            at(base.object());
            // Doubles for both naming dialogs are installed, whichever of the two the command
            // opens, so one helper serves all the container commands. They last until the closure
            // ends, which is after the command and its pump.
            const Replaced naming(locationDialogs().editSnLnDesc, [name](ODBObject* o, const CString&, int, DbManager*, CWnd*) {
                o->setShortName(name);
                // IDOK is what the real dialog returns when it is confirmed; the command goes on
                // only if it believes the name was accepted.
                return INT_PTR(IDOK);
            });
            const Replaced jobSpec(expertViewDialogs().editMultipleEcuJobSpec, [name](OmxMultipleEcuJobSpecPtr spec, DbManager*, CWnd*) {
                spec->setShortName(name);
                return INT_PTR(IDOK);
            });
            command(evFrame(), id);
            pump();
        };
    };
    // A new-layer command: the kind and the first container chosen, the layer named in its
    // properties dialog and OK.
    auto newLayer = [this](UINT id, DbObjectClass kind, const char16_t* name) {
        return [=, this] {
            at(base.object());
            // Answers the question that comes before the layer is made: which kind and in which
            // container. Both go back through the reference parameters, and IDOK confirms them.
            const Replaced preselect(expertViewDialogs().preselectLocation,
                                     [this, kind](DbManager*, DbObjectClass, const CString&, CWnd*, DbObjectClass& chosen,
                                                  OmxDiagLayerContainerPtr& where) {
                                         chosen = kind;
                                         where = container;
                                         return INT_PTR(IDOK);
                                     });
            // The second dialog of the same command, which receives the new layer and gives it its
            // name. Both doubles must be in place before the command is sent, as it opens the
            // dialogs one after the other.
            const Replaced properties(locationDialogs().editLayer, [name](ODBObject* layer, DbManager*, bool, CWnd*) {
                layer->setShortName(name);
                return INT_PTR(IDOK);
            });
            command(evFrame(), id);
            pump();
        };
    };
    // A message or structure made by its wizard, New in its page's parameters, the new parameter
    // made VALUE in its ParamType cell; its DOP (one the Dop Wizard made) chosen in its panel
    // where the author does.
    auto valueParam = [this](UINT wizardId, DbObjectClass pageClass, bool withDop) {
        return [=, this] {
            ODBObjectPtr dop;
            // The DOP is made before the message so that it is there to be chosen. Without it the
            // pointer stays empty, and valueKindOfLastRow takes the null as "none chosen".
            if (withDop) {
                wizard(base.object(), ID_NEW_DOP_IDENTICAL, u"DOP_Value");
                dop = inserted.lastOf(44);
                ASSERT_TRUE(dop);
            }
            wizard(base.object(), wizardId, u"WITH_VALUE");
            CDialog* page = pageOf(pageClass);
            // Requests and responses share one page base that owns the grid, whereas a structure
            // keeps its parameters in a dialog nested in a frame. The page's type decides how the
            // grid is reached; the steps after that are the same.
            if (auto* message = dynamic_cast<CMessagePage*>(page)) {
                newIn(message->grid());
                // The panel is passed as a function, not as a pointer, since changing the kind may
                // exchange the panel.
                valueKindOfLastRow(message->grid(), [message] { return message->paramPanel(); }, dop.get());
            } else if (auto* structure = dynamic_cast<CStructureDialog*>(page)) {
                auto* params = dynamic_cast<CStructParamDialog*>(structure->m_paramsFrame.getSubDialog());
                ASSERT_TRUE(params);
                newIn(params->grid());
                valueKindOfLastRow(params->grid(), [params] { return params->paramPanel(); }, dop.get());
            } else {
                FAIL() << "no page of class " << pageClass;
            }
        };
    };
    // These locations were made in SetUp, before any road takes its undo count, so undoing a road
    // does not remove them and the pointers stay good for the whole table.
    ODBObject* const bv = base.object();
    ODBObject* const ecu = variant.object();
    ODBObject* const cs = subset.object();
    ODBObject* const csp = comparamSpec.object();
    ODBObject* const ec = ecuConfig.object();
    ODBObject* const cd = configData.object();
    ODBObject* const mj = jobSpec.object();
    ODBObject* const vis = vehicleSpec.object();
    ODBObject* const vi = vehicleInfo.object();
    ODBObject* const fl = flash.object();
    ODBObject* const em = ecuMem.object();
    ODBObject* const fd = dictionary.object();
    ODBObject* const fn = functionNode.object();
    ODBObject* const cat = catalog.object();
    // Each row gives its name, the class it must make, the closure and the findings expected. An
    // empty list is the stricter case: F7 must be silent, and the export is then read back as
    // well. The class checked may differ from the node used: the function node road works on the
    // node listing 381 and expects 382. Write only the start of a finding, without its path.
    const Road roads[] = {
        {"New data: request", 6, newDataAt(bv, 6), {}},
        {"New data: functional class", 8, newDataAt(bv, 8), {}},
        {"New data: diagnostic service", 14, newDataAt(bv, 14), {}},
        {"New data: single-ECU job", 15, newDataAt(bv, 15), {"106 Missing required element PROG-CODES"}},
        {"New data: global negative response", 55, newDataAt(bv, 55), {}},
        {"New data: positive response", 56, newDataAt(bv, 56), {}},
        {"New data: negative response", 57, newDataAt(bv, 57), {}},
        {"New data: diagnostic variable", 164, newDataAt(bv, 164), {}},
        {"New data: variable group", 165, newDataAt(bv, 165), {}},
        {"New data: additional audience", 322, newDataAt(bv, 322), {}},
        {"New data: state chart", 333, newDataAt(bv, 333),
         {"106 Missing required element SEMANTIC", "106 Missing required element START-STATE-SNREF", "106 Missing required element STATES"}},
        {"New data: sub-component", 334, newDataAt(bv, 334), {}},
        {"New data: library", 335, newDataAt(bv, 335),
         {"106 Missing required element CODE-FILE", "106 Missing required element SYNTAX", "106 Missing required element REVISION"}},
        {"New data: DTC-DOP", 21, newDataAt(bv, 21), {"106 Missing required element DTCS"}},
        {"New data: multiplexer", 59, newDataAt(bv, 59), {"106 Missing required element SWITCH-KEY"}},
        {"New data: environment data description", 61, newDataAt(bv, 61),
         {"106 Missing required element PARAM-SNREF or PARAM-SNPATHREF", "106 Missing required element ENV-DATAS or ENV-DATA-REFS"}},
        {"New data: static field", 62, newDataAt(bv, 62),
         {"106 Missing required element BASIC-STRUCTURE-REF, BASIC-STRUCTURE-SNREF, ENV-DATA-DESC-REF or ENV-DATA-DESC-SNREF", "106 Missing required element FIXED-NUMBER-OF-ITEMS", "106 Missing required element ITEM-BYTE-SIZE"}},
        {"New data: dynamic end-marker field", 63, newDataAt(bv, 63), {"106 Missing required element BASIC-STRUCTURE-REF, BASIC-STRUCTURE-SNREF, ENV-DATA-DESC-REF or ENV-DATA-DESC-SNREF", "106 Missing required element DYN-END-DOP-REF"}},
        {"New data: dynamic length field", 64, newDataAt(bv, 64), {"106 Missing required element BASIC-STRUCTURE-REF, BASIC-STRUCTURE-SNREF, ENV-DATA-DESC-REF or ENV-DATA-DESC-SNREF", "106 Missing required element DATA-OBJECT-PROP-REF"}},
        {"New data: end-of-PDU field", 66, newDataAt(bv, 66), {"106 Missing required element BASIC-STRUCTURE-REF, BASIC-STRUCTURE-SNREF, ENV-DATA-DESC-REF or ENV-DATA-DESC-SNREF"}},
        {"New data: structure", 67, newDataAt(bv, 67), {}},
        {"New data: environment data", 85, newDataAt(bv, 85), {}},
        {"New data: DOP", 44, newDataAt(bv, 44), {}},
        {"New data: table", 160, newDataAt(bv, 160), {}},
        {"New data: unit", 18, newDataAt(bv, 18), {}},
        {"New data: physical dimension", 41, newDataAt(bv, 41), {}},
        {"New data: unit group", 42, newDataAt(bv, 42), {"106 Missing required element CATEGORY"}},
        {"New data: DOP of a comparam subset", 44, newDataAt(cs, 44), {}},
        {"New data: unit of a comparam subset", 18, newDataAt(cs, 18), {}},
        {"New data: complex comparam", 325, newDataAt(cs, 325), {"106 Missing required element COMPLEX-COMPARAM or COMPARAM"}},
        {"New data: prot stack", 328, newDataAt(csp, 328),
         {"106 Missing required element PDU-PROTOCOL-TYPE", "106 Missing required element PHYSICAL-LINK-TYPE", "106 Missing required element COMPARAM-SUBSET-REFS"}},
        {"New data: config data", 364, newDataAt(ec, 364), {"106 Missing required element VALID-BASE-VARIANTS", "106 Missing required element CONFIG-RECORDS"}},
        {"New data: config record", 366, newDataAt(ec, 366, cd), {}},
        {"New data: DOP of an ECU config", 44, newDataAt(ec, 44), {}},
        {"New data: multiple-ECU job", 187, newDataAt(mj, 187), {"106 Missing required element PROG-CODES"}},
        {"New data: table of a job spec", 160, newDataAt(mj, 160), {}},
        {"New data: vehicle information", 36, newDataAt(vis, 36), {}},
        {"New data: info component", 53, newDataAt(vis, 53), {"106 Missing required attribute xsi:type"}},
        {"New data: vehicle connector", 37, newDataAt(vis, 37, vi), {}},
        {"New data: physical vehicle link", 39, newDataAt(vis, 39, vi), {"106 Missing required attribute TYPE"}},
        {"New data: logical link", 40, newDataAt(vis, 40, vi), {"106 Missing required element PHYSICAL-VEHICLE-LINK-REF"}},
        {"New data: ECU group", 173, newDataAt(vis, 173, vi), {}},
        {"New data: ECU memory", 109, newDataAt(fl, 109), {"106 Missing required element MEM"}},
        {"New data: ECU memory connector", 124, newDataAt(fl, 124), {"106 Missing required element ECU-MEM-REF"}},
        {"New data: session", 111, newDataAt(fl, 111, em), {"106 Missing required element DATABLOCK-REFS"}},
        {"New data: datablock", 112, newDataAt(fl, 112, em), {"106 Missing required attribute TYPE"}},
        {"New data: flash data", 113, newDataAt(fl, 113, em), {"106 Missing required attribute xsi:type", "106 Missing required element DATAFORMAT"}},
        {"New data: physical memory", 127, newDataAt(fl, 127, em), {"106 Missing required element PHYS-SEGMENTS"}},
        {"New data: function in-parameter", 385, newDataAt(fd, 385, fn), {}},
        {"New data: function out-parameter", 384, newDataAt(fd, 384, fn), {}},
        {"New data: A-block", 197, newDataAt(cat, 197), {"106 Missing required element FILES"}},
        {"New data: comparam", 332, newDataAt(cs, 332), {"106 Missing required element DATA-OBJECT-PROP-REF"}},
        {"New data: a new service of an ECU variant, after the choice", 14,
         newDataAfterChoice(ecu, 14, IDD_NEW_DIAGCOMM_SELECT, IDC_NEW_ELEMENT), {}},
        {"New data: a function node, after the choice", 382,
         newDataAfterChoice(fd, 381, IDD_NEW_BASE_FUNCTION_NODE, IDC_NEW_FUNCTION_NODE), {}},
        {"New data: a comparam reference bound to the comparam chosen", 35,
         [this] {
             // Stands in for the selection dialog: it sets the target through the reference and
             // returns true to say that one was chosen. It is not put back at the end of the road;
             // TearDown restores the whole set.
             panelSelectors().selectComparamForNewData = [this](ODBObjectPtr, OmxBaseComparamPtr& target, DbManager*) {
                 target = OmxBaseComparamPtr(comparam.object());
                 return true;
             };
             newData(base.object(), 35);
         },
         {}},

        // ---- the Expert-View's wizards, each named by the author; a copy's source made by its wizard
        {"Service Wizard", 14, wizards(bv, {{ID_NEW_SERVICE, u"RD_Service"}}), {}},
        {"Service Wizard on a copy of a new service", 14,
         wizards(bv, {{ID_NEW_SERVICE, u"RD_Source"}, {ID_COPY_SERVICE, u"RD_Copy"}}), {}},
        {"Service Wizard on a copy of a new service and its request", 14,
         [this, serviceWithRequest] {
             serviceWithRequest();
             wizard(base.object(), ID_COPY_SERVICE_AND_REQUEST, u"RD_Copy");
         },
         {}},
        // ---- the copy wizards' proposals taken as they are: names F7 takes
        {"Service Wizard on a copy of a new service, its proposal kept", 14,
         wizards(bv, {{ID_NEW_SERVICE, u"RD_Source"}, {ID_COPY_SERVICE, nullptr}}), {}},
        {"Service Wizard on a copy of a new service and its request, its proposal kept", 14,
         [this, serviceWithRequest] {
             // The copy is made twice with its proposal kept, so the second proposal has to be
             // formed while the first copy's names are already in the layer.
             serviceWithRequest();
             wizard(base.object(), ID_COPY_SERVICE_AND_REQUEST, nullptr);
             wizard(base.object(), ID_COPY_SERVICE_AND_REQUEST, nullptr);
         },
         {}},
        {"Request Wizard on a copy of a new request, its proposal kept", 6,
         wizards(bv, {{ID_NEW_REQUEST, u"RQ_Source"}, {ID_COPY_REQUEST, nullptr}}), {}},
        {"Response Wizard on a copy of a new response, its proposal kept", 56,
         wizards(bv, {{ID_NEW_RESPONSE, u"PR_Source"}, {ID_COPY_RESPONSE, nullptr}}), {}},
        {"Dop Wizard on a copy of a new DOP, its proposal kept", 44,
         wizards(bv, {{ID_NEW_DOP_LINEAR, u"DOP_Source"}, {ID_COPY_DOP, nullptr}}), {}},
        {"ECU-View: Copy Service and Request of a new service, its proposal kept", 14,
         [this, serviceWithRequest] {
             serviceWithRequest();
             db()->commit(true);
             // Fetched before the copy is made. Afterwards the newest service would be the copy,
             // and the item selected below must be the source.
             ODBObjectPtr source = inserted.lastOf(14);
             inEcuView([&](CEcuViewChildFrame* f) {
                 if (!selectEcuItemOf(f, source.get())) return;
                 PromptScript script;
                 script.dialog(IDD_PELLACOR_WIZARD, finishNamed(nullptr));
                 f->SendMessage(WM_COMMAND, MAKEWPARAM(ID_COPY_SERVICE_AND_REQUEST, 0), 0);
                 pump();
                 EXPECT_EQ(script.remaining(), 0u);
             });
             // The copy's request keeps its name, free in the layer.
             OmxDiagServicePtr copy(base->getDiagComms(base->getDiagCommsCount() - 1));
             // The copy is the last entry of the layer's services. Its proposed name uses
             // underscores because blanks are refused in a short name; "Copy of RD_Source" is one
             // of the names the second test expects to be turned away.
             EXPECT_EQ(orvadb::toUtf8(copy->getShortName()), "Copy_of_RD_Source");
             // RQ_Source is still taken by the request of the source service, so the copied
             // request gets the same name with "_1" added.
             EXPECT_EQ(orvadb::toUtf8(OmxRequestPtr(copy->getRequestRefTarget())->getShortName()), "RQ_Source_1");
         },
         {}},
        {"Request Wizard", 6, wizards(bv, {{ID_NEW_REQUEST, u"RQ_Read"}}), {}},
        {"Request Wizard on a copy of a new request", 6,
         wizards(bv, {{ID_NEW_REQUEST, u"RQ_Source"}, {ID_COPY_REQUEST, u"RQ_Copy"}}), {}},
        {"Response Wizard", 56, wizards(bv, {{ID_NEW_RESPONSE, u"PR_Read"}}), {}},
        {"Response Wizard on a copy of a new response", 56,
         wizards(bv, {{ID_NEW_RESPONSE, u"PR_Source"}, {ID_COPY_RESPONSE, u"PR_Copy"}}), {}},
        {"Dop Wizard without an element", 44, wizards(bv, {{ID_NEW_DOP, u"DOP_Plain"}}), {}},
        {"Dop Wizard, identical", 44, wizards(bv, {{ID_NEW_DOP_IDENTICAL, u"DOP_Identical"}}), {}},
        {"Dop Wizard, linear", 44, wizards(bv, {{ID_NEW_DOP_LINEAR, u"DOP_Linear"}}), {}},
        {"Dop Wizard, text table", 44, wizards(bv, {{ID_NEW_DOP_TEXTTABLE, u"DOP_Mode"}}), {}},
        {"Dop Wizard, structure", 67, wizards(bv, {{ID_NEW_DOP_STRUCTURE, u"STRUCT_Data"}}), {}},
        {"Dop Wizard on a copy of a new DOP", 44,
         wizards(bv, {{ID_NEW_DOP_LINEAR, u"DOP_Source"}, {ID_COPY_DOP, u"DOP_Copy"}}), {}},
        {"Unit Wizard", 18, wizards(bv, {{ID_NEW_UNIT, u"km_h"}}), {}},
        {"Unit Wizard on a copy of a new unit", 18, wizards(bv, {{ID_NEW_UNIT, u"km_h"}, {ID_COPY_UNIT, u"mph"}}), {}},
        {"Dtc-Dop Wizard", 21, wizards(bv, {{ID_NEW_ERROR_MEMORY, u"DTC_DOP"}}), {"106 Missing required element DTCS"}},
        {"Variant Wizard, a base variant", 47, wizards(bv, {{ID_INSERT_BASE_VARIANT, u"BV2"}}), {}},
        {"Variant Wizard, an ECU variant", 49, wizards(bv, {{ID_INSERT_ECU_VARIANT, u"EV2"}}), {}},
        {"Variant Wizard, an ECU variant beside an existing one", 49,
         wizards(ecu, {{ID_ECU_VARIANT_FROM_EXISTING, u"EV3"}}), {}},
        {"Vehicle Information Wizard", 34, wizards(bv, {{ID_INSERT_VEHICLE_INFO_SPEC, u"VIS2"}}), {}},

        // ---- the Expert-View's new containers and layers, each named in its dialog
        {"New ComparamSpec", 12, newContainer(33233, u"CSP2"), {}},
        {"New ComparamSubset", 331, newContainer(33510, u"CS2"), {"106 Missing required attribute CATEGORY"}},
        {"New DiagLayerContainer", 23, newContainer(33221, u"DLC2"), {}},
        {"New EcuConfig", 362, newContainer(33515, u"EC2"), {}},
        {"New FunctionDictionary", 380, newContainer(33523, u"FD2"), {}},
        {"New Flash Spec", 50, newContainer(33215, u"F2"), {}},
        {"New VehicleInfo Spec", 34, newContainer(33212, u"VIS2"), {}},
        {"New MultipleEcuJobSpec", 167, newContainer(33230, u"MJ2"), {}},
        {"New Protocol", 45, newLayer(33242, eOmxClass_Protocol, u"P2"), {"106 Missing required element COMPARAM-SPEC-REF"}},
        {"New FunctionalGroup", 48, newLayer(33246, eOmxClass_FunctionalGroup, u"FG2"), {}},
        {"New EcuSharedData", 46, newLayer(33241, eOmxClass_EcuSharedData, u"ESD2"), {}},
        {"New BaseVariant", 47, newLayer(33244, eOmxClass_BaseVariant, u"BV3"), {}},
        {"New EcuVariant", 49, newLayer(33245, eOmxClass_EcuVariant, u"EV4"), {}},

        // ---- New on the Expert-View's pages
        {"two TextTable Entries of a text-table DOP, their contents typed", 29,
         [this] {
             wizard(base.object(), ID_NEW_DOP_TEXTTABLE, u"DOP_Switch");
             auto* page = dynamic_cast<CDataObjectDialog*>(pageOf(44));
             ASSERT_TRUE(page);
             // The computation method lies behind the second tab. It is clicked first so that the
             // panel is there when it is asked for.
             clickTab(page->m_tabs, 1);
             CCompuMethodDialog* compu = page->compuMethodPanel();
             ASSERT_TRUE(compu);
             // Two entries, not one, so that the second is made while the first exists and its
             // defaults have to fit beside it.
             for (const char16_t* content : {u"Off", u"On"}) {
                 newIn(compu->m_textTable);
                 // Typed into the last row, the one New has just added. The row's other values
                 // stay as New gave them, so the empty findings list shows that those defaults are
                 // enough.
                 typeCell(compu->m_textTable, compu->m_textTable.GetItemCount() - 1, 3, content);
             }
         },
         {}},
        {"a DOP's coded type made a MIN-MAX-LENGTH-TYPE on its page", 44,
         [this] {
             this->newData(base.object(), 44);
             OmxDataObjectPropPtr dop(inserted.lastOf(44));
             // The name and the category are set in the database before pageOf shows the element,
             // so the page is built from them.
             dop->setShortName(u"DOP_Text");
             orvadb::setCompuCategory(dop->getCompuMethod().object(), eOmxCompuCategory_Texttable);
             auto* page = dynamic_cast<CDataObjectDialog*>(pageOf(44));
             ASSERT_TRUE(page);
             auto* coded = dynamic_cast<CCodedTypeDialog*>(page->m_codedFrame.getSubDialog());
             ASSERT_TRUE(coded);
             CComboBox& kinds = coded->m_lengthInfo;
             // Looks for the entry by the kind stored as its item data, not by position or text,
             // so the order of the list does not matter.
             for (int i = 0; i < kinds.GetCount(); ++i)
                 if (static_cast<int>(kinds.GetItemData(i)) == eOmxDiagCodedTypeType_MinMaxLengthType) kinds.SetCurSel(i);
             // Choosing an entry by code sends the parent no notice, so the page would not learn
             // of it. The two notices are therefore sent by hand, in the order a combo box gives
             // them when a user picks: first SELENDOK, then SELCHANGE.
             const WPARAM id = static_cast<WPARAM>(kinds.GetDlgCtrlID());
             coded->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(kinds.GetSafeHwnd()));
             coded->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kinds.GetSafeHwnd()));
             // Asked from the DOP again after the change, so that it is the coded type the DOP
             // holds now, whether the page altered the old one or put another in its place.
             OmxDiagCodedTypePtr made = dop->getDiagCodedType();
             EXPECT_EQ(orvadb::getKindValue(made.object(), "DiagCodedType"), eOmxDiagCodedTypeType_MinMaxLengthType);
             EXPECT_TRUE(made->hasMinLength());
             // The maximum may be missing, but if present it must not be below the minimum: 1
             // without a maximum passes, 4 with a maximum of 2 fails.
             EXPECT_TRUE(!made->hasMaxLength() || made->getMaxLength() >= made->getMinLength()) << "its lengths";
             // A bit length left over from the former kind would show that the page changed the
             // kind without clearing what belonged to the old one.
             EXPECT_FALSE(made->hasBitLength());
         },
         {}},
        {"a parameter of the request page", 16,
         [this] {
             wizard(base.object(), ID_NEW_REQUEST, u"RQ_Params");
             auto* page = dynamic_cast<CRequestDialog*>(pageOf(6));
             ASSERT_TRUE(page);
             newIn(page->grid());
             // A coded constant is complete with its defaults, which is why this road expects no
             // findings. Made VALUE instead, the same parameter lacks a DOP, as the roads further
             // down show.
             EXPECT_EQ(orvadb::getKindValue(inserted.lastOf(16).get(), "Param"), eOmxParamType_CodedConst);
         },
         {}},
        {"a parameter of the structure page", 16,
         [this] {
             wizard(base.object(), ID_NEW_DOP_STRUCTURE, u"STRUCT_Params");
             auto* page = dynamic_cast<CStructureDialog*>(pageOf(67));
             ASSERT_TRUE(page);
             // The parameters sit in a dialog of their own inside the page's frame, so the grid is
             // reached in two steps and each is asserted.
             auto* params = dynamic_cast<CStructParamDialog*>(page->m_paramsFrame.getSubDialog());
             ASSERT_TRUE(params);
             newIn(params->grid());
             // of the first kind the grid's ParamType column offers
             EXPECT_EQ(orvadb::getKindValue(inserted.lastOf(16).get(), "Param"), eOmxParamType_CodedConst);
         },
         {}},
        {"a request parameter made VALUE on its page, no DOP chosen", 16, valueParam(ID_NEW_REQUEST, 6, false),
         {"106 Missing required element DOP-REF or DOP-SNREF"}},
        {"a request parameter made VALUE on its page, its DOP chosen", 16, valueParam(ID_NEW_REQUEST, 6, true), {}},
        {"a response parameter made VALUE on its page, no DOP chosen", 16, valueParam(ID_NEW_RESPONSE, 56, false),
         {"106 Missing required element DOP-REF or DOP-SNREF"}},
        {"a response parameter made VALUE on its page, its DOP chosen", 16, valueParam(ID_NEW_RESPONSE, 56, true), {}},
        {"a structure parameter made VALUE on its page, no DOP chosen", 16, valueParam(ID_NEW_DOP_STRUCTURE, 67, false),
         {"106 Missing required element DOP-REF or DOP-SNREF"}},
        {"a structure parameter made VALUE on its page, its DOP chosen", 16, valueParam(ID_NEW_DOP_STRUCTURE, 67, true), {}},
        {"a parameter of the environment data page", 16,
         [this] {
             this->newData(base.object(), 85);
             auto* params = findChild<CEnvDataParamDialog>(pageOf(85));
             ASSERT_TRUE(params);
             newIn(params->grid());
             EXPECT_EQ(orvadb::getKindValue(inserted.lastOf(16).get(), "Param"), eOmxParamType_CodedConst);
         },
         {}},
        {"the parameters of a single-ECU job's page", 105,
         [this] {
             this->newData(base.object(), 15);
             CDialog* page = pageOf(15);
             // One parameter is made in each of the three lists: input, output and negative
             // output. All three are found within the same page, which is why newIn has to give
             // the right list the focus.
             for (CJobParamDialog* panel : std::initializer_list<CJobParamDialog*>{
                      findChild<CInputParamDialog>(page), findChild<COutputParamDialog>(page),
                      findChild<CNegOutputParamDialog>(page)}) {
                 ASSERT_TRUE(panel);
                 newIn(panel->list());
             }
             OmxSingleEcuJobPtr job(inserted.lastOf(15));
             // Three parameters in total, each without a DOP. Together with the job's missing
             // PROG-CODES, that makes the four lines expected below.
             EXPECT_EQ(job->getInputParamsCount() + job->getOutputParamsCount() + job->getNegOutputParamsCount(), 3u);
         },
         {"106 Missing required element PROG-CODES", "106 Missing required element DOP-BASE-REF", "106 Missing required element DOP-BASE-REF", "106 Missing required element DOP-BASE-REF"}},
        {"an input parameter of a multiple-ECU job's page", 105,
         [this] {
             this->newData(jobSpec.object(), 187);
             // The job belongs to the job spec, so that location is named here; with the default,
             // the base variant would be selected and the job could not be shown there.
             auto* panel = findChild<CMUL_ECU_JOB_InputParamDialog>(pageOf(187, jobSpec.object()));
             ASSERT_TRUE(panel);
             newIn(panel->list());
         },
         {"106 Missing required element PROG-CODES", "106 Missing required element DOP-BASE-REF"}},
        {"a DTC on the DTC-DOP page's DTCs tab", 100,
         [this] {
             wizard(base.object(), ID_NEW_ERROR_MEMORY, u"DTC_DOP");
             auto* page = dynamic_cast<CDtcDopDialog*>(pageOf(21));
             ASSERT_TRUE(page);
             // The DTCs are behind the third tab, index 2. The panel is asserted only after the
             // click, since the page may not have it before.
             clickTab(page->m_tabs, 2);
             ASSERT_TRUE(page->dtcsPanel());
             newIn(page->dtcsPanel()->m_dtcList);
         },
         {"106 Missing required element TEXT"}},

        // ---- the ECU-View's New and its pages
        {"ECU-View: New on Functional Units", 8, ecuNewAt("BV (SN!)<::>Functional Units", {}), {}},
        {"ECU-View: New on <unassigned>, the Service Wizard", 14,
         ecuNewAt("BV (SN!)<::>Functional Units<::><unassigned>", {{IDD_PELLACOR_WIZARD, finishNamed(u"RD_Ecu")}}), {}},
        {"ECU-View: New on Sets of DTCs, the Dtc-Dop Wizard", 21,
         ecuNewAt("BV (SN!)<::>Error Memory<::>Sets of DTCs", {{IDD_PELLACOR_WIZARD, finishNamed(u"DTCS_Ecu")}}),
         {"106 Missing required element DTCS"}},
        {"ECU-View: New on Environment Data Descriptions, both wizards", 61,
         ecuNewAt("BV (SN!)<::>Error Memory<::>Environment Data Descriptions",
                  {{IDD_PELLACOR_WIZARD, finishNamed(u"EDD_Ecu")}, {IDD_PELLACOR_WIZARD, finishNamed(u"ED_Ecu")}}),
         {"106 Missing required element PARAM-SNREF or PARAM-SNPATHREF", "106 Missing required element ENV-DATAS or ENV-DATA-REFS"}},
        {"ECU-View: New on Environment Data Objects", 85,
         ecuNewAt("BV (SN!)<::>Error Memory<::>Environment Data Objects", {{IDD_PELLACOR_WIZARD, finishNamed(u"ED_Ecu")}}),
         {}},
        {"ECU-View: New on Variants, the Variant Wizard", 49,
         ecuNewAt("Variants", {{IDD_PELLACOR_WIZARD, finishNamed(u"EV_Ecu")}}), {}},
        {"ECU-View: New on a DTC-DOP, the DTC editor", 100,
         [this] {
             inEcuView([this](CEcuViewChildFrame* f) {
                 // The DTC-DOP is made in the same ECU-View that is used next, so its item is in
                 // the tree when it is looked up by element. The first New opens a wizard, the
                 // second, on the new item, the editor closed with OK.
                 ecuNewOn(f, "BV (SN!)<::>Error Memory<::>Sets of DTCs", {{IDD_PELLACOR_WIZARD, finishNamed(u"DTCS_Ecu")}});
                 if (selectEcuItemOf(f, inserted.lastOf(21).get()))
                     ecuNew(f, {{IDD_PELLACOR_EDITOR, finishNamed(u"P0001", IDOK)}});
             });
         },
         {"106 Missing required element TEXT"}},
        {"ECU-View: New in a new service's request and response grids", 16,
         [this] {
             inEcuView([this](CEcuViewChildFrame* f) {
                 ecuNewOn(f, "BV (SN!)<::>Functional Units<::><unassigned>", {{IDD_PELLACOR_WIZARD, finishNamed(u"RD_Ecu")}});
                 // The page is searched for only if the service's item could be selected;
                 // otherwise the pointer is null and the assertion reports it without touching the
                 // frame.
                 auto* page = selectEcuItemOf(f, inserted.lastOf(14).get()) ? findChild<CEcuViewDiagServiceDialog>(f) : nullptr;
                 ASSERT_TRUE(page && page->requestPart() && page->responsePart());
                 // In the ECU-View these lists open a wizard for a new parameter, whereas the
                 // Expert-View's grids make one at once. The names differ because each answer has
                 // to type one.
                 newIn(page->requestPart()->paramList(), finishNamed(u"SID"));
                 newIn(page->responsePart()->paramList(), finishNamed(u"RSID"));
             });
         },
         {}},
        {"ECU-View: New in a new environment data's parameters and DTC values", 114,
         [this] {
             inEcuView([this](CEcuViewChildFrame* f) {
                 ecuNewOn(f, "BV (SN!)<::>Error Memory<::>Environment Data Objects", {{IDD_PELLACOR_WIZARD, finishNamed(u"ED_Ecu")}});
                 auto* page = selectEcuItemOf(f, inserted.lastOf(85).get()) ? findChild<CEcuViewEnvDataDlg>(f) : nullptr;
                 ASSERT_TRUE(page);
                 newIn(page->paramList(), finishNamed(u"Temperature"));
                 // The page's own list takes the parameter; no view is told of it.
                 EXPECT_EQ(OmxEnvDataPtr(inserted.lastOf(85))->getParamsCount(), 1u);
                 // No answer is given because this list makes its entry without a dialog. The
                 // entry has no value yet, which is the one finding the road expects.
                 newIn(page->dtcValueList());
             });
         },
         {"106 Missing required text of DTC-VALUE"}},
        {"ECU-View: New on a table's page, the row editor", 161,
         [this] {
             // The table needs its semantic before the ECU-View is opened, or the tree would have
             // no group in which to find it.
             semanticTable();
             inEcuView([this](CEcuViewChildFrame* f) {
                 auto* page = selectEcuItemOf(f, inserted.lastOf(160).get()) ? findChild<CEcuViewTableDlg>(f) : nullptr;
                 ASSERT_TRUE(page);
                 // The table pages' New takes the focus anywhere in their frame.
                 newIn(*page, rowAnswer(IDC_PELLACOR_KEY, u"1", u"ROW_1"), IDD_PELLACOR_EDITOR);
             });
         },
         {}},
        {"ECU-View: New on the summary of a table group, the rows dialog", 160,
         [this] {
             semanticTable();
             inEcuView([this](CEcuViewChildFrame* f) {
                 auto* page = selectEcuItem(f, "BV (SN!)<::>Diagnostic Data<::>IDENT") ? findChild<CEcuViewTGSDlg>(f) : nullptr;
                 ASSERT_TRUE(page);
                 // The key goes into another field than in the road before: this dialog takes it
                 // in the long name's field. That is why rowAnswer is told the field.
                 newIn(*page, rowAnswer(IDC_PELLACOR_LONGNAME, u"2", u"ROW_2"), IDD_PELLACOR_EDITOR);
                 // The road's class is the table, which semanticTable has already made, so finding
                 // one proves nothing about New. Counting the rows is what shows that the dialog
                 // made one.
                 EXPECT_EQ(OmxTablePtr(inserted.lastOf(160))->getTableRowsCount(), 1u) << "a row in the table";
             });
         },
         {}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Closes anything still open, so that the undo count read next stands exactly for the
        // state this road starts from.
        db()->commit(true);
        // The mark to return to: a road may leave any number of undo steps, and the loop at the
        // end undoes until the count is back here. Undoing a fixed number of steps would not do,
        // as a copy road makes more than a single New.
        const uint32_t before = db()->getUndoCount();
        inserted.objects.clear();
        road.make();
        // Some roads change the database directly through setters. Committing here makes those
        // changes part of the undo steps and closes them before the check and the export.
        db()->commit(true);
        pump();
        // Not fatal, so that a road that makes nothing is still undone below and the remaining
        // roads run from the right database.
        EXPECT_TRUE(inserted.lastOf(road.cls)) << "nothing of class " << road.cls << " was made";
        const Findings found = checkAll(db());
        std::vector<std::string> lines;
        for (const std::string& l : found.lines) lines.push_back(Findings::withoutPath(l));
        // The comparison uses the shortened lines, the message the full ones, since only those say
        // which element was meant.
        EXPECT_TRUE(matches(lines, road.findings)) << found.all();
        // What F7 passes a strict reader loads: the export, read back, holds what ODX requires.
        if (found.lines.empty()) {
            // A fresh folder for each road, so that files exported by an earlier one cannot be
            // read back by mistake.
            odxtest::ScratchDir folder;
            odxtest::RequiredWalk walk;
            // Returns an error text, empty when the export and the reading went through. The walk
            // collects what is missing separately, and the next check looks at that.
            EXPECT_EQ(odxtest::exportAndWalk(db(), folder.path(), walk), "");
            EXPECT_EQ(odxtest::joinedLines(walk.missing), "") << "the export, read back";
            // Guards against an empty success: if the export had left the new element out, nothing
            // would be missing either. At least one class read back must be the road's class or
            // derive from it.
            EXPECT_TRUE(std::any_of(walk.classesSeen.begin(), walk.classesSeen.end(), [&](const std::string& c) {
                return orvadb::classByName(c)->isA(orvadb::classMeta(road.cls));
            })) << "what the road made, read back";
        }
        // The next road starts from the same database.
        while (db()->getUndoCount() > before) doc->OnEditUndo();
        pump();
    }
}


// A wizard's or editor's Finish (or Next, or OK) refuses a short name F7 would refuse, says why as the
// naming panel does and keeps the page open with the focus on the name; the name typed then is taken.
TEST_F(WhatNewMakes, AWizardRefusesAtFinishAShortNameTheCheckRefuses) {
    // One character over the limit of 128 that the expected message names, so the test hits the
    // boundary and not just some long name.
    const std::u16string tooLong(129, u'a');
    // Pairs a name with the exact text of the message box. The same list drives both the names
    // typed and the boxes awaited, so the two stay in step.
    struct Refused {
        std::u16string name;
        const char16_t* said;
    };
    const std::vector<Refused> refused = {
        {u"", u"ShortName must not be empty!"},
        {u"Copy of RD_Source", u"A short name holds only letters (A to Z), digits and \"_\"."},
        {u"Gr\u00fc\u00dfe", u"A short name holds only letters (A to Z), digits and \"_\"."},
        {tooLong, u"A short name holds at most 128 characters."},
    };
    // Each road opens its wizard with the script already waiting for it.
    auto expertCommand = [this](UINT id) {
        // Unlike the fixture's wizard helper, this closure holds no script: the loop below
        // supplies one that stays with the dialog through several refusals.
        return [this, id] {
            at(base.object());
            command(evFrame(), id);
            pump();
        };
    };
    auto ecuNewCommand = [this](const char* path, std::function<void(CEcuViewChildFrame*)> before = {}) {
        return [this, path, before] {
            inEcuView([&](CEcuViewChildFrame* f) {
                if (before) before(f);
                if (!selectEcuItem(f, path)) return;
                f->SendMessage(WM_COMMAND, MAKEWPARAM(kelmot::ev::ID_NEW_DATA, 0), 0);
                pump();
            });
        };
    };
    // The prepare step makes what the wizard needs, such as the service to copy, and uses scripts
    // of its own, so it has to be finished before the loop sets up the script for the dialog under
    // test. The finish value is the button that must do the refusing.
    struct Road {
        const char* name;
        DbObjectClass cls;
        UINT templateId, finish;
        std::function<void()> prepare, open;
    } roads[] = {
        {"Expert-View: Service Wizard", 14, IDD_PELLACOR_WIZARD, ID_WIZFINISH, {}, expertCommand(ID_NEW_SERVICE)},
        {"Expert-View: Service Wizard, Next", 14, IDD_PELLACOR_WIZARD, ID_WIZNEXT, {}, expertCommand(ID_NEW_SERVICE)},
        {"Expert-View: Service Wizard on a copy", 14, IDD_PELLACOR_WIZARD, ID_WIZFINISH,
         [this] { wizard(base.object(), ID_NEW_SERVICE, u"RD_Source"); }, expertCommand(ID_COPY_SERVICE)},
        {"Expert-View: Dop Wizard", 44, IDD_PELLACOR_WIZARD, ID_WIZFINISH, {}, expertCommand(ID_NEW_DOP_LINEAR)},
        {"Expert-View: Variant Wizard", 47, IDD_PELLACOR_WIZARD, ID_WIZFINISH, {}, expertCommand(ID_INSERT_BASE_VARIANT)},
        {"ECU-View: the Service Wizard on <unassigned>", 14, IDD_PELLACOR_WIZARD, ID_WIZFINISH, {},
         ecuNewCommand("BV (SN!)<::>Functional Units<::><unassigned>")},
        {"ECU-View: the Variant Wizard on Variants", 49, IDD_PELLACOR_WIZARD, ID_WIZFINISH, {}, ecuNewCommand("Variants")},
        {"ECU-View: the DTC editor on a DTC-DOP", 100, IDD_PELLACOR_EDITOR, IDOK,
         [this] {
             // The ECU-View is opened and closed once just to make the DTC-DOP. The open step
             // finds it again through the insertion list, which is why that list must not be
             // cleared between the two.
             inEcuView([](CEcuViewChildFrame* f) {
                 ecuNewOn(f, "BV (SN!)<::>Error Memory<::>Sets of DTCs", {{IDD_PELLACOR_WIZARD, finishNamed(u"DTCS_Ecu")}});
             });
         },
         [this] {
             inEcuView([this](CEcuViewChildFrame* f) {
                 if (!selectEcuItemOf(f, inserted.lastOf(21).get())) return;
                 f->SendMessage(WM_COMMAND, MAKEWPARAM(kelmot::ev::ID_NEW_DATA, 0), 0);
                 pump();
             });
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        db()->commit(true);
        const uint32_t before = db()->getUndoCount();
        // Cleared before the prepare step, not after it, because the open step may look up what
        // was prepared.
        inserted.objects.clear();
        if (road.prepare) road.prepare();
        {
            PromptScript script;
            // One dialog goes through all the refused names and then the good one, which shows
            // that a refusal leaves it usable and not merely open.
            script.dialog(road.templateId, [&](CDialog& d) {
                CWnd* field = d.GetDlgItem(IDC_PELLACOR_SHORTNAME);
                // Cancels if the dialog has no name field. The boxes awaited below then remain
                // unanswered, and the road fails there.
                if (!field) return IDCANCEL;
                for (const Refused& r : refused) {
                    SCOPED_TRACE(orvadb::toUtf8(r.name));
                    d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, r.name.c_str());
                    // The refusal's message box opens and is answered within this call, so by the
                    // next line the dialog must have recovered and set the focus.
                    d.SendMessage(WM_COMMAND, road.finish, 0);
                    EXPECT_TRUE(d.IsWindowVisible()) << "the wizard stays for a name";
                    EXPECT_EQ(CWnd::GetFocus(), field) << "the name field has the focus";
                    // Whatever the dialog has inserted by now is looked at, the prepared elements
                    // included. None may bear the refused name, so a check made only after writing
                    // the name would be caught here. This holds for the empty name too.
                    for (const ODBObjectPtr& o : inserted.objects)
                        if (auto* named = omxCast<OmxNamedObject>(o.get()))
                            EXPECT_NE(named->getShortName(), MString(r.name)) << "the refused name was written";
                }
                d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Taken_1");
                // Next only leaves the naming page, so a Finish has to follow to end the wizard.
                // On the other roads the button that refused is also the one that closes, and it
                // is pressed alone, with no Next before it.
                if (road.finish == ID_WIZNEXT) {
                    d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
                    d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
                    return static_cast<int>(ID_WIZFINISH);
                }
                d.SendMessage(WM_COMMAND, road.finish, 0);
                return static_cast<int>(road.finish);
            });
            // One box per refused name, queued in the order in which the names are tried and
            // before the wizard opens. A different text, a missing box or an extra one breaks the
            // sequence.
            for (const Refused& r : refused) script.messageBox(r.said, IDOK);
            road.open();
            // Zero means that the dialog appeared and each refusal was announced; it also catches
            // a refusal that kept the page open without saying why.
            EXPECT_EQ(script.remaining(), 0u);
        }
        db()->commit(true);
        pump();
        auto* made = omxCast<OmxNamedObject>(inserted.lastOf(road.cls).get());
        // Fatal, since the next line reads the element's name and there would be nothing to read.
        // This ends the whole test, so later roads do not run after such a failure.
        ASSERT_TRUE(made) << "nothing of class " << road.cls << " was made";
        // The element carries the name typed last, so the accepted name replaced all the refused
        // ones in the database and not only in the field.
        EXPECT_EQ(orvadb::toUtf8(made->getShortName()), "Taken_1");
        while (db()->getUndoCount() > before) doc->OnEditUndo();
        pump();
    }
}

}  // namespace
}  // namespace whatnewmakes
