// Runs the Qt-side tests inside one QApplication on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>

#include "plib_meta_types.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);  // images and the user guide, as the program has them
    plib_meta_types_t::register_all();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
