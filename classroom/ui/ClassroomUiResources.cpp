/*
 * Registers four compiled-in image sets once per process, then calls AppResources::init() on every
 * call.
 */
#include "ClassroomUiResources.h"

#include "AppResources.h"

#include <QtGlobal>

static void initClassroomImages()
{
    Q_INIT_RESOURCE(classroom_ui);
    Q_INIT_RESOURCE(classroom_chat);
    Q_INIT_RESOURCE(classroom_help);
    Q_INIT_RESOURCE(classroom_devices);
}

void ClassroomUiResources::init()
{
    // A function-local static runs its initializer on the first call only.
    static const bool done = (initClassroomImages(), true);
    Q_UNUSED(done);
    AppResources::init();
}
