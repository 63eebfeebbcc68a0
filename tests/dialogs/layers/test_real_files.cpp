// The layer dialog and the complex comparam structure on real files: somersault.pdx and the
// comparam subset ISO_15765_2.odx-cs.

#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/LocationDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "layer_fixture.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/layers.h"

using namespace layertest;
using kelmot::test::PromptScript;

namespace {

// Runs the layer dialog and the comparam tree over imported files and checks that they show the
// data in full and leave it as it was. The first test confirms the dialog with OK for each ECU
// variant and compares a text form of its parent references before and after. The second hosts a
// panel for each complex comparam and compares the number of tree nodes with a recursive count in
// the database. Both skip if their file is absent and fail if the import holds nothing to check.
constexpr UINT IDD_REAL_HOST = 9530, IDC_REAL_HOST_FRAME = 9531;

AFX_RESOURCES(real_files_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_REAL_HOST_FRAME, 4, 4, 500, 300)};
    AfxRegisterDialogTemplate({IDD_REAL_HOST, u"Comparams", 0, 0, 510, 310, DS_SETFONT | WS_POPUP | WS_CAPTION, 0,
                               nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}

class CHost : public CColDialog, public DbView {
public:
    // A destructor body runs before the members are destroyed, so frame still exists while the
    // view is taken down.
    ~CHost() override { destroyView(); }
    CSubDlgFrame frame;
};

// Writes each reference as target, kind and number of excluded DIAG-COMMs. A target BV of kind 1
// with two exclusions gives "BV:1:2 ". An unresolved target gives a question mark, and a layer
// that is no ECU variant gives an empty string.
std::string parentRefs(ODBObject* layer) {
    std::string out;
    auto* variant = omxCast<OmxEcuVariant>(layer);
    for (uint32_t i = 0; variant && i < variant->getParentRefsCount(); ++i) {
        OmxParentRefPtr ref = variant->getParentRefs(i);
        ODBObjectPtr target = ref->getTargetTarget();
        out += (target ? u8(target->getShortName()) : "?") + ":" +
               std::to_string(orvadb::getKindValue(ref.object(), "ParentRef")) + ":" +
               std::to_string(ref->getNotInheritedDiagCommsCount()) + " ";
    }
    return out;
}

// Counts what lies below the element, not the element itself. Two simple children and one complex
// child with two simple ones give 1 + 1 + (1 + 2) = 5. The recursion ends where the cast finds no
// complex comparam.
int countBelow(ODBObject* complex) {
    int n = 0;
    auto* c = omxCast<OmxComplexComparam>(complex);
    for (uint32_t i = 0; c && i < c->getComparamsCount(); ++i) n += 1 + countBelow(c->getComparams(i).object());
    return n;
}

}  // namespace

using RealFiles = LayerFixture;

TEST_F(RealFiles, SomersaultEcuVariantsKeepTheirParentsThroughOk) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not in the test data";
    int variants = 0;
    OmxKelmotDbPtr r = root();
    for (uint32_t c = 0; c < r->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr container = r->getDiagLayerContainers(c);
        for (uint32_t v = 0; v < container->getEcuVariantsCount(); ++v) {
            ODBObjectPtr variant(container->getEcuVariants(v).object());
            SCOPED_TRACE(u8(variant->getShortName()));
            ++variants;
            const std::string before = parentRefs(variant.get());
            PromptScript script;
            std::vector<std::string> checked, listed;
            // Registered before editLayer() is called, since the handler has to be in place when
            // the dialog comes up. What it finds is kept in locals because the dialog is gone when
            // the checks run.
            script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& dialog) {
                // The cast to a reference throws if another kind of dialog appears, so a wrong
                // dialog cannot pass unnoticed.
                auto& d = dynamic_cast<CLocationDialog&>(dialog);
                for (int i = 0; i < d.m_baseVariants.GetItemCount(); ++i)
                    if (d.m_baseVariants.GetCheck(i)) checked.push_back(u8(d.m_baseVariants.GetItemText(i, 0)));
                for (UINT id : {IDC_LOCATION_SPECS, IDC_LOCATION_PROTOCOLS, IDC_LOCATION_FUNCTIONAL_GROUPS,
                                IDC_LOCATION_BASE_VARIANTS, IDC_LOCATION_SHARED_PARENTS, IDC_LOCATION_IMPORTS})
                    for (int i = 0; i < d.list(id)->GetItemCount(); ++i) {
                        ODBObject* candidate = reinterpret_cast<ODBObject*>(d.list(id)->GetItemData(i));
                        EXPECT_FALSE(candidate->isA(49)) << "an ECU variant is listed";
                        EXPECT_NE(candidate->cast(1), variant.get());
                    }
                // Ends the dialog through its own OK. The IDCANCEL returned next does not decide
                // the outcome, as editLayer() is expected to report IDOK.
                d.OnOK();
                return IDCANCEL;
            });
            EXPECT_EQ(locationDialogs().editLayer(variant.get(), &manager, false, nullptr), IDOK);
            // Each variant of the package must come up with exactly one base variant ticked.
            EXPECT_EQ(checked.size(), 1u);
            EXPECT_EQ(parentRefs(variant.get()), before);
        }
    }
    EXPECT_GT(variants, 0);
}

TEST_F(RealFiles, Iso15765ComplexComparamsShowTheirWholeStructure) {
    if (!importTestFile("odxtools/data/ISO_15765_2.odx-cs")) GTEST_SKIP() << "ISO_15765_2.odx-cs is not in the test data";
    CHost host;
    ASSERT_TRUE(host.Create(IDD_REAL_HOST, nullptr));
    host.setDbManager(&manager);
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_REAL_HOST_FRAME, &host));
    int complexes = 0;
    OmxKelmotDbPtr r = root();
    for (uint32_t s = 0; s < r->getComparamSubsetsCount(); ++s) {
        OmxComparamSubsetPtr subset = r->getComparamSubsets(s);
        for (uint32_t i = 0; i < subset->getComplexComparamsCount(); ++i) {
            OmxComplexComparamPtr complex = subset->getComplexComparams(i);
            SCOPED_TRACE(u8(complex->getShortName()));
            ++complexes;
            // The same frame serves one comparam after the other, so panel is used only within its
            // own round.
            CBaseComparamDialog* panel = hostComparamTree(host.frame, complex, false);
            // The complex comparam itself is not counted on either side; the tree maps what lies
            // below it.
            EXPECT_EQ(panel->m_tree.mappedCount(), static_cast<size_t>(countBelow(complex.object())));
            EXPECT_GT(panel->m_tree.mappedCount(), 0u);
            // Building the tree only reads; a write on display would show up as a pending change.
            EXPECT_FALSE(db()->hasPendingChanges());
        }
    }
    EXPECT_GT(complexes, 0);
    host.DestroyWindow();
}
