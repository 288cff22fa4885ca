// gaussco1.exe, the Windows build, under Wine beside the Linux build: the same
// bits for the same systems, Cyrillic file names given on the command line
// and typed, and the console (keys, the name line, Ctrl-C) in a tmux pane.
// The .exe is GAUSSCO1_WINDOWS_PROGRAM, run under GAUSSCO1_WINDOWS_RUN_UNDER
// (Wine with its prefix); tools/check-windows sets both.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "tests/case_name.h"
#include "tests/program_runner.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"
#include "tests/tmux_pane.h"

namespace {

using tmux_pane::show;
using tmux_pane::TmuxPane;

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

const std::string kWindowsProgram = environmentValue("GAUSSCO1_WINDOWS_PROGRAM");
const std::string kWine = environmentValue("GAUSSCO1_WINDOWS_RUN_UNDER");
const std::string kExample = "2\n2 1 3\n1 3 5\n";
const std::string kExampleShown =
    screens::row({"2.000000", "1.000000", "3.000000"}) + screens::row({"1.000000", "3.000000", "5.000000"});

class WindowsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(kWindowsProgram.empty()) << "GAUSSCO1_WINDOWS_PROGRAM names no program (tools/check-windows)";
        ASSERT_FALSE(kWine.empty()) << "GAUSSCO1_WINDOWS_RUN_UNDER names no Wine (tools/check-windows)";
    }
};

ProgramRun runWindows(const TempDir& dir, const std::string& input, ProgramOptions options)
{
    options.wrapper = kWine;
    return runProgram(kWindowsProgram, dir.path(), input, options);
}

ProgramRun runLinux(const TempDir& dir, const std::string& input, ProgramOptions options)
{
    options.wrapper = "env";  // nothing in front of it
    return runProgram(GAUSSCO1_PROGRAM, dir.path(), input, options);
}

ProgramOptions commandLine(std::vector<std::string> args)
{
    ProgramOptions options;
    options.args = std::move(args);
    options.errorFile = "errors.txt";
    options.closeStdin = true;
    options.timeoutSeconds = 300;
    return options;
}

// n random equations, every number written with 17 digits; `singular`
// repeats a row and zeroes a column, so two columns lack a usable pivot.
std::string randomSystem(int n, unsigned seed, bool singular = false)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-100, 100);
    std::string text = std::to_string(n) + "\n";
    char number[40];
    std::vector<double> first;
    for (int i = 0; i < n; i++) {
        std::vector<double> row;
        for (int j = 0; j <= n; j++)
            row.push_back(singular && j == n / 2 ? 0.0 : value(random));
        if (i == 0)
            first = row;
        if (singular && i == n - 1)
            row = first;
        for (double v : row) {
            std::snprintf(number, sizeof number, "%.17g ", v);
            text += number;
        }
        text += '\n';
    }
    return text;
}

struct SystemCase {
    const char* name;
    std::string text;
};

// The pivot ties (equal magnitudes, either sign), singular columns, the
// serial and the blocked, threaded schedules of the solver.
const SystemCase kSystems[] = {
    {"OneByOne", "1\n4 2\n"},
    {"Example", kExample},
    {"PivotTiesInEveryColumn", "3\n2 1 1 1\n-2 3 1 2\n2 -1 4 3\n"},
    {"SingularColumns", "4\n1 2 3 4 5\n2 4 6 8 10\n0 0 0 0 0\n1 1 1 1 1\n"},
    {"Random10", randomSystem(10, 1)},
    {"Random75", randomSystem(75, 2)},
    {"Random200SingularColumns", randomSystem(200, 3, true)},
    {"Random500", randomSystem(500, 4)},
};

class SameBits : public WindowsProgram, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SameBits, HexAsTheLinuxBuild)
{
    TempDir dir;
    dir.write("sys.txt", GetParam().text);
    const ProgramRun linux_run = runLinux(dir, "", commandLine({"-f", "hex", "sys.txt"}));
    const std::string linux_errors = dir.read("errors.txt");
    const ProgramRun windows_run = runWindows(dir, "", commandLine({"-f", "hex", "sys.txt"}));
    EXPECT_EQ(windows_run.exitStatus, linux_run.exitStatus);
    EXPECT_EQ(windows_run.screen, linux_run.screen);
    EXPECT_EQ(dir.read("errors.txt"), linux_errors);
}

INSTANTIATE_TEST_SUITE_P(Systems, SameBits, ::testing::ValuesIn(kSystems), CaseName());

// The report's lines as label and value, in order; the steps of refinement
// left out (LAPACK's factors are Eigen's on Windows: their last bits, and so
// the corrections and at times their count, are their own).
std::vector<std::pair<std::string, std::string>> reportFigures(const std::string& report)
{
    std::vector<std::pair<std::string, std::string>> figures;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos || line.rfind("уточнение, шаг", 0) == 0)
            continue;
        figures.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return figures;
}

// How far a figure of the Windows report may be from the Linux one's: the
// times not at all alike; the condition estimate, and what follows from it,
// within a factor of 3 (both are Hager-Higham estimates, on factors rounded
// apart); the start of refinement, the program's solution or LAPACK's,
// whichever has the smaller residual, may be either; the residual and the backward error are the program's own sums on
// the same solution: the same.
void expectFigureAgrees(const std::string& label, const std::string& windows, const std::string& linux)
{
    const auto startsWith = [&label](const char* prefix) { return label.rfind(prefix, 0) == 0; };
    if (startsWith("время") || startsWith("уточнение, начальное приближение"))
        return;
    if (startsWith("число обусловленности") || startsWith("прямая погрешность")) {
        const double w = std::stod(windows), l = std::stod(linux);
        EXPECT_TRUE(w == l || (w <= 3 * l && l <= 3 * w)) << label << ": " << windows << " / " << linux;
    } else if (startsWith("верных значащих цифр")) {
        EXPECT_NEAR(std::stod(windows), std::stod(linux), 0.5) << label;
    } else {
        EXPECT_EQ(windows, linux) << label;
    }
}

// --report and --refine: the refined answer the same bits as the Linux
// build's (refinement ends at the correctly rounded solution of these), the
// report's figures within the estimates' own tolerance.
class SameAccuracy : public WindowsProgram, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SameAccuracy, RefinedAndReportedAsTheLinuxBuild)
{
    TempDir dir;
    dir.write("sys.txt", GetParam().text);
    const std::vector<std::string> args = {"--refine", "--report", "-f", "hex", "sys.txt"};
    const ProgramRun linux_run = runLinux(dir, "", commandLine(args));
    const std::string linux_report = dir.read("errors.txt");
    const ProgramRun windows_run = runWindows(dir, "", commandLine(args));
    const std::string windows_report = dir.read("errors.txt");
    EXPECT_EQ(windows_run.exitStatus, linux_run.exitStatus);
    EXPECT_EQ(windows_run.screen, linux_run.screen);
    const auto linux_figures = reportFigures(linux_report);
    const auto windows_figures = reportFigures(windows_report);
    ASSERT_GE(linux_figures.size(), 8u) << linux_report;
    ASSERT_EQ(windows_figures.size(), linux_figures.size()) << windows_report << "\n" << linux_report;
    for (std::size_t k = 0; k < linux_figures.size(); k++) {
        ASSERT_EQ(windows_figures[k].first, linux_figures[k].first);
        expectFigureAgrees(linux_figures[k].first, windows_figures[k].second, linux_figures[k].second);
    }
}

// The Hilbert matrix of order n, right-hand side all ones: kappa_1 about
// 3.5e13 at n = 10, where refinement stalls unless every product's error in
// the residual is exact.
std::string hilbertSystem(int n)
{
    std::string text = std::to_string(n) + "\n";
    char number[40];
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            std::snprintf(number, sizeof number, "%.17g ", 1.0 / (i + j + 1));
            text += number;
        }
        text += "1\n";
    }
    return text;
}

std::vector<SystemCase> accuracySystems()
{
    std::vector<SystemCase> systems(std::begin(kSystems), std::end(kSystems));
    systems.push_back({"Hilbert10", hilbertSystem(10)});
    return systems;
}

INSTANTIATE_TEST_SUITE_P(Systems, SameAccuracy, ::testing::ValuesIn(accuracySystems()), CaseName());

TEST_F(WindowsProgram, LargeSystemHexAndResultFileAsTheLinuxBuild)
{
    TempDir dir;
    dir.write("sys.txt", randomSystem(2000, 5));
    const ProgramRun linux_run = runLinux(dir, "", commandLine({"-f", "hex", "-o", "linux.txt", "sys.txt"}));
    const ProgramRun windows_run = runWindows(dir, "", commandLine({"-f", "hex", "-o", "windows.txt", "sys.txt"}));
    ASSERT_EQ(linux_run.exitStatus, 0);
    EXPECT_EQ(windows_run.exitStatus, 0);
    EXPECT_EQ(windows_run.screen, linux_run.screen);
    EXPECT_EQ(dir.read("windows.txt"), dir.read("linux.txt"));
}

std::string inCp866(const std::string& utf8)
{
    platform::Cp866Encoder encoder;
    std::string bytes;
    encoder.encode(utf8.data(), utf8.size(), bytes);
    encoder.finish(bytes);
    return bytes;
}

const std::string kCyrillicName = "система.txt";

// The file "система.txt" given on the command line and typed at item 1, in
// UTF-8 and, in a code page 866 locale, as its code page 866 bytes. Wine
// names the file on Linux in the locale's character set, as Linux programs
// do.
struct NameCase {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> env;
    std::string screen;
};

const NameCase kNames[] = {
    {"OnTheCommandLine",
     kCyrillicName,
     {"-f", "text", kCyrillicName},
     "",
     {},
     screens::row({"0.800000"}) + screens::row({"1.400000"})},
    {"TypedInUtf8",
     kCyrillicName,
     {},
     "1" + kCyrillicName + "\nk\x1b",
     {},
     screens::menu + screens::prompt + kExampleShown + screens::menu},
    {"TypedInCodePage866",
     inCp866(kCyrillicName),
     {},
     "1" + inCp866(kCyrillicName) + "\nk\x1b",
     {"LC_ALL=ru_RU.IBM866"},
     inCp866(screens::menu + screens::prompt + kExampleShown + screens::menu)},
};

class CyrillicName : public WindowsProgram, public ::testing::WithParamInterface<NameCase> {};

// A code page 866 locale of the test's own, for Wine (its names on Linux)
// and the program alike.
std::string cp866Locales(const TempDir& dir)
{
    const std::string command = "localedef -i ru_RU -f IBM866 "
        + tmux_pane::quoted((dir.path() / "ru_RU.IBM866").string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? dir.path().string() : "";
}

TEST_P(CyrillicName, OpensTheFile)
{
    TempDir dir;
    dir.write(GetParam().file, kExample);
    ProgramOptions options;
    options.args = GetParam().args;
    options.env = GetParam().env;
    TempDir locales;
    if (!options.env.empty()) {
        const std::string made = cp866Locales(locales);
        ASSERT_FALSE(made.empty()) << "localedef cannot make ru_RU.IBM866";
        options.env.push_back("LOCPATH=" + made);
    }
    const ProgramRun run = runWindows(dir, GetParam().input, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.screen, GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Names, CyrillicName, ::testing::ValuesIn(kNames), CaseName());

// The .exe in a tmux pane: Wine's console turns the terminal's keys into
// console input events.
class WindowsConsole : public WindowsProgram {
protected:
    void SetUp() override
    {
        WindowsProgram::SetUp();
        ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed";
        dir_.write("sys.txt", kExample);
        pane_ = std::make_unique<TmuxPane>(kWine + " " + tmux_pane::quoted(kWindowsProgram), dir_.path());
        // Wine's first console in a new prefix may still be setting up its
        // desktop as the menu shows, and the first key then comes through
        // seconds later: patience well beyond that, for a slow machine.
        pane_->setPatience(kPatience);
        ASSERT_TRUE(pane_->waitForLine("Esc - Выход")) << show(pane_->screen());
    }

    static constexpr std::chrono::seconds kPatience{60};

    // Ended, with this status, and the terminal's modes as they were.
    void endsWith(const std::string& status) const
    {
        ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
        EXPECT_TRUE(pane_->waitForLine(status)) << show(pane_->screen());
        EXPECT_FALSE(pane_->modesBefore().empty());
        EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
    }

    TempDir dir_;
    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(WindowsConsole, ArrowAndAltChordIgnoredThenLoadAndSolve)
{
    // Either, read as Esc, would end the program.
    pane_->keys("Up");
    pane_->keys("M-x");
    pane_->keys("1");
    ASSERT_TRUE(pane_->waitForLine("Введите имя файла:")) << show(pane_->screen());
    pane_->type("sys.txt");
    pane_->keys("Enter");
    ASSERT_TRUE(pane_->waitForLine("      1.000000      3.000000      5.000000")) << show(pane_->screen());
    pane_->keys("k");
    ASSERT_TRUE(pane_->waitForLine("Esc - Выход")) << show(pane_->screen());
    pane_->keys("2");
    ASSERT_TRUE(pane_->waitForLine("      1.400000")) << show(pane_->screen());
    // The screen was cleared for the solution, and the menu comes back only
    // after a key: a redraw without one would show within milliseconds.
    pane_->setPatience(std::chrono::seconds(3));
    EXPECT_FALSE(pane_->waitForLine("Esc - Выход")) << show(pane_->screen());
    pane_->setPatience(kPatience);
    pane_->keys("k");
    ASSERT_TRUE(pane_->waitForLine("Esc - Выход")) << show(pane_->screen());
    pane_->keys("Escape");
    endsWith("status=0");
    EXPECT_EQ(dir_.read("result.txt").substr(0, 14), inCp866("Решение СЛАУ") + "\r\n");
}

// Ctrl-C is no key: without the console's processed input it would be read
// as one and ignored. (Wine ends the process with status 0 then.)
TEST_F(WindowsConsole, CtrlCAtTheMenuEndsAndRestores)
{
    pane_->keys("C-c");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_FALSE(pane_->modesBefore().empty());
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

}  // namespace
