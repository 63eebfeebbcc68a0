// Bulk memory for loading a file: objects and their texts come from 2 MB chunks backed by huge
// pages, which spares the page faults of a million small allocations. A chunk lives as long as
// anything in it: each allocation holds one count of its chunk, the arena one more until sealed.
#include "platform/orvadb/internal.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace orvadb {
namespace {

constexpr size_t kChunk = size_t(2) << 20;

struct ChunkHeader {
    std::atomic<int64_t> live{1};
};
constexpr size_t kHeader = 64;

void dropChunk(ChunkHeader* h) {
    if (h->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h->~ChunkHeader();
        ::munmap(h, kChunk);
    }
}

}  // namespace

void* SlabArena::alloc(size_t n) {
    n = (n + 15) & ~size_t(15);
    if (n > kChunk / 8) return nullptr;
    if (!m_cur || m_cur + n > m_end) {
        seal();
        // over-allocate to find a 2 MB aligned chunk, then give back the rest
        void* raw = ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return nullptr;
        uintptr_t base = (reinterpret_cast<uintptr_t>(raw) + kChunk - 1) & ~(kChunk - 1);
        uintptr_t rawEnd = reinterpret_cast<uintptr_t>(raw) + 2 * kChunk;
        if (base > reinterpret_cast<uintptr_t>(raw)) ::munmap(raw, base - reinterpret_cast<uintptr_t>(raw));
        if (rawEnd > base + kChunk) ::munmap(reinterpret_cast<void*>(base + kChunk), rawEnd - base - kChunk);
        ::madvise(reinterpret_cast<void*>(base), kChunk, MADV_HUGEPAGE);
        m_chunk = new (reinterpret_cast<void*>(base)) ChunkHeader;
        m_cur = reinterpret_cast<char*>(base) + kHeader;
        m_end = reinterpret_cast<char*>(base) + kChunk;
    }
    void* p = m_cur;
    m_cur += n;
    static_cast<ChunkHeader*>(m_chunk)->live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void SlabArena::seal() {
    if (m_chunk) dropChunk(static_cast<ChunkHeader*>(m_chunk));
    m_chunk = nullptr;
    m_cur = m_end = nullptr;
}

void slabFree(void* p) {
    dropChunk(reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1)));
}

}  // namespace orvadb
