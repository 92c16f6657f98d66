#include "vm_waveform_file.h"

#include <QMap>
#include <optional>

#include <QFile>

#include <algorithm>

#include <QStringList>
#include <cmath>

#include "lib_signal_figures.h"
#include "plib.h"
#include "plib_func.h"
#include "vm_main.h"
#include "vm_state_file.h"
#include "vm_file_util.h"
#include "lib_phase_noise.h"

namespace {

QString g6(double v)
{
    return QString::number(v, 'g', 6);
}

// Beyond 32 bits the largest value, for the setter to clamp (not zero).
uint32_t to_u32(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return !ok ? 0 : value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}


int32_t name_value(bool (*find)(const std::string&, int32_t&), const QString& text)
{
    int32_t value = 0;
    return find(text.toStdString(), value) ? value : 0;
}

const QStringList NOISE_REFERENCES = {"SNR", "EsN0", "EbN0"};
const QStringList PHASE_PLANS = {"Random", "Zero", "Newman", "LowCrest"};

QString g10(double v)
{
    return QString::number(v, 'g', 10);
}

QStringList impairment_items(const vm_main_t& vm)
{
    return {"Impairments", vm.m_impairmentsEnable ? "On" : "Off",
            "NoiseEnable", vm.m_noiseEnable ? "On" : "Off",
            "NoiseReference", NOISE_REFERENCES.value(vm.m_noiseReference),
            "NoiseLevel", g10(vm.m_noiseLevel.value),
            "IQGainImbalance", g10(vm.m_iqGainImbalance.value),
            "IQQuadratureSkew", g10(vm.m_iqQuadratureSkew.value),
            "IOffset", g10(vm.m_iOffset.value),
            "QOffset", g10(vm.m_qOffset.value),
            "FrequencyOffset", g10(vm.applied_frequency_offset()),
            "PhaseNoiseEnable", vm.m_phaseNoiseEnable ? "On" : "Off",
            "PhaseNoiseProfile", vm.m_phaseNoiseProfile,
            "RandomSeed", QString::number(vm.m_randomSeed)};
}

// The impairment keys of a header; false for a key that is not one of them. A value that
// is not a number leaves its setting as it is.
bool apply_impairment_key(vm_main_t& vm, const QString& key, const QString& value)
{
    using setter_t = void (vm_main_t::*)(double);
    static const QMap<QString, setter_t> numbers = {
        {"NoiseLevel", &vm_main_t::set_noise_level}, {"IQGainImbalance", &vm_main_t::set_iq_gain_imbalance},
        {"IQQuadratureSkew", &vm_main_t::set_iq_quadrature_skew}, {"IOffset", &vm_main_t::set_i_offset},
        {"QOffset", &vm_main_t::set_q_offset}, {"FrequencyOffset", &vm_main_t::set_frequency_offset},
    };
    bool ok = false;
    if (numbers.contains(key)) {
        const double v = value.toDouble(&ok);
        if (ok)
            (vm.*numbers.value(key))(v);
    } else if (key == "Impairments") {
        vm.set_impairments_enable(value == "On");
    } else if (key == "NoiseEnable") {
        vm.set_noise_enable(value == "On");
    } else if (key == "NoiseReference") {
        vm.set_noise_reference(NOISE_REFERENCES.indexOf(value));
    } else if (key == "PhaseNoiseEnable") {
        vm.set_phase_noise_enable(value == "On");
    } else if (key == "PhaseNoiseProfile") {
        vm.set_phase_noise_profile(value);
    } else if (key == "MultitonePhase") {
        if (PHASE_PLANS.contains(value))
            vm.set_multitone_phase(PHASE_PLANS.indexOf(value));
    } else if (key == "CrestReduction") {
        vm.set_crest_reduction_enable(value == "On");
    } else if (key == "CrestTarget") {
        const double v = value.toDouble(&ok);
        if (ok)
            vm.set_crest_target(v);
    } else if (key == "RandomSeed") {
        const qulonglong seed = value.toULongLong(&ok);
        if (ok)
            vm.set_random_seed(seed);
    } else {
        return false;
    }
    return true;
}

QString percent(uint8_t byte)
{
    return QString("%%1").arg(byte, 2, 16, QChar('0')).toUpper();
}

// Characters beyond Latin-1 as %XX escapes of their UTF-8 bytes (toLatin1 would make them "?").
QString latin1_escaped(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF) {
            out += text[i];
            continue;
        }
        const int n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        for (char b : text.mid(i, n).toUtf8())
            out += percent(static_cast<uint8_t>(b));
        i += n - 1;
    }
    return out;
}

// Length of the valid UTF-8 character at p (0 when the bytes there are not one).
int utf8_length(const uint8_t* p, int left)
{
    const uint8_t b = p[0];
    const int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = c >= least[n] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    return valid ? n : 0;
}

}  // namespace

QString vm_waveform_file_t::header_file_name(const QByteArray& native_name)
{
    QString out;
    const auto* p = reinterpret_cast<const uint8_t*>(native_name.constData());
    for (int i = 0; i < native_name.size();) {
        const int n = utf8_length(p + i, native_name.size() - i);
        if (n == 0) {
            out += percent(p[i]);
            ++i;
        } else {
            out += QString::fromUtf8(native_name.constData() + i, n);
            i += n;
        }
    }
    return out;
}

QString vm_waveform_file_t::build_header(const vm_main_t& vm, const QString& file_name)
{
    QStringList items = {
        "FileType", "IQ",
        "Version", "2.0",
        // Commas would shift every later key when the file is read back.
        "FileName", latin1_escaped(QString(file_name).remove(',')),
        "DataSourceType", QString::fromStdString(plib_func_t::get_data_source_name(vm.m_selectedDataSourceType)),
        "SymbolLength", QString::number(vm.m_symbolLength.value),
        "SymbolRate", QString::number(vm.m_symbolRate.value),
        "ModulationType", vm.get_modulation_name(),
    };
    if (vm.m_modulationType == PLIB_MODULATOR_MFSK)
        items << "FskDeviation" << g6(vm.m_fskDeviation.value);
    const double sample_rate = vm.get_sample_rate();
    const double rms = vm.m_iqData.empty() ? 0.0 : plib_t::get_cplx_arr_rms(vm.m_iqData);
    items << "FilterType" << QString::fromStdString(plib_func_t::get_filter_name(vm.m_filterType))
          << "FilterBandwidth" << "0"
          << "FilterAlpha" << g6(vm.m_filterAlpha.value)
          << "FilterLength" << QString::number(vm.m_filterLength.value)
          << "OverSampling" << QString::number(vm.m_oversampling.value)
          << "ActualSampleLength" << QString::number(vm.m_symbolLength.value)
          << "SampleRate" << QString::number(sample_rate, 'f', 6)
          << "RMS" << QString::number(rms, 'f', 15);
    // Only when set, so that every file of a clean design keeps its bytes.
    if (vm.m_modulationType == PLIB_MODULATOR_MULTITONE && vm.m_multitonePhase != 0)
        items << "MultitonePhase" << PHASE_PLANS.value(vm.m_multitonePhase);
    if (vm.impairments_in_files())
        items << impairment_items(vm);
    if (vm.crest_in_files())
        items << "CrestReduction" << "On" << "CrestTarget" << g10(vm.m_crestTarget.value);
    items << "DataLength" << QString::number(vm.m_iqData.size())
          << "IQData";
    return items.join(',') + ',';
}

int16_t vm_waveform_file_t::encode_component(double x)
{
    if (std::isnan(x))
        x = 0.0;
    const double v = x * 32768.0;
    if (v >= 32768.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    // Saturate the coded integer itself: just above -1.0 the rounding gives -32768, and one
    // less would wrap to +32767, a full-scale spike of the wrong sign.
    const long coded = static_cast<long>(qRound(v)) - 1;
    return static_cast<int16_t>(std::max(-32768L, std::min(32767L, coded)));
}

QByteArray vm_waveform_file_t::encode_samples(const lib_iq_data_arr_t& samples)
{
    QByteArray bytes(static_cast<int>(samples.size() * 4), '\0');
    char* p = bytes.data();
    for (const auto& z : samples) {
        for (double part : {z.real(), z.imag()}) {
            const auto n = static_cast<uint16_t>(encode_component(part));
            *p++ = static_cast<char>(n & 0xFF);
            *p++ = static_cast<char>(n >> 8);
        }
    }
    return bytes;
}

QByteArray vm_waveform_file_t::build_file(const vm_main_t& vm, const QString& file_name)
{
    return build_header(vm, file_name).toLatin1() + encode_samples(vm.m_iqData);
}

int vm_waveform_file_t::header_end(const QByteArray& bytes)
{
    static const QByteArray marker = "IQData,";
    const int at = bytes.indexOf(marker);
    return at < 0 ? -1 : at + marker.size() - 1;
}

lib_iq_data_arr_t vm_waveform_file_t::decode_samples(const QByteArray& bytes, int offset)
{
    lib_iq_data_arr_t samples;
    const int n = bytes.size() - offset;
    samples.reserve(static_cast<size_t>((n + 3) / 4));
    for (int i = offset; i < bytes.size(); i += 4) {
        uint8_t b[4] = {0, 0, 0, 0};  // a short last group reads its missing bytes as zero
        for (int k = 0; k < 4 && i + k < bytes.size(); ++k)
            b[k] = static_cast<uint8_t>(bytes[i + k]);
        const auto re = static_cast<int16_t>(b[0] | (b[1] << 8));
        const auto im = static_cast<int16_t>(b[2] | (b[3] << 8));
        samples.emplace_back(decode_component(re), decode_component(im));
    }
    return samples;
}

namespace {

QString piece_text(const QByteArray& piece)
{
    const int zero = piece.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? piece : piece.left(zero));
}

bool is_unsigned(const QString& v)
{
    return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
}

bool is_finite(const QString& v)
{
    bool ok = false;
    return std::isfinite(v.toDouble(&ok)) && ok;
}

bool is_on_off(const QString& v)
{
    return v == "On" || v == "Off";
}

// Whether a header field's value can be read; fields that describe the file, not the
// design, take anything. Empty for a field the header does not know.
std::optional<bool> readable(const QString& key, const QString& v)
{
    int32_t code = 0;
    if (key == "DataSourceType")
        return plib_func_t::find_data_source_value(v.toStdString(), code);
    if (key == "ModulationType") {
        const bool known = plib_func_t::find_constellation_value(v.toStdString(), code);
        return known && plib_func_t::get_modulator_type(code) >= 0;
    }
    if (key == "FilterType")
        return plib_func_t::find_filter_value(v.toStdString(), code);
    if (QStringList{"SymbolLength", "SymbolRate", "FilterLength", "OverSampling"}.contains(key))
        return is_unsigned(v);
    if (key == "RandomSeed") {
        bool ok = false;
        v.toULongLong(&ok);  // 64 bits at most
        return is_unsigned(v) && ok;
    }
    if (QStringList{"FskDeviation", "FilterAlpha", "SampleRate", "NoiseLevel", "IQGainImbalance", "IQQuadratureSkew",
                    "IOffset", "QOffset", "FrequencyOffset"}
            .contains(key))
        return is_finite(v);
    if (QStringList{"Impairments", "NoiseEnable", "PhaseNoiseEnable", "CrestReduction"}.contains(key))
        return is_on_off(v);
    if (key == "NoiseReference")
        return NOISE_REFERENCES.contains(v);
    if (key == "MultitonePhase")
        return PHASE_PLANS.contains(v);
    if (key == "CrestTarget")
        return is_finite(v) && v.toDouble() >= 0.0 && v.toDouble() <= 20.0;
    if (key == "PhaseNoiseProfile") {
        std::vector<lib_phase_noise_point_t> points;
        std::string reason;
        return lib_phase_noise_t::parse_profile(v.toStdString(), points, reason);
    }
    if (QStringList{"FileType", "Version", "FileName", "FilterBandwidth", "ActualSampleLength", "RMS", "DataLength",
                    "IQData"}
            .contains(key))
        return true;
    return std::nullopt;
}

// The header fields whose value a setter may clamp, and the state-file key that holds it.
const QMap<QString, QString>& clamped_keys()
{
    static const QMap<QString, QString> keys = {
        {"SymbolLength", "m_symbolLength"}, {"SymbolRate", "m_symbolRate"},
        {"FskDeviation", "m_fskDeviation"}, {"FilterAlpha", "m_filterAlpha"},
        {"FilterLength", "m_filterLength"}, {"OverSampling", "m_oversampling"},
        {"NoiseLevel", "m_noiseLevel"}, {"IQGainImbalance", "m_iqGainImbalance"},
        {"IQQuadratureSkew", "m_iqQuadratureSkew"}, {"IOffset", "m_iOffset"},
        {"QOffset", "m_qOffset"}, {"CrestTarget", "m_crestTarget"},
    };
    return keys;
}

}  // namespace

bool vm_waveform_file_t::check_header(const QByteArray& header, QString& error, QStringList& unknown)
{
    const QList<QByteArray> pieces = header.split(',');
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString key = piece_text(pieces[i]);
        const QString value = piece_text(pieces[i + 1]);
        const std::optional<bool> ok = readable(key, value);
        if (!ok.has_value()) {
            unknown << key;
        } else if (!*ok) {
            error = QString("%1,%2 cannot be read").arg(key, value);
            if (key == "ModulationType")
                error += " (it names no built-in modulation; a custom constellation is not kept in a waveform file)";
            return false;
        }
    }
    return true;
}

QStringList vm_waveform_file_t::import_header(vm_main_t& vm, const QByteArray& header)
{
    const QList<QByteArray> pieces = header.split(',');
    // A header without the impairment keys is a clean design with clock-seeded randomness.
    bool impaired = false;
    for (int i = 0; i + 1 < pieces.size(); i += 2)
        impaired = impaired || piece_text(pieces[i]) == "Impairments";
    if (!impaired)
        vm.reset_impairments();
    if (!header.contains(",MultitonePhase,") && !header.startsWith("MultitonePhase,"))
        vm.set_multitone_phase(0);
    if (!header.contains(",CrestReduction,"))
        vm.reset_crest();
    // Twice, as for state files: values clamped against the previous settings in the
    // first pass come back in the second.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i + 1 < pieces.size(); i += 2)
            _apply_key(vm, piece_text(pieces[i]), piece_text(pieces[i + 1]));
    QStringList taken;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString key = piece_text(pieces[i]);
        if (!clamped_keys().contains(key))
            continue;
        const QString note = vm_state_file_t::taken_note(vm, clamped_keys().value(key), piece_text(pieces[i + 1]));
        if (!note.isEmpty())
            taken << key + note.mid(note.indexOf('='));
    }
    return taken;
}

bool vm_waveform_file_t::names_a_setting(const QByteArray& header)
{
    static const QStringList settings = {"DataSourceType", "SymbolLength", "SymbolRate", "ModulationType",
                                         "FskDeviation", "FilterType", "FilterAlpha", "FilterLength",
                                         "OverSampling", "SampleRate"};
    const QList<QByteArray> pieces = header.split(',');
    for (int i = 0; i + 1 < pieces.size(); i += 2)
        if (settings.contains(QString::fromLatin1(pieces[i])))
            return true;
    return false;
}

void vm_waveform_file_t::import_bytes(vm_main_t& vm, const QByteArray& bytes)
{
    const int end = header_end(bytes);
    if (end > 0)
        import_header(vm, bytes.left(end));
    // Without "IQData," the file has no header: samples start at byte 0.
    vm.m_iqData = decode_samples(bytes, end < 0 ? 0 : end + 1);
    // No spectrum comes with a file: the occupied bandwidth stays unknown until an update.
    vm.m_signalFigures = lib_signal_figures_t::compute(vm.m_iqData, {}, 0.0);
    vm.m_display = {};  // the charts compute their own from the recalled samples
    emit vm.sig_update_waveform_data();
}

QByteArray vm_waveform_file_t::read_head(const QString& path, QString* error, qint64* size)
{
    // Never open a FIFO or a device: reading it could wait for ever or never end.
    const QString not_file = vm_file_util_t::not_a_file(path);
    if (!not_file.isEmpty()) {
        if (error)
            *error = not_file;
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QByteArray();
    }
    if (size)
        *size = file.size();
    return file.read(MAX_HEADER);
}

void vm_waveform_file_t::_apply_key(vm_main_t& vm, const QString& key, const QString& value)
{
    if (key == "DataSourceType") {
        vm.set_data_source_type(name_value(&plib_func_t::find_data_source_value, value));
    } else if (key == "SymbolLength") {
        vm.set_symbol_length(to_u32(value));
    } else if (key == "SymbolRate") {
        bool ok = false;
        const qulonglong rate = value.toULongLong(&ok);
        vm.set_symbol_rate(ok ? rate : 0);
    } else if (key == "ModulationType") {
        const int32_t t = name_value(&plib_func_t::find_constellation_value, value);
        const int32_t family = plib_func_t::get_modulator_type(t);
        vm.set_modulation_type(family);
        if (family == PLIB_MODULATOR_APSK_QAM)
            vm.set_apsk_qam_modulation(t);
        else if (family == PLIB_MODULATOR_MFSK)
            vm.set_mfsk_modulation(t);
    } else if (key == "FskDeviation") {
        vm.set_fsk_deviation(value.toDouble());
    } else if (key == "FilterType") {
        vm.set_filter_type(name_value(&plib_func_t::find_filter_value, value));
    } else if (key == "FilterAlpha") {
        vm.set_filter_alpha(value.toDouble());
    } else if (key == "FilterLength") {
        vm.set_filter_length(to_u32(value));
    } else if (key == "OverSampling") {
        vm.set_oversampling(to_u32(value));
    } else if (key == "SampleRate" && vm.m_modulationType == PLIB_MODULATOR_MULTITONE) {
        vm.set_multitone_sample_rate(value.toDouble());
    } else {
        apply_impairment_key(vm, key, value);
    }
}
