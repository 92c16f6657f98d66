/*
 * Turns a model's samples into the bytes an export profile asks for, and words the result for
 * people and for JSON. The path runs through build(): it chooses the markers, lets the library
 * plan the length and encode the words, and gives them to the writer of the container. The npy,
 * wav and mat writers wrap the encoded words, while csv formats the samples anew. A refusal comes
 * back as a result with ok unset and the reason in error. Nothing is kept between calls.
 */
#include "vm_export.h"

#include <cmath>
#include <cstring>

#include "vm_frame_annotations.h"
#include "vm_main.h"

namespace {

// Writes the low byte first whatever the host's order: 0x0102 in 2 bytes becomes 02 01. Bits above
// the given width are dropped.
void put_le(QByteArray& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Every level that is not finite is shown as "-inf", NaN included.
QString db_text(double db)
{
    return std::isfinite(db) ? QString::number(db, 'f', 2) : QString("-inf");
}

}  // namespace

QString vm_export_result_t::summary(const vm_export_profile_t& p) const
{
    return QString("%1: %2, %3 bytes, %4, %5 clipped")
        .arg(p.name, vm_export_t::length_text(plan))
        .arg(bytes.size())
        .arg(vm_export_t::level_text(rms_dbfs, peak_dbfs))
        .arg(clipped);
}

QString vm_export_t::level_text(double rms_dbfs, double peak_dbfs)
{
    return QString("RMS %1 dBFS, peak %2 dBFS").arg(db_text(rms_dbfs), db_text(peak_dbfs));
}

bool vm_export_t::download_payload(const vm_main_t& vm, const vm_export_profile_t& p, QByteArray& payload,
                                   QMap<QString, QString>& values, QString& error)
{
    const vm_export_result_t r = build(vm, p, p.commands.name);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    // The outputs are touched only after a successful build, so a refusal leaves the caller's
    // payload and values as they were.
    payload = r.bytes;
    // Fifteen digits keep a rate such as 122880000 in plain form; the default six would give
    // 1.2288e+08.
    values = {{"name", p.commands.name},
              {"length", QString::number(r.plan.samples)},
              {"sample_rate", QString::number(vm.get_sample_rate(), 'g', 15)},
              {"rms_dbfs", db_text(r.rms_dbfs)},
              {"peak_dbfs", db_text(r.peak_dbfs)}};
    return true;
}

QByteArray vm_export_t::marker_path(const QByteArray& path, const vm_export_profile_t& p)
{
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    // The dot counts only behind at least one character of the file name. "a/wave.bin" gives the
    // stem "a/wave", while "out.d/wave" and ".hidden" are kept whole and just get the extension
    // added.
    const QByteArray stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + '.' + p.marker_extension.toUtf8();
}

QString vm_export_t::length_text(const lib_export_t::length_plan_t& plan)
{
    // 3000 samples in 3 repetitions read "3000 samples (3 repetitions of 1000)". Zero repetitions,
    // as a failed plan may hold, must not reach the division.
    return QString("%1 samples (%2 repetition%3 of %4)")
        .arg(plan.samples)
        .arg(plan.repetitions)
        .arg(plan.repetitions == 1 ? "" : "s")
        .arg(plan.repetitions > 0 ? plan.samples / plan.repetitions : 0);
}

QByteArray vm_export_t::npy(const lib_export_t::encoded_t& e, uint64_t samples, const lib_export_profile_t& p)
{
    // Version 1.0: magic, header length, a Python dict padded with spaces so that the data
    // start on a multiple of 64 bytes.
    const bool is_float = p.word == lib_export_profile_t::word_t::FLOAT32;
    const char order = p.big_endian ? '>' : '<';
    const QString descr = is_float                     ? QString("%1c8").arg(order)
        : p.word == lib_export_profile_t::word_t::INT8 ? QString("|i1")
                                                       : QString("%1i2").arg(order);
    const QString shape = is_float ? QString("(%1,)").arg(samples) : QString("(%1, 2)").arg(samples);
    QByteArray dict = QString("{'descr': '%1', 'fortran_order': False, 'shape': %2, }").arg(descr, shape).toLatin1();
    // Ten bytes stand before the dict (magic 6, version 2, length 2) and one newline ends it. A
    // dict of 70 characters makes 81, so 47 spaces bring the total to 128. The outer remainder
    // adds none when the size already fits.
    const int unpadded = 10 + dict.size() + 1;
    dict.append(QByteArray((64 - unpadded % 64) % 64, ' '));
    dict.append('\n');
    // The length is given because the text holds a zero byte, at which it would otherwise end.
    QByteArray out("\x93NUMPY\x01\x00", 8);
    put_le(out, static_cast<uint64_t>(dict.size()), 2);
    out.append(dict);
    out.append(reinterpret_cast<const char*>(e.bytes.data()), static_cast<int>(e.bytes.size()));
    return out;
}

QByteArray vm_export_t::wav(const lib_export_t::encoded_t& e, uint64_t samples, double sample_rate,
                            const lib_export_profile_t& p)
{
    const bool is_float = p.word == lib_export_profile_t::word_t::FLOAT32;
    const int bits = is_float ? 32 : 16;
    // The header holds a whole number of hertz, so a fractional rate is rounded.
    const uint32_t rate = static_cast<uint32_t>(std::lround(sample_rate));
    const uint32_t data_bytes = static_cast<uint32_t>(e.bytes.size());
    // The level goes into the file's comment (a LIST INFO chunk after the data, which
    // readers that do not know it step over).
    QByteArray comment = level_text(e.rms_dbfs, e.peak_dbfs).toLatin1();
    // The text ends in a zero and is filled to an even length, as RIFF chunks start on even
    // offsets: "RMS -12.00 dBFS, peak -3.00 dBFS" has 32 characters and takes 34 bytes.
    comment.append('\0');
    if (comment.size() % 2 != 0)
        comment.append('\0');
    QByteArray info("INFOICMT");
    put_le(info, static_cast<uint64_t>(comment.size()), 4);
    info += comment;
    QByteArray out;
    out.append("RIFF");
    // Counts everything after this field and must change with any chunk: WAVE, fmt, fact for
    // floats, data with its padding, LIST. For 16-bit words with 400 data bytes and a 34-byte
    // comment, info is 46 and the sum is 4 + 24 + 8 + 400 + 8 + 46 = 490.
    put_le(out, 4 + (8 + 16) + (is_float ? 8 + 4 : 0) + 8 + data_bytes + (data_bytes % 2) + 8 + info.size(), 4);
    out.append("WAVEfmt ");
    put_le(out, 16, 4);
    put_le(out, is_float ? 3 : 1, 2);  // IEEE float or PCM
    put_le(out, 2, 2);  // I and Q
    put_le(out, rate, 4);
    put_le(out, uint64_t(rate) * 2 * (bits / 8), 4);
    put_le(out, 2 * (bits / 8), 2);
    put_le(out, bits, 2);
    if (is_float) {  // non-PCM data carries its frame count
        out.append("fact");
        put_le(out, 4, 4);
        put_le(out, samples, 4);
    }
    out.append("data");
    put_le(out, data_bytes, 4);
    out.append(reinterpret_cast<const char*>(e.bytes.data()), static_cast<int>(e.bytes.size()));
    // The padding byte is not part of the chunk's own size, but the RIFF size above includes it.
    if (data_bytes % 2 != 0)
        out.append('\0');
    out.append("LIST");
    put_le(out, static_cast<uint64_t>(info.size()), 4);
    out += info;
    return out;
}

QByteArray vm_export_t::csv(const lib_iq_data_arr_t& x, uint32_t repetitions, double sample_rate,
                            const lib_export_profile_t& p, const lib_export_t::encoded_t& e,
                            const std::vector<uint8_t>& markers)
{
    // The samples are scaled here because the rows come from x and not from the encoded words: 6
    // dB of headroom multiplies them by about 0.501. The encoded result supplies just the two
    // levels.
    const double backoff = std::pow(10.0, -p.headroom_db / 20.0);
    const bool with_markers = markers.size() == x.size();
    QByteArray one;
    for (size_t j = 0; j < x.size(); ++j) {
        one += QByteArray::number(x[j].real() * backoff, 'g', 9) + ',' +
            QByteArray::number(x[j].imag() * backoff, 'g', 9);
        // Channel m is bit m, so a marker byte of 5 adds ",1,0,1,0".
        for (int m = 0; with_markers && m < 4; ++m)
            one += (markers[j] >> m & 1) != 0 ? ",1" : ",0";
        one += '\n';
    }
    QByteArray out = "# SampleRate=" + QByteArray::number(sample_rate, 'g', 15) +
        "\n# RMS=" + db_text(e.rms_dbfs).toLatin1() + " dBFS\n# Peak=" + db_text(e.peak_dbfs).toLatin1() + " dBFS\n" +
        (with_markers ? "I,Q,m1,m2,m3,m4\n" : "I,Q\n");
    out.reserve(out.size() + one.size() * static_cast<int>(repetitions));
    // One period is formatted once and then copied, since the repetitions are identical.
    for (uint32_t r = 0; r < repetitions; ++r)
        out += one;
    return out;
}

namespace {

// One MAT v5 data element: its type, its bytes, padded to 8.
void mat_element(QByteArray& out, uint32_t type, const QByteArray& data)
{
    // The size field leaves out the padding: 12 bytes of data are recorded as 12 and followed by 4
    // zeros, and 16 bytes get none.
    put_le(out, type, 4);
    put_le(out, static_cast<uint64_t>(data.size()), 4);
    out += data;
    out.append(QByteArray((8 - data.size() % 8) % 8, '\0'));
}

// A real matrix rows x 1 of one class: flags, dimensions, name, data.
QByteArray mat_matrix(const QByteArray& name, uint32_t array_class, uint32_t data_type, const QByteArray& data,
                      uint64_t rows)
{
    // The parts are gathered first because the enclosing element states their total size ahead of
    // them. Their order is fixed by the format.
    QByteArray body, flags, dims;
    put_le(flags, array_class, 4);
    put_le(flags, 0, 4);
    mat_element(body, 6, flags);  // miUINT32
    put_le(dims, rows, 4);
    put_le(dims, 1, 4);
    mat_element(body, 5, dims);  // miINT32
    mat_element(body, 1, name);  // miINT8
    mat_element(body, data_type, data);
    QByteArray out;
    mat_element(out, 14, body);  // miMATRIX
    return out;
}

}  // namespace

QByteArray vm_export_t::mat(const lib_export_t::encoded_t& e, uint64_t samples, double sample_rate,
                            const lib_export_profile_t& p, const std::vector<uint8_t>& markers, uint32_t repetitions)
{
    QByteArray text = "MATLAB 5.0 MAT-file, written by Tarvex";
    // The file header is 128 bytes: 116 of text, 8 for the subsystem, 2 for the version and 2 for
    // the byte order mark.
    text.append(QByteArray(116 - text.size(), ' '));
    QByteArray out = text;
    out.append(QByteArray(8, '\0'));  // no subsystem data
    put_le(out, 0x0100, 2);
    out.append("IM");  // little-endian
    // The words are interleaved I, Q: each variable takes every other one.
    const bool is_float = p.word == lib_export_profile_t::word_t::FLOAT32;
    const int word = static_cast<int>(lib_export_t::word_bytes(p));
    QByteArray parts[2];
    const char* bytes = reinterpret_cast<const char*>(e.bytes.data());
    // Word c of sample j starts at (2j + c) times the word size: Q of sample 3 in 16-bit words is
    // at byte 14.
    for (uint64_t j = 0; j < samples; ++j)
        for (int c = 0; c < 2; ++c)
            parts[c].append(bytes + (2 * j + static_cast<uint64_t>(c)) * static_cast<uint64_t>(word), word);
    // Classes: int16 10 (miINT16 3), int8 8 (miINT8 1), single 7 (miSINGLE 7); fs a double.
    const uint32_t array_class = is_float ? 7 : word == 1 ? 8 : 10;
    const uint32_t data_type = is_float ? 7 : word == 1 ? 1 : 3;
    out += mat_matrix("I", array_class, data_type, parts[0], samples);
    out += mat_matrix("Q", array_class, data_type, parts[1], samples);
    const auto scalar = [&out](const QByteArray& name, double v) {
        QByteArray value(8, '\0');
        std::memcpy(value.data(), &v, 8);
        out += mat_matrix(name, 6, 9, value, 1);  // mxDOUBLE, miDOUBLE
    };
    scalar("fs", sample_rate);
    scalar("rms_dbfs", e.rms_dbfs);
    scalar("peak_dbfs", e.peak_dbfs);
    // The markers cover one period, while the matrix is declared with a row for each exported
    // sample, so they are repeated as often as the waveform.
    if (!markers.empty()) {  // mxUINT8, miUINT8: one byte a sample, channel m in bit m
        QByteArray tiled;
        tiled.reserve(static_cast<int>(markers.size() * repetitions));
        for (uint32_t r = 0; r < repetitions; ++r)
            tiled.append(reinterpret_cast<const char*>(markers.data()), static_cast<int>(markers.size()));
        out += mat_matrix("markers", 9, 2, tiled, samples);
    }
    return out;
}

QJsonObject vm_export_t::plan_json(const vm_main_t& vm, const vm_export_profile_t& p)
{
    // Only plans the length and encodes nothing, so it can tell the size before an export is made.
    const lib_export_t::length_plan_t plan = lib_export_t::plan_length(vm.m_iqData.size(), p.coding);
    QJsonObject out{{"profile", p.name}, {"headroom_db", p.coding.headroom_db}};
    // A failed plan returns the profile, its headroom and the error, without any of the figures.
    if (!plan.ok) {
        out.insert("error", QString::fromStdString(plan.error));
        return out;
    }
    const double fs = vm.get_sample_rate();
    out.insert("samples", static_cast<double>(plan.samples));
    out.insert("repetitions", static_cast<double>(plan.repetitions));
    out.insert("seconds", fs > 0 ? static_cast<double>(plan.samples) / fs : 0.0);
    out.insert("bytes", static_cast<double>(plan.samples * lib_export_t::sample_bytes(p.coding)));
    return out;
}

// Refusals are checked before encoding, and each returns with ok unset and a reason. The writers
// can therefore rely on a valid plan and on markers that are either empty or as long as the
// design.
vm_export_result_t vm_export_t::build(const vm_main_t& vm, const vm_export_profile_t& p, const QString& file_name,
                                      const std::vector<uint8_t>& given)
{
    vm_export_result_t r;
    const lib_iq_data_arr_t& x = vm.m_iqData;
    const lib_frame_layout_t* layout = vm.m_signalFigures.frame.get();
    // Markers given by the caller take the place of the frame's own, which serve only when none
    // are given.
    const std::vector<uint8_t>& markers = given.empty() && layout != nullptr ? layout->markers : given;
    // Markers in which no channel is used count as none, so their length does not matter.
    const bool marked = lib_export_t::channels_used(markers) != 0;
    if (marked && markers.size() != x.size()) {
        r.error = QString("the markers hold %1 samples, the design %2").arg(markers.size()).arg(x.size());
        return r;
    }
    const std::string refused = lib_export_t::marker_refusal(markers, p.coding);
    if (!refused.empty()) {
        r.error = QString("profile %1: %2").arg(p.name, QString::fromStdString(refused));
        return r;
    }
    const std::vector<uint8_t> none;
    // References avoid copying the markers; the empty vector they may point to lives until the
    // function returns.
    const std::vector<uint8_t>& marks = marked ? markers : none;
    // Only a profile that stores markers as columns hands them to the csv and mat writers; the
    // others pass an empty list and get no extra columns.
    const std::vector<uint8_t>& columns = p.coding.markers == lib_export_profile_t::marker_storage_t::COLUMNS ? marks
                                                                                                              : none;
    r.plan = lib_export_t::plan_length(x.size(), p.coding);
    if (!r.plan.ok) {
        r.error = QString("profile %1: %2").arg(p.name, QString::fromStdString(r.plan.error));
        return r;
    }
    if (p.container == "native" && r.plan.repetitions != 1) {
        r.error = QString("profile %1: the native file holds one period; its length rule would repeat it %2 times")
                      .arg(p.name)
                      .arg(r.plan.repetitions);
        return r;
    }
    const double fs = vm.get_sample_rate();
    // The native container is encoded too: its bytes come from the model, but the levels and the
    // clipped count are taken from this result.
    const lib_export_t::encoded_t e = lib_export_t::encode(x, p.container == "native" ? 1 : r.plan.repetitions,
                                                           p.coding, marks);
    // The bytes are copied, as the encoded result ends with this function.
    r.marker_bytes = QByteArray(reinterpret_cast<const char*>(e.marker_bytes.data()),
                                static_cast<int>(e.marker_bytes.size()));
    if (marked && p.coding.markers == lib_export_profile_t::marker_storage_t::ANNOTATIONS)
        r.annotations = vm_frame_annotations_t::of_markers(marks, r.plan.repetitions, vm.m_signalFigures.frame.get());
    r.clipped = e.clipped;
    r.rms_dbfs = e.rms_dbfs;
    r.peak_dbfs = e.peak_dbfs;
    // A container that matches none of these names, "sigmf" among them, gets the bare encoded
    // words.
    if (p.container == "native")
        r.bytes = vm.build_waveform_file(file_name);  // today's file, byte for byte
    else if (p.container == "npy")
        r.bytes = npy(e, r.plan.samples, p.coding);
    else if (p.container == "wav")
        r.bytes = wav(e, r.plan.samples, fs, p.coding);
    else if (p.container == "csv")
        r.bytes = csv(x, r.plan.repetitions, fs, p.coding, e, columns);
    else if (p.container == "mat")
        r.bytes = mat(e, r.plan.samples, fs, p.coding, columns, r.plan.repetitions);
    else
        r.bytes = QByteArray(reinterpret_cast<const char*>(e.bytes.data()), static_cast<int>(e.bytes.size()));
    r.ok = true;
    return r;
}
