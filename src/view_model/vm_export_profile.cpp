/*
 * Turns the JSON text of an export profile into a checked vm_export_profile_t, and gathers such
 * profiles from the program's resources and a user folder. parse reads the plain fields through
 * one reader_t, then the markers and the download steps, and last tests how fields fit together.
 * The reader keeps the first problem and lets reading go on with fallback values, so callers look
 * at failed() at the points where later work depends on earlier fields. all loads both folders
 * through read_folder, and find searches that list or parses one file given by its path.
 */
#include "vm_export_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <functional>

#include "vm_file_util.h"

namespace {

// Reads the fields of one profile, each checked; the first problem ends it.
class reader_t {
public:
    reader_t(const QJsonObject& root, const QString& file) : m_root(root), m_file(file) {}

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // An absent field gives empty text, silently when it is not required. A field that is present
    // with another type is refused either way, so "description": null is an error while leaving
    // description out is not.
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

    // Both limits belong to the range. With whole set, 2.5 is refused because its floor is 2; for
    // length.granularity a 0 gives "is 0, not a whole number from 1 to 512".
    double number(const char* key, double lo, double hi, bool whole)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            fail(key, "is missing");
            return lo;
        }
        // A value that is not a number becomes NaN, and NaN fails each comparison, so the negated
        // range test below refuses it too.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !(d >= lo && d <= hi) || (whole && d != std::floor(d)))
            fail(key,
                 QString("is %1, not %2 %3 to %4")
                     .arg(shown(v), whole ? "a whole number from" : "from")
                     .arg(lo, 0, 'g', 12)
                     .arg(hi, 0, 'g', 12));
        return d;
    }

    // A field that may be absent.
    bool has(const char* key) const { return !value(key).isUndefined(); }

    // One of the words; its index.
    int word(const char* key, const QStringList& words)
    {
        const QString t = text(key);
        const int i = words.indexOf(t);
        if (!failed() && i < 0)
            fail(key, QString("is \"%1\", not one of %2").arg(t, words.join(", ")));
        // An unknown word gives -1 from indexOf. Returning 0 instead keeps the callers' enum casts
        // and list lookups in range until they see the failure.
        return std::max(i, 0);
    }

    // "length.granularity": a field of an object field.
    QJsonValue value(const char* key) const
    {
        const QStringList path = QString(key).split('.');
        QJsonValue v = m_root;
        for (const QString& part : path) {
            // A step into something that is not an object counts as absent: with "length": 5, the
            // field length.granularity is reported as missing. A null at the end of the path is
            // not Undefined, so has() takes it as present.
            if (!v.isObject())
                return QJsonValue(QJsonValue::Undefined);
            v = v.toObject().value(part);
        }
        return v;
    }

    // The first problem is the one said (checks outside the reader's own too).
    void fail(const QString& key, const QString& what)
    {
        // Later problems are dropped, since they may only follow from the fallback values that the
        // first one left behind.
        if (m_error.isEmpty())
            m_error = QString("%1: field '%2' %3").arg(m_file, key, what);
    }

private:
    static QString shown(const QJsonValue& v)
    {
        if (v.isString())
            return '"' + v.toString() + '"';
        // Twelve significant digits, the same as for the limits in number(), so value and range
        // read alike in one message.
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 12);
        if (v.isBool())
            return v.toBool() ? "true" : "false";
        return v.isNull() ? "null" : v.isArray() ? "a list" : "an object";
    }

    QJsonObject m_root;
    QString m_file;
    // Empty means no failure so far; failed() has no other flag, so each message must be
    // non-empty.
    QString m_error;
};

using storage_t = lib_export_profile_t::marker_storage_t;

// Where the markers go, and (low bits) which bit of which word each takes.
void read_markers(reader_t& r, vm_export_profile_t& p)
{
    // Must run after the plain fields are read: the checks here use the extension, container,
    // shift, layout and word. A profile without "markers" keeps the coding's default storage.
    lib_export_profile_t& c = p.coding;
    if (!r.has("markers"))
        return;
    // The index of the word is cast straight to the enum, so this list must keep the order of
    // marker_storage_t.
    c.markers = static_cast<storage_t>(
        r.word("markers.storage", {"none", "byte_file", "low_bits", "columns", "annotations"}));
    if (c.markers == storage_t::BYTE_FILE) {
        p.marker_extension = r.text("markers.extension");
        if (!r.failed() &&
            (p.marker_extension.isEmpty() || p.marker_extension.contains(QRegularExpression("[^A-Za-z0-9_]")) ||
             p.marker_extension.compare(p.extension, Qt::CaseInsensitive) == 0))
            r.fail("markers.extension",
                   QString("is \"%1\": letters, digits or '_', not the waveform's own ending").arg(p.marker_extension));
    }
    if (c.markers == storage_t::COLUMNS && p.container != "csv" && p.container != "mat")
        r.fail("markers.storage", "is \"columns\", which only the csv and mat containers have");
    if (c.markers == storage_t::ANNOTATIONS && p.container != "sigmf")
        r.fail("markers.storage", "is \"annotations\", which only the sigmf container has");
    if ((c.markers == storage_t::BYTE_FILE || c.markers == storage_t::LOW_BITS) && p.container == "native")
        r.fail("markers.storage", "is not \"none\": the native file keeps no markers");
    // The rows of bits matter to low_bits alone; the other storages are complete at this point.
    if (c.markers != storage_t::LOW_BITS || r.failed())
        return;
    const QJsonValue bits = r.value("markers.bits");
    if (!bits.isArray() || bits.toArray().isEmpty() || bits.toArray().size() > 8) {
        r.fail("markers.bits", "must list 1 to 8 {\"marker\", \"word\", \"bit\"} rows");
        return;
    }
    int taken = 0;  // bit b of word w: 1 << (8 w + b)
    for (int i = 0; i < bits.toArray().size() && !r.failed(); ++i) {
        const QJsonObject row = bits.toArray().at(i).toObject();
        const QString at = QString("markers.bits[%1]").arg(i);
        // The defaults lie outside the accepted ranges, so a missing or non-numeric field, or a
        // row that is not an object, is refused by the checks below instead of passing as a real
        // value.
        const int marker = row.value("marker").toInt(0), bit = row.value("bit").toInt(-1);
        const QString word = row.value("word").toString();
        if (marker < 1 || marker > 4)
            r.fail(at + ".marker", "is not 1 to 4");
        else if (word != "i" && (word != "q" || c.layout == lib_export_profile_t::layout_t::REAL_ONLY))
            r.fail(at + ".word",
                   QString("is \"%1\", not \"i\"%2")
                       .arg(word, c.layout == lib_export_profile_t::layout_t::REAL_ONLY ? "" : " or \"q\""));
        else if (bit < 0 || bit >= c.shift || c.word == lib_export_profile_t::word_t::FLOAT32)
            r.fail(at + ".bit",
                   QString("is %1: a marker takes a bit the shift of %2 leaves free").arg(bit).arg(c.shift));
        // Bit 1 of word q gives 1 << 9, bit 1 of word i gives 1 << 1, so the two words never
        // collide. Only a bit used twice is refused; one marker may appear in several rows.
        const int mask = 1 << ((word == "q" ? 8 : 0) + std::max(bit, 0));
        if (!r.failed() && (taken & mask) != 0)
            r.fail(at + ".bit", QString("is %1 of word %2, which another marker takes").arg(bit).arg(word));
        taken |= mask;
        // The file counts markers from 1, the coding from 0: marker 4 on bit 1 of q is stored as
        // {3, 1, 1}.
        c.marker_bits.push_back({marker - 1, word == "q" ? 1 : 0, bit});
    }
}

// One step of a download: a command template or a link operation.
bool read_step(reader_t& r, const QJsonValue& v, const QString& at, com_step_t& step)
{
    if (v.isString()) {
        step.text = v.toString();
        const QString problem = com_command_set_t::template_problem(step.text, false);
        if (!problem.isEmpty())
            r.fail(at, QString("is \"%1\", which %2").arg(step.text, problem));
        return problem.isEmpty();
    }
    // A value that is not an object turns into an empty one here, so its link is empty and it ends
    // in the refusal below.
    const QString link = v.toObject().value("link").toString();
    if (link == "device_clear" || link == "status_byte") {
        step.kind = link == "device_clear" ? com_step_t::kind_t::DEVICE_CLEAR : com_step_t::kind_t::STATUS_BYTE;
        return true;
    }
    r.fail(at, "is neither a command nor {\"link\": \"device_clear\"} or {\"link\": \"status_byte\"}");
    return false;
}

// The download's commands: the name, the data command and the steps around it.
void read_download(reader_t& r, vm_export_profile_t& p)
{
    // Each part of the download is optional; what the profile leaves out keeps the default of
    // com_command_set_t.
    com_command_set_t& c = p.commands;
    if (!r.has("download") || r.failed())
        return;
    // A text field when given, refused with what the check finds wrong in it.
    const auto checked = [&r](const char* key, QString& into,
                              const std::function<QString(const QString&)>& problem_of) {
        if (!r.has(key))
            return;
        into = r.text(key);
        // The check runs only on text that was read properly, so a wrong type is reported as such
        // and not as a bad template.
        const QString problem = r.failed() ? QString() : problem_of(into);
        if (!problem.isEmpty())
            r.fail(key, QString("is \"%1\", which %2").arg(into, problem));
    };
    checked("download.name", c.name, com_command_set_t::name_problem);
    checked("download.data", c.data, [](const QString& t) { return com_command_set_t::template_problem(t, true); });
    for (const char* side : {"before", "after"}) {
        const QString key = QString("download.") + side;
        if (r.failed() || !r.has(key.toLatin1().constData()))
            continue;
        const QJsonValue list = r.value(key.toLatin1().constData());
        // The size is tested before any step is read. After a refusal the next side is skipped
        // too, by the failed() test at the top of the loop.
        if (!list.isArray() || list.toArray().size() > 32) {
            r.fail(key, "must be a list of at most 32 steps");
            continue;
        }
        // The first letter of the side picks the list; the steps are appended in file order.
        std::vector<com_step_t>& steps = side[0] == 'b' ? c.before : c.after;
        for (int i = 0; i < list.toArray().size() && !r.failed(); ++i) {
            com_step_t step;
            if (read_step(r, list.toArray().at(i), QString("%1[%2]").arg(key).arg(i), step))
                steps.push_back(step);
        }
    }
}

// Files come in name order, and a bad one adds its reason to problems (which may be null) without
// stopping the rest. A folder that does not exist gives an empty list.
std::vector<vm_export_profile_t> read_folder(const QString& folder, QStringList* problems)
{
    std::vector<vm_export_profile_t> out;
    const QFileInfoList files = QDir(folder).entryInfoList({"*.json"}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile f(info.filePath());
        vm_export_profile_t p;
        // Fresh for each file, since parse takes any text already in error as a failure.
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
    // The order is free, as parse looks the index up in this same list. A new container also needs
    // a look at the tests on p.container in read_markers and parse.
    static const QStringList names = {"native", "binary", "npy", "wav", "csv", "mat", "sigmf"};
    return names;
}

// error must come in empty: the end of the function decides by it alone. out is written only on
// success, so the caller's profile survives a refused file.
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
    // As with the other casts from r.word below, the position in the list is the enum's value;
    // reordering either side would change the meaning of existing profiles without an error.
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
    // The markers and the download are read only once the fields before them are good, as their
    // checks build on those values.
    if (!r.failed())
        read_markers(r, p);
    if (!r.failed())
        read_download(r, p);
    // From here on the tests combine fields, and they rely on the ranges checked above: dac_bits
    // of 8 to 16 and a shift of 0 to 8 keep the shifts below within their types.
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
    // The folder sits next to the settings file, wherever QSettings places that; it is neither
    // created nor checked here.
    return QFileInfo(QSettings("Tarvex", "Tarvex").fileName()).absolutePath() + "/profiles";
}

std::vector<vm_export_profile_t> vm_export_profiles_t::all(QStringList* problems)
{
    // Registers the compiled-in resources, which a linker can drop when they sit in a static
    // library; without it ":/profiles" could list nothing. It must come before the first read of
    // that path.
    Q_INIT_RESOURCE(profiles);
    std::vector<vm_export_profile_t> out = read_folder(":/profiles", problems);
    for (const vm_export_profile_t& p : read_folder(user_folder(), problems)) {
        // out grows during the loop, so a user's profile is also compared with the user's earlier
        // ones: of two with the same name, the first in file order stays. Case counts in the
        // comparison.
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
    // Text with this ending is always taken as a path and never looked up as a name. A profile
    // loaded this way is not compared with the others, so it may bear a built-in's name.
    if (name_or_path.endsWith(".json", Qt::CaseInsensitive)) {
        const QString not_file = vm_file_util_t::not_a_file(name_or_path);
        QFile f(name_or_path);
        // The test from vm_file_util_t comes first, so a path it objects to is never opened and
        // its reason is the one given.
        if (!not_file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            error = name_or_path + ": " + (not_file.isEmpty() ? f.errorString() : not_file);
            return false;
        }
        return parse(f.read(1 << 20), name_or_path, out, error);
    }
    QStringList names;
    // Called without a problem list, so files that were left out go unmentioned; they are only
    // absent from the names in the error below.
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
