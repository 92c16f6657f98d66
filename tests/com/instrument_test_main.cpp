// The instrument tests: the I/O seam, the communication worker and the download dialog,
// all against the project's fake instrument on 127.0.0.1 (see tools/in_netns.sh).

#include <gtest/gtest.h>

#include <QApplication>
#include <csignal>

#include "plib_meta_types.h"

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The built-in backend, and what its search reports; set before the seam starts.
    qputenv("TARVEX_VISA_LIBRARY", "builtin");
    qputenv("TARVEX_VISA_RESOURCES", "TCPIP0::127.0.0.1::inst0::INSTR;USB0::0x1234::0x5678::SN1::INSTR");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    plib_meta_types_t::register_all();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
