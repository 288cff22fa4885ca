// A program on a real pseudo-terminal without a terminal of our own: it runs
// in a pane of a private tmux server (own socket, detached, fixed size), keys
// are typed with send-keys, the screen is read with capture-pane and every
// byte the pane shows is logged with pipe-pane.
#ifndef GAUSSCO1_TESTS_TMUX_PANE_H
#define GAUSSCO1_TESTS_TMUX_PANE_H

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tmux_pane {

bool haveTmux();

// `s` as one word for sh.
std::string quoted(const std::string& s);

// The bytes of a file ("" when it cannot be read).
std::string fileText(const std::filesystem::path& path);

// The state letter of /proc/<pid>/stat ('S' while blocked in a read, 'T'
// while stopped).
char processState(int pid);

// A screen as text, one line per line, for failure messages.
std::string show(const std::vector<std::string>& screen);

// One pane running a shell script around `command` (a sh command line):
//   echo text-before-the-program; stty -g > before
//   command                        (run in `workDir`, pid written first)
//   echo status=$?; stty -g > after; echo finished; sleep
// The pane stays open after the program ends, so that its last screen and
// the status can be read; the server goes with the object.
class TmuxPane {
public:
    static constexpr const char* kTextBefore = "text-before-the-program";
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 40;

    TmuxPane(const std::string& command, const std::filesystem::path& workDir);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Runs a tmux command on this server; returns what it printed.
    std::string tmux(const std::string& args) const;
    // Key names as send-keys takes them, e.g. "Up" or "F1 Enter".
    void keys(const std::string& names);
    // Text typed as it is.
    void type(const std::string& text);

    // The visible screen, one string per line, trailing spaces kept where
    // something was written, blank lines at the bottom dropped.
    std::vector<std::string> screen() const;
    // Column and line of the cursor, both from 0.
    std::pair<int, int> cursor() const;
    // The screen from the top down to the line "finished".
    std::vector<std::string> transcript() const;

    static constexpr std::chrono::milliseconds kPatience{10000};

    // Polls `done` for `patience` at most.
    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience);
    // How long the waits below poll; kPatience unless set.
    void setPatience(std::chrono::milliseconds patience) { patience_ = patience; }
    // Until the screen holds `count` lines equal to `line`.
    bool waitForLine(const std::string& line, int count = 1) const;
    // Until the screen is exactly `lines` (blank lines at the bottom aside).
    bool waitForScreen(const std::vector<std::string>& lines) const;
    // Until the program waits for a key: it has made a read since the first
    // key or text sent after the last such wait, its terminal has line
    // editing off, nothing typed is left unread and the process sleeps. A key
    // sent then is read in key mode, never echoed.
    bool waitForKeyMode();
    // Until the pane has printed "finished".
    bool waitForEnd() const;

    // The program's process id (0 until it has started).
    int programPid() const;
    // From now on the program is `pid`, a child of the command (which is then
    // a shell that runs the program as a job of its own).
    void followChild(int pid) { child_ = pid; }
    // Every byte the pane has shown so far, escape sequences and CR LF
    // included, from "text-before-the-program" on.
    std::string output() const;
    // `stty -g` just before and just after the program.
    std::string modesBefore() const;
    std::string modesAfter() const;

private:
    std::string socket_;
    std::string socketPath_;
    std::filesystem::path control_;  // the script and what it records
    int tty_ = -1;                   // the pane's terminal, to read its modes
    long long readsBeforeInput_ = -1;
    int child_ = 0;  // the program's read calls when input was sent, -1: none pending
    std::chrono::milliseconds patience_ = kPatience;

    void noteInput();
};

}  // namespace tmux_pane

#endif
