/*
 * Guards the sticker archive's progress record, each call holding the one lock only for its own
 * duration and returning strings as copies. Two calls in a row are not atomic together, so another
 * thread may change the record between state() and path().
 */
#include "StickerCache.h"

StickerCache sticker_cache_;

bool StickerCache::cancel() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return cancel_;
}

void StickerCache::setCancel(bool cancel)
{
    std::lock_guard<std::mutex> lock(lock_);
    cancel_ = cancel;
}

int StickerCache::state() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return state_;
}

void StickerCache::setState(int state)
{
    std::lock_guard<std::mutex> lock(lock_);
    state_ = state;
}

// One lock covers both writes, so a reader that sees the new state cannot then fetch the path that
// preceded it.
void StickerCache::setStateAndPath(int state, const std::string& path)
{
    std::lock_guard<std::mutex> lock(lock_);
    state_ = state;
    path_ = path;
}

std::string StickerCache::url() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return url_;
}

void StickerCache::setUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(lock_);
    url_ = url;
}

std::string StickerCache::path() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return path_;
}

void StickerCache::reset()
{
    std::lock_guard<std::mutex> lock(lock_);
    cancel_ = true;
    state_ = AboutToStart;
    url_.clear();
    path_.clear();
}
