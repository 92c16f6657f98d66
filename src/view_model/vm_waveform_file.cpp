#include "vm_waveform_file.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "lib_export.h"
#include "lib_signal_figures.h"
#include "plib.h"
#include "vm_file_util.h"
#include "vm_main.h"
#include "vm_setting_table.h"
#include "vm_state_file.h"

namespace {

// The first field of each block written only when the design uses it: a header without
// it means the block's settings at their clean values.
const vm_setting_t* block_head(vm_header_when_t when)
{
    const vm_setting_t* head = nullptr;
    for (const vm_setting_t& row : vm_setting_table_t::rows())
        if (row.header_when == when && (head == nullptr || row.header_at < head->header_at))
            head = &row;
    return head;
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
    // The settings' fields where the table places them, among the fields that describe the
    // file rather than the design.
    struct field_t {
        int at;
        QString key;
        QString value;
    };
    const double rms = vm.m_iqData.empty() ? 0.0 : plib_t::get_cplx_arr_rms(vm.m_iqData);
    std::vector<field_t> fields = {
        {0, "FileType", "IQ"},
        {1, "Version", "2.0"},
        // Commas would shift every later key when the file is read back.
        {2, "FileName", latin1_escaped(QString(file_name).remove(','))},
        {65, "FilterBandwidth", "0"},
        {100, "ActualSampleLength", QString::number(vm.m_symbolLength.value)},
        {110, "SampleRate", QString::number(vm.get_sample_rate(), 'f', 6)},
        {120, "RMS", QString::number(rms, 'f', 15)},
        {1000, "DataLength", QString::number(vm.m_iqData.size())},
    };
    for (const vm_setting_t& row : vm_setting_table_t::rows())
        if (vm_setting_table_t::in_header(row, vm))
            fields.push_back({row.header_at, row.header, vm_setting_table_t::header_value(row, vm)});
    std::stable_sort(fields.begin(), fields.end(), [](const field_t& a, const field_t& b) { return a.at < b.at; });
    QStringList items;
    for (const field_t& f : fields)
        items << f.key << f.value;
    items << "IQData";
    return items.join(',') + ',';
}

int16_t vm_waveform_file_t::encode_component(double x)
{
    // The saturation is the coded integer's: just above -1.0 the rounding gives -32768, and
    // one less would wrap to +32767, a full-scale spike of the wrong sign.
    return lib_export_t::native_code(x);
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

// Whether a header field's value can be read; fields that describe the file, not the
// design, take anything. Empty for a field the header does not know.
std::optional<bool> readable(const QString& key, const QString& v)
{
    if (const vm_setting_t* row = vm_setting_table_t::by_header(key))
        return vm_setting_table_t::readable(*row, v);
    if (key == "SampleRate") {
        bool ok = false;
        return std::isfinite(v.toDouble(&ok)) && ok;
    }
    if (QStringList{"FileType", "Version", "FileName", "FilterBandwidth", "ActualSampleLength", "RMS", "DataLength",
                    "IQData"}
            .contains(key))
        return true;
    return std::nullopt;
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
    // A header without the impairment keys is a clean design with clock-seeded randomness;
    // one without the tone phases or the crest reduction has neither.
    const auto holds = [&pieces](vm_header_when_t when) {
        const QString head = block_head(when)->header;
        for (int i = 0; i + 1 < pieces.size(); i += 2)
            if (piece_text(pieces[i]) == head)
                return true;
        return false;
    };
    if (!holds(vm_header_when_t::IMPAIRMENTS))
        vm.reset_impairments();
    if (!holds(vm_header_when_t::MULTITONE_PHASE))
        vm.set_multitone_phase(0);
    if (!holds(vm_header_when_t::CREST))
        vm.reset_crest();
    vm.reset_time_structure();  // a waveform file's header holds none
    // Twice, as for state files: values clamped against the previous settings in the
    // first pass come back in the second.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i + 1 < pieces.size(); i += 2)
            _apply_key(vm, piece_text(pieces[i]), piece_text(pieces[i + 1]));
    QStringList taken;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString key = piece_text(pieces[i]);
        const vm_setting_t* row = vm_setting_table_t::by_header(key);
        if (row == nullptr || !row->range)
            continue;  // only a ranged setting is clamped
        const QString note = vm_state_file_t::taken_note(vm, row->key, piece_text(pieces[i + 1]));
        if (!note.isEmpty())
            taken << key + note.mid(note.indexOf('='));
    }
    return taken;
}

bool vm_waveform_file_t::names_a_setting(const QByteArray& header)
{
    // The design's own fields (not the impairments, tone phases or crest reduction).
    const QList<QByteArray> pieces = header.split(',');
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString field = QString::fromLatin1(pieces[i]);
        const vm_setting_t* row = vm_setting_table_t::by_header(field);
        if (field == "SampleRate" ||
            (row != nullptr && (row->header_when == vm_header_when_t::ALWAYS || row->header_when == vm_header_when_t::MFSK)))
            return true;
    }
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
    // The sample rate is derived, but a multitone design is made at the rate it names.
    if (key == "SampleRate" && vm.m_modulationType == PLIB_MODULATOR_MULTITONE)
        vm.set_multitone_sample_rate(value.toDouble());
    else
        vm_setting_table_t::apply_header(vm, key, value);
}
