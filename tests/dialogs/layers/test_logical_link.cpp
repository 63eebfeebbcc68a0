// The logical link page: the tab it remembers, the Semantic field by the link's type, the four
// grids with their rows, New and Delete in each, the value panel of the current complex
// reference, the Ravelle columns, and the links of vehicle_info_spec.odx-v.
#include <QWidget>

#include <algorithm>
#include <filesystem>

#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/LogicalLinkDialog.h"
#include "dialogs/layers/resources/link_resource.h"
#include "editors/typed/TypedValue.h"
#include "link_page_fixture.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/naming_frame.h"

using namespace layertest;

namespace {

// Row objects in display order. In the comparam grids these are the references themselves, in the
// gateway and proxy grids the elements they point to, so a reference there that resolves to
// nothing gives a null entry.
std::vector<ODBObject*> rows(CEditListControl& list) {
    std::vector<ODBObject*> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.getRowObject(r).get());
    return out;
}

// Fixture around one gateway link, GW. It starts with one reference for each grid and one comparam
// reference without a target; GW3, PROXY2, Q and CY are left unreferenced so that New has
// something to add. MEMBER serves as the link whose Semantic field is disabled.
struct LinkPage : PageHostFixture {
    OmxVehicleInformationPtr info;
    OmxLogicalLinkPtr gateway, member, other, third;
    OmxInfoComponentPtr proxy, proxy2;
    OmxComparamSubsetPtr subset;
    OmxComparamPtr p, q;
    OmxComplexComparamPtr cx, cy;
    OmxLinkComparamRefPtr simpleRef, complexRef, unresolved;
    // Set by open(). After close() it has to be set by another open() before it is used again.
    CLogicalLinkDialog* page = nullptr;

    // Makes a link whose id is the short name behind "VIS.", so GW becomes VIS.GW. The check is
    // not a fatal one, because those can stand only in functions that return nothing.
    OmxLogicalLinkPtr appendLink(const char16_t* name, int32_t type) {
        OmxLogicalLinkPtr l = info->appendLogicalLinks();
        l->setShortName(name);
        l->setOdxId((std::u16string(u"VIS.") + name).c_str());
        EXPECT_TRUE(orvadb::setKindValue(l.object(), "LogicalLink", type));
        return l;
    }
    // A null target leaves the new reference without one, which is how the unresolved reference is
    // made.
    OmxLinkComparamRefPtr refTo(const OmxLogicalLinkPtr& owner, ODBObject* target) {
        OmxLinkComparamRefPtr ref = owner->appendLinkComparamRefs();
        if (target) ref->setTargetTarget(target);
        return ref;
    }
    void SetUp() override {
        PageHostFixture::SetUp();
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        p = identified(subset->appendComparams(), u"P");
        p->getOrCreateLongName()->setContent(u"Parameter P");
        q = identified(subset->appendComparams(), u"Q");
        // CX: A, B with two default COMPLEX-VALUEs of two entries; CY: C without defaults.
        cx = identified(subset->appendComplexComparams(), u"CX");
        appendSubComparams(cx, {u"A", u"B"}, u"0");
        OmxComplexPhysicalDefaultValuePtr defaults = cx->getOrCreateComplexPhysicalDefaultValue();
        // Fills the first COMPLEX-VALUE with a1 and b1 and the second with a2 and b2. The distinct
        // texts let the test of New check the order in which they are joined.
        for (const char16_t* copy : {u"1", u"2"}) {
            OmxComplexValuePtr v = defaults->appendComplexValues();
            for (const char16_t* n : {u"a", u"b"})
                OmxSimpleValuePtr(v->appendValues(329).object())->setContent((std::u16string(n) + copy).c_str());
        }
        // The counterpart of CX without defaults: a new reference to it must come out without a
        // value.
        cy = identified(subset->appendComplexComparams(), u"CY");
        appendSubComparams(cy, {u"C"}, u"7");

        OmxVehicleInfoSpecPtr vis = root()->appendVehicleInfoSpecs();
        vis->setShortName(u"VIS");
        proxy = vis->appendInfoComponents();
        proxy->setShortName(u"PROXY");
        proxy->setOdxId(u"VIS.PROXY");
        orvadb::setKindValue(proxy.object(), "InfoComponent", eOmxInfoComponentType_EcuProxy);
        proxy2 = vis->appendInfoComponents();
        proxy2->setShortName(u"PROXY2");
        proxy2->setOdxId(u"VIS.PROXY2");
        orvadb::setKindValue(proxy2.object(), "InfoComponent", eOmxInfoComponentType_EcuProxy);
        info = vis->appendVehicleInformations();
        info->setShortName(u"INFO");
        gateway = appendLink(u"GW", eOmxLogicalLinkType_GatewayLogicalLink);
        gateway->setSemantic(u"ROUTER");
        member = appendLink(u"MEMBER", eOmxLogicalLinkType_MemberLogicalLink);
        // GW2 and GW3 have the gateway type because they serve as targets of gateway references; a
        // link of the member type does not resolve there.
        other = appendLink(u"GW2", eOmxLogicalLinkType_GatewayLogicalLink);
        third = appendLink(u"GW3", eOmxLogicalLinkType_GatewayLogicalLink);
        simpleRef = refTo(gateway, p.object());
        complexRef = refTo(gateway, cx.object());
        // Appears in neither comparam grid but counts in the link's list. The link thus starts
        // with three comparam references, and the first one a test adds has index 3.
        unresolved = refTo(gateway, nullptr);
        gateway->addGatewayLogicalLinkRefs(other.object());
        gateway->addEcuProxyRefs(proxy.object());
        // Commits the start state, so that a pending change found later was made by the page or
        // the test.
        db()->commit(true);
    }
    // Drops the pointer before the base fixture takes down what it points to.
    void TearDown() override {
        page = nullptr;
        PageHostFixture::TearDown();
    }
    CLogicalLinkDialog* open(ODBObject* link, bool readOnly = false) {
        page = openPage<CLogicalLinkDialog>(*propertyPageRow(40), link, readOnly);
        return page;
    }
    // Selecting the tab is followed by showCurrentTab(), which switches the lists. The tabs are 0
    // gateways, 1 simple comparams, 2 complex comparams, 3 ECU proxies.
    void selectTab(int index) {
        page->m_tabs.SetCurSel(index);
        page->showCurrentTab();
    }
    // Looks at the control's own style bit, so the answer does not depend on whether the host
    // window is shown. A control without a window counts as not visible.
    bool visible(CWnd& w) { return w.GetSafeHwnd() && (w.GetStyle() & WS_VISIBLE); }
    // Also checks that the group box around the field has the same state, so each use covers both
    // controls.
    bool semanticEnabled() {
        const bool field = page->m_semantic.IsWindowEnabled();
        EXPECT_EQ(field, static_cast<bool>(page->GetDlgItem(IDC_LINK_SEMANTIC_GROUP)->IsWindowEnabled()));
        return field;
    }
    // The reference whose value the panel shows, or null when there is no panel, so a test can
    // compare without asking for the panel first.
    ODBObject* panelOwner() { return page->valuePanel() ? page->valuePanel()->owner() : nullptr; }
};

}  // namespace

TEST_F(LinkPage, TheTabsShowTheirListsAndTheLastTabComesBack) {
    // Fixes the remembered tab before the first opening, so the start does not depend on a value
    // stored earlier.
    setTabPage(u"LogicalLink", 0);
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_EQ(page->m_tabs.GetItemCount(), 4);
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(visible(page->m_gatewayList));
    for (CWnd* w : {static_cast<CWnd*>(&page->m_comparamList), static_cast<CWnd*>(&page->m_complexList),
                    static_cast<CWnd*>(&page->m_ecuProxyList), static_cast<CWnd*>(&page->m_valueFrame)})
        EXPECT_FALSE(visible(*w));
    selectTab(2);
    EXPECT_TRUE(visible(page->m_complexList));
    EXPECT_TRUE(visible(page->m_valueFrame));
    EXPECT_FALSE(visible(page->m_gatewayList));
    EXPECT_FALSE(visible(page->m_comparamList));
    // Side by side below the tabs, the value frame up to 8 from the right edge.
    CRect list, frame, client;
    page->m_complexList.GetWindowRect(&list);
    page->m_valueFrame.GetWindowRect(&frame);
    page->ScreenToClient(&list);
    page->ScreenToClient(&frame);
    page->GetClientRect(&client);
    // The list takes 60 percent of the client width, cut to a whole number, and the frame the rest
    // after a gap of 8. With a client width of 1000 and the list starting at 8, the list would end
    // at 608 and the frame run from 616 to 992.
    EXPECT_EQ(frame.left, list.right + 8);
    EXPECT_EQ(frame.top, list.top);
    EXPECT_EQ(frame.right, client.right - 8);
    EXPECT_EQ(list.bottom, client.bottom - 16);
    EXPECT_EQ(list.Width(), client.Width() * 60 / 100);
    // The layer-reference frame ends 16 below the panel's protocol group.
    CRect structure, group;
    page->m_structureFrame.GetWindowRect(&structure);
    page->m_structureFrame.getSubDialog()->GetDlgItem(IDC_LINK_PROTOCOL_GROUP)->GetWindowRect(&group);
    EXPECT_EQ(structure.bottom, group.bottom + 16);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "logical_link_complex_refs.png").empty());
    close();
    // The index is read after the page has closed, and the page opened next has to start on it.
    EXPECT_EQ(getTabPage(u"LogicalLink"), 2);
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_EQ(page->currentTab(), 2);
    EXPECT_TRUE(visible(page->m_complexList));
    // A stored index of no tab opens on the gateways.
    close();
    // Only 0 to 3 name a tab. The 9 must not leave the page without a visible list.
    setTabPage(u"LogicalLink", 9);
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(visible(page->m_gatewayList));
}

// Only a type picked in the combo decides the Semantic field's state anew; an undo or a change
// made elsewhere leaves it as it was until the page is opened again.
TEST_F(LinkPage, TheSemanticFieldFollowsTheTypePickedInTheCombo) {
    // A member link has the field disabled and a gateway link has it enabled, so the state is
    // decided by the type found when the page opens.
    ASSERT_TRUE(open(member.object()));
    EXPECT_FALSE(semanticEnabled());
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_TRUE(semanticEnabled());
    CString text;
    page->m_semantic.GetWindowText(text);
    EXPECT_EQ(u8(text), "ROUTER");
    // Through the combo: disabled at once.
    const uint32_t steps = undoCount();
    // Picking in the combo takes two steps: SetCurSel selects the row, commit() writes the type.
    // Without the second the link would keep its type.
    page->m_type.SetFocus();
    page->m_type.SetCurSel(page->m_type.FindStringExact(-1, u"MEMBER-LOGICAL-LINK"));
    page->m_type.commit();
    db()->commit(true);
    EXPECT_EQ(orvadb::getKindValue(gateway.object(), "LogicalLink"), eOmxLogicalLinkType_MemberLogicalLink);
    EXPECT_FALSE(semanticEnabled());
    // The change of type is one undo step, so the single undo below brings the gateway type back.
    EXPECT_EQ(undoCount(), steps + 1);
    // Undo as the document does it (the model's replay, then the reload): the combo shows the
    // type the undo gave back, the Semantic field keeps its state.
    page->m_gatewayList.SetFocus();
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(orvadb::getKindValue(gateway.object(), "LogicalLink"), eOmxLogicalLinkType_GatewayLogicalLink);
    CString shown;
    page->m_type.GetWindowText(shown);
    EXPECT_EQ(u8(shown), "GATEWAY-LOGICAL-LINK");
    EXPECT_FALSE(semanticEnabled());
    // The page opened again decides by the type it finds.
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_TRUE(semanticEnabled());
    // A change made elsewhere, the combo not focused.
    page->m_gatewayList.SetFocus();
    // The link is now a plain one, and the open page does not react in its Semantic field. After
    // the reopening below the field is disabled, as it is for a member link.
    ASSERT_TRUE(orvadb::setKindValue(gateway.object(), "LogicalLink", eOmxLogicalLinkType_LogicalLink));
    EXPECT_TRUE(semanticEnabled());
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_FALSE(semanticEnabled());
    page->m_type.GetWindowText(shown);
    EXPECT_EQ(u8(shown), "LOGICAL-LINK");
}

TEST_F(LinkPage, EachGridListsItsReferencesByTheTargetsClass) {
    ASSERT_TRUE(open(gateway.object()));
    // The class of the target decides the grid: P is a simple comparam, CX a complex one. The
    // third reference has no target and therefore stands in neither.
    EXPECT_EQ(rows(page->m_comparamList), (std::vector<ODBObject*>{simpleRef.object()}));
    EXPECT_EQ(rows(page->m_complexList), (std::vector<ODBObject*>{complexRef.object()}));
    EXPECT_EQ(rows(page->m_gatewayList), (std::vector<ODBObject*>{other.object()}));
    EXPECT_EQ(rows(page->m_ecuProxyList), (std::vector<ODBObject*>{proxy.object()}));
    // The first complex reference shows its value at once; opening wrote nothing.
    EXPECT_EQ(panelOwner(), complexRef.object());
    // Has to stand before the cell calls below, since one of them creates the description and so
    // changes the database.
    EXPECT_FALSE(db()->hasPendingChanges());
    // Cells: the comparam, its long name, the reference's description (made on input), the reference.
    EXPECT_EQ(linkComparamRefCell(simpleRef.object(), 0, false).get(), p.object());
    EXPECT_EQ(linkComparamRefCell(simpleRef.object(), 1, false).get(), p->getLongName().object());
    EXPECT_EQ(linkComparamRefCell(simpleRef.object(), 2, false).get(), p->getLongName().object());
    EXPECT_FALSE(linkComparamRefCell(simpleRef.object(), 3, false));
    ODBObjectPtr description = linkComparamRefCell(simpleRef.object(), 3, true);
    EXPECT_EQ(description.get(), simpleRef->getDescription().object());
    EXPECT_EQ(linkComparamRefCell(simpleRef.object(), 4, false).get(), simpleRef.object());
    EXPECT_EQ(linkComparamRefCell(p.object(), 0, false).get(), p.object());
    // Copy, Cut and Paste are off in the reference grids; the comparam grids keep them.
    EXPECT_FALSE(page->m_gatewayList.m_allowCopy || page->m_gatewayList.m_allowPaste);
    EXPECT_FALSE(page->m_ecuProxyList.m_allowCut);
    EXPECT_TRUE(page->m_comparamList.m_allowCopy && page->m_comparamList.m_allowNew);
    EXPECT_TRUE(page->m_comparamList.isSortDisabled() && page->m_complexList.isSortDisabled());
    // Only the gateway's Semantic and the comparam reference's description and value are edited in place.
    auto editable = [](CEditListControl& list) {
        std::string out;
        for (int c = 0; c < list.getColumnCount(); ++c)
            if (!list.getColumnData(c)->readOnly) out += u8(list.getColumnData(c)->caption) + ";";
        return out;
    };
    EXPECT_EQ(editable(page->m_comparamList), "Description;Value;");
    EXPECT_EQ(editable(page->m_complexList), "Description;");
    EXPECT_EQ(editable(page->m_gatewayList), "Semantic;");
    EXPECT_EQ(editable(page->m_ecuProxyList), "");
}

TEST_F(LinkPage, TheRavelleRuleSetHidesTheTiColumns) {
    struct Case {
        int authoring;
        bool hidden;
    };
    // The same four lists are looked at under both settings; the TI columns must exist in both and
    // differ only in being hidden.
    for (const Case& c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(c.authoring);
        setAuthoring(c.authoring);
        // A saved layout keeps its own visibility: each case starts without one.
        close();
        for (const char16_t* name : {u"IDX_LINK_COMPARAMREFSLOLI_CTRL_1", u"IDX_LINK_COMPLEXCOMPARAMREFSLOLI_CTRL_1",
                                     u"IDX_GATEWAYLOLI_CTRL", u"IDX_EXPECTEDIDENTS_CTRL"})
            setListColumInfo(name, u"");
        ASSERT_TRUE(open(gateway.object()));
        // The lists have different types. The casts bring them to their common base, so one loop
        // can go over them.
        for (CEditListControl* list : {static_cast<CEditListControl*>(&page->m_comparamList),
                                       static_cast<CEditListControl*>(&page->m_complexList),
                                       static_cast<CEditListControl*>(&page->m_gatewayList),
                                       static_cast<CEditListControl*>(&page->m_ecuProxyList)}) {
            CColumnItemData* ti = list->getColumnData(2);
            ASSERT_TRUE(ti);
            EXPECT_EQ(u8(ti->caption), list == &page->m_complexList ? "TI" : "TI (LongName)");
            EXPECT_EQ(ti->hidden, c.hidden) << u8(list->getListName());
        }
        CRect naming;
        page->m_namingFrame.GetWindowRect(&naming);
        // The height of the naming frame depends on the same setting and has to follow it too.
        EXPECT_EQ(naming.Height(), kelmot::test::namingFramePixels(c.authoring));
    }
}

TEST_F(LinkPage, NewSimpleReferenceIsAnnouncedOnceComplete) {
    ASSERT_TRUE(open(gateway.object()));
    // Counts what the manager announces to another listener. It must have seen the new reference
    // once by the end, not once for the bare reference and again when the target was set.
    InsertionCounter second;
    second.cls = 206;
    second.setDbManager(&manager);
    int asked = 0;
    bool choose = false;
    // Stands in for the chooser. While choose is false it reports a cancelled choice; with true it
    // hands back Q. The context must be the link that receives the reference.
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject* context, DbManager*) {
        ++asked;
        EXPECT_EQ(context, gateway.object());
        if (choose) target = q;
        return choose;
    };
    selectTab(1);
    // Focus elsewhere, then a cancelled choice: nothing.
    page->m_semantic.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 0);
    page->m_comparamList.SetFocus();
    // Taken before the cancelled attempt, so the single step expected below also shows that
    // cancelling recorded nothing.
    const uint32_t steps = undoCount();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(gateway->getLinkComparamRefsCount(), 3u);
    choose = true;
    page->m_comparamList.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(gateway->getLinkComparamRefsCount(), 4u);
    // Index 3, because the fixture's three references, including the one without a target, come
    // first.
    OmxLinkComparamRefPtr added = gateway->getLinkComparamRefs(3);
    EXPECT_EQ(added->getTargetTarget().get(), q.object());
    EXPECT_FALSE(added->getValue());
    EXPECT_EQ(second.seen, 1);
    EXPECT_EQ(rows(page->m_comparamList), (std::vector<ODBObject*>{simpleRef.object(), added.object()}));
    EXPECT_EQ(page->m_comparamList.getCurrentRow(), 1);
    EXPECT_EQ(rows(page->m_complexList), (std::vector<ODBObject*>{complexRef.object()}));
    EXPECT_EQ(undoCount(), steps + 1);
    // Its value cell is empty until a value is typed; typing makes the SIMPLE-VALUE (Q has no DOP:
    // a text).
    auto* value = dynamic_cast<CValueAnyValueEdit<OmxLinkComparamRef>*>(page->m_comparamList.getColumnData(4)->editor);
    ASSERT_TRUE(value);
    value->bind(page->m_comparamList.getCellObject(added.object(), 4).get(), nullptr);
    ASSERT_EQ(value->activeWindow, &value->stringChild);
    CString shown;
    value->stringChild.GetWindowText(shown);
    EXPECT_TRUE(shown.IsEmpty());
    // Setting the text writes at once: the reference had no value until here, and the SIMPLE-VALUE
    // is there on the next line.
    value->stringChild.SetWindowText(u"12");
    ASSERT_TRUE(OmxSimpleValuePtr(added->getValue().object()));
    EXPECT_EQ(u8(OmxSimpleValuePtr(added->getValue().object())->getContent()), "12");
    // A read-only page asks nothing.
    ASSERT_TRUE(open(gateway.object(), true));
    selectTab(1);
    page->m_comparamList.SetFocus();
    manager.notifyNewCommand();
    // The count stays at the two questions asked earlier, so a read-only page does not even open
    // the chooser.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(gateway->getLinkComparamRefsCount(), 4u);
}

TEST_F(LinkPage, NewComplexReferenceTakesTheDefaultsFlattened) {
    ASSERT_TRUE(open(gateway.object()));
    // The hook captures this variable by reference, so changing it later makes the second New
    // choose CY without another hook.
    OmxComplexComparamPtr chosen = cx;
    panelSelectors().selectComplexComparam = [&](OmxComplexComparamPtr& target, ODBObject*, DbManager*) {
        target = chosen;
        return true;
    };
    selectTab(2);
    page->m_complexList.SetFocus();
    const uint32_t steps = undoCount();
    manager.notifyNewCommand();
    ASSERT_EQ(gateway->getLinkComparamRefsCount(), 4u);
    OmxLinkComparamRefPtr added = gateway->getLinkComparamRefs(3);
    EXPECT_EQ(added->getTargetTarget().get(), cx.object());
    // Two default COMPLEX-VALUEs of two entries: one COMPLEX-VALUE of four, in order.
    OmxComplexValuePtr value(added->getValue().object());
    ASSERT_TRUE(value);
    std::string entries;
    // Reads the entries in stored order, with a blank after each. The values a1 b1 and a2 b2 must
    // come out as one sequence, not as two nested values.
    for (uint32_t i = 0; i < value->getValuesCount(); ++i)
        entries += u8(OmxSimpleValuePtr(value->getValues(i).object())->getContent()) + " ";
    EXPECT_EQ(entries, "a1 b1 a2 b2 ");
    EXPECT_EQ(rows(page->m_complexList), (std::vector<ODBObject*>{complexRef.object(), added.object()}));
    EXPECT_EQ(page->m_complexList.getCurrentRow(), 1);
    // The new row becomes current and the value panel changes from the fixture's reference to the
    // new one.
    EXPECT_EQ(panelOwner(), added.object());
    // The reference, its target and the four copied entries are one step, so a single undo takes
    // them back together.
    EXPECT_EQ(undoCount(), steps + 1);
    // Without defaults the reference gets no value: the panel shows the structure to be made.
    chosen = cy;
    page->m_complexList.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(gateway->getLinkComparamRefsCount(), 5u);
    OmxLinkComparamRefPtr bare = gateway->getLinkComparamRefs(4);
    EXPECT_FALSE(bare->getValue());
    EXPECT_EQ(panelOwner(), bare.object());
    EXPECT_TRUE(page->valuePanel()->showsDefaultStructure());
}

TEST_F(LinkPage, TheValuePanelShowsTheCurrentComplexRowAndGoesWithIt) {
    // A second complex reference, so that the panel has two rows to choose between.
    OmxLinkComparamRefPtr second = refTo(gateway, cy.object());
    db()->commit(true);
    ASSERT_TRUE(open(gateway.object()));
    EXPECT_EQ(panelOwner(), complexRef.object());
    // Selection can come from outside through the manager. The page must look up the object among
    // its rows and move the panel with it.
    manager.notifyListSelection(second.object());
    EXPECT_EQ(panelOwner(), second.object());
    // A simple row selected: the first complex row becomes current and shows its value.
    manager.notifyListSelection(simpleRef.object());
    EXPECT_EQ(page->m_complexList.getCurrentRow(), 0);
    EXPECT_EQ(panelOwner(), complexRef.object());
    // Another link's reference is not this page's.
    OmxLinkComparamRefPtr foreign = refTo(member, cx.object());
    manager.notifyListSelection(foreign.object());
    EXPECT_EQ(panelOwner(), complexRef.object());
    // Delete with the focus in the complex grid: the reference and its panel go.
    selectTab(2);
    page->m_complexList.setCurrentRow(0);
    page->m_complexList.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_FALSE(complexRef->isAttached());
    // The remaining row does not take over the panel on its own: the frame stays empty until a row
    // is selected again, which the next step does.
    EXPECT_EQ(page->valuePanel(), nullptr);
    EXPECT_EQ(rows(page->m_complexList), (std::vector<ODBObject*>{second.object()}));
    // A deletion elsewhere (the focus in a field) empties the frame too.
    manager.notifyListSelection(second.object());
    ASSERT_EQ(panelOwner(), second.object());
    page->m_semantic.SetFocus();
    // Removes the reference in the model, past the page's Delete command, so grid and panel have
    // to follow the change by being notified of it.
    ASSERT_TRUE(gateway->removeLinkComparamRefs(second.object()));
    EXPECT_EQ(page->valuePanel(), nullptr);
    EXPECT_EQ(page->m_complexList.GetItemCount(), 0);
}

// The gateway and proxy grids list targets that live elsewhere. New and Delete may change the
// link's references, while the elements pointed to must stay attached.
TEST_F(LinkPage, GatewayAndEcuProxyReferencesComeAndGoTheTargetsStay) {
    struct Case {
        const char* name;
        int tab;
    };
    for (const Case& c : {Case{"gateway", 0}, Case{"ecu proxy", 3}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(gateway.object()));
        const bool gw = c.tab == 0;
        CEditListControl& list = gw ? static_cast<CEditListControl&>(page->m_gatewayList)
                                    : static_cast<CEditListControl&>(page->m_ecuProxyList);
        // Both choosers count into the same variable, so the expected 1 also shows that the other
        // grid did not answer the New command.
        int asked = 0;
        panelSelectors().selectLogicalLink = [&](ODBObject* context, OmxLogicalLinkPtr& target, DbManager*) {
            ++asked;
            EXPECT_EQ(context, gateway.object());
            target = third;
            return true;
        };
        panelSelectors().selectInfoComponent = [&](ODBObject* context, OmxInfoComponentPtr& target, DbManager*) {
            ++asked;
            EXPECT_EQ(context, gateway.object());
            target = proxy2;
            return true;
        };
        selectTab(c.tab);
        list.SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(asked, 1);
        ODBObject* added = gw ? third.object() : proxy2.object();
        ODBObject* first = gw ? other.object() : proxy.object();
        auto count = [&] { return gw ? gateway->getGatewayLogicalLinkRefsCount() : gateway->getEcuProxyRefsCount(); };
        ASSERT_EQ(count(), 2u);
        std::vector<ODBObject*> listed = rows(list);
        // Both sides are sorted by address, because this test checks which rows are there and not
        // their order.
        std::sort(listed.begin(), listed.end());
        std::vector<ODBObject*> expected{first, added};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
        // Both rows selected and deleted: the references go, the elements stay.
        list.selectAllRows();
        list.SetFocus();
        manager.notifyDeleteCommand();

        EXPECT_EQ(count(), 0u);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_TRUE(added->isAttached());
        EXPECT_TRUE(first->isAttached());
        // Two rows were deleted with one command, and one undo restores both. The second undo
        // takes back the New, which leaves the link as the next case expects it.
        db()->undo();
        ASSERT_EQ(count(), 2u);
        db()->undo();
        db()->commit(true);
    }
}

TEST_F(LinkPage, GatewaySemanticCellWritesTheReferencedLink) {
    ASSERT_TRUE(open(gateway.object()));
    CColumnItemData* column = page->m_gatewayList.getColumnData(4);
    ASSERT_TRUE(column);
    EXPECT_EQ(u8(column->caption), "Semantic");
    auto* editor = dynamic_cast<CSemanticStringEdit<OmxLogicalLink>*>(column->editor);
    ASSERT_TRUE(editor);
    // The row stands for a gateway reference, but its cell object is the link referred to. What is
    // typed therefore changes GW2, and GW keeps its own Semantic.
    ODBObjectPtr cell = page->m_gatewayList.getCellObject(other.object(), 4);
    EXPECT_EQ(cell.get(), other.object());
    editor->bind(cell.get(), nullptr);
    editor->SetWindowText(u"BRIDGE");
    EXPECT_EQ(u8(other->getSemantic()), "BRIDGE");
    EXPECT_EQ(u8(gateway->getSemantic()), "ROUTER");
}

TEST_F(LinkPage, TheLinksOfTheVehicleInfoSpecFile) {
    const std::filesystem::path dir = kelmot::test::testdataDir();
    const std::filesystem::path visFile = dir / "odxtools/from-tests/vehicle_info_spec.odx-v";
    // Imported together with the vehicle info spec, so that the comparam reference of its links
    // finds a target.
    const std::filesystem::path subsetFile = dir / "odxtools/data/ISO_11898_2_DWCAN.odx-cs";
    if (dir.empty() || !std::filesystem::exists(visFile) || !std::filesystem::exists(subsetFile))
        GTEST_SKIP() << "vehicle_info_spec.odx-v or ISO_11898_2_DWCAN.odx-cs is not in the test data";
    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8(subsetFile.string()), orvadb::fromUtf8(visFile.string())},
                                    nullptr, settings, nullptr));
    db()->commit(true);
    std::vector<OmxLogicalLinkPtr> links;
    OmxKelmotDbPtr r = root();
    for (uint32_t s = 0; s < r->getVehicleInfoSpecsCount(); ++s) {
        OmxVehicleInfoSpecPtr vis = r->getVehicleInfoSpecs(s);
        // The fixture's own VIS is in the same database and has to be passed over.
        if (u8(vis->getShortName()) != "vehicle_info_test") continue;
        for (uint32_t i = 0; i < vis->getVehicleInformationsCount(); ++i)
            for (uint32_t l = 0; l < vis->getVehicleInformations(i)->getLogicalLinksCount(); ++l)
                links.push_back(vis->getVehicleInformations(i)->getLogicalLinks(l));
    }
    ASSERT_EQ(links.size(), 2u);
    for (const OmxLogicalLinkPtr& l : links) {
        const std::string name = u8(l->getShortName());
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(l.object()));
        EXPECT_EQ(semanticEnabled(), name == "gateway");
        // The gateway is its own gateway; the member names itself too, but a member link is no
        // gateway link, so its reference resolves to nothing: its row shows what it names.
        const bool gw = name == "gateway";
        ASSERT_EQ(l->getGatewayLogicalLinkRefsCount(), 1u);
        EXPECT_EQ(static_cast<bool>(l->getGatewayLogicalLinkRefsTarget(0)), gw);
        // An unresolved gateway reference still takes a row, with a null object behind it, so that
        // it can be seen on the page.
        EXPECT_EQ(rows(page->m_gatewayList), gw ? std::vector<ODBObject*>{l.object()} : std::vector<ODBObject*>{nullptr});
        if (!gw) EXPECT_EQ(u8(page->m_gatewayList.GetItemText(0, 0)), "->   vis.ll.member (unresolved)");
        // Both have the horse proxy and one resolved simple comparam with its value.
        ASSERT_EQ(page->m_ecuProxyList.GetItemCount(), 1);
        EXPECT_EQ(u8(page->m_ecuProxyList.getRowObject(0)->getShortName()), "horse_proxy");
        ASSERT_EQ(page->m_comparamList.GetItemCount(), 1);
        // The row object is the reference, while the text in column 0 comes from its target, which
        // shows that the reference was resolved.
        EXPECT_EQ(page->m_comparamList.getRowObject(0).get(), l->getLinkComparamRefs(0).object());
        EXPECT_EQ(u8(page->m_comparamList.GetItemText(0, 0)), "CP_CanBaudrateRecord");
        EXPECT_EQ(u8(page->m_comparamList.GetItemText(0, 4)), "0");
        EXPECT_EQ(page->m_complexList.GetItemCount(), 0);
        CString stack;
        page->m_protStackRef.GetWindowText(stack);
        EXPECT_EQ(u8(stack), "SN   unicorn_prot_stack");
        // Opening the page on imported data must not write, even with a reference that leads
        // nowhere.
        EXPECT_FALSE(db()->hasPendingChanges());
    }
}

// Opened on a comparam instead of a link. The page must come up empty, and New and Delete must do
// nothing even with the focus in a grid.
TEST_F(LinkPage, AnElementOfAnotherClassShowsNothingAndNewIsInert) {
    int asked = 0;
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        ++asked;
        target = q;
        return true;
    };
    ASSERT_TRUE(open(p.object()));
    EXPECT_EQ(page->link(), nullptr);
    for (CEditListControl* list : {static_cast<CEditListControl*>(&page->m_comparamList),
                                   static_cast<CEditListControl*>(&page->m_complexList),
                                   static_cast<CEditListControl*>(&page->m_gatewayList),
                                   static_cast<CEditListControl*>(&page->m_ecuProxyList)})
        EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(page->valuePanel(), nullptr);
    EXPECT_FALSE(semanticEnabled());
    selectTab(1);
    page->m_comparamList.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(db()->hasPendingChanges());
}
// The layer-reference panel's three groups share its width by its layout rules alike, the third
// reaching the right edge: a long protocol name is no longer cut in a box of fixed width, and on a
// wide page every name and caption shows whole.
TEST_F(LinkPage, TheThreeLayerReferencesShareThePanelsWidth) {
    OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
    // Long names on purpose: in a narrow box they would be cut, and that is what the text widths
    // below would reveal.
    member->setProtocolRefTarget(identified(container->appendProtocols(), u"PR_UDS_ISO_15765_3_on_ISO_15765_2").object());
    member->setBaseVariantRefTarget(identified(container->appendBaseVariants(), u"somersault_base_variant").object());
    db()->commit(true);
    page = open(member.object());
    ASSERT_TRUE(page);
    CSubDialog* panel = page->m_structureFrame.getSubDialog();
    ASSERT_TRUE(panel);
    // The narrow width checks only the layout rules; the wide one also requires the texts to fit.
    for (int width : {760, 1400}) {
        SCOPED_TRACE(width);
        // The host is resized along with the page, so that the page is not larger than the window
        // it lies in.
        if (CWnd* host = page->GetParent()) host->MoveWindow(0, 0, width, 500);
        page->MoveWindow(0, 0, width, 500);
        kelmot::test::pump();
        kelmot::test::captureWindow(page, ("logical_link_page_" + std::to_string(width) + ".png").c_str());
        CRect inside;
        panel->GetClientRect(&inside);
        // Gives a control's rectangle in the panel's own coordinates, which makes it comparable
        // with the panel's client area.
        auto rectOf = [&](UINT id) {
            CRect r;
            panel->GetDlgItem(id)->GetWindowRect(&r);
            panel->ScreenToClient(&r);
            return r;
        };
        // The two arrays run in parallel: an index names a group and the field inside it.
        const UINT groupIds[] = {IDC_LINK_PROTOCOL_GROUP, IDC_LINK_FUNCTIONALGROUP_GROUP, IDC_LINK_BASEVARIANT_GROUP};
        const UINT editIds[] = {IDC_LINK_PROTOCOL_REF, IDC_LINK_FUNCTIONALGROUP_REF, IDC_LINK_BASEVARIANT_REF};
        for (int g = 0; g < 3; ++g) {
            SCOPED_TRACE(g);
            const CRect group = rectOf(groupIds[g]), edit = rectOf(editIds[g]);
            EXPECT_GE(group.left, inside.left);
            EXPECT_LE(group.right, inside.right);
            EXPECT_TRUE(edit.left > group.left && edit.right < group.right);
            // Each group has to start to the right of the one before it, so neighbours do not
            // overlap at either width.
            if (g) EXPECT_GT(group.left, rectOf(groupIds[g - 1]).right);
            // The first two groups are compared with the third, which takes up what is left; up to
            // 12 pixels of difference are accepted.
            if (g < 2) EXPECT_LE(std::abs(group.Width() - rectOf(groupIds[2]).Width()), 12);
            // Where the page is wide enough, the reference's whole text and the caption show.
            if (width < 1400) continue;
            for (auto [id, area] : {std::pair{editIds[g], edit.Width()}, std::pair{groupIds[g], group.Width()}}) {
                CString text;
                panel->GetDlgItem(id)->GetWindowText(text);
                QWidget* w = panel->GetDlgItem(id)->GetQWidget();
                // Measures the text in the control's own font. The area must be strictly larger
                // than the text, so a text that just fills the width already fails.
                EXPECT_GT(area, w->fontMetrics().horizontalAdvance(QString::fromUtf16(text.GetString(), text.GetLength())))
                    << u8(text);
            }
        }
        // The last group may leave at most 8 pixels free at the right edge, so the width gained on
        // a wide page is really used.
        EXPECT_GE(rectOf(IDC_LINK_BASEVARIANT_GROUP).right, inside.right - 8);
    }
}
