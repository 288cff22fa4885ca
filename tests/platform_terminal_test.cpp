// The console layer on a real pseudo-terminal: the key probe runs in a tmux
// pane (see tmux_pane.h), keys are typed with send-keys and the screen is read
// with capture-pane. Needs no terminal of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include "tests/case_name.h"
#include "tests/tmux_pane.h"

namespace {

using tmux_pane::show;
using tmux_pane::TmuxPane;

// The key probe in a pane; it needs no files of its own.
class ProbePane : public TmuxPane {
public:
    ProbePane() : TmuxPane(tmux_pane::quoted(KEY_PROBE), std::filesystem::temp_directory_path()) {}

    // The screen from the top down to "finished", without the "pid" line.
    std::vector<std::string> transcript() const
    {
        std::vector<std::string> result;
        for (const std::string& l : TmuxPane::transcript()) {
            if (l.rfind("pid ", 0) != 0)
                result.push_back(l);
        }
        return result;
    }
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed (tools/install-deps installs it)";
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
    const std::vector<std::string> expected = {"Решение", "key 0",  "key 72",   "key 0",    "key 59",
                                               "key 120", "key 49", "name:",    "data.txt", "name=[data.txt]",
                                               "key 27",  "end",    "status=0", "finished"};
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
        const int pid = pane.programPid();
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

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kSignalCases), CaseName());

}  // namespace
