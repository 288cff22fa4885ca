/*
 * Turns argv into a ParsedCommandLine and makes the help, usage and version texts. The rows of
 * kOptions feed both directions: parsing builds getopt_long's long and short tables from them,
 * then maps each value it returns back to a row and switches on that row's id. A fault ends the
 * scan at once with a Russian message, and refusalOf works out from getopt's leftovers what was
 * wrong. Parsing goes through getopt's global variables, so two parses must not run at the same
 * time.
 */
#include "app/command_line_options.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include <getopt.h>

#include "app/quoted_text.h"

namespace {

// The one table of the options: the parser's getopt tables, the help text
// and the documentation's test all come from it.
const CommandLineOption kOptions[] = {
    {OptionId::Format,
     'f',
     "format",
     "ФОРМАТ",
     {"вид чисел: shortest (по умолчанию; кратчайшая запись,", "которая читается в то же число), text (как на экране)",
      "или hex (шестнадцатеричная, как %a)"}},
    {OptionId::Output,
     'o',
     "output",
     "ФАЙЛ",
     {"записать и файл результата, как пункт 2 меню", "записывает \"result.txt\" (\"-\" - стандартный вывод)"}},
    {OptionId::Threads,
     'j',
     "threads",
     "N",
     {"число потоков, от 1 до 256 (по умолчанию", "OMP_NUM_THREADS или все): чтение, решение, запись",
      "и разложение LAPACK (при --report и --refine после", "решения, при --fast вместо него); невязки и",
      "уточнение - на половине; каждый вызов LAPACK на", "одном потоке, и числа не зависят от -j"}},
    {OptionId::Report,
     0,
     "report",
     nullptr,
     {"после решения вывести в стандартный поток ошибок", "отчёт о точности: n, время, невязку, обратную",
      "погрешность, оценку числа обусловленности и прямой", "погрешности, с --refine или --fast и границу",
      "погрешности после уточнения, предупреждения"}},
    {OptionId::Refine,
     0,
     "refine",
     nullptr,
     {"уточнить решение итерациями с невязкой в удвоенной", "точности и вывести уточнённое; его биты уже не те,",
      "что у решения пункта 2 меню (файл -o по-прежнему", "содержит решение меню)"}},
    {OptionId::Fast,
     0,
     "fast",
     nullptr,
     {"решить без точного исключения: LU-разложением", "LAPACK на потоках -j, с уточнением, как у --refine,",
      "и вывести уточнённое решение (код завершения - как", "с --refine); файл -o - в виде файла пункта 2 меню,",
      "но с этим решением"}},
    {OptionId::Help, 'h', "help", nullptr, {"показать эту справку и выйти"}},
    {OptionId::Version, 0, "version", nullptr, {"показать версию и выйти"}},
};

// getopt_long's value for an option: its letter, or a number past every
// letter for a long-only one.
int getoptValue(const CommandLineOption& option)
{
    // Offsetting by 256 keeps long-only options clear of letters and of getopt's own '?' and ':':
    // Report, with id 3, becomes 259 and Version, with id 7, becomes 263.
    return option.letter != 0 ? option.letter : 256 + static_cast<int>(option.id);
}

const CommandLineOption* optionOfValue(int value)
{
    for (const CommandLineOption& option : kOptions)
        if (getoptValue(option) == value)
            return &option;
    // Also the outcome for '?', since no row uses that letter; the parser takes null as a refusal.
    return nullptr;
}

std::vector<option> longOptions()
{
    std::vector<option> table;
    // The null flag pointer makes getopt_long return the last field as its result instead of
    // storing it somewhere.
    for (const CommandLineOption& o : kOptions)
        table.push_back({o.name, o.value != nullptr ? required_argument : no_argument, nullptr, getoptValue(o)});
    // getopt_long gets no length, so this row of zeros has to come last to end its search.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// Builds the short-option string, a colon after each letter that takes a value. The present table
// gives ":f:o:j:h".
std::string shortOptions()
{
    std::string letters = ":";  // a missing value comes back as ':'
    for (const CommandLineOption& o : kOptions) {
        if (o.letter == 0)
            continue;
        letters += o.letter;
        if (o.value != nullptr)
            letters += ':';
    }
    return letters;
}

// Characters, not bytes, of UTF-8 text: the help's columns are counted so.
std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, and the mask leaves them out. "ФОРМАТ" is
    // 12 bytes but counts as 6.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The column where the help's descriptions start.
constexpr std::size_t kDescriptionColumn = 24;

// "  -f, --format=ФОРМАТ   вид чисел: ..." and its further lines.
std::string helpLines(const CommandLineOption& o)
{
    // Six blanks stand in for "  -f, ", which keeps the long names of options without a letter in
    // line with the others.
    std::string head = o.letter != 0 ? std::string("  -") + o.letter + ", " : std::string(6, ' ');
    head += std::string("--") + o.name;
    if (o.value != nullptr)
        head += std::string("=") + o.value;
    // The subtraction is unsigned, so head must not exceed 24 characters, or it wraps to a huge
    // length. "  -f, --format=ФОРМАТ" has 21 and gets 3 blanks; counted in bytes it would be 27
    // and wrap.
    head += std::string(kDescriptionColumn - characters(head), ' ');
    std::string text;
    // The head appears only with the first help line, so a row with no help lines would vanish
    // from the help altogether.
    for (std::size_t i = 0; i < o.help.size(); i++)
        text += (i == 0 ? head : std::string(kDescriptionColumn, ' ')) + o.help[i] + "\n";
    return text;
}

// Exact, case-sensitive match; on false, format keeps its earlier value.
bool formatOf(const char* text, SolutionFormat& format)
{
    if (std::strcmp(text, "shortest") == 0)
        format = SolutionFormat::Shortest;
    else if (std::strcmp(text, "text") == 0)
        format = SolutionFormat::Text;
    else if (std::strcmp(text, "hex") == 0)
        format = SolutionFormat::Hex;
    else
        return false;
    return true;
}

// Two kinds of refusal, because the parser words them differently: text that is no positive
// integer, and a number above kMaxThreads.
enum class ThreadsText { Count, NotACount, TooMany };

ThreadsText threadsOf(const char* text, int& threads)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, threads);
    // The whole text must be used up: "4x" stops early, and "+4" or " 4" is refused at its first
    // character. Empty text does end at `end`, so only the error code catches it.
    if (result.ptr != end || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
        return ThreadsText::NotACount;
    // Digits too many for an int are still a number: "99999999999" is too many, while the same
    // with a minus sign is no count at all.
    if (result.ec == std::errc::result_out_of_range)
        return text[0] == '-' ? ThreadsText::NotACount : ThreadsText::TooMany;
    if (threads < 1)
        return ThreadsText::NotACount;
    return threads > kMaxThreads ? ThreadsText::TooMany : ThreadsText::Count;
}

// The option that the word `written` ("--name" or "--name=value") names by
// its long form, or by an unambiguous beginning of it; null when it names
// none. `candidates` gets every option whose long form begins so.
const CommandLineOption* longOptionOf(std::string_view written, std::vector<const CommandLineOption*>& candidates)
{
    // The caller must have checked for the leading "--". Without '=', find gives npos and the next
    // substr keeps the whole name.
    std::string_view name = written.substr(2);
    name = name.substr(0, name.find('='));
    for (const CommandLineOption& option : kOptions) {
        // An exact name beats the prefixes gathered so far, so an option whose name begins
        // another's would stay reachable.
        if (name == option.name) {
            candidates = {&option};
            return &option;
        }
        if (std::string_view(option.name).starts_with(name))
            candidates.push_back(&option);
    }
    // "--fo" leaves only format and is accepted; "--f" leaves format and fast and gives null, with
    // both in candidates for the message.
    return candidates.size() == 1 ? candidates[0] : nullptr;
}

// What is wrong with what getopt_long refused: a letter of no option (in
// optopt), or the long option `written`, the word just passed. For a long one
// optopt is 0, or the option's own value when it got a value it takes none.
std::string refusalOf(int refused, const std::string& written)
{
    // A letter above 127 comes as a negative char.
    if (refused != 0 && optionOfValue(refused) == nullptr)
        return "неизвестный параметр " + quotedText(std::string{'-', static_cast<char>(refused)});
    if (!written.starts_with("--"))
        return "неизвестный параметр " + quotedText(written);
    std::vector<const CommandLineOption*> candidates;
    const CommandLineOption* option = longOptionOf(written, candidates);
    // Names the option in full even if it was shortened: "--rep=1" is reported as "--report".
    if (option != nullptr && option->value == nullptr && written.find('=') != std::string::npos)
        return "параметр \"--" + std::string(option->name) + "\" не допускает значения";
    // For "--f=1" the message quotes "--f", without the value, and lists "--format, --fast".
    if (candidates.size() > 1) {
        std::string names;
        for (const CommandLineOption* candidate : candidates)
            names += (names.empty() ? "--" : ", --") + std::string(candidate->name);
        return "неоднозначный параметр " + quotedText(written.substr(0, written.find('='))) + ": " + names;
    }
    return "неизвестный параметр " + quotedText(written);
}

// Starts from a fresh result, so options read before the fault are dropped.
ParsedCommandLine usageError(std::string error)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.error = std::move(error);
    return parsed;
}

}  // namespace

std::span<const CommandLineOption> commandLineOptions() { return kOptions; }

ParsedCommandLine parseCommandLine(int argc, char** argv)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Solve;
    CommandLineOptions& options = parsed.options;
    // Both tables stay in locals because getopt_long is handed pointers into them on each turn of
    // the loop.
    const std::vector<option> long_options = longOptions();
    const std::string short_options = shortOptions();
    // The messages are the program's own, in Russian.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (int c; (c = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1;) {
        if (c == ':') {
            // BSD's getopt_long (MinGW's) says ':' also for a value given to a
            // long option that takes none; glibc's never does for "--name=".
            const std::string written = argv[optind - 1];
            if (written.starts_with("--") && written.find('=') != std::string::npos)
                return usageError(refusalOf(optopt, written));
            return usageError("параметру " + quotedText(written) + " нужно значение");
        }
        const CommandLineOption* known = optionOfValue(c);
        if (known == nullptr)
            return usageError(refusalOf(optopt, argv[optind - 1]));
        // A repeated option overwrites its earlier value: "-j 2 -j 4" gives 4.
        switch (known->id) {
        case OptionId::Format:
            if (!formatOf(optarg, options.format))
                return usageError("неизвестный формат " + quotedText(optarg) + " (shortest, text или hex)");
            break;
        case OptionId::Output: options.output = optarg; break;
        case OptionId::Threads: {
            int threads = 0;
            switch (threadsOf(optarg, threads)) {
            case ThreadsText::Count: break;
            case ThreadsText::NotACount:
                return usageError("число потоков должно быть целым от 1, а не " + quotedText(optarg));
            case ThreadsText::TooMany:
                return usageError("число потоков должно быть не больше " + std::to_string(kMaxThreads) + ", а не "
                                  + quotedText(optarg));
            }
            options.threads = threads;
            break;
        }
        // Returns without looking at the remaining words, so "--help" needs no file and hides
        // later mistakes, though not earlier ones.
        case OptionId::Help: parsed.action = ParsedCommandLine::Action::Help; return parsed;
        case OptionId::Report: options.report = true; break;
        case OptionId::Refine: options.refine = true; break;
        case OptionId::Fast: options.fast = true; break;
        case OptionId::Version: parsed.action = ParsedCommandLine::Action::Version; return parsed;
        }
    }
    // By default getopt_long moves words that are not options behind the options, so from optind
    // on only those are left, and FILE may also come first. A lone "-" counts as such a word.
    if (optind == argc)
        return usageError("не указан файл");
    if (optind + 1 < argc)
        return usageError("лишний аргумент " + quotedText(argv[optind + 1]));
    options.file = argv[optind];
    return parsed;
}

std::string usageLine()
{
    return "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n"
           "Подробнее: gaussco1 --help\n";
}

std::string helpText()
{
    std::string text =
        "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n"
        "Решает систему линейных уравнений из ФАЙЛА методом Гаусса с выбором\n"
        "ведущего элемента по столбцу и выводит решение: по одному числу в строке,\n"
        "начиная с x1. ФАЙЛ \"-\" - стандартный ввод. Без аргументов - меню.\n"
        "\n";
    for (const CommandLineOption& option : kOptions)
        text += helpLines(option);
    return text
        + "\n"
          "Код завершения: 0 - решено; 1 - ошибка в параметрах, файл не открыть или\n"
          "прочитать, файл отвергнут, для --report, --refine и --fast нет модуля\n"
          "точности или памяти; 2 - решено, но в каком-то столбце нет годного\n"
          "ведущего элемента или элемент переполнился при исключении, а с\n"
          "--refine и --fast - уточнение не сошлось или разложение LAPACK\n"
          "вырождено; 3 - решение, файл результата, справку или версию не\n"
          "записать.\n"
          "Предупреждения отчёта --report код не меняют.\n";
}

// The pieces join as adjacent literals, so GAUSSCO1_VERSION must be defined as a quoted string.
std::string versionText() { return "gaussco1 " GAUSSCO1_VERSION "\n"; }
