// The documentation members the element-properties window edits: a team member's HOMEPAGE and
// the SDGS of a DIAG-VARIABLE are read, kept, written in their place and stored in a database file.
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

using namespace odxtest;

namespace {

// Takes one document with a team member's homepage and the special data groups of a diagnostic
// variable through the whole chain: text round trip, import, typed reading, editing, storing in a
// database file, reopening and writing back as XML. The document puts an EMAIL before the HOMEPAGE
// and a COMM-RELATIONS before the SDGS, because the last checks compare the positions of these
// neighbours. The edits must be committed and written before the file is opened a second time,
// since the second half sees what the file holds.
const char* kDocumented = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <DIAG-LAYER-CONTAINER ID="DLC">
    <SHORT-NAME>DLC</SHORT-NAME>
    <COMPANY-DATAS>
      <COMPANY-DATA ID="CD">
        <SHORT-NAME>CD</SHORT-NAME>
        <TEAM-MEMBERS>
          <TEAM-MEMBER ID="TM">
            <SHORT-NAME>TM</SHORT-NAME>
            <EMAIL>a@b.c</EMAIL>
            <HOMEPAGE>http://example.invalid/tm</HOMEPAGE>
          </TEAM-MEMBER>
        </TEAM-MEMBERS>
      </COMPANY-DATA>
    </COMPANY-DATAS>
    <BASE-VARIANTS>
      <BASE-VARIANT ID="BV">
        <SHORT-NAME>BV</SHORT-NAME>
        <DIAG-VARIABLES>
          <DIAG-VARIABLE ID="DV" IS-READ-BEFORE-WRITE="true">
            <SHORT-NAME>DV</SHORT-NAME>
            <SW-VARIABLES><SW-VARIABLE><SHORT-NAME>SWV</SHORT-NAME></SW-VARIABLE></SW-VARIABLES>
            <COMM-RELATIONS/>
            <SDGS>
              <SDG SI="outer"><SDG-CAPTION ID="CAP"><SHORT-NAME>CAP</SHORT-NAME></SDG-CAPTION><SD SI="x" TI="t">1</SD></SDG>
            </SDGS>
          </DIAG-VARIABLE>
        </DIAG-VARIABLES>
      </BASE-VARIANT>
    </BASE-VARIANTS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

// The fourth and fifth properties switch on descriptions and SDGs. Without the fifth the SDGS of
// the variable would not be there to check.
bool importFile(ODB* db, const std::filesystem::path& p)
{
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    return importODXToDatabase(db, {orvadb::fromUtf8(p.string())}, nullptr, s, captureCallback, false);
}

std::string u8(const MString& s) { return orvadb::toUtf8(s); }

} // namespace

TEST(DocumentationMembers, HomepageAndDiagVariableSdgsAreReadWrittenAndStored)
{
    ScratchDir dir;
    writeFile(dir / "doc.odx-d", kDocumented);
    // The round trip gets a working folder of its own inside the scratch directory, so its files
    // stay apart from the source document and go away with it.
    odx::RoundTripResult r = odx::roundTripFile((dir / "doc.odx-d").string(), (dir / "work").string());
    EXPECT_EQ(r.text(), "lossless");

    const std::u16string file = orvadb::fromUtf8((dir / "doc.qyd").string());
    {
        ODB* db = createKelmotDb(file.c_str());
        ASSERT_TRUE(db);
        resetCapture();
        ASSERT_TRUE(importFile(db, dir / "doc.odx-d")) << captured().all();
        // A message with these words would mean that some member was carried along as it stood
        // instead of reaching the typed interface read below.
        EXPECT_FALSE(captured().contains("kept unchanged")) << captured().all();
        OmxDiagLayerContainerPtr c = db->getRoot()->getDiagLayerContainers(0);
        OmxTeamMemberPtr tm = c->getCompanyDatas(0)->getTeamMembers(0);
        ASSERT_TRUE(tm);
        EXPECT_EQ(u8(tm->getHomepage()), "http://example.invalid/tm");
        OmxDiagVariablePtr dv = c->getBaseVariants(0)->getDiagVariables()->getDiagVariables(0);
        ASSERT_TRUE(dv);
        ASSERT_EQ(dv->getSdgsCount(), 1u);
        EXPECT_EQ(u8(dv->getSdgs(0)->getSdgCaption()->getShortName()), "CAP");
        EXPECT_TRUE(dv->getIsReadBeforeWrite());

        // edits through the typed interface reach the file
        tm->setHomepage(u"http://example.invalid/new");
        // Appends behind the imported group, so the reopened file must give two groups: index 0
        // with the caption CAP and index 1 with the SI "second".
        dv->appendSdgs()->setSi(u"second");
        db->commit(true);
        ASSERT_TRUE(db->write());
        db->release();
    }
    // Nothing from the first session is used here: every handle is fetched again from the reopened
    // database, so the values come from the file.
    ODB* db = openKelmotDb(file.c_str(), true);
    ASSERT_TRUE(db);
    OmxDiagLayerContainerPtr c = db->getRoot()->getDiagLayerContainers(0);
    EXPECT_EQ(u8(c->getCompanyDatas(0)->getTeamMembers(0)->getHomepage()), "http://example.invalid/new");
    OmxDiagVariablePtr dv = c->getBaseVariants(0)->getDiagVariables()->getDiagVariables(0);
    ASSERT_EQ(dv->getSdgsCount(), 2u);
    EXPECT_EQ(u8(dv->getSdgs(1)->getSi()), "second");
    EXPECT_TRUE(dv->getIsReadBeforeWrite());

    // written back in the ODX order: HOMEPAGE after EMAIL, SDGS after COMM-RELATIONS
    std::string written, error;
    ASSERT_TRUE(odx::writeDocument(c.object(), written, error)) << error;
    EXPECT_LT(written.find("<EMAIL>"), written.find("<HOMEPAGE>"));
    // The tag is searched without its closing bracket because the element is empty and may be
    // written in the short form that ends in a slash.
    EXPECT_LT(written.find("<COMM-RELATIONS"), written.find("<SDGS>"));
    db->release();
}
