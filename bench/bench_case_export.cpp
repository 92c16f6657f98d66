/*
 * Computes the largest design once, untimed, then times writing it through three export profiles
 * and returns the sum of their best times. Each profile overwrites its own file in a temporary
 * directory, which is removed with its contents when the function returns. A last stage times the
 * encoding alone, to show how much of a write is not file work; it is printed but left out of the
 * sum.
 */
#include "bench_case_export.h"

#include <QString>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_timer.h"
#include "lib_export.h"
#include "vm_design.h"
#include "vm_export_profile.h"

double bench_case_export_t::run()
{
    // 16QAM, 100 000 symbols, 32 samples each: the largest design of the other cases.
    vm_design_t design;
    QString error;
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"m_symbolLength", "100000"},
                                     {"m_oversampling", "32"},
                                     {"m_selectedDataSourceType", "1"}})
        if (!design.set(key, value, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    design.compute(error);
    const QTemporaryDir dir;
    double total = 0.0;
    // Four marker channels over the loop (a restart, a gate, a pulse train): vsg-classic
    // writes them to its byte file beside the big-endian words.
    const size_t n = design.model().m_iqData.size();
    std::vector<uint8_t> markers(n, 0);
    // Each channel is one bit of the sample's byte. Sample 0 gets 1 | 2 | 4 = 7, sample 40 only 2,
    // and sample 330 gets 2 | 4 = 6, since 330 % 320 = 10.
    for (size_t j = 0; j < n; ++j)
        markers[j] = static_cast<uint8_t>((j < 32 ? 1 : 0) | (j < n / 2 ? 2 : 0) | (j % 320 < 32 ? 4 : 0));
    for (const char* profile : {"native", "vsg-classic", "npy-int16"}) {
        const QByteArray path = QFile::encodeName(dir.filePath(QString(profile) + ".out"));
        const bool marked = QString(profile) == "vsg-classic";
        double best = 0.0;
        for (int run = 0; run < 3; ++run) {
            const double ms = bench_timer_t::once_ms([&] {
                // Only vsg-classic is given the markers; the other profiles get an empty vector.
                if (!design.write_with_profile(path, profile, error, nullptr,
                                               marked ? markers : std::vector<uint8_t>()))
                    std::fprintf(stderr, "%s\n", qPrintable(error));
            });
            best = run == 0 || ms < best ? ms : best;
        }
        bench_timer_t::print_stage(QString("export_%1").arg(profile).toStdString().c_str(), best);
        total += best;
    }
    // The coding alone, without the file.
    vm_export_profile_t vsg;
    // Fills vsg with the named profile, whose coding the timed call below uses.
    vm_export_profiles_t::find("vsg-classic", vsg, error);
    bench_timer_t::print_stage("encode_vsg-classic", bench_timer_t::once_ms([&] {
                                   lib_export_t::encode(design.model().m_iqData, 1, vsg.coding);
                               }));
    std::printf("samples %zu\n", design.model().m_iqData.size());
    return total;
}
