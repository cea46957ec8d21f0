/*
 * Each operation copies its inputs into a heap Job, passes it to call() and takes outputs back
 * only after an Ok. call() queues a closure for one detached worker thread and waits on the job's
 * promise up to the deadline. The first timeout sets m_unavailable, which turns later calls away
 * before they queue anything. The worker's queue, the job and the inner store are held through
 * shared pointers by the thread and its closures, so a hung operation can keep using them after
 * the caller or this object is gone.
 */
#include "DeadlineKeychain.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace macos {

namespace {

constexpr long kDefaultDeadlineMs = 3000;

} // namespace

// The queue of the worker thread; shared with the thread, which outlives the store when a call hangs.
struct DeadlineKeychain::Worker
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stop = false;

    static void run(const std::shared_ptr<Worker>& self)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(self->lock);
                // The predicate is checked under the lock, so a job queued before the wait begins
                // is not missed and a spurious wakeup goes back to waiting.
                self->wake.wait(guard, [&] { return self->stop || !self->jobs.empty(); });
                // A stop ends the loop only once the queue is empty: jobs still queued at
                // destruction are taken out and run first.
                if (self->jobs.empty())
                    return;
                job = std::move(self->jobs.front());
                self->jobs.pop_front();
            }
            // Runs with the lock released, so other callers can queue jobs, and the destructor can
            // set stop, while an operation is slow or hung.
            job();
        }
    }
};

// Copies of a call's inputs and room for its outputs: a caller that gave up no longer owns its arguments.
struct DeadlineKeychain::Job
{
    std::string service;
    std::string account;
    std::string data;
    std::vector<std::string> accounts;
    std::string error;
    std::promise<Status> done;
    std::atomic<bool> abandoned { false }; // its caller gave up: not to be started any more
};

DeadlineKeychain::DeadlineKeychain(std::shared_ptr<Keychain> inner, std::chrono::milliseconds deadline)
    : m_inner(std::move(inner))
    , m_deadline(deadline)
    , m_worker(std::make_shared<Worker>())
{
    // The thread captures its share of the Worker and not this, because it may still be running
    // after the destructor has returned.
    std::thread([worker = m_worker] { Worker::run(worker); }).detach();
}

// Asks the worker to finish but does not wait for it; the last holder of the shared pointer frees
// the Worker.
DeadlineKeychain::~DeadlineKeychain()
{
    {
        std::lock_guard<std::mutex> guard(m_worker->lock);
        m_worker->stop = true;
    }
    m_worker->wake.notify_all();
}

std::chrono::milliseconds DeadlineKeychain::defaultDeadline()
{
    const char* value = std::getenv("LUMO_KEYCHAIN_TIMEOUT_MS");
    if (value && *value) {
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        // The whole text must be a number from 1 to 600000: "1500" gives 1500 ms, while "1500ms",
        // "0" and "700000" fall back to 3000.
        if (*end == '\0' && ms > 0 && ms <= 600000)
            return std::chrono::milliseconds(ms);
    }
    return std::chrono::milliseconds(kDefaultDeadlineMs);
}

Keychain::Status DeadlineKeychain::call(
    const std::shared_ptr<Job>& job, std::function<Status(Keychain&, Job&)> op, std::string& error)
{
    if (m_unavailable) {
        error = "the keychain is unavailable for this run";
        return Status::Failed;
    }
    std::future<Status> result = job->done.get_future();
    {
        std::lock_guard<std::mutex> guard(m_worker->lock);
        // The closure owns what it touches. The abandoned flag is read when the job's turn comes,
        // so a job that timed out in the queue never reaches the inner store.
        m_worker->jobs.push_back([inner = m_inner, job, op = std::move(op)] {
            job->done.set_value(job->abandoned ? Status::Failed : op(*inner, *job));
        });
    }
    m_worker->wake.notify_one();
    // The deadline counts time spent queued behind earlier jobs as well as the operation itself.
    // An operation already started is not interrupted, so a store or remove reported as Failed
    // here may still take effect later.
    if (result.wait_for(m_deadline) != std::future_status::ready) {
        job->abandoned = true;
        m_unavailable = true;
        error = "the keychain did not answer within " + std::to_string(m_deadline.count()) + " ms";
        return Status::Failed;
    }
    // A ready future means the worker has finished writing the job, so its error and outputs can
    // be read without a lock.
    const Status status = result.get();
    if (status != Status::Ok)
        error = job->error;
    return status;
}

Keychain::Status DeadlineKeychain::store(
    const std::string& service, const std::string& account, const std::string& data, std::string& error)
{
    auto job = std::make_shared<Job>();
    job->service = service;
    job->account = account;
    job->data = data;
    return call(
        job, [](Keychain& k, Job& j) { return k.store(j.service, j.account, j.data, j.error); }, error);
}

Keychain::Status DeadlineKeychain::read(
    const std::string& service, const std::string& account, std::string& data, std::string& error)
{
    auto job = std::make_shared<Job>();
    job->service = service;
    job->account = account;
    const Status status = call(
        job, [](Keychain& k, Job& j) { return k.read(j.service, j.account, j.data, j.error); }, error);
    // After a timeout the worker may still be writing job->data; the Failed status keeps this
    // thread from touching it.
    if (status == Status::Ok)
        data = std::move(job->data);
    return status;
}

Keychain::Status DeadlineKeychain::remove(const std::string& service, const std::string& account, std::string& error)
{
    auto job = std::make_shared<Job>();
    job->service = service;
    job->account = account;
    return call(
        job, [](Keychain& k, Job& j) { return k.remove(j.service, j.account, j.error); }, error);
}

Keychain::Status DeadlineKeychain::accounts(
    const std::string& service, std::vector<std::string>& out, std::string& error)
{
    auto job = std::make_shared<Job>();
    job->service = service;
    const Status status = call(
        job, [](Keychain& k, Job& j) { return k.accounts(j.service, j.accounts, j.error); }, error);
    if (status == Status::Ok)
        out = std::move(job->accounts);
    return status;
}

} // namespace macos
