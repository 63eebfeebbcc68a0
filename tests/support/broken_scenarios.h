// The shapes of a broken scenario file that ryx_server and the watchdog must each refuse with one
// line naming the file and the cause.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace kelmot::test {

struct BrokenScenario {
    const char* what;
    const char* content;  // nullptr: no file; "/": a folder
    const char* cause;    // what the line says of it
    int depth = 0;        // when set, the content is this many objects nested in each other
    std::size_t padding = 0;  // when set, the content goes on with this many "v" and "\"}"
};

// `depth` objects nested in each other: {"a":{"a":...}}.
inline std::string nestedObjects(int depth) {
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * 6);
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "0";
    s.append(static_cast<std::size_t>(depth), '}');
    return s;
}

inline constexpr BrokenScenario kBrokenScenarios[] = {
    {"missing", nullptr, "cannot be read"},
    {"empty", "", "is empty"},
    {"truncated", R"({"settings": )", "not valid JSON: syntax error at line 1, where the text ends"},
    {"array", "[1, 2]", "not a JSON object"},
    {"folder", "/", "is a folder"},
    {"nested too deep", "", "not valid JSON: nesting deeper than 100 levels", 100000},
    {"port beyond double", R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": 1e400}]}})",
     "not valid JSON: number out of range"},
    {"negative port", R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": -1}]}})",
     "port -1 is out of range"},
    {"port past 65535", R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": 65536}]}})",
     "port 65536 is out of range"},
    {"port past 32 bits",
     R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": 99999999999}]}})",
     "port 99999999999 is out of range"},
    {"port as text", R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": "21099"}]}})",
     R"(port "21099" is not a number)"},
    {"port with a fraction",
     R"({"serverConfiguration": {"serverAddresses": [{"ipAddress": "127.0.0.1", "port": 21099.5}]}})",
     "port 21099.5 is not a whole number"},
    {"address not UTF-8",
     "{\"serverConfiguration\": {\"serverAddresses\": [{\"ipAddress\": \"127.0.0.\xFF\", \"port\": 21099}]}}",
     R"(ipAddress "127.0.0.\xFF" is not valid UTF-8)"},
    // What a reading that takes what it can would pass over without a word.
    {"negative job duration", R"({"jobs": {"durationMs": -5}})", "durationMs -5 is out of range"},
    {"projects as an object", R"({"projects": {}})", "projects {} is not a list"},
    {"settings as text", R"({"settings": "x"})", R"(settings "x" is not an object)"},
    {"tracing as text", R"({"settings": {"tracing": "yes"}})", R"(tracing "yes" is not true or false)"},
    {"a project that is no object", R"({"projects": [{"name": "P1"}, 7]})", "projects 7 is not an object"},
    {"text after the object", R"({"vin": "A"} {"vin": "B"})", "text after the JSON object"},
    {"byte-order mark", "\xEF\xBB\xBF{}", "begins with a byte-order mark"},
    {"a key given twice", R"({"projects": [], "vin": "A", "projects": [{"name": "P1"}]})",
     R"(key "projects" is given twice)"},
    {"call log in a folder that does not exist", R"({"callLog": "/no-such-folder.invalid/calls.log"})",
     R"(callLog "/no-such-folder.invalid/calls.log": its folder does not exist)"},
    {"call log that is a folder", R"({"callLog": "/"})", R"(callLog "/": is a folder, not a file)"},
    // The console would show it whole in one line.
    {"server version of 5 MB", R"({"serverVersion": ")", "serverVersion of 5000000 bytes is longer than 4096", 0,
     5000000},
};

// Lays the broken file at path, replacing what stood there.
inline void layBrokenScenario(const std::string& path, const BrokenScenario& c) {
    std::filesystem::remove_all(path);
    if (!c.content) return;
    if (c.depth) {
        std::ofstream(path, std::ios::binary) << nestedObjects(c.depth);
        return;
    }
    if (c.padding) {
        std::ofstream(path, std::ios::binary) << c.content << std::string(c.padding, 'v') << "\"}";
        return;
    }
    if (std::string(c.content) == "/") {
        std::filesystem::create_directories(path);
        return;
    }
    std::ofstream(path, std::ios::binary) << c.content;
}

}  // namespace kelmot::test
