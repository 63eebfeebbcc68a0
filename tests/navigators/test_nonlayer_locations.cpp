// Locations without diagnostic layers: a PDX catalog's A-blocks, a comparam subset with a
// complex comparam, and the imported shared data of a MULTIPLE-ECU-JOB-SPEC, from small ODX files.
#include "nav_fixture.h"
#include "platform/orvadb/odx/odx_import.h"

#include <fstream>

using namespace navtest;

namespace {

// A subset with a simple comparam P1 and a complex one X that contains A. P1 and A both use the
// subset's one data object property.
constexpr const char* kSubset = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><COMPARAM-SUBSET ID="CPS" CATEGORY="CPS"><SHORT-NAME>CPS</SHORT-NAME>
<COMPARAMS><COMPARAM ID="CPS.P1" CPTYPE="STANDARD" PARAM-CLASS="TIMING"><SHORT-NAME>P1</SHORT-NAME>
<PHYSICAL-DEFAULT-VALUE>5</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF="CPS.DOP"/></COMPARAM></COMPARAMS>
<COMPLEX-COMPARAMS><COMPLEX-COMPARAM ID="CPS.X" CPTYPE="STANDARD" PARAM-CLASS="UNIQUE_ID"><SHORT-NAME>X</SHORT-NAME>
<COMPARAM ID="CPS.X.A" CPTYPE="STANDARD" PARAM-CLASS="UNIQUE_ID"><SHORT-NAME>A</SHORT-NAME>
<PHYSICAL-DEFAULT-VALUE>1</PHYSICAL-DEFAULT-VALUE><DATA-OBJECT-PROP-REF ID-REF="CPS.DOP"/></COMPARAM>
</COMPLEX-COMPARAM></COMPLEX-COMPARAMS>
<DATA-OBJECT-PROPS><DATA-OBJECT-PROP ID="CPS.DOP"><SHORT-NAME>DOP</SHORT-NAME>
<COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>
<DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32" xsi:type="STANDARD-LENGTH-TYPE" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE>
<PHYSICAL-TYPE BASE-DATA-TYPE="A_UINT32"/></DATA-OBJECT-PROP></DATA-OBJECT-PROPS>
</COMPARAM-SUBSET></ODX>
)";

// The base variant imports the shared data of its own container, so the reference needs the ID
// alone.
constexpr const char* kShared = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
<BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
<IMPORT-REFS><IMPORT-REF ID-REF="ESD"/></IMPORT-REFS></BASE-VARIANT></BASE-VARIANTS>
<ECU-SHARED-DATAS><ECU-SHARED-DATA ID="ESD"><SHORT-NAME>ESD</SHORT-NAME></ECU-SHARED-DATA></ECU-SHARED-DATAS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// The job spec imports the same shared data from another document, so its reference also names the
// container DLC and the document type.
constexpr const char* kJobs = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><MULTIPLE-ECU-JOB-SPEC ID="MEJS"><SHORT-NAME>MEJS</SHORT-NAME>
<MULTIPLE-ECU-JOBS><MULTIPLE-ECU-JOB ID="MEJS.J" SEMANTIC="FLASH"><SHORT-NAME>J</SHORT-NAME>
<PROG-CODES><PROG-CODE><CODE-FILE>j.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><REVISION>1</REVISION>
<ENTRYPOINT>J</ENTRYPOINT></PROG-CODE></PROG-CODES></MULTIPLE-ECU-JOB></MULTIPLE-ECU-JOBS>
<IMPORT-REFS><IMPORT-REF ID-REF="ESD" DOCREF="DLC" DOCTYPE="CONTAINER"/></IMPORT-REFS>
</MULTIPLE-ECU-JOB-SPEC></ODX>
)";

struct NonLayerLocations : Navigators {
    // Imports the texts as ODX files of the temporary folder, in order.
    void importTexts(std::vector<std::pair<const char*, const char*>> files) {
        std::vector<std::u16string> paths;
        for (auto [name, text] : files) {
            // The stream is a temporary that ends with this statement, so the file is written out
            // and closed before the import opens it.
            std::ofstream(tmp.dir / name) << text;
            paths.push_back(orvadb::fromUtf8((tmp.dir / name).string()));
        }
        ImportSettings settings;
        // A failing ASSERT leaves only this function and not the test that called it, so the tests
        // check the first object they fetch before they use it.
        ASSERT_TRUE(importODXToDatabase(db(), paths, nullptr, settings, nullptr));
        opened();
    }
    // Goes to the location and returns what the Data Navigator then shows, with the node numbers.
    // Since it returns a value it can use EXPECT but not ASSERT, which needs a void function.
    std::string show(ODBObject* location) {
        EXPECT_TRUE(go(location)) << u8(CString(location->getPath()));
        return outline(frame->items->GetTreeCtrl(), "i");
    }
};

}  // namespace

TEST_F(NonLayerLocations, AComplexComparamOfASubsetShowsInItsOwnCategory) {
    importTexts({{"cps.odx-cs", kSubset}});
    OmxComparamSubsetPtr subset = root()->getComparamSubsets(0);
    ASSERT_TRUE(subset);
    ASSERT_EQ(subset->getComplexComparamsCount(), 1u);
    // P1 carries its default value in brackets. X stands in its own category without a node for
    // its inner comparam A, and the three unit folders appear although the subset defines no
    // units.
    EXPECT_EQ(show(subset.get()),
              "CommunicationParameters #306\n"
              "  P1 [5] #201\n"
              "Complex CommunicationParameters #362\n"
              "  X #201\n"
              "Data Object Properties #312\n"
              "  DOP #201\n"
              "Unit specification #100\n"
              "  Unit groups #335\n"
              "  Units #705\n"
              "  Physical dimensions #333\n");
    // Selecting it makes it the current element, as for any other node.
    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    HTREEITEM complex = frame->items->itemOfObject(subset->getComplexComparams(0).get());
    ASSERT_TRUE(complex);
    tree.SelectItem(complex);
    kelmot::test::pump();
    EXPECT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), subset->getComplexComparams(0).get());
}

TEST_F(NonLayerLocations, SharedDataImportedByAJobSpecIsAPlainNodeWhereALayerShowsAReference) {
    // The container file is listed first, and the job spec in the second file refers to the layer
    // it brings.
    importTexts({{"dlc.odx-d", kShared}, {"jobs.odx-m", kJobs}});
    OmxMultipleEcuJobSpecPtr jobSpec = root()->getMultipleEcuJobSpecs(0);
    ASSERT_TRUE(jobSpec);
    ASSERT_EQ(jobSpec->getImportRefsCount(), 1u);
    const std::string jobs = show(jobSpec.get());
    // Here ESD has the number 201, the same as the job J, so it is a plain node.
    EXPECT_NE(jobs.find("Multiple ECU Jobs #320\n  J #201\nImport-Refs #334\n  ESD #201\n"), std::string::npos) << jobs;
    const std::string layer = show(root()->getDiagLayerContainers(0)->getBaseVariants(0).get());
    // The same ESD under the base variant has the number 207. Only this number tells the two kinds
    // of node apart, as the captions are equal.
    EXPECT_NE(layer.find("Import-Refs #334\n  ESD #207\n"), std::string::npos) << layer;
}

TEST_F(NonLayerLocations, APdxCatalogShowsItsABlocksSortedAndKeepsTheSelectedOne) {
    OmxCatalogPtr catalog = named(root()->appendCatalogs(), u"PDX");
    // The names are created out of order and in mixed case. Sorting by character code would give
    // Mid, Zeta, alpha, so the expected alpha, Mid, Zeta shows that case is ignored.
    for (const char16_t* name : {u"Zeta", u"alpha", u"Mid"}) named(catalog->appendAblocks(), name);
    db()->commit(true);
    opened();
    EXPECT_EQ(show(catalog.get()), "ABlocks #520\n  alpha #201\n  Mid #201\n  Zeta #201\n");
    // The A-block selected before a refill is selected again after it.
    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    // The index counts in order of creation, where Mid is the third block, although the tree shows
    // it second.
    ODBObject* mid = catalog->getAblocks(2).get();
    tree.SelectItem(frame->items->itemOfObject(mid));
    kelmot::test::pump();
    // Without Mid as the current element before the refill, the check after it would prove
    // nothing, so the test stops here if that fails.
    ASSERT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), mid);
    frame->items->fillForLocation(catalog.get());
    // The item is looked up again by its object, because the refill may have replaced the earlier
    // tree item.
    HTREEITEM again = frame->items->itemOfObject(mid);
    ASSERT_TRUE(again);
    EXPECT_EQ(tree.GetSelectedItem(), again);
}
