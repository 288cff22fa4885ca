// The command line from outside: the built program run with arguments, its
// standard output, standard error, exit status and the file of -o compared
// exactly; one table row per option, message and status.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/program_runner.h"
#include "tests/screens.h"

namespace {

using namespace screens;

const std::string kExample = "2\n2 1 3\n1 3 5\n";
const std::string kExampleResult = fileTitle + "\r\n" + fileMatrixHeading + "\r\n"
    + lines({field("2") + field("1") + field("3"), field("1") + field("3") + field("5")}, "\r\n") + fileSolutionHeading
    + "\r\n" + lines({field("0.8"), field("1.4")}, "\r\n");
const std::string kUsage = "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\nПодробнее: gaussco1 --help\n";

struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // in the working directory
    std::vector<std::string> args;
    std::string input;   // standard input
    std::string output;  // expected standard output (a prefix of it when outputIsPrefix)
    std::string errors;  // expected standard error
    int status;
    std::optional<std::pair<std::string, std::string>> file = std::nullopt;  // a file expected afterwards
    bool outputIsPrefix = false;
    std::string outputFile = "";  // standard output goes there instead
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, OutputErrorsAndStatus)
{
    const Case& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    ProgramOptions options;
    options.args = c.args;
    options.errorFile = (dir.path() / "stderr.out").string();
    options.outputFile = c.outputFile;
    options.closeStdin = c.input.empty();
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, c.status);
    if (c.outputIsPrefix)
        EXPECT_EQ(run.screen.substr(0, c.output.size()), c.output);
    else
        EXPECT_EQ(run.screen, c.output);
    EXPECT_EQ(dir.read("stderr.out"), c.errors);
    if (c.file) {
        EXPECT_EQ(dir.read(c.file->first), c.file->second);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "result.txt"));
}

const std::map<std::string, std::string> kExampleFile = {{"sys.txt", kExample}};

const Case kCases[] = {
    // the options
    {"Shortest", kExampleFile, {"sys.txt"}, "", "0.8\n1.4\n", "", 0},
    {"ShortestNamed", kExampleFile, {"--format=shortest", "sys.txt"}, "", "0.8\n1.4\n", "", 0},
    {"Text", kExampleFile, {"-f", "text", "sys.txt"}, "", lines({field("0.800000"), field("1.400000")}), "", 0},
    {"Hex", kExampleFile, {"--format", "hex", "sys.txt"}, "", "0x1.999999999999ap-1\n0x1.6666666666666p+0\n", "", 0},
    {"OptionAfterFile", kExampleFile, {"sys.txt", "-fhex"}, "", "0x1.999999999999ap-1\n0x1.6666666666666p+0\n", "", 0},
    // the sign of a zero solution
    {"HexMinusZero", {{"z.txt", "1\n1 -0\n"}}, {"-f", "hex", "z.txt"}, "", "-0x0p+0\n", "", 0},
    {"ShortestMinusZero", {{"z.txt", "1\n-1 0\n"}}, {"z.txt"}, "", "-0\n", "", 0},
    {"StandardInput", {}, {"-"}, kExample, "0.8\n1.4\n", "", 0},
    {"ResultFile",
     kExampleFile,
     {"-o", "out.txt", "sys.txt"},
     "",
     "0.8\n1.4\n",
     "",
     0,
     std::pair{std::string("out.txt"), kExampleResult}},
    {"ResultFileNamedFromStandardInput",
     {},
     {"--output=out.txt", "-"},
     kExample,
     "0.8\n1.4\n",
     "",
     0,
     std::pair{std::string("out.txt"), kExampleResult}},
    {"OneThread", kExampleFile, {"-j", "1", "sys.txt"}, "", "0.8\n1.4\n", "", 0},
    {"ThreadsNamed", kExampleFile, {"--threads=3", "sys.txt"}, "", "0.8\n1.4\n", "", 0},
    {"Help", {}, {"--help"}, "", "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n", "", 0, std::nullopt, true},
    {"HelpShort",
     {},
     {"-h", "whatever"},
     "",
     "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n",
     "",
     0,
     std::nullopt,
     true},
    {"Version", {}, {"--version"}, "", "gaussco1 1.0\n", "", 0},
    // usage errors
    {"UnknownOption",
     kExampleFile,
     {"--bogus", "sys.txt"},
     "",
     "",
     "gaussco1: неизвестный параметр \"--bogus\"\n" + kUsage,
     1},
    {"UnknownShortOption",
     kExampleFile,
     {"-x", "sys.txt"},
     "",
     "",
     "gaussco1: неизвестный параметр \"-x\"\n" + kUsage,
     1},
    {"MissingFile", {}, {"-f", "hex"}, "", "", "gaussco1: не указан файл\n" + kUsage, 1},
    {"TwoFiles", kExampleFile, {"sys.txt", "sys.txt"}, "", "", "gaussco1: лишний аргумент \"sys.txt\"\n" + kUsage, 1},
    {"MissingValue",
     kExampleFile,
     {"sys.txt", "-f"},
     "",
     "",
     "gaussco1: параметру \"-f\" нужно значение\n" + kUsage,
     1},
    {"UnknownFormat",
     kExampleFile,
     {"-f", "g", "sys.txt"},
     "",
     "",
     "gaussco1: неизвестный формат \"g\" (shortest, text или hex)\n" + kUsage,
     1},
    {"ZeroThreads",
     kExampleFile,
     {"-j", "0", "sys.txt"},
     "",
     "",
     "gaussco1: число потоков должно быть целым от 1, а не \"0\"\n" + kUsage,
     1},
    {"ThreadsNotANumber",
     kExampleFile,
     {"-j", "4x", "sys.txt"},
     "",
     "",
     "gaussco1: число потоков должно быть целым от 1, а не \"4x\"\n" + kUsage,
     1},
    // files that cannot be opened
    {"MissingDataFile",
     {},
     {"none.txt"},
     "",
     "",
     "gaussco1: не могу открыть файл \"none.txt\": No such file or directory\n",
     1},
    {"DirectoryAsDataFile", {}, {"."}, "", "", "gaussco1: не могу открыть файл \".\": Is a directory\n", 1},
    // a column without a usable pivot
    {"SingularColumn",
     {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     {"sing.txt"},
     "",
     "nan\nnan\n",
     "Ошибка: определитель равен нулю (столбец 2)\n",
     2},
    {"EveryColumnSingular",
     {{"zero.txt", "2\n0 0 1\n0 0 1\n"}},
     {"-f", "text", "zero.txt"},
     "",
     lines({field("nan"), field("nan")}),
     "Ошибка: определитель равен нулю (столбец 1)\nОшибка: определитель равен нулю (столбец 2)\n",
     2},
    // output that cannot be written
    {"FullStandardOutput",
     kExampleFile,
     {"sys.txt"},
     "",
     "",
     "gaussco1: не могу записать решение: No space left on device\n",
     3,
     std::nullopt,
     false,
     "/dev/full"},
    {"FullResultFile",
     kExampleFile,
     {"-o", "/dev/full", "sys.txt"},
     "",
     "0.8\n1.4\n",
     "gaussco1: не могу записать файл \"/dev/full\": No space left on device\n",
     3},
    // a write failure outranks a singular column
    {"SingularWithFullStandardOutput",
     {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     {"sing.txt"},
     "",
     "",
     "Ошибка: определитель равен нулю (столбец 2)\ngaussco1: не могу записать решение: No space left on device\n",
     3,
     std::nullopt,
     false,
     "/dev/full"},
    {"SingularWithFullResultFile",
     {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     {"-o", "/dev/full", "sing.txt"},
     "",
     "nan\nnan\n",
     "Ошибка: определитель равен нулю (столбец 2)\ngaussco1: не могу записать файл \"/dev/full\": No space left on "
     "device\n",
     3},
    {"ResultFileInMissingDirectory",
     kExampleFile,
     {"-o", "no/out.txt", "sys.txt"},
     "",
     "0.8\n1.4\n",
     "gaussco1: не могу создать файл \"no/out.txt\": No such file or directory\n",
     3},
    // the file format, read strictly
    {"DosFileWithCtrlZ",
     {{"dos.txt",
       "2\r\n2 1 3\r\n1 3 5\r\n\x1a"
       "junk"}},
     {"dos.txt"},
     "",
     "0.8\n1.4\n",
     "",
     0},
    {"ByteOrderMark", {{"bom.txt", "\xEF\xBB\xBF" + kExample}}, {"bom.txt"}, "", "0.8\n1.4\n", "", 0},
    {"HexCount", {{"hex.txt", "0x2 2 1 3 1 3 5"}}, {"hex.txt"}, "", "0.8\n1.4\n", "", 0},
    {"OctalCount", {{"oct.txt", "02 2 1 3 1 3 5"}}, {"oct.txt"}, "", "0.8\n1.4\n", "", 0},
    {"LastNumberAtTheEnd", {{"end.txt", "2\n2 1 3\n1 3 5"}}, {"end.txt"}, "", "0.8\n1.4\n", "", 0},
    {"HugeMagnitudeSaturates", {{"big.txt", "1\n1 1e999"}}, {"big.txt"}, "", "1.7976931348623157e+308\n", "", 0},
    {"DecimalComma",
     {{"comma.txt", "2\n2 1,5 3\n1 3 5\n"}},
     {"comma.txt"},
     "",
     "",
     "comma.txt:2:3: не число: \"1,5\" (десятичный разделитель - точка)\n",
     1},
    {"CommaThatIsNoNumberEitherWay",
     {{"comma.txt", "1\n1,2,3 4\n"}},
     {"comma.txt"},
     "",
     "",
     "comma.txt:2:1: не число: \"1,2,3\"\n",
     1},
    {"NotANumber", {{"x.txt", "2\n2 1 3\n1\tabc 5\n"}}, {"x.txt"}, "", "", "x.txt:3:3: не число: \"abc\"\n", 1},
    {"NumberRunningIntoText", {{"x.txt", "1\n1 2x\n"}}, {"x.txt"}, "", "", "x.txt:2:3: не число: \"2x\"\n", 1},
    {"TwoNumbersWithoutSpace", {{"x.txt", "1\n1-2\n"}}, {"x.txt"}, "", "", "x.txt:2:1: не число: \"1-2\"\n", 1},
    {"InfinityIsNoNumber", {{"x.txt", "1\n1 inf"}}, {"x.txt"}, "", "", "x.txt:2:3: не число: \"inf\"\n", 1},
    {"BadLastTokenAtTheEnd", {{"x.txt", "1\n1 1e"}}, {"x.txt"}, "", "", "x.txt:2:3: не число: \"1e\"\n", 1},
    {"TooFewNumbers",
     {{"few.txt", "2\n2 1 3\n1 3\n"}},
     {"few.txt"},
     "",
     "",
     "few.txt:4:1: файл кончается после 5 из 6 чисел\n",
     1},
    {"EndAtCtrlZ",
     {{"few.txt", "2\r\n2 1 3\r\n1\x1a 3 5\r\n"}},
     {"few.txt"},
     "",
     "",
     "few.txt:3:2: файл кончается после 4 из 6 чисел\n",
     1},
    {"NothingAfterTheCount",
     {{"few.txt", "3"}},
     {"few.txt"},
     "",
     "",
     "few.txt:1:2: файл кончается после 0 из 12 чисел\n",
     1},
    {"TextAfterTheLastNumber",
     {{"more.txt", kExample + "  \n 7\n"}},
     {"more.txt"},
     "",
     "",
     "more.txt:5:2: после последнего числа лишний текст: \"7\"\n",
     1},
    {"EmptyFile",
     {{"empty.txt", ""}},
     {"empty.txt"},
     "",
     "",
     "empty.txt:1:1: нет числа уравнений (целого от 1 до 32766)\n",
     1},
    {"CountZero",
     {{"c.txt", "0\n"}},
     {"c.txt"},
     "",
     "",
     "c.txt:1:1: число уравнений должно быть целым от 1 до 32766, а не \"0\"\n",
     1},
    {"CountTooLarge",
     {{"c.txt", "\n  32767\n"}},
     {"c.txt"},
     "",
     "",
     "c.txt:2:3: число уравнений должно быть целым от 1 до 32766, а не \"32767\"\n",
     1},
    {"CountNotAnInteger",
     {{"c.txt", "2.0 2 1 3 1 3 5"}},
     {"c.txt"},
     "",
     "",
     "c.txt:1:1: число уравнений должно быть целым от 1 до 32766, а не \"2.0\"\n",
     1},
    {"ByteOrderMarkIsNoCharacter",
     {{"c.txt", "\xEF\xBB\xBF x"}},
     {"c.txt"},
     "",
     "",
     "c.txt:1:2: число уравнений должно быть целым от 1 до 32766, а не \"x\"\n",
     1},
    {"ErrorFromStandardInput", {}, {"-"}, "1\n1 z\n", "", "-:2:3: не число: \"z\"\n", 1},
    // no report and no refinement without a system
    {"ReportOnRefusedFile",
     {{"x.txt", "1\n1 z\n"}},
     {"--report", "--refine", "x.txt"},
     "",
     "",
     "x.txt:2:3: не число: \"z\"\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(kCases), CaseName());

}  // namespace
