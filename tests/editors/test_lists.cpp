// List-valued fields: roles with the role dialog, joined lists, no typing.
#include "editor_fixture.h"
#include "editors/EditorServices.h"
#include "editors/list/ListEdit.h"

using namespace edtest;

TEST_F(Bench, RolesOpenTheRoleDialogAndRefreshAfterOkOnly) {
    auto company = variant->appendCompanyDatas();
    auto member = company->appendTeamMembers();
    member->appendRoles()->setContent(u"A");
    member->appendRoles()->setContent(u"B");
    CRolesStringEdit<OmxTeamMember> field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bind(member.object(), nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "\"A\"  \"B\"  ");
    int opened = 0;
    bool ok = false;
    bool passedReadOnly = true;
    // The lambda captures by reference, so setting ok later in the test changes the dialog's
    // answer without installing the hook again.
    editorServices().editRolesList = [&](ODBObject* e, DbManager* m, bool readOnly) {
        ++opened;
        passedReadOnly = readOnly;
        EXPECT_EQ(e, member.object());
        EXPECT_EQ(m, &manager);
        member->appendRoles()->setContent(u"C");
        return ok;
    };
    kelmot::test::showActive(&host);
    // Cancel: no refresh, whatever the dialog wrote.
    kelmot::test::click(&field, 3, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(passedReadOnly);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "\"A\"  \"B\"  ");
    ok = true;
    field.SetFocus();
    // A typed character opens the dialog instead of entering the text.
    kelmot::test::typeText(&field, "x");
    EXPECT_EQ(opened, 2);
    // Two roles named C appear at once: the first was written during the cancelled call and stayed
    // out of sight until this confirmed one refreshed the text.
    EXPECT_EQ(u8(text(IDC_EDIT1)), "\"A\"  \"B\"  \"C\"  \"C\"  ");
    kelmot::test::pressKey(&field, Qt::Key_Delete);
    kelmot::test::click(&field, 3, 3, true);
    EXPECT_EQ(opened, 2);
    // A read-only field opens the dialog read-only.
    field.readOnly = true;
    kelmot::test::click(&field, 3, 3);
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(passedReadOnly);
    // The hook refers to local variables of this test, so it must not stay installed after they
    // are gone.
    editorServices().editRolesList = nullptr;
    CString other;
    // A company is not a team member, so the cell text comes out empty.
    field.formatValue(company.object(), other);
    EXPECT_EQ(u8(other), "");
}

TEST_F(Bench, JoinedListsOfProtocolsBussesAndPatterns) {
    auto protocol = container->appendProtocols();
    protocol->setShortName(u"UDS");
    protocol->setOdxId(u"ID.UDS");
    auto parent = variant->appendParentRefs();
    parent->setTargetTarget(protocol.object());
    CString t;
    CEcuProtocolsEdit<OmxDiagLayer> protocols;
    protocols.formatValue(variant.object(), t);
    EXPECT_EQ(u8(t), "UDS");
    // For a protocol layer the list holds the layer's own short name, with no parent reference
    // needed.
    protocols.formatValue(protocol.object(), t);
    EXPECT_EQ(u8(t), "UDS");

    auto ev = container->appendEcuVariants();
    CEcuVariantPatternEdit patterns;
    patterns.formatValue(ev.object(), t);
    EXPECT_EQ(u8(t), "");
    auto p1 = ev->appendEcuVariantPatterns();
    p1->appendMatchingParameters()->setExpectedValue(u"1");
    p1->appendMatchingParameters()->setExpectedValue(u"2");
    // The values of both patterns run into one list: 1 and 2 from the first pattern, 3 from the
    // second, with the same separator between patterns as within one.
    ev->appendEcuVariantPatterns()->appendMatchingParameters()->setExpectedValue(u"3");
    patterns.formatValue(ev.object(), t);
    EXPECT_EQ(u8(t), "1; 2; 3");
    // The string still holds the previous list here, so an empty result proves that formatValue
    // also clears it.
    patterns.formatValue(variant.object(), t);   // a base variant has no pattern field
    EXPECT_EQ(u8(t), "");

    auto info = manager.getDatabaseRoot()->appendVehicleInfoSpecs()->appendVehicleInformations();
    auto bus = info->appendPhysicalVehicleLinks();
    bus->setShortName(u"CAN");
    bus->setOdxId(u"ID.CAN");
    auto l1 = info->appendLogicalLinks();
    l1->setBaseVariantRefTarget(variant.object());
    l1->setPhysicalVehicleLinkRefTarget(bus.object());
    auto l2 = info->appendLogicalLinks();
    l2->setProtocolRefTarget(protocol.object());   // no bus: neither name nor separator
    auto l3 = info->appendLogicalLinks();
    l3->setProtocolRefTarget(protocol.object());
    l3->setPhysicalVehicleLinkRefTarget(bus.object());
    variant->setOdxId(u"ID.BV");
    l1->setBaseVariantRefTarget(variant.object());
    CBussesEdit<OmxDiagLayer> busses;
    ASSERT_TRUE(busses.SubclassDlgItem(IDC_EDIT2, &host));
    busses.bindTyped(reinterpret_cast<OmxDiagLayer*>(variant.object()), nullptr, true);
    // Only links naming the base variant count: the link that merely shares the protocol adds nothing.
    EXPECT_EQ(u8(text(IDC_EDIT2)), "CAN");
    EXPECT_FALSE(busses.IsWindowEnabled());
    // An ECU variant shows the links of the first base variant it inherits from, not of its protocol.
    ev->setOdxId(u"ID.EV");
    // The protocol is put in as the first parent on purpose: a search that stopped at the first
    // parent reference would miss the base variant behind it.
    ev->appendParentRefs()->setTargetTarget(protocol.object());
    ev->appendParentRefs()->setTargetTarget(variant.object());
    busses.bindTyped(reinterpret_cast<OmxDiagLayer*>(ev.object()), nullptr, true);
    EXPECT_EQ(u8(text(IDC_EDIT2)), "CAN");
    // Two links name this protocol, one of them with a bus, yet the list stays empty because links
    // are not collected by protocol.
    busses.bindTyped(reinterpret_cast<OmxDiagLayer*>(protocol.object()), nullptr, true);
    EXPECT_EQ(u8(text(IDC_EDIT2)), "");
}
