// The clipboard's copy: which entries a copy makes, in which order, and what it refuses.
#include "tests/clipboard/clipboard_fixture.h"

#include "platform/orvadb/odb.h"

using namespace cliptest;

namespace clipboardcopy {

// Each case gets a fresh model and an empty clipboard, so no content carries over between cases.
// The test splits the copied text at the spaces, looks each name up in the model, calls copy once
// per name, and compares the clipboard's entries after the last call. A case therefore checks both
// the walk along references and what a later copy does to earlier content.
struct CopyCase {
    const char* what;
    const char* copied;   // one or two objects of the model below, "+" appending the second
    const char* entries;  // entriesOf after the copies
};

// B's model: service S refers to request RQ (its parameter P to DOP X with unit U) and twice
// to the same response PR; request RQT refers to a table row and to nothing; ECU variant E to
// its parent layer and, as a DIAG-COMM, to S.
struct CopyModel {
    // Must stay declared before s: members are built in declaration order, and s reads
    // source.root().
    Target source{nullptr, "source.qyd"};
    SmallSource s{source.root()};
    ODBObjectPtr response, table, row, lone, tableRefs, variant;
    CopyModel() {
        response = add(s.layer.get(), "PosResponses", eOmxClass_PosResponse, u"PR");
        // Two separate references with one target, so a walk that added an entry per reference
        // would list PR twice.
        for (int i = 0; i < 2; ++i)
            orvadb::insertReference(s.service.get(), memberOf(s.service.get(), "PosResponseRefs"))->setTarget(response.get());
        table = add(s.dictionary.get(), "Tables", eOmxClass_Table, u"T");
        row = add(table.get(), "TableRows", eOmxClass_TableRow, u"R1");
        lone = add(s.dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"LONE");
        tableRefs = add(s.layer.get(), "Requests", eOmxClass_Request, u"RQT");
        ref(add(tableRefs.get(), "Params", eOmxClass_ParamValue, u"P1").get(), "TableRowRef")->setTarget(row.get());
        // A link text that matches no object in the model, so this reference is set but has no
        // target to copy.
        ref(add(tableRefs.get(), "Params", eOmxClass_ParamValue, u"P2").get(), "DopRef")->setOdxLink(u"NOT.THERE");
        variant = add(s.container.get(), "EcuVariants", eOmxClass_EcuVariant, u"E");
        ref(add(variant.get(), "ParentRefs", eOmxClass_BaseVariantParentRef).get(), "Target")->setTarget(s.layer.get());
        orvadb::insertReference(variant.get(), memberOf(variant.get(), "DiagCommRefs"))->setTarget(s.service.get());
    }
    // Any name not handled here gives an empty handle, which is how "EMPTY" works. A mistyped name
    // in the table does the same and then fails the test, because only EMPTY and UNITSPEC are
    // expected to be refused.
    ODBObjectPtr byName(const std::string& n) const {
        if (n == "UNITSPEC") return child(s.dictionary.get(), "UnitSpec");
        for (const ODBObjectPtr& o : {s.service, s.request, s.dop, response, row, lone, tableRefs, variant})
            if (name(o.get()) == n) return o;
        return {};
    }
};

// The expected order is depth first. For S, the request RQ comes first, then X through P's DopRef
// and U through X's UnitRef, and only then S's next reference, PR. Parameters get no entry of
// their own, since they lie inside the copied request. Only the object handed to copy carries the
// star.
const CopyCase kCopyCases[] = {
    {"a lone object", "LONE", "LONE*"},
    {"two references to one response give one entry, the request's own walked first", "S",
     "S* RQ X U PR"},
    {"references to a table row and an unresolved one", "RQT", "RQT*"},
    {"references to a layer and of a DIAG-COMM", "E", "E*"},
    {"an empty handle keeps the previous content without append", "LONE EMPTY", "LONE*"},
    {"a UNIT-SPEC keeps the previous content without append", "LONE UNITSPEC", "LONE*"},
    {"append keeps the order, the new primary entry behind", "LONE +RQ", "LONE* RQ* X U"},
    {"without append the old content goes", "LONE RQ", "RQ* X U"},
};

}  // namespace clipboardcopy

TEST(ClipboardCopy, EntriesOfEachCopy) {
    for (const clipboardcopy::CopyCase& c : clipboardcopy::kCopyCases) {
        SCOPED_TRACE(c.what);
        clipboardcopy::CopyModel model;
        ObjectClipboard clipboard;
        std::string copied = c.copied;
        size_t at = 0;
        // For "LONE +RQ" the first pass takes "LONE" and moves to 5; the second finds no further
        // space, takes "+RQ" and sets the position to the size, 8, which ends the loop. Names must
        // be separated by exactly one space.
        while (at < copied.size()) {
            size_t end = copied.find(' ', at);
            std::string one = copied.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? copied.size() : end + 1;
            const bool append = one[0] == '+';
            if (append) one.erase(0, 1);
            ODBObjectPtr o = model.byName(one);
            // A refused copy must return false as well as leave the entries alone; the comparison
            // after the loop checks the second half.
            const bool expected = one != "EMPTY" && one != "UNITSPEC";
            EXPECT_EQ(clipboard.copy(o.get(), append), expected) << one;
        }
        EXPECT_EQ(entriesOf(clipboard), c.entries);
    }
}

TEST(ClipboardCopy, APrimaryEntryRecordsItsSourceParentAndIsTheClipboardsOwnCopy) {
    clipboardcopy::CopyModel model;
    ObjectClipboard clipboard;
    ASSERT_TRUE(clipboard.copy(model.row.get(), false));
    OmxClipboardEntryPtr entry = clipboard.getEntry(0);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->getIsPrimary());
    // The copy stands outside the source's tree, so the entry's recorded ID is what still tells
    // which table the row came from.
    EXPECT_EQ(entry->getSourceParentId(), model.table->getId());
    ODBObject* copy = clipboard.getItem(0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, model.row.get());
    EXPECT_EQ(copy->getDatabase(), clipboard.getDatabase());
    EXPECT_EQ(path(copy), "<TableRow::R1>");
    // The source may change or go: the copy stays as it was.
    model.row->setShortName(u"CHANGED");
    orvadb::removeObject(model.table.get());
    model.source.manager.closeDatabase(true, false);
    EXPECT_EQ(name(clipboard.getItem(0)), "R1");
}

// ST1 refers to ST2 and ST2 back to ST1. The walk must recognise ST1 as already taken, although it
// was the starting object and not reached by a reference; otherwise it would list it again or
// never end.
TEST(ClipboardCopy, AnObjectReferredBackToIsCopiedOnce) {
    Target source(nullptr);
    SmallSource s(source.root());
    ODBObjectPtr first = add(s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST1");
    ODBObjectPtr second = add(s.dictionary.get(), "Structures", eOmxClass_Structure, u"ST2");
    ref(add(first.get(), "Params", eOmxClass_ParamValue, u"P").get(), "DopRef")->setTarget(second.get());
    ref(add(second.get(), "Params", eOmxClass_ParamValue, u"P").get(), "DopRef")->setTarget(first.get());
    ObjectClipboard clipboard;
    ASSERT_TRUE(clipboard.copy(first.get(), false));
    EXPECT_EQ(entriesOf(clipboard), "ST1* ST2");
}

TEST(ClipboardCopy, BeforeAnyCopyAndAfterClearTheClipboardIsEmpty) {
    ObjectClipboard clipboard;
    EXPECT_EQ(clipboard.getCount(), 0);
    // Index 0 is already out of range here, and both getters must answer with null.
    EXPECT_FALSE(clipboard.getItem(0));
    EXPECT_FALSE(clipboard.getEntry(0));
    clipboardcopy::CopyModel model;
    ASSERT_TRUE(clipboard.copy(model.s.service.get(), false));
    EXPECT_GT(clipboard.getCount(), 1);
    clipboard.clear();
    EXPECT_EQ(clipboard.getCount(), 0);
    // Clearing drops the database along with the entries, so the next copy has to make a new one.
    EXPECT_FALSE(clipboard.getDatabase());
    EXPECT_TRUE(clipboard.copy(model.lone.get(), false)) << "a new database after clear";
    EXPECT_EQ(entriesOf(clipboard), "LONE*");
}

TEST(ClipboardCopy, BadInputCopiesWhatTheHandleReachesOrNothing) {
    // A detached object, and one of a closed database.
    ObjectClipboard clipboard;
    {
        clipboardcopy::CopyModel model;
        // This handle keeps the request usable after its removal from the layer. Its parameter
        // still refers to X, so X and U are copied too.
        ODBObjectPtr keep = model.s.request;
        orvadb::removeObject(keep.get());
        EXPECT_TRUE(clipboard.copy(keep.get(), false));
        EXPECT_EQ(entriesOf(clipboard), "RQ* X U") << "what the detached request still reaches";
        ODBObjectPtr service = model.s.service;
        model.source.manager.closeDatabase(true, false);
        // Only the first entry is checked after the close; how far the references still lead is
        // left open.
        EXPECT_TRUE(clipboard.copy(service.get(), false));
        EXPECT_EQ(name(clipboard.getItem(0)), "S");
    }
    // A clipboard database that cannot be made.
    ObjectClipboard refused;
    // The switch belongs to the class, not to one clipboard, so it has to be turned off again
    // before other tests copy. The check in between is an EXPECT, since a failing ASSERT would
    // return early and leave it on.
    ObjectClipboard::refuseDatabaseForTests(true);
    clipboardcopy::CopyModel model;
    EXPECT_FALSE(refused.copy(model.lone.get(), false));
    ObjectClipboard::refuseDatabaseForTests(false);
    EXPECT_EQ(refused.getCount(), 0);
    Target target(&refused);
    // Pasting from a clipboard without entries must not leave an undo step in the target.
    refused.paste(target.manager);
    EXPECT_EQ(target.db()->getUndoCount(), 0u);
}

TEST(ClipboardCopy, ALongChainOfReferencesAndACycleEnd) {
    Target source(nullptr);
    SmallSource s(source.root());
    // 100,000 structures in 500 layers, each one's parameter referring to the next one, the last
    // back to the first: the walk neither recurses nor goes round.
    const int layers = 500, perLayer = 200, n = layers * perLayer;
    // Keeps the building of the 100,000 structures out of the undo history.
    source.db()->setUndoRecording(false);
    std::vector<ODBObjectPtr> chain;
    chain.reserve(n);
    for (int l = 0; l < layers; ++l) {
        ODBObjectPtr layer = add(s.container.get(), "BaseVariants", eOmxClass_BaseVariant,
                                 (u"L" + orvadb::fromUtf8(std::to_string(l))).c_str());
        ODBObjectPtr dictionary = child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
        // The names ST0 to ST199 repeat in every layer, so 500 structures share each name. The
        // full count at the end is reached only if objects are told apart by more than their short
        // name.
        for (int i = 0; i < perLayer; ++i)
            chain.push_back(add(dictionary.get(), "Structures", eOmxClass_Structure,
                                (u"ST" + orvadb::fromUtf8(std::to_string(i))).c_str()));
    }
    // Linking needs a second loop because each target must already exist. The modulo closes the
    // ring: for i = 99,999 the next index is 100,000 % 100,000 = 0.
    for (int i = 0; i < n; ++i)
        ref(add(chain[i].get(), "Params", eOmxClass_ParamValue, u"P").get(), "DopRef")->setTarget(chain[(i + 1) % n].get());
    ObjectClipboard clipboard;
    ASSERT_TRUE(clipboard.copy(chain[0].get(), false));
    // Exactly n means that each structure was reached and the first was not added again when the
    // last one referred back to it.
    EXPECT_EQ(clipboard.getCount(), n);
}
