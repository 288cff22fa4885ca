// The built program on a real pseudo-terminal (a tmux pane, see tmux_pane.h):
// the screens as the terminal shows them, keys typed as a user types them,
// and the terminal's modes after the program has gone. Needs no terminal of
// its own.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

#include "tests/case_name.h"
#include "tests/program_runner.h"
#include "tests/screen_lines.h"
#include "tests/screens.h"
#include "tests/tmux_pane.h"

namespace {

using tmux_pane::show;
using tmux_pane::TmuxPane;

// What a terminal receives for `text`: every line end as CR LF.
std::string onTerminal(const std::string& text)
{
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

const std::vector<std::string> kMenu = screenLines(screens::menu);
const std::vector<std::string> kPrompt = screenLines(screens::prompt);
const std::vector<std::string> kExampleShown = {
    screens::field("2.000000") + screens::field("1.000000") + screens::field("3.000000"),
    screens::field("1.000000") + screens::field("3.000000") + screens::field("5.000000"),
};
const std::vector<std::string> kExampleSolved = screenLines(screens::solveHeadings) + kExampleShown
    + screenLines(screens::solutionHeading)
    + std::vector<std::string>{screens::field("0.800000"), screens::field("1.400000")};
const std::string kExampleResult = screens::fileTitle + "\r\n" + screens::fileMatrixHeading + "\r\n"
    + screens::lines({screens::field("2") + screens::field("1") + screens::field("3"),
                      screens::field("1") + screens::field("3") + screens::field("5")},
                     "\r\n")
    + screens::fileSolutionHeading + "\r\n" + screens::lines({screens::field("0.8"), screens::field("1.4")}, "\r\n");

// A screen as capture-pane gives it: blank lines at the bottom dropped.
std::vector<std::string> visible(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The cursor where the next line of a screen of `lines` lines would start.
std::pair<int, int> belowLines(std::size_t lines) { return {0, static_cast<int>(lines)}; }

// The program in a pane, started in a directory holding the example system
// as "data.txt".
class AppTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed (tools/install-deps installs it)";
        dir_.write("data.txt", "2\n2 1 3\n1 3 5\n");
        pane_ = std::make_unique<TmuxPane>(tmux_pane::quoted(GAUSSCO1_PROGRAM), dir_.path());
    }

    // The menu is on the screen and the program waits for a key.
    ::testing::AssertionResult atMenu() const { return waitingWith(kMenu); }

    ::testing::AssertionResult waitingWith(const std::vector<std::string>& lines) const
    {
        if (!pane_->waitForScreen(lines))
            return ::testing::AssertionFailure() << "screen:\n" << show(pane_->screen());
        if (!pane_->waitForKeyMode())
            return ::testing::AssertionFailure() << "no key is read; screen:\n" << show(pane_->screen());
        return ::testing::AssertionSuccess();
    }

    // Ends the program by Esc at the menu: status 0, nothing written after
    // the menu, the terminal's modes as they were.
    void quitAtMenu() const
    {
        pane_->keys("Escape");
        ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
        const std::vector<std::string> ended = kMenu + std::vector<std::string>{"status=0", "finished"};
        EXPECT_EQ(pane_->transcript(), ended) << show(pane_->screen());
        EXPECT_FALSE(pane_->modesBefore().empty());
        EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
    }

    // The pane's log once the script has finished.
    std::string finalOutput() const
    {
        TmuxPane::waitUntil([&] { return pane_->output().ends_with("finished\r\n"); });
        return pane_->output();
    }

    TempDir dir_;
    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(AppTerminalTest, MenuOnAClearedScreen)
{
    ASSERT_TRUE(atMenu());
    EXPECT_EQ(pane_->cursor(), belowLines(kMenu.size()));
    // There was text to clear.
    EXPECT_TRUE(TmuxPane::waitUntil([&] { return pane_->output().find(TmuxPane::kTextBefore) != std::string::npos; }));
    quitAtMenu();
}

TEST_F(AppTerminalTest, LoadSolveAndQuit)
{
    ASSERT_TRUE(atMenu());
    pane_->keys("1");
    ASSERT_TRUE(pane_->waitForScreen(kPrompt)) << show(pane_->screen());
    EXPECT_EQ(pane_->cursor(), belowLines(1));

    // The terminal echoes the name while the program waits for the line.
    pane_->type("data.txt");
    ASSERT_TRUE(pane_->waitForScreen(kPrompt + std::vector<std::string>{"data.txt"})) << show(pane_->screen());
    EXPECT_EQ(pane_->cursor(), std::make_pair(8, 1));
    pane_->keys("Enter");
    const std::vector<std::string> loaded = kPrompt + std::vector<std::string>{"data.txt"} + kExampleShown;
    ASSERT_TRUE(waitingWith(loaded));
    EXPECT_EQ(pane_->cursor(), belowLines(loaded.size()));

    pane_->keys("Space");
    ASSERT_TRUE(atMenu());
    pane_->keys("2");
    ASSERT_TRUE(waitingWith(kExampleSolved));
    EXPECT_EQ(pane_->cursor(), belowLines(kExampleSolved.size()));
    // Written in full before the program waits for the key.
    EXPECT_EQ(dir_.read("result.txt"), kExampleResult);

    // A cursor key as the key that ends the screen: its scan code then
    // reaches the menu, which ignores it.
    pane_->keys("Down");
    ASSERT_TRUE(atMenu());
    quitAtMenu();
}

struct IgnoredKey {
    const char* name;
    const char* keys;  // as send-keys names them
};

std::ostream& operator<<(std::ostream& os, const IgnoredKey& k) { return os << k.name; }

class IgnoredKeyTest : public AppTerminalTest, public ::testing::WithParamInterface<IgnoredKey> {};

TEST_P(IgnoredKeyTest, ChangesNothingAtTheMenu)
{
    ASSERT_TRUE(atMenu());
    pane_->keys(GetParam().keys);
    ASSERT_TRUE(pane_->waitForKeyMode()) << show(pane_->screen());
    EXPECT_EQ(pane_->screen(), visible(kMenu)) << show(pane_->screen());
    EXPECT_EQ(pane_->cursor(), belowLines(kMenu.size()));
    EXPECT_EQ(::kill(pane_->programPid(), 0), 0) << "the program has ended";

    // Still reading keys: Esc ends it.
    quitAtMenu();
    if (HasFatalFailure())
        return;
    // The menu was written once and nothing after it: no redraw, no echo.
    const std::string output = finalOutput();
    const std::string menu = onTerminal(screens::menu);
    EXPECT_EQ(output.find(menu), output.rfind(menu)) << "the menu was written again:\n" << output;
    EXPECT_TRUE(output.ends_with(menu + "status=0\r\nfinished\r\n")) << output;
}

const IgnoredKey kIgnoredKeys[] = {
    {"Up", "Up"},        {"Down", "Down"},        {"Left", "Left"},     {"Right", "Right"},
    {"Home", "Home"},    {"End", "End"},          {"PageUp", "PageUp"}, {"PageDown", "PageDown"},
    {"Insert", "IC"},    {"Delete", "DC"},        {"F1", "F1"},         {"F5", "F5"},
    {"F10", "F10"},      {"F12", "F12"},          {"ShiftTab", "BTab"}, {"CtrlUp", "C-Up"},
    {"ShiftF1", "S-F1"}, {"Letter", "x"},         {"OtherDigit", "3"},  {"Space", "Space"},
    {"Enter", "Enter"},  {"Backspace", "BSpace"}, {"CtrlD", "C-d"},     {"SeveralAtOnce", "Up Left F1 F5 PageDown"},
};

INSTANTIATE_TEST_SUITE_P(Keys, IgnoredKeyTest, ::testing::ValuesIn(kIgnoredKeys), CaseName());

// A signal that ends the program while it waits for a key.
struct SignalEnd {
    const char* name;
    int signal;
    bool afterLoad;  // waiting for the key after a loaded system, not at the menu
};

std::ostream& operator<<(std::ostream& os, const SignalEnd& s) { return os << s.name; }

class SignalEndTest : public AppTerminalTest, public ::testing::WithParamInterface<SignalEnd> {};

TEST_P(SignalEndTest, TerminalModesComeBack)
{
    const SignalEnd& c = GetParam();
    ASSERT_TRUE(atMenu());
    if (c.afterLoad) {
        pane_->keys("1");
        ASSERT_TRUE(pane_->waitForScreen(kPrompt)) << show(pane_->screen());
        pane_->type("data.txt");
        pane_->keys("Enter");
        ASSERT_TRUE(waitingWith(kPrompt + std::vector<std::string>{"data.txt"} + kExampleShown));
    }
    ASSERT_EQ(::kill(pane_->programPid(), c.signal), 0);
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_TRUE(pane_->waitForLine("status=" + std::to_string(128 + c.signal))) << show(pane_->screen());
    EXPECT_FALSE(pane_->modesBefore().empty());
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

const SignalEnd kSignalEnds[] = {
    {"TermAtMenu", SIGTERM, false},
    {"HupAtMenu", SIGHUP, false},
    {"TermAfterLoad", SIGTERM, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest, ::testing::ValuesIn(kSignalEnds), CaseName());

}  // namespace
