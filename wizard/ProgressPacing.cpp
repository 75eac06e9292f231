/*
 * Drives the installing page's bar from a loop that sleeps through the host.
 */
#include "wizard/ProgressPacing.h"

void RunProgressPacing(std::atomic<int>& progress, const std::atomic<bool>& done, PacingHost& host) {
    while (progress.load(std::memory_order_relaxed) < kPacingFinal) {
        // Starting from 0, the bar takes 93 periods to reach the ceiling, about 18.6 seconds.
        if (progress.load(std::memory_order_relaxed) < kPacingCeiling) {
            progress.fetch_add(kPacingStep, std::memory_order_release);
            host.InvalidateBar();
            host.Sleep(kPacingPeriodMs);
        }
        // Checked after each step, so a worker that finishes early jumps the bar straight to 100.
        if (done.load(std::memory_order_acquire)) {
            progress.store(kPacingFinal, std::memory_order_release);
            host.InvalidateBar();
            host.Sleep(kPacingPeriodMs);
            break;
        }
        // At the ceiling: wait for the worker.
        if (progress.load(std::memory_order_relaxed) >= kPacingCeiling) host.Sleep(kPacingPeriodMs);
    }
}
