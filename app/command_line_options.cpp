#include "app/command_line_options.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include <getopt.h>

namespace {

enum LongOnly { kVersion = 256, kReport, kRefine };

const option kLongOptions[] = {
    {"format", required_argument, nullptr, 'f'},  {"output", required_argument, nullptr, 'o'},
    {"threads", required_argument, nullptr, 'j'}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},  {"report", no_argument, nullptr, kReport},
    {"refine", no_argument, nullptr, kRefine},    {nullptr, 0, nullptr, 0},
};
// The leading colon: a missing value comes back as ':'.
const char kShortOptions[] = ":f:o:j:h";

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

bool threadsOf(const char* text, int& threads)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, threads);
    return result.ec == std::errc() && result.ptr == end && threads >= 1;
}

ParsedCommandLine usageError(std::string error)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.error = std::move(error);
    return parsed;
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, char** argv)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Solve;
    CommandLineOptions& options = parsed.options;
    // The messages are the program's own, in Russian.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
        switch (c) {
        case 'f':
            if (!formatOf(optarg, options.format))
                return usageError("неизвестный формат \"" + std::string(optarg) + "\" (shortest, text или hex)");
            break;
        case 'o': options.output = optarg; break;
        case 'j': {
            int threads = 0;
            if (!threadsOf(optarg, threads))
                return usageError("число потоков должно быть целым от 1, а не \"" + std::string(optarg) + "\"");
            options.threads = threads;
            break;
        }
        case 'h': parsed.action = ParsedCommandLine::Action::Help; return parsed;
        case kReport: options.report = true; break;
        case kRefine: options.refine = true; break;
        case kVersion: parsed.action = ParsedCommandLine::Action::Version; return parsed;
        case ':': return usageError("параметру \"" + std::string(argv[optind - 1]) + "\" нужно значение");
        default: {
            const std::string name = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            return usageError("неизвестный параметр \"" + name + "\"");
        }
        }
    }
    if (optind == argc)
        return usageError("не указан файл");
    if (optind + 1 < argc)
        return usageError("лишний аргумент \"" + std::string(argv[optind + 1]) + "\"");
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
    return "Использование: gaussco1 [ПАРАМЕТР]... ФАЙЛ\n"
           "Решает систему линейных уравнений из ФАЙЛА методом Гаусса с выбором\n"
           "ведущего элемента по столбцу и выводит решение: по одному числу в строке,\n"
           "начиная с x1. ФАЙЛ \"-\" - стандартный ввод. Без аргументов - меню.\n"
           "\n"
           "  -f, --format=ФОРМАТ   вид чисел: shortest (по умолчанию; кратчайшая запись,\n"
           "                        которая читается в то же число), text (как на экране)\n"
           "                        или hex (шестнадцатеричная, как %a)\n"
           "  -o, --output=ФАЙЛ     записать и файл результата, как пункт 2 меню\n"
           "                        записывает \"result.txt\"\n"
           "  -j, --threads=N       число потоков (по умолчанию OMP_NUM_THREADS или все;\n"
           "                        для работы при --report и --refine - половина, для\n"
           "                        разложения рядом с решением - один из 12; сам LAPACK\n"
           "                        всегда на одном, и числа не зависят от -j)\n"
           "      --report          после решения вывести в стандартный поток ошибок\n"
           "                        отчёт о точности: n, время, невязку, обратную\n"
           "                        погрешность, оценку числа обусловленности и прямой\n"
           "                        погрешности, с --refine и границу погрешности\n"
           "                        после уточнения, предупреждения\n"
           "      --refine          уточнить решение итерациями с невязкой в удвоенной\n"
           "                        точности и вывести уточнённое; его биты уже не те,\n"
           "                        что у решения пункта 2 меню (файл -o по-прежнему\n"
           "                        содержит решение меню)\n"
           "  -h, --help            показать эту справку и выйти\n"
           "      --version         показать версию и выйти\n"
           "\n"
           "Код завершения: 0 - решено; 1 - ошибка в параметрах, файл не открыть или\n"
           "прочитать, файл отвергнут, для --report и --refine нет модуля точности\n"
           "или памяти; 2 - решено, но в каком-то столбце нет годного ведущего\n"
           "элемента, а с --refine - уточнение не сошлось или разложение LAPACK\n"
           "вырождено; 3 - решение или файл результата не записать.\n"
           "Предупреждения отчёта --report код не меняют.\n";
}

std::string versionText() { return "gaussco1 " GAUSSCO1_VERSION "\n"; }
