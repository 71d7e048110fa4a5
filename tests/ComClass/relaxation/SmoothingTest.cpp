// Running-mean smoothing and block decimation: a ramp is kept exactly, the
// windows are the centred ones cut at the record's end, and the decimation
// keeps the expected samples.
#include "ComClass/relaxation/Smoothing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using zelt::relaxation::Fileter;
using zelt::relaxation::FileterAndCompress;

// A record whose times are the sample numbers 1..n, so a kept time names its sample.
struct Record {
    explicit Record(int n, float (*value)(int)) : t(n), y(n) {
        for (int i = 1; i <= n; ++i) {
            t[i - 1] = static_cast<float>(i);
            y[i - 1] = value(i);
        }
    }
    std::vector<float> t, y;
};

struct Output {
    explicit Output(int n) : t(n, -1.0f), y(n, -1.0f) {}
    std::int32_t n = -1;
    std::vector<float> t, y;
};

float Ramp(int i) { return 2.0f + 3.0f * static_cast<float>(i); }
float Square(int i) { return static_cast<float>(i) * static_cast<float>(i); }

// Mean of samples first..last of Square, exact in double.
double SquareMean(int first, int last) {
    double sum = 0;
    for (int k = first; k <= last; ++k) sum += static_cast<double>(k) * k;
    return sum / (last - first + 1);
}

TEST(Smoothing, ARampComesBackUnchanged) {
    // A centred mean of a straight line is the line itself, also where the end
    // of the record cuts the window, since the cut keeps it centred.
    for (int n : {1, 15, 16, 100, 500}) {
        const Record r(n, Ramp);
        Output full(n), kept(n);
        Fileter(n, r.t.data(), r.y.data(), full.n, full.t.data(), full.y.data());
        ASSERT_EQ(full.n, n);
        EXPECT_EQ(full.y, r.y) << n;
        EXPECT_EQ(full.t, r.t) << n;
        FileterAndCompress(n, r.t.data(), r.y.data(), kept.n, kept.t.data(), kept.y.data());
        for (int k = 0; k < kept.n; ++k) EXPECT_EQ(kept.y[k], Ramp(static_cast<int>(kept.t[k]))) << n;
    }
}

TEST(Smoothing, WindowsAreCentredAndCutAtTheEnd) {
    const Record r(500, Square);  // sums of squares stay exact in single precision
    Output out(500);
    FILETER(std::vector<std::int32_t>{500}.data(), r.t.data(), r.y.data(), &out.n, out.t.data(), out.y.data());
    struct Case {
        int sample, first, last;
    };
    const Case cases[] = {
        {1, 1, 1},       {15, 15, 15},    {16, 15, 17},    {47, 45, 49},    {48, 45, 51},
        {472, 444, 500}, {480, 460, 500}, {496, 492, 500}, {500, 500, 500},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(out.y[c.sample - 1], static_cast<float>(SquareMean(c.first, c.last))) << c.sample;
}

TEST(Smoothing, DecimationKeepsTheFirstSamplesThenThinsBlockByBlock) {
    struct Case {
        int ndata, nout, lastSample;
    };
    const Case cases[] = {{0, 0, 0},    {1, 1, 1},     {15, 15, 15},   {16, 16, 16},
                          {31, 21, 31}, {100, 33, 96}, {128, 37, 128}, {500, 60, 496}};
    for (const Case& c : cases) {
        const Record r(c.ndata, Square);
        Output kept(c.ndata + 1), full(c.ndata + 1);
        FileterAndCompress(c.ndata, r.t.data(), r.y.data(), kept.n, kept.t.data(), kept.y.data());
        Fileter(c.ndata, r.t.data(), r.y.data(), full.n, full.t.data(), full.y.data());
        ASSERT_EQ(kept.n, c.nout) << c.ndata;
        if (c.nout > 0) {
            EXPECT_EQ(kept.t[c.nout - 1], static_cast<float>(c.lastSample)) << c.ndata;
        }
        for (int k = 0; k < kept.n; ++k) {
            const int sample = static_cast<int>(kept.t[k]);
            EXPECT_EQ(kept.y[k], full.y[sample - 1]) << c.ndata << " sample " << sample;  // same smoothing
            if (k > 0) {
                EXPECT_GT(kept.t[k], kept.t[k - 1]);
            }
        }
        // Every element up to ndata was cleared; the one past it was not touched.
        for (int k = kept.n; k < c.ndata; ++k) EXPECT_EQ(kept.y[k], 0.0f);
        EXPECT_EQ(kept.y[c.ndata], -1.0f);
        EXPECT_EQ(full.y[c.ndata], -1.0f);
    }
}

TEST(Smoothing, KeptSamplesOfAFiveHundredSampleRecord) {
    const Record r(500, Square);
    Output kept(500);
    FILETER_AND_COMPRESS(std::vector<std::int32_t>{500}.data(), r.t.data(), r.y.data(), &kept.n, kept.t.data(),
                         kept.y.data());
    std::vector<int> expected(15);
    std::iota(expected.begin(), expected.end(), 1);
    for (int s : {16, 19, 22, 25, 28, 31, 32, 37, 42, 47, 48, 55, 62, 64, 73, 80, 91, 96, 109, 112, 127})
        expected.push_back(s);
    for (int s = 128; s <= 496; s += 16) expected.push_back(s);
    ASSERT_EQ(kept.n, static_cast<std::int32_t>(expected.size()));
    for (int k = 0; k < kept.n; ++k) EXPECT_EQ(kept.t[k], static_cast<float>(expected[k])) << k;
}

}  // namespace
