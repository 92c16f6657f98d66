#include "vm_export_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>

#include "vm_file_util.h"

namespace {

// Reads the fields of one profile, each checked; the first problem ends it.
class reader_t {
public:
    reader_t(const QJsonObject& root, const QString& file) : m_root(root), m_file(file) {}

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    QString text(const char* key, bool required = true)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            if (required)
                fail(key, "is missing");
            return {};
        }
        if (!v.isString())
            fail(key, "is " + shown(v) + ", not text");
        return v.toString();
    }

    double number(const char* key, double lo, double hi, bool whole)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            fail(key, "is missing");
            return lo;
        }
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !(d >= lo && d <= hi) || (whole && d != std::floor(d)))
            fail(key,
                 QString("is %1, not %2 %3 to %4")
                     .arg(shown(v), whole ? "a whole number from" : "from")
                     .arg(lo, 0, 'g', 12)
                     .arg(hi, 0, 'g', 12));
        return d;
    }

    // One of the words; its index.
    int word(const char* key, const QStringList& words)
    {
        const QString t = text(key);
        const int i = words.indexOf(t);
        if (!failed() && i < 0)
            fail(key, QString("is \"%1\", not one of %2").arg(t, words.join(", ")));
        return std::max(i, 0);
    }

private:
    // "length.granularity": a field of an object field.
    QJsonValue value(const char* key) const
    {
        const QStringList path = QString(key).split('.');
        QJsonValue v = m_root;
        for (const QString& part : path) {
            if (!v.isObject())
                return QJsonValue(QJsonValue::Undefined);
            v = v.toObject().value(part);
        }
        return v;
    }

    static QString shown(const QJsonValue& v)
    {
        if (v.isString())
            return '"' + v.toString() + '"';
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 12);
        if (v.isBool())
            return v.toBool() ? "true" : "false";
        return v.isNull() ? "null" : v.isArray() ? "a list" : "an object";
    }

    void fail(const char* key, const QString& what)
    {
        if (m_error.isEmpty())
            m_error = QString("%1: field '%2' %3").arg(m_file, key, what);
    }

    QJsonObject m_root;
    QString m_file;
    QString m_error;
};

std::vector<vm_export_profile_t> read_folder(const QString& folder, QStringList* problems)
{
    std::vector<vm_export_profile_t> out;
    const QFileInfoList files = QDir(folder).entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile f(info.filePath());
        vm_export_profile_t p;
        QString error;
        if (!f.open(QIODevice::ReadOnly))
            error = info.filePath() + ": " + f.errorString();
        else if (vm_export_profiles_t::parse(f.read(1 << 20), info.filePath(), p, error))
            out.push_back(p);
        if (!error.isEmpty() && problems != nullptr)
            *problems << error;
    }
    return out;
}

}  // namespace

const QStringList& vm_export_profiles_t::containers()
{
    static const QStringList names = {"native", "binary", "npy", "wav", "csv", "mat", "sigmf"};
    return names;
}

bool vm_export_profiles_t::parse(const QByteArray& json, const QString& file, vm_export_profile_t& out, QString& error)
{
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject()) {
        error = QString("%1: not a JSON object (%2)")
                    .arg(file,
                         parsed.error != QJsonParseError::NoError
                             ? parsed.errorString() + " at byte " + QString::number(parsed.offset)
                             : QString("the file holds no object"));
        return false;
    }
    using P = lib_export_profile_t;
    reader_t r(doc.object(), file);
    vm_export_profile_t p;
    p.file = file;
    p.name = r.text("name");
    p.description = r.text("description", false);
    p.source = r.text("source");
    p.container = containers().value(r.word("container", containers()));
    p.extension = r.text("extension");
    P& c = p.coding;
    c.name = p.name.toStdString();
    c.word = static_cast<P::word_t>(r.word("word", {"int16", "int8", "float32"}));
    c.dac_bits = static_cast<int>(r.number("dac_bits", 8, 16, true));
    c.shift = static_cast<int>(r.number("shift", 0, 8, true));
    c.full_scale = static_cast<int32_t>(r.number("full_scale", 1, 32767, true));
    c.coding = static_cast<P::coding_t>(r.word("coding", {"symmetric", "native"}));
    c.big_endian = r.word("byte_order", {"little", "big"}) == 1;
    c.layout = static_cast<P::layout_t>(r.word("layout", {"interleaved", "i_then_q", "real"}));
    c.granularity = static_cast<uint32_t>(r.number("length.granularity", 1, 512, true));
    c.minimum = static_cast<uint32_t>(r.number("length.minimum", 1, 65536, true));
    c.maximum = static_cast<uint64_t>(r.number("length.maximum", 0, 9007199254740992.0, true));
    c.policy = static_cast<P::length_policy_t>(r.word("length.policy", {"repeat", "pad", "error"}));
    c.headroom_db = r.number("headroom_db", 0, 20, false);
    if (!r.failed() && p.name.contains(QRegularExpression("[^A-Za-z0-9_.-]")))
        error = QString("%1: field 'name' is \"%2\": only letters, digits, '_', '.' and '-'").arg(file, p.name);
    else if (r.failed())
        error = r.error();
    // The words' own limits: a code and its shift must fit the word.
    else if (c.word != P::word_t::FLOAT32 &&
             (c.full_scale >= (1 << (c.dac_bits - 1)) ||
              (int64_t(c.full_scale) << c.shift) > (c.word == P::word_t::INT8 ? 127 : 32767)))
        error = QString("%1: field 'full_scale' is %2, which does not fit %3 bits shifted by %4 in the word")
                    .arg(file)
                    .arg(c.full_scale)
                    .arg(c.dac_bits)
                    .arg(c.shift);
    else if (p.container == "sigmf" &&
             (c.big_endian || c.layout != P::layout_t::INTERLEAVED || c.word == P::word_t::INT8 || c.shift != 0))
        error = QString("%1: field 'container' is \"sigmf\", which takes interleaved little-endian int16 or "
                        "float32 words without a shift")
                    .arg(file);
    else if (c.coding == P::coding_t::NATIVE && (c.word != P::word_t::INT16 || c.shift != 0 || p.container != "native"))
        error =
            QString("%1: field 'coding' is \"native\", which only the native container's int16 words take").arg(file);
    if (!error.isEmpty())
        return false;
    out = p;
    return true;
}

QString vm_export_profiles_t::user_folder()
{
    return QFileInfo(QSettings("Tarvex", "Tarvex").fileName()).absolutePath() + "/profiles";
}

std::vector<vm_export_profile_t> vm_export_profiles_t::all(QStringList* problems)
{
    Q_INIT_RESOURCE(profiles);
    std::vector<vm_export_profile_t> out = read_folder(":/profiles", problems);
    for (const vm_export_profile_t& p : read_folder(user_folder(), problems)) {
        const bool taken = std::any_of(out.begin(), out.end(),
                                       [&p](const vm_export_profile_t& q) { return q.name == p.name; });
        if (taken && problems != nullptr)
            *problems << QString("%1: the name \"%2\" is a built-in profile's; left out").arg(p.file, p.name);
        if (!taken)
            out.push_back(p);
    }
    return out;
}

bool vm_export_profiles_t::find(const QString& name_or_path, vm_export_profile_t& out, QString& error)
{
    if (name_or_path.endsWith(".json", Qt::CaseInsensitive)) {
        const QString not_file = vm_file_util_t::not_a_file(name_or_path);
        QFile f(name_or_path);
        if (!not_file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            error = name_or_path + ": " + (not_file.isEmpty() ? f.errorString() : not_file);
            return false;
        }
        return parse(f.read(1 << 20), name_or_path, out, error);
    }
    QStringList names;
    for (const vm_export_profile_t& p : all()) {
        if (p.name == name_or_path) {
            out = p;
            return true;
        }
        names << p.name;
    }
    error = QString("no profile named \"%1\" (the profiles: %2)").arg(name_or_path, names.join(", "));
    return false;
}
