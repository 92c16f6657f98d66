// tarvex-cli --set KEY=VALUE: the check and the setter behind it.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "vm_main.h"
#include "vm_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and kept between inputs, so values applied by earlier inputs are still set here.
    static vm_main_t* vm = new vm_main_t();
    const QString kv = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int eq = kv.indexOf('=');
    // No '=' gives -1 and an empty key gives 0. Later signs stay in the value: "a=b=c" splits into
    // "a" and "b=c".
    if (eq <= 0)
        return 0;
    const QString key = kv.left(eq), value = kv.mid(eq + 1);
    QString error;
    if (vm_state_file_t::is_key(key) && vm_state_file_t::check_value(key, value, error))
        vm_state_file_t::apply_key(*vm, key, value);
    return 0;
}
