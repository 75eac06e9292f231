// The pacing of the installing page against a fake clock: which values the bar shows,
// when, and when the finished page may come; then once against the real clock.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "wizard/ProgressPacing.h"

namespace {

// Time advances only when the pacing sleeps; the worker is done from doneAtMs on.
class FakeClock : public PacingHost {
public:
    FakeClock(std::atomic<bool>& done, const std::atomic<int>& progress, unsigned doneAtMs)
        : m_done(done), m_progress(progress), m_doneAt(doneAtMs) {
        Advance(0);
    }
    void Sleep(unsigned ms) override { Advance(ms); }
    void InvalidateBar() override { shown.push_back({now, m_progress.load()}); }

    struct Shown {
        unsigned atMs;
        int value;
    };
    std::vector<Shown> shown;
    unsigned now = 0;

private:
    void Advance(unsigned ms) {
        now += ms;
        if (now >= m_doneAt) m_done = true;
    }
    std::atomic<bool>& m_done;
    const std::atomic<int>& m_progress;
    unsigned m_doneAt;
};

struct PacingCase {
    const char* name;
    unsigned doneAtMs;      // when the worker sets its flag
    int lastClimb;          // the last value before the jump to 100
    unsigned jumpAtMs;      // when the bar shows 100
    unsigned finishedAtMs;  // when the pacing returns and the finished page comes
};

const PacingCase kCases[] = {
    // Done before the first check: one step is still shown, then 100.
    {"done at once", 0, 1, 200, 400},
    // Done after 10 periods: the bar has climbed to 10.
    {"done after 10 steps", 10 * 200, 10, 2000, 2200},
    // Done after 120 periods: the bar rests at 93 from 18.4 s until the flag.
    {"done after 120 steps", 120 * 200, 93, 24000, 24200},
    // Done between two checks at the ceiling: 100 at the next check.
    {"done 50 ms after a check at the ceiling", 120 * 200 + 50, 93, 24200, 24400},
};

TEST(ProgressPacing, ValuesAndTimesForWorkersOfEveryLength) {
    for (const PacingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> progress(0);
        std::atomic<bool> done(false);
        FakeClock clock(done, progress, c.doneAtMs);
        RunProgressPacing(progress, done, clock);

        EXPECT_EQ(100, progress.load());
        EXPECT_EQ(c.finishedAtMs, clock.now);
        ASSERT_EQ(static_cast<size_t>(c.lastClimb) + 1, clock.shown.size());
        // One point every 200 ms from the install button on, nothing skipped.
        for (int i = 0; i < c.lastClimb; ++i) {
            EXPECT_EQ(i + 1, clock.shown[i].value);
            EXPECT_EQ(200u * i, clock.shown[i].atMs);
        }
        EXPECT_EQ(100, clock.shown.back().value);
        EXPECT_EQ(c.jumpAtMs, clock.shown.back().atMs);
    }
}

TEST(ProgressPacing, NeverPassesTheCeilingWhileTheWorkerRuns) {
    std::atomic<int> progress(0);
    std::atomic<bool> done(false);
    FakeClock clock(done, progress, 60 * 1000);
    RunProgressPacing(progress, done, clock);
    for (size_t i = 0; i + 1 < clock.shown.size(); ++i) EXPECT_LE(clock.shown[i].value, 93);
    EXPECT_EQ(93, clock.shown[clock.shown.size() - 2].value);
}

// The real clock, a worker that needs about a second: the bar passes 1 % on its way
// and reaches 100 %, in time.
class RecordingHost : public PacingHost {
public:
    explicit RecordingHost(const std::atomic<int>& progress) : m_progress(progress) {}
    void Sleep(unsigned ms) override { ::Sleep(ms); }
    void InvalidateBar() override { seen.push_back(m_progress.load()); }
    std::vector<int> seen;

private:
    const std::atomic<int>& m_progress;
};

TEST(ProgressPacing, RealClockPassesOnePercentAndReachesTheFullBar) {
    std::atomic<int> progress(0);
    std::atomic<bool> done(false);
    RecordingHost host(progress);
    std::thread worker([&done] {
        ::Sleep(1000);
        done = true;
    });
    const DWORD start = GetTickCount();
    RunProgressPacing(progress, done, host);
    const DWORD elapsed = GetTickCount() - start;
    worker.join();

    ASSERT_GE(host.seen.size(), 3u);
    EXPECT_EQ(1, host.seen.front());
    EXPECT_GT(host.seen[host.seen.size() - 2], 1);
    EXPECT_EQ(100, host.seen.back());
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
