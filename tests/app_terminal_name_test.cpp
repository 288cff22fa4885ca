// The name prompt of item 1 on a real pseudo-terminal (a tmux pane, see
// tmux_pane.h): Ctrl-D, names with blanks read as a shell reads a word, Esc
// and Enter on an empty line, and keys that edit nothing. Each case is a
// script of keys, each followed by the whole screen it must leave while the
// program waits for the next key; every script ends at the menu with Esc.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/case_name.h"
#include "tests/pane_session.h"

namespace {

using pane_session::kExampleShown;
using pane_session::kMenu;
using pane_session::kPrompt;

struct Step {
    enum How { type, keys } how;
    std::string what;  // text typed as it is, or key names as send-keys takes them
    Screen screen;     // the screen once the program waits again
};

struct Script {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // beside data.txt
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const Script& s) { return os << s.name; }

const std::string kHint = "Введите имя файла или нажмите Ctrl-D, чтобы вернуться в меню";
const Screen kNoName = screenLines(screens::cannotOpen(""));
const Screen kExampleSolved = screenLines(screens::solveHeadings) + kExampleShown
    + screenLines(screens::solutionHeading) + screenLines(screens::row({"0.800000"}) + screens::row({"1.400000"}));

// A second system, told apart from the example by its one row.
const std::pair<std::string, std::string> kBlankNamed{"my sys.txt", "1\n4 8\n"};
const Screen kBlankNamedShown = screenLines(screens::row({"4.000000", "8.000000"}));
const std::pair<std::string, std::string> kQuoteNamed{"it's.txt", "1\n5 10\n"};
const Screen kQuoteNamedShown = screenLines(screens::row({"5.000000", "10.000000"}));

Screen prompt(const Screen& below) { return kPrompt + below; }

Step typed(const std::string& text, const Screen& screen) { return {Step::type, text, screen}; }
Step pressed(const std::string& keys, const Screen& screen) { return {Step::keys, keys, screen}; }

// The steps of loading data.txt by its typed name, from the menu.
std::vector<Step> loadExample()
{
    return {pressed("1", kPrompt), typed("data.txt", prompt({"data.txt"})),
            pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)), pressed("Space", kMenu)};
}

using ::operator+;  // of screens, beside that of steps

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class NamePromptTest : public pane_session::PaneSession, public ::testing::WithParamInterface<Script> {};

TEST_P(NamePromptTest, ShowsEachScreenAndNothingElse)
{
    for (const auto& [file, bytes] : GetParam().files)
        dir_.write(file, bytes);
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    for (const Step& step : GetParam().steps) {
        if (step.how == Step::type)
            pane_->type(step.what);
        else
            pane_->keys(step.what);
        ASSERT_TRUE(waitingWith(step.screen)) << "after " << step.what;
    }
    quitAtMenu();
}

// Ctrl-D on an empty line ends the input for that name only: the name is
// empty, and the next item 1 asks again.
const Script kCtrlD[] = {
    {"AtTheFirstPrompt",
     {},
     std::vector<Step>{pressed("1", kPrompt), pressed("C-d", prompt(kNoName)), pressed("Space", kMenu)}
         + loadExample()},
    {"AfterALoadKeepsTheSystem",
     {},
     loadExample()
         + std::vector<Step>{pressed("1", kPrompt), pressed("C-d", prompt(kNoName)), pressed("Space", kMenu),
                             pressed("2", kExampleSolved), pressed("Space", kMenu)}
         + loadExample()},
    {"AfterTheRestOfALine",
     {},
     {pressed("1", kPrompt), typed("data.txt data.txt", prompt({"data.txt data.txt"})),
      pressed("Enter", prompt(Screen{"data.txt data.txt"} + kExampleShown)), pressed("Space", kMenu),
      pressed("1", prompt(kExampleShown)), pressed("Space", kMenu), pressed("1", kPrompt),
      pressed("C-d", prompt(kNoName)), pressed("Space", kMenu), pressed("1", kPrompt),
      typed("data.txt", prompt({"data.txt"})), pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)),
      pressed("Space", kMenu)}},
    {"TwiceInARow",
     {},
     std::vector<Step>{pressed("1", kPrompt), pressed("C-d", prompt(kNoName)), pressed("Space", kMenu),
                       pressed("1", kPrompt), pressed("C-d", prompt(kNoName)), pressed("Space", kMenu)}
         + loadExample()},
    {"OnALineWithTextDeletes",
     {},
     {pressed("1", kPrompt), typed("xdata.txt", prompt({"xdata.txt"})), pressed("Home C-d", prompt({"data.txt"})),
      pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)), pressed("Space", kMenu)}},
};

INSTANTIATE_TEST_SUITE_P(CtrlD, NamePromptTest, ::testing::ValuesIn(kCtrlD), CaseName());

// The typed line read as a shell reads a word: a completed or quoted name
// with blanks loads, and the rest of the line is kept for the next item 1.
Script nameWord(const std::string& name, const std::vector<Step>& typing, const std::string& shown,
                const Screen& loaded, const Screen& next)
{
    std::vector<Step> steps{pressed("1", kPrompt)};
    steps = steps + typing;
    steps.push_back(pressed("Enter", prompt(Screen{shown} + loaded)));
    steps.push_back(pressed("Space", kMenu));
    if (next.empty()) {
        // Nothing was kept: the next item 1 asks.
        steps.push_back(pressed("1", kPrompt));
        steps.push_back(pressed("C-d", prompt(kNoName)));
    } else {
        steps.push_back(pressed("1", prompt(next)));
    }
    steps.push_back(pressed("Space", kMenu));
    return {name, {kBlankNamed, kQuoteNamed}, steps};
}

Step typedAll(const std::string& text) { return typed(text, prompt({text})); }

const Script kNameWords[] = {
    nameWord("Plain", {typedAll("data.txt")}, "data.txt", kExampleShown, {}),
    nameWord("TabCompletesANameWithABlank", {typedAll("my"), pressed("Tab", prompt({"my\\ sys.txt"}))}, "my\\ sys.txt",
             kBlankNamedShown, {}),
    nameWord("BackslashBeforeTheBlank", {typedAll("my\\ sys.txt")}, "my\\ sys.txt", kBlankNamedShown, {}),
    nameWord("DoubleQuotes", {typedAll("\"my sys.txt\"")}, "\"my sys.txt\"", kBlankNamedShown, {}),
    nameWord("SingleQuotes", {typedAll("'my sys.txt'")}, "'my sys.txt'", kBlankNamedShown, {}),
    nameWord("QuotesInsideTheWord", {typedAll("my' 'sys\".txt\"")}, "my' 'sys\".txt\"", kBlankNamedShown, {}),
    nameWord("BackslashBeforeAQuote", {typedAll("it\\'s.txt")}, "it\\'s.txt", kQuoteNamedShown, {}),
    nameWord("QuoteInDoubleQuotes", {typedAll("\"it's.txt\"")}, "\"it's.txt\"", kQuoteNamedShown, {}),
    nameWord("TabCompletesANameWithAQuote", {typedAll("it"), pressed("Tab", prompt({"it\\'s.txt"}))}, "it\\'s.txt",
             kQuoteNamedShown, {}),
    nameWord("LeadingBlanks", {typedAll("   data.txt")}, "   data.txt", kExampleShown, {}),
    nameWord("RestAfterAQuotedName", {typedAll("\"my sys.txt\"  data.txt")}, "\"my sys.txt\"  data.txt",
             kBlankNamedShown, kExampleShown),
    nameWord("QuotedNameInTheRest", {typedAll("data.txt my\\ sys.txt")}, "data.txt my\\ sys.txt", kExampleShown,
             kBlankNamedShown),
    nameWord("NameAsReadInTheFailureLine", {typedAll("\"no such\"")}, "\"no such\"",
             screenLines(screens::cannotOpen("no such")), {}),
    nameWord("UnclosedQuoteEndsWithTheLine", {typedAll("\"my sys.txt")}, "\"my sys.txt", kBlankNamedShown, {}),
};

INSTANTIATE_TEST_SUITE_P(NameWords, NamePromptTest, ::testing::ValuesIn(kNameWords), CaseName());

// Esc erases the line being typed and leaves the key after it alone; Enter on
// a line without a name keeps the prompt and says how to leave it.
const Script kEscAndEmptyLines[] = {
    {"EscErasesTheLine",
     {},
     {pressed("1", kPrompt), typedAll("wrong"), pressed("Escape", kPrompt), typedAll("data.txt"),
      pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)), pressed("Space", kMenu)}},
    {"EscErasesTheWholeLineWhereverTheCursorIs",
     {},
     {pressed("1", kPrompt), typedAll("wrong.txt"), pressed("Left Left Left Left", prompt({"wrong.txt"})),
      pressed("Escape", kPrompt), typedAll("data.txt"), pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)),
      pressed("Space", kMenu)}},
    {"EscAfterARecalledName",
     {},
     loadExample()
         + std::vector<Step>{pressed("1", kPrompt), pressed("Up", prompt({"data.txt"})), pressed("Escape", kPrompt),
                             pressed("C-d", prompt(kNoName)), pressed("Space", kMenu)}},
    {"EnterOnAnEmptyLineSaysHowToLeave",
     {},
     {pressed("1", kPrompt), pressed("Enter", prompt({"", kHint})), typed("data.txt", prompt({"", kHint, "data.txt"})),
      pressed("Enter", prompt(Screen{"", kHint, "data.txt"} + kExampleShown)), pressed("Space", kMenu)}},
    {"EnterOnBlanksSaysHowToLeave",
     {},
     {pressed("1", kPrompt), typedAll("   "), pressed("Enter", prompt({"", kHint})),
      pressed("C-d", prompt(Screen{"", kHint} + kNoName)), pressed("Space", kMenu)}},
    {"EachEmptyLineIsAnswered",
     {},
     {pressed("1", kPrompt), pressed("Enter", prompt({"", kHint})), pressed("Enter", prompt({"", kHint, "", kHint})),
      pressed("C-d", prompt(Screen{"", kHint, "", kHint} + kNoName)), pressed("Space", kMenu)}},
    {"EmptyRestOfALineIsNoEmptyLine",
     {},
     {pressed("1", kPrompt), typedAll("data.txt   "), pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)),
      pressed("Space", kMenu), pressed("1", kPrompt), pressed("C-d", prompt(kNoName)), pressed("Space", kMenu)}},
};

INSTANTIATE_TEST_SUITE_P(EscAndEmptyLines, NamePromptTest, ::testing::ValuesIn(kEscAndEmptyLines), CaseName());

// Keys that are no editing keys, pressed in the middle of typing the name:
// the line is as it was, and typing goes on where it was.
Script editsNothing(const std::string& name, const std::string& keys)
{
    return {
        name,
        {},
        {pressed("1", kPrompt), typedAll("data"), pressed(keys, prompt({"data"})), typed(".txt", prompt({"data.txt"})),
         pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)), pressed("Space", kMenu)}};
}

// Shift with an arrow is the arrow, as on the PC: it moves the cursor and
// inserts nothing.
Script movesAsTheArrow(const std::string& name, const std::string& typing, const std::string& keys,
                       const std::string& insert)
{
    return {
        name,
        {},
        {pressed("1", kPrompt), typedAll(typing), pressed(keys, prompt({typing})), typed(insert, prompt({"data.txt"})),
         pressed("Enter", prompt(Screen{"data.txt"} + kExampleShown)), pressed("Space", kMenu)}};
}

const Script kKeysThatEditNothing[] = {
    movesAsTheArrow("ShiftLeft", "dat.txt", "S-Left S-Left S-Left S-Left", "a"),
    movesAsTheArrow("ShiftRight", "dta.txt", "Home S-Right", "a"),
    editsNothing("F1", "F1"),
    editsNothing("F5", "F5"),
    editsNothing("F10", "F10"),
    editsNothing("F12", "F12"),
    editsNothing("ShiftF1", "S-F1"),
    editsNothing("CtrlF5", "C-F5"),
    editsNothing("PageUp", "PageUp"),
    editsNothing("PageDown", "PageDown"),
    editsNothing("Insert", "IC"),
    editsNothing("ShiftTab", "BTab"),
    editsNothing("ShiftUp", "S-Up"),
    editsNothing("AltX", "M-x"),
    editsNothing("AltB", "M-b"),
    editsNothing("AltD", "M-d"),
    editsNothing("AltBackspace", "M-BSpace"),
    editsNothing("AltEnter", "M-Enter"),
    editsNothing("AltCyrillic", "M-ж"),
    editsNothing("SeveralAtOnce", "F1 PageUp IC M-x F12 BTab"),
};

INSTANTIATE_TEST_SUITE_P(KeysThatEditNothing, NamePromptTest, ::testing::ValuesIn(kKeysThatEditNothing), CaseName());

}  // namespace
