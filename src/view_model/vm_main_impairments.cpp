// The impairment settings of vm_main_t and the record they make for the engine.

#include <cmath>
#include <string>

#include "lib_impairments.h"
#include "lib_phase_noise.h"
#include "vm_main.h"
#include "vm_vocabulary.h"
#include "lib_random.h"
#include <algorithm>

namespace {

// The values reset_impairments() and reset_crest() go back to. They pass through the ordinary
// setters, so the crest target must stay inside its range and the profile must parse, or the reset
// itself would be refused.
constexpr double DEFAULT_NOISE_LEVEL = 30.0;
constexpr double DEFAULT_CREST_TARGET = 6.0;
const char* const DEFAULT_PHASE_NOISE_PROFILE = "1000:-80;10000:-90;100000:-110;1000000:-130";

}  // namespace

void vm_main_t::set_impairments_enable(bool enable)
{
    _store_plain(m_impairmentsEnable, enable);
}

void vm_main_t::set_noise_enable(bool enable)
{
    _store_plain(m_noiseEnable, enable);
}

// Only numbers listed in the vocabulary are stored; any other is refused and the old reference
// stays.
void vm_main_t::set_noise_reference(int reference)
{
    if (vm_vocabulary_t::find(vm_vocabulary_t::noise_references(), reference) == nullptr)
        return _refuse();
    _store_plain(m_noiseReference, reference);
}

void vm_main_t::set_noise_level(double db)
{
    _store(m_noiseLevel, db);
}

void vm_main_t::set_iq_gain_imbalance(double db)
{
    _store(m_iqGainImbalance, db);
}

void vm_main_t::set_iq_quadrature_skew(double degrees)
{
    _store(m_iqQuadratureSkew, degrees);
}

void vm_main_t::set_i_offset(double percent)
{
    _store(m_iOffset, percent);
}

void vm_main_t::set_q_offset(double percent)
{
    _store(m_qOffset, percent);
}

void vm_main_t::set_frequency_offset(double hz)
{
    _store(m_frequencyOffset, hz);
}

void vm_main_t::set_phase_noise_enable(bool enable)
{
    _store_plain(m_phaseNoiseEnable, enable);
}

// Empty means valid. The fallback text makes sure that a failure for which the parser gives no
// reason is not mistaken for a valid profile.
QString vm_main_t::phase_noise_profile_error(const QString& profile)
{
    std::vector<lib_phase_noise_point_t> points;
    std::string error;
    if (lib_phase_noise_t::parse_profile(profile.toStdString(), points, error))
        return {};
    return QString::fromStdString(error.empty() ? std::string("not a profile") : error);
}

// Stores the text that profile_text() makes from the parsed points, not the text as typed. The
// stored profile therefore always comes from a successful parse, which build_impairments() relies
// on.
void vm_main_t::set_phase_noise_profile(const QString& profile)
{
    std::vector<lib_phase_noise_point_t> points;
    std::string error;
    if (!lib_phase_noise_t::parse_profile(profile.toStdString(), points, error))
        return _refuse();
    _store_plain(m_phaseNoiseProfile, QString::fromStdString(lib_phase_noise_t::profile_text(points)));
}

// Plan 0 is the one draws_random() treats as random, so choosing it makes a multitone run use a
// seed.
void vm_main_t::set_multitone_phase(int plan)
{
    if (vm_vocabulary_t::find(vm_vocabulary_t::phase_plans(), plan) == nullptr)
        return _refuse();
    _store_plain(m_multitonePhase, plan);
}

// 0 is not a fixed seed: it asks _draw_seed() to take one from the clock for each run that needs
// randomness.
void vm_main_t::set_random_seed(uint64_t seed)
{
    _store_plain(m_randomSeed, seed);
}

void vm_main_t::set_crest_reduction_enable(bool enable)
{
    _store_plain(m_crestReductionEnable, enable);
}

void vm_main_t::set_crest_target(double db)
{
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // along with values outside the limits.
    if (!(db >= m_crestTarget.min && db <= m_crestTarget.max))
        return _refuse();
    _store(m_crestTarget, db);
}

// Kept apart from reset_impairments(), which leaves the crest settings alone; a full reset needs
// both calls.
void vm_main_t::reset_crest()
{
    set_crest_reduction_enable(false);
    set_crest_target(DEFAULT_CREST_TARGET);
}

// Multitone never takes part in crest reduction here, even with the switch on. The impairments
// switch plays no role.
bool vm_main_t::crest_in_files() const
{
    return m_crestReductionEnable && m_modulationType != PLIB_MODULATOR_MULTITONE;
}

void vm_main_t::reset_impairments()
{
    set_impairments_enable(false);
    set_noise_enable(false);
    set_noise_reference(lib_impairments_config_t::SNR);
    set_noise_level(DEFAULT_NOISE_LEVEL);
    set_iq_gain_imbalance(0);
    set_iq_quadrature_skew(0);
    set_i_offset(0);
    set_q_offset(0);
    set_frequency_offset(0);
    set_phase_noise_enable(false);
    set_phase_noise_profile(DEFAULT_PHASE_NOISE_PROFILE);
    set_random_seed(0);
}

// Copies the values whether or not their switches are on; the enable flags travel along and tell
// which of them count.
lib_impairments_config_t vm_main_t::build_impairments() const
{
    lib_impairments_config_t c;
    c.enable = m_impairmentsEnable;
    c.noise_enable = m_noiseEnable;
    c.noise_reference = m_noiseReference;
    c.noise_level_db = m_noiseLevel.value;
    c.gain_imbalance_db = m_iqGainImbalance.value;
    c.quadrature_skew_deg = m_iqQuadratureSkew.value;
    c.i_offset_pct = m_iOffset.value;
    c.q_offset_pct = m_qOffset.value;
    c.frequency_offset_hz = m_frequencyOffset.value;
    c.phase_noise_enable = m_phaseNoiseEnable;
    std::string error;
    // The result is ignored because set_phase_noise_profile() stores only text that parses.
    lib_phase_noise_t::parse_profile(m_phaseNoiseProfile.toStdString(), c.phase_noise_profile, error);
    c.seed = m_randomSeed;
    c.crest.enable = crest_in_files();
    c.crest.target_db = m_crestTarget.value;
    return c;
}

// A non-zero seed counts even with every impairment off, since PRBS31 data and multitone phase
// plan 0 draw random values too.
bool vm_main_t::impairments_in_files() const
{
    return lib_impairments_t::active(build_impairments()) || m_randomSeed != 0;
}

// The offset as it is really applied, in whole cycles over the waveform, so one step is fs / n:
// 1000 Hz at 1 MHz and 1000 samples. For multitone n is the length of the computed data, and
// before there is any the setting is returned unrounded.
double vm_main_t::applied_frequency_offset() const
{
    const double fs = get_sample_rate();
    const size_t n = m_modulationType == PLIB_MODULATOR_MULTITONE
                         ? 0  // the generator picks its length; shown after Update
                         : static_cast<size_t>(m_symbolLength.value) * m_oversampling.value;
    if (n == 0)
        return m_iqData.empty() ? m_frequencyOffset.value
                                : lib_impairments_t::rounded_frequency_offset(m_frequencyOffset.value, fs,
                                                                              m_iqData.size());
    return lib_impairments_t::rounded_frequency_offset(m_frequencyOffset.value, fs, n);
}

void vm_main_t::_rule_frequency_offset_range()
{
    // Strictly inside half the sample rate: +fs/2 and -fs/2 are the same frequency. The
    // offset is applied in whole cycles over the waveform, so the limit is one cycle short
    // of half (for multitone the shortest period the generator makes, until it has made one).
    const double fs = get_sample_rate();
    size_t n = static_cast<size_t>(m_symbolLength.value) * m_oversampling.value;
    if (m_modulationType == PLIB_MODULATOR_MULTITONE)
        n = m_iqData.empty() ? 8192 : m_iqData.size();
    // With fs = 1 MHz and n = 1000 the limit is 500000 - 1000 = 499000 Hz. For n of 0 or 1 nothing
    // is subtracted.
    const double half = fs / 2 - (n > 1 ? fs / static_cast<double>(n) : 0.0);
    // A limit that is zero, negative or NaN leaves the range as it is: n = 2 gives fs/2 - fs/2 =
    // 0. Limits that already match need no work either.
    if (!(half > 0) || (m_frequencyOffset.max == half && m_frequencyOffset.min == -half))
        return;
    m_frequencyOffset.min = -half;
    m_frequencyOffset.max = half;
    const double before = m_frequencyOffset.value;
    // Both limits must be in place before the value is clamped. The signal follows only if the
    // value moved, so a mere change of range stays quiet.
    m_frequencyOffset.reclamp();
    if (m_frequencyOffset.value != before)
        emit sig_adjusted(QString("Frequency Offset limited to %1 Hz: it must lie inside half the sample rate")
                              .arg(m_frequencyOffset.value, 0, 'f', 3));
}

// Tells whether a run depends on a seed. The data source matters only outside multitone, the phase
// plan only within it, and the impairments in both cases.
bool vm_main_t::draws_random() const
{
    if (m_modulationType == PLIB_MODULATOR_MULTITONE)
        return m_multitonePhase == 0 || _impairments_draw();
    return m_selectedDataSourceType == PLIB_DATA_SOURCE_PRBS31 || _impairments_draw();
}

// Being active is not enough: a gain imbalance alone changes the samples but draws nothing. Only
// noise, or phase noise with at least one profile point, does.
bool vm_main_t::_impairments_draw() const
{
    const lib_impairments_config_t c = build_impairments();
    return lib_impairments_t::active(c) && (c.noise_enable || (c.phase_noise_enable && !c.phase_noise_profile.empty()));
}

void vm_main_t::_draw_seed(plib_modulation_config_t& config)
{
    // A clock seed drawn here rather than in the engine, so that it can be reported and the
    // run repeated with it; a design without randomness keeps 0 and its bits.
    m_seedUsed = 0;
    if (!draws_random())
        return;
    // Only the run's config gets the drawn seed; m_randomSeed stays 0, so the next run draws
    // again. The lower bound of 1 keeps a clock seed of 0 from reading as "nothing drawn" in
    // m_seedUsed. A seed set by the user, say 42, passes unchanged.
    if (config.impairments.seed == 0)
        config.impairments.seed = std::max<uint64_t>(lib_random_t::clock_seed(), 1);
    m_seedUsed = config.impairments.seed;
}
