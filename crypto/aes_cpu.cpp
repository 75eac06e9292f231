/*
 * Decides at run time whether the AES-NI path may run: CPUID leaf 1 must report AES and SSE2, and
 * the test switch can veto it.
 */
#include <atomic>

#include "aes_blocks.h"

#include <cpuid.h>

namespace lockwren {

namespace {
std::atomic<bool> g_forceTable(false);
}

void ForceTableAes(bool force) { g_forceTable.store(force, std::memory_order_relaxed); }

bool AesNiUsable() {
    if (g_forceTable.load(std::memory_order_relaxed)) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_AES) != 0 && (d & bit_SSE2) != 0;
}

}  // namespace lockwren
