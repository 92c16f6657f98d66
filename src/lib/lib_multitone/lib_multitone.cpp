/*
 * Builds a multitone waveform in the frequency domain: each tone is rounded to the nearest FFT bin
 * and written as a unit line with a random phase, then a phase plan, an inverse FFT and a peak
 * scaling give m_output. Tones come either from an even grid between start and stop or, with the
 * notch flag set, from an explicit list. The FFT length follows from the tone spacing, and
 * placement uses the same grid and length, so it can tell where tones will land without
 * generating.
 */
#include "lib_multitone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_impairments.h"
#include "lib_multitone_phase.h"
#include "lib_random.h"
#include "lib_report.h"

// The sample rate is limited first because the stop limit depends on it: at 1 MHz the stop
// frequency is held to 1 MHz / 2.4 = 416.7 kHz. Start against stop is not compared here; the
// callers do that.
void lib_multitone_t::_clamp_params()
{
    if (m_sampleRate <= 1000.0)
        m_sampleRate = 1000.0;
    if (m_sampleRate > 1e10)
        m_sampleRate = 1e10;
    if (m_startFreq < 0.0)
        m_startFreq = 0.0;
    if (m_stopFreq <= 0.0)
        m_stopFreq = 0.0;
    if (m_stopFreq * 2.4 > m_sampleRate)
        m_stopFreq = m_sampleRate / 2.4;
    if (m_toneNumber <= 1)
        m_toneNumber = 1;
    if (m_toneNumber >= 10000)
        m_toneNumber = 10000;
}

bool lib_multitone_t::set_sample_rate(double fs)
{
    m_sampleRate = fs;
    _clamp_params();
    return true;
}

bool lib_multitone_t::set_start_freq(double f)
{
    m_startFreq = f;
    _clamp_params();
    // The value just set wins: here the stop follows the start, while in set_stop_freq the start
    // follows the stop.
    if (m_startFreq > m_stopFreq)
        m_stopFreq = m_startFreq;
    return true;
}

bool lib_multitone_t::set_stop_freq(double f)
{
    m_stopFreq = f;
    _clamp_params();
    if (m_startFreq > m_stopFreq)
        m_startFreq = m_stopFreq;
    return true;
}

bool lib_multitone_t::set_tone_number(uint32_t n)
{
    m_toneNumber = n;
    _clamp_params();
    return true;
}

bool lib_multitone_t::set_single_side(bool single)
{
    m_singleSide = single;
    return true;
}

bool lib_multitone_t::set_notch_enable(bool enable)
{
    m_notchEnable = enable;
    return true;
}

// The size test comes first, since max_element on an empty list has nothing to dereference. `!(f >
// 0.0)` refuses NaN along with zero and negatives. At a sample rate of 2.4 MHz a highest tone of
// 1.9 MHz passes (2.28) and one of 2.1 MHz fails (2.52).
bool lib_multitone_t::_check_freq_list(const std::vector<double>& list) const
{
    if (list.empty() || list.size() > 10000)
        return false;
    for (double f : list)
        if (!(f > 0.0))
            return false;
    return 1.2 * *std::max_element(list.begin(), list.end()) <= m_sampleRate;
}

// With the notch flag off, any list is refused without a report and the stored one is dropped, so
// the flag has to be set before the list.
bool lib_multitone_t::set_freq_list(const std::vector<double>& list)
{
    if (!m_notchEnable || !_check_freq_list(list)) {
        // A refused list must not leave the previous design's tones behind.
        m_toneFreqArr.clear();
        if (m_notchEnable)
            lib_report_t::line("lib_multitone_t::set_freq_list", "Illegal tone frequency list!");
        return false;
    }
    m_toneFreqArr = list;
    return true;
}

// The sample rate goes in first so that the stop frequency is limited by the new rate. At 1 MHz a
// request for 500 to 800 kHz ends with both start and stop at 416.7 kHz. Only a refused list makes
// this return false.
bool lib_multitone_t::set_config(const lib_multitone_config_t& config)
{
    m_sampleRate = config.sample_rate;
    _clamp_params();
    m_startFreq = config.start_freq;
    _clamp_params();
    m_stopFreq = config.stop_freq;
    _clamp_params();
    if (m_startFreq > m_stopFreq)
        m_startFreq = m_stopFreq;
    m_toneNumber = config.tone_number;
    _clamp_params();
    m_singleSide = config.single_side;
    m_notchEnable = config.notch_enable;
    if (m_notchEnable)
        return set_freq_list(config.tone_freq_arr);
    return true;
}

std::vector<double> lib_multitone_t::_get_tone_freqs() const
{
    if (!m_notchEnable && m_toneNumber >= 2)
        lib_report_t::raw("startFreq=" + lib_report_t::str(m_startFreq) + ", stopFreq=" + lib_report_t::str(m_stopFreq) + "\n");
    return _tone_grid();
}

lib_multitone_t::placement_t lib_multitone_t::placement() const
{
    placement_t p;
    const std::vector<double> freqs = _tone_grid();
    p.points = _calc_ifft_len();
    p.bin_hz = m_sampleRate / static_cast<double>(p.points);
    p.tones = freqs.size();
    // Happens when the notch flag is set but no list is stored; the lowest and highest tones could
    // not be read then.
    if (freqs.empty())
        return p;
    std::vector<long long> bins;
    for (double f : freqs) {
        // At 10 MHz and 8192 points a bin is 1220.7 Hz wide, so a 1 MHz tone (819.2 bins) goes to
        // bin 819 and moves by about 244 Hz.
        const long long k = std::llround(f / p.bin_hz);
        bins.push_back(k);
        p.most_moved_hz = std::max(p.most_moved_hz, std::fabs(f - static_cast<double>(k) * p.bin_hz));
    }
    std::sort(bins.begin(), bins.end());
    // unique drops only adjacent equals, hence the sort. Fewer lines than tones means some tones
    // share a bin; mirror lines are not counted.
    p.lines = static_cast<size_t>(std::unique(bins.begin(), bins.end()) - bins.begin());
    const auto [lo, hi] = std::minmax_element(freqs.begin(), freqs.end());
    p.lowest_hz = *lo;
    p.highest_hz = *hi;
    return p;
}

// Both ends are included: 4 tones from 0 to 900 Hz give 0, 300, 600 and 900. A single tone sits
// midway, which also keeps the division by m_toneNumber - 1 away from zero.
std::vector<double> lib_multitone_t::_tone_grid() const
{
    if (m_notchEnable)
        return m_toneFreqArr;
    if (m_toneNumber < 2)
        return {(m_startFreq + m_stopFreq) / 2.0};
    std::vector<double> freqs;
    freqs.reserve(m_toneNumber);
    for (uint32_t i = 0; i < m_toneNumber; ++i)
        freqs.push_back(m_startFreq + i * (m_stopFreq - m_startFreq) / (m_toneNumber - 1));
    return freqs;
}

double lib_multitone_t::_calc_half_spacing() const
{
    if (m_notchEnable && m_toneFreqArr.size() > 1) {
        const auto [lo, hi] = std::minmax_element(m_toneFreqArr.begin(), m_toneFreqArr.end());
        return (*hi - *lo) / (2.0 * m_toneFreqArr.size());
    }
    // Also serves a list of one tone, which has no spacing of its own.
    return (m_stopFreq - m_startFreq) / (2.0 * m_toneNumber);
}

size_t lib_multitone_t::_calc_ifft_len() const
{
    // A bin may be at most a tenth of the half spacing, and never above 30 kHz. At 10 MHz a half
    // spacing of 5 kHz allows 500 Hz: 8192 and 16384 points give 1221 and 610 Hz, so 32768 (305
    // Hz) is taken. Equal start and stop give a limit of zero and so the 65536 fallback, which is
    // used without a width test.
    const double limit = std::min(0.1 * _calc_half_spacing(), 30000.0);
    for (size_t n : {size_t(8192), size_t(16384), size_t(32768)})
        if (m_sampleRate / static_cast<double>(n) <= limit)
            return n;
    return 65536;
}

void lib_multitone_t::generate()
{
    const std::vector<double> freqs = _get_tone_freqs();
    const size_t n = _calc_ifft_len();
    const double df = m_sampleRate / static_cast<double>(n);
    lib_iq_data_arr_t lines(n, lib_cplx_t(0.0, 0.0));
    lib_random_t seeded(m_randomSeed);
    // Seed 0 draws phases from the clock-seeded C generator, so they vary between runs; any other
    // seed repeats them.
    if (m_randomSeed == 0)
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (double f : freqs) {
        const auto k = static_cast<long long>(std::llround(f / df));
        const uint64_t r = m_randomSeed != 0 ? seeded.next() : static_cast<uint64_t>(std::rand());
        // The remainder 0 to 6282 becomes 0 to 6.282 rad, just under a full turn, in steps of
        // 0.001.
        const double phi = static_cast<double>(r % 6283) / 1000.0;
        const lib_cplx_t line(std::cos(phi), std::sin(phi));
        const size_t bin = static_cast<size_t>(((k % static_cast<long long>(n)) + n) % n);
        // Assigned rather than added, so tones that share a bin leave one unit line carrying the
        // last one's phase.
        lines[bin] = line;
        // The mirror of frequency k*df is -k*df, bin (N - k) mod N; bin 0 is its own mirror.
        if (!m_singleSide)
            lines[(n - bin) % n] = line;
    }
    // Runs once all lines are in place and before the transform, as it works on the spectrum.
    lib_multitone_phase_t::apply(m_phasePlan, lines);
    lib_fourier_transform_t::ifft(lines, m_output, static_cast<unsigned>(n));
    lib_common_t::max_normalize(m_output);
}

lib_impairments_result_t lib_multitone_t::apply_impairments(const lib_impairments_config_t& c, lib_iq_data_arr_t* work)
{
    // There are no symbols here, so oversampling and bits per symbol get neutral values and the
    // noise is referred to plain SNR.
    lib_impairments_config_t design = c;
    design.sample_rate = m_sampleRate;
    design.oversampling = 1.0;
    design.bits_per_symbol = 0.0;
    design.noise_reference = lib_impairments_config_t::SNR;
    design.crest.enable = false;  // for the families with symbols
    if (!lib_impairments_t::active(design) || m_output.empty())
        return lib_impairments_t::apply(m_output, lib_impairments_config_t());
    const lib_impairments_result_t r = lib_impairments_t::apply(m_output, design, work);
    lib_common_t::max_normalize(m_output);
    return r;
}
