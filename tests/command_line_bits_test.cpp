// The command line solves with the very solver of menu item 2: for many
// systems its hex and shortest outputs read back to the bits of the menu's
// solution (the data file read as menu item 1 reads it, solved by the solve
// that item 2 calls), and the file of -o is the bytes of the menu's
// "result.txt".
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/matrix6.h"
#include "platform/text_file.h"
#include "reading/data_file.h"
#include "solver/solve_system.h"
#include "tests/program_runner.h"

namespace {

using Matrix = TMatrix<double>;

// A random system, sometimes with a zero or repeated row (singular columns),
// written with 17, 6 or 3 significant digits.
std::string randomSystem(std::mt19937_64& random, int n)
{
    std::uniform_real_distribution<double> value(-100, 100);
    const char* const formats[] = {"%.17g", "%g", "%.3g"};
    const char* format = formats[random() % 3];
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(n + 1));
    for (auto& row : rows)
        for (double& v : row)
            v = value(random);
    if (n > 1 && random() % 4 == 0)
        rows[random() % n] = rows[random() % n];
    if (random() % 8 == 0)
        for (double& v : rows[random() % n])
            v = 0;
    std::string text = std::to_string(n) + "\n";
    char number[40];
    for (const auto& row : rows) {
        for (double v : row) {
            std::snprintf(number, sizeof number, format, v);
            text += number;
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

// Menu item 2's solution for the file: read as menu item 1 reads it, solved
// by the solve that item 2 calls (on one thread: the bits do not depend on
// the count).
std::vector<std::uint64_t> menuSolutionBits(const std::string& file)
{
    Matrix a_b;
    platform::TextInFile in_file(file);
    readSystem(in_file, a_b);
    const int n = a_b.getSizeRow();
    SolveOutcome solved = solveAugmented(a_b, {.threads = 1});
    Matrix& x = solved.x;
    std::vector<std::uint64_t> bits;
    for (int i = 1; i <= n; i++)
        bits.push_back(std::bit_cast<std::uint64_t>(x(i, 1)));
    return bits;
}

// The printed lines read back; every NaN as the one NaN of std::nan.
std::vector<std::uint64_t> readBack(const std::string& output)
{
    std::vector<std::uint64_t> bits;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const double v = std::strtod(line.c_str(), nullptr);
        bits.push_back(std::bit_cast<std::uint64_t>(std::isnan(v) ? std::nan("") : v));
    }
    return bits;
}

std::vector<std::uint64_t> withOneNaN(std::vector<std::uint64_t> bits)
{
    for (std::uint64_t& b : bits)
        if (std::isnan(std::bit_cast<double>(b)))
            b = std::bit_cast<std::uint64_t>(std::nan(""));
    return bits;
}

ProgramRun runCommandLine(const TempDir& dir, std::vector<std::string> args)
{
    ProgramOptions options;
    options.args = std::move(args);
    options.errorFile = "/dev/null";
    options.closeStdin = true;
    return runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
}

TEST(CommandLineBits, HexAndShortestReadBackToTheMenusSolution)
{
    std::mt19937_64 random(20240);
    TempDir dir;
    for (int round = 0; round < 40; round++) {
        const int n = 1 + static_cast<int>(random() % (round < 30 ? 12 : 150));
        const std::string file = dir.write("sys.txt", randomSystem(random, n)).string();
        const std::vector<std::uint64_t> menu = withOneNaN(menuSolutionBits(file));
        for (const char* format : {"hex", "shortest"}) {
            const ProgramRun run = runCommandLine(dir, {"-f", format, "sys.txt"});
            ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 2) << run.exitStatus;
            ASSERT_EQ(readBack(run.screen), menu) << format << ", system " << round << " of size " << n;
        }
    }
}

TEST(CommandLineBits, ResultFileIsTheMenusResultFile)
{
    std::mt19937_64 random(777);
    for (const int n : {1, 2, 5, 40}) {
        TempDir dir;
        dir.write("sys.txt", randomSystem(random, n));
        const ProgramRun menu = runProgram(GAUSSCO1_PROGRAM, dir.path(), "1sys.txt\nk2k\x1b");
        ASSERT_EQ(menu.exitStatus, 0);
        const ProgramRun command_line = runCommandLine(dir, {"-o", "out.txt", "sys.txt"});
        ASSERT_TRUE(command_line.exitStatus == 0 || command_line.exitStatus == 2);
        EXPECT_EQ(dir.read("out.txt"), dir.read("result.txt")) << "size " << n;
    }
}

}  // namespace
