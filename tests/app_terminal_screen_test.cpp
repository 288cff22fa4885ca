// The screen on a real pseudo-terminal (a tmux pane, see tmux_pane.h) where
// the terminal is not the usual one: a dumb terminal (TERM=dumb), which takes
// no cursor or clearing sequences, and a window that changes its size while
// the program waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/pane_session.h"

namespace {

using pane_session::kExampleShown;
using pane_session::kMenu;
using pane_session::kPrompt;
using tmux_pane::show;
using tmux_pane::TmuxPane;

const Screen kExampleSolved = screenLines(screens::solveHeadings) + kExampleShown
    + screenLines(screens::solutionHeading) + screenLines(screens::row({"0.800000"}) + screens::row({"1.400000"}));

// A dumb terminal: each screen simply follows the one before, and not one
// escape sequence reaches the terminal, whatever the session.
struct DumbSession {
    const char* name;
    std::vector<const char*> keys;  // as send-keys names them, each followed by a wait
    Screen shown;                   // below the text before the program
};

std::ostream& operator<<(std::ostream& os, const DumbSession& s) { return os << s.name; }

class DumbTerminalTest : public pane_session::PaneSession, public ::testing::WithParamInterface<DumbSession> {};

TEST_P(DumbTerminalTest, ScreensFollowEachOtherWithoutSequences)
{
    start("TERM=dumb");
    ASSERT_TRUE(waitingWith(Screen{TmuxPane::kTextBefore} + kMenu));
    for (const char* key : GetParam().keys) {
        pane_->keys(key);
        ASSERT_TRUE(pane_->waitForKeyMode()) << "after " << key << ":\n" << show(pane_->screen());
    }
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    // The line editor takes characters back by writing blanks over them.
    const Screen ended = Screen{TmuxPane::kTextBefore} + GetParam().shown + Screen{"status=0", "finished"};
    EXPECT_EQ(pane_session::trimmed(pane_->transcript()), pane_session::trimmed(ended)) << show(pane_->screen());
    TmuxPane::waitUntil([&] { return pane_->output().ends_with("finished\r\n"); });
    const std::string output = pane_->output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

const DumbSession kDumbSessions[] = {
    {"MenuOnly", {}, kMenu},
    {"LoadAndSolve",
     {"1", "d", "a", "t", "a", ".", "t", "x", "t", "Enter", "Space", "2", "Space"},
     kMenu + kPrompt + Screen{"data.txt"} + kExampleShown + kMenu + kExampleSolved + kMenu},
    {"EditedName",
     {"1", "x", "d", "a", "t", "a", ".", "t", "x", "t", "Home", "DC", "End", "F1", "Enter", "Space"},
     kMenu + kPrompt + Screen{"data.txt"} + kExampleShown + kMenu},
    {"ErasedNameLine",
     {"1", "x", "y", "C-u", "C-d", "Space"},
     kMenu + kPrompt + screenLines(screens::cannotOpen("")) + kMenu},
};

INSTANTIATE_TEST_SUITE_P(Screens, DumbTerminalTest, ::testing::ValuesIn(kDumbSessions), CaseName());

// `lines` as a window `width` columns wide shows them, each line wrapped.
Screen wrapped(const Screen& lines, int width)
{
    Screen rows;
    for (const std::string& line : lines) {
        std::string row;
        int columns = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const bool starts_character = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
            if (starts_character && columns == width) {
                rows.push_back(row);
                row.clear();
                columns = 0;
            }
            row += line[i];
            columns += starts_character;
        }
        rows.push_back(row);
    }
    return rows;
}

// The window changes its size while the program waits: the screen is drawn
// anew in the new size, with nothing above it.
struct Resize {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // columns, lines, one after the other
    bool atNamePrompt;                       // with "data" typed, else at the menu
};

std::ostream& operator<<(std::ostream& os, const Resize& r) { return os << r.name; }

class ResizeTest : public pane_session::PaneSession, public ::testing::WithParamInterface<Resize> {};

TEST_P(ResizeTest, ScreenIsDrawnAgainInTheNewSize)
{
    const Resize& c = GetParam();
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    // An earlier screen, to leave lines behind.
    pane_->keys("1");
    ASSERT_TRUE(waitingWith(kPrompt));
    pane_->type("data.txt");
    pane_->keys("Enter");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data.txt"} + kExampleShown));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    Screen screen = kMenu;
    if (c.atNamePrompt) {
        pane_->keys("1");
        ASSERT_TRUE(waitingWith(kPrompt));
        pane_->type("data");
        screen = kPrompt + Screen{"data"};
        ASSERT_TRUE(waitingWith(screen));
    }
    for (const auto& [columns, lines] : c.sizes) {
        pane_->tmux("resize-window -t test -x " + std::to_string(columns) + " -y " + std::to_string(lines));
        const Screen shown = wrapped(screen, columns);
        ASSERT_TRUE(waitingWith(shown)) << columns << "x" << lines;
        const int last = static_cast<int>(shown.size()) - 1;
        const auto expected_cursor = c.atNamePrompt ? std::make_pair(4, last) : std::make_pair(0, last + 1);
        EXPECT_EQ(pane_->cursor(), expected_cursor) << show(pane_->screen());
    }
    if (c.atNamePrompt) {
        pane_->type(".txt");
        pane_->keys("Enter");
        const Screen loaded = kPrompt + Screen{"data.txt"} + kExampleShown;
        ASSERT_TRUE(waitingWith(wrapped(loaded, c.sizes.back().first)));
        pane_->keys("Space");
        ASSERT_TRUE(waitingWith(wrapped(kMenu, c.sizes.back().first)));
    }
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_TRUE(pane_->waitForLine("status=0")) << show(pane_->screen());
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

const Resize kResizes[] = {
    {"NarrowerAtTheMenu", {{30, 40}}, false},
    {"NarrowerAndLowerAtTheMenu", {{30, 12}}, false},
    {"NarrowerThenWiderAtTheMenu", {{30, 40}, {80, 40}}, false},
    {"LowerThenHigherAtTheMenu", {{80, 9}, {80, 40}}, false},
    {"NarrowerAtTheNamePrompt", {{20, 40}}, true},
    {"LowerThenHigherAtTheNamePrompt", {{80, 5}, {80, 40}}, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest, ::testing::ValuesIn(kResizes), CaseName());

}  // namespace
