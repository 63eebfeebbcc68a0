// The Data Navigator over a small hierarchy: categories, layer content and notifications.
#include <QTest>

#include "layer_model.h"

using namespace navtest;

namespace {

// What a test sees of an element's node. The defaults describe an element that has no node, so a
// comparison against "" or -1 fails clearly instead of touching a missing item.
struct Node {
    bool present = false;
    uint32_t flags = 0;
    std::string text;
    int icon = -1;
};

// Takes a snapshot of the element's node: flags from the record, caption and image from the tree
// control. The item is looked up on each call, so the result stays right after a refill has
// replaced the items.
Node nodeOf(CItemTree* tree, ODBObject* element) {
    Node n;
    HTREEITEM item = tree->itemOfObject(element);
    if (!item) return n;
    n.present = true;
    n.flags = tree->getItemInfo(item)->flags;
    n.text = u8(tree->GetTreeCtrl().GetItemText(item));
    int image = 0, selected = 0;
    tree->GetTreeCtrl().GetItemImage(item, image, selected);
    n.icon = iconOf(image);
    return n;
}

}  // namespace

TEST_F(Navigators, LayerCategoriesFollowTheLayerClass) {
    LayerModel m(root());
    OmxEcuSharedDataPtr shared = m.container->appendEcuSharedDatas();
    shared->setShortName(u"ESD");
    OmxProtocolPtr protocol = m.container->appendProtocols();
    protocol->setShortName(u"PR");
    opened();
    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    // Joins the captions of the top-level items, each followed by a bar, so that one comparison
    // checks their number, names and order.
    auto roots = [&] {
        std::string s;
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) s += u8(tree.GetItemText(i)) + "|";
        return s;
    };
    // The categories that the four layers and the group node below have in common; each case adds
    // only what follows them.
    const std::string dictionary = "Functional classes|Data dictionary specification|Diagnostic communications|"
                                   "Requests|Positive responses|Negative responses|Global negative responses|"
                                   "Additional Audiences|State Charts|Libraries|";
    struct Case { ODBObject* layer; std::string rest; };
    const Case cases[] = {
        {protocol.get(), "Communication parameter references|Parent-Refs|Import-Refs|"},
        {shared.get(), "Diagnostic variables|Variable groups|Import-Refs|"},
        {m.base.get(), "Communication parameter references|Diagnostic variables|Variable groups|"
                       "ECU Base Variant patterns|Parent-Refs|Import-Refs|Dynamically defined spec|SubComponent|"},
        {m.variant.get(), "Communication parameter references|Diagnostic variables|Variable groups|"
                          "ECU Variant patterns|Parent-Refs|Import-Refs|Dynamically defined spec|SubComponent|"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(CString(k.layer->getShortName())));
        ASSERT_TRUE(go(k.layer));
        EXPECT_EQ(roots(), dictionary + k.rest);
        EXPECT_TRUE(frame->items->IsWindowEnabled());
    }
    // Under the data dictionary: its kinds, then the unit specification with its three.
    const std::string all = outline(tree, "f");
    EXPECT_NE(all.find("Data dictionary specification {202}\n  Diagnostic trouble codes {212}\n"
                       "  Environment data descriptions {212}\n  Data object properties {212}\n    D1  [BV]"),
              std::string::npos) << all;
    EXPECT_NE(all.find("  Tables {212}\n  Unit specification {6}\n    Unit groups {212}\n    Units {212}\n"
                       "    Physical dimensions {212}\nDiagnostic communications {202}\n  Diagnostic services {212}\n"),
              std::string::npos) << all;
    // A group node of the Category Navigator: the functional group's set in a disabled tree.
    CTreeCtrl& locations = frame->locations->GetTreeCtrl();
    HTREEITEM group = frame->items->findItemByText(u"Protocols");   // not in this tree
    EXPECT_EQ(group, nullptr);
    // Two levels down from the layer root: the first child is a container, and that one's first
    // child is a group node, not a layer.
    HTREEITEM dlc = locations.GetChildItem(frame->locations->m_layerRootItem);
    locations.Select(locations.GetChildItem(dlc), TVGN_CARET);   // "Shared Data"
    // A group has no layer content to edit, so the categories are shown but the tree is disabled,
    // unlike for the layers above.
    EXPECT_FALSE(frame->items->IsWindowEnabled());
    EXPECT_EQ(roots(), dictionary + "Communication parameter references|Diagnostic variables|Variable groups|"
                                    "Parent-Refs|Import-Refs|");
}

TEST_F(Navigators, LayerContentIsShownMarkedAndHiddenByLayerState) {
    LayerModel m(root());
    opened();
    // The columns after hide are what nodeOf must return with hideInherited set to it. Hiding
    // drops what is merely inherited (S_OWN, D1), but keeps the variant's own elements and the
    // eliminated one. An overridden element is absent even when nothing is hidden, because the
    // variant's S_OVR stands in its place.
    struct Case { const char* name; ODBObject* element; bool hide; bool present; bool wizard; const char* text; int icon; };
    const Case cases[] = {
        {"own", m.variantOwn.get(), false, true, true, "S_EV", 201},
        {"overriding", m.overriding.get(), false, true, true, "S_OVR  [EV]", 206},
        {"inherited", m.own.get(), false, true, false, "[22] S_OWN  [BV]", 204},
        {"eliminated", m.eliminated.get(), false, true, false, "S_ELIM  [BV]", 202},
        {"hidden by an overriding one", m.overridden.get(), false, false, false, "", -1},
        {"inherited request", m.request.get(), false, true, false, "[22] R1  [BV]", 204},
        {"own, hiding", m.variantOwn.get(), true, true, true, "S_EV", 201},
        {"inherited, hiding", m.own.get(), true, false, false, "", -1},
        {"eliminated, hiding", m.eliminated.get(), true, true, false, "S_ELIM  [BV]", 202},
        {"inherited data object, hiding", m.dop.get(), true, false, false, "", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The option has to be set before the fill, which decides for each element whether it gets
        // a node.
        frame->items->hideInherited = k.hide;
        frame->items->fillTree(m.variant.get());
        // From the second case on the variant may already be the current layer; the second operand
        // accepts that go then has nothing to change.
        ASSERT_TRUE(go(m.variant.get()) || manager.getCurrentDiagLayer().get() == m.variant.get());
        Node n = nodeOf(frame->items, k.element);
        EXPECT_EQ(n.present, k.present);
        // The table gives no real flags, text or icon for an absent element, so there is nothing
        // more to compare.
        if (!k.present) continue;
        // The wizard flag separates the variant's own elements, the overriding one included, from
        // the inherited and eliminated ones.
        EXPECT_EQ((n.flags & CItemInfo::kWizard) != 0, k.wizard);
        EXPECT_EQ(n.text, k.text);
        EXPECT_EQ(n.icon, k.icon);
    }
    // In the base variant everything is its own.
    frame->items->hideInherited = false;
    ASSERT_TRUE(go(m.base.get()));
    // The same service as above loses its [BV] mark here, since it is no longer seen from a layer
    // below.
    EXPECT_EQ(nodeOf(frame->items, m.own.get()).text, "[22] S_OWN");
    // Inheritance runs downwards only: the variant's S_OVR must not appear in the base variant.
    EXPECT_EQ(nodeOf(frame->items, m.overriding.get()).present, false);
}

TEST_F(Navigators, NotificationsKeepTheTreeInStep) {
    LayerModel m(root());
    OmxDiagLayerContainerPtr other = root()->appendDiagLayerContainers();
    OmxBaseVariantPtr unrelated = other->appendBaseVariants();
    unrelated->setShortName(u"OTHER");
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    // The steps run in order on one model and build on each other: the service id set to 16 in the
    // second step still shows as [10] in the captions of later ones. Moving or removing a step
    // changes what the following ones must expect.
    struct Step { const char* change; std::function<void()> act; std::function<void()> check; };
    // Declared outside the steps because several lambdas share them: one step creates the service
    // added, the last one deletes it.
    OmxDiagServicePtr added, overriding;
    const Step steps[] = {
        {"rename of a node's element", [&] { m.variantOwn->setShortName(u"S_EV2"); },
         [&] { EXPECT_EQ(nodeOf(tree, m.variantOwn.get()).text, "S_EV2"); }},
        {"service id of the request", [&] { m.serviceId->setCodedValue(u"16"); },
         [&] {
             // The coded value is decimal and the caption hexadecimal, so 16 shows as 10. The
             // change lies in a parameter of the request, yet it must reach the request's node and
             // that of the service using it.
             EXPECT_EQ(nodeOf(tree, m.request.get()).text, "[10] R1  [BV]");
             EXPECT_EQ(nodeOf(tree, m.own.get()).text, "[10] S_OWN  [BV]");
         }},
        {"a semantic other than the service id refreshes nothing", [&] { m.serviceId->setSemantic(u"DATA"); },
         [&] { EXPECT_EQ(nodeOf(tree, m.request.get()).text, "[10] R1  [BV]"); }},
        {"insert in the current location", [&] { added = LayerModel::service(m.variant.get(), u"S_NEW", nullptr); },
         [&] {
             // Taken before the fill below, which replaces the node the notification made.
             // Comparing both snapshots shows that an incremental insert and a full fill agree on
             // text, flags and image.
             const Node shown = nodeOf(tree, added.get());
             EXPECT_EQ(shown.text, "S_NEW");
             // An insert in the current location also moves the selection, in the tree and in the
             // manager alike.
             EXPECT_EQ(tree->getSelectedRecord() ? tree->getSelectedRecord()->object : nullptr, added.get());
             EXPECT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), added.get());
             // the node a fill makes for it
             tree->fillTree(m.variant.get());
             const Node filled = nodeOf(tree, added.get());
             EXPECT_EQ(shown.text, filled.text);
             EXPECT_EQ(shown.flags, filled.flags);
             EXPECT_EQ(shown.icon, filled.icon);
         }},
        {"insert of an element that overrides an inherited one, announced complete",
         [&] {
             // Here false switches the notifications off and true switches them on again. The
             // service gets its name unannounced, so the tree hears of it once, complete, through
             // objectInserted, and can see at that moment that it overrides an inherited S_OWN.
             manager.suspendNotifications(false);
             overriding = LayerModel::service(m.variant.get(), u"S_OWN", nullptr);
             manager.suspendNotifications(true);
             manager.objectInserted(overriding.get());
         },
         [&] {
             EXPECT_EQ(nodeOf(tree, overriding.get()).text, "S_OWN  [EV]");
             EXPECT_EQ(nodeOf(tree, overriding.get()).icon, 206);
             // The base variant's service of the same name loses its node as soon as the variant
             // has its own S_OWN.
             EXPECT_FALSE(nodeOf(tree, m.own.get()).present);
             EXPECT_EQ(tree->getSelectedRecord() ? tree->getSelectedRecord()->object : nullptr, overriding.get());
         }},
        {"insert outside the current location", [&] { LayerModel::service(unrelated.get(), u"S_FAR", nullptr); },
         [&] { EXPECT_EQ(tree->findItemByText(u"S_FAR"), nullptr); }},
        {"delete of an overriding element, its node not selected", [&] { m.variant->removeDiagComms(m.overriding.get()); },
         [&] {
             // Removing the overriding service must do two things: drop its node and bring back
             // the inherited S_OVR that it had been hiding.
             EXPECT_FALSE(nodeOf(tree, m.overriding.get()).present);
             // the request's first constant still starts it: the identifier without its semantic
             EXPECT_EQ(nodeOf(tree, m.overridden.get()).text, "[10] S_OVR  [BV]");
         }},
        {"delete of a plain element", [&] { m.variant->removeDiagComms(added.get()); },
         [&] { EXPECT_FALSE(nodeOf(tree, added.get()).present); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.change);
        s.act();
        // Lets the pending events run first, so that updates the tree has put off are done when
        // the check reads it.
        kelmot::test::pump();
        s.check();
    }
}

// An insert that refills the tree (an element overriding an inherited one) leaves the folders
// the author opened open, the new element selected.
TEST_F(Navigators, AnInsertThatRefillsTheTreeKeepsTheOpenFolders) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    CTreeCtrl& c = tree->GetTreeCtrl();
    const char16_t* folders[] = {u"Diagnostic communications", u"Requests"};
    for (const char16_t* f : folders) {
        HTREEITEM item = tree->findItemByText(f);
        ASSERT_NE(item, nullptr) << u8(f);
        // The folders are opened before the insert, because their open state is what the refill
        // has to carry over.
        c.Expand(item, TVE_EXPAND);
    }
    kelmot::test::pump();
    manager.suspendNotifications(false);
    OmxDiagServicePtr overriding = LayerModel::service(m.variant.get(), u"S_OWN", nullptr);
    manager.suspendNotifications(true);
    manager.objectInserted(overriding.get());
    kelmot::test::pump();
    // The inherited S_OWN gone means that the override took effect; without this the folder checks
    // below could pass on an untouched tree.
    ASSERT_FALSE(nodeOf(tree, m.own.get()).present);   // the tree was filled anew
    for (const char16_t* f : folders) {
        // Looked up by caption again, since an item handle from before the refill is no longer
        // valid.
        HTREEITEM item = tree->findItemByText(f);
        ASSERT_NE(item, nullptr) << u8(f);
        EXPECT_TRUE(c.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) << u8(f);
    }
    EXPECT_EQ(tree->getSelectedRecord() ? tree->getSelectedRecord()->object : nullptr, overriding.get());
}

// The counterpart of the delete step above, with the overriding node selected and current. No
// events are pumped between the removal and the check, so the inherited node must be back by the
// time removeDiagComms returns. The caption says [22] because this model's service id is
// unchanged.
TEST_F(Navigators, DeletingASelectedOverridingElementShowsTheInheritedOneAgain) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    tree->GetTreeCtrl().Select(tree->itemOfObject(m.overriding.get()), TVGN_CARET);
    EXPECT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), m.overriding.get());
    m.variant->removeDiagComms(m.overriding.get());
    EXPECT_EQ(nodeOf(tree, m.overridden.get()).text, "[22] S_OVR  [BV]");
}

TEST_F(Navigators, EveryElementOfALayerShowsWhateverItsName) {
    // A copy beside its original, as an older paste or an import left them: both are the layer's.
    LayerModel m(root());
    // Each twin repeats the short name of an element of the same layer. Overriding works by name
    // between layers, so a fill that also dropped equal names within one layer would lose one of
    // the pair.
    OmxDiagServicePtr twin = LayerModel::service(m.base.get(), u"S_OWN", nullptr);
    OmxDataObjectPropPtr dopTwin = m.base->getDiagDataDictionarySpec()->appendDataObjectProps();
    dopTwin->setShortName(u"D1");
    OmxDiagServicePtr variantTwin = LayerModel::service(m.variant.get(), u"S_EV", nullptr);
    db()->commit(true);
    opened();
    struct Case {
        const char* name;
        ODBObject* layer;
        std::vector<ODBObject*> shown;
    };
    const Case cases[] = {
        {"own, in the base variant", m.base.get(), {m.own.get(), twin.get(), m.dop.get(), dopTwin.get()}},
        {"inherited, in the ECU variant", m.variant.get(), {m.own.get(), twin.get(), m.dop.get(), dopTwin.get()}},
        {"own, in the ECU variant", m.variant.get(), {m.variantOwn.get(), variantTwin.get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(go(c.layer) || manager.getCurrentDiagLayer().get() == c.layer);
        // The id goes into the message because the name cannot tell the twins apart.
        for (ODBObject* element : c.shown) EXPECT_TRUE(nodeOf(frame->items, element).present) << element->getId();
    }
    // The ECU variant's own S_OVR still hides the inherited one.
    EXPECT_FALSE(nodeOf(frame->items, m.overridden.get()).present);
}

TEST_F(Navigators, UndoAndRedoRefillTheTree) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    // Closes the transaction that built the model, so that the undo below takes back the new
    // service alone and not the whole hierarchy.
    db()->commit(true);
    OmxDiagServicePtr s = LayerModel::service(m.variant.get(), u"S_UNDO", nullptr);
    db()->commit(true);
    ASSERT_TRUE(frame->items->itemOfObject(s.get()));
    db()->undo();
    // Undo changes the database beneath the tree; the reload notification is what makes the tree
    // read it again. The same holds for the redo below, after which the same object pointer must
    // find a node once more.
    manager.notifyReload();
    EXPECT_FALSE(frame->items->itemOfObject(s.get()));
    db()->redo();
    manager.notifyReload();
    EXPECT_TRUE(frame->items->itemOfObject(s.get()));
}

TEST_F(Navigators, SearchesAndPathsFindNodesOrNothing) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    EXPECT_EQ(tree->findItemByObjectId(m.variantOwn->getId()), tree->itemOfObject(m.variantOwn.get()));
    // The second argument limits the search by class: the same name is found for 9 and not for 15.
    EXPECT_EQ(tree->findItemByName(u"S_EV", 9), tree->itemOfObject(m.variantOwn.get()));   // 9 takes derived classes
    EXPECT_EQ(tree->findItemByName(u"S_EV", 15), nullptr);
    // selectByPath returns 1 when it selected a node and 0 otherwise. A null pointer, a text that
    // is no path and, further down, a well-formed path that names nothing all give 0.
    EXPECT_EQ(tree->selectByPath(nullptr), 0);
    EXPECT_EQ(tree->selectByPath(u"no path"), 0);
    EXPECT_EQ(tree->selectByPath(CString(m.variantOwn->getPath())), 1);
    EXPECT_EQ(tree->getSelectedRecord()->object, m.variantOwn.get());
    // A path below an element falls back to the element.
    EXPECT_EQ(tree->selectByPath(CString(m.own->getPath()) + CString(u"<Param::X>")), 1);
    EXPECT_EQ(tree->getSelectedRecord()->object, m.own.get());
    EXPECT_EQ(tree->selectByPath(u"<DiagLayerContainer::NONE><EcuVariant::NONE>"), 0);
    // R1 is inherited from the base variant, so this lookup must reach inherited nodes as well as
    // the variant's own.
    EXPECT_TRUE(tree->showObjectAtPath(u"R1", 6));
    EXPECT_FALSE(tree->showObjectAtPath(u"NONE", 6));
    // Follows the same fallback as selectByPath, from a path below an element to the element, but
    // returns the item.
    EXPECT_EQ(tree->findItemForPathPrefix(CString(m.variantOwn->getPath()) + CString(u"<Param::P>")),
              tree->itemOfObject(m.variantOwn.get()));
}

namespace {

// The captions of the nodes below a category, in tree order.
std::string childrenOf(CItemTree* tree, const char16_t* category) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    std::string s;
    HTREEITEM c = tree->findItemByText(category);
    // A category that is not in the tree gives an empty string, just as an empty category does.
    for (HTREEITEM i = c ? t.GetChildItem(c) : nullptr; i; i = t.GetNextSiblingItem(i)) s += u8(t.GetItemText(i)) + "|";
    return s;
}

}  // namespace

// Communication parameter references have no short name: each one shows, own and inherited,
// unless the layer sets the same comparam for the same protocol itself.
TEST_F(Navigators, EveryCommunicationParameterReferenceOfALayerShows) {
    LayerModel m(root());
    const std::vector<OmxComparamPtr> cps = comparamSubset(root(), {"CP_A", "CP_B", "CP_C"});
    ODBObject *a = cps[0].get(), *b = cps[1].get(), *c = cps[2].get();
    OmxProtocolPtr protocol = m.container->appendProtocols();
    protocol->setShortName(u"PR");
    protocol->setOdxId(u"PR.id");
    // Makes the protocol the parent of the base variant, so its references are inherited by the
    // base variant and, through that, by the ECU variant.
    m.base->appendParentRefs()->setTargetTarget(protocol.get());
    // Adds to a layer a reference to a comparam for a named protocol. These two, comparam and
    // protocol, decide whether a reference replaces an inherited one.
    auto ref = [](ODBObject* layer, ODBObject* target, const char16_t* forProtocol) {
        OmxComparamRefPtr r = OmxHierarchyElementPtr(layer)->appendComparamRefs();
        r->setTargetTarget(target);
        r->getProtocolRef()->setSnRef(forProtocol);
        return r;
    };
    // CP_B is referred to twice on purpose: two equal references within one layer must both show.
    for (ODBObject* t : {a, b, b, c}) ref(protocol.get(), t, u"PR");
    // Same comparam and same protocol as the inherited pair, so this one replaces both. The CP_C
    // reference after it names another protocol and therefore replaces nothing. The variant ends
    // up with CP_A, its own CP_B and two of CP_C: four captions, as in the last case.
    OmxComparamRefPtr own = ref(m.variant.get(), b, u"PR");
    ref(m.variant.get(), c, u"OTHER");
    db()->commit(true);
    opened();
    struct Case { ODBObject* layer; const char* refs; };
    const Case cases[] = {
        {protocol.get(), "CP_A [CPS]|CP_B [CPS]|CP_B [CPS]|CP_C [CPS]|"},
        {m.base.get(), "CP_A [CPS]|CP_B [CPS]|CP_B [CPS]|CP_C [CPS]|"},
        {m.variant.get(), "CP_A [CPS]|CP_B [CPS]|CP_C [CPS]|CP_C [CPS]|"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(u8(CString(k.layer->getShortName())));
        ASSERT_TRUE(go(k.layer));
        EXPECT_EQ(childrenOf(frame->items, u"Communication parameter references"), k.refs);
    }
    // The variant's own reference stands for the protocol's two of the same comparam.
    EXPECT_NE(frame->items->itemOfObject(own.get()), nullptr);
    // The protocol's references were added in the order A, B, B, C, so index 1 is the first of its
    // two for CP_B.
    EXPECT_EQ(frame->items->itemOfObject(protocol->getComparamRefs(1).get()), nullptr);
}

// The value shown in a comparam reference's caption is an object of its own: typing it (which
// makes it the first time) shows in the caption at once.
TEST_F(Navigators, AComparamReferenceCaptionFollowsItsValue) {
    LayerModel m(root());
    OmxComparamPtr cp = comparamSubset(root(), {"CP_T"})[0];
    OmxComparamSubsetPtr subset(cp->getParent());
    OmxDataObjectPropPtr dop = subset->appendDataObjectProps();
    dop->setShortName(u"DOP_T");
    dop->setOdxId(u"CPS.DOP_T");
    // The comparam gets its data object from its own subset, which is where the value's type comes
    // from.
    cp->setDataObjectPropRefTarget(dop.get());
    OmxComparamRefPtr ref = OmxHierarchyElementPtr(m.variant.get())->appendComparamRefs();
    ref->setTargetTarget(cp.get());
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    // No value has been made yet, so the brackets for it are there but empty.
    EXPECT_EQ(nodeOf(frame->items, ref.get()).text, "CP_T [] [CPS]");
    // This call creates the value object, which the content set below then fills. The caption has
    // to follow a change in an object that did not exist when its node was made.
    OmxSimpleValuePtr value(ref->getOrCreateValue(329).object());
    ASSERT_TRUE(value);
    value->setContent(u"25");
    kelmot::test::pump();
    EXPECT_EQ(nodeOf(frame->items, ref.get()).text, "CP_T [25] [CPS]");
    // The second change meets a value that already exists, the case after the first typing.
    value->setContent(u"50");
    kelmot::test::pump();
    EXPECT_EQ(nodeOf(frame->items, ref.get()).text, "CP_T [50] [CPS]");
}

// The caption's identifier is the request's, whether its parameter says SERVICE-ID or only
// starts the request.
TEST_F(Navigators, ServiceCaptionsShowTheIdentifierOfTheirRequest) {
    LayerModel m(root());
    // Builds a request with up to two parameters. A null coded value leaves out the constant, and
    // a negative byte position leaves the position unset, which differs from setting it to 0. None
    // of these constants gets the SERVICE-ID semantic, so only their place in the request can
    // identify them.
    auto request = [&](const char16_t* name, const char16_t* coded, int bytePosition) {
        OmxRequestPtr r = m.base->appendRequests();
        r->setShortName(name);
        r->setOdxId(MString(name) + u".id");
        if (coded) {
            OmxParamPtr sid = r->appendParams(72);
            sid->setShortName(u"sid");
            sid->setCodedValue(coded);
            if (bytePosition >= 0) sid->setBytePosition(static_cast<uint32_t>(bytePosition));
        }
        // Every request ends with this parameter, so R_NONE is not empty: it starts with something
        // other than a constant.
        OmxParamPtr value = r->appendParams(73);
        value->setShortName(u"data");
        return r;
    };
    // Coded values are decimal, captions hexadecimal: 34 shows as 22 and 62 as 3E. The 54 of
    // R_LATER shows nowhere, because its constant sits at byte 1.
    OmxRequestPtr positioned = request(u"R_POS", u"34", 0), first = request(u"R_FIRST", u"62", -1),
                  later = request(u"R_LATER", u"54", 1), none = request(u"R_NONE", nullptr, -1);
    OmxDiagServicePtr sPositioned = LayerModel::service(m.base.get(), u"S_POS", positioned.get());
    OmxDiagServicePtr sFirst = LayerModel::service(m.base.get(), u"S_FIRST", first.get());
    OmxDiagServicePtr sLater = LayerModel::service(m.base.get(), u"S_LATER", later.get());
    OmxDiagServicePtr sNone = LayerModel::service(m.base.get(), u"S_NONE", none.get());
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.base.get()));
    CItemTree* tree = frame->items;
    struct Case { ODBObject* element; const char* text; };
    const Case cases[] = {
        {m.request.get(), "[22] R1"}, {m.own.get(), "[22] S_OWN"},   // SERVICE-ID semantic
        {positioned.get(), "[22] R_POS"}, {sPositioned.get(), "[22] S_POS"},
        {first.get(), "[3E] R_FIRST"}, {sFirst.get(), "[3E] S_FIRST"},
        // a constant behind byte 0 is no identifier; a service always shows what its request gives
        {later.get(), "R_LATER"}, {sLater.get(), "[00] S_LATER"},
        {none.get(), "R_NONE"}, {sNone.get(), "[00] S_NONE"},
    };
    for (const Case& k : cases) EXPECT_EQ(nodeOf(tree, k.element).text, k.text);
    // Changing the unmarked identifier shows at once in the request and its service.
    OmxParamPtr(positioned->getParams(0))->setCodedValue(u"46");
    kelmot::test::pump();
    EXPECT_EQ(nodeOf(tree, positioned.get()).text, "[2E] R_POS");
    EXPECT_EQ(nodeOf(tree, sPositioned.get()).text, "[2E] S_POS");
    // Moved behind byte 0 it identifies nothing any more, at once: in a request, its service and
    // a response alike.
    OmxPosResponsePtr response = m.base->appendPosResponses();
    response->setShortName(u"PosResponse_1");
    OmxParamPtr rid = response->appendParams(72);
    rid->setShortName(u"rid");
    // A constant of 0 at byte 0 is a real identifier and shows as [00]. In a response, as in a
    // request, having no identifier means no brackets at all, so the two cases stay distinct.
    rid->setCodedValue(u"0");
    rid->setBytePosition(0);
    kelmot::test::pump();
    ASSERT_EQ(nodeOf(tree, response.get()).text, "[00] PosResponse_1");
    // 5000 stands for any place behind byte 0. The request and the response lose their brackets,
    // while the service falls back to [00].
    OmxParamPtr(positioned->getParams(0))->setBytePosition(5000);
    rid->setBytePosition(5000);
    kelmot::test::pump();
    EXPECT_EQ(nodeOf(tree, positioned.get()).text, "R_POS");
    EXPECT_EQ(nodeOf(tree, sPositioned.get()).text, "[00] S_POS");
    EXPECT_EQ(nodeOf(tree, response.get()).text, "PosResponse_1");
}

TEST_F(Navigators, APhysicalMemoryTakesAndGivesBackTheNewBitOfItsFolder) {
    OmxFlashPtr flash = root()->appendFlashs();
    flash->setShortName(u"FL");
    OmxEcuMemPtr mem = flash->appendEcuMems();
    mem->setShortName(u"MEM");
    opened();
    ASSERT_TRUE(go(flash.get()));
    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    // Finds the folder anew on each call, so the flags are those of the present tree and not of a
    // node replaced since.
    auto folderFlags = [&] { return frame->items->getItemInfo(frame->items->findItemByText(u"Phys Mem"))->flags; };
    EXPECT_EQ(outline(tree, "f"), "Additional Audiences {212}\nECU Mems {212}\n  MEM {10}\n    Mems {2}\n"
                                  "      Sessions {212}\n      DataBlocks {212}\n      FlashData {212}\n"
                                  "    Phys Mem {212}\nECU Mem Connectors {212}\n");
    OmxPhysMemPtr phys = mem->createPhysMem();
    // The memory holds one physical memory at most, so creating it must take the new bit from the
    // folder. The tree is read without pumping events, so the change has to be complete when the
    // call returns.
    EXPECT_EQ(folderFlags() & CItemInfo::kNew, 0u);
    ASSERT_NE(frame->items->itemOfObject(phys.get()), nullptr);
    mem->removePhysMem();
    EXPECT_EQ(frame->items->itemOfObject(phys.get()), nullptr);
    // With the physical memory gone, another one can be created, and the folder offers it again.
    EXPECT_NE(folderFlags() & CItemInfo::kNew, 0u);
}

// New on a page opens the selected item and its first child, so that the new row's element is
// in view; with nothing selected nothing opens.
TEST_F(Navigators, ExpandSelectedAndFirstChildOpensTwoLevels) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.base.get()));
    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    HTREEITEM dictionary = frame->items->findItemByText(u"Data dictionary specification");
    ASSERT_NE(dictionary, nullptr);
    tree.Select(nullptr, TVGN_CARET);
    // Called with nothing selected, which it has to accept without an item to open.
    frame->items->expandSelectedAndFirstChild();
    tree.Expand(dictionary, TVE_COLLAPSE);
    tree.Select(dictionary, TVGN_CARET);
    // Collapsed once more after the selection, so that the open state checked below can only come
    // from the call.
    tree.Expand(dictionary, TVE_COLLAPSE);
    ASSERT_FALSE(tree.GetItemState(dictionary, TVIS_EXPANDED) & TVIS_EXPANDED);
    static_cast<ItemTreeOps*>(frame->items)->expandSelectedAndFirstChild();
    EXPECT_TRUE(tree.GetItemState(dictionary, TVIS_EXPANDED) & TVIS_EXPANDED);
    HTREEITEM first = tree.GetChildItem(dictionary);
    ASSERT_NE(first, nullptr);
    // A first child without children has nothing to open, so its state is checked only when it has
    // some.
    if (tree.ItemHasChildren(first)) {
        EXPECT_TRUE(tree.GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
}

namespace {

// The selections of an element.
// The elements announced to the windows, in order.
struct ElementSelectionLog : DbView {
    // Repeated announcements are kept, so the size tells how often an element was announced and
    // not just which ones.
    std::vector<ODBObject*> selected;
    void onElementSelected(ODBObject* element) override { selected.push_back(element); }
};

}  // namespace

// Two windows of one database: a key in the first window's Data Navigator selects the element
// once, and the second window's navigator follows without selecting it again.
TEST_F(Navigators, AKeyInTheDataNavigatorOfOneOfTwoWindowsSelectsTheElementOnce) {
    LayerModel m(root());
    opened();
    TestExpertFrame* second = secondWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    // Both windows must stand on the same layer before the key is pressed, or the second navigator
    // would have nothing to follow.
    ASSERT_EQ(second->locations->GetTreeCtrl().GetSelectedItem(),
              second->locations->findItemByObject(m.variant.get(), TVI_ROOT));

    CTreeCtrl& tree = frame->items->GetTreeCtrl();
    HTREEITEM node = frame->items->itemOfObject(m.variantOwn.get());
    ASSERT_NE(node, nullptr);
    // Opens the folders above the node, so that the item found next is the one directly above it
    // on screen and a single Key_Down lands on the node.
    tree.EnsureVisible(node);
    HTREEITEM above = tree.GetPrevVisibleItem(node);
    ASSERT_NE(above, nullptr);
    ASSERT_TRUE(tree.SelectItem(above));
    // The key goes to the tree of the active window, so the frame is activated and the focus set
    // before it is pressed.
    kelmot::test::showActive(frame);
    frame->items->SetFocus();
    kelmot::test::pump();

    // Attached only now, so that the selections made while setting up are not counted.
    ElementSelectionLog log;
    log.setDbManager(&manager);
    QTest::keyClick(tree.GetQWidget(), Qt::Key_Down);
    kelmot::test::pump();
    log.destroyView();
    // One entry means one announcement: the second navigator moved its selection without
    // announcing the element again.
    EXPECT_EQ(log.selected, (std::vector<ODBObject*>{m.variantOwn.get()}));
    EXPECT_EQ(tree.GetSelectedItem(), node);
    EXPECT_EQ(ODBObjectPtr(manager.getCurrentElement(), false).get(), m.variantOwn.get());
    CTreeCtrl& other = second->items->GetTreeCtrl();
    // Item handles belong to one tree, so the second window's node is looked up in its own
    // navigator.
    EXPECT_EQ(other.GetSelectedItem(), second->items->itemOfObject(m.variantOwn.get()));
    second->DestroyWindow();
    kelmot::test::pump();
}

// Three windows of one database: a new location refills every window's Data Navigator, and the
// element they show is announced once, not once per window for its clearing and once for its
// refill (each announcement rebuilds the page of every window).
TEST_F(Navigators, ANewLocationInThreeWindowsAnnouncesTheShownElementOnce) {
    LayerModel m(root());
    opened();
    TestExpertFrame* second = secondWindow();
    TestExpertFrame* third = secondWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    HTREEITEM node = frame->items->itemOfObject(m.variantOwn.get());
    ASSERT_NE(node, nullptr);
    // Starts from an element that the base variant does not have, so the change of location cannot
    // simply keep the selection.
    ASSERT_TRUE(frame->items->GetTreeCtrl().SelectItem(node));
    kelmot::test::pump();

    // Each time the element announced is the one every window's Data Navigator shows selected.
    auto shownInEveryWindow = [&](ODBObject* element) {
        for (TestExpertFrame* window : {frame, second, third}) {
            HTREEITEM item = window->items->itemOfObject(element);
            EXPECT_NE(item, nullptr);
            EXPECT_EQ(window->items->GetTreeCtrl().GetSelectedItem(), item);
        }
    };
    ElementSelectionLog log;
    log.setDbManager(&manager);
    ASSERT_TRUE(go(m.base.get()));
    kelmot::test::pump();
    // Asserted rather than expected, because the next lines read the first entry. Three trees are
    // cleared and refilled here, yet one announcement is all that may come.
    ASSERT_EQ(log.selected.size(), 1u);
    EXPECT_EQ(log.selected[0], ODBObjectPtr(manager.getCurrentElement(), false).get());
    EXPECT_NE(log.selected[0], m.variantOwn.get());
    shownInEveryWindow(log.selected[0]);
    ASSERT_TRUE(go(m.variant.get()));
    kelmot::test::pump();
    // The log is not emptied in between, so two entries mean exactly one more for the way back.
    ASSERT_EQ(log.selected.size(), 2u);
    EXPECT_EQ(log.selected[1], ODBObjectPtr(manager.getCurrentElement(), false).get());
    shownInEveryWindow(log.selected[1]);
    // Detaches the log before the windows close, so nothing their closing announces reaches it.
    log.destroyView();
    third->DestroyWindow();
    second->DestroyWindow();
    kelmot::test::pump();
}
