/*
 * Turns the frame layout and the marker bytes of a design into SigMF annotation objects. Marker
 * runs are collected first; with a layout, each span is then repeated once per loop at its shifted
 * start, and the merged list is sorted by start sample. The layout comes from the signal figures
 * of the last computed result, so those must belong to the samples being described.
 */
#include "vm_frame_annotations.h"

#include <algorithm>

#include "lib_frame_text.h"
#include "plib_type_table.h"
#include "vm_main.h"

namespace {

QJsonObject annotation(uint64_t start, uint64_t count, const QString& label, const QString& comment)
{
    // Sample positions are stored as doubles, JSON's number type in Qt, which hold whole numbers
    // exactly up to 2^53.
    return QJsonObject{{"core:sample_start", static_cast<double>(start)},
                       {"core:sample_count", static_cast<double>(count)},
                       {"core:label", label},
                       {"core:comment", comment},
                       {"core:generator", "Tarvex"}};
}

QString mod_class(const vm_main_t& vm)
{
    if (vm.m_modulationType == PLIB_MODULATOR_CUSTOM)
        return "qam";  // a user map: points in the plane
    const plib_constellation_row_t* row = plib_type_table_t::constellation(vm.m_selectedApskQamModulation);
    // A type without a table row is read as layout NONE and so ends in the default, "psk".
    switch (row == nullptr ? plib_layout_t::NONE : row->layout) {
    case plib_layout_t::ASK:
    case plib_layout_t::PR_ASK: return "ask";
    case plib_layout_t::APSK: return "apsk";
    case plib_layout_t::QAM: return "qam";
    default: return "psk";
    }
}

}  // namespace

QJsonObject vm_frame_annotations_t::signal_detail(const vm_main_t& vm)
{
    // The order is the number of constellation points: 4 bits per symbol give 1 << 4 = 16.
    return QJsonObject{{"type", "digital"},
                       {"mod_class", mod_class(vm)},
                       {"symbol_rate", static_cast<double>(vm.m_symbolRate.value)},
                       {"order", 1 << vm.m_bitsPerSymbol}};
}

QJsonArray vm_frame_annotations_t::of_markers(const std::vector<uint8_t>& markers, uint32_t repetitions,
                                              const lib_frame_layout_t* layout)
{
    // Each of the low four bits of a marker byte is one marker, scanned on its own for runs of set
    // samples. The bytes are read as a loop, so a run may cross from one repetition into the next:
    // bit values 1,1,0,1 over two repetitions give runs at 0 (2 samples), 3 (3 samples) and 7 (1
    // sample).
    QJsonArray out;
    const uint64_t n = markers.size();
    const uint64_t total = n * repetitions;
    for (int m = 0; m < 4; ++m) {
        const QString purpose = layout != nullptr ? lib_frame_text_t::purpose_name(layout->purposes[size_t(m)])
                                                  : "none";
        uint64_t start = 0;
        bool high = false;
        // The extra pass at i == total reads as a clear bit and closes a run that lasts to the
        // end. With no markers, total is 0 and the modulo by n is not reached.
        for (uint64_t i = 0; i <= total; ++i) {
            const bool set = i < total && (markers[i % n] >> m & 1) != 0;
            if (set && !high)
                start = i;
            if (!set && high)
                out.append(annotation(start, i - start, QString("marker %1").arg(m + 1), "purpose " + purpose));
            high = set;
        }
    }
    return out;
}

QJsonArray vm_frame_annotations_t::of_design(const vm_main_t& vm, uint32_t repetitions,
                                             const std::vector<uint8_t>& markers)
{
    const lib_frame_layout_t* layout = vm.m_signalFigures.frame.get();
    QJsonArray out = markers.empty() ? QJsonArray{} : of_markers(markers, repetitions, layout);
    // A design without a layout has no spans, so its marker runs are the whole result.
    if (layout == nullptr)
        return out;
    const QJsonObject detail = signal_detail(vm);
    // At RF, when the centre is said: the occupied band's edges on each burst and field.
    const double fc = vm.m_centerFrequency.value, half = vm.m_signalFigures.occupied_bandwidth_hz / 2.0;
    // Takes the object by value and returns it with the band edges added: a centre of 1 GHz and 1
    // MHz occupied give 999.5 and 1000.5 MHz. Without a centre or a bandwidth it comes back
    // unchanged.
    const auto at_rf = [fc, half](QJsonObject a) {
        if (fc > 0 && half > 0) {
            a.insert("core:freq_lower_edge", fc - half);
            a.insert("core:freq_upper_edge", fc + half);
        }
        return a;
    };
    for (uint32_t r = 0; r < repetitions; ++r)
        for (const lib_frame_span_t& s : layout->spans) {
            // The cast comes before the multiplication to keep the product in 64 bits. With a
            // length of 1000, a span at 40 lands at 2040 in the third repetition.
            const uint64_t at = uint64_t(r) * layout->length;
            const QString label = QString::fromStdString(s.label);
            if (s.kind == "burst") {
                QJsonObject a = annotation(
                    at + s.start, s.count, label,
                    QString("useful part from sample %1, %2 samples").arg(at + s.useful_start).arg(s.useful_count));
                a.insert("signal:detail", detail);
                out.append(at_rf(a));
            } else {
                // Frames and slots are counted from 0 in the layout and shown from 1.
                const QJsonObject a = annotation(at + s.start, s.count, label,
                                                 QString("%1 of frame %2, slot %3")
                                                     .arg(QString::fromStdString(s.kind))
                                                     .arg(s.frame + 1)
                                                     .arg(s.slot + 1));
                // Of the spans that are not bursts, only fields get band edges.
                out.append(s.kind == "field" ? at_rf(a) : a);
            }
        }
    sort(out);
    return out;
}

void vm_frame_annotations_t::sort(QJsonArray& annotations)
{
    // The array is rebuilt from a sorted copy. The stable sort keeps entries with the same start
    // in the order they were added: marker runs first, then the layout's spans.
    std::vector<QJsonObject> all;
    for (const QJsonValue& v : annotations)
        all.push_back(v.toObject());
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a["core:sample_start"].toDouble() < b["core:sample_start"].toDouble();
    });
    annotations = QJsonArray();
    for (const QJsonObject& o : all)
        annotations.append(o);
}
