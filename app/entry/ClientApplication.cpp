/*
 * Turns a quit request of the system into the end of the program: the watcher made by attach()
 * signals, and terminate() either leaves the process at once or closes the windows.
 */
#include "ClientApplication.h"

#include "AppEntry.h"
#include "AppGlobals.h"
#include "reportLog.h"

#include <QuitRequestWatcher.h>

#include <QApplication>
#include <QWidget>

ClientApplication* ClientApplication::sharedApplication()
{
    static ClientApplication* app = new ClientApplication;
    return app;
}

void ClientApplication::attach()
{
    if (m_watcher)
        return;
    m_watcher = new macos::QuitRequestWatcher(this);
    connect(m_watcher, &macos::QuitRequestWatcher::quitRequested, this, [this] { terminate(); });
}

void ClientApplication::detach()
{
    delete m_watcher;
    m_watcher = nullptr;
}

void ClientApplication::terminate()
{
    reportLog::localUIClicked("app_syscommand_close");
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // ForceExitProcessBySelf() does not return, so the lines after the loop run only when no
        // such dialog is found.
        if (w->isWindow() && w->isVisible() && w->windowModality() != Qt::NonModal && w->inherits("CDialogBase"))
            ForceExitProcessBySelf();
    }
    g_IsAppWillBeForceTerminated = true;
    QApplication::closeAllWindows();
}
