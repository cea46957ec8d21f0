// Shared test entry: one QApplication (offscreen unless a platform is set) for the whole test program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The private X server of scripts/test, for the WebKit runs (Qt itself stays offscreen).
    if (const char* display = std::getenv("LUMO_TEST_DISPLAY"))
        setenv("DISPLAY", display, 1);
    // The log's lines also go to the debug output, as in debug builds: tests and the programs they start read them
    // there.
    setenv("LUMO_LOG_ECHO", "1", 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
