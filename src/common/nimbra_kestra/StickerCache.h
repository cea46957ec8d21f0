#pragma once

#include <mutex>
#include <string>

// The AI course's sticker archive: where its download stands and where the file is. Read and written from the
// download loop, the AI-course loop and the page's thread, every field under one lock.
class StickerCache
{
public:
    enum State { AboutToStart = 0, Downloading = 1, Ready = 2, Failed = 3 };

    bool cancel() const;
    void setCancel(bool cancel);
    int state() const;
    void setState(int state);
    void setStateAndPath(int state, const std::string& path);
    std::string url() const;
    void setUrl(const std::string& url);
    std::string path() const;
    // Back to the start, with cancel set until the next request or download.
    void reset();

private:
    mutable std::mutex lock_;
    bool cancel_ = false; // a running download stops at its next progress report
    int state_ = AboutToStart;
    std::string url_;
    std::string path_;
};

extern StickerCache sticker_cache_;
