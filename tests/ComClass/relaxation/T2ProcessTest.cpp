// T2 inversion of synthetic two-component decays through every method, with
// and without offset, and the failures that leave the caller's model alone.
#include "ComClass/relaxation/T2Process.h"

#include "ComClass/relaxation/Kernel.h"

#include "../AllocationFailure.h"
#include "DecaySupport.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <vector>

namespace {

using zelt_test::DecayRecord;

// The console driver's grid: 64 points from 10 to 5000 ms.
constexpr std::int32_t kNt2 = 64;
std::vector<float> DriverGrid() {
    std::vector<float> t2(kNt2);
    zelt::relaxation::GetT2(kNt2, 10.0f, 5000.0f, t2.data());
    return t2;
}

using Entry = void(const std::int32_t*, const float*, const float*, const std::int32_t*, const float*, float*,
                   const float*, const std::int32_t*, std::int32_t*);

struct T2Result {
    std::int32_t status = -1;
    std::vector<float> x;
    float gama = 0.0f;
};

T2Result Invert(Entry* entry, const DecayRecord& r, const std::vector<float>& t2, std::int32_t imodel,
                float gama = 1.0f) {
    T2Result result;
    result.x.assign(t2.size(), -5.0f);
    result.gama = gama;
    const std::int32_t ndata = r.Size(), nt2 = static_cast<std::int32_t>(t2.size());
    entry(&ndata, r.t.data(), r.y.data(), &nt2, t2.data(), result.x.data(), &result.gama, &imodel, &result.status);
    return result;
}

// The centre of the amplitude between lower and upper ms on the log axis:
// exp of the amplitude-weighted mean of ln T2. A component the solver spreads
// over neighbouring points (or splits between two) has its centre there.
double CentreBetween(const std::vector<float>& t2, const std::vector<float>& x, double lower, double upper) {
    double weight = 0.0, sum = 0.0;
    for (std::size_t j = 0; j < t2.size(); ++j)
        if (t2[j] >= lower && t2[j] < upper) {
            weight += x[j];
            sum += x[j] * std::log(t2[j]);
        }
    return std::exp(sum / weight);
}

class T2ProcessTest : public zelt_test::TempDirTest {};

TEST_F(T2ProcessTest, TwoComponentDecaysThroughEveryMethod) {
    // 3 p.u. at 30 ms and 10 p.u. at 300 ms, 500 samples (the driver's
    // record) from 5 to 1000 ms; with offset the record also carries a
    // constant 0.5 p.u., which the offset unknown takes up.
    const DecayRecord plain = zelt_test::TwoComponentDecay(0.05, 0.0, 500);
    const DecayRecord shifted = zelt_test::TwoComponentDecay(0.05, 0.5, 500);
    const std::vector<float> t2 = DriverGrid();
    const double twoSteps = 2 * std::log(t2[1] / t2[0]);
    struct Case {
        const char* name;
        Entry* entry;
        std::int32_t imodel;
        const DecayRecord* record;
    };
    const Case cases[] = {
        {"NNLS", T2_PROCESS_WITHOUTD, 0, &plain},
        {"minimum length", T2_PROCESS_WITHOUTD, 1, &plain},
        {"flattest", T2_PROCESS_WITHOUTD, 2, &plain},
        {"smoothest", T2_PROCESS_WITHOUTD, 3, &plain},
        {"NNLS, offset entry", T2_PROCESS_WITHD, 0, &plain},  // no offset form: as without
        {"minimum length with offset", T2_PROCESS_WITHD, 1, &shifted},
        {"flattest with offset", T2_PROCESS_WITHD, 2, &shifted},
        {"smoothest with offset", T2_PROCESS_WITHD, 3, &shifted},
    };
    for (const Case& c : cases) {
        const T2Result r = Invert(c.entry, *c.record, t2, c.imodel);
        ASSERT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.gama, 1.0f) << c.name;
        EXPECT_TRUE(std::all_of(r.x.begin(), r.x.end(), [](float v) { return v >= 0.0f; })) << c.name;
        const double total = std::accumulate(r.x.begin(), r.x.end(), 0.0);
        EXPECT_NEAR(total, 13.0, 0.04 * 13.0) << c.name;
        // The two components lie on either side of their geometric mean, 95 ms.
        const double fast = CentreBetween(t2, r.x, 0.0, 95.0), slow = CentreBetween(t2, r.x, 95.0, 1e4);
        EXPECT_LE(std::fabs(std::log(fast / 30.0)), twoSteps) << c.name << ": fast peak at " << fast;
        EXPECT_LE(std::fabs(std::log(slow / 300.0)), twoSteps) << c.name << ": slow peak at " << slow;
    }
}

TEST_F(T2ProcessTest, TheOffsetEntryWritesTheGridAndTheModel) {
    const DecayRecord shifted = zelt_test::TwoComponentDecay(0.05, 0.5);
    const std::vector<float> t2 = DriverGrid();
    const T2Result r = Invert(T2_PROCESS_WITHD, shifted, t2, 2);
    ASSERT_EQ(r.status, 0);
    std::istringstream file(ReadFile("T2.DAT"));
    double grid = 0, amplitude = 0;
    int records = 0;
    while (file >> grid >> amplitude) {
        ASSERT_LT(records, kNt2);
        EXPECT_EQ(grid, static_cast<double>(t2[records]));
        EXPECT_EQ(static_cast<float>(amplitude), r.x[records]);
        ++records;
    }
    EXPECT_EQ(records, kNt2);
    // Without offset no such file.
    std::filesystem::remove("T2.DAT");
    ASSERT_EQ(Invert(T2_PROCESS_WITHOUTD, shifted, t2, 2).status, 0);
    EXPECT_FALSE(Exists("T2.DAT"));
}

TEST_F(T2ProcessTest, FailuresLeaveTheModelAsPassedAndWriteNoFile) {
    const DecayRecord plain = zelt_test::TwoComponentDecay(0.05);
    DecayRecord zeroFirst = plain;
    zeroFirst.y[0] = 0.0f;  // the noise scaling of the damped and flattest solvers divides by it
    const DecayRecord empty;
    // A record or grid holding NaN or an infinity: refused before any solve.
    DecayRecord nanSample = plain, infiniteSample = plain, infiniteTime = plain;
    nanSample.y[17] = NAN;
    infiniteSample.y[0] = INFINITY;
    infiniteTime.t[5] = -INFINITY;
    const std::vector<float> t2 = DriverGrid(), noGrid;
    std::vector<float> nanGrid = t2;
    nanGrid[40] = NAN;
    // One sample of 1e20 at 46 ms on the single grid point 1 ms: the amplitude
    // that fits it exactly, 1e20 e^46 = 9.5e39, exceeds the largest float.
    // With offset, 3e38 at 1 ms and 0 at 2 ms: the offset cannot take up the
    // first sample, and the amplitude that fits both, 3e38 / (e^-1 - e^-2) =
    // 1.3e39, exceeds it too.
    DecayRecord beyondSingle, beyondSingleWithOffset;
    beyondSingle.t = {46.0f};
    beyondSingle.y = {1e20f};
    beyondSingleWithOffset.t = {1.0f, 2.0f};
    beyondSingleWithOffset.y = {3e38f, 0.0f};
    const std::vector<float> oneMs = {1.0f};
    struct Case {
        const char* name;
        std::int32_t imodel;
        const DecayRecord* record;
        const std::vector<float>* grid;
        const DecayRecord* recordWithOffset = nullptr;  // T2_PROCESS_WITHD's, when another
    };
    const Case cases[] = {
        {"method -1", -1, &plain, &t2},
        {"method 4", 4, &plain, &t2},
        {"method 7", 7, &plain, &t2},
        {"no samples", 0, &empty, &t2},
        {"no grid", 0, &plain, &noGrid},
        {"solver failure, minimum length", 1, &zeroFirst, &t2},
        {"solver failure, flattest", 2, &zeroFirst, &t2},
        {"NaN sample", 0, &nanSample, &t2},
        {"NaN sample, smoothest", 3, &nanSample, &t2},
        {"infinite sample", 0, &infiniteSample, &t2},
        {"infinite time, minimum length", 1, &infiniteTime, &t2},
        {"NaN grid point", 0, &plain, &nanGrid},
        {"amplitude beyond single precision, NNLS", 0, &beyondSingle, &oneMs, &beyondSingleWithOffset},
        {"amplitude beyond single precision, minimum length", 1, &beyondSingle, &oneMs, &beyondSingleWithOffset},
        {"amplitude beyond single precision, flattest", 2, &beyondSingle, &oneMs, &beyondSingleWithOffset},
        {"amplitude beyond single precision, smoothest", 3, &beyondSingle, &oneMs, &beyondSingleWithOffset},
    };
    for (Entry* entry : {T2_PROCESS_WITHOUTD, T2_PROCESS_WITHD}) {
        for (const Case& c : cases) {
            const DecayRecord& record =
                entry == T2_PROCESS_WITHD && c.recordWithOffset ? *c.recordWithOffset : *c.record;
            std::vector<float> x(std::max<std::size_t>(c.grid->size(), 1), -5.0f);
            const std::int32_t ndata = record.Size(), nt2 = static_cast<std::int32_t>(c.grid->size());
            const float gama = 1.0f;
            std::int32_t status = 0;
            entry(&ndata, record.t.data(), record.y.data(), &nt2, c.grid->data(), x.data(), &gama, &c.imodel, &status);
            EXPECT_EQ(status, 1) << c.name;
            EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == -5.0f; })) << c.name;
            EXPECT_FALSE(Exists("T2.DAT")) << c.name;
        }
    }
}

TEST_F(T2ProcessTest, StorageThatCannotBeHadIsAFailure) {
    const DecayRecord plain = zelt_test::TwoComponentDecay(0.05, 0.0, 40);
    const std::vector<float> t2 = DriverGrid();
    const std::int32_t ndata = plain.Size(), nt2 = kNt2, imodel = 2;
    const float gama = 1.0f;
    std::vector<float> x(t2.size());
    for (int nth = 1; nth <= 8; ++nth) {
        std::fill(x.begin(), x.end(), -5.0f);
        std::int32_t status = 0;
        zelt_test::AllocationFailure failure(nth);
        T2_PROCESS_WITHD(&ndata, plain.t.data(), plain.y.data(), &nt2, t2.data(), x.data(), &gama, &imodel, &status);
        ASSERT_TRUE(failure.Triggered());
        EXPECT_EQ(status, 1) << nth;
        EXPECT_EQ(x[0], -5.0f) << nth;
        EXPECT_FALSE(Exists("T2.DAT")) << nth;
    }
}

}  // namespace
