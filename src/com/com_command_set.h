#pragma once
// What an instrument class is sent around a waveform: commands before it (device clear,
// *CLS, *RST ...), the command that carries it, and commands after it (select, play, output
// on). Commands are templates: {name}, {length}, {sample_rate}, {rms_dbfs}, {peak_dbfs} and,
// in the data command only, {block} (the waveform as a definite-length block). Every command
// is proven as the waveform is: *OPC?, then the error queue.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

struct com_step_t {
    // A command (a query, ending in '?', has its answer read), or a link operation.
    enum class kind_t { COMMAND, DEVICE_CLEAR, STATUS_BYTE };
    kind_t kind = kind_t::COMMAND;
    QString text;  // the command's template
};

class com_command_set_t {
public:
    static const QString DEFAULT_NAME;  // "CurrentSettings", the name downloads always had

    QString data;  // empty: "IQDA " + the waveform, as always
    QString name = DEFAULT_NAME;  // the waveform's name on the instrument
    std::vector<com_step_t> before;
    std::vector<com_step_t> after;

    static const QStringList& placeholders();
    // Empty when the template names only known placeholders ({block} exactly once in the
    // data command, never elsewhere) and holds no line break; else why not, in words.
    static QString template_problem(const QString& text, bool data_command);
    // Empty when an instrument's command can carry the name (letters, digits, '_', '-', '.',
    // '/' and ':', 1 to 64 of them, starting with a letter or digit).
    static QString name_problem(const QString& name);
    // The template with its placeholders filled ({block} left as it is).
    static QString expand(const QString& text, const QMap<QString, QString>& values);
    // The data command's bytes: the expanded text around "#<n><length>" + payload; a line
    // feed ends it on a line-based link. Empty when the payload is too long for a block.
    static QByteArray data_message(const QString& expanded, const QByteArray& payload, bool line_based);
};
