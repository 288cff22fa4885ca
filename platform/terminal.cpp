#include "platform/terminal.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/progress_line.h"

namespace platform {

namespace {

const int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Shared with the signal handler, which may run at any moment.
int g_fd = -1;
termios g_found{};  // the modes as found
int g_resumeWrite = -1;
volatile std::sig_atomic_t g_saved = 0;

void onSignal(int sig);

bool sameModes(const termios& a, const termios& b)
{
    for (int i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i])
            return false;
    }
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

void installHandler(int sig, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // An ending signal goes back to its default action on entry, so raising it
    // again from the handler ends the process once the handler returns.
    action.sa_flags = sig == SIGTSTP ? SA_RESTART : SA_RESETHAND;
    sigaction(sig, &action, previous);
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (previous && previous->sa_handler == SIG_IGN)
        sigaction(sig, previous, nullptr);
}

void onSignal(int sig)
{
    const int saved_errno = errno;
    eraseProgressLineNow();
    // A terminal left as found is not touched: that keeps a background
    // process from being stopped by SIGTTOU.
    termios now{};
    const bool changed = g_saved && tcgetattr(g_fd, &now) == 0 && !sameModes(now, g_found);
    if (changed)
        tcsetattr(g_fd, TCSANOW, &g_found);
    if (sig == SIGTSTP) {
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, nullptr);
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
        raise(SIGTSTP);  // stops here until SIGCONT
        installHandler(SIGTSTP, nullptr);
        if (changed)
            tcsetattr(g_fd, TCSANOW, &now);
        if (g_resumeWrite >= 0) {
            const ssize_t ignored = write(g_resumeWrite, "r", 1);  // a full pipe holds one already
            (void)ignored;
        }
    } else {
        raise(sig);
    }
    errno = saved_errno;
}

void onResize(int)
{
    const int saved_errno = errno;
    if (g_resumeWrite >= 0) {
        const ssize_t ignored = write(g_resumeWrite, "w", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

}  // namespace

TerminalGuard::TerminalGuard(int fd) : fd_(fd)
{
    termios found{};
    if (::isatty(fd) != 1 || tcgetattr(fd, &found) != 0)
        return;
    terminal_ = true;
    g_fd = fd;
    g_found = found;
    int resume[2];
    if (::pipe2(resume, O_CLOEXEC | O_NONBLOCK) == 0) {
        resumeRead_ = resume[0];
        resumeWrite_ = resume[1];
        g_resumeWrite = resumeWrite_;
    }
    g_saved = 1;
    for (int i = 0; i < 5; ++i)
        installHandler(kHandled[i], &previous_[i]);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, &previousResize_);
}

TerminalGuard::~TerminalGuard()
{
    if (!terminal_)
        return;
    termios now{};
    if (tcgetattr(fd_, &now) != 0 || !sameModes(now, g_found))
        tcsetattr(fd_, TCSANOW, &g_found);
    for (int i = 0; i < 5; ++i)
        sigaction(kHandled[i], &previous_[i], nullptr);
    sigaction(SIGWINCH, &previousResize_, nullptr);
    g_saved = 0;
    g_resumeWrite = -1;
    if (resumeRead_ >= 0) {
        ::close(resumeRead_);
        ::close(resumeWrite_);
    }
}

void TerminalGuard::enterKeyMode()
{
    if (!terminal_)
        return;
    termios raw = g_found;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    inKeyMode_ = true;
    tcsetattr(fd_, TCSANOW, &raw);
}

void TerminalGuard::leaveKeyMode(bool echo)
{
    if (!terminal_ || !inKeyMode_)
        return;
    termios modes = g_found;
    if (!echo)
        modes.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(fd_, TCSANOW, &modes);
    inKeyMode_ = false;
}

bool TerminalGuard::takeResumes()
{
    if (resumeRead_ < 0)
        return false;
    bool resumed = false;
    char bytes[16];
    while (::read(resumeRead_, bytes, sizeof bytes) > 0)
        resumed = true;
    return resumed;
}

}  // namespace platform
