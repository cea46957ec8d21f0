/*
 * Holds the process-wide callback as an atomic pointer, so it can be set and read from different
 * threads; it is null until set and is not deleted here.
 */
#include "browla/IInterfaceCallback.h"

#include <atomic>

namespace browla {
namespace {
std::atomic<IInterfaceCallback*> g_callback { nullptr };
}

void SetCallback(IInterfaceCallback* callback)
{
    g_callback.store(callback);
}

IInterfaceCallback* GetCallback()
{
    return g_callback.load();
}

} // namespace browla
