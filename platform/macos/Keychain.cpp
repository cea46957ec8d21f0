/*
 * Holds the process-wide store, created on first use from the environment and swappable at run
 * time; one lock covers both paths, so concurrent first callers get the same object.
 */
#include "Keychain.h"

#include "DeadlineKeychain.h"
#include "MemoryKeychain.h"
#include "SecretServiceKeychain.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace macos {

namespace {

std::mutex g_sharedLock;
std::shared_ptr<Keychain> g_shared;

std::shared_ptr<Keychain> defaultStore()
{
    const char* choice = std::getenv("LUMO_KEYCHAIN");
    if (choice && std::strcmp(choice, "memory") == 0)
        return std::make_shared<MemoryKeychain>();
    return std::make_shared<DeadlineKeychain>(
        std::make_shared<SecretServiceKeychain>(), DeadlineKeychain::defaultDeadline());
}

} // namespace

std::shared_ptr<Keychain> Keychain::shared()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // Also true after setShared(nullptr), when the environment is read again.
    if (!g_shared)
        g_shared = defaultStore();
    return g_shared;
}

std::shared_ptr<Keychain> Keychain::setShared(std::shared_ptr<Keychain> store)
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // Callers that already hold the previous store keep using it.
    std::shared_ptr<Keychain> previous = std::move(g_shared);
    g_shared = std::move(store);
    return previous;
}

} // namespace macos
