#include "archive/EntryDeflater.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned kOutputSize = 64 * 1024;
// Blocks of each size a deflate stream asks for, and the two copy buffers, for a few
// writers at once. A block that finds no free place is simply released.
const int kCachedBlocks = 16;

// Each block starts with its size; the data follow at a 16-byte boundary.
struct BlockHeader {
    size_t size;
    size_t pad;
};

// Plain pointers only: the cache works before or without any static constructor (the
// writer is also reached through setup.exe's exports, loaded as a library).
void* volatile g_cached[kCachedBlocks];
// Open archives holding the cache. A block released while there are none is freed.
volatile LONG g_holders;

void* TakeCached(size_t size) {
    for (int i = 0; i < kCachedBlocks; ++i) {
        BlockHeader* block = static_cast<BlockHeader*>(InterlockedExchangePointer(&g_cached[i], nullptr));
        if (!block) continue;
        if (block->size == size) return block;
        // Another size: back where it was, or released when that place was taken meanwhile.
        if (InterlockedCompareExchangePointer(&g_cached[i], block, nullptr) != nullptr) free(block);
    }
    return nullptr;
}

void* Allocate(size_t size) {
    if (size > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
    BlockHeader* block = static_cast<BlockHeader*>(TakeCached(size));
    if (!block) block = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
    if (!block) return nullptr;
    block->size = size;
    return block + 1;
}

void Release(void* data) {
    if (!data) return;
    BlockHeader* block = static_cast<BlockHeader*>(data) - 1;
    // A deflater used outside any open archive keeps nothing either. (While one is
    // open, the count cannot reach 0 before its own deflaters are gone.)
    if (InterlockedCompareExchange(&g_holders, 0, 0) == 0) {
        free(block);
        return;
    }
    for (int i = 0; i < kCachedBlocks; ++i) {
        if (InterlockedCompareExchangePointer(&g_cached[i], block, nullptr) == nullptr) return;
    }
    free(block);
}

// Random bytes that repeat within deflate's 32 KB window still compress. A few strings
// from across the piece are looked for in the 32 KB before each: random data has none.
bool RepeatsWithinWindow(const unsigned char* data, unsigned size) {
    const unsigned kWindow = 32 * 1024, kProbe = 8, kProbes = 16;
    if (size < kWindow + kProbe) return false;
    const unsigned step = (size - kWindow - kProbe) / kProbes;
    for (unsigned n = 0; n < kProbes; ++n) {
        const unsigned char* probe = data + kWindow + n * step;
        for (const unsigned char* p = probe - kWindow; p < probe; ++p) {
            if (*p == *probe && memcmp(p, probe, kProbe) == 0) return true;
        }
    }
    return false;
}

// Order-0 entropy of the bytes in bits per byte: 8 for random data, about 4.5 for text.
// Data above the threshold has almost nothing for deflate to find.
const unsigned kSpreadPiece = 64 * 1024;
const double kSpreadBits = 7.99;

bool EvenlySpread(const unsigned char* data, unsigned size) {
    if (size < kSpreadPiece) return false;
    unsigned counts[256] = {};
    for (unsigned i = 0; i < size; ++i) ++counts[data[i]];
    double bits = 0;
    for (unsigned count : counts) {
        if (count == 0) continue;
        const double p = static_cast<double>(count) / size;
        bits -= p * std::log2(p);
    }
    return bits > kSpreadBits && !RepeatsWithinWindow(data, size);
}

}  // namespace

void HoldDeflaterCache() { InterlockedIncrement(&g_holders); }

void ReleaseDeflaterCache() {
    if (InterlockedDecrement(&g_holders) != 0) return;
    // Another archive opened meanwhile may take blocks too: each place is emptied by one
    // exchange, so every block is either freed here or used there.
    for (int i = 0; i < kCachedBlocks; ++i) free(InterlockedExchangePointer(&g_cached[i], nullptr));
}

namespace {

voidpf ZAllocate(voidpf, uInt items, uInt size) {
    if (size != 0 && items > static_cast<size_t>(-1) / size) return Z_NULL;
    void* data = Allocate(static_cast<size_t>(items) * size);
    return data ? data : Z_NULL;
}

void ZRelease(voidpf, voidpf data) { Release(data); }

}  // namespace

EntryDeflater::EntryDeflater(Sink sink, void* context)
    : m_stream(),
      m_sink(sink),
      m_context(context),
      m_input(static_cast<unsigned char*>(Allocate(kInputSize))),
      m_output(static_cast<unsigned char*>(Allocate(kOutputSize))),
      m_crc(crc32(0L, Z_NULL, 0)),
      m_total(0),
      m_nLevel(Z_DEFAULT_COMPRESSION),
      m_bReady(false) {
    m_stream.zalloc = ZAllocate;
    m_stream.zfree = ZRelease;
    m_stream.opaque = Z_NULL;
    // minizip's own choice for deflated entries: raw stream, 32 KB window, memory level 8.
    m_bReady = m_input && m_output &&
               deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

EntryDeflater::~EntryDeflater() {
    if (m_bReady) deflateEnd(&m_stream);
    Release(m_output);
    Release(m_input);
}

bool EntryDeflater::Add(const void* data, unsigned size) {
    if (!m_bReady) return false;
    if (!SetLevel(EvenlySpread(static_cast<const unsigned char*>(data), size) ? Z_NO_COMPRESSION
                                                                              : Z_DEFAULT_COMPRESSION))
        return false;
    m_crc = crc32(m_crc, static_cast<const Bytef*>(data), size);
    m_total += size;
    m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_stream.avail_in = size;
    return Drain(Z_NO_FLUSH);
}

// A change of level first ends the current block with what came so far.
bool EntryDeflater::SetLevel(int level) {
    if (level == m_nLevel) return true;
    for (;;) {
        m_stream.next_out = m_output;
        m_stream.avail_out = kOutputSize;
        const int result = deflateParams(&m_stream, level, Z_DEFAULT_STRATEGY);
        const unsigned produced = kOutputSize - m_stream.avail_out;
        if (produced > 0 && !m_sink(m_context, m_output, produced)) return false;
        if (result == Z_OK) break;
        // Z_BUF_ERROR: the output buffer filled before the block ended; go on with an empty one.
        if (result != Z_BUF_ERROR || produced == 0) return false;
    }
    m_nLevel = level;
    return true;
}

bool EntryDeflater::Finish() { return m_bReady && Drain(Z_FINISH); }

// Runs deflate until it wants more input (or, finishing, until the stream has ended),
// handing every full or final output buffer to the sink.
bool EntryDeflater::Drain(int flush) {
    for (;;) {
        m_stream.next_out = m_output;
        m_stream.avail_out = kOutputSize;
        const int result = deflate(&m_stream, flush);
        if (result == Z_STREAM_ERROR) return false;
        const unsigned produced = kOutputSize - m_stream.avail_out;
        if (produced > 0 && !m_sink(m_context, m_output, produced)) return false;
        if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_out != 0) return true;
    }
}
