// A one-line progress indication on standard error for work that takes long
// (loading a large data file, solving a large system).
#ifndef GAUSSCO1_PLATFORM_PROGRESS_LINE_H
#define GAUSSCO1_PLATFORM_PROGRESS_LINE_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Shows "<label> NN%" on standard error once the work has gone on for about a
// second, redraws it a few times a second and erases it when the object goes.
// The share of the work done (0 to 1) comes from `done`, which is called from
// the drawing thread: the work itself only keeps a counter that it can read.
// Nothing at all happens when standard error is not a terminal or is a dumb
// one (TERM=dumb), and nothing is ever written to standard output.
//
// The line is drawn from column 0 and the cursor is put back there, so a
// screen line written meanwhile to the same terminal simply covers it.
class ProgressLine {
public:
    ProgressLine(std::string label, std::function<double()> done);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void run();
    void draw(const std::string& text);

    std::string label_;
    std::function<double()> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool shown_ = false;
    std::thread ticker_;
};

// Erases the progress line if one is shown; async-signal-safe, for a signal
// that stops or ends the process while the line is on the terminal (it is
// drawn again by itself when the process goes on).
void eraseProgressLineNow();

}  // namespace platform

#endif
