// Decays inverted through the T2 entry points, held against an independent
// non-negative least-squares fit (Lawson and Hanson's active-set method over
// LAPACK's QR, with its optimality conditions checked): noise-free decays by
// every method (each component on its own grid point, the total porosity,
// the misfit), and noisy ones by the non-negative least squares, which must
// reach the optimum itself.
#include "ComClass/inversion/Solvers.h"
#include "ComClass/relaxation/T2Process.h"

#include "ComClass/relaxation/Kernel.h"

#include "../NonNegativeReference.h"
#include "DecaySupport.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = void(const std::int32_t*, const float*, const float*, const std::int32_t*, const float*, float*,
                   const float*, const std::int32_t*, std::int32_t*);

class T2Recovery : public zelt_test::TempDirTest {};

// The console driver's grid: 64 points from 10 to 5000 ms.
std::vector<float> DriverGrid() {
    std::vector<float> t2(64);
    zelt::relaxation::GetT2(64, 10.0f, 5000.0f, t2.data());
    return t2;
}

// The relaxation kernel as the entry points form it, from the single-precision
// times and grid.
zelt_test::Matrix Kernel(const std::vector<float>& t, const std::vector<float>& t2) {
    zelt_test::Matrix a(static_cast<int>(t.size()), static_cast<int>(t2.size()));
    for (int i = 1; i <= a.rows; ++i)
        for (int j = 1; j <= a.cols; ++j)
            a(i, j) = std::exp(-(static_cast<double>(t[i - 1]) / static_cast<double>(t2[j - 1])));
    return a;
}

// The grid point of the largest amplitude among the points from `from` to
// `to` (indices from 0).
std::size_t PeakBetween(const std::vector<double>& x, std::size_t from, std::size_t to) {
    return static_cast<std::size_t>(std::max_element(x.begin() + from, x.begin() + to + 1) - x.begin());
}

TEST_F(T2Recovery, NoiseFreeDecaysAreRecoveredByEveryMethod) {
    const std::vector<float> t2 = DriverGrid();
    struct Component {
        std::size_t point;  // the grid point the decay sits on
        double amplitude;
    };
    struct Record {
        const char* name;
        std::vector<Component> components;
    };
    // 10 p.u. at 192.85 ms; 3 p.u. at 29.6 ms and 10 p.u. at 286.2 ms. 500
    // samples from 2 to 1000 ms, rounded to single precision like a record.
    const Record records[] = {
        {"single", {{30, 10.0}}},
        {"two components", {{11, 3.0}, {34, 10.0}}},
    };
    struct Method {
        const char* name;
        Entry* entry;
        std::int32_t imodel;
        bool nonNegativeLeastSquares;
    };
    const Method methods[] = {
        {"NNLS", T2_PROCESS_WITHOUTD, 0, true},
        {"minimum length", T2_PROCESS_WITHOUTD, 1, false},
        {"flattest", T2_PROCESS_WITHOUTD, 2, false},
        {"smoothest", T2_PROCESS_WITHOUTD, 3, false},
        {"NNLS, offset entry", T2_PROCESS_WITHD, 0, true},
        {"minimum length with offset", T2_PROCESS_WITHD, 1, false},
        {"flattest with offset", T2_PROCESS_WITHD, 2, false},
        {"smoothest with offset", T2_PROCESS_WITHD, 3, false},
    };
    for (const Record& record : records) {
        std::vector<zelt_test::DecayComponent> components;
        double truthTotal = 0.0;
        for (const Component& c : record.components) {
            components.push_back({c.amplitude, static_cast<double>(t2[c.point])});
            truthTotal += c.amplitude;
        }
        const zelt_test::DecayRecord decay = zelt_test::MakeDecay(500, 2.0, 1000.0, components);
        const zelt_test::Matrix a = Kernel(decay.t, t2);
        const std::vector<double> y(decay.y.begin(), decay.y.end());
        double energy = 0.0;
        for (double v : y) energy += v * v;

        // The reference optimum: converged, optimal, and the decay itself
        // (to the rounding of the single-precision samples).
        const zelt_test::NonNegativeFit optimum = zelt_test::LawsonHanson(a, y);
        ASSERT_TRUE(optimum.converged) << record.name;
        EXPECT_LT(zelt_test::KktViolation(a, y, optimum.x), 1e-10) << record.name;
        std::vector<double> truth(t2.size(), 0.0);
        for (const Component& c : record.components) truth[c.point] = c.amplitude;
        for (std::size_t j = 0; j < t2.size(); ++j)
            EXPECT_NEAR(optimum.x[j], truth[j], 1e-4) << record.name << " " << j;
        EXPECT_LT(optimum.residual, 1e-10) << record.name;

        for (const Method& m : methods) {
            const std::string where = std::string(record.name) + ", " + m.name;
            std::vector<float> xf(t2.size(), -5.0f);
            const std::int32_t ndata = decay.Size(), nt2 = static_cast<std::int32_t>(t2.size());
            // A noise-free record asks for little regularisation. (At GAMA 1
            // the smoothest model without offset, weighted by GAMA itself and
            // not by the noise, spreads the small fast component so far that
            // its maximum moves one grid point, to 27 ms.)
            const float gama = 0.01f;
            std::int32_t status = -1;
            m.entry(&ndata, decay.t.data(), decay.y.data(), &nt2, t2.data(), xf.data(), &gama, &m.imodel, &status);
            ASSERT_EQ(status, 0) << where;
            const std::vector<double> x(xf.begin(), xf.end());
            EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v >= 0.0; })) << where;

            // Each component peaks on its own grid point: the single one over
            // the whole grid, the two on either side of their geometric mean.
            if (record.components.size() == 1) {
                EXPECT_EQ(PeakBetween(x, 0, t2.size() - 1), record.components[0].point) << where;
            } else {
                const std::size_t middle = (record.components[0].point + record.components[1].point) / 2;
                EXPECT_EQ(PeakBetween(x, 0, middle), record.components[0].point) << where;
                EXPECT_EQ(PeakBetween(x, middle + 1, t2.size() - 1), record.components[1].point) << where;
            }
            EXPECT_NEAR(std::accumulate(x.begin(), x.end(), 0.0), truthTotal, 0.01 * truthTotal) << where;

            const double misfit = zelt_test::SquaredMisfit(a, y, x);
            if (m.nonNegativeLeastSquares) {
                // The optimum itself, to the rounding of the single-precision
                // result: its misfit and every amplitude.
                EXPECT_LT(misfit, 2.0 * optimum.residual + 1e-11) << where;
                for (std::size_t j = 0; j < t2.size(); ++j) EXPECT_NEAR(x[j], optimum.x[j], 1e-4) << where << " " << j;
                EXPECT_LT(zelt_test::KktViolation(a, y, x), 1e-6) << where;
            } else {
                // A regularised model gives up a little of the fit for its
                // smoothness: at most 1e-4 of the data's energy (1 % in rms).
                EXPECT_LT(misfit, optimum.residual + 1e-4 * energy) << where;
            }
        }
    }
}

TEST_F(T2Recovery, NoisyDecaysReachTheNonNegativeOptimumThroughEveryEntry) {
    // The console driver's record: 500 single-precision samples from 2 to
    // 1000 ms on its 64-point grid, with Gaussian noise of sigma = total
    // amplitude / SNR from a fixed seed. At these noise levels the
    // elimination alone stops far from the optimum (misfits up to tens of
    // times the optimum's, the 30 ms water lost or merged).
    const std::vector<float> t2 = DriverGrid();
    struct Case {
        const char* name;
        std::vector<zelt_test::DecayComponent> components;
        double snr;
        unsigned seed;
    };
    const Case cases[] = {
        {"3 p.u. at 30 ms, 10 at 192.85 ms, SNR 200", {{3.0, 30.0}, {10.0, 192.85}}, 200.0, 1001u},
        {"3.6 p.u. at 30 ms, 12 at 192.85 ms, SNR 200", {{3.6, 30.0}, {12.0, 192.85}}, 200.0, 1002u},
        {"3 p.u. at 30 ms, 10 at 192.85 ms, SNR 50", {{3.0, 30.0}, {10.0, 192.85}}, 50.0, 1003u},
        {"2 p.u. at 15 ms, 4 at 60 ms, 6 at 600 ms, SNR 1000", {{2.0, 15.0}, {4.0, 60.0}, {6.0, 600.0}}, 1000.0, 1004u},
    };
    struct Route {
        const char* name;
        Entry* entry;  // null: NNLS itself on the double-precision record
    };
    const Route routes[] = {
        {"NNLS", nullptr}, {"T2_PROCESS_WITHOUTD", T2_PROCESS_WITHOUTD}, {"T2_PROCESS_WITHD", T2_PROCESS_WITHD}};
    for (const Case& c : cases) {
        double total = 0.0;
        for (const zelt_test::DecayComponent& component : c.components) total += component.amplitude;
        const zelt_test::DecayRecord decay =
            zelt_test::MakeDecay(500, 2.0, 1000.0, c.components, total / c.snr, 0.0, c.seed);
        const zelt_test::Matrix a = Kernel(decay.t, t2);
        const std::vector<double> y(decay.y.begin(), decay.y.end());
        const zelt_test::NonNegativeFit optimum = zelt_test::LawsonHanson(a, y);
        ASSERT_TRUE(optimum.converged) << c.name;
        ASSERT_LT(zelt_test::KktViolation(a, y, optimum.x), 1e-10) << c.name;
        const double optimumPorosity = std::accumulate(optimum.x.begin(), optimum.x.end(), 0.0);

        for (const Route& r : routes) {
            const std::string where = std::string(c.name) + ", " + r.name;
            const std::int32_t ndata = decay.Size(), nt2 = static_cast<std::int32_t>(t2.size()), method = 0;
            std::int32_t status = 0;
            std::vector<double> x;
            if (r.entry == nullptr) {
                const std::vector<double> labels(t2.begin(), t2.end());
                x.assign(t2.size(), -5.0);
                double gama = 1.0;
                NNLS(a.data.data(), x.data(), y.data(), &ndata, &nt2, labels.data(), &gama, &status);
            } else {
                std::vector<float> xf(t2.size(), -5.0f);
                const float gama = 1.0f;
                r.entry(&ndata, decay.t.data(), decay.y.data(), &nt2, t2.data(), xf.data(), &gama, &method, &status);
                x.assign(xf.begin(), xf.end());
            }
            ASSERT_EQ(status, 0) << where;
            EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v >= 0.0; })) << where;
            // The optimality conditions: to rounding in double precision, to
            // the rounding of the single-precision amplitudes through the
            // T2 entry points.
            EXPECT_LT(zelt_test::KktViolation(a, y, x), r.entry == nullptr ? 1e-9 : 1e-6) << where;
            EXPECT_LE(zelt_test::SquaredMisfit(a, y, x), 1.01 * optimum.residual) << where;
            EXPECT_NEAR(std::accumulate(x.begin(), x.end(), 0.0), optimumPorosity, 0.2) << where;
        }
    }
}

// A noise-free decay of a smooth distribution on a fine grid has an exact
// non-negative fit, the distribution itself, whose misfit is the rounding of
// Y = A X. NNLS must reach the same level (at most 1e-12 |Y|), however nearly
// the kernel's columns depend on each other: the least-squares solution over
// the kept unknowns is solved by QR to rounding, and a removed unknown comes
// back while its gradient lies above the rounding of its own terms. (Before,
// it ended at about 1e-8 of |Y| with success.) The grids are GET_T2's, the
// distributions Gaussian in log10 T2 (centre, width in decades, height).
TEST_F(T2Recovery, NnlsFitsAnExactNonNegativeDecayToRounding) {
    struct Bump {
        double centre, width, height;
    };
    struct Case {
        int samples;
        double first, last;  // ms
        int points;
        float t2min, t2max;  // ms
        std::vector<Bump> bumps;
    };
    const Case cases[] = {
        {50, 20.0, 1000.0, 120, 1.0f, 5000.0f, {{1.5, 0.15, 10.0}}},
        {50, 20.0, 1000.0, 64, 1.0f, 5000.0f, {{2.2, 0.3, 4.0}, {1.2, 0.1, 2.0}}},
        {80, 5.0, 1000.0, 180, 1.0f, 5000.0f, {{1.8, 0.25, 6.0}}},
        {100, 2.0, 1000.0, 128, 1.0f, 5000.0f, {{1.0, 0.05, 3.0}, {2.5, 0.2, 8.0}}},
        {500, 2.0, 1000.0, 64, 10.0f, 5000.0f, {{2.0, 0.35, 12.0}}},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.samples) + " x " + std::to_string(c.points);
        std::vector<float> t(static_cast<std::size_t>(c.samples)), t2(static_cast<std::size_t>(c.points));
        for (int i = 0; i < c.samples; ++i)
            t[i] = static_cast<float>(c.first + (c.last - c.first) * i / (c.samples - 1));
        zelt::relaxation::GetT2(c.points, c.t2min, c.t2max, t2.data());
        const zelt_test::Matrix a = Kernel(t, t2);
        std::vector<double> truth(t2.size(), 0.0);
        for (const Bump& b : c.bumps)
            for (std::size_t j = 0; j < t2.size(); ++j) {
                const double z = (std::log10(static_cast<double>(t2[j])) - b.centre) / b.width;
                truth[j] += b.height * std::exp(-0.5 * z * z);
            }
        std::vector<double> y(t.size(), 0.0);
        for (int i = 1; i <= a.rows; ++i)
            for (int j = 1; j <= a.cols; ++j) y[i - 1] += a(i, j) * truth[j - 1];
        double norm = 0.0;
        for (double v : y) norm += v * v;
        norm = std::sqrt(norm);
        // The exact fit exists: the truth's own misfit is rounding.
        ASSERT_LT(zelt_test::LongMisfit(a, y, truth), 1e-14 * norm) << where;

        const std::vector<double> labels(t2.begin(), t2.end());
        std::vector<double> x(t2.size(), -5.0);
        double gama = 1.0;
        std::int32_t status = 0;
        NNLS(a.data.data(), x.data(), y.data(), &a.rows, &a.cols, labels.data(), &gama, &status);
        ASSERT_EQ(status, 0) << where;
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v >= 0.0; })) << where;
        EXPECT_LE(zelt_test::LongMisfit(a, y, x), 1e-12 * norm) << where;
    }
}

// NNLS judges each unknown on the scale of its own column: the columns of a
// decay kernel scaled by 10^u (u uniform in [-6, 6]) change the misfit it
// reaches by rounding only. (Judged against the whole kernel, the small
// columns' gradients were lost and the misfit changed by up to thousands of
// times.) Short and long records, noisy and noise-free.
TEST_F(T2Recovery, NnlsMisfitDoesNotDependOnTheScalesOfTheKernelColumns) {
    const std::vector<float> t2 = DriverGrid();
    struct Case {
        const char* name;
        int samples;
        double last;  // ms
        std::vector<zelt_test::DecayComponent> components;
        double sigma;
    };
    const Case cases[] = {
        {"50 samples to 500 ms, noisy", 50, 500.0, {{5.0, 18.0}, {7.0, 240.0}}, 0.012},
        {"500 samples to 1000 ms, noisy", 500, 1000.0, {{3.0, 30.0}, {10.0, 192.85}}, 0.065},
        {"500 samples to 1000 ms, noise-free", 500, 1000.0, {{3.0, 29.6}, {10.0, 286.2}}, 0.0},
    };
    unsigned seed = 2001;
    for (const Case& c : cases) {
        for (int draw = 0; draw < 3; ++draw) {
            const std::string where = std::string(c.name) + ", draw " + std::to_string(draw);
            const zelt_test::DecayRecord decay =
                zelt_test::MakeDecay(c.samples, 2.0, c.last, c.components, c.sigma, 0.0, seed);
            const zelt_test::Matrix a = Kernel(decay.t, t2);
            zelt_test::Matrix scaled = a;
            std::mt19937 engine(seed++);
            std::uniform_real_distribution<double> decades(-6.0, 6.0);
            for (int j = 1; j <= a.cols; ++j) {
                const double scale = std::pow(10.0, decades(engine));
                for (int i = 1; i <= a.rows; ++i) scaled(i, j) *= scale;
            }
            const std::vector<double> y(decay.y.begin(), decay.y.end());
            const std::vector<double> labels(t2.begin(), t2.end());
            const std::int32_t ndata = decay.Size(), nt2 = static_cast<std::int32_t>(t2.size());
            double misfit[2];
            for (int k = 0; k < 2; ++k) {
                const zelt_test::Matrix& kernel = k == 0 ? a : scaled;
                std::vector<double> x(t2.size(), -5.0);
                double gama = 1.0;
                std::int32_t status = 0;
                NNLS(kernel.data.data(), x.data(), y.data(), &ndata, &nt2, labels.data(), &gama, &status);
                ASSERT_EQ(status, 0) << where;
                misfit[k] = std::sqrt(zelt_test::SquaredMisfit(kernel, y, x));
            }
            EXPECT_NEAR(misfit[1], misfit[0], 1e-10 * misfit[0]) << where;
        }
    }
}

// A seeded noisy decay record and its kernel on a grid of nt2 points from
// t2min to t2max, as the T2 entry points form them.
struct NoisyRecord {
    const char* name;
    int samples;
    double first, last;  // ms
    std::int32_t nt2;
    float t2min, t2max;  // ms
    std::vector<zelt_test::DecayComponent> components;
    double sigma;
    unsigned seed;
};

struct RecordAndKernel {
    zelt_test::DecayRecord decay;
    std::vector<float> t2;
    zelt_test::Matrix a;
    std::vector<double> y;
};

RecordAndKernel Make(const NoisyRecord& r) {
    zelt_test::DecayRecord decay = zelt_test::MakeDecay(r.samples, r.first, r.last, r.components, r.sigma, 0.0, r.seed);
    std::vector<float> t2(static_cast<std::size_t>(r.nt2));
    zelt::relaxation::GetT2(r.nt2, r.t2min, r.t2max, t2.data());
    zelt_test::Matrix a = Kernel(decay.t, t2);
    std::vector<double> y(decay.y.begin(), decay.y.end());
    return {std::move(decay), std::move(t2), std::move(a), std::move(y)};
}

// The weight a solver's final solution was formed with, read back from its
// optimality condition over the kept unknowns (those not 0, the offset d
// last): the damped solution satisfies AK^T (y - AK x) = ALPHA x, offset
// included; the regularised one AK^T (y - AK x) = GW DIFF^T DIFF x, DIFF of
// the given order over the kept amplitudes in their order and the offset
// unpenalised. With r = y - AK x, the weight is x^T AK^T r / x^T R x.
double SolutionWeight(const zelt_test::Matrix& a, const std::vector<double>& y, const std::vector<double>& x,
                      const double* d, int order) {
    std::vector<int> kept;
    for (int j = 1; j <= a.cols; ++j)
        if (x[static_cast<std::size_t>(j - 1)] != 0.0) kept.push_back(j);
    std::vector<double> r = y;
    for (int i = 1; i <= a.rows; ++i) {
        for (int j : kept) r[static_cast<std::size_t>(i - 1)] -= a(i, j) * x[static_cast<std::size_t>(j - 1)];
        if (d) r[static_cast<std::size_t>(i - 1)] -= *d;
    }
    double fitTerm = 0.0;
    std::vector<double> xk;
    for (int j : kept) {
        double w = 0.0;
        for (int i = 1; i <= a.rows; ++i) w += a(i, j) * r[static_cast<std::size_t>(i - 1)];
        fitTerm += x[static_cast<std::size_t>(j - 1)] * w;
        xk.push_back(x[static_cast<std::size_t>(j - 1)]);
    }
    if (d) fitTerm += *d * std::accumulate(r.begin(), r.end(), 0.0);
    double penalty = 0.0;
    if (order == 0) {
        for (double v : xk) penalty += v * v;
        if (d) penalty += *d * *d;
    }
    for (std::size_t k = 0; order == 1 && k + 1 < xk.size(); ++k) penalty += (xk[k + 1] - xk[k]) * (xk[k + 1] - xk[k]);
    for (std::size_t k = 0; order == 2 && k + 2 < xk.size(); ++k) {
        const double second = xk[k] - 2.0 * xk[k + 1] + xk[k + 2];
        penalty += second * second;
    }
    return fitTerm / penalty;
}

// The plain least-squares solution of a pass leaves out the singular values
// below the rounding level of the largest, so that the spread SIGMA of its
// residuals, which sets the weight GAMA * SIGMA / Y(1), is the noise's. (Over
// every singular value down to 1e-25, on a decay kernel whose smallest ones
// are rounding debris at 1e-18 of the largest and below, the plain solution
// reached 1e13 and SIGMA tens to thousands of times the noise.) SIGMA is read
// back from each solver's result: its weight over Y(1) / GAMA.
TEST_F(T2Recovery, PlainSolutionSpreadIsTheNoiseForEverySolverThatFormsOne) {
    const NoisyRecord records[] = {
        {"50 samples to 500 ms", 50, 2.0, 500.0, 64, 10.0f, 5000.0f, {{5.0, 18.0}, {7.0, 240.0}}, 0.012, 3001u},
        {"50 samples to 500 ms", 50, 2.0, 500.0, 64, 10.0f, 5000.0f, {{5.0, 18.0}, {7.0, 240.0}}, 0.012, 3002u},
        {"40 samples to 1000 ms, 40 points",
         40,
         5.0,
         1000.0,
         40,
         10.0f,
         5000.0f,
         {{3.0, 30.0}, {10.0, 300.0}},
         0.0497,
         3003u},
        {"100 samples to 1000 ms, 100 points from 1 ms",
         100,
         2.0,
         1000.0,
         100,
         1.0f,
         5000.0f,
         {{3.0, 30.0}, {10.0, 300.0}},
         0.149,
         3004u},
        {"500 samples to 1000 ms", 500, 2.0, 1000.0, 64, 10.0f, 5000.0f, {{3.0, 30.0}, {10.0, 192.85}}, 0.065, 3005u},
    };
    struct Solver {
        const char* name;
        zelt::inversion::SolverEntry* entry;
        zelt::inversion::OffsetSolverEntry* offsetEntry;
        int order;  // 0 damped, 1 and 2 differences
    };
    const Solver solvers[] = {
        {"SVD_SIMPLE_WITHOUTD", SVD_SIMPLE_WITHOUTD, nullptr, 1},
        {"SVD_SIMPLE_WITHD", nullptr, SVD_SIMPLE_WITHD, 1},
        {"SVD_SMOOTH_WITHD", nullptr, SVD_SMOOTH_WITHD, 2},
        {"SVD_MINLEN_WITHOUTD", SVD_MINLEN_WITHOUTD, nullptr, 0},
        {"SVD_MINLEN_WITHD", nullptr, SVD_MINLEN_WITHD, 0},
    };
    for (const NoisyRecord& record : records) {
        const RecordAndKernel r = Make(record);
        const std::vector<double> labels(r.t2.begin(), r.t2.end());
        for (const Solver& s : solvers) {
            const std::string where =
                std::string(record.name) + ", seed " + std::to_string(record.seed) + ", " + s.name;
            std::vector<double> x(labels.size(), -5.0);
            double d = -5.0, gama = 1.0;
            std::int32_t status = 0;
            if (s.offsetEntry)
                s.offsetEntry(r.a.data.data(), x.data(), &d, r.y.data(), &r.a.rows, &r.a.cols, labels.data(), &gama,
                              &status);
            else s.entry(r.a.data.data(), x.data(), r.y.data(), &r.a.rows, &r.a.cols, labels.data(), &gama, &status);
            ASSERT_EQ(status, 0) << where;
            // Unhalved: the final solution's weight is that of the plain solution.
            ASSERT_EQ(gama, 1.0) << where;
            const double sigma = SolutionWeight(r.a, r.y, x, s.offsetEntry ? &d : nullptr, s.order) * r.y[0] / gama;
            EXPECT_GT(sigma, 0.5 * record.sigma) << where;
            EXPECT_LT(sigma, 2.0 * record.sigma) << where;
        }
    }
}

// Through the T2 entry at GAMA 1, the minimum-length and the flattest model
// (methods 1 and 2), damped by the plain solution's SIGMA, fit a noisy record
// within 1.5 times the misfit of the non-negative optimum. (Damped by a SIGMA
// made of rounding debris, the minimum-length model of the short records
// missed the data by fifteen times the optimum's misfit, the flattest by up to
// four.)
TEST_F(T2Recovery, MinimumLengthAndFlattestFitNearTheNonNegativeOptimum) {
    const NoisyRecord records[] = {
        {"50 samples to 500 ms", 50, 2.0, 500.0, 64, 10.0f, 5000.0f, {{5.0, 18.0}, {7.0, 240.0}}, 0.012, 4001u},
        {"50 samples to 500 ms", 50, 2.0, 500.0, 64, 10.0f, 5000.0f, {{5.0, 18.0}, {7.0, 240.0}}, 0.012, 4002u},
        {"50 samples to 500 ms", 50, 2.0, 500.0, 64, 10.0f, 5000.0f, {{5.0, 18.0}, {7.0, 240.0}}, 0.012, 4003u},
        {"500 samples to 1000 ms", 500, 2.0, 1000.0, 64, 10.0f, 5000.0f, {{3.0, 30.0}, {10.0, 192.85}}, 0.065, 4004u},
    };
    for (const NoisyRecord& record : records) {
        const RecordAndKernel r = Make(record);
        const zelt_test::NonNegativeFit optimum = zelt_test::LawsonHanson(r.a, r.y);
        ASSERT_TRUE(optimum.converged) << record.name;
        for (std::int32_t method : {1, 2}) {
            const std::string where = std::string(record.name) + ", seed " + std::to_string(record.seed) + ", method " +
                                      std::to_string(method);
            std::vector<float> xf(r.t2.size(), -5.0f);
            const std::int32_t ndata = r.decay.Size(), nt2 = record.nt2;
            const float gama = 1.0f;
            std::int32_t status = -1;
            T2_PROCESS_WITHOUTD(&ndata, r.decay.t.data(), r.decay.y.data(), &nt2, r.t2.data(), xf.data(), &gama,
                                &method, &status);
            ASSERT_EQ(status, 0) << where;
            const std::vector<double> x(xf.begin(), xf.end());
            EXPECT_LT(std::sqrt(zelt_test::SquaredMisfit(r.a, r.y, x)), 1.5 * std::sqrt(optimum.residual)) << where;
        }
    }
}

}  // namespace
