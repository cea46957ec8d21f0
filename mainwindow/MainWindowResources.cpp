/*
 * Registers the main window's images on the first call only, and calls AppResources::init() every
 * time.
 */
#include "MainWindowResources.h"

#include "AppResources.h"

#include <QtGlobal>

static void initMainWindowImages()
{
    Q_INIT_RESOURCE(mainwindow_images);
}

void MainWindowResources::init()
{
    static const bool done = (initMainWindowImages(), true);
    Q_UNUSED(done);
    AppResources::init();
}
