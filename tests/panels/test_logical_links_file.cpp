// The layer references of the logical links of a real vehicle-information file.
#include "panel_fixture.h"
#include "panels/DiagLayerStructRefsDialog.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace panelstest;

namespace {
// Gives "" for an empty control and for one the panel lacks.
std::string fieldText(CWnd* panel, UINT id) {
    CString t;
    if (CWnd* w = panel->GetDlgItem(id)) w->GetWindowText(t);
    return u8(t);
}
}  // namespace

TEST_F(PanelHost, LogicalLinksOfAVehicleInfoSpecShowTheirLayerReferences) {
    const std::filesystem::path dir = kelmot::test::testdataDir();
    const std::filesystem::path vis = dir / "odxtools/from-tests/vehicle_info_spec.odx-v";
    const std::filesystem::path pdx = dir / "odxtools/somersault.pdx";
    // An empty dir is tested on its own, because dir / "..." would then be a relative path and
    // could match something under the working directory.
    if (dir.empty() || !std::filesystem::exists(vis) || !std::filesystem::exists(pdx))
        GTEST_SKIP() << "vehicle_info_spec.odx-v or somersault.pdx is not in the test data";
    // the layers the links name come from somersault
    ASSERT_NE(importPDXToDatabase(db(), orvadb::fromUtf8(pdx.string()).c_str(), nullptr), kPdxImportFailed);
    ImportSettings settings;
    // This goes into the database that already holds the somersault layers, so the links can
    // resolve against them. The next test leaves that first import out and gets unresolved texts.
    ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8(vis.string())}, nullptr, settings, nullptr));
    db()->commit(true);
    std::vector<OmxLogicalLinkPtr> links;
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    // Links sit three levels down: spec, vehicle information, link. They are gathered first, so
    // the checks below need only one flat loop.
    for (uint32_t s = 0; s < root->getVehicleInfoSpecsCount(); ++s)
        for (uint32_t v = 0; v < root->getVehicleInfoSpecs(s)->getVehicleInformationsCount(); ++v) {
            auto info = root->getVehicleInfoSpecs(s)->getVehicleInformations(v);
            for (uint32_t l = 0; l < info->getLogicalLinksCount(); ++l) links.push_back(info->getLogicalLinks(l));
        }
    // With no links the loop below would check nothing and still pass. Two links in two modes make
    // four panels.
    ASSERT_EQ(links.size(), 2u);
    for (const OmxLogicalLinkPtr& link : links) {
        for (bool readOnly : {false, true}) {
            SCOPED_TRACE(u8(link->getShortName()) + (readOnly ? " read-only" : ""));
            auto* panel = show(new CDiagLayerStructRefsDialog(link.object(), readOnly), IDD_LAYER_STRUCT_REFS, readOnly);
            // The expected names are read from the targets and not written out here. The
            // comparison covers the whole text, so a resolved reference shows the arrow and the
            // short name with nothing after it.
            ODBObjectPtr protocol = link->getProtocolRefTarget(), baseVariant = link->getBaseVariantRefTarget();
            // Both targets are dereferenced for their short names below, so a missing one has to
            // end the test here.
            ASSERT_TRUE(protocol);
            ASSERT_TRUE(baseVariant);
            EXPECT_EQ(fieldText(panel, IDC_LINK_PROTOCOL_REF), "->   " + u8(protocol->getShortName()));
            EXPECT_EQ(fieldText(panel, IDC_LINK_BASEVARIANT_REF), "->   " + u8(baseVariant->getShortName()));
            EXPECT_EQ(fieldText(panel, IDC_LINK_FUNCTIONALGROUP_REF), "");   // the file gives none
            // a read-only page's fields offer no selection and no Clear
            for (CRefEdit* field : {static_cast<CRefEdit*>(&panel->m_protocolRef), static_cast<CRefEdit*>(&panel->m_functionalGroupRef),
                                    static_cast<CRefEdit*>(&panel->m_baseVariantRef)})
                EXPECT_EQ(field->mayWrite(), !readOnly);
            // Each pass must leave the frame empty for the next show(): destroy the window, delete
            // the panel, clear the pointer.
            host.frame.subDialog->DestroyWindow();
            delete host.frame.subDialog;
            host.frame.subDialog = nullptr;
        }
    }
    // another class of the same file binds nothing
    auto* panel = show(new CDiagLayerStructRefsDialog(root->getVehicleInfoSpecs(0).object(), false), IDD_LAYER_STRUCT_REFS);
    EXPECT_EQ(panel->link(), nullptr);
    EXPECT_EQ(fieldText(panel, IDC_LINK_PROTOCOL_REF), "");
}

// Read without the file of the layers they name, the links show what they name, unresolved, so
// that the author sees what the check reports and can clear it.
TEST_F(PanelHost, LogicalLinksWhoseLayersAreMissingShowTheirReferenceTexts) {
    const std::filesystem::path dir = kelmot::test::testdataDir();
    const std::filesystem::path vis = dir / "odxtools/from-tests/vehicle_info_spec.odx-v";
    // Only the vehicle file is required, as the missing layers are the point of this test.
    if (dir.empty() || !std::filesystem::exists(vis)) GTEST_SKIP() << "vehicle_info_spec.odx-v is not in the test data";
    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8(vis.string())}, nullptr, settings, nullptr));
    db()->commit(true);
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    auto info = root->getVehicleInfoSpecs(0)->getVehicleInformations(0);
    // Stops the test before getLogicalLinks(0) is called on an empty list.
    ASSERT_TRUE(info && info->getLogicalLinksCount() > 0);
    auto* panel = show(new CDiagLayerStructRefsDialog(info->getLogicalLinks(0).object(), false), IDD_LAYER_STRUCT_REFS);
    // An unresolved reference has no target to take a short name from, so the field shows the
    // stored reference, two parts joined by "::", and marks it "(unresolved)".
    EXPECT_EQ(fieldText(panel, IDC_LINK_PROTOCOL_REF), "->   somersault::somersault.protocol (unresolved)");
    EXPECT_EQ(fieldText(panel, IDC_LINK_BASEVARIANT_REF), "->   somersault::somersault.base_variant (unresolved)");
    EXPECT_EQ(fieldText(panel, IDC_LINK_FUNCTIONALGROUP_REF), "");
    // Clear empties it.
    panel->m_baseVariantRef.clear();
    // The field is refreshed before its text is read, so the check does not depend on clear()
    // redrawing it.
    panel->m_baseVariantRef.refresh();
    EXPECT_EQ(fieldText(panel, IDC_LINK_BASEVARIANT_REF), "");
    // The stored reference must be gone as well, not just the text in the control.
    EXPECT_EQ(info->getLogicalLinks(0)->getBaseVariantRef()->getKind(), 0u);
}
