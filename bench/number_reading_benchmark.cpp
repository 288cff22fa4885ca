// Reading numbers: readArray against std::from_chars over the same bytes, on
// Google Benchmark.
//
//     number_reading_benchmark [--n N] [--digits D] [--benchmark_...]
//
// The text is a random system's n x (n + 1) elements as generate_system
// writes them (D significant digits, 17 by default; n = 2000). In ns per
// number, one pass over the text per iteration:
//   - the reference: a loop of from_chars over the bytes, skipping the white
//     space between the numbers;
//   - readArray on a buffer that shows the whole text (the in-place parse);
//   - readArray on a data file through the program's text file (reads of
//     1 MiB, CR removal), the file in the page cache;
//   - readArray on a string stream (one character at a time) and a loop of
//     istream >> double, for scale;
//   - the readers of data files on all threads: the menu's (readElements)
//     and the command line's strict one (readSystemStrictly, the count in
//     front of the text), both in place.
// The values that readArray and the readers read must be from_chars' values to the bit,
// and istream >> must read every number.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <omp.h>
#include <unistd.h>

#include "base/viewable_streambuf.h"
#include "bench/benchmark_figures.h"
#include "bench/random_system.h"
#include "matrix/matrix6.h"
#include "platform/text_file.h"
#include "reading/data_file.h"
#include "reading/strict_data_file.h"

namespace {

// A whole text in view at once.
class WholeTextBuf : public ViewableStreambuf {
public:
    explicit WholeTextBuf(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
    bool refill() override { return false; }
};

std::string systemText(int n, int digits)
{
    RandomSystem system(1);
    std::string text;
    char number[40];
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= n; j++) {
            const int length =
                std::snprintf(number, sizeof number, "%.*g%c", digits, system.next(), j == n ? '\n' : ' ');
            text.append(number, static_cast<std::size_t>(length));
        }
    return text;
}

std::vector<double> fromCharsValues(const std::string& text, std::size_t count)
{
    std::vector<double> values(count);
    const char* p = text.data();
    const char* const end = p + text.size();
    for (double& v : values) {
        while (p != end && (*p == ' ' || *p == '\n'))
            ++p;
        p = std::from_chars(p, end, v).ptr;
    }
    return values;
}

bool sameValues(TMatrix<double>& a, const std::vector<double>& expected)
{
    const int cols = a.getSizeCol();
    for (int i = 1; i <= a.getSizeRow(); i++)
        for (int j = 1; j <= cols; j++)
            if (std::memcmp(&a(i, j), &expected[static_cast<std::size_t>((i - 1) * cols + j - 1)], sizeof(double)) != 0)
                return false;
    return true;
}

// The text of one run, its data file and the values it holds.
struct SystemText {
    int n;
    std::string text;
    std::filesystem::path file;
    std::vector<double> values;
    std::string countedText;  // the count in front: a whole data file
    std::filesystem::path countedFile;
};

const char* const kFromChars = "read/from_chars";

// ns per number of the loop, against from_chars unless it is from_chars.
void reportFigures(benchmark::State& state, const char* name, const LoopClock& clock, std::size_t count)
{
    const double ns = clock.nsPerItem(state, static_cast<double>(count));
    state.counters["ns_per_number"] = ns;
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(count));
    if (std::strcmp(name, kFromChars) == 0)
        recordReference(name, ns);
    else
        setRatio(state, "times_from_chars", ns, referenceFigure(kFromChars));
}

void benchmarkFromChars(benchmark::State& state, const SystemText& system)
{
    LoopClock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(fromCharsValues(system.text, system.values.size()).back());
    reportFigures(state, kFromChars, clock, system.values.size());
}

// readArray from the stream that open() makes, once per iteration.
template <class Open>
void benchmarkReadArray(benchmark::State& state, const char* name, const SystemText& system, Open open)
{
    TMatrix<double> a(system.n, system.n + 1);
    LoopClock clock;
    for (auto _ : state)
        open([&a](std::istream& in) { a.readArray(in); });
    if (!sameValues(a, system.values)) {
        reportWrongResult(state, "values differ from from_chars' values");
        return;
    }
    reportFigures(state, name, clock, system.values.size());
}

// Where a reader of data files takes its text from: a buffer that shows it
// whole (the parse alone), or the data file as the program opens it, in the
// page cache (the file's reads, CR removal and the parse).
enum class TextSource { InPlace, DataFile };

// The reader's figures: ns per number, and the text's bytes per second.
void reportReaderFigures(benchmark::State& state, const char* name, const LoopClock& clock, const SystemText& system,
                         std::size_t text_bytes)
{
    reportFigures(state, name, clock, system.values.size());
    state.SetBytesProcessed(state.iterations() * static_cast<benchmark::IterationCount>(text_bytes));
}

void benchmarkMenuReader(benchmark::State& state, const SystemText& system, TextSource source, const char* name)
{
    std::string text = system.text;
    TMatrix<double> a(system.n, system.n + 1);
    LoopClock clock;
    for (auto _ : state) {
        if (source == TextSource::InPlace) {
            WholeTextBuf buf(text);
            std::istream in(&buf);
            readElements(in, a);
        } else {
            platform::TextInFile in(system.countedFile.string(), platform::TextInBuf::kReadSize,
                                    platform::readAheadFor(omp_get_max_threads()));
            readSystem(in, a);
        }
    }
    if (!sameValues(a, system.values)) {
        reportWrongResult(state, "values differ from from_chars' values");
        return;
    }
    reportReaderFigures(state, name, clock, system,
                        source == TextSource::InPlace ? system.text.size() : system.countedText.size());
}

void benchmarkStrictReader(benchmark::State& state, const SystemText& system, TextSource source, const char* name)
{
    std::string text = system.countedText;
    TMatrix<double> a;
    bool read = false;
    LoopClock clock;
    for (auto _ : state) {
        StrictReadError error;
        if (source == TextSource::InPlace) {
            WholeTextBuf buf(text);
            read = readSystemStrictly(buf, a, omp_get_max_threads(), error);
        } else {
            platform::TextInFile in(system.countedFile.string(), platform::TextInBuf::kReadSize,
                                    platform::readAheadFor(omp_get_max_threads()));
            read = readSystemStrictly(in.buffer(), a, omp_get_max_threads(), error);
        }
    }
    if (!read || !sameValues(a, system.values)) {
        reportWrongResult(state, "values differ from from_chars' values");
        return;
    }
    reportReaderFigures(state, name, clock, system, system.countedText.size());
}

void benchmarkExtraction(benchmark::State& state, const SystemText& system)
{
    std::size_t read = 0;
    LoopClock clock;
    for (auto _ : state) {
        std::istringstream in(system.text);
        double v = 0;
        read = 0;
        while (in >> v)
            read++;
        benchmark::DoNotOptimize(v);
    }
    if (read != system.values.size()) {
        reportWrongResult(state,
                          "read " + std::to_string(read) + " numbers of " + std::to_string(system.values.size()));
        return;
    }
    reportFigures(state, "read/istream_extraction", clock, system.values.size());
}

void registerBenchmarks(SystemText& system)
{
    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->UseRealTime()->Unit(benchmark::kMillisecond); };
    inMilliseconds(benchmark::RegisterBenchmark(kFromChars, benchmarkFromChars, std::cref(system)));
    inMilliseconds(benchmark::RegisterBenchmark("read/readArray_in_place", [&system](benchmark::State& state) {
        benchmarkReadArray(state, "read/readArray_in_place", system, [&system](auto read) {
            WholeTextBuf buf(system.text);
            std::istream in(&buf);
            read(in);
        });
    }));
    inMilliseconds(benchmark::RegisterBenchmark("read/readArray_data_file", [&system](benchmark::State& state) {
        benchmarkReadArray(state, "read/readArray_data_file", system, [&system](auto read) {
            platform::TextInFile in(system.file.string());
            read(in);
        });
    }));
    inMilliseconds(benchmark::RegisterBenchmark("read/readArray_per_char", [&system](benchmark::State& state) {
        benchmarkReadArray(state, "read/readArray_per_char", system, [&system](auto read) {
            std::istringstream in(system.text);
            read(in);
        });
    }));
    // The readers of data files on all threads; ..._data_file as the menu
    // and the command line read, with the file's reads.
    struct ReaderCase {
        const char* name;
        void (*run)(benchmark::State&, const SystemText&, TextSource, const char*);
        TextSource source;
    };
    static const ReaderCase kReaders[] = {
        {"read/menu_reader_all_threads", benchmarkMenuReader, TextSource::InPlace},
        {"read/strict_reader_all_threads", benchmarkStrictReader, TextSource::InPlace},
        {"read/menu_reader_data_file", benchmarkMenuReader, TextSource::DataFile},
        {"read/strict_reader_data_file", benchmarkStrictReader, TextSource::DataFile},
    };
    for (const ReaderCase& reader : kReaders)
        inMilliseconds(benchmark::RegisterBenchmark(reader.name, [&system, &reader](benchmark::State& state) {
            reader.run(state, system, reader.source, reader.name);
        }));
    inMilliseconds(benchmark::RegisterBenchmark("read/istream_extraction", benchmarkExtraction, std::cref(system)));
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int n = 2000;
    int digits = 17;
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--n") == 0)
            n = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--digits") == 0)
            digits = std::atoi(argv[i + 1]);
        else
            usage = true;
    }
    if (usage || n < 1 || n > 32766 || digits < 1 || digits > 17) {
        std::fprintf(stderr, "usage: %s [--n N] [--digits D] [--benchmark_...]\n", argv[0]);
        return 2;
    }

    SystemText system{
        n,
        systemText(n, digits),
        std::filesystem::temp_directory_path() / ("number_reading_benchmark_" + std::to_string(::getpid()) + ".txt"),
        {},
        {},
        {}};
    system.values = fromCharsValues(system.text, static_cast<std::size_t>(n) * (n + 1));
    std::ofstream(system.file, std::ios::binary) << system.text;
    system.countedText = std::to_string(n) + "\n" + system.text;
    system.countedFile = system.file;
    system.countedFile.replace_extension(".data.txt");
    std::ofstream(system.countedFile, std::ios::binary) << system.countedText;
    benchmark::AddCustomContext("numbers",
                                std::to_string(system.values.size()) + " of " + std::to_string(digits) + " digits, "
                                    + std::to_string(system.text.size()) + " bytes");
    registerBenchmarks(system);
    const int status = runBenchmarks();
    std::filesystem::remove(system.file);
    std::filesystem::remove(system.countedFile);
    return status;
}
