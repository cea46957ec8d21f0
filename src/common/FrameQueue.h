#pragma once

#include "Util.h"
#include "include/wrapper/cef_closure_task.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// How a stream's queued frames reach the page: video only needs its newest picture, sound must be heard whole.
enum class FrameOrder {
    NewestFirst, // the newest queued frame of the stream goes, its older ones are dropped then
    InOrder, // every queued frame goes, oldest first
};

// Sound blocks a page may be behind (the SDKs send a block every 20 ms): about a second a stream, three streams.
constexpr size_t kSoundBlocksPerStream = 50;
constexpr size_t kSoundBlocksInAll = 150;
// Video frames: the newest few.
constexpr size_t kVideoFramesPerStream = 2;
constexpr size_t kVideoFramesInAll = 8;

// SDK frames waiting for the renderer thread: a bounded number per stream and in all. When a stream has its bound
// queued (or the queue is full) the oldest of the stream (or of all) is dropped and counted, and its record takes
// the new frame; a stream keeps its place in line, so a stream's frames are not always the ones just dropped when
// several streams run. The page gets each frame in a task below the engine's own work, so a page that takes all its
// time for frames still gets its messages and its collector. Records go back to a few spare ones once handed over,
// so their buffers are reused.
template <typename Frame> class FrameQueue
{
public:
    using Deliver = void (*)(const Frame&);

    // kind names the frames in the log line given at each power of two of the drop count.
    FrameQueue(const char* kind, FrameOrder order, size_t perStream, size_t total, Deliver deliver)
        : kind_(kind)
        , order_(order)
        , perStream_(perStream)
        , total_(total)
        , deliver_(deliver)
    { }
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // SDK threads: sameStream(const Frame&) tells the queued frames of the new frame's stream; fill(Frame&) writes
    // the new frame into its record (a spare one or the dropped frame's) outside the lock, so the renderer thread
    // never waits for a copy (SDK threads filling at once may pass the bound by one frame each).
    template <typename SameStream, typename Fill> void push(SameStream sameStream, Fill fill)
    {
        Entry entry;
        unsigned long long dropped = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto first = frames_.end();
            size_t count = 0;
            for (auto it = frames_.begin(); it != frames_.end(); ++it) {
                if (sameStream(*it->frame) && count++ == 0)
                    first = it;
            }
            // Queued frames of one stream share its number, so the renderer thread finds a frame's newer ones.
            entry.stream = count ? first->stream : ++lastStream_;
            if (count >= perStream_) {
                // The stream keeps its place in line: its newer frames move up, the new one goes last.
                entry.frame = std::move(first->frame);
                auto slot = first;
                for (auto it = std::next(first); it != frames_.end(); ++it) {
                    if (it->stream == entry.stream) {
                        slot->frame = std::move(it->frame);
                        slot = it;
                    }
                }
                frames_.erase(slot);
                dropped = ++dropped_;
            } else if (frames_.size() >= total_) {
                entry.frame = std::move(frames_.front().frame);
                frames_.pop_front();
                dropped = ++dropped_;
            } else if (!spare_.empty()) {
                entry.frame = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!entry.frame)
            entry.frame = std::make_shared<Frame>();
        fill(*entry.frame);
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(std::move(entry));
            post = !scheduled_;
            scheduled_ = true;
        }
        logDrop(dropped);
        if (post && !CefPostIdleTask(TID_RENDERER, base::Closure([this] { deliverNext(); }))) {
            // No renderer thread (yet or any more): the next frame tries again.
            std::lock_guard<std::mutex> lock(mutex_);
            scheduled_ = false;
        }
    }

private:
    struct Entry
    {
        std::shared_ptr<Frame> frame;
        unsigned long long stream = 0;
    };

    void logDrop(unsigned long long dropped) const
    {
        if (dropped && (dropped & (dropped - 1)) == 0)
            pelto::Util::log("%s dropped for a slow page: %llu", kind_, dropped);
    }

    // Renderer thread: the frame first in line (NewestFirst: the newest queued one of its stream) to the page; the
    // next one gets a task of its own.
    void deliverNext()
    {
        std::shared_ptr<Frame> frame;
        unsigned long long dropped = 0;
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!frames_.empty()) {
                const unsigned long long stream = frames_.front().stream;
                frame = std::move(frames_.front().frame);
                frames_.pop_front();
                // Newer frames of the stream supersede it: the newest goes, the others are dropped.
                for (auto it = frames_.begin(); order_ == FrameOrder::NewestFirst && it != frames_.end();) {
                    if (it->stream == stream) {
                        spare(std::move(frame));
                        dropped = ++dropped_;
                        frame = std::move(it->frame);
                        it = frames_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            more = !frames_.empty();
            scheduled_ = more;
        }
        logDrop(dropped);
        if (frame) {
            deliver_(*frame);
            std::lock_guard<std::mutex> lock(mutex_);
            spare(std::move(frame));
        }
        if (more && !CefPostIdleTask(TID_RENDERER, base::Closure([this] { deliverNext(); }))) {
            std::lock_guard<std::mutex> lock(mutex_);
            scheduled_ = false;
        }
    }

    // Under the lock: a handed-over or superseded record is kept while the queue and the spare ones stay within the
    // bound (its buffer is reused by the next frame).
    void spare(std::shared_ptr<Frame> frame)
    {
        if (frame && frames_.size() + spare_.size() < total_)
            spare_.push_back(std::move(frame));
    }

    const char* const kind_;
    const FrameOrder order_;
    const size_t perStream_;
    const size_t total_;
    const Deliver deliver_;
    std::mutex mutex_;
    std::deque<Entry> frames_;
    std::vector<std::shared_ptr<Frame>> spare_;
    unsigned long long lastStream_ = 0;
    bool scheduled_ = false; // a delivery task is posted
    unsigned long long dropped_ = 0;
};
