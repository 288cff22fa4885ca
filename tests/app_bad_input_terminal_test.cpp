// The end of input typed at the name prompt (Ctrl-D on an empty line), on a
// real pseudo-terminal (a tmux pane, see tmux_pane.h), since only a terminal
// goes on giving keys after its input has ended once. The name read is empty,
// so the failure line shows "", and the end holds for that name only: the
// next load asks for a name again. Keys are still read, and the system loaded
// before is kept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/example_system.h"
#include "tests/program_runner.h"
#include "tests/screen_lines.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"
#include "tests/tmux_pane.h"

namespace {

using tmux_pane::show;
using tmux_pane::TmuxPane;

// The screen shows `lines` and the program waits for a key.
testing::AssertionResult waitingWith(TmuxPane& pane, const Screen& lines)
{
    if (!pane.waitForScreen(lines) || !pane.waitForKeyMode())
        return testing::AssertionFailure() << "screen:\n" << show(pane.screen());
    return testing::AssertionSuccess();
}

TEST(EndOfInputAtNamePrompt, FailureLineShowsEmptyNameAndTheNextLoadAsksAgain)
{
    ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed (tools/install-deps installs it)";
    TempDir dir;
    dir.write("data.txt", kExampleSystem);
    TmuxPane pane(tmux_pane::quoted(GAUSSCO1_PROGRAM), dir.path());

    const Screen menu = screenLines(screens::menu);
    const Screen prompt = screenLines(screens::prompt);
    const Screen shown = screenLines(screens::row({"2.000000", "1.000000", "3.000000"})
                                     + screens::row({"1.000000", "3.000000", "5.000000"}));
    const Screen failed = prompt + screenLines(screens::cannotOpen(""));

    ASSERT_TRUE(waitingWith(pane, menu));
    pane.keys("1");
    ASSERT_TRUE(pane.waitForScreen(prompt)) << show(pane.screen());
    pane.type("data.txt");
    pane.keys("Enter");
    ASSERT_TRUE(waitingWith(pane, prompt + Screen{"data.txt"} + shown));
    pane.keys("Space");
    ASSERT_TRUE(waitingWith(pane, menu));

    pane.keys("1");
    ASSERT_TRUE(pane.waitForScreen(prompt)) << show(pane.screen());
    pane.keys("C-d");
    ASSERT_TRUE(waitingWith(pane, failed));
    pane.keys("Space");
    ASSERT_TRUE(waitingWith(pane, menu));

    // A name is asked for again; one that cannot be opened keeps the system.
    pane.keys("1");
    ASSERT_TRUE(waitingWith(pane, prompt));
    pane.type("none.txt");
    pane.keys("Enter");
    ASSERT_TRUE(waitingWith(pane, prompt + Screen{"none.txt"} + screenLines(screens::cannotOpen("none.txt"))));
    pane.keys("Space");
    ASSERT_TRUE(waitingWith(pane, menu));

    pane.keys("2");
    const Screen solved = screenLines(screens::solveHeadings) + shown + screenLines(screens::solutionHeading)
        + screenLines(screens::row({"0.800000"}) + screens::row({"1.400000"}));
    ASSERT_TRUE(waitingWith(pane, solved));
    pane.keys("Space");
    ASSERT_TRUE(waitingWith(pane, menu));
    pane.keys("Escape");
    ASSERT_TRUE(pane.waitForEnd()) << show(pane.screen());
    const Screen ended = menu + Screen{"status=0", "finished"};
    EXPECT_EQ(pane.transcript(), ended) << show(pane.screen());
    EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
}

}  // namespace
