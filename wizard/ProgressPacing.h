// The pacing of the installing page's bar: it shows no measured progress, but climbs
// at a fixed rate up to a ceiling while the install worker runs, and fills up once the
// worker has finished.
#pragma once

#include <atomic>

const int kPacingStep = 1;          // percentage points per period
const unsigned kPacingPeriodMs = 200;
const int kPacingCeiling = 93;      // the bar rests here until the worker is done
const int kPacingFinal = 100;

// The clock and the window as the pacing sees them; tests put a fake clock here.
class PacingHost {
public:
    virtual ~PacingHost() = default;
    virtual void Sleep(unsigned ms) = 0;
    // The bar's value changed: repaint the bar and its surroundings.
    virtual void InvalidateBar() = 0;
};

// Runs until progress is 100: while below the ceiling, one step per period; once done
// is set, 100 at the next check and one more period before returning, so the full bar
// is seen before the caller shows the finished page. The only writer of progress.
void RunProgressPacing(std::atomic<int>& progress, const std::atomic<bool>& done, PacingHost& host);
