/*
 * Turns a renderer child process into a running cefhost::Runtime and gives other code a way onto
 * its thread. CefExecuteProcess reads the command line, fills the runtime options from switches,
 * makes sure a QCoreApplication exists and returns what run() yields as the exit code. The free
 * functions after it forward to static members of Runtime.
 */
#include <QCoreApplication>
#include <memory>

#include "RendererInside.h"
#include "Runtime.h"
#include "include/cef_app.h"
#include "include/cef_task.h"

namespace {

QString switchValue(const CefRefPtr<CefCommandLine>& commandLine, const char* name)
{
    return QString::fromStdString(commandLine->GetSwitchValue(name).ToString());
}

} // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info)
{
    CefRefPtr<CefCommandLine> commandLine = cefBeginProcess(args, application);
    // No type switch marks the main process: -1 tells the caller to go on with its own startup.
    if (!commandLine)
        return -1;
    if (commandLine->GetSwitchValue("type").ToString() != "renderer")
        return 0;

    cefhost::RuntimeOptions options;
    options.channelName = switchValue(commandLine, "lumo-channel");
    options.logFile = switchValue(commandLine, "log-file");
    options.caFile = switchValue(commandLine, "lumo-ca-file");
    bool ok = false;
    const int timeout = switchValue(commandLine, "lumo-fetch-timeout").toInt(&ok);
    // Text that is not a number, empty text included, and values below 1 keep the default: "abc"
    // and "0" both change nothing.
    if (ok && timeout > 0)
        options.fetchTimeoutMs = timeout;
    const uint maxFrame = switchValue(commandLine, "lumo-max-frame").toUInt(&ok);
    if (ok && maxFrame > 0)
        options.maxFrameSize = maxFrame;
    if (options.channelName.isEmpty()) {
        std::fputs("renderer: no --lumo-channel given\n", stderr);
        return 3;
    }

    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // sit in static storage.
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

bool cefOnRendererThread()
{
    return cefhost::Runtime::onRendererThread();
}

bool cefPostToRenderer(std::function<void()> task, int64 delayMs)
{
    return cefhost::Runtime::post(std::move(task), delayMs);
}

bool cefPostIdleToRenderer(std::function<void()> task)
{
    // Qt's loop reads the channel between two passes over the posted tasks: a task posting the next one waits for
    // the next pass.
    return cefhost::Runtime::post(std::move(task), 0);
}
