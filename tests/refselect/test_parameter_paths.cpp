// Parameter paths: the dotted paths below a parameter, the parameters of requests and responses
// as text items with their preselection, and the protocol and function-node collectors.
#include "refselect/collect/ParameterPaths.h"
#include "refselect_fixture.h"

using namespace rstest;

namespace {

// Supplies a single layer with an empty data dictionary and small builders, so each test lays out
// its own structures. The members depend on one another in declaration order: container, layer,
// dictionary.
struct Paths : LayerDb {
    TestApp app;
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV");
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();

    // The id comes from the short name alone, so S becomes S.ID. Names must therefore be set first
    // and should differ within a test.
    void id(ODBObject* o) { orvadb::setText(o, o->getClassMeta()->odxId, o->getShortName() + u".ID"); }
    ODBObjectPtr structure(const char16_t* name) {
        ODBObjectPtr s(dds->appendStructures());
        s->setShortName(name);
        id(s.get());
        return s;
    }
    // A simple data object has no parameters of its own, so a path that reaches one ends there.
    ODBObjectPtr simpleDop(const char16_t* name) {
        ODBObjectPtr d(dds->appendDataObjectProps());
        d->setShortName(name);
        id(d.get());
        return d;
    }
    // A VALUE parameter of the holder's PARAMS leading to dop (by reference, or by short name).
    ODBObjectPtr value(const ODBObjectPtr& holder, const char16_t* name, const ODBObjectPtr& dop, bool byName = false) {
        // Creates the parameter through the member called Params, so the same helper serves
        // structures, requests and responses. The holder's class must have that member.
        OmxParamPtr p(orvadb::createObject(holder.get(), holder->getClassMeta()->member("Params"), eOmxClass_ParamValue));
        ODBObject* o = p.object();
        o->setShortName(name);
        // Stores only the name, so the structure has to be looked up in a layer later. A null dop
        // leaves the parameter without a reference.
        if (dop && byName) p->getDopRef()->setSnRef(dop->getShortName());
        else if (dop) p->setDopRefTarget(dop.get());
        return ODBObjectPtr(o);
    }
    // Writes the items in array order as name=path, so a comparison checks the order of the walk
    // as well as the texts.
    static std::string itemsText(const SelectTreeItemArray& items) {
        std::string out;
        for (INT_PTR i = 0; i < items.GetSize(); ++i) out += u8(items[i].object->getShortName()) + "=" + u8(items[i].text) + ";";
        return out;
    }
};

}  // namespace

TEST_F(Paths, NestedStructuresGiveDottedPathsOnce) {
    ODBObjectPtr s = structure(u"S"), t = structure(u"T"), self = structure(u"SELF");
    value(s, u"A", t);
    value(t, u"B", simpleDop(u"D"));
    value(self, u"P", self);
    value(s, u"U", structure(u"EMPTY"), true);   // named by short name: a structure without parameters
    // Its reference names nothing that exists. The parameter must still be offered as X.G, only
    // without anything below it.
    ODBObjectPtr ghost = value(s, u"G", ODBObjectPtr());
    OmxParamPtr(ghost)->getDopRef()->setSnRef(u"NOWHERE");

    SelectTreeItemArray items;
    WideStringMap seen;
    CollectParameterPaths(s, items, seen, u"X", bv);
    // X is the prefix given by the caller. The structure the walk starts from is not named, but
    // each one entered below it is: A leads to T, so its B reads X.A.T.B.
    EXPECT_EQ(itemsText(items), "A=X.A;B=X.A.T.B;U=X.U;G=X.G;");
    // The same paths again are not offered twice.
    CollectParameterPaths(s, items, seen, u"X", bv);
    EXPECT_EQ(items.GetSize(), 4);

    // A structure that contains itself: its name once and twice in the path, then the walk stops.
    SelectTreeItemArray selfItems;
    WideStringMap selfSeen;
    CollectParameterPaths(self, selfItems, selfSeen, u"X", bv);
    // X.P leads back into SELF, which gives X.P.SELF.P. Without a stop at that point the walk
    // would never end.
    EXPECT_EQ(itemsText(selfItems), "P=X.P;P=X.P.SELF.P;");
}

// The collectors fill a dialog that is never opened, and the tree is read from it directly. They
// also return the parameter that matches the preset, or null.
TEST_F(Paths, RequestsAndResponsesOfferTheirParametersWithPreselection) {
    ODBObjectPtr s = structure(u"S");
    value(s, u"X", simpleDop(u"D"));
    ODBObjectPtr request(bv->appendRequests()), request2(bv->appendRequests()), response(bv->appendPosResponses());
    request->setShortName(u"R");
    request2->setShortName(u"R2");
    response->setShortName(u"PR");
    for (ODBObject* o : {request.get(), request2.get(), response.get()}) id(o);
    value(request, u"SID", ODBObjectPtr());
    ODBObjectPtr a = value(request, u"A", s);
    ODBObjectPtr x = ODBObjectPtr(OmxBasicStructurePtr(s)->getParams(0));
    value(request2, u"A", ODBObjectPtr());
    ODBObjectPtr answer = value(response, u"ANSWER", ODBObjectPtr());
    OmxDiagServicePtr svc(bv->appendDiagComms(eOmxClass_DiagService)), svc2(bv->appendDiagComms(eOmxClass_DiagService));
    ODBObject* svcObject = svc.object();
    svcObject->setShortName(u"SVC");
    svc2.object()->setShortName(u"SVC2");
    svc->setRequestRefTarget(request.get());
    svc2->setRequestRefTarget(request2.get());
    svc->addPosResponseRefs(response.get());

    struct Case { CString snRef, snPathRef; ODBObject* expected; };
    // A nested parameter is found by its short name X as well as by its path through A. In the
    // last row neither text matches, so nothing is returned.
    const Case cases[] = {
        {u"", u"", nullptr},
        {u"A", u"", a.get()},
        {u"", u"BV.SVC.R.A", a.get()},
        {u"", u"BV.SVC.R.A.X", x.get()},
        {u"X", u"", x.get()},
        {u"NONE", u"BV.SVC.R.NONE", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(k.snRef) + " / " + u8(k.snPathRef));
        SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeSnRefOrPath);
        std::vector<ODBObjectPtr> folders{ODBObjectPtr(bv)};
        WideStringMap seen;
        // The layer may be empty here because the references of this service and its parameters
        // point to objects and need no lookup by name.
        ODBObjectPtr chosen = addRequestParamItems(OmxDiagLayerPtr(), ODBObjectPtr(svc), u"BV", k.snRef, k.snPathRef,
                                                   u"", dlg, folders, seen);
        EXPECT_EQ(chosen.get(), k.expected);
        // The second service's A is not offered again; the folder path is the caller's again.
        addRequestParamItems(bv, ODBObjectPtr(svc2), u"BV", u"", u"", u"", dlg, folders, seen);
        // The vector serves as a stack: the call adds service and request below BV and has to
        // remove them again, or the next service would hang below the previous request.
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(shownTree(dlg), "BV\n  SVC\n    R\n      A[A]\n      SID[SID]\n      X[A.X]\n  SVC2\n    R2\n");
    }

    SelectReferenceDlg dlg(ODBObjectPtr(), SelectReferenceDlg::kModeSnRefOrPath);
    std::vector<ODBObjectPtr> folders{ODBObjectPtr(bv)};
    WideStringMap seen;
    // The name OTHER acts as a filter on the service. SVC does not match it, so the result is null
    // and not even a folder is created, while the next call with SVC goes through.
    EXPECT_FALSE(addResponseParamItems(ODBObjectPtr(svc), u"BV", u"", u"", u"OTHER", dlg, folders, seen));
    EXPECT_TRUE(dlg.rootFolders.empty());
    ODBObjectPtr chosen = addResponseParamItems(ODBObjectPtr(svc), u"BV", u"", u"BV.SVC.PR.ANSWER", u"SVC", dlg, folders, seen);
    EXPECT_EQ(chosen.get(), answer.get());
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_EQ(shownTree(dlg), "BV\n  SVC\n    PR\n      ANSWER[ANSWER]\n");
}

TEST_F(Paths, ParentProtocolsKeepRepeatsAndFunctionNodesSkipGroups) {
    OmxDiagLayerPtr p1 = layer(c, 45, u"P1"), ev = layer(c, 49, u"EV"), loop = layer(c, 47, u"LOOP");
    parentRef(bv, p1);
    parentRef(ev, p1);
    parentRef(ev, bv);
    parentRef(ev, loop);
    // A layer that is its own parent. The walk from EV passes through it and must still come to an
    // end.
    parentRef(loop, loop);
    ProtocolList protocols;
    // EV finds P1 twice, directly and through BV, and LOOP adds nothing. P1 then yields itself,
    // and the empty layer yields nothing, which makes three entries.
    collectParentProtocols(ev, protocols);
    collectParentProtocols(p1, protocols);
    collectParentProtocols(OmxDiagLayerPtr(), protocols);
    std::string got;
    for (INT_PTR i = 0; i < protocols.GetSize(); ++i) got += u8(protocols[i].object()->getShortName()) + ",";
    EXPECT_EQ(got, "P1,P1,P1,");

    OmxFunctionDictionaryPtr dictionary = root->appendFunctionDictionaries();
    for (const char16_t* n : {u"N1", u"N2"}) dictionary->appendFunctionNodes()->setShortName(n);
    // The group sits in the same dictionary as the two nodes and must not turn up among the
    // collected names.
    dictionary->appendFunctionNodeGroups()->setShortName(u"G");
    std::vector<ODBObjectPtr> nodes;
    collectFunctionNodes(ODBObjectPtr(dictionary), nodes);
    EXPECT_EQ(names(nodes), "N1,N2");
}
