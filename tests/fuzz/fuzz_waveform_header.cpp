// Waveform file import: the header keys and values, the samples after "IQData,".
#include <cstddef>
#include <cstdint>

#include "vm_main.h"
#include "vm_waveform_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vm_main_t* vm = new vm_main_t();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    vm_waveform_file_t::import_bytes(*vm, bytes);
    const int end = vm_waveform_file_t::header_end(bytes);
    if (end > 0)
        vm_waveform_file_t::import_header(*vm, bytes.left(end));
    vm->build_waveform_header("f.ARB");
    return 0;
}
