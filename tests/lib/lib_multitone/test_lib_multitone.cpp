#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_multitone.h"
#include "report_capture.h"
#include "lib_test_access.h"

namespace {

lib_multitone_config_t grid(double fs, double start, double stop, uint32_t tones, bool single)
{
    lib_multitone_config_t c;
    c.sample_rate = fs;
    c.start_freq = start;
    c.stop_freq = stop;
    c.tone_number = tones;
    c.single_side = single;
    return c;
}

// Bins of the half-swapped spectrum above -100 dB, as signed bin numbers (k - N/2).
std::set<long> lines_of(const lib_iq_data_arr_t& x)
{
    lib_iq_data_arr_t spectrum_out;
    lib_fourier_transform_t::calc_spectrum(x, spectrum_out, true, 0);
    std::set<long> bins;
    const long n = static_cast<long>(spectrum_out.size());
    for (long k = 0; k < n; ++k)
        if (lib_common_t::get_cplx_db(spectrum_out[k]) > -100.0)
            bins.insert(k - n / 2);
    return bins;
}

}  // namespace

TEST(lib_multitone, clamps_and_transform_length)
{
    lib_multitone_t mt;
    mt.set_sample_rate(500);
    EXPECT_EQ(mt.sample_rate(), 1000.0);
    mt.set_tone_number(0);
    EXPECT_EQ(mt.tone_number(), 1u);
    EXPECT_EQ(lib_test_access_t::tone_freqs(mt), std::vector<double>{(mt.start_freq() + mt.stop_freq()) / 2});

    mt.set_sample_rate(1e6);
    mt.set_stop_freq(500000);
    EXPECT_NEAR(mt.stop_freq(), 1e6 / 2.4, 1e-6);
    mt.set_start_freq(450000);
    EXPECT_EQ(mt.stop_freq(), 450000.0);  // start above stop drags stop along

    ASSERT_TRUE(mt.set_config(grid(10e6, 100e3, 1e6, 10, false)));
    EXPECT_NEAR(lib_test_access_t::half_spacing(mt), 45000, 1e-9);
    EXPECT_EQ(lib_test_access_t::ifft_len(mt), 8192u);
    ASSERT_TRUE(mt.set_config(grid(10e6, 100e3, 200e3, 100, false)));
    EXPECT_EQ(lib_test_access_t::ifft_len(mt), 65536u);

    auto notch = grid(1e6, 0, 0, 3, false);
    notch.notch_enable = true;  // empty list: refused, output all zero
    EXPECT_FALSE(mt.set_config(notch));
    EXPECT_EQ(capture_stdout([&] { mt.generate(); }),
              "lib_common_t::max_normalize Report: Data array has a too small max_value: 0\n");
    EXPECT_EQ(mt.get_iq_data().size(), 65536u);  // zero spacing asks for the finest grid
}

TEST(lib_multitone, tones_sit_on_their_bins_and_nowhere_else)
{
    struct row { double fs, start, stop; uint32_t tones; bool single; };
    const row rows[] = {
        {1e6, 100e3, 200e3, 5, false},
        {1e6, 100e3, 200e3, 5, true},
        {8192e3, 10e3, 10e3, 1, false},  // one tone on bin 10
        {1e6, 0, 300e3, 4, false},       // a tone at 0 Hz has no separate mirror
    };
    for (const auto& r : rows) {
        lib_multitone_t mt;
        capture_stdout([&] {
            ASSERT_TRUE(mt.set_config(grid(r.fs, r.start, r.stop, r.tones, r.single)));
            mt.generate();
        });
        const auto& x = mt.get_iq_data();
        const size_t n = lib_test_access_t::ifft_len(mt);
        ASSERT_EQ(x.size(), n);
        double peak = 0;
        for (const auto& z : x)
            peak = std::max({peak, std::fabs(z.real()), std::fabs(z.imag())});
        EXPECT_DOUBLE_EQ(peak, 1.0);

        // Where the tones belong, worked out here rather than asked of the generator: the
        // first at the start, the last at the stop, evenly between.
        std::set<long> expect;
        const double df = r.fs / n;
        std::vector<double> freqs;
        for (uint32_t k = 0; k < r.tones; ++k)
            freqs.push_back(r.tones == 1 ? (r.start + r.stop) / 2 : r.start + k * (r.stop - r.start) / (r.tones - 1));
        for (double f : freqs) {
            const long k = std::lround(f / df);
            expect.insert(k);
            if (!r.single)
                expect.insert(-k);
        }
        const auto got = lines_of(x);
        EXPECT_EQ(got, expect) << r.fs << " " << r.tones << " single " << r.single;
        if (!r.single) {
            for (long k : got)
                EXPECT_TRUE(got.count(-k)) << "not symmetric about 0 Hz at bin " << k;
        }
    }
}

TEST(lib_multitone, placement_says_where_the_tones_land)
{
    struct row {
        lib_multitone_config_t c;
        size_t lines;
        bool moved;
    };
    // Combs this fine take the longest period, 65536 points at 8.192 MHz: 125 Hz lines. A
    // 1 kHz comb sits on them; one starting half a line off is moved; ten tones inside 50 Hz
    // share one line.
    const row rows[] = {{grid(8.192e6, 10e3, 100e3, 91, true), 91, false},
                        {grid(8.192e6, 10062.5, 25062.5, 11, true), 11, true},
                        {grid(8.192e6, 100e3, 100.05e3, 10, true), 1, true}};
    for (const row& r : rows) {
        lib_multitone_t m;
        m.set_config(r.c);
        const auto p = m.placement();
        EXPECT_EQ(p.tones, size_t(r.c.tone_number));
        EXPECT_EQ(p.lines, r.lines) << r.c.start_freq;
        EXPECT_EQ(p.most_moved_hz > 1e-3, r.moved) << p.most_moved_hz;
        EXPECT_DOUBLE_EQ(p.bin_hz, r.c.sample_rate / double(p.points));
        EXPECT_LE(p.most_moved_hz, p.bin_hz / 2 + 1e-9);
        // What generate() makes: that many lines on one side.
        m.set_random_seed(3);
        m.generate();
        EXPECT_EQ(lines_of(m.get_iq_data()).size(), r.lines);
    }
}
