// The command line from outside: the built program run with arguments, its
// standard output, standard error, exit status and the file of -o compared
// exactly; one table row per option, message and status.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/example_system.h"
#include "tests/program_runner.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"

namespace {

using namespace screens;

// The whole file that -o should leave behind for the system 2x + y = 3, x + 3y = 5. Its title,
// headings and rows all end in \r\n, while the solution on standard output ends its lines in \n.
// The last lines are 0.8 and 1.4, since 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5. The string is
// compared byte for byte, so a changed heading or field width in the shared helpers shows up in
// every row that uses it.
const std::string kExampleResult = fileTitle + "\r\n" + fileMatrixHeading + "\r\n"
    + lines({field("2") + field("1") + field("3"), field("1") + field("3") + field("5")}, "\r\n") + fileSolutionHeading
    + "\r\n" + lines({field("0.8"), field("1.4")}, "\r\n");
// The second row is twice the first, so elimination leaves 4 - 2 * 2 = 0 as the pivot of column 2
// and both unknowns are written as nan. The matrix part still holds the numbers as they were read.
const std::string kSingularResult = resultFile({{"1", "2", "3"}, {"2", "4", "6"}}, {"nan", "nan"});
// Expected once per run, after any singular column lines. In OverflowDuringElimination the second
// row less the first gives -1e308 - 1e308 = -2e308, past the largest double (about 1.8e308), so it
// becomes -inf. Back substitution then yields y = -1e308 / -inf = 0 and x = 1e308 / 1e308 = 1,
// which is the "1\n0\n" that the row expects.
const std::string kOverflow = "Ошибка: переполнение при исключении: элемент вне диапазона double\n";
// A code page 866 locale, made in the run's directory (a shell command put
// before the program); a name without a slash would go into the system's
// own locale archive.
const std::string kCp866Locale =
    "localedef -i ru_RU -f IBM866 \"$PWD/ru_RU.IBM866\" >/dev/null 2>&1 || exit 99;"
    " export LOCPATH=\"$PWD\" LC_ALL=ru_RU.IBM866;";
// Follows the messages about how the command was typed: an unknown or ambiguous option, a missing
// or unwanted value, a missing or extra file, a bad format or thread count. Errors about the files
// themselves (one that cannot be opened, bad data, -o naming the data file) come without it,
// though they share status 1.
const std::string kUsage = "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\nПодробнее: gaussco1 --help\n";

// Standard error closed for the program; valgrind, where the run is under
// it, keeps its own report on a descriptor of its own.
const std::string kClosedStandardError = "exec 9>&2 2>&-; export VALGRIND_OPTS=--log-fd=9;";

// One run of the program and everything expected of it. The rows use designated initializers,
// which must follow the order of declaration, so moving a field here stops rows that set it from
// compiling: .file, for example, has to stay before .outputFile and .shell. A new field needs a
// default, so that existing rows can leave it out.
struct Case {
    // The one field without a default. A row that left it out would hold a null pointer, which
    // PrintTo would then stream.
    const char* name;
    // File name to exact contents, so line ends, a byte order mark or a 0x1a byte are part of the
    // case. A string made from a plain literal ends at its first zero byte, so contents with a
    // zero byte would need a length given explicitly.
    std::map<std::string, std::string> files = {};  // in the working directory
    // The arguments in the order typed, without the program's own name. Order can be the point of
    // a case: MissingValue puts -f last so that nothing follows it, and ThreadsAtTheLimit puts -j
    // 256 before --version so that the count is examined first. A hex escape takes in every hex
    // digit after it, which is why "\x80" and "f", or "\xc2\x9b" and "2J", are written as separate
    // literals: joined, the f or the 2 would become part of the escape.
    std::vector<std::string> args = {};
    // Left empty, it means a closed standard input, not an open one with nothing in it. Rows that
    // want descriptor 0 to be a file leave this empty and redirect it in shell.
    std::string input = "";   // standard input
    // The formats can be checked by hand: 0x1.999999999999ap-1 is 1.6 / 2 = 0.8, and
    // 0x1.6666666666666p+0 is 1.4. A minus zero keeps its sign in both forms, from -0 / 1 in
    // HexMinusZero and from 0 / -1 in ShortestMinusZero. A refused input leaves this empty, so
    // such a row also checks that no part of a solution was printed.
    std::string output = "";  // expected standard output (a prefix of it when outputIsPrefix)
    // Empty means that the run must say nothing. Data errors read name:line:column. A tab moves to
    // the next stop of eight, so "abc" in "1\tabc" stands at column 9, and a byte order mark takes
    // no column. A system of n equations needs n * (n + 1) numbers, hence "5 из 6" for n = 2 and
    // "0 из 12" for n = 3. A long word is cut between letters: x and 20 two-byte letters make 41
    // bytes, of which x and 19 letters, 39 bytes, are kept.
    std::string errors = "";  // expected standard error
    // In these rows 0 is a solved system or a printed help or version, 1 a refused command line or
    // data file, 2 a singular column or an overflow, and 3 output that could not be written. Where
    // two apply, the higher one is expected: a singular system written to /dev/full ends with 3,
    // not 2.
    int status = 0;
    // Name and whole contents. It serves two purposes: to check what -o wrote, and, where -o names
    // the data file, to check that the data is still as it was. Without a value nothing is
    // checked, so a row that leaves it out does not prove that no file was made.
    std::optional<std::pair<std::string, std::string>> file = std::nullopt;  // a file expected afterwards
    // For the help, whose later lines these rows leave open. It needs a non-empty output, since an
    // empty prefix would match any text.
    bool outputIsPrefix = false;
    // Set to /dev/full, where each write fails with "No space left on device". The text does not
    // reach the captured screen then, so these rows leave output empty.
    std::string outputFile = "";  // standard output goes there instead
    // Runs in the same shell as the program, so redirections by exec, exported variables and
    // limits carry over to it. Each command has to end in a semicolon, because the program's own
    // command follows directly.
    std::string shell = "";       // shell commands run before the program, in its directory
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be described by a dump of the object's bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Has no state of its own; it only ties the parameter type to the test. The directory, the options
// and the result live in the test's body.
class CommandLine : public testing::TestWithParam<Case> {};

// Each row goes through the same steps: write its files, run the program once in that directory,
// then compare status, standard output, standard error and, if given, one file. Apart from the
// timeout the checks are EXPECTs, so a single failing row shows every difference at once, such as
// a wrong status together with the message that explains it.
TEST_P(CommandLine, OutputErrorsAndStatus)
{
    const Case& c = GetParam();
    TempDir dir;
    // Done before the run, since the row's shell commands already rely on the files: "ln -s
    // sys.txt link.txt;" and "exec < data.txt;" need them in place.
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    ProgramOptions options;
    options.args = c.args;
    // Standard error goes to a file of its own so that its text cannot mix with the captured
    // screen and both can be compared exactly. The name is taken in every run's directory, so a
    // row must not use stderr.out for its data or for -o.
    options.errorFile = (dir.path() / "stderr.out").string();
    options.outputFile = c.outputFile;
    // A program that read standard input without being asked to would find it closed and not wait
    // for a terminal.
    options.closeStdin = c.input.empty();
    options.shellPrefix = c.shell;
    // The run's directory is the working directory, so rows can use bare names like sys.txt, and
    // messages can be compared with the names just as they were typed.
    const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), c.input, options);
    // Stops the test here, because the status and the partial output of a run that was cut off
    // would only add misleading differences.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, c.status);
    // If the program printed less than the expected prefix, substr returns just what there is and
    // the comparison fails, so a truncated help text does not pass.
    if (c.outputIsPrefix)
        EXPECT_EQ(run.screen.substr(0, c.output.size()), c.output);
    else
        EXPECT_EQ(run.screen, c.output);
    EXPECT_EQ(dir.read("stderr.out"), c.errors);
    if (c.file) {
        EXPECT_EQ(dir.read(c.file->first), c.file->second);
    }
    // No row mentions result.txt, so it could exist only if the program chose that name by itself;
    // results may go only where -o points. A new row that used this name for its data or its -o
    // file would fail here.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "result.txt"));
}

// Copied into each row that uses it. It has to be defined above kCases, as do the strings at the
// top of the file: objects at namespace scope are initialized in the order of their definitions,
// and a row built earlier would copy a string or map not yet constructed.
const std::map<std::string, std::string> kExampleFile = {{"sys.txt", kExampleSystem}};

// Related rows stand together, and many differ from a neighbour in one detail that is the point of
// the case. The thread count is accepted at 256 and refused at 257, and a number too long for any
// integer gets the same "not more than 256" message, while 0 and 4x get the one about a whole
// number from 1. The equation count is bounded in the same way, with 32767 refused by a message
// that names 32766. When a limit changes, the rows on both sides of it and the numbers inside the
// messages have to change together.
const Case kCases[] = {
    // the options
    {.name = "Shortest", .files = kExampleFile, .args = {"sys.txt"}, .output = "0.8\n1.4\n", .status = 0},
    {.name = "ShortestNamed",
     .files = kExampleFile,
     .args = {"--format=shortest", "sys.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "Text",
     .files = kExampleFile,
     .args = {"-f", "text", "sys.txt"},
     .output = lines({field("0.800000"), field("1.400000")}),
     .status = 0},
    {.name = "Hex",
     .files = kExampleFile,
     .args = {"--format", "hex", "sys.txt"},
     .output = "0x1.999999999999ap-1\n0x1.6666666666666p+0\n",
     .status = 0},
    {.name = "OptionAfterFile",
     .files = kExampleFile,
     .args = {"sys.txt", "-fhex"},
     .output = "0x1.999999999999ap-1\n0x1.6666666666666p+0\n",
     .status = 0},
    // the sign of a zero solution
    {.name = "HexMinusZero",
     .files = {{"z.txt", "1\n1 -0\n"}},
     .args = {"-f", "hex", "z.txt"},
     .output = "-0x0p+0\n",
     .status = 0},
    {.name = "ShortestMinusZero", .files = {{"z.txt", "1\n-1 0\n"}}, .args = {"z.txt"}, .output = "-0\n", .status = 0},
    {.name = "StandardInput", .files = {}, .args = {"-"}, .input = kExampleSystem, .output = "0.8\n1.4\n", .status = 0},
    {.name = "ResultFile",
     .files = kExampleFile,
     .args = {"-o", "out.txt", "sys.txt"},
     .output = "0.8\n1.4\n",
     .status = 0,
     .file = std::pair{std::string("out.txt"), kExampleResult}},
    {.name = "ResultFileNamedFromStandardInput",
     .files = {},
     .args = {"--output=out.txt", "-"},
     .input = kExampleSystem,
     .output = "0.8\n1.4\n",
     .status = 0,
     .file = std::pair{std::string("out.txt"), kExampleResult}},
    {.name = "OneThread", .files = kExampleFile, .args = {"-j", "1", "sys.txt"}, .output = "0.8\n1.4\n", .status = 0},
    {.name = "ThreadsNamed",
     .files = kExampleFile,
     .args = {"--threads=3", "sys.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "Help",
     .files = {},
     .args = {"--help"},
     .output = "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n",
     .status = 0,
     .outputIsPrefix = true},
    {.name = "HelpShort",
     .files = {},
     .args = {"-h", "whatever"},
     .output = "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n",
     .status = 0,
     .outputIsPrefix = true},
    {.name = "Version", .files = {}, .args = {"--version"}, .output = "gaussco1 1.0\n", .status = 0},
    // usage errors
    {.name = "UnknownOption",
     .files = kExampleFile,
     .args = {"--bogus", "sys.txt"},
     .errors = "gaussco1: неизвестный параметр \"--bogus\"\n" + kUsage,
     .status = 1},
    {.name = "UnknownShortOption",
     .files = kExampleFile,
     .args = {"-x", "sys.txt"},
     .errors = "gaussco1: неизвестный параметр \"-x\"\n" + kUsage,
     .status = 1},
    // a byte above 127 among short letters, once taken for a long option
    {.name = "UnknownShortLetterAbove127",
     .files = kExampleFile,
     .args = {"-\x80"
              "f",
              "sys.txt"},
     .errors = "gaussco1: неизвестный параметр \"-\\x80\"\n" + kUsage,
     .status = 1},
    {.name = "MissingFile",
     .files = {},
     .args = {"-f", "hex"},
     .errors = "gaussco1: не указан файл\n" + kUsage,
     .status = 1},
    {.name = "TwoFiles",
     .files = kExampleFile,
     .args = {"sys.txt", "sys.txt"},
     .errors = "gaussco1: лишний аргумент \"sys.txt\"\n" + kUsage,
     .status = 1},
    {.name = "MissingValue",
     .files = kExampleFile,
     .args = {"sys.txt", "-f"},
     .errors = "gaussco1: параметру \"-f\" нужно значение\n" + kUsage,
     .status = 1},
    {.name = "UnknownFormat",
     .files = kExampleFile,
     .args = {"-f", "g", "sys.txt"},
     .errors = "gaussco1: неизвестный формат \"g\" (shortest, text или hex)\n" + kUsage,
     .status = 1},
    {.name = "ZeroThreads",
     .files = kExampleFile,
     .args = {"-j", "0", "sys.txt"},
     .errors = "gaussco1: число потоков должно быть целым от 1, а не \"0\"\n" + kUsage,
     .status = 1},
    {.name = "ThreadsNotANumber",
     .files = kExampleFile,
     .args = {"-j", "4x", "sys.txt"},
     .errors = "gaussco1: число потоков должно быть целым от 1, а не \"4x\"\n" + kUsage,
     .status = 1},
    // files that cannot be opened
    {.name = "MissingDataFile",
     .files = {},
     .args = {"none.txt"},
     .errors = "gaussco1: не могу открыть файл \"none.txt\": No such file or directory\n",
     .status = 1},
    {.name = "DirectoryAsDataFile",
     .files = {},
     .args = {"."},
     .errors = "gaussco1: не могу открыть файл \".\": Is a directory\n",
     .status = 1},
    // a column without a usable pivot
    {.name = "SingularColumn",
     .files = {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     .args = {"sing.txt"},
     .output = "nan\nnan\n",
     .errors = "Ошибка: определитель равен нулю (столбец 2)\n",
     .status = 2},
    {.name = "EveryColumnSingular",
     .files = {{"zero.txt", "2\n0 0 1\n0 0 1\n"}},
     .args = {"-f", "text", "zero.txt"},
     .output = lines({field("nan"), field("nan")}),
     .errors = "Ошибка: определитель равен нулю (столбец 1)\nОшибка: определитель равен нулю (столбец 2)\n",
     .status = 2},
    // an element that overflowed as it was stored: the solver's answer (true:
    // 0.5, 0.5) as it is, said to be untrusted; where the overflow's NaN
    // leaves the last column without a pivot, that is said too
    {.name = "OverflowDuringElimination",
     .files = {{"over.txt", "2\n1e308 1e308 1e308\n1e308 -1e308 0\n"}},
     .args = {"over.txt"},
     .output = "1\n0\n",
     .errors = kOverflow,
     .status = 2},
    {.name = "OverflowThenNoPivot",
     .files = {{"over.txt", "3\n1e308 1e308 0 1\n1e308 -1e308 1 0\n0 1 1 1\n"}},
     .args = {"-o", "out.txt", "over.txt"},
     .output = "nan\nnan\nnan\n",
     .errors = "Ошибка: определитель равен нулю (столбец 3)\n" + kOverflow,
     .status = 2},
    // output that cannot be written
    {.name = "FullStandardOutput",
     .files = kExampleFile,
     .args = {"sys.txt"},
     .errors = "gaussco1: не могу записать решение: No space left on device\n",
     .status = 3,
     .outputFile = "/dev/full"},
    {.name = "FullResultFile",
     .files = kExampleFile,
     .args = {"-o", "/dev/full", "sys.txt"},
     .output = "0.8\n1.4\n",
     .errors = "gaussco1: не могу записать файл \"/dev/full\": No space left on device\n",
     .status = 3},
    // a write failure outranks a singular column
    {.name = "SingularWithFullStandardOutput",
     .files = {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     .args = {"sing.txt"},
     .errors =
         "Ошибка: определитель равен нулю (столбец 2)\ngaussco1: не могу записать решение: No space left on device\n",
     .status = 3,
     .outputFile = "/dev/full"},
    {.name = "SingularWithFullResultFile",
     .files = {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     .args = {"-o", "/dev/full", "sing.txt"},
     .output = "nan\nnan\n",
     .errors =
         "Ошибка: определитель равен нулю (столбец 2)\ngaussco1: не могу записать файл \"/dev/full\": No space left on "
         "device\n",
     .status = 3},
    {.name = "ResultFileInMissingDirectory",
     .files = kExampleFile,
     .args = {"-o", "no/out.txt", "sys.txt"},
     .output = "0.8\n1.4\n",
     .errors = "gaussco1: не могу создать файл \"no/out.txt\": No such file or directory\n",
     .status = 3},
    // the file format, read strictly
    {.name = "DosFileWithCtrlZ",
     .files = {{"dos.txt",
                "2\r\n2 1 3\r\n1 3 5\r\n\x1a"
                "junk"}},
     .args = {"dos.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "ByteOrderMark",
     .files = {{"bom.txt", "\xEF\xBB\xBF" + kExampleSystem}},
     .args = {"bom.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "HexCount",
     .files = {{"hex.txt", "0x2 2 1 3 1 3 5"}},
     .args = {"hex.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "OctalCount",
     .files = {{"oct.txt", "02 2 1 3 1 3 5"}},
     .args = {"oct.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "LastNumberAtTheEnd",
     .files = {{"end.txt", "2\n2 1 3\n1 3 5"}},
     .args = {"end.txt"},
     .output = "0.8\n1.4\n",
     .status = 0},
    {.name = "HugeMagnitudeSaturates",
     .files = {{"big.txt", "1\n1 1e999"}},
     .args = {"big.txt"},
     .output = "1.7976931348623157e+308\n",
     .status = 0},
    {.name = "DecimalComma",
     .files = {{"comma.txt", "2\n2 1,5 3\n1 3 5\n"}},
     .args = {"comma.txt"},
     .errors = "comma.txt:2:3: не число: \"1,5\" (десятичный разделитель - точка)\n",
     .status = 1},
    {.name = "CommaThatIsNoNumberEitherWay",
     .files = {{"comma.txt", "1\n1,2,3 4\n"}},
     .args = {"comma.txt"},
     .errors = "comma.txt:2:1: не число: \"1,2,3\"\n",
     .status = 1},
    {.name = "NotANumber",
     .files = {{"x.txt", "2\n2 1 3\n1\tabc 5\n"}},
     .args = {"x.txt"},
     .errors = "x.txt:3:9: не число: \"abc\"\n",
     .status = 1},
    {.name = "NumberRunningIntoText",
     .files = {{"x.txt", "1\n1 2x\n"}},
     .args = {"x.txt"},
     .errors = "x.txt:2:3: не число: \"2x\"\n",
     .status = 1},
    {.name = "TwoNumbersWithoutSpace",
     .files = {{"x.txt", "1\n1-2\n"}},
     .args = {"x.txt"},
     .errors = "x.txt:2:1: не число: \"1-2\"\n",
     .status = 1},
    {.name = "InfinityIsNoNumber",
     .files = {{"x.txt", "1\n1 inf"}},
     .args = {"x.txt"},
     .errors = "x.txt:2:3: не число: \"inf\"\n",
     .status = 1},
    {.name = "BadLastTokenAtTheEnd",
     .files = {{"x.txt", "1\n1 1e"}},
     .args = {"x.txt"},
     .errors = "x.txt:2:3: не число: \"1e\"\n",
     .status = 1},
    {.name = "TooFewNumbers",
     .files = {{"few.txt", "2\n2 1 3\n1 3\n"}},
     .args = {"few.txt"},
     .errors = "few.txt:4:1: файл кончается после 5 из 6 чисел\n",
     .status = 1},
    {.name = "EndAtCtrlZ",
     .files = {{"few.txt", "2\r\n2 1 3\r\n1\x1a 3 5\r\n"}},
     .args = {"few.txt"},
     .errors = "few.txt:3:2: файл кончается после 4 из 6 чисел\n",
     .status = 1},
    {.name = "NothingAfterTheCount",
     .files = {{"few.txt", "3"}},
     .args = {"few.txt"},
     .errors = "few.txt:1:2: файл кончается после 0 из 12 чисел\n",
     .status = 1},
    {.name = "TextAfterTheLastNumber",
     .files = {{"more.txt", kExampleSystem + "  \n 7\n"}},
     .args = {"more.txt"},
     .errors = "more.txt:5:2: после последнего числа лишний текст: \"7\"\n",
     .status = 1},
    {.name = "EmptyFile",
     .files = {{"empty.txt", ""}},
     .args = {"empty.txt"},
     .errors = "empty.txt:1:1: нет числа уравнений (целого от 1 до 32766)\n",
     .status = 1},
    {.name = "CountZero",
     .files = {{"c.txt", "0\n"}},
     .args = {"c.txt"},
     .errors = "c.txt:1:1: число уравнений должно быть целым от 1 до 32766, а не \"0\"\n",
     .status = 1},
    {.name = "CountTooLarge",
     .files = {{"c.txt", "\n  32767\n"}},
     .args = {"c.txt"},
     .errors = "c.txt:2:3: число уравнений должно быть целым от 1 до 32766, а не \"32767\"\n",
     .status = 1},
    {.name = "CountNotAnInteger",
     .files = {{"c.txt", "2.0 2 1 3 1 3 5"}},
     .args = {"c.txt"},
     .errors = "c.txt:1:1: число уравнений должно быть целым от 1 до 32766, а не \"2.0\"\n",
     .status = 1},
    {.name = "ByteOrderMarkIsNoCharacter",
     .files = {{"c.txt", "\xEF\xBB\xBF x"}},
     .args = {"c.txt"},
     .errors = "c.txt:1:2: число уравнений должно быть целым от 1 до 32766, а не \"x\"\n",
     .status = 1},
    {.name = "ErrorFromStandardInput",
     .files = {},
     .args = {"-"},
     .input = "1\n1 z\n",
     .errors = "-:2:3: не число: \"z\"\n",
     .status = 1},
    // no report and no refinement without a system
    {.name = "ReportOnRefusedFile",
     .files = {{"x.txt", "1\n1 z\n"}},
     .args = {"--report", "--refine", "x.txt"},
     .errors = "x.txt:2:3: не число: \"z\"\n",
     .status = 1},
    // thread counts past the limit, which the runtime could not start
    // (the count is taken, then --version ends the run before any thread starts)
    {.name = "ThreadsAtTheLimit", .args = {"-j", "256", "--version"}, .output = "gaussco1 1.0\n"},
    {.name = "ThreadsPastTheLimit",
     .files = kExampleFile,
     .args = {"-j", "257", "sys.txt"},
     .errors = "gaussco1: число потоков должно быть не больше 256, а не \"257\"\n" + kUsage,
     .status = 1},
    {.name = "ThreadsPastAnyInt",
     .files = kExampleFile,
     .args = {"--threads=99999999999999999999", "sys.txt"},
     .errors = "gaussco1: число потоков должно быть не больше 256, а не \"99999999999999999999\"\n" + kUsage,
     .status = 1},
    // options as written
    {.name = "VersionWithAValue",
     .files = kExampleFile,
     .args = {"--version=1", "sys.txt"},
     .errors = "gaussco1: параметр \"--version\" не допускает значения\n" + kUsage,
     .status = 1},
    {.name = "HelpWithAValue",
     .args = {"--help=3"},
     .errors = "gaussco1: параметр \"--help\" не допускает значения\n" + kUsage,
     .status = 1},
    {.name = "AbbreviationWithAValue",
     .files = kExampleFile,
     .args = {"--rep=yes", "sys.txt"},
     .errors = "gaussco1: параметр \"--report\" не допускает значения\n" + kUsage,
     .status = 1},
    {.name = "AmbiguousAbbreviation",
     .files = kExampleFile,
     .args = {"--re", "sys.txt"},
     .errors = "gaussco1: неоднозначный параметр \"--re\": --report, --refine\n" + kUsage,
     .status = 1},
    {.name = "AmbiguousAbbreviationWithAValue",
     .files = kExampleFile,
     .args = {"--re=1", "sys.txt"},
     .errors = "gaussco1: неоднозначный параметр \"--re\": --report, --refine\n" + kUsage,
     .status = 1},
    {.name = "UniqueAbbreviation",
     .files = kExampleFile,
     .args = {"--for=hex", "sys.txt"},
     .output = "0x1.999999999999ap-1\n0x1.6666666666666p+0\n"},
    {.name = "UnknownLetterAfterALongOption",
     .files = kExampleFile,
     .args = {"--format=hex", "-xj", "1", "sys.txt"},
     .errors = "gaussco1: неизвестный параметр \"-x\"\n" + kUsage,
     .status = 1},
    // bytes from outside shown, never obeyed: controls, C1 controls (U+009B
    // is CSI) and bytes of no UTF-8 escaped, letters kept
    {.name = "ControlBytesInAName",
     .args = {"bad\x1b]0;pwn\x07name"},
     .errors = "gaussco1: не могу открыть файл \"bad\\x1b]0;pwn\\x07name\": No such file or directory\n",
     .status = 1},
    {.name = "ControlByteInAFormat",
     .files = kExampleFile,
     .args = {"-f", "x\x1by", "sys.txt"},
     .errors = "gaussco1: неизвестный формат \"x\\x1by\" (shortest, text или hex)\n" + kUsage,
     .status = 1},
    {.name = "ControlByteInAnOptionName",
     .files = kExampleFile,
     .args = {"--fo\x1b", "sys.txt"},
     .errors = "gaussco1: неизвестный параметр \"--fo\\x1b\"\n" + kUsage,
     .status = 1},
    {.name = "ControlByteInAThreadCount",
     .files = kExampleFile,
     .args = {"-j", "\x1b[2J", "sys.txt"},
     .errors = "gaussco1: число потоков должно быть целым от 1, а не \"\\x1b[2J\"\n" + kUsage,
     .status = 1},
    {.name = "C1ControlInAnExtraArgument",
     .files = kExampleFile,
     .args = {"sys.txt",
              "\xc2\x9b"
              "2J"},
     .errors = "gaussco1: лишний аргумент \"\\xc2\\x9b2J\"\n" + kUsage,
     .status = 1},
    {.name = "C1ControlInTheNameOfARefusedFile",
     .files = {{"a\xc2\x9b.txt", "1\n1 z\n"}},
     .args = {"a\xc2\x9b.txt"},
     .errors = "a\\xc2\\x9b.txt:2:3: не число: \"z\"\n",
     .status = 1},
    {.name = "C1ControlInADataWord",
     .files = {{"w.txt",
                "1\n\xc2\x9b"
                "2J 1\n"}},
     .args = {"w.txt"},
     .errors = "w.txt:2:1: не число: \"\\xc2\\x9b2J\"\n",
     .status = 1},
    {.name = "NoUtf8InADataWord",
     .files = {{"w.txt", "1\n1 \x9b\xff\xd0\n"}},
     .args = {"w.txt"},
     .errors = "w.txt:2:3: не число: \"\\x9b\\xff\\xd0\"\n",
     .status = 1},
    {.name = "LettersInADataWord",
     .files = {{"w.txt", "1\nодин 1\n"}},
     .args = {"w.txt"},
     .errors = "w.txt:2:1: не число: \"один\"\n",
     .status = 1},
    // a long word cut before a letter that the cut would split
    {.name = "LongWordCutBetweenLetters",
     .files = {{"w.txt", "1\nx" + repeated("ж", 20) + "\n"}},
     .args = {"w.txt"},
     .errors = "w.txt:2:1: не число: \"x" + repeated("ж", 19) + "...\"\n",
     .status = 1},
    // a code page 866 screen: its letters 0x80..0xFF as they are (0xE0 0xA8
    // 0xAC of "Пример" would be a character of UTF-8, 0x9B is "Ы"), its
    // controls escaped
    {.name = "Cp866Name",
     .args = {"\x8f\xe0\xa8\xac\xa5\xe0\x9b.txt"},
     .errors = "gaussco1: \xad\xa5 \xac\xae\xa3\xe3 \xae\xe2\xaa\xe0\xeb\xe2\xec \xe4\xa0\xa9\xab "
               "\"\x8f\xe0\xa8\xac\xa5\xe0\x9b.txt\": No such file or directory\n",
     .status = 1,
     .shell = kCp866Locale},
    {.name = "Cp866ControlInADataWord",
     .files = {{"w.txt", "1\n\x8f\x9b\x1b 1\n"}},
     .args = {"w.txt"},
     .errors = "w.txt:2:1: \xad\xa5 \xe7\xa8\xe1\xab\xae: \"\x8f\x9b\\x1b\"\n",
     .status = 1,
     .shell = kCp866Locale},
    // the help and the version where they cannot be written
    {.name = "HelpOnAFullDisk",
     .args = {"--help"},
     .errors = "gaussco1: не могу записать справку: No space left on device\n",
     .status = 3,
     .outputFile = "/dev/full"},
    {.name = "VersionOnAFullDisk",
     .args = {"--version"},
     .errors = "gaussco1: не могу записать версию: No space left on device\n",
     .status = 3,
     .outputFile = "/dev/full"},
    // "-" is descriptor 0 as it stands: here a file whose first line the
    // shell has read
    {.name = "StandardInputFromAnOffset",
     .files = {{"data.txt", "a line for the shell\n" + kExampleSystem}},
     .args = {"-"},
     .output = "0.8\n1.4\n",
     .shell = "exec < data.txt; read -r line;"},
    // -o: created before the solve, "-" for standard output
    {.name = "ResultFileRefusedBeforeTheSolve",
     .files = {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     .args = {"-o", "no/out.txt", "sing.txt"},
     .output = "nan\nnan\n",
     .errors = "gaussco1: не могу создать файл \"no/out.txt\": No such file or directory\n"
               "Ошибка: определитель равен нулю (столбец 2)\n",
     .status = 3},
    {.name = "ResultFileOnStandardOutput",
     .files = kExampleFile,
     .args = {"-o", "-", "sys.txt"},
     .output = "0.8\n1.4\n" + kExampleResult},
    {.name = "ResultFileReplacesALongerOne",
     .files = {{"sys.txt", kExampleSystem}, {"out.txt", std::string(5000, 'x')}},
     .args = {"-o", "out.txt", "sys.txt"},
     .output = "0.8\n1.4\n",
     .file = std::pair{std::string("out.txt"), kExampleResult}},
    // the solution that cannot be written leaves the result file whole
    {.name = "FullStandardOutputWithResultFile",
     .files = kExampleFile,
     .args = {"-o", "out.txt", "sys.txt"},
     .errors = "gaussco1: не могу записать решение: No space left on device\n",
     .status = 3,
     .file = std::pair{std::string("out.txt"), kExampleResult},
     .outputFile = "/dev/full"},
    // standard output or error closed: the result file gets none of their text
    {.name = "ClosedStandardOutputWithResultFile",
     .files = kExampleFile,
     .args = {"-o", "out.txt", "sys.txt"},
     .errors = "gaussco1: не могу записать решение: Bad file descriptor\n",
     .status = 3,
     .file = std::pair{std::string("out.txt"), kExampleResult},
     .shell = "exec >&-;"},
    {.name = "ClosedStandardErrorWithSingularColumn",
     .files = {{"sing.txt", "2\n1 2 3\n2 4 6\n"}},
     .args = {"-o", "o.txt", "sing.txt"},
     .output = "nan\nnan\n",
     .status = 2,
     .file = std::pair{std::string("o.txt"), kSingularResult},
     .shell = kClosedStandardError},
    {.name = "ClosedStandardErrorWithReport",
     .files = kExampleFile,
     .args = {"--report", "-o", "o.txt", "sys.txt"},
     .output = "0.8\n1.4\n",
     .file = std::pair{std::string("o.txt"), kExampleResult},
     .shell = kClosedStandardError},
    // -o naming the data file, under any of its names, is refused untouched
    {.name = "ResultFileIsTheDataFile",
     .files = kExampleFile,
     .args = {"-o", "sys.txt", "sys.txt"},
     .errors = "gaussco1: файл результата \"sys.txt\" совпадает с файлом данных\n",
     .status = 1,
     .file = std::pair{std::string("sys.txt"), kExampleSystem}},
    {.name = "ResultFileIsASymlinkToTheDataFile",
     .files = kExampleFile,
     .args = {"-o", "link.txt", "sys.txt"},
     .errors = "gaussco1: файл результата \"link.txt\" совпадает с файлом данных\n",
     .status = 1,
     .file = std::pair{std::string("sys.txt"), kExampleSystem},
     .shell = "ln -s sys.txt link.txt;"},
    {.name = "ResultFileIsAHardLinkToTheDataFile",
     .files = kExampleFile,
     .args = {"-o", "link.txt", "sys.txt"},
     .errors = "gaussco1: файл результата \"link.txt\" совпадает с файлом данных\n",
     .status = 1,
     .file = std::pair{std::string("sys.txt"), kExampleSystem},
     .shell = "ln sys.txt link.txt;"},
    {.name = "ResultFileIsStandardInput",
     .files = kExampleFile,
     .args = {"-o", "sys.txt", "-"},
     .errors = "gaussco1: файл результата \"sys.txt\" совпадает с файлом данных\n",
     .status = 1,
     .file = std::pair{std::string("sys.txt"), kExampleSystem},
     .shell = "exec < sys.txt;"},
};

// The last argument supplies the end of each test's name. GoogleTest requires these to be unique
// within the suite and made of letters, digits and underscores, so a row's name has to keep to
// that as well.
INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(kCases), CaseName());

// A thread count far above what a 2 x 2 system gives work to starts no more
// threads than it has rows: under an address-space limit that the stacks of
// hundreds of threads would overrun, it is solved as with one.
TEST(CommandLineThreads, NoMoreThanTheSystemHasRows)
{
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so in such a build the code below is compiled but not
    // reached.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // The limit is set in the shell that starts the wrapper too, so the wrapper could fail first
    // and the result would say nothing about the program's threads.
    if (!runWrapper().empty())
        GTEST_SKIP() << "the wrapper needs more address space than the limit allows";
    // 256 is the largest count that the command line accepts. With 8 MB of stack for each thread,
    // 64 threads would reserve about 512 MB and 256 about 2 GB, both well past the limit of
    // roughly 300 MB, while the two threads that two rows can use need about 16 MB.
    for (const char* threads : {"64", "256"}) {
        // A new directory for each count, so the standard error checked below cannot be left over
        // from the previous round.
        TempDir dir;
        dir.write("sys.txt", kExampleSystem);
        ProgramOptions options;
        options.args = {"-j", threads, "sys.txt"};
        options.errorFile = (dir.path() / "stderr.out").string();
        options.closeStdin = true;
        // Keeps a run that hangs under the limit from stalling the whole suite; it is then
        // reported as timed out.
        options.timeoutSeconds = 60;
        // The number is in units of 1024 bytes. The limit is set in the shell and inherited by the
        // program, so it covers the program's code, libraries and heap as well as the thread
        // stacks, and the room left for stacks is smaller than the figure suggests.
        options.shellPrefix = "ulimit -v 300000;";  // 8 MB of stack a thread
        const ProgramRun run = runProgram(GAUSSCO1_PROGRAM, dir.path(), "", options);
        // The count is added to each message because both rounds run in one test, and a failure
        // would otherwise not show which of them it came from.
        ASSERT_FALSE(run.timedOut) << threads;
        EXPECT_EQ(run.exitStatus, 0) << threads;
        // The same text as the Shortest and OneThread rows expect, so asking for more threads may
        // not change a digit of the answer.
        EXPECT_EQ(run.screen, "0.8\n1.4\n") << threads;
        // Even a warning about threads that could not be started would fail here, although the
        // solution itself was right.
        EXPECT_EQ(dir.read("stderr.out"), "") << threads;
    }
}

}  // namespace
