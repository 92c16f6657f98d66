#pragma once
// A design's samples as an instrument profile wants them: the length (whole repetitions of
// the loop, so that it plays without a seam) and the coded words, with what the coding
// clipped and the level it gives relative to full scale.

#include <cstdint>
#include <string>
#include <vector>

#include "lib_export_profile.h"
#include "lib_types.h"

class lib_export_t {
public:
    static constexpr uint32_t MOST_REPETITIONS = 4096;

    struct length_plan_t {
        bool ok = false;
        uint32_t repetitions = 0;
        uint64_t samples = 0;
        std::string error;  // why no length fits, in words
    };
    // The fewest repetitions k of a loop of `length` samples with k*length a multiple of the
    // granularity, at least the minimum and at most the maximum (the policy permitting).
    static length_plan_t plan_length(uint64_t length, const lib_export_profile_t& p);

    struct encoded_t {
        std::vector<uint8_t> bytes;
        uint64_t clipped = 0;  // components that reached beyond full scale
        double rms_dbfs = 0.0;  // of the coded magnitudes, against full scale (-inf: silent)
        double peak_dbfs = 0.0;
        std::vector<uint8_t> marker_bytes;  // the byte file's, when the profile keeps one
    };
    // The samples repeated `repetitions` times, coded, laid out and ordered as the profile says;
    // markers (one byte a sample of the loop, channel m in bit m, or empty) stored as it says.
    static encoded_t encode(const lib_iq_data_arr_t& x, uint32_t repetitions, const lib_export_profile_t& p,
                            const std::vector<uint8_t>& markers = {});
    // The channels (bits 0..3) any sample of the markers sets.
    static uint8_t channels_used(const std::vector<uint8_t>& markers);
    // Empty when the profile keeps every channel the markers use, else why not: a marker is
    // never dropped.
    static std::string marker_refusal(const std::vector<uint8_t>& markers, const lib_export_profile_t& p);
    // The bytes one word takes, and one sample (one word real-only, two otherwise).
    static size_t word_bytes(const lib_export_profile_t& p);
    static size_t sample_bytes(const lib_export_profile_t& p);
    // Today's native file's code of one component: round(32768 x) - 1 (halves rounded up),
    // saturated to the word; NaN as 0.
    static int16_t native_code(double x);
    // One component's code before the shift (symmetric coding; NaN codes 0).
    static int32_t code(double v, double scale, int32_t full_scale, bool& clipped);
};
