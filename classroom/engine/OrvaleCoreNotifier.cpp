/*
 * Creates the notifier on the first call and returns that same object afterwards.
 */
#include "OrvaleCoreNotifier.h"

OrvaleCoreNotifier* OrvaleCoreNotifier::instance()
{
    static OrvaleCoreNotifier* notifier = new OrvaleCoreNotifier;
    return notifier;
}
