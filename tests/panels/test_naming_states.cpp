// The naming panel by the element's layer state and in its comparam-reference variant, under
// both rule sets and read-only: which fields show and which accept input.
#include "list_panel_fixture.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/layers.h"

using namespace panelstest;

namespace {

// Tests the control's own WS_VISIBLE bit, so the answer does not depend on whether the windows
// around it are on screen. An id the panel has no control for reads as hidden.
bool visible(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE);
}
// Counts both ways of locking a field, disabling it and ES_READONLY, as not accepting. Visibility
// plays no part, so a hidden field can still read as accepting.
bool accepts(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && w->IsWindowEnabled() && !(w->GetStyle() & ES_READONLY);
}
std::string shownText(CWnd* panel, UINT id) {
    CString t;
    if (CWnd* w = panel->GetDlgItem(id)) w->GetWindowText(t);
    return u8(t);
}

}  // namespace

TEST_F(PanelHost, NamingFieldsFollowLayerStateVariantRuleSetAndReadOnly) {
    // Builds the id from the service's name and its layer's short name, so S of the variant and S
    // of EV get different ids: the latter becomes ID.S.EV. The layer therefore needs its short
    // name first. The long name repeats the short name, which lets one expected text serve both
    // fields.
    auto service = [&](OmxDiagLayer* layer, const char16_t* name) {
        auto s = OmxDiagServicePtr(layer->appendDiagComms(eOmxClass_DiagService).object());
        s->setShortName(name);
        s->setOdxId(u"ID." + std::u16string(name) + u"." + std::u16string(layer->getShortName()));
        s->getOrCreateLongName()->setContent(name);
        return s;
    };
    auto own = service(variant.get(), u"S");
    auto eliminated = service(variant.get(), u"E");
    // an ECU variant that overrides S and does not inherit E
    auto ev = container->appendEcuVariants();
    ev->setShortName(u"EV");
    variant->setOdxId(u"ID.BV");
    auto parent = ev->appendParentRefs();
    ASSERT_TRUE(parent->setTargetTarget(variant.object()));
    parent->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"E");
    auto overriding = service(ev.get(), u"S");
    // a COMPARAM-REF of S and the comparam it names
    auto comparam = manager.getDatabaseRoot()->appendComparamSubsets()->appendComparams();
    comparam->setShortName(u"CP");
    comparam->setOdxId(u"ID.CP");
    comparam->getOrCreateLongName()->setContent(u"Comparam");
    auto ref = own->appendComparamRefs();
    // The reference itself gets no names here. The texts expected of the variant, CP and Comparam,
    // exist only on the comparam, so they can show only if this target is set.
    ASSERT_TRUE(ref->setTargetTarget(comparam.object()));
    db()->commit(true);
    // The table below rests on these three states. A difference stops the test here instead of
    // showing up as wrong fields in several cases.
    ASSERT_EQ(orvadb::getLayerState(overriding.object(), ev.object()), 3);
    ASSERT_EQ(orvadb::getLayerState(eliminated.object(), ev.object()), 5);
    ASSERT_EQ(orvadb::getLayerState(eliminated.object(), variant.object()), 1);

    // The rows are filled by position: ids and ti say what shows, shortName, longName and
    // idWritable what accepts input.
    struct Case {
        const char* name;
        int ruleSet;
        ODBObject* element;   // a COMPARAM-REF opens the variant
        bool readOnly;
        bool ids, ti, shortName, longName, idWritable;
        const char* shortText;
    } cases[] = {
        {"own, state 1", 1, own.object(), false, false, true, true, true, false, "S"},
        {"overriding, state 3", 1, overriding.object(), false, false, true, false, true, false, "S"},
        // the state that locks is the one in the element's own layer, where E is its own
        {"eliminated in the ECU variant, state 5 there", 1, eliminated.object(), false, false, true, true, true, false, "E"},
        {"state 3 under rule set 2", 2, overriding.object(), false, true, false, false, true, true, "S"},
        {"state 3 read-only", 2, overriding.object(), true, true, false, false, false, false, "S"},
        {"variant", 1, ref.object(), false, false, true, false, false, false, "CP"},
        {"variant under rule set 2", 2, ref.object(), false, true, false, false, false, true, "CP"},
        {"variant read-only under rule set 2", 2, ref.object(), true, true, false, false, false, false, "CP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the panel is built, so that both its construction and its showing run under
        // the case's rule set.
        AuthoringRuleSet rules(c.ruleSet);
        closePanel(host.frame);
        CSubDialog* panel = c.element == ref.object()
                                ? static_cast<CSubDialog*>(new CSnLnDescComParamRefSubDlg(c.element, c.readOnly, &manager, true))
                                : new CSnLnDescSubDlg(c.element, c.readOnly, &manager, true, false, true);
        show(panel, IDD_SNLNDESC_SUBDLG, c.readOnly);
        EXPECT_EQ(visible(panel, IDC_ID), c.ids);
        EXPECT_EQ(visible(panel, IDC_OID), c.ids);
        EXPECT_EQ(visible(panel, IDC_LONGTI), c.ti);
        EXPECT_EQ(visible(panel, IDC_DESC_BUTTON), c.element != ref.object());   // the variant never shows it
        EXPECT_EQ(accepts(panel, IDC_SHORTNAME), c.shortName);
        EXPECT_EQ(accepts(panel, IDC_LONGNAME), c.longName);
        // Where the id fields are hidden, idWritable is not compared; the rows carry false there.
        if (c.ids) {
            EXPECT_EQ(accepts(panel, IDC_ID), c.idWritable);
        }
        EXPECT_EQ(shownText(panel, IDC_SHORTNAME), c.shortText);
        EXPECT_EQ(shownText(panel, IDC_LONGNAME), c.element == ref.object() ? "Comparam" : c.shortText);
        // Opening a panel must leave no suspension pending in the manager. Asked in each pass, so
        // the trace names the case that left one.
        EXPECT_EQ(manager.getSuspensionCount(), 0);
    }
    closePanel(host.frame);
}
