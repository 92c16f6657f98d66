/*
 * Joins a fixed text header and the encoded samples and writes them in one call when
 * TARVEX_BENCH_VIEWS is defined; otherwise it reports failure and leaves the path untouched.
 */
#include "bench_write.h"

#ifdef TARVEX_BENCH_VIEWS
#include <QString>

#include "vm_console_host.h"
#include "vm_file_util.h"
#include "vm_waveform_file.h"

bool bench_write_t::write_waveform(const lib_iq_data_arr_t& iq, const std::string& path)
{
    const QByteArray header = "FileType,IQ,Version,2.0,FileName,bench.ARB,IQData,";
    return vm_file_util_t::write_file(*vm_console_host_t::instance(), QString::fromStdString(path), header + vm_waveform_file_t::encode_samples(iq));
}
#else
bool bench_write_t::write_waveform(const lib_iq_data_arr_t&, const std::string&)
{
    return false;
}
#endif
