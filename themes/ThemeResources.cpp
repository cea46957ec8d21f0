/*
 * Registers the compiled-in images on the first init() call; later calls do nothing.
 */
#include "ThemeResources.h"

#include <QtGlobal>

// Stays outside any namespace, as Q_INIT_RESOURCE requires.
static void initThemeImages()
{
    Q_INIT_RESOURCE(themes);
}

void ThemeResources::init()
{
    static const bool done = (initThemeImages(), true);
    Q_UNUSED(done);
}
