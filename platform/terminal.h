// The terminal on standard input: its modes are saved as found, put in key
// mode while the console reads from it, and put back on every way out of the
// program, including the signals that end it.
#ifndef GAUSSCO1_PLATFORM_TERMINAL_H
#define GAUSSCO1_PLATFORM_TERMINAL_H

#include <csignal>

#include <termios.h>

#include "platform/terminal_type.h"

namespace platform {

// One at a time. On a descriptor that is no terminal it does nothing at all.
//
// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT erase a progress line
// that is shown, put the saved modes back (with async-signal-safe calls only)
// and are raised again with their default action, so the process still ends
// by that signal. SIGTSTP does the same before the process stops; when it goes
// on, the modes of the moment it stopped come back and resumeFd() becomes
// readable, so that whoever waits for input can draw the screen again; so it
// does after SIGWINCH (the window has changed its size).
class TerminalGuard {
public:
    explicit TerminalGuard(int fd);
    ~TerminalGuard();  // restores the modes and the previous signal actions
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    bool isTerminal() const { return terminal_; }

    // Key mode: no line editing (ICANON off), no echo, each byte delivered at
    // once; the signal keys (ISIG) keep working. What is typed while nobody
    // reads waits, unechoed, for the next read.
    void enterKeyMode();
    // Back to the modes as found; with `echo` false, without their echo.
    void leaveKeyMode(bool echo = true);

    // Readable (one byte per resume) after the process has been stopped and
    // continued, or its window resized; -1 on no terminal. takeResumes()
    // empties it and says whether there was a resume or resize.
    int resumeFd() const { return resumeRead_; }
    bool takeResumes();

    // The modes as found for one scope (a line typed with the terminal's own
    // or a line editor's editing), key mode again afterwards if it was on.
    // A line editor draws what is typed itself: for it the echo stays off,
    // or what is typed before it takes the terminal would show twice.
    class LineMode {
    public:
        explicit LineMode(TerminalGuard& guard, bool echo = true) : guard_(guard), wasKeyMode_(guard.inKeyMode_)
        {
            guard_.leaveKeyMode(echo);
        }
        ~LineMode()
        {
            if (wasKeyMode_)
                guard_.enterKeyMode();
        }
        LineMode(const LineMode&) = delete;
        LineMode& operator=(const LineMode&) = delete;

    private:
        TerminalGuard& guard_;
        bool wasKeyMode_;
    };

private:
    int fd_;
    bool terminal_ = false;
    bool inKeyMode_ = false;
    int resumeRead_ = -1;
    int resumeWrite_ = -1;
    struct sigaction previous_[5]{};
    struct sigaction previousResize_ {};
};

}  // namespace platform

#endif
