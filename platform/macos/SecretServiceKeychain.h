#pragma once
#include "Keychain.h"

namespace macos {

// Items in the desktop's Secret Service (through libsecret), in its default collection. Every operation
// talks to the service on the calling thread and fails when no service answers on the session bus.
class SecretServiceKeychain : public Keychain
{
public:
    Status store(
        const std::string& service, const std::string& account, const std::string& data, std::string& error) override;
    Status read(const std::string& service, const std::string& account, std::string& data, std::string& error) override;
    Status remove(const std::string& service, const std::string& account, std::string& error) override;
    Status accounts(const std::string& service, std::vector<std::string>& out, std::string& error) override;
};

} // namespace macos
