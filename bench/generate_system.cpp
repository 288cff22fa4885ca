// Writes a random system of n equations as a data file: the count n, then n
// lines of the n + 1 numbers of the augmented matrix [A | b].
//
//     generate_system N [SEED [DIGITS]] > system.txt
//
// SEED defaults to 1; DIGITS (significant digits per number, 1 to 17)
// defaults to 17, which reads back as the very same doubles.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/random_system.h"

namespace {

bool parseInt(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv)
{
    long long n = 0, seed = 1, digits = 17;
    if (argc < 2 || argc > 4 || !parseInt(argv[1], 1, 32766, n) || (argc > 2 && !parseInt(argv[2], 0, 1LL << 62, seed))
        || (argc > 3 && !parseInt(argv[3], 1, 17, digits))) {
        std::fprintf(stderr, "usage: %s N [SEED [DIGITS]]   (1 <= N <= 32766, 1 <= DIGITS <= 17)\n", argv[0]);
        return 2;
    }

    RandomSystem system(static_cast<std::uint64_t>(seed));
    std::printf("%lld\n", n);
    std::string line;
    char number[40];
    for (long long i = 0; i < n; i++) {
        line.clear();
        for (long long j = 0; j <= n; j++) {
            int length = std::snprintf(number, sizeof number, "%s%.*g", j == 0 ? "" : " ", static_cast<int>(digits),
                                       system.next());
            line.append(number, static_cast<std::size_t>(length));
        }
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
            std::perror("generate_system");
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
