// Reading numbers: readArray against std::from_chars over the same bytes, in
// one run.
//
//     number_reading_benchmark [--n N] [--digits D] [--repeats R]
//
// The text is a random system's n x (n + 1) elements as generate_system
// writes them (D significant digits, 17 by default; n = 2000). Timed, each
// the median of R runs, in ns per number:
//   - the reference: a loop of from_chars over the bytes, skipping the white
//     space between the numbers;
//   - readArray on a buffer that shows the whole text (the in-place parse);
//   - readArray on a data file through the program's text file (reads of
//     1 MiB, CR removal), the file in the page cache;
//   - readArray on a string stream (one character at a time) and a loop of
//     istream >> double, for scale.
// The values read are checked against from_chars' values.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "matrix6.h"
#include "median.h"
#include "random_system.h"
#include "text_file.h"
#include "viewable_streambuf.h"

namespace {

using Clock = std::chrono::steady_clock;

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
            const int length = std::snprintf(number, sizeof number, "%.*g%c", digits, system.next(), j == n ? '\n' : ' ');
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

struct Timing {
    const char* name;
    double ns;
};

template <class Run>
double nsPerNumber(std::size_t count, int repeats, Run run)
{
    std::vector<double> runs;
    for (int r = 0; r < repeats; r++) {
        const Clock::time_point start = Clock::now();
        run();
        runs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                       static_cast<double>(count));
    }
    return median(runs);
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

}  // namespace

int main(int argc, char** argv)
{
    int n = 2000;
    int digits = 17;
    int repeats = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--n") == 0)
            n = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--digits") == 0)
            digits = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::atoi(argv[i + 1]);
    }
    if (n < 1 || n > 32766 || digits < 1 || digits > 17 || repeats < 1) {
        std::fprintf(stderr, "usage: %s [--n N] [--digits D] [--repeats R]\n", argv[0]);
        return 2;
    }

    std::string text = systemText(n, digits);
    const std::size_t count = static_cast<std::size_t>(n) * (n + 1);
    const std::vector<double> expected = fromCharsValues(text, count);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("number_reading_benchmark_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << text;

    TMatrix<double> a(n, n + 1);
    bool correct = true;
    std::vector<Timing> timings;
    double sink = 0;
    timings.push_back({"from_chars", nsPerNumber(count, repeats, [&] { sink += fromCharsValues(text, count)[count / 2]; })});
    timings.push_back({"readArray, in place", nsPerNumber(count, repeats, [&] {
                           WholeTextBuf buf(text);
                           std::istream in(&buf);
                           a.readArray(in);
                       })});
    correct = correct && sameValues(a, expected);
    timings.push_back({"readArray, data file", nsPerNumber(count, repeats, [&] {
                           platform::TextInFile in(file.string());
                           a.readArray(in);
                       })});
    correct = correct && sameValues(a, expected);
    const int slow_repeats = std::max(1, repeats / 2);
    timings.push_back({"readArray, per char", nsPerNumber(count, slow_repeats, [&] {
                           std::istringstream in(text);
                           a.readArray(in);
                       })});
    correct = correct && sameValues(a, expected);
    timings.push_back({"istream >> double", nsPerNumber(count, slow_repeats, [&] {
                           std::istringstream in(text);
                           double v = 0;
                           while (in >> v)
                               sink += v;
                       })});
    std::filesystem::remove(file);

    std::printf("reading %zu numbers of %d digits (%.1f MB), median of %d runs; goal: at most 2x from_chars\n", count,
                digits, static_cast<double>(text.size()) * 1e-6, repeats);
    for (const Timing& t : timings)
        std::printf("  %-22s %7.1f ns per number  %5.2fx from_chars\n", t.name, t.ns, t.ns / timings[0].ns);
    std::printf("values %s\n", correct ? "identical to from_chars" : "DIFFER from from_chars");
    volatile double keep = sink;
    (void)keep;
    return correct ? 0 : 1;
}
