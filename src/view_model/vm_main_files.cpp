// vm_main_t's file commands: thin wrappers over the waveform and state file formats.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "vm_host.h"

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "plib_func.h"
#include "vm_file_util.h"
#include "vm_main.h"
#include "vm_output_format.h"
#include "vm_state_file.h"
#include "vm_waveform_file.h"

namespace {
// Serves the dialogs of save_app_state() and recall_app_state(), which take a state file or a
// waveform file. The text comes out as "App State Files (*.ini);;Waveform Files (*.ARB);;Waveform
// Files (*.wav);;Waveform Files (*.bin)".
QString state_filter()
{
    return "App State Files (*.ini);;" + vm_output_formats_t::filters({vm_output_kind_t::WAVEFORM});
}
}

// The save dialogs build their proposed file names from this. A modulator without a case gives an
// empty string, which the callers hand to file_name_for() as it is.
QString vm_main_t::get_modulation_name() const
{
    switch (m_modulationType) {
    case PLIB_MODULATOR_APSK_QAM: return QString::fromStdString(plib_func_t::get_constellation_name(m_selectedApskQamModulation));
    case PLIB_MODULATOR_MFSK: return QString::fromStdString(plib_func_t::get_constellation_name(m_selectedMfskModulation));
    case PLIB_MODULATOR_MULTITONE: return QString::fromStdString(plib_func_t::get_constellation_name(PLIB_CONST_MULTITONE));
    case PLIB_MODULATOR_CUSTOM: return m_customConstellationName;
    default: return QString();
    }
}

QString vm_main_t::build_waveform_header(const QString& file_name) const
{
    return vm_waveform_file_t::build_header(*this, file_name);
}

QByteArray vm_main_t::build_waveform_file(const QString& file_name) const
{
    return vm_waveform_file_t::build_file(*this, file_name);
}

// Frequency and level are both written with three decimals, so 1234.5 becomes 1234.500. Without
// spectrum data only the heading line comes out.
QByteArray vm_main_t::build_spectrum_csv() const
{
    QByteArray text = "frequency_hz,level_db\n";
    const size_t n = m_spectrumData.size();
    const double fs = get_sample_rate();
    for (size_t k = 0; k < n; ++k) {
        const double f = lib_fourier_transform_t::shifted_bin_frequency(k, n, fs);
        text += QByteArray::number(f, 'f', 3) + ',' + QByteArray::number(lib_common_t::get_cplx_db(m_spectrumData[k]), 'f', 3) +
                '\n';
    }
    return text;
}

void vm_main_t::export_spectrum_csv()
{
    make_current();
    const QString path = vm_file_util_t::get_save_file_name(
        *m_host, "Export Spectrum", QString(), vm_output_formats_t::filters({vm_output_kind_t::SPECTRUM_CSV}),
        vm_file_util_t::file_name_for(get_modulation_name()) + ".csv");
    // An empty path ends the export here, so the CSV text is built only once there is somewhere to
    // write it.
    if (!path.isEmpty())
        vm_file_util_t::write_file(*m_host, path, build_spectrum_csv());
}

// Looks at the ending alone, in any case (".ARB" and ".arb" both match), not at the contents.
// Saving and recalling both branch on it, so a file saved as a waveform is also recalled as one.
bool vm_main_t::is_waveform_suffix(const QString& path)
{
    return vm_output_formats_t::is(path, vm_output_kind_t::WAVEFORM);
}

void vm_main_t::export_waveform_data()
{
    const QString path = vm_file_util_t::get_save_file_name(
        *m_host, "Export Waveform Data", QString(), vm_output_formats_t::filters({vm_output_kind_t::WAVEFORM}),
        vm_file_util_t::file_name_for(get_modulation_name()) + ".ARB");
    if (!path.isEmpty())
        export_waveform_data_to(path);
}

// Returns false only when the write fails. A silent waveform is still a successful export: the
// user is warned, the result stays true, and save_app_state_to() goes on to mark the design clean.
bool vm_main_t::export_waveform_data_to(const QString& path)
{
    make_current();
    if (!vm_file_util_t::write_file(*m_host, path, build_waveform_file(QFileInfo(path).fileName())))
        return false;
    // Written as asked, but an instrument would play nothing (a notch over every tone, say).
    if (!has_signal())
        m_host->show_message(vm_host_t::message_t::WARNING,
                             QString("The waveform written to %1 is silent or not finite "
                                     "(all samples zero, NaN or infinite).")
                                 .arg(QDir::toNativeSeparators(path)));
    return true;
}

// True needs at least one non-zero sample and no NaN or infinity anywhere. Hence the loop leaves
// early only for a non-finite sample: {0, 1} gives true, {1, NaN} gives false, and an empty
// waveform gives false.
bool vm_main_t::has_signal() const
{
    bool any = false;
    for (const auto& z : m_iqData) {
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
            return false;
        any = any || z != lib_cplx_t(0.0, 0.0);
    }
    return any;
}

// Both refusals come before import_header(), the first call here that changes settings, so false
// means that the design is as it was. A missing header or one naming no setting leaves problem
// untouched; _recall() runs _check_recall_file() first, which words those cases.
bool vm_main_t::import_waveform_file(const QString& path, QString* problem, QStringList* notes)
{
    // Only the header is read (a waveform file may be gigabytes): the settings it names
    // are applied and the samples computed from them.
    const QByteArray head = vm_waveform_file_t::read_head(path);
    const int end = vm_waveform_file_t::header_end(head);
    if (end <= 0 || !vm_waveform_file_t::names_a_setting(head.left(end)))
        return false;
    QString error;
    QStringList unknown;
    if (!vm_waveform_file_t::check_header(head.left(end), error, unknown)) {
        if (problem)
            *problem = error;
        return false;
    }
    // From here on the members hold the recalled design. The sample count below must be taken
    // after this call, or it would describe the previous design.
    const QStringList taken = vm_waveform_file_t::import_header(*this, head.left(end));
    // A header put in front of other samples (Add Header, another tool) names a design
    // whose samples are not the file's: the design is what is recalled, and it is said.
    const qint64 file_samples = (QFileInfo(path).size() - (end + 1)) / 4;
    // The cast keeps the product in 64 bits; 100000 symbols at 50000 samples each would already
    // pass the 32-bit range.
    const qint64 design_samples = static_cast<qint64>(m_symbolLength.value) * m_oversampling.value;
    // Multitone is left out because its length is not symbols times oversampling: the generator
    // picks it.
    if (notes && m_modulationType != PLIB_MODULATOR_MULTITONE && file_samples != design_samples)
        *notes << QString("its %1 samples are not the %2 of the design its header names; the design is recalled")
                      .arg(file_samples)
                      .arg(design_samples);
    if (notes) {
        if (!unknown.isEmpty())
            *notes << "fields it does not know, not taken: " + unknown.join(", ");
        if (!taken.isEmpty())
            *notes << "values changed by the settings' rules: " + taken.join(", ");
    }
    update();
    return true;
}

// The gate in front of every recall: it only reads, so a refusal can promise unchanged settings.
// problem must come in empty, because its still being empty at the end is what counts as a pass.
bool vm_main_t::_check_recall_file(const QString& path, QString& problem)
{
    const QString name = QDir::toNativeSeparators(path);
    QString reason;
    qint64 size = 0;
    const QByteArray head = vm_waveform_file_t::read_head(path, &reason, &size);
    if (!reason.isEmpty()) {
        problem = QString("Cannot read file %1:\n%2.").arg(name, reason);
        return false;
    }
    // A file that is not what its name says would otherwise overwrite every setting.
    if (is_waveform_suffix(path)) {
        const int end = vm_waveform_file_t::header_end(head);
        // Emptiness is tested first, since an empty file would otherwise be reported as one
        // without a header.
        if (size == 0)
            problem = "The waveform file %1 holds no data.";
        else if (end < 0)
            problem = head.startsWith("FileType,") ? "The waveform file %1 is cut short: its header has no end."
                                                   : "The file %1 has no waveform header.";
        else if (!vm_waveform_file_t::names_a_setting(head.left(end)))
            problem = "The waveform header of %1 names none of the design's settings.";
    } else if (size > vm_state_file_t::MAX_FILE_BYTES) {
        // %1 stays for the name, filled in below with the others.
        problem = "The file %1 is too large to be a Tarvex state file: " + QString::number(size) +
                  " bytes, at most " + QString::number(vm_state_file_t::MAX_FILE_BYTES) + ".";
    } else if (!vm_state_file_t::is_state_file(path)) {
        problem = "The file %1 is not a Tarvex state file: it has none of the groups "
                  "[DataSource], [Modulation] and [Filter].";
    }
    if (problem.isEmpty())
        return true;
    // The branches above leave %1 open, so the name is filled in once for all of them.
    problem = problem.arg(name) + "\nThe settings are unchanged.";
    return false;
}

void vm_main_t::save_app_state()
{
    // The file last saved or recalled, else a name for the design.
    const QString proposed = m_currentFile.isEmpty() ? vm_file_util_t::file_name_for(get_modulation_name()) + ".ini"
                                                     : QFileInfo(m_currentFile).fileName();
    const QString path = vm_file_util_t::get_save_file_name(*m_host, "Save", QString(), state_filter(), proposed);
    if (!path.isEmpty())
        save_app_state_to(path);
}

// The ending picks the format: "design.wav" is written as a waveform, "design.ini" or a bare
// "design" as a state file. Only a successful save marks the design clean and announces the path,
// so a failed one still counts as unsaved.
bool vm_main_t::save_app_state_to(const QString& path)
{
    // Written like a waveform file: a failed save shows the warning instead of passing unnoticed.
    const bool saved = is_waveform_suffix(path) ? export_waveform_data_to(path) : vm_state_file_t::save(*this, path);
    if (saved) {
        mark_clean(path);
        emit sig_file_used(path);
    }
    return saved;
}

void vm_main_t::recall_app_state()
{
    // Any file too: a state saved without a suffix must still be found.
    const QString path = vm_file_util_t::get_open_file_name(*m_host, "Recall", QString(),
                                                            QString(state_filter()) + ";;All Files (*)");
    // An empty path or a directory is dropped without a message; only a regular file goes on to be
    // checked.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        recall_app_state_from(path);
}

// Text and result are independent: a recall can succeed and still have notes to show, such as
// clamped or unknown settings. The warning therefore depends on the text, while marking clean
// depends on ok. message, if given, gets the same text, empty when there is nothing to say.
bool vm_main_t::recall_app_state_from(const QString& path, QString* message)
{
    QString text;
    const bool ok = _recall(path, text);
    if (ok) {
        mark_clean(path);
        emit sig_file_used(path);
    }
    if (!text.isEmpty())
        m_host->show_message(vm_host_t::message_t::WARNING, text);
    if (message)
        *message = text;
    return ok;
}

// Runs the checks, then one of two loaders. message is the reason when false is returned, and
// otherwise the notes on what was not taken as written, empty if all was. No warning is shown
// here; recall_app_state_from() does that.
bool vm_main_t::_recall(const QString& path, QString& message)
{
    if (!_check_recall_file(path, message))
        return false;
    const QString name = QDir::toNativeSeparators(path);
    if (is_waveform_suffix(path)) {
        QString problem;
        QStringList notes;
        if (!import_waveform_file(path, &problem, &notes)) {
            message = QString("The waveform header of %1 cannot be recalled: %2.\nThe settings are unchanged.")
                          .arg(name, problem);
            return false;
        }
        if (!notes.isEmpty())
            message = QString("The waveform header of %1 was not taken whole:\n%2.").arg(name, notes.join(";\n"));
        // No update() here, as import_waveform_file() has already made the call; the state file
        // branch makes its own at the end.
        return true;
    }
    // load() sorts its findings into three lists, and each list that is not empty becomes one
    // paragraph of the message. None of them makes the recall fail.
    QStringList missing;
    QStringList clamped;
    QStringList unknown;
    QString error;
    if (!vm_state_file_t::load(*this, path, &missing, &error, &clamped, &unknown)) {
        message = QString("The file %1 is not a valid Tarvex state file: %2.\nThe settings are unchanged.").arg(name, error);
        return false;
    }
    QStringList notes;
    if (!missing.isEmpty())
        notes << QString("The file %1 lacks these settings, which keep their values:\n%2.")
                     .arg(name, missing.join(", "));
    if (!clamped.isEmpty())
        notes << QString("These values of %1 were changed by the settings' rules:\n%2.").arg(name, clamped.join(", "));
    if (!unknown.isEmpty())
        notes << QString("The file %1 holds settings this version of Tarvex does not know (from a newer version?), "
                         "left out:\n%2.")
                     .arg(name, unknown.join(", "));
    message = notes.join('\n');
    update();
    return true;
}
