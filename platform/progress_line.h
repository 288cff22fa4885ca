// A one-line progress indication on standard error for work that takes long
// (loading a large data file, solving a large system).
#ifndef PLATFORM_PROGRESS_LINE_H
#define PLATFORM_PROGRESS_LINE_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Shows "<label> NN%" on standard error once the work has gone on for about a
// second, redraws it a few times a second and erases it when the object goes.
// Nothing at all happens when standard error is not a terminal, and nothing
// is ever written to standard output.
//
// The line is drawn from column 0 and the cursor is put back there, so a
// screen line written meanwhile to the same terminal simply covers it.
class ProgressLine {
public:
    explicit ProgressLine(std::string label);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The share of the work done, 0 to 1; cheap enough for any loop.
    void set(double fraction) { done_.store(fraction, std::memory_order_relaxed); }

private:
    void run();
    void draw(const std::string& text);

    std::string label_;
    std::atomic<double> done_{0.0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool shown_ = false;
    std::thread ticker_;
};

}  // namespace platform

#endif
