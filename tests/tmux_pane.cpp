/*
 * Runs a command in a pane of a private tmux server and watches it from outside. The constructor
 * writes two shell scripts into a temporary directory, starts the server on the outer one, opens
 * the pane's terminal and attaches the output log, and only then lets the script go on through a
 * FIFO. The scripts leave the pid and terminal modes as files in that directory, and the accessors
 * read them back. Sending input first records the program's read count, which the next wait for
 * key mode compares against.
 */
#include "tests/tmux_pane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tmux_pane {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Goes through sh, so callers must quote their arguments. The exit status is dropped, and a
// command that cannot be started gives "" just like one that prints nothing.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The read system calls a process has made (the count grows when a read
// returns); -1 when it cannot be told.
long long readCalls(int pid)
{
    std::istringstream in(fileText("/proc/" + std::to_string(pid) + "/io"));
    // The file is pairs such as "syscr: 42"; extraction by whitespace leaves the colon on the
    // name. An unreadable file yields no pairs and so -1.
    for (std::string name; in >> name;) {
        long long value = 0;
        in >> value;
        if (name == "syscr:")
            return value;
    }
    return -1;
}

// Lets the script go on once the log is in place: it waits on this FIFO.
bool release(const fs::path& fifo)
{
    const auto deadline = std::chrono::steady_clock::now() + TmuxPane::kPatience;
    for (;;) {
        // Opening a FIFO for writing without blocking fails with ENXIO until a reader has it open,
        // so only that error is worth retrying. A blocking open would hang for good if the script
        // never started.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            const bool written = ::write(fd, "\n", 1) == 1;
            ::close(fd);
            return written;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file instead of asking for the size, which /proc files report as 0.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

char processState(int pid)
{
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself hold spaces or ")", so the last ")" is
    // the one to count from: in "12 (a) b) S 1" the state is two characters after it.
    const std::size_t end_of_name = stat.rfind(')');
    return end_of_name != std::string::npos && end_of_name + 2 < stat.size() ? stat[end_of_name + 2] : '?';
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Each single quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
// An empty string becomes '', still one word.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string show(const std::vector<std::string>& screen)
{
    std::string s;
    for (const std::string& l : screen)
        s += l + "\n";
    return s;
}

TmuxPane::TmuxPane(const std::string& command, const fs::path& workDir)
{
    static std::atomic<int> counter{0};
    // The pid separates test processes running at once, the counter the panes within one process.
    socket_ = "gaussco1-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::string pattern = (fs::temp_directory_path() / "gaussco1-tty-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    control_ = pattern;
    const fs::path go = control_ / "go";
    if (::mkfifo(go.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo failed";
        return;
    }
    // The program's own shell writes its pid and then becomes the program.
    std::ofstream(control_ / "program.sh")
        << "echo $$ > " << quoted((control_ / "pid.part").string()) << "\n"
        << "mv " << quoted((control_ / "pid.part").string()) << " " << quoted((control_ / "pid").string()) << "\n"
        << "exec " << command << "\n";
    const std::string ctl = quoted(control_.string());
    std::ofstream(control_ / "run.sh") << "read go < " << ctl << "/go\n"
                                       << "ulimit -c 0\n"
                                       // Ctrl-C is for the program; the shell carries on.
                                       << "trap : INT\n"
                                       << "echo " << kTextBefore << "\n"
                                       << "stty -g > " << ctl << "/before\n"
                                       << "cd " << quoted(workDir.string()) << " && sh " << ctl << "/program.sh\n"
                                       << "echo status=$?\n"
                                       << "stty -g > " << ctl << "/after\n"
                                       << "echo finished\n"
                                       << "exec sleep 600\n";
    tmux("-f /dev/null new-session -d -x " + std::to_string(kWidth) + " -y " + std::to_string(kHeight) + " -s test "
         + quoted("sh " + (control_ / "run.sh").string()));
    socketPath_ = firstLine(tmux("display -p '#{socket_path}'"));
    const std::string device = firstLine(tmux("display -p -t test '#{pane_tty}'"));
    // Serves only to query modes and unread input; reading from it would take keys away from the
    // program. O_NOCTTY keeps it from becoming the test's controlling terminal.
    tty_ = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (tty_ < 0)
        ADD_FAILURE() << "cannot open the pane's terminal " << device;
    // Must come before the release below, or the first bytes shown would be missing from the log.
    tmux("pipe-pane -t test " + quoted("exec cat > " + quoted((control_ / "output").string())));
    if (!release(go))
        ADD_FAILURE() << "the pane's script did not start";
}

TmuxPane::~TmuxPane()
{
    if (tty_ >= 0)
        ::close(tty_);
    // The server goes before the directory, since the pane's script and the log's cat write there.
    tmux("kill-server");
    // tmux() merges error text into its result, so the path is removed only if it names this
    // object's socket.
    if (!socketPath_.empty() && socketPath_.find(socket_) != std::string::npos)
        ::unlink(socketPath_.c_str());
    if (!control_.empty())
        fs::remove_all(control_);
}

std::string TmuxPane::tmux(const std::string& args) const
{
    // TMUX is unset so that tests started inside a tmux session are not taken for a nested client.
    return commandOutput("env -u TMUX LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args + " </dev/null 2>&1");
}

void TmuxPane::noteInput()
{
    const int pid = programPid();
    // Only the first input after a wait sets the baseline, and it is taken before sending: a count
    // taken later could already include the read being waited for.
    if (readsBeforeInput_ < 0 && pid > 0)
        readsBeforeInput_ = readCalls(pid);
}

void TmuxPane::keys(const std::string& names)
{
    noteInput();
    // Left unquoted so that the shell splits "F1 Enter" into two keys.
    tmux("send-keys -t test " + names);
}

void TmuxPane::type(const std::string& text)
{
    noteInput();
    // With -l the text is literal: "Enter" is typed as five letters.
    tmux("send-keys -t test -l " + quoted(text));
}

std::vector<std::string> TmuxPane::screen() const
{
    std::vector<std::string> result;
    std::istringstream in(tmux("capture-pane -p -N -t test"));
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    while (!result.empty() && result.back().empty())
        result.pop_back();
    return result;
}

std::pair<int, int> TmuxPane::cursor() const
{
    std::istringstream in(tmux("display -p -t test '#{cursor_x} #{cursor_y}'"));
    std::pair<int, int> position{-1, -1};
    in >> position.first >> position.second;
    return position;
}

std::vector<std::string> TmuxPane::transcript() const
{
    std::vector<std::string> result;
    for (const std::string& l : screen()) {
        result.push_back(l);
        if (l == "finished")
            break;
    }
    return result;
}

bool TmuxPane::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The condition is tested before the clock, so it is checked at least once even with zero
    // patience, and again after each sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool TmuxPane::waitForLine(const std::string& line, int count) const
{
    return waitUntil(
        [&] {
            int seen = 0;
            for (const std::string& l : screen())
                seen += l == line;
            // `count` is a minimum: three equal lines satisfy a wait for two.
            return seen >= count;
        },
        patience_);
}

bool TmuxPane::waitForScreen(const std::vector<std::string>& lines) const
{
    // screen() drops blank lines at the bottom, so they must go here too or the two could never be
    // equal.
    std::vector<std::string> expected = lines;
    while (!expected.empty() && expected.back().empty())
        expected.pop_back();
    return waitUntil([&] { return screen() == expected; }, patience_);
}

bool TmuxPane::waitForKeyMode()
{
    // A key just sent may not have reached the terminal yet; until the
    // program has read, an old key mode would pass for the new one.
    const long long reads_before = readsBeforeInput_;
    // Cleared even if the wait then times out, so the next input takes a fresh baseline.
    readsBeforeInput_ = -1;
    return waitUntil(
        [&] {
            termios modes{};
            int unread = -1;
            const int pid = programPid();
            // With 5 reads before the input, the count must reach 6. If no baseline was recorded,
            // that test is skipped and the terminal's modes, its empty input queue and the
            // sleeping state decide alone.
            return tty_ >= 0 && pid > 0 && (reads_before < 0 || readCalls(pid) > reads_before)
                && ::tcgetattr(tty_, &modes) == 0 && !(modes.c_lflag & ICANON) && ::ioctl(tty_, FIONREAD, &unread) == 0
                && unread == 0 && processState(pid) == 'S';
        },
        patience_);
}

// The script prints this line after saving the final modes, so modesAfter() is complete once this
// returns true.
bool TmuxPane::waitForEnd() const { return waitForLine("finished"); }

int TmuxPane::programPid() const
{
    if (child_ > 0)
        return child_;
    // The script writes the pid under another name and renames it, so this file is either absent
    // or whole.
    const std::string text = fileText(control_ / "pid");
    return text.empty() ? 0 : std::atoi(text.c_str());
}

std::string TmuxPane::output() const { return fileText(control_ / "output"); }

std::string TmuxPane::modesBefore() const { return fileText(control_ / "before"); }

std::string TmuxPane::modesAfter() const { return fileText(control_ / "after"); }

}  // namespace tmux_pane
