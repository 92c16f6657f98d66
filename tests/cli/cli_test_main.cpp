// The command-line tests: the view model on a plain QCoreApplication, no widgets, no
// platform plugin, like tarvex-cli itself.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <clocale>

#include "plib_meta_types.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plib_meta_types_t::register_all();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
