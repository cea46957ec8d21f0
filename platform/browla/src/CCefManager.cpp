#include "browla/CCefManager.h"

#include "UpdateInstaller.h"
#include "browla/BrowlaApi.h"
#include "browla/CefSimplehandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

CCefManager* CCefManager::getInstance()
{
    static CCefManager instance;
    return &instance;
}

bool CCefManager::initializeCef(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    // Renderer processes are started per browser, when a view creates one; the start page's is started now, while
    // the program builds its window.
    m_initialized = true;
    char url[1024] = {};
    if (Browla_GetBrowserDefaulURL(url, sizeof(url)))
        CefSimplehandler::PrestartBrowser(url);
    return true;
}

void CCefManager::runMessageLoop()
{
    if (!m_quitRequested.exchange(false)) {
        if (QCoreApplication::instance()) {
            m_running = true;
            // A program started by an update tells the one that installed it that it runs.
            QTimer::singleShot(0, [] { browla::UpdateInstaller::reportStarted(); });
            QCoreApplication::exec();
            m_running = false;
        } else {
            std::fputs("browla: runMessageLoop without an application object\n", stderr);
        }
    }
    m_quitRequested = false;
}

void CCefManager::quitMessageLoop()
{
    m_quitRequested = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Only a running loop is told to exit: exiting while none runs would make the next local loop return at once.
    // Before the loop runs, the flag alone makes runMessageLoop return.
    auto exitIfRunning = [this] {
        if (m_running && m_quitRequested)
            QCoreApplication::exit(0);
    };
    if (QThread::currentThread() == app->thread())
        exitIfRunning();
    else
        QMetaObject::invokeMethod(app, exitIfRunning, Qt::QueuedConnection);
}

void CCefManager::uninitializeCef()
{
    CefSimplehandler::EndPrestartedBrowser();
    m_initialized = false;
}
