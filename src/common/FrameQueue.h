#pragma once

#include "Util.h"
#include "include/wrapper/cef_closure_task.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

// SDK frames waiting for the renderer thread: a few per stream and a few in all. When a stream has its few queued
// (or the queue is full) the oldest of the stream (or of all) is dropped and counted, and its record takes the new
// frame, so its buffers are reused; a stream keeps its place in line, so a stream's frames are not always the ones
// just dropped when several streams run. A backlog is handed to the page a millisecond apart: a page that takes all its
// time for frames still gets its other work (WebKit handles its messages below the priority of posted tasks).
template <typename Frame> class FrameQueue
{
public:
    using Deliver = void (*)(const Frame&);

    // kind names the frames in the log line given at each power of two of the drop count.
    FrameQueue(const char* kind, size_t perStream, size_t total, Deliver deliver)
        : kind_(kind)
        , perStream_(perStream)
        , total_(total)
        , deliver_(deliver)
    { }
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // SDK threads: sameStream(const Frame&) tells the queued frames of the new frame's stream; fill(Frame&) writes
    // the new frame into its record (a fresh one or the dropped frame's) outside the lock, so the renderer thread
    // never waits for a copy (SDK threads filling at once may pass the bound by one frame each).
    template <typename SameStream, typename Fill> void push(SameStream sameStream, Fill fill)
    {
        std::shared_ptr<Frame> frame;
        unsigned long long dropped = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto first = frames_.end();
            size_t count = 0;
            for (auto it = frames_.begin(); it != frames_.end(); ++it) {
                if (sameStream(**it) && count++ == 0)
                    first = it;
            }
            if (count >= perStream_) {
                // The stream keeps its place in line: its newer frames move up, the new one goes last.
                frame = std::move(*first);
                auto slot = first;
                for (auto it = std::next(first); it != frames_.end(); ++it) {
                    if (sameStream(**it)) {
                        *slot = std::move(*it);
                        slot = it;
                    }
                }
                frames_.erase(slot);
                dropped = ++dropped_;
            } else if (frames_.size() >= total_) {
                frame = std::move(frames_.front());
                frames_.pop_front();
                dropped = ++dropped_;
            }
        }
        if (!frame)
            frame = std::make_shared<Frame>();
        fill(*frame);
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(std::move(frame));
            post = !scheduled_;
            scheduled_ = true;
        }
        if (dropped && (dropped & (dropped - 1)) == 0)
            pelto::Util::log("%s frames dropped for a slow page: %llu", kind_, dropped);
        if (post && !CefPostTask(TID_RENDERER, base::Closure([this] { deliverNext(); }))) {
            // No renderer thread (yet or any more): the next frame tries again.
            std::lock_guard<std::mutex> lock(mutex_);
            scheduled_ = false;
        }
    }

private:
    // Renderer thread: the oldest queued frame to the page; the next one gets a task of its own.
    void deliverNext()
    {
        std::shared_ptr<Frame> frame;
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!frames_.empty()) {
                frame = std::move(frames_.front());
                frames_.pop_front();
            }
            more = !frames_.empty();
            scheduled_ = more;
        }
        if (frame)
            deliver_(*frame);
        if (more && !CefPostDelayedTask(TID_RENDERER, base::Closure([this] { deliverNext(); }), 1)) {
            std::lock_guard<std::mutex> lock(mutex_);
            scheduled_ = false;
        }
    }

    const char* const kind_;
    const size_t perStream_;
    const size_t total_;
    const Deliver deliver_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<Frame>> frames_;
    bool scheduled_ = false; // a delivery task is posted
    unsigned long long dropped_ = 0;
};
