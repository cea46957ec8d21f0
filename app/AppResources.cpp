/*
 * Registers the compiled-in images while initialising a function-local static, hence only once.
 */
#include "AppResources.h"

#include <QtGlobal>

static void initAppImages()
{
    Q_INIT_RESOURCE(app_images);
}

void AppResources::init()
{
    static const bool done = (initAppImages(), true);
    Q_UNUSED(done);
}
