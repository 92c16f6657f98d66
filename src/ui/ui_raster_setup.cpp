#include "ui_raster_setup.h"

#include <cstdlib>

#ifdef __linux__
#include <unistd.h>
#endif

void ui_raster_setup_t::before_start(char** argv)
{
#ifdef __linux__
    if (std::getenv("QT_NO_CPU_FEATURE") != nullptr)
        return;
    if (setenv("QT_NO_CPU_FEATURE", "avx2", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: no new start. The toolkit keeps the routines it chose; the variable is
    // left for child processes, which is harmless.
#else
    (void)argv;
#endif
}
