// How the writer hands a memory buffer to the archive: in pieces of at most pieceSize
// bytes, and one empty piece for an empty buffer, so that an empty entry is still
// written through the same call.
#pragma once

#include <cstddef>

// write(const char* piece, size_t length) -> bool; stops at the first refusal.
template <typename Write>
bool WriteInPieces(const char* data, size_t size, size_t pieceSize, Write write) {
    if (size == 0) return write(data, 0);
    for (size_t done = 0; done < size;) {
        const size_t length = size - done < pieceSize ? size - done : pieceSize;
        if (!write(data + done, length)) return false;
        done += length;
    }
    return true;
}
