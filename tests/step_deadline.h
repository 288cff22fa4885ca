// A deadline for one step of a test that a fault can make spin for ever (a
// solve, a run of the blocked schedule): a step that has not ended by then
// ends the test process with its name, so that a hang fails in seconds
// rather than at the test's timeout, however long the whole test takes. Like
// the program runner's deadline for a run, it is far beyond any step's
// normal time on a busy machine: it looks for a hang, not for speed.
#ifndef GAUSSCO1_TESTS_STEP_DEADLINE_H
#define GAUSSCO1_TESTS_STEP_DEADLINE_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// How many times slower than the native release build this build runs its
// tests (tests/CMakeLists.txt).
#ifndef GAUSSCO1_TEST_TIME_SCALE
#define GAUSSCO1_TEST_TIME_SCALE 1
#endif

// The longest a step may take in the native release build: a solve of a few
// hundred equations takes well under a second there, and some seconds on a
// machine many times oversubscribed.
inline constexpr std::chrono::seconds kStepDeadline{30 * GAUSSCO1_TEST_TIME_SCALE};

class StepDeadline {
public:
    explicit StepDeadline(std::string what, std::chrono::seconds limit = kStepDeadline)
        : what_(std::move(what)), watcher_([this, limit] { watch(limit); })
    {
    }

    ~StepDeadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        watcher_.join();
    }

    StepDeadline(const StepDeadline&) = delete;
    StepDeadline& operator=(const StepDeadline&) = delete;

private:
    void watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, limit, [this] { return done_; }))
            return;
        std::fprintf(stderr, "%s: not done after %lld s, a hang\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;  // last: it starts once the rest is in place
};

#endif
