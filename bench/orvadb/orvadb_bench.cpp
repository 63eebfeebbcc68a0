// Object database benchmark: a generated model of about 1,000,000 objects (layers, services,
// requests, parameters, DOPs, units); create, full write, open, incremental write, undo, memory,
// the first step after the open, and the open after a write that was cut off.
// The size of the model may be given as the argument; one line per figure. Also the time of
// appends to one list, at two sizes.
#include "bench/orvadb/model_generator.h"
#include "platform/orvadb/orvadb.h"

#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvadb;
using orvadbbench::Gen;
using orvadbbench::holderOf;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

size_t rssBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Processor seconds of n appends to one list, each new item taking its default name; the best
// of three, as the machine may be shared.
double appendSeconds(uint32_t n) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        ODB* db = createKelmotDb(nullptr);
        db->setUndoRecording(false);
        OmxDiagDataDictionarySpecPtr dictionary =
            db->getRoot()->appendDiagLayerContainers()->appendBaseVariants()->getOrCreateDiagDataDictionarySpec();
        const double t0 = cpuSeconds();
        for (uint32_t i = 0; i < n; ++i) dictionary->appendDataObjectProps();
        best = std::min(best, cpuSeconds() - t0);
        db->release();
    }
    return best;
}

}  // namespace

// The open figures, measured in a process of their own: bench --open <file> <objects> <text bytes>
int openOnly(const char* path, size_t objects, size_t textBytes) {
    size_t rss0 = rssBytes();
    auto t0 = Clock::now();
    ODB* opened = openKelmotDb(fromUtf8(path).c_str(), false);
    double tOpen = seconds(t0);
    size_t rss1 = rssBytes();
    std::printf("open: %.0f objects/s (%.2f s, %s)\n", objects / tOpen, tOpen, opened ? "ok" : "FAILED");
    std::printf("memory after open: %.0f bytes/object resident, %.0f bytes/object apart from text contents\n",
                double(rss1 - rss0) / objects, (double(rss1) - double(rss0) - double(textBytes)) / objects);
    if (opened) {
        // the user's first keystroke: one changed name, one step
        OmxKelmotDbPtr root = opened->getRoot();
        ODBObject* container = getItem(root.get(), holderOf(root.get(), eOmxClass_DiagLayerContainer), 0);
        auto t1 = Clock::now();
        const bool changed = container && setTextUtf8(container, container->getClassMeta()->shortName, "FIRST-STEP");
        opened->commit(true);
        const double tStep = seconds(t1);
        // the recovery copy that step leaves, whenever it is written
        const std::filesystem::path file(path);
        const std::filesystem::path copy = file.parent_path() / ("~" + file.stem().string() + ".~od");
        while (!std::filesystem::exists(copy) && seconds(t1) < 10) usleep(1000);
        const double tCopy = seconds(t1);
        std::printf("first step after opening the database of %zu objects: %.2f ms (%s; its recovery copy %s)\n", objects,
                    tStep * 1e3, changed ? "ok" : "FAILED",
                    std::filesystem::exists(copy) ? ("there " + std::to_string(int(tCopy * 1e3)) + " ms after the step").c_str()
                                                  : "not written");
        root = nullptr;
        opened->release();
    }
    return opened ? 0 : 1;
}

// The first open after a writer died inside a write of `changed` objects: bench --recover <file> <changed>
int recoverOnly(const char* path, const char* changed) {
    // the writer, ending inside its write; its small cache spills changed pages into the file
    // before the end, as a large write does
    pid_t pid = fork();
    if (pid == 0) {
        sqlite3* s = nullptr;
        std::string sql = "PRAGMA cache_size=100; BEGIN; UPDATE objects SET data = data || x'00' WHERE id IN "
                          "(SELECT id FROM objects WHERE id % 10 = 0 LIMIT " + std::string(changed) + ")";
        _exit(sqlite3_open(path, &s) == SQLITE_OK && sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    double journal = double(std::filesystem::file_size(std::string(path) + "-journal", ec)) / 1e6;
    auto t0 = Clock::now();
    ODB* opened = openKelmotDb(fromUtf8(path).c_str(), false);
    double t = seconds(t0);
    std::printf("open after a cut-off write of %s changed objects: %.2f s with the rollback of a %.1f MB journal (%s)\n",
                changed, t, journal, opened && opened->wasRecovered() ? "ok" : "FAILED");
    if (opened) opened->release();
    return opened ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--open")
        return openOnly(argv[2], std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10));
    if (argc == 4 && std::string_view(argv[1]) == "--recover") return recoverOnly(argv[2], argv[3]);
    if (!classMeta(eOmxClass_KelmotDb)) {
        std::printf("no model table: nothing to measure\n");
        return 1;
    }
    const double small = appendSeconds(10000), large = appendSeconds(100000);
    std::printf("100,000 appends to one list: %.3f s of processor time; 10,000: %.3f s (ratio %.1f, bar 12)\n", large, small,
                large / small);

    // the size of the generated model: the argument, else a million objects
    const size_t size = argc == 2 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvadb-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::u16string file = fromUtf8((dir / "bench.qyd").string());

    malloc_trim(0);
    size_t rss0 = rssBytes();
    ODB* db = createKelmotDb(nullptr);
    db->setUndoRecording(false);
    Gen g{db};
    auto t0 = Clock::now();
    orvadbbench::build(g, size);
    double tCreate = seconds(t0);
    size_t rss1 = rssBytes();
    std::printf("objects: %zu\n", g.objects);
    std::printf("create: %.0f objects/s (%.2f s)\n", g.objects / tCreate, tCreate);
    std::printf("memory: %.0f bytes/object resident, %.0f bytes/object apart from text contents\n",
                double(rss1 - rss0) / g.objects, double(rss1 - rss0 - g.textBytes) / g.objects);

    t0 = Clock::now();
    bool ok = db->write(file.c_str());
    double tWrite = seconds(t0);
    std::printf("full write: %.0f objects/s (%.2f s, %s, %.1f MB)\n", g.objects / tWrite, tWrite, ok ? "ok" : "FAILED",
                std::filesystem::file_size(dir / "bench.qyd") / 1e6);

    // incremental write after changing 100 objects
    const MemberMeta* sem = nullptr;
    for (size_t i = 0; i < 100 && i < g.some.size(); ++i) {
        ODBObject* o = g.some[i].get();
        sem = o->getClassMeta()->memberByXml("SEMANTIC", MemberForm::Attr);
        if (sem) setTextUtf8(o, sem, "CHANGED");
    }
    t0 = Clock::now();
    ok = db->write();
    double tInc = seconds(t0);
    std::printf("incremental write of 100 changes: %.1f ms (%.2f%% of a full write, %s)\n", tInc * 1e3,
                100 * tInc / tWrite, ok ? "ok" : "FAILED");

    // undo of one step of 10,000 changes
    db->setUndoRecording(true);
    db->commit(true);
    size_t changed = 0;
    OmxKelmotDbPtr root = db->getRoot();
    struct Ctx { size_t* n; } ctx{&changed};
    std::vector<ODBObjectPtr> targets;
    for (const ODBObjectPtr& s : g.some) targets.push_back(s);
    ODBObject* cont = getItem(root.get(), holderOf(root.get(), eOmxClass_DiagLayerContainer), 0);
    ODBObject* layer = getItem(cont, holderOf(cont, eOmxClass_BaseVariant), 0);
    const MemberMeta* reqs = holderOf(layer, eOmxClass_Request);
    for (uint32_t r = 0; changed < 10000 && r < getItemCount(layer, reqs); ++r) {
        ODBObject* req = getItem(layer, reqs, r);
        const MemberMeta* ps = holderOf(req, eOmxClass_Param);
        for (uint32_t p = 0; changed < 10000 && p < getItemCount(req, ps); ++p) {
            ODBObject* par = getItem(req, ps, p);
            if (const MemberMeta* m = par->getClassMeta()->memberByXml("SEMANTIC", MemberForm::Attr)) {
                setTextUtf8(par, m, "UNDO-ME");
                ++changed;
            }
        }
    }
    (void)ctx;
    db->commit(true);
    t0 = Clock::now();
    db->undo();
    double tUndo = seconds(t0);
    std::printf("undo of a step of %zu changes: %.1f ms\n", changed, tUndo * 1e3);
    db->release();

    // open in a fresh process, as a user opens a file
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::string objects = std::to_string(g.objects), texts = std::to_string(g.textBytes);
        std::string path = toUtf8(file);
        execl("/proc/self/exe", "orvadb_bench", "--open", path.c_str(), objects.c_str(), texts.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::fflush(stdout);
    pid = fork();
    if (pid == 0) {
        std::string path = toUtf8(file);
        execl("/proc/self/exe", "orvadb_bench", "--recover", path.c_str(), "100000", nullptr);
        _exit(127);
    }
    waitpid(pid, &status, 0);
    if (!getenv("KEEP")) std::filesystem::remove_all(dir); else std::printf("%s\n", (dir / "bench.qyd").c_str());
    return 0;
}
