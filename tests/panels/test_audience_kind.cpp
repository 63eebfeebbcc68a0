// The choice between enabled and disabled additional audiences.
#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "panels/AudienceKindChoice.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odb.h"

using namespace panelstest;

namespace {

constexpr UINT IDD_AUDIENCE_HOST = 9510;
constexpr int IDC_KIND_COMBO = 9511;

AFX_RESOURCES(audience_kind_test_host) {
    static const AFX_DLGITEM items[] = {RcComboBox(IDC_KIND_COMBO, 4, 4, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP)};
    AfxRegisterDialogTemplate({IDD_AUDIENCE_HOST, u"", 0, 0, 120, 40, DS_SETFONT | WS_CHILD, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

// Adds a service, three additional audiences and a small child dialog with the combo to the panel
// host. The combo is attached to a real dialog item by subclassing, so kindHost has to exist
// first; TearDown destroys it and empties the pointers before the base fixture closes the
// database.
struct AudienceKind : PanelHost {
    CDialog kindHost;
    CAudienceKindCombo combo;
    OmxDiagServicePtr service;
    OmxBaseVariantPtr base;
    std::vector<OmxAdditionalAudiencePtr> audiences;

    void SetUp() override {
        PanelHost::SetUp();
        base = variant;
        OmxDiagLayerPtr layer(base.object());
        service = OmxDiagServicePtr(layer->appendDiagComms(14));
        service->setShortName(u"S");
        for (const char16_t* n : {u"AA1", u"AA2", u"AA3"}) audiences.push_back(appendAudience(n));
        db()->commit(true);
        ASSERT_TRUE(kindHost.Create(IDD_AUDIENCE_HOST, &host));
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_KIND_COMBO, &kindHost));
    }
    void TearDown() override {
        if (kindHost.GetSafeHwnd()) kindHost.DestroyWindow();
        audiences.clear();
        service = OmxDiagServicePtr();
        base = OmxBaseVariantPtr();
        PanelHost::TearDown();
    }
    uint32_t undoCount() { return db()->getUndoCount(); }
    // Undo count and pending flag together show both kinds of write: a committed one raises the
    // count, an uncommitted one sets the flag.
    std::pair<uint32_t, bool> modelState() { return {db()->getUndoCount(), db()->hasPendingChanges()}; }
    OmxAdditionalAudiencePtr appendAudience(const char16_t* name) {
        OmxAdditionalAudiencePtr a = base->appendAdditionalAudiences();
        a->setShortName(name);
        a->setOdxId((std::u16string(name) + u".id").c_str());
        return a;
    }
    // The audience with the given additional audiences enabled and disabled.
    OmxAudiencePtr audience(std::initializer_list<int> enabled, std::initializer_list<int> disabled) {
        // An audience the service already has is used again and the references are added to those
        // it holds, so a test that wants a fresh one calls removeAudience first.
        OmxAudiencePtr a = service->getOrCreateAudience();
        for (int i : enabled) a->addEnabledAudienceRefs(audiences[i].object());
        for (int i : disabled) a->addDisabledAudienceRefs(audiences[i].object());
        db()->commit(true);
        return a;
    }
    // Writes the references in their stored order, the enabled ones first: AA1 enabled and AA2
    // disabled gives "+AA1-AA2".
    static std::string refs(OmxAudiencePtr a) {
        std::string s;
        for (uint32_t i = 0; i < a->getEnabledAudienceRefsCount(); ++i) s += "+" + u8(CString(a->getEnabledAudienceRefsTarget(i)->getShortName().c_str()));
        for (uint32_t i = 0; i < a->getDisabledAudienceRefsCount(); ++i) s += "-" + u8(CString(a->getDisabledAudienceRefsTarget(i)->getShortName().c_str()));
        return s;
    }
};

TEST_F(AudienceKind, OpensOnTheKindTheAudienceHolds) {
    struct Case { const char* name; std::initializer_list<int> enabled, disabled; int kind; };
    // Kind 0 is enabled and 1 is disabled. An audience without references opens on 0, and so does
    // one that holds both kinds.
    const Case cases[] = {
        {"none", {}, {}, 0},
        {"enabled only", {0}, {}, 0},
        {"disabled only", {}, {0, 1}, 1},
        {"both", {0}, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the references of one case would still be there in the next.
        service->removeAudience();
        OmxAudiencePtr a = audience(c.enabled, c.disabled);
        combo.bindAudience(a.object(), false, &manager);
        EXPECT_EQ(combo.GetCount(), 2);
        EXPECT_EQ(combo.kind(), c.kind);
        EXPECT_TRUE(combo.IsWindowEnabled());
    }
    CString text;
    combo.GetLBText(0, text);
    EXPECT_EQ(u8(text), "Enable Audience");
    combo.GetLBText(1, text);
    EXPECT_EQ(u8(text), "Disable Audience");
}

// SetCurSel sends no notification when code calls it, so the test calls the change handler itself
// after each selection.
TEST_F(AudienceKind, ChoosingAKindMovesEveryReferenceInOneStep) {
    OmxAudiencePtr a = audience({}, {0, 1, 2});
    combo.bindAudience(a.object(), false, &manager);
    ASSERT_EQ(combo.kind(), 1);
    const uint32_t steps = undoCount();
    combo.SetCurSel(0);
    combo.onSelchangeAudienceKind();
    EXPECT_EQ(refs(a), "+AA1+AA2+AA3");
    // Three references moved, yet the count rises by one: a single undo has to bring them all
    // back.
    EXPECT_EQ(undoCount(), steps + 1);
    combo.SetCurSel(1);
    combo.onSelchangeAudienceKind();
    EXPECT_EQ(refs(a), "-AA1-AA2-AA3");
    // Takes back only the second switch, so the three references are enabled again, in their old
    // order.
    db()->undo();
    EXPECT_EQ(refs(a), "+AA1+AA2+AA3");
    // New and Delete in the list go to the chosen kind.
    combo.SetCurSel(0);
    // AA4 is made on the variant but not put into the audiences vector; the audience refers to it
    // only after addToChosenKind.
    OmxAdditionalAudiencePtr extra = appendAudience(u"AA4");
    EXPECT_TRUE(combo.addToChosenKind(extra.object()));
    EXPECT_TRUE(combo.removeFromChosenKind(audiences[1].object()));
    EXPECT_EQ(refs(a), "+AA1+AA3+AA4");
}

TEST_F(AudienceKind, ReadOnlyChangesNothing) {
    OmxAudiencePtr a = audience({}, {0, 1});
    // Source 0 binds the combo read-only, source 1 binds it editable while the manager blocks
    // edits; both have to give the same refusal.
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source);
        manager.setEditBlocked(source == 1);
        combo.bindAudience(a.object(), source == 0, &manager);
        EXPECT_FALSE(combo.IsWindowEnabled());
        const auto before = modelState();
        combo.SetCurSel(0);
        combo.onSelchangeAudienceKind();
        // Entry 0 was selected just before, but kind() still gives 1: a refused choice does not
        // stay.
        EXPECT_EQ(combo.kind(), 1);
        EXPECT_FALSE(combo.addToChosenKind(audiences[2].object()));
        EXPECT_FALSE(combo.removeFromChosenKind(audiences[0].object()));
        EXPECT_EQ(refs(a), "-AA1-AA2");
        EXPECT_EQ(modelState(), before);
    }
    manager.setEditBlocked(false);
}

// With no audience bound the kind is -1, and neither a choice nor an added reference may create an
// audience on the service as a side effect.
TEST_F(AudienceKind, WithoutAnAudienceNothingIsSelectedOrMade) {
    combo.bindAudience(nullptr, false, &manager);
    EXPECT_EQ(combo.kind(), -1);
    EXPECT_FALSE(combo.IsWindowEnabled());
    combo.SetCurSel(1);
    combo.onSelchangeAudienceKind();
    EXPECT_FALSE(combo.addToChosenKind(audiences[0].object()));
    EXPECT_FALSE(service->getAudience());
    EXPECT_EQ(audienceKindOf(nullptr), -1);
}

}  // namespace
