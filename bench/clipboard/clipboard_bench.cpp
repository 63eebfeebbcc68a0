// clipboard_bench [MEGABYTES]: the object clipboard over databases imported from generated ODX
// (default 20 MB; 1 for the smoke run, which also takes a tenth of the counts).
//   copy      1,000 services of one layer with everything they reference   (bar 1 s)
//   paste all that clipboard into an empty database, each pass timed       (bar 3 s)
//   target    100,000 findPasteTarget calls over mixed classes             (bar 50 ms)
//   second    one second pass: 10,000 unresolved references, 2,000 entries (bar 2 s)
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/odx/odx_generator.h"
#include "clipboard/ObjectClipboard.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"

namespace fs = std::filesystem;

namespace clipboardbench {

// Seconds on the monotonic clock. Its zero point is arbitrary, so a value means something only as
// the difference of two readings.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's processor time: on a shared machine the wall time also counts the waits for a core.
double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The name is looked up in the object's own class description, so one list name serves owners of
// different classes. add and child build on this lookup.
const orvadb::MemberMeta* member(const ODBObject* o, const char* name) { return o->getClassMeta()->member(name); }

// Creates an object at the named list or member of the owner. A failed creation skips the naming
// and comes back as a null pointer.
ODBObjectPtr add(ODBObject* owner, const char* list, DbObjectClass cls, const MString& name) {
    ODBObjectPtr o = orvadb::createObject(owner, member(owner, list), cls);
    if (o) o->setShortName(name);
    return o;
}

// An existing child is handed back and a new one made only when there is none, so a second call
// for the same member adds nothing.
ODBObjectPtr child(ODBObject* owner, const char* name, DbObjectClass cls) {
    if (ODBObject* c = orvadb::getChildObject(owner, member(owner, name))) return ODBObjectPtr(c);
    return orvadb::createObject(owner, member(owner, name), cls);
}

// Plain decimal without padding: number("DOP_", 12) gives DOP_12.
MString number(const char* prefix, int i) { return orvadb::fromUtf8(prefix + std::to_string(i)); }

// A manager over a new database file with container D, base variant B and its dictionary and
// UNIT-SPEC, B current.
struct TargetDb {
    fs::path file;
    DbManager manager{nullptr};
    ODBObjectPtr layer, dictionary;
    // The members are built in declaration order, so file is ready and manager exists before this
    // body opens the database. Undo recording goes off before the first object is made, which
    // keeps that cost out of the paste figures.
    TargetDb(const fs::path& dir, const char* name) : file(dir / name) {
        manager.openDatabase(CString(file.string().c_str()), false);
        manager.getDatabase()->setUndoRecording(false);
        ODBObject* root = manager.getDatabaseRoot().object();
        ODBObjectPtr container = add(root, "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"D");
        layer = add(container.get(), "BaseVariants", eOmxClass_BaseVariant, u"B");
        dictionary = child(layer.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
        child(dictionary.get(), "UnitSpec", eOmxClass_UnitSpec);
        // findPasteTarget is given just the manager and a class, so the current layer has to be
        // set on the manager beforehand.
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(layer.get()));
    }
    // Closes the database but leaves its file. main removes the files together with the directory,
    // after the blocks holding the TargetDbs have ended.
    ~TargetDb() { manager.closeDatabase(true, false); }
};

}  // namespace clipboardbench

int main(int argc, char** argv) {
    using namespace clipboardbench;
    // Text that is not a number reads as 0, which also selects the smoke run below.
    const uint64_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20;
    const bool smoke = mb <= 1;
    const int services = smoke ? 100 : 1000, calls = smoke ? 10000 : 100000;
    const int references = smoke ? 1000 : 10000, entries = smoke ? 200 : 2000;
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    // Line buffering makes a figure appear as soon as it is printed, even when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CWinApp app(u"JQV Kelmot");   // the wait cursor and the managers need the application object
    // The process number in the name keeps runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("clipboard_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);

    // ---- a layer of `services` services, gathered from the generated base variants
    const std::string odx = (dir / "generated.odx-d").string();
    // The shift turns megabytes into bytes: 20 becomes 20,971,520.
    odxbench::generateOdx(odx, mb << 20);
    ODB* source = createKelmotDb(nullptr);
    ImportSettings settings;
    settings.setImportProperties(false, false, false, true, true, false, false, false);
    if (!importODXToDatabase(source, {orvadb::fromUtf8(odx)}, nullptr, settings, nullptr, false)) {
        std::fprintf(stderr, "import of %s failed\n", odx.c_str());
        return 1;
    }
    source->setUndoRecording(false);
    OmxKelmotDbPtr root = source->getRoot();
    OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);
    ODBObjectPtr first = container->getBaseVariants(0);
    const orvadb::MemberMeta* comms = member(first.get(), "DiagComms");
    // Variant 0 receives the copies, so the search for more services starts at 1. Both loops test
    // the receiver's count and stop once it holds enough services or the variants run out.
    for (uint32_t v = 1; v < container->getBaseVariantsCount() && orvadb::getItemCount(first.get(), comms) < uint32_t(services); ++v) {
        ODBObject* other = container->getBaseVariants(v).object();
        // n can be read once, because the copies go into the first variant and not into the list
        // being walked. The new name joins both indexes: v = 2 and i = 5 give MOVED_2005, which
        // stays distinct while i is below 1,000.
        for (uint32_t i = 0, n = orvadb::getItemCount(other, comms); i < n && orvadb::getItemCount(first.get(), comms) < uint32_t(services); ++i)
            if (ODBObjectPtr copy = copyObject(orvadb::getItem(other, comms, i), first.get(), comms))
                copy->setShortName(number("MOVED_", static_cast<int>(v * 1000 + i)));
    }
    // The generated data may yield fewer services than wanted, and the first variant may hold more
    // from the start. The smaller number is what gets copied and printed.
    const uint32_t layerServices = std::min<uint32_t>(orvadb::getItemCount(first.get(), comms), services);

    // ---- copy
    ObjectClipboard clipboard;
    double t = now(), c = cpuNow();
    // The flag is false for the first service and true for the later ones, as they are to join one
    // clipboard that the paste figures below then use.
    for (uint32_t i = 0; i < layerServices; ++i) clipboard.copy(orvadb::getItem(first.get(), comms, i), i > 0);
    const double copyTime = now() - t;
    std::printf("copy of %u services with what they reference: %.3f s (cpu %.3f s), %d entries (bar 1 s)\n",
                layerServices, copyTime, cpuNow() - c, clipboard.getCount());

    // ---- Paste all, pass by pass, into an empty database
    {
        TargetDb target(dir, "paste_all.qyd");
        DbManager& m = target.manager;
        // Set before the first pasteObject call, and again on the second manager below, so that
        // the passes made by hand and the driver work in the same mode.
        m.pasteAllMode = 1;
        std::vector<ODBObjectPtr> firstPass;
        t = now();
        for (int i = 0; i < clipboard.getCount(); ++i) {
            OmxClipboardEntryPtr e = clipboard.getEntry(i);
            // Entries not marked primary are passed over here. They are left to
            // pasteRemainingItems, which gets the whole clipboard.
            if (e->getIsPrimary())
                pasteObject(m, ODBObjectPtr(clipboard.getItem(i)), {}, firstPass, e->getSourceParentId(), false);
        }
        // Read before printing, and increased by the time of each later round. Gathering the
        // search scope and writing the output are therefore not in the total.
        double total = now() - t;
        std::printf("paste all, first pass: %.3f s (%zu objects)\n", total, firstPass.size());
        // The list starts with the objects of the first pass and grows round by round. The scope
        // is collected once, after that pass, so the walk from the root meets a database that
        // already holds those objects.
        std::vector<ODBObjectPtr> all = firstPass, scope;
        collectPasteSearchScope(m.getDatabaseRoot().object(), scope);
        int passes = 0;
        for (;;) {
            const size_t before = all.size();
            t = now();
            pasteRemainingItems(m, clipboard, all, scope);
            const double pass = now() - t;
            total += pass;
            ++passes;
            std::printf("paste all, second pass round %d: %.3f s (%zu objects)\n", passes, pass, all.size() - before);
            // A round that adds nothing ends the loop, and it is timed and counted too: rounds
            // adding 300, 20 and 0 objects make 3 passes. The second test is a backstop that ends
            // the loop after one round more than the clipboard has entries.
            if (all.size() == before || passes > clipboard.getCount()) break;
        }
        // This block runs the passes itself, so it also empties the manager's list, once the last
        // round is over.
        m.pastedCopies.clear();
        std::printf("paste all: %.3f s in %d passes of the second kind (bar 3 s)\n", total, passes);
        // the driver itself on a fresh database, for the same work end to end
        TargetDb again(dir, "paste_all_driver.qyd");
        again.manager.pasteAllMode = 1;
        t = now();
        c = cpuNow();
        clipboard.paste(again.manager);
        std::printf("paste all through the driver: %.3f s (cpu %.3f s; bar 3 s)\n", now() - t, cpuNow() - c);
    }

    // ---- target resolution
    {
        TargetDb target(dir, "targets.qyd");
        // The modulus 12 in the loop below must match the length of this list. With 100,000 calls
        // a class gets 8,333 turns, and the first four get one more.
        const DbObjectClass classes[] = {eOmxClass_DiagService, eOmxClass_Request, eOmxClass_DataObjectProp, eOmxClass_Unit, eOmxClass_Table, eOmxClass_Param, eOmxClass_ComparamRef, eOmxClass_DiagLayerContainer, eOmxClass_Session, eOmxClass_AdditionalAudience, eOmxClass_Protocol, eOmxClass_KelmotDb};
        size_t found = 0;
        t = now();
        // Counting the answers uses the result of each call and shows how many of the classes
        // found a target.
        for (int i = 0; i < calls; ++i) found += findPasteTarget(target.manager, classes[i % 12]) ? 1 : 0;
        std::printf("%d findPasteTarget calls over mixed classes: %.1f ms (%zu answered; bar 50 ms)\n", calls,
                    (now() - t) * 1000, found);
    }

    // ---- one second pass: `references` unresolved references against `entries` entries
    {
        TargetDb from(dir, "second_source.qyd");
        TargetDb target(dir, "second_target.qyd");
        std::vector<ODBObjectPtr> dops;
        // One fewer than entries, because the request itself takes the remaining place: 1,999 data
        // objects and the request make 2,000.
        for (int i = 0; i < entries - 1; ++i) {
            dops.push_back(add(from.dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, number("DOP_", i)));
            // Same names, other IDs: the pasted references do not resolve by themselves.
            ODBObjectPtr existing = add(target.dictionary.get(), "DataObjectProps", eOmxClass_DataObjectProp, number("DOP_", i));
            orvadb::setText(existing.get(), existing->getClassMeta()->odxId, number("TARGET.DOP_", i));
        }
        ODBObjectPtr request = add(from.layer.get(), "Requests", eOmxClass_Request, u"RQ");
        for (int i = 0; i < references; ++i) {
            ODBObjectPtr p = add(request.get(), "Params", eOmxClass_ParamValue, number("P_", i));
            // The targets are dealt out in turn, so P_0 and P_1999 both point at DOP_0 when there
            // are 1,999. There are more references than data objects, so each one is referenced,
            // and copying the request alone brings them all along.
            orvadb::getReference(p.get(), member(p.get(), "DopRef"))->setTarget(dops[i % dops.size()].get());
        }
        ObjectClipboard many;
        many.copy(request.get(), false);
        std::vector<ODBObjectPtr> all;
        // Pastes the request without its data objects. The pasted copy is the first object in the
        // list, and the walk below starts from it.
        pasteObject(target.manager, ODBObjectPtr(many.getItem(0)), {}, all, 0, false);
        std::vector<ODBObjectPtr> scope;
        collectPasteSearchScope(target.manager.getDatabaseRoot().object(), scope);
        // Counts the references still unresolved in the pasted tree, before the clock starts. An
        // explicit stack replaces recursion, and the children of every list are pushed, so the
        // parameters under the request are reached.
        size_t unresolved = 0;
        std::vector<ODBObject*> stack{all[0].get()};
        while (!stack.empty()) {
            ODBObject* o = stack.back();
            stack.pop_back();
            for (const ODBReferencePtr& r : orvadb::ownReferences(o)) unresolved += r->getState() == ODBReference::Unresolved;
            for (uint32_t l = 0; l < o->getListCount(); ++l)
                for (uint32_t i = 0; i < o->getChildCount(l); ++i) stack.push_back(o->getChild(l, i));
        }
        t = now();
        c = cpuNow();
        // A single round, not repeated until nothing is added as in the paste above, because the
        // bar is for one pass.
        pasteRemainingItems(target.manager, many, all, scope);
        std::printf("second pass of %zu unresolved references against %d entries: %.3f s (cpu %.3f s; bar 2 s)\n",
                    unresolved, many.getCount(), now() - t, cpuNow() - c);
    }
    // The TargetDbs above have closed with their blocks. The source came as a plain pointer from
    // createKelmotDb and is released by hand before its directory goes.
    source->release();
    // With an error code the removal reports a failure instead of throwing, so a leftover file
    // does not change the exit status.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
