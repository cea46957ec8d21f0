/*
 * Exercises the event loop's worker threads: order and overlap of sequential tasks, inline
 * parallel posts, delays, ownership of events, and release. The loop reports its life on
 * std::cerr, so the fixture redirects that stream into a locked buffer and reads the loop's end
 * from it. Tests post lambdas that write to atomics and then poll with a time limit, because the
 * tasks run on other threads. Each loop must be released exactly once, either by the fixture or by
 * the test, which then clears its entry in the fixture's list.
 */
#include "EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Collects std::cerr from every thread.
class LockedStringBuf : public std::streambuf
{
public:
    // Returns a copy made under the lock, so the caller can search it while worker threads go on
    // writing.
    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

protected:
    // With no put area set, single characters arrive here. The end-of-file value stores nothing,
    // and not_eof() turns it into another value, so that the call still reports success.
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text.push_back(traits_type::to_char_type(ch));
        }
        return traits_type::not_eof(ch);
    }
    // Takes a whole run of characters under one lock, so that a piece of text written in one call
    // is not mixed with that of another thread.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// Polls every 2 ms and gives up after the limit. The condition is read on the test's thread while
// workers change it, so it must use atomics or locked data.
template <typename Pred> bool waitFor(Pred pred, std::chrono::milliseconds limit = 2000ms)
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Counts matches that do not overlap, as the search goes on behind each one. The text looked for
// must not be empty, or the position would never advance.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// A gate that a task can wait on until the test opens it.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a gate opened before the wait began as well as spurious wake-ups.
        // The 5 s limit keeps a failed test from blocking a worker, and with it the loop's
        // release, for ever.
        m_cv.wait_for(lock, 5s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Makes the moment an event is deleted visible, through a counter that must outlive the event.
class CountedEvent : public comm::Event
{
public:
    CountedEvent(std::function<void()> task, std::atomic<int>& destroyed)
        : comm::Event(std::move(task))
        , m_destroyed(destroyed)
    { }
    ~CountedEvent() override { ++m_destroyed; }

private:
    std::atomic<int>& m_destroyed;
};

// Every loop a test makes is released through release(), which waits until the cleaner has deleted it.
class EventLoopTest : public ::testing::Test
{
protected:
    // The redirection comes before any loop is made, so the text holds the loop's whole life from
    // the start.
    void SetUp() override { m_old = std::cerr.rdbuf(&m_err); }
    void TearDown() override
    {
        // The loop variable is a copy, so release() clears only that. Entries a test has already
        // set to null are skipped.
        for (comm::EventLoop* loop : m_loops)
            release(loop);
        // Put back only after the loops are gone, and before m_err is destroyed, since the stream
        // would otherwise keep a dangling buffer.
        std::cerr.rdbuf(m_old);
    }

    comm::EventLoop* make(int threads)
    {
        auto* loop = new comm::EventLoop("test_loop", threads);
        m_loops.push_back(loop);
        return loop;
    }

    // Takes the pointer by reference and clears it, so that a list entry passed in is not released
    // a second time by TearDown().
    void release(comm::EventLoop*& loop)
    {
        if (!loop)
            return;
        // Counted before the release: the destructor runs on another thread and may report before
        // the next line here is reached. Comparing with the earlier count also works when several
        // loops end in one test.
        const std::size_t before = count(m_err.text(), "~EventLoop");
        loop->Release();
        loop = nullptr;
        ASSERT_TRUE(waitFor([&] { return count(m_err.text(), "~EventLoop") > before; }));
    }

    LockedStringBuf m_err;
    std::streambuf* m_old = nullptr;
    std::vector<comm::EventLoop*> m_loops;
};

TEST_F(EventLoopTest, SequentialPostsRunInOrderWithoutOverlapOnFourThreads)
{
    // Four workers give overlap a real chance; with a single thread the test would pass whatever
    // the mode does.
    comm::EventLoop* loop = make(4);
    constexpr int kTasks = 200;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> active { 0 };
    std::atomic<int> maxActive { 0 };
    std::atomic<int> done { 0 };
    for (int i = 0; i < kTasks; ++i) {
        loop->Post(
            [&, i] {
                const int now = ++active;
                int seen = maxActive.load();
                // Raises the maximum without losing a higher value set by another thread: a failed
                // exchange reloads seen, and the loop ends once seen is no longer below now.
                while (now > seen && !maxActive.compare_exchange_weak(seen, now)) { }
                // Every tenth task lingers, giving another worker the time to start the next one
                // if nothing held it back.
                if (i % 10 == 0)
                    std::this_thread::sleep_for(200us);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(i);
                }
                --active;
                ++done;
            },
            comm::SEQUENTIAL);
    }
    // done is raised last in each task, so at 200 nobody is still writing to order, which can then
    // be read without the lock.
    ASSERT_TRUE(waitFor([&] { return done == kTasks; }));
    EXPECT_EQ(maxActive.load(), 1);
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST_F(EventLoopTest, ParallelRunsInlineOnlyWhenPostedFromALoopThread)
{
    comm::EventLoop* loop = make(2);
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> innerRanBeforePostReturned { false };
    std::atomic<bool> innerOnSameThread { false };
    std::atomic<bool> outerDone { false };
    std::atomic<bool> outerOnTestThread { true };
    // The inner post is always parallel; only the mode of the task around it changes, to show that
    // it does not matter.
    for (int mode : { comm::PARALLEL, comm::SEQUENTIAL }) {
        outerDone = false;
        loop->Post(
            [&] {
                outerOnTestThread = std::this_thread::get_id() == testThread;
                const std::thread::id outerThread = std::this_thread::get_id();
                // A plain local is enough: if the inner task runs inline, it has set this by the
                // time the inner Post() returns.
                bool ran = false;
                loop->Post(
                    [&] {
                        ran = true;
                        innerOnSameThread = std::this_thread::get_id() == outerThread;
                    },
                    comm::PARALLEL);
                innerRanBeforePostReturned = ran;
                outerDone = true;
            },
            mode);
        ASSERT_TRUE(waitFor([&] { return outerDone.load(); })) << mode;
        EXPECT_FALSE(outerOnTestThread) << mode;
        EXPECT_TRUE(innerRanBeforePostReturned) << mode;
        EXPECT_TRUE(innerOnSameThread) << mode;
    }
}

// The three forms of Post() are tried with each unknown mode. A raw pointer stays with the caller
// then, so the test has to delete it, while a known mode hands the event over to the loop.
TEST_F(EventLoopTest, UnknownModesNeverRunAndLeavePointerEventsWithTheCaller)
{
    comm::EventLoop* loop = make(1);
    std::atomic<int> ran { 0 };
    std::atomic<int> destroyed { 0 };
    std::vector<comm::Event*> kept;
    for (int mode : { 0, 3, -1 }) {
        loop->Post([&] { ++ran; }, mode);
        loop->Post(std::make_shared<comm::Event>([&] { ++ran; }), mode);
        kept.push_back(new CountedEvent([&] { ++ran; }, destroyed));
        loop->Post(kept.back(), mode);
    }
    // A pointer event of a known mode is taken over and released once its task has run.
    std::atomic<bool> marker { false };
    loop->Post(new CountedEvent([&] { marker = true; }, destroyed), comm::PARALLEL);
    // Waits for the deletion as well as the task, since the event is destroyed only after its task
    // has run.
    ASSERT_TRUE(waitFor([&] { return marker && destroyed == 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(destroyed, 1);
    for (comm::Event* event : kept)
        delete event;
    // One event deleted by the loop plus the three kept ones deleted here.
    EXPECT_EQ(destroyed, 4);
}

TEST_F(EventLoopTest, DelayEventPostedAgainRunsOnceAtTheLaterTime)
{
    comm::EventLoop* loop = make(2);
    std::atomic<int> runs { 0 };
    std::atomic<long long> ranAtMs { -1 };
    const auto start = Clock::now();
    std::shared_ptr<comm::DelayEvent> event = loop->CreateDelayEvent([&] {
        ranAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        ++runs;
    });
    loop->PostDelay(event, 400);
    std::this_thread::sleep_for(50ms);
    // Posting the same event again replaces its deadline: first due at 400 ms, now at about 50 +
    // 100 = 150 ms. The bounds below tell the two apart.
    loop->PostDelay(event, 100);
    ASSERT_TRUE(waitFor([&] { return runs > 0; }));
    EXPECT_GE(ranAtMs.load(), 150);
    EXPECT_LT(ranAtMs.load(), 400);
    // Past the first deadline: the cancelled wait never runs the task.
    std::this_thread::sleep_until(start + 480ms);
    EXPECT_EQ(runs, 1);
}

TEST_F(EventLoopTest, DelayZeroDispatchesAndALongerDelayRunsLaterOnALoopThread)
{
    comm::EventLoop* loop = make(1);
    const std::thread::id testThread = std::this_thread::get_id();

    // From a loop thread, delay 0 runs before PostDelay returns.
    std::atomic<bool> inlineRan { false };
    std::atomic<bool> outerDone { false };
    // With one worker, a nested task that was queued could not run until this one had ended, so
    // ran would still be false when it is read.
    loop->Post(
        [&] {
            bool ran = false;
            loop->PostDelay([&] { ran = true; }, 0);
            inlineRan = ran;
            outerDone = true;
        },
        comm::PARALLEL);
    ASSERT_TRUE(waitFor([&] { return outerDone.load(); }));
    EXPECT_TRUE(inlineRan);

    // From another thread, delay 0 and delay 60 run on the loop's thread, the latter no earlier than asked.
    std::atomic<bool> zeroOnLoop { false };
    std::atomic<bool> zeroDone { false };
    loop->PostDelay(
        [&] {
            zeroOnLoop = std::this_thread::get_id() != testThread;
            zeroDone = true;
        },
        0);
    // Taken before the post, so the measured time can only be longer than the delay and the lower
    // bound of 60 holds.
    const auto start = Clock::now();
    std::atomic<long long> delayedAtMs { -1 };
    std::atomic<bool> delayedOnLoop { false };
    loop->PostDelay(
        [&] {
            delayedOnLoop = std::this_thread::get_id() != testThread;
            delayedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        },
        60);
    ASSERT_TRUE(waitFor([&] { return zeroDone && delayedAtMs >= 0; }));
    EXPECT_TRUE(zeroOnLoop);
    EXPECT_TRUE(delayedOnLoop);
    EXPECT_GE(delayedAtMs.load(), 60);

    // A delay at the clock's limit saturates instead of wrapping into the past.
    std::atomic<bool> farRan { false };
    // The first value does not fit a signed 64-bit count. The second does, but overflows once it
    // is turned into nanoseconds. Either would look overdue if it wrapped.
    loop->PostDelay([&] { farRan = true; }, ~0ULL);
    loop->PostDelay([&] { farRan = true; }, ~0ULL / 2);
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(farRan);
}

TEST_F(EventLoopTest, ZeroThreadsNeverRunAndReleaseDropsQueuedEvents)
{
    comm::EventLoop* loop = make(0);
    std::atomic<int> ran { 0 };
    auto event = std::make_shared<comm::Event>([&] { ++ran; });
    // Watches the event without owning it: after the reset below, only the loop's queues can keep
    // it alive.
    std::weak_ptr<comm::Event> weak = event;
    loop->Post(event, comm::PARALLEL);
    loop->Post(event, comm::SEQUENTIAL);
    event.reset();
    loop->PostDelay([&] { ++ran; }, 0);
    loop->PostDelay([&] { ++ran; }, 5);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(weak.expired());

    // Passes the list entry itself, so it becomes null and TearDown() leaves the loop alone. When
    // this returns, the destructor has reported.
    release(m_loops.back());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(weak.expired());
    // A loop without workers has nobody to join, so no "Join" line appears between the two.
    EXPECT_EQ(m_err.text(), "Loop Release\n~EventLoop\n");
}

// The first task holds the sequential order while it waits at the gate, so the three behind it
// stay queued although a second worker is free.
TEST_F(EventLoopTest, ReleaseLetsTheRunningTaskEndDropsQueuedOnesAndReports)
{
    comm::EventLoop* loop = make(2);
    Gate gate;
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
    std::atomic<int> queuedRan { 0 };
    loop->Post(
        [&] {
            started = true;
            gate.wait();
            finished = true;
        },
        comm::SEQUENTIAL);
    for (int i = 0; i < 3; ++i)
        loop->Post([&] { ++queuedRan; }, comm::SEQUENTIAL);
    loop->PostDelay([&] { ++queuedRan; }, 50);
    // The release has to meet a task that is already running; one still in the queue would be
    // dropped instead.
    ASSERT_TRUE(waitFor([&] { return started.load(); }));

    loop->Release(); // returns while the task still runs
    // The fixture's release() is no use here, as it waits for the destructor, which waits for the
    // task at the closed gate. The entry is cleared so TearDown() does not release the loop again.
    m_loops.back() = nullptr;
    EXPECT_FALSE(finished);
    gate.open();
    ASSERT_TRUE(waitFor([&] { return count(m_err.text(), "~EventLoop") == 1; }));
    EXPECT_TRUE(finished);
    // Outlasts the 50 ms delay posted above, so a delayed task that survived the release would
    // have shown itself.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(queuedRan, 0);
    // One "Join" for each of the two workers, and the destructor's line last.
    EXPECT_EQ(m_err.text(), "Loop Release\nJoin\nJoin\n~EventLoop\n");
}

TEST_F(EventLoopTest, ReleaseFromATaskOfTheSameLoop)
{
    comm::EventLoop* loop = make(1);
    // Cleared before the post, because the task may have released the loop before Post() returns.
    m_loops.back() = nullptr;
    // Here the only worker asks for the end of its own loop. It cannot join itself, so the join
    // and the deletion have to happen on another thread.
    loop->Post([loop] { loop->Release(); }, comm::PARALLEL);
    ASSERT_TRUE(waitFor([&] { return count(m_err.text(), "~EventLoop") == 1; }));
    EXPECT_EQ(m_err.text(), "Loop Release\nJoin\n~EventLoop\n");
}

TEST_F(EventLoopTest, ThrowingOrEmptyTaskLeavesTheLoopRunning)
{
    // With a single worker, a thread lost to either bad task would leave nobody to set the flag.
    comm::EventLoop* loop = make(1);
    std::atomic<bool> after { false };
    loop->Post([] { throw std::runtime_error("boom"); }, comm::SEQUENTIAL);
    loop->Post(std::function<void()>(), comm::PARALLEL);
    loop->Post([&] { after = true; }, comm::SEQUENTIAL);
    ASSERT_TRUE(waitFor([&] { return after.load(); }));
    EXPECT_NE(m_err.text().find("boom"), std::string::npos);
}

TEST_F(EventLoopTest, WorkerThreadsCarryTheLoopNameCutToFifteenBytes)
{
    auto* loop = new comm::EventLoop("a_rather_long_loop_name", 1);
    m_loops.push_back(loop);
    std::string threadName;
    std::atomic<bool> done { false };
    loop->Post(
        [&] {
            char buf[32] = {};
            pthread_getname_np(pthread_self(), buf, sizeof(buf));
            // Written before the atomic flag, which the test reads first; that order makes the
            // plain string safe to read there.
            threadName = buf;
            done = true;
        },
        comm::PARALLEL);
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // Linux allows 16 bytes for a thread name with its closing zero, and setting a longer one
    // fails rather than cutting it. The loop's own name keeps all 23 characters.
    EXPECT_EQ(threadName, "a_rather_long_l");
    EXPECT_EQ(loop->name(), "a_rather_long_loop_name");
}

} // namespace
