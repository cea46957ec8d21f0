#pragma once
#include <memory>
#include <string>
#include <vector>

namespace macos {

// A store of generic-password items, one item per (service, account), its data a UTF-8 text. Error texts
// describe the failure only and never carry item data.
class Keychain
{
public:
    enum class Status { Ok, NotFound, Failed };

    virtual ~Keychain() = default;

    // Creates the item or replaces its data.
    virtual Status store(
        const std::string& service, const std::string& account, const std::string& data, std::string& error)
        = 0;
    // NotFound when there is no such item; data is left alone unless the answer is Ok.
    virtual Status read(const std::string& service, const std::string& account, std::string& data, std::string& error)
        = 0;
    // NotFound when there was no such item.
    virtual Status remove(const std::string& service, const std::string& account, std::string& error) = 0;
    // The accounts of every item of the service, in no particular order.
    virtual Status accounts(const std::string& service, std::vector<std::string>& out, std::string& error) = 0;
    // False once the store has been found not answering; every call then fails at once.
    virtual bool available() const { return true; }

    // The process-wide store: the Secret Service behind a deadline (DeadlineKeychain), or an in-memory store for
    // the run when the environment variable LUMO_KEYCHAIN is "memory". Created on the first call; safe from any
    // thread.
    static std::shared_ptr<Keychain> shared();
    // Replaces the process-wide store and answers the previous one; nullptr brings back the default choice.
    static std::shared_ptr<Keychain> setShared(std::shared_ptr<Keychain> store);
};

} // namespace macos
