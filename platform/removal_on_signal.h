// A file that a signal ending the program removes first: the temporary file
// of a result being written, which must not outlive an interrupted run.
#ifndef GAUSSCO1_PLATFORM_REMOVAL_ON_SIGNAL_H
#define GAUSSCO1_PLATFORM_REMOVAL_ON_SIGNAL_H

#include <csignal>
#include <string>

namespace platform {

// While it lives, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
// SIGXCPU and SIGXFSZ unlink the file named by remove() and then take the
// action they had before (the terminal's restoring handler, or the
// default), so that they end the program as they would have. A signal
// ignored from the start stays ignored. One lives at a time.
class RemovalOnSignal {
public:
    RemovalOnSignal();
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

    // The file to unlink from now on; `name` must outlive the call of
    // forget() that follows.
    void remove(const std::string& name);
    // No file any more (it was renamed or removed).
    void forget();

    static constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ};
    static constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

private:
    struct sigaction previous_[kSignalCount] {};
};

}  // namespace platform

#endif
