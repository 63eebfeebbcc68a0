// Every grid that lists references shows a reference that resolves to nothing, marked as a
// reference field shows it, and lets the author delete it or choose its target again.
#include <functional>
#include <set>

#include "list_fixture.h"
#include "lists/GridInstances.h"
#include "platform/orvadb/meta.h"

using namespace liststest;
using kelmot::test::doubleClick;
using kelmot::test::pressKey;

namespace {

using orvadb::ClassMeta;
using orvadb::MemberKind;
using orvadb::MemberMeta;

// Each entry of the included list becomes one brace initializer of NamedGrid, and the trailing
// comma lets the entries follow each other inside the vector's braces. The fill lambda downcasts
// without a check, so it may only be given a list made by the same entry. The spec is read from a
// temporary control that has no window.
#define GRID_CLASS(Name, Parent, Child, ...)                                                                    \
    {#Name, [] { return std::unique_ptr<CEditListControl>(new Name); },                                         \
     [](CEditListControl& list, ODBObject* p) { static_cast<Name&>(list).fillFromParent(Omx##Parent##Ptr(p)); }, \
     Omx##Parent##Ptr::classId, Omx##Child##Ptr::classId, Name().gridSpec()},
// Both members are plain function pointers, so the lambdas assigned to them cannot capture
// anything.
struct NamedGrid {
    const char* name;
    std::unique_ptr<CEditListControl> (*make)();
    void (*fill)(CEditListControl&, ODBObject*);
    DbObjectClass parent, child;
    grid::Spec spec;
};
const std::vector<NamedGrid>& namedGrids() {
    // Built on the first call and shared by later ones; the included file supplies the
    // initializers through GRID_CLASS, which must still be defined here.
    static const std::vector<NamedGrid> grids = {
#include "lists/GridClasses.def"
    };
    return grids;
}
#undef GRID_CLASS

// A class with an empty element name counts as abstract; element itself must not be null.
bool concrete(const ClassMeta* c) { return c && *c->element; }

// Pre-order: a concrete class comes before those derived from it, so the front of the result is
// the class nearest the top.
void concreteSubtree(const ClassMeta* c, std::vector<const ClassMeta*>& out) {
    if (!c) return;
    if (concrete(c)) out.push_back(c);
    for (const ClassMeta* d : c->derived) concreteSubtree(d, out);
}

// A new object of a concrete class that is-a cls, placed where the model lets it stand below
// the root (the shortest chain of owners, each created on the way).
ODBObjectPtr place(ODBObject* root, const ClassMeta* cls) {
    // The search refers to earlier steps by index, because pointers into the vector would dangle
    // when it grows. The root's step has previous -1 and no member.
    struct Step {
        const ClassMeta* cls;
        int previous;
        const MemberMeta* member;
    };
    std::vector<Step> steps{{root->getClassMeta(), -1, nullptr}};
    std::set<const ClassMeta*> seen{root->getClassMeta()};
    // Breadth-first search over classes, not objects: steps grows while it is walked, and nothing
    // is created until a matching class turns up.
    for (size_t i = 0; i < steps.size(); ++i) {
        for (const MemberMeta* m : steps[i].cls->objectMembers) {
            std::vector<const ClassMeta*> candidates;
            concreteSubtree(m->itemClass, candidates);
            for (const ClassMeta* c : candidates) {
                // A class is queued only the first time it is reached, which keeps the shortest
                // chain and ends the search when classes contain each other. The root's class is
                // in the set from the start, so the root is never the answer.
                if (!seen.insert(c).second) continue;
                steps.push_back({c, static_cast<int>(i), m});
                if (!c->isA(cls)) continue;
                std::vector<const Step*> chain;
                // Walks back from the match to the root and reverses the order by inserting at the
                // front. Index 0 is left out because the root already exists. The pointers stay
                // valid since steps no longer grows.
                for (int s = static_cast<int>(steps.size()) - 1; s > 0; s = steps[static_cast<size_t>(s)].previous)
                    chain.insert(chain.begin(), &steps[static_cast<size_t>(s)]);
                ODBObjectPtr owner(root);
                for (const Step* step : chain) {
                    // Each link is created inside the one before it. If one fails, the result is
                    // empty and the owners already created stay in the database.
                    owner = orvadb::createObject(owner.get(), step->member, step->cls->id);
                    if (!owner) return {};
                }
                return owner;
            }
        }
    }
    return {};
}

// The reference collection a grid lists: a reference list, or a list of elements that each
// hold one reference ("Target"); null when the grid lists elements.
struct Collection {
    const MemberMeta* member = nullptr;
    bool ofItems = false;
};

Collection collectionOf(const NamedGrid& g) {
    const ClassMeta* parent = orvadb::classMeta(g.parent);
    Collection c;
    if (!parent) return c;
    std::string_view path = g.spec.collection ? g.spec.collection : "";
    // Keeps the part before the first '|': "X|Y" gives "X", and a path without '|' stays whole
    // because substr accepts npos as the length.
    path = path.substr(0, path.find('|'));
    // These fills are matched by the item class equal to the grid's child class instead of by
    // path; should several members match, the last one wins.
    if (g.spec.fill == grid::Fill::ComparamPlain || g.spec.fill == grid::Fill::ComparamComplex) {
        for (const MemberMeta* m : parent->objectMembers)
            if (m->itemClass && m->itemClass->id == g.child) c = {m, true};
        return c;
    }
    // A dotted path leads through another object, so it is no direct member of the parent and the
    // result stays empty.
    if (path.empty() || path.find('.') != std::string_view::npos) return c;
    const MemberMeta* m = parent->member(path);
    if (m && m->kind == MemberKind::RefList) c = {m, false};
    // When the items are of the child class, the grid lists the elements themselves and the result
    // stays empty. Only a different item class means that each item points at what is shown.
    if (m && m->kind == MemberKind::List && m->itemClass && !orvadb::isA(m->itemClass->id, g.child)) c = {m, true};
    return c;
}

// The holder of an entry: the reference itself or the "Target" of the element.
ODBReferencePtr holderOf(ODBObject* parent, const Collection& c, uint32_t i) {
    if (!c.ofItems) return orvadb::getReferenceAt(parent, c.member, i);
    ODBObject* item = orvadb::getItem(parent, c.member, i);
    return item ? orvadb::getReference(item, item->getClassMeta()->member("Target")) : ODBReferencePtr();
}

uint32_t entries(ODBObject* parent, const Collection& c) {
    return c.ofItems ? orvadb::getItemCount(parent, c.member) : orvadb::getReferenceCount(parent, c.member);
}

// The new entry has no target yet; the caller sets a link or a target on the returned reference.
// For element lists the first concrete item class is used, and null comes back if there is none.
ODBReferencePtr appendEntry(ODBObject* parent, const Collection& c) {
    if (!c.ofItems) return orvadb::insertReference(parent, c.member);
    std::vector<const ClassMeta*> classes;
    concreteSubtree(c.member->itemClass, classes);
    ODBObjectPtr item = classes.empty() ? ODBObjectPtr() : orvadb::createObject(parent, c.member, classes.front()->id);
    return item ? orvadb::getReference(item.get(), item->getClassMeta()->member("Target")) : ODBReferencePtr();
}

// Except for the plain comparam fill, the class is read from entry 0, so an entry must have been
// appended before this is called.
const ClassMeta* targetClassOf(ODBObject* parent, const Collection& c, const NamedGrid& g) {
    if (g.spec.fill == grid::Fill::ComparamPlain) return orvadb::classMeta(eOmxClass_Comparam);
    ODBReferencePtr probe = holderOf(parent, c, 0);
    return probe && probe->getMember() ? probe->getMember()->targetClass : nullptr;
}

// What a host page does on the list's New and Delete: a reference to the target appended, the
// chosen rows' elements of the collection removed.
struct HostPage : DbView {
    // Both pointers are borrowed and must be set before a Delete command arrives.
    CEditListControl* list = nullptr;
    ODBObject* parent = nullptr;
    std::function<void()> onNew;
    int deletes = 0;
    void onNewCommand() override {
        if (onNew) onNew();
    }
    void onDeleteCommand() override {
        ++deletes;
        CArray<int> rows;
        list->getSelectedRows(rows);
        // The row numbers are collected before the first removal, and objects whose parent is not
        // this one are skipped. The single commit after the loop makes the whole deletion one undo
        // step.
        for (INT_PTR i = 0; i < rows.GetSize(); ++i)
            if (ODBObjectPtr o = list->getRowObject(rows[i]); o && o->getParent() == parent) orvadb::removeObject(o.get());
        parent->getDatabase()->commit(true);
    }
};

enum class Road { Enter, DoubleClick };

}  // namespace

TEST(UnresolvedReferences, EveryReferenceGridShowsDeletesAndChoosesAgain) {
    std::vector<std::string> covered;
    for (const NamedGrid& g : namedGrids()) {
        Model m;
        ODB* db = m.manager.getDatabase();
        ODBObject* root = m.manager.getDatabaseRoot().object();
        const Collection c = collectionOf(g);
        // Grids without a reference collection are skipped before anything is placed, and do not
        // appear in covered.
        if (!c.member || g.spec.fill == grid::Fill::ComparamComplex) continue;
        SCOPED_TRACE(g.name);
        ODBObjectPtr parent = place(root, orvadb::classMeta(g.parent));
        ASSERT_TRUE(parent) << "no place for the parent";
        ODBReferencePtr gone = appendEntry(parent.get(), c);
        ASSERT_TRUE(gone);
        // No object in the model is given this ID, so the link stays unresolved.
        gone->setOdxLink(u"gone.target", u"GONE");
        const ClassMeta* targetClass = targetClassOf(parent.get(), c, g);
        ASSERT_TRUE(targetClass);
        ODBObjectPtr target = place(root, targetClass);
        ASSERT_TRUE(target) << "no place for a target of " << targetClass->name;
        // Committed before the undo count is taken, so that a later undo takes back only the
        // list's action and not this setup.
        db->commit(true);
        covered.push_back(g.name);

        Host host;
        std::unique_ptr<CEditListControl> list = g.make();
        list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, CRect(0, 0, 600, 300),
                     &host, 1001);
        clearLayout(u"TEST_UNRESOLVED");
        list->init(&m.manager, u"TEST_UNRESOLVED", g.child);
        list->addColumn(column(1, kColShortName, u"Name"));
        list->finishColumnSetup();
        kelmot::test::showActive(&host);
        HostPage page;
        page.list = list.get();
        page.parent = parent.get();
        // Unregistered at the end of the pass, because the page is a local that dies with it.
        m.manager.registerView(&page);
        g.fill(*list, parent.get());
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(u8(list->GetItemText(0, 0)), "->   GONE::gone.target (unresolved)");

        // Delete, then Ctrl+Z: one step that takes it back.
        const uint32_t steps = db->getUndoCount();
        list->SetFocus();
        list->setCurrentRow(0);
        pressKey(list.get(), Qt::Key_Delete);
        EXPECT_EQ(entries(parent.get(), c), 0u);
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_EQ(page.deletes, 1);
        EXPECT_EQ(db->getUndoCount(), steps + 1);
        db->undo();
        // The undo is followed by a reload notification so that the list is filled again from the
        // restored data.
        m.manager.notifyReload();
        ASSERT_EQ(entries(parent.get(), c), 1u);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(u8(list->GetItemText(0, 0)), "->   GONE::gone.target (unresolved)");

        // Chosen again, by Enter and by a double click: the host's New asks, its choice takes the
        // entry's place, one step; a cancelled choice changes nothing.
        for (Road road : {Road::Enter, Road::DoubleClick}) {
            SCOPED_TRACE(road == Road::Enter ? "Enter" : "double click");
            // An empty handler stands for a cancelled choice: New is called but appends nothing,
            // so the old entry and the undo count must stay as they are.
            page.onNew = [] {};
            list->SetFocus();
            list->setCurrentRow(0);
            const uint32_t before = db->getUndoCount();
            pressKey(list.get(), Qt::Key_Return);
            EXPECT_EQ(db->getUndoCount(), before);
            // The handler only appends, giving two entries for a moment. The count of one checked
            // below therefore shows that the list removed the old entry, and the undo count that
            // both changes form one step.
            page.onNew = [&] { appendEntry(parent.get(), c)->setTarget(target.get()); };
            if (road == Road::Enter) {
                pressKey(list.get(), Qt::Key_Return);
            } else {
                CRect rect;
                list->GetItemRect(0, &rect, LVIR_BOUNDS);
                // press and release, then the second press as the double click
                kelmot::test::click(list.get(), rect.left + 20, rect.CenterPoint().y);
                doubleClick(list.get(), rect.left + 20, rect.CenterPoint().y);
            }
            ASSERT_EQ(entries(parent.get(), c), 1u);
            ODBReferencePtr chosen = holderOf(parent.get(), c, 0);
            EXPECT_EQ(ODBObjectPtr(chosen->getTarget(), false), target);
            EXPECT_EQ(db->getUndoCount(), before + 1);
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(u8(list->GetItemText(0, 0)).find("unresolved"), std::string::npos);
            // Brings the unresolved entry back, which the next road needs as its starting point.
            db->undo();
            m.manager.notifyReload();
            ASSERT_EQ(entries(parent.get(), c), 1u);
            EXPECT_EQ(holderOf(parent.get(), c, 0)->getState(), ODBReference::Unresolved);
            ASSERT_EQ(list->GetItemCount(), 1);
            ASSERT_EQ(u8(list->GetItemText(0, 0)), "->   GONE::gone.target (unresolved)");
        }
        m.manager.unregisterView(&page);
    }
    // The reference lists of the pages, among them the function dictionary's ECU variants and the
    // vehicle links' comparam references.
    for (const char* name : {"CEcuVariantRefControl", "CMultipleEcuJobRefControl", "CPhysicalVehicleLinkComparamRefsControl",
                             "CLoLiComparamRefsControl", "DiagServiceCommParamRefList", "CTablerowRefControl", "DtcRefControl",
                             "CComparamSubsetRefControl", "CGatewayRefsControl", "CECUProxyRefControl", "CInfoComponentsControl"})
        EXPECT_NE(std::find(covered.begin(), covered.end(), std::string(name)), covered.end()) << name;
    // Printed so that the log shows which grids the filter let through.
    std::string all;
    for (const std::string& name : covered) all += name + " ";
    std::printf("reference grids: %s\n", all.c_str());
}
