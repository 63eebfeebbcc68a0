// The logical link's layer references.
#include "panel_fixture.h"
#include "panels/DiagLayerStructRefsDialog.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace panelstest;

namespace {
// A panel without a control of this id also gives "".
std::string text(CWnd* panel, UINT id) {
    CString t;
    if (CWnd* w = panel->GetDlgItem(id)) w->GetWindowText(t);
    return u8(t);
}
}  // namespace

TEST_F(PanelHost, LogicalLinkReferencesShowTheirTargetsAndOtherClassesStayUnbound) {
    auto protocol = container->appendProtocols();
    protocol->setShortName(u"PR");
    protocol->setOdxId(u"ID.PR");
    variant->setOdxId(u"ID.BV");
    auto link = manager.getDatabaseRoot()->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    link->setShortName(u"LL");
    ASSERT_TRUE(link->setProtocolRefTarget(protocol.object()));
    ASSERT_TRUE(link->setBaseVariantRefTarget(variant.object()));
    db()->commit(true);
    struct Case {
        const char* name;
        ODBObject* object;
        bool readOnly;
        const char* protocol;
        const char* baseVariant;
    } cases[] = {
        {"writable", link.object(), false, "->   PR", "->   BV"},
        {"read-only", link.object(), true, "->   PR", "->   BV"},
        {"another class", variant.object(), false, "", ""},
    };
    // Each pass builds its own panel. The read-only pass uses the same link as the writable one,
    // so only the flag differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = show(new CDiagLayerStructRefsDialog(c.object, c.readOnly), IDD_LAYER_STRUCT_REFS, c.readOnly);
        // rfind with start 0 can match only at the front, so 0 means the field begins with the
        // expected text. What follows the short name, after "->   PR" for example, is left open.
        EXPECT_EQ(text(panel, IDC_LINK_PROTOCOL_REF).rfind(c.protocol, 0), 0u) << text(panel, IDC_LINK_PROTOCOL_REF);
        EXPECT_EQ(text(panel, IDC_LINK_BASEVARIANT_REF).rfind(c.baseVariant, 0), 0u) << text(panel, IDC_LINK_BASEVARIANT_REF);
        EXPECT_EQ(text(panel, IDC_LINK_FUNCTIONALGROUP_REF), "");
        EXPECT_EQ(panel->link(), c.object == link.object() ? link.object() : nullptr);
        // Read-only: the three fields refuse input, and a key typed into one opens no selection.
        for (CRefEdit* field : {static_cast<CRefEdit*>(&panel->m_protocolRef), static_cast<CRefEdit*>(&panel->m_functionalGroupRef),
                                static_cast<CRefEdit*>(&panel->m_baseVariantRef)})
            EXPECT_EQ(field->hasReadOnlyStyle(), c.readOnly);
        // The last commit(true) was before the loop, so a pending change seen here could only come
        // from the panels or the typed key.
        if (c.readOnly) {
            kelmot::test::PromptScript none;
            kelmot::test::typeText(&panel->m_protocolRef, "x");
            EXPECT_EQ(link->getProtocolRefTarget().get(), protocol.object());
            EXPECT_FALSE(db()->hasPendingChanges());
        }
        // The window goes first, then the object, and the pointer is cleared so that the frame
        // holds no deleted panel when the next pass calls show().
        host.frame.subDialog->DestroyWindow();
        delete host.frame.subDialog;
        host.frame.subDialog = nullptr;
    }
}
