// Database passwords are kept only as a salted PBKDF2-HMAC-SHA256 hash ("pbkdf2-sha256:<rounds>:
// <salt hex>:<hash hex>"); the clear text is never stored.
#include "platform/orvadb/internal.h"

#include <array>
#include <cstring>
#include <random>

namespace orvadb {
namespace {

using Digest = std::array<uint8_t, 32>;
// Written into each new hash, so changing it leaves older hashes verifiable with their own count.
constexpr uint32_t kRounds = 20000;

// A streaming SHA-256: add() collects input into 64-byte blocks and hashes each full one. done()
// pads through add() and so changes the state, which is why one object gives one digest.
struct Sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t buf[64];
    size_t used = 0;
    uint64_t bits = 0;

    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void block(const uint8_t* p) {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        // Words are read with the high byte first whatever the machine's byte order, as SHA-256
        // defines them.
        for (int i = 0; i < 16; ++i) w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    void add(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bits += uint64_t(n) * 8;
        while (n) {
            // Takes what still fits in the block: with 60 bytes held and 10 to add, 4 complete the
            // block and 6 start the next.
            size_t k = std::min(n, 64 - used);
            std::memcpy(buf + used, p, k);
            used += k; p += k; n -= k;
            if (used == 64) { block(buf); used = 0; }
        }
    }
    Digest done() {
        // Taken before the padding, since add() counts the padding bytes too and the length field
        // must cover the message alone.
        uint64_t total = bits;
        uint8_t pad = 0x80;
        add(&pad, 1);
        uint8_t zero = 0;
        while (used != 56) add(&zero, 1);
        // The zeros stop at byte 56, so these eight bytes fill the block exactly and add() hashes
        // it. When the 0x80 lands past byte 55, the zeros run through the end of that block and on
        // into one more.
        uint8_t len[8];
        for (int i = 0; i < 8; ++i) len[i] = uint8_t(total >> (56 - 8 * i));
        add(len, 8);
        Digest d;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) d[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
        return d;
    }
};

// HMAC-SHA256: the digest of the inner pad and the message is hashed once more behind the outer
// pad.
Digest hmac(const std::string& key, const uint8_t* msg, size_t n) {
    uint8_t k[64] = {};
    // A key longer than one block is replaced by its digest; a shorter one is filled up by the
    // zeros k starts with.
    if (key.size() > 64) {
        Sha256 s;
        s.add(key.data(), key.size());
        Digest d = s.done();
        std::memcpy(k, d.data(), 32);
    } else {
        std::memcpy(k, key.data(), key.size());
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) { ipad[i] = k[i] ^ 0x36; opad[i] = k[i] ^ 0x5c; }
    Sha256 in;
    in.add(ipad, 64);
    in.add(msg, n);
    Digest inner = in.done();
    Sha256 out;
    out.add(opad, 64);
    out.add(inner.data(), 32);
    return out.done();
}

// Computes just the first output block of PBKDF2; its 32 bytes are the whole length of the hash
// kept here.
Digest pbkdf2(const std::string& password, const std::string& salt, uint32_t rounds) {
    // The block number 1 as four bytes, high byte first. The length 4 must be given, because the
    // literal begins with a zero byte and would otherwise be taken as empty.
    std::string s1 = salt + std::string("\0\0\0\1", 4);
    Digest u = hmac(password, reinterpret_cast<const uint8_t*>(s1.data()), s1.size());
    Digest t = u;
    // Starts at 1 because the first round is done above. Each round hashes the previous one and is
    // folded into t, so 3 rounds give u1 ^ u2 ^ u3.
    for (uint32_t i = 1; i < rounds; ++i) {
        u = hmac(password, u.data(), 32);
        for (int j = 0; j < 32; ++j) t[j] ^= u[j];
    }
    return t;
}

std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) { s += d[p[i] >> 4]; s += d[p[i] & 15]; }
    return s;
}

std::string unhex(std::string_view h) {
    std::string s;
    // Takes the lower-case digits that hex() writes: '7' gives 7 and 'c' gives 12.
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(v(h[i]) << 4 | v(h[i + 1]));
    return s;
}

}  // namespace

std::string hashPassword(std::u16string_view password) {
    // A new salt per call makes two hashes of the same password differ.
    std::random_device rd;
    uint8_t salt[16];
    for (auto& b : salt) b = static_cast<uint8_t>(rd());
    std::string s(reinterpret_cast<char*>(salt), 16);
    Digest d = pbkdf2(toUtf8(password), s, kRounds);
    return "pbkdf2-sha256:" + std::to_string(kRounds) + ":" + hex(salt, 16) + ":" + hex(d.data(), 32);
}

bool verifyPassword(const std::string& stored, std::u16string_view password) {
    // pbkdf2-sha256:<rounds>:<salt>:<hash>
    size_t a = stored.find(':'), b = stored.find(':', a + 1), c = stored.find(':', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
    if (stored.substr(0, a) != "pbkdf2-sha256") return false;
    uint32_t rounds = static_cast<uint32_t>(std::strtoul(stored.c_str() + a + 1, nullptr, 10));
    // The count comes from the stored text. Zero, which is also what a text without digits gives,
    // is refused, and the upper bound keeps one check from running almost without end.
    if (rounds == 0 || rounds > 10000000) return false;
    Digest d = pbkdf2(toUtf8(password), unhex(std::string_view(stored).substr(b + 1, c - b - 1)), rounds);
    std::string want = stored.substr(c + 1);
    std::string got = hex(d.data(), 32);
    // A difference in length already sets bits here. The loop has no early exit, so the time it
    // takes does not depend on where the first different character stands.
    unsigned diff = want.size() ^ got.size();
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) diff |= unsigned(want[i] ^ got[i]);
    return diff == 0;
}

}  // namespace orvadb

using namespace orvadb;

bool ODB::hasPassword() const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    return !m_impl->passwordHash.empty();
}

bool ODB::checkPassword(std::u16string_view password) const {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    // With no password set, just the empty one passes.
    if (m_impl->passwordHash.empty()) return password.empty();
    return verifyPassword(m_impl->passwordHash, password);
}

bool ODB::setPassword(std::u16string_view password) {
    std::lock_guard<std::recursive_mutex> l(m_impl->mu);
    if (!beginChange(m_impl.get())) return false;
    // An empty password takes the protection away: the hash becomes empty, which hasPassword()
    // reports as none.
    m_impl->passwordHash = password.empty() ? std::string() : hashPassword(password);
    // Tells the next incremental save to write the password row, which no object row would bring
    // along.
    m_impl->passwordChanged = true;
    m_impl->modified = true;
    m_impl->changedOffHistory = true;
    return true;
}
