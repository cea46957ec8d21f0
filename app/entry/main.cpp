#include "AppEntry.h"
#include "ClientApplication.h"

#include <browla/BrowlaApi.h>

#include <cstring>

int main(int argc, char** argv)
{
    Browla_InitPelto("BRENZO", 0);
    if (argc > 1 && std::strcmp(argv[1], "ClearCache") == 0)
        clearCachesOnStart();
    ClientApplication::sharedApplication();
    return runApp(argc, argv);
}
