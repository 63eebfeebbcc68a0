/*
 * Judges written ODX by running a driver script of the strict reader in a child process and
 * turning its output into one result per set. runDriver writes the sets to a list file, starts the
 * script and reads its output back; line i belongs to set i. strictLoad reads a document count
 * from each line, while readings keeps the text for strictDecode and strictFlashOffsets. A set
 * without a line keeps the refusal it was prefilled with.
 */
#include "tests/support/strict_reader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "tests/support/test_paths.h"
#include "tests/support/testdata.h"

extern char** environ;

namespace kelmot::test {
namespace {

// A variable that is set but empty counts as unset.
std::filesystem::path readerDir() {
    const char* env = std::getenv("KELMOT_ODXTOOLS");
    return env && *env ? std::filesystem::path(env) : std::filesystem::path(KELMOT_ODXTOOLS_DEFAULT);
}

std::filesystem::path driver(const char* script) { return sourceDir() / "tests" / "support" / script; }

// Runs the reader's driver script over the sets, all in one run of it: its output lines, one a
// set; none when it did not run.
std::vector<std::string> runDriver(const char* script, const std::vector<std::vector<std::filesystem::path>>& sets) {
    std::vector<std::string> lines;
    if (sets.empty() || !strictReaderMissing().empty()) return lines;
    // Both files vanish with this object on return, after the output has been read into lines.
    odxtest::ScratchDir scratch;
    const std::filesystem::path list = scratch / "sets.txt";
    const std::filesystem::path out = scratch / "verdicts.txt";
    {
        // The inner block closes the file, so the child started below finds the list complete.
        std::ofstream f(list, std::ios::binary);
        for (const auto& set : sets) {
            // One line a set with tabs between its paths, so no path may contain a tab or a
            // newline.
            for (size_t i = 0; i < set.size(); ++i) f << (i ? "\t" : "") << set[i].string();
            f << "\n";
        }
    }
    // Started without a shell: the paths are arguments, never command text.
    const std::string wrapper = (readerDir() / "py").string();
    const std::string scriptPath = driver(script).string();
    const std::string listArg = list.string();
    // argv only points into the strings above, which must therefore outlive the spawn.
    std::vector<char*> argv = {const_cast<char*>("/bin/bash"), const_cast<char*>(wrapper.c_str()),
                               const_cast<char*>(scriptPath.c_str()), const_cast<char*>(listArg.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to a file instead of a pipe, so the child cannot block on a full pipe while this
    // process waits for it to end.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The exit status does not matter here: lines printed before a failing exit are still read,
    // and the sets after them stay unjudged.
    if (started != 0 || ::waitpid(pid, &status, 0) != pid) return lines;
    std::ifstream in(out);
    // Never returns more lines than sets, since the callers use the line's index on a vector of
    // that size.
    for (std::string line; lines.size() < sets.size() && std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::string strictReaderMissing() {
    std::error_code ec;
    const std::filesystem::path wrapper = readerDir() / "py";
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(wrapper, ec))
        return "no strict ODX reader at " + readerDir().string() + " (KELMOT_ODXTOOLS)";
    if (::access("/usr/bin/python3", X_OK) != 0) return "no python3 for the strict ODX reader (/usr/bin/python3)";
    return "";
}

std::vector<StrictVerdict> strictLoad(const std::vector<std::vector<std::filesystem::path>>& sets) {
    std::vector<StrictVerdict> verdicts(sets.size(), StrictVerdict{"not judged: the strict reader did not run"});
    const std::vector<std::string> lines = runDriver("strict_load.py", sets);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // "OK" and its tab take 3 characters, "ERROR" and its tab 6: "OK\t2" gives no refusal and
        // 2 documents, "ERROR\tbad id" the refusal "bad id" with documents left at -1.
        if (line.rfind("OK\t", 0) == 0) verdicts[i] = {"", std::atoi(line.c_str() + 3)};
        else verdicts[i].refusal = line.rfind("ERROR\t", 0) == 0 ? line.substr(6) : "not judged: " + line;
    }
    return verdicts;
}

namespace {

// The driver's lines of the sets: what follows "OK", or the refusal.
std::vector<StrictDecoding> readings(const char* script, const std::vector<std::vector<std::filesystem::path>>& sets) {
    std::vector<StrictDecoding> out(sets.size(), StrictDecoding{"not judged: the strict reader did not run", ""});
    const std::vector<std::string> lines = runDriver(script, sets);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A bare "OK" with its tab leaves both strings empty: loaded, with nothing to list.
        if (line.rfind("OK\t", 0) == 0) out[i] = {"", line.substr(3)};
        else out[i].refusal = line.rfind("ERROR\t", 0) == 0 ? line.substr(6) : "not judged: " + line;
    }
    return out;
}

}  // namespace

std::vector<StrictDecoding> strictDecode(const std::vector<std::vector<std::filesystem::path>>& sets) {
    return readings("strict_decode.py", sets);
}

std::vector<StrictDecoding> strictFlashOffsets(const std::vector<std::vector<std::filesystem::path>>& sets) {
    return readings("strict_offsets.py", sets);
}

}  // namespace kelmot::test
