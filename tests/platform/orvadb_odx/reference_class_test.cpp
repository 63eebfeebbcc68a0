// References of an imported document resolve only to objects of the class their member names;
// an ODXLINK to another class is kept and reported.
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "platform/orvadb/param_lookup.h"
#include "tests/platform/orvadb_odx/test_support.h"

#include <gtest/gtest.h>

using namespace odxtest;

namespace {

// "State" is a parameter, a DOP and a service; "T" a DOP and a table; "Rq" a service and a request.
const char* kLayer = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" MODEL-VERSION="2.2.0">
  <DIAG-LAYER-CONTAINER ID="DLC">
    <SHORT-NAME>DLC</SHORT-NAME>
    <BASE-VARIANTS>
      <BASE-VARIANT ID="BV">
        <SHORT-NAME>BV</SHORT-NAME>
        <DIAG-DATA-DICTIONARY-SPEC>
          <DATA-OBJECT-PROPS>
            <DATA-OBJECT-PROP ID="DOP.State"><SHORT-NAME>State</SHORT-NAME></DATA-OBJECT-PROP>
            <DATA-OBJECT-PROP ID="DOP.T"><SHORT-NAME>T</SHORT-NAME></DATA-OBJECT-PROP>
          </DATA-OBJECT-PROPS>
          <TABLES>
            <TABLE ID="TAB.T"><SHORT-NAME>T</SHORT-NAME></TABLE>
          </TABLES>
        </DIAG-DATA-DICTIONARY-SPEC>
        <DIAG-COMMS>
          <DIAG-SERVICE ID="SV.Rq"><SHORT-NAME>Rq</SHORT-NAME><REQUEST-REF ID-REF="RQ"/></DIAG-SERVICE>
          <DIAG-SERVICE ID="SV.State"><SHORT-NAME>State</SHORT-NAME><REQUEST-REF ID-REF="RQ"/></DIAG-SERVICE>
        </DIAG-COMMS>
        <REQUESTS>
          <REQUEST ID="RQ">
            <SHORT-NAME>Rq</SHORT-NAME>
            <PARAMS>
              <PARAM xsi:type="VALUE"><SHORT-NAME>State</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><DOP-SNREF SHORT-NAME="State"/></PARAM>
              <PARAM xsi:type="TABLE-KEY" ID="KEY"><SHORT-NAME>Key</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION><TABLE-SNREF SHORT-NAME="T"/></PARAM>
              <PARAM xsi:type="VALUE"><SHORT-NAME>Bad</SHORT-NAME><BYTE-POSITION>2</BYTE-POSITION><DOP-REF ID-REF="RQ"/></PARAM>
            </PARAMS>
          </REQUEST>
        </REQUESTS>
      </BASE-VARIANT>
    </BASE-VARIANTS>
    <ECU-VARIANTS>
      <ECU-VARIANT ID="EV">
        <SHORT-NAME>EV</SHORT-NAME>
        <ECU-VARIANT-PATTERNS><ECU-VARIANT-PATTERN><MATCHING-PARAMETERS><MATCHING-PARAMETER>
          <EXPECTED-VALUE>1</EXPECTED-VALUE><DIAG-COMM-SNREF SHORT-NAME="State"/><OUT-PARAM-IF-SNPATHREF SHORT-NAME-PATH="Rq.State"/>
        </MATCHING-PARAMETER></MATCHING-PARAMETERS></ECU-VARIANT-PATTERN></ECU-VARIANT-PATTERNS>
        <PARENT-REFS><PARENT-REF ID-REF="BV" xsi:type="BASE-VARIANT-REF"/></PARENT-REFS>
      </ECU-VARIANT>
    </ECU-VARIANTS>
  </DIAG-LAYER-CONTAINER>
</ODX>
)";

} // namespace

TEST(ReferenceClasses, ShortNamesAndLinksFindOnlyTheirTargetsClass)
{
    ScratchDir dir;
    writeFile(dir / "refs.odx-d", kLayer);
    ODB* db = createKelmotDb(nullptr);
    struct Release {
        ODB* db;
        ~Release() { db->release(); }
    } release{db};
    resetCapture();
    ImportSettings s(captureCallback);
    s.setImportProperties(false, false, false, true, true, false, false, false);
    ASSERT_TRUE(importODXToDatabase(db, {orvadb::fromUtf8((dir / "refs.odx-d").string())}, nullptr, s, captureCallback, false))
        << captured().all();
    OmxDiagLayerContainerPtr dlc = db->getRoot()->getDiagLayerContainers(0);
    OmxBaseVariantPtr bv = dlc->getBaseVariants(0);
    OmxDiagDataDictionarySpecPtr dd = bv->getDiagDataDictionarySpec();
    OmxRequestPtr rq = bv->getRequests(0);

    // DOP-SNREF "State" from the parameter "State": the DOP, not the parameter or the service
    OmxParamPtr state = rq->getParams(0);
    EXPECT_EQ(state->getDopRefTarget().get(), dd->getDataObjectProps(0).object());
    // ... and the decoder's lookup gives the same without a filter of its own
    EXPECT_EQ(orvadb::findParamDop(*state, {ODBObjectPtr(bv.object())}).get(), dd->getDataObjectProps(0).object());
    // TABLE-SNREF "T": the table, not the DOP that comes first
    EXPECT_EQ(rq->getParams(1)->getTableRefTarget().get(), dd->getTables(0).object());
    // DIAG-COMM-SNREF "State": the service; the path "Rq.State" passes the service "Rq" to reach
    // the request's parameter
    OmxMatchingParameterPtr mp = dlc->getEcuVariants(0)->getEcuVariantPatterns(0)->getMatchingParameters(0);
    EXPECT_EQ(mp->getDiagCommRefTarget().get(), bv->getDiagComms(1).object());
    EXPECT_EQ(mp->getOutParamIfRefTarget().get(), state.object());

    // DOP-REF to a request: kept, reported once, resolves to nothing
    OmxParamPtr bad = rq->getParams(2);
    EXPECT_FALSE(bad->getDopRefTarget());
    EXPECT_EQ(orvadb::toUtf8(bad->getDopRef()->getIdRef()), "RQ");
    int reported = 0;
    for (const auto& l : captured().lines)
        if (l.find("ODXLINK \"RQ\"") != std::string::npos) {
            ++reported;
            EXPECT_EQ(l.substr(l.find(": the ")), ": the ODXLINK \"RQ\" names a REQUEST, not a DOP-BASE");
            EXPECT_EQ(l.rfind("Warning: ", 0), 0u) << l;
        }
    EXPECT_EQ(reported, 1) << captured().all();
    EXPECT_FALSE(captured().contains("cannot be resolved")) << captured().all();

    odx::RoundTripResult r = odx::roundTripFile((dir / "refs.odx-d").string(), (dir / "work").string());
    EXPECT_EQ(r.text(), "lossless");
}
