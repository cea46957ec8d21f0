#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <map>
#include <memory>
#include <mutex>

#include "Runtime.h"
#include "include/cef_app.h"
#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"
#include "include/cef_task.h"

void cefSetGlobalCommandLine(CefRefPtr<CefCommandLine> commandLine);

namespace {

std::mutex g_crashMutex;
std::map<std::string, std::string> g_crashKeys;

QString switchValue(const CefRefPtr<CefCommandLine>& commandLine, const char* name)
{
    return QString::fromStdString(commandLine->GetSwitchValue(name).ToString());
}

// Keys and values stay on their own line of the crash-keys file.
std::string oneLine(std::string text, bool key = false)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || (key && c == '='))
            c = ' ';
    }
    return text;
}

} // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info)
{
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    commandLine->InitFromArgv(args.argc, args.argv);
    cefSetGlobalCommandLine(commandLine);
    if (!commandLine->HasSwitch("type"))
        return -1;
    const CefString type = commandLine->GetSwitchValue("type");
    if (application) {
        application->OnBeforeCommandLineProcessing(type, commandLine);
        CefSchemeRegistrar registrar;
        application->OnRegisterCustomSchemes(&registrar);
    }
    if (type.ToString() != "renderer")
        return 0;

    cefhost::RuntimeOptions options;
    options.channelName = switchValue(commandLine, "lumo-channel");
    options.logFile = switchValue(commandLine, "log-file");
    options.caFile = switchValue(commandLine, "lumo-ca-file");
    bool ok = false;
    const int timeout = switchValue(commandLine, "lumo-fetch-timeout").toInt(&ok);
    if (ok && timeout > 0)
        options.fetchTimeoutMs = timeout;
    const uint maxFrame = switchValue(commandLine, "lumo-max-frame").toUInt(&ok);
    if (ok && maxFrame > 0)
        options.maxFrameSize = maxFrame;
    if (options.channelName.isEmpty()) {
        std::fputs("renderer: no --lumo-channel given\n", stderr);
        return 3;
    }

    static int argc = 0;
    static char** argv = nullptr;
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        argc = args.argc;
        argv = args.argv;
        app.reset(new QCoreApplication(argc, argv));
    }
    int code = 0;
    {
        cefhost::Runtime runtime(application, options);
        code = runtime.run();
    }
    return code;
}

bool CefCurrentlyOn(CefThreadId threadId)
{
    return threadId == TID_RENDERER && cefhost::Runtime::onRendererThread();
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task)
{
    return CefPostDelayedTask(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms)
{
    if (threadId != TID_RENDERER || !task)
        return false;
    return cefhost::Runtime::post([task] { task->Execute(); }, delay_ms);
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread()
{
    return cefhost::Runtime::onRendererThread() ? new CefTaskRunner(TID_RENDERER) : nullptr;
}

void CefSetCrashKeyValue(const CefString& key, const CefString& value)
{
    std::lock_guard<std::mutex> lock(g_crashMutex);
    if (value.empty())
        g_crashKeys.erase(key.ToString());
    else
        g_crashKeys[oneLine(key.ToString(), true)] = oneLine(value.ToString());
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::GetGlobalCommandLine();
    const QString logFile = commandLine ? switchValue(commandLine, "log-file") : QString();
    if (logFile.isEmpty())
        return;
    QSaveFile file(logFile + QStringLiteral(".crashkeys"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const auto& [k, v] : g_crashKeys)
        file.write(QByteArray::fromStdString(k + "=" + v + "\n"));
    file.commit();
}

bool CefCreateDirectory(const CefString& full_path)
{
    return QDir().mkpath(QString::fromStdString(full_path.ToString()));
}

bool CefDirectoryExists(const CefString& path)
{
    return QFileInfo(QString::fromStdString(path.ToString())).isDir();
}

bool CefDeleteFile(const CefString& path, bool recursive)
{
    const QString p = QString::fromStdString(path.ToString());
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return recursive ? QDir(p).removeRecursively() : QDir().rmdir(p);
    return QFile::remove(p);
}
