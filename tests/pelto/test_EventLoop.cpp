/*
 * Fixes the scheduling rules of EventLoop: the order of sequential, parallel and delayed tasks,
 * the treatment of unknown modes and empty pools, cancelling, and thread names. Most tests use a
 * single thread, where the order of execution can be predicted, and pools of several threads serve
 * to show overlap and spreading. Tasks record what happened, and a promise fulfilled by the last
 * one tells the test thread when the records can be read.
 */
#include "EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <vector>

using namespace std::chrono;
using pelto::EventLoop;

namespace {

// Waits until every task posted to a one-thread pool before it has run.
void drain(EventLoop& loop)
{
    // Relies on the single thread taking tasks in order. In a larger pool, parallel tasks could
    // still be running when this one is done.
    std::promise<void> done;
    loop.Post([&done] { done.set_value(); }, pelto::SEQUENTIAL);
    ASSERT_EQ(done.get_future().wait_for(seconds(5)), std::future_status::ready);
}

} // namespace

TEST(EventLoop, ParallelPostFromOwnTaskRunsInlineSequentialRunsAfter)
{
    EventLoop loop("one", 1);
    // Needs no lock: one thread does all the writing, and the test reads only after the promise is
    // fulfilled.
    std::vector<std::string> order;
    std::promise<void> done;
    loop.Post(
        [&] {
            order.push_back("outer begin");
            loop.Post(
                [&] {
                    order.push_back("sequential");
                    // The sequential task runs last, after the outer one has returned, so it is
                    // the one to report the end.
                    done.set_value();
                },
                pelto::SEQUENTIAL);
            loop.Post([&] { order.push_back("parallel"); }, pelto::PARALLEL);
            order.push_back("outer end");
        },
        pelto::PARALLEL);
    ASSERT_EQ(done.get_future().wait_for(seconds(5)), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<std::string> { "outer begin", "parallel", "outer end", "sequential" }));
}

TEST(EventLoop, OnOneThreadTasksPostedFromOutsideRunInPostingOrderWhateverTheirMode)
{
    // A sequential task posted while another one runs, then a parallel one: the sequential one comes first.
    EventLoop loop("one", 1);
    std::promise<void> running;
    std::promise<void> release;
    auto released = release.get_future().share();
    // This task occupies the only thread, so all five tasks below are queued before the first of
    // them can start.
    loop.Post(
        [&running, released] {
            running.set_value();
            released.wait();
        },
        pelto::SEQUENTIAL);
    // Without this wait the tasks below might be posted before the blocking one runs, which is not
    // the situation to be tested.
    running.get_future().wait();
    std::vector<std::string> order;
    loop.Post([&] { order.push_back("sequential 1"); }, pelto::SEQUENTIAL);
    loop.Post([&] { order.push_back("parallel 1"); }, pelto::PARALLEL);
    loop.Post([&] { order.push_back("sequential 2"); }, pelto::SEQUENTIAL);
    // A delay of 0 takes its place in the queue like an ordinary post.
    loop.PostDelay([&] { order.push_back("no delay"); }, 0);
    loop.Post([&] { order.push_back("parallel 2"); }, pelto::PARALLEL);
    release.set_value();
    drain(loop);
    EXPECT_EQ(order,
        (std::vector<std::string> { "sequential 1", "parallel 1", "sequential 2", "no delay", "parallel 2" }));
}

TEST(EventLoop, UnknownModeNeverRunsAndZeroThreadsRunNothing)
{
    EventLoop loop("one", 1);
    bool ran = false;
    loop.Post([&] { ran = true; }, 3);
    loop.Post([&] { ran = true; }, 0);
    // Had either task been accepted, it would have run before this returns, so the flag can be
    // checked at once.
    drain(loop);
    EXPECT_FALSE(ran);

    // This pool cannot be drained, as no thread would run the marker task. The test waits a fixed
    // time instead and checks after the loop's end, so tasks run by its destruction would be
    // noticed too.
    std::atomic<bool> idleRan { false };
    {
        EventLoop idle("idle", 0);
        idle.Post([&] { idleRan = true; }, pelto::PARALLEL);
        idle.PostDelay([&] { idleRan = true; }, 0);
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_FALSE(idleRan);
}

TEST(EventLoop, SequentialTasksNeverOverlapOnAManyThreadPool)
{
    EventLoop loop("many", 4);
    std::mutex mutex;
    int running = 0;
    int maxRunning = 0;
    std::vector<int> order;
    std::promise<void> done;
    for (int i = 0; i < 20; ++i) {
        loop.Post(
            [&, i] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // The counter goes up on entry and down at the end, so two tasks at work
                    // together would raise the maximum to 2.
                    maxRunning = std::max(maxRunning, ++running);
                    order.push_back(i);
                }
                // Sleeps without holding the mutex; otherwise the lock itself would keep the tasks
                // apart and hide an overlap.
                std::this_thread::sleep_for(milliseconds(1));
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                if (i == 19)
                    done.set_value();
            },
            pelto::SEQUENTIAL);
    }
    ASSERT_EQ(done.get_future().wait_for(seconds(5)), std::future_status::ready);
    EXPECT_EQ(maxRunning, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(EventLoop, DelayedTasksWaitTheirTime)
{
    EventLoop loop("delay", 1);
    std::promise<std::thread::id> now;
    loop.PostDelay([&] { now.set_value(std::this_thread::get_id()); }, 0);
    auto nowFuture = now.get_future();
    ASSERT_EQ(nowFuture.wait_for(seconds(5)), std::future_status::ready);
    // Even without a delay the task runs on the pool's thread and not inside the call.
    EXPECT_NE(nowFuture.get(), std::this_thread::get_id());

    // Taken before the post, so the measured span includes the entire delay and cannot fall short
    // through slow posting.
    const auto start = steady_clock::now();
    std::promise<steady_clock::time_point> later;
    loop.PostDelay([&] { later.set_value(steady_clock::now()); }, 60);
    auto laterFuture = later.get_future();
    ASSERT_EQ(laterFuture.wait_for(seconds(5)), std::future_status::ready);
    EXPECT_GE(duration_cast<milliseconds>(laterFuture.get() - start).count(), 60);

    bool cancelledRan = false;
    auto event = std::make_shared<pelto::DelayEvent>([&] { cancelledRan = true; }, loop.ioService());
    loop.PostDelay(event, 30);
    // Cancelled well before its 30 ms are over. The sleep then passes that moment, and the drain
    // lets anything already queued run before the flag is read.
    event->Cancel();
    std::this_thread::sleep_for(milliseconds(60));
    drain(loop);
    EXPECT_FALSE(cancelledRan);
}

TEST(EventLoop, EveryThreadCarriesThePoolName)
{
    EventLoop loop("downloadMainLoop", 5);
    std::mutex mutex;
    std::set<std::string> names;
    std::set<std::string> kernelNames;
    std::set<std::thread::id> threads;
    std::promise<void> done;
    // Guarded by the mutex like the sets, so exactly one task sees it reach 0.
    int left = 25;
    for (int i = 0; i < 25; ++i) {
        loop.Post(
            [&] {
                // The pause keeps a thread busy so that others must take some of the 25 tasks.
                // Only more than one thread is demanded below, since the system need not use all
                // five.
                std::this_thread::sleep_for(milliseconds(2));
                std::lock_guard<std::mutex> lock(mutex);
                names.insert(EventLoop::currentThreadName());
                kernelNames.insert(EventLoop::kernelThreadName());
                threads.insert(std::this_thread::get_id());
                if (--left == 0)
                    done.set_value();
            },
            pelto::PARALLEL);
    }
    ASSERT_EQ(done.get_future().wait_for(seconds(5)), std::future_status::ready);
    EXPECT_GT(threads.size(), 1u);
    EXPECT_EQ(names, std::set<std::string> { "downloadMainLoop" });
    EXPECT_EQ(kernelNames, std::set<std::string> { "downloadMainLoo" }); // the kernel keeps 15 bytes
    // The test's own thread belongs to no pool and so has no name.
    EXPECT_EQ(EventLoop::currentThreadName(), "");
}
