#pragma once
#include "Keychain.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace macos {

// Runs every operation of another store on a worker thread of its own and waits for it at most the deadline.
// An operation that does not end in time fails, and from then on the store counts as unavailable for the run:
// every later call fails at once without reaching the other store. The worker is never joined, so a call that
// never returns (a session bus that accepts and never answers) holds up nobody.
class DeadlineKeychain : public Keychain
{
public:
    DeadlineKeychain(std::shared_ptr<Keychain> inner, std::chrono::milliseconds deadline);
    ~DeadlineKeychain() override;
    DeadlineKeychain(const DeadlineKeychain&) = delete;
    DeadlineKeychain& operator=(const DeadlineKeychain&) = delete;

    Status store(
        const std::string& service, const std::string& account, const std::string& data, std::string& error) override;
    Status read(const std::string& service, const std::string& account, std::string& data, std::string& error) override;
    Status remove(const std::string& service, const std::string& account, std::string& error) override;
    Status accounts(const std::string& service, std::vector<std::string>& out, std::string& error) override;
    bool available() const override { return !m_unavailable.load(); }

    // The store the process uses by default: the Secret Service behind a deadline of LUMO_KEYCHAIN_TIMEOUT_MS
    // milliseconds (3000 when unset or invalid).
    static std::chrono::milliseconds defaultDeadline();

private:
    struct Worker;
    struct Job;

    // Runs op (which only touches the job it is given) on the worker; the job's results are copied back by the
    // caller when it ended in time.
    Status call(const std::shared_ptr<Job>& job, std::function<Status(Keychain&, Job&)> op, std::string& error);

    std::shared_ptr<Keychain> m_inner;
    std::chrono::milliseconds m_deadline;
    std::shared_ptr<Worker> m_worker;
    std::atomic<bool> m_unavailable { false };
};

} // namespace macos
