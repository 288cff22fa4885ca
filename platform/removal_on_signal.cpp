#include "platform/removal_on_signal.h"

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace platform {

namespace {

// Shared with the handler, which may run on any thread at any moment.
std::atomic<const char*> g_name{nullptr};
struct sigaction g_previous[RemovalOnSignal::kSignalCount] {};

void onEndingSignal(int sig)
{
    const int saved_errno = errno;
    if (const char* name = g_name.exchange(nullptr))
        ::unlink(name);
    // The action found before is taken once this returns, as the signal is
    // blocked until then.
    for (int i = 0; i < RemovalOnSignal::kSignalCount; ++i) {
        if (RemovalOnSignal::kSignals[i] == sig)
            sigaction(sig, &g_previous[i], nullptr);
    }
    raise(sig);
    errno = saved_errno;
}

}  // namespace

RemovalOnSignal::RemovalOnSignal()
{
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN)
            continue;
        g_previous[i] = previous_[i];
        sigaction(kSignals[i], &action, nullptr);
    }
}

RemovalOnSignal::~RemovalOnSignal()
{
    forget();
    for (int i = 0; i < kSignalCount; ++i) {
        if (previous_[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

void RemovalOnSignal::remove(const std::string& name) { g_name.store(name.c_str()); }

void RemovalOnSignal::forget() { g_name.store(nullptr); }

}  // namespace platform
