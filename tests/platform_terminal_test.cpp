// The console layer on a real pseudo-terminal: the key probe runs in a tmux
// pane (a private tmux server, detached, fixed size), keys are typed with
// send-keys and the screen is read with capture-pane. Needs no terminal of
// its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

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

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool haveTmux()
{
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A private tmux server with one pane that runs the probe between two
// `stty -g` snapshots of the pane's terminal, then prints the probe's exit
// status and stays open.
class ProbePane {
public:
    ProbePane()
    {
        static std::atomic<int> counter{0};
        socket_ = "platform-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        std::string pattern = (fs::temp_directory_path() / "platform-tty-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp";
        dir_ = pattern;
        std::ofstream(dir_ / "run.sh") << "cd " << quoted(dir_.string()) << "\n"
                                       << "ulimit -c 0\n"
                                       // Ctrl-C is for the probe; the shell carries on.
                                       << "trap : INT\n"
                                       << "echo text-before-the-probe\n"
                                       << "stty -g > before.txt\n"
                                       << quoted(KEY_PROBE) << "\n"
                                       << "echo status=$?\n"
                                       << "stty -g > after.txt\n"
                                       << "echo finished\n"
                                       << "exec sleep 600\n";
        tmux("-f /dev/null new-session -d -x 80 -y 40 -s probe " + quoted("sh " + (dir_ / "run.sh").string()));
        const std::string path = tmux("display -p '#{socket_path}'");
        socketPath_ = path.substr(0, path.find('\n'));
    }
    ~ProbePane()
    {
        tmux("kill-server");
        if (!socketPath_.empty() && socketPath_.find(socket_) != std::string::npos)
            ::unlink(socketPath_.c_str());
        fs::remove_all(dir_);
    }

    std::string tmux(const std::string& args) const
    {
        return commandOutput("env -u TMUX LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args + " </dev/null 2>&1");
    }
    void keys(const std::string& names) const { tmux("send-keys -t probe " + names); }
    void type(const std::string& text) const { tmux("send-keys -t probe -l " + quoted(text)); }
    std::vector<std::string> screen() const { return lines(tmux("capture-pane -p -t probe")); }

    // Waits (10 s at most) until the screen holds `count` lines equal to `line`.
    bool waitForLine(const std::string& line, int count = 1) const
    {
        for (int i = 0; i < 1000; ++i) {
            int seen = 0;
            for (const std::string& l : screen())
                seen += l == line;
            if (seen >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits until the probe reads a key: its terminal has line editing off.
    bool waitForKeyMode() const
    {
        const std::string tty = tmux("display -p -t probe '#{pane_tty}'");
        const std::string device = tty.substr(0, tty.find('\n'));
        for (int i = 0; i < 1000; ++i) {
            if (commandOutput("stty -F " + quoted(device) + " -a 2>&1").find("-icanon") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int probePid() const
    {
        for (const std::string& l : screen()) {
            if (l.rfind("pid ", 0) == 0)
                return std::stoi(l.substr(4));
        }
        return -1;
    }

    // The screen from the top down to "finished", without the "pid" line.
    std::vector<std::string> transcript() const
    {
        std::vector<std::string> result;
        for (const std::string& l : screen()) {
            if (l.rfind("pid ", 0) == 0)
                continue;
            result.push_back(l);
            if (l == "finished")
                break;
        }
        return result;
    }

    std::string modesBefore() const { return fileText(dir_ / "before.txt"); }
    std::string modesAfter() const { return fileText(dir_ / "after.txt"); }

private:
    std::string socket_;
    std::string socketPath_;
    fs::path dir_;
};

std::string show(const std::vector<std::string>& screen)
{
    std::string s;
    for (const std::string& l : screen)
        s += l + "\n";
    return s;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTmux())
            GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(TerminalTest, KeysNameAndEsc)
{
    ProbePane pane;
    ASSERT_TRUE(pane.waitForKeyMode()) << show(pane.screen());
    pane.keys("Up");
    pane.keys("F1");
    pane.keys("x");
    pane.keys("1");
    ASSERT_TRUE(pane.waitForLine("name:")) << show(pane.screen());
    pane.type("data.txt");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitForLine("name=[data.txt]")) << show(pane.screen());
    pane.keys("Escape");
    ASSERT_TRUE(pane.waitForLine("finished")) << show(pane.screen());

    // The screen was cleared first; the name line is the terminal's echo.
    const std::vector<std::string> expected = {
        "Решение", "key 0", "key 72", "key 0", "key 59", "key 120", "key 49", "name:",
        "data.txt", "name=[data.txt]", "key 27", "end", "status=0", "finished"};
    EXPECT_EQ(pane.transcript(), expected) << show(pane.screen());
    EXPECT_FALSE(pane.modesBefore().empty());
    EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
}

TEST_F(TerminalTest, EndOfInputAtTheNameKeepsCinFailed)
{
    ProbePane pane;
    ASSERT_TRUE(pane.waitForKeyMode()) << show(pane.screen());
    pane.keys("1");
    ASSERT_TRUE(pane.waitForLine("name:")) << show(pane.screen());
    pane.keys("C-d");
    ASSERT_TRUE(pane.waitForLine("name failed []")) << show(pane.screen());
    // Keys are still read from the terminal; the next name fails at once.
    ASSERT_TRUE(pane.waitForKeyMode());
    pane.keys("1");
    ASSERT_TRUE(pane.waitForLine("name failed []", 2)) << show(pane.screen());
    ASSERT_TRUE(pane.waitForKeyMode());
    pane.keys("Escape");
    ASSERT_TRUE(pane.waitForLine("finished")) << show(pane.screen());
    EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
}

struct SignalCase {
    const char* name;
    int signal;
    const char* keys;  // typed to raise it, or null to send it with kill
};

std::ostream& operator<<(std::ostream& os, const SignalCase& c) { return os << c.name; }

class SignalTest : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, TerminalModesComeBackWhenASignalEndsGetch)
{
    const SignalCase& c = GetParam();
    ProbePane pane;
    ASSERT_TRUE(pane.waitForKeyMode()) << show(pane.screen());
    if (c.keys) {
        pane.keys(c.keys);
    } else {
        const int pid = pane.probePid();
        ASSERT_GT(pid, 0) << show(pane.screen());
        ASSERT_EQ(::kill(pid, c.signal), 0);
    }
    ASSERT_TRUE(pane.waitForLine("finished")) << show(pane.screen());
    // Still ended by that signal.
    EXPECT_TRUE(pane.waitForLine("status=" + std::to_string(128 + c.signal))) << show(pane.screen());
    EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
}

const SignalCase kSignalCases[] = {
    {"Term", SIGTERM, nullptr},
    {"CtrlC", SIGINT, "C-c"},
    {"Hup", SIGHUP, nullptr},
    {"Quit", SIGQUIT, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
