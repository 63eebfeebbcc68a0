/*
 * Compares two texts by lines and prints the result as hunks. splitLines cuts the texts; diffLines
 * gives equal lines equal numbers, lets Matcher find the pairs of lines to keep and fills the gaps
 * between them with deletes and inserts; unifiedDiff groups that script into hunks. The lines are
 * views into the caller's text, which has to live as long as they are used.
 */
#include "platform/vistrup/LineDiff.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vistrup {

// The text "a\n" gives one line, "a\n\nb" three with an empty one in the middle, and an empty text
// none.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

// Lines as numbers, so that comparing two is one integer compare.
class Matcher {
public:
    Matcher(const std::vector<int>& a, const std::vector<int>& b) : m_a(a), m_b(b) {
        const size_t size = a.size() + b.size() + 3;
        m_forward.assign(2 * size + 1, 0);
        m_backward.assign(2 * size + 1, 0);
        m_offset = static_cast<long>(size);
        // Beyond this many edits in one search the split is taken where the search stands.
        m_maxCost = std::max<long>(256, static_cast<long>(4 * std::sqrt(static_cast<double>(size))));
    }

    // The matched line pairs of a[a0, a1) and b[b0, b1), appended in order.
    void match(long a0, long a1, long b0, long b1, std::vector<std::pair<size_t, size_t>>& out) {
        while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0]) out.emplace_back(a0++, b0++);
        // The equal end is only counted here and appended last, so that out stays in order.
        long tail = 0;
        while (a0 < a1 - tail && b0 < b1 - tail && m_a[a1 - 1 - tail] == m_b[b1 - 1 - tail]) ++tail;
        a1 -= tail;
        b1 -= tail;
        if (a0 < a1 && b0 < b1) {
            Split s = middleSnake(a0, a1, b0, b1);
            if (s.cost <= 1) {
                // One line more on one side: the rest matches in order.
                for (long i = a0, j = b0; i < a1 && j < b1;) {
                    if (m_a[i] == m_b[j]) out.emplace_back(i++, j++);
                    else if (a1 - a0 < b1 - b0) ++j;
                    else ++i;
                }
            } else {
                // The split is a copy, so these calls may overwrite the two search arrays. They
                // match what lies before and after the snake.
                match(a0, s.x, b0, s.y, out);
                for (long x = s.x, y = s.y; x < s.u; ++x, ++y) out.emplace_back(x, y);
                match(s.u, a1, s.v, b1, out);
            }
        }
        for (long k = 0; k < tail; ++k) out.emplace_back(a1 + k, b1 + k);
    }

private:
    struct Split {
        long x, y, u, v;   // the snake from (x, y) to (u, v)
        long cost;
    };

    // The largest x reached from the start on diagonal k = x - y; bw holds the same counted from
    // the end. k may be negative, hence the offset.
    long& fw(long k) { return m_forward[k + m_offset]; }
    long& bw(long k) { return m_backward[k + m_offset]; }

    // Searches from both ends, one more edit each per round d, until the two meet. For lines p q
    // against q p, round 1 goes forward to (2, 1) and backward to (1, 0) on the same diagonal:
    // that is the snake, the cost is 2, and q is kept.
    Split middleSnake(long a0, long a1, long b0, long b1) {
        const long n = a1 - a0, m = b1 - b0, delta = n - m;
        // The number of edits is odd or even as delta is: an odd one is found in the forward half
        // as 2d - 1, an even one in the backward half as 2d.
        const bool odd = delta & 1;
        // Seeds for round 0, which reads entry 1. Later rounds read only what this search has
        // written, so the arrays need no clearing.
        fw(1) = 0;
        bw(1) = 0;
        long bestX = 0, bestY = 0;
        for (long d = 0; d <= (n + m + 1) / 2; ++d) {
            for (long k = -d; k <= d; k += 2) {
                // Takes the neighbour that got further: from k + 1 a line of b is inserted and x
                // stays, from k - 1 a line of a is deleted and x grows by one.
                long x = (k == -d || (k != d && fw(k - 1) < fw(k + 1))) ? fw(k + 1) : fw(k - 1) + 1;
                long y = x - k;
                const long x0 = x, y0 = y;
                while (x < n && y < m && m_a[a0 + x] == m_b[b0 + y]) ++x, ++y;
                fw(k) = x;
                // The search may step over the edges; only a point inside both ranges can become a
                // split.
                if (x + y > bestX + bestY && x <= n && y <= m && y >= 0) bestX = x, bestY = y;
                const long c = delta - k;
                // So far the backward search has filled -(d - 1) to d - 1; entries beyond may be
                // left from earlier searches. A sum of n or more means that the two paths touch or
                // overlap.
                if (odd && c >= -(d - 1) && c <= d - 1 && fw(k) + bw(c) >= n)
                    return {a0 + x0, b0 + y0, a0 + x, b0 + y, 2 * d - 1};
            }
            for (long c = -d; c <= d; c += 2) {
                long x = (c == -d || (c != d && bw(c - 1) < bw(c + 1))) ? bw(c + 1) : bw(c - 1) + 1;
                long y = x - c;
                const long x0 = x, y0 = y;
                while (x < n && y < m && m_a[a1 - 1 - x] == m_b[b1 - 1 - y]) ++x, ++y;
                bw(c) = x;
                const long k = delta - c;
                if (!odd && k >= -d && k <= d && fw(k) + bw(c) >= n)
                    return {a1 - x, b1 - y, a1 - x0, b1 - y0, 2 * d};
            }
            // A split at the starting corner would leave the whole range as the second part, and
            // match would not end.
            if (d >= m_maxCost && bestX + bestY > 0) {
                // Too costly for a minimal script: split where the forward search got furthest.
                return {a0 + bestX, b0 + bestY, a0 + bestX, b0 + bestY, 2 * d + 2};
            }
        }
        return {a0, b0, a0, b0, n + m};   // not reached
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    std::vector<long> m_forward, m_backward;
    long m_offset = 0;
    long m_maxCost = 0;
};

}  // namespace

std::vector<Edit> diffLines(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right) {
    std::unordered_map<std::string_view, int> ids;
    auto number = [&ids](const std::vector<std::string_view>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        // A new line gets the count so far, a known one keeps its number: a b a becomes 0 1 0,
        // then b c on the right 1 2.
        for (std::string_view line : lines) out.push_back(ids.emplace(line, static_cast<int>(ids.size())).first->second);
        return out;
    };
    const std::vector<int> a = number(left), b = number(right);
    std::vector<std::pair<size_t, size_t>> matches;
    Matcher(a, b).match(0, static_cast<long>(a.size()), 0, static_cast<long>(b.size()), matches);
    std::vector<Edit> script;
    script.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    // An end mark, so that the loop also writes the deletes and inserts after the last match. It
    // names no line, hence the test before Equal.
    matches.emplace_back(a.size(), b.size());
    for (auto [mi, mj] : matches) {
        for (; i < mi; ++i) script.push_back({EditKind::Delete, i, j});
        for (; j < mj; ++j) script.push_back({EditKind::Insert, i, j});
        if (mi < a.size()) script.push_back({EditKind::Equal, i++, j++});
    }
    return script;
}

namespace {

std::string range(size_t first, size_t count) {
    // An empty range names the line before it, as diff writes it.
    std::string text = std::to_string(count == 0 ? first : first + 1);
    if (count != 1) text.append(",").append(std::to_string(count));
    return text;
}

}  // namespace

std::string unifiedDiff(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right,
                        const std::string& leftName, const std::string& rightName, size_t context) {
    const std::vector<Edit> script = diffLines(left, right);
    std::string out;
    size_t at = 0;
    while (at < script.size()) {
        while (at < script.size() && script[at].kind == EditKind::Equal) ++at;
        if (at == script.size()) break;
        // A hunk: the changes closer than twice the context to each other, with their context.
        size_t begin = at >= context ? at - context : 0;
        while (begin < at && script[begin].kind != EditKind::Equal) ++begin;
        size_t end = at, equalRun = 0;
        for (size_t k = at; k < script.size(); ++k) {
            if (script[k].kind == EditKind::Equal) {
                // With a context of 3, six equal lines keep two changes in one hunk; the seventh
                // ends it, so the contexts of two hunks do not overlap.
                if (++equalRun > 2 * context) break;
            } else {
                equalRun = 0;
                end = k + 1;
            }
        }
        end = std::min(script.size(), end + context);
        size_t leftCount = 0, rightCount = 0;
        for (size_t k = begin; k < end; ++k) {
            if (script[k].kind != EditKind::Insert) ++leftCount;
            if (script[k].kind != EditKind::Delete) ++rightCount;
        }
        if (out.empty()) out = "--- " + leftName + "\n+++ " + rightName + "\n";
        // An edit holds its place on both sides, whatever its kind. Line a against lines a b gives
        // @@ -1 +1,2 @@.
        out += "@@ -" + range(script[begin].left, leftCount) + " +" + range(script[begin].right, rightCount) + " @@\n";
        for (size_t k = begin; k < end; ++k) {
            const Edit& e = script[k];
            if (e.kind == EditKind::Equal) out.append(" ").append(left[e.left]);
            else if (e.kind == EditKind::Delete) out.append("-").append(left[e.left]);
            else out.append("+").append(right[e.right]);
            out += '\n';
        }
        at = end;
    }
    return out;
}

}  // namespace vistrup
