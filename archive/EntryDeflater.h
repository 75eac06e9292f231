// Deflates one archive entry as minizip would (default level, raw deflate, the same
// window and memory level), so the writer can hand minizip finished data. Its memory
// comes from a small process-wide cache: an archive of many files then reuses the same
// few hundred KB for every entry instead of mapping and unmapping them per file, which
// cost more than the compression itself under Wine. The cache lives while archives are
// open (each open archive holds it) and is emptied when the last one closes: nothing is
// kept across calls, so nothing is lost when setup.exe is unloaded.
// A piece of 64 KB or more whose bytes are as evenly spread as random data (already
// compressed files), and that does not repeat itself within deflate's window, goes
// into stored blocks of the same stream instead: the default
// level would spend most of its time searching it for matches and then store it all
// the same, with more block overhead.
#pragma once

#include <zlib.h>

#include <cstddef>

// An archive opened: the cache is kept until the matching release.
void HoldDeflaterCache();
// An archive closed; the last release frees what the cache holds.
void ReleaseDeflaterCache();

class EntryDeflater {
public:
    // Writes compressed pieces: bool(const void* data, unsigned size).
    typedef bool (*Sink)(void* context, const void* data, unsigned size);

    EntryDeflater(Sink sink, void* context);
    ~EntryDeflater();
    EntryDeflater(const EntryDeflater&) = delete;
    EntryDeflater& operator=(const EntryDeflater&) = delete;

    bool ready() const { return m_bReady; }
    // A buffer of kInputSize bytes for the caller to read into (null when not ready).
    unsigned char* input() const { return m_input; }
    static const unsigned kInputSize = 256 * 1024;

    // Compresses size bytes (taken from anywhere, input() included) and adds them to
    // the checksum; false when the sink refused output.
    bool Add(const void* data, unsigned size);
    // Ends the stream; false when the sink refused output.
    bool Finish();
    unsigned long crc() const { return m_crc; }
    unsigned long long total() const { return m_total; }

private:
    bool Drain(int flush);
    bool SetLevel(int level);

    z_stream m_stream;
    Sink m_sink;
    void* m_context;
    unsigned char* m_input;
    unsigned char* m_output;
    unsigned long m_crc;
    unsigned long long m_total;
    int m_nLevel;
    bool m_bReady;
};
