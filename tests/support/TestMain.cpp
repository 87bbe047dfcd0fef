// Every test program runs inside a Qt application object, as the product does.
#include <gtest/gtest.h>
#ifdef SALESDOCS_WIDGETS
#include "app/Application.h"
using TestApplication = TApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows are made but never shown on a screen, also when the build lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
