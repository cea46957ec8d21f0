#pragma once
#include "Keychain.h"

#include <map>
#include <mutex>
#include <utility>

namespace macos {

// Items kept in memory for the life of the object. setFailing makes every operation fail, as a store that
// cannot be reached does.
class MemoryKeychain : public Keychain
{
public:
    Status store(
        const std::string& service, const std::string& account, const std::string& data, std::string& error) override;
    Status read(const std::string& service, const std::string& account, std::string& data, std::string& error) override;
    Status remove(const std::string& service, const std::string& account, std::string& error) override;
    Status accounts(const std::string& service, std::vector<std::string>& out, std::string& error) override;

    void setFailing(bool failing);
    size_t size() const;

private:
    bool failed(std::string& error) const;

    mutable std::mutex m_lock;
    bool m_failing = false;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
};

} // namespace macos
