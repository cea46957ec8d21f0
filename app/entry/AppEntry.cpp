#include "AppEntry.h"

#include "AppGlobals.h"
#include "AppRestart.h"
#include "CConfigJson.h"
#include "CInterfaceCallbackImpl.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "ClientApplication.h"
#include "DeviceBase.h"
#include "MainWindow.h"
#include "MvpEntry.h"
#include "QProxyStyleEx.h"
#include "SingleInstance.h"
#include "ThemeManager.h"
#include "Util.h"
#include "reportLog.h"

#include <FileManager.h>
#include <SpecialFolders.h>
#include <browla/BrowlaApi.h>
#include <browla/CCefManager.h>

#include <QApplication>
#include <QFont>

#include <cstdlib>

namespace {

void deleteCallbackObject()
{
    browla::SetCallback(nullptr);
    delete g_cefInterfaceCallbackImpl;
    g_cefInterfaceCallbackImpl = nullptr;
}

// Deletes whatever the callback pointer still holds when the process ends.
void exitHandler()
{
    delete g_cefInterfaceCallbackImpl;
    g_cefInterfaceCallbackImpl = nullptr;
}

} // namespace

QString GetAppdataPath()
{
    return QString::fromStdString(macos::applicationSupportPath());
}

void clearCachesOnStart()
{
    reportLog::qos("app_clear_cache_start", QString());
    Util_DelDir(GetAppdataPath() + "/LuMoVenxo");
    // The helper's download cache: what the page abilities fetched (the AI practice's stickers and sounds).
    macos::removeItem((GetAppdataPath() + "/BRENZO/Partitions/brenzo/download").toStdString());
    macos::removeItem((GetAppdataPath() + "/LumoUpdater/download").toStdString());
}

void appInit(int argc, char** argv)
{
    g_mainThreadId = std::this_thread::get_id();
    delete g_cefInterfaceCallbackImpl;
    g_cefInterfaceCallbackImpl = new CInterfaceCallbackImpl;
    static bool exitHandlerInstalled = (std::atexit(exitHandler) == 0);
    (void)exitHandlerInstalled;

    CLocalLog::ShareInstance();
    CLocalConfig* settings = CLocalConfig::ShareInstance();
    CConfigJson::ShareInstance();

    // A start stamp still present means the previous run did not end through appUnInit.
    const QString lastStart = settings->loadLastStartTimeForCrashCheck();
    if (!lastStart.isEmpty())
        reportLog::qos("app_last_start", QStringLiteral("at %1").arg(lastStart));
    settings->saveLastStartTimeForCrashCheck();

    reportLog::qos("app_init", "1");
    browla::SetCallback(g_cefInterfaceCallbackImpl);

    const bool enableAR = settings->enableAR();
    const bool enableGPU = settings->enableGPU();
    Browla_EnableAR(enableAR);
    Browla_EnableGPU(enableGPU);
    reportLog::qos("app_settings_start", QStringLiteral("ar: %1 gpu: %2").arg(int(enableAR)).arg(int(enableGPU)));
    Browla_CacheNetworkSonor(settings->loadKeyValue(QStringLiteral("net_cache_qoe")).toUtf8().constData());

    CCefManager::getInstance()->initializeCef(argc, argv);
    // The skin service sets the cache root that the classroom's screens read.
    ThemeManager::getInstance();
}

void appUnInit()
{
    MvpEntry::shared()->shutdown();
    CLocalConfig::ShareInstance()->clearLastStartTimeForCrashCheck();
    CLocalLog::ShareInstance()->flush();
    CCefManager::getInstance()->uninitializeCef();
    deleteCallbackObject();
    CLocalConfig::PureInstance();
    CLocalLog::PureInstance();
    CConfigJson::PureInstance();
}

void ForceExitProcessBySelf()
{
    g_IsAppWillBeForceTerminated = true;
    MvpEntry::shared()->shutdown();
    CLocalLog::ShareInstance()->log(QStringLiteral("UninstallCatch when Quit!"));
    CLocalLog::ShareInstance()->flush();
    Browla_UnInstallCrashPad();
    CCefManager::getInstance()->uninitializeCef();
    deleteCallbackObject();
    CLocalConfig::PureInstance();
    CLocalLog::PureInstance();
    SingleInstance::shared().release(); // an update's restart at the exit starts the successor
    std::exit(0);
}

int runApp(int argc, char** argv)
{
    // The embedded pages need an X11 window to draw into: under Wayland the program asks for XWayland.
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No widget draws through OpenGL: the windows need not load the OpenGL driver (a tenth of a second and more).
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    auto* app = new QApplication(argc, argv);
    QStringList kept;
    for (int i = 1; i < argc; ++i)
        kept << QString::fromLocal8Bit(argv[i]);

    // The system font of the macOS edition; on Linux it resolves to a font that also carries the Chinese texts.
    QFont::insertSubstitution(QStringLiteral(".SF NS Text"), QStringLiteral("Noto Sans CJK SC"));
    QFont font;
    font.setFamily(QStringLiteral(".SF NS Text"));
    QApplication::setFont(font);

    qRegisterMetaType<DeviceBase>("DeviceBase");
    qRegisterMetaType<DeviceBase>("DeviceBase&");
    QApplication::setStyle(new QProxyStyleEx());

    ClientApplication::sharedApplication()->attach();
    appInit(argc, argv);

    auto* window = new MainWindow();
    window->show();
    SingleInstance::shared().listen([window] {
        CLocalLog::ShareInstance()->log(QStringLiteral("app: a second start brings the window to the front"));
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    });
    QObject::connect(app, &QApplication::lastWindowClosed, app, &QApplication::quit);

    CCefManager::getInstance()->runMessageLoop();

    appUnInit();
    SingleInstance::shared().release(); // the restarts below and an update's at the exit start successors
    if (g_exitForClearCache)
        launchDetached(QCoreApplication::applicationFilePath(), restartArgumentsForClearCache(kept));

    ClientApplication::sharedApplication()->detach();
    delete window;
    delete app;
    return 0;
}
