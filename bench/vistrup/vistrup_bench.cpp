// The compare tool's line diff: two unrelated sides, where the search is cut short, and two
// nearly equal ones, as two saves of one database give them. "--small" runs a tenth of the size.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/vistrup/LineDiff.h"

namespace {

double secondsOf(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t& edits) {
    const std::vector<std::string_view> left(a.begin(), a.end()), right(b.begin(), b.end());
    const auto start = std::chrono::steady_clock::now();
    edits = vistrup::diffLines(left, right).size();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void figure(const char* what, size_t lines, double seconds, double bar) {
    std::printf("%-40s %7zu lines %8.1f ms  (bar %.0f ms)%s\n", what, lines, seconds * 1e3, bar * 1e3,
                seconds > bar ? "  OVER" : "");
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    const size_t lines = small ? 10000 : 100000;
    std::mt19937 random(7);
    std::vector<std::string> a(lines), b(lines);
    for (auto& line : a) line = std::to_string(random() % (lines / 2));
    for (auto& line : b) line = std::to_string(random() % (lines / 2));
    size_t edits = 0;
    figure("two unrelated sides", lines, secondsOf(a, b, edits), 5.0);

    for (size_t i = 0; i < lines; ++i) a[i] = "<LINE>" + std::to_string(i) + "</LINE>";
    b = a;
    for (size_t i = 0; i < lines; i += 100) b[i] = "<CHANGED>" + std::to_string(i) + "</CHANGED>";
    figure("one line in a hundred changed", lines, secondsOf(a, b, edits), 0.5);
    return edits > 0 ? 0 : 1;
}
