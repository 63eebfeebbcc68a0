// The naming panel, its comparam-reference variant and the name-entry dialogs.
#include "appconfig/settings.h"
#include "editors/EditorServices.h"
#include "navigators/LocationDialogs.h"
#include "panel_fixture.h"
#include "panels/NameEntryDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "tests/support/naming_frame.h"

#include <QtCore/Qt>

using namespace panelstest;
using kelmot::test::PromptScript;

namespace {

// Tests the control's own WS_VISIBLE bit. IsWindowVisible would also need each parent window to be
// visible, which would tie the result to whether the host is on screen. A missing control counts
// as not shown.
bool shown(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE);
}
// A field can be locked in two ways, by disabling it or by ES_READONLY, and either one makes this
// false. So does a missing control.
bool writable(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && w->IsWindowEnabled() && !(w->GetStyle() & ES_READONLY);
}
// A missing control reads as "", the same as an empty one.
std::string text(CWnd* panel, UINT id) {
    CString t;
    if (CWnd* w = panel->GetDlgItem(id)) w->GetWindowText(t);
    return u8(t);
}

// Switches the rule set for one scope. The destructor puts the old value back even when an ASSERT
// leaves the test early, so the setting does not leak into later tests.
struct RuleSet {
    // The member initializer runs before the constructor body, so this holds the value from before
    // setAuthoring(n).
    int saved = getAuthoring();
    explicit RuleSet(int n) { setAuthoring(n); }
    ~RuleSet() { setAuthoring(saved); }
};

struct Naming : PanelHost {
    // Adds a named DiagService to the layer. The commit is left to the caller, so a test can fill
    // in more texts first.
    OmxDiagServicePtr service(OmxDiagLayer* layer, const char16_t* name) {
        auto s = OmxDiagServicePtr(layer->appendDiagComms(eOmxClass_DiagService).object());
        s->setShortName(name);
        return s;
    }
};

}  // namespace

TEST_F(Naming, ControlsFollowRuleSetLockReadOnlyAndDescriptionSwitch) {
    auto own = service(variant.get(), u"S");
    own->getOrCreateLongName()->setContent(u"Service");
    own->getOrCreateDescription()->setContent(u"<p>Reads data</p>");
    own->setOdxId(u"ID.S");
    own->setOid(u"OID.S");
    // the same name in an ECU variant that inherits the base variant: overriding (state 3)
    auto ev = container->appendEcuVariants();
    ev->setShortName(u"EV");
    variant->setOdxId(u"ID.BV");
    ASSERT_TRUE(ev->appendParentRefs()->setTargetTarget(variant.object()));
    auto overriding = service(ev.get(), u"S");
    db()->commit(true);
    // The first group of fields is the input, the second what must follow from it. ids stands for
    // both the ID and OID fields, ti for the long name's TI field. In these cases rule set 2 shows
    // the IDs and hides the TI, and rule set 1 does the reverse.
    struct Case {
        const char* name;
        int ruleSet;
        ODBObject* element;
        bool readOnly, showDescription;
        bool ids, ti, description, shortNameWritable, longNameWritable;
    } cases[] = {
        {"plain", 1, own.object(), false, false, false, true, false, true, true},
        {"description on", 1, own.object(), false, true, false, true, true, true, true},
        {"rule set 2", 2, own.object(), false, false, true, false, false, true, true},
        {"read-only", 1, own.object(), true, true, false, true, true, false, false},
        {"overriding element", 1, overriding.object(), false, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the panel is built, because the visible controls depend on it. Being local to
        // the loop body, it is undone at the end of each pass, after the panel is gone.
        RuleSet rules(c.ruleSet);
        auto* panel = show(new CSnLnDescSubDlg(c.element, c.readOnly, &manager, true, false, c.showDescription),
                           IDD_SNLNDESC_SUBDLG, c.readOnly);
        EXPECT_EQ(shown(panel, IDC_ID), c.ids);
        EXPECT_EQ(shown(panel, IDC_OID), c.ids);
        EXPECT_EQ(shown(panel, IDC_LONGTI), c.ti);
        for (UINT id : {IDC_DESC_BUTTON, IDC_DESC, IDC_DESC_LABEL}) EXPECT_EQ(shown(panel, id), c.description) << id;
        EXPECT_EQ(writable(panel, IDC_SHORTNAME), c.shortNameWritable);
        EXPECT_EQ(writable(panel, IDC_LONGNAME), c.longNameWritable);
        // Holds for each case, since the overriding service has the same short name as its own
        // counterpart.
        EXPECT_EQ(text(panel, IDC_SHORTNAME), "S");
        // Only this service was given a long name and a description.
        if (c.element == own.object()) {
            EXPECT_EQ(text(panel, IDC_LONGNAME), "Service");
            // The field is a preview: "<p>Reads data</p>" loses its tags and gains " ...". The
            // text is filled in even in the cases where the description row is hidden.
            EXPECT_EQ(text(panel, IDC_DESC), "Reads data ...");
        }
        if (c.ids) {
            EXPECT_EQ(text(panel, IDC_ID), "ID.S");
            EXPECT_EQ(text(panel, IDC_OID), "OID.S");
        }
        if (c.description) {
            EXPECT_TRUE(panel->m_descButton.GetButtonIcon());
            EXPECT_EQ(u8(panel->m_descButton.GetTooltipText()), "Displays the dialog to edit the Description");
            EXPECT_TRUE(panel->m_descButton.IsTextSuppressed());
        }
        // A suspension taken while the panel was being built must have been released by now.
        EXPECT_EQ(manager.getSuspensionCount(), 0);
        // Only the "plain" and "rule set 2" cases get through, so each picture is written once.
        if (!c.readOnly && !c.showDescription && c.element == own.object())
            kelmot::test::captureWindow(panel, c.ruleSet == 2 ? "snlndesc_307_ruleset2.png" : "snlndesc_307.png");
        // The frame is emptied by hand, since the cases share one host: window, object, then
        // pointer.
        host.frame.subDialog->DestroyWindow();
        delete host.frame.subDialog;
        host.frame.subDialog = nullptr;
    }
}

TEST_F(Naming, IdAndOidAreDistinctAttributes) {
    // The ID and OID fields are shown under rule set 2.
    RuleSet rules(2);
    auto s = service(variant.get(), u"S");
    db()->commit(true);
    auto* panel = show(new CSnLnDescSubDlg(s.object(), false, &manager, true, false, false), IDD_SNLNDESC_SUBDLG);
    panel->m_id.SetWindowText(u"ID.1");
    // Both fields are written before either attribute is read. If they shared one attribute, the
    // ID would now read "OID.1". The text goes straight into the object, with no OK step.
    panel->m_oid.SetWindowText(u"OID.1");
    EXPECT_EQ(u8(s->getOdxId()), "ID.1");
    EXPECT_EQ(u8(s->getOid()), "OID.1");
    EXPECT_EQ(text(panel, IDC_ID), "ID.1");
    // disabling leaves the IDs alone
    panel->enableControls(0);
    EXPECT_FALSE(panel->GetDlgItem(IDC_SHORTNAME)->IsWindowEnabled());
    EXPECT_TRUE(panel->GetDlgItem(IDC_ID)->IsWindowEnabled());
    EXPECT_TRUE(panel->GetDlgItem(IDC_OID)->IsWindowEnabled());
}

TEST_F(Naming, NewElementsTakeTheirShortNameAsLongNameOnFirstFocus) {
    auto fresh = service(variant.get(), u"<new DiagService>");
    auto named = service(variant.get(), u"Named");
    named->getOrCreateLongName()->setContent(u"Kept");
    db()->commit(true);
    // The order of the cases matters. The read-only case runs while the fresh service still has no
    // long name and must leave it so; the second case then fills it on the same service.
    struct Case {
        const char* name;
        ODBObject* element;
        bool readOnly;
        const char* longName;
    } cases[] = {
        {"read-only", fresh.object(), true, ""},
        {"new", fresh.object(), false, "<new DiagService>"},
        {"with a long name", named.object(), false, "Kept"},
    };
    // The filling is triggered by focus, so the host must be the active window before focus is
    // moved.
    kelmot::test::showActive(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = show(new CSnLnDescSubDlg(c.element, c.readOnly, &manager, true, false, false), IDD_SNLNDESC_SUBDLG);
        // Focus goes to the short name first, so that the long name gains it anew on each call. A
        // field that already has the focus would see no change.
        auto focusLongName = [&] {
            panel->m_shortName.SetFocus();
            panel->m_longName.SetFocus();
            kelmot::test::pump();
        };
        focusLongName();
        // The long name object may not exist, as nothing creates it for the fresh service before
        // the panel does. That counts as "".
        auto ln = omxCast<OmxNamedObject>(c.element)->getLongName();
        EXPECT_EQ(ln ? u8(ln->getContent()) : "", c.longName);
        EXPECT_EQ(text(panel, IDC_LONGNAME), c.longName);
        if (c.element == fresh.object() && !c.readOnly) {
            // the author clears it: the next focus fills it again; once filled, focus changes nothing
            ln->setContent(u"");
            // The fill uses the current short name, and it still happens although that no longer
            // reads "<new DiagService>". After it the long name is "Renamed", so the later change
            // to "Again" is not copied: only an empty long name is filled.
            fresh->setShortName(u"Renamed");
            focusLongName();
            EXPECT_EQ(u8(ln->getContent()), "Renamed");
            fresh->setShortName(u"Again");
            focusLongName();
            EXPECT_EQ(u8(ln->getContent()), "Renamed");
        }
        host.frame.subDialog->DestroyWindow();
        delete host.frame.subDialog;
        host.frame.subDialog = nullptr;
    }
}

TEST_F(Naming, DescriptionButtonAndDoubleClickOpenTheEditor) {
    auto s = service(variant.get(), u"S");
    auto bare = service(variant.get(), u"Bare");
    s->getOrCreateDescription()->setContent(u"x");
    db()->commit(true);
    std::vector<ODBObject*> opened;
    // The service table is shared beyond this test, and the replacement below captures a local
    // vector by reference. The saved entry must therefore be put back before the test returns.
    auto saved = editorServices().editDescription;
    editorServices().editDescription = [&](ODBObject* d, bool, DbManager*) { opened.push_back(d); };
    auto* panel = show(new CSnLnDescSubDlg(s.object(), false, &manager, true, false, true), IDD_SNLNDESC_SUBDLG);
    kelmot::test::showActive(&host);
    panel->m_descButton.Click();
    // An ASSERT, because opened[0] is read next.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], s->getDescription().object());
    // The double click is sent to the panel, not to the field, so the focus is put in the
    // description field beforehand. It must add a second call to the one from the button.
    panel->m_description.SetFocus();
    panel->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(opened.size(), 2u);
    auto* other = new CSnLnDescSubDlg(bare.object(), false, &manager, true, false, true);
    // The second panel gets a frame of its own, since the first one still occupies host.frame.
    CSubDlgFrame second;
    second.Create(u"", WS_CHILD, CRect(0, 0, 300, 100), &host, 9399);
    second.createSubDialog(other, IDD_SNLNDESC_SUBDLG, false);
    other->m_descButton.Click();
    EXPECT_EQ(opened.size(), 2u);   // no DESC: nothing
    editorServices().editDescription = saved;
}

TEST_F(Naming, CtrlYUndoesTheFieldAndCtrlTabReachesTheMainWindow) {
    // Stands in for the application's main window and counts the Tab key presses offered to it.
    // Returning TRUE reports each message as handled, so it is not dispatched further.
    struct Main : CWnd {
        int seen = 0;
        BOOL PreTranslateMessage(MSG* m) override {
            if (m->message == WM_KEYDOWN && m->wParam == VK_TAB) ++seen;
            return TRUE;
        }
    } main;
    main.CreateEx(0, nullptr, u"main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0);
    // main lives on the stack, so the application's pointer must be put back before the test ends.
    CWnd* savedMain = app.m_pMainWnd;
    app.m_pMainWnd = &main;
    auto s = service(variant.get(), u"S");
    db()->commit(true);
    auto* panel = show(new CSnLnDescSubDlg(s.object(), false, &manager, true, false, false), IDD_SNLNDESC_SUBDLG);
    kelmot::test::showActive(&host);
    panel->m_shortName.SetFocus();
    kelmot::test::typeText(&panel->m_shortName, "X");
    // Looks for the letter anywhere, since the typed X may replace the S or stand on either side
    // of it. The object has the change at once, which gives the undo something to take back.
    EXPECT_NE(u8(s->getShortName()).find('X'), std::string::npos);
    // Ctrl+Y is undo in this field, not redo: the text goes back to "S".
    kelmot::test::pressKey(&panel->m_shortName, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text(panel, IDC_SHORTNAME), "S");
    kelmot::test::pressKey(&panel->m_shortName, Qt::Key_Tab, Qt::ControlModifier);
    // Exactly one: the earlier X and Ctrl+Y are not Tab presses and do not count.
    EXPECT_EQ(main.seen, 1);
    app.m_pMainWnd = savedMain;
}

TEST_F(Naming, ComparamReferenceShowsTheComparamReadOnly) {
    auto subset = manager.getDatabaseRoot()->appendComparamSubsets();
    auto comparam = subset->appendComparams();
    comparam->setShortName(u"CP_Timing");
    comparam->setOdxId(u"ID.CP_Timing");
    comparam->getOrCreateLongName()->setContent(u"Timing");
    auto s = service(variant.get(), u"S");
    auto ref = s->appendComparamRefs();
    ASSERT_TRUE(ref->setTargetTarget(comparam.object()));
    // The reference has a description of its own while its names come from the comparam, so the
    // checks below can tell the two sources apart.
    ref->getOrCreateDescription()->setContent(u"own");
    db()->commit(true);
    auto* panel = show(new CSnLnDescComParamRefSubDlg(ref.object(), false, &manager, true), IDD_SNLNDESC_SUBDLG);
    EXPECT_EQ(panel->referenced(), comparam.object());
    EXPECT_EQ(text(panel, IDC_SHORTNAME), "CP_Timing");
    EXPECT_EQ(text(panel, IDC_LONGNAME), "Timing");
    // The names are locked although the panel was opened with readOnly false: they belong to the
    // comparam, not to the reference.
    EXPECT_FALSE(writable(panel, IDC_SHORTNAME));
    EXPECT_FALSE(writable(panel, IDC_LONGNAME));
    EXPECT_FALSE(shown(panel, IDC_DESC));
    // The description row is hidden, yet its field is filled, and from the reference.
    EXPECT_EQ(text(panel, IDC_DESC), "own ...");
    panel->enableControls(0);
    EXPECT_FALSE(shown(panel, IDC_SHORTNAME_LABEL));
}

// The database root is not an element this panel can bind. The panel must still open, stay empty
// and ignore a request for the description editor.
TEST_F(Naming, NoElementBindsNothing) {
    auto* panel = show(new CSnLnDescSubDlg(manager.getDatabaseRoot().object(), false, &manager, true, false, true),
                       IDD_SNLNDESC_SUBDLG);
    EXPECT_EQ(panel->element(), nullptr);
    EXPECT_EQ(text(panel, IDC_SHORTNAME), "");
    panel->openDescriptionEditor();
    EXPECT_EQ(manager.getSuspensionCount(), 0);
}

TEST_F(Naming, SnLnDescDlgRestoresFiveTextsOnCancelAndRefusesAnEmptyName) {
    auto comparamSpec = manager.getDatabaseRoot()->appendComparamSpecs();
    comparamSpec->setShortName(u"Spec");
    comparamSpec->getOrCreateLongName()->setContent(u"Long");
    comparamSpec->getLongName()->setTi(u"TI.L");
    comparamSpec->getOrCreateDescription()->setContent(u"<p>d</p>");
    comparamSpec->getDescription()->setTi(u"TI.D");
    db()->commit(true);
    // Comes before the locationDialogs().editSnLnDesc call below, which has to open the dialog
    // scripted here.
    installNameEntryDialogs();
    PromptScript script;
    CString caption;
    // The handler is only queued here. It runs inside the modal call further down, while the
    // dialog is open, so it has to be registered before that call.
    script.dialog(IDD_SNLNDESC_DLG, [&](CDialog& d) {
        auto& dlg = static_cast<CSnLnDescDlg&>(d);
        CSnLnDescSubDlg* p = dlg.panel();
        d.GetWindowText(caption);
        EXPECT_TRUE(p && p->GetDlgItem(IDC_DESC_BUTTON)->IsWindowVisible());
        kelmot::test::captureWindow(&d, "snlndesc_1960.png");
        // an empty short name is refused and the dialog stays
        p->m_shortName.SetWindowText(u"");
        // The answer is queued before OK is clicked, because SendMessage returns only after the
        // click has been handled, message box included. A remaining count of 0 then proves that
        // the box appeared.
        script.messageBox(u"ShortName must not be empty!", IDOK);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SNLNDESC_OK, BN_CLICKED), 0);
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_FALSE(dlg.m_bEnded);
        p->m_shortName.SetWindowText(u"Spec2");
        p->m_longName.SetWindowText(u"L2");
        // The TIs and the description are changed on the object itself, past the panel. Cancel
        // must therefore restore what the object held when the dialog opened, not just undo the
        // panel's fields.
        comparamSpec->getLongName()->setTi(u"y");
        comparamSpec->getDescription()->setContent(u"d2");
        comparamSpec->getDescription()->setTi(u"x");
        comparamSpec->setOdxId(u"ID.kept");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return IDCANCEL;
    });
    EXPECT_EQ(locationDialogs().editSnLnDesc(comparamSpec.object(), u"Change ComparamSpec", 0, &manager, nullptr), IDCANCEL);
    EXPECT_EQ(u8(caption), "Change ComparamSpec");
    EXPECT_EQ(u8(comparamSpec->getShortName()), "Spec");
    EXPECT_EQ(u8(comparamSpec->getLongName()->getContent()), "Long");
    EXPECT_EQ(u8(comparamSpec->getLongName()->getTi()), "TI.L");
    EXPECT_EQ(u8(comparamSpec->getDescription()->getContent()), "<p>d</p>");
    EXPECT_EQ(u8(comparamSpec->getDescription()->getTi()), "TI.D");
    EXPECT_EQ(u8(comparamSpec->getOdxId()), "ID.kept");   // only the five texts go back

    script.dialog(IDD_SNLNDESC_DLG, [&](CDialog& d) {
        // After OK the new name stays. The click itself ends the dialog, so DoModal gives IDOK and
        // not the -1 this handler returns.
        static_cast<CSnLnDescDlg&>(d).panel()->m_shortName.SetWindowText(u"Final");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SNLNDESC_OK, BN_CLICKED), 0);
        return -1;
    });
    // Built directly this time, without going through locationDialogs().
    CSnLnDescDlg dlg(comparamSpec.object(), u"Change ComparamSpec", false, &manager);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(u8(comparamSpec->getShortName()), "Final");
}

TEST_F(Naming, ShortNameDlgShowsTheObjectsNameOrNothing) {
    auto catalog = manager.getDatabaseRoot()->appendDiagLayerContainers();
    catalog->setShortName(u"Cat");
    PromptScript script;
    CString seen;
    script.dialog(IDD_SHORTNAME_DLG, [&](CDialog& d) {
        auto& dlg = static_cast<CShortNameDlg&>(d);
        // The field must already hold the object's name when the dialog opens.
        seen = dlg.m_shortName.GetString();
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(u8(caption), "Change PDX");
        dlg.m_shortName.SetString(u"NewName");
        d.EndDialog(IDOK);
        return IDOK;
    });
    CShortNameDlg change(catalog.object(), u"Change PDX", false);
    EXPECT_EQ(change.DoModal(), IDOK);
    EXPECT_EQ(u8(seen), "Cat");
    // The text can still be read after DoModal has returned, which is how the caller gets the new
    // name.
    EXPECT_EQ(u8(change.m_shortName.GetString()), "NewName");
    EXPECT_EQ(u8(catalog->getShortName()), "Cat");   // the caller stores it
    script.dialog(IDD_SHORTNAME_DLG, [&](CDialog& d) {
        // This handler does not end the dialog itself; its IDCANCEL is what DoModal returns.
        seen = static_cast<CShortNameDlg&>(d).m_shortName.GetString();
        return IDCANCEL;
    });
    // A null object stands for an item yet to be created. seen still holds "Cat" from the first
    // dialog, so the "" below also shows that the second handler ran.
    CShortNameDlg fresh(nullptr, u"New PDX-Catalog", false);
    EXPECT_EQ(fresh.DoModal(), IDCANCEL);
    EXPECT_EQ(u8(seen), "");
}

// A plain TEST, because the database must be opened under a runtime file name, so the fixture's
// parts are set up by hand. Locals are destroyed in reverse order: the manager goes before the
// temporary directory that holds its file.
TEST(NamingRuntimeFile, LeavesLongNameTiAndDescriptionUnbound) {
    TestApp app;
    TempDir tmp;
    DbManager manager{nullptr};
    if (!manager.openDatabase(tmp.file("runtime.jyr"), false)) GTEST_SKIP() << "no database on a runtime file name";
    auto layer = manager.getDatabaseRoot()->appendDiagLayerContainers()->appendBaseVariants();
    auto s = OmxDiagServicePtr(layer->appendDiagComms(eOmxClass_DiagService).object());
    s->setShortName(u"<new DiagService>");
    s->getOrCreateLongName()->setContent(u"Long");
    s->getOrCreateDescription()->setContent(u"Desc");
    manager.getDatabase()->commit(true);
    CPanelHost host;
    ASSERT_TRUE(host.Create(IDD_PANEL_HOST, nullptr));
    host.setDbManager(&manager);
    // The frame must be attached to its control before createSubDialog can put a panel in it.
    host.frame.SubclassDlgItem(IDC_PANEL_FRAME, &host);
    auto* panel = new CSnLnDescSubDlg(s.object(), false, &manager, true, false, true);
    host.frame.createSubDialog(panel, IDD_SNLNDESC_SUBDLG, false);
    EXPECT_EQ(text(panel, IDC_SHORTNAME), "<new DiagService>");
    // The service does have the long name "Long". The field stays enabled but empty, because it is
    // not bound to the object.
    EXPECT_EQ(text(panel, IDC_LONGNAME), "");
    EXPECT_TRUE(panel->GetDlgItem(IDC_LONGNAME)->IsWindowEnabled());
    EXPECT_EQ(text(panel, IDC_LONGTI), "");
    // In the earlier test a service with this same short name has its long name filled on focus.
    // Here it must not count as new, as there is no bound long name to fill.
    EXPECT_FALSE(panel->isMarkedNew());
    // The windows go before the database closes, since the panel was built on an object from it.
    host.DestroyWindow();
    manager.closeDatabase(true, false);
}

// The naming frame of a page and of a dialog with the description row, per rule set.
TEST_F(Naming, TheNamingFrameIsAsHighAsTheRowsItsRuleSetAndFormShow) {
    // Three rule sets, each with and without the description row, make six heights.
    for (int ruleSet : {0, 1, 2})
        for (bool withDescription : {false, true}) {
            SCOPED_TRACE(testing::Message() << "rule set " << ruleSet << (withDescription ? ", with description" : ""));
            // The height depends on the rule set, so it must be in force before the frame is
            // measured.
            RuleSet rules(ruleSet);
            EXPECT_EQ(namingFrameHeight(host, withDescription), kelmot::test::namingFramePixels(ruleSet, withDescription));
        }
}
