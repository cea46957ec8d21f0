#include "AppEntry.h"
#include "CLocalLog.h"
#include "ClientApplication.h"
#include "SingleInstance.h"

#include <browla/BrowlaApi.h>

#include <cstring>

int main(int argc, char** argv)
{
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
