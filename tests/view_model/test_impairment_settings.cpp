/*
 * Takes the impairment, seed, multitone phase and crest settings through the places they pass: the
 * setters with their limits, the state file, the waveform header and the computed figures. The
 * usual path is to preset a model, change settings, compute, write a file and read it into a
 * second model. That second model often still holds other values on purpose, so a key absent from
 * the file has to bring back the default. Two rules recur: a header names a setting only when it
 * departs from the default, and a state file with one bad value is refused whole.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "vm_state_file.h"
#include "vm_test_host.h"
#include "vm_test_util.h"
#include "vm_waveform_file.h"

namespace {

// Gives each impairment a value that differs from the preset, so a setting lost on the way through
// a file shows up. The frequency offset is deliberately off the grid of the waveform, and 1e4 in
// the profile is expected back as 10000.
void impair(vm_main_t& vm)
{
    vm.set_impairments_enable(true);
    vm.set_noise_enable(true);
    vm.set_noise_reference(1);
    vm.set_noise_level(17.5);
    vm.set_iq_gain_imbalance(0.7);
    vm.set_iq_quadrature_skew(-3);
    vm.set_i_offset(2.5);
    vm.set_q_offset(-1);
    vm.set_frequency_offset(12345);
    vm.set_phase_noise_enable(true);
    vm.set_phase_noise_profile("100:-70;1e4:-95;1e5:-120");
    // This is 2^63 + 5. Doubles are 2048 apart there, so a detour through one would give 2^63 and
    // lose the 5.
    vm.set_random_seed(9223372036854775813ULL);  // beyond a double's whole numbers
}

QByteArray header_of(const vm_main_t& vm)
{
    return vm.build_waveform_header("w.ARB").toLatin1();
}

// Replaces `from` by `to` in a saved state file, then recalls it into a fresh preset design:
// whether the recall took the file, and what it said.
bool recall_edited(const QString& path, const QByteArray& from, const QByteArray& to, test_vm_t& into,
                   QString& message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // ASSERT macros need a function that returns void, so the failure is added by hand.
        // Without it, the false returned here would look like the refusal a caller expects.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return false;
    }
    QByteArray text = file.readAll();
    file.close();
    text.replace(from, to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot rewrite " << path.toStdString();
        return false;
    }
    file.write(text);
    file.close();
    // Starting from the preset lets the caller tell a refused file from one applied in part: any
    // setting that is no longer at the preset came from the file.
    into.preset();
    return into.recall_app_state_from(path, &message);
}

}  // namespace

TEST(impairment_settings, ranges_and_refusals)
{
    test_vm_t vm;
    vm.preset();  // 1 MS/s x 2 over 512 symbols: strictly inside +-1 MHz, one cycle short
    // Finite values beyond a limit take the nearest limit, here 500 becomes 200.
    vm.set_noise_level(500);
    EXPECT_EQ(vm.m_noiseLevel.value, 200);
    vm.set_iq_gain_imbalance(-11);
    EXPECT_EQ(vm.m_iqGainImbalance.value, -10);
    vm.set_iq_quadrature_skew(90);
    EXPECT_EQ(vm.m_iqQuadratureSkew.value, 45);
    // NaN has no nearest limit and compares false with both, so it needs its own handling; the
    // offset stays 0.
    vm.set_i_offset(std::nan(""));
    EXPECT_EQ(vm.m_iOffset.value, 0);
    // Half of 2 MS/s less one cycle over the 1 024 samples: 1 000 000 - 1953.125 = 998 046.875 Hz.
    const double edge = 1e6 - 2e6 / 1024;
    vm.set_frequency_offset(5e6);
    EXPECT_EQ(vm.m_frequencyOffset.value, edge);
    vm.set_oversampling(4);  // half the sample rate grows: the value stays
    vm.set_frequency_offset(1.5e6);
    EXPECT_EQ(vm.m_frequencyOffset.value, 1.5e6);
    QStringList said;
    // Connected only now, so the list holds just what the change of oversampling reports.
    QObject::connect(&vm, &vm_main_t::sig_adjusted, [&said](const QString& t) { said << t; });
    vm.set_oversampling(2);  // and shrinks: the value follows, and says so
    EXPECT_EQ(vm.m_frequencyOffset.value, edge);
    EXPECT_EQ(said, QStringList({"Frequency Offset limited to 998046.875 Hz: it must lie inside half the sample rate"}));
    // A code is refused, not limited: 3 does not turn into the highest valid reference.
    vm.set_noise_reference(3);
    EXPECT_EQ(vm.m_noiseReference, 0);
    const QString profile = vm.m_phaseNoiseProfile;
    // In turn: a point with three parts, offsets in falling order, five points, and text that is
    // no point. Each must leave the earlier profile whole.
    for (const char* bad : {"1:2:3", "10:-80;5:-90", "1:-1;2:-2;3:-3;4:-4;5:-5", "x"}) {
        vm.set_phase_noise_profile(bad);
        EXPECT_EQ(vm.m_phaseNoiseProfile, profile) << bad;
    }
    // The applied offset is on the grid fs / samples: 2 MS/s over 1 024 samples.
    vm.set_frequency_offset(1000);
    // One grid step is 1953.125 Hz and 1000 Hz is 0.51 of it, so it rounds up to one step and not
    // down to zero.
    EXPECT_DOUBLE_EQ(vm.applied_frequency_offset(), 2e6 / 1024);
}

TEST(impairment_settings, state_file_round_trip_and_older_files)
{
    QTemporaryDir dir;
    test_vm_t a;
    a.preset();
    impair(a);
    ASSERT_TRUE(a.save_app_state_to(dir.filePath("a.ini")));
    test_vm_t b;
    b.preset();
    ASSERT_TRUE(b.recall_app_state_from(dir.filePath("a.ini")));
    // Comparing the complete text covers every setting the file stores, not only those checked by
    // name below.
    EXPECT_EQ(vm_state_file_t::build(b).toStdString(), vm_state_file_t::build(a).toStdString());
    EXPECT_EQ(b.m_randomSeed, 9223372036854775813ULL);
    EXPECT_EQ(b.m_phaseNoiseProfile, "100:-70;10000:-95;100000:-120");

    // A file from before the impairments: a clean design, clock-seeded, nothing reported
    // missing for them.
    QByteArray old = vm_state_file_t::build(a);
    // Cuts from the section's heading to the end of the text; the seed is stored further up and is
    // taken out separately, together with its line break.
    old = old.left(old.indexOf("[Impairments]"));
    const int seed = old.indexOf("m_randomSeed=");
    old.remove(seed, old.indexOf('\n', seed) - seed + 1);
    QFile f(dir.filePath("old.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    QString message;
    // The model still holds the impaired design of the first recall, so the clean values below can
    // only come from defaults for the absent keys.
    ASSERT_TRUE(b.recall_app_state_from(dir.filePath("old.ini"), &message));
    EXPECT_FALSE(b.m_impairmentsEnable);
    EXPECT_FALSE(b.m_noiseEnable);
    EXPECT_EQ(b.m_iOffset.value, 0);
    EXPECT_EQ(b.m_randomSeed, 0u);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
}

TEST(impairment_settings, waveform_header_only_when_set)
{
    test_vm_t vm;
    vm.preset();
    compute(vm);
    const QByteArray clean = header_of(vm);
    EXPECT_FALSE(clean.contains("Impairments"));
    vm.set_random_seed(7);  // a seed alone is written: the file is reproducible
    EXPECT_TRUE(header_of(vm).contains(",RandomSeed,7,DataLength,"));
    vm.set_random_seed(0);
    // Seed 0 stands for no fixed seed, so its key disappears and the header is byte for byte the
    // clean one again.
    EXPECT_EQ(header_of(vm), clean);

    impair(vm);
    compute(vm);
    const QByteArray header = header_of(vm);
    EXPECT_TRUE(header.contains(",Impairments,On,NoiseEnable,On,NoiseReference,EsN0,NoiseLevel,17.5,"));
    // The header carries the applied offset, not the 12345 Hz asked for: 12345 / 1953.125 = 6.32,
    // so six steps, 11718.75 Hz. Reading it back therefore gives a value already on the grid.
    EXPECT_TRUE(header.contains(",FrequencyOffset,11718.75,"));  // 2 MS/s / 1 024 samples
    EXPECT_TRUE(header.contains(",PhaseNoiseProfile,100:-70;10000:-95;100000:-120,"));
    EXPECT_TRUE(header.endsWith(",DataLength,1024,IQData,"));

    test_vm_t back;
    back.preset();
    vm_waveform_file_t::import_header(back, header);
    EXPECT_TRUE(back.m_impairmentsEnable);
    EXPECT_EQ(back.m_noiseReference, 1);
    EXPECT_EQ(back.m_frequencyOffset.value, 11718.75);
    EXPECT_EQ(back.m_randomSeed, 9223372036854775813ULL);
    EXPECT_EQ(back.m_phaseNoiseProfile, vm.m_phaseNoiseProfile);
    // The same model is used again while still impaired, so the import has to reset what the
    // header leaves out.
    vm_waveform_file_t::import_header(back, clean);  // a clean file: a clean design
    EXPECT_FALSE(back.m_impairmentsEnable);
    EXPECT_EQ(back.m_randomSeed, 0u);
}

TEST(impairment_settings, a_seed_gives_the_same_file)
{
    test_vm_t a, b;
    for (test_vm_t* vm : {&a, &b}) {
        vm->preset();
        impair(*vm);
        compute(*vm);
    }
    // Two separate models must agree on the whole file, samples included, so noise and phase noise
    // may depend on nothing but the settings and the seed.
    EXPECT_EQ(a.build_waveform_file("x.ARB"), b.build_waveform_file("x.ARB"));
    b.set_random_seed(8);
    compute(b);
    EXPECT_NE(a.build_waveform_file("x.ARB"), b.build_waveform_file("x.ARB"));
}

TEST(impairment_settings, multitone_phase_plan_in_files)
{
    test_vm_t vm;
    vm.preset();
    vm.set_modulation_type(PLIB_MODULATOR_MULTITONE);
    compute(vm);
    const QByteArray clean = header_of(vm);
    EXPECT_FALSE(clean.contains("MultitonePhase"));
    vm.set_multitone_phase(4);  // no such plan: refused
    EXPECT_EQ(vm.m_multitonePhase, 0);
    vm.set_multitone_phase(2);
    EXPECT_TRUE(vm.m_blinkState);
    EXPECT_EQ(vm.build_config().multitone.phase_plan, 2);
    // The header writes the plan by name, while the state file stores its code, 2; both must lead
    // back to the same plan.
    EXPECT_TRUE(header_of(vm).contains(",MultitonePhase,Newman,"));

    QTemporaryDir dir;
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("mt.ini")));
    test_vm_t back;
    back.preset();
    ASSERT_TRUE(back.recall_app_state_from(dir.filePath("mt.ini")));
    EXPECT_EQ(back.m_multitonePhase, 2);
    vm_waveform_file_t::import_header(back, clean);  // a file without the key: random phases
    EXPECT_EQ(back.m_multitonePhase, 0);
    vm_waveform_file_t::import_header(back, header_of(vm));
    EXPECT_EQ(back.m_multitonePhase, 2);

    // A plan code that names no plan: the file changes nothing and says which setting.
    test_vm_t refused;
    QString message;
    EXPECT_FALSE(recall_edited(dir.filePath("mt.ini"), "m_multitonePhase=2", "m_multitonePhase=7", refused, message));
    EXPECT_TRUE(message.contains("m_multitonePhase=7")) << message.toStdString();
    // The file describes a multitone design, so finding the preset's modulation type shows that
    // not even its valid settings were applied.
    EXPECT_EQ(refused.m_modulationType, PLIB_MODULATOR_APSK_QAM);
}

TEST(impairment_settings, crest_reduction_settings_files_and_figures)
{
    test_vm_t vm;
    vm.preset();
    vm.set_apsk_qam_modulation(PLIB_CONST_64QAM);
    compute(vm);
    const QByteArray clean = header_of(vm);
    EXPECT_FALSE(clean.contains("Crest"));
    // Unlike the noise level, a target outside 0 to 20 dB is not moved to the nearest limit: the
    // setter leaves the 6 dB in place. The check used for state files turns down the same kinds of
    // value as text.
    for (double bad : {-0.5, 20.5, std::nan(""), double(INFINITY)}) {
        vm.set_crest_target(bad);
        EXPECT_EQ(vm.m_crestTarget.value, 6.0) << bad;
    }
    QString error;
    for (const char* bad : {"-1", "21", "nan", "inf", "x"})
        EXPECT_FALSE(vm_state_file_t::check_value("m_crestTarget", bad, error)) << bad;
    EXPECT_TRUE(error.contains("m_crestTarget"));
    EXPECT_TRUE(vm_state_file_t::check_value("m_crestTarget", "4.5", error));

    vm.set_crest_reduction_enable(true);
    vm.set_crest_target(5);
    EXPECT_TRUE(vm.m_blinkState);
    EXPECT_TRUE(vm.build_config().impairments.crest.enable);
    compute(vm);
    // A reference into the model's figures, so it must be read before the next compute replaces
    // them.
    const lib_crest_result_t& c = vm.m_signalFigures.impairments.crest;
    ASSERT_TRUE(c.applied);
    EXPECT_NEAR(vm.m_signalFigures.crest_db, 5.0, 0.1);
    EXPECT_NEAR(c.crest_db, vm.m_signalFigures.crest_db, 1e-9);
    // The crest factor before the reduction must lie clearly above the 5 dB target, or reaching 5
    // dB would prove nothing.
    EXPECT_GT(c.unclipped_crest_db, 5.5);
    EXPECT_FALSE(c.unclipped_ccdf_pct.empty());
    EXPECT_TRUE(header_of(vm).contains(",CrestReduction,On,CrestTarget,5,DataLength,"));

    QTemporaryDir dir;
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("crest.ini")));
    test_vm_t back;
    back.preset();
    ASSERT_TRUE(back.recall_app_state_from(dir.filePath("crest.ini")));
    EXPECT_TRUE(back.m_crestReductionEnable);
    EXPECT_EQ(back.m_crestTarget.value, 5.0);
    vm_waveform_file_t::import_header(back, clean);  // a file without the keys: no reduction
    EXPECT_FALSE(back.m_crestReductionEnable);
    EXPECT_EQ(back.m_crestTarget.value, 6.0);
    vm_waveform_file_t::import_header(back, header_of(vm));
    EXPECT_TRUE(back.m_crestReductionEnable);
    EXPECT_EQ(back.m_crestTarget.value, 5.0);

    // A state file with a target out of range changes nothing and says why.
    test_vm_t refused;
    QString message;
    EXPECT_FALSE(recall_edited(dir.filePath("crest.ini"), "m_crestTarget=5", "m_crestTarget=25", refused, message));
    EXPECT_TRUE(message.contains("m_crestTarget")) << message.toStdString();
    // The file also switches the reduction on, so this flag still being off shows the refusal
    // covered the valid keys too.
    EXPECT_FALSE(refused.m_crestReductionEnable);

    // Multitone has no symbols: the setting stays but nothing is reduced or written.
    vm.set_modulation_type(PLIB_MODULATOR_MULTITONE);
    // The stored flag stays on; it is build_config that leaves the reduction out for this
    // modulation, and the header follows suit.
    EXPECT_FALSE(vm.build_config().impairments.crest.enable);
    compute(vm);
    EXPECT_FALSE(header_of(vm).contains("Crest"));
}
