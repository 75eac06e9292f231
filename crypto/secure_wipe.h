// Clearing secrets (keys, key texts, key schedules) in a way the optimiser keeps.
#pragma once

#include <cstddef>
#include <cstring>

namespace lockwren {

inline void SecureWipe(void* data, size_t size) {
    if (data == nullptr || size == 0) return;
    std::memset(data, 0, size);
    // The empty asm claims to read the memory, so the stores above cannot be dropped.
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace lockwren
