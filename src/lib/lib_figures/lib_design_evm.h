#pragma once
// The error vector magnitude a design costs before any hardware: the samples received by a
// reference receiver (matched filter for root-cosine shaping, otherwise the samples at the
// symbol instants), one least-squares complex gain, decisions against the ideal points.

#include <cstddef>

#include "lib_types.h"

class lib_modulation_base_t;

struct lib_design_evm_t {
    bool valid = false;         // false without symbols, points or power
    double rms_percent = 0.0;   // relative to the ideal points' rms magnitude
    double rms_db = 0.0;
    double peak_percent = 0.0;
    size_t symbols = 0;
    size_t symbol_errors = 0;   // decisions that differ from the sent symbol

    struct receiver_t {
        const lib_real_arr_t* matched = nullptr;  // null: no receive filter
        uint32_t ratio = 1;                       // samples per symbol
        bool offset_q = false;                    // Q sampled half a symbol later (offset PSK)
        bool alternate_sign = false;              // every second symbol negated (PR-ASK)
    };

    // The waveform is cyclic with symbol k at sample k * ratio.
    static lib_iq_data_arr_t symbol_samples(const lib_iq_data_arr_t& samples, const receiver_t& rx);
    static lib_design_evm_t measure(const lib_iq_data_arr_t& samples, const receiver_t& rx,
                                    const lib_constellation_map_t& map, const lib_symbol_arr_t& sent);
    // The same against the sent points themselves (for points that follow a phase history).
    static lib_design_evm_t measure_against(const lib_iq_data_arr_t& samples, const receiver_t& rx,
                                            const lib_constellation_map_t& map, const lib_iq_data_arr_t& ref);
    // The reference receiver of a design: matched filter for Root Cosine, offset Q for
    // OQPSK, alternate signs for PR-ASK.
    static receiver_t receiver_of(const lib_modulation_base_t& m);
    // The points `m` sent (the phase history for the differential types); false for
    // families without fixed points or symbols that name no point.
    static bool sent_points(const lib_modulation_base_t& m, lib_iq_data_arr_t& ref);
    // The EVM of what `m` generated last; invalid for families without fixed points (FSK,
    // MSK, multitone). The differential types are measured against their phase history.
    static lib_design_evm_t of_design(const lib_modulation_base_t& m);
};
