// factorLu: dgetrf's factors in panels, the updates on the caller's team.
// Whatever the team, the factors, the pivots and the zero-pivot column are
// the same bits; where OpenBLAS blocks dgetrf by 256 columns (its Haswell
// and Zen kernels) they are also dgetrf's own on one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "accuracy/lapack_team.h"
#include "accuracy/lu_factorisation.h"
#include "tests/case_name.h"
#include "tests/thread_count.h"

extern "C" char* openblas_get_corename();

namespace {

enum class Kind { Uniform, ZeroColumn, WideRows, WithNan };

struct LuCase {
    const char* name;
    int n;
    Kind kind;
};

// Below 512 one call of dgetrf; 512 two whole panels; 1000 and 777 end in a
// short panel and a short tile.
const LuCase kCases[] = {
    {"Uniform511", 511, Kind::Uniform},       {"Uniform512", 512, Kind::Uniform},
    {"Uniform777", 777, Kind::Uniform},       {"Uniform1000", 1000, Kind::Uniform},
    {"ZeroColumn600", 600, Kind::ZeroColumn}, {"WideRows800", 800, Kind::WideRows},
    {"WithNan600", 600, Kind::WithNan},
};

// Column-major, n x n.
std::vector<double> matrixOf(const LuCase& c)
{
    const std::size_t n = static_cast<std::size_t>(c.n);
    std::mt19937_64 random(static_cast<unsigned>(c.n));
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> a(n * n);
    for (double& value : a)
        value = uniform(random);
    switch (c.kind) {
    case Kind::Uniform: break;
    case Kind::ZeroColumn:  // inside the second panel
        for (std::size_t i = 0; i < n; i++)
            a[300 * n + i] = 0.0;
        break;
    case Kind::WideRows:  // pivots chosen across 2^±300
        for (std::size_t i = 0; i < n; i++)
            for (std::size_t j = 0; j < n; j++)
                a[j * n + i] = std::ldexp(a[j * n + i], static_cast<int>((i * 37) % 601) - 300);
        break;
    case Kind::WithNan: a[400 * n + 500] = std::numeric_limits<double>::quiet_NaN(); break;
    }
    return a;
}

struct Factors {
    std::vector<double> lu;
    std::vector<lapack_int> pivots;
    lapack_int info = 0;
};

Factors factored(const LuCase& c, int team)
{
    Factors f{matrixOf(c), std::vector<lapack_int>(static_cast<std::size_t>(c.n))};
    const ScopedThreadCount count(team);
    f.info = factorLu(c.n, f.lu.data(), f.pivots.data());
    return f;
}

void expectSameBits(const Factors& expected, const Factors& actual, const std::string& what)
{
    ASSERT_EQ(expected.info, actual.info) << what;
    ASSERT_EQ(expected.pivots, actual.pivots) << what;
    ASSERT_EQ(expected.lu.size(), actual.lu.size()) << what;
    for (std::size_t k = 0; k < expected.lu.size(); k++)
        ASSERT_EQ(std::memcmp(&expected.lu[k], &actual.lu[k], sizeof(double)), 0)
            << what << ", element " << k << ": " << expected.lu[k] << " against " << actual.lu[k];
}

bool blocksDgetrfBy256()
{
    const std::string core = openblas_get_corename();
    return core == "Haswell" || core == "Zen";
}

class LuFactorisation : public ::testing::TestWithParam<LuCase> {};

TEST_P(LuFactorisation, SameBitsForEveryTeam)
{
    const LuCase& c = GetParam();
    const Factors one = factored(c, 1);
    for (int team : {2, 3, 8})
        expectSameBits(one, factored(c, team), "team of " + std::to_string(team));
    if (c.kind == Kind::ZeroColumn) {
        EXPECT_EQ(one.info, 301);
    } else if (c.kind == Kind::Uniform) {
        EXPECT_EQ(one.info, 0);
    }
}

TEST_P(LuFactorisation, AreDgetrfsOwnOnOneThread)
{
    if (!blocksDgetrfBy256())
        GTEST_SKIP() << "OpenBLAS's " << openblas_get_corename() << " kernels block dgetrf otherwise";
    const LuCase& c = GetParam();
    Factors reference{matrixOf(c), std::vector<lapack_int>(static_cast<std::size_t>(c.n))};
    {
        const SerialLapack serial;
        reference.info =
            LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, c.n, c.n, reference.lu.data(), c.n, reference.pivots.data());
    }
    expectSameBits(reference, factored(c, 4), "team of 4 against dgetrf");
}

INSTANTIATE_TEST_SUITE_P(Systems, LuFactorisation, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
