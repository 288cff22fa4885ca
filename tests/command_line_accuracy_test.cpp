// --report, --refine and --fast from outside: the built program run on
// systems whose figures and answers are known, its standard output compared
// exactly, the report's lines found whole on standard error, the exit
// status; and the result file of -o, which stays menu item 2's whatever
// --refine does, and holds --fast's answer in the menu's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/program_runner.h"
#include "tests/screens.h"

namespace {

using namespace screens;

// 2, -8, 1/2 on the diagonal: kappa_1 = max|d| / min|d| = 16, and the
// solution is exact.
const std::string kDiagonal = "3\n2 0 0 2\n0 -8 0 1\n0 0 0.5 3\n";
// Rank one: the second pivot is exactly zero.
const std::string kSingular = "2\n1 2 3\n2 4 6\n";
// 2^33 and 2^33 + 2^-19: every pivot above the solver's threshold, yet
// kappa_1 ~ 2^54, so 1/kappa is below eps.
const std::string kSingularToWorkingPrecision =
    "2\n8589934592 8589934592 8589934592\n8589934592 8589934592.0000019073486328125 8589934592\n";
// 1e-7 times a permutation: kappa 1, but every pivot below the solver's
// threshold, so the menu's solution is NaN; LAPACK's is exact.
const std::string kPermutation = "3\n0 1e-7 0 2e-7\n0 0 1e-7 4e-7\n1e-7 0 0 -0.5e-7\n";
// The Pascal matrix of order 6 and an integer x: b is exact, the solver's
// answer is off in the last digits, refinement's is the integers.
const std::string kPascal =
    "6\n1 1 1 1 1 1 11\n1 2 3 4 5 6 45\n"
    "1 3 6 10 15 21 124\n1 4 10 20 35 56 276\n"
    "1 5 15 35 70 126 539\n1 6 21 56 126 252 962\n";

// The Hilbert matrix of order 14, 1/(i + j - 1) rounded, b all ones:
// kappa_1 ~ 1e18, so kappa * omega is far above 1 and refinement cannot
// converge.
std::string hilbert14()
{
    std::ostringstream text;
    text.precision(17);
    text << "14\n";
    for (int i = 1; i <= 14; i++) {
        for (int j = 1; j <= 14; j++)
            text << 1.0 / (i + j - 1) << " ";
        text << "1\n";
    }
    return text.str();
}

// Integers whose exact answer is (-1/3, 8/3, -2/3, 1/3, 7/3, 10/3, 0, 0, 0, 0,
// 0, 0): refinement's corrections leave their own error, about 1e-32,
// where the answer is 0, unless it is set to 0.
const std::string kThirdsAndZeros =
    "12\n"
    "27 -21 -21 -12 9 0 -2 1 3 7 5 -8 -34\n"
    "-18 -24 -27 27 -24 3 -6 4 -7 5 2 -5 -77\n"
    "-27 9 27 0 18 -15 -7 -9 3 -4 -6 6 7\n"
    "3 24 -21 18 6 18 -5 8 6 9 -5 0 157\n"
    "-18 21 -12 27 -12 -6 3 -4 2 0 6 8 31\n"
    "21 24 -24 6 -27 24 -6 8 0 -2 6 -5 92\n"
    "-12 -12 6 0 -6 18 -8 -7 -1 -8 9 -5 14\n"
    "15 -18 -12 21 -18 -27 2 -8 -7 -6 3 6 -170\n"
    "24 3 -3 27 -9 6 4 8 -3 4 -5 -4 10\n"
    "-15 21 21 0 -12 3 1 1 -8 -9 9 4 29\n"
    "-12 6 -6 18 24 6 7 9 5 -7 -6 -5 106\n"
    "-24 -21 21 -9 -18 21 -2 1 4 4 8 6 -37\n";

// -1e308 - 1e308 overflows as the solver stores it: the solver's answer is
// 1, 0; the true one 0.5, 0.5. ||A||_inf = 2e308 overflows too.
const std::string kOverflow = "2\n1e308 1e308 1e308\n1e308 -1e308 0\n";
const std::string kOverflowLine = "Ошибка: переполнение при исключении: элемент вне диапазона double\n";

const std::string kExactFigures =
    "невязка (масштабированная): 0.00e+00\n"
    "обратная погрешность (покомпонентная): 0.00e+00\n";
const std::string kNoPivot =
    "Ошибка: определитель равен нулю (столбец 1)\n"
    "Ошибка: определитель равен нулю (столбец 2)\n"
    "Ошибка: определитель равен нулю (столбец 3)\n";

struct Case {
    const char* name;
    std::string system;
    std::vector<std::string> args;  // before the file's name
    std::string output;             // standard output, exactly; empty: not checked
    std::string errors;             // lines that standard error holds, in this order, each whole
    int status;
    std::string absent = "";  // a text that standard error must not hold
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether every line of expected is a line of actual, in the same order.
bool holdsInOrder(const std::string& actual, const std::string& expected)
{
    const std::vector<std::string> have = linesOf(actual);
    std::size_t at = 0;
    for (const std::string& line : linesOf(expected)) {
        while (at < have.size() && have[at] != line)
            at++;
        if (at == have.size())
            return false;
        at++;
    }
    return true;
}

struct Outcome {
    ProgramRun run;
    std::string errors;
    std::string result_file;  // out.txt, when written
};

Outcome solve(const std::string& system, std::vector<std::string> args)
{
    TempDir dir;
    dir.write("sys.txt", system);
    args.push_back("sys.txt");
    ProgramOptions options;
    options.args = args;
    options.errorFile = (dir.path() / "stderr.out").string();
    options.closeStdin = true;
    Outcome outcome{runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options), dir.read("stderr.out"), ""};
    if (std::filesystem::exists(dir.path() / "out.txt"))
        outcome.result_file = dir.read("out.txt");
    return outcome;
}

class Accuracy : public testing::TestWithParam<Case> {};

TEST_P(Accuracy, OutputReportAndStatus)
{
    const Case& c = GetParam();
    const Outcome outcome = solve(c.system, c.args);
    ASSERT_FALSE(outcome.run.timedOut);
    EXPECT_EQ(outcome.run.exitStatus, c.status);
    if (!c.output.empty()) {
        EXPECT_EQ(outcome.run.screen, c.output);
    }
    EXPECT_TRUE(holdsInOrder(outcome.errors, c.errors)) << outcome.errors;
    if (!c.absent.empty()) {
        EXPECT_EQ(outcome.errors.find(c.absent), std::string::npos) << outcome.errors;
    }
}

const Case kCases[] = {
    // the report beside the menu's own solution
    {"DiagonalReport",
     kDiagonal,
     {"--report"},
     "1\n-0.125\n6\n",
     "n: 3\n" + kExactFigures
         + "число обусловленности в норме 1 (оценка): 1.60e+01\n"
           "прямая погрешность (оценка): 1.11e-16\nверных значащих цифр (оценка): 16.0\n",
     0,
     "Предупреждение"},
    {"SingularReport",
     kSingular,
     {"--report"},
     "nan\nnan\n",
     "Ошибка: определитель равен нулю (столбец 2)\nn: 2\nневязка (масштабированная): nan\n"
     "число обусловленности в норме 1 (оценка): inf\n"
     "Предупреждение: матрица вырождена: ведущий элемент столбца 2 равен нулю, оценка обратного числа "
     "обусловленности: 0.00e+00\n"
     "Предупреждение: масштабированная невязка не является числом: nan\n",
     2},
    // the warning alone changes no exit status
    {"SingularToWorkingPrecision",
     kSingularToWorkingPrecision,
     {"--report"},
     "1\n0\n",
     kExactFigures
         + "Предупреждение: матрица вырождена с рабочей точностью, оценка обратного числа "
           "обусловленности: 5.55e-17\n",
     0,
     "Ошибка"},
    {"PermutationReport",
     kPermutation,
     {"--report"},
     "nan\nnan\nnan\n",
     kNoPivot
         + "число обусловленности в норме 1 (оценка): 1.00e+00\n"
           "Предупреждение: масштабированная невязка не является числом: nan\n",
     2,
     "матрица вырождена"},
    // refinement: exact answers, printed in every format; the status is
    // refinement's, whatever columns the solver found without a pivot
    {"PermutationRefined", kPermutation, {"--refine"}, "-0.5\n2\n4\n", kNoPivot, 0, "n: 3"},
    {"PermutationRefinedText",
     kPermutation,
     {"--refine", "-f", "text"},
     lines({field("-0.500000"), field("2.000000"), field("4.000000")}),
     kNoPivot,
     0},
    {"PermutationRefinedHex", kPermutation, {"--refine", "--format=hex"}, "-0x1p-1\n0x1p+1\n0x1p+2\n", kNoPivot, 0},
    {"PermutationRefinedReport",
     kPermutation,
     {"--refine", "--report"},
     "-0.5\n2\n4\n",
     kNoPivot + kExactFigures
         + "уточнение, начальное приближение: решение LAPACK\n"
           "уточнение, шаг 1, поправка: 0.00e+00\n",
     0,
     "Предупреждение"},
    {"PascalPlain",
     kPascal,
     {},
     "3.0000000000000306\n-7.000000000000211\n11.000000000000483\n-2.000000000000513\n"
     "5.000000000000268\n0.9999999999999445\n",
     "",
     0},
    {"PascalRefined",
     kPascal,
     {"--refine", "--report"},
     "3\n-7\n11\n-2\n5\n1\n",
     kExactFigures
         + "прямая погрешность после уточнения (граница): 1.11e-15\n"
           "верных значащих цифр после уточнения (граница): 15.0\n"
           "уточнение, начальное приближение: решение программы\n",
     0},
    // hex is exact: the sign of a NaN is kept
    {"SingularHex", kSingular, {"-f", "hex"}, "-nan\n-nan\n", "", 2},
    {"SingularRefinedHex", kSingular, {"--refine", "-f", "hex"}, "-nan\n-nan\n", "", 2},
    // LAPACK's factors singular: nothing refined, status 2
    {"SingularRefined", kSingular, {"--refine"}, "nan\nnan\n", "", 2},
    // refinement that does not converge: status 2, and no bound
    {"HilbertRefined",
     hilbert14(),
     {"--refine", "--report"},
     "",
     "прямая погрешность после уточнения (граница): inf\nверных значащих цифр после уточнения (граница): 0.0\n",
     2},
    // the exact zeros beside thirds, and the thirds correctly rounded
    {"ThirdsAndZerosRefined",
     kThirdsAndZeros,
     {"--refine", "-f", "hex"},
     "-0x1.5555555555555p-2\n0x1.5555555555555p+1\n-0x1.5555555555555p-1\n0x1.5555555555555p-2\n"
     "0x1.2aaaaaaaaaaabp+1\n0x1.aaaaaaaaaaaabp+1\n0x0p+0\n0x0p+0\n0x0p+0\n0x0p+0\n0x0p+0\n0x0p+0\n",
     "",
     0},
    // an element that overflowed in the elimination: the report's figures
    // of the solver's answer without overflow (the residual 2^51 times
    // ||A|| ||x|| n eps, kappa_1 2 from the factors of A / 2^1023); refinement
    // reaches the true answer; where the answer itself is beyond double's
    // range, refinement fails
    {"OverflowReport",
     kOverflow,
     {"--report"},
     "1\n0\n",
     kOverflowLine
         + "невязка (масштабированная): 2.25e+15\nобратная погрешность (покомпонентная): 1.00e+00\n"
           "число обусловленности в норме 1 (оценка): 2.00e+00\nпрямая погрешность (оценка): inf\n"
           "Предупреждение: масштабированная невязка больше 30: 2.25e+15\n",
     2,
     "матрица вырождена"},
    {"OverflowRefined", kOverflow, {"--refine", "--report"}, "0.5\n0.5\n", kOverflowLine + kExactFigures, 0},
    {"OverflowFast", kOverflow, {"--fast"}, "0.5\n0.5\n", "", 0},
    {"OverflowBeyondRange", "1\n1e-6 1e303\n", {"--refine"}, "inf\n", kOverflowLine, 2},
    // kappa * omega >= 1: no bound, no digit right
    {"HilbertReport",
     hilbert14(),
     {"--report"},
     "",
     "прямая погрешность (оценка): inf\nверных значащих цифр (оценка): 0.0\n",
     2,
     "прямая погрешность после уточнения"},
    // --fast: LAPACK's solution refined, the solver not run (none of its
    // lines), in every format; the status is refinement's
    {"PermutationFast", kPermutation, {"--fast"}, "-0.5\n2\n4\n", "", 0, "Ошибка"},
    {"PascalFast", kPascal, {"--fast"}, "3\n-7\n11\n-2\n5\n1\n", "", 0},
    {"PascalFastText",
     kPascal,
     {"--fast", "-f", "text"},
     lines({field("3.000000"), field("-7.000000"), field("11.000000"), field("-2.000000"), field("5.000000"),
            field("1.000000")}),
     "",
     0},
    {"PascalFastHex",
     kPascal,
     {"--fast", "-f", "hex"},
     "0x1.8p+1\n-0x1.cp+2\n0x1.6p+3\n-0x1p+1\n0x1.4p+2\n0x1p+0\n",
     "",
     0},
    // the report on the printed answer, refined from LAPACK's start
    {"PascalFastReport",
     kPascal,
     {"--fast", "--report"},
     "3\n-7\n11\n-2\n5\n1\n",
     "n: 6\n" + kExactFigures
         + "прямая погрешность после уточнения (граница): 1.11e-15\n"
           "верных значащих цифр после уточнения (граница): 15.0\n"
           "уточнение, начальное приближение: решение LAPACK\n",
     0,
     "Предупреждение"},
    // a zero pivot in LAPACK's factors: said as the solver says it, no
    // answer, status 2
    {"SingularFast",
     kSingular,
     {"--fast", "--report"},
     "nan\nnan\n",
     "Ошибка: определитель равен нулю (столбец 2)\nn: 2\n"
     "прямая погрешность после уточнения (граница): inf\n"
     "Предупреждение: матрица вырождена: ведущий элемент столбца 2 равен нулю, оценка обратного числа "
     "обусловленности: 0.00e+00\n",
     2},
    {"HilbertFast",
     hilbert14(),
     {"--fast", "--report"},
     "",
     "прямая погрешность после уточнения (граница): inf\nверных значащих цифр после уточнения (граница): 0.0\n"
     "уточнение, начальное приближение: решение LAPACK\n",
     2},
    // --refine beside --fast changes nothing
    {"PermutationFastRefined", kPermutation, {"--fast", "--refine"}, "-0.5\n2\n4\n", "", 0, "Ошибка"},
};

INSTANTIATE_TEST_SUITE_P(ReportAndRefinement, Accuracy, testing::ValuesIn(kCases), caseName);

// Whether value is a whole number as the report writes it: a plain decimal or
// a scientific one, or inf or nan.
bool isFigure(const std::string& value)
{
    if (value == "inf" || value == "nan")
        return true;
    double number = 0.0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, number);
    return !value.empty() && value[0] != '+' && result.ec == std::errc() && result.ptr == end;
}

// Every line of the report is "label: value", the value a plain decimal or a
// scientific number (or inf, nan), so that a script can pick it out; only
// refinement's start is named in words. The times have three places.
TEST(AccuracyReport, EveryLineIsALabelAndANumber)
{
    const Outcome outcome = solve(kPascal, {"--refine", "--report"});
    const std::vector<std::string> lines = linesOf(outcome.errors);
    ASSERT_GE(lines.size(), 10u);
    for (const std::string& line : lines) {
        const std::size_t colon = line.rfind(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string value = line.substr(colon + 2);
        EXPECT_TRUE(isFigure(value) || value == "решение программы" || value == "решение LAPACK") << line;
    }
    for (std::size_t k = 1; k <= 3; k++) {
        const std::string& time = lines[k];
        EXPECT_EQ(time.size() - time.rfind('.'), 4u) << time;
    }
}

// With --refine, -o still writes menu item 2's result file, byte for byte
// the file of a run without it.
TEST(AccuracyResultFile, RefinedRunWritesTheMenusResult)
{
    for (const std::string& system : {kPermutation, kPascal}) {
        const Outcome plain = solve(system, {"-o", "out.txt"});
        const Outcome refined = solve(system, {"--refine", "-o", "out.txt"});
        EXPECT_NE(refined.run.screen, plain.run.screen);
        ASSERT_FALSE(plain.result_file.empty());
        EXPECT_EQ(refined.result_file, plain.result_file);
    }
}

// With --fast, -o writes menu item 2's layout with the answer printed: the
// plain run's file with the solution's lines replaced.
TEST(AccuracyResultFile, FastRunWritesItsAnswerInTheMenusLayout)
{
    const Outcome plain = solve(kPermutation, {"-o", "out.txt"});
    const Outcome fast = solve(kPermutation, {"--fast", "-o", "out.txt"});
    ASSERT_EQ(fast.run.exitStatus, 0);
    EXPECT_EQ(fast.run.screen, "-0.5\n2\n4\n");
    const std::string menu_solution = lines({field("nan"), field("nan"), field("nan")}, "\r\n");
    ASSERT_TRUE(plain.result_file.ends_with(menu_solution)) << plain.result_file;
    EXPECT_EQ(fast.result_file,
              plain.result_file.substr(0, plain.result_file.size() - menu_solution.size())
                  + lines({field("-0.5"), field("2"), field("4")}, "\r\n"));
}

// The report's figures of the printed solution: without the times and
// refinement's steps, whose corrections follow LAPACK's factors, and those
// its thread count.
std::string figuresOf(const std::string& report)
{
    std::string kept;
    for (const std::string& line : linesOf(report))
        if (line.rfind("время ", 0) != 0 && line.rfind("уточнение", 0) != 0)
            kept += line + "\n";
    return kept;
}

// From 8 threads on, LAPACK factors A on threads of its own while the solver
// runs on the others; on fewer, after the solver. Either way the refined
// solution, the figures of the report and the status are the same.
TEST(AccuracyThreads, FactorisationBesideTheSolverGivesTheSameAnswer)
{
    const int n = 300;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::ostringstream system;
    system.precision(17);
    system << n << "\n";
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= n; j++)
            system << value(random) << (j == n ? "\n" : " ");
    const Outcome after = solve(system.str(), {"-j", "1", "--refine", "--report", "-f", "hex"});
    ASSERT_EQ(after.run.exitStatus, 0) << after.errors;
    ASSERT_NE(after.errors.find("уточнение, шаг 1"), std::string::npos) << after.errors;
    for (const char* threads : {"8", "24"}) {
        const Outcome beside = solve(system.str(), {"-j", threads, "--refine", "--report", "-f", "hex"});
        EXPECT_EQ(beside.run.exitStatus, 0) << threads;
        EXPECT_EQ(beside.run.screen, after.run.screen) << threads;
        EXPECT_EQ(figuresOf(beside.errors), figuresOf(after.errors)) << threads;
    }
}

using Rows = std::vector<std::vector<double>>;

// n rows of n + 1 elements, uniform in (-1, 1).
Rows randomRows(int n)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Rows rows(static_cast<std::size_t>(n), std::vector<double>(n + 1));
    for (auto& row : rows)
        for (double& element : row)
            element = value(random);
    return rows;
}

std::string systemText(const Rows& rows)
{
    std::ostringstream system;
    system.precision(17);
    system << rows.size() << "\n";
    for (const auto& row : rows)
        for (std::size_t j = 0; j < row.size(); j++)
            system << row[j] << (j + 1 == row.size() ? "\n" : " ");
    return system.str();
}

// Nearly singular: the last row is the sum of the first two, but for 1e-12
// in one element, so kappa_1 ~ 1e13 and refinement's last bits, the
// condition estimate and the corrections all follow LAPACK's factors.
std::string nearlySingularSystem(int n)
{
    Rows rows = randomRows(n);
    for (int j = 0; j < n; j++)
        rows[n - 1][j] = rows[0][j] + rows[1][j] + (j == n / 2 ? 1e-12 : 0.0);
    return systemText(rows);
}

// The report without its times.
std::string withoutTimes(const std::string& report)
{
    std::string kept;
    for (const std::string& line : linesOf(report))
        if (line.rfind("время ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Every figure printed, the refined solution's bits, each correction and the
// status, the same for every thread count.
TEST(AccuracyThreads, EveryThreadCountGivesTheSameBits)
{
    const std::string system = nearlySingularSystem(600);
    const Outcome one = solve(system, {"-j", "1", "--refine", "--report", "-f", "hex"});
    ASSERT_NE(one.errors.find("уточнение, шаг 2"), std::string::npos) << one.errors;
    for (const char* threads : {"2", "6", "15"}) {
        const Outcome many = solve(system, {"-j", threads, "--refine", "--report", "-f", "hex"});
        EXPECT_EQ(many.run.exitStatus, one.run.exitStatus) << threads;
        EXPECT_EQ(many.run.screen, one.run.screen) << threads;
        EXPECT_EQ(withoutTimes(many.errors), withoutTimes(one.errors)) << threads;
    }
}

// --fast's answer, report and status the same for one thread, two and every
// hardware thread, on systems that LAPACK factors in panels: well
// conditioned (refinement converges), nearly singular (kappa ~ 1e13, some
// steps) and singular to working precision (kappa * eps > 1: refinement does
// not converge and QR's factors are tried, so the answer is not the correctly
// rounded one, and only the factors' independence of the count keeps it).
TEST(FastThreads, EveryThreadCountGivesTheSameBits)
{
    const int n = 600;
    Rows singular_to_precision = randomRows(n);
    for (int j = 0; j < n; j++)
        singular_to_precision[n - 1][j] = singular_to_precision[0][j] + singular_to_precision[1][j];
    const std::string all_threads = std::to_string(std::max(3u, std::thread::hardware_concurrency()));
    const struct {
        const char* name;
        std::string system;
        int status;
        const char* step;  // a line the report must hold
    } systems[] = {
        {"well conditioned", systemText(randomRows(n)), 0, "уточнение, шаг 2"},
        {"nearly singular", nearlySingularSystem(n), 0, "уточнение, шаг 3"},
        {"singular to working precision", systemText(singular_to_precision), 2, "уточнение по QR, шаг 1"},
    };
    for (const auto& system : systems) {
        const Outcome one = solve(system.system, {"-j", "1", "--fast", "--report", "-f", "hex"});
        EXPECT_EQ(one.run.exitStatus, system.status) << system.name;
        EXPECT_NE(one.errors.find(system.step), std::string::npos) << system.name << "\n" << one.errors;
        for (const std::string& threads : {std::string("2"), all_threads}) {
            const Outcome many = solve(system.system, {"-j", threads, "--fast", "--report", "-f", "hex"});
            EXPECT_EQ(many.run.exitStatus, one.run.exitStatus) << system.name << " " << threads;
            EXPECT_EQ(many.run.screen, one.run.screen) << system.name << " " << threads;
            EXPECT_EQ(withoutTimes(many.errors), withoutTimes(one.errors)) << system.name << " " << threads;
        }
    }
}

// Under a limit on the address space (OpenBLAS, given too little, tries
// again for ever) --report and --refine work, or end at once with the
// memory line and status 1, wherever the plain command line works: on a
// small system, and on one that LAPACK factors in panels on a team of
// threads, as many as the limit leaves room for. The runner's timeout fails
// the case instead of hanging the suite.
TEST(AccuracyMemory, AddressSpaceLimitEndsInAnswerOrMemoryLine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    for (const std::string& system : {kPascal, systemText(randomRows(600))}) {
        const ProgramRun unlimited_report = solve(system, {"-j", "4", "--report"}).run;
        const ProgramRun unlimited_refine = solve(system, {"-j", "4", "--refine"}).run;
        int answered = 0;
        int refused = 0;
        for (const char* kib : {"150000", "300000", "450000", "600000", "1000000", "2000000"}) {
            TempDir dir;
            dir.write("sys.txt", system);
            ProgramOptions options;
            options.shellPrefix = std::string("ulimit -v ") + kib + ";";
            options.timeoutSeconds = 30;
            options.closeStdin = true;
            options.args = {"-j", "4", "sys.txt"};
            if (runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options).exitStatus != 0)
                continue;  // the plain command line does not work either
            for (const char* option : {"--report", "--refine"}) {
                options.args = {"-j", "4", option, "sys.txt"};
                options.errorFile = (dir.path() / "stderr.out").string();
                const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
                ASSERT_FALSE(run.timedOut) << kib << " " << option;
                if (run.exitStatus == 1) {
                    EXPECT_EQ(run.screen, "") << kib;
                    EXPECT_EQ(dir.read("stderr.out"), "gaussco1: не хватает памяти для оценки точности\n") << kib;
                    refused++;
                } else {
                    const ProgramRun& unlimited =
                        std::string(option) == "--refine" ? unlimited_refine : unlimited_report;
                    EXPECT_EQ(run.exitStatus, unlimited.exitStatus) << kib << " " << option << dir.read("stderr.out");
                    EXPECT_EQ(run.screen, unlimited.screen) << kib << " " << option;
                    answered++;
                }
            }
        }
        EXPECT_GT(answered, 0);
        EXPECT_GT(refused, 0);
    }
}

// A program without its accuracy module refuses --report and --refine
// before reading anything, and still solves without them.
TEST(AccuracyModule, MissingModuleIsRefused)
{
    TempDir dir;
    const std::filesystem::path program = dir.path() / "gaussco1";
    std::filesystem::copy_file(GAUSSCO1_PROGRAM, program);
    dir.write("sys.txt", kDiagonal);
    for (const char* option : {"--report", "--refine"}) {
        ProgramOptions options;
        options.args = {option, "sys.txt"};
        options.errorFile = (dir.path() / "stderr.out").string();
        options.closeStdin = true;
        const ProgramRun run = runProgram(program.string(), dir.path(), "", options);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.screen, "");
        EXPECT_EQ(dir.read("stderr.out"), "gaussco1: не могу загрузить модуль точности: нет libgaussco1_accuracy.so\n");
    }
    ProgramOptions plain;
    plain.args = {"sys.txt"};
    plain.closeStdin = true;
    EXPECT_EQ(runProgram(program.string(), dir.path(), "", plain).screen, "1\n-0.125\n6\n");
}

}  // namespace
