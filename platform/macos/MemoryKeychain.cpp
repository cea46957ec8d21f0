/*
 * A map keyed by the pair of service and account, guarded by one mutex. Each store operation takes
 * the lock, asks failed() whether to refuse, and only then touches the items or its outputs.
 */
#include "MemoryKeychain.h"

namespace macos {

// Call with m_lock held: it reads m_failing without locking, and locking the non-recursive mutex
// again here would deadlock.
bool MemoryKeychain::failed(std::string& error) const
{
    if (!m_failing)
        return false;
    error = "the keychain is not available";
    return true;
}

Keychain::Status MemoryKeychain::store(
    const std::string& service, const std::string& account, const std::string& data, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (failed(error))
        return Status::Failed;
    m_items[{ service, account }] = data;
    return Status::Ok;
}

Keychain::Status MemoryKeychain::read(
    const std::string& service, const std::string& account, std::string& data, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (failed(error))
        return Status::Failed;
    const auto it = m_items.find({ service, account });
    if (it == m_items.end())
        return Status::NotFound;
    data = it->second;
    return Status::Ok;
}

Keychain::Status MemoryKeychain::remove(const std::string& service, const std::string& account, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (failed(error))
        return Status::Failed;
    // erase answers the number of items removed, 0 or 1 as keys are unique.
    return m_items.erase({ service, account }) ? Status::Ok : Status::NotFound;
}

Keychain::Status MemoryKeychain::accounts(const std::string& service, std::vector<std::string>& out, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (failed(error))
        return Status::Failed;
    // Cleared after the failure check, so a failed call leaves out as it was; a service without
    // items gives Ok and an empty list.
    out.clear();
    for (const auto& item : m_items) {
        if (item.first.first == service)
            out.push_back(item.first.second);
    }
    return Status::Ok;
}

// Items are kept while failing and can be read again once it is switched off.
void MemoryKeychain::setFailing(bool failing)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failing = failing;
}

// Counts the items of every service, and answers even while failing.
size_t MemoryKeychain::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_items.size();
}

} // namespace macos
