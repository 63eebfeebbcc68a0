// odx_bench [MEGABYTES...]: import and export speed of generated ODX (default 10, 50, 150 MB),
// with the floors of libxml2 alone: a streaming read with no model, and writing the same
// document's nodes with the XML writer; the .qyd save and the consistency check of the imported
// database against the import. First, the fixed cost of a new database: a document of under 1 KB
// imported into a new database file against the reopening of the saved file (medians of 20).
#include "bench/odx/odx_generator.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "platform/orvadb/odx/xml_input.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The clock's starting point is arbitrary, so just the difference between two calls has a meaning.
double wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ratios are taken on the process's CPU time: a busy machine stretches wall-clock times of the
// floor and of the import unequally.
double now()
{
    // Counts the CPU time of all threads of the process, without time spent waiting for the disk.
    // 3 s and 250,000,000 ns give 3.25.
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Peak resident memory since the last reset, in bytes.
void resetPeak()
{
    // On Linux, writing 5 here sets the peak back to the present resident size. The stream is a
    // temporary, so it is flushed and closed at the end of the statement and the reset holds from
    // the next line on.
    std::ofstream("/proc/self/clear_refs") << "5";
}
uint64_t peakBytes()
{
    // The kernel gives the value in kB after the six characters of the label, and strtoull skips
    // the blanks: "VmHWM:   2048 kB" gives 2,097,152 bytes. The result is 0 if the line or the
    // file is not there.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}
uint64_t currentBytes()
{
    // Same parsing as for the peak; this label also has six characters, so the offset is the same.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

// Reads the file node by node and keeps nothing but a count. The count times 0.0 adds nothing to
// the seconds returned, yet keeps it in use. The loop stops at the first result other than 1, be
// it the end or an error.
double bareRead(const std::string& path)
{
    double t = now();
    odx::SafeXmlReader r;
    r.openFile(path, path);
    long nodes = 0;
    while (r.next() == 1)
        ++nodes;
    return now() - t + nodes * 0.0;
}

// libxml2's SAX2 push parser with no model: the floor of a reader that would not go through the
// streaming reader's node tree.
void countElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                  const xmlChar**)
{
    // ctx is the user data given to xmlCreatePushParserCtxt, here the address of the element
    // counter.
    ++*static_cast<long*>(ctx);
}
void ignoreCharacters(void*, const xmlChar*, int) {}

double barePushParse(const std::string& path)
{
    double t = now();
    xmlSAXHandler sax{};
    // libxml2 calls the namespace-aware startElementNs only if this mark is set. Without it the
    // parser would use the older callbacks, which are null here, and the count would stay 0.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = countElement;
    sax.characters = ignoreCharacters;
    long elements = 0;
    std::ifstream in(path, std::ios::binary);
    char chunk[1 << 16];
    // Created without a first chunk, so that the options are in force before the parser sees a
    // byte.
    xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&sax, &elements, nullptr, 0, path.c_str());
    xmlCtxtUseOptions(ctx, odx::safeXmlParseOptions());
    // The last read comes up short and fails, but gcount still tells how much arrived. A file of
    // 150,000 bytes is passed on as 65,536, 65,536 and 18,928; the next read gives 0 and ends the
    // loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        xmlParseChunk(ctx, chunk, static_cast<int>(in.gcount()), 0);
    // The final argument of 1 tells the push parser that the document is complete.
    xmlParseChunk(ctx, nullptr, 0, 1);
    xmlFreeParserCtxt(ctx);
    return now() - t + elements * 0.0;
}

// Counts the output and drops it, so no disk time enters the floor. Returning len reports the
// whole block as written.
int sink(void* ctx, const char*, int len)
{
    *static_cast<uint64_t*>(ctx) += static_cast<uint64_t>(len);
    return len;
}

// Time of writing the document's nodes through the XML writer, without the reading.
double bareWrite(const std::string& path, double readTime)
{
    uint64_t written = 0;
    double t = now();
    // The writer takes over the output buffer, so freeing the writer at the end releases both.
    xmlTextWriterPtr w = xmlNewTextWriter(xmlOutputBufferCreateIO(sink, nullptr, &written, nullptr));
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
    odx::SafeXmlReader r;
    r.openFile(path, path);
    while (r.next() == 1) {
        xmlTextReaderPtr x = r.raw();
        switch (xmlTextReaderNodeType(x)) {
        case XML_READER_TYPE_ELEMENT: {
            // Asked before the move to the attributes, because after that move the reader stands
            // on an attribute and would answer no.
            bool empty = xmlTextReaderIsEmptyElement(x);
            xmlTextWriterStartElement(w, xmlTextReaderConstName(x));
            if (xmlTextReaderMoveToFirstAttribute(x) == 1) {
                do
                    xmlTextWriterWriteAttribute(w, xmlTextReaderConstName(x), xmlTextReaderConstValue(x));
                while (xmlTextReaderMoveToNextAttribute(x) == 1);
                xmlTextReaderMoveToElement(x);
            }
            // The reader reports no end node for an element written as <A/>, so it is closed here.
            // Otherwise the following elements would be nested inside it.
            if (empty)
                xmlTextWriterEndElement(w);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            xmlTextWriterEndElement(w);
            break;
        case XML_READER_TYPE_TEXT:
            xmlTextWriterWriteString(w, xmlTextReaderConstValue(x));
            break;
        // Whitespace between elements is dropped too; the writer makes its own indentation.
        default:
            break;
        }
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    // The loop has read the file again while writing, so the time of a plain read of the same file
    // is taken off: 3.0 s in all with 1.8 s for reading leaves 1.2 s.
    return now() - t - readTime;
}

long quiet(const char16_t*, long, long) { return 0; }

// A complete document with one base variant and one data object, so small that the fixed cost of a
// database outweighs that of its content.
const char* kSmallDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ODX MODEL-VERSION=\"2.2.0\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<DIAG-LAYER-CONTAINER ID=\"DLC.Small\">\n<SHORT-NAME>Small</SHORT-NAME>\n<BASE-VARIANTS>\n"
    "<BASE-VARIANT ID=\"BV.Small\">\n<SHORT-NAME>BV_Small</SHORT-NAME>\n<LONG-NAME>A small engine unit</LONG-NAME>\n"
    "<DIAG-DATA-DICTIONARY-SPEC>\n<DATA-OBJECT-PROPS>\n<DATA-OBJECT-PROP ID=\"BV.Small.DOP\">\n"
    "<SHORT-NAME>DOP_Temp</SHORT-NAME>\n<COMPU-METHOD>\n<CATEGORY>IDENTICAL</CATEGORY>\n</COMPU-METHOD>\n"
    "<DIAG-CODED-TYPE xsi:type=\"STANDARD-LENGTH-TYPE\" BASE-DATA-TYPE=\"A_UINT32\">\n<BIT-LENGTH>8</BIT-LENGTH>\n"
    "</DIAG-CODED-TYPE>\n<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/>\n</DATA-OBJECT-PROP>\n</DATA-OBJECT-PROPS>\n"
    "</DIAG-DATA-DICTIONARY-SPEC>\n</BASE-VARIANT>\n</BASE-VARIANTS>\n</DIAG-LAYER-CONTAINER>\n</ODX>\n";

double median(std::vector<double> v)
{
    // The vector is a copy, so the caller's order is kept. For an even number of values this takes
    // the upper of the two middle ones: of 20, the eleventh smallest.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall-clock times: the new database's file costs the disk's time as well.
void smallDocument(const std::filesystem::path& dir)
{
    const std::string path = (dir / "small.odx-d").string();
    // The temporary stream is closed at the end of this statement, so the size read next is that
    // of the whole file.
    std::ofstream(path) << kSmallDocument;
    const uint64_t bytes = std::filesystem::file_size(path);
    std::vector<double> imports, reopens;
    bool lossless = true;
    for (int i = 0; i < 20; ++i) {
        odx::RoundTripResult r = odx::roundTripFile(path, (dir / "small").string());
        // One lossy round among the 20 is enough to mark the whole figure.
        lossless = lossless && r.lossless;
        imports.push_back(r.seconds.import);
        reopens.push_back(r.seconds.reopen);
    }
    std::printf("%llu bytes: import into a new database %.1f ms, reopening of its saved database %.1f ms "
                "(medians of 20): %.2fx%s\n",
                static_cast<unsigned long long>(bytes), median(imports) * 1e3, median(reopens) * 1e3,
                median(imports) / median(reopens), lossless ? "" : ", NOT LOSSLESS");
    // Flushed at once, so the line shows before the long imports even when the output goes to a
    // pipe.
    std::fflush(stdout);
}

// Set back to 0 before each import, so the limit on printed warnings applies to each size
// separately.
int warnings = 0;
// The first letter of a message tells its kind. Warnings are all counted but just the first five
// printed, since the counter is raised before the limit is tested: 12 warnings give five lines and
// a count of 12. Errors are printed without a limit.
long countWarnings(const char16_t* m, long, long)
{
    if (m && m[0] == u'W' && ++warnings <= 5)
        std::fprintf(stderr, "%s\n", orvadb::toUtf8(m).c_str());
    if (m && m[0] == u'E') {
        std::string s = orvadb::toUtf8(m);
        std::fprintf(stderr, "%s\n", s.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<uint64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {10, 50, 150};
    namespace fs = std::filesystem;
    // The process id in the name keeps runs at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("odx_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    smallDocument(dir);
    for (uint64_t mb : sizes) {
        std::string path = (dir / ("generated_" + std::to_string(mb) + ".odx-d")).string();
        uint64_t bytes = odxbench::generateOdx(path, mb << 20);
        // The generator only comes near the requested size, so the rates use the bytes it really
        // wrote.
        double size = bytes / 1048576.0;
        // the best of three: the first read of a file also pays for faulting in libxml2's memory
        double floorRead = bareRead(path), floorPush = barePushParse(path);
        for (int k = 0; k < 2; ++k) {
            floorRead = std::min(floorRead, bareRead(path));
            floorPush = std::min(floorPush, barePushParse(path));
        }

        // The floors above have already raised the peak, so it is reset right before the import.
        // What the process holds at this moment is then taken off, which leaves the import's own
        // share.
        resetPeak();
        uint64_t base = currentBytes();
        ODB* db = createKelmotDb(nullptr);
        warnings = 0;
        ImportSettings settings(countWarnings);
        settings.setImportProperties(false, false, false, true, true, false, false, false);
        double w = wall();
        double t = now();
        bool ok = importODXToDatabase(db, {orvadb::fromUtf8(path)}, nullptr, settings, countWarnings, false);
        double importTime = now() - t;
        double importWall = wall() - w;
        // The subtraction is unsigned, so a peak at or below the base is turned into 0 instead of
        // a huge number. It is read before the export, which could raise the peak.
        uint64_t peak = peakBytes() > base ? peakBytes() - base : 0;

        OmxKelmotDbPtr rootPtr = db->getRoot();
        ODBObject* root = rootPtr.object();
        ODBObject* container = nullptr;
        // Takes the first child of the first list that is not empty. If the import left nothing
        // under the root, container stays null and the export is reported as FAILED.
        for (uint32_t l = 0; root && l < root->getListCount() && !container; ++l)
            if (root->getChildCount(l))
                container = root->getChild(l, 0);
        std::string out, error;
        w = wall();
        t = now();
        bool written = container && odx::writeDocumentToFile(container, nullptr, path + ".export", error);
        double exportTime = now() - t;
        double exportWall = wall() - w;
        double floorWrite = bareWrite(path, floorRead);

        w = wall();
        t = now();
        bool saved = db->write(orvadb::fromUtf8(path + ".qyd").c_str());
        double saveTime = now() - t;
        double saveWall = wall() - w;
        w = wall();
        t = now();
        const int state = checkDatabase(db->getRoot().get(), false, false);
        double checkTime = now() - t;
        double checkWall = wall() - w;
        db->release();

        // Ratios and MB/s use CPU time, with wall time only shown beside it: 50 MB in 4 s against
        // a floor of 2 s reads 12.5 MB/s and 2.00x.
        std::printf("%.0f MB: import %s in %.2f s CPU, %.2f s wall (%.1f MB/s, %.2fx the bare parse of %.2f s), %d warning(s)\n",
                    size, ok ? "ok" : "FAILED", importTime, importWall, size / importTime, importTime / floorRead, floorRead,
                    warnings);
        std::printf("%.0f MB: the bare SAX2 push parse takes %.2f s CPU (%.2fx the bare streaming read; the import is %.2fx it)\n",
                    size, floorPush, floorPush / floorRead, importTime / floorPush);
        std::printf("%.0f MB: peak memory of the import %.0f MB (%.2fx the file)\n", size, peak / 1048576.0,
                    peak / 1048576.0 / size);
        std::printf("%.0f MB: export %s in %.2f s CPU, %.2f s wall (%.2fx the bare XML writing of %.2f s)\n", size,
                    written ? "ok" : "FAILED", exportTime, exportWall, exportTime / floorWrite, floorWrite);
        std::printf("%.0f MB: .qyd save %s in %.2f s CPU, %.2f s wall (%.2fx the import)\n", size,
                    saved ? "ok" : "FAILED", saveTime, saveWall, saveTime / importTime);
        std::printf("%.0f MB: consistency check (state %d) in %.2f s CPU, %.2f s wall (%.2fx the import)\n", size,
                    state, checkTime, checkWall, checkTime / importTime);
        std::fflush(stdout);
        // Removed after each size, so the generated file, its export and its database do not add
        // up on the disk.
        fs::remove(path);
        fs::remove(path + ".export");
        fs::remove(path + ".qyd");
    }
    fs::remove_all(dir);
    return 0;
}
