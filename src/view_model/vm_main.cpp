#include "vm_main.h"

#include <QApplication>
#include <QMainWindow>
#include <cmath>

#include "dp_main.h"
#include "lib_common.h"
#include "lib_constellation_fsk.h"
#include "lib_modulation_apsk_qam.h"
#include "plib_func.h"
#include "ui_dialog_waiting_box.h"
#include "vm_file_util.h"

namespace {
constexpr int OQPSK = 4;
constexpr int MSK = 25;
constexpr int HALF_SINE = 4;
constexpr int GAUSSIAN = 3;
constexpr double MAX_SAMPLE_RATE = 8000000000.0;  // the highest sample rate produced
}  // namespace

vm_main_t* vm_main_t::instance()
{
    static vm_main_t* vm = new vm_main_t();  // lives until process exit
    return vm;
}

vm_main_t::vm_main_t()
{
    _rule_oversampling_range();
}

void vm_main_t::connect_worker()
{
    connect(this, &vm_main_t::sig_start_calc_and_update_waveform, dp_main_t::instance(),
            &dp_main_t::update_waveform);
    // Queued (as it is across the threads anyway): the slot then owns the event's copy of
    // the arrays and takes them over instead of copying them once more.
    connect(dp_main_t::instance(), &dp_main_t::sig_waveform_data_ready, this, &vm_main_t::_update_waveform_data,
            Qt::QueuedConnection);
}

void vm_main_t::_mark_change()
{
    m_blinkState = true;
    emit sig_blink(true);
    emit sig_update_ui();
}

template <typename T>
bool vm_main_t::_store(vm_range_t<T>& range, T value)
{
    if (value == range.value)
        return false;  // nothing at all for an unchanged value
    const T v = range.clamped(value);
    if constexpr (std::is_floating_point_v<T>) {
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

bool vm_main_t::_is_oqpsk() const
{
    return m_modulationType == PLIB_MODULATOR_APSK_QAM && m_selectedApskQamModulation == OQPSK;
}

bool vm_main_t::_is_msk_selected() const
{
    return m_selectedMfskModulation == MSK;
}

const lib_constellation_map_t& vm_main_t::get_constellation_map() const
{
    return m_modulationType == PLIB_MODULATOR_CUSTOM ? m_customConstellationData : m_constellationMap;
}

double vm_main_t::get_sample_rate() const
{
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
    if (type == m_selectedDataSourceType)
        return;
    m_selectedDataSourceType = type;
    _mark_change();
}

void vm_main_t::set_custom_bits(const QString& bits)
{
    if (bits == m_customBits)
        return;
    m_customBits = bits;
    _mark_change();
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
    _rule_fsk_deviation_range();
}

void vm_main_t::set_modulation_type(int family)
{
    if (family == m_modulationType || family < 0 || family > 3)
        return;
    m_modulationType = family;
    _mark_change();
    if (family == PLIB_MODULATOR_APSK_QAM)
        _rebuild_constellation_map();
    else if (family == PLIB_MODULATOR_MFSK)
        _rebuild_fsk_dev_table();
    else if (family == PLIB_MODULATOR_CUSTOM)
        emit sig_update_constellation();
    _rule_fsk_deviation_range();
    if (family == PLIB_MODULATOR_MFSK)
        _rule_msk_filter();
    _rule_bits_per_symbol();
}

void vm_main_t::set_apsk_qam_modulation(int type)
{
    if (type == m_selectedApskQamModulation || type < 0 || type > 23)
        return;
    m_selectedApskQamModulation = type;
    _mark_change();
    _rebuild_constellation_map();
    _rule_bits_per_symbol();
}

void vm_main_t::set_gray_enable(bool enable)
{
    if (enable == m_grayEnable)
        return;
    m_grayEnable = enable;
    _mark_change();
    _rebuild_constellation_map();
}

void vm_main_t::set_mfsk_modulation(int type)
{
    if (type == m_selectedMfskModulation || type < 24 || type > 28)
        return;
    m_selectedMfskModulation = type;
    _mark_change();
    _rule_fsk_deviation_range();
    _rebuild_fsk_dev_table();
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
    if (mode == m_multitoneMode)
        return;
    m_multitoneMode = mode;
    _mark_change();
}

void vm_main_t::set_multitone_sample_rate(double rate)
{
    if (!_store(m_multitoneSampleRate, rate))
        return;
    _rule_multitone_ranges();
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
    if (single == m_multitoneSingleSide)
        return;
    m_multitoneSingleSide = single;
    _mark_change();
}

void vm_main_t::set_multitone_notch_enable(bool enable)
{
    if (enable == m_multitoneNotchEnable)
        return;
    m_multitoneNotchEnable = enable;
    _mark_change();
}

void vm_main_t::set_multitone_notch_start_freq(double freq)
{
    if (!_store(m_multitoneNotchStartFreq, freq))
        return;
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
    if (map == m_customConstellationData)  // same keys with exactly equal points
        return;
    m_customConstellationData = map;
    _mark_change();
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
    m_showConstellationSymbol = show;
    emit sig_update_ui();
    emit sig_update_constellation();
}

void vm_main_t::set_filter_type(int type)
{
    if (type == m_filterType)
        return;
    if (!_is_oqpsk()) {
        if (type == HALF_SINE) {
            emit sig_update_ui();
            return;
        }
        if (m_modulationType == PLIB_MODULATOR_MFSK && _is_msk_selected())
            type = GAUSSIAN;
    }
    if (type == m_filterType) {
        emit sig_update_ui();
        return;
    }
    _store_filter_type(type);
}

void vm_main_t::_store_filter_type(int type)
{
    if (type < 0 || type > 4)
        type = 0;
    m_filterType = type;
    m_blinkState = true;
    emit sig_blink(true);
    _rule_filter_alpha_range();
    _rule_filter_length_range();
    _rule_oversampling_range();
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
    if (!(ratio % 2 != 0 && _is_oqpsk()))
        _store(m_oversampling, ratio);
    _rule_fsk_deviation_range();
    _rule_symbol_rate_range();
}

// ---- range and dependency rules ----

void vm_main_t::_rule_fsk_deviation_range()
{
    m_fskDeviation.max = 0.8 * static_cast<double>(m_symbolRate.value) * m_oversampling.value;
    m_fskDeviation.min = 0.0;
    m_fskDeviation.reclamp();
    m_fskDeviation.enabled = m_modulationType == PLIB_MODULATOR_MFSK && !_is_msk_selected();
    _rebuild_fsk_dev_table();
    emit sig_update_ui();
}

void vm_main_t::_rule_filter_alpha_range()
{
    if (m_filterType >= 1 && m_filterType <= 3) {
        m_filterAlpha.enabled = true;
        if (m_filterType == GAUSSIAN) {
            m_filterAlpha.min = 0.1;
            m_filterAlpha.max = 5.0;
        } else {
            m_filterAlpha.min = 0.01;
            m_filterAlpha.max = 1.0;
        }
        m_filterAlpha.reclamp();
    } else {
        m_filterAlpha.enabled = false;
    }
    emit sig_update_ui();
}

void vm_main_t::_rule_filter_length_range()
{
    if (m_filterType >= 1 && m_filterType <= 3) {
        m_filterLength.min = 1;
        m_filterLength.max = std::min<uint32_t>(m_symbolLength.value, 512);
        m_filterLength.value = std::min(m_filterLength.max, std::max<uint32_t>(m_filterLength.value, 1));
        m_filterLength.enabled = true;
    } else {
        m_filterLength.enabled = false;
        emit sig_update_ui();
    }
}

void vm_main_t::_rule_oversampling_range()
{
    m_oversampling.min = m_filterType == HALF_SINE ? 8 : 2;
    m_oversampling.value = std::max(m_oversampling.min, std::min<uint32_t>(m_oversampling.value, 32));
    const auto cap = static_cast<uint32_t>(
        std::min<double>(std::floor(MAX_SAMPLE_RATE / static_cast<double>(m_symbolRate.value)), 32.0));
    if (cap >= m_oversampling.min) {
        m_oversampling.max = cap;
        m_oversampling.value = std::min(m_oversampling.value, cap);
    } else {
        m_oversampling.max = 32;
    }
    emit sig_update_ui();
}

void vm_main_t::_rule_symbol_rate_range()
{
    m_symbolRate.min = 250;
    m_symbolRate.max = static_cast<uint64_t>(std::floor(MAX_SAMPLE_RATE / m_oversampling.value));
    m_symbolRate.reclamp();
    emit sig_update_ui();
}

void vm_main_t::_rule_multitone_ranges()
{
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
    const int points = lib_common_t::get_constellation_point(m_selectedMfskModulation);
    lib_constellation_fsk_t::generate_default_fsk_constellation(static_cast<uint32_t>(points), m_fskDevTable, false);
    emit sig_update_fsk_dev_table_data();
}

void vm_main_t::_rebuild_constellation_map()
{
    m_constellationMap = lib_modulation_apsk_qam_t::generate_default_constellation_map(
        plib_func_t::transfer_constellation_type(m_selectedApskQamModulation), m_grayEnable);
    emit sig_update_constellation();
}

void vm_main_t::_rule_msk_filter()
{
    if (_is_msk_selected() && m_filterType != GAUSSIAN)
        _store_filter_type(GAUSSIAN);
}

// ---- update, result, preset ----

plib_modulation_config_t vm_main_t::build_config() const
{
    plib_modulation_config_t c;
    c.modulator_type = static_cast<plib_modulator_type_t>(m_modulationType);
    c.symbol_rate = static_cast<uint32_t>(m_symbolRate.value & 0xFFFFFFFFULL);
    c.oversampling_ratio = m_oversampling.value;
    c.symbol_length = m_symbolLength.value;
    c.gray_enable = m_grayEnable;
    c.filter = {static_cast<plib_filter_type_t>(m_filterType), m_filterAlpha.value, m_filterLength.value};
    c.data_source_type = plib_func_t::transfer_data_source_type(m_selectedDataSourceType);
    if (m_selectedDataSourceType == PLIB_DATA_SOURCE_USER || m_selectedDataSourceType == PLIB_DATA_SOURCE_CUSTOM)
        c.bit_arr = plib_func_t::bit_string_to_arr(m_customBits.toStdString());
    if (m_modulationType == PLIB_MODULATOR_APSK_QAM)
        c.constellation_type = static_cast<plib_constellation_type_t>(m_selectedApskQamModulation);
    else if (m_modulationType == PLIB_MODULATOR_MFSK)
        c.constellation_type = static_cast<plib_constellation_type_t>(m_selectedMfskModulation);
    else if (m_modulationType == PLIB_MODULATOR_CUSTOM)
        c.constellation_type = PLIB_CONST_CUSTOM;
    if (m_modulationType == PLIB_MODULATOR_CUSTOM)
        c.constellation_map = m_customConstellationData;
    if (m_modulationType == PLIB_MODULATOR_MULTITONE) {
        c.multitone = {m_multitoneMode,
                       m_multitoneSampleRate.value,
                       m_multitoneNumber.value,
                       m_multitoneSingleSide,
                       m_multitoneFreqSpacing.value,
                       m_multitoneStartFreq.value,
                       m_multitoneStopFreq.value,
                       m_multitoneNotchEnable,
                       m_multitoneNotchStartFreq.value,
                       m_multitoneNotchStopFreq.value};
    }
    c.fsk_deviation = static_cast<uint32_t>(m_fskDeviation.value);
    return c;
}

void vm_main_t::_show_waiting_box()
{
    QWidget* window = vm_file_util_t::main_window();
    if (window == nullptr)
        return;  // no window (command line, tests): nothing to cover
    auto* box = ui_dialog_waiting_box_t::create("Updating Waveform, please wait...", window, 100, 1000);
    // Closed when the result has been stored: a queued connection to the worker's signal
    // itself would copy both arrays (up to 118 MB) once more just to close the box.
    connect(this, &vm_main_t::sig_update_waveform_data, box, &ui_dialog_waiting_box_t::request_close);
}

void vm_main_t::update()
{
    m_blinkState = false;
    emit sig_blink(false);
    const plib_modulation_config_t config = build_config();
    _show_waiting_box();
    emit sig_start_calc_and_update_waveform(config);
}

void vm_main_t::compute_now()
{
    auto connection = connect(dp_main_t::instance(), &dp_main_t::sig_waveform_data_ready, this,
                              [this](const lib_iq_data_arr_t& iq, const lib_iq_data_arr_t& spectrum) {
                                  m_iqData = iq;
                                  m_spectrumData = spectrum;
                              },
                              Qt::DirectConnection);
    dp_main_t::instance()->update_waveform(build_config());
    disconnect(connection);
    emit sig_update_waveform_data();
}

void vm_main_t::_update_waveform_data(const lib_iq_data_arr_t& iqDataMap, const lib_iq_data_arr_t& spectrumDataMap)
{
    // The arrays are this queued call's own copies (see connect_worker): take them over.
    m_iqData = std::move(const_cast<lib_iq_data_arr_t&>(iqDataMap));
    m_spectrumData = std::move(const_cast<lib_iq_data_arr_t&>(spectrumDataMap));
    emit sig_update_waveform_data();
}

void vm_main_t::preset()
{
    set_data_source_type(PLIB_DATA_SOURCE_PN9);
    set_symbol_length(512);
    set_symbol_rate(1000000);
    set_modulation_type(PLIB_MODULATOR_APSK_QAM);
    set_apsk_qam_modulation(PLIB_CONST_16QAM);
    set_gray_enable(false);
    set_mfsk_modulation(PLIB_CONST_2FSK);
    set_fsk_deviation(600000);
    set_multitone_mode(false);
    set_multitone_sample_rate(10000000);
    if (m_multitoneFreqSpacing.value != m_multitoneFreqSpacing.clamped(5000000)) {
        m_multitoneFreqSpacing.value = m_multitoneFreqSpacing.clamped(5000000);
        _mark_change();
    }
    set_multitone_start_freq(2000000);
    set_multitone_stop_freq(2000000);
    m_multitoneNumber.value = m_multitoneNumber.clamped(2);
    m_multitoneSingleSide = false;
    set_filter_type(PLIB_FILTER_ROOT_COSINE);
    m_filterAlpha.value = m_filterAlpha.clamped(0.5);
    m_filterLength.value = m_filterLength.clamped(32);
    set_oversampling(2);
    update();
}
