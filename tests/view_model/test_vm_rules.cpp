// Setting sequences through the view model's setters: every dependent setting ends where
// the samples and the file header agree, whatever order the person sets them in.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "lib_common.h"
#include "lib_modulation_apsk_qam.h"
#include "lib_multitone.h"
#include "plib_func.h"
#include "vm_state_file.h"
#include "vm_test_util.h"

namespace {

using step_t = std::function<void(vm_main_t&)>;

// The steps run on a model after preset(), then check looks at its fields. Cases with an empty
// check are judged by the header pairs alone.
struct rule_case_t {
    const char* name;
    step_t steps;
    std::function<void(const vm_main_t&)> check;
    QStringList header;  // "Key,Value" pairs the header must hold
};

// Selects the type and leaves the family as it is, so it takes effect here because the preset
// starts in the APSK/QAM family.
void set_oqpsk(vm_main_t& vm) { vm.set_apsk_qam_modulation(PLIB_CONST_OQPSK); }

// The largest 32-bit unsigned value, 4294967295, as a double. A double holds it exactly, so it can
// be compared for equality with the deviation limit.
constexpr double FIELD_MAX = std::numeric_limits<uint32_t>::max();

}  // namespace

TEST(vm_rules, setting_sequences_end_consistent)
{
    const rule_case_t cases[] = {
        {"deviation stops at what the 32-bit field carries",
         [](vm_main_t& vm) {
             vm.set_symbol_rate(1000000000);
             vm.set_oversampling(8);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_mfsk_modulation(PLIB_CONST_4FSK);
             // 0.8 times the 8 GHz sample rate would allow these 6.4 GHz, but the field ends at
             // 4294967295, so the value stops there. The header shows it with six digits as
             // 4.29497e+09.
             vm.set_fsk_deviation(6.4e9);
         },
         [](const vm_main_t& vm) {
             EXPECT_EQ(vm.m_fskDeviation.max, FIELD_MAX);
             EXPECT_EQ(vm.build_config().fsk_deviation, std::numeric_limits<uint32_t>::max());
         },
         {"FskDeviation,4.29497e+09"}},
        {"half sine raises the ratio and re-caps the rate and deviation",
         [](vm_main_t& vm) {
             // Elsewhere the ratio yields to the rate. Half Sine's floor of 8 reverses this: the
             // ratio cannot go below 8, so the rate falls from 4 GHz to 8e9 / 8 = 1 GHz.
             vm.set_symbol_rate(4000000000ULL);
             set_oqpsk(vm);
             vm.set_filter_type(PLIB_FILTER_HALF_SINE);
         },
         [](const vm_main_t& vm) {
             EXPECT_EQ(vm.m_oversampling.value, 8u);
             EXPECT_EQ(vm.m_symbolRate.value, 1000000000u);
             EXPECT_LE(vm.get_sample_rate(), 8e9);
             EXPECT_LE(vm.m_fskDeviation.max, FIELD_MAX);
         },
         {"FilterType,Half Sine", "OverSampling,8", "SymbolRate,1000000000"}},
        {"oversampling cap follows a lowered rate",
         [](vm_main_t& vm) {
             vm.set_symbol_rate(1000000000);
             vm.set_filter_type(PLIB_FILTER_GAUSSIAN);  // cap 8 at 1 GHz
             // The cap has to be worked out again when the rate falls. At 1 MHz the sample rate
             // limit would allow 8000, so the ratio's own top of 32 applies.
             vm.set_symbol_rate(1000000);
             vm.set_oversampling(32);
         },
         [](const vm_main_t& vm) { EXPECT_EQ(vm.m_oversampling.max, 32u); },
         {"OverSampling,32"}},
        {"odd ratio first, then OQPSK: made even",
         [](vm_main_t& vm) {
             // 16QAM accepts a ratio of 3. OQPSK needs an even one and raises it to 4, and the
             // header's sample rate follows: 1 MHz times 4.
             vm.set_oversampling(3);
             set_oqpsk(vm);
         },
         [](const vm_main_t&) {},
         {"ModulationType,OQPSK", "OverSampling,4", "SampleRate,4000000.000000"}},
        {"OQPSK first, then an odd ratio: refused",
         [](vm_main_t& vm) {
             // With OQPSK already chosen, the odd request is refused and the preset's 2 stays,
             // where the case above rounded up a ratio that was already in place.
             set_oqpsk(vm);
             vm.set_oversampling(3);
         },
         [](const vm_main_t&) {},
         {"OverSampling,2"}},
        {"odd ratio at the cap goes down to the even one below",
         [](vm_main_t& vm) {
             // 8e9 / 2.6e9 is a little over 3. Rounding 3 up to 4 would give 10.4 GHz, beyond the
             // limit, so OQPSK must go down to 2. The visits to QPSK and MFSK come first and must
             // not upset this, and the maximum remains 3.
             vm.set_symbol_rate(2600000000ULL);  // cap 3
             vm.set_oversampling(3);
             vm.set_apsk_qam_modulation(PLIB_CONST_QPSK);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_modulation_type(PLIB_MODULATOR_APSK_QAM);
             set_oqpsk(vm);
         },
         [](const vm_main_t& vm) { EXPECT_EQ(vm.m_oversampling.max, 3u); },
         {"OverSampling,2"}},
        {"leaving OQPSK for another type drops Half Sine",
         [](vm_main_t& vm) {
             // Half Sine belongs to OQPSK. Leaving the type has to replace the filter with Root
             // Cosine, take the ratio's floor back to 2 and enable the alpha again.
             set_oqpsk(vm);
             vm.set_filter_type(PLIB_FILTER_HALF_SINE);
             vm.set_apsk_qam_modulation(PLIB_CONST_QPSK);
         },
         [](const vm_main_t& vm) {
             EXPECT_EQ(vm.m_oversampling.min, 2u);
             EXPECT_TRUE(vm.m_filterAlpha.enabled);
         },
         {"FilterType,Root Cosine", "ModulationType,QPSK"}},
        {"leaving OQPSK for another family drops Half Sine",
         [](vm_main_t& vm) {
             // The same rule reached through the family setter. The MFSK type is not set here, so
             // the header shows the 2FSK that the model already held.
             set_oqpsk(vm);
             vm.set_filter_type(PLIB_FILTER_HALF_SINE);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
         },
         [](const vm_main_t&) {},
         {"FilterType,Root Cosine", "ModulationType,2FSK"}},
        {"MSK then its family forces Gaussian",
         [](vm_main_t& vm) {
             // MSK is picked while another family is active, so the switch of family has to bring
             // in the Gaussian filter as well. The later request for Raised Cosine must not get
             // past it.
             vm.set_mfsk_modulation(PLIB_CONST_MSK);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_filter_type(PLIB_FILTER_RAISED_COSINE);
         },
         [](const vm_main_t& vm) { EXPECT_FALSE(vm.m_fskDeviation.enabled); },
         {"FilterType,Gaussian", "ModulationType,MSK"}},
        {"family then MSK forces Gaussian",
         [](vm_main_t& vm) {
             // The upper alpha limit of 5.0 shows that the range was changed together with the
             // filter.
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_mfsk_modulation(PLIB_CONST_MSK);
         },
         [](const vm_main_t& vm) { EXPECT_EQ(vm.m_filterAlpha.max, 5.0); },
         {"FilterType,Gaussian"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_vm_t vm;
        vm.preset();
        c.steps(vm);
        c.check(vm);
        const QString header = vm.build_waveform_header("x.ARB");
        // The commas around the pair make it match whole fields: ",OverSampling,3," is not found
        // in ",OverSampling,32,".
        for (const QString& pair : c.header)
            EXPECT_TRUE(header.contains(',' + pair + ',')) << pair.toStdString() << "\n" << header.toStdString();
    }
}

TEST(vm_rules, a_lowered_filter_length_reaches_the_panels)
{
    test_vm_t vm;
    vm.preset();
    vm.set_symbol_length(1000);
    // 512 fits while there are 1000 symbols. The drop to 100 symbols then has to lower the filter
    // length as a side effect of another setter.
    vm.set_filter_length(512);
    uint32_t shown = 0;
    // Keeps the length as it stood at the latest refresh. A refresh sent before the length was
    // lowered would leave 512 here, and no refresh at all would leave 0.
    QObject::connect(&vm, &vm_main_t::sig_update_ui, [&] { shown = vm.m_filterLength.value; });
    vm.set_symbol_length(100);
    EXPECT_EQ(vm.m_filterLength.value, 100u);
    EXPECT_EQ(shown, 100u);  // the last refresh came after the length was lowered
}

TEST(vm_rules, codes_without_a_row_are_refused_without_a_change_mark)
{
    // The codes are not all out of range: 24 is the preset's MFSK type, yet it has no place among
    // the APSK/QAM types.
    const std::pair<const char*, step_t> refused[] = {
        {"filter 9", [](vm_main_t& vm) { vm.set_filter_type(9); }},
        {"filter -1", [](vm_main_t& vm) { vm.set_filter_type(-1); }},
        {"family 4", [](vm_main_t& vm) { vm.set_modulation_type(4); }},
        {"APSK type 24", [](vm_main_t& vm) { vm.set_apsk_qam_modulation(24); }},
        {"MFSK type 3", [](vm_main_t& vm) { vm.set_mfsk_modulation(3); }},
    };
    for (const auto& [name, step] : refused) {
        SCOPED_TRACE(name);
        test_vm_t vm;
        vm.preset();
        const QByteArray before = vm_state_file_t::build(vm);
        int refreshes = 0;
        bool blinked = false;
        // Connected after preset(), so its own signals are not counted. The refused step must give
        // exactly one refresh, which lets the views show the kept value again.
        QObject::connect(&vm, &vm_main_t::sig_update_ui, [&] { ++refreshes; });
        // Remembers whether any signal switched the mark on; a signal that switches it off does
        // not count.
        QObject::connect(&vm, &vm_main_t::sig_blink, [&](bool on) { blinked |= on; });
        step(vm);
        EXPECT_EQ(vm_state_file_t::build(vm), before);
        EXPECT_EQ(refreshes, 1);
        EXPECT_FALSE(blinked);
    }
}

TEST(vm_rules, custom_bits_count_characters_not_bytes)
{
    test_vm_t vm;
    vm.set_data_source_type(PLIB_DATA_SOURCE_CUSTOM);
    // The accented letter takes two bytes in UTF-8, so counting bytes would give five bits. As one
    // character it gives one bit, here a 1, and the result has four.
    vm.set_custom_bits(QString::fromUtf8("01\u00e90"));
    EXPECT_EQ(vm.build_config().bit_arr, (lib_bit_arr_t{0, 1, 1, 0}));
}

// Designs at the edges of the rules, recalled into models whose own settings would clamp
// them if the file were applied in one pass.
TEST(vm_rules, saved_designs_recall_unchanged_into_any_model)
{
    // Each design holds a value that depends on another one. Applied against the receiver's old
    // settings, it could be clamped before the setting that makes room for it arrives.
    const std::pair<const char*, step_t> designs[] = {
        {"highest deviation",
         [](vm_main_t& vm) {
             vm.set_symbol_rate(1000000000);
             vm.set_oversampling(4);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_mfsk_modulation(PLIB_CONST_4FSK);
             // Exactly the limit at this sample rate: 0.8 × 1 GHz × 4 = 3.2 GHz. With a lower rate
             // or ratio still in force it would be cut.
             vm.set_fsk_deviation(3.2e9);
         }},
        {"4FSK at oversampling 8 with 5 MHz",
         [](vm_main_t& vm) {
             vm.set_oversampling(8);
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_mfsk_modulation(PLIB_CONST_4FSK);
             // The ratio of 8 allows 6.4 MHz at the preset's 1 MHz rate. With a ratio of 2 the
             // limit would be 1.6 MHz and the 5 MHz would be lost.
             vm.set_fsk_deviation(5e6);
         }},
        {"oversampling 32 at a low rate",
         [](vm_main_t& vm) {
             vm.set_symbol_rate(20000);
             vm.set_oversampling(32);
         }},
        {"OQPSK with Half Sine",
         [](vm_main_t& vm) {
             set_oqpsk(vm);
             vm.set_filter_type(PLIB_FILTER_HALF_SINE);
             // 16 lies above Half Sine's floor of 8, so a recall that merely raised the ratio to
             // the floor would be noticed.
             vm.set_oversampling(16);
         }},
        {"MSK", [](vm_main_t& vm) {
             vm.set_modulation_type(PLIB_MODULATOR_MFSK);
             vm.set_mfsk_modulation(PLIB_CONST_MSK);
             vm.set_filter_alpha(0.3);
         }},
        {"multitone with notch", [](vm_main_t& vm) {
             vm.set_modulation_type(PLIB_MODULATOR_MULTITONE);
             // The sample rate goes first because it sets the other ranges: 1e8 / 2.56 is about 39
             // MHz, which admits tones up to 30 MHz, and the notch may reach 50 MHz.
             vm.set_multitone_sample_rate(1e8);
             vm.set_multitone_mode(true);
             vm.set_multitone_stop_freq(3e7);
             vm.set_multitone_start_freq(1e6);
             vm.set_multitone_number(9);
             vm.set_multitone_notch_enable(true);
             vm.set_multitone_notch_stop_freq(2e7);
             vm.set_multitone_notch_start_freq(1e7);
         }},
        {"name starting with @", [](vm_main_t& vm) {
             vm.set_custom_constellation({{0, {1, 1}}, {1, {-1, -1}}});
             // QSettings gives a leading @ a meaning of its own in INI values, as in
             // @Variant(...), so such a name must be kept from being read as an encoded value.
             vm.set_custom_constellation_name("@Variant x");
             vm.set_modulation_type(PLIB_MODULATOR_CUSTOM);
         }},
    };
    // Each receiver but the first starts with a limit that conflicts with some design: 4 GHz caps
    // the ratio at 2, 1 kHz times 32 keeps the deviation below 26 kHz, and Half Sine holds the
    // ratio at 8 or more.
    const std::pair<const char*, step_t> receivers[] = {
        {"fresh model", [](vm_main_t&) {}},
        {"high rate at oversampling 2", [](vm_main_t& vm) {
             vm.preset();
             vm.set_symbol_rate(4000000000ULL);
         }},
        {"oversampling 32 at a low rate", [](vm_main_t& vm) {
             vm.preset();
             vm.set_symbol_rate(1000);
             vm.set_oversampling(32);
         }},
        {"OQPSK Half Sine", [](vm_main_t& vm) {
             vm.preset();
             set_oqpsk(vm);
             vm.set_filter_type(PLIB_FILTER_HALF_SINE);
         }},
    };
    // The state file and the waveform file are written once for a design and then recalled into
    // every receiver, so all receivers read the same bytes.
    for (const auto& [design_name, design] : designs) {
        QTemporaryDir dir;
        test_vm_t saved;
        saved.preset();
        design(saved);
        ASSERT_TRUE(saved.save_app_state_to(dir.filePath("s.ini")));
        compute(saved);
        ASSERT_TRUE(saved.export_waveform_data_to(dir.filePath("w.ARB")));
        for (const auto& [receiver_name, prepare] : receivers) {
            SCOPED_TRACE(std::string(design_name) + " into " + receiver_name);
            test_vm_t state;
            prepare(state);
            state.recall_app_state_from(dir.filePath("s.ini"));
            EXPECT_EQ(vm_state_file_t::build(state).toStdString(), vm_state_file_t::build(saved).toStdString());

            if (saved.m_modulationType == PLIB_MODULATOR_CUSTOM)
                continue;  // a waveform header names a custom map but does not hold it
            test_vm_t wave;
            prepare(wave);
            wave.recall_app_state_from(dir.filePath("w.ARB"));
            // Settings only: RMS and length follow the 16-bit samples read back.
            auto settings = [](const vm_main_t& vm) {
                // Both headers are built with the same file name, so the FileName field cannot
                // make them differ.
                const QString h = vm.build_waveform_header("w.ARB");
                return h.left(h.indexOf(",RMS,")).toStdString();
            };
            EXPECT_EQ(settings(wave), settings(saved));
        }
    }
}

TEST(vm_rules, a_refused_tone_list_leaves_no_old_tones)
{
    lib_multitone_config_t tones{1e8, 1e6, 3e7, 4, false, false, {}};
    lib_multitone_t worker;
    // The same generator is used for both configurations. The first must give a signal, or there
    // would be no old tones that could be left behind.
    worker.set_config(tones);
    worker.generate();
    ASSERT_GT(lib_common_t::get_cplx_arr_max_mag(worker.get_iq_data()), 0.0);

    tones.notch_enable = true;  // a notch that removed every tone: an empty list
    worker.set_config(tones);
    worker.generate();
    // A generator that has made no tones shows what the refused list should give. Comparing whole
    // arrays covers their length too, and the zero magnitude below rules out that both hold a
    // signal.
    lib_multitone_t fresh;
    fresh.set_config(tones);
    fresh.generate();
    EXPECT_EQ(worker.get_iq_data(), fresh.get_iq_data());
    EXPECT_EQ(lib_common_t::get_cplx_arr_max_mag(worker.get_iq_data()), 0.0);
}

TEST(vm_rules, settings_carry_across_a_family_switch)
{
    // Gray, the filter and its alpha, length and oversampling belong to the design, not to a
    // family: a visit to another family leaves them as the rules say, and the configuration
    // sent to the engine shows them.
    struct row {
        const char* trip;
        std::function<void(vm_main_t&)> visit;
        plib_filter_type_t filter;  // what the filter is after the visit
    };
    const row rows[] = {
        {"to 4FSK and back", [](vm_main_t& v) {
             v.set_modulation_type(PLIB_MODULATOR_MFSK);
             v.set_mfsk_modulation(PLIB_CONST_4FSK);
         }, PLIB_FILTER_RAISED_COSINE},
        {"to multitone and back", [](vm_main_t& v) { v.set_modulation_type(PLIB_MODULATOR_MULTITONE); },
         PLIB_FILTER_RAISED_COSINE},
        // MSK takes the Gaussian filter, and it stays when the family changes back.
        {"to MSK and back", [](vm_main_t& v) {
             v.set_modulation_type(PLIB_MODULATOR_MFSK);
             v.set_mfsk_modulation(PLIB_CONST_MSK);
         }, PLIB_FILTER_GAUSSIAN},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.trip);
        test_vm_t vm;
        vm.preset();
        // The type, Gray, filter, length and ratio set here, and the alpha, all differ from the
        // preset, so a setting that fell back to its preset value on the trip would be noticed.
        vm.set_apsk_qam_modulation(PLIB_CONST_64QAM);
        vm.set_gray_enable(true);
        vm.set_filter_type(PLIB_FILTER_RAISED_COSINE);
        // Set after the filter type, whose range applies to it. 0.35 also lies within the Gaussian
        // range of 0.1 to 5, so the MSK visit has no reason to clamp it.
        vm.set_filter_alpha(0.35);
        vm.set_filter_length(24);
        vm.set_oversampling(4);
        r.visit(vm);
        // The visits above only go out; the way back is the same for all of them and happens here.
        vm.set_modulation_type(PLIB_MODULATOR_APSK_QAM);
        const plib_modulation_config_t c = vm.build_config();
        EXPECT_EQ(c.constellation_type, PLIB_CONST_64QAM);
        EXPECT_TRUE(c.gray_enable);
        EXPECT_EQ(c.filter.filter_type, r.filter);
        EXPECT_EQ(c.filter.filter_alpha, 0.35);
        EXPECT_EQ(c.filter.filter_length, 24u);
        EXPECT_EQ(c.oversampling_ratio, 4u);
        // 64 points need six bits, and the count must follow the return from families with other
        // counts.
        EXPECT_EQ(vm.m_bitsPerSymbol, 6u);
        // The constellation on show is the Gray-coded 64QAM map.
        EXPECT_EQ(vm.m_constellationMap,
                  lib_modulation_apsk_qam_t::generate_default_constellation_map(
                      plib_func_t::transfer_constellation_type(PLIB_CONST_64QAM), true));
    }
}
