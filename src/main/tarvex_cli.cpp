// tarvex-cli: the Tarvex waveform engine without a window.

#include <QCoreApplication>
#include <QStringList>
#include <clocale>
#include <vector>

#include "cli_app.h"
#include "lib_memory.h"
#include "plib_meta_types.h"

int main(int argc, char** argv)
{
    lib_memory_t::return_large_frees();
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plib_meta_types_t::register_all();
    // The arguments' own bytes: a file name that is not UTF-8 is written under that name.
    std::vector<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return cli_app_t::run(args);
}
