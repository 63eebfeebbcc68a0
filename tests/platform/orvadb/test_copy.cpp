// Deep copy between databases, and concurrent use of one database.
#include "support.h"

#include <atomic>
#include <thread>

using namespace odbtest;

namespace {

// Copies a request with its parameters, references and foreign content into a second database,
// then follows its links there before and after their target arrives. A separate test lets one
// thread add and remove parameters while another reads the same list, and checks the final count.
// Both run on in-memory models that are released at the end.
TEST(Copy, DeepCopyIntoAnotherDatabaseKeepsReferencesAndExtras) {
    REQUIRE_MODEL();
    ODB* src = createKelmotDb(nullptr);
    ODB* clip = createKelmotDb(nullptr);
    SmallModel s(src), c(clip);
    ODBObjectPtr dop = add(ddds(s.bv.get()).get(), kDataObjectProp, u"DOP");
    setId(dop.get(), u"BV.DOP");
    ODBObjectPtr req = add(s.bv.get(), kRequest, u"RQ");
    ODBObjectPtr par = add(req.get(), kParam, u"P");
    fillScalars(par.get(), true);
    addForeign(req.get(), {1, ForeignKind::Element, "<X/>"});
    // the request's parameters refer to the DOP (outside the copy) and to nothing at all
    const MemberMeta* refm = nullptr;
    // Stays empty if no parameter class has a reference. Otherwise the loop stops at the first
    // fit, and refm keeps the member that belongs to this class.
    ODBObjectPtr holder;
    for (const ClassMeta* pc : allClasses()) {
        if (!pc->isA(classMeta(kParam)) || !(refm = firstOfKind(pc, MemberKind::Ref))) continue;
        holder = add(req.get(), pc->id, u"WithRef");
        break;
    }
    ASSERT_TRUE(holder) << "no parameter class with a reference";
    getReference(holder.get(), refm)->setOdxLink(u"BV.DOP");
    // The same class as the holder, so refm is valid for it as well.
    ODBObjectPtr dangling = add(req.get(), holder->getClassId(), u"Dangling");
    getReference(dangling.get(), refm)->setOdxLink(u"NOT.THERE", u"BV", u"LAYER");

    std::vector<ODBObjectPtr> referenced = collectReferencedObjects(req.get());
    // Two parameters hold links, but the one to NOT.THERE has no object to collect.
    ASSERT_EQ(referenced.size(), 1u);
    EXPECT_EQ(referenced[0], dop);

    ODBObjectPtr copy = copyObject(req.get(), c.bv.get(), holderOf(c.bv.get(), kRequest));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getDatabase(), clip);
    EXPECT_EQ(dump(copy.get()), dump(req.get()));
    EXPECT_NE(copy.get(), req.get());
    // the reference resolves in the clipboard once its target is copied there too
    ODBObjectPtr copiedHolder(findItem(copy.get(), holderOf(copy.get(), kParam), u"WithRef"));
    EXPECT_FALSE(ODBObjectPtr(getReference(copiedHolder.get(), refm)->getTarget(), false));
    ODBObjectPtr dopCopy = copyObject(dop.get(), ddds(c.bv.get()).get(), dop->getOwnerMember());
    ASSERT_TRUE(dopCopy);
    // The reference was not touched in between: it keeps the id BV.DOP, which finds an object as
    // soon as the clipboard has one with that id.
    EXPECT_EQ(ODBObjectPtr(getReference(copiedHolder.get(), refm)->getTarget(), false), dopCopy);
    ODBObjectPtr copiedDangling(findItem(copy.get(), holderOf(copy.get(), kParam), u"Dangling"));
    EXPECT_EQ(u8(getReference(copiedDangling.get(), refm)->getIdRef()), "NOT.THERE");
    // the copy is one undoable insert in the target; the source is unchanged
    clip->commit(true);
    clip->undo();
    EXPECT_FALSE(dopCopy->getParent());
    // The root does not fit into a list of requests, so the copy is refused with an empty result.
    EXPECT_FALSE(copyObject(s.root.get(), c.bv.get(), holderOf(c.bv.get(), kRequest)));
    src->release();
    clip->release();
}

TEST(Threads, WorkerWritesWhileAnotherThreadReads) {
    REQUIRE_MODEL();
    ODB* db = createKelmotDb(nullptr);
    SmallModel m(db);
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    const MemberMeta* params = holderOf(req.get(), kParam);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Without this, the thousands of edits below would be recorded for undo.
        db->setUndoRecording(false);
        for (int i = 0; i < 3000; ++i) {
            ODBObjectPtr p = createObject(req.get(), params, kParam);
            p->setShortName(u16("P" + std::to_string(i)));
            // Removes the first item on every third pass, at i = 0, 3, 6 and so on: 3000 added
            // less 1000 removed leaves the 2000 checked at the end.
            if (i % 3 == 0) removeObject(getItem(req.get(), params, 0));
        }
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        uint32_t n = getItemCount(req.get(), params);
        // The worker may remove items between the count and this call, so the index can be past
        // the end by now and the result is tested before use. The handle keeps the object alive
        // while its path is read.
        ODBObjectPtr last = n ? itemRef(req.get(), params, n - 1) : ODBObjectPtr();
        if (last) seen += last->getPath().size();
        ODBObjectPtr copy = req;   // handles counted from two threads
    }
    // The worker uses locals of this test by reference, so it has to end before the final checks
    // and the release.
    worker.join();
    EXPECT_EQ(getItemCount(req.get(), params), 2000u);
    EXPECT_EQ(req->getRefCount() > 0, true);
    db->release();
    (void)seen;
}

}  // namespace
