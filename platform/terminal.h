// The terminal on standard input: its modes are saved as found, changed only
// while one key is read, and put back on every way out of the program,
// including the signals that end it.
#ifndef PLATFORM_TERMINAL_H
#define PLATFORM_TERMINAL_H

#include <csignal>

#include <termios.h>

namespace platform {

// One at a time. On a descriptor that is no terminal it does nothing at all.
//
// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT put the saved modes
// back (with async-signal-safe calls only) and are raised again with their
// default action, so the process still ends by that signal. SIGTSTP puts the
// modes back before the process stops and re-enters key mode when it goes on.
class TerminalGuard {
public:
    explicit TerminalGuard(int fd);
    ~TerminalGuard();  // restores the modes and the previous signal actions
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    bool isTerminal() const { return terminal_; }

    // Key mode for the read of one key: no line editing (ICANON off), no echo,
    // each byte delivered at once; the signal keys (ISIG) keep working.
    void enterKeyMode();
    void leaveKeyMode();  // back to the modes of before enterKeyMode

    // Key mode for one scope.
    class KeyMode {
    public:
        explicit KeyMode(TerminalGuard& guard) : guard_(guard) { guard_.enterKeyMode(); }
        ~KeyMode() { guard_.leaveKeyMode(); }
        KeyMode(const KeyMode&) = delete;
        KeyMode& operator=(const KeyMode&) = delete;

    private:
        TerminalGuard& guard_;
    };

private:
    int fd_;
    bool terminal_ = false;
    termios before_{};  // the modes before enterKeyMode
    struct sigaction previous_[5]{};
};

}  // namespace platform

#endif
