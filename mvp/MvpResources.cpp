/*
 * Registers the mvp resource collection with Qt once, on the first init().
 */
#include "MvpResources.h"

#include <QtGlobal>

static void initMvpImages()
{
    Q_INIT_RESOURCE(mvp);
}

void MvpResources::init()
{
    static const bool done = (initMvpImages(), true);
    Q_UNUSED(done);
}
