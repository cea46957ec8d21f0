/*
 * Prepares the command line of a child process and maps the public task functions onto the
 * renderer thread. cefBeginProcess returns a command line just for processes with a type switch,
 * after the application has seen it. Posting wraps the task in a closure for cefPostToRenderer or
 * cefPostIdleToRenderer; other thread ids are refused.
 */
#include "RendererInside.h"
#include "include/cef_task.h"

void cefSetGlobalCommandLine(CefRefPtr<CefCommandLine> commandLine);

CefRefPtr<CefCommandLine> cefBeginProcess(const CefMainArgs& args, CefRefPtr<CefApp> application)
{
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    commandLine->InitFromArgv(args.argc, args.argv);
    // Set before the type check, so the main process gets its global command line too.
    cefSetGlobalCommandLine(commandLine);
    if (!commandLine->HasSwitch("type"))
        return nullptr;
    if (application) {
        // The application gets the same object that is returned, so switches it changes here are
        // what the caller reads.
        application->OnBeforeCommandLineProcessing(commandLine->GetSwitchValue("type"), commandLine);
        CefSchemeRegistrar registrar;
        application->OnRegisterCustomSchemes(&registrar);
    }
    return commandLine;
}

bool CefCurrentlyOn(CefThreadId threadId)
{
    return threadId == TID_RENDERER && cefOnRendererThread();
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task)
{
    return CefPostDelayedTask(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms)
{
    if (threadId != TID_RENDERER || !task)
        return false;
    // The closure holds a reference, which keeps the task alive until it has run.
    return cefPostToRenderer([task] { task->Execute(); }, delay_ms);
}

bool CefPostIdleTask(CefThreadId threadId, CefRefPtr<CefTask> task)
{
    if (threadId != TID_RENDERER || !task)
        return false;
    return cefPostIdleToRenderer([task] { task->Execute(); });
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread()
{
    return cefOnRendererThread() ? GetForThread(TID_RENDERER) : nullptr;
}
