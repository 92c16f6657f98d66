/*
 * Holds the settings of a design, keeps them consistent and turns them into results. A setter
 * checks and stores its value, marks the change and then runs the rules for whatever depends on
 * it; the rules write dependent values directly and tell the panels. An update hands a
 * configuration to the worker, whose results return by signals and are shown once their display
 * data has arrived or been given up. Without a worker the same configuration is computed in the
 * calling thread. Revisions tell saved from unsaved, and two counters tell asked-for results from
 * shown ones.
 */
#include "vm_main.h"

#include <QFileInfo>

#include <QEventLoop>
#include <QThreadPool>
#include <QtDebug>
#include <cmath>
#include <limits>
#include <utility>

#include "dp_main.h"
#include "lib_common.h"
#include "lib_constellation_fsk.h"
#include "lib_modulation_apsk_qam.h"
#include "plib_func.h"
#include "plib_type_table.h"
#include "vm_console_host.h"

namespace {
constexpr double MAX_SAMPLE_RATE = 8000000000.0;  // the highest sample rate produced
// The deviation travels to the engine in a 32-bit field of hertz.
constexpr double MAX_FSK_DEVIATION = std::numeric_limits<uint32_t>::max();

// One bit per character (not per UTF-8 byte): "0" is a zero bit, anything else a one.
lib_bit_arr_t bits_of(const QString& text)
{
    lib_bit_arr_t bits;
    bits.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text)
        bits.push_back(c == '0' ? 0 : 1);
    return bits;
}
}  // namespace

vm_main_t* vm_main_t::instance()
{
    static vm_main_t* vm = new vm_main_t();  // lives until process exit
    return vm;
}

// Starts with the console host, so work can be done before a window sets its own. The rule fits
// the ranges of symbol rate and oversampling to the initial values.
vm_main_t::vm_main_t() : m_host(vm_console_host_t::instance())
{
    _rule_sample_rate();
}

void vm_main_t::set_host(vm_host_t* host)
{
    // A null host puts the console host back, so the other methods use m_host without a check.
    m_host = host != nullptr ? host : vm_console_host_t::instance();
}

// To be called once: a second call would connect each signal again, and each result would be
// handled twice.
void vm_main_t::connect_worker()
{
    connect(this, &vm_main_t::sig_start_calc_and_update_waveform, dp_main_t::instance(),
            &dp_main_t::update_waveform);
    // Queued (as it is across the threads anyway); the slot takes the worker's arrays over.
    connect(dp_main_t::instance(), &dp_main_t::sig_waveform_data_ready, this, &vm_main_t::_update_waveform_data,
            Qt::QueuedConnection);
    connect(dp_main_t::instance(), &dp_main_t::sig_signal_figures_ready, this, &vm_main_t::_update_signal_figures,
            Qt::QueuedConnection);
    connect(dp_main_t::instance(), &dp_main_t::sig_display_data_ready, this, &vm_main_t::_update_display_data,
            Qt::QueuedConnection);
    dp_main_t::instance()->set_display_enabled(true);
    m_displayFollows = true;
    m_workerConnected = true;
}

// Returns when the result on show matches the settings. Without a worker it computes here if
// something changed; with one it starts an update if needed and waits for the last one requested.
void vm_main_t::make_current()
{
    if (!m_workerConnected) {
        if (m_blinkState)
            compute_now();
        return;
    }
    // An update refused because of its frame structure does not raise the request count, so the
    // comparison below can still return at once.
    if (m_blinkState)
        update();
    // Every request gets exactly one result (a failed one too): wait until the last one asked
    // for is on show, not for whichever result comes next (an earlier Update's may).
    if (m_resultsShown == m_updatesRequested)
        return;
    // The results arrive as queued events in this thread, so waiting needs a running event loop.
    // With 3 requested and 1 shown, the second result does not end the wait; the third does.
    QEventLoop loop;
    const auto done = connect(this, &vm_main_t::sig_update_waveform_data, &loop, [this, &loop] {
        if (m_resultsShown == m_updatesRequested)
            loop.quit();
    });
    loop.exec();
    // The lambda refers to the local loop and must not outlive it.
    disconnect(done);
}

void vm_main_t::_mark_change()
{
    _rule_frequency_offset_range();
    // Read before the revision goes up, so that sig_document_changed below is sent when a clean
    // design becomes modified and not on each further change.
    const bool was_modified = is_modified();
    ++m_revision;
    emit sig_setting_changed();
    m_blinkState = true;
    emit sig_blink(true);
    emit sig_update_ui();
    if (!was_modified)
        emit sig_document_changed();
}

void vm_main_t::mark_clean(const QString& path)
{
    // Remembers the current revision as the saved one. An empty path means a clean design without
    // a file.
    m_cleanRevision = m_revision;
    m_currentFile = path;
    emit sig_document_changed();
}

void vm_main_t::mark_modified()
{
    // Makes the two revisions differ without counting a change of settings. With the file name
    // cleared, questions speak of "the design".
    m_cleanRevision = m_revision - 1;
    m_currentFile.clear();
    emit sig_document_changed();
}

// True means the caller may go on and lose or replace the design. A clean design is not asked
// about.
bool vm_main_t::confirm_discard(const QString& action)
{
    if (!is_modified())
        return true;
    const QString name = m_currentFile.isEmpty() ? QString("the design") : QFileInfo(m_currentFile).fileName();
    switch (m_host->ask_unsaved(QString("The changes to %1 are not saved.\nSave them before %2?").arg(name, action))) {
    case vm_host_t::unsaved_t::DISCARD: return true;
    case vm_host_t::unsaved_t::CANCEL: return false;
    case vm_host_t::unsaved_t::SAVE: break;
    }
    save_app_state();
    // The outcome of the save is read from the modified state.
    return !is_modified();  // a cancelled or failed save keeps the changes
}

template <typename T>
bool vm_main_t::_store_plain(T& field, T value)
{
    // An unchanged value returns false with no signal, and callers use the result to decide
    // whether dependent rules have to run.
    if (value == field)
        return false;
    field = value;
    _mark_change();
    return true;
}

void vm_main_t::_refuse()
{
    emit sig_update_ui();  // the panel shows the old value again
}

// Stores the clamped value and returns true only if the setting really changed. With a range of 2
// to 32 and 32 stored, an entry of 40 clamps to 32: nothing is marked, but the panel is refreshed
// so that it stops showing 40.
template <typename T>
bool vm_main_t::_store(vm_range_t<T>& range, T value)
{
    if (value == range.value)
        return false;  // nothing at all for an unchanged value
    const T v = range.clamped(value);
    if constexpr (std::is_floating_point_v<T>) {
        // NaN is unequal to everything, itself included, so the equality tests around this one
        // would let it into the design.
        if (std::isnan(v)) {
            emit sig_update_ui();  // the panel shows the old value again
            return false;
        }
    }
    if (v == range.value) {
        emit sig_update_ui();
        return false;
    }
    range.value = v;
    _mark_change();
    return true;
}

// The impairment setters live in vm_main_impairments.cpp.
template bool vm_main_t::_store_plain<bool>(bool&, bool);
// The template bodies can be seen in this file alone; a type stored from another source file needs
// its instantiation here, or linking fails.
template bool vm_main_t::_store_plain<int>(int&, int);
template bool vm_main_t::_store_plain<QString>(QString&, QString);
template bool vm_main_t::_store_plain<uint64_t>(uint64_t&, uint64_t);
template bool vm_main_t::_store<double>(vm_range_t<double>&, double);
template bool vm_main_t::_store<uint32_t>(vm_range_t<uint32_t>&, uint32_t);

bool vm_main_t::_is_oqpsk() const
{
    return m_modulationType == PLIB_MODULATOR_APSK_QAM && m_selectedApskQamModulation == PLIB_CONST_OQPSK;
}

bool vm_main_t::_is_msk_selected() const
{
    // Looks at the selected FSK type even while another family is active, so callers that depend
    // on the family test it as well.
    return m_selectedMfskModulation == PLIB_CONST_MSK;
}

bool vm_main_t::_filter_uses_alpha() const
{
    // False for a filter without a table row, which lets the alpha rule use the row without its
    // own null test.
    const plib_filter_row_t* row = plib_type_table_t::filter(m_filterType);
    return row != nullptr && row->alpha_kind != plib_alpha_kind_t::UNUSED;
}

bool vm_main_t::_half_sine_allowed() const
{
    return _is_oqpsk();
}

const lib_constellation_map_t& vm_main_t::get_constellation_map() const
{
    // Families other than the custom one get the built map, which follows the APSK/QAM choice.
    return m_modulationType == PLIB_MODULATOR_CUSTOM ? m_customConstellationData : m_constellationMap;
}

double vm_main_t::get_sample_rate() const
{
    // Multitone has a sample rate of its own; elsewhere it is symbol rate times oversampling, so 1
    // MHz at 2 samples gives 2 MS/s.
    if (m_modulationType == PLIB_MODULATOR_MULTITONE)
        return m_multitoneSampleRate.value;
    return static_cast<double>(m_symbolRate.value) * m_oversampling.value;
}

void vm_main_t::set_blink(bool state)
{
    m_blinkState = state;
    emit sig_blink(state);
}

void vm_main_t::update_ui()
{
    emit sig_update_ui();
}

// ---- setters ----

void vm_main_t::set_data_source_type(int type)
{
    // An id without a table row is refused and the panel redraws the value still held; the other
    // type setters do the same.
    if (plib_type_table_t::data_source(type) == nullptr) {
        _refuse();
        return;
    }
    _store_plain(m_selectedDataSourceType, type);
}

void vm_main_t::set_custom_bits(const QString& bits)
{
    _store_plain(m_customBits, bits);
}

void vm_main_t::set_symbol_length(uint32_t length)
{
    if (!_store(m_symbolLength, length))
        return;
    _rule_filter_length_range();
}

void vm_main_t::set_symbol_rate(uint64_t rate)
{
    if (!_store(m_symbolRate, rate))
        return;
    _rule_filter_length_range();
    _rule_sample_rate();  // the oversampling's cap follows the rate
    // Comes after the sample rate rule, which may lower the oversampling that this maximum is
    // computed from. A symbol rate of 1 GHz, for example, caps the oversampling at 8.
    _rule_fsk_deviation_range();
}

void vm_main_t::set_modulation_type(int family)
{
    if (family == m_modulationType)
        return;
    if (plib_type_table_t::modulator(family) == nullptr) {
        _refuse();
        return;
    }
    m_modulationType = family;
    // The change is marked before the rebuilding and the rules, so slots of sig_setting_changed
    // run while dependent values may still be the old ones.
    _mark_change();
    if (family == PLIB_MODULATOR_APSK_QAM)
        _rebuild_constellation_map();
    else if (family == PLIB_MODULATOR_MFSK)
        _rebuild_fsk_dev_table();
    else if (family == PLIB_MODULATOR_CUSTOM)
        emit sig_update_constellation();
    // Runs for each family, because it also decides whether the deviation can be edited.
    _rule_fsk_deviation_range();
    if (family == PLIB_MODULATOR_MFSK)
        _rule_msk_filter();
    _rule_bits_per_symbol();
    // At most one of this rule and the next acts: Half Sine is removed when the modulation is not
    // OQPSK, and the ratio is made even when it is.
    _rule_half_sine_allowed();
    _rule_oqpsk_even_oversampling();
}

void vm_main_t::set_apsk_qam_modulation(int type)
{
    if (type == m_selectedApskQamModulation)
        return;
    if (!plib_type_table_t::is_family_type(PLIB_MODULATOR_APSK_QAM, type)) {
        _refuse();
        return;
    }
    // The choice can change while another family is active. The map is rebuilt at once, while the
    // bits per symbol follow the active family.
    m_selectedApskQamModulation = type;
    _mark_change();
    _rebuild_constellation_map();
    _rule_bits_per_symbol();
    _rule_half_sine_allowed();
    _rule_oqpsk_even_oversampling();
}

void vm_main_t::set_gray_enable(bool enable)
{
    if (_store_plain(m_grayEnable, enable))
        _rebuild_constellation_map();
}

void vm_main_t::set_mfsk_modulation(int type)
{
    if (type == m_selectedMfskModulation)
        return;
    if (!plib_type_table_t::is_family_type(PLIB_MODULATOR_MFSK, type)) {
        _refuse();
        return;
    }
    m_selectedMfskModulation = type;
    _mark_change();
    _rule_fsk_deviation_range();
    _rebuild_fsk_dev_table();
    // MSK forces its filter only while the MFSK family is active; otherwise set_modulation_type
    // does it on switching.
    if (m_modulationType == PLIB_MODULATOR_MFSK)
        _rule_msk_filter();
    _rule_bits_per_symbol();
}

void vm_main_t::set_fsk_deviation(double deviation)
{
    if (!_store(m_fskDeviation, deviation))
        return;
    _rebuild_fsk_dev_table();
}

void vm_main_t::set_multitone_mode(bool mode)
{
    _store_plain(m_multitoneMode, mode);
}

void vm_main_t::set_multitone_sample_rate(double rate)
{
    if (!_store(m_multitoneSampleRate, rate))
        return;
    _rule_multitone_ranges();
    // Both notch edges follow the new rate. Going down to 4 MS/s caps them at 2 MHz, so edges at 3
    // and 4 MHz both end at 2 MHz.
    _rule_notch_stop_range();
    _rule_notch_start_range();
}

void vm_main_t::set_multitone_freq_spacing(double spacing)
{
    _store(m_multitoneFreqSpacing, spacing);
}

void vm_main_t::set_multitone_start_freq(double freq)
{
    if (!_store(m_multitoneStartFreq, freq))
        return;
    // Start pushes stop so that the pair stays in order: with stop at 2 MHz, a start of 3 MHz
    // moves stop to 3 MHz. The range rule gives both the same limits, so the pushed value fits.
    // The stop setter does the reverse.
    if (m_multitoneStartFreq.value > m_multitoneStopFreq.value)
        _store(m_multitoneStopFreq, m_multitoneStartFreq.value);
}

void vm_main_t::set_multitone_stop_freq(double freq)
{
    if (!_store(m_multitoneStopFreq, freq))
        return;
    if (m_multitoneStartFreq.value > m_multitoneStopFreq.value)
        _store(m_multitoneStartFreq, m_multitoneStopFreq.value);
}

void vm_main_t::set_multitone_number(uint32_t number)
{
    _store(m_multitoneNumber, number);
}

void vm_main_t::set_multitone_single_side(bool single)
{
    _store_plain(m_multitoneSingleSide, single);
}

void vm_main_t::set_multitone_notch_enable(bool enable)
{
    _store_plain(m_multitoneNotchEnable, enable);
}

void vm_main_t::set_multitone_notch_start_freq(double freq)
{
    if (!_store(m_multitoneNotchStartFreq, freq))
        return;
    // The edge just set stays and the other one gives way; a start above stop raises stop.
    _rule_notch_stop_range();
}

void vm_main_t::set_multitone_notch_stop_freq(double freq)
{
    if (!_store(m_multitoneNotchStopFreq, freq))
        return;
    _rule_notch_start_range();
}

void vm_main_t::set_custom_constellation(const lib_constellation_map_t& map)
{
    // The whole map is checked before anything is stored, so one bad point leaves the old map
    // untouched.
    for (const auto& [symbol, point] : map) {
        if (!std::isfinite(point.real()) || !std::isfinite(point.imag())) {
            // A point that is not a number would turn the whole waveform into nothing.
            qWarning().noquote() << "Custom constellation refused: symbol" << symbol << "has no finite point.";
            _refuse();
            return;
        }
    }
    if (!_store_plain(m_customConstellationData, map))  // same keys with exactly equal points
        return;
    _rule_bits_per_symbol();
    emit sig_update_constellation();
}

void vm_main_t::set_custom_constellation_name(const QString& name)
{
    m_customConstellationName = QString(name).remove(',');
    emit sig_update_ui();
}

void vm_main_t::set_show_constellation_symbol(bool show)
{
    if (show == m_showConstellationSymbol)
        return;
    // A matter of display: the views are redrawn, but no change is marked and no new calculation
    // is asked for.
    m_showConstellationSymbol = show;
    emit sig_update_ui();
    emit sig_update_constellation();
}

void vm_main_t::set_filter_type(int type)
{
    if (type == m_filterType)
        return;
    if (plib_type_table_t::filter(type) == nullptr) {
        _refuse();
        return;
    }
    // Half Sine is kept for OQPSK. While MSK is active, any other known filter becomes Gaussian.
    if (!_half_sine_allowed()) {
        if (type == PLIB_FILTER_HALF_SINE) {
            _refuse();
            return;
        }
        if (m_modulationType == PLIB_MODULATOR_MFSK && _is_msk_selected())
            type = PLIB_FILTER_GAUSSIAN;
    }
    // Compared again because the type may have been replaced above: choosing another filter under
    // MSK with Gaussian already set ends here, and the panel goes back to Gaussian.
    if (type == m_filterType) {
        _refuse();
        return;
    }
    _store_filter_type(type);
}

// Shared by the setter and the rules that force a filter. It does not check whether the filter is
// allowed; callers have settled that.
void vm_main_t::_store_filter_type(int type)
{
    m_filterType = type;
    m_blinkState = true;
    emit sig_blink(true);
    _rule_filter_alpha_range();
    _rule_filter_length_range();
    // Half Sine's floor of 8 may have raised the oversampling: re-cap what depends on it.
    _rules_after_oversampling();
}

void vm_main_t::set_filter_alpha(double alpha)
{
    _store(m_filterAlpha, alpha);
}

void vm_main_t::set_filter_length(uint32_t length)
{
    _store(m_filterLength, length);
}

void vm_main_t::set_oversampling(uint32_t ratio)
{
    if (ratio == m_oversampling.value)
        return;
    // An odd ratio is not stored for OQPSK, but the rules below still run and refresh the panel,
    // which then shows the old ratio.
    if (!(ratio % 2 != 0 && _is_oqpsk()))
        _store(m_oversampling, ratio);
    // Also settles an even ratio that was clamped to an odd cap: at 1.6 GHz the cap is 5, so a
    // request for 6 is stored as 5 and lowered to 4 here.
    _rules_after_oversampling();
}

void vm_main_t::_rules_after_oversampling()
{
    // The sample rate first: the deviation's maximum is computed from the clamped values.
    _rule_sample_rate();
    _rule_fsk_deviation_range();
}

// ---- range and dependency rules ----

void vm_main_t::_rule_fsk_deviation_range()
{
    // 0.8 of the sample rate, held to what the engine's field can carry. At 1 MHz and 2 samples
    // per symbol the limit is 1.6 MHz.
    m_fskDeviation.max =
        std::min(0.8 * static_cast<double>(m_symbolRate.value) * m_oversampling.value, MAX_FSK_DEVIATION);
    m_fskDeviation.min = 0.0;
    // Has to follow the new bounds; a deviation above the lowered maximum is cut to it.
    m_fskDeviation.reclamp();
    m_fskDeviation.enabled = m_modulationType == PLIB_MODULATOR_MFSK && !_is_msk_selected();
    _rebuild_fsk_dev_table();
    emit sig_update_ui();
}

void vm_main_t::_rule_filter_alpha_range()
{
    if (_filter_uses_alpha()) {
        m_filterAlpha.enabled = true;
        const plib_filter_row_t* row = plib_type_table_t::filter(m_filterType);
        m_filterAlpha.min = row->alpha_min;
        m_filterAlpha.max = row->alpha_max;
        m_filterAlpha.reclamp();
    } else {
        // The value and bounds are kept while the filter has no use for them.
        m_filterAlpha.enabled = false;
    }
    emit sig_update_ui();
}

void vm_main_t::_rule_filter_length_range()
{
    if (_filter_uses_alpha()) {
        m_filterLength.min = 1;
        // The filter may not span more symbols than the design has, nor more than 512: with 100
        // symbols, a length of 128 becomes 100.
        m_filterLength.max = std::min<uint32_t>(m_symbolLength.value, 512);
        m_filterLength.value = std::min(m_filterLength.max, std::max<uint32_t>(m_filterLength.value, 1));
        m_filterLength.enabled = true;
    } else {
        m_filterLength.enabled = false;
    }
    // Always: a lowered length must reach the panel after the change that lowered it.
    emit sig_update_ui();
}

void vm_main_t::_rule_sample_rate()
{
    // Keeps symbol rate times oversampling within MAX_SAMPLE_RATE. The filter sets the lowest
    // ratio, and that ratio sets the highest symbol rate: 1 GHz with Half Sine (8), 4 GHz
    // otherwise (2). The symbol rate has to be settled first, because the cap on the ratio is
    // computed from it. Values changed here were not asked for, so sig_adjusted says what
    // happened.
    const uint32_t os_min = m_filterType == PLIB_FILTER_HALF_SINE ? 8 : 2;
    m_symbolRate.min = 250;
    m_symbolRate.max = static_cast<uint64_t>(std::floor(MAX_SAMPLE_RATE / os_min));
    if (m_symbolRate.value > m_symbolRate.max) {
        m_symbolRate.value = m_symbolRate.max;
        emit sig_adjusted(QString("Symbol Rate lowered to %1: with %2 samples per symbol at least, the sample "
                                  "rate would pass %3 GS/s").arg(m_symbolRate.value).arg(os_min).arg(MAX_SAMPLE_RATE / 1e9));
    }
    // Rounded down so that the product stays within the limit: 300 MHz allows 26 samples per
    // symbol, not 26.7. Low symbol rates stop at 32.
    const auto cap = static_cast<uint32_t>(
        std::min<double>(std::floor(MAX_SAMPLE_RATE / static_cast<double>(m_symbolRate.value)), 32.0));
    m_oversampling.min = os_min;
    // Keeps the range from turning upside down, with its maximum below its minimum.
    m_oversampling.max = std::max(cap, os_min);
    uint32_t os = m_oversampling.clamped(m_oversampling.value);
    // The next even ratio is preferred, and the one below is taken when the cap is in the way: 25
    // becomes 26 under a cap of 26, while 5 becomes 4 under a cap of 5.
    if (_is_oqpsk() && os % 2 != 0)  // OQPSK needs an even ratio
        os = os + 1 <= m_oversampling.max ? os + 1 : os - 1;
    if (os != m_oversampling.value) {
        const QString why = os < m_oversampling.value
                                ? QString("symbol rate × oversampling is at most %1 GS/s").arg(MAX_SAMPLE_RATE / 1e9)
                                : QString("the filter needs at least %1 samples per symbol").arg(os_min);
        emit sig_adjusted(QString("Oversampling %1 to %2: %3")
                              .arg(os < m_oversampling.value ? "lowered" : "raised")
                              .arg(os)
                              .arg(why));
        m_oversampling.value = os;
    }
    emit sig_update_ui();
}

void vm_main_t::_rule_multitone_ranges()
{
    // The limits follow the multitone sample rate: 10 MS/s allows a spacing of 7.8125 MHz and
    // start and stop frequencies up to 3.90625 MHz.
    const double fs = m_multitoneSampleRate.value;
    m_multitoneFreqSpacing.min = 0;
    m_multitoneFreqSpacing.max = fs / 1.28;
    m_multitoneFreqSpacing.reclamp();
    for (auto* range : {&m_multitoneStartFreq, &m_multitoneStopFreq}) {
        range->min = 0;
        range->max = fs / 2.56;
        range->reclamp();
    }
    emit sig_update_ui();
}

void vm_main_t::_rule_notch_start_range()
{
    m_multitoneNotchStartFreq.min = 0;
    m_multitoneNotchStartFreq.max = m_multitoneSampleRate.value / 2;
    m_multitoneNotchStartFreq.reclamp();
    // Here stop is the fixed edge and start comes down to it; _rule_notch_stop_range treats start
    // as fixed and raises stop. The caller picks the rule for the edge that was not just set.
    if (m_multitoneNotchStartFreq.value > m_multitoneNotchStopFreq.value)
        m_multitoneNotchStartFreq.value = m_multitoneNotchStartFreq.clamped(m_multitoneNotchStopFreq.value);
    emit sig_update_ui();
}

void vm_main_t::_rule_notch_stop_range()
{
    m_multitoneNotchStopFreq.min = 0;
    m_multitoneNotchStopFreq.max = m_multitoneSampleRate.value / 2;
    m_multitoneNotchStopFreq.reclamp();
    if (m_multitoneNotchStartFreq.value > m_multitoneNotchStopFreq.value)
        m_multitoneNotchStopFreq.value = m_multitoneNotchStopFreq.clamped(m_multitoneNotchStartFreq.value);
    emit sig_update_ui();
}

void vm_main_t::_rule_bits_per_symbol()
{
    // Multitone has no symbols and returns early with the old count in place. The logarithm is cut
    // to a whole number: 16 points give 4 bits, and a custom map of 5 points gives 2.
    int points = 0;
    if (m_modulationType == PLIB_MODULATOR_APSK_QAM)
        points = lib_common_t::get_constellation_point(m_selectedApskQamModulation);
    else if (m_modulationType == PLIB_MODULATOR_MFSK)
        points = lib_common_t::get_constellation_point(m_selectedMfskModulation);
    else if (m_modulationType == PLIB_MODULATOR_CUSTOM)
        points = static_cast<int>(m_customConstellationData.size());
    else
        return;
    // An empty custom map (the editor normally prevents it) counts as no bits.
    m_bitsPerSymbol = points > 0 ? static_cast<uint32_t>(std::log2(static_cast<double>(points))) : 0;
    emit sig_update_ui();
}

void vm_main_t::_rebuild_fsk_dev_table()
{
    // Built from the selected FSK type even while another family is active, so the table is there
    // on switching.
    const int points = lib_common_t::get_constellation_point(m_selectedMfskModulation);
    lib_constellation_fsk_t::generate_default_fsk_constellation(static_cast<uint32_t>(points), m_fskDevTable, false);
    emit sig_update_fsk_dev_table_data();
}

void vm_main_t::_rebuild_constellation_map()
{
    // Replaces the whole map from the type and the Gray setting. The user's custom map is held
    // separately and is not touched.
    m_constellationMap = lib_modulation_apsk_qam_t::generate_default_constellation_map(
        plib_func_t::transfer_constellation_type(m_selectedApskQamModulation), m_grayEnable);
    emit sig_update_constellation();
}

void vm_main_t::_rule_msk_filter()
{
    // Does not test the family, so callers do that first. An MSK design that is already Gaussian
    // is left alone.
    if (_is_msk_selected() && m_filterType != PLIB_FILTER_GAUSSIAN)
        _store_filter_type(PLIB_FILTER_GAUSSIAN);
}

void vm_main_t::_rule_half_sine_allowed()
{
    // Half Sine left behind by another modulation would be ignored by the engine while the
    // file header still names it: fall back to the preset's filter.
    if (m_filterType == PLIB_FILTER_HALF_SINE && !_half_sine_allowed())
        _store_filter_type(PLIB_FILTER_ROOT_COSINE);
}

void vm_main_t::_rule_oqpsk_even_oversampling()
{
    // OQPSK delays Q by half a symbol, so it needs an even ratio; the engine would round up
    // while the header kept the odd one.
    const uint32_t n = m_oversampling.value;
    if (!_is_oqpsk() || n % 2 == 0)
        return;
    // Switching to OQPSK does not otherwise pass through the sample rate rule, so the ratio is
    // corrected here: 7 becomes 8, or 5 becomes 4 under a cap of 5.
    m_oversampling.value = n + 1 <= m_oversampling.max ? n + 1 : n - 1;
    _mark_change();
    _rules_after_oversampling();
}

// ---- update, result, preset ----

plib_modulation_config_t vm_main_t::build_config() const
{
    plib_modulation_config_t c;
    c.modulator_type = static_cast<plib_modulator_type_t>(m_modulationType);
    // The mask loses nothing for a rate within its range, as the highest is 4,000,000,000 and fits
    // 32 bits.
    c.symbol_rate = static_cast<uint32_t>(m_symbolRate.value & 0xFFFFFFFFULL);
    c.oversampling_ratio = m_oversampling.value;
    c.symbol_length = m_symbolLength.value;
    c.gray_enable = m_grayEnable;
    c.filter = {static_cast<plib_filter_type_t>(m_filterType), m_filterAlpha.value, m_filterLength.value};
    c.data_source_type = plib_func_t::transfer_data_source_type(m_selectedDataSourceType);
    // The text of custom bits is kept with other data sources too, but sent only for the two that
    // read it.
    if (m_selectedDataSourceType == PLIB_DATA_SOURCE_USER || m_selectedDataSourceType == PLIB_DATA_SOURCE_CUSTOM)
        c.bit_arr = bits_of(m_customBits);
    if (m_modulationType == PLIB_MODULATOR_APSK_QAM)
        c.constellation_type = static_cast<plib_constellation_type_t>(m_selectedApskQamModulation);
    else if (m_modulationType == PLIB_MODULATOR_MFSK)
        c.constellation_type = static_cast<plib_constellation_type_t>(m_selectedMfskModulation);
    else if (m_modulationType == PLIB_MODULATOR_CUSTOM)
        c.constellation_type = PLIB_CONST_CUSTOM;
    if (m_modulationType == PLIB_MODULATOR_CUSTOM)
        c.constellation_map = m_customConstellationData;
    if (m_modulationType == PLIB_MODULATOR_MULTITONE) {
        c.multitone = _multitone_config();
    }
    // The fraction of a hertz is dropped: 600000.7 is sent as 600000. The limit on the deviation
    // keeps this conversion within 32 bits.
    c.fsk_deviation = static_cast<uint32_t>(m_fskDeviation.value);
    c.impairments = build_impairments();
    QString unused;
    if (!frame_config(c.frame, unused))
        c.frame.enable = true, c.frame.frames = 0;  // refused by the engine with its reason
    return c;
}

lib_multitone_t::placement_t vm_main_t::multitone_placement() const
{
    lib_multitone_t generator;
    // Goes through the engine's own conversion, so the placement is worked out from the same
    // values as the waveform.
    generator.set_config(dp_main_t::multitone_config_of(_multitone_config()));
    return generator.placement();
}

plib_multitone_config_t vm_main_t::_multitone_config() const
{
    // The values are matched to the structure's fields by position. Several neighbours are
    // doubles, so a swapped pair would still compile.
    return {m_multitoneMode,
            m_multitoneSampleRate.value,
            m_multitoneNumber.value,
            m_multitoneSingleSide,
            m_multitoneFreqSpacing.value,
            m_multitoneStartFreq.value,
            m_multitoneStopFreq.value,
            m_multitoneNotchEnable,
            m_multitoneNotchStartFreq.value,
            m_multitoneNotchStopFreq.value,
            m_multitonePhase};
}

// Asks the worker for a new result and does not wait for it; make_current is there for callers
// that need to. The busy state started here ends in _show_result.
void vm_main_t::update()
{
    // A structure that does not fit is said, and the result on show stays (the Update
    // button keeps blinking: nothing was computed).
    if (const QString problem = frame_error(); !problem.isEmpty()) {
        m_host->show_message(vm_host_t::message_t::WARNING, "Bursts and frames: " + problem);
        return;
    }
    m_blinkState = false;
    emit sig_blink(false);
    plib_modulation_config_t config = build_config();
    _draw_seed(config);
    m_host->busy_on("Updating Waveform, please wait...");
    // Counted after the frame check, because a refused update brings no result and make_current
    // would otherwise wait for it forever.
    ++m_updatesRequested;
    // The arrays on show go to the worker, which computes the new result into their
    // memory (already backed by pages: 118 MB fewer first touches for the largest
    // waveform). The result replaces them in any case, and the waiting box keeps every
    // reader away meanwhile; the charts draw their own arrays.
    dp_main_t::instance()->give_spare_arrays(std::exchange(m_iqData, {}), std::exchange(m_spectrumData, {}));
    // Sent after the spare arrays have been given. From here until the result arrives, the samples
    // and the spectrum are empty.
    emit sig_start_calc_and_update_waveform(config);
}

// Computes in the calling thread, so the result is in place on return. It uses neither the host's
// busy state nor the request counters, which belong to the worker's path. A frame structure that
// does not fit is not reported here; build_config passes it on for the engine to refuse.
void vm_main_t::compute_now()
{
    m_blinkState = false;
    emit sig_blink(false);
    dp_main_t* engine = m_engine != nullptr ? m_engine : dp_main_t::instance();
    plib_modulation_config_t config = build_config();
    _draw_seed(config);
    engine->compute_into(config, m_iqData, m_spectrumData, m_signalFigures);
    // The display data belonged to the earlier result and must not be drawn with the new samples.
    m_display = {};
    emit sig_update_waveform_data();
}

void vm_main_t::_update_waveform_data(const dp_waveform_arrays_t& arrays)
{
    // The worker's own arrays, given up to us: taken over, not copied.
    m_iqData = std::move(*arrays.iq);
    m_spectrumData = std::move(*arrays.spectrum);
    // Without display data to wait for, the result is shown at once with an empty set.
    if (!m_displayFollows)
        return _show_result(dp_display_data_t{});
    // The figures and the charts' arrays follow at once.
    m_awaitingDisplay = true;
    // The sizes are kept so that the display data can be checked against this result when it
    // comes. Until then the result does not count as shown.
    m_awaitedSamples = m_iqData.size();
    m_awaitedBins = m_spectrumData.size();
}

void vm_main_t::_update_display_data(const dp_display_data_t& display)
{
    // Display data that no result is waiting for is dropped, so a result is not shown twice.
    if (!m_awaitingDisplay)
        return;
    m_awaitingDisplay = false;
    // Data of other sizes is replaced by an empty set, but the result is still shown; otherwise
    // the busy state and a waiting make_current would not end.
    _show_result(display.matches(m_awaitedSamples, m_awaitedBins) ? display : dp_display_data_t{});
}

void vm_main_t::_show_result(dp_display_data_t display)
{
    // The previous charts' arrays are let go of on a pool thread once the views have moved
    // on (the samples and spectrum went to the worker at update()): returning their pages
    // to the system took about 15 ms of the GUI thread.
    auto previous = std::make_shared<dp_display_data_t>(std::exchange(m_display, std::move(display)));
    // Raised before the signal, because the slot in make_current compares the counters while the
    // signal is being delivered.
    ++m_resultsShown;
    emit sig_update_waveform_data();
    m_host->busy_off();
    // The old arrays are held by a shared pointer because the pool takes a copyable function, and
    // the task's reference is the one that frees them.
    QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous.reset(); });
}

void vm_main_t::_update_signal_figures(const lib_signal_figures_t& figures)
{
    m_signalFigures = figures;
}

void vm_main_t::preset()
{
    set_data_source_type(PLIB_DATA_SOURCE_PN9);
    // Comes before the filter length of 32 is stored below, since the number of symbols limits
    // that length.
    set_symbol_length(512);
    set_symbol_rate(1000000);
    // The family is set before the filter, since an active MSK would turn the Root Cosine asked
    // for below into Gaussian.
    set_modulation_type(PLIB_MODULATOR_APSK_QAM);
    set_apsk_qam_modulation(PLIB_CONST_16QAM);
    set_gray_enable(false);
    set_mfsk_modulation(PLIB_CONST_2FSK);
    set_fsk_deviation(600000);
    set_multitone_mode(false);
    // The rate comes before the spacing and the tone frequencies because it sets their limits; at
    // 10 MS/s all three values fit.
    set_multitone_sample_rate(10000000);
    if (m_multitoneFreqSpacing.value != m_multitoneFreqSpacing.clamped(5000000)) {
        m_multitoneFreqSpacing.value = m_multitoneFreqSpacing.clamped(5000000);
        _mark_change();
    }
    // Start goes first and pushes up a lower stop; stop then lands on the same 2 MHz without
    // pulling start down.
    set_multitone_start_freq(2000000);
    set_multitone_stop_freq(2000000);
    m_multitoneNumber.value = m_multitoneNumber.clamped(2);
    m_multitoneSingleSide = false;
    set_multitone_phase(0);
    set_filter_type(PLIB_FILTER_ROOT_COSINE);
    // Clamped to the range of the filter just set, so this has to follow set_filter_type.
    m_filterAlpha.value = m_filterAlpha.clamped(0.5);
    m_filterLength.value = m_filterLength.clamped(32);
    // Follows the filter as well: under Half Sine the lowest ratio is 8, and a 2 would have been
    // clamped to it.
    set_oversampling(2);
    reset_impairments();
    reset_crest();
    reset_time_structure();
    emit sig_update_ui();  // the values stored directly above reach the panels too
    emit sig_setting_changed();  // and count as a change (undo takes them as one step)
    // Comes after the changes above, so the preset counts as a clean design without a file, and
    // the update then computes it.
    mark_clean(QString());
    update();
}
