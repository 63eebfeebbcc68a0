// The default names of appended and inserted list items: "<Class>_<n>", n the first number from
// the list's new length on that no sibling has, whatever renames, removals and undos came before.
#include "support.h"

#include "platform/orvadb/omx.h"

using namespace odbtest;

namespace {

// The name the next new item must take, found by looking at every sibling.
MString expectedName(const OmxKelmotDbPtr& root)
{
    const uint32_t count = root->getComparamSubsetsCount();
    for (uint32_t n = count + 1;; ++n) {
        const MString name = fromUtf8("ComparamSubset_" + std::to_string(n));
        bool taken = false;
        for (uint32_t i = 0; i < count && !taken; ++i)
            taken = root->getComparamSubsets(i)->getShortName() == name;
        if (!taken)
            return name;
    }
}

struct Step {
    enum Kind { Append, Insert, Remove, Rename, Adopt, Move, Undo, Redo } kind;
    uint32_t index = 0;
    const char16_t* name = u"";
    const char16_t* expected = nullptr;   // the new item's name where it is worth spelling out
};

TEST(DefaultNames, NewItemsTakeTheFirstFreeNumberFromTheListsLength)
{
    REQUIRE_MODEL();
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    const Step steps[] = {
        {Step::Append, 0, u"", u"ComparamSubset_1"},
        {Step::Append, 0, u"", u"ComparamSubset_2"},
        {Step::Append, 0, u"", u"ComparamSubset_3"},
        {Step::Rename, 0, u"ComparamSubset_5"},
        {Step::Append, 0, u"", u"ComparamSubset_4"},
        {Step::Append, 0, u"", u"ComparamSubset_6"},   // 5 is taken by the rename
        {Step::Remove, 1},
        {Step::Append, 0, u"", u"ComparamSubset_7"},
        {Step::Undo},                                   // the append of _7 again
        {Step::Append, 0, u"", u"ComparamSubset_7"},
        {Step::Undo},
        {Step::Undo},                                   // the removal of _2: back in the list
        {Step::Append, 0, u"", u"ComparamSubset_7"},
        {Step::Rename, 2, u"Renamed"},
        {Step::Remove, 3},
        {Step::Insert, 0, u"", u"ComparamSubset_8"},    // 6 and 7 are taken
        {Step::Adopt, 0, u"ComparamSubset_9"},          // a named object put into the list
        {Step::Append, 0, u"", u"ComparamSubset_10"},
        {Step::Append},
        {Step::Move, 2},
        {Step::Undo},                                   // the rename to "Renamed" stays; the append goes
        {Step::Redo},
        {Step::Rename, 4, u""},
        {Step::Append},
        {Step::Insert, 3},
        // only the same text counts: a leading zero or another base is another name
        {Step::Rename, 0, u"ComparamSubset_014"},
        {Step::Rename, 1, u"ComparamSubset_15"},
        {Step::Rename, 2, u"Comparam_16"},
        {Step::Append, 0, u"", u"ComparamSubset_14"},
        {Step::Append, 0, u"", u"ComparamSubset_16"},
        {Step::Undo},
        {Step::Undo},
        {Step::Append, 0, u"", u"ComparamSubset_14"},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        const Step& s = steps[k];
        SCOPED_TRACE("step " + std::to_string(k));
        const MString expected = expectedName(root);
        OmxComparamSubsetPtr made;
        switch (s.kind) {
        case Step::Append: made = root->appendComparamSubsets(); break;
        case Step::Insert: made = root->insertComparamSubsets(s.index); break;
        case Step::Remove: ASSERT_TRUE(root->removeComparamSubsets(root->getComparamSubsets(s.index).object())); break;
        case Step::Rename: root->getComparamSubsets(s.index)->setShortName(s.name); break;
        case Step::Adopt: {
            ODBObjectPtr o = createDetached(db, 331);
            o->setShortName(s.name);
            ASSERT_TRUE(insertObject(root.object(), holderOf(root.object(), 331), o.get(), -1));
            break;
        }
        case Step::Move: root->moveComparamSubsetsDown(s.index); break;
        case Step::Undo: db->undo(); break;
        case Step::Redo: db->redo(); break;
        }
        db->commit(true);
        if (s.kind == Step::Append || s.kind == Step::Insert) {
            ASSERT_TRUE(made);
            EXPECT_EQ(toUtf8(made->getShortName()), toUtf8(expected));
            if (s.expected)
                EXPECT_EQ(toUtf8(made->getShortName()), toUtf8(s.expected));
        }
    }
    db->release();
}

} // namespace
