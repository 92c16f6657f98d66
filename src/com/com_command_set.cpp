/*
 * Checks command templates and waveform names, and turns a template into the bytes to send. A
 * template passes through template_problem first, then expand fills in the values but leaves
 * {block} standing, and data_message splits the text at {block} to put the binary payload there.
 * The payload therefore never goes through text conversion.
 */
#include "com_command_set.h"

#include <QRegularExpression>

const QString com_command_set_t::DEFAULT_NAME = "CurrentSettings";

const QStringList& com_command_set_t::placeholders()
{
    static const QStringList names = {"name", "length", "sample_rate", "rms_dbfs", "peak_dbfs", "block"};
    return names;
}

QString com_command_set_t::template_problem(const QString& text, bool data_command)
{
    if (text.trimmed().isEmpty())
        return "is empty";
    if (text.contains('\n') || text.contains('\r'))
        return "holds a line break (one command a template)";
    int blocks = 0;
    // Walks from one placeholder to the next: after a valid one, at jumps to its '}', so a '}' met
    // by the loop itself has no opening brace. Positions are reported from 1.
    for (int at = 0; at < text.size(); ++at) {
        if (text[at] == '}')
            return QString("has a '}' without its '{' at character %1").arg(at + 1);
        if (text[at] != '{')
            continue;
        const int end = text.indexOf('}', at);
        if (end < 0)
            return QString("has a '{' without its '}' at character %1").arg(at + 1);
        const QString name = text.mid(at + 1, end - at - 1);
        if (!placeholders().contains(name))
            return QString("names the unknown placeholder {%1} (known: {%2})").arg(name, placeholders().join("}, {"));
        if (name == "block" && !data_command)
            return "names {block}, which only the data command carries";
        blocks += name == "block";
        at = end;
    }
    if (data_command && blocks != 1)
        return QString("must carry the waveform as {block} once, not %1 times").arg(blocks);
    return QString();
}

QString com_command_set_t::name_problem(const QString& name)
{
    static const QRegularExpression allowed("^[A-Za-z0-9][A-Za-z0-9_.:/-]{0,63}$");
    if (allowed.match(name).hasMatch())
        return QString();
    return "cannot be carried by an instrument's command: 1 to 64 letters, digits, '_', '-', '.', '/' or ':', "
           "starting with a letter or digit";
}

QString com_command_set_t::expand(const QString& text, const QMap<QString, QString>& values)
{
    QString out = text;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != "block")
            out.replace('{' + it.key() + '}', it.value());
    return out;
}

QByteArray com_command_set_t::data_message(const QString& expanded, const QByteArray& payload, bool line_based)
{
    const QByteArray length = QByteArray::number(payload.size());
    // Nine digits allow at most 999999999 bytes; the empty result is how the caller learns of a
    // longer payload.
    if (length.size() > 9)
        return QByteArray();  // a definite-length block counts its length in one digit
    // Needs {block} in the text, as template_problem demands of a data command. With "IQDA
    // {block}" and 1000 bytes the result is "IQDA #41000", then the payload: 4 is the number of
    // digits in 1000. The 7 below is the length of "{block}".
    const int at = expanded.indexOf("{block}");
    QByteArray out = expanded.left(at).toUtf8();
    out += '#' + QByteArray::number(length.size()) + length;
    out += payload;
    out += expanded.mid(at + 7).toUtf8();
    if (line_based)
        out += '\n';
    return out;
}
