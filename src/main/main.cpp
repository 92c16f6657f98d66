/*
 * Does what must happen before the application object exists: raster setup, message format,
 * display check and fatal guard; a headless start returns 1.
 */
#include <QtGlobal>
#include <cstdio>

#include "main_display_check.h"
#include "main_startup.h"
#include "ui_raster_setup.h"

int main(int argc, char** argv)
{
    ui_raster_setup_t::before_start(argv);
    qSetMessagePattern("%{file}:%{line} %{function}: %{message}");
    if (!main_display_check_t::display_available()) {
        std::fprintf(stderr, "%s\n", main_display_check_t::message());
        return 1;
    }
    main_display_check_t::install_fatal_guard();
    return main_startup_t::run(argc, argv);
}
