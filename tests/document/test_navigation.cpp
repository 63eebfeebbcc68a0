// Navigation into the navigator trees (test doubles of the trees and the frame), the
// short-name searches, and the attachment of windows through their parents.
#include "hub_support.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"

using namespace hubtest;

namespace {

// Logs each path it is asked to select and returns the preset answer. Item handles are CItemInfo
// pointers in disguise, so getItemInfo only casts back, and a handle is valid as long as its
// record lives in items.
struct FakeLocationTree : LocationTreeOps {
    std::vector<std::string> calls;
    bool answer = true;
    std::vector<std::unique_ptr<CItemInfo>> items;
    bool selectByPath(LPCTSTR path, bool edit) override {
        calls.push_back("location " + u8(CString(path)));
        return answer;
    }
    // Takes the first record whose object has exactly this short name and skips records without an
    // object. The start item is ignored.
    HTREEITEM findItemByShortName(LPCTSTR text, HTREEITEM) override {
        for (auto& i : items)
            if (i->getObject() && i->getObject()->getShortName() == MString(text))
                return reinterpret_cast<HTREEITEM>(i.get());
        return nullptr;
    }
    CItemInfo* getItemInfo(HTREEITEM item) const override { return reinterpret_cast<CItemInfo*>(item); }
};

// Stands in for the second tree. Its hierarchy is just the child-to-parent map that a test fills
// in, and window lets a test pretend that the tree has no window.
struct FakeItemTree : ItemTreeOps {
    std::vector<std::string> calls;
    std::map<CItemInfo*, CItemInfo*> parents;
    bool window = true;
    int selectByPath(LPCTSTR path) override {
        calls.push_back("item " + u8(CString(path)));
        return 1;
    }
    // The class is logged as a number, so a call with class 14 reads "show <X::Y> 14".
    bool showObjectAtPath(LPCTSTR path, DbObjectClass cls) override {
        calls.push_back("show " + u8(CString(path)) + " " + std::to_string(cls));
        return true;
    }
    bool hasWindow() const override { return window; }
    CItemInfo* getItemInfo(HTREEITEM item) const override { return reinterpret_cast<CItemInfo*>(item); }
    // A record without an entry counts as a root, which is what ends an upward walk.
    HTREEITEM getParentItem(HTREEITEM item) const override {
        auto it = parents.find(reinterpret_cast<CItemInfo*>(item));
        return it == parents.end() ? nullptr : reinterpret_cast<HTREEITEM>(it->second);
    }
    HTREEITEM findItemForPathPrefix(const CString&) override { return nullptr; }
    void focusAndSelect(HTREEITEM) override {}
};

// Hands out pointers to its own members, so both trees live exactly as long as the frame.
struct FakeFrame : CChildFrame {
    FakeLocationTree locations;
    FakeItemTree items;
    std::vector<std::string> pageCalls;
    ItemTreeOps* getItemTree() override { return &items; }
    LocationTreeOps* getLocationTree() override { return &locations; }
    bool selectInPropertyPage(const CString& path) override {
        pageCalls.push_back(u8(path));
        return true;
    }
    void bringToFront() override {}
};

// Each test starts with one container C holding a base variant BV and an ECU variant EV. The
// manager has no database of its own open; the objects come from db.
struct Navigation : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    DbManager m{nullptr};
    FakeFrame frame;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr bv;
    OmxEcuVariantPtr ev;
    ODBObjectPtr holder;   // owner of a DIAG-COMM-SNREF

    // 14 is the class number of the new object; the ancestor test finds a service by the same
    // number.
    ODBObjectPtr service(ODBObject* layer, const char16_t* name) {
        ODBObjectPtr s(OmxDiagLayerPtr(layer)->appendDiagComms(14));
        s->setShortName(name);
        return s;
    }
    // Adds an entry to the layer's ParentRefs list and points it at the parent. It returns void
    // because ASSERT_TRUE leaves the function with a plain return.
    void parentRef(ODBObject* layer, ODBObject* parent) {
        const orvadb::MemberMeta* list = layer->getClassMeta()->member("ParentRefs");
        ODBObjectPtr pr = orvadb::createObject(layer, list, 93);
        ASSERT_TRUE(OmxParentRefPtr(pr)->setTargetTarget(parent));
    }
    // The name is not checked here, so tests can pass names that no object bears.
    ODBReferencePtr snref(const char16_t* name) {
        ODBReferencePtr r = OmxIdentDescPtr(holder)->getDiagCommRef();
        r->setSnRef(name);
        return r;
    }
    void SetUp() override {
        container = db->getRoot()->appendDiagLayerContainers();
        container->setShortName(u"C");
        bv = container->appendBaseVariants();
        bv->setShortName(u"BV");
        ev = container->appendEcuVariants();
        ev->setShortName(u"EV");
        // Gives the layers the IDs BV.ID and EV.ID. The short names must be set before this, since
        // the IDs are built from them.
        for (ODBObject* l : {bv.object(), ev.object()})
            orvadb::setText(l, l->getClassMeta()->odxId, l->getShortName() + u".ID");
        holder = orvadb::createDetached(db, 153);
        m.setNavigatorFrame(&frame);
    }
    // The object pointers are let go before the database is released. As members they would
    // otherwise be destroyed only after it.
    void TearDown() override {
        container = nullptr;
        bv = nullptr;
        ev = nullptr;
        holder = nullptr;
        db->release();
    }
};

}  // namespace

TEST_F(Navigation, GotoObjectSelectsTheDataNavigatorOnlyAfterTheCategoryNavigator) {
    ODBObjectPtr s = service(bv.object(), u"Svc");
    const std::string path = u8(s->getPath());
    struct Case { int locationAnswer; bool inPage; std::string items, page; };
    // The location tree is asked in all four cases. Only when it answers 1 does the item tree get
    // the path, and the property page follows only if inPage is set as well.
    const Case cases[] = {
        {1, false, "item " + path, ""},
        {0, false, "", ""},
        {1, true, "item " + path, path},
        {0, true, "", ""},
    };
    for (const Case& k : cases) {
        // The logs are emptied for each case, so the first entry is the one this case made.
        frame.locations.calls.clear();
        frame.items.calls.clear();
        frame.pageCalls.clear();
        frame.locations.answer = k.locationAnswer;
        if (k.inPage) m.gotoObjectInPage(s.get()); else m.gotoObject(s.get());
        ASSERT_EQ(frame.locations.calls.size(), 1u);
        EXPECT_EQ(frame.locations.calls[0], "location " + path);
        EXPECT_EQ(frame.items.calls.empty() ? "" : frame.items.calls[0], k.items);
        EXPECT_EQ(frame.pageCalls.empty() ? "" : frame.pageCalls[0], k.page);
    }
    // Without a frame nothing happens.
    m.setNavigatorFrame(nullptr);
    m.gotoObject(s.get());
    m.reselectLocation(u"BV");
    // The one call left is from the last case of the loop; the two calls without a frame added
    // none.
    EXPECT_EQ(frame.locations.calls.size(), 1u);
}

TEST_F(Navigation, ReselectLocationAndGotoReference) {
    auto info = std::make_unique<CItemInfo>(1);
    info->setObject(bv.object());
    // The tree takes over the record, since its handles point into items.
    frame.locations.items.push_back(std::move(info));
    m.reselectLocation(u"BV");
    EXPECT_EQ(frame.locations.calls.back(), "location " + u8(bv->getPath()));
    m.reselectLocation(u"Nowhere");
    // An unknown short name selects nothing, so the count stays at the one call made for BV.
    EXPECT_EQ(frame.locations.calls.size(), 1u);

    // A context class without a lookup: the Data Navigator shows the path.
    m.gotoReference(u"<X::Y>", 14, bv.object());
    EXPECT_EQ(frame.items.calls.back(), "show <X::Y> 14");
}

TEST_F(Navigation, FindAncestorOfClassWalksTheTreeRecords) {
    CItemInfo top(1), middle(1), leaf(1), bare(1);
    top.setObject(bv.object());
    ODBObjectPtr s = service(bv.object(), u"Svc");
    leaf.setObject(s.get());
    // The chain is leaf, middle, top. The middle record has no object, so the walk has to pass
    // over it to reach BV.
    frame.items.parents = {{&leaf, &middle}, {&middle, &top}};
    auto h = [](CItemInfo* i) { return reinterpret_cast<HTREEITEM>(i); };
    ODBObjectPtr found(m.findAncestorOfClass(h(&leaf), 1), false);
    EXPECT_EQ(found.get(), bv.object());
    // The search begins with the item itself: the leaf already holds an object of class 14.
    ODBObjectPtr self(m.findAncestorOfClass(h(&leaf), 14), false);
    EXPECT_EQ(self.get(), s.get());
    // No record in the chain has class 49, so the walk runs past the top and yields null.
    EXPECT_EQ(m.findAncestorOfClass(h(&leaf), 49), nullptr);
    EXPECT_EQ(m.findAncestorOfClass(nullptr, 1), nullptr);
    // Without a tree window the result is null even for the item that was found above.
    frame.items.window = false;
    EXPECT_EQ(m.findAncestorOfClass(h(&leaf), 1), nullptr);
}

TEST_F(Navigation, ShortNameSearchGoesOnWithLaterSiblings) {
    // The reference reports target class 9, while service() creates its objects with 14. The
    // search below must still accept such a service.
    EXPECT_EQ(DbManager::referenceTargetClass(snref(u"x").get()), 9);
    // The layer's first subtree holds nothing of that name: the search must not end there.
    OmxTablePtr table = bv->getOrCreateDiagDataDictionarySpec()->appendTables();
    table->setShortName(u"T");
    ODBObjectPtr wanted = service(bv.object(), u"Wanted");
    ODBObjectPtr found = m.findByShortName(bv.object(), snref(u"Wanted").get());
    EXPECT_EQ(found.get(), wanted.get());
    EXPECT_FALSE(m.findByShortName(bv.object(), snref(u"wanted").get()));   // case-sensitive
    EXPECT_FALSE(m.findByShortName(bv.object(), snref(u"Missing").get()));
}

TEST_F(Navigation, LayerSearchFollowsParentsAndSurvivesCycles) {
    ODBObjectPtr inParent = service(bv.object(), u"FromBase");
    ODBObjectPtr own = service(ev.object(), u"Own");
    // EV names BV as its parent and BV names EV, so following parents alone would go round
    // forever.
    parentRef(ev.object(), bv.object());
    parentRef(bv.object(), ev.object());   // a cycle, as imported data may hold
    // FromBase exists only in BV, so it can be found from EV only by way of the parent reference.
    EXPECT_EQ(m.findByShortNameInLayer(OmxDiagLayerPtr(ev.object()), snref(u"FromBase").get()).get(),
              inParent.get());
    EXPECT_EQ(m.findByShortNameInLayer(OmxDiagLayerPtr(ev.object()), snref(u"Own").get()).get(), own.get());
    // A name found nowhere forces the search through the whole cycle. This is the case that would
    // not end if visited layers were entered again.
    EXPECT_FALSE(m.findByShortNameInLayer(OmxDiagLayerPtr(ev.object()), snref(u"Nowhere").get()));
    EXPECT_FALSE(m.findByShortNameInLayer(OmxDiagLayerPtr(), snref(u"Own").get()));
}

TEST_F(Navigation, GotoReferencedObjectFallsBackToTheEnclosingLayer) {
    ODBObjectPtr target = service(bv.object(), u"Target");
    // Owner and Target are siblings in BV, so the layer that encloses the owner is the one that
    // holds the target.
    ODBObjectPtr owner = service(bv.object(), u"Owner");
    ODBReferencePtr r = snref(u"Target");
    // The IDENT-DESC is detached (no parent connector): resolution fails, no layer above it.
    m.gotoReferencedObject(holder.get(), r.get());
    EXPECT_TRUE(frame.locations.calls.empty());
    // From an object inside the layer the layer search finds the target and goes there.
    m.gotoReferencedObject(owner.get(), r.get());
    ASSERT_EQ(frame.locations.calls.size(), 1u);
    EXPECT_EQ(frame.locations.calls[0], "location " + u8(target->getPath()));
}

// ---------------------------------------------------------------- attachment through parents

namespace {

// A window that is also a view. dbViewOf can get from its CWnd pointer to the DbView part, while a
// plain CWnd yields null.
class ViewWnd : public CWnd, public DbView {};

}  // namespace

TEST(DbViewAttach, ThroughTheParentChainWithTheReadOnlyMark) {
    TempDir tmp;
    // Declared before the windows, so it is destroyed after them and the views can still
    // unregister from it.
    DbManager m(nullptr);
    ASSERT_TRUE(m.openDatabase(tmp.file("a.qyd"), false));
    m.setReadOnly();   // browser mode
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0));
    ViewWnd dialog;
    ASSERT_TRUE(dialog.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 100, 100), &frame, 1));
    CWnd plain;   // a window without a view between the control and the dialog
    ASSERT_TRUE(plain.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 50, 50), &dialog, 2));
    ViewWnd control;
    ASSERT_TRUE(control.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &plain, 3));

    // The nearest view above is the dialog, reached past the plain window. It has no manager yet,
    // so there is nothing to take over.
    control.attachToDbManager();
    EXPECT_EQ(control.getDbManager(), nullptr);   // the dialog is not attached yet
    dialog.attachToDbManager();
    EXPECT_EQ(dialog.getDbManager(), nullptr);    // nothing above it
    dialog.setDbManager(&m);
    EXPECT_FALSE(dialog.isReadOnlyView());        // setDbManager sets no mark
    // Now the dialog has a manager. The control takes it, is registered with it, and gets the
    // read-only mark from the manager's state, as the dialog itself has no mark.
    control.attachToDbManager(&control);
    EXPECT_EQ(control.getDbManager(), &m);
    EXPECT_TRUE(control.isReadOnlyView());
    EXPECT_TRUE(m.isRegistered(&control));
    EXPECT_EQ(dbViewOf(&control), static_cast<DbView*>(&control));
    EXPECT_EQ(dbViewOf(&plain), nullptr);

    // Writable again: the mark stays.
    m.closeDatabase(true, false);
    // The manager's own state follows the new opening, but the control keeps the mark it got when
    // it was attached.
    ASSERT_TRUE(m.openDatabase(tmp.file("a.qyd"), false));
    EXPECT_FALSE(m.isReadOnly());
    EXPECT_TRUE(control.isReadOnlyView());
    // Explicit unregistration before the destructor's leaves the registry consistent.
    control.destroyView();
    EXPECT_FALSE(m.isRegistered(&control));
    EXPECT_TRUE(m.isRegistered(&dialog));
    // After destroyView the call must leave the caller's text as it was.
    CString text(u"unchanged");
    control.getDisplayText(text);
    EXPECT_EQ(u8(text), "unchanged");
    m.closeDatabase(true, false);
}

TEST_F(Navigation, ReferenceResolutionByContextClass) {
    OmxTablePtr table = bv->getOrCreateDiagDataDictionarySpec()->appendTables();
    table->setShortName(u"T");
    orvadb::setText(table.object(), table.object()->getClassMeta()->odxId, u"T.ID");
    ODBObjectPtr row(table->appendTableRows());
    row->setShortName(u"R");
    // The connector is detached, so it has no layer above it. The row can be found only through
    // the table that it refers to.
    OmxTableRowConnectorPtr connector(orvadb::createDetached(db, 339));
    ASSERT_TRUE(connector->setTableRefTarget(table.object()));
    struct Case { const char16_t* text; bool resolved; };
    for (const Case& k : {Case{u"R", true}, Case{u"Missing", false}}) {
        frame.locations.calls.clear();
        EXPECT_EQ(m.resolveReferenceTarget(k.text, connector.object()), k.resolved);
        // A resolved reference also navigates, with exactly one call to the location tree. A
        // failed one must not move the selection.
        EXPECT_EQ(frame.locations.calls.size(), k.resolved ? 1u : 0u);
        if (k.resolved) EXPECT_EQ(frame.locations.calls[0], "location " + u8(row->getPath()));
    }
    // A context without a lookup and a missing context resolve nothing.
    EXPECT_FALSE(m.resolveReferenceTarget(u"R", bv.object()));
    // With no context object there is no class to choose a lookup by, so the call returns false.
    EXPECT_FALSE(m.resolveReferenceTarget(u"R", nullptr));
}
