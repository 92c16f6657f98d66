// State-file recall: any INI text through the settings store and every setter.
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "vm_main.h"
#include "vm_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vm_main_t* vm = new vm_main_t();
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    if (vm_state_file_t::is_state_file(file.fileName()))
        vm_state_file_t::load(*vm, file.fileName());
    vm_state_file_t::build(*vm);
    return 0;
}
