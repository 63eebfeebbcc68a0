// The line diff: a script that turns the left side into the right one and is as short as any, and
// its unified form as diff writes it.
#include <random>

#include "platform/vistrup/LineDiff.h"

namespace {

using vistrup::EditKind;

std::vector<std::string_view> views(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

// Longest common subsequence by the table, for checking the script's length.
size_t commonLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;) t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[0][0];
}

TEST(LineDiff, TheScriptReplaysTheRightSideAndIsMinimal) {
    std::mt19937 random(58);
    const std::vector<std::string> alphabet{"a", "b", "c", "d"};
    for (int run = 0; run < 3000; ++run) {
        std::vector<std::string> a(random() % 14), b(random() % 14);
        const size_t letters = 1 + random() % alphabet.size();
        for (auto& line : a) line = alphabet[random() % letters];
        for (auto& line : b) line = alphabet[random() % letters];
        const auto script = vistrup::diffLines(views(a), views(b));
        size_t i = 0, j = 0, kept = 0;
        for (const auto& e : script) {
            if (e.kind != EditKind::Insert) ASSERT_EQ(e.left, i) << run;
            if (e.kind != EditKind::Delete) ASSERT_EQ(e.right, j) << run;
            if (e.kind == EditKind::Equal) ASSERT_EQ(a[i], b[j]) << run;
            i += e.kind != EditKind::Insert;
            j += e.kind != EditKind::Delete;
            kept += e.kind == EditKind::Equal;
        }
        ASSERT_EQ(i, a.size()) << run;
        ASSERT_EQ(j, b.size()) << run;
        ASSERT_EQ(kept, commonLength(a, b)) << run;
    }
}

// Large enough that a search of every pair of lines would show in seconds; the time itself is a
// figure of bench/vistrup.
TEST(LineDiff, TwoLargeUnrelatedSidesGiveACorrectScript) {
    std::mt19937 random(7);
    std::vector<std::string> a(30000), b(30000);
    for (auto& line : a) line = std::to_string(random() % 15000);
    for (auto& line : b) line = std::to_string(random() % 15000);
    const auto script = vistrup::diffLines(views(a), views(b));
    size_t i = 0, j = 0;
    for (const auto& e : script) {
        if (e.kind == EditKind::Equal) ASSERT_EQ(a[e.left], b[e.right]);
        i += e.kind != EditKind::Insert;
        j += e.kind != EditKind::Delete;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
}

struct UnifiedCase {
    const char* what;
    const char* left;
    const char* right;
    const char* diff;
};

const UnifiedCase kUnified[] = {
    {"equal", "a\nb\n", "a\nb\n", ""},
    {"one line changed amid context", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nX\n6\n7\n8\n9\n",
     "--- L\n+++ R\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+X\n 6\n 7\n 8\n"},
    {"added in front of an empty side", "", "a\nb\n", "--- L\n+++ R\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
    {"changes six apart share a hunk", "1\n2\n3\n4\n5\n6\n7\n8\n", "X\n2\n3\n4\n5\n6\n7\nY\n",
     "--- L\n+++ R\n@@ -1,8 +1,8 @@\n-1\n+X\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+Y\n"},
    {"changes seven apart get two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "X\n2\n3\n4\n5\n6\n7\n8\nY\n",
     "--- L\n+++ R\n@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+Y\n"},
    {"the last line removed", "a\nb\n", "a\n", "--- L\n+++ R\n@@ -1,2 +1 @@\n a\n-b\n"},
};

TEST(LineDiff, TheUnifiedFormIsDiffs) {
    for (const UnifiedCase& c : kUnified)
        EXPECT_EQ(vistrup::unifiedDiff(vistrup::splitLines(c.left), vistrup::splitLines(c.right), "L", "R"), c.diff)
            << c.what;
}

}  // namespace
