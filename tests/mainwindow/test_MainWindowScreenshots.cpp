// Pictures of the main window for review: LUMO_SHOTS_DIR=<folder> under a real display (xvfb-run).
#include "MainWindowFixture.h"

#include "FrameEnteringNARoom.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include <cstdlib>

namespace {

// Writes <folder>/<name>.png. The screen capture is tried first; without a display, or when the
// import command fails, the widget is drawn into a pixmap instead, which can lack the browser's
// native window.
void shoot(QWidget* window, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    const QString path = folder + "/" + name + ".png";
    // The browser draws into its own native window: take the whole screen when there is one.
    if (std::getenv("DISPLAY") && QProcess::execute("import", { "-window", "root", path }) == 0)
        return;
    window->grab().save(path);
}

} // namespace

class MainWindowScreenshotsTest : public MainWindowFixture
{
};

TEST_F(MainWindowScreenshotsTest, StartPageAndEnteringFrame)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));

    const QString page = home.path() + "/start.html";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>BRENZOEdvora</title></head><body><h1>课程表</h1></body></html>");
    // Closed before the view loads the page, so that the buffered bytes are on disk.
    file.close();

    window->show();
    emit window->signal_browserOnNewTab(QUrl::fromLocalFile(page).toString());
    // A condition that is never true makes this a fixed pause of 2500 ms that keeps handling
    // events, giving the page time to load and paint.
    waitUntil([] { return false; }, 2500);
    shoot(window.get(), "mainwindow_start");

    QDialog holder;
    MainWindow::showAlphaLayoutMask(&holder, true);
    waitUntil([] { return false; }, 500);
    shoot(window.get(), "mainwindow_dark_mask");
    // The mask is taken off with the same holder that put it on, so the last picture is not
    // darkened.
    MainWindow::showAlphaLayoutMask(&holder, false);

    window->showNAClassUI("1v1", "c1", "s1", "auth");
    waitUntil([] { return false; }, 1500);
    shoot(window.get(), "mainwindow_entering_failed");
}
