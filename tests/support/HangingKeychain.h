#pragma once
#include <Keychain.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A keychain whose calls block until released, as one behind a session bus that accepts and never answers.
// Header only: for the tests that link the keychain's library.
class HangingKeychain : public macos::Keychain
{
public:
    Status store(const std::string&, const std::string&, const std::string&, std::string&) override { return hang(); }
    Status read(const std::string&, const std::string&, std::string&, std::string&) override { return hang(); }
    Status remove(const std::string&, const std::string&, std::string&) override { return hang(); }
    Status accounts(const std::string&, std::vector<std::string>&, std::string&) override { return hang(); }

    void release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    std::atomic<int> calls { 0 };

private:
    Status hang()
    {
        ++calls;
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait(lock, [this] { return m_released; });
        return Status::Ok;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
};
