#include "AppEntry.h"
#include "CLocalLog.h"
#include "ClientApplication.h"
#include "SingleInstance.h"

#include <browla/BrowlaApi.h>

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

QtMessageHandler g_standardHandler = nullptr;

// Debug lines go where the log's lines go: to standard error only in debug builds or with LUMO_LOG_ECHO=1.
// Warnings and worse always do.
void withoutDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (g_standardHandler)
        g_standardHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char** argv)
{
    if (!CLocalLog::echoWanted())
        g_standardHandler = qInstallMessageHandler(withoutDebugLines);
    Browla_InitPelto("BRENZO", 0);
    // The restart after a cache clearing follows a run that is ending: it waits for that run's lock.
    const bool clearCache = argc > 1 && std::strcmp(argv[1], "ClearCache") == 0;
    // Before anything of the home is read or cleared: a second copy would lose the first one's settings.
    if (!SingleInstance::shared().acquire(clearCache ? 15000 : 0)) {
        CLocalLog::ShareInstance()->log(QStringLiteral("app: another copy runs for this home; it comes to the front"));
        CLocalLog::PureInstance();
        return 0;
    }
    if (clearCache)
        clearCachesOnStart();
    ClientApplication::sharedApplication();
    return runApp(argc, argv);
}
