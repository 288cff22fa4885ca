// The built program in a tmux pane (see tmux_pane.h), started in a directory
// of its own holding the example system as "data.txt", with the screens it
// goes through.
#ifndef GAUSSCO1_TESTS_PANE_SESSION_H
#define GAUSSCO1_TESTS_PANE_SESSION_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/program_runner.h"
#include "tests/screen_lines.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"
#include "tests/tmux_pane.h"

namespace pane_session {

inline const Screen kMenu = screenLines(screens::menu);
inline const Screen kPrompt = screenLines(screens::prompt);
inline const std::string kExample = "2\n2 1 3\n1 3 5\n";
inline const Screen kExampleShown = screenLines(screens::row({"2.000000", "1.000000", "3.000000"})
                                                + screens::row({"1.000000", "3.000000", "5.000000"}));

// Blanks at the ends of lines do not count: the line editor clears what it
// takes back from a line with blanks.
inline Screen trimmed(Screen lines)
{
    for (std::string& l : lines)
        l.erase(l.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class PaneSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed (tools/install-deps installs it)";
        dir_.write("data.txt", kExample);
    }

    // `environment`: words for env(1) before the program, e.g. "TERM=dumb".
    void start(const std::string& environment = "")
    {
        const std::string program = tmux_pane::quoted(GAUSSCO1_PROGRAM);
        pane_ = std::make_unique<tmux_pane::TmuxPane>(
            environment.empty() ? program : "env " + environment + " " + program, dir_.path());
    }

    // The screen shows `lines` (trailing blanks aside) and the program waits
    // for a key.
    ::testing::AssertionResult waitingWith(const Screen& lines) const
    {
        if (!tmux_pane::TmuxPane::waitUntil([&] { return trimmed(pane_->screen()) == trimmed(lines); }))
            return ::testing::AssertionFailure() << "screen:\n"
                                                 << tmux_pane::show(pane_->screen()) << "expected:\n"
                                                 << tmux_pane::show(lines);
        if (!pane_->waitForKeyMode())
            return ::testing::AssertionFailure() << "no key is read; screen:\n" << tmux_pane::show(pane_->screen());
        return ::testing::AssertionSuccess();
    }

    // Esc at the menu ends the program with status 0, nothing written after
    // the menu, the terminal's modes as they were.
    void quitAtMenu() const
    {
        pane_->keys("Escape");
        ASSERT_TRUE(pane_->waitForEnd()) << tmux_pane::show(pane_->screen());
        const Screen ended = kMenu + Screen{"status=0", "finished"};
        EXPECT_EQ(pane_->transcript(), ended) << tmux_pane::show(pane_->screen());
        EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
    }

    TempDir dir_;
    std::unique_ptr<tmux_pane::TmuxPane> pane_;
};

}  // namespace pane_session

#endif
